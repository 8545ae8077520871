/*
 * Sends JSON requests to web services whose address and credentials are rows of
 * korvel_mat.integracao_api, and logs the calls in integracao_log. The constructor sets up the
 * HTTP client and a private database connection opened with the host's login. RequestJson reads
 * the API row, sends, checks the reply's shape and passes request and reply to
 * gravarLogIntegracao, which settles older pending rows of the same call and inserts the new one,
 * committing on the private connection. Lookups by name run on the host's database instead. The
 * datasets are shared between calls, so each is closed before its parameters are set and it is
 * opened again.
 */
#include "integrations/Webhooks.API.Conn.h"

#include "framework/core/U_Datamodule_Library.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/settings.h"
#include "platform/core/variant.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/net/secrets.h"
#include "platform/ui/dispatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <atomic>

namespace Webhooks::API::Conn {

using korvel::TQuery;

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

std::unique_ptr<TQuery> consultaHost()
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(kDataBase);
    return q;
}

// Each instance's connection needs a database name of its own for its datasets to find it.
QString nomeConexao()
{
    static std::atomic<int> contador{0};
    return QStringLiteral("Conexao_Webhooks_%1").arg(++contador);
}

// Gives a JSON value as text for an exception's message, since a service may send something other
// than a string: null or a missing member becomes empty text, an object or array compact JSON, and
// true the text "true".
QString textoJson(const QJsonValue& valor)
{
    if (valor.isString())
        return valor.toString();
    if (valor.isNull() || valor.isUndefined())
        return QString();
    if (valor.isObject())
        return QString::fromUtf8(QJsonDocument(valor.toObject()).toJson(QJsonDocument::Compact));
    if (valor.isArray())
        return QString::fromUtf8(QJsonDocument(valor.toArray()).toJson(QJsonDocument::Compact));
    return valor.toVariant().toString();
}

} // namespace

TConexao::TConexao(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("TConexao"));
    http_ = std::make_unique<korvel::net::HttpClient>();
    idHTTP = http_.get();
    // Cookies are kept; TLS checks the server's certificate (the platform's default).
    idHTTP->Options().cookies = true;
    // A redirect is not followed, so the body and credentials go only to the address stored for
    // the API.
    idHTTP->Options().followRedirects = false;
    bool ok = false;
    const int limite = korvel::InstallationSetting(QStringLiteral("WEBHOOK_TIMEOUT_MS")).toInt(&ok);
    if (ok && limite > 0)
        idHTTP->Options().timeoutMs = limite;

    Conexao = new korvel::TDatabase(this);
    Conexao->setObjectName(QStringLiteral("Conexao"));
    Conexao->SetDatabaseName(nomeConexao());
    Conexao->SetLoginPrompt(false);
    // The hook must be in place before DataModuleCreate opens the connection, or the first session
    // would run without its role.
    Conexao->AfterConnect = [this](korvel::TDatabase* sender) { ConexaoAfterConnect(sender); };

    // RequestJson joins address and service with a slash, so the query drops one trailing slash:
    // "base/" is read as "base", and "pedidos" is called as "base/pedidos". Only the column is put
    // in upper case, so the parameter must already be.
    TDadosAPI = new TQuery(this);
    TDadosAPI->setObjectName(QStringLiteral("TDadosAPI"));
    TDadosAPI->SetDatabaseName(Conexao->DatabaseName());
    TDadosAPI->SQL().Add(QStringLiteral("SELECT api.id_integracao_api,"));
    TDadosAPI->SQL().Add(QStringLiteral("       api.nome,"));
    TDadosAPI->SQL().Add(QStringLiteral("       CASE WHEN substr(api.url, length(api.url), 1) = '/' THEN substr(api.url, 1, length(api.url) - 1) ELSE api.url END url,"));
    TDadosAPI->SQL().Add(QStringLiteral("       trim(api.usuario) usuario,"));
    TDadosAPI->SQL().Add(QStringLiteral("       trim(api.senha) senha"));
    TDadosAPI->SQL().Add(QStringLiteral("  FROM korvel_mat.integracao_api api"));
    TDadosAPI->SQL().Add(QStringLiteral(" WHERE UPPER(api.nome) = :nome_api"));

    // Gives one row at most. The resource name must match whole, but the service need only occur
    // within stored_procedure, so "pedido" also finds "pkg.pedido".
    TIntegracaoRecurso = new TQuery(this);
    TIntegracaoRecurso->setObjectName(QStringLiteral("TIntegracaoRecurso"));
    TIntegracaoRecurso->SetDatabaseName(Conexao->DatabaseName());
    TIntegracaoRecurso->SQL().Add(QStringLiteral("select r.*"));
    TIntegracaoRecurso->SQL().Add(QStringLiteral("  from korvel_mat.integracao_recurso r"));
    TIntegracaoRecurso->SQL().Add(QStringLiteral(" where upper(r.nome_recurso) = upper( :nome_recurso )"));
    TIntegracaoRecurso->SQL().Add(QStringLiteral("   and upper(r.stored_procedure) like ('%'||upper(:stored_procedure)||'%')"));
    TIntegracaoRecurso->SQL().Add(QStringLiteral("   and rownum <= 1"));

    // Rows still pending for the same resource, identifier and key. The bound on the id keeps a
    // call from settling itself or a later one.
    TIntegracaoLog = new TQuery(this);
    TIntegracaoLog->setObjectName(QStringLiteral("TIntegracaoLog"));
    TIntegracaoLog->SetDatabaseName(Conexao->DatabaseName());
    TIntegracaoLog->SQL().Add(QStringLiteral("select il.*"));
    TIntegracaoLog->SQL().Add(QStringLiteral("  from korvel_mat.integracao_log il"));
    TIntegracaoLog->SQL().Add(QStringLiteral(" where il.id_integracao_recurso = :id_integracao_recurso"));
    TIntegracaoLog->SQL().Add(QStringLiteral("   and il.id_integracao_log < :id_integracao_log"));
    TIntegracaoLog->SQL().Add(QStringLiteral("   and il.identificador = :identificador"));
    TIntegracaoLog->SQL().Add(QStringLiteral("   and il.chave = :chave"));
    TIntegracaoLog->SQL().Add(QStringLiteral("   and il.resolve_integracao = 1"));
    TIntegracaoLog->SQL().Add(QStringLiteral(" order by il.id_integracao_log"));

    DataModuleCreate(this);
}

