// NUMBER arithmetic as Oracle does it: in decimal, to 40 significant digits. Values are stored in
// SQLite as integers and doubles (so that indexes and comparisons keep working on them); a double
// stands for the shortest decimal of at most 15 digits that it is the nearest double of, which is
// every amount the system keeps. Arithmetic reads its operands that way and computes exactly, so
// 0.1 + 0.2 gives the double of 0.3, the same double a stored 0.3 is.
//
// A result with more digits than a double holds (1/3) is still returned as its nearest double, but
// the function that reads it directly (TO_CHAR, ||, ROUND, another operator) gets the full decimal:
// the result carries a SQLite subtype naming a slot where the decimal waits, checked against the
// double itself. Stored or compared, it is just the double.
#include "platform/oracle/functions/format_internal.h"
#include "platform/oracle/functions/oracle_functions.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>
#include <cmath>
#include <cstring>
#include <new>
#include <sqlite3.h>

namespace oracle::detail {

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr qint64 kMaxExactCoef = 999999999999999;   // 15 digits
using i128 = __int128;

// coef = value x 10^k when that is a whole number of at most 15 digits whose double, divided back,
// is the value itself: the decimal the double stands for has at most k places.
inline bool scaledAt(double value, int k, qint64& coef)
{
    const double v = value * kPow10[k];
    if (!(std::fabs(v) <= double(kMaxExactCoef))) return false;
    // Rounded to the nearest whole number by the FPU's own rounding (|v| < 2^51): nearbyint is a
    // library call that saves and restores the floating-point state.
    const double r = (v + 6755399441055744.0) - 6755399441055744.0;
    // Far from a whole number (by more than the product's rounding) it cannot be this scale.
    if (std::fabs(v - r) > std::fabs(v) * 1e-14 || r / kPow10[k] != value) return false;
    coef = qint64(r);
    return true;
}

constexpr auto kPow10i = [] {
    std::array<i128, 39> t{};
    t[0] = 1;
    for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
}();

i128 pow10i(int n)
{
    if (n >= 0 && n < int(kPow10i.size())) return kPow10i[size_t(n)];
    i128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

int compareMag(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void strip(std::string& s)
{
    size_t lead = 0;
    while (lead < s.size() && s[lead] == '0') ++lead;
    s.erase(0, lead);
}

std::string addMag(const std::string& a, const std::string& b)
{
    std::string r;
    r.reserve(std::max(a.size(), b.size()) + 1);
    int carry = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int d = carry;
        if (i < a.size()) d += a[a.size() - 1 - i] - '0';
        if (i < b.size()) d += b[b.size() - 1 - i] - '0';
        r.push_back(char('0' + d % 10));
        carry = d / 10;
    }
    std::reverse(r.begin(), r.end());
    strip(r);
    return r;
}

// a - b with a >= b.
std::string subMag(const std::string& a, const std::string& b)
{
    std::string r(a.size(), '0');
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = d < 0;
        if (d < 0) d += 10;
        r[a.size() - 1 - i] = char('0' + d);
    }
    strip(r);
    return r;
}

std::string mulMag(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return {};
    std::vector<int> acc(a.size() + b.size(), 0);
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;) acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (size_t k = acc.size(); k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    std::string r;
    r.reserve(acc.size());
    for (int d : acc) r.push_back(char('0' + d));
    strip(r);
    return r;
}

// A Decimal as an integer of digits and a power of ten: value = digits x 10^exp.
struct Scaled {
    bool negative = false;
    std::string digits;
    int exp = 0;
};

Scaled scaledOf(const Decimal& d)
{
    return {d.negative, d.digits, d.point - int(d.digits.size())};
}

Decimal decimalOf(const Scaled& s)
{
    Decimal d;
    d.negative = s.negative;
    d.digits = s.digits;
    d.point = int(s.digits.size()) + s.exp;
    return d.normalized();
}

// Oracle keeps 20 base-100 digits: 40 decimal digits when the first pair is full, 39 otherwise.
Decimal toOraclePrecision(const Decimal& d)
{
    if (d.isZero()) return d;
    const int significant = (d.point % 2 == 0) ? 40 : 39;
    if (int(d.digits.size()) <= significant) return d;
    return d.rounded(significant - d.point);
}

Decimal addSigned(const Decimal& x, const Decimal& y, bool negateY)
{
    Scaled a = scaledOf(x), b = scaledOf(y);
    if (negateY && !y.isZero()) b.negative = !b.negative;
    if (x.isZero()) return decimalOf(b);
    if (y.isZero()) return x;
    const int exp = std::min(a.exp, b.exp);
    // Operands far apart in magnitude: the smaller one only matters for rounding.
    if (std::abs(a.exp - b.exp) > 200) {
        const Decimal& big = (a.exp + int(a.digits.size()) > b.exp + int(b.digits.size())) ? x : y;
        return &big == &x ? x : decimalOf(b);
    }
    a.digits += std::string(size_t(a.exp - exp), '0');
    b.digits += std::string(size_t(b.exp - exp), '0');
    Scaled r;
    r.exp = exp;
    if (a.negative == b.negative) {
        r.negative = a.negative;
        r.digits = addMag(a.digits, b.digits);
    } else {
        const int c = compareMag(a.digits, b.digits);
        if (c == 0) return Decimal();
        r.negative = c > 0 ? a.negative : b.negative;
        r.digits = c > 0 ? subMag(a.digits, b.digits) : subMag(b.digits, a.digits);
    }
    return toOraclePrecision(decimalOf(r));
}

// ---- results that wait for the function that reads them

// The slots are reused in a clock: each read gives a slot another turn (up to a few), each pass
// of the hand takes one away, so a constant the statement computed once and reads on every row
// keeps its digits while the results read once make room.
struct Slot {
    double value = 0;
    Decimal decimal;
    int turns = 0;
};
thread_local std::array<Slot, 256> waiting;
thread_local unsigned nextSlot = 0;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    d.normalize();
    return d;
}

// Values of more places or of other sizes: the general reading.
namespace {
bool scaledIntegerSlow(double value, qint64& coef, int& scale)
{
    if (!std::isfinite(value)) return false;
    if (value == 0) {
        coef = 0;
        scale = 0;
        return true;
    }
    const double mag = std::fabs(value);
    if (mag >= 1e15 || mag < 1e-7) return false;
    if (value == std::trunc(value)) {
        coef = qint64(value);
        scale = 0;
        return true;
    }
    // Scaled to 15 significant digits, the value of a decimal of up to 15 digits rounds to that
    // decimal's digits exactly (the product's error is far below one half); its trailing zeros
    // go, and the division checks that the double is indeed that decimal's.
    int e = 0;   // 10^e <= mag < 10^(e+1), near enough
    if (mag >= 1) {
        while (e < 14 && mag >= kPow10[e + 1]) ++e;
    } else {
        while (e > -7 && mag * kPow10[-e] < 1) --e;
    }
    int k = 14 - e;
    const double r = std::nearbyint(value * kPow10[k]);
    if (std::fabs(r) >= 9007199254740992.0) return false;
    qint64 c = qint64(r);
    while (k > 0 && c % 10 == 0) {
        c /= 10;
        --k;
    }
    if ((c < 0 ? -c : c) > kMaxExactCoef || double(c) / kPow10[k] != value) return false;
    coef = c;
    scale = k;
    return true;
}
} // namespace

