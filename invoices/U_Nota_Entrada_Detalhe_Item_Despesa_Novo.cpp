/*
 * Lists a supplier's travel expenses that have no cost line yet and turns the ticked ones into
 * cost distribution lines of the open invoice item. Ticks live in the cached updates of
 * Q_ViagemDespesa, so nothing reaches the database until the save, which inserts the lines and
 * writes each new identifier back to its expense in one transaction. A tick made in the grid
 * raises a flag that the post consumes to refresh the total, while the bulk buttons post row by
 * row and total once. The search builds a condition from caption, operator and content and filters
 * the list with it.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/bases/literais_sql.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <vector>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_despesa_novo_local {

// Creates a control with its parent as owner, so Qt destroys it with the parent and the caller
// must not delete it. The name is read as Latin-1 and should stay plain ASCII.
template <class C>
C* cria(QWidget* pai, const char* nome, int x, int y, int w, int h)
{
    auto* c = new C(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

// Restores a dataset's controls and its current row when the loop that walked it ends.
struct Percurso {
    // The bookmark is taken before the controls are disabled and before the caller moves the
    // cursor, so create this object ahead of First(). Its scope has to end before any code that
    // relies on the current row.
    TQuery* q;
    TBookmark marca;
    explicit Percurso(TQuery* d) : q(d), marca(d->GetBookmark()) { q->DisableControls(); }
    ~Percurso()
    {
        // An exception leaving a destructor would end the program, above all while another one is
        // unwinding, so a failed return to the old row is swallowed. EnableControls stays outside
        // the try, because each DisableControls needs its counterpart or the grid would stop
        // following the dataset.
        try {
            if (q->Active() && marca && q->BookmarkValid(marca))
                q->GotoBookmark(marca);
        } catch (...) {
        }
        q->EnableControls();
    }
};

} // namespace nota_entrada_detalhe_item_despesa_novo_local
} // namespace

TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(QWidget* owner) : TF_EntryGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo"));
    SetCaption(QStringLiteral("Distribuição Financiera de Despesa"));
    SetClientSize(1010, 460);
    // The list neither adds nor changes nor removes nor prints: it saves and searches.
    for (TSpeedButton* b : {B_Novo, B_Altera, B_Exclui, B_Filtro, B_Print})
        b->SetVisible(false);
    for (TMenuItem* m : {Novo1, Altera1, Exclui1, Filtro1, Imprime1})
        m->SetVisible(false);
    btnGravar = framework::AddToolbarButton(ToolBar1, QStringLiteral("btnGravar"), QStringLiteral("&Grava"),
                                            QStringLiteral("Inclui as despesas selecionadas na distribuição financeira"),
                                            framework::ToolbarGlyph::Ok);
    btnLocalizar = framework::AddToolbarButton(ToolBar1, QStringLiteral("btnLocalizar"), QStringLiteral("&Localizar"),
                                               QStringLiteral("Localiza as despesas pelo conteúdo"));

    pnlPesquisa = nota_entrada_detalhe_item_despesa_novo_local::cria<TPanel>(this, "pnlPesquisa", 0, 40, 900, 48);
    pnlPesquisa->SetAlign(alTop);
    pnlPesquisa->SetBevelOuter(bvNone);
    auto rotulo = [this](const char* nome, const QString& t, int x) {
        auto* l = nota_entrada_detalhe_item_despesa_novo_local::cria<TLabel>(pnlPesquisa, nome, x, 2, 120, 16);
        l->SetCaption(t);
    };
    rotulo("lblCampo", QStringLiteral("&Campo"), 8);
    cbCampo = nota_entrada_detalhe_item_despesa_novo_local::cria<TComboBox>(pnlPesquisa, "cbCampo", 8, 20, 180, 22);
    // A drop-down list admits no free text. That matters for both combos: the field is found by
    // comparing captions, and the operator's text may go straight into the SQL condition.
    cbCampo->SetStyle(csDropDownList);
    rotulo("lblOperador", QStringLiteral("&Operador"), 196);
    cbOperador = nota_entrada_detalhe_item_despesa_novo_local::cria<TComboBox>(pnlPesquisa, "cbOperador", 196, 20, 110, 22);
    cbOperador->SetStyle(csDropDownList);
    // Predicado compares the first three texts literally and uses the remaining ones as SQL
    // operators. Renaming one of the words here without changing it there would put the word
    // itself into the condition.
    cbOperador->SetItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("="),
                          QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")});
    rotulo("lblConteudo", QStringLiteral("Co&nteúdo"), 314);
    edPesquisa = nota_entrada_detalhe_item_despesa_novo_local::cria<TEdit>(pnlPesquisa, "edPesquisa", 314, 20, 300, 22);

    pnlRodape = nota_entrada_detalhe_item_despesa_novo_local::cria<TPanel>(this, "pnlRodape", 0, 420, 900, 40);
    pnlRodape->SetAlign(alBottom);
    pnlRodape->SetBevelOuter(bvNone);
    lblTotal = nota_entrada_detalhe_item_despesa_novo_local::cria<TLabel>(pnlRodape, "lblTotal", 8, 12, 110, 16);
    lblTotal->SetCaption(QStringLiteral("Total Selecionado:"));
    lblTotalSelecionado = nota_entrada_detalhe_item_despesa_novo_local::cria<TLabel>(pnlRodape, "lblTotalSelecionado", 120, 12, 160, 16);
    btnMarcarTodosImportar = nota_entrada_detalhe_item_despesa_novo_local::cria<TSpeedButton>(pnlRodape, "btnMarcarTodosImportar", 480, 6, 130, 26);
    btnMarcarTodosImportar->SetCaption(QStringLiteral("Selecionar Todos"));
    btnMarcarTodosImportar->SetHint(QStringLiteral("Seleciona todas as despesas da lista"));
    btnDesmarcarTodosImportar = nota_entrada_detalhe_item_despesa_novo_local::cria<TSpeedButton>(pnlRodape, "btnDesmarcarTodosImportar", 614, 6, 130, 26);
    btnDesmarcarTodosImportar->SetCaption(QStringLiteral("Desmarcar Todos"));
    btnDesmarcarTodosImportar->SetHint(QStringLiteral("Desmarca todas as despesas da lista"));
    btnInverterTodosImportar = nota_entrada_detalhe_item_despesa_novo_local::cria<TSpeedButton>(pnlRodape, "btnInverterTodosImportar", 748, 6, 130, 26);
    btnInverterTodosImportar->SetCaption(QStringLiteral("Inverter Seleção"));
    btnInverterTodosImportar->SetHint(QStringLiteral("Inverte a seleção das despesas da lista"));

    Q_ViagemDespesa = new TQuery(this);
    Q_ViagemDespesa->setObjectName(QStringLiteral("Q_ViagemDespesa"));
    Q_ViagemDespesa->SetDatabaseName(QStringLiteral("Data_Base"));
    // SELECIONADO is a constant 0 in the query, so every expense arrives unticked and the tick has
    // no column in the table. The IS NULL test on ID_OBJETO_CUSTO_ITEM_ENTRADA drops expenses that
    // already have a cost line, which is what keeps a saved one from being offered again. Supplier
    // and company are parameters and must be bound before the query opens.
    for (const char* l : {
             "SELECT /*PRG #1757*/ 0 SELECIONADO, D.ID_CTE_VIAGEM, D.ID_CTE_VIAGEM_DESPESA, D.ID_OBJETO_CUSTO_ITEM_ENTRADA, D.QUANTIDADE,",
             "       D.DESPESA_VALOR, D.ID_BEM, B.DESCRICAO DESCRICAO_BEM, D.CODIGO_CONTA_CONTABIL, C.CONTA CONTA_CONTABIL,",
             "       C.DESCRICAO DESCRICAO_CONTA, D.CODIGO_OBJETO_CUSTO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO, D.CODIGO_FORNECEDOR",
             "  FROM KORVEL_FIS.CTE_VIAGEM_DESPESA D, KORVEL_FIS.BEM B, KORVEL_FIS.CONTA_CONTABIL C, KORVEL_GER.OBJETO_CUSTO O",
             " WHERE D.CODIGO_FORNECEDOR = :codigo_fornecedor",
             "   AND C.CODIGO_CONTA_CONTABIL(+) = D.CODIGO_CONTA_CONTABIL",
             "   AND C.CODIGO_EMPRESA = :codigo_empresa",
             "   AND D.ID_OBJETO_CUSTO_ITEM_ENTRADA IS NULL",
             "   AND B.ID_BEM(+) = D.ID_BEM",
             "   AND O.CODIGO_OBJETO_CUSTO(+) = D.CODIGO_OBJETO_CUSTO",
             " ORDER BY D.ID_CTE_VIAGEM, D.ID_CTE_VIAGEM_DESPESA"})
        Q_ViagemDespesa->SQL().Add(QString::fromLatin1(l));
    // With cached updates a Post changes only the local copy of the row. Ticking, unticking and
    // linking therefore stay in memory until ApplyUpdates sends them.
    Q_ViagemDespesa->SetCachedUpdates(true);
    upd_ViagemDespesa = new TUpdateSQL(this);
    upd_ViagemDespesa->setObjectName(QStringLiteral("upd_ViagemDespesa"));
    // Only the link is written back, so the tick never reaches the table. The old_ prefix takes
    // the key as it was when the row was read.
    upd_ViagemDespesa->ModifySQL().Add(QStringLiteral("UPDATE /*PRG #1757*/ KORVEL_FIS.CTE_VIAGEM_DESPESA d SET d.id_objeto_custo_item_entrada = "
                                                      ":id_objeto_custo_item_entrada WHERE d.id_cte_viagem_despesa = :old_id_cte_viagem_despesa"));
    Q_ViagemDespesa->SetUpdateObject(upd_ViagemDespesa);
    ds_ViagemDespesa = new TDataSource(this);
    ds_ViagemDespesa->setObjectName(QStringLiteral("ds_ViagemDespesa"));
    ds_ViagemDespesa->SetDataSet(Q_ViagemDespesa);

    cxGrid1 = nota_entrada_detalhe_item_despesa_novo_local::cria<TcxGrid>(this, "cxGrid1", 0, 88, 900, 330);
    cxGrid1->SetAlign(alClient);
    cxGrid1DBBandedTableView1 = new TcxGridDBBandedTableView(this, QStringLiteral("cxGrid1DBBandedTableView1"));
    // Bands are numbered in order of creation, from 0 to 4, and the column table below refers to
    // them by that number. Inserting one in the middle shifts the numbers after it.
    cxGrid1DBBandedTableView1->CreateBand(QString());
    cxGrid1DBBandedTableView1->CreateBand(QStringLiteral("Veículo"));
    cxGrid1DBBandedTableView1->CreateBand(QStringLiteral("Conta contábil"));
    cxGrid1DBBandedTableView1->CreateBand(QStringLiteral("Objeto de Custo"));
    cxGrid1DBBandedTableView1->CreateBand(QString());
    struct Coluna {
        const char* nome;
        const char* campo;
        const char* legenda;
        int banda;
        int largura;
    };
    static const Coluna colunas[] = {
        {"cxGrid1Selecionado", "SELECIONADO", "Selecionado", 0, 75},
        {"cxGrid1Viagem", "ID_CTE_VIAGEM", "Viagem", 0, 70},
        {"cxGrid1IdBem", "ID_BEM", "Cód. Veiculo", 1, 80},
        {"cxGrid1DescricaoBem", "DESCRICAO_BEM", "Descrição Veiculo", 1, 160},
        {"cxGrid1Conta", "CONTA_CONTABIL", "Conta", 2, 80},
        {"cxGrid1DescricaoConta", "DESCRICAO_CONTA", "Descrição Conta", 2, 170},
        {"cxGrid1ObjetoCusto", "CODIGO_OBJETO_CUSTO", "Cód. Obj. Custo", 3, 95},
        {"cxGrid1DescricaoObjeto", "DESCRICAO_OBJETO_CUSTO", "Descrição Objeto Custo", 3, 150},
        {"cxGrid1Valor", "DESPESA_VALOR", "Valor Despesa", 4, 90},
    };
    // One counter per band gives each column the next free place in its own band: CONTA_CONTABIL
    // gets place 0 of band 2 and DESCRICAO_CONTA place 1. A sixth band would need a sixth counter,
    // or the index would run past the array.
    int posicao[5] = {0, 0, 0, 0, 0};
    for (const Coluna& c : colunas) {
        TcxGridColumn* col = cxGrid1DBBandedTableView1->CreateColumn(QString::fromLatin1(c.nome));
        col->SetFieldName(QString::fromLatin1(c.campo));
        // Captions hold accented letters and are read as UTF-8, while the control and field names
        // are plain ASCII.
        col->SetCaption(QString::fromUtf8(c.legenda));
        col->SetWidth(c.largura);
        col->SetPosition(c.banda, posicao[c.banda]++);
        // Every column starts read-only; only the tick is opened for editing after the loop.
        col->SetEditing(false);
    }
    cxGrid1Selecionado = cxGrid1DBBandedTableView1->GetColumnByFieldName(QStringLiteral("SELECIONADO"));
    cxGrid1Selecionado->SetKind(ckCheckBox);
    // The same 1 and 0 are tested by totaliza, marca and the save, so the values have to change
    // together.
    cxGrid1Selecionado->SetCheckValues(Variant(1), Variant(0));
    cxGrid1Selecionado->SetEditing(true);
    // Posts the tick as soon as it is clicked, without waiting for the clerk to leave the row. The
    // post fires AfterPost, which is where the selected total is refreshed.
    cxGrid1Selecionado->SetImmediatePost(true);
    // This footer adds up the column whether or not rows are ticked; the sum of the ticked ones is
    // shown by lblTotalSelecionado.
    cxGrid1DBBandedTableView1->GetColumnByFieldName(QStringLiteral("DESPESA_VALOR"))->SetFooterSummary(skSum, QStringLiteral("0.00"));
    cxGrid1DBBandedTableView1->SetShowFooter(true);
    cxGrid1DBBandedTableView1->DataController()->SetDataSource(ds_ViagemDespesa);
    // The expense's own key identifies a row here; the trip number would not do, as one trip can
    // have several expenses.
    cxGrid1DBBandedTableView1->DataController()->SetKeyFieldNames(QStringLiteral("ID_CTE_VIAGEM_DESPESA"));
    cxGrid1->SetView(cxGrid1DBBandedTableView1);
    cxGridBandTV = cxGrid1DBBandedTableView1;
    AlignControls();

    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    btnGravar->OnClick = [this](QObject* s) { btnGravarClick(s); };
    btnLocalizar->OnClick = [this](QObject* s) { btnLocalizarClick(s); };
    edPesquisa->OnExit = [this](QObject* s) { edPesquisaExit(s); };
    btnMarcarTodosImportar->OnClick = [this](QObject* s) { btnMarcarTodosImportarClick(s); };
    btnDesmarcarTodosImportar->OnClick = [this](QObject* s) { btnDesmarcarTodosImportarClick(s); };
    btnInverterTodosImportar->OnClick = [this](QObject* s) { btnInverterTodosImportarClick(s); };
    Q_ViagemDespesa->AfterOpen = [this](TDataSet* d) { Q_ViagemDespesaAfterOpen(d); };
    ds_ViagemDespesa->OnUpdateData = [this](TDataSource* s) { ds_ViagemDespesaUpdateData(s); };
    // The total is read once the tick is in the row.
    Q_ViagemDespesa->AfterPost = [this](TDataSet*) {
        if (totalizando_)
            totaliza();
    };
}

