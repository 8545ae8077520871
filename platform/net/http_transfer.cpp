// The HTTP client's calls on libcurl: a share per client keeps its cookies, one multi handle
// keeps its open connections, and the call waits in short slices that let the application paint.
#include "platform/net/http.h"
#include "platform/net/secrets.h"

#include "platform/core/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <mutex>

Q_LOGGING_CATEGORY(lcHttp, "korvel.net", QtInfoMsg)
// Header lines on the wire (secret values redacted); off unless a filter rule turns debug on.
Q_LOGGING_CATEGORY(lcHttpWire, "korvel.net.wire", QtInfoMsg)

namespace korvel::net {

namespace {

constexpr int kDefaultConnectTimeoutMs = 15000;
constexpr int kDefaultTimeoutMs = 60000;
constexpr int kPollSliceMs = 20;
constexpr qint64 kDefaultMaxReplyBytes = 16LL * 1024 * 1024;

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool ValidHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// State of one call, reached from curl's callbacks.
struct Transfer {
    HttpResponse response;
    SecretScrubber scrubber;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    qint64 maxReplyBytes = 0;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    // A reply past the limit ends the call instead of filling the memory.
    if (transfer->response.body.size() + qint64(size * count) > transfer->maxReplyBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->response.body.append(data, qsizetype(size * count));
    return size * count;
}

qint64 MaxReplyBytes(const HttpOptions& options)
{
    if (options.maxReplyBytes > 0)
        return options.maxReplyBytes;
    bool ok = false;
    const qint64 configured = InstallationSetting(QStringLiteral("HTTP_MAX_REPLY_BYTES")).trimmed().toLongLong(&ok);
    return ok && configured > 0 ? configured : kDefaultMaxReplyBytes;
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127"))
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return false;
    }
    return true;
}

// A header whose value is a secret; a cookie only where one of its values is named as one
// (the manager's identity cookie carries its password only over https).
bool CarriesSecretHeader(const HttpHeaders& headers)
{
    for (const auto& header : headers) {
        if (header.second.trimmed().isEmpty())
            continue;
        if (header.first.compare("Cookie", Qt::CaseInsensitive) != 0) {
            if (IsSecretHeader(header.first))
                return true;
            continue;
        }
        for (const QByteArray& cookie : header.second.split(';'))
            for (const QByteArray& piece : cookie.split('&')) {
                const int equals = piece.lastIndexOf('=');
                if (equals <= 0)
                    continue;
                const QByteArray name = piece.left(equals);
                if (NameLooksSecret(QString::fromUtf8(name.mid(name.lastIndexOf('=') + 1))))
                    return true;
            }
    }
    return false;
}

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    HttpResponse& response = transfer->response;
    if (line.startsWith("HTTP/")) {
        // A new reply (after a 100 Continue or a followed redirect): only the last one counts.
        response.statusLine = line;
        response.headers.clear();
        response.body.clear();
        const QList<QByteArray> parts = line.split(' ');
        response.statusCode = parts.size() > 1 ? parts[1].toInt() : 0;
        const int second = line.indexOf(' ', line.indexOf(' ') + 1);
        response.reasonPhrase = second > 0 ? line.mid(second + 1).trimmed() : QByteArray();
    } else if (!line.isEmpty()) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const char* prefix = nullptr;
    switch (type) {
    case CURLINFO_HEADER_OUT: prefix = "> "; break;
    case CURLINFO_HEADER_IN: prefix = "< "; break;
    case CURLINFO_TEXT: prefix = "* "; break;
    default: return 0;  // bodies are never logged: they may carry passwords
    }
    for (const QByteArray& raw : QByteArray(data, qsizetype(size)).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QByteArray shown = transfer->scrubber.Scrub(RedactHeaderLine(line));
        qCDebug(lcHttpWire).noquote() << prefix + QString::fromUtf8(shown);
    }
    return 0;
}

QString UrlWithoutCredentials(const QString& url)
{
    QUrl parsed(url);
    if (!parsed.isValid())
        return QString();
    parsed.setUserInfo(QString());
    return parsed.toString(QUrl::FullyEncoded);
}

// A time-out names the address that did not answer: a clerk with several services configured
// can tell which one to look at.
QString TimedOut(const char* text, const QString& address)
{
    return QString::fromLatin1(text) + QStringLiteral(" Endereço: ") + address;
}

[[noreturn]] void RaiseTransportFailure(CURL* easy, CURLcode code, const Transfer& transfer, const QString& address)
{
    const QString detail = transfer.scrubber.Scrub(QString::fromUtf8(
        transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(code)).trimmed());
    switch (code) {
    case CURLE_COULDNT_CONNECT: {
        long osErrno = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        switch (osErrno) {
        case 0:
        case ECONNREFUSED:
            throw ESocketError(10061, QString::fromLatin1(texts::kConnectionRefused));
        case ETIMEDOUT:
            throw ESocketError(10060, TimedOut(texts::kConnectTimedOut, address));
        case ENETUNREACH:
            throw ESocketError(10051, QStringLiteral("Socket Error # 10051\r\nNetwork is unreachable."));
        case EHOSTUNREACH:
            throw ESocketError(10065, QStringLiteral("Socket Error # 10065\r\nNo route to host."));
        case EADDRNOTAVAIL:
            throw ESocketError(10049, QStringLiteral("Socket Error # 10049\r\nCannot assign requested address."));
        default:
            throw EHttpError(detail);
        }
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        throw ESocketError(11001, QString::fromLatin1(texts::kHostNotFound));
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
        if (connected == 0)
            throw ESocketError(10060, TimedOut(texts::kConnectTimedOut, address));
        throw EHttpTimeout(TimedOut(texts::kReadTimedOut, address));
    }
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        throw ESocketError(10054, QStringLiteral("Socket Error # 10054\r\nConnection reset by peer."));
    case CURLE_GOT_NOTHING:
        throw EHttpError(QStringLiteral("Connection Closed Gracefully."));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        throw ETlsError(QString::fromLatin1(texts::kTlsFailed) + QStringLiteral("\r\n") + detail);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        throw EHttpError(QStringLiteral("Invalid URL: ") + detail);
    default:
        throw EHttpError(detail);
    }
}

// curl_slist owned for the length of one call.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

} // namespace

