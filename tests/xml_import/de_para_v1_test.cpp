// The oldest layouts' mapping form as the clerk uses it: an NF-e 2.00 fetched by its key and a
// CT-e 1.04 taken from a file, each opened by the XML dialog, matched, completed and saved into
// an invoice that stays open; and what its save mends: the success told only once committed, the
// titles taken by their amounts and compared with the invoice's total, no supplier code learnt
// without a supplier, the document's texts kept whole or refused.
#include "fake_service.h"
#include "fixture_de_para.h"

#include "../support/test_support.h"

#include "xml_import/U_Dados_XML_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "platform/data/database.h"
#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

using namespace korvel;
using namespace korvel::ui;
using korvel::xml_import::TF_Dados_XML_Novo;
using FormV1 = korvel::xml_import::TF_Nota_Entrada_DE_PARA_Produtos;

namespace de_para_v1_test {

namespace {

// Runs whole imports and reads the result back from the database. The XML of a fixture goes into
// the import dialog, by key through a local HTTPS service or by the path of a file, then into the
// mapping form that the dialog opens, and a save turns it into invoice, item and title rows.
// DeParaV1::importa carries this path for the tests: it answers the two nested windows and hands
// the mapping form to the test's lambda. In the lambda the order matters: the category is
// confirmed first, which fills the grid, then rows are corrected by digita, then grava saves while
// a script answers the messages. Grid contents have to be copied out inside the lambda, whereas
// saved rows are queried once importa has returned.
QString fixture(const char* nome)
{
    QFile f(test::fixturePath(QStringLiteral("de_para_v1/") + QString::fromLatin1(nome)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(f.readAll());
}

// These must equal the keys inside the fixture files: the first is also what the clerk types to
// fetch the NF-e, and the queries below find the saved invoice by them.
const QString kChaveNFe = QStringLiteral("43120861590328000108550010000021501000021508");
const QString kChaveCTe = QStringLiteral("41120823947615000125570010000010411000010418");

// The columns come out joined by "|" in this order, so adding or moving one changes the expected
// lines. An empty customer or freight origin reads as "-", and the stored XML is reduced to
// whether it is there.
const char* const kSqlNota =
    "SELECT NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, NVL(TO_CHAR(CODIGO_CLIENTE), '-'), TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY'),"
    " VALOR_TOTAL, TOTAL_PRODUTOS, VALOR_SERVICO, DESCONTOS, DESPESAS_ACESSORIAS, FRETE, VALOR_IPI, PESO_BRUTO, PESO_LIQUIDO,"
    " TIPO_FRETE, ESPECIE_VOLUMES, UF, PLACA_VEICULO, IMPORTADA, SEQUENCIAL_CATEGORIA_ENTRADA, CONFERIDA, SITUACAO,"
    " NVL(TO_CHAR(ORIGEM_FRETE), '-'), CASE WHEN ARQUIVO_XML IS NULL THEN 'sem XML' ELSE 'XML' END"
    " FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'";

// Sorted by material so that the expected lines do not depend on the order of insertion: 1002, the
// bags, comes before 5301, the film.
const char* const kSqlItens =
    "SELECT I.CODIGO_MATERIAL, I.QUANTIDADE, I.CODIGO_UNIDADE_MEDIDA, I.VALOR_MERCADORIA, I.CODIGO_NATUREZA_OPERACAO,"
    " I.CODIGO_SITUACAO_TRIBUTARIA, I.BASE_CALCULO_ICMS, I.ICMS, I.VALOR_ICMS_NFE, I.CREDITA_ICMS, I.SITUACAO_TRIBUTARIA_IPI,"
    " I.BASE_CALCULO_IPI, I.VALOR_IPI, I.VALOR_IPI_NFE, I.CREDITA_IPI, I.BASE_CALCULO_PIS, I.VALOR_PIS_NFE, I.VALOR_COFINS_NFE,"
    " I.VALOR_DESCONTO_ITEM, I.DESPESAS_ACESSORIAS, I.VALOR_FRETE, I.LIBERADO_VALOR_ICMS_NFE"
    " FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
    " AND N.CHAVE_ACESSO_NFE = '%1' ORDER BY I.CODIGO_MATERIAL";

const char* const kSqlTitulos =
    "SELECT T.NUMERO_TITULO, T.CODIGO_FORNECEDOR, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY'), T.VALOR FROM KORVEL_FIN.TITULO_PAGAR T,"
    " KORVEL_MAT.NOTA_ENTRADA N WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'"
    " ORDER BY T.NUMERO_TITULO";

} // namespace

// Owns the surroundings of an import: a temporary folder, the HTTPS service and the dialog. The
// dialog is created last in SetUp, once settings, parameters and learnt codes are in place, and is
// freed first in TearDown, before the base fixture goes.
class DeParaV1 : public test::DeParaFixture {
protected:
    void SetUp() override
    {
        DeParaFixture::SetUp();
        // The redirected settings and the CT-e's file both live in this folder, so nothing further
        // makes sense without it.
        ASSERT_TRUE(pastas.isValid());
        // Keeps the user's own settings out of the test. setPath has no effect on QSettings
        // objects that already exist, so it has to come before the dialog is created.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pastas.filePath(QStringLiteral("config")));
        // Gives the client the CA file of the local service, whose address is https. The variable
        // belongs to the whole process, which is why TearDown unsets it.
        qputenv("KORVEL_HTTP_CA_FILE", manager.CaFile().toUtf8());
        // Emptied first so that the row inserted next, for company 1, is the only one the import
        // can find.
        run("DELETE FROM KORVEL_NFE.PARAMETROS");
        // The port is bound as a parameter because it is known only from the running service.
        session->execute("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO, XML_SENHA,"
                         " EDOC_DELIMITADOR) VALUES (1, 'fiscal', 'https://127.0.0.1', :P, 'serra', 'segredo-123', '|')",
                         {{"P", QString::number(manager.Port())}});
        session->commit();
        // A null start keeps the automatic entry taxes out of these tests, so the tax codes come
        // from the matching and from what the clerk types.
        run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
        // What imports of Minuano's codes taught: the film and the bags.
        run("INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
            " VALUES (5301, 11, 'PLT-0450')");
        run(QStringLiteral("INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
                           " VALUES (1002, 11, 'EMB-AÇÚ-01')"));
        run("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_TRIBUTACAO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'");
        dialogo = CreateForm<TF_Dados_XML_Novo>(nullptr);
    }
    void TearDown() override
    {
        // If SetUp stopped at its assertion the dialog was never created, hence the check for
        // null.
        if (dialogo)
            dialogo->Free();
        dialogo = nullptr;
        qunsetenv("KORVEL_HTTP_CA_FILE");
        DeParaFixture::TearDown();
    }

    // The dialog opened for company 1; the document imported by key (NF-e) or file (CT-e); the
    // mapping form it shows handed to `clerk`, which completes it and saves or leaves it.
    void importa(bool nfe, const QString& xml, const std::function<void(FormV1*)>& clerk)
    {
        // Set by the inner callback; the last check then proves that the mapping form was opened
        // and the test's lambda had its turn.
        bool aberto = false;
        UiScript script;
        // The callback runs while ImportaXML, called at the end of this method, holds the dialog
        // open as a modal window. Everything the clerk does therefore happens inside that call.
        script.ExpectModal(QStringLiteral("F_Dados_XML_Novo"), [&](TForm*) {
            QString comando;
            if (nfe) {
                // The answer has to be waiting before the import button is pressed, since the
                // press is what fetches the document.
                manager.Reply(200, xml.toUtf8(), "application/xml");
                comando = kChaveNFe;
            } else {
                // Only the CT-e changes the two option groups; the NF-e goes by the dialog's
                // initial choices. The click handlers are run explicitly after each index is set.
                dialogo->RGPTIPO->SetItemIndex(1);
                dialogo->RGPTIPOClick(dialogo->RGPTIPO);
                dialogo->RGTipoImportacao->SetItemIndex(0);
                dialogo->RGTipoImportacaoClick(dialogo->RGTipoImportacao);
                // For an import from file the key's edit takes the path instead.
                comando = pastas.filePath(QStringLiteral("cte104.xml"));
                // Declared in this block, the file is flushed and closed at its end, before the
                // import button makes the dialog read it.
                QFile f(comando);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(xml.toUtf8());
            }
            // A second script, nested in the first, because the mapping form opens while the
            // dialog is still modal. It has to be registered before the import button is pressed.
            UiScript interno;
            interno.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos"), [&](TForm* t) {
                aberto = true;
                auto* m = qobject_cast<FormV1*>(t);
                ASSERT_NE(m, nullptr);
                // The member is set only while the lambda runs and is cleared straight after it.
                form1 = m;
                clerk(m);
                // A successful save closes the form by itself. After a refused save, or when the
                // test only looks at the form, it is still open and has to be cancelled for the
                // import to return.
                if (m->isVisible())
                    m->SetModalResult(mrCancel);
                form1 = nullptr;
            });
            dialogo->edt_ChaveAcesso->SetText(comando);
            RunHandler(dialogo->B_Importa, [this] { dialogo->B_ImportaClick(dialogo->B_Importa); });
            EXPECT_EQ(interno.Pending(), 0) << erros.join('\n').toStdString();
            // Read between the import and the closing of the dialog, so that a test can check what
            // was left in the edit.
            chaveDepois = dialogo->edt_ChaveAcesso->Text();
            dialogo->SetModalResult(mrCancel);
        });
        RunHandler(dialogo, [this] { dialogo->ImportaXML(nullptr, Variant(1)); });
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
        EXPECT_TRUE(aberto) << erros.join('\n').toStdString();
    }

