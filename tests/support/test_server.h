#pragma once
// The database server the tests run the engine on (a throwaway PostgreSQL cluster that CTest
// starts with scripts/pg_cluster.sh, or the one KORVEL_TEST_PG names).
//
// Without a server a test that needs one fails, saying how to start it; a developer who means to
// run without one sets KORVEL_TEST_PG=off and those tests are reported as skipped.
#include <QString>

#include <functional>

namespace korvel::test {

// The server's URI; empty when there is none, with `why` saying so.
QString serverUri(QString* why = nullptr);
// Whether the tests were told to run without the server (KORVEL_TEST_PG=off).
bool serverTurnedOff();

// A fresh database of its own on the test server (a copy of a template that already holds the
// engine's objects), dropped when this goes (by the program's copier, which also makes the next
// copies of a template ahead while a case runs).
class ServerDatabase {
public:
    ServerDatabase();
    // A copy of template `key` of this program, which `fill` loads once (given its URI) on a copy
    // of the engine's template: what a test program builds once and copies for each case.
    ServerDatabase(const QString& key, const std::function<void(const QString& uri)>& fill);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    const QString& uri() const { return uri_; }

private:
    QString admin_, name_, uri_;   // the server's own database, this copy's name, its URI
};

// The URI of database `name` on the server the URI `base` names.
QString withDatabase(const QString& base, const QString& name);

} // namespace korvel::test