bool scaledInteger(double value, qint64& coef, int& scale)
{
    // Amounts, quantities and rates have a few places: read at four places once, the whole
    // number's trailing zeros give the shortest scale, and the division checks that the double is
    // that decimal's. (A whole number below 10^11 is read exactly here too.)
    const double mag = std::fabs(value);
    if (mag < 1e11 && mag >= 1e-7) {
        const double v = value * 1e4;
        const double r = (v + 6755399441055744.0) - 6755399441055744.0;
        if (std::fabs(v - r) <= std::fabs(v) * 1e-14) [[likely]] {
            qint64 c = qint64(r);
            int k = 4;
            if (c % 100 == 0) {
                c /= 100;
                k = 2;
                if (c % 100 == 0) {
                    c /= 100;
                    k = 0;
                }
            }
            if (k > 0 && c % 10 == 0) {
                c /= 10;
                --k;
            }
            if (double(c) / kPow10[k] == value) [[likely]] {
                coef = c;
                scale = k;
                return true;
            }
        }
    }
    return scaledIntegerSlow(value, coef, scale);
}

bool exactQuotient(qint64 ca, int sa, qint64 cb, int sb, qint64& coef, int& scale)
{
    if (cb == 0) return false;
    using u128 = unsigned __int128;
    const bool negative = (ca < 0) != (cb < 0);
    u128 n = u128(ca < 0 ? -(ca + 1) + u128(1) : u128(ca));
    const u128 d = u128(cb < 0 ? -(cb + 1) + u128(1) : u128(cb));
    // a / b = (n / d) / 10^(sa - sb)
    int s = sa - sb;
    if (s < 0) {
        if (s < -18) return false;
        n *= u128(pow10i(-s));
        s = 0;
    }
    // A divisor that is a power of ten (an amount over 100): the dividend's trailing zeros say
    // how far the loop below would scale it, without dividing.
    if (n <= u128(kMaxExactCoef) && d <= u128(kPow10i[18])) {
        int m = 0;
        while (m <= 18 && kPow10i[size_t(m)] != i128(d)) ++m;
        if (m <= 18) {
            quint64 q = quint64(n);
            int t = 0;
            while (t < m && q % 10 == 0) {
                q /= 10;
                ++t;
            }
            if (m - t > 15) return false;
            coef = negative ? -qint64(q) : qint64(q);
            scale = s + m - t;
            return true;
        }
    }
    constexpr u128 kLimit = u128(1) << 100;   // n times 10 stays in 128 bits
    for (int k = 0; k <= 15; ++k, ++s) {
        // 64-bit division where both fit: a 128-bit one is a library call.
        const bool small = n <= u128(std::numeric_limits<quint64>::max()) && d <= u128(std::numeric_limits<quint64>::max());
        const u128 r = small ? u128(quint64(n) % quint64(d)) : n % d;
        if (r == 0) {
            const u128 q = small ? u128(quint64(n) / quint64(d)) : n / d;
            if (q > u128(kMaxExactCoef)) return false;
            coef = negative ? -qint64(q) : qint64(q);
            scale = s;
            return true;
        }
        if (n >= kLimit) return false;
        n *= 10;
    }
    return false;
}

Decimal add(const Decimal& a, const Decimal& b) { return addSigned(a, b, false); }
Decimal subtract(const Decimal& a, const Decimal& b) { return addSigned(a, b, true); }

Decimal multiply(const Decimal& x, const Decimal& y)
{
    if (x.isZero() || y.isZero()) return Decimal();
    Scaled a = scaledOf(x), b = scaledOf(y);
    Scaled r;
    r.negative = a.negative != b.negative;
    r.digits = mulMag(a.digits, b.digits);
    r.exp = a.exp + b.exp;
    return toOraclePrecision(decimalOf(r));
}

Decimal divide(const Decimal& x, const Decimal& y)
{
    if (y.isZero()) throwError(1476, "divisor is equal to zero");
    if (x.isZero()) return Decimal();
    // The operands' digits are read in place; the quotient's are moved into the result.
    const std::string& dividend = x.digits;
    const std::string& divisorDigits = y.digits;
    // Enough quotient digits for Oracle's precision and its rounding digit: the dividend is
    // widened so that the integer quotient has at least 42 digits.
    const int extra = std::max(0, 43 - int(dividend.size()) + int(divisorDigits.size()));
    const size_t width = dividend.size() + size_t(extra);
    const auto digitAt = [&](size_t k) { return k < dividend.size() ? dividend[k] - '0' : 0; };
    std::string quotient;
    bool remainder = false;
    if (divisorDigits.size() <= 18) {
        // A divisor of up to 18 digits (every amount): the remainder stays below it, so the next
        // partial dividend (at most ten times it, plus a digit) stays below 10^19 < 2^64.
        const std::uint64_t divisor = std::stoull(divisorDigits);
        quotient.resize(width);
        std::uint64_t r = 0;
        for (size_t k = 0; k < width; ++k) {
            r = r * 10 + std::uint64_t(digitAt(k));
            quotient[k] = char('0' + int(r / divisor));
            r %= divisor;
        }
        remainder = r != 0;
    } else {
        std::string rem;
        quotient.reserve(width);
        for (size_t k = 0; k < width; ++k) {
            rem.push_back(char('0' + digitAt(k)));
            strip(rem);
            int q = 0;
            while (compareMag(rem, divisorDigits) >= 0) {
                rem = subMag(rem, divisorDigits);
                ++q;
            }
            quotient.push_back(char('0' + q));
        }
        remainder = !rem.empty();
    }
    strip(quotient);
    // A remainder left over means more digits follow: one sticky digit keeps the rounding right.
    int exp = (x.point - int(dividend.size())) - extra - (y.point - int(divisorDigits.size()));
    if (remainder) {
        quotient.push_back('1');
        exp -= 1;
    }
    Decimal d;
    d.negative = x.negative != y.negative;
    d.point = int(quotient.size()) + exp;
    d.digits = std::move(quotient);
    return toOraclePrecision(d.normalized());
}

int compare(const Decimal& a, const Decimal& b)
{
    const Decimal d = subtract(a, b);
    return d.isZero() ? 0 : d.negative ? -1 : 1;
}

