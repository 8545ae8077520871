#pragma once
// TF_eDoc, "Gerenciador e-Doc": the desk for the electronic documents the company issues. One form
// with a page per view (the NF-e of an invoice, purchase order, romaneio, trip, CT-e, NFS-e, MDF-e
// and the received document behind an imported invoice); its buttons act on what the clerk selected
// through the outside e-document manager, a service on the company's host spoken to over HTTP.
//
// The implementation is split by concern: the form and its views (U_eDoc.cpp), the manager's HTTP
// interface and the reading of its replies (U_eDoc_Manager.cpp), the selection, its checks and the
// action buttons (U_eDoc_Selecao.cpp), the set-up, emission modes and service status
// (U_eDoc_Configuracao.cpp), the emission modes (U_eDoc_Modos.cpp), the document records
// (U_eDoc_Registros.cpp), the NF-e view's single-document requests (U_eDoc_Documento.cpp) and
// the tx2 request format (U_eDoc_TX2.cpp) and the NF-e states a send settles (U_eDoc_Envio.cpp).
#include "framework/forms/C_Form5.h"
#include "platform/core/variant.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
} // namespace korvel

namespace korvel::net {
class HttpClient;
}

namespace korvel::report {
class TppReport;
}

namespace korvel::ui {
class TButton;
class TCheckBox;
class TComboBox;
class TDBText;
class TGroupBox;
class TLabel;
class TMemo;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TRichEdit;
class TSpeedButton;
class TTabSheet;
class TTimer;
} // namespace korvel::ui

namespace korvel::edoc {

// One document's state as the manager reports it.
struct TRetornoManager {
    double id_documento = 0;
    QString protocolo;
    QString chaveAcesso;
    QString digitoChaveAcesso;
    QString formaEmissao;
    QString modeloDocumento;
    QString codigoRetorno;
    QString descricaoRetorno;
    QString situacao;
    QString descricaoSituacao;
    QString eMailEnviado;
    QString destinatariosEmail;
    QString descricaoFormaEmissao;
    QString dataCancelamento;
    QString dataAutorizacao;
    QString numero_documento;
    QString serie_documento;
    QString protocoloCancelamento;
    QString xmlDestinatario;
    QString dataEncerramento;
    QString protocoloEncerramento;
    QString retorno_completo;
    bool EPEC = false;
};

struct TNFe {
    int id_nota = 0;
    QStringList NFe;  // the document's tx2 block
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

struct TCTe {
    double id_cte = 0;
    QStringList CTe;
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

struct TMDFe {
    double id_mdfe = 0;
    QStringList MDFe;
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
    QString retorno_completo;
};

// Emission codes: 1 Normal, 3 SCAN, 4 EPEC, 5 FS-DA, 6 SVC-AN, 7 SVC-RS, 8 SVC-SP.
struct TFormaEmissao {
    qint16 codigo = 1;
    QString descricao = QStringLiteral("Normal");
    QString MotivoContingencia;
};

// The service-status reply read: Modo 0 Normal, 1 FS-DA, 2 DPEC, 3 SCAN, 4 SVCAN or EPEC, 5 SVCRS.
struct TStatusNFCe {
    QString Ambiente;
    QString SitScan;
    QString SitSefaz;
    int Modo = 0;
};

// The manager's URL encoding: letters, digits and ! $ ' ( ) * - . @ _ stay, a blank becomes "+",
// every other character is "%" and two upper-case hexadecimal digits per byte of its UTF-8 form.
QString CodificaURL(const QString& texto);

// The value of one key of a reply made of "KEY=value" entries (lines, or entries ended by "|" or
// ";"); empty when the key is absent. Keys are compared exactly.
QString ValorChave(const QString& resposta, const QString& chave);

// The technical responsible's hash of an NF-e: SHA-1 of the CSRT's bytes followed by the
// document's 44-digit access key, in standard Base64 (28 characters).
QString hashCSRT(const QString& csrt, const QString& chaveAcesso);

class TF_eDoc : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_eDoc(QWidget* owner = nullptr);
    ~TF_eDoc() override;

