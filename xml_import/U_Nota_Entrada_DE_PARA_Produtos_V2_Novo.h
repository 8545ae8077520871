#pragma once
// The product-mapping form of the older document versions (NF-e 3.10; CT-e 2.00, and 4.00 from
// the multi-CT-e import): it binds the supplier's document, loads its header, supplier, proposed
// payable titles and the documents a CT-e carries, and, once the entry category is confirmed,
// pairs every item's supplier values ("DE") with the company's ("PARA") from the mappings earlier
// imports taught, the freight parameters of a CT-e or the entry-tax rules.
#include "framework/bases/C_DetailGrid5.h"
#include "platform/core/variant.h"
#include "invoices/valores_decimais.h"
#include "platform/xml/xmldom.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace korvel {
class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TRxMemoryData;
}
namespace korvel::ui {
class TcxDateEdit;
class TcxSpinEdit;
class TcxGrid;
class TcxGridColumn;
class TcxGridDBBandedTableView;
class TcxGridDBTableView;
class TGroupBox;
class TMemo;
}
namespace procNFe_v310 {
class IXMLTNfeProc;
}
namespace procCTe_v200 {
class IXMLCteProc;
}

namespace korvel::xml_import {

namespace comum {
struct ContextoRegra;
struct RelatorioDivergencia;
}

// "NFe" or "CTe": the kind of the document this form's last fill loaded.
extern QString vEspecieXML;

// The texts a tax reader gives, as the document writes them; empty where the variant found does
// not carry the value or no variant was found.
struct TributoLido {
    QString Aliquota, AliquotaST, Base, BaseST, Valor, ValorST, CST;
    // The base reduction of a CT-e's ICMS (ICMS90, ICMSOutraUF): a reduction, not an ST rate.
    QString Reducao;
};

class TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo() override;

    // --- state given by the opener ---------------------------------------------------------------
    QString CNPJEmitente;
    QString nChaveAcesso;
    QString nEspecie; // "NFE" for an NF-e; anything else is a CT-e
    QString UfEmpresa;
    double codigo_fornecedor = 0;
    double CodigoEmpresa = 0;
    // The multi-CT-e import's freight account (as written in the chart) and cost object: a
    // direct-application item the clerk cannot distribute headless is charged to them.
    QString MultiCte_CONTA;
    double MultiCte_OBJETO_CUSTO = 0;
    // Stored for the opener; nothing in the form reads them.
    QString UrlWebService, UsuarioInvoice, SenhaInvoice, ChaveNFe;

    // --- the bound document --------------------------------------------------------------------------
    Ref<IXMLDocument> XMLDocument1;
    Ref<procNFe_v310::IXMLTNfeProc> DocXML;
    Ref<procCTe_v200::IXMLCteProc> DocXMLCTe;
    QString CNPJDestinatario;

    // --- state of the form, as the loading and the matching leave it --------------------------------
    bool ExisteRegraNFE = false;
    QString SQLRegraCFOPNFE;
    bool Confere = false;
    Variant SeqCategoriaEntrada() const { return FSeqCategoriaEntrada; }
    void SetSeqCategoriaEntrada(const Variant& v) { FSeqCategoriaEntrada = v; }
    double CodigoProdutoAux = 0;
    double codFornec = 0;
    double IdEntidade = 0;
    QString UF;
    QString ChaveAcessoNFe;
    QString DataEmissao;
    QString NumeroNota, Serie, Especie;
    QString DespesasAcessorias, ValorTotal, Descontos, TotalProdutos, valorServico, ValorFrete, SubstituicaoICMS;
    QString PlacaTransporte, UFTransportadora;
    QString PesoBruto, PesoLiquido, EspVol;
    QString CstICMS, CstIPI, CstCOFINS, CstPIS;
    QString ValorICMS, ValorICMSST, ValorIPI, ValorIPINota, ValorCOFINS, ValorPIS;
    QString AliquotaICMS, AliquotaICMSST, AliquotaIPI, AliquotaCOFINS, AliquotaPIS;
    QString BaseICMS, BaseICMSST, BaseIPI, BaseCOFINS, BasePIS;
    QString ReducaoICMS;
    int ordemCompraDireta = 0;
    bool geraCustoMedio = false;
    double old_Categoria = 0;
    double calcula_qtd = 0;
    QString cMunicipioOrigem, cMunicipioDestino;
    QString nNF;
    QString EnquadramentoFornecedorDescricao, EnquadramentoClienteDescricao, NaturezaEstabelecimentoDescricao;
    bool vImpostoEntradaAutomatico = false;
    Variant vDataImpostoEntradaAutomatico;
    int EnquadramentoFornecedor = 0, EnquadramentoCliente = 0, NaturezaEstabelecimento = 0;
    int IdClassificacaoFiscal = 0;