Decimal implicitDecimal(const QString& text, const NlsSettings& nls)
{
    const QString s = text.trimmed();
    Decimal d;
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) d.negative = s[i++] == QLatin1Char('-');
    std::string digits;
    int intDigits = 0, mantissa = 0;
    auto isDigit = [&](int k) { return k < n && s[k].unicode() >= '0' && s[k].unicode() <= '9'; };
    while (isDigit(i)) {
        digits.push_back(char(s[i++].unicode()));
        ++intDigits;
        ++mantissa;
    }
    if (i < n && s[i] == nls.decimalChar) {
        ++i;
        while (isDigit(i)) {
            digits.push_back(char(s[i++].unicode()));
            ++mantissa;
        }
    }
    if (mantissa == 0) invalidNumber();
    long exponent = 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        bool negExp = false;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) negExp = s[i++] == QLatin1Char('-');
        int expDigits = 0;
        while (isDigit(i)) {
            exponent = std::min(exponent * 10 + (s[i++].unicode() - '0'), 100000L);
            ++expDigits;
        }
        if (expDigits == 0) invalidNumber();
        if (negExp) exponent = -exponent;
    }
    if (i != n) invalidNumber();
    if (exponent > 125 || exponent < -130) {
        if (exponent > 0) throwError(1426, "numeric overflow");
        return Decimal();
    }
    d.digits = digits;
    d.point = intDigits + int(exponent);
    return toOraclePrecision(d.normalized());
}

Decimal decimalOfDouble(double value)
{
    qint64 coef;
    int scale;
    if (scaledInteger(value, coef, scale)) {
        Decimal d = Decimal::fromInteger(coef);
        if (!d.isZero()) d.point -= scale;
        return d;
    }
    return Decimal::fromDouble(value);
}

Decimal valueDecimal(sqlite3_value* v, const NlsSettings& nls)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal::fromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        const unsigned k = sqlite3_value_subtype(v);
        if (k != 0 && k < waiting.size() && sameBits(waiting[k].value, d)) {
            waiting[k].turns = std::min(waiting[k].turns + 1, 3);
            return waiting[k].decimal;
        }
        return decimalOfDouble(d);
    }
    case SQLITE_TEXT:
        return implicitDecimal(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)), nls);
    default:
        invalidNumber();
    }
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d)
{
    if (d.isZero()) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    if (d.point > 125) throwError(1426, "numeric overflow");
    // A whole number that fits 64 bits is kept whole: a double would keep only its first digits
    // (and a column's numeric affinity would store the double's own digits as an integer).
    if (d.point >= int(d.digits.size()) && (d.point <= 18 || (d.point == 19 && d.integerDigits() <= std::string("9223372036854775807")))) {
        const std::string whole = d.integerDigits();
        const qint64 v = qint64(std::stoll(whole));
        sqlite3_result_int64(ctx, d.negative ? -v : v);
        return;
    }
    const double v = d.toDouble();
    sqlite3_result_double(ctx, v);
    if (d.digits.size() > 15) {
        for (;;) {
            nextSlot = nextSlot % (waiting.size() - 1) + 1;
            if (waiting[nextSlot].turns == 0) break;
            --waiting[nextSlot].turns;
        }
        waiting[nextSlot].turns = 1;   // a fresh result survives one pass of the hand, until its reader comes
        waiting[nextSlot].value = v;
        waiting[nextSlot].decimal = d;
        sqlite3_result_subtype(ctx, nextSlot);
    }
}

namespace {

// value = coef / 10^scale, both exact.
void resultScaled(sqlite3_context* ctx, i128 coef, int scale)
{
    if (coef <= i128(std::numeric_limits<qint64>::max()) && coef >= -i128(std::numeric_limits<qint64>::max())) {
        // The common case in machine integers: a 128-bit remainder is a library call.
        qint64 c = qint64(coef);
        while (scale > 0 && c % 10 == 0) {
            c /= 10;
            --scale;
        }
        coef = c;
    }
    while (scale > 0 && coef % 10 == 0) {
        coef /= 10;
        --scale;
    }
    const i128 mag = coef < 0 ? -coef : coef;
    if (scale == 0 && mag <= i128(std::numeric_limits<qint64>::max())) {
        sqlite3_result_int64(ctx, qint64(coef));
        return;
    }
    if (mag <= kMaxExactCoef && scale <= 22) {
        sqlite3_result_double(ctx, double(qint64(coef)) / kPow10[scale]);
        return;
    }
    Scaled s;
    s.negative = coef < 0;
    std::string digits;
    for (i128 m = mag; m > 0; m /= 10) digits.push_back(char('0' + int(m % 10)));
    std::reverse(digits.begin(), digits.end());
    s.digits = digits;
    s.exp = -scale;
    resultDecimal(ctx, toOraclePrecision(decimalOf(s)));
}

// The last double read as a scaled integer: SUM, AVG and a product over one row read the same
// amount one after another.
struct LastScaled {
    quint64 bits = 0;
    bool valid = false, ok = false;
    qint64 coef = 0;
    int scale = 0;
};

bool scaledIntegerOnce(double value, qint64& coef, int& scale, LastScaled* last)
{
    if (!last) return scaledInteger(value, coef, scale);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (last->valid && last->bits == bits) {
        coef = last->coef;
        scale = last->scale;
        return last->ok;
    }
    const bool ok = scaledInteger(value, coef, scale);
    *last = {bits, true, ok, ok ? coef : 0, ok ? scale : 0};
    return ok;
}

// An operand as an exact scaled integer, when it is one (the common case of amounts).
bool fastOperand(sqlite3_value* v, qint64& coef, int& scale, LastScaled* last = nullptr)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const qint64 i = sqlite3_value_int64(v);
        if (i > (qint64(1) << 62) || i < -(qint64(1) << 62)) return false;
        coef = i;
        scale = 0;
        return true;
    }
    case SQLITE_FLOAT:
        return sqlite3_value_subtype(v) == 0 && scaledIntegerOnce(sqlite3_value_double(v), coef, scale, last);
    default:
        return false;
    }
}

// A text of nothing but blanks where a number is wanted reads as Null, as TO_NUMBER reads it
// (Oracle drops the blanks around a number, and '' is Null).
bool blankText(sqlite3_value* v)
{
    const unsigned char* p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && (p[i] < '\t' || p[i] > '\r')) return false;
    return true;
}

bool isNullArg(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_NULL || (t == SQLITE_BLOB && sqlite3_value_bytes(v) == 0) || (t == SQLITE_TEXT && blankText(v));
}

const NlsSettings& nlsOf(sqlite3_context* ctx) { return *static_cast<const NlsSettings*>(sqlite3_user_data(ctx)); }

// What the aggregates of one connection share (SQLite steps a connection on one thread at a
// time): the NLS settings and the amount read last.
// The last double read at a given number of places: SUM and AVG of one amount, and a product's
// factor, read it one after another at the same places.
struct LastAt {
    quint64 bits = 0;
    int places = -1;
    bool ok = false;
    qint64 coef = 0;
};

struct AggregateShared {
    const NlsSettings* nls;
    LastScaled last;
    LastAt lastAt;
};

AggregateShared& sharedOf(sqlite3_context* ctx) { return *static_cast<AggregateShared*>(sqlite3_user_data(ctx)); }

