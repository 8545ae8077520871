// A list screen opened over N invoices: the query opened, the grid bound to it filled and its
// first rows painted offscreen, as the invoice list does on open and on each filter change.
#include "bench/bench_apoio.h"
#include "bench/smoke.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/forms.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

using korvel::Variant;
using namespace korvel;
using namespace korvel::ui;

namespace {

QApplication& app() { return bench::app("bench_grid"); }

// Invoice data and the query over it. The members initialise in declaration order, and host is
// obtained from handle, so handle must stay first.
struct Lista {
    korvel_ora_session* handle = korvel_ora_open(":memory:", nullptr);
    oracle::Session* host = oracle::sessionFromHandle(handle);
    TDatabase db;
    TQuery q{nullptr};
    TDataSource ds{nullptr};

    explicit Lista(int rows)
    {
        // The query reaches this database by name: the same "Data_Base" is set on q below.
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.SetHandle(handle);
        host->execute(QStringLiteral(
            "CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) NOT NULL PRIMARY KEY, CODIGO_EMPRESA NUMBER(4),"
            " NOTA_ENTRADA NUMBER(10), SERIE VARCHAR2(5), DATA_ENTRADA DATE, VALOR_TOTAL NUMBER(15,2), SITUACAO VARCHAR2(1),"
            " RAZAO_SOCIAL VARCHAR2(60), CHAVE_ACESSO_NFE VARCHAR2(44), OBSERVACOES VARCHAR2(200))"));
        // Bind indexes start at 0, so index 0 fills :1 and index 3 fills :4, the entry date. SERIE
        // and OBSERVACOES are constants and have no bind.
        auto ins = host->prepare(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (:1, :2, :3, '1', :4, :5, :6, :7, :8, NULL)"));
        for (int i = 1; i <= rows; ++i) {
            ins->bind(0, Variant(qint64(i)));
            ins->bind(1, Variant(qint64(1 + i % 2)));
            ins->bind(2, Variant(qint64(10000 + i)));
            // Dates cycle through 1,095 days, so larger lists hold many invoices per day. The
            // query's second sort key settles their order.
            ins->bind(3, Variant::FromDate(45000 + i % 1095));
            ins->bind(4, Variant(i * 1.25));
            ins->bind(5, Variant(QString::fromLatin1(i % 5 ? "A" : "F")));
            ins->bind(6, Variant(QStringLiteral("Fornecedor %1 Ltda").arg(i % 700)));
            // "5224" plus the row number padded to 40 digits gives the 44 characters of the key,
            // different for each row.
            ins->bind(7, Variant(QStringLiteral("5224%1").arg(i, 40, 10, QLatin1Char('0'))));
            ins->execute();
        }
        host->commit();
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("SELECT N.* FROM KORVEL_MAT.NOTA_ENTRADA N ORDER BY N.DATA_ENTRADA DESC, N.SEQUENCIAL_NOTA_ENTRADA DESC"));
        ds.SetDataSet(&q);
    }
    ~Lista()
    {
        // Undoes the setup from the outside in: the data source lets go of the query, the query
        // closes, the database drops the handle, and only then is the session closed. The members
        // are destroyed after this body, when nothing should still use the handle.
        ds.SetDataSet(nullptr);
        q.Close();
        db.SetHandle(nullptr);
        korvel_ora_close(handle);
    }
};

void BM_GridOpenToFirstPaint(benchmark::State& state)
{
    app();
    // Declared before the form and the view, so it is destroyed after them and the data source
    // outlives the view bound to it.
    Lista lista(int(state.range(0)));
    TForm f;
    f.resize(900, 500);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 890, 490);
    TcxGridDBTableView view(&f, "view_Notas");
    for (const char* field : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "NOTA_ENTRADA", "SERIE", "DATA_ENTRADA", "VALOR_TOTAL",
                              "SITUACAO", "RAZAO_SOCIAL", "CHAVE_ACESSO_NFE"}) {
        TcxGridColumn* c = view.CreateColumn(QStringLiteral("col") + QString::fromLatin1(field));
        c->SetFieldName(QString::fromLatin1(field));
        c->SetCaption(QString::fromLatin1(field));
        c->SetWidth(90);
    }
    view.DataController()->SetDataSource(&lista.ds);
    grid->SetView(&view);
    f.show();
    size_t heldPerRow = 0;
    for (auto _ : state) {
        // Closed before the heap is sampled, so the previous iteration's rows do not count in the
        // baseline. The close itself is timed too.
        lista.q.Close();
        const size_t before = mallinfo2().uordblks;
        lista.q.Open();
        // Sampled between opening and painting, and kept from the first iteration that gives a
        // nonzero figure. The integer division drops fractions of a byte.
        if (!heldPerRow)
            heldPerRow = (mallinfo2().uordblks - before) / size_t(state.range(0));
        // grab renders the form at once, without waiting for the event loop, so the painting falls
        // inside the timed iteration.
        QImage shot = f.grab().toImage();
        benchmark::DoNotOptimize(shot);
        if (view.ViewData()->RowCount() != state.range(0)) state.SkipWithError("not every row listed");
    }
    state.counters["rows"] = double(state.range(0));
    // Heap the open dataset holds per row (its values, with the grid's nodes once painted).
    state.counters["bytes_per_row"] = double(heldPerRow);
}
// Tenfold steps in size separate the cost that grows with the rows from the roughly fixed cost of
// painting one screen.
BENCHMARK(BM_GridOpenToFirstPaint)->Arg(bench::sized(1000))->Arg(bench::sized(10000))->Arg(bench::sized(100000))->Unit(benchmark::kMillisecond);

} // namespace
