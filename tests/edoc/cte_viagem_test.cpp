// The CT-e, trip and romaneio views: what the entry points list and refuse, the CT-e states the
// flows write, the trip a romaneio brings up, trip observations and the undoing of CT-e billing.
#include "cte_fixture.h"
#include "edoc/U_eDoc_OrdemCompra.h"
#include "edoc/U_eDoc_Romaneio.h"

#include "platform/ui/menus.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cte_viagem_test {

// Adds to the shared fixture what the undo tests need: the right to bill and a snapshot of the
// tables the undo touches.
class VisaoCTe : public test::CTeFixture {
protected:
    // The session's user may bill CT-e (the undo asks for it first).
    void permiteFaturar()
    {
        // Any row the user already has is removed first, so that the permission is read from the
        // one inserted next and not from an older one.
        run(QStringLiteral("DELETE FROM KORVEL_RH.FUNCIONARIO WHERE USERNAME = USER"));
        run(QStringLiteral("INSERT INTO KORVEL_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CTE_PERMITIR_FATURAR)"
                           " VALUES (96901, 'Usuário da sessão', USER, 1)"));
    }
    // Every row the undo may touch, table by table, and the CT-e each trip order points at.
    QStringList estado()
    {
        // Each table gives "rows of 9601 and 9602 / rows in the whole table". The second number is
        // there to catch a delete that reaches other CT-e, which the first would not show.
        QStringList linhas;
        for (const char* t : {"CTE", "CTE_DOCUMENTO", "CTE_SERVICO_COMPONENTE", "CTE_CARGA", "CTE_SEGURO", "CTE_VEICULO", "CTE_MOTORISTA",
                              "CTE_OBSERVACAO"})
            linhas << QLatin1String(t) + QStringLiteral(": ")
                          + valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.%1 WHERE ID_CTE IN (9601, 9602)").arg(QLatin1String(t)))
                          + QStringLiteral(" / ") + valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.%1").arg(QLatin1String(t)));
        // The orders go in one last line, sorted by id so that it compares as text, with '-' for
        // an order without a CT-e: "9611=9601,9612=9602". Callers rely on it being last.
        linhas << QStringLiteral("pedidos: ")
                      + valor(QStringLiteral("SELECT LISTAGG(ID_CTE_VIAGEM_PEDIDO || '=' || NVL(TO_CHAR(ID_CTE), '-'), ',') WITHIN GROUP (ORDER BY "
                                             "ID_CTE_VIAGEM_PEDIDO) FROM KORVEL_FIS.CTE_VIAGEM_PEDIDO"));
        return linhas;
    }
};

TEST_F(VisaoCTe, NoClosedCTeIsNothingToManageAndTheFormStaysHidden)
{
    // Two ways to have nothing to show: an empty list, and a list holding just 9607, which the
    // CT-e view leaves out.
    for (const QList<int>& ids : {QList<int>{}, QList<int>{9607}}) {
        // List 15 carries the CT-e ids to gerenciarCTe. It is cleared on each pass so that the
        // first one really runs with an empty list.
        U_Rotinas_BD::LimpaClausulaIn(15);
        for (int id : ids)
            U_Rotinas_BD::InsereClausulaIn(15, Variant(double(id)));
        // The form is made once and kept for the second pass and the trip check after the loop.
        if (!form)
            form = CreateForm<edoc::TF_eDoc>(nullptr);
        UiScript script;
        script.ExpectMessage(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), mrOk);
        form->visaoCTe->gerenciarCTe();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_FALSE(form->isVisible());
    }
    // List 14 does the same for trips. Here it holds an id that matches no trip.
    U_Rotinas_BD::LimpaClausulaIn(14);
    U_Rotinas_BD::InsereClausulaIn(14, Variant(99999.0));
    UiScript script;
    script.ExpectMessage(QStringLiteral("Nenhum documento eletrônico a ser gerenciado"), mrOk);
    form->visaoCTe->gerenciarViagem();
    // The refusals come before any talk with the manager.
    EXPECT_EQ(manager.RequestCount(), 0);
}

