#pragma once
// The payment modality of a payable title: one row of the title's modalities, edited in the
// detail form's modality dataset, with one page per paying bank. One class; its sources are split
// by concern (creation, the bank pages and their lists, the page configuration, showing and
// saving, PIX keys, bar codes and bills, bank lookups, tax fields).
#include "framework/bases/C_DetailGrid2.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TComDataPacket;
class TComPort;
class TDBEdit;
class TDBDateEdit;
class TDBComboBox;
class TDBLookupComboBox;
class TDBMemo;
class TDBRadioGroup;
class TDBText;
class TDBCheckBox;
class TControl;
class TLabel;
}

namespace korvel::payables {

class TF_Titulo_Pagar_Detalhe;

// A collection bar code of bills and taxes taken apart: the code, its typed line in four blocks of
// twelve digits, the due date it carries (0 when none) and its amount.
struct TCodBarFEBRABAN {
    QString codigoBarra;
    QString linhaDigitavelBloco1;
    QString linhaDigitavelBloco2;
    QString linhaDigitavelBloco3;
    QString linhaDigitavelBloco4;
    double DataVencimento = 0;
    double Valor = 0;
};

class TF_Titulo_Pagar_Detalhe_Modalidade : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_Detalhe_Modalidade(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar_Detalhe_Modalidade() override;

    // The detail form whose modality dataset the window edits.
    TF_Titulo_Pagar_Detalhe* Detalhe = nullptr;

    // Bank of the modality, above the pages.
    ui::TPanel* Panel1;
    ui::TDBEdit* DBEdit2;
    ui::TSpeedButton* SpeedButton6;
    ui::TSpeedButton* SpeedButton7;
    ui::TDBText* DBText1;
    ui::TDBEdit* DBEdit1; // value paid by the modality
    ui::TSpeedButton* B_AtualizaCadForn;
    ui::TSpeedButton* B_Leitor;

    // One page per paying bank.
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabBrasil;
    ui::TTabSheet* TabSantander;
    ui::TTabSheet* tabBanrisul;
    ui::TTabSheet* TabBradesco;
    ui::TTabSheet* TabBradescoCNAB240;
    ui::TTabSheet* TabItau;
    ui::TTabSheet* TabReal;
    ui::TTabSheet* TabHSBC;
    ui::TTabSheet* TabUnibanco;
    ui::TTabSheet* tabSafra;
    ui::TTabSheet* tabSofisa;
    ui::TTabSheet* TabCitibank;
    ui::TTabSheet* TbSSicoob;

    // Payment form of each page: the Banco do Brasil list and the newer banks' view lists (the
    // other fixed lists are with the bank pages below).
    ui::TDBComboBox* dbFormaLancamento;
    ui::TDBLookupComboBox* cmbBanrisulModalidade;
    ui::TDBLookupComboBox* cmbSafraModalidade;
    ui::TDBLookupComboBox* cmbSofisaModalidade;
    ui::TDBLookupComboBox* DBLkC_ModalidadeSicoob;
    ui::TDBRadioGroup* rgpBanrisulCamaraCompensacao;

    // PIX controls of the Itaú, Bradesco CNAB 240, Sofisa and Banrisul pages.
    ui::TTabSheet* tbPIX;
    ui::TDBRadioGroup* cxTipoChave;
    ui::TDBMemo* memoChave;
    ui::TDBMemo* memoQRCode;
    ui::TDBRadioGroup* rgTipoConta;
    ui::TDBRadioGroup* cxDBRG_itau_pix;
    ui::TTabSheet* TabPix;
    ui::TDBRadioGroup* cxDBRG_tipo_chave_pix;
    ui::TDBMemo* DBM_chave_pix;
    ui::TDBMemo* DBM_pix_qrcode;
    ui::TDBRadioGroup* cxDBRG_tipo_conta;
    ui::TDBRadioGroup* cxDBRG_tipo_do_pagamento;
    ui::TTabSheet* tabSofisaPIX;
    ui::TDBRadioGroup* ckb_Sofisa_tipo_chave_pix;
    ui::TDBMemo* edt_Sofisa_chave_pix;
    ui::TDBMemo* edt_sofisa_pix_qrcode;
    ui::TDBRadioGroup* cxDBRadioGroup34;
    ui::TDBRadioGroup* ckb_sofisa_tipo_do_pagamento;
    ui::TPanel* pnlBanrisulPix;
    ui::TDBRadioGroup* ckb_Banrisul_tipo_chave_pix;
    ui::TDBMemo* edt_Banrisul_chave_pix;
    ui::TDBRadioGroup* ckb_Banrisul_tipo_conta_pix;
    ui::TPanel* pnlPagadorItau;

    // Lookup views of the newer banks.
    TQuery* Q_ModalidadePagFor;
    TQuery* Q_FinalidadeDocPagto;
    TQuery* Q_CompTipoServicoPagto;
    TQuery* Q_FinalidadeTedPagto;
    TDataSource* DS_ModalidadePagFor;
    TQuery* Q_Grid;

    // State.
    QString leiaute_pagfor;
    QString V_ModalidadePagamento;
    Variant NovoCodBanco;
    QString SQL_TipoDocUnb;
    QString SQL_FilialCitiBank;
    QString SQL_Boleto;

    void Grava() override;
    void MostraTabBanco();
    void DefineModalidadeBancoBrasil();
    void AbreConsultasModalidadeBanco();
    void AtualizaContaFornecedor();

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    void PageControl1Change(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void DBEdit2KeyDown(QObject* Sender, ui::TKey& Key, int Shift);
    void SpeedButton6Click(QObject* Sender);
    void SpeedButton7Click(QObject* Sender);
    // Binds every data-aware control to the detail form's modality rows.
    void LigaDetalhe(TF_Titulo_Pagar_Detalhe* Form);
    void B_AtualizaCadFornClick(QObject* Sender);
    void Q_GridBeforeInsert(TDataSet* DataSet);
    void Q_GridBeforeScroll(TDataSet* DataSet);
    void Q_GridAfterScroll(TDataSet* DataSet);
    // Writes the bar-code field list's values into the modality row (every row or the current one).
    void SetaValorCampoBoleto(bool todosCampos);

    // PIX keys.
    void memoChaveKeyPress(QObject* Sender, QChar& Key);
    void memoChaveExit(QObject* Sender);
    void DBM_chave_pixKeyPress(QObject* Sender, QChar& Key);
    void DBM_chave_pixExit(QObject* Sender);
    void edt_Sofisa_chave_pixKeyPress(QObject* Sender, QChar& Key);
    void edt_Sofisa_chave_pixExit(QObject* Sender);
    void edt_Banrisul_chave_pixKeyPress(QObject* Sender, QChar& Key);
    void edt_Banrisul_chave_pixExit(QObject* Sender);
    void cxTipoChavePropertiesChange(QObject* Sender);
    void cxDBRG_tipo_chave_pixPropertiesChange(QObject* Sender);
    void ckb_Sofisa_tipo_chave_pixPropertiesChange(QObject* Sender);
    void ckb_Barisul_tipo_chave_pixPropertiesChange(QObject* Sender);
    void ckb_Banrisul_tipo_chave_pixClick(QObject* Sender);
    void DBM_pix_qrcode_Exit(QObject* Sender);

    // The key field limit now in force (the memos have none of their own).
    int LimiteChave(const ui::TDBMemo* Memo) const;

    // ---- Bank pages: their sub-pages and panels, payment-form lists, layout choices, tax fields.
    // The many named controls of the pages are made from tables and found by name.
    QWidget* Nomeado(const QString& Nome) const;
    template <class C>
    C* Ctl(const QString& Nome) const
    {
        return dynamic_cast<C*>(Nomeado(Nome));
    }
    ui::TPageControl* pgFormaLancBB;
    ui::TPageControl* pgFormaLancReal;
    ui::TPageControl* pgFormaLancUnb;
    ui::TPageControl* pgFormaLancCtb;
    ui::TPageControl* pgFormaLancItau;
    ui::TPageControl* pgFormaLancSantander;
    ui::TPageControl* pgFormaLancBradesco;
    ui::TPageControl* PageControl2; // Bradesco PAGFOR
    ui::TPageControl* PageControl3; // HSBC
    ui::TPageControl* pgcBanrisulTipoDocumentos;
    ui::TPageControl* pgcSafraTipoDocumentos;
    ui::TPageControl* pgcSofisaTipoDocumentos;
    ui::TPageControl* PgCSicoob;
    ui::TDBComboBox* DBComboBox1; // Bradesco PAGFOR
    ui::TDBComboBox* DBComboBox2; // HSBC
    ui::TDBComboBox* dbFormaLancamentoReal;
    ui::TDBComboBox* dbFormaLancamentoUnb;
    ui::TDBComboBox* dbFormaLancamentoCtb;
    ui::TDBComboBox* dbFormaLancamentoItau;
    ui::TDBComboBox* dbFormaLancamentoSantander;
    ui::TDBComboBox* DBCBFormaLancamentoBradesco;
    ui::TPanel* pnlObservacao;
    TQuery* Q_EmpresaLocal;
    TDataSource* DS_FinalidadeDocPagto;
    TDataSource* DS_CompTipoServicoPagto;
    TDataSource* DS_FinalidadeTedPagto;
    // The payee-bank search buttons of the pages, disabled for a title with a payee of its own.
    QList<ui::TControl*> PesquisasBancoFavorecido;

    void ConfiguraPaginaBanco();
    // Runs a step of another concern now, or after the page configuration under way.
    void adia(std::function<void()> passo);
    void ConfiguraPaginaBanrisul();
    void LimpaCamposBanrisul();
    void ConfiguraPaginaSafra();
    void LimpaCamposSafra();
    void ConfiguraPaginaSofisa();
    void LimpaCamposSofisa();
    void ConfiguraPaginaSicoob();
    void LimpaCamposSicoob();
    // The Bradesco PAGFOR and HSBC pages by their payment form (also at show time).
    void ArrumaPaginaPagfor(const QString& Codigo, bool Lista);
    void ArrumaPaginaHsbc(const QString& Codigo, bool Lista);

    void DBComboBox1Change(QObject* Sender);
    void DBComboBox2Change(QObject* Sender);
    void dbFormaLancamentoChange(QObject* Sender);
    void dbFormaLancamentoRealChange(QObject* Sender);
    void dbFormaLancamentoUnbChange(QObject* Sender);
    void dbFormaLancamentoCtbChange(QObject* Sender);
    void dbFormaLancamentoItauChange(QObject* Sender);
    void dbFormaLancamentoSantanderChange(QObject* Sender);
    void DBCBFormaLancamentoBradescoChange(QObject* Sender);
    void cmbBanrisulModalidadeChange(QObject* Sender);
    void cmbSafraModalidadeChange(QObject* Sender);
    void cmbSofisaModalidadeChange(QObject* Sender);
    void DBLkC_ModalidadeSicoobChange(QObject* Sender);
    // " Tipo Lay-Out " of a bill sub-page: its label takes the item's text, the field list follows.
    void TipoLayoutClick(QObject* Sender);
    void rg_Linha_BarraClick(QObject* Sender);
    void AdrockRadioGroup2Click(QObject* Sender);
    void AdrockRadioGroup2Exit(QObject* Sender);
    void AdrockRadioGroup3Exit(QObject* Sender);
    void cxDBRadioGroup10Exit(QObject* Sender);
    void TabBrasilShow(QObject* Sender);
    void TabRealShow(QObject* Sender);
    void TabCreditoCCBBShow(QObject* Sender);
    void ckPagFGTSRealPropertiesChange(QObject* Sender);
    void CkBPgtoFGTSSicoobPropertiesChange(QObject* Sender);
    // Social-security payment code of the tax sub-pages, and the Unibanco GPS list.
    void CodigoPagamentoClick(QObject* Sender);
    void CodigoPagamentoExit(QObject* Sender);
    void CodigoPagamentoKeyDown(QObject* Sender, ui::TKey& Key, int Shift);
    void psqCodPagGPSUnbClick(QObject* Sender);
    void psqTipoDocUnbClick(QObject* Sender);
    void dbeGpsUnbKeyDown(QObject* Sender, ui::TKey& Key, int Shift);

    // --- Bar codes and typed lines of the pages, bills and taxes, bank lookups ----------------
    // The serial bar-code reader, one packet per line it reads.
    ui::TComPort* ComPortLeitor = nullptr;
    ui::TComDataPacket* ComDataPacketLeitor = nullptr;
    TDataSource* DS_Grid = nullptr;
    // What one bank page holds to settle a boleto, and its bills-and-taxes sheet.
    struct PaginaCodBar;
    struct PaginaContas;

    void SetarCodBarraBoleto();
    void MontaGradeCamposBoleto();
    void ConfiguraLeitorCodBar();
    double RetornaTipoCodBarPadrao(double CodigoBanco);
    void ConverteLinhaDigitavelCodBarra(const QString& LinhaDigitavel, QString& CodigoBarra);
    void ComDataPacketLeitorPacket(QObject* Sender, const QString& Str);
    void B_LeitorClick(QObject* Sender);
    // Empties the entries and sets the layout choices back, as every show does.
    void LimpaEntradasCodBar();
    // The boleto sheet of the bank of the modality (for 237 the one of its layout), or nullptr.
    PaginaCodBar* PaginaCodBarAtual() const;
    PaginaContas* PaginaContasAtual() const;
    void DecompoeCodBarFEBRABAN(const QString& CodigoBarra, TCodBarFEBRABAN& Decomposto);
    bool CodBarPossuiVencimento(const QString& CodigoBarra);
    void AlternaLayoutContasTributos(const QString& Modo);
    // The bank field of each page's credit sheet and of its boleto sheet.
    void SaiBancoFornecedorCredito(ui::TDBEdit* Campo);
    void SaiBancoFornecedorTitulo(PaginaCodBar& Pagina);
    // The exit of a payee-bank field of any page, by the field: its sheet's own rule.
    void BancoFavorecidoExit(QObject* Sender);
    // HSBC's INSS parameter and the balance-check hour of Bradesco's DOC sheet.
    void DBEdit11Exit(QObject* Sender);
    void AdrockDBDateTimeEdit4Exit(QObject* Sender);
    // The Citibank branch of the credit sheet.
    ui::TDBEdit* dbeFilialCitiBank = nullptr;
    ui::TSpeedButton* psqFilialCitiBank = nullptr;
    ui::TLabel* lblFilialCitiBank = nullptr;
    void dbeFilialCitiBankExit(QObject* Sender);
    void psqFilialCitiBankClick(QObject* Sender);

private:
    TQuery* modalidade() const;
    TQuery* titulo() const;
    void criaPaginas();
    void criaPix();
    void ligaPix();
    // The typing and leaving rules shared by the four key fields.
    void teclaChave(ui::TDBMemo* memo, ui::TDBRadioGroup* tipo, QChar& key);
    void saiChave(ui::TDBMemo* memo, ui::TDBRadioGroup* tipo);
    void limitaChave(ui::TDBMemo* memo, ui::TDBRadioGroup* tipo);
    std::vector<std::pair<const ui::TDBMemo*, int>> limites_;
    QList<ui::TControl*> contaBanrisul_;
    // Bank pages.
    QHash<QString, QWidget*> nomeados_;
    // Routines of other concerns that a page configuration asks for, run once the page is set.
    std::vector<std::function<void()>> adiados_;
    bool configurando_ = false;
    void montaBancosFebraban();
    void paginaBrasil();
    void paginaReal();
    void paginaUnibanco();
    void paginaCitibank();
    void paginaItau();
    void paginaSantander();
    void paginaBradesco();
    void montaBancosNovos();
    void paginaBanrisul();
    void paginaSafra();
    void paginaSofisa();
    void paginaSicoob();
    void montaPagforHsbc();
    void ligaPaginas();
    void configuraBrasil(const QString& c);
    void configuraSantander(const QString& c);
    void configuraItau(const QString& c);
    void configuraReal(const QString& c);
    void configuraUnibanco(const QString& c);
    void configuraBradesco(const QString& c);
    void configuraCitibank(const QString& c);
    void padroesFavorecido();
    // The code of the entry chosen in a fixed list (empty when none), written with its text.
    QString entradaLista(ui::TDBComboBox* Lista);
    void formaPix(const QString& Codigo, ui::TTabSheet* Folha);
    // A bank's payment-form list that also pays by PIX: its defaults and sheets.
    struct TListaComPix {
        ui::TDBComboBox* lista;
        const char* finalidade;
        const QStringList& semConta;
        ui::TTabSheet* pix;
        const char* ocultaAba;
    };
    void formaLancamentoComPix(const TListaComPix& Banco);
    void abreLookupCodigoPagamento(ui::TControl* Codigo);

    // Bar codes, bills and taxes, bank lookups.
    // The reader and the field list, made before the pages that show them.
    void criaLeitor();
    // The capture of a boleto sheet and the bills-and-taxes sheet, made by the page set-up.
    void criaCapturaBoleto(ui::TTabSheet* Folha);
    void criaContasTributos(ui::TTabSheet* Folha);
    void ligaConsultasBanco();
    void saiEntradaCodBar(PaginaCodBar& p);
    void teclaEntradaCodBar(PaginaCodBar& p, ui::TKey& key);
    void saiTipoCodBar(PaginaCodBar& p);
    void pesquisaTipoCodBar(PaginaCodBar& p);
    void saiCodBarContas(PaginaContas& p);
    void saiBlocoContas(PaginaContas& p, int bloco);
    std::vector<std::shared_ptr<PaginaCodBar>> paginasCodBar_;
    std::vector<std::shared_ptr<PaginaContas>> paginasContas_;
};

extern TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade;

// Whether the payment-form code is one of the items of a list written as "01, 03, 05".
bool CodigoNaLista(const QString& Codigo, const QString& Lista);

// The item text of a payment-form code in the common table ("" when the code has none).
QString DescricaoModalidadePagamento(const QString& Codigo);

} // namespace korvel::payables
