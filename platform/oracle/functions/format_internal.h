#pragma once
// Pieces shared by the number formats, the date formats and the SQL functions.
#include "platform/oracle/functions/ora_error.h"
#include "platform/oracle/nls.h"

#include <QDate>
#include <QString>
#include <string>

namespace oracle::detail {

// A number as Oracle keeps it: decimal digits, so rounding to places is done on digits and 2.675
// rounds to 2.68. value = 0.<digits> x 10^point; digits carry no leading or trailing zeros.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;

    // A double is read to 15 significant digits, the precision a double holds for decimal values.
    static Decimal fromDouble(double value);
    static Decimal fromInteger(qint64 value);
    bool isZero() const { return digits.empty(); }
    Decimal rounded(int places) const;   // half away from zero; places may be negative
    Decimal truncated(int places) const;
    double toDouble() const;
    std::string integerDigits() const;   // "" when the integer part is zero
    std::string fractionDigits(int count) const;

private:
    void normalize();
};

// Oracle's text of a number when no format is given (TO_CHAR(n), n || 'x'): no leading zero before
// the decimal character, no trailing zeros.
QString numberText(const Decimal& value, const NlsSettings& nls);
QString numberText(double value, const NlsSettings& nls);

// The implicit conversion of text to a number: blanks around, a sign, digits, the NLS decimal
// character, an exponent. Anything else is ORA-01722.
double implicitNumber(const QString& text, const NlsSettings& nls);

// TO_CHAR of an integer, formatted from its exact digits.
QString toCharInteger(qint64 value, const QString& fmt, const NlsSettings& nls);

// Whether the text is a number format model (so TO_CHAR formats the value as a number).
bool isNumberFormat(const QString& fmt);

// TDateTime <-> calendar day and milliseconds of the day, with the same rule for dates before
// 1899-12-30 as platform/core (the time is a positive fraction counted from the start of the day).
void splitDate(double value, QDate& date, qint64& msecOfDay);
double composeDate(const QDate& date, qint64 msecOfDay);
double truncDate(double value, const QString& fmt);
double roundDate(double value, const QString& fmt);

// INITCAP: each word (a run of letters and digits) capitalised, the rest in lower case.
QString initCap(const QString& text);

[[noreturn]] void throwError(int code, const char* text);
[[noreturn]] void invalidNumber();

} // namespace oracle::detail
