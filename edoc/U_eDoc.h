#pragma once
// TF_eDoc, "Gerenciador e-Doc": the desk for the electronic documents the company issues. One form
// with a page per view (the NF-e of an invoice, purchase order, romaneio, trip, CT-e, NFS-e, MDF-e
// and the received document behind an imported invoice); its buttons act on what the clerk selected
// through the outside e-document manager, a service on the company's host spoken to over HTTP.
//
// The form keeps the controls, the connection and the progress log; each view is an object of its
// own (U_eDoc_Visao.h) whose operations the dispatchers run (U_eDoc_Despacho.cpp). The form's
// own sources: the form and its pages (U_eDoc.cpp), the manager's HTTP interface and the reading
// of its replies (U_eDoc_Manager.cpp), the selection, the checks the views share and the action buttons
// (U_eDoc_Selecao.cpp), the set-up, emission modes and service status (U_eDoc_Configuracao.cpp,
// U_eDoc_Modos.cpp), the document records (U_eDoc_Registros.cpp), the boleto registration of the
// titles (U_eDoc_RegistroBoletos.cpp) and the boletos after a send (U_eDoc_BoletosEnvio.cpp).
#include "edoc/U_eDoc_Retorno.h"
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
struct HttpRequest;
}

namespace korvel::report {
class TppReport;
class TQRBand;
class TQRGroup;
class TQRImage;
class TQRLabel;
class TQRDBText;
class TQRShape;
} // namespace korvel::report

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
class TcxGrid;
class TcxGridDBTableView;
class TcxGridColumn;
} // namespace korvel::ui

namespace korvel::edoc::U_AverbacaoSeguro {
struct TXMLAverbacao;
}

namespace korvel::edoc {

enum TOperacaoBoleto : int;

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

// The coupon side's kinds: the document a sales point issues (NFC-e, NF-e of a coupon, CF-e SAT),
// the connection its parameters are read on, and who runs the operation.
enum TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };
enum TTipoConexao { tcBDE, tcDBE };
enum TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };

// One coupon document in preparation.
struct TNFCe {
    double id_NFCe = 0;
    QStringList NFCe;  // the coupon's tx2 lines
    QString chave_acesso;
    QString situacao;
    QString descricao_situacao;
    TTipoEnvioNFCe TipoEnvio = teNFCE;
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

class TVisaoEDoc;
class TVisaoNFe;
class TVisaoMDFe;
class TVisaoOrdemCompra;
class TVisaoRomaneio;
class TVisaoCTe;
class TVisaoCupom;
class TVisaoNFSe;

class TF_eDoc : public framework::TF_Single_Form5 {
    Q_OBJECT
    friend class TVisaoNFe;
    friend class TVisaoMDFe;
    friend class TVisaoOrdemCompra;
    friend class TVisaoRomaneio;
    friend class TVisaoCTe;
    friend class TVisaoCupom;
    friend class TVisaoNFSe;

public:
    explicit TF_eDoc(QWidget* owner = nullptr);
    ~TF_eDoc() override;

    // --- entry points and the form (U_eDoc.cpp) ---
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void exibirLog(const QString& texto, const QColor& cor);
    // The NF-e pages' panels: the emission and certificate panels where the company emits NF-e,
    // the print panel alone where it does not; the form takes the height of what shows.
    void mostraPaineisEmissao(bool utilizaNfe, int alturaEmissao);
    TQuery* retornaQueryAtiva();
    void remarcarSelecaoNFe(TQuery* selecao);
    void Q_NFeAfterOpen(TQuery* q);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);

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
    // Sends one request on the form's client; an error status raises with the manager's own text.
    QString enviaAoManager(const net::HttpRequest& r);
    static QString montaConsulta(const QList<QPair<QString, QString>>& campos);
    // The client's cookie, time-outs and rules for one tax number (its satellites send for
    // another company or carrier through it).
    void configuraCliente(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha);
    // Texts shown or logged never carry the manager's password.
    QString semSegredos(QString texto) const;

