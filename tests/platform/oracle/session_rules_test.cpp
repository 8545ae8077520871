// Sessions of one database under one rule: a session may not change a row, a unique key value or
// a table that another session's open transaction has changed (ORA-00054 at once), and a rollback
// or the recovery of a dead program's transaction restores exactly or raises, never half.
// The randomized runs check every step against a model of that rule; sessions read each other's
// uncommitted rows (the engine has no read isolation), so the table a session sees is the committed
// rows with every open transaction's own changes over them.
#include "platform/oracle/engine.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_session_rules_test {

using korvel::Variant;
using namespace oracle;
using korvel::test::freshTempDir;

namespace {

constexpr const char* kCreate = "CREATE TABLE KORVEL.T (K NUMBER NOT NULL, V NUMBER, CONSTRAINT PK_T PRIMARY KEY (K))";

// The error code of running `sql`, 0 when it ran.
int codeOf(Session& s, const QString& sql, int* rows = nullptr)
{
    try {
        const int n = s.execute(sql);
        if (rows) *rows = n;
        return 0;
    } catch (const OracleError& e) {
        return e.code();
    }
}

// "K=V" of every row, by key.
QStringList rowsOf(Session& s)
{
    QStringList out;
    auto st = s.prepare("SELECT K, V FROM KORVEL.T ORDER BY K");
    st->execute();
    while (st->next()) out << st->value(0).AsString() + QLatin1Char('=') + (st->value(1).IsNull() ? QStringLiteral("-") : st->value(1).AsString());
    return out;
}

QString integrityOf(sqlite3* db)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) return QStringLiteral("cannot check");
    while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out.join(QLatin1Char(';'));
}

// Runs SQL on the file behind the engine's back, as another tool would.
void rawExec(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

int rawCount(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return -1;
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Ends this process at once, with no destructor and no rollback, as a crash or a kill would.
[[noreturn]] void dieNow()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(3);
}

// A child process that runs `body`, which ends with dieNow() while its sessions are open.
void runAndKill(const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not get as far as its end";
}

class Where : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) path = freshTempDir(QStringLiteral("session_rules")) + QStringLiteral("/korvel.db");
        db = Database::open(GetParam() ? path : QStringLiteral(":memory:"));
        a = db->openSession();
        b = db->openSession();
        a->execute(kCreate);
        for (int k = 1; k <= 3; ++k) a->execute(QStringLiteral("INSERT INTO KORVEL.T VALUES (%1, %2)").arg(k).arg(k * 10));
        a->commit();
    }
    void TearDown() override { EXPECT_EQ(integrityOf(db->handle()), QStringLiteral("ok")); }
    QString path;
    std::shared_ptr<Database> db;
    std::unique_ptr<Session> a, b;
};

// A key that an open transaction took away or gave cannot be taken by another session, so the
// holder's rollback can always put its row back.
TEST_P(Where, AKeyValueAnOpenTransactionChangedIsHeld)
{
    struct Case {
        const char* holder;    // a's change, left open
        const char* other;     // b's statement
        int code;              // what b gets
    };
    const Case cases[] = {
        {"DELETE FROM KORVEL.T WHERE K = 3", "INSERT INTO KORVEL.T VALUES (3, 99)", 54},
        {"UPDATE KORVEL.T SET K = 4 WHERE K = 3", "INSERT INTO KORVEL.T VALUES (3, 99)", 54},
        {"UPDATE KORVEL.T SET K = 4 WHERE K = 3", "UPDATE KORVEL.T SET K = 3 WHERE K = 2", 54},
        {"DELETE FROM KORVEL.T WHERE K = 3", "UPDATE KORVEL.T SET K = 3 WHERE K = 1", 54},
        {"INSERT INTO KORVEL.T VALUES (5, 50)", "INSERT INTO KORVEL.T VALUES (5, 99)", 1},   // a visible duplicate
        {"INSERT INTO KORVEL.T VALUES (5, 50)", "UPDATE KORVEL.T SET V = 0 WHERE K = 5", 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holder) + " / " + c.other);
        const QStringList before = rowsOf(*a);
        ASSERT_EQ(codeOf(*a, c.holder), 0);
        const QStringList held = rowsOf(*b);
        EXPECT_EQ(codeOf(*b, c.other), c.code);
        EXPECT_EQ(rowsOf(*b), held) << "the refused statement changed nothing";
        b->commit();
        a->rollback();
        EXPECT_EQ(rowsOf(*b), before) << "the holder's rollback restored its rows exactly";
    }
    // Once the holder ends, the key is free.
    ASSERT_EQ(codeOf(*a, "DELETE FROM KORVEL.T WHERE K = 3"), 0);
    a->commit();
    EXPECT_EQ(codeOf(*b, "INSERT INTO KORVEL.T VALUES (3, 99)"), 0);
    b->commit();
    EXPECT_EQ(rowsOf(*a), QStringList({"1=10", "2=20", "3=99"}));
}

