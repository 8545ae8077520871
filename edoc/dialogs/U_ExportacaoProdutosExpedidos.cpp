/*
 * Runs the screen that moves shipped boxes between two orders, either of which may live in this
 * database or behind the MASTER link. Leaving an order field finds the order and remembers its
 * place; leaving the item field then loads the boxes into that side's query, and the query events
 * decide which transfer buttons are on. The four buttons hand both sides to TransferirEtiquetas.
 * An invoice cancellation drives the same handlers through SetarPedidoOrigemDestino or the undo
 * method, so flags replace the questions there. The order must be found before its item, because
 * both the place and the list depend on it.
 */
#include "edoc/dialogs/U_ExportacaoProdutosExpedidos.h"
#include "framework/core/U_Rotinas_BD.h"

#include "framework/bases/U_PesquisaGlobal2.h"
#include "platform/core/exceptions.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

#include <QItemSelectionModel>
#include <QRegularExpressionValidator>
#include <QTableView>

namespace korvel::edoc {

using namespace korvel::ui;

// Null until some caller sets it; SetarPedidoOrigemDestino tests it before opening the form
// modally through it.
TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos = nullptr;

namespace {
namespace exportacaoprodutosexpedidos_local {

using U_Rotinas_BD::NovaConsulta;

// Empty or non-numeric text counts as 0, which the callers take as "no order" in an order field
// and as "all products" in an item field.
double numeroDe(const TEdit* e)
{
    bool ok = false;
    const double v = e->Text().trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Adds Oracle's database link suffix, so "KORVEL_VEN.PEDIDO" becomes "KORVEL_VEN.PEDIDO@MASTER"
// when r is true and stays as it is otherwise. Every table of a query has to go through it with
// the same r, or rows of the two databases would be joined.
QString remoto(const QString& tabela, bool r) { return r ? tabela + QStringLiteral("@MASTER") : tabela; }

// The boxes of an order in one location, by the order item's product (0: every product). The
// SIF of a box is read in this database wherever the box is.
QString sqlCaixas(bool r)
{
    // The product table is joined twice: pr is the product of the box and p the product of the
    // order item. The filter sits on p, so a box shipped with another product than the one ordered
    // still shows under the ordered code. With code 0 the DECODE compares the column with itself,
    // which lets all codes through; with 1520 it keeps that code. MAX holds the SIF subquery to
    // one row, and the outer join keeps a lot entry that has no PCP table item, whose SIF then
    // comes from codigo_sif.
    return QStringLiteral("SELECT '%1' tipo, l.id_item_pedido_lote, l.sequencial_item_pedido, l.numero_caixa, l.sequencial_produto, l.peso,\n"
                          "       l.data_producao, l.quantidade,\n"
                          "       SUBSTR(TO_CHAR(TO_NUMBER(pr.codigo_produto), '00000000') || ' - ' || pr.descricao, 1, 250) produto,\n"
                          "       i.sequencial_produto produto_pedido, l.sequencial_produto produto_expedido,\n"
                          "       (SELECT MAX(NVL(it.sif, le.codigo_sif)) FROM KORVEL_PCP.LOTE_ENTRADA le, KORVEL_PCP.ITEM_TABELA_PCP it\n"
                          "         WHERE le.numero_caixa = l.numero_caixa AND it.id_item_tabela_pcp (+) = le.id_item_tabela_pcp) codigo_SIF\n"
                          "  FROM %2 l, %3 i, %4 pr, %4 p\n"
                          " WHERE i.sequencial_item_pedido = l.sequencial_item_pedido\n"
                          "   AND i.sequencial_pedido = :sequencial_pedido\n"
                          "   AND pr.sequencial_produto = l.sequencial_produto\n"
                          "   AND p.sequencial_produto = i.sequencial_produto\n"
                          "   AND p.codigo_produto = DECODE(:codigo_produto, 0, p.codigo_produto, :codigo_produto)\n"
                          " ORDER BY l.numero_caixa")
        .arg(r ? QStringLiteral("REMOTO") : QStringLiteral("LOCAL"), remoto(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO_LOTE"), r),
             remoto(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO"), r), remoto(QStringLiteral("KORVEL_VEN.PRODUTO"), r));
}

// The button is a child of pai, which deletes it. The default width suits the "..." search
// buttons; the transfer buttons pass their own.
TSpeedButton* botao(QWidget* pai, const char* nome, const QString& texto, int x, int y, int w = 28)
{
    auto* b = new TSpeedButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    b->SetBounds(x, y, w, 24);
    return b;
}

// The validator takes up to 12 digits and no sign or decimal point, and also the empty field,
// which numeroDe reads as 0. Twelve digits fit a double exactly, so order numbers can be compared
// with == later on. The validator is a child of the edit and goes with it.
TEdit* numero(QWidget* pai, const char* nome, int x, int y)
{
    auto* e = new TEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetBounds(x, y, 100, 24);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}")), e));
    return e;
}

// A null name marks a fixed caption; the labels that the exit handlers rewrite get an object name.
TLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y, int w)
{
    auto* l = new TLabel(pai);
    if (nome)
        l->setObjectName(QString::fromLatin1(nome));
    l->SetCaption(texto);
    l->SetBounds(x, y, w, 20);
    return l;
}

// Both grids get their columns here, so a column added to the table below appears on both sides
// and needs a field of the same name in sqlCaixas. The view belongs to dono, the form, and not to
// the grid that shows it.
TcxGridDBTableView* grade(TcxGrid* g, QObject* dono, const char* nome, TDataSource* fonte)
{
    auto* v = new TcxGridDBTableView(dono, QString::fromLatin1(nome));
    v->DataController()->SetDataSource(fonte);
    // Several rows can be marked at once, which the ">" and "<" buttons work from; editing is off
    // because the lists are changed by transfers alone.
    v->SetMultiSelect(true);
    v->SetEditing(false);
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {{"NUMERO_CAIXA", "Número Caixa", 100}, {"PRODUTO", "Produto", 220}, {"DATA_PRODUCAO", "Data Produção", 90},
                   {"PESO", "Peso", 70},                {"QUANTIDADE", "Qtde", 50},     {"CODIGO_SIF", "SIF", 50},
                   {"ID_ITEM_PEDIDO_LOTE", "Seq Item Lote", 90}};
    for (const auto& c : colunas) {
        // The view's name is put before the field name to keep column names distinct between the
        // grids, as in cxGridOrigemDBTableView1PESO.
        TcxGridColumn* col = v->CreateColumn(QString::fromLatin1(nome) + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        // The titles hold accented letters in UTF-8, so fromLatin1, which is enough for the names
        // and fields, would garble them.
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
    }
    g->SetView(v);
    return v;
}

} // namespace exportacaoprodutosexpedidos_local
} // namespace

// Builds the controls in code, origin at the left and destination at the right, and wires the
// events last, once every control they capture exists. The controls and queries have the form or
// one of its panels as parent or owner.
TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_ExportacaoProdutosExpedidos"));
    SetCaption(QStringLiteral("Exportação de Produtos Expedidos"));
    SetClientSize(1200, 620);
    B_Sair->SetHint(QStringLiteral("Fechar a tela"));

    auto* cabecalho = new TPanel(this);
    cabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    cabecalho->SetCaption(QString());
    cabecalho->SetBevelOuter(bvNone);
    cabecalho->SetAlign(alTop);
    cabecalho->SetHeight(86);
    Panel4 = new TPanel(cabecalho);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->SetCaption(QString());
    Panel4->SetBounds(0, 0, 560, 86);
    exportacaoprodutosexpedidos_local::rotulo(Panel4, nullptr, QStringLiteral("Origem"), 8, 2, 120);
    exportacaoprodutosexpedidos_local::rotulo(Panel4, nullptr, QStringLiteral("Pedido"), 8, 24, 60);
    nedtPedOrigem = exportacaoprodutosexpedidos_local::numero(Panel4, "nedtPedOrigem", 70, 22);
    btnPsqPedOrigem = exportacaoprodutosexpedidos_local::botao(Panel4, "btnPsqPedOrigem", QStringLiteral("..."), 174, 22);
    lblPedidoOrigem = exportacaoprodutosexpedidos_local::rotulo(Panel4, "lblPedidoOrigem", QStringLiteral("-"), 210, 24, 340);
    exportacaoprodutosexpedidos_local::rotulo(Panel4, nullptr, QStringLiteral("Item"), 8, 54, 60);
    Edt_ItemOrigem = exportacaoprodutosexpedidos_local::numero(Panel4, "Edt_ItemOrigem", 70, 52);
    b_item_origem = exportacaoprodutosexpedidos_local::botao(Panel4, "b_item_origem", QStringLiteral("..."), 174, 52);
    lb_ItemOrigem = exportacaoprodutosexpedidos_local::rotulo(Panel4, "lb_ItemOrigem", QStringLiteral("<Todos>"), 210, 54, 340);
    Panel5 = new TPanel(cabecalho);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->SetCaption(QString());
    Panel5->SetBounds(560, 0, 80, 86);
    Panel3 = new TPanel(cabecalho);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->SetCaption(QString());
    Panel3->SetBounds(640, 0, 560, 86);
    exportacaoprodutosexpedidos_local::rotulo(Panel3, nullptr, QStringLiteral("Destino"), 8, 2, 120);
    exportacaoprodutosexpedidos_local::rotulo(Panel3, nullptr, QStringLiteral("Pedido"), 8, 24, 60);
    nedtPedDestino = exportacaoprodutosexpedidos_local::numero(Panel3, "nedtPedDestino", 70, 22);
    btnPsqPedDestino = exportacaoprodutosexpedidos_local::botao(Panel3, "btnPsqPedDestino", QStringLiteral("..."), 174, 22);
    lblPedidoDestino = exportacaoprodutosexpedidos_local::rotulo(Panel3, "lblPedidoDestino", QStringLiteral("-"), 210, 24, 340);
    exportacaoprodutosexpedidos_local::rotulo(Panel3, nullptr, QStringLiteral("Item"), 8, 54, 60);
    Edt_ItemDestino = exportacaoprodutosexpedidos_local::numero(Panel3, "Edt_ItemDestino", 70, 52);
    b_item_destino = exportacaoprodutosexpedidos_local::botao(Panel3, "b_item_destino", QStringLiteral("..."), 174, 52);
    Lb_ItemDestino = exportacaoprodutosexpedidos_local::rotulo(Panel3, "Lb_ItemDestino", QStringLiteral("<Todos>"), 210, 54, 340);

    auto* corpo = new TPanel(this);
    corpo->setObjectName(QStringLiteral("pnlCaixas"));
    corpo->SetCaption(QString());
    corpo->SetBevelOuter(bvNone);
    corpo->SetAlign(alClient);
    // Neither query has a text yet: abreLista writes it when an item field is left, since the
    // table names depend on where the order was found.
    Q_Origem = new TQuery(this);
    Q_Origem->setObjectName(QStringLiteral("Q_Origem"));
    Q_Origem->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Destino = new TQuery(this);
    Q_Destino->setObjectName(QStringLiteral("Q_Destino"));
    Q_Destino->SetDatabaseName(QStringLiteral("Data_Base"));
    DS_Origem = new TDataSource(this);
    DS_Origem->SetDataSet(Q_Origem);
    DS_Destino = new TDataSource(this);
    DS_Destino->SetDataSet(Q_Destino);
    cxGridOrigem = new TcxGrid(corpo);
    cxGridOrigem->setObjectName(QStringLiteral("cxGridOrigem"));
    cxGridOrigem->SetBounds(0, 0, 560, 480);
    cxGridOrigemDBTableView1 = exportacaoprodutosexpedidos_local::grade(cxGridOrigem, this, "cxGridOrigemDBTableView1", DS_Origem);
    auto* meio = new TPanel(corpo);
    meio->SetCaption(QString());
    meio->SetBevelOuter(bvNone);
    meio->SetBounds(560, 0, 80, 480);
    btnOrigemDestino = exportacaoprodutosexpedidos_local::botao(meio, "btnOrigemDestino", QStringLiteral(">"), 16, 140, 48);
    btnOrigemDestinoTodos = exportacaoprodutosexpedidos_local::botao(meio, "btnOrigemDestinoTodos", QStringLiteral(">>"), 16, 170, 48);
    btnDestinoOrigem = exportacaoprodutosexpedidos_local::botao(meio, "btnDestinoOrigem", QStringLiteral("<"), 16, 220, 48);
    btnDestinoOrigemTodos = exportacaoprodutosexpedidos_local::botao(meio, "btnDestinoOrigemTodos", QStringLiteral("<<"), 16, 250, 48);
    cxGridDestino = new TcxGrid(corpo);
    cxGridDestino->setObjectName(QStringLiteral("cxGridDestino"));
    cxGridDestino->SetBounds(640, 0, 560, 480);
    cxGridDestinoDBTableView1 = exportacaoprodutosexpedidos_local::grade(cxGridDestino, this, "cxGridDestinoDBTableView1", DS_Destino);

    // These exit handlers carry the real work of the screen. The search buttons and the
    // cancellation path call the same methods directly, so a rule put into them holds for typed
    // and for chosen numbers.
    nedtPedOrigem->OnExit = [this](QObject* s) { nedtPedOrigemExit(s); };
    nedtPedDestino->OnExit = [this](QObject* s) { nedtPedDestinoExit(s); };
    Edt_ItemOrigem->OnExit = [this](QObject* s) { Edt_ItemOrigemExit(s); };
    Edt_ItemDestino->OnExit = [this](QObject* s) { Edt_ItemDestinoExit(s); };
    // F3 searches, also while the search button is off.
    const std::pair<TEdit*, TSpeedButton*> pares[] = {
        {nedtPedOrigem, btnPsqPedOrigem}, {nedtPedDestino, btnPsqPedDestino}, {Edt_ItemOrigem, b_item_origem}, {Edt_ItemDestino, b_item_destino}};
    for (const auto& par : pares) {
        TSpeedButton* pesquisa = par.second;   // a named copy: clang 14 captures no structured binding
        // OnClick is looked up when the key is pressed, not now, which is why this loop may run
        // before the click handlers are assigned below.
        par.first->OnKeyDown = [pesquisa](QObject*, TKey& k, Qt::KeyboardModifiers) {
            if (k == VK_F3 && pesquisa->OnClick)
                pesquisa->OnClick(pesquisa);
        };
    }
    btnPsqPedOrigem->OnClick = [this](QObject* s) { btnPsqPedOrigemClick(s); };
    btnPsqPedDestino->OnClick = [this](QObject* s) { btnPsqPedDestinoClick(s); };
    b_item_origem->OnClick = [this](QObject* s) { b_item_origemClick(s); };
    b_item_destino->OnClick = [this](QObject* s) { b_item_destinoClick(s); };
    btnOrigemDestino->OnClick = [this](QObject* s) { btnOrigemDestinoClick(s); };
    btnOrigemDestinoTodos->OnClick = [this](QObject* s) { btnOrigemDestinoTodosClick(s); };
    btnDestinoOrigem->OnClick = [this](QObject* s) { btnDestinoOrigemClick(s); };
    btnDestinoOrigemTodos->OnClick = [this](QObject* s) { btnDestinoOrigemTodosClick(s); };
    // Both queries refresh all four buttons, because each direction depends on the state of both
    // lists: opening the destination can turn on the buttons that start at the origin.
    for (TQuery* q : {Q_Origem, Q_Destino}) {
        q->AfterOpen = [this](TDataSet* d) {
            if (TField* f = d->FindField(QStringLiteral("PESO")))
                f->SetDisplayFormat(QStringLiteral("##,###,##0.0"));
            HabilitaBotoesTransferencia();
        };
        // Scrolling counts too, so the buttons are worked out again when the current row moves
        // after the list has been opened.
        q->AfterScroll = [this](TDataSet*) { HabilitaBotoesTransferencia(); };
    }

    // The handler already in place is kept and run first; assigning OnCreate outright would drop
    // what the base form does at creation.
    auto criacaoBase = OnCreate;
    OnCreate = [this, criacaoBase](QObject* s) {
        if (criacaoBase)
            criacaoBase(s);
        FormCreate(s);
    };
    // These two replace the handlers outright; FormShow calls the base version itself.
    OnShow = [this](QObject* s) { FormShow(s); };
    OnClose = [this](QObject* s, TCloseAction&) { FormClose(s); };
}

TF_ExportacaoProdutosExpedidos::~TF_ExportacaoProdutosExpedidos() = default;

// Starts in normal mode: questions are asked and invoiced orders are refused as origin. The
// cancellation flags are switched on later by SetarPedidoOrigemDestino and by the undo method.
void TF_ExportacaoProdutosExpedidos::FormCreate(QObject*)
{
    executandoDevolucao = false;
    vFinalizadaTransferencia = false;
    executandoCancelamentoNFe = false;
    vSimilarComposicao = true;
    nTodos = 0;
}

// Guards the focus changes, since the handlers also run while the form is not on screen, as in the
// undo, which calls FormShow without showing anything.
bool TF_ExportacaoProdutosExpedidos::mostrando() const { return isVisible(); }

// Looks for the order in one database, chosen by r, and returns the customer's name in cliente,
// which stays untouched when nothing is found. An order with no matching customer counts as not
// found, because the two tables are joined.
bool TF_ExportacaoProdutosExpedidos::achaPedido(double pedido, bool r, bool destino, QString& cliente)
{
    QString sql = QStringLiteral("SELECT c.razao_social, p.codigo_empresa FROM %1 p, %2 c\n"
                                 " WHERE c.codigo_cliente = p.codigo_cliente AND p.sequencial_pedido = :sequencial_pedido")
                      .arg(exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.pedido"), r), exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_FIN.cliente"), r));
    // A destination may be neither invoiced ('F') nor cancelled ('C'). An origin is refused when
    // invoiced, except during an invoice cancellation, whose origin may already be invoiced.
    if (destino)
        sql += QStringLiteral("\n   AND p.situacao NOT IN ('F', 'C')");
    else if (!executandoCancelamentoNFe)
        sql += QStringLiteral("\n   AND p.situacao <> 'F'");
    auto q = exportacaoprodutosexpedidos_local::NovaConsulta(sql);
    q->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
    q->Open();
    if (q->IsEmpty())
        return false;
    cliente = q->Fields(0)->AsString();
    return true;
}

// Looks the order up when the number is not 0 and differs from the last one accepted. Leaving the
// field twice with 1234 in it therefore searches once, and the loaded list stays open.
void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit(QObject*)
{
    const double pedido = exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem);
    if (pedido != 0 && pedido != pedidoOrigemAntigo) {
        // The boxes listed belong to the former order, so the list is closed and the remembered
        // place cleared before the search; a failed search then leaves neither behind.
        Q_Origem->Close();
        link_PedidoOrigem.clear();
        QString cliente;
        // This database comes first and MASTER is asked when it has no usable order. An order that
        // is here but refused by its status is searched for there as well.
        if (achaPedido(pedido, false, false, cliente)) {
            link_PedidoOrigem = QStringLiteral("LOCAL");
        } else if (achaPedido(pedido, true, false, cliente)) {
            link_PedidoOrigem = QStringLiteral("REMOTO");
        } else {
            lblPedidoOrigem->SetCaption(QString());
            MessageDlg(QStringLiteral("Pedido Inexistente ou já Faturado!"), mtError, {mbOK});
            if (mostrando() && nedtPedOrigem->CanFocus())
                nedtPedOrigem->SetFocus();
            // Abort leaves the handler before pedidoOrigemAntigo is set, so the same refused
            // number is searched again at the next exit. It also stops the callers, such as
            // FormShow, from going on with an unknown order.
            Abort();
        }
        lblPedidoOrigem->SetCaption(cliente);
    }
    if (pedido == 0)
        lblPedidoOrigem->SetCaption(QStringLiteral("-"));
    pedidoOrigemAntigo = pedido;
}

