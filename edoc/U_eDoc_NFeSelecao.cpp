// The NF-e view's selection and checks: the invoice of the NF-e page ticked for a flow, and the
// checks that refuse an export, an e-mail, a cancellation, a print of documents, an observation
// or a send and resolve of invoices in the wrong state. The romaneio, purchase-order and NFS-e
// views list invoices too and run these checks on their selections.
#include "edoc/U_eDoc_NFe.h"

#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Selecao.h"
#include "edoc/U_eDoc_Textos.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Decides whether the rows a clerk gathered may enter a flow, going mainly by each invoice's
// status letter. The export, e-mail and print checks hand a row predicate and their message texts
// to checaSelecao, while the cancellation and observation checks walk the rows themselves and end
// in recusaSelecao. The send check works differently: it shows its own messages, answers with a
// bool and reads the statuses from the database through key list 1, so that list has to be filled
// before it runs. The cancellation check also depends on two form flags that the purchase-order
// entry point sets.
QString situacaoNota(TQuery* q) { return q->FieldByName(QStringLiteral("situacao"))->AsString(); }

} // namespace

void TVisaoNFe::selecionarNotaNFe()
{
    // One id goes into list 1, that of the row the cursor stands on, and only while the NF-e page
    // is in front; otherwise the list is left as it was. The id travels as a double, which holds
    // whole numbers exactly up to 2^53.
    if (f.PageControl1->ActivePage() == f.TabSheetNFe && temLinhas(f.Q_NFe))
        U_Rotinas_BD::InsereClausulaIn(1, Variant(f.Q_NFe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
}

void TVisaoNFe::verificaSelecaoExportaXml(TQuery* q)
{
    // The e-mail check passes the same predicate, so a change to autorizadaOuCancelada shifts both
    // rules at once.
    checaSelecao(q, autorizadaOuCancelada, QStringLiteral("A(s) nota(s) "),
                 QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas fiscais "
                                "Autorizadas ou Canceladas! "),
                 txt::SelecioneNota);
}

void TVisaoNFe::verificaSelecaoReenviarEmail(TQuery* q)
{
    checaSelecao(q, autorizadaOuCancelada, QStringLiteral("Para a(s) nota(s) "),
                 QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de notas fiscais "
                                "Autorizadas ou Canceladas! "),
                 txt::SelecioneNota);
}

void TVisaoNFe::verificaSelecaoCancelamento(TQuery* q)
{
    f.vReimprimeCancelamento = QStringLiteral("0");
    QStringList recusados;
    int contados = 0;
    // There is no First() here: the walk starts where the cursor stands, so the caller hands the
    // query over on its first row. It is left at Eof.
    while (!q->Eof()) {
        // One row of type 1 is enough to turn the flag on for the whole selection. It is tested
        // before VerificaBO, so a row skipped below still counts for it.
        if (q->FieldByName(QStringLiteral("tipo_documento"))->AsString() == QLatin1String("1"))
            f.vReimprimeCancelamento = QStringLiteral("1");
        if (VerificaBO(int(q->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger()))) {
            // The number is padded to eight digits, so 1234 shows as [00001234].
            MessageDlg(QStringLiteral("Nota fiscal [")
                           + QStringLiteral("%1").arg(q->FieldByName(QStringLiteral("numero_documento"))->AsInteger(), 8, 10, QLatin1Char('0'))
                           + QStringLiteral("] \rcontem Ocorrencia de Devolução não podendo ser cancelada!"),
                       mtInformation, {mbOK});
            // The continue jumps over the Next() at the foot of the loop, so the cursor has to
            // advance here or the same row would be tested forever.
            q->Next();
            continue;
        }
        // Numbers are gathered rather than refused one by one, so a single message names them all,
        // as in 12,15. An empty status differs from A and is refused too.
        if (situacaoNota(q) != QLatin1String("A"))
            recusados << q->FieldByName(QStringLiteral("numero_documento"))->AsString();
        // Rows held back by VerificaBO are not counted. If that happens to every row the count
        // stays 0 and the check ends in the same refusal as an empty selection.
        ++contados;
        q->Next();
    }
    if (!recusados.isEmpty())
        recusaSelecao(QStringLiteral("Não é permitido o cancelamento da(s) nota(s) ") + recusados.join(QLatin1Char(','))
               + QStringLiteral(" pois somente é permitido o cancelamento de notas fiscais Autorizadas! "));
    if (contados == 0)
        recusaSelecao(txt::SelecioneNota);
    regraScanCancelamento(q, f.retornaFormaEmissaoNFe().codigo,
                          QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada "
                                         "transmitida em Contigência SCAN "));
    // This flag and the next describe the purchase order on screen, not the rows of q.
    // gerenciarOrdemCompra fills them before showing the window and clears them on the way out, so
    // they do not carry over to another view's cancellation.
    if (f.V_ValidaSigSifApuracaoFechamentoAbate)
        recusaSelecao(QStringLiteral("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso "
                              "seja necessário reabra a apuração.!"));
    if (f.V_ExistGuiaRecolhimento)
        recusaSelecao(QStringLiteral("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
                              "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir "
                              "com o cancelamento."));
}

