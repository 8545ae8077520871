// "&Importar" of the mapping form: an NF-e collected for the company walked from the invoice
// list's import tab to a closed invoice open in the detail form; what the next document of the
// supplier is matched from; a save that fails halfway leaving nothing behind; and the checks that
// stop it before anything is written.
#include "gravacao_fixture.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "xml_import/textos_gravacao.h"

#include <sqlite3.h>
#include <QMap>
#include <algorithm>

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;
namespace tg = korvel::xml_import::txt_gravacao;

namespace de_para_gravacao_test {

class Gravacao : public test::GravacaoFixture {
protected:
    void SetUp() override
    {
        test::GravacaoFixture::SetUp();
        // The import writes no batches and the close checks every batch-tracked item's batches:
        // this plant does not track its vacuum bags by batch, so the invoice can close at once.
        run("UPDATE KORVEL_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 0 WHERE CODIGO_MATERIAL = 1002");
    }
};

const char* const kSqlNota =
    "SELECT NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, NVL(TO_CHAR(CODIGO_CLIENTE), '-'), TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY'),"
    " TO_CHAR(DATA_ENTRADA, 'DD/MM/YYYY'), TO_CHAR(DATA_LIVRO, 'DD/MM/YYYY'), VALOR_TOTAL, TOTAL_PRODUTOS, VALOR_SERVICO, DESCONTOS,"
    " FRETE, VALOR_IPI, PESO_BRUTO, PESO_LIQUIDO, TIPO_FRETE, ESPECIE_VOLUMES, ORIGEM, UF, PLACA_VEICULO, UF_PLACA, CODIGO_INDICE,"
    " CHAVE_ACESSO_NFE, IMPORTADA, SEQUENCIAL_CATEGORIA_ENTRADA, CONFERIDA, ID_MODELO_DOCUMENTO_EFD"
    " FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'";

const char* const kSqlItens =
    "SELECT I.CODIGO_MATERIAL, I.QUANTIDADE, I.QUANTIDADE_CONVERSAO, I.CODIGO_UNIDADE_MEDIDA, I.VALOR_UNITARIO, I.VALOR_MERCADORIA,"
    " I.VALOR_TOTAL, I.CODIGO_NATUREZA_OPERACAO, I.CODIGO_SITUACAO_TRIBUTARIA, I.BASE_CALCULO_ICMS, I.ICMS, I.CREDITA_ICMS,"
    " I.SITUACAO_TRIBUTARIA_IPI, I.CREDITA_IPI, I.SITUACAO_TRIBUTARIA_PIS, I.BASE_CALCULO_PIS, I.ALIQUOTA_PIS, I.VALOR_PIS_NFE,"
    " I.ALIQUOTA_COFINS, I.VALOR_COFINS_NFE, I.CREDITA_PIS, I.CODIGO_ALMOXARIFADO, I.LIBERADO_VALOR_ICMS_NFE"
    " FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
    " AND N.CHAVE_ACESSO_NFE = '%1' ORDER BY I.CODIGO_MATERIAL";

const char* const kSqlTitulos =
    "SELECT T.NUMERO_TITULO, T.CODIGO_FORNECEDOR, TO_CHAR(T.DATA_EMISSAO, 'DD/MM/YYYY'), TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY'),"
    " T.VALOR, T.ORIGEM, T.SITUACAO_APROVACAO, T.NUMERO_TITULO_BANCO, T.CODIGO_EMPRESA_LOCAL"
    " FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.NOTA_ENTRADA N WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
    " AND N.CHAVE_ACESSO_NFE = '%1' ORDER BY T.NUMERO_TITULO";

TEST_F(Gravacao, AnNFeFromTheImportTabBecomesAClosedInvoiceWithTheDocumentsItemsTaxesAndTitles)
{
    const doc::NFe nfe;
    coleta(nfe);
    auto* lista = marcaNaAba(nfe.chave());
    int detalheAberto = 0;
    double chaveNoDetalhe = 0;
    QList<DialogRequest> mensagens;
    {
        UiScript script;
        esperaMapeamentoImportado(script);
        script.ExpectMessage(tg::Sucesso, mrOk);
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
            ++detalheAberto;
            auto* d = qobject_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(f);
            ASSERT_NE(d, nullptr);
            chaveNoDetalhe = d->MainTable->FieldByName("SEQUENCIAL_NOTA_ENTRADA")->AsFloat();
            d->SetModalResult(mrCancel);
        });
        clica(lista->b_importa_nota);
        EXPECT_EQ(script.Pending(), 0) << lista->redtResultado->Text().toStdString() << erros.join('\n').toStdString();
        mensagens = script.Shown();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    for (const DialogRequest& r : mensagens)
        if (r.kind == DialogRequest::Message && r.text.contains(tg::Sucesso)) {
            EXPECT_EQ(r.text, QStringLiteral("Documento 9201 - Dados Importados com sucesso."));
            fotoMensagem(r, QStringLiteral("de_para_gravacao_sucesso.png"));
        }

