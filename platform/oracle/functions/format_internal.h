#pragma once
// Pieces shared by the number formats, the date formats and the SQL functions.
#include "platform/oracle/functions/ora_error.h"
#include "platform/oracle/nls.h"

#include <QDate>
#include <QString>
#include <string>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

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
    Decimal normalized() const;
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

// Exact arithmetic; results keep Oracle's precision (20 base-100 digits, 39 or 40 decimal ones).
Decimal add(const Decimal& a, const Decimal& b);
Decimal subtract(const Decimal& a, const Decimal& b);
Decimal multiply(const Decimal& a, const Decimal& b);
Decimal divide(const Decimal& a, const Decimal& b);   // ORA-01476 on a zero divisor
int compare(const Decimal& a, const Decimal& b);
// The implicit conversion of text, read exactly.
Decimal implicitDecimal(const QString& text, const NlsSettings& nls);
// value = coef / 10^scale with at most 15 digits, when the double is the nearest one of such a
// decimal (every amount the system keeps); false otherwise.
bool scaledInteger(double value, qint64& coef, int& scale);
// a / b for a = ca / 10^sa and b = cb / 10^sb, when it is exactly coef / 10^scale with at most 15
// digits (amounts divided by counts, rates, powers of ten); false otherwise (and for a zero b).
bool exactQuotient(qint64 ca, int sa, qint64 cb, int sb, qint64& coef, int& scale);
// The decimal a double stands for: its shortest reading of at most 15 significant digits.
Decimal decimalOfDouble(double value);
// A SQLite value as a decimal (text by the NLS settings; ORA-01722 when it is no number), and a
// decimal as a SQLite result (an integer when whole, else a double carrying its full digits to
// the function that reads it).
Decimal valueDecimal(sqlite3_value* v, const NlsSettings& nls);
void resultDecimal(sqlite3_context* ctx, const Decimal& d);
// The value a NUMBER(precision, scale) keeps: rounded half away from zero to the scale; ORA-01438
// when its integer part does not fit.
Decimal fitNumber(const Decimal& value, int precision, int scale);
// ORA_ADD, ORA_SUB, ORA_MUL, ORA_DIV and the aggregates ORA_SUM and ORA_AVG.
void registerDecimalFunctions(sqlite3* db, void* nls);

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

// The day of the week (Monday 1 .. Sunday 7) a name of NEXT_DAY stands for; ORA-01846 otherwise.
int weekDayNamed(const QString& name, const NlsSettings& nls);

// NLS settings changed by the third argument of TO_CHAR, TO_NUMBER and TO_DATE
// ("NLS_NUMERIC_CHARACTERS = ',.'", "NLS_DATE_LANGUAGE = AMERICAN"...); ORA-12702 on anything else.
NlsSettings withNlsParameters(const NlsSettings& base, const QString& parameters);

// INITCAP: each word (a run of letters and digits) capitalised, the rest in lower case.
QString initCap(const QString& text);

[[noreturn]] void throwError(int code, const char* text);
[[noreturn]] void invalidNumber();

} // namespace oracle::detail