struct HttpClient::Impl {
    HttpOptions options;
    HttpHeaders customHeaders;
    bool basicAuthentication = false;
    QString userName;
    QString password;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    bool cookieEngineOn = false;
    bool busy = false;

    Impl()
    {
        GlobalInit();
        easy = curl_easy_init();
        multi = curl_multi_init();
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~Impl()
    {
        curl_easy_cleanup(easy);
        curl_share_cleanup(share);
        curl_multi_cleanup(multi);
    }

    // One request of a call: the first, or one that follows a redirect.
    struct Hop {
        QByteArray url;
        QByteArray method;
        bool basicAuthentication;
        bool credentials;  // the caller's secret headers and bearer token go along
        int timeoutMs;
    };

    HttpResponse Send(const HttpRequest& request);
    CURLcode Perform(const HttpRequest& request, const HttpHeaders& headers, const Hop& hop, const QString& user,
                     const QString& pass, Transfer& transfer);
    CURLcode Run();
};

CURLcode HttpClient::Impl::Run()
{
    curl_multi_add_handle(multi, easy);
    QCoreApplication* app = QCoreApplication::instance();
    const bool pump = app && QThread::currentThread() == app->thread();
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running) {
        CURLMcode multiCode = curl_multi_perform(multi, &running);
        if (multiCode != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!running)
            break;
        curl_multi_poll(multi, nullptr, 0, kPollSliceMs, nullptr);
        // Paint and timer events keep the screen alive; user input waits, so that a click cannot
        // start another action on top of the one that is waiting for its reply.
        if (pump)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    curl_multi_remove_handle(multi, easy);
    return result;
}

HttpResponse HttpClient::Impl::Send(const HttpRequest& request)
{
    if (busy)
        throw EHttpError(QString::fromLatin1(texts::kBusy));
    busy = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy};

