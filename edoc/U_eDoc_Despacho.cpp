// The form's dispatchers: each button's routine runs the operation of the active view.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_NFSe.h"

#include "platform/core/exceptions.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

void TF_eDoc::enviarFacade()
{
    if (abaMDFeAtiva())
        visaoMDFe->enviarMDFeFacade(visaoMDFe->selecionarMDFe());
    else if (abaCTeAtiva())
        visaoCTe->enviarCTeFacade(visaoCTe->selecionarCTe());
    else if (abaNFSeAtiva())
        visaoNFSe->enviarNFSeFacade(visaoNFSe->selecionarNFSe());
    else
        enviarNFeFacade(selecionarNFe());
}

void TF_eDoc::consultarDocumentoPorChave(const QString& chave, TRetornoManager& retorno, double id)
{
    if (abaMDFeAtiva())
        visaoMDFe->consultarMDFe(chave, retorno, id);
    else if (abaCTeAtiva())
        visaoCTe->consultarCTePorChave(chave, retorno, id);
    else
        consultarNFePorChave(chave, retorno, id);
}

void TF_eDoc::resolverFacade()
{
    if (abaMDFeAtiva())
        visaoMDFe->resolverMDFeFacade(visaoMDFe->selecionarMDFe());
    else if (abaCTeAtiva())
        visaoCTe->resolverCTeFacade(visaoCTe->selecionarCTe());
    else if (abaNFSeAtiva())
        visaoNFSe->resolverNFSeFacade(visaoNFSe->selecionarNFSe());
    else
        resolverNFeFacade(selecionarNFe());
}

void TF_eDoc::consultarStatusFacade()
{
    if (codigoPais() == 5860)
        return;
    try {
        if (abaNFSeAtiva())
            visaoNFSe->atualizaStatusNFSe();
        else if (abaMDFeAtiva())
            visaoMDFe->consultarStatusMDFe();
        else if (abaCTeAtiva())
            visaoCTe->consultarStatusCTe();
        else
            consultarStatusNFe();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

void TF_eDoc::alterarModoFacade()
{
    if (abaCTeAtiva()) {
        visaoCTe->alterarModoCTe(retornaFormaEmissaoCTe().descricao);
        return;
    }
    if (abaMDFeAtiva()) {
        visaoMDFe->alterarModoMDFe(visaoMDFe->retornaModoMDFe().descricao);
        return;
    }
    alterarModoNFe(retornaFormaEmissaoNFe().descricao);
    HabilitarControleContingenciaEPEC(true);
}

void TF_eDoc::inutilizarFacade()
{
    if (abaMDFeAtiva()) {
        MessageDlg(QStringLiteral("Falta Desenvolver!"), mtWarning, {mbOK});
        return;
    }
    btnInutilizaClick(this);
}

} // namespace korvel::edoc
