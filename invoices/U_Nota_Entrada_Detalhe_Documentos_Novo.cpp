#include "invoices/U_Nota_Entrada_Detalhe_Documentos_Novo.h"

namespace korvel::invoices {

TF_Nota_Entrada_Detalhe_Documentos_Novo* F_Nota_Entrada_Detalhe_Documentos_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Documentos_Novo::TF_Nota_Entrada_Detalhe_Documentos_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Documentos_Novo"));
    SetCaption(QStringLiteral("Detalhes Documentos Relacionados"));
}

} // namespace korvel::invoices
