// The invoice list opened offscreen over a plant's years of invoices: from creating the form to its
// grid painted with the first rows, the heap the open list holds per listed invoice, and how many
// times the grid reloads its rows for one open and for one filter change.
//
// Realistic: N invoices over three years and two companies, most of them closed, one manifestation
// event each; the default period (the last 60 days, the current company, the open statuses) lists
// a small part. Worst case: N invoices of the current company in the default period, all listed.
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
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/forms.h"
#include "platform/ui/screenshot.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QRegularExpression>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <sqlite3.h>

using namespace korvel;

namespace {

using bench::exec;
using bench::kHoje;

QApplication& app() { return bench::app("bench_invoices"); }

// The demo database with `count` more invoices, attached to the module as the host does.
class Plant {
public:
    Plant(int count, bool worstCase)
    {
        // The demo of that day is loaded once per run and copied for each case, as the tests do.
        auto fresh = database::createFreshDatabase({true, QStringLiteral("KORVEL"), kHoje + 0.4});
        database_ = fresh.database;
        handle_ = oracle::handleForSession(std::move(fresh.session));
        session_ = oracle::sessionFromHandle(handle_);
        U_Modulo::InicializaModulo();
        session_->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        session_->commit();
        seed(count, worstCase);
        U_Modulo::DBSync(handle_);
    }
    oracle::Session& session() { return *session_; }
    ~Plant()
    {
        U_Modulo::LibExit();
        U_Modulo::FinalizaModulo();
        korvel_ora_close(handle_);
    }

private:
    // Written straight to SQLite in one statement each: the seeding is not what is measured.
    void seed(int count, bool worstCase)
    {
        sqlite3* db = database_->handle();
        const QString n = QString::number(count);
        // Age in days: spread evenly over three years, or all within the default period.
        const QString idade = worstCase ? QStringLiteral("(g.i % 60)") : QStringLiteral("((g.i * 1095) / %1)").arg(n);
        const QString empresa = worstCase ? QStringLiteral("1") : QStringLiteral("(1 + g.i % 2)");
        // Invoices older than a week are mostly closed; the worst case lists every one.
        const QString situacao = worstCase
            ? QStringLiteral("CASE g.i % 3 WHEN 0 THEN 'A' WHEN 1 THEN 'D' ELSE 'V' END")
            : QStringLiteral("CASE WHEN %1 < 7 THEN CASE g.i % 3 WHEN 0 THEN 'A' WHEN 1 THEN 'D' ELSE 'V' END"
                             " WHEN g.i % 10 < 8 THEN 'F' WHEN g.i % 10 = 8 THEN 'C' ELSE 'A' END").arg(idade);
        exec(db, QStringLiteral(
            "WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < %1)"
            " INSERT INTO \"KORVEL_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SENHA,"
            "  CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, ORIGEM, SITUACAO,"
            "  SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, ID_MODELO_DOCUMENTO_EFD, CHAVE_ACESSO_NFE, IMPORTADA)"
            " SELECT 100000 + g.i, %2, 100000 + g.i, '1', 'NFe', 100000 + g.i,"
            "  CASE g.i % 4 WHEN 0 THEN 10 WHEN 1 THEN 11 WHEN 2 THEN 12 ELSE 13 END,"
            "  %4 - %3 - 1, %4 - %3, (g.i % 5000) * 10.5, (g.i % 5000) * 10.5, 'M', %5,"
            "  1 + g.i % 2, 1, 1, '5224' || printf('%040d', g.i), g.i % 2"
            " FROM g").arg(n, empresa, idade, QString::number(kHoje), situacao));
        exec(db, QStringLiteral(
            "INSERT INTO \"KORVEL_NFE.HISTORICO_MANIFESTO\" (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO)"
            " SELECT SEQUENCIAL_NOTA_ENTRADA, CHAVE_ACESSO_NFE, 'CC', DATA_ENTRADA FROM \"KORVEL_MAT.NOTA_ENTRADA\""
            " WHERE SEQUENCIAL_NOTA_ENTRADA > 100000"));
        database_->analyze();
    }

