// A clerk's day through korvel-host as the main job starts it: the module loaded with dlopen on
// the demo database the main job makes (in a home folder of its own), driven with real key and
// mouse events on the real windows, with a screenshot at every step.
#include "fake_manager.h"
#include "fake_service.h"
#include "host_fixture.h"
#include "test_server.h"
#include "test_support.h"

#include "database/database.h"
#include "host/openers.h"
#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QTextEdit>
#include <QPdfWriter>
#include <QPainter>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QBuffer>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QTranslator>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <atomic>
#include <thread>
#include <memory>
#include <mutex>
#include <optional>

#include "tests/support/qstring_print.h"

namespace {

using korvel::test::Screenshots;
using korvel::test::StartedModule;
using korvel::test::topLevel;
using korvel::test::whenModal;

// A question answered as the clerk does: "Sim" (or "OK" where that is all it asks) clicked with
// the mouse; a window with neither is closed.
void simOuOk(QWidget* q)
{
    for (auto* b : q->findChildren<QAbstractButton*>())
        if (b->text().remove('&') == QStringLiteral("Sim") || b->text().remove('&') == QStringLiteral("OK")) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    q->close();
}

class ClerkDay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = std::make_unique<QString>(korvel::test::freshTempDir(QStringLiteral("clerk_home")));
        homeEnv = std::make_unique<korvel::test::ScopedEnv>("HOME", home->toLocal8Bit().constData());
        const QString data = QDir(*home).filePath(QStringLiteral(".local/share/korvel"));
        QDir().mkpath(data);
        host::Options o;
        QString message;
        const QStringList args = QStringList{QStringLiteral("korvel-host")} + korvel::test::mainJobArguments(data);
        ASSERT_TRUE(host::ParseOptions(args, o, message)) << message.toStdString();
        // The same day on a plant's database server: an empty database of the test server, which
        // --demo fills as it fills the file.
        if (qgetenv("KORVEL_CLERK_DAY_ON") == "server") {
            if (korvel::test::serverTurnedOff())
                GTEST_SKIP() << "KORVEL_TEST_PG=off";
            server = std::make_unique<korvel::test::ServerDatabase>();
            o.database = server->uri();
        }
        // Without a display the host shows the list modeless.
        o.modal = false;
        qApp->setProperty("korvelWindowsDriven", true);
        module = std::make_unique<StartedModule>();
        ASSERT_TRUE(module->Start(o, message)) << message.toStdString();
        shots = std::make_unique<Screenshots>(server ? QStringLiteral("clerk_day_server") : QStringLiteral("clerk_day"));
        module->module.Ex_F_Nota_Entrada_Novo(nullptr, false);
    }
    static void TearDownTestSuite()
    {
        if (QWidget* l = topLevel("F_Nota_Entrada_Novo"))
            l->close();
        module.reset();
        server.reset();
        shots.reset();
        qApp->setProperty("korvelWindowsDriven", QVariant());
        homeEnv.reset();
    }
    static QWidget* lista() { return topLevel("F_Nota_Entrada_Novo"); }
    template <typename T = QWidget>
    static T* em(QWidget* janela, const char* nome)
    {
        T* w = janela ? janela->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // The rows the list's grid shows, and the text of a column in each.
    static QTableView* grade(QWidget* janela, const char* nome) { return em<QWidget>(janela, nome)->findChild<QTableView*>(); }
    static QStringList coluna(QTableView* t, const QString& titulo)
    {
        QStringList out;
        QAbstractItemModel* m = t->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == titulo)
                for (int r = 0; r < m->rowCount(); ++r)
                    out << m->index(r, c).data().toString();
        return out;
    }
    // The cells of a column whose text does not fit the column's width.
    static QStringList cortadas(QTableView* t, const QString& titulo)
    {
        QStringList out;
        QAbstractItemModel* m = t->model();
        const QFontMetrics fm(t->font());
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == titulo)
                for (int r = 0; r < m->rowCount(); ++r) {
                    const QString texto = m->index(r, c).data().toString();
                    if (fm.horizontalAdvance(texto) + 6 > t->horizontalHeader()->sectionSize(c))
                        out << texto;
                }
        return out;
    }
    // Captions of the window drawn into one another: each label's text where it is drawn (its
    // alignment and wrapping in its box, a pixel each side) against the other labels on its panel.
    static QStringList colididos(QWidget* janela)
    {
        QStringList out;
        auto desenho = [](QLabel* r) {
            const int flags = int(r->alignment()) | (r->wordWrap() ? int(Qt::TextWordWrap) : 0);
            return r->fontMetrics().boundingRect(r->geometry(), flags, r->text()).adjusted(-1, 0, 1, 0);
        };
        const QList<QLabel*> rotulos = janela->findChildren<QLabel*>();
        for (int i = 0; i < rotulos.size(); ++i)
            for (int j = i + 1; j < rotulos.size(); ++j) {
                QLabel* a = rotulos[i];
                QLabel* b = rotulos[j];
                if (a->parentWidget() == b->parentWidget() && a->isVisible() && b->isVisible() && !a->text().isEmpty()
                    && !b->text().isEmpty() && desenho(a).intersects(desenho(b)))
                    out << a->text() + QStringLiteral(" | ") + b->text();
            }
        return out;
    }
    // A key as the keyboard sends it: to the window's control with the focus.
    static QWidget* foco(QWidget* janela)
    {
        QWidget* f = janela->focusWidget();
        return f ? f : janela;
    }
    // Answers a question box by its button's caption; any other window is closed and named.
    static void responde(QStringList& vistos, const QString& botao, QWidget* opener)
    {
        whenModal([&vistos, botao](QWidget* pergunta) {
            auto* texto = pergunta->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            vistos << (texto ? texto->text() : pergunta->objectName());
            for (auto* b : pergunta->findChildren<QAbstractButton*>())
                if (b->text().remove('&') == botao)
                    QTest::mouseClick(b, Qt::LeftButton);
            if (!texto)
                pergunta->close();
        }, 1500, opener);
    }
    static void abreLinha(QTableView* t, int linha)
    {
        const QPoint p = t->visualRect(t->model()->index(linha, 5)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p);
    }
    static void abreAba(QWidget* janela, const char* paginas, const QString& titulo)
    {
        auto* p = em<QTabWidget>(janela, paginas);
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < p->count(); ++i)
            if (p->tabText(i).remove('&') == titulo) {
                QTest::mouseClick(p->tabBar(), Qt::LeftButton, {}, p->tabBar()->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no tab " << titulo.toStdString();
    }
    static void clica(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // The list's filter dialog with this condition typed into it, confirmed with its OK button.
    static void filtra(const QString& condicao, const QString& foto)
    {
        whenModal([condicao, foto](QWidget* f) {
            auto* memo = f->findChild<QWidget*>(QStringLiteral("MemoWhere"));
            ASSERT_NE(memo, nullptr);
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(memo, Qt::Key_Delete);
            QTest::keyClicks(memo, condicao);
            if (!foto.isEmpty()) {
                shots->Take(f, foto);
                EXPECT_EQ(korvel::test::cutTexts(f), QStringList());
            }
            QTest::mouseClick(f->findChild<QWidget*>(QStringLiteral("B_OK")), Qt::LeftButton);
        });
        clica(em(lista(), "B_Filtro"));
    }

    static std::unique_ptr<QString> home;
    static std::unique_ptr<korvel::test::ScopedEnv> homeEnv;
    static std::unique_ptr<korvel::test::ServerDatabase> server;
    static std::unique_ptr<StartedModule> module;
    static std::unique_ptr<Screenshots> shots;
};
std::unique_ptr<QString> ClerkDay::home;
std::unique_ptr<korvel::test::ScopedEnv> ClerkDay::homeEnv;
std::unique_ptr<korvel::test::ServerDatabase> ClerkDay::server;
std::unique_ptr<StartedModule> ClerkDay::module;
std::unique_ptr<Screenshots> ClerkDay::shots;

TEST_F(ClerkDay, TheListOpens)
{
    QWidget* l = lista();
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->isVisible());
    shots->Take(l, QStringLiteral("lista"));
    EXPECT_EQ(korvel::test::cutTexts(l), QStringList());
    EXPECT_EQ(coluna(grade(l, "grd_NotasEntrada"), QStringLiteral("Documento")),
              QStringList({"48211", "2001", "10937", "7731", "48377", "10988", "7790"}));
}

// A filter the clerk typed stays on the list when she changes company: the other company's
// invoices are shown through the same filter that the filter dialog still holds.
TEST_F(ClerkDay, TheListsFilterFollowsAChangeOfCompany)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    filtra(QStringLiteral("VALOR_TOTAL > 5000"), QStringLiteral("filtro"));
    EXPECT_EQ(coluna(t, QStringLiteral("Documento")), QStringList({"48211", "10937", "7731", "48377", "10988"}));

    auto* empresa = em<QComboBox>(l, "Combo_Empresa");
    empresa->setFocus();
    QTest::keyClick(empresa, Qt::Key_Down);
    korvel::test::pumpEvents();
    shots->Take(l, QStringLiteral("filtro-empresa-2"));
    EXPECT_EQ(coluna(t, QStringLiteral("Emp.")), QStringList(5, QStringLiteral("2")));
    EXPECT_EQ(coluna(t, QStringLiteral("Documento")).size(), 5) << coluna(t, QStringLiteral("Documento")).join(' ').toStdString();
    EXPECT_FALSE(coluna(t, QStringLiteral("Documento")).contains(QStringLiteral("3355"))) << "1.980,00 is not above 5000";
    // The invoice entered with its time of day shows it whole.
    EXPECT_TRUE(coluna(t, QStringLiteral("Entrada")).contains(QStringLiteral("02/12/2026 14:35:00")));
    EXPECT_EQ(cortadas(t, QStringLiteral("Entrada")), QStringList());

    // The filter taken away, company 1 again.
    filtra(QString(), QString());
    QTest::keyClick(empresa, Qt::Key_Up);
    korvel::test::pumpEvents();
    EXPECT_EQ(coluna(t, QStringLiteral("Documento")).size(), 7);
}

