// The HTTP client against a fake service on 127.0.0.1: what goes on the wire, what comes back, and
// how each kind of failure is reported.
#include "fake_service.h"
#include "platform/net/download.h"
#include "platform/net/http.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace korvel::net;
using korvel::test::CannedReply;
using korvel::test::FakeService;

namespace {

// The limits are short so that a call that hangs fails within seconds. Tests take this copy and
// change just the field they are about.
HttpOptions ShortOptions()
{
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.timeoutMs = 5000;
    return options;
}

// Gives UTF-8 text that gtest prints readably when a comparison fails.
std::string S(const QString& text)
{
    return text.toStdString();
}

// A window that counts how often it was painted.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    // Paint events are delivered through the event loop, so a count that grows during a call shows
    // that the call's wait still lets them through.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

// One call to send. An empty contentType means that the request must go out without a Content-Type
// header, not with a blank one.
struct MethodCase {
    const char* method;
    QByteArray body;
    const char* contentType;
};

TEST(HttpClient, SendsMethodPathHeadersAndBodyAndReadsTheReply)
{
    const MethodCase cases[] = {
        {"GET", {}, ""},
        {"POST", R"({"a":1,"texto":"ação"})", "application/json"},
        {"PUT", "x=1&y=2", "application/x-www-form-urlencoded"},
        {"PATCH", R"({"b":2})", "application/json"},
        {"DELETE", R"({"id":7})", "application/json"},
        {"DELETE", {}, ""},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.body.toStdString());
        // A new service for each case keeps the count at 1 and makes front() the request of this
        // very case.
        FakeService service;
        CannedReply reply;
        reply.status = 201;
        reply.body = R"({"status":"OK","message":"criado"})";
        reply.headers = {{"X-Request-Id", "r-42"}};
        service.Reply(reply);

        HttpClient client(ShortOptions());
        // These headers belong to the client and go with its calls, while request.headers below go
        // with one call. Both sets must arrive together on the same request.
        client.CustomHeaders() = {{"encode", "true"}, {"cnpj", "12345678000199"}};
        HttpRequest request;
        request.method = QString::fromLatin1(c.method);
        request.url = service.BaseUrl() + "/ManagerAPIWeb/nfe/xml?ChaveNota=351&grupo=G1";
        request.headers = {{"grupo", "G1"}, {"Accept", "*/*"}};
        request.body = c.body;
        request.contentType = QString::fromLatin1(c.contentType);
        const HttpResponse response = client.Send(request);

        EXPECT_EQ(response.statusCode, 201);
        EXPECT_EQ(response.statusLine, "HTTP/1.1 201 Created");
        EXPECT_EQ(response.reasonPhrase, "Created");
        // The reply was sent with X-Request-Id, so finding it in lower case shows that header
        // names are matched without regard to case.
        EXPECT_EQ(response.Header("x-request-id"), "r-42");
        EXPECT_EQ(response.ContentType(), "application/json");
        EXPECT_EQ(response.body, reply.body);

        ASSERT_EQ(service.RequestCount(), 1);
        const auto recorded = service.Requests().front();
        EXPECT_EQ(S(recorded.method), c.method);
        // path stops before the question mark, while target is the whole string from the request
        // line, query included.
        EXPECT_EQ(S(recorded.path), "/ManagerAPIWeb/nfe/xml");
        EXPECT_EQ(S(recorded.target), "/ManagerAPIWeb/nfe/xml?ChaveNota=351&grupo=G1");
        EXPECT_EQ(recorded.Header("encode"), "true");
        EXPECT_EQ(recorded.Header("cnpj"), "12345678000199");
        EXPECT_EQ(recorded.Header("grupo"), "G1");
        EXPECT_EQ(recorded.Header("Accept"), "*/*");
        EXPECT_EQ(recorded.body, c.body);
        // contentType is a pointer to a literal, so its first character is tested: a zero there
        // means the empty string. Comparing the pointer with null would take the wrong branch for
        // the cases with no type.
        if (*c.contentType)
            EXPECT_EQ(recorded.Header("Content-Type"), c.contentType);
        else
            EXPECT_FALSE(recorded.HasHeader("Content-Type")) << recorded.Header("Content-Type").toStdString();
        EXPECT_FALSE(recorded.HasHeader("Authorization"));
        EXPECT_FALSE(recorded.HasHeader("Cookie"));
    }
}

