// NVL of a base table's NUMBER column and a number literal runs as SQLite's own IFNULL; every
// other NVL keeps the call. Each case gives the rows Oracle gives, and says which form it takes.
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_print.h"
#include "tests/platform/oracle/rows_of.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_native_nvl_test {

using korvel::Variant;
using namespace oracle;

// Each test gets a new in-memory database with these tables, so tests may update rows or add them
// freely. The session is declared last and is destroyed before the database it came from.
struct NativeNvl : ::testing::Test {
    std::shared_ptr<Database> db = Database::open(QStringLiteral(":memory:"));
    std::unique_ptr<Session> s = db->openSession();

    void SetUp() override
    {
        // One column for each kind that matters to the choice: a NUMBER with no scale, one with a
        // scale, an INTEGER, and a text and a date, which must keep the call.
        s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.VALOR (ID NUMBER(6) PRIMARY KEY, LIVRE NUMBER, PRECO NUMBER(9,3),"
                                  " QTDE INTEGER, TEXTO VARCHAR2(10), DATA DATE)"));
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.VALOR VALUES (1, 0.1, 2.5, 7, '5', TO_DATE('01/02/2026', 'DD/MM/YYYY'))"));
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.VALOR VALUES (2, NULL, NULL, NULL, NULL, NULL)"));
        // Row 3 is written through binds, empty texts and a Null, and must read back just as row 2
        // does. IFNULL replaces Null only, so an empty text stored as such would come through it
        // unchanged.
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.VALOR (ID, LIVRE, PRECO, QTDE, TEXTO) VALUES (3, :L, :P, :Q, :T)"),
                   {{QStringLiteral("L"), Variant(QString())}, {QStringLiteral("P"), Variant(QStringLiteral(""))},
                    {QStringLiteral("Q"), Variant()}, {QStringLiteral("T"), Variant(QString())}});
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.VALOR VALUES (4, -123456789.125, 0.001, 0, 'x', NULL)"));
        // The parts give an outer join both sorts of Null: part 2 exists with a Null PESO, while
        // values 2 and 3 have no part at all. NVL must give its second value for both.
        s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.PARTE (ID NUMBER(6) PRIMARY KEY, ID_VALOR NUMBER(6), PESO NUMBER(5,2))"));
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.PARTE VALUES (1, 1, 1.25)"));
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.PARTE VALUES (2, 1, NULL)"));
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.PARTE VALUES (3, 4, 3)"));
        // A view's column is no table's: its values are whatever the view's text gives.
        s->execute(QStringLiteral("CREATE VIEW KORVEL_MAT.V_VALOR AS SELECT ID, PRECO * 2 DOBRO, TEXTO PRECO FROM KORVEL_MAT.VALOR"));
        s->commit();
    }

    QStringList rows(const QString& sql, const test::Binds& binds = {}) { return test::rowsOf(*s, sql, binds); }
};

// Shared by the NVL and the concatenation tests, which read the count of native forms differently.
struct Case {
    const char* what;
    const char* sql;
    QStringList rows;
    // In the concatenation test this is a flag: 1 when the || of SQLite is used, 0 when the call
    // is kept.
    int native;   // how many NVLs become IFNULL
    // When set, the list of rows is ignored and the expected rows are those of this statement, run
    // on the same data.
    const char* reference = nullptr;   // else the rows come from this statement
};

