#pragma once
// The invoice detail form: one incoming invoice with its header, items, taxes, freight,
// payables, costs, orders, related documents, attachments and conference. It edits the browse
// form's current invoice row in place; each tab keeps its own dataset keyed by the invoice key.
#include "framework/bases/C_DetailGrid2.h"
#include "platform/core/variant.h"

#include <functional>
#include <memory>

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;
class TStoredProc;
namespace ui {
class TDBEdit;
class TDBDateEdit;
class TDBMemo;
class TDBText;
class TDBComboBox;
class TDBCheckBox;
class TcxDBRadioGroup;
class TcxGrid;
class TcxGridDBTableView;
class TcxGridDBBandedTableView;
class TcxGridColumn;
class TcxGridLevel;
class TTimer;
} // namespace ui
namespace report {
class TppReport;
class TQRBand;
class TQuickRep;
} // namespace report
} // namespace korvel

namespace korvel::framework {
struct ItemLeiaute;
}
namespace korvel::framework::consultas {
class ConsultasMantidas;
}

namespace korvel::invoices {
namespace detalhe {
using framework::consultas::ConsultasMantidas;
}

class TF_Nota_Entrada_Novo;

class TF_Nota_Entrada_Detalhe_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Novo(QWidget* owner = nullptr, TDataSource* notaEntrada = nullptr);
    ~TF_Nota_Entrada_Detalhe_Novo() override;

    // The browse form's data source over its invoice query: every header control is bound to it.
    void SetDS_Nota_Entrada(TDataSource* source);
    TDataSource* DS_Nota_Entrada() const { return dsNotaEntrada_; }

    // --- toolbar and menus --------------------------------------------------------------
    ui::TSpeedButton* b_conferir_nota;
    ui::TSpeedButton* btnProtocolo;
    ui::TMenuItem* N2;
    ui::TMenuItem* FecharNota1;
    ui::TMenuItem* BaixarDivergencias1;
    ui::TMenuItem* ReabrirDivergencias1;
    ui::TMenuItem* Protocolo1;
    lang::TsiLang* siLang_F_Nota_Entrada_Detalhe_Novo;

    // --- header -------------------------------------------------------------------------
    ui::TPanel* Panel1;
    ui::TPanel* pnTopoEsquerdo;
    ui::TPanel* pnTopoDireito;
    ui::TDBEdit* DBEdit5;
    ui::TSpeedButton* b_empresa;
    ui::TDBText* lblRazaoSocialEmpresa;
    ui::TLabel* Label1;
    ui::TSpeedButton* b_fornecedor;
    ui::TDBDateEdit* DBDateEdit1;
    ui::TDBEdit* DBEdit1;
    ui::TDBEdit* DBEdtCNPJPessoa;
    ui::TEdit* edtCodTransparente;
    ui::TEdit* edtCNPJTransparente;
    ui::TDBText* lblNomeFornecedor;
    ui::TDBEdit* DBEdit28;
    ui::TSpeedButton* b_categoria;
    ui::TDBText* lblNomeCategoria;
    ui::TPanel* Panel25;
    ui::TDBEdit* DBEdit_ChaveAcessoNFe;
    ui::TPanel* PnConsultaChaveAcesso;
    ui::TSpeedButton* SBConsultaSEFAZ;
    ui::TSpeedButton* SBSinconizaSEFAZ;
    ui::TLabel* imgSefazOk;
    ui::TLabel* imgSefazErro;
    ui::TLabel* LblResultadoSefaz;
    ui::TLabel* imgNotaImportada = nullptr;
    ui::TDBEdit* DBEdit31;
    ui::TSpeedButton* b_moeda;
    ui::TDBEdit* edtUFDestino;
    ui::TDBEdit* edtEspecie;
    ui::TDBEdit* DBEdit3;
    ui::TDBEdit* edtModeloDocumento;
    ui::TDBDateEdit* dbDataEmissao;
    ui::TPanel* panel_propriedade;
    ui::TDBEdit* DBEdit32;
    ui::TSpeedButton* b_propriedade;
    ui::TDBEdit* edtNotaEntrada;
    ui::TDBEdit* edtDocumento;
    ui::TLabel* lblA;
    ui::TDBEdit* edtNumeroComplemento;
    ui::TDBEdit* dbNFOrigem;
    ui::TSpeedButton* b_NF_Origem;
    ui::TLabel* LblSerieComplemento;
    ui::TDBEdit* dbSerieOrigem;
    // right part
    ui::TPanel* PnRecepcao;
    ui::TDBEdit* DBEdit16;
    ui::TGroupBox* grbContratoDespesas;
    ui::TDBEdit* edtContrato;
    ui::TSpeedButton* btnContrato;
    ui::TDBEdit* edtParcela;
    ui::TSpeedButton* btnParcela;
    ui::TDBDateEdit* edtDataVencimento;
    ui::TPanel* PnlContaCorrente;
    ui::TDBEdit* edtContaCorrenteAgente;
    ui::TPanel* Pnl_FechamentoComissaEntidade;
    ui::TLabel* Lb_ComissaoEntidade;
    ui::TDBEdit* DBE_ComissaoEntidade;
    ui::TGroupBox* gbCartaFrete;
    ui::TDBText* lblChaveCTe;
    ui::TDBText* lblNumeroCTe;
    ui::TDBText* lblValorCTe;
    ui::TDBText* lblChaveCartaFrete;
    ui::TDBText* lblCartaFrete;
    ui::TDBText* lblValorCartaFrete;
    ui::TDBText* lblEmpresaCartaFrete;
    ui::TGroupBox* GroupBox6;
    ui::TSpeedButton* SpeedButton8;
    ui::TSpeedButton* SpeedButton9;
    ui::TcxGrid* grd_BO;
    ui::TcxGridDBTableView* view_BO;
    ui::TGroupBox* GRB_RegraFinanceira;
    ui::TcxDBRadioGroup* cxDB_RegraFinanceira;
    ui::TGroupBox* groupOrdemCompraAnimais;
    ui::TSpeedButton* btnAdicionaOc;
    ui::TSpeedButton* btnExcluiOc;
    ui::TcxGrid* grd_OrdCompAnimais;
    ui::TcxGridDBTableView* view_OrdCompAnimais;
    ui::TGroupBox* GroupBox1;
    ui::TSpeedButton* b_add_ordem;
    ui::TSpeedButton* b_exclui_ordem;
    ui::TcxGrid* grd_Ordem_Compra;
    ui::TcxGridDBTableView* view_Ordem_Compra;
    ui::TPanel* panel_Solicitante;
    ui::TDBEdit* DBEdit11;
    ui::TSpeedButton* b_solicitante;
    ui::TGroupBox* gbOrdemAbastecimento;
    ui::TcxGrid* grd_OrdemAbastecimento;
    ui::TcxGridDBTableView* view_OrdemAbastecimento;
    ui::TGroupBox* grbSituacao;
    ui::TDBEdit* edtDescricaoSituacao;
    ui::TDBEdit* edtSenha;

