#pragma once
// The record-edit protocol that both generations of record-edit forms share: the new and change
// calls, the read-only view, the close question and the save and delete in a transaction. The
// forms keep their own members of the same names; what differs between them is passed in.
#include "framework/bases/C_DetailGrid2.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <functional>

namespace korvel::framework {

// Runs one change of the table's current row in a transaction on its connection (an open one is
// joined and committed): `muda` changes the row, the cached updates are applied, the commit hook
// runs with `exclusao`, and the transaction commits; the cache is then emptied. After a failure the
// transaction rolls back, `desfaz` puts the row back, and the failure goes on.
void MudaEmTransacao(TQuery* table, const std::function<void()>& muda, const std::function<void(bool)>& OnCommit,
                     bool exclusao, const std::function<void()>& desfaz);

// Saves the form's current row: Post (when in edit or insert), then the transaction above; after
// a failure the row is back in edit.
template <class Form>
void GravaRegistro(Form& f)
{
    TQuery* t = f.MainTable;
    MudaEmTransacao(
        t,
        [t] {
            if (t->State() == dsEdit || t->State() == dsInsert)
                t->Post();
        },
        f.OnCommit, false, [&f] { f.Altera(); });
}

// Deletes the current row of MTable; after a failure every cached change is discarded.
template <class Form>
void ExcluiRegistroCorrente(Form& f, TQuery* MTable)
{
    f.MainTable = MTable;
    TQuery* t = f.MainTable;
    MudaEmTransacao(t, [t] { t->Delete(); }, f.OnCommit, true, [&f] { f.Cancela(); });
}

// A row still in edit or insert when the form closes is dropped.
inline void CancelaPendente(TQuery* table)
{
    if (table->State() == dsEdit || table->State() == dsInsert)
        table->Cancel();
}

// NovoRegistro once the rights are read: undo a read-only view, insert, show, drop what was not saved.
template <class Form>
void NovoRegistroProtocolo(Form& f, TQuery* MTable)
{
    RestauraObjetos(&f, f.SavedObjects, f.SavedObjectsCount);
    f.SavedObjectsCount = 0;
    f.MainTable = MTable;
    f.SaveObjectsNow = false;
    f.Novo();
    f.ShowModal();
    CancelaPendente(f.MainTable);
}

// AlteraRegistro once the rights are read: without the update right the read-only view is built
// when the form is next activated.
template <class Form>
void AlteraRegistroProtocolo(Form& f)
{
    if (!f.OnShow && !f.SavedObjects.empty() && f.SavedObjects[0].OnShow)
        f.OnShow = f.SavedObjects[0].OnShow;
    f.SaveObjectsNow = f.NO_Update;
    f.Altera();
    f.ShowModal();
    CancelaPendente(f.MainTable);
}

// The read-only view, built at the activation AlteraRegistro asked for: the show handler is set
// aside and every control but the close button and item is locked.
template <class Form>
void MontaVistaSomenteLeitura(Form& f)
{
    if (!f.SaveObjectsNow)
        return;
    if (!f.isVisible())
        f.Show();
    f.raise();
    if (f.SavedObjects.empty())
        f.SavedObjects.resize(1);
    f.SavedObjects[0] = TSavedObject();
    f.SavedObjects[0].OnShow = f.OnShow;
    f.OnShow = nullptr;
    GravaObjetosSomenteLeitura(&f, f.SavedObjects, f.SavedObjectsCount, f.B_Sair, f.Sair1);
    f.SaveObjectsNow = false;
}

// ConsultaRegistro: the row shown with saving and new records switched off. Afterwards the four
// controls are enabled again, or, with devolveEstado, each gets back the state it had.
template <class Form>
void ConsultaRegistroProtocolo(Form& f, TQuery* MTable, bool devolveEstado)
{
    f.MainTable = MTable;
    const bool grava = f.B_Grava->Enabled(), novo = f.B_Novo->Enabled(), grava1 = f.Grava1->Enabled(), novo1 = f.Novo1->Enabled();
    f.B_Grava->SetEnabled(false);
    f.B_Novo->SetEnabled(false);
    f.Grava1->SetEnabled(false);
    f.Novo1->SetEnabled(false);
    f.ShowModal();
    f.B_Grava->SetEnabled(!devolveEstado || grava);
    f.B_Novo->SetEnabled(!devolveEstado || novo);
    f.Grava1->SetEnabled(!devolveEstado || grava1);
    f.Novo1->SetEnabled(!devolveEstado || novo1);
}

// B_Novo: save, start the next new row, and let the derived form prepare it as when it was shown.
template <class Form>
void GravaEInsere(Form& f, QObject* Sender)
{
    f.Grava();
    f.Novo();
    if (f.OnShow)
        f.OnShow(Sender);
}

// The close question on unsaved changes: Yes saves (a failing save keeps the form open), No
// discards the cached updates, Cancel keeps the form open.
template <class Form>
void PerguntaAoFechar(Form& f, const QString& pergunta, ui::TCloseAction& Action)
{
    if (!f.MainTable || f.NO_Update || !f.MainTable->CachedUpdates())
        return;
    if (!f.MainTable->UpdatesPending() && !RegistroAlteradoBase(f.MainTable))
        return;
    const int answer = ui::MessageDlg(pergunta, ui::mtConfirmation, {ui::mbYes, ui::mbNo, ui::mbCancel});
    if (answer == ui::mrYes)
        f.Grava();
    else if (answer == ui::mrNo)
        f.Cancela();
    else
        Action = ui::caNone;
}

} // namespace korvel::framework
