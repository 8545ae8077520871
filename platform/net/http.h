#pragma once
// The HTTP client of the platform: synchronous calls with headers, basic authentication, bodies,
// bounded time-outs, TLS with the server's certificate checked, redirects only when asked and
// cookies only when asked. While a call waits, the application's pending events are processed so
// that windows keep painting. Failures are exceptions carrying the platform's texts; secrets
// (passwords, tokens, authorization and cookie headers) never reach a log line or an exception.
#include "platform/core/exceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace korvel::net {

// Header lines in the order they are sent or were received; names keep their case.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Value of the first header of that name (compared without regard to case); empty when missing.
QByteArray HeaderValue(const HttpHeaders& headers, const QByteArray& name);
// The charset parameter of a Content-Type value, without quotes; empty when none.
QByteArray CharsetOf(const QByteArray& contentType);
// Bytes in that charset as text: UTF-8, UTF-16/32, ISO-8859-1, windows-1252 (its own table, not
// Latin-1) and what else Qt knows; UTF-8 when the charset is empty or unknown.
QString DecodeText(const QByteArray& bytes, const QByteArray& charset);

// How a client connects; every time is bounded (a value of 0 or less means the default).
struct HttpOptions {
    int connectTimeoutMs = 15000;
    int timeoutMs = 60000;  // the whole call, connection included
    // 307 and 308 are followed with the method and body; 301, 302 and 303 only for GET and HEAD
    // (another method raises); never from https to http.
    bool followRedirects = false;
    int maxRedirects = 5;
    // A longer reply raises EHttpError. 0 or less: the installation setting HTTP_MAX_REPLY_BYTES,
    // 16 MiB without one.
    qint64 maxReplyBytes = 0;
    // A file of PEM certificates trusted in addition to the system's roots. Empty: the
    // installation setting HTTP_CA_FILE, when there is one.
    QString caFile;
    // Keep the cookies that servers set and send them back on the client's later calls.
    bool cookies = false;
    // A reply whose status is at least this raises EHttpProtocolError; 0 never raises.
    int raiseFromStatus = 300;
    // The setting that holds the client's address, named when a secret is refused over plain http.
    QString addressSetting;
};

struct HttpRequest {
    QString method = QStringLiteral("GET");
    QString url;
    HttpHeaders headers;  // sent after the client's own headers
    QByteArray body;
    QString contentType;  // empty: no Content-Type header
    // Basic authentication, sent with the first request.
    bool basicAuthentication = false;
    QString userName;
    QString password;
    // Sent as "Authorization: Bearer <token>" when not empty.
    QString bearerToken;
    // The body carries a password or a token (a login form, a SOAP call with a password).
    bool bodyCarriesSecret = false;
};

struct HttpResponse {
    int statusCode = 0;
    QByteArray statusLine;    // "HTTP/1.1 200 OK" as received
    QByteArray reasonPhrase;  // "OK"
    HttpHeaders headers;      // of the final reply only
    QByteArray body;
    QString url;              // where the final reply came from, without credentials

    QByteArray Header(const QByteArray& name) const { return HeaderValue(headers, name); }
    QByteArray ContentType() const { return Header("Content-Type"); }
    // The body decoded by the charset of its Content-Type (UTF-8 when none is given).
    QString Text() const;
    // The body in UTF-8, transcoded from the charset of its Content-Type; what JSON readers take.
    QByteArray Utf8Body() const;
};

// Any failure of a call.
class EHttpError : public korvel::Exception {
public:
    using korvel::Exception::Exception;
};

// A secret refused before anything is sent: its address is plain http to another machine.
class EInsecureTransport : public EHttpError {
public:
    using EHttpError::EHttpError;
};

// The server answered with an error status; the text is the status line ("HTTP/1.1 404 Not Found").
class EHttpProtocolError : public EHttpError {
public:
    explicit EHttpProtocolError(HttpResponse response);
    int ErrorCode() const { return response_.statusCode; }
    // The error reply's body as text.
    QString ErrorMessage() const { return response_.Text(); }
    const HttpResponse& Response() const { return response_; }

private:
    HttpResponse response_;
};

// The connection could not be made ("Socket Error # 10061\r\nConnection refused.").
class ESocketError : public EHttpError {
public:
    ESocketError(int lastError, const QString& text);
    int LastError() const { return lastError_; }

private:
    int lastError_;
};

// The reply did not come within the call's time.
class EHttpTimeout : public EHttpError {
public:
    using EHttpError::EHttpError;
};

// The TLS handshake failed, an untrusted or mismatched server certificate among the causes.
class ETlsError : public EHttpError {
public:
    using EHttpError::EHttpError;
};

// The platform's failure texts.
namespace texts {
inline constexpr char kConnectionRefused[] = "Socket Error # 10061\r\nConnection refused.";
inline constexpr char kConnectTimedOut[] = "Socket Error # 10060\r\nConnection timed out.";
inline constexpr char kHostNotFound[] = "Socket Error # 11001\r\nHost not found.";
inline constexpr char kReadTimedOut[] = "Read timed out.";
inline constexpr char kTlsFailed[] = "Error connecting with SSL.";
inline constexpr char kBusy[] = "The HTTP client is already running a request.";
} // namespace texts

// One client: its options, its own headers and credentials, its cookies and its open connections
// live across calls. Not for use from two threads at once.
class HttpClient {
public:
    HttpClient();
    explicit HttpClient(const HttpOptions& options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpOptions& Options();
    const HttpOptions& Options() const;

    // Headers sent with every call of this client, before the request's own.
    HttpHeaders& CustomHeaders();
    // Basic authentication for every call of this client (a request's own credentials win).
    void SetBasicAuthentication(const QString& userName, const QString& password);
    void ClearBasicAuthentication();

    HttpResponse Send(const HttpRequest& request);

    HttpResponse Get(const QString& url);
    HttpResponse Post(const QString& url, const QByteArray& body, const QString& contentType);
    HttpResponse Put(const QString& url, const QByteArray& body, const QString& contentType);
    HttpResponse Patch(const QString& url, const QByteArray& body, const QString& contentType);
    HttpResponse Delete(const QString& url, const QByteArray& body = {}, const QString& contentType = {});

    // Cookies kept by the client, one "name=value" per cookie (values are secrets: never log them).
    QStringList Cookies() const;
    void ClearCookies();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace korvel::net