// Works as the origin's handler does, with the stricter status rule of a destination, and sets
// link_PedidoDestino, which the transfers take as the place of this order.
void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit(QObject*)
{
    const double pedido = exportacaoprodutosexpedidos_local::numeroDe(nedtPedDestino);
    if (pedido != 0 && pedido != pedidoDestinoAntigo) {
        Q_Destino->Close();
        link_PedidoDestino.clear();
        QString cliente;
        if (achaPedido(pedido, false, true, cliente)) {
            link_PedidoDestino = QStringLiteral("LOCAL");
        } else if (achaPedido(pedido, true, true, cliente)) {
            link_PedidoDestino = QStringLiteral("REMOTO");
        } else {
            lblPedidoDestino->SetCaption(QString());
            MessageDlg(QStringLiteral("Pedido Inexistente, Cancelado ou já Faturado!"), mtError, {mbOK});
            if (mostrando() && nedtPedDestino->CanFocus())
                nedtPedDestino->SetFocus();
            Abort();
        }
        lblPedidoDestino->SetCaption(cliente);
    }
    if (pedido == 0)
        lblPedidoDestino->SetCaption(QStringLiteral("-"));
    // This test stands outside the "number changed" block, so it also catches an origin that was
    // changed to the destination's number after the destination had been accepted.
    if (pedido == exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem)) {
        MessageDlg(QStringLiteral("Pedido de Origem e Destino iguais, verifique!"), mtError, {mbOK});
        if (mostrando() && nedtPedDestino->CanFocus())
            nedtPedDestino->SetFocus();
        Abort();
    }
    // Reached after all checks, so a refused number is not remembered as accepted.
    pedidoDestinoAntigo = pedido;
}

