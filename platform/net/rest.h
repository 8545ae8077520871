#pragma once
// REST calls with JSON bodies on the HTTP client: a base address and resources under it, basic or
// bearer authentication, JSON requests and replies, and the OAuth2 client-credentials token.
#include "platform/core/datetime.h"
#include "platform/net/http.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace korvel::net {

// A reply that is not the JSON that was expected.
class EJsonError : public korvel::Exception {
public:
    using korvel::Exception::Exception;
};

// The resource's address under the base address, with exactly one "/" between them.
QString JoinUrl(const QString& baseUrl, const QString& resource);

// A request whose body is the object as compact JSON in UTF-8, content type "application/json".
HttpRequest JsonRequest(const QString& method, const QString& url, const QJsonObject& body);
// The reply's body parsed as JSON; a body that is not JSON raises EJsonError.
QJsonDocument JsonReply(const HttpResponse& response);
// The reply's body as a JSON object; anything else raises EJsonError.
QJsonObject JsonObjectReply(const HttpResponse& response);

struct OAuth2Token {
    QString accessToken;  // a secret: never log it
    QString tokenType;
    qint64 expiresIn = 0;    // seconds, as the server gave them
    TDateTime expiresAt = 0; // when the reply was read, plus expiresIn
    // Expired from the instant of expiresAt on.
    bool ExpiredAt(TDateTime now) const { return now >= expiresAt; }
};

// Reads "access_token", "token_type" and "expires_in" (a number or a text of digits); readAt is the
// moment the reply was read. A reply without an access token raises EJsonError.
OAuth2Token ParseTokenReply(const QJsonObject& reply, TDateTime readAt);

struct OAuth2ClientCredentials {
    QString tokenUrl;
    QString clientId;
    QString clientSecret;  // a secret: never log it
    QString scope;         // sent only when not empty
};

// The client-credentials grant: a form POST of grant_type=client_credentials (and the scope) with
// the client's id and secret as basic authentication. The clock gives the moment the reply is
// read (the local time when none is given). An error status raises EHttpProtocolError.
OAuth2Token RequestClientCredentialsToken(HttpClient& client, const OAuth2ClientCredentials& credentials,
                                          const std::function<TDateTime()>& clock = {});

// A REST client: follows redirects and hands back every status as a reply (the caller judges it),
// unless its options say otherwise.
class RestClient {
public:
    RestClient();
    explicit RestClient(const HttpOptions& options);

    HttpClient& Http() { return http_; }
    HttpOptions& Options() { return http_.Options(); }

    QString BaseURL() const { return baseUrl_; }
    void SetBaseURL(const QString& baseUrl) { baseUrl_ = baseUrl; }

    void SetBasicAuthentication(const QString& userName, const QString& password);
    void SetBearerToken(const QString& token);
    void ClearAuthentication();

    HttpResponse Execute(const QString& method, const QString& resource, const QByteArray& body = {},
                         const QString& contentType = {}, const HttpHeaders& headers = {});
    HttpResponse ExecuteJson(const QString& method, const QString& resource, const QJsonObject& body,
                             const HttpHeaders& headers = {});

private:
    HttpRequest Prepare(const QString& method, const QString& resource) const;

    HttpClient http_;
    QString baseUrl_;
    bool basic_ = false;
    QString userName_;
    QString password_;
    QString bearerToken_;
};

} // namespace korvel::net