// What the four operators of one connection share: the NLS settings and each side's double read
// last. An UPDATE's `column + :bind` reads the same bind on every row; the column's side changes.
struct OperatorShared {
    const NlsSettings* nls;
    LastScaled left, right;
};

OperatorShared& operatorsOf(sqlite3_context* ctx) { return *static_cast<OperatorShared*>(sqlite3_user_data(ctx)); }

void reportError(sqlite3_context* ctx, const OracleError& e)
{
    const QByteArray message = e.message().toUtf8();
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

enum class Op { Add, Sub, Mul, Div };

// A machine number as a scaled integer of at most 15 digits (or a whole number below 2^62), its
// type read once; false for text, a computed decimal waiting in a slot, or a value of other size.
inline bool machineOperand(sqlite3_value* v, int type, qint64& coef, int& scale, LastScaled& last)
{
    if (type == SQLITE_INTEGER) {
        coef = sqlite3_value_int64(v);
        scale = 0;
        return coef <= (qint64(1) << 62) && coef >= -(qint64(1) << 62);
    }
    return type == SQLITE_FLOAT && sqlite3_value_subtype(v) == 0 && scaledIntegerOnce(sqlite3_value_double(v), coef, scale, &last);
}

// a + b or a - b of two machine numbers in 64-bit integers, the usual amount plus an amount:
// exact, and false when a product or the sum would leave 64 bits (the general path takes it).
template <Op op>
bool sumInMachineIntegers(sqlite3_context* ctx, sqlite3_value** argv, OperatorShared& shared, int ta, int tb)
{
    qint64 ca, cb;
    int sa, sb;
    if (!machineOperand(argv[0], ta, ca, sa, shared.left) || !machineOperand(argv[1], tb, cb, sb, shared.right)) return false;
    if (sa - sb > 18 || sb - sa > 18) return false;
    int scale = sa;
    if (sa < sb) {
        if (__builtin_mul_overflow(ca, qint64(kPow10i[size_t(sb - sa)]), &ca)) return false;
        scale = sb;
    } else if (sb < sa && __builtin_mul_overflow(cb, qint64(kPow10i[size_t(sa - sb)]), &cb)) {
        return false;
    }
    qint64 c;
    if (op == Op::Add ? __builtin_add_overflow(ca, cb, &c) : __builtin_sub_overflow(ca, cb, &c)) return false;
    while (scale > 0 && c % 10 == 0) {
        c /= 10;
        --scale;
    }
    if (scale == 0) {
        sqlite3_result_int64(ctx, c);
        return true;
    }
    if (c > kMaxExactCoef || c < -kMaxExactCoef) return false;
    sqlite3_result_double(ctx, double(c) / kPow10[scale]);
    return true;
}

template <Op op>
void arithmetic(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if constexpr (op == Op::Add || op == Op::Sub) {
        const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
        if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(ctx);
        if (sumInMachineIntegers<op>(ctx, argv, operatorsOf(ctx), ta, tb)) return;
    }
    if (isNullArg(argv[0]) || isNullArg(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        OperatorShared& shared = operatorsOf(ctx);
        qint64 ca, cb;
        int sa, sb;
        if (op != Op::Div && fastOperand(argv[0], ca, sa, &shared.left) && fastOperand(argv[1], cb, sb, &shared.right)) {
            if (op == Op::Mul) return resultScaled(ctx, i128(ca) * cb, sa + sb);
            const int scale = std::max(sa, sb);
            const i128 a = i128(ca) * pow10i(scale - sa), b = i128(cb) * pow10i(scale - sb);
            return resultScaled(ctx, op == Op::Add ? a + b : a - b, scale);
        }
        if (op == Op::Div && sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const qint64 x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
            if (y == 0) throwError(1476, "divisor is equal to zero");
            if (y != -1 && x % y == 0) return sqlite3_result_int64(ctx, x / y);
        }
        if (op == Op::Div && fastOperand(argv[0], ca, sa, &shared.left) && fastOperand(argv[1], cb, sb, &shared.right)) {
            qint64 q;
            int k;
            if (exactQuotient(ca, sa, cb, sb, q, k)) return resultScaled(ctx, q, k);
        }
        const NlsSettings& nls = *shared.nls;
        const Decimal a = valueDecimal(argv[0], nls), b = valueDecimal(argv[1], nls);
        switch (op) {
        case Op::Add: return resultDecimal(ctx, add(a, b));
        case Op::Sub: return resultDecimal(ctx, subtract(a, b));
        case Op::Mul: return resultDecimal(ctx, multiply(a, b));
        case Op::Div: return resultDecimal(ctx, divide(a, b));
        }
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// An operand of a sum written into a NUMBER(p,s) column, as a scaled integer: a machine number of
// at most `scale` places (what the column itself holds) is read at that scale directly.
// Any other value goes through the operators' last reading of its side (`left` or right),
// looked up only then.
inline bool fitOperand(sqlite3_context* ctx, bool left, sqlite3_value* v, int type, int scale, qint64& coef, int& at)
{
    if (type == SQLITE_FLOAT && sqlite3_value_subtype(v) == 0 && scaledAt(sqlite3_value_double(v), scale, coef)) {
        at = scale;
        return true;
    }
    OperatorShared& shared = operatorsOf(ctx);
    return machineOperand(v, type, coef, at, left ? shared.left : shared.right);
}

// What fitting a + b or a - b in 64-bit integers came to.
enum class Fitted { General, Done, TooLarge };

// a + b or a - b fitted to NUMBER(precision, scale) in 64-bit integers: General when an operand
// is not a machine number or a step would leave 64 bits (the decimal path takes it).
template <Op op>
Fitted fitInMachineIntegers(sqlite3_context* ctx, sqlite3_value** argv, int ta, int tb, int precision, int scale)
{
    qint64 ca, cb;
    int sa, sb;
    if (!fitOperand(ctx, true, argv[0], ta, scale, ca, sa) || !fitOperand(ctx, false, argv[1], tb, scale, cb, sb)) return Fitted::General;
    if (sa - sb > 18 || sb - sa > 18) return Fitted::General;
    int k = sa;
    if (sa < sb) {
        if (__builtin_mul_overflow(ca, qint64(kPow10i[size_t(sb - sa)]), &ca)) return Fitted::General;
        k = sb;
    } else if (sb < sa && __builtin_mul_overflow(cb, qint64(kPow10i[size_t(sa - sb)]), &cb)) {
        return Fitted::General;
    }
    qint64 c;
    if (op == Op::Add ? __builtin_add_overflow(ca, cb, &c) : __builtin_sub_overflow(ca, cb, &c)) return Fitted::General;
    if (k > scale) {
        // More places than the column keeps: rounded half away from zero (by at most 10^18).
        if (k - scale > 18) return Fitted::General;
        const qint64 f = qint64(kPow10i[size_t(k - scale)]);
        const qint64 q = c / f, r = c % f;
        c = q + (2 * (r < 0 ? -r : r) >= f ? (c < 0 ? -1 : 1) : 0);
        k = scale;
    }
    const int digits = precision - scale + k;
    if (digits < 19 && (c >= qint64(kPow10i[size_t(digits)]) || c <= -qint64(kPow10i[size_t(digits)]))) return Fitted::TooLarge;
    if (c > kMaxExactCoef || c < -kMaxExactCoef) {
        resultScaled(ctx, c, k);
        return Fitted::Done;
    }
    // Below 10^15 the quotient is the double of the shortest decimal whatever zeros c ends in,
    // and it is a whole number only when c is a multiple of 10^k (its distance to one is at
    // least 10^-k, more than half its last place): such a sum is kept as an integer.
    const double x = double(c) / kPow10[k];
    const qint64 whole = qint64(x);
    if (double(whole) == x) sqlite3_result_int64(ctx, whole);
    else sqlite3_result_double(ctx, x);
    return Fitted::Done;
}

// The rest in decimal, out of the way of the per-row path: text, numbers past 64 bits or past a
// double's digits, a scale outside 0..15, and ORA-01438.
template <Op op>
[[gnu::noinline, gnu::cold]] void fitInDecimal(sqlite3_context* ctx, sqlite3_value** argv, int precision, int scale)
{
    if (isNullArg(argv[0]) || isNullArg(argv[1])) return sqlite3_result_null(ctx);
    try {
        const NlsSettings& nls = *operatorsOf(ctx).nls;
        const Decimal a = valueDecimal(argv[0], nls), b = valueDecimal(argv[1], nls);
        resultDecimal(ctx, fitNumber(op == Op::Add ? add(a, b) : subtract(a, b), precision, scale));
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ORA_ADD_FIT(a, b, precision, scale), ORA_SUB_FIT: ORA_FIT_NUMBER(ORA_ADD(a, b), precision,
// scale) in one call, as an UPDATE's `column = column + :bind` writes a NUMBER(p,s) column.
template <Op op>
void arithmeticFit(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(ctx);
    const int precision = sqlite3_value_int(argv[2]), scale = sqlite3_value_int(argv[3]);
    const int whole = precision - scale;
    const Fitted f = scale >= 0 && scale <= 15 && whole >= 0 && whole <= 18
                         ? fitInMachineIntegers<op>(ctx, argv, ta, tb, precision, scale) : Fitted::General;
    // Anything else takes the decimal path, a sum too large among it (ORA-01438 as Oracle says it).
    if (f != Fitted::Done) [[unlikely]] fitInDecimal<op>(ctx, argv, precision, scale);
}

// ORA_CMP(a, b): -1, 0 or 1 as the exact decimals compare (Null with a Null), for computed
// numbers whose double is only the nearest to their value (1/3*3 is not 1).
void compareFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNullArg(argv[0]) || isNullArg(argv[1])) return sqlite3_result_null(ctx);
    try {
        qint64 ca, cb;
        int sa, sb;
        if (fastOperand(argv[0], ca, sa) && fastOperand(argv[1], cb, sb)) {
            const int scale = std::max(sa, sb);
            const i128 a = i128(ca) * pow10i(scale - sa), b = i128(cb) * pow10i(scale - sb);
            return sqlite3_result_int(ctx, a < b ? -1 : a > b ? 1 : 0);
        }
        const NlsSettings& nls = nlsOf(ctx);
        const int c = compare(valueDecimal(argv[0], nls), valueDecimal(argv[1], nls));
        sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ORA_NUMKEY(x): a key whose bytes sort as the exact decimal does and are equal only for equal
// values, for grouping and sorting computed numbers by their full digits.
void numberKeyFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNullArg(argv[0])) return sqlite3_result_null(ctx);
    try {
        const Decimal d = valueDecimal(argv[0], nlsOf(ctx)).normalized();
        std::string key;
        if (d.isZero()) {
            key.push_back(char(0x80));
        } else {
            const unsigned exponent = unsigned(d.point + 0x8000);
            const bool neg = d.negative;
            key.push_back(char(neg ? 0x40 : 0xC0));
            key.push_back(char(neg ? 0xFF - (exponent >> 8) : exponent >> 8));
            key.push_back(char(neg ? 0xFF - (exponent & 0xFF) : exponent & 0xFF));
            for (char c : d.digits) key.push_back(char(neg ? 0xFF - static_cast<unsigned char>(c) : static_cast<unsigned char>(c)));
            // A negative value of fewer digits is the greater one: its end sorts after any digit.
            if (neg) key.push_back(char(0xFF));
        }
        sqlite3_result_blob(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ORA_MIN and ORA_MAX: the least or greatest of computed numbers by their exact decimals, given
// with their full digits (their doubles may tie where the values do not).
struct ExtremeState {
    Decimal* best = nullptr;
};

template <bool Greatest>
void extremeStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNullArg(argv[0])) return;
    try {
        auto* st = static_cast<ExtremeState*>(sqlite3_aggregate_context(ctx, int(sizeof(ExtremeState))));
        if (!st) return sqlite3_result_error_nomem(ctx);
        const Decimal d = valueDecimal(argv[0], nlsOf(ctx));
        if (!st->best) st->best = new Decimal(d);
        else if (Greatest ? compare(d, *st->best) > 0 : compare(d, *st->best) < 0) *st->best = d;
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void extremeFinal(sqlite3_context* ctx)
{
    auto* st = static_cast<ExtremeState*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->best) return sqlite3_result_null(ctx);
    try {
        resultDecimal(ctx, *st->best);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    }
    delete st->best;
    st->best = nullptr;
}

// ORA_WMIN and ORA_WMAX: the same over a window, whose frame may also lose rows: the values in
// the frame are kept counted by their exact decimal.
struct DecimalLess {
    bool operator()(const Decimal& a, const Decimal& b) const { return compare(a, b) < 0; }
};
using FrameValues = std::map<Decimal, qint64, DecimalLess>;

FrameValues* frameValues(sqlite3_context* ctx, bool create)
{
    auto** p = static_cast<FrameValues**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(FrameValues*)) : 0));
    if (!p) return nullptr;
    if (!*p && create) *p = new FrameValues();
    return *p;
}

void frameStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNullArg(argv[0])) return;
    try {
        FrameValues* values = frameValues(ctx, true);
        if (!values) return sqlite3_result_error_nomem(ctx);
        ++(*values)[valueDecimal(argv[0], nlsOf(ctx))];
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void frameInverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNullArg(argv[0])) return;
    try {
        FrameValues* values = frameValues(ctx, false);
        if (!values) return;
        const auto it = values->find(valueDecimal(argv[0], nlsOf(ctx)));
        if (it != values->end() && --it->second == 0) values->erase(it);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

template <bool Greatest>
void frameValue(sqlite3_context* ctx)
{
    FrameValues* values = frameValues(ctx, false);
    if (!values || values->empty()) return sqlite3_result_null(ctx);
    try {
        resultDecimal(ctx, Greatest ? values->rbegin()->first : values->begin()->first);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

template <bool Greatest>
void frameFinal(sqlite3_context* ctx)
{
    frameValue<Greatest>(ctx);
    if (FrameValues* values = frameValues(ctx, false)) delete values;
}

// ORA_KEY_NUMBER(key): the number ORA_NUMKEY gave that key for, with its full digits.
void keyNumberFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_BLOB) return sqlite3_result_null(ctx);
    const auto* key = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    if (size == 1 && key[0] == 0x80) return sqlite3_result_int64(ctx, 0);
    if (size < 4 || (key[0] != 0x40 && key[0] != 0xC0)) return sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
    const bool neg = key[0] == 0x40;
    auto byte = [&](int i) { return neg ? 0xFF - key[i] : key[i]; };
    Decimal d;
    d.negative = neg;
    d.point = int((unsigned(byte(1)) << 8) | unsigned(byte(2))) - 0x8000;
    for (int i = 3; i < size - (neg ? 1 : 0); ++i) d.digits.push_back(char(byte(i)));
    try {
        resultDecimal(ctx, d);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// SUM and AVG: an exact scaled sum while every value is an amount, the general decimal otherwise.
struct SumState {
    bool exact = true;
    i128 sum = 0;
    int scale = 0;
    qint64 count = 0;
    // SUM(a * b): the places each factor was read at so far (-1 before the first), tried first on
    // the next row, as the factors of one column mostly keep their places.
    int placesA = -1, placesB = -1;
    Decimal* slow = nullptr;
    ~SumState() { delete slow; }
};

// SQLite's aggregate memory is only 8-byte aligned: it holds a pointer to the state.
SumState* sumState(sqlite3_context* ctx, bool create)
{
    auto** p = static_cast<SumState**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(SumState*)) : 0));
    if (!p) return nullptr;
    if (!*p && create) *p = new SumState();
    return *p;
}

constexpr i128 kSumLimit = i128(1000000000000000000LL) * 1000000000000000000LL;   // 10^36

void toSlow(SumState& st)
{
    if (st.slow) return;
    Scaled s;
    s.negative = st.sum < 0;
    std::string digits;
    for (i128 m = st.sum < 0 ? -st.sum : st.sum; m > 0; m /= 10) digits.push_back(char('0' + int(m % 10)));
    std::reverse(digits.begin(), digits.end());
    s.digits = digits;
    s.exp = -st.scale;
    st.slow = new Decimal(digits.empty() ? Decimal() : decimalOf(s));
    st.exact = false;
}

// Adds coef / 10^k (signed) to the exact sum when it stays within its limit; false when the sum
// must go on in the general decimal.
bool addExact(SumState& st, i128 coef, int k)
{
    if (!st.exact || k > 36 || coef > kSumLimit || coef < -kSumLimit) return false;
    if (k > st.scale) {
        const i128 f = pow10i(k - st.scale);
        if (st.sum > kSumLimit / f || st.sum < -kSumLimit / f) return false;
        st.sum *= f;
        st.scale = k;
    }
    const int up = st.scale - k;
    if (up > 0 && (coef > kSumLimit / pow10i(up) || coef < -kSumLimit / pow10i(up))) return false;
    const i128 add = coef * pow10i(up);
    if (st.sum + add > kSumLimit || st.sum + add < -kSumLimit) return false;
    st.sum += add;
    return true;
}

[[gnu::noinline]] SumState* newSumState(sqlite3_context* ctx)
{
    SumState* st = nullptr;
    try {
        st = sumState(ctx, true);
    } catch (const std::bad_alloc&) {
    }
    if (!st) sqlite3_result_error_nomem(ctx);
    return st;
}

// The group's state, made at its first row.
inline SumState* sumStateOrError(sqlite3_context* ctx)
{
    auto** p = static_cast<SumState**>(sqlite3_aggregate_context(ctx, int(sizeof(SumState*))));
    if (p && *p) [[likely]] return *p;
    return newSumState(ctx);
}

// A double operand (of no carried digits) at `places` places as a whole number, when it has no more.
inline bool doubleAt(sqlite3_value* v, int places, qint64& coef, LastAt& last)
{
    if (places > 21 || sqlite3_value_subtype(v) != 0) return false;
    const double value = sqlite3_value_double(v);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits == last.bits && places == last.places) {
        coef = last.coef;
        return last.ok;
    }
    const bool ok = scaledAt(value, places, coef);
    last = {bits, places, ok, ok ? coef : 0};
    return ok;
}

void accumulate(sqlite3_context* ctx, sqlite3_value* v, int sign)
{
    // After the first amounts the sum has their scale: a double of no more places is added as it
    // reads at that scale (the same whole number its own shortest scale gives, scaled up).
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        SumState* st = sumStateOrError(ctx);
        if (!st) return;
        qint64 c;
        if (st->exact && doubleAt(v, st->scale, c, sharedOf(ctx).lastAt)) {
            const i128 sum = st->sum + i128(c) * sign;
            if (sum <= kSumLimit && sum >= -kSumLimit) {
                st->sum = sum;
                st->count += sign;
                return;
            }
        }
    }
    if (isNullArg(v)) return;
    SumState* st = sumStateOrError(ctx);
    if (!st) return;
    AggregateShared& shared = sharedOf(ctx);
    try {
        st->count += sign;
        qint64 c;
        int k;
        if (st->exact && fastOperand(v, c, k, &shared.last) && addExact(*st, i128(c) * sign, k)) return;
        toSlow(*st);
        const Decimal d = valueDecimal(v, *shared.nls);
        *st->slow = sign > 0 ? add(*st->slow, d) : subtract(*st->slow, d);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    }
}

// SUM(a * b) and AVG(a * b) as one step: the product of two amounts goes into the exact sum as
// its scaled integer, without a call of ORA_MUL and its double in between. A row where either
// factor is Null adds nothing, as its product is Null; other factors take ORA_MUL's decimal path.
void accumulateProduct(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, int sign)
{
    qint64 ca, cb;
    // Both factors read at the places of the rows before: their product at the sum of those.
    if (sqlite3_value_type(a) == SQLITE_FLOAT && sqlite3_value_type(b) == SQLITE_FLOAT) {
        SumState* st = sumStateOrError(ctx);
        if (!st) return;
        if (st->exact && st->placesA >= 0) {
            LastAt& last = sharedOf(ctx).lastAt;
            if (doubleAt(a, st->placesA, ca, last) && doubleAt(b, st->placesB, cb, last)
                && addExact(*st, i128(ca) * cb * sign, st->placesA + st->placesB)) {
                st->count += sign;
                return;
            }
        }
    }
    if (isNullArg(a) || isNullArg(b)) return;
    SumState* st = sumStateOrError(ctx);
    if (!st) return;
    AggregateShared& shared = sharedOf(ctx);
    try {
        int sa, sb;
        const bool fast = fastOperand(a, ca, sa, &shared.last) && fastOperand(b, cb, sb, &shared.last);
        if (fast && addExact(*st, i128(ca) * cb * sign, sa + sb)) {
            st->count += sign;
            st->placesA = std::max(st->placesA, sa);
            st->placesB = std::max(st->placesB, sb);
            return;
        }
        Decimal product;
        if (fast) {
            Decimal x = Decimal::fromInteger(ca), y = Decimal::fromInteger(cb);
            x.point -= sa;
            y.point -= sb;
            product = multiply(x, y);
        } else {
            product = multiply(valueDecimal(a, *shared.nls), valueDecimal(b, *shared.nls));
        }
        if (product.point > 125) throwError(1426, "numeric overflow");
        st->count += sign;
        toSlow(*st);
        *st->slow = sign > 0 ? add(*st->slow, product) : subtract(*st->slow, product);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    }
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulate(ctx, argv[0], 1); }
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulate(ctx, argv[0], -1); }
void sumProductStep(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulateProduct(ctx, argv[0], argv[1], 1); }
void sumProductInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulateProduct(ctx, argv[0], argv[1], -1); }

