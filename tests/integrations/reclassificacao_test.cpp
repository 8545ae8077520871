// The reclassification web hook of a saved invoice and of an undone romaneio billing: the message
// the service receives, what the caller gets back, and the log rows that outlive the host's
// transaction.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"

#include "framework/core/U_Datamodule_Library.h"
#include "integrations/Webhooks.API.Reclassificacao.h"
#include "platform/core/datetime.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/dispatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace korvel;
using Webhooks::API::Reclassificacao::TReclassificacao;

namespace {

// Builds a fresh TReclassificacao for each call, so two posts in one test share nothing through
// the object. The letter picks the operation: "I" goes out as insert, "U" as update, "D" as
// delete. The type shows in the header's documento: "NF" with id 501 gives NE501, "FAT" with 77
// gives ROM77, "OP" with 40 gives OP40 and "EP" with 50 gives EP50.
QString post(const QString& id, const QString& letra, const QString& tipo, const QString& flag = "N")
{
    TReclassificacao r;
    return r.Post_Reclassificacao(id, letra, tipo, flag);
}

// Uses EXPECT because an ASSERT cannot return from a function that has a result. After a syntax
// error the caller gets an empty object and its own comparisons fail as well, with the raw body
// already in the output.
QJsonObject parse(const QByteArray& body)
{
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(body, &erro);
    EXPECT_EQ(erro.error, QJsonParseError::NoError) << body.constData();
    return d.object();
}

// Member names of an object in the order the text gives them (top level only).
QStringList memberOrder(const QByteArray& body, const QStringList& names)
{
    // The order has to come from the raw bytes, since QJsonObject keeps its keys sorted and loses
    // the order of the text. The search looks for the quoted name directly followed by a colon, so
    // it relies on compact JSON, and it takes the first occurrence: "documento" also exists inside
    // "dados", but the outer one comes earlier.
    QList<QPair<qsizetype, QString>> pos;
    for (const QString& n : names)
        pos.append({body.indexOf(("\"" + n + "\":").toUtf8()), n});
    // Pairs compare by position first. A name that is not found has position -1 and sorts to the
    // front, so the order alone does not prove that a member is present; ExpectMessage checks
    // presence through the member counts and values.
    std::sort(pos.begin(), pos.end());
    QStringList order;
    for (const auto& p : pos)
        order << p.second;
    return order;
}

// Seeds linked rows for the two sources, invoice and romaneio, and compares a received body with
// an expected header and item list. The product P-BOI is the whole and P-DIA, P-TRA and P-COS are
// its parts, so a message describes a change between P-BOI and those parts.
class Reclassificacao : public test::WebhookFixture {
protected:
    // Leaves the rows uncommitted: SeedInvoice and SeedRomaneio commit after adding their own, and
    // a test that calls this directly has to commit itself.
    void SeedProducts()
    {
        Insert("KORVEL_FIS.TIPO_ITEM_EFD", {{"ID_TIPO_ITEM_EFD", 4}, {"CODIGO", "04"}, {"DESCRICAO", "Produto Acabado"}});
        // Only material 3001 gets a null EFD item type. Its product P-MIU is therefore the one
        // that the tests use for goods that must not be sent.
        const std::pair<int, const char*> materiais[] = {{1001, "Boi gordo"}, {2001, "Dianteiro"}, {2002, "Traseiro"}, {2003, "Costela"}, {3001, "Miúdos"}};
        for (const auto& m : materiais)
            Insert("KORVEL_MAT.MATERIAL", {{"CODIGO_MATERIAL", m.first}, {"NOME", m.second}, {"ID_TIPO_ITEM_EFD", m.first == 3001 ? Variant() : Variant(4)}});
        struct P { const char* codigo; int material; int romaneio; Variant apuracao; };
        // The last two columns vary on purpose. P-COS alone has ROMANEIO_COMPOSICAO 1, and
        // APURACAO_QUANTIDADE_EXPEDIDA is 0, null or 1, so the quantities expected for an invoice
        // come out differently for P-DIA, P-TRA and P-COS.
        const P produtos[] = {{"P-BOI", 1001, 0, 0}, {"P-DIA", 2001, 0, Variant()}, {"P-TRA", 2002, 0, 1}, {"P-COS", 2003, 1, 1}, {"P-MIU", 3001, 0, 0}};
        for (const P& p : produtos)
            Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", p.codigo}, {"CODIGO_MATERIAL", p.material},
                                          {"ROMANEIO_COMPOSICAO", p.romaneio}, {"APURACAO_QUANTIDADE_EXPEDIDA", p.apuracao}});
        struct C { int id; const char* pai; const char* filho; double qtd; };
        // QUANTIDADE 4 of P-COS reappears as the quantity expected in the invoice message. P-MIU
        // is no part of P-BOI, so it has no row here.
        const C composicoes[] = {{1, "P-BOI", "P-DIA", 2}, {2, "P-BOI", "P-TRA", 2}, {3, "P-BOI", "P-COS", 4}};
        for (const C& c : composicoes)
            Insert("KORVEL_VEN.PRODUTO_COMPOSICAO", {{"ID_PRODUTO_COMPOSICAO", c.id}, {"CODIGO_PRODUTO_PAI", c.pai},
                                                     {"CODIGO_PRODUTO_FILHO", c.filho}, {"QUANTIDADE", c.qtd}});
    }

    // Invoice 501 (number 8812, series 1, supplier 10) with the parent's material among its items,
    // and the reception of its products.
    void SeedInvoice(bool withReception = true)
    {
        SeedProducts();
        // The supplier's code is 10 but its ID_ENTIDADE is 31, and receptions carry the latter.
        // Matching an invoice to its reception therefore has to go through this row.
        Insert("KORVEL_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 10}, {"ID_ENTIDADE", 31}, {"RAZAO_SOCIAL", "Fazenda Boa Vista"}});
        // EncodeDate gives whole days and EncodeTime a fraction of a day, so their sum is one
        // timestamp, expected in the message as "2026-03-05 14:20:00".
        Insert("KORVEL_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 501}, {"CODIGO_EMPRESA", 1}, {"NOTA_ENTRADA", 8812},
                                           {"SERIE", "1"}, {"CODIGO_FORNECEDOR", 10},
                                           {"DATA_ENTRADA", Variant::FromDate(EncodeDate(2026, 3, 5) + EncodeTime(14, 20, 0))}, {"SITUACAO", "A"}});
        Insert("KORVEL_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 5011}, {"SEQUENCIAL_NOTA_ENTRADA", 501}, {"CODIGO_MATERIAL", 1001}, {"QUANTIDADE", 3}});
        // Another supplier's reception with the same number and series is not this invoice's.
        Insert("KORVEL_VEN.RECEPCAO_PRODUTO", {{"ID_RECEPCAO_PRODUTO", 2}, {"CODIGO_EMPRESA", 1}, {"NUMERO_NOTA_ENTRADA", 8812}, {"SERIE", "1"}, {"ID_ENTIDADE", 99}});
        // The weight of 500 makes a wrong match visible: P-DIA would weigh 699.75 instead of
        // 199.75.
        Insert("KORVEL_VEN.ITEM_RECEPCAO_PRODUTO", {{"ID_ITEM_RECEPCAO_PRODUTO", 20}, {"ID_RECEPCAO_PRODUTO", 2}, {"CODIGO_PRODUTO", "P-DIA"}, {"CODIGO_ALMOXARIFADO", 3}, {"PESO", 500}});
        // Without the reception a test can insert its own under the same id 1, with just the
        // products it needs.
        if (withReception) {
            Insert("KORVEL_VEN.RECEPCAO_PRODUTO", {{"ID_RECEPCAO_PRODUTO", 1}, {"CODIGO_EMPRESA", 1}, {"NUMERO_NOTA_ENTRADA", 8812}, {"SERIE", "1"}, {"ID_ENTIDADE", 31}});
            struct I { int id; const char* produto; int almox; Variant qtd; double peso; };
            // Rows 1 and 2 share a product and a warehouse and must merge into one item, as must
            // rows 3 and 4, where the second quantity is 0. Row 6 is P-BOI itself and row 7 is
            // P-MIU; neither may appear in the message.
            const I itens[] = {{1, "P-DIA", 3, 1, 101.5}, {2, "P-DIA", 3, 5, 98.25}, {3, "P-TRA", 3, 2, 120},
                               {4, "P-TRA", 3, 0, 60}, {5, "P-COS", 4, 9, 30}, {6, "P-BOI", 3, 1, 450}, {7, "P-MIU", 3, 1, 12}};
            for (const I& i : itens)
                Insert("KORVEL_VEN.ITEM_RECEPCAO_PRODUTO", {{"ID_ITEM_RECEPCAO_PRODUTO", i.id}, {"ID_RECEPCAO_PRODUTO", 1}, {"CODIGO_PRODUTO", i.produto},
                                                            {"CODIGO_ALMOXARIFADO", i.almox}, {"QUANTIDADE", i.qtd}, {"PESO", i.peso}});
        }
        // Commits so that other connections, such as the host's Database1, can see the rows.
        session->commit();
    }

    // Romaneio 77 with two orders shipped from batches of entry movements.
    void SeedRomaneio()
    {
        SeedProducts();
        struct Pd { int seq; int empresa; TDateTime emissao; };
        // Order 9001 is inserted second but has the lower number and the earlier date, and it
        // belongs to company 2. The header must show that company and 09:15:30, so taking the
        // first inserted row would fail.
        const Pd pedidos[] = {{9002, 1, EncodeDate(2026, 4, 2)}, {9001, 2, EncodeDate(2026, 4, 1) + EncodeTime(9, 15, 30)}};
        for (const Pd& p : pedidos)
            Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", p.seq}, {"CODIGO_EMPRESA", p.empresa},
                                         {"DATA_EMISSAO", Variant::FromDate(p.emissao)}, {"SEQUENCIAL_ROMANEIO", 77}});
        // The order items point to this movement through SEQ_CONTA_CORRENTE_ENTRADA, and its
        // product, P-BOI, becomes the destination of the shipped batches.
        Insert("KORVEL_VEN.CONTA_CORRENTE_PRODUTO", {{"SEQUENCIAL_CONTA_CORRENTE", 1}, {"CODIGO_PRODUTO", "P-BOI"}, {"OPERACAO", "E"}});
        Insert("KORVEL_VEN.CONTA_CORRENTE_PRODUTO", {{"SEQUENCIAL_CONTA_CORRENTE", 2}, {"CODIGO_PRODUTO", "P-MIU"}, {"OPERACAO", "E"}});
        Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 1}, {"SEQUENCIAL_PEDIDO", 9001}, {"CODIGO_PRODUTO", "P-BOI"}, {"SEQ_CONTA_CORRENTE_ENTRADA", 1}});
        Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 2}, {"SEQUENCIAL_PEDIDO", 9002}, {"CODIGO_PRODUTO", "P-BOI"}, {"SEQ_CONTA_CORRENTE_ENTRADA", 1}});
        // The entry movement of a material without an EFD item type does not count.
        Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 3}, {"SEQUENCIAL_PEDIDO", 9002}, {"CODIGO_PRODUTO", "P-MIU"}, {"SEQ_CONTA_CORRENTE_ENTRADA", 2}});
        struct L { int id; int item; const char* produto; int almox; double peso; };
        // Batches 1 and 2 merge into P-DIA with 80 + 82.5 = 162.5 and quantity 2, and batch 3
        // gives P-TRA with 90 and quantity 1. Batch 4 is P-BOI turned into P-BOI and is left out.
        // Batch 5 hangs on item 3, whose entry movement is of P-MIU, and is left out too.
        const L lotes[] = {{1, 1, "P-DIA", 5, 80}, {2, 1, "P-DIA", 5, 82.5}, {3, 2, "P-TRA", 5, 90}, {4, 2, "P-BOI", 5, 400}, {5, 3, "P-DIA", 5, 7}};
        for (const L& l : lotes)
            Insert("KORVEL_VEN.ITEM_PEDIDO_LOTE", {{"ID_ITEM_PEDIDO_LOTE", l.id}, {"SEQUENCIAL_ITEM_PEDIDO", l.item}, {"CODIGO_PRODUTO", l.produto},
                                                   {"CODIGO_ALMOXARIFADO", l.almox}, {"PESO", l.peso}});
        session->commit();
    }

    // Origin and destination share one warehouse in each expected item, and both address ids are a
    // single space, not an empty text or null. Product codes are texts even when they are material
    // numbers such as "1001".
    QJsonObject item(const char* origem, int almox, const char* destino, double qtd, double peso)
    {
        return QJsonObject{{"codigo_produto_origem", origem}, {"codigo_almoxarifado_origem", almox}, {"id_endereco_origem", " "},
                           {"codigo_produto_destino", destino}, {"codigo_almoxarifado_destino", almox}, {"id_endereco_destino", " "},
                           {"quantidade", qtd}, {"peso", peso}};
    }

    // The members of the message, one by one, and their order.
    void ExpectMessage(const QByteArray& body, const QString& operacao, qint64 id, const QJsonObject& cabecalho, const QJsonArray& itens)
    {
        // The checks are exact in both directions: the member counts catch anything extra, and the
        // value comparisons catch anything missing or different.
        const QJsonObject m = parse(body);
        EXPECT_EQ(m.keys().size(), 4) << body.constData();
        EXPECT_EQ(m.value("documento"), QJsonValue("Reclassificacao"));
        EXPECT_EQ(m.value("operacao"), QJsonValue(operacao));
        // Qt reports a JSON number of whatever kind as a double, so isDouble is the test for
        // "number" here, and toInteger then reads it as a 64-bit integer.
        EXPECT_TRUE(m.value("id_integracao").isDouble()) << "a number, not a text";
        EXPECT_EQ(m.value("id_integracao").toInteger(), id);
        EXPECT_EQ(memberOrder(body, {"documento", "operacao", "id_integracao", "dados"}),
                  (QStringList{"documento", "operacao", "id_integracao", "dados"}));
        const QJsonObject dados = m.value("dados").toObject();
        // The one member beyond the expected header is "itens".
        EXPECT_EQ(dados.keys().size(), cabecalho.keys().size() + 1) << body.constData();
        for (const QString& k : cabecalho.keys())
            EXPECT_EQ(dados.value(k), cabecalho.value(k)) << k.toStdString() << " in " << body.constData();
        const QJsonArray recebidos = dados.value("itens").toArray();
        // An ASSERT, because the loop below indexes both arrays with the same counter. It leaves
        // this method only; the calling test goes on.
        ASSERT_EQ(recebidos.size(), itens.size()) << body.constData();
        // Items are compared by position, so the order in which they are sent is part of what is
        // expected.
        for (int i = 0; i < itens.size(); ++i) {
            const QJsonObject esperado = itens[i].toObject(), recebido = recebidos[i].toObject();
            // keys() comes back sorted, so this compares the set of members and says nothing about
            // their order in the text.
            EXPECT_EQ(recebido.keys(), esperado.keys()) << i;
            for (const QString& k : esperado.keys())
                EXPECT_EQ(recebido.value(k), esperado.value(k)) << "item " << i << " " << k.toStdString();
        }
        // Cuts the body at "itens" so that header members cannot be found. The search takes first
        // occurrences, so it is the first item whose member order is checked.
        EXPECT_EQ(memberOrder(body.mid(body.indexOf("\"itens\"")), {"codigo_produto_origem", "codigo_almoxarifado_origem", "id_endereco_origem",
                                                                    "codigo_produto_destino", "codigo_almoxarifado_destino", "id_endereco_destino",
                                                                    "quantidade", "peso"}),
                  (QStringList{"codigo_produto_origem", "codigo_almoxarifado_origem", "id_endereco_origem", "codigo_produto_destino",
                               "codigo_almoxarifado_destino", "id_endereco_destino", "quantidade", "peso"}));
    }
};

