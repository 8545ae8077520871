// Number format models of TO_CHAR and TO_NUMBER, and Oracle's decimal view of a double.
#include "platform/oracle/functions/format_internal.h"
#include "platform/oracle/functions/oracle_functions.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace oracle {
namespace detail {

// Every error of this file ends here. The header marks both throwing helpers [[noreturn]], so
// callers use them as the last step of a check, with no return or else after them; a version that
// could return would let bad input run on into the conversion.
void throwError(int code, const char* text)
{
    throw OracleError(code, QString::fromUtf8(text));
}

void invalidNumber()
{
    throwError(1722, "invalid number");
}

// ---------------------------------------------------------------------------------------------
// Decimal

void Decimal::normalize()
{
    // Each leading zero dropped lowers point by one, because point counts from the first digit:
    // digits "05" with point 0 (0.05) become "5" with point -1. Trailing zeros carry no position,
    // so removing them leaves point alone.
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    point -= int(lead);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    // Zero has a single form: no digits, no sign, point 0. isZero() relies on the empty digits,
    // and clearing the sign keeps a small negative that rounds to nothing from printing as minus
    // zero.
    if (digits.empty()) {
        negative = false;
        point = 0;
    }
}

// Goes through scientific text, where the rounding to 15 digits happens, and takes the digits and
// the exponent from it. An infinity or a NaN has no digits and raises ORA-01426.
Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        throwError(1426, "numeric overflow");
    Decimal d;
    if (value == 0)
        return d;
    char buf[64];
    // 14 digits after the point: 15 significant digits in all.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    d.negative = value < 0;
    // The text has the shape d.dddde+xx, so the digit before the point is joined to those between
    // the point and the 'e'. The exponent gains one because a Decimal puts its point before the
    // first digit: 0.05 is written 5.00...e-02 and becomes "5" with point -1.
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.point = std::stoi(text.substr(e + 1)) + 1;
    d.normalize();
    return d;
}

// Keeps all the digits of the integer, where fromDouble would keep 15. The buffer of 20 characters
// holds the longest unsigned 64-bit value, with no room for a terminator; the text is therefore
// always bounded by end.
Decimal Decimal::fromInteger(qint64 value)
{
    Decimal d;
    if (value == 0)
        return d;
    d.negative = value < 0;
    // Through unsigned so the smallest int64 has a magnitude too.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    // The digits as written, without their trailing zeros (there are no leading ones).
    char text[20];
    const char* end = std::to_chars(text, text + sizeof text, magnitude).ptr;
    // The point is taken from the full length before the zeros are stripped: 1200 gives point 4
    // and then the digits "12". The loop needs no lower bound, since zero has already returned and
    // the first digit is not '0'.
    d.point = int(end - text);
    while (end[-1] == '0')
        --end;
    d.digits.assign(text, size_t(end - text));
    return d;
}

Decimal Decimal::rounded(int places) const
{
    // The number of stored digits that survive. 2.675 to 2 places has point 1, so 3 digits stay;
    // 1500 to -3 places has point 4, so 1 digit stays. When nothing would be cut off, the value is
    // returned as it is.
    const long keep = long(point) + places;
    if (isZero() || keep >= long(digits.size()))
        return *this;
    Decimal r;
    r.negative = negative;
    // Below zero, even the first digit lies right of the rounding position, so the result is zero.
    // With exactly zero digits kept the value may still round up, so that case goes on: 0.6 to 0
    // places starts from no digits and the carry below makes it 1.
    if (keep < 0)
        return Decimal();
    r.digits = digits.substr(0, size_t(keep));
    r.point = point;
    // Only the first dropped digit decides, and the sign plays no part, which gives half away from
    // zero. The carry turns nines into zeros; when it runs off the front, a new leading 1 moves
    // the point: 9.99 to 1 place goes "99", "00", "100" with point 2, that is 10.
    if (digits[size_t(keep)] >= '5') {
        int i = int(r.digits.size()) - 1;
        while (i >= 0 && r.digits[size_t(i)] == '9') {
            r.digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            r.digits.insert(r.digits.begin(), '1');
            r.point += 1;
        } else {
            r.digits[size_t(i)] += 1;
        }
    }
    r.normalize();
    return r;
}

