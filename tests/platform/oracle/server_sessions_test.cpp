// Several clerks' programs at once on one server database, each a process with its own
// connection: what one sees of another's work, row and table locks, waits, deadlocks and
// sequences, as Oracle gives them. The randomized runs check every step against a model of those
// rules and print the seed and the steps when one does not hold.
#include "platform/oracle/engine.h"

#include "tests/platform/oracle/server_fixture.h"
#include "tests/support/test_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <gtest/gtest.h>

namespace {

constexpr int kLockTimeoutMs = 20;

// One clerk's program (server_clerk), spoken to line by line.
class Clerk {
public:
    Clerk(const QString& uri, int lockTimeoutMs, const QString& timeZone = QString())
    {
        proc_.setProgram(QStringLiteral(KORVEL_SERVER_CLERK));
        proc_.setArguments({uri});
        // The installation's bound on a wait, as korvel.ini gives it to every workstation.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_LOCK_TIMEOUT_MS"), QString::number(lockTimeoutMs));
        if (!timeZone.isEmpty()) env.insert(QStringLiteral("TZ"), timeZone);
        proc_.setProcessEnvironment(env);
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start();
        ready_ = proc_.waitForStarted(5000) && reply(10000) == QLatin1String("READY");
    }
    ~Clerk()
    {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.closeWriteChannel();
            if (!proc_.waitForFinished(2000)) kill();
        }
    }
    bool ready() const { return ready_; }
    // Sends a request without waiting for its answer (a statement that is to wait for a lock).
    void send(const QString& request)
    {
        proc_.write(request.toUtf8() + '\n');
        proc_.waitForBytesWritten(1000);
    }
    // The next answer, or "TIMEOUT" when none comes in time.
    QString reply(int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!proc_.canReadLine()) {
            const int left = timeoutMs - int(t.elapsed());
            if (left <= 0 || proc_.state() == QProcess::NotRunning || !proc_.waitForReadyRead(left)) {
                if (!proc_.canReadLine()) return QStringLiteral("TIMEOUT");
            }
        }
        return QString::fromUtf8(proc_.readLine()).trimmed();
    }
    QString ask(const QString& request, int timeoutMs = 5000)
    {
        send(request);
        return reply(timeoutMs);
    }
    // Whether an answer is waiting to be read after `ms`.
    bool answersWithin(int ms) { return proc_.canReadLine() || proc_.waitForReadyRead(ms); }
    void kill()
    {
        proc_.kill();
        proc_.waitForFinished(2000);
    }

private:
    QProcess proc_;
    bool ready_ = false;
};

// The ORA- code of an answer, 0 when it is not an error.
int codeOf(const QString& answer)
{
    if (!answer.startsWith(QLatin1String("ERR "))) return 0;
    return answer.section(QLatin1Char(' '), 1, 1).toInt();
}

