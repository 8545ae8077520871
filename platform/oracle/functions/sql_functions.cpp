// Oracle's scalar functions as SQLite user functions. Every function treats empty text as Null, as
// Oracle does, and returns Null where Oracle would return an empty string.
#include "platform/oracle/functions/format_internal.h"
#include "platform/oracle/functions/oracle_functions.h"

#include <QByteArray>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>
#include <limits>
#include <sqlite3.h>
#include <vector>

namespace oracle {
namespace {

using namespace detail;

constexpr double kExactIntegerLimit = 9007199254740992.0;   // 2^53

struct Args {
    sqlite3_context* ctx;
    int argc;
    sqlite3_value** argv;
    const NlsSettings& nls;

    int type(int i) const { return sqlite3_value_type(argv[i]); }
    bool isNumeric(int i) const
    {
        const int t = type(i);
        return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
    }
    bool isNull(int i) const
    {
        const int t = type(i);
        if (t == SQLITE_NULL)
            return true;
        if (t == SQLITE_TEXT || t == SQLITE_BLOB)
            return sqlite3_value_bytes(argv[i]) == 0;
        return false;
    }
    bool anyNull() const
    {
        for (int i = 0; i < argc; ++i) {
            if (isNull(i))
                return true;
        }
        return false;
    }

    // Text of any argument; numbers read as Oracle writes them without a format.
    QString text(int i) const
    {
        switch (type(i)) {
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(argv[i]));
        case SQLITE_FLOAT:
            return numberText(valueDecimal(argv[i], nls), nls);
        case SQLITE_NULL:
            return QString();
        case SQLITE_BLOB:
            return QString::fromUtf8(static_cast<const char*>(sqlite3_value_blob(argv[i])), sqlite3_value_bytes(argv[i]));
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
        }
    }
    double number(int i) const
    {
        switch (type(i)) {
        case SQLITE_INTEGER:
            return double(sqlite3_value_int64(argv[i]));
        case SQLITE_FLOAT:
            return sqlite3_value_double(argv[i]);
        case SQLITE_TEXT:
            return implicitNumber(text(i), nls);
        default:
            invalidNumber();
        }
    }
    Decimal decimal(int i) const
    {
        if (type(i) == SQLITE_NULL || type(i) == SQLITE_BLOB)
            invalidNumber();
        return valueDecimal(argv[i], nls);
    }
    // A count or position: the number truncated, kept within a range every caller can use.
    qint64 integer(int i) const
    {
        if (type(i) == SQLITE_INTEGER)
            return sqlite3_value_int64(argv[i]);
        const double v = std::trunc(number(i));
        return qint64(std::clamp(v, -4.0e18, 4.0e18));
    }
    double date(int i) const
    {
        if (isNumeric(i))
            return sqlite3_value_double(argv[i]);
        return toDate(text(i), QString(), nls);
    }

    void setNull() const { sqlite3_result_null(ctx); }
    void setText(const QString& s) const
    {
        if (s.isEmpty()) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray utf8 = s.toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void setInteger(qint64 v) const { sqlite3_result_int64(ctx, v); }
    // Whole numbers come back as integers, like values stored in a NUMBER column.
    void setNumber(double v) const
    {
        if (!std::isfinite(v))
            throwError(1426, "numeric overflow");
        if (v == std::trunc(v) && std::fabs(v) < kExactIntegerLimit)
            sqlite3_result_int64(ctx, qint64(v));
        else
            sqlite3_result_double(ctx, v);
    }
    void setDecimal(const Decimal& d) const { resultDecimal(ctx, d); }
    void setDate(double v) const { sqlite3_result_double(ctx, v); }
    void setValue(int i) const
    {
        if (isNull(i))
            sqlite3_result_null(ctx);
        else
            sqlite3_result_value(ctx, argv[i]);
    }
};

[[noreturn]] void outOfRange(const QString& value)
{
    throw OracleError(1428, QStringLiteral("argument '%1' is out of range").arg(value));
}

[[noreturn]] void notEnoughArguments()
{
    throwError(938, "not enough arguments for function");
}

// ---------------------------------------------------------------------------------------------
// Nulls and choices

// NVL: the first argument unless it is Null (or empty text, which Oracle takes for Null), else the
// second. Called directly, without the wrapper: a row's values call it more than anything else.
void nvlFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto isNull = [](sqlite3_value* v) {
        const int t = sqlite3_value_type(v);
        return t == SQLITE_NULL || ((t == SQLITE_TEXT || t == SQLITE_BLOB) && sqlite3_value_bytes(v) == 0);
    };
    if (!isNull(argv[0]))
        return sqlite3_result_value(ctx, argv[0]);
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, argv[1]);
}

void fnNvl2(Args& a)
{
    a.setValue(a.isNull(0) ? 2 : 1);
}

void fnCoalesce(Args& a)
{
    if (a.argc < 2)
        notEnoughArguments();
    for (int i = 0; i < a.argc; ++i) {
        if (!a.isNull(i)) {
            a.setValue(i);
            return;
        }
    }
    a.setNull();
}

