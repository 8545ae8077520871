// Every button a clerk can press, pressed: the module loaded with dlopen on the demo database as
// korvel-host starts it, the e-document manager played by a fake on 127.0.0.1. The sweep opens
// the incoming-invoice list and its tabs, the detail form of an invoice of each status with the
// forms it opens, the import tab's mapping form, the XML dialog, the manager on each view and the
// forms the host opens itself; it presses every visible, enabled button of each with the mouse
// and fails on refusals, errors and windows left open that are not in the lists below.
#include "fake_service.h"
#include "host_fixture.h"
#include "sweep.h"
#include "test_server.h"
#include "test_support.h"

#include "database/database.h"
#include "host/openers.h"
#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>
#include <QRadioButton>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace korvel::test::varredura;
using korvel::test::StartedModule;
using korvel::test::topLevel;

// Questions answered otherwise than "no": the sweep says yes where yes only goes on with the step.
const QList<Answer> kRespostas = {
    {QStringLiteral("Deseja visualizar"), QStringLiteral("Não")},
    {QStringLiteral("Dados alterados"), QStringLiteral("Não")},
};

// Refusals of steps left unfinished on purpose, each with its reason.
const QList<Accepted> kInacabados = {
    {QStringLiteral("F_eDoc:MDFe"), QStringLiteral("btnInutiliza"), QStringLiteral("Falta Desenvolver!"),
     QStringLiteral("on the MDF-e view the disabling action only warns \"Falta Desenvolver!\": no disabling of MDF-e "
                    "numbers was ever written for it")},
};

// Refusals of steps another open issue builds; the list shrinks as they land.
const QList<Accepted> kPendentes = {
};