TEST(HttpClient, BasicAuthenticationGoesWithTheFirstRequest)
{
    FakeService service;
    // Replies are queued and handed out in order, one for each request, so two are needed for the
    // two calls that follow.
    service.Reply(200, "ok", "text/plain");
    service.Reply(200, "ok", "text/plain");
    HttpClient client(ShortOptions());
    // The user name has an accented letter and the password an @ and a colon. The header must hold
    // the base64 of the plain UTF-8 bytes joined by a colon, with nothing escaped as it would be
    // inside a URL.
    client.SetBasicAuthentication("usuário", "s3nh@:forte");
    client.Get(service.BaseUrl() + "/a");

    // A request's own credentials take the place of the client's.
    HttpRequest request;
    request.url = service.BaseUrl() + "/b";
    request.basicAuthentication = true;
    request.userName = "outro";
    request.password = "segredo";
    client.Send(request);

    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2);  // no challenge round before the credentials
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic " + QByteArray("usuário:s3nh@:forte").toBase64());
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic " + QByteArray("outro:segredo").toBase64());

    // Clearing acts from the next call on, with the same client; the third request, at index 2,
    // must carry no Authorization at all.
    client.ClearBasicAuthentication();
    service.Reply(200, "ok", "text/plain");
    client.Get(service.BaseUrl() + "/c");
    EXPECT_FALSE(service.Requests().at(2).HasHeader("Authorization"));
}

TEST(HttpClient, BearerTokenReplacesTheClientsBasicAuthentication)
{
    FakeService service;
    service.Reply(200, "{}");
    HttpClient client(ShortOptions());
    // Both kinds of credentials are set on purpose: the client's own would give a Basic header,
    // and the token of the single request has to win over it.
    client.SetBasicAuthentication("user", "password1");
    HttpRequest request;
    request.url = service.BaseUrl() + "/t";
    request.bearerToken = "tok-123456";
    client.Send(request);
    ASSERT_EQ(service.RequestCount(), 1);
    const auto recorded = service.Requests().front();
    EXPECT_EQ(recorded.Header("Authorization"), "Bearer tok-123456");
}

// raiseFrom is the lowest status that raises, and 0 turns raising off. With 500, a 404 is returned
// as a normal response because 404 is below 500, while 503 raises.
struct StatusCase {
    int status;
    int raiseFrom;
    bool raises;
    const char* statusLine;
};

TEST(HttpClient, ErrorStatusesRaiseWithTheStatusLineAndKeepTheErrorBody)
{
    // In the rows that do not raise, statusLine only labels the trace. It is compared with the
    // exception's message in the rows that do.
    const StatusCase cases[] = {
        {200, 300, false, "HTTP/1.1 200 OK"},
        {204, 300, false, "HTTP/1.1 204 No Content"},
        {299, 300, false, "HTTP/1.1 299 "},
        {403, 300, true, "HTTP/1.1 403 Forbidden"},
        {404, 300, true, "HTTP/1.1 404 Not Found"},
        {500, 300, true, "HTTP/1.1 500 Internal Server Error"},
        {500, 0, false, "HTTP/1.1 500 Internal Server Error"},
        {404, 500, false, "HTTP/1.1 404 Not Found"},
        {503, 500, true, "HTTP/1.1 503 Service Unavailable"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.statusLine + std::string(" raising from ") + std::to_string(c.raiseFrom));
        FakeService service;
        // HTTP allows no body on a 204, so the reply for that status has to be empty.
        const QByteArray body = c.status == 204 ? QByteArray() : R"({"message":"falhou"})";
        service.Reply(c.status, body);
        HttpOptions options = ShortOptions();
        options.raiseFromStatus = c.raiseFrom;
        HttpClient client(options);
        // Both outcomes are checked in one block. The lines after Get run only when nothing was
        // thrown and the handler only when something was, so each side checks c.raises for its own
        // case.
        try {
            const HttpResponse response = client.Get(service.BaseUrl() + "/s");
            EXPECT_FALSE(c.raises) << "no exception for " << c.status;
            EXPECT_EQ(response.statusCode, c.status);
            EXPECT_EQ(response.body, body);
        } catch (const EHttpProtocolError& error) {
            EXPECT_TRUE(c.raises) << "raised for " << c.status;
            EXPECT_EQ(S(error.Message()), QByteArray(c.statusLine).trimmed().toStdString());
            EXPECT_EQ(error.ErrorCode(), c.status);
            // The exception keeps two texts apart: Message() is the status line and ErrorMessage()
            // the body the server sent, which often holds the real reason.
            EXPECT_EQ(S(error.ErrorMessage()), body.toStdString());
        }
    }
}

