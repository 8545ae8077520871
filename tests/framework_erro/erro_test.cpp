// The exception window as a clerk meets it: a database error shown in the user's words, both
// texts copied for support, and the accounting-inconsistency path that shows a list instead.
#include "module_fixture.h"

#include "database/database.h"
#include "framework/erro/U_Erro.h"
#include "framework/erro/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/core/exceptions.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/screenshot.h"
#include "test_support.h"
#include "platform/ui/services.h"

#include "platform/report/report.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace korvel;
using korvel::framework::TF_Erro;
using korvel::framework::TF_ProcessarContabilizacaoInconsistencia;

namespace {

class ExceptionWindow : public test::ModuleFixture {
protected:
    // The message row for code 1 is stored before the window is created. It is the one translation
    // these tests add, and ORA-00001 is matched to it by number.
    void SetUp() override
    {
        ModuleFixture::SetUp();
        Attach();
        session->execute("insert into korvel.mensagem_erro (codigo_erro, mensagem) values (1, :m)",
                         {{"m", QString::fromUtf8("Este registro já existe.\nVerifique o código informado.")}});
        erro = new TF_Erro;
    }
    // The window is deleted first, while the fixture it was created under is still up.
    void TearDown() override
    {
        delete erro;
        ModuleFixture::TearDown();
    }
    int inconsistencias() { return int(session->selectValue("select count(*) from korvel_fis.inconsistencia_contabilizacao").AsInteger()); }
    // Documents and descriptions vary; the other values are fixed, and the print test looks for
    // them again: company 1, day 46000, key 123, kind NFE.
    void anota(const QString& documento, const QString& descricao = QString::fromUtf8("Conta contábil não informada"))
    {
        database::InconsistenciaContabil i;
        i.codigoEmpresa = 1;
        i.data = Variant::FromDate(46000);
        i.chave = "123";
        i.especie = "NFE";
        i.documento = documento;
        i.descricaoErro = descricao;
        database::anotaInconsistenciaContabil(*session, i);
    }
    TF_Erro* erro = nullptr;
};

TEST_F(ExceptionWindow, ShowsTheUsersTextAndKeepsTheRawOne)
{
    const QString raw = "ORA-00001: unique constraint (KORVEL.PK_TESTE) violated";
    // The script has to be armed before Translate, which does not return until the window is
    // closed. The handler runs inside that call, so shown is filled by the time it is checked.
    ui::UiScript script;
    QString shown;
    script.ExpectModal("F_Erro", [&](ui::TForm* f) {
        shown = static_cast<TF_Erro*>(f)->Memo1->Text();
        // A picture of the window as the clerk sees it, for a person to look at.
        EXPECT_TRUE(ui::SaveScreenshot(f, test::binaryDir() + "/screenshots/F_Erro.png"));
        // No modal result is set in this handler, so the click itself has to close the window.
        static_cast<TF_Erro*>(f)->SpeedButton1->Click();
    });
    erro->Translate(nullptr, Exception(raw));
    EXPECT_EQ(shown, QString::fromUtf8("Este registro já existe.\nVerifique o código informado."));
    // The line break stored in the message becomes two memo lines. Text and raw message are still
    // readable after closing, because the test owns the window.
    EXPECT_EQ(erro->Memo1->Lines().size(), 2);
    EXPECT_EQ(erro->sMensagemTecnica, raw);

    // Copying works from what the window kept, so the clipboard gets the displayed text and the
    // raw one under separate headings.
    erro->Copiarinformaestcnicas1->Click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8("****** Mensagem Exibida ******\nEste registro já existe.\nVerifique o código informado.\n\n"
                                "****** Mensagem Técnica ******\n") + raw);
}

TEST_F(ExceptionWindow, UntranslatedMessagesAreShownAsTheyCome)
{
    // The first text carries no Oracle code and has ctb_online in lower case, which must not lead
    // to the inconsistency list. The second has a code, 942, without a stored message.
    struct { const char* raw; } cases[] = {{"Falha ao gravar: ctb_online em minúsculas"}, {"ORA-00942: table or view does not exist"}};
    for (const auto& c : cases) {
        ui::UiScript script;
        QString shown;
        script.ExpectModal("F_Erro", [&](ui::TForm* f) { shown = static_cast<TF_Erro*>(f)->Memo1->Text(); f->SetModalResult(ui::mrOk); });
        erro->Translate(nullptr, Exception(QString::fromUtf8(c.raw)));
        EXPECT_EQ(shown, QString::fromUtf8(c.raw));
    }
}

