#pragma once
// The MDF-e view of the manager form: the view (U_eDoc_MDFe.cpp), its tx2 block
// (U_eDoc_MDFeTX2.cpp), send, states, resolve, status and mode (U_eDoc_MDFeEnvio.cpp) and its
// events, closing and drivers (U_eDoc_MDFeEventos.cpp). Its grid, buttons and datasets are the
// form's components; it reaches them, the manager and the progress log through the form.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Visao.h"

namespace korvel::edoc {

class TVisaoMDFe : public TVisaoEDoc {
public:
    explicit TVisaoMDFe(TF_eDoc& form);

    // Builds the view's queries, grid and buttons on the form's MDF-e page.
    void montaVisaoMDFe();
    void gerenciarMDFe();
    TQuery* selecionarMDFe();
    void marcarTodosMDFe(int valor);
    void inverterSelecaoMDFe();
    void Q_MDFeAfterOpen(TQuery* q);
    void verificaMDFeViagem(int sequencial_romaneio, double id_cte_viagem);
    void habilitaEdocViagem(int sequencial_romaneio, double id_cte_viagem);
    void Q_ViagemAfterScroll(TQuery* q);
    void btnObservacaoMDFeClick(QObject* Sender);
    void verificaSelecaoObservacaoMDFe(TQuery* q);
    void verificaSelecaoReenviarEmailMDFe(TQuery* q);
    void gerenciaReenvioEmailsMDFe(TQuery* q);
    void enviarEmailMDFe(const QString& chave, double id_mdfe, const QString& numero);
    void verificaSelecaoExportaXMLMDFe(TQuery* q);
    void exportarXMLMDFe(const QString& chave, const QString& pasta);
    void previewMDFe();
    bool retornaEmpresaModeloMDFe(double id_mdfe, double& empresa, QString& modelo);
    Variant retornaDataVigenciaNotaTecnicaMDFe(const QString& nota, const QString& versao, double id_mdfe);
    bool notaTecnicaVigente(const QString& nota, const QString& versao, double id_mdfe);
    double gerarNumeroLoteMDFe();
    void gravarTX2MDFe(const TMDFe& mdfe);
    void montarTX2MDFe(TMDFe& mdfe, double lote);
    void enviarMDFeFacade(TQuery* selecao);
    bool validaSelecaoMDFe(const QString& operacao);
    TFormaEmissao retornaModoMDFe() const;
    TRetornoManager enviarLoteMDFe(TQuery* selecao);
    void setarFormaEmissaoMDFe(TMDFe& mdfe);
    void setarSituacaoMDFeProcessamento(double id_mdfe);
    void setarSituacaoMDFeAutorizado(const TRetornoManager& retorno);
    void setarSituacaoMDFeEncerrado(const TRetornoManager& retorno);
    void setarSituacaoMDFeCancelado(const QString& chave, double id_mdfe);
    void setarSituacaoMDFeDenegado(double id_mdfe);
    void setarSituacaoMDFeDigitacao(double id_mdfe);
    void aplicarRetornoMDFe(const TRetornoManager& retorno, bool resolvendo);
    void gravarXMLMDFe(const TRetornoManager& retorno);
    void exibirRetornoMDFe(const TRetornoManager& retorno);
    void consultarMDFe(const QString& chave, TRetornoManager& retorno, double id_mdfe);
    QString buscarXMLCancelamentoMDFe(const QString& chave);
    void descartarMDFe(const QString& chave);
    // Reopens the active grid with the set's marks; a transaction someone else opened is left alone.
    void reselecionarMDFe(TQuery* conjunto);
    void resolverMDFeFacade(TQuery* selecao);
    void resolverMDFe(double id_mdfe, const QString& chave, TRetornoManager& retorno);
    void consultarStatusMDFe();
    void interpretarStatusMDFe(const QString& retorno);
    void alterarModoMDFe(const QString& modo);
    void carregarModosMDFe();
    // The MDF-e tab's setup when it becomes the active page.
    void configurarAbaMDFe();
    void cancelarMDFeFacade();
    void verificaSelecaoCancelamentoMDFe(TQuery* q);
    void gerenciaCancelamentoMDFe(TQuery* q);
    void cancelarMDFe(double id_mdfe);
    QString validaRetornoCancelamentoMDFe(const QString& retorno, double id_mdfe);
    void btnEncerraClick(QObject* Sender);
    void encerrarFacade();
    void gerenciaEncerramentoMDFe(TQuery* q);
    void encerrarMDFe(double id_mdfe);
    void btnInserirCondutorClick(QObject* Sender);
    void inserirCondutorMDFe();
    Variant pesquisarCondutor();
    void gravarCondutorMDFe(TQuery* condutor, double id_mdfe);

    QString sqlMDFe_;              // the view's design text (key list 16), which a romaneio's replaces
    QString vUltimoPDFMDFe;        // the last preview's merged PDF
    double v_sequencial_viagem_selecionada = 0;
};

} // namespace korvel::edoc
