/*
 * Calls the checkout provider's REST API with the address and credentials kept in a database row,
 * and records the calls in the integration log. Each object has its own database connection, which
 * copies its login from the application's main connection whenever it connects and then prepares
 * the session. RequestJson drives the work: it reads the API row through TDadosAPI, sets up
 * RESTClient, sends the body, judges the reply and hands the outcome to gravarLogIntegracao.
 * TDadosAPI and RESTClient are shared by successive calls and set up again in each, so calls on
 * one object must not overlap.
 */
#include "integrations/TolvexCheckout.API.Conn.h"

#include "framework/core/U_Datamodule_Library.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/settings.h"
#include "platform/core/variant.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/net/rest.h"
#include "platform/net/secrets.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDateTime>
#include <atomic>

namespace TolvexCheckout::API::Conn {

using korvel::TQuery;

namespace {

// Queries find their connection by name, so each object needs a different one. The atomic counter
// keeps the names apart even when objects are created on several threads: the first is
// Conexao_Checkout_1, the next Conexao_Checkout_2.
QString nomeConexao()
{
    static std::atomic<int> contador{0};
    return QStringLiteral("Conexao_Checkout_%1").arg(++contador);
}

const QString kUrlNaoInformado = QStringLiteral("URL API não informado.");

} // namespace

TTolvexCheckoutConn::TTolvexCheckoutConn(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("TTolvexCheckoutConn"));
    rest_ = std::make_unique<korvel::net::RestClient>();
    // A plain pointer for use in the calls; rest_ keeps the ownership, so this one must not be
    // deleted.
    RESTClient = rest_.get();
    bool ok = false;
    const int limite = korvel::InstallationSetting(QStringLiteral("CHECKOUT_TIMEOUT_MS")).toInt(&ok);
    // A setting that is absent, not a number, zero or negative leaves the client's own timeout in
    // place.
    if (ok && limite > 0)
        RESTClient->Options().timeoutMs = limite;

    FDConnection = new korvel::TDatabase(this);
    FDConnection->setObjectName(QStringLiteral("FDConnection"));
    FDConnection->SetDatabaseName(nomeConexao());
    // No prompt is needed because the login is filled in by the BeforeConnect handler.
    FDConnection->SetLoginPrompt(false);
    FDConnection->BeforeConnect = [this](korvel::TDatabase*) { FDConnectionBeforeConnect(); };
    FDConnection->AfterConnect = [this](korvel::TDatabase* sender) { FDConnectionAfterConnect(sender); };

    TDadosAPI = new TQuery(this);
    TDadosAPI->setObjectName(QStringLiteral("TDadosAPI"));
    // Has to come after the connection received its generated name, since the query is tied to it
    // by that text.
    TDadosAPI->SetDatabaseName(FDConnection->DatabaseName());
    TDadosAPI->SQL().Add(QStringLiteral("SELECT api.id_integracao_api, api.nome,"));
    // Drops one trailing slash from the stored address, so "host/v1/" and "host/v1" both read as
    // "host/v1".
    TDadosAPI->SQL().Add(QStringLiteral("       CASE WHEN substr(api.url, length(api.url), 1) = '/' THEN substr(api.url, 1, length(api.url) - 1) ELSE api.url END url,"));
    TDadosAPI->SQL().Add(QStringLiteral("       trim(api.usuario) usuario, api.senha, api.token"));
    TDadosAPI->SQL().Add(QStringLiteral("  FROM korvel_mat.integracao_api api"));
    TDadosAPI->SQL().Add(QStringLiteral(" WHERE api.id_integracao_api = :id_integracao_api"));
}

// The query reads through the connection, so it is closed first.
TTolvexCheckoutConn::~TTolvexCheckoutConn()
{
    TDadosAPI->Close();
    FDConnection->Close();
}

