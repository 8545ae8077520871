#pragma once
// The NLS settings of one engine session: how numbers and dates turn into text and back when a
// statement does not give a format, and what TO_CHAR's G, D and L stand for.
#include <QString>

namespace oracle {

struct NlsSettings {
    QChar decimalChar = QLatin1Char(',');     // NLS_NUMERIC_CHARACTERS, first character
    QChar groupChar = QLatin1Char('.');       // NLS_NUMERIC_CHARACTERS, second character
    QString dateFormat = QStringLiteral("DD/MM/YYYY");   // NLS_DATE_FORMAT
    QString language = QStringLiteral("BRAZILIAN PORTUGUESE"); // NLS_DATE_LANGUAGE: month and day names
    QString currency = QStringLiteral("R$");  // NLS_CURRENCY, for L
    QString isoCurrency = QStringLiteral("BRL");
    QString timeZone = QStringLiteral("-03:00"); // SESSIONTIMEZONE
};

} // namespace oracle
