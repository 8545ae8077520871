/*
 * Edits one line that distributes an invoice item's cost to an account, an asset and a cost
 * object, with fleet or service order data where the invoice category asks for them. The row and
 * the totals belong to the item editor form; this form binds to them on show and lays out its
 * groups by category and material. A search button writes the chosen code to the row and then
 * calls the matching exit handler, so typed and searched codes share one validation. Account,
 * asset and cost object depend on each other: the account may fix or clear the cost object, and
 * the asset may propose one. A refused code shows a message and aborts, so nothing after the
 * refusal runs.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QPalette>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

// The destructor resets this pointer, but only when it still points to the form being destroyed.
TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = nullptr;

namespace {
namespace nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local {

// Read afresh on each call because the item editor may be closed. The result can be null, and
// callers test it before use.
TF_Nota_Entrada_Detalhe_Item_Novo* editor() { return F_Nota_Entrada_Detalhe_Item_Novo; }
TDataSet* itemAberto() { return editor() ? editor()->MainTable : nullptr; }

// The new control gets `pai` as its Qt parent, which then deletes it, so the form's raw pointers
// to controls are not owners. The object name is the same as the member's name in most calls.
template <class C>
C* cria(QWidget* pai, const char* nome, int x, int y, int w, int h)
{
    auto* c = new C(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

TLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y)
{
    // The label sits 3 pixels below the row's `y` to line up with its edit. For y = 20 the label
    // spans 23 to 39 and a 22-pixel edit spans 20 to 42, so both are centred on 31.
    auto* l = cria<TLabel>(pai, nome, x, y + 3, 90, 16);
    l->SetCaption(texto);
    return l;
}

// Builds a closed query owned by `dono`. The caller sets its parameters and opens it when needed.
TQuery* consulta(QObject* dono, const char* nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}

void parametro(TQuery* q, const char* nome, const Variant& v)
{
    // A name the statement does not have is skipped without an error, so a misspelt parameter
    // shows up only as an unset value.
    if (TParam* p = q->Params().FindParam(QString::fromLatin1(nome)))
        p->SetValue(v);
}

// A locked edit is menu-coloured in bold navy, a free one white in regular black.
void pinta(TControl* c, bool livre)
{
    c->SetEnabled(livre);
    c->SetColor(livre ? clWindow() : clMenu());
    // Font and palette are reached through QWidget. A control that is not one gets only the
    // enabled state and the background colour.
    auto* w = dynamic_cast<QWidget*>(c);
    if (!w)
        return;
    QFont fonte = w->font();
    fonte.setBold(!livre);
    c->SetFont(fonte);
    QPalette paleta = w->palette();
    paleta.setColor(QPalette::Text, livre ? QColor(Qt::black) : QColor(0, 0, 128));
    w->setPalette(paleta);
}

// Shows the message, returns the focus and leaves through Abort(). Callers count on not coming
// back: b_OrdemServicoFrotasClick, for one, goes on to read a row pointer that its refusal has
// just found to be null.
void recusaSilenciosa(const QString& mensagem, TMsgDlgType tipo, TControl* foco)
{
    MessageDlg(mensagem, tipo, {mbOK});
    if (foco && foco->CanFocus())
        foco->SetFocus();
    Abort();
}

// The invoice's company, or the head company whose branch it is.
const QString kEmpresaOuMatriz = QStringLiteral("(%1 = :empresa OR %1 IN (SELECT fi.codigo_empresa FROM KORVEL_FIS.FILIAL fi WHERE "
                                                "fi.codigo_empresa_filial = :empresa))");

} // namespace nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local
} // namespace

// Returns the code that restricts the accounts by related invoices. The result already loaded in
// the invoice detail is preferred; without it the database function is asked, and with no open
// invoice the answer is 0. In `restricaoReferencia` 1 and 2 each add a condition, and other values
// add none.
int NotaReferenciada()
{
    TF_Nota_Entrada_Detalhe_Novo* det = detalheNota();
    if (det && det->Q_VerificaNotasReferenciadas && det->Q_VerificaNotasReferenciadas->Active()
        && !det->Q_VerificaNotasReferenciadas->IsEmpty())
        return inteiro(det->Q_VerificaNotasReferenciadas, "REFERENCIADA");
    TDataSet* nota = notaAberta();
    if (!nota)
        return 0;
    auto q = detalhe::abre({QStringLiteral("select KORVEL_MAT.pkg_nota_entrada.verificanotareferenciada(:sequencial_nota_entrada) "
                                           "referenciada from dual")},
                           {{QStringLiteral("sequencial_nota_entrada"), bruto(nota, "SEQUENCIAL_NOTA_ENTRADA")}});
    return q->IsEmpty() ? 0 : detalhe::inteiro(q->Fields(0));
}

// Creates the controls, the three helper queries and the event links. Nothing is bound to data
// yet: the editor's data sources are attached by `ligaDados` at each show. The positions given to
// the lower groups are provisional, since FormShow moves them.
TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(QWidget* owner)
    : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"));
    SetCaption(QStringLiteral("Detalhes da Distribuição Financeira"));
    SetClientSize(560, 240);
    auto* corpo = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TPanel>(this, "PanelCorpo", 0, 0, 560, 200);
    corpo->SetAlign(alClient);
    corpo->SetBevelOuter(bvNone);

    Panel1 = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TPanel>(corpo, "Panel1", 0, 0, 560, 56);
    Panel1->SetBevelOuter(bvNone);
    nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(Panel1, "Label1", QStringLiteral("Distribuído R$ "), 8, 6);
    DBTextDistribuido = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBText>(Panel1, "DBTextDistribuido", 100, 9, 110, 16);
    // The two totals come from the editor's Q_Total_Custo, not from the row being edited, so they
    // move only when Atualiza_Valores reopens that query.
    DBTextDistribuido->SetDataField(QStringLiteral("VALOR_DISTRIBUIDO"));
    nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(Panel1, "Label2", QStringLiteral("A Distribuir R$ "), 230, 6);
    DBTextADistribuir = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBText>(Panel1, "DBTextADistribuir", 322, 9, 110, 16);
    DBTextADistribuir->SetDataField(QStringLiteral("A_DISTRIBUIR"));
    nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(Panel1, "Label3", QStringLiteral("Valor"), 8, 30);
    DBEdit3 = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBEdit>(Panel1, "DBEdit3", 100, 30, 110, 22);
    DBEdit3->SetDataField(QStringLiteral("VALOR"));

    // The group has three rows, at 20, 50 and 80. FormShow moves the last one up to 50 when the
    // asset row in the middle is hidden.
    gbDestino = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TGroupBox>(corpo, "gbDestino", 4, 60, 550, 110);
    gbDestino->SetCaption(QStringLiteral("Destino"));
    lblContaContabil = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(gbDestino, "lblContaContabil", QStringLiteral("Conta Contábil"), 8, 20);
    DBEdit2 = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBEdit>(gbDestino, "DBEdit2", 100, 20, 90, 22);
    DBEdit2->SetDataField(QStringLiteral("CODIGO_EMPENHO"));
    b_empenho = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TSpeedButton>(gbDestino, "b_empenho", 192, 20, 23, 22);
    DBTextEmpenho = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBText>(gbDestino, "DBTextEmpenho", 220, 23, 320, 16);
    DBTextEmpenho->SetDataField(QStringLiteral("DESCRICAO_EMPENHO"));
    lblBem = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(gbDestino, "lblBem", QStringLiteral("Bem"), 8, 50);
    DBEdit4 = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBEdit>(gbDestino, "DBEdit4", 100, 50, 90, 22);
    DBEdit4->SetDataField(QStringLiteral("CODIGO_BEM"));
    b_equipamento = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TSpeedButton>(gbDestino, "b_equipamento", 192, 50, 23, 22);
    DBTextBem = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBText>(gbDestino, "DBTextBem", 220, 53, 320, 16);
    DBTextBem->SetDataField(QStringLiteral("DESCRICAO_BEM"));
    lblObjetoCusto = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(gbDestino, "lblObjetoCusto", QStringLiteral("Objeto Custo"), 8, 80);
    DBEdit1 = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBEdit>(gbDestino, "DBEdit1", 100, 80, 90, 22);
    DBEdit1->SetDataField(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    b_objeto_custo = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TSpeedButton>(gbDestino, "b_objeto_custo", 192, 80, 23, 22);
    DBTextObjetoCusto = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBText>(gbDestino, "DBTextObjetoCusto", 220, 83, 320, 16);
    DBTextObjetoCusto->SetDataField(QStringLiteral("DESCRICAO_OBJETO_CUSTO"));
    for (TSpeedButton* b : {b_empenho, b_equipamento, b_objeto_custo})
        b->SetCaption(QStringLiteral("..."));

    gbFrotas = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TGroupBox>(corpo, "gbFrotas", 4, 175, 550, 52);
    gbFrotas->SetCaption(QStringLiteral("Frotas"));
    nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(gbFrotas, "Label4", QStringLiteral("Quantidade"), 8, 20);
    DBEditQuantidade = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBEdit>(gbFrotas, "DBEditQuantidade", 100, 20, 90, 22);
    DBEditQuantidade->SetDataField(QStringLiteral("QUANTIDADE_COMBUSTIVEL"));
    nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(gbFrotas, "Label5", QStringLiteral("KM Atual"), 230, 20);
    DBEditKm = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBEdit>(gbFrotas, "DBEditKm", 322, 20, 90, 22);
    DBEditKm->SetDataField(QStringLiteral("KM_ATUAL"));

    // Builds a service order group and hands its controls back through the reference parameters.
    // Both groups use the same place and the same quantity and description fields and differ in
    // the order number field, so no more than one may be visible at a time.
    auto grupoOrdem = [&](const char* nome, const QString& legenda, const char* campoOrdem, const char* nomeOrdem, TDBEdit*& ordem, TSpeedButton*& botao,
                          const char* nomeBotao, TDBEdit*& quantidade, const char* nomeQuantidade, TDBText*& descricao,
                          const char* nomeDescricao) {
        auto* g = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TGroupBox>(corpo, nome, 4, 230, 550, 76);
        g->SetCaption(legenda);
        nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(g, "LabelOrdem", QStringLiteral("Ordem Serviço"), 8, 20);
        ordem = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBEdit>(g, nomeOrdem, 100, 20, 90, 22);
        ordem->SetDataField(QString::fromLatin1(campoOrdem));
        botao = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TSpeedButton>(g, nomeBotao, 192, 20, 23, 22);
        botao->SetCaption(QStringLiteral("..."));
        nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::rotulo(g, "LabelQuantidade", QStringLiteral("Quantidade"), 8, 48);
        quantidade = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBEdit>(g, nomeQuantidade, 100, 48, 90, 22);
        quantidade->SetDataField(QStringLiteral("QUANTIDADE_OS_MANUTENCAO"));
        descricao = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::cria<TDBText>(g, nomeDescricao, 220, 23, 320, 16);
        descricao->SetDataField(QStringLiteral("DESC_ORDEM_SERVICO"));
        return g;
    };
    // In spite of its name, `b_pesquisaOrdemServicoFrotas` is the search button of the industrial
    // maintenance group.
    gbManutencaoIndustrial = grupoOrdem("gbManutencaoIndustrial", QStringLiteral("Manutenção Industrial"), "NUM_OS_MANUTENCAO_INDUSTRIAL",
                                        "DBEditNROS", DBEditNROS, b_pesquisaOrdemServicoFrotas, "b_pesquisaOrdemServicoFrotas", DBEditQtdeOS, "DBEditQtdeOS",
                                        DBTextOS, "DBTextOS");
    gbOrdemServicoFrotas = grupoOrdem("gbOrdemServicoFrotas", QStringLiteral("Ordem de Serviço Frotas"), "NUM_OS_FROTAS", "DBEdit6", DBEdit6,
                                      b_OrdemServicoFrotas, "b_OrdemServicoFrotas", DBEditQtdeOSFrotas, "DBEditQtdeOSFrotas", DBTextOSFrotas,
                                      "DBTextOSFrotas");

    // The outer join keeps the category's row when it has no movement type.
    // TIPO_OS_APLICACAO_DIRETA is then null and neither service order group is shown.
    Q_INFORMAR_EQUIPAMENTO = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::consulta(
        this, "Q_INFORMAR_EQUIPAMENTO",
        {QStringLiteral("SELECT /*PRG# 5049*/ NVL(CTNE.INFORMAR_EQUIPAMENTO_ITEM, 0) INFORMAR_EQUIPAMENTO, CTNE.EXIGE_OS_MNT_APLICACAO_DIRETA,"),
         QStringLiteral("       TM.TIPO_OS_APLICACAO_DIRETA"),
         QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CTNE, KORVEL_MAT.TIPO_MOVIMENTACAO TM"),
         QStringLiteral(" WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
         QStringLiteral("   AND CTNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"),
         QStringLiteral("   AND TM.ID_TIPO_MOVIMENTACAO(+) = CTNE.ID_TIPO_MOVIMENTACAO")});
    Q_ObjCusto = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::consulta(this, "Q_ObjCusto", {QStringLiteral("SELECT /*PRG# 5049*/ E.CODIGO_OBJETO_CUSTO FROM KORVEL_FIS.BEM E WHERE E.ID_BEM = :ID_BEM")});
    // Finds the ledger account whose CONTA is the account code as text, in the invoice's company
    // or its head company. The cost object's code and description are filled only when the account
    // has exactly one; with two or more both are null and the count tells why.
    Q_ContaContabil = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::consulta(
        this, "Q_ContaContabil",
        {QStringLiteral("SELECT /*PRG# 5049*/ NVL(C.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO,"),
         QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) "
                        "POSSUI_OBJETO_CUSTO,"),
         QStringLiteral("       CASE WHEN (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.CODIGO_CONTA_CONTABIL = "
                        "C.CODIGO_CONTA_CONTABIL) = 1"),
         QStringLiteral("            THEN (SELECT MAX(X.CODIGO_OBJETO_CUSTO) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE "
                        "X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) END CODIGO_OBJETO_CUSTO,"),
         QStringLiteral("       C.CODIGO_CONTA_CONTABIL, C.CONTA,"),
         QStringLiteral("       (SELECT O.DESCRICAO FROM KORVEL_GER.OBJETO_CUSTO O, KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO X"),
         QStringLiteral("         WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL AND O.CODIGO_OBJETO_CUSTO = X.CODIGO_OBJETO_CUSTO"),
         QStringLiteral("           AND (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO Y WHERE Y.CODIGO_CONTA_CONTABIL = "
                        "C.CODIGO_CONTA_CONTABIL) = 1) DESCRICAO"),
         QStringLiteral("  FROM KORVEL_FIS.CONTA_CONTABIL C, KORVEL_GER.EMPENHO E"),
         QStringLiteral(" WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND C.CONTA = TO_CHAR(E.CODIGO_EMPENHO)"),
         QStringLiteral("   AND ") + nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::kEmpresaOuMatriz.arg(QStringLiteral("C.CODIGO_EMPRESA"))});

    OnShow = [this](QObject* s) { FormShow(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    b_empenho->OnClick = [this](QObject* s) { b_empenhoClick(s); };
    b_objeto_custo->OnClick = [this](QObject* s) { b_objeto_custoClick(s); };
    b_equipamento->OnClick = [this](QObject* s) { b_equipamentoClick(s); };
    b_pesquisaOrdemServicoFrotas->OnClick = [this](QObject* s) { b_pesquisaOrdemServicoFrotasClick(s); };
    b_OrdemServicoFrotas->OnClick = [this](QObject* s) { b_OrdemServicoFrotasClick(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEditNROS->OnExit = [this](QObject* s) { DBEditNROSExit(s); };
    DBEdit6->OnExit = [this](QObject* s) { DBEdit6Exit(s); };
    // The plain value edits have no code to validate, so they share one exit that just refreshes
    // the totals.
    for (TDBEdit* e : {DBEdit3, DBEditQuantidade, DBEditKm, DBEditQtdeOS, DBEditQtdeOSFrotas})
        e->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    // F3 in a code edit runs its search; the cost object's only while its button is enabled.
    auto f3 = [](TSpeedButton* b) {
        // The button is captured by value because `b` is a parameter of the outer lambda and is
        // gone by the time a key is pressed. Enabled() is asked at the key press, so later locking
        // is respected.
        return [b](QObject*, TKey& key, Qt::KeyboardModifiers) {
            if (key == ui::VK_F3 && b->Enabled())
                b->Click();
        };
    };
    DBEdit1->OnKeyDown = f3(b_objeto_custo);
    DBEdit2->OnKeyDown = f3(b_empenho);
    DBEdit4->OnKeyDown = f3(b_equipamento);
    DBEditNROS->OnKeyDown = f3(b_pesquisaOrdemServicoFrotas);
    DBEdit6->OnKeyDown = f3(b_OrdemServicoFrotas);
}

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo()
{
    if (F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = nullptr;
}

// The form's own MainTable wins; otherwise the editor's distribution query is used. The result is
// null when neither exists, so each handler has to get the row through here and test it.
TQuery* TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::linha() const
{
    if (MainTable)
        return MainTable;
    return nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor() ? nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor()->Q_Objeto_Custo_Empenho : nullptr;
}

// Edit() is called only on a row that is not already being edited, so a handler can call this
// before each write without disturbing an edit in progress.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::editaLinha()
{
    TQuery* q = linha();
    if (q && !emEdicao(q))
        q->Edit();
}

// The row edits and descriptions share the distribution source, and the two totals have their own.
// A new bound control must be added to one of these lists or it stays empty.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::ligaDados()
{
    if (!nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor())
        return;
    TDataSource* fonte = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor()->DS_Objeto_Custo_Empenho;
    for (TDBEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit6, DBEditKm, DBEditNROS, DBEditQtdeOS, DBEditQtdeOSFrotas, DBEditQuantidade})
        e->SetDataSource(fonte);
    for (TDBText* t : {DBTextEmpenho, DBTextBem, DBTextObjetoCusto, DBTextOS, DBTextOSFrotas})
        t->SetDataSource(fonte);
    DBTextDistribuido->SetDataSource(nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor()->DS_Total_Custo);
    DBTextADistribuir->SetDataSource(nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor()->DS_Total_Custo);
}

// Needs Q_INFORMAR_EQUIPAMENTO open with a row, so it answers false until FormShow has loaded the
// invoice's category.
bool TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::MostraBem() const
{
    return Q_INFORMAR_EQUIPAMENTO->Active() && !Q_INFORMAR_EQUIPAMENTO->IsEmpty() && inteiro(Q_INFORMAR_EQUIPAMENTO, "INFORMAR_EQUIPAMENTO") == 1;
}

// Fleet data hang on an asset, so they are offered only when the asset row is shown and the item's
// material is of the fuel family.
bool TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::MostraFrotas() const
{
    return MostraBem() && nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor() && nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor()->MaterialFamiliaCombustivel();
}

// The type must be "M" here and "F" in MostraOrdemFrotas, with the same demand flag, so the two
// answers are never both true.
bool TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::MostraManutencao() const
{
    return Q_INFORMAR_EQUIPAMENTO->Active() && !Q_INFORMAR_EQUIPAMENTO->IsEmpty()
           && inteiro(Q_INFORMAR_EQUIPAMENTO, "EXIGE_OS_MNT_APLICACAO_DIRETA") == 1
           && texto(Q_INFORMAR_EQUIPAMENTO, "TIPO_OS_APLICACAO_DIRETA") == QLatin1String("M");
}

bool TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::MostraOrdemFrotas() const
{
    return Q_INFORMAR_EQUIPAMENTO->Active() && !Q_INFORMAR_EQUIPAMENTO->IsEmpty()
           && inteiro(Q_INFORMAR_EQUIPAMENTO, "EXIGE_OS_MNT_APLICACAO_DIRETA") == 1
           && texto(Q_INFORMAR_EQUIPAMENTO, "TIPO_OS_APLICACAO_DIRETA") == QLatin1String("F");
}

// Prepares the form for the current row. The order matters: bindings first, then the category
// query that decides which groups exist, then positions from top to bottom, since each top is
// computed from the group above. All edits are freed before a possible lock. The account exit
// comes last, so it works on the final state of the controls.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::FormShow(QObject* Sender)
{
    TQuery* q = linha();
    ligaDados();
    // 1.
    plano_contas_unificado = detalhe::inteiro(detalhe::configuracao("PLANO_CONTAS_UNIFICADO"));
    // 2.
    FirstTabField = DBEdit3;
    TF_DetailGrid2::FormShow(Sender);
    Atualiza_Valores();
    // 3.
    Q_INFORMAR_EQUIPAMENTO->Close();
    // The parameter is set while the query is closed, and the Mostra methods below read its
    // result, so none of them may be called before this reopening.
    nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::parametro(Q_INFORMAR_EQUIPAMENTO, "SEQUENCIAL_NOTA_ENTRADA", bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA"));
    Q_INFORMAR_EQUIPAMENTO->Open();
    const bool bem = MostraBem();
    for (TControl* c : std::initializer_list<TControl*>{lblBem, DBEdit4, b_equipamento, DBTextBem})
        c->SetVisible(bem);
    // Without the asset the cost object takes its row: the edit goes to 50, the label to 53 and
    // the group shrinks from 110 to 80 pixels.
    const int yObjeto = bem ? 80 : 50;
    lblObjetoCusto->SetTop(yObjeto + 3);
    DBEdit1->SetTop(yObjeto);
    b_objeto_custo->SetTop(yObjeto);
    DBTextObjetoCusto->SetTop(yObjeto + 3);
    gbDestino->SetHeight(bem ? 110 : 80);
    // The asset row, made before the cost object's, comes first in the tab order when shown.
    // 4.
    if (q && q->State() == dsEdit && plano_contas_unificado == 1)
        verifica_conta_contabil(valor(q, "CODIGO_EMPENHO").AsFloat());
    // 5.
    int altura = 276;
    const bool frotas = MostraFrotas();
    gbFrotas->SetVisible(frotas);
    if (frotas) {
        // Fleet data imply a visible asset row, so the top works out as 60 + 110 + 5 = 175. The
        // form grows by 76 pixels, from 276 to 352.
        gbFrotas->SetTop(gbDestino->Top() + gbDestino->Height() + 5);
        altura = 352;
    }
    // 6.
    for (TSpeedButton* b : {b_empenho, b_objeto_custo, b_equipamento})
        b->SetEnabled(true);
    // Each show starts with everything free, which undoes a lock left by an earlier row. The lock
    // further down must therefore stay after this loop.
    for (TDBEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEditQuantidade, DBEditKm})
        nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::pinta(e, true);
    // 7.
    gbManutencaoIndustrial->SetVisible(false);
    // Both service order groups are hidden first, because an earlier show may have left one
    // visible and they take the same place.
    gbOrdemServicoFrotas->SetVisible(false);
    // The service order group goes 5 pixels below the last visible group: at 175 + 52 + 5 = 232
    // with fleet data, at 175 with just the asset row, and at 145 when the asset is hidden too.
    int topoOrdem = (frotas ? gbFrotas->Top() + gbFrotas->Height() : gbDestino->Top() + gbDestino->Height()) + 5;
    if (MostraManutencao()) {
        gbManutencaoIndustrial->SetTop(topoOrdem);
        gbManutencaoIndustrial->SetVisible(true);
        altura += gbManutencaoIndustrial->Height();
        TF_Nota_Entrada_Detalhe_Item_Novo* ed = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor();
        // Only a new row is prefilled; an existing one keeps the order and quantity it was saved
        // with.
        if (q && q->State() == dsInsert && ed) {
            TQuery* os = ed->Q_VerificaOrdemServicoIndustrial;
            os->Close();
            nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::parametro(os, "SEQUENCIAL_NOTA_ENTRADA", bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA"));
            nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::parametro(os, "ORDEM_SERVICO", Variant(0));
            os->Open();
            if (!os->IsEmpty()) {
                os->First();
                // The whole purchase quantity of the item is proposed for the first order found.
                // The exit handler is then called by hand, since setting the field from code does
                // not leave the edit, and it fills in the description.
                grava(q, "QUANTIDADE_OS_MANUTENCAO", bruto(nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::itemAberto(), "QUANTIDADE_CONVERSAO"));
                grava(q, "NUM_OS_MANUTENCAO_INDUSTRIAL", bruto(os, "SEQUENCIAL_ORDEM_SERVICO"));
                DBEditNROSExit(DBEditNROS);
            }
        }
    } else if (MostraOrdemFrotas()) {
        gbOrdemServicoFrotas->SetTop(topoOrdem);
        gbOrdemServicoFrotas->SetVisible(true);
        altura += gbOrdemServicoFrotas->Height();
    }
    SetHeight(altura);
    // 8.
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor();
    // An existing line of an item with travel expenses can be looked at but not redirected, so its
    // destination, value and fleet edits are locked. A line being inserted stays free.
    if (ed && q && !q->IsEmpty() && q->State() != dsInsert && ed->Q_Viagem_Despesa->Active() && !ed->Q_Viagem_Despesa->IsEmpty())
        travaDestino(true);
    // 9.
    DBEdit2Exit(DBEdit2);
}

// Locks or frees the same buttons and edits that FormShow frees at its start, so a control added
// to one list belongs in the other. The service order edits are not affected.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::travaDestino(bool travado)
{
    for (TSpeedButton* b : {b_empenho, b_objeto_custo, b_equipamento})
        b->SetEnabled(!travado);
    for (TDBEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEditQuantidade, DBEditKm})
        nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::pinta(e, !travado);
}

// The edit becomes read-only instead of disabled. DBEdit4Exit and DBEdit1Exit read that state to
// learn that the cost object is not the clerk's to choose.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::habilitaObjeto(bool on)
{
    b_objeto_custo->SetEnabled(on);
    DBEdit1->SetReadOnly(!on);
}

// The totals are computed by the query, so closing and reopening it is what makes them current.
// Without an editor there is nothing to refresh.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Atualiza_Valores()
{
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor();
    if (!ed)
        return;
    ed->Q_Total_Custo->Close();
    ed->Q_Total_Custo->Open();
}

// Applies the account's cost centre rules to the row under the unified chart of accounts. It may
// fill, free or clear the cost object, so callers run it before they read CODIGO_OBJETO_CUSTO.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::verifica_conta_contabil(double codigo_empenho)
{
    TQuery* q = linha();
    Q_ContaContabil->Close();
    nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::parametro(Q_ContaContabil, "CODIGO_EMPENHO", Variant(codigo_empenho));
    nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::parametro(Q_ContaContabil, "EMPRESA", bruto(notaAberta(), "CODIGO_EMPRESA"));
    // Opened even when there is no row and left open afterwards, because SqlObjetoCusto and
    // `contaDoObjeto` read this result later.
    Q_ContaContabil->Open();
    if (!q)
        return;
    // The row goes into edit state before the case is known, so it does so even when the account
    // only frees the cost object and no field is written.
    editaLinha();
    const int centro = inteiro(Q_ContaContabil, "POSSUI_CENTRO_CUSTO");
    const int objetos = inteiro(Q_ContaContabil, "POSSUI_OBJETO_CUSTO");
    // With a cost centre and exactly one cost object there is nothing to choose: it is written and
    // locked. With a cost centre and 3 objects, or none, the next case leaves the field as it is
    // and lets the clerk type.
    if (centro == 1 && objetos == 1) {
        grava(q, "CODIGO_OBJETO_CUSTO", bruto(Q_ContaContabil, "CODIGO_OBJETO_CUSTO"));
        grava(q, "DESCRICAO_OBJETO_CUSTO", bruto(Q_ContaContabil, "DESCRICAO"));
        habilitaObjeto(false);
    } else if (centro != 0) {
        habilitaObjeto(true);
    } else {
        // An account without a cost centre takes no cost object, so one left from an earlier
        // account is removed and the field is locked.
        grava(q, "CODIGO_OBJETO_CUSTO", Variant());
        grava(q, "DESCRICAO_OBJETO_CUSTO", Variant());
        habilitaObjeto(false);
    }
}

// The restriction of the accounts by the invoices this one refers to; `conta` is the ledger
// account's key column, or empty when the statement has none and the account is matched by code.
static QString restricaoReferencia(int r, const QString& conta)
{
    // With no key given, the ledger table is added as `cr` inside the subquery and tied to the
    // outer account `p` by its code as text. Callers must therefore use the alias `p` for the
    // account table.
    const QString chave = conta.isEmpty() ? QStringLiteral("cr.codigo_conta_contabil") : conta;
    const QString liga = conta.isEmpty() ? QStringLiteral(" AND cr.conta = TO_CHAR(p.codigo_empenho)") : QString();
    const QString tabela = conta.isEmpty() ? QStringLiteral(", KORVEL_FIS.CONTA_CONTABIL cr") : QString();
    // Case 1 accepts only accounts already used in the cost distribution of an invoice that this
    // one is related to.
    if (r == 1)
        return QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO nc, KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS nd%1"
                              " WHERE nd.sequencial_nota_entrada = :nota AND nc.sequencial_nota_entrada = nd.nota_entrada_relacionada"
                              " AND nc.codigo_conta_contabil = %2%3)")
            .arg(tabela, chave, liga);
    // Case 2 accepts only the stock expense account set for the material's family and group, in
    // the invoice's company or its head company, and only if the material is on this invoice.
    if (r == 2)
        return QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_MAT.ITEM_ENTRADA ie, KORVEL_MAT.MATERIAL mm, KORVEL_MAT.GRUPO_CONTA_CONTABIL gc%1"
                              " WHERE ie.sequencial_nota_entrada = :nota AND ie.codigo_material = :material"
                              " AND mm.codigo_material = ie.codigo_material AND gc.codigo_familia = mm.codigo_familia"
                              " AND gc.codigo_grupo = mm.codigo_grupo AND %2 AND gc.conta_despesa_estoque = %3%4)")
            .arg(tabela, nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::kEmpresaOuMatriz.arg(QStringLiteral("gc.codigo_empresa")), chave, liga);
    return QString();
}

// Builds the account query for both the search and the validation of a typed code, so the two
// follow nearly the same rules. Only the last filter and, for direct application, the account type
// test depend on `pesquisa`.
QString TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::SqlContaContabil(bool pesquisa) const
{
    const int r = NotaReferenciada();
    const QString filtro = pesquisa ? QStringLiteral(" AND p.descricao like :wordsearch") : QStringLiteral(" AND p.codigo_empenho = :empenho");
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor();
    if (ed && ed->cbTipoAplicacao->Checked()) {
        const QString tipo = pesquisa ? QStringLiteral(" AND ge.id_grupo_empenho = p.id_grupo_empenho AND ge.tipo in ('D','I')") : QString();
        const QString tabelaTipo = pesquisa ? QStringLiteral(", KORVEL_GER.GRUPO_EMPENHO ge") : QString();
        const QString grupo = QStringLiteral(" m.codigo_material = :material AND g.codigo_familia = m.codigo_familia AND g.codigo_grupo = "
                                             "m.codigo_grupo AND p.ativo = 1");
        // These conditions are repeated in each of the three parts of the union. A condition added
        // after the closing bracket would see only the two output columns.
        const QString resto = tipo + restricaoReferencia(r, QString()) + filtro;
        // The three parts cover the ways a material group names its accounts: one account of its
        // own, a list when it has none, or every active account when it permits all. The last part
        // has no join between group and account on purpose of that rule. UNION drops an account
        // found twice.
        return QStringLiteral("SELECT /*PRG# 5049*/ \"Descrição\", \"Conta Contábil\" FROM (")
               + QStringLiteral("SELECT p.descricao \"Descrição\", p.codigo_empenho \"Conta Contábil\" FROM KORVEL_MAT.GRUPO g, "
                                "KORVEL_MAT.MATERIAL m, KORVEL_GER.EMPENHO p")
               + tabelaTipo + QStringLiteral(" WHERE") + grupo
               + QStringLiteral(" AND g.codigo_empenho = p.codigo_empenho AND g.codigo_empenho IS NOT NULL AND "
                                "NVL(g.permite_todas_contas_consumo, 0) = 0")
               + resto
               + QStringLiteral(" UNION SELECT p.descricao \"Descrição\", p.codigo_empenho \"Conta Contábil\" FROM KORVEL_MAT.GRUPO g, "
                                "KORVEL_MAT.MATERIAL m, KORVEL_MAT.GRUPO_OBJETO_EMPENHO go, KORVEL_GER.EMPENHO p")
               + tabelaTipo + QStringLiteral(" WHERE") + grupo
               + QStringLiteral(" AND g.codigo_empenho IS NULL AND NVL(g.permite_todas_contas_consumo, 0) = 0 AND go.codigo_familia = "
                                "g.codigo_familia AND go.codigo_grupo = g.codigo_grupo AND go.codigo_empenho = p.codigo_empenho")
               + resto
               + QStringLiteral(" UNION SELECT p.descricao \"Descrição\", p.codigo_empenho \"Conta Contábil\" FROM KORVEL_MAT.GRUPO g, "
                                "KORVEL_MAT.MATERIAL m, KORVEL_GER.EMPENHO p")
               + tabelaTipo + QStringLiteral(" WHERE") + grupo + QStringLiteral(" AND g.permite_todas_contas_consumo = 1") + resto
               + QStringLiteral(")");
    }
    // With a unified chart the account must exist in the ledger of the invoice's company or its
    // head, be active and financial, and have no child accounts. The ledger table is already in
    // the statement as `cc`, so its key is passed to the restriction.
    if (plano_contas_unificado != 0)
        return QStringLiteral("SELECT /*PRG# 5049*/ p.descricao \"Descrição\", p.codigo_empenho \"Conta Contábil\" FROM KORVEL_GER.EMPENHO p, "
                              "KORVEL_GER.GRUPO_EMPENHO g, KORVEL_FIS.CONTA_CONTABIL cc"
                              " WHERE cc.conta = TO_CHAR(p.codigo_empenho) AND g.id_grupo_empenho(+) = p.id_grupo_empenho AND g.tipo in ('D','I')"
                              " AND ")
               + nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::kEmpresaOuMatriz.arg(QStringLiteral("cc.codigo_empresa"))
               + QStringLiteral(" AND p.ativo = 1 AND p.tipo_empenho_financeiro = 1 AND "
                                "korvel_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0")
               + restricaoReferencia(r, QStringLiteral("cc.codigo_conta_contabil")) + filtro;
    // Without a unified chart the choice is limited to accounts linked, in the invoice's company,
    // to a cost object of the logged-in database user. The restriction by related invoices is not
    // applied here.
    return QStringLiteral("SELECT /*PRG# 5049*/ DISTINCT p.descricao \"Descrição\", p.codigo_empenho \"Código Empenho\" FROM "
                          "KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO o, KORVEL_GER.EMPENHO_CONTA e, KORVEL_RH.FUNCIONARIO f, KORVEL_GER.EMPENHO p, "
                          "KORVEL_GER.GRUPO_EMPENHO g"
                          " WHERE f.username = user AND o.codigo_funcionario = f.codigo_funcionario AND e.codigo_objeto_custo = "
                          "o.codigo_objeto_custo AND e.codigo_empresa = :empresa AND p.codigo_empenho = e.codigo_empenho"
                          " AND g.id_grupo_empenho = p.id_grupo_empenho AND g.tipo in ('D','I') AND p.ativo = 1 AND p.tipo_empenho_financeiro = 1")
           + filtro;
}

// Collects values for the parameters that occur in `sql`, since the statements above differ in
// which ones they use. A new placeholder needs its own `poe` line here.
static detalhe::Valores valoresConta(const QString& sql, TDataSet* linha, const Variant& conta = Variant())
{
    detalhe::Valores v;
    auto poe = [&](const char* nome, const Variant& valor) {
        // This is a plain text test without regard to case, so a placeholder that merely begins
        // with one of these names would also match. Keep new names distinct.
        if (sql.contains(QStringLiteral(":") + QString::fromLatin1(nome), Qt::CaseInsensitive))
            v.emplace_back(QString::fromLatin1(nome), valor);
    };
    poe("empresa", bruto(notaAberta(), "CODIGO_EMPRESA"));
    poe("nota", bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA"));
    poe("material", bruto(nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::itemAberto(), "CODIGO_MATERIAL"));
    // Without a row the code is bound as null, so a comparison with it finds nothing.
    poe("empenho", linha ? bruto(linha, "CODIGO_EMPENHO") : Variant());
    poe("objeto_custo", linha ? bruto(linha, "CODIGO_OBJETO_CUSTO") : Variant());
    poe("conta", conta);
    return v;
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_empenhoClick(QObject*)
{
    TQuery* q = linha();
    // The focus is moved first, so that after the search the clerk is back in the account edit.
    if (DBEdit2->CanFocus())
        DBEdit2->SetFocus();
    const QString sql = SqlContaContabil(true);
    const Variant r = detalhe::pesquisaGlobal({sql}, 2, true, valoresConta(sql, q));
    // A null answer means nothing was chosen; the row has not been put into edit yet and stays as
    // it was.
    if (r.IsNull())
        return;
    editaLinha();
    grava(q, "CODIGO_EMPENHO", r);
    // The chosen code goes through the same exit as a typed one, which also fetches the
    // description and settles the cost object.
    DBEdit2Exit(DBEdit2);
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit2Exit(QObject*)
{
    TQuery* q = linha();
    // An empty account is not an error here. An edit that cannot take the focus is skipped as
    // well, so a lookup never refuses a code the clerk could not correct.
    if (!q || !DBEdit2->CanFocus() || bruto(q, "CODIGO_EMPENHO").IsNull())
        return;
    // The cost centre rules run before the account itself is checked, so the cost object may
    // already have changed when the code is refused.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(valor(q, "CODIGO_EMPENHO").AsFloat());
    const QString sql = SqlContaContabil(false);
    auto c = detalhe::abre({sql}, valoresConta(sql, q));
    if (c->IsEmpty()) {
        // The message follows the same three cases as SqlContaContabil, so a change in the order
        // of the cases there has to be repeated here.
        const bool direta = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor() && nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor()->cbTipoAplicacao->Checked();
        QString m;
        if (direta)
            m = QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no grupo famila deste material! "
                               "Verifique o cadastro de Conta Contábil!");
        else if (plano_contas_unificado != 0)
            m = QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como visível para o módulo "
                               "financeiro! Verifique o cadastro de Conta Contábil!");
        else
            m = QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não ser um "
                               "empenho financeiro! Verifique no cadastro de empenho!");
        nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::recusaSilenciosa(m, mtWarning, DBEdit2);
    }
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.EMPENHO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_EMPENHO"), descricao,
                                  bruto(q, "CODIGO_EMPENHO"));
    // The description is stored in the row as well, because the text beside the edit is bound to
    // that field and not looked up on display.
    editaLinha();
    grava(q, "DESCRICAO_EMPENHO", descricao);
}

