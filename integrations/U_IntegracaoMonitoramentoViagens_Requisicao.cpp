// The trip-monitoring form's request pattern: the console lookup and its checks, the provider's
// authentication (basic credentials, or a bearer token kept in the console with its expiry), the
// one REST client every call goes through, the reply reader and the status check.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/U_IntegracaoMonitoramentoViagens_Comum.h"

#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/net/secrets.h"
#include "platform/ui/services.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <QUrl>

namespace U_IntegracaoMonitoramentoViagens {

using korvel::TQuery;
using korvel::Variant;

namespace {

// How long a provider's session token is used before a new one is asked for.
constexpr double kValidadeTokenDias = 120.0 / (24 * 60);

// The reply's members are searched in the order the provider wrote them.
bool procuraCampoOrdenado(const QByteArray& json, const QString& campo, QString& achado);

} // namespace

// Returns the first non-empty scalar that procuraCampoOrdenado finds under the name, at the top or
// deeper. Malformed text, a top that is not an object, a missing member and an empty value all
// give an empty string, so the caller cannot tell these cases apart.
QString TF_IntegracaoMonitoramentoViagens::getCamposJsonString(const QString& json, const QString& campo)
{
    // The reply is read as UTF-8, so accented names and values arrive whole.
    QString achado;
    procuraCampoOrdenado(json.toUtf8(), campo, achado);
    return achado;
}

// Turns a 4xx status into an exception whose text tells the operator what to check. A status
// outside 400 to 499 returns normally, so the caller still has to judge the reply itself.
void TF_IntegracaoMonitoramentoViagens::VerificaStatusRetorno(int AStatus)
{
    if (AStatus == 400 || AStatus == 404)
        throw korvel::Exception(QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    if (AStatus == 401)
        throw korvel::Exception(QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"));
    if (AStatus == 403)
        throw korvel::Exception(QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"));
    // The specific codes have thrown by now, so this takes the rest of the range, for example 409
    // or 422. Moved further up, it would hide their more precise messages.
    if (AStatus >= 400 && AStatus <= 499)
        throw korvel::Exception(QStringLiteral("Falha de Comunicação"));
}

// Has to run before urlRecurso, which reads the row selected here. When a check fails, the method
// records the failure in the form's shared fields and leaves by exception, so code after the call
// can count on a configured resource.
void TF_IntegracaoMonitoramentoViagens::consultaRecurso(const QString& ARecurso, double AIdAPI, const QString& ALiteral,
                                                        bool levantaRecurso)
{
    abreRecurso(ARecurso, AIdAPI);
    const bool vazio = Q_ParametrosIntegracao->IsEmpty();
    // The empty test comes first so that the fields are read only when there is a row. These tests
    // look for null, while Autenticacao also refuses an empty user or password.
    if (vazio || Q_ParametrosIntegracao->FieldByName(QStringLiteral("usuario"))->IsNull()
        || Q_ParametrosIntegracao->FieldByName(QStringLiteral("senha"))->IsNull()) {
        // No request has gone out at this point, so 999 is stored in place of a reply's status,
        // and the body is cleared so that none from an earlier call is left beside it.
        vStatusCode = 999;
        vRecurso = ALiteral;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Autenticação Pendente");
        exibirLog(QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"), kVermelho);
        korvel::Abort();
    }
    // The argument is put in upper case but the stored name is not, so nome_recurso has to be kept
    // in upper case to match.
    if (Q_ParametrosIntegracao->FieldByName(QStringLiteral("nome_recurso"))->AsString() != ARecurso.toUpper()) {
        vStatusCode = 999;
        vRecurso = ALiteral;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Recurso Pendente");
        const QString texto = QStringLiteral("Atenção, recurso ") + ARecurso + QStringLiteral(" não parametrizado na API ")
                              + QString::number(qint64(AIdAPI)) + QStringLiteral(", verifique no console de Integração.");
        // With levantaRecurso the text travels in the exception and is not shown here; otherwise
        // it is shown at once and the abort carries no text of its own.
        if (levantaRecurso)
            throw korvel::Exception(texto);
        exibirLog(texto, kVermelho);
        korvel::Abort();
    }
}

QString TF_IntegracaoMonitoramentoViagens::urlRecurso() const
{
    // Reads the current row of Q_ParametrosIntegracao, so the address belongs to the last resource
    // opened. A caller that starts another call in between must take its address first.
    return Q_ParametrosIntegracao->FieldByName(QStringLiteral("recurso"))->AsString();
}

TF_IntegracaoMonitoramentoViagens::TResposta TF_IntegracaoMonitoramentoViagens::executa(
    const QString& metodo, const QString& url, const QByteArray& corpo, bool trafegus, const QString& contentType, bool corpoComSenha)
{
    korvel::net::HttpRequest req;
    req.method = metodo;
    req.url = url;
    req.body = corpo;
    req.contentType = contentType;
    req.bodyCarriesSecret = corpoComSenha;
    restClient->Options().addressSetting = QStringLiteral("o recurso da API de monitoramento (KORVEL_MAT.INTEGRACAO_RECURSO)");
    if (trafegus) {
        // The provider refuses a request without the application's code; none goes out without it.
        const QString codigo = CodigoAplicacaoTrafegus();
        if (codigo.isEmpty())
            throw korvel::Exception(QStringLiteral("Código de aplicação do monitoramento não configurado: informe a configuração TRAFEGUS_APP_CODE."));
        req.headers.append(qMakePair(QByteArray("X-App-Trafegus"), codigo.toUtf8()));
    }
    // The mode was set by the last Autenticacao, so the calls that follow carry credentials
    // without passing them. With neither mode set, the request goes out without any, as the token
    // request needs.
    if (autenticador_ == Autenticador::basico) {
        req.basicAuthentication = true;
        req.userName = usuarioBasico_;
        req.password = senhaBasica_;
    } else if (autenticador_ == Autenticador::bearer) {
        req.bearerToken = accessToken;
    }
    // Cleared before sending, so a Send that throws leaves 0 here and not the status of the call
    // before.
    ultimoStatus_ = 0;
    const korvel::net::HttpResponse resposta = restClient->Send(req);
    ultimoStatus_ = resposta.statusCode;
    return {resposta.statusCode, resposta.Text(), resposta.Utf8Body()};
}

// Checks the configured credentials, then sets the mode that executa applies to later requests.
// Missing configuration aborts, while a failed token request is caught and reported by returning
// false with vErro set, so the caller has to test the result.
bool TF_IntegracaoMonitoramentoViagens::Autenticacao(const QString& ARecurso, double AIdAPI)
{
    bool resultado = true;
    exibirLog(QStringLiteral("Executando Autenticação"), kPreto);
    abreRecurso(ARecurso, AIdAPI);
    const bool vazio = Q_ParametrosIntegracao->IsEmpty();
    // Gives empty text when the query has no row, so the checks below can be written without
    // guarding each read.
    auto campo = [&](const char* nome) {
        return vazio ? QString() : Q_ParametrosIntegracao->FieldByName(QLatin1String(nome))->AsString();
    };
    if (vazio || campo("usuario").isEmpty() || campo("senha").isEmpty()) {
        vStatusCode = 999;
        vRecurso = QStringLiteral("Authenticate");
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Autenticação Pendente");
        exibirLog(QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"), kVermelho);
        resultado = false;
        vErro = true;
    }
    if (vazio || campo("nome_recurso") != ARecurso.toUpper()) {
        vStatusCode = 999;
        vRecurso = QStringLiteral("Authenticate");
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Recurso Pendente");
        exibirLog(QStringLiteral("Atenção, recurso ") + ARecurso + QStringLiteral(" não parametrizado na API ")
                      + QString::number(qint64(AIdAPI)) + QStringLiteral(", verifique no console de Integração."),
                  kVermelho);
        resultado = false;
        vErro = true;
    }
    // Placed after both checks so that missing credentials and a missing resource are both shown
    // before the abort. vErro is shared and is not reset here, so a value already true on entry
    // stops the method too.
    if (vErro)
        korvel::Abort();

    const QString letra = Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                              ? Q_Parametros->FieldByName(QStringLiteral("layout_integracao"))->AsString().trimmed()
                              : QString();
    // Layout T needs no token: user and password are kept in members and sent with each later
    // request.
    if (letra == QLatin1String("T")) {
        autenticador_ = Autenticador::basico;
        usuarioBasico_ = campo("usuario");
        senhaBasica_ = campo("senha");
        return resultado;
    }
    // Any other layout, or no open parameter row, leaves the authentication mode as it was.
    if (letra != QLatin1String("P") && letra != QLatin1String("X"))
        return resultado;
    const bool ravex = letra == QLatin1String("X");

    Q_ValidaToken->Close();
    Q_ValidaToken->ParamByName(QStringLiteral("id_integracao_api"))->SetAsFloat(AIdAPI);
    Q_ValidaToken->Open();
    const QString guardado = Q_ValidaToken->IsEmpty() ? QString() : Q_ValidaToken->FieldByName(QStringLiteral("token"))->AsString();
    const Variant validade = Q_ValidaToken->IsEmpty() ? Variant() : Q_ValidaToken->FieldByName(QStringLiteral("validade_token"))->Value();
    const korvel::TDateTime agora = korvel::ui::Now();
    // The stored token is reused up to and including its expiry. One saved at 10:00 with 120
    // minutes serves until 12:00, and a later call asks for a new one. An empty token or a null
    // expiry also leads to a new request.
    if (!guardado.isEmpty() && !validade.IsNull() && agora <= validade.AsDateTime()) {
        accessToken = guardado;
    } else {
        // A failed request leaves no token in use: the stored one has expired.
        accessToken.clear();
        const QString usuario = campo("usuario");
        const QString senha = campo("senha");
        // The routing provider takes the password grant as form fields; the log shows an empty
        // object for it.
        Integracao_Console::TJsonObjeto corpo;
        QByteArray formulario;
        if (ravex) {
            // Both values are percent-encoded because they sit between form separators: a password
            // a&b becomes a%26b, where the bare sign would end the field early.
            formulario = "password=" + QUrl::toPercentEncoding(senha) + "&username=" + QUrl::toPercentEncoding(usuario)
                         + "&grant_type=password";
        } else {
            corpo.Add(QStringLiteral("operationCode"), campo("operador"));
            corpo.Add(QStringLiteral("userCode"), usuario);
        }
        // Copied before uuid is added, because that member holds the password and this copy
        // becomes the text for the log and vJsonEnvio.
        Integracao_Console::TJsonObjeto logado = corpo;
        if (!ravex)
            corpo.Add(QStringLiteral("uuid"), senha);
        const QString corpoLogado = logado.ToString();
        const QLatin1String membroToken = ravex ? QLatin1String("access_token") : QLatin1String("token");
        const double idApi = AIdAPI;
        TResposta resposta;
        // Knows the password before the request and the token once it is read, so that both are
        // removed from the reply text before it is logged or shown.
        korvel::net::SecretScrubber segredos;
        segredos.Add(senha);
        // The request for a token must not carry credentials left from an earlier call; executa
        // would otherwise add the bearer token just cleared or the basic user.
        autenticador_ = Autenticador::nenhum;
        try {
            resposta = ravex ? executa(QStringLiteral("POST"), campo("recurso"), formulario, false,
                                       QStringLiteral("application/x-www-form-urlencoded"), !senha.isEmpty())
                             : executa(QStringLiteral("POST"), campo("recurso"), corpo.ToJson(), false,
                                       QStringLiteral("application/json"), !senha.isEmpty());
            // Parsing with exceptions off gives a discarded value for malformed text, which the
            // next test turns into the same failure as a reply that is not an object.
            const nlohmann::ordered_json doc =
                nlohmann::ordered_json::parse(resposta.corpo.constBegin(), resposta.corpo.constEnd(), nullptr, false);
            if (doc.is_discarded() || !doc.is_object())
                throw korvel::Exception(QStringLiteral("Resposta do token não é um objeto JSON"));
            // The token has to be a string member at the top of the reply. A nested one, which
            // getCamposJsonString would find, is not accepted here.
            const auto valor = doc.find(std::string(membroToken.data(), size_t(membroToken.size())));
            const QString token = valor != doc.end() && valor->is_string()
                                      ? QString::fromStdString(valor->get<std::string>()).trimmed()
                                      : QString();
            if (token.isEmpty())
                throw korvel::Exception(QStringLiteral("Resposta sem o token"));
            // Set before the update below. If saving or logging then fails, the handler clears it
            // again and the authentication counts as failed.
            accessToken = token;
            segredos.Add(accessToken);

            TQuery upd(nullptr);
            upd.SetDatabaseName(kDataBase);
            upd.SQL().Add(QStringLiteral("update korvel_mat.integracao_api"));
            upd.SQL().Add(QStringLiteral("   set token = :token,"));
            upd.SQL().Add(QStringLiteral("       validade_token = :validade_token"));
            upd.SQL().Add(QStringLiteral(" where id_integracao_api = :id_integracao_api"));
            upd.ParamByName(QStringLiteral("token"))->SetAsString(accessToken);
            // Dates count in days, so 120 / (24 * 60) adds about 0.0833 day, which is two hours.
            // The start is the time read before the request, so the stored expiry does not include
            // the time spent waiting for the reply.
            upd.ParamByName(QStringLiteral("validade_token"))->SetAsDateTime(agora + kValidadeTokenDias);
            upd.ParamByName(QStringLiteral("id_integracao_api"))->SetAsFloat(idApi);
            upd.ExecSQL();
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, QStringLiteral("Atualização Token"),
                                segredos.Scrub(resposta.texto), corpoLogado, romaneioTexto(), resposta.status, idApi);
        } catch (const std::exception&) {
            // Covers the request, the reading of the reply, the update and the log. It does not
            // rethrow: the result and vErro carry the failure. vStatusCode takes the reply's
            // status while the log row gets 999.
            accessToken.clear();
            vStatusCode = resposta.status;
            vRecurso = QStringLiteral("Authenticate");
            vJsonEnvio = corpoLogado;
            vIdentificador = QStringLiteral("Validação Token Pendente");
            const QString reply = segredos.Scrub(resposta.texto);
            exibirLog(QStringLiteral("Erro ao executar ") + reply, kVermelho);
            resultado = false;
            vErro = true;
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, QStringLiteral("Atualização Token Falha"), reply,
                                corpoLogado, romaneioTexto(), 999, idApi);
        }
    }
    // Reached with a stored token, a new one, or none after a failure; in the last case
    // accessToken is empty and the result is false.
    autenticador_ = Autenticador::bearer;
    return resultado;
}

namespace {

// Gives the text of a string, boolean or number. Null, objects and arrays give empty text, which
// procuraOrdenado treats as not found.
QString textoEscalar(const nlohmann::ordered_json& valor)
{
    if (valor.is_string())
        return QString::fromStdString(valor.get<std::string>());
    if (valor.is_boolean())
        return valor.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (valor.is_number_integer())
        return QString::number(valor.get<qint64>());
    if (valor.is_number_unsigned())
        return QString::number(valor.get<quint64>());
    if (valor.is_number_float()) {
        const double d = valor.get<double>();
        // Only a whole number within a 64-bit integer's range is written as one; the cast of any
        // other would be undefined.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d))
            return QString::number(qint64(d));
        // A fraction, or a number beyond that range, keeps up to 15 significant digits: 12.5 gives
        // 12.5, while 12.0 has already left above as 12.
        return QString::number(d, 'g', 15);
    }
    return QString();
}

// Depth first through the members in the order the provider wrote them; of an array only its
// first element, when it is an object, is searched.
bool procuraOrdenado(const nlohmann::ordered_json& objeto, const QString& campo, QString& achado)
{
    // Document order decides between equal names: in {"data":{"codigo":7},"codigo":9} the search
    // for codigo enters data first and returns 7. A member holding an object or array is entered
    // and never matched by its own name.
    for (const auto& [nome, valor] : objeto.items()) {
        if (valor.is_object()) {
            if (procuraOrdenado(valor, campo, achado))
                return true;
        } else if (valor.is_array()) {
            if (!valor.empty() && valor.front().is_object() && procuraOrdenado(valor.front(), campo, achado))
                return true;
        } else if (QString::fromStdString(nome).trimmed().compare(campo, Qt::CaseInsensitive) == 0) {
            const QString texto = textoEscalar(valor);
            // An empty or null value does not end the search, so a later member with the same name
            // can still supply the text.
            if (!texto.isEmpty()) {
                achado = texto;
                return true;
            }
        }
    }
    return false;
}

bool procuraCampoOrdenado(const QByteArray& json, const QString& campo, QString& achado)
{
    // Only well-formed JSON whose top is an object is searched.
    const nlohmann::ordered_json documento = nlohmann::ordered_json::parse(json.constBegin(), json.constEnd(), nullptr, false);
    if (documento.is_discarded() || !documento.is_object())
        return false;
    return procuraOrdenado(documento, campo, achado);
}

} // namespace

} // namespace U_IntegracaoMonitoramentoViagens
