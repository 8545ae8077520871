// A clerk's day through korvel-host as the main job starts it: the module loaded with dlopen on
// the demo database the main job makes (in a home folder of its own), driven with real key and
// mouse events on the real windows, with a screenshot at every step.
#include "host_fixture.h"
#include "test_support.h"

#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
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

} // namespace
