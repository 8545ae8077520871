#include "invoices/U_Nota_Entrada_Detalhe_Ordem_Novo.h"

namespace korvel::invoices {

TF_Nota_Entrada_Detalhe_Ordem_Novo* F_Nota_Entrada_Detalhe_Ordem_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Ordem_Novo::TF_Nota_Entrada_Detalhe_Ordem_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo"));
    SetCaption(QStringLiteral("Detalhes Ordem Compra"));
}

} // namespace korvel::invoices
