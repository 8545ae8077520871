#pragma once
// The open divergences of an incoming invoice, shown when a verification finds any.
#include "framework/forms/C_Form.h"

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBTableView;
}

namespace korvel::invoices {

class TF_Consulta_Divergencia_Detalhe_Novo : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Consulta_Divergencia_Detalhe_Novo(QWidget* owner = nullptr);

    // The invoice's divergences not resolved and not handed to the divergence console.
    TQuery* Q_Compra;
    TDataSource* DS_Compra;
    ui::TcxGrid* grdDivergencias;
    ui::TcxGridDBTableView* grdDivergenciasDBTableView1;

    void FormShow(QObject* Sender);
};

extern TF_Consulta_Divergencia_Detalhe_Novo* F_Consulta_Divergencia_Detalhe_Novo;

} // namespace korvel::invoices
