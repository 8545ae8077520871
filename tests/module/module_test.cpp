// The host's handshake with the module: session parameters, language, the clock check of the
// modal browse form, and the connection's own log-in steps.
#include "module_fixture.h"
#include "test_support.h"

#include "database/database.h"
#include "framework/core/U_Datamodule_Library.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/data/query.h"
#include "module/U_Modulo.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/lang/silang.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QPointer>

using namespace korvel;
using U_Datamodule_Library::DataModule_Library;

namespace {

// Written field by field through WriteSessionRow. The order in which a case lists its rows does
// not matter, since n decides their place in the parameter list.
struct SessionRow { QString name; QString value; double n; };

// One set of marked session rows and what adopting the handle must make of them: the parameter
// lines in their exact order and the active language.
struct HandshakeCase {
    const char* what;
    std::vector<SessionRow> rows;
    QStringList params;   // the connection's parameter list afterwards
    // The number in the LANGUAGE row. Without such a row, or with text such as "abc" in it, the
    // expected value is 1.
    int language;
};

class ModuleEntry : public test::ModuleFixture {};

class Handshake : public test::ModuleFixture, public ::testing::WithParamInterface<HandshakeCase> {};

TEST_P(Handshake, SessionRowsBecomeTheParameterList)
{
    const HandshakeCase& c = GetParam();
    // An unmarked row, written first and with the lowest n. It must neither show up among the
    // parameters nor be deleted with the marked ones.
    WriteSessionRow("OUTRO SISTEMA", "fica", 0);
    for (const auto& r : c.rows)
        WriteSessionRow(r.name, r.value, r.n);
    // The rows have to be in the table before this call, because all the expectations below read
    // what attaching made of them.
    Attach();
    EXPECT_EQ(DataModule_Library->Database1->Params().Lines(), c.params);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), c.language);
    // Exactly the marked rows are gone.
    EXPECT_EQ(Rows("select name, c_value from korvel.korvel_session order by n_value"),
              (std::vector<std::vector<QString>>{{"OUTRO SISTEMA", "fica"}}));
    // The connection must hold the very pointer the host passed, not a session of its own.
    EXPECT_EQ(DataModule_Library->Database1->Handle(), static_cast<void*>(handle));
}

// In the first case USER NAME is written first with n = 2 and LANGUAGE second with n = 1, so the
// list starts with LANGUAGE=3. The marker is dropped wherever it stands in the name: "*BDE*X*BDE*"
// becomes X. An empty value still gives a line, "PASSWORD=", with nothing after the sign.
INSTANTIATE_TEST_SUITE_P(Module, Handshake, ::testing::Values(
    HandshakeCase{"ordered by N_VALUE, marker removed",
        {{"*BDE*USER NAME", "u1", 2}, {"*BDE*LANGUAGE", "3", 1}}, {"LANGUAGE=3", "USER NAME=u1"}, 3},
    HandshakeCase{"every marker removed", {{"*BDE*X*BDE*", "valor", 1}}, {"X=valor"}, 1},
    HandshakeCase{"language not a number", {{"*BDE*LANGUAGE", "abc", 1}}, {"LANGUAGE=abc"}, 1},
    HandshakeCase{"spanish", {{"*BDE*LANGUAGE", "2", 5}, {"*BDE*PASSWORD", "", 6}}, {"LANGUAGE=2", "PASSWORD="}, 2},
    HandshakeCase{"no rows", {}, {}, 1}));

// Three kinds of pointer that are not an open session, each of which must end in an exception
// instead of an adopted connection.
TEST_F(ModuleEntry, ForeignHandlesAreRefused)
{
    EXPECT_THROW(U_Modulo::DBSync(nullptr), std::exception);
    // Not null and readable, yet no session: a plain null check would let this one through.
    int notASession = 0;
    EXPECT_THROW(U_Modulo::DBSync(&notASession), std::exception);
    // The variable keeps its old value after the close, so the refusal has to come from knowing
    // that the session is no longer open.
    korvel_ora_session* closed = korvel_ora_open(":memory:", nullptr);
    korvel_ora_close(closed);
    EXPECT_THROW(U_Modulo::DBSync(closed), std::exception);
}

