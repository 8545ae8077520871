// An UPDATE's undo keeps the old values of the columns it writes only: what else changes in the
// same rows (a trigger's statement, a routine its SET list calls, another statement of the
// transaction) is undone from its own entries, so ROLLBACK, a rolled-back block, ROLLBACK TO
// SAVEPOINT and the recovery of a killed program give back every row exactly, rowid, types and all.
#include "platform/oracle/engine.h"

#include "test_support.h"

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_undo_columns_test {

using korvel::Variant;
using namespace oracle;
using korvel::test::freshTempDir;

namespace {

// The table as SQLite holds it: every row's rowid, and each value with its storage class.
QString dump(sqlite3* db)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid, quote(K), typeof(V) || ':' || quote(V), quote(SITUACAO), quote(OBS), typeof(ALTERADO) || ':' || quote(ALTERADO)"
                       " FROM \"KORVEL.NOTA\" ORDER BY rowid",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        out << row.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return out.join(QLatin1Char('\n'));
}

// Invoices whose values mix integers, fractions, texts and Nulls; a trigger stamps every row an
// UPDATE changes, and KORVEL.MARCA(k), called per row, marks the row after k and gives k * 100.
void createTable(Session& s)
{
    s.execute("CREATE TABLE KORVEL.NOTA (K NUMBER(6) NOT NULL, V NUMBER(15,2), SITUACAO CHAR(1), OBS VARCHAR2(40), ALTERADO DATE,"
              " CONSTRAINT PK_NOTA PRIMARY KEY (K))");
    s.execute("INSERT INTO KORVEL.NOTA VALUES (1, 10, 'A', 'primeira', NULL)");
    s.execute("INSERT INTO KORVEL.NOTA VALUES (2, 20.5, NULL, NULL, TO_DATE('01/02/2026', 'DD/MM/YYYY'))");
    s.execute("INSERT INTO KORVEL.NOTA VALUES (3, NULL, 'F', 'terceira', NULL)");
    s.execute("INSERT INTO KORVEL.NOTA VALUES (4, 0.01, 'A', '', TO_DATE('03/02/2026 10:30', 'DD/MM/YYYY HH24:MI'))");
    s.commit();
}

void registerRoutines(Database& db)
{
    db.registry().addTrigger(QStringLiteral("KORVEL.NOTA"), [](Session& ses, TriggerEvent ev, const QString& rowid) {
        if (ev != TriggerEvent::Update) return;
        ses.execute("UPDATE KORVEL.NOTA SET ALTERADO = TO_DATE('28/12/2026', 'DD/MM/YYYY'), OBS = 'revista' WHERE ROWID = :R AND K = 3"
                    " AND (OBS IS NULL OR OBS <> 'revista')",
                    {{"R", rowid}});
    });
    db.registry().addFunction(
        QStringLiteral("KORVEL.MARCA"),
        [](Session& ses, const std::vector<Variant>& a) {
            ses.execute("UPDATE KORVEL.NOTA SET OBS = 'marcada', SITUACAO = 'M' WHERE K = :K + 1", {{"K", a[0]}});
            return Variant(a[0].AsInteger() * 100);
        },
        ColumnType::Number, 1);
}

// What each case runs in one open transaction before it is rolled back (statements that fail are
// part of the case: their own undo runs first).
struct Case {
    const char* name;
    std::vector<const char*> statements;
};

const Case kCases[] = {
    {"the written columns", {"UPDATE KORVEL.NOTA SET V = V * 2, SITUACAO = 'X'"}},
    {"two statements, other columns of one row", {"UPDATE KORVEL.NOTA SET OBS = NULL WHERE K = 1", "UPDATE KORVEL.NOTA SET V = 7 WHERE K = 1"}},
    {"the key", {"UPDATE KORVEL.NOTA SET K = K + 10 WHERE K <= 2", "UPDATE KORVEL.NOTA SET K = 1 WHERE K = 11"}},
    {"a trigger's statement on other columns", {"UPDATE KORVEL.NOTA SET V = 5 WHERE K >= 3"}},
    {"a routine of the SET list on other columns", {"UPDATE KORVEL.NOTA SET V = KORVEL.MARCA(K) WHERE K IN (1, 3)"}},
    {"a failed statement after a good one", {"UPDATE KORVEL.NOTA SET OBS = 'x' WHERE K = 2", "UPDATE KORVEL.NOTA SET V = 1 / (K - 2)"}},
    {"a first statement that fails past its first row", {"UPDATE KORVEL.NOTA SET V = V + 1 / (K - 2)", "UPDATE KORVEL.NOTA SET OBS = 'depois' WHERE K = 1"}},
    {"a block that fails after a statement",
     {"UPDATE KORVEL.NOTA SET OBS = 'fora' WHERE K = 3",
      "BEGIN UPDATE KORVEL.NOTA SET SITUACAO = 'B'; UPDATE KORVEL.NOTA SET OBS = 'bloco' WHERE K = 4; UPDATE KORVEL.NOTA SET V = 1 / 0; END;"}},
    {"a block whose inner failure is handled",
     {"BEGIN UPDATE KORVEL.NOTA SET SITUACAO = 'B'; BEGIN UPDATE KORVEL.NOTA SET OBS = 'bloco' WHERE K = 4; UPDATE KORVEL.NOTA SET V = 1 / 0;"
      " EXCEPTION WHEN OTHERS THEN NULL; END; END;"}},
    {"a row deleted after its update", {"UPDATE KORVEL.NOTA SET OBS = 'antes' WHERE K = 2", "DELETE FROM KORVEL.NOTA WHERE K = 2"}},
};

void runCase(Session& s, const Case& c)
{
    for (const char* sql : c.statements) {
        try {
            s.execute(sql);
        } catch (const OracleError&) {
            // Refused: the statement (or the block) left nothing of its own.
        }
    }
}

class UndoOfColumns : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) path = freshTempDir(QStringLiteral("undo_columns")) + QStringLiteral("/korvel.db");
        db = Database::open(GetParam() ? path : QStringLiteral(":memory:"));
        s = db->openSession();
        createTable(*s);
        registerRoutines(*db);
    }
    QString path;
    std::shared_ptr<Database> db;
    std::unique_ptr<Session> s;
};

