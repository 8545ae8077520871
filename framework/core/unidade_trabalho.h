#pragma once
// The unit of work a save runs in, whoever calls it.
#include <QString>

#include <functional>

namespace korvel {
class TDatabase;
}

namespace korvel::framework {

// A transaction of its own on the connection, or, inside work a caller has not committed, the
// savepoint named, so that neither a failure loses the caller's work nor the unit commits it. A
// failure of `passos` is undone, `falha` (when given) runs while it is handled, and it is
// rethrown. Gives whether the transaction was its own.
bool UnidadeDeTrabalho(TDatabase* db, const QString& pontoSalvamento, const std::function<void()>& passos,
                       const std::function<void()>& falha = {});

} // namespace korvel::framework
