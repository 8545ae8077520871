// The web-hook connection as its caller sees it: the request it sends, how it judges the reply,
// the log rows and resource stamps it leaves on its own database connection, and its failures.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"

#include "framework/core/U_Datamodule_Library.h"
#include "integrations/Webhooks.API.Conn.h"
#include "platform/data/database.h"
#include "platform/oracle/engine.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace korvel;
using Integracao_Console::TJsonObjeto;
using Webhooks::API::Conn::ERequestJson;
using Webhooks::API::Conn::TConexao;

namespace {

// Flattens a call's two endings into one value, so a test can compare a returned text and a raised
// ERequestJson in the same way.
struct Outcome {
    QString result;
    QString exception;  // empty when none was raised
    int status = 0;
};

// Serialises to {"documento":"Teste","valor":12.5}; the tests compare that text exactly, so a
// change of member or order here breaks them.
TJsonObjeto corpoTeste()
{
    TJsonObjeto o;
    o.Add("documento", QJsonValue("Teste"));
    o.Add("valor", QJsonValue(12.5));
    return o;
}

// Opens a new connection for the call, so whatever one call hands to the next goes through the
// database. When ERequestJson is raised, result comes from the exception's Resultado(). Other
// exception types pass through and fail the test that called.
Outcome request(const QString& flag, const QString& letra = "I", const QString& letraLog = "I",
                const QString& api = "TolvexWebhooks")
{
    TConexao c;
    Outcome o;
    try {
        o.result = c.RequestJson(api, letra, test::kServico, "55", corpoTeste(), o.status, letraLog, flag);
    } catch (const ERequestJson& e) {
        o.exception = e.Message();
        o.result = e.Resultado();
    }
    return o;
}

class Conexao : public test::WebhookFixture {
protected:
    // Log rows in the order written: situacao, json_retorno, mensagem_retorno, resolve_integracao.
    std::vector<std::vector<QString>> LogRows()
    {
        return Rows("select situacao, json_retorno, mensagem_retorno, resolve_integracao from korvel_mat.integracao_log "
                    "order by id_integracao_log");
    }
};

// One canned reply and what the call must make of it. An empty exception means that none is
// expected, and log lists the rows in writing order, since a single call can leave two.
struct ReplyCase {
    const char* what;
    int status;
    QByteArray body;
    const char* flag;
    QString result;
    QString exception;
    std::vector<std::vector<QString>> log;  // situacao, json_retorno, mensagem_retorno, resolve
};

// GoogleTest finds this overload by argument type and prints the case's description in place of
// its raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.what; }

const QString kConcluida = "Integração Concluida";
const QString kPendenteCliente = "Integração Pendente (Cliente)";
const QString kForaDoPadrao = QString::fromUtf8(Webhooks::API::Conn::kJsonForaDoPadrao);

class Reply : public Conexao, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Reply, IsJudgedByItsJsonMembers)
{
    const ReplyCase& c = GetParam();
    SeedConsole(Url());
    // The reply has to be queued before the call that consumes it.
    service->Reply(c.status, c.body);
    const Outcome o = request(c.flag);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.exception, c.exception);
    EXPECT_EQ(LogRows(), c.log);
    // One request even for error statuses: a failed call is not repeated.
    EXPECT_EQ(service->RequestCount(), 1);
}

const QString kOkReply = R"({"status":"OK","message":"x"})";
const QString kErroOk = R"({"errorCode":"404","status":"Erro","message":"x"})";