// DECODE compares in the type of the first search value (a Null one counts as text) and matches
// Null to Null; the result takes the type of the first result.
void fnDecode(Args& a)
{
    if (a.argc < 3)
        notEnoughArguments();
    const bool numeric = a.isNumeric(1);
    const bool hasDefault = a.argc % 2 == 0;
    const int pairsEnd = hasDefault ? a.argc - 1 : a.argc;
    const bool exprNull = a.isNull(0);
    double exprNumber = 0;
    QString exprText;
    if (!exprNull) {
        if (numeric)
            exprNumber = a.number(0);
        else
            exprText = a.text(0);
    }
    int chosen = hasDefault ? a.argc - 1 : -1;
    for (int i = 1; i + 1 < pairsEnd; i += 2) {
        bool match;
        if (a.isNull(i))
            match = exprNull;
        else if (exprNull)
            match = false;
        else if (numeric && (sqlite3_value_subtype(a.argv[0]) != 0 || sqlite3_value_subtype(a.argv[i]) != 0))
            // A computed number's double is only the nearest to its digits: 1/3*3 is not 1.
            match = compare(a.decimal(0), a.decimal(i)) == 0;
        else if (numeric)
            match = a.number(i) == exprNumber;
        else
            match = a.text(i) == exprText;
        if (match) {
            chosen = i + 1;
            break;
        }
    }
    if (chosen < 0 || a.isNull(chosen)) {
        a.setNull();
        return;
    }
    if (a.isNumeric(2) && !a.isNumeric(chosen))
        a.setNumber(a.number(chosen));
    else if (a.type(2) == SQLITE_TEXT && !a.isNull(2) && a.isNumeric(chosen))
        a.setText(a.text(chosen));
    else
        a.setValue(chosen);
}

// GREATEST and LEAST compare in the type of their first argument; any Null makes the result Null.
void extreme(Args& a, bool greatest)
{
    if (a.argc < 1)
        notEnoughArguments();
    if (a.anyNull()) {
        a.setNull();
        return;
    }
    // A computed number among them: by the exact decimals, as their doubles may tie.
    bool computed = false;
    for (int i = 0; i < a.argc && a.isNumeric(0); ++i) computed = computed || sqlite3_value_subtype(a.argv[i]) != 0;
    if (computed) {
        int best = 0;
        Decimal bestValue = a.decimal(0);
        for (int i = 1; i < a.argc; ++i) {
            const Decimal v = a.decimal(i);
            const int c = compare(v, bestValue);
            if (greatest ? c > 0 : c < 0) {
                best = i;
                bestValue = v;
            }
        }
        if (a.isNumeric(best))
            a.setValue(best);
        else
            resultDecimal(a.ctx, bestValue);
        return;
    }
    if (a.isNumeric(0)) {
        int best = 0;
        double bestValue = a.number(0);
        for (int i = 1; i < a.argc; ++i) {
            const double v = a.number(i);
            if (greatest ? v > bestValue : v < bestValue) {
                best = i;
                bestValue = v;
            }
        }
        if (a.isNumeric(best))
            a.setValue(best);
        else
            a.setNumber(bestValue);
        return;
    }
    QString bestText = a.text(0);
    for (int i = 1; i < a.argc; ++i) {
        const QString v = a.text(i);
        const int cmp = v.compare(bestText);
        if (greatest ? cmp > 0 : cmp < 0)
            bestText = v;
    }
    a.setText(bestText);
}

void fnGreatest(Args& a) { extreme(a, true); }
void fnLeast(Args& a) { extreme(a, false); }

// ---------------------------------------------------------------------------------------------
// Text

// The text a function builds is bounded, as a CLOB's work is: a result past 16 M characters (some
// 32 MB) is refused before it is built, rather than taking the process's memory.
constexpr qint64 kMaxTextResult = 16 * 1024 * 1024;

void boundText(qint64 characters, const char* function)
{
    if (characters > kMaxTextResult)
        throw OracleError(4030, QStringLiteral("out of process memory: the text %1 would build has %2 characters, past the limit of %3")
                                    .arg(QLatin1String(function)).arg(characters).arg(kMaxTextResult));
}

// Texts in ASCII and whole numbers join byte by byte: their text is their bytes, as the parts'
// texts would give it. False (nothing given) when a part is anything else.
bool concatBytes(Args& a)
{
    std::string out;
    for (int i = 0; i < a.argc; ++i) {
        switch (a.type(i)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER: {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(a.argv[i])).ptr;
            out.append(digits, size_t(end - digits));
            break;
        }
        case SQLITE_TEXT: {
            const auto* p = sqlite3_value_text(a.argv[i]);
            const int n = sqlite3_value_bytes(a.argv[i]);
            unsigned char any = 0;
            for (int k = 0; k < n; ++k)
                any |= p[k];
            if (any >= 0x80)
                return false;
            out.append(reinterpret_cast<const char*>(p), size_t(n));
            break;
        }
        default:
            return false;
        }
    }
    if (out.empty())
        sqlite3_result_null(a.ctx);
    else
        sqlite3_result_text(a.ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
    return true;
}

