// The NF-e view's service status and emission mode: the manager's status read into the form's
// labels and mode list, the mode changed at the manager, and the chosen mode recorded on an NF-e.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"

namespace korvel::edoc {

using namespace korvel::ui;

void TVisaoNFe::consultarStatusNFe()
{
    const QString modo = f.retornaFormaEmissaoNFe().descricao;
    if (f.codigoPais() == 5860 || !f.btnAtualizaStatus->Enabled() || modo == QLatin1String("FS-DA") || modo == QLatin1String("EPEC"))
        return;
    try {
        f.btnAtualizaStatus->SetEnabled(false);
        f.exibirLog(QStringLiteral("Consultando Status do Serviço..."), QColor(Qt::black));
        const QString retorno = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        if (f.TrataCertificadoVencido(retorno)) {
            // The panel hid the buttons' area; the status button stays off until the cool-down.
            f.btnAtualizaStatus->SetEnabled(false);
            return;
        }
        f.carregarModosNFe();
        QString atual;
        f.validarStatus(retorno, atual);
        if (atual != QLatin1String("EPEC")) {
            f.validaException(retorno);
            f.TimerAtualizaStatus->SetEnabled(false);
            f.TimerAtualizaStatus->SetEnabled(true);
        } else {
            f.TimerAtualizaStatus->SetEnabled(false);
        }
        f.RichProgresso->clear();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // A failed request still lets the clerk ask again after the cool-down.
        f.TimerAtualizaStatus->SetEnabled(false);
        f.TimerAtualizaStatus->SetEnabled(true);
        throw Exception(f.semSegredos(ExceptionMessage(e)));
    }
}

void TVisaoNFe::setarFormaEmissaoNFe(int id_nota, int forma_emissao, const QString& justificativa)
{
    // The justification bound is always the one chosen on the form.
    Q_UNUSED(justificativa);
    try {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("BEGIN\n"
                                       "  KORVEL_NFE.pkg_nota_fiscal.setarformaemissao(:p_id_nota, :p_forma_emissao, :p_justificativa);\n"
                                       "  COMMIT;\n"
                                       "END;"));
        q.ParamByName(QStringLiteral("p_id_nota"))->SetAsInteger(id_nota);
        q.ParamByName(QStringLiteral("p_forma_emissao"))->SetAsInteger(forma_emissao);
        q.ParamByName(QStringLiteral("p_justificativa"))->SetAsString(f.retornaJustificativaContingencia());
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao setar a forma de Emissão para Contingência! ") + ExceptionMessage(e));
    }
}

void TVisaoNFe::gravarFormaEmissaoNFe(TNFe& nfe)
{
    const TFormaEmissao forma = f.retornaFormaEmissaoNFe();
    nfe.descricaoFormaEmissao = forma.descricao;
    setarFormaEmissaoNFe(nfe.id_nota, forma.codigo, f.retornaJustificativaContingencia());
}

void TVisaoNFe::alterarModoNFe(const QString& modo)
{
    QString palavra = modo;
    if (modo == QLatin1String("FS-DA"))
        palavra = QStringLiteral("FSDA");
    else if (modo == QLatin1String("SVC-AN"))
        palavra = QStringLiteral("SVCAN");
    else if (modo == QLatin1String("SVC-RS"))
        palavra = QStringLiteral("SVCRS");
    try {
        f.RichProgresso->clear();
        f.exibirLog(QStringLiteral("Solicitando alteração de modo ..."), QColor(Qt::black));
        const QString retorno = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/modo") + f.montaConsulta({{QStringLiteral("Modo"), palavra}}));
        f.exibirLog(QStringLiteral("recuperando retorno ..."), QColor(Qt::black));
        f.validaException(retorno);
        // Only a reply that accepts the change counts as one: its first field reads "OK".
        const int p = f.delimitador.isEmpty() ? -1 : int(retorno.indexOf(f.delimitador));
        if ((p < 0 ? retorno : retorno.left(p)).trimmed().compare(QLatin1String("OK"), Qt::CaseInsensitive) != 0)
            throw Exception(txt::ModoNaoConfirmado + (retorno.trimmed().isEmpty() ? txt::RespostaVazia : f.semSegredos(retorno.trimmed())));
        f.validarModo(retorno);
        if (modo.toUpper() != QLatin1String("NORMAL")) {
            f.GroupBoxMotivoContingencia->SetVisible(true);
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo
                           + QStringLiteral("\rInforme o Motivo da Contingência."),
                       mtInformation, {mbOK});
        } else {
            f.GroupBoxMotivoContingencia->SetVisible(false);
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo, mtInformation, {mbOK});
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        const QString msg = f.semSegredos(ExceptionMessage(e));
        // The box sends the clerk to the red line, so the line is written.
        f.exibirLog(msg, QColor(Qt::red));
        MessageDlg(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r") + msg, mtError,
                   {mbOK});
        // The labels and the list show the manager's real mode again.
        consultarStatusNFe();
    }
}

} // namespace korvel::edoc
