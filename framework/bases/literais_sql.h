#pragma once
// Typed values as SQL literals, for the filter dialogs that write them into a statement: written
// so that a value can never change the statement's structure.
#include <QString>

namespace korvel::framework {

// A text in single quotes, each single quote inside it doubled.
QString LiteralTexto(const QString& valor);
// A date typed as dd/mm/yyyy, as "TO_DATE('dd/mm/yyyy', 'DD-MM-YYYY')"; false when it is no date.
bool LiteralData(const QString& valor, QString& literal);

} // namespace korvel::framework
