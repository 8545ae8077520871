// The NF-e's states in the database as the send and the resolve settle them: processing, typing
// again and authorised. Each write commits at once; a failure names what was being written.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"

#include <QXmlStreamReader>

namespace korvel::edoc {

namespace {

void executaBloco(const QString& sql, const std::function<void(TQuery&)>& parametros, const QString& falha)
{
    try {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(sql);
        parametros(q);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(falha + QLatin1Char('\r') + ui::ExceptionMessage(e));
    }
}

} // namespace

void TVisaoNFe::setarSituacaoNFeProcessamento(int id_nota)
{
    executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'P', usuario_transmissao = TRIM(USER)\n"
                                "   WHERE id_nota_fiscal = :id_nota;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) { q.ParamByName(QStringLiteral("id_nota"))->SetAsInteger(id_nota); },
                 QStringLiteral("Problemas ao setar a NFe em processamento"));
}

void TVisaoNFe::setarSituacaoNFeDigitacao(int id_nota)
{
    // Only the invoice being settled goes back to typing, never the others.
    executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = :id_nota;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) { q.ParamByName(QStringLiteral("id_nota"))->SetAsInteger(id_nota); },
                 QStringLiteral("Problemas ao setar a NFe em digitação"));
}

void TVisaoNFe::setarSituacaoNFeAutorizada(const TRetornoManager& retorno)
{
    if (retorno.situacao != QLatin1String("A"))
        return;
    executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'A',\n"
                                "         data_autorizacao = TO_DATE(:data_autorizacao, 'dd/MM/YYYY HH24:MI:ss'),\n"
                                "         numero_protocolo = :numero_protocolo\n"
                                "   WHERE id_nota_fiscal = :id_nota;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) {
                     q.ParamByName(QStringLiteral("data_autorizacao"))->SetAsString(retorno.dataAutorizacao);
                     q.ParamByName(QStringLiteral("numero_protocolo"))->SetAsString(retorno.protocolo);
                     q.ParamByName(QStringLiteral("id_nota"))->SetAsFloat(retorno.id_documento);
                 },
                 QStringLiteral("Problemas ao setar a NFe para Autorizada"));
}

} // namespace korvel::edoc

namespace korvel::edoc {

void TVisaoNFe::consultarNFePorChave(const QString& chave, TRetornoManager& retorno, double id_nota)
{
    // The whole reply is read as one document's line; it is not checked for an exception here.
    const QString resposta = f.requisicaoGet(
        QStringLiteral("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,"
                       "dtCancelamento,dtAutorizacao,numero,serie,nprotcanc&Filtro=chave=")
        + CodificaURL(chave));
    f.interpretarRetornoManager(resposta, retorno, id_nota);
}

void TVisaoNFe::descartarNFe(const QString& chave)
{
    try {
        f.validaException(f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfe/descarta"), {{QStringLiteral("chaveNota"), chave}}));
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao descartar NFe do Manager e-Doc!") + ui::ExceptionMessage(e));
    }
}

void TVisaoNFe::aplicarRegrasContingencia(double id_nota, const QString& chave, TRetornoManager& retorno, bool resolver,
                                          const QString& modo, const QString& resposta)
{
    try {
        // A document the manager registered in contingency counts as sent, waiting for the authority.
        const QString R = resposta.toUpper();
        bool registrada = false;
        if (modo == QLatin1String("FS-DA"))
            registrada = R.contains(QLatin1String("REGISTRADA")) && R.contains(QLatin1String("999"));
        else if (modo == QLatin1String("CONTINGENCIA"))
            registrada = R.contains(QLatin1String("REGISTRADA"));
        else if (modo == QLatin1String("DPEC"))
            registrada = R.contains(QLatin1String("DPEC")) && R.contains(QLatin1String("124")) && R.contains(QLatin1String("RECEBIDO"));
        else if (modo == QLatin1String("EPEC"))
            registrada = R.contains(QLatin1String("EPEC")) && R.contains(QLatin1String("124"))
                         && (R.contains(QLatin1String("RECEBIDO")) || R.contains(QLatin1String("ENVIAD")));

        // A resolve consults the document again by its key on the view it was resolved from; the
        // NFS-e view resolves through its own consults and never asks for this one.
        if (resolver) {
            f.consultarDocumentoPorChave(chave, retorno, id_nota);
        } else {
            f.interpretarRetornoManager(resposta, retorno, id_nota);
        }
        retorno.id_documento = id_nota;

        if (retorno.EPEC && retorno.codigoRetorno == QLatin1String("468"))
            retorno.descricaoRetorno += QStringLiteral("\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e "
                                                       "Realize a Trasmissão da NFe Novamente.");
        if (registrada) {
            retorno.codigoRetorno = (modo == QLatin1String("FS-DA") || modo == QLatin1String("CONTINGENCIA")) ? QStringLiteral("999")
                                                                                                            : QStringLiteral("124");
            retorno.situacao = QStringLiteral("P");
            retorno.descricaoSituacao = QStringLiteral("Processamento");
            retorno.descricaoRetorno = modo == QLatin1String("CONTINGENCIA") ? QStringLiteral("MDFe emitido em Contingência")
                                                                             : QStringLiteral("NFe emitida em Contingência ") + modo;
            retorno.descricaoFormaEmissao = modo;
        }
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r") + ui::ExceptionMessage(e));
    }
}

} // namespace korvel::edoc

namespace korvel::edoc {

void TVisaoNFe::setarSituacaoNFeDenegada(int id_nota)
{
    executaBloco(QStringLiteral("BEGIN\n  KORVEL_NFE.pkg_nota_fiscal.denegar_nfe_facade(:id_nota);\n  COMMIT;\nEND;"),
                 [&](TQuery& q) { q.ParamByName(QStringLiteral("id_nota"))->SetAsInteger(id_nota); },
                 QStringLiteral("Problemas ao setar a situação da NFe para Denegada!"));
}

void TVisaoNFe::validarRegraTransportadora(int id_nota)
{
    executaBloco(QStringLiteral("BEGIN\n  KORVEL_NFE.pkg_nota_fiscal.validaregratransportadora(:id_nota);\nEND;"),
                 [&](TQuery& q) { q.ParamByName(QStringLiteral("id_nota"))->SetAsInteger(id_nota); },
                 QStringLiteral("Problemas na Validação"));
}

void TVisaoNFe::gravarXMLNFe(const TRetornoManager& retorno)
{
    QString xml = retorno.xmlDestinatario;
    try {
        if (xml.trimmed().isEmpty())
            xml = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + CodificaURL(retorno.chaveAcesso));
    } catch (const std::exception& e) {
        // The authorisation stands; the XML is asked for again by a later consult.
        f.exibirLog(QStringLiteral("XML da NFe não recebido do Manager eDoc: ") + ui::ExceptionMessage(e), QColor(Qt::red));
        return;
    }
    // Only the authorised document is stored: an error page, an exception or another document
    // never takes the place of the XML the invoice may already hold.
    QString veio;
    if (!documentoDoTipo(xml, QStringLiteral("nfeProc"), veio)) {
        f.exibirLog(QStringLiteral("XML da NFe não recebido do Manager eDoc; veio ") + f.semSegredos(veio), QColor(Qt::red));
        return;
    }
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET arquivo_nfe = :xml WHERE id_nota_fiscal = :id_nota"));
    q.ParamByName(QStringLiteral("xml"))->SetAsMemo(xml);
    q.ParamByName(QStringLiteral("id_nota"))->SetAsFloat(retorno.id_documento);
    q.ExecSQL();
}

void TVisaoNFe::tratarRetornoNFe(TRetornoManager& retorno, bool reenviar)
{
    const int id = int(retorno.id_documento);
    const QString& s = retorno.situacao;
    if (s == QLatin1String("A")) {
        setarSituacaoNFeAutorizada(retorno);
        gravarXMLNFe(retorno);
    } else if (s == QLatin1String("G")) {
        setarSituacaoNFeDenegada(id);
    } else if (s == QLatin1String("C")) {
        setarSituacaoNFeCancelada(retorno.chaveAcesso, retorno.protocoloCancelamento, retorno.dataCancelamento, retorno.id_documento);
    } else if (s == QLatin1String("P")) {
        setarSituacaoNFeProcessamento(id);
        validarRegraTransportadora(id);
        // An EPEC registration is sent again alone, outside the manager's mode.
        if (retorno.EPEC && reenviar) {
            const QString chave = retorno.chaveAcesso;
            descartarNFe(chave);
            enviarNFe(QString::number(id), chave, retorno);
        }
    } else if (s == QLatin1String("D")) {
        // The manager's copy goes first, so that the invoice can be typed and sent again.
        descartarNFe(retorno.chaveAcesso);
        setarSituacaoNFeDigitacao(id);
        setarFormaEmissaoNFe(id, 1, f.retornaJustificativaContingencia());
    }
}

} // namespace korvel::edoc

