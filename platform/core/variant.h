#pragma once
// Variant: the loosely typed value that crosses every layer (bind parameters, field values, lookup
// results). Null is a value of its own and is never the same as empty text.
#include "platform/core/datetime.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace korvel {

// Process-wide formatting settings, as the original's global format settings: the decimal and
// thousands separators and the short date format used when values turn into text.
struct FormatSettings {
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
};
FormatSettings& DefaultFormatSettings();

// Text of a float as FloatToStr gives it: up to 15 significant digits, no exponent for ordinary
// magnitudes, the decimal separator of the settings.
QString FloatToStr(double value, const FormatSettings& fs = DefaultFormatSettings());
// The reverse; accepts the settings' decimal separator. Returns false on bad text.
bool TryStrToFloat(const QString& text, double& value, const FormatSettings& fs = DefaultFormatSettings());
// A date as the short date format gives it, followed by a blank and the time when it has one.
QString DateTimeToStr(TDateTime value, const FormatSettings& fs = DefaultFormatSettings());
// Formats a date with the original's format letters (d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz).
QString FormatDateTime(const QString& format, TDateTime value);

class VariantError : public std::runtime_error {
public:
    explicit VariantError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class Variant {
public:
    enum class Type { Null, Integer, Double, Currency, String, Date, Boolean, Bytes };

    struct Currency { double value; };
    struct Date { TDateTime value; };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int v) : data_(qint64(v)) {}
    Variant(qint64 v) : data_(v) {}
    Variant(double v) : data_(v) {}
    Variant(Currency v) : data_(v) {}
    Variant(Date v) : data_(v) {}
    Variant(bool v) : data_(v) {}
    Variant(const QString& v) : data_(v) {}
    Variant(const char* v) : data_(QString::fromUtf8(v)) {}
    Variant(const QByteArray& v) : data_(v) {}

    static Variant Null() { return Variant(); }
    static Variant FromDate(TDateTime v) { return Variant(Date{v}); }
    static Variant FromCurrency(double v) { return Variant(Currency{v}); }

    Type type() const { return Type(data_.index()); }
    bool IsNull() const { return type() == Type::Null; }
    bool IsNumeric() const { return type() == Type::Integer || type() == Type::Double || type() == Type::Currency; }

    // Conversions by the original's rules; Null converts to 0, false or empty text, text that is
    // not a number raises a conversion error naming the text.
    QString AsString() const;
    double AsFloat() const;
    qint64 AsInteger() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    QByteArray AsBytes() const;

    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

    // For messages and tests: the value with its type.
    QString DebugText() const;

private:
    std::variant<std::monostate, qint64, double, Currency, QString, Date, bool, QByteArray> data_;
};

QString VarToStr(const Variant& v);
bool VarIsNull(const Variant& v);

} // namespace korvel
