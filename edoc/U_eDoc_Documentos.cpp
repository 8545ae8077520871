// The papers of a billed invoice and the certificates of the selected invoices.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

void TF_eDoc::BtnCertificadosClick(QObject*)
{
    TQuery* selecao = selecionarNFe();
    verificaSelecaoAutorizada(selecao);
    // The sanitary-certificate and transit-guide dialog comes with a later version of the module.
    if (!selecao->IsEmpty())
        throw Exception(txt::NaoDisponivel);
}

void TF_eDoc::btnDocumentosClick(QObject*) { throw Exception(txt::NaoDisponivel); }

} // namespace korvel::edoc