TEST_P(Where, TruncateAndDropWaitForNoOneButRefuseAnotherSessionsOpenChanges)
{
    const char* holders[] = {
        "DELETE FROM KORVEL.T WHERE K = 2",
        "INSERT INTO KORVEL.T VALUES (7, 70)",
        "UPDATE KORVEL.T SET V = 0 WHERE K = 1",
        "LOCK TABLE KORVEL.T IN EXCLUSIVE MODE NOWAIT",
    };
    for (const char* holder : holders) {
        SCOPED_TRACE(holder);
        ASSERT_EQ(codeOf(*b, holder), 0);
        const QStringList held = rowsOf(*a);
        EXPECT_EQ(codeOf(*a, "TRUNCATE TABLE KORVEL.T"), 54);
        EXPECT_EQ(codeOf(*a, "DROP TABLE KORVEL.T"), 54);
        EXPECT_EQ(rowsOf(*a), held);
        b->rollback();
        EXPECT_EQ(rowsOf(*a), QStringList({"1=10", "2=20", "3=30"}));
    }
    // The truncating session's own open changes are committed first, as any DDL does; the
    // truncation is committed too: a rollback brings nothing back.
    ASSERT_EQ(codeOf(*a, "INSERT INTO KORVEL.T VALUES (8, 80)"), 0);
    EXPECT_EQ(codeOf(*a, "TRUNCATE TABLE KORVEL.T"), 0);
    a->rollback();
    b->rollback();
    EXPECT_EQ(rowsOf(*b), QStringList());
    EXPECT_EQ(codeOf(*b, "INSERT INTO KORVEL.T VALUES (1, 1)"), 0);
    b->rollback();
    EXPECT_EQ(rowsOf(*a), QStringList());
}

// SQLite hands out the rowid after the highest one present: the row another session deleted
// last must not give its rowid away while that session may still put it back.
TEST_P(Where, ARowidAnOpenTransactionFreedIsNotReused)
{
    ASSERT_EQ(codeOf(*a, "DELETE FROM KORVEL.T WHERE K = 3"), 0);
    EXPECT_EQ(codeOf(*b, "INSERT INTO KORVEL.T VALUES (4, 40)"), 0);
    EXPECT_EQ(codeOf(*b, "INSERT INTO KORVEL.T SELECT K + 10, V FROM KORVEL.T WHERE K <= 2"), 0);
    EXPECT_EQ(codeOf(*b, "UPDATE KORVEL.T SET V = 41 WHERE K = 4"), 0) << "the moved row is b's own";
    a->rollback();
    EXPECT_EQ(rowsOf(*b), QStringList({"1=10", "2=20", "3=30", "4=41", "11=10", "12=20"}));
    b->commit();
    // a again frees the highest rowid and b's rows take fresh ones; b's rollback removes only its own.
    ASSERT_EQ(codeOf(*a, "DELETE FROM KORVEL.T WHERE K >= 11"), 0);
    ASSERT_EQ(codeOf(*b, "INSERT INTO KORVEL.T VALUES (20, 200)"), 0);
    b->rollback();
    a->rollback();
    EXPECT_EQ(rowsOf(*a), QStringList({"1=10", "2=20", "3=30", "4=41", "11=10", "12=20"}));
}

