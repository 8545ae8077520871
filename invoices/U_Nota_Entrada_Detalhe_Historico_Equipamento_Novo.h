#pragma once
// The equipment-history dialog of an incoming invoice.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(QWidget* owner = nullptr);
};

extern TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo* F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo;

} // namespace korvel::invoices