// Copies the main connection's server, user and password at the moment of connecting, so a later
// reconnection picks up the values then in force. It raises when the main data module or its
// database does not exist, which means that module must be created before the first query here is
// opened.
void TTolvexCheckoutConn::FDConnectionBeforeConnect()
{
    using U_Datamodule_Library::DataModule_Library;
    if (!DataModule_Library || !DataModule_Library->Database1)
        throw korvel::Exception(QStringLiteral("Não foi possível conectar ao banco de dados."));
    const korvel::TStrings& host = DataModule_Library->Database1->Params();
    // Clearing first keeps a reconnection from adding a second set of entries beside the old ones.
    FDConnection->Params().Clear();
    FDConnection->Params().Add(QStringLiteral("SERVER NAME=") + host.Values(QStringLiteral("SERVER NAME")));
    FDConnection->Params().Add(QStringLiteral("USER NAME=") + host.Values(QStringLiteral("USER NAME")));
    FDConnection->Params().Add(QStringLiteral("PASSWORD=") + host.Values(QStringLiteral("PASSWORD")));
}

// The role and the language settings belong to the database session, so they are applied again
// after each connection and before the statement that caused it runs.
void TTolvexCheckoutConn::FDConnectionAfterConnect(korvel::TDatabase*)
{
    U_Datamodule_Library::SetRole(FDConnection->DatabaseName());
    TQuery nls(nullptr);
    nls.SetDatabaseName(FDConnection->DatabaseName());
    nls.SQL().Add(QStringLiteral(" BEGIN KORVEL.SET_NLS_PARAMETERS; END;"));
    nls.ExecSQL();
}

// The commit ends the connection's whole transaction, so earlier uncommitted work on it is made
// permanent too.
void TTolvexCheckoutConn::Executa(TQuery& q)
{
    q.ExecSQL();
    FDConnection->Commit();
}

// True when the API has a resource of that name, compared without regard to case, and also has an
// address. A resource whose API has no URL counts as disabled, which matches the refusal
// RequestJson gives for such an API.
bool TTolvexCheckoutConn::RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso)
{
    TQuery q(nullptr);
    q.SetDatabaseName(FDConnection->DatabaseName());
    q.SQL().Add(QStringLiteral("select r.id_integracao_recurso"));
    q.SQL().Add(QStringLiteral("  from korvel_mat.integracao_api api, korvel_mat.integracao_recurso r"));
    q.SQL().Add(QStringLiteral(" where r.id_integracao_api = api.id_integracao_api"));
    q.SQL().Add(QStringLiteral("   and api.id_integracao_api = :idApi"));
    q.SQL().Add(QStringLiteral("   and upper(r.nome_recurso) = upper(:nomeRecurso)"));
    q.SQL().Add(QStringLiteral("   and api.url is not null"));
    q.ParamByName(QStringLiteral("idApi"))->SetAsString(AIdAPI);
    q.ParamByName(QStringLiteral("nomeRecurso"))->SetAsString(ANomeRecurso);
    q.Open();
    return !q.IsEmpty();
}

QString TTolvexCheckoutConn::RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso)
{
    TQuery q(nullptr);
    q.SetDatabaseName(FDConnection->DatabaseName());
    q.SQL().Add(QStringLiteral("select r.stored_procedure"));
    q.SQL().Add(QStringLiteral("  from korvel_mat.integracao_recurso r"));
    q.SQL().Add(QStringLiteral(" where r.id_integracao_api = :idApi"));
    q.SQL().Add(QStringLiteral("   and upper(r.nome_recurso) = upper(:nomeRecurso)"));
    q.ParamByName(QStringLiteral("idApi"))->SetAsString(AIdAPI);
    q.ParamByName(QStringLiteral("nomeRecurso"))->SetAsString(ANomeRecurso);
    q.Open();
    // An unregistered resource is served under the name it was asked by. Once a row exists its
    // column is returned as it stands, without this fallback.
    if (q.IsEmpty())
        return ANomeRecurso;
    return q.FieldByName(QStringLiteral("STORED_PROCEDURE"))->AsString();
}