// The search line: a document number typed and Enter; then the period's first day typed as the
// clerk types dates (digits only, Tab to leave) and the search run again with its button.
TEST_F(ClerkDay, ASearchByATypedNumberAndATypedDate)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    auto* texto = em<QLineEdit>(l, "Word_Search");
    texto->setFocus();
    QTest::keyClicks(texto, QStringLiteral("7731"));
    QTest::keyClick(texto, Qt::Key_Return);
    korvel::test::pumpEvents();
    shots->Take(l, QStringLiteral("pesquisa-documento"));
    EXPECT_EQ(coluna(t, QStringLiteral("Documento")), QStringList{QStringLiteral("7731")});

    QTest::keyClick(texto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(texto, Qt::Key_Backspace);
    auto* inicio = em<QLineEdit>(l, "edtDataInicial");
    inicio->setFocus();
    QTest::keyClick(inicio, Qt::Key_A, Qt::ControlModifier);
    // The demo's dates follow the day it was made: eighteen days back.
    const QDate dia = QDate::currentDate().addDays(-18);
    QTest::keyClicks(inicio, dia.toString(QStringLiteral("ddMMyyyy")));
    QTest::keyClick(inicio, Qt::Key_Tab);
    EXPECT_EQ(inicio->text(), dia.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(inicio->hasFocus()) << "Tab leaves the date";
    clica(em(l, "btnLocaliza"));
    korvel::test::pumpEvents();
    shots->Take(l, QStringLiteral("pesquisa-data"));
    EXPECT_EQ(coluna(t, QStringLiteral("Documento")), QStringList({"48211", "2001", "10937", "7731"}));

    // Back to the last sixty days.
    inicio->setFocus();
    QTest::keyClick(inicio, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(inicio, QDate::currentDate().addDays(-60).toString(QStringLiteral("dd/MM/yyyy")));
    QTest::keyClick(inicio, Qt::Key_Tab);
    clica(em(l, "btnLocaliza"));
    EXPECT_EQ(coluna(t, QStringLiteral("Documento")).size(), 7);
}

// The clerk opens an invoice with a double click, its item with "Modifica": the item editor shows
// its tax section with the ICMS page on a demo item (the demo's Brazil is country 55); she
// leaves the item with Esc, says she keeps nothing, and closes the invoice with Esc.
TEST_F(ClerkDay, AnInvoiceAndItsItemWithItsTaxSection)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    QStringList vistos;
    whenModal([&vistos](QWidget* d) {
        vistos << d->objectName();
        shots->Take(d, QStringLiteral("nota"));
        EXPECT_EQ(korvel::test::cutTexts(d), QStringList());
        whenModal([&vistos](QWidget* i) {
            vistos << i->objectName();
            QWidget* tributacao = em(i, "gbTributacao");
            EXPECT_TRUE(tributacao && tributacao->isVisible()) << "the item's tax section";
            auto* paginas = tributacao ? tributacao->findChild<QTabWidget*>() : nullptr;
            ASSERT_NE(paginas, nullptr);
            EXPECT_EQ(paginas->tabText(paginas->currentIndex()).remove('&'), QStringLiteral("ICMS"));
            shots->Take(i, QStringLiteral("item-tributacao"));
            EXPECT_EQ(korvel::test::cutTexts(i), QStringList());
            EXPECT_EQ(colididos(i), QStringList());
            // Leaving an item opened for change asks whether to keep it; she keeps nothing.
            whenModal([&vistos](QWidget* pergunta) {
                auto* texto = pergunta->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                vistos << (texto ? texto->text() : pergunta->objectName());
                for (auto* b : pergunta->findChildren<QAbstractButton*>())
                    if (b->text().remove('&') == QStringLiteral("Não"))
                        QTest::mouseClick(b, Qt::LeftButton);
                if (!texto)
                    pergunta->close();
            }, 1500, i);
            QTest::keyClick(foco(i), Qt::Key_Escape);
        });
        clica(em(d, "b_modifica_item"));
        QTest::keyClick(foco(d), Qt::Key_Escape);
    });
    abreLinha(t, 0);
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "F_Nota_Entrada_Detalhe_Item_Novo", "Dados alterados. Deseja gravar o registro?"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
}

// The clerk types a digit into every field of an open invoice's header: each field that takes
// no typing (the entry and emission dates of an invoice already saved among them) shows the
// locked grey, each one that takes it the window's white; the digits typed are taken back.
TEST_F(ClerkDay, TheHeaderFieldsThatTakeNoTypingLookLocked)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    QStringList travados, abertos, cores, vistos;
    whenModal([&](QWidget* d) {
        QWidget* topo = em(d, "pnTopoEsquerdo");
        ASSERT_NE(topo, nullptr);
        for (auto* e : topo->findChildren<QLineEdit*>()) {
            if (!e->isVisible())
                continue;
            const QString antes = e->text();
            QTest::keyClick(e, Qt::Key_End);
            QTest::keyClick(e, Qt::Key_7);
            const bool digitou = e->text() != antes;
            (digitou ? abertos : travados) << e->objectName();
            // The field's background just inside its frame, as the screen shows it.
            const QImage imagem = e->grab().toImage();
            const QColor fundo = imagem.pixelColor(imagem.width() / 2, 3);
            if ((fundo == QColor(Qt::white)) == !digitou)
                cores << e->objectName() + (digitou ? QStringLiteral(" takes typing, painted ") : QStringLiteral(" takes none, painted ")) + fundo.name();
            if (digitou)
                QTest::keyClick(e, Qt::Key_Backspace);
        }
        shots->Take(d, QStringLiteral("nota-campos-travados"));
        // The digit taken back still leaves the record changed: leaving asks, and keeps nothing.
        responde(vistos, QStringLiteral("Não"), d);
        QTest::keyClick(foco(d), Qt::Key_Escape);
        if (korvel::test::modalWindow() == d)
            d->close();
    });
    abreLinha(t, 0);
    EXPECT_TRUE(travados.contains(QStringLiteral("DBDateEdit1")) && travados.contains(QStringLiteral("dbDataEmissao"))) << travados.join(' ').toStdString();
    EXPECT_FALSE(abertos.isEmpty()) << "some header field takes typing";
    EXPECT_EQ(cores, QStringList());
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
}

// On the open return invoice 2001 the clerk looks up the client with the partner's search button
// and, on the financial tab's cost distribution, the accounting account with its search button:
// each search shows every column title whole and no row number in its row header; she leaves
// each with Esc, leaves the new distribution row unsaved and the invoice unchanged.
TEST_F(ClerkDay, TheClientAndAccountSearchesShowTheirTitlesWhole)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = int(coluna(t, QStringLiteral("Documento")).indexOf(QStringLiteral("2001")));
    ASSERT_GE(linha, 0);
    oracle::Session* s = module->Session();
    const QString custos = QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 10");
    const QString antes = s->selectValue(custos).AsString();
    QStringList vistos, cortes, titulos;
    // A search form: its picture, what is cut in it, its grid's titles; Esc leaves it.
    auto pesquisa = [&](const QString& foto) {
        return [&, foto](QWidget* p) {
            vistos << p->objectName();
            shots->Take(p, foto);
            cortes << korvel::test::cutTexts(p);
            if (auto* g = p->findChild<QTableView*>()) {
                for (int c = 0; c < g->model()->columnCount(); ++c)
                    if (!g->isColumnHidden(c))
                        titulos << g->model()->headerData(c, Qt::Horizontal).toString();
                EXPECT_GT(g->model()->rowCount(), 0) << foto.toStdString();
            }
            QTest::keyClick(foco(p), Qt::Key_Escape);
            if (korvel::test::modalWindow() == p)
                p->close();
        };
    };
    whenModal([&](QWidget* d) {
        vistos << d->objectName();
        whenModal(pesquisa(QStringLiteral("pesquisa-cliente")), 1500, d);
        clica(em(d, "b_fornecedor"));
        abreAba(d, "PageControl1", QStringLiteral("Financeiro"));
        whenModal([&](QWidget* custo) {
            vistos << custo->objectName();
            whenModal(pesquisa(QStringLiteral("pesquisa-conta")), 1500, custo);
            clica(em(custo, "b_empenho"));
            responde(vistos, QStringLiteral("Não"), custo);
            clica(em(custo, "B_Sair"));
            if (korvel::test::modalWindow() == custo)
                custo->close();
        }, 1500, d);
        clica(em(d, "b_AdicionaCusto"));
        QTest::keyClick(foco(d), Qt::Key_Escape);
        if (korvel::test::modalWindow() == d)
            d->close();
    });
    abreLinha(t, linha);
    EXPECT_EQ(cortes, QStringList());
    EXPECT_TRUE(titulos.contains(QStringLiteral("Razão Social")) && titulos.contains(QStringLiteral("Conta Contábil")))
        << titulos.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "F_PesquisaGlobal5", "F_Nota_Entrada_Detalhe_Custo_Novo",
                                   "F_PesquisaGlobal2", "Dados alterados. Deseja gravar o registro?"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    EXPECT_EQ(s->selectValue(custos).AsString(), antes) << "nothing of the searches is kept";
}

