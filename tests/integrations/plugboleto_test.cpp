// The boleto registration client against a fake collection API: the JSON of each title built
// through the column map, the titles it registers or refuses, the PDFs it stores and prints.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"

#include "integrations/PlugBoleto.Client.h"
#include "integrations/PlugBoleto.Mapa.h"
#include "platform/core/datetime.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace korvel;
using namespace PlugBoleto;
using Tabela = std::vector<std::vector<QString>>;

namespace {

// The two overloads let a test pass a literal or an assembled QByteArray to Reply in the same way.
QByteArray json(const char* texto) { return QByteArray(texto); }
QByteArray json(const QByteArray& texto) { return texto; }
// Reply for one accepted title. The id is placed between quotes and so arrives as a JSON string;
// the test of numeric ids builds its own body to send it as a number.
QByteArray sucesso(const char* id)
{
    return QByteArray(R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":")") + id + R"("}],"_falha":[]}})";
}

// Points the client at the fixture's local service and fills the tables it reads: three titles and
// one current account, with an order and an invoice for the first title. A test queues the
// replies, runs the client, then compares the requests received and the rows stored. Replies are
// used up in the order they were queued, so that order must follow the client's calls.
class PlugBoletoTest : public test::WebhookFixture {
protected:
    void SetUp() override
    {
        WebhookFixture::SetUp();
        // One address ends with a slash and the other does not; the targets checked in the tests
        // must come out without a doubled slash.
        qputenv("KORVEL_PLUGBOLETO_URL", (service->BaseUrl() + "/").toUtf8());
        qputenv("KORVEL_PLUGBOLETO_URL_DOWNLOAD", service->BaseUrl().toUtf8());
        qputenv("KORVEL_PLUGBOLETO_CNPJ_SH", "01001001000113");
        qputenv("KORVEL_PLUGBOLETO_TOKEN_SH", "f22b97c0c9a3d41ac0a3875aba69e5aa");
        // The titles are inserted without TIPO_REMESSA. A registered title takes the "PM" of its
        // account, which is how the first sending test recognises the update.
        Insert("KORVEL_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 7}, {"TIPO_REMESSA", "PM"}});
        const std::tuple<int, const char*, double, const char*> titulos[] = {
            {501, "NF 88123/1", 1234.5, "2026-04-10"}, {502, "NF 88123/2", 99.9, "2026-05-10"}, {503, "NF 88124/1", 10, "2026-06-10"}};
        for (const auto& [seq, numero, valor, vencimento] : titulos)
            Insert("KORVEL_FIN.TITULO_RECEBER", {{"SEQUENCIAL_TITULO_RECEBER", seq}, {"NUMERO_TITULO", numero}, {"VALOR", valor},
                                                 {"DATA_VENCIMENTO", Variant::FromDate(ToDateTime(QDate::fromString(vencimento, Qt::ISODate)))},
                                                 {"CODIGO_CLIENTE", 4711}, {"CODIGO_REPRESENTANTE", 88}});
        Insert("KORVEL_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 9}, {"NOTA_SAIDA", 88123}});
        Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 31}, {"NUMERO_PEDIDO", 7001}});
        // Only title 501 has an order and an invoice, so the tags for their numbers must come out
        // empty for the others.
        Insert("KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER", {{"SEQUENCIAL_TITULO_RECEBER", 501}, {"SEQUENCIAL_PEDIDO", 31}, {"SEQUENCIAL_NOTA_SAIDA", 9}});
        session->commit();
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so they are removed here to keep them
        // from reaching tests that run afterwards.
        for (const char* n : {"KORVEL_PLUGBOLETO_URL", "KORVEL_PLUGBOLETO_URL_DOWNLOAD", "KORVEL_PLUGBOLETO_CNPJ_SH", "KORVEL_PLUGBOLETO_TOKEN_SH"})
            qunsetenv(n);
        WebhookFixture::TearDown();
    }
    // Runs a change and commits it at once, so the client works on settled data.
    void run(const QString& sql)
    {
        session->execute(sql, {});
        session->commit();
    }
    // Returns the query already open. It is created without an owner, so the unique_ptr alone
    // frees it.
    std::unique_ptr<TQuery> Consulta(const QString& sql)
    {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText(sql);
        q->Open();
        return q;
    }
    // The clerk's titles as the manager's title query gives them.
    std::unique_ptr<TQuery> Titulos()
    {
        // The constants feed the instruction tags: 12.5 becomes "12,50" and 30 the days of
        // protest. The bank number is 'NN' plus the key, such as NN501. ORDER BY 1 fixes the order
        // of sending, which the queued replies depend on.
        return Consulta("SELECT T.SEQUENCIAL_TITULO_RECEBER, 'NN' || T.SEQUENCIAL_TITULO_RECEBER NUMERO_TITULO_BANCO, 7 SEQ_CONTA_CORRENTE_DEFAULT,"
                        " 0 DESCONTO_ABATIMENTO, 12.5 VALOR_MULTA, 30 DIAS_PROTESTO, T.VALOR, T.NUMERO_TITULO, T.DATA_VENCIMENTO,"
                        " 'Ávila Carnes São João' NOME_CLIENTE, '04123000' CEP FROM KORVEL_FIN.TITULO_RECEBER T ORDER BY 1");
    }
    // Unlike Consulta(), returns the query closed with its parameter set; the client opens it. The
    // text goes in as a parameter, so quotes in it cannot break the SQL.
    std::unique_ptr<TQuery> Observacao(const QString& texto)
    {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText("SELECT :TEXTO OBSERVACAO_BOLETO FROM DUAL");
        q->ParamByName("TEXTO")->SetAsString(texto);
        return q;
    }
    // The titles as the consult and print calls need them: key, value for the stored boleto, and
    // the id given by the service.
    std::unique_ptr<TQuery> Requisicao()
    {
        return Consulta("SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO FROM KORVEL_FIN.TITULO_RECEBER ORDER BY 1");
    }
    static QJsonObject Objeto(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }
};

// Renders single rows directly, without the service, to fix how each kind of column is written in
// the batch and in the print request.
TEST_F(PlugBoletoTest, TitleRowsBecomeTheApiMembersByTheMap)
{
    // 58 entries must give 58 members, so no two entries share a member name and a missing column
    // does not remove its member.
    ASSERT_EQ(MapaTitulo().size(), 58u);
    auto q = Consulta("SELECT 1234.5 VALOR, 'Ávila Ção ávila' NOME_CLIENTE, TO_DATE('05/03/2024','DD/MM/YYYY') DATA_EMISSAO, 3 TIPO_IMPRESSAO_PLUGBOLETO,"
                      " 2.5 DESCONTO FROM DUAL");
    QJsonObject lote;
    RenderizaLote(*q, MapaTitulo(), lote);
    EXPECT_EQ(lote.size(), 58);
    // Money gets a thousands point and two decimals, 1234.5 as "1.234,50". A rate keeps just the
    // decimals it has, 2.5 as "2,5".
    EXPECT_EQ(lote["TituloValor"], QJsonValue("1.234,50"));
    EXPECT_EQ(lote["SacadoNome"], QJsonValue("Avila Ção ávila")) << "only the capital A with acute loses its accent";
    EXPECT_EQ(lote["TituloDataEmissao"], QJsonValue("05/03/2024"));
    EXPECT_EQ(lote["TituloValorDescontoTaxa"], QJsonValue("2,5"));
    EXPECT_EQ(lote["SacadoEnderecoNumero"], QJsonValue("")) << "a column the query lacks goes empty";
    EXPECT_EQ(lote["TituloCodDesconto"], QJsonValue(""));

    // Without its column a money member is the number 0, while text members become an empty
    // string.
    auto semValor = Consulta("SELECT 'x' NOME_CLIENTE FROM DUAL");
    QJsonObject semNada;
    RenderizaLote(*semValor, MapaTitulo(), semNada);
    EXPECT_EQ(semNada["TituloValor"], QJsonValue(0)) << "no VALOR: the integer 0, not a string";

    QJsonObject impressao;
    RenderizaImpressao(*q, MapaImpressao(), impressao);
    EXPECT_EQ(impressao, (QJsonObject{{"TipoImpressao", 3}}));
    QJsonObject impressaoPadrao;
    // The print type falls back to 0 when the query has no such column, and it is a number in both
    // cases.
    RenderizaImpressao(*semValor, MapaImpressao(), impressaoPadrao);
    EXPECT_EQ(impressaoPadrao, (QJsonObject{{"TipoImpressao", 0}}));

    // The other kinds, through a map of their own.
    const TMapaColunas tipos = {{"D", "data", tpDate}, {"DH", "dataHora", tpDateTime}, {"VAZIA", "vazia", tpDate},
                                {"N", "numero", tpNumeric}, {"B", "ativo", tpBoolean}, {"", "semColuna", tpMoney}, {"N", "dinheiro", tpMoney}};
    // A date from TO_DATE has whole seconds, so 0.25 / 86400 of a day adds a quarter of a second,
    // the 250 milliseconds expected below.
    auto d = Consulta("SELECT TO_DATE('05/03/2024 08:07:09','DD/MM/YYYY HH24:MI:SS') + 0.25 / 86400 DH, TO_DATE('05/03/2024','DD/MM/YYYY') D,"
                      " CAST(NULL AS DATE) VAZIA, 2.75 N, 1 B FROM DUAL");
    QJsonObject l, p;
    RenderizaLote(*d, tipos, l);
    RenderizaImpressao(*d, tipos, p);
    EXPECT_EQ(l["data"], QJsonValue("05-03-2024"));
    // The two renderers write the same moment differently: a point before the milliseconds in the
    // batch, a colon in the print request.
    EXPECT_EQ(l["dataHora"], QJsonValue("05-03-2024T08:07:09.250"));
    EXPECT_EQ(p["dataHora"], QJsonValue("05-03-2024T08:07:09:250"));
    // A column that exists but is null gives JSON null, unlike a missing column.
    EXPECT_TRUE(l["vazia"].isNull());
    // The batch writes numbers as text with a decimal comma, the print request as real JSON
    // numbers.
    EXPECT_EQ(l["numero"], QJsonValue("2,75"));
    EXPECT_EQ(p["numero"], QJsonValue(2.75));
    EXPECT_EQ(l["ativo"], QJsonValue(true));
    EXPECT_EQ(l["semColuna"], QJsonValue(0));
    EXPECT_FALSE(p.contains("semColuna")) << "the print request has no money members";
    EXPECT_FALSE(p.contains("dinheiro"));
}

// Covers the conversions between escapes, accents and hexadecimal, including input that must be
// refused.
TEST_F(PlugBoletoTest, TextHelpers)
{
    const std::pair<QString, QString> escapes[] = {
        {"S\\u00e3o Jo\\u00E3o", "São João"},
        {"pre\\u00e7o \\u20ac 5", "preço € 5"},  // the whole code of an escape counts
        {"sem escape", "sem escape"},
    };
    for (const auto& [de, para] : escapes)
        EXPECT_EQ(TFMXUtils::ReplaceHexToString(de), para) << de.toStdString();
    // A wrong digit and a cut escape both raise an exception, so broken text is not passed on half
    // converted.
    EXPECT_THROW(TFMXUtils::ReplaceHexToString("quebrado \\u00g1"), korvel::Exception);
    EXPECT_THROW(TFMXUtils::ReplaceHexToString("curto \\u00"), korvel::Exception);
    // Letters lose their accent and keep their case; a character with no plain form, such as the
    // euro sign, becomes "?".
    EXPECT_EQ(TFMXUtils::RemoveAcento("Não receber após o vencimento, ÇÃO €"), "Nao receber apos o vencimento, CAO ?");
    // One byte for each character: é is E9 as in Latin-1, not the two bytes of UTF-8.
    EXPECT_EQ(TFMXUtils::StringToHex("Aé"), "41E9");
    // Of the pairs 00, 41 and 42, the first gives no output and the others give A and B.
    EXPECT_EQ(TFMXUtils::HexToString("004142"), "AB") << "the first character is dropped";
    EXPECT_EQ(TFMXUtils::ReplaceCommaText("\"1\",\"2\""), "1,2");
}

// One run in which the middle title is refused: the others must still be sent, stored and
// reported, and each request must carry the right headers and messages.
TEST_F(PlugBoletoTest, ThreeTitlesSentOneRefused)
{
    // One reply for each title, in the order of Titulos(): NN501 accepted, NN502 refused with HTTP
    // 400, NN503 accepted.
    service->Reply(200, sucesso("9001"));
    service->Reply(400, json(R"({"_status":"erro","_mensagem":"campos obrigatorios"})"));
    service->Reply(200, sucesso("9003"));
    auto titulos = Titulos();
    // Each full stop ends one message. The tags cover values from the title's row, the protest
    // sentence, and numbers looked up through the related order and invoice. The last piece has no
    // full stop.
    auto observacao = Observacao("Não receber após o vencimento. Multa de <valor_multa>. <dias protesto>. Cliente <codigo cliente>, "
                                 "pedido <numero pedido>, nota <numero nota>.<valor abatimento> Juros ao dia");
    ui::TRichEdit log(nullptr);
    ui::UiScript script;
    script.ExpectMessage(" Boleto NN502 não Gerado, Verifique os campos Cedente Conta Número", ui::mrOk);
    IncluiBoletosPlugBoleto(*titulos, *observacao, &log);
    EXPECT_EQ(script.Pending(), 0);

    // The refused title keeps both columns empty; the others get the id from their reply and the
    // account's TIPO_REMESSA.
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_TITULO_RECEBER, ID_INTEGRACAO_PLUGBOLETO, TIPO_REMESSA FROM KORVEL_FIN.TITULO_RECEBER ORDER BY 1"),
              (Tabela{{"501", "9001", "PM"}, {"502", "", ""}, {"503", "9003", "PM"}}));
    // The refusal comes first although NN502 was sent second: accepted titles are listed together
    // after it.
    EXPECT_EQ(log.toPlainText(),
              "Boleto com o título nosso número NN502 não foi incluído. \n"
              "Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. \n"
              "Boleto com título nosso número NN501 foi incluído.\n"
              "Boleto com título nosso número NN503 foi incluído.");