TEST_F(VisaoCTe, TheCTeViewListsTheClosedCTeWithTheirMarksAndTheTripViewTheTripsOwn)
{
    UiScript script;
    // Seven ids go in and six rows come out: 9607 is not listed.
    abreCTe({9601, 9602, 9603, 9604, 9605, 9606, 9607}, script, [&](edoc::TF_eDoc* f) {
        EXPECT_EQ(f->PageControl1->ActivePage(), f->TabSheetCTe);
        EXPECT_TRUE(f->TabSheetCTe->TabVisible());
        for (TTabSheet* t : {f->TabSheetNFe, f->TabSheetViagem, f->TabSheetRomaneio, f->TabSheetMDFe, f->TabSheetNFSe})
            EXPECT_FALSE(t->TabVisible()) << t->objectName().toStdString();
        EXPECT_EQ(f->LblDanfeDacte->Caption(), QStringLiteral("DACTE"));
        EXPECT_EQ(f->comboModo->Items(), (QStringList{QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-RS"),
                                                       QStringLiteral("SVC-SP")}));
        TQuery* q = f->Q_Cte;
        QStringList linhas;
        // Each row becomes one line of text: number, tick, state, type, amount as displayed and
        // insurance endorsement state. An empty last field leaves a trailing blank, which the
        // expected texts keep.
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString() + QLatin1Char(' ') + q->FieldByName(QStringLiteral("SEL"))->AsString()
                          + QLatin1Char(' ') + q->FieldByName(QStringLiteral("SITUACAO_NOTA"))->AsString() + QLatin1Char(' ')
                          + q->FieldByName(QStringLiteral("DESCRICAO_TIPO_CTE"))->AsString() + QLatin1Char(' ')
                          + q->FieldByName(QStringLiteral("VALOR_PREST_SERVICO_TOTAL"))->DisplayText() + QLatin1Char(' ')
                          + q->FieldByName(QStringLiteral("SITUACAO_AVERBACAO"))->AsString();
        // Being in typing does not by itself tick a row: 3605 is in typing yet starts unticked, as
        // does the authorised 3606.
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("3601 1 Digitação Normal 1.250,00 Aut"),
                                       QStringLiteral("3602 1 Digitação Normal 2.300,00 "),
                                       QStringLiteral("3603 1 Digitação Normal 3.100,00 Proc"),
                                       QStringLiteral("3604 1 Digitação Complemento de Valores 180,00 "),
                                       QStringLiteral("3605 0 Digitação Normal 410,00 "),
                                       QStringLiteral("3606 0 Autorizada Normal 980,00 ")}));
        // The ticked rows become the selection, in grid order.
        marca(q, 9602, 0);
        TQuery* s = f->visaoCTe->selecionarCTe();
        QStringList selecionados;
        for (s->First(); !s->Eof(); s->Next())
            selecionados << s->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
        // 3602 was unticked just above, and 3605 and 3606 were never ticked, so three of the six
        // rows remain.
        EXPECT_EQ(selecionados, (QStringList{QStringLiteral("3601"), QStringLiteral("3603"), QStringLiteral("3604")}));
        EXPECT_TRUE(f->abaCTeAtiva());
    });
    // The trip view: the trip's orders' CT-e, or the trip's own CT-e when it has no order.
    for (const auto& [viagem, esperado] : std::initializer_list<std::pair<int, QStringList>>{
             {9611, {QStringLiteral("3601"), QStringLiteral("3602")}}, {9091, {QStringLiteral("3301")}}}) {
        // Each trip gets a new form. The pointer is set to null as well, because code that tests
        // it would otherwise take the freed form for a live one.
        form->Free();
        form = nullptr;
        UiScript outro;
        abreViagem({viagem}, outro, [&](edoc::TF_eDoc* f) {
            EXPECT_TRUE(f->TabSheetViagem->TabVisible());
            EXPECT_FALSE(f->TabSheetCTe->TabVisible());
            QStringList numeros;
            for (f->Q_Viagem->First(); !f->Q_Viagem->Eof(); f->Q_Viagem->Next())
                numeros << f->Q_Viagem->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
            EXPECT_EQ(numeros, esperado);
        });
    }
}

