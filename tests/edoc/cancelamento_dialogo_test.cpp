// The cancellation dialog in each of its modes: the justification alone, one reader-shipped
// invoice (reception or destination order), several of them in the grid; what it hands back.
#include "edoc_fixture.h"

#include "edoc/dialogs/U_eDocCancelamento.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"

using namespace korvel;

namespace edoc_cancelamento_dialogo_test {

// Opens the cancellation dialog on different selections and checks which panels it shows, which
// answers it refuses and what it writes back to the manager form's cancelamento data. SetUp makes
// two NF-e count as shipped with the reader and turns on the company's demand for a reception. A
// test then calls seleciona, which sets the view, the key list and the selection query before it
// creates the dialog. The expected windows and messages are queued in a UiScript before ShowModal,
// and the checks made inside the dialog run in its callback. The dialog outlives ShowModal and is
// freed in TearDown.
class DialogoCancelamento : public test::ManagerFixture {
protected:
    void SetUp() override
    {
        test::ManagerFixture::SetUp();
        // NF-e 9071 belongs to order 97001 and NF-e 1 to order 97002, both shipped with the reader.
        run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET codigo_empresa = 1, numero_documento = 9071 WHERE id_nota_fiscal = 9071"));
        // Ties NF-e 1 to an outgoing invoice, the link through which the dialog reaches its order,
        // as NF-e 9071 already has one.
        run(QStringLiteral("UPDATE KORVEL_MAT.nota_saida SET id_nota_fiscal = 1 WHERE sequencial_nota_saida = 9062"));
        // The 'L' on an item of each order is what makes the two invoices count as shipped with
        // the reader, so vQtdNfeSelecComLeitor comes to 1 or 2 in the tests below.
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE) VALUES (970011, 97001, 'L')"));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE) VALUES (970021, 97002, 'L')"));
        // Has to be written before Q_ParametrosVendas is opened further down, because the query
        // reads the parameters at that moment. This setting is behind the refusals that ask for a
        // closed reception.
        run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 1 WHERE CODIGO_EMPRESA = 1"));
        preparaManager();
        form->Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(1);
        form->Q_ParametrosVendas->Open();
    }
    void TearDown() override
    {
        // The dialog was created with the manager form, so it goes before the base class takes its
        // own things down. The pointer is null when a test stopped before seleciona.
        if (dialogo)
            dialogo->Free();
        test::ManagerFixture::TearDown();
    }
    void seleciona(std::initializer_list<double> ids, bool romaneio)
    {
        // The visibility of this tab is how the tests switch between the romaneio view and the
        // plain one.
        form->TabSheetRomaneio->SetTabVisible(romaneio);
        U_Rotinas_BD::LimpaClausulaIn(1);
        for (double id : ids)
            U_Rotinas_BD::InsereClausulaIn(1, Variant(id));
        // Closed and opened again so that the query runs with the keys just put into list 1. The
        // dialog is created after that, with the view and the selection already settled.
        form->Q_NFeSelecionada->Close();
        form->Q_NFeSelecionada->Open();
        dialogo = ui::CreateForm<edoc::TF_eDocCancelamento>(form, form);
    }
    // Shows the dialog; the answer fills it and presses its buttons.
    void mostra(ui::UiScript& script, std::function<void(edoc::TF_eDocCancelamento*)> resposta)
    {
        script.ExpectModal(QStringLiteral("F_eDocCancelamento"),
                           [resposta](ui::TForm* f) { resposta(static_cast<edoc::TF_eDocCancelamento*>(f)); });
        dialogo->ShowModal();
    }
    // Asks whether the widget would be seen if its owner were shown, so the answer depends on the
    // panel's own state and that of the parents between the two, not on the window being on
    // screen.
    static bool visivel(QWidget* w, QWidget* dono) { return w->isVisibleTo(dono); }
    edoc::TF_eDocCancelamento* dialogo = nullptr;
};

TEST_F(DialogoCancelamento, OutsideTheRomaneioViewOnlyTheJustificationIsAskedAndItNeedsFifteenCharacters)
{
    seleciona({1}, false);
    ui::UiScript script;
    script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [this](ui::TForm* f) {
        auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
        EXPECT_FALSE(visivel(d->pnlMotivoCancelamento, d));
        EXPECT_FALSE(visivel(d->pnlRecepcaoFisica, d));
        EXPECT_FALSE(visivel(d->pnlPedidoDestino, d));
        EXPECT_FALSE(visivel(d->pnlDocumentosItensLeitor, d));
        // Fifteen characters is the shortest text that passes. The same sentence without its last
        // letter, fourteen characters, is refused with the message and leaves the dialog open.
        d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Erro na emissão"));  // 15 characters
        screenshot(d, QStringLiteral("cancelamento_justificativa.png"));
        d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Erro na emissã"));
        ui::RunHandler(d, [d] { d->B_Sair->Click(); });
        EXPECT_TRUE(d->Visible());
        d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Erro na emissão"));
        ui::RunHandler(d, [d] { d->B_Sair->Click(); });
    });
    // Queued after the window because the message comes up while the dialog is already showing.
    // Pending at 0 afterwards proves that both were met.
    script.ExpectMessage(QStringLiteral("A justificativa deve conter mais de 15 caracteres!"), ui::mrOk);
    dialogo->ShowModal();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(form->cancelamento.cancelamento_nota);
    EXPECT_EQ(form->cancelamento.justificativa, QStringLiteral("Erro na emissão"));
    // No reason was asked for in this view, yet "D" is handed back, the value that stands when
    // nobody chooses.
    EXPECT_EQ(form->cancelamento.motivo, QStringLiteral("D"));
    EXPECT_EQ(form->cancelamento.id_recepcao_produto, 0);
    EXPECT_EQ(form->cancelamento.sequencial_pedido_destino, 0);
    // The company uses NF-e: the reprint flag goes back as 0 whatever the manager set.
    EXPECT_EQ(form->cancelamento.reimprime, 0);
}

