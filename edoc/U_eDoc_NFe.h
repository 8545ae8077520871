#pragma once
// The NF-e view of the manager form: the NF-e and DF-e pages, whose lists are invoices. The view
// carries the invoices' routines: send and resolve (U_eDoc_EnvioNFe.cpp), the states they settle
// (U_eDoc_Envio.cpp), the tx2 block (U_eDoc_TX2NFe.cpp, U_eDoc_TX2NFePartes.cpp, U_eDoc_TX2.cpp),
// print and preview (U_eDoc_NFeImpressao.cpp), its selection and checks (U_eDoc_NFeSelecao.cpp), XML export and e-mail (U_eDoc_NFeExportacao.cpp),
// cancellation (U_eDoc_Cancelamento.cpp), service status and mode (U_eDoc_NFeModos.cpp), and its
// table and entry point (U_eDoc_NFe.cpp). Its grids, buttons and datasets are the form's
// components; it reaches them, the manager and the progress log through the form.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Visao.h"

namespace korvel::edoc {

class TVisaoNFe : public TVisaoEDoc {
public:
    explicit TVisaoNFe(TF_eDoc& form);

    // Entry point: one invoice shown modally; its state when the form closes (U_eDoc_NFe.cpp).
    TNFe gerenciarNFe(int id_nota_fiscal);
    // Number disabling: the disabling dialog for NF-e (kind 0) or NFS-e (kind 1) numbers.
    void inutilizarNumeracao(double tipo);

    // --- selection and checks (U_eDoc_NFeSelecao.cpp) ---
    // The invoice of the NF-e page into key list 1 (the DF-e page has none to send).
    void selecionarNotaNFe();
    void verificaSelecaoExportaXml(TQuery* q);
    void verificaSelecaoReenviarEmail(TQuery* q);
    void verificaSelecaoCancelamento(TQuery* q);
    void verificaSelecaoAutorizada(TQuery* q);
    void verificaSelecaoObservacoes(TQuery* q);
    // The pre-check of a send ("E") or resolve ("R") of the selected invoices: false after a warning.
    bool verificaSelecaoEnvio(const QString& operacao);
    // The invoice's order has a return occurrence.
    bool VerificaBO(int AID_NFe);

    // --- the NF-e's states as a send or a resolve settles them (U_eDoc_Envio.cpp) ---
    void setarSituacaoNFeProcessamento(int id_nota);
    void setarSituacaoNFeDigitacao(int id_nota);
    // Only a result in state A is written.
    void setarSituacaoNFeAutorizada(const TRetornoManager& retorno);
    void setarSituacaoNFeDenegada(int id_nota);
    void validarRegraTransportadora(int id_nota);
    // The authorised XML: the one in the result, else the manager's copy by key.
    void gravarXMLNFe(const TRetornoManager& retorno);
    // The database consequence of one NF-e's result.
    void tratarRetornoNFe(TRetornoManager& retorno, bool reenviar);
    // Settles one NF-e the manager still has in processing; failures go to the log in red.
    void resolverNFe(int id_nota, const QString& chave, TRetornoManager& retorno);
    // The manager's state of one NF-e asked by its key.
    void consultarNFePorChave(const QString& chave, TRetornoManager& retorno, double id_nota);
    // The manager forgets its copy of the NF-e.
    void descartarNFe(const QString& chave);
    // The reply (or, when resolving, a fresh consult by key) read into the result, with the
    // contingency modes' registrations counted as sent.
    void aplicarRegrasContingencia(double id_nota, const QString& chave, TRetornoManager& retorno, bool resolver,
                                   const QString& modo, const QString& resposta);

    // --- send and resolve (U_eDoc_EnvioNFe.cpp) ---
    // The send run of the NF-e view, one batch for the selection, one invoice alone.
    void enviarNFeFacade(TQuery* selecao);
    void enviarLoteNFe(TQuery* selecao, TRetornoManager& retorno);
    void enviarNFe(const QString& id_nota, const QString& chave, TRetornoManager& retorno);
    void resolverNFeFacade(TQuery* selecao);

