// The planner's statistics, kept near the data.
#include "platform/oracle/engine_impl.h"

namespace oracle {

void Database::analyze()
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    // The server keeps its own statistics; after a bulk load they are gathered at once.
    if (d->server) return d->server->catalog->exec(QStringLiteral("ANALYZE"));
    // Without statistics SQLite guesses every index alike and may scan the invoices of a company
    // through the wrong one; the limit keeps the sample, and the time, bounded on a large file.
    sqlite3_exec(d->db, "PRAGMA analysis_limit=1000; ANALYZE;", nullptr, nullptr, nullptr);
    d->floorStatistics();
}

void Database::optimize()
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    if (d->server) return;   // the server's autovacuum analyses what grew
    d->optimizeStatistics();
}

// The statistics of a file analysed while it was small say its tables hold a few rows, and SQLite
// then scans such a table once per row of the table it is joined to: harmless while it is small,
// quadratic once it has grown. No table is taken for smaller than a plant's: an index search of a
// table that really is small costs no more than its scan.
void Database::Impl::floorStatistics()
{
    static const QByteArray kFloor = QStringLiteral(
        "UPDATE sqlite_stat1 SET stat = '%1' || substr(stat, instr(stat, ' '))"
        " WHERE idx IS NOT NULL AND instr(stat, ' ') > 0 AND CAST(stat AS INTEGER) < %1").arg(kStatisticsFloor).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'", -1, &st, nullptr) != SQLITE_OK) return;
    const bool hasStats = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!hasStats || sqlite3_exec(db, kFloor.constData(), nullptr, nullptr, nullptr) != SQLITE_OK || sqlite3_changes(db) == 0) return;
    // The planner reads the statistics when the schema is loaded: load them again.
    sqlite3_exec(db, "ANALYZE sqlite_schema", nullptr, nullptr, nullptr);
}

// What SQLite advises for a long-lived connection: ANALYZE, on a bounded sample, of the tables whose
// rows have grown well past what their statistics say since the planner last read them.
void Database::Impl::optimizeStatistics()
{
    // Statistics written inside another session's open transaction would go with its rollback.
    if (!sqlite3_get_autocommit(db)) return;
    lastOptimize = std::chrono::steady_clock::now();
    sqlite3_exec(db, "PRAGMA analysis_limit=400; PRAGMA optimize;", nullptr, nullptr, nullptr);
    floorStatistics();
}

// After a commit: the tables a bulk load filled are analysed at once (the planner may never have
// read their statistics, so PRAGMA optimize would pass them over), and a long session checks the
// others every hour.
void Database::Impl::statisticsAfterCommit(const QStringList& bulkTables)
{
    if (!sqlite3_get_autocommit(db)) return;
    if (!bulkTables.isEmpty()) {
        QString sql = QStringLiteral("PRAGMA analysis_limit=400;");
        for (const QString& t : bulkTables) sql += QStringLiteral(" ANALYZE %1;").arg(quoteId(t));
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        floorStatistics();
    }
    if (std::chrono::steady_clock::now() - lastOptimize >= std::chrono::hours(1)) optimizeStatistics();
}


} // namespace oracle
