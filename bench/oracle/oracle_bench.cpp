// One repeated SELECT with binds: through the engine's cached path (the statement prepared again
// from its Oracle text each time, as a dataset reopened with new parameters does) and prepared
// directly on SQLite with the same table and rows.
#include "platform/oracle/engine.h"
#include "bench/oracle/raw_insert.h"
#include "bench/smoke.h"

#include <QFile>
#include <chrono>
#include <vector>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

using korvel::Variant;

namespace {

const char* const kOracleSql =
    "SELECT /*PRG #1754*/ N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.DATA_ENTRADA, N.VALOR_TOTAL, N.SITUACAO"
    " FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND N.SEQUENCIAL_NOTA_ENTRADA BETWEEN :INI AND :FIM";
const char* const kSqliteSql =
    "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.DATA_ENTRADA, N.VALOR_TOTAL, N.SITUACAO"
    " FROM \"KORVEL_MAT.NOTA_ENTRADA\" N WHERE N.CODIGO_EMPRESA = ?1 AND N.SEQUENCIAL_NOTA_ENTRADA BETWEEN ?2 AND ?3";
constexpr int kRows = 2000;
constexpr int kWindow = 10;   // rows each execution returns

void seed(oracle::Session& s)
{
    s.execute("CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(4),"
              " NOTA_ENTRADA NUMBER(10), DATA_ENTRADA DATE, VALOR_TOTAL NUMBER(15,2), SITUACAO CHAR(1))");
    auto ins = s.prepare("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (:1, :2, :3, :4, :5, :6)");
    for (int i = 1; i <= kRows; ++i) {
        ins->bind(0, i);
        ins->bind(1, 1 + i % 2);
        ins->bind(2, 1000 + i);
        ins->bind(3, Variant::FromDate(46000 + i % 60));
        ins->bind(4, i * 1.5);
        ins->bind(5, i % 3 ? "A" : "F");
        ins->execute();
    }
    s.commit();
}

void BM_EngineCachedSelect(benchmark::State& state)
{
    auto db = oracle::Database::open(":memory:");
    auto s = db->openSession();
    seed(*s);
    const QString sql = QString::fromUtf8(kOracleSql);
    int start = 1;
    for (auto _ : state) {
        auto st = s->prepare(sql);
        st->bind("CODIGO_EMPRESA", 1);
        st->bind("INI", start);
        st->bind("FIM", start + 2 * kWindow);
        st->execute();
        double sum = 0;
        while (st->next())
            for (int c = 0; c < 5; ++c) {
                const Variant& v = st->value(c);
                sum += v.type() == Variant::Type::String ? v.AsString().size() : v.AsFloat();
            }
        benchmark::DoNotOptimize(sum);
        start = start % (kRows - 3 * kWindow) + 1;
    }
}
BENCHMARK(BM_EngineCachedSelect);

void BM_DirectSqliteSelect(benchmark::State& state)
{
    auto db = oracle::Database::open(":memory:");
    auto s = db->openSession();
    seed(*s);
    sqlite3* h = db->handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(h, kSqliteSql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    int start = 1;
    for (auto _ : state) {
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, 1);
        sqlite3_bind_int(st, 2, start);
        sqlite3_bind_int(st, 3, start + 2 * kWindow);
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 5; ++c) {
                // The same work a caller does with the engine's values: numbers as doubles, text as QString.
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sum += QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(st, c)), sqlite3_column_bytes16(st, c) / 2).size();
                else
                    sum += sqlite3_column_double(st, c);
            }
        benchmark::DoNotOptimize(sum);
        start = start % (kRows - 3 * kWindow) + 1;
    }
    sqlite3_finalize(st);
}
BENCHMARK(BM_DirectSqliteSelect);

// SUM, AVG and an arithmetic expression over 100k amounts, through the engine's decimal
// aggregates, and SQLite's own double aggregates over the same rows for comparison.
const int kAmounts = korvel::bench::sized(100000);

void seedAmounts(oracle::Session& s)
{
    s.execute("CREATE TABLE KORVEL_MAT.ITEM_VALOR (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), QUANTIDADE NUMBER(15,3))");
    auto ins = s.prepare("INSERT INTO KORVEL_MAT.ITEM_VALOR VALUES (:1, :2, :3)");
    for (int i = 1; i <= kAmounts; ++i) {
        ins->bind(0, i);
        ins->bind(1, (i % 100000 + 1) / 100.0);   // the double of a two-place amount, as stored
        ins->bind(2, (i % 7) + 0.125);
        ins->execute();
    }
    s.commit();
}

