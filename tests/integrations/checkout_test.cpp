// Card payments of a sales order against a fake card provider on 127.0.0.1: the requests the
// operations send, the order's rows and card history after each step, the OAuth2 token kept in
// the console's API row, and the refusals that stop an operation before anything is sent.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"

#include "integrations/Cielo.API.Checkout.h"
#include "integrations/TolvexCheckout.API.Conn.h"
#include "platform/core/datetime.h"
#include "platform/oracle/engine.h"
#include "platform/ui/services.h"

#include <QElapsedTimer>

using namespace korvel;
using Cielo::API::Checkout::RetornaStatusCielo;
using Cielo::API::Checkout::TCieloCheckout;
using Tabela = std::vector<std::vector<QString>>;

namespace {

// The key as text, equal to the SEQUENCIAL_PEDIDO 500 that SetUp inserts and that the helpers
// below write as a literal in their SQL. Change them together.
const QString kPedido = "500";
// Has to match the TOKEN that SetUp stores. It is the expected header as long as a test leaves
// that token and its validity alone.
const QByteArray kBearer = "Bearer tok-vigente";

// Seeds one provider API with its resources, two charge kinds and one order with two items, then
// gives the tests helpers to change that state and to read it back. The operations receive an
// order key and no session, so each helper that writes also commits.
class Checkout : public test::WebhookFixture {
protected:
    void SetUp() override
    {
        test::WebhookFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the code below would go on to use a database, service or session that may not be
        // there.
        if (HasFatalFailure())
            return;
        // The replication switch of the database side, watched across every session.
        auto& registry = database->registry();
        // Both handlers set the flag on the calling session and append to one shared list, so a
        // test can check the order of the switches as well as that they happened.
        registry.addProcedure("KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE",
                              [this](oracle::Session& s, std::vector<Variant>&) { s.setReplicationEnabled(true); replicacao.push_back("on"); }, 0);
        registry.addProcedure("KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE",
                              [this](oracle::Session& s, std::vector<Variant>&) { s.setReplicationEnabled(false); replicacao.push_back("off"); }, 0);

        // The user is stored with blanks around it on purpose: the token test expects Basic
        // credentials built from "cliente-7" without them. The validity in 2099 keeps the stored
        // token in use under the 2026 clocks until a test clears it.
        Insert("KORVEL_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 7}, {"NOME", "CheckoutCartao"},
                                            {"URL", service->BaseUrl() + "/api/public/"}, {"USUARIO", " cliente-7 "},
                                            {"SENHA", "s3gr3d0"}, {"TOKEN", "tok-vigente"},
                                            {"VALIDADE_TOKEN", Variant::FromDate(EncodeDate(2099, 1, 1))}});
        // Maps each operation's resource name to the path put after the API's URL.
        // "CapturarTransacao" gives /api/public/v2/orders, to which the call adds the order number
        // and "/capture". Several names share one path, so removing one row disables one operation
        // and leaves its neighbours working.
        const std::pair<const char*, const char*> recursos[] = {
            {"Token", "v2/token"}, {"CriarLinkPagamento", "v1/products"}, {"AtualizarLinkPagamento", "v1/products"},
            {"ConsultarLinkPagamento", "v1/products"}, {"ExcluirLinkPagamento", "v1/products"},
            {"ConsultarPagamentoIDLink", "v1/products"}, {"ConsultarPagamentoCheckoutOrderNumber", "v2/orders"},
            {"CapturarTransacao", "v2/orders"}, {"CancelarTransacao", "v2/orders"}};
        int id = 70;
        for (const auto& [nome, servico] : recursos)
            Insert("KORVEL_MAT.INTEGRACAO_RECURSO", {{"ID_INTEGRACAO_RECURSO", id++}, {"ID_INTEGRACAO_API", 7},
                                                    {"NOME_RECURSO", nome}, {"STORED_PROCEDURE", servico}});
        // The 10 here is the surcharge percentage that turns the items' 535.00 into the 588.50
        // sent as the price.
        Insert("KORVEL_FIN.ESPECIE_COBRANCA", {{"ID_ESPECIE_COBRANCA", 90}, {"DESCRICAO", "Cartão"}, {"TIPO", "CT"},
                                              {"TIPO_INTEGRACAO_API", 1}, {"ID_INTEGRACAO_API", 7},
                                              {"PREC_ACRESC_PRE_AUTORIZADO", 10}});
        // Points at the same API as the card kind, so a refusal of this one has to come from its
        // type columns and not from a missing API.
        Insert("KORVEL_FIN.ESPECIE_COBRANCA", {{"ID_ESPECIE_COBRANCA", 91}, {"DESCRICAO", "Boleto"}, {"TIPO", "BL"},
                                              {"TIPO_INTEGRACAO_API", 2}, {"ID_INTEGRACAO_API", 7}});
        Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "PIC"}, {"DESCRICAO", "Picanha bovina resfriada"},
                                     {"CODIGO_UNIDADE_MEDIDA", "KG"}});
        // The net weight of 0.9 differs from the 1.2 average on the order item so that the weight
        // sent shows which one counts: 12.5 + 10 x 1.2 = 24.5 kg, whereas 0.9 would give 21.5 kg.
        Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "LIN"}, {"DESCRICAO", "Linguiça"},
                                     {"CODIGO_UNIDADE_MEDIDA", "UN"}, {"PESO_LIQUIDO", 0.9}});
        // The order number 4711 differs from the key 500, so a mix-up shows: the provider sees
        // 4711 in the name and the soft descriptor, while notifications carry 500.
        Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 500}, {"ID_ESPECIE_COBRANCA", 90}, {"NUMERO_PEDIDO", 4711},
                                    {"CODIGO_EMPRESA", 1}, {"DATA_ENTREGA", Variant::FromDate(EncodeDate(2099, 1, 1))}});
        // 12.5 kg at 40.00 and 10 units of 1.2 kg at 3.50: 535.00 plus 10 % is 588.50, 24.5 kg.
        Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 1}, {"SEQUENCIAL_PEDIDO", 500}, {"CODIGO_PRODUTO", "PIC"},
                                         {"QUANTIDADE", 12.5}, {"VALOR_UNITARIO", 40}, {"TIPO_UNIDADE_MEDIDA", "K"}});
        Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 2}, {"SEQUENCIAL_PEDIDO", 500}, {"CODIGO_PRODUTO", "LIN"},
                                         {"QUANTIDADE", 10}, {"VALOR_UNITARIO", 3.5}, {"TIPO_UNIDADE_MEDIDA", "U"},
                                         {"PESO_MEDIO_ESTOQUE", 1.2}});
        session->commit();
    }

    // The text goes into the statement as it is, so the caller writes the column assignments and
    // quotes its own strings. Changes add up over a test, because nothing resets the row between
    // calls.
    void Set(const QString& sets)
    {
        session->execute("update korvel_ven.pedido set " + sets + " where sequencial_pedido = 500");
        session->commit();
    }
    // Seeded rows get ids from 900000 up, which Historicos() filters out. The operations can read
    // them as earlier card events while the tests see just the rows the operations wrote. A null
    // expiry is the default.
    void Historico(int id, const QString& operacao, double valor, const Variant& vigencia = {})
    {
        Insert("KORVEL_VEN.HISTORICO_TRANSACAO_CARTAO", {{"ID_HISTORICO_TRANSACAO_CARTAO", 900000 + id}, {"SEQUENCIAL_PEDIDO", 500},
                                                         {"OPERACAO", operacao}, {"VALOR", valor}, {"STATUS", 7},
                                                         {"VIGENCIA_AUTORIZACAO", vigencia}});
        session->commit();
    }
    // Adds a receivable and ties it to the order, which raises the invoiced amount a capture is
    // checked against. Each call within a test needs its own id.
    void Titulo(int id, double valor)
    {
        Insert("KORVEL_FIN.TITULO_RECEBER", {{"SEQUENCIAL_TITULO_RECEBER", id}, {"VALOR", valor}});
        Insert("KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER", {{"SEQUENCIAL_TITULO_RECEBER", id}, {"SEQUENCIAL_PEDIDO", 500}});
        session->commit();
    }
    // id_link, url_link, order_number_link, situacao, cartao_situacao
    std::vector<QString> Pedido()
    {
        // Null columns read as empty strings, so an order no operation has touched gives five
        // empty values. The index relies on order 500 being there, which SetUp guarantees.
        return Rows("select id_link, url_link, order_number_link, situacao, cartao_situacao from korvel_ven.pedido "
                    "where sequencial_pedido = 500")[0];
    }
    // operacao, valor in cents, status, link, vigencia, evento, bandeira, codigo_autorizacao
    Tabela Historicos()
    {
        // Amounts are multiplied by 100 to compare as whole cents, so 588.50 reads "58850", and a
        // null amount stays empty. Ordering by id puts the latest row last, which the tests rely
        // on when they take back().
        return Rows("select operacao, valor * 100, status, link_preautorizacao, to_char(vigencia_autorizacao, 'YYYY-MM-DD HH24:MI:SS'), "
                    "to_char(data_evento, 'YYYY-MM-DD HH24:MI:SS'), bandeira, codigo_autorizacao "
                    "from korvel_ven.historico_transacao_cartao where sequencial_pedido = 500 "
                    "and id_historico_transacao_cartao < 900000 order by id_historico_transacao_cartao");
    }

    // Collects "on" and "off" in call order for the whole test. A test with several phases clears
    // it before each one.
    std::vector<QString> replicacao;
};