void fnConcat(Args& a)
{
    qint64 total = 0;
    for (int i = 0; i < a.argc; ++i) {
        if (!a.isNull(i))
            total += sqlite3_value_bytes(a.argv[i]);
    }
    boundText(total, "||");
    if (concatBytes(a))
        return;
    QString out;
    for (int i = 0; i < a.argc; ++i) {
        if (!a.isNull(i))
            out += a.text(i);
    }
    a.setText(out);
}

void fnUpper(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    a.setText(a.text(0).toUpper());
}

void fnLower(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    a.setText(a.text(0).toLower());
}

void fnInitcap(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    a.setText(initCap(a.text(0)));
}

void fnLength(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    a.setInteger(a.text(0).size());
}

void fnSubstr(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    const QString s = a.text(0);
    const qint64 n = s.size();
    qint64 start = a.integer(1);
    if (start == 0)
        start = 1;
    else if (start < 0)
        start = n + start + 1;
    if (start < 1 || start > n)
        return a.setNull();
    qint64 len = n - start + 1;
    if (a.argc > 2) {
        len = std::min(len, a.integer(2));
        if (len < 1)
            return a.setNull();
    }
    a.setText(s.mid(start - 1, len));
}

void fnInstr(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    const QString s = a.text(0);
    const QString sub = a.text(1);
    const qint64 start = a.argc > 2 ? a.integer(2) : 1;
    const qint64 occurrence = a.argc > 3 ? a.integer(3) : 1;
    if (occurrence <= 0)
        outOfRange(a.text(3));
    if (start == 0)
        return a.setInteger(0);
    qint64 count = 0;
    if (start > 0) {
        qint64 from = start - 1;
        while (from < s.size()) {
            const qint64 at = s.indexOf(sub, from);
            if (at < 0)
                break;
            if (++count == occurrence)
                return a.setInteger(at + 1);
            from = at + 1;
        }
    } else {
        // A negative start counts from the end and searches backwards.
        qint64 from = s.size() + start;
        while (from >= 0) {
            const qint64 at = s.lastIndexOf(sub, from);
            if (at < 0)
                break;
            if (++count == occurrence)
                return a.setInteger(at + 1);
            from = at - 1;
        }
    }
    a.setInteger(0);
}

void pad(Args& a, bool left)
{
    if (a.anyNull())
        return a.setNull();
    const QString s = a.text(0);
    const qint64 width = a.integer(1);
    const QString fill = a.argc > 2 ? a.text(2) : QStringLiteral(" ");
    if (width <= 0)
        return a.setNull();
    if (width > 32767)
        throwError(6502, "PL/SQL: numeric or value error: character string buffer too small");
    if (s.size() >= width)
        return a.setText(s.left(width));
    QString padding;
    while (padding.size() < width - s.size())
        padding += fill;
    padding.truncate(width - s.size());
    a.setText(left ? padding + s : s + padding);
}

void fnLpad(Args& a) { pad(a, true); }
void fnRpad(Args& a) { pad(a, false); }

QString trimSet(const QString& s, const QString& set, bool leading, bool trailing)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    if (leading) {
        while (begin < end && set.contains(s[begin]))
            ++begin;
    }
    if (trailing) {
        while (end > begin && set.contains(s[end - 1]))
            --end;
    }
    return s.mid(begin, end - begin);
}

void fnLtrim(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    a.setText(trimSet(a.text(0), a.argc > 1 ? a.text(1) : QStringLiteral(" "), true, false));
}

void fnRtrim(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    a.setText(trimSet(a.text(0), a.argc > 1 ? a.text(1) : QStringLiteral(" "), false, true));
}

void fnTrim(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    a.setText(trimSet(a.text(0), QStringLiteral(" "), true, true));
}

// ORA_TRIM(mode, char_or_null, value): TRIM(LEADING|TRAILING|BOTH [c] FROM value).
void fnOraTrim(Args& a)
{
    if (a.isNull(2))
        return a.setNull();
    const QString mode = a.text(0).trimmed().toUpper();
    const QString set = a.isNull(1) ? QStringLiteral(" ") : a.text(1);
    if (set.size() != 1)
        throwError(30001, "trim set should have only one character");
    const bool leading = mode == QLatin1String("LEADING") || mode == QLatin1String("BOTH");
    const bool trailing = mode == QLatin1String("TRAILING") || mode == QLatin1String("BOTH");
    if (!leading && !trailing)
        throwError(907, "missing right parenthesis");
    a.setText(trimSet(a.text(2), set, leading, trailing));
}

