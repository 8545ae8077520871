#pragma once
// The product-mapping form of the current document versions (NF-e 4.00, CT-e 3.00 and 4.00): it
// binds the supplier's document, loads its header, supplier, transport, proposed payable titles
// and related documents, and pairs every supplier value ("DE") with the company's ("PARA") in a
// banded item grid. The browse form's import and multi-CT-e import and the XML dialog create it.
#include "framework/bases/C_DetailGrid5.h"
#include "invoices/aberturas_importacao.h"
#include "platform/core/variant.h"
#include "platform/xml/xmldom.h"
#include "xml_import/consultas_gravacao.h"
#include "xml_import/consultas_itens.h"

#include <exception>
#include <initializer_list>
#include <utility>
#include <vector>

namespace korvel {
class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TRxMemoryData;
namespace report {
class TppReport;
class TQRLabel;
class TQRImage;
} // namespace report
}
namespace korvel::ui {
class TcxDateEdit;
class TMenuItem;
class TEdit;
class TcxSpinEdit;
class TcxGrid;
class TcxGridColumn;
class TcxGridDBBandedTableView;
class TcxGridDBTableView;
class TGroupBox;
class TMemo;
class TRadioGroup;
struct TcxCellStyle;
}
namespace procNFe_v400 {
class IXMLTNfeProc;
}
namespace procCTe_v200 {
class IXMLCteProc;
}

namespace korvel::invoices {
class Valor;
}

namespace korvel::xml_import {

namespace comum {
struct ContextoRegra;
}

// "NFe" or "CTe": the kind of the document the form loaded last.
extern QString vTipoDocumentoXML;

class TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo : public framework::TF_DetailGrid5, public invoices::MapeamentoXml {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() override;

    // --- as the incoming-invoice list drives it (aberturas_lista.cpp) ------------------------
    void defineEmpresa(double codigo, const QString& uf) override;
    void defineChave(const QString& chave) override;
    void defineEspecie(const QString& especie) override;
    void leDocumento(const QString& especie) override;
    QString cnpjEmitente() const override;
    void defineFornecedor(double codigo) override;
    void mostra() override;
    void libera() override;

    // --- state given by the caller ----------------------------------------------------------
    double CodigoEmpresa = 0;
    QString UfEmpresa;
    QString nChaveAcesso;
    QString nEspecie;
    double codigo_fornecedor = 0;
    QString MultiCte_CONTA; // the account code as written in the chart (dotted text)
    double MultiCte_OBJETO_CUSTO = 0;
    QString MultiCte_DESCR_CONTA_CONTABIL_MC;
    QString MultiCte_DESCR_OBJETO_CUSTO_MC;

    // --- the bound document ------------------------------------------------------------------
    Ref<IXMLDocument> XMLDocument1;
    Ref<procNFe_v400::IXMLTNfeProc> DocXML;
    Ref<procCTe_v200::IXMLCteProc> DocXMLCTe;
    QString CNPJEmitente;
    QString CNPJDestinatario;

    // --- header, supplier and transport, as the loading reads them -----------------------------
    QString ChaveAcessoNFe;
    QString DataEmissao;
    QString NumeroNota, Serie, Especie;
    QString ValorTotal, TotalProdutos, Descontos, DespesasAcessorias, ValorFrete, ValorIPINota, ValorIPI,
        SubstituicaoICMS, valorServico;
    double nValotTotalNF = 0;
    QString PesoBruto, PesoLiquido, EspVol, PlacaTransporte, UFTransportadora;
    QString cMunicipioOrigem, cMunicipioDestino, UFIni, UFFim;
    double codFornec = 0;
    double codFornecNf = 0;
    double IdEntidade = 0;
    QString UF;
    QString UfDestinatario;
    int NaturezaEstabelecimento = 0;
    QString NaturezaEstabelecimentoDescricao;
    int EnquadramentoFornecedor = 0;
    QString EnquadramentoFornecedorDescricao;
    int EnquadramentoCliente = 0;
    QString EnquadramentoClienteDescricao;

