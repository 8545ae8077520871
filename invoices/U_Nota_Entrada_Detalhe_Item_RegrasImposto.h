#pragma once
// "Regras de Impostos de Entrada": the ICMS, IPI and PIS/COFINS rules an item was filled from,
// read-only, side by side. One shared window; the item editor and the mapping forms show it
// for an item with its three rule identifiers.
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TcxDBVerticalGrid;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Item_RegrasImposto : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Item_RegrasImposto(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TBevel* Bevel_Panel;
    ui::TSpeedButton* B_Sair;
    ui::TPanel* pnlRegras;
    ui::TGroupBox* gbICMS;
    ui::TGroupBox* gbIPI;
    ui::TGroupBox* gbPISCOFINS;
    ui::TcxDBVerticalGrid* vgICMS;
    ui::TcxDBVerticalGrid* vgIPI;
    ui::TcxDBVerticalGrid* vgPISCOFINS;
    TQuery* Q_ICMS;
    TQuery* Q_IPI;
    TQuery* Q_PISCOFINS;
    TDataSource* DS_ICMS;
    TDataSource* DS_IPI;
    TDataSource* DS_PISCOFINS;

    double vID_ParametroICMS = 0;
    double vID_ParametroIPI = 0;
    double vID_ParametroPISCOFINS = 0;

    // Shows the three rules modally and closes the window afterwards.
    void ChamaTela(double ID_ParametroICMS, double ID_ParametroIPI, double ID_ParametroPISCOFINS);
    void FormShow(QObject* Sender);
    void FormResize(QObject* Sender);
    void Q_ICMSAfterOpen(TDataSet* DataSet);
    void Q_IPIAfterOpen(TDataSet* DataSet);
    void Q_PISCOFINSAfterOpen(TDataSet* DataSet);

protected:
    void resizeEvent(QResizeEvent* e) override;
};

extern TF_Nota_Entrada_Detalhe_Item_RegrasImposto* F_Nota_Entrada_Detalhe_Item_RegrasImposto;

} // namespace korvel::invoices