void fnTranslate(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    const QString s = a.text(0);
    const QString from = a.text(1);
    const QString to = a.text(2);
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const qsizetype at = from.indexOf(c);
        if (at < 0)
            out += c;
        else if (at < to.size())
            out += to[at];
    }
    a.setText(out);
}

void fnReplace(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    QString s = a.text(0);
    if (a.isNull(1))
        return a.setText(s);
    const QString replacement = a.argc > 2 && !a.isNull(2) ? a.text(2) : QString();
    const QString search = a.text(1);
    if (search.isEmpty())
        return a.setText(s);
    qint64 count = 0;
    for (qsizetype at = s.indexOf(search); at >= 0; at = s.indexOf(search, at + search.size()))
        ++count;
    boundText(qint64(s.size()) + count * (qint64(replacement.size()) - qint64(search.size())), "REPLACE");
    a.setText(s.replace(search, replacement));
}

void fnChr(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    const qint64 code = a.integer(0);
    if (code < 0 || code > 0x10FFFF)
        outOfRange(a.text(0));
    const char32_t c = char32_t(code);
    const QString s = QString::fromUcs4(&c, 1);
    const QByteArray utf8 = s.toUtf8();
    // CHR(0) is a real character, not the empty (Null) string.
    sqlite3_result_text(a.ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void fnAscii(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    const QList<uint> codes = a.text(0).toUcs4();
    a.setInteger(codes.isEmpty() ? 0 : codes.first());
}

// Case-sensitive LIKE with % and _ and an optional escape character.
void fnLike(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    const QString s = a.text(0);
    const QString pattern = a.text(1);
    QChar escape;
    bool hasEscape = false;
    if (a.argc > 2) {
        const QString e = a.text(2);
        if (e.size() != 1)
            throwError(1425, "escape character must be character string of length 1");
        escape = e[0];
        hasEscape = true;
    }
    enum Kind { Literal, One, Many };
    struct Piece { Kind kind; QChar c; };
    std::vector<Piece> p;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (hasEscape && c == escape) {
            if (i + 1 >= pattern.size())
                throwError(1424, "missing or illegal character following the escape character");
            const QChar next = pattern[++i];
            if (next != QLatin1Char('%') && next != QLatin1Char('_') && next != escape)
                throwError(1424, "missing or illegal character following the escape character");
            p.push_back({Literal, next});
        } else if (c == QLatin1Char('%')) {
            p.push_back({Many, c});
        } else if (c == QLatin1Char('_')) {
            p.push_back({One, c});
        } else {
            p.push_back({Literal, c});
        }
    }
    size_t si = 0, pi = 0, starP = std::string::npos, starS = 0;
    const size_t n = size_t(s.size());
    bool matched = true;
    while (si < n) {
        if (pi < p.size() && (p[pi].kind == One || (p[pi].kind == Literal && p[pi].c == s[qsizetype(si)]))) {
            ++si;
            ++pi;
        } else if (pi < p.size() && p[pi].kind == Many) {
            starP = pi++;
            starS = si;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            matched = false;
            break;
        }
    }
    while (matched && pi < p.size() && p[pi].kind == Many)
        ++pi;
    a.setInteger(matched && pi == p.size() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Numbers

void fnMod(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    if (a.type(0) == SQLITE_INTEGER && a.type(1) == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(a.argv[0]);
        const qint64 y = sqlite3_value_int64(a.argv[1]);
        return a.setInteger(y == 0 ? x : y == -1 ? 0 : x % y);
    }
    const double m = a.number(0);
    const double n = a.number(1);
    if (n == 0)
        return a.setNumber(m);
    // Decimal digits beyond the dividend's 15 significant ones are binary noise (MOD(5.3, 1) = 0.3).
    const double r = std::fmod(m, n);
    const int places = 15 - Decimal::fromDouble(m).point;
    a.setDecimal(Decimal::fromDouble(r).rounded(places));
}

// n1 - n2 * N, N the quotient rounded to the nearest integer, the even one on a tie; exact.
void fnRemainder(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    const Decimal m = a.decimal(0), n = a.decimal(1);
    const Decimal q = divide(m, n);
    Decimal whole = q.truncated(0);
    const Decimal rest = subtract(q, whole);
    const Decimal half = Decimal::fromDouble(q.negative ? -0.5 : 0.5);
    const int c = compare(rest, half) * (q.negative ? -1 : 1);
    const Decimal step = Decimal::fromInteger(q.negative ? -1 : 1);
    const bool odd = std::fmod(std::fabs(whole.toDouble()), 2.0) == 1.0;
    if (c > 0 || (c == 0 && odd))
        whole = add(whole, step);
    a.setDecimal(subtract(m, multiply(n, whole)));
}

void fnLn(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    const double m = a.number(0);
    if (m <= 0)
        outOfRange(a.text(0));
    a.setNumber(std::log(m));
}

void fnAbs(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    if (a.type(0) == SQLITE_INTEGER && sqlite3_value_int64(a.argv[0]) != std::numeric_limits<qint64>::min())
        return a.setInteger(std::abs(sqlite3_value_int64(a.argv[0])));
    a.setNumber(std::fabs(a.number(0)));
}

void fnSign(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    const double v = a.number(0);
    a.setInteger(v > 0 ? 1 : v < 0 ? -1 : 0);
}

void fnFloor(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    if (a.type(0) == SQLITE_INTEGER)
        return a.setValue(0);
    a.setNumber(std::floor(a.number(0)));
}

void fnCeil(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    if (a.type(0) == SQLITE_INTEGER)
        return a.setValue(0);
    a.setNumber(std::ceil(a.number(0)));
}

void fnPower(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    const double m = a.number(0);
    const double n = a.number(1);
    if (m < 0 && n != std::trunc(n))
        outOfRange(a.text(0));
    if (m == 0 && n < 0)
        throwError(1428, "argument '0' is out of range");
    a.setNumber(std::pow(m, n));
}

// ROUND and TRUNC: a number with optional places, or a date with a format text.
void roundOrTrunc(Args& a, bool round)
{
    if (a.anyNull())
        return a.setNull();
    bool datePath = false;
    qint64 places = 0;
    if (a.argc > 1) {
        if (a.isNumeric(1)) {
            places = a.integer(1);
        } else {
            try {
                // Places past any number's digits mean the same as the widest: clamp before the
                // conversion, which is undefined for a double outside qint64's range.
                const double v = std::trunc(implicitNumber(a.text(1), a.nls));
                places = std::isnan(v) ? 0 : qint64(std::clamp(v, -4.0e18, 4.0e18));
            } catch (const OracleError&) {
                datePath = true;
            }
        }
    }
    if (datePath) {
        const double d = a.date(0);
        return a.setDate(round ? roundDate(d, a.text(1)) : truncDate(d, a.text(1)));
    }
    if (a.type(0) == SQLITE_INTEGER && places >= 0)
        return a.setValue(0);
    const int p = int(std::clamp<qint64>(places, -400, 400));
    const Decimal d = a.decimal(0);
    a.setDecimal(round ? d.rounded(p) : d.truncated(p));
}

void fnRound(Args& a) { roundOrTrunc(a, true); }
void fnTrunc(Args& a) { roundOrTrunc(a, false); }

// ---------------------------------------------------------------------------------------------
// Dates

void fnAddMonths(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    QDate d;
    qint64 ms;
    splitDate(a.date(0), d, ms);
    const qint64 months = a.integer(1);
    if (months > 120000 || months < -120000)
        throwError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(int(months));
    // The last day of a month maps to the last day of the target month.
    const bool lastDay = d.day() == d.daysInMonth();
    const int day = lastDay ? first.daysInMonth() : std::min(d.day(), first.daysInMonth());
    a.setDate(composeDate(QDate(first.year(), first.month(), day), ms));
}

void fnLastDay(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    QDate d;
    qint64 ms;
    splitDate(a.date(0), d, ms);
    a.setDate(composeDate(QDate(d.year(), d.month(), d.daysInMonth()), ms));
}

// Whole months when the days of the month match or both are month ends; otherwise the rest is
// counted in 31-day months, time of day included.
void fnMonthsBetween(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    QDate d1, d2;
    qint64 ms1, ms2;
    splitDate(a.date(0), d1, ms1);
    splitDate(a.date(1), d2, ms2);
    const double months = double((d1.year() - d2.year()) * 12 + (d1.month() - d2.month()));
    const bool bothLast = d1.day() == d1.daysInMonth() && d2.day() == d2.daysInMonth();
    if (d1.day() == d2.day() || bothLast)
        return a.setNumber(months);
    const double days = double(d1.day() - d2.day()) + double(ms1 - ms2) / 86400000.0;
    a.setNumber(months + days / 31.0);
}

void fnExtract(Args& a)
{
    if (a.isNull(1))
        return a.setNull();
    const QString part = a.text(0).trimmed().toUpper();
    QDate d;
    qint64 ms;
    splitDate(a.date(1), d, ms);
    if (part == QLatin1String("YEAR"))
        return a.setInteger(d.year());
    if (part == QLatin1String("MONTH"))
        return a.setInteger(d.month());
    if (part == QLatin1String("DAY"))
        return a.setInteger(d.day());
    if (part == QLatin1String("HOUR"))
        return a.setInteger(ms / 3600000);
    if (part == QLatin1String("MINUTE"))
        return a.setInteger(ms / 60000 % 60);
    if (part == QLatin1String("SECOND"))
        return a.setInteger(ms / 1000 % 60);
    throwError(30076, "invalid extract field for extract source");
}

// ---------------------------------------------------------------------------------------------
// Conversions

// A format with digit positions outside quoted text is meant as a number format, so a bad one
// reports the number format's error rather than the date format's.
bool looksNumeric(const QString& fmt)
{
    bool quoted = false;
    for (const QChar c : fmt) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('9') || c == QLatin1Char('0')))
            return true;
    }
    return false;
}

