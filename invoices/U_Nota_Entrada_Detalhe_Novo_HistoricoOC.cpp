// The detail form's side of the purchase-order history of an item (the order items of the linked
// orders for one material, and the window over them) and the reception grid's component rows.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_OC_Novo.h"

#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

// Shows the purchase-order items behind one invoice item and switches the component level of the
// reception grid. configuraHistoricoOC prepares the query, its data source and the button once;
// the click binds the invoice and the current item's material, opens the query and shows the
// window over it. An item with no matching order item opens no window. mostraNivelComposicao is
// independent of that path and acts on the grid's levels alone.
void TF_Nota_Entrada_Detalhe_Novo::configuraHistoricoOC()
{
    Q_ItensOrdemCompra->Close();
    Q_ItensOrdemCompra->SQL().Clear();
    // The link goes through ORDEM_COMPRA_ENTREGUE, so an order that is not tied to this invoice is
    // left out even if it has the material. QUANTIDADE_SALDO takes nulls as 0: 10 ordered and
    // nothing recorded as received gives 10, while 4 received gives 6.
    for (const char* s : {
             "SELECT /*PRG #1754*/ IC.ANO_ORDEM_COMPRA, IC.NUMERO_ORDEM_COMPRA, IC.ANO_ORDEM_COMPRA || '/' || IC.NUMERO_ORDEM_COMPRA ANO_NUMERO_ORDEM_COMPRA,",
             "       IC.SEQUENCIAL_ITEM ID_ITEM_COMPRA, IC.CODIGO_MATERIAL, M.NOME, IC.QUANTIDADE, IC.QUANTIDADE_RECEBIDA,",
             "       NVL(IC.QUANTIDADE, 0) - NVL(IC.QUANTIDADE_RECEBIDA, 0) QUANTIDADE_SALDO, M.CODIGO_UNIDADE_MEDIDA UNIDADE, IC.VALOR_UNITARIO, IC.FRETE,",
             "       NVL(IC.VALOR_ICMS_ST, 0) + NVL(IC.VALOR_IPI, 0) VALOR_IMPOSTOS, IC.DESCONTO_VALOR, IC.ACRESCIMO_VALOR, IC.VALOR_TOTAL,",
             "       IC.CODIGO_MATERIAL || ' - ' || M.NOME CODIGO_DESCRICAO_MATERIAL",
             "  FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E, KORVEL_MAT.ITEM_COMPRA IC, KORVEL_MAT.MATERIAL M",
             " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada AND IC.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA",
             "   AND IC.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA AND IC.CODIGO_MATERIAL = :codigo_material",
             "   AND M.CODIGO_MATERIAL = IC.CODIGO_MATERIAL",
             " ORDER BY IC.ANO_ORDEM_COMPRA, IC.NUMERO_ORDEM_COMPRA, IC.SEQUENCIAL_ITEM"})
        Q_ItensOrdemCompra->SQL().Add(QString::fromUtf8(s));
    Q_ItensOrdemCompra->AfterScroll = [this](TDataSet*) { exibeHistoricoOC(); };
    // The data source is made on the first call and kept, so configuring again does not create a
    // second one.
    if (!DS_ItensOrdemCompra) {
        DS_ItensOrdemCompra = new TDataSource(this);
        DS_ItensOrdemCompra->setObjectName(QStringLiteral("DS_ItensOrdemCompra"));
        DS_ItensOrdemCompra->SetDataSet(Q_ItensOrdemCompra);
    }
    b_historico_ordem->OnClick = [this](QObject* s) { b_Historico_OCClick(s); };
}

void TF_Nota_Entrada_Detalhe_Novo::b_Historico_OCClick(QObject*)
{
    if (!Q_Item_Entrada->Active() || Q_Item_Entrada->IsEmpty())
        return;
    // The query may still be open for another item; it is closed so that the new parameters take
    // effect at the next Open.
    Q_ItensOrdemCompra->Close();
    Q_ItensOrdemCompra->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    Q_ItensOrdemCompra->ParamByName(QStringLiteral("codigo_material"))->SetValue(Q_Item_Entrada->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->Value());
    Q_ItensOrdemCompra->Open();
    if (Q_ItensOrdemCompra->IsEmpty())
        return;
    for (const char* c : {"VALOR_UNITARIO", "FRETE", "VALOR_IMPOSTOS", "ACRESCIMO_VALOR", "DESCONTO_VALOR", "VALOR_TOTAL"})
        Q_ItensOrdemCompra->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,###,###,##0.00"));
    for (const char* c : {"QUANTIDADE", "QUANTIDADE_RECEBIDA", "QUANTIDADE_SALDO"})
        Q_ItensOrdemCompra->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,###,###,##0.0000 UN"));
    auto* janela = CreateForm<TF_Nota_Entrada_Detalhe_OC_Novo>(nullptr);
    // The window is freed by this guard however the block ends, including an exception from Liga
    // or ShowModal.
    struct Libera {
        TF_Nota_Entrada_Detalhe_OC_Novo* j;
        ~Libera() { j->Free(); }
    } libera{janela};
    janela->Liga(this);
    janela->ShowModal();
}

void TF_Nota_Entrada_Detalhe_Novo::mostraNivelComposicao(bool mostra)
{
    // Without the grid or the component view there is nothing to switch, so an early call does
    // nothing.
    if (!grd_RecepcaoFisica || !view_RecepcaoFisicaDet)
        return;
    // The level and its key link are built on the first call and reused afterwards. A component
    // row hangs under the reception row whose CODIGO_MATERIAL equals its CODIGO_MATERIAL_PAI.
    if (!lvl_RecepcaoFisica2) {
        // Each reception row's components, under the row of their material.
        view_RecepcaoFisica->DataController()->SetKeyFieldNames(QStringLiteral("CODIGO_MATERIAL"));
        view_RecepcaoFisicaDet->DataController()->SetMasterKeyFieldNames(QStringLiteral("CODIGO_MATERIAL"));
        view_RecepcaoFisicaDet->DataController()->SetDetailKeyFieldNames(QStringLiteral("CODIGO_MATERIAL_PAI"));
        lvl_RecepcaoFisica2 = grd_RecepcaoFisica->Levels()->Items(0)->Add();
        lvl_RecepcaoFisica2->setObjectName(QStringLiteral("lvl_RecepcaoFisica2"));
    }
    // Hiding takes the view off the level but keeps the level itself, so the next call with true
    // can put it back.
    lvl_RecepcaoFisica2->SetGridView(mostra ? view_RecepcaoFisicaDet : nullptr);
    grd_RecepcaoFisica->Refresh();
}

} // namespace korvel::invoices