    // --- selection, the checks the views share and buttons (U_eDoc_Selecao.cpp); each view's own
    // checks are the view's ---
    // The active view's ticked invoices into key list 1, read back by Q_NFeSelecionada.
    TQuery* selecionarNFe();
    bool abaCTeAtiva() const;
    bool abaMDFeAtiva() const;
    bool abaNFSeAtiva() const;
    // Undoing billing of invoices and of CT-e: typed, billed, third-party or re-delivery rows only.
    void verificaSelecaoFaturamento(TQuery* q);
    void habilitaBotoes(bool habilitar, bool manterDocumentos);
    void exibirRetornoDocumento(const TRetornoManager& retorno, const QString& prefixo);
    QString vReimprimeCancelamento = QStringLiteral("0");

    // --- satellite dialogs (U_eDoc_Satelites.cpp) ---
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
    QString validarStatus(const QString& retorno, QString& modoAtual);
    void carregarModosNFe();
    void carregarMotivosContingencia(const QString& motivos);
    // The reasons the manager's parameters list (edoc_motivos_contingencia); none without parameters.
    void carregarMotivosContingenciaDosParametros();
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
    void validarModo(const QString& retorno);
    void comboModoCloseUp(QObject* Sender);

    // --- the tx2 request format (U_eDoc_Manager.cpp) ---
    // The field lines (column name "=" value) of the query's current row, its last column and
    // its null values left out.
    void adicionarCamposTX2(QStringList& lista, TQuery* q);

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

    // Printing and preview (U_eDoc_Impressao.cpp)
    void btnImprimeClick(QObject* Sender);
    void btnPreviewClick(QObject* Sender);
    void imprimeFacade();
    void previewFacade();
    // The supplier's document behind an imported invoice, by vTipo: "Exportar", "Visualizar" or
    // "Imprimir". The received-document page is no view of the dispatchers: the export, print and
    // preview test for it first, on its row and the caller, whatever page is active.
    void processarDocumentoImportado();
    // The incoming-invoice list opened the form on an invoice imported from a received document.
    bool documentoImportado() const;
    // The manager renders one document as a PDF: the request's reply must name a PDF on the
    // manager's own host, which is downloaded into a fresh temporary file; raises with a message
    // naming the document otherwise.
    QString baixarPDFManager(const QString& caminho, const QString& documento);
    // The files merged, in order, into a new file of the temporary folder named prefix + the
    // current date-time ("ddmmyyyyhhmmss") and a unique ending; the inputs are deleted.
    QString juntarPDFs(const QStringList& arquivos, const QString& prefixo);
    // Sends a PDF to the printer chosen on the form (the default one when none), through lp.
    void imprimirPDF(const QString& arquivo);
    // The manager prints one document on its own printer; its reply is checked.
    void imprimirNoManager(const QString& caminho);
    QString requisicaoImpressaoCTe(const QString& chave, bool pdf) const;
    QString vTipo;
    // The result message of a print, the same for every kind of document.
    void avisoResultadoImpressao(const QStringList& naoImpressos, bool impresso);

    // Printing and preview of CT-e and MDF-e (U_eDoc_ImpressaoCTe.cpp)
    void imprimirDocumentosTransporte();
    QString requisicaoImpressaoMDFe(const QString& chave) const;
    void previewCTe();
    void visualizaConferenciaCTe(int manual, report::TppReport* relatorio);

