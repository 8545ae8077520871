// The CT-e, trip and romaneio views as the clerk sees them.
#include "cte_fixture.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cte_telas_test {

// Adds nothing to the shared fixture. It gives these tests their own suite name.
class TelasCTe : public test::CTeFixture {};

TEST_F(TelasCTe, TheCTeView)
{
    UiScript script;
    abreCTe({9601, 9602, 9603, 9604, 9605, 9606}, script, [&](edoc::TF_eDoc* f) {
        // The answer is queued before the click, because the refresh handler asks the manager for
        // its status straight away.
        manager.Reply(200, test::statusReply("2 - Homologação", "Normal", "Serviço SCAN em operação", "107 - Serviço em Operação"), "text/plain");
        f->btnAtualizaStatus->OnClick(f);
        EXPECT_TRUE(f->cxGridCTeAvulso->isVisibleTo(f));
        EXPECT_EQ(f->cxGridDBTCTeAvulso->DataController()->RecordCount(), 6);
        screenshot(f, QStringLiteral("edoc_cte.png"));
    });
}

TEST_F(TelasCTe, TheTripView)
{
    UiScript script;
    abreViagem({9611, 9091}, script, [&](edoc::TF_eDoc* f) {
        // The trip tab is activated by hand, and configurarAbaAtiva then sets the caption and
        // buttons for whichever tab is active.
        f->PageControl1->SetActivePage(f->TabSheetViagem);
        manager.Reply(200, test::statusReply("2 - Homologação", "Normal", "Serviço SCAN em operação", "107 - Serviço em Operação"), "text/plain");
        f->configurarAbaAtiva();
        EXPECT_EQ(f->LblDanfeDacte->Caption(), QStringLiteral("DACTE"));
        EXPECT_FALSE(f->btnComprovante->isVisibleTo(f));
        EXPECT_TRUE(f->btnObservacoesViagem->isVisibleTo(f));
        EXPECT_TRUE(f->btnDesfazerFaturamentoCTe->isVisibleTo(f));
        // Trip 9611 brings two CT-e through its orders and trip 9091 brings its own single one,
        // hence 2 + 1 = 3.
        EXPECT_EQ(f->cxGridDBTViagem->DataController()->RecordCount(), 3);
        screenshot(f, QStringLiteral("edoc_viagem.png"));
    });
}

TEST_F(TelasCTe, TheRomaneioViewWithItsTrip)
{
    // The romaneio's invoices, as the romaneio entry point leaves them, bring up the trip tab.
    preparaManager();
    // The other tabs are hidden by hand because no entry point runs here. It also makes the later
    // check on the trip tab mean something: it starts hidden, so something must have shown it.
    for (TTabSheet* t : {form->TabSheetNFe, form->TabSheetDFe, form->TabSheetCTe, form->TabSheetMDFe, form->TabSheetNFSe, form->TabSheetOrdemCompra,
                         form->TabSheetViagem})
        t->SetTabVisible(false);
    form->TabSheetRomaneio->SetTabVisible(true);
    form->PageControl1->SetActivePage(form->TabSheetRomaneio);
    form->Q_NFe->Close();
    // The list of romaneios has to be filled before Q_Romaneio opens, since the query takes its
    // rows from it.
    test::romaneiosNaLista({9900});
    form->Q_Romaneio->Open();
    form->configurarAbaAtiva();
    EXPECT_TRUE(form->TabSheetViagem->TabVisible());
    EXPECT_EQ(form->LblDanfeDacte->Caption(), QStringLiteral("DAMDFE"));
    EXPECT_EQ(form->cxGridDBTRomaneio->DataController()->RecordCount(), 2);
    manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\n", "text/plain");
    form->Show();
    EXPECT_FALSE(form->pnlStatusComunicacaoManager->isVisibleTo(form));
    screenshot(form, QStringLiteral("edoc_romaneio.png"));
    // Its trip tab, reached from the romaneio.
    manager.Reply(200, test::statusReply("2 - Homologação", "Normal", "Serviço SCAN em operação", "107 - Serviço em Operação"), "text/plain");
    form->PageControl1->SetActivePage(form->TabSheetViagem);
    form->configurarAbaAtiva();
    // Two rows and not three: only trip 9611, the one tied to romaneio 9900, is loaded here.
    EXPECT_EQ(form->Q_Viagem->RecordCount(), 2);
    screenshot(form, QStringLiteral("edoc_romaneio_viagem.png"));
    form->Close();
}

} // namespace edoc_cte_telas_test
