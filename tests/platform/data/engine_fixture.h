#pragma once
// A fresh in-memory engine database with a host session adopted by the connection "Data_Base",
// as the module finds it after the host attached it.
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_print.h"

namespace korvel::test {

struct EngineFixture : ::testing::Test {
    // The host's session, opened through the engine's C interface as the host program does.
    korvel_ora_session* handle = korvel_ora_open(":memory:", nullptr);
    oracle::Session* host = oracle::sessionFromHandle(handle);
    TDatabase db;

    EngineFixture()
    {
        db.setObjectName(QStringLiteral("Database1"));
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.SetHandle(handle);
    }
    ~EngineFixture() override
    {
        db.SetHandle(nullptr);
        korvel_ora_close(handle);
    }
    void run(const QString& sql) { host->execute(sql); }
    // The rows of a query as "v1|v2" lines (Null as <null>), read through the host's session.
    QStringList rows(const QString& sql)
    {
        auto st = host->prepare(sql);
        st->execute();
        QStringList out;
        while (st->next()) {
            QStringList line;
            for (int i = 0; i < st->columnCount(); ++i)
                line << (st->value(i).IsNull() ? QStringLiteral("<null>") : st->value(i).AsString());
            out << line.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace korvel::test