// The datasets read through Conexao, so they are closed before it. The objects themselves are
// children of this one and are deleted afterwards by QObject's destructor.
TConexao::~TConexao()
{
    TDadosAPI->Close();
    TIntegracaoRecurso->Close();
    TIntegracaoLog->Close();
    Conexao->Close();
}

// Copies the login from the host's library connection, so this second session opens as the same
// user without a prompt. Without the library module the four values are empty and Open is still
// tried.
void TConexao::DataModuleCreate(QObject*)
{
    using U_Datamodule_Library::DataModule_Library;
    const korvel::TStrings* host = DataModule_Library ? &DataModule_Library->Database1->Params() : nullptr;
    auto valor = [host](const char* nome) { return host ? host->Values(QLatin1String(nome)) : QString(); };
    Conexao->Params().Clear();
    Conexao->Params().Add(QStringLiteral("SERVER NAME=") + valor("SERVER NAME"));
    Conexao->Params().Add(QStringLiteral("USER NAME=") + valor("USER NAME"));
    Conexao->Params().Add(QStringLiteral("PASSWORD=") + valor("PASSWORD"));
    Conexao->Params().Add(QStringLiteral("DEFAULT COMPANY=") + valor("DEFAULT COMPANY"));
    try {
        Conexao->Open();
    } catch (const std::exception& e) {
        korvel::ui::HandleException(this, e);
    }
}

void TConexao::ConexaoAfterConnect(korvel::TDatabase*)
{
    U_Datamodule_Library::SetRole(Conexao->DatabaseName());
}

// The query must be bound to Conexao's database name, because the commit is made on Conexao
// whatever database the query runs on.
void TConexao::executaGravacao(TQuery& q)
{
    // The connection commits every change at once, so the row outlives the host's transaction.
    q.ExecSQL();
    Conexao->Commit();
}