TEST(HttpClient, SlowReplyEndsWithReadTimeoutWithinTheCallsTime)
{
    FakeService service;
    CannedReply slow;
    slow.body = "{}";
    slow.delayMs = 3000;
    service.Reply(slow);
    HttpOptions options = ShortOptions();
    // The client gives up after 300 ms while the reply is held back for 3000 ms, so the call can
    // only end by the time-out.
    options.timeoutMs = 300;
    HttpClient client(options);
    QElapsedTimer clock;
    clock.start();
    try {
        client.Get(service.BaseUrl() + "/lento");
        FAIL() << "no time-out";
    } catch (const EHttpTimeout& error) {
        // It names the address that did not answer, without its credentials.
        EXPECT_EQ(S(error.Message()), std::string(texts::kReadTimedOut) + " Endereço: " + S(service.BaseUrl()) + "/lento");
    }
    // The bound lies between the 300 ms limit and the 3000 ms delay. A client that waited for the
    // whole reply would go past it, and a slow machine still has room.
    EXPECT_LT(clock.elapsed(), 2500);
    // The request did arrive, and it was not sent again after the time-out.
    EXPECT_EQ(service.RequestCount(), 1);
}

TEST(HttpClient, RefusedConnectionIsSocketError10061)
{
    HttpClient client(ShortOptions());
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(korvel::test::RefusingPort());
    try {
        client.Get(url);
        FAIL() << "no exception";
    } catch (const ESocketError& error) {
        // 10061 is the Winsock number for a refused connection. It is expected on every platform,
        // although Linux itself numbers this error 111.
        EXPECT_EQ(error.LastError(), 10061);
        EXPECT_EQ(S(error.Message()), texts::kConnectionRefused);
        // Callers read the error number at characters 16 to 20 of the trimmed text.
        EXPECT_EQ(S(error.Message().trimmed().mid(15, 5)), "10061");
    }
}

TEST(HttpClient, RedirectsAreFollowedOnlyWhenAsked)
{
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "following" : "not following");
        FakeService service;
        CannedReply redirect;
        redirect.status = 302;
        redirect.contentType = "";
        redirect.headers = {{"Location", (service.BaseUrl() + "/destino").toUtf8()}};
        service.Reply(redirect);
        // This second reply is used only when the redirect is followed; otherwise it stays in the
        // queue.
        service.Reply(200, "cheguei", "text/plain");
        HttpOptions options = ShortOptions();
        options.followRedirects = follow;
        // With raising left on, the 302 that is not followed would end in an exception instead of
        // a response whose status and Location can be checked.
        options.raiseFromStatus = 0;
        HttpClient client(options);
        const HttpResponse response = client.Get(service.BaseUrl() + "/origem");
        if (follow) {
            EXPECT_EQ(response.statusCode, 200);
            EXPECT_EQ(response.body, "cheguei");
            // The response reports the address that finally answered, not the one that was asked
            // for.
            EXPECT_EQ(S(response.url), S(service.BaseUrl() + "/destino"));
            ASSERT_EQ(service.RequestCount(), 2);
            EXPECT_EQ(S(service.Requests()[1].path), "/destino");
        } else {
            EXPECT_EQ(response.statusCode, 302);
            EXPECT_EQ(S(QString::fromUtf8(response.Header("Location"))), S(service.BaseUrl() + "/destino"));
            EXPECT_EQ(service.RequestCount(), 1);
        }
    }
}

TEST(HttpClient, ARedirectNotFollowedRaisesByDefault)
{
    FakeService service;
    CannedReply redirect;
    redirect.status = 301;
    redirect.headers = {{"Location", "/outro"}};
    service.Reply(redirect);
    // The options for redirects and raising are left at their defaults here, so a 301 is not
    // followed and counts as an error status.
    HttpClient client(ShortOptions());
    try {
        client.Get(service.BaseUrl() + "/velho");
        FAIL() << "no exception";
    } catch (const EHttpProtocolError& error) {
        EXPECT_EQ(error.ErrorCode(), 301);
        EXPECT_EQ(S(error.Message()), "HTTP/1.1 301 Moved Permanently");
    }
    EXPECT_EQ(service.RequestCount(), 1);
}

TEST(HttpClient, CookiesAreKeptOnlyWhenAsked)
{
    for (const bool cookies : {false, true}) {
        SCOPED_TRACE(cookies ? "cookies on" : "cookies off");
        FakeService service;
        CannedReply login;
        login.headers = {{"Set-Cookie", "sessao=abc123; Path=/"}};
        login.body = "{}";
        service.Reply(login);
        service.Reply(200, "{}");
        HttpOptions options = ShortOptions();
        options.cookies = cookies;
        HttpClient client(options);
        // The first call brings the cookie and the second shows whether it was kept, so the order
        // of the two matters.
        client.Get(service.BaseUrl() + "/login");
        client.Get(service.BaseUrl() + "/dados");
        ASSERT_EQ(service.RequestCount(), 2);
        const auto second = service.Requests()[1];
        if (cookies) {
            // Only the name and value go back to the server. Path=/ is an instruction to the
            // client about where the cookie applies and is not sent.
            EXPECT_EQ(second.Header("Cookie"), "sessao=abc123");
            EXPECT_EQ(client.Cookies(), QStringList{"sessao=abc123"});
            client.ClearCookies();
            EXPECT_TRUE(client.Cookies().isEmpty());
        } else {
            EXPECT_FALSE(second.HasHeader("Cookie"));
            EXPECT_TRUE(client.Cookies().isEmpty());
        }
    }
}

