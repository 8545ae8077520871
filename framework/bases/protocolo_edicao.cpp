#include "framework/bases/protocolo_edicao.h"

namespace korvel::framework {

void MudaEmTransacao(TQuery* table, const std::function<void()>& muda, const std::function<void(bool)>& OnCommit,
                     bool exclusao, const std::function<void()>& desfaz)
{
    TDatabase* db = table->Database();
    if (!db->InTransaction())
        db->StartTransaction();
    try {
        muda();
        table->ApplyUpdates();
        if (OnCommit)
            OnCommit(exclusao);
        if (db->InTransaction())
            db->Commit();
    } catch (...) {
        if (db->InTransaction())
            db->Rollback();
        desfaz();
        throw;
    }
    table->CommitUpdates();
}

} // namespace korvel::framework
