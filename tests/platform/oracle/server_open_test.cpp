// Opening a server database again: the scripts that define its functions run once per text,
// a script of work runs every time, and the sequences come back from the server's catalogue.
#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

#include "tests/platform/oracle/rows_of.h"
#include "tests/support/test_server.h"

#include <libpq-fe.h>
#include <gtest/gtest.h>

namespace {

using oracle::test::rowsOf;

class ServerOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (korvel::test::serverTurnedOff()) GTEST_SKIP() << "KORVEL_TEST_PG=off";
        server_ = std::make_unique<korvel::test::ServerDatabase>();
        db_ = oracle::Database::open(server_->uri());
    }
    // The database opened again by this program (the same one while any of its handles lives).
    void reopen()
    {
        db_.reset();
        db_ = oracle::Database::open(server_->uri());
    }
    // A value read by the test's own connection beside the engine.
    QString outside(const char* sql)
    {
        PGconn* c = PQconnectdb(server_->uri().toUtf8().constData());
        PGresult* r = PQexec(c, sql);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString v = ok && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        EXPECT_TRUE(ok) << sql << ": " << PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
        return v;
    }

    std::unique_ptr<korvel::test::ServerDatabase> server_;
    std::shared_ptr<oracle::Database> db_;
};

QString answering(int n)
{
    return QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"KORVEL\"; CREATE OR REPLACE FUNCTION \"KORVEL\".\"RESPOSTA\"() RETURNS integer LANGUAGE sql AS $$ SELECT %1 $$")
        .arg(n);
}

TEST_F(ServerOpen, AFunctionsScriptRunsOncePerTextAndAnyOtherScriptEveryTime)
{
    struct Step {
        int script;          // the text installed: RESPOSTA answers this number
        bool reopen;         // the database opened again first
        const char* before;  // what the test's own connection sets RESPOSTA to first (nothing when null)
        const char* answer;  // what RESPOSTA answers after the install
    };
    const Step steps[] = {
        {1, false, nullptr, "1"},
        // The same text again, on this open and on a later one: the function is left as it is.
        {1, false, "CREATE OR REPLACE FUNCTION \"KORVEL\".\"RESPOSTA\"() RETURNS integer LANGUAGE sql AS $$ SELECT 9 $$", "9"},
        {1, true, nullptr, "9"},
        // Another text is run; the first one, run before, is not run again.
        {2, false, nullptr, "2"},
        {1, true, nullptr, "2"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.script);
        if (st.reopen) reopen();
        if (st.before) outside(st.before);
        db_->installServerScript(answering(st.script));
        EXPECT_EQ(outside("SELECT \"KORVEL\".\"RESPOSTA\"()"), QLatin1String(st.answer));
    }
    // A script of work does what it says each time it is run.
    outside("CREATE TABLE \"KORVEL\".\"CONTA\" (n integer)");
    for (int i = 0; i < 2; ++i) db_->runServerScript(QStringLiteral("INSERT INTO \"KORVEL\".\"CONTA\" VALUES (1)"));
    EXPECT_EQ(outside("SELECT count(*) FROM \"KORVEL\".\"CONTA\""), QLatin1String("2"));
}

// The columns a SELECT * of the table gives through the engine, as "NAME TYPE SIZE" each.
QStringList shapeOf(oracle::Session& s, const QString& table)
{
    auto st = s.prepare(QStringLiteral("SELECT * FROM ") + table);
    st->execute();
    QStringList out;
    for (const auto& c : st->columns()) out << QStringLiteral("%1 %2 %3").arg(c.name).arg(int(c.type)).arg(c.size);
    return out;
}

