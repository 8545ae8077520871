// The CT-e view's "Cancela" as a clerk presses it: the question, the cancellation dialog, the run
// against the fake manager and the after-operation endorsement, with the CT-e's row after it.
#include "cte_fixture.h"

#include "edoc/dialogs/U_eDocCancelamento.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cte_cancelamento_test {

// Exercises the cancellation of CT-e 9601 by pressing the view's button, and once by handing a
// finished reply straight to the settlement. Manager replies are queued inside the first function
// given to abreCTe, just before the click, while the expected messages and dialogs are set up in
// the second one. The outcome is then read from the CT-e's row.
class CancelaCTe : public test::CTeFixture {};

TEST_F(CancelaCTe, TheTickedAuthorisedCTeIsCancelledThroughTheDialogAndTheEndorsementStepRuns)
{
    // The row is not authorised by default, as the next test relies on, and the button refuses any
    // that is not.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 9601"));
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        marca(f->Q_Cte, 9601, 1);
        // Consumed in this order: the cancellation event with its protocol, the consult line that
        // reports the CT-e as cancelled, and the event's XML.
        manager.Reply(200, "135260000777666|135|Evento de cancelamento homologado", "text/plain");
        manager.Reply(200, test::linhaCTe(test::kChave3601, "135", "Cancelamento homologado", "Cancelada", "3601", "135260000111",
                                          "18/12/2026 09:30:00"),
                      "text/plain");
        manager.Reply(200, "012345678<procEventoCTe versao=\"4.00\"><evento/></procEventoCTe>", "text/plain");
        RunHandler(f, [f] { f->btnCancela->Click(); });
        const QString log = f->RichProgresso->toPlainText();
        EXPECT_FALSE(log.contains(edoc::txt::NaoDisponivel)) << "the endorsement after the run is there (no insurer: no line)";
    }, [&] {
        script.ExpectMessage(QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"), mrYes);
        // Pressing B_Sair with the reason filled in goes ahead with the cancellation, since that
        // text ends up in the row.
        script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [](TForm* f) {
            auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
            d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Frete lançado em duplicidade"));
            RunHandler(d, [d] { d->B_Sair->Click(); });
        });
    });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("C"));
    // The protocol kept is the event reply's, not the 135260000111 of the consult line that
    // follows it.
    EXPECT_EQ(cte(9601, "NUMERO_PROTOCOLO_CANCELAMENTO"), QStringLiteral("135260000777666"));
    EXPECT_EQ(cte(9601, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Frete lançado em duplicidade"));
}

TEST_F(CancelaCTe, ACTeNotAuthorisedIsRefusedBeforeTheQuestion)
{
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        marca(f->Q_Cte, 9601, 1);
        RunHandler(f, [f] { f->btnCancela->Click(); });
    }, [&] { script.ExpectMessage(QStringLiteral("pois somente é permitido o cancelamento de CTe Autorizadas!"), mrOk); });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_NE(cte(9601, "SITUACAO"), QStringLiteral("C"));
    // Opening the view accounts for up to two requests, so a third would mean the refusal came too
    // late.
    EXPECT_TRUE(manager.Requests().size() <= 2) << "nothing but the opening reached the manager";
}

// A send's or resolve's reply that finds the CT-e cancelled at the manager settles it cancelled.
TEST_F(CancelaCTe, ASettlementThatFindsTheCTeCancelledMarksItCancelled)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 9601"));
    preparaManager();
    // The CT-e's XML is queued first and the cancellation event's XML second.
    manager.Reply(200, "<cteProc versao=\"4.00\"><CTe/></cteProc>", "text/xml");
    manager.Reply(200, "012345678<procEventoCTe versao=\"4.00\"><evento/></procEventoCTe>", "text/plain");
    // The reply is built by hand with state C, so no question, dialog or event request takes part;
    // the settlement alone must change the row from A to C.
    edoc::TRetornoManager r;
    r.id_documento = 9601;
    r.chaveAcesso = test::kChave3601;
    r.situacao = QStringLiteral("C");
    form->visaoCTe->tratarRetornoCTe(r, false);
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("C"));
}

} // namespace edoc_cte_cancelamento_test