    const auto pedidos = service->Requests();
    ASSERT_EQ(pedidos.size(), 3);
    for (const auto& r : pedidos) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/api/v1/boletos/lote");
        EXPECT_EQ(r.Header("cnpj-sh"), "01001001000113");
        EXPECT_EQ(r.Header("token-sh"), "f22b97c0c9a3d41ac0a3875aba69e5aa");
        EXPECT_EQ(r.Header("cnpj-cedente"), "01001001000113") << "the software house's number when none is set";
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
    }
    // The body is an array even for a single title.
    const QJsonArray primeiro = QJsonDocument::fromJson(pedidos[0].body).array();
    ASSERT_EQ(primeiro.size(), 1) << "one title per request";
    const QJsonObject t = primeiro[0].toObject();
    EXPECT_EQ(t["TituloValor"], QJsonValue("1.234,50"));
    EXPECT_EQ(t["TituloNossoNumero"], QJsonValue("NN501"));
    EXPECT_EQ(t["TituloNumeroDocumento"], QJsonValue("NF 88123/1"));
    EXPECT_EQ(t["TituloDataVencimento"], QJsonValue("10/04/2026"));
    EXPECT_EQ(t["SacadoNome"], QJsonValue("Avila Carnes São João"));
    EXPECT_EQ(t["SacadoEnderecoCep"], QJsonValue("04123000")) << "the leading zero stays";
    // The instruction loses its accents, unlike the customer's name above, which loses just the
    // one on its capital A.
    EXPECT_EQ(t["TituloMensagem01"], QJsonValue("Nao receber apos o vencimento."));
    // The tags are replaced and the text is cut at its full stops, each message keeping its own:
    // "Multa de <valor_multa>." becomes "Multa de 12,50.".
    EXPECT_EQ(t["TituloMensagem02"], QJsonValue("Multa de 12,50."));
    EXPECT_EQ(t["TituloMensagem03"], QJsonValue("Sujeito a Protesto apos 30 dias do Vencimento."));
    EXPECT_EQ(t["TituloMensagem04"], QJsonValue("Cliente 4711, pedido 7001, nota 88123."));
    EXPECT_FALSE(t.contains("TituloMensagem05")) << "the text after the last full stop is dropped";
    // The body is UTF-8, without escapes of its accented letters.
    EXPECT_TRUE(pedidos[0].body.contains(QString("São João").toUtf8()));
    // Title 503 has a customer but no related order or invoice: those tags leave nothing behind,
    // and the words around them stay.
    const QJsonObject terceiro = QJsonDocument::fromJson(pedidos[2].body).array()[0].toObject();
    EXPECT_EQ(terceiro["TituloMensagem04"], QJsonValue("Cliente 4711, pedido , nota .")) << "a title with no related order or invoice";
}