TEST_F(DialogoCancelamento, OneReaderShippedInvoiceAsksTheReceptionOrTheDestinationOrder)
{
    seleciona({9071}, true);
    ui::UiScript script;
    script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [](ui::TForm* f) {
        auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
        EXPECT_TRUE(d->vNotaFaturamento);
        EXPECT_EQ(d->vQtdNfeSelecComLeitor, 1);
        EXPECT_TRUE(visivel(d->pnlMotivoCancelamento, d));
        EXPECT_TRUE(visivel(d->pnlRecepcaoFisica, d));
        // The dialog starts on giving up the sale, so the reception can be typed in. Choosing a
        // new billing below swaps the two: the destination order becomes editable and the
        // reception is locked.
        EXPECT_TRUE(d->edtRecepcaoFisica->isEnabled());
        EXPECT_FALSE(visivel(d->pnlDocumentosItensLeitor, d));
        EXPECT_FALSE(visivel(d->btnTranferenciaExpedicao, d));
        d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Cliente desistiu da compra"));
        screenshot(d, QStringLiteral("cancelamento_um_documento_desistencia.png"));
        // Giving up without the closed reception the company requires is refused.
        ui::RunHandler(d, [d] { d->B_Sair->Click(); });
        EXPECT_TRUE(d->Visible());
        d->rdbNovoFaturamento->SetChecked(true);
        // The handler is called directly after the button is checked, because the states verified
        // next are the ones it sets.
        d->rdbNovoFaturamentoClick(d->rdbNovoFaturamento);
        EXPECT_TRUE(d->edtPedidoDestino->isEnabled());
        EXPECT_FALSE(d->edtRecepcaoFisica->isEnabled());
        EXPECT_TRUE(visivel(d->btnTranferenciaExpedicao, d));
        EXPECT_TRUE(visivel(d->pnlRealizouTransferencia, d));
        screenshot(d, QStringLiteral("cancelamento_um_documento_novo_faturamento.png"));
        // This button leaves without cancelling. The reason "N" still goes back to the form, so a
        // caller has to look at cancelamento_nota and not at the reason to know whether to go on.
        ui::RunHandler(d, [d] { d->SpeedButton3->Click(); });
    });
    script.ExpectMessage(QStringLiteral("é obrigatório informar uma Recepção Física encerrada e a mesma se encontra sem preenchimento!"),
                         ui::mrOk);
    dialogo->ShowModal();
    EXPECT_EQ(script.Pending(), 0);
    // Leaving hands back the reason chosen with the cancel flag off, and the selection unfiltered.
    EXPECT_FALSE(form->cancelamento.cancelamento_nota);
    EXPECT_EQ(form->cancelamento.motivo, QStringLiteral("N"));
    EXPECT_FALSE(form->Q_NFeSelecionada->Filtered());
}

TEST_F(DialogoCancelamento, SeveralReaderShippedInvoicesAnswerRowByRowInTheGrid)
{
    seleciona({1, 9071}, true);
    ui::UiScript script;
    script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [](ui::TForm* f) {
        auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
        // Two invoices shipped with the reader are what moves the dialog to the grid: the panel
        // with a single reception field disappears and each row takes its own answer.
        EXPECT_EQ(d->vQtdNfeSelecComLeitor, 2);
        EXPECT_TRUE(d->vVariosDocumentosComLeitor);
        EXPECT_TRUE(visivel(d->pnlDocumentosItensLeitor, d));
        EXPECT_FALSE(visivel(d->pnlRecepcaoFisica, d));
        // The grid shows the column that suits the reason chosen. It starts with the reception and
        // gains the destination order and the transfer button once a new billing is picked.
        EXPECT_TRUE(d->cxGrid2Level1NotasFatRecepcaoFisica->Visible());
        EXPECT_FALSE(d->cxGrid2Level1NotasFatPedidoDestino->Visible());
        d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Cliente desistiu da compra"));
        screenshot(d, QStringLiteral("cancelamento_varios_documentos.png"));
        // The first row without its reception is named, and the dialog stays.
        ui::RunHandler(d, [d] { d->B_Sair->Click(); });
        EXPECT_TRUE(d->Visible());
        d->rdbNovoFaturamento->SetChecked(true);
        d->rdbNovoFaturamentoClick(d->rdbNovoFaturamento);
        EXPECT_TRUE(d->cxGrid2Level1NotasFatPedidoDestino->Visible());
        EXPECT_TRUE(d->cxGrid2Level1NotasFatbotaoTranferenciaExpedicao->Visible());
        screenshot(d, QStringLiteral("cancelamento_varios_documentos_novo_faturamento.png"));
        ui::RunHandler(d, [d] { d->SpeedButton3->Click(); });
    });
    // The expected text stops just before the document number, so it holds whichever row is named
    // first.
    script.ExpectMessage(QStringLiteral("é obrigatório informar uma Recepção Física encerrada para Documento Nº "), ui::mrOk);
    dialogo->ShowModal();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(form->Q_NFeSelecionada->Filtered());
    // Both invoices have to be there again after the dialog closes, which shows that the rows were
    // merely filtered and not lost.
    EXPECT_EQ(form->Q_NFeSelecionada->RecordCount(), 2);
}

