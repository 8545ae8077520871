// The print and export bases: the guard on preview and print, and the exports of the newer base
// and its export dialog, to real files read back, with the desktop's spreadsheet program played
// by a small script on the PATH.
#include "module_fixture.h"
#include "ui_test_support.h"
#include "xlsx_readback.h"

#include "framework/print/C_Print_Form.h"
#include "framework/print/C_Print_Form5.h"
#include "framework/print/U_RelatorioExportar.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/report/report.h"

#include "framework/core/U_Datamodule_Library.h"
#include "framework/print/U_Preview.h"
#include "platform/report/preview.h"
#include "platform/lang/silang.h"

#include <QFile>
#include <QTest>
#include <QFileInfo>
#include <QProcess>

using namespace korvel;
using namespace korvel::framework;
using namespace korvel::ui;

namespace {

// --- the guard ------------------------------------------------------------------------------

// A report dialog whose preview, while it runs, is clicked again and also presses print.
template <class Base>
class TF_TesteImpressao : public Base {
public:
    // The form is built without an owner, so the unique_ptr that holds it in the tests is what
    // deletes it.
    TF_TesteImpressao() : Base(nullptr)
    {
        E_Periodo = new TEdit(this);
        E_Periodo->setObjectName(QStringLiteral("E_Periodo"));
        E_Periodo->SetBounds(16, 60, 120, 24);
        // Leaving the edit is logged in the same list as the clicks, so the list also shows
        // whether the focus moved before the handler ran.
        E_Periodo->OnExit = [this](QObject*) { passos << QStringLiteral("saída do período"); };
        // The handler clicks its own button and the print button while it is still running.
        // Without the guard the first click would call this handler again without end. The this->
        // is required because the buttons belong to a base that depends on the template parameter.
        this->B_Visualiza->OnClick = [this](QObject* s) {
            // The sender's name is logged too, so a guard that calls the handler with some other
            // sender shows up in the comparison.
            passos << QStringLiteral("visualiza por ") + s->objectName();
            this->B_Visualiza->Click();
            this->B_Imprime->Click();
            if (falha)
                throw Exception(QStringLiteral("Período inválido"));
        };
        this->B_Imprime->OnClick = [this](QObject*) { passos << QStringLiteral("imprime"); };
    }
    TEdit* E_Periodo;
    // What happened, in order. A test clears it before a step whose entries it wants to see alone.
    QStringList passos;
    // Read at the end of the preview handler, after the step is logged and the nested clicks are
    // made, so a failing preview still leaves its entry in passos.
    bool falha = false;
};

// Runs one print base through three situations on the same form: a preview with the focus in an
// edit, a print on its own, and a preview that throws followed by one that works. The situations
// share the focus and the log, so their order matters.
template <class Base>
void verificaGuarda()
{
    std::unique_ptr<TF_TesteImpressao<Base>> f(CreateForm<TF_TesteImpressao<Base>>());
    // The window has to be active before SetFocus, or the edit gets no real focus and no exit to
    // log.
    test::showActive(f.get());
    f->E_Periodo->SetFocus();
    f->B_Visualiza->Click();
    // The edit let go of the focus first; the clicks made while the preview ran did nothing.
    EXPECT_EQ(f->passos, QStringList({"saída do período", "visualiza por B_Visualiza"}));
    EXPECT_FALSE(f->BotaoClicado);

    // The first preview already took the focus off the edit, so this print logs "imprime" alone,
    // with no second exit.
    f->passos.clear();
    f->B_Imprime->Click();
    EXPECT_EQ(f->passos, QStringList({"imprime"}));

    // A failing preview still frees the buttons.
    f->passos.clear();
    f->falha = true;
    // The exception must come out of Click to the caller; the guard may clean up but not swallow
    // it.
    EXPECT_THROW(f->B_Visualiza->Click(), Exception);
    EXPECT_FALSE(f->BotaoClicado);
    f->falha = false;
    f->B_Visualiza->Click();
    // The list was not cleared after the failure: the first entry was logged just before the
    // throw, the second comes from the click that works. Had the flag stayed up, the second would
    // be missing.
    EXPECT_EQ(f->passos, QStringList({"visualiza por B_Visualiza", "visualiza por B_Visualiza"}));
}

// A report dialog with a period and a note, to walk with Enter.
template <class Base>
class TF_TesteCampos : public Base {
public:
    // The fields are created from top to bottom, in the order Enter is expected to visit them.
    // Their object names matter, since the test finds them with findChild through a plain TForm
    // pointer.
    TF_TesteCampos() : Base(nullptr)
    {
        E_Periodo = new TEdit(this);
        E_Periodo->setObjectName(QStringLiteral("E_Periodo"));
        E_Periodo->SetBounds(16, 60, 120, 24);
        M_Obs = new TMemo(this);
        M_Obs->setObjectName(QStringLiteral("M_Obs"));
        M_Obs->SetBounds(16, 90, 200, 60);
        E_Copias = new TEdit(this);
        E_Copias->setObjectName(QStringLiteral("E_Copias"));
        E_Copias->SetBounds(16, 160, 60, 24);
    }
    TEdit* E_Periodo;
    TMemo* M_Obs;
    TEdit* E_Copias;
};

// Enter in the period goes to the memo on both bases. Inside the memo they part: the newer base
// adds a line and stays, the older one moves on to the copies edit and leaves the text as it was.
TEST(PrintForms, EnterWalksTheFieldsAndOnlyTheNewerBaseKeepsItInAMemo)
{
    std::unique_ptr<TF_TesteCampos<TF_Print_Form>> antigo(CreateForm<TF_TesteCampos<TF_Print_Form>>());
    std::unique_ptr<TF_TesteCampos<TF_Print_Form5>> novo(CreateForm<TF_TesteCampos<TF_Print_Form5>>());
    // The list type is spelled out because the two forms have different types and a bare braced
    // list could not be deduced.
    for (auto* f : std::initializer_list<TForm*>{antigo.get(), novo.get()}) {
        test::showActive(f);
        auto* periodo = f->findChild<TEdit*>(QStringLiteral("E_Periodo"));
        periodo->SetFocus();
        QTest::keyClick(periodo, Qt::Key_Return);
        EXPECT_EQ(f->ActiveControl(), f->findChild<TMemo*>(QStringLiteral("M_Obs"))) << f->metaObject()->className();
    }
    // The newer form was shown last in the loop, so it is still the active window, with the focus
    // in its memo.
    QTest::keyClicks(novo->M_Obs, "linha 1");
    QTest::keyClick(novo->M_Obs, Qt::Key_Return);
    EXPECT_EQ(novo->ActiveControl(), novo->M_Obs);
    // "linha 1" and the empty line that Enter opened after it.
    EXPECT_EQ(novo->M_Obs->Lines().size(), 2);
    // Showing the newer form took the activation away from this one, so it is made active again
    // before it gets keys.
    test::showActive(antigo.get());
    QTest::keyClicks(antigo->M_Obs, "linha 1");
    QTest::keyClick(antigo->M_Obs, Qt::Key_Return);
    EXPECT_EQ(antigo->ActiveControl(), antigo->E_Copias);
    EXPECT_EQ(antigo->M_Obs->Lines(), QStringList{"linha 1"});
}

TEST(PrintForms, PreviewAndPrintIgnoreClicksWhileTheirWorkRuns)
{
    // A mismatch with the script becomes a test failure. The reporter is static, so it is taken
    // off at the end and does not reach into later tests.
    UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    verificaGuarda<TF_Print_Form>();
    verificaGuarda<TF_Print_Form5>();
    UiScript::SetFailureReporter({});
}

// The older base's menu keys press its toolbar: Ctrl+L previews, Ctrl+P prints, Esc closes; a
// disabled button's key does nothing.
TEST(PrintForms, TheMenuKeysOfTheOlderBasePressItsButtons)
{
    UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    std::unique_ptr<TF_TesteImpressao<TF_Print_Form>> f(CreateForm<TF_TesteImpressao<TF_Print_Form>>());
    // Replaces the handler from the constructor, which clicks other buttons, with one that only
    // logs, so that one key press gives one entry.
    f->B_Visualiza->OnClick = [&f](QObject*) { f->passos << QStringLiteral("visualiza"); };
    // One key press with the focus in the edit, whether the preview button is enabled, and the
    // exact log expected.
    struct Caso {
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        bool visualizaLiberado;
        QStringList passos;
    };
    // The first case expects no exit entry: Ctrl+L runs the preview with the edit still focused,
    // unlike Ctrl+P.
    const Caso casos[] = {
        {Qt::Key_L, Qt::ControlModifier, true, {"visualiza"}},
        // The guarded print takes the focus off the edit first, as its button does.
        {Qt::Key_P, Qt::ControlModifier, true, {"saída do período", "imprime"}},
        {Qt::Key_L, Qt::ControlModifier, false, {}},
    };
    for (const Caso& c : casos) {
        test::showActive(f.get());
        // Cleared after the form is shown and before the edit is focused again, so each case
        // counts only what its own key causes.
        f->passos.clear();
        f->B_Visualiza->SetEnabled(c.visualizaLiberado);
        f->E_Periodo->SetFocus();
        QTest::keyClick(f->E_Periodo, c.tecla, c.mods);
        EXPECT_EQ(f->passos, c.passos) << int(c.tecla) << " " << c.visualizaLiberado;
        EXPECT_TRUE(f->isVisible());
    }
    f->E_Periodo->SetFocus();
    QTest::keyClick(f->E_Periodo, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible()) << "Esc closes the dialog as \"Sair\" does";
    UiScript::SetFailureReporter({});
}

// --- exports --------------------------------------------------------------------------------

using korvel::test::xlsxCells;

class Exportacao : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        Attach();
        session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE) VALUES (7, 'Frigorífico Silva', 'Goiânia')"));
        session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE) VALUES (12, 'Agropecuária Prado', 'Cuiabá')"));
        // Committed so that the query finds the rows whichever session it reads through.
        session->execute(QStringLiteral("COMMIT"));
        pasta = test::freshTempDir(QStringLiteral("framework_print_exportacao"));
        bin = pasta + QStringLiteral("/bin");
        QDir().mkpath(bin);
        caminhoOriginal = qgetenv("PATH");
        // In front of the old PATH, so the test's xdg-open is found before one installed on the
        // machine.
        qputenv("PATH", (bin + QLatin1Char(':')).toUtf8() + caminhoOriginal);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        // The order fixes the sheet rows: code 7 lands in row 2 and code 12 in row 3, under the
        // titles. The parameter lets vazia() empty the result without another statement.
        q.SQL().Add(QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR > :MINIMO ORDER BY 1"));
        q.ParamByName(QStringLiteral("MINIMO"))->SetAsInteger(0);
        q.Open();
        // Only this column gets a label, so the titles show both cases: the label where there is
        // one, the field name elsewhere.
        q.FieldByName(QStringLiteral("RAZAO_SOCIAL"))->SetDisplayLabel(QStringLiteral("Razão social"));
        form.reset(CreateForm<TF_Print_Form5>());
    }
    void TearDown() override
    {
        // The form goes first, while what the base fixture set up is still there. The PATH belongs
        // to the whole process and has to be put back for later tests.
        form.reset();
        qputenv("PATH", caminhoOriginal);
        UiScript::SetFailureReporter({});
        ModuleFixture::TearDown();
    }
    // The desktop's program for spreadsheets: records what it was asked to open, exits with code.
    void programaPlanilha(int codigo)
    {
        QFile f(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // With codigo 3, the script adds its first argument as a line to "abertos" in the test
        // folder and exits with 3.
        f.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1/abertos'\nexit %2\n").arg(pasta).arg(codigo).toUtf8());
        f.close();
        // Without the execute permission the PATH search would not run the script.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The paths handed to the program, one per line, or an empty string when it was never started
    // and the file does not exist.
    QString abertos()
    {
        QFile f(pasta + QStringLiteral("/abertos"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    void vazia()
    {
        // The parameter counts from the next Open, hence the close first. Both codes, 7 and 12,
        // are below 1000, so no row is left.
        q.Close();
        q.ParamByName(QStringLiteral("MINIMO"))->SetAsInteger(1000);
        q.Open();
    }
    QString pasta, bin;
    QByteArray caminhoOriginal;
    TQuery q;
    std::unique_ptr<TF_Print_Form5> form;
};

TEST_F(Exportacao, SpreadsheetFileHoldsTheTitlesAndTypedRowsAndOpensInTheDesktopsProgram)
{
    programaPlanilha(0);
    const QString arquivo = pasta + QStringLiteral("/fornecedores.xlsx");
    UiScript script;
    // Only part of the text is given here; the whole message and its caption are compared below.
    script.ExpectMessage(QStringLiteral("Deseja visualizar a planilha?"), IDYES);
    form->exportar_excel2(&q, arquivo);
    // Stops the test here if no message came, before the list is indexed.
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].caption, QStringLiteral(".:: Processo Concluído ::."));
    EXPECT_EQ(script.Shown()[0].text, QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"));
    EXPECT_EQ(abertos(), QFileInfo(arquivo).absoluteFilePath());

    const QMap<QString, QString> c = xlsxCells(arquivo);
    EXPECT_EQ(c.value("A1"), QStringLiteral("CODIGO_FORNECEDOR"));
    EXPECT_EQ(c.value("B1"), QStringLiteral("Razão social"));
    EXPECT_EQ(c.value("C1"), QStringLiteral("CIDADE"));
    EXPECT_EQ(c.value("A2"), QStringLiteral("7"));
    EXPECT_EQ(c.value("B2"), QStringLiteral("Frigorífico Silva"));
    EXPECT_EQ(c.value("C3"), QStringLiteral("Cuiabá"));
    // The code is a number cell, the name a text cell.
    const QByteArray folha = korvel::test::zipMember(arquivo, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(folha.contains("<c r=\"A2\"><v>7</v>")) << folha.toStdString();
    // Text cells hold an index into the workbook's shared strings, so only the cell's type is
    // checked here; the text itself was compared above.
    EXPECT_TRUE(folha.contains("<c r=\"B2\" t=\"s\">"));
    // Three columns by three rows, one of titles and two of data: nothing else was written.
    EXPECT_EQ(c.size(), 9);
}

TEST_F(Exportacao, SpreadsheetOfAnEmptyQueryHasTheTitlesOnlyAndNoProgramGivesTheWarning)
{
    // An exit code other than zero stands for a desktop that could not open the file, which leads
    // to the warning after the Yes.
    programaPlanilha(3);
    vazia();
    const QString arquivo = pasta + QStringLiteral("/vazio.xlsx");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja visualizar a planilha?"), IDYES);
    script.ExpectMessage(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice."), IDOK);
    form->exportar_excel2(&q, arquivo);
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown()[1].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(script.Shown()[1].text, QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                                     "Verifique se algum destes softwares estão instalado!"));
    const QMap<QString, QString> c = xlsxCells(arquivo);
    // QMap returns its keys sorted, so the list can be compared directly.
    EXPECT_EQ(c.keys(), QStringList({"A1", "B1", "C1"}));
}

TEST_F(Exportacao, SpreadsheetThatCannotBeWrittenIsReported)
{
    UiScript script;
    script.ExpectMessage(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."), mrOk);
    // The folders in this path were never created, so the file cannot be written.
    form->exportar_excel2(&q, pasta + QStringLiteral("/não/existe/planilha.xlsx"));
    EXPECT_EQ(script.Pending(), 0);
}

// The three blocks work on one file in turn: it is created, then kept on No, then replaced on Yes.
// Each depends on what the one before left.
TEST_F(Exportacao, OfficeStyleSpreadsheetAsksBeforeReplacingAndWritesNothingForAnEmptyQuery)
{
    const QString arquivo = pasta + QStringLiteral("/relatorio.xlsx");
    {
        // The first two columns only.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Relatório exportado com sucesso"), mrOk);
        // The 2 limits the columns: A and B have their title and two rows, and C is absent.
        form->exportar_excel(&q, arquivo, 2);
        const QMap<QString, QString> c = xlsxCells(arquivo);
        EXPECT_EQ(c.keys(), QStringList({"A1", "A2", "A3", "B1", "B2", "B3"}));
    }
    const QByteArray antes = [&] { QFile f(arquivo); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("O Arquivo informado já existe."), mrNo);
        // The query stays empty from here on, so the next block exports no rows either.
        vazia();
        form->exportar_excel(&q, arquivo, 0);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), antes);
    }
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("O Arquivo informado já existe."), mrYes);
        script.ExpectMessage(QStringLiteral("Relatório exportado com sucesso"), mrOk);
        form->exportar_excel(&q, arquivo, 0);
        // Not even the titles are there, unlike exportar_excel2, which writes them for an empty
        // query.
        EXPECT_TRUE(xlsxCells(arquivo).isEmpty());
    }
}