// The caller's own cookie (the manager's identity) and the ones the server set travel on one
// Cookie line, with the engine on or off.
TEST(HttpClient, CallersCookieAndKeptCookiesShareOneLine)
{
    for (const bool cookies : {false, true}) {
        SCOPED_TRACE(cookies ? "cookies on" : "cookies off");
        FakeService service;
        CannedReply login;
        login.headers = {{"Set-Cookie", "sessao=abc123; Path=/"}};
        login.body = "{}";
        service.Reply(login);
        service.Reply(200, "{}");
        HttpOptions options = ShortOptions();
        options.cookies = cookies;
        HttpClient client(options);
        // This cookie is an ordinary header set by the caller, so it must go out on both requests,
        // even with the cookie engine off. The engine decides only about sessao, which the server
        // sets.
        client.CustomHeaders().append({QByteArrayLiteral("Cookie"), QByteArrayLiteral("identidade=posto-7")});
        client.Get(service.BaseUrl() + "/login");
        client.Get(service.BaseUrl() + "/dados");
        const auto requests = service.Requests();
        ASSERT_EQ(requests.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // The lines are counted in the raw header list, because a second Cookie line could go
            // unnoticed when asking for the value by name. Each comparison adds 1 for a match and
            // 0 otherwise.
            int lines = 0;
            for (const auto& h : requests[i].headers)
                lines += h.first.compare("Cookie", Qt::CaseInsensitive) == 0;
            EXPECT_EQ(lines, 1) << i;
        }
        EXPECT_EQ(requests[0].Header("Cookie"), "identidade=posto-7");
        const QList<QByteArray> second = requests[1].Header("Cookie").split(';');
        QStringList names;
        for (const QByteArray& c : second)
            names << QString::fromUtf8(c.trimmed());
        // The order of the pairs on the line is not part of the rule, so they are sorted before
        // they are compared.
        names.sort();
        EXPECT_EQ(names, cookies ? QStringList({"identidade=posto-7", "sessao=abc123"}) : QStringList({"identidade=posto-7"}));
    }
}