// A plain form standing in for the browse form, to watch what the opening does with it.
class TestForm : public ui::TForm {
public:
    // The object name is the one the clock test gives to ExpectModal, so the two must stay equal.
    TestForm() { setObjectName("F_Teste"); SetCaption("Teste"); }
};

struct ClockCase {
    const char* what;
    // Negative when the workstation is behind the server. 0.125 is three hours, as 24 * 0.125 = 3.
    double workstationMinusServer;  // days
    bool shown;
};

class ClockCheck : public test::ModuleFixture, public ::testing::WithParamInterface<ClockCase> {};

// The server's time is fixed on the session and the workstation's through the fake clock, so the
// difference between them is exactly the one in the case.
TEST_P(ClockCheck, ModalFormNeedsClocksWithinThreeHours)
{
    const ClockCase& c = GetParam();
    Attach();
    // 46000.5 and 0.125 are both exact in binary, so 46000.375 and 46000.625 carry no rounding and
    // the cases on the limit really test the limit.
    const TDateTime server = 46000.5;
    session->setSysdate(server);
    ui::FakeClock clock(server + c.workstationMinusServer);
    ui::UiScript script;
    bool shown = false;
    // Only the outcome the case calls for is announced to the script: either the form, which
    // closes itself with mrOk, or the warning about date and time.
    if (c.shown)
        script.ExpectModal("F_Teste", [&](ui::TForm* f) { shown = true; f->SetModalResult(ui::mrOk); });
    else
        script.ExpectMessage(QString::fromUtf8(U_Modulo::kMensagemDataHora), ui::mrOk);
    // QPointer turns null when the object it watches is destroyed, which is how the test sees the
    // release after the call has returned.
    QPointer<TestForm> form = new TestForm;
    U_Modulo::AbreNotaEntrada(form, true);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(form.isNull()) << "the modal form is released in both cases";
    // The list of shown messages is only indexed where a message was expected.
    if (!c.shown) {
        EXPECT_EQ(script.Shown().at(0).icon, ui::mtWarning);
    }
}

// A day has 86400 seconds. The limit is 10800 of them, so the two refused cases lie at 10801
// seconds, just past it on either side.
constexpr double kSecond = 1.0 / 86400;
INSTANTIATE_TEST_SUITE_P(Module, ClockCheck, ::testing::Values(
    ClockCase{"same time", 0, true},
    ClockCase{"exactly 0.125 day behind", -0.125, true},
    ClockCase{"exactly 0.125 day ahead", 0.125, true},
    ClockCase{"a second more behind", -0.125 - kSecond, false},
    ClockCase{"a second more ahead", 0.125 + kSecond, false}));

// The clocks are ten days apart (46010.5 against 46000.5), far over the limit, so the form
// becoming visible without a dialog shows that the check was not made.
TEST_F(ModuleEntry, ModelessFormSkipsTheClockCheckAndStaysAlive)
{
    Attach();
    session->setSysdate(46000.5);
    ui::FakeClock clock(46010.5);
    ui::UiScript script;  // no dialog may come
    QPointer<TestForm> form = new TestForm;
    U_Modulo::AbreNotaEntrada(form, false);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    // A modeless form outlives the call that opened it, so the test has to free it itself.
    delete form.data();
}

// What holds only while the form is open is copied out inside the callback, because the form is
// already gone when the export returns.
TEST_F(ModuleEntry, BrowseFormExportOpensTheInvoiceListAndReleasesIt)
{
    Attach();
    ui::UiScript script;
    QString caption;
    bool listaAberta = false;
    Variant suprimentoAberto;
    script.ExpectModal("F_Nota_Entrada_Novo", [&](ui::TForm* f) {
        suprimentoAberto = session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO");
        caption = f->Caption();
        // The global pointer is compared with the form on screen first; only when they match is it
        // followed to its query.
        listaAberta = invoices::F_Nota_Entrada_Novo == f && invoices::F_Nota_Entrada_Novo->Q_Nota_Entrada->Active();
        f->SetModalResult(ui::mrOk);
    });
    U_Modulo::Ex_F_Nota_Entrada_Novo(true);
    EXPECT_EQ(caption, QStringLiteral("Notas Entrada"));
    EXPECT_TRUE(listaAberta);
    EXPECT_EQ(invoices::F_Nota_Entrada_Novo, nullptr) << "the modal form is released after it closes";
    // Shown, the supply-invoice screen is reported open; released through its destroy handler, closed.
    EXPECT_EQ(suprimentoAberto.AsInteger(), 1);
    // The null check tells a stored 0 from a value that was never set, so the destroy handler must
    // really have written it.
    const Variant depois = session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO");
    EXPECT_FALSE(depois.IsNull());
    EXPECT_EQ(depois.AsInteger(), 0);
}