    // --- lower header page control --------------------------------------------------------
    ui::TPanel* pnlPageControl2;
    ui::TPageControl* PageControl2;
    ui::TTabSheet* tbsTransporte;
    ui::TPanel* PnlTransporte;
    ui::TDBComboBox* cbTipoFrete;
    ui::TDBEdit* DBEdit17;
    ui::TSpeedButton* b_modalidade;
    ui::TDBEdit* DBEdit13;
    ui::TSpeedButton* b_transportadora;
    ui::TPanel* PnlQuantVol;
    ui::TDBEdit* edtQuantidadeVolumes;
    ui::TDBEdit* edtEspecieVolumes;
    ui::TLabel* lblPlacaVeiculo;
    ui::TDBEdit* edtPlacaVeiculo;
    ui::TDBEdit* edtUFPlaca;
    ui::TDBEdit* DBEdit19;
    ui::TSpeedButton* btnCidadeOrigem;
    ui::TDBEdit* DBEdit22;
    ui::TSpeedButton* btnCidadeDestino;
    ui::TTabSheet* tbsContabil;
    ui::TPanel* PnlOBjCustoEmpenho;
    ui::TLabel* L_Empenho;
    ui::TDBEdit* edtEmpenho;
    ui::TDBEdit* edtObjetoCusto;
    ui::TTabSheet* tbsEnergia;
    ui::TPanel* pnlNotaEnergiaEletrica;
    ui::TDBEdit* edtGrupoTensao;
    ui::TDBEdit* edtTipoLigacao;

    // --- main page control ----------------------------------------------------------------
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheetItens;
    ui::TPanel* Panel7;
    ui::TSpeedButton* b_add_item;
    ui::TSpeedButton* b_modifica_item;
    ui::TSpeedButton* b_exclui_item;
    ui::TPanel* Panel28;
    ui::TSpeedButton* b_MarcarTodos;
    ui::TSpeedButton* b_DesmarcarTodos;
    ui::TSpeedButton* b_historico_ordem;
    ui::TGroupBox* GroupBox2;
    ui::TComboBox* cbCampoPesq;
    ui::TEdit* edtPesquisaItem;
    ui::TcxGrid* grd_ItensEntrada;
    ui::TcxGridDBBandedTableView* view_ItensEntrada;
    ui::TcxGridColumn* view_ItensEntradaVALOR_TOTAL;

    ui::TTabSheet* TabSheetImpostos;
    ui::TGroupBox* GrIcmsIpi;
    ui::TPanel* Panel8;
    ui::TLabel* lblNaturezaOperacao;
    ui::TComboBox* Edit1;
    ui::TLabel* Label32;
    ui::TSpeedButton* b_processar;
    ui::TSpeedButton* b_adiciona_tributacao;
    ui::TSpeedButton* b_exclui_tributacao;
    ui::TcxGrid* grd_Tributacao;
    ui::TcxGridDBTableView* view_Tributacao;
    ui::TPopupMenu* PopupMenu5;
    ui::TMenuItem* MenuItem1;
    ui::TMenuItem* MenuItem3;
    ui::TGroupBox* GrOutrosImpostos;
    ui::TPanel* Panel13;
    ui::TcxGrid* grd_OutrosImpostos;
    ui::TcxGridDBTableView* view_OutrosImpostos;
    ui::TPanel* Panel12;
    ui::TSpeedButton* b_add_tributacao;
    ui::TSpeedButton* b_modifica_tributacao;
    ui::TSpeedButton* b_del_tributacao;

    ui::TTabSheet* TabSheetFrete;
    ui::TPanel* panelFrete;
    ui::TSpeedButton* b_add_frete;
    ui::TSpeedButton* b_exclui_frete;
    ui::TcxGrid* grd_FreteNota;
    ui::TcxGridDBTableView* view_FreteNota;

    ui::TTabSheet* TabSheetCusto;
    ui::TGroupBox* GrCusto;
    ui::TPanel* pnDistribuicaoFinanceiraTopo;
    ui::TPanel* Panel16;
    ui::TSpeedButton* b_AdicionaCusto;
    ui::TSpeedButton* b_ModificaCusto;
    ui::TSpeedButton* b_ExcluiCusto;
    ui::TLabel* lblValorNota;
    ui::TLabel* lblDistribuido;
    ui::TLabel* lblADistribuir;
    ui::TcxGrid* grd_DistribuicaoCusto;
    ui::TcxGridDBTableView* view_DistribuicaoCusto;
    ui::TcxGridColumn* view_DistribuicaoCustoDESCRICAO_EMPENHO;
    ui::TcxGridColumn* view_DistribuicaoCustoCONTA;
    ui::TcxGridColumn* view_DistribuicaoCustoDESCRICAO_CONTA_CONTABIL;
    ui::TPopupMenu* PopupMenuCusto;
    ui::TMenuItem* AdicionaCusto1;
    ui::TMenuItem* ModificaCusto1;
    ui::TMenuItem* ExcluiCusto1;
    ui::TPageControl* pgcTitulos;
    ui::TTabSheet* tbsTituloPagar;
    ui::TTabSheet* tbsTituloReceber;
    ui::TGroupBox* GrTitulo;
    ui::TPanel* PanelTitulos;
    ui::TSpeedButton* b_add_vencimento;
    ui::TSpeedButton* b_modifica_vencimento;
    ui::TSpeedButton* b_exclui_vencimento;
    ui::TcxGrid* grd_Titulo_Pagar;
    ui::TcxGridDBTableView* view_Titulo_Pagar;
    ui::TPopupMenu* PopupMenuTitulos;
    ui::TMenuItem* AdicionaTitulo1;
    ui::TMenuItem* ModificaTitulo1;
    ui::TMenuItem* ExcluiTitulo1;
    ui::TcxGrid* grd_Titulo_Compensacao;
    ui::TcxGridDBTableView* view_Titulo_Compensacao;

    ui::TTabSheet* TabSheetEquipamento;
    ui::TPanel* PanelEquipamento;
    ui::TSpeedButton* b_add_historico;
    ui::TSpeedButton* b_modifica_historico;
    ui::TSpeedButton* b_exclui_historico;
    ui::TcxGrid* grd_HistoricoEquip;
    ui::TcxGridDBTableView* view_HistoricoEquip;

    ui::TTabSheet* TabInvoice;
    ui::TPanel* PanelInvoice;
    ui::TSpeedButton* b_add_invoice;
    ui::TSpeedButton* b_exclui_invoice;
    ui::TcxGrid* grd_Invoice;
    ui::TcxGridDBTableView* view_Invoice;

