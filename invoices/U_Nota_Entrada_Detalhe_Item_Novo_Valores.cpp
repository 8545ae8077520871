// The item's header values: quantity and unit, unit price, discounts, goods value, IPI value,
// freight and boxes. Each edit remembers its value on entry; leaving it recomputes the item,
// takes back the released tax values it feeds when it changed, and recomputes the taxes.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "platform/ui/dbcontrols.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_novo_valores_local {

// The exit of a value edit acts only on an edit the clerk can type in.
bool editavel(QObject* Sender)
{
    // A null sender, or one that is not a TControl, makes the cast null and the exit does nothing,
    // so handlers can be called from code with whatever sender is at hand.
    auto* c = dynamic_cast<TControl*>(Sender);
    if (!c || !c->Enabled())
        return false;
    // Only a TCustomEdit is asked about ReadOnly. Another kind of control, once enabled, passes.
    auto* e = dynamic_cast<TCustomEdit*>(c);
    return !e || !e->ReadOnly();
}

} // namespace nota_entrada_detalhe_item_novo_valores_local
} // namespace

bool TF_Nota_Entrada_Detalhe_Item_Novo::caixaMarcada(TControl* caixa) const
{
    // The cast also turns a null pointer into a null result, so a box that was never created
    // counts as not checked.
    if (auto* c = dynamic_cast<TCustomCheckBox*>(caixa))
        return c->Checked();
    return false;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::limpaCaixa(TDBCheckBox* caixa)
{
    if (!caixa)
        return;
    // A box that is already clear has no state to change, so its click handler is called directly,
    // with the box as sender.
    if (caixa->Checked())
        caixa->SetChecked(false);
    else
        chkLiberadoICMSClick(caixa);
}

// The release boxes a value feeds: ICMS base, ICMS, IPI, COFINS, PIS and ISS (and the relief
// amount for the unit price). A box of a page not built yet is taken back in the row itself.
void TF_Nota_Entrada_Detalhe_Item_Novo::limpaSeisCaixas(bool comDesoneracao)
{
    limpaCaixa(chkLiberadaBaseICMS);
    limpaCaixa(chkLiberadoICMS);
    // Each pair holds the box and the row column behind it. ISS has no box here, so its entry is
    // null and goes through the column.
    std::vector<std::pair<TControl*, const char*>> outras = {{chkLiberadoIPI, "LIBERADO_VALOR_IPI_NFE1"},
                                                              {chkLiberadoCOFINS, "LIBERADO_VALOR_COFINS_NFE1"},
                                                              {chkLiberadoPIS, "LIBERADO_VALOR_PIS_NFE1"},
                                                              {nullptr, "LIBERADO_VALOR_ISS1"}};
    if (comDesoneracao)
        outras.push_back({chkLiberadaValorDesoneracao, "LIBERA_VALOR_DESONERACAO1"});
    for (auto [caixa, coluna] : outras) {
        // The row is written only while the item is being edited and the flag is set. A clear flag
        // or a row being browsed is left untouched.
        if (auto* c = dynamic_cast<TDBCheckBox*>(caixa))
            limpaCaixa(c);
        else if (emEdicao(MainTable) && marcado(MainTable, coluna))
            grava(MainTable, coluna, Variant(0));
    }
}

// Common end of the value exits. `mudou` decides whether releases are taken back. `caixasIcmsIpi`
// narrows that to ICMS base, ICMS and IPI, and `comDesoneracao` counts only when it is false.
// `semPisCofinsIss` keeps those three taxes out of the recalculation. The recalculation runs even
// when nothing changed.
void TF_Nota_Entrada_Detalhe_Item_Novo::saidaValor(bool mudou, bool caixasIcmsIpi, bool semPisCofinsIss, bool comDesoneracao)
{
    TDataSet* item = MainTable;
    if (mudou) {
        if (caixasIcmsIpi) {
            limpaCaixa(chkLiberadaBaseICMS);
            limpaCaixa(chkLiberadoICMS);
            if (auto* c = dynamic_cast<TDBCheckBox*>(chkLiberadoIPI))
                limpaCaixa(c);
            else if (emEdicao(item) && marcado(item, "LIBERADO_VALOR_IPI_NFE1"))
                grava(item, "LIBERADO_VALOR_IPI_NFE1", Variant(0));
        } else {
            limpaSeisCaixas(comDesoneracao);
        }
    }
    // These flags must be read after the clearing above. For example, an IPI flag of 1 that was
    // just written back to 0 gives `ipi` = true, while reading it earlier would have given false.
    const bool base = !marcado(item, "TRIBUTACAO_ALTERADA_MANUAL");
    const bool icms = !marcado(item, "LIBERADO_VALOR_ICMS_NFE1");
    const bool ipi = !marcado(item, "LIBERADO_VALOR_IPI_NFE1");
    if (semPisCofinsIss) {
        verificaSituacaoItem(base, icms, mudou, ipi, false, false, false, false, false, false);
        return;
    }
    // A tax whose release flag is still set gets false in its own argument; the two extra `mudou`
    // arguments are true only after a real change.
    verificaSituacaoItem(base, icms, mudou, ipi, mudou, mudou, !marcado(item, "LIBERADO_VALOR_PIS_NFE1"),
                         !marcado(item, "LIBERADO_VALOR_COFINS_NFE1"), !marcado(item, "LIBERADO_VALOR_ISS1"), false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Enter(QObject*)
{
    verificaBoletimNotaEntrada();
    // The purchase quantity is kept twice: `quantidade_Old` is moved forward at each exit, while
    // `qtd_compra_old` stays at the value found on entry.
    quantidade_Old = valor(MainTable, "QUANTIDADE_CONVERSAO");
    qtd_compra_old = quantidade_Old;
    qtd_estoque_old = valor(MainTable, "QUANTIDADE_UND");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Exit(QObject* Sender)
{
    if (!nota_entrada_detalhe_item_novo_valores_local::editavel(Sender) || !emEdicao(MainTable))
        return;
    TDataSet* item = MainTable;
    // The stock quantity follows the purchase quantity through the unit's factor.
    if (vCalculaQtdeEstoque) {
        // The factor comes from the database for this material and unit. A factor of 12 with 5
        // units bought stores 60 in QUANTIDADE_UND, and it is written before the totals run and
        // before `qtd_estoque_new` is read.
        auto q = detalhe::abre({QStringLiteral("SELECT KORVEL_mat.f_fator_conversao_compra(:cod_material,:unidade) FATOR_CONVERSAO FROM Dual")},
                               {{QStringLiteral("cod_material"), bruto(item, "CODIGO_MATERIAL")},
                                {QStringLiteral("unidade"), Variant(texto(item, "CODIGO_UNIDADE_MEDIDA"))}});
        const Valor qtdeConv = Valor::De(q->Fields(0)) * valor(item, "QUANTIDADE_CONVERSAO");
        grava(item, "QUANTIDADE_UND", qtdeConv);
    }
    Valor_Total_Item(Sender);
    Valor_Unitario(Sender);
    Valor_Total(Sender);
    qtd_estoque_new = valor(item, "QUANTIDADE_UND");
    // An edit left blank gives a default Valor here instead of whatever the row field returns.
    qtd_compra_new = DBEdit13->Text().trimmed().isEmpty() ? Valor() : valor(item, "QUANTIDADE_CONVERSAO");
    quantidade_new = valor(item, "QUANTIDADE_CONVERSAO");
    // The comparison uses the old quantity, which is then replaced by the new one. A later exit
    // without a fresh entry, such as one started from the unit combo, therefore does not see the
    // same change twice.
    saidaValor(quantidade_new != quantidade_Old, false, false);
    // The "Agregado" asset page follows the quantity with the asset page.
    quantidade_Old = quantidade_new;
}

// A new unit means a new conversion factor, so a key released in the unit combo runs the whole
// quantity exit. The sender is the combo, so `editavel` judges the combo and not DBEdit13.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBLookupComboBox1KeyUp(QObject* Sender, TKey&, Qt::KeyboardModifiers) { DBEdit13Exit(Sender); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit3Enter(QObject*)
{
    verificaBoletimNotaEntrada();
    valor_unitario_Old = valor(MainTable, "VALOR_UNITARIO_ITEM");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit3Exit(QObject* Sender)
{
    if (!nota_entrada_detalhe_item_novo_valores_local::editavel(Sender) || !emEdicao(MainTable))
        return;
    Valor_Total_Item(Sender);
    Valor_Total(Sender);
    Valor_Unitario(Sender);
    // The price is read after the three calculations, so a change they make to it also counts as a
    // change. This exit is the one that takes back the relief amount as well.
    valor_unitario_new = valor(MainTable, "VALOR_UNITARIO_ITEM");
    saidaValor(valor_unitario_new != valor_unitario_Old, false, false, true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit12Enter(QObject*) { desconto_Old = valor(MainTable, "PERCENTUAL_DESCONTO_ITEM"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit12Exit(QObject* Sender)
{
    if (!nota_entrada_detalhe_item_novo_valores_local::editavel(Sender) || !emEdicao(MainTable))
        return;
    Valor_Total_Item(Sender);
    Valor_Total(Sender);
    Valor_Unitario(Sender);
    desconto_New = valor(MainTable, "PERCENTUAL_DESCONTO_ITEM");
    saidaValor(desconto_New != desconto_Old, false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit17Enter(QObject*) { valorDescontoOld = valor(MainTable, "VALOR_DESCONTO_ITEM"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit17Exit(QObject* Sender)
{
    if (!nota_entrada_detalhe_item_novo_valores_local::editavel(Sender) || !emEdicao(MainTable))
        return;
    // Unlike the other exits, the change is decided before the calculations and these run only if
    // there was one. `mudou` stays true even if the discount is taken back, so the releases are
    // still cleared.
    valorDescontoNew = valor(MainTable, "VALOR_DESCONTO_ITEM");
    const bool mudou = valorDescontoNew != valorDescontoOld;
    if (mudou) {
        // The invoice header's discount is brought up to date with the value just typed, which the
        // item's stored row may not hold yet.
        configurarCampoDesconto(QStringLiteral("S"), valorDescontoNew.AsFloat(), valor(MainTable, "SEQUENCIAL_ITEM_ENTRADA").AsFloat());
        Valor_Total_Item(Sender);
        Valor_Total(Sender);
        Valor_Unitario(Sender);
        // The check against the goods value may have taken the discount back.
        valorDescontoNew = valor(MainTable, "VALOR_DESCONTO_ITEM");
    }
    saidaValor(mudou, false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit14Enter(QObject*)
{
    verificaBoletimNotaEntrada();
    valor_total_Old = valor(MainTable, "VALOR_MERCADORIA");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit14Exit(QObject* Sender)
{
    if (!nota_entrada_detalhe_item_novo_valores_local::editavel(Sender) || !emEdicao(MainTable))
        return;
    Valor_Total(Sender);
    // The unit prices are derived back from the typed goods value only when the invoice detail is
    // open and its Estoque is 1. Otherwise they keep their values.
    if (detalheNota() && detalheNota()->Estoque == 1) {
        Valor_Unitario(Sender);
        Valor_Unitario_Item(Sender);
    }
    ValorUnitarioAntigo = valor(MainTable, "VALOR_UNITARIO");
    valor_total_New = valor(MainTable, "VALOR_MERCADORIA");
    saidaValor(valor_total_New != valor_total_Old, false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit15Enter(QObject*) { valor_ipi_Old = valor(MainTable, "VALOR_IPI"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit15Exit(QObject* Sender)
{
    if (!nota_entrada_detalhe_item_novo_valores_local::editavel(Sender) || !emEdicao(MainTable))
        return;
    Valor_Total(Sender);
    Valor_Unitario(Sender);
    valor_ipi_New = valor(MainTable, "VALOR_IPI");
    // An IPI change takes back the ICMS base, ICMS and IPI releases and leaves PIS, COFINS and ISS
    // out of the recalculation.
    saidaValor(valor_ipi_New != valor_ipi_Old, true, true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Enter(QObject*) { valor_frete_Old = valor(MainTable, "VALOR_FRETE"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Exit(QObject* Sender)
{
    if (!nota_entrada_detalhe_item_novo_valores_local::editavel(Sender) || !emEdicao(MainTable))
        return;
    Valor_Total(Sender);
    Valor_Unitario(Sender);
    valor_frete_New = valor(MainTable, "VALOR_FRETE");
    saidaValor(valor_frete_New != valor_frete_Old, false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit19Enter(QObject*) { qtde_caixas_Old = valor(MainTable, "QUANTIDADE_CAIXA"); }

// The boxes recompute nothing.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit19Exit(QObject* Sender)
{
    if (!nota_entrada_detalhe_item_novo_valores_local::editavel(Sender))
        return;
    qtde_caixas_New = valor(MainTable, "QUANTIDADE_CAIXA");
}

// Clicks that arrive while `mostrando_` is false or the item is not being edited are ignored. A
// real click takes back the releases except the relief amount, then asks for a recalculation with
// nearly every argument true.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbNaoConsideraDescontoClick(QObject*)
{
    if (!mostrando_ || !emEdicao(MainTable))
        return;
    limpaSeisCaixas();
    verificaSituacaoItem(true, true, true, true, true, true, true, true, true, false, true);
}

// Sums the item discounts of the invoice, locks or frees the header's discount edit by the result,
// and stores the sum in the header when `gravar_valor` is "S".
void TF_Nota_Entrada_Detalhe_Item_Novo::configurarCampoDesconto(const QString& gravar_valor, double desconto_item,
                                                                double sequencial_item_entrada)
{
    TF_Nota_Entrada_Detalhe_Novo* nota = F_Nota_Entrada_Detalhe_Novo;
    if (!nota || !nota->MainTable)
        return;
    // The current item is left out of the stored sum because its value arrives in `desconto_item`.
    // With 30 and 20 stored on other items and 10 typed here, the total is 60. A sequence of 0
    // leaves out no item.
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ SUM(coalesce(i.valor_desconto_item,0)) desconto FROM KORVEL_mat.item_entrada i "
                                           "WHERE i.sequencial_nota_entrada = :sequencial_nota_entrada and ((i.sequencial_item_entrada <> "
                                           ":sequencial_item_entrada) OR (:sequencial_item_entrada = 0))")},
                           {{QStringLiteral("sequencial_nota_entrada"), bruto(nota->MainTable, "SEQUENCIAL_NOTA_ENTRADA")},
                            {QStringLiteral("sequencial_item_entrada"), Variant(sequencial_item_entrada)}});
    const Valor total = Valor::De(q->Fields(0)) + Valor::De(desconto_item);
    // The header discount can be typed only while the items carry none; a total of 60 disables the
    // edit and paints it in the menu colour.
    const bool livre = total.Zero();
    nota->DBEdit8->SetEnabled(livre);
    nota->DBEdit8->SetColor(livre ? clWindow() : clMenu());
    if (gravar_valor == QLatin1String("S")) {
        if (!emEdicao(nota->MainTable))
            nota->MainTable->Edit();
        grava(nota->MainTable, "DESCONTOS", total);
    }
}

} // namespace korvel::invoices
