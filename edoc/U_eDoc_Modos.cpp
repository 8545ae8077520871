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

void TF_eDoc::setarFormaEmissaoNFe(int id_nota, int forma_emissao, const QString& justificativa)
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
        q.ParamByName(QStringLiteral("p_justificativa"))->SetAsString(retornaJustificativaContingencia());
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao setar a forma de Emissão para Contingência! ") + ExceptionMessage(e));
    }
}

void TF_eDoc::gravarFormaEmissaoNFe(TNFe& nfe)
{
    const TFormaEmissao f = retornaFormaEmissaoNFe();
    nfe.descricaoFormaEmissao = f.descricao;
    setarFormaEmissaoNFe(nfe.id_nota, f.codigo, retornaJustificativaContingencia());
}

void TF_eDoc::validarModo(const QString& retorno)
{
    const int p = delimitador.isEmpty() ? -1 : int(retorno.indexOf(delimitador));
    exibirLog((p < 0 ? retorno : retorno.mid(p + delimitador.size())).trimmed(), QColor(Qt::black));
}

void TF_eDoc::alterarModoNFe(const QString& modo)
{
    QString palavra = modo;
    if (modo == QLatin1String("FS-DA"))
        palavra = QStringLiteral("FSDA");
    else if (modo == QLatin1String("SVC-AN"))
        palavra = QStringLiteral("SVCAN");
    else if (modo == QLatin1String("SVC-RS"))
        palavra = QStringLiteral("SVCRS");
    try {
        RichProgresso->clear();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), QColor(Qt::black));
        const QString retorno = requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/modo") + montaConsulta({{QStringLiteral("Modo"), palavra}}));
        exibirLog(QStringLiteral("recuperando retorno ..."), QColor(Qt::black));
        validaException(retorno);
        // Only a reply that accepts the change counts as one: its first field reads "OK".
        const int p = delimitador.isEmpty() ? -1 : int(retorno.indexOf(delimitador));
        if ((p < 0 ? retorno : retorno.left(p)).trimmed().compare(QLatin1String("OK"), Qt::CaseInsensitive) != 0)
            throw Exception(txt::ModoNaoConfirmado + (retorno.trimmed().isEmpty() ? txt::RespostaVazia : semSegredos(retorno.trimmed())));
        validarModo(retorno);
        if (modo.toUpper() != QLatin1String("NORMAL")) {
            GroupBoxMotivoContingencia->SetVisible(true);
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo
                           + QStringLiteral("\rInforme o Motivo da Contingência."),
                       mtInformation, {mbOK});
        } else {
            GroupBoxMotivoContingencia->SetVisible(false);
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo, mtInformation, {mbOK});
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        const QString msg = semSegredos(ExceptionMessage(e));
        // The box sends the clerk to the red line, so the line is written.
        exibirLog(msg, QColor(Qt::red));
        MessageDlg(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r") + msg, mtError,
                   {mbOK});
        // The labels and the list show the manager's real mode again.
        consultarStatusNFe();
    }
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