// With flag "N" an accepted reply returns the status word, with "S" the whole reply. Acceptance
// needs status and message as top-level members. A status of "ok" is a refusal: the raw reply is
// logged as concluded, then a second, pending row holds the error JSON built from its message.
// HTTP errors raise nothing and return the body, or a built error JSON when it is empty; their
// rows keep both reply columns empty. 403 is filed under the client and 503 under the server.
INSTANTIATE_TEST_SUITE_P(Webhooks, Reply, ::testing::Values(
    ReplyCase{"OK with the status flag", 200, R"({"status":"OK","message":"x"})", "N", "OK", "",
              {{kConcluida, kOkReply, kOkReply, "0"}}},
    ReplyCase{"OK with the text flag", 201, R"({"status":"OK","message":"x"})", "S", kOkReply, "",
              {{kConcluida, kOkReply, kOkReply, "0"}}},
    ReplyCase{"member mensagem becomes message", 200, R"({"status":"OK", "mensagem" :"x"})", "S",
              R"({"status":"OK", "message" :"x"})", "",
              {{kConcluida, R"({"status":"OK", "message" :"x"})", R"({"status":"OK", "message" :"x"})", "0"}}},
    ReplyCase{"status compared with its case", 200, R"({"status":"ok","message":"recusado"})", "N",
              R"({"errorCode":"404","status":"Erro","message":"recusado"})", "recusado",
              {{kConcluida, R"({"status":"ok","message":"recusado"})", R"({"status":"ok","message":"recusado"})", "0"},
               {kPendenteCliente, R"({"errorCode":"404","status":"Erro","message":"recusado"})",
                R"({"errorCode":"404","status":"Erro","message":"recusado"})", "1"}}},
    ReplyCase{"the words only inside string values", 200, R"({"texto":"status e message"})", "S",
              R"({"texto":"status e message"})", kForaDoPadrao,
              {{kPendenteCliente, R"({"texto":"status e message"})", kForaDoPadrao, "1"}}},
    ReplyCase{"a nested member does not count", 200, R"({"status":"OK","dados":{"message":"x"}})", "N",
              R"({"status":"OK","dados":{"message":"x"}})", kForaDoPadrao,
              {{kPendenteCliente, R"({"status":"OK","dados":{"message":"x"}})", kForaDoPadrao, "1"}}},
    ReplyCase{"not JSON at all", 200, "status: OK; message: x", "N", "status: OK; message: x", kForaDoPadrao,
              {{kPendenteCliente, "status: OK; message: x", kForaDoPadrao, "1"}}},
    ReplyCase{"403 without a body", 403, "", "N",
              QString::fromUtf8(R"({"errorCode":"404","status":"Erro","message":"403 : Permissão negada"})"), "",
              {{"Integração Pendente (Cliente)", "", "", "1"}}},
    ReplyCase{"403 with a body", 403, R"({"erro":"sem acesso"})", "N", R"({"erro":"sem acesso"})", "",
              {{"Integração Pendente (Cliente)", "", "", "1"}}},
    ReplyCase{"server error", 503, "fora do ar", "N", "fora do ar", "",
              {{"Integração Pendente (Servidor)", "", "", "1"}}}));

TEST_F(Conexao, RequestCarriesMethodAddressCredentialsAndBody)
{
    SeedConsole(Url());
    // Letter passed by the caller, HTTP method it must produce, and whether a body is expected;
    // GET is the case without one.
    struct Case { const char* letra; const char* metodo; bool corpo; };
    const Case cases[] = {{"I", "POST", true}, {"U", "PUT", true}, {"G", "GET", false}, {"D", "DELETE", true}, {"X", "PATCH", true}};
    for (const Case& c : cases) {
        // One reply per call, so the requests recorded below line up with the cases by index.
        service->Reply(200, kOkReply.toUtf8());
        EXPECT_EQ(request("N", c.letra).result, "OK") << c.letra;
    }
    const auto requests = service->Requests();
    // Stops the test here on a wrong count, because the loop below indexes the list up to 4.
    ASSERT_EQ(requests.size(), 5);
    // Built from the trimmed constants, while the seeded row has blanks around both, so an
    // untrimmed value would encode differently.
    const QByteArray basic = "Basic " + (test::kUsuarioApi + ":" + test::kSenhaApi).toUtf8().toBase64();
    for (int i = 0; i < 5; ++i) {
        const auto& r = requests[i];
        EXPECT_EQ(r.method, cases[i].metodo);
        EXPECT_EQ(r.path, "/webhooks/" + test::kServico);
        EXPECT_EQ(r.Header("Authorization"), basic) << "credentials trimmed, sent with the first request";
        EXPECT_EQ(r.body, cases[i].corpo ? QByteArray(R"({"documento":"Teste","valor":12.5})") : QByteArray()) << cases[i].letra;
        EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
        // The content type is checked just where a body was sent, which leaves GET out.
        if (cases[i].corpo) {
            EXPECT_EQ(r.Header("Content-Type"), "application/json");
        }
    }
    // The log letter, not the method letter, names the operation of each row.
    EXPECT_EQ(Rows("select distinct identificador from korvel_mat.integracao_log"), (std::vector<std::vector<QString>>{{"INCLUSÃO"}}));
}