// Cuts the digits without looking at the dropped ones, so it moves towards zero for either sign:
// 1999 to -3 places gives 1000. Unlike rounded(), keeping no digits is zero at once, as there is
// no carry to wait for.
Decimal Decimal::truncated(int places) const
{
    const long keep = long(point) + places;
    if (isZero() || keep >= long(digits.size()))
        return *this;
    if (keep <= 0)
        return Decimal();
    Decimal r = *this;
    r.digits.resize(size_t(keep));
    r.normalize();
    return r;
}

double Decimal::toDouble() const
{
    if (isZero())
        return 0.0;
    // Up to 15 digits times a power of ten up to 10^22: both are doubles exactly, and one
    // multiplication or division rounds the value correctly, as reading its text does.
    const int exponent = point - int(digits.size());
    // Example: 2.68 is held as "268" with point 1, so the exponent is -2 and the result is 268 /
    // 100. Outside these limits a factor might not be exact and the operation could round twice,
    // so the digits are then read as text instead.
    if (digits.size() <= 15 && exponent >= -22 && exponent <= 22) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        qint64 coef = 0;
        for (const char c : digits)
            coef = coef * 10 + (c - '0');
        const double v = exponent >= 0 ? double(coef) * kPowers[exponent] : double(coef) / kPowers[-exponent];
        return negative ? -v : v;
    }
    std::string text = "0." + digits + "e" + std::to_string(point);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return negative ? -v : v;
}

// Puts back the zeros that normalize() strips: 1200, held as "12" with point 4, gives "1200".
std::string Decimal::integerDigits() const
{
    if (point <= 0)
        return {};
    if (size_t(point) <= digits.size())
        return digits.substr(0, size_t(point));
    return digits + std::string(size_t(point) - digits.size(), '0');
}

// Reads digits by position without rounding, so callers round to the same number of places first.
// Positions outside the stored digits read as '0': 0.05, held as "5" with point -1, gives "05" for
// a count of 2.
std::string Decimal::fractionDigits(int count) const
{
    std::string out;
    out.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const long index = long(point) + i;   // position of the i-th fraction digit in `digits`
        out += index >= 0 && index < long(digits.size()) ? digits[size_t(index)] : '0';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Default text of a number

QString numberText(const Decimal& d, const NlsSettings& nls)
{
    // Zero is handled first because the code below reads digits[0], which a zero does not have.
    if (d.isZero())
        return QStringLiteral("0");
    QString out;
    if (d.negative)
        out += QLatin1Char('-');
    const int n = int(d.digits.size());
    if (d.point > 40 || d.point < -40) {
        // Too long for plain digits: scientific notation, as TO_CHAR does past 40 digits.
        out += QLatin1Char(d.digits[0]);
        if (n > 1)
            out += nls.decimalChar + QString::fromLatin1(d.digits.substr(1));
        // One digit stands before the decimal character here, while point counts from before the
        // first digit, hence the minus one: 10 to the 40th has point 41 and prints 1E+40.
        const int e = d.point - 1;
        out += QStringLiteral("E%1%2").arg(e < 0 ? '-' : '+').arg(std::abs(e), 2, 10, QLatin1Char('0'));
        return out;
    }
    // Three layouts by where the point falls: before the digits, 0.05 gives ".05"; past them, 1200
    // gives "12" and two zeros; within them, the text is split at the point.
    if (d.point <= 0) {
        out += nls.decimalChar;
        out += QString(-d.point, QLatin1Char('0'));
        out += QString::fromLatin1(d.digits);
    } else if (d.point >= n) {
        out += QString::fromLatin1(d.digits);
        out += QString(d.point - n, QLatin1Char('0'));
    } else {
        out += QString::fromLatin1(d.digits.substr(0, size_t(d.point)));
        out += nls.decimalChar;
        out += QString::fromLatin1(d.digits.substr(size_t(d.point)));
    }
    return out;
}

QString numberText(double value, const NlsSettings& nls)
{
    return numberText(Decimal::fromDouble(value), nls);
}

// Expects '.' as the decimal character and no leading plus, whatever the NLS settings;
// std::from_chars does not depend on a locale. The whole text must be consumed, otherwise it is
// ORA-01722, while a value outside the range of a double is ORA-01426.
static double parsePlain(const std::string& text)
{
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc::result_out_of_range)
        throwError(1426, "numeric overflow");
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        invalidNumber();
    return v;
}