    // CT-e and NFS-e conference reports (U_eDoc_ConferenciaCTe.cpp, U_eDoc_ConferenciaNFSe.cpp)
    // The company logo into a report's image, once per image; errors leave it empty.
    void carregaLogoRelatorio(report::TQRImage* imagem);
    void montaConferenciaCTe();
    void montaLayoutDacte(report::TppReport* r, int manual);
    void DacteConferenciaBeforePrint(QObject* Sender);
    void ppRCTBeforePrint(QObject* Sender);
    void ppHeaderBand1BeforePrint(QObject* Sender);
    void ppDetailBand6BeforePrint(QObject* Sender);
    void ppDetailBand4BeforePrint(QObject* Sender);
    void montaConferenciaNFSe();
    void RelatorioNFSeBeforePrint(QObject* Sender);
    void ppGroupHeaderBand9BeforePrint(QObject* Sender);
    void ppDetailBand19BeforePrint(QObject* Sender);
    TQuery* Q_DacteConferencia = nullptr;
    TQuery* Q_DocDacte = nullptr;
    TQuery* Q_ServicoDacte = nullptr;
    TQuery* Q_DacteTransportador = nullptr;
    TQuery* Q_DanfeConferenciaNFSe = nullptr;
    report::TppReport* DacteConferencia = nullptr;
    report::TppReport* ppRCT = nullptr;
    report::TppReport* RelatorioNFSe = nullptr;
    report::TQRImage* ppImageDacte = nullptr;
    report::TQRImage* ppImage4 = nullptr;
    report::TQRImage* ppImage5 = nullptr;
    // The pieces of each CT-e layout its band handlers change: 0 the DACTE, 1 the manual CT-e's.
    struct LayoutDacte {
        report::TQRImage* imagem = nullptr;
        report::TQRLabel* pagina = nullptr;
        report::TQRDBText* descricao = nullptr;
        report::TQRDBText* cnpj = nullptr;
        report::TQRDBText* chave = nullptr;
    };
    LayoutDacte layoutDacte_[2];
    // The DACTE header's page counter; the CT-e preview sets it to 0 before and after its run.
    int contadorPaginaDacte = 0;

    // Trip-fuelling printout (U_eDoc_AbastecimentoViagem.cpp)
    void montaAbastecimentoViagem();
    TQuery* Q_CTE_Viagem_Abastecimento = nullptr;
    report::TppReport* ppRViagemAbastecimento = nullptr;
    report::TQRImage* ppImageAbastecimento = nullptr;
    report::TQRShape* ppLinhaDivisoria = nullptr;

    // Conference reports (U_eDoc_Conferencia.cpp)
    void RelatorioBeforePrint(QObject* Sender);
    void ppGroupHeaderBand2BeforePrint(QObject* Sender);
    void ppDetailBand2BeforePrint(QObject* Sender);
    double retornaTipoDocumento(double id_nota_fiscal);
    // The watermark of the conference report: three words.
    void marcaDagua(const QString& a, const QString& b, const QString& c);
    TQuery* Q_DanfeConferencia = nullptr;
    TQuery* Q_DanfeConferenciaItem = nullptr;
    TQuery* Q_DanfeConferenciaFatura = nullptr;
    report::TppReport* Relatorio = nullptr;
    report::TQRImage* ppImage2 = nullptr;
    report::TQRLabel* ppLabel75 = nullptr;
    report::TQRLabel* ppLabel76 = nullptr;
    report::TQRLabel* ppLabel77 = nullptr;

    // Printer preference (U_eDoc_Preferencias.cpp)
    void carregarPreferenciaImpressora();
    void CheckUtilizaImpressaoEdocClick(QObject* Sender);
    void ComboBoxImpressorasCloseUp(QObject* Sender);
    void carregarImpressorasEdoc(const QString& impressoras, const QString& salva);
    void gravarPreferenciaImpressora();
    TQuery* Q_UsuarioPreferencias = nullptr;
    double vIdEntidadeUsuario = 0;

