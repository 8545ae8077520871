// The observations buttons of the invoice views and the editor they open.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"

#include "edoc/dialogs/U_eDocObservacao.h"

#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/forms.h"

namespace korvel::edoc {

using namespace korvel::ui;

void TF_eDoc::btnObservacoesRomaneioClick(QObject*) { observacoes(); }

void TF_eDoc::btnObservacoesCompraGadoClick(QObject*) { observacoes(); }

void TF_eDoc::observacoes()
{
    visaoNFe->verificaSelecaoObservacoes(selecionarNFe());
    TQuery* selecao = selecionarNFe();
    abreObservacoes(QStringLiteral("ID_NOTA_FISCAL"), selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    mostraObservacoes();
}

void TF_eDoc::abreObservacoes(const QString& parametro, double id)
{
    Q_Observacoes->Close();
    // The incoming and the outgoing branch each name the invoice: every parameter of that name gets
    // its id, or an outgoing invoice's text would be read with a null key. Other kinds' keys stay null.
    TParams& params = Q_Observacoes->Params();
    for (int i = 0; i < params.Count(); ++i) {
        TParam* p = params[i];
        if (p->Name().compare(parametro, Qt::CaseInsensitive) == 0) {
            p->SetAsFloat(id);
        } else {
            p->SetDataType(ftFloat);
            p->Clear();
        }
        p->SetBound(true);
    }
    // The editor's typing is held in the query's cache, never applied: the editor writes the text itself.
    Q_Observacoes->SetCachedUpdates(true);
    Q_Observacoes->Open();
}

void TF_eDoc::mostraObservacoes()
{
    if (!DS_Observacoes) {
        DS_Observacoes = new TDataSource(this);
        DS_Observacoes->setObjectName(QStringLiteral("DS_Observacoes"));
        DS_Observacoes->SetDataSet(Q_Observacoes);
    }
    auto* editor = CreateForm<TF_eDocObservacao>(this, this);
    try {
        editor->ShowModal();
    } catch (...) {
        editor->Free();
        throw;
    }
    editor->Free();
}

} // namespace korvel::edoc
