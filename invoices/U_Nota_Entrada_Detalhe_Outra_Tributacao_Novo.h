#pragma once
// The other-taxes dialog of an incoming invoice: a tax other than ICMS, IPI, PIS, COFINS and ISS,
// most often one withheld at source, with its base, rate, value and retention code.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel {
class TDataSource;
}
namespace korvel::ui {
class TDBCheckBox;
class TDBEdit;
class TDBText;
class TPanel;
} // namespace korvel::ui

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(QWidget* owner = nullptr);

    ui::TDBEdit* DBEdit4;
    ui::TSpeedButton* b_imposto;
    ui::TDBText* DBText3;
    ui::TPanel* PanelCodigoRetencao;
    ui::TDBEdit* DBEdit5;
    ui::TSpeedButton* b_CodigoRetencao;
    ui::TDBText* DBText1;
    ui::TDBEdit* DBEdit1;
    ui::TDBEdit* DBEdit2;
    ui::TDBEdit* DBEdit3;
    ui::TDBCheckBox* chkLiberadoImposto;
    // The other-tax grid's data source, over the dialog's MainTable.
    TDataSource* Fonte = nullptr;

    void FormShow(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);
    void b_impostoClick(QObject* Sender);
    void DBEdit5Exit(QObject* Sender);
    void b_CodigoRetencaoClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void chkLiberadoImpostoClick(QObject* Sender);

private:
    // The base and the rate as last seen, so that a changed one unticks the typed value.
    double baseCalculo_Old = 0, baseCalculo_New = 0, aliquota_Old = 0, aliquota_New = 0;
    // An exit that moves the focus on leaves its edit again; the second exit does nothing.
    bool saindo_ = false;
    void recalculaValor();
    bool notaFechada() const;
};

extern TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo* F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo;

} // namespace korvel::invoices
