#pragma once
// The payable detail form: the record-edit form of one title, bound to the title dataset of the
// payables browse form. One class; its sources are split by concern (creation and controls,
// opening and control state).
#include "framework/bases/C_DetailGrid2.h"
#include "platform/core/variant.h"

#include <QColor>

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;
}
namespace korvel::report {
class TppReport;
class TQRLabel;
class TQRDBText;
class TQRImage;
}
namespace korvel::ui {
class TColumn;
class TcxGridTableView;
class TDBGrid;
class TMenuItem;
class TEdit;
class TDBDateEdit;
class TDBEdit;
class TDBComboBox;
class TDBMemo;
class TDBRadioGroup;
class TDBText;
class TcxGrid;
}

namespace korvel::payables {

class TF_Titulo_Pagar;
class TF_Titulo_Pagar_Detalhe_Modalidade;

class TF_Titulo_Pagar_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_Detalhe(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar_Detalhe() override;

    // The browse form that owns the title dataset.
    TF_Titulo_Pagar* Browse = nullptr;

    // Header.
    ui::TPanel* Panel1;
    ui::TDBRadioGroup* RG_Origem;
    ui::TDBEdit* DBEdit13;
    ui::TSpeedButton* B_Local;
    ui::TDBEdit* DBEdit20;
    ui::TSpeedButton* b_Empresa;
    ui::TDBEdit* DBEdit15;
    ui::TSpeedButton* B_Especie;
    ui::TDBEdit* DBEdit1;
    ui::TDBEdit* DBEdit2;
    ui::TSpeedButton* b_Fornecedor;
    ui::TDBText* DBText1;
    ui::TDBEdit* DBEdit18;
    ui::TSpeedButton* B_Contrato;
    ui::TDBEdit* dbdtDocumento;
    ui::TSpeedButton* b_Matricula;
    ui::TLabel* Label6;
    ui::TDBDateEdit* DBDateEdit1;
    ui::TDBDateEdit* DBDateEdit2;
    ui::TDBDateEdit* DBDateEdit3;
    ui::TDBDateEdit* DBDateEdit4;
    ui::TDBEdit* DBEdit4;
    ui::TSpeedButton* b_indice;
    ui::TDBEdit* DBEdit7;
    ui::TLabel* Label32;
    ui::TLabel* Label45;
    ui::TDBText* DBTextCotacao;
    ui::TLabel* lblOrdemVenda;
    ui::TPanel* pnlOrdemVenda;
    ui::TPanel* pnlFechamentoCambio;

    // Pages.
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;   // Documento
    ui::TTabSheet* TabSheet2;   // Distribuição Financeira
    ui::TTabSheet* TabSheet3;   // Modalidade Pagamento
    ui::TTabSheet* TabSheet4;   // Pagamentos
    ui::TTabSheet* TabSheet5;   // Ocorrências
    ui::TTabSheet* TabSheet6;   // Nota Entrada / Compensação
    ui::TTabSheet* TabSheet7;   // Histórico Cancelamento PagFor
    ui::TTabSheet* TabSheetAprovacao;
    ui::TTabSheet* TabSheetConversao;
    ui::TTabSheet* TabSheetAdiantamento;
    ui::TTabSheet* TabSheetAnexos;
    ui::TTabSheet* TabSheetObservacao;
    ui::TTabSheet* TabSheetObservacaoPagEletronico;
    ui::TPageControl* PageControlObservacao;
    ui::TDBEdit* DBEdit8;
    ui::TDBEdit* dbMultaPerc;
    ui::TDBEdit* DBEdit9;
    ui::TDBEdit* dbMoraPerc;
    ui::TDBEdit* DBEdit12;
    ui::TDBEdit* DBEdit14;
    ui::TDBEdit* DBEdit16;
    ui::TDBEdit* AdrockDBCalcEdit4;
    ui::TDBComboBox* DBComboBox1;
    ui::TDBEdit* DBEdit10;
    ui::TSpeedButton* b_Banco;
    ui::TDBEdit* DBEdit11;
    ui::TDBEdit* dbEdtTaxaBoleto;
    ui::TDBMemo* edmObservacao;
    ui::TDBMemo* edmObservacaoPagEletronico;
    ui::TSpeedButton* b_adiciona;
    ui::TSpeedButton* b_modifica;
    ui::TSpeedButton* b_exclui;
    ui::TSpeedButton* SpeedButton1;
    ui::TSpeedButton* SpeedButton2;
    ui::TSpeedButton* SpeedButton3;
    ui::TSpeedButton* b_add_ocorrencia;
    ui::TSpeedButton* b_del_ocorrencia;
    ui::TcxGrid* cxGridAnexos;
    ui::TPanel* Panel12;
    ui::TPanel* p_Total;
    ui::TGroupBox* gbTipoBaixa;
    ui::TGroupBox* gbNotaEntrada;
    ui::TPanel* pLegenda;
    ui::TPanel* pMoedaNacional;
    ui::TPanel* pCotacao;
    ui::TPanel* pMoedaEstrangeira;
    ui::TSpeedButton* b_parcela;
    ui::TSpeedButton* b_imprimir;
    ui::TToolButton* ToolButton1;
    QString legendaTerceiraColunaCusto;

    // Datasets of the satellites (read only here).
    TQuery* Q_Total;
    TQuery* Q_Baixa;
    TQuery* Q_ConfigKorvel;
    TQuery* Q_Custo_Titulo_Pagar;
    TQuery* Q_Titulo_Modalidade;
    TQuery* Q_HistoricoOcorrencia;
    TQuery* Q_TituloPagarAnexos;
    TQuery* Q_HistoricoCancelamentoPagFor;
    TQuery* Q_Parametros;
    TQuery* Q_HistoricoAprovacao;
    TQuery* Q_TitulosAdiantamento;
    TQuery* Q_ConversaoDestino;
    TDataSource* DS_Custo_Titulo_Pagar;

    // State.
    bool AtivaOuDesativa = false;
    bool v_nota_entrada_fechado = false;
    bool aprovacao = false;
    bool altera_distribuicao = false;
    int plano_contas_unificado = 0;
    int oldOrigem = 0;
    QString sql_baixa;
    int gerou_parcela = 0;
    bool AdiantamentoFornecedorDetalhe = false;

    // Operations.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void AtivaDesativaControle();
    void desabilita_origem_avulso();
    void ExibePainelCotacao(bool Exibe);
    double TruncaDecimais(unsigned char Casas, double Valor);
    void AtualizaDataEmissao();
    void GeraCustoTituloPagar();
    void DBEdit13Exit(QObject* Sender);
    void DBEdit20Exit(QObject* Sender);
    void SugereLocalCobranca();
    void VerificaEmpresaPermitida(const Variant& Empresa, ui::TControl* Controle);
    void ExibeFechamentoCambio();
    void habilita_origem_previsao();
    void VerificaTitulosCompensados();

    // Enables or disables the origin item of a code in the layout in use.
    void HabilitaItemOrigem(const QString& Codigo, bool Habilita);
    int IndiceOrigem(const QString& Codigo) const;
    // The issue date passed the window: its field is locked grey.
    void AtualizaDataEmissaoBloqueada();
    // Reopens the totals of a title.
    void ReabreTotal(const Variant& Chave);

    // Payment modalities of the title.
    TUpdateSQL* Upd_Titulo_Modalidade = nullptr;
    TDataSource* DS_Titulo_Modalidade = nullptr;
    TQuery* Q_Total_Modalidade = nullptr;
    void CriaModalidades();
    // The payment-modality window, made the first time the clerk adds, changes or removes a row:
    // its bank pages are most of this form's making and most titles are opened without it.
    TF_Titulo_Pagar_Detalhe_Modalidade* JanelaModalidade();
    void ReabreModalidades();
    void Q_Titulo_ModalidadeAfterInsert(TDataSet* DataSet);
    void Q_Titulo_ModalidadeAfterOpen(TDataSet* DataSet);
    void Q_Titulo_ModalidadeBeforePost(TDataSet* DataSet);
    void VerificaFavorecidoModalidade();
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);