TEST_F(Conexao, LogLetterNamesTheRowWhateverTheMethod)
{
    SeedConsole(Url());
    service->Reply(200, kOkReply.toUtf8());
    // Method letter "I" with log letter "U": the request must still be a POST while the row is
    // named as a change.
    EXPECT_EQ(request("N", "I", "U").result, "OK");
    EXPECT_EQ(service->Requests().at(0).method, "POST");
    EXPECT_EQ(Rows("select identificador, chave, json_envio from korvel_mat.integracao_log"),
              (std::vector<std::vector<QString>>{{"ALTERAÇÃO", "55", R"({"documento":"Teste","valor":12.5})"}}));
}

TEST_F(Conexao, OneTrailingSlashOfTheUrlIsDropped)
{
    // The address ends in two slashes. One is dropped and the service name is joined with a slash,
    // so "/webhooks//" gives "/webhooks//" plus the name; dropping both would leave a single
    // slash.
    SeedConsole(service->BaseUrl() + "/webhooks//");
    service->Reply(200, kOkReply.toUtf8());
    EXPECT_EQ(request("N").result, "OK");
    ASSERT_EQ(service->RequestCount(), 1);
    EXPECT_EQ(service->Requests().at(0).path, "/webhooks//" + test::kServico);
}

TEST_F(Conexao, ApiWithoutUrlOrByAnotherNameSendsNothing)
{
    const QString erro = QString::fromUtf8(R"({"errorCode":"404","status":"Erro","message":"URL API não informado."})");
    // A null QString seeds an API row whose URL column is null.
    SeedConsole(QString());
    EXPECT_EQ(request("N").result, erro);
    EXPECT_EQ(request("N", "I", "I", "Tolvex").result, erro) << "the API row is found by its exact name";
    EXPECT_EQ(service->RequestCount(), 0);
    // A call that stops before sending leaves no log row either.
    EXPECT_EQ(LogCount(), 0);
}

TEST_F(Conexao, RefusedConnectionIsLoggedAsRefused)
{
    // The address points at a port that refuses connections, so the fake service plays no part in
    // this test.
    SeedConsole(QString("http://127.0.0.1:%1/webhooks").arg(test::RefusingPort()));
    const Outcome o = request("N");
    EXPECT_TRUE(o.exception.contains("10061")) << o.exception.toStdString();
    // The result is the error JSON made from the exception's own text, so the caller gets the same
    // message by both routes.
    EXPECT_EQ(o.result, Integracao_Console::RetornaJsonErro(o.exception).ToString());
    EXPECT_EQ(Rows("select situacao, resolve_integracao from korvel_mat.integracao_log"),
              (std::vector<std::vector<QString>>{{"Conexão Recusada (Servidor não está online)", "1"}}));
    // The failure also replaces the last message that SeedConsole put on the resource row.
    EXPECT_EQ(Rows("select ultima_mensagem from korvel_mat.integracao_recurso"),
              (std::vector<std::vector<QString>>{{"Não Houve Integração"}}));
}