namespace korvel::edoc {

void TVisaoNFe::resolverNFe(int id_nota, const QString& chave, TRetornoManager& retorno)
{
    try {
        f.exibirLog(QStringLiteral("Consultando NFe ..."), QColor(Qt::black));
        consultarNFePorChave(chave, retorno, id_nota);
        const QString s = retorno.situacao;
        if (s == QLatin1String("P") || s.isEmpty() || s == QLatin1String("REGISTRADA") || s == QLatin1String("ENVIADA")
            || s == QLatin1String("RECEBIDA")) {
            f.exibirLog(QStringLiteral("Setando parâmetros ..."), QColor(Qt::black));
            f.exibirLog(QStringLiteral("Resolvendo NFe..."), QColor(Qt::black));
            // No answer from the manager says nothing of the invoice: a failed call leaves it in processing.
            const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfe/resolve"), {{QStringLiteral("chaveNota"), chave}});
            try {
                f.validaException(resposta);
            } catch (const std::exception& e) {
                const QString m = ui::ExceptionMessage(e);
                // A paralysed authority is no rejection: the invoice waits for the service.
                if (f.verificaServicoParalisado(m))
                    throw;
                // A manager that does not know the invoice, or whose certificate expired, keeps
                // nothing to discard; any other refusal is discarded and typed again in normal mode.
                if (!m.contains(QLatin1String("EspdManNFeHandleNotFoundException"))
                    && !m.toUpper().contains(QLatin1String("CERTIFICADO VENCIDO"))) {
                    descartarNFe(chave);
                    setarFormaEmissaoNFe(id_nota, 1, f.retornaJustificativaContingencia());
                }
                setarSituacaoNFeDigitacao(id_nota);
                throw;
            }
            aplicarRegrasContingencia(id_nota, chave, retorno, true, QString(), resposta);
        }
        // A rejection because the authority's service is paralysed leaves the invoice waiting.
        if (retorno.situacao == QLatin1String("D")
            && f.verificaServicoParalisado(retorno.codigoRetorno + QLatin1Char(' ') + retorno.descricaoRetorno))
            retorno.situacao = QStringLiteral("P");
        f.exibirLog(QStringLiteral("Processando retorno..."), QColor(Qt::black));
        tratarRetornoNFe(retorno, true);
        f.exibirRetornoDocumento(retorno, QStringLiteral("NFe"));
    } catch (const std::exception& e) {
        f.exibirLog(ui::ExceptionMessage(e), QColor(Qt::red));
    }
}

} // namespace korvel::edoc