// Checks the text one piece at a time while copying it into a neutral form for parsePlain(): the
// NLS decimal character becomes '.', and a leading plus is left out because std::from_chars does
// not accept one.
double implicitNumber(const QString& text, const NlsSettings& nls)
{
    const QString s = text.trimmed();
    std::string plain;
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        if (s[i] == QLatin1Char('-'))
            plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    // QChar::isDigit() is also true for the digits of other scripts. The second test leaves only
    // ASCII ones, which can be narrowed to char without changing.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        plain += char(s[i].unicode());
        ++i;
        ++mantissaDigits;
    }
    if (i < n && s[i] == nls.decimalChar) {
        plain += '.';
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            plain += char(s[i].unicode());
            ++i;
            ++mantissaDigits;
        }
    }
    // At least one digit is needed on either side of the decimal character. This rejects the empty
    // text, a lone sign, a lone decimal character and an exponent with nothing before it.
    if (mantissaDigits == 0)
        invalidNumber();
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        plain += 'e';
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            plain += char(s[i++].unicode());
        int expDigits = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            plain += char(s[i].unicode());
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            invalidNumber();
    }
    // Whatever is left over makes the text invalid, such as a group character or a blank between
    // digits: "12 3" stops at the blank.
    if (i != n)
        invalidNumber();
    if (plain.front() == '.' || (plain.size() > 1 && plain[0] == '-' && plain[1] == '.'))
        plain.insert(plain.front() == '-' ? 1 : 0, "0");
    return parsePlain(plain);
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Number format models

namespace {

using detail::Decimal;
using detail::throwError;

[[noreturn]] void invalidModel()
{
    throwError(1481, "invalid number format model");
}

// A format model after parsing. It keeps symbols such as D, G and L rather than the characters
// they stand for, so one parsed model serves any NLS settings; the characters are looked up when a
// value is formatted or read.
struct NumberModel {
    enum Sign { Default, LeadingS, TrailingS, TrailingMI, Brackets };
    bool fm = false;
    bool blankZero = false;          // B
    Sign sign = Default;
    char currency = 0;               // '$', 'L', 'C' or 'U'
    bool currencyLeads = true;       // before the digits, else after them
    // Separators share this list with the digit positions, so its size() is the printed width of
    // the integer part, while integerPositions() is the number of digits that fit. Positions after
    // V are kept here too.
    std::vector<char> integer;       // '9', '0', 'G' (group char slot), ','
    bool hasDecimal = false;
    bool nlsDecimal = false;         // D, else '.'
    std::vector<char> fraction;      // '9', '0'
    int vDigits = 0;                 // digits after V
    bool scientific = false;         // EEEE
    // Above zero marks a hexadecimal model. The count includes the leading zeros of the model, so
    // 00XX has 4 digits and sets hexZeros.
    int hexDigits = 0;
    bool hexZeros = false;
    bool hexLower = false;
    bool textMinimum = false;        // TM, TM9, TME
    bool textMinimumScientific = false;
    bool roman = false;
    bool romanLower = false;