    const QString chave = nfe.chave();
    // number | series | kind | supplier | client | emitted | entered | book | total | products | services | discounts |
    // freight | IPI | gross and net weight | freight kind | volumes | origin | state | plate | plate state | index | key |
    // imported | category | checked | model
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlNota).arg(chave)),
              QStringList{QStringLiteral("9201|1|NFe|11|-|13/01/2026|15/01/2026|15/01/2026|3860|3860|0|0|0|0|90,25|88|C|FARDO|M|RS|"
                                         "BRA2E19|PR|1|%1|1|2|N|1")
                              .arg(chave)});
    // Film 40 CX x 6, trays 12 MIL x 1000, bags 8 CX x 100, in the unit the grid bought them in; the
    // mapped codes of category 2; ICMS 12 % and PIS and COFINS of code 50 credited on each item's
    // own value (the document's values are zero). The close's unit-cost refresh leaves each unit
    // value as the stock unit's cost net of the credited taxes: bags (340 - 40,8 - 5,61 - 25,84) / 800.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlItens).arg(chave)),
              (QStringList{
                  "1002|800|8|CX|0,334688|340|340|2.101|000|340|12|1|03|1|50|340|1,65|5,61|7,6|25,84|1|1|1",
                  "5301|240|40|CX|8,203125|2500|2500|2.101|000|2500|12|1|03|1|50|2500|1,65|41,25|7,6|190|1|1|1",
                  "5302|12000|12|MIL|0,066938|1020|1020|2.101|000|1020|12|1|03|1|50|1020|1,65|16,83|7,6|77,52|1|1|1",
              }));
    // The three duplicates in due-date order, numbered after the invoice.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlTitulos).arg(chave)), (QStringList{
                                                                          "9201-1|11|15/01/2026|12/02/2026|1300|M|N|.|1",
                                                                          "9201-2|11|15/01/2026|14/03/2026|1300|M|N|.|1",
                                                                          "9201-3|11|15/01/2026|13/04/2026|1260|M|N|.|1",
                                                                      }));
    // The document is kept whole and as it came, however long it is.
    EXPECT_GT(nfe.xml().size(), 5000);
    EXPECT_EQ(valor(QStringLiteral("SELECT ARQUIVO_XML FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(chave)), nfe.xml());
    // Closed at once by the detail form's close, then opened there: no divergence, no warning.
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(chave)), QStringLiteral("F"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA")), 0);
    EXPECT_FALSE(invoices::vImportacaoComInconsistencia);
    EXPECT_EQ(detalheAberto, 1);
    EXPECT_EQ(chaveNoDetalhe,
              session->selectValue(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(chave))
                  .AsFloat());
}

} // namespace de_para_gravacao_test

namespace de_para_gravacao_test {

// The SQL texts the embedded engine runs with their bound values, one entry per execution.
int anotaComando(unsigned, void* textos, void* comando, void*)
{
    char* texto = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(comando));
    static_cast<QStringList*>(textos)->append(QString::fromUtf8(texto ? texto : ""));
    sqlite3_free(texto);
    return 0;
}

// The document's three items share their CFOP and their ICMS, IPI and PIS/COFINS codes: the save
// and the close's refresh of the items read each code, the category's ST refund and the
// supplier's entity once for the document, not once per item (the invoice comes out as the
// first case has it); the matching reads each material's conversion to a unit once.
TEST_F(Gravacao, TheItemsOfADocumentReadTheirSharedCodesOnce)
{
    if (!database->handle())
        GTEST_SKIP() << "the statements are counted by the embedded engine's trace";
    const doc::NFe nfe;
    coleta(nfe);
    auto* lista = marcaNaAba(nfe.chave());
    QStringList casando, textos;
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](TForm* t) {
            auto* m = qobject_cast<test::MapeamentoForm*>(t);
            ASSERT_NE(m, nullptr);
            sqlite3_trace_v2(database->handle(), SQLITE_TRACE_STMT, anotaComando, &casando);
            preenche(m);
            sqlite3_trace_v2(database->handle(), SQLITE_TRACE_STMT, anotaComando, &textos);
            importa(m);
        });
        script.ExpectMessage(tg::Sucesso, mrOk);
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) { f->SetModalResult(mrCancel); });
        clica(lista->b_importa_nota);
        sqlite3_trace_v2(database->handle(), 0, nullptr, nullptr);
        EXPECT_EQ(script.Pending(), 0) << lista->redtResultado->Text().toStdString() << erros.join('\n').toStdString();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(nfe.chave())), QStringLiteral("F"));
    // The matching of a row's material asks the conversion to the company's unit and then to
    // the document's, the same unit when the company buys in it: read once.
    QMap<QString, int> fatores;
    for (const QString& t : casando)
        if (t.contains(QLatin1String("V_CONVERSAO_UNIDADE")))
            ++fatores[t];
    EXPECT_FALSE(fatores.isEmpty());
    for (auto it = fatores.cbegin(); it != fatores.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    QMap<QString, int> vezes;
    for (const QString& t : textos)
        ++vezes[t];
    const struct {
        const char* leitura;
        QStringList trechos;   // what the text of that lookup reads, all of it
        int vezes;             // how often it is read with the same values
    } casos[] = {
        {"the ICMS code's type and ST (save)", {"SUBSTITUICAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA"}, 1},
        {"the ICMS code's deferral (close)", {"CODIGO_TIPO_DIFERIMENTO"}, 1},
        {"the category's ST refund (close)", {"RESSARCIMENTO_ST\" FROM", "CATEGORIA_NOTA_ENTRADA"}, 1},
        {"the IPI code's operation (close)", {"TRIBUTADO_ALIQUOTA_ZERO", "SITUACAO_TRIBUTARIA_IPI"}, 1},
        {"the PIS/COFINS code (save and close)", {"TRIBUTADO_ALIQUOTA_ZERO", "SITUACAO_TRIBUTARIA_PIS_COFINS"}, 1},
        // once by the close's refresh, once by the item's check outside it
        {"the CFOP of entry (close)", {"NATUREZA_OPERACAO", "\"OPERACAO\""}, 2},
        {"the CFOP's credit types and bases (close)", {"_CREDITO_CFOP"}, 1},
        {"the supplier's natural person check (close)", {"PERMITE_PESSOA_FISICA"}, 1},
        {"the unit of measure (save)", {"UNIDADE_MEDIDA\" WHERE"}, 1},
    };
    for (const auto& c : casos) {
        int lidos = 0, maximo = 0;
        for (auto it = vezes.cbegin(); it != vezes.cend(); ++it) {
            if (!std::all_of(c.trechos.begin(), c.trechos.end(), [&](const QString& t) { return it.key().contains(t); }))
                continue;
            ++lidos;
            maximo = std::max(maximo, it.value());
        }
        EXPECT_GE(lidos, 1) << c.leitura;
        EXPECT_EQ(maximo, c.vezes) << c.leitura;
    }
}

