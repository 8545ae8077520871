#pragma once
// TF_IntegracaoMonitoramentoViagens: hands one romaneio to the trip-monitoring provider that the
// company's commercial parameters choose (P PathFind, T Trafegus, X Ravex, A Apisul). The form
// reads the company's parameters and the romaneio, validates the romaneio's monitoring status
// against the action, authenticates with the integration console's credentials, runs the
// provider's calls and keeps the romaneio's monitoring status in step. Every call leaves a row in
// the console's log. The electronic-document manager drives it without showing it.
#include "integrations/Integracao_Console.h"
#include "platform/ui/forms.h"

#include <QColor>
#include <QString>
#include <memory>

namespace korvel {
class TQuery;
namespace net { class HttpClient; }
namespace net::soap { class THTTPRIO; }
} // namespace korvel

namespace korvel::ui {
class TButton;
class TGroupBox;
class TLabel;
class TMemo;
class TPanel;
class TRichEdit;
} // namespace korvel::ui

namespace U_IntegracaoMonitoramentoViagens {

using Integracao_Console::TTipoOperacao;

// The progress log of the electronic-document manager; while one is registered and visible the
// form's progress lines go there instead of its own box.
class TLogGerenciador {
public:
    virtual ~TLogGerenciador() = default;
    virtual bool Visivel() const = 0;
    virtual void exibirLog(const QString& texto, const QColor& cor) = 0;
};
// The manager registers its log when it is created and removes it (nullptr) when it goes.
void DefineLogGerenciador(TLogGerenciador* log);

// The application code the trip-monitoring provider assigned, sent in X-App-Trafegus: the
// installation setting TRAFEGUS_APP_CODE.
QString CodigoAplicacaoTrafegus();

class TF_IntegracaoMonitoramentoViagens : public korvel::ui::TForm {
public:
    explicit TF_IntegracaoMonitoramentoViagens(QWidget* owner = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    // Set by the caller before FormShow.
    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;

    int vIdApi = 0;
    int token = 0;
    // The failure record of the last failing call, logged by the button handler.
    int vStatusCode = 0;
    QString vRecurso;
    QString vJsonEnvio;
    QString vIdentificador;
    QString vJsonRetorno;
    QString vMsgRetorno;
    QString accessToken;
    QString actionButton;
    bool vErro = false;
    // True when the send reached the provider's end state of the send for its layout.
    bool vViagemFaturada = false;
    bool vExisteTransportadora = false;
    QString vIntegracao;
    QString vIdRota;
    QString vForm;

    // Header, progress box and buttons.
    korvel::ui::TPanel* pnlCabecalho;
    korvel::ui::TLabel* lblRomaneio;
    korvel::ui::TLabel* lblTransportador;
    korvel::ui::TLabel* lblPlaca;
    korvel::ui::TLabel* edtRomaneio;
    korvel::ui::TLabel* edtCodigoTransportador;
    korvel::ui::TLabel* edtNomeTransportador;
    korvel::ui::TLabel* edtPlaca;
    korvel::ui::TGroupBox* gbProgresso;
    korvel::ui::TRichEdit* memoRetorno;
    korvel::ui::TMemo* mmRequest;
    korvel::ui::TGroupBox* gbOperacoes;
    korvel::ui::TButton* btn_Envia;
    korvel::ui::TButton* btnCorrige;
    korvel::ui::TButton* btnCancela;
    korvel::ui::TButton* btnEnviaCarga;
    korvel::ui::TButton* btnEnviaPedidos;
    korvel::ui::TButton* btnProcessaRetorno;
    korvel::ui::TButton* btnCancelaRota;
    korvel::ui::TButton* btnApisulEnvia;
    korvel::ui::TButton* btnApisulCancela;
    korvel::ui::TButton* btnApisulBusca;

    korvel::TQuery* Q_Parametros;
    korvel::TQuery* Q_Romaneio;
    korvel::TQuery* Q_BuscaAjudanteRomaneio;
    korvel::TQuery* Q_InserirViagemTrafegus;
    korvel::TQuery* Q_ValidaStatusRomaneio;
    korvel::TQuery* Q_ValidaRotaIdRomaneio;
    korvel::TQuery* Q_ValidaRotaMonitoramentoPOI;
    korvel::TQuery* Q_ParametrosIntegracao;
    korvel::TQuery* Q_ValidaToken;
    korvel::TQuery* Q_VeiculoTrafegus;
    korvel::TQuery* Q_MotoristaTrafegus;
    korvel::TQuery* Q_OrigemEmpresaTrafegus;
    korvel::TQuery* Q_LocalEntregaTrafegus;
    korvel::TQuery* Q_ClienteUltimaEntregaTrafegus;
    korvel::TQuery* Q_ConhecimentosTrafegus;
    korvel::TQuery* Q_ConhecimentoUltimaEntregaTrafegus;
    korvel::TQuery* Q_NFeConhecimentosTrafegus;

    korvel::net::HttpClient* restClient;

    // Handlers.
    void FormShow(QObject* Sender);
    void btn_EnviaClick(QObject* Sender);
    void btnCorrigeClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);
    void btnEnviaCargaClick(QObject* Sender);
    void btnEnviaPedidosClick(QObject* Sender);
    void btnProcessaRetornoClick(QObject* Sender);
    void btnCancelaRotaClick(QObject* Sender);
    void memoRetornoPropertiesChange(QObject* Sender);