    int integerPositions() const
    {
        int n = 0;
        for (char c : integer)
            n += c == '9' || c == '0';
        return n;
    }
};

// Reads optional FM and B prefixes, then either a model that stands alone (TM, RN) or a run of
// elements checked one at a time. Matching uses the upper-cased copy; the original text is
// consulted only where the case of a letter selects lower-case output.
NumberModel parseNumberModel(const QString& fmt)
{
    NumberModel m;
    const QString u = fmt.toUpper();
    const int n = int(u.size());
    int i = 0;
    // FM and B may come in either order, once each. A repeated one stops this loop and is then
    // refused as an unknown element further down.
    for (;;) {
        if (u.mid(i, 2) == QLatin1String("FM") && !m.fm) {
            m.fm = true;
            i += 2;
        } else if (i < n && u[i] == QLatin1Char('B') && !m.blankZero) {
            m.blankZero = true;
            ++i;
        } else {
            break;
        }
    }
    if (u.mid(i, 2) == QLatin1String("TM")) {
        const QString rest = u.mid(i + 2);
        if (!rest.isEmpty() && rest != QLatin1String("9") && rest != QLatin1String("E"))
            invalidModel();
        m.textMinimum = true;
        m.textMinimumScientific = rest == QLatin1String("E");
        return m;
    }
    if (u.mid(i) == QLatin1String("RN")) {
        m.roman = true;
        m.romanLower = fmt[i] == QLatin1Char('r');
        return m;
    }
    // A leading S is recognised by standing at this position, just after the prefixes, so FMS999
    // has a leading sign. An S anywhere else is a trailing one and closes the model.
    const int start = i;
    bool digitSeen = false;
    bool vSeen = false;
    bool ended = false;              // after MI, PR, trailing S or EEEE nothing may follow
    while (i < n) {
        if (ended)
            invalidModel();
        const QChar c = u[i];
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            if (m.hexDigits > 0)
                invalidModel();
            digitSeen = true;
            if (m.hasDecimal)
                m.fraction.push_back(char(c.unicode()));
            else {
                m.integer.push_back(char(c.unicode()));
                if (vSeen)
                    ++m.vDigits;
            }
            ++i;
        } else if (c == QLatin1Char('X')) {
            // Hex digits, after optional leading zeros only.
            for (char e : m.integer) {
                if (e != '0')
                    invalidModel();
            }
            if (m.hasDecimal || vSeen || m.currency)
                invalidModel();
            // The zeros read so far were stored as integer positions; the first X turns them into
            // hex digits and empties the list. A 9 or a separator among them has already been
            // refused above.
            if (m.hexDigits == 0) {
                m.hexZeros = !m.integer.empty();
                m.hexDigits = int(m.integer.size());
                m.integer.clear();
                m.hexLower = fmt[i] == QLatin1Char('x');
            }
            ++m.hexDigits;
            ++i;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            if (!digitSeen || m.hasDecimal || vSeen)
                invalidModel();
            m.integer.push_back(char(c.unicode()));
            ++i;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (m.hasDecimal || vSeen)
                invalidModel();
            m.hasDecimal = true;
            m.nlsDecimal = c == QLatin1Char('D');
            ++i;
        } else if (c == QLatin1Char('V')) {
            if (vSeen || m.hasDecimal)
                invalidModel();
            vSeen = true;
            ++i;
        } else if (c == QLatin1Char('$')) {
            // The dollar sign leaves currencyLeads at true wherever it stands, so both $999 and
            // 999$ print it in front. L, C and U go by their place relative to the digits.
            if (m.currency)
                invalidModel();
            m.currency = '$';
            ++i;
        } else if (c == QLatin1Char('L') || c == QLatin1Char('C') || c == QLatin1Char('U')) {
            if (m.currency)
                invalidModel();
            m.currency = char(c.unicode());
            m.currencyLeads = !digitSeen && !m.hasDecimal;
            ++i;
        } else if (c == QLatin1Char('S')) {
            if (m.sign != NumberModel::Default)
                invalidModel();
            if (i == start)
                m.sign = NumberModel::LeadingS;
            else {
                m.sign = NumberModel::TrailingS;
                ended = true;
            }
            ++i;
        } else if (u.mid(i, 2) == QLatin1String("MI") || u.mid(i, 2) == QLatin1String("PR")) {
            if (m.sign != NumberModel::Default)
                invalidModel();
            m.sign = u[i] == QLatin1Char('M') ? NumberModel::TrailingMI : NumberModel::Brackets;
            ended = true;
            i += 2;
        } else if (u.mid(i, 4) == QLatin1String("EEEE")) {
            if (!digitSeen)
                invalidModel();
            m.scientific = true;
            ended = true;
            i += 4;
        } else {
            invalidModel();
        }
    }
    // A model needs somewhere to put a digit, so texts made only of a sign, a currency or a
    // decimal character are refused here, and so is the empty text.
    if (!digitSeen && m.hexDigits == 0)
        invalidModel();
    if (m.scientific && (vSeen || m.integerPositions() == 0))
        invalidModel();
    return m;
}

