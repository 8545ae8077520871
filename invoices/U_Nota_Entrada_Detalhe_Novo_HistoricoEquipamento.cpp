// The equipment history of an invoice: the assets its purchases served, each with an observation,
// listed on their tab and kept through the equipment-history dialog.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

// Sets up and runs the equipment history of one invoice: configuraHistoricoEquipamento gives
// Q_HistoricoEquip its statements, grid columns, menu and events, so it has to run before the
// clicks below can work. The add, change and delete clicks tie the shared dialog to this form with
// Liga(this) and hand it the dataset. An inserted row takes its invoice and key in the
// after-insert event. The before-post event then refuses an asset that does not meet the invoice's
// own condition.
void TF_Nota_Entrada_Detalhe_Novo::configuraHistoricoEquipamento()
{
    // The outer join keeps a history row whose ID_BEM finds no asset, with code and description
    // empty. OBSERVACAO is a display copy of the observation, cut or padded to 50 characters for
    // the grid, and the update statements below do not write it.
    Q_HistoricoEquip->SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1754*/ B.DESCRICAO, H.ID_HISTORICO_NOTA_EQUIPAMENTO, H.ID_BEM, H.SEQUENCIAL_NOTA_ENTRADA, H.OBSERVACOES,\n"
        "       B.CODIGO_BEM, RPAD(H.OBSERVACOES, 50) OBSERVACAO\n"
        "  FROM KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO H, KORVEL_FIS.BEM B\n"
        " WHERE H.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND B.ID_BEM(+) = H.ID_BEM\n"
        " ORDER BY H.ID_HISTORICO_NOTA_EQUIPAMENTO"));
    // The row is found by the key as it was read, and the invoice is left out of the SET list, so
    // a change cannot move a history row to another invoice.
    Upd_HistoricoEquip->ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1754*/ KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO SET ID_BEM = :ID_BEM, OBSERVACOES = :OBSERVACOES"
        " WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO"));
    // The key and the invoice bound here are the ones Q_HistoricoEquipAfterInsert puts in the row.
    Upd_HistoricoEquip->InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO (ID_HISTORICO_NOTA_EQUIPAMENTO, ID_BEM, SEQUENCIAL_NOTA_ENTRADA, OBSERVACOES)"
        " VALUES (:ID_HISTORICO_NOTA_EQUIPAMENTO, :ID_BEM, :SEQUENCIAL_NOTA_ENTRADA, :OBSERVACOES)"));
    Upd_HistoricoEquip->DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO"));

    struct C {
        const char* campo;
        const char* titulo;
        int largura;
    };
    int i = 0;
    for (const C& c : {C{"CODIGO_BEM", "Bem", 80}, C{"DESCRICAO", "Descrição", 280}, C{"OBSERVACAO", "Observação", 400}}) {
        // Columns the view already has are reused by position and the rest are created. With one
        // column present, index 0 is rebound to CODIGO_BEM and two new ones are made, so running
        // this again adds no duplicates.
        TcxGridColumn* col = i < view_HistoricoEquip->ColumnCount() ? view_HistoricoEquip->Columns(i)
                                                                    : view_HistoricoEquip->CreateColumn(QStringLiteral("view_HistoricoEquip") + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
        col->SetVisible(true);
        ++i;
    }
    // Here i stands at 3, the number of columns configured above; whatever the view holds beyond
    // them is hidden, not removed.
    for (; i < view_HistoricoEquip->ColumnCount(); ++i)
        view_HistoricoEquip->Columns(i)->SetVisible(false);

    auto* menu = new TPopupMenu(this, QStringLiteral("PopupMenu9"));
    TMenuItem* adiciona = menu->Add(QStringLiteral("MenuItem6"), QStringLiteral("Adiciona"));
    TMenuItem* modifica = menu->Add(QStringLiteral("MenuItem7"), QStringLiteral("Modifica"));
    TMenuItem* exclui = menu->Add(QStringLiteral("MenuItem8"), QStringLiteral("Exclui"));
    grd_HistoricoEquip->SetPopupMenu(menu);
    // Buttons and menu items call the same handlers directly, which is why each handler tests its
    // button's Enabled itself.
    b_add_historico->OnClick = [this](QObject* s) { b_AdicionaHistoricoClick(s); };
    b_modifica_historico->OnClick = [this](QObject* s) { b_ModificaHistClick(s); };
    b_exclui_historico->OnClick = [this](QObject* s) { b_ExcluiHistoricoClick(s); };
    adiciona->OnClick = [this](QObject* s) { b_AdicionaHistoricoClick(s); };
    modifica->OnClick = [this](QObject* s) { b_ModificaHistClick(s); };
    exclui->OnClick = [this](QObject* s) { b_ExcluiHistoricoClick(s); };
    view_HistoricoEquip->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) {
        if (b_modifica_historico->Enabled())
            b_ModificaHistClick(b_modifica_historico);
    };
    Q_HistoricoEquip->AfterInsert = [this](TDataSet* d) { Q_HistoricoEquipAfterInsert(d); };
    Q_HistoricoEquip->BeforePost = [this](TDataSet* d) { Q_HistoricoEquipBeforePost(d); };
}