TEST_F(Conexao, ServiceThatDoesNotAnswerInTimeIsReported)
{
    // Set before the call, which opens its own connection and so picks up the limit.
    qputenv("KORVEL_WEBHOOK_TIMEOUT_MS", "400");
    SeedConsole(Url());
    test::CannedReply lenta;
    lenta.body = kOkReply.toUtf8();
    // The reply comes after 3000 ms against a limit of 400 ms. The 2500 ms bound below leaves a
    // slow machine 2100 ms of slack and still proves that the call did not wait for the reply.
    lenta.delayMs = 3000;
    service->Reply(lenta);
    QElapsedTimer relogio;
    relogio.start();
    const Outcome o = request("N");
    const qint64 decorrido = relogio.elapsed();
    // Removed as soon as the call is over, so that later tests in the process run with the normal
    // limit.
    qunsetenv("KORVEL_WEBHOOK_TIMEOUT_MS");
    EXPECT_LT(decorrido, 2500) << "the call ends at its time limit, before the service answers";
    // The text names the service that did not answer.
    const QString esgotado = "Read timed out. Endereço: " + Url() + "estoque/reclassificacao";
    EXPECT_EQ(o.exception, esgotado);
    EXPECT_EQ(o.result, Integracao_Console::RetornaJsonErro(esgotado).ToString());
    // A timeout is filed as pending on the client side, with the same error JSON in both reply
    // columns.
    EXPECT_EQ(LogRows(), (std::vector<std::vector<QString>>{{kPendenteCliente, o.result, o.result, "1"}}));
}

TEST_F(Conexao, TlsChecksTheServiceCertificate)
{
    // A second service, speaking HTTPS, stands in for the fixture's own, and the console row is
    // seeded with its address.
    test::FakeService seguro(test::FakeService::Transport::Https);
    SeedConsole(seguro.BaseUrl() + "/webhooks");
    // A default reply, not a queued one, so the second call is answered whatever the first one
    // did.
    seguro.SetDefaultReply({200, kOkReply.toUtf8()});
    // Not trusted: the call fails and is logged, nothing is taken from the service.
    const Outcome recusado = request("N");
    // Checks that there is an exception without fixing its text.
    EXPECT_FALSE(recusado.exception.isEmpty());
    EXPECT_EQ(LogRows(), (std::vector<std::vector<QString>>{{kPendenteCliente, recusado.result, recusado.result, "1"}}));
    // Trusted through the installation's authority file: the reply counts.
    qputenv("KORVEL_HTTP_CA_FILE", seguro.CaFile().toUtf8());
    // The authority file was named between two calls of the same process, and the new connection
    // must take it up.
    const Outcome aceito = request("N");
    qunsetenv("KORVEL_HTTP_CA_FILE");
    EXPECT_EQ(aceito.result, "OK");
    EXPECT_EQ(aceito.exception, "");
    // Looks at the last request recorded, so the check holds whether or not the refused attempt
    // was counted.
    EXPECT_EQ(seguro.Requests().at(seguro.RequestCount() - 1).Header("Authorization"),
              "Basic " + (test::kUsuarioApi + ":" + test::kSenhaApi).toUtf8().toBase64());
}

// Three calls with the same key and operation: two fail, the third succeeds. A later call settles
// the pending row before it even when it fails itself, so a single row at most stays open.
TEST_F(Conexao, LaterCallSettlesEarlierFailuresOfTheSameCall)
{
    SeedConsole(Url());
    service->Reply(500, "falhou 1");
    service->Reply(500, "falhou 2");
    service->Reply(200, kOkReply.toUtf8());
    request("N");
    const auto carimbo = Rows("select ponteiro_integracao, ultima_mensagem from korvel_mat.integracao_recurso");
    // The stamp must have left its seeded value; the next check covers its dd/dd/dddd dd:dd:dd
    // shape, as the actual time cannot be predicted.
    EXPECT_NE(carimbo[0][0], "01/01/2026 00:00:00");
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$").match(carimbo[0][0]).hasMatch()) << carimbo[0][0].toStdString();
    EXPECT_EQ(carimbo[0][1], "Integração com pendências");
    // The stamp moves only when no earlier pending row was settled.
    session->execute("update korvel_mat.integracao_recurso set ponteiro_integracao = 'marca'");
    // Committed so that the connection's own session sees the mark and is not held up by the row.
    session->commit();
    request("N");
    // Row ids are read back, not assumed; ids[1] is the second call's row.
    const auto ids = Rows("select id_integracao_log from korvel_mat.integracao_log order by 1");
    // After the second failure the first row is closed (0) and points to the second, which is open
    // (1) and points nowhere.
    EXPECT_EQ(Rows("select resolve_integracao, id_resolve_integracao from korvel_mat.integracao_log order by id_integracao_log"),
              (std::vector<std::vector<QString>>{{"0", ids[1][0]}, {"1", ""}}));
    request("N");
    // The success closes the second row with its own id, the highest one, while the first keeps
    // pointing to the second. The successful row needs no settling, so its reference stays empty.
    EXPECT_EQ(Rows("select resolve_integracao, id_resolve_integracao from korvel_mat.integracao_log order by id_integracao_log"),
              (std::vector<std::vector<QString>>{{"0", ids[1][0]}, {"0", Rows("select max(id_integracao_log) from korvel_mat.integracao_log")[0][0]}, {"0", ""}}));
    // Calls two and three each settled an earlier row, so the mark is still there.
    EXPECT_EQ(Rows("select ponteiro_integracao from korvel_mat.integracao_recurso"), (std::vector<std::vector<QString>>{{"marca"}}));
}