    // Frame.
    void CarregaDadosRomaneio(double ARomaneio, int AEmpresa);
    bool ValidaParametrizacao(const QString& ALayout, double AIdApi);
    void OperacaoEnvia(const QString& ALayout, QString& ARetorno, double AIdApi);
    void OperacaoResolve(const QString& ALayout, QString& ARetorno, double AIdApi);
    void OperacaoCancela(const QString& ALayout, QString& ARetorno, double AIdApi);
    void OperacaoEnviaCarga(const QString& ALayout, QString& ARetorno, double AIdApi);
    void OperacaoEnviaPedido(const QString& ALayout, QString& ARetorno, double AIdApi);
    void OperacaoRoteirizadorRetorno(const QString& ALayout, QString& ARetorno, double AIdApi);
    void OperacaoRoteirizadorCancelaRotas(const QString& ALayout, QString& ARetorno, double AIdApi);
    void OperacaoRoteirizadorCancelaPedidos(const QString& ALayout, QString& ARetorno, double AIdApi);
    void exibirLog(const QString& texto, const QColor& cor);
    double Sequence(const QString& ASequence);
    int BuscaEquipamentoPlaca(const QString& APlaca, int AEmpresa, double ARomaneio);
    bool ValidaPedidoEmpresa(const QString& AIgnorado, int AEmpresa, double APedido);
    bool ValidaPedidoRomaneio(const QString& AIgnorado, int AEmpresa, double APedido);
    bool ValidaPedidoCancelado(const QString& AIgnorado, int AEmpresa, double APedido, double ARomaneio);
    // Writes one row of the console's log and stamps the resource; without the resource under
    // the API nothing is written.
    void gravarLogIntegracao(const QString& ARecurso, TTipoOperacao ATipo, const QString& AIdentificador,
                             const QString& ARetorno, const QString& AEnvio, const QString& AChave, int AStatusCode,
                             double AIdApi);

    // Request pattern.
    bool Autenticacao(const QString& ARecurso, double AIdAPI);
    // The text of the first member of that name with a non-empty value, searched depth first
    // (an array through its first element only); empty when there is none.
    static QString getCamposJsonString(const QString& json, const QString& campo);
    // Raises the failure text of a 4xx status.
    static void VerificaStatusRetorno(int AStatus);

    // PathFind.
    bool ConfirmarCarregamento(const QString& ARecurso, double AIdAPI);
    bool LiberarViagem(const QString& ARecurso, double AIdAPI);
    bool ConsultarLiberacaoViagem(const QString& ARecurso, double AIdAPI);
    bool ReverterLiberacaoViagem(const QString& ARecurso, double AIdAPI);

    // Trafegus trip.
    bool InserirViagem(const QString& ARecurso, double AIdAPI);
    bool AtualizarViagem(const QString& ARecurso, double AIdAPI);
    bool CancelarViagem(const QString& ARecurso, double AIdAPI);
    // The trip document InserirViagem posts, from the form's queries.
    QByteArray DocumentoViagem();

    // Trafegus registers.
    bool BuscarVeiculoTrafegus(const QString& ARecurso, double AIdAPI);
    bool BuscarMotorista(const QString& ARecurso, double AIdAPI);
    bool BuscarAjudante(const QString& ARecurso, double AIdAPI);
    bool BuscarTransportador(const QString& ARecurso, double AIdAPI);
    bool EnviarVeiculoTrafegus(const QString& ARecurso, double AIdAPI);
    bool EnviarMotorista(const QString& ARecurso, double AIdAPI);
    bool EnviarAjudante(const QString& ARecurso, double AIdAPI);
    bool EnviarTransportador(const QString& ARecurso, double AIdAPI);
    bool AtualizarVeiculo(const QString& ARecurso, double AIdAPI);
    bool AtualizarMotorista(const QString& ARecurso, double AIdAPI);
    bool AtualizarAjudante(const QString& ARecurso, double AIdAPI);