// Error boxes that are the right answer to the press: a check of a blank record the clerk has
// not filled in, or the fake manager's empty replies (it answers every request with no text).
const QList<Accepted> kErrosCertos = {
    {QStringLiteral("F_eDoc:Ordem de Compra"), QStringLiteral("btnEnvia"), QStringLiteral("envie primeiro a Nota de Entrada e depois a Nota de Devolução"),
     QStringLiteral("the order's entry and its return are ticked together: the entry goes first")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("B_Novo"), QStringLiteral("Informe o Fornecedor"),
     QStringLiteral("another new invoice is asked for while the new one is still blank")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("B_Novo"), QStringLiteral("Data de Emissão deve ser preenchida"),
     QStringLiteral("another new invoice is asked for while the new one is still blank")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("B_Grava"), QStringLiteral("Informe o Fornecedor"),
     QStringLiteral("a new invoice has no supplier yet")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("b_add_item"), QStringLiteral("Informe o Fornecedor"),
     QStringLiteral("a new invoice has no supplier yet")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("b_add_ordem"), QStringLiteral("Informe o Fornecedor"),
     QStringLiteral("a new invoice has no supplier yet")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("b_conferir_nota"), QStringLiteral("Data de Emissão deve ser preenchida"),
     QStringLiteral("a new invoice has no issue date yet")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("btnAdicionaOrdemAbastecimento"), QStringLiteral("Informe o Fornecedor"),
     QStringLiteral("a new invoice has no supplier yet")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("btnAdicionaOc"), QStringLiteral("Informe o Fornecedor"),
     QStringLiteral("a new invoice has no supplier yet")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("B_Grava"), QStringLiteral("Fornecedor encontra-se inativado"),
     QStringLiteral("the demo's cancelled invoices are of a supplier deactivated since: the supplier rule refuses them")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("B_Novo"), QStringLiteral("Fornecedor encontra-se inativado"),
     QStringLiteral("the demo's cancelled invoices are of a supplier deactivated since: the supplier rule refuses them")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("b_conferir_nota"), QStringLiteral("Fornecedor encontra-se inativado"),
     QStringLiteral("the demo's cancelled invoices are of a supplier deactivated since: the supplier rule refuses them")},
    {QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), QStringLiteral("btnPreview"), QStringLiteral("não devolveu o endereço do DANFE"),
     QStringLiteral("the fake manager gives no DANFE address")},
    {QStringLiteral("F_Nota_Entrada_Impressao"), QStringLiteral("B_OK"), QStringLiteral("Cliente não cadastrado"),
     QStringLiteral("the print dialog is confirmed before a client is typed")},
    {QStringLiteral("F_Login_Confirmacao"), QStringLiteral("B_OK"), QStringLiteral("Senha e usuário não combinam"),
     QStringLiteral("the confirmation is pressed without a password typed")},
    {QStringLiteral("F_Rel_Nota_Entrada_Unica"), QStringLiteral("B_Visualiza"), QStringLiteral("A empresa destino deve ser informada"),
     QStringLiteral("the report is asked for before its company is chosen")},
    {QStringLiteral("F_Rel_Nota_Entrada_Unica"), QStringLiteral("B_Imprime"), QStringLiteral("A empresa destino deve ser informada"),
     QStringLiteral("the report is asked for before its company is chosen")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("key *"), QStringLiteral("Fornecedor encontra-se inativado"),
     QStringLiteral("the demo's cancelled invoices are of a supplier deactivated since (the form's keys Ctrl+S, Ins)")},
    {QStringLiteral("F_Rel_Nota_Entrada_Unica"), QStringLiteral("key *"), QStringLiteral("A empresa destino deve ser informada"),
     QStringLiteral("the report is asked for by its key (Ctrl+L, Ctrl+P) before its company is chosen")},
    {QStringLiteral("F_FiltroGlobal"), QStringLiteral("SpeedButton12"), QStringLiteral("Selecione um campo disponível"),
     QStringLiteral("the filter's add button is pressed with no field chosen")},
    {QStringLiteral("F_eDoc:NFe"), QStringLiteral("btnPreview"), QStringLiteral("um endereço que não é do seu servidor"),
     QStringLiteral("the fake manager gives no DANFE address")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("tab \"Financeiro\""), QStringLiteral("Fornecedor encontra-se inativado"),
     QStringLiteral("the demo's cancelled invoices are of a supplier deactivated since: the supplier rule refuses them")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("b_add_vencimento"), QStringLiteral("Fornecedor encontra-se inativado"),
     QStringLiteral("the demo's cancelled invoices are of a supplier deactivated since: the supplier rule refuses them")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("b_adiciona_tributacao"), QStringLiteral("Informe a Natureza de Operação"),
     QStringLiteral("a tax row is asked for before the invoice's nature of operation is typed")},
    // The same steps chosen from the grids' context menus.
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("menu *"), QStringLiteral("Informe o Fornecedor"),
     QStringLiteral("a step of a new invoice chosen from a grid's menu while it has no supplier yet")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("menu *"), QStringLiteral("Data de Emissão deve ser preenchida"),
     QStringLiteral("a step of a new invoice chosen from a grid's menu while it has no issue date yet")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("SpeedButton8"), QStringLiteral("Informe o Fornecedor"),
     QStringLiteral("a new invoice has no supplier yet")},
    {QStringLiteral("F_Titulo_Pagar_Detalhe"), QStringLiteral("*"), QStringLiteral("Informe o Fornecedor!"),
     QStringLiteral("the payee of a new title (the form's menu \"Novo\") is asked for before its supplier")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("b_conferir_nota"), QStringLiteral("já passaram por aprovação financeira"),
     QStringLiteral("a closed demo invoice whose titles were approved is not reopened (met when the detail forms are swept first)")},
    {QStringLiteral("F_Titulo_Pagar_Detalhe"), QStringLiteral("*"), QStringLiteral("Fornecedor inexistente ou inativo"),
     QStringLiteral("a new title (the form's menu \"Novo\") has no supplier yet")},
    {QStringLiteral("F_Titulo_Pagar_Detalhe"), QStringLiteral("*"), QStringLiteral("Numero do Titulo Precisa Ser Preenchido"),
     QStringLiteral("a new title (the form's menu \"Novo\") has no number yet")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("menu grd_Titulo_Pagar: \"Adiciona\""), QStringLiteral("Fornecedor encontra-se inativado"),
     QStringLiteral("the demo's cancelled invoices are of a supplier deactivated since (the titles' menu)")},
    {QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), QStringLiteral("menu grd_Tributacao: \"Adiciona\""), QStringLiteral("Informe a Natureza de Operação"),
     QStringLiteral("a tax row is asked for (the taxes' menu) before the invoice's nature of operation is typed")},
};

// Faults the sweep found that are not mended yet, each with who mends it; the list shrinks as
// they are.
const QList<Accepted> kDefeitosAbertos = {
};