void fnToChar(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    if (a.argc == 1) {
        if (a.type(0) == SQLITE_INTEGER)
            return a.setText(QString::number(sqlite3_value_int64(a.argv[0])));
        return a.setText(a.text(0));
    }
    const QString fmt = a.text(1);
    if (isNumberFormat(fmt) || (a.isNumeric(0) && looksNumeric(fmt))) {
        if (a.type(0) == SQLITE_INTEGER)
            return a.setText(toCharInteger(sqlite3_value_int64(a.argv[0]), fmt, a.nls));
        return a.setText(toCharNumber(a.number(0), fmt, a.nls));
    }
    a.setText(toCharDate(a.date(0), fmt, a.nls));
}

// TO_CHAR of a value the statement knows to be a date: without a format it uses the NLS date format.
void fnToCharDate(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    a.setText(toCharDate(a.date(0), a.argc > 1 ? a.text(1) : QString(), a.nls));
}

void fnToNumber(Args& a)
{
    // A text of blanks is no number and no error: Oracle reads it as Null.
    if (a.anyNull() || (a.type(0) == SQLITE_TEXT && a.text(0).trimmed().isEmpty()))
        return a.setNull();
    if (a.isNumeric(0))
        return a.setValue(0);
    // Without a model the text is read exactly, with every digit it has.
    if (a.argc < 2)
        return a.setDecimal(implicitDecimal(a.text(0), a.nls));
    a.setNumber(toNumber(a.text(0), a.text(1), a.nls));
}