TEST_P(UndoOfColumns, RollbackGivesBackEveryRowExactly)
{
    const QString before = dump(db->handle());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        runCase(*s, c);
        EXPECT_NE(dump(db->handle()), before) << "the case changed nothing to undo";
        s->rollback();
        EXPECT_EQ(dump(db->handle()), before);
    }
}

TEST_P(UndoOfColumns, RollbackToASavepointKeepsWhatCameBefore)
{
    s->execute("UPDATE KORVEL.NOTA SET OBS = 'antes' WHERE K = 1");
    const QString atSavepoint = dump(db->handle());
    s->execute("SAVEPOINT A");
    s->execute("UPDATE KORVEL.NOTA SET V = KORVEL.MARCA(K), SITUACAO = 'S' WHERE K = 1");
    s->execute("UPDATE KORVEL.NOTA SET V = 9 WHERE K = 3");
    s->execute("ROLLBACK TO A");
    EXPECT_EQ(dump(db->handle()), atSavepoint);
    s->commit();
    EXPECT_EQ(s->selectValue("SELECT OBS FROM KORVEL.NOTA WHERE K = 1").AsString(), QStringLiteral("antes"));
}

// Transactions of thousands of rows one after another, each rolled back exactly whatever the
// ones before left in the log's room: a statement that fails after changing most rows takes back
// only its own, and the changes before and after it are undone by the ROLLBACK.
TEST_P(UndoOfColumns, LongTransactionsOneAfterAnotherRollBackExactly)
{
    s->execute("CREATE TABLE KORVEL.LOTE (K NUMBER(6) PRIMARY KEY, V NUMBER(15,2), OBS VARCHAR2(80))");
    auto ins = s->prepare("INSERT INTO KORVEL.LOTE VALUES (:K, :V, :O)");
    for (int k = 1; k <= 9000; ++k) {
        ins->bind("K", k);
        ins->bind("V", k * 1.25);
        ins->bind("O", k % 5 ? Variant(QStringLiteral("nota %1").arg(k)) : Variant());
        ins->execute();
    }
    s->commit();
    auto lote = [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db->handle(), "SELECT group_concat(rowid || ':' || quote(K) || ':' || typeof(V) || quote(V) || ':' || quote(OBS), ';')"
                           " FROM (SELECT rowid, * FROM \"KORVEL.LOTE\" ORDER BY rowid)", -1, &st, nullptr);
        const QString out = sqlite3_step(st) == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) : QString();
        sqlite3_finalize(st);
        return out;
    };
    s->execute("UPDATE KORVEL.LOTE SET OBS = 'primeira volta ' || K");
    s->commit();
    const QString committed = lote();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(s->execute("UPDATE KORVEL.LOTE SET V = V + 0.5, OBS = 'segunda volta, com um texto mais longo que o da primeira ' || K"), 9000);
        // Rows up to 7999 move out of the way, 8000 takes key 1 and 8001 meets it: ORA-00001.
        EXPECT_THROW(s->execute("UPDATE KORVEL.LOTE SET K = CASE WHEN K < 8000 THEN K + 100000 ELSE 1 END"), OracleError);
        EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL.LOTE WHERE K > 100000").AsInteger(), 0);
        EXPECT_EQ(s->execute("UPDATE KORVEL.LOTE SET OBS = NULL, V = 0 WHERE MOD(K, 3) = 0"), 3000);
        EXPECT_NE(lote(), committed);
        s->rollback();
        EXPECT_EQ(lote(), committed);
    }
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoOfColumns, ::testing::Values(false, true), [](const auto& info) { return info.param ? "OnAFile" : "InMemory"; });

