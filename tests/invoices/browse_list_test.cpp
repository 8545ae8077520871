// The invoice list as a clerk uses it: company, period and status filters on the demo invoices,
// the status colours, the permitted companies and the switch that disables the screen.
#include "browse_fixture.h"

#include "platform/ui/cxgrid_db.h"

using namespace korvel;
using namespace korvel::ui;
using korvel::test::kHoje;

namespace {

class BrowseList : public test::BrowseFixture {};

struct FiltroCase {
    const char* what;
    int empresa;                      // -1 keeps the current company
    std::vector<const char*> marcadas;  // the status boxes ticked; empty keeps the defaults
    int diasAtras;                    // start of the period, days before today; 0 keeps 60
    const char* chave;                // access key searched, or nullptr
    std::set<int> esperadas;
};

class ListFilter : public BrowseList, public ::testing::WithParamInterface<FiltroCase> {};

TEST_P(ListFilter, ShowsTheInvoicesOfTheChosenCompanyPeriodAndStatuses)
{
    const FiltroCase& c = GetParam();
    auto* f = abreLista();
    if (c.empresa >= 0) {
        f->Combo_Empresa->SetKeyValue(Variant(qint64(c.empresa)));
        f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    }
    if (!c.marcadas.empty())
        for (TCheckBox* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas, f->CkbDenegadas,
                             f->CkbFechadas, f->ChkAgAnalise, f->ChkAnalisado}) {
            bool marcada = false;
            for (const char* n : c.marcadas)
                marcada = marcada || b->objectName() == QLatin1String(n);
            b->SetChecked(marcada);
        }
    if (c.diasAtras)
        f->edtDataInicial->SetDate(kHoje - c.diasAtras);
    if (c.chave) {
        f->ComboCampo->SetItemIndex(1);
        f->Word_Search->SetText(QString::fromLatin1(c.chave));
    }
    clica(f->btnLocaliza);
    EXPECT_EQ(chaves(), c.esperadas);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Browse, ListFilter, ::testing::Values(
    FiltroCase{"current company, default boxes", -1, {}, 0, nullptr, {1, 2, 3, 7, 8, 9, 10}},
    FiltroCase{"second company", 2, {}, 0, nullptr, {11, 12, 13, 17, 18}},
    FiltroCase{"every permitted company", 0, {}, 0, nullptr, {1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 17, 18}},
    FiltroCase{"closed also lists the written-off divergence", 1, {"CkbFechadas"}, 0, nullptr, {4, 9}},
    FiltroCase{"cancelled and denied", 0, {"CkbCanceladas", "CkbDenegadas"}, 0, nullptr, {5, 6, 15, 16}},
    FiltroCase{"analysis boxes", 2, {"ChkAgAnalise", "ChkAnalisado"}, 0, nullptr, {17, 18}},
    FiltroCase{"last ten days", 1, {}, 10, nullptr, {1, 2, 3, 10}},
    FiltroCase{"an access-key search lifts the status and period filters", 1, {"CkbAbertas"}, 2,
               "52240608152437000152550010000482111482110006", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));

TEST_F(BrowseList, ShowsTodayAndSixtyDaysBackOnTheCurrentCompany)
{
    auto* f = abreLista();
    EXPECT_EQ(f->Caption(), QStringLiteral("Notas Entrada"));
    EXPECT_EQ(f->edtDataInicial->Date(), kHoje - 60);
    EXPECT_EQ(f->edtDataFinal->Date(), kHoje);
    EXPECT_EQ(f->Combo_Empresa->Text(), QStringLiteral("(01) Frigorífico Serra Dourada Ltda"));
    EXPECT_EQ(f->ComboCampo->Text(), QStringLiteral("Documento"));
    EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsNotasEntrada);
    EXPECT_FALSE(f->tsMultiCTe->TabVisible()) << "the multi-CT-e integration is off for company 1";
    EXPECT_EQ(f->vFluxoEntrada, QStringLiteral("EN"));
    EXPECT_EQ(session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO").AsInteger(), 1);
    // The console of divergences is on for company 1: the analysis boxes are shown, closed moves right.
    EXPECT_TRUE(f->ChkAgAnalise->Visible());
    EXPECT_EQ(f->CkbFechadas->Left(), 1079);
}

TEST_F(BrowseList, WithoutTheDivergenceConsoleTheAnalysisBoxesAreHidden)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_PARAMETROS SET UTILIZA_CONSOLE_DIVERGENCIA = 0");
    auto* f = abreLista();
    EXPECT_FALSE(f->ChkAgAnalise->Visible());
    EXPECT_FALSE(f->ChkAnalisado->Visible());
    EXPECT_EQ(f->CkbFechadas->Left(), 897);
}