TEST_F(VisaoCTe, TheStateWritersWriteTheirCTeOnlyAndAnAuthorisedResultOnlyInStateA)
{
    preparaManager();
    form->visaoCTe->setarSituacaoCTeProcessamento(9601);
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("P"));
    EXPECT_EQ(cte(9601, "USUARIO_TRANSMISSAO"), valor(QStringLiteral("SELECT TRIM(USER) FROM dual")));
    // The neighbour still in D shows that the update is limited to the id passed.
    EXPECT_EQ(cte(9602, "SITUACAO"), QStringLiteral("D"));
    edoc::TRetornoManager r;
    r.id_documento = 9601;
    r.protocolo = QStringLiteral("152260000036011");
    r.dataAutorizacao = QStringLiteral("15/01/2026 09:40:00");
    // A result in state P must change nothing, even though it carries a protocol and a date that
    // could be written.
    r.situacao = QStringLiteral("P");
    form->visaoCTe->setarSituacaoCTeAutorizada(r);
    // State and protocol are read joined together: "P" alone proves that the protocol is still
    // empty.
    EXPECT_EQ(cte(9601, "SITUACAO") + cte(9601, "NUMERO_PROTOCOLO"), QStringLiteral("P"));
    r.situacao = QStringLiteral("A");
    form->visaoCTe->setarSituacaoCTeAutorizada(r);
    // The result's date arrives as text and is stored as a date, so it is formatted back here to
    // check that day, month and time kept their places.
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO || ' ' || NUMERO_PROTOCOLO || ' ' || TO_CHAR(DATA_AUTORIZACAO, 'dd/mm/yyyy hh24:mi:ss')"
                                   " FROM KORVEL_FIS.CTE WHERE ID_CTE = 9601")),
              QStringLiteral("A 152260000036011 15/01/2026 09:40:00"));
    // An emission form other than 1 is set first, so that the return to 1 can be seen along with
    // the state D: "D1".
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET FORMA_EMISSAO = 5 WHERE ID_CTE = 9602"));
    form->visaoCTe->setarSituacaoCTeDigitacao(9602);
    EXPECT_EQ(cte(9602, "SITUACAO") + cte(9602, "FORMA_EMISSAO"), QStringLiteral("D1"));
    form->visaoCTe->setarSituacaoCTeDenegado(9603);
    EXPECT_EQ(cte(9603, "SITUACAO"), QStringLiteral("G"));
    try {
        // An update that finds no CT-e must raise, not pass in silence.
        form->visaoCTe->setarSituacaoCTeDenegado(99999);
        ADD_FAILURE() << "a CT-e that does not exist was denied";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("CT-e não encontrado"))) << e.Message().toStdString();
    }
}

TEST_F(VisaoCTe, ARomaneioWithBilledCTeBringsUpItsTripAndScrollingInsideItDoesNotReload)
{
    preparaManager();
    test::romaneiosNaLista({9900});
    // Opening the query is enough: landing on the first row selects the romaneio, finds its trip
    // and loads Q_Viagem.
    form->Q_Romaneio->Open();
    EXPECT_EQ(form->v_sequencial_romaneio_selecionado, 9900);
    EXPECT_EQ(form->v_id_viagem_romaneio, 9611);
    EXPECT_EQ(form->v_sequencial_romaneio_viagem, 9900);
    EXPECT_TRUE(form->TabSheetViagem->TabVisible());
    EXPECT_EQ(form->Q_Viagem->RecordCount(), 2);
    // Closed on purpose as a probe: were the trip loaded again by the move to the next row, the
    // query would be open afterwards.
    form->Q_Viagem->Close();
    form->Q_Romaneio->Next();
    EXPECT_FALSE(form->Q_Viagem->Active()) << "the second invoice of the same romaneio reloaded the trip";
    // A romaneio without billed CT-e leaves the trip tab as it was.
    form->TabSheetViagem->SetTabVisible(false);
    form->visaoRomaneio->selecionarRomaneio(1);
    EXPECT_FALSE(form->TabSheetViagem->TabVisible());
    // The trip id still belongs to the previous romaneio, so it alone does not tell which romaneio
    // is selected.
    EXPECT_EQ(form->v_id_viagem_romaneio, 9611);
}

