// The item editor's financial distribution: the page that lists the item's distribution lines,
// adds, changes and removes them through the cost-object dialog, fills them from an
// apportionment table and links trip expenses; the checks of a line before it is written; and
// the save of the item itself that every row referring to it needs first.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QEvent>

#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_novo_distribuicao_local {

// Creates a control inside pai, so Qt destroys it together with that parent and the caller may
// keep a plain pointer. C must offer a constructor from a parent widget and SetBounds. The name is
// decoded as Latin-1, which suits the ASCII names passed here.
template <class C>
C* cria(QWidget* pai, const char* nome, int x, int y, int w, int h)
{
    auto* c = new C(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

// Stacks the side buttons: x, width and height are fixed, and the caller picks y in steps of 28,
// which leaves 3 pixels under a button 25 high. The four calls use 4, 32, 60 and 88, so a fifth
// button would go at 116.
TSpeedButton* botao(QWidget* pai, const char* nome, const QString& legenda, const QString& dica, int y)
{
    auto* b = cria<TSpeedButton>(pai, nome, 4, y, 92, 25);
    b->SetCaption(legenda);
    b->SetHint(dica);
    return b;
}

// Returns a query that is configured but still closed. The SQL goes in line by line, and its
// parameters are filled later, just before opening. The owner passed as dono frees it, so the
// pointer must not be deleted by hand.
TQuery* consulta(QObject* dono, const char* nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}

// Sets a parameter if the query has one of that name and passes over a missing name in silence. A
// misspelt name therefore raises nothing here, and the real parameter keeps whatever it held
// before.
void poeParametro(TQuery* q, const char* nome, const Variant& v)
{
    if (TParam* p = q->Params().FindParam(QString::fromLatin1(nome)))
        p->SetValue(v);
}

// Runs the show handler of a page each time the page is shown.
class AoMostrar : public QObject {
public:
    // The filter is a child of the page it watches, so destroying the page removes it too and no
    // caller has to keep the pointer.
    AoMostrar(QWidget* pagina, std::function<void()> acao) : QObject(pagina), acao_(std::move(acao)) { pagina->installEventFilter(this); }

protected:
    // Returns false so that the page still handles its own event; returning true would swallow it.
    // The test on acao_ matters because calling an empty std::function throws.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show && acao_)
            RunHandler(nullptr, acao_);
        return false;
    }

private:
    std::function<void()> acao_;
};

// Cents, halves to the even neighbour, as the line's value and balance are compared.
Valor centavos(const Valor& v) { return v.ArredondaPar(2); }

} // namespace nota_entrada_detalhe_item_novo_distribuicao_local
} // namespace

