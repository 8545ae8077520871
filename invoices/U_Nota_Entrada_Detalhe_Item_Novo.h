#pragma once
// The item editor of an incoming invoice: it edits the detail form's current item row.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Item_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Item_Novo(QWidget* owner = nullptr);

    // Enables the invoice discount of the detail form only while the items carry no discount;
    // with gravar_valor "S" the items' discount total becomes the invoice discount.
    void configurarCampoDesconto(const QString& gravar_valor, double desconto_item, double sequencial_item_entrada);
};

extern TF_Nota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo;

} // namespace korvel::invoices