    // --- entry points and the form (U_eDoc.cpp) ---
    TNFe gerenciarNFe(int id_nota_fiscal);
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void exibirLog(const QString& texto, const QColor& cor);
    TQuery* retornaQueryAtiva();
    void remarcarSelecaoNFe(TQuery* selecao);
    void Q_NFeAfterOpen(TQuery* q);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    // The NF-e view's single-document requests (U_eDoc_Documento.cpp).
    void enviarEmailNFe(const QString& chave, const QString& nome, const QString& numero, double entidade);
    void exportarXmlNFe(const QString& chave, const QString& pasta, double id_nota_fiscal);

    // --- manager HTTP interface (U_eDoc_Manager.cpp) ---
    void setarParametrosEDoc(const Variant& cnpj);
    void validaException(const QString& retorno);
    bool validaExceptionSemRetornarExcecao(const QString& retorno) const;
    void interpretarRetornoManager(const QString& linha, TRetornoManager& retorno, double id_documento);
    QString retornaDescricaoSituacao(const QString& situacao);
    // GET ServerURL + path (with its query, already encoded); the reply's text.
    QString requisicaoGet(const QString& caminho);
    // Form POST of name=value fields, each value URL-encoded; empty values are left out.
    QString requisicaoPost(const QString& caminho, const QList<QPair<QString, QString>>& campos);
    // "?name=value&..." with every value URL-encoded; a field without a value is a bare flag.
    // The e-mail form: the field lines joined with CR LF and encoded as one line, which is the body.
    QString requisicaoPostLista(const QString& caminho, const QList<QPair<QString, QString>>& campos);
    static QString montaConsulta(const QList<QPair<QString, QString>>& campos);
    // The client's cookie, time-outs and rules for one tax number (its satellites send for
    // another company or carrier through it).
    void configuraCliente(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha);
    // Texts shown or logged never carry the manager's password.
    QString semSegredos(QString texto) const;

    // --- selection, checks and buttons (U_eDoc_Selecao.cpp) ---
    TQuery* selecionarNFe();
    bool abaCTeAtiva() const;
    bool abaMDFeAtiva() const;
    bool abaNFSeAtiva() const;
    void verificaSelecaoExportaXml(TQuery* q);
    void verificaSelecaoReenviarEmail(TQuery* q);
    void verificaSelecaoExportaXMLCTe(TQuery* q);
    void verificaSelecaoReenviarEmailCTe(TQuery* q);
    void verificaSelecaoCancelamento(TQuery* q);
    void verificaSelecaoCancelamentoCTe(TQuery* q);
    void verificaSelecaoObservacoes(TQuery* q);
    void verificaSelecaoAutorizada(TQuery* q);
    void verificaSelecaoFaturamento(TQuery* q);
    bool verificaSelecaoEnvio(const QString& operacao);
    void habilitaBotoes(bool habilitar, bool manterDocumentos);
    void exibirRetornoDocumento(const TRetornoManager& retorno, const QString& prefixo);
    bool VerificaBO(int AID_NFe);
    QString vReimprimeCancelamento = QStringLiteral("0");

    // --- satellite dialogs (U_eDoc_Satelites.cpp) ---
    void btnInutilizaClick(QObject* Sender);
    void btnContingenciaClick(QObject* Sender);

