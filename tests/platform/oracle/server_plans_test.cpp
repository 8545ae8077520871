// The server's plans of the statements a session sends again and again: the engine's text of
// each, prepared on a connection of the test's own and run with one set of values after another,
// is planned once and run by that plan after the server's first trials (pg_prepared_statements
// counts the runs of each kind), and gives what the engine's own run gives.
#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

#include "tests/platform/oracle/rows_of.h"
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

class ServerPlans : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (korvel::test::serverTurnedOff()) GTEST_SKIP() << "KORVEL_TEST_PG=off";
        server_ = std::make_unique<korvel::test::ServerDatabase>();
        db_ = oracle::Database::open(server_->uri());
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

    std::unique_ptr<korvel::test::ServerDatabase> server_;
    std::shared_ptr<oracle::Database> db_;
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

} // namespace server_plans
