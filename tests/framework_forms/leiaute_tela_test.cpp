// A form laid out from rows: each row's control stands where its row says, under its parent, in
// the member it names; the rows' order is the Tab order; a hidden aligned box leaves no gap; the
// rows bound to the main record show its fields; a row that names a missing parent or a member of
// another class is refused; a menu item of a button presses it and follows its state.
#include "db_fixture.h"

#include "framework/forms/leiaute_tela.h"
#include "platform/core/exceptions.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"

using namespace korvel;
using namespace korvel::ui;
using namespace korvel::framework;

namespace {

// Adds nothing of its own; the tests take the query Q_Nota and its data source DS_Nota from the
// base fixture.
class LeiauteTela : public korvel::test::DbUiTest {};

// The members start as null so that a test can see which of them were filled in. MontaLeiaute sets
// the controls and MontaMenu the two menu items.
struct Tela : TForm {
    TPanel* pnTopo = nullptr;
    TGroupBox* grbOculta = nullptr;
    TPanel* pnMeio = nullptr;
    TDBEdit* edtNota = nullptr;
    TEdit* edtBusca = nullptr;
    TSpeedButton* b_grava = nullptr;
    TcxGrid* grd_Notas = nullptr;
    TcxGridDBTableView* view_Notas = nullptr;
    TMenuItem* Grava1 = nullptr;
    TMenuItem* Outro1 = nullptr;
    Tela() : TForm(nullptr) { resize(600, 400); }
};

// The rows are tied by em() to the members of this particular t, so they must be built on the same
// form. A parent stands before its children, since a row may name only a control that already
// exists. The grid gets its data source from its row, while the edit names just a field and is
// bound later by the test.
std::vector<ItemLeiaute> linhas(Tela& t, TDataSource* notas)
{
    using P = Peca;
    // Designated initialisers must follow the order in which ItemLeiaute declares its fields.
    // pnFundo fills no member: it exists only as a name for other rows to refer to.
    return {
        {.peca = P::Painel, .nome = QStringLiteral("pnFundo"), .alinha = alClient},
        {.peca = P::Painel, .nome = QStringLiteral("pnTopo"), .pai = QStringLiteral("pnFundo"), .h = 40, .alinha = alTop, .membro = em(t.pnTopo)},
        {.peca = P::Caixa, .nome = QStringLiteral("grbOculta"), .pai = QStringLiteral("pnFundo"), .texto = QStringLiteral("Oculta"), .h = 70,
         .alinha = alTop, .marcas = Oculto, .membro = em(t.grbOculta)},
        {.peca = P::Painel, .nome = QStringLiteral("pnMeio"), .pai = QStringLiteral("pnFundo"), .h = 50, .alinha = alTop, .membro = em(t.pnMeio)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnMeio"), .texto = QStringLiteral("Nota"), .x = 8, .y = 10, .w = 40},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtNota"), .pai = QStringLiteral("pnMeio"), .campo = "NOTA_ENTRADA", .x = 50, .y = 6, .w = 80,
         .marcas = Cabecalho, .membro = em(t.edtNota)},
        {.peca = P::Edit, .nome = QStringLiteral("edtBusca"), .pai = QStringLiteral("pnMeio"), .texto = QStringLiteral("Busca"), .x = 140, .y = 6,
         .w = 120, .membro = em(t.edtBusca)},
        {.peca = P::Botao, .nome = QStringLiteral("b_grava"), .pai = QStringLiteral("pnMeio"), .texto = QStringLiteral("Grava"), .x = 270, .y = 6, .w = 80,
         .membro = em(t.b_grava)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_Notas"), .pai = QStringLiteral("pnFundo"), .alinha = alClient, .membro = em(t.grd_Notas),
         .visao = QStringLiteral("view_Notas"), .membroVisao = em(t.view_Notas), .fonte = notas,
         .colunas = {{"NOTA_ENTRADA", QStringLiteral("Nota"), 80}, {"VALOR_TOTAL", QStringLiteral("Valor"), 100, "0.00"}}},
    };
}