// The clerk adds an attachment to an open invoice and picks its file with "...": the file dialog
// speaks the clerk's language, as Qt's own Portuguese catalogue words it.
TEST_F(ClerkDay, TheFileDialogOfAnAttachmentIsInPortuguese)
{
    QTranslator catalogo;
    ASSERT_TRUE(catalogo.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    QStringList vistos, textos;
    whenModal([&](QWidget* d) {
        abreAba(d, "PageControl1", QStringLiteral("Anexos"));
        whenModal([&](QWidget* anexo) {
            vistos << anexo->objectName();
            whenModal([&](QWidget* dialogo) {
                vistos << dialogo->metaObject()->className();
                shots->Take(dialogo, QStringLiteral("anexo-arquivo"));
                for (const char* nome : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                    if (auto* r = dialogo->findChild<QLabel*>(QString::fromLatin1(nome)))
                        textos << r->text();
                for (auto* b : dialogo->findChildren<QPushButton*>())
                    if (b->isVisible())
                        textos << b->text();
                QTest::keyClick(dialogo, Qt::Key_Escape);
            }, 1500, anexo);
            clica(em(anexo, "B_Anexo"));
            responde(vistos, QStringLiteral("Não"), anexo);
            QTest::keyClick(foco(anexo), Qt::Key_Escape);
            if (korvel::test::modalWindow() == anexo)
                anexo->close();
        }, 1500, d);
        clica(em(d, "B_AdicionaAnexos"));
        QTest::keyClick(foco(d), Qt::Key_Escape);
        if (korvel::test::modalWindow() == d)
            d->close();
    });
    abreLinha(t, 0);
    ASSERT_GE(vistos.size(), 2);
    EXPECT_EQ(vistos.at(1), QStringLiteral("QFileDialog"));
    const QStringList esperados = {catalogo.translate("QFileDialog", "Look in:"), catalogo.translate("QFileDialog", "File &name:"),
                                   catalogo.translate("QFileDialog", "Files of type:"), catalogo.translate("QFileDialog", "&Open"),
                                   catalogo.translate("QPlatformTheme", "Cancel")};
    for (const QString& e : esperados) {
        ASSERT_FALSE(e.isEmpty());
        EXPECT_TRUE(textos.contains(e)) << e.toStdString() << " not in " << textos.join(" | ").toStdString();
    }
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
}

// The clerk picks the branch (the demo's longest company name) and starts a new invoice with
// "Novo": its header's texts are whole and none runs over another control at the form's size.
TEST_F(ClerkDay, ANewInvoicesHeaderTextsStandApart)
{
    QWidget* l = lista();
    QStringList vistos, sobrepostos;
    whenModal([&](QWidget* d) {
        vistos << d->objectName();
        shots->Take(d, QStringLiteral("nota-nova"));
        EXPECT_EQ(korvel::test::cutTexts(d), QStringList());
        EXPECT_EQ(colididos(d), QStringList());
        QWidget* topo = em(d, "pnTopoEsquerdo");
        ASSERT_NE(topo, nullptr);
        // Each text as drawn (its own width from its left edge) against the controls beside it.
        const QList<QWidget*> filhos = topo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (auto* r : topo->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!r->isVisible() || r->text().isEmpty())
                continue;
            const QRect desenho(r->geometry().topLeft(), QSize(r->fontMetrics().horizontalAdvance(r->text()), r->height()));
            for (QWidget* o : filhos)
                if (o != r && o->isVisible() && desenho.intersects(o->geometry()) && !r->geometry().intersects(o->geometry()))
                    sobrepostos << r->text() + QStringLiteral(" over ") + o->objectName();
        }
        // A control pushed along by a longer text still lies whole on its panel.
        for (QWidget* o : filhos)
            if (o->isVisible() && !topo->rect().contains(o->geometry()))
                sobrepostos << o->objectName() + QStringLiteral(" past the panel's edge");
        responde(vistos, QStringLiteral("Não"), d);
        QTest::keyClick(foco(d), Qt::Key_Escape);
        if (korvel::test::modalWindow() == d)
            d->close();
    });
    auto* empresa = em<QComboBox>(l, "Combo_Empresa");
    empresa->setFocus();
    QTest::keyClick(empresa, Qt::Key_Down);
    korvel::test::pumpEvents();
    clica(em(l, "B_Novo"));
    QTest::keyClick(empresa, Qt::Key_Up);
    korvel::test::pumpEvents();
    EXPECT_EQ(sobrepostos, QStringList());
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
}

// The import tab lists the documents collected for the company; the clerk picks Minuano's NF-e
// and asks for its invoice: the mapping form opens on it, its texts whole; she leaves it with Esc,
// which closes it without a question (nothing of it is saved before "Importar").
TEST_F(ClerkDay, TheMappingFormOfADemoDocumentOpensAndEscClosesIt)
{
    QWidget* l = lista();
    auto* abas = em<QTabWidget>(l, "pgPrincipal");
    QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(1).center());
    ASSERT_EQ(abas->currentWidget()->objectName(), QStringLiteral("tsImportacaoXML"));
    QTableView* t = grade(l, "grd_ImportacaoXml");
    // The tab opens on today's documents; Minuano's NF-e was issued two days ago.
    auto* inicio = em<QLineEdit>(l, "edtEmissaoInicial");
    inicio->setFocus();
    QTest::keyClick(inicio, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(inicio, QDate::currentDate().addDays(-7).toString(QStringLiteral("ddMMyyyy")));
    QTest::keyClick(inicio, Qt::Key_Tab);
    clica(em(l, "btnLocaliza"));
    shots->Take(l, QStringLiteral("importacao"));
    EXPECT_EQ(korvel::test::cutTexts(l), QStringList());
    const QStringList documentos = coluna(t, QStringLiteral("Documento"));
    const int linha = int(documentos.indexOf(QStringLiteral("9123")));
    ASSERT_GE(linha, 0) << documentos.join(' ').toStdString();
    // Its row ticked in the Check column.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 3)).center());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 0)).center());
    shots->Take(l, QStringLiteral("importacao-marcada"));
    QStringList vistos;
    whenModal([&vistos](QWidget* m) {
        vistos << m->objectName();
        shots->Take(m, QStringLiteral("mapeamento"));
        // The clerk's part: the entry date and the category; the items show.
        auto* entrada = em<QLineEdit>(m, "edt_Data");
        entrada->setFocus();
        QTest::keyClicks(entrada, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClick(entrada, Qt::Key_Tab);
        QWidget* categoria = foco(m);
        EXPECT_EQ(categoria->objectName(), QStringLiteral("edt_CategoriaEntrada")) << "Tab goes on to the category";
        QTest::keyClicks(categoria, QStringLiteral("2"));
        QTest::keyClick(categoria, Qt::Key_Tab);
        korvel::test::pumpEvents(50);
        shots->Take(m, QStringLiteral("mapeamento-itens"));
        EXPECT_EQ(coluna(grade(m, "cxGrid1"), QStringLiteral("Valor Bruto")).size(), 4) << "the NF-e's four items";
        EXPECT_EQ(korvel::test::cutTexts(m), QStringList());
        // Anything asked on the way out is a failure; it is closed so the story goes on.
        QTimer::singleShot(400, [form = QPointer<QWidget>(m)] {
            if (!form || !form->isVisible())
                return;
            if (QWidget* q = korvel::test::modalWindow(); q && q != form.data()) {
                ADD_FAILURE() << "asked on Esc: " << q->objectName().toStdString() << " " << q->windowTitle().toStdString();
                q->close();
            }
            ADD_FAILURE() << "Esc left the mapping form open";
            form->close();
        });
        QTest::keyClick(foco(m), Qt::Key_Escape);
    });
    clica(em(l, "b_importa_nota"));
    EXPECT_EQ(vistos, QStringList{QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo")});
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(0).center());
}

// The clerk closes an open invoice from its form ("Fechar Nota"): the closing runs the checks and
// the list shows the invoice's new status.
TEST_F(ClerkDay, AnOpenInvoiceIsClosedFromItsForm)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = int(coluna(t, QStringLiteral("Documento")).indexOf(QStringLiteral("48211")));
    ASSERT_GE(linha, 0);
    QStringList vistos;
    whenModal([&vistos](QWidget* d) {
        vistos << d->objectName();
        // Every question of the closing is answered yes and every message taken note of.
        auto* poll = new QTimer(d);
        QObject::connect(poll, &QTimer::timeout, [&vistos, d] {
            QWidget* q = korvel::test::modalWindow();
            if (!q || q == d)
                return;
            auto* texto = q->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            vistos << (texto ? texto->text() : q->objectName());
            shots->Take(q, QStringLiteral("fechamento-pergunta"));
            simOuOk(q);
        });
        poll->start(20);
        clica(em(d, "b_conferir_nota"));
        poll->stop();
        shots->Take(d, QStringLiteral("nota-fechada"));
        vistos << em<QLineEdit>(d, "edtDescricaoSituacao")->text();
        QTest::keyClick(foco(d), Qt::Key_Escape);
        if (korvel::test::modalWindow() == d)
            d->close();
    });
    abreLinha(t, linha);
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "FECHADA"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    // The list of open invoices no longer holds it.
    clica(em(l, "btnLocaliza"));
    EXPECT_FALSE(coluna(t, QStringLiteral("Documento")).contains(QStringLiteral("48211")));
}

// The manager of an invoice's NF-e: the open entry invoice 2001 the company issued itself and its
// "eDoc" button. As the demo comes, no manager is configured: the clerk is told so and the
// manager still shows the NF-e; once the company's manager address is set (a manager on this
// machine), it opens on that NF-e with its key without a word, and Esc leaves it.
TEST_F(ClerkDay, TheManagerOpensOnTheInvoicesNFe)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = int(coluna(t, QStringLiteral("Documento")).indexOf(QStringLiteral("2001")));
    ASSERT_GE(linha, 0);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 5)).center());

    // What the clerk meets after the button: each message's text (answered with its OK) and the
    // manager's name, its page and whether the NF-e's key is on it (left with Esc).
    auto percorre = [l](bool documentos) {
        QStringList vistos;
        QList<QPointer<QWidget>> tratadas;
        auto* poll = new QTimer(l);
        QObject::connect(poll, &QTimer::timeout, [&vistos, &tratadas, documentos] {
            QWidget* q = korvel::test::modalWindow();
            if (!q || tratadas.contains(QPointer<QWidget>(q)))
                return;
            tratadas << q;
            if (q->objectName() != QLatin1String("F_eDoc")) {
                auto* texto = q->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                vistos << (texto ? texto->text() : q->objectName());
                shots->Take(q, QStringLiteral("gerenciador-mensagem"));
                for (auto* b : q->findChildren<QAbstractButton*>())
                    if (b->text().remove('&') == QStringLiteral("OK")) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
                q->close();
                return;
            }
            vistos << q->objectName();
            shots->Take(q, QStringLiteral("gerenciador-nfe"));
            EXPECT_EQ(korvel::test::cutTexts(q), QStringList());
            if (auto* paginas = q->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                vistos << paginas->tabText(paginas->currentIndex()).remove('&').trimmed();
            bool chave = false;
            for (QLabel* r : q->findChildren<QLabel*>())
                chave = chave || (r->isVisible() && r->text() == QStringLiteral("52261247382916000117550010000020011000020015"));
            vistos << (chave ? QStringLiteral("chave") : QStringLiteral("sem chave"));
            if (documentos) {
                // Without the manager only the document buttons work; "Documentos" leaves them so.
                auto habilitados = [q] {
                    QStringList h;
                    for (const char* n : {"btnEnvia", "btnResolve", "btnCancela", "btnImprime", "btnPreview", "btnReenvia", "btnExporta",
                                          "btnInutiliza", "btnDocumentos"})
                        if (auto* b = q->findChild<QWidget*>(QString::fromLatin1(n)); b && b->isVisible() && b->isEnabled())
                            h << QString::fromLatin1(n);
                    return h;
                };
                const QStringList antes = habilitados();
                EXPECT_EQ(antes, QStringList({"btnDocumentos"}));
                clica(em(q, "btnDocumentos"));
                korvel::test::pumpEvents(50);
                EXPECT_EQ(habilitados(), antes);
                shots->Take(q, QStringLiteral("gerenciador-documentos"));
            }
            QTest::keyClick(foco(q), Qt::Key_Escape);
            if (korvel::test::modalWindow() == q)
                q->close();
        });
        poll->start(20);
        clica(em(l, "BtneDoc"));
        korvel::test::pumpEvents(100);
        delete poll;
        return vistos;
    };

    // One message, naming the setting that is missing; the certificate is not blamed for it.
    const QStringList semManager = percorre(true);
    ASSERT_EQ(semManager.size(), 4) << semManager.join('|').toStdString();
    EXPECT_TRUE(semManager[0].contains(QStringLiteral("Host não configurado"))) << semManager[0].toStdString();
    EXPECT_FALSE(semManager[0].contains(QStringLiteral("certificado"))) << semManager[0].toStdString();
    EXPECT_EQ(semManager.mid(1), QStringList({"F_eDoc", "NFe", "chave"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);

    korvel::test::FakeService manager;
    manager.SetDefaultReply(korvel::test::CannedReply{200, "", "text/plain"});
    oracle::Session* s = module->Session();
    s->execute(korvel::test::FakeManager::ParametrosEmpresa(), {{QStringLiteral("PORTA"), QString::number(manager.Port())}});
    s->commit();
    // The list was read again after the manager: the clerk selects the invoice once more.
    const int again = int(coluna(t, QStringLiteral("Documento")).indexOf(QStringLiteral("2001")));
    ASSERT_GE(again, 0);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(again, 5)).center());
    const QStringList comManager = percorre(false);
    EXPECT_EQ(comManager, QStringList({"F_eDoc", "NFe", "chave"}));
    // It asked the manager on this machine for the certificate's validity and its mode.
    EXPECT_GE(manager.RequestCount(), 1);
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    // The list is read again and still holds the open invoice.
    EXPECT_TRUE(coluna(t, QStringLiteral("Documento")).contains(QStringLiteral("2001")));
    s->execute(QStringLiteral("DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    s->commit();
}

// The payables of a closed invoice: "Fechadas" ticked, the invoice opened, its financial tab, its
// title changed through the payables' title form, whose texts are whole; left without saving.
TEST_F(ClerkDay, ThePayableTitleOfAClosedInvoice)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    clica(em(l, "CkbFechadas"));
    clica(em(l, "btnLocaliza"));
    const int linha = int(coluna(t, QStringLiteral("Documento")).indexOf(QStringLiteral("3310")));
    ASSERT_GE(linha, 0);
    QStringList vistos;
    whenModal([&vistos](QWidget* d) {
        vistos << d->objectName();
        abreAba(d, "PageControl1", QStringLiteral("Financeiro"));
        QTableView* titulos = grade(d, "grd_Titulo_Pagar");
        ASSERT_NE(titulos, nullptr);
        ASSERT_EQ(titulos->model()->rowCount(), 1);
        shots->Take(d, QStringLiteral("nota-financeiro"));
        EXPECT_EQ(korvel::test::cutTexts(d), QStringList());
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, titulos->visualRect(titulos->model()->index(0, 2)).center());
        whenModal([&vistos](QWidget* titulo) {
            vistos << titulo->objectName();
            shots->Take(titulo, QStringLiteral("titulo"));
            EXPECT_EQ(korvel::test::cutTexts(titulo), QStringList());
            // Every tab of the title shows in its strip at the window's size, none scrolled away.
            auto* paginas = em<QTabWidget>(titulo, "PageControl1");
            ASSERT_NE(paginas, nullptr);
            QStringList foraDaFaixa;
            for (int k = 0; k < paginas->count(); ++k)
                if (paginas->isTabVisible(k) && !paginas->tabBar()->rect().contains(paginas->tabBar()->tabRect(k)))
                    foraDaFaixa << paginas->tabText(k);
            EXPECT_EQ(foraDaFaixa, QStringList());
            QTest::keyClick(foco(titulo), Qt::Key_Escape);
            if (korvel::test::modalWindow() == titulo)
                titulo->close();
        }, 1500, d);
        clica(em(d, "b_modifica_vencimento"));
        QTest::keyClick(foco(d), Qt::Key_Escape);
    });
    abreLinha(t, linha);
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "F_Titulo_Pagar_Detalhe"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    clica(em(l, "CkbFechadas"));
    clica(em(l, "btnLocaliza"));
}

