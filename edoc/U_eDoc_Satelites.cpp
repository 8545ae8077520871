// The manager's satellite dialogs, each created for one use with the manager as owner, shown
// modally and released when it closes.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_Inutilizacao_eDoc.h"

#include "platform/core/exceptions.h"
#include "platform/ui/forms.h"

namespace korvel::edoc {

void TF_eDoc::btnInutilizaClick(QObject*)
{
    // The CT-e ranges are disabled with the issuing carrier's dialog, which comes later.
    if (abaCTeAtiva())
        throw Exception(txt::NaoDisponivel);
    auto* dialogo = ui::CreateForm<TF_Inutilizacao_eDoc>(this, this);
    struct Libera {
        TF_Inutilizacao_eDoc* d;
        ~Libera() { d->Free(); }
    } libera{dialogo};
    dialogo->setarTipoInutilizacao(abaNFSeAtiva() ? 1 : 0);
    dialogo->ShowModal();
}

} // namespace korvel::edoc
