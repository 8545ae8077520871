#pragma once
// The dialog of the single-invoice report: shows the current invoice of its owner (the browse
// form) with its company, asks for the destination company, and previews or prints the report.
#include "framework/print/C_Print_Form.h"

namespace korvel {
class TQuery;
}
namespace korvel::ui {
class TEdit;
class TGroupBox;
class TLabel;
class TSpeedButton;
}

namespace korvel::printing {

class TF_Rel_Nota_Entrada_Unica : public framework::TF_Print_Form {
    Q_OBJECT
public:
    explicit TF_Rel_Nota_Entrada_Unica(QWidget* owner = nullptr);

    ui::TGroupBox* GroupBoxEmpresa;
    ui::TLabel* LabelNotaEntrada;
    ui::TEdit* NotaEntradaID;
    ui::TLabel* LabelOrigem;
    ui::TEdit* EmpresaOrigemID;
    ui::TEdit* EmpresaOrigemRazaoSocial;
    ui::TLabel* LabelDestino;
    ui::TEdit* EmpresaDestinoID;
    ui::TSpeedButton* BtnPesquisaEmpresaDestino;
    ui::TEdit* EmpresaDestinoRazaoSocial;
    TQuery* BuscaEmpresa;

    // The code in EmpresaDestinoID was found when the edit was last left.
    bool EmpresaDestinoOK = false;

    void FormShow(QObject* Sender);
    void EmpresaDestinoIDExit(QObject* Sender);
    void BtnPesquisaEmpresaDestinoClick(QObject* Sender);
    void B_VisualizaClick(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);

private:
    TQuery* nota() const;
};

} // namespace korvel::printing