// Tells whether the order has to be moved item by item because of a composite product; either of
// the two marks being 1 is enough, and an order without items gives false. The tables follow r,
// while the COMPOSICAO_VIRTUAL function has no link suffix and is the one of this database.
bool TF_ExportacaoProdutosExpedidos::pedidoComposto(double pedido, bool r)
{
    auto q = exportacaoprodutosexpedidos_local::NovaConsulta(QStringLiteral("SELECT PR.SEQUENCIAL_PRODUTO, PR.ROMANEIO_COMPOSICAO, KORVEL_MAT.COMPOSICAO_VIRTUAL(PR.CODIGO_MATERIAL) COMPOSICAO_VIRTUAL\n"
                                         "  FROM %1 P, %2 I, %3 PR\n"
                                         " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                                         "   AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO")
                              .arg(exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.PEDIDO"), r), exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO"), r),
                                   exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.PRODUTO"), r)));
    q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
    q->Open();
    // Only the first product listed decides, as the check always did.
    return !q->IsEmpty()
           && (q->FieldByName(QStringLiteral("ROMANEIO_COMPOSICAO"))->AsInteger() == 1
               || q->FieldByName(QStringLiteral("COMPOSICAO_VIRTUAL"))->AsInteger() == 1);
}

// Tells whether a product of the order takes part in a substitution. The first half of the UNION
// finds items listed in GRUPO_PRODUTO under their own product, the second finds items listed there
// as the replaced product; a single row from either half is enough.
bool TF_ExportacaoProdutosExpedidos::pedidoSimilar(double pedido, bool r)
{
    const QString p = exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.PEDIDO"), r), i = exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO"), r),
                  g = exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.GRUPO_PRODUTO"), r);
    auto q = exportacaoprodutosexpedidos_local::NovaConsulta(QStringLiteral("SELECT PR.SEQUENCIAL_PRODUTO FROM %1 P, %2 I, %3 PR\n"
                                         " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                                         "   AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                                         "UNION\n"
                                         "SELECT PR.PRODUTO_SUBSTITUIDO FROM %1 P, %2 I, %3 PR\n"
                                         " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                                         "   AND PR.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO")
                              .arg(p, i, g));
    q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
    q->Open();
    return !q->IsEmpty();
}

