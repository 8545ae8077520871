// The version-2 mapping form as a whole: its memory tables and queries, the life cycle its openers
// drive, the binding of the document, the automatic entry-tax mode, the confirmation of the entry
// category and the purchase orders the document's items name.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/relatorio_divergencia.h"
#include "xml_import/textos_de_para.h"

#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v310.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_RegraImpostoEntrada.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QMetaObject>
#include <cmath>
#include <utility>

namespace korvel::xml_import {

using namespace korvel::ui;
using comum::CampoDef;

// Builds a form's memory tables and queries once in its constructor, then lets the opener drive
// it: a document is bound, showing the form fills it, and leaving the category field starts the
// item matching. A confirmed category is kept in old_Categoria, and while that is non-zero the
// matching is not started again from there. The orders gathered in RxMemoryOrdemCompra are then
// merged into Memo_OrdemCompra, and the titles are proposed. The entry date decides the automatic
// entry-tax mode, which in turn decides the visible tax columns and whether F3 opens a cell's
// search. The flag versao1_ turns off the parts the oldest form lacks.
QString vEspecieXML;
// Holds the version-2 instance constructed last. The oldest form never registers itself here, and
// the pointer is null again once the registered instance is destroyed.
TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo* F_Nota_Entrada_DE_PARA_Produtos_V2_Novo = nullptr;

namespace {

const QString kTituloV2 = QStringLiteral("Importação de XML CTe 2.00 e NFe 3.10");

// The item table's fields, the document's amounts shown with two decimals. The oldest form keeps
// the layout's whole supplier code (60) and description (120) and the material's whole name (100).
std::vector<CampoDef> camposItensV2(bool versao1 = false)
{
    // Matched by field name against what comum::camposItem returns, so a field renamed there
    // silently loses its two-decimal format here.
    static const QByteArrayList valores = {"BaseCalculoIcms", "BaseCalculoIcmsST", "ValorIcmsST", "BaseCalculoIPI", "ValorIPI",
                                           "BaseCalculoPIS", "BaseCalculoCofins", "ValorPIS", "ValorCofins", "ValorIcms",
                                           "DescontoItem", "ValorFrete", "DespesasAcessorias"};
    // The argument is the width of the material's name: 100 for the oldest form, 60 otherwise. The
    // list is a local copy, so the changes below do not reach other users of the shared
    // definition.
    std::vector<CampoDef> campos = comum::camposItem(versao1 ? 100 : 60);
    for (CampoDef& c : campos) {
        if (valores.contains(QByteArray(c.nome)))
            c.formato = "###,###,###,##0.00";
        // Without the flag, both supplier fields keep the widths comum::camposItem gives them.
        if (versao1 && QByteArray(c.nome) == "ProdutoDe")
            c.tamanho = 60;
        if (versao1 && QByteArray(c.nome) == "ProdutoDescricao")
            c.tamanho = 120;
    }
    return campos;
}

} // namespace

TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* owner)
    : TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(owner, false)
{
}

// The empty Versao1 tag is protected, so only a derived form can choose this constructor. Both
// this one and the public one delegate to the private constructor, which does the whole set-up.
TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* owner, Versao1)
    : TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(owner, true)
{
}

// versao1_ is set in the initializer list because criaTabelas already reads it for the field
// widths. Being const, it cannot change once the tables have been laid out.
TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* owner, bool versao1)
    : TF_DetailGrid5(owner), XMLDocument1(NewXMLDocument()), versao1_(versao1)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V2_Novo"));
    SetCaption(kTituloV2);
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    // Tables come first, then queries, then the screen, and the events last, so that each step
    // finds the objects made by the ones before it.
    criaTabelas();
    criaConsultas();
    criaTela();
    ligaEventos();
    comum::encadeiaCriacaoEExibicao(this);
    if (!versao1_)
        F_Nota_Entrada_DE_PARA_Produtos_V2_Novo = this;
}

TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo()
{
    // The check matters when two forms overlap: if B was created after A, the global points to B,
    // and destroying A must leave it alone.
    if (F_Nota_Entrada_DE_PARA_Produtos_V2_Novo == this)
        F_Nota_Entrada_DE_PARA_Produtos_V2_Novo = nullptr;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::criaTabelas()
{
    using comum::defineCampos;
    using comum::novaFonte;
    using comum::novaTabela;
    RxMemoryData = novaTabela(this, "RxMemoryData");
    defineCampos(RxMemoryData, camposItensV2(versao1_));
    // The auxiliary table gets the same field list as the item table. Both calls must pass the
    // same flag, or a 120-character description would fit in one and not in the other.
    RxMemoryDataAux = novaTabela(this, "RxMemoryDataAux");
    defineCampos(RxMemoryDataAux, camposItensV2(versao1_));
    DataSource = novaFonte(this, "DataSource", RxMemoryData);

    RxMTitulos = novaTabela(this, "RxMTitulos");
    // The oldest form keeps the billing's whole duplicate number.
    defineCampos(RxMTitulos, comum::camposTitulos(versao1_ ? 60 : 7));
    Ds_Titulos = novaFonte(this, "Ds_Titulos", RxMTitulos);

    RxMemoryDocRelacionados = novaTabela(this, "RxMemoryDocRelacionados");
    defineCampos(RxMemoryDocRelacionados, comum::camposDocRelacionados());
    DS_DocRelacionados = novaFonte(this, "DS_DocRelacionados", RxMemoryDocRelacionados);

    // This has to run before the loop that opens the tables: RxMDistribuicaoCusto and
    // RxMDistribuicaoCustoAux are opened there, and nothing else in this method creates them.
    comum::criaDistribuicao(this);

    RxMemoryOrdemCompra = novaTabela(this, "RxMemoryOrdemCompra");
    defineCampos(RxMemoryOrdemCompra, {{"NUMERO_ORDEM_COMPRA", ftString, 15, nullptr}});

    // Opened only after every table has its fields. A new memory table must be added to this list
    // as well, or it stays closed.
    for (TRxMemoryData* t : {RxMemoryData, RxMemoryDataAux, RxMTitulos, RxMemoryDocRelacionados, RxMDistribuicaoCusto,
                             RxMDistribuicaoCustoAux, RxMemoryOrdemCompra})
        t->Open();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::criaConsultas()
{
    using comum::novaConsulta;
    q_CategoriaEntrada = novaConsulta(this, "q_CategoriaEntrada", {
        QStringLiteral("SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", C.DESCRICAO \"Descrição\","),
        QStringLiteral("       C.RELACIONAR_DOCUMENTOS, C.DEVOLUCAO, C.NOTA_COMPLEMENTO"),
        QStringLiteral("  FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C"),
        QStringLiteral(" WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada"),
    });
    Q_Almoxarifado = novaConsulta(this, "Q_Almoxarifado", {
        QStringLiteral("SELECT A.CODIGO_ALMOXARIFADO, A.NOME FROM KORVEL_MAT.V_ALMOXARIFADO A WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    });
    Q_ParametrosMateriais = novaConsulta(this, "Q_ParametrosMateriais", {
        QStringLiteral("SELECT P.CODIGO_TIPO_LIGACAO, P.CODIGO_GRUPO_TENSAO"),
        QStringLiteral("  FROM KORVEL_MAT.PARAMETRO_MATERIAIS P"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :codigo_empresa"),
    });
    Q_VerificaTransportadora = novaConsulta(this, "Q_VerificaTransportadora", comum::sqlVerificaTransportadora());
    // The access key alone is not enough: the same document is looked up within one company, so
    // both parameters must be set before opening.
    Q_BuscaNfe = novaConsulta(this, "Q_BuscaNfe", {
        QStringLiteral("SELECT N.ID_NOTA_FISCAL, N.TIPO_DOCUMENTO, N.SEQUENCIAL_NOTA, N.ESPECIE, N.SERIE, N.NUMERO_DOCUMENTO, N.DATA_EMISSAO"),
        QStringLiteral("  FROM KORVEL_NFE.NOTA_FISCAL N"),
        QStringLiteral(" WHERE N.CHAVE_ACESSO_NFE = :chave_acesso"),
        QStringLiteral("   AND N.CODIGO_EMPRESA = :codigo_empresa"),
    });
    // TRUNC removes the time from the stored date only, so DATA_IMPORTACAO must be passed as a
    // date without a time part or no row matches. The joins are inner ones: a divergence whose
    // return code has no row in DIVERGENCIAS_SEFAZ does not appear.
    Q_Divergencia = novaConsulta(this, "Q_Divergencia", {
        QStringLiteral("SELECT D.DATA_IMPORTACAO, D.USUARIO_IMPORTACAO, D.CHAVE_NFE, D.CODIGO_EMPRESA, D.CODIGO_RETORNO_SEFAZ,"),
        QStringLiteral("       S.DESCRICAO_SEFAZ, E.RAZAO_SOCIAL"),
        QStringLiteral("  FROM KORVEL_MAT.DIVERGENCIA_XML D, KORVEL_MAT.DIVERGENCIAS_SEFAZ S, KORVEL_FIS.EMPRESA E"),
        QStringLiteral(" WHERE S.CODIGO_RETORNO_SEFAZ = D.CODIGO_RETORNO_SEFAZ"),
        QStringLiteral("   AND E.CODIGO_EMPRESA = D.CODIGO_EMPRESA"),
        QStringLiteral("   AND D.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND TRUNC(D.DATA_IMPORTACAO) = :DATA_IMPORTACAO"),
    });
    // The column is trimmed and put in upper case but the parameter is not, so the caller must
    // pass the code as CodigoProdutoFornecedor gives it: " ab-12 " has to arrive as "AB-12". The
    // supplier is compared with "=", which requires the subquery to give at most one supplier for
    // a CGC.
    Q_MaterialFornecedor = novaConsulta(this, "Q_MaterialFornecedor", {
        QStringLiteral("SELECT MF.CODIGO_MATERIAL, M.NOME DESCRICAO, M.ID_CLASSIFICACAO_FISCAL"),
        QStringLiteral("  FROM KORVEL_MAT.MATERIAL_FORNECEDOR MF, KORVEL_MAT.MATERIAL M"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL"),
        QStringLiteral("   AND UPPER(TRIM(MF.CODIGO_MATERIAL_FORNECEDOR)) = :CODIGO_MATERIAL_FORNECEDOR"),
        QStringLiteral("   AND MF.CODIGO_FORNECEDOR = (SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC = :CGC)"),
    });
    Q_NatOperacao = novaConsulta(this, "Q_NatOperacao", comum::sqlNatOperacao());
    Q_STIcmsPara = novaConsulta(this, "Q_STIcmsPara", comum::sqlSTIcmsPara());
    // The mapping depends on the entry category as well as on the document's code: the same IPI
    // code can lead to different company codes under two categories. The PIS/COFINS query below
    // follows the same rule.
    Q_IPIPara = novaConsulta(this, "Q_IPIPara", {
        QStringLiteral("SELECT D.CODIGO_SITUACAO_IPI_PARA FROM KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI D"),
        QStringLiteral(" WHERE D.CODIGO_SITUACAO_IPI_DE = :CODIGO_SITUACAO_IPI_DE"),
        QStringLiteral("   AND D.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
    });
    Q_PISCofinsPara = novaConsulta(this, "Q_PISCofinsPara", {
        QStringLiteral("SELECT D.CODIGO_ST_PIS_COFINS_PARA FROM KORVEL_MAT.DEPARA_ST_PIS_COFINS D"),
        QStringLiteral(" WHERE D.CODIGO_ST_PIS_COFINS_DE = :CODIGO_ST_PIS_COFINS_DE"),
        QStringLiteral("   AND D.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
    });
    Q_BuscaParametroImport = novaConsulta(this, "Q_BuscaParametroImport", comum::sqlBuscaParametroImport());
    Q_parametros_cte = novaConsulta(this, "Q_parametros_cte", comum::sqlParametrosCte());
}

// --- life cycle --------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::FormCreate(QObject*)
{
    comum::preparaImportacao(this);
    // The rule viewer is the item editor's shared window, made when its button first asks for it.
}

int TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ShowModal()
{
    // erroCarga_ is the link with FormShow, which runs while the form is being shown and hands the
    // same member to its loader. The lambda names the base class explicitly; an unqualified call
    // would come back to this method without end.
    return comum::mostraModal(erroCarga_, [this] { return TF_DetailGrid5::ShowModal(); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::FormShow(QObject*)
{
    // The mode is worked out before the fill, from the entry date as it stands at this moment.
    // Later date changes work it out again through edt_DataPropertiesEditValueChanged.
    HabilitaDesabilitaImpostoEntradaAutomatico();
    if (!isVisible()) {
        // Headless: what stops the fill reaches the opener as it is.
        CarregaDadosNotaFiscal();
        return;
    }
    comum::carregaNaExibicao(this, erroCarga_, [this] { CarregaDadosNotaFiscal(); });
}

// --- binding ---------------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ExecutaWS(const QString& sEspecie)
{
    // The document as the opener handed it over: the binding adds the elements it reads to the
    // tree, so the tree's text is no longer the document.
    TextoDocumentoXML = XMLDocument1->XML();
    // The comparison is exact and in capitals: "NFE" takes the NF-e binding, and any other text,
    // "NFe" included, is bound as a CT-e. The global vEspecieXML uses the other spelling, "NFe" or
    // "CTe", so the two values must not be interchanged.
    comum::vinculaDocumento(*this, sEspecie == QLatin1String("NFE"), procNFe_v310::TargetNamespace,
                            [](const Ref<IXMLDocument>& d) { return procNFe_v310::GetnfeProc(d); });
}

// --- automatic entry-tax mode and the columns it hides ---------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::HabilitaDesabilitaImpostoEntradaAutomatico()
{
    // The editor and vDataImpostoEntradaAutomatico together decide the mode, so both must hold
    // their values before the call. Of the screen, only the rules button is changed here.
    vImpostoEntradaAutomatico = comum::impostoEntradaAutomatico(edt_Data, vDataImpostoEntradaAutomatico);
    btnVisualizaRegrasImpostos->SetVisible(vImpostoEntradaAutomatico);
    // The columns follow the mode when the category is confirmed, not here (the current form's
    // follow it at once).
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::AtualizaColunasImpostoEntradaAutomatico()
{
    // The oldest form has no automatic entry taxes and shows no rate column.
    if (versao1_)
        return;
    // Both the document's codes and the company's codes with their rates disappear in automatic
    // mode and come back when it is off. A tax column added to the grid needs an entry here to
    // follow the mode.
    for (TcxGridColumn* c : {cxGrid1DBBandedTableView1CfopPara, cxGrid1DBBandedTableView1IcmsPara, cxGrid1DBBandedTableView1AliquotaIcms,
                             cxGrid1DBBandedTableView1IpiPara, cxGrid1DBBandedTableView1AliquotaIPI, cxGrid1DBBandedTableView1CofinsPara,
                             cxGrid1DBBandedTableView1AliquotaPis, cxGrid1DBBandedTableView1AliquotaCofins, cxGrid1DBBandedTableView1CfopDe,
                             cxGrid1DBBandedTableView1IcmsDe, cxGrid1DBBandedTableView1IpiDe, cxGrid1DBBandedTableView1CofinsDe})
        c->SetVisible(!vImpostoEntradaAutomatico);
}

// --- category and entry date ---------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::atualizaDicaPreenchimento()
{
    // The oldest form has no hint.
    if (versao1_)
        return;
    // The hint stays until both values are present: a date without a category, or a category
    // without a date, still shows it.
    lbPreenchimento->SetVisible(edt_Data->IsEmpty() || comum::inteiroDoTexto(edt_CategoriaEntrada->Text()) == 0);
}

// The change events of the two editors refresh only the hint. The tax mode waits for the date's
// edit value to change, handled below.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::edt_CategoriaEntradaChange(QObject*) { atualizaDicaPreenchimento(); }
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::edt_DataPropertiesChange(QObject*) { atualizaDicaPreenchimento(); }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::edt_DataPropertiesEditValueChanged(QObject*)
{
    atualizaDicaPreenchimento();
    HabilitaDesabilitaImpostoEntradaAutomatico();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::edt_CategoriaEntradaKeyDown(QObject*, TKey& Key)
{
    if (Key == VK_F3)
        b_PesquisaClick(b_Pesquisa);
}

// Leaving the field is what confirms the category. The description is refreshed on every exit,
// while the lookup and the matching run only when old_Categoria is 0. The titles are proposed on
// each exit with a positive category, and the columns are set at the end, unless an exception left
// the method earlier.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::edt_CategoriaEntradaExit(QObject*)
{
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("DESCRICAO"),
                                  QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), descricao, Variant(edt_CategoriaEntrada->Text()));
    // An unknown or blank category gives a null description, which clears the label instead of
    // leaving the previous category's name on it.
    lblCategoria->SetCaption(descricao.IsNull() ? QString() : descricao.AsString());
    const qint64 categoria = comum::inteiroDoTexto(edt_CategoriaEntrada->Text());
    if (categoria > 0) {
        if (old_Categoria == 0) {
            q_CategoriaEntrada->Close();
            q_CategoriaEntrada->ParamByName(QStringLiteral("sequencial_categoria_entrada"))->SetAsInteger(categoria);
            q_CategoriaEntrada->Open();
            if (q_CategoriaEntrada->IsEmpty()) {
                MessageBox(prefixoMensagem() + txt::CategoriaNaoCadastrada, QStringLiteral(".:: Informação ::."),
                           MB_ICONINFORMATION);
                // A control that cannot take the focus, as when the form is not on screen, is
                // skipped so that only the message and the abort remain.
                if (edt_CategoriaEntrada->CanFocus())
                    edt_CategoriaEntrada->SetFocus();
                // Abort leaves by exception before old_Categoria is set, so the next exit from the
                // field checks the category again.
                Abort();
            }
            // Both the stored category and old_Categoria are set before the matching runs, which
            // is why the handler below must undo both. Left non-zero after a failure,
            // old_Categoria would block the second attempt.
            SetSeqCategoriaEntrada(Variant(categoria));
            old_Categoria = double(categoria);
            try {
                buscaDeParaCategoria();
            } catch (...) {
                // A matching that stopped leaves no half grid behind: the clerk mends what stopped
                // it and confirms the category again, which matches every item anew.
                if (RxMemoryData->State() == dsInsert || RxMemoryData->State() == dsEdit)
                    RxMemoryData->Cancel();
                // The pending row is cancelled first, so the table is emptied while browsing and
                // not in the middle of an insert or edit.
                RxMemoryData->EmptyTable();
                // The orders go with the items: any left from the stopped attempt would otherwise
                // be merged into the list after the next one.
                RxMemoryOrdemCompra->EmptyTable();
                old_Categoria = 0;
                SetSeqCategoriaEntrada(Variant());
                // Rethrown so the caller still learns what stopped the matching; the titles and
                // the columns are not touched in that case.
                throw;
            }
            if (!versao1_ && !RxMemoryOrdemCompra->IsEmpty())
                CarregaOrdensCompraXML();
        }
        geraTitulosAutomaticos();
    }
    atualizaDicaPreenchimento();
    AtualizaColunasImpostoEntradaAutomatico();
}

// --- purchase orders named by the items ----------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::CarregaOrdensCompraXML()
{
    // Both keys are emptied first, because rows left from an earlier use would come back as orders
    // of this document.
    U_Rotinas_BD::LimpaClausulaIn(99);
    U_Rotinas_BD::LimpaClausulaIn(98);
    // The memo's lines are copied as they are, without looking them up, so they must already have
    // the year/number form for the duplicates to be recognised.
    for (const QString& linha : Memo_OrdemCompra->Lines())
        if (!linha.trimmed().isEmpty())
            U_Rotinas_BD::InsereClausulaIn(98, Variant(linha));
    Memo_OrdemCompra->SetLines({});
    for (RxMemoryOrdemCompra->First(); !RxMemoryOrdemCompra->Eof(); RxMemoryOrdemCompra->Next()) {
        // An order the items name but the company does not have comes back empty and is left out,
        // so the memo receives only registered orders from this source.
        const QString ordem = RetornaNumeroOrdemCompra(RxMemoryOrdemCompra->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->AsString());
        if (!ordem.isEmpty())
            U_Rotinas_BD::InsereClausulaIn(99, Variant(ordem));
    }
    // There is no ORDER BY, so the order of the resulting lines is not guaranteed and nothing
    // should depend on it.
    auto q = invoices::detalhe::abre(
        {QStringLiteral("SELECT CARACTER ORDEM_COMPRA FROM KORVEL.CLAUSULA_IN WHERE CHAVE in(98,99) GROUP BY CARACTER")});
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas << q->Fields(0)->AsString();
    Memo_OrdemCompra->SetLines(linhas);
    // Runs last, once the memo holds the merged list.
    atualizaDadosMateriais();
}

QString TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RetornaNumeroOrdemCompra(const QString& Ordem)
{
    // The text is read by position: four characters of year, one separator of whatever kind, then
    // the number. "2023-45" gives 2023 and 45 and, if that order exists, returns "2023/45". Any
    // other arrangement, such as a two-digit year, would be cut in the wrong place.
    const double ano = U_Utilitarios_Texto::ConverteTextoNumero(Ordem.left(4), 0);
    const double numero = U_Utilitarios_Texto::ConverteTextoNumero(Ordem.mid(5), 0);
    // The order's year/number, the key the list's lines are read back by everywhere.
    auto q = invoices::detalhe::abre({QStringLiteral("SELECT ANO_ORDEM_COMPRA || '/' || NUMERO_ORDEM_COMPRA FROM KORVEL_MAT.ORDEM_COMPRA"),
                                      QStringLiteral(" WHERE ano_ordem_compra = :ANO AND Numero_Ordem_Compra = :NUMERO")},
                                     {{QStringLiteral("ANO"), Variant(ano)}, {QStringLiteral("NUMERO"), Variant(numero)}});
    // The key is rebuilt from the database columns, not from the document's text, so different
    // separators end in the same key. Empty means that no such order is registered.
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

// --- item table events ---------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataNewRecord(TDataSet* DataSet) { comum::zeraAliquotas(DataSet); }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataAfterOpen(TDataSet* DataSet)
{
    // The format pads to two digits on both sides of the decimal separator, so a rate of 7.5 is
    // shown as 07.50. Only the display changes, not the stored value.
    for (const char* campo : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
        DataSet->FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral(",00.00"));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataAfterScroll(TDataSet* DataSet)
{
    // Only an item with AplicacaoDireta equal to 1 has its distribution shown, and the filter then
    // limits the rows to that item's material.
    const bool direta = DataSet->FieldByName(QStringLiteral("AplicacaoDireta"))->AsInteger() == 1;
    if (direta) {
        RxMDistribuicaoCusto->SetFilter(QStringLiteral("ProdutoPara = ") + DataSet->FieldByName(QStringLiteral("ProdutoPara"))->AsString());
        RxMDistribuicaoCusto->SetFiltered(true);
    }
    // For other items the panel is hidden but the last filter stays on. Code that walks the whole
    // distribution table must therefore not assume it sees all the rows.
    GBDistribuicao->SetVisible(direta);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid1DBBandedTableView1EditKeyDown(TcxGridColumn* Item, TKey& Key)
{
    // F3 works in the grid only for an NF-e outside automatic mode, where the tax columns are
    // hidden. Every other key is left untouched for the editor.
    if (Key != VK_F3 || !Item || vEspecieXML != QLatin1String("NFe") || vImpostoEntradaAutomatico)
        return;
    // A column without a button, or with a button nobody handles, has no search to open, and
    // calling an empty handler would fail.
    if (Item->Kind() != ckButton || !Item->OnButtonClick)
        return;
    // The key is cleared before the handler is called, marking it as consumed.
    Key = VK_NONE;
    // The dataset counts records from 1 and the handler is given a row index from 0, so the first
    // record is passed as 0.
    Item->OnButtonClick(Item, RxMemoryData->RecNo() - 1);
}

// --- what a later version of the module brings -------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::B_NovoClick(QObject*)
{
    // The report is made at the first click and reused afterwards, so its callback, which captures
    // this form, lives no longer than the form's own member and any copies of that pointer.
    if (!relatorioDivergencia_)
        relatorioDivergencia_ = std::make_shared<comum::RelatorioDivergencia>(
            comum::criaRelatorioDivergencia(this, [this] { ppRDivergenciaBeforePrint(); }));
    // The company is passed on every click, so a report made earlier follows a change of
    // CodigoEmpresa.
    comum::mostraDivergencias(*relatorioDivergencia_, CodigoEmpresa);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ppRDivergenciaBeforePrint()
{
    // relatorioDivergencia_ is still empty while the report is being built, so a callback arriving
    // that early does nothing.
    if (relatorioDivergencia_)
        comum::antesDeImprimirDivergencia(*relatorioDivergencia_, CodigoEmpresa);
}
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::btnPreviewClick(QObject*) { comum::abreDanfe(nChaveAcesso); }

} // namespace korvel::xml_import
