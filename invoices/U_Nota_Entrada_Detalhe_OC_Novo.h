#pragma once
// The purchase-order history of an invoice item: the order item it comes from, and every incoming
// invoice that delivered that order with what each invoice itself brought of the item.
#include "framework/bases/C_DetailGrid5.h"

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TDBText;
class TLabel;
class TcxGrid;
class TcxGridDBTableView;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_Entrada_Detalhe_OC_Novo : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_OC_Novo(QWidget* owner = nullptr);

    ui::TLabel* lblMaterial;
    ui::TcxGrid* grd_Notas;
    ui::TcxGridDBTableView* view_Notas;
    TQuery* Q_Notas;
    TDataSource* DS_Notas;

    // Shows the order item of the detail form's current order-item row and opens the invoices of
    // that order and material.
    void Liga(TF_Nota_Entrada_Detalhe_Novo* Form);
};

} // namespace korvel::invoices
