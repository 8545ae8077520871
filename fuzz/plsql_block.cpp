// An anonymous PL/SQL block from outside, run on the demo schema and rolled back.
#include "database/database.h"
#include "fuzz_support.h"
#include "platform/oracle/engine.h"
#include "platform/oracle/plsql.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static korvel::database::FreshDatabase db = [] {
        korvel::database::FreshDatabaseOptions o;
        o.demo = true;
        return korvel::database::createFreshDatabase(o);
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // A loop may rightly never end: such blocks are not run.
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("LOOP")) || upper.contains(QLatin1String("GOTO")))
        return 0;
    fuzz::Expected([&] {
        std::vector<std::pair<QString, korvel::Variant>> binds = {{QStringLiteral("A"), korvel::Variant(qint64(1))},
                                                                  {QStringLiteral("B"), korvel::Variant(QStringLiteral("x"))}};
        oracle::runPlsqlBlock(*db.session, text, binds);
    });
    fuzz::Expected([&] { db.session->rollback(); });
    return 0;
}