    std::shared_ptr<oracle::Database> database_;
    korvel_ora_session* handle_ = nullptr;
    oracle::Session* session_ = nullptr;
};

// Reloads of a grid's rows: each one resets its model or, when nothing moved, repaints it.
struct Reloads {
    int count = 0;
    explicit Reloads(ui::TcxGrid* grid)
    {
        QAbstractItemModel* m = grid->Table()->model();
        QObject::connect(m, &QAbstractItemModel::modelReset, m, [this] { ++count; });
        QObject::connect(m, &QAbstractItemModel::headerDataChanged, m, [this] { ++count; });
    }
};

invoices::TF_Nota_Entrada_Novo* openList()
{
    auto* f = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    f->resize(1280, 720);
    f->Show();
    QImage shot = f->grd_NotasEntrada->grab().toImage();
    benchmark::DoNotOptimize(shot);
    return f;
}

void listOpen(benchmark::State& state, bool worstCase)
{
    app();
    ui::ApplyDesktopLook();
    Plant plant(int(state.range(0)), worstCase);
    size_t heap = 0;
    int listed = 0, reloads = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        invoices::TF_Nota_Entrada_Novo* f = openList();
        state.PauseTiming();
        heap = mallinfo2().uordblks - before;
        listed = f->Q_Nota_Entrada->RecordCount();
        // The grid exists once the form does: its reloads are counted from a second open on.
        f->Free();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    {
        // Counted apart from the timing: the form built, its grid watched, then shown.
        auto* f = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        Reloads r(f->grd_NotasEntrada);
        f->resize(1280, 720);
        f->Show();
        benchmark::DoNotOptimize(f->grd_NotasEntrada->grab().toImage());
        reloads = r.count;
        f->Free();
        QApplication::processEvents();
    }
    if (worstCase && listed < state.range(0)) state.SkipWithError("the default period did not list every invoice");
    state.counters["listed"] = listed;
    // The heap the open list holds per listed invoice (the form's own share included).
    state.counters["bytes_per_listed"] = listed ? double(heap) / listed : 0;
    state.counters["reloads_per_open"] = reloads;
}

void BM_InvoiceListOpen(benchmark::State& state) { listOpen(state, false); }
BENCHMARK(BM_InvoiceListOpen)
    ->Arg(bench::sized(1000))->Arg(bench::sized(10000))->Arg(bench::sized(100000))
    ->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

void BM_InvoiceListOpenAllInPeriod(benchmark::State& state) { listOpen(state, true); }
BENCHMARK(BM_InvoiceListOpenAllInPeriod)->Arg(bench::sized(20000))->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

// One filter change (the closed invoices shown or hidden, then Localiza) to the grid repainted.
void BM_InvoiceListFilterChange(benchmark::State& state)
{
    app();
    ui::ApplyDesktopLook();
    Plant plant(int(state.range(0)), false);
    invoices::TF_Nota_Entrada_Novo* f = openList();
    Reloads r(f->grd_NotasEntrada);
    int changes = 0;
    for (auto _ : state) {
        f->CkbFechadas->SetChecked(!f->CkbFechadas->Checked());
        f->btnLocaliza->Click();
        benchmark::DoNotOptimize(f->grd_NotasEntrada->grab().toImage());
        ++changes;
    }
    state.counters["listed"] = f->Q_Nota_Entrada->RecordCount();
    state.counters["reloads_per_change"] = double(r.count) / changes;
    f->Free();
    QApplication::processEvents();
}
BENCHMARK(BM_InvoiceListFilterChange)->Arg(bench::sized(10000))->Arg(bench::sized(100000))->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations(4));

// `pattern` (its spaces any run of white space) replaced in `text`; false when it is not there.
bool rewrite(QString& text, const QString& pattern, const QString& by)
{
    QStringList words = pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& w : words)
        w = QRegularExpression::escape(w);
    const QRegularExpression re(words.join(QStringLiteral("\\s+")));
    if (!text.contains(re))
        return false;
    text.replace(re, by);
    return true;
}