// An id that comes as a JSON number is stored digit for digit; one no 64-bit integer holds
// exactly (or with a fraction) stops the run before anything is stored under a rounded id.
TEST_F(PlugBoletoTest, NumericIdsAreKeptExactlyOrRefused)
{
    // 9007199254740993 is 2^53 + 1, which a double would round to ...992. 9223372036854775807 is
    // the largest signed 64-bit value, and 18446744073709551616 is 2^64. A null stored means the
    // run must be refused.
    const struct { const char* what; const char* id; const char* stored; } cases[] = {
        {"small", "12501", "12501"},
        {"past a double's digits", "9007199254740993", "9007199254740993"},
        {"largest", "9223372036854775807", "9223372036854775807"},
        {"past 64 bits", "18446744073709551616", nullptr},
        {"with a fraction", "12501.5", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the same titles, so ids stored by the previous case are cleared first.
        session->execute("UPDATE KORVEL_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL");
        session->commit();
        // The id is inserted without quotes, which makes it a JSON number.
        const QByteArray numerico = QByteArray(R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":)") + c.id + "}],\"_falha\":[]}}";
        service->Reply(200, json(numerico));
        // A refused id stops the run at the first title. Replies for the other two are queued only
        // when they will be asked for, or they would be left to answer the next case.
        if (c.stored) {
            service->Reply(200, sucesso("9002"));
            service->Reply(200, sucesso("9003"));
        }
        auto titulos = Titulos();
        auto observacao = Observacao("   ");
        ui::TRichEdit log(nullptr);
        if (c.stored) {
            IncluiBoletosPlugBoleto(*titulos, *observacao, &log);
            EXPECT_EQ(Rows("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 501"),
                      (Tabela{{c.stored}}));
        } else {
            EXPECT_THROW(IncluiBoletosPlugBoleto(*titulos, *observacao, &log), korvel::Exception);
            // COUNT of a column skips nulls, so 0 means that no title received an id.
            EXPECT_EQ(Rows("SELECT COUNT(ID_INTEGRACAO_PLUGBOLETO) FROM KORVEL_FIN.TITULO_RECEBER"), (Tabela{{"0"}}));
        }
    }
}

// A refusal that quotes the software house's token shows it nowhere in the log.
TEST_F(PlugBoletoTest, TheTokenEchoedInARefusalIsScrubbedFromTheLog)
{
    service->Reply(200, json(R"({"_status":"erro","_dados":{"_sucesso":[],"_falha":[{"_erro":{"erros":{"token-sh":"f22b97c0c9a3d41ac0a3875aba69e5aa inv\u00e1lido"}}}]}})"));
    service->Reply(200, sucesso("9002"));
    service->Reply(200, sucesso("9003"));
    auto titulos = Titulos();
    auto observacao = Observacao("   ");
    ui::TRichEdit log(nullptr);
    IncluiBoletosPlugBoleto(*titulos, *observacao, &log);
    EXPECT_FALSE(log.toPlainText().contains("f22b97c0c9a3d41ac0a3875aba69e5aa")) << log.toPlainText().toStdString();
    // Just the secret itself gives way to "***"; the member name and the rest of the reason stay
    // readable for the clerk.
    EXPECT_TRUE(log.toPlainText().contains("\"token-sh\":\"*** inválido\"")) << log.toPlainText().toStdString();
}

// Three ways of not being registered: a refusal inside an HTTP 200 reply, a 403, and a 202 that is
// no confirmation. Each leaves its own text in the log and none stops the run.
TEST_F(PlugBoletoTest, RefusalsAndUnknownOutcomesAreReported)
{
    service->Reply(200, json(R"({"_status":"erro","_dados":{"_sucesso":[],"_falha":[{"_erro":{"erros":{"CedenteContaNumero":"N\u00e3o informado"}}}]}})"));
    service->Reply(403, json("{}"));
    service->Reply(202, json("{}"));
    auto titulos = Titulos();
    auto observacao = Observacao("   ");
    ui::TRichEdit log(nullptr);
    IncluiBoletosPlugBoleto(*titulos, *observacao, &log);
    // The status line alone does not decide: the first title came with HTTP 200, yet its body says
    // "erro". For the 202 the log gives the code, since the body explains nothing.
    EXPECT_EQ(log.toPlainText(),
              "Ocorreu um erro:\"CedenteContaNumero\":\"Não informado\"\n"
              "Boleto com título nosso número NN502 não foi incluído. \n"
              "Número do Banco, Conta e/ou Dígito Verificador Inválidos. \n"
              "Boleto com título nosso número NN503 não foi incluído. O serviço respondeu HTTP 202.");
    EXPECT_EQ(Rows("SELECT COUNT(ID_INTEGRACAO_PLUGBOLETO) FROM KORVEL_FIN.TITULO_RECEBER"), (Tabela{{"0"}}));
    EXPECT_FALSE(QJsonDocument::fromJson(service->Requests()[0].body).array()[0].toObject().contains("TituloMensagem01"))
        << "a blank instruction gives no message member";

    // An empty reply is no success: the run stops there and says so.
    service->Reply(200, QByteArray());
    // The same queries are used again, so the client has to start from their first row. One reply
    // is enough, as the run ends at the first title.
    EXPECT_THROW(IncluiBoletosPlugBoleto(*titulos, *observacao, &log), korvel::Exception);
    EXPECT_EQ(Rows("SELECT COUNT(ID_INTEGRACAO_PLUGBOLETO) FROM KORVEL_FIN.TITULO_RECEBER"), (Tabela{{"0"}}));
}

// Follows a title from its id to the stored PDF, and compares two calling screens that treat an
// already stored boleto differently.
TEST_F(PlugBoletoTest, ConsultStoresThePdfsBySource)
{
    // Joins '12' and the key, so title 501 has the id 12501.
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = '12' || SEQUENCIAL_TITULO_RECEBER");
    // Title 501 already has a boleto row, which decides whether the first call may add another.
    Insert("KORVEL_FIN.TITULO_RECEBER_BOLETO", {{"ID_TITULO_RECEBER_BOLETO", 100}, {"SEQUENCIAL_TITULO_RECEBER", 501}, {"NOME_ARQUIVO", "antigo.pdf"}});
    session->commit();
    // The stored file name carries the day, so the clock is fixed to obtain
    // pb_05-03-2024_12502.pdf.
    ui::FakeClock clock(EncodeDate(2024, 3, 5) + EncodeTime(14, 0, 0));
    // The content has a zero byte, so its length is given explicitly; without it the text would
    // end there. The zero and the 0xFF reveal a PDF treated as text on its way to the database.
    auto pdf = [](int n) { return QByteArray("%PDF-1.4\n\x00\xff boleto ", 18) + QByteArray::number(n); };
    // Three calls for each title, in this order: its situation, the print request that returns a
    // protocol, and the PDF fetched by that protocol.
    for (int n : {501, 502, 503}) {
        service->Reply(200, QByteArray(R"({"_dados":[{"situacao":"SALVO","idintegracao":"12)") + QByteArray::number(n) + "\"}]}");
        service->Reply(200, QByteArray(R"({"_status":"sucesso","_dados":{"protocolo":"P)") + QByteArray::number(n) + "\"}}");
        service->Reply(200, pdf(n), "application/pdf");
    }
    auto requisicao = Requisicao();
    ConsultaBoletosPlugBoleto(*requisicao, "GESTAO_VENDAS", "E-DOC", "");
    // Called from the sales screen, the client leaves title 501 with its old row alone. The new
    // rows have origin "A" and no justification.
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA, USUARIO_CRIACAO FROM KORVEL_FIN.TITULO_RECEBER_BOLETO ORDER BY 1, 2"),
              (Tabela{{"501", "antigo.pdf", "", "", "", ""}, {"502", "pb_05-03-2024_12502.pdf", "A", "99,9", "", "KORVEL"},
                      {"503", "pb_05-03-2024_12503.pdf", "A", "10", "", "KORVEL"}}));
    // Read through a query of its own, because the comparison needs the raw bytes and not text.
    TQuery lido(nullptr);
    lido.SetDatabaseName("Data_Base");
    lido.SQL().SetText("SELECT BOLETO_IMPRESSO FROM KORVEL_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 502");
    lido.Open();
    EXPECT_EQ(lido.Fields(0)->AsBytes(), pdf(502)) << "byte for byte";
    const auto r = service->Requests();
    // Three requests for each of three titles: the PDF of 501 is fetched too, although it is not
    // stored.
    ASSERT_EQ(r.size(), 9);
    EXPECT_EQ(r[0].target, "/api/v1/boletos?IdIntegracao=12501");
    EXPECT_EQ(r[1].target, "/api/v1/boletos/impressao/lote");
    // The consult sends the id as a JSON string, while the batch print further down sends it as a
    // number.
    EXPECT_EQ(Objeto(r[1].body), (QJsonObject{{"TipoImpressao", 0}, {"Boletos", QJsonArray{"12501"}}}));
    EXPECT_EQ(r[2].target, "/api/v1/boletos/impressao/lote/P501");

    // From the receivables screen a title gets a second boleto row.
    service->Reply(200, json(R"({"_dados":[{"situacao":"SALVO","idintegracao":"12501"}]})"));
    service->Reply(200, json(R"({"_dados":{"protocolo":"Q1"}})"));
    service->Reply(200, pdf(1), "application/pdf");
    auto soUm = Consulta("SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 501");
    ConsultaBoletosPlugBoleto(*soUm, "FINANCEIRO", "TITULOS_RECEBER", "segunda via");
    // Both rows of 501 now exist. Sorting by file name puts "antigo.pdf" first; the new row has
    // origin "M" and the justification passed in.
    EXPECT_EQ(Rows("SELECT ORIGEM, JUSTIFICATIVA FROM KORVEL_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 501 ORDER BY NOME_ARQUIVO"),
              (Tabela{{"", ""}, {"M", "segunda via"}}));
}

