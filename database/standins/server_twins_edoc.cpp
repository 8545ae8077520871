// Server twins of the stand-ins that the electronic-document manager's views and the documents
// it sends call per row: the boleto selection, the CT-e, MDF-e and coupon views, the technical
// notes in force, and the NF-e text's state codes and registrations (see server_twins.cpp for
// the others).
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

// The version of the text below, raised with every change of it: a database holding a newer one
// (a newer program's) keeps it.
constexpr int kEdocTwinsVersion = 1;
const char* const kEdocTwins = R"SQL(
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_REMESSA";
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_TITULO_RECEBER";
CREATE SCHEMA IF NOT EXISTS "KORVEL_MAT";
-- A number as the program's whole-number reading takes it: rounded half to even.
CREATE OR REPLACE FUNCTION krv.half_even(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN abs(n - trunc(n)) = 0.5 THEN 2 * round(n / 2) ELSE round(n) END $$;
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
-- A CT-e's state and emission mode as the CT-e views name them (Null for Null).
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIS$PKG_CTE";
CREATE OR REPLACE FUNCTION "KORVEL_FIS$PKG_CTE"."DESCRICAO_SITUACAO"(s text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN s IS NULL THEN NULL ELSE CASE upper(btrim(s, E' \t\n\r\f\x0B'))
         WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada' WHEN 'C' THEN 'Cancelada'
         WHEN 'G' THEN 'Denegada' ELSE 'Desconhecida' END END $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIS$PKG_CTE"."DESCRICAO_FORMA_EMISSAO"(f numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN f IS NULL THEN NULL ELSE CASE krv.half_even(f) WHEN 1 THEN 'Normal' WHEN 5 THEN 'FS-DA' WHEN 7 THEN 'SVC-RS'
         WHEN 8 THEN 'SVC-SP' ELSE 'Desconhecida' END END $$;
-- What a receivable received (0 when nothing); whether a material's product heads a composition.
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_RECEBER"."VALOR_RECEBIDO_TODOS"(t numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT COALESCE((SELECT COALESCE("VALOR_RECEBIDO", 0) FROM "KORVEL_FIN"."TITULO_RECEBER" WHERE "SEQUENCIAL_TITULO_RECEBER" = t), 0) $$;
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."COMPOSICAO_VIRTUAL"(m numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN EXISTS (SELECT 1 FROM "KORVEL_VEN"."PRODUTO" p, "KORVEL_VEN"."COMPOSICAO" c
                             WHERE p."CODIGO_MATERIAL" = m AND c."SEQUENCIAL_PRODUTO" = p."SEQUENCIAL_PRODUTO") THEN 1 ELSE 0 END $$;
-- The coupon documents' texts: an amount with a full stop and its decimals (2 when not given),
-- the emission time with the issuer's zone, a coupon state's text, and 1 when a receipt of the
-- coupon is the shop's own credit (else 0).
CREATE OR REPLACE FUNCTION "KORVEL_PDV"."FORMAT_VALOR_NFCE"(v numeric, casas numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN v IS NULL THEN NULL ELSE
         krv.to_char(round(v, x.c), 'FM999999999999990' || CASE WHEN x.c > 0 THEN '.' || repeat('0', x.c) ELSE '' END) END
     FROM (SELECT COALESCE(krv.half_even(casas), 2)::int AS c) x $$;
CREATE OR REPLACE FUNCTION "KORVEL_PDV"."FORMAT_DATE_NFCE"(d timestamp) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN d IS NULL THEN NULL ELSE to_char(d, 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00' END $$;
CREATE OR REPLACE FUNCTION "KORVEL_PDV"."DESCRICAO_SITUACAO"(s text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE upper(btrim(s, E' \t\n\r\f\x0B')) WHEN 'D' THEN 'Em Digitação' WHEN 'P' THEN 'Em Processamento' WHEN 'A' THEN 'Autorizada'
         WHEN 'G' THEN 'Denegada' WHEN 'C' THEN 'Cancelada' WHEN 'B' THEN 'Não Transmitida' WHEN 'I' THEN 'Ignorada' END $$;
CREATE OR REPLACE FUNCTION "KORVEL_PDV"."RETORNA_FORMA_PGTO_NFCE"(c numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN EXISTS (SELECT 1 FROM "KORVEL_PDV"."CUPOM_RECEBIMENTO" r, "KORVEL_PDV"."FORMA_PAGAMENTO" f
                             WHERE f."CODIGO_FORMA_PAGAMENTO" = r."CODIGO_FORMA_PAGAMENTO" AND f."CODIGO_FORMA_PGTO_SEFAZ" = '05'
                               AND r."ID_CUPOM" = c) THEN '1' ELSE '0' END $$;
-- The NF-e text's state code (IBGE) of a state's letters, a state registration's digits ("ISENTO"
-- kept, none without digits), and a registration as stored.
CREATE OR REPLACE FUNCTION "KORVEL"."CODIGO_UF_IBGE"(uf text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE upper(btrim(uf, E' \t\n\r\f\x0B'))
         WHEN 'RO' THEN '11' WHEN 'AC' THEN '12' WHEN 'AM' THEN '13' WHEN 'RR' THEN '14' WHEN 'PA' THEN '15' WHEN 'AP' THEN '16'
         WHEN 'TO' THEN '17' WHEN 'MA' THEN '21' WHEN 'PI' THEN '22' WHEN 'CE' THEN '23' WHEN 'RN' THEN '24' WHEN 'PB' THEN '25'
         WHEN 'PE' THEN '26' WHEN 'AL' THEN '27' WHEN 'SE' THEN '28' WHEN 'BA' THEN '29' WHEN 'MG' THEN '31' WHEN 'ES' THEN '32'
         WHEN 'RJ' THEN '33' WHEN 'SP' THEN '35' WHEN 'PR' THEN '41' WHEN 'SC' THEN '42' WHEN 'RS' THEN '43' WHEN 'MS' THEN '50'
         WHEN 'MT' THEN '51' WHEN 'GO' THEN '52' WHEN 'DF' THEN '53' END $$;
CREATE OR REPLACE FUNCTION "KORVEL"."COMPLETAR_IE"(ie text, uf text, tipo text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN upper(btrim(ie, E' \t\n\r\f\x0B')) = 'ISENTO' THEN 'ISENTO'
              ELSE NULLIF(regexp_replace(ie, '[^0-9]', '', 'g'), '') END $$;
CREATE OR REPLACE FUNCTION "KORVEL"."FORMATA_RG_INSCRICAO"(t text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(btrim(t, E' \t\n\r\f\x0B'), '') $$;
-- The natures of an entry's items and tax rows, and of an outgoing invoice's tax rows: their
-- names, each once, in code order, joined by " / ".
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."CONCATENA_CFOP_ENTRADA"(n numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT string_agg(x.nome, ' / ' ORDER BY x.codigo) FROM (
       SELECT COALESCE(o."NOME", '') AS nome, min(o."CODIGO_NATUREZA_OPERACAO") AS codigo FROM "KORVEL_MAT"."NATUREZA_OPERACAO" o
        WHERE o."CODIGO_NATUREZA_OPERACAO"::text IN (SELECT i."CODIGO_NATUREZA_OPERACAO"::text FROM "KORVEL_MAT"."ITEM_ENTRADA" i WHERE i."SEQUENCIAL_NOTA_ENTRADA" = n
                                                   UNION SELECT t."CODIGO_NATUREZA_OPERACAO"::text FROM "KORVEL_MAT"."TRIBUTACAO_ENTRADA" t WHERE t."SEQUENCIAL_NOTA_ENTRADA" = n)
        GROUP BY COALESCE(o."NOME", '')) x $$;
CREATE SCHEMA IF NOT EXISTS "KORVEL_VEN";
CREATE OR REPLACE FUNCTION "KORVEL_VEN"."CONCATENA_CFOP_SAIDA"(n numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT string_agg(x.nome, ' / ' ORDER BY x.codigo) FROM (
       SELECT COALESCE(o."NOME", '') AS nome, min(o."CODIGO_NATUREZA_OPERACAO") AS codigo FROM "KORVEL_MAT"."NATUREZA_OPERACAO" o
        WHERE o."CODIGO_NATUREZA_OPERACAO"::text IN (SELECT t."CODIGO_NATUREZA_OPERACAO"::text FROM "KORVEL_FIS"."TRIBUTACAO_SAIDA" t WHERE t."SEQUENCIAL_NOTA_SAIDA" = n)
        GROUP BY COALESCE(o."NOME", '')) x $$;
-- An outgoing invoice's nature: the highest of its tax rows, digits only.
CREATE OR REPLACE FUNCTION "KORVEL_VEN"."CODIGO_NATUREZA"(n numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE regexp_replace(max(t."CODIGO_NATUREZA_OPERACAO")::text, '[^0-9]', '', 'g') END
     FROM "KORVEL_FIS"."TRIBUTACAO_SAIDA" t WHERE t."SEQUENCIAL_NOTA_SAIDA" = n $$;
-- The company's registration as substitute taxpayer in the state of the entry's client.
CREATE SCHEMA IF NOT EXISTS "KORVEL_MAT$PKG_NOTA_ENTRADA";
CREATE OR REPLACE FUNCTION "KORVEL_MAT$PKG_NOTA_ENTRADA"."BUSCA_INSCRICAO"(n numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT max(s."INSCRICAO_ESTADUAL") FROM "KORVEL_MAT"."NOTA_ENTRADA" e, "KORVEL_FIN"."CLIENTE" c, "KORVEL_FIS"."INSCRICAO_SUBSTITUTO" s
    WHERE e."SEQUENCIAL_NOTA_ENTRADA" = n AND c."CODIGO_CLIENTE" = e."CODIGO_CLIENTE" AND s."CODIGO_EMPRESA" = e."CODIGO_EMPRESA" AND s."UF" = c."UF" $$;
-- Sums of an outgoing invoice's ICMS tax rows, and of an entry's items' ICMS-ST (0 without rows).
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIS";
CREATE OR REPLACE FUNCTION "KORVEL_FIS"."BASE_ICMS"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE COALESCE(sum("BASE_CALCULO"), 0) END FROM "KORVEL_FIS"."TRIBUTACAO_SAIDA" WHERE "SEQUENCIAL_NOTA_SAIDA" = n AND "CODIGO_TIPO_IMPOSTO" = 1 $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIS"."VALOR_ICMS"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE COALESCE(sum("IMPOSTO_DEBITADO"), 0) END FROM "KORVEL_FIS"."TRIBUTACAO_SAIDA" WHERE "SEQUENCIAL_NOTA_SAIDA" = n AND "CODIGO_TIPO_IMPOSTO" = 1 $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIS"."BASE_ICMS_SUBSTITUICAO"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE COALESCE(sum("BASE_CALCULO_ST"), 0) END FROM "KORVEL_FIS"."TRIBUTACAO_SAIDA" WHERE "SEQUENCIAL_NOTA_SAIDA" = n AND "CODIGO_TIPO_IMPOSTO" = 1 $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIS"."VALOR_ICMS_SUBSTITUICAO"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE COALESCE(sum("IMPOSTO_ST"), 0) END FROM "KORVEL_FIS"."TRIBUTACAO_SAIDA" WHERE "SEQUENCIAL_NOTA_SAIDA" = n AND "CODIGO_TIPO_IMPOSTO" = 1 $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIS"."BASE_ICMS_SUBSTITUICAO_ENTR"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE COALESCE(sum("BASE_CALCULO_ICMS_ST"), 0) END FROM "KORVEL_MAT"."ITEM_ENTRADA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIS"."VALOR_ICMS_SUBSTITUICAO_ENTR"(n numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL ELSE COALESCE(sum("VALOR_ICMS_ST"), 0) END FROM "KORVEL_MAT"."ITEM_ENTRADA" WHERE "SEQUENCIAL_NOTA_ENTRADA" = n $$;
)SQL";

} // namespace

void registerEdocServerTwins(oracle::Registry& registry)
{
    using T = oracle::ColumnType;
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE"), {T::Number, T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO"), {T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL_FIS.PKG_CTE.DESCRICAO_SITUACAO"), {T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO"), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS"), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_MAT.COMPOSICAO_VIRTUAL"), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_PDV.FORMAT_VALOR_NFCE"), {T::Number, T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_PDV.FORMAT_DATE_NFCE"), {T::Date});
    registry.addServerTwin(QStringLiteral("KORVEL_PDV.DESCRICAO_SITUACAO"), {T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL_PDV.RETORNA_FORMA_PGTO_NFCE"), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL.CODIGO_UF_IBGE"), {T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL.COMPLETAR_IE"), {T::Text, T::Text, T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL.FORMATA_RG_INSCRICAO"), {T::Text});
    for (const char* name : {"KORVEL_MAT.CONCATENA_CFOP_ENTRADA", "KORVEL_VEN.CONCATENA_CFOP_SAIDA", "KORVEL_VEN.CODIGO_NATUREZA",
                             "KORVEL_MAT.PKG_NOTA_ENTRADA.BUSCA_INSCRICAO", "KORVEL_FIS.BASE_ICMS", "KORVEL_FIS.VALOR_ICMS",
                             "KORVEL_FIS.BASE_ICMS_SUBSTITUICAO", "KORVEL_FIS.VALOR_ICMS_SUBSTITUICAO", "KORVEL_FIS.BASE_ICMS_SUBSTITUICAO_ENTR",
                             "KORVEL_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR"})
        registry.addServerTwin(QString::fromLatin1(name), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_PDV.DATAVIGENCIANOTATECNICA"), {T::Text, T::Number, T::Text, T::Text, T::Text});
}

void installEdocServerTwins(oracle::Database& db)
{
    db.installServerScript(QStringLiteral("twins.edoc"), kEdocTwinsVersion, QString::fromUtf8(kEdocTwins));
}

} // namespace korvel::database::standins
