// An NF-e of 100 items imported from the invoice list's import tab on the demo database: the mapping
// form bound to the document, its items matched under the category, "&Importar" pressed, the
// invoice written and closed by the detail form, to the success message and the detail form open.
// What is timed is the press of the tab's import button to the detail form; collecting the
// document and marking it on the tab are not. The save alone and the matching alone are counted
// apart (milliseconds per document).
//
// The supplier is a known one: each of its 100 codes was learnt by an earlier import, and its CFOP
// and tax codes are mapped in the category, so nothing is left for the clerk but the entry date
// and the category.
//
// Arg "server": 0 the embedded file, 1 a database of the tests' PostgreSQL server (scripts/pg_cluster.sh
// start build, or KORVEL_TEST_PG), the same road beside the file in one run.
#include "bench/bench_apoio.h"
#include "database/database.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "module/U_Modulo.h"
#include "platform/data/query.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"
#include "tests/support/test_server.h"
#include "tests/xml_import/documentos_xml.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/textos_de_para.h"
#include "xml_import/textos_gravacao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <benchmark/benchmark.h>

using namespace korvel;
namespace doc = korvel::test::documentos;

namespace {

using bench::kHoje;

constexpr int kItens = 100;

QApplication& app() { return bench::app("bench_xml_import"); }

// The demo database (its units of measure included) with 100 packaging materials the supplier
// sells, attached as the host does: on the embedded file, or on a database of its own on the
// server, loaded there as a plant loads it once.
class Plant {
public:
    explicit Plant(bool onServer)
    {
        std::unique_ptr<oracle::Session> s;
        if (onServer) {
            // The demo of that day as the run keeps it on the server (loaded once for every
            // program that copies it), not loaded again for each case.
            server_ = std::make_unique<test::ServerDatabase>(test::demoKey(kHoje + 0.4), [](const QString& uri) {
                database::openDatabase(uri, true, kHoje + 0.4);
            }, test::ServerDatabase::Kept::ByTheServer);
            database_ = database::openDatabase(server_->uri(), false).database;
            s = database_->openSession(QStringLiteral("KORVEL"));
        } else {
            auto fresh = database::createFreshDatabase();
            database_ = fresh.database;
            s = std::move(fresh.session);
        }
        handle_ = oracle::handleForSession(std::move(s));
        session_ = oracle::sessionFromHandle(handle_);
        U_Modulo::InicializaModulo();
        session_->setSysdate(kHoje + 0.4);
        if (!onServer) database::loadDemo(*session_);
        session_->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        seed();
        session_->commit();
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
    void seed()
    {
        oracle::Session& s = *session_;
        // The mappings of earlier imports decide the taxes, and the company's 000 is the taxed code.
        s.execute(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL"));
        s.execute(QStringLiteral("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_TRIBUTACAO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'"));
        // Materials 7001 to 7100, rolls bought in boxes of 6, stocked in the main warehouse, each
        // known by the supplier's code PLT-<digits>, as the document names them.
        for (int m = 7001; m < 7001 + kItens; ++m) {
            const Variant mat(m);
            s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, DESCRICAO, TIPO_MATERIAL, CODIGO_UNIDADE_MEDIDA,"
                                     " UTILIZA_LOTE_VALIDADE, APLICACAO_DIRETA, ATIVO, CODIGO_ALMOXARIFADO)"
                                     " VALUES (:M, 'Filme ' || :M, 'Filme estirável ' || :M, 'EM', 'RL', 0, 0, 1, 1)"),
                      {{"M", mat}});
            s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO,"
                                     " FATOR_CONVERSAO_COMPRA) VALUES (:M, 'RL', 1, 1)"),
                      {{"M", mat}});
            s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO,"
                                     " FATOR_CONVERSAO_COMPRA) VALUES (:M, 'CX', 6, 6)"),
                      {{"M", mat}});
            s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, :M, 1)"),
                      {{"M", mat}});
            s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
                                     " VALUES (:M, 11, :C)"),
                      {{"M", mat}, {"C", QStringLiteral("PLT-%1").arg(m)}});
        }
    }

    std::unique_ptr<test::ServerDatabase> server_;
    std::shared_ptr<oracle::Database> database_;
    korvel_ora_session* handle_ = nullptr;
    oracle::Session* session_ = nullptr;
};