// Every form of INSERT, the one row of binds and constants that records its row itself and the
// forms that run functions, conversions, a sequence, a query or a block's loop: the other session
// cannot change the open rows, a savepoint's rollback takes back only what came after it, and the
// rollback restores the table exactly.
TEST_P(Where, EveryFormOfInsertHoldsItsRowsAndRollsBackExactly)
{
    a->execute("CREATE SEQUENCE KORVEL.SQ_T START WITH 50");
    const struct { const char* insert; int rows; } cases[] = {
        {"INSERT INTO KORVEL.T VALUES (:1, :2)", 1},
        {"INSERT INTO KORVEL.T (V, K) VALUES (-7, 5)", 1},
        {"INSERT INTO KORVEL.T VALUES (5, NULL)", 1},
        {"INSERT INTO KORVEL.T VALUES (5, '12,5')", 1},
        {"INSERT INTO KORVEL.T VALUES (5, 1234567890.12345678)", 1},
        {"INSERT INTO KORVEL.T VALUES (5, ABS(-3))", 1},
        {"INSERT INTO KORVEL.T VALUES (KORVEL.SQ_T.NEXTVAL, 1)", 1},
        {"INSERT INTO KORVEL.T SELECT K + 10, V FROM KORVEL.T WHERE K <= 2", 2},
        {"INSERT INTO KORVEL.T SELECT K + 10, V FROM KORVEL.T WHERE 1 = 0", 0},
        {"BEGIN FOR i IN 5 .. 7 LOOP INSERT INTO KORVEL.T VALUES (i, i / 100); END LOOP; END;", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        const QStringList before = rowsOf(*a);
        auto st = a->prepare(QString::fromLatin1(c.insert));
        if (!st->parameterNames().isEmpty()) {
            st->bind(0, 5);
            st->bind(1, 50);
        }
        st->execute();
        const QStringList after = rowsOf(*a);
        EXPECT_EQ(after.size(), before.size() + c.rows);
        EXPECT_EQ(codeOf(*b, "UPDATE KORVEL.T SET V = 0 WHERE K > 3"), c.rows ? 54 : 0) << "a's open rows are held";
        EXPECT_EQ(rowsOf(*b), after);
        a->execute("SAVEPOINT DEPOIS");
        a->execute("INSERT INTO KORVEL.T VALUES (99, 99)");
        a->execute("ROLLBACK TO DEPOIS");
        EXPECT_EQ(rowsOf(*a), after);
        a->rollback();
        EXPECT_EQ(rowsOf(*b), before);
        EXPECT_EQ(codeOf(*b, "UPDATE KORVEL.T SET V = V + 1 WHERE K <= 3"), 0) << "nothing is held after the rollback";
        b->rollback();
    }
}

// A row of plain values is written without the session's settings being taken up (nothing it runs
// reads them): statements of two sessions of different settings, prepared first and run with plain
// rows between them, still convert and show numbers by their own session's.
TEST_P(Where, PlainRowsBetweenSessionsLeaveEachItsSettings)
{
    b->nls().decimalChar = QLatin1Char('.');
    b->nls().groupChar = QLatin1Char(',');
    auto plainA = a->prepare("INSERT INTO KORVEL.T VALUES (:1, :2)");
    auto plainB = b->prepare("INSERT INTO KORVEL.T VALUES (:1, 1)");
    auto textB = b->prepare("INSERT INTO KORVEL.T VALUES (:1, TO_NUMBER('2.5'))");
    auto textA = a->prepare("INSERT INTO KORVEL.T VALUES (:1, TO_NUMBER('3,5'))");
    auto showA = a->prepare("SELECT TO_CHAR(SUM(V) / 10) FROM KORVEL.T");
    auto showB = b->prepare("SELECT TO_CHAR(SUM(V) / 10) FROM KORVEL.T");
    auto run = [](Statement& st, int k) {
        if (!st.parameterNames().isEmpty()) st.bind(0, k);
        if (st.parameterNames().size() > 1) st.bind(1, k * 10);
        st.execute();
        QString shown;
        if (st.isQuery() && st.next()) shown = st.value(0).AsString();
        return shown;
    };
    EXPECT_EQ(run(*showA, 0), QStringLiteral("6"));
    run(*plainA, 5);
    run(*textB, 6);
    run(*plainB, 7);
    EXPECT_EQ(run(*showA, 0), QStringLiteral("11,35"));
    run(*plainA, 8);
    run(*textA, 9);
    run(*plainB, 10);
    EXPECT_EQ(run(*showB, 0), QStringLiteral("19.8"));
    run(*plainA, 11);
    EXPECT_EQ(run(*showA, 0), QStringLiteral("30,8"));
    a->rollback();
    b->rollback();
}

// The same in a table without keys, where each one-row INSERT records its row itself: the row goes
// to a fresh rowid, the deleted row comes back with the rollback, and a second session's open
// insert stays its own (another cannot change it).
TEST_P(Where, ARowidAnOpenTransactionFreedInAKeylessTableIsNotReused)
{
    a->execute("CREATE TABLE KORVEL.SEM_CHAVE (V NUMBER(5))");
    for (int k = 1; k <= 3; ++k) a->execute(QStringLiteral("INSERT INTO KORVEL.SEM_CHAVE VALUES (%1)").arg(k * 10));
    a->commit();
    auto values = [](Session& s) {
        QStringList out;
        auto st = s.prepare("SELECT V FROM KORVEL.SEM_CHAVE ORDER BY V");
        st->execute();
        while (st->next()) out << st->value(0).AsString();
        return out;
    };
    ASSERT_EQ(codeOf(*a, "DELETE FROM KORVEL.SEM_CHAVE WHERE V = 30"), 0);
    EXPECT_EQ(codeOf(*b, "INSERT INTO KORVEL.SEM_CHAVE VALUES (40)"), 0);
    EXPECT_EQ(codeOf(*b, "UPDATE KORVEL.SEM_CHAVE SET V = 41 WHERE V = 40"), 0) << "the moved row is b's own";
    EXPECT_EQ(codeOf(*a, "UPDATE KORVEL.SEM_CHAVE SET V = 0 WHERE V = 41"), 54) << "b's open row is held";
    a->rollback();
    EXPECT_EQ(values(*b), QStringList({"10", "20", "30", "41"}));
    b->rollback();
    EXPECT_EQ(values(*a), QStringList({"10", "20", "30"}));
}

// A rollback that cannot put a row back (here another tool took its key behind the engine's back)
// raises and leaves everything as it was; once the way is clear the same rollback completes.
TEST_P(Where, ARollbackRestoresExactlyOrRaisesAndChangesNothing)
{
    ASSERT_EQ(codeOf(*a, "UPDATE KORVEL.T SET V = 11 WHERE K = 1"), 0);
    ASSERT_EQ(codeOf(*a, "SAVEPOINT SP"), 0);
    ASSERT_EQ(codeOf(*a, "UPDATE KORVEL.T SET V = 21 WHERE K = 2"), 0);
    ASSERT_EQ(codeOf(*a, "DELETE FROM KORVEL.T WHERE K = 3"), 0);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db->handle(), "INSERT INTO \"KORVEL.T\" (K, V) VALUES (3, 99)", nullptr, nullptr, &err), SQLITE_OK) << err;
    EXPECT_EQ(codeOf(*a, "ROLLBACK TO SAVEPOINT SP"), 600);
    EXPECT_EQ(rowsOf(*b), QStringList({"1=11", "2=21", "3=99"})) << "nothing half undone back to the savepoint";
    try {
        a->rollback();
        ADD_FAILURE() << "the rollback reported success";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 600);
    }
    EXPECT_TRUE(a->inTransaction());
    EXPECT_EQ(rowsOf(*b), QStringList({"1=11", "2=21", "3=99"})) << "nothing half undone";
    ASSERT_EQ(sqlite3_exec(db->handle(), "DELETE FROM \"KORVEL.T\" WHERE V = 99", nullptr, nullptr, &err), SQLITE_OK) << err;
    EXPECT_EQ(codeOf(*a, "ROLLBACK TO SAVEPOINT SP"), 0);
    EXPECT_EQ(rowsOf(*b), QStringList({"1=11", "2=20", "3=30"}));
    a->rollback();
    EXPECT_FALSE(a->inTransaction());
    EXPECT_EQ(rowsOf(*b), QStringList({"1=10", "2=20", "3=30"}));
}