// The clerk types an entry date and the gross weight into an invoice's form, saves it with
// "Grava" and leaves; the database holds both, and the form opened again shows them.
TEST_F(ClerkDay, ADateAndAValueTypedAndSavedAreThereWhenTheInvoiceIsOpenedAgain)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = int(coluna(t, QStringLiteral("Documento")).indexOf(QStringLiteral("7731")));
    ASSERT_GE(linha, 0);
    const QDate entrada = QDate::currentDate().addDays(-1);
    QStringList vistos;
    // Types into a bound edit of the form as the clerk does: its page shown, the text replaced.
    auto digita = [](QWidget* d, const char* nome, const QString& texto) {
        auto* e = em<QLineEdit>(d, nome);
        ASSERT_NE(e, nullptr);
        for (QWidget* p = e->parentWidget(); p && p != d; p = p->parentWidget())
            if (auto* paginas = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                if (paginas->indexOf(p) >= 0)
                    QTest::mouseClick(paginas->tabBar(), Qt::LeftButton, {}, paginas->tabBar()->tabRect(paginas->indexOf(p)).center());
        ASSERT_TRUE(e->isVisible()) << nome;
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
    };
    // Every question of the save answered yes and every message taken note of.
    auto respondeTudo = [&vistos](QWidget* d) {
        auto* poll = new QTimer(d);
        QObject::connect(poll, &QTimer::timeout, [&vistos, d] {
            QWidget* q = korvel::test::modalWindow();
            if (!q || q == d)
                return;
            auto* texto = q->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            vistos << (texto ? texto->text() : q->objectName());
            simOuOk(q);
        });
        poll->start(20);
        return poll;
    };
    whenModal([&](QWidget* d) {
        digita(d, "DBDateEdit1", entrada.toString(QStringLiteral("ddMMyyyy")));
        digita(d, "edtPesoBruto", QStringLiteral("1234,5"));
        shots->Take(d, QStringLiteral("nota-digitada"));
        QTimer* poll = respondeTudo(d);
        clica(em(d, "B_Grava"));
        poll->stop();
        QTest::keyClick(foco(d), Qt::Key_Escape);
        if (korvel::test::modalWindow() == d)
            d->close();
    });
    abreLinha(t, linha);
    EXPECT_EQ(vistos, QStringList());
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    oracle::Session* s = module->Session();
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT TO_CHAR(DATA_ENTRADA, 'DD/MM/YYYY') || ' ' || TO_CHAR(PESO_BRUTO * 10)"
                                            " FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 7731")).AsString(),
              entrada.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 12345"));

    // Opened again, the form shows what was saved (its save closed it: the list shows it with the
    // closed ones).
    clica(em(l, "CkbFechadas"));
    clica(em(l, "btnLocaliza"));
    const int denovo = int(coluna(t, QStringLiteral("Documento")).indexOf(QStringLiteral("7731")));
    ASSERT_GE(denovo, 0) << coluna(t, QStringLiteral("Documento")).join(' ').toStdString();
    QStringList mostrados;
    whenModal([&](QWidget* d) {
        mostrados << em<QLineEdit>(d, "DBDateEdit1")->text() << em<QLineEdit>(d, "edtPesoBruto")->text();
        QTest::keyClick(foco(d), Qt::Key_Escape);
        if (korvel::test::modalWindow() == d)
            d->close();
    });
    abreLinha(t, denovo);
    clica(em(l, "CkbFechadas"));
    clica(em(l, "btnLocaliza"));
    ASSERT_EQ(mostrados.size(), 2);
    EXPECT_TRUE(mostrados[0].startsWith(entrada.toString(QStringLiteral("dd/MM/yyyy")))) << mostrados[0].toStdString();
    EXPECT_TRUE(mostrados[1].startsWith(QStringLiteral("1.234,5"))) << mostrados[1].toStdString();
}