    Transfer transfer;
    // A bearer token replaces the client's basic authentication; both would send two Authorization headers.
    const bool useBasic = request.basicAuthentication || (basicAuthentication && request.bearerToken.isEmpty());
    const QString user = request.basicAuthentication ? request.userName : userName;
    const QString pass = request.basicAuthentication ? request.password : password;

    // Every secret value of this call, so that no text it reports can carry one.
    if (useBasic) {
        transfer.scrubber.Add(pass);
        transfer.scrubber.Add((user + QLatin1Char(':') + pass).toUtf8().toBase64());
    }
    transfer.scrubber.Add(request.bearerToken);
    transfer.scrubber.AddUrl(request.url);

    HttpHeaders headers = customHeaders + request.headers;
    for (const auto& header : headers) {
        if (header.first.isEmpty() || header.first.contains(':') || !ValidHeaderText(header.first) ||
            !ValidHeaderText(header.second))
            throw EHttpError(QStringLiteral("Invalid HTTP header: ") +
                             QString::fromLatin1(ValidHeaderText(header.first) ? header.first : "?"));
        if (header.first.compare("Cookie", Qt::CaseInsensitive) == 0)
            transfer.scrubber.AddCookieHeader(header.second);
        else if (IsSecretHeader(header.first))
            transfer.scrubber.Add(header.second);
    }
    if (!ValidHeaderText(request.contentType.toUtf8()) || !ValidHeaderText(request.bearerToken.toUtf8()))
        throw EHttpError(QStringLiteral("Invalid HTTP header: Content-Type or Authorization"));

    const QString shownUrl = RedactUrl(request.url);
    const QByteArray method = request.method.trimmed().toUpper().toLatin1();
    if (method.isEmpty() || !ValidHeaderText(method) || method.contains(' '))
        throw EHttpError(QStringLiteral("Invalid HTTP method"));

    // Blanks and other characters outside a URL's set are escaped as a browser does; what the
    // caller already escaped stays as written.
    const QUrl wireUrl(request.url, QUrl::TolerantMode);
    if (!wireUrl.isValid() || wireUrl.scheme().isEmpty() || wireUrl.host().isEmpty())
        throw EHttpError(QStringLiteral("Invalid URL: ") + shownUrl);
    // A password or a token crosses the network only encrypted; this machine's own loopback is
    // no network.
    if (wireUrl.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !IsLoopback(wireUrl.host()) &&
        (request.bodyCarriesSecret || (useBasic && !pass.isEmpty()) || !request.bearerToken.isEmpty() || CarriesSecretHeader(headers))) {
        QString text = QStringLiteral("Senha ou token não são enviados sem criptografia: o endereço %1 não é https.").arg(shownUrl);
        if (!options.addressSetting.isEmpty())
            text += QStringLiteral(" Configure %1 com um endereço https.").arg(options.addressSetting);
        throw EInsecureTransport(text);
    }