    // The clerk's part: the entry date and the category, confirmed.
    void preenche(FormV1* m, const QString& categoria)
    {
        // Date and category are both in place before the exit handler runs. That confirmation
        // reads and matches the items, so the grid is filled once this method returns.
        m->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
        m->edt_CategoriaEntrada->SetText(categoria);
        RunHandler(m, [m] { m->edt_CategoriaEntrada->OnExit(m->edt_CategoriaEntrada); });
    }
    // Types a value into the row whose `chave` field holds `qual` (the grid keeps its rows sorted on
    // the material, so positions move as materials are typed).
    void digita(FormV1* m, const char* chave, const QString& qual, const char* campo, const QString& valor)
    {
        TDataSet* t = m->RxMemoryData;
        RunHandler(m, [=] {
            // A row still being edited is posted before the search moves away from it.
            if (t->State() != dsBrowse)
                t->Post();
            // The search restarts at the first row on every call, because posting a material may
            // move rows. It ends on the first match or at the end of the table.
            for (t->First(); !t->Eof() && t->FieldByName(QString::fromLatin1(chave))->AsString() != qual;)
                t->Next();
            // Without a match the assertion fails and leaves the lambda before anything is typed
            // into a wrong row.
            ASSERT_FALSE(t->Eof()) << qual.toStdString();
            // The value goes through the same field changes as typing does, so it can alter other
            // fields of the row or bring up a message. A CFOP, for instance, can bring its IPI
            // code. A test that expects a message creates its script before calling this.
            t->Edit();
            t->FieldByName(QString::fromLatin1(campo))->SetAsString(valor);
            t->Post();
        });
    }
    // "&Grava" pressed; the messages it shows are answered from `script`.
    void grava(FormV1* m, UiScript& script)
    {
        // The script must already hold the expected messages, in order, since they appear during
        // this call. A message still pending afterwards means that the save took another path, and
        // the raised errors are printed to show which.
        RunHandler(m, [m] { m->B_Grava->OnClick(m->B_Grava); });
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    }
    // Minuano's NF-e as the clerk completes it: the film's IPI code, which the category has no
    // mapping for, and the bags' factor, which no conversion of their pieces gives, typed.
    void completaNFe(FormV1* m)
    {
        // Has to come first: the rows that the two next lines look for exist only after the
        // confirmation.
        preenche(m, QStringLiteral("2"));
        digita(m, "ProdutoDe", QStringLiteral("PLT-0450"), "IpiPara", QStringLiteral("00"));
        // With a factor of 1 the 8 bags are saved as 8 UN. The film needs no factor typed, since
        // its boxes convert by 6 and 40 become 240.
        digita(m, "ProdutoDe", QStringLiteral("EMB-AÇÚ-01"), "FatorConversao", QStringLiteral("1"));
    }
    // Rodosul's CT-e: each component given a material, the company's codes and its factor.
    void completaCTe(FormV1* m)
    {
        preenche(m, QStringLiteral("3"));
        // The rows of a CT-e carry no product code, so they are found by the component's
        // description. It also stays the same when a typed material changes the order of the rows.
        const char* componentes[] = {"FRETE PESO", "PEDÁGIO"};
        digita(m, "ProdutoDescricao", QString::fromUtf8(componentes[0]), "ProdutoPara", QStringLiteral("5303"));
        digita(m, "ProdutoDescricao", QString::fromUtf8(componentes[1]), "ProdutoPara", QStringLiteral("5302"));
        for (const char* c : componentes) {
            digita(m, "ProdutoDescricao", QString::fromUtf8(c), "IcmsPara", QStringLiteral("000"));
            digita(m, "ProdutoDescricao", QString::fromUtf8(c), "IpiPara", QStringLiteral("03"));
            digita(m, "ProdutoDescricao", QString::fromUtf8(c), "CofinsPara", QStringLiteral("50"));
            digita(m, "ProdutoDescricao", QString::fromUtf8(c), "FatorConversao", QStringLiteral("1"));
        }
    }
    // Reads the whole table, one "|" joined line for each row, and leaves the cursor at the end.
    // Code that needs a certain row afterwards has to look it up again.
    static QStringList linhas(TDataSet* t, const QStringList& campos)
    {
        QStringList out;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList r;
            for (const QString& c : campos) {
                TField* f = t->FieldByName(c);
                // Floats are written with a point and the rest as the field's own text, so the
                // same amount reads 1486.25 here and 1486,25 in linhasSql. QString::number keeps
                // six significant digits by default, which 1486.25 just fits. An empty float stays
                // an empty string instead of becoming 0.
                r << (f->DataType() == ftFloat && !f->IsNull() ? QString::number(f->AsFloat()) : f->AsString());
            }
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    // Runs the query on the application's own connection alias and joins the columns by position,
    // each as the field's text with a decimal comma.
    QStringList linhasSql(const QString& sql)
    {
        QStringList out;
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(sql);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList r;
            for (int i = 0; i < q->FieldCount(); ++i)
                r << q->Fields(i)->AsString();
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    // Without any row value(0) is an empty string, and toInt turns that into 0.
    int conta(const QString& sql) { return linhasSql(sql).value(0).toInt(); }

    QTemporaryDir pastas;
    test::FakeService manager{test::FakeService::Transport::Https};
    TF_Dados_XML_Novo* dialogo = nullptr;
    FormV1* form1 = nullptr;
    QString chaveDepois;
};

// The figures tie together: goods of 2500.00 and 340.00 make 2840.00, and the two titles of
// 1486.25 make the total of 2972.50. The bags are saved at 330, their 340.00 less the discount of
// 10.00, while their tax bases stay at 340.
TEST_F(DeParaV1, AnNFe200IsImportedThroughTheDialogIntoAnOpenInvoiceWithItsItemsTaxesAndTitles)
{
    QStringList grade, titulos;
    importa(true, fixture("minuano_nfe200_2150.xml"), [&](FormV1* m) {
        EXPECT_EQ(m->Caption(), QStringLiteral("Importação de XML"));
        EXPECT_EQ(m->B_Grava->Caption(), QStringLiteral("&Grava"));
        EXPECT_EQ(xml_import::vEspecieXML, QStringLiteral("NFe"));
        // The edit counts days from 30/12/1899, so the difference of the two Julian days gives the
        // same number: 41135 for 14/08/2012.
        EXPECT_EQ(m->edt_DataEmi->Date(), QDate(2012, 8, 14).toJulianDay() - QDate(1899, 12, 30).toJulianDay()) << "the 2.00 dEmi";
        // The document brings its emission date, so the clerk may not change it; without one the
        // edit is left open, as a case of CargaV1 checks.
        EXPECT_FALSE(m->edt_DataEmi->Enabled());
        EXPECT_TRUE(m->tabItensCompra->TabVisible());
        completaNFe(m);
        // Stops before the save if matching or typing raised something; importa then cancels the
        // form and the same errors fail the test again outside.
        ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(m->ValorIPI, QStringLiteral("125.00")) << "the document's IPI total stays for the save";
        // code | description | quantity | value | material | CFOP | ICMS | IPI DE/PARA | PIS DE | COFINS PARA | IPI value | freight
        grade = linhas(m->RxMemoryData, {"ProdutoDe", "ProdutoDescricao", "ProdutoQtde", "ProdutoValor", "ProdutoPara", "CfopDe", "CfopPara",
                                         "IcmsDe", "IcmsPara", "IpiDe", "IpiPara", "CofinsDe", "CofinsPara", "ValorIPI", "ValorFrete",
                                         "DescontoItem", "AliquotaIcms"});
        // Copied here because the form and its tables are gone once importa returns. The supplier
        // column must hold 11, the code the invoice is saved under.
        titulos = linhas(m->RxMTitulos, {"NumeroDuplicata", "Valor", "Fornecedor"});
        m->resize(1280, 720);
        SaveScreenshot(m, QStringLiteral("screenshots/de_para_v1_nfe200.png"));
        UiScript script;
        script.ExpectMessage(QStringLiteral("Dados Importados com sucesso."), mrOk);
        grava(m, script);
        // The result is set by the save itself, before importa gets a chance to cancel the form.
        EXPECT_NE(m->ModalResult(), mrNone) << "the form closes once saved";
    });
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The description kept whole (89 characters), the bags' material found by its accented code.
    EXPECT_EQ(grade, QStringList({QStringLiteral("EMB-AÇÚ-01|Embalagem a vácuo 30x40 para açougue, rolo picotado com 100 unidades, espessura 15 "
                                                 "micras|8|340|1002|6101|2.101|000|000|53|03|01|50|||10|12"),
                                  QStringLiteral("PLT-0450|Filme stretch 500mm x 25mic|40|2500|5301|6101|2.101|000|000|50|00|01|50|125|15||12")}));
    // The duplicate numbers whole, each title carrying Minuano's supplier code.
    EXPECT_EQ(titulos, QStringList({"2150/001-ENTRADA-AGOSTO|1486.25|11", "2150/002-ENTRADA-AGOSTO|1486.25|11"}));
    EXPECT_TRUE(chaveDepois.isEmpty()) << "the dialog's key field is cleared";

    // number | series | kind | supplier | client | emitted | total | goods | services | discounts | other | freight | IPI |
    // weights | freight kind | volumes | state | plate | imported | category | checked | status (open) | freight origin | XML
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlNota).arg(kChaveNFe)),
              QStringList{"2150|1|NFe|11|-|14/08/2012|2972,5|2840|0|10|2,5|15|125|455,5|431|F|CAIXA|RS|BRA2E19|1|2|N|A|-|XML"});
    // The film in its material's main unit (40 boxes of 6 rolls); its IPI credited (no IPI value on
    // the item's cost, the document's 125 kept apart), the
    // bags' code 03 not (its base the item's value net of the discount); the freight on the film's item.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlItens).arg(kChaveNFe)),
              QStringList({"1002|8|UN|330|2.101|000|340|12|40,8|1|03|330|0|0|0|340|5,61|25,84|10|2,5|0|1",
                           "5301|240|RL|2500|2.101|000|2500|12|300|1|00|2500|0|125|1|2500|41,25|190|0|0|15|1"}));
    // The titles by their amounts, whose sum is the invoice's total with its IPI, freight and discount.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlTitulos).arg(kChaveNFe)),
              QStringList({"2150-1|11|13/09/2012|1486,25", "2150-2|11|13/10/2012|1486,25"}));
    // The tax rows of the new invoice, which the database generates from its items.
    EXPECT_GT(conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA T, KORVEL_MAT.NOTA_ENTRADA N"
                                   " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = '%1'")
                        .arg(kChaveNFe)),
              0);
}

