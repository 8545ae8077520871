// The item editor's import page: the import declaration, its values, the intermediation and the
// declaration's additions; the lookups of the clearance state, exporter and intermediary; what
// showing the editor does for the distribution and import pages.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QRadioButton>

#include <algorithm>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_novo_importacao_local {

// Builds a control of type C as a child of pai, names it and places it. C must be constructible
// from a QWidget pointer and offer SetBounds. The object name goes through fromLatin1, so it must
// be plain ASCII, while captions travel separately as QString.
template <class C>
C* cria(QWidget* pai, const char* nome, int x, int y, int w, int h)
{
    auto* c = new C(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

// Labels have a fixed height of 15, the same distance campoDados leaves between a caption and its
// edit.
TLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y, int w = 200)
{
    auto* l = cria<TLabel>(pai, nome, x, y, w, 15);
    l->SetCaption(texto);
    return l;
}

// Puts a caption at y and a data-bound edit 15 below it, 21 high, so one field takes 36 pixels and
// rows spaced 40 apart do not overlap. The caption gets 80 pixels more than the edit because its
// text is often longer. The label has an empty object name and is not returned, so a field whose
// caption must later be hidden has to be built with rotulo and cria instead.
template <class E>
E* campoDados(QWidget* pai, const char* nome, const char* coluna, const QString& legenda, int x, int y, int w)
{
    rotulo(pai, "", legenda, x, y, w + 80);
    auto* e = cria<E>(pai, nome, x, y + 15, w, 21);
    e->SetDataField(QString::fromLatin1(coluna));
    return e;
}

// Places a search button 2 pixels to the right of ao. It reads ao's position, so ao must already
// have its bounds and must share the parent pai, since the coordinates are relative to it. For
// DBEdit66 at x 306, width 40, the button lands at x 348 and y 59.
TSpeedButton* lupa(QWidget* pai, const char* nome, TControl* ao)
{
    auto* b = cria<TSpeedButton>(pai, nome, ao->Left() + ao->Width() + 2, ao->Top(), 23, 21);
    b->SetCaption(QStringLiteral("..."));
    return b;
}

// itens and valores are parallel lists: the button at position i shows itens[i] and stands for
// valores[i] in the column. The two must keep the same length and order, because valorSelecionado
// looks the value up by the button's index.
TDBRadioGroup* grupoRadio(QWidget* pai, const char* nome, const char* coluna, const QString& legenda, const QStringList& itens,
                          const QStringList& valores, int x, int y, int w, int h)
{
    auto* g = cria<TDBRadioGroup>(pai, nome, x, y, w, h);
    g->SetCaption(legenda);
    g->SetItems(itens);
    g->SetValues(valores);
    g->SetDataField(QString::fromLatin1(coluna));
    return g;
}

// The value a radio group shows for its selection, or empty with none.
QString valorSelecionado(TDBRadioGroup* g)
{
    // ItemIndex is negative with nothing chosen. The upper bound covers a group that has more
    // captions than values. Both cases give an empty string instead of an out-of-range read.
    const int i = g->ItemIndex();
    return i >= 0 && i < g->Values().size() ? g->Values().at(i) : QString();
}

// True when the click came from the row being loaded: the field already holds the selection.
bool cargaDoRegistro(TDBRadioGroup* g, TDataSet* item, const char* coluna)
{
    // A missing field or a row that is not being edited also counts as loading, so the click
    // handlers that ask here clear nothing in those cases. If the row holds '2' and the group
    // shows the button for '1', the texts differ and the click is taken as the user's change.
    TField* f = campo(item, coluna);
    return !f || !emEdicao(item) || f->AsString() == valorSelecionado(g);
}

} // namespace nota_entrada_detalhe_item_novo_importacao_local
} // namespace