TEST_F(Exportacao, TheNewerBaseSpeaksTheSessionsLanguage)
{
    // Set before the form is created, and each language is checked on a form of its own.
    U_Datamodule_Library::DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(3);
    std::unique_ptr<TF_Print_Form5> f(CreateForm<TF_Print_Form5>());
    EXPECT_EQ(f->Caption(), QStringLiteral("Report"));
    EXPECT_EQ(f->B_Visualiza->Caption(), QStringLiteral("&View"));
    EXPECT_EQ(f->B_Visualiza->Hint(), QStringLiteral("View the report on video"));
    EXPECT_EQ(f->B_Sair->Caption(), QStringLiteral("E&xit"));
    EXPECT_EQ(f->B_Sair->Hint(), QStringLiteral("Close the window"));
    // Spanish keeps the Portuguese print caption, as its table says.
    U_Datamodule_Library::DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(2);
    std::unique_ptr<TF_Print_Form5> es(CreateForm<TF_Print_Form5>());
    EXPECT_EQ(es->Caption(), QStringLiteral("Reporte"));
    EXPECT_EQ(es->B_Imprime->Caption(), QStringLiteral("&Imprime"));
    EXPECT_EQ(es->B_Visualiza->Caption(), QStringLiteral("&Ver"));
}

// A one-band report over a memory table, for the PDF exports.
struct RelatorioTeste {
    // Declared before the report, which keeps a pointer to it: members are destroyed in reverse
    // order, so the table outlives the report.
    TRxMemoryData dados;
    report::TppReport relatorio;
    RelatorioTeste()
    {
        dados.AddFieldDef(QStringLiteral("NOME"), ftString, 30);
        dados.Open();
        // A single record, enough for a report of one page.
        dados.Append();
        dados.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Linha exportada"));
        dados.Post();
        relatorio.DataSet = &dados;
        auto* t = relatorio.CreateBand(report::rbDetail)->Add<report::TQRDBText>();
        t->DataSet = &dados;
        t->DataField = QStringLiteral("NOME");
        t->Width = 300;
    }
};