// With false the export returns at once and leaves the list open. The test then closes it by hand
// and checks that this alone both frees the form and reports the screen closed.
TEST_F(ModuleEntry, AModelessInvoiceListLivesUntilItIsClosed)
{
    Attach();
    ui::UiScript script;  // no dialog may come
    U_Modulo::Ex_F_Nota_Entrada_Novo(false);
    QPointer<invoices::TF_Nota_Entrada_Novo> form = invoices::F_Nota_Entrada_Novo;
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    form->Close();
    QApplication::processEvents();
    // Qt does not carry out deferred deletions in a processEvents call made outside a running
    // event loop, so they are sent explicitly. Without this line the form could still exist at the
    // next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "closing frees a modeless list";
    EXPECT_EQ(session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO").AsInteger(), 0);
    EXPECT_FALSE(session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO").IsNull());
}

// The module opens its connection by itself only before a handle is adopted: then the role,
// NLS and company steps run; on an adopted handle the host's session keeps what the host set.
class AfterConnect : public ::testing::Test {
protected:
    // The schema is committed before the module starts because the module works through a session
    // other than the one that created it.
    void SetUp() override
    {
        path = QDir(test::freshTempDir("afterconnect")).filePath("korvel.db");
        db = oracle::Database::open(path);
        database::registerStandIns(*db);
        auto s = db->openSession();
        database::createSchema(*s);
        s->commit();
        U_Modulo::InicializaModulo();
    }
    // AdoptedHandleKeepsTheHostsSession has already called LibExit when it gets here, so a second
    // call must do no harm.
    void TearDown() override
    {
        U_Modulo::LibExit();
        U_Modulo::FinalizaModulo();
    }
    // Nothing in these tests opens Database1 explicitly: opening this query on the closed
    // connection makes the module connect, with whatever parameters are set at that moment.
    Variant companyThroughModule()
    {
        TQuery q;
        q.SetDatabaseName("data_base");
        q.SQL().Add("select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual");
        q.Open();
        return q.FieldByName("EMPRESA")->Value();
    }
    QString path;
    std::shared_ptr<oracle::Database> db;
};

TEST_F(AfterConnect, SelfOpenedConnectionSetsTheDefaultCompany)
{
    // Only "7" is a usable company number. An empty value, an absent line and the text "x" all
    // fall back to company 1.
    struct { const char* defaultCompany; int expected; } cases[] = {{"7", 7}, {"", 1}, {nullptr, 1}, {"x", 1}};
    for (const auto& c : cases) {
        TDatabase* db1 = DataModule_Library->Database1;
        // The parameters are taken up when connecting, so each round closes the connection before
        // replacing them; otherwise the query would run on the previous round's session.
        db1->Close();
        QStringList params{"SERVER NAME=" + path, "USER NAME=KORVEL"};
        // A null pointer leaves the line out altogether, while "" adds "DEFAULT COMPANY=" with no
        // value. The two are separate cases.
        if (c.defaultCompany)
            params << QString("DEFAULT COMPANY=") + c.defaultCompany;
        db1->Params().SetLines(params);
        EXPECT_EQ(companyThroughModule().AsInteger(), c.expected) << (c.defaultCompany ? c.defaultCompany : "(absent)");
    }
}

// A translation file beside the host that the localizer cannot read stops the module's start with a
// message that names the file and the line; once it is mended, the module starts.
TEST(ModuleStart, AnUnreadableTranslationFileIsToldByFileAndLine)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("traducaodevexpress.ini");
    struct Case { QByteArray content; QString expected; };
    const Case cases[] = {
        {"; grades\n[1033]\nA=a\n[1046]\nlinha sem igual\n", "linha 5"},
        {"texto antes de qualquer seção\n", "linha 1"},
        {"[1033]\nA=a\n", "índice 1"},
    };
    for (const Case& c : cases) {
        // Each round starts from a stopped module, so that InicializaModulo really reads the file
        // again.
        U_Modulo::LibExit();
        {
            // The inner block closes the file before the module starts, so its content is flushed
            // to disk by then.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content);
        }
        try {
            U_Modulo::InicializaModulo();
            ADD_FAILURE() << "started with " << c.content.constData();
        } catch (const korvel::Exception& e) {
            EXPECT_TRUE(QString(e.what()).contains(path)) << e.what();
            EXPECT_TRUE(QString(e.what()).contains(c.expected)) << e.what();
        }
        // A failed start must not leave a half-built data module behind.
        EXPECT_EQ(DataModule_Library, nullptr);
    }
    // The last bad text is still on disk here. Left in place, it would stop every later start of
    // the module in this program.
    QFile::remove(path);
    U_Modulo::InicializaModulo();
    EXPECT_NE(DataModule_Library, nullptr);
    U_Modulo::LibExit();
    U_Modulo::FinalizaModulo();
}

// The role's password is the installation's setting: no value of the program's own stands in for a
// missing one, and a value that would change the statement is refused without being shown.
TEST_F(AfterConnect, TheRolePasswordIsASettingNeverBuiltInAndNeverShown)
{
    TDatabase* db1 = DataModule_Library->Database1;
    // Closing first forces a new log-in, so each call picks up the role password as it is set at
    // that moment.
    auto reconnect = [&] {
        db1->Close();
        db1->Params().SetLines({"SERVER NAME=" + path, "USER NAME=KORVEL"});
        return companyThroughModule().AsInteger();
    };
    {
        test::ScopedEnv semSenha("KORVEL_ROLE_PASSWORD", nullptr);
        try {
            reconnect();
            ADD_FAILURE() << "connected with a password nobody set";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString(e.what()).contains("ROLE_PASSWORD")) << e.what();
            EXPECT_TRUE(QString(e.what()).contains("korvel.ini")) << e.what();
        }
    }
    // Each value holds one character or pair that has a meaning in SQL: a quote of either kind, a
    // comment opening, a blank, a semicolon. The common tail is what the test looks for in the
    // message, so showing even part of the value would be noticed.
    for (const char* senha : {"ab'cd9SEGREDO", "ab\"cd9SEGREDO", "ab/*cd9SEGREDO", "ab cd9SEGREDO", "ab;cd9SEGREDO"}) {
        test::ScopedEnv comSenha("KORVEL_ROLE_PASSWORD", senha);
        try {
            reconnect();
            ADD_FAILURE() << "connected with " << senha;
        } catch (const std::exception& e) {
            EXPECT_FALSE(QString(e.what()).contains("cd9SEGREDO")) << e.what();
            EXPECT_TRUE(QString(e.what()).contains("ROLE_PASSWORD")) << e.what();
        }
    }
    {
        // From korvel.ini when the environment gives none.
        test::InstallationFile ini("[installation]\nROLE_PASSWORD=DOARQUIVO29\n", {"KORVEL_ROLE_PASSWORD"});
        EXPECT_EQ(U_Datamodule_Library::RolePassword(), "DOARQUIVO29");
        // The parameters of reconnect name no default company, hence 1.
        EXPECT_EQ(reconnect(), 1);
    }
}

// The host sets company 3 and a decimal point before handing its session over, and leaves a row
// asking for company 7. Reading 7 or 1 afterwards, or another decimal sign, would mean that the
// module had run its own log-in steps on the adopted session.
TEST_F(AfterConnect, AdoptedHandleKeepsTheHostsSession)
{
    korvel_ora_session* host = korvel_ora_open(path.toUtf8().constData(), nullptr);
    oracle::Session* hs = oracle::sessionFromHandle(host);
    hs->execute("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:e); END;", {{"e", 3}});
    hs->nls().decimalChar = '.';
    hs->execute("insert into korvel.korvel_session (name, c_value, n_value) values ('*BDE*DEFAULT COMPANY', '7', 1)");
    U_Modulo::DBSync(host);
    EXPECT_EQ(companyThroughModule().AsInteger(), 3);
    EXPECT_EQ(hs->nls().decimalChar, QChar('.'));
    // The module is stopped while the host's session is still open; closing the handle first would
    // leave the module holding a closed session.
    U_Modulo::LibExit();
    korvel_ora_close(host);
}

} // namespace