class Varredura : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = std::make_unique<QString>(korvel::test::freshTempDir(QStringLiteral("sweep_home")));
        homeEnv = std::make_unique<korvel::test::ScopedEnv>("HOME", home->toLocal8Bit().constData());
        // The manager's requests end quickly on the fake; nothing is printed on a real printer.
        timeoutEnv = std::make_unique<korvel::test::ScopedEnv>("KORVEL_EDOC_TIMEOUT_MS", "600");
        cupsEnv = std::make_unique<korvel::test::ScopedEnv>("CUPS_SERVER", "127.0.0.1:9");
        const QString data = QDir(*home).filePath(QStringLiteral(".local/share/korvel"));
        QDir().mkpath(data);
        host::Options o;
        QString message;
        const QStringList args = QStringList{QStringLiteral("korvel-host")} + korvel::test::mainJobArguments(data);
        ASSERT_TRUE(host::ParseOptions(args, o, message)) << message.toStdString();
        // The same sweep on a plant's database server: a copy of the demo of the clock's day that
        // the run keeps on the server (the clerk's day proves --demo into an empty database), which
        // --demo then opens as it is.
        if (qgetenv("KORVEL_SWEEP_ON") == "server") {
            if (korvel::test::serverTurnedOff())
                GTEST_SKIP() << "KORVEL_TEST_PG=off";
            server = std::make_unique<korvel::test::ServerDatabase>(korvel::test::demoKey(std::nullopt), [](const QString& uri) {
                korvel::database::openDatabase(uri, true);
            }, korvel::test::ServerDatabase::Kept::ByTheServer);
            o.database = server->uri();
        }
        o.modal = false;
        options = o;
        qApp->setProperty("korvelWindowsDriven", true);
        manager = std::make_unique<korvel::test::FakeService>();
        manager->SetDefaultReply(korvel::test::CannedReply{200, "", "text/plain"});
        module = std::make_unique<StartedModule>();
        ASSERT_TRUE(module->Start(o, message)) << message.toStdString();
        oracle::Session* s = module->Session();
        // The demo's own manager settings stay; only where the manager is changes to the fake.
        for (int empresa : {1, 2}) {
            const std::vector<std::pair<QString, korvel::Variant>> onde{{QStringLiteral("E"), double(empresa)}, {QStringLiteral("P"), QString::number(manager->Port())}};
            if (s->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = :E"),
                               {{QStringLiteral("E"), empresa}}).AsInteger() == 0)
                s->execute(QStringLiteral("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA) VALUES (:E)"), {{QStringLiteral("E"), empresa}});
            s->execute(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = :P, EDOC_GRUPO = 'frigorifico',"
                                      " EDOC_USUARIO = 'fiscal', EDOC_SENHA = 'segredo', EDOC_DELIMITADOR = '|', XML_HOST = '127.0.0.1',"
                                      " XML_PORTA = :P, XML_GRUPO = 'frigorifico', XML_USUARIO = 'fiscal', XML_SENHA = 'segredo'"
                                      " WHERE CODIGO_EMPRESA = :E"),
                       onde);
        }
        s->commit();
        sweeper = std::make_unique<Sweeper>(kRespostas, kInacabados, kPendentes, kErrosCertos + kDefeitosAbertos);
        // Each view of the manager is pictured as it opens, with its demo documents ticked.
        shots = std::make_unique<korvel::test::Screenshots>(server ? QStringLiteral("sweep_server") : QStringLiteral("sweep"));
        sweeper->onNewForm = [](QWidget* w, const QString& nome) {
            if (nome.startsWith(QLatin1String("F_eDoc:")))
                shots->Take(w, QStringLiteral("gerenciador_") + nome.mid(7).toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
        };
        relogio.start();
        module->module.Ex_F_Nota_Entrada_Novo(nullptr, false);
    }
    static void TearDownTestSuite()
    {
        // The lists are checked whole only when every part of the sweep ran.
        todas = feitas == 5;
        if (sweeper) {
            std::printf("sweep figures (%lld ms):\n", static_cast<long long>(relogio.elapsed()));
            for (const QString& l : sweeper->Figures())
                std::printf("  %s\n", qPrintable(l));
            // A refusal that another issue was to remove and that no longer comes leaves its list;
            // the accepted errors of blank records are told when they did not come this run.
            if (todas)
                for (const QString& l : sweeper->UnusedEntries()) {
                    if (l.startsWith(QLatin1String("pending:")))
                        ADD_FAILURE() << "a refusal of the sweep's second list no longer happens: " << l.toStdString();
                    else if (!l.startsWith(QLatin1String("unfinished:")))
                        std::printf("  not met this run: %s\n", qPrintable(l));
                }
            std::printf("  steps left unfinished on purpose:\n");
            for (const Accepted& a : kInacabados)
                std::printf("    %s / %s: %s\n", qPrintable(a.window), qPrintable(a.control), qPrintable(a.reason));
            std::printf("  faults found and not mended yet:\n");
            for (const Accepted& a : kDefeitosAbertos)
                std::printf("    %s / %s: %s\n", qPrintable(a.window), qPrintable(a.control), qPrintable(a.reason));
            std::printf("  refusals another issue removes:\n");
            for (const Accepted& a : kPendentes)
                std::printf("    %s / %s: %s\n", qPrintable(a.window), qPrintable(a.control), qPrintable(a.reason));
        }
        if (QWidget* l = topLevel("F_Nota_Entrada_Novo"))
            l->close();
        sweeper.reset();
        shots.reset();
        module.reset();
        server.reset();
        manager.reset();
        qApp->setProperty("korvelWindowsDriven", QVariant());
        cupsEnv.reset();
        timeoutEnv.reset();
        homeEnv.reset();
    }
    void SetUp() override { inicio = int(sweeper->Outcomes().size()); }
    // The failures of this test's presses, a line each.
    QStringList falhas() const { return sweeper->Failures(inicio); }

    static QWidget* lista() { return topLevel("F_Nota_Entrada_Novo"); }
    static QTableView* grade(QWidget* janela, const char* nome)
    {
        QWidget* g = janela->findChild<QWidget*>(QString::fromLatin1(nome));
        return g ? g->findChild<QTableView*>() : nullptr;
    }
    static int linhaDe(QTableView* t, const QString& titulo, const QString& valor)
    {
        QAbstractItemModel* m = t->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == titulo)
                for (int r = 0; r < m->rowCount(); ++r)
                    if (m->index(r, c).data().toString() == valor)
                        return r;
        return -1;
    }
    static void clica(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    static void abreAba(QTabWidget* abas, int i) { QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(i).center()); }
    static void digitaData(QWidget* janela, const char* nome, const QDate& dia)
    {
        auto* e = janela->findChild<QLineEdit*>(QString::fromLatin1(nome));
        ASSERT_NE(e, nullptr) << nome;
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, dia.toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // Calls an export of the module as the host's menu does, under the sweep's guard.
    static void abrePeloHost(const QString& nome, const QList<double>& chaves, int depth)
    {
        const host::Opener* opener = host::FindOpener(nome);
        ASSERT_NE(opener, nullptr) << nome.toStdString();
        QString message;
        bool exportado = true;
        QString excecao;
        sweeper->Press(QStringLiteral("host"), QString::fromLatin1(opener->symbol), depth, [&] {
            try {
                exportado = host::Open(module->module.library, module->handle, *opener, 1, chaves, message);
            } catch (const std::exception& e) {
                excecao = QString::fromUtf8(e.what());
            }
        });
        if (!excecao.isEmpty())
            sweeper->Record(Outcome{QStringLiteral("host"), QString::fromLatin1(opener->symbol), Kind::Error,
                                    QStringLiteral("exception reached the host: ") + excecao});
        if (!exportado)
            sweeper->Record(Outcome{QStringLiteral("host"), QString::fromLatin1(opener->symbol), Kind::Refusal, message});
    }

    static std::unique_ptr<QString> home;
    static std::unique_ptr<korvel::test::ScopedEnv> homeEnv, timeoutEnv, cupsEnv;
    static std::unique_ptr<korvel::test::FakeService> manager;
    static std::unique_ptr<StartedModule> module;
    static std::unique_ptr<korvel::test::ServerDatabase> server;
    static std::unique_ptr<Sweeper> sweeper;
    static std::unique_ptr<korvel::test::Screenshots> shots;
    static host::Options options;
    static QElapsedTimer relogio;
    static int feitas;
    static bool todas;
    int inicio = 0;
};
std::unique_ptr<QString> Varredura::home;
std::unique_ptr<korvel::test::ScopedEnv> Varredura::homeEnv, Varredura::timeoutEnv, Varredura::cupsEnv;
std::unique_ptr<korvel::test::FakeService> Varredura::manager;
std::unique_ptr<StartedModule> Varredura::module;
std::unique_ptr<korvel::test::ServerDatabase> Varredura::server;
std::unique_ptr<Sweeper> Varredura::sweeper;
std::unique_ptr<korvel::test::Screenshots> Varredura::shots;
host::Options Varredura::options;
QElapsedTimer Varredura::relogio;
int Varredura::feitas = 0;
bool Varredura::todas = false;