// The item's cost-object shares, what is left to share, and the orders and trips they name.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaConsultasDistribuicao()
{
    // The joins marked (+) keep a line that has no cost object, asset or service order, whereas
    // the plain join drops a line whose CODIGO_EMPENHO has no match. NUM_OS_SERVICO prefers the
    // fleet order: NUM_OS_FROTAS null and NUM_OS_MANUTENCAO_INDUSTRIAL 77 give 77. The description
    // follows the same preference, with the fleet order's opening date first, and is cut at 255
    // characters.
    Q_Objeto_Custo_Empenho = nota_entrada_detalhe_item_novo_distribuicao_local::consulta(
        this, "Q_Objeto_Custo_Empenho",
        {QStringLiteral("SELECT /*PRG #1757*/ O.ID_OBJETO_CUSTO_ITEM_ENTRADA, O.CODIGO_MATERIAL, O.CODIGO_ALMOXARIFADO, "
                        "O.SEQUENCIAL_NOTA_ENTRADA, O.CODIGO_EMPENHO, O.CODIGO_OBJETO_CUSTO, O.VALOR, O.ID_BEM, O.QUANTIDADE_COMBUSTIVEL, "
                        "O.KM_ATUAL, O.NUM_OS_MANUTENCAO_INDUSTRIAL, O.NUM_OS_FROTAS, O.QUANTIDADE_OS_MANUTENCAO,"),
         QStringLiteral("       E.DESCRICAO DESCRICAO_EMPENHO, OC.DESCRICAO DESCRICAO_OBJETO_CUSTO, B.CODIGO_BEM, B.DESCRICAO DESCRICAO_BEM,"),
         QStringLiteral("       NVL(O.NUM_OS_FROTAS, O.NUM_OS_MANUTENCAO_INDUSTRIAL) NUM_OS_SERVICO,"),
         QStringLiteral("       SUBSTR(NVL(TO_CHAR(OSF.DATA_ABERTURA, 'DD/MM/YYYY'), OSM.DESCRICAO_ORDEM_SERVICO), 1, 255) DESC_ORDEM_SERVICO"),
         QStringLiteral("  FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA O, KORVEL_GER.EMPENHO E, KORVEL_GER.OBJETO_CUSTO OC, KORVEL_FIS.BEM B,"),
         QStringLiteral("       KORVEL_MAN.ORDEM_SERVICO OSM, KORVEL_FRO.ORDEM_SERVICO OSF"),
         QStringLiteral(" WHERE O.CODIGO_MATERIAL = :MATERIAL AND O.CODIGO_ALMOXARIFADO = :ALMOXARIFADO"),
         QStringLiteral("   AND O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
         QStringLiteral("   AND E.CODIGO_EMPENHO = O.CODIGO_EMPENHO"),
         QStringLiteral("   AND OC.CODIGO_OBJETO_CUSTO(+) = O.CODIGO_OBJETO_CUSTO"),
         QStringLiteral("   AND B.ID_BEM(+) = O.ID_BEM"),
         QStringLiteral("   AND OSM.SEQUENCIAL_ORDEM_SERVICO(+) = O.NUM_OS_MANUTENCAO_INDUSTRIAL"),
         QStringLiteral("   AND OSF.SEQUENCIAL_ORDEM_SERVICO(+) = O.NUM_OS_FROTAS")});
    // The SELECT joins six tables, so its rows have no single table to be written back to. Changes
    // are cached and written through the statements of UPD_Objeto_Custo_Empenho.
    Q_Objeto_Custo_Empenho->SetCachedUpdates(true);
    UPD_Objeto_Custo_Empenho = new TUpdateSQL(this);
    UPD_Objeto_Custo_Empenho->setObjectName(QStringLiteral("UPD_Objeto_Custo_Empenho"));
    // Names the thirteen columns of the table itself and none of the joined ones, so the
    // descriptions, CODIGO_BEM and NUM_OS_SERVICO are not stored. A new stored column has to be
    // added here, in the UPDATE and in the SELECT, because a parameter takes its value from the
    // field of the same name.
    UPD_Objeto_Custo_Empenho->InsertSQL().Add(QStringLiteral(
        "INSERT /*PRG #1757*/ INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
        "SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ID_BEM, QUANTIDADE_COMBUSTIVEL, KM_ATUAL, "
        "NUM_OS_MANUTENCAO_INDUSTRIAL, NUM_OS_FROTAS, QUANTIDADE_OS_MANUTENCAO) VALUES (:ID_OBJETO_CUSTO_ITEM_ENTRADA, :CODIGO_MATERIAL, "
        ":CODIGO_ALMOXARIFADO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPENHO, :CODIGO_OBJETO_CUSTO, :VALOR, :ID_BEM, :QUANTIDADE_COMBUSTIVEL, "
        ":KM_ATUAL, :NUM_OS_MANUTENCAO_INDUSTRIAL, :NUM_OS_FROTAS, :QUANTIDADE_OS_MANUTENCAO)"));
    // By the TUpdateSQL convention an OLD_ parameter carries the value the field had before the
    // edit. The row is therefore found by its former key even though the SET list writes the key
    // as well.
    UPD_Objeto_Custo_Empenho->ModifySQL().Add(QStringLiteral(
        "UPDATE /*PRG #1757*/ KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET ID_OBJETO_CUSTO_ITEM_ENTRADA = :ID_OBJETO_CUSTO_ITEM_ENTRADA, "
        "CODIGO_MATERIAL = :CODIGO_MATERIAL, CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, "
        "CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, VALOR = :VALOR, ID_BEM = :ID_BEM, "
        "QUANTIDADE_COMBUSTIVEL = :QUANTIDADE_COMBUSTIVEL, KM_ATUAL = :KM_ATUAL, NUM_OS_MANUTENCAO_INDUSTRIAL = "
        ":NUM_OS_MANUTENCAO_INDUSTRIAL, NUM_OS_FROTAS = :NUM_OS_FROTAS, QUANTIDADE_OS_MANUTENCAO = :QUANTIDADE_OS_MANUTENCAO WHERE "
        "ID_OBJETO_CUSTO_ITEM_ENTRADA = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA"));
    // Deletes by key alone. A trip expense that points at the line is released beforehand, in
    // Q_Objeto_Custo_EmpenhoBeforeDelete.
    UPD_Objeto_Custo_Empenho->DeleteSQL().Add(QStringLiteral(
        "DELETE /*PRG #1757*/ FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA"));
    Q_Objeto_Custo_Empenho->SetUpdateObject(UPD_Objeto_Custo_Empenho);
    DS_Objeto_Custo_Empenho = new TDataSource(this);
    DS_Objeto_Custo_Empenho->setObjectName(QStringLiteral("DS_Objeto_Custo_Empenho"));
    DS_Objeto_Custo_Empenho->SetDataSet(Q_Objeto_Custo_Empenho);

    // The share of the invoice discount is the item's only while no item carries its own.
    Q_Total_Custo = nota_entrada_detalhe_item_novo_distribuicao_local::consulta(
        this, "Q_Total_Custo",
        {QStringLiteral("SELECT /*PRG #1757*/ D.VALOR_DISTRIBUIDO,"),
         QStringLiteral("       NVL(ROUND(I.VALOR_TOTAL + NVL(I.DESPESAS_ACESSORIAS, 0) + NVL(I.VALOR_FRETE, 0) -"),
         QStringLiteral("             CASE WHEN (SELECT NVL(SUM(NVL(X.VALOR_DESCONTO_ITEM, 0)), 0) FROM KORVEL_MAT.ITEM_ENTRADA X"),
         QStringLiteral("                         WHERE X.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"),
         QStringLiteral("                           AND X.SEQUENCIAL_ITEM_ENTRADA <> I.SEQUENCIAL_ITEM_ENTRADA) + NVL(:VALOR_DESCONTO, 0) > 0 THEN 0"),
         QStringLiteral("                  WHEN NVL(N.TOTAL_PRODUTOS + N.VALOR_SERVICO, 0) = 0 THEN 0"),
         QStringLiteral("                  WHEN NVL(N.DESCONTOS, 0) = 0 THEN 0"),
         QStringLiteral("                  ELSE ROUND(N.DESCONTOS * (I.VALOR_MERCADORIA * 100 / (N.TOTAL_PRODUTOS + N.VALOR_SERVICO)) / 100, 2) END,"),
         QStringLiteral("             2) - D.VALOR_DISTRIBUIDO, 0) A_DISTRIBUIR"),
         QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N,"),
         QStringLiteral("       (SELECT NVL(SUM(VALOR), 0) VALOR_DISTRIBUIDO FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA"),
         QStringLiteral("         WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA_ENTRADA AND CODIGO_MATERIAL = :MATERIAL) D"),
         QStringLiteral(" WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA_ENTRADA AND I.CODIGO_MATERIAL = :MATERIAL"),
         QStringLiteral("   AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"),
         QStringLiteral(" ORDER BY I.SEQUENCIAL_ITEM_ENTRADA")});
    // Example of A_DISTRIBUIR: VALOR_TOTAL 1000, accessory expenses 50 and freight 30 make 1080.
    // With an invoice discount of 100 and merchandise of 1000 out of 4000, the item's share is
    // 25.00, leaving 1055; with 400 already distributed the result is 655. If this item, through
    // VALOR_DESCONTO, or another item of the invoice has its own discount, the share is 0 and the
    // result is 680. The CASE tests the zero base before it reaches the division.
    DS_Total_Custo = new TDataSource(this);
    DS_Total_Custo->setObjectName(QStringLiteral("DS_Total_Custo"));
    DS_Total_Custo->SetDataSet(Q_Total_Custo);
    // Finds the trip expense linked to one line. No BeforeOpen handler fills its parameter, so it
    // has to be opened through reabreViagemDespesa.
    Q_Viagem_Despesa = nota_entrada_detalhe_item_novo_distribuicao_local::consulta(this, "Q_Viagem_Despesa",
                                {QStringLiteral("SELECT /*PRG #1757*/ ID_CTE_VIAGEM, ID_CTE_VIAGEM_DESPESA FROM KORVEL_FIS.CTE_VIAGEM_DESPESA "
                                                "WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :ID_OBJETO_CUSTO_ITEM_ENTRADA")});
    // The maintenance orders behind the invoice's purchase orders; order 0 lists them all.
    Q_VerificaOrdemServicoIndustrial = nota_entrada_detalhe_item_novo_distribuicao_local::consulta(
        this, "Q_VerificaOrdemServicoIndustrial",
        {QStringLiteral("SELECT /*PRG #1757*/ DISTINCT S.SEQUENCIAL_ORDEM_SERVICO"),
         QStringLiteral("  FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE OC, KORVEL_MAT.SOLICITACAO_COMPRA S"),
         QStringLiteral(" WHERE OC.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
         QStringLiteral("   AND S.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND S.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA"),
         QStringLiteral("   AND S.SEQUENCIAL_ORDEM_SERVICO IS NOT NULL"),
         QStringLiteral("   AND (:ORDEM_SERVICO = 0 OR S.SEQUENCIAL_ORDEM_SERVICO = :ORDEM_SERVICO)"),
         QStringLiteral(" ORDER BY S.SEQUENCIAL_ORDEM_SERVICO")});
}

// Builds the grid on top of DS_Objeto_Custo_Empenho, which criaConsultasDistribuicao must have
// created first. The columns come from a table, so a new one needs just a row there, provided the
// query selects its field.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaGradeDistribuicao()
{
    TTabSheet* p = tsDistribuicao;
    cxGridDistribuicao = nota_entrada_detalhe_item_novo_distribuicao_local::cria<TcxGrid>(p, "cxGridDistribuicao", 0, 30, 776, 176);
    cxGridDistribuicao->SetAlign(alClient);
    cxGridDistribuicaoDBTableView1 = new TcxGridDBTableView(this, QStringLiteral("cxGridDistribuicaoDBTableView1"));
    // One row per grid column. visivel is the starting state: the last four columns begin hidden,
    // and TabSheet2Show switches them according to the invoice and the material.
    struct Coluna {
        const char* nome;
        const char* campo;
        const char* legenda;
        int largura;
        bool visivel;
    };
    static const Coluna colunas[] = {
        {"cxGridDistribuicaoObjetoCusto", "CODIGO_OBJETO_CUSTO", "Objeto Custo", 80, true},
        {"cxGridDistribuicaoDescricaoObjeto", "DESCRICAO_OBJETO_CUSTO", "Descrição", 190, true},
        {"cxGridDistribuicaoEmpenho", "CODIGO_EMPENHO", "Empenho", 80, true},
        {"cxGridDistribuicaoDescricaoEmpenho", "DESCRICAO_EMPENHO", "Descrição", 190, true},
        {"cxGridDistribuicaoBem", "CODIGO_BEM", "Bem", 60, true},
        {"cxGridDistribuicaoValor", "VALOR", "Valor", 90, true},
        {"cxGridDistribuicaoQtdeComb", "QUANTIDADE_COMBUSTIVEL", "Qtde. Comb", 70, false},
        {"cxGridDistribuicaoKmAtual", "KM_ATUAL", "Km Atual", 70, false},
        {"cxGridDistribuicaoOS", "NUM_OS_SERVICO", "OS", 60, false},
        {"cxGridDistribuicaoQtdeOS", "QUANTIDADE_OS_MANUTENCAO", "Qtde. OS", 70, false},
    };
    for (const Coluna& c : colunas) {
        TcxGridColumn* col = cxGridDistribuicaoDBTableView1->CreateColumn(QString::fromLatin1(c.nome));
        col->SetFieldName(QString::fromLatin1(c.campo));
        // Captions contain accented letters, as in Descrição, and are decoded as UTF-8; the
        // Latin-1 conversion used for the ASCII names would garble them.
        col->SetCaption(QString::fromUtf8(c.legenda));
        col->SetWidth(c.largura);
        col->SetVisible(c.visivel);
    }
    // The column found is used without a null test, so a row for VALOR has to stay in the table
    // above.
    cxGridDistribuicaoDBTableView1->GetColumnByFieldName(QStringLiteral("VALOR"))->SetFooterSummary(skSum, QStringLiteral(",0.00"));
    cxGridDistribuicaoDBTableView1->SetShowFooter(true);
    // With cell editing off, a line is changed through the cost-object dialog, whose visible
    // fields decide which checks Q_Objeto_Custo_EmpenhoBeforePost applies.
    cxGridDistribuicaoDBTableView1->SetEditing(false);
    cxGridDistribuicaoDBTableView1->DataController()->SetDataSource(DS_Objeto_Custo_Empenho);
    cxGridDistribuicaoDBTableView1->DataController()->SetKeyFieldNames(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA"));
    cxGridDistribuicao->SetView(cxGridDistribuicaoDBTableView1);
}

// Builds the page in an order that matters: panels and buttons, then the queries, then the grid
// bound to them, then the handlers that use all of these. It expects tsDistribuicao, PopupMenu2
// and the menu entries Adiciona1, Modifica1 and Exclui1 to exist already. No query is opened here.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginaDistribuicao()
{
    TTabSheet* p = tsDistribuicao;
    Panel5 = nota_entrada_detalhe_item_novo_distribuicao_local::cria<TPanel>(p, "Panel5", 0, 0, 876, 30);
    Panel5->SetAlign(alTop);
    Panel5->SetBevelOuter(bvNone);
    auto* lblTabela = nota_entrada_detalhe_item_novo_distribuicao_local::cria<TLabel>(Panel5, "Label28", 6, 8, 40, 15);
    lblTabela->SetCaption(QStringLiteral("Tabela"));
    Edit2 = nota_entrada_detalhe_item_novo_distribuicao_local::cria<TEdit>(Panel5, "Edit2", 48, 4, 70, 21);
    SpeedButton1 = nota_entrada_detalhe_item_novo_distribuicao_local::cria<TSpeedButton>(Panel5, "SpeedButton1", 120, 4, 23, 21);
    SpeedButton1->SetCaption(QStringLiteral("..."));
    SpeedButton1->SetHint(QStringLiteral("Pesquisa Tabela de Rateio"));
    SpeedButton2 = nota_entrada_detalhe_item_novo_distribuicao_local::cria<TSpeedButton>(Panel5, "SpeedButton2", 146, 4, 60, 21);
    SpeedButton2->SetCaption(QStringLiteral("Aplicar"));
    SpeedButton2->SetHint(QStringLiteral("Incluir a Distribuição Financeira com base na Tabela"));
    Label29 = nota_entrada_detalhe_item_novo_distribuicao_local::cria<TLabel>(Panel5, "Label29", 212, 8, 420, 15);
    Label29->SetCaption(QString());

    auto* botoes = nota_entrada_detalhe_item_novo_distribuicao_local::cria<TPanel>(p, "PanelBotoesDistribuicao", 776, 30, 100, 176);
    botoes->SetAlign(alRight);
    botoes->SetBevelOuter(bvNone);
    b_add_obj_custo_empenho = nota_entrada_detalhe_item_novo_distribuicao_local::botao(botoes, "b_add_obj_custo_empenho", QStringLiteral("Adiciona"), QStringLiteral("Adiciona um novo registro"), 4);
    b_modify_obj_custo_empenho =
        nota_entrada_detalhe_item_novo_distribuicao_local::botao(botoes, "b_modify_obj_custo_empenho", QStringLiteral("Modifica"), QStringLiteral("Edita o registro corrente"), 32);
    b_exc_obj_custo_empenho = nota_entrada_detalhe_item_novo_distribuicao_local::botao(botoes, "b_exc_obj_custo_empenho", QStringLiteral("Exclui   "), QStringLiteral("Exclui o registro corrente"), 60);
    btnDespesa = nota_entrada_detalhe_item_novo_distribuicao_local::botao(botoes, "btnDespesa", QStringLiteral("Despesa"), QStringLiteral("Incluir despesas de viagem"), 88);

    criaConsultasDistribuicao();

    criaGradeDistribuicao();
    // Runs once the top panel, the right panel and the grid exist, because the alClient grid takes
    // the space that the other two leave.
    p->AlignControls();

    // The grid's context menu is the base form's, with the trip expenses added.
    Despesa1 = PopupMenu2->Add(QStringLiteral("Despesa1"), QStringLiteral("Despesa"));
    cxGridDistribuicao->SetPopupMenu(PopupMenu2);
    // The menu entries press the buttons instead of calling the handlers, so both ways in follow
    // one path, including the handlers' own test on Enabled.
    Adiciona1->OnClick = [this](QObject*) { b_add_obj_custo_empenho->Click(); };
    Modifica1->OnClick = [this](QObject*) { b_modify_obj_custo_empenho->Click(); };
    Exclui1->OnClick = [this](QObject*) { b_exc_obj_custo_empenho->Click(); };
    Despesa1->OnClick = [this](QObject*) { btnDespesa->Click(); };
    Adiciona1->SetLinkedControl(b_add_obj_custo_empenho);
    Modifica1->SetLinkedControl(b_modify_obj_custo_empenho);
    Exclui1->SetLinkedControl(b_exc_obj_custo_empenho);
    Despesa1->SetLinkedControl(btnDespesa);
    cxGridDistribuicaoDBTableView1->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { b_modify_obj_custo_empenho->Click(); };

    b_add_obj_custo_empenho->OnClick = [this](QObject* s) { b_add_obj_custo_empenhoClick(s); };
    b_modify_obj_custo_empenho->OnClick = [this](QObject* s) { b_modify_obj_custo_empenhoClick(s); };
    b_exc_obj_custo_empenho->OnClick = [this](QObject* s) { b_exc_obj_custo_empenhoClick(s); };
    btnDespesa->OnClick = [this](QObject* s) { btnDespesaClick(s); };
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](QObject* s) { SpeedButton2Click(s); };
    Edit2->OnExit = [this](QObject* s) { Edit2Exit(s); };
    Edit2->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers sh) { Edit2KeyDown(s, k, sh); };
    // These hooks must be set before the first opening. BeforeOpen copies the current item's keys
    // into the parameters, and an opening without it would search with unset values.
    Q_Objeto_Custo_Empenho->BeforeOpen = [this](TDataSet* d) { Q_Objeto_Custo_EmpenhoBeforeOpen(d); };
    Q_Objeto_Custo_Empenho->AfterOpen = [this](TDataSet* d) { Q_Objeto_Custo_EmpenhoAfterOpen(d); };
    Q_Objeto_Custo_Empenho->AfterInsert = [this](TDataSet* d) { Q_Objeto_Custo_EmpenhoAfterInsert(d); };
    Q_Objeto_Custo_Empenho->BeforePost = [this](TDataSet* d) { Q_Objeto_Custo_EmpenhoBeforePost(d); };
    Q_Objeto_Custo_Empenho->BeforeDelete = [this](TDataSet* d) { Q_Objeto_Custo_EmpenhoBeforeDelete(d); };
    // The trip expenses follow the current line.
    Q_Objeto_Custo_Empenho->AfterScroll = [this](TDataSet*) { reabreViagemDespesa(); };
    Q_Total_Custo->BeforeOpen = [this](TDataSet* d) { Q_Total_CustoBeforeOpen(d); };
    Q_Total_Custo->AfterOpen = [this](TDataSet* d) { Q_Total_CustoAfterOpen(d); };
    // The page owns this object, so the result of new needs no variable.
    new nota_entrada_detalhe_item_novo_distribuicao_local::AoMostrar(tsDistribuicao, [this] { TabSheet2Show(tsDistribuicao); });
}

// Creates the two dialogs on the first call and leaves existing ones alone, so calling it again
// does no harm. It has to run before the add, modify and delete buttons are used, because their
// handlers call the cost-object dialog without a null test. The forms have no owner and stay alive
// until LiberaDialogosDistribuicao.
void TF_Nota_Entrada_Detalhe_Item_Novo::CriaDialogosDistribuicao()
{
    if (!F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo)
        F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo>(nullptr);
    if (!F_NotaEntradaDetalheItemAdicao_Novo)
        F_NotaEntradaDetalheItemAdicao_Novo = CreateForm<TF_NotaEntradaDetalheItemAdicao_Novo>(nullptr);
}

// Counterpart of CriaDialogosDistribuicao. The pointers return to null, so a second call does
// nothing and a later creation starts afresh.
void TF_Nota_Entrada_Detalhe_Item_Novo::LiberaDialogosDistribuicao()
{
    if (auto* f = F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo) {
        // Cleared before Free so that code running during the destruction finds null rather than a
        // form half destroyed; Q_Objeto_Custo_EmpenhoBeforePost tests for exactly that.
        F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = nullptr;
        f->Free();
    }
    if (auto* f = F_NotaEntradaDetalheItemAdicao_Novo) {
        F_NotaEntradaDetalheItemAdicao_Novo = nullptr;
        f->Free();
    }
}

// Saves the item and puts it back in edit, so the user can go on typing after a line is added. The
// handlers that write lines call it first, since the lines, the balance query and the stored
// procedures find the item by what is in the database. If the save throws, the exception reaches
// the caller and the rest of its handler is skipped.
void TF_Nota_Entrada_Detalhe_Item_Novo::GravaItemAtual()
{
    TQuery* q = MainTable;
    TF_Nota_Entrada_Detalhe_Novo* det = detalheNota();
    // 1.
    if (!emEdicao(q))
        q->Edit();
    // 2.
    eventoBefore = q->BeforePost;
    // With the event off, the post made during the save does not run the item's BeforePost
    // handler. The one preparation that does run is BeforePostItemEntrada, called explicitly
    // below, and just when the detail form's Q_Item_Entrada is this same query.
    q->BeforePost = nullptr;
    // 4. Whatever happens, the save event comes back and the item stays in edit.
    struct Restaura {
        TQuery* q;
        // A reference to the form's eventoBefore member, not a copy, so that member must keep the
        // saved handler until this object is destroyed.
        std::function<void(TDataSet*)>& evento;
        ~Restaura()
        {
            // The handler is restored first, so it is back even if Edit fails afterwards.
            // Exceptions from Edit are swallowed because the destructor may be running while the
            // save's own exception unwinds, and a second one escaping would end the program.
            q->BeforePost = evento;
            try {
                if (q->Active() && !emEdicao(q))
                    q->Edit();
            } catch (...) {
            }
        }
    } restaura{q, eventoBefore};
    // 3.
    if (det && det->Q_Item_Entrada == q)
        det->BeforePostItemEntrada();
    // Has to come after restaura is declared: from that point a failure in the save also restores
    // the event and the edit state.
    Grava();
}

// Rereads the lines from the database. Closing first is what makes BeforeOpen run again and pick
// up the current item's keys; it is also how the page sees rows written by a stored procedure or
// by the expense dialog.
void TF_Nota_Entrada_Detalhe_Item_Novo::reabreDistribuicao()
{
    Q_Objeto_Custo_Empenho->Close();
    Q_Objeto_Custo_Empenho->Open();
    reabreViagemDespesa();
}

// Brings the trip expense in step with the current line. If the lines are closed, the expense
// query is left closed too, and Q_Objeto_Custo_EmpenhoBeforeDelete treats that as no expense.
void TF_Nota_Entrada_Detalhe_Item_Novo::reabreViagemDespesa()
{
    Q_Viagem_Despesa->Close();
    if (!Q_Objeto_Custo_Empenho->Active())
        return;
    // With no lines the parameter is null. In SQL nothing equals null, so the query opens empty
    // instead of showing the expense of the previous line.
    nota_entrada_detalhe_item_novo_distribuicao_local::poeParametro(Q_Viagem_Despesa, "ID_OBJETO_CUSTO_ITEM_ENTRADA",
                 Q_Objeto_Custo_Empenho->IsEmpty() ? Variant() : bruto(Q_Objeto_Custo_Empenho, "ID_OBJETO_CUSTO_ITEM_ENTRADA"));
    Q_Viagem_Despesa->Open();
}

// Rereads the balance from the database, not from the fields on screen, so an unsaved change of
// the item's value does not count. The add button therefore saves the item before calling it.
void TF_Nota_Entrada_Detalhe_Item_Novo::reabreTotalCusto()
{
    Q_Total_Custo->Close();
    Q_Total_Custo->Open();
}

// Keys the lines to the item's material, warehouse and invoice as they are at the moment of
// opening. If one of these changes while the query is open, the lines shown stay those of the old
// key until it is reopened.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Objeto_Custo_EmpenhoBeforeOpen(TDataSet*)
{
    TDataSet* item = MainTable;
    nota_entrada_detalhe_item_novo_distribuicao_local::poeParametro(Q_Objeto_Custo_Empenho, "MATERIAL", bruto(item, "CODIGO_MATERIAL"));
    nota_entrada_detalhe_item_novo_distribuicao_local::poeParametro(Q_Objeto_Custo_Empenho, "ALMOXARIFADO", bruto(item, "CODIGO_ALMOXARIFADO"));
    nota_entrada_detalhe_item_novo_distribuicao_local::poeParametro(Q_Objeto_Custo_Empenho, "SEQUENCIAL_NOTA_ENTRADA", bruto(item, "SEQUENCIAL_NOTA_ENTRADA"));
}

// Formats are applied after opening, when the fields exist. The null test lets the loop pass over
// a name that the dataset does not have.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Objeto_Custo_EmpenhoAfterOpen(TDataSet* d)
{
    for (auto [nome, formato] : {std::pair{"VALOR", ",0.00"}, std::pair{"QUANTIDADE_COMBUSTIVEL", "##,###,##0.00"},
                                 std::pair{"KM_ATUAL", "##,###,##0"}, std::pair{"QUANTIDADE_OS_MANUTENCAO", "###,###,##0.00"}})
        if (TField* f = campo(d, nome))
            f->SetDisplayFormat(QString::fromLatin1(formato));
}

// Fills a new line before the user sees it: its id from the database sequence, the proposed value,
// and the three keys by which the query finds it again. Without those keys the saved line would
// not appear on this page after a reopening.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Objeto_Custo_EmpenhoAfterInsert(TDataSet* d)
{
    TDataSet* item = MainTable;
    grava(d, "ID_OBJETO_CUSTO_ITEM_ENTRADA",
          Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA"))));
    // Proposes the whole remaining balance, so one line is enough when the item is not split: with
    // 655 left, the new line starts at 655. The value is as fresh as the last reabreTotalCusto;
    // with the total query closed or empty the line starts without a value.
    grava(d, "VALOR", Q_Total_Custo->Active() && !Q_Total_Custo->IsEmpty() ? bruto(Q_Total_Custo, "A_DISTRIBUIR") : Variant());
    grava(d, "CODIGO_MATERIAL", bruto(item, "CODIGO_MATERIAL"));
    grava(d, "CODIGO_ALMOXARIFADO", bruto(item, "CODIGO_ALMOXARIFADO"));
    grava(d, "SEQUENCIAL_NOTA_ENTRADA", bruto(item, "SEQUENCIAL_NOTA_ENTRADA"));
}

// VALOR_DESCONTO comes from the item in memory, while the other items' discounts are summed by the
// SQL, which leaves this item out of that sum and so does not count it twice.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Total_CustoBeforeOpen(TDataSet*)
{
    TDataSet* item = MainTable;
    nota_entrada_detalhe_item_novo_distribuicao_local::poeParametro(Q_Total_Custo, "VALOR_DESCONTO", bruto(item, "VALOR_DESCONTO_ITEM"));
    nota_entrada_detalhe_item_novo_distribuicao_local::poeParametro(Q_Total_Custo, "MATERIAL", bruto(item, "CODIGO_MATERIAL"));
    nota_entrada_detalhe_item_novo_distribuicao_local::poeParametro(Q_Total_Custo, "NOTA_ENTRADA", bruto(item, "SEQUENCIAL_NOTA_ENTRADA"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Total_CustoAfterOpen(TDataSet* d)
{
    for (const char* nome : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        if (TField* f = campo(d, nome))
            f->SetDisplayFormat(QStringLiteral(",0.00"));
}

// Blocks DBEdit1 and b_fornecedor while the item has lines. The lines store the item's material
// code and are searched by it, so a change of material would leave them under the old code. Call
// it after whatever may add the first line or remove the last.
void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaMaterialPelaDistribuicao()
{
    // A query that is closed counts as having no lines, so the controls are enabled in that case.
    const bool vazio = !Q_Objeto_Custo_Empenho->Active() || Q_Objeto_Custo_Empenho->IsEmpty();
    DBEdit1->SetEnabled(vazio);
    b_fornecedor->SetEnabled(vazio);
}

// Adds a line in a fixed order: check the warehouse, save the item, reread the balance, check the
// reception's warehouse, then open the dialog. The balance must come after the save because it is
// computed from the stored item.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_add_obj_custo_empenhoClick(QObject*)
{
    if (!b_add_obj_custo_empenho->Enabled())
        return;
    TDataSet* item = MainTable;
    TF_Nota_Entrada_Detalhe_Novo* det = detalheNota();
    // 1.
    if (valor(item, "CODIGO_ALMOXARIFADO") > Valor() && det) {
        // The item query may lack CODIGO_EMPRESA; the company of the open invoice is used then.
        const Variant empresa = campo(item, "CODIGO_EMPRESA") ? bruto(item, "CODIGO_EMPRESA") : bruto(notaAberta(), "CODIGO_EMPRESA");
        // An empty answer from ValidaAlmoxarifado means the warehouse is refused. The focus goes
        // to DBEdit1, the direct-application mark is cleared, and Abort stops the handler before
        // anything is saved.
        if (det->ValidaAlmoxarifado(valor(item, "CODIGO_MATERIAL").AsFloat(), Valor::De(empresa).AsFloat(),
                                    valor(item, "CODIGO_ALMOXARIFADO").AsFloat())
                .isEmpty()) {
            if (DBEdit1->CanFocus())
                DBEdit1->SetFocus();
            if (marcado(item, "APLICACAO_DIRETA"))
                grava(item, "APLICACAO_DIRETA", Variant(0));
            Abort();
        }
    }
    // 2.
    GravaItemAtual();
    // 3.
    reabreTotalCusto();
    // Both conditions are needed. A balance of 0 with 1055 distributed means the item is fully
    // shared and the add stops; a balance of 0 with 0 distributed is an item with no value yet,
    // and the dialog still opens.
    if (!Q_Total_Custo->IsEmpty() && valor(Q_Total_Custo, "A_DISTRIBUIR").Zero() && valor(Q_Total_Custo, "VALOR_DISTRIBUIDO") > Valor()) {
        MessageDlg(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"), mtWarning, {mbOK});
        Abort();
    }
    // 4.
    if (!ValidaNotaAlmoxarifado())
        Abort();
    // 5.
    if (!Q_Objeto_Custo_Empenho->Active())
        reabreDistribuicao();
    // The dialog works directly on the page's query, so inserting there fires
    // Q_Objeto_Custo_EmpenhoAfterInsert and posting fires Q_Objeto_Custo_EmpenhoBeforePost.
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo->NovoRegistro(Q_Objeto_Custo_Empenho);
    // 6.
    habilitaMaterialPelaDistribuicao();
}

// Saves the item and then opens the current line in the dialog. The balance is not tested here,
// since an existing line may be changed even when nothing is left to distribute; the limit is
// checked when the line is posted.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_modify_obj_custo_empenhoClick(QObject*)
{
    if (!b_modify_obj_custo_empenho->Enabled())
        return;
    GravaItemAtual();
    // Enabled is tested again because saving the item can change the state of the form, and the
    // lines may turn out to be closed or empty.
    if (!b_modify_obj_custo_empenho->Enabled() || !Q_Objeto_Custo_Empenho->Active() || Q_Objeto_Custo_Empenho->IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo->AlteraRegistro(Q_Objeto_Custo_Empenho);
}

// Removes the current line through the dialog, without saving the item first. Afterwards another
// line may be current, so its expense is read again, and removing the last line enables the
// material controls once more.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_exc_obj_custo_empenhoClick(QObject*)
{
    if (!b_exc_obj_custo_empenho->Enabled() || !Q_Objeto_Custo_Empenho->Active() || Q_Objeto_Custo_Empenho->IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo->ExcluiRegistro(Q_Objeto_Custo_Empenho);
    reabreViagemDespesa();
    habilitaMaterialPelaDistribuicao();
}

// The line's expense goes back to the free ones; it runs in the delete's own transaction.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Objeto_Custo_EmpenhoBeforeDelete(TDataSet*)
{
    // Relies on reabreViagemDespesa having followed the cursor to the line being deleted. Without
    // an expense the value is null, the UPDATE matches no row and the delete goes on. Unlike the
    // blocks that call stored procedures, this one has no COMMIT.
    const Variant despesa = Q_Viagem_Despesa->Active() && !Q_Viagem_Despesa->IsEmpty() ? bruto(Q_Viagem_Despesa, "ID_CTE_VIAGEM_DESPESA") : Variant();
    detalhe::consulta({QStringLiteral("BEGIN /*PRG #1757*/"),
                       QStringLiteral("  UPDATE KORVEL_FIS.CTE_VIAGEM_DESPESA SET ID_OBJETO_CUSTO_ITEM_ENTRADA = NULL"),
                       QStringLiteral("   WHERE ID_CTE_VIAGEM_DESPESA = :ID_CTE_VIAGEM_DESPESA;"), QStringLiteral("END;")},
                      {{QStringLiteral("ID_CTE_VIAGEM_DESPESA"), despesa}})
        ->ExecSQL();
}

// Saves the item, then shows the trip expenses of the invoice's company and supplier in a dialog
// that lives for this one call.
void TF_Nota_Entrada_Detalhe_Item_Novo::btnDespesaClick(QObject*)
{
    if (!btnDespesa->Enabled())
        return;
    GravaItemAtual();
    // The dialog writes lines and links in the database: the page reads them again in any case.
    struct Reabre {
        TF_Nota_Entrada_Detalhe_Item_Novo* f;
        // Declared before the dialog's pointer and so destroyed after it: the form is freed first,
        // then the lines are read again. Its exceptions are swallowed because a destructor must
        // not let one escape while another may be unwinding.
        ~Reabre()
        {
            try {
                f->reabreDistribuicao();
                f->habilitaMaterialPelaDistribuicao();
            } catch (...) {
            }
        }
    } reabre{this};
    // Makes the unique_ptr release the form through Free, the way forms are released elsewhere on
    // this page, instead of a plain delete.
    struct Libera {
        void operator()(TForm* f) const { f->Free(); }
    };
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_Despesa_Novo, Libera> despesas(CreateForm<TF_Nota_Entrada_Detalhe_Item_Despesa_Novo>(nullptr));
    TQuery* q = despesas->Q_ViagemDespesa;
    // Closed before the parameters change, so that Open runs the search with the new company and
    // supplier.
    q->Close();
    q->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(bruto(notaAberta(), "CODIGO_EMPRESA"));
    q->ParamByName(QStringLiteral("codigo_fornecedor"))->SetValue(bruto(notaAberta(), "CODIGO_FORNECEDOR"));
    q->Open();
    despesas->ShowModal();
}

// Lets the user pick the apportionment table from a list. A null answer leaves the code and the
// description as they were.
void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton1Click(QObject*)
{
    if (Edit2->CanFocus())
        Edit2->SetFocus();
    const Variant r = detalhe::pesquisaGlobal2(QStringLiteral("SELECT /*PRG #1757*/ ID_TABELA_RATEIO \"Tabela\", DESCRICAO \"Descrição\" FROM "
                                                              "KORVEL_GER.TABELA_RATEIO"),
                                               1, 1, 2);
    if (r.IsNull())
        return;
    Edit2->SetText(VarToStr(r));
    // Setting the text by code does not make the box lose focus, so the exit handler is called
    // directly to show the description of the chosen table.
    Edit2Exit(Edit2);
}

// Looks up the description of the typed table and shows it in Label29, whose caption
// SpeedButton2Click later quotes in its question. A blank box skips the lookup.
void TF_Nota_Entrada_Detalhe_Item_Novo::Edit2Exit(QObject*)
{
    const QString tabela = Edit2->Text().trimmed();
    if (tabela.isEmpty())
        return;
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_TABELA_RATEIO"),
                                  descricao, Variant(tabela));
    Label29->SetCaption(VarToStr(descricao));
}

// F3 works as a shortcut for the search button and respects its enabled state.
void TF_Nota_Entrada_Detalhe_Item_Novo::Edit2KeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == VK_F3 && SpeedButton1->Enabled())
        SpeedButton1->Click();
}

// Creates the item's lines from the chosen apportionment table by a stored procedure. The item is
// saved before the other tests, so it stays saved even when the box is blank or the user answers
// no.
void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton2Click(QObject*)
{
    GravaItemAtual();
    const QString tabela = Edit2->Text().trimmed();
    if (tabela.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + Label29->Caption() + QStringLiteral("?"),
                   mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    // The typed code is converted here so that a text such as "abc" is refused with a readable
    // message before it reaches the database.
    double numero = 0;
    if (!TryStrToFloat(tabela, numero))
        throw Exception(QStringLiteral("'%1' não é um valor inteiro válido").arg(tabela));
    TDataSet* item = MainTable;
    // The procedure receives the warehouse, material and invoice, the same three keys that
    // Q_Objeto_Custo_Empenho searches by, so the rows it creates for them appear on the page. The
    // block commits, so the result no longer depends on a later save.
    detalhe::consulta({QStringLiteral("BEGIN /*PRG #1757*/"),
                       QStringLiteral("  KORVEL_GER.pkg_tabela_rateio_item.incluir_distribuicao_entrada(:p_id_tabela_rateio, :p_codigo_almoxarifado, "
                                      ":p_codigo_material, :p_sequencial_nota_entrada);"),
                       QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
                      {{QStringLiteral("p_id_tabela_rateio"), Variant(numero)},
                       {QStringLiteral("p_codigo_almoxarifado"), bruto(item, "CODIGO_ALMOXARIFADO")},
                       {QStringLiteral("p_codigo_material"), bruto(item, "CODIGO_MATERIAL")},
                       {QStringLiteral("p_sequencial_nota_entrada"), bruto(item, "SEQUENCIAL_NOTA_ENTRADA")}})
        ->ExecSQL();
    // The rows were written in the database behind the open query, which shows them after it is
    // reopened; the material controls can then be judged by the new lines.
    reabreDistribuicao();
    habilitaMaterialPelaDistribuicao();
}

// Has the database recompute the item's distribution from the saved item, then reads the lines
// again. Here the procedure gets the item's own id, not the three keys, and the block commits its
// work.
void TF_Nota_Entrada_Detalhe_Item_Novo::AtualizarDistribuicaoFinanceira()
{
    GravaItemAtual();
    detalhe::consulta({QStringLiteral("BEGIN /*PRG #1757*/"),
                       QStringLiteral("  KORVEL_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA);"),
                       QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
                      {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA")}})
        ->ExecSQL();
    reabreDistribuicao();
}

// Decides which optional columns suit the current invoice and material. It runs whenever the page
// is shown, so a material changed on another page is taken into account on return.
void TF_Nota_Entrada_Detalhe_Item_Novo::TabSheet2Show(QObject*)
{
    // True if the invoice's category asks for equipment on its items. A null setting counts as 0,
    // hence no.
    auto informarEquipamento = [&] {
        Variant v;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("NVL(INFORMAR_EQUIPAMENTO_ITEM, 0)"),
                                      QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), v, bruto(notaAberta(), "SEQUENCIAL_CATEGORIA_ENTRADA"));
        return detalhe::inteiro(v) == 1;
    };
    // The order of the two tests spares a query: the material is looked up only when the category
    // asks for equipment.
    const bool frota = informarEquipamento() && MaterialFamiliaCombustivel();
    const bool ordem = inteiro(notaAberta(), "EXIGE_OS_MNT_APLICACAO_DIRETA") == 1;
    // The columns found are used without a null test, so these field names must match rows of the
    // table in criaGradeDistribuicao.
    for (auto [coluna, visivel] : {std::pair{"QUANTIDADE_COMBUSTIVEL", frota}, std::pair{"KM_ATUAL", frota},
                                   std::pair{"NUM_OS_SERVICO", ordem}, std::pair{"QUANTIDADE_OS_MANUTENCAO", ordem}})
        cxGridDistribuicaoDBTableView1->GetColumnByFieldName(QString::fromLatin1(coluna))->SetVisible(visivel);
}

// Last barrier before a line is written. The balance check applies with or without a dialog; the
// later checks depend on what the cost-object dialog shows. A failed check leaves by an exception,
// so the post does not happen. The method also changes the line: it resolves ID_BEM and may clear
// the cost object.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Objeto_Custo_EmpenhoBeforePost(TDataSet* d)
{
    TDataSet* item = MainTable;
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* dlg = F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;
    // Abort raises a silent exception after the message, so nothing that follows a call to aviso
    // runs.
    auto aviso = [](const QString& texto) {
        MessageDlg(texto, mtWarning, {mbOK});
        Abort();
    };
    // 1. The other lines of the same material, warehouse and invoice.
    auto outras = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ NVL(SUM(VALOR), 0) VALOR FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA"),
                                 QStringLiteral(" WHERE CODIGO_MATERIAL = :MATERIAL AND CODIGO_ALMOXARIFADO = :ALMOXARIFADO"),
                                 QStringLiteral("   AND SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ID_OBJETO_CUSTO_ITEM_ENTRADA <> :ID")},
                                {{QStringLiteral("MATERIAL"), bruto(d, "CODIGO_MATERIAL")},
                                 {QStringLiteral("ALMOXARIFADO"), bruto(d, "CODIGO_ALMOXARIFADO")},
                                 {QStringLiteral("NOTA"), bruto(d, "SEQUENCIAL_NOTA_ENTRADA")},
                                 {QStringLiteral("ID"), bruto(d, "ID_OBJETO_CUSTO_ITEM_ENTRADA")}});
    // The stored value of this line is left out of the sum, so editing it does not count it twice.
    // Example: merchandise 1000, expenses 50, IPI 100, freight 30 and ICMS ST 20 make 1200; other
    // lines of 400 leave 800. A line of 800.00 passes and 800.01 is refused. A SUM without GROUP
    // BY returns one row even with no lines, so Fields(0) needs no test for an empty result.
    const Valor saldo = valor(item, "VALOR_MERCADORIA") + valor(item, "DESPESAS_ACESSORIAS") + valor(item, "VALOR_IPI")
                        + valor(item, "VALOR_FRETE") - Valor::De(outras->Fields(0)->Value()) + valor(item, "VALOR_ICMS_ST");
    if (nota_entrada_detalhe_item_novo_distribuicao_local::centavos(saldo) < nota_entrada_detalhe_item_novo_distribuicao_local::centavos(valor(d, "VALOR")))
        aviso(QStringLiteral("Valor maior que saldo a ser Distribuído!!!"));
    // Without the dialog there are no visible fields to tell which of the next checks apply, so
    // the line is accepted on its balance alone.
    if (!dlg)
        return;
    // 2. An asset is required whenever the dialog shows its field.
    if (dlg->DBEdit4->Visible()) {
        // The user types the asset's code but the table stores its id, so the id is worked out
        // anew at each post. A blank code clears it; otherwise the id of the asset entered before
        // would remain.
        if (bruto(d, "CODIGO_BEM").IsNull()) {
            grava(d, "ID_BEM", Variant());
        } else {
            Variant idBem;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.BEM"), QStringLiteral("ID_BEM"), QStringLiteral("CODIGO_BEM"), idBem,
                                          bruto(d, "CODIGO_BEM"));
            grava(d, "ID_BEM", idBem);
        }
        // Catches both a blank code and a code that the lookup did not find, and returns the focus
        // to the field to be corrected.
        if (bruto(d, "ID_BEM").IsNull()) {
            MessageDlg(QStringLiteral("É obrigatório a escolha um patrimônio.!"), mtWarning, {mbOK});
            if (dlg->DBEdit4->CanFocus())
                dlg->DBEdit4->SetFocus();
            Abort();
        }
        // An asset with a write-off date can receive no more cost.
        Variant baixa;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.BEM"), QStringLiteral("DATA_BAIXA"), QStringLiteral("ID_BEM"), baixa, bruto(d, "ID_BEM"));
        if (!baixa.IsNull())
            recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique."));
        // The cost object may itself belong to an asset, so that asset's write-off date is checked
        // too. A cost object tied to no asset passes.
        if (!bruto(d, "CODIGO_OBJETO_CUSTO").IsNull()) {
            auto bem = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ DATA_BAIXA FROM KORVEL_FIS.BEM WHERE CODIGO_OBJETO_CUSTO = :OBJETO "
                                                     "ORDER BY ID_BEM")},
                                     {{QStringLiteral("OBJETO"), bruto(d, "CODIGO_OBJETO_CUSTO")}});
            if (!bem->IsEmpty() && !bem->Fields(0)->IsNull())
                recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem que já foi baixado. Por "
                                      "favor verifique."));
        }
    }
    // 3. The ledger account of the unified chart.
    if (dlg->plano_contas_unificado == 1) {
        // Must run before Q_ContaContabil is read, since the tests below use what that query holds
        // for the line's CODIGO_EMPENHO.
        dlg->verifica_conta_contabil(valor(d, "CODIGO_EMPENHO").AsFloat());
        TQuery* conta = dlg->Q_ContaContabil;
        if (!conta->IsEmpty() && inteiro(conta, "POSSUI_OBJETO_CUSTO") >= 1) {
            // When the account works with cost objects, the line's one must be active and linked
            // to that account. A blank cost object matches no row, because nothing equals null in
            // SQL, and is therefore refused as well.
            auto permitido = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ 1 FROM KORVEL_GER.OBJETO_CUSTO O, "
                                                           "KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"),
                                            QStringLiteral(" WHERE O.CODIGO_OBJETO_CUSTO = :OBJETO AND O.ATIVO = 1"),
                                            QStringLiteral("   AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND CO.CODIGO_CONTA_CONTABIL = :CONTA")},
                                           {{QStringLiteral("OBJETO"), bruto(d, "CODIGO_OBJETO_CUSTO")},
                                            {QStringLiteral("CONTA"), bruto(conta, "CODIGO_CONTA_CONTABIL")}});
            if (permitido->IsEmpty())
                recusa(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
        }
        // For an account with POSSUI_CENTRO_CUSTO 0 the cost object is dropped without a message.
        // The description is cleared along with the code so that the grid does not show a name for
        // a code that is gone.
        if (!conta->IsEmpty() && inteiro(conta, "POSSUI_CENTRO_CUSTO") == 0 && !bruto(d, "CODIGO_OBJETO_CUSTO").IsNull()) {
            grava(d, "CODIGO_OBJETO_CUSTO", Variant());
            grava(d, "DESCRICAO_OBJETO_CUSTO", Variant());
        }
        if (!bruto(d, "CODIGO_EMPENHO").IsNull()) {
            // Accepts the expense code if it is active and financial, its group is of type D or I,
            // and an account with the same number exists without child accounts. The account may
            // belong to the invoice's company or to a company that has it as a branch. The number
            // is compared as text, hence the TO_CHAR.
            auto valida = detalhe::consulta(
                {QStringLiteral("SELECT /*PRG #1757*/ 1 FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO G, KORVEL_FIS.CONTA_CONTABIL CC"),
                 QStringLiteral(" WHERE E.CODIGO_EMPENHO = :EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
                 QStringLiteral("   AND G.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')"),
                 QStringLiteral("   AND CC.CONTA = TO_CHAR(E.CODIGO_EMPENHO)"),
                 QStringLiteral("   AND (CC.CODIGO_EMPRESA = :EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FI"),
                 QStringLiteral("        WHERE FI.CODIGO_EMPRESA_FILIAL = :EMPRESA))"),
                 QStringLiteral("   AND KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0")});
            // Narrows the accounts further: 1 requires an account used in the costs of a related
            // invoice, 2 requires the expense account set for the material's group and family in
            // this company. Other results add no condition. The text is appended before the
            // parameters are filled, because it brings new ones.
            const int r = NotaReferenciada();
            if (r == 1)
                valida->SQL().Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO NC, KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS ND"
                                                 " WHERE ND.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND NC.SEQUENCIAL_NOTA_ENTRADA = "
                                                 "ND.NOTA_ENTRADA_RELACIONADA AND NC.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL)"));
            else if (r == 2)
                valida->SQL().Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_MAT.GRUPO_CONTA_CONTABIL GC, KORVEL_MAT.MATERIAL M"
                                                 " WHERE M.CODIGO_MATERIAL = :MATERIAL AND GC.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND "
                                                 "GC.CODIGO_GRUPO = M.CODIGO_GRUPO AND GC.CODIGO_EMPRESA = :EMPRESA AND "
                                                 "GC.CONTA_DESPESA_ESTOQUE = CC.CODIGO_CONTA_CONTABIL)"));
            // NOTA exists just in the first variant and MATERIAL just in the second, so each name
            // is looked up and skipped if the final SQL does not use it.
            for (auto [nome, v] : {std::pair{"EMPENHO", bruto(d, "CODIGO_EMPENHO")}, std::pair{"EMPRESA", bruto(notaAberta(), "CODIGO_EMPRESA")},
                                   std::pair{"NOTA", bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA")}, std::pair{"MATERIAL", bruto(item, "CODIGO_MATERIAL")}})
                if (TParam* p = valida->Params().FindParam(QString::fromLatin1(nome)))
                    p->SetValue(v);
            valida->Open();
            if (valida->IsEmpty())
                recusa(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário "
                                      "configurá-la no cadastro de Plano de Contas! "));
        }
    }
    // 4.
    if (dlg->gbFrotas->Visible() && (valor(d, "QUANTIDADE_COMBUSTIVEL") <= Valor() || valor(d, "KM_ATUAL") < Valor(1)))
        aviso(QStringLiteral("O Material pertence a um Grupo da Família combustível. \rOs campos Quantidade e KM Atual são obrigatórios!"));
    // 5.
    if (dlg->gbManutencaoIndustrial->Visible() && texto(notaAberta(), "SITUACAO") != QLatin1String("F")) {
        // The order number and the executed quantity are tested before the search in the purchase
        // orders, so the user gets the message about the missing field first.
        if (valor(d, "NUM_OS_MANUTENCAO_INDUSTRIAL").Zero())
            aviso(QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item!"));
        if (valor(d, "QUANTIDADE_OS_MANUTENCAO").Zero())
            aviso(QStringLiteral("Atenção! A categoria exige que seja informada a quantidade executada da ordem de serviço na distribuição "
                                 "financeira do item!"));
        // Closed first because the same query serves every post, and it has to run again with the
        // current invoice.
        Q_VerificaOrdemServicoIndustrial->Close();
        nota_entrada_detalhe_item_novo_distribuicao_local::poeParametro(Q_VerificaOrdemServicoIndustrial, "SEQUENCIAL_NOTA_ENTRADA", bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA"));
        nota_entrada_detalhe_item_novo_distribuicao_local::poeParametro(Q_VerificaOrdemServicoIndustrial, "ORDEM_SERVICO", Variant(0));
        Q_VerificaOrdemServicoIndustrial->Open();
        // If the purchase orders lead to no maintenance order, there is nothing to compare and the
        // typed order is accepted. If they lead to 101 and 105, then 105 passes and 200 is
        // refused.
        if (!Q_VerificaOrdemServicoIndustrial->IsEmpty()
            && !Q_VerificaOrdemServicoIndustrial->Locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), bruto(d, "NUM_OS_MANUTENCAO_INDUSTRIAL")))
            aviso(QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item que "
                                 "esteja relacionado com as Orden(s) de Compra(s) informado(s) na Nota de Entrada!"));
    }
}

