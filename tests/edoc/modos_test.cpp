// The emission mode of the manager form: the mode lists and how a selection reads, the reasons,
// the FS-DA refusal, the mode change at the manager from the combo's close-up, the mode recorded
// on an NF-e and the EPEC indicator.
#include "edoc_fixture.h"

#include "platform/data/query.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_modos_test {

class Modos : public test::ManagerFixture {};

TEST_F(Modos, TheNFeListNamesTheCompanysVirtualContingencyAndEachItemReadsItsCode)
{
    preparaManager();
    form->carregarModosNFe();
    EXPECT_EQ(form->comboModo->Items(),
              (QStringList{QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-RS"), QStringLiteral("EPEC")}));
    // Pairs of list position and expected emission code. The code does not follow the position,
    // and -1, a combo with nothing selected, has to read as Normal, code 1.
    const std::pair<int, int> esperado[] = {{0, 1}, {1, 5}, {2, 7}, {3, 4}, {-1, 1}};
    for (const auto& [indice, codigo] : esperado) {
        form->comboModo->SetItemIndex(indice);
        EXPECT_EQ(form->retornaFormaEmissaoNFe().codigo, codigo) << indice;
    }
    // The state decides which virtual contingency stands at position 2. After the change and a
    // reload, the same position gives SVC-AN and code 6 where it gave SVC-RS and 7, so a fixed
    // table by position would fail here.
    run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET UF = 'SP' WHERE CODIGO_EMPRESA = 1"));
    form->carregarModosNFe();
    EXPECT_EQ(form->comboModo->Items().at(2), QStringLiteral("SVC-AN"));
    form->comboModo->SetItemIndex(2);
    EXPECT_EQ(form->retornaFormaEmissaoNFe().codigo, 6);
    EXPECT_EQ(form->retornaFormaEmissaoNFe().descricao, QStringLiteral("SVC-AN"));
}

TEST_F(Modos, TheCTeListReadsByPositionAndNothingReadsAsScan)
{
    preparaManager();
    form->carregarModosCTe();
    EXPECT_EQ(form->comboModo->Items(),
              (QStringList{QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-RS"), QStringLiteral("SVC-SP")}));
    // Position 3 is SVC-SP, code 8, where the NF-e list has EPEC, code 4. The same combo serves
    // both lists, so the selection must be read with the method that belongs to the list loaded.
    const std::pair<int, int> esperado[] = {{0, 1}, {1, 5}, {2, 7}, {3, 8}, {-1, 1}};
    for (const auto& [indice, codigo] : esperado) {
        form->comboModo->SetItemIndex(indice);
        EXPECT_EQ(form->retornaFormaEmissaoCTe().codigo, codigo) << indice;
        EXPECT_NE(form->retornaFormaEmissaoCTe().codigo, 3);
    }
}

TEST_F(Modos, TheReasonsAreTheNonBlankEntriesAndNoneIsChosen)
{
    preparaManager();
    // Four pieces once split at the semicolons: one with spaces around it, one of a single space,
    // one plain and one empty after the last semicolon. Two survive, trimmed.
    form->carregarMotivosContingencia(QStringLiteral(" Falha na SEFAZ ; ;Sem internet;"));
    EXPECT_EQ(form->ComboBoxMotivoContingencia->Items(), (QStringList{QStringLiteral("Falha na SEFAZ"), QStringLiteral("Sem internet")}));
    // With nothing selected the justification must be empty, so that a reason nobody picked is not
    // taken for the operator's choice.
    EXPECT_EQ(form->ComboBoxMotivoContingencia->ItemIndex(), -1);
    EXPECT_EQ(form->retornaJustificativaContingencia(), QString());
}

TEST_F(Modos, ARefusedFsdaIsMarkedOnceAndItsChoiceGoesBack)
{
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 0 WHERE CODIGO_EMPRESA = 1"));
    preparaManager();
    // Company 1 has an explicit 0 from the update above, while company 2 has no value, and a
    // missing value counts as permission.
    EXPECT_FALSE(form->permiteContingenciaFSDA(Variant(qint64(1))));
    EXPECT_TRUE(form->permiteContingenciaFSDA(Variant(qint64(2)))) << "no value allows it";
    form->vPermiteContigenciaFSDA = false;
    form->carregarModosNFe();
    // Called on top of the list loading with the flag off; the suffix must still appear a single
    // time.
    form->desabilitaItemCombo(form->comboModo, 1, true);
    EXPECT_EQ(form->comboModo->itemText(1), QStringLiteral("FS-DA (Desabilitado)")) << "marked once";
    // Choosing it by keyboard returns to the previous item.
    form->comboModo->SetItemIndex(3);
    // The change handler is called by hand after each selection. Position 3 goes first so that
    // there is an accepted item to return to when the disabled position 1 is tried.
    form->comboModoChange(form->comboModo);
    form->comboModo->SetItemIndex(1);
    form->comboModoChange(form->comboModo);
    EXPECT_EQ(form->comboModo->ItemIndex(), 3);
    // Closing the list on it warns, leaves Normal and asks the manager nothing.
    form->comboModo->SetItemIndex(1);
    UiScript script;
    script.ExpectMessage(QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."), mrOk);
    // The close-up ends in EAbort and falls back to position 0, unlike the change handler above,
    // which returned to the previous position 3. No request may have gone out.
    EXPECT_THROW(form->comboModoCloseUp(form->comboModo), EAbort);
    EXPECT_EQ(form->comboModo->ItemIndex(), 0);
    EXPECT_EQ(manager.RequestCount(), 0);
}

TEST_F(Modos, ClosingTheListOnAContingencyModeAsksAndChangesItAtTheManager)
{
    preparaManager();
    form->carregarModosNFe();
    form->comboModo->SetItemIndex(2);
    // Queued before the close-up, because the request and its answer both happen inside that call.
    // The text before the bar is the verdict, and the text after it is what ends up in the log.
    manager.Reply(200, "OK|Modo de operação alterado para SVCRS", "text/plain");
    UiScript script;
    // Two messages are expected in this order: the question, answered Yes, and then the result,
    // which also asks for the reason. Pending() at 0 proves that both were shown.
    script.ExpectMessage(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), mrYes);
    script.ExpectMessage(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência SVC-RS\rInforme o Motivo da Contingência."),
                         mrOk);
    form->comboModoCloseUp(form->comboModo);
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(manager.RequestCount(), 1);
    // The list shows SVC-RS, but the manager is sent the name without the hyphen.
    EXPECT_EQ(manager.Requests().first().target, QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=SVCRS"));
    EXPECT_TRUE(form->GroupBoxMotivoContingencia->Visible());
    EXPECT_EQ(logText(), QStringLiteral("Solicitando alteração de modo ...\nrecuperando retorno ...\nModo de operação alterado para SVCRS"));
    // Answered No, nothing is asked.
    script.ExpectMessage(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), mrNo);
    // The count covers the whole test, so a total still at 1 means that the No answer stopped the
    // change before any request.
    form->comboModoCloseUp(form->comboModo);
    EXPECT_EQ(manager.RequestCount(), 1);
}

TEST_F(Modos, ARefusedModeChangeIsNoSuccessAndTheRealModeIsReadAgain)
{
    preparaManager();
    form->carregarModosNFe();
    form->comboModo->SetItemIndex(2);
    // The refusal arrives with HTTP status 200, so the text has to be examined and not just the
    // status. The replies are used in order: this one for the mode change, the next for the status
    // query that follows it.
    manager.Reply(200, "ERRO|SVC não habilitado", "text/plain");
    manager.Reply(200, test::statusReply("2", "Normal", "-", "107 - Serviço em Operação"), "text/plain");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                                        "O Manager eDoc não confirmou a alteração do modo: ERRO|SVC não habilitado"),
                         mrOk);
    // Called directly and not through the close-up, so the script expects no confirmation
    // question, just the failure message with the manager's full reply at its end.
    form->visaoNFe->alterarModoNFe(QStringLiteral("SVC-RS"));
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(manager.RequestCount(), 2);
    EXPECT_EQ(manager.Requests()[0].target, QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=SVCRS"));
    EXPECT_EQ(manager.Requests()[1].target, QStringLiteral("/ManagerAPIWeb/nfe/status"));
    // The combo stood at 2 when the change was asked for; the status reply names Normal, which
    // takes it back to 0.
    EXPECT_EQ(form->comboModo->ItemIndex(), 0) << "the list shows the manager's mode";
    EXPECT_EQ(form->lblSefaz->Caption(), QStringLiteral("107 - Serviço em Operação"));
}

TEST_F(Modos, TheChosenModeAndReasonAreRecordedOnTheNFe)
{
    preparaManager();
    form->carregarModosNFe();
    form->carregarMotivosContingencia(QStringLiteral("Falha na SEFAZ;Sem internet"));
    form->comboModo->SetItemIndex(1);
    form->ComboBoxMotivoContingencia->SetItemIndex(1);
    edoc::TNFe nfe;
    // The id is all the method gets from the structure; the mode and the reason come from the
    // form's two combos. It fills in the mode's description on the same structure.
    nfe.id_nota = test::kNFeDemo;
    form->visaoNFe->gravarFormaEmissaoNFe(nfe);
    EXPECT_EQ(nfe.descricaoFormaEmissao, QStringLiteral("FS-DA"));
    // Read back from the table to show that the values were stored: position 1 of the mode list
    // becomes code 5, and position 1 of the reasons becomes its text.
    const auto r = Rows(QStringLiteral("SELECT FORMA_EMISSAO, JUSTIFICATIVA_CONTINGENCIA FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], QStringLiteral("5"));
    EXPECT_EQ(r[0][1], QStringLiteral("Sem internet"));
}

TEST_F(Modos, TheEpecStripCountsTheCompanysNFeInEpecProcessing)
{
    // Written before preparaManager(), so that the form starts with the EPEC control active.
    session->execute(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5"));
    // Both rows belong to company 1, with situation P and emission code 4, the combination the
    // strip counts; hence the 2 in its caption.
    for (int id : {601, 602})
        session->execute(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, CHAVE_ACESSO)"
                                        " VALUES (:ID, 'P', 4, 1, '52260147382916000117550010000020011400020010')"),
                         {{QStringLiteral("ID"), Variant(qint64(id))}});
    session->commit();
    preparaManager();
    form->carregarModosNFe();
    form->HabilitarControleContingenciaEPEC(true);
    EXPECT_TRUE(form->TimerStandBy->Enabled());
    // The parameter is in minutes and the timer in milliseconds: 5 becomes 300000.
    EXPECT_EQ(form->TimerStandBy->Interval(), 5 * 60000);
    form->comboModo->SetItemIndex(0);
    // The handler is called directly so that the test doesn't wait five minutes. Position 0 is
    // selected first because the handler leaves the strip alone in EPEC mode.
    form->TimerStandBy->OnTimer(form->TimerStandBy);
    EXPECT_TRUE(form->pnlAlerta->Visible());
    EXPECT_TRUE(form->pnlAlerta->Enabled());
    EXPECT_EQ(form->lblTextoDocumentosPendentes->Caption(), QStringLiteral("Documentos em Contingência não Autorizados: 2 (Transmitir)"));
    // In EPEC mode the strip keeps its state.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (601, 602)"));
    // The two notes are now authorized, so a fresh count would hide the strip. It stays visible at
    // position 3 and goes away once Normal is selected and the handler runs again.
    form->comboModo->SetItemIndex(3);
    form->TimerStandBy->OnTimer(form->TimerStandBy);
    EXPECT_TRUE(form->pnlAlerta->Visible());
    form->comboModo->SetItemIndex(0);
    form->TimerStandBy->OnTimer(form->TimerStandBy);
    EXPECT_FALSE(form->pnlAlerta->Visible());
    // Without an interval the control stops and says so.
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET CONTROLE_EPEC_INTERVALO = 0"));
    // The query still holds the values it fetched earlier; closing it makes the next use read the
    // changed row. The same is done below after the control is switched off.
    form->Q_Parametros->Close();
    UiScript script;
    script.ExpectMessage(QStringLiteral("Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe."), mrOk);
    EXPECT_THROW(form->HabilitarControleContingenciaEPEC(true), EAbort);
    EXPECT_FALSE(form->TimerStandBy->Enabled());
    // Control off: the timer stops whatever is asked.
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 0"));
    form->Q_Parametros->Close();
    form->HabilitarControleContingenciaEPEC(true);
    EXPECT_FALSE(form->TimerStandBy->Enabled());
}

TEST_F(Modos, TheStatusButtonRestsForThreeMinutesAfterAReply)
{
    preparaManager();
    // A default reply answers any number of requests, so the count alone shows how many clicks got
    // through.
    manager.SetDefaultReply({200, test::statusReply("2", "Normal", "-", "-"), "text/plain"});
    FakeClock relogio(test::kHoje + 0.4);
    // The timer and the button are put in a known state first, whatever preparaManager() left
    // running.
    form->TimerAtualizaStatus->SetEnabled(false);
    form->btnAtualizaStatus->SetEnabled(true);
    form->btnAtualizaStatusClick(form->btnAtualizaStatus);
    form->btnAtualizaStatusClick(form->btnAtualizaStatus);
    EXPECT_EQ(manager.RequestCount(), 1) << "a second click within the cool-down does nothing";
    // 179000 ms is one second short of the three minutes, so the button must still be off; the
    // next 1000 ms reach 180000 and turn it on.
    relogio.Advance(179000);
    EXPECT_FALSE(form->btnAtualizaStatus->Enabled());
    relogio.Advance(1000);
    EXPECT_TRUE(form->btnAtualizaStatus->Enabled());
    // The timer stops itself after giving the button back. The click that follows is accepted and
    // brings the total to 2.
    EXPECT_FALSE(form->TimerAtualizaStatus->Enabled());
    form->btnAtualizaStatusClick(form->btnAtualizaStatus);
    EXPECT_EQ(manager.RequestCount(), 2);
}

} // namespace edoc_modos_test