// Two transactions each holding many rows, scattered and in runs: every row is held by the one that
// changed it, a refused statement holds nothing, and a transaction's end frees exactly its own.
TEST_P(Where, ManyRowsHeldByTwoTransactionsStayApart)
{
    auto ins = a->prepare("INSERT INTO KORVEL.T VALUES (:K, :V)");
    for (int k = 10; k < 2010; ++k) {
        ins->bind("K", k);
        ins->bind("V", k);
        ins->execute();
    }
    a->commit();
    int rows = 0;
    ASSERT_EQ(codeOf(*a, "UPDATE KORVEL.T SET V = 0 WHERE MOD(K, 7) = 0", &rows), 0);
    ASSERT_EQ(rows, 286);
    for (int k = 5000; k < 5200; ++k) ASSERT_EQ(codeOf(*b, QStringLiteral("INSERT INTO KORVEL.T VALUES (%1, 1)").arg(k)), 0);
    struct Case {
        Session* who;
        const char* sql;
        int code;
    };
    const Case cases[] = {
        {b.get(), "UPDATE KORVEL.T SET V = 1 WHERE K = 14", 54},
        {b.get(), "UPDATE KORVEL.T SET V = 1 WHERE K = 15", 0},
        {b.get(), "DELETE FROM KORVEL.T WHERE K = 2002", 54},
        {b.get(), "UPDATE KORVEL.T SET V = 1 WHERE K IN (16, 21)", 54},
        {a.get(), "UPDATE KORVEL.T SET V = 2 WHERE K = 16", 0},   // b's refused statement took nothing
        {a.get(), "UPDATE KORVEL.T SET V = 2 WHERE K = 5100", 54},
        {a.get(), "DELETE FROM KORVEL.T WHERE K = 5199", 54},
        {a.get(), "DELETE FROM KORVEL.T WHERE K = 5000", 54},
        {b.get(), "UPDATE KORVEL.T SET V = 2 WHERE K = 5100", 0},
        {a.get(), "UPDATE KORVEL.T SET V = 2 WHERE K = 15", 54},
    };
    for (const Case& c : cases) EXPECT_EQ(codeOf(*c.who, c.sql), c.code) << c.sql;
    b->rollback();
    EXPECT_EQ(codeOf(*a, "UPDATE KORVEL.T SET V = 3 WHERE K = 15"), 0) << "b's rows are free once it ends";
    EXPECT_EQ(codeOf(*b, "UPDATE KORVEL.T SET V = 3 WHERE K = 14"), 54) << "a's are still held";
    a->commit();
    EXPECT_EQ(codeOf(*b, "UPDATE KORVEL.T SET V = 4 WHERE K = 14"), 0);
    b->commit();
    EXPECT_EQ(a->selectValue("SELECT COUNT(*) FROM KORVEL.T WHERE K >= 5000").AsInteger(), 0);
    EXPECT_EQ(a->selectValue("SELECT COUNT(*) FROM KORVEL.T WHERE V = 0").AsInteger(), 285);
    EXPECT_EQ(a->selectValue("SELECT V FROM KORVEL.T WHERE K = 16").AsInteger(), 2);
}

INSTANTIATE_TEST_SUITE_P(Sessions, Where, ::testing::Values(false, true), [](const auto& info) { return info.param ? "OnAFile" : "InMemory"; });

// The recovery of a dead program's transaction either restores exactly or refuses the file,
// leaving it as it was for a later open.
TEST(SessionRecovery, RestoresExactlyOrRefusesTheFileAndChangesNothing)
{
    const QString path = freshTempDir(QStringLiteral("session_recovery")) + QStringLiteral("/korvel.db");
    {
        auto s = Database::open(path)->openSession();
        s->execute(kCreate);
        for (int k = 1; k <= 3; ++k) s->execute(QStringLiteral("INSERT INTO KORVEL.T VALUES (%1, %2)").arg(k).arg(k * 10));
        s->commit();
    }
    runAndKill([&] {
        auto db = Database::open(path);
        auto s = db->openSession();
        s->execute("UPDATE KORVEL.T SET V = 11 WHERE K = 1");
        s->execute("DELETE FROM KORVEL.T WHERE K = 3");
        // Another session's COMMIT writes the open work to the file with its undo entries.
        db->openSession()->commit();
        dieNow();
    });
    rawExec(path, "INSERT INTO \"KORVEL.T\" (K, V) VALUES (3, 99)");
    try {
        Database::open(path);
        ADD_FAILURE() << "the file opened with a transaction it could not undo";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 1157);
    }
    EXPECT_EQ(rawCount(path, "SELECT COUNT(*) FROM \"KORVEL.T\" WHERE K = 1 AND V = 11"), 1) << "nothing half undone";
    EXPECT_GT(rawCount(path, "SELECT COUNT(*) FROM \"KRV$UNDO\""), 0) << "the dead program's work is still listed";
    rawExec(path, "DELETE FROM \"KORVEL.T\" WHERE V = 99");
    auto db = Database::open(path);
    auto s = db->openSession();
    EXPECT_EQ(rowsOf(*s), QStringList({"1=10", "2=20", "3=30"}));
    EXPECT_EQ(integrityOf(db->handle()), QStringLiteral("ok"));
}