// Reloads one side's list. The query is closed first because its text changes with the place. Any
// link other than "REMOTO", the empty one included, reads this database, and product 0 lists the
// boxes of the whole order. Opening fires AfterOpen, which sets the weight format and refreshes
// the buttons.
void TF_ExportacaoProdutosExpedidos::abreLista(TQuery* lista, const QString& link, double pedido, double produto)
{
    lista->Close();
    lista->SQL().SetText(exportacaoprodutosexpedidos_local::sqlCaixas(link == QLatin1String("REMOTO")));
    lista->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
    lista->ParamByName(QStringLiteral("codigo_produto"))->SetAsFloat(produto);
    lista->Open();
}

// Checks the product code against the order and loads the origin's boxes. Without an order number
// it does nothing. Code 0 stands for the whole order and is refused for orders with composite or
// similar products, which have to go item by item.
void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit(QObject*)
{
    const double pedido = exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem);
    if (pedido == 0)
        return;
    const double produto = exportacaoprodutosexpedidos_local::numeroDe(Edt_ItemOrigem);
    // One text serves both places; the three table names are filled in for each try. As in
    // sqlCaixas, code 0 matches any product, so the query then just asks whether the order has an
    // item.
    const QString sqlItem = QStringLiteral("SELECT pr.descricao, i.sequencial_item_pedido FROM %1 pr, %2 i, %3 p\n"
                                           " WHERE pr.codigo_produto = DECODE(:codigo_produto, 0, pr.codigo_produto, :codigo_produto)\n"
                                           "   AND pr.sequencial_produto = i.sequencial_produto\n"
                                           "   AND i.sequencial_pedido = p.sequencial_pedido\n"
                                           "   AND p.sequencial_pedido = :sequencial_pedido");
    // Records where the item was found; the checks and the list below use it, so all of them read
    // the same database.
    bool r = false;
    auto q = exportacaoprodutosexpedidos_local::NovaConsulta(sqlItem.arg(QStringLiteral("KORVEL_VEN.produto"), QStringLiteral("KORVEL_VEN.item_pedido"), QStringLiteral("KORVEL_VEN.pedido")));
    q->ParamByName(QStringLiteral("codigo_produto"))->SetAsFloat(produto);
    q->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
    q->Open();
    if (q->IsEmpty()) {
        r = true;
        q = exportacaoprodutosexpedidos_local::NovaConsulta(sqlItem.arg(exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.produto"), true), exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.item_pedido"), true),
                                     exportacaoprodutosexpedidos_local::remoto(QStringLiteral("KORVEL_VEN.pedido"), true)));
        q->ParamByName(QStringLiteral("codigo_produto"))->SetAsFloat(produto);
        q->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
        q->Open();
        if (q->IsEmpty()) {
            lb_ItemOrigem->SetCaption(QString());
            MessageDlg(QStringLiteral("Item Pedido inexistente!"), mtError, {mbOK});
            if (mostrando() && Edt_ItemOrigem->CanFocus())
                Edt_ItemOrigem->SetFocus();
            // Leaves before abreLista, so the list is not reloaded for a product the order does
            // not have.
            Abort();
        }
    }
    // For a single product the item's sequence is kept, as the return buttons pass it as the item
    // that is to receive the boxes.
    if (produto != 0) {
        lb_ItemOrigem->SetCaption(q->Fields(0)->AsString());
        nSeqItemPedidoOrigem = q->Fields(1)->AsFloat();
    } else {
        // Ends in Abort, so a refusal leaves the whole handler: the second check is not reached
        // after the first one fails, and the list is not reloaded.
        auto recusa = [this](const QString& texto) {
            lb_ItemOrigem->SetCaption(QString());
            MessageDlg(texto, mtError, {mbOK});
            if (mostrando() && Edt_ItemOrigem->CanFocus())
                Edt_ItemOrigem->SetFocus();
            Abort();
        };
        if (pedidoComposto(pedido, r))
            recusa(QStringLiteral("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!"));
        if (pedidoSimilar(pedido, r))
            recusa(QStringLiteral("O Pedido Origem possui itens com produto similar! É necessário transferir item a item!"));
        lb_ItemOrigem->SetCaption(QStringLiteral("<Todos>"));
        // 0 means that no particular item of the origin was chosen; a transfer back then gets 0 as
        // its target item.
        nSeqItemPedidoOrigem = 0;
    }
    abreLista(Q_Origem, r ? QStringLiteral("REMOTO") : QStringLiteral("LOCAL"), pedido, produto);
    // Reached after a successful load only, and skipped when the form is hidden.
    if (mostrando() && nedtPedDestino->CanFocus())
        nedtPedDestino->SetFocus();
}

