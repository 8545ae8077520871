// Stand-ins of the purchase unit of a material and its factor: how many stock units one purchase
// unit of a material holds.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// How many stock units one unit of a material bought in that unit holds: one for the stock unit;
// the unit's purchase factor (its stock factor when none is set) among the material's conversions;
// one for a unit the material has no factor for, so that a quantity is never turned into nothing.
// The item editor (the stock quantity) and the XML import (the purchase quantity) both read it.
Variant fatorConversaoCompra(Session& session, const std::vector<Variant>& args)
{
    const Variant material = args.size() > 0 ? args[0] : Variant();
    const Variant unidade = args.size() > 1 ? args[1] : Variant();
    if (material.IsNull() || unidade.IsNull())
        return 1;
    const std::vector<std::pair<QString, Variant>> binds = {{QStringLiteral("MATERIAL"), material}, {QStringLiteral("UNIDADE"), unidade}};
    if (!session.selectValue(QStringLiteral("SELECT 1 FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :MATERIAL "
                                            "AND UPPER(CODIGO_UNIDADE_MEDIDA) = UPPER(:UNIDADE)"),
                             binds)
             .IsNull())
        return 1;
    for (const char* sql : {"SELECT NVL(FATOR_CONVERSAO_COMPRA, FATOR_CONVERSAO) FROM KORVEL_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = :MATERIAL "
                            "AND UPPER(UNIDADE_MEDIDA_CONVERSAO) = UPPER(:UNIDADE)",
                            "SELECT FATOR FROM KORVEL_MAT.MATERIAL_CONVERSAO WHERE CODIGO_MATERIAL = :MATERIAL AND UPPER(UNIDADE) = UPPER(:UNIDADE)"}) {
        const Variant fator = session.selectValue(QString::fromLatin1(sql), binds);
        if (!fator.IsNull() && fator.AsFloat() != 0)
            return fator;
    }
    return 1;
}

// The unit a material is bought in on an invoice: the stock unit when the material is bought in
// it (or has no conversions), else the first of its conversion units; nothing for no material.
Variant unidadeCompra(Session& session, const std::vector<Variant>& args)
{
    const Variant material = args.size() > 1 ? args[1] : Variant();
    if (material.IsNull())
        return Variant();
    const std::vector<std::pair<QString, Variant>> binds = {{QStringLiteral("MATERIAL"), material}};
    const Variant estoque = session.selectValue(QStringLiteral("SELECT CODIGO_UNIDADE_MEDIDA FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :MATERIAL"), binds);
    const Variant conversao = session.selectValue(QStringLiteral("SELECT MIN(UNIDADE_MEDIDA_CONVERSAO) FROM KORVEL_MAT.CONVERSAO_UNIDADE "
                                                                 "WHERE CODIGO_MATERIAL = :MATERIAL"),
                                                  binds);
    if (conversao.IsNull())
        return estoque;
    const Variant propria = session.selectValue(QStringLiteral("SELECT UNIDADE_MEDIDA_CONVERSAO FROM KORVEL_MAT.CONVERSAO_UNIDADE WHERE "
                                                               "CODIGO_MATERIAL = :MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = "
                                                               "(SELECT CODIGO_UNIDADE_MEDIDA FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :MATERIAL)"),
                                                binds);
    return propria.IsNull() ? conversao : propria;
}

} // namespace

void registerEditorItemEntrada(oracle::Registry& registry) {
    addFunction(registry, QStringLiteral("KORVEL_MAT.F_FATOR_CONVERSAO_COMPRA"), fatorConversaoCompra, oracle::ColumnType::Number, 2);
    addFunction(registry, QStringLiteral("KORVEL_MAT.F_UNIDADE_COMPRA"), unidadeCompra, oracle::ColumnType::Text, 2);
}

} // namespace korvel::database::standins
