// Stand-ins of the item package: the DIFAL base and value of an item, the DIFAL check of a
// transport document, the item's financial distribution and its social-security retentions (its
// asset and serial rows are in patrimonio_item_entrada). Amounts are computed in the program in
// exact decimals, as the engine's SQL computes them.
#include "database/standins/standins.h"
#include "database/standins/numero.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

Variant zeroSeNulo(const Variant& v) { return v.IsNull() ? Variant(0) : v; }

// Single base ("U"): the goods value. Double base ("D", por dentro): the goods value without the
// origin's ICMS, grossed up by the destination's internal rate. A base released for typing is
// kept as typed.
Variant calculaBaseDifAliquota(Session& session, const std::vector<Variant>& args)
{
    if (!argumento(args, 5).IsNull() && argumento(args, 5).AsInteger() == 1)
        return zeroSeNulo(argumento(args, 6));
    const auto& nls = session.nls();
    const Numero vm = Numero::ouZero(argumento(args, 1), nls);
    const QString forma = argumento(args, 0).AsString();
    if (forma != QLatin1String("D"))
        return vm.arredondado(2).valor();
    if (zeroSeNulo(argumento(args, 4)).AsFloat() >= 100)
        oracle::raiseOra(20001, QStringLiteral("Alíquota interna de destino de 100% ou mais: base dupla impossível"));
    const Numero cem = Numero::de(Variant(100), nls), origem = Numero::ouZero(argumento(args, 3), nls),
                 interno = Numero::ouZero(argumento(args, 4), nls);
    return ((vm - vm * origem / cem) / (Numero::de(Variant(1), nls) - interno / cem)).arredondado(2).valor();
}

// Single base: the differential rate over the base. Double base: the destination's ICMS on the
// base less the origin's ICMS on the goods value.
Variant calculaValorDifAliquota(Session& session, const std::vector<Variant>& args)
{
    const auto& nls = session.nls();
    const Numero base = Numero::ouZero(argumento(args, 2), nls), cem = Numero::de(Variant(100), nls);
    if (argumento(args, 0).AsString() == QLatin1String("D"))
        return (base * Numero::ouZero(argumento(args, 4), nls) / cem - Numero::ouZero(argumento(args, 1), nls) * Numero::ouZero(argumento(args, 5), nls) / cem)
            .arredondado(2)
            .valor();
    return (base * Numero::ouZero(argumento(args, 3), nls) / cem).arredondado(2).valor();
}

// Greater than 0 when an item of the transport document carries a destination DIFAL.
Variant calculaDifalCte(Session& session, const std::vector<Variant>& args)
{
    return session.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA "
                                              "AND (NVL(DIFAL_VALOR_ICMS_DESTINO, 0) > 0 OR NVL(DIFAL_VALOR_ICMS_INICIO, 0) > 0 "
                                              "OR NVL(VALOR_DIFERENCIAL_ALIQUOTA, 0) > 0)"),
                               {{QStringLiteral("NOTA"), argumento(args, 0)}});
}

// Principal: the base at the rate; additional: each special-retirement base at its rate.
void calcularImpostosPrevidencia(Session& session, std::vector<Variant>& args)
{
    const auto& nls = session.nls();
    const Numero cem = Numero::de(Variant(100), nls);
    auto parcela = [&](size_t base, size_t aliquota) {
        return (Numero::ouZero(argumento(args, base), nls) * Numero::ouZero(argumento(args, aliquota), nls) / cem).arredondado(2);
    };
    args.resize(10);
    args[2] = parcela(0, 1).valor();
    args[9] = (parcela(3, 4) + parcela(5, 6) + parcela(7, 8)).valor();
}

} // namespace

void registerPacoteItemEntrada(oracle::Registry& registry) {
    addFunction(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA"), calculaBaseDifAliquota,
                oracle::ColumnType::Number, 7);
    addFunction(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA"), calculaValorDifAliquota,
                oracle::ColumnType::Number, 6);
    addFunction(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.CALCULA_DIFAL_CTE"), calculaDifalCte, oracle::ColumnType::Number, 1);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA"), calcularImpostosPrevidencia, 10);
}

} // namespace korvel::database::standins