// The counterpart for the destination, without the composite and similar checks. In the first
// query the outer join keeps an order that has no items, and the NVL then compares the product
// with itself, so a product is accepted by its code alone. The item sequence of such a row is
// null.
void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit(QObject*)
{
    const double pedido = exportacaoprodutosexpedidos_local::numeroDe(nedtPedDestino);
    if (pedido == 0)
        return;
    const double produto = exportacaoprodutosexpedidos_local::numeroDe(Edt_ItemDestino);
    // An order without items is found too: the boxes may be the first of the order.
    auto q = exportacaoprodutosexpedidos_local::NovaConsulta(QStringLiteral("SELECT pr.descricao, i.sequencial_item_pedido FROM KORVEL_VEN.produto pr, KORVEL_VEN.item_pedido i, KORVEL_VEN.pedido p\n"
                                         " WHERE pr.codigo_produto = DECODE(:codigo_produto, 0, pr.codigo_produto, :codigo_produto)\n"
                                         "   AND pr.sequencial_produto = NVL(i.sequencial_produto, pr.sequencial_produto)\n"
                                         "   AND i.sequencial_pedido (+) = p.sequencial_pedido\n"
                                         "   AND p.sequencial_pedido = :sequencial_pedido"));
    q->ParamByName(QStringLiteral("codigo_produto"))->SetAsFloat(produto);
    q->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
    q->Open();
    bool r = false;
    if (q->IsEmpty()) {
        r = true;
        // On MASTER the items are joined strictly, so a remote destination is accepted when it
        // already has an item with the product, or any item for code 0.
        q = exportacaoprodutosexpedidos_local::NovaConsulta(QStringLiteral("SELECT pr.descricao, i.sequencial_item_pedido FROM KORVEL_VEN.produto@MASTER pr, KORVEL_VEN.item_pedido@MASTER i,"
                                        " KORVEL_VEN.pedido@MASTER p\n"
                                        " WHERE pr.codigo_produto = DECODE(:codigo_produto, 0, pr.codigo_produto, :codigo_produto)\n"
                                        "   AND pr.sequencial_produto = i.sequencial_produto\n"
                                        "   AND i.sequencial_pedido = p.sequencial_pedido\n"
                                        "   AND p.sequencial_pedido = :sequencial_pedido"));
        q->ParamByName(QStringLiteral("codigo_produto"))->SetAsFloat(produto);
        q->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
        q->Open();
        if (q->IsEmpty()) {
            Lb_ItemDestino->SetCaption(QString());
            MessageDlg(QStringLiteral("Item Pedido inexistente!"), mtError, {mbOK});
            if (mostrando() && Edt_ItemDestino->CanFocus())
                Edt_ItemDestino->SetFocus();
            Abort();
        }
    }
    if (produto != 0) {
        Lb_ItemDestino->SetCaption(q->Fields(0)->AsString());
        nSeqItemPedidoDestino = q->Fields(1)->AsFloat();
    } else {
        Lb_ItemDestino->SetCaption(QStringLiteral("<Todos>"));
        // As at the origin, 0 stands for no chosen item, and the ">" and ">>" buttons pass it on
        // as the target.
        nSeqItemPedidoDestino = 0;
    }
    abreLista(Q_Destino, r ? QStringLiteral("REMOTO") : QStringLiteral("LOCAL"), pedido, produto);
}

