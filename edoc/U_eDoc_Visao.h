#pragma once
// A view of the manager form: the kind of document one of its pages lists. The form owns the
// controls, the connection and the progress log; each view is an object that carries the routines
// of its kind, and the form's dispatchers call the active view's entry of one table, so a button
// cannot miss the routine its view has.
#include <QString>

#include <functional>

namespace korvel {
class TQuery;
}

namespace korvel::edoc {

class TF_eDoc;
struct TRetornoManager;

// The operations the form's buttons dispatch to. An empty entry is an operation the view does not
// have: its dispatcher does what the form does for such a view (nothing, or a warning).
struct TOperacoesVisao {
    // The view's ticked invoices into key list 1 (an NFS-e's receivable title into 10), which the
    // form's selection of invoices (selecionarNFe) reads back; empty where the view lists no invoices.
    std::function<void()> selecionarNotas;
    // configurarAbaAtiva: the buttons, print label and manager state of the view's tab when it
    // becomes the active page; empty where the tab changes nothing.
    std::function<void()> configurarAba;
    std::function<void()> enviar;                 // enviarFacade
    std::function<void()> resolver;               // resolverFacade
    std::function<void()> consultarStatus;        // consultarStatusFacade
    std::function<void()> alterarModo;            // alterarModoFacade
    std::function<void()> imprimir;               // imprimeFacade
    std::function<void()> preview;                // previewFacade
    // exportarXmlFacade: the selection, its check and the export of one document of it.
    std::function<TQuery*()> selecionar;
    std::function<void(TQuery*)> verificaSelecaoExportacao;
    std::function<void(TQuery* linha, const QString& pasta)> exportarXml;
    std::function<void()> reenviarEmail;          // reenviarEmailFacade
    std::function<void()> cancelar;               // cancelarFacade
    std::function<void()> inutilizar;             // inutilizarFacade
    std::function<void(const QString& chave, TRetornoManager& retorno, double id)> consultarPorChave;
};

class TVisaoEDoc {
public:
    explicit TVisaoEDoc(TF_eDoc& form) : f(form) {}
    virtual ~TVisaoEDoc() = default;
    TVisaoEDoc(const TVisaoEDoc&) = delete;
    TVisaoEDoc& operator=(const TVisaoEDoc&) = delete;

    const TOperacoesVisao& operacoes() const { return operacoes_; }

protected:
    TF_eDoc& f;
    TOperacoesVisao operacoes_;
};

} // namespace korvel::edoc
