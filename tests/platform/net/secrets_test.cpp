// Secrets never reach a log line or an exception text: the log of real calls, wire lines included,
// is captured and searched for every secret the calls used.
#include "fake_service.h"
#include "platform/net/http.h"
#include "platform/net/rest.h"
#include "platform/net/secrets.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

using namespace korvel::net;
using korvel::test::CannedReply;
using korvel::test::FakeService;

// Header names match whatever their case and are shown as written, while the whole value becomes
// ***. Lines with other names, and the request line, pass through unchanged.
TEST(Secrets, SecretHeaderLinesAreRedacted)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Authorization: Basic dXNlcjpwYXNz", "Authorization: ***"},
        {"authorization: Bearer abc", "authorization: ***"},
        {"Proxy-Authorization: Basic x", "Proxy-Authorization: ***"},
        {"Cookie: ManagerAPIWeb=cnpj=1&senha=x;", "Cookie: ***"},
        {"Set-Cookie: sid=1; Path=/", "Set-Cookie: ***"},
        {"X-Api-Key: k", "X-Api-Key: ***"},
        {"access_token: t", "access_token: ***"},
        {"Content-Type: application/json", "Content-Type: application/json"},
        {"GET /path HTTP/1.1", "GET /path HTTP/1.1"},
        {"cnpj: 123", "cnpj: 123"},
    };
    for (const auto& [line, shown] : cases)
        EXPECT_EQ(RedactHeaderLine(line).toStdString(), shown);
}

// User name and password vanish from the address entirely, whereas a secret query parameter keeps
// its name and shows *** as its value. Other parameters keep their text and position.
TEST(Secrets, UrlsLoseTheirCredentialsAndSecretQueryValues)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:pw@host:8080/a?x=1", "http://host:8080/a?x=1"},
        {"https://host/t?client_secret=abc&scope=s", "https://host/t?client_secret=***&scope=s"},
        {"http://host/x?senha=p&usuario=u", "http://host/x?senha=***&usuario=u"},
        {"http://host/x?access_token=t", "http://host/x?access_token=***"},
        {"http://host/ManagerAPIWeb/nfe/xml?ChaveNota=35&grupo=G", "http://host/ManagerAPIWeb/nfe/xml?ChaveNota=35&grupo=G"},
    };
    for (const auto& [url, shown] : cases)
        EXPECT_EQ(RedactUrl(QString::fromLatin1(url)).toStdString(), shown);
}

// However a server echoes the secret back, the text keeps none of it.
TEST(Secrets, EveryEchoOfTheSecretIsScrubbed)
{
    // The characters are picked to be escaped differently by each format: é outside ASCII, the
    // quote and backslash in JSON, the ampersand and angle brackets in HTML, the slash and space
    // in URLs. After C++ unescaping the secret ends in 'p'\1.
    const QString secret = QStringLiteral("sé\"cr/t&<x> 'p'\\1");
    SecretScrubber scrubber;
    scrubber.Add(secret);
    const QByteArray utf8 = secret.toUtf8();
    const std::pair<const char*, QByteArray> echoes[] = {
        {"raw", utf8},
        {"percent, upper", utf8.toPercentEncoding()},
        {"percent, lower", utf8.toPercentEncoding().toLower()},  // its letters are lower-case already
        {"form", utf8.toPercentEncoding(" ").replace(' ', '+')},
        {"base64", utf8.toBase64()},
        {"base64url", utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)},
        {"json", QByteArray("s\xc3\xa9\\\"cr/t&<x> 'p'\\\\1")},
        {"json, solidus", QByteArray("s\xc3\xa9\\\"cr\\/t&<x> 'p'\\\\1")},
        {"json, ascii", QByteArray("s\\u00e9\\\"cr/t&<x> 'p'\\\\1")},
        {"json, html-safe", QByteArray("s\xc3\xa9\\\"cr/t\\u0026\\u003cx\\u003e 'p'\\\\1")},
        {"json, ascii upper", QByteArray("s\\u00E9\\\"cr/t&<x> 'p'\\\\1")},
        {"html", QByteArray("s\xc3\xa9&quot;cr/t&amp;&lt;x&gt; 'p'\\1")},
        {"html, apostrophes", QByteArray("s\xc3\xa9&quot;cr/t&amp;&lt;x&gt; &#39;p&#39;\\1")},
        {"html, named apostrophes", QByteArray("s\xc3\xa9&quot;cr/t&amp;&lt;x&gt; &apos;p&apos;\\1")},
        {"xml, numeric", QByteArray("s&#233;&#34;cr/t&#38;&#60;x&#62; &#39;p&#39;\\1")},
    };
    for (const auto& [what, echo] : echoes) {
        const QByteArray text = "erro: " + echo + " recusado";
        // The exact comparison requires one *** for the whole secret and untouched words around
        // it. Both overloads, bytes and QString, are checked, and the label names the form that
        // failed.
        EXPECT_EQ(scrubber.Scrub(text).toStdString(), "erro: *** recusado") << what;
        EXPECT_EQ(scrubber.Scrub(QString::fromUtf8(text)).toStdString(), "erro: *** recusado") << what;
    }
}