// The main table is assigned after the base has run its own creation step; FormShow repeats the
// assignment if the pointer is still null by then.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::FormCreate(QObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_ViagemDespesa;
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::FormShow(QObject* Sender)
{
    if (!MainTable)
        MainTable = Q_ViagemDespesa;
    TF_EntryGrid2::FormShow(Sender);
    // The field list is taken from the grid captions, so a new column becomes searchable without
    // further code. btnLocalizarClick maps the chosen caption back to its field.
    QStringList legendas;
    for (int i = 0; i < cxGrid1DBBandedTableView1->ColumnCount(); ++i)
        legendas << cxGrid1DBBandedTableView1->Columns(i)->Caption();
    cbCampo->SetItems(legendas);
    // Positions count from 0: the search starts on the third caption and on the first operator,
    // "Contendo".
    cbCampo->SetItemIndex(2);
    cbOperador->SetItemIndex(0);
    // The label starts at zero, matching the query, which delivers all rows unticked.
    lblTotalSelecionado->SetCaption(korvel::FormatFloat(QStringLiteral(",0000000000.00"), 0.0));
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::Q_ViagemDespesaAfterOpen(TDataSet* d)
{
    // The format is applied after each opening, and a result without this field is simply passed
    // over.
    if (TField* f = campo(d, "DESPESA_VALOR"))
        f->SetDisplayFormat(QStringLiteral("0.00"));
}

// Only raises the flag: at this point the edited value is still on its way into the row, so a sum
// taken now would miss it. AfterPost does the sum.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::ds_ViagemDespesaUpdateData(QObject*) { totalizando_ = true; }

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::totaliza()
{
    // Lowered first, so that later posts not coming from a grid edit do not repeat the walk.
    totalizando_ = false;
    TQuery* q = Q_ViagemDespesa;
    // The sum is kept as a Valor and turned into a floating-point number only for display.
    Valor total;
    {
        nota_entrada_detalhe_item_despesa_novo_local::Percurso percurso(q);
        for (q->First(); !q->Eof(); q->Next())
            if (inteiro(q, "SELECIONADO") == 1)
                total = total + valor(q, "DESPESA_VALOR");
    }
    lblTotalSelecionado->SetCaption(korvel::FormatFloat(QStringLiteral(",00000000.00"), total.AsFloat()));
}

// Sets the tick of every row in the list: 1 ticks, 0 unticks and any negative number inverts. It
// does nothing while the query is closed.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::marca(int como)
{
    TQuery* q = Q_ViagemDespesa;
    if (!q->Active())
        return;
    // A row still being edited is posted first, so the walk reads the tick the clerk has just set
    // and moving the cursor finds no pending edit.
    if (emEdicao(q))
        q->Post();
    {
        nota_entrada_detalhe_item_despesa_novo_local::Percurso percurso(q);
        for (q->First(); !q->Eof(); q->Next()) {
            const int atual = inteiro(q, "SELECIONADO");
            // Inverting is 1 minus the current tick, so 0 becomes 1 and 1 becomes 0. With 1 or 0
            // given, that value is used as it is.
            const int novo = como < 0 ? 1 - atual : como;
            // Rows that already have the wanted tick are not edited, which spares them a needless
            // entry in the update cache.
            if (novo == atual)
                continue;
            q->Edit();
            grava(q, "SELECIONADO", Variant(novo));
            // Drops a request left over from a grid edit before the post, since AfterPost would
            // otherwise walk the whole list from inside this loop. The total is made once, after
            // the loop.
            totalizando_ = false;
            q->Post();
        }
    }
    // Runs outside the block above, when that walk has restored its row and enabled the controls,
    // because totaliza starts a walk of its own.
    totaliza();
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnMarcarTodosImportarClick(QObject*) { marca(1); }
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnDesmarcarTodosImportarClick(QObject*) { marca(0); }
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnInverterTodosImportarClick(QObject*) { marca(-1); }

// Leaving the edit with text in it searches at once. Leaving it blank keeps the present filter;
// clearing that takes a click on the button.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::edPesquisaExit(QObject* Sender)
{
    if (!edPesquisa->Text().trimmed().isEmpty())
        btnLocalizarClick(Sender);
}

// Builds the right-hand side of the condition. The content is put in capitals because the caller
// wraps the column in UPPER: "abc" with "Contendo" gives LIKE and the literal for %ABC%, with
// "Iniciado" ABC%, with "Finalizado" %ABC. Any other operator is placed before the literal
// unchanged.
QString TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::Predicado(const QString& operador, const QString& valor) const
{
    const QString v = valor.trimmed().toUpper();
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + framework::LiteralTexto(QStringLiteral("%") + v + QStringLiteral("%"));
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + framework::LiteralTexto(v + QStringLiteral("%"));
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + framework::LiteralTexto(QStringLiteral("%") + v);
    return operador + QStringLiteral(" ") + framework::LiteralTexto(v);
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnLocalizarClick(QObject*)
{
    QString nomeCampo;
    // The loop does not stop at the first match, so if two columns shared a caption the last would
    // win. Captions have to stay distinct for the search to hit the intended field.
    for (int i = 0; i < cxGrid1DBBandedTableView1->ColumnCount(); ++i)
        if (cxGrid1DBBandedTableView1->Columns(i)->Caption() == cbCampo->Text())
            nomeCampo = cxGrid1DBBandedTableView1->Columns(i)->FieldName();
    // Stays empty when no field matches or the content is blank, and is handed on like that, so a
    // click with an empty edit asks for the list without a condition.
    QString condicao;
    QString conteudo = edPesquisa->Text();
    if (!nomeCampo.isEmpty() && !conteudo.trimmed().isEmpty()) {
        TField* f = Q_ViagemDespesa->FindField(nomeCampo);
        // A field the dataset does not have counts as non-text too, and its content must then be a
        // number.
        const bool textual = f && f->DataType() == ftString;
        if (textual) {
            conteudo = conteudo.toUpper();
        } else {
            double numero = 0;
            if (!TryStrToFloat(conteudo.trimmed(), numero)) {
                MessageDlg(QStringLiteral("Valor Inválido!"), mtError, {mbOK});
                // Abort leaves the method before AplicaFiltro, so refused content does not touch
                // the filter in force.
                Abort();
            }
            // Rewrites the number with up to 15 significant digits, a point as decimal mark and no
            // trailing zeros: 12.50 becomes 12.5.
            conteudo = QString::number(numero, 'g', 15);
        }
        condicao = QStringLiteral("UPPER (") + nomeCampo + QStringLiteral(") ") + Predicado(cbOperador->Text(), conteudo);
    }
    AplicaFiltro(condicao);
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::AplicaFiltro(const QString& Condicao) { TF_EntryGrid2::AplicaFiltro(Condicao); }

// All lines and links are written in one transaction: an error undoes them all, the clerk is
// told and the window stays open with the ticks, so no expense is distributed twice.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnGravarClick(QObject*)
{
    TQuery* q = Q_ViagemDespesa;
    // With the query closed there is nothing to save, so the window just closes.
    if (!q->Active()) {
        Close();
        return;
    }
    // Brings a tick still being edited into the row; otherwise the walk below could miss it.
    if (emEdicao(q))
        q->Post();
    // The new lines belong to the item open in the item form, whose main table supplies invoice,
    // material and warehouse. This check and the one on the connection throw before the
    // transaction starts, so there is nothing to undo.
    TDataSet* item = F_Nota_Entrada_Detalhe_Item_Novo ? F_Nota_Entrada_Detalhe_Item_Novo->MainTable : nullptr;
    if (!item)
        throw Exception(QStringLiteral("O item da nota não está aberto."));
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (!db)
        throw Exception(QStringLiteral("Conexão Data_Base não encontrada."));
    // Remembers the rows linked during this attempt. A rollback undoes the database but not the
    // cached rows, so the error path needs to know which ones to clear.
    std::vector<TBookmark> ligadas;
    db->StartTransaction();
    try {
        {
            nota_entrada_detalhe_item_despesa_novo_local::Percurso percurso(q);
            for (q->First(); !q->Eof(); q->Next()) {
                // Unticked rows are skipped. With no tick at all no line is inserted, and the
                // window closes as after a normal save.
                if (inteiro(q, "SELECIONADO") != 1)
                    continue;
                // The identifier is drawn before the insert because two places need the same
                // number: the key of the new line and the link on the expense. A sequence does not
                // go back on rollback, so a second attempt uses new numbers and leaves gaps.
                const double id = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("korvel_mat.Sq_Objeto_Custo_Item_Entrada"));
                // The commitment is looked up by the expense's ledger account, once for each
                // ticked row.
                Variant empenho;
                U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.EMPENHO"), QStringLiteral("CODIGO_EMPENHO"),
                                              QStringLiteral("CODIGO_CONTA_CONTABIL"), empenho, bruto(q, "CODIGO_CONTA_CONTABIL"));
                auto insere = detalhe::consulta(
                    {QStringLiteral("INSERT /*PRG #1757*/ INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, "
                                    "SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, "
                                    "ID_BEM, QUANTIDADE_COMBUSTIVEL)"),
                     QStringLiteral(" VALUES (:ID, :NOTA, :MATERIAL, :ALMOXARIFADO, :OBJETO, :EMPENHO, :VALOR, :BEM, :QUANTIDADE)")},
                    {{QStringLiteral("ID"), Variant(id)},
                     {QStringLiteral("NOTA"), bruto(item, "SEQUENCIAL_NOTA_ENTRADA")},
                     {QStringLiteral("MATERIAL"), bruto(item, "CODIGO_MATERIAL")},
                     {QStringLiteral("ALMOXARIFADO"), bruto(item, "CODIGO_ALMOXARIFADO")},
                     {QStringLiteral("OBJETO"), bruto(q, "CODIGO_OBJETO_CUSTO")},
                     {QStringLiteral("EMPENHO"), empenho},
                     {QStringLiteral("VALOR"), bruto(q, "DESPESA_VALOR")},
                     {QStringLiteral("BEM"), bruto(q, "ID_BEM")},
                     {QStringLiteral("QUANTIDADE"), bruto(q, "QUANTIDADE")}});
                insere->ExecSQL();
                q->Edit();
                // The link goes into the cached row only; the UPDATE for it is sent by
                // ApplyUpdates after the walk.
                grava(q, "ID_OBJETO_CUSTO_ITEM_ENTRADA", Variant(id));
                q->Post();
                ligadas.push_back(q->GetBookmark());
            }
        }
        // The order matters. ApplyUpdates sends the links inside the open transaction, Commit
        // makes them permanent together with the inserted lines, and only then does CommitUpdates
        // empty the cache. Emptying it earlier would lose the pending changes if the commit
        // failed.
        q->ApplyUpdates();
        db->Commit();
        q->CommitUpdates();
    } catch (const std::exception& e) {
        // The error may also come after the commit, when no transaction is open and a rollback
        // would have nothing to act on.
        if (db->InTransaction())
            db->Rollback();
        // The rows keep their ticks and lose the links the failed save gave them.
        try {
            // Sets the links back to null, so the cached rows agree with the database again and a
            // new attempt starts from the same ticks. A failure in here is swallowed, so the clerk
            // still gets the message about the original error.
            nota_entrada_detalhe_item_despesa_novo_local::Percurso percurso(q);
            for (const TBookmark& b : ligadas) {
                if (!q->BookmarkValid(b))
                    continue;
                q->GotoBookmark(b);
                q->Edit();
                grava(q, "ID_OBJETO_CUSTO_ITEM_ENTRADA", Variant());
                q->Post();
            }
        } catch (...) {
        }
        MessageDlg(QStringLiteral("As despesas não foram incluídas na distribuição financeira: ") + ExceptionMessage(e), mtError, {mbOK});
        // Returns without closing, so the clerk can correct the cause and save again.
        return;
    }
    Close();
}

} // namespace korvel::invoices