TJsonObjeto TTolvexCheckoutConn::RetornaJsonErro(const QString& AMensagem) const
{
    return Integracao_Console::RetornaJsonErro(AMensagem);
}

TTipoOperacao TTolvexCheckoutConn::RetornaTipoOperacao(const QString& AOperacao) const
{
    return Integracao_Console::RetornaTipoOperacao(AOperacao);
}

// Builds the reply that stands for an expired payment, used by RequestJson in place of an empty
// 404. The objects are assembled from the inside out, payment into order and order into root, and
// their "$id" values count from the root inward: 1, 2, 3. The single clock reading gives all three
// the same createdDate.
QString TTolvexCheckoutConn::RetornaPagamentoExpirado(const QString& AProductId) const
{
    // The local clock reading with the UTC suffix, as the provider's own replies are written.
    const QString agora = korvel::ToQDateTime(korvel::ui::Now()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    TJsonObjeto pagamento;
    pagamento.Add(QStringLiteral("$id"), QJsonValue(QStringLiteral("3")));
    pagamento.Add(QStringLiteral("price"), QJsonValue(QStringLiteral("0")));
    pagamento.Add(QStringLiteral("numberOfPayments"), QJsonValue(QStringLiteral("1")));
    pagamento.Add(QStringLiteral("createdDate"), QJsonValue(agora));
    pagamento.Add(QStringLiteral("status"), QJsonValue(QStringLiteral("EXPIRED")));
    TJsonObjeto pedido;
    pedido.Add(QStringLiteral("$id"), QJsonValue(QStringLiteral("2")));
    pedido.Add(QStringLiteral("orderNumber"), QJsonValue(QString()));
    pedido.Add(QStringLiteral("createdDate"), QJsonValue(agora));
    pedido.Add(QStringLiteral("payment"), pagamento);
    TJsonObjeto raiz;
    raiz.Add(QStringLiteral("$id"), QJsonValue(QStringLiteral("1")));
    raiz.Add(QStringLiteral("productId"), QJsonValue(AProductId));
    raiz.Add(QStringLiteral("createdDate"), QJsonValue(agora));
    raiz.Add(QStringLiteral("orders"), QList<TJsonObjeto>{pedido});
    return raiz.ToString();
}

// Writes one log row for a call and then stamps the resource with the time and message of that
// call. Nothing is written when the resource name is empty or not registered for the API, and a
// database error ends the work silently, so a caller cannot tell from here whether the row exists.
void TTolvexCheckoutConn::gravarLogIntegracao(const QString& AIdAPI, const QString& ARecurso, TTipoOperacao AMetodo,
                                              const QString& AIdentificador, const QString& AJsonRetorno,
                                              const QString& AJsonEnvio, const QString& AChave, int AStatusCode)
{
    try {
        if (ARecurso.isEmpty())
            return;
        TQuery recurso(nullptr);
        recurso.SetDatabaseName(FDConnection->DatabaseName());
        recurso.SQL().Add(QStringLiteral("select r.* from korvel_mat.integracao_recurso r"));
        recurso.SQL().Add(QStringLiteral(" where upper(r.nome_recurso) = upper( :nome_recurso )"));
        recurso.SQL().Add(QStringLiteral("   and r.id_integracao_api = :id_integracao_api and rownum <= 1"));
        recurso.ParamByName(QStringLiteral("nome_recurso"))->SetAsString(ARecurso);
        recurso.ParamByName(QStringLiteral("id_integracao_api"))->SetAsString(AIdAPI);
        recurso.Open();
        if (recurso.IsEmpty())
            return;
        // The id is copied out before the query closes, because both the log row and the later
        // stamp need it.
        const korvel::Variant idRecurso = recurso.FieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO"))->Value();
        recurso.Close();

        const QString identificador = Integracao_Console::IdentificadorLog(AIdentificador, AMetodo);
        const Integracao_Console::TSituacaoChamada estado = Integracao_Console::SituacaoDoStatus(AStatusCode);
        const double idLog = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("korvel_mat.sq_integracao_log"));
        // One reading serves the log row and the resource's pointer, so the two carry the same
        // moment.
        const korvel::TDateTime agora = korvel::ui::Now();

        Integracao_Console::InsereLogIntegracao(FDConnection->DatabaseName(),
                                                {idLog, idRecurso.AsFloat(), agora, identificador, AChave, estado.situacao, AJsonEnvio,
                                                 AJsonRetorno, AJsonRetorno, estado.resolveIntegracao});
        // Committed before the stamp, so the log row remains even if the update of the resource
        // fails.
        FDConnection->Commit();

        TQuery carimbo(nullptr);
        carimbo.SetDatabaseName(FDConnection->DatabaseName());
        carimbo.SQL().Add(QStringLiteral("update korvel_mat.integracao_recurso set ponteiro_integracao = :p, ultima_mensagem = :m"));
        carimbo.SQL().Add(QStringLiteral(" where id_integracao_recurso = :id"));
        carimbo.ParamByName(QStringLiteral("p"))->SetAsString(Integracao_Console::TextoPonteiro(agora));
        carimbo.ParamByName(QStringLiteral("m"))->SetAsString(estado.ultimaMensagem);
        carimbo.ParamByName(QStringLiteral("id"))->SetValue(idRecurso);
        Executa(carimbo);
    } catch (const std::exception&) {
        // A log that cannot be written never turns a call into a failure.
    }
}

