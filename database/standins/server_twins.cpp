// The stand-ins that SQL calls per row, as functions of the database server (PostgreSQL), for a
// plant whose workstations share one: the server cannot call back into a workstation's program
// for each row, so these live in its database, named as their Oracle names ("SCHEMA"."NAME").
// Each answers as the C++ stand-in of the same name does; the tests run both on the same cases.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

// Digits only, and a text of none is Null, as KORVEL.SO_NUMERO's C++ body gives it.
const char* const kTwins = R"SQL(
CREATE SCHEMA IF NOT EXISTS "KORVEL";
CREATE SCHEMA IF NOT EXISTS "KORVEL_PDV";
CREATE OR REPLACE FUNCTION "KORVEL"."SO_NUMERO"(t text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(regexp_replace(t, '[^0-9]', '', 'g'), '') $$;
CREATE OR REPLACE FUNCTION "KORVEL_PDV"."SO_NUMERO"(t text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(regexp_replace(t, '[^0-9]', '', 'g'), '') $$;
CREATE OR REPLACE FUNCTION "KORVEL"."RETIRA_ESPACOS"(t text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(replace(t, ' ', ''), '') $$;
)SQL";

} // namespace

void registerServerTwins(oracle::Registry& registry)
{
    for (const char* name : {"KORVEL.SO_NUMERO", "KORVEL_PDV.SO_NUMERO", "KORVEL.RETIRA_ESPACOS"})
        registry.addServerTwin(QString::fromLatin1(name), {oracle::ColumnType::Text});
}

void installServerTwins(oracle::Database& db)
{
    db.runServerScript(QString::fromUtf8(kTwins));
}

} // namespace korvel::database::standins
