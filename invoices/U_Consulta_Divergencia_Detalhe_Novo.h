#pragma once
// The divergence detail dialog of an incoming invoice's conference.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel::invoices {

class TF_Consulta_Divergencia_Detalhe_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Consulta_Divergencia_Detalhe_Novo(QWidget* owner = nullptr);
};

extern TF_Consulta_Divergencia_Detalhe_Novo* F_Consulta_Divergencia_Detalhe_Novo;

} // namespace korvel::invoices
