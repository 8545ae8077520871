#pragma once
// The cost distribution of a payable title: one destination row (commitment or ledger account,
// cost object, history, observation) edited in the detail form's cost dataset.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel {
class TQuery;
}
namespace korvel::ui {
class TDBEdit;
class TDBMemo;
class TDBText;
}

namespace korvel::payables {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Custo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_Detalhe_Custo(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar_Detalhe_Custo() override;

    TF_Titulo_Pagar_Detalhe* Detalhe = nullptr;

    ui::TDBEdit* DBEdit1; // value
    ui::TGroupBox* GroupBox1;
    ui::TDBEdit* DBEdit2; // cost object
    ui::TSpeedButton* b_objeto;
    ui::TDBText* DBText1;
    ui::TLabel* L_Empenho;
    ui::TDBEdit* DBEdit3; // commitment or ledger account
    ui::TSpeedButton* b_empenho;
    ui::TDBText* DBText2;
    ui::TLabel* L_Conta_Contabil;
    ui::TDBMemo* DBMemo1;
    ui::TPanel* Panelhistorico;
    ui::TDBEdit* DBEdit4;
    ui::TSpeedButton* btn_historico;
    ui::TDBText* DBText3;
    ui::TDBText* DBTextDistribuido;
    ui::TDBText* DBTextADistribuir;
    TQuery* Q_ContaContabil;

    int plano_contas_unificado = 0;

    void verifica_conta_contabil(const Variant& codigo_empenho);
    void LigaDetalhe(TF_Titulo_Pagar_Detalhe* Form);

    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void B_GravaClick(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);
    void b_objetoClick(QObject* Sender);
    void b_empenhoClick(QObject* Sender);
    void btn_historicoClick(QObject* Sender);

    // The statements of the searches, with their bound values' names.
    QString SqlPesquisaObjeto() const;
    QString SqlPesquisaEmpenho() const;

private:
    TQuery* custo() const;
    Variant empresa() const;
    void editaCusto();
    void habilitaObjeto(bool on);
    void linhaContaContabil();
};

extern TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo;

} // namespace korvel::payables