// The list on each of its visible tabs: every toolbar button and every button of the tab, and
// what they open one level down. "Sair" is left for the end of the day.
TEST_F(Varredura, TheListOnEachOfItsTabs)
{
    QWidget* l = lista();
    ASSERT_NE(l, nullptr);
    auto* abas = l->findChild<QTabWidget*>(QStringLiteral("pgPrincipal"));
    ASSERT_NE(abas, nullptr);
    for (int i = 0; i < abas->count(); ++i) {
        if (!abas->isTabVisible(i))
            continue;
        abreAba(abas, i);
        const QString aba = QStringLiteral("F_Nota_Entrada_Novo:") + abas->widget(i)->objectName();
        sweeper->Sweep(l, aba, 1, {}, {QStringLiteral("B_Sair")}, [] { return lista(); });
        ASSERT_NE(lista(), nullptr) << "the list closed";
    }
    abreAba(abas, 0);
    ++feitas;
    EXPECT_TRUE(falhas().isEmpty()) << falhas().join(QLatin1Char('\n')).toStdString();
}

// The detail form of an invoice of each status of the demo, opened with a double click on its
// row, every button of it pressed and the forms they open gone through: the item editor, the
// payable titles and their modality window among them.
TEST_F(Varredura, TheDetailFormOfAnInvoiceOfEachStatus)
{
    QWidget* l = lista();
    ASSERT_NE(l, nullptr);
    // Every status shown.
    for (QCheckBox* c : l->findChildren<QCheckBox*>())
        if ((c->objectName().startsWith(QLatin1String("Ckb")) || c->objectName().startsWith(QLatin1String("Chk"))) && c->isVisible()
            && c->isEnabled() && !c->isChecked())
            clica(c);
    clica(l->findChild<QWidget*>(QStringLiteral("btnLocaliza")));
    QTableView* t = grade(l, "grd_NotasEntrada");
    ASSERT_NE(t, nullptr);
    oracle::Session* s = module->Session();
    std::unique_ptr<oracle::Statement> q = s->prepare(QStringLiteral(
        "SELECT SITUACAO, MIN(NOTA_ENTRADA) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 GROUP BY SITUACAO ORDER BY 1"));
    q->execute();
    QList<QPair<QString, QString>> porSituacao;
    while (q->next())
        porSituacao << qMakePair(q->value(0).AsString(), q->value(1).AsString());
    ASSERT_GE(porSituacao.size(), 5) << "the demo holds invoices of every status";
    for (const auto& [situacao, numero] : porSituacao) {
        SCOPED_TRACE(situacao.toStdString());
        const int linha = linhaDe(t, QStringLiteral("Documento"), numero);
        ASSERT_GE(linha, 0) << numero.toStdString();
        const QPoint p = t->visualRect(t->model()->index(linha, 5)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
        // The open invoice's form goes two levels down (its item editor, its titles and their
        // modality); the others one (the windows their buttons open are answered and closed).
        const int depth = situacao == QLatin1String("A") ? 2 : 1;
        sweeper->Press(QStringLiteral("F_Nota_Entrada_Novo"), QStringLiteral("invoice %1 (%2)").arg(numero, situacao), depth,
                       [t, p] { QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p); });
    }
    for (QCheckBox* c : l->findChildren<QCheckBox*>())
        if (c->objectName() == QLatin1String("CkbFechadas") || c->objectName() == QLatin1String("CkbCanceladas")
            || c->objectName() == QLatin1String("CkbDenegadas"))
            if (c->isChecked())
                clica(c);
    clica(l->findChild<QWidget*>(QStringLiteral("btnLocaliza")));
    ++feitas;
    EXPECT_TRUE(falhas().isEmpty()) << falhas().join(QLatin1Char('\n')).toStdString();
}