// The payables of an open invoice: its financial tab's "Adiciona" generates the title and opens it
// in the payables' title form; there the clerk adds a payment modality ("Adiciona" of the title's
// modality page), a credit into the supplier's Banco do Brasil account, saves it and the title.
TEST_F(ClerkDay, TheInvoicesTitleIsGeneratedAndItsPaymentModalitySet)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = int(coluna(t, QStringLiteral("Documento")).indexOf(QStringLiteral("7790")));
    ASSERT_GE(linha, 0);
    const QDate vence = QDate::currentDate().addDays(30);
    QStringList vistos;
    auto anota = [&vistos](QWidget* janela) {
        auto* poll = new QTimer(janela);
        QObject::connect(poll, &QTimer::timeout, [&vistos, janela] {
            QWidget* q = korvel::test::modalWindow();
            if (!q || q == janela || !q->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                return;
            vistos << q->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            shots->Take(q, QStringLiteral("titulo-mensagem"));
            simOuOk(q);
        });
        poll->start(20);
        return poll;
    };
    whenModal([&](QWidget* d) {
        vistos << d->objectName();
        abreAba(d, "PageControl1", QStringLiteral("Financeiro"));
        shots->Take(d, QStringLiteral("nota-financeiro-aberta"));
        // With the cost system in use the titles wait for the invoice's value to be distributed:
        // the whole value to the packaging account and the shipping cost object.
        whenModal([&](QWidget* custo) {
            vistos << custo->objectName();
            for (const auto& [nome, codigo] : {std::pair{"DBEdit2", "3102"}, std::pair{"DBEdit1", "520"}}) {
                auto* e = em<QLineEdit>(custo, nome);
                e->setFocus();
                QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(e, QString::fromLatin1(codigo));
                QTest::keyClick(e, Qt::Key_Tab);
            }
            shots->Take(custo, QStringLiteral("nota-distribuicao"));
            clica(em(custo, "B_Grava"));
            // The form stays on the saved row; the clerk leaves it.
            if (korvel::test::modalWindow() == custo)
                clica(em(custo, "B_Sair"));
        }, 1500, d);
        clica(em(d, "b_AdicionaCusto"));
        whenModal([&](QWidget* titulo) {
            vistos << titulo->objectName();
            shots->Take(titulo, QStringLiteral("titulo-gerado"));
            // Without a purchase order to propose it, the due date is the clerk's: the form waits
            // on it.
            QWidget* vencimento = foco(titulo);
            QTest::keyClicks(vencimento, vence.toString(QStringLiteral("ddMMyyyy")));
            QTest::keyClick(vencimento, Qt::Key_Tab);
            abreAba(titulo, "PageControl1", QStringLiteral("Modalidade Pagamento"));
            whenModal([&](QWidget* modalidade) {
                vistos << modalidade->objectName();
                auto* banco = em<QLineEdit>(modalidade, "DBEdit2");
                banco->setFocus();
                QTest::keyClicks(banco, QStringLiteral("1"));
                QTest::keyClick(banco, Qt::Key_Tab);
                // The bank's first way of posting: a credit into the supplier's account.
                auto* forma = em<QComboBox>(modalidade, "dbFormaLancamento");
                ASSERT_NE(forma, nullptr);
                forma->setFocus();
                QTest::keyClick(forma, Qt::Key_Down);
                QTest::keyClick(forma, Qt::Key_Tab);
                shots->Take(modalidade, QStringLiteral("titulo-modalidade"));
                clica(em(modalidade, "B_Grava"));
                if (korvel::test::modalWindow() == modalidade)
                    clica(em(modalidade, "B_Sair"));
            }, 1500, titulo);
            clica(em(titulo, "SpeedButton1"));
            clica(em(titulo, "B_Grava"));
            shots->Take(titulo, QStringLiteral("titulo-gravado"));
            QTest::keyClick(foco(titulo), Qt::Key_Escape);
            if (korvel::test::modalWindow() == titulo)
                titulo->close();
        }, 1500, d);
        clica(em(d, "b_add_vencimento"));
        shots->Take(d, QStringLiteral("nota-titulo-gerado"));
        QTest::keyClick(foco(d), Qt::Key_Escape);
        if (korvel::test::modalWindow() == d)
            d->close();
    });
    // Every question on the way is answered yes and taken note of.
    QTimer* respostas = anota(l);
    abreLinha(t, linha);
    delete respostas;
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "F_Nota_Entrada_Detalhe_Custo_Novo", "F_Titulo_Pagar_Detalhe",
                                   "F_Titulo_Pagar_Detalhe_Modalidade", "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    oracle::Session* s = module->Session();
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(*) || ' ' || TO_CHAR(SUM(VALOR)) || ' ' || MAX(TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY')) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 9")).AsString(),
              QStringLiteral("1 1744,5 ") + vence.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT M.MODALIDADE_PAGAMENTO || ' ' || M.CODIGO_BANCO_MODALIDADE FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M, KORVEL_FIN.TITULO_PAGAR T"
                                            " WHERE M.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_NOTA_ENTRADA = 9")).AsString(),
              QStringLiteral("01 1"));
}

