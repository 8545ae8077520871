// Server twins of the stand-ins that the payables' lists and the outside links call per row: the
// occurrence types the user may use, the listed titles of a creditor joined for the payment
// receipt, a supplier's situation, an entity's telephone and an order's pre-authorised amount
// (see server_twins.cpp for the others).
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

// The version of the text below, raised with every change of it: a database holding a newer one
// (a newer program's) keeps it.
constexpr int kPayableTwinsVersion = 1;
const char* const kPayableTwins = R"SQL(
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_OCORRENCIA_PAGAR";
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_TITULO_PAGAR";
CREATE SCHEMA IF NOT EXISTS "KORVEL_MAT";
CREATE SCHEMA IF NOT EXISTS "KORVEL_VEN$PKG_ENTIDADE";
CREATE SCHEMA IF NOT EXISTS "KORVEL_VEN$PKG_PEDIDO";
-- A type listed for some users is theirs only; a type listed for nobody is everyone's.
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_OCORRENCIA_PAGAR"."PERMISSAO_USUARIO"(tipo numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN tipo IS NULL THEN 0
              WHEN NOT EXISTS (SELECT 1 FROM "KORVEL_FIN"."OCORRENCIA_PAGAR_USUARIO" u WHERE u."ID_OCORRENCIA_PAGAR" = tipo)
                OR EXISTS (SELECT 1 FROM "KORVEL_FIN"."OCORRENCIA_PAGAR_USUARIO" u WHERE u."ID_OCORRENCIA_PAGAR" = tipo
                            AND upper(u."USUARIO") = upper(krv.session_user())) THEN 1 ELSE 0 END $$;
-- The session's listed titles (list 0 of its KORVEL.CLAUSULA_IN) whose creditor (customer, else
-- supplier) is the one given: one value each in key order, blank ones left out, joined by ", ".
CREATE OR REPLACE FUNCTION krv.concatena_listados(credor numeric, campo text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT NULLIF(string_agg(x.v, ', ' ORDER BY x.k), '') FROM (
       SELECT t."SEQUENCIAL_TITULO_PAGAR" AS k,
              CASE campo WHEN 'NUMERO' THEN t."NUMERO_TITULO"::text
                         WHEN 'EMISSAO' THEN to_char(t."DATA_EMISSAO", 'DD/MM/YYYY')
                         WHEN 'VENCIMENTO' THEN to_char(t."DATA_VENCIMENTO", 'DD/MM/YYYY')
                         ELSE t."OBSERVACAO"::text END AS v
         FROM "KORVEL_FIN"."TITULO_PAGAR" t
        WHERE t."SEQUENCIAL_TITULO_PAGAR" IN (SELECT c."NUMERO" FROM pg_temp."KORVEL.CLAUSULA_IN" c WHERE c."CHAVE" = 0)
          AND COALESCE(t."CODIGO_CLIENTE", t."CODIGO_FORNECEDOR") = credor) x
    WHERE btrim(x.v, E' \t\n\r\f\x0B') <> '' $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."CONCATENA_NUMERO_TITULO"(credor numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT krv.concatena_listados(credor, 'NUMERO') $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."CONCATENA_DATA_EMISSAO"(credor numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT krv.concatena_listados(credor, 'EMISSAO') $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."CONCATENA_DATA_VENCIMENTO"(credor numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT krv.concatena_listados(credor, 'VENCIMENTO') $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."CONCATENA_OBS_TITULO_RECIBO"(credor numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT krv.concatena_listados(credor, 'OBSERVACAO') $$;
-- A supplier's situation, "B" while it is blocked.
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."SITUACAO_FORNECEDOR"(f numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN COALESCE(fo."BLOQUEADO", 0) = 1 THEN 'B' ELSE fo."SITUACAO"::text END
     FROM "KORVEL_MAT"."FORNECEDOR" fo WHERE f IS NOT NULL AND fo."CODIGO_FORNECEDOR" = f LIMIT 1 $$;
-- The register keeps one telephone per entity, so every kind answers with it.
CREATE OR REPLACE FUNCTION "KORVEL_VEN$PKG_ENTIDADE"."TELEFONE_ENTIDADE"(id numeric, tipo text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT max(e."FONE")::text FROM "KORVEL_VEN"."ENTIDADE" e WHERE id IS NOT NULL AND e."ID_ENTIDADE" = id $$;
-- The amount to pre-authorise: the items' value plus the order's surcharge, rounded to cents.
CREATE OR REPLACE FUNCTION "KORVEL_VEN$PKG_PEDIDO"."BUSCA_VALOR_PRE_AUTORIZACAO"(p numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT round(sum(COALESCE(i."VALOR_UNITARIO", 0) * COALESCE(i."QUANTIDADE", 0)) * (1 + COALESCE(max(o."PERC_PRE_AUTORIZADO"), 0) / 100), 2)
     FROM "KORVEL_VEN"."PEDIDO" o, "KORVEL_VEN"."ITEM_PEDIDO" i
    WHERE i."SEQUENCIAL_PEDIDO" = o."SEQUENCIAL_PEDIDO" AND o."SEQUENCIAL_PEDIDO" = p $$;
)SQL";

} // namespace

void registerPayableServerTwins(oracle::Registry& registry)
{
    using T = oracle::ColumnType;
    for (const char* name : {"KORVEL_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO", "KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO",
                             "KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO", "KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_VENCIMENTO",
                             "KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO", "KORVEL_MAT.SITUACAO_FORNECEDOR",
                             "KORVEL_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO"})
        registry.addServerTwin(QString::fromLatin1(name), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE"), {T::Number, T::Text});
}

void installPayableServerTwins(oracle::Database& db)
{
    db.installServerScript(QStringLiteral("twins.payables"), kPayableTwinsVersion, QString::fromUtf8(kPayableTwins));
}

} // namespace korvel::database::standins