// The supplier's NF-e number `numero`: 100 items of 10 boxes at 62.50, three duplicates.
doc::NFe documento(int numero)
{
    doc::NFe d;
    d.numero = numero;
    d.itens.clear();
    for (int i = 0; i < kItens; ++i)
        d.itens.push_back({QStringLiteral("PLT-%1").arg(7001 + i), QStringLiteral("Filme stretch %1").arg(7001 + i), QStringLiteral("39201099"),
                           QStringLiteral("6101"), QStringLiteral("CX"), QStringLiteral("10.0000"), QStringLiteral("62.5000000000"),
                           QStringLiteral("625.00")});
    d.vProd = d.vNF = QStringLiteral("62500.00");
    d.duplicatas = {{"001", "2026-02-12", "20000.00"}, {"002", "2026-03-14", "20000.00"}, {"003", "2026-04-13", "22500.00"}};
    return d;
}

// The document handed over by the tax authority, collected for company 1.
void coleta(oracle::Session& s, const doc::NFe& d)
{
    const Variant id(d.numero);
    s.execute(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CHAVE_ACESSO, CODIGO_EMPRESA, SITUACAO_NFE,"
                             " ESPECIE, SERIE, NNF, CNPJ_EMITENTE, DATA_EMISSAO, HANDLE, NSU, CIENCIAOPERACAO_CONFIRMADA, IGNORAR_IMPORTACAO)"
                             " VALUES (:ID, :C, 1, 'AUTORIZADA', 'NFE', '1', :ID, :CNPJ, TRUNC(SYSDATE) - 2, :ID, :ID, 'S', 0)"),
              {{"ID", id}, {"C", d.chave()}, {"CNPJ", d.cnpjEmitente}});
    s.execute(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_XMLNFE (ID_MDEXMLNFE, CHAVE_ACESSO, ARQUIVO_XML) VALUES (:ID, :C, :X)"),
              {{"ID", id}, {"C", d.chave()}, {"X", d.xml()}});
    s.commit();
}

// The import tab over the last days with the document marked.
bool marca(invoices::TF_Nota_Entrada_Novo* f, const QString& chave)
{
    f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
    f->edtEmissaoInicial->SetDate(kHoje - 5);
    f->btnLocaliza->Click();
    if (!f->Q_ImportaXML->Locate(QStringLiteral("CHAVE"), Variant(chave)))
        return false;
    f->Q_ImportaXML->Edit();
    f->Q_ImportaXML->FieldByName(QStringLiteral("CHECK_XML"))->SetAsInteger(1);
    f->Q_ImportaXML->Post();
    return true;
}

// Set when a run did not end as the clerk's does: the program then exits with an error, so that
// a figure is never read off a road that stopped short.
bool falhou = false;

void falha(benchmark::State& state, const QString& motivo)
{
    falhou = true;
    const std::string texto = motivo.toStdString();
    state.SkipWithError(texto.c_str());
}

// What the close left on the invoice of the document: its status and any divergence found.
QString situacaoDoDocumento(oracle::Session& s, const QString& chave)
{
    const std::vector<std::pair<QString, Variant>> c{{QStringLiteral("C"), Variant(chave)}};
    QString texto = s.selectValue(QStringLiteral("SELECT NVL(MAX(SITUACAO), '-') FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :C"), c)
                        .AsString();
    auto st = s.prepare(QStringLiteral("SELECT D.DESCRICAO FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA D, KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = :C"));
    st->bind(QStringLiteral("C"), chave);
    st->execute();
    while (st->next())
        texto += QStringLiteral("; ") + st->value(0).AsString();
    return texto;
}