TEST_F(ExceptionWindow, AccountingInconsistenciesAreListedInsteadOfAMessage)
{
    anota("1001");
    anota("1002");
    ui::UiScript script;
    // Starts at -1 so that a handler that never ran cannot be mistaken for an empty list.
    int rows = -1;
    QString caption;
    script.ExpectModal("F_ProcessarContabilizacaoInconsistencia", [&](ui::TForm* f) {
        auto* w = static_cast<TF_ProcessarContabilizacaoInconsistencia*>(f);
        rows = w->cxGrid1DBTableView1->DataController()->RecordCount();
        caption = w->Caption();
        // Column 4, counted from 0, is the document, and the first row is the one noted first.
        EXPECT_EQ(w->cxGrid1DBTableView1->DataController()->Values(0, 4).AsString(), "1001");
        f->SetModalResult(ui::mrOk);
    });
    // The upper-case CTB_ONLINE in the message selects the list; the error text itself is not
    // shown in F_Erro.
    erro->Translate(nullptr, Exception("ORA-20001: CTB_ONLINE - lançamento recusado"));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(caption, QString::fromUtf8("Inconsistências Contábeis"));
    EXPECT_EQ(inconsistencias(), 0) << "cleared again afterwards";
}

TEST_F(ExceptionWindow, NoInconsistenciesShowNothingAtAll)
{
    ui::UiScript script;  // no dialog and no window may come
    erro->Translate(nullptr, Exception("ORA-20001: CTB_ONLINE"));
    // With an empty table the error passes without any window, so a caller gets no visible sign of
    // it.
    EXPECT_TRUE(script.Shown().isEmpty());
    EXPECT_EQ(inconsistencias(), 0);
}

TEST_F(ExceptionWindow, ThePrintListsEveryInconsistencyWithItsWholeDescription)
{
    // The 40 parts take 9 * 7 + 31 * 8 = 311 characters, so the closing marker starts well past
    // character 250 and is found only if the description prints whole.
    QString longo;
    for (int i = 1; i <= 40; ++i)
        longo += QString("parte%1 ").arg(i);
    longo += "FIM-DA-DESCRICAO";
    anota("1001");
    anota("1002", longo);
    // Translate is not involved in this test, so the package procedure is called by hand before
    // the window's query is opened.
    session->execute("BEGIN KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    // Created without an owner and not run modally, which is why the test deletes it at the end.
    auto* w = ui::CreateForm<TF_ProcessarContabilizacaoInconsistencia>(nullptr);
    w->Q_Inconsistencia->Open();
    const QString pdf = QDir(test::binaryDir()).filePath("inconsistencias.pdf");
    // A file left by an earlier run would satisfy the existence check below.
    QFile::remove(pdf);
    // The clerk's printer is a file here.
    w->Relatorio->PrinterSettings.OutputFileName = pdf;
    w->B_Imprime->Click();
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    // -layout keeps the cells of a printed row on one text line, which the row pattern below
    // needs; its " +" allows for the varying gaps.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QString::fromUtf8("Relação Inconsistências Contabilização"))) << text.toStdString();
    EXPECT_TRUE(text.contains("Empresa: " + w->sEmpresaContabil)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Período: ") + w->sPeriodoContabil)) << text.toStdString();
    for (const char* title : {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
    const QString dia = DateTimeToStr(46000);
    // Two rows, each printing the day once.
    EXPECT_EQ(text.count(dia), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("1 +" + dia + " +123 +NFE +1001 +Conta contábil não informada"))) << text.toStdString();
    EXPECT_TRUE(text.contains("1002"));
    EXPECT_TRUE(text.contains("parte1 ")) << "the description beyond the grid's 250 characters prints whole";
    EXPECT_TRUE(text.contains("FIM-DA-DESCRICAO")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Emissão:")));
    EXPECT_TRUE(text.contains("Pag.: 1"));
    delete w;
}

} // namespace
