// The items tab of the invoice detail form as the clerk sees it: the add, modify and delete
// buttons, the selection buttons, the search box and the banded item grid with the product, the
// amounts and each tax in its own band; the display formats of the item fields and what follows
// a move of the current item.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_detalhe_novo_grade_itens_local {

// Creates a control of the given type under its parent and gives it an object name, so
// montaGradeItens needs one call per control. The name is read as Latin-1, which suits the plain
// ASCII identifiers passed here but not accented text.
template <class T>
T* controleGradeItens(QWidget* parent, const char* nome)
{
    auto* c = new T(parent);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// Top and height are fixed at 12 and 24, which centres a button in the 48-high bar (12 + 24 + 12).
// The caller therefore supplies only the left edge and the width.
TSpeedButton* botaoGradeItens(QWidget* parent, const char* nome, const char* titulo, const char* dica, int x, int largura)
{
    // Only the caption and hint go through fromUtf8, because they can carry accents, as in
    // "Histórico OC".
    auto* b = controleGradeItens<TSpeedButton>(parent, nome);
    b->SetCaption(QString::fromUtf8(titulo));
    // A null dica means no hint is set, as with the selection and history buttons.
    if (dica)
        b->SetHint(QString::fromUtf8(dica));
    b->SetBounds(x, 12, largura, 24);
    return b;
}

// Bands of the item grid, left to right.
enum BandaItem { bProduto, bValores, bIcms, bSt, bIpi, bDifal, bPis, bCofins };

// One grid column: its band, the dataset field it shows, its heading and its width. campo must be
// plain ASCII because it is read as Latin-1 and also becomes part of the column's name, while
// titulo is UTF-8.
struct ColunaGradeItens {
    BandaItem banda;
    const char* campo;
    const char* titulo;
    int largura;
};

// Row order within a band is the column order on screen, since positions are counted per band as
// the table is walked. Moving a row among others of its band moves the column; its place relative
// to rows of other bands has no effect.
const ColunaGradeItens kColunasGradeItens[] = {
    {bProduto, "SELECIONADO", "", 24},
    {bProduto, "CODIGO_MATERIAL", "Código", 62},
    {bProduto, "CODIGO_MATERIAL_FORNECEDOR", "Cód. Fabricante", 96},
    {bProduto, "NOME_MATERIAL", "Nome", 230},
    {bValores, "CODIGO_ALMOXARIFADO", "Almox.", 50},
    {bValores, "NOTA_REMESSA", "Nota Remessa", 90},
    {bValores, "QUANTIDADE_CONVERSAO", "Quantidade", 86},
    {bValores, "CODIGO_UNIDADE_MEDIDA", "Und", 40},
    {bValores, "VALOR_UNITARIO_ITEM", "Unitário", 96},
    {bValores, "VALOR_TOTAL", "Valor Total", 92},
    {bValores, "PERCENTUAL_DESCONTO", "% Desconto", 76},
    {bValores, "VALOR_DESCONTO", "Desconto", 80},
    {bValores, "PERCENTUAL_ACRESCIMO", "% Acréscimo", 80},
    {bValores, "VALOR_ACRESCIMO", "Acréscimo", 80},
    {bValores, "VALOR_UNITARIO", "Custo Médio", 100},
    {bValores, "CODIGO_NATUREZA_OPERACAO", "CFOP", 56},
    {bValores, "CODIGO_CONTA_CONTABIL", "Conta Contábil", 96},
    {bIcms, "CODIGO_SITUACAO_TRIBUTARIA", "CST", 44},
    {bIcms, "BASE_CALCULO_ICMS", "Base Cálculo", 90},
    {bIcms, "ICMS", "Alíquota", 64},
    {bIcms, "REDUCAO_ICMS", "Redução", 70},
    {bIcms, "VALOR_ICMS_NFE", "Valor Imposto", 86},
    {bIcms, "VALOR_ICMS_ISENTAS", "Isentas", 80},
    {bIcms, "VALOR_ICMS_OUTRAS", "Outras", 80},
    {bSt, "BASE_CALCULO_ICMS_ST", "Base Cálculo", 90},
    {bSt, "ALIQUOTA_ICMS_ST", "Alíquota Interna", 96},
    {bSt, "ALIQUOTA_REDUCAO_ICMS_ST", "Redução", 70},
    {bSt, "VALOR_ICMS_ST", "Valor Imposto", 86},
    {bIpi, "SITUACAO_TRIBUTARIA_IPI", "CST", 44},
    {bIpi, "BASE_CALCULO_IPI", "Base Cálculo", 90},
    {bIpi, "IPI", "Alíquota", 64},
    {bIpi, "VALOR_IPI_NFE", "Valor Imposto", 86},
    {bIpi, "VALOR_IPI_ISENTAS", "Isentas", 80},
    {bIpi, "VALOR_IPI_OUTRAS", "Outras", 80},
    {bDifal, "DIFAL_BASE_ICMS_DESTINO", "Base Cálculo", 90},
    {bDifal, "DIFAL_ALIQUOTA_ICMS_DESTINO", "Alíquota Interna", 96},
    {bDifal, "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "Redução", 70},
    {bDifal, "DIFAL_ALIQUOTA_INTERESTADUAL", "Alíquota ICMS", 86},
    {bDifal, "DIFAL_VALOR_ICMS_INICIO", "Valor Remetente", 102},
    {bDifal, "DIFAL_VALOR_ICMS_DESTINO", "Valor Destinatário", 110},
    {bDifal, "DIFAL_VALOR_COMBATE_POBREZA", "Fundo Combate Pobreza", 150},
    {bPis, "SITUACAO_TRIBUTARIA_PIS", "CST", 44},
    {bPis, "BASE_CALCULO_PIS", "Base Cálculo", 90},
    {bPis, "ALIQUOTA_PERCENTUAL_PIS", "Alíquota", 64},
    {bPis, "BASE_PIS_MI", "MI", 76},
    {bPis, "BASE_PIS_NT", "NT", 76},
    {bPis, "BASE_PIS_EX", "EX", 76},
    {bPis, "BASE_CREDITO_PIS", "Base Crédito", 86},
    {bPis, "VALOR_CREDITO_PIS", "Valor Crédito", 86},
    {bCofins, "SITUACAO_TRIBUTARIA_COFINS", "CST", 44},
    {bCofins, "BASE_CALCULO_COFINS", "Base Cálculo", 90},
    {bCofins, "ALIQUOTA_PERCENTUAL_COFINS", "Alíquota", 64},
    {bCofins, "BASE_COFINS_MI", "MI", 76},
    {bCofins, "BASE_COFINS_NT", "NT", 76},
    {bCofins, "BASE_COFINS_EX", "EX", 76},
    {bCofins, "BASE_CREDITO_COFINS", "Base Crédito", 86},
    {bCofins, "VALOR_CREDITO_COFINS", "Valor Crédito", 86},
};

} // namespace nota_entrada_detalhe_novo_grade_itens_local
} // namespace