void fnToDate(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    const QString fmt = a.argc > 1 ? a.text(1) : QString();
    if (a.isNumeric(0)) {
        // A number is read as its digits (TO_DATE(20260201, 'YYYYMMDD')); a date goes through its
        // text in the NLS date format, as Oracle converts it.
        if (!fmt.isEmpty()) {
            try {
                return a.setDate(toDate(a.text(0), fmt, a.nls));
            } catch (const OracleError&) {
            }
        }
        const QString asText = toCharDate(a.number(0), QString(), a.nls);
        return a.setDate(toDate(asText, fmt, a.nls));
    }
    a.setDate(toDate(a.text(0), fmt, a.nls));
}

// The third argument of the conversions: NLS settings for this call only.
template <void (*F)(Args&)>
void withNls(Args& a)
{
    if (a.argc < 3 || a.isNull(2))
        return F(a);
    const NlsSettings local = withNlsParameters(a.nls, a.text(2));
    Args b{a.ctx, 2, a.argv, local};
    F(b);
}

void fnNextDay(Args& a)
{
    if (a.anyNull())
        return a.setNull();
    QDate d;
    qint64 ms;
    splitDate(a.date(0), d, ms);
    const int wanted = weekDayNamed(a.text(1), a.nls);
    QDate next = d.addDays(1);
    while (next.dayOfWeek() != wanted)
        next = next.addDays(1);
    a.setDate(composeDate(next, ms));
}

// ---------------------------------------------------------------------------------------------
// Regular expressions (Oracle's POSIX syntax with its Perl-style classes, which PCRE reads alike)

QRegularExpression regexOf(const QString& pattern, const QString& match)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    for (const QChar c : match) {
        switch (c.unicode()) {
        case 'i': options |= QRegularExpression::CaseInsensitiveOption; break;
        case 'c': options &= ~QRegularExpression::CaseInsensitiveOption; break;
        case 'n': options |= QRegularExpression::DotMatchesEverythingOption; break;
        case 'm': options |= QRegularExpression::MultilineOption; break;
        case 'x': options |= QRegularExpression::ExtendedPatternSyntaxOption; break;
        default: throwError(1760, "illegal argument for function");
        }
    }
    QRegularExpression re(pattern, options);
    if (!re.isValid())
        throw OracleError(12726, QStringLiteral("invalid regular expression: %1").arg(re.errorString()));
    return re;
}

// The occurrence-th match at or after position (both from 1); an invalid match when there is none.
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& s, qint64 position, qint64 occurrence)
{
    if (position < 1 || occurrence < 1)
        outOfRange(QString::number(position < 1 ? position : occurrence));
    auto it = re.globalMatch(s, qsizetype(position - 1));
    QRegularExpressionMatch m;
    for (qint64 k = 0; k < occurrence; ++k) {
        if (!it.hasNext())
            return QRegularExpressionMatch();
        m = it.next();
    }
    return m;
}

void fnRegexpLike(Args& a)
{
    if (a.isNull(0) || a.isNull(1))
        return a.setNull();
    const QRegularExpression re = regexOf(a.text(1), a.argc > 2 && !a.isNull(2) ? a.text(2) : QString());
    a.setInteger(re.match(a.text(0)).hasMatch() ? 1 : 0);
}