TEST_F(Reclassificacao, SavedInvoiceReachesTheServiceAsItsReclassification)
{
    SeedConsole(Url());
    SeedInvoice();
    service->Reply(200, R"({"status":"OK","message":"Reclassificação registrada"})");
    EXPECT_EQ(post("501", "I", "NF"), "OK");
    ASSERT_EQ(service->RequestCount(), 1);
    const auto r = service->Requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/webhooks/" + test::kServico);
    // P-DIA weighs 101.5 + 98.25 = 199.75 with quantity 2, the number of its rows, although their
    // quantities are 1 and 5. P-TRA weighs 120 + 60 = 180 with quantity 3, from 2 and a 0 that
    // adds one. P-COS has 9 in its row yet is expected with 4, the quantity of its composition.
    // Destinations are the material codes, not the product codes.
    ExpectMessage(r.body, "insert", 501,
                  QJsonObject{{"codigo_empresa", 1}, {"data", "2026-03-05 14:20:00"}, {"documento", "NE501"}},
                  QJsonArray{item("1001", 3, "2001", 2, 199.75), item("1001", 3, "2002", 3, 180), item("1001", 4, "2003", 4, 30)});
    // A success leaves exactly one log row, already settled, and its json_envio must be the text
    // the service received, unchanged.
    EXPECT_EQ(Rows("select identificador, chave, situacao, resolve_integracao, json_envio from korvel_mat.integracao_log"),
              (std::vector<std::vector<QString>>{{"INCLUSÃO", "501", "Integração Concluida", "0", QString::fromUtf8(r.body)}}));
    EXPECT_EQ(Rows("select ultima_mensagem from korvel_mat.integracao_recurso"), (std::vector<std::vector<QString>>{{"Integração OK"}}));
}

