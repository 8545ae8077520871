// The MDF-e view as the clerk sees it, opened by its entry point on the MDF-e of key list 16, and
// the MDF-e a romaneio (its master's) or a trip brings up in the other views.
#include "mdfe_fixture.h"

#include "cte_fixture.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_mdfe_telas_test {

// Tests that open the view through its own entry point. The inherited form is created inside abre,
// and each test's checks run in the modal callback, while the form is on show.
class TelasMDFe : public test::MDFeFixture {
protected:
    // gerenciarMDFe shows the form modally and returns only once it closes, so the steps are
    // handed to the script beforehand and run from inside the show. A failed ASSERT in passos
    // leaves only passos: the mrCancel after it is still reached and the modal loop ends.
    void abre(const QList<int>& ids, UiScript& script, const std::function<void(edoc::TF_eDoc*)>& passos)
    {
        // The list is emptied first, so the view manages the given ids and no key left in list 16
        // by an earlier step.
        U_Rotinas_BD::LimpaClausulaIn(16);
        for (int id : ids)
            U_Rotinas_BD::InsereClausulaIn(16, Variant(double(id)));
        // The certificate's expiry and the mode at show.
        manager.Reply(200, "04/02/2027 10:00:00", "text/plain");
        manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n", "text/plain");
        form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
        script.ExpectModal(QStringLiteral("F_eDoc"), [&, passos](ui::TForm* f) {
            passos(form);
            f->SetModalResult(ui::mrCancel);
        });
        form->visaoMDFe->gerenciarMDFe();
    }
};

TEST_F(TelasMDFe, TheMDFeView)
{
    // 0.35 of a day is 8.4 hours, so the authorisation falls at 08:24 of the current day whenever
    // the test runs.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A', NUMERO_PROTOCOLO = '952260000007011',"
                       " DATA_AUTORIZACAO = TRUNC(SYSDATE) + 0.35 WHERE ID_MDFE = 9701"));
    UiScript script;
    abre({9701, 9702}, script, [&](edoc::TF_eDoc* f) {
        // The reply is queued before the click because the handler asks the manager for the status
        // while it runs.
        manager.Reply(200, test::statusReply("Homologação", "Normal", "-", "107 - Serviço em Operação"), "text/plain");
        f->btnAtualizaStatus->OnClick(f);
        EXPECT_TRUE(f->abaMDFeAtiva());
        EXPECT_EQ(f->LblDanfeDacte->Caption(), QStringLiteral("DAMDFE"));
        EXPECT_TRUE(f->btnEncerra->isVisibleTo(f));
        EXPECT_FALSE(f->btnInserirCondutor->isVisibleTo(f));
        EXPECT_FALSE(f->btnInutiliza->isVisibleTo(f));
        EXPECT_EQ(f->comboModo->Items(), (QStringList{QStringLiteral("Normal"), QStringLiteral("Contingência")}));
        EXPECT_EQ(f->cxGridDBTVMDFe->DataController()->RecordCount(), 2);
        EXPECT_EQ(f->lblAmbiente->Caption(), QStringLiteral("Homologação"));
        screenshot(f, QStringLiteral("edoc_mdfe.png"));
        // Unticking one leaves the other in the selection; invert flips both.
        marca(9702, 0);
        EXPECT_EQ(f->visaoMDFe->selecionarMDFe()->RecordCount(), 1);
        f->visaoMDFe->inverterSelecaoMDFe();
        // Traced through: unticking 9702 leaves {9701}, one record, and the flip turns that into
        // {9702}. An invert that only ticked would give two records, and one that only unticked
        // would give none.
        TQuery* s = f->visaoMDFe->selecionarMDFe();
        ASSERT_EQ(s->RecordCount(), 1);
        EXPECT_EQ(s->FieldByName(QStringLiteral("ID_MDFE"))->AsInteger(), 9702);
        f->visaoMDFe->marcarTodosMDFe(0);
        EXPECT_TRUE(f->visaoMDFe->selecionarMDFe()->IsEmpty());
    });
}

