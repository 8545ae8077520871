#pragma once
// TF_eDocValidaNumeroNota, "Formulário de Confirmação": before invoices print on pre-printed
// forms, the clerk types the number of the first form in the printer; only the expected number
// lets the printing go on.
#include "framework/forms/C_Filter5.h"

namespace korvel::ui {
class TEdit;
class TGroupBox;
class TLabel;
}

namespace korvel::edoc {

class TF_eDocValidaNumeroNota : public framework::TFilter5 {
    Q_OBJECT
public:
    explicit TF_eDocValidaNumeroNota(QWidget* owner = nullptr);

    ui::TGroupBox* GroupBox1;
    ui::TLabel* Label1;
    ui::TEdit* Edit1;
    double v_numero_nota = 0;

    void SpeedButton2Click(QObject* Sender);
};

} // namespace korvel::edoc