template <bool average>
void sumValue(sqlite3_context* ctx)
{
    SumState* st = sumState(ctx, false);
    if (!st || st->count == 0) return sqlite3_result_null(ctx);
    try {
        if (!average) {
            if (st->exact) return resultScaled(ctx, st->sum, st->scale);
            return resultDecimal(ctx, *st->slow);
        }
        if (st->exact && st->sum % st->count == 0) return resultScaled(ctx, st->sum / st->count, st->scale);
        toSlow(*st);
        resultDecimal(ctx, divide(*st->slow, Decimal::fromInteger(st->count)));
    } catch (const OracleError& e) {
        reportError(ctx, e);
    }
}

template <bool average>
void sumFinal(sqlite3_context* ctx)
{
    sumValue<average>(ctx);
    if (auto** p = static_cast<SumState**>(sqlite3_aggregate_context(ctx, 0))) {
        delete *p;
        *p = nullptr;
    }
}

// ORA_ADD_TERMS(signs, a, b, ...): a run of + and - as one call, signs[i] the sign of argument i + 1.
void addTermsFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const char* signs = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!signs || int(std::strlen(signs)) != argc - 1) return sqlite3_result_error(ctx, "ORA_ADD_TERMS: signs", -1);
    for (int i = 1; i < argc; ++i)
        if (isNullArg(argv[i])) return sqlite3_result_null(ctx);
    try {
        i128 sum = 0;
        int scale = 0;
        bool exact = true;
        for (int i = 1; i < argc && exact; ++i) {
            qint64 c;
            int k;
            if (!fastOperand(argv[i], c, k)) {
                exact = false;
                break;
            }
            if (k > scale) {
                const i128 f = pow10i(k - scale);
                if (sum > kSumLimit / f || sum < -kSumLimit / f) {
                    exact = false;
                    break;
                }
                sum *= f;
                scale = k;
            }
            const i128 add = i128(c) * pow10i(scale - k);
            sum += signs[i - 1] == '-' ? -add : add;
            if (sum > kSumLimit || sum < -kSumLimit) exact = false;
        }
        if (exact) return resultScaled(ctx, sum, scale);
        const NlsSettings& nls = nlsOf(ctx);
        Decimal total;
        for (int i = 1; i < argc; ++i) {
            const Decimal d = valueDecimal(argv[i], nls);
            total = signs[i - 1] == '-' ? subtract(total, d) : add(total, d);
        }
        resultDecimal(ctx, total);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ORA_MUL_TERMS(ops, a, b, ...): a chain of * and / from the left as one call, ops[i] the operator
// before argument i + 1 (ops[0] unused); each step is the one ORA_MUL or ORA_DIV takes.
void mulTermsFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const char* ops = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!ops || int(std::strlen(ops)) != argc - 1 || argc < 2) return sqlite3_result_error(ctx, "ORA_MUL_TERMS: operators", -1);
    try {
        const NlsSettings& nls = nlsOf(ctx);
        bool null = isNullArg(argv[1]);
        Decimal acc;
        if (!null) acc = valueDecimal(argv[1], nls);
        for (int i = 2; i < argc; ++i) {
            if (null || isNullArg(argv[i])) {
                null = true;
                continue;
            }
            const Decimal b = valueDecimal(argv[i], nls);
            acc = ops[i - 1] == '/' ? divide(acc, b) : multiply(acc, b);
            if (!acc.isZero() && acc.point > 125) throwError(1426, "numeric overflow");
        }
        if (null) return sqlite3_result_null(ctx);
        resultDecimal(ctx, acc);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// SQRT in decimal, to Oracle's precision: Newton's steps from the double's root.
void sqrtFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNullArg(argv[0])) return sqlite3_result_null(ctx);
    try {
        const Decimal v = valueDecimal(argv[0], nlsOf(ctx));
        if (v.negative && !v.isZero()) {
            const QByteArray text = numberText(v, nlsOf(ctx)).toUtf8();
            throwError(1428, ("argument '" + text + "' is out of range").constData());
        }
        if (v.isZero()) return sqlite3_result_int64(ctx, 0);
        Decimal x = Decimal::fromDouble(std::sqrt(v.toDouble()));
        if (x.isZero()) x = v;
        const Decimal two = Decimal::fromInteger(2);
        for (int i = 0; i < 8; ++i) {
            const Decimal next = divide(add(x, divide(v, x)), two);
            if (compare(next, x) == 0) break;
            x = next;
        }
        // A root that is a short decimal (SQRT(2.25)) comes back as that decimal.
        const Decimal shorter = x.rounded(38 - x.point);
        resultDecimal(ctx, compare(multiply(shorter, shorter), v) == 0 ? shorter : x);
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ORA_LITERAL('digits'): a numeric literal longer than a double holds, read exactly.
void literalFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    static const NlsSettings point = [] {
        NlsSettings n;
        n.decimalChar = QLatin1Char('.');
        n.groupChar = QLatin1Char(',');
        return n;
    }();
    try {
        resultDecimal(ctx, valueDecimal(argv[0], point));
    } catch (const OracleError& e) {
        reportError(ctx, e);
    }
}