TEST_F(VisaoCTe, TripObservationsAreRefusedUnlessEverySelectedCTeIsInTyping)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 9602"));
    UiScript script;
    abreViagem({9611}, script, [&](edoc::TF_eDoc* f) {
        // 9601 is already ticked, so the selection now mixes one in typing with one authorised,
        // and a single unsuitable CT-e is enough to refuse.
        marca(f->Q_Viagem, 9602, 1);
        EXPECT_THROW(f->btnObservacoesViagem->OnClick(f), EAbort);
        marca(f->Q_Viagem, 9602, 0);
        // With both rows unticked the same button refuses for another reason: nothing is selected.
        marca(f->Q_Viagem, 9601, 0);
        EXPECT_THROW(f->btnObservacoesViagem->OnClick(f), EAbort);
        // The tick returns to 9601 alone, the one still in typing, and the click now goes through.
        marca(f->Q_Viagem, 9601, 1);
        // A typing CT-e opens the editor on its own observations.
        script.ExpectModal(QStringLiteral("F_eDocObservacao"), [](TForm* d) { d->SetModalResult(mrCancel); });
        f->btnObservacoesViagem->OnClick(f);
        EXPECT_TRUE(f->Q_Observacoes->Active());
        EXPECT_EQ(f->Q_Observacoes->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("ct"));
        // For a CT-e the observation row keeps its id in ID_NOTA_FISCAL. TIPO 'ct' is what tells
        // it from an invoice with the same number.
        EXPECT_EQ(f->Q_Observacoes->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger(), 9601);
    }, [&] {
        // The messages are set up in the order of the two refused clicks: first the mixed
        // selection, then the empty one.
        script.ExpectMessage(QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"), mrOk);
        script.ExpectMessage(QStringLiteral("Selecione um conhecimento para prosseguir!"), mrOk);
    });
}

TEST_F(VisaoCTe, UndoingTheBillingOfTheTripsCTeRemovesThemWithTheirRowsAndFreesTheOrders)
{
    // The undo asks for the billing permission first and would stop there without this row.
    permiteFaturar();
    const QStringList antes = estado();
    // Order 9001 has no CT-e even before the undo, so its '-' afterwards is not a result of it.
    EXPECT_EQ(antes.last(), QStringLiteral("pedidos: 9001=-,9611=9601,9612=9602"));
    UiScript script;
    abreViagem({9611}, script, [&](edoc::TF_eDoc* f) {
        f->btnDesfazerFaturamentoCTe->OnClick(f);
        // The send button must be usable again once the undo is over.
        EXPECT_TRUE(f->btnEnvia->Enabled());
    }, [&] {
        script.ExpectMessage(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), mrYes);
        script.ExpectMessage(QStringLiteral("Processamento Concluído!"), mrOk);
    });
    // Zero on the left means that the two CT-e and their rows are gone. On the right is what
    // belongs to other CT-e, such as the seven that remain in CTE. The orders stay and just lose
    // their link.
    EXPECT_EQ(estado(), (QStringList{QStringLiteral("CTE: 0 / 7"), QStringLiteral("CTE_DOCUMENTO: 0 / 2"),
                                     QStringLiteral("CTE_SERVICO_COMPONENTE: 0 / 4"), QStringLiteral("CTE_CARGA: 0 / 1"),
                                     QStringLiteral("CTE_SEGURO: 0 / 2"), QStringLiteral("CTE_VEICULO: 0 / 6"),
                                     QStringLiteral("CTE_MOTORISTA: 0 / 1"), QStringLiteral("CTE_OBSERVACAO: 0 / 0"),
                                     QStringLiteral("pedidos: 9001=-,9611=-,9612=-")}))
        << antes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(VisaoCTe, AFailureHalfWayThroughTheUndoLeavesEveryCTeBilled)
{
    // The second CT-e has a freight letter paid: the database refuses it after the first is undone.
    permiteFaturar();
    // The row belongs to 9602, the second to be undone, so by the time the database refuses, 9601
    // has already been worked on.
    run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, VALOR_SUBCONTRATACAO) VALUES (9690, 9602, 800)"));
    const QStringList antes = estado();
    UiScript script;
    // Only the question is expected here. The closing message must not appear, because the error
    // leaves the handler before it.
    abreViagem({9611}, script, [&](edoc::TF_eDoc* f) {
        try {
            f->btnDesfazerFaturamentoCTe->OnClick(f);
            ADD_FAILURE() << "the undo went through";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("O CT-e 3602 possui carta frete e não pode ser desfaturado"))) << e.Message().toStdString();
        }
        EXPECT_TRUE(f->btnEnvia->Enabled());
        // The marks stay for another try.
        ASSERT_TRUE(f->Q_Viagem->Locate(QStringLiteral("ID_CTE"), Variant(9602.0)));
        EXPECT_EQ(f->Q_Viagem->FieldByName(QStringLiteral("SEL"))->AsInteger(), 1);
    }, [&] { script.ExpectMessage(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), mrYes); });
    // The whole snapshot is compared, so the rows of 9601 and its order's link must be back too:
    // the undo covers all the selected CT-e or none.
    EXPECT_EQ(estado(), antes);
}

