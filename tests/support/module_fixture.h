#pragma once
// A fresh in-memory KORVEL database (schema and the database side's stand-ins), the host's session
// on it, and the module started as the library load does. Tear-down shuts the module down with
// LibExit and releases what its application object owned.
#include "database/database.h"
#include "platform/core/variant.h"
#include "test_server.h"

#include <QString>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct korvel_ora_session;
namespace oracle { class Database; class Session; }

namespace korvel::test {

// Loads the module's schema alone (no demo data) into the empty database of the test server
// that `uri` names: what a case that seeds its own rows starts from there.
void LoadSchemaOnServer(const QString& uri);

// Rows of a query on a session, each row's columns as text.
std::vector<std::vector<QString>> RowsOf(oracle::Session& session, const QString& sql);

class ModuleFixture : public ::testing::Test {
public:
    // On the server: loads the demo database of these options once, so that the suite's first
    // case pays only for its copy; on the embedded engine nothing is to be done ahead.
    static void PrepareServer(const korvel::database::FreshDatabaseOptions& options);
    // A copy, on the test server, of the database of these options (loaded there once per run).
    static std::unique_ptr<ServerDatabase> ServerCopy(const korvel::database::FreshDatabaseOptions& options);

protected:
    void SetUp() override;
    void TearDown() override;

    // The host's rows of the handshake, as name (with the marker) / value / N_VALUE.
    void WriteSessionRow(const QString& name, const QString& value, double nValue);
    // Attaches the module to the host's session, as DBSync does for the host.
    void Attach();
    // Rows of a query on the host's session, each row's columns as text.
    std::vector<std::vector<QString>> Rows(const QString& sql);

    // What the fresh database holds: a fixture that wants the demo data set (of a day) says so
    // before ModuleFixture::SetUp, which copies it from the test program's image.
    korvel::database::FreshDatabaseOptions freshOptions;
    // With KORVEL_MODULE_TESTS_ON=server the database is a database of the test server, a copy
    // of one loaded with the demo (or the schema alone) once per run (the server keeps it for
    // every program that asks for the demo of that day, or the schema): the same cases, on a
    // plant's server.
    std::unique_ptr<ServerDatabase> server;
    // Where a fixture sets it: the copy of its own template the case takes on the server instead.
    std::function<std::unique_ptr<ServerDatabase>()> serverCopy;
    std::shared_ptr<oracle::Database> database;
    korvel_ora_session* handle = nullptr;   // the host's session, as the host hands it over
    oracle::Session* session = nullptr;
};

} // namespace korvel::test
