/*
 * Converts Variants to exact decimals, calculates on them and converts the result back. A Numero
 * without a decimal stands for Null, and each operator tests for that before it dereferences.
 * Rounding to a double waits until valor, so chained steps stay in decimals.
 */
#include "database/standins/numero.h"

#include <string>

namespace korvel::database::standins {

using korvel::Variant;
namespace detail = oracle::detail;

Numero Numero::de(const Variant& v, const oracle::NlsSettings& nls)
{
    switch (v.type()) {
    case Variant::Type::Null: return {};
    case Variant::Type::Integer: return Numero(detail::Decimal::fromInteger(v.AsInteger()));
    case Variant::Type::Boolean: return Numero(detail::Decimal::fromInteger(v.AsBoolean() ? 1 : 0));
    case Variant::Type::String:
        if (v.AsString().isEmpty()) return {};
        return Numero(detail::implicitDecimal(v.AsString(), nls));
    // Remaining types pass through a double, so digits it cannot hold are lost before the decimal
    // exists.
    default: return Numero(detail::decimalOfDouble(v.AsFloat()));
    }
}

Numero Numero::ouZero(const Variant& v, const oracle::NlsSettings& nls)
{
    Numero n = de(v, nls);
    // A default Numero is Null, so zero needs an explicit Decimal.
    return n.nulo() ? Numero(detail::Decimal{}) : n;
}

Numero Numero::operator+(const Numero& b) const { return nulo() || b.nulo() ? Numero() : Numero(detail::add(*d_, *b.d_)); }
Numero Numero::operator-(const Numero& b) const { return nulo() || b.nulo() ? Numero() : Numero(detail::subtract(*d_, *b.d_)); }
Numero Numero::operator*(const Numero& b) const { return nulo() || b.nulo() ? Numero() : Numero(detail::multiply(*d_, *b.d_)); }
// The Null test comes first: Null divided by zero yields Null and never reaches divide.
Numero Numero::operator/(const Numero& b) const { return nulo() || b.nulo() ? Numero() : Numero(detail::divide(*d_, *b.d_)); }
Numero Numero::arredondado(int casas) const { return nulo() ? Numero() : Numero(d_->rounded(casas)); }
Numero Numero::truncado(int casas) const { return nulo() ? Numero() : Numero(d_->truncated(casas)); }

Variant Numero::valor() const
{
    if (nulo()) return {};
    const detail::Decimal& d = *d_;
    if (d.isZero()) return Variant(qint64(0));
    if (d.point > 125) detail::throwError(1426, "numeric overflow");
    // As the engine keeps a result: whole and within 64 bits stays whole.
    if (d.point >= int(d.digits.size()) && (d.point <= 18 || (d.point == 19 && d.integerDigits() <= std::string("9223372036854775807")))) {
        // Nineteen-digit magnitudes were compared as text, which equal length makes numeric:
        // 9223372036854775807 converts here, 9223372036854775808 becomes a double, even when
        // negative.
        const qint64 v = qint64(std::stoll(d.integerDigits()));
        return Variant(d.negative ? -v : v);
    }
    return Variant(d.toDouble());
}

} // namespace korvel::database::standins
