#pragma once
// The payment modality of a payable title: one row of the title's modalities, edited in the
// detail form's modality dataset, with one page per paying bank. One class; its sources are split
// by concern (creation and pages, showing and saving, PIX keys).
#include "framework/bases/C_DetailGrid2.h"

#include <QStringList>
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

    // Payment form of each page: the Banco do Brasil list, the newer banks' view list, and the
    // code of the others.
    ui::TDBComboBox* dbFormaLancamento;
    ui::TDBLookupComboBox* cbModalidadeBanrisul;
    ui::TDBLookupComboBox* cbModalidadeSafra;
    ui::TDBLookupComboBox* cbModalidadeSofisa;
    ui::TDBLookupComboBox* cbModalidadeSicoob;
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
    void DBEdit2KeyDown(QObject* Sender, int& Key, int Shift);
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
    // The bank-code editors of the pages other than the newer banks' write the description of
    // the common payment-form table.
    void modalidadeDigitada(QObject* Sender);
    std::vector<std::pair<const ui::TDBMemo*, int>> limites_;
    std::vector<ui::TDBEdit*> codigosModalidade_;
    QList<ui::TControl*> contaBanrisul_;

    // Bar codes, bills and taxes, bank lookups.
    void criaCodigoBarras();
    void criaContasTributos();
    void ligaConsultasBanco();
    void saiEntradaCodBar(PaginaCodBar& p);
    void teclaEntradaCodBar(PaginaCodBar& p, int& key);
    void saiTipoCodBar(PaginaCodBar& p);
    void pesquisaTipoCodBar(PaginaCodBar& p);
    void saiCodBarContas(PaginaContas& p);
    void saiBlocoContas(PaginaContas& p, int bloco);
    std::vector<std::shared_ptr<PaginaCodBar>> paginasCodBar_;
    std::vector<std::shared_ptr<PaginaContas>> paginasContas_;
};

extern TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade;

// The item text of a payment-form code in the common table ("" when the code has none).
QString DescricaoModalidadePagamento(const QString& Codigo);

} // namespace korvel::payables
