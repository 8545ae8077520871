// The planner's statistics as a database grows: a table analysed while small must still be searched
// by index when it is joined per row, a bulk load is analysed at its commit, and a file whose
// tables grew past their statistics is analysed again when it closes.
#include "platform/oracle/engine.h"

#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_statistics_test {

using korvel::Variant;
using namespace oracle;

namespace {

class Statistics : public ::testing::Test {
protected:
    void create(Session& s)
    {
        s.execute(QStringLiteral("CREATE TABLE KORVEL.NOTA (ID NUMBER(10) PRIMARY KEY, EMPRESA NUMBER(4), CHAVE VARCHAR2(44))"));
        s.execute(QStringLiteral("CREATE TABLE KORVEL.EVENTO (ID NUMBER(10) PRIMARY KEY, CHAVE VARCHAR2(44), TIPO VARCHAR2(2))"));
        s.execute(QStringLiteral("CREATE INDEX KORVEL.IX_EVENTO_CHAVE ON KORVEL.EVENTO (CHAVE)"));
        for (int i = 1; i <= 3; ++i) {
            s.execute(QStringLiteral("INSERT INTO KORVEL.NOTA VALUES (:I, 1, 'K' || :I)"), {{QStringLiteral("I"), Variant(qint64(i))}});
            s.execute(QStringLiteral("INSERT INTO KORVEL.EVENTO VALUES (:I, 'K' || :I, 'CC')"), {{QStringLiteral("I"), Variant(qint64(i))}});
        }
        s.commit();
    }
    // Rows added behind the engine, as years of work do between two analyses.
    static void grow(sqlite3* h, int rows)
    {
        const QByteArray sql = QStringLiteral(
            "WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < %1)"
            " INSERT INTO \"KORVEL.EVENTO\" SELECT 1000 + i, 'X' || i, 'CC' FROM g").arg(rows).toUtf8();
        ASSERT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    }
    // The rows sqlite_stat1 gives the table's index (0 when it has no line for it).
    static qint64 statRows(sqlite3* h, const char* index)
    {
        sqlite3_stmt* st = nullptr;
        qint64 n = 0;
        if (sqlite3_prepare_v2(h, "SELECT CAST(stat AS INTEGER) FROM sqlite_stat1 WHERE idx = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, index, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        return n;
    }
    static QString planOf(sqlite3* h, const QString& sqliteText)
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        const QByteArray u = (QStringLiteral("EXPLAIN QUERY PLAN ") + sqliteText).toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(h, u.constData(), u.size(), &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        while (st && sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        return out.join(QLatin1Char('\n'));
    }
};

TEST_F(Statistics, ATableAnalysedSmallIsStillSearchedByIndexWhenJoinedPerRow)
{
    auto db = Database::open(QStringLiteral(":memory:"));
    auto s = db->openSession();
    create(*s);
    db->analyze();
    grow(db->handle(), 20000);
    auto st = s->prepare(QStringLiteral("SELECT N.ID, E.TIPO FROM KORVEL.NOTA N LEFT JOIN KORVEL.EVENTO E ON E.CHAVE = N.CHAVE"
                                        " WHERE N.EMPRESA = 1"));
    const QString plan = planOf(db->handle(), st->translatedSql());
    EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH E USING INDEX KORVEL.IX_EVENTO_CHAVE"))) << plan.toStdString();
    EXPECT_GE(statRows(db->handle(), "KORVEL.IX_EVENTO_CHAVE"), 1000);
}

// A computed number met by an indexed column compares exactly and the index still finds the rows.
TEST_F(Statistics, AComputedNumberAgainstAnIndexedColumnIsStillSearchedByIndex)
{
    auto db = Database::open(QStringLiteral(":memory:"));
    auto s = db->openSession();
    create(*s);
    const struct { const char* sql; qint64 a; QString rows; const char* search; } cases[] = {
        {"SELECT ID FROM KORVEL.NOTA N WHERE N.ID = :A / 3 * 3", 1, QString(), "SEARCH N USING"},
        {"SELECT ID FROM KORVEL.NOTA N WHERE N.ID = :A / 3 * 3", 3, QStringLiteral("3"), "SEARCH N USING"},
        {"SELECT ID FROM KORVEL.NOTA N WHERE N.ID < :A / 3 * 3 ORDER BY ID", 3, QStringLiteral("1,2"), "SEARCH N USING"},
        {"SELECT ID FROM KORVEL.NOTA N WHERE :A / 3 * 3 >= N.ID ORDER BY ID", 1, QString(), "SEARCH N USING"},
    };
    for (const auto& c : cases) {
        auto st = s->prepare(QString::fromUtf8(c.sql));
        st->bind(QStringLiteral("A"), Variant(c.a));
        st->execute();
        QStringList rows;
        while (st->next()) rows << st->value(0).AsString();
        EXPECT_EQ(rows.join(QLatin1Char(',')), c.rows) << c.sql << " with " << c.a;
        const QString plan = planOf(db->handle(), st->translatedSql());
        EXPECT_TRUE(plan.contains(QString::fromUtf8(c.search))) << c.sql << "\n" << plan.toStdString();
    }
}

TEST_F(Statistics, ABulkLoadIsAnalysedAtItsCommit)
{
    auto db = Database::open(QStringLiteral(":memory:"));
    auto s = db->openSession();
    create(*s);
    db->analyze();
    const qint64 before = statRows(db->handle(), "KORVEL.IX_EVENTO_CHAVE");
    auto ins = s->prepare(QStringLiteral("INSERT INTO KORVEL.EVENTO VALUES (:1, :2, 'CC')"));
    for (int i = 1; i <= 3000; ++i) {
        ins->bind(0, 1000 + i);
        ins->bind(1, QStringLiteral("Y%1").arg(i));
        ins->execute();
    }
    // Not before the commit: the statistics would go with a rollback.
    EXPECT_EQ(statRows(db->handle(), "KORVEL.IX_EVENTO_CHAVE"), before);
    s->commit();
    EXPECT_GE(statRows(db->handle(), "KORVEL.IX_EVENTO_CHAVE"), 2000);   // a bounded sample: near enough
    // A commit of a few rows analyses nothing.
    const qint64 after = statRows(db->handle(), "KORVEL.IX_EVENTO_CHAVE");
    s->execute(QStringLiteral("INSERT INTO KORVEL.EVENTO VALUES (99999, 'Z', 'CC')"));
    s->commit();
    EXPECT_EQ(statRows(db->handle(), "KORVEL.IX_EVENTO_CHAVE"), after);
}

TEST_F(Statistics, AFileWhoseTablesGrewPastTheirStatisticsIsAnalysedWhenItCloses)
{
    const QString path = korvel::test::freshTempDir(QStringLiteral("statistics")) + QStringLiteral("/plant.db");
    {
        auto db = Database::open(path);
        auto s = db->openSession();
        create(*s);
        db->analyze();
    }
    {
        auto db = Database::open(path);
        auto s = db->openSession();
        grow(db->handle(), 50000);
        // The planner reads the table's statistics in this session: PRAGMA optimize looks at it.
        EXPECT_EQ(s->selectValue(QStringLiteral("SELECT TIPO FROM KORVEL.EVENTO WHERE CHAVE = 'X7'")).AsString(), QStringLiteral("CC"));
        EXPECT_LT(statRows(db->handle(), "KORVEL.IX_EVENTO_CHAVE"), 50000);
    }
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_GE(statRows(h, "KORVEL.IX_EVENTO_CHAVE"), 40000);
    sqlite3_close(h);
}

// Oracle sorts Nulls first in a descending order. A NOT NULL column of the query's own table has
// none, and its order then comes from an index; the same column on the optional side of an outer
// join still has its Nulls first.
TEST_F(Statistics, ADescendingOrderOfAColumnThatIsNeverNullComesFromTheIndex)
{
    auto db = Database::open(QStringLiteral(":memory:"));
    auto s = db->openSession();
    create(*s);
    s->execute(QStringLiteral("CREATE INDEX KORVEL.IX_NOTA_EMPRESA ON KORVEL.NOTA (EMPRESA, ID)"));
    s->execute(QStringLiteral("INSERT INTO KORVEL.NOTA VALUES (4, 1, 'K9')"));
    s->commit();
    auto st = s->prepare(QStringLiteral("SELECT N.ID FROM KORVEL.NOTA N WHERE N.EMPRESA = 1 ORDER BY N.ID DESC"));
    st->execute();
    QStringList ids;
    while (st->next()) ids << st->value(0).AsString();
    EXPECT_EQ(ids.join(QLatin1Char(',')), QStringLiteral("4,3,2,1"));
    const QString plan = planOf(db->handle(), st->translatedSql());
    EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();

    auto outer = s->prepare(QStringLiteral("SELECT N.ID, E.ID FROM KORVEL.NOTA N LEFT JOIN KORVEL.EVENTO E ON E.CHAVE = N.CHAVE"
                                           " ORDER BY E.ID DESC, N.ID"));
    outer->execute();
    QStringList pares;
    while (outer->next()) pares << outer->value(0).AsString() + QLatin1Char(':') + outer->value(1).AsString();
    EXPECT_EQ(pares.join(QLatin1Char(',')), QStringLiteral("4:,3:3,2:2,1:1"));
}

} // namespace

} // namespace oracle_statistics_test