// The list's statement as a developer would write it for the filters in force: the company, the
// statuses and the period as plain conditions, without the binds' ORs.
QString handWritten(QString sql, const std::map<QString, Variant>& binds)
{
    QStringList situacoes;
    for (const auto& [bind, code] : {std::pair{"ABERTA", "'A'"}, {"DIVERGENTE", "'D'"}, {"ADVERTENCIA", "'V'"},
                                     {"FECHADA", "'F'"}, {"CANCELADA", "'C'"}, {"DENEGADA", "'R'"},
                                     {"AG_ANALISE", "'O'"}, {"ANALISADO", "'L'"}})
        if (binds.at(QString::fromLatin1(bind)).AsString() == QLatin1String("S"))
            situacoes << QString::fromLatin1(code);
    if (situacoes.contains(QStringLiteral("'F'")))
        throw std::runtime_error("the hand-written form is written for lists without the closed invoices");
    const bool ok = rewrite(sql, QStringLiteral("AND (N.CODIGO_EMPRESA = :CODIGO_EMPRESA OR (:CODIGO_EMPRESA = 0 AND N.CODIGO_EMPRESA IN"
                                                " (SELECT EP.CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) EP)))"),
                            QStringLiteral("AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA"))
        && rewrite(sql, QStringLiteral("AND ( (N.SITUACAO = 'A' AND :ABERTA = 'S') OR (N.SITUACAO = 'D' AND :DIVERGENTE = 'S')"
                                       " OR (N.SITUACAO = 'V' AND :ADVERTENCIA = 'S') OR ((N.SITUACAO = 'F' OR"
                                       " N.DATA_BAIXA_DIVERGENCIA IS NOT NULL) AND :FECHADA = 'S') OR (N.SITUACAO = 'C' AND"
                                       " :CANCELADA = 'S') OR (N.SITUACAO = 'R' AND :DENEGADA = 'S') OR (N.SITUACAO = 'O' AND"
                                       " :AG_ANALISE = 'S') OR (N.SITUACAO = 'L' AND :ANALISADO = 'S'))"),
                   QStringLiteral("AND N.SITUACAO IN (%1)").arg(situacoes.join(QStringLiteral(", "))))
        && rewrite(sql, QStringLiteral("AND (:SEQUENCIAL_NOTA_ENTRADA IS NULL OR N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"),
                   QString())
        && rewrite(sql, QStringLiteral("AND (:ELIMINAR_FILTRO_DATA = 1 OR N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL)"),
                   QStringLiteral("AND N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL"));
    if (!ok)
        throw std::runtime_error("the list's statement is no longer the text the hand-written form is made from");
    return sql;
}

// The list's statement at a plant's size, from its prepare to the first row: as the screen runs it
// (arg 0) and in the hand-written form (arg 1), both with the binds of the screen's default search.
void BM_InvoiceListStatementFirstRow(benchmark::State& state)
{
    app();
    ui::ApplyDesktopLook();
    Plant plant(int(state.range(1)), false);
    auto* f = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    f->Show();
    QString sql = f->Q_Nota_Entrada->SQL().Text();
    std::map<QString, Variant> binds;
    {
        auto st = plant.session().prepare(sql);
        for (const QString& name : st->parameterNames())
            binds[name] = f->Q_Nota_Entrada->ParamByName(name)->Value();
    }
    const int listed = f->Q_Nota_Entrada->RecordCount();
    f->Q_Nota_Entrada->First();
    const Variant first = f->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value();
    f->Free();
    QApplication::processEvents();
    if (state.range(0) == 1)
        sql = handWritten(sql, binds);
    Variant got;
    for (auto _ : state) {
        auto st = plant.session().prepare(sql);
        for (const QString& name : st->parameterNames())
            st->bind(name, binds.at(name));
        st->execute();
        if (st->next())
            got = st->value(st->columnIndex(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    }
    if (got.AsInteger() != first.AsInteger())
        state.SkipWithError("the statement's first row is not the list's");
    state.counters["listed"] = listed;
}
BENCHMARK(BM_InvoiceListStatementFirstRow)
    ->ArgNames({"hand_written", "invoices"})
    ->Args({0, bench::sized(1000000)})
    ->Args({1, bench::sized(1000000)})
    ->Unit(benchmark::kMillisecond);

} // namespace
