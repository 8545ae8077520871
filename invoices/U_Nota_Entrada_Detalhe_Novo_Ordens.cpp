// The orders an incoming invoice fulfils (purchase orders through their dialog, cattle orders and
// fuel-supply orders, each written as soon as it is added or removed) and the commercial invoices
// of sales orders an expense is split over.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Ordem_Novo.h"

#include "framework/bases/protocolo_edicao.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/menus.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_ordens_local {

// Sets up the four lists kept beside an incoming invoice and handles the clicks and dataset events
// that change them. configuraOrdens has to run first, because it gives the queries their SQL and
// hooks the handlers below to the controls. Adding to a list saves the invoice before anything is
// linked to it. In three of the lists, dataset events then fill in the keys of a new row.
// MainTable supplies the current invoice, and its SEQUENCIAL_NOTA_ENTRADA ties the rows of all
// four lists to it. Two results are worked out again after changes: whether the history button
// shows, and valor_total_invoice.
const QString kNota = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");
// Shared by the two places that enforce the single-order limit: b_add_ordemClick before the dialog
// opens, and the BeforePost of the link row.
const QString kVariasOrdens = QStringLiteral(
    "Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens de Compra para a mesma "
    "nota fiscal. Por favor verifique.");

// Replaces the whole text of a query, one list entry per SQL line. The query is closed first so
// that its text is not changed under an open result, and the caller has to open it again.
void sql(TQuery* q, const QStringList& linhas)
{
    q->Close();
    q->SQL().Clear();
    for (const QString& l : linhas)
        q->SQL().Add(l);
}

// Gives an update object its three statements, replacing whatever was there. In these statements a
// parameter named after a field takes its current value, and one with the OLD_ prefix takes the
// value from before the edit.
void atualiza(TUpdateSQL* u, const QString& insere, const QString& muda, const QString& exclui)
{
    u->InsertSQL().Clear();
    u->InsertSQL().Add(insere);
    u->ModifySQL().Clear();
    u->ModifySQL().Add(muda);
    u->DeleteSQL().Clear();
    u->DeleteSQL().Add(exclui);
}

// A link row posted or deleted goes to the database at once, in its own transaction.
void gravaJa(TQuery* q, const std::function<void()>& muda)
{
    // The last argument discards the changes still cached in q, so that a row that could not be
    // written does not stay pending and go out with a later change.
    framework::MudaEmTransacao(q, muda, {}, false, [q] { q->CancelUpdates(); });
}

// Returns 0 when the company may link just one purchase order to an invoice. MAX yields one row
// even if the company has no parameters, and NVL turns that null into 1, so a missing setting
// means several are allowed. With two parameter rows holding 0 and 1 the result is 1, so the limit
// applies only when no row allows more.
int permiteVariasOrdens(const Variant& empresa)
{
    return inteiro(abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(MAX(P.PERMITE_VARIAS_ORDENS_COMPRA), 1) FROM KORVEL_MAT.NOTA_ENTRADA_PARAMETROS P"),
                         QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                        {{QStringLiteral("CODIGO_EMPRESA"), empresa}})
                       ->Fields(0)
                       ->Value());
}

} // namespace nota_entrada_detalhe_novo_ordens_local
} // namespace