TEST_F(VisaoCTe, InutilizaOnTheMdfeViewIsStillToBeWrittenAndOnTheCTeViewOpensTheCTeDisabling)
{
    preparaManager();
    // The button looks at the active tab, so the tab is first made visible and then activated.
    form->TabSheetMDFe->SetTabVisible(true);
    form->PageControl1->SetActivePage(form->TabSheetMDFe);
    {
        // The block ends this script before the next one is created, so that the two do not
        // overlap.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Falta Desenvolver!"), mrOk);
        form->btnInutiliza->OnClick(form);
    }
    form->TabSheetCTe->SetTabVisible(true);
    form->PageControl1->SetActivePage(form->TabSheetCTe);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Inutilizacao_CTe"), [](TForm* f) { f->SetModalResult(mrCancel); });
    form->btnInutiliza->OnClick(form);
    EXPECT_EQ(script.Pending(), 0) << "the CT-e view disables CT-e numbers";
}

TEST_F(VisaoCTe, CopiarChaveAcessoPutsTheNFesKeyOnTheClipboard)
{
    preparaManager();
    form->CopiarChaveAcesso1->OnClick(form);
    // The expected key is read from the table and not typed in, so the test follows the demo data.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              valor(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")));
}

TEST_F(VisaoCTe, TheSelectionButtonsMarkEveryShownRowAndInvertFlipsEach)
{
    // Joins the ticks in row order into text such as "1100". It walks the query to its end, so the
    // buttons are then pressed with the cursor past the last row and must still reach them all.
    auto marcas = [](TQuery* q) {
        QString m;
        for (q->First(); !q->Eof(); q->Next())
            m += q->FieldByName(QStringLiteral("SEL"))->AsString();
        return m;
    };
    UiScript script;
    abreCTe({9601, 9602, 9605, 9606}, script, [&](edoc::TF_eDoc* f) {
        // The rows are 9601, 9602, 9605 and 9606: the first two start ticked, the others not.
        EXPECT_EQ(marcas(f->Q_Cte), QStringLiteral("1100"));
        f->b_InverterSelecao->Click();
        EXPECT_EQ(marcas(f->Q_Cte), QStringLiteral("0011"));
        f->b_SelecionarTodos->Click();
        // Selecting all also ticks the authorised 9606. The button does not look at the state.
        EXPECT_EQ(marcas(f->Q_Cte), QStringLiteral("1111"));
        f->b_DesmarcarTodos->Click();
        EXPECT_EQ(marcas(f->Q_Cte), QStringLiteral("0000"));
    });
    form->Free();
    form = nullptr;
    UiScript outro;
    abreViagem({9611, 9091}, outro, [&](edoc::TF_eDoc* f) {
        f->PageControl1->SetActivePage(f->TabSheetViagem);
        // The same buttons must act on the query of the active tab, here Q_Viagem and no longer
        // Q_Cte.
        EXPECT_EQ(marcas(f->Q_Viagem), QStringLiteral("011"));
        f->b_InverterSelecao->Click();
        EXPECT_EQ(marcas(f->Q_Viagem), QStringLiteral("100"));
        f->b_SelecionarTodos->Click();
        EXPECT_EQ(marcas(f->Q_Viagem), QStringLiteral("111"));
    });
}

} // namespace edoc_cte_viagem_test
