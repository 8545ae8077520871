#include "invoices/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"

namespace korvel::invoices {

TF_Nota_Entrada_Detalhe_Tributacao_Novo* F_Nota_Entrada_Detalhe_Tributacao_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Tributacao_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Tributacao_Novo"));
    SetCaption(QStringLiteral("Nota Entrada Tributação Detalhe "));
}

} // namespace korvel::invoices
