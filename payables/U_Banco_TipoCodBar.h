#pragma once
// A bank's bar-code types and their field maps: the type window with its list of pieces, the
// window of one piece, and the dialog that copies a type with its map to another bank.
#include "framework/bases/C_DetailGrid2.h"
#include "framework/forms/C_Global_Form.h"

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBBandedTableView;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TDBText;
class TEdit;
}

namespace korvel::payables {

class TF_Banco_Detalhe;
class TF_Config_Boleto;

// Whether another type of the bank is stored as its default.
bool ExisteOutroTipoCodBarPadrao(const Variant& CodigoBanco, const Variant& IdTipoCodBar);

class TF_TipoCodBar : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_TipoCodBar(QWidget* owner = nullptr);

    TF_Banco_Detalhe* Banco = nullptr;
    ui::TDBText* dbCodigo;
    ui::TDBEdit* dbDescricaoTipo;
    ui::TDBCheckBox* Chk_Padrao;
    TQuery* Q_Config_Boleto;
    TUpdateSQL* Upd_Config_Boleto;
    TDataSource* DS_Config_Boleto;
    ui::TcxGrid* grdConfigBoleto;
    ui::TcxGridDBBandedTableView* tvConfigBoleto;
    ui::TSpeedButton* bt_Adiciona;
    ui::TSpeedButton* bt_Modifica;
    ui::TSpeedButton* bt_Excluir;
    TF_Config_Boleto* ConfigBoleto = nullptr;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void ChamaCadastroConfigBoleto(QObject* Sender);
    void Q_Config_BoletoAfterInsert(TDataSet* DataSet);
    void Q_Config_BoletoBeforePost(TDataSet* DataSet);

private:
    void reabreCampos();
};

class TF_Config_Boleto : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Config_Boleto(QWidget* owner = nullptr);

    ui::TDBEdit* edtOrdem;
    ui::TDBEdit* edtNomeCampo;
    ui::TSpeedButton* B_Campo;
    ui::TDBEdit* edtDescricao;
    ui::TDBEdit* edtPosicao;
    ui::TDBEdit* edtTamanho;
    ui::TDBRadioGroup* rgTipo;

    void FormShow(QObject* Sender);
    void edtNomeCampoExit(QObject* Sender);
    void B_CampoClick(QObject* Sender);
};

class TF_Copia_Config_Boleto : public framework::TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Copia_Config_Boleto(QWidget* owner = nullptr);

    double codigoBancoOrigem = 0;
    double idTipoCodBarOrigem = 0;
    // The bank detail form whose connection the copy runs on.
    TF_Banco_Detalhe* Banco = nullptr;
    ui::TLabel* L_BancoOrigem;
    ui::TLabel* L_TipoCodBarOrigem;
    ui::TEdit* edtBanco;
    ui::TSpeedButton* b_banco;
    ui::TLabel* lblBancoDestino;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;

    void edtBancoExit(QObject* Sender);
    void b_bancoClick(QObject* Sender);
    void B_OKClick(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
};

extern TF_TipoCodBar* F_TipoCodBar;
extern TF_Config_Boleto* F_Config_Boleto;
extern TF_Copia_Config_Boleto* F_Copia_Config_Boleto;

} // namespace korvel::payables