// A statement formats every row with the same few models, so each text is parsed once per thread.
const NumberModel& numberModel(const QString& fmt)
{
    // A model that fails to parse is stored as an empty optional, so a bad format is not parsed
    // again for each row either. The reference returned points into this cache and may dangle
    // after the next call, which can insert or clear; use it at once and do not keep it.
    thread_local QHash<QString, std::optional<NumberModel>> cache;
    auto it = cache.constFind(fmt);
    if (it == cache.constEnd()) {
        if (cache.size() >= 256)
            cache.clear();
        std::optional<NumberModel> parsed;
        try {
            parsed = parseNumberModel(fmt);
        } catch (const OracleError&) {
        }
        it = cache.insert(fmt, parsed);
    }
    if (!it->has_value())
        invalidModel();
    return **it;
}

QString currencyText(const NumberModel& m, const NlsSettings& nls)
{
    switch (m.currency) {
    case '$':
        return QStringLiteral("$");
    case 'C':
        return nls.isoCurrency;
    case 'L':
    case 'U':
        return nls.currency;
    }
    return QString();
}

QString leadText(const NumberModel& m, const NlsSettings& nls)
{
    return m.currencyLeads ? currencyText(m, nls) : QString();
}

QString trailText(const NumberModel& m, const NlsSettings& nls)
{
    return m.currencyLeads ? QString() : currencyText(m, nls);
}

// Oracle keeps room for the widest currency symbol for L, C and U in a padded result.
int currencyWidth(const NumberModel& m, const NlsSettings& nls)
{
    if (!m.currency)
        return 0;
    if (m.currency == '$')
        return 1;
    return std::max<int>(10, int(currencyText(m, nls).size()));
}

QChar decimalOf(const NumberModel& m, const NlsSettings& nls)
{
    return m.nlsDecimal ? nls.decimalChar : QLatin1Char('.');
}

// Stands in for a value that does not fit its model, filling the width the result would have had.
QString hashes(int width)
{
    return QString(std::max(width, 2), QLatin1Char('#'));
}

