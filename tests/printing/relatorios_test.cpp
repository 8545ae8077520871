// The single-invoice report with its dialog and the material receipt, on the demo invoice of the
// forms: what the dialog shows and refuses, and both reports written as PDF, read back as text
// and turned into pictures to look at.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "database/database.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"
#include "printing/U_Relatorio_Nota_Entrada_Unica.h"
#include "printing/U_Relatorio_Recibo_Nota.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

using namespace korvel;
using namespace korvel::ui;

// 2026-11-06, the day after the demo invoices of the forms came in.
constexpr TDateTime kDiaDosRelatorios = 46332;

// Gives the tests the demo data with company 3 set and an invoice list standing on invoice 9101,
// which shows the number 4521. The tests either click the list's buttons or build a report
// directly. Exceptions that reach the application handler are gathered in erros, so a test can
// require that there were none or compare the exact message. The PDFs and pictures go to pasta.
class RelatoriosNota : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        // The options go in before ModuleFixture::SetUp, since the session is already in use right
        // after it. The fraction is a part of a day, so kDiaDosRelatorios + 0.4 is 09:36.
        freshOptions.demo = true;
        freshOptions.sysdate = kDiaDosRelatorios + 0.4;
        ModuleFixture::SetUp();
        ApplyDesktopLook();
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(3); END;"));
        session->commit();
        Attach();
        session->commit();
        pasta = test::freshTempDir("printing_relatorios");
        lista = CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        test::showActive(lista);
        // The dialog and the single-invoice report depend on the current row of this query, so a
        // failed Locate is fatal: googletest then skips the test body but still runs TearDown.
        ASSERT_TRUE(lista->Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(9101))));
        SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        // lista is still null if SetUp stopped before creating the form. The form is freed before
        // the base class tears down, and the handler is removed because it captures this fixture.
        if (lista)
            lista->Free();
        SetApplicationExceptionHandler({});
        ModuleFixture::TearDown();
    }
    QStringList erros;
    void run(const QString& sql)
    {
        session->execute(sql);
        session->commit();
    }
    // The PDF's text, read back with the layout kept, and its first page as a picture.
    QString lePdf(const QString& pdf, const QString& png)
    {
        // A tool that fails or takes longer than 30 seconds does not stop the test here. EXPECT
        // records the failure, and the text returned may then be empty or cut short, which the
        // callers' checks for words will show too.
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(texto.waitForFinished(30000));
        QProcess imagem;
        // With -singlefile, pdftoppm adds the extension itself, so the last four characters are
        // cut off first: recibo.png is passed as recibo and comes out as recibo.png. The png
        // argument must therefore end in .png.
        imagem.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                 QStringLiteral("-singlefile"), pdf, png.chopped(4)});
        EXPECT_TRUE(imagem.waitForFinished(30000));
        EXPECT_TRUE(QFileInfo::exists(png)) << png.toStdString();
        return QString::fromUtf8(texto.readAllStandardOutput());
    }
    // The clerk types a destination and leaves the edit (the only one of the dialog to type in).
    static void digita(printing::TF_Rel_Nota_Entrada_Unica* f, const QString& texto)
    {
        f->EmpresaDestinoID->SetFocus();
        f->EmpresaDestinoID->SetText(texto);
        // The exit handler is called explicitly, so the lookup has run by the time digita returns.
        // The tests then read EmpresaDestinoOK and the company name straight away.
        RunHandler(f, [&] { f->EmpresaDestinoIDExit(f->EmpresaDestinoID); });
    }

    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    QString pasta;
};

