// The trip-monitoring form's request pattern: the console lookup and its checks, the provider's
// authentication (basic credentials, or a bearer token kept in the console with its expiry), the
// one REST client every call goes through, the reply reader and the status check.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"

#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/net/secrets.h"
#include "platform/ui/services.h"

#include <cmath>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace U_IntegracaoMonitoramentoViagens {

using korvel::TQuery;
using korvel::Variant;

namespace {

const QString kDataBase = QStringLiteral("Data_Base");
const QColor kPreto(0, 0, 0);
const QColor kVermelho(255, 0, 0);
// How long a provider's session token is used before a new one is asked for.
constexpr double kValidadeTokenDias = 120.0 / (24 * 60);

QString textoEscalar(const QJsonValue& valor)
{
    if (valor.isString())
        return valor.toString();
    if (valor.isBool())
        return valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (valor.isDouble()) {
        const double d = valor.toDouble();
        // Only a whole number within a 64-bit integer's range is written as one; the cast of any
        // other would be undefined.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return QString();
}

bool procuraCampo(const QJsonObject& objeto, const QString& campo, QString& achado)
{
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        const QJsonValue valor = it.value();
        if (valor.isObject()) {
            if (procuraCampo(valor.toObject(), campo, achado))
                return true;
        } else if (valor.isArray()) {
            const QJsonArray lista = valor.toArray();
            if (!lista.isEmpty() && lista.first().isObject() && procuraCampo(lista.first().toObject(), campo, achado))
                return true;
        } else if (it.key().trimmed().compare(campo, Qt::CaseInsensitive) == 0) {
            const QString texto = textoEscalar(valor);
            if (!texto.isEmpty()) {
                achado = texto;
                return true;
            }
        }
    }
    return false;
}

// QJsonObject keeps its members sorted by name; the search must follow the reply's own order.
bool procuraCampoOrdenado(const QByteArray& json, const QString& campo, QString& achado);

} // namespace

QString TF_IntegracaoMonitoramentoViagens::getCamposJsonString(const QString& json, const QString& campo)
{
    // The reply is read as UTF-8, so accented names and values arrive whole.
    QString achado;
    procuraCampoOrdenado(json.toUtf8(), campo, achado);
    return achado;
}

