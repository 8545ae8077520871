// What a person reads on a screen: captions that fit their controls in the window's font, the
// controls after a grown one moved along, the platform's own texts in the active language, and
// menu items that follow the button they click.
#include "text_check.h"
#include "ui_test_support.h"

#include "platform/lang/silang.h"
#include "platform/ui/menus.h"
#include "platform/ui/text_fit.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>

using namespace korvel::ui;

namespace {

class ScreenTexts : public korvel::test::UiTest {};

// A filter line laid out for a narrower font: a caption over a combo box, a row of status boxes
// and a search button after them.
struct Linha {
    // The form is declared first because members are built in this order and each control below
    // takes the form or the panel as its parent. Qt deletes those children with their parents, so
    // nothing here deletes them.
    TForm form;
    TPanel* painel = new TPanel(&form);
    TLabel* rotulo = new TLabel(painel);
    TComboBox* empresa = new TComboBox(painel);
    TLabel* periodo = new TLabel(painel);
    TCheckBox* abertas = new TCheckBox(painel);
    TCheckBox* advertencias = new TCheckBox(painel);
    TSpeedButton* localiza = new TSpeedButton(painel);
    TMaskEdit* chave = new TMaskEdit(painel);
    Linha()
    {
        form.setObjectName(QStringLiteral("F_Linha"));
        form.SetClientSize(900, 120);
        painel->setObjectName(QStringLiteral("painel"));
        painel->SetAlign(alTop);
        painel->SetHeight(100);
        rotulo->setObjectName(QStringLiteral("rotulo"));
        rotulo->SetCaption(QStringLiteral("Empresa"));
        rotulo->SetBounds(8, 4, 40, 16);
        empresa->setObjectName(QStringLiteral("empresa"));
        // The check measures a combo box by its widest item, not by the one shown, so the long
        // company name is what the 120 pixels are too narrow for.
        empresa->SetItems({QStringLiteral("<Todas>"), QStringLiteral("(01) Frigorífico Silva Matriz Goiânia"),
                           QStringLiteral("(02) Frigorífico Silva Filial Cuiabá")});
        empresa->SetBounds(8, 22, 120, 24);
        periodo->setObjectName(QStringLiteral("periodo"));
        periodo->SetCaption(QStringLiteral("Período"));
        periodo->SetBounds(136, 4, 60, 16);
        abertas->setObjectName(QStringLiteral("abertas"));
        abertas->SetCaption(QStringLiteral("Abertas"));
        abertas->SetBounds(136, 24, 40, 20);
        advertencias->setObjectName(QStringLiteral("advertencias"));
        advertencias->SetCaption(QStringLiteral("Advertências"));
        // The boxes stand close together: abertas covers 136 to 175, advertencias starts at 180
        // and localiza at 240. A box that grew without pushing its neighbours would run into the
        // next one.
        advertencias->SetBounds(180, 24, 50, 20);
        localiza->setObjectName(QStringLiteral("localiza"));
        localiza->SetCaption(QStringLiteral("&Localizar registros"));
        localiza->SetBounds(240, 22, 50, 24);
        chave->setObjectName(QStringLiteral("chave"));
        // The mask shows nearly sixty characters in a 200 pixel edit. The check measures a masked
        // edit with zeros in place of the blanks, so it must grow although nothing has been typed.
        chave->SetEditMask(QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_"));
        chave->SetBounds(8, 60, 200, 24);
        form.AlignControls();
    }
};

TEST_F(ScreenTexts, ShownFormGrowsEveryControlToItsTextAndMovesTheLineAlong)
{
    Linha l;
    l.form.Show();
    // Lets posted layout and show events arrive before a geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(korvel::test::textosCortados(&l.form), QStringList());
    // Left to right, nothing overlaps on the status line and the caption stays over its box.
    for (auto [a, b] : {std::pair<QWidget*, QWidget*>{l.empresa, l.abertas}, {l.abertas, l.advertencias}, {l.advertencias, l.localiza}})
        EXPECT_LE(a->geometry().right(), b->geometry().left()) << a->objectName().toStdString();
    // Both start at x 136, so they stay in line only if the growth of empresa pushes the two rows
    // by the same amount.
    EXPECT_EQ(l.periodo->x(), l.abertas->x());
    EXPECT_EQ(l.rotulo->x(), 8);
    EXPECT_EQ(l.empresa->x(), 8);
    // Each grows to its text, not without end.
    EXPECT_EQ(l.abertas->width(), TextWidthNeeded(l.abertas));
    EXPECT_LT(l.empresa->width(), 400);
    // Shown again, nothing moves further.
    const QRect fim = l.localiza->geometry();
    // A second showing fits the form again. If fitting added to the present width instead of
    // working from the width needed, the last button of the line would drift to the right.
    l.form.hide();
    l.form.Show();
    EXPECT_EQ(l.localiza->geometry(), fim);
}

TEST_F(ScreenTexts, ATextIsMeasuredInTheFontItHasNow)
{
    TForm form;
    auto* l = new TLabel(&form);
    l->SetCaption(QStringLiteral("Categoria de entrada"));
    const QString texto = l->text();
    // Two starting values: the width the platform asks for and the bare width of the text.
    // Comparing differences cancels the fixed margin between them: if the text grows from 120 to
    // 150 pixels, the needed width must grow by 30 too, whatever the margin is.
    const int normal = TextWidthNeeded(l);
    const int medidaNormal = l->fontMetrics().horizontalAdvance(texto);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    l->setFont(f);
    // If the larger bold font had the same advance, the next check would compare zero with zero
    // and prove nothing, so the test stops here.
    ASSERT_NE(l->fontMetrics().horizontalAdvance(texto), medidaNormal);
    EXPECT_EQ(TextWidthNeeded(l) - normal, l->fontMetrics().horizontalAdvance(texto) - medidaNormal);
    // Drops the label's own font and goes back to the inherited one, which catches a width
    // remembered from the bold font.
    l->setFont(QFont());
    EXPECT_EQ(TextWidthNeeded(l) - normal, l->fontMetrics().horizontalAdvance(texto) - medidaNormal);
}

TEST_F(ScreenTexts, FittingAFormLeavesTheControlsOfAFormInsideItAlone)
{
    TForm form;
    form.SetClientSize(600, 200);
    auto* painel = new TPanel(&form);
    painel->SetBounds(0, 0, 600, 200);
    auto* propria = new TCheckBox(painel);
    auto* dentro = new TForm(painel);
    // As a plain child widget the inner form is no window of its own, so what has to stop the walk
    // is that it is a form.
    dentro->setWindowFlags(Qt::Widget);
    dentro->setGeometry(0, 100, 600, 100);
    auto* painelDentro = new TPanel(dentro);
    painelDentro->SetBounds(0, 0, 600, 100);
    auto* alheia = new TCheckBox(painelDentro);
    // A widget that is neither a control nor a form. The walk must pass through it to reach the
    // check box inside.
    auto* solto = new QWidget(&form);
    auto* semForma = new TCheckBox(solto);
    // All three get the same caption and the same 40 pixels, so a difference in width afterwards
    // comes from where each one stands.
    for (TCheckBox* c : {propria, alheia, semForma}) {
        c->SetCaption(QStringLiteral("Divergências de recebimento"));
        c->SetBounds(8, 8, 40, 20);
    }
    FitTexts(&form);
    EXPECT_EQ(propria->width(), TextWidthNeeded(propria));
    EXPECT_EQ(semForma->width(), TextWidthNeeded(semForma)) << "a plain widget is walked through";
    EXPECT_EQ(alheia->width(), 40) << "the inner form fits its own controls";
    // Called on the inner form itself, the fit does widen its box. So the 40 pixels above came
    // from skipping it, not from a box that cannot grow.
    FitTexts(dentro);
    EXPECT_EQ(alheia->width(), TextWidthNeeded(alheia));
}

TEST_F(ScreenTexts, TheCheckCatchesATextWiderThanItsControl)
{
    // The measure itself: a box too narrow for its caption is reported by name.
    TForm form;
    form.SetClientSize(300, 80);
    auto* c = new TCheckBox(&form);
    c->setObjectName(QStringLiteral("estreita"));
    c->SetCaption(QStringLiteral("Divergências de recebimento"));
    c->SetBounds(8, 8, 60, 20);
    auto* b = new TSpeedButton(&form);
    b->setObjectName(QStringLiteral("fora"));
    b->SetCaption(QStringLiteral("&Sair"));
    // Wide enough for its caption but placed past the side: its last pixel is 280 + 67 - 1 = 346
    // and the form's is 299, so it is reported as cut off, not as too narrow.
    b->SetBounds(280, 40, 67, 26);
    form.setVisible(true);
    QApplication::processEvents();
    // Shown, the form widened the box; narrowed again afterwards, the check must see it.
    EXPECT_GE(c->width(), TextWidthNeeded(c));
    // This has to come after the form is shown, since showing it would widen the box again.
    c->SetWidth(60);
    const QStringList cortados = korvel::test::textosCortados(&form);
    // One line for each control, in the order they were created. The test stops on another count
    // because the next lines index into the list.
    ASSERT_EQ(cortados.size(), 2) << cortados.join('\n').toStdString();
    EXPECT_TRUE(cortados[0].startsWith(QStringLiteral("estreita: text needs"))) << cortados[0].toStdString();
    EXPECT_TRUE(cortados[1].startsWith(QStringLiteral("fora: cut off"))) << cortados[1].toStdString();
}

TEST_F(ScreenTexts, PlatformDialogsSpeakTheActiveLanguage)
{
    struct Caso {
        int lingua;
        const char* cancelar;
        const char* janeiro;
        const char* numero;
    };
    const Caso casos[] = {
        {1, "Cancelar", "janeiro", "184.250,5"},
        {2, "Cancelar", "enero", "184.250,5"},
        {3, "Cancel", "January", "184,250.5"},
    };
    korvel::lang::TsiLangDispatcher d;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lingua);
        d.SetActiveLanguage(c.lingua);
        // The button box and the calendar are built anew after each switch, so the test covers
        // widgets made under the active language, not those already open when it changes.
        QDialogButtonBox botoes(QDialogButtonBox::Cancel);
        EXPECT_EQ(korvel::test::textoVisivel(botoes.button(QDialogButtonBox::Cancel)->text()), QString::fromUtf8(c.cancelar));
        QCalendarWidget calendario;
        EXPECT_EQ(calendario.locale().standaloneMonthName(1).toLower(), QString::fromUtf8(c.janeiro).toLower());
        // A default QLocale takes the process-wide default, so this passes only if switching the
        // language changed that default as well.
        EXPECT_EQ(QLocale().toString(184250.5, 'f', 1), QString::fromUtf8(c.numero));
    }
    // The default locale outlives this test, so the first language is put back for the tests that
    // run after it.
    d.SetActiveLanguage(1);
}

