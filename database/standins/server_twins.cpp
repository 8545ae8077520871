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

-- The companies the session's user may see: those KORVEL.EMPRESA_USUARIO lists for the user, or
-- every company for a user it does not list.
CREATE OR REPLACE FUNCTION "KORVEL"."PERMISSAO_EMPRESA"(e numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN e IS NULL THEN 0
              WHEN NOT EXISTS (SELECT 1 FROM "KORVEL"."EMPRESA_USUARIO" WHERE upper("USUARIO") = upper(krv.session_user())) THEN 1
              WHEN EXISTS (SELECT 1 FROM "KORVEL"."EMPRESA_USUARIO" WHERE upper("USUARIO") = upper(krv.session_user()) AND "CODIGO_EMPRESA" = e) THEN 1
              ELSE 0 END $$;
-- Status text of an incoming invoice ('NE') or of an issued electronic document ('NF', also when
-- the type is not given).
CREATE SCHEMA IF NOT EXISTS "KORVEL_NFE";
CREATE OR REPLACE FUNCTION "KORVEL_NFE"."DESCRICAO_SITUACAO"(s text, tipo text DEFAULT 'NF') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN upper(btrim(COALESCE(tipo, ''))) = 'NF' THEN
         CASE upper(btrim(COALESCE(s, ''))) WHEN 'D' THEN 'DIGITADA' WHEN 'A' THEN 'AUTORIZADA' WHEN 'C' THEN 'CANCELADA'
              WHEN 'R' THEN 'DENEGADA' WHEN 'J' THEN 'REJEITADA' WHEN 'P' THEN 'PROCESSANDO' WHEN 'I' THEN 'INUTILIZADA'
              WHEN 'G' THEN 'DENEGADA' WHEN 'E' THEN 'ENCERRADA' ELSE 'DIGITADA' END
       ELSE
         CASE upper(btrim(COALESCE(s, ''))) WHEN 'A' THEN 'ABERTA' WHEN 'D' THEN 'DIVERGÊNCIAS' WHEN 'V' THEN 'ADVERTÊNCIAS'
              WHEN 'F' THEN 'FECHADA' WHEN 'C' THEN 'CANCELADA' WHEN 'R' THEN 'DENEGADA' WHEN 'O' THEN 'AG. ANÁLISE'
              WHEN 'L' THEN 'ANALISADO' ELSE 'FECHADA' END
       END $$;
CREATE OR REPLACE FUNCTION "KORVEL_NFE"."DESCRICAO_FORMA_EMISSAO"(f text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE split_part(btrim(f), '.', 1) WHEN '1' THEN 'Normal' WHEN '2' THEN 'Contingência FS' WHEN '3' THEN 'Contingência SCAN'
              WHEN '4' THEN 'Contingência DPEC' WHEN '5' THEN 'Contingência FS-DA' WHEN '6' THEN 'Contingência SVC-AN'
              WHEN '7' THEN 'Contingência SVC-RS' WHEN '9' THEN 'Contingência off-line' END $$;

CREATE OR REPLACE FUNCTION "KORVEL"."EMPRESAS_PERMITIDAS"() RETURNS TABLE ("CODIGO_EMPRESA" numeric) LANGUAGE sql STABLE AS
$$ SELECT e."CODIGO_EMPRESA" FROM "KORVEL_FIS"."EMPRESA" e WHERE "KORVEL"."PERMISSAO_EMPRESA"(e."CODIGO_EMPRESA") = 1 ORDER BY 1 $$;
)SQL";

} // namespace

void registerServerTwins(oracle::Registry& registry)
{
    for (const char* name : {"KORVEL.SO_NUMERO", "KORVEL_PDV.SO_NUMERO", "KORVEL.RETIRA_ESPACOS"})
        registry.addServerTwin(QString::fromLatin1(name), {oracle::ColumnType::Text});
    registry.addServerTwin(QStringLiteral("KORVEL.PERMISSAO_EMPRESA"), {oracle::ColumnType::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_NFE.DESCRICAO_SITUACAO"), {oracle::ColumnType::Text, oracle::ColumnType::Text});
    registry.addServerTwin(QStringLiteral("KORVEL_NFE.DESCRICAO_FORMA_EMISSAO"), {oracle::ColumnType::Text});
    registry.addServerTwin(QStringLiteral("KORVEL.EMPRESAS_PERMITIDAS"), {});
}

void installServerTwins(oracle::Database& db)
{
    db.runServerScript(QString::fromUtf8(kTwins));
}

} // namespace korvel::database::standins
