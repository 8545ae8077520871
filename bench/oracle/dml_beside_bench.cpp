// The engine's DML beside the same work on a bare SQLite connection, alternating in one run (see
// besideRaw): an UPDATE with binds over half of a table on a file and in memory, 100k prepared
// INSERTs in memory (on a database made from an image, as the test programs make theirs, and on a
// plain one), and the audit writer's block (one row inserted and committed) called 10,000 times.
// Each side's timed work is a function of its own, so that callgrind's inclusive counts of
// engineUpdate/rawUpdate and engineAuditCalls/rawAuditCalls give the instructions of each.
#include "database/database.h"
#include "platform/oracle/engine.h"
#include "bench/oracle/raw_insert.h"
#include "bench/smoke.h"

#include <QFile>
#include <chrono>
#include <functional>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

using korvel::Variant;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

QString benchPath(const char* what)
{
    return QStringLiteral("/tmp/korvel-bench-%1-%2.db").arg(QString::fromLatin1(what)).arg(::getpid());
}

void removeDatabaseFile(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QString::fromLatin1(suffix));
}

// The engine and the bare connection alternately, their order swapped each time, so that the
// host's load weighs on both alike; the ratio is the engine's total time over the bare one's.
// A side that returns a negative time failed its own check: the case reports the error.
void besideRaw(benchmark::State& state, const std::function<double()>& engine, const std::function<double()>& raw)
{
    double engineMs = 0, rawMs = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        const double a = engineFirst ? engine() : raw();
        const double b = engineFirst ? raw() : engine();
        if (a < 0 || b < 0) {
            state.SkipWithError("a side did not change the rows it had to");
            return;
        }
        engineMs += engineFirst ? a : b;
        rawMs += engineFirst ? b : a;
        engineFirst = !engineFirst;
        state.SetIterationTime((a + b) / 1000);
    }
    state.counters["engine_ms"] = benchmark::Counter(engineMs, benchmark::Counter::kAvgIterations);
    state.counters["raw_ms"] = benchmark::Counter(rawMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = rawMs > 0 ? engineMs / rawMs : 0;
}

sqlite3* openRaw(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    if (path != QLatin1String(":memory:")) sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    return h;
}

