// The purchase-order history of an invoice item: the order item above, and below every incoming
// invoice that delivered the order and carries the item, with that invoice's own quantity and
// values of it, so that the footer adds up what the invoices brought.
#include "invoices/U_Nota_Entrada_Detalhe_OC_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_detalhe_oc_novo_local {

// Shows one order item of the invoice detail form together with a grid of the invoices behind it.
// The constructor creates the controls, writes the SQL and ties query, data source, view and grid
// together, but opens nothing. Liga must follow: it points the bound labels at the detail form's
// query, copies the order's key and the material into the parameters and opens the result. SQL,
// column table and labels meet only by field name, so a renamed field has to change in each place
// that uses it.
struct ColunaHistoricoOC {
    const char* campo;
    const char* titulo;
    int largura;
};

} // namespace nota_entrada_detalhe_oc_novo_local
} // namespace

TF_Nota_Entrada_Detalhe_OC_Novo::TF_Nota_Entrada_Detalhe_OC_Novo(QWidget* owner) : TF_DetailGrid5(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_OC_Novo"));
    SetCaption(QStringLiteral("Notas de Entrada vinculadas ao Item da Ordem de Compra"));
    SetClientSize(900, 460);
    // The window only displays, so the base form's buttons for a new record and for saving are
    // hidden.
    B_Novo->SetVisible(false);
    B_Grava->SetVisible(false);

    auto* topo = new TGroupBox(this);
    topo->setObjectName(QStringLiteral("gbItemOrdem"));
    topo->SetCaption(QStringLiteral(" Item da Ordem de Compra "));
    topo->SetAlign(alTop);
    topo->SetHeight(130);
    auto* l = new TLabel(topo);
    l->SetCaption(QStringLiteral("Material"));
    l->SetBounds(10, 22, 120, 18);
    lblMaterial = new TLabel(topo);
    lblMaterial->setObjectName(QStringLiteral("lblMaterial"));
    lblMaterial->SetBounds(140, 22, 700, 18);
    // One row comes out per item line, so an invoice with the material on two lines appears twice,
    // each with its own quantity. The order's items are tested with EXISTS rather than joined, as
    // two order lines of the same material would otherwise double the invoice rows and the footer
    // sums.
    Q_Notas = new TQuery(this);
    Q_Notas->setObjectName(QStringLiteral("Q_Notas"));
    // The document model falls back to that of the invoice's category. In SITUACAO a filled
    // DATA_BAIXA_DIVERGENCIA wins over the letter: 'D' reads DIVERGÊNCIAS while that date is null
    // and FECHADA once it is set. Letters outside the list read FECHADA too.
    Q_Notas->SetDatabaseName(QStringLiteral("Data_Base"));
    // Every invoice delivering the order whose item it is, with what the invoice itself brought
    // of the material.
    for (const char* s : {
             "SELECT /*PRG #1754*/ NVL(MD.CODIGO_MODELO_DOCUMENTO, MC.CODIGO_MODELO_DOCUMENTO) MODELO, N.ESPECIE, N.SERIE, N.NOTA_ENTRADA DOCUMENTO,",
             "       N.DATA_EMISSAO, N.DATA_ENTRADA,",
             "       CASE WHEN N.DATA_BAIXA_DIVERGENCIA IS NOT NULL THEN 'FECHADA' ELSE DECODE(N.SITUACAO, 'A', 'ABERTA', 'C', 'CANCELADA', 'R', 'DENEGADA',",
             "            'D', 'DIVERGÊNCIAS', 'V', 'ADVERTÊNCIAS', 'FECHADA') END SITUACAO,",
             "       N.CODIGO_FORNECEDOR REMETENTE, F.RAZAO_SOCIAL, IE.QUANTIDADE, NVL(IE.UNIDADE_ENTRADA, M.CODIGO_UNIDADE_MEDIDA) UNIDADE,",
             "       IE.VALOR_UNITARIO, IE.VALOR_TOTAL",
             "  FROM KORVEL_MAT.V_ORDEM_COMPRA_ENTREGUE E, KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.ITEM_ENTRADA IE, KORVEL_MAT.MATERIAL M,",
             "       KORVEL_MAT.FORNECEDOR F, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CT, KORVEL_FIS.MODELO_DOCUMENTO_EFD MD, KORVEL_FIS.MODELO_DOCUMENTO_EFD MC",
             " WHERE E.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA",
             "   AND EXISTS (SELECT 1 FROM KORVEL_MAT.ITEM_COMPRA IC WHERE IC.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA",
             "               AND IC.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA AND IC.CODIGO_MATERIAL = :CODIGO_MATERIAL)",
             "   AND N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA",
             "   AND IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND IE.CODIGO_MATERIAL = :CODIGO_MATERIAL",
             "   AND M.CODIGO_MATERIAL = IE.CODIGO_MATERIAL AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR",
             "   AND CT.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA",
             "   AND MD.ID_MODELO_DOCUMENTO_EFD(+) = N.ID_MODELO_DOCUMENTO_EFD AND MC.ID_MODELO_DOCUMENTO_EFD(+) = CT.ID_MODELO_DOCUMENTO_EFD",
             " ORDER BY N.NOTA_ENTRADA DESC"})
        Q_Notas->SQL().Add(QString::fromUtf8(s));
    DS_Notas = new TDataSource(this);
    DS_Notas->SetDataSet(Q_Notas);

    auto* grupo = new TGroupBox(this);
    grupo->setObjectName(QStringLiteral("gbNotas"));
    grupo->SetCaption(QStringLiteral(" Notas de Entrada "));
    grupo->SetAlign(alClient);
    view_Notas = new TcxGridDBTableView(this, QStringLiteral("view_Notas"));
    // Each campo must be a column or alias of the SELECT above, such as DOCUMENTO for
    // N.NOTA_ENTRADA, because the loop binds by it.
    const nota_entrada_detalhe_oc_novo_local::ColunaHistoricoOC colunas[] = {
        {"MODELO", "Modelo", 50},          {"ESPECIE", "Espécie", 55},         {"SERIE", "Série", 45},
        {"DOCUMENTO", "Documento", 75},    {"DATA_EMISSAO", "Emissão", 80},    {"DATA_ENTRADA", "Entrada", 80},
        {"SITUACAO", "Situação", 95},      {"REMETENTE", "Remetente", 70},     {"RAZAO_SOCIAL", "Razão Social", 190},
        {"QUANTIDADE", "Quantidade", 90},  {"UNIDADE", "Un.", 40},             {"VALOR_UNITARIO", "Valor Unitário", 90},
        {"VALOR_TOTAL", "Valor Total", 95}};
    for (const nota_entrada_detalhe_oc_novo_local::ColunaHistoricoOC& c : colunas) {
        TcxGridColumn* col = view_Notas->CreateColumn(QStringLiteral("view_Notas") + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
    }
    view_Notas->DataController()->SetDataSource(DS_Notas);
    view_Notas->SetShowFooter(true);
    // The footers look the columns up by field name, so the loop must have created them. Rows of
    // 10.5 and 4.25 add up to 14.75; unit prices get no sum, as their total means nothing.
    view_Notas->GetColumnByFieldName(QStringLiteral("QUANTIDADE"))->SetFooterSummary(skSum, QStringLiteral("#,###,###,##0.0000"));
    view_Notas->GetColumnByFieldName(QStringLiteral("VALOR_TOTAL"))->SetFooterSummary(skSum, QStringLiteral("#,###,###,##0.00"));
    grd_Notas = new TcxGrid(grupo);
    grd_Notas->setObjectName(QStringLiteral("grd_Notas"));
    grd_Notas->SetView(view_Notas);
    grd_Notas->SetAlign(alClient);
    grupo->AlignControls();
    AlignControls();
    // The order item's figures, as the detail form's order-item row holds them.
    const std::pair<const char*, const char*> campos[] = {
        {"ANO_NUMERO_ORDEM_COMPRA", "Ano / Ordem Compra"}, {"VALOR_UNITARIO", "Valor Unitário"}, {"VALOR_IMPOSTOS", "Impostos"},
        {"FRETE", "Frete"}, {"ACRESCIMO_VALOR", "Acréscimos"}, {"DESCONTO_VALOR", "Descontos"}, {"VALOR_TOTAL", "Valor Total"},
        {"QUANTIDADE", "Quantidade Comprada"}, {"QUANTIDADE_RECEBIDA", "Quantidade Recebida"}, {"QUANTIDADE_SALDO", "Saldo"}};
    int i = 0;
    for (const auto& [campo, titulo] : campos) {
        // Four pairs stand in a row. The sixth entry has i = 5, so it goes to x = 230 and y = 72.
        // The ten entries end at y = 98, inside the group's height of 130; a fourth row at y = 124
        // would be cut off.
        const int x = 10 + (i % 4) * 220, y = 46 + (i / 4) * 26;
        auto* t = new TLabel(topo);
        t->SetCaption(QString::fromUtf8(titulo));
        t->SetBounds(x, y, 120, 18);
        auto* v = new TDBText(topo);
        v->setObjectName(QStringLiteral("txt") + QString::fromLatin1(campo));
        v->SetDataField(QString::fromLatin1(campo));
        v->SetBounds(x + 122, y, 96, 18);
        ++i;
    }
}

// Can be called again for another item, since the query is closed before its parameters change.
// The detail form's order-item query must already stand on the wanted row.
void TF_Nota_Entrada_Detalhe_OC_Novo::Liga(TF_Nota_Entrada_Detalhe_Novo* Form)
{
    // The search covers the whole widget tree, so a TDBText added anywhere on this form is bound
    // to the order-item source as well.
    for (TDBText* t : findChildren<TDBText*>())
        t->SetDataSource(Form->DS_ItensOrdemCompra);
    TQuery* item = Form->Q_ItensOrdemCompra;
    Q_Notas->Close();
    // The parameters are copies: if the detail form moves to another order item, the grid keeps
    // the old order until Liga runs again.
    Q_Notas->ParamByName(QStringLiteral("ANO_ORDEM_COMPRA"))->SetValue(item->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->Value());
    Q_Notas->ParamByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->SetValue(item->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->Value());
    Q_Notas->ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetValue(item->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->Value());
    Q_Notas->Open();
    for (const char* c : {"VALOR_UNITARIO", "VALOR_TOTAL"})
        Q_Notas->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,###,###,##0.00"));
    Q_Notas->FieldByName(QStringLiteral("QUANTIDADE"))->SetDisplayFormat(QStringLiteral("#,###,###,##0.0000"));
    lblMaterial->SetCaption(item->FieldByName(QStringLiteral("CODIGO_DESCRICAO_MATERIAL"))->AsString());
}

} // namespace korvel::invoices
