/*
 * Builds HTTP requests, reads their replies as JSON, and turns a token reply into an OAuth2Token
 * with an absolute expiry time. RestClient keeps a base address and one authentication scheme;
 * Prepare copies both into a fresh request, which Execute completes and sends through the owned
 * HttpClient. Malformed replies surface as EJsonError, thrown by the parsing functions, while
 * Execute returns the response without looking at its body.
 */
#include "platform/net/rest.h"

#include <QJsonParseError>
#include <QJsonValue>
#include <QUrlQuery>

namespace korvel::net {

QString JoinUrl(const QString& baseUrl, const QString& resource)
{
    // An empty resource returns the base exactly as given, trailing slashes included.
    if (resource.isEmpty())
        return baseUrl;
    QString base = baseUrl;
    // With base "api//" and resource "//v1/items", the base shrinks to "api", start stops at 2,
    // and the result is "api/v1/items".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    qsizetype start = 0;
    while (start < resource.size() && resource.at(start) == QLatin1Char('/'))
        ++start;
    return base + QLatin1Char('/') + resource.mid(start);
}

HttpRequest JsonRequest(const QString& method, const QString& url, const QJsonObject& body)
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.contentType = QStringLiteral("application/json");
    return request;
}

QJsonDocument JsonReply(const HttpResponse& response)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.Utf8Body(), &error);
    // An empty body is a parse error too, so a reply without content throws here instead of giving
    // a null document.
    if (error.error != QJsonParseError::NoError)
        throw EJsonError(QStringLiteral("Invalid JSON reply: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    return document;
}

QJsonObject JsonObjectReply(const HttpResponse& response)
{
    const QJsonDocument document = JsonReply(response);
    // Valid JSON can still be an array at the top level, which JsonReply accepts and this refuses.
    if (!document.isObject())
        throw EJsonError(QStringLiteral("The JSON reply is not an object."));
    return document.object();
}

OAuth2Token ParseTokenReply(const QJsonObject& reply, TDateTime readAt)
{
    OAuth2Token token;
    token.accessToken = reply.value(QStringLiteral("access_token")).toString();
    // toString gives an empty string for a missing or non-string value, so those cases throw here
    // as well.
    if (token.accessToken.isEmpty())
        throw EJsonError(QStringLiteral("The token reply has no access_token."));
    token.tokenType = reply.value(QStringLiteral("token_type")).toString();
    const QJsonValue expires = reply.value(QStringLiteral("expires_in"));
    // A fractional number is cut to whole seconds. Text is trimmed first, so " 3600 " is read as
    // 3600 while "3600s" throws. If the field is absent or of another type, expiresIn stays 0 and
    // the token counts as expired from readAt on.
    if (expires.isDouble()) {
        token.expiresIn = qint64(expires.toDouble());
    } else if (expires.isString()) {
        bool ok = false;
        token.expiresIn = expires.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw EJsonError(QStringLiteral("The token reply's expires_in is not a number."));
    }
    // TDateTime counts in days, hence the division by 86400 seconds: 3600 seconds add 1/24 of a
    // day.
    token.expiresAt = readAt + double(token.expiresIn) / 86400.0;
    return token;
}

OAuth2Token RequestClientCredentialsToken(HttpClient& client, const OAuth2ClientCredentials& credentials,
                                          const std::function<TDateTime()>& clock)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
    if (!credentials.scope.isEmpty())
        form.addQueryItem(QStringLiteral("scope"), credentials.scope);
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.url = credentials.tokenUrl;
    request.body = form.toString(QUrl::FullyEncoded).toUtf8();
    request.contentType = QStringLiteral("application/x-www-form-urlencoded");
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    request.basicAuthentication = true;
    request.userName = credentials.clientId;
    request.password = credentials.clientSecret;
    const HttpResponse response = client.Send(request);
    const QJsonObject reply = JsonObjectReply(response);
    // The clock is called after Send has returned, so the time spent on the request does not
    // shorten the computed lifetime.
    return ParseTokenReply(reply, clock ? clock() : ToDateTime(QDateTime::currentDateTime()));
}

namespace {
HttpOptions RestDefaults()
{
    HttpOptions options;
    options.followRedirects = true;
    options.raiseFromStatus = 0;
    return options;
}
} // namespace

// RestDefaults applies to this constructor alone; the other one takes the caller's options as they
// are.
RestClient::RestClient() : RestClient(RestDefaults()) {}

RestClient::RestClient(const HttpOptions& options) : http_(options) {}

// Each setter clears what the other one stored, so a request never carries basic credentials and a
// bearer token together.
void RestClient::SetBasicAuthentication(const QString& userName, const QString& password)
{
    basic_ = true;
    userName_ = userName;
    password_ = password;
    bearerToken_.clear();
}

void RestClient::SetBearerToken(const QString& token)
{
    basic_ = false;
    userName_.clear();
    password_.clear();
    bearerToken_ = token;
}

void RestClient::ClearAuthentication()
{
    basic_ = false;
    userName_.clear();
    password_.clear();
    bearerToken_.clear();
}

// The credentials are read at each call, so a changed token or base address takes effect from the
// next request.
HttpRequest RestClient::Prepare(const QString& method, const QString& resource) const
{
    HttpRequest request;
    request.method = method;
    request.url = JoinUrl(baseUrl_, resource);
    request.basicAuthentication = basic_;
    request.userName = userName_;
    request.password = password_;
    request.bearerToken = bearerToken_;
    return request;
}

HttpResponse RestClient::Execute(const QString& method, const QString& resource, const QByteArray& body,
                                 const QString& contentType, const HttpHeaders& headers)
{
    HttpRequest request = Prepare(method, resource);
    request.body = body;
    request.contentType = contentType;
    request.headers = headers;
    return http_.Send(request);
}

// Encodes the body as JsonRequest does, but goes through Execute so that the base address and the
// stored authentication are applied.
HttpResponse RestClient::ExecuteJson(const QString& method, const QString& resource, const QJsonObject& body,
                                     const HttpHeaders& headers)
{
    return Execute(method, resource, QJsonDocument(body).toJson(QJsonDocument::Compact),
                   QStringLiteral("application/json"), headers);
}

} // namespace korvel::net
