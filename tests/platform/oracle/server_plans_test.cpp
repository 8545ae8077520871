// The server's plans of the statements a session sends again and again: the engine's text of
// each, prepared on a connection of the test's own and run with one set of values after another,
// is planned once and run by that plan after the server's first trials (pg_prepared_statements
// counts the runs of each kind), and gives what the engine's own run gives.
#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

#include "tests/platform/oracle/rows_of.h"
#include "tests/platform/oracle/server_fixture.h"
#include "tests/support/test_server.h"

#include <libpq-fe.h>
#include <gtest/gtest.h>

namespace server_plans {

using korvel::Variant;
using oracle::test::rowsOf;

constexpr unsigned kNumeric = 1700;
constexpr int kColumns = 30;
// The server tries five plans made for the values before it weighs the one for any values.
constexpr int kRuns = 8;

class ServerPlans : public oracle::test::ServerDatabaseTest {
protected:
    void SetUp() override
    {
        ServerDatabaseTest::SetUp();
        if (IsSkipped()) return;
        s_ = db_->openSession();
        QStringList texts, numbers;
        for (int i = 1; i <= kColumns; ++i) {
            texts << QStringLiteral("T%1 VARCHAR2(10)").arg(i);
            numbers << QStringLiteral("N%1 NUMBER(15,4)").arg(i);
        }
        s_->execute(QStringLiteral("CREATE TABLE KORVEL.LINHA (K NUMBER NOT NULL, %1, %2, CONSTRAINT PK_LINHA PRIMARY KEY (K))")
                        .arg(texts.join(QStringLiteral(", ")), numbers.join(QStringLiteral(", "))));
        s_->execute(QStringLiteral("INSERT INTO KORVEL.LINHA (K) VALUES (1)"));
        s_->commit();
        conn_ = PQconnectdb(server_->uri().toUtf8().constData());
        ASSERT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
    }
    void TearDown() override
    {
        if (conn_) PQfinish(conn_);
    }

    // The engine's server text of `sql`, prepared on the test's connection with the binds' types
    // (0: as the text types them), run once for each set of values (texts, Null where empty);
    // gives the server's count of runs by the plan for any values.
    int genericRuns(const QString& sql, const std::vector<unsigned>& types, const std::vector<std::vector<QByteArray>>& runs)
    {
        const QByteArray text = s_->prepare(sql)->translatedSql().toUtf8();
        PGresult* p = PQprepare(conn_, "krv_t", text.constData(), int(types.size()), types.data());
        EXPECT_EQ(PQresultStatus(p), PGRES_COMMAND_OK) << PQresultErrorMessage(p) << text.constData();
        PQclear(p);
        exec("BEGIN");
        for (const auto& values : runs) {
            std::vector<const char*> ptrs;
            for (const auto& v : values) ptrs.push_back(v.isEmpty() ? nullptr : v.constData());
            PGresult* r = PQexecPrepared(conn_, "krv_t", int(ptrs.size()), ptrs.data(), nullptr, nullptr, 0);
            EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK) << PQresultErrorMessage(r);
            PQclear(r);
        }
        exec("ROLLBACK");
        PGresult* r = PQexec(conn_, "SELECT generic_plans FROM pg_prepared_statements WHERE name = 'krv_t'");
        const int generic = PQntuples(r) == 1 ? atoi(PQgetvalue(r, 0, 0)) : -1;
        PQclear(r);
        exec("DEALLOCATE krv_t");
        return generic;
    }
    void exec(const char* sql)
    {
        PGresult* r = PQexec(conn_, sql);
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }

    std::unique_ptr<oracle::Session> s_;
    PGconn* conn_ = nullptr;
};

TEST_F(ServerPlans, AnUpdateOfManyTextColumnsFromBindsIsPlannedOnce)
{
    QStringList sets;
    for (int i = 1; i <= kColumns; ++i) sets << QStringLiteral("T%1 = :t%1").arg(i);
    const QString sql = QStringLiteral("UPDATE KORVEL.LINHA SET %1 WHERE K = :k").arg(sets.join(QStringLiteral(", ")));
    // Its binds in the server's order: the texts, then the key.
    std::vector<std::vector<QByteArray>> runs;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<QByteArray> values;
        for (int i = 1; i <= kColumns; ++i) values.push_back(QByteArray::number(run * 100 + i));
        values.push_back("1");
        runs.push_back(values);
    }
    EXPECT_EQ(genericRuns(sql, std::vector<unsigned>(kColumns + 1, 0), runs), kRuns - 5);
}

