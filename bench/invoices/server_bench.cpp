// The embedded file and a PostgreSQL server side by side in one run: the invoice list's statement
// from its prepare to the first row over a plant's invoices, and an UPDATE of 50 000 rows.
//
// The server is the tests' (scripts/pg_cluster.sh start build, or KORVEL_TEST_PG); each case makes
// a database of its own there. Arg "server": 0 the embedded file, 1 the server.
#include "bench/bench_apoio.h"
#include "bench/smoke.h"
#include "database/database.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "module/U_Modulo.h"
#include "platform/data/query.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/oracle/plsql.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

#include "tests/support/test_server.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

using namespace korvel;

namespace {

using bench::kHoje;

QApplication& app() { return bench::app("bench_server"); }

// The invoices' rows: spread over three years and two companies, most of those older than a week
// closed. `g` numbers them from 1 to `count`; each engine writes the same rows in its own SQL.
struct Invoices {
    static QString file(int count)
    {
        const QString n = QString::number(count);
        const QString idade = QStringLiteral("((g.i * 1095) / %1)").arg(n);
        return QStringLiteral(
                   "WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < %1)"
                   " INSERT INTO \"KORVEL_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SENHA,"
                   "  CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, ORIGEM, SITUACAO,"
                   "  SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, ID_MODELO_DOCUMENTO_EFD, CHAVE_ACESSO_NFE, IMPORTADA)"
                   " SELECT 100000 + g.i, 1 + g.i % 2, 100000 + g.i, '1', 'NFe', 100000 + g.i, 10 + g.i % 4,"
                   "  %3 - %2 - 1, %3 - %2, (g.i % 5000) * 10.5, (g.i % 5000) * 10.5, 'M',"
                   "  CASE WHEN %2 < 7 THEN CASE g.i % 3 WHEN 0 THEN 'A' WHEN 1 THEN 'D' ELSE 'V' END"
                   "       WHEN g.i % 10 < 8 THEN 'F' WHEN g.i % 10 = 8 THEN 'C' ELSE 'A' END,"
                   "  1 + g.i % 2, 1, 1, '5224' || printf('%040d', g.i), g.i % 2 FROM g;"
                   " INSERT INTO \"KORVEL_NFE.HISTORICO_MANIFESTO\" (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO)"
                   " SELECT SEQUENCIAL_NOTA_ENTRADA, CHAVE_ACESSO_NFE, 'CC', DATA_ENTRADA FROM \"KORVEL_MAT.NOTA_ENTRADA\""
                   " WHERE SEQUENCIAL_NOTA_ENTRADA > 100000")
            .arg(n, idade, QString::number(kHoje));
    }
    static QString server(int count)
    {
        const QString n = QString::number(count);
        const QString idade = QStringLiteral("((g::bigint * 1095) / %1)").arg(n);
        const QString dia = QStringLiteral("(timestamp '1899-12-30' + (%1 - %2) * interval '1 day')").arg(QString::number(kHoje), idade);
        return QStringLiteral(
                   "INSERT INTO \"KORVEL_MAT\".\"NOTA_ENTRADA\" (\"SEQUENCIAL_NOTA_ENTRADA\", \"CODIGO_EMPRESA\", \"NOTA_ENTRADA\", \"SERIE\","
                   "  \"ESPECIE\", \"SENHA\", \"CODIGO_FORNECEDOR\", \"DATA_EMISSAO\", \"DATA_ENTRADA\", \"TOTAL_PRODUTOS\", \"VALOR_TOTAL\","
                   "  \"ORIGEM\", \"SITUACAO\", \"SEQUENCIAL_CATEGORIA_ENTRADA\", \"CODIGO_INDICE\", \"ID_MODELO_DOCUMENTO_EFD\","
                   "  \"CHAVE_ACESSO_NFE\", \"IMPORTADA\")"
                   " SELECT 100000 + g, 1 + g % 2, 100000 + g, '1', 'NFe', 100000 + g, 10 + g % 4,"
                   "  %3 - interval '1 day', %3, (g % 5000) * 10.5, (g % 5000) * 10.5, 'M',"
                   "  CASE WHEN %2 < 7 THEN CASE g % 3 WHEN 0 THEN 'A' WHEN 1 THEN 'D' ELSE 'V' END"
                   "       WHEN g % 10 < 8 THEN 'F' WHEN g % 10 = 8 THEN 'C' ELSE 'A' END,"
                   "  1 + g % 2, 1, 1, '5224' || lpad(g::text, 40, '0'), g % 2 FROM generate_series(1, %1) g;"
                   " INSERT INTO \"KORVEL_NFE\".\"HISTORICO_MANIFESTO\" (\"ID_HISTORICO_MANIFESTO\", \"CHAVE_ACESSO\", \"EVENTO\", \"DATA_EVENTO\")"
                   " SELECT \"SEQUENCIAL_NOTA_ENTRADA\", \"CHAVE_ACESSO_NFE\", 'CC', \"DATA_ENTRADA\" FROM \"KORVEL_MAT\".\"NOTA_ENTRADA\""
                   " WHERE \"SEQUENCIAL_NOTA_ENTRADA\" > 100000;"
                   // The demo's statistics come with its copy: only the two tables written here are new.
                   " ANALYZE \"KORVEL_MAT\".\"NOTA_ENTRADA\", \"KORVEL_NFE\".\"HISTORICO_MANIFESTO\"")
            .arg(n, idade, dia);
    }
};

// The demo database with `count` more invoices on the file or the server, attached to the module.
class Plant {
public:
    Plant(bool onServer, int count)
    {
        std::unique_ptr<oracle::Session> s;
        if (onServer) {
            // The demo of that day is loaded on the server once per run and kept there for every
            // program that copies it (the tests' own), and copied for each case.
            server_ = std::make_unique<test::ServerDatabase>(test::demoKey(kHoje + 0.4), [](const QString& uri) {
                database::openDatabase(uri, true, kHoje + 0.4);
            }, test::ServerDatabase::Kept::ByTheServer);
            database_ = database::openDatabase(server_->uri(), false).database;
            if (count > 0) database_->runServerScript(Invoices::server(count));
            s = database_->openSession(QStringLiteral("KORVEL"));
        } else {
            auto fresh = database::createFreshDatabase({true, QStringLiteral("KORVEL"), kHoje + 0.4});
            database_ = fresh.database;
            s = std::move(fresh.session);
            if (count > 0) {
                char* err = nullptr;
                if (sqlite3_exec(database_->handle(), Invoices::file(count).toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
                    throw std::runtime_error(err ? err : "seed");
                database_->analyze();
            }
        }
        s->setSysdate(kHoje + 0.4);
        s->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        s->commit();
        handle_ = oracle::handleForSession(std::move(s));
        session_ = oracle::sessionFromHandle(handle_);
        U_Modulo::InicializaModulo();
        U_Modulo::DBSync(handle_);
    }
    ~Plant()
    {
        U_Modulo::LibExit();
        U_Modulo::FinalizaModulo();
        korvel_ora_close(handle_);
    }
    oracle::Session& session() { return *session_; }

private:
    std::unique_ptr<test::ServerDatabase> server_;
    std::shared_ptr<oracle::Database> database_;
    korvel_ora_session* handle_ = nullptr;
    oracle::Session* session_ = nullptr;
};

// The list's statement as the screen runs it, with the binds of its default search and the rows
// it reads at first: prepared, executed and its first row read.
void BM_ListFirstRowsBesideFile(benchmark::State& state)
{
    app();
    const int count = bench::sized(int(state.range(1)));
    Plant plant(state.range(0) == 1, count);
    auto* f = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    f->Show();
    const QString sql = f->Q_Nota_Entrada->SQL().Text();
    std::map<QString, Variant> binds;
    {
        auto st = plant.session().prepare(sql);
        for (const QString& name : st->parameterNames())
            binds[name] = f->Q_Nota_Entrada->ParamByName(name)->Value();
    }
    // The screen reads its first rows and the rest as the clerk scrolls: the statement too.
    const int fetchRows = f->Q_Nota_Entrada->FetchRows();
    f->Q_Nota_Entrada->First();
    const Variant first = f->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value();
    f->Free();
    QApplication::processEvents();
    Variant got;
    for (auto _ : state) {
        auto st = plant.session().prepare(sql);
        for (const QString& name : st->parameterNames())
            st->bind(name, binds.at(name));
        st->setFetchRows(fetchRows);
        st->execute();
        if (st->next())
            got = st->value(st->columnIndex(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    }
    if (got.AsInteger() != first.AsInteger())
        state.SkipWithError("the statement's first row is not the list's");
}
BENCHMARK(BM_ListFirstRowsBesideFile)
    ->ArgNames({"server", "invoices"})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Args({0, 1000000})
    ->Args({1, 1000000})
    ->Unit(benchmark::kMillisecond);

// One UPDATE of 50 000 rows of a table of its own, committed.
void BM_Update50kRowsBesideFile(benchmark::State& state)
{
    const int rows = bench::sized(50000);
    std::unique_ptr<test::ServerDatabase> server;
    std::shared_ptr<oracle::Database> db;
    if (state.range(0) == 1) {
        server = std::make_unique<test::ServerDatabase>();
        db = oracle::Database::open(server->uri());
    } else {
        db = oracle::Database::open(QStringLiteral(":memory:"));
    }
    oracle::installPlsql(*db);
    auto s = db->openSession();
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.PARCELA_BENCH (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), SITUACAO VARCHAR2(1))"));
    s->commit();
    // The rows are not what is measured: each engine writes them its fastest way.
    if (server)
        db->runServerScript(QStringLiteral("INSERT INTO \"KORVEL_MAT\".\"PARCELA_BENCH\" (\"ID\", \"VALOR\", \"SITUACAO\")"
                                           " SELECT g, g * 1.5, 'A' FROM generate_series(1, %1) g").arg(rows));
    else
        s->execute(QStringLiteral("BEGIN FOR i IN 1 .. %1 LOOP INSERT INTO KORVEL_MAT.PARCELA_BENCH VALUES (i, i * 1.5, 'A'); END LOOP; END;").arg(rows));
    s->commit();
    int round = 0;
    for (auto _ : state) {
        s->execute(QStringLiteral("UPDATE KORVEL_MAT.PARCELA_BENCH SET VALOR = VALOR + :D, SITUACAO = 'F' WHERE ID > 0"), {{QStringLiteral("D"), ++round}});
        s->commit();
    }
    if (s->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.PARCELA_BENCH WHERE SITUACAO = 'F'")).AsInteger() != rows)
        state.SkipWithError("the UPDATE did not change every row");
}
BENCHMARK(BM_Update50kRowsBesideFile)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

} // namespace