    // --- set-up, modes and service status (U_eDoc_Configuracao.cpp) ---
    void AlterarModoNFeParametros(const QString& modo);
    QString ConsultarStatusNFeParametros(QString& retorno);
    void ValidarStatusNFeParametros(const QString& retorno, TStatusNFCe& status);
    QString retornaModoCTe(QString& modo);
    QString retornaNumeracaoAutomatica(const QString& tipo, QString& valor);
    // The guard every send path runs first: a kind the manager numbers by itself is refused.
    void verificaNumeracaoAutomatica(const QString& tipo);
    bool permiteContingenciaFSDA(const Variant& empresa);
    void desabilitaItemCombo(ui::TComboBox* combo, int indice, bool desabilitar);
    void HabilitarControleContingenciaEPEC(bool habilitar);
    void VerificaVencimentoCertificado(const QString& tipo);
    bool verificaServicoParalisado(const QString& retorno);
    void Registra_Log_Retorno(const QString& form, const QString& acao, const QString& observacao);
    QString GetNomeDiretorioTemp(QString& pasta);
    void lerModoEmissaoManager();
    void exibirFalhaComunicacao(bool exibir, const QString& texto);
    bool TrataCertificadoVencido(const QString& retorno);
    void consultarStatusNFe();
    QString validarStatus(const QString& retorno, QString& modoAtual);
    void carregarModosNFe();
    void carregarMotivosContingencia(const QString& motivos);
    QString retornaJustificativaContingencia() const;
    TFormaEmissao retornaFormaEmissaoNFe() const;
    void btnAtualizaStatusClick(QObject* Sender);
    void TimerAtualizaStatusTimer(QObject* Sender);
    void TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao);
    void TimerStandByTimer(QObject* Sender);
    void comboModoChange(QObject* Sender);
    // Emission modes (U_eDoc_Modos.cpp).
    void carregarModosCTe();
    TFormaEmissao retornaFormaEmissaoCTe() const;
    void setarFormaEmissaoNFe(int id_nota, int forma_emissao, const QString& justificativa);
    void gravarFormaEmissaoNFe(TNFe& nfe);
    void validarModo(const QString& retorno);
    void alterarModoNFe(const QString& modo);
    void comboModoCloseUp(QObject* Sender);

    // --- the tx2 request format (U_eDoc_TX2.cpp) ---
    // The field lines (column name "=" value) of the query's current row, its last column and
    // its null values left out.
    void adicionarCamposTX2(QStringList& lista, TQuery* q);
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

    // --- document records (U_eDoc_Registros.cpp) ---
    void gravarTX2NFe(const TNFe& nfe);
    void gravarTX2CTe(const TCTe& cte);
    void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                           int sequencial_pedido_destino, bool cancelamento_nota);
    void cancelarNFeBanco(double id_nota_fiscal, TDateTime data_cancelamento);
    void cancelarCTeBanco(double id_cte, const QString& data_cancelamento);
    bool semTitulosEmAberto();
    QString extrairXmlDestinatario(const QString& retorno) const;
    QString extrairXMLEventoCTe(const QString& texto) const;
    void atualizarNumeroDocumento(TQuery* q);
    double retornaEmpresaDocumento(double id_nota_fiscal);
    bool existeGuiaRecolhimento(const Variant& empresa, const Variant& id_ordem_compra_gado);
    QString impressoraEDocSelecionada() const;
    void verificaDataFaturamentoRomaneio();

    // --- fields ---
    QString vIdentificador;
    QString ServerURL;
    QString delimitador;
    bool FSemControle = false;
    bool utilizaSistemaMonitoramento = false;
    bool utilizaIntegracaoSafeTrace = false;
    bool V_ValidaSigSifApuracaoFechamentoAbate = false;
    bool V_ExistGuiaRecolhimento = false;
    bool vPermiteContigenciaFSDA = true;
    int vParametroDataFaturamento = 0;
    QString vDataFaturamento;
    double vCodigoEmpresa = 0;
    int V_QtdeReentradaSelecionado = 0;
    std::unique_ptr<net::HttpClient> IdHTTP1;

    // The cancellation answers of the cancellation dialog.
    struct DadosCancelamento {
        QString justificativa;
        QString motivo;
        int reimprime = 0;
        int id_recepcao_produto = 0;
        int sequencial_pedido_destino = 0;
        bool cancelamento_nota = false;
        bool vVariosDocumentosComLeitor = false;
    } cancelamento;