// The API name need only be contained in the stored one, so "ERP" also matches "ERP_FILIAL",
// whereas RequestJson looks for the whole name.
bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso)
{
    auto q = consultaHost();
    q->SQL().Add(QStringLiteral("select r.id_integracao_recurso"));
    q->SQL().Add(QStringLiteral("  from korvel_mat.integracao_api api, korvel_mat.integracao_recurso r"));
    q->SQL().Add(QStringLiteral(" where r.id_integracao_api = api.id_integracao_api"));
    q->SQL().Add(QStringLiteral("   and upper(api.nome) like ('%'||upper(:nomeApi)||'%')"));
    q->SQL().Add(QStringLiteral("   and upper(r.nome_recurso) = upper(:nomeRecurso)"));
    q->SQL().Add(QStringLiteral("   and api.url is not null"));
    q->ParamByName(QStringLiteral("nomeApi"))->SetAsString(ANomeApi);
    q->ParamByName(QStringLiteral("nomeRecurso"))->SetAsString(ANomeRecurso);
    q->Open();
    return !q->IsEmpty();
}

// Turns a resource name into the service to call. The name comes back unchanged when the resource
// is not registered or its API has no address.
QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso)
{
    auto q = consultaHost();
    q->SQL().Add(QStringLiteral("select r.stored_procedure"));
    q->SQL().Add(QStringLiteral("  from korvel_mat.integracao_api api, korvel_mat.integracao_recurso r"));
    q->SQL().Add(QStringLiteral(" where r.id_integracao_api = api.id_integracao_api"));
    q->SQL().Add(QStringLiteral("   and upper(api.nome) like ('%'||upper(:nomeApi)||'%')"));
    q->SQL().Add(QStringLiteral("   and upper(r.nome_recurso) = upper(:nomeRecurso)"));
    q->SQL().Add(QStringLiteral("   and api.url is not null"));
    q->ParamByName(QStringLiteral("nomeApi"))->SetAsString(ANomeApi);
    q->ParamByName(QStringLiteral("nomeRecurso"))->SetAsString(ANomeRecurso);
    q->Open();
    if (q->IsEmpty())
        return ANomeRecurso;
    return q->FieldByName(QStringLiteral("STORED_PROCEDURE"))->AsString();
}

// The way back from service to resource, used by the log. When several resources share the service
// the lowest id wins; when none has it, the service's own name is returned.
QString TConexao::RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico)
{
    auto q = consultaHost();
    q->SQL().Add(QStringLiteral("select r.nome_recurso"));
    q->SQL().Add(QStringLiteral("  from korvel_mat.integracao_api api, korvel_mat.integracao_recurso r"));
    q->SQL().Add(QStringLiteral(" where r.id_integracao_api = api.id_integracao_api"));
    q->SQL().Add(QStringLiteral("   and upper(api.nome) like ('%'||upper(:nomeApi)||'%')"));
    q->SQL().Add(QStringLiteral("   and upper(r.stored_procedure) = upper(:servico)"));
    q->SQL().Add(QStringLiteral("   and api.url is not null"));
    q->SQL().Add(QStringLiteral(" order by r.id_integracao_recurso"));
    q->ParamByName(QStringLiteral("nomeApi"))->SetAsString(ANomeApi);
    q->ParamByName(QStringLiteral("servico"))->SetAsString(AServico);
    q->Open();
    if (q->IsEmpty())
        return AServico;
    return q->FieldByName(QStringLiteral("NOME_RECURSO"))->AsString();
}

QString TConexao::RetornaOperacao(const QString& AOperacao) const
{
    return Integracao_Console::RetornaOperacao(AOperacao);
}

TJsonObjeto TConexao::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& AIdIntegracao) const
{
    TJsonObjeto objeto;
    objeto.Add(QStringLiteral("documento"), QJsonValue(ADocumento));
    objeto.Add(QStringLiteral("operacao"), QJsonValue(AOperacao));
    // A whole number stays an integer, so " 42 " gives 42; "42.5" goes through the double
    // conversion, and text that is no number becomes 0.
    bool inteiro = false;
    const qint64 id = AIdIntegracao.trimmed().toLongLong(&inteiro);
    objeto.Add(QStringLiteral("id_integracao"), inteiro ? QJsonValue(id) : QJsonValue(AIdIntegracao.trimmed().toDouble()));
    return objeto;
}

TJsonObjeto TConexao::RetornaJsonErro(const QString& AMensagem) const
{
    return Integracao_Console::RetornaJsonErro(AMensagem);
}