TEST_F(Reclassificacao, RefusalReachesTheCallerWithItsText)
{
    SeedConsole(Url());
    SeedInvoice();
    // The refusal comes with HTTP 200, so the outcome has to be read from "status" in the body and
    // not from the HTTP code.
    service->Reply(200, R"({"status":"Erro","message":"Produto 2003 sem cadastro no destino"})");
    EXPECT_EQ(post("501", "I", "NF"), "Produto 2003 sem cadastro no destino");
    // A refusal leaves two rows where a success leaves one: the finished exchange, and a pending
    // row whose resolve_integracao of 1 marks it as still to be settled.
    EXPECT_EQ(Rows("select situacao, resolve_integracao from korvel_mat.integracao_log order by id_integracao_log"),
              (std::vector<std::vector<QString>>{{"Integração Concluida", "0"}, {"Integração Pendente (Cliente)", "1"}}));
    // An HTTP error gives the error body, without raising.
    service->Reply(422, "campo peso invalido");
    EXPECT_EQ(post("501", "I", "NF"), "campo peso invalido");
}

TEST_F(Reclassificacao, LogRowsOutliveTheHostsRollback)
{
    SeedConsole(Url());
    SeedInvoice();
    TDatabase* host = U_Datamodule_Library::DataModule_Library->Database1;
    // The transaction stays open with an uncommitted change while the post runs, just as when a
    // save calls the hook. The log rows can survive only if they are written outside this
    // transaction.
    host->StartTransaction();
    TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().Add("update korvel_mat.nota_entrada set situacao = 'F' where sequencial_nota_entrada = 501");
    q.ExecSQL();
    service->Reply(200, R"({"status":"Erro","message":"recusado"})");
    EXPECT_EQ(post("501", "I", "NF"), "recusado");
    host->Rollback();
    // Shows that the rollback really took the host's update back; without this, the surviving log
    // rows would prove nothing.
    EXPECT_EQ(Rows("select situacao from korvel_mat.nota_entrada where sequencial_nota_entrada = 501"), (std::vector<std::vector<QString>>{{"A"}}));
    EXPECT_EQ(LogCount(), 2);
    // The next attempt gets new keys and settles the pending row.
    service->Reply(200, R"({"status":"OK","message":"ok"})");
    EXPECT_EQ(post("501", "I", "NF"), "OK");
    // Two rows come from the refusal and one from the success. The pending row went from 1 to 0,
    // so nothing is left to settle.
    EXPECT_EQ(Rows("select resolve_integracao from korvel_mat.integracao_log order by id_integracao_log"),
              (std::vector<std::vector<QString>>{{"0"}, {"0"}, {"0"}}));
}

