#pragma once
// Amounts and rates of the item routines as decimal numbers, as the database keeps them: a value
// read from a field is the decimal it was stored as, so sums, shares and roundings to cents come
// out as a clerk works them by hand, not as binary fractions.
#include "platform/core/variant.h"
#include "platform/oracle/functions/format_internal.h"

namespace korvel {
class TField;
}

namespace korvel::invoices {

class Valor {
public:
    Valor() = default;
    Valor(int inteiro);

    // Null, an empty field and an absent field count as 0.
    static Valor De(double numero);
    static Valor De(const Variant& valor);
    static Valor De(const TField* campo);
    // Text with a point as the decimal mark ("12.345"), for tables of cases.
    static Valor Texto(const char* texto);

    double AsFloat() const;
    Variant AsVariant() const { return Variant(AsFloat()); }
    // Plain text with a point and the given places ("1234.50").
    QString Fixo(int casas) const;

    bool Zero() const;
    bool Negativo() const;

    Valor operator+(const Valor& b) const;
    Valor operator-(const Valor& b) const;
    Valor operator-() const;
    Valor operator*(const Valor& b) const;
    // Raises the engine's division-by-zero error on a zero divisor: callers test first.
    Valor operator/(const Valor& b) const;
    Valor& operator+=(const Valor& b) { return *this = *this + b; }
    Valor& operator-=(const Valor& b) { return *this = *this - b; }

    int Compara(const Valor& b) const;
    bool operator==(const Valor& b) const { return Compara(b) == 0; }
    bool operator!=(const Valor& b) const { return Compara(b) != 0; }
    bool operator<(const Valor& b) const { return Compara(b) < 0; }
    bool operator<=(const Valor& b) const { return Compara(b) <= 0; }
    bool operator>(const Valor& b) const { return Compara(b) > 0; }
    bool operator>=(const Valor& b) const { return Compara(b) >= 0; }

    // Halves away from zero (the "0.00" mask, the database's ROUND).
    Valor Arredonda(int casas) const;
    // Halves to the even neighbour (RoundTo).
    Valor ArredondaPar(int casas) const;
    // Towards zero.
    Valor Trunca(int casas) const;

private:
    // Held in place: the item routines make and drop thousands of amounts an invoice.
    oracle::detail::Decimal d_;
};

// r2: two places, halves away from zero.
inline Valor r2(const Valor& v) { return v.Arredonda(2); }

} // namespace korvel::invoices
