#include "framework/bases/literais_sql.h"

#include <QDate>

namespace korvel::framework {

QString LiteralTexto(const QString& valor)
{
    QString t = valor;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

bool LiteralData(const QString& valor, QString& literal)
{
    const QDate d = QDate::fromString(valor.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return false;
    literal = QStringLiteral("TO_DATE('") + d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("', 'DD-MM-YYYY')");
    return true;
}

} // namespace korvel::framework
