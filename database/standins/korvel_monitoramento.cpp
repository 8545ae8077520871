// Stand-ins the trip monitoring relies on: KORVEL.SO_NUMERO, the digits of a text.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// Postal codes and tax numbers are compared and sent without their punctuation.
Variant soNumero(Session&, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    QString digitos;
    for (const QChar c : args[0].AsString())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos.isEmpty() ? Variant() : Variant(digitos);
}

} // namespace

void registerKorvelMonitoramento(oracle::Registry& registry) {
    addFunction(registry, QStringLiteral("KORVEL.SO_NUMERO"), soNumero, oracle::ColumnType::Text, 1);
}

} // namespace korvel::database::standins