    // --- components ---
    ui::TPanel* Panel1;
    ui::TLabel* Label15;
    ui::TLabel* Label17;
    ui::TLabel* LblDanfeDacte;
    ui::TSpeedButton* btnEnvia;
    ui::TSpeedButton* btnResolve;
    ui::TSpeedButton* btnCancela;
    ui::TSpeedButton* btnImprime;
    ui::TSpeedButton* btnPreview;
    ui::TSpeedButton* btnReenvia;
    ui::TSpeedButton* btnExporta;
    ui::TSpeedButton* btnInutiliza;
    ui::TSpeedButton* btnDocumentos;
    ui::TSpeedButton* BtnCertificados;
    ui::TSpeedButton* btnComprovante;
    ui::TSpeedButton* btnEncerra;
    ui::TSpeedButton* BtnMonitoramento;
    ui::TSpeedButton* btnTermoCompromisso;
    ui::TSpeedButton* btnObservacoesRomaneio;
    ui::TSpeedButton* btnObservacoesCompraGado;
    ui::TPanel* pnlGerenciador;
    ui::TPanel* pnlStatusComunicacaoManager;
    ui::TMemo* MemoMensagemFalhaComunicacao;
    ui::TGroupBox* GroupBoxProgresso;
    ui::TRichEdit* RichProgresso;
    ui::TGroupBox* GroupBoxEdoc;
    ui::TLabel* lblAmbiente;
    ui::TComboBox* comboModo;
    ui::TLabel* lblSefaz;
    ui::TLabel* lblScan;
    ui::TSpeedButton* btnAtualizaStatus;
    ui::TGroupBox* GroupBoxMotivoContingencia;
    ui::TComboBox* ComboBoxMotivoContingencia;
    ui::TCheckBox* CheckUtilizaImpressaoEdoc;
    ui::TComboBox* ComboBoxImpressoras;
    ui::TPanel* Panel4;
    ui::TButton* b_SelecionarTodos;
    ui::TButton* b_DesmarcarTodos;
    ui::TButton* b_InverterSelecao;
    ui::TButton* btnExportaRomaneioExcel;
    ui::TPanel* Pnl_Impressao;
    ui::TSpeedButton* btnImprimeNota;
    ui::TSpeedButton* BtnCancelaIntegral;
    ui::TSpeedButton* BtnCancelaFormulario;
    ui::TPanel* pnlVerificaCertificado;
    ui::TLabel* lblInfoCertificado;
    ui::TLabel* lblInfoDataCertificado;
    ui::TPanel* pnlAlerta;
    ui::TPanel* pnlDocumentoContingencia;
    ui::TLabel* lblTextoDocumentosPendentes;
    ui::TSpeedButton* btnContingencia;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheetNFe;
    ui::TTabSheet* TabSheetOrdemCompra;
    ui::TTabSheet* TabSheetRomaneio;
    ui::TTabSheet* TabSheetViagem;
    ui::TTabSheet* TabSheetCTe;
    ui::TTabSheet* TabSheetNFSe;
    ui::TTabSheet* TabSheetMDFe;
    ui::TTabSheet* TabSheetDFe;
    ui::TGroupBox* GroupCancelamento;
    ui::TPopupMenu* PopupMenuChave;
    ui::TMenuItem* CopiarChaveAcesso1;
    ui::TTimer* TimerAtualizaStatus;
    ui::TTimer* TimerStandBy;

    // The NF-e view's record display, by field name ("ID_NOTA_FISCAL", "CHAVE_ACESSO" ...).
    ui::TDBText* campoNFe(const QString& campo) const;
    ui::TDBText* campoDFe(const QString& campo) const;

