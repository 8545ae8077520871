// Stand-ins of the finance functions that the payable-title view calls per row: the rate of a
// currency index on a day, a title's open, settled, updated and paid amounts, and its
// description. Amounts are computed in SQL, so they keep the engine's decimal arithmetic.
#include "database/standins/standins.h"
#include "database/standins/numero.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;
using Binds = std::vector<std::pair<QString, Variant>>;

// A missing day means today (the server's clock).
Variant diaDe(Session& session, const std::vector<Variant>& args, size_t i)
{
    if (i < args.size() && !args[i].IsNull())
        return Variant::FromDate(args[i].AsDateTime());
    return session.selectValue(QStringLiteral("SELECT TRUNC(SYSDATE) FROM DUAL"));
}

// The latest quotation of the index up to the day; the national currency is 1 when it has none.
Variant valorIndice(Session& session, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    const Binds b = {{QStringLiteral("INDICE"), args[0]}, {QStringLiteral("DIA"), diaDe(session, args, 1)}};
    const Variant v = session.selectValue(
        QStringLiteral("SELECT C.VALOR FROM KORVEL_FIN.COTACAO_INDICE C WHERE C.CODIGO_INDICE = :INDICE "
                       "AND C.DATA = (SELECT MAX(X.DATA) FROM KORVEL_FIN.COTACAO_INDICE X "
                       "WHERE X.CODIGO_INDICE = :INDICE AND X.DATA < TRUNC(:DIA) + 1)"),
        b);
    if (!v.IsNull())
        return v;
    const Variant nacional = session.selectValue(QStringLiteral("SELECT MAX(MOEDA_NACIONAL) FROM KORVEL.CONFIG_KORVEL"));
    if (!nacional.IsNull() && nacional.AsInteger() == args[0].AsInteger())
        return 1;
    return Variant();
}

// Payments up to the day (all when no day is given).
Variant valorPagoAte(Session& session, const Variant& chave, const Variant& dia)
{
    return session.selectValue(
        QStringLiteral("SELECT NVL(SUM(P.VALOR_LIQUIDO), 0) FROM KORVEL_FIN.PAGAMENTO_TITULO P "
                       "WHERE P.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND (:DIA IS NULL OR P.DATA < TRUNC(:DIA) + 1)"),
        {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("DIA"), dia}});
}

Variant valorPago(Session& session, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    return valorPagoAte(session, args[0], Variant());
}

// Value less rebate less the payments up to the day, never below 0; a title settled by then is 0.
Variant valorAberto(Session& session, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    const Variant dia = diaDe(session, args, 1);
    return session.selectValue(
        QStringLiteral("SELECT CASE WHEN T.DATA_BAIXA IS NOT NULL AND T.DATA_BAIXA < TRUNC(:DIA) + 1 THEN 0 "
                       "ELSE GREATEST(NVL(T.VALOR, 0) - NVL(T.ABATIMENTO, 0) - :PAGO, 0) END "
                       "FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
        {{QStringLiteral("CHAVE"), args[0]}, {QStringLiteral("DIA"), dia}, {QStringLiteral("PAGO"), valorPagoAte(session, args[0], dia)}});
}

// The open value on the day with its charges: expenses always; after the due date the fine, the
// fine percentage and the daily interest (value per day plus percentage a month, pro rata); up to
// the discount date the discount by its type.
Variant valorAtualizado(Session& session, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    const Variant dia = diaDe(session, args, 1);
    const Variant aberto = valorAberto(session, {args[0], dia});
    if (aberto.IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral(
            "SELECT CASE WHEN :ABERTO = 0 THEN 0 ELSE :ABERTO + NVL(T.DESPESAS, 0)"
            " + CASE WHEN T.DATA_VENCIMENTO < TRUNC(:DIA) THEN"
            "     NVL(T.MULTA, 0) + ROUND(:ABERTO * NVL(T.JUROS_MULTA, 0) / 100, 2)"
            "     + (TRUNC(:DIA) - T.DATA_VENCIMENTO) * (NVL(T.MORA_DIARIA, 0) + ROUND(:ABERTO * NVL(T.JUROS_MORA, 0) / 3000, 2))"
            "   ELSE 0 END"
            " - CASE WHEN T.DATA_DESCONTO IS NOT NULL AND TRUNC(:DIA) <= T.DATA_DESCONTO THEN"
            "     CASE WHEN T.TIPO_DESCONTO = 'V' THEN NVL(T.DESCONTO, 0) ELSE ROUND(:ABERTO * NVL(T.DESCONTO, 0) / 100, 2) END"
            "   ELSE 0 END END"
            " FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
        {{QStringLiteral("CHAVE"), args[0]}, {QStringLiteral("DIA"), dia}, {QStringLiteral("ABERTO"), aberto}});
}

// Settled up to the day in the currency given: each payment divided by that currency's rate on
// the payment's day (the national currency at 1).
Variant valorLiquidado(Session& session, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    const Variant dia = diaDe(session, args, 1);
    const Variant indice = args.size() > 2 ? args[2] : Variant();
    auto st = session.prepare(QStringLiteral("SELECT P.DATA, P.VALOR_LIQUIDO FROM KORVEL_FIN.PAGAMENTO_TITULO P "
                                             "WHERE P.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND P.DATA < TRUNC(:DIA) + 1"));
    st->bind(QStringLiteral("CHAVE"), args[0]);
    st->bind(QStringLiteral("DIA"), dia);
    st->execute();
    std::vector<std::pair<Variant, Variant>> pagamentos;
    while (st->next())
        pagamentos.emplace_back(st->value(0), st->value(1));
    const auto& nls = session.nls();
    Numero total = Numero::ouZero(Variant(0), nls);
    for (const auto& [data, valor] : pagamentos) {
        Variant taxa = indice.IsNull() ? Variant(1) : valorIndice(session, {indice, data});
        if (taxa.IsNull() || taxa.AsFloat() == 0)
            taxa = 1;
        total = total + Numero::de(valor, nls) / Numero::de(taxa, nls);
    }
    return total.valor();
}

// The creditor's name: the customer's when the title has one, else the supplier's; else the number.
Variant descricaoTitulo(Session& session, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL(NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL), T.NUMERO_TITULO) FROM KORVEL_FIN.TITULO_PAGAR T "
                       "LEFT JOIN KORVEL_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
                       "LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR "
                       "WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
        {{QStringLiteral("CHAVE"), args[0]}});
}

} // namespace

void registerTituloPagar(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addFunction(registry, QStringLiteral("KORVEL_FIN.VALOR_INDICE"), valorIndice, ColumnType::Number, 2);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO"), valorAberto, ColumnType::Number, -1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO"), valorAtualizado, ColumnType::Number, 2);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO"), valorLiquidado, ColumnType::Number, 3);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_PAGO"), valorPago, ColumnType::Number, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.DESCRICAO_TITULO"), descricaoTitulo, ColumnType::Text, 1);
}

} // namespace korvel::database::standins
