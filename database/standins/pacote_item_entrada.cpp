// Stand-ins of the item package: the DIFAL base and value of an item, the DIFAL check of a
// transport document, the item's financial distribution and its social-security retentions (its
// asset and serial rows are in patrimonio_item_entrada). Amounts are computed by the engine, in
// decimal.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;
using Binds = std::vector<std::pair<QString, Variant>>;

Variant zeroSeNulo(const Variant& v) { return v.IsNull() ? Variant(0) : v; }

// Single base ("U"): the goods value. Double base ("D", por dentro): the goods value without the
// origin's ICMS, grossed up by the destination's internal rate. A base released for typing is
// kept as typed.
Variant calculaBaseDifAliquota(Session& session, const std::vector<Variant>& args)
{
    if (!argumento(args, 5).IsNull() && argumento(args, 5).AsInteger() == 1)
        return zeroSeNulo(argumento(args, 6));
    const QString forma = argumento(args, 0).AsString();
    if (forma != QLatin1String("D"))
        return session.selectValue(QStringLiteral("SELECT ROUND(:VM, 2) FROM DUAL"), {{QStringLiteral("VM"), zeroSeNulo(argumento(args, 1))}});
    const Binds binds = {{QStringLiteral("VM"), zeroSeNulo(argumento(args, 1))}, {QStringLiteral("ORIGEM"), zeroSeNulo(argumento(args, 3))},
                         {QStringLiteral("INTERNO"), zeroSeNulo(argumento(args, 4))}};
    if (zeroSeNulo(argumento(args, 4)).AsFloat() >= 100)
        oracle::raiseOra(20001, QStringLiteral("Alíquota interna de destino de 100% ou mais: base dupla impossível"));
    return session.selectValue(QStringLiteral("SELECT ROUND((:VM - :VM * :ORIGEM / 100) / (1 - :INTERNO / 100), 2) FROM DUAL"), binds);
}

// Single base: the differential rate over the base. Double base: the destination's ICMS on the
// base less the origin's ICMS on the goods value.
Variant calculaValorDifAliquota(Session& session, const std::vector<Variant>& args)
{
    const Variant base = zeroSeNulo(argumento(args, 2));
    if (argumento(args, 0).AsString() == QLatin1String("D"))
        return session.selectValue(QStringLiteral("SELECT ROUND(:BASE * :INTERNO / 100 - :VM * :ORIGEM / 100, 2) FROM DUAL"),
                                   {{QStringLiteral("VM"), zeroSeNulo(argumento(args, 1))}, {QStringLiteral("BASE"), base},
                                    {QStringLiteral("INTERNO"), zeroSeNulo(argumento(args, 4))},
                                    {QStringLiteral("ORIGEM"), zeroSeNulo(argumento(args, 5))}});
    return session.selectValue(QStringLiteral("SELECT ROUND(:BASE * :DIF / 100, 2) FROM DUAL"),
                               {{QStringLiteral("BASE"), base}, {QStringLiteral("DIF"), zeroSeNulo(argumento(args, 3))}});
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
    auto binds = [&](std::initializer_list<size_t> posicoes) {
        Binds b;
        for (size_t i : posicoes)
            b.push_back({QStringLiteral("A%1").arg(i), zeroSeNulo(argumento(args, i))});
        return b;
    };
    const Binds principal = binds({0, 1});
    const Binds adicional = binds({3, 4, 5, 6, 7, 8});
    args.resize(10);
    args[2] = session.selectValue(QStringLiteral("SELECT ROUND(:A0 * :A1 / 100, 2) FROM DUAL"), principal);
    args[9] = session.selectValue(QStringLiteral("SELECT ROUND(:A3 * :A4 / 100, 2) + ROUND(:A5 * :A6 / 100, 2) + ROUND(:A7 * :A8 / 100, 2) "
                                                 "FROM DUAL"),
                                  adicional);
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
