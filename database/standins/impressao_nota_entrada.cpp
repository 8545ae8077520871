// Stand-ins of the KORVEL_MAT functions that the dot-matrix invoice forms print: the invoice's
// nature of operation (and the nature a return is printed under) and its ICMS and IPI totals.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The nature of operation of the invoice's first item; an invoice without items or whose
// items carry none has none, unless it is a cattle purchase.
Variant naturezaOperacao(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL((SELECT CODIGO_NATUREZA_OPERACAO FROM ("
                       " SELECT CODIGO_NATUREZA_OPERACAO FROM KORVEL_MAT.ITEM_ENTRADA"
                       " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND CODIGO_NATUREZA_OPERACAO IS NOT NULL"
                       " ORDER BY SEQUENCIAL_ITEM_ENTRADA) WHERE ROWNUM = 1),"
                       // A cattle purchase's lines carry no nature: it has its tax rows' nature.
                       " (SELECT MAX(TE.CODIGO_NATUREZA_OPERACAO) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE WHERE TE.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                       "   AND (EXISTS (SELECT 1 FROM KORVEL_PEC.ITEM_ESPECIE_NOTA IE WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :NOTA)"
                       "        OR EXISTS (SELECT 1 FROM KORVEL_PEC.ITEM_DESCRICAO_NOTA ID WHERE ID.SEQUENCIAL_NOTA_ENTRADA = :NOTA))))"
                       " FROM DUAL"),
        {{QStringLiteral("NOTA"), args[0]}});
}

// The livestock lines of a cattle purchase, summed over a column both tables have.
QString linhasGado(const char* coluna) {
    return QStringLiteral(" + NVL((SELECT SUM(%1) FROM KORVEL_PEC.ITEM_ESPECIE_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA), 0)"
                          " + NVL((SELECT SUM(%1) FROM KORVEL_PEC.ITEM_DESCRICAO_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA), 0)")
        .arg(QLatin1String(coluna));
}

// The items' ICMS base, whole (a cattle purchase's livestock lines are its items).
Variant baseIcms(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL(SUM(BASE_CALCULO_ICMS), 0)") + linhasGado("BASE_CALCULO_ICMS")
            + QStringLiteral(" FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
        {{QStringLiteral("NOTA"), args[0]}});
}

// Each item's ICMS, rounded to the cent, summed, with a cattle purchase's livestock lines' ICMS.
Variant valorIcms(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL(SUM(ROUND(NVL(BASE_CALCULO_ICMS, 0) * NVL(ICMS, 0) / 100, 2)), 0)") + linhasGado("VALOR_ICMS_NFE")
            + QStringLiteral(" FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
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
