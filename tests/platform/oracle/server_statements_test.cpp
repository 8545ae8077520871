// A session's statements kept parsed on its server connection: what must still be answered
// right when a kept plan no longer fits (a table made again, binds of other types, a failed
// statement in a transaction, more texts than the connection keeps); and the savepoints of the
// engine's own that go with the next statement rather than alone: what a failure undoes.
#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"
#include "platform/oracle/server_backend.h"

#include "tests/platform/oracle/rows_of.h"
#include "tests/platform/oracle/server_fixture.h"
#include "tests/support/test_server.h"

#include <libpq-fe.h>
#include <gtest/gtest.h>

namespace {

using oracle::test::rowsOf;
using korvel::Variant;

class ServerStatements : public oracle::test::ServerDatabaseTest {
protected:
    void SetUp() override
    {
        ServerDatabaseTest::SetUp();
        if (IsSkipped()) return;
        s_ = db_->openSession();
        s_->execute(QStringLiteral("CREATE TABLE KORVEL.T (K NUMBER NOT NULL, V NUMBER, CONSTRAINT PK_T PRIMARY KEY (K))"));
        s_->execute(QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (1, 10)"));
        s_->execute(QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (2, 20)"));
        s_->commit();
    }
    // Statements of the test's own beside the engine, as another program changes the schema.
    void outside(const char* sql)
    {
        PGconn* c = PQconnectdb(server_->uri().toUtf8().constData());
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        PGresult* r = PQexec(c, sql);
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
    }

    std::unique_ptr<oracle::Session> s_;
};

// Each text runs often enough to be prepared and run by name, inside a transaction and outside.
constexpr int kRuns = 3;

TEST_F(ServerStatements, ATableMadeAgainWithOtherColumnsIsReadAsItIsNow)
{
    const QString all = QStringLiteral("SELECT * FROM KORVEL.T ORDER BY 1");
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        for (int i = 0; i < kRuns; ++i) ASSERT_EQ(rowsOf(*s_, all), (QStringList{"1|10", "2|20"}));
        s_->execute(QStringLiteral("DROP TABLE KORVEL.T"));
        s_->execute(QStringLiteral("CREATE TABLE KORVEL.T (K NUMBER NOT NULL, NOME VARCHAR2(10), V NUMBER)"));
        s_->execute(QStringLiteral("INSERT INTO KORVEL.T (K, NOME, V) VALUES (1, 'um', 10)"));
        s_->execute(QStringLiteral("INSERT INTO KORVEL.T (K, NOME, V) VALUES (2, 'dois', 20)"));
        if (!inTransaction) s_->commit();
        for (int i = 0; i < kRuns; ++i) EXPECT_EQ(rowsOf(*s_, all), (QStringList{"1|um|10", "2|dois|20"}));
        s_->execute(QStringLiteral("DROP TABLE KORVEL.T"));
        s_->execute(QStringLiteral("CREATE TABLE KORVEL.T (K NUMBER NOT NULL, V NUMBER)"));
        s_->execute(QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (1, 10)"));
        s_->execute(QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (2, 20)"));
        s_->commit();
    }
}

TEST_F(ServerStatements, AColumnAnotherProgramRetypesUnderAKeptPlanIsReadInItsNewType)
{
    // The engine's catalogue does not hear of it; the server refuses the old plan and the
    // statement is prepared again.
    const QString sql = QStringLiteral("SELECT K, V FROM KORVEL.T WHERE K = :k");
    for (int i = 0; i < kRuns; ++i) ASSERT_EQ(rowsOf(*s_, sql, {{"k", Variant(qint64(1))}}), QStringList{"1|10"});
    outside("ALTER TABLE \"KORVEL\".\"T\" ALTER COLUMN \"V\" TYPE varchar(12) USING 'dez'");
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        if (inTransaction) s_->execute(QStringLiteral("UPDATE KORVEL.T SET K = K WHERE K = 2"));
        for (int i = 0; i < kRuns; ++i) EXPECT_EQ(rowsOf(*s_, sql, {{"k", Variant(qint64(1))}}), QStringList{"1|dez"});
    }
    s_->rollback();
}

TEST_F(ServerStatements, TheSameTextWithBindsOfOtherTypesAnswersEachAsItsOwn)
{
    // One text, its binds a number, a text and a Null in turn, each kept on its own.
    const QString sql = QStringLiteral("SELECT NVL(TO_CHAR(:v), 'nada') || '/' || K FROM KORVEL.T WHERE K = :k");
    const struct {
        Variant v, k;
        QString row;
    } cases[] = {
        {Variant(qint64(7)), Variant(qint64(1)), "7/1"},
        {Variant(QStringLiteral("abc")), Variant(QStringLiteral("2")), "abc/2"},
        {Variant(), Variant(2.0), "nada/2"},
        {Variant(qint64(8)), Variant(qint64(2)), "8/2"},
    };
    for (const auto& c : cases)
        for (int round = 0; round < kRuns; ++round) EXPECT_EQ(rowsOf(*s_, sql, {{"v", c.v}, {"k", c.k}}), QStringList{c.row}) << c.row.toStdString();
}

TEST_F(ServerStatements, ABindTheServerCannotTypeIsTextEveryTimeItIsSent)
{
    // A Null or a text met only by IS NULL: the server asks for its type; a number has its own.
    const QString sql = QStringLiteral("SELECT CASE WHEN :v IS NULL THEN 'vazio' ELSE 'cheio' END FROM KORVEL.T WHERE K = 1");
    const struct {
        Variant v;
        const char* row;
    } cases[] = {{Variant(), "vazio"}, {Variant(QStringLiteral("x")), "cheio"}, {Variant(qint64(5)), "cheio"}, {Variant(), "vazio"}};
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        if (inTransaction) s_->execute(QStringLiteral("UPDATE KORVEL.T SET V = 11 WHERE K = 1"));
        for (const auto& c : cases)
            for (int round = 0; round < kRuns; ++round) EXPECT_EQ(rowsOf(*s_, sql, {{"v", c.v}}), QStringList{c.row}) << c.row;
        // The transaction is whole after it: what it changed is still there to commit.
        if (inTransaction) {
            EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT V FROM KORVEL.T WHERE K = 1")), QStringList{"11"});
        }
    }
    s_->rollback();
}

TEST_F(ServerStatements, AStatementThatFailedInATransactionRunsAgainAfterTheRollback)
{
    const QString insert = QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (:k, :v)");
    auto run = [&](qint64 k, qint64 v) {
        auto st = s_->prepare(insert);
        st->bind(QStringLiteral("k"), Variant(k));
        st->bind(QStringLiteral("v"), Variant(v));
        st->execute();
    };
    for (int round = 0; round < kRuns; ++round) {
        SCOPED_TRACE(round);
        run(10 + round, 1);
        // A duplicate key fails inside the transaction and undoes itself only.
        try {
            run(1, 2);
            ADD_FAILURE() << "the duplicate key was taken";
        } catch (const oracle::OracleError& e) {
            EXPECT_EQ(e.code(), 1);
        }
        EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT COUNT(*) FROM KORVEL.T")), QStringList{QString::number(3 + round)});
        s_->rollback();
        run(20 + round, 3);
        s_->commit();
    }
    EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT K FROM KORVEL.T WHERE V = 3 ORDER BY K")), (QStringList{"20", "21", "22"}));
    EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT COUNT(*) FROM KORVEL.T WHERE V IN (1, 2)")), QStringList{"0"});
}

TEST_F(ServerStatements, MoreTextsThanTheConnectionKeepsAreAllAnsweredAndKeptAgain)
{
    // Each text twice (prepared on the second run), more of them than the bound, inside a
    // transaction; then the first ones again, fallen out of the cache long ago, and the last.
    const int n = oracle::server::PreparedStatements::kBound + 40;
    auto text = [](int i) { return QStringLiteral("SELECT V + %1 FROM KORVEL.T WHERE K = :k").arg(i); };
    s_->execute(QStringLiteral("UPDATE KORVEL.T SET V = V WHERE K = 1"));
    for (int i = 0; i < n; ++i)
        for (int run = 0; run < 2; ++run) ASSERT_EQ(rowsOf(*s_, text(i), {{"k", Variant(qint64(1))}}), QStringList{QString::number(10 + i)}) << i;
    for (const int i : {0, 1, 2, n - 1, n - 2, 0, n - 1})
        for (int run = 0; run < kRuns; ++run)
            EXPECT_EQ(rowsOf(*s_, text(i), {{"k", Variant(qint64(2))}}), QStringList{QString::number(20 + i)}) << i;
    s_->commit();
}

// The rows of KORVEL.T as another session reads them once this one committed.
QStringList committedRows(oracle::Database& db)
{
    auto other = db.openSession();
    return rowsOf(*other, QStringLiteral("SELECT K, V FROM KORVEL.T ORDER BY K"));
}

// The transaction opens with the command that needs it: whatever that first command is, and
// whether it fails or not, the transaction holds what came after it and nothing of a failure.
TEST_F(ServerStatements, WhateverOpensATransactionAndHowItEndsTheTransactionHoldsTheRest)
{
    const struct {
        std::vector<const char*> first;   // the transaction's first commands
        int error;                        // the ORA- code the last of them ends with, 0: none
        QStringList rows;                 // committed after an UPDATE that follows them
        bool otherLocks = false;          // another session holds the table meanwhile
    } cases[] = {
        {{"LOCK TABLE KORVEL.T IN EXCLUSIVE MODE NOWAIT"}, 54, {"1|11", "2|20"}, true},
        {{"INSERT INTO KORVEL.T (K, V) VALUES (1, 0)"}, 1, {"1|11", "2|20"}},
        {{"INSERT INTO KORVEL.T (K, V) VALUES (3, 30)"}, 0, {"1|11", "2|20", "3|30"}},
        {{"UPDATE KORVEL.T SET V = V / 0"}, 1476, {"1|11", "2|20"}},
        {{"SELECT K FROM KORVEL.T WHERE K = 2 FOR UPDATE NOWAIT"}, 0, {"1|11", "2|20"}},
        {{"LOCK TABLE KORVEL.T IN EXCLUSIVE MODE NOWAIT"}, 0, {"1|11", "2|20"}},
        {{"SAVEPOINT A", "INSERT INTO KORVEL.T (K, V) VALUES (3, 30)", "ROLLBACK TO SAVEPOINT A"}, 0, {"1|11", "2|20"}},
        {{"SAVEPOINT A", "INSERT INTO KORVEL.T (K, V) VALUES (3, 30)", "SAVEPOINT B", "INSERT INTO KORVEL.T (K, V) VALUES (4, 40)",
          "ROLLBACK TO SAVEPOINT B"},
         0, {"1|11", "2|20", "3|30"}},
        {{"ROLLBACK TO SAVEPOINT NENHUM"}, 1086, {"1|11", "2|20"}},
        {{"BEGIN INSERT INTO KORVEL.T (K, V) VALUES (3, 30); INSERT INTO KORVEL.T (K, V) VALUES (1, 0); END;"}, 1, {"1|11", "2|20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.back());
        auto other = db_->openSession();
        if (c.otherLocks) other->execute(QStringLiteral("LOCK TABLE KORVEL.T IN EXCLUSIVE MODE"));
        int code = 0;
        for (const char* sql : c.first) {
            try {
                s_->execute(QString::fromLatin1(sql));
            } catch (const oracle::OracleError& e) {
                code = e.code();
            }
        }
        other->rollback();
        EXPECT_EQ(code, c.error);
        s_->execute(QStringLiteral("UPDATE KORVEL.T SET V = 11 WHERE K = 1"));
        s_->commit();
        EXPECT_EQ(committedRows(*db_), c.rows);
        s_->execute(QStringLiteral("DELETE FROM KORVEL.T WHERE K > 2"));
        s_->execute(QStringLiteral("UPDATE KORVEL.T SET V = K * 10"));
        s_->commit();
    }
}

TEST_F(ServerStatements, ABlockAfterPendingWorkUndoesOnlyItselfWhereverItFails)
{
    // Each block runs after an UPDATE of the same transaction; what stays of both is read in the
    // session and, committed, by another one.
    const struct {
        const char* block;
        int error;   // the ORA- code the block ends with, 0: none
        QStringList rows;
    } cases[] = {
        {"BEGIN INSERT INTO KORVEL.T (K, V) VALUES (2, 0); END;", 1, {"1|11", "2|20"}},
        {"BEGIN INSERT INTO KORVEL.T (K, V) VALUES (3, 30); INSERT INTO KORVEL.T (K, V) VALUES (2, 0); END;", 1, {"1|11", "2|20"}},
        {"BEGIN INSERT INTO KORVEL.T (K, V) VALUES (3, 30); BEGIN INSERT INTO KORVEL.T (K, V) VALUES (2, 0); "
         "EXCEPTION WHEN DUP_VAL_ON_INDEX THEN INSERT INTO KORVEL.T (K, V) VALUES (4, 40); END; END;",
         0, {"1|11", "2|20", "3|30", "4|40"}},
        {"BEGIN INSERT INTO KORVEL.T (K, V) VALUES (3, 30); RAISE_APPLICATION_ERROR(-20001, 'recusado'); END;", 20001, {"1|11", "2|20"}},
        {"BEGIN RAISE_APPLICATION_ERROR(-20002, 'antes de tudo'); END;", 20002, {"1|11", "2|20"}},
        {"BEGIN UPDATE KORVEL.T SET V = V * 100 WHERE K = 2; END;", 0, {"1|11", "2|2000"}},
        {"BEGIN NULL; END;", 0, {"1|11", "2|20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        s_->execute(QStringLiteral("UPDATE KORVEL.T SET V = 11 WHERE K = 1"));
        int code = 0;
        try {
            s_->execute(QString::fromLatin1(c.block));
        } catch (const oracle::OracleError& e) {
            code = e.code();
        }
        EXPECT_EQ(code, c.error);
        EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT K, V FROM KORVEL.T ORDER BY K")), c.rows);
        s_->commit();
        EXPECT_EQ(committedRows(*db_), c.rows);
        s_->execute(QStringLiteral("DELETE FROM KORVEL.T WHERE K > 2"));
        s_->execute(QStringLiteral("UPDATE KORVEL.T SET V = K * 10"));
        s_->commit();
    }
}

TEST_F(ServerStatements, TheRowCountOfAStatementInABlockIsItsOwn)
{
    s_->execute(QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (3, 30)"));
    auto st = s_->prepare(QStringLiteral("BEGIN UPDATE KORVEL.T SET V = V + 1 WHERE K >= :k; :n := SQL%ROWCOUNT; "
                                         "DELETE FROM KORVEL.T WHERE K = 99; :m := SQL%ROWCOUNT; END;"));
    for (const qint64 from : {1, 2, 3, 4}) {
        st->bind(QStringLiteral("k"), Variant(from));
        st->execute();
        EXPECT_EQ(st->parameterValue(QStringLiteral("n")).AsInteger(), 4 - from) << from;
        EXPECT_EQ(st->parameterValue(QStringLiteral("m")).AsInteger(), 0) << from;
    }
    EXPECT_EQ(s_->execute(QStringLiteral("UPDATE KORVEL.T SET V = 0 WHERE K <= 2")), 2);
    s_->rollback();
}

TEST_F(ServerStatements, ARowTriggerThatRefusesUndoesItsStatementAndKeepsEarlierWork)
{
    // After each row of T its key and value are logged in U; refused before the trigger reads
    // anything when told so, or after it read the row back by its ROWID when the value passes 99.
    s_->execute(QStringLiteral("CREATE TABLE KORVEL.U (K NUMBER, V NUMBER)"));
    bool refuseAtOnce = false;
    db_->registry().addTrigger(QStringLiteral("korvel.t"), [&](oracle::Session& ses, oracle::TriggerEvent ev, const QString& rowid) {
        if (ev == oracle::TriggerEvent::Delete) return;
        if (refuseAtOnce) oracle::raiseOra(20001, QStringLiteral("recusado de saída"));
        const auto row = rowsOf(ses, QStringLiteral("SELECT K, V FROM KORVEL.T WHERE ROWID = :R"), {{"R", Variant(rowid)}});
        if (row.size() != 1) oracle::raiseOra(20003, QStringLiteral("a linha não foi achada pelo ROWID"));
        if (row[0].section(QLatin1Char('|'), 1).toInt() > 99) oracle::raiseOra(20002, QStringLiteral("valor demais"));
        ses.execute(QStringLiteral("INSERT INTO KORVEL.U (K, V) SELECT K, V FROM KORVEL.T WHERE ROWID = :R"), {{QStringLiteral("R"), Variant(rowid)}});
    });
    s_->execute(QStringLiteral("UPDATE KORVEL.T SET V = 5 WHERE K = 1"));
    const struct {
        bool refuseAtOnce;
        const char* sql;
        int error;
        QStringList t, u;
    } cases[] = {
        {true, "UPDATE KORVEL.T SET V = 6 WHERE K = 1", 20001, {"1|5", "2|20"}, {"1|5"}},
        // The first row passes and is logged, the second is refused: neither stays.
        {false, "UPDATE KORVEL.T SET V = V + 80", 20002, {"1|5", "2|20"}, {"1|5"}},
        {false, "UPDATE KORVEL.T SET V = V + 1 WHERE K = 2", 0, {"1|5", "2|21"}, {"1|5", "2|21"}},
        {false, "INSERT INTO KORVEL.T (K, V) VALUES (2, 1)", 1, {"1|5", "2|21"}, {"1|5", "2|21"}},
        {false, "INSERT INTO KORVEL.T (K, V) VALUES (3, 300)", 20002, {"1|5", "2|21"}, {"1|5", "2|21"}},
        {false, "INSERT INTO KORVEL.T (K, V) VALUES (3, 30)", 0, {"1|5", "2|21", "3|30"}, {"1|5", "2|21", "3|30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        refuseAtOnce = c.refuseAtOnce;
        int code = 0;
        try {
            s_->execute(QString::fromLatin1(c.sql));
        } catch (const oracle::OracleError& e) {
            code = e.code();
        }
        EXPECT_EQ(code, c.error);
        EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT K, V FROM KORVEL.T ORDER BY K")), c.t);
        EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT K, V FROM KORVEL.U ORDER BY K")), c.u);
    }
    refuseAtOnce = false;
    s_->commit();
    EXPECT_EQ(committedRows(*db_), (QStringList{"1|5", "2|21", "3|30"}));
}

TEST_F(ServerStatements, ALockRefusedAfterPendingWorkLeavesThatWorkAndTheTransaction)
{
    auto holder = db_->openSession();
    holder->execute(QStringLiteral("LOCK TABLE KORVEL.T IN EXCLUSIVE MODE"));
    s_->execute(QStringLiteral("CREATE TABLE KORVEL.U (K NUMBER)"));
    s_->execute(QStringLiteral("INSERT INTO KORVEL.U (K) VALUES (1)"));
    for (int round = 0; round < kRuns; ++round) {
        SCOPED_TRACE(round);
        try {
            s_->execute(QStringLiteral("LOCK TABLE KORVEL.T IN EXCLUSIVE MODE NOWAIT"));
            ADD_FAILURE() << "the lock another session holds was taken";
        } catch (const oracle::OracleError& e) {
            EXPECT_EQ(e.code(), 54);
        }
        EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT COUNT(*) FROM KORVEL.U")), QStringList{QString::number(round + 1)});
        s_->execute(QStringLiteral("INSERT INTO KORVEL.U (K) VALUES (:k)"), {{QStringLiteral("k"), Variant(qint64(round + 2))}});
    }
    holder->rollback();
    s_->execute(QStringLiteral("LOCK TABLE KORVEL.T IN EXCLUSIVE MODE NOWAIT"));
    s_->commit();
    auto other = db_->openSession();
    EXPECT_EQ(rowsOf(*other, QStringLiteral("SELECT COUNT(*) FROM KORVEL.U")), QStringList{QString::number(kRuns + 1)});
}

} // namespace

namespace {

QString described(const Variant& v)
{
    if (v.IsNull()) return QStringLiteral("<null>");
    if (v.type() == Variant::Type::Integer) return QStringLiteral("int ") + QString::number(v.AsInteger());
    if (v.type() == Variant::Type::Double) return QStringLiteral("double ") + QString::number(v.AsFloat(), 'g', 17);
    return QStringLiteral("other ") + v.AsString();
}

} // namespace

// A query of nothing but the values of the program's own functions (SELECT f(:x) v FROM DUAL) is
// answered in the program: each value and its type as the server gives them back through a
// statement it does run (the same query with a condition), for every kind of number.
TEST_F(ServerStatements, AQueryOfTheProgramsValuesOnlyGivesWhatTheServerWould)
{
    const std::vector<Variant> valores = {Variant(qint64(625)), Variant(0.41), Variant(-2.68), Variant(1e15), Variant(123456789012.35),
                                          Variant(), Variant(1e-5), Variant(qint64(9223372036854775807LL)), Variant(-0.0), Variant(true),
                                          Variant(QStringLiteral("12,5"))};
    db_->registry().addFunction(QStringLiteral("KORVEL.VALOR_DE"),
                                [&](oracle::Session&, const std::vector<Variant>& a) { return valores[size_t(a[0].AsInteger())]; },
                                oracle::ColumnType::Number, 1);
    auto answer = [&](const QString& sql, int i, int j) {
        auto st = s_->prepare(sql);
        st->bind(QStringLiteral("I"), Variant(qint64(i)));
        if (st->parameterNames().contains(QStringLiteral("J"))) st->bind(QStringLiteral("J"), Variant(qint64(j)));
        st->execute();
        QStringList out;
        if (!st->next()) return QStringLiteral("<no row>");
        for (int c = 0; c < st->columnCount(); ++c) out << described(st->value(c));
        if (st->next()) out << QStringLiteral("<second row>");
        return out.join(QStringLiteral(" | "));
    };
    for (int i = 0; i < int(valores.size()); ++i) {
        const int j = (i + 3) % int(valores.size());
        SCOPED_TRACE(described(valores[size_t(i)]).toStdString());
        // Twice: the second run of a text is the one the connection would keep prepared.
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(answer(QStringLiteral("SELECT KORVEL.VALOR_DE(:i) V FROM DUAL"), i, j),
                      answer(QStringLiteral("SELECT KORVEL.VALOR_DE(:i) V FROM DUAL WHERE 1 = 1"), i, j));
            EXPECT_EQ(answer(QStringLiteral("SELECT KORVEL.VALOR_DE(:i) A, KORVEL.VALOR_DE(:j) \"B c\" FROM DUAL"), i, j),
                      answer(QStringLiteral("SELECT KORVEL.VALOR_DE(:i) A, KORVEL.VALOR_DE(:j) \"B c\" FROM DUAL WHERE 1 = 1"), i, j));
        }
    }
    // Texts (a key's state, as the module asks a package for it): '' is Null, the rest as it is.
    const std::vector<Variant> textos = {Variant(QStringLiteral("AUTORIZADA")), Variant(QString()), Variant(), Variant(QStringLiteral("ação ")),
                                         Variant(QStringLiteral("12,5")), Variant(QStringLiteral("a\"b'c")), Variant(qint64(7))};
    db_->registry().addFunction(QStringLiteral("KORVEL.TEXTO_DE"),
                                [&](oracle::Session&, const std::vector<Variant>& a) { return textos[size_t(a[0].AsInteger())]; },
                                oracle::ColumnType::Text, 1);
    for (int i = 0; i < int(textos.size()); ++i) {
        const int j = (i + 2) % int(textos.size());
        SCOPED_TRACE(described(textos[size_t(i)]).toStdString());
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(answer(QStringLiteral("SELECT KORVEL.TEXTO_DE(:i) SITUACAO FROM DUAL"), i, j),
                      answer(QStringLiteral("SELECT KORVEL.TEXTO_DE(:i) SITUACAO FROM DUAL WHERE 1 = 1"), i, j));
            EXPECT_EQ(answer(QStringLiteral("SELECT KORVEL.TEXTO_DE(:i) A, KORVEL.VALOR_DE(:j) B FROM DUAL"), i, j),
                      answer(QStringLiteral("SELECT KORVEL.TEXTO_DE(:i) A, KORVEL.VALOR_DE(:j) B FROM DUAL WHERE 1 = 1"), i, j));
        }
    }
    EXPECT_EQ(answer(QStringLiteral("SELECT KORVEL.TEXTO_DE(:i) SITUACAO FROM DUAL"), 0, 0), QStringLiteral("other AUTORIZADA"));
    // Inside a transaction too, and the transaction's work stays as it was.
    s_->execute(QStringLiteral("INSERT INTO KORVEL.T (K, V) VALUES (3, 30)"));
    EXPECT_EQ(answer(QStringLiteral("SELECT KORVEL.VALOR_DE(:i) V FROM DUAL"), 1, 0), described(Variant(0.41)));
    s_->rollback();
    EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT K FROM KORVEL.T ORDER BY 1")), (QStringList{"1", "2"}));
}