    // Cost distribution of the title.
    TUpdateSQL* Upd_Custo_Titulo_Pagar = nullptr;
    TQuery* Q_Total_Custo = nullptr;
    TDataSource* DS_Total_Custo = nullptr;
    void CriaCustos();
    void ReabreCustos();
    void Q_Custo_Titulo_PagarAfterInsert(TDataSet* DataSet);
    void Q_Custo_Titulo_PagarBeforePost(TDataSet* DataSet);
    void Q_Total_CustoAfterOpen(TDataSet* DataSet);
    // Adds (0), changes (1) or deletes (2) a cost row through the cost window.
    void abreCusto(int acao);

    // Saving, closing and printing.
    void Grava() override;
    void B_GravaClick(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void Gravar(TQuery* Tabela);
    void DBEdit1Exit(QObject* Sender);
    void RecarregaTitulo();
    void b_imprimirClick(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    // The minimum term from issue to due date of the title's billing location, lowered or raised
    // by its commitments' own; true when the title keeps it (or is a conversion's destination).
    bool VerificaPrazoMinimo();
    // The text colour of a payment-history row: red for a reversal entry.
    QColor CorBaixa(int Linha) const;
    // The title number as it is stored: signs and accented vowels replaced.
    static QString LimpaNumeroTitulo(const QString& Numero);
    ui::TDBGrid* DBGrid1 = nullptr;         // payment history
    TQuery* Q_Resumo = nullptr;
    ui::TLabel* LbNacional = nullptr;
    ui::TLabel* LbEstrangeira1 = nullptr;
    ui::TLabel* lbMoedaNacional = nullptr;
    ui::TLabel* lbMoedaEstrangeira = nullptr;
    ui::TDBText* DBTextLiquidadoNacional = nullptr;
    ui::TDBText* DBTextLiquidadoEstrangeiro = nullptr;
    ui::TDBText* DBTextEmAberto = nullptr;
    ui::TLabel* LbEstrangeira2 = nullptr;
    ui::TDBText* DBTextLiquidadoEstrangeiro2 = nullptr;
    ui::TLabel* LbEmAberto = nullptr;
    TDataSource* DS_Baixa = nullptr;
    // Captions and visibility of the settled rows of the summary, by the currencies paid in.
    void AjustaResumo();
    void ReabreResumo();
    report::TppReport* RB_Relatorio = nullptr;
    report::TQRLabel* rbLiquidadoNacional = nullptr;
    report::TQRLabel* rbLiquidadoEstrangeiro = nullptr;
    report::TQRDBText* rbValorLiquidadoNacional = nullptr;
    report::TQRDBText* rbValorLiquidadoEstrangeiro = nullptr;
    report::TQRLabel* rbEmAberto = nullptr;
    report::TQRDBText* rbValorEmAberto = nullptr;
    report::TQRImage* rbLogo = nullptr;

    // Parties and codes.
    ui::TTabSheet* tbFavorecido = nullptr;
    ui::TDBEdit* edtFavorecido = nullptr;
    ui::TSpeedButton* btnFavorecido = nullptr;
    ui::TLabel* lblCNPJ = nullptr;
    ui::TDBEdit* edtCgcFavorecido = nullptr;
    ui::TDBEdit* edtOrdemExp = nullptr;
    ui::TSpeedButton* btnOrdemVenda = nullptr;
    TQuery* Q_Aux = nullptr;
    void DBEdit15Exit(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void DBEdit10Exit(QObject* Sender);
    void edtFavorecidoExit(QObject* Sender);
    void edtOrdemExpExit(QObject* Sender);
    void b_EmpresaClick(QObject* Sender);
    void B_LocalClick(QObject* Sender);
    void B_EspecieClick(QObject* Sender);
    void b_FornecedorClick(QObject* Sender);
    void b_BancoClick(QObject* Sender);
    void b_indiceClick(QObject* Sender);
    void btnFavorecidoClick(QObject* Sender);
    void btnOrdemVendaClick(QObject* Sender);
    void PageControl1Change(QObject* Sender);
    // F3 in a code field opens its search.
    void TeclaPesquisa(ui::TControl* Campo, ui::TKey& Key);
    // The payee's tax number reads "CNPJ" or "CPF" with its mask, by the account's person type.
    void MascaraFavorecido(const QString& TipoPessoa);

    // Currency, charges and net value.
    TQuery* Q_Cotacao = nullptr;
    TQuery* Q_ValorAtualizado = nullptr;
    ui::TDBDateEdit* cxDBDateEdit1 = nullptr;   // exchange closing date
    ui::TDBEdit* DBEdit3 = nullptr;             // exchange closing value
    double CalculaValorLiquidoDia();
    void Calcula_Valor_Liquido();
    Variant RetornaCotacaoDia(const Variant& Indice);
    void RetornaCifraMoeda(const Variant& Indice, QString& Cifra);
    void DBEdit4Exit(QObject* Sender);
    void DBEdit7Exit(QObject* Sender);
    void dbMultaPercExit(QObject* Sender);
    void dbMoraPercExit(QObject* Sender);
    void DBEdit8Exit(QObject* Sender);
    void DBEdit9Exit(QObject* Sender);
    void DBEdit12Exit(QObject* Sender);
    void dbEdtTaxaBoletoExit(QObject* Sender);
    void AdrockDBCalcEdit4Exit(QObject* Sender);
    void DBComboBox1Exit(QObject* Sender);
    void DBEdit16Exit(QObject* Sender);
    void DBDateEdit2Exit(QObject* Sender);
    void DBDateEdit3Exit(QObject* Sender);

    // Cost distribution.
    ui::TDBGrid* DBGrid2 = nullptr;
    ui::TEdit* Edit2 = nullptr;
    ui::TLabel* lblTabelaRateio = nullptr;
    ui::TSpeedButton* SpeedButton4 = nullptr;
    ui::TSpeedButton* SpeedButton5 = nullptr;
    ui::TDBText* DBTextValorTitulo = nullptr;
    ui::TDBText* DBTextDistribuido = nullptr;
    ui::TLabel* lblADistribuir = nullptr;
    bool VerificaPermissaoDistribuicao(int Operacao);
    void Verifica_Rateio();
    void Q_Custo_Titulo_PagarBeforeDelete(TDataSet* DataSet);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    // The remaining amount of the distribution: the totals' when they have a row, else the value.
    QString TextoADistribuir() const;
    // The title's invoice owns the distribution of its titles (commitment and object fixed).
    bool CustoDaNota();
    // Regenerates the invoice's rows for the title, inside the transaction that saves it.
    void RegeneraCustoNaGravacao();
    // The invoice owns the title's rows and they no longer match its stored value (or are none).
    bool precisaRegenerarCusto();
    // Called when the title is posted: its save then regenerates the invoice's rows.
    void MarcaCustoPendente();

    // Installments: the dialog is prepared from the title and the list goes on with the last one.
    void b_parcelaClick(QObject* Sender);
    void criaParcelas();

    // Occurrences, cancellation histories and attachments.
    TUpdateSQL* Upd_HistoricoOcorrencia = nullptr;
    TDataSource* DS_HistoricoOcorrencia = nullptr;
    ui::TDBGrid* DBGridOcorrencia = nullptr;
    ui::TTabSheet* TabSheetCancelamento = nullptr;   // Hist. Cancelamento Baixa
    TQuery* Q_HistoricoCancelamento = nullptr;
    ui::TDBGrid* DBGridCancelamento = nullptr;
    ui::TDBGrid* DBGridCancelamentoPagFor = nullptr;
    TUpdateSQL* UPD_TituloPagarAnexos = nullptr;
    TDataSource* DS_TituloPagarAnexos = nullptr;
    ui::TcxGridTableView* view_TituloPagarAnexos = nullptr;
    ui::TSpeedButton* B_AdicionaAnexos = nullptr;
    ui::TSpeedButton* B_ModificaAnexos = nullptr;
    ui::TSpeedButton* B_ExcluiAnexos = nullptr;
    void criaHistoricos();
    void ReabreHistoricos();
    void Q_HistoricoOcorrenciaAfterInsert(TDataSet* DataSet);
    void Q_HistoricoOcorrenciaBeforePost(TDataSet* DataSet);
    void Q_HistoricoOcorrenciaBeforeDelete(TDataSet* DataSet);
    void b_add_ocorrenciaClick(QObject* Sender);
    void b_del_ocorrenciaClick(QObject* Sender);
    void DBGridOcorrenciaCellClick(ui::TColumn* Column);
    void Q_TituloPagarAnexosAfterInsert(TDataSet* DataSet);
    void Q_TituloPagarAnexosBeforePost(TDataSet* DataSet);
    void Q_TituloPagarAnexosAfterPost(TDataSet* DataSet);
    void B_AdicionaAnexosClick(QObject* Sender);
    void B_ModificaAnexosClick(QObject* Sender);
    void B_ExcluiAnexosClick(QObject* Sender);
    // Opens the current attachment with the desktop's program.
    void AbreAnexo();
    void B_AnexosNotaEntradaClick(QObject* Sender);

    // Origins and linked documents.
    TQuery* Q_NotaEntrada = nullptr;
    TDataSource* DS_NotaEntrada = nullptr;
    ui::TDBGrid* DBGridNotaEntrada = nullptr;
    ui::TSpeedButton* SpeedButton6 = nullptr;        // Vencimentos
    ui::TSpeedButton* B_AnexosNotaEntrada = nullptr;
    ui::TLabel* Label40 = nullptr;
    ui::TLabel* lblDocumento = nullptr;
    void criaOrigens();
    void RG_OrigemEnter(QObject* Sender);
    void RG_OrigemChange(QObject* Sender);
    void RG_OrigemClick(QObject* Sender);
    void RG_OrigemExit(QObject* Sender);
    void B_ContratoClick(QObject* Sender);
    void DBEdit18Exit(QObject* Sender);
    void b_MatriculaClick(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void ReabreNotasEntrada();
    // Payments, advances and conversions.
    TQuery* Q_TipoBaixa = nullptr;
    TQuery* Q_ConversaoOrigem = nullptr;
    ui::TDBGrid* DBGridTipoBaixa = nullptr;
    ui::TDBGrid* DBGridAdiantamentos = nullptr;
    ui::TDBGrid* dbg_Origem = nullptr;
    ui::TDBGrid* dbg_Destino = nullptr;
    void criaPagamentos();
    void ReabrePagamentos();
    void Q_TotalAfterOpen(TDataSet* DataSet);
    // The gross amount paid outside the payment-modality rows; leaves the history filtered.
    double TotalPagoSemModalidade();
    // The title being shown is drawn navy among a conversion's titles.
    QColor CorConversao(TDataSet* Lista, int Linha) const;

    // Statements of the payment history (title payments, invoice-style payments and those awaiting
    // approval, reversed payments and their reversals) and of the amounts settled per currency.
    static QString SqlHistoricoPagamento();
    static QString SqlResumoLiquidado();
    // The modality rows' effect on the title: what is left to launch and the portfolio value.
    void AplicaModalidadesNoTitulo(TDataSet* DataSet);
    // Set while the form's show reads the satellites: the portfolio value is then only shown.
    bool lendoNaAbertura_ = false;
    // The modality rows' list and their totals on the modality page.
    ui::TDBGrid* DBGridModalidade = nullptr;
    // The pop-up menu of the modality rows: "Adiciona", "Modifica", "Exclui".
    ui::TMenuItem* MenuItem1 = nullptr;
    ui::TMenuItem* MenuItem2 = nullptr;
    ui::TMenuItem* MenuItem3 = nullptr;
    void criaListaModalidades();

    // The linked invoices dropped with the origin's change go with the title's save.
    void DesvinculaNotasNaGravacao();
    bool desvinculaNotas_ = false;

private:
    TF_Titulo_Pagar_Detalhe_Modalidade* janelaModalidade_ = nullptr;
    void montaCabecalho();
    void montaPaginas();
    void montaPaginaDocumento();
    void montaBotoesPaginas();
    void criaConsultasTitulo();
    void reabreOcorrencias();
    void reabreAnexos();
    void habilitaAnexos();
    void bloqueiaEmpresa();
    void abreSatelite(TQuery* q, const Variant& chave);
    // The steps of FormShow, in their order.
    bool exibeAbertura(QObject* Sender, const Variant& chave);
    void exibeValoresEHistorico(const Variant& chave);
    QString exibeEstado(const Variant& chave, bool insercao, bool edicao, bool metodoC);
    void exibeTravas(const Variant& chave, const QString& origemAtual, bool insercao, bool edicao);
    void criaGravacao();
    void criaPartes();
    void criaValores();
    void criaDistribuicao();
    void criaRelatorio(TDataSource* baixas);
    Variant moedasInternacionais_[2];
    void reabreTotalCusto();
    double valorGuardado();
    bool custoPendente_ = false;
};

extern TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe;

// Check digits of a payee's CNPJ (14 digits) and CPF (11 digits).
bool CNPJValido(const QString& Cnpj);
bool CPFValido(const QString& Cpf);

} // namespace korvel::payables
