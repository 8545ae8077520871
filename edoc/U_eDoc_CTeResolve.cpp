// The CT-e's resolve, service status and emission mode, each behind the dispatcher its button
// calls for every view, and the consult of a cancelled CT-e's event XML.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {




} // namespace

void TVisaoCTe::resolverCTeFacade(TQuery* selecao)
{
    try {
        f.RichProgresso->clear();
        if (f.retornaFormaEmissaoCTe().codigo != 1) {
            MessageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), mtWarning, {mbOK});
            return;
        }
        if (!validarSelecaoCTe(QStringLiteral("R")))
            return;
        if (!selecao->IsEmpty())
            consultarStatusCTe();
        QList<QPair<double, QString>> documentos;
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            documentos.append({selecao->FieldByName(QStringLiteral("id_cte"))->AsFloat(),
                               selecao->FieldByName(QStringLiteral("chave_acesso"))->AsString()});
        for (const auto& [id, chave] : documentos) {
            TRetornoManager r;
            resolverCTe(id, chave, r);
            f.exibirLog(QString(), QColor(Qt::black));
        }
        processarAposOperacaoCTe(selecao, true);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        remarcarSelecaoCTe(selecao);
        f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

void TVisaoCTe::resolverCTe(double id_cte, const QString& chave, TRetornoManager& retorno)
{
    try {
        f.exibirLog(QStringLiteral("Consultando CTe ..."), QColor(Qt::black));
        consultarCTePorChave(chave, retorno, id_cte);
        const QString s = retorno.situacao;
        if (s == QLatin1String("P") || s.isEmpty() || s == QLatin1String("REGISTRADA") || s == QLatin1String("ENVIADA")
            || s == QLatin1String("REJEITADA")) {
            f.exibirLog(QStringLiteral("Setando parâmetros ..."), QColor(Qt::black));
            f.exibirLog(QStringLiteral("Resolvendo CTe..."), QColor(Qt::black));
            QString resposta;
            QString falha;
            bool falhou = false;
            bool paralisado = false;
            try {
                resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/cte/resolve"), {{QStringLiteral("chaveNota"), chave}});
                paralisado = f.verificaServicoParalisado(resposta);
                if (!paralisado)
                    f.validaException(resposta);
            } catch (const std::exception& e) {
                falhou = true;
                falha = ExceptionMessage(e);
            }
            if (paralisado || falhou) {
                // A paralysed authority or a manager error sends the CT-e back to typing,
                // discarded at the manager unless the manager does not know it.
                if (!falha.contains(QLatin1String("EspdManCTeHandleNotFoundException")))
                    descartarCTe(chave);
                setarSituacaoCTeDigitacao(id_cte);
                if (paralisado)
                    return;
                throw Exception(falha);
            }
            f.aplicarRegrasContingencia(id_cte, chave, retorno, true, QString(), resposta);
        } else if (retorno.descricaoRetorno.isEmpty()) {
            retorno.descricaoRetorno = QStringLiteral("CTe Resolvido, faça as correções e transmita novamente");
        }
        f.exibirLog(QStringLiteral("Processando retorno..."), QColor(Qt::black));
        tratarRetornoCTe(retorno, true);
        exibirResultadoCTe(retorno);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

void TVisaoCTe::consultarStatusCTe()
{
    f.consultarStatusServico(QStringLiteral("/ManagerAPIWeb/cte/status"), [this](const QString& r) { interpretarStatusCTe(r); });
}

void TVisaoCTe::interpretarStatusCTe(const QString& retorno)
{
    QString s = depoisDe(retorno, QStringLiteral("AMBIENTE="));
    f.lblAmbiente->SetCaption(limpaStatus(antesDe(s, QStringLiteral("MODOATUAL"))));
    s = depoisDe(s, QStringLiteral("MODOATUAL="));
    const QString inicio = s.left(10).toUpper();
    QString palavra;
    if (inicio.contains(QLatin1String("NORMAL")))
        palavra = s.left(6).trimmed();
    else if (inicio.contains(QLatin1String("FSDA")))
        palavra = s.left(4).trimmed();
    else if (inicio.contains(QLatin1String("SVCRS")) || inicio.contains(QLatin1String("SVCSP")))
        palavra = s.left(5).trimmed();
    // The manager writes the mode in its own spelling; only that spelling moves the list.
    static const QStringList modos = {QStringLiteral("Normal"), QStringLiteral("FSDA"), QStringLiteral("SVCRS"), QStringLiteral("SVCSP")};
    const int indice = int(modos.indexOf(palavra));
    if (indice >= 0)
        f.comboModo->SetItemIndex(indice);
    f.GroupBoxMotivoContingencia->SetVisible(f.comboModo->ItemIndex() == 1);
    s = depoisDe(s, QStringLiteral("SCAN="));
    f.lblScan->SetCaption(limpaStatus(antesDe(s, QStringLiteral("NORMAL="))));
    s = depoisDe(s, QStringLiteral("NORMAL="));
    f.lblSefaz->SetCaption(limpaStatus(antesDe(s, QStringLiteral("[Estatística]"))));
}

void TVisaoCTe::alterarModoCTe(const QString& modo)
{
    try {
        f.RichProgresso->clear();
        f.exibirLog(QStringLiteral("Solicitando alteração de modo ..."), QColor(Qt::black));
        QString palavra = modo;
        palavra.remove(QLatin1Char('-'));
        const QString retorno = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/cte/modo") + f.montaConsulta({{QStringLiteral("Modo"), palavra.trimmed()}}));
        f.exibirLog(QStringLiteral("recuperando retorno ..."), QColor(Qt::black));
        f.validaException(retorno);
        f.validarModo(retorno);
        if (f.comboModo->ItemIndex() != 1)
            consultarStatusCTe();
        if (modo.toUpper() != QLatin1String("FS-DA")) {
            f.GroupBoxMotivoContingencia->SetVisible(false);
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo, mtInformation, {mbOK});
        } else {
            f.GroupBoxMotivoContingencia->SetVisible(true);
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo
                           + QStringLiteral("\rInforme o Motivo da Contingência."),
                       mtInformation, {mbOK});
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                       + f.semSegredos(ExceptionMessage(e)),
                   mtError, {mbOK});
    }
}

void TVisaoCTe::consultarXMLCancelamentoCTe(const QString& chave, QString& xml)
{
    try {
        const QString retorno = f.requisicaoGet(
            QStringLiteral("/ManagerAPIWeb/cte/consulta?limite=1&Campos=xmlctecancelamento&Visao=TspdCTe&Filtro=chave=") + CodificaURL(chave));
        f.validaException(retorno);
        xml = f.extrairXMLEventoCTe(retorno);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
    }
}

} // namespace korvel::edoc
