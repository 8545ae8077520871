// Row triggers of the database side: what they see of the row, when they run and what their
// failure undoes.
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>

#include "tests/platform/oracle/backends.h"
#include "tests/support/qstring_print.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_trigger_test {

using korvel::Variant;
using namespace oracle;

struct Triggers : ::testing::Test {
    std::shared_ptr<Database> db = Database::open(QStringLiteral(":memory:"));
    std::unique_ptr<Session> s = db->openSession();
    QStringList seen;

    void SetUp() override
    {
        s->execute("CREATE TABLE KORVEL_MAT.ITEM (ID NUMBER PRIMARY KEY, QTDE NUMBER)");
        s->execute("CREATE TABLE KORVEL_MAT.ITEM_LINHA (ID NUMBER, N NUMBER)");
        // After each row of an item, one line per unit of its quantity; a quantity above 99 is refused.
        db->registry().addTrigger(QStringLiteral("korvel_mat.item"), [this](Session& ses, TriggerEvent ev, const QString& rowid) {
            const char* nomes[] = {"I", "U", "D"};
            const Variant id = ses.selectValue("SELECT ID FROM KORVEL_MAT.ITEM WHERE ROWID = :R", {{"R", rowid}});
            seen << QStringLiteral("%1 %2").arg(QLatin1String(nomes[int(ev)]), id.IsNull() ? QStringLiteral("-") : id.AsString());
            if (ev == TriggerEvent::Delete)
                return;
            const qint64 qtde = ses.selectValue("SELECT QTDE FROM KORVEL_MAT.ITEM WHERE ROWID = :R", {{"R", rowid}}).AsInteger();
            if (qtde > 99)
                raiseOra(20001, QStringLiteral("quantidade demais"));
            ses.execute("DELETE FROM KORVEL_MAT.ITEM_LINHA WHERE ID = :ID", {{"ID", id}});
            for (qint64 n = 1; n <= qtde; ++n)
                ses.execute("INSERT INTO KORVEL_MAT.ITEM_LINHA VALUES (:ID, :N)", {{"ID", id}, {"N", n}});
        });
        s->commit();
    }
    qint64 linhas(int id) { return s->selectValue("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_LINHA WHERE ID = :ID", {{"ID", id}}).AsInteger(); }
};

TEST_F(Triggers, RunAfterEachRowWithWhatTheStatementWrote)
{
    s->execute("INSERT INTO KORVEL_MAT.ITEM VALUES (1, 2)");
    s->execute("INSERT INTO KORVEL_MAT.ITEM SELECT 2, 3 FROM DUAL UNION ALL SELECT 3, 1 FROM DUAL");
    EXPECT_EQ(seen, (QStringList{"I 1", "I 2", "I 3"}));
    EXPECT_EQ(linhas(1), 2);
    EXPECT_EQ(linhas(2), 3);
    seen.clear();
    EXPECT_EQ(s->execute("UPDATE KORVEL_MAT.ITEM SET QTDE = QTDE + 1 WHERE ID >= 2"), 2) << "the rows the statement itself changed";
    EXPECT_EQ(seen, (QStringList{"U 2", "U 3"}));
    EXPECT_EQ(linhas(2), 4);
    seen.clear();
    s->execute("DELETE FROM KORVEL_MAT.ITEM WHERE ID = 3");
    EXPECT_EQ(seen, (QStringList{"D -"})) << "a deleted row is gone when its trigger runs";
    // Other tables fire nothing.
    seen.clear();
    s->execute("INSERT INTO KORVEL_MAT.ITEM_LINHA VALUES (9, 9)");
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(Triggers, AFailingTriggerUndoesItsStatementAndKeepsEarlierWork)
{
    s->execute("INSERT INTO KORVEL_MAT.ITEM VALUES (1, 2)");
    try {
        s->execute("UPDATE KORVEL_MAT.ITEM SET QTDE = 150 WHERE ID = 1");
        FAIL() << "the trigger refuses";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 20001);
    }
    EXPECT_EQ(s->selectValue("SELECT QTDE FROM KORVEL_MAT.ITEM WHERE ID = 1").AsInteger(), 2);
    EXPECT_EQ(linhas(1), 2) << "the lines of the earlier insert stay";
    s->rollback();
    EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL_MAT.ITEM").AsInteger(), 0);
    EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_LINHA").AsInteger(), 0) << "the trigger's rows go with the transaction";
}

TEST_F(Triggers, ATriggerAddedBetweenTwoRunsOfAKeptStatementFiresForTheSecond)
{
    auto ins = s->prepare("INSERT INTO KORVEL_MAT.ITEM_LINHA VALUES (:ID, :N)");
    ins->bind("ID", 7);
    ins->bind("N", 1);
    ins->execute();
    QStringList linhasVistas;
    db->registry().addTrigger(QStringLiteral("KORVEL_MAT.ITEM_LINHA"), [&](Session& ses, TriggerEvent, const QString& rowid) {
        linhasVistas << ses.selectValue("SELECT N FROM KORVEL_MAT.ITEM_LINHA WHERE ROWID = :R", {{"R", rowid}}).AsString();
    });
    ins->bind("N", 2);
    ins->execute();
    EXPECT_EQ(linhasVistas, QStringList{"2"});
    EXPECT_TRUE(seen.isEmpty()) << "the item table's trigger stays its own";
}