void TVisaoNFe::verificaSelecaoAutorizada(TQuery* q)
{
    checaSelecao(
        q,
        [](TQuery* r) {
            // Status A passes whatever the emission mode. D and P pass when forma_emissao is not
            // 1: a D row with mode 3 prints, the same row with mode 1 is refused.
            const QString s = situacaoNota(r);
            // Typed or processing documents print only when they were emitted in contingency.
            return s == QLatin1String("A")
                   || ((s == QLatin1String("D") || s == QLatin1String("P")) && r->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() != 1);
        },
        QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) "),
        QStringLiteral(" pois somente é permitido a impressão de Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! "),
        txt::SelecioneNota);
}

void TVisaoNFe::verificaSelecaoObservacoes(TQuery* q)
{
    int linhas = 0, foraDigitacao = 0, canceladas = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        ++linhas;
        const QString s = q->FieldByName(QStringLiteral("Situacao"))->AsString();
        if (s != QLatin1String("D"))
            ++foraDigitacao;
        if (s == QLatin1String("C"))
            ++canceladas;
    }
    if (linhas == 0)
        recusaSelecao(QStringLiteral("Selecione uma nota para prosseguir!"));
    if (foraDigitacao > 0 && canceladas == 0)
        recusaSelecao(QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!"));
}

// Takes E to send or R to resolve and returns false when something forbids it. Apart from the
// limit of 50, a failed test does not end the method, so the clerk may see several messages in one
// call.
bool TVisaoNFe::verificaSelecaoEnvio(const QString& operacao)
{
    bool resultado = true;
    if (!f.Q_NFeSelecionada->Active() || f.Q_NFeSelecionada->IsEmpty()) {
        MessageDlg(txt::SelecioneNota, mtWarning, {mbOK});
        resultado = false;
    }
    // Exactly 50 invoices pass and 51 are refused. Active() is tested again because the check
    // above does not return on a closed query.
    if (operacao == QLatin1String("E") && f.Q_NFeSelecionada->Active() && f.Q_NFeSelecionada->RecordCount() > 50) {
        MessageDlg(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"), mtWarning, {mbOK});
        return false;
    }
    TQuery fora(nullptr);
    fora.SetDatabaseName(QStringLiteral("Data_Base"));
    // Looks for offenders: any row returned is a listed invoice in the wrong state, D being
    // required for E and P for R. NVL turns a null status into a blank, because a comparison with
    // NULL is not true and such an invoice would otherwise slip through.
    fora.SQL().SetText(QStringLiteral("SELECT n.numero_documento\n"
                                      "  FROM KORVEL_NFE.nota_fiscal n\n"
                                      " WHERE n.id_nota_fiscal IN (SELECT c.numero FROM KORVEL.CLAUSULA_IN c WHERE c.chave = 1)\n"
                                      "   AND ((:operacao = 'E' AND NVL(n.situacao, ' ') <> 'D')\n"
                                      "     OR (:operacao = 'R' AND NVL(n.situacao, ' ') <> 'P'))"));
    fora.ParamByName(QStringLiteral("operacao"))->SetAsString(operacao);
    fora.Open();
    if (!fora.IsEmpty()) {
        MessageDlg(operacao == QLatin1String("E")
                       ? QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso tenha NFe "
                                        "em Processamento.")
                       : QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão enviar caso tenha "
                                        "NFe em Digitação."),
                   mtWarning, {mbOK});
        resultado = false;
    }
    // Emission mode 1 needs no reason. For any other mode a reason made of blanks counts as
    // missing, since it is trimmed first.
    if (operacao == QLatin1String("E") && f.retornaFormaEmissaoNFe().codigo != 1 && f.retornaJustificativaContingencia().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), mtWarning, {mbOK});
        resultado = false;
    }
    return resultado;
}

// Tells whether the outgoing invoice's order has a return occurrence with at least one item. The
// inner join to the items means that an occurrence without items does not count.
bool TVisaoNFe::VerificaBO(int AID_NFe)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT COUNT(*) qtd\n"
                                   "  FROM KORVEL_MAT.NOTA_SAIDA s, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV b,\n"
                                   "       KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM i\n"
                                   " WHERE s.ID_NOTA_FISCAL = :ID_NFe\n"
                                   "   AND b.SEQUENCIAL_PEDIDO = s.SEQUENCIAL_PEDIDO\n"
                                   "   AND i.ID_BOLETIM_OCORRENCIA_DEV = b.ID_BOLETIM_OCORRENCIA_DEV"));
    q.ParamByName(QStringLiteral("ID_NFe"))->SetAsInteger(AID_NFe);
    q.Open();
    // COUNT(*) without grouping yields exactly one row, even when nothing matches, so the field
    // can be read without testing for an empty result.
    return q.Fields(0)->AsInteger() > 0;
}

} // namespace korvel::edoc