// REGEXP_REPLACE(s, pattern [, replacement [, position [, occurrence [, match]]]]): occurrence 0
// replaces every match; \1..\9 in the replacement stand for the groups.
void fnRegexpReplace(Args& a)
{
    if (a.isNull(0))
        return a.setNull();
    const QString s = a.text(0);
    if (a.isNull(1))
        return a.setText(s);
    const QString replacement = a.argc > 2 && !a.isNull(2) ? a.text(2) : QString();
    const qint64 position = a.argc > 3 ? a.integer(3) : 1;
    const qint64 occurrence = a.argc > 4 ? a.integer(4) : 0;
    if (position < 1 || occurrence < 0)
        outOfRange(QString::number(position < 1 ? position : occurrence));
    const QRegularExpression re = regexOf(a.text(1), a.argc > 5 && !a.isNull(5) ? a.text(5) : QString());
    auto expand = [&](const QRegularExpressionMatch& m) {
        QString out;
        for (qsizetype i = 0; i < replacement.size(); ++i) {
            if (replacement[i] == QLatin1Char('\\') && i + 1 < replacement.size() && replacement[i + 1].isDigit()) {
                out += m.captured(replacement[i + 1].digitValue());
                ++i;
            } else {
                out += replacement[i];
            }
        }
        return out;
    };
    QString out = s.left(qsizetype(position - 1));
    qsizetype at = qsizetype(position - 1);
    qint64 seen = 0;
    auto it = re.globalMatch(s, at);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++seen;
        if (occurrence != 0 && seen != occurrence)
            continue;
        out += s.mid(at, m.capturedStart() - at) + expand(m);
        boundText(out.size() + (s.size() - m.capturedEnd()), "REGEXP_REPLACE");
        at = m.capturedEnd();
        if (occurrence != 0)
            break;
    }
    out += s.mid(at);
    a.setText(out);
}

// REGEXP_SUBSTR(s, pattern [, position [, occurrence [, match [, group]]]]).
void fnRegexpSubstr(Args& a)
{
    if (a.isNull(0) || a.isNull(1))
        return a.setNull();
    const qint64 position = a.argc > 2 ? a.integer(2) : 1;
    const qint64 occurrence = a.argc > 3 ? a.integer(3) : 1;
    const QRegularExpression re = regexOf(a.text(1), a.argc > 4 && !a.isNull(4) ? a.text(4) : QString());
    const qint64 group = a.argc > 5 ? a.integer(5) : 0;
    if (group < 0 || group > re.captureCount())
        outOfRange(QString::number(group));
    const QRegularExpressionMatch m = nthMatch(re, a.text(0), position, occurrence);
    if (!m.hasMatch())
        return a.setNull();
    a.setText(m.captured(int(group)));
}

// REGEXP_INSTR(s, pattern [, position [, occurrence [, return_option [, match [, group]]]]]).
void fnRegexpInstr(Args& a)
{
    if (a.isNull(0) || a.isNull(1))
        return a.setNull();
    const qint64 position = a.argc > 2 ? a.integer(2) : 1;
    const qint64 occurrence = a.argc > 3 ? a.integer(3) : 1;
    const qint64 after = a.argc > 4 ? a.integer(4) : 0;
    const QRegularExpression re = regexOf(a.text(1), a.argc > 5 && !a.isNull(5) ? a.text(5) : QString());
    const qint64 group = a.argc > 6 ? a.integer(6) : 0;
    if (group < 0 || group > re.captureCount())
        outOfRange(QString::number(group));
    const QRegularExpressionMatch m = nthMatch(re, a.text(0), position, occurrence);
    if (!m.hasMatch())
        return a.setInteger(0);
    a.setInteger((after ? m.capturedEnd(int(group)) : m.capturedStart(int(group))) + 1);
}

// ---------------------------------------------------------------------------------------------

using Fn = void (*)(Args&);

