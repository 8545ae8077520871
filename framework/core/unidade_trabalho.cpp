/*
 * Runs the given steps as one unit that can be undone, issuing the savepoint statements through a
 * query on the same connection so that they act on the same transaction.
 */
#include "framework/core/unidade_trabalho.h"

#include "platform/data/database.h"
#include "platform/data/query.h"

namespace korvel::framework {

namespace {

// The savepoint's statements run on the unit's own connection.
void executaNaUnidade(TDatabase* db, const QString& sql)
{
    TQuery q;
    q.SetDatabaseName(db->DatabaseName());
    q.SQL().SetText(sql);
    q.ExecSQL();
}

} // namespace

bool UnidadeDeTrabalho(TDatabase* db, const QString& pontoSalvamento, const std::function<void()>& passos,
                       const std::function<void()>& falha)
{
    const bool propria = !db->InTransaction();
    if (propria)
        db->StartTransaction();
    else
        executaNaUnidade(db, QStringLiteral("SAVEPOINT ") + pontoSalvamento);
    try {
        passos();
        if (propria)
            db->Commit();
    } catch (...) {
        if (propria) {
            // The transaction may have ended before the error arrived, and then there is nothing
            // to roll back.
            if (db->InTransaction())
                db->Rollback();
        } else {
            executaNaUnidade(db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + pontoSalvamento);
        }
        // Runs after the undo, so falha finds the database without the unit's changes.
        if (falha)
            falha();
        throw;
    }
    return propria;
}

} // namespace korvel::framework