TEST_F(Reclassificacao, UndoneBillingSendsTheFirstOrderAndEveryOrdersItems)
{
    SeedConsole(Url());
    SeedRomaneio();
    service->Reply(200, R"({"status":"OK","message":"ok"})");
    EXPECT_EQ(post("77", "D", "FAT"), "OK");
    ASSERT_EQ(service->RequestCount(), 1);
    // Company and date come from order 9001 alone, while the items come from both orders: P-DIA
    // from 9001 and P-TRA from 9002. The direction is the reverse of the invoice's, with the part
    // as origin and P-BOI as destination, both by product code.
    ExpectMessage(service->Requests().at(0).body, "delete", 77,
                  QJsonObject{{"codigo_empresa", 2}, {"data", "2026-04-01 09:15:30"}, {"documento", "ROM77"}},
                  QJsonArray{item("P-DIA", 5, "P-BOI", 2, 162.5), item("P-TRA", 5, "P-BOI", 1, 90)});
    EXPECT_EQ(Rows("select identificador, chave from korvel_mat.integracao_log"), (std::vector<std::vector<QString>>{{"EXCLUSÃO", "77"}}));
}

TEST_F(Reclassificacao, AlterationIsPostedAndLoggedAsAlteration)
{
    SeedConsole(Url());
    SeedRomaneio();
    service->Reply(200, R"({"status":"OK","message":"ok"})");
    EXPECT_EQ(post("77", "U", "FAT"), "OK");
    // The HTTP method stays POST for an update; the "operacao" member is what tells the operations
    // apart.
    EXPECT_EQ(service->Requests().at(0).method, "POST");
    EXPECT_EQ(parse(service->Requests().at(0).body).value("operacao"), QJsonValue("update"));
    EXPECT_EQ(Rows("select identificador from korvel_mat.integracao_log"), (std::vector<std::vector<QString>>{{"ALTERAÇÃO"}}));
}

TEST_F(Reclassificacao, NothingToSendAnswersOk)
{
    struct Case { const char* what; QString url; const char* recurso; const char* id; bool reception; };
    // The order matters, because the invoice and its reception stay in the database from one case
    // to the next. The case without reclassified products has to run first, before a later one
    // adds reception 1.
    const Case cases[] = {
        {"no reclassified products", "", "Reclassificacao", "501", false},
        {"id not a number", "", "Reclassificacao", "abc", true},
        {"unknown invoice", "", "Reclassificacao", "999", true},
        {"console without the resource", "", "Outro", "501", true},
        {"API without URL", QString(), "Reclassificacao", "501", true},
    };
    for (const Case& c : cases) {
        session->execute("delete from korvel_mat.integracao_recurso");
        session->execute("delete from korvel_mat.integracao_api");
        session->commit();
        // An empty but non-null url means the real service address, and a null QString means an
        // API row without one. The first four cases could thus reach the service, and the zero
        // request count below shows that they did not.
        SeedConsole(c.url.isNull() ? QString() : Url(), "TolvexWebhooks", c.recurso);
        // The invoice is seeded in the first round only; the console rows are the part rebuilt for
        // each case.
        if (Rows("select count(*) from korvel_mat.nota_entrada")[0][0] == "0")
            SeedInvoice(false);
        if (c.reception && Rows("select count(*) from korvel_ven.recepcao_produto where id_recepcao_produto = 1")[0][0] == "0") {
            Insert("KORVEL_VEN.RECEPCAO_PRODUTO", {{"ID_RECEPCAO_PRODUTO", 1}, {"NUMERO_NOTA_ENTRADA", 8812}, {"SERIE", "1"}, {"ID_ENTIDADE", 31}});
            Insert("KORVEL_VEN.ITEM_RECEPCAO_PRODUTO", {{"ID_ITEM_RECEPCAO_PRODUTO", 1}, {"ID_RECEPCAO_PRODUTO", 1}, {"CODIGO_PRODUTO", "P-DIA"}, {"CODIGO_ALMOXARIFADO", 3}, {"PESO", 10}});
            session->commit();
        }
        EXPECT_EQ(post(c.id, "I", "NF"), "OK") << c.what;
    }
    // Checked after the loop, so the zeros cover all the cases together.
    EXPECT_EQ(service->RequestCount(), 0);
    EXPECT_EQ(LogCount(), 0);
}

