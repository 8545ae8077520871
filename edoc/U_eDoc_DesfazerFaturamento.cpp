// Undoing the billing of a romaneio's orders whose invoices are still being typed: the database's
// undo of each marked order, the retained ICMS-ST units its invoice gives back, and the web hook
// told afterwards. The marked orders go together: a failure of one leaves every one billed, and
// the web hook hears only of an undo that was committed.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Romaneio.h"
#include "edoc/U_eDoc_Grade.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Runs one statement without parameters on Data_Base through a throwaway query. It does not
// commit, so the work stays in the session's transaction, and a database error reaches the caller
// as an exception.
void executa(const QString& sql)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(sql);
    q.ExecSQL();
}


} // namespace

// Prepares the queries and the button of this tab. The two queries that filter by CLAUSULA_IN with
// chave = 1 see only the invoices listed under that key, so the list must be filled before they
// are opened.
void TF_eDoc::montaDesfazerFaturamento()
{
    // With :filtrarAutorizada = 0 every situacao passes. Otherwise the CASE decides: an 'A'
    // invoice with a null forma_emissao counts as 1 and passes; a 'P' invoice passes only with
    // forma_emissao 5 and supplier_envio_nfe_fsda = 1, so 'P' with forma_emissao 1 is dropped.
    Q_SupplierPayClientes = consultaForm(this, "Q_SupplierPayClientes", QStringLiteral(
        "SELECT DISTINCT n.id_nota_fiscal, n.especie || ' ' || n.numero_documento documento\n"
        "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_MAT.nota_saida s, KORVEL_FIN.cliente c, KORVEL_FIN.tipo_analise_credito t\n"
        " WHERE n.id_nota_fiscal IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 1)\n"
        "   AND s.id_nota_fiscal = n.id_nota_fiscal\n"
        "   AND c.codigo_cliente = s.codigo_cliente\n"
        "   AND t.id_tipo_analise_credito = c.id_tipo_analise_credito\n"
        "   AND t.forma_analise_credito = 2\n"
        "   AND (CASE WHEN :filtrarAutorizada = 0 THEN 1\n"
        "             WHEN n.situacao = 'A' AND NVL(n.forma_emissao, 1) <> 5 THEN 1\n"
        "             WHEN n.situacao = 'A' AND n.forma_emissao = 5 AND NVL(t.supplier_envio_nfe_fsda, 0) = 0 THEN 1\n"
        "             WHEN n.situacao IN ('P', 'A') AND n.forma_emissao = 5 AND t.supplier_envio_nfe_fsda = 1 THEN 1\n"
        "             ELSE 0 END) = 1\n"
        " ORDER BY n.id_nota_fiscal"));
    // Yields a row only while the invoice is cancelled, its order carries a transaction code and
    // supplier_pay_data_cancelada is still null; once that date is filled, the same invoice comes
    // back empty.
    Q_SupplierNotaCancelamento = consultaForm(this, "Q_SupplierNotaCancelamento", QStringLiteral(
        "SELECT n.id_nota_fiscal\n"
        "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_MAT.nota_saida s, KORVEL_VEN.pedido p, KORVEL_FIN.cliente c,\n"
        "       KORVEL_FIN.tipo_analise_credito t\n"
        " WHERE n.id_nota_fiscal = :id_nota_fiscal\n"
        "   AND s.id_nota_fiscal = n.id_nota_fiscal\n"
        "   AND p.sequencial_pedido = s.sequencial_pedido\n"
        "   AND p.supplier_codigo_transacao IS NOT NULL\n"
        "   AND n.data_cancelamento IS NOT NULL\n"
        "   AND s.supplier_pay_data_cancelada IS NULL\n"
        "   AND c.codigo_cliente = s.codigo_cliente\n"
        "   AND t.id_tipo_analise_credito = c.id_tipo_analise_credito\n"
        "   AND t.forma_analise_credito = 2"));
    // Card-paid invoices of the selection in one state: typing before the send, authorised after it.
    Q_VendasCartao = consultaForm(this, "Q_VendasCartao", QStringLiteral(
        "SELECT DISTINCT n.id_nota_fiscal, n.especie || ' ' || n.numero_documento documento, s.sequencial_pedido,\n"
        "       e.tipo_integracao_api, n.valor_total\n"
        "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_MAT.nota_saida s, KORVEL_VEN.pedido p, KORVEL_FIN.especie_cobranca e,\n"
        "       KORVEL_FIN.cliente c\n"
        " WHERE n.id_nota_fiscal IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 1)\n"
        "   AND n.situacao = :situacao\n"
        "   AND s.id_nota_fiscal = n.id_nota_fiscal\n"
        "   AND p.sequencial_pedido = s.sequencial_pedido\n"
        "   AND e.id_especie_cobranca = p.id_especie_cobranca\n"
        "   AND e.tipo = 'CT'\n"
        "   AND e.tipo_integracao_api = 1\n"
        "   AND c.codigo_cliente = s.codigo_cliente\n"
        " ORDER BY n.id_nota_fiscal"));
    // Newest first, with the id breaking ties on equal dates, so the first row is the order's
    // latest 'F' operation. A status outside 1 to 7, null included, reads as 'Chargeback'.
    Q_HistoricoTransacaoCartao = consultaForm(this, "Q_HistoricoTransacaoCartao", QStringLiteral(
        "SELECT h.vigencia_autorizacao, h.valor, h.status,\n"
        "       CASE h.status WHEN 1 THEN 'Pendente' WHEN 2 THEN 'Pago' WHEN 3 THEN 'Negado' WHEN 4 THEN 'Expirado'\n"
        "                     WHEN 5 THEN 'Cancelado' WHEN 6 THEN 'Não Finalizado' WHEN 7 THEN 'Autorizado'\n"
        "                     ELSE 'Chargeback' END descricao_status\n"
        "  FROM KORVEL_VEN.historico_transacao_cartao h\n"
        " WHERE h.sequencial_pedido = :sequencial_pedido\n"
        "   AND h.operacao = 'F'\n"
        " ORDER BY h.data DESC, h.id_historico_transacao_cartao DESC"));

    auto* barra = barraBotoes(TabSheetRomaneio, QStringLiteral("pnlBotoesRomaneio"));
    btnDesfazer = botaoAcao(barra, QStringLiteral("btnDesfazer"), QStringLiteral("Desfazer Faturamento"), 4, 3, 150);
    btnDesfazer->OnClick = [this](QObject* s) { btnDesfazerClick(s); };
    // The layout is redone here because the bar and its button were added to the tab just above.
    TabSheetRomaneio->AlignControls();
}