TEST_F(BrowseList, EachStatusRowIsDrawnInTheColourOfItsBox)
{
    auto* f = abreLista();
    f->Combo_Empresa->SetKeyValue(Variant(qint64(1)));
    for (TCheckBox* b : {f->CkbCanceladas, f->CkbDenegadas, f->CkbFechadas})
        b->SetChecked(true);
    clica(f->btnLocaliza);
    // The boxes take their captions and colours from the database at show time.
    const std::vector<std::tuple<TCheckBox*, QString, QColor>> caixas = {
        {f->CkbAbertas, "Abertas", QColor(0, 0, 255)},        {f->CkbAdvertencia, "Advertências", QColor(255, 128, 0)},
        {f->CkbDivergentes, "Divergentes", QColor(255, 0, 0)}, {f->CkbCanceladas, "Canceladas", QColor(128, 128, 128)},
        {f->CkbDenegadas, "Denegadas", QColor(128, 0, 128)},   {f->CkbFechadas, "Fechadas", QColor(0, 128, 0)},
        {f->ChkAgAnalise, "Ag. Análise", QColor(0, 128, 128)}, {f->ChkAnalisado, "Analisadas", QColor(128, 0, 0)},
    };
    for (const auto& [caixa, texto, cor] : caixas) {
        EXPECT_EQ(caixa->text(), texto);
        EXPECT_EQ(caixa->palette().color(QPalette::WindowText), cor) << texto.toStdString();
    }
    struct Linha { int chave; QColor cor; };
    const Linha linhas[] = {
        {1, QColor(0, 0, 255)}, {2, QColor(255, 128, 0)}, {3, QColor(255, 0, 0)}, {4, QColor(0, 128, 0)},
        {5, QColor(128, 128, 128)}, {6, QColor(128, 0, 128)}, {7, QColor(0, 128, 128)}, {8, QColor(128, 0, 0)},
        // Written off, it reads closed but keeps the colour of its divergence status.
        {9, QColor(255, 0, 0)},
    };
    TcxGridDataController* dc = f->view_NotasEntrada->DataController();
    TcxGridColumn* chave = f->view_NotasEntrada->GetColumnByFieldName("SEQUENCIAL_NOTA_ENTRADA");
    TcxGridColumn* situacao = f->view_NotasEntrada->GetColumnByFieldName("DESC_SITUACAO");
    int focada = dc->FocusedRecordIndex();
    for (const Linha& l : linhas) {
        int registro = -1;
        for (int r = 0; r < dc->RecordCount(); ++r)
            if (dc->Values(r, chave->Index()).AsInteger() == l.chave)
                registro = r;
        ASSERT_GE(registro, 0) << l.chave;
        if (registro == focada)
            continue;
        TcxCellStyle estilo;
        f->view_NotasEntrada->OnGetContentStyle(f->view_NotasEntrada, registro, situacao, estilo);
        EXPECT_EQ(estilo.TextColor, l.cor) << "invoice " << l.chave;
        EXPECT_FALSE(estilo.Color.isValid()) << "only the selected row gets a background";
    }
    TcxCellStyle selecionada;
    f->view_NotasEntrada->OnGetContentStyle(f->view_NotasEntrada, focada, situacao, selecionada);
    EXPECT_EQ(selecionada.TextColor, QColor(Qt::white));
    EXPECT_EQ(selecionada.Color, QColor(0, 0, 128));
}