// Gives each list its select, its update statements where it has them, and its events. The
// handlers capture this, so the form must outlive the controls and queries that hold them.
void TF_Nota_Entrada_Detalhe_Novo::configuraOrdens()
{
    // --- purchase orders ---------------------------------------------------------------------
    const QString prazo = QStringLiteral(
        "SUBSTR(NVL(CP.DESCRICAO, KORVEL_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA)), 1, 40)");
    // The rows come from a view, with the payment term added for display. The term is the
    // description found through the quotation, or the package's text when there is none, cut to 40
    // characters. The outer joins keep orders that never had a quotation in the list.
    nota_entrada_detalhe_novo_ordens_local::sql(Q_Ordem_Compra_Entregue,
        {QStringLiteral("SELECT /*PRG #1754*/ OC.*, ") + prazo + QStringLiteral(" PRAZO_PAGAMENTO"),
         QStringLiteral("  FROM KORVEL_MAT.V_ORDEM_COMPRA_ENTREGUE OC, KORVEL_MAT.COTACAO_COMPRA C,"),
         QStringLiteral("       KORVEL_MAT.COTACAO_COMPRA_FORNECEDOR CF, KORVEL_MAT.CONDICAO_PAGAMENTO_COMPRA CP"),
         QStringLiteral(" WHERE OC.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
         QStringLiteral("   AND C.ANO_PROCESSO(+) = OC.ANO_PROCESSO AND C.NUMERO_PROCESSO(+) = OC.NUMERO_PROCESSO"),
         QStringLiteral("   AND CF.ID_COTACAO_COMPRA(+) = C.ID_COTACAO_COMPRA AND CF.CODIGO_FORNECEDOR(+) = OC.CODIGO_FORNECEDOR"),
         QStringLiteral("   AND CP.ID_CONDICAO_PAGAMENTO_COMPRA(+) = CF.ID_CONDICAO_PAGAMENTO_COMPRA"),
         QStringLiteral(" ORDER BY OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA")});
    // Writes go to the link table and not to the view that is read. The link is identified by
    // invoice, year and number together, and all three can change, so the WHERE uses the old
    // values: changing order 10 to 11 looks for the row with 10 and writes 11 into it.
    nota_entrada_detalhe_novo_ordens_local::atualiza(Upd_Ordem_Compra_Entregue,
             QStringLiteral("INSERT /*PRG #1754*/ INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                            " VALUES (:SEQUENCIAL_NOTA_ENTRADA, :ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA)"),
             QStringLiteral("UPDATE /*PRG #1754*/ KORVEL_MAT.ORDEM_COMPRA_ENTREGUE SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
                            " ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA"
                            " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA"
                            " AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA"),
             QStringLiteral("DELETE /*PRG #1754*/ FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"
                            " AND ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA"));
    // Set after opening, when the fields of the result are there to be found by name.
    Q_Ordem_Compra_Entregue->AfterOpen = [](TDataSet* d) {
        d->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    };
    // A new link row starts with the key of the current invoice. The insert statement takes the
    // key from this field, so without it the link would belong to no invoice.
    Q_Ordem_Compra_Entregue->AfterInsert = [this](TDataSet* d) { d->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value()); };
    // Runs for any post on this query, including those made through the dialog, which receives
    // this same query.
    Q_Ordem_Compra_Entregue->BeforePost = [this](TDataSet* d) { Q_Ordem_Compra_EntregueBeforePost(d); };
    b_add_ordem->OnClick = [this](QObject* s) { b_add_ordemClick(s); };
    b_exclui_ordem->OnClick = [this](QObject* s) { b_exclui_ordemClick(s); };
    configuraHistoricoOC();
    // Offers the history button check as a callback, so that it can be run again from outside
    // these handlers, for example when another item becomes current.
    verificaHistoricoOrdemCompra = [this] { exibeHistoricoOC(); };

    // --- cattle orders ------------------------------------------------------------------------
    nota_entrada_detalhe_novo_ordens_local::sql(qryOrdCompAnimais,
        {QStringLiteral("SELECT /*PRG #1754*/ N.ID_NOTA_ENTRADA_ORD_COMP_GADO, N.SEQUENCIAL_NOTA_ENTRADA, N.ID_ORDEM_COMPRA_GADO,"),
         QStringLiteral("       O.VALOR_TOTAL, PR.DESCRICAO PROPRIEDADE, E.NOME PECUARISTA"),
         QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO N, KORVEL_PEC.ORDEM_COMPRA_GADO O, KORVEL_PEC.PROPRIEDADE_RURAL PR,"),
         QStringLiteral("       KORVEL_PEC.PECUARISTA P, KORVEL_VEN.ENTIDADE E"),
         QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND O.ID_ORDEM_COMPRA_GADO = N.ID_ORDEM_COMPRA_GADO"),
         QStringLiteral("   AND PR.ID_PROPRIEDADE_RURAL(+) = O.ID_PROPRIEDADE_RURAL AND P.ID_PECUARISTA(+) = O.ID_PECUARISTA"),
         QStringLiteral("   AND E.ID_ENTIDADE(+) = P.ID_ENTIDADE"),
         QStringLiteral(" ORDER BY N.ID_NOTA_ENTRADA_ORD_COMP_GADO")});
    // Unlike the purchase order links, these rows have an id of their own, so the update and the
    // delete find them by that id alone. The order value, property and breeder in the select are
    // for display and are not written.
    nota_entrada_detalhe_novo_ordens_local::atualiza(updOrdCompAnimais,
             QStringLiteral("INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO (ID_NOTA_ENTRADA_ORD_COMP_GADO, SEQUENCIAL_NOTA_ENTRADA,"
                            " ID_ORDEM_COMPRA_GADO) VALUES (:ID_NOTA_ENTRADA_ORD_COMP_GADO, :SEQUENCIAL_NOTA_ENTRADA, :ID_ORDEM_COMPRA_GADO)"),
             QStringLiteral("UPDATE /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
                            " ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO"),
             QStringLiteral("DELETE /*PRG #1754*/ FROM KORVEL_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO"));
    qryOrdCompAnimais->AfterOpen = [](TDataSet* d) {
        d->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    };
    // Fills the id and the invoice key as soon as a row is inserted, so btnAdicionaOcClick has
    // only the order to set. An id drawn for a row that is then given up is not used again, which
    // leaves harmless gaps.
    qryOrdCompAnimais->AfterInsert = [this](TDataSet* d) {
        d->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_ORD_COMP_GADO"))
            ->SetValue(Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA_ORD_COMP_GADO"))));
        d->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value());
    };
    btnAdicionaOc->OnClick = [this](QObject* s) { btnAdicionaOcClick(s); };
    btnExcluiOc->OnClick = [this](QObject* s) { btnExcluiOcClick(s); };

    // --- supply orders --------------------------------------------------------------------------
    nota_entrada_detalhe_novo_ordens_local::sql(Q_OrdemAbastecimento,
        {QStringLiteral("SELECT /*PRG #1754*/ A.ID_CTE_VIAGEM_ABASTECIMENTO, A.CODIGO_ORDEM_ABASTECIMENTO, A.ID_CTE_VIAGEM, V.DATA_EMISSAO"),
         QStringLiteral("  FROM KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO A, KORVEL_FIS.CTE_VIAGEM V"),
         QStringLiteral(" WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND V.ID_CTE_VIAGEM(+) = A.ID_CTE_VIAGEM"),
         QStringLiteral(" ORDER BY A.CODIGO_ORDEM_ABASTECIMENTO")});
    // Pads the code to at least five digits: 42 shows as 00042, while 123456 shows in full.
    Q_OrdemAbastecimento->AfterOpen = [](TDataSet* d) {
        d->FieldByName(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO"))->SetDisplayFormat(QStringLiteral("#00000"));
    };
    // This list has no update statements. The link is a column of the supply row itself, so both
    // handlers change it with a direct UPDATE and then reopen the list.
    btnAdicionaOrdemAbastecimento->OnClick = [this](QObject* s) { btnAdicionaOrdemAbastecimentoClick(s); };
    btnExcluiOrdemAbastecimento->OnClick = [this](QObject* s) { btnExcluiOrdemAbastecimentoClick(s); };

    // --- commercial invoices of sales orders ----------------------------------------------------
    nota_entrada_detalhe_novo_ordens_local::sql(Q_NotaEntradaInvoice,
        {QStringLiteral("SELECT /*PRG #1754*/ NI.ID_NOTA_ENTRADA_INVOICE, NI.SEQUENCIAL_NOTA_ENTRADA, NI.ID_INVOICE, NI.VALOR,"),
         QStringLiteral("       I.NUMERO_INVOICE, OV.ID_ORDEM_VENDA, OV.DESCRICAO, OV.CODIGO_EMPRESA"),
         QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA_INVOICE NI, KORVEL_VEN.INVOICE I, KORVEL_VEN.ORDEM_VENDA OV"),
         QStringLiteral(" WHERE NI.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
         QStringLiteral("   AND I.ID_INVOICE(+) = NI.ID_INVOICE AND OV.ID_ORDEM_VENDA(+) = I.ID_ORDEM_VENDA"),
         QStringLiteral(" ORDER BY NI.ID_NOTA_ENTRADA_INVOICE")});
    // The update changes just the chosen invoice and its value, so an edit cannot move a line to
    // another incoming invoice. The number, sales order, description and company are joined in for
    // display and are left out of all three statements.
    nota_entrada_detalhe_novo_ordens_local::atualiza(Upd_NotaEntradaInvoice,
             QStringLiteral("INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)"
                            " VALUES (:ID_NOTA_ENTRADA_INVOICE, :SEQUENCIAL_NOTA_ENTRADA, :ID_INVOICE, :VALOR)"),
             QStringLiteral("UPDATE /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA_INVOICE SET ID_INVOICE = :ID_INVOICE, VALOR = :VALOR"
                            " WHERE ID_NOTA_ENTRADA_INVOICE = :OLD_ID_NOTA_ENTRADA_INVOICE"),
             QStringLiteral("DELETE /*PRG #1754*/ FROM KORVEL_MAT.NOTA_ENTRADA_INVOICE WHERE ID_NOTA_ENTRADA_INVOICE = :OLD_ID_NOTA_ENTRADA_INVOICE"));
    // Looks up a single commercial invoice. The picker uses it to fill the display columns of a
    // line that has not been posted yet, which the main select cannot supply until it is reopened.
    nota_entrada_detalhe_novo_ordens_local::sql(Q_Invoice,
        {QStringLiteral("SELECT /*PRG #1754*/ I.ID_INVOICE, I.NUMERO_INVOICE, OV.ID_ORDEM_VENDA, OV.DESCRICAO, OV.CODIGO_EMPRESA"),
         QStringLiteral("  FROM KORVEL_VEN.INVOICE I, KORVEL_VEN.ORDEM_VENDA OV"),
         QStringLiteral(" WHERE I.ID_INVOICE = :id_invoice AND OV.ID_ORDEM_VENDA(+) = I.ID_ORDEM_VENDA")});
    // Opening the list also works out the total, so valor_total_invoice matches the stored lines
    // before the first change.
    Q_NotaEntradaInvoice->AfterOpen = [this](TDataSet* d) {
        d->FieldByName(QStringLiteral("VALOR"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
        somaInvoices();
    };
    // Both keys are set at insert because the duplicate check in BeforePost compares the line's
    // own id, which must be there before the post.
    Q_NotaEntradaInvoice->AfterInsert = [this](TDataSet* d) {
        d->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value());
        d->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_INVOICE"))
            ->SetValue(Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA_INVOICE"))));
    };
    Q_NotaEntradaInvoice->BeforePost = [this](TDataSet* d) { Q_NotaEntradaInvoiceBeforePost(d); };
    // Each line is written when it is posted or deleted, not with the invoice.
    Q_NotaEntradaInvoice->AfterPost = [this](TDataSet* d) {
        // ApplyUpdates sends the cached change to the database and CommitUpdates then empties the
        // cache. Without the second call the same change would still count as pending at the next
        // post.
        static_cast<TQuery*>(d)->ApplyUpdates();
        static_cast<TQuery*>(d)->CommitUpdates();
        // Commits only if a transaction is open, since a commit without one is an error. It ends
        // whatever transaction is open on this database, including work started before this post.
        if (TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base")); db && db->InTransaction())
            db->Commit();
        // Comes last because the sum is read from the table and not from the grid, so the change
        // has to be written first.
        somaInvoices();
    };
    // Copies the handler assigned above, so this line must stay after it. A deleted line is
    // written and the total refreshed in the same way as a posted one.
    Q_NotaEntradaInvoice->AfterDelete = Q_NotaEntradaInvoice->AfterPost;
    b_add_invoice->OnClick = [this](QObject* s) { SpeedButton4Click(s); };
    b_exclui_invoice->OnClick = [this](QObject* s) { SpeedButton6Click(s); };
    b_pesquisa_invoice->OnClick = [this](QObject* s) { cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(s); };
    // The menu is created once, even if this method runs again; a second menu would repeat the
    // entries and shortcuts. The handlers are assigned outside the block, so they are renewed on
    // each run.
    if (!PopupMenu11) {
        PopupMenu11 = new TPopupMenu(this, QStringLiteral("PopupMenu11"));
        AdicionaInvoice1 = PopupMenu11->Add(QStringLiteral("AdicionaInvoice1"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")));
        ExcluiInvoice1 = PopupMenu11->Add(QStringLiteral("ExcluiInvoice1"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
        grd_Invoice->SetPopupMenu(PopupMenu11);
    }
    // The menu entries call the button handlers, which test whether the button is enabled.
    // Disabling a button therefore blocks its shortcut as well.
    AdicionaInvoice1->OnClick = [this](QObject* s) { SpeedButton4Click(s); };
    ExcluiInvoice1->OnClick = [this](QObject* s) { SpeedButton6Click(s); };
}

// --- purchase orders -----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::b_add_ordemClick(QObject*)
{
    // Asks for confirmation if the invoice already has items, saves the header, and checks the
    // single-order limit before the dialog opens. After the dialog it recalculates and saves
    // again, so that what the recalculation changed is stored too. An Abort at any step skips all
    // the later ones.
    if (!b_add_ordem->Enabled())
        return;
    const Variant nota = MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value();
    // 1.
    if (!abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N")}, {{QStringLiteral("N"), nota}})
             ->IsEmpty()
        && MessageDlg(QStringLiteral("Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?"), mtConfirmation,
                      {mbYes, mbNo})
               == mrNo)
        Abort();
    // 2.
    gravaCabecalho();
    // 3.
    if (nota_entrada_detalhe_novo_ordens_local::permiteVariasOrdens(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()) == 0
        && !abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :N")},
                 {{QStringLiteral("N"), nota}})
                ->IsEmpty()) {
        // Refused here so that the user does not fill in a dialog whose post would be rejected by
        // the same rule in BeforePost.
        MessageDlg(nota_entrada_detalhe_novo_ordens_local::kVariasOrdens, mtError, {mbOK});
        // Abort raises the silent exception: the message above is all the user sees, and the click
        // goes no further.
        Abort();
    }
    // 4.
    reabre(Q_Ordem_Compra_Entregue);
    TQuery* links = Q_Ordem_Compra_Entregue;
    // The dialog is a shared form, so it is tied to this one before it is asked to add a record.
    F_Nota_Entrada_Detalhe_Ordem_Novo->Liga(this);
    F_Nota_Entrada_Detalhe_Ordem_Novo->NovoRegistro(links);
    // Reads the links back from the database, so the list shows what was stored, whether or not
    // the dialog added anything.
    reabre(Q_Ordem_Compra_Entregue);
    // 5.
    PesoNota();
    // Runs the exit handlers as if the user had left these two fields, so that whatever they do on
    // leaving also happens after an order is added. The test is needed because a field may have no
    // handler.
    if (DBEdit7->OnExit)
        DBEdit7->OnExit(DBEdit7);
    if (DBEdit29->OnExit)
        DBEdit29->OnExit(DBEdit29);
    // 6.
    gravaCabecalho();
    // The new order may contain the current item's material, so the history button has to be
    // judged again.
    exibeHistoricoOC();
}

// Does nothing when the button is disabled or there is no row to remove. The deletion itself is
// left to the dialog, which works on the current row of the query. The history button is checked
// afterwards because the removed order may have been the one with the current item's material.
void TF_Nota_Entrada_Detalhe_Novo::b_exclui_ordemClick(QObject*)
{
    if (!b_exclui_ordem->Enabled() || !Q_Ordem_Compra_Entregue->Active() || Q_Ordem_Compra_Entregue->IsEmpty())
        return;
    TQuery* links = Q_Ordem_Compra_Entregue;
    F_Nota_Entrada_Detalhe_Ordem_Novo->Liga(this);
    F_Nota_Entrada_Detalhe_Ordem_Novo->ExcluiRegistro(links);
    exibeHistoricoOC();
}

// Checks a link row and completes it from the order number the user entered. A refusal ends in
// Abort, which stops the post and leaves the row in edit so the number can be corrected. An empty
// number is refused without a message.
void TF_Nota_Entrada_Detalhe_Novo::Q_Ordem_Compra_EntregueBeforePost(TDataSet* DataSet)
{
    const Variant nota = MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value();
    // The number as the user knows it, compared without outer spaces. The link itself is stored by
    // NUMERO_ORDEM_COMPRA and ANO_ORDEM_COMPRA, which are filled in below from the order found.
    TField* numero = DataSet->FieldByName(QStringLiteral("NUMERO_ORDEM"));
    // 1. Also refuses changing the single link.
    if (nota_entrada_detalhe_novo_ordens_local::permiteVariasOrdens(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()) == 0 && !numero->IsNull()
        && !abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_MAT.V_ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :N")},
                 {{QStringLiteral("N"), nota}})
                ->IsEmpty()) {
        // An order already linked to the invoice is enough to refuse the row when the company's
        // setting is 0.
        MessageDlg(nota_entrada_detalhe_novo_ordens_local::kVariasOrdens, mtError, {mbOK});
        Abort();
    }
    // 2.
    if (numero->IsNull())
        Abort();
    // 3.
    auto o = abre({QStringLiteral("SELECT /*PRG #1754*/ OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA, OC.CODIGO_EMPENHO, OC.DATA_EMISSAO,"),
                   QStringLiteral("       SUBSTR(NVL(CP.DESCRICAO, KORVEL_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(OC.NUMERO_ORDEM_COMPRA,"
                                  " OC.ANO_ORDEM_COMPRA)), 1, 40) PRAZO_PAGAMENTO"),
                   QStringLiteral("  FROM KORVEL_MAT.ORDEM_COMPRA OC, KORVEL_MAT.COTACAO_COMPRA C, KORVEL_MAT.COTACAO_COMPRA_FORNECEDOR CF,"),
                   QStringLiteral("       KORVEL_MAT.CONDICAO_PAGAMENTO_COMPRA CP"),
                   QStringLiteral(" WHERE RTRIM(LTRIM(OC.NUMERO_ORDEM)) = RTRIM(LTRIM(:NUMERO_ORDEM))")
                       + TF_Nota_Entrada_Detalhe_Ordem_Novo::grupoFornecedor(QStringLiteral("OC")),
                   QStringLiteral("   AND C.ANO_PROCESSO(+) = OC.ANO_PROCESSO AND C.NUMERO_PROCESSO(+) = OC.NUMERO_PROCESSO"),
                   QStringLiteral("   AND CF.ID_COTACAO_COMPRA(+) = C.ID_COTACAO_COMPRA AND CF.CODIGO_FORNECEDOR(+) = OC.CODIGO_FORNECEDOR"),
                   QStringLiteral("   AND CP.ID_CONDICAO_PAGAMENTO_COMPRA(+) = CF.ID_CONDICAO_PAGAMENTO_COMPRA"),
                   QStringLiteral(" ORDER BY OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA")},
                  {{QStringLiteral("NUMERO_ORDEM"), numero->Value()},
                   {QStringLiteral("FORNECEDOR"), Variant(F_Nota_Entrada_Detalhe_Ordem_Novo->cnpjChave())}});
    // The query filters by number and by the supplier key taken from the dialog, so an empty
    // result can mean either an unknown number or another supplier's order, and one message covers
    // both. If several orders share the number, the sort puts the lowest year first and that row
    // is used.
    if (o->IsEmpty()) {
        MessageDlg(QStringLiteral("Ordem compra inexistente ou não pertence ao mesmo fornecedor da nota !"), mtError, {mbOK});
        Abort();
    }
    // 4.
    for (const char* c : {"NUMERO_ORDEM_COMPRA", "ANO_ORDEM_COMPRA", "CODIGO_EMPENHO", "PRAZO_PAGAMENTO"})
        DataSet->FieldByName(QString::fromLatin1(c))->SetValue(o->FieldByName(QString::fromLatin1(c))->Value());
    // 5.
    TField* emissaoOrdem = o->FieldByName(QStringLiteral("DATA_EMISSAO"));
    // Compared by whole days, since the integer part of the date value is the day. An order issued
    // at 15:00 and an invoice at 09:00 on the same day both floor to the same number and pass; an
    // invoice from the day before is refused. The check is skipped if either date is missing or
    // validar_emissao_compra returns false.
    TField* emissaoNota = MainTable->FieldByName(QStringLiteral("DATA_EMISSAO"));
    if (validar_emissao_compra() && !emissaoOrdem->IsNull() && !emissaoNota->IsNull()
        && std::floor(emissaoNota->AsDateTime()) < std::floor(emissaoOrdem->AsDateTime())) {
        MessageDlg(QStringLiteral("A emissão da ordem compra (") + emissaoOrdem->AsString()
                       + QStringLiteral(") não pode ser maior que a emissão da nota (") + emissaoNota->AsString() + QStringLiteral(") !"),
                   mtError, {mbOK});
        Abort();
    }
}

// Shows the history button when the current item's material appears in at least one purchase order
// linked to the invoice. It depends on both the item and the links, so it must run again when
// either changes.
void TF_Nota_Entrada_Detalhe_Novo::exibeHistoricoOC()
{
    // Stays null when the items are closed or empty. The button is then hidden without the
    // material query being run.
    const Variant material = Q_Item_Entrada->Active() && !Q_Item_Entrada->IsEmpty()
                                 ? Q_Item_Entrada->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->Value()
                                 : Variant();
    // While the close refreshes the items' costs the invoice's order links stay as they are (no
    // step of it writes them): an invoice without any has none for any item.
    const bool semOrdens = RefrescoCustoItens() != 0
                           && consultasItem()
                                  .abreFixa({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E WHERE "
                                                            "E.SEQUENCIAL_NOTA_ENTRADA = :N")},
                                            {{QStringLiteral("N"), MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value()}})
                                  ->IsEmpty();
    // The conditions run from cheap to costly. Outside a cost refresh semOrdens is false, which
    // means "not checked" and not "has orders", so the material query decides. During a refresh of
    // an invoice without orders, that query is skipped for each item.
    const bool mostra = !material.IsNull() && !semOrdens
                        && !consultasItem().abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E, KORVEL_MAT.ITEM_COMPRA I"),
                                  QStringLiteral(" WHERE E.SEQUENCIAL_NOTA_ENTRADA = :N AND I.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA"),
                                  QStringLiteral("   AND I.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA AND I.CODIGO_MATERIAL = :M")},
                                 {{QStringLiteral("N"), MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value()}, {QStringLiteral("M"), material}})
                                ->IsEmpty();
    b_historico_ordem->SetVisible(mostra);
}

// --- cattle orders -------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::btnAdicionaOcClick(QObject*)
{
    if (!btnAdicionaOc->Enabled())
        return;
    // The invoice is put in edit so that the save below works on an open record.
    if (!emEdicao(MainTable))
        MainTable->Edit();
    // This save comes before the order: the category's demand for one must not refuse it.
    valida_ordem_compra_animais = false;
    // The flag has to be back to true on both paths. If an exception left it false, later saves
    // would no longer demand an order for the category.
    try {
        Grava();
    } catch (...) {
        valida_ordem_compra_animais = true;
        throw;
    }
    valida_ordem_compra_animais = true;
    // The save may have ended the edit, so the invoice is put back in edit for the user to carry
    // on.
    if (!emEdicao(MainTable))
        MainTable->Edit();
    if (grd_OrdCompAnimais->CanFocus())
        grd_OrdCompAnimais->SetFocus();
    // Offers cattle orders with a value above zero that are not yet linked to this invoice, newest
    // first. An order linked to a different invoice is still offered, because the NOT EXISTS looks
    // at the current one alone. The result is null when nothing is chosen.
    const Variant escolhido = pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #1754*/ O.ID_ORDEM_COMPRA_GADO \"Número\", TO_CHAR(NVL(O.VALOR_TOTAL, 0), 'FM999G999G999D90') \"Valor\","
                       " O.ID_PECUARISTA \"Código\", E.NOME \"Pecuarista\", PR.DESCRICAO \"Propriedade\""
                       " FROM KORVEL_PEC.ORDEM_COMPRA_GADO O, KORVEL_PEC.PECUARISTA P, KORVEL_VEN.ENTIDADE E, KORVEL_PEC.PROPRIEDADE_RURAL PR"
                       " WHERE NVL(O.VALOR_TOTAL, 0) > 0 AND P.ID_PECUARISTA(+) = O.ID_PECUARISTA AND E.ID_ENTIDADE(+) = P.ID_ENTIDADE"
                       " AND PR.ID_PROPRIEDADE_RURAL(+) = O.ID_PROPRIEDADE_RURAL"
                       " AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO N WHERE N.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO"
                       " AND N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"
                       " ORDER BY O.DATA_EMISSAO DESC"),
        1, Variant(1), Variant(4), {{nota_entrada_detalhe_novo_ordens_local::kNota, MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value()}});
    if (!escolhido.IsNull()) {
        TQuery* q = qryOrdCompAnimais;
        // Insert fires AfterInsert, which sets the id and the invoice key, so the order is the one
        // field left to fill. The insert and the post run together inside the transaction.
        nota_entrada_detalhe_novo_ordens_local::gravaJa(q, [&] {
            q->Insert();
            q->FieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO"))->SetValue(escolhido);
            q->Post();
        });
    }
    // The value, property and breeder come from joined tables, so a new row shows them only after
    // the list is read again.
    reabre(qryOrdCompAnimais);
}

// Asks before deleting, and any answer other than yes leaves the link alone. Only the link row
// goes; the cattle order itself stays and can be picked again.
void TF_Nota_Entrada_Detalhe_Novo::btnExcluiOcClick(QObject*)
{
    if (!btnExcluiOc->Enabled() || !qryOrdCompAnimais->Active() || qryOrdCompAnimais->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Deseja excluir registro?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    TQuery* q = qryOrdCompAnimais;
    // Delete and write happen in one transaction, and the list is then reread from the database.
    nota_entrada_detalhe_novo_ordens_local::gravaJa(q, [q] { q->Delete(); });
    reabre(qryOrdCompAnimais);
}

// --- supply orders -------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::btnAdicionaOrdemAbastecimentoClick(QObject*)
{
    if (!btnAdicionaOrdemAbastecimento->Enabled())
        return;
    if (grd_OrdemAbastecimento->CanFocus())
        grd_OrdemAbastecimento->SetFocus();
    // Saved before the search, because the search uses the invoice's supplier and the update below
    // stores its key in the supply row.
    gravaCabecalho();
    // Offers supply orders of the invoice's supplier that are neither cancelled nor tied to an
    // invoice. One that is already linked therefore has to be removed from its invoice before it
    // shows up here.
    const Variant escolhido = pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #1754*/ A.CODIGO_ORDEM_ABASTECIMENTO \"Abastecimento\", A.ID_CTE_VIAGEM \"Viagem\", V.DATA_EMISSAO \"Data Emissão\""
                       " FROM KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO A, KORVEL_FIS.CTE_VIAGEM V"
                       " WHERE V.ID_CTE_VIAGEM(+) = A.ID_CTE_VIAGEM AND A.DATA_CANCELAMENTO IS NULL AND A.SEQUENCIAL_NOTA_ENTRADA IS NULL"
                       " AND A.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR ORDER BY A.CODIGO_ORDEM_ABASTECIMENTO"),
        1, Variant(1), Variant(1), {{QStringLiteral("CODIGO_FORNECEDOR"), MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}});
    if (escolhido.IsNull())
        return;
    try {
        // Linking means writing the invoice key into the supply row. The row is found by its order
        // code, which is the value the search returns.
        consulta({QStringLiteral("UPDATE KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO SET"), QStringLiteral("   SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                  QStringLiteral(" WHERE CODIGO_ORDEM_ABASTECIMENTO = :CODIGO_ORDEM_ABASTECIMENTO")},
                 {{nota_entrada_detalhe_novo_ordens_local::kNota, MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value()}, {QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO"), escolhido}})
            ->ExecSQL();
    } catch (...) {
        // On failure the list is reread so that it shows what the database really holds, and the
        // error then goes on to the caller.
        reabre(Q_OrdemAbastecimento);
        throw;
    }
    reabre(Q_OrdemAbastecimento);
}

// Removes the link by clearing the invoice key in the supply row. The supply order is not deleted,
// and if it is not cancelled it becomes available to the search again.
void TF_Nota_Entrada_Detalhe_Novo::btnExcluiOrdemAbastecimentoClick(QObject*)
{
    if (!btnExcluiOrdemAbastecimento->Enabled() || !Q_OrdemAbastecimento->Active() || Q_OrdemAbastecimento->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Deseja remover a Ordem de Abastecimento selecionada?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    try {
        // Here the row is found by its own id, which the list has loaded, and not by the order
        // code.
        consulta({QStringLiteral("UPDATE KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO SET SEQUENCIAL_NOTA_ENTRADA = NULL"),
                  QStringLiteral(" WHERE ID_CTE_VIAGEM_ABASTECIMENTO = :ID")},
                 {{QStringLiteral("ID"), Q_OrdemAbastecimento->FieldByName(QStringLiteral("ID_CTE_VIAGEM_ABASTECIMENTO"))->Value()}})
            ->ExecSQL();
    } catch (...) {
        reabre(Q_OrdemAbastecimento);
        throw;
    }
    reabre(Q_OrdemAbastecimento);
}

// --- commercial invoices of sales orders -----------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton4Click(QObject*)
{
    if (!b_add_invoice->Enabled())
        return;
    // The header is saved first so that the line, which is written on its own when posted, has a
    // stored invoice to belong to.
    gravaCabecalho();
    if (grd_Invoice->CanFocus())
        grd_Invoice->SetFocus();
    // Opened only if needed. Reopening on each click would throw away the user's position in the
    // list.
    if (!Q_NotaEntradaInvoice->Active())
        reabre(Q_NotaEntradaInvoice);
    // Starts an empty line with its keys set by AfterInsert. Nothing is written until the user
    // fills it in and it is posted.
    Q_NotaEntradaInvoice->Insert();
}

// Saves the header, then asks, and deletes the current line if the answer is yes. The write, the
// commit and the new total come from AfterDelete, so nothing more is done here.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton6Click(QObject*)
{
    if (!b_exclui_invoice->Enabled() || !Q_NotaEntradaInvoice->Active() || Q_NotaEntradaInvoice->IsEmpty())
        return;
    gravaCabecalho();
    if (MessageDlg(QStringLiteral("Deseja excluir registro?"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        Q_NotaEntradaInvoice->Delete();
}

void TF_Nota_Entrada_Detalhe_Novo::cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(QObject*)
{
    // The test for dsInsert lets the picker work on the very first line, when the list holds no
    // stored row yet.
    if (!Q_NotaEntradaInvoice->Active() || (Q_NotaEntradaInvoice->IsEmpty() && Q_NotaEntradaInvoice->State() != dsInsert))
        return;
    const Variant escolhido = pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #1754*/ OV.CODIGO_EMPRESA \"Empresa\", I.ID_INVOICE \"Código\", I.NUMERO_INVOICE \"Número Invoice\","
                       " OV.ID_ORDEM_VENDA \"Ordem de Venda\", OV.DESCRICAO \"Descrição\""
                       " FROM KORVEL_VEN.INVOICE I, KORVEL_VEN.ORDEM_VENDA OV WHERE OV.ID_ORDEM_VENDA(+) = I.ID_ORDEM_VENDA ORDER BY I.NUMERO_INVOICE"),
        2, Variant(1), Variant(3));
    if (escolhido.IsNull())
        return;
    // A line that is only being viewed must enter edit before its fields can be set.
    if (!emEdicao(Q_NotaEntradaInvoice))
        Q_NotaEntradaInvoice->Edit();
    Q_NotaEntradaInvoice->FieldByName(QStringLiteral("ID_INVOICE"))->SetValue(escolhido);
    // The query is closed, given the new id and opened again, since a parameter takes effect only
    // at opening.
    Q_Invoice->Close();
    Q_Invoice->ParamByName(QStringLiteral("id_invoice"))->SetValue(escolhido);
    Q_Invoice->Open();
    // These columns come from the joins and are not saved with the line. They are copied so the
    // grid shows the chosen invoice at once, before the list is read again.
    for (const char* c : {"NUMERO_INVOICE", "ID_ORDEM_VENDA", "DESCRICAO", "CODIGO_EMPRESA"})
        Q_NotaEntradaInvoice->FieldByName(QString::fromLatin1(c))->SetValue(Q_Invoice->FieldByName(QString::fromLatin1(c))->Value());
}

void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaInvoiceBeforePost(TDataSet* DataSet)
{
    if (!TabInvoice->TabVisible())
        return;
    if (!abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = :N"),
               QStringLiteral("   AND ID_INVOICE = :I AND ID_NOTA_ENTRADA_INVOICE <> :ID")},
              {{QStringLiteral("N"), MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value()},
               {QStringLiteral("I"), DataSet->FieldByName(QStringLiteral("ID_INVOICE"))->Value()},
               {QStringLiteral("ID"), DataSet->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_INVOICE"))->Value()}})
             ->IsEmpty()) {
        MessageDlg(QStringLiteral("Operação não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de Entrada !"),
                   mtWarning, {mbOK});
        // Unlike a refused purchase order, which stays in edit, this line is dropped. Abort then
        // stops the post that was under way.
        DataSet->Cancel();
        Abort();
    }
}

// Adds up the stored lines, keeps the sum in valor_total_invoice and warns if it is above the
// invoice's total. It runs on opening the list and after each line is posted or deleted.
void TF_Nota_Entrada_Detalhe_Novo::somaInvoices()
{
    TQuery* q = Q_NotaEntradaInvoice;
    double soma = 0;
    {
        // Always returns one row, even without lines: the count tells "no lines" apart from lines
        // that add up to zero.
        auto s = abre({QStringLiteral("SELECT /*PRG #1754*/ COUNT(*), NVL(SUM(VALOR), 0) FROM KORVEL_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = :N")},
                      {{QStringLiteral("N"), MainTable->FieldByName(nota_entrada_detalhe_novo_ordens_local::kNota)->Value()}});
        if (inteiro(s->Fields(0)) == 0 && q->IsEmpty()) {
            // Null stands for an invoice that is not split at all. If the table has no lines but
            // the grid still holds one, the total becomes 0 instead.
            valor_total_invoice = Variant();
            return;
        }
        soma = s->Fields(1)->AsFloat();
    }
    valor_total_invoice = Variant(soma);
    // A sum equal to the total passes: with a total of 1000.00, lines of 600.00 and 400.00 give no
    // message, while 600.00 and 400.01 do. The focus then goes to the grid, where the values can
    // be changed.
    if (soma > 0 && soma > MainTable->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat()) {
        MessageDlg(QStringLiteral("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! "), mtError, {mbOK});
        if (grd_Invoice->CanFocus())
            grd_Invoice->SetFocus();
    }
}

} // namespace korvel::invoices