// Freight of 1450.40 and toll of 225.00 make the prestation of 1675.40, which is the invoice's
// total, its service value and its single title. At the rate of 12 the toll's ICMS is 27.00 and
// the freight's 174.048, saved as 174.05.
TEST_F(DeParaV1, ACTe104IsImportedFromItsFileWithItsComponentsCarriedDocumentsAndTitle)
{
    QStringList documentos, titulos;
    importa(false, fixture("rodosul_cte104_1041.xml"), [&](FormV1* m) {
        EXPECT_EQ(xml_import::vEspecieXML, QStringLiteral("CTe"));
        // The tab of purchase order items belongs to the NF-e and is hidden for a CT-e.
        EXPECT_FALSE(m->tabItensCompra->TabVisible());
        // The paper invoice and the NF-e the sender's group carries.
        documentos = linhas(m->RxMemoryDocRelacionados, {"especie", "Mod", "serie", "Nota", "Valor", "chaveacesso"});
        completaCTe(m);
        ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        // The toll comes first although the document names the freight first: the grid is sorted
        // by material, and 5302 comes before 5303.
        EXPECT_EQ(linhas(m->RxMemoryData, {"ProdutoDescricao", "ProdutoValor", "ProdutoPara", "CfopDe", "IcmsDe", "IpiDe"}),
                  QStringList({"PEDÁGIO|225|5302|6352|00|053", "FRETE PESO|1450.4|5303|6352|00|053"}));
        titulos = linhas(m->RxMTitulos, {"NumeroDuplicata", "Valor", "Fornecedor"});
        m->resize(1280, 720);
        SaveScreenshot(m, QStringLiteral("screenshots/de_para_v1_cte104.png"));
        // Two messages are expected, in this order: the success, then the notice about items of
        // direct application.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Dados Importados com sucesso."), mrOk);
        script.ExpectMessage(QStringLiteral("No documento importado existem itens de aplicação direta."), mrOk);
        grava(m, script);
    });
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(documentos, QStringList({"NF|01|2|7734|640.00|", "NFe|NFe||||" + kChaveNFe}));
    EXPECT_EQ(titulos, QStringList{"1041|1675.4|12"});
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlNota).arg(kChaveCTe)),
              QStringList{"1041|1|CTe|12|-|15/08/2012|1675,4|0|1675,4|0|0|0|0|0|0|C|0|PR||1|3|N|A|-|XML"});
    // Each component's own value as its bases and its own ICMS (27.00 and 174.05 make the document's
    // 201.05), not the whole document's on every item.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlItens).arg(kChaveCTe)),
              QStringList({"5302|1|UN|225|2.353|000|225|12|27|1|03|225|0|0|0|225|0|0|0|0|0|1",
                           "5303|1|UN|1450,4|2.353|000|1450,4|12|174,05|1|03|1450,4|0|0|0|1450,4|0|0|0|0|0|1"}));
    // The title is numbered from the invoice with a running number, 1041-1, and falls due on the
    // emission date, 15/08/2012.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlTitulos).arg(kChaveCTe)), QStringList{"1041-1|12|15/08/2012|1675,4"});
    // The CT-e's rows have no supplier code: none is learnt from them.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_FORNECEDOR = 12")), 0);
}

