// REST and JSON helpers against the fake service: JSON bodies both ways, the client's
// authentication and status handling, and the OAuth2 client-credentials token.
#include "fake_service.h"
#include "platform/net/rest.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace korvel::net;
using korvel::test::CannedReply;
using korvel::test::FakeService;

TEST(Rest, JoinUrlPutsOneSlashBetweenBaseAndResource)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"http://h/api", "pedidos", "http://h/api/pedidos"},
        {"http://h/api/", "/pedidos", "http://h/api/pedidos"},
        {"http://h/api//", "//pedidos/7", "http://h/api/pedidos/7"},
        {"http://h/api", "", "http://h/api"},
    };
    for (const auto& [base, resource, url] : cases)
        EXPECT_EQ(JoinUrl(QString::fromLatin1(base), QString::fromLatin1(resource)).toStdString(), url);
}

TEST(Rest, JsonGoesOutAsUtf8AndComesBackAsADocument)
{
    FakeService service;
    service.Reply(200, R"({"status":"OK","itens":[1,2],"nome":"Jo\u00e3o"})", "application/json; charset=utf-8");
    RestClient rest;
    // The base ends in a slash and the resource starts with one; the recorded path "/api/webhooks"
    // shows that the client joins them with a single slash.
    rest.SetBaseURL(service.BaseUrl() + "/api/");
    QJsonObject body{{"documento", "Reclassificacao"}, {"id_integracao", 123}, {"texto", QStringLiteral("ação")}};
    const HttpResponse response = rest.ExecuteJson("POST", "/webhooks", body);

    // ASSERT rather than EXPECT, because the next line indexes the first recorded request and must
    // not run on an empty list.
    ASSERT_EQ(service.RequestCount(), 1);
    const auto recorded = service.Requests()[0];
    EXPECT_EQ(recorded.method.toStdString(), "POST");
    EXPECT_EQ(recorded.path.toStdString(), "/api/webhooks");
    EXPECT_EQ(recorded.Header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(recorded.body).object(), body);
    EXPECT_TRUE(recorded.body.contains("a\xc3\xa7\xc3\xa3o"));

    const QJsonObject reply = JsonObjectReply(response);
    EXPECT_EQ(reply.value("status").toString().toStdString(), "OK");
    EXPECT_EQ(reply.value("itens").toArray().size(), 2);
    EXPECT_EQ(reply.value("nome").toString(), QStringLiteral("João"));
}

TEST(Rest, RepliesThatAreNotTheExpectedJsonRaise)
{
    struct Case {
        QByteArray body;
        bool document;  // parses as a document
        bool object;
    };
    // An array is a valid document but not an object, so "[1,2]" is the case that separates the
    // two helpers. An empty body raises in both; it does not count as an empty document.
    const Case cases[] = {
        {"{}", true, true},
        {"[1,2]", true, false},
        {"not json", false, false},
        {"", false, false},
        {R"({"a":)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // The response is built by hand with only its body set, so these cases need no service.
        HttpResponse response;
        response.body = c.body;
        if (c.document)
            EXPECT_NO_THROW(JsonReply(response));
        else
            EXPECT_THROW(JsonReply(response), EJsonError);
        if (c.object)
            EXPECT_NO_THROW(JsonObjectReply(response));
        else
            EXPECT_THROW(JsonObjectReply(response), EJsonError);
    }
}

TEST(Rest, TheRestClientHandsBackErrorStatusesAndFollowsRedirects)
{
    // Replies are served in the order they are queued: 404 answers the first call, while 307 and
    // then 200 answer the second. Two calls therefore leave three recorded requests.
    FakeService service;
    service.Reply(404, "");
    CannedReply moved;
    // A 307 redirect must keep the method and the body, which is why the request at index 2 is
    // still expected to be a PUT carrying "{}".
    moved.status = 307;
    // The location is host-relative, so it replaces the whole path "/api/velho" and is not
    // appended to the base URL.
    moved.headers = {{"Location", "/api/novo"}};
    service.Reply(moved);
    service.Reply(200, R"({"ok":true})");
    RestClient rest;
    rest.SetBaseURL(service.BaseUrl() + "/api");
    rest.SetBearerToken("tok-abcdef");
    const HttpResponse missing = rest.Execute("GET", "links/9/payments");
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_TRUE(missing.body.isEmpty());
    const HttpResponse moved2 = rest.ExecuteJson("PUT", "velho", QJsonObject{});
    EXPECT_EQ(moved2.statusCode, 200);

    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path.toStdString(), "/api/links/9/payments");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer tok-abcdef");
    EXPECT_EQ(requests[2].path.toStdString(), "/api/novo");
    EXPECT_EQ(requests[2].method.toStdString(), "PUT");
    EXPECT_EQ(requests[2].body, "{}");

    // A bearer token is still set here; the next request must carry the Basic value in its place.
    rest.SetBasicAuthentication("usuario", "senha123");
    service.Reply(200, "{}");
    rest.Execute("DELETE", "x");
    EXPECT_EQ(service.Requests()[3].Header("Authorization"), "Basic " + QByteArray("usuario:senha123").toBase64());
    rest.ClearAuthentication();
    service.Reply(200, "{}");
    rest.Execute("GET", "y");
    // After clearing, the header has to be absent, not merely empty.
    EXPECT_FALSE(service.Requests()[4].HasHeader("Authorization"));
}