void BM_EngineAggregateAmounts(benchmark::State& state)
{
    auto db = oracle::Database::open(":memory:");
    auto s = db->openSession();
    seedAmounts(*s);
    const QString sql = QStringLiteral("SELECT SUM(VALOR), AVG(VALOR), SUM(VALOR * QUANTIDADE) FROM KORVEL_MAT.ITEM_VALOR");
    for (auto _ : state) {
        auto st = s->prepare(sql);
        st->execute();
        st->next();
        benchmark::DoNotOptimize(st->value(0).AsFloat() + st->value(1).AsFloat() + st->value(2).AsFloat());
    }
}
BENCHMARK(BM_EngineAggregateAmounts)->Unit(benchmark::kMillisecond);

void BM_DirectSqliteAggregateAmounts(benchmark::State& state)
{
    auto db = oracle::Database::open(":memory:");
    auto s = db->openSession();
    seedAmounts(*s);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(db->handle(), "SELECT SUM(VALOR), AVG(VALOR), SUM(VALOR * QUANTIDADE) FROM \"KORVEL_MAT.ITEM_VALOR\"", -1,
                       SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    for (auto _ : state) {
        sqlite3_reset(st);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_double(st, 0) + sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2));
    }
    sqlite3_finalize(st);
}
BENCHMARK(BM_DirectSqliteAggregateAmounts)->Unit(benchmark::kMillisecond);

// DML on a database file: 100k INSERTs in one transaction and then an UPDATE of half the rows,
// through the engine (undo entries, row claims, one commit) and on a bare SQLite connection with
// the engine's journal settings.
const int kFileRows = korvel::bench::sized(100000);

QString benchFile()
{
    const QString path = QStringLiteral("/tmp/korvel-bench-%1.db").arg(::getpid());
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
    return path;
}

// `rows` rows of ITEM_VALOR through one prepared INSERT in one transaction on the bare connection.
void directSqliteInsert(sqlite3* h, int rows) { rawInsertItemValor(h, rows); }

// The INSERTs with their commit, then the UPDATE with its commit, each timed apart: the counters
// give each one's milliseconds per iteration.
class Phases {
public:
    void begin() { start_ = std::chrono::steady_clock::now(); phase_ = 0; }
    void next()
    {
        const auto now = std::chrono::steady_clock::now();
        ms_[phase_++] += std::chrono::duration<double, std::milli>(now - start_).count();
        start_ = now;
    }
    void report(benchmark::State& state) const
    {
        state.counters["insert_ms"] = benchmark::Counter(ms_[0], benchmark::Counter::kAvgIterations);
        state.counters["update_ms"] = benchmark::Counter(ms_[1], benchmark::Counter::kAvgIterations);
    }

private:
    std::chrono::steady_clock::time_point start_;
    int phase_ = 0;
    double ms_[2] = {0, 0};
};

void BM_EngineFileInsertThenUpdate(benchmark::State& state)
{
    Phases phases;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = benchFile();
        {
            auto db = oracle::Database::open(path);
            auto s = db->openSession();
            s->execute("CREATE TABLE KORVEL_MAT.ITEM_VALOR (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), QUANTIDADE NUMBER(15,3))");
            state.ResumeTiming();
            phases.begin();
            auto ins = s->prepare("INSERT INTO KORVEL_MAT.ITEM_VALOR VALUES (:1, :2, :3)");
            for (int i = 1; i <= kFileRows; ++i) {
                ins->bind(0, i);
                ins->bind(1, i / 100.0);
                ins->bind(2, i % 7);
                ins->execute();
            }
            s->commit();
            phases.next();
            s->execute("UPDATE KORVEL_MAT.ITEM_VALOR SET VALOR = VALOR + 1 WHERE MOD(ID, 2) = 0");
            s->commit();
            phases.next();
            state.PauseTiming();
        }
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
        state.ResumeTiming();
    }
    phases.report(state);
}
BENCHMARK(BM_EngineFileInsertThenUpdate)->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(3));

// What an audited action does: one row written and committed on its own, 200 times. Each commit
// waits for the disk.
void BM_EngineFileCommitEachRow(benchmark::State& state)
{
    constexpr int kRows = 200;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = benchFile();
        {
            auto db = oracle::Database::open(path);
            auto s = db->openSession();
            s->execute("CREATE TABLE KORVEL.LOG_KORVEL (USUARIO VARCHAR2(30), DATA DATE, FORM VARCHAR2(100), ACTION VARCHAR2(30))");
            s->commit();
            state.ResumeTiming();
            auto ins = s->prepare("INSERT INTO KORVEL.LOG_KORVEL VALUES ('ANA.SOUZA', SYSDATE, 'F_Nota_Entrada_Novo', :1)");
            for (int i = 1; i <= kRows; ++i) {
                ins->bind(0, QStringLiteral("GRAVAR %1").arg(i));
                ins->execute();
                s->commit();
            }
            state.PauseTiming();
        }
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EngineFileCommitEachRow)->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(5));

