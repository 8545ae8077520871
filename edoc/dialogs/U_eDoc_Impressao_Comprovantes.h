#pragma once
// TF_eDoc_Impressao_Comprovantes, "Impressão Comprovantes": the clerk picks the delivery receipt,
// the stub list or both, and whether to preview or print them; the manager prints on OK.
#include "framework/print/C_Print_Form5.h"

namespace korvel::ui {
class TcxCheckBox;
}

namespace korvel::edoc {

class TF_eDoc_Impressao_Comprovantes : public framework::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_eDoc_Impressao_Comprovantes(QWidget* owner = nullptr);

    ui::TcxCheckBox* cbxComprovanteEntrega;
    ui::TcxCheckBox* cbxRelacaoCanhotos;
    // True when the clerk asked for a preview instead of the printer.
    bool vVisualiza = false;

    void FormShow(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_VisualizaClick(QObject* Sender);
    void B_SairClick(QObject* Sender);

private:
    void confirma(bool visualiza);
};

} // namespace korvel::edoc