TEST_F(ScreenTexts, AMenuItemFollowsTheButtonItClicks)
{
    TForm form;
    auto* b = new TSpeedButton(&form);
    b->setObjectName(QStringLiteral("B_Print"));
    TPopupMenu menu(&form, QStringLiteral("PopupMenu1"));
    TMenuItem* item = menu.Add(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), TextToShortCut(QStringLiteral("Ctrl+P")));
    int cliques = 0;
    b->OnClick = [&](QObject*) { ++cliques; };
    item->OnClick = [&](QObject*) { b->Click(); };
    item->SetLinkedControl(b);
    struct Caso {
        bool botao;
        bool item;
        bool roda;
    };
    // The full truth table: the item works only when both its own flag and the button's are on.
    const Caso casos[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.botao << c.item);
        b->SetEnabled(c.botao);
        item->SetEnabled(c.item);
        cliques = 0;
        // IsShortCut does not just answer whether the key matches. It also runs the item, which
        // adds the first of the clicks counted below.
        EXPECT_EQ(menu.IsShortCut(TextToShortCut(QStringLiteral("Ctrl+P"))), c.roda);
        item->Click();
        // One click came through the shortcut and one through Click, hence 2. With either flag off
        // both ways are closed and the count stays 0.
        EXPECT_EQ(cliques, c.roda ? 2 : 0);
        EXPECT_EQ(item->Usable(), c.roda);
        // The item's own flag is kept apart, so that saving and restoring it keeps its state.
        EXPECT_EQ(item->Enabled(), c.item);
    }
    // A button gone with its form takes its item's action along.
    delete b;
    // The last case left the item disabled. Enabling it leaves the deleted button as the one
    // reason why it cannot be used.
    item->SetEnabled(true);
    EXPECT_FALSE(item->Usable());
}

} // namespace
