// Several korvel-host programs at once on one server database, started as the README starts them
// (--db postgresql://...): none is refused for another being there (the one-program lock is the
// embedded file's), a change to one invoice waits for another program's open change to the same
// invoice, and changes to different invoices go on side by side.
#include "test_server.h"
#include "test_support.h"

#include "database/database.h"
#include "platform/oracle/engine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

#include "tests/support/qstring_print.h"

// Failure messages name the programs' texts as they are.
static std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace {

// One korvel-host started with its script on standard input (or none yet).
class Host {
public:
    Host(const QStringList& args, const QByteArray& script, int lockTimeoutMs = 0, const QString& masterDatabase = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!masterDatabase.isEmpty())
            env.insert(QStringLiteral("KORVEL_MASTER_DATABASE"), masterDatabase);
        if (lockTimeoutMs > 0)
            env.insert(QStringLiteral("KORVEL_LOCK_TIMEOUT_MS"), QString::number(lockTimeoutMs));
        p_.setProcessEnvironment(env);
        p_.start(QStringLiteral(KORVEL_HOST_PATH), args);
        p_.write(script);
        p_.closeWriteChannel();
    }
    ~Host()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(2000);
        }
    }
    // Waits until its standard output holds the text; false when it ends or the time is over first.
    bool says(const QString& text, int waitMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!out_.contains(text) && t.elapsed() < waitMs) {
            if (p_.state() == QProcess::NotRunning && !p_.bytesAvailable())
                break;
            p_.waitForReadyRead(20);
            out_ += QString::fromUtf8(p_.readAllStandardOutput());
        }
        return out_.contains(text);
    }
    bool running(int forMs)
    {
        return !p_.waitForFinished(forMs);
    }
    int end(int waitMs = 10000)
    {
        if (!p_.waitForFinished(waitMs))
            return -1;
        out_ += QString::fromUtf8(p_.readAllStandardOutput());
        err_ += QString::fromUtf8(p_.readAllStandardError());
        return p_.exitCode();
    }
    const QString& out() const { return out_; }
    const QString& err() const { return err_; }

private:
    QProcess p_;
    QString out_, err_;
};

class SeveralHosts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (korvel::test::serverTurnedOff())
            return;
        // The demo of the clock's day, loaded once per run for every program that asks for it.
        server = std::make_unique<korvel::test::ServerDatabase>(korvel::test::demoKey(std::nullopt), [](const QString& uri) {
            korvel::database::openDatabase(uri, true);
        }, korvel::test::ServerDatabase::Kept::ByTheServer);
        db = korvel::database::openDatabase(server->uri(), false).database;
        auto s = db->openSession(QStringLiteral("KORVEL"));
        // The test's own signal that lets a waiting script go on: a row in a table of its own.
        s->execute(QStringLiteral("CREATE TABLE KORVEL.SINAL_TESTE (N NUMBER)"));
        s->commit();
    }
    static void TearDownTestSuite()
    {
        db.reset();
        server.reset();
    }
    void SetUp() override
    {
        if (korvel::test::serverTurnedOff())
            GTEST_SKIP() << "KORVEL_TEST_PG=off";
        s_ = db->openSession(QStringLiteral("KORVEL"));
        s_->execute(QStringLiteral("DELETE FROM KORVEL.SINAL_TESTE"));
        s_->commit();
    }
    QStringList console() const { return {QStringLiteral("--sql"), QStringLiteral("--db"), server->uri()}; }
    double weight(int invoice)
    {
        const double w = s_->selectValue(QStringLiteral("SELECT NVL(PESO_BRUTO, 0) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = :N"),
                                         {{QStringLiteral("N"), invoice}})
                             .AsFloat();
        s_->commit();
        return w;
    }
    void signal()
    {
        s_->execute(QStringLiteral("INSERT INTO KORVEL.SINAL_TESTE (N) VALUES (1)"));
        s_->commit();
    }

    static std::unique_ptr<korvel::test::ServerDatabase> server;
    static std::shared_ptr<oracle::Database> db;
    std::unique_ptr<oracle::Session> s_;
};
std::unique_ptr<korvel::test::ServerDatabase> SeveralHosts::server;
std::shared_ptr<oracle::Database> SeveralHosts::db;

// A change of the invoice's gross weight, then (when asked) a wait for the test's signal with the
// change still open; the console commits at its end.
QByteArray saveWeight(int invoice, bool holdUntilSignal)
{
    QByteArray s = QStringLiteral("update korvel_mat.nota_entrada set peso_bruto = nvl(peso_bruto, 0) + 1"
                                  " where codigo_empresa = 1 and nota_entrada = %1;\n").arg(invoice).toUtf8();
    if (holdUntilSignal)
        s += "declare\n  n number := 0;\n  fim date := sysdate + 10 / 86400;\nbegin\n"
             "  while n = 0 and sysdate < fim loop\n    select count(*) into n from korvel.sinal_teste;\n  end loop;\nend;\n/\n";
    return s;
}