    // XML export and e-mail resend (U_eDoc_Exportacao.cpp)
    void exportarXmlFacade();
    void gerenciaExportacao(TQuery* query, const QString& caminho);
    void exportarXmlCTe(const QString& chave, const QString& pasta);
    // The export of one document's XML: the manager's copy saved under its key, a failure shown.
    void salvaXmlDoGerenciador(const QString& chave, const QString& pasta, const QString& rota);
    [[noreturn]] void falhaNaExportacao(const std::exception& e);
    void reenviarEmailFacade();
    // The path and texts of one kind of document's e-mail.
    struct EmailDocumento {
        QString caminho, assunto, texto, semEmail, documento, enviado;
    };
    void enviarEmailDocumento(const EmailDocumento& d, const QString& chave, const QString& nome, const QString& numero, double entidade);
    void enviarEmailCTe(const QString& chave, const QString& nome, const QString& numero, double entidade);
    void gerenciaReenvioEmailsCte(TQuery* query);
    void adicionarEmailTX2NFSe(TNFe& nfe);

    // Delivery receipts, stub list, freight letter and trip fuelling (U_eDoc_Comprovantes.cpp)
    void btnComprovanteClick(QObject* Sender);
    void imprimeComprovante(int linhas, bool Visualiza);
    void imprimeRelacaoCanhotos(bool Visualiza);
    int geraDocSemValidadeFiscal(double id_nota_fiscal);
    void ppDetailBand9BeforePrint();
    bool ppSummaryBand1BeforePrint();
    bool rodapeComprovanteVisivel() const;
    // The page the traceability summary ends on (0 before it prints) and whether it had lines.
    int paginaResumoComprovante = 0;
    bool rastreabilidadeComprovante = false;
    // A report previewed in the preview window, or printed through lp on the chosen printer.
    void imprimeRelatorio(report::TppReport* relatorio, bool Visualiza);
    void previewAbastecimentoViagem(bool p_imprimir);
    TQuery* Q_ComprovanteQuebra = nullptr;
    TQuery* Q_Comprovante = nullptr;
    TQuery* Q_ComprovanteTitulos = nullptr;
    TQuery* Q_ComprovanteTotal = nullptr;
    TQuery* Q_ComprovanteRastreabilidade = nullptr;
    TQuery* Q_ComprovanteVias = nullptr;
    TQuery* Q_Canhotos = nullptr;
    report::TppReport* ppComprovante = nullptr;
    report::TppReport* ppCanhotos = nullptr;

    // Shipping data file (U_eDoc_Expedicao.cpp)
    void enviarArquivoExpedicaoEmail(TQuery* campos, const QString& numeroNota, double empresa, const QString& destinatario,
                                     double idLayout, double idNotaFiscal, double idEntidade);
    void enviarEmailArquivoExpedicao(const QString& arquivo, const QString& destinatarios, double empresa,
                                     const QString& numeroNota, const QString& chave);
    void gravarArquivoLayoutExpedicao(TQuery* dados, const QString& tipo, double idLayout, const QString& arquivo);
    QString retornaFormatoLayoutExpedicao(double idLayout, QString& formato);
    QString preencherDireita(const QString& formato, const QString& valor, QString& resultado);
    QString formatarDataMascara(const QString& valor, const QString& mascara);
    QString formatarNumeroMascara(const QString& mascara, const Variant& numero);
    void gravarExpedicaoJson(TQuery* dados, const QStringList& formatos, const QString& arquivo);
    void gravarExpedicaoCsv(TQuery* dados, const QStringList& formatos, const QString& arquivo);
    // After a batch was sent: the shipping file of each invoice whose customer asks for one.
    void enviarArquivosExpedicao(TQuery* query);
    // The query of a layout's fields in their order, as enviarArquivoExpedicaoEmail takes it.
    TQuery* Q_LayoutArquivoCampos = nullptr;
    int FcontrolaExibicaoMSGExpedicao = 0;
    bool vExisteAutoTexto = false;
    QString vCampoExpedicaoAtual;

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