// Takes the largest entry that still fits, again and again. As the subtractive pairs are entries
// too, 1994 comes out as M, CM, XC, IV. The caller keeps v between 1 and 3999; zero would give an
// empty text.
QString romanNumeral(int v, bool lower)
{
    static const struct { int value; const char* text; } table[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"},
        {50, "L"}, {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    QString out;
    for (const auto& e : table) {
        while (v >= e.value) {
            out += QLatin1String(e.text);
            v -= e.value;
        }
    }
    return lower ? out.toLower() : out;
}

// Room taken by the sign in a padded result: the leading blank, S, MI's trailing blank, or <>.
int signWidth(const NumberModel& m)
{
    return m.sign == NumberModel::Brackets ? 2 : 1;
}

// The body already contains the currency symbol, so the sign goes outside it. For a positive
// value, MI and PR leave blanks where the minus or the brackets would be, which keeps rows
// aligned; FM drops those blanks.
QString applySign(const QString& body, bool negative, const NumberModel& m)
{
    switch (m.sign) {
    case NumberModel::Default:
        return negative ? QLatin1Char('-') + body : body;
    case NumberModel::LeadingS:
        return (negative ? QLatin1Char('-') : QLatin1Char('+')) + body;
    case NumberModel::TrailingS:
        return body + (negative ? QLatin1Char('-') : QLatin1Char('+'));
    case NumberModel::TrailingMI:
        return body + (negative ? QLatin1Char('-') : m.fm ? QChar() : QLatin1Char(' '));
    case NumberModel::Brackets:
        if (negative)
            return QLatin1Char('<') + body + QLatin1Char('>');
        return m.fm ? body : QLatin1Char(' ') + body + QLatin1Char(' ');
    }
    return body;
}

QString pad(const QString& text, int width, const NumberModel& m)
{
    QString out = text;
    // Under FM, applySign() appends a null character for a positive MI value; it is taken out
    // here, before the width is compared.
    out.remove(QChar());
    if (m.fm || out.size() >= width)
        return out;
    // Blanks go in front of the finished text, sign included, so the sign stays next to the
    // number: -5 with 999 is two blanks and "-5".
    return QString(width - out.size(), QLatin1Char(' ')) + out;
}

// TM, RN, hexadecimal and EEEE models each return from their own branch; the rest of the method
// lays out plain digit models. All the work is done on decimal digits, and a value too large for
// its model comes back as '#' characters instead of an error.
QString formatNumber(const Decimal& value, const NumberModel& m, const NlsSettings& nls)
{
    if (m.textMinimum) {
        if (!m.textMinimumScientific)
            return detail::numberText(value, nls);
        if (value.isZero())
            return QStringLiteral("0E+00");
        // Moving the point to 1 leaves one digit before the decimal character, and numberText()
        // then supplies the sign and the digits: 1234 becomes "1.234" and "E+03".
        Decimal mant = value;
        const int e = mant.point - 1;
        mant.point = 1;
        QString out = detail::numberText(mant, nls);
        return out + QStringLiteral("E%1%2").arg(e < 0 ? '-' : '+').arg(std::abs(e), 2, 10, QLatin1Char('0'));
    }
    if (m.roman) {
        const Decimal r = value.rounded(0);
        const double v = r.toDouble();
        if (v < 1 || v > 3999)
            return hashes(15);
        const QString text = romanNumeral(int(v), m.romanLower);
        return pad(text, 15, m);
    }
    if (m.hexDigits > 0) {
        const int width = m.hexDigits + 1;
        const Decimal r = value.rounded(0);
        // Any number of 19 decimal digits fits in an unsigned 64-bit integer, so std::stoull below
        // cannot overflow. Negative values have no hexadecimal form here.
        if (r.negative || r.integerDigits().size() > 19)
            return hashes(width);
        const std::string digits = r.integerDigits();
        const quint64 v = digits.empty() ? 0 : std::stoull(digits);
        QString text = QString::number(v, 16);
        text = m.hexLower ? text.toLower() : text.toUpper();
        if (text.size() > m.hexDigits)
            return hashes(width);
        if (m.hexZeros)
            text = QString(m.hexDigits - text.size(), QLatin1Char('0')) + text;
        return pad(text, width, m);
    }

    const int intPositions = m.integerPositions();
    const int fracPositions = int(m.fraction.size());
    // The full width of a padded result. 9G999D99 takes 1 for the sign, 5 for the integer list
    // with its separator, 2 for the fraction and 1 for the decimal character, 9 in all.
    int width = signWidth(m) + currencyWidth(m, nls) + int(m.integer.size()) + fracPositions + (m.hasDecimal ? 1 : 0);

    if (m.scientific) {
        width += 4;
        Decimal mant = value;
        int exponent = 0;
        if (!mant.isZero()) {
            // The mantissa fills all the integer positions of the model: 12345 with 99.9EEEE has
            // point 5, so the exponent is 3 and the text is 12.3E+03.
            exponent = mant.point - intPositions;
            mant.point = intPositions;
            mant = mant.rounded(fracPositions);
            // Rounding can carry into one more integer digit. With 9.99EEEE, 9.996 becomes 10.00;
            // the point is set back and the exponent raised, which gives 1.00E+01.
            if (mant.point > intPositions) {
                ++exponent;
                mant.point = intPositions;
            }
        }
        QString body = leadText(m, nls);
        const std::string intDigits = mant.integerDigits();
        body += intDigits.empty() ? QStringLiteral("0") : QString::fromLatin1(intDigits);
        if (m.hasDecimal)
            body += decimalOf(m, nls) + QString::fromLatin1(mant.fractionDigits(fracPositions));
        body += QStringLiteral("E%1%2").arg(exponent < 0 ? '-' : '+').arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
        body += trailText(m, nls);
        return pad(applySign(body, mant.negative, m), width, m);
    }

    Decimal v = value;
    // V multiplies by a power of ten by moving the point. It must come before rounding, or the
    // digits it brings forward would be lost: 12.34 with 99V9 becomes 123.4 and prints 123.
    if (m.vDigits > 0 && !v.isZero())
        v.point += m.vDigits;
    v = v.rounded(fracPositions);
    if (m.blankZero && v.isZero())
        return m.fm ? QString() : QString(width, QLatin1Char(' '));

    std::string intDigits = v.integerDigits();
    // Measured after rounding, because a carry can add a digit: 999.5 with 999 becomes 1000 and no
    // longer fits.
    if (int(intDigits.size()) > intPositions)
        return hashes(width);
    // A zero with no digits shown still shows its units digit: TO_CHAR(0, '999') is '   0',
    // TO_CHAR(0, 'FM999D99') is '0,'.
    if (intDigits.empty() && intPositions > 0 && (fracPositions == 0 || (m.fm && v.isZero())))
        intDigits = "0";

    // The first '0' of the model forces a digit in its own position and in each one to its right.
    // Without any '0' this stays at intPositions, which no position reaches.
    int firstZero = intPositions;
    for (int k = 0, pos = 0; k < int(m.integer.size()); ++k) {
        const char e = m.integer[size_t(k)];
        if (e == '9' || e == '0') {
            if (e == '0') {
                firstZero = pos;
                break;
            }
            ++pos;
        }
    }

    QString body = leadText(m, nls);
    bool started = false;
    for (int k = 0, pos = 0; k < int(m.integer.size()); ++k) {
        const char e = m.integer[size_t(k)];
        if (e == '9' || e == '0') {
            // Digits are matched to positions from the right. A separator is written only once a
            // digit has been: 1234 with 9G999G999 skips the first G and prints the second, and
            // pad() fills the room left over.
            const int fromRight = intPositions - 1 - pos;
            if (fromRight < int(intDigits.size())) {
                body += QLatin1Char(intDigits[intDigits.size() - 1 - size_t(fromRight)]);
                started = true;
            } else if (pos >= firstZero) {
                body += QLatin1Char('0');
                started = true;
            }
            ++pos;
        } else if (started) {
            body += e == 'G' ? nls.groupChar : QLatin1Char(',');
        }
    }
    if (m.hasDecimal) {
        body += decimalOf(m, nls);
        std::string frac = v.fractionDigits(fracPositions);
        if (m.fm) {
            // FM drops the trailing zeros that stand in 9 positions; 0 positions keep theirs.
            size_t keep = frac.size();
            // With FM990D09, 1.5 has the fraction "50" and keeps "5", while 1 has "00" and keeps
            // "0", since the scan stops at the '0' position.
            while (keep > 0 && m.fraction[keep - 1] == '9' && frac[keep - 1] == '0')
                --keep;
            frac.resize(keep);
        }
        body += QString::fromLatin1(frac);
    }
    body += trailText(m, nls);
    return pad(applySign(body, v.negative, m), width, m);
}

// TO_NUMBER with a model: the text may leave out leading digits and group characters, but may not
// carry more digits than the model has, nor characters the model does not allow.
double parseWithModel(const QString& text, const NumberModel& m, const NlsSettings& nls)
{
    if (m.textMinimum)
        return detail::implicitNumber(text, nls);
    QString s = text.trimmed();
    // Fewer digits than the model has are accepted, more are not: "FF" with XXXX gives 255.
    if (m.hexDigits > 0) {
        if (s.isEmpty() || s.size() > m.hexDigits)
            detail::invalidNumber();
        bool ok = false;
        const quint64 v = s.toULongLong(&ok, 16);
        if (!ok)
            detail::invalidNumber();
        return double(v);
    }
    if (m.roman)
        throwError(1481, "invalid number format model");

    bool negative = false;
    auto takePrefix = [&](const QString& p) {
        if (!p.isEmpty() && s.startsWith(p, Qt::CaseInsensitive)) {
            s = s.mid(p.size());
            return true;
        }
        return false;
    };
    auto takeSuffix = [&](const QString& p) {
        if (!p.isEmpty() && s.endsWith(p, Qt::CaseInsensitive)) {
            s.chop(p.size());
            return true;
        }
        return false;
    };
    // The sign is removed before the currency, the reverse of the order in which formatNumber()
    // adds them. A model with S demands an explicit plus or minus; with the other models a text
    // without a sign mark is positive.
    switch (m.sign) {
    case NumberModel::Default:
        if (takePrefix(QStringLiteral("-")))
            negative = true;
        else
            takePrefix(QStringLiteral("+"));
        break;
    case NumberModel::LeadingS:
        if (takePrefix(QStringLiteral("-")))
            negative = true;
        else if (!takePrefix(QStringLiteral("+")))
            detail::invalidNumber();
        break;
    case NumberModel::TrailingS:
        if (takeSuffix(QStringLiteral("-")))
            negative = true;
        else if (!takeSuffix(QStringLiteral("+")))
            detail::invalidNumber();
        break;
    case NumberModel::TrailingMI:
        negative = takeSuffix(QStringLiteral("-"));
        break;
    case NumberModel::Brackets:
        if (s.startsWith(QLatin1Char('<')) && s.endsWith(QLatin1Char('>')) && s.size() >= 2) {
            negative = true;
            s = s.mid(1, s.size() - 2);
        }
        break;
    }
    if (!leadText(m, nls).isEmpty()) {
        takePrefix(leadText(m, nls));
        // With the default sign, a minus may also stand between the currency symbol and the
        // digits, so both "-$5" and "$-5" are read as -5.
        if (m.sign == NumberModel::Default && !negative && takePrefix(QStringLiteral("-")))
            negative = true;
    }
    takeSuffix(trailText(m, nls));
    s = s.trimmed();

    bool groups = false;
    for (char e : m.integer)
        groups = groups || e == 'G' || e == ',';
    std::string plain = negative ? "-" : "";
    int intCount = 0;
    int fracCount = 0;
    bool inFraction = false;
    for (const QChar c : s) {
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            plain += char(c.unicode());
            (inFraction ? fracCount : intCount)++;
        } else if (!inFraction && m.hasDecimal && c == decimalOf(m, nls)) {
            inFraction = true;
            plain += '.';
        } else if (!inFraction && groups && (c == nls.groupChar || c == QLatin1Char(','))) {
            continue;
        } else {
            detail::invalidNumber();
        }
    }
    // The counts enforce the size of the model: "1234" with 999 is ORA-01722, while "12" is
    // accepted. Leading zeros count as digits.
    if (intCount + fracCount == 0 || intCount > m.integerPositions() || fracCount > int(m.fraction.size()))
        detail::invalidNumber();
    if (plain.back() == '.')
        plain.pop_back();
    if (plain == "-" || plain.empty())
        detail::invalidNumber();
    double v = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), v);
    // Undoes the scaling that V applies when formatting: "123" with 99V9 reads as 12.3. Passing
    // the quotient through a Decimal cuts it to 15 digits and so removes the error the division
    // may leave.
    if (m.vDigits > 0)
        v = Decimal::fromDouble(v / std::pow(10.0, m.vDigits)).toDouble();
    return v;
}

} // namespace

