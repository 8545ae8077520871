#pragma once
// A transaction a routine opened is the routine's to end; one its caller opened stays the caller's,
// open, whatever the routine's outcome.
#include "platform/data/database.h"

namespace korvel::edoc {

class TTransacaoPropria {
public:
    explicit TTransacaoPropria(TDatabase* db) : db_(db)
    {
        if (db_ && !db_->InTransaction()) {
            db_->StartTransaction();
            propria_ = true;
        }
    }
    ~TTransacaoPropria()
    {
        try {
            desfaz();
        } catch (...) {
        }
    }
    TTransacaoPropria(const TTransacaoPropria&) = delete;
    TTransacaoPropria& operator=(const TTransacaoPropria&) = delete;

    void confirma()
    {
        if (propria_ && db_->InTransaction())
            db_->Commit();
        propria_ = false;
    }
    void desfaz()
    {
        if (propria_ && db_->InTransaction())
            db_->Rollback();
        propria_ = false;
    }

private:
    TDatabase* db_;
    bool propria_ = false;
};

} // namespace korvel::edoc