// The bare connection's table: a rowid key (arg 0), or the table as the engine creates it, its
// NUMBER key a unique index of its own (arg 1).
void BM_DirectSqliteFileInsertThenUpdate(benchmark::State& state)
{
    const char* const create = state.range(0) == 0
        ? "CREATE TABLE ITEM_VALOR (ID INTEGER PRIMARY KEY, VALOR NUMERIC, QUANTIDADE NUMERIC)"
        : "CREATE TABLE ITEM_VALOR (ID NUMERIC NOT NULL, VALOR NUMERIC, QUANTIDADE NUMERIC, PRIMARY KEY (ID))";
    Phases phases;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = benchFile();
        sqlite3* h = nullptr;
        sqlite3_open(path.toUtf8().constData(), &h);
        sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        sqlite3_exec(h, create, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        phases.begin();
        directSqliteInsert(h, kFileRows);
        phases.next();
        sqlite3_exec(h, "BEGIN; UPDATE ITEM_VALOR SET VALOR = VALOR + 1 WHERE ID % 2 = 0; COMMIT", nullptr, nullptr, nullptr);
        phases.next();
        state.PauseTiming();
        sqlite3_close(h);
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
        state.ResumeTiming();
    }
    phases.report(state);
}
BENCHMARK(BM_DirectSqliteFileInsertThenUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(3));

// PL/SQL loops in memory: 100k INSERTs from a FOR loop, and a loop that only computes, beside the
// same work on a bare SQLite connection (a prepared INSERT stepped 100k times; a recursive CTE).
const int kLoopRows = korvel::bench::sized(100000);

// The engine's 100k-row INSERT loop on the database at `path`, its opening and closing left out
// of the time, as the bare connection's are; milliseconds of the loop and its commit.
double enginePlsqlInsertLoopMs(const QString& path)
{
    auto db = oracle::Database::open(path);
    auto s = db->openSession();
    s->execute("CREATE TABLE KORVEL_MAT.ITEM_VALOR (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), QUANTIDADE NUMBER(15,3))");
    s->commit();
    const auto start = std::chrono::steady_clock::now();
    s->execute(QStringLiteral("BEGIN FOR i IN 1 .. %1 LOOP INSERT INTO KORVEL_MAT.ITEM_VALOR VALUES (i, i / 100, MOD(i, 7)); END LOOP; END;")
                   .arg(kLoopRows));
    s->commit();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The bare connection's prepared INSERT stepped 100k times in one transaction, on the table as the
// engine creates it; on a file (`path` not ":memory:") with the engine's journal settings.
double directSqliteInsertLoopMs(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    if (path != QLatin1String(":memory:"))
        sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "CREATE TABLE ITEM_VALOR (ID NUMERIC NOT NULL, VALOR NUMERIC, QUANTIDADE NUMERIC, PRIMARY KEY (ID))", nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    directSqliteInsert(h, kLoopRows);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(h);
    return ms;
}

// A fresh file for each run, removed after it; or the in-memory database.
template <class Loop>
double onTarget(bool file, Loop loop)
{
    if (!file) return loop(QStringLiteral(":memory:"));
    const QString path = benchFile();
    const double ms = loop(path);
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
    return ms;
}

// arg 0: in memory; arg 1: on a database file.
void BM_EnginePlsqlInsertLoop(benchmark::State& state)
{
    for (auto _ : state) state.SetIterationTime(onTarget(state.range(0), enginePlsqlInsertLoopMs) / 1000);
}
BENCHMARK(BM_EnginePlsqlInsertLoop)->ArgName("file")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(3));

void BM_DirectSqliteInsertLoop(benchmark::State& state)
{
    for (auto _ : state) state.SetIterationTime(onTarget(state.range(0), directSqliteInsertLoopMs) / 1000);
}
BENCHMARK(BM_DirectSqliteInsertLoop)->ArgName("file")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(3));

// The engine and the bare connection run alternately in one loop, their order swapped each time,
// so that the host's load, which swings by a third from one second to the next here, weighs on
// both alike; the ratio is the engine's total time over the bare connection's.
template <class Engine, class Direct>
void besideDirect(benchmark::State& state, Engine engine, Direct direct)
{
    double engineMs = 0, directMs = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        const double a = engineFirst ? engine() : direct();
        const double b = engineFirst ? direct() : engine();
        engineMs += engineFirst ? a : b;
        directMs += engineFirst ? b : a;
        engineFirst = !engineFirst;
        state.SetIterationTime((a + b) / 1000);
    }
    state.counters["engine_ms"] = benchmark::Counter(engineMs, benchmark::Counter::kAvgIterations);
    state.counters["direct_ms"] = benchmark::Counter(directMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = directMs > 0 ? engineMs / directMs : 0;
}