// A password or a token goes only over https, or to this machine's own loopback; over plain http
// to another address the call is refused before anything is sent, naming the address and its
// setting. (The v4-mapped loopback stands for another machine: it is not taken as loopback, and a
// call that went out anyway would still stay on this machine.)
TEST(HttpClient, SecretsAreRefusedOverPlainHttpToAnotherAddress)
{
    FakeService service;
    service.SetDefaultReply(CannedReply{200, "{}"});
    // Both addresses lead to the same fake service. If a call to the remote form did go out, it
    // would therefore show in RequestCount().
    const QString remote = QStringLiteral("http://[::ffff:127.0.0.1]:%1/api").arg(service.Port());
    const QString local = service.BaseUrl() + QStringLiteral("/api");
    // set puts the credentials on either the request or the client, since both ways must be
    // covered. secret says whether the call must be refused at the remote address; at the local
    // one every case is sent.
    struct Case {
        const char* what;
        std::function<void(HttpRequest&, HttpClient&)> set;
        bool secret;
    };
    // The two cookie cases differ in senha against usuario, so it is the cookie's content that
    // decides, not its presence. The body case also sets bodyCarriesSecret, by which the caller
    // declares what the bytes hold.
    const Case cases[] = {
        {"basic authentication", [](HttpRequest& r, HttpClient&) { r.basicAuthentication = true; r.userName = "u"; r.password = "p"; }, true},
        {"the client's basic authentication", [](HttpRequest&, HttpClient& c) { c.SetBasicAuthentication("u", "p"); }, true},
        {"bearer token", [](HttpRequest& r, HttpClient&) { r.bearerToken = "tok"; }, true},
        {"token header", [](HttpRequest& r, HttpClient&) { r.headers.append(qMakePair(QByteArray("X-Api-Token"), QByteArray("tok"))); }, true},
        {"cookie with a password", [](HttpRequest&, HttpClient& c) { c.CustomHeaders().append(qMakePair(QByteArray("Cookie"), QByteArray("M=cnpj=1&senha=x;"))); }, true},
        {"body with a password", [](HttpRequest& r, HttpClient&) { r.body = "senha=x"; r.bodyCarriesSecret = true; }, true},
        {"identity cookie only", [](HttpRequest&, HttpClient& c) { c.CustomHeaders().append(qMakePair(QByteArray("Cookie"), QByteArray("M=cnpj=1&usuario=u;"))); }, false},
        {"no credentials", [](HttpRequest&, HttpClient&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& url : {remote, local}) {
            HttpOptions options = ShortOptions();
            // This name is what the refusal quotes to tell the user which setting to change, as
            // the expected message below shows.
            options.addressSetting = QStringLiteral("API_URL");
            HttpClient client(options);
            HttpRequest request;
            request.url = url;
            c.set(request, client);
            // The service is shared by all the cases, so its count keeps growing and only the
            // difference made by this call means anything.
            const int before = service.RequestCount();
            if (c.secret && url == remote) {
                try {
                    client.Send(request);
                    ADD_FAILURE() << "sent";
                } catch (const EInsecureTransport& e) {
                    EXPECT_EQ(S(e.Message()), "Senha ou token não são enviados sem criptografia: o endereço " + remote.toStdString() +
                                                  " não é https. Configure API_URL com um endereço https.");
                }
                EXPECT_EQ(service.RequestCount(), before);
            } else {
                EXPECT_EQ(client.Send(request).statusCode, 200) << url.toStdString();
                EXPECT_EQ(service.RequestCount(), before + 1);
            }
        }
    }
}

TEST(HttpClient, CookiesSwitchedOffAreNeitherSentNorKept)
{
    FakeService service;
    CannedReply login;
    login.headers = {{"Set-Cookie", "sessao=abc123; Path=/"}};
    service.Reply(login);
    // The queued reply serves the first call and the default one the rest, so every reply offers
    // the cookie again, also while cookies are off.
    service.SetDefaultReply(login);
    HttpOptions options = ShortOptions();
    options.cookies = true;
    HttpClient client(options);
    client.Get(service.BaseUrl() + "/login");
    // The change is made on the living client and takes effect at its next call. Switching off
    // also drops what was kept: the fourth request, sent after switching on again, still has no
    // cookie. The reply to that request sets it anew, and the fifth one sends it.
    client.Options().cookies = false;
    client.Get(service.BaseUrl() + "/sem-cookie");
    client.Get(service.BaseUrl() + "/ainda-sem");
    client.Options().cookies = true;
    client.Get(service.BaseUrl() + "/de-novo");
    client.Get(service.BaseUrl() + "/com-cookie");
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_FALSE(requests[1].HasHeader("Cookie"));
    EXPECT_FALSE(requests[2].HasHeader("Cookie"));
    EXPECT_FALSE(requests[3].HasHeader("Cookie"));
    EXPECT_EQ(requests[4].Header("Cookie"), "sessao=abc123");
}

TEST(HttpClient, ACookieHeaderOfTheCallerIsSentAsWritten)
{
    FakeService service;
    service.Reply(200, "ok", "text/plain");
    HttpClient client(ShortOptions());
    // The value has its own equals signs, ampersands and a closing semicolon, and must arrive byte
    // for byte. It carries a password, which may go over plain http because the service is on
    // loopback.
    client.CustomHeaders() = {{"Cookie", "ManagerAPIWeb=cnpj=123&grupo=G&usuario=u&senha=p4ss;"}};
    client.Get(service.BaseUrl() + "/ManagerAPIWeb/nfe/status");
    ASSERT_EQ(service.RequestCount(), 1);
    EXPECT_EQ(service.Requests()[0].Header("Cookie"), "ManagerAPIWeb=cnpj=123&grupo=G&usuario=u&senha=p4ss;");
}

TEST(HttpClient, WaitingKeepsTimersAndPaintingAliveButRefusesASecondCall)
{
    FakeService service;
    CannedReply slow;
    slow.body = "{}";
    // At one tick every 20 ms, 600 ms leave time for about 30 ticks. The checks ask for 10 ticks
    // and 5 paints, so a loaded machine still passes while a wait that blocks the event loop does
    // not.
    slow.delayMs = 600;
    service.Reply(slow);
    HttpClient client(ShortOptions());
    PaintCounter window;
    window.resize(80, 60);
    window.show();
    // Handles the first paint caused by show() now, so that it is not counted as one made during
    // the call.
    QCoreApplication::processEvents();
    const int paintsBefore = window.paints;
    int ticks = 0;
    QString nestedFailure;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // update() only asks for a repaint, and Qt may merge several requests into one. That is
        // why fewer paints than ticks are accepted.
        window.update();
        // The third tick comes while the outer call is still waiting, so this call starts inside
        // the first. It must fail at once with the busy text. The exception is caught here because
        // it must not pass through Qt's event loop.
        if (++ticks == 3) {
            try {
                client.Get(service.BaseUrl() + "/nested");
            } catch (const EHttpError& error) {
                nestedFailure = error.Message();
            }
        }
    });
    timer.start();
    const HttpResponse response = client.Get(service.BaseUrl() + "/lento");
    timer.stop();
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_GE(ticks, 10);
    EXPECT_GE(window.paints - paintsBefore, 5);
    EXPECT_EQ(S(nestedFailure), texts::kBusy);
    // Only the outer request arrived, so the nested one was refused before anything was sent.
    EXPECT_EQ(service.RequestCount(), 1);
}