// A dead program's undo log that the disk damaged (an entry missing, cut short, changed) is checked
// whole before any of it is applied: the file stays unopened and as it was, never half undone.
TEST(SessionRecovery, ADamagedUndoLogLeavesTheFileUnopenedAndNothingHalfUndone)
{
    const QString dir = freshTempDir(QStringLiteral("session_damaged_log"));
    const QString path = dir + QStringLiteral("/korvel.db");
    {
        auto s = Database::open(path)->openSession();
        s->execute(kCreate);
        for (int k = 1; k <= 400; ++k) s->execute(QStringLiteral("INSERT INTO KORVEL.T VALUES (%1, %1)").arg(k));
        s->commit();
    }
    runAndKill([&] {
        auto db = Database::open(path);
        auto s = db->openSession();
        s->execute("UPDATE KORVEL.T SET V = V + 1000");
        db->openSession()->commit();   // the open work reaches the file with its 400 undo entries
        dieNow();
    });
    ASSERT_EQ(rawCount(path, "SELECT COUNT(*) FROM \"KRV$UNDO\""), 400);
    const char* const damages[] = {
        "DELETE FROM \"KRV$UNDO\" WHERE SEQ = 200",
        "DELETE FROM \"KRV$UNDO\" WHERE SEQ = 0",
        "UPDATE \"KRV$UNDO\" SET VALS = substr(VALS, 1, length(VALS) - 3) WHERE SEQ = 150",
        "UPDATE \"KRV$UNDO\" SET VALS = zeroblob(length(VALS)) WHERE SEQ = 10",
        "UPDATE \"KRV$UNDO\" SET VALS = (SELECT VALS FROM \"KRV$UNDO\" WHERE SEQ = 5) WHERE SEQ = 6",
        "UPDATE \"KRV$UNDO\" SET OLDKEY = OLDKEY + 1, NEWKEY = NEWKEY + 1 WHERE SEQ = 300",
        "UPDATE \"KRV$UNDO\" SET OP = 99 WHERE SEQ = 7",
        "UPDATE \"KRV$UNDO\" SET TBL = 'KORVEL.NAO' WHERE SEQ = 8",
        "UPDATE \"KRV$UNDO\" SET N = N + 1 WHERE SEQ = 9",
        "UPDATE \"KRV$UNDO\" SET TBL = NULL WHERE SEQ = 399",
        // A damaged database name would file the whole session as waiting for a link, its rows kept.
        "UPDATE \"KRV$UNDO\" SET DB = 'LINK_MASTER' WHERE SEQ = 11",
        "UPDATE \"KRV$UNDO\" SET DB = 'LINK_NADA', CHK = NULL WHERE SEQ = 12",
    };
    int variant = 0;
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        const QString copy = dir + QStringLiteral("/copy%1.db").arg(++variant);
        for (const char* suffix : {"", "-wal"}) {
            if (QFile::exists(path + QLatin1String(suffix))) {
                ASSERT_TRUE(QFile::copy(path + QLatin1String(suffix), copy + QLatin1String(suffix)));
            }
        }
        rawExec(copy, QString::fromUtf8(damage));
        try {
            Database::open(copy);
            ADD_FAILURE() << "the file opened over a damaged undo log";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), 1157);
            EXPECT_TRUE(e.message().contains(QLatin1String("undo log"))) << e.message().toStdString();
        }
        EXPECT_EQ(rawCount(copy, "SELECT COUNT(*) FROM \"KORVEL.T\" WHERE V > 1000"), 400) << "nothing half undone";
        EXPECT_GT(rawCount(copy, "SELECT COUNT(*) FROM \"KRV$UNDO\""), 0) << "the log is kept";
    }
    // The log as it was written restores every row.
    auto db = Database::open(path);
    EXPECT_EQ(db->openSession()->selectValue("SELECT COUNT(*) FROM KORVEL.T WHERE V = K").AsInteger(), 400);
}

// What makes the shared transaction durable (another session's COMMIT or ROLLBACK, a sequence value
// drawn) writes the undo entries of every transaction still open with it: a program killed after
// that loses exactly its open work.
TEST(SessionRecovery, AnOpenTransactionMadeDurableByAnotherIsUndoneAfterAKill)
{
    const char* durableBy[] = {"COMMIT", "ROLLBACK", "SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL"};
    for (const char* other : durableBy) {
        SCOPED_TRACE(other);
        const QString path = freshTempDir(QStringLiteral("session_durable")) + QStringLiteral("/korvel.db");
        {
            auto s = Database::open(path)->openSession();
            s->execute(kCreate);
            s->execute("CREATE SEQUENCE KORVEL.SQ_T START WITH 1");
            for (int k = 1; k <= 3; ++k) s->execute(QStringLiteral("INSERT INTO KORVEL.T VALUES (%1, %2)").arg(k).arg(k * 10));
            s->commit();
        }
        runAndKill([&] {
            auto db = Database::open(path);
            auto s = db->openSession();
            auto o = db->openSession();
            s->execute("UPDATE KORVEL.T SET V = 11 WHERE K = 1");
            s->execute("INSERT INTO KORVEL.T VALUES (4, 40)");
            o->execute("UPDATE KORVEL.T SET V = 22 WHERE K = 2");
            auto st = o->prepare(QString::fromLatin1(other));
            st->execute();
            while (st->next()) {
            }
            s->execute("DELETE FROM KORVEL.T WHERE K = 3");   // after: only in the lost part
            dieNow();
        });
        EXPECT_GT(rawCount(path, "SELECT COUNT(*) FROM \"KRV$UNDO\""), 0) << "the open work reached the file with its undo entries";
        EXPECT_EQ(rawCount(path, "SELECT COUNT(*) FROM \"KORVEL.T\" WHERE K = 4"), 1) << "the open work reached the file";
        auto db = Database::open(path);
        auto s = db->openSession();
        const QString two = QString::fromLatin1(other) == QLatin1String("COMMIT") ? QStringLiteral("2=22") : QStringLiteral("2=20");
        EXPECT_EQ(rowsOf(*s), QStringList({"1=10", two, "3=30"}));
        EXPECT_EQ(rawCount(path, "SELECT COUNT(*) FROM \"KRV$UNDO\""), 0);
        EXPECT_EQ(integrityOf(db->handle()), QStringLiteral("ok"));
    }
}