    transfer.maxReplyBytes = MaxReplyBytes(options);
    const int timeoutMs = options.timeoutMs > 0 ? options.timeoutMs : kDefaultTimeoutMs;
    const int maxRedirects = options.maxRedirects > 0 ? options.maxRedirects : 5;
    QElapsedTimer clock;
    clock.start();
    // Redirects are followed here rather than by curl, so that a body is never dropped on the way
    // and credentials stay with the address they were given for.
    QUrl hopUrl = wireUrl;
    QByteArray hopMethod = method;
    for (int redirects = 0;; ++redirects) {
        const bool sameOrigin = SameOrigin(hopUrl, wireUrl);
        Hop hop{hopUrl.toEncoded(), hopMethod, sameOrigin && useBasic, sameOrigin,
                qMax(1, timeoutMs - int(clock.elapsed()))};
        const CURLcode code = Perform(request, headers, hop, user, pass, transfer);
        if (code != CURLE_OK) {
            try {
                if (transfer.tooLarge)
                    throw EHttpError(QStringLiteral("A resposta de %1 passa do limite de %2 bytes (configuração HTTP_MAX_REPLY_BYTES).")
                                         .arg(shownUrl)
                                         .arg(transfer.maxReplyBytes));
                RaiseTransportFailure(easy, code, transfer, RedactUrl(QString::fromUtf8(hop.url)));
            } catch (const EHttpError& error) {
                qCWarning(lcHttp).noquote() << QStringLiteral("%1 %2 failed after %3 ms: %4")
                                                   .arg(QString::fromLatin1(method), shownUrl)
                                                   .arg(clock.elapsed())
                                                   .arg(transfer.scrubber.Scrub(error.Message()));
                throw;
            }
        }
        const int status = transfer.response.statusCode;
        char* next = nullptr;
        if (!options.followRedirects || !IsRedirect(status) ||
            curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
            break;
        const QUrl target(QString::fromUtf8(next), QUrl::TolerantMode);
        const QString shownTarget = RedactUrl(target.toString());
        QString refusal;
        if (redirects + 1 > maxRedirects)
            refusal = QStringLiteral("Too many redirects (%1).").arg(maxRedirects);
        else if (hopUrl.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https"))
            refusal = QStringLiteral("Redirect from https to http refused: ") + shownTarget;
        else if (status != 307 && status != 308 && hopMethod != "GET" && hopMethod != "HEAD")
            // 301, 302 and 303 would turn the call into a GET without its body.
            refusal = QStringLiteral("Redirect %1 of a %2 refused: ").arg(status).arg(QString::fromLatin1(hopMethod)) + shownTarget;
        if (!refusal.isEmpty()) {
            qCWarning(lcHttp).noquote() << QStringLiteral("%1 %2 -> %3: %4")
                                               .arg(QString::fromLatin1(method), shownUrl,
                                                    QString::fromLatin1(transfer.scrubber.Scrub(transfer.response.statusLine)),
                                                    transfer.scrubber.Scrub(refusal));
            throw EHttpError(transfer.scrubber.Scrub(refusal));
        }
        hopUrl = target;
    }

    HttpResponse response = std::move(transfer.response);
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    response.url = UrlWithoutCredentials(effective ? QString::fromUtf8(effective) : request.url);
    // One substitution: an encoded address ("%20") must not take the place of a later marker.
    qCInfo(lcHttp).noquote() << QStringLiteral("%1 %2 -> %3 (%4 ms)")
                                    .arg(QString::fromLatin1(method), shownUrl,
                                         QString::fromLatin1(transfer.scrubber.Scrub(response.statusLine)),
                                         QString::number(clock.elapsed()));
    if (options.raiseFromStatus > 0 && response.statusCode >= options.raiseFromStatus)
        throw EHttpProtocolError(std::move(response));
    return response;
}

CURLcode HttpClient::Impl::Perform(const HttpRequest& request, const HttpHeaders& headers, const Hop& hop,
                                   const QString& user, const QString& pass, Transfer& transfer)
{
    const QByteArray& method = hop.method;
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, hop.url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     long(options.connectTimeoutMs > 0 ? options.connectTimeoutMs : kDefaultConnectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(hop.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile =
        (options.caFile.isEmpty() ? InstallationSetting(QStringLiteral("HTTP_CA_FILE")) : options.caFile).toLocal8Bit();
    if (!caFile.isEmpty()) {
        // The extra file joins the system's roots, which stay reachable through the hashed folder.
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
        if (const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW); info && info->capath)
            curl_easy_setopt(easy, CURLOPT_CAPATH, info->capath);
    }

    // Cookies live in the client's share, which outlives the handle's resets.
    if (options.cookies) {
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        cookieEngineOn = true;
    } else {
        if (cookieEngineOn) {
            // Switched off: the kept cookies go.
            curl_easy_setopt(easy, CURLOPT_SHARE, share);
            curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
            cookieEngineOn = false;
        }
        curl_easy_setopt(easy, CURLOPT_SHARE, nullptr);
    }

    QByteArray userBytes, passBytes;
    if (hop.basicAuthentication) {
        userBytes = user.toUtf8();
        passBytes = pass.toUtf8();
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, userBytes.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, passBytes.constData());
    }

    const bool sendsBody = !request.body.isEmpty() || (method != "GET" && method != "HEAD");
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && !sendsBody) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    HeaderList list;
    bool hasContentType = false;
    QByteArray callerCookies;
    for (const auto& header : headers) {
        const bool isContentType = header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
        if (isContentType && !request.contentType.isEmpty())
            continue;  // the request's content type wins
        const bool isCookie = header.first.compare("Cookie", Qt::CaseInsensitive) == 0;
        // Secrets and cookies of the caller go only to the address they were given for.
        if (!hop.credentials && (IsSecretHeader(header.first) || isCookie))
            continue;
        // The caller's cookies join the kept ones on the one Cookie line curl writes; a header
        // of their own would be a second line, which servers read as they please.
        if (isCookie) {
            if (!header.second.trimmed().isEmpty())
                callerCookies += (callerCookies.isEmpty() ? QByteArray() : QByteArray("; ")) + header.second.trimmed();
            continue;
        }
        hasContentType = hasContentType || isContentType;
        // "Name;" is how a header with an empty value is sent.
        list.Add(header.second.isEmpty() ? header.first + ';' : header.first + ": " + header.second);
    }
    if (!request.contentType.isEmpty())
        list.Add("Content-Type: " + request.contentType.toUtf8());
    else if (sendsBody && !hasContentType)
        list.Add("Content-Type:");  // no form type of curl's own
    if (!request.bearerToken.isEmpty() && hop.credentials)
        list.Add("Authorization: Bearer " + request.bearerToken.toUtf8());
    list.Add("Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.list);
    curl_easy_setopt(easy, CURLOPT_COOKIE, callerCookies.isEmpty() ? nullptr : callerCookies.constData());

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    if (lcHttpWire().isDebugEnabled()) {
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, OnDebug);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    }

    const CURLcode code = Run();
    // The handle outlives this call's buffers and lists.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_COOKIE, nullptr);
    // The reset does not free the list of cookie files; emptying it here does, and the kept
    // cookies stay in the share.
    if (options.cookies)
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, nullptr);
    return code;
}