TEST_F(Reclassificacao, HeaderWithoutItemsIsReported)
{
    SeedConsole(Url());
    SeedInvoice(false);
    // The only received product is the parent itself: origin and destination are the same.
    Insert("KORVEL_VEN.RECEPCAO_PRODUTO", {{"ID_RECEPCAO_PRODUTO", 1}, {"NUMERO_NOTA_ENTRADA", 8812}, {"SERIE", "1"}, {"ID_ENTIDADE", 31}});
    Insert("KORVEL_VEN.ITEM_RECEPCAO_PRODUTO", {{"ID_ITEM_RECEPCAO_PRODUTO", 1}, {"ID_RECEPCAO_PRODUTO", 1}, {"CODIGO_PRODUTO", "P-BOI"}, {"CODIGO_ALMOXARIFADO", 3}, {"PESO", 10}});
    session->commit();
    // Differs from an invoice without a matching reception, which answers "OK": here there is a
    // reception to report on, but no item is left after dropping P-BOI turned into P-BOI, and the
    // caller gets a text naming the id.
    EXPECT_EQ(post("501", "I", "NF"), "Não foi encontrado o item para a Reclassificacao informada: 501");
    EXPECT_EQ(service->RequestCount(), 0);
}

TEST_F(Reclassificacao, ApiWhoseNameOnlyContainsTheWebhookNameFindsNoApiRow)
{
    SeedConsole(Url(), "Frigo TolvexWebhooks Produção");
    SeedInvoice();
    // The caller gets an error in JSON form rather than the "OK" of a console without the
    // resource. It is made locally, as neither a request nor a log row results.
    EXPECT_EQ(post("501", "I", "NF"), QString::fromUtf8(R"({"errorCode":"404","status":"Erro","message":"URL API não informado."})"));
    EXPECT_EQ(service->RequestCount(), 0);
    EXPECT_EQ(LogCount(), 0);
}

TEST_F(Reclassificacao, ServiceDownGivesTheFailureText)
{
    SeedConsole(QString("http://127.0.0.1:%1/webhooks").arg(test::RefusingPort()));
    SeedInvoice();
    const QString r = post("501", "I", "NF");
    // Only the start of the text is compared, so whatever follows the error number may vary.
    EXPECT_TRUE(r.startsWith("Socket Error # 10061")) << r.toStdString();
    // A failed connection leaves one row with its own situation, unlike the two rows of a refusal.
    EXPECT_EQ(Rows("select situacao from korvel_mat.integracao_log"), (std::vector<std::vector<QString>>{{"Conexão Recusada (Servidor não está online)"}}));
}

// Session parameters that name a database the workstation cannot open.
class ConexaoIndisponivel : public Reclassificacao {
protected:
    // SeedConsole and SeedInvoice still work under this name, because the test's own session does
    // not depend on it.
    QString ServerName() const override { return QStringLiteral("/nao-existe/korvel.db"); }
};

TEST_F(ConexaoIndisponivel, FailureToOpenIsShownAndBecomesThePostsResult)
{
    QStringList mostrados;
    // The handler holds a reference to the local list, so it must not outlive this test.
    ui::SetApplicationExceptionHandler([&](QObject*, const std::exception& e) { mostrados << ui::ExceptionMessage(e); });
    SeedConsole(Url());
    SeedInvoice();
    const QString r = post("501", "I", "NF");
    // Removed before the first ASSERT, which could leave the test early and keep a handler that
    // points to a destroyed list.
    ui::SetApplicationExceptionHandler({});
    // One failure is shown although the connection is tried twice: the second one comes back as
    // the result of the post.
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(mostrados[0].contains("/nao-existe/korvel.db")) << mostrados[0].toStdString();
    EXPECT_TRUE(r.contains("/nao-existe/korvel.db")) << "the request tried the connection again: " << r.toStdString();
    EXPECT_NE(r, "OK");
    EXPECT_EQ(service->RequestCount(), 0);
    EXPECT_EQ(LogCount(), 0);
}