// --- what the save mends --------------------------------------------------------------------------------

TEST_F(DeParaV1, TheSuccessIsToldOnlyOnceTheInvoiceIsCommitted)
{
    // Stays empty until a message has been seen, so "no message appeared" cannot be mistaken for
    // "not in a transaction".
    std::optional<bool> emTransacao;
    importa(true, fixture("minuano_nfe200_2150.xml"), [&](FormV1* m) {
        completaNFe(m);
        TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
        // While the success message is up: is the invoice's work still uncommitted?
        QTimer espia;
        // With an interval of 0 the timer fires whenever the event loop is idle, and that includes
        // the loop a modal message runs while it waits for its answer.
        espia.setInterval(0);
        // A modal window that is neither the mapping form nor the dialog is taken for the message.
        // Only the first sighting is recorded, because the transaction's state at that moment is
        // the one in question.
        QObject::connect(&espia, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!emTransacao && w && w != m && w != dialogo)
                emTransacao = db->InTransaction();
        });
        espia.start();
        UiScript script;
        // The timer looks for an active modal widget, so the message has to appear as an actual
        // window.
        script.ShowDialogs();
        script.ExpectMessage(QStringLiteral("Dados Importados com sucesso."), mrOk);
        grava(m, script);
        // Stopped while the form that the timer's lambda compares against still exists.
        espia.stop();
    });
    // Must be an assertion, since the next line reads the optional's value.
    ASSERT_TRUE(emTransacao.has_value()) << "the success message was seen";
    EXPECT_FALSE(*emTransacao) << "committed before the clerk is told";
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(kChaveNFe)), 1);
}