    // --- memory tables ---------------------------------------------------------------------------------
    TRxMemoryData* RxMemoryData;
    TRxMemoryData* RxMemoryDataAux;
    TDataSource* DataSource;
    TRxMemoryData* RxMTitulos;
    TDataSource* Ds_Titulos;
    TRxMemoryData* RxMemoryDocRelacionados;
    TDataSource* DS_DocRelacionados;
    TRxMemoryData* RxMDistribuicaoCusto;
    TRxMemoryData* RxMDistribuicaoCustoAux;
    TDataSource* DS_DistribuicaoCusto;
    TRxMemoryData* RxMemoryOrdemCompra;

    // --- queries -----------------------------------------------------------------------------------------
    TQuery* q_CategoriaEntrada;
    TQuery* Q_Almoxarifado;
    TQuery* Q_ParametrosMateriais;
    TQuery* Q_VerificaTransportadora;
    TQuery* Q_BuscaNfe;
    TQuery* Q_Divergencia;
    TQuery* Q_MaterialFornecedor;
    TQuery* Q_NatOperacao;
    TQuery* Q_STIcmsPara;
    TQuery* Q_IPIPara;
    TQuery* Q_PISCofinsPara;
    TQuery* Q_BuscaParametroImport;
    TQuery* Q_parametros_cte;

    // --- header -----------------------------------------------------------------------------------------
    ui::TPanel* pnlCabecalho;
    ui::TLabel* L_Documento;
    ui::TLabel* L_Remetente;
    ui::TLabel* L_Valor;
    ui::TcxDateEdit* edt_DataEmi;
    ui::TcxDateEdit* edt_Data;
    ui::TcxSpinEdit* edt_CategoriaEntrada;
    ui::TSpeedButton* b_Pesquisa;
    ui::TLabel* lblCategoria;
    ui::TLabel* lbPreenchimento;
    ui::TSpeedButton* btnPreview;
    ui::TSpeedButton* btnVisualizaRegrasImpostos;
    ui::TLabel* Label2;
    ui::TMemo* Memo_OrdemCompra;
    ui::TSpeedButton* B_OrdemCompra;
    ui::TSpeedButton* B_LimpaOC;

    // --- item grid and the panels under it -----------------------------------------------------------------
    ui::TcxGrid* cxGrid1;
    ui::TcxGridDBBandedTableView* cxGrid1DBBandedTableView1;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1CfopDe;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1CfopPara;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1IcmsDe;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1IcmsPara;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1AliquotaIcms;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1IpiDe;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1IpiPara;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1AliquotaIPI;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1CofinsDe;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1CofinsPara;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1AliquotaPis;
    ui::TcxGridColumn* cxGrid1DBBandedTableView1AliquotaCofins;
    ui::TPanel* pnlPaineis;
    ui::TGroupBox* grpTituloPagar;
    ui::TPanel* pTituloPagar;
    ui::TSpeedButton* sbInserirTitulo;
    ui::TSpeedButton* sbExcluirTitulo;
    ui::TcxGrid* cxGrid2;
    ui::TcxGridDBTableView* cxGrid2DBTableView1;
    ui::TGroupBox* GBDistribuicao;
    ui::TPanel* pnlDistribuicaoBotoes;
    ui::TSpeedButton* BIncluirDistribuicao;
    ui::TSpeedButton* BExcluirDistribuicao;
    ui::TcxGrid* cxGrid5;
    ui::TcxGridDBTableView* cxGrid5DBTableView1;
    ui::TGroupBox* grpDocReferenciados;
    ui::TcxGrid* cxGrid3;
    ui::TcxGridDBTableView* cxGridDBTableView1;

