#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::invoices {

TF_Nota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Item_Novo::TF_Nota_Entrada_Detalhe_Item_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"));
    SetCaption(QStringLiteral("Detalhes Item Entrada"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::configurarCampoDesconto(const QString& gravar_valor, double desconto_item,
                                                                double sequencial_item_entrada)
{
    TF_Nota_Entrada_Detalhe_Novo* nota = F_Nota_Entrada_Detalhe_Novo;
    if (!nota || !nota->MainTable)
        return;
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT /*PRG #1754*/ SUM(NVL(I.VALOR_DESCONTO_ITEM, 0)) TOTAL"));
    q.SQL().Add(QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I"));
    q.SQL().Add(QStringLiteral(" WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    q.SQL().Add(QStringLiteral("   AND (:SEQUENCIAL_ITEM_ENTRADA = 0 OR I.SEQUENCIAL_ITEM_ENTRADA <> :SEQUENCIAL_ITEM_ENTRADA)"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(
        nota->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    q.ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(Variant(sequencial_item_entrada));
    q.Open();
    const double total = q.FieldByName(QStringLiteral("TOTAL"))->AsFloat() + desconto_item;
    const bool livre = total == 0;
    nota->DBEdit8->SetEnabled(livre);
    nota->DBEdit8->SetColor(livre ? ui::clWindow() : ui::clMenu());
    if (gravar_valor == QLatin1String("S")) {
        if (nota->MainTable->State() != dsEdit && nota->MainTable->State() != dsInsert)
            nota->MainTable->Edit();
        nota->MainTable->FieldByName(QStringLiteral("DESCONTOS"))->SetValue(Variant(total));
    }
}

} // namespace korvel::invoices