    // --- category, mode and working values of the grid, the panels and the save --------------
    Variant SeqCategoriaEntrada() const { return FSeqCategoriaEntrada; }
    void SetSeqCategoriaEntrada(const Variant& v) { FSeqCategoriaEntrada = v; }
    double old_Categoria = 0;
    bool Confere = false;
    bool vImpostoEntradaAutomatico = false;
    Variant vDataImpostoEntradaAutomatico;
    int vRealizaApontamentoRetornoNotaRemessa = 0;
    int vCategoriaServico = 0;
    int vIdModalidadeTransporte = 0;
    int vPermiteTrasporteInterestadual = 0;
    int solicita_boletim_ocorrencia = 0;
    int contrato_despesa = 0;
    int ordem_compra_animais = 0;
    bool ExisteRegraNFE = false;
    QString SQLRegraCFOPNFE;
    double ClienteBOCodigo = 0;
    QString ClienteBOCnpj;
    QString NumeroTitulo;
    double SeqTituloPagar = 0;
    int ordemCompraDireta = 0;
    QString nNF;
    bool permiteAlterarAliqPISCOFINS = false;
    bool calcula_qtd = false;
    double IdClassificacaoFiscal = 0;
    double FormatoIcmsStRetido = 0;
    QString CodigoProdutoAux;
    bool geraCustoMedio = false;
    QString CstICMS, CstIPI, CstCOFINS, CstPIS;
    QString ValorICMS, ValorICMSST, ValorCOFINS, ValorPIS;
    QString AliquotaICMS, AliquotaICMSST, AliquotaIPI, AliquotaCOFINS, AliquotaPIS, AliquotaICMSReducao,
        AliquotaICMSReducaoST;
    QString BaseICMS, BaseICMSST, BaseIPI, BaseCOFINS, BasePIS;

    // --- memory tables and their data sources ------------------------------------------------
    TRxMemoryData* RxMemoryData;
    TRxMemoryData* RxMemoryDataAux;
    TDataSource* DataSource;
    TRxMemoryData* RxMTitulos;
    TDataSource* Ds_Titulos;
    TRxMemoryData* RxMDistribuicaoCusto;
    TRxMemoryData* RxMDistribuicaoCustoAux;
    TDataSource* DS_DistribuicaoCusto;
    TRxMemoryData* RxMemoryOrdemCompra;
    TDataSource* DS_OrdemCompra;
    TRxMemoryData* RxMemoryBO;
    TDataSource* DS_BoletimOcorrencia;
    TRxMemoryData* RxMemoryOcAnimais;
    TDataSource* DS_OcAnimais;
    TRxMemoryData* RxMemoryDocRelacionados;
    TDataSource* DS_DocRelacionados;

    // --- queries ---------------------------------------------------------------------------
    TQuery* Q_FormatoST;
    TQuery* Q_ParametrosMateriais;
    TQuery* Q_Titulo_Adiantamento;
    TDataSource* DS_Titulo_Adiantamento;
    TQuery* Q_VerificaTransportadora;
    TQuery* Q_BuscaNotaEntradaSaida;
    TQuery* q_CategoriaEntrada;
    TQuery* Q_SituacaoTributaria;

    // --- header panel ------------------------------------------------------------------------
    ui::TPanel* pnlCabecalho;
    ui::TLabel* lblNotaEntrada;
    ui::TLabel* L_Documento;
    ui::TLabel* lblRemetente;
    ui::TLabel* L_Remetente;
    ui::TLabel* lblValor;
    ui::TLabel* L_Valor;
    ui::TLabel* lblDataEmissao;
    ui::TcxDateEdit* edt_DataEmi;
    ui::TLabel* lblDataEntrada;
    ui::TcxDateEdit* edt_Data;
    ui::TLabel* lblCategoriaEntrada;
    ui::TcxSpinEdit* edt_CategoriaEntrada;
    ui::TSpeedButton* b_Pesquisa;
    ui::TLabel* lblCategoria;
    ui::TLabel* lblAgruparQtde;
    ui::TLabel* lbPreenchimento;
    ui::TSpeedButton* btnPreview;
    ui::TSpeedButton* btnVisualizaRegrasImpostos;
    ui::TPanel* pnlGerandoNota;