// Builds the cost object query for search and validation. Both always require an active object
// linked to the logged-in database user; the other tables depend on the chart of accounts.
QString TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::SqlObjetoCusto(bool pesquisa) const
{
    QString sql = QStringLiteral("SELECT /*PRG# 5049*/ DISTINCT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM "
                                 "KORVEL_GER.OBJETO_CUSTO O, KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVEL_RH.FUNCIONARIO F");
    // The account's own list matters only when it has more than one object. With a single object,
    // `verifica_conta_contabil` has already written it for an account that has a cost centre.
    const bool porConta = plano_contas_unificado == 1 && Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty()
                          && inteiro(Q_ContaContabil, "POSSUI_OBJETO_CUSTO") > 1;
    // Each optional table is added under the same test as its join condition further down.
    // Changing one without the other gives an unknown alias or an unrestricted product of tables.
    if (plano_contas_unificado != 1)
        sql += QStringLiteral(", KORVEL_GER.EMPENHO_CONTA EC");
    if (porConta)
        sql += QStringLiteral(", KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CCO");
    sql += QStringLiteral(" WHERE O.Ativo = 1 AND OCF.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND F.CODIGO_FUNCIONARIO = "
                          "OCF.CODIGO_FUNCIONARIO AND F.Username = user");
    if (plano_contas_unificado != 1)
        sql += QStringLiteral(" AND EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa");
    if (porConta)
        sql += QStringLiteral(" AND CCO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND CCO.CODIGO_CONTA_CONTABIL = :conta");
    sql += pesquisa ? QStringLiteral(" AND O.descricao like :wordsearch") : QStringLiteral(" AND O.Codigo_Objeto_Custo = :objeto_custo");
    return sql;
}

