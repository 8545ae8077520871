// The mapping form as a whole: its memory tables, its queries, the life cycle the callers drive,
// the binding of the document, the confirmation of the entry category and the automatic
// entry-tax mode.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/de_para_comum_tela.h"
#include "xml_import/textos_de_para.h"

#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v400.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/U_RegraImpostoEntrada.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QMetaObject>
#include <cmath>
#include <utility>

namespace korvel::xml_import {

using namespace korvel::ui;

// Builds and runs the version-3 mapping form: the constructor makes memory tables, queries, screen
// and events in that order, ExecutaWS binds the document held by XMLDocument1, and FormShow loads
// its data. From then on edt_CategoriaEntradaExit drives the work: it checks the category, has the
// items matched the first time, reads the category's flags into members and adjusts columns,
// titles and panels to them. The entry date matters as well, since a change to it re-evaluates the
// automatic entry-tax mode. RxMemoryData holds the items and RxMTitulos the titles, and most
// handlers read their current row.
QString vTipoDocumentoXML;
// Points to the instance constructed last and is null when that one is gone. The form sets and
// clears it itself.
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = nullptr;

namespace {

using comum::CampoDef;
using comum::defineCampos;
using comum::novaConsulta;
using comum::novaFonte;
using comum::novaTabela;

// The item table's fields: the ones every mapping form has, then this form's own; the save's
// working copy has the same ones.
std::vector<CampoDef> camposItens(int tamanhoDescricaoPara)
{
    // The argument goes to the shared field list: the screen's table asks for 60 and the working
    // copy for 40, so the two tables agree in field names and types but not in that size. A field
    // added to this list reaches both.
    std::vector<CampoDef> campos = comum::camposItem(tamanhoDescricaoPara);
    campos.insert(campos.end(), {
        {"QtdeCxPc", ftInteger, 0, nullptr},
        {"NotaRemessa", ftInteger, 0, nullptr},
        {"SequencialNotaSaida", ftInteger, 0, nullptr},
        {"PctReducaoAliq", ftInteger, 0, nullptr},
        {"FORMATO_ICMS_ST_RETIDO", ftFloat, 0, nullptr},
        {"ALIQUOTA_ICMS_ST_RETIDO", ftFloat, 0, nullptr},
        {"BASE_CALCULO_ICMS_ST_RETIDO", ftFloat, 0, nullptr},
        {"ALIQUOTA_RED_ICMS_ST_RETIDO", ftFloat, 0, nullptr},
        {"VALOR_ICMS_ST_RETIDO", ftFloat, 0, nullptr},
    });
    return campos;
}

} // namespace

// The order of the four creation calls matters: the queries and tables come first because the
// grids are tied to their data sources, and the screen comes before the event wiring because the
// handlers are attached to its controls.
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* owner)
    : TF_DetailGrid5(owner), XMLDocument1(NewXMLDocument())
{
    setObjectName(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"));
    SetCaption(txt::Titulo);
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    criaTabelas();
    criaConsultas();
    criaTela();
    criaPaineisCategoria();

    comum::ligaCabecalho(this);
    sbInserirTitulo->OnClick = [this](QObject* s) { sbInserirTituloClick(s); };
    sbExcluirTitulo->OnClick = [this](QObject* s) { sbExcluirTituloClick(s); };
    // The titles grid's pop-up menu clicks its two buttons while they are enabled.
    auto* menuTitulos = new ui::TPopupMenu(this, QStringLiteral("PopupMenuTitulos"));
    Adiciona1 = menuTitulos->Add(QStringLiteral("Adiciona1"), QStringLiteral("Adiciona"));
    // Going through the button's Click keeps one path for both: a disabled button also disables
    // its menu entry, and a handler changed on the button changes here too.
    Adiciona1->OnClick = [this](QObject*) {
        if (sbInserirTitulo->Enabled())
            sbInserirTitulo->Click();
    };
    Exclui1 = menuTitulos->Add(QStringLiteral("Exclui1"), QStringLiteral("Exclui"));
    Exclui1->OnClick = [this](QObject*) {
        if (sbExcluirTitulo->Enabled())
            sbExcluirTitulo->Click();
    };
    cxGrid2->SetPopupMenu(menuTitulos);
    // Fills the calculated description of each title, which the table does not store.
    RxMTitulos->OnCalcFields = [this](TDataSet* d) { RxMTitulosCalcFields(d); };
    RxMemoryData->OnNewRecord = [this](TDataSet* d) { RxMemoryDataNewRecord(d); };
    ligaEventosItens();
    comum::encadeiaCriacaoEExibicao(this);
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    // Done last, so the global never points to a form whose construction failed halfway.
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = this;
}

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo()
{
    // The test matters when two forms overlap: if A is made and then B, the global holds B, and
    // destroying A must not clear it.
    if (F_Nota_Entrada_DE_PARA_Produtos_V3_Novo == this)
        F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = nullptr;
}

// Each table gets its fields first, then a data source where the screen needs one, and all are
// opened together at the end. Adding a table takes all these steps, including its entry in the
// final loop.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaTabelas()
{
    RxMemoryData = novaTabela(this, "RxMemoryData");
    defineCampos(RxMemoryData, camposItens(60));
    RxMemoryDataAux = novaTabela(this, "RxMemoryDataAux");
    defineCampos(RxMemoryDataAux, camposItens(40));
    DataSource = novaFonte(this, "DataSource", RxMemoryData);

    RxMTitulos = novaTabela(this, "RxMTitulos");
    // This form's titles also carry the advances taken into the invoice.
    std::vector<CampoDef> titulos = comum::camposTitulos(7);
    // Adiantamento is 1 on a title that is an advance; RetornaTotalAdiantamentos and
    // RxMTitulosCalcFields both test for exactly that value. SequencialTitulo is a float field
    // like the other sequential numbers in these tables.
    titulos.insert(titulos.end(), {{"Adiantamento", ftInteger, 0, nullptr}, {"SequencialTitulo", ftFloat, 0, nullptr}});
    defineCampos(RxMTitulos, titulos);
    // A calculated field holds no data of its own: RxMTitulosCalcFields derives it from
    // Adiantamento. It is declared before the table is opened, together with the stored fields.
    RxMTitulos->AddCalcField(QStringLiteral("AdiantamentoDescricao"), ftString, 40);
    Ds_Titulos = novaFonte(this, "Ds_Titulos", RxMTitulos);

    // Has to run before the loop at the end, which opens RxMDistribuicaoCusto and
    // RxMDistribuicaoCustoAux although no other line of this method makes them.
    comum::criaDistribuicao(this);

    RxMemoryOrdemCompra = novaTabela(this, "RxMemoryOrdemCompra");
    defineCampos(RxMemoryOrdemCompra, {
                                          {"NUMERO_ORDEM_COMPRA", ftString, 15, nullptr},
                                          {"ANO_ORDEM_COMPRA", ftFloat, 0, nullptr},
                                          {"CODIGO_EMPENHO", ftFloat, 0, nullptr},
                                          {"PRAZO_PAGAMENTO", ftString, 40, nullptr},
                                      });
    DS_OrdemCompra = novaFonte(this, "DS_OrdemCompra", RxMemoryOrdemCompra);

    RxMemoryBO = novaTabela(this, "RxMemoryBO");
    defineCampos(RxMemoryBO, {
                                 {"ID_BOLETIM_OCORRENCIA_DEV", ftFloat, 0, nullptr},
                                 {"DATA", ftDateTime, 0, nullptr},
                                 {"SEQUENCIAL_PEDIDO", ftFloat, 0, nullptr},
                                 {"DESC_RECEPCAO_FISICA", ftString, 3, nullptr},
                                 {"NF", ftFloat, 0, nullptr},
                                 {"TIPO_DEVOLUCAO", ftString, 8, nullptr},
                             });
    DS_BoletimOcorrencia = novaFonte(this, "DS_BoletimOcorrencia", RxMemoryBO);

    RxMemoryOcAnimais = novaTabela(this, "RxMemoryOcAnimais");
    // VALOR_TOTAL has a display format in two sections: the first, with a leading blank, is for
    // positive values and zero, the second, with a minus sign, for negative ones. The sign thus
    // takes a place that is blank otherwise.
    defineCampos(RxMemoryOcAnimais, {
                                        {"ID_NOTA_ENTRADA_ORD_COMP_GADO", ftFloat, 0, nullptr},
                                        {"SEQUENCIAL_NOTA_ENTRADA", ftFloat, 0, nullptr},
                                        {"ID_ORDEM_COMPRA_GADO", ftFloat, 0, nullptr},
                                        {"PECUARISTA", ftString, 100, nullptr},
                                        {"PROPRIEDADE", ftString, 40, nullptr},
                                        {"VALOR_TOTAL", ftFloat, 0, " ,0.00;-,0.00"},
                                    });
    DS_OcAnimais = novaFonte(this, "DS_OcAnimais", RxMemoryOcAnimais);

    RxMemoryDocRelacionados = novaTabela(this, "RxMemoryDocRelacionados");
    // This form also tells a related document it did not find, and which invoice it is.
    std::vector<CampoDef> relacionados = comum::camposDocRelacionados();
    relacionados.insert(relacionados.end(), {
                                                {"NotaNaoEncontrada", ftInteger, 0, nullptr},
                                                {"sequencial_nota", ftFloat, 0, nullptr},
                                                {"tipo_doc", ftString, 10, nullptr},
                                                {"situacao", ftString, 30, nullptr},
                                            });
    defineCampos(RxMemoryDocRelacionados, relacionados);
    DS_DocRelacionados = novaFonte(this, "DS_DocRelacionados", RxMemoryDocRelacionados);

    // Rows can be added to a memory table only once it is open, so the tables are opened here,
    // empty, and the handlers can use them without checking.
    for (TRxMemoryData* t : {RxMemoryData, RxMemoryDataAux, RxMTitulos, RxMDistribuicaoCusto, RxMDistribuicaoCustoAux,
                             RxMemoryOrdemCompra, RxMemoryBO, RxMemoryOcAnimais, RxMemoryDocRelacionados})
        t->Open();
}

// Only the texts are set up here. A query with parameters is closed, given its values and opened
// where it is used, as edt_CategoriaEntradaExit does with q_CategoriaEntrada and
// Q_SituacaoTributaria.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaConsultas()
{
    // A fixed list of two choices selected from DUAL, so it needs no table. INDICE is the value
    // behind each description, and the ORDER BY sorts on it.
    Q_FormatoST = novaConsulta(this, "Q_FormatoST", {
        QStringLiteral("SELECT 1 INDICE, 'ICMS Retido por ST' DESCRICAO FROM DUAL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 2 INDICE, 'ICMS/ST Apurado no Momento da Entrada no Estabelecimento' DESCRICAO FROM DUAL"),
        QStringLiteral("ORDER BY 1"),
    });
    Q_ParametrosMateriais = novaConsulta(this, "Q_ParametrosMateriais", {
        QStringLiteral("SELECT P.CODIGO_TIPO_LIGACAO, P.CODIGO_GRUPO_TENSAO"),
        QStringLiteral("  FROM KORVEL_MAT.PARAMETRO_MATERIAIS P"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    });
    // Lists advance and contract titles with a balance, for the supplier's whole group and the
    // related branches. VALOR_ABERTO is the value less payments, compensations and reimbursements:
    // 1000 with 300 paid, 200 compensated and 100 reimbursed leaves 400 and is listed; with 600
    // compensated it reaches 0 and is dropped. The outer join keeps contract titles that have no
    // advance record. Titles listed in CLAUSULA_IN under CHAVE 1 are left out; the IS NOT NULL
    // there is essential, because one null inside a NOT IN list would reject every row.
    Q_Titulo_Adiantamento = novaConsulta(this, "Q_Titulo_Adiantamento", {
        QStringLiteral("SELECT /*PRG 1766*/ X.CODIGO_EMPRESA, X.SEQUENCIAL_TITULO_PAGAR, X.DATA_EMISSAO, X.NUMERO_TITULO,"),
        QStringLiteral("       X.DATA_VENCIMENTO, X.VALOR, X.VALOR_ABERTO, X.RESSARCIMENTO_ABERTO, X.DATA_BAIXA,"),
        QStringLiteral("       DECODE(X.ORIGEM, 'M', 'Materiais', 'T', 'Contratos', 'A', 'Adiantamento', 'D', 'Diversos',"),
        QStringLiteral("              'P', 'Previsões') DESCRICAO_ORIGEM,"),
        QStringLiteral("       X.CODIGO_FORNECEDOR, X.RAZAO_SOCIAL_FORNECEDOR, X.SITUACAO_APROVACAO,"),
        QStringLiteral("       CASE WHEN NVL(X.ANO_ORDEM_COMPRA, 0) <> 0 AND NVL(X.NUMERO_ORDEM_COMPRA, 0) <> 0"),
        QStringLiteral("            THEN X.ANO_ORDEM_COMPRA || '/' || X.NUMERO_ORDEM_COMPRA END OC,"),
        QStringLiteral("       X.ANO_ORDEM_COMPRA, X.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("  FROM (SELECT T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO,"),
        QStringLiteral("               T.DATA_VENCIMENTO, T.VALOR, T.DATA_BAIXA, T.ORIGEM, T.CODIGO_FORNECEDOR,"),
        QStringLiteral("               F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, T.SEQUENCIAL_NOTA_ENTRADA,"),
        QStringLiteral("               DECODE(T.SITUACAO_APROVACAO, 'A', 1, 0) SITUACAO_APROVACAO,"),
        QStringLiteral("               A.ANO_ORDEM_COMPRA, A.NUMERO_ORDEM_COMPRA,"),
        QStringLiteral("               T.VALOR - (NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVEL_MAT.VENCIMENTOS_NOTA V"),
        QStringLiteral("                                WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)"),
        QStringLiteral("                          + NVL(KORVEL_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(T.SEQUENCIAL_TITULO_PAGAR), 0)"),
        QStringLiteral("                          + NVL(KORVEL_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR), 0)) VALOR_ABERTO,"),
        QStringLiteral("               NVL((SELECT SUM(KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(AR.SEQUENCIAL_TITULO_RECEBER))"),
        QStringLiteral("                      FROM KORVEL_FIN.ADIANTAMENTO_RESARCIMENTO AR"),
        QStringLiteral("                     WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = A.ID_ADIANTAMENTO_FORNECEDOR), 0) RESSARCIMENTO_ABERTO,"),
        QStringLiteral("               (SELECT COUNT(*) FROM KORVEL_MAT.VENCIMENTOS_NOTA V"),
        QStringLiteral("                 WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) PAGAMENTOS,"),
        QStringLiteral("               NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVEL_MAT.VENCIMENTOS_NOTA V"),
        QStringLiteral("                     WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0) PAGO,"),
        QStringLiteral("               NVL(KORVEL_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR), 0) RESSARCIDO"),
        QStringLiteral("          FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_FIN.ADIANTAMENTO_FORNECEDOR A, KORVEL_MAT.FORNECEDOR F"),
        QStringLiteral("         WHERE T.ORIGEM IN ('A', 'T')"),
        QStringLiteral("           AND A.SEQUENCIAL_TITULO_PAGAR(+) = T.SEQUENCIAL_TITULO_PAGAR"),
        QStringLiteral("           AND F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"),
        QStringLiteral("           AND (F.CGC = :CGC_FORNECEDOR"),
        QStringLiteral("                OR F.CGC_MATRIZ IN (SELECT F2.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR F2 WHERE F2.CGC = :CGC_FORNECEDOR)"),
        QStringLiteral("                OR F.CGC IN (SELECT F3.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR F3 WHERE F3.CGC = :CGC_FORNECEDOR)"),
        QStringLiteral("                OR F.CGC_MATRIZ = :CGC_FORNECEDOR)"),
        QStringLiteral("           AND T.SEQUENCIAL_TITULO_PAGAR NOT IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C"),
        QStringLiteral("                                                  WHERE C.CHAVE = 1 AND C.NUMERO IS NOT NULL)"),
        QStringLiteral("           AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("                OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA_FILIAL FROM KORVEL_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA = :CODIGO_EMPRESA)"),
        QStringLiteral("                OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)"),
        QStringLiteral("                OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA_FILIAL FROM KORVEL_FIS.FILIAL FI"),
        QStringLiteral("                                         WHERE FI.CODIGO_EMPRESA IN (SELECT FJ.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FJ"),
        QStringLiteral("                                                                      WHERE FJ.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))) X"),
        QStringLiteral(" WHERE ((X.PAGAMENTOS = 0 AND X.SEQUENCIAL_NOTA_ENTRADA IS NULL)"),
        QStringLiteral("        OR X.VALOR > X.PAGO + X.RESSARCIDO)"),
        QStringLiteral("   AND X.VALOR_ABERTO > 0"),
        QStringLiteral(" ORDER BY X.ANO_ORDEM_COMPRA, X.NUMERO_ORDEM_COMPRA"),
    });
    DS_Titulo_Adiantamento = novaFonte(this, "DS_Titulo_Adiantamento", Q_Titulo_Adiantamento);
    // The formats are applied after each opening because the query's fields come from its result.
    // With this format 1234.5 is shown with a thousands separator and two decimals.
    Q_Titulo_Adiantamento->AfterOpen = [](TDataSet* d) {
        for (const char* campo : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
            d->FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral(",0.00"));
    };
    Q_VerificaTransportadora = novaConsulta(this, "Q_VerificaTransportadora", comum::sqlVerificaTransportadora());
    // Looks for an access key among the company's entry notes and its outgoing ones. UNION ALL
    // merges nothing, so a key present on both sides gives two rows, told apart by TIPO E or S. An
    // entry note takes its document model from itself and, failing that, from its category; the
    // outer joins keep notes that lack either. An outgoing note is found through its NOTA_FISCAL
    // record, so one without that record never matches.
    Q_BuscaNotaEntradaSaida = novaConsulta(this, "Q_BuscaNotaEntradaSaida", {
        QStringLiteral("SELECT 'E' TIPO, 'Entrada' TIPO_DOC, N.SEQUENCIAL_NOTA_ENTRADA SEQUENCIAL_NOTA, N.ESPECIE, N.SERIE,"),
        QStringLiteral("       N.NOTA_ENTRADA DOCUMENTO, N.DATA_EMISSAO, N.VALOR_TOTAL,"),
        QStringLiteral("       NVL(MN.CODIGO_MODELO_DOCUMENTO, MC.CODIGO_MODELO_DOCUMENTO) CODIGO_MODELO_DOCUMENTO,"),
        QStringLiteral("       N.CHAVE_ACESSO_NFE, N.SITUACAO"),
        QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C,"),
        QStringLiteral("       KORVEL_FIS.MODELO_DOCUMENTO_EFD MN, KORVEL_FIS.MODELO_DOCUMENTO_EFD MC"),
        QStringLiteral(" WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND N.CHAVE_ACESSO_NFE = :CHAVE"),
        QStringLiteral("   AND C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA"),
        QStringLiteral("   AND MN.ID_MODELO_DOCUMENTO_EFD(+) = N.ID_MODELO_DOCUMENTO_EFD"),
        QStringLiteral("   AND MC.ID_MODELO_DOCUMENTO_EFD(+) = C.ID_MODELO_DOCUMENTO_EFD"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 'S' TIPO, 'Saida' TIPO_DOC, S.SEQUENCIAL_NOTA_SAIDA SEQUENCIAL_NOTA, S.ESPECIE, S.SERIE,"),
        QStringLiteral("       S.NOTA_SAIDA DOCUMENTO, S.DATA_EMISSAO, S.VALOR_TOTAL, CP.CODIGO_MODELO_DOCUMENTO,"),
        QStringLiteral("       NF.CHAVE_ACESSO_NFE, S.SITUACAO"),
        QStringLiteral("  FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_NFE.NOTA_FISCAL NF, KORVEL_VEN.CATEGORIA_PEDIDO CP"),
        QStringLiteral(" WHERE S.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL"),
        QStringLiteral("   AND NF.CHAVE_ACESSO_NFE = :CHAVE"),
        QStringLiteral("   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO(+) = S.SEQUENCIAL_CATEGORIA_PEDIDO"),
    });
    // One row with the category's switches, or none when the code is not registered. Each switch
    // goes through NVL, so an unset one reads as 0 and the handlers can simply compare with 1.
    q_CategoriaEntrada = novaConsulta(this, "q_CategoriaEntrada", {
        QStringLiteral("SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", C.DESCRICAO \"Descrição\","),
        QStringLiteral("       NVL(C.RELACIONAR_DOCUMENTOS, 0) RELACIONAR_DOCUMENTOS, NVL(C.DEVOLUCAO, 0) DEVOLUCAO,"),
        QStringLiteral("       NVL(C.REALIZAR_APONTAMENTO_RET_REM, 0) REALIZAR_APONTAMENTO_RET_REM,"),
        QStringLiteral("       NVL(C.UTILIZA_QUANTIDADE_CAIXA, 0) UTILIZA_QUANTIDADE_CAIXA, NVL(C.NOTA_COMPLEMENTO, 0) NOTA_COMPLEMENTO,"),
        QStringLiteral("       NVL(C.SERVICOS, 0) SERVICOS, NVL(C.ID_MODALIDADE_TRANSPORTE, 0) ID_MODALIDADE_TRANSPORTE,"),
        QStringLiteral("       NVL(C.SOLICITAR_BOLETIM_OCORRENCIA, 0) SOLICITAR_BOLETIM_OCORRENCIA,"),
        QStringLiteral("       NVL(C.CONTRATO_DESPESA, 0) CONTRATO_DESPESA, NVL(C.EXIGE_ORDEM_COMPRA_ANIMAIS, 0) EXIGE_ORDEM_COMPRA_ANIMAIS,"),
        QStringLiteral("       NVL(C.IMPRIME_NOTA_DEVOLUCAO, 0) IMPRIME_NOTA_DEVOLUCAO, NVL(C.FRETE, 0) FRETE,"),
        QStringLiteral("       NVL(C.EMPENHO_FRETE, 0) EMPENHO_FRETE, NVL(C.OBJETO_CUSTO_FRETE, 0) OBJETO_CUSTO_FRETE,"),
        QStringLiteral("       NVL(C.PERMITIR_TRANSP_INTERESTADUAL, 0) PERMITIR_TRANSP_INTERESTADUAL,"),
        QStringLiteral("       NVL(C.OBTER_CONTA_DOC_REFERENCIADO, 0) OBTER_CONTA_DOC_REFERENCIADO"),
        QStringLiteral("  FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C"),
        QStringLiteral(" WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
    });
    // A null reduction type becomes 0, which edt_CategoriaEntradaExit takes as "no reduction".
    Q_SituacaoTributaria = novaConsulta(this, "Q_SituacaoTributaria", {
        QStringLiteral("SELECT S.CODIGO_TIPO_TRIBUTACAO TIPO_TRIBUTACAO_ICMS, S.SUBSTITUICAO_TRIBUTARIA,"),
        QStringLiteral("       NVL(S.CODIGO_TIPO_REDUCAO, 0) TIPO_REDUCAO_ICMS"),
        QStringLiteral("  FROM KORVEL_FIS.SITUACAO_TRIBUTARIA S"),
        QStringLiteral(" WHERE S.CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA"),
    });
}

// --- life cycle ------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormCreate(QObject*)
{
    // After the base's own captions.
    comum::preparaImportacao(this);
    // This variable belongs to the invoices module and outlives the form, so a value left by an
    // earlier import has to be cleared for each new one.
    invoices::vImportacaoMultiCTe = false;
    // The tax-rules window belongs to the item editor's desk, which does not exist yet: its view
    // button says so when pressed.
}

// erroCarga_ is shared with FormShow: the load that runs while the window is being shown and the
// modal call here work on the same member.
int TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ShowModal()
{
    return comum::mostraModal(erroCarga_, [this] { return TF_DetailGrid5::ShowModal(); });
}

// The tax mode is set once before the document is loaded, so the columns and the rules button
// already have a definite state; changes to the date and leaving the category field evaluate it
// again.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormShow(QObject*)
{
    // The bitwise OR adds the maximized state and keeps the other window state flags.
    setWindowState(windowState() | Qt::WindowMaximized);
    HabilitaDesabilitaImpostoEntradaAutomatico();
    // When the load reports failure the rest is skipped, so the two warning panels and
    // vCategoriaServico are reset only after a successful load.
    if (!comum::carregaNaExibicao(this, erroCarga_, [this] { CarregaDadosNotaFiscal(); }))
        return;
    pnlDocRefNaoEncontrado->SetVisible(false);
    pnlDocRefNaoEncontradoSaida->SetVisible(false);
    vCategoriaServico = 0;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormClose(QObject* Sender, TCloseAction& Action)
{
    // caFree has the form object freed after closing, so a caller must not use its pointer
    // afterwards. The destructor then clears the global pointer if it still refers to this form.
    Action = caFree;
    TF_DetailGrid5::FormClose(Sender, Action);
}

// --- binding ---------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaWS(const QString& especie)
{
    // XMLDocument1 must already hold the document. Its text is kept before the binding starts, so
    // TextoDocumentoXML has it as it was received.
    TextoDocumentoXML = XMLDocument1->XML();
    // The comparison is case-sensitive: "NFE" in capitals selects the NF-e branch and any other
    // text counts as not an NF-e. The namespace and the function passed along tie the shared
    // binder to this form's layout 4.00 bindings.
    comum::vinculaDocumento(*this, especie == QLatin1String("NFE"), procNFe_v400::TargetNamespace,
                            [](const Ref<IXMLDocument>& d) { return procNFe_v400::GetnfeProc(d); });
}

// --- category and entry date -------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::atualizaDicaPreenchimento()
{
    // Both are needed: an entry date and a category that does not read as 0. With the date filled
    // in and the category at 0 the hint stays visible.
    const bool completo = !edt_Data->IsEmpty() && comum::inteiroDoTexto(edt_CategoriaEntrada->Text()) != 0;
    lbPreenchimento->SetVisible(!completo);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_DataPropertiesChange(QObject*) { atualizaDicaPreenchimento(); }
// While the clerk types, only the hint is updated; the category itself is looked up when the field
// is left.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaChange(QObject*) { atualizaDicaPreenchimento(); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_DataPropertiesEditValueChanged(QObject*)
{
    atualizaDicaPreenchimento();
    // The automatic mode is derived from the entry date, so a new date can switch it on or off and
    // the columns have to follow.
    HabilitaDesabilitaImpostoEntradaAutomatico();
}

// Runs whenever the category field is left, also when the code has not changed. A positive code is
// looked up and, if registered, its flags are applied; an unknown one throws and skips everything
// after that point. The steps after the main block also run for an empty or zero code, so columns
// and hint return to the state without a category.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaExit(QObject*)
{
    // Reset before anything can fail: with code 0 or an unknown category the values of the
    // previous one must not remain. HabilitaColunaNotaRemessa further down relies on this.
    vRealizaApontamentoRetornoNotaRemessa = 0;
    vIdModalidadeTransporte = 0;
    const qint64 codigo = comum::inteiroDoTexto(edt_CategoriaEntrada->Text());
    Variant descricao;
    // The description is looked up for any code, 0 included; when nothing is found it stays null
    // and the label is blanked instead of keeping the previous text.
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("DESCRICAO"),
                                  QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), descricao, Variant(codigo));
    lblCategoria->SetCaption(descricao.IsNull() ? QString() : descricao.AsString());

    if (codigo > 0) {
        // Permission to change the PIS/COFINS rates belongs to the category it was given for, so
        // another code withdraws it. old_Categoria is a floating-point value, hence the cast.
        if (double(codigo) != old_Categoria)
            permiteAlterarAliqPISCOFINS = false;
        // An open query keeps its old rows, so it must be closed and opened again for the new
        // parameter to take effect.
        q_CategoriaEntrada->Close();
        q_CategoriaEntrada->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->SetAsInteger(codigo);
        q_CategoriaEntrada->Open();
        // Reads from the query's current row, so it may be used only when the query found the
        // category; both tests of IsEmpty below protect that.
        auto flag = [this](const char* campo) {
            return int(q_CategoriaEntrada->FieldByName(QString::fromLatin1(campo))->AsInteger());
        };
        // The pieces-per-box column appears only for categories that work with box quantities. An
        // unregistered category leaves it as it was.
        if (!q_CategoriaEntrada->IsEmpty())
            cxGrid1DBBandedTableView1QtdeCxPc->SetVisible(flag("UTILIZA_QUANTIDADE_CAIXA") == 1);
        if (q_CategoriaEntrada->IsEmpty()) {
            // The cursor goes back to the field before the exception leaves the method. CanFocus
            // is asked first because setting the focus to a hidden or disabled control is an
            // error.
            if (edt_CategoriaEntrada->CanFocus())
                edt_CategoriaEntrada->SetFocus();
            throw Exception(txt::CategoriaNaoCadastrada);
        }
        // Recorded only after the category was found, so an unregistered code never becomes the
        // form's category.
        SetSeqCategoriaEntrada(Variant(codigo));
        // The items are read and matched once, with the first category confirmed.
        if (old_Categoria == 0)
            buscaDeParaCategoria();
        vRealizaApontamentoRetornoNotaRemessa = flag("REALIZAR_APONTAMENTO_RET_REM");
        vCategoriaServico = flag("SERVICOS");
        vIdModalidadeTransporte = flag("ID_MODALIDADE_TRANSPORTE");
        vPermiteTrasporteInterestadual = flag("PERMITIR_TRANSP_INTERESTADUAL");
        // Either flag is enough: a return or a complementary note lets the clerk type the
        // quantities, so DEVOLUCAO 0 with NOTA_COMPLEMENTO 1 opens both columns. For other
        // categories both are read-only again, which also undoes the effect of a category chosen
        // before.
        const bool editaQuantidades = flag("DEVOLUCAO") == 1 || flag("NOTA_COMPLEMENTO") == 1;
        cxGrid1DBBandedTableView1QuantidadeConvertida->SetReadOnly(!editaQuantidades);
        cxGrid1DBBandedTableView1QuantidadeCompra->SetReadOnly(!editaQuantidades);
        // Comes after the matching and the flags, so the titles are worked out for a category that
        // is fully in place.
        geraTitulosAutomaticos();
    }
    // Outside the block on purpose: with code 0 the value reset at the top hides the column again.
    HabilitaColunaNotaRemessa();

    // The tax situation is taken from the item the table is positioned on, not from every item,
    // and decides the reduction column for the whole grid.
    if (!RxMemoryData->IsEmpty()) {
        const QString icms = RxMemoryData->FieldByName(QStringLiteral("IcmsDe"))->AsString().trimmed();
        bool ok = false;
        const qint64 situacao = icms.toLongLong(&ok);
        // The situation codes are kept with three digits.
        Q_SituacaoTributaria->Close();
        // The text is turned into a number and padded again: "60" becomes "060", "110" stays as it
        // is, and an empty or non-numeric text becomes "000".
        Q_SituacaoTributaria->ParamByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"))
            ->SetAsString(QStringLiteral("%1").arg(ok ? situacao : 0, 3, 10, QLatin1Char('0')));
        Q_SituacaoTributaria->Open();
        // An unregistered situation counts as not taxed, and the column is then hidden as well.
        const bool tributada = !Q_SituacaoTributaria->IsEmpty()
                               && Q_SituacaoTributaria->FieldByName(QStringLiteral("TIPO_TRIBUTACAO_ICMS"))->AsInteger() == 1;
        // Type 1 with a reduction type of 2 shows the column; type 1 with 0 hides it, as does any
        // other taxation type, whatever its reduction.
        const bool reduz = tributada && Q_SituacaoTributaria->FieldByName(QStringLiteral("TIPO_REDUCAO_ICMS"))->AsInteger() != 0;
        cxGrid1DBBandedTableView1ReducaoIcms->SetVisible(reduz);
        // A reduction left on the row would no longer be visible once the column is hidden, so it
        // is set to 0 in the working copy and in the screen's table. This happens only while the
        // working copy is being edited or inserted.
        if (tributada && !reduz && (RxMemoryDataAux->State() == dsEdit || RxMemoryDataAux->State() == dsInsert)) {
            RxMemoryDataAux->FieldByName(QStringLiteral("ReducaoIcms"))->SetAsFloat(0);
            // The screen's table may be just browsing and must be put in edit state before its
            // field is written. The row is not posted here.
            if (RxMemoryData->State() != dsEdit && RxMemoryData->State() != dsInsert)
                RxMemoryData->Edit();
            RxMemoryData->FieldByName(QStringLiteral("ReducaoIcms"))->SetAsFloat(0);
        }
        LimpaDadosCategoria();
        ConfiguraPaineisCategoria();
    }
    atualizaDicaPreenchimento();
    // Evaluated at the end, once the columns have been set for the category.
    HabilitaDesabilitaImpostoEntradaAutomatico();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::HabilitaColunaNotaRemessa()
{
    // Depends only on the member filled from the category, so it can be called at any time; any
    // value but 1 hides the column.
    cxGrid1DBBandedTableView1NotaRemessa->SetVisible(vRealizaApontamentoRetornoNotaRemessa == 1);
}

// --- automatic entry-tax mode ------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::HabilitaDesabilitaImpostoEntradaAutomatico()
{
    // Stores the result in the member that the next two lines use, so this assignment has to come
    // first. The mode is worked out again from the date field on each call, not remembered from
    // the previous one.
    vImpostoEntradaAutomatico = comum::impostoEntradaAutomatico(edt_Data, vDataImpostoEntradaAutomatico);
    // The rules window explains automatic taxes, so its button is offered only in that mode.
    btnVisualizaRegrasImpostos->SetVisible(vImpostoEntradaAutomatico);
    HabilitaDesabilitaColunasImpostoAuto();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::HabilitaDesabilitaColunasImpostoAuto()
{
    // The source, target and rate columns of the taxes. The order matters in the mapping mode,
    // where the last column of the list keeps the focus.
    const std::vector<TcxGridColumn*> colunas = {
        cxGrid1DBBandedTableView1CfopPara,  cxGrid1DBBandedTableView1IcmsPara,   cxGrid1DBBandedTableViewAliqICMS,
        cxGrid1DBBandedTableView1IpiPara,   cxGrid1DBBandedTableViewALIQIPI,     cxGrid1DBBandedTableView1CofinsPara,
        cxGrid1DBBandedTableViewAliqPIS,    cxGrid1DBBandedTableView1ColumnALQCOFINS, cxGrid1DBBandedTableView1CfopDe,
        cxGrid1DBBandedTableView1IcmsDe,    cxGrid1DBBandedTableView1IpiDe,      cxGrid1DBBandedTableView1CofinsDe,
    };
    // In the mapping mode each column's editor becomes the active one in turn, so the last one
    // keeps it; in the automatic mode an editor open on one of them is closed.
    if (!vImpostoEntradaAutomatico) {
        // As the list stands the focus ends on cxGrid1DBBandedTableView1CofinsDe, whichever column
        // had it before.
        for (TcxGridColumn* c : colunas)
            cxGrid1DBBandedTableView1->SetFocusedColumn(c);
        return;
    }
    // A focus on a column outside the list is left alone, so the clerk's place in the rest of the
    // grid is not disturbed.
    TcxGridColumn* focada = cxGrid1DBBandedTableView1->FocusedColumn();
    if (std::find(colunas.begin(), colunas.end(), focada) != colunas.end())
        cxGrid1DBBandedTableView1->SetFocusedColumn(nullptr);
}

// --- proposed titles ---------------------------------------------------------------------------

double TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RetornaTotalAdiantamentos()
{
    // Adds the values of the rows marked as advances: with 500 marked 1, 200 marked 0 and 100
    // marked 1 the result is 600. An empty table gives 0.
    double total = 0;
    // The walk moves the table's cursor row by row; without this the titles grid would follow each
    // step.
    RxMTitulos->DisableControls();
    try {
        // The loop ends past the last row and does not return to the earlier one, so a caller that
        // needs a given title has to position the table again.
        for (RxMTitulos->First(); !RxMTitulos->Eof(); RxMTitulos->Next())
            if (RxMTitulos->FieldByName(QStringLiteral("Adiantamento"))->AsInteger() == 1)
                total += RxMTitulos->FieldByName(QStringLiteral("Valor"))->AsFloat();
    } catch (...) {
        // Disabling is counted, so each call needs its counterpart. Without this one an error
        // during the sum would leave the grid no longer following the table.
        RxMTitulos->EnableControls();
        throw;
    }
    RxMTitulos->EnableControls();
    return total;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMTitulosCalcFields(TDataSet* DataSet)
{
    // Called by the table for each record it calculates. A title without the mark, or with a null
    // one, gets an empty text, so the column is filled for advances alone.
    DataSet->FieldByName(QStringLiteral("AdiantamentoDescricao"))
        ->SetAsString(DataSet->FieldByName(QStringLiteral("Adiantamento"))->AsInteger() == 1 ? QStringLiteral("Adiantamento")
                                                                                              : QString());
}

// Runs when a row is started, before the code that adds it writes its values, so rates the
// document does not give remain at zero instead of null.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataNewRecord(TDataSet* DataSet) { comum::zeraAliquotas(DataSet); }

// --- what a later version of the module brings -------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnVisualizaRegrasImpostosClick(QObject*)
{
    // The rules shown are those of the current item, so without items there is nothing to open.
    if (RxMemoryData->IsEmpty())
        return;
    // One window shared with the item editor, made the first time either asks for it.
    if (!invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto)
        invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto =
            CreateForm<invoices::TF_Nota_Entrada_Detalhe_Item_RegrasImposto>(nullptr);
    // Passes the rule identifiers stored on the current item, one each for ICMS and IPI and a
    // single one for PIS and COFINS together. As the window is shared and kept, each call hands
    // over the values again.
    invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto->ChamaTela(
        RxMemoryData->FieldByName(QStringLiteral("id_parametro_imp_ent_ICMS"))->AsFloat(),
        RxMemoryData->FieldByName(QStringLiteral("id_parametro_imp_ent_IPI"))->AsFloat(),
        RxMemoryData->FieldByName(QStringLiteral("id_parametro_imp_ent_PISCOFINS"))->AsFloat());
}

} // namespace korvel::xml_import
