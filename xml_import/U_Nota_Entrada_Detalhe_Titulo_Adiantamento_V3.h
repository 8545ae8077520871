#pragma once
// The advance-title picker: the supplier's open advance titles, of which the clerk marks those
// that settle the invoice being imported; they join the mapping form's proposed titles.
#include "framework/forms/C_Form.h"

namespace korvel::ui {
class TDBGrid;
class TColumn;
}

namespace korvel::xml_import {

class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3() override;

    double rVALOR_TOTAL = 0;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* btnAdicionaVencimento;

    void FormShow(QObject* Sender);
    void DBGrid1TitleClick(ui::TColumn* Column);
    void btnAdicionaVencimentoClick(QObject* Sender);
};

extern TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3* F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3;

} // namespace korvel::xml_import