// Returns "OK" or the text of an error JSON, and turns standard exceptions into that text instead
// of letting them out. AOperacao chooses the HTTP method, while AMetodoLog only sets the operation
// type recorded in the log. AJsonRetorno is emptied at the start and receives the reply.
// AStatusCode is written when a reply arrives or the address is missing; if the request itself
// throws, it keeps the value the caller passed in.
QString TTolvexCheckoutConn::RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico,
                                         const QString& ARecurso, const QString& Aid_integracao, const TJsonObjeto& AJson,
                                         const QString& AParametro, int& AStatusCode, QString& AJsonRetorno,
                                         const QString& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                                         bool ADataVigente)
{
    AJsonRetorno.clear();
    // Declared outside the try so that the last handler can still scrub the credentials from an
    // exception's message.
    korvel::net::SecretScrubber segredos;
    QString resultado = QStringLiteral("OK");
    QString corpoTexto;
    TTipoOperacao metodoLog = TTipoOperacao::toConsulta;
    try {
        const QByteArray corpo = AJson.ToJson();
        corpoTexto = QString::fromUtf8(corpo);
        const TTipoOperacao metodo = RetornaTipoOperacao(AOperacao);
        metodoLog = RetornaTipoOperacao(AMetodoLog);

        QString falha;
        QString respostaRecebida;
        // Closing and reopening reads the row again on each call, so a changed address or password
        // takes effect on the next request.
        TDadosAPI->Close();
        TDadosAPI->ParamByName(QStringLiteral("id_integracao_api"))->SetAsString(AIdAPI);
        TDadosAPI->Open();
        if (TDadosAPI->IsEmpty() || TDadosAPI->FieldByName(QStringLiteral("URL"))->IsNull()) {
            TDadosAPI->Close();
            // No request is sent in this case; the status is set here so that the caller and the
            // log see a failure, as they would for a server error.
            AStatusCode = 500;
            AJsonRetorno = RetornaJsonErro(kUrlNaoInformado).ToString();
            falha = kUrlNaoInformado;
        } else {
            RESTClient->SetBaseURL(TDadosAPI->FieldByName(QStringLiteral("URL"))->AsString());
            RESTClient->Options().addressSetting =
                QStringLiteral("a URL da API %1 (KORVEL_MAT.INTEGRACAO_API)").arg(TDadosAPI->FieldByName(QStringLiteral("NOME"))->AsString());
            // The client is reused, and a previous call may have used the other scheme or another
            // API's credentials.
            RESTClient->ClearAuthentication();
            RESTClient->Options().followRedirects = true;
            // What this call sends as its credentials never comes back in a log row or a result,
            // however the provider echoes it.
            if (AAutenticacao == TAutenticacao::OAUTH2) {
                const QString token = TDadosAPI->FieldByName(QStringLiteral("TOKEN"))->AsString();
                RESTClient->SetBearerToken(token);
                segredos.Add(token);
            } else {
                const QString usuario = TDadosAPI->FieldByName(QStringLiteral("USUARIO"))->AsString();
                const QString senha = TDadosAPI->FieldByName(QStringLiteral("SENHA"))->AsString();
                RESTClient->SetBasicAuthentication(usuario, senha);
                segredos.Add(senha);
                // Basic authentication sends user and password joined by a colon and encoded in
                // Base64, so an echoed header would show that form and not the bare password. Both
                // forms are registered.
                segredos.Add((usuario + QLatin1Char(':') + senha).toUtf8().toBase64());
            }
            // The needed values are already copied out, so the query does not stay open during the
            // network call.
            TDadosAPI->Close();
            // With service "orders" and parameter "42" the path is "orders/42"; an empty parameter
            // adds no slash.
            const QString recurso = AParametro.isEmpty() ? AServico : AServico + QLatin1Char('/') + AParametro;
            // A failure of the request is caught here and not by the outer handler, so it still
            // reaches the log below.
            try {
                const korvel::net::HttpResponse resposta = RESTClient->Execute(
                    Integracao_Console::MetodoHttp(metodo), recurso, corpo, QStringLiteral("application/json"));
                // The reply is scrubbed before it is stored anywhere, because the caller's result,
                // the error text and the log row are all taken from this copy.
                respostaRecebida = segredos.Scrub(resposta.Text());
                AJsonRetorno = respostaRecebida;
                AStatusCode = resposta.statusCode;
                // Status 204 passes and 404 fails. A redirect status that still arrives here,
                // although redirects are followed, is a failure as well.
                if (AStatusCode > 299) {
                    // An empty 404 for something no longer in its validity period is answered as
                    // an expired payment, if the caller asked for that check. As falha stays empty
                    // the method returns "OK", yet AStatusCode remains 404 and the log receives
                    // the empty reply, not the constructed one.
                    if (AVerificaVigencia && respostaRecebida.isEmpty() && AStatusCode == 404 && !ADataVigente)
                        AJsonRetorno = RetornaPagamentoExpirado(QString());
                    else
                        falha = QStringLiteral("Erro ao executar ") + respostaRecebida;
                }
            } catch (const std::exception& e) {
                falha = QStringLiteral("Erro ao executar ") + segredos.Scrub(korvel::ui::ExceptionMessage(e));
            }
        }
        // A success logs the provider's scrubbed reply, a failure the error JSON that is also
        // returned. After an HTTP error AJsonRetorno still holds the provider's own text.
        if (falha.isEmpty()) {
            gravarLogIntegracao(AIdAPI, ARecurso, metodoLog, QString(), respostaRecebida, corpoTexto, Aid_integracao, AStatusCode);
        } else {
            resultado = RetornaJsonErro(falha).ToString();
            gravarLogIntegracao(AIdAPI, ARecurso, metodoLog, QString(), resultado, corpoTexto, Aid_integracao, AStatusCode);
        }
    } catch (const std::exception& e) {
        // Reached by errors outside the request, such as a database that cannot be opened; these
        // are returned to the caller without a log row.
        resultado = RetornaJsonErro(segredos.Scrub(korvel::ui::ExceptionMessage(e))).ToString();
    }
    return resultado;
}

} // namespace TolvexCheckout::API::Conn
