// Stand-in of the KORVEL_MAT function that the client-block invoice forms select: the invoice's
// ICMS rate, the greatest rate among its items.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

Variant aliquotaIcms(oracle::Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL(MAX(ICMS), 0) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
        {{QStringLiteral("NOTA"), args[0]}});
}

} // namespace

void registerImpressaoCliente(oracle::Registry& registry) {
    addFunction(registry, QStringLiteral("KORVEL_MAT.F_ALIQUOTA_ICMS"), aliquotaIcms, oracle::ColumnType::Number, 1);
}

} // namespace korvel::database::standins