// ------------------------------------------------------------------ randomized sessions

// What the engine promises, kept apart from it: committed rows, and for each session the rows its
// open transaction changed (its own view over them) and what it holds.
struct Model {
    struct Row {
        int k, v;
        bool operator==(const Row&) const = default;
    };
    using Overlay = std::map<int, std::optional<Row>>;   // row id -> its value now, none when deleted
    struct Sess {
        Overlay overlay;
        std::set<int> rows, keys;                         // held until the transaction ends
        std::vector<std::pair<std::string, Overlay>> savepoints;
        bool open() const { return !rows.empty() || !keys.empty(); }
    };
    std::map<int, Row> committed;
    std::vector<Sess> sessions;
    int nextId = 1;

    std::map<int, Row> visible() const
    {
        std::map<int, Row> out = committed;
        for (const Sess& s : sessions)
            for (const auto& [id, row] : s.overlay) {
                if (row) out[id] = *row;
                else out.erase(id);
            }
        return out;
    }
    bool rowHeldByOther(int si, int id) const
    {
        for (int o = 0; o < int(sessions.size()); ++o)
            if (o != si && sessions[o].rows.count(id)) return true;
        return false;
    }
    bool keyHeldByOther(int si, int k) const
    {
        for (int o = 0; o < int(sessions.size()); ++o)
            if (o != si && sessions[o].keys.count(k)) return true;
        return false;
    }
    void change(int si, int id, std::optional<Row> row)
    {
        sessions[si].overlay[id] = row;
        sessions[si].rows.insert(id);
    }
    void commit(int si)
    {
        Sess& s = sessions[si];
        for (const auto& [id, row] : s.overlay) {
            if (row) committed[id] = *row;
            else committed.erase(id);
        }
        s = Sess();
    }
    void rollback(int si) { sessions[si] = Sess(); }

    // What a statement does: rows affected, or the error code; applied to the model when it runs.
    struct Outcome {
        int code = 0, rows = 0;
    };
    // UPDATE ... SET V = V + dv (or DELETE) of every row with lo <= K <= hi.
    Outcome range(int si, int lo, int hi, std::optional<int> dv)
    {
        std::vector<std::pair<int, Row>> hit;
        for (const auto& [id, row] : visible())
            if (row.k >= lo && row.k <= hi) hit.emplace_back(id, row);
        for (const auto& [id, row] : hit)
            if (rowHeldByOther(si, id) || (!dv && keyHeldByOther(si, row.k))) return {54, 0};
        for (const auto& [id, row] : hit) {
            if (dv) {
                change(si, id, Row{row.k, row.v + *dv});
            } else {
                change(si, id, std::nullopt);
                sessions[si].keys.insert(row.k);
            }
        }
        return {0, int(hit.size())};
    }
    Outcome insert(int si, int k, int v)
    {
        for (const auto& [id, row] : visible())
            if (row.k == k) return {1, 0};
        if (keyHeldByOther(si, k)) return {54, 0};
        change(si, nextId++, Row{k, v});
        sessions[si].keys.insert(k);
        return {0, 1};
    }
    Outcome setKey(int si, int k, int k2)
    {
        std::optional<std::pair<int, Row>> hit;
        bool duplicate = false;
        for (const auto& [id, row] : visible()) {
            if (row.k == k) hit.emplace(id, row);
            if (row.k == k2 && k2 != k) duplicate = true;
        }
        if (!hit) return {0, 0};
        if (duplicate) return {1, 0};   // the unique index speaks before the row lock
        if (rowHeldByOther(si, hit->first)) return {54, 0};
        if (k2 != k && (keyHeldByOther(si, k) || keyHeldByOther(si, k2))) return {54, 0};
        change(si, hit->first, Row{k2, hit->second.v});
        if (k2 != k) {
            sessions[si].keys.insert(k);
            sessions[si].keys.insert(k2);
        }
        return {0, 1};
    }
    Outcome truncate(int si)
    {
        commit(si);
        for (int o = 0; o < int(sessions.size()); ++o)
            if (o != si && sessions[o].open()) return {54, 0};
        committed.clear();
        return {0, 0};
    }
};

QString describe(const std::map<int, Model::Row>& rows)
{
    std::map<int, int> byKey;
    for (const auto& [id, row] : rows) byKey[row.k] = row.v;
    QStringList out;
    for (const auto& [k, v] : byKey) out << QStringLiteral("%1=%2").arg(k).arg(v);
    return out.join(QLatin1Char(','));
}

QString describe(Session& s) { return rowsOf(s).join(QLatin1Char(',')); }

// One run of random steps on `db`'s sessions. Returns an empty string, or what went wrong.
class Run {
public:
    Run(std::mt19937& rng, Model& model) : rng_(rng), m_(model) {}

