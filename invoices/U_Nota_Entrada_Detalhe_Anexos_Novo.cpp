#include "invoices/U_Nota_Entrada_Detalhe_Anexos_Novo.h"

namespace korvel::invoices {

TF_Nota_Entrada_Detalhe_Anexos_Novo* F_Nota_Entrada_Detalhe_Anexos_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Anexos_Novo::TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"));
    SetCaption(QStringLiteral("Detalhes Anexos"));
}

} // namespace korvel::invoices
