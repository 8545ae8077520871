#pragma once
// The tax-line dialog of an incoming invoice: a value-only line typed by hand (exempt or other
// amounts of ICMS or IPI) on the detail form's tax-line grid.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel {
class TDataSource;
}
namespace korvel::ui {
class TDBEdit;
class TDBRadioGroup;
class TPanel;
} // namespace korvel::ui

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Tributacao_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Tributacao_Novo(QWidget* owner = nullptr);

    ui::TPanel* PnlTributacao;
    ui::TDBEdit* DBEdit1;
    ui::TDBEdit* DBEdit2;
    ui::TDBEdit* DBEdit3;
    ui::TDBEdit* DBEdit4;
    ui::TDBEdit* DBEdit5;
    ui::TDBRadioGroup* cx;
    ui::TDBRadioGroup* rtipoimposto;
    // The tax-line grid's data source, over the dialog's MainTable.
    TDataSource* Fonte = nullptr;

    void FormShow(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void cxExit(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void HabilitaDesabilita();
};

extern TF_Nota_Entrada_Detalhe_Tributacao_Novo* F_Nota_Entrada_Detalhe_Tributacao_Novo;

} // namespace korvel::invoices
