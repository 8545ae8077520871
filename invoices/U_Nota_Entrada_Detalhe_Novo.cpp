#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "platform/data/db.h"

namespace korvel::invoices {

bool vNotaImportacaoXML = false;
TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(QWidget* owner, TDataSource* notaEntrada)
    : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
    SetDS_Nota_Entrada(notaEntrada);
}

TF_Nota_Entrada_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Novo()
{
    if (F_Nota_Entrada_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Novo = nullptr;
}

void TF_Nota_Entrada_Detalhe_Novo::SetDS_Nota_Entrada(TDataSource* source)
{
    dsNotaEntrada_ = source;
}

} // namespace korvel::invoices