    // --- the tx2 block (U_eDoc_TX2NFe.cpp, U_eDoc_TX2NFePartes.cpp) ---
    // The whole tx2 block of one NF-e from the database, its key set, the block stored.
    void montarTX2NFe(TNFe& nfe);
    void adicionarReferenciasTX2NFe(QStringList& lista, double id_nota);
    void adicionarExportacaoTX2NFe(QStringList& lista, double id_nota);
    void adicionarObservacaoContribuinteTX2(QStringList& lista, double id_nota);
    void adicionarItensTX2NFe(QStringList& lista, double id_nota);
    void adicionarDeclaracaoImportacaoTX2(QStringList& lista, double id_item_nota, const QString& modelo, const QString& ambiente);
    void adicionarAdicoesTX2(QStringList& lista, double id_item_nota);
    void adicionarCreditoPresumidoTX2(QStringList& lista, double id_item_nota, const QString& modelo, const QString& ambiente);
    // The YA payment parts and the YB intermediary part; may take the header's intermediary line out.
    void adicionarPartesPagamento(QStringList& lista, double id_nota);
    void adicionarEmailTX2NFe(TNFe& nfe);
    QString retornaModeloNotaFiscal(double id_nota);
    QString retornaCnpjIntermediador(double id_nota);
    QString retornaPerfilIntermediador(double id_nota);

    // --- the block's batch number and parts of the tx2 request format (U_eDoc_TX2.cpp) ---
    // Draws the batch number and appends "NumLote=" + number.
    double gerarNumeroLote(QStringList& lista);
    // One AUTXML part per party allowed to read the NF-e's XML.
    void adicionarParteAutorizacaoXML(QStringList& lista, double id_nota);
    void validarSeriePessoaFisica(int serie, bool pessoaFisica);
    // One LA18 part per origin of an item's fuel.
    void adicionarParteOrigemCombustivel(QStringList& lista, double id_item_nota);
    // The detExport parts of an item: one per indirect export, or the drawback alone.
    void adicionarParteDetExport(QStringList& lista, double id_item_nota);
    // The export fields of an item, inside its block.
    void adicionarParteExportacaoItem(QStringList& lista, double id_item_nota);
    // An entry NF-e (tpNF 0) whose category keeps no stock needs its cancellation's movement.
    void validarCategoriaEntrada(const QString& tpNF, double id_nota);
    // Whether the manager prints the taxable unit for the NF-e of key list 1.
    void atualizarUnidadeTributadaManager();
    // The bill of an NF-e: one entry with the invoice's totals, then one per installment.
    void adicionarCobrancaTX2NFe(QStringList& lista, double id_nota);

    // --- print and preview (U_eDoc_NFeImpressao.cpp) ---
    void imprimirNFe();
    void previewNFe();
    // The manager's rendering of one NF-e: on the printer chosen on the form, or as a PDF.
    QString requisicaoImpressaoNFe(const QString& chave, bool pdf) const;

    // --- XML export and e-mail (U_eDoc_NFeExportacao.cpp) ---
    void enviarEmailNFe(const QString& chave, const QString& nome, const QString& numero, double entidade);
    void exportarXmlNFe(const QString& chave, const QString& pasta, double id_nota_fiscal);
    void reenviarEmailNFe();
    void gerenciaReenvioemails(TQuery* query);

    // --- cancellation (U_eDoc_Cancelamento.cpp) ---
    // The selected invoices cancelled through the cancellation dialog.
    void cancelarNFeSelecao();
    void gerenciaCancelamento(TQuery* query);
    void cancelarNFe(const QString& chave_acesso, double id_nota_fiscal);
    void validaRetornoCancelamento(const QString& retorno, const QString& chave_acesso, TRetornoManager& resultado, double id_nota_fiscal);
    void setarSituacaoNFeCancelada(const QString& chave_acesso, const QString& protocolo, const QString& data_cancelamento,
                                   double id_nota_fiscal);
    // The cancellation XML the manager keeps for the NF-e; empty when it has none.
    QString retornaXmlCancelamentoNFe(const QString& chave_acesso);

    // --- service status and emission mode (U_eDoc_NFeModos.cpp) ---
    void consultarStatusNFe();
    void alterarModoNFe(const QString& modo);
    void setarFormaEmissaoNFe(int id_nota, int forma_emissao, const QString& justificativa);
    void gravarFormaEmissaoNFe(TNFe& nfe);
};

} // namespace korvel::edoc