    // Boleto registration (U_eDoc_RegistroBoletos.cpp): the titles of the romaneio or NF-e view
    // handed to the registration service, their our-numbers drawn first, then consulted and printed.
    TQuery* Q_ParametrosPlugBoleto = nullptr;
    TQuery* Q_NotasPlugBoleto = nullptr;
    TQuery* Q_NotaSaidaPlugBoleto = nullptr;
    TQuery* Q_SolicitaPlugBoleto = nullptr;
    TQuery* Q_Obs_Bancos = nullptr;
    QString FSQLPlugBoleto;   // the titles' design text, restored before each opening
    void montaConsultasPlugBoleto();
    // The remittance kind of the first title's default account ("SM" when none); opens the titles.
    void retornaTipoRemessaPlugBoleto(QString& tipo);
    void registrarBoletosPlugBoleto();
    void consultarImprimirBoletosPlugBoleto();
    // Draws the title's our-number in a transaction of its own; false (with the database's text)
    // when it could not be drawn.
    bool gerarNossoNumeroTitulo(const Variant& sequencialTituloReceber, QString& erro);
    void reabrirNotasPlugBoleto();
    void reabrirParametrosPlugBoleto();
    void fecharConsultasPlugBoleto();
    void Visi(TDataSet* DataSet);
    void Q_NotasPlugBoletoBeforeOpen(TDataSet* DataSet);
    void Q_NotaSaidaPlugBoletoBeforeOpen(TDataSet* DataSet);
    void Q_Obs_BancosBeforeOpen(TDataSet* DataSet);
    void Q_SolicitaPlugBoletoBeforeOpen(TDataSet* DataSet);

    // --- CT-e and trip views, CT-e states (U_eDoc_CTe.cpp) ---
    // The "Inutiliza" button: the progress log cleared, then the active view's number disabling.
    void btnInutilizaClick(QObject* Sender);
    void inutilizarFacade();

    // --- the CT-e tx2 builder (U_eDoc_CTeTX2.cpp) ---

    // --- CT-e send and settlement (U_eDoc_CTeEnvio.cpp) ---
    void enviarFacade();
    void consultarDocumentoPorChave(const QString& chave, TRetornoManager& retorno, double id);

    // --- CT-e resolve, service status and emission mode (U_eDoc_CTeResolve.cpp) ---
    void resolverFacade();
    void consultarStatusFacade();
    void consultarStatusServico(const QString& rota, const std::function<void(const QString&)>& interpretar);
    void alterarModoFacade();

    // --- romaneio and trip views, trip observations, undoing CT-e billing (U_eDoc_CTeViagem.cpp) ---
    void PageControl1Change(QObject* Sender);
    void configurarAbaAtiva();
    int v_id_viagem_romaneio = 0;
    int v_sequencial_romaneio_viagem = 0;
    int v_sequencial_romaneio_selecionado = 0;

    // --- CT-e tag checks, e-mail recipients and the access-key menu (U_eDoc_CTeTags.cpp) ---
    void CopiarChaveAcesso1Click(QObject* Sender);