TEST(HttpClient, HeaderLinesThatWouldSplitTheRequestAreRefusedBeforeSending)
{
    FakeService service;
    // In turn: a line break in the value, which would add a header of its own, a line break in the
    // name, a colon in the name, which would move the point where the value begins, and an empty
    // name.
    const HttpHeaders bad[] = {
        {{"X-Valor", "a\r\nX-Injetado: 1"}},
        {{"X-Valor\nX", "a"}},
        {{"X:Valor", "a"}},
        {{"", "a"}},
    };
    HttpClient client(ShortOptions());
    for (const HttpHeaders& headers : bad) {
        HttpRequest request;
        request.url = service.BaseUrl() + "/x";
        request.headers = headers;
        EXPECT_THROW(client.Send(request), EHttpError);
    }
    // Counted after all four cases: not one of them reached the service.
    EXPECT_EQ(service.RequestCount(), 0);
}

TEST(HttpClient, ReplyTextFollowsTheCharsetOfItsContentType)
{
    struct Case {
        QByteArray contentType;
        QByteArray body;
        QString text;
    };
    // All three must give the same word. In ISO-8859-1 each accented letter is one byte, in UTF-8
    // two. The charset may stand in quotes, and JSON that names no charset is read as UTF-8.
    const Case cases[] = {
        {"text/plain; charset=ISO-8859-1", "a\xe7\xe3o", QStringLiteral("ação")},
        {"text/plain; charset=\"utf-8\"", "a\xc3\xa7\xc3\xa3o", QStringLiteral("ação")},
        {"application/json", "a\xc3\xa7\xc3\xa3o", QStringLiteral("ação")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType.toStdString());
        FakeService service;
        service.Reply(200, c.body, c.contentType);
        HttpClient client(ShortOptions());
        EXPECT_EQ(S(client.Get(service.BaseUrl() + "/t").Text()), S(c.text));
    }
}