Variant TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::contaDoObjeto() const
{
    // Null when the account query is closed or found nothing. SqlObjetoCusto asks for `:conta`
    // only when that query has a row, so the null is not bound in those cases.
    return Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty() ? bruto(Q_ContaContabil, "CODIGO_CONTA_CONTABIL") : Variant();
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_objeto_custoClick(QObject*)
{
    TQuery* q = linha();
    // The account rules are refreshed first because the search statement depends on the number of
    // cost objects they find.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(valor(q, "CODIGO_EMPENHO").AsFloat());
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    const QString sql = SqlObjetoCusto(true);
    const Variant r = detalhe::pesquisaGlobal({sql}, 2, true, valoresConta(sql, q, contaDoObjeto()));
    if (r.IsNull())
        return;
    editaLinha();
    grava(q, "CODIGO_OBJETO_CUSTO", r);
    DBEdit1Exit(DBEdit1);
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit1Exit(QObject*)
{
    TQuery* q = linha();
    if (!q)
        return;
    // Runs before the test for an empty code, since it can fill in the account's only cost object
    // or clear one. What is validated below is the result of that step.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(valor(q, "CODIGO_EMPENHO").AsFloat());
    if (!DBEdit1->CanFocus() || bruto(q, "CODIGO_OBJETO_CUSTO").IsNull())
        return;
    const QString sql = SqlObjetoCusto(false);
    auto c = detalhe::abre({sql}, valoresConta(sql, q, contaDoObjeto()));
    // A read-only cost object cannot be corrected in place, so the focus goes to the asset edit
    // instead.
    if (c->IsEmpty())
        nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::recusaSilenciosa(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário ou não está Ativo!"), mtWarning,
                         DBEdit1->ReadOnly() ? static_cast<TControl*>(DBEdit4) : DBEdit1);
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_OBJETO_CUSTO"),
                                  descricao, bruto(q, "CODIGO_OBJETO_CUSTO"));
    editaLinha();
    grava(q, "DESCRICAO_OBJETO_CUSTO", descricao);
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_equipamentoClick(QObject*)
{
    TQuery* q = linha();
    if (DBEdit4->CanFocus())
        DBEdit4->SetFocus();
    // The list joins active fleet equipment with industrial objects. Only the first kind has a
    // plate, so the second supplies a placeholder column to keep the union's columns equal.
    const Variant r = detalhe::pesquisaGlobal(
        {QStringLiteral("SELECT /*PRG# 5049*/ \"Descrição\", \"Código\", \"Placa\" FROM ("),
         QStringLiteral("SELECT SUBSTR(B.DESCRICAO, 1, 40) \"Descrição\", B.CODIGO_BEM \"Código\", EF.NUMERO_PLACA \"Placa\" FROM KORVEL_FIS.BEM B, "
                        "KORVEL_FRO.EQUIPAMENTO EF WHERE EF.ID_BEM = B.ID_BEM AND EF.ATIVO_INATIVO = 'A'"),
         QStringLiteral(" UNION SELECT SUBSTR(B.DESCRICAO, 1, 40) \"Descrição\", B.CODIGO_BEM \"Código\", '' \"Placa\" FROM KORVEL_FIS.BEM B, "
                        "KORVEL_MAN.OBJETO_INDUSTRIA OI WHERE OI.ID_BEM = B.ID_BEM"),
         QStringLiteral(") WHERE \"Descrição\" like :wordsearch ORDER BY 1")},
        2, true);
    if (r.IsNull())
        return;
    editaLinha();
    grava(q, "CODIGO_BEM", r);
    DBEdit4Exit(DBEdit4);
}

// Checks the asset, stores its description and then proposes the asset's cost object. Nothing
// happens while the asset edit cannot take the focus or the code is empty.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit4Exit(QObject*)
{
    TQuery* q = linha();
    if (!q || !DBEdit4->CanFocus() || bruto(q, "CODIGO_BEM").IsNull())
        return;
    // 1.
    Variant idBem;
    // A code of zero skips the lookup and leaves `idBem` null. The cost object query then finds no
    // row and the proposal becomes 0.
    if (!valor(q, "CODIGO_BEM").Zero()) {
        // The asset may belong to any company of the same group. If company 1 has branches 2 and
        // 3, an invoice of 2 accepts assets of 2 itself, of its head 1 and of its sister 3; an
        // invoice of 1 accepts all three.
        const QString empresas = QStringLiteral(
            "(B.CODIGO_EMPRESA = :empresa OR B.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA_FILIAL FROM KORVEL_FIS.FILIAL FI WHERE "
            "FI.CODIGO_EMPRESA = :empresa) OR B.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FI WHERE "
            "FI.CODIGO_EMPRESA_FILIAL = :empresa) OR B.CODIGO_EMPRESA IN (SELECT F2.CODIGO_EMPRESA_FILIAL FROM KORVEL_FIS.FILIAL F1, "
            "KORVEL_FIS.FILIAL F2 WHERE F1.CODIGO_EMPRESA_FILIAL = :empresa AND F2.CODIGO_EMPRESA = F1.CODIGO_EMPRESA))");
        // Fleet equipment brings its real status, while industrial objects are reported as 'A' and
        // so are not refused as inactive below.
        auto bem = detalhe::abre(
            {QStringLiteral("SELECT /*PRG# 5049*/ B.ID_BEM, B.DESCRICAO, EF.ATIVO_INATIVO FROM KORVEL_FIS.BEM B, KORVEL_FRO.EQUIPAMENTO EF"),
             QStringLiteral(" WHERE B.CODIGO_BEM = :bem AND EF.ID_BEM = B.ID_BEM AND ") + empresas,
             QStringLiteral(" UNION SELECT B.ID_BEM, B.DESCRICAO, 'A' ATIVO_INATIVO FROM KORVEL_FIS.BEM B, KORVEL_MAN.OBJETO_INDUSTRIA OI"),
             QStringLiteral(" WHERE B.CODIGO_BEM = :bem AND OI.ID_BEM = B.ID_BEM AND ") + empresas},
            {{QStringLiteral("bem"), bruto(q, "CODIGO_BEM")}, {QStringLiteral("empresa"), bruto(notaAberta(), "CODIGO_EMPRESA")}});
        if (bem->IsEmpty())
            nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::recusaSilenciosa(QStringLiteral("ATENÇÃO: O Bem não foi localizado !"), mtError, DBEdit4);
        if (texto(bem.get(), "ATIVO_INATIVO") != QLatin1String("A"))
            nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::recusaSilenciosa(QStringLiteral("ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!"), mtError, DBEdit4);
        idBem = bruto(bem.get(), "ID_BEM");
        editaLinha();
        grava(q, "DESCRICAO_BEM", bruto(bem.get(), "DESCRICAO"));
    }
    // 2.
    Q_ObjCusto->Close();
    nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::parametro(Q_ObjCusto, "ID_BEM", idBem);
    Q_ObjCusto->Open();
    // An asset without a cost object gives 0 and not null. DBEdit1Exit therefore still looks the
    // code up instead of returning at its test for an empty one.
    const Variant objeto = Q_ObjCusto->IsEmpty() || Q_ObjCusto->Fields(0)->IsNull() ? Variant(0) : Q_ObjCusto->Fields(0)->Value();
    // A read-only edit means the account has settled the cost object, so the asset must not
    // overwrite it. Otherwise the proposal replaces the current code and is checked like a typed
    // one.
    if (!DBEdit1->ReadOnly()) {
        editaLinha();
        grava(q, "CODIGO_OBJETO_CUSTO", objeto);
        DBEdit1Exit(DBEdit1);
    }
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_pesquisaOrdemServicoFrotasClick(QObject*)
{
    TQuery* q = linha();
    // Offers only orders with no closing date, the newest first, and searches by the order number
    // as text. The outer join keeps orders without an industrial object.
    const Variant r = detalhe::pesquisaGlobal(
        {QStringLiteral("SELECT /*PRG# 5049*/ OS.SEQUENCIAL_ORDEM_SERVICO \"Ordem Serviço\", NVL(OS.DESCRICAO_ORDEM_SERVICO, OI.DESCRICAO) "
                        "\"Descrição\", OS.DATA_ABERTURA \"Data Abertura\""),
         QStringLiteral("  FROM KORVEL_MAN.ORDEM_SERVICO OS, KORVEL_MAN.OBJETO_INDUSTRIA OI"),
         QStringLiteral(" WHERE OI.ID_OBJETO_INDUSTRIA(+) = OS.ID_OBJETO_INDUSTRIA AND OS.DATA_ENCERRAMENTO IS NULL"),
         QStringLiteral("   AND TO_CHAR(OS.SEQUENCIAL_ORDEM_SERVICO) like :wordsearch"), QStringLiteral(" ORDER BY DATA_ABERTURA DESC")},
        1, true);
    if (!r.IsNull()) {
        editaLinha();
        grava(q, "NUM_OS_MANUTENCAO_INDUSTRIAL", r);
        DBEditNROSExit(DBEditNROS);
    }
    if (DBEditNROS->CanFocus())
        DBEditNROS->SetFocus();
}

// Fetches the description of the industrial order, taking the object's when the order has none. It
// is also called from FormShow for a prefilled order, so it does not ask whether the edit can take
// the focus.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEditNROSExit(QObject*)
{
    TQuery* q = linha();
    if (!q || bruto(q, "NUM_OS_MANUTENCAO_INDUSTRIAL").IsNull())
        return;
    auto os = detalhe::abre({QStringLiteral("SELECT /*PRG# 5049*/ NVL(OS.DESCRICAO_ORDEM_SERVICO, OI.DESCRICAO) DESCRICAO FROM "
                                            "KORVEL_MAN.ORDEM_SERVICO OS, KORVEL_MAN.OBJETO_INDUSTRIA OI"),
                             QStringLiteral(" WHERE OS.SEQUENCIAL_ORDEM_SERVICO = :ordem AND OI.ID_OBJETO_INDUSTRIA(+) = OS.ID_OBJETO_INDUSTRIA")},
                            {{QStringLiteral("ordem"), bruto(q, "NUM_OS_MANUTENCAO_INDUSTRIAL")}});
    editaLinha();
    // An order that is not found is wiped from the row without a message, together with its
    // description, and the clerk can go on.
    if (os->IsEmpty()) {
        grava(q, "DESC_ORDEM_SERVICO", Variant());
        grava(q, "NUM_OS_MANUTENCAO_INDUSTRIAL", Variant());
        return;
    }
    grava(q, "DESC_ORDEM_SERVICO", os->Fields(0)->Value());
}

namespace {
namespace nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local {
const char* const kSemBem = "É Necessário Infromar o Bem!";
} // namespace nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local
} // namespace

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_OrdemServicoFrotasClick(QObject*)
{
    TQuery* q = linha();
    // The search binds the asset's code, so an asset is required first. The refusal does not
    // return, which also protects the reads of `q` below when there is no row.
    if (!q || bruto(q, "CODIGO_BEM").IsNull())
        nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::recusaSilenciosa(QString::fromUtf8(nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::kSemBem), mtWarning, nullptr);
    const Variant r = detalhe::pesquisaGlobal(
        {QStringLiteral("SELECT /*PRG# 5049*/ OS.SEQUENCIAL_ORDEM_SERVICO \"Ordem Serviço\", OS.DATA_ABERTURA \"Data Abertura\""),
         QStringLiteral("  FROM KORVEL_FRO.ORDEM_SERVICO OS, KORVEL_FRO.EQUIPAMENTO EQ, KORVEL_FIS.BEM B"),
         QStringLiteral(" WHERE B.CODIGO_BEM = :codigo_bem AND EQ.ID_BEM = B.ID_BEM AND OS.CODIGO_EQUIPAMENTO = EQ.CODIGO_EQUIPAMENTO"),
         QStringLiteral("   AND OS.DATA_ENCERRAMENTO IS NULL AND TO_CHAR(OS.SEQUENCIAL_ORDEM_SERVICO) like :wordsearch"),
         QStringLiteral(" ORDER BY OS.DATA_ABERTURA DESC")},
        1, true, {{QStringLiteral("codigo_bem"), bruto(q, "CODIGO_BEM")}});
    if (!r.IsNull()) {
        editaLinha();
        grava(q, "NUM_OS_FROTAS", r);
        DBEdit6Exit(DBEdit6);
    }
    if (DBEdit6->CanFocus())
        DBEdit6->SetFocus();
}

// Accepts a fleet order only if it is still open and belongs to the equipment of the row's asset.
// An order number of zero ends the check.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit6Exit(QObject*)
{
    TQuery* q = linha();
    if (!q || valor(q, "NUM_OS_FROTAS").Zero())
        return;
    if (bruto(q, "CODIGO_BEM").IsNull())
        nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::recusaSilenciosa(QString::fromUtf8(nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::kSemBem), mtWarning, nullptr);
    auto os = detalhe::abre({QStringLiteral("SELECT /*PRG# 5049*/ OS.DATA_ABERTURA FROM KORVEL_FRO.ORDEM_SERVICO OS, KORVEL_FRO.EQUIPAMENTO EQ, "
                                            "KORVEL_FIS.BEM B"),
                             QStringLiteral(" WHERE OS.SEQUENCIAL_ORDEM_SERVICO = :ordem AND OS.DATA_ENCERRAMENTO IS NULL AND B.CODIGO_BEM = "
                                            ":codigo_bem AND EQ.ID_BEM = B.ID_BEM AND OS.CODIGO_EQUIPAMENTO = EQ.CODIGO_EQUIPAMENTO")},
                            {{QStringLiteral("ordem"), bruto(q, "NUM_OS_FROTAS")}, {QStringLiteral("codigo_bem"), bruto(q, "CODIGO_BEM")}});
    editaLinha();
    if (os->IsEmpty()) {
        // The number is cleared before the refusal, because nothing after the refusal runs. Unlike
        // the industrial order, a wrong fleet order stops the clerk with a message.
        grava(q, "NUM_OS_FROTAS", Variant());
        nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::recusaSilenciosa(QStringLiteral("ATENÇÃO! Ordem de Serviço não localizado. Por favor verifique."), mtWarning, DBEdit6);
    }
    // The query brings only the opening date, so for fleet orders the description field shows that
    // date as text.
    grava(q, "DESC_ORDEM_SERVICO", Variant(os->Fields(0)->AsString()));
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit3Exit(QObject*)
{
    // The test is on DBEdit3 whichever edit was left, so with the value edit locked the totals are
    // not reopened.
    if (DBEdit3->CanFocus())
        Atualiza_Valores();
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::B_NovoClick(QObject* Sender)
{
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = nota_entrada_detalhe_item_objeto_custo_detalhe_novo_local::editor();
    // A new line is refused once all is distributed. With 100 distributed and 0 left the message
    // appears; with 0 distributed and 0 left, as for an item without value, the line is allowed.
    if (ed && ed->Q_Total_Custo->Active() && !ed->Q_Total_Custo->IsEmpty() && valor(ed->Q_Total_Custo, "A_DISTRIBUIR").Zero()
        && valor(ed->Q_Total_Custo, "VALOR_DISTRIBUIDO") > Valor()) {
        MessageDlg(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"), mtWarning, {mbOK});
        Abort();
    }
    // Reached only when the refusal above did not abort; the base class does the actual insertion.
    TF_DetailGrid2::B_NovoClick(Sender);
}

} // namespace korvel::invoices