void TF_Nota_Entrada_Detalhe_Novo::b_AdicionaHistoricoClick(QObject*)
{
    if (!b_add_historico->Enabled())
        return;
    // The header is stored first because the after-insert event copies SEQUENCIAL_NOTA_ENTRADA
    // from MainTable into the new row.
    gravaCabecalho();
    // The tab opens its list when it is entered; a list still closed is opened here.
    if (!Q_HistoricoEquip->Active())
        reabre(Q_HistoricoEquip);
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->Liga(this);
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->NovoRegistro(Q_HistoricoEquip);
}

void TF_Nota_Entrada_Detalhe_Novo::b_ModificaHistClick(QObject*)
{
    // A closed or empty list has no current row to hand to the dialog.
    if (!b_modifica_historico->Enabled() || !Q_HistoricoEquip->Active() || Q_HistoricoEquip->IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->Liga(this);
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->AlteraRegistro(Q_HistoricoEquip);
    // Reading the list again brings the code and description of a newly chosen asset, which come
    // from the join and not from the edited row.
    reabre(Q_HistoricoEquip);
}

void TF_Nota_Entrada_Detalhe_Novo::b_ExcluiHistoricoClick(QObject*)
{
    if (!b_exclui_historico->Enabled() || !Q_HistoricoEquip->Active() || Q_HistoricoEquip->IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->Liga(this);
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->ExcluiRegistro(Q_HistoricoEquip);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_HistoricoEquipAfterInsert(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    // The key is drawn when the row is inserted, so a cancelled insert leaves a gap in the
    // sequence.
    DataSet->FieldByName(QStringLiteral("ID_HISTORICO_NOTA_EQUIPAMENTO"))
        ->SetValue(Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_HISTORICO_NOTA_EQUIPAMENTO"))));
}

void TF_Nota_Entrada_Detalhe_Novo::Q_HistoricoEquipBeforePost(TDataSet* DataSet)
{
    // The text returned by BensDaNota is joined straight after the AND, so it has to remain a
    // condition that fits this WHERE clause and its alias B. The asset and the invoice are bound
    // as parameters.
    auto b = abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_FIS.BEM B WHERE B.ID_BEM = :ID_BEM AND ")
                       + TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::BensDaNota()},
                  {{QStringLiteral("ID_BEM"), DataSet->FieldByName(QStringLiteral("ID_BEM"))->Value()},
                   {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
    // No row means that the asset fails the condition. The Abort comes last because it leaves by a
    // silent exception, which stops the post after the message is shown and the field has the
    // focus.
    if (b->IsEmpty()) {
        MessageDlg(QStringLiteral("Bem Inválido! Não existe lançamentos para o mesmo nesta nota !"), mtInformation, {mbOK});
        TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo* d = F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo;
        if (d && d->DBEdit4->CanFocus())
            d->DBEdit4->SetFocus();
        Abort();
    }
    // OBSERVACAO is computed by the query, so it is refreshed by hand here for the grid to follow
    // the text being posted.
    DataSet->FieldByName(QStringLiteral("OBSERVACAO"))->SetAsString(DataSet->FieldByName(QStringLiteral("OBSERVACOES"))->AsString().left(40));
}

} // namespace korvel::invoices