TEST(Secrets, TheScrubberRemovesEverySecretFormFromAText)
{
    SecretScrubber scrubber;
    scrubber.Add(QStringLiteral("p@ss wörd"));
    scrubber.Add(QStringLiteral("abc"));  // however short, a secret is a secret
    EXPECT_EQ(scrubber.Scrub(QStringLiteral("a p@ss wörd b")).toStdString(), "a *** b");
    // The byte overload finds the percent-encoded form although only the plain text was added: @
    // as %40, the space as %20 and ö as %C3%B6.
    EXPECT_EQ(scrubber.Scrub(QByteArray("x=p%40ss%20w%C3%B6rd")).toStdString(), "x=***");
    EXPECT_EQ(scrubber.Scrub(QStringLiteral("senha abc")).toStdString(), "senha ***");
    EXPECT_EQ(scrubber.Scrub(QByteArray("x")).toStdString(), "x");

    // Of a cookie header, the secret pieces go on their own; the others stay readable.
    SecretScrubber cookies;
    // The cookie value is split into its name=value pairs, and of these only the senha value is
    // scrubbed.
    cookies.AddCookieHeader("ManagerAPIWeb=cnpj=12345678&grupo=GRUPO1&usuario=fulano&senha=p4ssw0rd;");
    EXPECT_EQ(cookies.Scrub(QStringLiteral("cnpj 12345678 grupo GRUPO1 fulano p4ssw0rd")).toStdString(),
              "cnpj 12345678 grupo GRUPO1 fulano ***");
}

namespace {

// Guards the captured pointer and the list behind it, since Qt may call a message handler from
// whichever thread is logging.
QMutex logMutex;
// Points at the lines of the live LogCapture and is null otherwise. There is a single pointer, so
// two captures must not overlap.
QStringList* captured = nullptr;
QtMessageHandler previousHandler = nullptr;

// Stores the message with its category in front and does not pass it on to the previous handler,
// so captured lines are not printed. The category may be null and then reads as empty.
void Capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&logMutex);
        if (captured)
            captured->append(QString::fromLatin1(context.category ? context.category : "") + ": " + message);
    }
    Q_UNUSED(type);
}

// Captures every log line, with the wire lines switched on, for its lifetime.
class LogCapture {
public:
    LogCapture()
    {
        // Set before the handler is installed, so the handler's first call already has a list to
        // append to.
        captured = &lines;
        previousHandler = qInstallMessageHandler(Capture);
        QLoggingCategory::setFilterRules(QStringLiteral("korvel.net.wire.debug=true\nkorvel.net.debug=true"));
    }
    ~LogCapture()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previousHandler);
        // A thread may already be inside Capture when the handler is swapped back. Taking the lock
        // lets it finish its append, or makes it find null, before the list is destroyed.
        QMutexLocker lock(&logMutex);
        captured = nullptr;
    }
    QString All() const
    {
        // Other threads may still be logging while the lines are joined.
        QMutexLocker lock(&logMutex);
        return lines.join(QLatin1Char('\n'));
    }

private:
    QStringList lines;
};

} // namespace

