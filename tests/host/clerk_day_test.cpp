// A clerk's day through korvel-host as the main job starts it: the module loaded with dlopen on
// the demo database the main job makes (in a home folder of its own), driven with real key and
// mouse events on the real windows, with a screenshot at every step.
#include "host_fixture.h"
#include "test_support.h"

#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using korvel::test::Screenshots;
using korvel::test::StartedModule;
using korvel::test::topLevel;
using korvel::test::whenModal;

void dump(QWidget* w, int depth = 0)
{
    if (!w->isVisible()) return;
    std::printf("%*s%s %s [%s] %d,%d %dx%d\n", depth * 2, "", w->metaObject()->className(), qPrintable(w->objectName()),
                qPrintable((qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ? w->property("text").toString() : QString()).left(40)), w->x(), w->y(), w->width(), w->height());
    for (QObject* c : w->children())
        if (auto* cw = qobject_cast<QWidget*>(c))
            dump(cw, depth + 1);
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
        // Without a display the host shows the list modeless.
        o.modal = false;
        qApp->setProperty("korvelWindowsDriven", true);
        module = std::make_unique<StartedModule>();
        ASSERT_TRUE(module->Start(o, message)) << message.toStdString();
        shots = std::make_unique<Screenshots>(QStringLiteral("clerk_day"));
        module->module.Ex_F_Nota_Entrada_Novo(nullptr, false);
    }
    static void TearDownTestSuite()
    {
        if (QWidget* l = topLevel("F_Nota_Entrada_Novo"))
            l->close();
        module.reset();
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
            if (!foto.isEmpty())
                shots->Take(f, foto);
            QTest::mouseClick(f->findChild<QWidget*>(QStringLiteral("B_OK")), Qt::LeftButton);
        });
        clica(em(lista(), "B_Filtro"));
    }

    static std::unique_ptr<QString> home;
    static std::unique_ptr<korvel::test::ScopedEnv> homeEnv;
    static std::unique_ptr<StartedModule> module;
    static std::unique_ptr<Screenshots> shots;
};
std::unique_ptr<QString> ClerkDay::home;
std::unique_ptr<korvel::test::ScopedEnv> ClerkDay::homeEnv;
std::unique_ptr<StartedModule> ClerkDay::module;
std::unique_ptr<Screenshots> ClerkDay::shots;

TEST_F(ClerkDay, TheListOpens)
{
    QWidget* l = lista();
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->isVisible());
    shots->Take(l, QStringLiteral("lista"));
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
// its tax section with the ICMS page on a demo item (the demo's Brazil is country 1058); she
// leaves the item with Esc, says she keeps nothing, and closes the invoice with Esc.
TEST_F(ClerkDay, AnInvoiceAndItsItemWithItsTaxSection)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    QStringList vistos;
    whenModal([&vistos](QWidget* d) {
        vistos << d->objectName();
        shots->Take(d, QStringLiteral("nota"));
        whenModal([&vistos](QWidget* i) {
            vistos << i->objectName();
            QWidget* tributacao = em(i, "gbTributacao");
            EXPECT_TRUE(tributacao && tributacao->isVisible()) << "the item's tax section";
            auto* paginas = tributacao ? tributacao->findChild<QTabWidget*>() : nullptr;
            ASSERT_NE(paginas, nullptr);
            EXPECT_EQ(paginas->tabText(paginas->currentIndex()).remove('&'), QStringLiteral("ICMS"));
            shots->Take(i, QStringLiteral("item-tributacao"));
            EXPECT_EQ(korvel::test::cutTexts(i), QStringList());
            // Leaving an item opened for change asks whether to keep it; she keeps nothing.
            whenModal([&vistos](QWidget* pergunta) {
                vistos << pergunta->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
                for (auto* b : pergunta->findChildren<QAbstractButton*>())
                    if (b->text().remove('&') == QStringLiteral("Não"))
                        QTest::mouseClick(b, Qt::LeftButton);
            });
            QTest::keyClick(i, Qt::Key_Escape);
        });
        clica(em(d, "b_modifica_item"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    const QPoint p = t->visualRect(t->model()->index(0, 5)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "F_Nota_Entrada_Detalhe_Item_Novo", "Dados alterados. Deseja gravar o registro?"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
}

} // namespace