// The test's own look at the server, beside the engine: how many programs are connected.
int connectedPrograms(const QString& uri, const QString& dbName)
{
    PGconn* c = PQconnectdb(korvel::test::withDatabase(uri, QStringLiteral("postgres")).toUtf8().constData());
    int n = -1;
    if (PQstatus(c) == CONNECTION_OK) {
        const QByteArray name = dbName.toUtf8();
        const char* v[] = {name.constData()};
        PGresult* r = PQexecParams(c, "SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND backend_type = 'client backend'", 1, nullptr,
                                   v, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK) n = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    PQfinish(c);
    return n;
}

class ServerClerks : public oracle::test::ServerDatabaseTest {
protected:
    void SetUp() override
    {
        ServerDatabaseTest::SetUp();
        if (IsSkipped()) return;
        auto s = db_->openSession();
        s->execute(QStringLiteral("CREATE TABLE KORVEL.T (K NUMBER NOT NULL, V NUMBER, CONSTRAINT PK_T PRIMARY KEY (K))"));
        s->execute(QStringLiteral("CREATE SEQUENCE KORVEL.SQ_T START WITH 1 INCREMENT BY 1"));
        s->execute(QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (1, 10)"));
        s->execute(QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (2, 20)"));
        s->commit();
    }
    std::unique_ptr<Clerk> clerk(int lockTimeoutMs = kLockTimeoutMs, const QString& timeZone = QString())
    {
        auto c = std::make_unique<Clerk>(server_->uri(), lockTimeoutMs, timeZone);
        EXPECT_TRUE(c->ready());
        return c;
    }
    QString dbName() const { return server_->uri().section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0); }

};

TEST_F(ServerClerks, AClerkSeesOnlyWhatOthersCommitted)
{
    auto a = clerk(), b = clerk();
    ASSERT_EQ(a->ask("EXEC UPDATE KORVEL.T SET V = 11 WHERE K = 1"), "OK 1");
    ASSERT_EQ(a->ask("EXEC INSERT INTO KORVEL.T (K, V) VALUES (3, 30)"), "OK 1");
    ASSERT_EQ(a->ask("EXEC DELETE FROM KORVEL.T WHERE K = 2"), "OK 1");
    // No dirty read: b sees the committed rows, a its own changes over them.
    EXPECT_EQ(b->ask("ROWS SELECT K, V FROM KORVEL.T ORDER BY K"), "ROWS 1,10;2,20");
    EXPECT_EQ(a->ask("ROWS SELECT K, V FROM KORVEL.T ORDER BY K"), "ROWS 1,11;3,30");
    ASSERT_EQ(a->ask("COMMIT"), "OK 0");
    // Read committed: b's next statement sees a's commit, within b's own open transaction too.
    ASSERT_EQ(b->ask("EXEC UPDATE KORVEL.T SET V = V WHERE K = 99"), "OK 0");
    EXPECT_EQ(b->ask("ROWS SELECT K, V FROM KORVEL.T ORDER BY K"), "ROWS 1,11;3,30");
    ASSERT_EQ(a->ask("EXEC UPDATE KORVEL.T SET V = 12 WHERE K = 1"), "OK 1");
    ASSERT_EQ(a->ask("ROLLBACK"), "OK 0");
    EXPECT_EQ(b->ask("ROWS SELECT V FROM KORVEL.T WHERE K = 1"), "ROWS 11");
}

TEST_F(ServerClerks, ARowAnotherClerkHoldsIsWaitedForThenRefusedOrTakenWhenFreed)
{
    auto a = clerk(), b = clerk(2000);
    auto c = clerk(kLockTimeoutMs);
    ASSERT_EQ(a->ask("ROWS SELECT V FROM KORVEL.T WHERE K = 1 FOR UPDATE"), "ROWS 10");
    // NOWAIT answers at once; a wait ends at the installation's bound with the same code.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(codeOf(b->ask("ROWS SELECT V FROM KORVEL.T WHERE K = 1 FOR UPDATE NOWAIT")), 54);
    EXPECT_LT(t.elapsed(), 1000);
    t.restart();
    EXPECT_EQ(codeOf(c->ask("EXEC UPDATE KORVEL.T SET V = V + 1 WHERE K = 1")), 54);
    EXPECT_GE(t.elapsed(), kLockTimeoutMs);
    EXPECT_LT(t.elapsed(), 1500) << "the installation's bound was not applied";
    // The other row is free to anyone.
    EXPECT_EQ(c->ask("EXEC UPDATE KORVEL.T SET V = V + 1 WHERE K = 2"), "OK 1");
    // b waits for the row; when a commits its change, b's increment applies over it (no lost update).
    ASSERT_EQ(a->ask("EXEC UPDATE KORVEL.T SET V = V + 1 WHERE K = 1"), "OK 1");
    b->send("EXEC UPDATE KORVEL.T SET V = V + 1 WHERE K = 1");
    EXPECT_FALSE(b->answersWithin(150)) << "b did not wait for a's lock";
    ASSERT_EQ(a->ask("COMMIT"), "OK 0");
    EXPECT_EQ(b->reply(), "OK 1");
    ASSERT_EQ(b->ask("COMMIT"), "OK 0");
    ASSERT_EQ(c->ask("COMMIT"), "OK 0");
    EXPECT_EQ(a->ask("ROWS SELECT K, V FROM KORVEL.T ORDER BY K"), "ROWS 1,12;2,21");
}

TEST_F(ServerClerks, ALockedTableKeepsOthersChangesOutUntilItsTransactionEnds)
{
    auto a = clerk(), b = clerk(), c = clerk(2000);
    ASSERT_EQ(a->ask("EXEC LOCK TABLE KORVEL.T IN EXCLUSIVE MODE"), "OK 0");
    // Reading goes on; changing waits, and a second exclusive lock with NOWAIT is refused at once.
    EXPECT_EQ(b->ask("ROWS SELECT COUNT(*) FROM KORVEL.T"), "ROWS 2");
    EXPECT_EQ(codeOf(b->ask("EXEC INSERT INTO KORVEL.T (K, V) VALUES (5, 50)")), 54);
    EXPECT_EQ(codeOf(b->ask("EXEC LOCK TABLE KORVEL.T IN EXCLUSIVE MODE NOWAIT")), 54);
    c->send("EXEC INSERT INTO KORVEL.T (K, V) VALUES (6, 60)");
    EXPECT_FALSE(c->answersWithin(150));
    ASSERT_EQ(a->ask("ROLLBACK"), "OK 0");
    EXPECT_EQ(c->reply(), "OK 1");
    ASSERT_EQ(c->ask("COMMIT"), "OK 0");
    EXPECT_EQ(b->ask("ROWS SELECT K FROM KORVEL.T ORDER BY K"), "ROWS 1;2;6");
}

TEST_F(ServerClerks, ADeadlockEndsOneClerksStatementAndKeepsTheRestOfItsTransaction)
{
    auto a = clerk(5000), b = clerk(5000);
    ASSERT_EQ(a->ask("EXEC UPDATE KORVEL.T SET V = 11 WHERE K = 1"), "OK 1");
    ASSERT_EQ(b->ask("EXEC UPDATE KORVEL.T SET V = 21 WHERE K = 2"), "OK 1");
    a->send("EXEC UPDATE KORVEL.T SET V = 12 WHERE K = 2");
    ASSERT_FALSE(a->answersWithin(50));
    b->send("EXEC UPDATE KORVEL.T SET V = 22 WHERE K = 1");
    // One of them is chosen: its statement ends with ORA-00060, the other still waits.
    Clerk* victim = nullptr;
    Clerk* waiter = nullptr;
    for (int i = 0; i < 40 && !victim; ++i) {
        if (a->answersWithin(25)) victim = a.get(), waiter = b.get();
        else if (b->answersWithin(25)) victim = b.get(), waiter = a.get();
    }
    ASSERT_NE(victim, nullptr) << "no deadlock was found";
    EXPECT_EQ(codeOf(victim->reply()), 60);
    EXPECT_FALSE(waiter->answersWithin(100));
    // Only the statement was undone: the victim's first change commits, then the waiter goes on.
    ASSERT_EQ(victim->ask("COMMIT"), "OK 0");
    EXPECT_EQ(waiter->reply(), "OK 1");
    auto c = clerk();
    EXPECT_EQ(c->ask("ROWS SELECT K, V FROM KORVEL.T ORDER BY K"), victim == a.get() ? "ROWS 1,11;2,20" : "ROWS 1,10;2,21");
    ASSERT_EQ(waiter->ask("COMMIT"), "OK 0");
    EXPECT_EQ(c->ask("ROWS SELECT K, V FROM KORVEL.T ORDER BY K"), victim == a.get() ? "ROWS 1,22;2,21" : "ROWS 1,11;2,12");
}

TEST_F(ServerClerks, SequenceValuesAndTheClockAreTheServersForEveryClerk)
{
    // Two workstations whose clocks are set fourteen hours apart read one date: the server's.
    auto a = clerk(kLockTimeoutMs, QStringLiteral("UTC")), b = clerk(kLockTimeoutMs, QStringLiteral("Pacific/Kiritimati"));
    std::set<qint64> seen;
    for (int i = 0; i < 20; ++i) {
        for (Clerk* c : {a.get(), b.get()}) {
            const QString r = c->ask("ROWS SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL");
            ASSERT_TRUE(r.startsWith("ROWS ")) << r.toStdString();
            EXPECT_TRUE(seen.insert(r.mid(5).toLongLong()).second) << "value given twice: " << r.toStdString();
        }
    }
    // A rolled-back transaction does not give its values back.
    ASSERT_TRUE(a->ask("ROWS SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL").startsWith("ROWS "));
    ASSERT_EQ(a->ask("ROLLBACK"), "OK 0");
    EXPECT_EQ(b->ask("ROWS SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL"), QStringLiteral("ROWS %1").arg(seen.size() + 2));
    const QString clockA = a->ask("ROWS SELECT TO_CHAR(SYSDATE, 'YYYYMMDDHH24MISS') FROM DUAL");
    const QString clockB = b->ask("ROWS SELECT TO_CHAR(SYSDATE, 'YYYYMMDDHH24MISS') FROM DUAL");
    ASSERT_TRUE(clockA.startsWith("ROWS ") && clockB.startsWith("ROWS "));
    const QDateTime ta = QDateTime::fromString(clockA.mid(5), QStringLiteral("yyyyMMddHHmmss"));
    const QDateTime tb = QDateTime::fromString(clockB.mid(5), QStringLiteral("yyyyMMddHHmmss"));
    ASSERT_TRUE(ta.isValid() && tb.isValid()) << clockA.toStdString() << " " << clockB.toStdString();
    EXPECT_LE(std::abs(ta.secsTo(tb)), 2) << clockA.toStdString() << " " << clockB.toStdString();
}

TEST_F(ServerClerks, AClerkKilledInTheMiddleOfASaveLeavesNothingHalfWritten)
{
    const int none = connectedPrograms(server_->uri(), dbName());
    auto a = clerk(), b = clerk(2000);
    const int before = connectedPrograms(server_->uri(), dbName());
    const int eachClerk = (before - none) / 2;
    ASSERT_GT(eachClerk, 0);
    ASSERT_EQ(a->ask("EXEC INSERT INTO KORVEL.T (K, V) VALUES (7, 70)"), "OK 1");
    ASSERT_EQ(a->ask("EXEC UPDATE KORVEL.T SET V = 0 WHERE K = 1"), "OK 1");
    b->send("EXEC UPDATE KORVEL.T SET V = V + 1 WHERE K = 1");
    ASSERT_FALSE(b->answersWithin(100));
    a->kill();
    // The server ends the dead program's transaction: b's waiting change goes on over the old value.
    EXPECT_EQ(b->reply(), "OK 1");
    ASSERT_EQ(b->ask("COMMIT"), "OK 0");
    EXPECT_EQ(b->ask("ROWS SELECT K, V FROM KORVEL.T ORDER BY K"), "ROWS 1,11;2,20");
    for (int i = 0; i < 100 && connectedPrograms(server_->uri(), dbName()) >= before; ++i) QThread::msleep(10);
    EXPECT_EQ(connectedPrograms(server_->uri(), dbName()), before - eachClerk);
}

TEST_F(ServerClerks, ALockTimeoutThatIsNoNumberIsRefusedByName)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_LOCK_TIMEOUT_MS"), QStringLiteral("cinco segundos"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVEL_SERVER_CLERK), {server_->uri()});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(out.contains(QLatin1String("LOCK_TIMEOUT_MS")) && out.contains(QLatin1String("cinco segundos"))) << out.toStdString();
}

// ---- The randomized runs ---------------------------------------------------------------------

// What each clerk may see and do under Oracle's rules: committed rows, each open transaction's own
// changes and locks over them.
struct Model {
    std::map<int, int> committed;
    struct Txn {
        std::map<int, std::optional<int>> writes; // key -> new value, or deleted
        std::set<int> locks;
    };
    std::vector<Txn> txn;
    std::set<qint64> sequence;
    std::vector<qint64> lastValue;

    std::optional<int> visible(int p, int k) const
    {
        const auto w = txn[p].writes.find(k);
        if (w != txn[p].writes.end()) return w->second;
        const auto c = committed.find(k);
        return c == committed.end() ? std::nullopt : std::optional<int>(c->second);
    }
    // Another open transaction holds key k (changed or locked it).
    bool heldByOther(int p, int k) const
    {
        for (size_t q = 0; q < txn.size(); ++q)
            if (int(q) != p && (txn[q].writes.count(k) || txn[q].locks.count(k))) return true;
        return false;
    }
    // Another open transaction inserted k, which is not committed.
    bool insertedByOther(int p, int k) const
    {
        for (size_t q = 0; q < txn.size(); ++q)
            if (int(q) != p && txn[q].writes.count(k) && txn[q].writes.at(k) && !committed.count(k)) return true;
        return false;
    }
    QString table(int p) const
    {
        std::map<int, int> rows = committed;
        for (const auto& [k, v] : txn[p].writes) {
            if (v) rows[k] = *v;
            else rows.erase(k);
        }
        QStringList out;
        for (const auto& [k, v] : rows) out << QStringLiteral("%1,%2").arg(k).arg(v);
        return out.isEmpty() ? QStringLiteral("ROWS") : QStringLiteral("ROWS ") + out.join(QLatin1Char(';'));
    }
};

class ServerClerksModel : public ServerClerks, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ServerClerksModel, EveryStepOfSeveralClerksKeepsOraclesRules)
{
    constexpr int kClerks = 3, kSteps = 160, kKeys = 6;
    const unsigned seed = GetParam();
    std::mt19937 rng(seed);
    std::vector<std::unique_ptr<Clerk>> clerks;
    Model m;
    m.committed = {{1, 10}, {2, 20}};
    for (int i = 0; i < kClerks; ++i) clerks.push_back(clerk());
    m.txn.resize(kClerks);
    m.lastValue.assign(kClerks, 0);
    QStringList steps;
    auto fail = [&](const QString& step, const QString& got, const QString& want) {
        ADD_FAILURE() << "seed " << seed << ", step " << steps.size() << ": " << step.toStdString() << " answered \"" << got.toStdString()
                      << "\", the rules give \"" << want.toStdString() << "\"\nsteps:\n"
                      << steps.join(QLatin1Char('\n')).toStdString();
    };
    int anomalies = 0;
    std::map<QString, int> outcomes;
    auto run = [&](int p, const QString& req) {
        const QString got = clerks[p]->ask(req);
        steps << QStringLiteral("clerk %1: %2 -> %3").arg(p).arg(req, got);
        ++outcomes[got.startsWith(QLatin1String("ERR ")) ? QStringLiteral("ORA-%1").arg(codeOf(got), 5, 10, QLatin1Char('0')) : got.section(QLatin1Char(' '), 0, 0)];
        return got;
    };
    auto expect = [&](int p, const QString& req, const QString& want, const QStringList& alsoAllowed = {}) {
        const QString got = run(p, req);
        const bool ok = want.startsWith(QLatin1String("ERR ")) ? codeOf(got) == want.mid(4).toInt() : got == want;
        if (!ok && !alsoAllowed.contains(got.startsWith(QLatin1String("ERR ")) ? QStringLiteral("ERR %1").arg(codeOf(got)) : got)) {
            ++anomalies;
            fail(req, got, want);
        }
        return got;
    };
    for (int step = 0; step < kSteps && anomalies == 0; ++step) {
        const int p = int(rng() % kClerks);
        const int k = 1 + int(rng() % kKeys);
        Model::Txn& t = m.txn[p];
        const auto mine = m.visible(p, k);
        switch (rng() % 10) {
        case 0: // read
            expect(p, QStringLiteral("ROWS SELECT V FROM KORVEL.T WHERE K = %1").arg(k), mine ? QStringLiteral("ROWS %1").arg(*mine) : QStringLiteral("ROWS"));
            break;
        case 1: { // insert
            const int v = int(rng() % 1000);
            const QString req = QStringLiteral("EXEC INSERT INTO KORVEL.T (K, V) VALUES (%1, %2)").arg(k).arg(v);
            if (t.writes.count(k) || !m.heldByOther(p, k)) {
                if (expect(p, req, mine ? QStringLiteral("ERR 1") : QStringLiteral("OK 1")) == QLatin1String("OK 1")) t.writes[k] = v;
            } else if (m.insertedByOther(p, k) || !mine) {
                expect(p, req, QStringLiteral("ERR 54"));
            } else {
                // The key stands committed, under another's change or lock: a duplicate either way.
                expect(p, req, QStringLiteral("ERR 1"), {QStringLiteral("ERR 54")});
            }
            break;
        }
        case 2:
        case 3: { // increment
            const QString req = QStringLiteral("EXEC UPDATE KORVEL.T SET V = V + 1 WHERE K = %1").arg(k);
            if (!t.writes.count(k) && m.committed.count(k) && m.heldByOther(p, k)) expect(p, req, QStringLiteral("ERR 54"));
            else if (expect(p, req, mine ? QStringLiteral("OK 1") : QStringLiteral("OK 0")) == QLatin1String("OK 1")) t.writes[k] = *mine + 1;
            break;
        }
        case 4: { // delete
            const QString req = QStringLiteral("EXEC DELETE FROM KORVEL.T WHERE K = %1").arg(k);
            if (!t.writes.count(k) && m.committed.count(k) && m.heldByOther(p, k)) expect(p, req, QStringLiteral("ERR 54"));
            else if (expect(p, req, mine ? QStringLiteral("OK 1") : QStringLiteral("OK 0")) == QLatin1String("OK 1")) t.writes[k] = std::nullopt;
            break;
        }
        case 5: { // lock with NOWAIT
            const QString req = QStringLiteral("ROWS SELECT V FROM KORVEL.T WHERE K = %1 FOR UPDATE NOWAIT").arg(k);
            if (!t.writes.count(k) && m.committed.count(k) && m.heldByOther(p, k)) expect(p, req, QStringLiteral("ERR 54"));
            else if (expect(p, req, mine ? QStringLiteral("ROWS %1").arg(*mine) : QStringLiteral("ROWS")).startsWith(QLatin1String("ROWS ")))
                t.locks.insert(k);
            break;
        }
        case 6: { // a new key from the sequence: never given twice, rising for each clerk
            const QString got = run(p, QStringLiteral("ROWS SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL"));
            const qint64 v = got.mid(5).toLongLong();
            if (!got.startsWith(QLatin1String("ROWS ")) || !m.sequence.insert(v).second || v <= m.lastValue[p]) {
                ++anomalies;
                fail(QStringLiteral("NEXTVAL"), got, QStringLiteral("a value never given before"));
            }
            m.lastValue[p] = v;
            break;
        }
        case 7: // the whole table as this clerk sees it
            expect(p, QStringLiteral("ROWS SELECT K, V FROM KORVEL.T ORDER BY K"), m.table(p));
            break;
        case 8: // commit
            if (expect(p, QStringLiteral("COMMIT"), QStringLiteral("OK 0")) == QLatin1String("OK 0")) {
                for (const auto& [key, v] : t.writes) {
                    if (v) m.committed[key] = *v;
                    else m.committed.erase(key);
                }
                t = {};
            }
            break;
        default:
            if (rng() % 4 == 0) { // the program dies with its transaction open, and starts again
                steps << QStringLiteral("clerk %1 killed").arg(p);
                ++outcomes[QStringLiteral("killed")];
                const int before = connectedPrograms(server_->uri(), dbName());
                clerks[p]->kill();
                for (int i = 0; i < 200 && connectedPrograms(server_->uri(), dbName()) >= before; ++i) QThread::msleep(5);
                clerks[p] = clerk();
                t = {};
            } else if (expect(p, QStringLiteral("ROLLBACK"), QStringLiteral("OK 0")) == QLatin1String("OK 0")) {
                t = {};
            }
        }
    }
    // At the end every committed row is there exactly once, and nothing else.
    for (int p = 0; p < kClerks; ++p) expect(p, QStringLiteral("ROLLBACK"), QStringLiteral("OK 0"));
    m.txn.assign(kClerks, {});
    auto fresh = clerk();
    const QString got = fresh->ask("ROWS SELECT K, V FROM KORVEL.T ORDER BY K");
    if (got != m.table(0)) fail(QStringLiteral("the committed table"), got, m.table(0));
    EXPECT_EQ(anomalies, 0);
    QStringList figures;
    for (const auto& [kind, n] : outcomes) figures << QStringLiteral("%1 %2").arg(kind).arg(n);
    std::printf("seed %u: %d steps, %s, anomalies %d\n", seed, int(steps.size()), figures.join(QStringLiteral(", ")).toUtf8().constData(), anomalies);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ServerClerksModel, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

} // namespace