TEST_F(RelatoriosNota, TheDialogShowsTheInvoiceAndRefusesAMissingOrUnknownDestination)
{
    UiScript script;
    // This callback is only stored here and runs once BtnImprime1Click opens the dialog. From
    // inside it more expectations are added to the same script, each before the click that brings
    // up its window or message.
    script.ExpectModal(QStringLiteral("F_Rel_Nota_Entrada_Unica"), [&](TForm* form) {
        auto* f = static_cast<printing::TF_Rel_Nota_Entrada_Unica*>(form);
        EXPECT_EQ(f->Caption(), QStringLiteral("Nota de Entrada"));
        EXPECT_EQ(f->NotaEntradaID->Text(), QStringLiteral("4521"));
        EXPECT_EQ(f->EmpresaOrigemID->Text(), QStringLiteral("3"));
        EXPECT_FALSE(f->EmpresaOrigemRazaoSocial->Text().isEmpty());
        EXPECT_FALSE(f->NotaEntradaID->Enabled());
        EXPECT_TRUE(SaveScreenshot(f, QDir(pasta).filePath(QStringLiteral("dialogo.png"))));

        struct Caso {
            const char* digitado;
            const char* mensagem;
        };
        const Caso casos[] = {
            {"", "A empresa destino deve ser informada!"},
            {"99", "A empresa 99 não existe."},
        };
        // The message is queued after digita, because the refusal belongs to the button click and
        // not to leaving the edit: even the unknown company 99 is reported only when the preview
        // is asked for.
        for (const Caso& c : casos) {
            digita(f, QString::fromLatin1(c.digitado));
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            RunHandler(f, [&] { f->B_Visualiza->Click(); });
        }
        // Found, then cleared: the name stays but the report still asks for a destination.
        digita(f, QStringLiteral("1"));
        EXPECT_TRUE(f->EmpresaDestinoOK);
        EXPECT_EQ(f->EmpresaDestinoRazaoSocial->Text(), QStringLiteral("Frigorífico Serra Dourada Ltda"));
        digita(f, QString());
        // B_Imprime is clicked here where the loop used B_Visualiza, so both buttons are held to
        // the same check. The refusal has to come before any printer dialog, as none is expected
        // yet.
        script.ExpectMessage(QStringLiteral("A empresa destino deve ser informada!"), mrOk);
        RunHandler(f, [&] { f->B_Imprime->Click(); });

        // A known destination previews the report.
        digita(f, QStringLiteral("1"));
        script.ExpectModal(QStringLiteral("QRPreview"), [&](TForm* p) {
            EXPECT_TRUE(SaveScreenshot(p, QDir(pasta).filePath(QStringLiteral("preview.png"))));
            // The preview is modal, so it needs a result before the click that opened it can
            // return. The dialog itself is ended the same way with mrCancel below.
            p->SetModalResult(mrOk);
        });
        RunHandler(f, [&] { f->B_Visualiza->Click(); });
        // Printing asks for the printer first; cancelled, nothing is printed.
        script.ExpectPrint(std::nullopt);
        RunHandler(f, [&] { f->B_Imprime->Click(); });
        f->SetModalResult(mrCancel);
    });
    RunHandler(lista, [&] { lista->BtnImprime1Click(lista); });
    // Nothing pending means that the dialog, the messages, the preview and the print request all
    // came up, including those queued inside the callback.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(RelatoriosNota, TheSingleInvoiceReportListsTheStockedMaterialsWithCodesNotNames)
{
    // One item without a registered warehouse stays out of the report.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (31, 3, 'Curral')"));
    // The order of the two updates matters: all items of the invoice go to warehouse 31 first,
    // then item 91002 alone goes to 0. The other way round, this update would put it back in 31
    // and nothing would be left out.
    run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_ALMOXARIFADO = 31 WHERE SEQUENCIAL_NOTA_ENTRADA = 9101"));
    run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_ALMOXARIFADO = 0 WHERE SEQUENCIAL_ITEM_ENTRADA = 91002"));
    printing::TF_Relatorio_Nota_Entrada_Unica r(nullptr, lista->Q_Nota_Entrada);
    r.EmpresaDestino = QStringLiteral("1");
    const QString pdf = QDir(pasta).filePath(QStringLiteral("nota_unica.pdf"));
    r.ExportToPDF(pdf);
    const QString texto = lePdf(pdf, QDir(pasta).filePath(QStringLiteral("nota_unica.png")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Nota de Entrada"))) << texto.toStdString();
    // Spaces are removed before the search, so the heading is found even when its letters are
    // printed apart.
    EXPECT_TRUE(QString(texto).remove(QLatin1Char(' ')).contains(QStringLiteral("MATERIAIS")));
    // The warehouse is expected as its padded code, 31 as 031, and its name Curral is not asked
    // for.
    for (const char* s : {"4521", "Empresa Origem:", "Empresa Destino:", "05/11/2026", "03/11/2026", "42.594,00", "43.444,00",
                          "09101", "Boi magro para recria", "031", "28.200,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
    // The expected count comes from the table instead of a fixed number, so the check still holds
    // if the demo invoice gets more items.
    const int itens = session->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9101 "
                                                          "AND CODIGO_ALMOXARIFADO = 31")).AsInteger();
    EXPECT_EQ(r.Q_Item_Entrada->RecordCount(), itens);
    // Companies print by code: the destination's name is not on the page.
    EXPECT_FALSE(texto.contains(QStringLiteral("Frigorífico Serra Dourada Ltda")));
}

TEST_F(RelatoriosNota, TheReceiptNamesOrdersAuthorizersBuyersAndTheReceivingUser)
{
    run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET QUANTIDADE_CONFERIDA = QUANTIDADE_UND WHERE SEQUENCIAL_NOTA_ENTRADA = 9101"));
    // The orders go in as 16, 15, 3 and are expected back as 3, 15, 16. That rules out insertion
    // order and also sorting as text, which would put 15 and 16 before 3.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA) VALUES (9101, 16, 2026)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA) VALUES (9101, 15, 2026)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA) VALUES (9101, 3, 2026)"));
    // Order 15 has a special authority, 16 a normal one, 3 neither.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ALCADA VALUES (2026, 15, 'E', 70)"));
    // The letter decides which table the level is looked up in: E with 70 leads through
    // USUARIO_ALCADA_ESPECIAL to user 1, DIRETOR, and N with 80 through USUARIO_ALCADA to user 2,
    // GERENTE.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ALCADA VALUES (2026, 16, 'N', 80)"));
    // Level 70 exists in both user tables, so only the letter X keeps order 3 from adding an
    // authorizer.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ALCADA VALUES (2026, 3, 'X', 70)"));
    run(QStringLiteral("INSERT INTO KORVEL.ALL_USERS (USERNAME, USER_ID) VALUES ('DIRETOR', 1)"));
    run(QStringLiteral("INSERT INTO KORVEL.ALL_USERS (USERNAME, USER_ID) VALUES ('GERENTE', 2)"));
    run(QStringLiteral("INSERT INTO KORVEL.ALL_USERS (USERNAME, USER_ID) VALUES ('ESTAGIARIO', 3)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.USUARIO_ALCADA_ESPECIAL VALUES (70, 1)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.USUARIO_ALCADA VALUES (80, 2)"));
    // ESTAGIARIO would appear among the authorizers if level 70 of order 15 were looked up without
    // regard to its letter.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.USUARIO_ALCADA VALUES (70, 3)"));  // a normal level of the special number
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, USUARIO) VALUES (2026, 15, 1, 'COMPRADOR1')"));
    // COMPRADOR1 now has items in two orders but is expected once in the caption, so the buyers
    // must be listed without repeats.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, USUARIO) VALUES (2026, 16, 1, 'COMPRADOR1')"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, USUARIO) VALUES (2026, 16, 2, 'COMPRADOR2')"));

    printing::TF_Relatorio_Recibo_Nota recibo;
    printing::PreparaReciboNota(&recibo, 9101, QStringLiteral("ANA.SOUZA"));
    const QString pdf = QDir(pasta).filePath(QStringLiteral("recibo.pdf"));
    recibo.ExportToPDF(pdf);
    // The captions keep the separator after the last entry, trailing space included. The search in
    // the PDF text below leaves that final space out.
    EXPECT_EQ(recibo.QRLabel9->Caption, QStringLiteral("3/2026; 15/2026; 16/2026; "));
    EXPECT_EQ(recibo.QRLabel20->Caption, QStringLiteral("DIRETOR; GERENTE; "));
    EXPECT_EQ(recibo.QRLabel21->Caption, QStringLiteral("COMPRADOR1; COMPRADOR2; "));
    EXPECT_EQ(recibo.QRLabel22->Caption, QStringLiteral("ANA.SOUZA"));
    const QString texto = lePdf(pdf, QDir(pasta).filePath(QStringLiteral("recibo.png")));
    for (const char* s : {"Recibo Materiais", "Nota:", "4521", "Fornecedor:", "O.C.:", "3/2026; 15/2026; 16/2026;", "Dt. Entrada:",
                          "05/11/2026", "Autorizante Compra:", "DIRETOR; GERENTE;", "Executor Compra:", "COMPRADOR1; COMPRADOR2;",
                          "Receptor Compra:", "ANA.SOUZA", "Qtd. Conferida", "Boi magro para recria"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
}

TEST_F(RelatoriosNota, AnInvoiceWithoutOrdersPrintsTheReceiptWithEmptyLists)
{
    printing::TF_Relatorio_Recibo_Nota recibo;
    // A leftover caption is planted first, so the test fails if PreparaReciboNota only writes the
    // label when there are orders to list.
    recibo.QRLabel9->Caption = QStringLiteral("de uma impressão anterior");
    printing::PreparaReciboNota(&recibo, 9101, QStringLiteral("ANA.SOUZA"));
    // Prepare is enough to get a page count, so this test writes no PDF. An invoice without orders
    // must still give at least one page.
    recibo.Prepare();
    EXPECT_GE(recibo.PageCount(), 1);
    EXPECT_EQ(recibo.QRLabel9->Caption, QString());
    EXPECT_EQ(recibo.QRLabel20->Caption, QString());
    EXPECT_EQ(recibo.QRLabel21->Caption, QString());
}

TEST_F(RelatoriosNota, TheReceiptButtonPrintsNothingWithoutTheSupervisorConfirmation)
{
#if __has_include("printing/U_Login_Confirmacao.h")
    // The confirmation cancelled: no printer is asked for and nothing is printed.
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Login_Confirmacao"), [](TForm* f) {
        // The button is found by its object name, so the test needs only the general TForm and
        // TSpeedButton types and not the class of the confirmation form.
        RunHandler(f, [&] { f->findChild<TSpeedButton*>(QStringLiteral("B_Cancela"))->Click(); });
    });
    RunHandler(lista, [&] { lista->b_reciboClick(lista); });
    EXPECT_EQ(script.Pending(), 0);
    // Cancelling counts as a normal way out: it must not raise an exception.
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
#else
    // Without the confirmation in this version nothing is printed and the clerk is told why.
    RunHandler(lista, [&] { lista->b_reciboClick(lista); });
    // The whole list is compared, so exactly one exception with exactly this text must have
    // reached the handler.
    EXPECT_EQ(erros, QStringList{QStringLiteral("não disponível nesta versão do módulo")});
#endif
}

} // namespace