// Fixed-width columns with a decimal comma: the name cut or padded to 20 characters, the weight to
// 10 and the amount to 12. The first line is 12.5 x 40 = 500.00; the second turns 10 units into 10
// x 1.2 = 12.000 kg and costs 10 x 3.50 = 35.00.
const QString kDescricao =
    "Picanha bovina resfr -     12,500(KG) -     R$500,00|"
    "Linguiça             -     12,000(KG) -      R$35,00|";

TEST_F(Checkout, PaymentLinkIsCreatedUpdatedReadAndDeleted)
{
    // Freezes the time, because the event column of the history and the fallback expiry are both
    // taken from the clock. With no expiry in the reply, 10 March 09:00 plus fifteen days gives 25
    // March 09:00.
    ui::FakeClock clock(EncodeDate(2026, 3, 10) + EncodeTime(9, 0, 0));
    QString reply;

    service->Reply(201, R"({"id":"lnk-1","shortUrl":"https://pag.test/a1","price":58850,"expirationDate":"2026-03-20T18:30:00"})");
    ASSERT_EQ(TCieloCheckout().CriarLinkPagamento(kPedido, reply), "OK");
    EXPECT_EQ(Pedido(), (std::vector<QString>{"lnk-1", "https://pag.test/a1", "", "E", "P"}));
    // The expiry comes from the reply and the event time from the clock, so the two dates differ
    // on purpose. The price in the reply is in cents.
    EXPECT_EQ(Historicos(), (Tabela{{"A", "58850", "1", "https://pag.test/a1", "2026-03-20 18:30:00", "2026-03-10 09:00:00", "", ""}}));
    EXPECT_EQ(Rows("select tabela, chave, enviado, mensagem from korvel.notificacao"),
              (Tabela{{"KORVEL_VEN.PEDIDO", "500", "0", "https://pag.test/a1"}}));

    // Without an expiry date the link is valid for fifteen days.
    service->Reply(200, R"({"id":"lnk-1","shortUrl":"https://pag.test/a2","price":60000})");
    ASSERT_EQ(TCieloCheckout().AtualizarLinkPagamento(kPedido, reply), "OK");
    EXPECT_EQ(Pedido(), (std::vector<QString>{"lnk-1", "https://pag.test/a2", "", "E", "P"}));
    // The amount kept is the 60000 of the reply, although the request checked further down still
    // carries the 58850 computed from the items.
    EXPECT_EQ(Historicos().back(), (std::vector<QString>{"A", "60000", "1", "https://pag.test/a2", "2026-03-25 09:00:00",
                                                           "2026-03-10 09:00:00", "", ""}));

    service->Reply(200, R"({"id":"lnk-1","shortUrl":"https://pag.test/a2","price":60000,"expirationDate":"2026-03-25T09:00:00"})");
    ASSERT_EQ(TCieloCheckout().ConsultarLinkPagamento(kPedido, reply), "OK");
    EXPECT_EQ(reply, R"({"id":"lnk-1","shortUrl":"https://pag.test/a2","price":60000,"expirationDate":"2026-03-25T09:00:00"})");
    // Reading a link is recorded too: one row each for the create, the update and this read.
    EXPECT_EQ(Historicos().size(), 3u);

    service->Reply(204, "");
    ASSERT_EQ(TCieloCheckout().ExcluirLinkPagamento(kPedido, reply), "OK");
    // Deleting clears the link columns and sets the card state to "C", but leaves the order's own
    // state at "E". The history row for it has status 5 and neither an amount nor a link.
    EXPECT_EQ(Pedido(), (std::vector<QString>{"", "", "", "E", "C"}));
    EXPECT_EQ(Historicos().back(), (std::vector<QString>{"C", "", "5", "", "", "2026-03-10 09:00:00", "", ""}));

    const auto requests = service->Requests();
    ASSERT_EQ(requests.size(), 4);
    // The custom delimiter x is needed because the text contains a closing parenthesis followed by
    // a quote, after "(4711", which would end a plain raw string there.
    const QByteArray corpo = R"x({"Type":"Asset","name":"Pedido (4711)","description":")x" + kDescricao.toUtf8() + R"(",)";
    const QByteArray resto = R"("price":"58850","weight":"24500","shipping":{"type":"Free"},"SoftDescriptor":"Pedido4711"})";
    // Create and update share one body except for showDescription, which only the create carries.
    // Key order matters, since the bodies are compared as text.
    const struct { const char* metodo; const char* caminho; QByteArray corpo; } esperado[] = {
        {"POST", "/api/public/v1/products", corpo + R"("showDescription":"true",)" + resto},
        {"PUT", "/api/public/v1/products/lnk-1", corpo + resto},
        {"GET", "/api/public/v1/products/lnk-1", "{}"},
        {"DELETE", "/api/public/v1/products/lnk-1", "{}"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].method, esperado[i].metodo) << i;
        EXPECT_EQ(requests[i].path, esperado[i].caminho) << i;
        // The fake service does not read the body of a GET.
        if (requests[i].method != "GET") {
            EXPECT_EQ(QString::fromUtf8(requests[i].body), QString::fromUtf8(esperado[i].corpo)) << i;
        }
        EXPECT_EQ(requests[i].Header("Authorization"), kBearer) << i;
    }
    // One log row for each of the four calls, including the delete that was answered with an empty
    // body.
    EXPECT_EQ(Rows("select chave, situacao from korvel_mat.integracao_log order by id_integracao_log").size(), 4u);
}

TEST_F(Checkout, DeletingWithoutTheResourceSendsAndWritesNothing)
{
    Set("id_link = 'lnk-9', url_link = 'https://pag.test/z', situacao = 'E', cartao_situacao = 'P'");
    session->execute("delete from korvel_mat.integracao_recurso where nome_recurso = 'ExcluirLinkPagamento'");
    session->commit();
    QString reply;
    // The result is "OK" even though nothing was deleted at the provider, so the result alone
    // proves little here. The request count and the untouched order row carry the check.
    EXPECT_EQ(TCieloCheckout().ExcluirLinkPagamento(kPedido, reply), "OK");
    EXPECT_EQ(service->RequestCount(), 0);
    EXPECT_EQ(Pedido(), (std::vector<QString>{"lnk-9", "https://pag.test/z", "", "E", "P"}));
    EXPECT_EQ(Rows("select count(*) from korvel_ven.historico_transacao_cartao")[0][0], "0");
}

TEST_F(Checkout, RefusalsComeBeforeAnyRequest)
{
    struct Case { const char* what; QString sets; std::function<QString(TCieloCheckout&, QString&)> op; QString result; };
    // The cases run in order on the same order row and build on each other. The third puts back
    // charge kind 90, or it would stop at the refusal of the second, and the order number has to
    // stay empty until the last case sets it.
    const Case cases[] = {
        {"unknown order", "", [](TCieloCheckout& c, QString& r) { return c.CriarLinkPagamento("501", r); },
         "Pedido não foi encontrado, Verifique."},
        {"boleto charge kind", "id_especie_cobranca = 91", [](TCieloCheckout& c, QString& r) { return c.CriarLinkPagamento(kPedido, r); },
         "Espécie de Cobrança não configurada para Checkout Cielo, Verifique."},
        {"update without a link", "id_especie_cobranca = 90", [](TCieloCheckout& c, QString& r) { return c.AtualizarLinkPagamento(kPedido, r); },
         "ID Link Checkout Cielo não localizado, Verifique."},
        {"read by order number without one", "", [](TCieloCheckout& c, QString& r) { return c.ConsultarPagamentoCheckoutOrderNumber(kPedido, r); },
         "Order Number Link não gerado para o pedido, Verifique."},
        {"capture without an order number", "", [](TCieloCheckout& c, QString& r) { return c.CapturarTransacao(kPedido, r); },
         "Order Number Link não gerado para o pedido, Verifique."},
        {"void of a cancelled card", "order_number_link = 'ON-1', cartao_situacao = 'C'",
         [](TCieloCheckout& c, QString& r) { return c.CancelarTransacao(kPedido, r); },
         "A Transação já está cancelado no sistema Cielo, Verifique."},
    };
    for (const Case& c : cases) {
        // An empty text means that the row stays as the previous case left it. Passing it on would
        // produce an update without assignments, which is not valid SQL.
        if (!c.sets.isEmpty())
            Set(c.sets);
        TCieloCheckout checkout;
        QString reply;
        EXPECT_EQ(c.op(checkout, reply).toStdString(), c.result.toStdString()) << c.what;
    }
    // An invoice above the amount sent to the card.
    Set("cartao_situacao = 'A'");
    Historico(1, "A", 100);
    Titulo(1, 120);
    QString reply;
    EXPECT_EQ(TCieloCheckout().CapturarTransacao(kPedido, reply),
              "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.");
    // Checked once at the end, so it covers every refusal above.
    EXPECT_EQ(service->RequestCount(), 0);
}

// A link reply the customer could not pay through is a failure: the order stays as it was, and no
// history row or notification is written.
TEST_F(Checkout, ALinkReplyWithoutAnIdOrAWebLinkIsAFailure)
{
    // Every reply arrives with status 201, so the failure has to come from the content of the
    // body. A blank id counts as missing, and a link needs a web scheme and a host. The script
    // case uses the delimiter j because its text contains a parenthesis followed by a quote.
    const struct { const char* what; QByteArray reply; QString result; } cases[] = {
        {"no id", R"({"shortUrl":"https://pag.test/a1","price":58850})",
         "Retorno da API sem o id do link de pagamento. Por favor verifique."},
        {"blank id", R"({"id":"  ","shortUrl":"https://pag.test/a1","price":58850})",
         "Retorno da API sem o id do link de pagamento. Por favor verifique."},
        {"no link", R"({"id":"lnk-1","price":58850})",
         "Retorno da API sem um link de pagamento http(s) válido: \"\". Por favor verifique."},
        {"script link", R"j({"id":"lnk-1","shortUrl":"javascript:alert(1)","price":58850})j",
         "Retorno da API sem um link de pagamento http(s) válido: \"javascript:alert(1)\". Por favor verifique."},
        {"file link", R"({"id":"lnk-1","shortUrl":"file:///etc/passwd","price":58850})",
         "Retorno da API sem um link de pagamento http(s) válido: \"file:///etc/passwd\". Por favor verifique."},
        {"link without host", R"({"id":"lnk-1","shortUrl":"https://","price":58850})",
         "Retorno da API sem um link de pagamento http(s) válido: \"https://\". Por favor verifique."},
    };
    for (const auto& c : cases) {
        service->Reply(201, c.reply);
        QString reply;
        EXPECT_EQ(TCieloCheckout().CriarLinkPagamento(kPedido, reply).toStdString(), c.result.toStdString()) << c.what;
        // Checked inside the loop because the cases share one order: a link stored by one of them
        // would otherwise carry over into the next.
        EXPECT_EQ(Pedido(), (std::vector<QString>{"", "", "", "", ""})) << c.what;
    }
    // Unlike the refusals, these failures come after the call, so the service has seen one request
    // per case.
    EXPECT_EQ(service->RequestCount(), int(std::size(cases)));
    EXPECT_EQ(Rows("select count(*) from korvel_ven.historico_transacao_cartao")[0][0], "0");
    EXPECT_EQ(Rows("select count(*) from korvel.notificacao")[0][0], "0");
}

// A provider that echoes what it was sent, in whatever encoding, leaves no password or token in
// the result, the reply the caller gets or the console's log rows.
TEST_F(Checkout, CredentialsTheProviderEchoesAreScrubbedEverywhere)
{
    // A token with the characters each encoding writes differently.
    const QByteArray token = "tok/vig+nte&1";
    session->execute("update korvel_mat.integracao_api set token = 'tok/vig+nte&1'");
    session->commit();
    // The form in which the token request sends user and password, so an echo of it gives away the
    // password just as the plain text would.
    const QByteArray basic = QByteArray("cliente-7:s3gr3d0").toBase64();
    const struct { const char* what; int status; QByteArray body; } echoes[] = {
        {"raw", 500, R"({"message":"bearer tok/vig+nte&1 inválido"})"},
        {"percent", 400, "erro=tok%2Fvig%2Bnte%261"},
        {"percent, lower case", 400, "erro=tok%2fvig%2bnte%261"},
        {"base64", 401, "token " + token.toBase64()},
        {"html", 502, "<p>token tok/vig+nte&amp;1</p>"},
        {"json", 500, R"({"message":"token tok\/vig+nte&1"})"},
        {"json, html-safe", 500, R"({"message":"token tok/vig+nte\u00261"})"},
    };
    // Looks for pieces of the token rather than the whole, so a half-scrubbed text fails as well;
    // "vig%2" finds the percent forms. Those pieces are compared without regard to case, but the
    // base64 texts exactly, because case carries meaning there.
    const auto semSegredo = [&](const QString& texto) {
        for (const char* pedaco : {"tok/vig", "vig+nte", "vig%2", "s3gr3d0"})
            if (texto.contains(QString::fromLatin1(pedaco), Qt::CaseInsensitive))
                return false;
        return !texto.contains(QString::fromLatin1(token.toBase64())) && !texto.contains(QString::fromLatin1(basic));
    };
    for (const auto& c : echoes) {
        service->Reply(c.status, c.body);
        QString reply;
        const QString result = TCieloCheckout().CriarLinkPagamento(kPedido, reply);
        EXPECT_NE(result, "OK") << c.what;
        EXPECT_TRUE(semSegredo(result)) << c.what << ": " << result.toStdString();
        EXPECT_TRUE(semSegredo(reply)) << c.what << ": " << reply.toStdString();
    }
    // The token request sends the password: its echo is scrubbed from the failure too.
    session->execute("update korvel_mat.integracao_api set validade_token = null");
    session->commit();
    Set("id_link = 'lnk-1'");
    service->Reply(400, R"({"error":"cliente-7/s3gr3d0 recusado","auth":")" + basic + R"("})");
    QString reply;
    EXPECT_EQ(TCieloCheckout().ConsultarLinkPagamento(kPedido, reply), "Falha ao gerar novo token.");
    EXPECT_TRUE(semSegredo(reply)) << reply.toStdString();

    // Joins the sent text, the received text and the message of a log row, so that one check
    // covers all three.
    const Tabela logs = Rows("select nvl(json_envio, '-') || '|' || nvl(json_retorno, '-') || '|' || nvl(mensagem_retorno, '-')"
                             " from korvel_mat.integracao_log");
    // One row per echo and none for the last operation: the token request is not logged, and its
    // failure stopped the read before it was sent.
    ASSERT_EQ(logs.size(), std::size(echoes));
    for (const auto& row : logs)
        EXPECT_TRUE(semSegredo(row[0])) << row[0].toStdString();
}

// The token goes only over https (or to this machine): plain http to another address is refused
// before anything is sent, naming the API whose address to change.
TEST_F(Checkout, TheTokenIsNotSentOverPlainHttpToAnotherMachine)
{
    // This is the IPv4-mapped spelling of 127.0.0.1. It is not accepted as this machine's own
    // address, yet a request sent to it could still arrive here, which gives the count of zero
    // below its meaning.
    session->execute(QStringLiteral("update korvel_mat.integracao_api set url = 'http://[::ffff:127.0.0.1]:%1/api/public/'")
                         .arg(service->Port()));
    session->commit();
    QString reply;
    const QString result = TCieloCheckout().CriarLinkPagamento(kPedido, reply);
    EXPECT_TRUE(result.contains("não é https. Configure a URL da API CheckoutCartao (KORVEL_MAT.INTEGRACAO_API) com um endereço https."))
        << result.toStdString();
    EXPECT_EQ(service->RequestCount(), 0);
    EXPECT_EQ(Pedido(), (std::vector<QString>{"", "", "", "", ""}));
}

TEST_F(Checkout, ExpiredTokenIsFetchedAgainBeforeTheCall)
{
    // With both columns null the first operation has to fetch a token, so the replies are queued
    // in the order of the requests: first the token, then the link.
    session->execute("update korvel_mat.integracao_api set token = null, validade_token = null");
    session->commit();
    Set("id_link = 'lnk-1'");
    ui::FakeClock clock(EncodeDate(2026, 3, 10) + EncodeTime(10, 0, 0));
    const QByteArray link = R"({"id":"lnk-1","shortUrl":"https://pag.test/a","price":100})";
    // The lifetime comes as text here and as a number in the second token reply, and both have to
    // work. 10:00:00 plus 3600 seconds gives the 11:00:00 expected in the row.
    service->Reply(200, R"({"access_token":"tok-A","token_type":"bearer","expires_in":"3600"})");
    service->Reply(200, link);
    QString reply;
    ASSERT_EQ(TCieloCheckout().ConsultarLinkPagamento(kPedido, reply), "OK");
    EXPECT_EQ(Rows("select token, to_char(validade_token, 'YYYY-MM-DD HH24:MI:SS') from korvel_mat.integracao_api"),
              (Tabela{{"tok-A", "2026-03-10 11:00:00"}}));

    // Still valid a second before, expired at the very instant.
    clock.Set(EncodeDate(2026, 3, 10) + EncodeTime(10, 59, 59));
    service->Reply(200, link);
    ASSERT_EQ(TCieloCheckout().ConsultarLinkPagamento(kPedido, reply), "OK");
    // The validity is an exclusive end: at 11:00:00 sharp the token is already expired. The new
    // one lasts 60 seconds, hence 11:01:00 in the row afterwards.
    clock.Set(EncodeDate(2026, 3, 10) + EncodeTime(11, 0, 0));
    service->Reply(200, R"({"access_token":"tok-B","token_type":"bearer","expires_in":60})");
    service->Reply(200, link);
    ASSERT_EQ(TCieloCheckout().ConsultarLinkPagamento(kPedido, reply), "OK");

    const auto r = service->Requests();
    // The five are token, read, read, token, read. Numbers 1 and 2 share tok-A, and number 4 uses
    // the renewed token.
    ASSERT_EQ(r.size(), 5);
    const QByteArray basic = "Basic " + QByteArray("cliente-7:s3gr3d0").toBase64();
    EXPECT_EQ(r[0].method, "POST");
    EXPECT_EQ(r[0].path, "/api/public/v2/token");
    EXPECT_EQ(r[0].Header("Authorization"), basic);
    EXPECT_EQ(r[1].Header("Authorization"), "Bearer tok-A");
    EXPECT_EQ(r[2].Header("Authorization"), "Bearer tok-A");
    EXPECT_EQ(r[3].path, "/api/public/v2/token");
    EXPECT_EQ(r[4].Header("Authorization"), "Bearer tok-B");
    EXPECT_EQ(Rows("select token, to_char(validade_token, 'YYYY-MM-DD HH24:MI:SS') from korvel_mat.integracao_api"),
              (Tabela{{"tok-B", "2026-03-10 11:01:00"}}));
    // The token request leaves no log row.
    EXPECT_EQ(LogCount(), 3);

    // A refused token request stops the operation.
    clock.Set(EncodeDate(2026, 3, 11) + EncodeTime(0, 0, 0));
    service->Reply(401, R"({"error":"invalid_client"})");
    EXPECT_EQ(TCieloCheckout().ConsultarLinkPagamento(kPedido, reply), "Falha ao gerar novo token.");
    // The sixth request is the refused token request; the read that should have followed was not
    // sent.
    EXPECT_EQ(service->RequestCount(), 6);
}

TEST_F(Checkout, CaptureCoversTheInvoicedAmount)
{
    // State "A" with an authorised amount of 150 is the starting point. The invoices below decide
    // how much of it is captured.
    Set("order_number_link = 'ON-77', cartao_situacao = 'A'");
    Historico(1, "F", 150);
    struct Case { const char* what; double titulo; QByteArray reply; QString result; QString path; QString target;
                  std::vector<QString> historico; };
    // The cases depend on their order. The first invoices 120 of the 150, so 12000 cents are
    // requested; the second adds no invoice and still asks for 12000, because the first one
    // remains. The path leaves out the query, while the target includes it.
    const Case cases[] = {
        {"part of the amount", 120, R"({"status":2})", "OK", "/api/public/v2/orders/ON-77/capture",
         "/api/public/v2/orders/ON-77/capture?amount=12000", {"V", "12000", "2", "", "", "", "", ""}},
        {"still processing", 0, R"({"status":1})", "Erro ao capturar a transação: Transação em processamento",
         "/api/public/v2/orders/ON-77/capture", "/api/public/v2/orders/ON-77/capture?amount=12000", {}},
    };
    int titulo = 1;
    for (const Case& c : cases) {
        if (c.titulo > 0)
            Titulo(titulo++, c.titulo);
        // Rows pile up over the cases, so each one is judged by how many it adds. A reply of
        // status 1 means still pending and must add none.
        const size_t antes = Historicos().size();
        service->Reply(200, c.reply);
        QString reply;
        EXPECT_EQ(TCieloCheckout().CapturarTransacao(kPedido, reply), c.result) << c.what;
        const auto r = service->Requests().back();
        EXPECT_EQ(r.method, "PUT") << c.what;
        EXPECT_EQ(r.path, c.path) << c.what;
        EXPECT_EQ(r.target, c.target) << c.what;
        auto h = Historicos();
        if (c.historico.empty()) {
            EXPECT_EQ(h.size(), antes) << c.what;
        } else {
            ASSERT_EQ(h.size(), antes + 1) << c.what;
            h.back()[5] = "";  // the event is the moment of writing
            EXPECT_EQ(h.back(), c.historico) << c.what;
        }
    }
    // A successful capture does not change the card state, which is why the second case could try
    // again.
    EXPECT_EQ(Pedido()[4], "A");
}

TEST_F(Checkout, CaptureOfTheWholeAmountAndVoid)
{
    Set("order_number_link = 'ON-78', cartao_situacao = 'A'");
    // No invoice is entered in this test, so the capture covers the full 150 and the request
    // carries no amount. The status may come as text, as here, or as a number.
    Historico(1, "F", 150);
    QString reply;
    service->Reply(200, R"({"status":"2"})");
    ASSERT_EQ(TCieloCheckout().CapturarTransacao(kPedido, reply), "OK");
    EXPECT_EQ(service->Requests().back().target, "/api/public/v2/orders/ON-78/capture");

    service->Reply(200, R"({"status":5})");
    ASSERT_EQ(TCieloCheckout().CancelarTransacao(kPedido, reply), "OK");
    EXPECT_EQ(service->Requests().back().target, "/api/public/v2/orders/ON-78/void");
    EXPECT_EQ(Pedido()[4], "C");
    auto h = Historicos();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ((std::vector<QString>{h[0][0], h[0][1], h[0][2], h[1][0], h[1][1], h[1][2]}),
              (std::vector<QString>{"V", "15000", "2", "C", "15000", "5"}));

    // The refusal rests on the state "C" written by the first void, and the unchanged count shows
    // that the provider was not asked again.
    EXPECT_EQ(TCieloCheckout().CancelarTransacao(kPedido, reply), "A Transação já está cancelado no sistema Cielo, Verifique.");
    EXPECT_EQ(service->RequestCount(), 2);
}

TEST_F(Checkout, PaymentReadByOrderNumber)
{
    Set("order_number_link = 'ON-5'");
    QString reply;
    // The dates are chosen to tell the columns apart. The event is the creation on 28 February;
    // the authorisation runs fifteen days from the finish on 1 March, giving 16 March at 10:00.
    // Counted from the creation it would be 14 March. The amount comes from the cart item.
    service->Reply(200, R"({"cart":{"items":[{"unitPrice":58850}]},"payment":{"createdDate":"2024-02-28T08:15:00",)"
                        R"("finishedDate":"2024-03-01T10:00:00","status":"Authorized","authorizationCode":"A1B2","brand":"Visa"}})");
    ASSERT_EQ(TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(kPedido, reply), "OK");
    EXPECT_EQ(service->Requests().back().path, "/api/public/v2/orders/ON-5");
    // An order without a card state takes the new one.
    EXPECT_EQ(Pedido()[4], "A");
    EXPECT_EQ(Historicos(), (Tabela{{"F", "58850", "7", "", "2024-03-16 10:00:00", "2024-02-28 08:15:00", "Visa", "A1B2"}}));

    service->Reply(200, R"({"cart":{"items":[{"unitPrice":1}]},"payment":{"createdDate":"2024-02-28T08:15:00",)"
                        R"("finishedDate":"2024-03-01T10:00:00","status":"PENDING"}})");
    ASSERT_EQ(TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(kPedido, reply), "OK");
    // A pending payment is a successful read but adds no history, so the row from the authorised
    // reply is still the only one.
    EXPECT_EQ(Historicos().size(), 1u);
}

TEST_F(Checkout, LinkPaymentsSwitchReplicationOffOnEveryPath)
{
    // An old order number is set beforehand, so the test can tell a kept value from a replaced one
    // in each phase.
    Set("id_link = 'lnk-3', order_number_link = 'ON-OLD', situacao = 'E', cartao_situacao = 'P'");
    // The link's authorisation ran out long ago: a 404 without a body reads as an expired payment.
    Historico(1, "A", 588.5, Variant::FromDate(EncodeDate(2020, 1, 1)));
    service->Reply(404, "");
    QString reply;
    ASSERT_EQ(TCieloCheckout().ConsultarPagamentoIDLink(kPedido, reply), "OK");
    EXPECT_EQ(service->Requests().back().path, "/api/public/v1/products/lnk-3/payments");
    EXPECT_EQ(Pedido(), (std::vector<QString>{"lnk-3", "", "ON-OLD", "C", "C"}));
    auto h = Historicos();
    ASSERT_EQ(h.size(), 1u);
    // The expired payment is recorded as a cancellation with amount zero and status 4, the code
    // for "EXPIRED". The seeded authorisation is not listed, because of its high id.
    EXPECT_EQ((std::vector<QString>{h[0][0], h[0][1], h[0][2]}), (std::vector<QString>{"C", "0", "4"}));
    EXPECT_EQ(Rows("select situacao, json_retorno from korvel_mat.integracao_log"),
              (Tabela{{"Integração Pendente (Cliente)", ""}}));
    EXPECT_EQ(replicacao, (std::vector<QString>{"on", "off"}));

    // A write that fails inside the block still switches replication off, and changes nothing.
    replicacao.clear();
    // The first phase cancelled the order, so the open state is put back. The same values are
    // expected again after the failed write, which shows that the order update was undone together
    // with the history row.
    Set("situacao = 'E', cartao_situacao = 'P'");
    // The next history id is taken already.
    Insert("KORVEL_VEN.HISTORICO_TRANSACAO_CARTAO", {{"ID_HISTORICO_TRANSACAO_CARTAO", 2}, {"SEQUENCIAL_PEDIDO", 501}, {"OPERACAO", "A"}});
    session->commit();
    service->Reply(200, R"({"orders":[{"orderNumber":"ON-X","payment":{"createdDate":"2026-03-10T09:00:00","status":"PAID","price":58850}}]})");
    EXPECT_NE(TCieloCheckout().ConsultarPagamentoIDLink(kPedido, reply), "OK");
    EXPECT_EQ(replicacao, (std::vector<QString>{"on", "off"}));
    EXPECT_EQ(Pedido(), (std::vector<QString>{"lnk-3", "", "ON-OLD", "E", "P"}));
    EXPECT_EQ(Historicos().size(), 1u);

    // A paid link records the provider's order number.
    replicacao.clear();
    service->Reply(200, R"({"orders":[{"orderNumber":"ON-NEW","payment":{"createdDate":"2026-03-10T09:00:00","status":"PAID","price":58850}}]})");
    ASSERT_EQ(TCieloCheckout().ConsultarPagamentoIDLink(kPedido, reply), "OK");
    EXPECT_EQ(Pedido(), (std::vector<QString>{"lnk-3", "", "ON-NEW", "A", "A"}));
    EXPECT_EQ(Historicos().back()[0], "P");
    // The event time is the payment's creation date from the reply, not the moment of writing.
    EXPECT_EQ(Historicos().back()[5], "2026-03-10 09:00:00");
    EXPECT_EQ(replicacao, (std::vector<QString>{"on", "off"}));
}

// Needs no fixture, as the function depends on its argument alone. Case is ignored, Portuguese and
// English words share codes, and a word it does not know, such as "CAPTURED", gives 0 just like an
// empty one.
TEST(CheckoutStatus, WordsGiveTheirCodes)
{
    const std::pair<const char*, int> cases[] = {
        {"pending", 1}, {"PENDENTE", 1}, {"Paid", 2}, {"NEGADO", 3}, {"denied", 3}, {"EXPIRED", 4}, {"voided", 5},
        {"Anulado", 5}, {"Canceled", 5}, {"não finalizado", 6}, {"NOT FINISHED", 6}, {"authorized", 7},
        {"CHARGEBACK", 8}, {"CAPTURED", 0}, {"", 0}};
    for (const auto& [palavra, codigo] : cases)
        EXPECT_EQ(RetornaStatusCielo(QString::fromUtf8(palavra)), codigo) << palavra;
}

} // namespace

namespace {

using TolvexCheckout::API::Conn::TAutenticacao;
using TolvexCheckout::API::Conn::TTolvexCheckoutConn;

TEST_F(Checkout, ConnectionJudgesTheStatusAndLogsTheCall)
{
    // An empty path means that no request is expected. The loop then queues no reply, checks that
    // the request count stands still and looks for the error in the reply as well.
    struct Case {
        const char* what;
        QString api;
        int status;
        QByteArray body;
        bool dataVigente;
        QString parametro;
        QString result;
        int statusOut;
        QString path;
        int logs;  // log rows written by the call
    };
    const QString erroUrl = QString::fromUtf8(R"({"errorCode":"404","status":"Erro","message":"URL API não informado."})");
    // 299 and 300 mark the edge between success and failure. An empty 404 reads as an expired
    // payment only when the authorisation is no longer valid; with dataVigente true, or with any
    // body, the same status is an error. An API without a row reports 500 although nothing was
    // sent.
    const Case cases[] = {
        {"API without a row", "8", 0, "", false, "", erroUrl, 500, "", 0},
        {"299 succeeds", "7", 299, R"({"a":1})", false, "x1", "OK", 299, "/api/public/v1/products/x1", 1},
        {"300 fails", "7", 300, "movido", false, "x1", R"({"errorCode":"404","status":"Erro","message":"Erro ao executar movido"})",
         300, "/api/public/v1/products/x1", 1},
        {"expired payment", "7", 404, "", false, "", "OK", 404, "/api/public/v1/products", 1},
        {"404 of a valid authorisation", "7", 404, "", true, "", R"({"errorCode":"404","status":"Erro","message":"Erro ao executar "})",
         404, "/api/public/v1/products", 1},
        {"404 with a body", "7", 404, "nada", false, "", R"({"errorCode":"404","status":"Erro","message":"Erro ao executar nada"})",
         404, "/api/public/v1/products", 1},
    };
    for (const Case& c : cases) {
        // Queueing a reply for a case that sends nothing would leave it waiting, and the next case
        // would receive it.
        if (!c.path.isEmpty())
            service->Reply(c.status, c.body);
        const int antes = LogCount();
        const int pedidos = service->RequestCount();
        TTolvexCheckoutConn conn;
        int status = 0;
        QString reply;
        const QString result = conn.RequestJson(c.api, "G", "v1/products", "ConsultarLinkPagamento", "500", {}, c.parametro,
                                                status, reply, "G", TAutenticacao::OAUTH2, true, c.dataVigente);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(status, c.statusOut) << c.what;
        EXPECT_EQ(LogCount() - antes, c.logs) << c.what;
        if (c.path.isEmpty()) {
            EXPECT_EQ(service->RequestCount(), pedidos) << c.what;
            EXPECT_EQ(reply, erroUrl) << c.what;
            continue;
        }
        EXPECT_EQ(service->Requests().back().path, c.path) << c.what;
        if (QString(c.what) == "expired payment") {
            // The provider sent no body, so this one is built by the connection. Its creation date
            // varies, so just the start, the empty order number and the end are compared. The log
            // keeps what really arrived, which is nothing.
            EXPECT_TRUE(reply.startsWith(R"({"$id":"1","productId":"","createdDate":")")) << reply.toStdString();
            EXPECT_TRUE(reply.contains(R"("orderNumber":"")")) << reply.toStdString();
            EXPECT_TRUE(reply.endsWith(R"(Z","status":"EXPIRED"}}]})")) << reply.toStdString();
            EXPECT_EQ(Rows("select situacao, json_retorno from korvel_mat.integracao_log order by id_integracao_log desc")[0],
                      (std::vector<QString>{"Integração Pendente (Cliente)", ""}));
        }
    }
}

// The provider's order number is one segment of the path, whatever characters it has.
TEST_F(Checkout, PathParameterIsEscaped)
{
    // Each character would change the address if sent as it is: the slash would add a segment and
    // the "#" would begin a fragment. Expected are %20, %2F and %23.
    Set("order_number_link = 'ORD 1/x#y'");
    QString reply;
    service->Reply(200, R"({"payment":{"status":"PENDING"}})");
    TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(kPedido, reply);
    ASSERT_EQ(service->RequestCount(), 1);
    EXPECT_EQ(service->Requests()[0].target, "/api/public/v2/orders/ORD%201%2Fx%23y");
}

// A provider that does not answer within the configured time ends the call with the reason.
TEST_F(Checkout, TransportFailureGivesItsReasonWithinTheConfiguredTime)
{
    test::CannedReply lenta;
    lenta.status = 200;
    lenta.body = R"({"a":1})";
    // The reply takes 1500 ms against a limit of 300 ms, so the call has to give up long before
    // the answer comes.
    lenta.delayMs = 1500;
    service->Reply(lenta);
    // Set around the constructor alone, which shows that the limit is read when the connection is
    // created and not at the time of the call. Removing it at once keeps it away from the other
    // tests.
    setenv("KORVEL_CHECKOUT_TIMEOUT_MS", "300", 1);
    TTolvexCheckoutConn conn;
    unsetenv("KORVEL_CHECKOUT_TIMEOUT_MS");
    int status = 0;
    QString reply;
    QElapsedTimer relogio;
    relogio.start();
    const QString result = conn.RequestJson("7", "G", "v1/products", "ConsultarLinkPagamento", "500", {}, "x1", status, reply,
                                            "G", TAutenticacao::OAUTH2, false, false);
    // Lies well above the 300 ms limit, to allow for a slow machine, but below the 1500 ms delay,
    // so a call that waited for the answer would fail here.
    EXPECT_LT(relogio.elapsed(), 1200);
    EXPECT_EQ(result, R"({"errorCode":"404","status":"Erro","message":"Erro ao executar Read timed out. Endereço: )" + service->BaseUrl() +
                          R"(/api/public/v1/products/x1"})");
}

} // namespace
