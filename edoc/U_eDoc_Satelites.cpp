// The manager's satellite dialogs, each created for one use with the manager as owner, shown
// modally and released when it closes.
#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocContingenciaEPEC.h"

#include "platform/core/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

void TF_eDoc::btnContingenciaClick(QObject*)
{
    if (comboModo->Text().toUpper() != QLatin1String("NORMAL")) {
        ui::MessageDlg(QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    auto* dialogo = ui::CreateForm<TF_eDocContingenciaEPEC>(this, this);
    struct Libera {
        TF_eDocContingenciaEPEC* d;
        ~Libera() { d->Free(); }
    } libera{dialogo};
    dialogo->ShowModal();
}

} // namespace korvel::edoc
