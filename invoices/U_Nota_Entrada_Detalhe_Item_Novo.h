#pragma once
// The item editor of an incoming invoice: it edits the detail form's current item row.
#include "framework/bases/C_DetailGrid2.h"
#include "invoices/valores_decimais.h"

namespace korvel {
class TDataSet;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Item_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Item_Novo(QWidget* owner = nullptr);

    // Enables the invoice discount of the detail form only while the items carry no discount;
    // with gravar_valor "S" the items' discount total becomes the invoice discount.
    void configurarCampoDesconto(const QString& gravar_valor, double desconto_item, double sequencial_item_entrada);

    // The item's values and its cost per stock unit net of recoverable taxes.
    void Valor_Unitario(QObject* Sender);
    void Valor_Unitario_Item(QObject* Sender);
    void Valor_Total_Item(QObject* Sender);
    void Valor_Total(QObject* Sender);
    Valor Redonda(const Valor& VR, int casasDecimais);
    Valor RedondaValores(const Valor& Vr, int Casas);
    void CalculaDifalMercadoria();
    void Base_Depreciacao_Bem();
    Valor Custo_medio_unit_old, Custo_medio_unit_new, old_total_item, new_total_item;
    int controle_patrimonial = 0;

private:
    Valor CalculaValorLiquidoItem(korvel::TDataSet* linha, Valor& quantidadeCadeia);
};

extern TF_Nota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo;

} // namespace korvel::invoices
