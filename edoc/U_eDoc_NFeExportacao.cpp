// The NF-e view's XML export and e-mail: one invoice's XML saved from the manager into a folder
// (the NFS-e page's through its own view), its e-mail to the recipient's billing addresses, and
// the resend of the marked invoices' e-mails and, when the parameters send them, their boletos'.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/boleto_printing/U_EdocImpressaoBoleto.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

void TVisaoNFe::enviarEmailNFe(const QString& chave, const QString& nome, const QString& numero, double entidade)
{
    f.enviarEmailDocumento({QStringLiteral("/ManagerAPIWeb/nfe/email"), QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero,
                          QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"),
                          QStringLiteral("Não  existe email cadastrado para destinatário: "), QStringLiteral(", nota :"),
                          QStringLiteral("! Nota: ")},
                         chave, nome, numero, entidade);
}

void TVisaoNFe::exportarXmlNFe(const QString& chave, const QString& pasta, double id_nota_fiscal)
{
    f.exibirLog(QStringLiteral("Recuperando XML"), QColor(Qt::black));
    try {
        if (f.abaNFSeAtiva()) {
            f.visaoNFSe->exportarXmlNFSe(pasta, id_nota_fiscal);
            return;
        }
        f.salvaXmlDoGerenciador(chave, pasta, QStringLiteral("/ManagerAPIWeb/nfe/xml") + f.montaConsulta({{QStringLiteral("ChaveNota"), chave}}));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        f.falhaNaExportacao(e);
    }
}

// The NF-e view's resend: the invoices' e-mails, then their boletos' when the parameters send them.
void TVisaoNFe::reenviarEmailNFe()
{
    verificaSelecaoReenviarEmail(f.selecionarNFe());
    if (MessageDlg(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"), mtConfirmation, {mbYes, mbNo}) == mrYes) {
        f.RichProgresso->clear();
        f.habilitaBotoes(false, false);
        gerenciaReenvioemails(f.selecionarNFe());
    }
    if (f.Q_Parametros->Active() && !f.Q_Parametros->IsEmpty()
        && f.Q_Parametros->FieldByName(QStringLiteral("ENVIAR_EMAIL_BOLETO"))->AsInteger() == 1
        && MessageDlg(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"), mtConfirmation, {mbYes, mbNo})
               == mrYes) {
        f.RichProgresso->clear();
        f.habilitaBotoes(false, false);
        f.gerarBoletosNotas(f.selecionarNFe(), opReenviar);
    }
}

void TVisaoNFe::gerenciaReenvioemails(TQuery* query)
{
    for (query->First(); !query->Eof(); query->Next())
        enviarEmailNFe(query->FieldByName(QStringLiteral("chave_acesso"))->AsString(),
                       query->FieldByName(QStringLiteral("nome_dest"))->AsString(),
                       query->FieldByName(QStringLiteral("numero_documento"))->AsString(),
                       query->FieldByName(QStringLiteral("id_entidade_dest"))->AsFloat());
}

} // namespace korvel::edoc