// ORA_SINGLE_ROW(x): the value of a scalar subquery's one row (Null without rows), ORA-01427 on a second.
struct SingleRow {
    sqlite3_value* value;
    qint64 rows;
};

void singleRowStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* st = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!st) return sqlite3_result_error_nomem(ctx);
    if (++st->rows == 1) {
        st->value = sqlite3_value_dup(argv[0]);
        return;
    }
    sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
}

void singleRowFinal(sqlite3_context* ctx)
{
    auto* st = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->value) return sqlite3_result_null(ctx);
    if (st->rows > 1) sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
    else sqlite3_result_value(ctx, st->value);
    sqlite3_value_free(st->value);
    st->value = nullptr;
}

// ORA_FIT_NUMBER(x, precision, scale): the value a NUMBER(p,s) column keeps, rounded to its
// scale half away from zero; ORA-01438 when the integer part has more digits than p - s allows.
void fitNumberFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The value's type read once: Null, and an empty text or one of blanks that is Null too, keep nothing.
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || (type == SQLITE_BLOB && sqlite3_value_bytes(argv[0]) == 0) || (type == SQLITE_TEXT && blankText(argv[0])))
        return sqlite3_result_null(ctx);
    const int precision = sqlite3_value_int(argv[1]), scale = sqlite3_value_int(argv[2]);
    const int whole = precision - scale;
    // The common cases first: an integer, or a double already of at most `scale` places (an
    // amount bound as written), that fits.
    if (scale >= 0 && scale <= 15 && whole >= 0 && whole <= 18) {
        // The value is set again from the machine number read: copying the argument's cell whole
        // costs more, and a number read so carries nothing else.
        if (type == SQLITE_INTEGER) {
            const qint64 v = sqlite3_value_int64(argv[0]);
            if (whole == 18 || (v < qint64(kPow10[whole]) && v > -qint64(kPow10[whole]))) return sqlite3_result_int64(ctx, v);
        } else if (type == SQLITE_FLOAT && sqlite3_value_subtype(argv[0]) == 0) {
            const double x = sqlite3_value_double(argv[0]);
            const double product = x * kPow10[scale];
            if (std::fabs(product) < 1e15) {
                // Rounded to the nearest whole number by the FPU's own rounding (|product| < 2^51).
                const double scaled = (product + 6755399441055744.0) - 6755399441055744.0;
                if (scaled / kPow10[scale] == x && std::fabs(x) < kPow10[whole]) return sqlite3_result_double(ctx, x);
            }
        }
    }
    try {
        qint64 c;
        int k;
        if (scale >= 0 && scale <= 18 && fastOperand(argv[0], c, k)) {
            i128 coef = c;
            if (k > scale) {
                const i128 f = pow10i(k - scale);
                const i128 q = coef / f, r = coef % f;
                coef = q + (2 * (r < 0 ? -r : r) >= f ? (coef < 0 ? -1 : 1) : 0);
                k = scale;
            }
            const i128 mag = coef < 0 ? -coef : coef;
            if (precision - scale + k < 19 && mag >= pow10i(precision - scale + k)) throwError(1438, "value larger than specified precision allowed for this column");
            if (k == 0 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
            return resultScaled(ctx, coef, k);
        }
        resultDecimal(ctx, fitNumber(valueDecimal(argv[0], nlsOf(ctx)), precision, scale));
    } catch (const OracleError& e) {
        reportError(ctx, e);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ORA_FIT_TEXT(x, size, column): ORA-12899 when a text is longer than the VARCHAR2(n) it goes into.
void fitTextFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int size = sqlite3_value_int(argv[1]);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) > size) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
        const qsizetype length = text.toUcs4().size();
        if (length > size) {
            const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
            const QByteArray message = OracleError(12899, QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)")
                                                              .arg(column).arg(length).arg(size)).message().toUtf8();
            return sqlite3_result_error(ctx, message.constData(), int(message.size()));
        }
    }
    sqlite3_result_value(ctx, argv[0]);
}

} // namespace