    // --- item grid -----------------------------------------------------------------------------
    ui::TcxGrid* cxGrid1;
    ui::TcxGridDBBandedTableView* cxGrid1DBBandedTableView1;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1CfopPara;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1IcmsPara;
    ui::TcxGridColumn* cxGrid1DBBandedTableViewAliqICMS;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1IpiPara;
    ui::TcxGridColumn* cxGrid1DBBandedTableViewALIQIPI;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1CofinsPara;
    ui::TcxGridColumn* cxGrid1DBBandedTableViewAliqPIS;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1ColumnALQCOFINS;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1CfopDe;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1IcmsDe;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1IpiDe;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1CofinsDe;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1ReducaoIcms;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1NotaRemessa;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1QtdeCxPc;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1QuantidadeCompra;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1QuantidadeConvertida;

    // --- side panels ---------------------------------------------------------------------------
    ui::TPanel* pnlPaineis;
    ui::TGroupBox* grpTituloPagar;
    ui::TcxGrid* cxGrid2;
    ui::TcxGridDBTableView* cxGrid2DBTableView1;
    ui::TPanel* pTituloPagar;
    ui::TSpeedButton* sbInserirTitulo;
    ui::TSpeedButton* sbExcluirTitulo;
    ui::TMenuItem* Adiciona1 = nullptr;  // the titles grid's pop-up menu
    ui::TMenuItem* Exclui1 = nullptr;
    ui::TGroupBox* grpDistribuicaoFinanceira;
    ui::TcxGrid* cxGrid5;
    ui::TcxGridDBTableView* cxGrid5DBTableView1;
    ui::TGroupBox* grpDocumentosReferenciados;
    ui::TcxGrid* cxGrid3;
    ui::TcxGridDBTableView* cxGridDBTableView1;
    ui::TPanel* pnlDocRefNaoEncontrado;
    ui::TLabel* lbDocRefNaoEncontrado;
    ui::TPanel* pnlDocRefNaoEncontradoSaida;
    ui::TGroupBox* grpOrdemCompra;
    ui::TcxGrid* grd_OC;
    ui::TcxGridDBTableView* grd_OCDBTableView1;
    ui::TMemo* Memo_OrdemCompra;
    ui::TGroupBox* grpBoletimOcorrencia;
    ui::TcxGrid* grd_BoletimOcorrencia;
    ui::TcxGridDBTableView* grd_BoletimOcorrenciaDBTableView1;
    ui::TRadioGroup* rgRegraFinanceira;
    ui::TGroupBox* grpOrdemCompraAnimais;
    ui::TcxGrid* grd_OrdCompAnimais;
    ui::TcxGridDBTableView* grd_OrdCompAnimaisDBTableView1;

    // --- operations callers use ------------------------------------------------------------
    // Shows the form with the bound document loaded. When the loading stops (an issuer not
    // registered, an unreadable number) the form closes and what stopped it reaches the caller.
    int ShowModal();
    // Binds the document held in XMLDocument1 as an NF-e ("NFE") or a CT-e (anything else).
    void ExecutaWS(const QString& especie);
    void CarregaDadosNotaFiscal();
    void edt_CategoriaEntradaExit(QObject* Sender);
    void HabilitaDesabilitaImpostoEntradaAutomatico();
    void HabilitaDesabilitaColunasImpostoAuto();
    // Sum of the advance titles among the proposed titles.
    double RetornaTotalAdiantamentos();

