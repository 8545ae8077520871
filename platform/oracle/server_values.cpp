// The values a statement sends to the server and reads back: numbers and dates as the server's
// texts. They run for every bind and every cell, so the common shapes are written and read
// here digit by digit; anything else goes the long way, through Qt.
#include "platform/oracle/engine_impl.h"

#include <charconv>

namespace oracle::server {

namespace {

constexpr double kMsecPerDay = 86400000.0;

// Digits `n` of `text` from `at`, or -1 where one is not a digit.
int digits(const char* text, int at, int n)
{
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

void put(char*& at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = char('0' + value % 10);
    at += width;
}

// What the server's texts were read by before: QDateTime's parser, a date alone at midnight.
Variant dateByQt(const QString& text)
{
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return Variant::FromDate(korvel::ToDateTime(dt));
}

Variant numberByQt(const QByteArray& t)
{
    if (!t.contains('.') && !t.contains('e') && !t.contains('E') && t.size() <= 18) return Variant(qint64(t.toLongLong()));
    QByteArray trimmed = t;
    if (trimmed.contains('.') && !trimmed.contains('e') && !trimmed.contains('E')) {
        while (trimmed.endsWith('0')) trimmed.chop(1);
        if (trimmed.endsWith('.')) trimmed.chop(1);
        if (!trimmed.contains('.') && trimmed.size() <= 18) return Variant(qint64(trimmed.toLongLong()));
    }
    return Variant(t.toDouble());
}

} // namespace

QByteArray numberText(const Variant& v)
{
    char buf[32];
    const auto integer = [&buf](qint64 n) { return QByteArray(buf, qsizetype(std::to_chars(buf, buf + sizeof buf, n).ptr - buf)); };
    if (v.type() == Variant::Type::Integer) return integer(v.AsInteger());
    if (v.type() == Variant::Type::Boolean) return v.AsBoolean() ? "1" : "0";
    const double d = v.AsFloat();
    // A whole double a 64-bit integer holds exactly goes as its digits; any other as the
    // shortest text that reads back as the same double.
    constexpr double kExactWhole = 9007199254740992.0;   // 2^53
    if (std::trunc(d) == d && std::fabs(d) < kExactWhole) return integer(qint64(d));
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    if (r.ec != std::errc()) return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    return QByteArray(buf, qsizetype(r.ptr - buf));
}

Variant numberOf(const char* text, int len)
{
    // The numeric's text the server writes: [-]digits[.digits]. A whole number of up to 18
    // characters is an integer; trailing zeros of the fraction do not make it a fraction.
    const int from = len > 0 && text[0] == '-' ? 1 : 0;
    int dot = -1;
    bool plain = from < len;
    for (int i = from; plain && i < len; ++i) {
        if (text[i] == '.' && dot < 0 && i > from) dot = i;
        else if (text[i] < '0' || text[i] > '9') plain = false;
    }
    if (!plain) return numberByQt(QByteArray::fromRawData(text, len));
    int end = len;
    if (dot >= 0) {
        while (end > dot + 1 && text[end - 1] == '0') --end;
        if (end == dot + 1) end = dot;
    }
    if ((dot < 0 || end == dot) && end <= 18) {
        qint64 n = 0;
        for (int i = from; i < end; ++i) n = n * 10 + (text[i] - '0');
        return Variant(from ? -n : n);
    }
    double d = 0;
    const auto r = std::from_chars(text, text + len, d);
    if (r.ec != std::errc() || r.ptr != text + len) return numberByQt(QByteArray::fromRawData(text, len));
    return Variant(d);
}

Variant dateOf(const char* text, int len)
{
    // "YYYY-MM-DD" (a date) or "YYYY-MM-DD HH:MM:SS" with what may follow (a fraction, a zone),
    // as the connection's ISO DateStyle writes them; the fields are the date's own, no time zone
    // comes between.
    const bool shaped = (len == 10 || (len >= 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':')) && len >= 10 && text[4] == '-'
                     && text[7] == '-';
    if (shaped) {
        const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
        const int h = len == 10 ? 0 : digits(text, 11, 2), mi = len == 10 ? 0 : digits(text, 14, 2), s = len == 10 ? 0 : digits(text, 17, 2);
        const QDate date(y, mo, d);
        if (y > 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && s >= 0 && date.isValid() && QTime::isValid(h, mi, s)) {
            const korvel::TDateTime day = korvel::ToDateTime(date);
            const double t = (((h * 60.0 + mi) * 60.0 + s) * 1000.0) / kMsecPerDay;
            return Variant::FromDate(day >= 0 ? day + t : day - t);
        }
    }
    return dateByQt(QString::fromLatin1(text, len));
}

QByteArray timestampText(korvel::TDateTime value)
{
    int y, mo, d, h, mi, s, ms;
    korvel::DecodeDate(value, y, mo, d);
    if (y < 1000 || y > 9999) return korvel::ToQDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    korvel::DecodeTime(value, h, mi, s, ms);
    QByteArray out(19, Qt::Uninitialized);
    char* at = out.data();
    put(at, y, 4);
    *at++ = '-';
    put(at, mo, 2);
    *at++ = '-';
    put(at, d, 2);
    *at++ = ' ';
    put(at, h, 2);
    *at++ = ':';
    put(at, mi, 2);
    *at++ = ':';
    put(at, s, 2);
    return out;
}

} // namespace oracle::server