// Minuano's NF-e 9123 and then Rodosul's CT-e 4567 that carries it, from the import tab to closed
// invoices: each ticked, its mapping form filled with the clerk's part (the entry date, the category:
// 2 for the NF-e, 3 for the CT-e; the materials of the two items Minuano never sold before, 5302 for
// the trays and 5304 for the corner boards, typed into the item grid) and imported.
TEST_F(ClerkDay, MinuanosNFeAndRodosulsCTeAreImportedToClosedInvoices)
{
    QWidget* l = lista();
    using Materiais = std::vector<std::pair<const char*, const char*>>;
    // What the clerk met on the way: the windows and each message's text.
    auto importa = [l](const QString& numero, const QString& categoriaEntrada, const Materiais& materiais) {
        auto* abas = em<QTabWidget>(l, "pgPrincipal");
        QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(1).center());
        QTableView* t = grade(l, "grd_ImportacaoXml");
        auto* inicio = em<QLineEdit>(l, "edtEmissaoInicial");
        inicio->setFocus();
        QTest::keyClick(inicio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(inicio, QDate::currentDate().addDays(-7).toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClick(inicio, Qt::Key_Tab);
        clica(em(l, "btnLocaliza"));
        const int linha = int(coluna(t, QStringLiteral("Documento")).indexOf(numero));
        EXPECT_GE(linha, 0) << numero.toStdString();
        if (linha < 0)
            return QStringList();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 3)).center());
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 0)).center());
        QStringList vistos;
        whenModal([&vistos, categoriaEntrada, materiais](QWidget* m) {
            vistos << m->objectName();
            korvel::test::pumpEvents(50);
            auto* entrada = em<QLineEdit>(m, "edt_Data");
            entrada->setFocus();
            QTest::keyClicks(entrada, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
            QTest::keyClick(entrada, Qt::Key_Tab);
            QWidget* categoria = foco(m);
            QTest::keyClicks(categoria, categoriaEntrada);
            QTest::keyClick(categoria, Qt::Key_Tab);
            korvel::test::pumpEvents(50);
            // The codes never sold before get their materials typed in their rows.
            QTableView* itens = grade(m, "cxGrid1");
            ASSERT_NE(itens, nullptr);
            for (const auto& [codigo, material] : materiais) {
                const int r = int(coluna(itens, QStringLiteral("Código")).indexOf(QString::fromLatin1(codigo)));
                ASSERT_GE(r, 0) << codigo;
                const QRect celula = itens->visualRect(itens->model()->index(r, 7));
                QTest::mouseClick(itens->viewport(), Qt::LeftButton, {}, celula.center());
                for (const QChar c : QString::fromLatin1(material)) {
                    QWidget* editor = QApplication::focusWidget() ? QApplication::focusWidget() : itens;
                    QTest::keyClick(editor, c.toLatin1());
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                korvel::test::pumpEvents(20);
            }
            shots->Take(m, QStringLiteral("importacao-materiais"));
            clica(em(m, "B_Grava"));
            // The form stays on the imported document; the clerk leaves it.
            if (korvel::test::modalWindow() == m)
                clica(em(m, "B_Sair"));
        });
        // Every message of the import is answered and taken note of; the invoice's form it opens is
        // left with Esc.
        auto* poll = new QTimer(l);
        QList<QPointer<QWidget>> tratadas;
        QObject::connect(poll, &QTimer::timeout, [&vistos, &tratadas] {
            QWidget* q = korvel::test::modalWindow();
            if (!q || tratadas.contains(QPointer<QWidget>(q)))
                return;
            if (auto* texto = q->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                tratadas << q;
                vistos << texto->text();
                shots->Take(q, QStringLiteral("importacao-mensagem"));
                simOuOk(q);
            } else if (q->objectName() == QLatin1String("F_Nota_Entrada_Detalhe_Novo")) {
                tratadas << q;
                vistos << q->objectName();
                shots->Take(q, QStringLiteral("importacao-nota"));
                QTest::keyClick(foco(q), Qt::Key_Escape);
            } else if (!q->objectName().startsWith(QLatin1String("F_Nota_Entrada_DE_PARA"))) {
                tratadas << q;
                QStringList textos;
                for (QWidget* w : q->findChildren<QWidget*>())
                    if (w->isVisible() && w->metaObject()->indexOfProperty("text") >= 0 && !w->property("text").toString().isEmpty())
                        textos << w->property("text").toString();
                vistos << q->objectName() + QStringLiteral(": ") + textos.join(QStringLiteral(" | "));
                shots->Take(q, QStringLiteral("importacao-outra"));
                q->close();
            }
        });
        poll->start(20);
        clica(em(l, "b_importa_nota"));
    delete poll;
        QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(0).center());
        return vistos;
    };
    oracle::Session* s = module->Session();
    auto nota = [s](const char* numero) {
        return s->selectValue(QStringLiteral("SELECT N.SITUACAO || ' ' || N.SEQUENCIAL_CATEGORIA_ENTRADA || ' ' || TO_CHAR(N.VALOR_TOTAL) FROM KORVEL_MAT.NOTA_ENTRADA N"
                                             " WHERE N.NOTA_ENTRADA = :N AND N.CODIGO_EMPRESA = 1"),
                              {{QStringLiteral("N"), QString::fromLatin1(numero)}})
            .AsString();
    };
    auto importada = [](const char* numero) {
        return QStringList({"F_Nota_Entrada_DE_PARA_Produtos_V3_Novo", QStringLiteral("Documento %1 - Dados Importados com sucesso.").arg(QString::fromLatin1(numero)),
                            "F_Nota_Entrada_Detalhe_Novo"});
    };

    EXPECT_EQ(importa(QStringLiteral("9123"), QStringLiteral("2"), {{"BND-1120", "5302"}, {"CNT-2010", "5304"}}), importada("9123"));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    EXPECT_EQ(nota("9123"), QStringLiteral("F 2 4860"));
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT LISTAGG(I.CODIGO_MATERIAL, ' ') WITHIN GROUP (ORDER BY I.CODIGO_MATERIAL) FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                            " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 9123 AND N.CODIGO_EMPRESA = 1")).AsString(),
              QStringLiteral("1002 5301 5302 5304"));

    // The CT-e's freight, once the NF-e it carries is closed.
    EXPECT_EQ(importa(QStringLiteral("4567"), QStringLiteral("3"), {}), importada("4567"));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    EXPECT_EQ(nota("4567"), QStringLiteral("F 3 1875,4"));
}

// Two workstations send the same outgoing document at once, on a plant's server (the NF-e 2101,
// the CT-e 3601, the MDF-e 701): the other one takes it into processing after her window checked
// the selection (while her send asks the manager for its numbering), and her "Envia" goes on with
// the document her window still shows in typing. Hers sends nothing of it and says why: the
// document is no longer in typing (the other's send committed before her change, or while her
// change waited for the row), or ORA-00054 when the other holds the row past the installation's
// bound. The document is left as the other workstation left it.
struct OutroEnvio {
    const char* nome;
    int seguraMs;        // how long the other holds the row before it ends (0: committed at once)
    bool confirma;       // it commits (the document in processing) or rolls back
    bool tomado;         // her window tells her the document is no longer in typing (else ORA-00054)
    bool emProcessamento;  // the other's state afterwards (else as before)
};

struct DocumentoEnviado {
    const char* abridor;   // the enterprise system's menu entry
    int id;
    const char* tipo;      // the manager's path for the kind
    const char* tomaNoOutro;  // the other workstation's send of it, as its statement reaches the server
    const char* estado;    // state|user of the transmission
    const char* volta;     // the document as it was, :U the user before
    const char* aviso;     // her window's warning when it was taken
    bool postaLoteVazio;   // the kind's batch is posted even with nothing in it
};

void executaNoOutro(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const ExecStatusType st = PQresultStatus(r);
    EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(c);
    PQclear(r);
}

TEST_F(ClerkDay, TwoWorkstationsSendingTheSameDocumentSendItOnce)
{
    if (!server)
        GTEST_SKIP() << "the file serves one program: there is no other workstation";
    oracle::Session* s = module->Session();
    const DocumentoEnviado documentos[] = {
        {"nfe", 9801, "nfe",
         "UPDATE \"KORVEL_NFE\".\"NOTA_FISCAL\" SET \"SITUACAO\" = 'P', \"USUARIO_TRANSMISSAO\" = 'CARLOS.LIMA' WHERE \"ID_NOTA_FISCAL\" = 9801",
         "SELECT situacao || '|' || usuario_transmissao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 9801",
         "UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'D', usuario_transmissao = :U WHERE id_nota_fiscal = 9801",
         "Atenção! Somente é permitido enviar NFe em Digitação!", false},
        {"cte", 9601, "cte",
         "UPDATE \"KORVEL_FIS\".\"CTE\" SET \"SITUACAO\" = 'P', \"USUARIO_TRANSMISSAO\" = 'CARLOS.LIMA' WHERE \"ID_CTE\" = 9601",
         "SELECT situacao || '|' || usuario_transmissao || '|' || forma_emissao FROM KORVEL_FIS.cte WHERE id_cte = 9601",
         "UPDATE KORVEL_FIS.cte SET situacao = 'D', usuario_transmissao = :U WHERE id_cte = 9601",
         "Atenção! Somente é permitido enviar CTe fechado e em Digitação!", true},
        {"mdfe", 9701, "mdfe",
         "UPDATE \"KORVEL_FIS\".\"MDFE\" SET \"SITUACAO_MDFE\" = 'P', \"USUARIO_TRANSMISSAO\" = 'CARLOS.LIMA' WHERE \"ID_MDFE\" = 9701",
         "SELECT situacao_mdfe || '|' || usuario_transmissao || '|' || forma_emissao FROM KORVEL_FIS.mdfe WHERE id_mdfe = 9701",
         "UPDATE KORVEL_FIS.mdfe SET situacao_mdfe = 'D', usuario_transmissao = :U WHERE id_mdfe = 9701",
         "Atenção! Somente é permitido enviar MDFe em Digitação!", false},
    };
    const OutroEnvio casos[] = {
        {"committed_before_her_change", 0, true, true, true},
        {"committed_while_her_change_waits", 200, true, true, true},
        {"held_past_the_lock_bound", 700, false, false, false},
    };
    // Her waits for a row another holds are bounded by the installation's setting: short here.
    s->database().setLockTimeoutMs(400);
    for (const DocumentoEnviado& d : documentos) {
        const QString antes = s->selectValue(QString::fromUtf8(d.estado)).AsString();
        ASSERT_TRUE(antes.startsWith(QStringLiteral("D|"))) << d.abridor << ": " << antes.toStdString();
        for (const OutroEnvio& c : casos) {
            SCOPED_TRACE(std::string(d.abridor) + " " + c.nome);
            PGconn* outro = PQconnectdb(server->uri().toUtf8().constData());
            ASSERT_EQ(PQstatus(outro), CONNECTION_OK) << PQerrorMessage(outro);
            korvel::test::FakeService fake;
            korvel::test::FakeManager m;
            m.base = fake.BaseUrl();
            std::atomic<bool> armado{false};
            std::thread segura;
            const QString modo = QStringLiteral("/ManagerAPIWeb/%1/modo").arg(QLatin1String(d.tipo));
            fake.SetResponder([&](const korvel::test::RecordedRequest& r) -> std::optional<korvel::test::CannedReply> {
                // The other workstation's send, at the moment hers asks for the manager's numbering.
                if (r.path == modo && r.target.contains(QLatin1String("GetConfig")) && armado.exchange(false)) {
                    executaNoOutro(outro, "BEGIN");
                    executaNoOutro(outro, d.tomaNoOutro);
                    if (c.seguraMs == 0)
                        executaNoOutro(outro, "COMMIT");
                    else
                        segura = std::thread([&outro, &c] {
                            std::this_thread::sleep_for(std::chrono::milliseconds(c.seguraMs));
                            executaNoOutro(outro, c.confirma ? "COMMIT" : "ROLLBACK");
                        });
                }
                // The manager answers the certificate and the mode of every kind as it does the NF-e's.
                if (r.path == modo)
                    return korvel::test::CannedReply{200, r.target.contains(QLatin1String("VENCIMENTO"), Qt::CaseInsensitive)
                                                              ? QByteArray("28/12/2030 10:00:00")
                                                              : QByteArray("[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n"),
                                                      "text/plain"};
                return m.responde(r);
            });
            s->execute(korvel::test::FakeManager::ParametrosEmpresa(), {{QStringLiteral("PORTA"), QString::number(fake.Port())}});
            s->commit();

            QStringList vistos;
            QTimer atende;
            atende.setInterval(20);
            QObject::connect(&atende, &QTimer::timeout, [&vistos] {
                if (auto* box = qobject_cast<QMessageBox*>(korvel::test::modalWindow())) {
                    vistos << box->text();
                    simOuOk(box);
                }
            });
            atende.start();
            korvel::test::whenModal([&](QWidget* g) {
                armado = true;
                clica(g->findChild<QWidget*>(QStringLiteral("btnEnvia")));
                if (auto* r = g->findChild<QTextEdit*>(QStringLiteral("RichProgresso")))
                    vistos << r->toPlainText();
                if (c.seguraMs > 0 && d.id == 9801)
                    shots->Take(g, QStringLiteral("gerenciador-envio-concorrente"));
                QTest::keyClick(foco(g), Qt::Key_Escape);
                if (korvel::test::modalWindow() == g)
                    g->close();
            }, 3000);
            const host::Opener* opener = host::FindOpener(QString::fromLatin1(d.abridor));
            ASSERT_NE(opener, nullptr);
            QString message;
            EXPECT_TRUE(host::Open(module->module.library, module->handle, *opener, 1, {double(d.id)}, message)) << message.toStdString();
            atende.stop();
            if (segura.joinable())
                segura.join();
            PQfinish(outro);

            EXPECT_FALSE(armado) << "her send never asked the manager for its numbering";
            EXPECT_TRUE(vistos.join('\n').contains(c.tomado ? QString::fromUtf8(d.aviso) : QStringLiteral("ORA-00054"))) << vistos.join('|').toStdString();
            // Nothing of hers reached the manager: no batch, or (CT-e) only the batch's header.
            for (const auto& r : fake.Requests())
                if (r.path == QStringLiteral("/ManagerAPIWeb/%1/envia").arg(QLatin1String(d.tipo))) {
                    QByteArray corpo = r.body;
                    corpo.replace('+', ' ');
                    EXPECT_TRUE(d.postaLoteVazio && QUrl::fromPercentEncoding(corpo).trimmed().endsWith(QLatin1String("Formato=tx2")))
                        << "her batch carried her document: " << QUrl::fromPercentEncoding(corpo).toStdString();
                }
            EXPECT_TRUE(m.Enviadas().empty());
            const QString depois = s->selectValue(QString::fromUtf8(d.estado)).AsString();
            // The other's send owns it: the state and user it wrote, her emission mode not written over it.
            const QString modoAntes = antes.count(QLatin1Char('|')) > 1 ? QLatin1Char('|') + antes.section(QLatin1Char('|'), 2) : QString();
            EXPECT_EQ(depois, c.emProcessamento ? QStringLiteral("P|CARLOS.LIMA") + modoAntes : antes);
            s->execute(QString::fromUtf8(d.volta), {{QStringLiteral("U"), antes.section(QLatin1Char('|'), 1, 1)}});
            s->execute(QStringLiteral("DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
            s->commit();
        }
    }
    s->database().setLockTimeoutMs(qEnvironmentVariableIsSet("KORVEL_LOCK_TIMEOUT_MS") ? qEnvironmentVariableIntValue("KORVEL_LOCK_TIMEOUT_MS") : 5000);
}

// A one-page PDF as the manager renders a DANFE.
QByteArray danfeDoManager(const QString& chave)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&b);
        w.setTitle(QStringLiteral("DANFE ") + chave);
        QPainter p(&w);
        p.drawText(200, 400, QStringLiteral("DANFE ") + chave);
    }
    return b.data();
}