// Only the first title is changed; the second keeps its 1486.25, so the sum under test is primeiro
// + 1486.25.
struct CasoTitulos {
    const char* what;
    double primeiro;     // the first title's amount as the clerk leaves it
    bool aceito;
};

class TitulosV1 : public DeParaV1, public ::testing::WithParamInterface<CasoTitulos> {};

// The titles' amounts against the invoice's total (2972.50: goods 2840.00, IPI 125.00, freight
// 15.00, other 2.50, discount 10.00), not against the goods alone.
TEST_P(TitulosV1, TheTitlesAreComparedWithTheInvoicesTotalByTheirAmounts)
{
    const CasoTitulos& c = GetParam();
    importa(true, fixture("minuano_nfe200_2150.xml"), [&](FormV1* m) {
        completaNFe(m);
        // The first title is overwritten after the category is confirmed and the rows completed,
        // so the amount is the only thing that can stop the save.
        RunHandler(m, [&] {
            m->RxMTitulos->First();
            m->RxMTitulos->Edit();
            m->RxMTitulos->FieldByName("Valor")->SetAsFloat(c.primeiro);
            m->RxMTitulos->Post();
        });
        UiScript script;
        // One message is expected either way. After the refusal the form stays open and importa
        // cancels it.
        script.ExpectMessage(c.aceito ? QStringLiteral("Dados Importados com sucesso.") : QStringLiteral("Valor dos Títulos não confere com os itens da nota."),
                             mrOk);
        grava(m, script);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // A refused save must leave no title behind, hence the empty list. For an accepted one the
    // point of QString::number is turned into the comma that the query's text has.
    EXPECT_EQ(linhasSql(QString::fromLatin1(kSqlTitulos).arg(kChaveNFe)),
              c.aceito ? QStringList({QStringLiteral("2150-1|11|13/09/2012|%1").arg(QString::number(c.primeiro).replace('.', ',')),
                                      QStringLiteral("2150-2|11|13/10/2012|1486,25")})
                       : QStringList());
}

// The sums are 1486.25 + 1486.25 = 2972.50, accepted; 1486.24 + 1486.25 = 2972.49, refused; and
// 1353.75 + 1486.25 = 2840.00, refused although it equals the goods.
INSTANTIATE_TEST_SUITE_P(Total, TitulosV1, ::testing::Values(
    CasoTitulos{"the document's titles, whose sum is the total", 1486.25, true},
    CasoTitulos{"one cent short of the total", 1486.24, false},
    CasoTitulos{"the goods' value alone (2840.00) is not the total", 1353.75, false}));

// The same document and typing under two categories; an empty aprendido means that no supplier may
// have a row for material 5302.
struct CasoAprendizado {
    const char* what;
    const char* categoria;
    QStringList aprendido;  // the bags' supplier-code rows for the trays after the save
};

class AprendizadoV1 : public DeParaV1, public ::testing::WithParamInterface<CasoAprendizado> {};

// The bags mapped to the trays, which Minuano never sold: an entry invoice learns Minuano's code
// for them under Minuano's supplier code with the material's whole name; a return, whose partner
// is a customer, learns nothing.
TEST_P(AprendizadoV1, ASupplierCodeIsLearntOnlyUnderTheSupplierWithTheMaterialsWholeName)
{
    const CasoAprendizado& c = GetParam();
    const QString nome = QStringLiteral("Bandeja de poliestireno expandido EPS 20x15 branca para cortes resfriados");
    // The trays get a long name, so that a name shortened on its way through the grid or into the
    // learnt row would show.
    run(QStringLiteral("UPDATE KORVEL_MAT.MATERIAL SET NOME = '%1' WHERE CODIGO_MATERIAL = 5302").arg(nome));
    // The return needs the document's issuer to exist as a customer as well; here it is entered as
    // customer 880.
    run("INSERT INTO KORVEL_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL, CGC, UF, CONSUMIDOR_FINAL)"
        " VALUES (880, 2, 'Embalagens Plásticas Minuano Ltda', '61590328000108', 'RS', 0)");
    importa(true, fixture("minuano_nfe200_2150.xml"), [&](FormV1* m) {
        preenche(m, QString::fromLatin1(c.categoria));
        // The bags were matched to 1002 by their learnt code. Typing 5302 over it is what gives
        // the save something new to learn.
        digita(m, "ProdutoDe", QStringLiteral("EMB-AÇÚ-01"), "ProdutoPara", QStringLiteral("5302"));
        digita(m, "ProdutoDe", QStringLiteral("EMB-AÇÚ-01"), "FatorConversao", QStringLiteral("1"));
        // A return category has no learnt mappings: the clerk types each code.
        for (const char* codigo : {"PLT-0450", "EMB-AÇÚ-01"}) {
            const QString de = QString::fromUtf8(codigo);
            digita(m, "ProdutoDe", de, "CfopPara", QStringLiteral("2.101"));
            digita(m, "ProdutoDe", de, "IcmsPara", QStringLiteral("000"));
            digita(m, "ProdutoDe", de, "IpiPara", QStringLiteral("03"));
            digita(m, "ProdutoDe", de, "CofinsPara", QStringLiteral("50"));
        }
        EXPECT_TRUE(linhas(m->RxMemoryData, {"ProdutoDe", "DescricaoProdutoPara"}).contains(QStringLiteral("EMB-AÇÚ-01|") + nome))
            << "the material's whole name in the grid";
        UiScript script;
        script.ExpectMessage(QStringLiteral("Dados Importados com sucesso."), mrOk);
        grava(m, script);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The query asks for the material without naming a supplier, so in the return's case a row
    // learnt under any supplier would fail the test.
    EXPECT_EQ(linhasSql(QStringLiteral("SELECT CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR, DESCRICAO FROM KORVEL_MAT.MATERIAL_FORNECEDOR"
                                       " WHERE CODIGO_MATERIAL = 5302")),
              c.aprendido);
}

// Category 2 is the purchase and learns one row, under supplier 11; category 4 is the return and
// must leave the table without a row for the trays.
INSTANTIATE_TEST_SUITE_P(Parceiro, AprendizadoV1, ::testing::Values(
    CasoAprendizado{"an entry invoice", "2",
                    {QStringLiteral("11|EMB-AÇÚ-01|Bandeja de poliestireno expandido EPS 20x15 branca para cortes resfriados")}},
    CasoAprendizado{"a return", "4", {}}));

TEST_F(DeParaV1, ADocumentTextLongerThanItsFieldIsRefusedNotCut)
{
    // One character more than the 60 that the field takes.
    const QString codigo = QString(61, QLatin1Char('7'));
    QString xml = fixture("minuano_nfe200_2150.xml");
    xml.replace(QStringLiteral("<cProd>PLT-0450</cProd>"), QStringLiteral("<cProd>%1</cProd>").arg(codigo));
    // Starts at -1 so that a lambda that never ran is not mistaken for an empty grid, which is 0.
    int linhasGrade = -1;
    importa(true, xml, [&](FormV1* m) {
        preenche(m, QStringLiteral("2"));
        linhasGrade = m->RxMemoryData->RecordCount();
    });
    // The whole message is compared, with the full 61 character text in it, so the clerk can tell
    // which value was refused.
    EXPECT_EQ(erros, QStringList{QStringLiteral("O texto \"%1\" do documento tem 61 caracteres, mais que os 60 do campo ProdutoDe: importação "
                                                "não realizada.")
                                     .arg(codigo)});
    EXPECT_EQ(linhasGrade, 0) << "no half grid is left";
}

// --- the grid's own checks and the linked orders' items ------------------------------------------------

struct CasoCfop {
    // The two last members are the film's codes after the typing; a mensagem means that the typed
    // CFOP is refused and the old codes must come back.
    const char* what;
    const char* cfop;
    const char* mensagem;  // nullptr: taken
    const char* cfopDepois;
    const char* ipiDepois;  // the film's IPI code afterwards
};

class CfopV1 : public DeParaV1, public ::testing::WithParamInterface<CasoCfop> {};

// Minuano is out of the company's state: its entry natures are the 'FE' ones; a nature's default
// IPI code replaces the row's.
TEST_P(CfopV1, AnEntryCfopIsANatureOfTheSuppliersStateAndBringsItsDefaultIpiCode)
{
    const CasoCfop& c = GetParam();
    // Only 2.556 is given a default IPI code here; the film's own code starts empty, so a "03"
    // after typing can only have come from the nature.
    run("UPDATE KORVEL_MAT.NATUREZA_OPERACAO SET CST_PADRAO_IPI = '03' WHERE CODIGO_NATUREZA_OPERACAO = '2.556'");
    QStringList antes, depois;
    importa(true, fixture("minuano_nfe200_2150.xml"), [&](FormV1* m) {
        preenche(m, QStringLiteral("2"));
        antes = linhas(m->RxMemoryData, {"ProdutoDe", "CfopPara", "IpiPara"});
        UiScript script;
        // The script expects a message only in the refused case.
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        digita(m, "ProdutoDe", QStringLiteral("PLT-0450"), "CfopPara", QString::fromLatin1(c.cfop));
        EXPECT_EQ(script.Pending(), 0);
        // A refused value leaves the row in edit; cancelling brings back what it held before,
        // which is what the clerk would see.
        if (m->RxMemoryData->State() != dsBrowse)
            m->RxMemoryData->Cancel();
        depois = linhas(m->RxMemoryData, {"ProdutoDe", "CfopPara", "IpiPara"});
    });
    // Index 1 is the film, since the grid is sorted by material and 5301 follows 1002. Its IPI
    // code is still empty because the category has no mapping for it.
    EXPECT_EQ(antes.value(1), QStringLiteral("PLT-0450|2.101|"));
    EXPECT_EQ(depois.value(1), QStringLiteral("PLT-0450|%1|%2").arg(QString::fromLatin1(c.cfopDepois), QString::fromLatin1(c.ipiDepois)));
    EXPECT_EQ(depois.value(0), antes.value(0)) << "the other row untouched";
}

// Typing 2.101 again changes nothing, 2.556 is taken and brings "03", and 1.101, a nature for
// suppliers of the company's own state, is refused, leaving 2.101 with an empty IPI code.
INSTANTIATE_TEST_SUITE_P(Naturezas, CfopV1, ::testing::Values(
    CasoCfop{"an out-of-state nature without a default IPI code", "2.101", nullptr, "2.101", ""},
    CasoCfop{"an out-of-state nature with a default IPI code", "2.556", nullptr, "2.556", "03"},
    CasoCfop{"a same-state nature is refused without a digit message", "1.101", "CFOP inválido.", "2.101", ""}));

// Order 2012/77 with one item of film is written for supplier 11, listed through the form's memo,
// and then cleared with the button, which must empty the memo and the item list.
TEST_F(DeParaV1, TheLinkedOrdersItemsFillTheirTabAndLimparEmptiesBoth)
{
    session->execute("INSERT INTO KORVEL_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, DATA_EMISSAO, CODIGO_EMPRESA,"
                     " CODIGO_FORNECEDOR, ENVIADA, APROVADO, VALOR_TOTAL, DIRETA, ANO_PROCESSO, NUMERO_PROCESSO)"
                     " VALUES (2012, 77, 'OC-77', DATE '2012-08-01', 1, 11, 1, 'S', 2500, 0, 2012, 77)");
    session->execute("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, ID_ITEM_COMPRA,"
                     " CODIGO_MATERIAL, TIPO_APLICACAO, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO)"
                     " VALUES (2012, 77, 1, 9077, 5301, NULL, 40, 0, 62.5, 2500, 1)");
    session->commit();
    QStringList itens, chaves, limpo;
    importa(true, fixture("minuano_nfe200_2150.xml"), [&](FormV1* m) {
        // A line typed with spaces around the order is listed without them.
        m->Memo_OrdemCompra->SetLines({QStringLiteral("  2012/77 "), QStringLiteral("   ")});
        // Two lines were typed, the order between spaces and one of spaces alone; only the first
        // may become a key for the query.
        RunHandler(m, [m] { m->carregaItensCompra(); });
        itens = linhas(m->qryItensCompra, {"ORDEM_COMPRA", "CODIGO_MATERIAL", "DESCRICAO_MATERIAL", "QUANTIDADE", "CODIGO_UNIDADE_MEDIDA",
                                           "VALOR_UNITARIO", "VALOR_TOTAL"});
        // The brackets make stray spaces visible: "[2012/77]" proves that the order was trimmed,
        // and the single row that the blank line was not taken for an order.
        chaves = linhasSql(QStringLiteral("SELECT '[' || CARACTER || ']' FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 0"));
        m->resize(1280, 720);
        m->pgcItens->SetActivePage(m->tabItensCompra);
        SaveScreenshot(m, QStringLiteral("screenshots/de_para_v1_itens_compra.png"));
        RunHandler(m, [m] { m->B_LimpaOC->Click(); });
        limpo = linhas(m->qryItensCompra, {"ORDEM_COMPRA"});
        EXPECT_TRUE(m->Memo_OrdemCompra->Text().isEmpty());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The line's total agrees with its parts: 40 rolls at 62.5 are 2500.
    EXPECT_EQ(itens, QStringList{"2012/77|5301|Filme stretch 500 mm|40|RL|62.5|2500"});
    EXPECT_EQ(chaves, QStringList{"[2012/77]"});
    EXPECT_TRUE(limpo.isEmpty());
}

// --- loading and matching of the layouts' particular cases ------------------------------------------------

struct CasoCarga {
    // A case changes the fixture by trocas, confirms categoria unless it is nullptr, and compares
    // the text that visto reads from the form. Without a category the form is seen just as loading
    // left it.
    const char* what;
    bool nfe;
    std::vector<std::pair<const char*, const char*>> trocas;  // texts of the fixture and what replaces them
    const char* categoria;
    std::function<QString(FormV1*)> visto;
    const char* esperado;
};

class CargaV1 : public DeParaV1, public ::testing::WithParamInterface<CasoCarga> {};

TEST_P(CargaV1, TheDocumentIsLoadedAndMatchedAsItsLayoutSays)
{
    const CasoCarga& c = GetParam();
    QString xml = fixture(c.nfe ? "minuano_nfe200_2150.xml" : "rodosul_cte104_1041.xml");
    for (const auto& [de, para] : c.trocas) {
        // A text that is no longer in the fixture would leave the XML unchanged and the case would
        // test nothing, so its presence is asserted before each replacement.
        ASSERT_TRUE(xml.contains(QString::fromUtf8(de))) << de;
        xml.replace(QString::fromUtf8(de), QString::fromUtf8(para));
    }
    QString visto;
    importa(c.nfe, xml, [&](FormV1* m) {
        if (c.categoria)
            preenche(m, QString::fromLatin1(c.categoria));
        // visto reads the form while it is still open; only its text outlives importa.
        visto = c.visto(m);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(visto, QString::fromUtf8(c.esperado));
}

// Joins description, quantity, unit price and value of each row. The numbers are the fields' own
// text, so the prestation reads 1675,4 with a comma.
QString gradeCte(FormV1* m)
{
    TDataSet* t = m->RxMemoryData;
    QStringList r;
    for (t->First(); !t->Eof(); t->Next())
        r << t->FieldByName("ProdutoDescricao")->AsString() + QLatin1Char('|') + t->FieldByName("ProdutoQtde")->AsString() + QLatin1Char('|')
                 + t->FieldByName("ProdutoUnitario")->AsString() + QLatin1Char('|') + t->FieldByName("ProdutoValor")->AsString();
    return r.join(QLatin1Char(';'));
}

INSTANTIATE_TEST_SUITE_P(Layouts, CargaV1, ::testing::Values(
    CasoCarga{"an NF-e without dEmi leaves the emission date to the clerk", true, {{"<dEmi>2012-08-14</dEmi>", ""}}, nullptr,
              [](FormV1* m) { return QStringLiteral("%1|%2").arg(m->edt_DataEmi->Enabled()).arg(m->edt_DataEmi->IsEmpty()); }, "1|1"},
    CasoCarga{"an item without an ICMS rate keeps its rate empty", true, {{"<pICMS>12.00</pICMS><vICMS>300.00</vICMS>", "<vICMS>300.00</vICMS>"}}, "2",
              [](FormV1* m) {
                  // The rates are read as text to tell an empty one from 0. The bags keep 12 and
                  // the film, whose pICMS was removed, ends up empty, hence "12|".
                  QStringList r;
                  for (m->RxMemoryData->First(); !m->RxMemoryData->Eof(); m->RxMemoryData->Next())
                      r << m->RxMemoryData->FieldByName("AliquotaIcms")->AsString();
                  return r.join(QLatin1Char('|'));
              },
              "12|"},
    CasoCarga{"an NF-e 2.00 item's relieved ICMS (ICMS40) is its vICMS", true,
              {{"<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>2500.00</vBC><pICMS>12.00</pICMS><vICMS>300.00</vICMS></ICMS00>",
                "<ICMS40><orig>0</orig><CST>40</CST><vICMS>300.00</vICMS><motDesICMS>9</motDesICMS></ICMS40>"}},
              "2",
              [](FormV1* m) {
                  // The situation code is the origin followed by the CST, so 0 and 40 give 040.
                  // The film's value is its vICMS of 300, and the bags keep their 40,8, which is
                  // 12 percent of 340.
                  QStringList r;
                  for (m->RxMemoryData->First(); !m->RxMemoryData->Eof(); m->RxMemoryData->Next())
                      r << m->RxMemoryData->FieldByName("IcmsDe")->AsString() + QLatin1Char(':') + m->RxMemoryData->FieldByName("ValorIcms")->AsString();
                  return r.join(QLatin1Char('|'));
              },
              "000:40,8|040:300"},
    CasoCarga{"the titles carry the supplier code, the form the entity's id", true, {}, nullptr,
              [](FormV1* m) {
                  // Two numbers for one partner are kept apart: codFornec holds the entity's id,
                  // 2, while the emitter's code and the titles hold the supplier code, 11.
                  return QStringLiteral("%1|%2|%3").arg(m->codFornec).arg(m->CodigoFornecedorEmitente).arg(m->RxMTitulos->FieldByName("Fornecedor")->AsString());
              },
              "2|11|11"},
    CasoCarga{"a CT-e without components is one freight row of the prestation", false,
              {{"<Comp><xNome>FRETE PESO</xNome><vComp>1450.40</vComp></Comp><Comp><xNome>PEDÁGIO</xNome><vComp>225.00</vComp></Comp>", ""}}, "3",
              gradeCte, "FRETE|1|1675,4|1675,4"},
    CasoCarga{"paper invoices carried in infCTeNorm when rem has none", false,
              {{"<infNF><mod>01</mod><serie>2</serie><nDoc>7734</nDoc>", "<infOutros><tpDoc>99</tpDoc></infOutros><xRem><serie>2</serie><nDoc>7734</nDoc>"},
               {"<nCFOP>6101</nCFOP></infNF>", "<nCFOP>6101</nCFOP></xRem>"},
               {"<infCTeNorm>", "<infCTeNorm><infNF><mod>04</mod><serie>1</serie><nDoc>88</nDoc><dEmi>2012-08-10</dEmi><vNF>55.00</vNF></infNF>"}},
              nullptr,
              [](FormV1* m) {
                  // With the sender's paper invoice replaced, the one in infCTeNorm is read: model
                  // 04 is listed as NFP with number 88 and its date. The sender's NF-e follows
                  // without number or date.
                  QStringList r;
                  for (m->RxMemoryDocRelacionados->First(); !m->RxMemoryDocRelacionados->Eof(); m->RxMemoryDocRelacionados->Next())
                      r << m->RxMemoryDocRelacionados->FieldByName("especie")->AsString() + QLatin1Char('|')
                               + m->RxMemoryDocRelacionados->FieldByName("Nota")->AsString() + QLatin1Char('|')
                               + m->RxMemoryDocRelacionados->FieldByName("DataEmissao")->AsString();
                  return r.join(QLatin1Char(';'));
              },
              "NFP|88|10/08/2012;NFe||"}));

// The search window's answer: the row whose first column holds `escolha`.
void pesquisa(UiScript& script, const QString& escolha)
{
    // The window opens only after this function has returned, so the lambda takes its own copy of
    // escolha. The script has to outlive the search, which is why the callers press the button
    // while it is in scope.
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [=](TForm*) {
        auto* p = framework::F_PesquisaGlobal5;
        // The row is found by the first column, whatever its name is in the query at hand, so the
        // same helper serves the search for a unit and the one for a material.
        ASSERT_TRUE(p->Query->Locate(p->Query->Fields(0)->FieldName(), Variant(escolha))) << escolha.toStdString();
        p->B_OK->Click();
    });
}

// The film's boxes convert into its rolls: the row takes the material's main unit and the boxes'
// factor; the unit button changes the unit alone; the material button sets the material, whose
// change completes the row with its main unit.
TEST_F(DeParaV1, TheRowsUnitIsTheMaterialsMainOneAndItsButtonsChangeOnlyWhatTheyName)
{
    const QStringList campos = {"ProdutoDe", "ProdutoPara", "DescricaoProdutoPara", "UnidadeMaterial", "FatorConversao", "QuantidadeConvertida"};
    QStringList carregado, unidade, material;
    importa(true, fixture("minuano_nfe200_2150.xml"), [&](FormV1* m) {
        preenche(m, QStringLiteral("2"));
        carregado = linhas(m->RxMemoryData, campos);
        // The button handlers work on the current row, and linhas leaves the cursor at the end, so
        // each press is preceded by a search for its row.
        auto vaiPara = [m](const char* codigo) {
            TDataSet* t = m->RxMemoryData;
            for (t->First(); !t->Eof() && t->FieldByName("ProdutoDe")->AsString() != QString::fromUtf8(codigo);)
                t->Next();
        };
        {
            // Each search has its own script in its own block, so that the answer meant for the
            // unit cannot be used for the material.
            UiScript s;
            pesquisa(s, QStringLiteral("CX"));
            vaiPara("PLT-0450");
            RunHandler(m, [m] { m->cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick(m->cxGrid1); });
            EXPECT_EQ(s.Pending(), 0);
        }
        unidade = linhas(m->RxMemoryData, campos);
        {
            UiScript s;
            pesquisa(s, QStringLiteral("5302"));
            vaiPara("EMB-AÇÚ-01");
            RunHandler(m, [m] { m->cxGrid1DBBandedTableView1Column2PropertiesButtonClick(m->cxGrid1); });
            EXPECT_EQ(s.Pending(), 0);
        }
        // The button may leave the row in edit, so it is posted before the grid is read.
        if (m->RxMemoryData->State() != dsBrowse)
            m->RxMemoryData->Post();
        material = linhas(m->RxMemoryData, campos);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The film's 40 boxes with a factor of 6 give 240 rolls. The bags' unit has no conversion, so
    // factor and converted quantity stay empty until the clerk types a factor.
    EXPECT_EQ(carregado, QStringList({QStringLiteral("EMB-AÇÚ-01|1002|Embalagem a vácuo 30x40 cm|UN||"), "PLT-0450|5301|Filme stretch 500 mm|RL|6|240"}));
    EXPECT_EQ(unidade.value(1), QStringLiteral("PLT-0450|5301|Filme stretch 500 mm|CX|6|240")) << "the factor stays";
    // The bags now come second because their new material 5302 sorts after 5301. Their name and
    // unit follow the material, and the film's row keeps the CX chosen before.
    EXPECT_EQ(material, QStringList({"PLT-0450|5301|Filme stretch 500 mm|CX|6|240", QStringLiteral("EMB-AÇÚ-01|5302|Bandeja EPS 20x15|UN||")}));
}

// A document of 5000 characters or more is stored with its invoice all the same, whole.
TEST_F(DeParaV1, TheXmlIsStoredWholeWhateverItsLength)
{
    // The sentence has 38 characters with its final space, so 60 repetitions add 2280 to the
    // document.
    const QString observacao = QStringLiteral("Pedido 4412 conferido no recebimento. ").repeated(60);
    QString xml = fixture("minuano_nfe200_2150.xml");
    xml.replace(QStringLiteral("</cobr>"), QStringLiteral("</cobr><infAdic><infCpl>%1</infCpl></infAdic>").arg(observacao));
    // Makes sure that the fixture together with the added text really passes the length this test
    // is about.
    ASSERT_GT(xml.size(), 5000);
    importa(true, xml, [&](FormV1* m) {
        completaNFe(m);
        UiScript script;
        script.ExpectMessage(QStringLiteral("Dados Importados com sucesso."), mrOk);
        grava(m, script);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const QStringList guardado = linhasSql(QStringLiteral("SELECT ARQUIVO_XML FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(kChaveNFe));
    // Asserted before first() is called, which needs a list that is not empty.
    ASSERT_EQ(guardado.size(), 1);
    EXPECT_EQ(guardado.first(), xml);
}

} // namespace de_para_v1_test
