#include "invoices/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"

namespace korvel::invoices {

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo* F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo"));
    SetCaption(QStringLiteral("Detalhes Histórico do Equipamento"));
}

} // namespace korvel::invoices
