#pragma once
// Oracle's scalar functions and format models, as SQLite user functions and as C++ helpers.
// Every helper throws oracle::OracleError with Oracle's own message on bad input.
#include "platform/oracle/functions/ora_error.h"
#include "platform/oracle/nls.h"

#include <QString>

struct sqlite3;

namespace oracle {

// Registers every function on the connection under its Oracle name, replacing SQLite's built-ins of
// the same name. `nls` must outlive the connection; it is read at each call, so it may change.
//
// Besides Oracle's own functions, the helpers that stand for syntax:
//   ORA_CONCAT(a, b, ...)          a || b: Nulls skipped, numbers in Oracle's text, '' comes back Null
//   ORA_ADD, ORA_SUB, ORA_MUL(a, b) a + b, a - b, a * b in decimal (text operands by NLS)
//   ORA_DIV(a, b)                  a / b in decimal, ORA-01476 on a zero divisor
//   ORA_ADD_FIT, ORA_SUB_FIT(a, b, p, s)  a + b, a - b as a NUMBER(p,s) column keeps it (ORA_FIT_NUMBER)
//   ORA_SUM(x), ORA_AVG(x)         SUM and AVG in decimal, also as analytic functions
//   ORA_EXTRACT(part, d)           EXTRACT(YEAR|MONTH|DAY|HOUR|MINUTE|SECOND FROM d)
//   ORA_TRIM(mode, char|Null, s)   TRIM(LEADING|TRAILING|BOTH c FROM s)
//   ORA_LIKE(s, pattern[, esc])    case-sensitive LIKE, 1 or 0 (Null when an operand is Null)
//   ORA_TO_CHAR_DATE(d[, fmt])     TO_CHAR of a value known to be a date (and a date's text in ||);
//                                  TO_CHAR itself takes a value without a date format as a number
void registerOracleFunctions(sqlite3* db, const NlsSettings* nls);

// TO_CHAR(number, fmt). An empty `fmt` gives Oracle's default text of a number.
QString toCharNumber(double value, const QString& fmt, const NlsSettings& nls);
// TO_CHAR(date, fmt); `tdatetime` is days since 1899-12-30. An empty `fmt` uses the NLS date format.
QString toCharDate(double tdatetime, const QString& fmt, const NlsSettings& nls);
// TO_NUMBER(text, fmt). An empty `fmt` is the implicit conversion (NLS decimal character).
double toNumber(const QString& text, const QString& fmt, const NlsSettings& nls);
// TO_DATE(text, fmt), as a TDateTime. An empty `fmt` uses the NLS date format.
double toDate(const QString& text, const QString& fmt, const NlsSettings& nls);

} // namespace oracle