TEST_F(LeiauteTela, EachRowStandsWhereItSaysInTheMemberItNamesAndTabsInRowOrder)
{
    Tela t;
    const Leiaute l = MontaLeiaute(&t, linhas(t, &DS_Nota));
    // Stops the test on a missing control, because each pointer may be dereferenced below.
    ASSERT_TRUE(t.pnTopo && t.grbOculta && t.pnMeio && t.edtNota && t.edtBusca && t.b_grava && t.grd_Notas && t.view_Notas);
    EXPECT_EQ(t.edtNota->parentWidget(), t.pnMeio);
    EXPECT_EQ(t.edtNota->objectName(), QStringLiteral("edtNota"));
    // The rows of the edit and the button give no height, so the 24 is supplied by the layout
    // itself.
    EXPECT_EQ(t.edtNota->geometry(), QRect(50, 6, 80, 24));
    EXPECT_EQ(t.b_grava->geometry(), QRect(270, 6, 80, 24));
    EXPECT_EQ(t.edtBusca->placeholderText(), QStringLiteral("Busca"));
    // The hidden box takes no room: the middle panel follows the top one.
    EXPECT_TRUE(t.grbOculta->isHidden());
    // Both panels are children of pnFundo, so their positions compare directly. Had the hidden box
    // kept its 70 pixels, pnMeio would stand at 110 instead of 40.
    EXPECT_EQ(t.pnMeio->y(), t.pnTopo->height());
    EXPECT_EQ(t.pnTopo->height(), 40);
    EXPECT_EQ(t.edtNota->nextInFocusChain(), t.edtBusca);
    // Only the rows marked as bound to the main record are listed.
    ASSERT_EQ(l.cabecalho.size(), 1);
    EXPECT_EQ(l.cabecalho[0], static_cast<TControl*>(t.edtNota));

    // The layout only lists the controls of the main record; connecting them to a data source is
    // left to the caller.
    t.edtNota->SetDataSource(&DS_Nota);
    Q_Nota.Open();
    EXPECT_EQ(t.edtNota->text(), QStringLiteral("100"));
    // The grid was given its source by its row, so opening the query is enough to fill it.
    EXPECT_EQ(t.view_Notas->DataController()->RecordCount(), 3);
    EXPECT_EQ(t.view_Notas->GetColumnByFieldName(QStringLiteral("VALOR_TOTAL"))->Caption(), QStringLiteral("Valor"));
}

TEST_F(LeiauteTela, RowsThatCannotBeBuiltAreRefusedWithTheirName)
{
    struct Caso {
        const char* nome;
        // A function and not a finished list, because the rows may have to point into the form
        // that is created afresh for each case.
        std::function<std::vector<ItemLeiaute>(Tela&)> linhas;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"parent not built yet",
         [](Tela&) { return std::vector<ItemLeiaute>{{.peca = Peca::Rotulo, .pai = QStringLiteral("pnNenhum"), .texto = QStringLiteral("x"), .w = 10}}; },
         "Controle pai pnNenhum não encontrado"},
        {"member of another class",
         [](Tela& t) { return std::vector<ItemLeiaute>{{.peca = Peca::Painel, .nome = QStringLiteral("edtNota"), .h = 10, .membro = em(t.edtNota)}}; },
         "O membro de edtNota não é da classe do controle"},
        {"tab outside a page control",
         [](Tela&) {
             // The panel itself is built without trouble, so what gets refused is its use as the
             // parent of a tab, not its absence.
             return std::vector<ItemLeiaute>{{.peca = Peca::Painel, .nome = QStringLiteral("pn"), .h = 10},
                                             {.peca = Peca::Aba, .nome = QStringLiteral("tb"), .pai = QStringLiteral("pn")}};
         },
         "pn não é do tipo esperado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Tela t;
        // The exception is caught by hand because its text matters as well as its type; reaching
        // the line after the call counts as a failure.
        try {
            MontaLeiaute(&t, c.linhas(t));
            ADD_FAILURE() << "built";
        } catch (const Exception& e) {
            // The expected texts are kept as UTF-8 bytes and contain accented letters, so they are
            // decoded before the comparison.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
    }
}

TEST_F(LeiauteTela, AMenuItemOfAButtonPressesItAndFollowsItsState)
{
    Tela t;
    MontaLeiaute(&t, linhas(t, &DS_Nota));
    int gravou = 0;
    t.b_grava->OnClick = [&](QObject*) { ++gravou; };
    auto* menu = new TPopupMenu(&t, QStringLiteral("PopupMenu1"));
    // Each entry gives a name, a caption, the member to fill and the button to follow. An empty
    // button name leaves the item on its own.
    MontaMenu(&t, menu, {{QStringLiteral("Grava1"), QStringLiteral("Grava"), &t.Grava1, QStringLiteral("b_grava")},
                         {QStringLiteral("Outro1"), QStringLiteral("Outro"), &t.Outro1, {}}});
    ASSERT_TRUE(t.Grava1 && t.Outro1);
    EXPECT_EQ(t.Grava1->Caption(), QStringLiteral("Grava"));
    t.Grava1->Click();
    EXPECT_EQ(gravou, 1);
    t.b_grava->SetEnabled(false);
    EXPECT_FALSE(t.Grava1->Usable());
    // Clicking the item while its button is disabled must do nothing, so the count stays at 1.
    t.Grava1->Click();
    EXPECT_EQ(gravou, 1);
    EXPECT_TRUE(t.Outro1->Usable());
    // No row built a button called b_nenhum, so the entry cannot be linked and the call throws.
    EXPECT_THROW(MontaMenu(&t, menu, {{QStringLiteral("X1"), QStringLiteral("X"), nullptr, QStringLiteral("b_nenhum")}}), Exception);
}

} // namespace
