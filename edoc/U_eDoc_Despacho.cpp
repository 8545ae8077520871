// The form's dispatchers: each button's routine runs the operation of the active view.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_OrdemCompra.h"
#include "edoc/U_eDoc_Romaneio.h"
#include "platform/ui/controls.h"

#include "platform/core/exceptions.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

// Sends each operation of the form to the view that is showing: visaoAtiva picks the view and the
// *Facade methods call the matching routine on its operacoes(). The click handlers add what
// surrounds the call, such as the check of the romaneio's billing date, the stop when FSemControle
// is set, the locking of the buttons and the e-mails after a send. The view is looked up again on
// each call, so the tab open at that moment decides.
TVisaoEDoc& TF_eDoc::visaoAtiva() const
{
    if (abaMDFeAtiva())
        return *visaoMDFe;
    if (abaCTeAtiva())
        return *visaoCTe;
    if (abaNFSeAtiva())
        return *visaoNFSe;
    // The MDF-e and CT-e tests come first because they can hold while the romaneio page is active,
    // the case btnEnviaClick excludes below; there the document's own view wins over the
    // romaneio's.
    if (PageControl1->ActivePage() == TabSheetRomaneio)
        return *visaoRomaneio;
    if (PageControl1->ActivePage() == TabSheetOrdemCompra)
        return *visaoOrdemCompra;
    // Whatever page matches none of the tests falls to the NF-e view, so a new tab needs its own
    // test above.
    return *visaoNFe;
}

void TF_eDoc::btnEnviaClick(QObject*)
{
    verificaDataFaturamentoRomaneio();
    if (FSemControle) {
        MessageDlg(QStringLiteral("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle."), mtWarning, {mbOK});
        Abort();
    }
    habilitaBotoes(false, false);
    // Lives until the routine ends, by return or by exception, so it also covers the e-mails after
    // the send. The checks that abort stand before the lock.
    ReabilitaBotoes reabilita{this};
    enviarFacade();
    // A romaneio's carriers get their e-mail of the invoices authorised, then the customers their
    // shipping files: the batch's selection (a refused card invoice left it), read again for the
    // states the send left.
    if (PageControl1->ActivePage() == TabSheetRomaneio && !abaCTeAtiva() && !abaMDFeAtiva() && Q_NFeSelecionada->Active()) {
        Q_NFeSelecionada->Close();
        Q_NFeSelecionada->Open();
        EnviarEmailTransportadora(Q_NFeSelecionada);
        enviarArquivosExpedicao(Q_NFeSelecionada);
    }
}

void TF_eDoc::btnResolveClick(QObject*)
{
    verificaDataFaturamentoRomaneio();
    if (FSemControle) {
        MessageDlg(QStringLiteral("Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle."), mtWarning, {mbOK});
        Abort();
    }
    habilitaBotoes(false, false);
    ReabilitaBotoes reabilita{this};
    resolverFacade();
}

void TF_eDoc::enviarFacade() { visaoAtiva().operacoes().enviar(); }

void TF_eDoc::consultarDocumentoPorChave(const QString& chave, TRetornoManager& retorno, double id)
{
    visaoAtiva().operacoes().consultarPorChave(chave, retorno, id);
}

void TF_eDoc::resolverFacade() { visaoAtiva().operacoes().resolver(); }

void TF_eDoc::consultarStatusFacade()
{
    // 5860 is the country code btnDocumentosClick treats as Paraguay; no status is asked for
    // there.
    if (codigoPais() == 5860)
        return;
    try {
        visaoAtiva().operacoes().consultarStatus();
    } catch (const EAbort&) {
        // Handlers are tried in order, so this one must stay first to let an abort through without
        // a red line in the log.
        throw;
    } catch (const std::exception& e) {
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

void TF_eDoc::alterarModoFacade() { visaoAtiva().operacoes().alterarModo(); }

void TF_eDoc::btnInutilizaClick(QObject*)
{
    RichProgresso->clear();
    inutilizarFacade();
}

void TF_eDoc::inutilizarFacade() { visaoAtiva().operacoes().inutilizar(); }

void TF_eDoc::btnCancelaClick(QObject*)
{
    verificaDataFaturamentoRomaneio();
    if (FSemControle) {
        MessageDlg(QStringLiteral("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle."),
                   mtWarning, {mbOK});
        Abort();
    }
    cancelarFacade();
}

void TF_eDoc::cancelarFacade()
{
    visaoAtiva().operacoes().cancelar();
}

} // namespace korvel::edoc
