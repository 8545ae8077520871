// A fresh database of the tests' server for each case, opened by the engine; skipped where the
// run has no server (KORVEL_TEST_PG=off). A case's own set-up goes on after it unless skipped.
#pragma once

#include "platform/oracle/engine.h"
#include "tests/support/test_server.h"

#include <memory>
#include <gtest/gtest.h>

namespace oracle::test {

class ServerDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (korvel::test::serverTurnedOff()) GTEST_SKIP() << "KORVEL_TEST_PG=off";
        server_ = std::make_unique<korvel::test::ServerDatabase>();
        db_ = oracle::Database::open(server_->uri());
    }
    std::unique_ptr<korvel::test::ServerDatabase> server_;
    std::shared_ptr<oracle::Database> db_;
};

} // namespace oracle::test