TEST_F(Exportacao, ExportDialogWritesThePdfBesideThePathAndKeepsAnExistingFileWhenTold)
{
    RelatorioTeste r;
    const QString base = pasta + QStringLiteral("/rel");
    // The messages are queued before the export starts and are answered while the dialog is open,
    // in the order of the clicks on B_Localiza: no path, written, already exists.
    UiScript script;
    script.ExpectModal(QStringLiteral("F_RelatorioExportar"), [&](TForm* f) {
        auto* d = static_cast<TF_RelatorioExportar*>(f);
        EXPECT_EQ(d->cxComboFormaExportar->Text(), QStringLiteral("Excel"));
        EXPECT_FALSE(d->b_imprime->Visible());
        // Without a path nothing is written.
        d->B_Localiza->Click();
        // Item 1 is the PDF. The path is typed without an extension and the dialog adds ".pdf".
        d->cxComboFormaExportar->SetItemIndex(1);
        d->caminho->SetText(base);
        d->B_Localiza->Click();
        // Again over the file just written, answered No: untouched, no success message.
        d->B_Localiza->Click();
        d->B_Sair->Click();
    });
    script.ExpectMessage(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"), mrOk);
    script.ExpectMessage(QStringLiteral("Relatório exportado com sucesso"), mrOk);
    script.ExpectMessage(QStringLiteral("O Arquivo informado já existe."), mrNo);
    // Takes both sources: the PDF is made from the report, the spreadsheet from the query.
    form->exportar_relatorio(&q, &r.relatorio, 0);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(F_RelatorioExportar, nullptr);
    ASSERT_TRUE(QFile::exists(base + QStringLiteral(".pdf")));
    QProcess p;
    // The "-" sends the text to standard output. The test needs pdftotext on the machine and fails
    // at the wait if it cannot start.
    p.start(QStringLiteral("pdftotext"), {base + QStringLiteral(".pdf"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Linha exportada")));
}

TEST_F(Exportacao, PreviewShowsTheReportOnScreenAndReleasesTheWindow)
{
    RelatorioTeste r;
    // Starts as "Printer" so that the check below proves Preview itself changed it to "Screen".
    r.relatorio.DeviceType = QStringLiteral("Printer");
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
        EXPECT_EQ(static_cast<TF_Preview*>(f)->ppViewer1->PageCount(), 1);
        throw Exception(QStringLiteral("falha na visualização"));
    });
    EXPECT_THROW(form->Preview(form.get(), &r.relatorio), Exception);
    // Released also on failure.
    EXPECT_EQ(F_Preview, nullptr);
    EXPECT_EQ(r.relatorio.DeviceType, QStringLiteral("Screen"));
    // A second preview with the same form and report shows that the failed one left nothing in the
    // way.
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) { static_cast<TF_Preview*>(f)->B_Sair->Click(); });
    form->Preview(form.get(), &r.relatorio);
    EXPECT_EQ(F_Preview, nullptr);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(Exportacao, ExportDialogWithExcelWritesTheSpreadsheetAtThePath)
{
    // The program would work if asked, so an empty abertos() at the end comes from the answer No.
    programaPlanilha(0);
    RelatorioTeste r;
    const QString arquivo = pasta + QStringLiteral("/escolhido.xlsx");
    UiScript script;
    script.ExpectModal(QStringLiteral("F_RelatorioExportar"), [&](TForm* f) {
        auto* d = static_cast<TF_RelatorioExportar*>(f);
        // Opens the save dialog, which the script answers with arquivo; the chosen path must land
        // in the edit.
        d->b_arquivo->Click();
        EXPECT_EQ(d->caminho->Text(), arquivo);
        // The format was not touched, so the dialog's initial choice, Excel, is used.
        d->B_Localiza->Click();
        d->B_Sair->Click();
    });
    script.ExpectSaveFile(arquivo);
    script.ExpectMessage(QStringLiteral("Deseja visualizar a planilha?"), IDNO);
    form->exportar_relatorio(&q, &r.relatorio, 0);
    // Row 3 is the supplier with code 12, which shows that the rows come from the query and not
    // from the report's table.
    EXPECT_EQ(xlsxCells(arquivo).value("B3"), QStringLiteral("Agropecuária Prado"));
    EXPECT_TRUE(abertos().isEmpty());
}

} // namespace