    // --- the form's own events -----------------------------------------------------------
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void edt_DataPropertiesChange(QObject* Sender);
    void edt_CategoriaEntradaChange(QObject* Sender);
    void edt_DataPropertiesEditValueChanged(QObject* Sender);
    void HabilitaColunaNotaRemessa();
    void RxMTitulosCalcFields(TDataSet* DataSet);
    void RxMemoryDataNewRecord(TDataSet* DataSet);

    // Steps of the form that come with a later version of the module; each says so.
    void B_GravaClick(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    // The divergence report of the company's XMLs imported today, made the first time it is asked for.
    TQuery* Q_Divergencia = nullptr;
    report::TppReport* ppRDivergencia = nullptr;
    report::TQRLabel* ppLabelEmpresaDivergencia = nullptr;
    report::TQRLabel* ppLabelUsuarioDivergencia = nullptr;
    report::TQRImage* ppImagemLogoDivergencia = nullptr;
    void criaRelatorioDivergencia();
    void ppRDivergenciaBeforePrint();
    void buscaDeParaCategoria();
    void geraTitulosAutomaticos();
    void LimpaDadosCategoria();
    void ConfiguraPaineisCategoria();
    void b_PesquisaClick(QObject* Sender);
    void btnPreviewClick(QObject* Sender);
    void btnVisualizaRegrasImpostosClick(QObject* Sender);
    void sbInserirTituloClick(QObject* Sender);
    void sbExcluirTituloClick(QObject* Sender);

    // --- the item rows: matching, tax readers, CFOP rule, grid editing, material assignment -----
    // Queries of the matching (the mapping tables, the last entry, the CT-e freight parameters).
    TQuery* Q_MaterialFornecedor;
    TQuery* Q_NatOperacao;
    TQuery* Q_STIcmsPara;
    TQuery* Q_IPIPara;
    TQuery* Q_PISCofinsPara;
    TQuery* Q_UltimoLancamento;
    TQuery* Q_BuscaParametroImport;
    TQuery* Q_parametros_cte;
    TQuery* Q_RateioCusto;

    // The readers of one item's taxes: every output is cleared, then the first group present
    // fills what it gives, as the document writes it.
    static void RetornaImpostoICMS(const Ref<IXMLNode>& ICMS, QString& Aliquota, QString& AliquotaST, QString& Base,
                                   QString& BaseST, QString& Valor, QString& ValorST, QString& AliquotaReducao,
                                   QString& AliquotaReducaoST, QString& CST);
    static void RetornaImpostoICMSCTe(const Ref<IXMLNode>& imp, QString& Aliquota, QString& AliquotaST, QString& Base,
                                      QString& BaseST, QString& Valor, QString& ValorST, QString& CST);
    static void RetornaImpostoIPI(const Ref<IXMLNode>& IPI, QString& Aliquota, QString& Base, QString& Valor, QString& CST);
    static void RetornaImpostoCOFINS(const Ref<IXMLNode>& COFINS, QString& Aliquota, QString& Base, QString& Valor, QString& CST);
    static void RetornaImpostoPIS(const Ref<IXMLNode>& PIS, QString& Aliquota, QString& Base, QString& Valor, QString& CST);

    // The entry-CFOP rule of the current row.
    void MontaRegraCFOP();
    void ValidaDigitoCFOP();
    QString SQLRegraCFOPBase(bool paraLista);

    // Searches by kind; the chosen row's first column, empty when cancelled.
    QString AbrePesquisa(int Tipo);
    QString ExecutaPesquisa(const QString& SQL, int CampoPadrao, const std::vector<std::pair<QString, Variant>>& Valores = {});
    void cxGrid1DBBandedTableView1Column2PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1Column8PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1Column10PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1Column12PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1Column14PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1CodigoAlmoxarifadoPropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1NotaRemessaPropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick(QObject* Sender);
    // F3 in an edited cell opens that column's search (an NF-e in the mapping mode only).
    void cxGrid1DBBandedTableView1EditKeyDown(ui::TcxGridColumn* Item, ui::TKey& Key);
    // "% Redução" typed in the grid: refused unless the row's ICMS code reduces the base.
    void cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(const Variant& Valor);
    // A material typed in the grid refreshes every matched item (their warehouses and direct
    // application follow the purchase orders).
    void cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate(const Variant& Valor);
    void AtualizaMateriaisItens();

    // Field events of the item table.
    void RxMemoryDataCfopParaValidate(TField* Sender);
    void RxMemoryDataIcmsParaValidate(TField* Sender);
    void RxMemoryDataIcmsParaChange(TField* Sender);
    void RxMemoryDataIpiParaValidate(TField* Sender);
    void RxMemoryDataIpiParaChange(TField* Sender);
    void RxMemoryDataCofinsParaValidate(TField* Sender);
    void RxMemoryDataCofinsParaChange(TField* Sender);
    void RxMemoryDataNotaRemessaValidate(TField* Sender);
    void RxMemoryDataFatorConversaoChange(TField* Sender);
    void RxMemoryDataProdutoParaValidate(TField* Sender);
    void RxMemoryDataProdutoParaChange(TField* Sender);
    void RxMemoryDataUnidadeMaterialValidate(TField* Sender);
    void RxMemoryDataAfterOpen(TDataSet* DataSet);
    void cxGridDBTableView1CustomDrawCell(int Record, ui::TcxCellStyle& Style);

    void AtualizaFatorConversao(const QString& CodigoMaterial, const QString& UnidadeDANFE);
    // The factor the matching of one row's material read last: it asks again for the document's
    // unit, which is the unit it already read when the company buys in that unit, and nothing in
    // between writes conversions. Kept only while that matching runs (ReusoFator).
    struct FatorLido {
        bool ativo = false, lido = false, existe = false;
        double material = 0;
        QString unidade;
        Variant fator;
    };
    FatorLido fatorLido_;
    // Keeps the factors read from its start to its end, and what an enclosing matching kept.
    class ReusoFator {
    public:
        explicit ReusoFator(FatorLido& f) : f_(f), antes_(f) { f_ = FatorLido{true}; }
        ~ReusoFator() { f_ = antes_; }
        ReusoFator(const ReusoFator&) = delete;
        ReusoFator& operator=(const ReusoFator&) = delete;

    private:
        FatorLido& f_;
        FatorLido antes_;
    };
    void GeraDistribuicaoCustoOrdemCompra(double CodigoMaterial);
    void rxmDataProdutoChange();
    void verificaOrdemCompraDireta();
    double retornaQtd(const QString& Unidade, double QtdeConvertida, double Qtde, double CodigoMaterial);

    // --- the save: the invoice, its items, costs, titles and links, the learnt mappings --------
    // Set once the save has drawn the new invoice's key (0 before).
    double SequencialNotaImportada = 0;
    // The client of a return invoice; the supplier is codFornec.
    double CodigoClienteDevolucao = 0;
    // The warehouse of the last item the aggregation visited: distribution rows without one take it.
    double UltimoAlmoxarifado = 0;
    // The document's text as the caller handed it over: the binding adds the elements it reads
    // to the tree, so the tree's text is no longer the document.
    QString TextoDocumentoXML;
    static bool CategoriaObrigaOrdemCompra(const Variant& Categoria);
    // A supplier's product code as its mapping is learnt and looked up: trimmed and in upper case,
    // letters kept ("CX-100" and "KG-100" are two products).
    static QString CodigoProdutoFornecedor(const QString& codigo);
    void verificaUnidadeConvertida();
    void GeraRateioCustoOrdemCompra();
    void GeraRateioCustoMultiCTe();
    void GeraRateioCustoFrete();
    bool VerificaAlmoxarifadoMaterial(double CodigoMaterial, double CodigoAlmoxarifado);
    void validaUnidadeMedida(const QString& Unidade);
    void gravaParametrosCte();
    bool ExisteBOPedidoCartao(double SequencialNota);
    void GravaDocumentosRelacionados(double SequencialNota);
    void GravaXMLNotaEntrada(double SequencialNota);

    // --- the header panels by category, the purchase orders, the titles of a CT-e and the cost
    // distribution of direct-application rows; what the save reads of them -------------------
    ui::TPanel* pnlOrdemCompraBotoes;
    ui::TSpeedButton* b_add_ordem;
    ui::TSpeedButton* b_exclui_ordem;
    ui::TPanel* pnlBoletimBotoes;
    ui::TSpeedButton* btnAdicionaBO;
    ui::TSpeedButton* btnExcluiBO;
    ui::TPanel* pnlOcAnimaisBotoes;
    ui::TSpeedButton* btnAdicionaOcAnimais;
    ui::TSpeedButton* btnExcluiOcAnimais;
    ui::TGroupBox* gbContratoDespesas;
    ui::TEdit* edtContrato;
    ui::TSpeedButton* btnContrato;
    ui::TLabel* txtContrato;
    ui::TEdit* edtParcela;
    ui::TSpeedButton* btnParcela;
    ui::TLabel* txtValor;
    ui::TcxDateEdit* edtDataVencimento;
    ui::TPanel* pnlDistribuicaoBotoes;
    ui::TSpeedButton* BIncluirDistribuicao;
    ui::TSpeedButton* BExcluirDistribuicao;
    // The financial rule of a customer return: "R" refund, "C" compensation, empty when none is
    // chosen or the box is hidden.
    QString RegraFinanceira() const;

    void edt_CategoriaEntradaKeyDown(QObject* Sender, ui::TKey& Key);
    void b_add_ordemClick(QObject* Sender);
    void b_exclui_ordemClick(QObject* Sender);
    void AtualizaMemoOrdemCompra();
    bool UtilizaNovaDevolucaoFinanceira();
    void btnAdicionaBOClick(QObject* Sender);
    void btnExcluiBOClick(QObject* Sender);
    void btnAdicionaOcAnimaisClick(QObject* Sender);
    void btnExcluiOcAnimaisClick(QObject* Sender);
    void btnContratoClick(QObject* Sender);
    void edtContratoExit(QObject* Sender);
    void edtContratoKeyDown(QObject* Sender, ui::TKey& Key);
    void btnParcelaClick(QObject* Sender);
    void edtParcelaExit(QObject* Sender);
    void edtParcelaKeyDown(QObject* Sender, ui::TKey& Key);
    void edtDataVencimentoExit(QObject* Sender);

    void RxMTitulosfornecedorChange(TField* Sender);
    void RxMTitulosNewRecord(TDataSet* DataSet);
    void cxGrid2DBTableView1FornedeorPropertiesButtonClick(QObject* Sender);
    void cxGrid2DBTableView1CustomDrawCell(int Record, ui::TcxCellStyle& Style);

    void RxMemoryDataAfterScroll(TDataSet* DataSet);
    void BIncluirDistribuicaoClick(QObject* Sender);
    void BExcluirDistribuicaoClick(QObject* Sender);
    void RxMDistribuicaoCustoCodigoContaContabilChange(TField* Sender);
    void RxMDistribuicaoCustoCodigoObjetoCustoChange(TField* Sender);
    void cxGrid5DBCodigoContaContabilPropertiesButtonClick(QObject* Sender);
    void cxGrid5DBCodObjetoCustoPropertiesButtonClick(QObject* Sender);
    void RxMDistribuicaoCustoBeforePost(TDataSet* DataSet);

private:
    Variant FSeqCategoriaEntrada;
    std::exception_ptr erroCarga_;
    int contadorTitulos_ = 1;
    void criaTabelas();
    void criaConsultas();
    void criaTela();
    void criaGradeItens();
    void criaPaineis();
    void atualizaDicaPreenchimento();
    void carregaCabecalho();
    bool carregaFornecedor();
    void carregaTransporte();
    void carregaAdiantamentos();
    void propoeTitulosDocumento(double adiantamentos);
    void carregaDocumentosRelacionados();
    void insereDocumentoRelacionado(const QString& chave, const QString& especieNaoEncontrada);

    // The item rows' own queries and events, bound once at creation.
    void criaConsultasItens();
    void ligaEventosItens();
    void editaItem();
    void postaItem();
    QString pesquisaNoCampo(QObject* Sender, int Tipo, const char* campo);
    void pesquisaGravada(QObject* Sender, int Tipo, const char* campo);
    void exigeCodigo(TField* Sender, const QString& sql, const QString& imposto);
    bool pesquisaImpostoLiberada(QObject* Sender) const;
    void associaItemNFe(int indice);
    void numeroDoDocumento(const char* campo, const QString& texto);
    void formatoSTRetido();
    struct CampoRegra {
        int indice;
        const char* campo;
        bool texto;
    };
    void poeRegra(const std::vector<Variant>& regra, std::initializer_list<CampoRegra> campos);
    void ipiDaUltimaEntrada(const QString& cfopMapeado);
    void mapeiaPisCofins();
    void valoresIcmsIpiDocumento();
    void associaFreteCTe();
    int enquadramentoRegra(QString& descricao) const;
    comum::ContextoRegra contextoRegra() const;
    void aplicaRegraICMS();
    void aplicaRegraIPI();
    void aplicaRegraPisCofins();
    void leImpostosICMSNFe(const Ref<IXMLNode>& imposto);
    void abreMapeamento(TQuery* q, const char* parametro, const QString& valor);
    // The lookups of the item rows' events, prepared once for the form.
    ConsultasItens consultasItens_;
    void almoxarifadoEAplicacao();
    bool regraIsenta();
    QString ordensListadas(std::vector<std::pair<QString, Variant>>& valores);

    // The save's own steps, in the order it runs them.
    bool validaAntesDeGravar();
    void gravaNaTransacao();
    void depoisDaGravacao();
    void verificaEntidadeNota();
    void insereNotaEntrada();
    void gravaOrdensCompraAnimais();
    void gravaBoletinsOcorrencia();
    void aprendeMateriaisFornecedor();
    void agregaItens();
    void aprendeConversoesEDePara();
    void gravaItens();
    // The columns of one item row, by tax, and its insert.
    using ColunasItem = std::vector<std::pair<QString, Variant>>;
    void poeIpiItem(TRxMemoryData* w, ColunasItem& v, bool cte, const invoices::Valor& totalNota);
    void poeIcmsItem(TRxMemoryData* w, ColunasItem& v, double material, double item, const invoices::Valor& mercadoria, bool cte,
                     const invoices::Valor& totalNota);
    void poePisCofinsItem(TRxMemoryData* w, ColunasItem& v, bool cte);
    void insereItem(const ColunasItem& v);
    void verificaDistribuicaoCusto();
    void gravaDistribuicaoCusto();
    void gravaOrdensCompraEntregues();
    bool titulosConferem();
    void gravaTitulosPagar();
    // The values of the last item written, which a CT-e's freight parameters take.
    std::vector<std::pair<QString, Variant>> itemGravado_;
    // The per-item statements of the save in progress.
    ConsultasGravacao consultasGravacao_;
    // The panels' own pieces, made and bound once at creation.
    void criaPaineisCategoria();
    void ligaEventosPaineis();
    void ligaEventosTitulos();
    void ligaEventosDistribuicao();
    void limpaContrato();
    double pendenteContrato(double contrato);
    void mostraDistribuicao(bool mostra, const QString& material);
    QString pesquisaContaDistribuicao();
    QString pesquisaObjetoDistribuicao();
};

extern TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* F_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

// Numbers of the document's texts: the decimal point read as the Brazilian decimal comma,
// whatever the workstation's locale. An empty text gives Null; any other unreadable text raises.
Variant NumeroDocumento(const QString& texto);

} // namespace korvel::xml_import