TEST(Rest, ClientCredentialsTokenCarriesItsExpiry)
{
    struct Case {
        QByteArray reply;
        const char* scope;
        qint64 expiresIn;
    };
    // The lifetime may arrive as a number or as a numeric string, and both give 3600. When it is
    // missing, it reads as 0 and the reply is still accepted.
    const Case cases[] = {
        {R"({"access_token":"AT-1","token_type":"bearer","expires_in":3600})", "", 3600},
        {R"({"access_token":"AT-1","token_type":"bearer","expires_in":"3600"})", "links pagamentos", 3600},
        {R"({"access_token":"AT-1","token_type":"Bearer"})", "", 0},
    };
    // A fixed clock is passed to the token request, so the expiry can be computed exactly: 3600 /
    // 86400 is 1/24 of a day, which gives 11:00.
    const korvel::TDateTime tenOClock = korvel::EncodeDate(2026, 12, 17) + korvel::EncodeTime(10, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        FakeService service;
        service.Reply(200, c.reply);
        HttpClient client;
        const OAuth2Token token = RequestClientCredentialsToken(
            client, {service.BaseUrl() + "/oauth/token", "cliente-id", "segredo-do-cliente", QString::fromLatin1(c.scope)},
            [&] { return tenOClock; });
        EXPECT_EQ(token.accessToken.toStdString(), "AT-1");
        EXPECT_EQ(token.tokenType.toLower().toStdString(), "bearer");
        EXPECT_EQ(token.expiresIn, c.expiresIn);
        const korvel::TDateTime expected = tenOClock + double(c.expiresIn) / 86400.0;
        EXPECT_NEAR(token.expiresAt, expected, 1e-9);
        // The limit is inclusive: a token counts as expired at the very instant of its expiry.
        // With a lifetime of 0 that instant is the request time itself.
        EXPECT_TRUE(token.ExpiredAt(token.expiresAt));
        // One second earlier the token must still be valid. The check is skipped for a lifetime of
        // 0.
        EXPECT_FALSE(c.expiresIn > 0 && token.ExpiredAt(token.expiresAt - 1.0 / 86400.0));

        ASSERT_EQ(service.RequestCount(), 1);
        const auto recorded = service.Requests()[0];
        EXPECT_EQ(recorded.method.toStdString(), "POST");
        EXPECT_EQ(recorded.path.toStdString(), "/oauth/token");
        EXPECT_EQ(recorded.Header("Content-Type"), "application/x-www-form-urlencoded");
        // The client id and secret travel in the Basic header; the exact body comparison below
        // shows that they are not repeated in the form.
        EXPECT_EQ(recorded.Header("Authorization"), "Basic " + QByteArray("cliente-id:segredo-do-cliente").toBase64());
        // An empty scope drops the parameter altogether instead of sending "scope=". The space
        // between two scopes goes out as %20, not as a plus sign.
        const QByteArray expectedBody = *c.scope ? "grant_type=client_credentials&scope=links%20pagamentos"
                                                 : "grant_type=client_credentials";
        EXPECT_EQ(recorded.body, expectedBody);
    }
}

TEST(Rest, ATokenRequestThatFailsRaises)
{
    // The three replies fail at different steps: a refused status, a missing access_token, and an
    // expires_in that is not a number. The first raises a protocol error, the other two a JSON
    // error even though their status is 200.
    FakeService service;
    service.Reply(401, R"({"error":"invalid_client"})");
    service.Reply(200, R"({"token_type":"bearer","expires_in":60})");
    service.Reply(200, R"({"access_token":"x","expires_in":"logo"})");
    HttpClient client;
    const OAuth2ClientCredentials credentials{service.BaseUrl() + "/token", "id", "segredo", {}};
    EXPECT_THROW(RequestClientCredentialsToken(client, credentials), EHttpProtocolError);
    EXPECT_THROW(RequestClientCredentialsToken(client, credentials), EJsonError);
    EXPECT_THROW(RequestClientCredentialsToken(client, credentials), EJsonError);
}