TTipoOperacao TConexao::RetornaTipoOperacao(const QString& AOperacao) const
{
    return Integracao_Console::RetornaTipoOperacao(AOperacao);
}

// Finds the resource, draws the new id, settles older pending rows, inserts the new one and, if
// none were pending, stamps the resource. A service with no matching resource is not logged, since
// the row needs the resource's id.
void TConexao::gravarLogIntegracao(const QString& ANomeApi, const QString& AServico, TTipoOperacao AMetodo,
                                   const QString& AIdentificador, const QString& AJsonEnvio, const QString& AJsonRetorno,
                                   const QString& AChave, int AStatusCode, const QString& AMensagem)
{
    const QString identificador = Integracao_Console::IdentificadorLog(AIdentificador, AMetodo);
    const Integracao_Console::TSituacaoChamada estado = Integracao_Console::SituacaoDoStatus(AStatusCode);
    // The reply is kept whole in json_retorno; the message shown for the call is an excerpt of it,
    // so that a large reply is not stored twice.
    constexpr qsizetype kTrechoMensagem = 4000;
    // An empty AMensagem means the reply serves as the message. The size in the suffix is that of
    // the whole text: 10000 characters are stored as the first 4000 and "... (10000 caracteres)".
    QString mensagem = AMensagem.isEmpty() ? AJsonRetorno : AMensagem;
    if (mensagem.size() > kTrechoMensagem)
        mensagem = mensagem.left(kTrechoMensagem) + QStringLiteral("... (%1 caracteres)").arg(mensagem.size());

    const QString nomeRecurso = RetornaNomeRecurso(ANomeApi, AServico);
    TIntegracaoRecurso->Close();
    TIntegracaoRecurso->ParamByName(QStringLiteral("nome_recurso"))->SetAsString(nomeRecurso);
    TIntegracaoRecurso->ParamByName(QStringLiteral("stored_procedure"))->SetAsString(AServico);
    TIntegracaoRecurso->Open();
    if (TIntegracaoRecurso->IsEmpty())
        return;
    const korvel::Variant idRecurso = TIntegracaoRecurso->FieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO"))->Value();
    TIntegracaoRecurso->Close();

    // The id is drawn before anything is written because the search for pending rows needs it as
    // its upper bound and the settled rows refer to it.
    const double idLog = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("korvel_mat.sq_integracao_log"));

    // Earlier failures of the same call are settled by this one.
    TIntegracaoLog->Close();
    TIntegracaoLog->ParamByName(QStringLiteral("id_integracao_recurso"))->SetValue(idRecurso);
    TIntegracaoLog->ParamByName(QStringLiteral("id_integracao_log"))->SetAsFloat(idLog);
    TIntegracaoLog->ParamByName(QStringLiteral("identificador"))->SetAsString(identificador);
    TIntegracaoLog->ParamByName(QStringLiteral("chave"))->SetAsString(AChave);
    TIntegracaoLog->Open();
    // The ids are gathered and the dataset closed first, because executaGravacao commits after
    // each update and would otherwise do so in the middle of the fetch.
    QList<korvel::Variant> pendentes;
    while (!TIntegracaoLog->Eof()) {
        pendentes.append(TIntegracaoLog->FieldByName(QStringLiteral("ID_INTEGRACAO_LOG"))->Value());
        TIntegracaoLog->Next();
    }
    TIntegracaoLog->Close();
    for (const korvel::Variant& pendente : pendentes) {
        TQuery upd(nullptr);
        upd.SetDatabaseName(Conexao->DatabaseName());
        upd.SQL().Add(QStringLiteral("update korvel_mat.integracao_log"));
        upd.SQL().Add(QStringLiteral("   set id_resolve_integracao = :id_resolve_integracao,"));
        upd.SQL().Add(QStringLiteral("       resolve_integracao = 0"));
        upd.SQL().Add(QStringLiteral(" where id_integracao_log = :id_integracao_log"));
        upd.ParamByName(QStringLiteral("id_resolve_integracao"))->SetAsFloat(idLog);
        upd.ParamByName(QStringLiteral("id_integracao_log"))->SetValue(pendente);
        executaGravacao(upd);
    }

    const korvel::TDateTime agora = korvel::ToDateTime(QDateTime::currentDateTime());
    Integracao_Console::InsereLogIntegracao(Conexao->DatabaseName(),
                                            {idLog, idRecurso.AsFloat(), agora, identificador, AChave, estado.situacao, AJsonEnvio,
                                             AJsonRetorno, mensagem, estado.resolveIntegracao});
    // Committed here so that the row is already permanent if RequestJson throws after this method
    // returns.
    Conexao->Commit();

    // A call that settled older rows leaves the resource's ponteiro_integracao and ultima_mensagem
    // as they were.
    if (!pendentes.isEmpty())
        return;
    TQuery carimbo(nullptr);
    carimbo.SetDatabaseName(Conexao->DatabaseName());
    carimbo.SQL().Add(QStringLiteral("update korvel_mat.integracao_recurso"));
    carimbo.SQL().Add(QStringLiteral("   set ponteiro_integracao = :ponteiro_integracao,"));
    carimbo.SQL().Add(QStringLiteral("       ultima_mensagem = :ultima_mensagem"));
    carimbo.SQL().Add(QStringLiteral(" where id_integracao_recurso = :id_integracao_recurso"));
    carimbo.ParamByName(QStringLiteral("ponteiro_integracao"))->SetAsString(Integracao_Console::TextoPonteiro(agora));
    carimbo.ParamByName(QStringLiteral("ultima_mensagem"))->SetAsString(estado.ultimaMensagem);
    carimbo.ParamByName(QStringLiteral("id_integracao_recurso"))->SetValue(idRecurso);
    executaGravacao(carimbo);
}