TEST_F(Conexao, ResourceWithoutRowLeavesNoLog)
{
    SeedConsole(Url(), "TolvexWebhooks", "Outro");
    // The resource row is matched by its stored_procedure, so another path there leaves the
    // requested service without a row, though the API itself is still found.
    session->execute("update korvel_mat.integracao_recurso set stored_procedure = 'outro/caminho'");
    session->commit();
    service->Reply(200, kOkReply.toUtf8());
    // The missing resource does not stop the call: the request goes out and its reply is judged as
    // usual.
    EXPECT_EQ(request("N").result, "OK");
    EXPECT_EQ(service->RequestCount(), 1);
    EXPECT_EQ(LogCount(), 0);
    // The unrelated resource row keeps its seeded stamp.
    EXPECT_EQ(Rows("select ponteiro_integracao from korvel_mat.integracao_recurso"), (std::vector<std::vector<QString>>{{"01/01/2026 00:00:00"}}));
}

TEST_F(Conexao, CredentialsNeverReachLogResultOrException)
{
    SeedConsole(Url());
    // The encoded pair without the "Basic " prefix, so that it is found wherever it is embedded.
    const QByteArray basic = (test::kUsuarioApi + ":" + test::kSenhaApi).toUtf8().toBase64();
    // Services that echo what they were sent.
    service->Reply(200, R"({"status":"Erro","message":"usuário )" + test::kUsuarioApi.toUtf8() + " senha " + test::kSenhaApi.toUtf8() + R"( recusados"})");
    service->Reply(401, "Authorization: Basic " + basic);
    service->Reply(200, R"({"status":"OK","message":"token )" + basic + R"("})");
    const Outcome recusa = request("N");
    const Outcome erro = request("N");
    // Flag "S" returns the whole reply, so the echoed token would reach the caller if it were not
    // removed; with "N" just the status word would come back.
    const Outcome texto = request("S");
    for (const Outcome& o : {recusa, erro, texto}) {
        // Looks for the password both in plain form and inside the encoded pair, as hiding one
        // would not hide the other.
        for (const QString& segredo : {test::kSenhaApi, QString::fromLatin1(basic)}) {
            EXPECT_FALSE(o.result.contains(segredo)) << o.result.toStdString();
            EXPECT_FALSE(o.exception.contains(segredo)) << o.exception.toStdString();
        }
    }
    // Makes sure the refusal raised an exception with the service's text; otherwise the searches
    // above could pass on an empty string.
    EXPECT_FALSE(recusa.exception.isEmpty());
    EXPECT_TRUE(recusa.exception.contains("recusados"));
    // The user name is no secret: the service's reply keeps it as written.
    EXPECT_TRUE(recusa.exception.contains(test::kUsuarioApi)) << recusa.exception.toStdString();
    for (const auto& row : Rows("select identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno from korvel_mat.integracao_log"))
        for (const QString& coluna : row)
            for (const QString& segredo : {test::kSenhaApi, QString::fromLatin1(basic)})
                EXPECT_FALSE(coluna.contains(segredo)) << coluna.toStdString();
    // The refusal writes two rows, concluded and then pending; the 401 and the accepted reply
    // write one each, which makes 4.
    EXPECT_EQ(LogCount(), 4);
}