// Adds the two production sources, "OP" and "EP". Both seeders need SeedProducts to have run, and
// neither commits, so a test calls SeedProducts, then a seeder, then commit.
class ReclassificacaoProducao : public Reclassificacao {
protected:
    // Production table 40 (operation 'C') whose order turns P-BOI into its items' products, table 41 of
    // another operation and table 42 whose order's material has no EFD item type.
    void SeedProducaoReclassificacao()
    {
        struct T { int id; const char* operacao; const char* produto; };
        // The ids derive from the table's: table 40 has order 400, items 400 to 402 and batches
        // 4001 to 4004, so the three tables never collide.
        for (const T& t : {T{40, "C", "P-BOI"}, T{41, "A", "P-BOI"}, T{42, "C", "P-MIU"}}) {
            Insert("KORVEL_PCP.TABELA_PCP", {{"ID_TABELA_PCP", t.id}, {"CODIGO_EMPRESA", 1}, {"OPERACAO", t.operacao},
                                               {"DATA_CRIACAO", Variant::FromDate(EncodeDate(2026, 5, 10) + EncodeTime(8, 0, 0))}});
            Insert("KORVEL_PCP.ORDEM_PRODUCAO", {{"ID_ORDEM_PRODUCAO", t.id * 10}, {"ID_TABELA_PCP", t.id}, {"CODIGO_PRODUTO", t.produto}});
            // The last item is the order's own product: origin and destination alike, left out.
            const char* itens[] = {"P-DIA", "P-TRA", "P-BOI"};
            for (int i = 0; i < 3; ++i)
                Insert("KORVEL_PCP.ITEM_TABELA_PCP", {{"ID_ITEM_TABELA_PCP", t.id * 10 + i}, {"ID_TABELA_PCP", t.id}, {"CODIGO_PRODUTO", itens[i]}});
            struct L { int item; double peso; };
            int n = 0;
            // The first number is the index of the item. P-DIA gets two batches, 10 + 12.5 = 22.5,
            // P-TRA one of 20, and P-BOI one of 5 that must not be sent.
            for (const L& l : {L{0, 10}, L{0, 12.5}, L{1, 20}, L{2, 5}})
                Insert("KORVEL_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", t.id * 100 + ++n}, {"ID_ITEM_TABELA_PCP", t.id * 10 + l.item},
                                                     {"CODIGO_ALMOXARIFADO", 6}, {"PESO", l.peso}});
        }
    }

    // Production table 50: order 500 of P-BOI deboned in two weighings, and the child products' output
    // movements, of which only those of a reclassification type, of this table and weighing, count.
    void SeedDesossa()
    {
        // The product gets warehouse 8 and its composition rows warehouse 2, so the message shows
        // which one is used: 8 is expected. This is an update, so the products must already exist.
        session->execute("update korvel_ven.produto set codigo_almoxarifado = 8 where codigo_produto = 'P-BOI'");
        session->execute("update korvel_ven.produto_composicao set codigo_almoxarifado = 2");
        // No OPERACAO is given here, unlike the 'C' of table 40, and this is why the table yields
        // nothing when posted as "OP".
        Insert("KORVEL_PCP.TABELA_PCP", {{"ID_TABELA_PCP", 50}, {"CODIGO_EMPRESA", 2},
                                           {"DATA_CRIACAO", Variant::FromDate(EncodeDate(2026, 6, 1) + EncodeTime(7, 30, 0))}});
        Insert("KORVEL_PCP.ORDEM_PRODUCAO", {{"ID_ORDEM_PRODUCAO", 500}, {"ID_TABELA_PCP", 50}, {"CODIGO_PRODUTO", "P-BOI"}});
        Insert("KORVEL_PEC.PESAGEM_DESOSSA", {{"ID_PESAGEM_DESOSSA", 1}, {"ID_ORDEM_PRODUCAO", 500}, {"ID_LOTE_ENTRADA", 1}, {"PESO", 300}});
        Insert("KORVEL_PEC.PESAGEM_DESOSSA", {{"ID_PESAGEM_DESOSSA", 2}, {"ID_ORDEM_PRODUCAO", 500}, {"ID_LOTE_ENTRADA", 2}, {"PESO", 310}});
        Insert("KORVEL_VEN.TIPO_MOVIMENTO", {{"ID_TIPO_MOVIMENTO", 1}, {"CLASSIFICACAO", "R"}});
        Insert("KORVEL_VEN.TIPO_MOVIMENTO", {{"ID_TIPO_MOVIMENTO", 2}, {"CLASSIFICACAO", "N"}});
        struct M { int seq; const char* produto; const char* operacao; double qtd; double peso; int tipo; int documento; int pesagem; };
        // Movements 10, 11 and 16 count. The weights differ from those of the weighings, so the
        // source of the expected weight can be told. Rows 12 and 15 sit on weighing 2: counting
        // either would raise P-TRA from 300 to 610, and counting a P-COS row would add a third
        // item.
        const M movimentos[] = {
            {10, "P-DIA", "S", 1, 150, 1, 50, 1}, {11, "P-DIA", "S", 1, 155, 1, 50, 2}, {16, "P-TRA", "S", 2, 40, 1, 50, 1},
            {12, "P-TRA", "S", 1, 40, 2, 50, 2},  // not a reclassification movement
            {13, "P-COS", "E", 1, 40, 1, 50, 1},  // an entry
            {14, "P-COS", "S", 0, 40, 1, 50, 1},  // no quantity
            {17, "P-COS", "S", 1, 0, 1, 50, 2},   // no weight
            {15, "P-TRA", "S", 1, 40, 1, 99, 2},  // another table's
        };
        for (const M& m : movimentos)
            Insert("KORVEL_VEN.CONTA_CORRENTE_PRODUTO", {{"SEQUENCIAL_CONTA_CORRENTE", m.seq}, {"CODIGO_PRODUTO", m.produto}, {"OPERACAO", m.operacao},
                                                           {"QUANTIDADE", m.qtd}, {"PESO", m.peso}, {"ID_TIPO_MOVIMENTO", m.tipo},
                                                           {"DOCUMENTO", m.documento}, {"ID_PESAGEM_DESOSSA", m.pesagem}});
    }
};

TEST_F(ReclassificacaoProducao, ProductionOrderSendsTheOrdersProductTurnedIntoItsItems)
{
    SeedConsole(Url());
    SeedProducts();
    SeedProducaoReclassificacao();
    session->commit();
    service->Reply(200, R"({"status":"OK","message":"ok"})");
    // Another operation, and an order whose material has no EFD item type, have nothing to send.
    EXPECT_EQ(post("41", "I", "OP"), "OK");
    EXPECT_EQ(post("42", "I", "OP"), "OK");
    EXPECT_EQ(service->RequestCount(), 0);
    EXPECT_EQ(post("40", "I", "OP"), "OK");
    ASSERT_EQ(service->RequestCount(), 1);
    // The order's product is the origin and the items are the destinations, by product code. The
    // quantity is the number of batches: 2 for P-DIA and 1 for P-TRA.
    ExpectMessage(service->Requests().at(0).body, "insert", 40,
                  QJsonObject{{"codigo_empresa", 1}, {"data", "2026-05-10 08:00:00"}, {"documento", "OP40"}},
                  QJsonArray{item("P-BOI", 6, "P-DIA", 2, 22.5), item("P-BOI", 6, "P-TRA", 1, 20)});
}