template <Fn F>
void call(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto* nls = static_cast<const NlsSettings*>(sqlite3_user_data(ctx));
    Args a{ctx, argc, argv, *nls};
    try {
        F(a);
    } catch (const OracleError& e) {
        const QByteArray message = e.message().toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

struct Registration {
    const char* name;
    int minArgs;
    int maxArgs;   // -1: any number
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const Registration kFunctions[] = {
    {"NVL", 2, 2, nvlFn, true},
    {"NVL2", 3, 3, call<fnNvl2>, true},
    {"COALESCE", 1, -1, call<fnCoalesce>, true},
    {"DECODE", 1, -1, call<fnDecode>, true},
    {"GREATEST", 1, -1, call<fnGreatest>, true},
    {"LEAST", 1, -1, call<fnLeast>, true},
    // Of computed numbers, whose result is one too.
    {"ORA_GREATEST", 1, -1, call<fnGreatest>, true},
    {"ORA_LEAST", 1, -1, call<fnLeast>, true},
    {"ORA_CONCAT", 1, -1, call<fnConcat>, true},
    {"UPPER", 1, 1, call<fnUpper>, true},
    {"LOWER", 1, 1, call<fnLower>, true},
    {"INITCAP", 1, 1, call<fnInitcap>, true},
    {"LENGTH", 1, 1, call<fnLength>, true},
    {"SUBSTR", 2, 3, call<fnSubstr>, true},
    {"INSTR", 2, 4, call<fnInstr>, true},
    {"LPAD", 2, 3, call<fnLpad>, true},
    {"RPAD", 2, 3, call<fnRpad>, true},
    {"LTRIM", 1, 2, call<fnLtrim>, true},
    {"RTRIM", 1, 2, call<fnRtrim>, true},
    {"TRIM", 1, 1, call<fnTrim>, true},
    {"ORA_TRIM", 3, 3, call<fnOraTrim>, true},
    {"TRANSLATE", 3, 3, call<fnTranslate>, true},
    {"REPLACE", 2, 3, call<fnReplace>, true},
    {"CHR", 1, 1, call<fnChr>, true},
    {"ASCII", 1, 1, call<fnAscii>, true},
    {"ORA_LIKE", 2, 3, call<fnLike>, true},
    {"MOD", 2, 2, call<fnMod>, true},
    {"REMAINDER", 2, 2, call<fnRemainder>, true},
    {"LN", 1, 1, call<fnLn>, true},
    {"ABS", 1, 1, call<fnAbs>, true},
    {"SIGN", 1, 1, call<fnSign>, true},
    {"FLOOR", 1, 1, call<fnFloor>, true},
    {"CEIL", 1, 1, call<fnCeil>, true},
    {"POWER", 2, 2, call<fnPower>, true},
    {"ROUND", 1, 2, call<fnRound>, true},
    {"TRUNC", 1, 2, call<fnTrunc>, true},
    {"ADD_MONTHS", 2, 2, call<fnAddMonths>, true},
    {"LAST_DAY", 1, 1, call<fnLastDay>, true},
    {"MONTHS_BETWEEN", 2, 2, call<fnMonthsBetween>, true},
    {"ORA_EXTRACT", 2, 2, call<fnExtract>, true},
    {"TO_CHAR", 1, 3, call<withNls<fnToChar>>, true},
    {"ORA_TO_CHAR_DATE", 1, 3, call<withNls<fnToCharDate>>, true},
    {"TO_NUMBER", 1, 3, call<withNls<fnToNumber>>, true},
    {"NEXT_DAY", 2, 2, call<fnNextDay>, true},
    {"REGEXP_LIKE", 2, 3, call<fnRegexpLike>, true},
    {"REGEXP_REPLACE", 2, 6, call<fnRegexpReplace>, true},
    {"REGEXP_SUBSTR", 2, 6, call<fnRegexpSubstr>, true},
    {"REGEXP_INSTR", 2, 7, call<fnRegexpInstr>, true},
    // The current year and month fill what a date format leaves out, so TO_DATE reads the clock.
    {"TO_DATE", 1, 3, call<withNls<fnToDate>>, false},
};

} // namespace

namespace detail {

NlsSettings withNlsParameters(const NlsSettings& base, const QString& parameters)
{
    static const QRegularExpression item(QStringLiteral("\\G\\s*([A-Za-z_]+)\\s*=\\s*(?:'((?:[^']|'')*)'|([^\\s']+))\\s*"));
    NlsSettings nls = base;
    qsizetype at = 0;
    auto invalid = [] { throwError(12702, "invalid NLS parameter string used in SQL function"); };
    while (at < parameters.size()) {
        const QRegularExpressionMatch m = item.match(parameters, at);
        if (!m.hasMatch() || m.capturedLength() == 0)
            invalid();
        const QString name = m.captured(1).toUpper();
        QString value = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
        value.replace(QLatin1String("''"), QLatin1String("'"));
        if (name == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
            if (value.size() != 2 || value[0] == value[1])
                invalid();
            nls.decimalChar = value[0];
            nls.groupChar = value[1];
        } else if (name == QLatin1String("NLS_DATE_LANGUAGE")) {
            nls.language = value.toUpper();
        } else if (name == QLatin1String("NLS_CURRENCY")) {
            nls.currency = value;
        } else {
            invalid();
        }
        at = m.capturedEnd();
    }
    return nls;
}

} // namespace detail

void registerOracleFunctions(sqlite3* db, const NlsSettings* nls)
{
    // Without session settings the module's installation defaults apply.
    static const NlsSettings defaults;
    void* userData = const_cast<NlsSettings*>(nls ? nls : &defaults);
    for (const Registration& r : kFunctions) {
        const int flags = SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (r.maxArgs < 0) {
            sqlite3_create_function_v2(db, r.name, -1, flags, userData, r.fn, nullptr, nullptr, nullptr);
            continue;
        }
        // One registration per arity, so each replaces SQLite's function of the same name and arity.
        for (int n = r.minArgs; n <= r.maxArgs; ++n)
            sqlite3_create_function_v2(db, r.name, n, flags, userData, r.fn, nullptr, nullptr, nullptr);
    }
    registerDecimalFunctions(db, userData);
}

} // namespace oracle