    // --- routing and trip-monitoring provider with its own registers ---
    // The current order, order item, product, customer, customer type, NF-e, NF-e line and
    // imported routing of the provider's loops.
    double vSequencialPedido = 0;
    double vSequencialItemPedido = 0;
    double vSequencialProduto = 0;
    double vCodigoCliente = 0;
    double vSequencialTipoCliente = 0;
    double vSequencialNota = 0;
    double vSequencialItemNota = 0;
    double vidRetornoRoteirizador = 0;
    // The equipment the send-load action registers; 0 takes the romaneio's vehicle.
    double vCodigoEquipamento = 0;
    // Freight modality of the romaneios the route import creates; empty gives '0'.
    QString vFretePadrao;

    korvel::TQuery* Q_ViagemFaturada;
    korvel::TQuery* Q_Entregas;
    korvel::TQuery* Q_NotasFiscais;
    korvel::TQuery* Q_ItensNotasFiscais;
    korvel::TQuery* Q_Pedido;
    korvel::TQuery* Q_ValidaClienteRavex;
    korvel::TQuery* Q_ItemPedido;
    korvel::TQuery* Q_Peso;
    korvel::TQuery* Q_TipoVeiculo;
    korvel::TQuery* Q_Veiculo;
    korvel::TQuery* Q_PedidoIntegracao;

    // "EnviaPedidoRavex": the order and its customer; "MonitoramentoRavex": the billed trip, its
    // deliveries and its NF-e. Only for layout X.
    void openQuerys(const QString& AProcesso);

    // Billed trip, deliveries, NF-e and their lines.
    bool localizarViagemFaturadaIdentificador(const QString& ARecurso, double AIdAPI);
    bool enviarViagemFaturada(const QString& ARecurso, double AIdAPI);
    bool cancelarViagemFaturada(const QString& ARecurso, double AIdAPI);
    bool localizarEntrega(const QString& ARecurso, double AIdAPI);
    bool enviarEntrega(const QString& ARecurso, double AIdAPI);
    bool enviarNotasFiscais(const QString& ARecurso, double AIdAPI);
    bool enviarItensNotasFiscais(const QString& ARecurso, double AIdAPI);

    // Orders and the registers they name.
    bool enviarGrupoReferencia(const QString& ARecurso, double AIdAPI);
    bool ObterEstado(const QString& ARecurso, double AIdAPI);
    bool ObterCidade(const QString& ARecurso, double AIdAPI);
    bool enviarPontoReferencia(const QString& ARecurso, double AIdAPI);
    bool alterarPontoReferencia(const QString& ARecurso, double AIdAPI);
    bool enviarProdutos(const QString& ARecurso, double AIdAPI);
    bool enviarItensPedido(const QString& ARecurso, double AIdAPI);
    bool enviarPedido(const QString& ARecurso, double AIdAPI);

    // Fleet types, carriers and vehicles.
    bool enviarTipoVeiculo(const QString& ARecurso, double AIdAPI);
    bool localizarTransportadora(const QString& ARecurso, double AIdAPI);
    bool enviarVeiculoRavex(const QString& ARecurso, double AIdAPI);
    bool alterarVeiculoRavex(const QString& ARecurso, double AIdAPI);

    // Routes planned by the provider, imported as new romaneios, and their cancellation.
    bool obterRotas(const QString& ARecurso, double AIdAPI);
    bool obterItensRota(const QString& ARecurso, const QString& APlaca, double idRetornoRoterizador, double AIdAPI);
    bool cancelarRota(const QString& ARecurso, double AIdAPI);
    bool cancelarPedido(const QString& ARecurso, double AIdAPI);

