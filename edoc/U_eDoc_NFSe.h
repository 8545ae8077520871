#pragma once
// The NFS-e view of the manager form: the view and the NFS-e request (U_eDoc_NFSe.cpp); send,
// consult, resolve, discard, e-mail and XML export (U_eDoc_NFSeEnvio.cpp). Its grid and datasets
// are the form's components; it reaches them, the manager and the progress log through the form.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Visao.h"

namespace korvel::edoc {

class TVisaoNFSe : public TVisaoEDoc {
public:
    explicit TVisaoNFSe(TF_eDoc& form);

    // Entry point: the NFS-e listed under that key of the key list, shown modally.
    void gerenciarNFSe(int id_nota_fiscal);
    // The current NFS-e into key list 1 and its receivable title into 10, for the form's selection.
    void selecionarNotaNFSe();
    // The NFS-e ticked in the grid into key list 1, read back by Q_NFeSelecionada.
    TQuery* selecionarNFSe();
    // The request block of one NFS-e in its company's city layout, stored on the invoice.
    void gerarNFSe(TNFe& rNFe);
    void adicionarImpressoraTX2(QStringList& lista);
    // The company's city, which names its layout ("BIRIGUI" has one of its own) in every request.
    QString cidadeNFSe() const;
    void enviarNFSeFacade(TQuery* query);
    void processaLoteNFSe(TQuery* query, const QString& modo, const std::function<void()>& passo);
    void enviarLoteNFSe(TQuery* query);
    void resolverNFSeFacade(TQuery* query);
    void resolverNFSe(TQuery* query);
    QString consultarNFSeHandle(const QString& handle);
    QString consultarNFSeIntegracao(double id_nota_fiscal);
    QString consultarNFSeRps(const QString& cnpj, const QString& rps, const QString& serie);
    QString consultarNFSeExistente(const QString& linha);
    static bool nfseEncontrada(const QString& retorno);
    void lerRetornoNFSe(const QString& linha, TRetornoManager& retorno);
    void aplicarRetornoNFSe(const TRetornoManager& retorno);
    QString buscarHandleNFSe(double id_nota_fiscal);
    void descartarNFSe(double id_nota_fiscal);
    void atualizaStatusNFSe();
    void gerenciaReenvioemailsNFSe(TQuery* query);
    void verificaSelecaoReenviarEmailNFSe(TQuery* query);
    void enviarEmailNFSe(double id_nota_fiscal, const QString& nome, const QString& numero, double id_entidade);
    // The manager's rendering of an NFS-e of the selection (printer or PDF), and the NFS-e preview.
    QString requisicaoImpressaoNFSe(TQuery* selecao, bool pdf) const;
    void previewNFSe();
    // The NFS-e's XML as the manager exports it, saved as its RPS number in the folder.
    void exportarXmlNFSe(const QString& pasta, double id_nota_fiscal);
    // Build the view's queries, and its grid on the form's NFS-e page.
    void montaConsultasNFSe();
    void montaVisaoNFSe();
};

} // namespace korvel::edoc