int rawCount(sqlite3* h, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

// ------------------------------------------------------------------ UPDATE with binds

const int kInvoices = korvel::bench::sized(100000);
const char* const kEngineUpdate =
    "UPDATE KORVEL_MAT.NOTA_BENCH SET SITUACAO = :SITUACAO, VALOR_TOTAL = VALOR_TOTAL + :ACRESCIMO WHERE CODIGO_EMPRESA = :EMPRESA";
const char* const kRawUpdate = "UPDATE NOTA_BENCH SET SITUACAO = ?1, VALOR_TOTAL = VALOR_TOTAL + ?2 WHERE CODIGO_EMPRESA = ?3";

// Invoices of two companies, eight columns each, the key a unique index as the engine makes it.
void seedEngineInvoices(oracle::Session& s)
{
    s.execute("CREATE TABLE KORVEL_MAT.NOTA_BENCH (SEQUENCIAL NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(4), NOTA NUMBER(10),"
              " DATA_ENTRADA DATE, VALOR_TOTAL NUMBER(15,2), SITUACAO CHAR(1), USUARIO VARCHAR2(30), OBSERVACAO VARCHAR2(200))");
    auto ins = s.prepare("INSERT INTO KORVEL_MAT.NOTA_BENCH VALUES (:1, :2, :3, :4, :5, :6, :7, :8)");
    for (int i = 1; i <= kInvoices; ++i) {
        ins->bind(0, i);
        ins->bind(1, 1 + i % 2);
        ins->bind(2, 1000 + i);
        ins->bind(3, Variant::FromDate(46000 + i % 60));
        ins->bind(4, i * 1.5);
        ins->bind(5, "A");
        ins->bind(6, "ANA.SOUZA");
        ins->bind(7, QStringLiteral("Nota de entrada %1 do fornecedor").arg(i));
        ins->execute();
    }
    s.commit();
}

void seedRawInvoices(sqlite3* h)
{
    sqlite3_exec(h, "CREATE TABLE NOTA_BENCH (SEQUENCIAL NUMERIC NOT NULL, CODIGO_EMPRESA NUMERIC, NOTA NUMERIC, DATA_ENTRADA REAL,"
                    " VALOR_TOTAL NUMERIC, SITUACAO TEXT, USUARIO TEXT, OBSERVACAO TEXT, PRIMARY KEY (SEQUENCIAL)); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO NOTA_BENCH VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &st, nullptr);
    for (int i = 1; i <= kInvoices; ++i) {
        const QByteArray obs = QStringLiteral("Nota de entrada %1 do fornecedor").arg(i).toUtf8();
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_int(st, 2, 1 + i % 2);
        sqlite3_bind_int(st, 3, 1000 + i);
        sqlite3_bind_double(st, 4, 46000 + i % 60);
        sqlite3_bind_double(st, 5, i * 1.5);
        sqlite3_bind_text(st, 6, "A", 1, SQLITE_STATIC);
        sqlite3_bind_text(st, 7, "ANA.SOUZA", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 8, obs.constData(), int(obs.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// Half of the invoices changed by one UPDATE with binds and committed; -1 when not half changed.
[[gnu::noinline]] double engineUpdate(oracle::Session& s, int round)
{
    const auto start = Clock::now();
    auto st = s.prepare(kEngineUpdate);
    st->bind("SITUACAO", round % 2 ? "F" : "A");
    st->bind("ACRESCIMO", 0.25);
    st->bind("EMPRESA", 1 + round % 2);
    st->execute();
    const int n = st->rowsAffected();
    s.commit();
    const double ms = msSince(start);
    return n == kInvoices / 2 ? ms : -1;
}

[[gnu::noinline]] double rawUpdate(sqlite3* h, sqlite3_stmt* st, int round)
{
    const auto start = Clock::now();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, round % 2 ? "F" : "A", 1, SQLITE_STATIC);
    sqlite3_bind_double(st, 2, 0.25);
    sqlite3_bind_int(st, 3, 1 + round % 2);
    const bool done = sqlite3_step(st) == SQLITE_DONE;
    const int n = sqlite3_changes(h);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = msSince(start);
    return done && n == kInvoices / 2 ? ms : -1;
}

// arg file: 0 in memory, 1 on a database file (the engine's journal settings on both sides).
void BM_UpdateBesideRaw(benchmark::State& state)
{
    const bool file = state.range(0);
    const QString enginePath = file ? benchPath("update-engine") : QStringLiteral(":memory:");
    const QString rawPath = file ? benchPath("update-raw") : QStringLiteral(":memory:");
    removeDatabaseFile(enginePath);
    removeDatabaseFile(rawPath);
    {
        auto db = oracle::Database::open(enginePath);
        auto s = db->openSession();
        seedEngineInvoices(*s);
        sqlite3* h = openRaw(rawPath);
        seedRawInvoices(h);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v3(h, kRawUpdate, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        int engineRound = 0, rawRound = 0;
        besideRaw(state, [&] { return engineUpdate(*s, engineRound++); }, [&] { return rawUpdate(h, st, rawRound++); });
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    if (file) {
        removeDatabaseFile(enginePath);
        removeDatabaseFile(rawPath);
    }
}
BENCHMARK(BM_UpdateBesideRaw)->ArgName("file")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(4));

// ------------------------------------------------------------------ INSERT in memory

const int kInserts = korvel::bench::sized(100000);

const QByteArray& itemTableImage()
{
    static const QByteArray image = [] {
        auto db = oracle::Database::open(QStringLiteral(":memory:"));
        auto s = db->openSession();
        s->execute("CREATE TABLE KORVEL_MAT.ITEM_VALOR (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), QUANTIDADE NUMBER(15,3))");
        s->commit();
        return db->image();
    }();
    return image;
}

// 100k rows through one prepared INSERT with binds and one commit; the database's opening and
// closing stay out of the time. -1 when the table does not hold them afterwards.
[[gnu::noinline]] double engineInsert(bool fromImage)
{
    std::shared_ptr<oracle::Database> db;
    if (fromImage) {
        db = oracle::Database::openImage(itemTableImage());
    } else {
        db = oracle::Database::open(QStringLiteral(":memory:"));
        db->openSession()->execute("CREATE TABLE KORVEL_MAT.ITEM_VALOR (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), QUANTIDADE NUMBER(15,3))");
    }
    auto s = db->openSession();
    const auto start = Clock::now();
    auto ins = s->prepare("INSERT INTO KORVEL_MAT.ITEM_VALOR VALUES (:1, :2, :3)");
    for (int i = 1; i <= kInserts; ++i) {
        ins->bind(0, i);
        ins->bind(1, i / 100.0);
        ins->bind(2, i % 7);
        ins->execute();
    }
    s->commit();
    const double ms = msSince(start);
    auto count = s->prepare("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_VALOR");
    count->execute();
    return count->next() && count->value(0).AsInteger() == kInserts ? ms : -1;
}

[[gnu::noinline]] double rawInsert()
{
    sqlite3* h = openRaw(QStringLiteral(":memory:"));
    sqlite3_exec(h, "CREATE TABLE ITEM_VALOR (ID NUMERIC NOT NULL, VALOR NUMERIC, QUANTIDADE NUMERIC, PRIMARY KEY (ID))", nullptr, nullptr, nullptr);
    const auto start = Clock::now();
    rawInsertItemValor(h, kInserts);
    const double ms = msSince(start);
    const int n = rawCount(h, "SELECT COUNT(*) FROM ITEM_VALOR");
    sqlite3_close(h);
    return n == kInserts ? ms : -1;
}

// arg image: 1 on a database made from an image, 0 on a plain in-memory one.
void BM_MemoryInsertBesideRaw(benchmark::State& state)
{
    const bool fromImage = state.range(0);
    besideRaw(state, [&] { return engineInsert(fromImage); }, [] { return rawInsert(); });
}
BENCHMARK(BM_MemoryInsertBesideRaw)->ArgName("image")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(4));

// ------------------------------------------------------------------ the audit writer's block

const int kAuditRows = korvel::bench::sized(10000);
const char* const kAuditBlock =
    "begin\n"
    " begin\n"
    "  insert into KORVEL.LOG_KORVEL (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
    "    values (USER, sysdate, :form, :action, :log ); \n"
    "  commit;\n"
    " EXCEPTION WHEN others THEN\n"
    "   null;\n"
    " end;\n"
    "end;\n";
const char* const kLogTable = "(USUARIO VARCHAR2(30), DATA DATE, FORM VARCHAR2(100), ACTION VARCHAR2(100), OBSERVACAO VARCHAR2(4000))";

// The block run 10,000 times, each time with its own text in :log: the time of the calls only,
// the database being made before (engineAuditBlocks).
[[gnu::noinline]] double engineAuditCalls(oracle::Session& s)
{
    const QString block = QString::fromLatin1(kAuditBlock), form = QStringLiteral("form"), action = QStringLiteral("action"), log = QStringLiteral("log");
    const auto start = Clock::now();
    for (int i = 1; i <= kAuditRows; ++i) {
        auto st = s.prepare(block);
        st->bind(form, QStringLiteral("F_Nota_Entrada_Detalhe"));
        st->bind(action, QStringLiteral("update"));
        st->bind(log, QStringLiteral("(Alteração) Numero Antigo da Nota: %1").arg(i));
        st->execute();
    }
    return msSince(start);
}

// The calls on the module's schema (a test program's database: hundreds of tables, the stand-ins
// and their triggers registered) or on a database holding the log's table only; -1 when rows are missing.
double engineAuditBlocks(bool schema)
{
    korvel::database::FreshDatabase fresh;
    if (schema) {
        fresh = korvel::database::createFreshDatabase({.user = QStringLiteral("ANA.SOUZA")});
    } else {
        fresh.database = oracle::Database::open(QStringLiteral(":memory:"));
        fresh.session = fresh.database->openSession(QStringLiteral("ANA.SOUZA"));
        fresh.session->execute(QStringLiteral("CREATE TABLE KORVEL.LOG_KORVEL %1").arg(QString::fromLatin1(kLogTable)));
        fresh.session->execute("CREATE INDEX KORVEL.IX_LOG_KORVEL_DATA ON KORVEL.LOG_KORVEL (DATA)");
        fresh.session->commit();
    }
    oracle::Session* s = fresh.session.get();
    const double ms = engineAuditCalls(*s);
    s->rollback();   // nothing is open: every row was committed by its block
    auto count = s->prepare("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL WHERE USUARIO = 'ANA.SOUZA'");
    count->execute();
    return count->next() && count->value(0).AsInteger() == kAuditRows ? ms : -1;
}

// The same rows through one prepared INSERT, each autocommitted.
[[gnu::noinline]] double rawAuditCalls(sqlite3* h)
{
    const auto start = Clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(h, "INSERT INTO LOG_KORVEL (USUARIO, DATA, FORM, ACTION, OBSERVACAO) VALUES (?1, ?2, ?3, ?4, ?5)", -1,
                       SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    for (int i = 1; i <= kAuditRows; ++i) {
        const QByteArray log = QStringLiteral("(Alteração) Numero Antigo da Nota: %1").arg(i).toUtf8();
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, "ANA.SOUZA", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 2, 46000.5);
        sqlite3_bind_text(st, 3, "F_Nota_Entrada_Detalhe", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, "update", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, log.constData(), int(log.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    return msSince(start);
}

double rawAuditInserts()
{
    sqlite3* h = openRaw(QStringLiteral(":memory:"));
    sqlite3_exec(h, "CREATE TABLE LOG_KORVEL (USUARIO TEXT, DATA REAL, FORM TEXT, ACTION TEXT, OBSERVACAO TEXT);"
                    " CREATE INDEX IX_LOG_KORVEL_DATA ON LOG_KORVEL (DATA)", nullptr, nullptr, nullptr);
    const double ms = rawAuditCalls(h);
    const int n = rawCount(h, "SELECT COUNT(*) FROM LOG_KORVEL");
    sqlite3_close(h);
    return n == kAuditRows ? ms : -1;
}

// arg schema: 1 on the module's schema, 0 on the log's table alone.
void BM_AuditBlockBesideRaw(benchmark::State& state)
{
    const bool schema = state.range(0);
    besideRaw(state, [&] { return engineAuditBlocks(schema); }, rawAuditInserts);
}
BENCHMARK(BM_AuditBlockBesideRaw)->ArgName("schema")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(korvel::bench::iterations(4));

} // namespace
