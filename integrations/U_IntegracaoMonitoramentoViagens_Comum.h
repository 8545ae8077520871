#pragma once
// What the trip-monitoring form's sources share: the connection their queries run on, the
// colours of the progress lines and the reading of a field.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>

namespace korvel {
class TQuery;
}

namespace U_IntegracaoMonitoramentoViagens {

inline const QString kDataBase = QStringLiteral("Data_Base");
inline const QColor kPreto(0, 0, 0);
inline const QColor kVermelho(255, 0, 0);
inline const QColor kVerde(0, 128, 0);

// A field's text; empty when the query is closed or has no row.
QString campo(const korvel::TQuery* q, const char* nome);

// The highlight colour of the current palette, for the lines that mark a finished step.
inline QColor destaque()
{
    return QApplication::palette().color(QPalette::Highlight);
}

} // namespace U_IntegracaoMonitoramentoViagens