// The clerk's day in the manager, on the outgoing NF-e 2101 the demo holds in typing: opened as
// the enterprise system's menu opens it (the manager on its NF-e view), "Envia" sends it and it
// comes back authorised with its XML; "Imprime" has the manager render its DANFE, which reaches
// the printer; "Exporta XML" saves the authorised XML in the folder she picks; "Cancela", with
// her justification, cancels it at the manager and in the database. Each step is checked in the
// database (and the files) after it.
TEST_F(ClerkDay, AnOutgoingNFeIsSentPrintedExportedAndCancelledInTheManager)
{
    oracle::Session* s = module->Session();
    const QString chave = s->selectValue(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9801")).AsString();
    ASSERT_EQ(chave.size(), 44);
    ASSERT_EQ(s->selectValue(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9801")).AsString(), QStringLiteral("D"));

    // The printer: a stand-in lp on the PATH that keeps each file it is given.
    const QString spool = QDir(*home).filePath(QStringLiteral("spool_gerenciador"));
    QDir().mkpath(spool);
    {
        QFile lp(QDir(spool).filePath(QStringLiteral("lp")));
        ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
        lp.write(QStringLiteral("#!/bin/sh\nd='%1'\nfor a; do f=\"$a\"; done\necho \"$*\" >> \"$d/lp.log\"\ncp \"$f\" \"$d/job.pdf\"\n").arg(spool).toUtf8());
        lp.close();
        lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    korvel::test::ScopedEnv path("PATH", (spool + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit().constData());
    korvel::test::ScopedEnv espera("KORVEL_EDOC_TIMEOUT_MS", "1500");
    const QString pasta = QDir(*home).filePath(QStringLiteral("xml_exportados"));
    QDir().mkpath(pasta);

    korvel::test::FakeService fake;
    korvel::test::FakeManager m;
    m.base = fake.BaseUrl();
    m.chave = chave;
    m.pdf = danfeDoManager(chave);
    m.xml = "<nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave.toUtf8() + "\"/></NFe><protNFe/></nfeProc>";
    fake.SetResponder([&m](const korvel::test::RecordedRequest& r) { return m.responde(r); });
    s->execute(korvel::test::FakeManager::ParametrosEmpresa(), {{QStringLiteral("PORTA"), QString::number(fake.Port())}});
    // The company prints its documents through the PDFs the manager renders.
    s->execute(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1 WHERE CODIGO_EMPRESA = 1"));
    s->commit();

    // What the clerk answers: the questions of the steps yes, the messages OK, the folder typed
    // into the folder dialog, the justification typed into the cancellation dialog.
    QStringList vistos;
    QList<QPointer<QWidget>> tratadas;
    QTimer atende;
    atende.setInterval(20);
    QObject::connect(&atende, &QTimer::timeout, [&] {
        QWidget* w = korvel::test::modalWindow();
        if (!w || w->objectName() == QLatin1String("F_eDoc") || tratadas.contains(QPointer<QWidget>(w)))
            return;
        tratadas << w;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            vistos << box->text();
            for (const char* b : {"Sim", "OK", "Ok"})
                for (QAbstractButton* botao : box->buttons())
                    if (botao->text().remove('&') == QString::fromUtf8(b)) {
                        QTest::mouseClick(botao, Qt::LeftButton);
                        return;
                    }
            box->reject();
            return;
        }
        if (auto* d = qobject_cast<QFileDialog*>(w)) {
            vistos << QStringLiteral("pasta");
            // The dialog shown in the folder she keeps the XMLs in, chosen with its button.
            d->setDirectory(pasta);
            korvel::test::pumpEvents(20);
            auto* caixa = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_NE(caixa, nullptr);
            QPushButton* escolhe = caixa->button(QDialogButtonBox::Open);
            if (!escolhe && !caixa->buttons().isEmpty())
                escolhe = qobject_cast<QPushButton*>(caixa->buttons().first());
            ASSERT_NE(escolhe, nullptr);
            QTest::mouseClick(escolhe, Qt::LeftButton);
            return;
        }
        if (w->objectName() == QLatin1String("F_eDocCancelamento")) {
            vistos << w->objectName();
            shots->Take(w, QStringLiteral("gerenciador-cancelamento"));
            auto* memo = w->findChild<QWidget*>(QStringLiteral("MemoJustificativaCancelamento"));
            ASSERT_NE(memo, nullptr);
            memo->setFocus();
            QTest::keyClicks(memo, QStringLiteral("Pedido cancelado pelo cliente antes da entrega"));
            if (auto* r = w->findChild<QAbstractButton*>(QStringLiteral("rdbDesistenciaVenda")); r && r->isVisible())
                QTest::mouseClick(r, Qt::LeftButton);
            QWidget* ok = w->findChild<QWidget*>(QStringLiteral("B_Sair"));
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            return;
        }
        vistos << w->objectName();
        w->close();
    });
    atende.start();

    auto linha = [s] {
        return s->selectValue(QStringLiteral("SELECT situacao || '|' || NVL(numero_protocolo, '-') || '|' || NVL(numero_protocolo_cancelamento, '-')"
                                             " || '|' || CASE WHEN arquivo_nfe IS NULL THEN 'sem xml' ELSE 'xml' END"
                                             " || '|' || CASE WHEN xml_cancelamento IS NULL THEN 'sem cancelamento' ELSE 'cancelamento' END"
                                             "  FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 9801"))
            .AsString();
    };
    QStringList passos;
    bool aberto = false;
    korvel::test::whenModal([&](QWidget* g) {
        aberto = true;
        auto botao = [g](const char* nome) { return g->findChild<QWidget*>(QString::fromLatin1(nome)); };
        auto progresso = [g] {
            auto* r = g->findChild<QTextEdit*>(QStringLiteral("RichProgresso"));
            return r ? r->toPlainText() : QString();
        };
        shots->Take(g, QStringLiteral("gerenciador-digitacao"));
        // Envia: the batch goes out, the manager authorises it, its XML is kept.
        clica(botao("btnEnvia"));
        passos << QStringLiteral("envia: ") + linha();
        EXPECT_TRUE(progresso().contains(QStringLiteral("NFe: 2101 : Autorizado o uso da NF-e"))) << progresso().toStdString();
        EXPECT_EQ(s->selectValue(QStringLiteral("SELECT arquivo_nfe FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 9801")).AsString(),
                  QString::fromUtf8(m.xml));
        shots->Take(g, QStringLiteral("gerenciador-autorizada"));
        // Imprime: the DANFE the manager renders reaches the printer whole.
        clica(botao("btnImprime"));
        QFile impresso(QDir(spool).filePath(QStringLiteral("job.pdf")));
        EXPECT_TRUE(impresso.open(QIODevice::ReadOnly)) << "nothing reached the printer";
        const QByteArray pagina = impresso.readAll();
        EXPECT_TRUE(pagina.startsWith("%PDF")) << pagina.left(20).toStdString();
        EXPECT_TRUE(pagina.contains("/Type /Page") || pagina.contains("/Type/Page"));
        passos << QStringLiteral("imprime: ") + linha();
        // Exporta XML: the authorised XML in the folder she picked, named by its key.
        clica(botao("btnExporta"));
        QFile exportado(QDir(pasta).filePath(chave + QStringLiteral(".xml")));
        EXPECT_TRUE(exportado.open(QIODevice::ReadOnly)) << progresso().toStdString();
        EXPECT_EQ(exportado.readAll().trimmed(), m.xml);
        EXPECT_TRUE(progresso().contains(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta)) << progresso().toStdString();
        passos << QStringLiteral("exporta: ") + linha();
        // Cancela: her justification, the manager's cancellation, the database's.
        clica(botao("btnCancela"));
        passos << QStringLiteral("cancela: ") + linha();
        shots->Take(g, QStringLiteral("gerenciador-cancelada"));
        QTest::keyClick(foco(g), Qt::Key_Escape);
        if (korvel::test::modalWindow() == g)
            g->close();
    }, 3000);
    const host::Opener* opener = host::FindOpener(QStringLiteral("nfe"));
    ASSERT_NE(opener, nullptr);
    QString message;
    EXPECT_TRUE(host::Open(module->module.library, module->handle, *opener, 1, {9801}, message)) << message.toStdString();
    atende.stop();
    EXPECT_TRUE(aberto);
    EXPECT_EQ(passos, QStringList({QStringLiteral("envia: A|152260000002101|-|xml|sem cancelamento"),
                                   QStringLiteral("imprime: A|152260000002101|-|xml|sem cancelamento"),
                                   QStringLiteral("exporta: A|152260000002101|-|xml|sem cancelamento"),
                                   QStringLiteral("cancela: C|152260000002101|152260000002199|xml|cancelamento")}))
        << vistos.join('|').toStdString();
    EXPECT_TRUE(vistos.contains(QStringLiteral("Documentos impressos na impressora padrão!"))) << vistos.join('|').toStdString();
    EXPECT_TRUE(vistos.contains(QStringLiteral("F_eDocCancelamento"))) << vistos.join('|').toStdString();
    // What went over the wire, in the order the clerk's steps asked for it.
    QStringList caminhos;
    for (const auto& r : fake.Requests())
        if (caminhos.isEmpty() || caminhos.last() != r.path)
            caminhos << r.path;
    for (const char* c : {"/ManagerAPIWeb/nfe/envia", "/ManagerAPIWeb/nfe/imprime", "/ManagerAPIWeb/nfe/xml", "/ManagerAPIWeb/nfe/cancela"})
        EXPECT_TRUE(caminhos.contains(QString::fromLatin1(c))) << c << " " << caminhos.join(' ').toStdString();
    s->execute(QStringLiteral("DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    s->execute(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = NULL WHERE CODIGO_EMPRESA = 1"));
    s->commit();
}

// The end of the day: "Sair" closes the list; the host then unloads the module.
TEST_F(ClerkDay, TheClerkQuits)
{
    QWidget* l = lista();
    ASSERT_NE(l, nullptr);
    clica(em(l, "B_Sair"));
    korvel::test::pumpEvents(20);
    QWidget* depois = lista();
    EXPECT_TRUE(!depois || !depois->isVisible());
}

// An installation without a table the list reads: the sales parameters (the list opens with its
// invoices) or the multi-CT-e items its own query joins (the list stays empty, and "Altera" on
// it says there is no invoice to open). Either way the clerk reads in Portuguese what is missing,
// and the multi-CT-e tab, which the parameters would switch on, stays hidden.
struct SemTabela {
    const char* tabela;
    int linhas;
};

void listaSemTabela(const SemTabela& c)
{
    {
        SCOPED_TRACE(c.tabela);
        const QString home = korvel::test::freshTempDir(QStringLiteral("clerk_home_sem_tabela"));
        korvel::test::ScopedEnv homeEnv("HOME", home.toLocal8Bit().constData());
        const QString data = QDir(home).filePath(QStringLiteral(".local/share/korvel"));
        QDir().mkpath(data);
        host::Options o;
        QString message;
        ASSERT_TRUE(host::ParseOptions(QStringList{QStringLiteral("korvel-host")} + korvel::test::mainJobArguments(data), o, message));
        o.modal = false;
        qApp->setProperty("korvelWindowsDriven", true);
        // The demo made as the main job makes it, then the table taken away.
        korvel::database::openDatabase(o.database, true);
        StartedModule m;
        ASSERT_TRUE(m.Start(o, message)) << message.toStdString();
        m.Session()->execute(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(c.tabela)));
        m.Session()->commit();
        Screenshots shots(QStringLiteral("clerk_day_sem_") + QString::fromLatin1(c.tabela).section('.', 1).toLower());
        QStringList textos;
        auto anota = [&textos, &shots](QWidget* w) {
            shots.Take(w, QStringLiteral("mensagem"));
            QStringList t;
            for (auto* l : w->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty())
                    t << l->text();
            // The exception window shows the message in a memo the clerk can copy from.
            for (auto* e : w->findChildren<QWidget*>())
                if (e->isVisible() && (e->inherits("QPlainTextEdit") || e->inherits("QTextEdit")))
                    t << e->property("plainText").toString();
            textos << t.join(' ').trimmed();
            w->close();
        };
        whenModal(anota);
        m.module.Ex_F_Nota_Entrada_Novo(nullptr, false);
        QWidget* l = topLevel("F_Nota_Entrada_Novo");
        ASSERT_NE(l, nullptr);
        shots.Take(l, QStringLiteral("lista"));
        ASSERT_EQ(textos.size(), 1);
        EXPECT_EQ(textos[0], QStringLiteral("A tabela ou visão %1 não existe neste banco de dados. Verifique a instalação do sistema.")
                                 .arg(QString::fromLatin1(c.tabela)));
        auto* abas = l->findChild<QTabWidget*>(QStringLiteral("pgPrincipal"));
        ASSERT_NE(abas, nullptr);
        QStringList visiveis;
        for (int i = 0; i < abas->count(); ++i)
            if (abas->isTabVisible(i))
                visiveis << abas->tabText(i);
        EXPECT_EQ(visiveis, QStringList({"Notas de Entrada", "Importação XML"}));
        auto* t = l->findChild<QWidget*>(QStringLiteral("grd_NotasEntrada"))->findChild<QTableView*>();
        EXPECT_EQ(t->model()->rowCount(), c.linhas);
        if (c.linhas == 0) {
            textos.clear();
            whenModal(anota);
            auto* altera = l->findChild<QAbstractButton*>(QStringLiteral("B_Altera"));
            ASSERT_NE(altera, nullptr);
            QTest::mouseClick(altera, Qt::LeftButton);
            korvel::test::pumpEvents(50);
            EXPECT_EQ(textos, QStringList()) << "nothing to open, and no failure of a closed list";
            if (QWidget* w = korvel::test::modalWindow())
                w->close();
        }
        l->close();
        m.Stop();
        qApp->setProperty("korvelWindowsDriven", QVariant());
    }
}

class ClerkDayWithoutATable : public ::testing::Test {
protected:
    // The demo as the main job makes it is built once for the process; each case copies it.
    static void SetUpTestSuite()
    {
        korvel::database::openDatabase(QDir(korvel::test::freshTempDir(QStringLiteral("clerk_demo_uma_vez"))).filePath(QStringLiteral("demo.db")), true);
    }
};

TEST_F(ClerkDayWithoutATable, WithoutTheSalesParametersTheListOpensAndSaysWhatIsMissing)
{
    listaSemTabela({"KORVEL_VEN.PARAMETROS", 7});
}

TEST_F(ClerkDayWithoutATable, WithoutTheMultiCteItemsTheListIsEmptyAndSaysWhatIsMissing)
{
    listaSemTabela({"KORVEL_VEN.ITEM_MULTICTE", 0});
}

} // namespace
