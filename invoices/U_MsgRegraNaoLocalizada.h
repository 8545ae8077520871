#pragma once
// "ATENÇÃO": which entry-tax rules were not found for the material just entered, with the
// invoice and item values the search used. A fixed-size window the item editor creates, shows
// and releases.
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

namespace korvel {
class TDataSource;
}
namespace korvel::ui {
class TDBEdit;
}

namespace korvel::invoices {

class TF_MsgRegraNaoLocalizada : public ui::TForm {
    Q_OBJECT
public:
    // nota and item: the invoice header and the item being entered.
    TF_MsgRegraNaoLocalizada(QWidget* owner, TDataSource* nota, TDataSource* item);

    ui::TPanel* pnlTopo;
    ui::TLabel* lblTitulo;
    ui::TGroupBox* gbItem;
    ui::TPanel* pnlRegras;
    ui::TGroupBox* gbICMS;
    ui::TGroupBox* gbIPI;
    ui::TGroupBox* gbPISCOFINS;
    ui::TEdit* DBEdit6;   // nature of the establishment (ICMS)
    ui::TEdit* DBEdit7;   // framing (ICMS)
    ui::TEdit* DBEdit15;  // framing (PIS/COFINS)
    ui::TButton* cxButton1;

    void ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS);
    void cxButton1Click(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void FormCanResize(QObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);

private:
    TDataSource* nota_;
};

} // namespace korvel::invoices