    // --- datasets ---
    TQuery* Q_NFe;
    TDataSource* DS_NFE;
    TQuery* Q_NotasDestinadas;
    TDataSource* DS_NotasDestinadas;
    TQuery* Q_Parametros;
    TQuery* Q_ParametrosVendas;
    TQuery* Q_NFeSelecionada;
    TQuery* Q_CTeSelecionado;
    TQuery* Q_cancelamento;
    TQuery* Q_OrdemCompra;
    TQuery* Q_Romaneio;
    TQuery* Q_Cte;
    TQuery* Q_Viagem;
    TQuery* Q_NFSe;
    TQuery* Q_MDFe;

    // Paper invoices printed by their category's layout (U_eDoc_ImpressaoNotas.cpp)
    void montaImpressaoNotas();
    void btnImprimeNotaClick(QObject* Sender);
    void imprimirNotasLayout(TQuery* selecao);
    bool verificaSelecaoImpressao();
    void AtribuiPropriedadesImpressora();
    void CriaNovoReport();
    void criarFontesDadosNota(int id_nota);
    void removerFontesDadosNota();
    void setarSituacaoNotaImpressa(int id_nota);
    void Q_NotaFiscalAfterScroll(TDataSet* DataSet);
    void cancelarImpressao(int imprime);
    void BtnCancelaIntegralClick(QObject* Sender);
    void BtnCancelaFormularioClick(QObject* Sender);
    void habilitaControlesImpressao(bool habilitar, bool habilitarExcecao);
    void cancelarNotaImpressa(double id_nota);
    // Prints the prepared report as PDF through the print spooler; the job's id.
    QString imprimirNoGerenciador(report::TppReport* relatorio, const QString& impressora, const QStringList& opcoes);
    TQuery* Q_NotaFiscal = nullptr;
    TQuery* Q_ItemNota = nullptr;
    TDataSource* DS_NotaFiscal = nullptr;
    TDataSource* DS_ItemNota = nullptr;
    TQuery* ppQ_Reports = nullptr;
    TQuery* Q_UsuarioPreferencias = nullptr;
    report::TppReport* CurrentReport = nullptr;
    // The job options of the custom paper form.
    QStringList opcoesImpressaoNota;

    // Freight letters, their reprints and incoming invoices; the commitment term (U_eDoc_CartaFrete.cpp)
    void montaCartaFrete();
    void imprimeCartaFrete(bool p_imprimir);
    void reimprimirCartaFrete(bool p_imprimir);
    void imprimirCartaFreteImpressa(bool p_imprimir);
    void registrarEmissaoCartaFrete(double sequencial_carta_frete);
    void qryImpressaocartaFreteAfterInsert(TDataSet* DataSet);
    void qryImpressaocartaFreteAfterPost(TDataSet* DataSet);
    void ppCartaFreteBeforePrint();
    void configurarCabecalhoCartaFrete();
    void geraNotaEntradaCartaFrete();
    void btnTermoCompromissoClick(QObject* Sender);
    TQuery* Q_CartaFrete = nullptr;
    TQuery* Q_CartaFreteImpressa = nullptr;
    TDataSource* DS_CartaFrete = nullptr;
    TDataSource* dsCartaFreteImpressa = nullptr;
    TQuery* qryImpressaocartaFrete = nullptr;
    report::TppReport* ppCartaFrete = nullptr;

private:
    void montaTela();
    void montaPainelGerenciador();
    void montaVisoes();
    void montaConsultas();
    void ligaBotoesNaoDisponiveis();
    void checaSelecao(TQuery* q, const std::function<bool(TQuery*)>& permitido, const QString& prefixo,
                      const QString& sufixo, const QString& vazio);
    void regraScanCancelamento(TQuery* q, const QString& aviso);
    void abrirParametros();
    QString vSenhaManager;
    QList<QPair<QString, ui::TDBText*>> camposNFe_;
    QList<QPair<QString, ui::TDBText*>> camposDFe_;
    int codigoPais_ = -1;
    int codigoPais();
};

// The form's global instance while a caller has it open.
extern TF_eDoc* F_eDoc;

} // namespace korvel::edoc
