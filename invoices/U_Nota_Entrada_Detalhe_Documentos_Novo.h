#pragma once
// The related-documents picker of an incoming invoice.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Documentos_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Documentos_Novo(QWidget* owner = nullptr);
};

extern TF_Nota_Entrada_Detalhe_Documentos_Novo* F_Nota_Entrada_Detalhe_Documentos_Novo;

} // namespace korvel::invoices