// AOperacao picks the HTTP method, AMetodoLog only what the log records. With AJsonRetorno "N" the
// result is "OK" or an exception; with any other value it is the whole reply, whatever its status
// says. An HTTP error is returned as text with its code in AStatusCode, while other failures of
// the exchange throw ERequestJson with the message and a result. Without an address nothing is
// sent or logged.
QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const TJsonObjeto& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno)
{
    const QByteArray corpo = AJson.ToJson();
    const QString corpoTexto = QString::fromUtf8(corpo);
    const TTipoOperacao metodo = RetornaTipoOperacao(AOperacao);
    const TTipoOperacao metodoLog = RetornaTipoOperacao(AMetodoLog);

    TDadosAPI->Close();
    TDadosAPI->ParamByName(QStringLiteral("nome_api"))->SetAsString(ANomeApi.toUpper());
    TDadosAPI->Open();
    if (TDadosAPI->IsEmpty() || TDadosAPI->FieldByName(QStringLiteral("URL"))->IsNull())
        return RetornaJsonErro(QStringLiteral("URL API não informado.")).ToString();
    const QString url = TDadosAPI->FieldByName(QStringLiteral("URL"))->AsString();
    const QString usuario = TDadosAPI->FieldByName(QStringLiteral("USUARIO"))->AsString();
    const QString senha = TDadosAPI->FieldByName(QStringLiteral("SENHA"))->AsString();
    TDadosAPI->Close();

    // The API's credentials never reach a log row, a result or an exception, not even when a
    // service echoes them back.
    korvel::net::SecretScrubber segredos;
    // Basic authentication sends user and password joined by a colon in Base64, so that form is
    // hidden as well as the bare password.
    if (!senha.isEmpty()) {
        segredos.Add(senha);
        segredos.Add((usuario + QLatin1Char(':') + senha).toUtf8().toBase64());
    }
    auto limpo = [&segredos](const QString& texto) { return segredos.Scrub(texto); };

    QString retorno;
    bool foraDoPadrao = false;
    try {
        korvel::net::HttpRequest req;
        req.method = Integracao_Console::MetodoHttp(metodo);
        req.url = url + QLatin1Char('/') + AServico;
        // A toConsulta request goes without a body, but its JSON is still written to the log.
        if (metodo != TTipoOperacao::toConsulta)
            req.body = corpo;
        req.contentType = QStringLiteral("application/json");
        req.headers.append(qMakePair(QByteArray("Accept"), QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")));
        req.headers.append(qMakePair(QByteArray("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)")));
        req.basicAuthentication = true;
        req.userName = usuario;
        req.password = senha;
        idHTTP->Options().addressSetting = QStringLiteral("a URL da API %1 (KORVEL_MAT.INTEGRACAO_API)").arg(ANomeApi);
        const korvel::net::HttpResponse resposta = idHTTP->Send(req);
        AStatusCode = resposta.statusCode;
        // This text goes to the log and the caller, so it is scrubbed at once. The document below
        // is parsed from the raw reply, which is why a message taken from it is scrubbed again
        // before it is thrown.
        retorno = limpo(resposta.Text());

        // The reply is read as JSON: its own members "status" and "message" (or "mensagem") count,
        // not words that appear somewhere in its text.
        const QJsonDocument documento = QJsonDocument::fromJson(resposta.Utf8Body());
        QJsonObject objeto = documento.isObject() ? documento.object() : QJsonObject();
        // Brings "mensagem" to "message" in both the parsed object and the text, so callers need
        // only one name. The captured group keeps the spacing: "mensagem" : "x" becomes "message"
        // : "x".
        if (objeto.contains(QLatin1String("mensagem")) && !objeto.contains(QLatin1String("message"))) {
            objeto.insert(QStringLiteral("message"), objeto.value(QLatin1String("mensagem")));
            static const QRegularExpression membro(QStringLiteral("\"mensagem\"(\\s*:)"));
            const QRegularExpressionMatch m = membro.match(retorno);
            if (m.hasMatch())
                retorno.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("\"message\"") + m.captured(1));
        }
        // A reply that is not an object with both members, such as an HTML page, is a failure even
        // with status 200. The flag makes the handler below hand back the reply itself instead of
        // an error JSON.
        if (!documento.isObject() || !objeto.contains(QLatin1String("status")) || !objeto.contains(QLatin1String("message"))) {
            foraDoPadrao = true;
            throw korvel::Exception(QString::fromUtf8(kJsonForaDoPadrao));
        }

        gravarLogIntegracao(ANomeApi, AServico, metodoLog, QString(), corpoTexto, retorno, Aid_integracao, AStatusCode);

        if (AJsonRetorno != QLatin1String("N"))
            return retorno;
        const QJsonValue status = objeto.value(QLatin1String("status"));
        // Only the exact text "OK" counts; "ok", true or the number 200 raise the service's
        // message, which the last handler turns into an ERequestJson.
        if (!(status.isString() && status.toString() == QLatin1String("OK")))
            throw korvel::Exception(limpo(textoJson(objeto.value(QLatin1String("message")))));
        return status.toString();
    } catch (const korvel::net::EHttpProtocolError& e) {
        AStatusCode = e.ErrorCode();
        const QString corpoErro = limpo(e.ErrorMessage());
        // The service's own error body is the result; a 403 with a blank body gets a JSON made
        // here, so the caller still receives a reason.
        const QString resultado = (AStatusCode == 403 && corpoErro.trimmed().isEmpty())
                                      ? RetornaJsonErro(QStringLiteral("403 : Permissão negada")).ToString()
                                      : corpoErro;
        gravarLogIntegracao(ANomeApi, AServico, metodoLog, QString(), corpoTexto, QString(), Aid_integracao, AStatusCode);
        return resultado;
    } catch (const std::exception& e) {
        const QString texto = limpo(korvel::ui::ExceptionMessage(e));
        const QString resultado = foraDoPadrao ? retorno : RetornaJsonErro(texto).ToString();
        // Failures that arrive here are logged as 404 unless the next test finds 10061, even a
        // malformed reply that came with 200. The value stays local: AStatusCode is not changed by
        // it.
        int status = 404;
        // If the exception is no ESocketError with that code, the number is looked for in the text
        // at offset 15, where it stands in "Socket Error # 10061" after the 15 characters of
        // "Socket Error # ".
        if (auto socket = dynamic_cast<const korvel::net::ESocketError*>(&e); socket && socket->LastError() == 10061)
            status = 10061;
        else if (texto.trimmed().mid(15, 5) == QLatin1String("10061"))
            status = 10061;
        // A malformed reply is logged with the standard text as its message; otherwise the message
        // is left empty and gravarLogIntegracao takes it from the error JSON.
        gravarLogIntegracao(ANomeApi, AServico, metodoLog, QString(), corpoTexto, resultado, Aid_integracao, status,
                            foraDoPadrao ? texto : QString());
        throw ERequestJson(texto, resultado);
    }
}

} // namespace Webhooks::API::Conn
