#pragma once
// The two databases the engine's suites run on: the embedded file (in memory) and a fresh
// database on the test server (PostgreSQL).
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/test_server.h"

namespace oracle::test {

enum class Backend { File, Server };

// A suite instantiated over both: Backends/Suite.Case/File and .../Server.
inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) { return info.param == Backend::File ? "File" : "Server"; }

// Keeps the server's database for as long as the test runs.
struct BackendDatabase {
    std::unique_ptr<korvel::test::ServerDatabase> server;
    std::shared_ptr<Database> db;

    // Null when the tests were told to run without the server (the test is then skipped).
    std::shared_ptr<Database> open(Backend b)
    {
        if (b == Backend::File) return db = Database::open(QStringLiteral(":memory:"));
        if (korvel::test::serverTurnedOff()) return nullptr;
        server = std::make_unique<korvel::test::ServerDatabase>();
        return db = Database::open(server->uri());
    }
};

// The fixture of such a suite: each case has a database of its own and a session on it.
struct OnBackend : ::testing::TestWithParam<Backend> {
    BackendDatabase backend;
    std::shared_ptr<Database> db;
    std::unique_ptr<Session> s;

    // The case's database and a session of `user` on it; the case is skipped (`s` stays null)
    // where the tests run without the server. `install` readies the database before the session.
    void openBackend(const QString& user = QStringLiteral("KORVEL"), const std::function<void(Database&)>& install = nullptr)
    {
        db = backend.open(GetParam());
        if (!db) GTEST_SKIP() << "KORVEL_TEST_PG=off";
        if (install) install(*db);
        s = db->openSession(user);
    }
    void TearDown() override
    {
        s.reset();
        db.reset();
    }
};

} // namespace oracle::test