// A trigger with a condition on the row's new value (WHEN NEW.LOTE IS NOT NULL) runs for the rows
// an INSERT or UPDATE leaves with the column set, and never for a DELETE; one without a condition
// on the same table still sees every row. The same on the file and on the server.
struct ConditionedTriggers : oracle::test::OnBackend {
    QStringList withLot, every;

    void SetUp() override
    {
        openBackend();
        if (!s) return;
        s->execute("CREATE TABLE KORVEL_MAT.ITEM (ID NUMBER PRIMARY KEY, LOTE VARCHAR2(10), QTDE NUMBER)");
        s->execute("INSERT INTO KORVEL_MAT.ITEM VALUES (1, NULL, 1)");
        s->execute("INSERT INTO KORVEL_MAT.ITEM VALUES (2, 'L2', 1)");
        s->commit();
        const char* nomes[] = {"I", "U", "D"};
        db->registry().addTrigger(
            QStringLiteral("korvel_mat.item"),
            [this, nomes](Session& ses, TriggerEvent ev, const QString& rowid) {
                const Variant id = ses.selectValue("SELECT ID FROM KORVEL_MAT.ITEM WHERE ROWID = :R", {{"R", rowid}});
                withLot << QStringLiteral("%1 %2").arg(QLatin1String(nomes[int(ev)]), id.AsString());
            },
            QStringLiteral("lote"));
        db->registry().addTrigger(QStringLiteral("KORVEL_MAT.ITEM"), [this, nomes](Session&, TriggerEvent ev, const QString&) {
            every << QLatin1String(nomes[int(ev)]);
        });
    }
};

TEST_P(ConditionedTriggers, RunOnlyForTheRowsWrittenWithTheColumnSet)
{
    if (!s) return;
    const struct {
        const char* sql;
        QStringList withLot, every;
    } cases[] = {
        {"INSERT INTO KORVEL_MAT.ITEM VALUES (3, NULL, 1)", {}, {"I"}},
        {"INSERT INTO KORVEL_MAT.ITEM VALUES (4, 'L4', 1)", {"I 4"}, {"I"}},
        {"INSERT INTO KORVEL_MAT.ITEM SELECT 5, 'L5', 1 FROM DUAL UNION ALL SELECT 6, '', 1 FROM DUAL", {"I 5"}, {"I", "I"}},
        // Rows that had it and keep it, rows that get it, rows that lose it.
        {"UPDATE KORVEL_MAT.ITEM SET QTDE = QTDE + 1 WHERE ID IN (1, 2)", {"U 2"}, {"U", "U"}},
        {"UPDATE KORVEL_MAT.ITEM SET LOTE = 'X' || ID WHERE ID IN (1, 3)", {"U 1", "U 3"}, {"U", "U"}},
        {"UPDATE KORVEL_MAT.ITEM SET LOTE = NULL WHERE ID = 2", {}, {"U"}},
        {"DELETE FROM KORVEL_MAT.ITEM WHERE ID IN (4, 5)", {}, {"D", "D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        withLot.clear();
        every.clear();
        s->execute(QString::fromLatin1(c.sql));
        withLot.sort();
        EXPECT_EQ(withLot, c.withLot);
        EXPECT_EQ(every, c.every);
    }
}

// A statement kept from before a trigger on another column was added still runs it on the rows
// it concerns, and only on those.
TEST_P(ConditionedTriggers, AStatementPreparedBeforeTheTriggerStillHonoursItsCondition)
{
    if (!s) return;
    auto upd = s->prepare("UPDATE KORVEL_MAT.ITEM SET QTDE = :Q WHERE ID = :ID");
    upd->bind("Q", 7);
    upd->bind("ID", 1);
    upd->execute();
    QStringList late;
    db->registry().addTrigger(
        QStringLiteral("KORVEL_MAT.ITEM"), [&](Session&, TriggerEvent, const QString& rowid) { late << rowid; }, QStringLiteral("QTDE"));
    for (const auto& [qtde, fires] : {std::pair{Variant(), false}, std::pair{Variant(5), true}}) {
        SCOPED_TRACE(qtde.IsNull() ? "Null" : "5");
        late.clear();
        upd->bind("Q", qtde);
        upd->bind("ID", 1);
        upd->execute();
        EXPECT_EQ(late.size(), fires ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ConditionedTriggers, ::testing::Values(oracle::test::Backend::File, oracle::test::Backend::Server),
                         oracle::test::backendName);

} // namespace oracle_trigger_test
