// Server twins of the stand-ins that the electronic-document manager's views call per row: the
// boleto selection, the coupon's and NF-e's technical notes in force (see server_twins.cpp for
// the others).
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

const char* const kEdocTwins = R"SQL(
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_REMESSA";
-- The beneficiary code as the remittance files carry it: its digits zero-padded to the width of
-- the bank's field (20 where the bank gives none); Null without digits.
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_REMESSA"."FORMATA_CODIGO_CEDENTE"(b numeric, c text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN x.v IS NULL OR length(x.v) >= x.w THEN x.v ELSE lpad(x.v, x.w, '0') END
     FROM (SELECT NULLIF(regexp_replace(c, '[^0-9]', '', 'g'), '') AS v,
                  CASE round(COALESCE(b, 0)) WHEN 1 THEN 9 WHEN 33 THEN 15 WHEN 104 THEN 16 WHEN 341 THEN 12 WHEN 409 THEN 12
                                             WHEN 748 THEN 10 WHEN 756 THEN 10 ELSE 20 END AS w) x $$;
-- The day a technical note is in force from for a company, model (55 when none), version and
-- environment letter: the company's own date, else the one of every company.
CREATE SCHEMA IF NOT EXISTS "KORVEL_PDV";
CREATE OR REPLACE FUNCTION "KORVEL_PDV"."DATAVIGENCIANOTATECNICA"(nota text, empresa numeric, modelo text, versao text, ambiente text)
  RETURNS timestamp(0) LANGUAGE sql STABLE AS
$$ SELECT max(v."DATA_VIGENCIA") FROM "KORVEL_PDV"."NOTA_TECNICA_VIGENCIA" v
    WHERE v."CODIGO_NOTA_TECNICA" = nota AND v."MODELO_DOCUMENTO" = COALESCE(modelo, '55') AND v."VERSAO" = versao
      AND v."AMBIENTE" = upper(substr(ambiente, 1, 1))
      AND COALESCE(v."CODIGO_EMPRESA", -1) = (SELECT COALESCE(max(w."CODIGO_EMPRESA"), -1) FROM "KORVEL_PDV"."NOTA_TECNICA_VIGENCIA" w
                                               WHERE w."CODIGO_NOTA_TECNICA" = v."CODIGO_NOTA_TECNICA" AND w."CODIGO_EMPRESA" = empresa) $$;
-- An MDF-e's state as the desk names it.
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIS$PKG_MDFE";
CREATE OR REPLACE FUNCTION "KORVEL_FIS$PKG_MDFE"."DESCRICAO_SITUACAO"(s text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE s WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizado' WHEN 'C' THEN 'Cancelado'
                 WHEN 'G' THEN 'Denegado' WHEN 'E' THEN 'Encerrado' ELSE 'Desconhecida' END $$;
)SQL";

} // namespace

void registerEdocServerTwins(oracle::Registry& registry)
{
    using T = oracle::ColumnType;
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE"), {T::Number, T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO"), {T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL_PDV.DATAVIGENCIANOTATECNICA"), {T::Text, T::Number, T::Text, T::Text, T::Text});
}

void installEdocServerTwins(oracle::Database& db)
{
    db.runServerScript(QString::fromUtf8(kEdocTwins));
}

} // namespace korvel::database::standins
