// Opening a server database again: the scripts that define its functions run once per version,
// a script of work runs every time, and the sequences come back from the server's catalogue.
#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

#include "tests/platform/oracle/rows_of.h"
#include "tests/platform/oracle/server_fixture.h"

#include <libpq-fe.h>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

namespace {

using oracle::test::rowsOf;

class ServerOpen : public oracle::test::ServerDatabaseTest {
protected:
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
};

QString answering(int n)
{
    return QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"KORVEL\"; CREATE OR REPLACE FUNCTION \"KORVEL\".\"RESPOSTA\"() RETURNS integer LANGUAGE sql AS $$ SELECT %1 $$")
        .arg(n);
}

// Each program installs its version of a script: the database keeps the newest one any program
// installed, so a program of an older version opening it later leaves it as it is.
TEST_F(ServerOpen, AFunctionsScriptRunsOncePerVersionAndAnyOtherScriptEveryTime)
{
    struct Step {
        int version;         // the program's version of the script
        int script;          // its text: RESPOSTA answers this number
        bool reopen;         // the database opened again first
        const char* before;  // what the test's own connection sets RESPOSTA to first (nothing when null)
        const char* answer;  // what RESPOSTA answers after the install
    };
    const Step steps[] = {
        {1, 1, false, nullptr, "1"},
        // The same text again, on this open and on a later one: the function is left as it is.
        {1, 1, false, "CREATE OR REPLACE FUNCTION \"KORVEL\".\"RESPOSTA\"() RETURNS integer LANGUAGE sql AS $$ SELECT 9 $$", "9"},
        {1, 1, true, nullptr, "9"},
        // A newer version is installed; the older one, by a program that opens it later, is not.
        {3, 3, false, nullptr, "3"},
        {1, 1, true, nullptr, "3"},
        {2, 2, true, nullptr, "3"},
        {3, 3, true, nullptr, "3"},
        // Another text of the version the database holds (a build between two versions) replaces it.
        {3, 4, false, nullptr, "4"},
        {4, 5, true, nullptr, "5"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(QStringLiteral("version %1, text %2").arg(st.version).arg(st.script).toStdString());
        if (st.reopen) reopen();
        if (st.before) outside(st.before);
        db_->installServerScript(QStringLiteral("resposta"), st.version, answering(st.script));
        EXPECT_EQ(outside("SELECT \"KORVEL\".\"RESPOSTA\"()"), QLatin1String(st.answer));
    }
    // Scripts of other names are versioned apart.
    db_->installServerScript(QStringLiteral("outra"), 1, QStringLiteral("CREATE TABLE \"KORVEL\".\"OUTRA\" (n integer)"));
    EXPECT_EQ(outside("SELECT count(*) FROM \"KORVEL\".\"OUTRA\""), QLatin1String("0"));
    // A script of work does what it says each time it is run.
    outside("CREATE TABLE \"KORVEL\".\"CONTA\" (n integer)");
    for (int i = 0; i < 2; ++i) db_->runServerScript(QStringLiteral("INSERT INTO \"KORVEL\".\"CONTA\" VALUES (1)"));
    EXPECT_EQ(outside("SELECT count(*) FROM \"KORVEL\".\"CONTA\""), QLatin1String("2"));
}

// The engine's own library likewise: a database that holds a newer program's library keeps it
// when an older program opens it, and one that holds an older library gets this program's.
TEST_F(ServerOpen, TheEnginesLibraryIsReplacedOnlyByANewerOne)
{
    // A function of the library taken away, and the version the database says it holds.
    const auto absent = [this] { return outside("SELECT (to_regprocedure('krv.text_value(bytea)') IS NULL)::text"); };
    const int mine = outside("SELECT max(version) FROM krv.library").toInt();
    ASSERT_GT(mine, 0);
    ASSERT_EQ(absent(), QLatin1String("false"));
    struct Step {
        int held;            // the version the database holds, against this program's
        const char* absent;  // whether the function is still away after the open
        int after;           // the version it then holds, against this program's
    };
    const Step steps[] = {{+1, "true", +1}, {0, "true", 0}, {-1, "false", 0}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.held);
        outside("DROP FUNCTION IF EXISTS krv.text_value(bytea)");
        outside(QStringLiteral("UPDATE krv.library SET version = %1").arg(mine + st.held).toUtf8().constData());
        reopen();
        EXPECT_EQ(absent(), QLatin1String(st.absent));
        EXPECT_EQ(outside("SELECT max(version) FROM krv.library").toInt(), mine + st.after);
    }
}

// Two programs opening one database at once: the one that waited for the library's turn while
// the other installed a newer library finds that one, and leaves it.
TEST_F(ServerOpen, AProgramThatWaitedItsTurnKeepsTheNewerLibraryInstalledMeanwhile)
{
    const int mine = outside("SELECT max(version) FROM krv.library").toInt();
    outside(QStringLiteral("UPDATE krv.library SET version = %1").arg(mine - 1).toUtf8().constData());
    db_.reset();
    // The other program, in the middle of its install: the lock held, its library not yet committed.
    PGconn* other = PQconnectdb(server_->uri().toUtf8().constData());
    PQclear(PQexec(other, QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(7391); DROP FUNCTION krv.text_value(bytea);"
                                         " UPDATE krv.library SET version = %1").arg(mine + 1).toUtf8().constData()));
    std::thread opener([this] { db_ = oracle::Database::open(server_->uri()); });
    bool waiting = false;
    for (int i = 0; i < 300 && !waiting; ++i) {
        waiting = outside("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'advisory' AND datname = current_database()") == QLatin1String("1");
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    PQclear(PQexec(other, "COMMIT"));
    PQfinish(other);
    opener.join();
    EXPECT_TRUE(waiting) << "the second program never waited for the library's lock";
    EXPECT_EQ(outside("SELECT (to_regprocedure('krv.text_value(bytea)') IS NULL)::text"), QLatin1String("true"));
    EXPECT_EQ(outside("SELECT max(version) FROM krv.library").toInt(), mine + 1);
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