HttpClient::HttpClient() : d(std::make_unique<Impl>()) {}

HttpClient::HttpClient(const HttpOptions& options) : HttpClient()
{
    d->options = options;
}

HttpClient::~HttpClient() = default;

HttpOptions& HttpClient::Options()
{
    return d->options;
}

const HttpOptions& HttpClient::Options() const
{
    return d->options;
}

HttpHeaders& HttpClient::CustomHeaders()
{
    return d->customHeaders;
}

void HttpClient::SetBasicAuthentication(const QString& userName, const QString& password)
{
    d->basicAuthentication = true;
    d->userName = userName;
    d->password = password;
}

void HttpClient::ClearBasicAuthentication()
{
    d->basicAuthentication = false;
    d->userName.clear();
    d->password.clear();
}

HttpResponse HttpClient::Send(const HttpRequest& request)
{
    return d->Send(request);
}

QStringList HttpClient::Cookies() const
{
    QStringList cookies;
    curl_slist* list = nullptr;
    if (!d->cookieEngineOn)
        return cookies;
    curl_easy_setopt(d->easy, CURLOPT_SHARE, d->share);
    if (curl_easy_getinfo(d->easy, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return cookies;
    // Netscape cookie-file lines: domain, flag, path, secure, expiry, name, value.
    for (curl_slist* item = list; item; item = item->next) {
        const QList<QByteArray> fields = QByteArray(item->data).split('\t');
        if (fields.size() >= 7)
            cookies.append(QString::fromUtf8(fields[5] + '=' + fields[6]));
    }
    curl_slist_free_all(list);
    return cookies;
}

void HttpClient::ClearCookies()
{
    curl_easy_setopt(d->easy, CURLOPT_SHARE, d->share);
    curl_easy_setopt(d->easy, CURLOPT_COOKIELIST, "ALL");
}

} // namespace korvel::net
