#pragma once
// A fault of the program itself, not of the clerk's data nor a step left for a later version: a
// routine reached while what it needs was never made (its form not open, a step not supplied).
#include "platform/core/exceptions.h"

#include <QString>

namespace korvel {

inline QString TextoErroInterno(const QString& oQue) { return QStringLiteral("Erro interno do módulo: ") + oQue; }

[[noreturn]] inline void ErroInterno(const QString& oQue) { throw Exception(TextoErroInterno(oQue)); }

} // namespace korvel
