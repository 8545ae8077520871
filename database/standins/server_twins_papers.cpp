// Server twins of the stand-ins that the printed papers and the payables' payment day call per
// row: the amount in Spanish and English words, the titles a retention receipt covers, a payable's
// net amount, the access key of an NF-e the company issues, and a purchase order's authority
// (see server_twins.cpp for the others).
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

// The version of the text below, raised with every change of it: a database holding a newer one
// (a newer program's) keeps it.
constexpr int kPaperTwinsVersion = 1;
const char* const kPaperTwins = R"SQL(
CREATE SCHEMA IF NOT EXISTS "KORVEL";
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN";
CREATE SCHEMA IF NOT EXISTS "KORVEL_MAT";
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_TITULO_PAGAR";
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIS$PKG_COMPROVANTE_RETENCAO_IVA";
-- Spanish words of 1..999 ("uno" whole: the caller shortens it before a noun).
CREATE OR REPLACE FUNCTION krv.extenso_espanhol_centena(n int) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  unidades text[] := ARRAY['UNO', 'DOS', 'TRES', 'CUATRO', 'CINCO', 'SEIS', 'SIETE', 'OCHO', 'NUEVE', 'DIEZ', 'ONCE', 'DOCE', 'TRECE',
                           'CATORCE', 'QUINCE', 'DIECISÉIS', 'DIECISIETE', 'DIECIOCHO', 'DIECINUEVE', 'VEINTE', 'VEINTIUNO', 'VEINTIDÓS',
                           'VEINTITRÉS', 'VEINTICUATRO', 'VEINTICINCO', 'VEINTISÉIS', 'VEINTISIETE', 'VEINTIOCHO', 'VEINTINUEVE'];
  dezenas text[] := ARRAY['', '', 'TREINTA', 'CUARENTA', 'CINCUENTA', 'SESENTA', 'SETENTA', 'OCHENTA', 'NOVENTA'];
  centenas text[] := ARRAY['CIENTO', 'DOSCIENTOS', 'TRESCIENTOS', 'CUATROCIENTOS', 'QUINIENTOS', 'SEISCIENTOS', 'SETECIENTOS',
                           'OCHOCIENTOS', 'NOVECIENTOS'];
  partes text[] := '{}';
  resto int := n % 100;
BEGIN
  IF n = 100 THEN RETURN 'CIEN'; END IF;
  IF n >= 100 THEN partes := partes || centenas[n / 100]; END IF;
  IF resto > 0 AND resto < 30 THEN partes := partes || unidades[resto];
  ELSIF resto >= 30 THEN
    partes := partes || (dezenas[resto / 10] || CASE WHEN resto % 10 > 0 THEN ' Y ' || unidades[resto % 10] ELSE '' END);
  END IF;
  RETURN array_to_string(partes, ' ');