TEST(Secrets, NoPasswordTokenOrCookieReachesTheLogOrAnExceptionText)
{
    const QString password = QStringLiteral("Senh4-Secreta!");
    const QString token = QStringLiteral("tok-9f8e7d6c5b4a");
    const QString cookieSecret = QStringLiteral("c00kieSenha");
    const QString clientSecret = QStringLiteral("cl1ent-s3cret");
    const QByteArray basic = QByteArray("fulano:" + password.toUtf8()).toBase64();
    QStringList exceptionTexts;

    // Declared outside the block below, so it outlives the service and clients and also catches
    // what they log while being torn down.
    LogCapture log;
    {
        // The six replies are consumed in order by the six calls below, so adding or moving a call
        // means changing the queue to match.
        FakeService service;
        CannedReply unauthorized;
        unauthorized.status = 401;
        unauthorized.body = R"({"message":"senha errada"})";
        service.Reply(200, "{}");            // basic, success
        service.Reply(unauthorized);         // basic, refused
        service.Reply(200, "{}");            // bearer
        service.Reply(500, "{}");            // cookie header, server error
        CannedReply tokenReply;
        tokenReply.body = R"({"access_token":"tok-from-server-77","token_type":"bearer","expires_in":60})";
        service.Reply(tokenReply);           // client credentials
        CannedReply slow;
        // Longer than the 300 ms limit set just before the last call, so that call times out; the
        // earlier calls run with 3000 ms.
        slow.delayMs = 2000;
        service.Reply(slow);                 // time-out with credentials

        HttpOptions options;
        options.timeoutMs = 3000;
        HttpClient client(options);
        client.SetBasicAuthentication("fulano", password);
        client.Get(service.BaseUrl() + "/ok");
        // These try blocks do not fail by themselves when nothing is thrown. The count of
        // exception texts further down reveals a call that unexpectedly succeeded.
        try {
            client.Get(service.BaseUrl() + "/negado");
        } catch (const EHttpError& error) {
            exceptionTexts << error.Message();
        }
        // Removes the client-wide credentials so that they do not carry over into the bearer and
        // cookie calls.
        client.ClearBasicAuthentication();

        HttpRequest bearer;
        bearer.url = service.BaseUrl() + "/bearer";
        bearer.bearerToken = token;
        client.Send(bearer);

        client.CustomHeaders() = {{"Cookie", ("ManagerAPIWeb=cnpj=1&grupo=G&usuario=u&senha=" + cookieSecret + ";").toUtf8()}};
        try {
            // The password is sent in both the query and the body, so a leak through either one
            // would show up in the log or in the error text.
            client.Post(service.BaseUrl() + "/envia?senha=" + password, "senha=" + password.toUtf8(), "application/x-www-form-urlencoded");
        } catch (const EHttpError& error) {
            exceptionTexts << error.Message();
        }
        client.CustomHeaders().clear();

        const OAuth2Token fetched = RequestClientCredentialsToken(
            client, {service.BaseUrl() + "/oauth/token", "cliente", clientSecret, {}});
        EXPECT_EQ(fetched.accessToken.toStdString(), "tok-from-server-77");

        client.Options().timeoutMs = 300;
        HttpRequest slowRequest;
        slowRequest.url = service.BaseUrl() + "/lento";
        // Here the credentials belong to the single request instead of the client, which covers
        // the other way of supplying them.
        slowRequest.basicAuthentication = true;
        slowRequest.userName = "fulano";
        slowRequest.password = password;
        try {
            client.Send(slowRequest);
        } catch (const EHttpError& error) {
            exceptionTexts << error.Message();
        }
    }
    {
        // A refused connection to an address that carries its credentials.
        HttpClient client;
        try {
            // The password is inserted first and the port fills the marker left over, which works
            // because the password contains no percent sign followed by a digit.
            client.Get(QStringLiteral("http://fulano:%1@127.0.0.1:%2/x").arg(password).arg(korvel::test::RefusingPort()));
        } catch (const EHttpError& error) {
            exceptionTexts << error.Message();
        }
    }

    const QString all = log.All();
    // One text each from the 401, the 500, the time-out and the refused connection. With fewer,
    // the search below would pass without having looked at them.
    ASSERT_EQ(exceptionTexts.size(), 4);
    // The log did see the calls, their authorization and cookie lines (redacted).
    EXPECT_TRUE(all.contains(QStringLiteral("/negado"))) << all.toStdString();
    // Finding the masked lines proves that wire logging was on; an empty log would satisfy the
    // absence checks just as well.
    EXPECT_TRUE(all.contains(QStringLiteral("Authorization: ***"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Cookie: ***"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("HTTP/1.1 401"))) << all.toStdString();
    // Derived forms are searched too: the exclamation mark makes the percent-encoded password
    // differ from the plain one (%21), and the Basic values would reveal their secrets once
    // decoded. The last entry is a token issued by the server, not one supplied by the caller.
    const QStringList secrets = {password, QString::fromUtf8(QUrl::toPercentEncoding(password)), token, cookieSecret,
                                 clientSecret, QString::fromLatin1(basic),
                                 QString::fromLatin1(QByteArray("cliente:" + clientSecret.toUtf8()).toBase64()),
                                 QStringLiteral("tok-from-server-77")};
    for (const QString& secret : secrets) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(all.contains(secret)) << all.toStdString();
        for (const QString& text : exceptionTexts)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }
}