    // --- CT-e components and datasets ---
    ui::TcxGrid* cxGridCTeAvulso = nullptr;
    ui::TcxGridDBTableView* cxGridDBTCTeAvulso = nullptr;
    ui::TcxGrid* cxGridViagem = nullptr;
    ui::TcxGridDBTableView* cxGridDBTViagem = nullptr;
    ui::TcxGrid* cxGridRomaneio = nullptr;
    ui::TcxGridDBTableView* cxGridDBTRomaneio = nullptr;
    ui::TSpeedButton* btnObservacoesViagem = nullptr;
    ui::TSpeedButton* btnDesfazerFaturamentoCTe = nullptr;
    TDataSource* DS_Cte = nullptr;
    TDataSource* DS_Viagem = nullptr;
    TDataSource* DS_Romaneio = nullptr;
    TQuery* Q_VerificaFat_NFe_CTe = nullptr;
    TQuery* Q_ViagemCteNfe = nullptr;
    TQuery* Q_VerificaControle = nullptr;
    TQuery* Q_Observacoes = nullptr;
    TQuery* Q_TagsCTe = nullptr;
    // Shared by the invoices' and the other views' blocks: the recipients' and the carrier's
    // billing addresses (U_eDoc_Registros.cpp), a technical note's validity and the environment
    // letter (U_eDoc_Configuracao.cpp).
    void buscarEmailsDestinatario(double id_nota, QString& destinatarios, QString& numero, QString& transportadora);
    // The validity date of a technical note (Null when it has none), and whether it is in force on a day.
    Variant retornaDataVigenciaNotaTecnica(const QString& nota, const QString& modelo, const QString& ambiente, const QString& versao,
                                           double empresa);
    // The first character of the environment label, "P" without one.
    QString letraAmbiente(bool maiuscula) const;
    // The Envia, Resolve and Cancela buttons and the cancellation's dispatcher (U_eDoc_Despacho.cpp).
    void btnEnviaClick(QObject* Sender);
    void btnResolveClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);
    void cancelarFacade();
    // The cancellations' shared state and checks (U_eDoc_Registros.cpp, U_eDoc_ServicosFaturamento.cpp).
    // Whether an MDF-e that is neither typed nor cancelled carries the CT-e (or, with 0, the invoice).
    bool verificarDocumentoEmMDFe(double id_cte, double id_nota_fiscal);
    void solicitarCancelamentoSupplierPay(double id_nota_fiscal);
    QString vUltimaMensagemCancelamento;
    QString vUltimaMensagemCancelamentoCTe;
    TQuery* Q_cancelamentoCTe = nullptr;
    TQuery* Q_MDFeDocumentos = nullptr;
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

    // Observations (U_eDoc_Observacoes.cpp, dialogs/U_eDocObservacao.cpp)
    void observacoes();
    void btnObservacoesRomaneioClick(QObject* Sender);
    void btnObservacoesCompraGadoClick(QObject* Sender);
    // Opens the observations query on one document: the parameters of that name get its id.
    void abreObservacoes(const QString& parametro, double id);
    // The editor on the current row of the opened observations query, shown modally and released.
    void mostraObservacoes();
    TDataSource* DS_Observacoes = nullptr;

    // Boletos after sending (U_eDoc_BoletosEnvio.cpp): the authorised invoices' boletos made by the
    // boleto dialog or registered at the collection service, as the default account's remittance
    // kind says; the resend of their e-mails.
    TQuery* Q_Documentos_Financeiros = nullptr;
    void gerarBoletosAposEnvio(TQuery* query);
    void gerarBoletosNotas(TQuery* query, TOperacaoBoleto operacao);
    bool verificaHomologacaoBoletos();
    // Billing-side services (U_eDoc_ServicosFaturamento.cpp): the customers' credit service, the
    // billing-date control, the retained ICMS-ST units and the reclassification web hook.
    void revalidarPreAutorizacoesSupplierPay();
    void enviarFaturamentoSupplierPay();
    void solicitarBoletosSupplierPay();
    void cancelarFaturamentoSupplierPay(double id_nota_fiscal);
    // An error box and a silent abort unless the invoice's exit date is the open billing date.
    void validarDataFaturamento(QObject* owner, const QString& dataFaturamento, const QString& dataSaida, double empresa);
    // Gives the purchased units the invoice used back to the other invoices' rows; no commit of its
    // own, the caller's transaction holds it.
    void controleICMSSTRetido(const QString& sequencial_nota_saida);
    void excluirControleICMSSTRetido(double sequencial_nota_saida);
    void enviarReclassificacaoWebHook(const QString& sequencial_romaneio, const QString& operacao);
    bool existeReclassificacaoRomaneio(double sequencial_romaneio);
    // Whether the web hook would announce the romaneio (reclassified items and the API active).
    bool webHookReclassificacaoAtivo(const QString& sequencial_romaneio);
    TQuery* Q_SupplierPayClientes = nullptr;
    TQuery* Q_SupplierNotaCancelamento = nullptr;

    // Undo billing of a romaneio (U_eDoc_DesfazerFaturamento.cpp)
    void montaDesfazerFaturamento();
    void btnDesfazerClick(QObject* Sender);
    ui::TSpeedButton* btnDesfazer = nullptr;

    // Card-sale checks around the NF-e send (U_eDoc_VendasCartao.cpp)
    void verificarPagamentosCartao();
    void capturarTransacoesCartao();
    // The invoices the check before the send put into processing, kept out of the batch.
    QList<double> vNotasCartaoRecusadas;
    TQuery* Q_VendasCartao = nullptr;
    TQuery* Q_HistoricoTransacaoCartao = nullptr;

    // Documents and certificates buttons (U_eDoc_Documentos.cpp, their papers in
    // U_eDoc_DocumentosRelatorios.cpp; the certificates in U_eDoc_Certificados.cpp)
    void btnDocumentosClick(QObject* Sender);
    void BtnCertificadosClick(QObject* Sender);
    void montaDocumentos();
    void montaRelatoriosDocumentos();
    // A paper previewed in the preview window when its query has rows.
    void previewDocumento(TQuery* dados, report::TppReport* relatorio);
    TQuery* Q_VerificaMarchant = nullptr;
    // The duplicate texts an outside duplicate routine reads in sql_impressao_duplicata.
    TQuery* Q_Impressao_Duplicata = nullptr;
    TQuery* Q_Impressao_Duplicata_MetodoC = nullptr;
    TQuery* Q_DuplicataSemTitulo = nullptr;
    TQuery* Q_Duplicata_Marchant = nullptr;
    QString sql_impressao_duplicata;
    TQuery* QVoucher = nullptr;
    TQuery* Q_Relatorio = nullptr;
    TQuery* Q_ValePallet = nullptr;
    report::TppReport* ppVoucher = nullptr;
    report::TppReport* ppRelatorio = nullptr;
    report::TppReport* ValePallet = nullptr;
    report::TQRImage* ppImage3 = nullptr;
    report::TQRImage* ppImage7 = nullptr;
    report::TQRImage* ppImage9 = nullptr;
    void ppVoucherBeforePrint(QObject* Sender);
    void ppRelatorioBeforePrint(QObject* Sender);
    void ValePalletBeforePrint(QObject* Sender);
    // Cargo-insurance endorsement (U_eDoc_Averbacao.cpp)
    void montaAverbacao();
    void btnAverbarSeguroClick(QObject* Sender);
    void averbarSeguroCTe(TQuery* query, bool consultarStatus);
    void processarAverbacaoCTe(TQuery* query);
    // Kind 0 endorsement, 1 its cancellation.
    void gravarRetornoAverbacao(const U_AverbacaoSeguro::TXMLAverbacao& retorno, int tipo, double id_cte);
    TQuery* selecionarCTeAverbacaoPendente();
    ui::TSpeedButton* btnAverbarSeguro = nullptr;
    ui::TSpeedButton* btnAverbarSeguroManual = nullptr;

    // Trips: carrier e-mail (U_eDoc_Viagens.cpp)
    // The selected invoices (situacao, id_nota_fiscal, CODIGO_EMPRESA): the authorised ones' carriers
    // get one e-mail per romaneio, ten invoices at most each.
    void EnviarEmailTransportadora(TQuery* notas);
    // Trip monitoring and traceability calls after a send or a cancellation; each romaneio goes
    // with its own company and fails on its own.
    void integrarMonitoramentoViagem();
    void enviarXMLMonitoramento();
    void cancelarIntegracaoMonitoramento();
    void enviarXMLSafeTrace();
    void BtnMonitoramentoClick(QObject* Sender);
    // The mark column of the trip grid and of the single-CT-e grid edited.
    void cxGridDBTViagemSelPropertiesEditValueChanged(QObject* Sender);
    void cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(QObject* Sender);
    void habilitaBotoesCTeMarcado();
    void montaViagens();
    TQuery* romaneiosMonitoramentoXML();
    TQuery* Q_RomaneioEnvioXMLMonitoramento = nullptr;

    // The purchase-order view's components (U_eDoc_OrdemCompra.cpp)
    ui::TcxGrid* cxGridOrdemCompra = nullptr;
    ui::TcxGridDBTableView* DBTVOrdemCompra = nullptr;
    ui::TcxGridColumn* DBTVOrdemCompraSel = nullptr;
    ui::TcxGridColumn* DBTVOrdemCompraIdNotaFiscal = nullptr;
    TDataSource* DS_OrdemCompra = nullptr;
    ui::TSpeedButton* btnDocumentosPy = nullptr;

    // The NFS-e view (U_eDoc_NFSe.h) and its components.
    std::unique_ptr<TVisaoNFSe> visaoNFSe;
    ui::TcxGrid* cxGridNFSe = nullptr;
    ui::TcxGridDBTableView* cxGridNFSeDBTb = nullptr;
    TDataSource* DS_NFSe = nullptr;
    TQuery* Q_DadosImpressaoNFSe = nullptr;
    TQuery* Q_TagsNFSe = nullptr;
    TQuery* Q_TagsNFSeBirigui = nullptr;
    TQuery* Q_FaturaNFSe = nullptr;
    TQuery* Q_ItensNFSeBirigui = nullptr;
    // The view of the active page, whose operations the dispatchers run (U_eDoc_Despacho.cpp).
    TVisaoEDoc& visaoAtiva() const;
    // The NF-e view (U_eDoc_NFe.h): the NF-e and DF-e pages.
    std::unique_ptr<TVisaoNFe> visaoNFe;
    // The purchase-order view (U_eDoc_OrdemCompra.h) and the romaneio view (U_eDoc_Romaneio.h).
    std::unique_ptr<TVisaoOrdemCompra> visaoOrdemCompra;
    std::unique_ptr<TVisaoRomaneio> visaoRomaneio;
    // The sales-point coupons (U_eDoc_Cupom.h).
    std::unique_ptr<TVisaoCupom> visaoCupom;
    // The MDF-e view (U_eDoc_MDFe.h) and its components.
    std::unique_ptr<TVisaoMDFe> visaoMDFe;
    std::unique_ptr<TVisaoCTe> visaoCTe;
    ui::TcxGrid* cxGridMDFe = nullptr;
    ui::TcxGridDBTableView* cxGridDBTVMDFe = nullptr;
    ui::TSpeedButton* btnInserirCondutor = nullptr;
    ui::TSpeedButton* btnObservacaoMDFe = nullptr;
    TDataSource* DS_MDFe = nullptr;
    TQuery* Q_MDFeSelecionado = nullptr;
    TQuery* Q_MDFeRomaneioViagem = nullptr;
    TQuery* Q_VerificaFatVia_MDFe = nullptr;
    TQuery* Q_MDFeEmail = nullptr;
    TQuery* Q_CancelamentoMDFe = nullptr;
    TQuery* Q_EncerramentoMDFe = nullptr;
    TQuery* Q_DadosCondutorMDFe = nullptr;

private:
    void montaTela();
    void posicionaVisoes();
    void montaPainelGerenciador();
    void montaVisoes();
    void montaConsultas();
    void ligaBotoesAcao();
    void abrirParametros();
    // Printing, conference reports, printer preference, exports and shipping files: their
    // datasets, reports and button handlers (U_eDoc_Impressao.cpp).
    void montaImpressao();
    void criaRelatorioConferencia();
    void montaComprovantes();
    void montaRelatorioComprovante();
    void montaResumoRastreabilidade();
    void montaRelacaoCanhotos();
    QString vSenhaManager;
    QList<QPair<QString, ui::TDBText*>> camposNFe_;
    QList<QPair<QString, ui::TDBText*>> camposDFe_;
    int codigoPais_ = -1;
    int codigoPais();
};

// Enables the action buttons again when the block that disabled them ends, however it ends.
struct ReabilitaBotoes {
    TF_eDoc* f;
    ~ReabilitaBotoes() { f->habilitaBotoes(true, false); }
};

// The form's global instance while a caller has it open.
extern TF_eDoc* F_eDoc;

} // namespace korvel::edoc
