#pragma once
// Helpers the MDF-e sources share: a PL/SQL block run with its values bound, a failure raised
// with the caller's prefix.
#include "platform/core/exceptions.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QString>

#include <functional>
#include <memory>

namespace korvel::edoc::mdfe {

// Binds the parameter when the statement names it (group queries share one set of values).
inline void liga(TQuery& q, const QString& nome, const Variant& valor)
{
    for (int i = 0; i < q.ParamCount(); ++i)
        if (q.Params().Items(i)->Name().compare(nome, Qt::CaseInsensitive) == 0) {
            q.Params().Items(i)->SetValue(valor);
        }
}

// The block runs and commits by itself; a failure is raised as prefix (+ CR when given) + message.
inline void executaBloco(const QString& sql, const std::function<void(TQuery&)>& valores, const QString& prefixo, bool quebra = true)
{
    try {
        auto q = U_Rotinas_BD::NovaConsulta(sql);
        valores(*q);
        q->ExecSQL();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        if (prefixo.isEmpty())
            throw Exception(ui::ExceptionMessage(e));
        throw Exception(prefixo + (quebra ? QStringLiteral("\r") : QString()) + ui::ExceptionMessage(e));
    }
}

} // namespace korvel::edoc::mdfe
