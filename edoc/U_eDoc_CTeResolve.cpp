// The CT-e's resolve, service status and emission mode, each behind the dispatcher its button
// calls for every view, and the consult of a cancelled CT-e's event XML.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/U_eDoc_VisaoTransporte.h"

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

// Hands the CT-e's own steps to the resolve routine for transport documents. The selection is
// checked as 'R', so it must consist of closed CT-e in 'P'.
void TVisaoCTe::resolverCTeFacade(TQuery* selecao)
{
    TResolveLote r;
    // Given as a function and not as a value, so the mode is read when asked for, which may be
    // after the status consult moved the list.
    r.codigoModo = [this] { return f.retornaFormaEmissaoCTe().codigo; };
    r.validarSelecao = [this] { return validarSelecaoCTe(QStringLiteral("R")); };
    r.consultarStatus = [this] { consultarStatusCTe(); };
    r.campoId = QStringLiteral("id_cte");
    r.campoChave = QStringLiteral("chave_acesso");
    // The result object lives for one CT-e and is dropped afterwards; resolverCTe has already
    // stored and shown what it held.
    r.resolver = [this](double id, const QString& chave) {
        TRetornoManager retorno;
        resolverCTe(id, chave, retorno);
    };
    r.aposSucesso = [this, selecao] { processarAposOperacaoCTe(selecao, true); };
    r.aposFalha = [this, selecao] { remarcarSelecaoCTe(selecao); };
    r.mensagem = [](const QString& m) { return m; };
    resolverLoteTransporte(f, selecao, r);
}

// Resolves one CT-e by filling the shared routine's steps with the CT-e's path, consult and
// settlement.
void TVisaoCTe::resolverCTe(double id_cte, const QString& chave, TRetornoManager& retorno)
{
    TResolveDocumento r;
    r.documento = QStringLiteral("CTe");
    r.caminho = QStringLiteral("/ManagerAPIWeb/cte/resolve");
    r.consultar = [this](const QString& c, TRetornoManager& ret, double id) { consultarCTePorChave(c, ret, id); };
    r.paralisado = [this](const QString& resposta) { return f.verificaServicoParalisado(resposta); };
    // Goes back to 'D', with a discard at the manager first if asked. If the discard throws, the
    // state is left as it was.
    r.desfazer = [this](double id, const QString& c, bool descartar) {
        if (descartar)
            descartarCTe(c);
        setarSituacaoCTeDigitacao(id);
    };
    // True here, unlike in the send: a CT-e the manager still has as 'D' is discarded there and
    // reopened for a new send.
    r.tratarRetorno = [this](TRetornoManager& ret) { tratarRetornoCTe(ret, true); };
    r.exibirResultado = [this](const TRetornoManager& ret) { exibirResultadoCTe(ret); };
    r.mensagem = [](const QString& m) { return m; };
    resolverDocumentoTransporte(f, r, id_cte, chave, retorno);
}

void TVisaoCTe::consultarStatusCTe()
{
    f.consultarStatusServico(QStringLiteral("/ManagerAPIWeb/cte/status"), [this](const QString& r) { interpretarStatusCTe(r); });
}

// Reads the status text from left to right, each step cutting from the rest the last one left. The
// order AMBIENTE, MODOATUAL, SCAN, NORMAL therefore has to follow the order in the reply.
void TVisaoCTe::interpretarStatusCTe(const QString& retorno)
{
    QString s = depoisDe(retorno, QStringLiteral("AMBIENTE="));
    f.lblAmbiente->SetCaption(limpaStatus(antesDe(s, QStringLiteral("MODOATUAL"))));
    s = depoisDe(s, QStringLiteral("MODOATUAL="));
    // The mode is recognised in capitals within the first ten characters, but the word itself is
    // cut from the text as it came, so its spelling still counts in the lookup below.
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
    // The position in this list is used as the index in comboModo, so both must keep the same
    // order. "SVCRS" gives 2; a word not listed gives -1 and leaves the combo alone.
    const int indice = int(modos.indexOf(palavra));
    if (indice >= 0)
        f.comboModo->SetItemIndex(indice);
    // Index 1 is FSDA, the mode that needs a written reason.
    f.GroupBoxMotivoContingencia->SetVisible(f.comboModo->ItemIndex() == 1);
    s = depoisDe(s, QStringLiteral("SCAN="));
    f.lblScan->SetCaption(limpaStatus(antesDe(s, QStringLiteral("NORMAL="))));
    s = depoisDe(s, QStringLiteral("NORMAL="));
    f.lblSefaz->SetCaption(limpaStatus(antesDe(s, QStringLiteral("[Estatística]"))));
}

// Asks the manager to change the mode, then adapts the screen. Errors other than EAbort end in a
// message box, so the caller does not learn of them.
void TVisaoCTe::alterarModoCTe(const QString& modo)
{
    try {
        f.RichProgresso->clear();
        f.exibirLog(QStringLiteral("Solicitando alteração de modo ..."), QColor(Qt::black));
        // The manager gets the mode without its hyphen, "FS-DA" as "FSDA". The original text is
        // kept for the comparison and the messages below.
        QString palavra = modo;
        palavra.remove(QLatin1Char('-'));
        const QString retorno = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/cte/modo") + f.montaConsulta({{QStringLiteral("Modo"), palavra.trimmed()}}));
        f.exibirLog(QStringLiteral("recuperando retorno ..."), QColor(Qt::black));
        f.validaException(retorno);
        f.validarModo(retorno);
        // With index 1, FSDA, the status is not consulted, so the reply cannot move the list away
        // from it.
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

// On an error xml keeps the value the caller passed in and nothing is reported, so the caller
// should pass it empty and test it afterwards.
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
