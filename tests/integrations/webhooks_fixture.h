#pragma once
// The module attached to a host session on a database file (so that the web-hook connection can
// open a second session on the same database), a fake web-hook service on 127.0.0.1, and the
// console rows that point at it.
#include "fake_service.h"
#include "platform/core/variant.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

struct korvel_ora_session;
namespace oracle { class Database; class Session; }

namespace korvel::test {

inline const QString kUsuarioApi = QStringLiteral("integrador.frigo");
inline const QString kSenhaApi = QStringLiteral("Qx7#pLm2!vR9");
inline const QString kServico = QStringLiteral("estoque/reclassificacao");

class WebhookFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The console API (with the given base URL; null for none) and its reclassification resource.
    void SeedConsole(const QString& url, const QString& nomeApi = QStringLiteral("TolvexWebhooks"),
                     const QString& nomeRecurso = QStringLiteral("Reclassificacao"));
    void Insert(const QString& table, const std::vector<std::pair<QString, korvel::Variant>>& row);
    // Rows of a query on a session of its own, each row's columns as text.
    std::vector<std::vector<QString>> Rows(const QString& sql);
    int LogCount();
    QString Url() const { return service->BaseUrl() + QStringLiteral("/webhooks/"); }
    // The database the host's session parameters name for further connections.
    virtual QString ServerName() const { return path; }

    QString path;
    std::shared_ptr<oracle::Database> database;
    korvel_ora_session* handle = nullptr;
    oracle::Session* session = nullptr;
    std::unique_ptr<FakeService> service;
};

} // namespace korvel::test
