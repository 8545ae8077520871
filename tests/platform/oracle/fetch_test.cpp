// A query whose caller reads its rows a few at a time (a list's first rows, the rest as it
// scrolls): every row arrives once and in order, whatever the session does between two reads
// (a COMMIT, a ROLLBACK, a savepoint undone, another such query), and an error in a later row
// is reported there without undoing the session's work. On the database server the rows come
// through a cursor in batches.
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>

#include "tests/platform/oracle/backends.h"
#include "tests/support/qstring_print.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_fetch_test {

using korvel::Variant;
using oracle::test::Backend;

struct Fetch : oracle::test::OnBackend {
    void SetUp() override
    {
        openBackend(QStringLiteral("ANA"));
        if (!s) return;
        s->execute("CREATE TABLE KORVEL_MAT.PARCELA (N NUMBER(4) PRIMARY KEY, VALOR NUMBER(15,2))");
        s->execute("CREATE TABLE KORVEL_MAT.REGISTRO (N NUMBER(4))");
        s->execute("BEGIN FOR i IN 1 .. 35 LOOP INSERT INTO KORVEL_MAT.PARCELA VALUES (i, i * 1.5); END LOOP; END;");
        s->commit();
    }

    // The rows' N, read until the end (or `upTo` of them), appended to `out`.
    static void read(oracle::Statement& st, QStringList& out, int upTo = 1000)
    {
        for (int i = 0; i < upTo && st.next(); ++i) out << st.value(0).AsString();
    }
    static QStringList numbers(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i) out << QString::number(i);
        return out;
    }
    int registros(oracle::Session& ses) { return int(ses.selectValue("SELECT COUNT(*) FROM KORVEL_MAT.REGISTRO").AsInteger()); }
};

// What the session does after the first ten rows, and how many rows of KORVEL_MAT.REGISTRO
// another session then sees.
struct Between {
    const char* what;
    std::vector<const char*> statements;
    const char* failing;   // a statement that raises after them, or none
    bool commit, rollback;
    int seenByOther;
};

TEST_P(Fetch, EveryRowArrivesOnceInOrderWhateverTheSessionDoesBetweenTwoReads)
{
    const std::vector<Between> cases = {
        {"nothing", {}, nullptr, false, false, 0},
        {"a COMMIT of its own row", {"INSERT INTO KORVEL_MAT.REGISTRO VALUES (1)"}, nullptr, true, false, 1},
        {"a ROLLBACK of its own row", {"INSERT INTO KORVEL_MAT.REGISTRO VALUES (1)"}, nullptr, false, true, 0},
        {"a savepoint undone", {"SAVEPOINT ANTES", "INSERT INTO KORVEL_MAT.REGISTRO VALUES (1)", "ROLLBACK TO ANTES"}, nullptr, true, false, 0},
        {"a block that commits", {"BEGIN INSERT INTO KORVEL_MAT.REGISTRO VALUES (1); COMMIT; END;"}, nullptr, false, false, 1},
        {"a block that fails", {"INSERT INTO KORVEL_MAT.REGISTRO VALUES (1)"},
         "BEGIN INSERT INTO KORVEL_MAT.REGISTRO VALUES (2); RAISE_APPLICATION_ERROR(-20001, 'falhou'); END;", true, false, 1},
        {"a statement that fails", {"INSERT INTO KORVEL_MAT.REGISTRO VALUES (1)"}, "INSERT INTO KORVEL_MAT.PARCELA VALUES (1, 0)", true, false, 1},
    };
    for (const Between& c : cases) {
        SCOPED_TRACE(c.what);
        auto outro = db->openSession(QStringLiteral("BETO"));
        s->execute("DELETE FROM KORVEL_MAT.REGISTRO");
        s->commit();
        for (int fetch : {0, 4, 10, 40}) {
            SCOPED_TRACE(fetch);
            auto st = s->prepare("SELECT N, VALOR FROM KORVEL_MAT.PARCELA WHERE N > :M ORDER BY N");
            st->setFetchRows(fetch);
            st->bind(QStringLiteral("M"), 0);
            st->execute();
            QStringList got;
            read(*st, got, 10);
            // A query read a few rows at a time is no work of the session's to commit.
            if (fetch == 10) EXPECT_FALSE(s->inTransaction());
            for (const char* sql : c.statements) s->execute(QString::fromUtf8(sql));
            if (c.failing) EXPECT_THROW(s->execute(QString::fromUtf8(c.failing)), oracle::OracleError);
            if (c.commit) s->commit();
            if (c.rollback) s->rollback();
            read(*st, got);
            EXPECT_EQ(got, numbers(1, 35));
            EXPECT_EQ(registros(*outro), c.seenByOther);
            s->execute("DELETE FROM KORVEL_MAT.REGISTRO");
            s->commit();
        }
    }
}

// Two such queries read side by side, one of them left before its end and one executed again.
TEST_P(Fetch, QueriesReadSideBySideLeftBeforeTheirEndOrExecutedAgain)
{
    auto a = s->prepare("SELECT N FROM KORVEL_MAT.PARCELA ORDER BY N");
    auto b = s->prepare("SELECT N FROM KORVEL_MAT.PARCELA WHERE N > 20 ORDER BY N DESC");
    a->setFetchRows(5);
    b->setFetchRows(3);
    a->execute();
    b->execute();
    QStringList fromA, fromB;
    for (int i = 0; i < 4; ++i) {
        read(*a, fromA, 4);
        read(*b, fromB, 2);
    }
    EXPECT_EQ(fromA, numbers(1, 16));
    EXPECT_EQ(fromB, QStringList({"35", "34", "33", "32", "31", "30", "29", "28"}));
    b.reset();
    a->execute();
    fromA.clear();
    read(*a, fromA, 3);
    EXPECT_EQ(fromA, numbers(1, 3));
    a.reset();
    EXPECT_FALSE(s->inTransaction());
    // The session goes on as before: its work is its own to commit or undo.
    s->execute("INSERT INTO KORVEL_MAT.REGISTRO VALUES (7)");
    EXPECT_TRUE(s->inTransaction());
    s->rollback();
    EXPECT_EQ(registros(*s), 0);
}

// An error in a row the first batch did not hold is raised when it is read; the session's earlier
// work stays, uncommitted, and commits.
TEST_P(Fetch, AnErrorInALaterRowIsRaisedThereAndLeavesTheSessionsWork)
{
    s->execute("INSERT INTO KORVEL_MAT.REGISTRO VALUES (1)");
    auto st = s->prepare("SELECT N, 100 / (N - 25) FROM KORVEL_MAT.PARCELA ORDER BY N");
    st->setFetchRows(10);
    st->execute();
    QStringList got;
    try {
        read(*st, got);
        ADD_FAILURE() << "no error after " << got.size() << " rows";
    } catch (const oracle::OracleError& e) {
        EXPECT_EQ(e.code(), 1476) << e.message().toStdString();
    }
    // The server reads the rows in batches of the rows asked for and the one read ahead (11
    // here): the batch holding the failing row fails whole, so the rows before it in that batch
    // are not given (Oracle gives them, as the file does).
    EXPECT_EQ(got, numbers(1, GetParam() == Backend::File ? 24 : 22));
    EXPECT_FALSE(st->next());
    EXPECT_TRUE(s->inTransaction());
    s->commit();
    auto outro = db->openSession(QStringLiteral("BETO"));
    EXPECT_EQ(registros(*outro), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Fetch, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);

} // namespace oracle_fetch_test