// The import declaration and its values.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaDeclaracaoImportacao()
{
    // The declaration.
    QWidget* d = tsDeclaracaoImportacao;
    // The stored codes here are '0' and '1', equal to the button's index. The groups on the
    // intermediation page start at '1', so index and code differ by one there.
    rgTipoDI = nota_entrada_detalhe_item_novo_importacao_local::grupoRadio(d, "rgTipoDI", "TIPO_DI", QStringLiteral("Tipo DI"),
                          {QStringLiteral("Declaração de Importação"), QStringLiteral("Declaração Simplificada de Importação")},
                          {QStringLiteral("0"), QStringLiteral("1")}, 6, 4, 290, 66);
    // campoDados takes the caption's y, so the rows of this page start at 4, 44 and 84 and their
    // edits sit at 19, 59 and 99.
    DBEditNumeroDI = nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBEdit>(d, "DBEditNumeroDI", "NUMERO_DI", QStringLiteral("Número DI"), 306, 4, 130);
    DBEditAtoConcessorio = nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBEdit>(d, "DBEditAtoConcessorio", "NUMERO_ACDRAW", QStringLiteral("Ato Concessório Drawback"), 446, 4, 150);
    DBEditDataRegistroDI = nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBDateEdit>(d, "DBEditDataRegistroDI", "DATA_REGISTRO_DI", QStringLiteral("Data Registro DI"), 606, 4, 100);
    DBEdit66 = nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBEdit>(d, "DBEdit66", "UF_DESEMBARACO", QStringLiteral("UF Desembaraço"), 306, 44, 40);
    // This affects the typing in the edit; DBEdit66Exit also puts the stored value in capitals,
    // which covers text that got into the field some other way.
    DBEdit66->SetCharCase(ecUpperCase);
    B_UF_Desembaracao = nota_entrada_detalhe_item_novo_importacao_local::lupa(d, "B_UF_Desembaracao", DBEdit66);
    B_UF_Desembaracao->SetHint(QStringLiteral("Pesquisa UF"));
    DBTextUFDesembaraco = nota_entrada_detalhe_item_novo_importacao_local::cria<TDBText>(d, "DBTextUFDesembaraco", 376, 62, 60, 17);
    DBTextUFDesembaraco->SetDataField(QStringLiteral("UF_DESEMBARACO"));
    DBEditLocalDesembaraco =
        nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBEdit>(d, "DBEditLocalDesembaraco", "LOCAL_DESEMBARACO", QStringLiteral("Local Desembaraço"), 446, 44, 150);
    DBEditDataDesembaraco =
        nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBDateEdit>(d, "DBEditDataDesembaraco", "DATA_DESEMBARACO", QStringLiteral("Data Desembaraço"), 606, 44, 100);
    // The edit holds the supplier code. The name shown beside it and the exporter's entity id are
    // derived from that code in DBEdtExportadorExit.
    DBEdtExportador = nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBEdit>(d, "DBEdtExportador", "CODIGO_FORNECEDOR_EXPORTADOR", QStringLiteral("Exportador"), 6, 84, 80);
    B_exportador = nota_entrada_detalhe_item_novo_importacao_local::lupa(d, "B_exportador", DBEdtExportador);
    B_exportador->SetHint(QStringLiteral("Pesquisa Exportador"));
    DBTxtEsportador = nota_entrada_detalhe_item_novo_importacao_local::cria<TDBText>(d, "DBTxtEsportador", 116, 102, 400, 17);
    DBTxtEsportador->SetDataField(QStringLiteral("RAZAO_FORNECEDOR_EXPORTADOR"));

    // The values.
    QWidget* v = tsValoresImportacao;
    DBEditBaseImportacao = nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBEdit>(v, "DBEditBaseImportacao", "BASE_CALCULO_IMPORTACAO", QStringLiteral("Base Cálculo Imposto"), 6, 4, 120);
    DBEditDespesasAduaneiras =
        nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBEdit>(v, "DBEditDespesasAduaneiras", "DESPESAS_ADUANEIRAS", QStringLiteral("Despesas Aduaneiras"), 146, 4, 120);
    DBEditImpostoImportacao =
        nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBEdit>(v, "DBEditImpostoImportacao", "VALOR_IMPOSTO_IMPORTACAO", QStringLiteral("Valor Imposto Importação"), 286, 4, 120);
    DBEditIOF = nota_entrada_detalhe_item_novo_importacao_local::campoDados<TDBEdit>(v, "DBEditIOF", "IOF", QStringLiteral("Valor IOF"), 426, 4, 120);
}