// When a boleto fails, the client asks for the reason, shows it and aborts the whole run.
TEST_F(PlugBoletoTest, AFailedBoletoStopsTheConsultWithItsReason)
{
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = '12' || SEQUENCIAL_TITULO_RECEBER");
    ui::FakeClock clock(EncodeDate(2024, 3, 5) + EncodeTime(14, 0, 0));
    // The first title's PDF request is refused by the reply's own members; the others are never asked.
    service->Reply(200, json(R"({"_dados":[{"situacao":"SALVO","idintegracao":"12501"}]})"));
    // HTTP 200 again, but _status and the _falha list mark the refusal. The reply queued after it
    // answers the lookup of the reason.
    service->Reply(200, json(R"({"_status":"falha","_dados":{"_falha":[{"idintegracao":"12501"}]}})"));
    service->Reply(200, json(R"({"_dados":[{"motivo":"Conta do cedente n\u00e3o cadastrada"}]})"));
    auto requisicao = Requisicao();
    ui::UiScript script;
    script.ExpectMessage("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.", ui::mrOk);
    script.ExpectMessage("Conta do cedente não cadastrada", ui::mrOk);
    // EAbort leaves the rest of the work undone after the clerk has seen both messages.
    EXPECT_THROW(ConsultaBoletosPlugBoleto(*requisicao, "GESTAO_VENDAS", "E-DOC", ""), korvel::EAbort);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(service->RequestCount(), 3);
    // The lookup of the reason writes its parameter as idIntegracao, while the first call writes
    // IdIntegracao.
    EXPECT_EQ(service->Requests()[2].target, "/api/v1/boletos?idIntegracao=12501");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_RECEBER_BOLETO"), (Tabela{{"0"}}));
}