// A material counts as fuel when both its group and its family equal those set for the invoice's
// company in PARAMETRO_EMPRESA. A company without that setting finds no row, and the answer is
// false.
bool TF_Nota_Entrada_Detalhe_Item_Novo::MaterialFamiliaCombustivel()
{
    auto q = detalhe::abre({QStringLiteral(" SELECT 1 FROM KORVEL_MAT.MATERIAL M, KORVEL_FRO.PARAMETRO_EMPRESA P WHERE M.CODIGO_MATERIAL = "
                                           ":CODIGO_MATERIAL AND M.CODIGO_GRUPO = P.CODIGO_GRUPO_COMBUSTIVEL AND M.CODIGO_FAMILIA = "
                                           "P.CODIGO_FAMILIA_COMBUSTIVEL AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA ")},
                           {{QStringLiteral("CODIGO_MATERIAL"), bruto(MainTable, "CODIGO_MATERIAL")},
                            {QStringLiteral("CODIGO_EMPRESA"), bruto(notaAberta(), "CODIGO_EMPRESA")}});
    return !q->IsEmpty();
}

// Compares the item's warehouse with the one recorded when the goods were received. With no
// reception found, the same warehouse or a different material in the row read, it returns true. A
// divergence leaves through recusa, with both warehouses and the invoice in the message, instead
// of returning false.
bool TF_Nota_Entrada_Detalhe_Item_Novo::ValidaNotaAlmoxarifado()
{
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    // Without a material there is nothing to look for in the receptions, so the item passes and
    // the query is spared.
    if (bruto(item, "CODIGO_MATERIAL").IsNull())
        return true;
    // 1. The receptions of this invoice's number, series and supplier in the company.
    auto q = detalhe::abre(
        {QStringLiteral("SELECT /*PRG #1757*/ R.ID_RECEPCAO_PRODUTO, IR.CODIGO_ALMOXARIFADO ALMOXARIFADO_RECEPCAO, N.SEQUENCIAL_NOTA_ENTRADA,"),
         QStringLiteral("       N.NOTA_ENTRADA, N.SERIE, N.CODIGO_EMPRESA, N.CODIGO_FORNECEDOR, N.DATA_EMISSAO, I.SEQUENCIAL_ITEM_ENTRADA,"),
         QStringLiteral("       I.CODIGO_MATERIAL, A.NOME NOME_ALMOXARIFADO"),
         QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.RECEPCAO_PRODUTO R,"),
         QStringLiteral("       KORVEL_VEN.ITEM_RECEPCAO_PRODUTO IR, KORVEL_VEN.PRODUTO P, KORVEL_MAT.ALMOXARIFADO A"),
         QStringLiteral(" WHERE N.CODIGO_EMPRESA = :EMPRESA AND N.NOTA_ENTRADA = :NOTA AND N.SERIE = :SERIE AND N.CODIGO_FORNECEDOR = :FORNECEDOR"),
         QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"),
         QStringLiteral("   AND R.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND R.TIPO_DOCUMENTO = 'N' AND R.NUMERO_DOCUMENTO = N.NOTA_ENTRADA"),
         QStringLiteral("   AND R.SERIE = N.SERIE AND R.ID_ENTIDADE = F.ID_ENTIDADE AND IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO"),
         QStringLiteral("   AND P.CODIGO_PRODUTO = IR.CODIGO_PRODUTO AND P.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
         QStringLiteral("   AND A.CODIGO_ALMOXARIFADO(+) = IR.CODIGO_ALMOXARIFADO"),
         QStringLiteral(" ORDER BY R.ID_RECEPCAO_PRODUTO, I.SEQUENCIAL_ITEM_ENTRADA")},
        {{QStringLiteral("EMPRESA"), bruto(nota, "CODIGO_EMPRESA")},
         {QStringLiteral("NOTA"), bruto(nota, "NOTA_ENTRADA")},
         {QStringLiteral("SERIE"), bruto(nota, "SERIE")},
         {QStringLiteral("FORNECEDOR"), bruto(nota, "CODIGO_FORNECEDOR")}});
    // 2.
    if (q->IsEmpty() || valor(item, "CODIGO_ALMOXARIFADO") == valor(q.get(), "ALMOXARIFADO_RECEPCAO")
        || valor(item, "CODIGO_MATERIAL") != valor(q.get(), "CODIGO_MATERIAL"))
        return true;
    // 3.
    recusa(QStringLiteral("O Almoxarifado: %1 - %2 está Divergente do Almoxarifado %3 - %4 Informado nos Itens da Nota: %5 Série: %6 Emitida Dia: "
                          "%7 Por Favor, Verifique o Almoxarifado!")
               .arg(texto(item, "CODIGO_ALMOXARIFADO"), texto(item, "NOME_ALMOXARIFADO"), texto(q.get(), "ALMOXARIFADO_RECEPCAO"),
                    texto(q.get(), "NOME_ALMOXARIFADO"), texto(q.get(), "NOTA_ENTRADA"), texto(q.get(), "SERIE"),
                    campo(q.get(), "DATA_EMISSAO")->IsNull() ? QString() : campo(q.get(), "DATA_EMISSAO")->AsString()));
}

} // namespace korvel::invoices
