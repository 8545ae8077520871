#include "invoices/U_Nota_Entrada_Detalhe_Custo_Novo.h"

namespace korvel::invoices {

TF_Nota_Entrada_Detalhe_Custo_Novo* F_Nota_Entrada_Detalhe_Custo_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Custo_Novo::TF_Nota_Entrada_Detalhe_Custo_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"));
    SetCaption(QStringLiteral("Detalhes Distribuição Financeira"));
}

} // namespace korvel::invoices
