#pragma once
// The incoming-invoice browse form: the list of invoices of the companies the user may see,
// filtered by company, entry period and status, and the owner of the invoice dataset that the
// detail form and the import forms edit; its dataset events carry the invoice header rules.
#include "framework/bases/C_EntryGrid2.h"
#include "platform/core/variant.h"
#include <optional>
#include <utility>
#include <vector>

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
class TStoredProc;
class TUpdateSQL;
}
namespace korvel::lang {
class TsiLang;
}
namespace korvel::dotmatrix {
class TRDprint;
}
namespace korvel::framework {
class TPrintDialog;
}
namespace korvel::ui {
class TcxDateEdit;
class TcxGrid;
class TMenuItem;
class TProgressBar;
class TRichEdit;
class TcxGridColumn;
class TcxGridDBBandedTableView;
struct TcxCellStyle;
class TDBLookupComboBox;
}

namespace korvel::invoices {

class MapeamentoXml;

class TF_Nota_Entrada_Detalhe_Novo;

// One invoice of a chain of complements.
struct TRetornoNFOrigem {
    Variant codigo_empresa;
    Variant sequencial_nota_entrada;
    Variant cod_cli_for;
    int devolucao = 0;
    Variant Nota_Entrada;
    QString Serie;
    Variant Nota_Complemento;
    QString Serie_Complemento;
};

// Set while the multi-CT-e import drives the mapping forms.
extern bool vImportacaoMultiCTe;
// Set when the automatic close of the last imported invoice failed (the invoice stays open).
extern bool vImportacaoComInconsistencia;

// Raises one of the two import flags for the length of a call that drives the invoice forms
// without a clerk, and lowers it again however the call ends, so that a later manual save does
// not take the import's paths.
class TFlagImportacao {
public:
    explicit TFlagImportacao(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagImportacao() { flag_ = false; }
    TFlagImportacao(const TFlagImportacao&) = delete;
    TFlagImportacao& operator=(const TFlagImportacao&) = delete;

private:
    bool& flag_;
};

class TF_Nota_Entrada_Novo : public framework::TF_EntryGrid2 {
    Q_OBJECT
    // The print layouts read the rural property chosen for the print through their owner.
    Q_PROPERTY(double id_propriedade MEMBER id_propriedade)
public:
    explicit TF_Nota_Entrada_Novo(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_Novo() override;

    // Datasets.
    TQuery* Q_Nota_Entrada;
    TUpdateSQL* Upd_Nota_Entrada;
    TDataSource* DS_Nota_Entrada;
    TQuery* Q_Empresa;
    TDataSource* DSEmpresa;
    TQuery* Q_NotaEntradaParametro;
    TQuery* Q_ConfigKorvel;
    TQuery* qryFluxoEntrada;
    TStoredProc* SP_DESCRICAO_SITUACAO_TELAS;
    TQuery* Q_BuscaNFOrigem;
    TQuery* Q_TitulosAbertos;
    TQuery* Q_BoletimOcorrenciaDev;

    // Search line above the tabs.
    ui::TPanel* pnPesquisa;
    ui::TComboBox* ComboCampo;
    ui::TComboBox* ComboOperador;
    ui::TEdit* Word_Search;
    ui::TLabel* lblEmitente;
    ui::TSpeedButton* btnPesquisaEmitente;
    ui::TSpeedButton* btnLocaliza;

    // Tabs.
    ui::TPageControl* pgPrincipal;
    ui::TTabSheet* tsNotasEntrada;
    ui::TTabSheet* tsImportacaoXML;
    ui::TTabSheet* tsMultiCTe;

    // The list tab: company, period and status boxes over the grid.
    ui::TPanel* pnFiltroNotas;
    ui::TLabel* lblEmpresa;
    ui::TDBLookupComboBox* Combo_Empresa;
    ui::TLabel* lblPeriodo;
    ui::TcxDateEdit* edtDataInicial;
    ui::TcxDateEdit* edtDataFinal;
    ui::TCheckBox* CkbAbertas;
    ui::TCheckBox* CkbAdvertencia;
    ui::TCheckBox* CkbDivergentes;
    ui::TCheckBox* CkbCanceladas;
    ui::TCheckBox* CkbDenegadas;
    ui::TCheckBox* CkbFechadas;
    ui::TCheckBox* ChkAgAnalise;
    ui::TCheckBox* ChkAnalisado;
    ui::TcxGrid* grd_NotasEntrada;
    ui::TcxGridDBBandedTableView* view_NotasEntrada;

    lang::TsiLang* siLang_F_Nota_Entrada_Novo;
    ui::TMenuItem* ImportaXML1;

    // The import tab: documents collected for the company, their log and the manifestation.
    TQuery* Q_ImportaXML;
    TUpdateSQL* UpImportaXML;
    TDataSource* DS;
    TQuery* Q_ParametrosEDoc;
    TQuery* Q_ConsultaNota;
    TQuery* Q_ResultadoCiencia;
    ui::TPanel* pnFiltroImportacao;
    ui::TLabel* lblPeriodoEmissao;
    ui::TcxDateEdit* edtEmissaoInicial;
    ui::TcxDateEdit* edtEmissaoFinal;
    ui::TCheckBox* cbExibiDocumentosImportacaoXmllgnorada;
    ui::TSpeedButton* b_importa_nota;
    ui::TSpeedButton* b_mde;
    ui::TSpeedButton* b_SelecionarTodos;
    ui::TSpeedButton* b_DesmarcarTodos;
    ui::TSpeedButton* b_InverterSelecao;
    ui::TSpeedButton* btnIgnorarImportacao;
    ui::TSpeedButton* btnDesfazerIgnorarImportacao;
    ui::TSpeedButton* btnForcarDownloadXML;
    ui::TSpeedButton* btnExportaExcel;
    ui::TSpeedButton* cxButton2;
    ui::TLabel* lbPendente;
    ui::TLabel* lbManifestado;
    ui::TLabel* lbManifestadoConfirmado;
    ui::TLabel* lbDesconhecimento;
    ui::TLabel* lbXmlBaixado;
    ui::TcxGrid* grd_ImportacaoXml;
    ui::TcxGridDBBandedTableView* view_ImportacaoXml;
    ui::TRichEdit* redtResultado;
    ui::TProgressBar* ProgressBar1;
    QString ServerURL;
    QString e_delimitador;
    Variant codEmpresa;

    // The multi-CT-e tab.
    TQuery* Q_MultiCTE;
    TUpdateSQL* UpMultiCTE;
    TDataSource* DS_MultiCTE;
    TQuery* Q_ParametroMultiCte;
    ui::TPanel* pnFiltroMultiCTe;
    ui::TLabel* lblPeriodoEmissaoMultiCTe;
    ui::TcxDateEdit* edtEmissaoInicialMultiCTe;
    ui::TcxDateEdit* edtEmissaoFinalMultiCTe;
    ui::TSpeedButton* btnImportarMultiCTE;
    ui::TSpeedButton* btnPosicinarInconcistencia;
    ui::TcxGrid* grd_MultiCTE;
    ui::TcxGridDBBandedTableView* view_MultiCTE;
    ui::TPanel* pnlGerandoNota;
    Variant id_categoria_MultiCTe;

    // The detail form, created once with this form.
    TF_Nota_Entrada_Detalhe_Novo* F_Detalhe = nullptr;

    // State read by the detail form and the import forms.
    bool vAtivaCadNotaEntrada = false;
    QString SQLOriginalNotaEntrada;
    QString SQLOriginalImportaXML;
    QString SQLOriginalMultiCTE;
    bool vLimpaMemo = false;
    QString vCalculoFaturamento;
    QString vFluxoEntrada;
    QString v_numero_titulo;
    bool v_AprovacaoTituloPagar = false;
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int tipo_emissor = 0;

    // Handlers.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void pgPrincipalChange(QObject* Sender);
    void btnLocalizaClick(QObject* Sender);
    void Combo_EmpresaCloseUp(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void B_AlteraClick(QObject* Sender);
    void B_ExcluiClick(QObject* Sender);
    void view_NotasEntradaDblClick(QObject* Sender);
    void view_NotasEntradaCustomDrawCell(int Record, ui::TcxGridColumn* Item, ui::TcxCellStyle& Style);

    // Dataset events.
    void Q_Nota_EntradaBeforeOpen(TDataSet* DataSet);
    void Q_Nota_EntradaAfterOpen(TDataSet* DataSet);
    void Q_Nota_EntradaAfterInsert(TDataSet* DataSet);
    void Q_Nota_EntradaBeforePost(TDataSet* DataSet);
    // The header's save checks, in groups of its rules (U_Nota_Entrada_Novo_Registro.cpp).
    struct GravacaoNota;
    void verificaOrigemDaNota(GravacaoNota& g);
    void verificaParceirosDaNota(GravacaoNota& g);
    void verificaChaveDaNota(GravacaoNota& g);
    void verificaRecepcaoENumeroDaNota(GravacaoNota& g);
    void verificaRestricoesDaNota(GravacaoNota& g);
    void Q_Nota_EntradaAfterPost(TDataSet* DataSet);
    void Q_Nota_EntradaBeforeDelete(TDataSet* DataSet);

    void Q_Nota_EntradaAfterScroll(TDataSet* DataSet);

    // The list's parts, as the constructor builds them.
    void criaConsultasLista();
    void criaLinhaPesquisa();
    void criaFiltroNotas();
    void criaGradeNotas();

    // The import tab.
    void criaConsultasImportacaoXml();
    void criaFiltroImportacaoXml();
    void criaGradeImportacaoXml();
    void criaAbaImportacaoXml();
    void recarregaImportacaoXml(bool porControle);
    void Q_ImportaXMLBeforeOpen(TDataSet* DataSet);
    void Q_ImportaXMLAfterScroll(TDataSet* DataSet);
    void Q_ParametrosEDocBeforeOpen(TDataSet* DataSet);
    void view_ImportacaoXmlCustomDrawCell(int Record, ui::TcxGridColumn* Item, ui::TcxCellStyle& Style);
    void view_ImportacaoXmlCheckPropertiesEditValueChanged(QObject* Sender);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void btnExportaExcelClick(QObject* Sender);
    void cbExibiDocumentosImportacaoXmllgnoradaClick(QObject* Sender);
    void b_importa_notaClick(QObject* Sender);
    void ImportaDocumentoXML(const Variant& empresa, const QString& chave, const QString& especie, const Variant& numero);
    // The document's layout version; a GTVe document is marked on its collected row (that of the
    // import list's current row when no key is given) and the action ends.
    QString VersaoDocumentoXML(const QString& xml, const QString& especie, const QString& chave = QString());
    void ImportaCTeXML(const QString& xml, const QString& especie);
    // The mapping form of the current versions with the document's text, not yet bound.
    MapeamentoXml* criaFormMapeamento(const QString& xml);
    int QuantidadeAutorizadasMarcadas();
    int QuantidadeMarcadas();
    void MensagemSituacaoNota(const QString& texto, bool dialogo);
    void btnIgnorarImportacaoClick(QObject* Sender);
    void btnDesfazerIgnorarImportacaoClick(QObject* Sender);
    void btnForcarDownloadXMLClick(QObject* Sender);
    void cxButton2Click(QObject* Sender);
    void ConectaManagerEDoc();
    void AdicionaResultado(const QString& texto, const QColor& cor, bool negrito = false);

    // Recipient manifestation.
    void b_mdeClick(QObject* Sender);
    void EnviaManifestacao(const QStringList& chaves, int evento, const QString& especie, const QString& justificativa);
    void cxEditRepository1ButtonItem1PropertiesButtonClick(ui::TcxGridColumn* Sender, int Record);

    // The multi-CT-e tab.
    void criaAbaMultiCte();
    void recarregaMultiCte();
    void btnImportarMultiCTEClick(QObject* Sender);
    void ImportaMultiCTe(const Variant& empresa, const QString& chave, const Variant& numero);
    void GravaLogErroMultiCTE(const QString& FProtocoloIntegracao, const QString& FMessage);
    void NotificarErroMultiCTE(QObject* Sender, const std::exception& E);
    void view_MultiCTEDblClick(QObject* Sender);

    // The search line.
    void ligaPesquisa();
    bool AplicaPesquisa(TQuery* Query, int Aba);
    void ComboCampoCloseUp(QObject* Sender);
    void ComboOperadorCloseUp(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void Word_SearchExit(QObject* Sender);
    void Word_SearchKeyDown(QObject* Sender, ui::TKey& Key);
    void btnPesquisaEmitenteClick(QObject* Sender);
    void btnPosicinarInconcistenciaClick(QObject* Sender);
    bool PesquisaPorChave() const;

    // The first invoice of the chain of complements that starts at NF.
    TRetornoNFOrigem BuscaNFOrigem(const TRetornoNFOrigem& NF);
    // The row's fiscal model is electronic and the detail form's access-key edit is enabled.
    bool ExigeChaveAcesso();

    // The font colour of each status box, by the invoice status it stands for.
    QColor CorSituacao(const QString& situacao) const;

    // --- invoice actions, print and export (U_Nota_Entrada_Novo_Acoes.cpp) ---------------------
    ui::TSpeedButton* BtneDoc = nullptr;
    ui::TMenuItem* eDoc1 = nullptr;
    ui::TSpeedButton* btn_ExportaExcelNotaEntrada = nullptr;
    ui::TSpeedButton* b_imprime_nota = nullptr;
    ui::TMenuItem* ImprimeNota1 = nullptr;
    // The material receipt after a supervisor's confirmation and the single-invoice report.
    ui::TSpeedButton* b_recibo = nullptr;
    ui::TMenuItem* Recibo1 = nullptr;
    ui::TSpeedButton* BtnImprime1 = nullptr;
    ui::TMenuItem* NotaEntradaUnica1 = nullptr;
    dotmatrix::TRDprint* RDprint = nullptr;
    framework::TPrintDialog* PrintDialog1 = nullptr;
    // The rural property chosen in the pre-print dialog for the current print, 0 for none.
    double id_propriedade = 0;
    void BtneDocClick(QObject* Sender);
    void b_cancela_notaClick(QObject* Sender);
    void b_imprime_notaClick(QObject* Sender);
    void b_reciboClick(QObject* Sender);
    void BtnImprime1Click(QObject* Sender);
    void btn_ExportaExcelNotaEntradaClick(QObject* Sender);

    // While an import has the list on its new invoice alone, the list's own filter, given back
    // to the closed list `q` before the detail form reopens it as it closes: the one reopening
    // then shows the clerk's list, and the import's end only finds his invoice on it.
    void DevolveFiltroDaLista(TQuery* q);

private:
    // The list as the clerk had it when an import began: its parameters, whether it was open,
    // the invoice it stood on, and whether the detail form's reopening has given it back.
    struct FiltroDaLista {
        std::vector<std::pair<QString, Variant>> parametros;
        bool aberta = false;
        Variant atual;
        bool devolvido = false;
    };
    std::optional<FiltroDaLista> filtroGuardado_;
    void guardaFiltroDaLista();
    void restauraFiltroDaLista();
    // The date columns' own width.
    static constexpr int kLarguraColunaData = 84;
    void ajustaColunasData();
    void criaAcoes();
    void recarregaNotas();
    void abreEmpresas();
    void posicionaEmpresa(const Variant& codigo);
    Variant empresaSelecionada() const;
    void recarregaParametros();
    void leParametrosNFe(const Variant& empresa);
    // The key warning last shown while the detail form was off screen: an import's close saves
    // the invoice many times, and the clerk is told once.
    QString avisoChaveMostrado_;
};

extern TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo;

} // namespace korvel::invoices