// The import tab with Minuano's NF-e ticked: its buttons, the mapping form of the current
// versions and what that form opens.
TEST_F(Varredura, TheImportTabAndTheMappingForm)
{
    QWidget* l = lista();
    ASSERT_NE(l, nullptr);
    auto* abas = l->findChild<QTabWidget*>(QStringLiteral("pgPrincipal"));
    abreAba(abas, 1);
    digitaData(l, "edtEmissaoInicial", QDate::currentDate().addDays(-7));
    clica(l->findChild<QWidget*>(QStringLiteral("btnLocaliza")));
    QTableView* t = grade(l, "grd_ImportacaoXml");
    ASSERT_NE(t, nullptr);
    const int linha = linhaDe(t, QStringLiteral("Documento"), QStringLiteral("9123"));
    ASSERT_GE(linha, 0);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 3)).center());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 0)).center());
    sweeper->Press(QStringLiteral("F_Nota_Entrada_Novo:tsImportacaoXML"), QStringLiteral("b_importa_nota (9123)"), 2,
                   [l] { clica(l->findChild<QWidget*>(QStringLiteral("b_importa_nota"))); });
    abreAba(abas, 0);
    ++feitas;
    EXPECT_TRUE(falhas().isEmpty()) << falhas().join(QLatin1Char('\n')).toStdString();
}