    // A DML statement and what the model says it does (applied to the model).
    std::pair<QString, Model::Outcome> dml(int si)
    {
        const int k = pick(1, 8), v = pick(0, 99);
        switch (pick(0, 6)) {
        case 0:
        case 1: return {QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (%1, %2)").arg(k).arg(v), m_.insert(si, k, v)};
        case 2: return {QStringLiteral("UPDATE KORVEL.T SET V = V + %1 WHERE K = %2").arg(v).arg(k), m_.range(si, k, k, v)};
        case 3: {
            const int k2 = pick(1, 8);
            return {QStringLiteral("UPDATE KORVEL.T SET K = %1 WHERE K = %2").arg(k2).arg(k), m_.setKey(si, k, k2)};
        }
        case 4: return {QStringLiteral("DELETE FROM KORVEL.T WHERE K = %1").arg(k), m_.range(si, k, k, std::nullopt)};
        case 5: {
            const int hi = std::min(8, k + pick(0, 3));
            return {QStringLiteral("UPDATE KORVEL.T SET V = V + 1 WHERE K BETWEEN %1 AND %2").arg(k).arg(hi), m_.range(si, k, hi, 1)};
        }
        default: {
            const int hi = std::min(8, k + pick(0, 2));
            return {QStringLiteral("DELETE FROM KORVEL.T WHERE K BETWEEN %1 AND %2").arg(k).arg(hi), m_.range(si, k, hi, std::nullopt)};
        }
        }
    }

    // Runs one random step on session si; empty when the engine did what the model says.
    QString step(Session& s, int si)
    {
        const int what = pick(0, 99);
        QString sql;
        Model::Outcome expected;
        bool checkRows = true;
        if (what < 50) {
            auto [text, outcome] = dml(si);
            sql = text;
            expected = outcome;
        } else if (what < 60) {
            sql = QStringLiteral("COMMIT");
            m_.commit(si);
            checkRows = false;
        } else if (what < 68) {
            sql = QStringLiteral("ROLLBACK");
            m_.rollback(si);
            checkRows = false;
        } else if (what < 71) {
            sql = QStringLiteral("TRUNCATE TABLE KORVEL.T");
            expected = m_.truncate(si);
            checkRows = false;
        } else if (what < 76) {
            const std::string name = "SP" + std::to_string(pick(1, 2));
            sql = QStringLiteral("SAVEPOINT %1").arg(QString::fromStdString(name));
            auto& sp = m_.sessions[si].savepoints;
            sp.erase(std::remove_if(sp.begin(), sp.end(), [&](const auto& p) { return p.first == name; }), sp.end());
            sp.emplace_back(name, m_.sessions[si].overlay);
            checkRows = false;
        } else if (what < 81) {
            const std::string name = "SP" + std::to_string(pick(1, 2));
            sql = QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(QString::fromStdString(name));
            auto& sp = m_.sessions[si].savepoints;
            auto it = std::find_if(sp.begin(), sp.end(), [&](const auto& p) { return p.first == name; });
            if (it == sp.end()) {
                expected.code = 1086;
            } else {
                m_.sessions[si].overlay = it->second;   // what it holds stays held
                sp.erase(it + 1, sp.end());
            }
            checkRows = false;
        } else {
            sql = block(si, expected);
            checkRows = false;
        }
        int rows = 0;
        const int code = codeOf(s, sql, &rows);
        tally[sql.section(QLatin1Char(' '), 0, 0).simplified() + QLatin1Char(':') + QString::number(code)]++;
        if (code != expected.code || (checkRows && code == 0 && rows != expected.rows))
            return QStringLiteral("session %1: %2 gave code %3 (%4 rows), the model says %5 (%6 rows)")
                .arg(si).arg(sql).arg(code).arg(rows).arg(expected.code).arg(expected.rows);
        return QString();
    }

    // A PL/SQL block of a few statements, some inside a handler that swallows their error, maybe
    // a COMMIT among them. An unhandled error undoes the block since its start or its COMMIT.
    QString block(int si, Model::Outcome& expected)
    {
        QString text = QStringLiteral("BEGIN\n");
        Model::Sess start = m_.sessions[si];
        const int n = pick(1, 3);
        for (int i = 0; i < n; ++i) {
            if (pick(0, 5) == 0) {
                text += QStringLiteral("  COMMIT;\n");
                if (!expected.code) {
                    m_.commit(si);
                    start = m_.sessions[si];
                }
                continue;
            }
            const bool handled = pick(0, 2) == 0;
            Model::Sess before = m_.sessions[si];
            auto [sql, outcome] = expected.code ? std::pair<QString, Model::Outcome>{dmlText(), {}} : dml(si);
            text += handled ? QStringLiteral("  BEGIN %1; EXCEPTION WHEN OTHERS THEN NULL; END;\n").arg(sql) : QStringLiteral("  %1;\n").arg(sql);
            if (expected.code || !outcome.code) continue;
            if (handled) continue;   // the failed statement changed nothing
            expected.code = outcome.code;
            // The block's work since its start is undone; what it holds stays held.
            Model::Sess& s = m_.sessions[si];
            s.overlay = start.overlay;
            s.savepoints = start.savepoints;
        }
        return text + QStringLiteral("END;");
    }

    // A statement that never runs (after the block's error), drawn so the sequence stays the same.
    QString dmlText()
    {
        Model copy = m_;
        Run other(rng_, copy);
        return other.dml(0).first;
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // How often each kind of statement ended with each code ("DELETE:54").
    std::map<QString, int> tally;

private:
    std::mt19937& rng_;
    Model& m_;
};

// Steps over the sessions; after each, the table is the model's and the file is sound. Empty, or
// what went wrong (with the step).
QString runSteps(Database& db, std::vector<std::unique_ptr<Session>>& sessions, Model& model, std::mt19937& rng, int steps, bool mayClose,
                 std::map<QString, int>* tally = nullptr)
{
    Run run(rng, model);
    struct Keep { Run& r; std::map<QString, int>* t; ~Keep() { if (t) for (const auto& [k, n] : r.tally) (*t)[k] += n; } } keep{run, tally};
    for (int i = 0; i < steps; ++i) {
        const int si = run.pick(0, int(sessions.size()) - 1);
        if (mayClose && run.pick(0, 99) == 0) {
            // A session that ends with its transaction open rolls it back.
            sessions[si].reset();
            model.rollback(si);
            sessions[si] = db.openSession();
            continue;
        }
        const QString wrong = run.step(*sessions[si], si);
        if (!wrong.isEmpty()) return QStringLiteral("step %1: %2").arg(i).arg(wrong);
        const QString seen = describe(*sessions[0]), want = describe(model.visible());
        if (seen != want) return QStringLiteral("step %1: the table is [%2], the model says [%3]").arg(i).arg(seen, want);
        const QString integrity = integrityOf(db.handle());
        if (integrity != QLatin1String("ok")) return QStringLiteral("step %1: integrity check: %2").arg(i).arg(integrity);
    }
    return QString();
}

constexpr unsigned kSeed = 20261217;

TEST(RandomSessions, InMemoryEveryStepIsWhatTheRulePromises)
{
    std::map<QString, int> tally;
    for (unsigned round = 0; round < 6; ++round) {
        const unsigned seed = kSeed + round;
        std::mt19937 rng(seed);
        auto db = Database::open(QStringLiteral(":memory:"));
        auto first = db->openSession();
        first->execute(kCreate);
        Model model;
        const int count = 2 + int(round % 2);
        model.sessions.resize(count);
        std::vector<std::unique_ptr<Session>> sessions;
        sessions.push_back(std::move(first));
        while (int(sessions.size()) < count) sessions.push_back(db->openSession());
        const QString wrong = runSteps(*db, sessions, model, rng, 1500, true, &tally);
        ASSERT_TRUE(wrong.isEmpty()) << "seed " << seed << ", " << count << " sessions, " << wrong.toStdString();
    }
    // The runs met every outcome the rule has, not only the easy ones.
    for (const char* seen : {"INSERT:0", "INSERT:1", "INSERT:54", "UPDATE:0", "UPDATE:1", "UPDATE:54", "DELETE:0", "DELETE:54",
                             "TRUNCATE:0", "TRUNCATE:54", "BEGIN:0", "BEGIN:1", "BEGIN:54", "ROLLBACK:0", "ROLLBACK:1086", "SAVEPOINT:0"})
        EXPECT_GT(tally[QString::fromLatin1(seen)], 0) << seen;
}

// On a file the sessions run in a child process that kills itself between random steps; the next
// owner recovers exactly the committed rows, and the next child goes on from there.
TEST(RandomSessions, OnAFileKillsRecoverExactlyTheCommittedRows)
{
    const QString path = freshTempDir(QStringLiteral("random_sessions")) + QStringLiteral("/korvel.db");
    {
        auto s = Database::open(path)->openSession();
        s->execute(kCreate);
    }
    const QString report = freshTempDir(QStringLiteral("random_sessions_report")) + QStringLiteral("/report.txt");
    Model model;
    int openAtKill = 0;
    for (unsigned round = 0; round < 16; ++round) {
        const unsigned seed = kSeed + 100 + round;
        const int count = 2 + int(round % 2);
        QFile::remove(report);
        const pid_t pid = ::fork();
        if (pid == 0) {
            auto tell = [&](const QString& what) {
                QFile out(report);
                if (out.open(QIODevice::WriteOnly)) out.write(what.toUtf8());
            };
            try {
                std::mt19937 rng(seed);
                const int steps = std::uniform_int_distribution<int>(100, 200)(rng);
                auto db = Database::open(path);
                std::vector<std::unique_ptr<Session>> sessions;
                model.sessions.assign(count, Model::Sess());
                for (int i = 0; i < count; ++i) sessions.push_back(db->openSession());
                const QString wrong = runSteps(*db, sessions, model, rng, steps, false);
                int open = 0;
                for (const auto& s : model.sessions) open += s.open() ? 1 : 0;
                tell(wrong.isEmpty() ? QStringLiteral("ok\n%1\n%2").arg(describe(model.committed)).arg(open) : QStringLiteral("wrong\n") + wrong);
                dieNow();   // the sessions still open, their transactions with them
            } catch (const std::exception& e) {
                tell(QStringLiteral("wrong\nexception: ") + QString::fromUtf8(e.what()));
            }
            dieNow();
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "seed " << seed;
        QFile in(report);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "seed " << seed;
        const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.value(0), QStringLiteral("ok")) << "seed " << seed << ", " << count << " sessions, " << lines.value(1).toStdString();
        const QString committed = lines.value(1);
        openAtKill += lines.value(2).toInt();
        {
            auto db = Database::open(path);
            auto s = db->openSession();
            ASSERT_EQ(describe(*s), committed) << "seed " << seed << ": the recovered rows are not the committed ones";
            ASSERT_EQ(integrityOf(db->handle()), QStringLiteral("ok")) << "seed " << seed;
            ASSERT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL.T").AsInteger(), committed.isEmpty() ? 0 : committed.count(QLatin1Char(',')) + 1);
        }
        ASSERT_EQ(rawCount(path, "SELECT COUNT(*) FROM \"KRV$UNDO\""), 0) << "seed " << seed;
        // The next child starts from the committed rows.
        model = Model();
        for (const QString& kv : committed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList p = kv.split(QLatin1Char('='));
            model.committed[model.nextId++] = Model::Row{p[0].toInt(), p[1].toInt()};
        }
    }
    EXPECT_GT(openAtKill, 3) << "the kills found open transactions to recover";
}

} // namespace

} // namespace oracle_session_rules_test