TEST(UrlDownload, WritesTheReplyIntoTheTemporaryFolderFollowingRedirects)
{
    FakeService service;
    CannedReply redirect;
    redirect.status = 302;
    // The Location has no host, so it has to be resolved against the address of the first request.
    redirect.headers = {{"Location", "/arquivos/danfe.pdf"}};
    service.Reply(redirect);
    // The length is given because the content holds a zero byte, at which a plain C string would
    // end. The 21 bytes are 17 characters, the three escaped bytes and the literal's own closing
    // zero.
    const QByteArray pdf("%PDF-1.4 conteudo\x00\x01\x02", 21);
    service.Reply(200, pdf, "application/pdf");

    const QString path = DownloadToTemporaryFolder(service.BaseUrl() + "/imprime", "korvel-net-test.pdf");
    // The name is appended with no slash between, so the folder's text is taken to end with its
    // separator.
    EXPECT_EQ(S(path), S(TemporaryFolder() + "korvel-net-test.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    file.close();
    // The file lies in the common temporary folder and not in one made for this test, so it has to
    // be removed here.
    QFile::remove(path);
}

TEST(UrlDownload, AFailedDownloadLeavesNoFileAndReportsIt)
{
    FakeService service;
    service.Reply(404, "não há", "text/plain");
    service.Reply(500, "erro", "text/plain");
    const QString dir = korvel::test::freshTempDir("net_download");
    const QString target = dir + "/nao_existe.pdf";
    // The two functions report failure differently: DownloadToFile throws, while URLDownloadToFile
    // returns false. The 404 is for this call and the 500 for the next one.
    EXPECT_THROW(DownloadToFile(service.BaseUrl() + "/a.pdf", target), EHttpProtocolError);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(URLDownloadToFile(service.BaseUrl() + "/b.pdf", target));
    EXPECT_FALSE(QFile::exists(target));
    // Here there is no HTTP reply at all, since the connection itself is refused. That too must
    // come back as false and not as an exception.
    EXPECT_FALSE(URLDownloadToFile(QStringLiteral("http://127.0.0.1:%1/c.pdf").arg(korvel::test::RefusingPort()), target));
    EXPECT_FALSE(QFile::exists(target));
}

TEST(UrlDownload, AFileNameWithFoldersIsRefused)
{
    FakeService service;
    // Both kinds of slash are refused, as are an empty name and the parent folder, so the result
    // cannot land outside the temporary folder.
    for (const char* name : {"../fora.pdf", "sub/x.pdf", "a\\b.pdf", "", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(DownloadToTemporaryFolder(service.BaseUrl() + "/x", QString::fromLatin1(name)), korvel::Exception);
    }
    // The name is checked before the download starts, so the service saw no request.
    EXPECT_EQ(service.RequestCount(), 0);
}

TEST(HttpClient, UrlsAreSentEscapedWithoutChangingWhatTheCallerEscaped)
{
    // What is already escaped stays as it is, and a plus sign stays a plus. Only raw characters
    // are escaped: a blank becomes %20, and the accented letter of the second case, two bytes in
    // UTF-8, becomes %C3%83.
    const std::pair<const char*, const char*> cases[] = {
        {"/p?x=a+b%3Dc%2F%C3%A7", "/p?x=a+b%3Dc%2F%C3%A7"},
        {"/p?cidade=S\xc3\x83O PAULO&n=1", "/p?cidade=S%C3%83O%20PAULO&n=1"},
        {"/a b/c", "/a%20b/c"},
        {"/ManagerAPIWeb/nfe/xml?ChaveNota=35&encode=true&grupo=G1&cnpj=123", "/ManagerAPIWeb/nfe/xml?ChaveNota=35&encode=true&grupo=G1&cnpj=123"},
    };
    FakeService service;
    service.SetDefaultReply({});
    HttpClient client(ShortOptions());
    for (const auto& [path, target] : cases) {
        SCOPED_TRACE(path);
        client.Get(service.BaseUrl() + QString::fromUtf8(path));
        // One service serves all the cases, so the newest request is the one to look at.
        EXPECT_EQ(S(service.Requests().last().target), target);
    }
}

TEST(HttpClient, AnAddressThatIsNoUrlIsRefusedBeforeSending)
{
    HttpClient client(ShortOptions());
    // An empty text, a word with no scheme, and a scheme with no host fail as addresses. The last
    // two are well-formed URLs, but their schemes are not ones this client speaks.
    for (const char* url : {"", "nada", "http://", "ftp://127.0.0.1/arquivo", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(client.Get(QString::fromLatin1(url)), EHttpError);
    }
}

// A reply past the client's limit ends the call with an error naming the setting, whatever the
// server declares; one at the limit is read whole.
TEST(HttpClient, AReplyLargerThanTheLimitIsRefused)
{
    FakeService service;
    service.Reply(200, QByteArray(4096, 'a'), "text/plain");
    service.Reply(200, QByteArray(4097, 'a'), "text/plain");
    HttpOptions options = ShortOptions();
    // The two replies sit on either side of the limit: 4096 bytes are still accepted, and 4097 are
    // one too many.
    options.maxReplyBytes = 4096;
    HttpClient client(options);
    EXPECT_EQ(client.Get(service.BaseUrl() + "/cabe").body.size(), 4096);
    try {
        client.Get(service.BaseUrl() + "/grande");
        FAIL() << "the reply was taken";
    } catch (const EHttpError& error) {
        EXPECT_TRUE(error.Message().contains("HTTP_MAX_REPLY_BYTES")) << S(error.Message());
        // The message also gives the limit in force, so the reader knows which value to raise.
        EXPECT_TRUE(error.Message().contains("4096")) << S(error.Message());
    }
    // The installation setting gives the limit when the options leave it open.
    service.Reply(200, QByteArray(2048, 'b'), "text/plain");
    // Set before the client is built, whose options name no limit of their own. The reply of 2048
    // bytes is over these 1024.
    setenv("KORVEL_HTTP_MAX_REPLY_BYTES", "1024", 1);
    HttpClient byDefault(ShortOptions());
    EXPECT_THROW(byDefault.Get(service.BaseUrl() + "/config"), EHttpError);
    // The environment belongs to the whole process, so the limit would otherwise reach the tests
    // that run later. The check above is an EXPECT, which does not leave the test early, so this
    // line is still reached.
    unsetenv("KORVEL_HTTP_MAX_REPLY_BYTES");
}

// A redirect keeps the method and body on 307 and 308; 301, 302 and 303 of a method with a body,
// and any step from https to http, stop the call before the other address gets anything.
TEST(HttpClient, RedirectsOfCallsWithABodyKeepItOrStop)
{
    struct Case {
        const char* method;
        int status;
        bool follows;
    };
    const Case cases[] = {
        {"PUT", 307, true}, {"DELETE", 308, true}, {"PATCH", 307, true}, {"POST", 308, true},
        {"PUT", 301, false}, {"DELETE", 302, false}, {"PATCH", 303, false}, {"POST", 302, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
        FakeService service;
        CannedReply redirect;
        redirect.status = c.status;
        redirect.contentType = "";
        redirect.headers = {{"Location", (service.BaseUrl() + "/destino").toUtf8()}};
        service.Reply(redirect);
        // Waits for the call to /destino; when the redirect is refused it is never fetched.
        service.Reply(200, "ok", "text/plain");
        HttpOptions options = ShortOptions();
        options.followRedirects = true;
        HttpClient client(options);
        HttpRequest request;
        request.method = QString::fromLatin1(c.method);
        request.url = service.BaseUrl() + "/origem";
        request.body = R"({"id":7})";
        request.contentType = "application/json";
        if (c.follows) {
            EXPECT_EQ(client.Send(request).statusCode, 200);
            ASSERT_EQ(service.RequestCount(), 2);
            // Method, path and body are all checked on the second request, because a redirect that
            // quietly became a GET or lost its body would also end with 200.
            EXPECT_EQ(S(service.Requests()[1].method), c.method);
            EXPECT_EQ(S(service.Requests()[1].path), "/destino");
            EXPECT_EQ(service.Requests()[1].body, R"({"id":7})");
        } else {
            try {
                client.Send(request);
                ADD_FAILURE() << "the redirect was taken";
            } catch (const EHttpError& error) {
                // The text must name the status, for example 302, so that the caller can see it
                // was a redirect that stopped the call.
                EXPECT_TRUE(error.Message().contains(QString::number(c.status))) << S(error.Message());
            }
            // Just the original request was made; the service would have counted a second one to
            // /destino.
            EXPECT_EQ(service.RequestCount(), 1);
        }
    }
}

TEST(HttpClient, ARedirectFromHttpsToHttpIsRefused)
{
    // Stands at the http end of the redirect. It would answer any request, so a count of zero at
    // the end means that the client did not even try.
    FakeService plain;
    CannedReply aberto;
    aberto.body = "inseguro";
    plain.SetDefaultReply(aberto);
    FakeService secure(FakeService::Transport::Https);
    CannedReply redirect;
    redirect.status = 302;
    redirect.contentType = "";
    redirect.headers = {{"Location", (plain.BaseUrl() + "/aberto").toUtf8()}};
    secure.Reply(redirect);
    HttpOptions options = ShortOptions();
    options.followRedirects = true;
    // The client needs this CA file to accept the service's certificate. Without it the call could
    // fail in the handshake, before the redirect that is being tested.
    options.caFile = secure.CaFile();
    HttpClient client(options);
    EXPECT_THROW(client.Get(secure.BaseUrl() + "/seguro"), EHttpError);
    EXPECT_EQ(plain.RequestCount(), 0);
}

// Credentials are for the address they were given for: a redirect to another host gets none.
TEST(HttpClient, CredentialsDoNotFollowARedirectToAnotherHost)
{
    FakeService other;
    CannedReply ok;
    ok.body = "ok";
    other.SetDefaultReply(ok);
    FakeService service;
    CannedReply redirect;
    redirect.status = 307;
    redirect.contentType = "";
    redirect.headers = {{"Location", QStringLiteral("http://localhost:%1/fora").arg(other.Port()).toUtf8()}};
    service.Reply(redirect);
    HttpOptions options = ShortOptions();
    options.followRedirects = true;
    HttpClient client(options);
    HttpRequest request;
    request.method = "POST";
    request.url = service.BaseUrl() + "/dentro";
    request.body = "x";
    request.bearerToken = "token-secreto";
    // A key in a header of the caller's own counts as a credential just like the bearer token, so
    // both must be gone after the redirect.
    request.headers = {{"X-Api-Key", "chave-secreta"}};
    EXPECT_EQ(client.Send(request).statusCode, 200);
    ASSERT_EQ(other.RequestCount(), 1);
    EXPECT_FALSE(other.Requests()[0].HasHeader("Authorization"));
    EXPECT_FALSE(other.Requests()[0].HasHeader("X-Api-Key"));
    // A 307 keeps the body, so it must arrive although the credentials were left out.
    EXPECT_EQ(other.Requests()[0].body, "x");
}
