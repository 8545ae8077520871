// Server twins of the stand-ins that the invoice's own screens call per row: the invoice form,
// its payables and the XML import's mapping form (see server_twins.cpp for the others).
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

// The version of the text below, raised with every change of it: a database holding a newer one
// (a newer program's) keeps it.
constexpr int kInvoiceTwinsVersion = 1;
const char* const kInvoiceTwins = R"SQL(
CREATE SCHEMA IF NOT EXISTS "KORVEL";
CREATE SCHEMA IF NOT EXISTS "KORVEL_MAT";
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN";
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIS";
CREATE SCHEMA IF NOT EXISTS "KORVEL_VEN";
CREATE SCHEMA IF NOT EXISTS "KORVEL_NFE";
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_TITULO_PAGAR";
-- The payment schedule of an order's purchasing process: its forms joined by " / " in due-date order.
CREATE SCHEMA IF NOT EXISTS "KORVEL_MAT$PKG_ORDEM_COMPRA";
CREATE OR REPLACE FUNCTION "KORVEL_MAT$PKG_ORDEM_COMPRA"."CONCATENA_FORMA_PAGAMENTO"(o numeric, a numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT string_agg(fp."DESCRICAO", ' / ' ORDER BY pc."DATA_VENCIMENTO", fp."DIAS")
     FROM "KORVEL_MAT"."ORDEM_COMPRA" oc, "KORVEL_MAT"."PAGAMENTO_COMPRA" pc, "KORVEL_MAT"."FORMA_PAGAMENTO" fp
    WHERE oc."NUMERO_ORDEM_COMPRA" = o AND oc."ANO_ORDEM_COMPRA" = a
      AND pc."ANO_PROCESSO" = oc."ANO_PROCESSO" AND pc."NUMERO_PROCESSO" = oc."NUMERO_PROCESSO"
      AND pc."CODIGO_FORNECEDOR" = oc."CODIGO_FORNECEDOR" AND fp."ID_FORMA_PAGAMENTO" = pc."ID_FORMA_PAGAMENTO" $$;
-- A material's quantity-weighted unit cost over its company's closed invoices entered up to a day.
-- Read from the material's items, each invoice then found by its key: planned for any arguments
-- (once per query that calls it), the plain join went the other way, through every closed
-- invoice of the company and its items. Its lookups read pages the server holds already: at the
-- default random_page_cost a table of a few pages was scanned whole for each item (the item
-- grid calls it per row, and spent half its time here), where its key finds the row at once.
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."CUSTO_MEDIO"(m numeric, d timestamp, e numeric) RETURNS numeric LANGUAGE sql STABLE
    SET random_page_cost = 1.1 AS
$$ SELECT round(sum(i."VALOR_UNITARIO" * i."QUANTIDADE") / sum(i."QUANTIDADE"), 6)
     FROM (SELECT "SEQUENCIAL_NOTA_ENTRADA", "VALOR_UNITARIO", "QUANTIDADE" FROM "KORVEL_MAT"."ITEM_ENTRADA"
            WHERE "CODIGO_MATERIAL" = m AND COALESCE("QUANTIDADE", 0) > 0 OFFSET 0) i
          CROSS JOIN LATERAL (SELECT 1 FROM "KORVEL_MAT"."NOTA_ENTRADA" n
                               WHERE n."SEQUENCIAL_NOTA_ENTRADA" = i."SEQUENCIAL_NOTA_ENTRADA" AND n."SITUACAO" = 'F'
                                 AND n."CODIGO_EMPRESA" = e AND n."DATA_ENTRADA" <= d OFFSET 0) n
   HAVING sum(i."QUANTIDADE") > 0 $$;
-- The cost of a material's items on an invoice: with freight, expenses, ST and IPI, less their share of the discount.
CREATE OR REPLACE FUNCTION "KORVEL_MAT"."CALCULA_VALOR_UNITARIO"(n numeric, m numeric, desconto numeric, total numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT sum(COALESCE(i."VALOR_TOTAL", 0) + COALESCE(i."VALOR_FRETE", 0) + COALESCE(i."DESPESAS_ACESSORIAS", 0)
              + COALESCE(i."VALOR_ICMS_ST", 0) + COALESCE(i."VALOR_IPI", 0)
              - CASE WHEN COALESCE(total, 0) > 0 THEN krv.div(COALESCE(desconto, 0) * COALESCE(i."VALOR_TOTAL", 0), total) ELSE 0 END)
     FROM "KORVEL_MAT"."ITEM_ENTRADA" i WHERE i."SEQUENCIAL_NOTA_ENTRADA" = n AND i."CODIGO_MATERIAL" = m $$;

-- The advances: what a title's advance compensated, what was reimbursed of an advance.
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_TITULO_PAGAR";
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."VALORCOMPENSACAOADIANTAMENTO"(t numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT sum(v."VALOR_PAGO") FROM "KORVEL_MAT"."VENCIMENTOS_NOTA" v WHERE v."SEQUENCIAL_TITULO_PAGAR" = t AND v."TIPO" = 'A' $$;
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_ADIANTAMENTO_FORNECEDOR";
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_ADIANTAMENTO_FORNECEDOR"."VALOR_RESSARCIMENTO"(a numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT COALESCE((SELECT COALESCE("VALOR_RESSARCIMENTO", 0) FROM "KORVEL_FIN"."ADIANTAMENTO_FORNECEDOR" WHERE "ID_ADIANTAMENTO_FORNECEDOR" = a), 0) $$;
-- A receivable's open value; with a day, one settled on or before it is open for nothing.
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIN$PKG_TITULO_RECEBER";
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_RECEBER"."VALOR_ABERTO"(t numeric, dia timestamp DEFAULT NULL) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT COALESCE((SELECT CASE WHEN dia IS NOT NULL AND "DATA_BAIXA" IS NOT NULL AND "DATA_BAIXA" < date_trunc('day', dia) + interval '1 day' THEN 0
                               ELSE COALESCE("VALOR", "VALOR_TITULO") - COALESCE("VALOR_RECEBIDO", 0) END
                     FROM "KORVEL_FIN"."TITULO_RECEBER" WHERE "SEQUENCIAL_TITULO_RECEBER" = t), 0) $$;
-- The latest quotation of an index up to a day (today when none); the national currency is 1 without one.
CREATE OR REPLACE FUNCTION "KORVEL_FIN"."VALOR_INDICE"(i numeric, dia timestamp DEFAULT NULL) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN i IS NULL THEN NULL ELSE COALESCE(
       (SELECT c."VALOR" FROM "KORVEL_FIN"."COTACAO_INDICE" c WHERE c."CODIGO_INDICE" = i
           AND c."DATA" = (SELECT max(x."DATA") FROM "KORVEL_FIN"."COTACAO_INDICE" x
                            WHERE x."CODIGO_INDICE" = i AND x."DATA" < date_trunc('day', COALESCE(dia, krv.sysdate())) + interval '1 day')),
       (SELECT 1::numeric FROM "KORVEL"."CONFIG_KORVEL" HAVING trunc(max("MOEDA_NACIONAL")) = trunc(i))) END $$;
-- An accounting account with accounts below it (a group, which takes no entries).
CREATE SCHEMA IF NOT EXISTS "KORVEL_FIS$PKG_CONTA_CONTABIL";
CREATE OR REPLACE FUNCTION "KORVEL_FIS$PKG_CONTA_CONTABIL"."POSSUI_FILHOS"(c numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN EXISTS (SELECT 1 FROM "KORVEL_FIS"."CONTA_CONTABIL" WHERE "ID_CONTA_CONTABIL_PAI" = c) THEN 1 ELSE 0 END $$;
-- A tax number with its punctuation: 14 digits as a company's, 11 as a person's; anything else as it is.
CREATE OR REPLACE FUNCTION "KORVEL"."FORMATA_CNPJ"(t text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE length(btrim(t))
       WHEN 14 THEN substr(btrim(t), 1, 2) || '.' || substr(btrim(t), 3, 3) || '.' || substr(btrim(t), 6, 3) || '/' || substr(btrim(t), 9, 4) || '-' || substr(btrim(t), 13, 2)
       WHEN 11 THEN substr(btrim(t), 1, 3) || '.' || substr(btrim(t), 4, 3) || '.' || substr(btrim(t), 7, 3) || '-' || substr(btrim(t), 10, 2)
       ELSE NULLIF(btrim(t), '') END $$;
-- Stock quantities: a product's in units (times its box quantity), a material's purchase
-- quantity in its stock unit (its factor for another unit, 0 without one).
CREATE SCHEMA IF NOT EXISTS "KORVEL_VEN$PKG_CONTA_CORRENTE_PRODUTO";
CREATE OR REPLACE FUNCTION "KORVEL_VEN$PKG_CONTA_CORRENTE_PRODUTO"."QUANTIDADE_CONVERTIDA"(p numeric, q numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT COALESCE(q, 0) * COALESCE(max("QUANTIDADE_CAIXA"), 1) FROM "KORVEL_VEN"."PRODUTO" WHERE "SEQUENCIAL_PRODUTO" = p $$;
CREATE SCHEMA IF NOT EXISTS "KORVEL_MAT$PKG_CONTA_CORRENTE_ESTOQUE";
-- The item's save asks for the material's once per item, each time in a statement of its own:
-- in PL/pgSQL its two lookups are planned once for the connection (an SQL function's are parsed
-- and planned again at every call of a new statement).
CREATE OR REPLACE FUNCTION "KORVEL_MAT$PKG_CONTA_CORRENTE_ESTOQUE"."QUANTIDADE_CONVERTIDA"(m numeric, q numeric, u text) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    r numeric;
BEGIN
    IF q IS NULL THEN RETURN 0; END IF;
    SELECT q INTO r FROM "KORVEL_MAT"."MATERIAL" WHERE "CODIGO_MATERIAL" = m AND upper("CODIGO_UNIDADE_MEDIDA") = upper(u) LIMIT 1;
    IF r IS NULL THEN
        SELECT q * "FATOR" INTO r FROM "KORVEL_MAT"."MATERIAL_CONVERSAO" WHERE "CODIGO_MATERIAL" = m AND upper("UNIDADE") = upper(u) LIMIT 1;
    END IF;
    RETURN COALESCE(r, 0);
END $$;
-- The typed line of an outgoing invoice's first boleto.
CREATE SCHEMA IF NOT EXISTS "KORVEL_NFE$PKG_NOTA_FISCAL";
CREATE OR REPLACE FUNCTION "KORVEL_NFE$PKG_NOTA_FISCAL"."LINHA_DIGITAVEL_NOTA"(n numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT min(b."LINHA_DIGITAVEL") FROM "KORVEL_FIN"."TITULO_RECEBER_BOLETO" b, "KORVEL_FIN"."RELACIONAMENTO_TITULO_RECEBER" r
    WHERE r."SEQUENCIAL_TITULO_RECEBER" = b."SEQUENCIAL_TITULO_RECEBER" AND r."SEQUENCIAL_NOTA_SAIDA" = n $$;

-- A payable's amounts on a day (today when none): paid up to it, open (value less rebate less
-- payments, never below 0; 0 once settled by then), and open with expenses, fine, interest and
-- discount by the title's terms.
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."VALOR_PAGO_ATE"(t numeric, dia timestamp) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT COALESCE(sum(p."VALOR_LIQUIDO"), 0) FROM "KORVEL_FIN"."PAGAMENTO_TITULO" p
    WHERE p."SEQUENCIAL_TITULO_PAGAR" = t AND (dia IS NULL OR p."DATA" < date_trunc('day', dia) + interval '1 day') $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."VALOR_PAGO"(t numeric) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN t IS NULL THEN NULL ELSE "KORVEL_FIN$PKG_TITULO_PAGAR"."VALOR_PAGO_ATE"(t, NULL) END $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."VALOR_ABERTO"(t numeric, dia timestamp DEFAULT NULL) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN x."DATA_BAIXA" IS NOT NULL AND x."DATA_BAIXA" < date_trunc('day', d.dia) + interval '1 day' THEN 0
              ELSE GREATEST(COALESCE(x."VALOR", 0) - COALESCE(x."ABATIMENTO", 0) - "KORVEL_FIN$PKG_TITULO_PAGAR"."VALOR_PAGO_ATE"(t, d.dia), 0) END
     FROM (SELECT COALESCE(dia, date_trunc('day', krv.sysdate())) AS dia) d, "KORVEL_FIN"."TITULO_PAGAR" x
    WHERE x."SEQUENCIAL_TITULO_PAGAR" = t $$;
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."VALOR_ATUALIZADO"(t numeric, dia timestamp DEFAULT NULL) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN a.aberto = 0 THEN 0 ELSE a.aberto + COALESCE(x."DESPESAS", 0)
         + CASE WHEN x."DATA_VENCIMENTO" < date_trunc('day', d.dia) THEN
             COALESCE(x."MULTA", 0) + round(a.aberto * COALESCE(x."JUROS_MULTA", 0) / 100, 2)
             + (EXTRACT(EPOCH FROM (date_trunc('day', d.dia) - x."DATA_VENCIMENTO"))::numeric / 86400)
               * (COALESCE(x."MORA_DIARIA", 0) + round(a.aberto * COALESCE(x."JUROS_MORA", 0) / 3000, 2))
           ELSE 0 END
         - CASE WHEN x."DATA_DESCONTO" IS NOT NULL AND date_trunc('day', d.dia) <= x."DATA_DESCONTO" THEN
             CASE WHEN x."TIPO_DESCONTO" = 'V' THEN COALESCE(x."DESCONTO", 0) ELSE round(a.aberto * COALESCE(x."DESCONTO", 0) / 100, 2) END
           ELSE 0 END END
     FROM (SELECT COALESCE(dia, date_trunc('day', krv.sysdate())) AS dia) d
          CROSS JOIN LATERAL (SELECT "KORVEL_FIN$PKG_TITULO_PAGAR"."VALOR_ABERTO"(t, d.dia) AS aberto) a,
          "KORVEL_FIN"."TITULO_PAGAR" x
    WHERE x."SEQUENCIAL_TITULO_PAGAR" = t AND a.aberto IS NOT NULL $$;
-- A receivable's open value on a day (today when none) with its fine, daily interest and discount.
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_RECEBER"."VALOR_ATUALIZADO"(t numeric, dia timestamp DEFAULT NULL) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN COALESCE(a.aberto, 0) = 0 THEN 0 ELSE round(a.aberto
         + CASE WHEN x."DATA_VENCIMENTO" < date_trunc('day', d.dia) THEN
             round(a.aberto * COALESCE(x."MULTA", 0) / 100, 2)
             + (EXTRACT(EPOCH FROM (date_trunc('day', d.dia) - x."DATA_VENCIMENTO"))::numeric / 86400) * COALESCE(x."MORA_DIARIA", 0)
           ELSE 0 END
         - CASE WHEN x."DATA_DESCONTO" IS NOT NULL AND date_trunc('day', d.dia) <= x."DATA_DESCONTO"
             THEN round(a.aberto * COALESCE(x."DESCONTO", 0) / 100, 2) ELSE 0 END, 2) END
     FROM (SELECT COALESCE(dia, date_trunc('day', krv.sysdate())) AS dia) d
          CROSS JOIN LATERAL (SELECT "KORVEL_FIN$PKG_TITULO_RECEBER"."VALOR_ABERTO"(t, d.dia) AS aberto) a,
          "KORVEL_FIN"."TITULO_RECEBER" x
    WHERE x."SEQUENCIAL_TITULO_RECEBER" = t $$;
-- A receivable's installment among its invoice's titles (by due date), as three digits; "001" without one.
CREATE OR REPLACE FUNCTION "KORVEL_FIN"."PARCELA"(t numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN t IS NULL THEN NULL ELSE lpad(GREATEST(COALESCE((
       SELECT count(DISTINCT o."SEQUENCIAL_TITULO_RECEBER") FROM "KORVEL_FIN"."TITULO_RECEBER" x, "KORVEL_FIN"."RELACIONAMENTO_TITULO_RECEBER" r,
              "KORVEL_FIN"."RELACIONAMENTO_TITULO_RECEBER" ro, "KORVEL_FIN"."TITULO_RECEBER" o
        WHERE x."SEQUENCIAL_TITULO_RECEBER" = t AND r."SEQUENCIAL_TITULO_RECEBER" = x."SEQUENCIAL_TITULO_RECEBER"
          AND ro."SEQUENCIAL_NOTA_SAIDA" = r."SEQUENCIAL_NOTA_SAIDA" AND o."SEQUENCIAL_TITULO_RECEBER" = ro."SEQUENCIAL_TITULO_RECEBER"
          AND (COALESCE(o."DATA_VENCIMENTO", x."DATA_VENCIMENTO") < x."DATA_VENCIMENTO"
               OR (COALESCE(o."DATA_VENCIMENTO", x."DATA_VENCIMENTO") = x."DATA_VENCIMENTO"
                   AND o."SEQUENCIAL_TITULO_RECEBER" <= x."SEQUENCIAL_TITULO_RECEBER"))), 0), 1)::text, 3, '0') END $$;
-- A payable's payments up to a day (today when none) in a currency: each divided by that
-- currency's quotation on its day (1 without one, or without a currency).
CREATE OR REPLACE FUNCTION "KORVEL_FIN$PKG_TITULO_PAGAR"."VALOR_LIQUIDADO"(t numeric, dia timestamp DEFAULT NULL, idx numeric DEFAULT NULL) RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN t IS NULL THEN NULL ELSE COALESCE((
       SELECT CASE WHEN bool_or(p."VALOR_LIQUIDO" IS NULL) THEN NULL ELSE
                   sum(krv.div(p."VALOR_LIQUIDO", COALESCE(NULLIF(CASE WHEN idx IS NULL THEN 1 ELSE "KORVEL_FIN"."VALOR_INDICE"(idx, p."DATA") END, 0), 1))) END
         FROM "KORVEL_FIN"."PAGAMENTO_TITULO" p
        WHERE p."SEQUENCIAL_TITULO_PAGAR" = t AND p."DATA" < date_trunc('day', COALESCE(dia, krv.sysdate())) + interval '1 day'
       HAVING count(*) > 0), 0) END $$;
-- The purchase orders an invoice delivered, "number/year" joined by ", ".
CREATE SCHEMA IF NOT EXISTS "KORVEL_MAT$PKG_ORDEM_COMPRA_ENTREGUE";
CREATE OR REPLACE FUNCTION "KORVEL_MAT$PKG_ORDEM_COMPRA_ENTREGUE"."CONCATENA_ORDEM_COMPRA"(n numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT string_agg(CASE WHEN o."ANO_ORDEM_COMPRA" IS NULL THEN COALESCE(krv.num_text(o."NUMERO_ORDEM_COMPRA"), '')
                          ELSE COALESCE(krv.num_text(o."NUMERO_ORDEM_COMPRA"), '') || '/' || krv.num_text(o."ANO_ORDEM_COMPRA") END,
                     ', ' ORDER BY o."ANO_ORDEM_COMPRA", o."NUMERO_ORDEM_COMPRA")
     FROM "KORVEL_MAT"."ORDEM_COMPRA_ENTREGUE" o WHERE o."SEQUENCIAL_NOTA_ENTRADA" = n $$;
-- 11 digits as a CPF; anything else as it is.
CREATE OR REPLACE FUNCTION "KORVEL"."FORMATA_CPF"(t text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN length(btrim(t)) = 11
              THEN substr(btrim(t), 1, 3) || '.' || substr(btrim(t), 4, 3) || '.' || substr(btrim(t), 7, 3) || '-' || substr(btrim(t), 10, 2)
              ELSE NULLIF(btrim(t), '') END $$;
)SQL";

} // namespace

void registerInvoiceServerTwins(oracle::Registry& registry)
{
    using T = oracle::ColumnType;
    registry.addServerTwin(QStringLiteral("KORVEL_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO"), {T::Number, T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_MAT.CUSTO_MEDIO"), {T::Number, T::Date, T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_MAT.CALCULA_VALOR_UNITARIO"), {T::Number, T::Number, T::Number, T::Number});
    for (const char* name : {"KORVEL_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO", "KORVEL_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO",
                             "KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS"})
        registry.addServerTwin(QString::fromLatin1(name), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO"), {T::Number, T::Date});
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.VALOR_INDICE"), {T::Number, T::Date});
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO"), {T::Number, T::Date});
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.PARCELA"), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO"), {T::Number, T::Date, T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL.FORMATA_CNPJ"), {T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL.FORMATA_CPF"), {T::Text});
    registry.addServerTwin(QStringLiteral("KORVEL_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA"), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA"), {T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_PAGO"), {T::Number});
    for (const char* name : {"KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO", "KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO"})
        registry.addServerTwin(QString::fromLatin1(name), {T::Number, T::Date});
    registry.addServerTwin(QStringLiteral("KORVEL_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA"), {T::Number, T::Number});
    registry.addServerTwin(QStringLiteral("KORVEL_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA"), {T::Number, T::Number, T::Text});
}

void installInvoiceServerTwins(oracle::Database& db)
{
    db.installServerScript(QStringLiteral("twins.invoices"), kInvoiceTwinsVersion, QString::fromUtf8(kInvoiceTwins));
}

} // namespace korvel::database::standins
