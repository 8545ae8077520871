#pragma once
// The database server the tests run the engine on (a throwaway PostgreSQL cluster that CTest
// starts with scripts/pg_cluster.sh, or the one KORVEL_TEST_PG names).
//
// Without a server a test that needs one fails, saying how to start it; a developer who means to
// run without one sets KORVEL_TEST_PG=off and those tests are reported as skipped.
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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
    // Who keeps a template once it is filled: the program that filled it (dropped at its end), or
    // the server for every program of the run (its name made from the key, which must then say
    // all the filling depends on: the program's libraries and what the program hands `fill`).
    enum class Kept { ByThisProgram, ByTheServer };
    // A copy of template `key`, which `fill` loads once (given its URI) on a copy of the engine's
    // template: what a test program (or a run of them) builds once and copies for each case.
    ServerDatabase(const QString& key, const std::function<void(const QString& uri)>& fill, Kept kept = Kept::ByThisProgram);
    // A copy of template `key` (kept by this program), which `fill` loads once on a copy of the
    // database `from` gives (a copy of another template, which nobody may have opened).
    ServerDatabase(const QString& key, const std::function<std::unique_ptr<ServerDatabase>()>& from,
                   const std::function<void(const QString& uri)>& fill);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    const QString& uri() const { return uri_; }

private:
    QString admin_, name_, uri_;   // the server's own database, this copy's name, its URI
};

// The stamp of the libraries a database is filled by (the engine, the database side and what they
// link), for the key of a template the server keeps: a rebuild of any of them makes a new one.
QString librariesStamp();
// The key of the template of the demo database loaded on `sysdate` (none: the clock's day, as
// the demo then follows the day it is loaded), kept by the server for every program of the run.
QString demoKey(const std::optional<double>& sysdate);

// The key of the template of the module's schema alone, kept by the server for every program of
// the run.
QString schemaKey();

// The URI of database `name` on the server the URI `base` names.
QString withDatabase(const QString& base, const QString& name);

} // namespace korvel::test