// Builds the tab from the top down: the button bar, then the view with its bands and columns, then
// the grid that hosts the view. TabSheetItens and DS_Item_Entrada are used but not created here,
// so they must be ready before the call. The members view_ItensEntrada and
// view_ItensEntradaVALOR_TOTAL are set here for use elsewhere in the form.
void TF_Nota_Entrada_Detalhe_Novo::montaGradeItens()
{
    Panel7 = nota_entrada_detalhe_novo_grade_itens_local::controleGradeItens<TPanel>(TabSheetItens, "Panel7");
    Panel7->SetAlign(alTop);
    Panel7->SetHeight(48);
    Panel7->SetBevelOuter(bvNone);
    // The bar is laid out by hand, so a wider button means shifting everything to its right. This
    // one ends at 4 + 80 = 84 and the next starts at 86; the selection panel spans 254 to 490, and
    // the history button runs from 494 to 594, just before the search box at 600.
    b_add_item = nota_entrada_detalhe_novo_grade_itens_local::botaoGradeItens(Panel7, "b_add_item", "Adiciona", "Adiciona registro ", 4, 80);
    b_modifica_item = nota_entrada_detalhe_novo_grade_itens_local::botaoGradeItens(Panel7, "b_modifica_item", "Modifica", "Modifica registro ", 86, 80);
    b_exclui_item = nota_entrada_detalhe_novo_grade_itens_local::botaoGradeItens(Panel7, "b_exclui_item", "Exclui", "Exclui registro ", 168, 80);
    Panel28 = nota_entrada_detalhe_novo_grade_itens_local::controleGradeItens<TPanel>(Panel7, "Panel28");
    Panel28->SetBevelOuter(bvNone);
    Panel28->SetBounds(254, 0, 236, 48);
    b_MarcarTodos = nota_entrada_detalhe_novo_grade_itens_local::botaoGradeItens(Panel28, "b_MarcarTodos", "Selecionar Todos", nullptr, 4, 112);
    b_DesmarcarTodos = nota_entrada_detalhe_novo_grade_itens_local::botaoGradeItens(Panel28, "b_DesmarcarTodos", "Desmarcar Todos", nullptr, 120, 112);
    b_historico_ordem = nota_entrada_detalhe_novo_grade_itens_local::botaoGradeItens(Panel7, "b_historico_ordem", "Histórico OC", nullptr, 494, 100);
    GroupBox2 = nota_entrada_detalhe_novo_grade_itens_local::controleGradeItens<TGroupBox>(Panel7, "GroupBox2");
    GroupBox2->SetCaption(QStringLiteral(" Pesquisa "));
    GroupBox2->SetBounds(600, 0, 420, 46);
    cbCampoPesq = nota_entrada_detalhe_novo_grade_itens_local::controleGradeItens<TComboBox>(GroupBox2, "cbCampoPesq");
    cbCampoPesq->SetItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    cbCampoPesq->SetBounds(8, 16, 110, 24);
    // The object name here is edtPesq, unlike the member edtPesquisaItem, so a lookup by object
    // name must use the former.
    edtPesquisaItem = nota_entrada_detalhe_novo_grade_itens_local::controleGradeItens<TEdit>(GroupBox2, "edtPesq");
    edtPesquisaItem->SetBounds(122, 16, 290, 24);

    auto* view = new TcxGridDBBandedTableView(this, QStringLiteral("view_ItensEntrada"));
    // Bands are addressed by index, so this list must keep the order and length of BandaItem. The
    // second band has a blank caption but must still be created: without it ICMS would take index
    // 1 and the later bands would shift too.
    for (const char* banda : {"Produto", "", "ICMS", "ST", "IPI", "DIFAL", "PIS/PASEP", "COFINS"})
        view->CreateBand(QString::fromUtf8(banda));
    // Next free position in each band, all starting at zero. The size follows bCofins as the last
    // enumerator, so a band added after it must also change this bound.
    int posicao[nota_entrada_detalhe_novo_grade_itens_local::bCofins + 1] = {};
    for (const nota_entrada_detalhe_novo_grade_itens_local::ColunaGradeItens& c : nota_entrada_detalhe_novo_grade_itens_local::kColunasGradeItens) {
        TcxGridColumn* col = view->CreateColumn(QStringLiteral("view_ItensEntrada") + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
        // The counter of the column's own band is used and then advanced. SELECIONADO gets
        // position 0 and CODIGO_MATERIAL 1 in the product band, while CODIGO_ALMOXARIFADO starts
        // again at 0 in the next one.
        col->SetPosition(c.banda, posicao[c.banda]++);
        // Only the selection box is typed in; the items change through the item editor.
        if (c.banda != nota_entrada_detalhe_novo_grade_itens_local::bProduto || qstrcmp(c.campo, "SELECIONADO") != 0) {
            col->SetEditing(false);
            col->SetReadOnly(true);
        }
    }
    // The rows by their keys, on a hidden column.
    TcxGridColumn* chave = view->CreateColumn(QStringLiteral("view_ItensEntradaSEQUENCIAL_ITEM_ENTRADA"));
    // This column is made outside the table loop, so it gets no band position. It exists to keep
    // the rows in ascending SEQUENCIAL_ITEM_ENTRADA order without showing that number.
    chave->SetFieldName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"));
    chave->SetVisible(false);
    chave->SetSortOrder(soAscending);
    view->DataController()->SetDataSource(DS_Item_Entrada);
    view->DataController()->SetKeyFieldNames(QStringLiteral("CODIGO_MATERIAL"));
    view->SetMultiSelect(true);
    view->SetImmediatePost(true);
    view_ItensEntrada = view;
    grd_ItensEntrada = nota_entrada_detalhe_novo_grade_itens_local::controleGradeItens<TcxGrid>(TabSheetItens, "grd_ItensEntrada");
    grd_ItensEntrada->SetView(view);
    grd_ItensEntrada->SetAlign(alClient);
    // Looked up by field name, so it has to come after the loop that creates the columns.
    view_ItensEntradaVALOR_TOTAL = view->GetColumnByFieldName(QStringLiteral("VALOR_TOTAL"));
    if (TcxGridColumn* sel = view->GetColumnByFieldName(QStringLiteral("SELECIONADO"))) {
        sel->SetKind(ckCheckBox);
        // The field holds 1 for a ticked row and 0 for an unticked one.
        sel->SetCheckValues(Variant(1), Variant(0));
        // Posts a tick at once instead of waiting for the focus to leave the cell.
        sel->SetImmediatePost(true);
        // Raising vSelecao makes Q_Item_EntradaAfterScroll return early, so ticking rows does not
        // refresh the editor's code or the order history on each move.
        sel->OnEditValueChanged = [this](TcxGridColumn*) { vSelecao = true; };
    }
}

// The formats the item fields take besides the amounts and rates of the form's own list: the
// unit costs with their places, the stored total under its alias and the boxes of a composed
// product with decimals.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterOpenGrade(TDataSet* ds)
{
    struct FormatoGrade {
        const char* formato;
        const char* campo;
    };
    static const FormatoGrade formatos[] = {
        {"###,###,##0.00", "I.VALOR_TOTAL"},   {"###,##0.0000000", "VALOR_UNITARIO"}, {",0.0000000", "VALOR_UNITARIO_ITEM"},
        {"###,##0.000000", "CUSTO_MEDIO"},     {",0.000", "VALOR_BASE_CIAP_BEM"},      {"###,###,##0.00", "VALOR_ICMS_ISENTAS"},
        {"###,###,##0.00", "VALOR_ICMS_OUTRAS"}, {"###,###,##0.00", "VALOR_IPI_ISENTAS"}, {"###,###,##0.00", "VALOR_IPI_OUTRAS"},
    };
    // A field absent from the opened dataset is skipped, so the list may name fields that a given
    // query does not return.
    for (const FormatoGrade& f : formatos)
        if (TField* campo = ds->FindField(QString::fromLatin1(f.campo)))
            campo->SetDisplayFormat(QString::fromLatin1(f.formato));
    for (const char* c : {"BASE_PIS_MI", "BASE_PIS_NT", "BASE_PIS_EX", "BASE_COFINS_MI", "BASE_COFINS_NT", "BASE_COFINS_EX",
                          "BASE_CREDITO_PIS", "VALOR_CREDITO_PIS", "BASE_CREDITO_COFINS", "VALOR_CREDITO_COFINS"})
        if (TField* campo = ds->FindField(QString::fromLatin1(c)))
            campo->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    // The format is chosen from the record current at the time of the call and then applies to the
    // field as a whole. With POSSUI_COMPOSICAO at 1 the boxes show two decimals; with 0, with the
    // field missing or with no records they show whole numbers. The IsEmpty test comes before the
    // read so that no value is taken from an empty dataset.
    TField* composicao = ds->FindField(QStringLiteral("POSSUI_COMPOSICAO"));
    if (TField* caixas = ds->FindField(QStringLiteral("QUANTIDADE_CAIXA")))
        caixas->SetDisplayFormat(composicao && !ds->IsEmpty() && composicao->AsInteger() != 0 ? QStringLiteral(",0.00")
                                                                                               : QStringLiteral(",0"));
}

// Closes whatever is expanded in the grid, nested levels included, before the current item
// changes. It uses view_ItensEntrada directly, so montaGradeItens must have run before the first
// scroll.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforeScroll()
{
    view_ItensEntrada->ViewData()->Collapse(true);
}

// Brings what depends on the current item into line with it: the supplier's code in the item
// editor, then the order history.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterScroll()
{
    // Both updates are skipped while vSelecao is set, not just the history.
    if (vSelecao)
        return;
    // The editor form may not exist when the clerk moves through the grid, so the form and its
    // edit box are tested before the code is copied.
    if (F_Nota_Entrada_Detalhe_Item_Novo && F_Nota_Entrada_Detalhe_Item_Novo->Edit1)
        if (TField* codigo = Q_Item_Entrada->FindField(QStringLiteral("CODIGO_MATERIAL_FORNECEDOR")))
            F_Nota_Entrada_Detalhe_Item_Novo->Edit1->SetText(codigo->AsString());
    // The history is refreshed only while MainTable is open, which also covers item scrolls fired
    // when the invoice itself is closed.
    if (MainTable && MainTable->Active())
        exibeHistoricoOC();
}

} // namespace korvel::invoices