END $$;
-- Before a noun ("mil", "millones", the currency) "uno" loses its last letter.
CREATE OR REPLACE FUNCTION krv.extenso_espanhol_apocope(t text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN t LIKE '%VEINTIUNO' THEN left(t, length(t) - 9) || 'VEINTIÚN'
              WHEN t LIKE '%UNO' THEN left(t, length(t) - 1) ELSE t END $$;
CREATE OR REPLACE FUNCTION krv.extenso_espanhol_inteiro(n bigint) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  milhoes bigint := n / 1000000;
  milhares int := ((n / 1000) % 1000)::int;
  resto int := (n % 1000)::int;
  partes text[] := '{}';
BEGIN
  IF n = 0 THEN RETURN 'CERO'; END IF;
  IF milhoes > 0 THEN
    partes := partes || CASE WHEN milhoes = 1 THEN 'UN MILLÓN'
                             ELSE krv.extenso_espanhol_apocope(krv.extenso_espanhol_inteiro(milhoes)) || ' MILLONES' END;
  END IF;
  IF milhares > 0 THEN
    partes := partes || CASE WHEN milhares = 1 THEN 'MIL' ELSE krv.extenso_espanhol_apocope(krv.extenso_espanhol_centena(milhares)) || ' MIL' END;
  END IF;
  IF resto > 0 THEN partes := partes || krv.extenso_espanhol_centena(resto); END IF;
  RETURN array_to_string(partes, ' ');
END $$;
-- The amount's words, the index's currency (upper case) and the cents over 100; the cents are the
-- amount's, rounded half away from zero as the program's reading of a number does.
CREATE OR REPLACE FUNCTION "KORVEL"."EXTENSO_ESPANHOL"(v numeric, indice numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN v IS NULL THEN NULL ELSE
         krv.extenso_espanhol_apocope(krv.extenso_espanhol_inteiro(c.centavos / 100))
         || COALESCE(' ' || upper(NULLIF(btrim(m.moeda, E' \t\n\r\f\x0B'), '')), '')
         || CASE WHEN c.centavos % 100 > 0 THEN ' CON ' || lpad((c.centavos % 100)::text, 2, '0') || '/100' ELSE '' END END
     FROM (SELECT floor(abs(v)::float8 * 100 + 0.5)::bigint AS centavos) c,
          (SELECT (SELECT i."DESCRICAO" FROM "KORVEL_FIN"."INDICE" i WHERE i."CODIGO_INDICE" = indice LIMIT 1) AS moeda) m $$;
-- English words of 1..999 and of a whole amount; the amount's words, the index's currency (upper
-- case) and the cents over 100, as the Spanish ones.
CREATE OR REPLACE FUNCTION krv.extenso_ingles_centena(n int) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  unidades text[] := ARRAY['ONE', 'TWO', 'THREE', 'FOUR', 'FIVE', 'SIX', 'SEVEN', 'EIGHT', 'NINE', 'TEN', 'ELEVEN', 'TWELVE', 'THIRTEEN',
                           'FOURTEEN', 'FIFTEEN', 'SIXTEEN', 'SEVENTEEN', 'EIGHTEEN', 'NINETEEN'];
  dezenas text[] := ARRAY['', 'TWENTY', 'THIRTY', 'FORTY', 'FIFTY', 'SIXTY', 'SEVENTY', 'EIGHTY', 'NINETY'];
  partes text[] := '{}';
  resto int := n % 100;
BEGIN
  IF n >= 100 THEN partes := partes || (unidades[n / 100] || ' HUNDRED'); END IF;
  IF resto > 0 AND resto < 20 THEN partes := partes || unidades[resto];
  ELSIF resto >= 20 THEN
    partes := partes || (dezenas[resto / 10] || CASE WHEN resto % 10 > 0 THEN '-' || unidades[resto % 10] ELSE '' END);
  END IF;
  RETURN array_to_string(partes, ' ');
END $$;
CREATE OR REPLACE FUNCTION krv.extenso_ingles_inteiro(n bigint) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  milhoes bigint := n / 1000000;
  milhares int := ((n / 1000) % 1000)::int;
  resto int := (n % 1000)::int;
  partes text[] := '{}';
BEGIN
  IF n = 0 THEN RETURN 'ZERO'; END IF;
  IF milhoes > 0 THEN partes := partes || (krv.extenso_ingles_inteiro(milhoes) || ' MILLION'); END IF;
  IF milhares > 0 THEN partes := partes || (krv.extenso_ingles_centena(milhares) || ' THOUSAND'); END IF;
  IF resto > 0 THEN partes := partes || krv.extenso_ingles_centena(resto); END IF;
  RETURN array_to_string(partes, ' ');
END $$;
CREATE OR REPLACE FUNCTION "KORVEL"."EXTENSO_INGLES"(v numeric, indice numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN v IS NULL THEN NULL ELSE
         krv.extenso_ingles_inteiro(c.centavos / 100)
         || COALESCE(' ' || upper(NULLIF(btrim(m.moeda, E' \t\n\r\f\x0B'), '')), '')
         || CASE WHEN c.centavos % 100 > 0 THEN ' AND ' || lpad((c.centavos % 100)::text, 2, '0') || '/100' ELSE '' END END
     FROM (SELECT floor(abs(v)::float8 * 100 + 0.5)::bigint AS centavos) c,
          (SELECT (SELECT i."DESCRICAO" FROM "KORVEL_FIN"."INDICE" i WHERE i."CODIGO_INDICE" = indice LIMIT 1) AS moeda) m $$;
-- The numbers of the payable titles a retention receipt covers, in their order, joined by ", ".
CREATE OR REPLACE FUNCTION "KORVEL_FIS$PKG_COMPROVANTE_RETENCAO_IVA"."RETORNA_TITULOS_COMPROVANTE"(id numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT NULLIF(string_agg(COALESCE(t."NUMERO_TITULO"::text, ''), ', ' ORDER BY t."NUMERO_TITULO"), '')
     FROM "KORVEL_FIS"."COMPROVANTE_RETENCAO_IVA_TITULO" ct, "KORVEL_FIN"."TITULO_PAGAR" t
    WHERE ct."ID_RELACIONAMENTO_RETENCAO_IVA" = id AND t."SEQUENCIAL_TITULO_PAGAR" = ct."SEQUENCIAL_TITULO_PAGAR" $$;
-- What a title's payments (its own and its invoice's) paid net; a title without payments its
-- value with charges today.
CREATE OR REPLACE FUNCTION "KORVEL_FIN"."VALOR_LIQUIDO_PAGAR"(chave numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN chave IS NULL THEN NULL WHEN p.n + f.n > 0 THEN p.v + f.v
              ELSE "KORVEL_FIN$PKG_TITULO_PAGAR"."VALOR_ATUALIZADO"(chave, date_trunc('day', krv.sysdate())) END
     FROM (SELECT count(*) AS n, COALESCE(sum("VALOR_LIQUIDO"), 0) AS v FROM "KORVEL_FIN"."PAGAMENTO_TITULO" WHERE "SEQUENCIAL_TITULO_PAGAR" = chave) p,
          (SELECT count(*) AS n, COALESCE(sum("VALOR_LIQUIDO"), 0) AS v FROM "KORVEL_FIN"."PAGAMENTO_FATURA" WHERE "SEQUENCIAL_TITULO_PAGAR" = chave) f $$;
-- The key of an invoice the company issues: state, year and month of issue, the company's tax
-- number, model 55, series (1 without digits), number, emission type 1, the invoice key as the
-- code, and the check digit (module 11, weights 2 to 9 from the right, 0 for remainders 0 and 1).
-- The letter says whose key it is: "S" an outgoing invoice, any other an entry. Each field keeps
-- its last digits where it has more than its width.
CREATE OR REPLACE FUNCTION krv.chave_acesso_digito(chave text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  soma int := 0;
  peso int := 2;
BEGIN
  FOR i IN REVERSE length(chave) .. 1 LOOP
    soma := soma + substr(chave, i, 1)::int * peso;
    peso := CASE WHEN peso = 9 THEN 2 ELSE peso + 1 END;
  END LOOP;
  RETURN CASE WHEN soma % 11 < 2 THEN '0' ELSE (11 - soma % 11)::text END;
END $$;
CREATE OR REPLACE FUNCTION krv.digitos(t text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT COALESCE(regexp_replace(t, '[^0-9]', '', 'g'), '') $$;
CREATE OR REPLACE FUNCTION krv.ultimos(t text, largura int) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT right(repeat('0', largura) || t, largura) $$;
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."CHAVE_ACESSO_NFE"(nota numeric, letra text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT x.chave || krv.chave_acesso_digito(x.chave) FROM (
       SELECT COALESCE("KORVEL"."CODIGO_UF_IBGE"(d.uf), '00') || lpad(COALESCE(d.aamm, ''), 4, '0') || krv.ultimos(krv.digitos(d.cgc), 14)
              || '55' || krv.ultimos(COALESCE(NULLIF(krv.digitos(d.serie), ''), '1'), 3) || krv.ultimos(krv.digitos(krv.num_text(d.numero)), 9)
              || '1' || krv.ultimos(krv.digitos(krv.num_text(nota)), 8) AS chave
         FROM (SELECT e."UF" AS uf, to_char(n."DATA_EMISSAO", 'YYMM') AS aamm, e."CGC"::text AS cgc, n."SERIE"::text AS serie, n."NOTA_SAIDA" AS numero
                 FROM "KORVEL_MAT"."NOTA_SAIDA" n, "KORVEL_FIS"."EMPRESA" e
                WHERE upper(btrim(COALESCE(letra, ''), E' \t\n\r\f\x0B')) = 'S' AND n."SEQUENCIAL_NOTA_SAIDA" = nota AND e."CODIGO_EMPRESA" = n."CODIGO_EMPRESA"
               UNION ALL
               SELECT e."UF", to_char(n."DATA_EMISSAO", 'YYMM'), e."CGC"::text, n."SERIE"::text, n."NOTA_ENTRADA"
                 FROM "KORVEL_MAT"."NOTA_ENTRADA" n, "KORVEL_FIS"."EMPRESA" e
                WHERE upper(btrim(COALESCE(letra, ''), E' \t\n\r\f\x0B')) <> 'S' AND n."SEQUENCIAL_NOTA_ENTRADA" = nota AND e."CODIGO_EMPRESA" = n."CODIGO_EMPRESA"
               LIMIT 1) d) x $$;
-- A purchase order's authority: its type ('E' special, 'N' normal) and the authority's key; Null
-- for an order without one.
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."TIPO_ALCADA"(ano numeric, numero numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT a."TIPO_ALCADA"::text FROM "KORVEL_MAT"."ORDEM_COMPRA_ALCADA" a WHERE a."ANO_ORDEM_COMPRA" = ano AND a."NUMERO_ORDEM_COMPRA" = numero LIMIT 1 $$;
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."SEQUENCIAL_ALCADA"(ano numeric, numero numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT a."SEQUENCIAL_ALCADA" FROM "KORVEL_MAT"."ORDEM_COMPRA_ALCADA" a WHERE a."ANO_ORDEM_COMPRA" = ano AND a."NUMERO_ORDEM_COMPRA" = numero LIMIT 1 $$;
)SQL";

} // namespace

void registerPaperServerTwins(oracle::Registry& registry)
{
    using T = oracle::ColumnType;
    for (const char* name : {"KORVEL.EXTENSO_ESPANHOL", "KORVEL.EXTENSO_INGLES"})
        registry.addServerTwin(QString::fromLatin1(name), {T::Number, T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE"), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.VALOR_LIQUIDO_PAGAR"), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_MAT.CHAVE_ACESSO_NFE"), {T::Number, T::Text});
    for (const char* name : {"KORVEL_MAT.TIPO_ALCADA", "KORVEL_MAT.SEQUENCIAL_ALCADA"})
        registry.addServerTwin(QString::fromLatin1(name), {T::Number, T::Number});
}

void installPaperServerTwins(oracle::Database& db)
{
    db.installServerScript(QStringLiteral("twins.papers"), kPaperTwinsVersion, QString::fromUtf8(kPaperTwins));
}

} // namespace korvel::database::standins
