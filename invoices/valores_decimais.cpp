// The decimal of the engine's NUMBER arithmetic, so the screens' amounts follow the same digits.
#include "invoices/valores_decimais.h"

#include "platform/data/db.h"
#include "platform/oracle/functions/format_internal.h"


namespace korvel::invoices {

using oracle::detail::Decimal;

Valor::Valor(int inteiro) : d_(Decimal::fromInteger(inteiro)) {}

Valor Valor::De(double numero)
{
    Valor v;
    v.d_ = oracle::detail::decimalOfDouble(numero);
    return v;
}

// An integer variant goes straight to a decimal; every other non-null type passes through a double
// first.
Valor Valor::De(const Variant& valor)
{
    if (valor.IsNull())
        return Valor();
    if (valor.type() == Variant::Type::Integer)
        return [&] { Valor v; v.d_ = Decimal::fromInteger(valor.AsInteger()); return v; }();
    return De(valor.AsFloat());
}

Valor Valor::De(const TField* campo)
{
    if (!campo || campo->IsNull())
        return Valor();
    return De(campo->Value());
}

Valor Valor::Texto(const char* texto)
{
    // The point is forced here so that "12.345" reads the same whatever decimal mark the session
    // uses.
    oracle::NlsSettings nls;
    nls.decimalChar = QLatin1Char('.');
    Valor v;
    v.d_ = oracle::detail::implicitDecimal(QString::fromLatin1(texto), nls);
    return v;
}

double Valor::AsFloat() const { return d_.toDouble(); }

QString Valor::Fixo(int casas) const
{
    // Rounding comes before the digits are split, so a carry reaches the integer part: 9.996 with
    // two places gives "10.00".
    const Decimal r = d_.rounded(casas);
    QString inteiro = QString::fromStdString(r.integerDigits());
    // A value below 1 can have no integer digits; the zero makes it "0.50" and not ".50".
    if (inteiro.isEmpty())
        inteiro = QStringLiteral("0");
    QString texto = (r.negative ? QStringLiteral("-") : QString()) + inteiro;
    if (casas > 0)
        texto += QLatin1Char('.') + QString::fromStdString(r.fractionDigits(casas));
    return texto;
}

bool Valor::Zero() const { return d_.isZero(); }
// Zero is tested first, so a zero that carries a minus sign does not count as negative.
bool Valor::Negativo() const { return !d_.isZero() && d_.negative; }

Valor Valor::operator+(const Valor& b) const { Valor v; v.d_ = oracle::detail::add(d_, b.d_); return v; }
Valor Valor::operator-(const Valor& b) const { Valor v; v.d_ = oracle::detail::subtract(d_, b.d_); return v; }
Valor Valor::operator-() const { return Valor() - *this; }
Valor Valor::operator*(const Valor& b) const { Valor v; v.d_ = oracle::detail::multiply(d_, b.d_); return v; }
Valor Valor::operator/(const Valor& b) const { Valor v; v.d_ = oracle::detail::divide(d_, b.d_); return v; }

int Valor::Compara(const Valor& b) const { return oracle::detail::compare(d_, b.d_); }

Valor Valor::Arredonda(int casas) const { Valor v; v.d_ = d_.rounded(casas); return v; }
Valor Valor::Trunca(int casas) const { Valor v; v.d_ = d_.truncated(casas); return v; }

Valor Valor::ArredondaPar(int casas) const
{
    const Decimal& x = d_;
    // Index of the first digit to drop. For 12.345 at two places the digits are 12345 and the
    // point is 2, so it is 4, the final 5.
    const long manter = long(x.point) + casas;
    if (x.isZero() || manter >= long(x.digits.size()))
        return *this;
    // The value starts beyond the first dropped place, so it is under half a unit: 0.0009 at two
    // places becomes 0.
    if (manter < 0)
        return Valor();
    const char primeiro = x.digits[size_t(manter)];
    bool sobe = primeiro > '5';
    if (primeiro == '5') {
        // Any non-zero digit after the 5 puts the value above the half: 12.3451 goes to 12.35,
        // while the exact tie 12.345 stays at 12.34 and 12.355 goes to 12.36.
        const bool resto = x.digits.find_first_not_of('0', size_t(manter) + 1) != std::string::npos;
        // A tie goes to the even neighbour: up only when the last digit kept is odd.
        const int ultimo = manter > 0 ? x.digits[size_t(manter) - 1] - '0' : 0;
        sobe = resto || (ultimo % 2 == 1);
    }
    // Going up always means a first dropped digit of 5 or more, where Arredonda steps away from
    // zero; both calls work on the magnitude, so negative amounts mirror positive ones.
    return sobe ? Arredonda(casas) : Trunca(casas);
}

} // namespace korvel::invoices