// Compares the rows first and then counts the IFNULLs in the translation, since both forms are
// meant to give equal rows and only the text shows which one was taken.
TEST_F(NativeNvl, GivesTheRowsOfTheCallItReplaces)
{
    // In the WHERE case only row 1 passes: 2.5 > 0 and its QTDE 7 equals the bind. Rows 2 and 3
    // fall at NVL(PRECO, 0) > 0, and row 4 passes that with 0.001 but has QTDE 0. In the view case
    // PRECO inside the subquery is the view's column, which is really TEXTO, so row 4 gives x
    // although the table has a NUMBER of that name.
    const std::vector<Case> cases = {
        {"numbers of each scale, Null, an empty bind written",
         "SELECT V.ID, NVL(V.LIVRE, 0), NVL(V.PRECO, 1.5), NVL(QTDE, 0) FROM KORVEL_MAT.VALOR V ORDER BY V.ID",
         {"1|0,1|2,5|7", "2|0|1,5|0", "3|0|1,5|0", "4|-123456789,125|0,001|0"}, 3},
        {"the optional side of an outer join",
         "SELECT V.ID, P.ID, NVL(P.PESO, 9.99) FROM KORVEL_MAT.VALOR V, KORVEL_MAT.PARTE P WHERE P.ID_VALOR(+) = V.ID ORDER BY V.ID, P.ID",
         {"1|1|1,25", "1|2|9,99", "2|<null>|9,99", "3|<null>|9,99", "4|3|3"}, 1},
        {"in WHERE against a literal and a bind given as text",
         "SELECT ID FROM KORVEL_MAT.VALOR WHERE NVL(PRECO, 0) > 0 AND NVL(QTDE, 7) = :Q ORDER BY ID",
         {"1"}, 2},
        {"an outer query's column read in a correlated subquery",
         "SELECT V.ID, (SELECT COUNT(*) FROM KORVEL_MAT.PARTE P WHERE P.ID_VALOR = V.ID AND NVL(P.PESO, 0) < NVL(V.QTDE, 0))"
         " FROM KORVEL_MAT.VALOR V ORDER BY V.ID",
         {"1|2", "2|0", "3|0", "4|0"}, 2},
        {"a text or date column, a text second value keep the call",
         "SELECT ID, NVL(TEXTO, 0), NVL(PRECO, '7'), TO_CHAR(NVL(DATA, TO_DATE('03/04/2025', 'DD/MM/YYYY')), 'DD/MM/YYYY')"
         " FROM KORVEL_MAT.VALOR ORDER BY ID",
         {"1|5|2,5|01/02/2026", "2|0|7|03/04/2025", "3|0|7|03/04/2025", "4|x|0,001|03/04/2025"}, 0},
        {"a column of a view, of an inline view, and a name the inner view takes from the table",
         "SELECT W.ID, NVL(W.DOBRO, 0), NVL(Q.P, 0), (SELECT NVL(PRECO, 0) FROM KORVEL_MAT.V_VALOR X WHERE X.ID = W.ID)"
         " FROM KORVEL_MAT.V_VALOR W, (SELECT ID, PRECO P FROM KORVEL_MAT.VALOR) Q WHERE Q.ID = W.ID ORDER BY W.ID",
         {"1|5|2,5|5", "2|0|0|0", "3|0|0|0", "4|0,002|0,001|x"}, 0},
        {"an exact literal of more digits than a double keeps",
         "SELECT ID, NVL(LIVRE, 1.2345678901234567) FROM KORVEL_MAT.VALOR WHERE ID IN (1, 2) ORDER BY ID",
         {}, 0, "SELECT ID, CASE WHEN LIVRE IS NULL THEN 1.2345678901234567 ELSE LIVRE END FROM KORVEL_MAT.VALOR WHERE ID IN (1, 2) ORDER BY ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString sql = QString::fromUtf8(c.sql);
        std::vector<std::pair<QString, Variant>> binds;
        // The number is bound as text on purpose, to be compared with an NVL that yields a number.
        if (sql.contains(QLatin1String(":Q"))) binds.push_back({QStringLiteral("Q"), Variant(QStringLiteral("7"))});
        EXPECT_EQ(rows(sql, binds), c.reference ? rows(QString::fromUtf8(c.reference)) : c.rows);
        const QString emitted = s->prepare(sql)->translatedSql();
        // An exact count, so a query in which only some of the NVLs may change form is checked as
        // well.
        EXPECT_EQ(emitted.count(QStringLiteral("IFNULL(")), c.native) << emitted.toStdString();
    }
}

// The form is chosen by the catalog of the moment: a table that becomes a view of the same name
// takes the call again.
TEST_F(NativeNvl, FollowsATableThatBecomesAView)
{
    // One text serves the table and the view that replaces it, so a translation kept from the
    // table would show up in the second half.
    const QString sql = QStringLiteral("SELECT ID, NVL(PESO, 0) FROM KORVEL_MAT.PESO_ITEM ORDER BY ID");
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.PESO_ITEM (ID NUMBER(6), PESO NUMBER(5,2))"));
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.PESO_ITEM VALUES (1, NULL)"));
    EXPECT_EQ(rows(sql), QStringList{QStringLiteral("1|0")});
    EXPECT_TRUE(s->prepare(sql)->translatedSql().contains(QLatin1String("IFNULL(")));
    // The view takes the table's name, so the table must be dropped first.
    s->execute(QStringLiteral("DROP TABLE KORVEL_MAT.PESO_ITEM"));
    s->execute(QStringLiteral("CREATE VIEW KORVEL_MAT.PESO_ITEM AS SELECT ID, PESO * 2 PESO FROM KORVEL_MAT.PARTE"));
    // The view doubles PESO before NVL sees it: 1.25 gives 2,5, the Null of part 2 stays Null and
    // becomes 0, and 3 gives 6.
    EXPECT_EQ(rows(sql), (QStringList{QStringLiteral("1|2,5"), QStringLiteral("2|0"), QStringLiteral("3|6")}));
    EXPECT_FALSE(s->prepare(sql)->translatedSql().contains(QLatin1String("IFNULL(")));
}

// A bind is never the empty text or blob NVL replaces: those are bound as Null.
TEST_F(NativeNvl, ABindOfEachKindGivesWhatTheCallGave)
{
    const QString select = QStringLiteral("SELECT NVL(:B, 0), NVL(:B, 1.5) FROM DUAL");
    const QString update = QStringLiteral("UPDATE KORVEL_MAT.VALOR SET PRECO = NVL(:B, 0.5), LIVRE = NVL(:B, -1) + 1 WHERE ID = 2");
    // The forms are counted before any value is bound: they depend on the statement alone, and the
    // same translation must then serve every kind of bind below.
    EXPECT_EQ(s->prepare(select)->translatedSql().count(QStringLiteral("IFNULL(")), 2);
    EXPECT_EQ(s->prepare(update)->translatedSql().count(QStringLiteral("IFNULL(")), 1);
    // For a Null or empty bind the UPDATE stores 0.5 in PRECO and -1 + 1 = 0 in LIVRE. The text 7
    // must count as a number there, 7 + 1 = 8, and a zero must not be taken for Null: it gives 0
    // and 1.
    const struct {
        const char* what;
        Variant bind;
        QString selected, updated;
    } cases[] = {
        {"Null", Variant(), QStringLiteral("0|1,5"), QStringLiteral("0,5|0")},
        {"empty text", Variant(QString()), QStringLiteral("0|1,5"), QStringLiteral("0,5|0")},
        {"empty blob", Variant(QByteArray()), QStringLiteral("0|1,5"), QStringLiteral("0,5|0")},
        {"a number as text", Variant(QStringLiteral("7")), QStringLiteral("7|7"), QStringLiteral("7|8")},
        {"a whole number", Variant(qint64(3)), QStringLiteral("3|3"), QStringLiteral("3|4")},
        {"a fraction", Variant(2.125), QStringLiteral("2,125|2,125"), QStringLiteral("2,125|3,125")},
        {"zero", Variant(qint64(0)), QStringLiteral("0|0"), QStringLiteral("0|1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rows(select, {{QStringLiteral("B"), c.bind}}), QStringList{c.selected});
        // Every case writes both columns of the same row, so nothing is left of the case before
        // it.
        s->execute(update, {{QStringLiteral("B"), c.bind}});
        EXPECT_EQ(rows(QStringLiteral("SELECT PRECO, LIVRE FROM KORVEL_MAT.VALOR WHERE ID = 2")), QStringList{c.updated});
    }
}

// A chain of || with a text literal, whose other operands are each a short text or Null, is
// SQLite's own ||; any other keeps the call, which writes numbers by the session's NLS.
TEST_F(NativeNvl, ConcatenationGivesTheTextOfTheCallItReplaces)
{
    // A text that begins with a byte order mark keeps it, inside the result as at its start.
    const QString bom(QChar(0xFEFF));
    // Row 5 exists in this test only. The cases that do not need it limit their IDs, so their rows
    // are those of SetUp.
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.VALOR VALUES (5, 1, 2, 3, :T, NULL)"), {{QStringLiteral("T"), Variant(bom + QString::fromUtf8("ção"))}});
    // SQLite's own || gives Null when any operand is Null, while Oracle's reads a Null as empty
    // text: row 2 must give 'Pedido: ', nothing, ' - ' and 0002. A literal in the chain means the
    // result is never Null. Without one, as in TEXTO || TEXTO, the result must be Null when both
    // operands are, so the call stays.
    const std::vector<Case> cases = {
        {"text columns, literals and TO_CHAR of a number and of a date",
         "SELECT ID, 'Pedido: ' || TEXTO || ' - ' || TO_CHAR(ID, 'FM0009') || TO_CHAR(DATA, ' DD/MM/YYYY') FROM KORVEL_MAT.VALOR ORDER BY ID",
         {"1|Pedido: 5 - 0001 01/02/2026", "2|Pedido:  - 0002", "3|Pedido:  - 0003", "4|Pedido: x - 0004", "5|Pedido: " + bom + QString::fromUtf8("ção - 0005")}, 1},
        {"no literal: Null when every operand is",
         "SELECT ID, TEXTO || TEXTO, '' || TEXTO FROM KORVEL_MAT.VALOR WHERE ID < 5 ORDER BY ID",
         {"1|55|5", "2|<null>|<null>", "3|<null>|<null>", "4|xx|x"}, 0},
        {"a number column, a date column, a bind and TO_CHAR of a text keep the call",
         "SELECT ID, 'p ' || PRECO, 'd ' || NVL(DATA, TO_DATE('03/04/2025', 'DD/MM/YYYY')), 'b ' || :Q, 't ' || TO_CHAR(TEXTO)"
         " FROM KORVEL_MAT.VALOR WHERE ID IN (1, 2) ORDER BY ID",
         {"1|p 2,5|d 01/02/2026|b 2,5|t 5", "2|p |d 03/04/2025|b 2,5|t "}, 0},
        {"a column of a view keeps the call",
         "SELECT ID, 'v ' || PRECO FROM KORVEL_MAT.V_VALOR WHERE ID IN (1, 4) ORDER BY ID",
         {"1|v 5", "4|v x"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString sql = QString::fromUtf8(c.sql);
        std::vector<std::pair<QString, Variant>> binds;
        // Here the bind is a number, whose text depends on the session: 2.5 must be written 2,5.
        if (sql.contains(QLatin1String(":Q"))) binds.push_back({QStringLiteral("Q"), Variant(2.5)});
        EXPECT_EQ(rows(sql, binds), c.rows);
        const QString emitted = s->prepare(sql)->translatedSql();
        // A chain holds several ||, so they are reduced to present or absent before the
        // comparison.
        EXPECT_EQ(emitted.count(QStringLiteral(" || ")) > 0 ? 1 : 0, c.native) << emitted.toStdString();
        // The call must be absent exactly when the native form is expected, so a statement that
        // mixes the two does not pass.
        EXPECT_EQ(emitted.contains(QLatin1String("ORA_CONCAT(")), c.native == 0) << emitted.toStdString();
    }
}

} // namespace oracle_native_nvl_test