    // --- what the openers call, in their order -------------------------------------------------------
    // Shows the form modally; a fill that stops (an issuer not registered, an unreadable number)
    // closes it and reaches the opener.
    int ShowModal();
    // Binds the document held in XMLDocument1: "NFE" as an NF-e 3.10, anything else as a CT-e.
    void ExecutaWS(const QString& sEspecie);
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    void edt_CategoriaEntradaExit(QObject* Sender);
    void B_GravaClick(QObject* Sender);

    // --- the form's own events and steps -------------------------------------------------------------
    void HabilitaDesabilitaImpostoEntradaAutomatico();
    void AtualizaColunasImpostoEntradaAutomatico();
    void CarregaDadosNotaFiscal();
    void edt_CategoriaEntradaChange(QObject* Sender);
    void edt_CategoriaEntradaKeyDown(QObject* Sender, ui::TKey& Key);
    void edt_DataPropertiesChange(QObject* Sender);
    void edt_DataPropertiesEditValueChanged(QObject* Sender);
    void RxMemoryDataNewRecord(TDataSet* DataSet);
    void RxMemoryDataAfterOpen(TDataSet* DataSet);
    void RxMemoryDataAfterScroll(TDataSet* DataSet);
    void cxGrid1DBBandedTableView1EditKeyDown(ui::TcxGridColumn* Item, ui::TKey& Key);
    void B_NovoClick(QObject* Sender);
    void CarregaOrdensCompraXML();
    QString RetornaNumeroOrdemCompra(const QString& Ordem);

    // --- the item matching -----------------------------------------------------------------------------
    virtual void buscaDeParaCategoria();
    void MontaRegraCFOP();
    void ValidaDigitoCFOP();

    // --- the tax readers: each clears its outputs, then the first variant present gives its texts --------
    // `layout200`: the item is of an NF-e 2.00, whose ICMS40 names its relieved value vICMS.
    static TributoLido RetornaImpostoICMS(const Ref<IXMLNode>& ICMS, bool layout200 = false);
    static TributoLido RetornaImpostoICMSCTe(const Ref<IXMLNode>& imp);
    static TributoLido RetornaImpostoIPI(const Ref<IXMLNode>& IPI);
    static TributoLido RetornaImpostoPIS(const Ref<IXMLNode>& PIS);
    static TributoLido RetornaImpostoCOFINS(const Ref<IXMLNode>& COFINS);

    // --- the item fields' checks that the matching's writes go through ---------------------------------
    void RxMemoryDataProdutoParaChange(TField* Sender);
    void RxMemoryDataCfopParaValidate(TField* Sender);
    void RxMemoryDataIcmsParaValidate(TField* Sender);
    void RxMemoryDataIpiParaValidate(TField* Sender);
    void RxMemoryDataCofinsParaValidate(TField* Sender);
    void RxMemoryDataIcmsParaChange(TField* Sender);
    void RxMemoryDataIpiParaChange(TField* Sender);
    void RxMemoryDataCofinsParaChange(TField* Sender);
    void RxMemoryDataFatorConversaoChange(TField* Sender);
    void AtualizaFatorConversao(const QString& CodigoMaterial, const QString& UnidadeDANFE);
    void atualizaDadosMateriais();
    void RxMTitulosfornecedorChange(TField* Sender);

