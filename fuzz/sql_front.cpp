// A statement from outside, translated against the demo schema; queries are run and read through.
#include "database/database.h"
#include "fuzz_support.h"
#include "platform/oracle/engine.h"

// Prepares the input bytes as one SQL statement on a session shared by the runs of the process;
// other statements than queries stop after prepare, and the rollback ends the transaction before
// the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static korvel::database::FreshDatabase db = [] {
        korvel::database::FreshDatabaseOptions o;
        o.demo = true;
        return korvel::database::createFreshDatabase(o);
    }();
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::Expected([&] {
        std::unique_ptr<oracle::Statement> st = db.session->prepare(sql);
        if (!st->isQuery())
            return;
        st->execute();
        // Bounds the read to 1000 rows, since a join can yield far more.
        for (int rows = 0; rows < 1000 && st->next(); ++rows)
            for (int c = 0; c < st->columnCount(); ++c)
                st->value(c).AsString();
    });
    fuzz::Expected([&] { db.session->rollback(); });
    return 0;
}