TEST_F(TelasMDFe, TheContingencyModeShowsItsReason)
{
    UiScript script;
    abre({9701}, script, [&](edoc::TF_eDoc* f) {
        manager.Reply(200, test::statusReply("Homologação", "Contingência", "-", "107 - Serviço em Operação"), "text/plain");
        f->btnAtualizaStatus->OnClick(f);
        EXPECT_EQ(f->comboModo->ItemIndex(), 1);
        EXPECT_TRUE(f->GroupBoxMotivoContingencia->isVisibleTo(f));
        // The combo's index counts from 0, so contingency is item 1 there, while the mode's own
        // code is 2. Both are checked because they differ.
        EXPECT_EQ(f->visaoMDFe->retornaModoMDFe().codigo, 2);
        screenshot(f, QStringLiteral("edoc_mdfe_contingencia.png"));
    });
}

TEST_F(TelasMDFe, NoMDFeToManageWarnsAndShowsNoForm)
{
    UiScript script;
    U_Rotinas_BD::LimpaClausulaIn(16);
    // The form is created here and not through abre, which would wait for a modal show that must
    // not happen. No reply is queued either: the zero request count below shows that the view
    // gives up before it speaks to the manager.
    form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
    script.ExpectMessage(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), mrOk);
    form->visaoMDFe->gerenciarMDFe();
    EXPECT_EQ(manager.RequestCount(), 0);
}

TEST_F(TelasMDFe, ARomaneioWithAMasterShowsTheMastersMDFeAndATripItsOwn)
{
    // Romaneio 9904 gets no MDF-e of its own, only 9901 as its master, so finding 9701 below
    // proves that the search went through the master.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_ROMANEIO_MESTRE)"
                       " VALUES (9904, 1, 'A', 9901)"));
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET ID_CTE_VIAGEM = 9611 WHERE ID_MDFE = 9702"));
    preparaManager();
    form->visaoMDFe->verificaMDFeViagem(9904, 0);
    EXPECT_TRUE(form->TabSheetMDFe->TabVisible());
    ASSERT_EQ(form->Q_MDFe->RecordCount(), 1);
    EXPECT_EQ(form->Q_MDFe->FieldByName(QStringLiteral("ID_MDFE"))->AsInteger(), 9701);
    // Shown from another view, nothing starts ticked.
    EXPECT_EQ(form->Q_MDFe->FieldByName(QStringLiteral("SEL"))->AsInteger(), 0);
    // The first argument is the romaneio and the second the trip, with 0 for the one not meant.
    // The second call replaces the first result: one record again, now 9702.
    form->visaoMDFe->verificaMDFeViagem(0, 9611);
    ASSERT_EQ(form->Q_MDFe->RecordCount(), 1);
    EXPECT_EQ(form->Q_MDFe->FieldByName(QStringLiteral("ID_MDFE"))->AsInteger(), 9702);
}


// Tests that start from a trip's CT-e, where the MDF-e is a side tab. An MDF-e belongs to the trip
// through ID_CTE_VIAGEM, which each test sets or leaves alone before opening.
class ViagemComMDFe : public test::CTeFixture {};