TEST_F(BrowseList, TheCompanyBoxOffersAllAndThePermittedCompaniesOnly)
{
    run("INSERT INTO KORVEL.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES ('KORVEL', 2)");
    run("INSERT INTO KORVEL.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES ('KORVEL', 3)");
    auto* f = abreLista();
    EXPECT_EQ(f->Combo_Empresa->Items(),
              (QStringList{"(02) Frigorífico Serra Dourada Ltda - Filial Rio Verde", "(03) Frigorífico Serra Dourada Ltda - Filial Barretos",
                           "<Todas>"}));
    f->Combo_Empresa->SetKeyValue(Variant(qint64(0)));
    f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    EXPECT_EQ(chaves(), (std::set<int>{11, 12, 13, 17, 18})) << "<Todas> lists the permitted companies only";
}

TEST_F(BrowseList, NewInvoiceNeedsACompanyChosen)
{
    auto* f = abreLista();
    f->Combo_Empresa->SetKeyValue(Variant(qint64(0)));
    f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    UiScript script;
    script.ExpectMessage("Empresa não foi selecionada.", IDOK);
    clica(f->B_Novo);
    EXPECT_EQ(script.Shown().at(0).caption, QStringLiteral("Informação"));
    EXPECT_EQ(f->Combo_Empresa->KeyValue().AsInteger(), 1) << "back on the current company";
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
    QPointer<invoices::TF_Nota_Entrada_Novo> f = CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    EXPECT_EQ(script.Shown().at(0).icon, mtError);
    EXPECT_FALSE(f->vAtivaCadNotaEntrada);
    EXPECT_EQ(f->F_Detalhe, nullptr) << "nothing else is created";
    f->Show();
    EXPECT_FALSE(f->Q_Nota_Entrada->Active()) << "the show does nothing";
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(f.isNull() || !f->isVisible()) << "the form closes itself";
    EXPECT_TRUE(session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO").IsNull());
    if (f)
        f->Free();
}

TEST_F(BrowseList, AnEmptySwitchKeepsTheScreenWorking)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET ATIVA_NOTA_ENTRADA_UNIFICADA = NULL");
    auto* f = abreLista();
    EXPECT_TRUE(f->vAtivaCadNotaEntrada);
    EXPECT_NE(f->F_Detalhe, nullptr);
    EXPECT_EQ(invoices::F_Nota_Entrada_Detalhe_Novo, f->F_Detalhe);
    EXPECT_FALSE(chaves().empty());
}

TEST_F(BrowseList, ClosingReleasesTheDetailFormAndTellsTheDatabase)
{
    auto* f = abreLista();
    QPointer<invoices::TF_Nota_Entrada_Detalhe_Novo> detalhe = f->F_Detalhe;
    f->Free();
    lista = nullptr;
    EXPECT_TRUE(detalhe.isNull());
    EXPECT_EQ(invoices::F_Nota_Entrada_Detalhe_Novo, nullptr);
    EXPECT_EQ(session->packageValue("KORVEL_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO").AsInteger(), 0);
}

} // namespace

namespace {

TEST_F(BrowseList, OnlyTheListTabOffersNewChangeDeleteAndFilter)
{
    auto* f = abreLista();
    f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
    for (TSpeedButton* b : {f->B_Novo, f->B_Altera, f->B_Exclui, f->B_Filtro})
        EXPECT_FALSE(b->Enabled()) << b->objectName().toStdString();
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET DATA_ENTRADA = TRUNC(SYSDATE) WHERE SEQUENCIAL_NOTA_ENTRADA = 5");
    f->CkbCanceladas->SetChecked(true);
    f->pgPrincipal->setCurrentWidget(f->tsNotasEntrada);
    for (TSpeedButton* b : {f->B_Novo, f->B_Altera, f->B_Exclui, f->B_Filtro})
        EXPECT_TRUE(b->Enabled()) << b->objectName().toStdString();
    EXPECT_TRUE(chaves().count(5)) << "coming back to the list reloads it";
}

} // namespace
