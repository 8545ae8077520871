#pragma once
// The CT-e and trip views of the manager form: single CT-e and the CT-e of trips, their tx2 block,
// send, resolve, status, mode, tag checks and cancellation. The two grids, their buttons and datasets
// are the form's components; the view reaches them, the manager and the progress log through the form.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Visao.h"

namespace korvel::edoc {

class TVisaoCTe : public TVisaoEDoc {
public:
    explicit TVisaoCTe(TF_eDoc& form);

    // Build the views' queries, and their grids on the form's CT-e and trip pages.
    void montaConsultasCTe();
    void montaVisoesCTe();
    // The views, their entry points, states, selection and marks (U_eDoc_CTe.cpp).
    // Entry points: key list 15 (CT-e ids) or 14 (trips) filled by the caller; shown modally.
    void gerenciarCTe();
    void gerenciarViagem();
    void Q_CteAfterOpen(TQuery* q);
    void setarSituacaoCTeProcessamento(double id_cte);
    // Only a result in state A is written.
    void setarSituacaoCTeAutorizada(const TRetornoManager& retorno);
    void setarSituacaoCTeDigitacao(double id_cte);
    void setarSituacaoCTeDenegado(double id_cte);
    // The ticked CT-e of the CT-e grid (or of the trip grid) into key list 1, read back.
    TQuery* selecionarCTe();
    void remarcarSelecaoCTe(TQuery* selecao);
    // The selection's checks of the export, the e-mail and the cancellation (U_eDoc_CTe.cpp).
    void verificaSelecaoExportaXMLCTe(TQuery* q);
    void verificaSelecaoReenviarEmailCTe(TQuery* q);
    void verificaSelecaoCancelamentoCTe(TQuery* q);
    // Every row of the active CT-e grid, in grid order.
    QList<int> linhasGradeCTe(bool viagem) const;
    ui::TcxGridDBTableView* gradeCTeAtiva() const;
    // The selection buttons on the CT-e and trip views: mark every row with the value, or flip them.
    void marcarCTe(int valor);
    void marcarViagem(int valor);
    void inverterCTe();
    void inverterViagem();
    // The tx2 block (U_eDoc_CTeTX2.cpp).
    void montarTX2CTe(TCTe& cte);
    double gerarNumeroLoteCTe(QStringList& lista);
    // Send and settlement (U_eDoc_CTeEnvio.cpp).
    void enviarCTeFacade(TQuery* selecao);
    bool validarSelecaoCTe(const QString& operacao);
    TRetornoManager enviarLoteCTe(TQuery* selecao);
    void setarFormaEmissaoCTe(TCTe& cte, int forma_emissao, const QString& justificativa);
    void consultarCTePorChave(const QString& chave, TRetornoManager& retorno, double id_cte);
    void tratarRetornoCTe(TRetornoManager& retorno, bool descartarDigitado);
    void gravarXMLCTe(const TRetornoManager& retorno);
    void descartarCTe(const QString& chave);
    void exibirResultadoCTe(const TRetornoManager& retorno);
    bool validarEnvioCTe(const QString& documento, double id_cte);
    void processarAposOperacaoCTe(TQuery* selecao, bool status);
    // Resolve, service status and emission mode (U_eDoc_CTeResolve.cpp).
    void resolverCTeFacade(TQuery* selecao);
    void resolverCTe(double id_cte, const QString& chave, TRetornoManager& retorno);
    void consultarStatusCTe();
    void interpretarStatusCTe(const QString& retorno);
    void alterarModoCTe(const QString& modo);
    void consultarXMLCancelamentoCTe(const QString& chave, QString& xml);
    // The marks of the two grids, trip observations, undoing CT-e billing (U_eDoc_CTeViagem.cpp).
    void selecionarCTeAvulso();
    void selecionarCTeViagem();
    void btnObservacoesViagemClick(QObject* Sender);
    // The trip tab's setup when it becomes the active page.
    void configurarAbaViagem();
    void verificaSelecaoObservacoesCTe(TQuery* q);
    void btnDesfazerFaturamentoCTeClick(QObject* Sender);
    // One CT-e's billing undone, inside the caller's transaction.
    void desfazerFaturamentoCTe(double id_viagem, double id_cte);
    // Tag checks and e-mail recipients (U_eDoc_CTeTags.cpp).
    bool verificaTagsCTe(const QString& documento, double id_cte);
    // Empty, or exactly one of the 27 federal units' codes.
    static bool validaUF(const QString& uf);
    void adicionarEmailDestinatarioCTe(TCTe& cte);
    double documentoEmitidoForaSistema(double id_cte);
    // Cancellation (U_eDoc_Cancelamento_CTe.cpp): the selected authorised CT-e cancelled one by one,
    // then the after-operation step on a fresh selection whatever the run's outcome.
    void cancelarCTeFacade();
    void gerenciaCancelamentoCTe(TQuery* query);
    void cancelarCTe(double id_cte);
    // The status code of a CT-e cancellation reply; a refused one raises with the manager's text.
    QString validaRetornoCancelamentoCTe(const QString& retorno, double id_cte);
    void setarSituacaoCTeCancelado(double id_cte, const QString& chave_acesso, const QString& tipo);
    bool cteComTituloRecebido(double id_cte);
    double verificarCTeEmitidoForaSistema(double id_cte);

    // The SQL of the trip view by trips (key list 14), which a romaneio's replaces.
    QString sqlViagem_;
};

} // namespace korvel::edoc
