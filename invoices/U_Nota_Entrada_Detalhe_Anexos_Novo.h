#pragma once
// The attachment dialog of an incoming invoice.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Anexos_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* owner = nullptr);
};

extern TF_Nota_Entrada_Detalhe_Anexos_Novo* F_Nota_Entrada_Detalhe_Anexos_Novo;

} // namespace korvel::invoices