    ui::TTabSheet* tsDocumentosRelacionados;
    ui::TPanel* PanelTipoDocumentos;
    ui::TDBComboBox* dbcomboTipo;
    ui::TDBCheckBox* checkRateioManual;
    ui::TPanel* Panel22;
    ui::TSpeedButton* b_add_documento;
    ui::TSpeedButton* b_exclui_documento;
    ui::TSpeedButton* b_referenciados;
    ui::TcxGrid* grd_DocRelacionados;
    ui::TcxGridDBTableView* view_DocRelacionados;
    ui::TcxGridColumn* view_DocRelacionadosRateio;

    ui::TTabSheet* tabAnexos;
    ui::TPanel* Panel26;
    ui::TSpeedButton* B_AdicionaAnexos;
    ui::TSpeedButton* B_ModificaAnexos;
    ui::TSpeedButton* B_ExcluiAnexos;
    ui::TcxGrid* grd_Anexos;
    ui::TcxGridDBTableView* view_Anexos;
    ui::TPopupMenu* PopupMenu14;

    ui::TTabSheet* TabSheetConferencia;
    ui::TPanel* PanelConferencia;
    ui::TSpeedButton* b_baixar;
    ui::TSpeedButton* b_reabrir;
    ui::TSpeedButton* b_EnviarAnalise;
    ui::TPageControl* pgcConferencia;
    ui::TTabSheet* tbsDivergenciaNota;
    ui::TTabSheet* tbsDivergenciaCompra;
    ui::TTabSheet* tbsDivergenciaResolvida;
    ui::TcxGrid* grd_Conferencia;
    ui::TcxGridDBTableView* view_Conferencia;
    ui::TcxGrid* grd_RecepcaoFisica;
    ui::TcxGridDBTableView* view_RecepcaoFisica;
    ui::TcxGridDBTableView* view_RecepcaoFisicaDet;
    ui::TcxGrid* grd_DivergenciaCompra;
    ui::TcxGridDBTableView* view_DivergenciaCompra;
    ui::TcxGrid* grd_DivergenciaResolvida;
    ui::TcxGridDBTableView* view_DivergenciaResolvida;

    // --- bottom ---------------------------------------------------------------------------
    ui::TPanel* pnBottom;
    ui::TPanel* Panel3;
    ui::TDBEdit* DBEdit7;
    ui::TDBEdit* DBEdit6;
    ui::TDBEdit* DBEdit27;
    ui::TDBEdit* DBEdit29;
    ui::TDBEdit* DBEdit8;
    ui::TDBEdit* DBEdit9;
    ui::TDBEdit* DBEdit26;
    ui::TDBEdit* DBEdit10;
    ui::TPanel* Panel35;
    ui::TPanel* PnlPeso;
    ui::TDBEdit* edtPesoBruto;
    ui::TDBEdit* edtPesoLiquido;
    ui::TGroupBox* GroupBox4;
    ui::TDBMemo* memoObservacoes;
    ui::TGroupBox* grpInformacoesfisco;
    ui::TDBMemo* memoInformacoesFisco;

    // --- datasets ---------------------------------------------------------------------------
    TQuery* Q_Item_Entrada;
    TUpdateSQL* Upd_Item_Entrada;
    TDataSource* DS_Item_Entrada;
    TQuery* Q_VerificaLoteValidade;
    TQuery* Q_ItemNota;
    TQuery* Q_ItemPedidoBO;
    TQuery* Q_Atualiza_Item;
    TStoredProc* SP_CalculoIcms;
    TQuery* Q_Grid_Tributacao;
    TUpdateSQL* UpdateSQL1;
    TDataSource* DS_Grid_Tributacao;
    TQuery* Q_Outra_Tributacao;
    TUpdateSQL* Upd_Outra_Tributacao;
    TDataSource* DS_Outra_Tributacao;
    TQuery* Q_Frete_Nota;
    TUpdateSQL* Upd_Frete_Nota;
    TDataSource* DS_Frete_Nota;
    TQuery* Q_Titulo_Pagar;
    TUpdateSQL* Upd_Titulo_Pagar;
    TDataSource* DS_Titulo_Pagar;
    TQuery* Q_GeraTituloPagar;
    TQuery* Q_ExcluirTitulos;
    TQuery* Q_VerificaTransportadora;
    TQuery* Q_TaxaDescontoContratual;
    TQuery* Q_Empenho;
    TQuery* Q_ParametrosFinanceiro;
    TStoredProc* SP_ComplementoTitulo;
    TQuery* Q_DistribuicaoCusto;
    TUpdateSQL* Upd_DistribuicaoCusto;
    TDataSource* DS_DistribuicaoCusto;
    TQuery* Q_Total_Custo;
    TQuery* Q_validaAlteracaoDistribuicao;
    TQuery* Q_ContaContabil;
    TQuery* Q_HistoricoEquip;
    TUpdateSQL* Upd_HistoricoEquip;
    TDataSource* DS_HistoricoEquip;
    TQuery* Q_Titulo_Compensacao;
    TUpdateSQL* Up_Titulo_Compensacao;
    TDataSource* DS_Titulo_Compensacao;
    TQuery* Q_NotaEntradaInvoice;
    TUpdateSQL* Upd_NotaEntradaInvoice;
    TDataSource* DS_NotaEntradaInvoice;
    TQuery* Q_Invoice;
    TQuery* q_DocumentosRelacionados;
    TUpdateSQL* UPD_DocumentosRelacionados;
    TDataSource* DS_DocumentosRelacionados;
    TQuery* Q_TipoDocRelacionados;
    TQuery* Q_InsereNotasRomaneioRef;
    TQuery* Q_VerificaNotasReferenciadas;
    TQuery* Q_NotaEntradaAnexos;
    TUpdateSQL* UPD_NotaEntradaAnexos;
    TDataSource* DS_NotaEntradaAnexos;
    TQuery* Q_Ordem_Compra_Entregue;
    TUpdateSQL* Upd_Ordem_Compra_Entregue;
    TDataSource* DS_Ordem_Compra_Entregue;
    TQuery* Q_ItensOrdemCompra;
    TQuery* qryOrdCompAnimais;
    TUpdateSQL* updOrdCompAnimais;
    TDataSource* dsOrdCompAnimais;
    TQuery* Q_OrdemAbastecimento;
    TDataSource* DS_OrdemAbastecimento;
    TQuery* Q_BO;
    TDataSource* DS_BO;
    TQuery* Q_Protocolo;
    TQuery* Q_DivergenciaRecepcaoFisica;
    TDataSource* DS_DivergenciaRecepcaoFisica;
    TQuery* Q_DivergenciaRecepcaoFisicaDet;
    TDataSource* DS_DivergenciaRecepcaoFisicaDet;
    TQuery* Q_DivergenciaCompra;
    TDataSource* DS_DivergenciaCompra;
    TQuery* Q_ItensOcorencias;
    TQuery* Q_Compra;
    TQuery* Q_Divergencias;
    TDataSource* DS_Divergencias;
    TQuery* Q_PermissaoBaixarDivergencias;
    TQuery* qryWorkflow;
    TQuery* Qr_Ressarcimento;
    TQuery* Q_ParametrosEDoc;
    ui::TTimer* TimerSefaz;
    TQuery* Q_Parametros;
    TQuery* Q_CartaFrete;
    TDataSource* DS_CartaFrete;
    TQuery* Q_UF;
    TQuery* Q_ModalidadeFrete;
    TQuery* Q_ModalidadeTransporte;
    TQuery* Q_EspecieSerie;
    TQuery* Q_NumeroNFe;
    TQuery* qryTipoLigacao;
    TQuery* qryGrupoTensao;

