// What the save ties to the new invoice besides its items: the payable titles with their costs
// and approval, the cattle purchase orders, the occurrence bulletins, the purchase orders it
// delivers, the documents a CT-e carries and the document's own XML.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_gravacao.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <algorithm>
#include <vector>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;
namespace nd = invoices::detalhe;
using invoices::detalhe::Valores;
namespace tg = txt_gravacao;

namespace {

void executaTitulos(const QStringList& linhas, const Valores& valores) { nd::consulta(linhas, valores)->ExecSQL(); }

QString textoDoCampo(TDataSet* t, const char* nome) { return t->FieldByName(QString::fromLatin1(nome))->AsString(); }

} // namespace

// --- payable titles ----------------------------------------------------------------------------

bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::titulosConferem()
{
    Valor soma;
    for (RxMTitulos->First(); !RxMTitulos->Eof(); RxMTitulos->Next())
        soma += Valor::De(RxMTitulos->FieldByName(QStringLiteral("Valor")));
    return soma.ArredondaPar(2) == Valor::De(NumeroDocumento(ValorTotal)).ArredondaPar(2);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::gravaTitulosPagar()
{
    if (RxMTitulos->IsEmpty())
        return;
    const double nota = SequencialNotaImportada;
    // Without a collection place of the user, this form takes the invoice's company.
    Variant empresaLocal = comum::empresaLocalCobranca(CodigoEmpresa);
    if (empresaLocal.IsNull())
        empresaLocal = Variant(CodigoEmpresa);
    const Variant especieTitulo = comum::especieTituloPadrao(CodigoEmpresa);

    RxMTitulos->SetIndexFieldNames(QStringLiteral("DataVencimento"));
    int posicao = 0;
    // The suppliers found active for an earlier title: nothing this walk writes changes them.
    std::vector<Variant> ativos;
    for (RxMTitulos->First(); !RxMTitulos->Eof(); RxMTitulos->Next()) {
        ++posicao;
        const Variant fornecedor = RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->Value();
        if (std::find(ativos.begin(), ativos.end(), fornecedor) == ativos.end()) {
            auto entidade = nd::abre({QStringLiteral("SELECT ID_ENTIDADE FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :F")},
                                     {{QStringLiteral("F"), fornecedor}});
            if (U_Rotinas_BD::EntidadeAtiva(entidade->IsEmpty() ? 0.0 : entidade->Fields(0)->AsFloat()) == 0)
                throw Exception(nNF + tg::FornecedorInativo + QStringLiteral(" "));
            ativos.push_back(fornecedor);
        }

        Variant titulo;
        if (RxMTitulos->FieldByName(QStringLiteral("Adiantamento"))->AsInteger() == 1) {
            titulo = RxMTitulos->FieldByName(QStringLiteral("SequencialTitulo"))->Value();
            executaTitulos({QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = :NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO")},
                           {{QStringLiteral("NOTA"), Variant(nota)}, {QStringLiteral("TITULO"), titulo}});
            auto pago = nd::abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(SUM(V.VALOR_PAGO), 0) FROM KORVEL_MAT.VENCIMENTOS_NOTA V, KORVEL_FIN.TITULO_PAGAR T"),
                              QStringLiteral(" WHERE T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL"),
                              QStringLiteral("   AND V.SEQUENCIAL_NOTA_ENTRADA = :NOTA")},
                             {{QStringLiteral("NOTA"), Variant(nota)}});
            const double soma = pago->Fields(0)->AsFloat();
            if (soma == 0 && nValotTotalNF == 0)
                throw Exception(nNF + tg::TotalZero);
            if (soma > nValotTotalNF)
                throw Exception(nNF + tg::SomaSuperior);
        } else {
            titulo = Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_TITULO_PAGAR")));
            const Variant vencimento = RxMTitulos->FieldByName(QStringLiteral("DataVencimento"))->Value();
            const Variant valor = RxMTitulos->FieldByName(QStringLiteral("Valor"))->Value();
            executaTitulos(
                {QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO,"),
                 QStringLiteral("  DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_TITULO, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO,"),
                 QStringLiteral("  VALOR_PAGO, ABATIMENTO, DESPESAS, DESCONTO_DIARIO, JUROS_MULTA, JUROS_MORA, SEQUENCIAL_ESPECIE_TITULO, ORIGEM,"),
                 QStringLiteral("  CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA_LOCAL)"),
                 QStringLiteral("SELECT :TITULO, :FORNECEDOR, :EMISSAO, :VENCIMENTO, :VENCIMENTO, :VALOR, :VALOR, :NUMERO, 0, 0, 0, 0, 0, 0, 0, 0, 0,"),
                 QStringLiteral("       :ESPECIE, 'M', :EMPRESA, N.CODIGO_INDICE, '.', N.SEQUENCIAL_NOTA_ENTRADA, :EMPRESA_LOCAL"),
                 QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA")},
                comum::valoresTitulo(titulo, fornecedor, edt_Data->Date(), vencimento, valor,
                                     NumeroNota + QStringLiteral("-") + QString::number(posicao), especieTitulo, CodigoEmpresa,
                                     empresaLocal, nota));
        }
        QStringList bloco = {QStringLiteral("BEGIN "),
                             QStringLiteral("  KORVEL_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR); ")};
        if (textoDoCampo(RxMTitulos, "Aprovado") == QLatin1String("1"))
            bloco << QStringLiteral("   KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE;   ")
                  << QStringLiteral("   UPDATE KORVEL_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = "
                                    ":SEQUENCIAL_TITULO_PAGAR AND SITUACAO_APROVACAO <> 'A' ; ")
                  << QStringLiteral("   KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE; ");
        bloco << QStringLiteral("END; ");
        executaTitulos(bloco, {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(nota)}, {QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), titulo}});
    }
}