namespace detail {

// Tries the parser and turns its error into false. The outcome stays in the cache of
// numberModel(), so formatting with the same text afterwards does not parse it again.
bool isNumberFormat(const QString& fmt)
{
    try {
        numberModel(fmt);
        return true;
    } catch (const OracleError&) {
        return false;
    }
}

} // namespace detail

// The value is reduced to 15 significant digits before any format applies, so binary noise does
// not show: the double sum of 0.1 and 0.2 prints as .3 without a format.
QString toCharNumber(double value, const QString& fmt, const NlsSettings& nls)
{
    const Decimal d = Decimal::fromDouble(value);
    if (fmt.isEmpty())
        return detail::numberText(d, nls);
    return formatNumber(d, numberModel(fmt), nls);
}

// An empty format means the implicit conversion, which accepts an exponent but no group
// characters; otherwise the model decides what the text may contain.
double toNumber(const QString& text, const QString& fmt, const NlsSettings& nls)
{
    if (fmt.isEmpty())
        return detail::implicitNumber(text, nls);
    return parseWithModel(text, numberModel(fmt), nls);
}

namespace detail {

// Separate from toCharNumber() because a double cannot hold every 64-bit integer and fromDouble()
// keeps only 15 digits; 1234567890123456789 would lose its last digits there. From the Decimal on,
// both follow the same path.
QString toCharInteger(qint64 value, const QString& fmt, const NlsSettings& nls)
{
    const Decimal d = Decimal::fromInteger(value);
    if (fmt.isEmpty())
        return numberText(d, nls);
    return formatNumber(d, numberModel(fmt), nls);
}

} // namespace detail
} // namespace oracle
