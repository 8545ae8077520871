#pragma once
// The justification a clerk gives when writing an invoice's divergences off.
#include "framework/forms/C_Filter.h"

namespace korvel::ui {
class TMemo;
class TMenuItem;
class TPopupMenu;
}

namespace korvel::invoices {

class TF_Consulta_Divergencia_Baixar : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Consulta_Divergencia_Baixar(QWidget* owner = nullptr);

    ui::TMemo* Memo1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Cancela1;

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
};

extern TF_Consulta_Divergencia_Baixar* F_Consulta_Divergencia_Baixar;

} // namespace korvel::invoices
