// Stand-ins of the KORVEL_MAT functions that the dot-matrix invoice forms print: the invoice's
// nature of operation (and the nature a return is printed under) and its ICMS and IPI totals.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The nature of operation of the invoice's first item; an invoice without items or whose
// items carry none has none.
Variant naturezaOperacao(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO FROM ("
                       " SELECT CODIGO_NATUREZA_OPERACAO FROM KORVEL_MAT.ITEM_ENTRADA"
                       " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND CODIGO_NATUREZA_OPERACAO IS NOT NULL"
                       " ORDER BY SEQUENCIAL_ITEM_ENTRADA) WHERE ROWNUM = 1"),
        {{QStringLiteral("NOTA"), args[0]}});
}

// The items' ICMS base, whole.
Variant baseIcms(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL(SUM(BASE_CALCULO_ICMS), 0) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
        {{QStringLiteral("NOTA"), args[0]}});
}

// Each item's ICMS, rounded to the cent, summed.
Variant valorIcms(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL(SUM(ROUND(NVL(BASE_CALCULO_ICMS, 0) * NVL(ICMS, 0) / 100, 2)), 0)"
                       " FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
        {{QStringLiteral("NOTA"), args[0]}});
}

// The IPI the invoice states.
Variant valorIpi(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL(MAX(VALOR_IPI), 0) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
        {{QStringLiteral("NOTA"), args[0]}});
}

} // namespace

void registerImpressaoNotaEntrada(oracle::Registry& registry) {
    addFunction(registry, QStringLiteral("KORVEL_MAT.F_NATUREZA_OPERACAO"), naturezaOperacao, oracle::ColumnType::Text, 1);
    // A return prints under the nature of its items as well.
    addFunction(registry, QStringLiteral("KORVEL_MAT.NATUREZA_DEVOLUCAO"), naturezaOperacao, oracle::ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.F_BASE_ICMS"), baseIcms, oracle::ColumnType::Number, 1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.F_VALOR_ICMS"), valorIcms, oracle::ColumnType::Number, 1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.F_VALOR_IPI"), valorIpi, oracle::ColumnType::Number, 1);
}

} // namespace korvel::database::standins