TEST_F(ReclassificacaoProducao, DebonedCompositionSendsTheChildrensMaterialsTurnedIntoTheProduct)
{
    SeedConsole(Url());
    SeedProducts();
    SeedDesossa();
    session->commit();
    service->Reply(200, R"({"status":"OK","message":"ok"})");
    EXPECT_EQ(post("50", "I", "EP"), "OK");
    ASSERT_EQ(service->RequestCount(), 1);
    // Weights come from the weighings, not from the movements: P-DIA has both, 300 + 310 = 610,
    // where its movements add up to 305. P-TRA has weighing 1 only, so 300, with quantity 1
    // although its movement says 2. Origins are material codes and the destination is a product
    // code.
    ExpectMessage(service->Requests().at(0).body, "insert", 50,
                  QJsonObject{{"codigo_empresa", 2}, {"data", "2026-06-01 07:30:00"}, {"documento", "EP50"}},
                  QJsonArray{item("2001", 8, "P-BOI", 2, 610), item("2002", 8, "P-BOI", 1, 300)});
    // The same table read as the other production kind is not one.
    EXPECT_EQ(post("50", "I", "OP"), "OK");
    EXPECT_EQ(service->RequestCount(), 1);
}

TEST_F(ReclassificacaoProducao, DebonedTableWithoutCountedMovementsReportsItsMissingItems)
{
    SeedConsole(Url());
    SeedProducts();
    SeedDesossa();
    // With no reclassification type left, all movements drop out, but the table, order and
    // weighings remain. The header is still found, so the answer is the missing-items text and not
    // "OK".
    session->execute("update korvel_ven.tipo_movimento set classificacao = 'N'");
    session->commit();
    EXPECT_EQ(post("50", "I", "EP"), "Não foi encontrado o item para a Reclassificacao informada: 50");
    EXPECT_EQ(service->RequestCount(), 0);
}

} // namespace

#include "framework/bases/protocolo_edicao.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/data/db.h"
#include "platform/ui/forms.h"

namespace {

// The detail form as the browse form opens it, on the invoice query of the list.
class NotaEntradaWebHook : public Reclassificacao {
protected:
    void SetUp() override
    {
        // The base goes first, since the query needs the database it prepares, and the form goes
        // last, since it is created on the data source.
        Reclassificacao::SetUp();
        dono = std::make_unique<QObject>();
        Q_Nota_Entrada = new TQuery(dono.get());
        Q_Nota_Entrada->SetDatabaseName("Data_Base");
        // The added columns are constants or a second name for SITUACAO, so the query needs no
        // table but NOTA_ENTRADA.
        Q_Nota_Entrada->SQL().Add("SELECT N.*, N.SITUACAO SITUACAO_NOTA, 'ABERTA' DESCRICAO_SITUACAO, 0 EH_FRETE, 0 DEVOLUCAO,");
        Q_Nota_Entrada->SQL().Add("       '55' CODIGO_MODELO_DOCUMENTO, 1 UTILIZA_PLACA FROM KORVEL_MAT.NOTA_ENTRADA N");
        // With cached updates, Post keeps an edit in memory until the updates are applied, and the
        // update object's statement then writes it. That statement sets SITUACAO alone and finds
        // the row by the key's value before the edit.
        Q_Nota_Entrada->SetCachedUpdates(true);
        auto* upd = new TUpdateSQL(dono.get());
        upd->ModifySQL().Add("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = :SITUACAO WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
        Q_Nota_Entrada->SetUpdateObject(upd);
        DS_Nota_Entrada = new TDataSource(dono.get());
        DS_Nota_Entrada->SetDataSet(Q_Nota_Entrada);
        form = ui::CreateForm<invoices::TF_Nota_Entrada_Detalhe_Novo>(nullptr, DS_Nota_Entrada);
    }
    void TearDown() override
    {
        // The form goes before the data source it is attached to. The pointer is still null if
        // SetUp stopped early, and the form was created without an owner, so nothing else here
        // frees it.
        if (form)
            form->Free();
        dono.reset();
        Reclassificacao::TearDown();
    }
    // The invoice's first item splits into a material with an EFD item type and a stock account.
    void SeedCompositeItem()
    {
        // Material 2001 is one with an EFD item type. Item 5011 comes from SeedInvoice, so that
        // must run first; this part is kept apart so that a test can also save an invoice without
        // a composite item.
        Insert("KORVEL_MAT.CONTA_CORRENTE_ESTOQUE", {{"SEQUENCIAL_MATERIAL", 1}, {"CODIGO_MATERIAL", 2001}});
        Insert("KORVEL_MAT.ITEM_ENTRADA_COMPOSTO", {{"ID_ITEM_ENTRADA_COMPOSTO", 1}, {"SEQUENCIAL_ITEM_ENTRADA", 5011},
                                                   {"SEQUENCIAL_NOTA_ENTRADA", 501}, {"CODIGO_MATERIAL", 2001}, {"SEQUENCIAL_ESTOQUE", 1}});
        session->commit();
    }
    void OnInvoice(const char* operacao)
    {
        // The invoice must be committed before this, as the query is opened here and has to find
        // row 501. The ASSERT leaves this helper only, not the test.
        Q_Nota_Entrada->Open();
        ASSERT_TRUE(Q_Nota_Entrada->Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(qint64(501))));
        // As the browse form hands its query to the detail form for a change.
        form->MainTable = Q_Nota_Entrada;
        form->Tipo_Operacao = operacao;
        form->EnviaWebHooks = "S";
    }
    // The save's commit hook, as the save runs it; the exception's text, empty when none.
    QString Commit(bool exclusao = false)
    {
        try {
            // The hook is a callable member that the form itself fills in, so calling it directly
            // tests its decision without a transaction around it.
            form->EnviaWebHookReclassificacao(exclusao);
        } catch (const korvel::Exception& e) {
            return e.Message();
        }
        return QString();
    }