// The manager on each of its views, opened as the enterprise system's menu opens it, on demo
// documents (ticked as the view opens them); the XML dialog, the boleto dialog, the payables list
// and the trip-monitoring form the same way.
TEST_F(Varredura, TheFormsTheHostOpens)
{
    struct Caso {
        const char* opener;
        QList<double> chaves;
    };
    const Caso casos[] = {
        {"nfe", {1}},
        {"cte", {9601, 9602, 9603, 9604, 9605, 9606}},
        {"viagem", {9611}},
        {"mdfe", {9701, 9702}},
        {"nfse", {9851, 9852, 9853}},
        {"romaneio", {9970}},
        {"ordem-compra", {9790}},
        {"xml", {}},
        {"boleto", {9701}},
        {"titulos", {}},
        {"monitoramento", {9901}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opener);
        abrePeloHost(QString::fromLatin1(c.opener), c.chaves, 2);
    }
    ++feitas;
    EXPECT_TRUE(falhas().isEmpty()) << falhas().join(QLatin1Char('\n')).toStdString();
}

// The XML dialog with a CT-e 2.00 file typed as the clerk types its path: "Importa" opens the
// mapping form of the older layouts, whose buttons are pressed in turn.
TEST_F(Varredura, TheXmlDialogAndTheOlderMappingForm)
{
    const QString arquivo = korvel::test::fixturePath(QStringLiteral("de_para_v2/rodosul_cte200_2301.xml"));
    ASSERT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();
    QStringList vistos;
    korvel::test::whenModal([&vistos, arquivo](QWidget* d) {
        vistos << d->objectName();
        // "CTe" in the document kind, the file's path typed into the key's edit.
        for (QRadioButton* r : d->findChildren<QRadioButton*>())
            if (r->text().remove('&') == QLatin1String("CTe") && r->isVisible())
                clica(r);
        auto* caminho = d->findChild<QLineEdit*>(QStringLiteral("edt_ChaveAcesso"));
        ASSERT_NE(caminho, nullptr);
        caminho->setFocus();
        QTest::keyClick(caminho, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(caminho, arquivo);
        QTest::keyClick(caminho, Qt::Key_Tab);
        QPointer<QWidget> importa = d->findChild<QWidget*>(QStringLiteral("B_Importa"));
        ASSERT_NE(importa.data(), nullptr);
        sweeper->Press(QStringLiteral("F_Dados_XML_Novo"), QStringLiteral("B_Importa (CT-e 2.00)"), 1, [importa] {
            if (importa)
                clica(importa);
        });
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        if (korvel::test::modalWindow() == d)
            d->close();
    });
    const host::Opener* opener = host::FindOpener(QStringLiteral("xml"));
    ASSERT_NE(opener, nullptr);
    QString message;
    EXPECT_TRUE(host::Open(module->module.library, module->handle, *opener, 1, {}, message)) << message.toStdString();
    EXPECT_EQ(vistos, QStringList{QStringLiteral("F_Dados_XML_Novo")});
    QStringList abertos;
    for (const Outcome& o : sweeper->Outcomes().mid(inicio))
        if (o.kind == Kind::Form)
            abertos << o.text;
    EXPECT_TRUE(abertos.contains(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V2_Novo"))) << abertos.join(' ').toStdString();
    ++feitas;
    EXPECT_TRUE(falhas().isEmpty()) << falhas().join(QLatin1Char('\n')).toStdString();
}

} // namespace
