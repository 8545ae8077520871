/*
 * Has the insurer's web service endorse a CT-e, or cancel the endorsement, and turns the XML
 * answer into a typed reply. ExecutaAverbacaoCTe drives the work: CarregaEnvioAverbacao reads
 * login and documents, a proxy from U_AverbacaoSeguroATM carries the call, and
 * InterpretaRetornoAverbacao sorts the answer. A CT-e without a matching insurance, or whose
 * insurer does not use the web service, ends before the call with a reply kind of its own. Nothing
 * is written to the database here, so recording the protocol is left to the caller.
 */
#include "edoc/U_AverbacaoSeguro.h"
#include "edoc/U_AverbacaoSeguroATM.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/net/secrets.h"
#include "platform/net/soap.h"

#include <pugixml.hpp>

namespace korvel::edoc::U_AverbacaoSeguro {

namespace {

// Finds the first child element of that name whatever its letter case, passing over text and
// comments. A null parent or no match gives a null node, so lookups can be chained without checks.
pugi::xml_node filho(const pugi::xml_node& pai, const char* nome)
{
    if (!pai)
        return {};
    for (pugi::xml_node n : pai.children())
        if (n.type() == pugi::node_element && QString::fromUtf8(n.name()).compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

// Follows the path one element at a time; once a step is missing, n stays null and the result is a
// null string. A missing PROTOCOLO and a missing DATA inside it therefore read alike.
QString valor(const pugi::xml_node& pai, std::initializer_list<const char*> caminho)
{
    pugi::xml_node n = pai;
    for (const char* nome : caminho)
        n = filho(n, nome);
    return n ? QString::fromUtf8(n.child_value()) : QString();
}

} // namespace

TEnvioAverbacao CarregaEnvioAverbacao(double id_cte)
{
    TEnvioAverbacao envio;
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // Only the first row is read, so with several insurances the lowest ID_CTE_SEGURO decides. NVL
    // turns a null SITUACAO_AVERBACAO into 'P', since null <> 'C' is not true in SQL and the row
    // would be lost.
    q.SQL().SetText(QStringLiteral("SELECT NVL(S.UTILIZA_WEB_SERVICE, 0) UTILIZA_WEB_SERVICE, S.USUARIO_WEB_SERVICE, S.SENHA_WEB_SERVICE,\n"
                                   "       S.CODIGO_ATM, C.ARQUIVO_CTE, C.XML_CANCELAMENTO\n"
                                   "  FROM KORVEL_FIS.CTE C, KORVEL_FIS.CTE_SEGURO CS, KORVEL_FIS.SEGURADORA S\n"
                                   " WHERE CS.ID_CTE = C.ID_CTE\n"
                                   "   AND S.ID_SEGURADORA = CS.ID_SEGURADORA\n"
                                   "   AND C.ID_CTE = :ID_CTE\n"
                                   "   AND C.TIPO_CTE = 0\n"
                                   "   AND CS.RESPONSAVEL_SEGURO = 4\n"
                                   "   AND NVL(CS.SITUACAO_AVERBACAO, 'P') <> 'C'\n"
                                   " ORDER BY CS.ID_CTE_SEGURO"));
    q.ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
    q.Open();
    // retorno keeps its -1 here, which ExecutaAverbacaoCTe turns into trNaoPossuiSeguradora.
    if (q.IsEmpty())
        return envio;
    envio.utilizaWebService = q.FieldByName(QStringLiteral("UTILIZA_WEB_SERVICE"))->AsInteger() == 1;
    envio.usuario = q.FieldByName(QStringLiteral("USUARIO_WEB_SERVICE"))->AsString();
    envio.senha = q.FieldByName(QStringLiteral("SENHA_WEB_SERVICE"))->AsString();
    envio.codAtm = q.FieldByName(QStringLiteral("CODIGO_ATM"))->AsString();
    envio.xmlCte = q.FieldByName(QStringLiteral("ARQUIVO_CTE"))->AsString();
    envio.xmlCteCancel = q.FieldByName(QStringLiteral("XML_CANCELAMENTO"))->AsString();
    envio.retorno = envio.utilizaWebService ? 1 : 0;
    return envio;
}

TXMLAverbacao ExecutaAverbacaoCTe(int tipo, double id_cte)
{
    const TEnvioAverbacao envio = CarregaEnvioAverbacao(id_cte);
    if (!envio.utilizaWebService) {
        TXMLAverbacao r;
        r.tipoRetorno = envio.retorno == -1 ? trNaoPossuiSeguradora : trNaoUtilizaWebService;
        return r;
    }
    net::SecretScrubber segredos;
    segredos.Add(envio.senha);
    QString resposta;
    try {
        auto servico = U_AverbacaoSeguroATM::ObtemServicoAverbacao(false, QString(), nullptr);
        // Only kind 1 sends the cancellation document; any other value sends the CT-e itself.
        resposta = servico->averbaCTe(envio.usuario, envio.senha, envio.codAtm, tipo == 1 ? envio.xmlCteCancel : envio.xmlCte);
    } catch (const std::exception& e) {
        // A fault or a transport's text may echo what was sent: the password is taken out.
        throw Exception(segredos.Scrub(QString::fromUtf8(e.what())));
    }
    try {
        // Scrubbed before it is read, so the password is also taken out of r.XML and of error
        // fields such as ValorEnviado.
        TXMLAverbacao r = InterpretaRetornoAverbacao(segredos.Scrub(resposta));
        return r;
    } catch (const std::exception& e) {
        throw Exception(segredos.Scrub(QString::fromUtf8(e.what())));
    }
}

TXMLAverbacao InterpretaRetornoAverbacao(const QString& texto)
{
    TXMLAverbacao r;
    r.XML = texto;
    pugi::xml_document doc;
    const QByteArray utf8 = texto.toUtf8();
    // The encoding is forced because the bytes were just made as UTF-8: a declaration of
    // ISO-8859-1 left in the text could otherwise have accented letters decoded wrongly.
    const pugi::xml_parse_result lido = doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!lido || !doc.document_element())
        throw Exception(QStringLiteral("A resposta da averbação não é um XML válido: ") + QString::fromUtf8(lido.description()));
    // The kind is the element under the answer's root, never a word found anywhere in its text: a
    // refusal quoting "<AVERBADO>" in its description is still a refusal.
    const pugi::xml_node raiz = doc.document_element();
    pugi::xml_node no;
    if ((no = filho(raiz, "AVERBADO")))
        r.tipoRetorno = trAverbado;
    else if ((no = filho(raiz, "TESTE")))
        r.tipoRetorno = trTeste;
    else {
        // Without an ERRO element either, no is null: the kind is still an error and its fields
        // stay empty.
        r.tipoRetorno = trErroAverbacao;
        no = filho(raiz, "ERRO");
    }
    r.NumDoc = valor(no, {"NUMDOC"});
    r.SerieDoc = valor(no, {"SERIEDOC"});
    r.FilialDoc = valor(no, {"FILIALDOC"});
    r.CNPJEmissor = valor(no, {"CNPJEMISSOR"});
    if (r.tipoRetorno == trAverbado || r.tipoRetorno == trTeste) {
        r.DataAverbacao = valor(no, {"PROTOCOLO", "DATA"});
        r.HoraAverbacao = valor(no, {"PROTOCOLO", "HORA"});
        r.ProtocoloAverbacao = valor(no, {"PROTOCOLO", "PROTOCOLONUMERO"});
    } else {
        r.CodigoErro = valor(no, {"ERRODETALHE", "CODIGO"});
        r.ValorEnviado = valor(no, {"ERRODETALHE", "VALORENVIADO"});
        r.ValorEsperado = valor(no, {"ERRODETALHE", "VALORESPERADO"});
        r.Limite = valor(no, {"ERRODETALHE", "LIMITE"});
        r.DescCompletaErro = valor(no, {"ERRODETALHE", "DESCCOMPLETA"});
        // "Already endorsed": the earlier endorsement's protocol comes with the error.
        if (r.CodigoErro == QLatin1String("001")) {
            r.DataAverbacao = valor(no, {"ERRODETALHE", "PROTOCOLO", "DATA"});
            r.HoraAverbacao = valor(no, {"ERRODETALHE", "PROTOCOLO", "HORA"});
            r.ProtocoloAverbacao = valor(no, {"ERRODETALHE", "PROTOCOLO", "PROTOCOLONUMERO"});
            // A repeated endorsement thus counts as a success, with CodigoErro still 001; the
            // protocol check below applies to it too.
            r.tipoRetorno = trAverbado;
        }
    }
    // An endorsement is its protocol number: a success that names none cannot be recorded as one.
    if ((r.tipoRetorno == trAverbado || r.tipoRetorno == trTeste) && r.ProtocoloAverbacao.trimmed().isEmpty()) {
        r.tipoRetorno = trErroAverbacao;
        // A description the insurer sent, as may come with code 001, is kept; the fixed text only
        // fills a blank one.
        if (r.DescCompletaErro.isEmpty())
            r.DescCompletaErro = QStringLiteral("A seguradora respondeu sem o número do protocolo de averbação.");
    }
    return r;
}

} // namespace korvel::edoc::U_AverbacaoSeguro
