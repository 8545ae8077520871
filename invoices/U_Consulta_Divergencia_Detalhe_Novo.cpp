#include "invoices/U_Consulta_Divergencia_Detalhe_Novo.h"

namespace korvel::invoices {

TF_Consulta_Divergencia_Detalhe_Novo* F_Consulta_Divergencia_Detalhe_Novo = nullptr;

TF_Consulta_Divergencia_Detalhe_Novo::TF_Consulta_Divergencia_Detalhe_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"));
    SetCaption(QStringLiteral("Detalhes Divergências"));
}

} // namespace korvel::invoices
