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

// The same refusal for what the embedded file carries and a database server does not yet.
inline QString NaoDisponivelNoServidor(const QString& oQue)
{
    return oQue + QStringLiteral(": ") + NaoDisponivelNestaVersao() + QStringLiteral(" no servidor de banco de dados");
}

[[noreturn]] inline void RecusaNaoDisponivel(const QString& oQue = QString())
{
    throw Exception(oQue.isEmpty() ? NaoDisponivelNestaVersao() : oQue + QStringLiteral(": ") + NaoDisponivelNestaVersao());
}

} // namespace korvel
