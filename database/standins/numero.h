#pragma once
// NUMBER arithmetic over values a stand-in holds, computed in the program as the engine's SQL
// computes it (exact decimals to Oracle's precision; ROUND half away from zero; Null in, Null
// out), so that a stand-in asks the database nothing to add or round its own values.
#include "platform/core/variant.h"
#include "platform/oracle/functions/format_internal.h"
#include "platform/oracle/nls.h"

#include <optional>

namespace korvel::database::standins {

class Numero {
public:
    Numero() = default;
    // A value as SQL reads it where a number goes: Null (and '') is Null, a text converts by the
    // NLS settings (ORA-01722 when it is no number).
    static Numero de(const korvel::Variant& v, const oracle::NlsSettings& nls);
    // NVL(v, 0).
    static Numero ouZero(const korvel::Variant& v, const oracle::NlsSettings& nls);

    bool nulo() const { return !d_; }
    Numero operator+(const Numero& b) const;
    Numero operator-(const Numero& b) const;
    Numero operator*(const Numero& b) const;
    Numero operator/(const Numero& b) const;   // ORA-01476 on a zero divisor
    Numero arredondado(int casas) const;        // ROUND(n, casas)
    Numero truncado(int casas) const;           // TRUNC(n, casas)
    // The value as the engine gives a number back: a whole number of up to 64 bits as an
    // integer, else the nearest double; Null when null.
    korvel::Variant valor() const;

private:
    explicit Numero(oracle::detail::Decimal d) : d_(std::move(d)) {}
    std::optional<oracle::detail::Decimal> d_;
};

} // namespace korvel::database::standins