void TF_eDoc::btnDesfazerClick(QObject*)
{
    TQuery* selecao = selecionarNFe();
    verificaSelecaoFaturamento(selecao);
    if (MessageDlg(QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // A closed or empty romaneio query counts as zero redeliveries, which skips the next question.
    const int reentregas = Q_Romaneio->Active() && !Q_Romaneio->IsEmpty()
                               ? int(Q_Romaneio->FieldByName(QStringLiteral("QTDE_REENTREGA"))->AsInteger())
                               : 0;
    // Only the counts are compared: 3 redeliveries with 2 selected asks for confirmation, 3 with 3
    // does not.
    if (reentregas > 0 && reentregas != visaoRomaneio->V_QtdeReentradaSelecionado
        && MessageDlg(QStringLiteral("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?"),
                      mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // Disabled only after both questions, so answering no leaves the buttons as they were. Both
    // ways out below enable them again.
    habilitaBotoes(false, false);

    struct Pedido {
        double romaneio, pedido, notaSaida;
        // Any text other than exactly "Não", an empty one included, counts as a redelivery.
        bool reentrega;
    };
    // The marked rows are copied to plain values first, so the undo loop does not depend on the
    // grid query's cursor or on its rows staying the same.
    QList<Pedido> marcados;
    TQuery* lista = retornaQueryAtiva();
    for (lista->First(); !lista->Eof(); lista->Next())
        if (lista->FieldByName(QStringLiteral("sel"))->AsInteger() == 1)
            marcados.append({lista->FieldByName(QStringLiteral("Sequencial_romaneio"))->AsFloat(),
                             lista->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat(),
                             lista->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat(),
                             lista->FieldByName(QStringLiteral("REENTREGA"))->AsString() != QStringLiteral("Não")});

    // The romaneios to announce are known before their orders leave them.
    QStringList avisos;
    // The key lists already hold the session's transaction open, so the run marks where it began.
    executa(QStringLiteral("SAVEPOINT desfazer_faturamento"));
    try {
        for (const Pedido& p : marcados) {
            // The cast to qint64 keeps the id in plain digits: QString::number on the double
            // 1234567 would give "1.23457e+06".
            const QString romaneio = QString::number(qint64(p.romaneio));
            if (webHookReclassificacaoAtivo(romaneio))
                avisos << romaneio;
            TQuery q(nullptr);
            q.SetDatabaseName(QStringLiteral("Data_Base"));
            q.SQL().SetText(QStringLiteral("BEGIN KORVEL_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio, :sequencial_pedido); END;"));
            q.ParamByName(QStringLiteral("seq_romaneio"))->SetAsFloat(p.romaneio);
            q.ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(p.pedido);
            q.ExecSQL();
            // Redeliveries skip the retained ICMS-ST step; only their billing is undone.
            if (!p.reentrega) {
                TQuery controle(nullptr);
                controle.SetDatabaseName(QStringLiteral("Data_Base"));
                // Borrows just the SQL text of Q_VerificaControle, so the form's own query keeps
                // its parameters and state.
                controle.SQL().SetText(Q_VerificaControle->SQL().Text());
                controle.ParamByName(QStringLiteral("P_NOTA_SAIDA"))->SetAsFloat(p.notaSaida);
                controle.Open();
                if (!controle.IsEmpty()) {
                    // Must come before the exclusion below, while the control rows of this invoice
                    // still exist.
                    controleICMSSTRetido(QString::number(qint64(p.notaSaida)));
                    excluirControleICMSSTRetido(p.notaSaida);
                }
            }
        }
        // The commit sits inside the try, so a failing commit also goes through the rollback and
        // the form's recovery.
        if (TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base")))
            db->Commit();
        else
            executa(QStringLiteral("COMMIT"));
    } catch (...) {
        // Going back to the savepoint drops only this run's changes; the key lists written earlier
        // in the transaction remain. A failure here is swallowed so that the form is still
        // restored and the first error is the one rethrown.
        try {
            executa(QStringLiteral("ROLLBACK TO SAVEPOINT desfazer_faturamento"));
        } catch (...) {
        }
        habilitaBotoes(true, true);
        remarcarSelecaoNFe(selecionarNFe());
        throw;
    }
    // Committed: the billing stays undone whatever the web hook answers.
    avisos.removeDuplicates();
    QString falhaWebHook;
    // Several orders of one romaneio added it several times; after the duplicates are removed it
    // is announced once.
    for (const QString& romaneio : avisos) {
        try {
            enviarReclassificacaoWebHook(romaneio, QStringLiteral("D"));
        } catch (const std::exception& e) {
            // Kept rather than thrown at once, so the selection and buttons are restored first.
            // The first failure ends the announcements.
            falhaWebHook = ExceptionMessage(e);
            break;
        }
    }
    remarcarSelecaoNFe(selecionarNFe());
    habilitaBotoes(true, false);
    // Raising here also keeps the completion message from showing, although the undo itself is
    // already committed.
    if (!falhaWebHook.isEmpty())
        throw Exception(falhaWebHook);
    MessageDlg(QStringLiteral("Processamento Concluído!"), mtInformation, {mbOK});
}

} // namespace korvel::edoc