    // --- form-level state --------------------------------------------------------------------
    bool vSelecao = false;
    bool encontrouDivergencia = false;
    int v_larguracoluna = 0;
    int v_credito_icms_ativo_permanente = 0;
    double new_total_produtos = 0, old_total_produtos = 0;
    double new_descontos = 0, old_descontos = 0;
    double new_despesas_acessorias = 0, old_despesas_acessorias = 0;
    QString vCGCFornecedorold;
    double v_codigo_fornecedor_old = 0;
    double v_codigo_cliente_old = 0;
    double codigo_fornecedor_pesquisa_lupa = 0;
    ui::TControl* ctrl = nullptr;
    bool V_Carrega_CPF_CNPJ = false;
    QString v_codigo_modelo_documento_old;
    double v_sequencial_categoria_entrada_old = 0;
    QString v_ChaveAcessoNfe;
    QString ErroChaveAcessoSefaz;
    int vSincronizaSefaz = 0;   // the tax-authority sync marker
    QString ServerURL;
    QString V_Ressarcimento_Automatico;
    quint8 GERAR_ITEM_ENTRADA = 0;
    int solicita_boletim_ocorrencia = 0;
    int exige_ordem_abastecimento = 0;
    int obriga_ordem_compra = 0;
    int contrato_despesa = 0;
    int utiliza_registroc100 = 0;
    int vObrigatorioTituloPagar = 0;
    int vRealizaApontamentoRetornoNotaRemessa = 0;
    int utilizaQuantidadeCaixa = 0;
    double quebraPeso = 0;
    int Estoque = 0;
    int vInformarQtdeAuxMovEstoque = 0;
    int vNFE_Produtor_Rural = 0;
    int vNF_Frete = 0;
    int NFE_transferenciaICMS = 0;
    int NFeEstorno = 0;
    int FsolicitarBoletimOcorrencia = 0;
    bool valida_comissao = false;
    bool valida_comissao_compra = false;
    bool valida_fechamento_frete_compra = false;
    bool v_nf_importacao_cat108 = false;
    bool v_atualiza_boletim = false;
    int utiliza_workflow = 0;
    int plano_contas_unificado = 0;
    bool valida_ordem_compra_animais = false;
    int auxT = 0;
    double numero_antigo = 0;
    QString Log_Korvel;
    QString Usuario;
    Variant valor_total_invoice;
    bool nao_gravou_detalhe = false;
    QString flag;
    QString titulo;
    QString InsereDataVencimentoTitulo;
    bool InseriuCompensacao = false;
    QString Tipo_Operacao;
    QString EnviaWebHooks;
    double SequenceNotaEntradaImportacao = 0;

    // --- operations ----------------------------------------------------------------------------
    void ativaDesativaTela(bool status);
    void habilitaDesabilitaCampos();
    void exibePageControlInferior();
    void liberaTela(bool value);
    void exibeConsultaSefaz();
    // The tax-authority key status of the key panel.
    void criaConsultaSefaz();
    void SBConsultaSEFAZClick(QObject* Sender);
    void SBSinconizaSEFAZClick(QObject* Sender);
    void consultaSituacaoSefaz();
    void sincronizaManager();
    void conectaManagerSefaz();
    void TimerSefazTimer(QObject* Sender);
    QString retornaSituacaoNfe(const Variant& SequencialNotaEntrada);
    QString vManagerCnpj, vManagerGrupo, vManagerUsuario, vManagerSenha, vManagerDelimitador;
    bool consultaChaveSefazAtiva();
    void buscaRessarcimentoAutomatico(QString& resultado);
    bool verificaBOPedidoCartao(double sequencialNotaEntrada);
    void validaRegraFinanceira();
    void exibePlacaVeiculo(bool exibe);
    // The divergence verification and the tax processing record their verdict here, so that the
    // verdict stays with the invoice (the current row) it was found on.
    void DefineEncontrouDivergencia(bool encontrou);
    // Why the last divergence verification left the invoice in warnings when no divergence row
    // says it (an item refused by the refresh of the items' costs); empty otherwise.
    QString MotivoAdvertencia() const { return motivoAdvertencia_; }
    // The save's commit hook: tells the web-hook service about the reclassified products of the
    // invoice being closed or reopened; a failure raises, so the save rolls back.
    void enviaWebHookReclassificacao(bool exclusao);
    bool possuiItemComposto(double sequencialNotaEntrada);