    // --- the payable titles of a CT-e ----------------------------------------------------------------
    void geraTitulosAutomaticos();
    void sbInserirTituloClick(QObject* Sender);
    void sbExcluirTituloClick(QObject* Sender);
    void Adiciona1Click(QObject* Sender);
    void Exclui1Click(QObject* Sender);
    void cxGrid2DBTableView1FornedeorPropertiesButtonClick(QObject* Sender);
    // The code chosen in the search of that kind; empty when the clerk cancels.
    QString retornaPesquisa(int tipo);

    // --- the cost distribution of a direct-application item -------------------------------------------
    void BIncluirDistribuicaoClick(QObject* Sender);
    void BExcluirDistribuicaoClick(QObject* Sender);
    void RxMDistribuicaoCustoCodigoContaContabilChange(TField* Sender);
    void RxMDistribuicaoCustoCodigoObjetoCustoChange(TField* Sender);
    void RxMDistribuicaoCustoBeforePost(TDataSet* DataSet);
    void RxMDistribuicaoCustoAfterOpen(TDataSet* DataSet);

    // --- the searches and the grid's buttons ----------------------------------------------------------
    Variant abrePesquisa(const QString& SQL, const std::vector<std::pair<QString, Variant>>& valores);
    void cxGrid1DBBandedTableView1Column2PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1Column8PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1Column10PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1Column12PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1Column14PropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick(QObject* Sender);
    void cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate(const Variant& Valor);
    void b_PesquisaClick(QObject* Sender);
    void btnVisualizaRegrasImpostosClick(QObject* Sender);

    // The divergence report's header before it prints: the logo once, the user every time.
    void ppRDivergenciaBeforePrint();
    // "&DANFE": the manager's PDF of the document, downloaded and opened.
    void btnPreviewClick(QObject* Sender);

    // --- the purchase orders linked to an NF-e and what they propose ------------------------------------
    void B_OrdemCompraClick(QObject* Sender);
    void B_LimpaOCClick(QObject* Sender);
    void cxGrid1DBBandedTableView1CodigoAlmoxarifadoPropertiesButtonClick(QObject* Sender);
    // 1 when the linked orders are direct-application orders; orders of both kinds are refused.
    void verificaOrdemCompraDireta();
    void propoeDistribuicaoCustoMaterial(double material);
    void propoeDistribuicaoCusto();
    void cxGrid5DBCodigoContaContabilPropertiesButtonClick(QObject* Sender);
    void cxGrid5DBCodObjetoCustoPropertiesButtonClick(QObject* Sender);

    // --- the save ("&Importar") ----------------------------------------------------------------------
    // A supplier's product code as it is learnt and looked up: trimmed and in upper case.
    static QString CodigoProdutoFornecedor(const QString& codigo) { return codigo.trimmed().toUpper(); }
    // The key of the invoice the save wrote (0 before it drew one).
    double SequencialNotaImportada = 0;
    double CodigoClienteDevolucao = 0;
    // The warehouse of the last grouped item: a distribution row without one takes it.
    double UltimoAlmoxarifado = 0;
    // The document's text as the opener handed it over, stored with the invoice.
    QString TextoDocumentoXML;
    ui::TPanel* pnlGerandoNota = nullptr;
    bool verificaAlmoxarifadoMaterial(double material, double almoxarifado);
    void validaUnidadeMedida(const QString& unidade);
    double retornaQtd(const QString& unidade, double material, double quantidade, double quantidadeConvertida);
    void gravaXMLNotaEntrada(double nota);
    void posicionaNotaImportada(double nota);

