// Stand-ins the item grid of the XML import relies on: KORVEL_MAT.F_FATOR_CONVERSAO_COMPRA, the
// factor that turns a quantity bought in a unit into the material's main unit.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The purchase factor of the material's unit (its stock factor when none is set); 1 for the
// main unit and for a unit the material has no conversion for.
Variant fatorConversaoCompra(Session& session, const std::vector<Variant>& args)
{
    const Variant fator = session.selectValue(
        QStringLiteral("SELECT NVL(C.FATOR_CONVERSAO_COMPRA, C.FATOR_CONVERSAO) FROM KORVEL_MAT.CONVERSAO_UNIDADE C "
                       "WHERE C.CODIGO_MATERIAL = :MATERIAL AND UPPER(C.UNIDADE_MEDIDA_CONVERSAO) = UPPER(:UNIDADE)"),
        {{QStringLiteral("MATERIAL"), args.empty() ? Variant() : args[0]},
         {QStringLiteral("UNIDADE"), args.size() < 2 ? Variant() : args[1]}});
    return fator.IsNull() || fator.AsFloat() == 0 ? Variant(1) : fator;
}

} // namespace

void registerDeParaItens(oracle::Registry& registry) {
    addFunction(registry, QStringLiteral("KORVEL_MAT.F_FATOR_CONVERSAO_COMPRA"), fatorConversaoCompra, oracle::ColumnType::Number, 2);
}

} // namespace korvel::database::standins
