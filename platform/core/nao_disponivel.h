#pragma once
// The refusal of a step this version of the module does not carry, in every layer's words alike;
// a message naming what is refused puts its name before it.
#include "platform/core/exceptions.h"

#include <QString>

namespace korvel {

inline const QString& NaoDisponivelNestaVersao()
{
    static const QString texto = QStringLiteral("não disponível nesta versão do módulo");
    return texto;
}

[[noreturn]] inline void RecusaNaoDisponivel(const QString& oQue = QString())
{
    throw Exception(oQue.isEmpty() ? NaoDisponivelNestaVersao() : oQue + QStringLiteral(": ") + NaoDisponivelNestaVersao());
}

} // namespace korvel
