#include "module_fixture.h"

#include "database/database.h"
#include "database/standins/standins.h"
#include "module/U_Modulo.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/oracle/plsql.h"


namespace korvel::test {

namespace {

bool onTheServer() { return qgetenv("KORVEL_MODULE_TESTS_ON") == "server"; }

// A copy of the database of these options on the test server: the demo of their day, or the
// schema alone (each loaded once per run for every program that asks for it).
std::unique_ptr<ServerDatabase> demoOnServer(const korvel::database::FreshDatabaseOptions& options)
{
    if (!options.demo)
        return std::make_unique<ServerDatabase>(schemaKey(), LoadSchemaOnServer, ServerDatabase::Kept::ByTheServer);
    return std::make_unique<ServerDatabase>(demoKey(options.sysdate), [&options](const QString& uri) {
        korvel::database::openDatabase(uri, true, options.sysdate);
    }, ServerDatabase::Kept::ByTheServer);
}

// The database of these options on the test server (or the one the fixture's own template
// gives), and the session on it.
korvel::database::FreshDatabase onServer(const korvel::database::FreshDatabaseOptions& options, std::unique_ptr<ServerDatabase>& server,
                                         const std::function<std::unique_ptr<ServerDatabase>()>& copy)
{
    server = copy ? copy() : demoOnServer(options);
    korvel::database::FreshDatabase fresh;
    fresh.database = korvel::database::openDatabase(server->uri(), false).database;
    fresh.session = fresh.database->openSession(options.user);
    fresh.session->setSysdate(options.sysdate);
    return fresh;
}

} // namespace

void LoadSchemaOnServer(const QString& uri)
{
    auto db = oracle::Database::open(uri);
    oracle::installPlsql(*db);
    korvel::database::registerStandIns(*db);
    korvel::database::standins::installServerTwins(*db);
    auto session = db->openSession();
    korvel::database::createSchema(*session);
}

std::unique_ptr<ServerDatabase> ModuleFixture::ServerCopy(const korvel::database::FreshDatabaseOptions& options) { return demoOnServer(options); }

void ModuleFixture::PrepareServer(const korvel::database::FreshDatabaseOptions& options)
{
    if (onTheServer() && !serverTurnedOff())
        demoOnServer(options);
}

void ModuleFixture::SetUp()
{
    korvel::database::FreshDatabase fresh;
    if (onTheServer()) {
        if (serverTurnedOff())
            GTEST_SKIP() << "KORVEL_TEST_PG=off";
        fresh = onServer(freshOptions, server, serverCopy);
    } else {
        fresh = korvel::database::createFreshDatabase(freshOptions);
    }
    database = fresh.database;
    handle = oracle::handleForSession(std::move(fresh.session));
    session = oracle::sessionFromHandle(handle);
    U_Modulo::InicializaModulo();
}

void ModuleFixture::TearDown()
{
    if (!handle)
        return;   // skipped before the module started
    U_Modulo::LibExit();
    U_Modulo::FinalizaModulo();
    korvel_ora_close(handle);
    handle = nullptr;
    session = nullptr;
    // The server's copy is dropped once nothing of this case holds it.
    database.reset();
    server.reset();
}

void ModuleFixture::WriteSessionRow(const QString& name, const QString& value, double nValue)
{
    session->execute(QStringLiteral("insert into korvel.korvel_session (name, c_value, n_value) values (:n, :v, :o)"),
                     {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}, {QStringLiteral("o"), nValue}});
}

void ModuleFixture::Attach()
{
    U_Modulo::DBSync(handle);
}

std::vector<std::vector<QString>> RowsOf(oracle::Session& session, const QString& sql)
{
    std::vector<std::vector<QString>> rows;
    auto st = session.prepare(sql);
    st->execute();
    while (st->next()) {
        std::vector<QString> row;
        for (int i = 0; i < st->columnCount(); ++i)
            row.push_back(st->value(i).AsString());
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::vector<QString>> ModuleFixture::Rows(const QString& sql) { return RowsOf(*session, sql); }

} // namespace korvel::test
