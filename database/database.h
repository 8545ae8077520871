#pragma once
// The enterprise system's database side on the engine: the schema, the demo data and the C++
// stand-ins of the PL/SQL packages the module calls, registered under their Oracle names.
#include "platform/core/variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace oracle {
class Database;
class Registry;
class Session;
} // namespace oracle

namespace korvel::database {

// Registers every stand-in routine with the engine's registry. Start-up code and tests call it
// once per database; registering twice replaces nothing and is harmless.
void registerStandIns(oracle::Database& db);

// Splits a script into its statements: each ends with ";" outside quotes and comments; the ";"
// is dropped, comment-only pieces are skipped. A PL/SQL block (BEGIN or DECLARE) ends with a line
// holding only "/" and keeps its own ";".
QStringList splitScript(const QString& script);
// Runs every statement of a script; a failing statement raises with the script name, the
// statement's number and its first line added to the engine's message.
void runScript(oracle::Session& session, const QString& script, const QString& scriptName);

// Creates every table, view, sequence and index of the schema files in the session's database.
void createSchema(oracle::Session& session);
// Loads the demo data set (the schema must exist) and commits it.
void loadDemo(oracle::Session& session);

struct FreshDatabaseOptions {
    bool demo = false;                       // load the demo data set on top of the schema
    QString user = QStringLiteral("KORVEL"); // USER of the returned session
    // SYSDATE of the returned session, and of the session that loads the demo data set (its
    // dates follow the day it is loaded); none: the clock.
    std::optional<korvel::TDateTime> sysdate;
};

struct FreshDatabase {
    std::shared_ptr<oracle::Database> database;
    std::unique_ptr<oracle::Session> session;
};

// A new in-memory database with the schema, PL/SQL blocks, the stand-ins registered and, on
// request, the demo data; the session is ready for seeding rows. The schema (and the demo data
// of each day and user) is built from the scripts once per process and copied from then on.
FreshDatabase createFreshDatabase(const FreshDatabaseOptions& options = {});
// The same, built from the scripts every time: what a copy must equal.
FreshDatabase buildFreshDatabase(const FreshDatabaseOptions& options = {});

// Opens the database file at path for the host, with PL/SQL blocks and the stand-ins; a file that
// did not exist is created with the schema, and the demo data set when demo is set; an existing
// file is opened as it is. Keep the returned database
// alive while sessions are opened on the same path through the engine's C API, so that they share
// its registry.
struct OpenedDatabase {
    std::shared_ptr<oracle::Database> database;
    bool created = false;   // the schema was created now
};
// The demo data of a file made now follows the clock's day, or demoDay (its SYSDATE) when given.
OpenedDatabase openDatabase(const QString& path, bool demo, std::optional<korvel::TDateTime> demoDay = std::nullopt);

// Seeds one row (table and column names come from the calling code, values are bound): INSERT INTO table (columns) VALUES (:binds) with the given values.
using Row = std::vector<std::pair<QString, korvel::Variant>>;
void insertRow(oracle::Session& session, const QString& table, const Row& row);

// One inconsistency found by an accounting posting. The posting packages note them in the
// session; KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia writes them to
// KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO after the posting failed (the notes survive its
// rollback, as package state does).
struct InconsistenciaContabil {
    korvel::Variant codigoEmpresa;
    korvel::Variant data;        // a date
    QString chave;
    QString especie;
    QString documento;
    QString descricaoErro;
};
void anotaInconsistenciaContabil(oracle::Session& session, const InconsistenciaContabil& item);
// How many inconsistencies the session holds that grava_inconsistencia has not written yet.
int inconsistenciasPendentes(oracle::Session& session);

} // namespace korvel::database