// A reply in the charset its Content-Type declares is the JSON the service meant.
TEST_F(Conexao, ReplyIsReadByTheCharsetItDeclares)
{
    SeedConsole(Url());
    // The bytes e7 and e3 are "ç" and "ã" in ISO-8859-1 but do not form valid UTF-8 here, so
    // ignoring the declared charset would spoil the text.
    service->Reply(200, "{\"status\":\"OK\",\"message\":\"a\xe7\xe3o\"}", "application/json; charset=ISO-8859-1");
    const Outcome o = request("S");
    EXPECT_EQ(o.exception, "");
    EXPECT_EQ(o.result, QString::fromUtf8(R"({"status":"OK","message":"ação"})"));
}

// A large reply is stored once: whole as the reply, as an excerpt in the message of the row.
TEST_F(Conexao, ALargeReplyIsStoredOnceWithAnExcerptAsItsMessage)
{
    SeedConsole(Url());
    // 26 characters before the filler and 2 after it give 100028. The text is plain ASCII, so the
    // byte count can be compared with the column's length in characters.
    const QByteArray grande = R"({"status":"OK","message":")" + QByteArray(100000, 'x') + R"("})";
    service->Reply(200, grande);
    EXPECT_EQ(request("N").result, "OK");
    const auto linhas = Rows("select length(json_retorno), length(mensagem_retorno), substr(mensagem_retorno, 1, 14) "
                             "from korvel_mat.integracao_log");
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0][0], QString::number(grande.size()));
    // The message column holds a shortened copy, under 4100 characters of the 100028.
    EXPECT_LT(linhas[0][1].toInt(), 4100);
    // These are the reply's first 14 characters, which shows that the excerpt is taken from its
    // start.
    EXPECT_EQ(linhas[0][2], R"({"status":"OK")");
}

// A call whose service answered well must still raise when its outcome cannot be recorded.
TEST_F(Conexao, FailedLogWriteIsReported)
{
    SeedConsole(Url());
    // The host's open transaction holds the resource row, so the stamp cannot be written.
    session->execute("update korvel_mat.integracao_recurso set ultima_mensagem = 'em uso'");
    service->Reply(200, kOkReply.toUtf8());
    // Calls the connection directly, since request() would turn an ERequestJson into an Outcome
    // and EXPECT_THROW would see nothing.
    TConexao c;
    int status = 0;
    EXPECT_THROW(c.RequestJson("TolvexWebhooks", "I", test::kServico, "55", corpoTeste(), status, "I", "N"), std::exception);
    // Ends the host's transaction and frees the row before TearDown closes the session.
    session->rollback();
}

TEST_F(Conexao, ConnectionOpensItsOwnSessionWithTheHostsParameters)
{
    TConexao c;
    // Fatal on failure, because the checks below use the open connection.
    ASSERT_TRUE(c.Conexao->Connected());
    // Different handles show that the connection does not share the host's session, so its log
    // writes are committed apart from the host's work.
    EXPECT_NE(c.Conexao->Handle(), U_Datamodule_Library::DataModule_Library->Database1->Handle());
    // These values come from the session rows that SetUp inserted; the "*BDE*" prefix of their
    // names is gone here.
    EXPECT_EQ(c.Conexao->Params().Values("SERVER NAME"), path);
    EXPECT_EQ(c.Conexao->Params().Values("USER NAME"), "KORVEL");
    EXPECT_EQ(c.Conexao->Params().Values("PASSWORD"), "host-secret");
    EXPECT_EQ(c.Conexao->Params().Values("DEFAULT COMPANY"), "1");
}

} // namespace