    // --- what the save writes besides the invoice's own rows -----------------------------------------
    using ValoresItem = std::vector<std::pair<QString, Variant>>;
    void gravaDocumentosRelacionados(double nota);
    // The freight parameter of one CT-e component, learnt from the item written for it.
    void gravaParametrosCte(const QString& descricao, const ValoresItem& item);
    // The unit values of the items of the invoice given, valued on that invoice's header.
    void atualizaDadosCustoMedioUnitario(double nota);

protected:
    // One item of the new invoice: the grid rows of one material folded together.
    struct ItemAgrupado {
        Variant idItem;
        QString material, descricao;
        Variant fator, quantidadeCompra, regraIcms, regraIpi, regraPisCofins;
        int aplicacaoDireta = 0;
        invoices::Valor valor, quantidade, convertida, frete;
        double almoxarifado = 0;
        QString unidadeMedida, unidadeMaterial, unidadeEstoque, cfop, icms, ipi, cofins;
        invoices::Valor aliquotaIpi, aliquotaPis, aliquotaCofins, aliquotaIcms, aliquotaIcmsST;
        invoices::Valor reducaoIcms, baseIcmsST, valorIcmsST, baseIpi, valorIpi, basePis, baseCofins, valorPis, valorCofins, baseIcms,
            valorIcms, desconto, despesas;
        // The document's names of the rows folded in: each CT-e component teaches its own parameter.
        QStringList descricoesDocumento;
        invoices::Valor unitario() const { return quantidade > invoices::Valor() ? valor / quantidade : invoices::Valor(); }
    };
    // The oldest layouts' form is this form with its differences: it builds on it with the flag set.
    struct Versao1 {};
    TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* owner, Versao1);
    const bool versao1_ = false;
    // The oldest form keeps the document's IPI total in ValorIPI; an item's IPI is read into this text.
    QString ValorIPIItem;
    QString& textoIPIItem() { return versao1_ ? ValorIPIItem : ValorIPI; }
    // What the save's and the grid's refusals start with: this form names the document, the
    // oldest one does not.
    virtual QString prefixoMensagem() const { return nNF + QStringLiteral(" - "); }
    // The supplier of the titles the form proposes, and the CT-e's infCte they are read from.
    virtual double fornecedorTitulos() const;
    virtual Ref<IXMLNode> infCteDocumento() const;
    // The document's freight mode (transp/modFrete) for the header.
    virtual QString modalidadeFrete() const;
    // One item row from an NF-e det, or one from a CT-e component, of either binding.
    template <class Det>
    void associaItemNFe(const Det& det);
    template <class InfCte>
    void associaComponenteCTe(const InfCte& inf, int indice, int componentes);
    void associaParametroCTe(const QString& cfop, const Ref<IXMLNode>& imp);
    void associaSemParametroCTe(const QString& descricao, const QString& cfop, const Ref<IXMLNode>& imp);
    // The proposed titles from the document's infNFe (duplicates) or infCte (bill), each carrying the
    // supplier given.
    void carregaTitulos(const Ref<IXMLNode>& infDocumento, double fornecedor, bool esvaziaDocumentos);
    // A CT-e's carried documents: paper invoices (infNF) among the children of `notas`, NF-e (infNFe)
    // among those of `nfes`.
    void carregaDocumentosRelacionados(const Ref<IXMLNode>& notas, const Ref<IXMLNode>& nfes);
    // An item of the new invoice with the columns given; `liberado` fills the five release flags.
    void insereItemEntrada(const ValoresItem& v, int liberado);
    // What both layouts' saves write alike for an item, each in its place among the columns: the
    // row's tax bases, values, discount and expenses summed into the item; the item's first
    // columns (keys, quantities and values; the entry unit and its quantity the form's own); its
    // ICMS columns once the form has set its CT-e share of the ICMS.
    static void somaTributos(ItemAgrupado& g, TDataSet* linha);
    // The row's company codes (CFOP, ICMS, IPI, PIS/COFINS) with its document and material units,
    // and its rates, into the item.
    static void leCodigosEUnidades(ItemAgrupado& g, TDataSet* linha);
    static void leAliquotas(ItemAgrupado& g, TDataSet* linha);
    void colunasIniciaisItem(ValoresItem& v, const ItemAgrupado& g, const Variant& sequencial, double material,
                             const QString& unidadeEntrada, const Variant& quantidadeUnidade) const;
    void colunasIcms(ValoresItem& v, const ItemAgrupado& g, bool creditado, bool substituicao);
    // Its ICMS-ST columns (the base as the form takes it) and its IPI and PIS/COFINS codes.
    static void colunasIcmsSTECodigos(ValoresItem& v, const ItemAgrupado& g, const Variant& baseIcmsST);

    Variant FSeqCategoriaEntrada;
    // The divergence report ("&Imprimir Divergencias"), made the first time it is asked for.
    std::shared_ptr<comum::RelatorioDivergencia> relatorioDivergencia_;
    std::exception_ptr erroCarga_;
    // The titles as proposed last; the clerk's own changes since are not lost without asking.
    bool propondoTitulos_ = false;
    bool titulosAlterados_ = false;
    void ligaEventosTitulos();
    void ligaPesquisas();
    void ligaDistribuicao();
    void ligaOrdemCompra();
    void aplicacaoEAlmoxarifado(const QString& material, bool todasAsLinhas);
    void rateioDasOrdens(double material, bool direta);
    void refrescaLinha(bool todasAsLinhas);
    // The save's own steps, in their order.
    void validaEditores();
    void gravaNaTransacao();
    void confereLinhas();
    void confereDistribuicao();
    // The titles' sum against the invoice's total, both rounded to `casas` decimals.
    void confereTitulos(int casas = 0);
    void verificaEntidadeNota();
    void insereNotaEntrada();
    // A check of the save: its message (kept for the import's error), then the silent end.
    [[noreturn]] void recusa(const QString& mensagem, const QString& titulo = QStringLiteral("Informação"));
    [[noreturn]] void recusaDialogo(const QString& mensagem, int tipo);
    QString ultimaRecusa_;
    void gravaItensDoDocumento();
    void aprendeMateriaisFornecedor();
    std::vector<ItemAgrupado> agrupaItens();
    void aprendeConversoesEDePara();
    void gravaItens(std::vector<ItemAgrupado>& itens);
    void gravaDistribuicaoCusto();
    void gravaOrdensCompraEntregues();
    void gravaTitulosPagar();
    void depoisDaGravacao(bool transacaoPropria);
    void gravaCodigo(const char* campo, int tipo, QObject* Sender);
    void criaTabelas();
    void criaConsultas();
    void criaTela();
    void criaGradeItens();
    void criaPaineis();
    void ligaEventos();
    void atualizaDicaPreenchimento();
    void carregaCabecalho();
    void carregaFornecedor();
    void carregaTransporte();
    void carregaTitulos();
    void insereTitulo(const Variant& valor, const QString& numero, const Variant& vencimento, int aprovado, int& sequencia,
                      double fornecedor);
    void carregaDocumentosRelacionados();
    void leImpostoICMS(const TributoLido& t);
    void leImpostoIPI(const TributoLido& t);
    void leImpostoPIS(const TributoLido& t);
    void leImpostoCOFINS(const TributoLido& t);
    void abreMapeamento(TQuery* q, const char* parametro, const QString& valor);
    void aplicaRegraICMS(bool nfe);
    void aplicaRegraIPI();
    void aplicaRegraPisCofins();
    // What an NF-e item and a CT-e component row do alike: a document text into a row field, the
    // CFOP's mapping and the ICMS read, the document's ICMS and IPI values, a rule's values.
    TField* campoItem(const char* nome) const;
    void poeTextoDocumento(TField* campo, const QString& texto);
    void mapeiaCfopLeIcms(const QString& cfop, const TributoLido& icms);
    void valoresIcmsIpiDocumento(bool comReducao);
    void aplicaRegrasCTe();
    struct CampoRegra {
        int indice;
        const char* campo;
        bool codigo; // a code's checks may store the row: it is put back in edition after it
    };
    void poeRegra(const std::vector<Variant>& regra, const char* id, const std::vector<CampoRegra>& campos);
    comum::ContextoRegra contextoRegra() const;
    void editaItem();
    void postaItem();
    void refrescaMaterial();
    QString candidatasCfop();

private:
    TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* owner, bool versao1);
};

extern TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo* F_Nota_Entrada_DE_PARA_Produtos_V2_Novo;

} // namespace korvel::xml_import
