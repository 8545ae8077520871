// The invoice list as a clerk uses it: company, period and status filters on the demo invoices,
// the status colours, the permitted companies and the switch that disables the screen.
#include "browse_fixture.h"

#include "platform/ui/cxgrid_db.h"

#include <array>
#include <cmath>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_browse_list_test {

using namespace korvel;
using namespace korvel::ui;
using korvel::test::kHoje;

namespace {

// Adds nothing to the fixture but a name of its own, which the plain tests and the parameterised
// ListFilter below share.
class BrowseList : public test::BrowseFixture {};

// One row of the filter table. A field left at its neutral value leaves the matching control as
// the form set it up, so a row spells out just what it changes.
struct FiltroCase {
    const char* what;
    // 0 is a real choice, the key of the <Todas> entry, which is why the test applies values from
    // 0 up and treats a negative one as no change.
    int empresa;                      // -1 keeps the current company
    std::vector<const char*> marcadas;  // the status boxes ticked; empty keeps the defaults
    int diasAtras;                    // start of the period, days before today; 0 keeps 60
    const char* chave;                // access key searched, or nullptr
    // Held as a set, so the comparison covers which invoices are listed and not the order of the
    // rows.
    std::set<int> esperadas;
};

class ListFilter : public BrowseList, public ::testing::WithParamInterface<FiltroCase> {};

// Applies the row's choices on top of the form's defaults, presses the search button and compares
// the keys in the list with the expected ones.
TEST_P(ListFilter, ShowsTheInvoicesOfTheChosenCompanyPeriodAndStatuses)
{
    const FiltroCase& c = GetParam();
    auto* f = abreLista();
    if (c.empresa >= 0) {
        f->Combo_Empresa->SetKeyValue(Variant(qint64(c.empresa)));
        // Setting the key from code stands for picking the entry; the close-up handler is called
        // by hand to stand for the drop-down closing.
        f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    }
    // A list of names replaces the defaults as a whole: with {"CkbFechadas"} the other seven boxes
    // are cleared, whatever the form had ticked. An empty list skips the loop.
    if (!c.marcadas.empty())
        for (TCheckBox* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas, f->CkbDenegadas,
                             f->CkbFechadas, f->ChkAgAnalise, f->ChkAnalisado}) {
            bool marcada = false;
            // Boxes are matched by object name. A name in the table that matches no box ticks
            // nothing and raises no error, so a renamed control must be renamed there too.
            for (const char* n : c.marcadas)
                marcada = marcada || b->objectName() == QLatin1String(n);
            b->SetChecked(marcada);
        }
    // Moves the start of the period and leaves its end on the default, today. The last row of the
    // table gives 10, so the period starts at kHoje - 10 and drops invoices 7, 8 and 9.
    if (c.diasAtras)
        f->edtDataInicial->SetDate(kHoje - c.diasAtras);
    if (c.chave) {
        f->ComboCampo->SetItemIndex(1);
        f->Word_Search->SetText(QString::fromLatin1(c.chave));
    }
    clica(f->btnLocaliza);
    EXPECT_EQ(chaves(), c.esperadas);
    // An exception raised in a handler is collected in erros and does not fail the test by itself,
    // so the list is checked after the rows.
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The rows support each other: key 0 must give the union of the first two, 7 + 5 = 12 invoices.
// Invoice 9 is listed both with the default boxes and with the closed box alone, while 4 needs the
// closed box.
INSTANTIATE_TEST_SUITE_P(Browse, ListFilter, ::testing::Values(
    FiltroCase{"current company, default boxes", -1, {}, 0, nullptr, {1, 2, 3, 7, 8, 9, 10}},
    FiltroCase{"second company", 2, {}, 0, nullptr, {11, 12, 13, 17, 18}},
    FiltroCase{"every permitted company", 0, {}, 0, nullptr, {1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 17, 18}},
    FiltroCase{"closed also lists the written-off divergence", 1, {"CkbFechadas"}, 0, nullptr, {4, 9}},
    FiltroCase{"cancelled and denied", 0, {"CkbCanceladas", "CkbDenegadas"}, 0, nullptr, {5, 6, 15, 16}},
    FiltroCase{"analysis boxes", 2, {"ChkAgAnalise", "ChkAnalisado"}, 0, nullptr, {17, 18}},
    FiltroCase{"last ten days", 1, {}, 10, nullptr, {1, 2, 3, 10}}));

// Sets status and period so that both would leave out invoice 6, then finds it by its key alone.
TEST_F(BrowseList, AnAccessKeySearchListsThatInvoiceWhateverItsStatusAndDates)
{
    auto* f = abreLista();
    const QString chave = valor("SELECT CHAVE_ACESSO_NFE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 6");
    // The key is cut at fixed positions below, and a missing one would turn the search into a
    // blank one, so the test stops here unless all 44 digits are there.
    ASSERT_EQ(chave.size(), 44);
    // CkbAbertas is left out and keeps its default tick. With open invoices alone admitted, the
    // denied invoice 6 can appear just because the key search passes over the boxes.
    for (TCheckBox* b : {f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas, f->CkbDenegadas, f->CkbFechadas,
                         f->ChkAgAnalise, f->ChkAnalisado})
        b->SetChecked(false);
    f->edtDataInicial->SetDate(kHoje - 2);
    // The box starts on Documento; item 1 makes the search line an access key.
    f->ComboCampo->SetItemIndex(1);
    // Typed with the mask's dots and dashes, the key is searched by its digits.
    f->Word_Search->SetText(chave.left(2) + "-" + chave.mid(2, 4) + "-" + chave.mid(6));
    clica(f->btnLocaliza);
    EXPECT_EQ(chaves(), (std::set<int>{6})) << "the denied invoice, out of the period, and nothing else";
    EXPECT_FALSE(f->CkbAbertas->isEnabled()) << "the status and period boxes do not apply to a key search";
    EXPECT_FALSE(f->edtDataInicial->isEnabled());
    // The analysis boxes are not part of that lock and stay usable after a key search.
    EXPECT_TRUE(f->ChkAgAnalise->isEnabled());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Creates the form and shows it in two steps instead of calling abreLista, because the closed box
// has to be measured between the two.
TEST_F(BrowseList, ShowsTodayAndSixtyDaysBackOnTheCurrentCompany)
{
    // Created, the closed box stands where the form puts it; shown, the line may move along
    // with boxes grown to their texts, and the closed box stays after the analysed one.
    lista = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    // With the console off the same box is created at 897, so the form shifts it by 182 to make
    // room for the two analysis boxes.
    EXPECT_EQ(lista->CkbFechadas->Left(), 1079);
    test::showActive(lista);
    auto* f = lista;
    EXPECT_EQ(f->Caption(), QStringLiteral("Notas Entrada"));
    // These are the 60 days that a filter row with diasAtras 0 relies on.
    EXPECT_EQ(f->edtDataInicial->Date(), kHoje - 60);
    EXPECT_EQ(f->edtDataFinal->Date(), kHoje);
    EXPECT_EQ(f->Combo_Empresa->Text(), QStringLiteral("(01) Frigorífico Serra Dourada Ltda"));
    EXPECT_EQ(f->ComboCampo->Text(), QStringLiteral("Documento"));
    EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsNotasEntrada);
    EXPECT_FALSE(f->tsMultiCTe->TabVisible()) << "the multi-CT-e integration is off for company 1";
    EXPECT_EQ(f->vFluxoEntrada, QStringLiteral("EN"));
    // This value has three states in these tests: 1 while the screen is open, 0 after it is freed,
    // and null when the switched-off screen never sets it.
    EXPECT_EQ(session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO").AsInteger(), 1);
    // The console of divergences is on for company 1: the analysis boxes are shown, closed moves right.
    EXPECT_TRUE(f->ChkAgAnalise->Visible());
    // QRect::right() is the last column inside the box, so a greater Left means the two do not
    // overlap. No fixed number is used because the boxes may have grown to their texts.
    EXPECT_GT(f->CkbFechadas->Left(), f->ChkAnalisado->geometry().right());
}

TEST_F(BrowseList, WithoutTheDivergenceConsoleTheAnalysisBoxesAreHidden)
{
    // Must come before the form is created, since the position checked next is already settled at
    // creation.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_PARAMETROS SET UTILIZA_CONSOLE_DIVERGENCIA = 0");
    lista = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    EXPECT_EQ(lista->CkbFechadas->Left(), 897);
    test::showActive(lista);
    auto* f = lista;
    EXPECT_FALSE(f->ChkAgAnalise->Visible());
    EXPECT_FALSE(f->ChkAnalisado->Visible());
    // Shown, the closed box takes the place of the hidden analysis box.
    EXPECT_EQ(f->CkbFechadas->Left(), f->ChkAgAnalise->Left());
}

// Asks the grid's style handler for the colours of each row, without painting, and compares them
// with the palette of the box for that status.
TEST_F(BrowseList, EachStatusRowIsDrawnInTheColourOfItsBox)
{
    auto* f = abreLista();
    f->Combo_Empresa->SetKeyValue(Variant(qint64(1)));
    // The default boxes leave out invoices 4, 5 and 6, which the table of rows below needs in the
    // list.
    for (TCheckBox* b : {f->CkbCanceladas, f->CkbDenegadas, f->CkbFechadas})
        b->SetChecked(true);
    clica(f->btnLocaliza);
    // The boxes take their captions and colours from the database at show time.
    const std::vector<std::tuple<TCheckBox*, QString, QColor>> caixas = {
        {f->CkbAbertas, "Abertas", QColor(0, 0, 255)},         {f->CkbAdvertencia, "Advertências", QColor(150, 92, 0)},
        {f->CkbDivergentes, "Divergentes", QColor(230, 0, 0)}, {f->CkbCanceladas, "Canceladas", QColor(0, 0, 0)},
        {f->CkbDenegadas, "Denegadas", QColor(176, 0, 120)},   {f->CkbFechadas, "Fechadas", QColor(0, 128, 0)},
        {f->ChkAgAnalise, "Ag. Análise", QColor(0, 128, 128)}, {f->ChkAnalisado, "Analisadas", QColor(0, 0, 128)},
    };
    // Fixes the texts and colours of the boxes first, so that comparing a row with its box further
    // down is a comparison with a known colour.
    for (const auto& [caixa, texto, cor] : caixas) {
        EXPECT_EQ(caixa->text(), texto);
        EXPECT_EQ(caixa->palette().color(QPalette::WindowText), cor) << texto.toStdString();
    }
    struct Linha { int chave; TCheckBox* caixa; };
    const Linha linhas[] = {
        {1, f->CkbAbertas}, {2, f->CkbAdvertencia}, {3, f->CkbDivergentes}, {4, f->CkbFechadas},
        {5, f->CkbCanceladas}, {6, f->CkbDenegadas}, {7, f->ChkAgAnalise}, {8, f->ChkAnalisado},
        // Written off, it reads closed but keeps the colour of its divergence status.
        {9, f->CkbDivergentes},
    };
    TcxGridDataController* dc = f->view_NotasEntrada->DataController();
    TcxGridColumn* chave = f->view_NotasEntrada->GetColumnByFieldName("SEQUENCIAL_NOTA_ENTRADA");
    TcxGridColumn* situacao = f->view_NotasEntrada->GetColumnByFieldName("DESC_SITUACAO");
    // Read after the search has loaded the rows. The focused record is drawn in the selection
    // colours, so the loop skips it and it is checked on its own at the end.
    int focada = dc->FocusedRecordIndex();
    for (const Linha& l : linhas) {
        // The style handler takes a record index, not a key, so the record is looked up by its key
        // column and no sort order is assumed.
        int registro = -1;
        for (int r = 0; r < dc->RecordCount(); ++r)
            if (dc->Values(r, chave->Index()).AsInteger() == l.chave)
                registro = r;
        // Stops the test if the invoice is not listed; otherwise -1 would go to the handler as a
        // record index.
        ASSERT_GE(registro, 0) << l.chave;
        if (registro == focada)
            continue;
        // A new style for each row, so a background set for one cannot be carried over to the
        // next.
        TcxCellStyle estilo;
        f->view_NotasEntrada->OnGetContentStyle(f->view_NotasEntrada, registro, situacao, estilo);
        EXPECT_EQ(estilo.TextColor, l.caixa->palette().color(QPalette::WindowText)) << "invoice " << l.chave;
        EXPECT_FALSE(estilo.Color.isValid()) << "only the selected row gets a background";
    }
    TcxCellStyle selecionada;
    f->view_NotasEntrada->OnGetContentStyle(f->view_NotasEntrada, focada, situacao, selecionada);
    EXPECT_EQ(selecionada.TextColor, QColor(Qt::white));
    EXPECT_EQ(selecionada.Color, QColor(0, 0, 128));
}

// Relative luminance and CIE L*a*b* of a colour, to judge it as text on the grid's white.
double luminancia(const QColor& c)
{
    // Turns a stored sRGB channel, 0 to 1, into linear light. Below 0.04045 the curve is a
    // straight line.
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so black gives 0 and white 1. Pure blue gives just 0.0722, which is
    // why it reads so dark.
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// Goes from sRGB through linear light and XYZ to L, a and b, returned in that order. Distances
// between two results approximate how different the colours look.
std::array<double, 3> lab(const QColor& c)
{
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double r = lin(c.redF()), g = lin(c.greenF()), b = lin(c.blueF());
    // Dividing x and z by the reference white brings white to about 1 on all three axes, so greys
    // come out with a and b close to 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // Near zero the cube root is replaced by a line. For black t is 0 and f gives 16/116, which
    // makes L exactly 116 * 16/116 - 16 = 0.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

TEST_F(BrowseList, StatusColoursReadOnWhiteAndStayApart)
{
    auto* f = abreLista();
    const std::vector<TCheckBox*> caixas = {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas,
                                            f->CkbDenegadas, f->CkbFechadas, f->ChkAgAnalise, f->ChkAnalisado};
    for (TCheckBox* c : caixas) {
        const QColor cor = c->palette().color(QPalette::WindowText);
        // Contrast against white, whose luminance of 1 gives the 1.05. Black reaches 21 and the
        // blue of the open invoices about 8.6; 4.5 is the usual accessibility minimum for normal
        // text.
        const double contraste = 1.05 / (luminancia(cor) + 0.05);
        EXPECT_GE(contraste, 4.5) << c->text().toStdString() << " " << cor.name().toStdString();
        // A grey text reads as a disabled control: a colourless status is black.
        const auto [l, a, b] = lab(cor);
        // The length of (a, b) is the strength of the colour. A mid grey such as 118, 118, 118
        // passes the contrast check at about 4.5 but has an L near 50, so it is caught here.
        if (std::hypot(a, b) < 10) {
            EXPECT_LT(l, 20) << c->text().toStdString() << " is grey";
        }
    }
    // Red against maroon is about 30 apart and hard to tell at the grid's size.
    for (size_t i = 0; i < caixas.size(); ++i)
        for (size_t j = i + 1; j < caixas.size(); ++j) {
            // With j starting after i, the eight boxes give 28 pairs, each compared once.
            const auto p = lab(caixas[i]->palette().color(QPalette::WindowText));
            const auto q = lab(caixas[j]->palette().color(QPalette::WindowText));
            const double d = std::sqrt(std::pow(p[0] - q[0], 2) + std::pow(p[1] - q[1], 2) + std::pow(p[2] - q[2], 2));
            // The limit of 40 is kept above the 30 of the pair that was hard to tell apart.
            EXPECT_GE(d, 40) << caixas[i]->text().toStdString() << " / " << caixas[j]->text().toStdString();
        }
}

TEST_F(BrowseList, TheCompanyBoxOffersAllAndThePermittedCompaniesOnly)
{
    // With rows for companies 2 and 3 the user is restricted to them. They are inserted before the
    // list opens, so the company box is filled from them.
    run("INSERT INTO KORVEL.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES ('KORVEL', 2)");
    run("INSERT INTO KORVEL.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES ('KORVEL', 3)");
    auto* f = abreLista();
    EXPECT_EQ(f->Combo_Empresa->Items(),
              (QStringList{"(02) Frigorífico Serra Dourada Ltda - Filial Rio Verde", "(03) Frigorífico Serra Dourada Ltda - Filial Barretos",
                           "<Todas>"}));
    f->Combo_Empresa->SetKeyValue(Variant(qint64(0)));
    f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    // Read without a search click, so closing the box must have reloaded the list. Company 1's
    // invoices are gone, and company 3 adds none under the default boxes.
    EXPECT_EQ(chaves(), (std::set<int>{11, 12, 13, 17, 18})) << "<Todas> lists the permitted companies only";
}

TEST_F(BrowseList, NewInvoiceNeedsACompanyChosen)
{
    auto* f = abreLista();
    f->Combo_Empresa->SetKeyValue(Variant(qint64(0)));
    f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    UiScript script;
    // The answer is registered before the click, because the message opens while the click is
    // still being handled.
    script.ExpectMessage("Empresa não foi selecionada.", IDOK);
    clica(f->B_Novo);
    EXPECT_EQ(script.Shown().at(0).caption, QStringLiteral("Informação"));
    EXPECT_EQ(f->Combo_Empresa->KeyValue().AsInteger(), 1) << "back on the current company";
    // The company query has to return together with the box, so that both stand on company 1.
    EXPECT_EQ(f->Q_Empresa->FieldByName("CODIGO_EMPRESA")->AsInteger(), 1);
    EXPECT_TRUE(erros.isEmpty()) << "the refusal ends silently";
}

TEST_F(BrowseList, TheScreenRefusesToWorkWhileTheUnifiedDeskIsSwitchedOff)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    UiScript script;
    script.ExpectMessage("É necessário configurar o sistema para ativar a utilização da tela! Ative o parâmetro "
                         "\"Ativa Nota de Entrada Unificada\" nas Configurações do Sistema!",
                         IDOK);
    // The form may be destroyed by its own closing, so it is held in a QPointer, which turns null
    // then, and not in the fixture's lista.
    QPointer<invoices::TF_Nota_Entrada_Novo> f = CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    EXPECT_EQ(script.Shown().at(0).icon, mtError);
    EXPECT_FALSE(f->vAtivaCadNotaEntrada);
    EXPECT_EQ(f->F_Detalhe, nullptr) << "nothing else is created";
    f->Show();
    EXPECT_FALSE(f->Q_Nota_Entrada->Active()) << "the show does nothing";
    // Closing takes effect through queued events, and one event may queue another, so the queue is
    // run twice before looking.
    QApplication::processEvents();
    QApplication::processEvents();
    // Both a destroyed form and a hidden one count as closed. The clean-up below frees it just in
    // the second case.
    EXPECT_TRUE(f.isNull() || !f->isVisible()) << "the form closes itself";
    EXPECT_TRUE(session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO").IsNull());
    if (f)
        f->Free();
}

TEST_F(BrowseList, AnEmptySwitchKeepsTheScreenWorking)
{
    // Null counts as switched on; the test before this one shows that 0 switches the screen off.
    run("UPDATE KORVEL.CONFIG_KORVEL SET ATIVA_NOTA_ENTRADA_UNIFICADA = NULL");
    auto* f = abreLista();
    EXPECT_TRUE(f->vAtivaCadNotaEntrada);
    EXPECT_NE(f->F_Detalhe, nullptr);
    // The global pointer and the form's own field must name the same detail form, as other code
    // can reach it through either.
    EXPECT_EQ(invoices::F_Nota_Entrada_Detalhe_Novo, f->F_Detalhe);
    EXPECT_FALSE(chaves().empty());
}

TEST_F(BrowseList, ClosingReleasesTheDetailFormAndTellsTheDatabase)
{
    auto* f = abreLista();
    // A QPointer turns null when its object is destroyed, which lets the test see the detail form
    // go without touching freed memory.
    QPointer<invoices::TF_Nota_Entrada_Detalhe_Novo> detalhe = f->F_Detalhe;
    f->Free();
    // Cleared at once so that nothing in the fixture reaches the freed form.
    lista = nullptr;
    EXPECT_TRUE(detalhe.isNull());
    EXPECT_EQ(invoices::F_Nota_Entrada_Detalhe_Novo, nullptr);
    // Closing writes an explicit 0; a null would mean the value had not been set.
    EXPECT_EQ(session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO").AsInteger(), 0);
}

} // namespace

namespace {

TEST_F(BrowseList, OnlyTheListTabOffersNewChangeDeleteAndFilter)
{
    auto* f = abreLista();
    // Changing the page runs the same tab logic as a click on the tab.
    f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
    for (TSpeedButton* b : {f->B_Novo, f->B_Altera, f->B_Exclui, f->B_Filtro})
        EXPECT_FALSE(b->Enabled()) << b->objectName().toStdString();
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET DATA_ENTRADA = TRUNC(SYSDATE) WHERE SEQUENCIAL_NOTA_ENTRADA = 6");
    // Cancelled invoice 5 is not listed with the default boxes. The box is ticked while another
    // tab is in front and no search click follows, so finding 5 depends on the return to the tab.
    f->CkbCanceladas->SetChecked(true);
    f->pgPrincipal->setCurrentWidget(f->tsNotasEntrada);
    for (TSpeedButton* b : {f->B_Novo, f->B_Altera, f->B_Exclui, f->B_Filtro})
        EXPECT_TRUE(b->Enabled()) << b->objectName().toStdString();
    EXPECT_TRUE(chaves().count(5)) << "coming back to the list reloads it";
}

} // namespace

} // namespace invoices_browse_list_test
