// The emission mode the clerk chooses: the CT-e mode list and its reading, the recording of the
// chosen mode on an NF-e, the mode combo's close-up with the NF-e mode change at the manager,
// and the logging of the manager's reply to it.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

void TF_eDoc::carregarModosCTe()
{
    comboModo->clear();
    comboModo->SetItems({QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-RS"), QStringLiteral("SVC-SP")});
    comboModo->SetItemIndex(0);
    if (!vPermiteContigenciaFSDA)
        desabilitaItemCombo(comboModo, 1, true);
}

TFormaEmissao TF_eDoc::retornaFormaEmissaoCTe() const
{
    TFormaEmissao f;
    switch (comboModo->ItemIndex()) {
    case 1: f.codigo = 5; f.descricao = QStringLiteral("FS-DA"); break;
    case 2: f.codigo = 7; f.descricao = QStringLiteral("SVC-RS"); break;
    case 3: f.codigo = 8; f.descricao = QStringLiteral("SVC-SP"); break;
    default: break;
    }
    return f;
}

void TF_eDoc::validarModo(const QString& retorno)
{
    const int p = delimitador.isEmpty() ? -1 : int(retorno.indexOf(delimitador));
    exibirLog((p < 0 ? retorno : retorno.mid(p + delimitador.size())).trimmed(), QColor(Qt::black));
}

void TF_eDoc::comboModoCloseUp(QObject*)
{
    // The MDF-e list's second item is its contingency, not FS-DA.
    if (!abaMDFeAtiva() && !vPermiteContigenciaFSDA && comboModo->ItemIndex() == 1) {
        comboModo->SetItemIndex(0);
        MessageDlg(txt::FsdaDesabilitado, mtWarning, {mbOK});
        Abort();
    }
    if (MessageDlg(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    alterarModoFacade();
}

} // namespace korvel::edoc