// A program that read a database's catalogue once takes it again on later opens of that database
// or of its copies, until anyone changes it: the engine of this program, another program's, or a
// hand on the catalogue's tables; a change undone leaves it as it was.
TEST_F(ServerOpen, TheCatalogueReadBeforeServesUntilAnyoneChangesIt)
{
    auto s = db_->openSession();
    s->execute(QStringLiteral("CREATE TABLE KORVEL.T (A NUMBER(4))"));
    s.reset();
    const QString number = QString::number(int(oracle::ColumnType::Number)), text = QString::number(int(oracle::ColumnType::Text));
    struct Step {
        const char* outside;   // what another hand does on the server first (nothing when null)
        QStringList shape;     // KORVEL.T's columns after the database is opened again
    };
    const Step steps[] = {
        {nullptr, {"A " + number + " 4"}},
        // Another program's column: the table and the catalogue's rows, as its engine writes them.
        {"BEGIN; ALTER TABLE \"KORVEL\".\"T\" ADD COLUMN \"B\" varchar(7);"
         " INSERT INTO krv.columns VALUES ('KORVEL', 'T', 5, 'B', 'VARCHAR2(7)', 0, 0, NULL); COMMIT",
         {"A " + number + " 4", "B " + text + " 7"}},
        {"BEGIN; DELETE FROM krv.columns WHERE object_name = 'T' AND column_name = 'A'; ROLLBACK", {"A " + number + " 4", "B " + text + " 7"}},
        {"UPDATE krv.columns SET oracle_type = 'VARCHAR2(9)' WHERE object_name = 'T' AND column_name = 'B'", {"A " + number + " 4", "B " + text + " 9"}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.outside ? st.outside : "opened again");
        if (st.outside) outside(st.outside);
        reopen();
        s = db_->openSession();
        EXPECT_EQ(shapeOf(*s, QStringLiteral("KORVEL.T")), st.shape);
        s.reset();
    }
}

// Copies of one database start with its catalogue; what one of them defines stays its own.
TEST_F(ServerOpen, ACopysDefinitionsNeverReachAnotherCopy)
{
    korvel::test::ServerDatabase other;
    auto s = db_->openSession();
    s->execute(QStringLiteral("CREATE TABLE KORVEL.SO_NESTA (A NUMBER)"));
    EXPECT_EQ(shapeOf(*s, QStringLiteral("KORVEL.SO_NESTA")).size(), 1);
    auto otherDb = oracle::Database::open(other.uri());
    auto o = otherDb->openSession();
    try {
        shapeOf(*o, QStringLiteral("KORVEL.SO_NESTA"));
        ADD_FAILURE() << "a table of another copy";
    } catch (const oracle::OracleError& e) {
        EXPECT_EQ(e.code(), 942);
    }
    EXPECT_EQ(rowsOf(*o, QStringLiteral("SELECT DUMMY FROM DUAL")), QStringList{"X"});
}

TEST_F(ServerOpen, TheSequencesAreTheServersOnEveryOpen)
{
    auto s = db_->openSession();
    s->execute(QStringLiteral("CREATE SEQUENCE KORVEL.SEQ_A START WITH 5"));
    s->execute(QStringLiteral("CREATE SEQUENCE KORVEL.SEQ_B"));
    s->execute(QStringLiteral("CREATE TABLE KORVEL.T (K NUMBER)"));
    s.reset();
    outside("DROP SEQUENCE \"KORVEL\".\"SEQ_B\"");
    reopen();
    s = db_->openSession();
    EXPECT_EQ(rowsOf(*s, QStringLiteral("SELECT KORVEL.SEQ_A.NEXTVAL FROM DUAL")), QStringList{"5"});
    // The one dropped outside is no longer known: it may be made again, from its start.
    s->execute(QStringLiteral("CREATE SEQUENCE KORVEL.SEQ_B START WITH 3"));
    EXPECT_EQ(rowsOf(*s, QStringLiteral("SELECT KORVEL.SEQ_B.NEXTVAL FROM DUAL")), QStringList{"3"});
    // The one still there is known: its name is taken.
    try {
        s->execute(QStringLiteral("CREATE SEQUENCE KORVEL.SEQ_A"));
        ADD_FAILURE() << "a sequence made twice";
    } catch (const oracle::OracleError& e) {
        EXPECT_EQ(e.code(), 955);
    }
}

} // namespace