    // Risk management (SMP), layout A: send, search and cancel through the SMP service. The
    // transport's requests land in mmRequest.
    korvel::TQuery* Q_RomaneioApisul = nullptr;
    korvel::TQuery* Q_VeiculoApisul = nullptr;
    korvel::TQuery* Q_MotoristaApisul = nullptr;
    korvel::TQuery* Q_LocalEntregaApisul = nullptr;
    korvel::TQuery* Q_CargaApisul = nullptr;
    korvel::net::soap::THTTPRIO* HTTPRIO = nullptr;
    void btnApisulEnviaClick(QObject* Sender);
    void btnApisulBuscaClick(QObject* Sender);
    void btnApisulCancelaClick(QObject* Sender);
    void HTTPRIOBeforeExecute(const QByteArray& ARequest);

    // One call's reply.
    struct TResposta {
        int status = 0;
        QString texto;
        QByteArray corpo;
    };

private:
    void montaTela();
    void criaConsultas();
    void criaConsultasTrafegus();
    QString layout() const;
    QString romaneioTexto() const;
    // The monitoring status as the validation read it at the start of the action.
    QString statusLido() const;
    // Starts a button's action from a clean state.
    void iniciaAcao(const QString& acao);
    // The failure text of the send by the last reply's status.
    QString textoFalhaEnvio(const std::exception& e, bool testa404) const;
    void registraFalhaAcao(const std::exception& e, bool envio, bool testa404);
    using TOperacao = void (TF_IntegracaoMonitoramentoViagens::*)(const QString&, QString&, double);
    // A button's action: a clean start, the dispatch and, on failure, its text and log row.
    void executaAcao(const QString& acao, TOperacao operacao, bool envio, bool testa404);
    void abreRecurso(const QString& ARecurso, double AIdApi);
    // The console lookup and its checks; a failure fills the record and aborts (or raises the
    // resource text when levantaRecurso).
    void consultaRecurso(const QString& ARecurso, double AIdAPI, const QString& ALiteral, bool levantaRecurso = false);
    QString urlRecurso() const;
    // Sends one request on the form's client with its current authentication.
    TResposta executa(const QString& metodo, const QString& url, const QByteArray& corpo, bool trafegus,
                      const QString& contentType = QStringLiteral("application/json"), bool corpoComSenha = false);
    void gravaStatusRomaneio(const QString& status, const QString& idViagem = QString());
    // A register search of the provider and, on a miss, its insert.
    struct TBusca;
    bool busca(const TBusca& b, double AIdAPI);
    struct TEnvio;
    bool envia(const TEnvio& e, double AIdAPI);
    struct TAtualizacao;
    bool atualiza(const TAtualizacao& a, double AIdAPI);
    bool mudaStatusViagem(const QString& ARecurso, double AIdAPI, bool cancela);
    bool chamadaPathFind(int qual, const QString& ARecurso, double AIdAPI);

    // Risk management.
    void criaConsultasApisul();
    void abreApisul(korvel::TQuery* q);
    // Opens the romaneio's status and SMP key; true when the SMP column named is set.
    bool possuiSMP(const char* campo);
    QString campoSMP(const char* campo) const;
    int tokenApisul() const;
    void logApisul(const QString& AOperacao, const QString& ARetorno, const QString& AEnvio, int AStatus);
    // Shared so that the transport is freed where its type is known.
    std::shared_ptr<korvel::net::soap::THTTPRIO> rio_;

    enum class Autenticador { nenhum, basico, bearer };
    Autenticador autenticador_ = Autenticador::nenhum;
    QString usuarioBasico_;
    QString senhaBasica_;
    int ultimoStatus_ = 0;
    std::unique_ptr<korvel::net::HttpClient> http_;

    // The provider with its own registers: one call of the request family, its queries and its
    // sequences.
    struct TMembroRavex;
    bool membroRavex(const TMembroRavex& m, double AIdAPI);
    void criaConsultasRavex();
    void criaConsultasRavexPedidos();
    void sequenciaViagemFaturada(double AIdAPI);
    void sequenciaPedidos(double AIdAPI);
    void sequenciaVeiculo(double AIdAPI);
    // Sends the lines of the current NF-e not sent yet; false when a line failed.
    bool enviaItensNota(double AIdAPI);
    // Puts the NF-e query on the current NF-e's row.
    void posicionaNota();
    // The route that the cancellation names, from the routing row or the romaneio.
    QString rotaDoCancelamento();
    bool cancelaRoteirizacao(bool pedidos, const QString& ARecurso, double AIdAPI);
    // The provider's state (or city) of the order's place, its id kept where the state comes from.
    bool obterLocalRavex(bool cidade, const QString& ARecurso, double AIdAPI);
};

extern TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens;

} // namespace U_IntegracaoMonitoramentoViagens
