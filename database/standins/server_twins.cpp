// The stand-ins that SQL calls per row, as functions of the database server (PostgreSQL), for a
// plant whose workstations share one: the server cannot call back into a workstation's program
// for each row, so these live in its database, named as their Oracle names ("SCHEMA"."NAME").
// Each answers as the C++ stand-in of the same name does; the tests run both on the same cases.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

// The version of the text below, raised with every change of it: a database holding a newer one
// (a newer program's) keeps it.
constexpr int kTwinsVersion = 1;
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

-- What the dot-matrix invoice forms print: the nature of the invoice's first item (a cattle
-- purchase's, of its tax rows), the items' ICMS base, ICMS (each item's to the cent) and rate,
-- and the invoice's IPI; a cattle purchase's livestock lines count as its items.
CREATE SCHEMA IF NOT EXISTS "KORVEL_MAT";
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."F_NATUREZA_OPERACAO"(n numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE COALESCE(
       (SELECT i."CODIGO_NATUREZA_OPERACAO"::text FROM "KORVEL_MAT"."ITEM_ENTRADA" i
         WHERE i."SEQUENCIAL_NOTA_ENTRADA" = n AND i."CODIGO_NATUREZA_OPERACAO" IS NOT NULL ORDER BY i."SEQUENCIAL_ITEM_ENTRADA" LIMIT 1),
       (SELECT max(te."CODIGO_NATUREZA_OPERACAO")::text FROM "KORVEL_MAT"."TRIBUTACAO_ENTRADA" te WHERE te."SEQUENCIAL_NOTA_ENTRADA" = n
           AND (EXISTS (SELECT 1 FROM "KORVEL_PEC"."ITEM_ESPECIE_NOTA" ie WHERE ie."SEQUENCIAL_NOTA_ENTRADA" = n)
                OR EXISTS (SELECT 1 FROM "KORVEL_PEC"."ITEM_DESCRICAO_NOTA" id WHERE id."SEQUENCIAL_NOTA_ENTRADA" = n)))) END $$;
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."NATUREZA_DEVOLUCAO"(n numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT "KORVEL_MAT"."F_NATUREZA_OPERACAO"(n) $$;
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."F_BASE_ICMS"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE
       (SELECT COALESCE(sum("BASE_CALCULO_ICMS"), 0) FROM "KORVEL_MAT"."ITEM_ENTRADA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n)
     + COALESCE((SELECT sum("BASE_CALCULO_ICMS") FROM "KORVEL_PEC"."ITEM_ESPECIE_NOTA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n), 0)
     + COALESCE((SELECT sum("BASE_CALCULO_ICMS") FROM "KORVEL_PEC"."ITEM_DESCRICAO_NOTA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n), 0) END $$;
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."F_VALOR_ICMS"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE
       (SELECT COALESCE(sum(round(COALESCE("BASE_CALCULO_ICMS", 0) * COALESCE("ICMS", 0) / 100, 2)), 0)
          FROM "KORVEL_MAT"."ITEM_ENTRADA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n)
     + COALESCE((SELECT sum("VALOR_ICMS_NFE") FROM "KORVEL_PEC"."ITEM_ESPECIE_NOTA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n), 0)
     + COALESCE((SELECT sum("VALOR_ICMS_NFE") FROM "KORVEL_PEC"."ITEM_DESCRICAO_NOTA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n), 0) END $$;
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."F_VALOR_IPI"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE
       (SELECT COALESCE(max("VALOR_IPI"), 0) FROM "KORVEL_MAT"."NOTA_ENTRADA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n) END $$;
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."F_ALIQUOTA_ICMS"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE
       (SELECT COALESCE(max("ICMS"), 0) FROM "KORVEL_MAT"."ITEM_ENTRADA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n) END $$;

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
    for (const char* name : {"KORVEL_MAT.F_NATUREZA_OPERACAO", "KORVEL_MAT.NATUREZA_DEVOLUCAO", "KORVEL_MAT.F_BASE_ICMS", "KORVEL_MAT.F_VALOR_ICMS",
                             "KORVEL_MAT.F_VALOR_IPI", "KORVEL_MAT.F_ALIQUOTA_ICMS"})
        registry.addServerTwin(QString::fromLatin1(name), {oracle::ColumnType::Number});
    registry.addServerTwin(QStringLiteral("KORVEL.EMPRESAS_PERMITIDAS"), {});
    registerInvoiceServerTwins(registry);
    registerEdocServerTwins(registry);
    registerPaperServerTwins(registry);
    registerPayableServerTwins(registry);
}

void installServerTwins(oracle::Database& db)
{
    db.installServerScript(QStringLiteral("twins"), kTwinsVersion, QString::fromUtf8(kTwins));
    installInvoiceServerTwins(db);
    installEdocServerTwins(db);
    installPaperServerTwins(db);
    installPayableServerTwins(db);
}

} // namespace korvel::database::standins