// Lets the user pick the origin order. The search covers this database; an order of MASTER is
// entered by typing its number.
void TF_ExportacaoProdutosExpedidos::btnPsqPedOrigemClick(QObject*)
{
    if (mostrando() && nedtPedOrigem->CanFocus())
        nedtPedOrigem->SetFocus();
    QString sql = QStringLiteral("SELECT p.sequencial_pedido \"Pedido\", p.numero_pedido \"Nr. Pedido\", p.data_emissao \"Data Emissão\","
                                 " c.razao_social \"Cliente\"\n  FROM KORVEL_VEN.pedido p, KORVEL_FIN.cliente c\n WHERE c.codigo_cliente = p.codigo_cliente");
    // The same exception as in achaPedido: invoiced orders are offered during a cancellation. If
    // the two conditions drifted apart, the search would offer orders that the check refuses.
    if (!executandoCancelamentoNFe)
        sql += QStringLiteral("\n   AND p.situacao <> 'F'");
    Variant escolha;
    framework::F_PesquisaGlobal2->Open(sql, 1, escolha, framework::pgWordSearch, Variant(QStringLiteral("=")), Variant(1));
    // A null or empty choice means that nothing was picked, and the field keeps its number.
    // Otherwise the exit handler is called directly, so the order is checked and its customer
    // shown at once, without waiting for the user to leave the field.
    if (!escolha.IsNull() && !escolha.AsString().isEmpty()) {
        nedtPedOrigem->SetText(escolha.AsString());
        nedtPedOrigemExit(nedtPedOrigem);
    }
}

// As for the origin, but invoiced orders are left out in every mode. Cancelled ones can still
// appear here and are refused by nedtPedDestinoExit after the choice.
void TF_ExportacaoProdutosExpedidos::btnPsqPedDestinoClick(QObject*)
{
    if (mostrando() && nedtPedDestino->CanFocus())
        nedtPedDestino->SetFocus();
    Variant escolha;
    framework::F_PesquisaGlobal2->Open(QStringLiteral("SELECT p.sequencial_pedido \"Pedido\", p.data_emissao \"Data Emissão\", c.razao_social \"Cliente\"\n"
                                                      "  FROM KORVEL_VEN.pedido p, KORVEL_FIN.cliente c\n"
                                                      " WHERE c.codigo_cliente = p.codigo_cliente\n   AND p.situacao <> 'F'"),
                                       1, escolha, framework::pgWordSearch, Variant(QStringLiteral("=")), Variant(1));
    if (!escolha.IsNull() && !escolha.AsString().isEmpty()) {
        nedtPedDestino->SetText(escolha.AsString());
        nedtPedDestinoExit(nedtPedDestino);
    }
}

// Offers the products of the typed origin order and loads the boxes of the chosen one through
// Edt_ItemOrigemExit. The number goes into the text as an integer, because QString::arg would
// write the double 1234567 as 1.23457e+06.
void TF_ExportacaoProdutosExpedidos::b_item_origemClick(QObject*)
{
    if (mostrando() && Edt_ItemOrigem->CanFocus())
        Edt_ItemOrigem->SetFocus();
    Variant escolha;
    framework::F_PesquisaGlobal2->Open(QStringLiteral("SELECT p.codigo_produto \"Produto\", p.descricao \"Descrição\"\n"
                                                      "  FROM KORVEL_VEN.item_pedido i, KORVEL_VEN.produto p\n"
                                                      " WHERE p.sequencial_produto = i.sequencial_produto AND i.sequencial_pedido = %1")
                                           .arg(qint64(exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem))),
                                       1, escolha, framework::pgWordSearch, Variant(QStringLiteral("=")), Variant(1));
    if (!escolha.IsNull() && !escolha.AsString().isEmpty()) {
        Edt_ItemOrigem->SetText(escolha.AsString());
        Edt_ItemOrigemExit(Edt_ItemOrigem);
    }
}

// The same search for the destination order; the choice goes through Edt_ItemDestinoExit, which
// also sets the target item of the transfers.
void TF_ExportacaoProdutosExpedidos::b_item_destinoClick(QObject*)
{
    if (mostrando() && Edt_ItemDestino->CanFocus())
        Edt_ItemDestino->SetFocus();
    Variant escolha;
    framework::F_PesquisaGlobal2->Open(QStringLiteral("SELECT p.codigo_produto \"Produto\", p.descricao \"Descrição\"\n"
                                                      "  FROM KORVEL_VEN.item_pedido i, KORVEL_VEN.produto p\n"
                                                      " WHERE p.sequencial_produto = i.sequencial_produto AND i.sequencial_pedido = %1")
                                           .arg(qint64(exportacaoprodutosexpedidos_local::numeroDe(nedtPedDestino))),
                                       1, escolha, framework::pgWordSearch, Variant(QStringLiteral("=")), Variant(1));
    if (!escolha.IsNull() && !escolha.AsString().isEmpty()) {
        Edt_ItemDestino->SetText(escolha.AsString());
        Edt_ItemDestinoExit(Edt_ItemDestino);
    }
}

// A direction is open when its source list has rows and the other list is open, even if empty.
// With five boxes at the origin and an open, empty destination, ">" and ">>" are on while "<" and
// "<<" are off. IsEmpty is asked after Active, so a closed query is not questioned.
void TF_ExportacaoProdutosExpedidos::HabilitaBotoesTransferencia()
{
    const bool origem = Q_Origem->Active(), destino = Q_Destino->Active();
    btnOrigemDestino->SetEnabled(origem && !Q_Origem->IsEmpty() && destino);
    btnOrigemDestinoTodos->SetEnabled(btnOrigemDestino->Enabled());
    btnDestinoOrigem->SetEnabled(destino && !Q_Destino->IsEmpty() && origem);
    btnDestinoOrigemTodos->SetEnabled(btnDestinoOrigem->Enabled());
}

// Turns the marked grid rows into record indexes of the data. Row positions shift with sorting or
// grouping and record indexes do not depend on them, so the result can be handed to
// selecionaLinhas later. Any view other than the origin's is taken as the destination's.
QList<int> TF_ExportacaoProdutosExpedidos::linhasSelecionadas(TcxGridDBTableView* view) const
{
    TcxGrid* g = view == cxGridOrigemDBTableView1 ? cxGridOrigem : cxGridDestino;
    QList<int> registros;
    if (!g->Table() || !g->Table()->selectionModel())
        return registros;
    for (const QModelIndex& i : g->Table()->selectionModel()->selectedRows()) {
        const TcxGridRow linha = view->ViewData()->Rows(i.row());
        // Rows without data, such as group headers, have no record behind them and are left out.
        if (linha.IsData())
            registros << linha.RecordIndex();
    }
    return registros;
}