// An UPDATE that meets a row another session's open transaction changed is refused whole: the
// rows it changed before and after that one are given back, none stays held, and the other
// session's change is still its own to keep or roll back.
TEST_P(UndoOfColumns, AnUpdateMeetingAnotherSessionsRowChangesNothing)
{
    const QString before = dump(db->handle());
    auto other = db->openSession();
    const struct {
        const char* held;
        const char* update;
    } cases[] = {
        {"UPDATE KORVEL.NOTA SET OBS = 'outra' WHERE K = 2", "UPDATE KORVEL.NOTA SET V = V + 1, SITUACAO = 'Z'"},
        {"UPDATE KORVEL.NOTA SET V = 99 WHERE K = 4", "UPDATE KORVEL.NOTA SET V = KORVEL.MARCA(K) WHERE K IN (1, 4)"},
        {"INSERT INTO KORVEL.NOTA (K, V) VALUES (5, 50)", "UPDATE KORVEL.NOTA SET OBS = 'mesma' WHERE K >= 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        other->execute(c.held);
        const QString held = dump(db->handle());
        try {
            s->execute(c.update);
            ADD_FAILURE() << "another session's row was changed";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), 54);
        }
        EXPECT_EQ(dump(db->handle()), held);
        s->rollback();
        other->rollback();
        EXPECT_EQ(dump(db->handle()), before);
        // Nothing of the refused UPDATE stays held: the other session changes every row now.
        EXPECT_EQ(other->execute("UPDATE KORVEL.NOTA SET SITUACAO = SITUACAO"), 4);
        other->rollback();
    }
}

// A killed program's transaction, made durable with its undo entries by another session's COMMIT,
// is undone when the file opens again: the columns it wrote and those its trigger and routine did.
TEST(UndoOfColumnsRecovery, AKilledProgramsUpdatesAreUndoneWhole)
{
    const QString path = freshTempDir(QStringLiteral("undo_columns_kill")) + QStringLiteral("/korvel.db");
    QString before;
    {
        auto db = Database::open(path);
        createTable(*db->openSession());
        before = dump(db->handle());
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            auto db = Database::open(path);
            auto s = db->openSession();
            registerRoutines(*db);
            for (const Case& c : kCases) runCase(*s, c);
            db->openSession()->commit();
        } catch (...) {
            ::_exit(2);
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not get as far as its end";
    auto db = Database::open(path);
    EXPECT_EQ(dump(db->handle()), before);
}

} // namespace

} // namespace oracle_undo_columns_test