void BM_ImportNFe100Items(benchmark::State& state)
{
    app();
    ui::ApplyDesktopLook();
    Plant plant(state.range(0) == 1);
    QStringList erros;
    ui::SetApplicationExceptionHandler([&](QObject*, const std::exception& e) { erros << ui::ExceptionMessage(e); });
    ui::UiScript::SetFailureReporter([&](const QString& t) { erros << t; });

    auto* lista = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    lista->resize(1280, 720);
    lista->Show();
    double salvar = 0, casar = 0;
    int documentos = 0, numero = 20000;
    for (auto _ : state) {
        state.PauseTiming();
        // The forms the last import released go as the host's event loop lets them go between two
        // imports, with the statements they hold open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const doc::NFe d = documento(++numero);
        coleta(plant.session(), d);
        if (!marca(lista, d.chave())) {
            state.SkipWithError("the document is not on the import tab");
            break;
        }
        erros.clear();
        state.ResumeTiming();

        ui::UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](ui::TForm* t) {
            auto* m = qobject_cast<xml_import::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo*>(t);
            m->edt_Data->SetEditValue(Variant::FromDate(kHoje));
            m->edt_CategoriaEntrada->SetText(QStringLiteral("2"));
            QElapsedTimer relogio;
            relogio.start();
            ui::RunHandler(m, [m] { m->edt_CategoriaEntradaExit(m->edt_CategoriaEntrada); });
            casar += relogio.nsecsElapsed() / 1e6;
            relogio.restart();
            ui::RunHandler(m, [m] { m->B_GravaClick(m->B_Grava); });
            salvar += relogio.nsecsElapsed() / 1e6;
        });
        script.ExpectMessage(xml_import::txt_gravacao::Sucesso, ui::mrOk);
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [](ui::TForm* f) { f->SetModalResult(ui::mrCancel); });
        lista->b_importa_nota->Click();
        ++documentos;

        state.PauseTiming();
        if (script.Pending() != 0 || !erros.isEmpty()) {
            falha(state, QStringLiteral("the import did not end as the clerk's does: ") + erros.join(QLatin1Char('\n'))
                             + lista->redtResultado->Text());
            break;
        }
        // Every document of the run ends closed, or the figure says nothing.
        const QString situacao = situacaoDoDocumento(plant.session(), d.chave());
        if (situacao != QLatin1String("F")) {
            falha(state, QStringLiteral("document %1 did not end closed: %2").arg(d.numero).arg(situacao));
            break;
        }
        state.ResumeTiming();
    }
    const QString ultima = doc::NFe{documento(numero)}.chave();
    const int itens = plant.session()
                          .selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                                      " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CHAVE_ACESSO_NFE = :C"),
                                       {{"C", ultima}})
                          .AsInteger();
    const QString situacao = plant.session()
                                 .selectValue(QStringLiteral("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :C"), {{"C", ultima}})
                                 .AsString();
    if (!falhou && (itens != kItens || situacao != QLatin1String("F")))
        falha(state, QStringLiteral("the last document was not written in full and closed"));
    state.counters["items_written"] = itens;
    state.counters["save_ms"] = documentos ? salvar / documentos : 0;
    state.counters["match_ms"] = documentos ? casar / documentos : 0;
    lista->Free();
    QApplication::processEvents();
    ui::SetApplicationExceptionHandler({});
}
// The test run's smoke pass imports two documents on each engine, the second after the first's forms went.
BENCHMARK(BM_ImportNFe100Items)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qEnvironmentVariableIsSet("KORVEL_BENCH_SMOKE") ? 2 : 10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (falhou)
        std::fprintf(stderr, "bench_xml_import: FAILED, a document of the run did not end closed\n");
    return falhou ? 1 : 0;
}
