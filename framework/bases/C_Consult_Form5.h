#pragma once
// The consult base: a single form of the newer generation with find, details, print and chart
// buttons; only find has a handler here, the derived form binds the others.
#include "framework/forms/C_Form5.h"

namespace korvel::ui {
class TColumn;
}

namespace korvel::framework {

// The printer dialog of a form: the printer chosen and the number of copies.
class TPrintDialog : public QObject {
    Q_OBJECT
public:
    explicit TPrintDialog(QObject* owner) : QObject(owner) {}
    bool Execute();
    QString Printer;
    int Copies = 1;
};

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* owner = nullptr);

    ui::TToolButton* ToolButton1;
    ui::TSpeedButton* B_Localiza;
    ui::TSpeedButton* b_detalhe;
    ui::TSpeedButton* b_imprime;
    ui::TSpeedButton* b_grafico;
    TPrintDialog* PrintDialog1;

    void B_LocalizaClick(QObject* Sender);
    void CliqueTitulo(ui::TColumn* Column);
};

} // namespace korvel::framework