TEST_F(DialogoCancelamento, ANewBillingMovesTheShippedBoxesToTheDestinationOrderAndGivingUpBringsThemBack)
{
    // Order 97001 of NF-e 9071 shipped two boxes of product 711; order 97009, on a romaneio not
    // shipped yet, has an item of the same product.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (7708, 'Açougue Central')"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_PRODUTO) VALUES ('7311', 'Costela resfriada', 711)"));
    run(QStringLiteral("UPDATE KORVEL_VEN.PEDIDO SET CODIGO_CLIENTE = 7708 WHERE SEQUENCIAL_PEDIDO = 97001"));
    // Gives the shipped item the product that the destination order will have too, since the boxes
    // move to an item of the same product.
    run(QStringLiteral("UPDATE KORVEL_VEN.ITEM_PEDIDO SET CODIGO_PRODUTO = '7311', SEQUENCIAL_PRODUTO = 711 WHERE SEQUENCIAL_ITEM_PEDIDO = 970011"));
    // The loop number feeds both places of the text: 81 gives id 881 and box CX-881, 82 gives 882
    // and CX-882.
    for (int caixa : {81, 82})
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO,"
                           " NUMERO_CAIXA) VALUES (%1, 970011, '7311', 711, 'CX-%1')")
                .arg(800 + caixa));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (880, 1)"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE)"
                       " VALUES (97009, 1, 'A', 880, 7708)"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO)"
                       " VALUES (970091, 97009, '7311', 711)"));
    // Reads the lowest and the highest item the two boxes belong to. Equal halves mean that they
    // sit on the same item; a transfer of just one box would show as 970011/970091.
    auto itens = [this] {
        return valor(QStringLiteral("SELECT MIN(SEQUENCIAL_ITEM_PEDIDO) || '/' || MAX(SEQUENCIAL_ITEM_PEDIDO) FROM KORVEL_VEN.ITEM_PEDIDO_LOTE"
                                    " WHERE NUMERO_CAIXA IN ('CX-881', 'CX-882')"));
    };
    seleciona({9071}, true);
    ui::UiScript script;
    QString depoisDaTransferencia, depoisDaDesistencia;
    bool marcada = false;
    script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [&](ui::TForm* f) {
        auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
        d->rdbNovoFaturamento->SetChecked(true);
        d->rdbNovoFaturamentoClick(d->rdbNovoFaturamento);
        d->edtPedidoDestino->SetText(QStringLiteral("97009"));
        ui::RunHandler(d, [d] { d->btnTranferenciaExpedicao->Click(); });
        // Read while the dialog is still open, because the next steps undo the transfer. The
        // results are kept outside the callback and compared once ShowModal has returned.
        depoisDaTransferencia = itens();
        marcada = d->ckbRealizaTransferencia->Checked();
        // Going back to "Desistência da Venda" undoes the transfer.
        d->rdbDesistenciaVenda->SetChecked(true);
        ui::RunHandler(d, [d] { d->rdbDesistenciaVendaClick(d->rdbDesistenciaVenda); });
        depoisDaDesistencia = itens();
        ui::RunHandler(d, [d] { d->SpeedButton3->Click(); });
    });
    // The transfer opens this second window inside the first. Closing it is enough: the boxes are
    // on item 970091 by the time the click returns.
    script.ExpectModal(QStringLiteral("F_ExportacaoProdutosExpedidos"), [&](ui::TForm* f) {
        screenshot(f, QStringLiteral("transferencia_expedicao_cancelamento.png"));
        f->Close();
    });
    script.ExpectMessage(QStringLiteral("Transferência Concluída"), ui::mrOk);
    dialogo->ShowModal();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(depoisDaTransferencia, QStringLiteral("970091/970091"));
    EXPECT_TRUE(marcada);
    EXPECT_EQ(depoisDaDesistencia, QStringLiteral("970011/970011"));
    // Neither the transfer nor its undoing may leave label records or an open transaction behind,
    // as the user ended up cancelling nothing.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_VEN.CONTROLE_ETIQUETA")), QStringLiteral("0"));
    EXPECT_FALSE(session->inTransaction());
}

} // namespace edoc_cancelamento_dialogo_test