// The way back from linhasSelecionadas: marks the rows that show the given records and drops the
// former selection.
void TF_ExportacaoProdutosExpedidos::selecionaLinhas(TcxGridDBTableView* view, const QList<int>& registros)
{
    TcxGrid* g = view == cxGridOrigemDBTableView1 ? cxGridOrigem : cxGridDestino;
    QItemSelectionModel* sel = g->Table()->selectionModel();
    sel->clearSelection();
    for (int r : registros) {
        const int linha = view->ViewData()->RowIndexOfRecord(r);
        // A record that has no row on screen gives a negative index and is skipped. Select adds to
        // what is marked so far, and Rows widens it to the full row; without Rows just the first
        // cell would be marked and selectedRows would not report the row.
        if (linha >= 0)
            sel->select(g->Table()->model()->index(linha, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

namespace {
namespace exportacaoprodutosexpedidos_local {
// Any answer other than Yes, closing the box included, counts as No.
bool confirma(const QString& texto)
{
    return MessageBox(texto, QStringLiteral(".:: Confirmação ::."), MB_YESNO | MB_ICONQUESTION) == IDYES;
}
const QString kSelecionadas =
    QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?");
const QString kTodas = QStringLiteral("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?");
} // namespace exportacaoprodutosexpedidos_local
} // namespace

// The arguments to TransferirEtiquetas run from source to target: views, order numbers, the
// target's item, the links, and whether all boxes go. nTodos tells the kind of move: 0 for the
// marked rows, 1 for all towards the destination, 2 for all back to the origin.
void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick(QObject*)
{
    nTodos = 0;
    if (exportacaoprodutosexpedidos_local::confirma(exportacaoprodutosexpedidos_local::kSelecionadas))
        TransferirEtiquetas(cxGridOrigemDBTableView1, cxGridDestinoDBTableView1, exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem), exportacaoprodutosexpedidos_local::numeroDe(nedtPedDestino),
                            nSeqItemPedidoDestino, link_PedidoOrigem, link_PedidoDestino, false);
}

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick(QObject*)
{
    nTodos = 1;
    // A cancellation moves the boxes without asking, since FormShow calls this handler itself and
    // the decision was taken by the caller.
    if (executandoCancelamentoNFe || exportacaoprodutosexpedidos_local::confirma(exportacaoprodutosexpedidos_local::kTodas))
        TransferirEtiquetas(cxGridOrigemDBTableView1, cxGridDestinoDBTableView1, exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem), exportacaoprodutosexpedidos_local::numeroDe(nedtPedDestino),
                            nSeqItemPedidoDestino, link_PedidoOrigem, link_PedidoDestino, true);
}

// Source and target trade places here, so the target item is the origin's, nSeqItemPedidoOrigem. A
// change to the argument order has to be made in all four handlers.
void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick(QObject*)
{
    nTodos = 0;
    if (exportacaoprodutosexpedidos_local::confirma(exportacaoprodutosexpedidos_local::kSelecionadas))
        TransferirEtiquetas(cxGridDestinoDBTableView1, cxGridOrigemDBTableView1, exportacaoprodutosexpedidos_local::numeroDe(nedtPedDestino), exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem),
                            nSeqItemPedidoOrigem, link_PedidoDestino, link_PedidoOrigem, false);
}

// The undo calls this one directly; as in the other direction, a cancellation skips the question.
void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick(QObject*)
{
    nTodos = 2;
    if (executandoCancelamentoNFe || exportacaoprodutosexpedidos_local::confirma(exportacaoprodutosexpedidos_local::kTodas))
        TransferirEtiquetas(cxGridDestinoDBTableView1, cxGridOrigemDBTableView1, exportacaoprodutosexpedidos_local::numeroDe(nedtPedDestino), exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem),
                            nSeqItemPedidoOrigem, link_PedidoDestino, link_PedidoOrigem, true);
}

// Entry point for an invoice cancellation: fills both orders with all their items and opens the
// form, whose FormShow does the transfer. If either number is 0 it returns without touching any
// flag or field.
void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double AOrigem, double ADestino)
{
    if (AOrigem == 0 || ADestino == 0)
        return;
    // Has to be set before the form shows, because FormShow, achaPedido and the ">>" handler all
    // read it.
    executandoCancelamentoNFe = true;
    vSimilarComposicao = false;
    // The cast keeps the digits whole; QString::number on the double would turn 1234567 into
    // 1.23457e+06, which numeroDe would read as 1234570.
    nedtPedOrigem->SetText(QString::number(qint64(AOrigem)));
    Edt_ItemOrigem->SetText(QStringLiteral("0"));
    nedtPedDestino->SetText(QString::number(qint64(ADestino)));
    Edt_ItemDestino->SetText(QStringLiteral("0"));
    // Both checks read this database. True means that the user must move the items one by one;
    // false lets FormShow move the whole order at once.
    vSimilarComposicao = pedidoComposto(AOrigem, false) || pedidoSimilar(AOrigem, false);
    // The undo sets its flag beforehand and calls FormShow itself, so no window opens for it. The
    // modal form is reached through the global pointer, so the fields filled above count when that
    // pointer is this same form.
    if (!vDesfazerTransferenciaPedido && F_ExportacaoProdutosExpedidos)
        F_ExportacaoProdutosExpedidos->ShowModal();
}