void BM_PlsqlInsertLoopBesideDirect(benchmark::State& state)
{
    const bool file = state.range(0);
    besideDirect(state, [&] { return onTarget(file, enginePlsqlInsertLoopMs); },
                 [&] { return onTarget(file, directSqliteInsertLoopMs); });
}
BENCHMARK(BM_PlsqlInsertLoopBesideDirect)->ArgName("file")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(10));

// One table of amounts, summed alternately through the engine and on its bare connection.
void BM_AggregateAmountsBesideDirect(benchmark::State& state)
{
    auto db = oracle::Database::open(":memory:");
    auto s = db->openSession();
    seedAmounts(*s);
    const QString sql = QStringLiteral("SELECT SUM(VALOR), AVG(VALOR), SUM(VALOR * QUANTIDADE) FROM KORVEL_MAT.ITEM_VALOR");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(db->handle(), "SELECT SUM(VALOR), AVG(VALOR), SUM(VALOR * QUANTIDADE) FROM \"KORVEL_MAT.ITEM_VALOR\"", -1,
                       SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    const auto msOf = [](auto run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    besideDirect(
        state,
        [&] {
            return msOf([&] {
                auto q = s->prepare(sql);
                q->execute();
                q->next();
                benchmark::DoNotOptimize(q->value(0).AsFloat() + q->value(1).AsFloat() + q->value(2).AsFloat());
            });
        },
        [&] {
            return msOf([&] {
                sqlite3_reset(st);
                sqlite3_step(st);
                benchmark::DoNotOptimize(sqlite3_column_double(st, 0) + sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2));
            });
        });
    sqlite3_finalize(st);
}
BENCHMARK(BM_AggregateAmountsBesideDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(60));

void BM_EnginePlsqlComputeLoop(benchmark::State& state)
{
    auto db = oracle::Database::open(":memory:");
    auto s = db->openSession();
    const QString block = QStringLiteral("DECLARE t NUMBER := 0; BEGIN FOR i IN 1 .. %1 LOOP t := t + MOD(i, 7) * 1.5; END LOOP; :R := t; END;")
                              .arg(kLoopRows);
    for (auto _ : state) {
        auto st = s->prepare(block);
        st->bind("R", Variant());
        st->execute();
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_EnginePlsqlComputeLoop)->Unit(benchmark::kMillisecond);

void BM_DirectSqliteComputeLoop(benchmark::State& state)
{
    sqlite3* h = nullptr;
    sqlite3_open(":memory:", &h);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < %1)"
                                          " SELECT SUM((i % 7) * 1.5) FROM g").arg(kLoopRows).toUtf8();
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    for (auto _ : state) {
        sqlite3_reset(st);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
}
BENCHMARK(BM_DirectSqliteComputeLoop)->Unit(benchmark::kMillisecond);

// An audit table written from a PL/SQL loop: 100k rows, each with SYSDATE in a text column (the
// date's text by the session's format), beside the bare connection writing the same text of the
// local time with SQLite's own clock. Run with TZ unset, as the plants' workstations run.
double engineAuditLoopMs()
{
    auto db = oracle::Database::open(QStringLiteral(":memory:"));
    auto s = db->openSession();
    s->execute("CREATE TABLE KORVEL_MAT.AUDITORIA (ID NUMBER(10) PRIMARY KEY, QUANDO VARCHAR2(20))");
    s->nls().dateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS");
    s->commit();
    const auto start = std::chrono::steady_clock::now();
    s->execute(QStringLiteral("BEGIN FOR i IN 1 .. %1 LOOP INSERT INTO KORVEL_MAT.AUDITORIA VALUES (i, SYSDATE); END LOOP; END;").arg(kLoopRows));
    s->commit();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double directAuditLoopMs()
{
    sqlite3* h = nullptr;
    sqlite3_open(":memory:", &h);
    sqlite3_exec(h, "CREATE TABLE AUDITORIA (ID NUMERIC NOT NULL, QUANDO TEXT, PRIMARY KEY (ID))", nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO AUDITORIA VALUES (?1, strftime('%d/%m/%Y %H:%M:%S', 'now', 'localtime'))", -1, &st, nullptr);
    for (int i = 1; i <= kLoopRows; ++i) {
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, i);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(h);
    return ms;
}

void BM_PlsqlAuditLoopBesideDirect(benchmark::State& state)
{
    if (qEnvironmentVariableIsSet("TZ")) {
        state.SkipWithError("TZ is set: the loop is measured as the workstations run it, with TZ unset");
        return;
    }
    besideDirect(state, engineAuditLoopMs, directAuditLoopMs);
}
BENCHMARK(BM_PlsqlAuditLoopBesideDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(10));

} // namespace