// Each item carries its material's flag of IPI in the ICMS base as the material holds it: the
// trays add it, the film holds 0 and the bags have none (written as 0).
TEST_F(Gravacao, EachItemTakesItsMaterialsFlagOfIpiInTheIcmsBase)
{
    run("UPDATE KORVEL_MAT.MATERIAL SET DESTACA_IPI_BASE_CALCULO_ICMS = 1 WHERE CODIGO_MATERIAL = 5302");
    run("UPDATE KORVEL_MAT.MATERIAL SET DESTACA_IPI_BASE_CALCULO_ICMS = 0 WHERE CODIGO_MATERIAL = 5301");
    run("UPDATE KORVEL_MAT.MATERIAL SET DESTACA_IPI_BASE_CALCULO_ICMS = NULL WHERE CODIGO_MATERIAL = 1002");
    const doc::NFe nfe;
    coleta(nfe);
    auto* lista = marcaNaAba(nfe.chave());
    {
        UiScript script;
        esperaMapeamentoImportado(script);
        script.ExpectMessage(tg::Sucesso, mrOk);
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) { f->SetModalResult(mrCancel); });
        clica(lista->b_importa_nota);
        EXPECT_EQ(script.Pending(), 0) << lista->redtResultado->Text().toStdString() << erros.join('\n').toStdString();
    }
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT I.CODIGO_MATERIAL, I.DESTACA_IPI_BASE_CALCULO_ICMS FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'"
                                       " ORDER BY I.CODIGO_MATERIAL")
                            .arg(nfe.chave())),
              (QStringList{"1002|0", "5301|0", "5302|1"}));
}

