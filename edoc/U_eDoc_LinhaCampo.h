#pragma once
// One "NAME=value" line of a tx2 document or of the manager's line-list request. A value read
// from the database (an address, a name) may hold line breaks, which would begin a field of their
// own: its lines are joined into one, as every tag's value is.
#include "framework/core/U_Rotinas_BD.h"

#include <QString>

namespace korvel::edoc {

inline QString LinhaCampo(const QString& nome, const QString& valor)
{
    return nome + QLatin1Char('=') + U_Rotinas_BD::JuntaLinhas(valor);
}

} // namespace korvel::edoc