void TF_IntegracaoMonitoramentoViagens::VerificaStatusRetorno(int AStatus)
{
    if (AStatus == 400 || AStatus == 404)
        throw korvel::Exception(QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    if (AStatus == 401)
        throw korvel::Exception(QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"));
    if (AStatus == 403)
        throw korvel::Exception(QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"));
    if (AStatus >= 400 && AStatus <= 499)
        throw korvel::Exception(QStringLiteral("Falha de Comunicação"));
}

void TF_IntegracaoMonitoramentoViagens::consultaRecurso(const QString& ARecurso, double AIdAPI, const QString& ALiteral,
                                                        bool levantaRecurso)
{
    abreRecurso(ARecurso, AIdAPI);
    const bool vazio = Q_ParametrosIntegracao->IsEmpty();
    if (vazio || Q_ParametrosIntegracao->FieldByName(QStringLiteral("usuario"))->IsNull()
        || Q_ParametrosIntegracao->FieldByName(QStringLiteral("senha"))->IsNull()) {
        vStatusCode = 999;
        vRecurso = ALiteral;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Autenticação Pendente");
        exibirLog(QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"), kVermelho);
        korvel::Abort();
    }
    if (Q_ParametrosIntegracao->FieldByName(QStringLiteral("nome_recurso"))->AsString() != ARecurso.toUpper()) {
        vStatusCode = 999;
        vRecurso = ALiteral;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Recurso Pendente");
        const QString texto = QStringLiteral("Atenção, recurso ") + ARecurso + QStringLiteral(" não parametrizado na API ")
                              + QString::number(qint64(AIdAPI)) + QStringLiteral(", verifique no console de Integração.");
        if (levantaRecurso)
            throw korvel::Exception(texto);
        exibirLog(texto, kVermelho);
        korvel::Abort();
    }
}

QString TF_IntegracaoMonitoramentoViagens::urlRecurso() const
{
    return Q_ParametrosIntegracao->FieldByName(QStringLiteral("recurso"))->AsString();
}

TF_IntegracaoMonitoramentoViagens::TResposta TF_IntegracaoMonitoramentoViagens::executa(
    const QString& metodo, const QString& url, const QByteArray& corpo, bool trafegus, const QString& contentType)
{
    korvel::net::HttpRequest req;
    req.method = metodo;
    req.url = url;
    req.body = corpo;
    req.contentType = contentType;
    if (trafegus)
        req.headers.append(qMakePair(QByteArray("X-App-Trafegus"), CodigoAplicacaoTrafegus().toUtf8()));
    if (autenticador_ == Autenticador::basico) {
        req.basicAuthentication = true;
        req.userName = usuarioBasico_;
        req.password = senhaBasica_;
    } else if (autenticador_ == Autenticador::bearer) {
        req.bearerToken = accessToken;
    }
    ultimoStatus_ = 0;
    const korvel::net::HttpResponse resposta = restClient->Send(req);
    ultimoStatus_ = resposta.statusCode;
    return {resposta.statusCode, resposta.Text(), resposta.body};
}

bool TF_IntegracaoMonitoramentoViagens::Autenticacao(const QString& ARecurso, double AIdAPI)
{
    bool resultado = true;
    exibirLog(QStringLiteral("Executando Autenticação"), kPreto);
    abreRecurso(ARecurso, AIdAPI);
    const bool vazio = Q_ParametrosIntegracao->IsEmpty();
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
    if (vErro)
        korvel::Abort();

    const QString letra = Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                              ? Q_Parametros->FieldByName(QStringLiteral("layout_integracao"))->AsString().trimmed()
                              : QString();
    if (letra == QLatin1String("T")) {
        autenticador_ = Autenticador::basico;
        usuarioBasico_ = campo("usuario");
        senhaBasica_ = campo("senha");
        return resultado;
    }
    if (letra != QLatin1String("P") && letra != QLatin1String("X"))
        return resultado;
    const bool ravex = letra == QLatin1String("X");

    Q_ValidaToken->Close();
    Q_ValidaToken->ParamByName(QStringLiteral("id_integracao_api"))->SetAsFloat(AIdAPI);
    Q_ValidaToken->Open();
    const QString guardado = Q_ValidaToken->IsEmpty() ? QString() : Q_ValidaToken->FieldByName(QStringLiteral("token"))->AsString();
    const Variant validade = Q_ValidaToken->IsEmpty() ? Variant() : Q_ValidaToken->FieldByName(QStringLiteral("validade_token"))->Value();
    const korvel::TDateTime agora = korvel::ui::Now();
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
            formulario = "password=" + QUrl::toPercentEncoding(senha) + "&username=" + QUrl::toPercentEncoding(usuario)
                         + "&grant_type=password";
        } else {
            corpo.Add(QStringLiteral("operationCode"), QJsonValue(campo("operador")));
            corpo.Add(QStringLiteral("userCode"), QJsonValue(usuario));
        }
        Integracao_Console::TJsonObjeto logado = corpo;
        if (!ravex)
            corpo.Add(QStringLiteral("uuid"), QJsonValue(senha));
        const QString corpoLogado = logado.ToString();
        const QLatin1String membroToken = ravex ? QLatin1String("access_token") : QLatin1String("token");
        const double idApi = AIdAPI;
        TResposta resposta;
        korvel::net::SecretScrubber segredos;
        segredos.Add(senha);
        autenticador_ = Autenticador::nenhum;
        try {
            resposta = ravex ? executa(QStringLiteral("POST"), campo("recurso"), formulario, false,
                                       QStringLiteral("application/x-www-form-urlencoded"))
                             : executa(QStringLiteral("POST"), campo("recurso"), corpo.ToJson(), false);
            const QJsonDocument doc = QJsonDocument::fromJson(resposta.corpo);
            if (!doc.isObject())
                throw korvel::Exception(QStringLiteral("Resposta do token não é um objeto JSON"));
            const QJsonValue valor = doc.object().value(membroToken);
            if (!valor.isString() || valor.toString().trimmed().isEmpty())
                throw korvel::Exception(QStringLiteral("Resposta sem o token"));
            accessToken = valor.toString().trimmed();
            segredos.Add(accessToken);

            TQuery upd(nullptr);
            upd.SetDatabaseName(kDataBase);
            upd.SQL().Add(QStringLiteral("update korvel_mat.integracao_api"));
            upd.SQL().Add(QStringLiteral("   set token = :token,"));
            upd.SQL().Add(QStringLiteral("       validade_token = :validade_token"));
            upd.SQL().Add(QStringLiteral(" where id_integracao_api = :id_integracao_api"));
            upd.ParamByName(QStringLiteral("token"))->SetAsString(accessToken);
            upd.ParamByName(QStringLiteral("validade_token"))->SetAsDateTime(agora + kValidadeTokenDias);
            upd.ParamByName(QStringLiteral("id_integracao_api"))->SetAsFloat(idApi);
            upd.ExecSQL();
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, QStringLiteral("Atualização Token"),
                                segredos.Scrub(resposta.texto), corpoLogado, romaneioTexto(), resposta.status, idApi);
        } catch (const std::exception&) {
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
    autenticador_ = Autenticador::bearer;
    return resultado;
}

namespace {

// A small reader of JSON text that walks an object's members in the order they were written,
// as the provider's replies put them; only used to find one member.
class LeitorOrdenado {
public:
    explicit LeitorOrdenado(const QByteArray& t) : t_(t) {}

    bool objeto(const QString& campo, QString& achado, bool& casou)
    {
        pula();
        if (!consome('{'))
            return false;
        pula();
        if (consome('}'))
            return true;
        while (true) {
            pula();
            QString nome;
            if (!texto(nome))
                return false;
            pula();
            if (!consome(':'))
                return false;
            pula();
            if (!valor(nome, campo, achado, casou))
                return false;
            pula();
            if (consome(','))
                continue;
            return consome('}');
        }
    }

private:
    bool valor(const QString& nome, const QString& campo, QString& achado, bool& casou)
    {
        if (pos_ >= t_.size())
            return false;
        const char c = t_.at(pos_);
        if (c == '{') {
            if (casou)
                return ignora();
            return objeto(campo, achado, casou);
        }
        if (c == '[') {
            ++pos_;
            pula();
            if (consome(']'))
                return true;
            bool primeiro = true;
            while (true) {
                pula();
                if (primeiro && !casou && pos_ < t_.size() && t_.at(pos_) == '{') {
                    if (!objeto(campo, achado, casou))
                        return false;
                } else if (!ignora()) {
                    return false;
                }
                primeiro = false;
                pula();
                if (consome(','))
                    continue;
                return consome(']');
            }
        }
        const int inicio = pos_;
        if (!ignora())
            return false;
        if (!casou && nome.trimmed().compare(campo, Qt::CaseInsensitive) == 0) {
            const QByteArray bruto = t_.mid(inicio, pos_ - inicio);
            const QJsonDocument doc = QJsonDocument::fromJson("[" + bruto + "]");
            const QString v = doc.isArray() ? textoEscalar(doc.array().first()) : QString();
            if (!v.isEmpty()) {
                achado = v;
                casou = true;
            }
        }
        return true;
    }

    // Skips one value of any kind.
    bool ignora()
    {
        pula();
        if (pos_ >= t_.size())
            return false;
        const char c = t_.at(pos_);
        if (c == '"') {
            QString s;
            return texto(s);
        }
        if (c == '{' || c == '[') {
            const char fecha = c == '{' ? '}' : ']';
            ++pos_;
            pula();
            if (consome(fecha))
                return true;
            while (true) {
                pula();
                if (c == '{') {
                    QString s;
                    if (!texto(s))
                        return false;
                    pula();
                    if (!consome(':'))
                        return false;
                }
                if (!ignora())
                    return false;
                pula();
                if (consome(','))
                    continue;
                return consome(fecha);
            }
        }
        const int inicio = pos_;
        while (pos_ < t_.size() && !QByteArray(",}] \t\r\n").contains(t_.at(pos_)))
            ++pos_;
        return pos_ > inicio;
    }

    bool texto(QString& s)
    {
        if (pos_ >= t_.size() || t_.at(pos_) != '"')
            return false;
        const int inicio = pos_;
        ++pos_;
        while (pos_ < t_.size() && t_.at(pos_) != '"') {
            if (t_.at(pos_) == '\\')
                ++pos_;
            ++pos_;
        }
        if (pos_ >= t_.size())
            return false;
        ++pos_;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + t_.mid(inicio, pos_ - inicio) + "]");
        if (!doc.isArray())
            return false;
        s = doc.array().first().toString();
        return true;
    }

    void pula()
    {
        while (pos_ < t_.size() && QByteArray(" \t\r\n").contains(t_.at(pos_)))
            ++pos_;
    }
    bool consome(char c)
    {
        if (pos_ < t_.size() && t_.at(pos_) == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    const QByteArray& t_;
    int pos_ = 0;
};

bool procuraCampoOrdenado(const QByteArray& json, const QString& campo, QString& achado)
{
    // Only well-formed JSON whose top is an object is searched.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return false;
    bool casou = false;
    QString valor;
    LeitorOrdenado leitor(json);
    if (!leitor.objeto(campo, valor, casou) || !casou) {
        // Fall back to the parsed object (same result whenever names are unique per object).
        return procuraCampo(doc.object(), campo, achado);
    }
    achado = valor;
    return true;
}

} // namespace

} // namespace U_IntegracaoMonitoramentoViagens
