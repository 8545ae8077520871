#pragma once
// The item editor of an incoming invoice: it edits the detail form's current item row. One
// class; its sources are split by concern: the layout (this unit), the life cycle and saving,
// the header values, the tax situation and ICMS, the CFOP and cost-credit boxes, the cost.
#include "framework/bases/C_DetailGrid2.h"
#include "invoices/valores_decimais.h"

#include <QString>
#include <functional>
#include <vector>

namespace korvel {
class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBTableView;
class TDBDateEdit;
class TDBRadioGroup;
class TMenuItem;
class TPopupMenu;
class TDBEdit;
class TDBText;
class TDBMemo;
class TDBCheckBox;
class TDBLookupComboBox;
class TcxDBLookupComboBox;
class TEdit;
class TcxGrid;
class TcxGridDBTableView;
class TcxGridColumn;
class TcxCurrencyEdit;
class TDBComboBox;
class TButton;
class TPopupMenu;
class TMenuItem;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Item_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Item_Novo(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_Detalhe_Item_Novo() override;

    // --- code panel ---------------------------------------------------------------------------
    ui::TPanel* PanelSuperior;
    ui::TPanel* PanelCodigo;
    ui::TPanel* PanelProduto;
    ui::TDBEdit* DBEdit1;  // CODIGO_MATERIAL
    ui::TSpeedButton* b_fornecedor;
    ui::TPanel* PanelNotaRemessa;
    ui::TDBEdit* edtNotaRemessa;
    ui::TSpeedButton* btnNotaRemessa;
    ui::TPanel* PanelFabricante;
    ui::TEdit* Edit1;  // the supplier's material code, not bound
    ui::TPanel* PanelAplicacaoDireta;
    ui::TDBCheckBox* cbTipoAplicacao;
    ui::TDBEdit* DBEdit2;  // NOME_MATERIAL
    ui::TDBMemo* DBMemo1;  // DETALHES

    // --- values panel -------------------------------------------------------------------------
    ui::TPanel* PanelValores;
    ui::TDBEdit* DBEdit11;  // CODIGO_ALMOXARIFADO
    ui::TSpeedButton* b_almoxarifado;
    ui::TDBEdit* DBEdit10;  // NOME_ALMOXARIFADO
    ui::TLabel* lblQuantidadeCaixa;
    ui::TDBEdit* DBEdit19;  // QUANTIDADE_CAIXA
    ui::TDBEdit* DBEdit13;  // QUANTIDADE_CONVERSAO
    ui::TDBLookupComboBox* DBLookupComboBox1;  // CODIGO_UNIDADE_MEDIDA
    ui::TDBEdit* DBEdit5;   // QUANTIDADE_UND
    ui::TDBText* DBText2;   // DESC_UNIDADE_ENTRADA
    ui::TDBEdit* DBEdit3;   // VALOR_UNITARIO_ITEM
    ui::TDBEdit* DBEdit17;  // VALOR_DESCONTO_ITEM
    ui::TDBEdit* DBEdit12;  // PERCENTUAL_DESCONTO_ITEM
    ui::TDBEdit* DBEdit14;  // VALOR_MERCADORIA
    ui::TDBEdit* DBEdit15;  // VALOR_IPI
    ui::TDBEdit* DBEdit46;  // VALOR_FRETE
    ui::TDBEdit* DBEdit47;  // DESPESAS_ACESSORIAS
    ui::TDBEdit* DBEdit48;  // DESCONTO_NOTA

    // --- taxes --------------------------------------------------------------------------------
    ui::TGroupBox* gbTributacao;
    ui::TDBEdit* DBEdit18;  // CODIGO_NATUREZA_OPERACAO
    ui::TSpeedButton* b_cfop;
    ui::TDBText* DBText3;   // DESCRICAO_NATUREZA_OPERACAO
    ui::TDBEdit* DBEdit21;  // CODIGO_NCM
    ui::TDBCheckBox* cbNaoConsideraDesconto;
    ui::TSpeedButton* btnVisualizaRegrasImpostos;
    ui::TPageControl* PageControl4;
    ui::TTabSheet* tsICMS;
    ui::TTabSheet* tsICMSST;
    ui::TTabSheet* tsIPI;
    ui::TTabSheet* tsPISCOFINS;
    ui::TTabSheet* tsISS;
    ui::TTabSheet* tsIVA;
    ui::TTabSheet* tsDifal;
    ui::TTabSheet* tsPrevidencia;

    // ICMS page.
    ui::TDBEdit* DBEdit20;  // CODIGO_SITUACAO_TRIBUTARIA
    ui::TSpeedButton* b_STributaria;
    ui::TDBText* DBText4;   // DESCRICAO_SITUACAO_TRIBUTARIA
    ui::TDBEdit* DBEdit4;   // ICMS
    ui::TDBEdit* DBEdit16;  // REDUCAO_ICMS
    ui::TDBEdit* DBEdit43;  // BASE_CALCULO_ICMS
    ui::TDBCheckBox* chkLiberadaBaseICMS;
    ui::TDBEdit* DBEdit44;  // VALOR_ICMS_NFE
    ui::TDBCheckBox* chkLiberadoICMS;
    ui::TDBEdit* edtIcmsDiferido;
    ui::TDBEdit* Edt_ValorIcmsDestacadoNfe;
    ui::TDBCheckBox* chkModalidadeIcms;    // "Base ICMS Calculada com Pauta"
    ui::TDBCheckBox* chkModalidadeIcmsST;  // "Base ICMS ST Calculada com Pauta", on the ICMS ST page
    ui::TGroupBox* gbObservacaoLivros;
    ui::TDBCheckBox* cbImprimeObsLivros;
    ui::TDBEdit* edtObsCst;
    ui::TSpeedButton* b_ObsCst;
    ui::TDBText* DBText5;  // DESC_CST_OBS_ICMS
    ui::TDBEdit* edtObsAliquota;
    ui::TDBEdit* edtObsReducao;
    ui::TDBEdit* edtObsBase;
    ui::TDBEdit* edtObsValor;
    // The IPI and PIS/COFINS rate and value edits with their release boxes (their pages are laid
    // out with the other tax pages; the detail form's item check reads them) and the relief box.
    ui::TDBEdit* edtAliquotaIPI = nullptr;
    ui::TDBEdit* edtValorIPI = nullptr;
    ui::TDBCheckBox* chkLiberadoIPI = nullptr;
    ui::TDBEdit* edtAliquotaPIS = nullptr;
    ui::TDBEdit* edtValorPIS = nullptr;
    ui::TDBCheckBox* chkLiberadoPIS = nullptr;
    ui::TDBEdit* edtAliquotaCOFINS = nullptr;
    ui::TDBEdit* edtValorCOFINS = nullptr;
    ui::TDBCheckBox* chkLiberadoCOFINS = nullptr;
    ui::TDBCheckBox* chkLiberadaValorDesoneracao = nullptr;

    // --- stock --------------------------------------------------------------------------------
    ui::TGroupBox* gbEstoque;
    ui::TLabel* lblCustoMedio;
    ui::TDBEdit* DBEdit9;  // VALOR_UNITARIO
    ui::TDBCheckBox* cbCreditaICMS;
    ui::TDBCheckBox* cbCreditaIPI;
    ui::TDBCheckBox* cbCreditaPIS;
    ui::TDBCheckBox* cbCreditaCOFINS;
    ui::TDBCheckBox* cbCreditaICMSST;
    ui::TDBCheckBox* cbCreditaDIF;

    // --- bottom pages -------------------------------------------------------------------------
    ui::TPageControl* PageControl1;
    ui::TTabSheet* tsDistribuicao;
    ui::TTabSheet* tsLote;
    ui::TTabSheet* tsPatrimonio;
    ui::TTabSheet* tsImportacao;

    // --- datasets -----------------------------------------------------------------------------
    TQuery* Q_Categoria;
    TQuery* Q_Unidade;
    TDataSource* DS_Unidade;
    TQuery* Q_FormatoIcmsStRetido;
    TDataSource* DS_FormatoIcmsStRetido;
    TQuery* Q_BaseCreditoCFOP;

    // --- state --------------------------------------------------------------------------------
    bool Novo_ = false;  // "&Novo" is being handled
    bool vCalculaQtdeEstoque = true;
    bool executaVerificaSituacao = false;
    bool vImpostoEntradaAutomatico = false;
    bool V_CteDifal = false;
    bool vHabilitaCheck = false;
    bool ClickAdiciona = false;
    int V_CodigoTipoTributacao = 0;
    int V_Codigo_TipoTributacao = 0;
    int V_Diferimento = 0;
    int V_CodigoTipoReducao = 0;
    QString V_CodigoSituacaoTributaria;
    int V_Categoria_CreditaICMS = 0;
    int V_Categoria_CreditaIPI = 0;
    Valor V_Valor_ICMS, V_Valor_Desonerado;
    int plano_contas_unificado = 0;
    int controle_patrimonial = 0;
    QString vOperacaoControlePatrimonial;
    Valor valor_total_Old, valor_total_New, valor_unitario_Old, valor_unitario_new, quantidade_Old, quantidade_new,
        desconto_Old, desconto_New, valorDescontoOld, valorDescontoNew, valor_ipi_Old, valor_ipi_New, valor_frete_Old,
        valor_frete_New, qtde_caixas_Old, qtde_caixas_New, qtd_compra_old, qtd_compra_new, qtd_estoque_old, qtd_estoque_new;
    Valor ValorUnitarioAntigo, Qtde_Old;
    Variant UNIDADE_MEDIDA_OLD;
    QString sit_trib_Old, sit_trib_New, sit_trib_pis_cofins_old, sit_trib_pis_cofins_new, sitTribIPIOld, sitTribIPINew;
    Valor aliq_Old, aliq_New, aliq_red_Old, aliq_red_New, base_Old, base_New, valor_icms_old, valor_icms_new,
        Valor_Icms_Destacado_Nfe_Old, Valor_Icms_Destacado_Nfe_New;
    QString Cfop_Old, CFOP_new;
    Variant CODIGO_BEM_INICIAL_Old, CODIGO_BEM_INICIAL_New;

    // --- life cycle, header values and saving ---------------------------------------------------
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    // Its steps in groups (U_Nota_Entrada_Detalhe_Item_Novo_Ciclo.cpp).
    struct ExibicaoItem;
    void mostraValoresIniciais(ExibicaoItem& x);
    void mostraRegrasDaCategoria(ExibicaoItem& x);
    void mostraPaginas(ExibicaoItem& x);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void FormDestroy(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void DBEdit13Enter(QObject* Sender);
    void DBEdit13Exit(QObject* Sender);
    void DBLookupComboBox1KeyUp(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void DBEdit3Enter(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void DBEdit12Enter(QObject* Sender);
    void DBEdit12Exit(QObject* Sender);
    void DBEdit17Enter(QObject* Sender);
    void DBEdit17Exit(QObject* Sender);
    void DBEdit14Enter(QObject* Sender);
    void DBEdit14Exit(QObject* Sender);
    void DBEdit15Enter(QObject* Sender);
    void DBEdit15Exit(QObject* Sender);
    void DBEdit46Enter(QObject* Sender);
    void DBEdit46Exit(QObject* Sender);
    void DBEdit19Enter(QObject* Sender);
    void DBEdit19Exit(QObject* Sender);
    void cbNaoConsideraDescontoClick(QObject* Sender);
    void PageControl1Change(QObject* Sender);
    void PageControl4Change(QObject* Sender);
    void AjustaForm();
    void verificaBoletimNotaEntrada();
    // Enables the invoice discount of the detail form only while the items carry no discount;
    // with gravar_valor "S" the items' discount total becomes the invoice discount.
    void configurarCampoDesconto(const QString& gravar_valor, double desconto_item, double sequencial_item_entrada);
    void BuscaCreditoCategoria();
    void HabilitaIcmsDestacado(int tipo);
    void BloqueiaColunasLote(bool bloqueia);
    void PosicionaPaineisProduto();

    // --- tax situation and ICMS -------------------------------------------------------------------
    void verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi, const QString& situacao_pis_cofins,
                           bool pergunta, bool atualiza_base, bool atualiza_valor_imposto, bool atualiza_base_ipi,
                           bool atualiza_valor_ipi, bool atualiza_base_pis_cofins, bool atualiza_base_iss, bool atualiza_valor_pis,
                           bool atualiza_valor_cofins, bool atualiza_valor_iss, bool atualiza_valor_desoneracao);
    void calculaIcmsSituacao(int tipoTributacao, bool transferencia, bool atualiza_base, bool atualiza_valor_imposto, Valor& E,
                             Valor& D);
    // verifica_situacao with the item's three tax codes.
    void verificaSituacaoItem(bool atualiza_base, bool atualiza_valor_imposto, bool atualiza_base_ipi, bool atualiza_valor_ipi,
                              bool atualiza_base_pis_cofins, bool atualiza_base_iss, bool atualiza_valor_pis, bool atualiza_valor_cofins,
                              bool atualiza_valor_iss, bool atualiza_valor_desoneracao, bool pergunta = false);
    bool BuscaBaseICMS();
    void chkLiberadoICMSClick(QObject* Sender);
    void DBEdit20Enter(QObject* Sender);
    void DBEdit20Exit(QObject* Sender);
    void DBEdit20KeyPress(QObject* Sender, QChar& Key);
    void b_STributariaClick(QObject* Sender);
    void DBEdit4Enter(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);
    void DBEdit16Enter(QObject* Sender);
    void DBEdit16Exit(QObject* Sender);
    void DBEdit43Enter(QObject* Sender);
    void DBEdit43Exit(QObject* Sender);
    void DBEdit44Enter(QObject* Sender);
    void DBEdit44Exit(QObject* Sender);
    void edtIcmsDiferidoExit(QObject* Sender);
    void Edt_ValorIcmsDestacadoNfeEnter(QObject* Sender);
    void Edt_ValorIcmsDestacadoNfeExit(QObject* Sender);
    void cbImprimeObsLivrosClick(QObject* Sender);
    void b_ObsCstClick(QObject* Sender);
    void edtObsCstExit(QObject* Sender);
    void btnVisualizaRegrasImpostosClick(QObject* Sender);
    // The release boxes of this editor and the fields they release, in the order they are
    // refreshed when the editor is shown.
    std::vector<ui::TDBCheckBox*> CaixasLiberacao() const;

    // --- CFOP and cost-credit boxes -----------------------------------------------------------------
    void DBEdit18Enter(QObject* Sender);
    void DBEdit18Exit(QObject* Sender);
    void b_cfopClick(QObject* Sender);
    void CaixaCreditoClick(QObject* Sender);
    void MarcaCreditosImpostos(int tipoTributacaoIcms, int substituicao, int incideCustoMedio, int tipoTributacaoPisCofins,
                               int tipoTributacaoIpi);

    // --- routines of other pages that these call -----------------------------------------------------
    void ConfiguraImpostoEntradaAutomatico();
    void HabilitaCamposDesoneracao();
    void CalculaDesoneracaoICMS();
    void RecalculaDifal();
    void HabilitaAbaDifal();
    int VerificaLiminarExclusaoIcms();
    void CalculaBasePisCofinsLiminar(const Valor& mercadoria, const Valor& despesas, const Valor& desconto, const Valor& frete);
    bool validaSomaParcelaCIAPBem();
    void atualizaDadosBemPatrimonio();
    bool GerarBem();

    // --- cost ------------------------------------------------------------------------------------
    // The item's values and its cost per stock unit net of recoverable taxes.
    void Valor_Unitario(QObject* Sender);
    void Valor_Unitario_Item(QObject* Sender);
    void Valor_Total_Item(QObject* Sender);
    void Valor_Total(QObject* Sender);
    Valor Redonda(const Valor& VR, int casasDecimais);
    Valor RedondaValores(const Valor& Vr, int Casas);
    void CalculaDifalMercadoria();
    void Base_Depreciacao_Bem();
    Valor Custo_medio_unit_old, Custo_medio_unit_new, old_total_item, new_total_item;

    // --- assets and their CIAP credit, batches, social-security retention ----------------------------
    // The asset page: first or returned asset, description, category, brand and model, and the
    // sub-pages of serial numbers, depreciation, location, CIAP, complement and aggregate.
    ui::TPanel* pnlBem;
    ui::TLabel* lblCodigoBem;
    ui::TDBEdit* DBEdit34;  // CODIGO_BEM_INICIAL
    ui::TLabel* lblBemRetorno;
    ui::TDBEdit* DBEdit29;  // CODIGO_BEM of a returned asset
    ui::TSpeedButton* SpeedButton8;
    ui::TDBEdit* edtDescricaoBem;  // DESCRICAO_BEM
    ui::TPanel* pnlCategoriaBem;
    ui::TDBEdit* DBEdit22;  // ID_CATEGORIA_BEM
    ui::TSpeedButton* SpeedButton3;
    ui::TDBText* dbtDescCategoria;
    ui::TDBEdit* DBEdit25;  // CODIGO_MARCA_BEM
    ui::TSpeedButton* B_Marca;
    ui::TDBText* dbtDescMarca;
    ui::TDBEdit* DBEdit24;  // CODIGO_MODELO_BEM
    ui::TSpeedButton* SpeedButton4;
    ui::TDBText* dbtDescModelo;
    ui::TLabel* lblValorBaseDepreciacao;
    ui::TDBEdit* edtValorBaseDepreciacao;  // "Valor Base Depreciação"
    ui::TPageControl* pcPatrimonio;
    ui::TTabSheet* tsSeriePlaca;
    ui::TTabSheet* tsDepreciacao;
    ui::TTabSheet* tsLocalizacao;
    ui::TTabSheet* tsCIAP;
    ui::TTabSheet* tsComplemento;
    ui::TTabSheet* tsAgregado;
    ui::TcxGrid* grdSeriePlaca;
    ui::TcxGridDBTableView* viewSeriePlaca;
    ui::TDBEdit* DBEdit31;  // TAXA_DEPRECIACAO_BEM
    ui::TDBEdit* edtVidaUtil;  // VIDA_UTIL_BEM
    ui::TLabel* lblAcumulada;
    ui::TDBEdit* edtDepreciacaoAcumulada;  // VALOR_DEPRECIACAO_ACUMULADA
    ui::TDBText* dbtValorBase;  // "Valor Base"
    ui::TPageControl* pcLocalizacao;
    ui::TTabSheet* tsObjetoCusto;
    ui::TTabSheet* tsGeral;
    ui::TcxGrid* grdLocalizacao;
    ui::TcxGridDBTableView* viewLocalizacao;
    ui::TSpeedButton* b_AdicionaHistorico;
    ui::TSpeedButton* b_ExcluiHistorico;
    ui::TPopupMenu* PopupMenuLocalizacao;
    ui::TMenuItem* AdicionaLocalizacao;
    ui::TMenuItem* ExcluiLocalizacao;
    ui::TLabel* lblObjetoCustoBem;
    ui::TDBEdit* DBEdit23;  // CODIGO_OBJETO_CUSTO_BEM
    ui::TSpeedButton* SpeedButton7;
    ui::TDBText* dbtDescObjetoCusto;
    ui::TDBEdit* DBEdit28;  // ID_LOCAL_BEM
    ui::TSpeedButton* SpeedButton5;
    ui::TDBText* dbtDescLocal;
    ui::TDBEdit* edtResponsavelBem;  // RESPONSAVEL_BEM
    ui::TSpeedButton* SpeedButton6;
    ui::TDBMemo* memoObservacaoLocal;
    ui::TDBMemo* memoComplementoBem;
    ui::TDBEdit* DBEdit35;  // CODIGO_AGREGADO
    ui::TSpeedButton* SpeedButton9;
    ui::TDBText* dbtDescAgregado;
    // CIAP panel and instalments.
    ui::TPanel* pnlCiap;
    ui::TDBCheckBox* cbGerarCIAP;
    ui::TLabel* lblValorCredito;
    ui::TDBEdit* DBValorCredito;  // VALOR_BASE_CIAP_BEM
    ui::TLabel* lblNumeroParcela;
    ui::TDBComboBox* cbNumeroParcela;  // NUMERO_PARCELA_CIAP_BEM
    ui::TLabel* lblValorOriginalCiap;
    ui::TDBEdit* DBValorOriginalCiap;  // VALOR_ORIGINAL_CIAP_BEM
    ui::TLabel* lblValorParcela;
    ui::TcxCurrencyEdit* edtValorParcela;
    ui::TButton* bGerarParcelas;
    ui::TcxGrid* grdCiapBem;
    ui::TcxGridDBTableView* viewCiapBem;
    TQuery* Q_Bem;
    TQuery* Q_SeriePlaca;
    TUpdateSQL* Upd_SeriePlaca;
    TDataSource* DS_SeriePlaca;
    TQuery* Q_Localizacao_Bem;
    TUpdateSQL* Upd_Localizacao_Bem;
    TDataSource* DS_Localizacao_Bem;
    TQuery* Q_CiapBem;
    TUpdateSQL* Upd_CiapBem;
    TDataSource* DS_CiapBem;
    Variant codBemOld, codBemNew;
    Valor qtde_objeto;
    Valor valorBaseCiapOld, valorBaseCiapNew;
    // The item query's post events while the asset pages save the item themselves.
    std::function<void(TDataSet*)> eventoBefore, eventoAfter;

    void PreparaPaginaPatrimonio();
    bool FechaPatrimonio();
    void TabSheet1Enter(QObject* Sender);
    void pcPatrimonioChange(QObject* Sender);
    void DBEdit34Enter(QObject* Sender);
    void DBEdit34Exit(QObject* Sender);
    void SpeedButton8Click(QObject* Sender);
    void DBEdit29Exit(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void DBEdit22Exit(QObject* Sender);
    void DBEdit31Exit(QObject* Sender);
    void B_MarcaClick(QObject* Sender);
    void DBEdit25Exit(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void DBEdit24Exit(QObject* Sender);
    void SpeedButton7Click(QObject* Sender);
    void DBEdit23Exit(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void DBEdit28Exit(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void SpeedButton9Click(QObject* Sender);
    void DBEdit35Exit(QObject* Sender);
    void b_AdicionaHistoricoClick(QObject* Sender);
    void b_ExcluiHistoricoClick(QObject* Sender);
    void viewLocalizacaoObjetoCustoButtonClick(QObject* Sender);
    void GravaItemPatrimonio();
    Variant BuscaIdBem(const Variant& codigoBem, const Variant& empresa);
    // The CIAP credit.
    void PreparaCiap();
    void cbGerarCIAPClick(QObject* Sender);
    void DBValorCreditoEnter(QObject* Sender);
    void DBValorCreditoExit(QObject* Sender);
    void cbNumeroParcelaChange(QObject* Sender);
    void cbNumeroParcelaExit(QObject* Sender);
    void bGerarParcelasClick(QObject* Sender);
    void excluirCiapItem(const Variant& sequencialItemEntrada);

    // The batch page ("Lote Validade").
    ui::TcxGrid* DBGrid2;
    ui::TcxGridDBTableView* viewLote;
    ui::TSpeedButton* b_AdicionaLote;
    ui::TSpeedButton* b_ModificaLote;
    ui::TSpeedButton* b_ExcluiLote;
    ui::TPopupMenu* PopupMenu3;
    ui::TMenuItem* Adiciona2;
    ui::TMenuItem* Exclui2;
    ui::TLabel* lblTotalLote;
    ui::TDBText* DBTextTotalLote;
    ui::TDBText* DBTextUnidadeLote;
    TQuery* Q_LoteValidade;
    TUpdateSQL* Upd_LoteValidade;
    TDataSource* DS_LoteValidade;
    TQuery* Q_TotalLote;
    TDataSource* DS_TotalLote;
    // 0 until "Adiciona" is used on an item being edited or a page change stores a new item.
    int tagLoteValidade = 0;

    void PreparaPaginaLote();
    void AbrePaginaLote();
    bool FechaLote();
    // The item's save check: the batch total against the stock quantity being saved.
    bool ConfereTotalLote();
    void AbreLotes();
    void AbreTotalLote();
    double ContaProdutosMaterial();
    void b_AdicionaLoteClick(QObject* Sender);
    void b_ModificaLoteClick(QObject* Sender);
    void b_ExcluiLoteClick(QObject* Sender);
    void Adiciona2Click(QObject* Sender);
    void Exclui2Click(QObject* Sender);
    void DBGrid2ColExit(ui::TcxGridColumn* coluna);

    // The social-security retention page ("Previdência").
    ui::TPanel* pnlPrevidencia;
    ui::TDBCheckBox* chkPossuiContribuicao;
    ui::TDBEdit* edtTipoImposto;
    ui::TSpeedButton* btnTipoImposto;
    ui::TDBText* DBTextTipoImposto;
    ui::TDBEdit* edtTipoServico;
    ui::TSpeedButton* btnTipoServico;
    ui::TDBText* DBTextTipoServico;
    ui::TPageControl* pcPrevidencia;
    ui::TTabSheet* tsRetencaoPrincipal;
    ui::TTabSheet* tsRetencaoAdicional;
    ui::TDBEdit* edtPrevBaseCalculo;
    ui::TDBEdit* edtPrincipalAliq;
    ui::TDBEdit* edtPrincipalRetApurada;
    ui::TDBCheckBox* chkLiberaRetencaoPrincipal;
    ui::TDBEdit* edtRetSubcontratado;
    ui::TDBEdit* edtProcessoPrincipal;
    ui::TLabel* lblPrevProcessoPrincipal;
    ui::TDBEdit* edtTotalPrincipal;
    ui::TDBEdit* edtBase15, *edtBase20, *edtBase25;
    ui::TDBEdit* edtAliq15, *edtAliq20, *edtAliq25;
    ui::TDBEdit* edtAdicionalApurada;
    ui::TDBCheckBox* chkLiberaRetencaoAdicional;
    ui::TDBEdit* edtProcessoAdicional;
    ui::TLabel* lblPrevProcessoAdicional;
    ui::TDBEdit* edtTotalAdicional;
    ui::TPanel* pnlTotaisPrevidencia;
    ui::TDBEdit* edtTotalGeral;

    void PreparaPaginaPrevidencia();
    void CalculaRetencaoPrevidencia();
    void CalculaTotaisPrevidencia();
    void HabilitaCamposPrevidencia(bool habilitado);
    void AbreProcessosRetencao(int tipo, const QString& campo, const Variant& empresa, const Variant& item);
    void btnTipoImpostoClick(QObject* Sender);
    void edtTipoImpostoExit(QObject* Sender);
    void btnTipoServicoClick(QObject* Sender);
    void edtTipoServicoExit(QObject* Sender);
    void chkPossuiContribuicaoClick(QObject* Sender);
    void chkLiberaRetencaoPrincipalClick(QObject* Sender);
    void chkLiberaRetencaoAdicionalClick(QObject* Sender);
    void lblPrevProcessoPrincipalClick(QObject* Sender);
    void lblPrevProcessoAdicionalClick(QObject* Sender);
    void tbPrevidenciaShow(QObject* Sender);
    void edtPrevBaseCalculoExit(QObject* Sender);
    void edtPrincipalAliqExit(QObject* Sender);
    void edtPrincipalRetApuradaExit(QObject* Sender);
    void edtAdicionalApuradaExit(QObject* Sender);
    // --- financial distribution, import declaration and their dialogs ------------------------------
    // The distribution page: the apportionment table, the lines of the item and their buttons.
    ui::TPanel* Panel5;  // apportionment table
    ui::TEdit* Edit2;
    ui::TSpeedButton* SpeedButton1;
    ui::TSpeedButton* SpeedButton2;
    ui::TLabel* Label29;
    ui::TcxGrid* cxGridDistribuicao;
    ui::TcxGridDBTableView* cxGridDistribuicaoDBTableView1;
    ui::TSpeedButton* b_add_obj_custo_empenho;
    ui::TSpeedButton* b_modify_obj_custo_empenho;
    ui::TSpeedButton* b_exc_obj_custo_empenho;
    ui::TSpeedButton* btnDespesa;
    ui::TMenuItem* Despesa1;
    TQuery* Q_Objeto_Custo_Empenho;
    TUpdateSQL* UPD_Objeto_Custo_Empenho;
    TDataSource* DS_Objeto_Custo_Empenho;
    TQuery* Q_Total_Custo;
    TDataSource* DS_Total_Custo;
    TQuery* Q_Viagem_Despesa;
    TQuery* Q_VerificaOrdemServicoIndustrial;
    // The item query's save event, set aside while GravaItemAtual stores the item.

    // Stores the item itself (without the detail form's full item check) before a row that refers
    // to it is written; the item query is back in edit afterwards, also after an error.
    void GravaItemAtual();
    void b_add_obj_custo_empenhoClick(QObject* Sender);
    void b_modify_obj_custo_empenhoClick(QObject* Sender);
    void b_exc_obj_custo_empenhoClick(QObject* Sender);
    void btnDespesaClick(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void Edit2Exit(QObject* Sender);
    void Edit2KeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void TabSheet2Show(QObject* Sender);
    void Q_Objeto_Custo_EmpenhoBeforeOpen(TDataSet* DataSet);
    void Q_Objeto_Custo_EmpenhoAfterOpen(TDataSet* DataSet);
    void Q_Objeto_Custo_EmpenhoAfterInsert(TDataSet* DataSet);
    void Q_Objeto_Custo_EmpenhoBeforePost(TDataSet* DataSet);
    void Q_Objeto_Custo_EmpenhoBeforeDelete(TDataSet* DataSet);
    void Q_Total_CustoBeforeOpen(TDataSet* DataSet);
    void Q_Total_CustoAfterOpen(TDataSet* DataSet);
    void AtualizarDistribuicaoFinanceira();
    // Of the material page, which the distribution asks: the warehouse of the physical reception
    // and whether the material is the company's fleet fuel.
    bool ValidaNotaAlmoxarifado();
    bool MaterialFamiliaCombustivel();

    // The import page: declaration, values, intermediary and the additions of the declaration.
    ui::TPageControl* PageControlImportacao;
    ui::TTabSheet* tsDeclaracaoImportacao;
    ui::TTabSheet* tsValoresImportacao;
    ui::TTabSheet* tsIntermediador;
    ui::TTabSheet* tsAdicao;
    ui::TDBRadioGroup* rgTipoDI;
    ui::TDBEdit* DBEditNumeroDI;
    ui::TDBEdit* DBEditAtoConcessorio;
    ui::TDBDateEdit* DBEditDataRegistroDI;
    ui::TDBEdit* DBEdit66;  // UF_DESEMBARACO
    ui::TSpeedButton* B_UF_Desembaracao;
    ui::TDBText* DBTextUFDesembaraco;
    ui::TDBEdit* DBEditLocalDesembaraco;
    ui::TDBDateEdit* DBEditDataDesembaraco;
    ui::TDBEdit* DBEdtExportador;
    ui::TSpeedButton* B_exportador;
    ui::TDBText* DBTxtEsportador;
    ui::TDBEdit* DBEditBaseImportacao;
    ui::TDBEdit* DBEditDespesasAduaneiras;
    ui::TDBEdit* DBEditImpostoImportacao;
    ui::TDBEdit* DBEditIOF;
    ui::TDBRadioGroup* rgViaTransporteIntermediador;
    ui::TLabel* lblValorAdicionalRenovacao;
    ui::TDBEdit* DBEValorAdicionalRenovacao;
    ui::TDBRadioGroup* rgTipoIntermediador;
    ui::TLabel* lblIntermediador;
    ui::TDBEdit* DBIntermediador;
    ui::TSpeedButton* b_Intermediador;
    ui::TDBText* DBTxtIntermediador;
    ui::TcxGrid* cxGrid2;
    ui::TcxGridDBTableView* cxGrid2DBTableView1;
    ui::TSpeedButton* SpeedButton12;
    ui::TSpeedButton* SpeedButton13;
    ui::TSpeedButton* SpeedButton14;
    ui::TPopupMenu* PopupMenu6;
    ui::TMenuItem* Adiciona4;
    ui::TMenuItem* Modifica4;
    ui::TMenuItem* Exclui4;
    TQuery* Q_Adicao;
    TUpdateSQL* Upd_Adiciao;
    TDataSource* DS_Adicao;

    void B_UF_DesembaracaoClick(QObject* Sender);
    void DBEdit66Exit(QObject* Sender);
    void DBEdit66KeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void B_exportadorClick(QObject* Sender);
    void DBEdtExportadorExit(QObject* Sender);
    void DBEdtExportadorKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void b_IntermediadorClick(QObject* Sender);
    void DBIntermediadorExit(QObject* Sender);
    void DBIntermediadorKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void rgTipoIntermediadorClick(QObject* Sender);
    void rgViaTransporteIntermediadorClick(QObject* Sender);
    void SpeedButton12Click(QObject* Sender);
    void SpeedButton13Click(QObject* Sender);
    void SpeedButton14Click(QObject* Sender);
    void Adiciona4Click(QObject* Sender);
    void Modifica4Click(QObject* Sender);
    void Exclui4Click(QObject* Sender);
    void cxGrid2DBTableView1DblClick(QObject* Sender);
    void Q_AdicaoAfterOpen(TDataSet* DataSet);
    void Q_AdicaoAfterInsert(TDataSet* DataSet);
    void Q_AdicaoBeforePost(TDataSet* DataSet);
    // The save check of an import item that refuses a field: the page "Importação" and the field's
    // sub-page come to the front and the field takes the focus.
    void MostraCampoImportacao(const QString& campo);

    // What showing the editor does for these pages: the distribution page and its totals, the
    // import page's visibility rules and its additions.
    void PreparaDistribuicaoImportacao(bool distribuicao, bool importacao);
    void CriaDialogosDistribuicao();
    void LiberaDialogosDistribuicao();

    // --- material, unit, supplier code, warehouse, remittance note and the entry-tax rules -------
    // The start date of the automatic entry tax, read when the mode is in force.
    Variant vDataImpostoEntradaAutomatico;
    void DBEdit1Exit(QObject* Sender);
    void b_fornecedorClick(QObject* Sender);
    // The material search's rows: the current row of the focused grid in white, a blocked
    // material in red.
    QColor CorGridPesquisa(TDataSet* pesquisa, int linha, bool gradeFocada) const;
    void Edit1Exit(QObject* Sender);
    void DBEdit11Exit(QObject* Sender);
    void b_almoxarifadoClick(QObject* Sender);
    void btnNotaRemessaClick(QObject* Sender);
    void edtNotaRemessaExit(QObject* Sender);
    void cbTipoAplicacaoClick(QObject* Sender);
    void VerificaAplicacaoDiretaMaterial();
    bool ExisteOrdemCompraAprovada(const Variant& codigoMaterial, const Variant& sequencialNotaEntrada);
    QString RetornaSituacaoMaterial(const QString& codigoMaterial);
    void BloqueiaCamposImpostoAutomatico();
    void LimpaCamposImpostoAutomatico();
    void PintaCamposImpostoAutomatico(const QColor& cor);
    void Verifica_Insercao_Automatica();

    // --- ICMS-ST, IPI, PIS/COFINS, ISS and IVA pages ----------------------------------------------
    bool baseIvaDigitada = false;  // the IVA base edit holds a full amount typed by the clerk
    Variant PesquisaSituacaoTributaria();
    ui::TGroupBox* gbIcmsStCredito;  // "Aproveitamento de Crédito"
    ui::TDBEdit* edtBaseIcmsSt;
    ui::TDBEdit* edtAliquotaIcmsSt;
    ui::TDBEdit* edtReducaoIcmsSt;
    ui::TDBEdit* edtValorIcmsSt;
    ui::TGroupBox* gbIcmsStRetido;  // "Sem Aproveitamento de Crédito"
    ui::TDBLookupComboBox* DBLCBFormatoICMSST;
    ui::TDBEdit* edtBaseIcmsStRetido;
    ui::TDBEdit* edtAliquotaIcmsStRetido;
    ui::TDBEdit* edtReducaoIcmsStRetido;
    ui::TDBEdit* edtValorIcmsStRetido;
    ui::TDBEdit* edtSituacaoIPI;  // SITUACAO_TRIBUTARIA_IPI
    ui::TSpeedButton* b_SituacaoIPI;
    ui::TDBText* DBTextSituacaoIPI;
    ui::TDBEdit* edtBaseIPI;
    ui::TDBEdit* edtSituacaoPisCofins;  // SITUACAO_TRIBUTARIA_PIS
    ui::TSpeedButton* b_SituacaoPisCofins;
    ui::TDBText* DBTextSituacaoPisCofins;
    ui::TDBEdit* edtBaseCredito;
    ui::TSpeedButton* b_BaseCredito;
    ui::TDBText* DBTextBaseCredito;
    ui::TDBEdit* edtTipoCredito;
    ui::TSpeedButton* b_TipoCredito;
    ui::TDBText* DBTextTipoCredito;
    ui::TDBEdit* edtBasePIS;
    ui::TDBEdit* edtBaseCOFINS;
    ui::TDBEdit* edtCreditoPresumido;
    ui::TDBEdit* edtBaseISS;
    ui::TDBEdit* edtAliquotaISS;
    ui::TDBEdit* edtValorISS;
    ui::TDBCheckBox* chkLiberadoISS;
    ui::TDBEdit* edtRubro;  // the ICMS code as the IVA's "Rubro"
    ui::TSpeedButton* b_Rubro;
    ui::TDBText* DBTextRubro;
    ui::TDBEdit* edtAliquotaIva;
    ui::TDBEdit* edtBaseIva;
    ui::TDBEdit* edtValorIva;
    ui::TDBEdit* edtIvaInciso;
    ui::TDBEdit* edtIvaCaixa;
    Valor aliq_IPI_Old, aliq_IPI_New, base_ipi_old, base_ipi_New, base_pis_cofins_old, base_pis_cofins_new,
        Base_Calculo_Cofins_old, Base_Calculo_Cofins_new, aliq_pis_old, aliq_pis_new, aliq_cofins_old, aliq_cofins_new,
        base_iss_old, base_iss_new, aliq_iss_old, aliq_iss_new;

    // The default rate, as a fraction, of tax type Imposto (3 PIS, 4 COFINS) for the item row.
    double BuscaAliquotaPisCofins(TDataSet* QueryItem, int Imposto);
    double BuscaAliquotaObservacaoImposto(int Imposto, const Variant& cfop, const Variant& empresa);
    void DBLCBFormatoICMSSTCloseUp(QObject* Sender);
    void edtValorIcmsStExit(QObject* Sender);
    void edtSituacaoIPIEnter(QObject* Sender);
    void edtSituacaoIPIExit(QObject* Sender);
    void b_SituacaoIPIClick(QObject* Sender);
    void edtAliquotaIPIEnter(QObject* Sender);
    void edtAliquotaIPIExit(QObject* Sender);
    void edtBaseIPIEnter(QObject* Sender);
    void edtBaseIPIExit(QObject* Sender);
    void edtBaseCreditoExit(QObject* Sender);
    void b_BaseCreditoClick(QObject* Sender);
    void edtTipoCreditoExit(QObject* Sender);
    void b_TipoCreditoClick(QObject* Sender);
    void edtSituacaoPisCofinsEnter(QObject* Sender);
    void edtSituacaoPisCofinsExit(QObject* Sender);
    void b_SituacaoPisCofinsClick(QObject* Sender);
    void edtBasePISEnter(QObject* Sender);
    void edtBasePISExit(QObject* Sender);
    void edtBaseCOFINSEnter(QObject* Sender);
    void edtBaseCOFINSExit(QObject* Sender);
    void edtAliquotaPISEnter(QObject* Sender);
    void edtAliquotaPISExit(QObject* Sender);
    void edtAliquotaCOFINSEnter(QObject* Sender);
    void edtAliquotaCOFINSExit(QObject* Sender);
    void edtBaseISSEnter(QObject* Sender);
    void edtBaseISSExit(QObject* Sender);
    void edtAliquotaISSEnter(QObject* Sender);
    void edtAliquotaISSExit(QObject* Sender);
    void edtRubroEnter(QObject* Sender);
    void edtRubroExit(QObject* Sender);
    void b_RubroClick(QObject* Sender);
    void edtAliquotaIvaEnter(QObject* Sender);
    void edtAliquotaIvaExit(QObject* Sender);
    void edtBaseIvaEnter(QObject* Sender);
    void edtBaseIvaExit(QObject* Sender);
    void edtValorIvaEnter(QObject* Sender);
    void edtValorIvaExit(QObject* Sender);
    // verifica_situacao's ICMS-ST step: which group is open by the code's substitution flag.
    void HabilitaGruposIcmsSt(int substituicao);
    // The release boxes of the IPI, PIS/COFINS and ISS values; false for any other box.
    bool LiberaValorTributo(ui::TDBCheckBox* caixa, bool marcada, bool peloUsuario);
    // The first field of a tax page that becomes active takes the focus.
    void FocaPaginaTributo(ui::TTabSheet* pagina);

    // --- DIFAL and ICMS relief ---------------------------------------------------------------------
    ui::TGroupBox* gbDifal;  // "Diferencial de Alíquota"
    ui::TDBEdit* Edt_AliquotaEstadoOrigem;
    ui::TDBEdit* DBEdit37;  // ALIQUOTA_ICMS_INTERNO
    ui::TDBEdit* DBEdit45;  // DIFERENCIAL_ALIQUOTA
    ui::TDBEdit* DBEditBASEDIFERENCIAL;
    ui::TDBCheckBox* CKLIBERABASEDIF;
    ui::TDBEdit* Edt_ValorDiferencialAliquota;
    ui::TDBEdit* Edt_AliquotaDesoneracao;
    ui::TDBEdit* Edt_ValorDesoneracao;
    ui::TDBEdit* edtDifaBaseCalcUFTermino;
    ui::TDBEdit* edtDifaAliquotaUFDestino;
    ui::TDBEdit* edtDifaPercentualPartilha;
    ui::TDBEdit* edtAliquotaReducaoUfDest;
    ui::TDBEdit* edtDifaAliquotaInterEstadual;
    ui::TDBEdit* edtDifaValorICMSInicio;
    ui::TDBEdit* edtDifaValorICMSDestino;
    ui::TDBEdit* edtDifaPercentualPobreza;
    ui::TDBEdit* edtDifaValorCombatePobreza;
    ui::TButton* btnCalculoDifal;
    Valor aliq_estado_origem_old, aliq_estado_origem_new, aliq_icms_interno_old, aliq_icms_interno_new, aliq_Desoneracao_Old,
        aliq_Desoneracao_New;

    bool VerificaCteDifal();
    void AtualizaDiferencialAliquota();
    void MarcaCreditoDifal();
    bool VerificaMarcacaoAutoDifal(const Variant& empresa);
    void CalculaDifalPartilha();
    void BuscaCodigoAjusteDesoneracao(const QString& uf, QString& codigo, const Variant& categoria);
    int BuscaExigeBeneficioFiscal(const Variant& empresa);
    bool VerificaBeneficioICMSEmpresa(const QString& cst, const Variant& empresa);
    void Edt_AliquotaEstadoOrigemEnter(QObject* Sender);
    void Edt_AliquotaEstadoOrigemExit(QObject* Sender);
    void DBEdit37Enter(QObject* Sender);
    void DBEdit37Exit(QObject* Sender);
    void DBEditBASEDIFERENCIALExit(QObject* Sender);
    void DBEdit45Exit(QObject* Sender);
    void CKLIBERABASEDIFClick(QObject* Sender);
    void tbDifalShow(QObject* Sender);
    void btnCalculoDifalClick(QObject* Sender);
    void edtDifaValorCombatePobrezaExit(QObject* Sender);
    void Edt_AliquotaDesoneracaoEnter(QObject* Sender);
    void Edt_AliquotaDesoneracaoExit(QObject* Sender);
    // verifica_situacao's DIFAL step: the ICMS page's DIFAL edits by the kind of the CFOP.
    void HabilitaCamposDifalIcms();
    // The relief value's release box.
    void LiberaValorDesoneracao(bool marcada, bool peloUsuario);
    // What showing the editor does for the tax pages once the row is set up.
    void PreparaPaginasTributos();
    // Binds every data-aware control to the detail form's item rows (or to the editor's own
    // source over MainTable when no detail form is there).
    void ligaDados();

protected:
    void moveEvent(QMoveEvent* e) override;

private:
    // The material page's own: its handlers bound, the register's half of the material exit,
    // the rules applied, the controls a rule fills.
    void ligaEventosMaterial();
    void preencheDoCadastro(Variant& entidade);
    bool aplicaRegrasImposto(const Variant& entidade);
    void unidadeCompra();
    void reabreUnidades();
    void almoxarifadoPadrao();
    QList<ui::TControl*> camposRegra(bool comCaixas) const;
    ui::TControl* controleDoCampo(const QString& coluna) const;
    ui::TSpeedButton* botaoDe(ui::TControl* c) const;
    // Raised while the entry tax rules fill the item: the handlers they run re-check the mode
    // without locking again the fields a rule has just freed.
    bool aplicandoRegrasImposto_ = false;
    // Raised while the supplier-code exit moves the focus, which leaves the box again.
    bool saindoCodigoFornecedor_ = false;
    void criaPaginaPatrimonio();
    void criaPaginaPatrimonioCiap();
    void criaPaginaLote();
    void criaPaginaPrevidencia();
    void ligaEventosPatrimonio();
    void ligaEventosLote();
    void ligaEventosPrevidencia();
    bool operacaoGeraBem() const;
    bool salvandoItem_ = false;
    bool previdenciaHabilitada_ = false;
    Valor CalculaValorLiquidoItem(korvel::TDataSet* linha, Valor& quantidadeCadeia);
    void criaCodigo();
    void criaValores();
    void criaTributacao();
    void criaPaginaIcms();
    void criaPaginasTributos();
    void criaPaginaDifal();
    void ligaEventosTributos();
    void ligaEventosDifal();
    void criaEstoque();
    void criaPaginasInferiores();
    void ligaEventos();
    // The screen rule of a moved window: back inside the screen, the bottom keeping a margin.
    void mantemNaTela(int margemInferior);
    // The common end of the header value exits.
    void saidaValor(bool mudou, bool caixasIcmsIpi, bool semPisCofinsIss, bool comDesoneracao = false);
    // Unticks a release box, or runs its handler once when it is not ticked.
    void limpaCaixa(ui::TDBCheckBox* caixa);
    void limpaSeisCaixas(bool comDesoneracao = false);
    void habilitaObservacaoLivros(bool habilita);
    void atualizaValorIcmsDestacado();
    bool casoTransferencia() const;
    bool caixaMarcada(ui::TControl* caixa) const;
    void criaConsultasDistribuicao();
    void criaGradeDistribuicao();
    void criaPaginaDistribuicao();
    void criaAbaDeclaracaoImportacao();
    void criaAbaIntermediador();
    void criaAbaAdicao();
    void criaPaginaImportacao();
    // Enables the material code and search while the item has no distribution line.
    void habilitaMaterialPelaDistribuicao();
    void reabreDistribuicao();
    void reabreViagemDespesa();
    void reabreTotalCusto();
    TDataSource* dsProprio_ = nullptr;
    bool mostrando_ = false;
    bool ajustandoPosicao_ = false;
};

extern TF_Nota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo;

} // namespace korvel::invoices