void TF_ExportacaoProdutosExpedidos::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    // All four start off; they come on when the lists are opened and HabilitaBotoesTransferencia
    // finds boxes to move.
    for (TSpeedButton* b : {btnOrigemDestino, btnOrigemDestinoTodos, btnDestinoOrigem, btnDestinoOrigemTodos})
        b->SetEnabled(false);
    // An order number that is already filled in is checked and then locked. Setting the text does
    // not look the order up, so this call is what fills link_PedidoOrigem. A failed check leaves
    // by Abort and the field stays open.
    if (exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem) != 0) {
        nedtPedOrigemExit(nedtPedOrigem);
        nedtPedOrigem->SetEnabled(false);
    }
    if (exportacaoprodutosexpedidos_local::numeroDe(nedtPedDestino) != 0) {
        nedtPedDestinoExit(nedtPedDestino);
        nedtPedDestino->SetEnabled(false);
    }
    // Normal use has nothing more to prepare, and the undo moves its boxes itself after this
    // method returns.
    if (!executandoCancelamentoNFe || vDesfazerTransferenciaPedido)
        return;
    if (!vSimilarComposicao) {
        // An order without composite or similar products moves whole, at once and without a question.
        Edt_ItemOrigem->SetEnabled(true);
        // The origin is loaded before the destination, and both before the transfer, so that the
        // two lists are open and the target item is set when the boxes move.
        Edt_ItemOrigemExit(Edt_ItemOrigem);
        btnOrigemDestinoTodos->SetEnabled(true);
        Edt_ItemDestino->SetEnabled(true);
        Edt_ItemDestinoExit(Edt_ItemDestino);
        // With no boxes left at the origin nothing is moved, so showing the form again after a
        // finished transfer does no harm to the orders.
        if (Q_Origem->Active() && !Q_Origem->IsEmpty())
            btnOrigemDestinoTodosClick(btnOrigemDestinoTodos);
    }
    // After a whole transfer these controls are locked, since nothing is left to choose. For an
    // order with composite or similar products they are opened instead, because the user now has
    // to work through the items.
    for (TControl* c : std::initializer_list<TControl*>{nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino, Panel4, Panel3, Panel5,
                                                        btnDestinoOrigemTodos, btnDestinoOrigem, btnOrigemDestinoTodos, b_item_origem,
                                                        b_item_destino})
        c->SetEnabled(vSimilarComposicao);
    // The two orders come from the caller, so their search buttons stay off in both cases.
    btnPsqPedOrigem->SetEnabled(false);
    btnPsqPedDestino->SetEnabled(false);
}

// Works out, for a cancellation, whether the origin order has been emptied, and leaves the answer
// in vFinalizadaTransferencia. In normal use it stays false.
void TF_ExportacaoProdutosExpedidos::FormClose(QObject*)
{
    vFinalizadaTransferencia = false;
    const double origem = exportacaoprodutosexpedidos_local::numeroDe(nedtPedOrigem);
    if (!executandoCancelamentoNFe || origem <= 0)
        return;
    if (vSimilarComposicao) {
        auto produtos = exportacaoprodutosexpedidos_local::NovaConsulta(QStringLiteral("SELECT p.codigo_produto, p.descricao FROM KORVEL_VEN.item_pedido i, KORVEL_VEN.produto p\n"
                                                    " WHERE p.sequencial_produto = i.sequencial_produto AND i.sequencial_pedido = :sequencial_pedido"));
        produtos->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(origem);
        produtos->Open();
        // Starts true when the order has items, so an order without any ends as not finished. The
        // loop can then only turn it to false.
        vFinalizadaTransferencia = !produtos->IsEmpty();
        Edt_ItemOrigem->SetEnabled(true);
        // Goes product by product because code 0 would be refused for such an order. Each pass
        // reloads Q_Origem; with three products of which the second still has boxes, the flag runs
        // true, false, false, and the transfer counts as unfinished.
        for (; !produtos->Eof(); produtos->Next()) {
            Edt_ItemOrigem->SetText(produtos->Fields(0)->AsString());
            Edt_ItemOrigemExit(Edt_ItemOrigem);
            vFinalizadaTransferencia = vFinalizadaTransferencia && Q_Origem->IsEmpty();
        }
    } else {
        // An order that moves whole can be checked in one go: product 0 lists all its boxes, and
        // an empty list means that everything has left.
        abreLista(Q_Origem, link_PedidoOrigem, origem, 0);
        vFinalizadaTransferencia = Q_Origem->IsEmpty();
    }
}

// Brings the boxes of ADestino back to AOrigem without showing the form. True lets the caller go
// on, also when either number is 0 and there is nothing to bring back; false means that boxes
// still have to be returned by hand.
bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino)
{
    if (AOrigem == 0 || ADestino == 0)
        return true;
    // Must come before SetarPedidoOrigemDestino, which would otherwise open the form modally, and
    // before FormShow, which would otherwise move the boxes forward again.
    vDesfazerTransferenciaPedido = true;
    executandoCancelamentoNFe = true;
    vSimilarComposicao = false;
    // Called here for the flag it works out: vSimilarComposicao then chooses between the two ways
    // below.
    SetarPedidoOrigemDestino(AOrigem, ADestino);
    for (TEdit* e : {nedtPedOrigem, Edt_ItemOrigem, nedtPedDestino, Edt_ItemDestino})
        e->SetEnabled(true);
    nedtPedOrigem->SetText(QString::number(qint64(AOrigem)));
    Edt_ItemOrigem->SetText(QStringLiteral("0"));
    nedtPedDestino->SetText(QString::number(qint64(ADestino)));
    Edt_ItemDestino->SetText(QStringLiteral("0"));
    // Run directly, without a window: it checks both orders and sets their links, then returns
    // early because of the undo flag.
    FormShow(this);
    // Composite or similar products are not returned automatically. One box left under any item of
    // the destination is enough to refuse, and the message asks the user to transfer them first.
    if (vSimilarComposicao) {
        auto q = exportacaoprodutosexpedidos_local::NovaConsulta(QStringLiteral("SELECT 1 FROM KORVEL_VEN.ITEM_PEDIDO_LOTE T, KORVEL_VEN.ITEM_PEDIDO I\n"
                                             " WHERE T.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));
        q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(ADestino);
        q->Open();
        if (!q->IsEmpty()) {
            MessageDlg(QStringLiteral("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos para o "
                                      "Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\" de todos os Pedidos de Destino"),
                       mtError, {mbOK});
            return false;
        }
        return true;
    }
    Edt_ItemOrigem->SetEnabled(true);
    // Loading both sides opens the lists and sets nSeqItemPedidoOrigem to 0, so the return that
    // follows covers all items.
    Edt_ItemOrigemExit(Edt_ItemOrigem);
    Edt_ItemDestino->SetEnabled(true);
    Edt_ItemDestinoExit(Edt_ItemDestino);
    btnDestinoOrigemTodos->SetEnabled(true);
    // No question appears here, as executandoCancelamentoNFe is on.
    btnDestinoOrigemTodosClick(btnDestinoOrigemTodos);
    return true;
}

} // namespace korvel::edoc
