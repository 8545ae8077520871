// A clerk's day, the list: the invoices it opens on, a filter that stays through a change of
// company, a search by a typed number and by a typed date.
#include "clerk_day.h"

namespace clerk_day {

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
    digita(inicio, QDate::currentDate().addDays(-60).toString(QStringLiteral("dd/MM/yyyy")));
    clica(em(l, "btnLocaliza"));
    EXPECT_EQ(coluna(t, QStringLiteral("Documento")).size(), 7);
}

} // namespace clerk_day
