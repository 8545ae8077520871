#pragma once
// The cost-distribution dialog of an incoming invoice: one row of the invoice's distribution, its
// commitment (or ledger account with the unified chart), cost object, separate ledger account and
// value, looked up and checked as they are typed.
#include "framework/bases/C_DetailGrid2.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

namespace korvel {
class TQuery;
}
namespace korvel::ui {
class TDBEdit;
class TDBText;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_Entrada_Detalhe_Custo_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Custo_Novo(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_Detalhe_Custo_Novo() override;

    TF_Nota_Entrada_Detalhe_Novo* Nota = nullptr;

    ui::TPanel* Panel2;      // value and totals
    ui::TDBEdit* DBEdit4;    // VALOR
    ui::TDBText* DBText5;    // VALOR_DISTRIBUIDO
    ui::TDBText* DBText4;    // A_DISTRIBUIR
    ui::TGroupBox* GroupBox1;
    ui::TLabel* Label2;
    ui::TDBEdit* DBEdit2;    // CODIGO_EMPENHO
    ui::TSpeedButton* b_empenho;
    ui::TDBText* DBText1;
    ui::TDBEdit* DBEdit1;    // CODIGO_OBJETO_CUSTO
    ui::TSpeedButton* b_ObjetoCusto;
    ui::TDBText* DBText2;
    ui::TPanel* Panel1;      // the separate ledger account
    ui::TDBEdit* DBEdit3;    // CONTA
    ui::TSpeedButton* b_ContaContabil;
    ui::TDBText* DBText3;
    TQuery* Q_ContaContabil;
    TQuery* Q_ConsultaConta;
    TQuery* Q_ConsultaContaReferenciada;

    int plano_contas_unificado = 0;
    bool vchecaFormShow = true;
    double old_conta = 0;
    double new_conta = 0;
    QString v_ConsultaConta;

    // Binds the controls to the invoice form's distribution and totals.
    void Liga(TF_Nota_Entrada_Detalhe_Novo* Form);
    void verifica_conta_contabil(const Variant& codigo_empenho);

    void FormShow(QObject* Sender);
    void DBEdit2Enter(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void b_empenhoClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void b_ObjetoCustoClick(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void b_ContaContabilClick(QObject* Sender);

private:
    TQuery* custo() const;
    Variant empresa() const;
    Variant nota() const;
    QString situacao() const;
    void edita();
    void habilitaObjeto(bool on);
    // The referenced-invoice restriction of the accounts, empty when there is none.
    QString restricao() const;
};

extern TF_Nota_Entrada_Detalhe_Custo_Novo* F_Nota_Entrada_Detalhe_Custo_Novo;

// A query opened with those of the values its text names: the checks share one set of values
// over statements that need only some of them.
std::unique_ptr<TQuery> abreComValores(const QStringList& linhas, const detalhe::Valores& valores);

} // namespace korvel::invoices