Decimal fitNumber(const Decimal& value, int precision, int scale)
{
    Decimal r = value.rounded(scale);
    if (!r.isZero() && r.point > precision - scale) throwError(1438, "value larger than specified precision allowed for this column");
    return r;
}

void registerDecimalFunctions(sqlite3* db, void* nls)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_SUBTYPE;
    // The operators' shared part lives as long as their registrations: the last one frees it.
    auto* operators = new OperatorShared{static_cast<const NlsSettings*>(nls), {}, {}};
    sqlite3_create_function_v2(db, "ORA_ADD", 2, flags, operators, arithmetic<Op::Add>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_SUB", 2, flags, operators, arithmetic<Op::Sub>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_MUL", 2, flags, operators, arithmetic<Op::Mul>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_ADD_FIT", 4, flags, operators, arithmeticFit<Op::Add>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_SUB_FIT", 4, flags, operators, arithmeticFit<Op::Sub>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_DIV", 2, flags, operators, arithmetic<Op::Div>, nullptr, nullptr,
                               [](void* p) { delete static_cast<OperatorShared*>(p); });
    sqlite3_create_function_v2(db, "ORA_ADD_TERMS", -1, flags, nls, addTermsFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_CMP", 2, flags, nls, compareFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_NUMKEY", 1, flags, nls, numberKeyFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_KEY_NUMBER", 1, flags, nls, keyNumberFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_MIN", 1, SQLITE_UTF8 | SQLITE_SUBTYPE, nls, nullptr, extremeStep<false>, extremeFinal, nullptr);
    sqlite3_create_function_v2(db, "ORA_MAX", 1, SQLITE_UTF8 | SQLITE_SUBTYPE, nls, nullptr, extremeStep<true>, extremeFinal, nullptr);
    sqlite3_create_window_function(db, "ORA_WMIN", 1, SQLITE_UTF8 | SQLITE_SUBTYPE, nls, frameStep, frameFinal<false>, frameValue<false>, frameInverse, nullptr);
    sqlite3_create_window_function(db, "ORA_WMAX", 1, SQLITE_UTF8 | SQLITE_SUBTYPE, nls, frameStep, frameFinal<true>, frameValue<true>, frameInverse, nullptr);
    sqlite3_create_function_v2(db, "ORA_MUL_TERMS", -1, flags, nls, mulTermsFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "SQRT", 1, flags, nls, sqrtFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_LITERAL", 1, flags, nls, literalFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_SINGLE_ROW", 1, SQLITE_UTF8, nullptr, nullptr, singleRowStep, singleRowFinal, nullptr);
    sqlite3_create_function_v2(db, "ORA_FIT_NUMBER", 3, flags, nls, fitNumberFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_FIT_TEXT", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fitTextFn, nullptr, nullptr, nullptr);
    // The aggregates' shared part lives as long as their registrations: the last one frees it.
    auto* shared = new AggregateShared{static_cast<const NlsSettings*>(nls), {}, {}};
    const int aggregate = SQLITE_UTF8 | SQLITE_SUBTYPE;
    sqlite3_create_window_function(db, "ORA_SUM", 1, aggregate, shared, sumStep, sumFinal<false>, sumValue<false>, sumInverse, nullptr);
    sqlite3_create_window_function(db, "ORA_AVG", 1, aggregate, shared, sumStep, sumFinal<true>, sumValue<true>, sumInverse, nullptr);
    sqlite3_create_window_function(db, "ORA_SUM_MUL", 2, aggregate, shared, sumProductStep, sumFinal<false>, sumValue<false>, sumProductInverse, nullptr);
    sqlite3_create_window_function(db, "ORA_AVG_MUL", 2, aggregate, shared, sumProductStep, sumFinal<true>, sumValue<true>, sumProductInverse,
                                   [](void* p) { delete static_cast<AggregateShared*>(p); });
}

} // namespace oracle::detail