// Builds the transport route, the renewal value that goes with the first route, the type of
// intermediation and the intermediary's lookup. Which of these are visible depends on the two
// radio groups and is decided in their click handlers and again in PreparaDistribuicaoImportacao.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaIntermediador()
{
    // The intermediation.
    QWidget* m = tsIntermediador;
    QStringList vias, codigos;
    // The stored code is the position in this list: "Marítima" gets '1', "Fluvial" '2' and so on
    // to "Por reboque" with '13'. Inserting or reordering an entry changes the meaning of rows
    // already saved, so new routes belong at the end. The first entry must also stay first,
    // because index 0 is what shows the renewal value.
    for (const char* via : {"Marítima", "Fluvial", "Lacustre", "Aérea", "Postar", "Ferroviária", "Rodoviária", "Conduto / Rede Transmissão",
                            "Meios Próprios", "Entrada / Saída Ficta", "Courier", "Em mãos", "Por reboque"}) {
        vias << QString::fromUtf8(via);
        // The size is read before the append, so the first code is 1 and not 0.
        codigos << QString::number(codigos.size() + 1);
    }
    rgViaTransporteIntermediador = nota_entrada_detalhe_item_novo_importacao_local::grupoRadio(m, "rgViaTransporteIntermediador", "TPVIA_TRANSPORTE_INTERMEDIARIO",
                                              QStringLiteral("Via Transporte Intermediador"), vias, codigos, 6, 4, 400, 150);
    rgViaTransporteIntermediador->SetColumns(2);
    // Label and edit are built separately, not through campoDados, because the label's pointer is
    // needed to hide and show the two together.
    lblValorAdicionalRenovacao = nota_entrada_detalhe_item_novo_importacao_local::rotulo(m, "lblValorAdicionalRenovacao", QStringLiteral("Valor Adicional Renovação M. Mercante"), 6, 158, 260);
    DBEValorAdicionalRenovacao = nota_entrada_detalhe_item_novo_importacao_local::cria<TDBEdit>(m, "DBEValorAdicionalRenovacao", 250, 156, 100, 21);
    DBEValorAdicionalRenovacao->SetDataField(QStringLiteral("IMPORT_VALOR_ADICIONAL_RENOV"));
    // Both start hidden and appear when the route's index is 0, either on a click or when the
    // editor is prepared for a row.
    lblValorAdicionalRenovacao->SetVisible(false);
    DBEValorAdicionalRenovacao->SetVisible(false);
    // Codes '2' and '3', at indexes 1 and 2, involve a third party and show the intermediary's
    // controls; code '1', at index 0, hides them and a change to it clears the intermediary.
    rgTipoIntermediador = nota_entrada_detalhe_item_novo_importacao_local::grupoRadio(m, "rgTipoIntermediador", "IMPORT_TIPO_INTERMEDIADOR", QStringLiteral("Tipo Intermediador"),
                                     {QStringLiteral("Importação por conta própria"), QStringLiteral("Importação por conta e ordem"),
                                      QStringLiteral("Importação por encomenda")},
                                     {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 416, 4, 250, 82);
    // The label is kept in a member because rgTipoIntermediadorClick hides it together with the
    // edit, the button and the name.
    lblIntermediador = nota_entrada_detalhe_item_novo_importacao_local::rotulo(m, "lblIntermediador", QStringLiteral("Intermediador"), 416, 92);
    DBIntermediador = nota_entrada_detalhe_item_novo_importacao_local::cria<TDBEdit>(m, "DBIntermediador", 416, 107, 80, 21);
    DBIntermediador->SetDataField(QStringLiteral("IMPORT_ID_ENTIDADE_INTER"));
    b_Intermediador = nota_entrada_detalhe_item_novo_importacao_local::lupa(m, "b_Intermediador", DBIntermediador);
    b_Intermediador->SetHint(QStringLiteral("Pesquisa Intermediador"));
    DBTxtIntermediador = nota_entrada_detalhe_item_novo_importacao_local::cria<TDBText>(m, "DBTxtIntermediador", 526, 111, 340, 17);
    DBTxtIntermediador->SetDataField(QStringLiteral("NOME_INTERMEDIADOR"));
}

// The declaration's additions: their buttons, rows and grid.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaAdicao()
{
    // The additions.
    TTabSheet* a = tsAdicao;
    // The button panel keeps the right 100 pixels of the page and the grid takes what remains, 776
    // of the initial 876.
    auto* botoes = nota_entrada_detalhe_item_novo_importacao_local::cria<TPanel>(a, "PanelBotoesAdicao", 776, 0, 100, 176);
    botoes->SetAlign(alRight);
    botoes->SetBevelOuter(bvNone);
    // Creates a button inside the panel. Buttons are 25 high and the callers step y by 28, which
    // leaves a gap of 3.
    auto botao = [botoes](const char* nome, const QString& legenda, const QString& dica, int y) {
        auto* b = nota_entrada_detalhe_item_novo_importacao_local::cria<TSpeedButton>(botoes, nome, 4, y, 92, 25);
        b->SetCaption(legenda);
        b->SetHint(dica);
        return b;
    };
    SpeedButton12 = botao("SpeedButton12", QStringLiteral("Adiciona"), QStringLiteral("Adiciona um novo registro"), 4);
    SpeedButton13 = botao("SpeedButton13", QStringLiteral("Modifica"), QStringLiteral("Edita o registro corrente"), 32);
    SpeedButton14 = botao("SpeedButton14", QStringLiteral("Exclui   "), QStringLiteral("Exclui o registro corrente"), 60);

    // The query selects the additions of one item through a parameter, so the parameter has to be
    // set before each Open. The query, its update object and its data source are created with the
    // form as owner.
    Q_Adicao = new TQuery(this);
    Q_Adicao->setObjectName(QStringLiteral("Q_Adicao"));
    Q_Adicao->SetDatabaseName(QStringLiteral("Data_Base"));
    // An entity with more than one supplier code names the addition once, by its lowest code.
    Q_Adicao->SQL().Add(QStringLiteral(
        "SELECT /*PRG #1757*/ A.*,"
        " (SELECT F.RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = (SELECT MIN(F2.CODIGO_FORNECEDOR) FROM "
        "KORVEL_MAT.FORNECEDOR F2 WHERE F2.ID_ENTIDADE = A.CODIGO_FABRICANTE)) RAZAO_SOCIAL_FABRICANTE,"
        " (SELECT MIN(F.CODIGO_FORNECEDOR) FROM KORVEL_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = A.CODIGO_FABRICANTE) CODIGO_FORNECEDOR"
        " FROM KORVEL_MAT.ITEM_ENTRADA_ADICAO A WHERE A.SEQUENCIAL_ITEM_ENTRADA = :sequencial_item_entrada"));
    // With cached updates, a posted addition stays in memory until the updates are applied, and
    // then goes out through the statements of Upd_Adiciao. Closing the query before that drops the
    // pending rows.
    Q_Adicao->SetCachedUpdates(true);
    Upd_Adiciao = new TUpdateSQL(this);
    Upd_Adiciao->setObjectName(QStringLiteral("Upd_Adiciao"));
    // Covers the table's own columns. RAZAO_SOCIAL_FABRICANTE and CODIGO_FORNECEDOR come from
    // subqueries in the select and have no place in the insert or the update.
    Upd_Adiciao->InsertSQL().Add(QStringLiteral(
        "INSERT /*PRG #1757*/ INTO KORVEL_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO, "
        "CODIGO_FABRICANTE, DESCONTO) VALUES (:ID_ITEM_ENTRADA_ADICAO, :SEQUENCIAL_ITEM_ENTRADA, :NUMERO_ADICAO, :CODIGO_FABRICANTE, :DESCONTO)"));
    // The OLD_ prefix binds the value the column had before the edit, so the row is found by its
    // original key even though the statement also writes the key.
    Upd_Adiciao->ModifySQL().Add(QStringLiteral(
        "UPDATE /*PRG #1757*/ KORVEL_MAT.ITEM_ENTRADA_ADICAO SET ID_ITEM_ENTRADA_ADICAO = :ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA = "
        ":SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO = :NUMERO_ADICAO, CODIGO_FABRICANTE = :CODIGO_FABRICANTE, DESCONTO = :DESCONTO WHERE "
        "ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"));
    Upd_Adiciao->DeleteSQL().Add(
        QStringLiteral("DELETE /*PRG #1757*/ FROM KORVEL_MAT.ITEM_ENTRADA_ADICAO WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"));
    Q_Adicao->SetUpdateObject(Upd_Adiciao);
    DS_Adicao = new TDataSource(this);
    DS_Adicao->setObjectName(QStringLiteral("DS_Adicao"));
    DS_Adicao->SetDataSet(Q_Adicao);

    cxGrid2 = nota_entrada_detalhe_item_novo_importacao_local::cria<TcxGrid>(a, "cxGrid2", 0, 0, 776, 176);
    cxGrid2->SetAlign(alClient);
    cxGrid2DBTableView1 = new TcxGridDBTableView(this, QStringLiteral("cxGrid2DBTableView1"));
    // The captions carry accents and are read as UTF-8, while the names and columns are ASCII and
    // go through fromLatin1.
    for (auto [nome, coluna, legenda] : {std::tuple{"cxGrid2NumeroAdicao", "NUMERO_ADICAO", "Número Adição"},
                                         std::tuple{"cxGrid2CodigoFabricante", "CODIGO_FABRICANTE", "Código Fabricante"},
                                         std::tuple{"cxGrid2Desconto", "DESCONTO", "Desconto"}}) {
        TcxGridColumn* c = cxGrid2DBTableView1->CreateColumn(QString::fromLatin1(nome));
        c->SetFieldName(QString::fromLatin1(coluna));
        c->SetCaption(QString::fromUtf8(legenda));
        c->SetWidth(140);
    }
    // Cells cannot be edited in place; additions are changed through the addition's own form,
    // opened by the buttons.
    cxGrid2DBTableView1->SetEditing(false);
    cxGrid2DBTableView1->DataController()->SetDataSource(DS_Adicao);
    // The addition's id identifies the grid row. It is filled in Q_AdicaoAfterInsert, so a new row
    // has its key before it is posted.
    cxGrid2DBTableView1->DataController()->SetKeyFieldNames(QStringLiteral("ID_ITEM_ENTRADA_ADICAO"));
    cxGrid2->SetView(cxGrid2DBTableView1);
    // Runs after both the panel and the grid exist, so the panel can claim the right side and the
    // grid the rest.
    a->AlignControls();

    // The menu repeats the three buttons with keyboard shortcuts. Each entry is linked to its
    // button here, and its click handler presses that same button.
    PopupMenu6 = new TPopupMenu(this, QStringLiteral("PopupMenu6"));
    Adiciona4 = PopupMenu6->Add(QStringLiteral("Adiciona4"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")));
    Modifica4 = PopupMenu6->Add(QStringLiteral("Modifica4"), QStringLiteral("Modifica"), TextToShortCut(QStringLiteral("Enter")));
    Exclui4 = PopupMenu6->Add(QStringLiteral("Exclui4"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    Adiciona4->SetLinkedControl(SpeedButton12);
    Modifica4->SetLinkedControl(SpeedButton13);
    Exclui4->SetLinkedControl(SpeedButton14);
    cxGrid2->SetPopupMenu(PopupMenu6);
}

// Builds the whole import page inside tsImportacao, which must already exist. The four tabs come
// first because the builders use them as parents; the handlers come last because they use the
// controls and the query that the builders create.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginaImportacao()
{
    PageControlImportacao = nota_entrada_detalhe_item_novo_importacao_local::cria<TPageControl>(tsImportacao, "PageControlImportacao", 0, 0, 876, 206);
    PageControlImportacao->SetAlign(alClient);
    auto pagina = [this](const char* nome, const QString& legenda) {
        auto* t = new TTabSheet(PageControlImportacao);
        t->setObjectName(QString::fromLatin1(nome));
        t->SetCaption(legenda);
        return t;
    };
    tsDeclaracaoImportacao = pagina("tsDeclaracaoImportacao", QStringLiteral("Declaração de Importação"));
    tsValoresImportacao = pagina("tsValoresImportacao", QStringLiteral("Valores"));
    tsIntermediador = pagina("tsIntermediador", QStringLiteral("Intermediador"));
    tsAdicao = pagina("tsAdicao", QStringLiteral("Adição"));

    criaAbaDeclaracaoImportacao();
    criaAbaIntermediador();
    criaAbaAdicao();

    // Nothing above triggers these handlers, since they are assigned after the groups have their
    // captions, values and columns.
    B_UF_Desembaracao->OnClick = [this](QObject* s) { B_UF_DesembaracaoClick(s); };
    DBEdit66->OnExit = [this](QObject* s) { DBEdit66Exit(s); };
    DBEdit66->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { DBEdit66KeyDown(s, k, m); };
    B_exportador->OnClick = [this](QObject* s) { B_exportadorClick(s); };
    DBEdtExportador->OnExit = [this](QObject* s) { DBEdtExportadorExit(s); };
    DBEdtExportador->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { DBEdtExportadorKeyDown(s, k, m); };
    b_Intermediador->OnClick = [this](QObject* s) { b_IntermediadorClick(s); };
    DBIntermediador->OnExit = [this](QObject* s) { DBIntermediadorExit(s); };
    DBIntermediador->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { DBIntermediadorKeyDown(s, k, m); };
    rgTipoIntermediador->OnClick = [this](QObject* s) { rgTipoIntermediadorClick(s); };
    rgViaTransporteIntermediador->OnClick = [this](QObject* s) { rgViaTransporteIntermediadorClick(s); };
    SpeedButton12->OnClick = [this](QObject* s) { SpeedButton12Click(s); };
    SpeedButton13->OnClick = [this](QObject* s) { SpeedButton13Click(s); };
    SpeedButton14->OnClick = [this](QObject* s) { SpeedButton14Click(s); };
    Adiciona4->OnClick = [this](QObject* s) { Adiciona4Click(s); };
    Modifica4->OnClick = [this](QObject* s) { Modifica4Click(s); };
    Exclui4->OnClick = [this](QObject* s) { Exclui4Click(s); };
    // The grid reports view, row index and column, but the handler needs none of them: it works on
    // the query's current row.
    cxGrid2DBTableView1->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { cxGrid2DBTableView1DblClick(cxGrid2); };
    // These events belong to the query and not to the addition's form, so the defaults and the
    // checks apply to an insert or a post from wherever it comes.
    Q_Adicao->AfterOpen = [this](TDataSet* ds) { Q_AdicaoAfterOpen(ds); };
    Q_Adicao->AfterInsert = [this](TDataSet* ds) { Q_AdicaoAfterInsert(ds); };
    Q_Adicao->BeforePost = [this](TDataSet* ds) { Q_AdicaoBeforePost(ds); };
}

// --- lookups -------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::B_UF_DesembaracaoClick(QObject*)
{
    // CanFocus guards against a hidden or disabled edit.
    if (DBEdit66->CanFocus())
        DBEdit66->SetFocus();
    // 'EX' is left out here and again in the lookup of DBEdit66Exit. The two filters must agree,
    // otherwise a state chosen from the list would come back without its description.
    const Variant r = detalhe::pesquisaGlobal2(
        QStringLiteral("SELECT /*PRG #1757*/ UF \"UF\", NOME \"Descrição\" FROM KORVEL_MAT.ESTADO WHERE UF <> 'EX' ORDER BY UF"), 1, 1, 2);
    // A null result leaves the row as it is. The row is put into edit further down, after this
    // test, so a search without a choice does not start an edit.
    if (r.IsNull())
        return;
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        item->Edit();
    grava(item, "UF_DESEMBARACO", r);
    // Setting the field from code does not make the edit lose focus, so the exit handler is called
    // directly to fill the description.
    DBEdit66Exit(DBEdit66);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit66Exit(QObject*)
{
    // Leaving the edit while the row is just being viewed must not change it.
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    // The state is kept in capitals, as the edit shows it.
    const QString uf = texto(item, "UF_DESEMBARACO");
    // Writes when the text really differs, so "sp" becomes "SP" but a value already in capitals is
    // not touched again.
    if (uf != uf.toUpper())
        grava(item, "UF_DESEMBARACO", Variant(uf.toUpper()));
    // Stays null for a blank state, which skips the lookup. A lookup that gives null or empty text
    // ends the same way: the description is cleared and the typed state is kept.
    Variant nome;
    if (!texto(item, "UF_DESEMBARACO").trimmed().isEmpty())
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.ESTADO"), QStringLiteral("NOME"), QStringLiteral("UF"), nome,
                                      bruto(item, "UF_DESEMBARACO"), QStringLiteral("UF <> 'EX'"));
    detalhe::poe(campo(item, "UF_DESEMBARACO_DESCRICAO"), nome.IsNull() || VarToStr(nome).isEmpty() ? Variant() : nome);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit66KeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    // F3 does what the search button does, and respects its disabled state. The exporter and the
    // intermediary follow the same rule.
    if (Key == ui::VK_F3 && B_UF_Desembaracao->Enabled())
        B_UF_Desembaracao->Click();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_exportadorClick(QObject*)
{
    if (DBEdtExportador->CanFocus())
        DBEdtExportador->SetFocus();
    // Lists suppliers with SITUACAO 'A', the same condition DBEdtExportadorExit applies when it
    // reads the chosen code back. Loosening one without the other would let a choice lose its name
    // and entity at once.
    const Variant r = detalhe::pesquisaGlobal2(QStringLiteral("SELECT /*PRG #1754*/ codigo_fornecedor \"Código\", razao_social \"Razão Social\", "
                                                              "cgc \"CGC\", nome_fantasia \"Fantasia\" FROM KORVEL_MAT.FORNECEDOR "
                                                              "WHERE SITUACAO = 'A' ORDER BY razao_social"),
                                               1, 1, 1);
    if (r.IsNull())
        return;
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        item->Edit();
    grava(item, "CODIGO_FORNECEDOR_EXPORTADOR", r);
    DBEdtExportadorExit(DBEdtExportador);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdtExportadorExit(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    // Reads the code from the edit's text, not from the field. The query also runs for a blank
    // code; the test on achou then rejects whatever it returned.
    auto f = detalhe::abre({QStringLiteral("SELECT /*PRG #1754*/ RAZAO_SOCIAL, ID_ENTIDADE FROM KORVEL_MAT.FORNECEDOR "
                                           "WHERE (codigo_fornecedor = :codigo_fornecedor) AND SITUACAO = 'A' ")},
                           {{QStringLiteral("codigo_fornecedor"), Variant(DBEdtExportador->Text().trimmed())}});
    const bool achou = !DBEdtExportador->Text().trimmed().isEmpty() && !f->IsEmpty();
    // When no active supplier matches, the name and the entity id are emptied together, so they
    // cannot keep describing a previous exporter. The typed code itself stays in its field.
    detalhe::poe(campo(item, "RAZAO_FORNECEDOR_EXPORTADOR"), achou ? bruto(f.get(), "RAZAO_SOCIAL") : Variant());
    detalhe::poe(campo(item, "ID_ENTIDADE_EXPORTADOR"), achou ? bruto(f.get(), "ID_ENTIDADE") : Variant());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdtExportadorKeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == ui::VK_F3 && B_exportador->Enabled())
        B_exportador->Click();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_IntermediadorClick(QObject*)
{
    if (DBIntermediador->CanFocus())
        DBIntermediador->SetFocus();
    // The intermediary is chosen among entities, not suppliers, so what is stored is an entity id
    // and not a supplier code as for the exporter.
    const Variant r = detalhe::pesquisaGlobal2(
        QStringLiteral("SELECT /*PRG #1757*/ ID_ENTIDADE \"Código\", NOME \"Nome\" FROM KORVEL_VEN.ENTIDADE ORDER BY NOME"), 1, 1, 1);
    if (r.IsNull())
        return;
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        item->Edit();
    grava(item, "IMPORT_ID_ENTIDADE_INTER", r);
    DBIntermediadorExit(DBIntermediador);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBIntermediadorExit(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    // The text must convert to a number before it is used as an id. For blank or non-numeric text
    // such as "abc" no query is made, e stays null and the intermediary is treated as not found.
    double id = 0;
    const QString digitado = DBIntermediador->Text().trimmed();
    std::unique_ptr<TQuery> e;
    if (!digitado.isEmpty() && TryStrToFloat(digitado, id))
        e = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ ID_ENTIDADE, NOME FROM KORVEL_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID_ENTIDADE")},
                          {{QStringLiteral("ID_ENTIDADE"), Variant(id)}});
    const bool achou = e && !e->IsEmpty();
    detalhe::poe(campo(item, "NOME_INTERMEDIADOR"), achou ? bruto(e.get(), "NOME") : Variant());
    // Unlike the exporter's code, an id that is not found is removed from the row, so an unknown
    // intermediary does not remain in it after the edit is left.
    detalhe::poe(campo(item, "IMPORT_ID_ENTIDADE_INTER"), achou ? bruto(e.get(), "ID_ENTIDADE") : Variant());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBIntermediadorKeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == ui::VK_F3 && b_Intermediador->Enabled())
        b_Intermediador->Click();
}

// --- visibility ----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::rgTipoIntermediadorClick(QObject*)
{
    // Indexes 1 and 2 stand for codes '2' and '3'. Index 0 and no selection at all both hide the
    // intermediary.
    const int i = rgTipoIntermediador->ItemIndex();
    const bool mostra = i == 1 || i == 2;
    for (TControl* c : std::initializer_list<TControl*>{lblIntermediador, DBIntermediador, b_Intermediador, DBTxtIntermediador})
        c->SetVisible(mostra);
    TDataSet* item = MainTable;
    // The group also reports a click when a row is loaded. Without the cargaDoRegistro test,
    // merely showing a row could empty its intermediary; with it, clearing is left to a real
    // change of type.
    if (!mostra && !nota_entrada_detalhe_item_novo_importacao_local::cargaDoRegistro(rgTipoIntermediador, item, "IMPORT_TIPO_INTERMEDIADOR")) {
        detalhe::poe(campo(item, "NOME_INTERMEDIADOR"), Variant());
        detalhe::poe(campo(item, "IMPORT_ID_ENTIDADE_INTER"), Variant());
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::rgViaTransporteIntermediadorClick(QObject*)
{
    const bool maritima = rgViaTransporteIntermediador->ItemIndex() == 0;
    TDataSet* item = MainTable;
    // Moving away from the maritime route sets the renewal value to 0, not to null, so a hidden
    // amount does not stay in the row. The loading of a row is excluded, as in
    // rgTipoIntermediadorClick.
    if (!maritima && !nota_entrada_detalhe_item_novo_importacao_local::cargaDoRegistro(rgViaTransporteIntermediador, item, "TPVIA_TRANSPORTE_INTERMEDIARIO"))
        detalhe::poe(campo(item, "IMPORT_VALOR_ADICIONAL_RENOV"), Variant(0));
    lblValorAdicionalRenovacao->SetVisible(maritima);
    DBEValorAdicionalRenovacao->SetVisible(maritima);
}

// --- additions -----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton12Click(QObject*)
{
    // An addition refers to its item by SEQUENCIAL_ITEM_ENTRADA, so an item being edited is saved
    // first. If the save leaves the row out of edit, it is put back so the user can go on. An
    // exception in Grava ends the handler before an addition is started.
    TDataSet* item = MainTable;
    if (emEdicao(item)) {
        Grava();
        if (!emEdicao(item))
            item->Edit();
    }
    if (!SpeedButton12->Enabled())
        return;
    // The query is opened when closed and otherwise left alone, because reopening it would drop
    // additions still waiting in the cache.
    if (!Q_Adicao->Active()) {
        Q_Adicao->ParamByName(QStringLiteral("sequencial_item_entrada"))->SetValue(bruto(item, "SEQUENCIAL_ITEM_ENTRADA"));
        Q_Adicao->Open();
    }
    F_NotaEntradaDetalheItemAdicao_Novo->NovoRegistro(Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton13Click(QObject*)
{
    // The menu entry and the double click in the grid arrive here through the button, so this one
    // test also protects them from a closed query or an empty list.
    if (!SpeedButton13->Enabled() || !Q_Adicao->Active() || Q_Adicao->IsEmpty())
        return;
    F_NotaEntradaDetalheItemAdicao_Novo->AlteraRegistro(Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton14Click(QObject*)
{
    if (!SpeedButton14->Enabled() || !Q_Adicao->Active() || Q_Adicao->IsEmpty())
        return;
    int resposta = mrYes;
    F_NotaEntradaDetalheItemAdicao_Novo->ExcluiRegistro(Q_Adicao, true, resposta);
}

// These handlers press the buttons instead of repeating their work, which keeps the conditions in
// one place.
void TF_Nota_Entrada_Detalhe_Item_Novo::Adiciona4Click(QObject*) { SpeedButton12->Click(); }
void TF_Nota_Entrada_Detalhe_Item_Novo::Modifica4Click(QObject*) { SpeedButton13->Click(); }
void TF_Nota_Entrada_Detalhe_Item_Novo::Exclui4Click(QObject*) { SpeedButton14->Click(); }
void TF_Nota_Entrada_Detalhe_Item_Novo::cxGrid2DBTableView1DblClick(QObject*) { SpeedButton13->Click(); }

void TF_Nota_Entrada_Detalhe_Item_Novo::Q_AdicaoAfterOpen(TDataSet* d)
{
    // The format is set after each open because the field may be absent or newly created then. It
    // groups thousands and shows two decimals, with at least one digit before the separator, so 0
    // still appears as a zero with two decimals.
    if (TField* f = campo(d, "DESCONTO"))
        f->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Q_AdicaoAfterInsert(TDataSet* d)
{
    // The id is drawn as soon as the row is inserted, since the grid and the update statements
    // identify the row by it. A cancelled insert leaves its number unused, so gaps in the sequence
    // are normal.
    grava(d, "ID_ITEM_ENTRADA_ADICAO", Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_ITEM_ENTRADA_ADICAO"))));
    // Ties the addition to the item now in MainTable, which must therefore already have its
    // number.
    grava(d, "SEQUENCIAL_ITEM_ENTRADA", bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Q_AdicaoBeforePost(TDataSet* d)
{
    // Shows the warning, brings the addition's form back to the front if it is visible, and then
    // raises a silent exception through Abort. That exception stops the post, and it also means
    // the second check is not reached when the first one fails.
    auto aviso = [](const QString& m) {
        MessageDlg(m, mtWarning, {mbOK});
        if (F_NotaEntradaDetalheItemAdicao_Novo && F_NotaEntradaDetalheItemAdicao_Novo->isVisible())
            F_NotaEntradaDetalheItemAdicao_Novo->activateWindow();
        Abort();
    };
    if (texto(d, "NUMERO_ADICAO").trimmed().isEmpty())
        aviso(QStringLiteral("O campo número adição deve ser informado!"));
    if (texto(d, "CODIGO_FABRICANTE").trimmed().isEmpty())
        aviso(QStringLiteral("Código do Fabricante inválido ou não informado!"));
}

// --- the save checks and the show ----------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::MostraCampoImportacao(const QString& coluna)
{
    // Links a column to the tab that holds it and the control that should take the focus.
    struct Lugar {
        const char* coluna;
        TTabSheet* pagina;
        TControl* controle;
    };
    // The exporter is listed under ID_ENTIDADE_EXPORTADOR, although its edit is bound to the
    // supplier code, because the entity id is derived from that code. A column that is not in the
    // table changes neither page nor focus.
    const Lugar lugares[] = {
        {"TIPO_DI", tsDeclaracaoImportacao, rgTipoDI},
        {"NUMERO_DI", tsDeclaracaoImportacao, DBEditNumeroDI},
        {"DATA_REGISTRO_DI", tsDeclaracaoImportacao, DBEditDataRegistroDI},
        {"ID_ENTIDADE_EXPORTADOR", tsDeclaracaoImportacao, DBEdtExportador},
        {"UF_DESEMBARACO", tsDeclaracaoImportacao, DBEdit66},
        {"LOCAL_DESEMBARACO", tsDeclaracaoImportacao, DBEditLocalDesembaraco},
        {"DATA_DESEMBARACO", tsDeclaracaoImportacao, DBEditDataDesembaraco},
        {"BASE_CALCULO_IMPORTACAO", tsValoresImportacao, DBEditBaseImportacao},
        {"DESPESAS_ADUANEIRAS", tsValoresImportacao, DBEditDespesasAduaneiras},
        {"IOF", tsValoresImportacao, DBEditIOF},
    };
    for (const Lugar& l : lugares) {
        if (coluna.compare(QString::fromLatin1(l.coluna), Qt::CaseInsensitive) != 0)
            continue;
        // The outer page is selected before the inner tab, and both before the visibility test. A
        // form not yet shown will therefore open on the right tab, but without the focus being
        // moved.
        PageControl1->SetActivePage(tsImportacao);
        PageControlImportacao->SetActivePage(l.pagina);
        if (!isVisible())
            return;
        // A radio group takes the focus on its chosen button, or on the first.
        if (auto* grupo = dynamic_cast<TDBRadioGroup*>(l.controle)) {
            // With nothing chosen the index is negative and max turns it into 0, the first button.
            // The button pointer is tested before use.
            if (QRadioButton* b = grupo->Buttons(std::max(0, grupo->ItemIndex()))) {
                NoteFocus(grupo);
                b->setFocus(Qt::OtherFocusReason);
            }
        } else if (l.controle->CanFocus()) {
            l.controle->SetFocus();
        }
        return;
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PreparaDistribuicaoImportacao(bool distribuicao, bool importacao)
{
    // Readies both pages for the current row: captions and panel by configuration, then the row's
    // additions and distribution, then the page to open on. It runs for the row in MainTable, so
    // that row must be positioned beforehand.
    TDataSet* item = MainTable;
    // The distribution panel and the account caption of the unified chart.
    const bool unificado = detalhe::inteiro(detalhe::configuracao("PLANO_CONTAS_UNIFICADO")) == 1;
    Panel5->SetVisible(unificado);
    cxGridDistribuicaoDBTableView1->GetColumnByFieldName(QStringLiteral("CODIGO_EMPENHO"))
        ->SetCaption(unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    // The additions, the distribution lines with their trip expenses and their totals.
    Q_Adicao->Close();
    Q_Adicao->ParamByName(QStringLiteral("sequencial_item_entrada"))->SetValue(bruto(item, "SEQUENCIAL_ITEM_ENTRADA"));
    Q_Adicao->Open();
    reabreDistribuicao();
    reabreTotalCusto();
    // distribuicao wins when both flags are set. With neither set, the page that was active stays.
    if (distribuicao) {
        TabSheet2Show(tsDistribuicao);
        PageControl1->SetActivePage(tsDistribuicao);
    } else if (importacao) {
        PageControl1->SetActivePage(tsImportacao);
    }
    // The import page shows what the row holds; nothing is emptied.
    if (rgViaTransporteIntermediador->ItemIndex() == 0) {
        lblValorAdicionalRenovacao->SetVisible(true);
        DBEValorAdicionalRenovacao->SetVisible(true);
    }
    // Copies the other button's state as it is at this moment; a later change to that button is
    // not followed from here.
    btnDespesa->SetEnabled(b_exc_obj_custo_empenho->Enabled());
    // Same rule as in rgTipoIntermediadorClick, indexes 1 and 2, but without its clearing.
    const int tipo = rgTipoIntermediador->ItemIndex();
    for (TControl* c : std::initializer_list<TControl*>{lblIntermediador, DBIntermediador, b_Intermediador, DBTxtIntermediador})
        c->SetVisible(tipo == 1 || tipo == 2);
}

} // namespace korvel::invoices