// Every title's supplier is checked active, each supplier once: the titles of the document's
// supplier go through, and a later title given to another supplier is checked for its own
// (Química Bandeirantes, inactive in one case, refuses the save and nothing is written).
TEST_F(Gravacao, EachTitlesSupplierIsCheckedActive)
{
    const struct {
        const char* caso;
        bool bandeirantesAtiva;
        bool importa;
    } casos[] = {{"both suppliers active", true, true}, {"the last title's supplier inactive", false, false}};
    int numero = 9300;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        run(c.bandeirantesAtiva ? "UPDATE KORVEL_VEN.ENTIDADE SET ATIVA = 1 WHERE ID_ENTIDADE = 4"
                                : "UPDATE KORVEL_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 4");
        doc::NFe nfe;
        nfe.numero = ++numero;
        coleta(nfe);
        auto* lista = marcaNaAba(nfe.chave());
        erros.clear();
        {
            UiScript script;
            script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](TForm* t) {
                auto* m = qobject_cast<test::MapeamentoForm*>(t);
                ASSERT_NE(m, nullptr);
                preenche(m);
                // The last title by due date goes to the chemicals supplier, the others stay Minuano's.
                RunHandler(m, [m] {
                    TDataSet* titulos = m->RxMTitulos;
                    titulos->Last();
                    titulos->Edit();
                    titulos->FieldByName("Fornecedor")->SetAsFloat(13);
                    titulos->Post();
                });
                UiScript gravacao;
                gravacao.ExpectMessage(tg::FornecedorTitulo, mrYes);
                if (c.importa) {
                    gravacao.ExpectMessage(tg::Sucesso, mrOk);
                    gravacao.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [](TForm* f) { f->SetModalResult(mrCancel); });
                }
                importa(m);
                EXPECT_EQ(gravacao.Pending(), 0) << erros.join('\n').toStdString();
                if (!c.importa)
                    m->SetModalResult(mrCancel);
            });
            clica(lista->b_importa_nota);
            EXPECT_EQ(script.Pending(), 0) << lista->redtResultado->Text().toStdString();
        }
        const int notas = conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(nfe.chave()));
        if (c.importa) {
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
            EXPECT_EQ(notas, 1);
            EXPECT_EQ(linhasSql(QStringLiteral("SELECT T.CODIGO_FORNECEDOR FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.NOTA_ENTRADA N"
                                               " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'"
                                               " ORDER BY T.DATA_VENCIMENTO")
                                    .arg(nfe.chave())),
                      (QStringList{"11", "11", "13"}));
        } else {
            ASSERT_EQ(erros.size(), 1);
            EXPECT_TRUE(erros.first().contains(tg::FornecedorInativo)) << erros.first().toStdString();
            EXPECT_EQ(notas, 0);
        }
    }
}

} // namespace de_para_gravacao_test