// --- cattle orders, bulletins, delivered orders ------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::gravaOrdensCompraAnimais()
{
    if (ordem_compra_animais != 1 || RxMemoryOcAnimais->IsEmpty())
        return;
    try {
        for (RxMemoryOcAnimais->First(); !RxMemoryOcAnimais->Eof(); RxMemoryOcAnimais->Next())
            executaTitulos({QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO (ID_NOTA_ENTRADA_ORD_COMP_GADO,"),
                            QStringLiteral("  SEQUENCIAL_NOTA_ENTRADA, ID_ORDEM_COMPRA_GADO) VALUES (:ID, :NOTA, :ORDEM)")},
                           {{QStringLiteral("ID"), Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA_ORD_COMP_GADO")))},
                            {QStringLiteral("NOTA"), Variant(SequencialNotaImportada)},
                            {QStringLiteral("ORDEM"), RxMemoryOcAnimais->FieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO"))->Value()}});
    } catch (const std::exception& e) {
        throw Exception(nNF + tg::OrdemAnimaisErro + ExceptionMessage(e));
    }
}

bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExisteBOPedidoCartao(double SequencialNota)
{
    auto q = nd::abre({QStringLiteral("SELECT 1 FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_VEN.PEDIDO P, KORVEL_FIN.ESPECIE_COBRANCA E"),
                   QStringLiteral(" WHERE B.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO"),
                   QStringLiteral("   AND E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA AND E.TIPO = 'CT'")},
                  {{QStringLiteral("NOTA"), Variant(SequencialNota)}});
    return !q->IsEmpty();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::gravaBoletinsOcorrencia()
{
    if (solicita_boletim_ocorrencia != 1 || RxMemoryBO->IsEmpty())
        return;
    const bool marcaNota = invoices::detalhe::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("IMPRIME_NOTA_DEVOLUCAO"))) == 0;
    const QString sql = marcaNota ? QStringLiteral(", NOTA_ENTRADA = :MARCA") : QString();
    auto liga = [&](const Variant& nota, int marca) {
        Valores v{{QStringLiteral("NOTA"), nota},
                  {QStringLiteral("BO"), RxMemoryBO->FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->Value()}};
        if (marcaNota)
            v.push_back({QStringLiteral("MARCA"), Variant(marca)});
        executaTitulos({QStringLiteral("UPDATE KORVEL_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = :NOTA") + sql,
                        QStringLiteral(" WHERE ID_BOLETIM_OCORRENCIA_DEV = :BO AND NVL(OPERACAO, ' ') <> 'R'")},
                       v);
    };
    for (RxMemoryBO->First(); !RxMemoryBO->Eof(); RxMemoryBO->Next()) {
        try {
            liga(Variant(SequencialNotaImportada), 1);
            if (rgRegraFinanceira->Visible()) {
                rgRegraFinanceira->SetEnabled(true);
                if (ExisteBOPedidoCartao(SequencialNotaImportada)) {
                    executaTitulos({QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET REGRA_FINANCEIRA_DEVOLUCAO = 'R' WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA")},
                                   {{QStringLiteral("NOTA"), Variant(SequencialNotaImportada)}});
                    rgRegraFinanceira->SetItemIndex(0);
                    rgRegraFinanceira->SetEnabled(false);
                }
            }
        } catch (const std::exception& e) {
            const QString mensagem = ExceptionMessage(e);
            liga(Variant(), 0);
            throw Exception(nNF + tg::BoletimErro + mensagem);
        }
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::gravaOrdensCompraEntregues()
{
    QStringList listadas;
    for (const QString& l : Memo_OrdemCompra->Lines())
        if (!l.trimmed().isEmpty())
            listadas << l.trimmed();
    if (listadas.isEmpty())
        return;
    auto ordens = nd::abre({QStringLiteral("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KORVEL_MAT.ORDEM_COMPRA"),
                        QStringLiteral(" ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA")});
    for (ordens->First(); !ordens->Eof(); ordens->Next()) {
        const QString chave = ordens->Fields(0)->AsString() + QLatin1Char('/') + ordens->Fields(1)->AsString();
        if (!listadas.contains(chave))
            continue;
        nd::consulta({QStringLiteral("DECLARE V_INICIO DATE; BEGIN"),
                  QStringLiteral("  INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"),
                  QStringLiteral("  VALUES (:P_NOTA, :P_ANO, :P_NUMERO);"),
                  QStringLiteral("  SELECT MAX(INICIO_BAIXA_OC_FECHAMENTO) INTO V_INICIO FROM KORVEL.CONFIG_KORVEL;"),
                  QStringLiteral("  IF V_INICIO IS NULL OR V_INICIO > :P_DATA_ENTRADA THEN"),
                  QStringLiteral("    KORVEL_MAT.PKG_NOTA_ENTRADA.ATUALIZAORDEMCOMPRA(:P_NOTA);"),
                  QStringLiteral("  END IF;"),
                  QStringLiteral("END;")},
                 {{QStringLiteral("P_NOTA"), Variant(SequencialNotaImportada)},
                  {QStringLiteral("P_ANO"), ordens->Fields(0)->Value()},
                  {QStringLiteral("P_NUMERO"), ordens->Fields(1)->Value()},
                  {QStringLiteral("P_DATA_ENTRADA"), Variant::FromDate(std::floor(edt_Data->Date()))}})
            ->ExecSQL();
    }
}

// --- related documents and the stored XML --------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::GravaDocumentosRelacionados(double SequencialNota)
{
    if (invoices::detalhe::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("RELACIONAR_DOCUMENTOS"))) != 1)
        return;
    QString tipoDocumentos = QStringLiteral("NE");
    bool achouAlgum = false;
    TDataSet* d = RxMemoryDocRelacionados;
    for (d->First(); !d->Eof(); d->Next()) {
        Valores v{{QStringLiteral("ID"), Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA_DOCUMENTOS")))},
                  {QStringLiteral("NOTA"), Variant(SequencialNota)}};
        QStringList colunas = {QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS"), QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")};
        auto poe = [&](const char* coluna, const Variant& valor) {
            colunas << QString::fromLatin1(coluna);
            v.push_back({QString::fromLatin1(coluna), valor});
        };
        const QString chave = textoDoCampo(d, "chaveacesso").trimmed();
        const QString modelo = textoDoCampo(d, "Mod").trimmed();
        if (!chave.isEmpty()) {
            auto nf = nd::abre({QStringLiteral("SELECT TIPO_DOCUMENTO, SEQUENCIAL_NOTA FROM KORVEL_NFE.NOTA_FISCAL"),
                            QStringLiteral(" WHERE CHAVE_ACESSO_NFE = :CHAVE AND CODIGO_EMPRESA = :EMPRESA")},
                           {{QStringLiteral("CHAVE"), Variant(chave)}, {QStringLiteral("EMPRESA"), Variant(CodigoEmpresa)}});
            if (!nf->IsEmpty()) {
                achouAlgum = true;
                poe("CHAVE_ACESSO", Variant(chave));
                if (invoices::detalhe::inteiro(nf->Fields(0)) == 1) {
                    poe("TIPO", Variant(QStringLiteral("E")));
                    poe("NOTA_ENTRADA_RELACIONADA", nf->Fields(1)->Value());
                    tipoDocumentos = QStringLiteral("NE");
                } else {
                    poe("TIPO", Variant(QStringLiteral("S")));
                    poe("NOTA_SAIDA_RELACIONADA", nf->Fields(1)->Value());
                    tipoDocumentos = QStringLiteral("NS");
                }
            } else {
                poe("TIPO", Variant(QStringLiteral("I")));
            }
        } else if (modelo == QLatin1String("1") || modelo == QLatin1String("01") || modelo == QLatin1String("4")
                   || modelo == QLatin1String("04")) {
            poe("MODELO", Variant(modelo.endsWith(QLatin1Char('1')) ? QStringLiteral("NF") : QStringLiteral("NFP")));
            const QString valor = textoDoCampo(d, "Valor").trimmed();
            const QDate data = QDate::fromString(textoDoCampo(d, "DataEmissao").left(10), QStringLiteral("dd/MM/yyyy"));
            const Variant emissao = data.isValid() ? Variant::FromDate(TDateTime(QDate(1899, 12, 30).daysTo(data))) : Variant();
            Valores filtro{{QStringLiteral("DATA"), emissao},
                           {QStringLiteral("ESPECIE"), Variant(textoDoCampo(d, "especie"))},
                           {QStringLiteral("NUMERO"), d->FieldByName(QStringLiteral("Nota"))->Value()},
                           {QStringLiteral("SERIE"), Variant(textoDoCampo(d, "serie"))}};
            QString porValor;
            if (valor != QLatin1String("0")) {
                porValor = QStringLiteral(" AND VALOR_TOTAL = :VALOR");
                filtro.push_back({QStringLiteral("VALOR"), NumeroDocumento(valor)});
            }
            auto produtor = nd::abre({QStringLiteral("SELECT MIN(ID_NOTA_FISCAL_PRODUTOR) FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR"),
                                  QStringLiteral(" WHERE CHAVE_ACESSO IS NULL AND TRUNC(DATA_EMISSAO) = :DATA AND ESPECIE = :ESPECIE"),
                                  QStringLiteral("   AND NUMERO_NOTA = :NUMERO AND SERIE = :SERIE") + porValor},
                                 filtro);
            if (!produtor->Fields(0)->IsNull()) {
                poe("ID_NOTA_FISCAL_PRODUTOR", produtor->Fields(0)->Value());
                poe("TIPO", Variant(QStringLiteral("R")));
            } else {
                poe("TIPO", Variant(QStringLiteral("I")));
                poe("SERIE", Variant(textoDoCampo(d, "serie")));
                poe("NUMERO_DOCUMENTO", Variant(textoDoCampo(d, "Nota")));
                poe("DATA_EMISSAO", emissao);
            }
        }
        QStringList marcadores;
        for (const QString& c : colunas)
            marcadores << QLatin1Char(':') + (c == QLatin1String("ID_NOTA_ENTRADA_DOCUMENTOS") ? QStringLiteral("ID")
                                              : c == QLatin1String("SEQUENCIAL_NOTA_ENTRADA")  ? QStringLiteral("NOTA")
                                                                                               : c);
        executaTitulos({QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (") + colunas.join(QStringLiteral(", ")) + QStringLiteral(")"),
                        QStringLiteral("VALUES (") + marcadores.join(QStringLiteral(", ")) + QStringLiteral(")")},
                       v);
    }
    if (achouAlgum)
        executaTitulos({QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = :TIPO WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA")},
                       {{QStringLiteral("TIPO"), Variant(tipoDocumentos)}, {QStringLiteral("NOTA"), Variant(SequencialNota)}});
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::GravaXMLNotaEntrada(double SequencialNota)
{
    // Whole, as a large text (real documents run far past any short-text limit), and as it came:
    // the bound tree holds the empty elements the binding read.
    TQuery* q = nd::consulta({QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ARQUIVO_XML = :ARQUIVO_XML WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA")})
                    .release();
    std::unique_ptr<TQuery> dono(q);
    q->ParamByName(QStringLiteral("ARQUIVO_XML"))->SetAsMemo(TextoDocumentoXML.isEmpty() ? XMLDocument1->XML() : TextoDocumentoXML);
    q->ParamByName(QStringLiteral("NOTA"))->SetAsFloat(SequencialNota);
    q->ExecSQL();
    if (q->RowsAffected() != 1)
        throw Exception(QStringLiteral("XML do documento não gravado na nota ") + NumeroNota + QStringLiteral("."));
}

} // namespace korvel::xml_import
