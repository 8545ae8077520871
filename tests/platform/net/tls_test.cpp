// TLS against the fake service's HTTPS variant, whose certificate a test authority made at run
// time: trusted only when the client is given that authority's file.
#include "fake_service.h"
#include "platform/net/http.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace korvel::net;
using korvel::test::FakeService;

namespace {

// Runs the HTTP client against a local HTTPS service to check which certificates it accepts. Each
// test starts a service, passes an authority file or an empty path through TlsOptions, and sends a
// request. An accepted certificate must give the service's reply. A refused one must raise
// ETlsError, and where the service's request count is checked after a refusal it must still be
// zero.
HttpOptions TlsOptions(const QString& caFile)
{
    HttpOptions options;
    options.connectTimeoutMs = 3000;
    options.timeoutMs = 5000;
    // An empty path is allowed: it names no authority here, which leaves the environment variable
    // to name one.
    options.caFile = caFile;
    return options;
}

} // namespace

TEST(HttpTls, TheTestAuthorityIsTrustedWhenConfigured)
{
    FakeService service(FakeService::Transport::Https);
    service.Reply(200, R"({"status":"OK"})");
    HttpClient client(TlsOptions(service.CaFile()));
    const HttpResponse response = client.Post(service.BaseUrl() + "/seguro", R"({"a":1})", "application/json");
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, R"({"status":"OK"})");
    // Stops the test on a wrong count, because the next line indexes the first recorded request.
    ASSERT_EQ(service.RequestCount(), 1);
    EXPECT_EQ(service.Requests()[0].body, R"({"a":1})");
    // The name in the certificate matches localhost too.
    service.Reply(200, "{}");
    const QString byName = QStringLiteral("https://localhost:%1/nome").arg(service.Port());
    EXPECT_EQ(client.Get(byName).statusCode, 200);
}

TEST(HttpTls, AnUnknownAuthorityIsRefusedBeforeAnythingIsSent)
{
    FakeService service(FakeService::Transport::Https);
    service.SetDefaultReply({});
    const QString otherDir = korvel::test::freshTempDir("net_tls_other_ca");
    // A well-formed authority file that did not sign the service's certificate.
    const QString otherCa = korvel::test::MakeTestCertificates(otherDir, "Outra CA").caFile;
    for (const QString& caFile : {QString(), otherCa}) {
        SCOPED_TRACE(caFile.isEmpty() ? "system roots only" : "another authority");
        HttpClient client(TlsOptions(caFile));
        try {
            client.Get(service.BaseUrl() + "/seguro");
            // Leaves the whole test at once, so a second authority is not tried after a wrong
            // acceptance.
            FAIL() << "the server's certificate was accepted";
        } catch (const ETlsError& error) {
            EXPECT_TRUE(error.Message().startsWith(QString::fromLatin1(texts::kTlsFailed))) << error.Message().toStdString();
        }
    }
    EXPECT_EQ(service.RequestCount(), 0);
}

TEST(HttpTls, TheInstallationSettingNamesTheAuthorityFile)
{
    FakeService service(FakeService::Transport::Https);
    service.Reply(200, "{}");
    setenv("KORVEL_HTTP_CA_FILE", service.CaFile().toLocal8Bit().constData(), 1);
    HttpClient client(TlsOptions(QString()));
    int status = 0;
    // A thrown error must not skip the unsetenv below, or later tests in this process would
    // inherit the setting; status then stays 0 and fails its own check.
    EXPECT_NO_THROW(status = client.Get(service.BaseUrl() + "/config").statusCode);
    unsetenv("KORVEL_HTTP_CA_FILE");
    EXPECT_EQ(status, 200);
    // The same client is now refused, so the variable is not simply remembered from construction.
    EXPECT_THROW(client.Get(service.BaseUrl() + "/sem-config"), ETlsError);
}

// A certificate from a trusted authority is still refused when it names another host or its time
// is over, and nothing of the request reaches the server.
TEST(HttpTls, AMismatchedOrExpiredCertificateIsRefused)
{
    struct Case {
        const char* name;
        // Holds the names in the certificate, then the start and end of its validity in seconds
        // from now: -24L * 3600 is one day ago.
        korvel::test::CertificateShape shape;
    };
    const Case cases[] = {
        {"another host", {"DNS:outro.exemplo.com.br", -24L * 3600, 7L * 24 * 3600}},
        {"expired", {"IP:127.0.0.1,DNS:localhost", -30L * 24 * 3600, -24L * 3600}},
        {"not yet valid", {"IP:127.0.0.1,DNS:localhost", 24L * 3600, 7L * 24 * 3600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service(c.shape);
        service.SetDefaultReply({});
        // The client trusts the issuing authority, so the name or the dates are the remaining
        // ground for refusal.
        HttpClient client(TlsOptions(service.CaFile()));
        try {
            client.Post(service.BaseUrl() + "/seguro", R"({"senha":"x"})", "application/json");
            // Unlike FAIL, this records the failure and lets the remaining cases run.
            ADD_FAILURE() << "the server's certificate was accepted";
        } catch (const ETlsError& error) {
            EXPECT_TRUE(error.Message().startsWith(QString::fromLatin1(texts::kTlsFailed))) << error.Message().toStdString();
        }
        EXPECT_EQ(service.RequestCount(), 0);
    }
}