    // The base form's save of the closing: the status written, the updates applied, the hook run
    // and the transaction committed; the failure's text, empty when the save went through.
    QString SaveClosed()
    {
        try {
            // The change is applied and the hook runs before the commit, so an exception from the
            // hook can still undo the written status. The last callback drops the cached edit, so
            // the query does not go on holding an 'F' that the database refused.
            framework::MudaEmTransacao(
                Q_Nota_Entrada,
                [this] {
                    Q_Nota_Entrada->Edit();
                    Q_Nota_Entrada->FieldByName("SITUACAO")->SetAsString("F");
                    Q_Nota_Entrada->Post();
                },
                form->EnviaWebHookReclassificacao, false, [this] { Q_Nota_Entrada->CancelUpdates(); });
        } catch (const korvel::Exception& e) {
            return e.Message();
        }
        return QString();
    }

    // Owns the query, its update object and the data source, so the raw pointers to them below are
    // invalid after its reset. The form is not among its children.
    std::unique_ptr<QObject> dono;
    TQuery* Q_Nota_Entrada = nullptr;
    TDataSource* DS_Nota_Entrada = nullptr;
    invoices::TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
};

TEST_F(NotaEntradaWebHook, ClosedInvoiceIsSentOnceAndARefusalRaises)
{
    SeedConsole(Url());
    SeedInvoice();
    SeedCompositeItem();
    OnInvoice("I");
    ASSERT_TRUE(form->EnviaWebHookReclassificacao) << "the form installs its hook";
    service->Reply(200, R"({"status":"Erro","message":"Estoque de destino bloqueado"})");
    // The hook turns any answer but "OK" into an exception, putting a fixed text before the
    // service's message; raising is what makes the surrounding save fail.
    EXPECT_EQ(Commit(), "Erro ao comunicar com o WebHooks Estoque de destino bloqueado");
    EXPECT_EQ(form->EnviaWebHooks, "S") << "still to be sent";
    service->Reply(200, R"({"status":"OK","message":"ok"})");
    EXPECT_EQ(Commit(), "");
    // The flag changes only after a success. It stays "S" after the refusal, which is what lets
    // the same form try again.
    EXPECT_EQ(form->EnviaWebHooks, "N");
    ASSERT_EQ(service->RequestCount(), 2);
    EXPECT_EQ(parse(service->Requests().at(1).body).value("id_integracao").toInteger(), 501);
    EXPECT_EQ(parse(service->Requests().at(1).body).value("operacao"), QJsonValue("insert"));
    // Sent: the next save of the same invoice sends nothing.
    EXPECT_EQ(Commit(), "");
    EXPECT_EQ(service->RequestCount(), 2);
}

TEST_F(NotaEntradaWebHook, RefusedReclassificationRollsTheSaveBackButKeepsItsLog)
{
    SeedConsole(Url());
    SeedInvoice();
    SeedCompositeItem();
    OnInvoice("I");
    service->Reply(200, R"({"status":"Erro","message":"Estoque de destino bloqueado"})");
    EXPECT_EQ(SaveClosed(), "Erro ao comunicar com o WebHooks Estoque de destino bloqueado");
    EXPECT_EQ(Rows("select situacao from korvel_mat.nota_entrada where sequencial_nota_entrada = 501"), (std::vector<std::vector<QString>>{{"A"}}));
    // The invoice is back at 'A', yet both rows of the refusal are there: the log does not share
    // the save's transaction.
    EXPECT_EQ(LogCount(), 2);
    service->Reply(200, R"({"status":"OK","message":"ok"})");
    EXPECT_EQ(SaveClosed(), "");
    EXPECT_EQ(Rows("select situacao from korvel_mat.nota_entrada where sequencial_nota_entrada = 501"), (std::vector<std::vector<QString>>{{"F"}}));
    // The second save adds one settled row and settles the pending one of the first.
    EXPECT_EQ(Rows("select resolve_integracao from korvel_mat.integracao_log order by id_integracao_log"),
              (std::vector<std::vector<QString>>{{"0"}, {"0"}, {"0"}}));
}

TEST_F(NotaEntradaWebHook, NothingIsSentWhenTheSaveIsNotAClosingOrReopening)
{
    SeedConsole(Url());
    SeedInvoice();
    // Any request would be answered with success, so a wrong one would not show in the returned
    // text; the request count is what reveals it.
    service->SetDefaultReply({200, R"({"status":"OK","message":"ok"})"});
    OnInvoice("I");
    // Each step below breaks one condition for sending: the composite item, the deletion argument,
    // the operation letter and then the flag.
    EXPECT_EQ(Commit(), "") << "no composite item";
    SeedCompositeItem();
    EXPECT_EQ(Commit(true), "") << "a deletion";
    form->Tipo_Operacao = "N";
    EXPECT_EQ(Commit(), "");
    form->Tipo_Operacao = "D";
    form->EnviaWebHooks = "N";
    EXPECT_EQ(Commit(), "");
    EXPECT_EQ(service->RequestCount(), 0);
    form->EnviaWebHooks = "S";
    // With every condition met the same form does send, which proves that the silence before came
    // from the conditions and not from a hook that does nothing. The letter "D" goes out as
    // "delete".
    EXPECT_EQ(Commit(), "");
    ASSERT_EQ(service->RequestCount(), 1);
    EXPECT_EQ(parse(service->Requests().at(0).body).value("operacao"), QJsonValue("delete"));
}

} // namespace
