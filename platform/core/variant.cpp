#include "platform/core/variant.h"

#include <cmath>

namespace korvel {

namespace {

const char* const kTypeNames[] = {"Null", "Integer", "Double", "Currency", "String", "Date", "Boolean", "Bytes"};

// A float as a 64-bit integer: rounded half to even (or half away from zero, as text is), and
// refused when it has no integer value in range, whose cast would be undefined.
qint64 RoundedToInteger(double f, const char* from, bool halfAway)
{
    const double r = halfAway ? std::round(f) : std::nearbyint(f);
    // 2^63 is exact as a double; every double below it (and at or above -2^63) fits.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw VariantError(QStringLiteral("Could not convert variant of type (%1) into type (Int64): the value is out of range")
                               .arg(QLatin1String(from)));
    return qint64(r);
}

} // namespace

FormatSettings& DefaultFormatSettings()
{
    static FormatSettings settings;
    return settings;
}

QString FloatToStr(double value, const FormatSettings& fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        // Ordinary magnitudes are written without an exponent, as FloatToStr does below 1e15.
        const double a = std::fabs(value);
        if (a >= 1e-5 && a < 1e15) {
            s = QString::number(value, 'f', 15 - int(std::floor(std::log10(a))) - 1);
            if (s.contains(QLatin1Char('.'))) {
                while (s.endsWith(QLatin1Char('0'))) s.chop(1);
                if (s.endsWith(QLatin1Char('.'))) s.chop(1);
            }
        } else {
            s = s.toUpper();
            s.replace(QLatin1String("E+"), QLatin1String("E+"));
        }
    }
    s.replace(QLatin1Char('.'), fs.DecimalSeparator);
    return s;
}

bool TryStrToFloat(const QString& text, double& value, const FormatSettings& fs)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (fs.DecimalSeparator != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(fs.DecimalSeparator, QLatin1Char('.'));
    }
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

QString FormatDateTime(const QString& format, TDateTime value)
{
    int y, m, d, h, n, s, z;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, z);
    QString out;
    const QString f = format;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        int run = 1;
        while (i + run < f.size() && f[i + run].toLower() == c) ++run;
        auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); };
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const QChar q = f[i];
            int j = f.indexOf(q, i + 1);
            if (j < 0) j = f.size();
            out += f.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        switch (c.unicode()) {
        case 'd': out += run >= 2 ? pad(d, 2) : QString::number(d); break;
        case 'm': out += run >= 2 ? pad(m, 2) : QString::number(m); break;
        case 'y': out += run >= 3 ? pad(y, 4) : pad(y % 100, 2); break;
        case 'h': out += run >= 2 ? pad(h, 2) : QString::number(h); break;
        case 'n': out += run >= 2 ? pad(n, 2) : QString::number(n); break;
        case 's': out += run >= 2 ? pad(s, 2) : QString::number(s); break;
        case 'z': out += run >= 3 ? pad(z, 3) : QString::number(z); break;
        default: out += f.mid(i, run); break;
        }
        i += run;
    }
    return out;
}

QString DateTimeToStr(TDateTime value, const FormatSettings& fs)
{
    QString s = FormatDateTime(fs.ShortDateFormat, value);
    int h, n, sec, z;
    DecodeTime(value, h, n, sec, z);
    if (h || n || sec)
        s += QLatin1Char(' ') + FormatDateTime(fs.LongTimeFormat, value);
    return s;
}

QString Variant::AsString() const
{
    switch (type()) {
    case Type::Null: return QString();
    case Type::Integer: return QString::number(std::get<qint64>(data_));
    case Type::Double: return FloatToStr(std::get<double>(data_));
    case Type::Currency: return FloatToStr(std::get<Currency>(data_).value);
    case Type::String: return std::get<QString>(data_);
    case Type::Date: return DateTimeToStr(std::get<Date>(data_).value);
    case Type::Boolean: return std::get<bool>(data_) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Bytes: return QString::fromLatin1(std::get<QByteArray>(data_));
    }
    return QString();
}

double Variant::AsFloat() const
{
    switch (type()) {
    case Type::Null: return 0.0;
    case Type::Integer: return double(std::get<qint64>(data_));
    case Type::Double: return std::get<double>(data_);
    case Type::Currency: return std::get<Currency>(data_).value;
    case Type::Date: return std::get<Date>(data_).value;
    case Type::Boolean: return std::get<bool>(data_) ? -1.0 : 0.0;
    case Type::String: {
        const QString& s = std::get<QString>(data_);
        double v = 0;
        if (TryStrToFloat(s, v))
            return v;
        // Text written with a point still converts, as the driver's own number parsing allows.
        bool ok = false;
        v = s.trimmed().toDouble(&ok);
        if (ok)
            return v;
        throw VariantError(QStringLiteral("Could not convert variant of type (String) into type (Double)"));
    }
    case Type::Bytes: throw VariantError(QStringLiteral("Could not convert variant of type (Array Byte) into type (Double)"));
    }
    return 0.0;
}

qint64 Variant::AsInteger() const
{
    switch (type()) {
    case Type::Integer: return std::get<qint64>(data_);
    case Type::Boolean: return std::get<bool>(data_) ? -1 : 0;
    case Type::String: {
        bool ok = false;
        const qint64 v = std::get<QString>(data_).trimmed().toLongLong(&ok);
        if (ok)
            return v;
        return RoundedToInteger(AsFloat(), "String", true);
    }
    default:
        // Float to integer rounds half to even, as the original's conversion does.
        return RoundedToInteger(AsFloat(), kTypeNames[int(type())], false);
    }
}

bool Variant::AsBoolean() const
{
    switch (type()) {
    case Type::Null: return false;
    case Type::Boolean: return std::get<bool>(data_);
    case Type::String: {
        const QString s = std::get<QString>(data_).trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        return AsFloat() != 0.0;
    }
    default: return AsFloat() != 0.0;
    }
}

TDateTime Variant::AsDateTime() const
{
    if (type() == Type::String) {
        const QString s = std::get<QString>(data_).trimmed();
        for (const char* fmt : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
            if (dt.isValid())
                return ToDateTime(dt);
        }
        throw VariantError(QStringLiteral("'%1' is not a valid date").arg(s));
    }
    return AsFloat();
}

QByteArray Variant::AsBytes() const
{
    if (type() == Type::Bytes)
        return std::get<QByteArray>(data_);
    return AsString().toUtf8();
}

bool Variant::operator==(const Variant& other) const
{
    if (IsNull() || other.IsNull())
        return IsNull() && other.IsNull();
    if (type() == Type::String || other.type() == Type::String) {
        if (type() == other.type())
            return std::get<QString>(data_) == std::get<QString>(other.data_);
        try { return AsFloat() == other.AsFloat(); } catch (const VariantError&) { return AsString() == other.AsString(); }
    }
    if (type() == Type::Bytes || other.type() == Type::Bytes)
        return AsBytes() == other.AsBytes();
    return AsFloat() == other.AsFloat();
}

QString Variant::DebugText() const
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(kTypeNames[int(type())]), AsString());
}

QString VarToStr(const Variant& v) { return v.AsString(); }
bool VarIsNull(const Variant& v) { return v.IsNull(); }

} // namespace korvel