TEST_F(SeveralHosts, TheSameInvoiceWaitsForTheOtherProgramAndDifferentOnesGoOnAtOnce)
{
    const double before48211 = weight(48211), before7731 = weight(7731);
    // The first program changes invoice 48211 and keeps its transaction open.
    Host holder(console(), saveWeight(48211, true));
    ASSERT_TRUE(holder.says(QStringLiteral("1 row affected."))) << holder.out();

    // A second program saves another invoice meanwhile: nothing stops it.
    Host other(console(), saveWeight(7731, false));
    EXPECT_EQ(other.end(), 0) << other.err();
    EXPECT_EQ(other.out(), QStringLiteral("1 row affected.\n"));
    EXPECT_EQ(weight(7731), before7731 + 1);

    // A third, whose installation waits 100 ms at most, is refused on the held invoice; a fourth,
    // with the default bound, waits for it.
    Host refused(console(), saveWeight(48211, false), 100);
    Host waiting(console(), saveWeight(48211, false));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(refused.end(), 1);
    EXPECT_LT(waited.elapsed(), 2500) << "the installation's bound was not applied to the host's session";
    EXPECT_TRUE(refused.err().contains(QStringLiteral("ORA-00054"))) << refused.err();
    EXPECT_TRUE(waiting.running(300)) << "the fourth program did not wait for the held invoice: " << waiting.out();
    EXPECT_EQ(weight(48211), before48211) << "an uncommitted change was seen";

    // The first program commits: the waiting one's change applies over it, nothing lost.
    signal();
    EXPECT_EQ(holder.end(), 0) << holder.err();
    EXPECT_EQ(waiting.end(), 0) << waiting.err();
    EXPECT_EQ(waiting.out(), QStringLiteral("1 row affected.\n"));
    EXPECT_EQ(weight(48211), before48211 + 2);
    for (Host* h : {&holder, &other, &refused, &waiting})
        EXPECT_FALSE(h->err().contains(QStringLiteral("one program at a time"))) << h->err();
}

// Two main jobs, as scripts/run.sh starts one, open the list on the same server database while a
// console holds a change: each attaches the module and writes its screenshot.
TEST_F(SeveralHosts, TwoMainJobsOpenTheListBesideAConsoleThatHoldsAChange)
{
    Host holder(console(), saveWeight(48211, true));
    ASSERT_TRUE(holder.says(QStringLiteral("1 row affected."))) << holder.out();
    const QString dir = korvel::test::freshTempDir(QStringLiteral("several_hosts"));
    std::vector<std::unique_ptr<Host>> jobs;
    for (int i = 0; i < 2; ++i)
        jobs.push_back(std::make_unique<Host>(QStringList{QStringLiteral("--db"), server->uri(), QStringLiteral("--user"), QStringLiteral("ANA.SOUZA"),
                                                          QStringLiteral("--screenshot"), QDir(dir).filePath(QStringLiteral("lista%1.png").arg(i))},
                                              QByteArray()));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(jobs[i]->end(), 0) << jobs[i]->out() << jobs[i]->err();
        EXPECT_TRUE(jobs[i]->out().contains(QStringLiteral("module attached to the server's database as ANA.SOUZA"))) << jobs[i]->out();
        EXPECT_TRUE(QFileInfo(QDir(dir).filePath(QStringLiteral("lista%1.png").arg(i))).size() > 0);
    }
    signal();
    EXPECT_EQ(holder.end(), 0) << holder.err();
}

// The installation's master database on a server: another server database, which the console
// reads through the link MASTER beside the plant's own tables; a file named there is refused.
TEST_F(SeveralHosts, TheMasterDatabaseOfAServerIsAnotherServerDatabase)
{
    korvel::test::ServerDatabase mestre;
    {
        auto m = oracle::Database::open(mestre.uri());
        auto ms = m->openSession();
        ms->execute(QStringLiteral("CREATE TABLE KORVEL_VEN.PEDIDO_MESTRE (SEQUENCIAL_PEDIDO NUMBER(10), CODIGO_EMPRESA NUMBER(4))"));
        ms->execute(QStringLiteral("INSERT INTO KORVEL_VEN.PEDIDO_MESTRE VALUES (9401, 1)"));
        ms->commit();
    }
    Host console1(console(), "select p.sequencial_pedido || ' ' || e.codigo_empresa from korvel_ven.pedido_mestre@master p, korvel_fis.empresa e"
                             " where e.codigo_empresa = p.codigo_empresa;\n", 0, mestre.uri());
    EXPECT_EQ(console1.end(), 0) << console1.out() << console1.err();
    EXPECT_TRUE(console1.out().contains(QStringLiteral("9401 1"))) << console1.out();
    Host console2(console(), "select 1 from dual;\n", 0, QStringLiteral("/tmp/mestre.db"));
    EXPECT_NE(console2.end(), 0);
    EXPECT_TRUE((console2.out() + console2.err()).contains(QStringLiteral("must be a server database"))) << console2.out() << console2.err();
}

} // namespace