// A reason sent in the charset its Content-Type declares reaches the clerk as written.
TEST_F(PlugBoletoTest, AReasonInLatin1IsReadByItsDeclaredCharset)
{
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = '12' || SEQUENCIAL_TITULO_RECEBER");
    ui::FakeClock clock(EncodeDate(2024, 3, 5) + EncodeTime(14, 0, 0));
    service->Reply(200, json(R"({"_dados":[{"situacao":"SALVO","idintegracao":"12501"}]})"));
    service->Reply(200, json(R"({"_status":"falha","_dados":{"_falha":[{"idintegracao":"12501"}]}})"));
    // The byte E3 is ã in ISO-8859-1 but does not form a valid character here in UTF-8. The client
    // must therefore decode by the charset in the header to show "não".
    service->Reply(200, "{\"_dados\":[{\"motivo\":\"Conta do cedente n\xe3o cadastrada\"}]}", "application/json; charset=ISO-8859-1");
    auto requisicao = Requisicao();
    ui::UiScript script;
    script.ExpectMessage("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.", ui::mrOk);
    script.ExpectMessage("Conta do cedente não cadastrada", ui::mrOk);
    EXPECT_THROW(ConsultaBoletosPlugBoleto(*requisicao, "GESTAO_VENDAS", "E-DOC", ""), korvel::EAbort);
    EXPECT_EQ(script.Pending(), 0);
}

