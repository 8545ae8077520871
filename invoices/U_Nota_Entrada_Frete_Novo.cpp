#include "invoices/U_Nota_Entrada_Frete_Novo.h"

namespace korvel::invoices {

TF_Nota_Entrada_Frete_Novo* F_Nota_Entrada_Frete_Novo = nullptr;

TF_Nota_Entrada_Frete_Novo::TF_Nota_Entrada_Frete_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Frete_Novo"));
    SetCaption(QStringLiteral("Rateio de Frete"));
}

} // namespace korvel::invoices
