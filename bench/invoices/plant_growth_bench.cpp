// The invoice list as a plant's database grows: the file is created and analysed while small (the
// demo's invoices), then invoices arrive, each with its manifestation event and its NF-e row, and
// nothing analyses the database again. At 1k, 10k, 100k and 1M invoices the list is opened: the
// time to its first painted rows (the benchmark's time, with its fit over the sizes) and to its
// last row, scrolled to the end.
//
// The invoices cover two years of two companies; those of the last week are open, older ones
// mostly closed; the default period (the last 60 days, the current company, the open statuses)
// lists about 2% of them.
#include "bench/bench_apoio.h"
#include "bench/smoke.h"
#include "database/database.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "module/U_Modulo.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

using namespace korvel;

namespace {

using bench::exec;
using bench::kHoje;

QApplication& app() { return bench::app("bench_plant_growth"); }

// One database for the whole run, grown from size to size.
class Plant {
public:
    Plant()
    {
        auto fresh = database::createFreshDatabase();
        database_ = fresh.database;
        handle_ = oracle::handleForSession(std::move(fresh.session));
        session_ = oracle::sessionFromHandle(handle_);
        U_Modulo::InicializaModulo();
        session_->setSysdate(kHoje + 0.4);
        database::loadDemo(*session_);   // analysed here, small, and never again
        session_->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        session_->commit();
        U_Modulo::DBSync(handle_);
    }
    ~Plant()
    {
        U_Modulo::LibExit();
        U_Modulo::FinalizaModulo();
        korvel_ora_close(handle_);
    }
    int size() const { return size_; }

    // Invoices size_ + 1 .. count, as a plant's work brings them: written straight to SQLite, in
    // one statement per table, since the seeding is not what is measured.
    void growTo(int count)
    {
        if (count <= size_) return;
        sqlite3* db = database_->handle();
        const QString from = QString::number(size_ + 1), to = QString::number(count);
        const QString idade = QStringLiteral("(g.i % 730)");
        exec(db, QStringLiteral(
            "WITH RECURSIVE g(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM g WHERE i < %2)"
            " INSERT INTO \"KORVEL_NFE.NOTA_FISCAL\" (ID_NOTA_FISCAL, SITUACAO, EMITENTE, FORMA_EMISSAO, USUARIO_CRIACAO, DATA_CRIACAO)"
            " SELECT 100000 + g.i, 'A', 0, 1, 'ANA.SOUZA', %3 - %4 - 1 FROM g").arg(from, to, QString::number(kHoje), idade));
        exec(db, QStringLiteral(
            "WITH RECURSIVE g(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM g WHERE i < %2)"
            " INSERT INTO \"KORVEL_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SENHA,"
            "  CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, ORIGEM, SITUACAO,"
            "  SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, ID_MODELO_DOCUMENTO_EFD, ID_NOTA_FISCAL, CHAVE_ACESSO_NFE, IMPORTADA)"
            " SELECT 100000 + g.i, 1 + g.i % 2, 100000 + g.i, '1', 'NFe', 100000 + g.i,"
            "  CASE g.i % 4 WHEN 0 THEN 10 WHEN 1 THEN 11 WHEN 2 THEN 12 ELSE 13 END,"
            "  %3 - %4 - 1, %3 - %4, (g.i % 5000) * 10.5, (g.i % 5000) * 10.5, 'M',"
            "  CASE WHEN %4 < 7 THEN CASE g.i % 3 WHEN 0 THEN 'A' WHEN 1 THEN 'D' ELSE 'V' END"
            "       WHEN g.i % 10 < 8 THEN 'F' WHEN g.i % 10 = 8 THEN 'C' ELSE 'A' END,"
            "  1 + g.i % 2, 1, 1, 100000 + g.i, '5224' || printf('%040d', g.i), g.i % 2"
            " FROM g").arg(from, to, QString::number(kHoje), idade));
        exec(db, QStringLiteral(
            "INSERT INTO \"KORVEL_NFE.HISTORICO_MANIFESTO\" (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO)"
            " SELECT SEQUENCIAL_NOTA_ENTRADA, CHAVE_ACESSO_NFE, 'CC', DATA_ENTRADA FROM \"KORVEL_MAT.NOTA_ENTRADA\""
            " WHERE SEQUENCIAL_NOTA_ENTRADA BETWEEN 100000 + %1 AND 100000 + %2").arg(from, to));
        size_ = count;
    }

private:
    std::shared_ptr<oracle::Database> database_;
    korvel_ora_session* handle_ = nullptr;
    oracle::Session* session_ = nullptr;
    int size_ = 0;
};

Plant& plant()
{
    static Plant p;
    return p;
}

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void BM_PlantListOpen(benchmark::State& state)
{
    app();
    ui::ApplyDesktopLook();
    const int size = int(state.range(0));
    plant().growTo(size);
    double lastMs = 0;
    int listed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* f = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        f->resize(1280, 720);
        f->Show();
        benchmark::DoNotOptimize(f->grd_NotasEntrada->grab().toImage());
        state.SetIterationTime(msSince(start) / 1000);
        // The clerk goes to the end of the list.
        f->Q_Nota_Entrada->Last();
        QTableView* table = f->grd_NotasEntrada->Table();
        table->scrollToBottom();
        benchmark::DoNotOptimize(f->grd_NotasEntrada->grab().toImage());
        lastMs += msSince(start);
        listed = f->Q_Nota_Entrada->RecordCount();
        f->Free();
        QApplication::processEvents();
    }
    state.counters["last_row_ms"] = benchmark::Counter(lastMs, benchmark::Counter::kAvgIterations);
    state.counters["listed"] = listed;
    state.counters["last_row_us_per_listed"] = benchmark::Counter(listed ? 1000 * lastMs / listed : 0, benchmark::Counter::kAvgIterations);
    state.SetComplexityN(size);
}
BENCHMARK(BM_PlantListOpen)
    ->Arg(bench::sized(1000))->Arg(bench::sized(10000))->Arg(bench::sized(100000))->Arg(bench::sized(1000000))
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3))->Complexity(benchmark::oN);

} // namespace