// Runs the batch print three times: to the desktop, into a folder over an older file, and with the
// request refused.
TEST_F(PlugBoletoTest, PrintSavesTheBatchAndHandsItToTheDesktop)
{
    // Title 502 is left without an id, so the situation request must list just 12501 and 12503.
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = '12' || SEQUENCIAL_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER <> 502");
    ui::FakeClock clock(EncodeDate(2024, 3, 5) + EncodeTime(14, 0, 0));
    const QByteArray pdf("%PDF-1.4 lote");
    service->Reply(200, json(R"({"_dados":[{"situacao":"SALVO","idintegracao":"12501"},{"situacao":"REJEITADO","idintegracao":"12503"}]})"));
    service->Reply(200, json(R"({"_dados":{"protocolo":"L77"}})"));
    service->Reply(200, pdf, "application/pdf");
    auto requisicao = Requisicao();
    ui::UiScript script;
    script.ExpectShell("print");
    ImprimeBoletosPlugBoleto(*requisicao, "Print");
    EXPECT_EQ(script.Pending(), 0);
    // The last recorded interaction is the shell call, whose value is the file handed over.
    // Without a folder the file goes to the temporary directory.
    const QString arquivo = script.Shown().last().value;
    EXPECT_TRUE(arquivo.startsWith(QDir::tempPath())) << arquivo.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), pdf);
    f.remove();
    const auto r = service->Requests();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].target, "/api/v1/boletos?IdIntegracao=12501,12503");
    EXPECT_EQ(Objeto(r[1].body), (QJsonObject{{"TipoImpressao", 0}, {"Boletos", QJsonArray{12501}}})) << "a rejected boleto has no PDF";
    EXPECT_EQ(r[2].target, "/api/v1/boletos/impressao/lote/L77");

    // Into a given folder, over an older batch; no title registered still asks with an empty list.
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL");
    // The slash is added because the tests below join the folder and the file name directly.
    const QString pasta = test::freshTempDir("plugboleto_lote") + "/";
    QFile antigo(pasta + "TolvexPlugBoleto.pdf");
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    // 30 bytes against the 13 of the new PDF: if the file were not truncated, the end of the old
    // text would remain after the new content.
    antigo.write("um lote antigo e mais comprido");
    antigo.close();
    service->Reply(200, json(R"({"_dados":[]})"));
    service->Reply(200, json(R"({"_dados":{"protocolo":"L78"}})"));
    service->Reply(200, pdf, "application/pdf");
    ui::TRichEdit log(nullptr);
    ImprimeBoletosPlugBoleto(*requisicao, "Salvar", &log, pasta);
    // The log gets this line when no boleto can be requested, yet the request is still sent and
    // its PDF saved.
    EXPECT_EQ(log.toPlainText(), "Não foi possível solicitar os Boletos");
    // The first print made requests 0 to 2, so index 4 is the print request of this second one.
    EXPECT_EQ(Objeto(service->Requests()[4].body)["Boletos"], QJsonValue(QJsonArray{}));
    QFile novo(pasta + "TolvexPlugBoleto.pdf");
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    EXPECT_EQ(novo.readAll(), pdf);

    // A refused request warns and stops silently.
    service->Reply(200, json(R"({"_dados":[]})"));
    // The situation call succeeds and the print request gets 401: one message is shown, then
    // EAbort. No log control is passed here, so the client has to work without one.
    service->Reply(401, json("{}"));
    ui::UiScript recusa;
    recusa.ExpectMessage("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos.", ui::mrOk);
    EXPECT_THROW(ImprimeBoletosPlugBoleto(*requisicao, "Open", nullptr, pasta), korvel::EAbort);
    EXPECT_EQ(recusa.Pending(), 0);
}

// Without an address in the environment the client must refuse to send instead of falling back on
// one of its own.
TEST_F(PlugBoletoTest, NoEndpointIsAssumed)
{
    // Removes what SetUp() has just set; the next test gets it back from its own SetUp().
    qunsetenv("KORVEL_PLUGBOLETO_URL");
    auto titulos = Titulos();
    auto observacao = Observacao("");
    // Written as try and catch because the text is checked too: the message must name the setting
    // that is lacking. FAIL() is reached if nothing was thrown.
    try {
        IncluiBoletosPlugBoleto(*titulos, *observacao);
        FAIL() << "sent without a configured address";
    } catch (const korvel::Exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("PLUGBOLETO_URL")) << e.what();
    }
    // The refusal has to come before the first request, not after a failed one.
    EXPECT_EQ(service->RequestCount(), 0);
}

} // namespace