    // --- items, totals and tax lines (sources _Itens, _Totais, _Tributacao) ------------------------
    // Statements and events of the item, tax-line and other-tax datasets; run by the constructor.
    void configuraItensTributacao();
    void Q_Item_EntradaAfterInsert();
    void validaItemNacional();
    void ligaBemAgregado();
    void validaBoletimCiapCaixas();
    void validaOperacaoSituacaoItem();
    void Q_Item_EntradaBeforePost();
    void Q_Item_EntradaAfterPost();
    void Q_Item_EntradaBeforeDelete();
    void Q_Item_EntradaAfterDelete();
    void BeforePostItemEntrada();
    bool Verifica_RateioItem();
    void b_exclui_itemClick(QObject* Sender);
    void MarcaDesmarcaItens(int valor);
    int ContaItensSelecionados();
    bool validar_emissao_compra();
    void Valor_Total(QObject* Sender);
    void AtualizaValorNota();
    void PesoNota();
    double ValorNotaTransferenciaICMS(double sequencial);
    void RecalculaImpostoItens();
    void ReprocessaImpostoItens();
    void AjustaArredondamentoRateio(double desconto, double despesas, double sequencial);
    // Replaces the generated tax lines of the invoice in one transaction: a failing generation
    // keeps the previous lines.
    void GeraTributacaoAutomatica(const Variant& nota);
    void b_gera_tributacaoClick(QObject* Sender);
    void Q_Grid_TributacaoAfterInsert();
    void Q_Grid_TributacaoBeforePost();
    Variant Observacao_Imposto(double empresa, double tipoTributacao, double tipoImposto, double cfop);
    void Q_Outra_TributacaoAfterInsert();
    void Q_Outra_TributacaoBeforePost();
    void Q_Outra_TributacaoAfterPost();
    // The CFOP combo of the tax-line box, its search, the reload of both tax grids and the
    // buttons of typed lines and other taxes.
    ui::TSpeedButton* SpeedButton1 = nullptr;
    void AtualizaGradesTributacao();
    void Edit1Exit(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void view_TributacaoCellClick();
    void ds_grid_tributacaoDataChange();
    void b_adiciona_tributacaoClick(QObject* Sender);
    void b_exclui_tributacaoClick(QObject* Sender);
    void Q_Outra_TributacaoAfterScroll();
    void b_add_tributacaoClick(QObject* Sender);
    void b_modifica_tributacaoClick(QObject* Sender);
    void b_del_tributacaoClick(QObject* Sender);
    // The entry-date edit is locked while the cost system's date is past the invoice's entry.
    void habilitaDataEntradaCusto();
    void b_add_itemClick(QObject* Sender);
    void b_modifica_itemClick(QObject* Sender);
    void reabreItens();
    // The invoice row into edit, saved and back into edit: what a detail added to it needs first.
    void gravaCabecalho();
    // The invoice's row re-read under its lock before a save writes the whole row back.
    void releCabecalhoTravado();
    ui::TPopupMenu* PopupMenu4 = nullptr;
    void edtPesqChange();
    bool ipiDeEstrangeiro();
    void Q_Item_EntradaAfterEdit();
    // The unit cost of every item worked out again and stored, when the first item's tax codes
    // allow a credit; the closing of an imported invoice runs it.
    void atualizaDadosCustoMedioUnitario();
    // The banded item grid with its search box and selection buttons (source _GradeItens).
    void montaGradeItens();
    void Q_Item_EntradaAfterOpenGrade(TDataSet* ds);
    void Q_Item_EntradaBeforeScroll();
    void Q_Item_EntradaAfterScroll();
    // The save's check of the invoice's accounting account (a commitment of the unified chart of
    // accounts) and of its cost object; a refusal shows its message and aborts.
    void validaContaContabilNota();

    // --- handlers --------------------------------------------------------------------------------
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void FormDestroy(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void B_GravaClick(QObject* Sender);

    // Steps of the show, the save and the close that the closing, header, tab and financial
    // units of this form supply; a step left unset is not available in this version (it raises).
    std::function<void(bool)> EnviaWebHookReclassificacao;
    std::function<void(const Variant&)> verifica_conta_contabil;
    std::function<void()> verificaHistoricoOrdemCompra;


    // --- header: category, model and series (U_Nota_Entrada_Detalhe_Novo_Categoria.cpp) ------
    ui::TLabel* lblUFDestino = nullptr;
    ui::TLabel* LblNFOrigem = nullptr;
    ui::TLabel* lblModalidadeFrete = nullptr;
    ui::TLabel* lblModalidadeTransporte = nullptr;
    ui::TLabel* lblTransportadora = nullptr;
    ui::TLabel* lblMunicipioOrigem = nullptr;
    ui::TLabel* lblMunicipioDestino = nullptr;
    ui::TLabel* lblQuantidadeVolumes = nullptr;
    ui::TLabel* lblEspecieVolumes = nullptr;
    ui::TDBText* lblDescricaoModalidade = nullptr;
    ui::TDBText* lblNomeTransportadora = nullptr;
    ui::TDBText* lblCidadeOrigem = nullptr;
    ui::TDBText* lblCidadeDestino = nullptr;
    ui::TSpeedButton* SpeedButton7 = nullptr;
    ui::TSpeedButton* SbtContaCorrente = nullptr;
    ui::TSpeedButton* b_comissaoentidade = nullptr;
    ui::TGroupBox* grpRecepcaoFisica = nullptr;

    void DBEdit28Exit(QObject* Sender);
    void b_categoriaClick(QObject* Sender);
    void DBEdit28KeyDown(QObject* Sender, ui::TKey& Key);
    void HabilitaFornecedorOuCliente(int Devolucao);
    void configuraAbaTransporte();
    void habilitaTransporte();
    void desabilitaTransporte();
    void configuraAbaEnergia();
    void ExibeChaveAcesso();
    bool usaRegraFinanceiraDevolucao();
    void DBEdtModeloDocumentoExit(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);

    // --- header lookups and validations (U_Nota_Entrada_Detalhe_Novo_Cabecalho.cpp) ----------
    void b_empresaClick(QObject* Sender);
    void DBEdit5Exit(QObject* Sender);
    void b_moedaClick(QObject* Sender);
    void DBEdit31Exit(QObject* Sender);
    void b_transportadoraClick(QObject* Sender);
    void DBEdit13Exit(QObject* Sender);
    void b_modalidadeClick(QObject* Sender);
    void DBEdit17Exit(QObject* Sender);
    void btnCidadeOrigemClick(QObject* Sender);
    void btnCidadeDestinoClick(QObject* Sender);
    void DBEdit19Exit(QObject* Sender);
    void DBEdit22Exit(QObject* Sender);
    void b_propriedadeClick(QObject* Sender);
    void DBEdit32Exit(QObject* Sender);
    void b_solicitanteClick(QObject* Sender);
    void DBEdit11Exit(QObject* Sender);
    void SpeedButton7Click(QObject* Sender);
    void DBEdit16Exit(QObject* Sender);
    void b_NF_OrigemClick(QObject* Sender);
    void DBEdit_ChaveAcessoNFeExit(QObject* Sender);
    void DBEdit7Enter(QObject* Sender);
    void DBEdit7Exit(QObject* Sender);
    void DBEdit9Enter(QObject* Sender);
    void DBEdit9Exit(QObject* Sender);
    void DBEdit8Exit(QObject* Sender);
    void totalExit(QObject* Sender);   // freight, IPI, service value and ICMS substitution
    void DBEdit10Enter(QObject* Sender);
    void DBDateEdit1Enter(QObject* Sender);
    void dbDataEmissaoEnter(QObject* Sender);
    void DBDateEdit1Exit(QObject* Sender);
    void HabilitaTitulos(bool habilita);
    // The invoice total and the items' tax recalculation that the totals edits start are with the
    // items' totals (U_Nota_Entrada_Detalhe_Novo_Totais.cpp).

    // --- partner, closings and warehouse (U_Nota_Entrada_Detalhe_Novo_Parceiro.cpp) ----------
    void DBEdit1Exit(QObject* Sender);
    void DBEdit1Enter(QObject* Sender);
    void DBEdit1Change(QObject* Sender);
    void b_fornecedorClick(QObject* Sender);
    void edtCodTransparenteEnter(QObject* Sender);
    void edtCNPJTransparenteEnter(QObject* Sender);
    void edtCodTransparenteExit(QObject* Sender);
    void buscaFornecedor();
    void buscaCliente();
    void escolheFornecedorPorCNPJ(const QString& cnpj, Variant& codigo, Variant& uf, Variant& nome);
    void exibeCamposTransparentes();
    void verificaPropriedadeRural();
    void verificaPropriedadeFornecedor();
    void verificaPropriedadeCliente();
    void exibePropriedadeRural(bool exibe);
    void sugereTransportadoraCTe();
    void SbtContaCorrenteClick(QObject* Sender);
    void DBContaCorrenteExit(QObject* Sender);
    void b_comissaoentidadeClick(QObject* Sender);
    void DBE_ComissaoEntidadeExit(QObject* Sender);
    QString ValidaAlmoxarifado(double Material, double Empresa, double Almoxarifado);

    // --- attachments (U_Nota_Entrada_Detalhe_Novo_Anexos.cpp) -----------------------------------
    void configuraAnexos();
    void B_AdicionaAnexosClick(QObject* Sender);
    void B_ModificaAnexosClick(QObject* Sender);
    void B_ExcluiAnexosClick(QObject* Sender);
    void view_AnexosDblClick(QObject* Sender);
    void Q_NotaEntradaAnexosAfterScroll(TDataSet* DataSet);
    void Q_NotaEntradaAnexosAfterInsert(TDataSet* DataSet);
    void Q_NotaEntradaAnexosBeforePost(TDataSet* DataSet);
    void Q_NotaEntradaAnexosAfterPost(TDataSet* DataSet);
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(QObject* Sender);
    // The buttons of the attachments tab for the invoice's status (closed, cancelled and denied
    // invoices, plus awaiting analysis when the tab becomes active, keep their attachments).
    void habilitaAnexos(bool aoAtivarAba);

    // --- occurrence bulletins and payment protocol (U_Nota_Entrada_Detalhe_Novo_Boletim.cpp) ----
    report::TppReport* ppProtocolo = nullptr;
    void configuraBoletins();
    void SpeedButton8Click(QObject* Sender);
    void SpeedButton9Click(QObject* Sender);
    void PreencherDados(bool Adiciona, double IdBoletim);
    void btnProtocoloClick(QObject* Sender);
    void ppProtocoloBeforePrint(report::TQuickRep* Sender, bool& PrintReport);
    void ppDetailBand1BeforePrint(report::TQRBand* Sender, bool& PrintBand);
    double solicitarBoletimOcorrencia() const { return FsolicitarBoletimOcorrencia; }
    void SetsolicitarBoletimOcorrencia(double Value) { FsolicitarBoletimOcorrencia = int(Value); }
    // The save also makes the bulletin links of this edit permanent; closing without it undoes them.
    void Grava() override;
    void desfazVinculosBoletim();

    // --- freight apportionment (U_Nota_Entrada_Detalhe_Novo_Frete.cpp) ------------------------
    void Q_Frete_NotaAfterOpen(TDataSet* DataSet);
    void Q_Frete_NotaAfterInsert(TDataSet* DataSet);
    void Q_Frete_NotaBeforePost(TDataSet* DataSet);
    void B_Adiciona_NotaClick(QObject* Sender);
    void B_Exclui_NotaClick(QObject* Sender);
    void Q_ModalidadeFreteBeforeOpen(TDataSet* DataSet);
    void Q_ModalidadeTransporteBeforeOpen(TDataSet* DataSet);
    void Q_EspecieSerieBeforeOpen(TDataSet* DataSet);

    // --- closing, reopening, write-off and workflow (sources _Fechamento, _Reabertura, _Workflow)
    // Binds the close, write-off and analysis handlers and the datasets of the closing; run by the
    // constructor.
    void configuraFechamento();
    void b_conferir_notaClick(QObject* Sender);
    // What the close/reopen button does for the invoice `chave`: True closes, False reopens. Set
    // with its caption for the invoice shown; an invoice the form has not shown yet is closed
    // unless its status is closed, cancelled or denied.
    bool FechaNota(double chave) const;
    // Sets the button's action (and its captions) for the invoice in MainTable.
    void defineAcaoConferir(bool fechar);
    void Verifica_Divergencia();
    bool verificaInventarioFinalizado(const QString& action);
    void calculaRessarcimento();
    void validaDadosImportacao();
    bool verificaApuracaoFechada(double sequencialNotaEntrada);
    void b_EnviarAnaliseClick(QObject* Sender);
    void recarregaNota();
    void b_baixarClick(QObject* Sender);
    void b_reabrirClick(QObject* Sender);
    void verificaAdvertencia();
    void verificaAdvertenciaObrigatoria();
    void verificaWorkflow();
    void verificaDivergenciaRateioItem();
    bool itemComDivergenciaRateio();
    void Qr_RessarcimentoBeforeOpen(TDataSet* DataSet);
    void Q_CartaFreteAfterOpen(TDataSet* DataSet);
    void Q_CompraBeforeOpen(TDataSet* DataSet);

    // --- conference tab (U_Nota_Entrada_Detalhe_Novo_Conferencia.cpp) ---------------------------
    ui::TPanel* Panel36 = nullptr;
    ui::TPanel* pnlWorkflow = nullptr;
    ui::TDBMemo* memoComoResolver = nullptr;
    ui::TLabel* lblIdOcorrencia = nullptr;
    ui::TLabel* lblSituacaoOcorrencia = nullptr;
    TDataSource* DS_Compra = nullptr;
    TDataSource* DS_ItensOcorencias = nullptr;
    TDataSource* DS_qryWorkflow = nullptr;
    ui::TcxGridDBTableView* view_ItensOcorrencias = nullptr;
    void montaConsultasConferencia();
    void montaAbaDivergenciaNota();
    void montaAbaDivergenciaCompra();
    void montaConferencia();
    void TabSheetConferenciaShow(QObject* Sender);
    void pgcConferenciaChange(QObject* Sender);
    void tbsDivergenciaNotaShow(QObject* Sender);
    void tbsDivergenciaCompraShow(QObject* Sender);
    void Q_DivergenciaRecepcaoFisicaAfterOpen(TDataSet* DataSet);
    void Q_DivergenciaRecepcaoFisicaDetAfterOpen(TDataSet* DataSet);
    void Q_DivergenciasBeforeOpen(TDataSet* DataSet);
    // 1 when the company of the invoice uses the divergence console.
    int utilizaConsoleDivergencia();

    // --- payable titles of the invoice (sources _TitulosPagar, _GeracaoTitulos) ----------------
    // Statements, grid and handlers of the title list and of the compensated receivables; run by
    // the constructor.
    void configuraSqlTitulosPagar();
    void configuraSqlGeracaoTitulos();
    void configuraSqlCompensacao();
    void configuraTitulosPagar();
    void Q_Titulo_PagarAfterOpen(TDataSet* DataSet);
    void Q_Titulo_PagarAfterInsert(TDataSet* DataSet);
    void Q_Titulo_PagarBeforePost(TDataSet* DataSet);
    void Q_Titulo_PagarAfterScroll(TDataSet* DataSet);
    void Q_Titulo_CompensacaoAfterOpen(TDataSet* DataSet);
    void b_add_vencimentoClick(QObject* Sender);
    void b_modifica_vencimentoClick(QObject* Sender);
    void b_exclui_vencimentoClick(QObject* Sender);
    void controlaBotoesTitulosPagar();
    void Verifica_Vencimento();
    bool Valida_GeracaoTitPagar_ImpostosRetidos(double Sequencial_Nota_Entrada);
    void VinculaAdiantamentoOrdemCompra(TQuery* Adiantamentos, TQuery* Ordens, double ValorTotal, double SequencialNota);
    void SugereVencimentoTitulo(bool OrdemCompra, QString& DataVencimento);
    // 1 when the invoice's carrier has instalment rules and the title generation creates them.
    bool geraTituloFreteAutomatico();

    // --- cost distribution (source _Custo) -----------------------------------------------------
    ui::TEdit* Edit2 = nullptr;          // allocation table
    ui::TSpeedButton* SpeedButton2 = nullptr;
    ui::TSpeedButton* SpeedButton3 = nullptr;
    ui::TLabel* Label39 = nullptr;
    ui::TSpeedButton* b_empenho = nullptr;
    ui::TSpeedButton* b_objeto_custo = nullptr;
    void configuraCusto();
    void b_AdicionaCustoClick(QObject* Sender);
    void b_ModificaCustoClick(QObject* Sender);
    void b_ExcluiCustoClick(QObject* Sender);
    void Q_DistribuicaoCustoAfterInsert(TDataSet* DataSet);
    void Q_DistribuicaoCustoAfterOpen(TDataSet* DataSet);
    void Q_DistribuicaoCustoAfterScroll(TDataSet* DataSet);
    void Q_DistribuicaoCustoBeforePost(TDataSet* DataSet);
    void Q_Total_CustoAfterOpen(TDataSet* DataSet);
    void SpeedButton2Click(QObject* Sender);
    void Edit2Exit(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void b_empenhoClick(QObject* Sender);
    void b_objeto_custoClick(QObject* Sender);
    void verificaContaContabil(const Variant& CodigoEmpenho);
    // The cost-date rule: refuses with its warning when the cost system's date is past the entry.
    void regraDataCusto();
    TDataSource* DS_Total_Custo = nullptr;
    // The accounts of the company scope that the invoice's references allow (empty: no
    // restriction); alias CC, the invoice bound as :SEQUENCIAL_NOTA_ENTRADA.
    QString restricaoNotaReferenciada();
    // The refusals on modifying or deleting a row: the user's right and the approved titles.
    void verificaPermissaoCusto(bool exclusao);

    // --- equipment history (source _HistoricoEquipamento) ---------------------------------------
    void configuraHistoricoEquipamento();
    void b_AdicionaHistoricoClick(QObject* Sender);
    void b_ModificaHistClick(QObject* Sender);
    void b_ExcluiHistoricoClick(QObject* Sender);
    void Q_HistoricoEquipAfterInsert(TDataSet* DataSet);
    void Q_HistoricoEquipBeforePost(TDataSet* DataSet);

    // --- orders and sales-order invoices (source _Ordens) ----------------------------------------
    ui::TSpeedButton* btnAdicionaOrdemAbastecimento = nullptr;
    ui::TSpeedButton* btnExcluiOrdemAbastecimento = nullptr;
    ui::TSpeedButton* b_pesquisa_invoice = nullptr;
    void configuraOrdens();
    void b_add_ordemClick(QObject* Sender);
    void b_exclui_ordemClick(QObject* Sender);
    void Q_Ordem_Compra_EntregueBeforePost(TDataSet* DataSet);
    // The history button only for an item that a linked order holds.
    void exibeHistoricoOC();
    void btnAdicionaOcClick(QObject* Sender);
    void btnExcluiOcClick(QObject* Sender);
    void btnAdicionaOrdemAbastecimentoClick(QObject* Sender);
    void btnExcluiOrdemAbastecimentoClick(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);   // add a commercial invoice line
    void SpeedButton6Click(QObject* Sender);   // delete one
    void cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(QObject* Sender);
    void Q_NotaEntradaInvoiceBeforePost(TDataSet* DataSet);
    // The stored lines' sum into valor_total_invoice, with the error when it passes the total.
    void somaInvoices();

    // --- related documents (source _Documentos) -------------------------------------------------
    void configuraDocumentos();
    // The related-documents tab as it becomes active.
    void ativaAbaDocumentos();
    // The list reloaded; while it has rows its type and apportionment mode stay as they are.
    void refrescaDocumentos();
    void dbcomboTipoCloseUp(QObject* Sender);
    void mostraColunasDocumentos();
    void b_delDocumentosRelacionadosClick(QObject* Sender);

    // --- related documents: typing them and their save rules (source _DocumentosRegras) ------
    enum TTipo_Nota { tn_Entrada, tn_Saida };
    // The list's update statements, the new row's defaults and its save rules.
    void configuraRegrasDocumentos();
    ui::TPopupMenu* PopupMenu13 = nullptr;
    ui::TMenuItem* MenuItem13Adiciona = nullptr;
    ui::TMenuItem* MenuItem13Modifica = nullptr;
    ui::TMenuItem* MenuItem13Exclui = nullptr;
    ui::TPopupMenu* pmDocumentosRelacionados = nullptr;
    ui::TMenuItem* MenuItem16 = nullptr;
    ui::TMenuItem* MenuItem17 = nullptr;
    void b_addDocumentosRelacionadosClick(QObject* Sender);
    void B_modificaRefClick(QObject* Sender);
    void q_DocumentosRelacionadosAfterInsert(TDataSet* DataSet);
    void q_DocumentosRelacionadosBeforePost(TDataSet* DataSet);
    void insereNotasRomaneio(const QString& romaneio, const Variant& nota);
    void validaNotaProdutorDigitada(TDataSet* DataSet);
    // The key of the incoming or outgoing invoice the current row describes, or -1 after the
    // clerk was told why not.
    double sequencial_nota(TTipo_Nota tipo);
    // The same from typed texts (partner tax number for an incoming invoice, romaneio for an
    // outgoing one); propria tells that the invoice being edited was typed.
    double sequencial_nota(TTipo_Nota tipo, const QString& numero, const QString& serie, const QString& especie, const QString& parceiroOuRomaneio,
                           bool* propria = nullptr);
    // False (after its message) when the document is in this invoice's list already.
    bool verificaNotaRelacionada(const Variant& doc, bool entrada);
    // The invoice's value not yet apportioned over its stored related documents.
    double retornaValorPendenteRel();
    void validaValorRateioDocRel();
    void checkRateioManualClick(QObject* Sender);

    // --- purchase-order history window and the conference's second level (source _HistoricoOC)
    TDataSource* DS_ItensOrdemCompra = nullptr;
    // The sales-order invoices grid's menu.
    ui::TPopupMenu* PopupMenu11 = nullptr;
    ui::TMenuItem* AdicionaInvoice1 = nullptr;
    ui::TMenuItem* ExcluiInvoice1 = nullptr;
    ui::TcxGridLevel* lvl_RecepcaoFisica2 = nullptr;
    void configuraHistoricoOC();
    void b_Historico_OCClick(QObject* Sender);
    // The reception grid's component rows, under each row, only while composed items exist.
    void mostraNivelComposicao(bool mostra);

    // --- tab change and the accounting fields of the header (source _Abas) ---------------------
    ui::TMenuItem* AdicionaOrdem1 = nullptr;
    ui::TMenuItem* ExcluiOrdem1 = nullptr;
    void configuraAbas();
    // Runs on every switch of the main tabs, and when the form asks for it.
    void PageControl1Change(QObject* Sender);
    // True when an item of the invoice is a composed product.
    bool existemItensCompostos();
    void DBEdit23Exit(QObject* Sender);   // commitment or accounting account
    void DBEdit24Exit(QObject* Sender);   // cost object

    // --- expense contract and instalment (source _Contrato) -------------------------------------
    ui::TDBText* txtContrato = nullptr;
    ui::TDBText* txtValor = nullptr;
    void configuraContrato();
    void btnContratoClick(QObject* Sender);
    void edtContratoExit(QObject* Sender);
    void btnParcelaClick(QObject* Sender);
    void edtParcelaExit(QObject* Sender);
    void edtDataVencimentoExit(QObject* Sender);

private:
    // What the generation of the invoice's titles carries into the steps that write them.
    struct GeracaoTitulos {
        Variant nota, empresaNota, local, credor, especieCategoria, especieEmpresa;
        QString complemento;
        double restante, retido, total;
        Variant ultimoTitulo;
    };
    void vinculaAdiantamentos(const Variant& nota, const Variant& empresaNota, double total, double pago);
    double compensacaoComReceber(const Variant& nota, const Variant& empresaNota);
    Variant localDosTitulos(const Variant& empresaNota);
    Variant numeroTitulo(const GeracaoTitulos& g);
    void geraParcelasFrete(GeracaoTitulos& g);
    void geraTituloManual(GeracaoTitulos& g);
    void postaTituloManual(GeracaoTitulos& g, TQuery* q, const Variant& chave, TDateTime entrada);
    // Hands the payables library the reader of the open invoice's state.
    static void registraNotaDeOrigem();
    // The steps of the close handler after its common checks, and the writes that wait for
    // every check of the close to pass.
    void checaSituacaoChaveFechamento();
    void checaRecepcaoFisica(double chave);
    void checaNotaDevolucao(double chave);
    void atualizaTelaAposFechamento();
    void ramoFechamento();
    void ramoReabertura();
    void marcaLotesDevolucao(bool finalizados);
    void abreDivergencias(TQuery* q, double chave);
    bool confirmacaoManifestoPendente_ = false;
    QString chaveManifesto_;
    bool acaoFechar_ = true;
    Variant acaoFecharNota_;
    // Set while the close refreshes every item's unit cost: an item's post then only stores
    // it, and what follows from the items is done once for all of them.
    bool atualizandoCustoItens_ = false;
    // Counts the refreshes, so that what one of them read of the invoice is not taken by the next.
    quint64 geracaoCustoItens_ = 0;
    std::unique_ptr<TQuery> categoriaNota_;
    Variant categoriaNotaLida_;
    std::unique_ptr<detalhe::ConsultasMantidas> consultasItem_;
    // The company's country code as the current refresh of the item costs read it.
    quint64 paisEmpresaRefresco_ = 0;
    Variant paisEmpresa_;

public:
    // During the close's refresh of the items' unit costs, the number of that refresh (0 at
    // other times): the invoice's own rows do not change during it, so its lookups are read once.
    quint64 RefrescoCustoItens() const { return atualizandoCustoItens_ ? geracaoCustoItens_ : 0; }
    // The row of the invoice's entry category, read afresh except during a refresh.
    TQuery* CategoriaDaNota();
    // The lookups run for every item posted (the form's own and the item editor's), prepared
    // once for the form and read afresh at every use.
    detalhe::ConsultasMantidas& consultasItem();

private:

private:
    // Builds the header controls that the lookups need and binds every header handler.
    void montaCabecalho();
    void ligaCabecalho();
    void ligaParceiro();
    void ligaFrete();
    // Moving the focus out of the category edit from its own exit leaves the edit again.
    bool saindoCategoria_ = false;
public:
private:
    // The form's controls as layout rows (U_Nota_Entrada_Detalhe_Novo_Leiaute.cpp) and its
    // datasets (U_Nota_Entrada_Detalhe_Novo_Consultas.cpp), in the order the constructor builds them.
    std::vector<framework::ItemLeiaute> leiauteCabecalho();
    std::vector<framework::ItemLeiaute> leiauteColunas();
    std::vector<framework::ItemLeiaute> leiautePaginaInferior();
    std::vector<framework::ItemLeiaute> leiauteRodape();
    std::vector<framework::ItemLeiaute> leiauteVinculos();
    std::vector<framework::ItemLeiaute> leiautePaginas();
    std::vector<framework::ItemLeiaute> leiauteAbasImpostosFinanceiro();
    std::vector<framework::ItemLeiaute> leiauteAbasDocumentos();
    void criaConsultasItens();
    void criaConsultasFinanceiro();
    void criaConsultasVinculos();
    void ligaGradesDasAbas();
    // The show's steps in groups (U_Nota_Entrada_Detalhe_Novo.cpp).
    void exibeInicio(QObject* Sender, bool inserindo, const Variant& chave);
    QString exibeCabecalho(bool inserindo);
    void exibeParametros();
    void exibeEstado(const QString& situacao);
    // The category exit's steps for a category found (U_Nota_Entrada_Detalhe_Novo_Categoria.cpp).
    void aplicaCategoriaAbas(TQuery* cat, bool novo);
    void aplicaCategoriaTransporteNumeracao(TQuery* cat, bool novo, TF_Nota_Entrada_Novo* browse);
    TF_Nota_Entrada_Novo* lista() const;
    void reabre(TQuery* q);
    // Makes the current row the invoice the form's "old" copies and tax combo belong to: they are
    // taken from its own data (a new invoice has none), unless they already belong to it and
    // `sempre` is off.
    void assumeNota(bool sempre);
    Variant notaAssumida_;
    QString motivoAdvertencia_;
    // The invoice of the last show, and the order actions an imported invoice keeps aside.
    Variant notaEncontrouDivergencia_;
    Variant ultimaNota_;
    std::function<void(QObject*)> acoesOrdem_[4];
    TDataSource* dsNotaEntrada_ = nullptr;
    QList<ui::TControl*> boundHeader_;
    // Bulletins linked (true) or unlinked (false) since the invoice was last saved.
    QList<QPair<double, bool>> vinculosBoletim_;
};

// Set by the product-mapping forms once they have written an invoice: the invoice forms are
// being driven without a clerk.
extern bool vNotaImportacaoXML;

extern TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo;

// The carrier's instalments of a remaining value: each share rounded to cents, the last taking
// what is left, and the withheld value deducted once from the last instalments backward.
std::vector<double> parcelasComRetencao(const std::vector<double>& percentuais, double restante, double retido);

} // namespace korvel::invoices