TEST_F(ServerPlans, NumbersSelectedFromBindsIntoNumberColumnsGoAsTheyAreWithoutATextBetween)
{
    // The item's save writes its row by INSERT ... SELECT of binds: those bound as numbers reach
    // the columns as they are; a text bind is still read by the session's decimal character.
    QStringList cols, vals;
    for (int i = 1; i <= kColumns; ++i) {
        cols << QStringLiteral("N%1").arg(i);
        vals << QStringLiteral(":n%1").arg(i);
    }
    const QString sql = QStringLiteral("INSERT INTO KORVEL.LINHA (K, %1) SELECT :k, %2 FROM DUAL").arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
    const QByteArray text = s_->prepare(sql)->translatedSql().toUtf8();
    const std::vector<unsigned> types(kColumns + 1, kNumeric);
    PGresult* p = PQprepare(conn_, "krv_i", text.constData(), int(types.size()), types.data());
    ASSERT_EQ(PQresultStatus(p), PGRES_COMMAND_OK) << PQresultErrorMessage(p);
    PQclear(p);
    exec("SET plan_cache_mode = force_generic_plan");
    QStringList args;
    for (int i = 0; i <= kColumns; ++i) args << QString::number(i + 2);
    PGresult* r = PQexec(conn_, QStringLiteral("EXPLAIN (VERBOSE) EXECUTE krv_i(%1)").arg(args.join(QStringLiteral(", "))).toUtf8().constData());
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    QString plan;
    for (int i = 0; i < PQntuples(r); ++i) plan += QString::fromUtf8(PQgetvalue(r, i, 0)) + QLatin1Char('\n');
    PQclear(r);
    exec("RESET plan_cache_mode");
    EXPECT_FALSE(plan.contains(QLatin1String("to_number")) || plan.contains(QLatin1String("text_value"))) << plan.toStdString();

    // The engine's own run: numbers, a number's text and a Null.
    oracle::test::Binds binds{{"k", Variant(qint64(2))}};
    for (int i = 1; i <= kColumns; ++i) binds.push_back({QStringLiteral("n%1").arg(i), i == 1 ? Variant(QStringLiteral("2,5")) : i == 2 ? Variant() : Variant(i + 0.25)});
    s_->execute(sql, binds);
    EXPECT_EQ(rowsOf(*s_, QStringLiteral("SELECT N1, N2, N3, N30 FROM KORVEL.LINHA WHERE K = 2")), QStringList{"2,5|<null>|3,25|30,25"});
    s_->rollback();
}

TEST_F(ServerPlans, ANumbersTextByAFormatIsWrittenIntoTheQueryThatAsksForIt)
{
    // The item grid writes each row's material and warehouse codes by a format: the server's
    // own to_char in the query, not a function run as a query of its own for each row.
    s_->execute(QStringLiteral("UPDATE KORVEL.LINHA SET N1 = 12.5, N2 = 1234.5"));
    const QString sql = QStringLiteral("SELECT TO_CHAR(N1, 'FM000009'), TO_CHAR(N2, 'FM9G990D00'), TO_CHAR(N2, 'TM') FROM KORVEL.LINHA");
    const QByteArray text = QByteArray("EXPLAIN (VERBOSE) ") + s_->prepare(sql)->translatedSql().toUtf8();
    PGresult* r = PQexec(conn_, text.constData());
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    QString plan;
    for (int i = 0; i < PQntuples(r); ++i) plan += QString::fromUtf8(PQgetvalue(r, i, 0)) + QLatin1Char('\n');
    PQclear(r);
    EXPECT_FALSE(plan.contains(QLatin1String("krv.to_char"))) << plan.toStdString();
    EXPECT_EQ(rowsOf(*s_, sql), QStringList{"000013|1.234,50|1234,5"});
    s_->rollback();
}

} // namespace server_plans
