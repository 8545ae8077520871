#pragma once
// A clerk's day through korvel-host as the main job starts it: the module loaded with dlopen on
// the demo database the main job makes (in a home folder of its own), driven with real key and
// mouse events on the real windows, with a screenshot at every step. The day's fixture: the
// module started once for all its cases, and the steps the clerk takes in many of them.
#include "fake_manager.h"
#include "fake_service.h"
#include "host_fixture.h"
#include "test_server.h"
#include "test_support.h"

#include "database/database.h"
#include "host/openers.h"
#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QFile>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "tests/support/qstring_print.h"

namespace clerk_day {

using korvel::test::Screenshots;
using korvel::test::StartedModule;
using korvel::test::topLevel;
using korvel::test::whenModal;

// A question answered as the clerk does: "Sim" (or "OK" where that is all it asks) clicked with
// the mouse; a window with neither is closed.
inline void simOuOk(QWidget* q)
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
    // Esc to the window, as the clerk leaves it; a window that stays open is closed.
    static void sai(QWidget* janela)
    {
        QTest::keyClick(foco(janela), Qt::Key_Escape);
        if (korvel::test::modalWindow() == janela)
            janela->close();
    }
    // A field's text replaced as the clerk types it: all of it selected, the new text, Tab to leave.
    static void digita(QWidget* campo, const QString& texto)
    {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Tab);
    }
    // The row of a grid that shows this document number (-1 where none does).
    static int linhaDoDocumento(QTableView* t, const QString& numero) { return int(coluna(t, QStringLiteral("Documento")).indexOf(numero)); }
    // "Fechadas" ticked (or unticked) and the list searched again.
    static void alternaFechadas(QWidget* l)
    {
        clica(em(l, "CkbFechadas"));
        clica(em(l, "btnLocaliza"));
    }
    // A page of the list's tabs picked with the mouse: 0 the invoices, 1 the import.
    static void abaDaLista(QWidget* l, int pagina)
    {
        auto* abas = em<QTabWidget>(l, "pgPrincipal");
        QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(pagina).center());
    }
    // The import tab on the documents issued in the last seven days: its grid.
    static QTableView* abreImportacao(QWidget* l)
    {
        abaDaLista(l, 1);
        digita(em<QLineEdit>(l, "edtEmissaoInicial"), QDate::currentDate().addDays(-7).toString(QStringLiteral("ddMMyyyy")));
        clica(em(l, "btnLocaliza"));
        return grade(l, "grd_ImportacaoXml");
    }
    // A document of the import grid ticked in its Check column, then its row selected.
    static void marcaImportacao(QTableView* t, int linha)
    {
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 3)).center());
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 0)).center());
    }
    // The clerk's part of the mapping form: today typed as the entry date, Tab on to the category,
    // which she types and leaves with Tab.
    static void preencheMapeamento(QWidget* m, const QString& categoria)
    {
        auto* entrada = em<QLineEdit>(m, "edt_Data");
        entrada->setFocus();
        QTest::keyClicks(entrada, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClick(entrada, Qt::Key_Tab);
        QWidget* campo = foco(m);
        EXPECT_EQ(campo->objectName(), QStringLiteral("edt_CategoriaEntrada")) << "Tab goes on to the category";
        QTest::keyClicks(campo, categoria);
        QTest::keyClick(campo, Qt::Key_Tab);
        korvel::test::pumpEvents(50);
    }
    // While it runs, every question over `janela` is answered "Sim" (or "OK") and its text (a
    // window without one: its name) noted, with its picture where `foto` names one; with
    // `soMensagens`, only message boxes are answered.
    static QTimer* respondeSim(QWidget* janela, QStringList& vistos, const QString& foto = QString(), bool soMensagens = false)
    {
        auto* poll = new QTimer(janela);
        QObject::connect(poll, &QTimer::timeout, [&vistos, janela, foto, soMensagens] {
            QWidget* q = korvel::test::modalWindow();
            if (!q || q == janela)
                return;
            auto* texto = q->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (!texto && soMensagens)
                return;
            vistos << (texto ? texto->text() : q->objectName());
            if (!foto.isEmpty())
                shots->Take(q, foto);
            simOuOk(q);
        });
        poll->start(20);
        return poll;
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

} // namespace clerk_day