// Opening a trip whose CT-e an MDF-e carries brings up the MDF-e tab with it.
TEST_F(ViagemComMDFe, TheTripsMDFeTabAppears)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET ID_CTE_VIAGEM = 9611 WHERE ID_MDFE = 9702"));
    UiScript script;
    abreViagem({9611}, script, [&](edoc::TF_eDoc* f) {
        EXPECT_TRUE(f->TabSheetMDFe->TabVisible());
        ASSERT_EQ(f->Q_MDFe->RecordCount(), 1);
        EXPECT_EQ(f->Q_MDFe->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsInteger(), 702);
        // The clerk's click on the tab: the MDF-e read again, its buttons, the issuer's parameters
        // with their contingency reasons, modes and service status.
        f->ComboBoxMotivoContingencia->clear();
        // The page is set before the call because configurarAbaAtiva works on the active tab. The
        // reasons were emptied just above, so the two found below must have been loaded by this
        // call and not when the trip opened.
        f->PageControl1->SetActivePage(f->TabSheetMDFe);
        manager.Reply(200, test::statusReply("Homologação", "Normal", "-", "107 - Serviço em Operação"), "text/plain");
        f->configurarAbaAtiva();
        EXPECT_TRUE(f->abaMDFeAtiva());
        EXPECT_EQ(f->LblDanfeDacte->Caption(), QStringLiteral("DAMDFE"));
        EXPECT_EQ(f->LblDanfeDacte->Left(), 350);
        EXPECT_EQ(f->btnImprime->Left(), 351);
        for (TControl* b : std::initializer_list<TControl*>{f->btnEncerra, f->btnExporta})
            EXPECT_TRUE(b->Widget()->isVisibleTo(f)) << b->Name().toStdString();
        for (TControl* b : std::initializer_list<TControl*>{f->btnInserirCondutor, f->btnComprovante, f->btnDocumentos, f->btnTermoCompromisso,
                                                            f->btnPreview, f->btnInutiliza, f->BtnCertificados})
            EXPECT_FALSE(b->Widget()->isVisibleTo(f)) << b->Name().toStdString();
        EXPECT_EQ(f->ComboBoxMotivoContingencia->Items(),
                  (QStringList{QStringLiteral("Falha de comunicação com a SEFAZ"), QStringLiteral("Serviço da SEFAZ paralisado")}));
        EXPECT_EQ(f->comboModo->Items(), (QStringList{QStringLiteral("Normal"), QStringLiteral("Contingência")}));
        EXPECT_EQ(f->lblAmbiente->Caption(), QStringLiteral("Homologação"));
        screenshot(f, QStringLiteral("edoc_viagem_mdfe.png"));
    });
}

// An MDF-e gone from the trip by the time the clerk clicks its tab: the tab reads it again and
// leaves the trip's buttons and print label as they were.
TEST_F(ViagemComMDFe, TheTabOfAnMDFeGoneMeanwhileChangesNothing)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET ID_CTE_VIAGEM = 9611 WHERE ID_MDFE = 9702"));
    UiScript script;
    abreViagem({9611}, script, [&](edoc::TF_eDoc* f) {
        ASSERT_TRUE(f->TabSheetMDFe->TabVisible());
        // The trip's own label and buttons are noted before the tab is touched, so the test
        // compares with what was really on show and not with fixed values.
        const QString rotulo = f->LblDanfeDacte->Caption();
        const bool inutiliza = f->btnInutiliza->isVisibleTo(f);
        const bool encerra = f->btnEncerra->isVisibleTo(f);
        // The link is cut while the form is open. Q_MDFe still holds the record read at opening,
        // so a count of 0 below is possible only if the tab reads again.
        run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET ID_CTE_VIAGEM = NULL WHERE ID_MDFE = 9702"));
        f->PageControl1->SetActivePage(f->TabSheetMDFe);
        f->configurarAbaAtiva();
        EXPECT_EQ(f->Q_MDFe->RecordCount(), 0);
        EXPECT_EQ(f->LblDanfeDacte->Caption(), rotulo);
        EXPECT_EQ(f->btnInutiliza->isVisibleTo(f), inutiliza);
        EXPECT_EQ(f->btnEncerra->isVisibleTo(f), encerra);
    });
}

TEST_F(ViagemComMDFe, ATripWithoutMDFeKeepsTheTabHidden)
{
    UiScript script;
    abreViagem({9611}, script, [&](edoc::TF_eDoc* f) { EXPECT_FALSE(f->TabSheetMDFe->TabVisible()); });
}

} // namespace edoc_mdfe_telas_test
