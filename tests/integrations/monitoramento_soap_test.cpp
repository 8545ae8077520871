// The SOAP trip monitoring of a romaneio (layout R) against a fake trip-planning service on
// 127.0.0.1, called as the electronic-document manager calls it: the trip with its deliveries,
// invoices and items as the service receives it, the copies, protocol, status, user and dates
// kept on the romaneio, the cancel, and the refusals and failures with the message the manager
// shows.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"
#include "xml_tree.h"

#include "integrations/U_IntegracaoMonitoramento.h"
#include "platform/core/datetime.h"
#include "platform/ui/controls.h"

#include "module_fixture.h"
#include "platform/oracle/engine.h"
#include "test_support.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>

using namespace korvel;
using test::XmlNo;
using Tabela = std::vector<std::vector<QString>>;

namespace {

// SetUp stores this value in the parameters, the send test expects it in the request's Senha, and
// the same test checks that the copy on the romaneio does not contain it.
const QString kSenha = QStringLiteral("Rv#2026");

// Builds an answer shaped like the service's own, with the operation's name used for both the
// Response and the Result element. The namespace sits on the Response and its children inherit it.
// The tests pass id 0 for a refusal, and the Identificador is the romaneio that SetUp inserts.
QByteArray Retorno(const char* operacao, const QString& ns, int id, const char* mensagem)
{
    // The expression has to start from a QByteArray, because two character pointers cannot be
    // joined with a plus.
    return QByteArray("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><") + operacao
           + "Response xmlns=\"" + ns.toUtf8() + "\"><" + operacao + "Result><Id>" + QByteArray::number(id) + "</Id><Mensagem>"
           + mensagem + "</Mensagem><Identificador>950</Identificador></" + operacao + "Result></" + operacao
           + "Response></soap:Body></soap:Envelope>";
}

// Gives each test romaneio 950 ready to be sent under layout R, with three orders of two customers
// and four invoices, so a test has to change just what its case needs. The expected texts in the
// send test are worked out from these rows. A changed amount, date or loading order here changes
// the totals and the delivery order there.
class MonitoramentoSoap : public test::WebhookFixture {
protected:
    void SetUp() override
    {
        // The base runs first because the service and the session used below come from it. A fatal
        // failure inside it returns from the base's SetUp alone, so it has to be asked for here
        // before going on.
        test::WebhookFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The module takes the service's host from the environment. The last part of the refusal
        // test shows that a send stops without it, so it has to be in place before a send.
        qputenv("KORVEL_SIVIRAFULL_HOST", service->BaseUrl().toUtf8());
        // One text plays three parts: the address the module calls, the XML namespace of the
        // request, and the start of the SOAPAction header.
        ns = service->BaseUrl() + "/sivirafull/Service.asmx";
        Insert("KORVEL_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Vale Verde S.A."},
                                     {"CGC", "01234567000190"}, {"CEP", "89500000"}});
        // The company's CEP 89500000 leads to city 9, whose IBGE code 4203006 is what the trip
        // carries as CodigoOrigem.
        Insert("KORVEL_FIN.CIDADE", {{"CODIGO_CIDADE", 9}, {"ID_CIDADE", 9}, {"NOME", "Caçador"}, {"UF", "SC"},
                                    {"CODIGO_MUNICIPIO_IBGE", "4203006"}});
        Insert("KORVEL_FIN.CEP", {{"CEP", "89500000"}, {"CODIGO_CIDADE", 9}});
        // The upper-case R matters, since the refusal test shows that a lower-case r is taken for
        // another layout. CODIGO_CANCELAMENTO 99 comes back as the Anomalia of the cancel, and the
        // two temperatures go into the trip as they stand.
        Insert("KORVEL_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"UTILIZA_MONITORAMENTO_VIAGEM", 1}, {"LAYOUT_INTEGRACAO", "R"},
                                        {"WEB_SERVICE_URL", ns}, {"WEB_SERVICE_USUARIO", "frigo.rvx"},
                                        {"WEB_SERVICE_SENHA", kSenha}, {"CODIGO_CANCELAMENTO", "99"},
                                        {"TIPO_MONITORAMENTO", "REFRIGERADO"}, {"TEMPERATURA_MINIMA", -18},
                                        {"TEMPERATURA_MAXIMA", -12}});
        // The sales region supplies the trip's destination: 4 as CodigoDestino and the name as
        // Destino.
        Insert("KORVEL_FIN.REGIAO_VENDA", {{"SEQUENCIAL_REGIAO_VENDA", 4}, {"NOME", "Oeste Catarinense"}});
        // The trip's Peso is this weighing, 15800.5, and not the sum of the invoices' weights,
        // which would be 1000.25 + 20 + 8 = 1028.25.
        Insert("KORVEL_PEC.PESAGEM", {{"ID_PESAGEM", 31}, {"PESO_BRUTO", 15800.5}});
        // The driver's phone is reached in steps: the romaneio's CODIGO_MOTORISTA 11, the
        // employee, then entity 501.
        Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 501}, {"NOME", "João Gonçalves"}, {"FONE", "49 3555-0101"}});
        Insert("KORVEL_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 11}, {"NOME", "João Gonçalves"}, {"ID_ENTIDADE", 501}});
        Insert("KORVEL_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 950}, {"CODIGO_EMPRESA", 1}, {"PLACA_VEICULO", "ABC1D23"},
                                      {"CODIGO_MOTORISTA", 11}, {"SEQUENCIAL_TRANSPORTADORA", 5},
                                      {"SEQUENCIAL_REGIAO_VENDA", 4}, {"ID_PESAGEM", 31}});
        // The latitude is stored with a comma and the longitude with a point. The send test
        // expects the latitude to arrive as -27.0086.
        Insert("KORVEL_FIN.CLIENTE", {{"CODIGO_CLIENTE", 301}, {"RAZAO_SOCIAL", "Açougue São João Ltda"}, {"CGC", "12345678000195"},
                                     {"ENDERECO", "Rua Conceição"}, {"NUMERO", "45"}, {"BAIRRO", "Centro"}, {"CIDADE", "Videira"},
                                     {"LATITUDE", "-27,0086"}, {"LONGITUDE", "-51.1513"}});
        Insert("KORVEL_FIN.CLIENTE", {{"CODIGO_CLIENTE", 302}, {"RAZAO_SOCIAL", "Casa de Carnes Serra"}, {"CGC", "98765432000110"}});
        // Customer 302 has no street of its own, so the address in its delivery comes from this
        // place. The delivery's Codigo is LE-60, while its Referencia is still the customer's
        // name.
        Insert("KORVEL_FIN.LOCAL_ENTREGA", {{"SEQUENCIAL_LOCAL_ENTREGA", 60}, {"CODIGO_CLIENTE", 302}, {"CODIGO_LOCAL", "LE-60"},
                                           {"ENDERECO", "Rodovia BR 470"}, {"NUMERO", "km 3"}, {"BAIRRO", "Rural"},
                                           {"CIDADE", "Curitibanos"}});
        Insert("KORVEL_FIN.REPRESENTANTE", {{"CODIGO_REPRESENTANTE", 77}, {"RAZAO_SOCIAL", "Rep. Oeste Ltda"}, {"FONE", "49 9999-0000"},
                                           {"E_MAIL", "oeste@rep.example"}});
        // Order, customer, delivery place, loading order and delivery date. A place or date of 0
        // is stored as null by the loop below, so 7001 and 7002 have no place and 7002 has no
        // date.
        const std::tuple<int, int, int, int, double> pedidos[] = {
            {7001, 301, 0, 2, EncodeDate(2026, 12, 20)}, {7002, 301, 0, 3, 0}, {7003, 302, 60, 1, EncodeDate(2026, 12, 19)}};
        for (const auto& [pedido, cliente, local, ordem, entrega] : pedidos)
            Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 950},
                                        {"CODIGO_CLIENTE", cliente}, {"ORDEM_CARREGAMENTO", ordem},
                                        {"SEQUENCIAL_LOCAL_ENTREGA", local ? Variant(local) : Variant()},
                                        {"CODIGO_REPRESENTANTE", pedido == 7001 ? Variant(77) : Variant()},
                                        {"DATA_ENTREGA", entrega ? Variant::FromDate(entrega) : Variant()}});
        // Invoice 5504 is in situation G and must stay out: with its 999 the trip would be worth
        // 2343.58 instead of 1234.56 + 100.02 + 10 = 1344.58.
        const std::tuple<int, int, int, const char*, double, double> notas[] = {
            {61, 7001, 5501, "I", 1000.25, 1234.56}, {62, 7002, 5502, "I", 20, 100.02},
            {63, 7003, 5503, "I", 8, 10}, {64, 7003, 5504, "G", 1, 999}};
        for (const auto& [seq, pedido, numero, situacao, peso, valor] : notas)
            Insert("KORVEL_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", seq}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 950},
                                            {"SEQUENCIAL_PEDIDO", pedido}, {"NOTA_SAIDA", numero}, {"SERIE", 1},
                                            {"SITUACAO", situacao}, {"PESO_BRUTO", peso}, {"PESO_LIQUIDO", peso - 1},
                                            {"VALOR_TOTAL", valor}, {"DATA_SAIDA", Variant::FromDate(EncodeDate(2026, 12, 18))},
                                            {"OBSERVACOES_CORPO", "Manter a -18"}, {"OBSERVACOES_ADICIONAIS", "Pedido 7001"}});
        // The item's Unidade is this description, Quilograma, and not the code KG.
        Insert("KORVEL_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"DESCRICAO", "Quilograma"}});
        Insert("KORVEL_VEN.EMBALAGEM", {{"ID_EMBALAGEM", 3}, {"DESCRICAO", "Caixa"}, {"PESO", 0.5}});
        Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "P1"}, {"DESCRICAO", "Picanha resfriada"}, {"CODIGO_UNIDADE_MEDIDA", "KG"},
                                     {"ID_EMBALAGEM", 3}});
        Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "P2"}, {"DESCRICAO", "Costela"}, {"CODIGO_UNIDADE_MEDIDA", "KG"}});
        Insert("KORVEL_VEN.ITEM_SAIDA_PRODUTO", {{"SEQUENCIAL_ITEM_SAIDA", 1}, {"SEQUENCIAL_NOTA_SAIDA", 61}, {"CODIGO_PRODUTO", "P1"},
                                               {"QUANTIDADE", 12.5}, {"VALOR_UNITARIO", 49.9}, {"PESO", 12.5}});
        Insert("KORVEL_VEN.ITEM_SAIDA_PRODUTO", {{"SEQUENCIAL_ITEM_SAIDA", 2}, {"SEQUENCIAL_NOTA_SAIDA", 61}, {"CODIGO_PRODUTO", "P2"},
                                               {"QUANTIDADE", 3}, {"VALOR_UNITARIO", 20}, {"PESO", 3}});
        // The picanha came from one batch; the ribs were not taken from a batch.
        Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 801}, {"SEQUENCIAL_PEDIDO", 7001}, {"CODIGO_PRODUTO", "P1"}});
        Insert("KORVEL_VEN.ITEM_PEDIDO_LOTE", {{"ID_ITEM_PEDIDO_LOTE", 1}, {"SEQUENCIAL_ITEM_PEDIDO", 801}, {"CODIGO_PRODUTO", "P1"},
                                              {"PESO", 100}, {"ID_LOTE_ENTRADA", 1}});
        // The batch's tare of 5 and the 100 taken from it give the 105 expected as the picanha's
        // PesoTotalBruto. The item's own 12.5 does not enter. The two dates become FabricadoEm and
        // ValidoAte.
        Insert("KORVEL_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", 1}, {"DATA_PRODUCAO", Variant::FromDate(EncodeDate(2026, 12, 1))},
                                          {"DATA_VALIDADE", Variant::FromDate(EncodeDate(2027, 1, 30))}, {"TARA_TOTAL", 5}});
        // This commit is the state that the refusal test's rollback goes back to after each case.
        session->commit();
    }
    void TearDown() override
    {
        // The environment and the default locale belong to the whole process, so a test that left
        // them changed would alter the ones after it. Restoring them here also covers a test that
        // an ASSERT ended early.
        qunsetenv("KORVEL_SIVIRAFULL_HOST");
        QLocale::setDefault(QLocale::c());
        test::WebhookFixture::TearDown();
    }

    // The change is committed, so a later rollback does not undo it. The refusal cases call the
    // session directly because they need the rollback to work.
    void run(const QString& sql)
    {
        session->execute(sql, {});
        session->commit();
    }
    Tabela Linhas(const QString& sql) { return test::RowsOf(*session, sql); }

    // Holds what the module hands back through its reference parameters. The protocol starts at 0,
    // so an expected -1 can come just from the call itself.
    struct Resultado {
        QString envio, retorno, mensagem;
        int protocolo = 0;
    };
    // Sends romaneio 950 of company 1. The reply has to be queued at the fake service beforehand,
    // because the call comes back with the answer already read.
    Resultado Envia()
    {
        Resultado r;
        U_IntegracaoMonitoramento::EnviaViagemMonitoramento(1, 950, true, r.envio, r.retorno, r.protocolo, r.mensagem);
        return r;
    }
    // The id is the protocol the service gave to the send. The cancel fills no request copy, so
    // envio stays untouched in the result.
    Resultado Cancela(int id)
    {
        Resultado r;
        U_IntegracaoMonitoramento::CancelaViagemMonitoramento(id, "950", "", 1, true, r.retorno, r.protocolo, r.mensagem);
        return r;
    }

    // Set in SetUp rather than as a constant, because it is built from the address of the fake
    // service started for the test.
    QString ns;
};

// Follows one successful send to its three results: the request on the wire, the columns written
// on the romaneio, and the two copies. The wire and the copy are checked separately because they
// differ in namespaces, date format and optional elements.
TEST_F(MonitoramentoSoap, TheTripIsSentWithItsDeliveriesInvoicesAndItemsAndItsCopiesAreKept)
{
    // The workstation writes decimals with a comma; the service reads them with a point.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    service->Reply(200, Retorno("ImportarViagem", ns, 5544, "Viagem importada"), "text/xml");
    const Resultado r = Envia();

    EXPECT_EQ(r.protocolo, 5544);
    // The message is the service's Id and Mensagem joined by a dash, the same form the cancel
    // gives.
    EXPECT_EQ(r.mensagem, "5544 - Viagem importada");
    // The default locale must still be the Brazilian one after the call, since the decimals of the
    // request may not change how the rest of the program writes numbers.
    EXPECT_EQ(QLocale().decimalPoint(), QLatin1Char(','));
    ASSERT_EQ(service->RequestCount(), 1);
    const test::RecordedRequest pedido = service->Requests()[0];
    EXPECT_EQ(pedido.path, "/sivirafull/Service.asmx");
    EXPECT_EQ(pedido.Header("SOAPAction"), "\"" + ns.toUtf8() + "/ImportarViagem\"");
    const XmlNo op = test::Corpo(pedido.body);
    EXPECT_EQ(op.nome, "ImportarViagem");
    EXPECT_EQ(op.ns, ns);
    // Nomes is compared as a list, so the order of the elements counts as well as their presence.
    EXPECT_EQ(op.Nomes(), (QStringList{"Login", "Senha", "Viagem"}));
    EXPECT_EQ(op["Senha"].texto, kSenha);
    const XmlNo& v = op["Viagem"];
    EXPECT_EQ(v["Identificador"].ns, ns);
    // The Valor is the sum 1344.58 sent with one decimal, 1344.6. The EstimativaInicio equals the
    // later of the two delivery dates, 20 December, and not the invoices' DATA_SAIDA of the 18th.
    const std::pair<const char*, const char*> campos[] = {
        {"Identificador", "950"}, {"IdCliente", "0"}, {"CNPJUnidade", "01234567000190"}, {"IdTransportadora", "5"},
        {"CodigoOrigem", "4203006"}, {"Origem", " "}, {"CodigoDestino", "4"}, {"Destino", "Oeste Catarinense"},
        {"TemperaturaMinima", "-18"}, {"TemperaturaMaxima", "-12"}, {"Motorista", "João Gonçalves"},
        {"FoneMotorista", "49 3555-0101"}, {"Placa", "ABC1D23"}, {"Tipo", "REFRIGERADO"}, {"Peso", "15800.5"},
        {"Valor", "1344.6"}, {"Cubagem", "0"}, {"EstimativaInicio", "2026-12-20T00:00:00"}};
    for (const auto& [nome, valor] : campos)
        EXPECT_EQ(v[nome].texto, valor) << nome;
    // An element without a value is left out of the request, but the copy does hold it, as checked
    // further down.
    EXPECT_FALSE(v["NumeroOrdemCarregamento"].Existe());

    // One delivery per place, and one per customer for its orders without a place, in loading order.
    const QList<XmlNo> entregas = v["Entregas"].Todos("Entrega");
    // An ASSERT, because the lines below index both deliveries and would read past the list if one
    // were missing.
    ASSERT_EQ(entregas.size(), 2);
    EXPECT_EQ(entregas[0]["Sequencia"].texto, "1");
    EXPECT_EQ(entregas[0]["Codigo"].texto, "LE-60");
    EXPECT_EQ(entregas[0]["Referencia"].texto, "Casa de Carnes Serra");
    EXPECT_EQ(entregas[0]["Endereco"].texto, "Rodovia BR 470 km 3");
    EXPECT_EQ(entregas[0]["Valor"].texto, "10");
    // This delivery joins orders 7001 and 7002, loaded as 2 and 3, and it carries the 3.
    EXPECT_EQ(entregas[1]["Sequencia"].texto, "3");
    // Without a delivery place the customer's CGC takes the place of the code.
    EXPECT_EQ(entregas[1]["Codigo"].texto, "12345678000195");
    EXPECT_EQ(entregas[1]["Latitude"].texto, "-27.0086");
    // The two invoices weigh 1000.25 + 20 = 1020.25 and are worth 1234.56 + 100.02 = 1334.58. Both
    // totals arrive with one decimal, while the single invoice below keeps its 1234.56.
    EXPECT_EQ(entregas[1]["Peso"].texto, "1020.3");
    EXPECT_EQ(entregas[1]["Valor"].texto, "1334.6");
    const QList<XmlNo> notas = entregas[1]["NotasFiscais"].Todos("NotaFiscal");
    ASSERT_EQ(notas.size(), 2);
    EXPECT_EQ(entregas[0]["NotasFiscais"].Todos("NotaFiscal").size(), 1) << "the invoice not yet printed stays out";
    // The order of the invoices inside a delivery is not part of the check, so 5501 is looked up
    // by its number.
    const XmlNo& nota = notas[0]["Numero"].texto == "5501" ? notas[0] : notas[1];
    EXPECT_EQ(nota["Valor"].texto, "1234.56");
    EXPECT_EQ(nota["TipoOperacao"].texto, "E");
    // The body notes and the additional notes are joined with a space.
    EXPECT_EQ(nota["Observacoes"].texto, "Manter a -18 Pedido 7001");
    EXPECT_EQ(nota["NomeVendedor"].texto, "Rep. Oeste Ltda");
    EXPECT_EQ(nota["EstimativaFim"].texto, "2026-12-20T00:00:00");
    const QList<XmlNo> itens = nota["Itens"].Todos("Item");
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0]["Sequencia"].texto, "1");
    EXPECT_EQ(itens[0]["Unidade"].texto, "Quilograma");
    EXPECT_EQ(itens[0]["Quantidade"].texto, "12.5");
    EXPECT_EQ(itens[0]["ValorUnitario"].texto, "49.9");
    EXPECT_EQ(itens[0]["PesoTotalBruto"].texto, "105");
    EXPECT_EQ(itens[0]["FabricadoEm"].texto, "2026-12-01T00:00:00");
    EXPECT_EQ(itens[0]["ValidoAte"].texto, "2027-01-30T00:00:00");
    EXPECT_EQ(itens[1]["Sequencia"].texto, "2");
    // The ribs have no batch, so the weight and the days are 0 and the date is day zero of the
    // date type, 30 December 1899.
    EXPECT_EQ(itens[1]["PesoTotalBruto"].texto, "0");
    EXPECT_EQ(itens[1]["DiasValidade"].texto, "0");
    EXPECT_EQ(itens[1]["FabricadoEm"].texto, "1899-12-30T00:00:00");

    const Tabela linha = Linhas("select status_monitoramento, protocolo_envio_moni, nvl(usuario_envio_monitoramento, 'null'),"
                                " case when data_envio_monitoramento is null then 'sem data' else 'com data' end,"
                                " xml_envio_monitoramento, xml_retorno_monitoramento from korvel_ven.romaneio where sequencial_romaneio = 950");
    ASSERT_EQ(linha.size(), 1u);
    EXPECT_EQ(linha[0][0], "A");
    EXPECT_EQ(linha[0][1], "5544");
    EXPECT_NE(linha[0][2], "null");
    EXPECT_EQ(linha[0][3], "com data");
    // The stored copy must be the very text the caller got back, for the request and for the
    // reply.
    EXPECT_EQ(linha[0][4], r.envio);
    EXPECT_EQ(linha[0][5], r.retorno);

    // The copies: the request with the login and never the password, the reply's answer.
    EXPECT_TRUE(r.envio.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope")) << r.envio.left(80).toStdString();
    EXPECT_FALSE(r.envio.contains(kSenha));
    const XmlNo copia = test::Corpo(r.envio.toUtf8());
    EXPECT_EQ(copia.nome, "ImportarViagem");
    EXPECT_EQ(copia.ns, ns);
    EXPECT_EQ(copia["Login"].texto, "frigo.rvx");
    EXPECT_EQ(copia["Login"].ns, "");
    // The Senha element stays in the copy so that its layout matches the request, while its text
    // is withheld.
    EXPECT_TRUE(copia["Senha"].Existe());
    EXPECT_EQ(copia["Senha"].texto, "");
    const XmlNo& cv = copia["Viagem"];
    EXPECT_EQ(cv.Nomes().mid(0, 4), (QStringList{"Identificador", "EstimativaInicio", "EstimativaFim", "IdCliente"}));
    // The copy writes dates with a space between day and time, where the request has a T.
    EXPECT_EQ(cv["EstimativaInicio"].texto, "2026-12-20 00:00:00");
    EXPECT_EQ(cv["Valor"].texto, "1344.6");
    EXPECT_EQ(cv["PossuiOrdemEspecial"].texto, "False");
    EXPECT_TRUE(cv["NumeroOrdemCarregamento"].Existe());
    EXPECT_EQ(cv["Entregas"].Todos("Entrega").size(), 2);
    EXPECT_EQ(cv["Entregas"].Todos("Entrega")[1]["NotasFiscais"].Todos("NotaFiscal").size(), 2);
    const XmlNo resposta = test::Corpo(r.retorno.toUtf8());
    EXPECT_EQ(resposta.nome, "ImportarViagemResponse");
    // The copy nests an element of the same name inside the response, where the service's reply
    // has ImportarViagemResult.
    EXPECT_EQ(resposta["ImportarViagemResponse"].Nomes(), (QStringList{"Id", "Mensagem", "Identificador"}));
    EXPECT_EQ(resposta["ImportarViagemResponse"]["Id"].texto, "5544");
}

// A refused cancel and an accepted one run on the same romaneio, so the second also proves that
// the first left it cancellable.
TEST_F(MonitoramentoSoap, TheTripIsCancelledAndARefusedCancelKeepsItsStatus)
{
    // No where clause is needed, since SetUp leaves a single romaneio.
    run("update korvel_ven.romaneio set status_monitoramento = 'A', protocolo_envio_moni = 5544");
    // The refusal comes with HTTP status 200, so it is the Id of 0 that tells it from a success.
    service->Reply(200, Retorno("CancelarViagem", ns, 0, "Viagem não encontrada"), "text/xml");
    Resultado r = Cancela(5544);
    EXPECT_EQ(r.protocolo, 0);
    EXPECT_EQ(r.mensagem, "0 - Viagem não encontrada");
    EXPECT_EQ(Linhas("select status_monitoramento, nvl(usuario_cancelamento_moni, 'null') from korvel_ven.romaneio"),
              (Tabela{{"A", "null"}}));

    service->Reply(200, Retorno("CancelarViagem", ns, 5544, "Viagem cancelada"), "text/xml");
    r = Cancela(5544);
    EXPECT_EQ(r.protocolo, 5544);
    EXPECT_EQ(r.mensagem, "5544 - Viagem cancelada");
    ASSERT_EQ(service->RequestCount(), 2);
    EXPECT_EQ(service->Requests()[1].Header("SOAPAction"), "\"" + ns.toUtf8() + "/CancelarViagem\"");
    const XmlNo op = test::Corpo(service->Requests()[1].body);
    EXPECT_EQ(op.Nomes(), (QStringList{"Login", "Senha", "IdViagem", "Identificador", "Cnpj", "Anomalia"}));
    EXPECT_EQ(op["IdViagem"].texto, "5544");
    EXPECT_EQ(op["Identificador"].texto, "950");
    EXPECT_EQ(op["Anomalia"].texto, "99");
    // The cancel changes the status and its date, but its reply goes back to the caller and is not
    // put in the column of the send's reply.
    EXPECT_EQ(Linhas("select status_monitoramento, case when data_cancelamento_moni is null then 'sem data' else 'com data' end,"
                     " nvl(xml_retorno_monitoramento, 'null') from korvel_ven.romaneio"),
              (Tabela{{"C", "com data", "null"}}));
    const XmlNo copia = test::Corpo(r.retorno.toUtf8());
    EXPECT_EQ(copia.nome, "CancelarViagemResponse");
    EXPECT_EQ(copia["CancelarViagemResponse"]["Mensagem"].texto, "Viagem cancelada");
}

// A SOAP fault arrives with HTTP status 500, and the clerk has to see its faultstring instead of a
// bare status. The protocol is then -1, which sets a failed call apart from a refusal's 0.
TEST_F(MonitoramentoSoap, AFaultIsShownWithItsTextAndLeavesTheRomaneioAsItWas)
{
    service->Reply(500,
                   R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><soap:Fault>)"
                   R"(<faultcode>soap:Client</faultcode><faultstring>Login ou senha inválidos</faultstring></soap:Fault>)"
                   R"(</soap:Body></soap:Envelope>)",
                   "text/xml");
    const Resultado r = Envia();
    EXPECT_EQ(r.protocolo, -1);
    EXPECT_EQ(r.mensagem, "Falha no envio do XML. Erro: Login ou senha inválidos");
    EXPECT_FALSE(r.envio.isEmpty()) << "the request's copy is returned even when the call fails";
    EXPECT_EQ(Linhas("select nvl(status_monitoramento, 'null'), nvl(xml_envio_monitoramento, 'null') from korvel_ven.romaneio"),
              (Tabela{{"null", "null"}}));

    // The manager writes it into its log: red and bold.
    ui::TRichEdit log(nullptr);
    U_IntegracaoMonitoramento::EscreveLogMonitoramento(&log, "Erro: " + r.mensagem, QColor(255, 0, 0));
    U_IntegracaoMonitoramento::EscreveLogMonitoramento(&log, "seguinte", QColor(0, 0, 0));
    EXPECT_EQ(log.Text(), "Erro: Falha no envio do XML. Erro: Login ou senha inválidos\nseguinte");
    QTextCursor c(log.document()->firstBlock());
    // At the start of a block the cursor reports the character after it, elsewhere the one before.
    // One step forward makes the format that of the first character.
    c.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    QTextCursor c2(log.document()->lastBlock());
    c2.movePosition(QTextCursor::NextCharacter);
    // The second line is written in normal weight, so the bold of the error must not carry over to
    // it.
    EXPECT_NE(c2.charFormat().fontWeight(), QFont::Bold);
}

// Covers what stops a send before the network: the parameters, the item limit of an invoice and
// the service address. The request count stays 0 through all three parts.
TEST_F(MonitoramentoSoap, RefusalsComeBeforeAnyCall)
{
    // A case is a name for the trace, one SQL change to the parameters, and the message expected
    // from both the send and the cancel.
    struct Caso {
        const char* nome;
        const char* ajuste;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"monitoring off", "update korvel_ven.parametros set utiliza_monitoramento_viagem = 0", ""},
        {"other layout", "update korvel_ven.parametros set layout_integracao = 'r'", ""},
        {"no address", "update korvel_ven.parametros set web_service_url = null", "URL do webservice não está parametrizado!"},
        {"no user", "update korvel_ven.parametros set web_service_usuario = null", "O Usuário do webservice não está parametrizado!"},
        {"no password", "update korvel_ven.parametros set web_service_senha = null", "A Senha do webservice não está parametrizado!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Left uncommitted on purpose of the rollback at the end of the loop. If a refused call
        // committed, the next case would still carry this change.
        session->execute(c.ajuste, {});
        const Resultado envio = Envia();
        EXPECT_EQ(envio.mensagem, c.mensagem);
        EXPECT_EQ(envio.protocolo, -1);
        const Resultado cancela = Cancela(5544);
        EXPECT_EQ(cancela.mensagem, c.mensagem);
        session->rollback();
    }
    EXPECT_EQ(service->RequestCount(), 0);

    // An invoice past the 255 items the service numbers is refused, not renumbered from 0.
    for (int i = 0; i < 256; ++i)
        Insert("KORVEL_VEN.ITEM_SAIDA_PRODUTO", {{"SEQUENCIAL_ITEM_SAIDA", 100 + i}, {"SEQUENCIAL_NOTA_SAIDA", 63},
                                               {"CODIGO_PRODUTO", "P2"}, {"QUANTIDADE", 1}, {"VALOR_UNITARIO", 1}, {"PESO", 1}});
    session->commit();
    Resultado r = Envia();
    EXPECT_EQ(r.mensagem, "Falha no envio do XML. Erro: A nota fiscal 5503 tem mais de 255 itens, o máximo que o monitoramento aceita por nota.");
    EXPECT_EQ(service->RequestCount(), 0);

    // Without the installation's service address the namespace is unknown and nothing goes out.
    run("delete from korvel_ven.item_saida_produto where sequencial_nota_saida = 63");
    qunsetenv("KORVEL_SIVIRAFULL_HOST");
    r = Envia();
    EXPECT_EQ(r.mensagem,
              "Falha no envio do XML. Erro: Endereço do serviço de monitoramento de viagens não configurado (SIVIRAFULL_HOST).");
    EXPECT_EQ(service->RequestCount(), 0);
}

// Romaneio 950 becomes the master of 951, and the send is still asked for 950. Orders 7001 and
// 7002 stay on the master and must not appear in the trip.
TEST_F(MonitoramentoSoap, ARomaneioWithTransshipmentsSendsTheirDeliveriesOnly)
{
    run("update korvel_ven.romaneio set possui_romaneio_transbordo = 1 where sequencial_romaneio = 950");
    Insert("KORVEL_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 951}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO_MESTRE", 950},
                                  {"TRANSBORDO_CARGA", 1}});
    // The order and its invoices each name their romaneio, so both tables have to move together.
    // Invoice 5504 moves too and is still left out, which is why one invoice is expected.
    run("update korvel_ven.pedido set sequencial_romaneio = 951 where sequencial_pedido = 7003");
    run("update korvel_mat.nota_saida set sequencial_romaneio = 951 where sequencial_pedido = 7003");
    service->Reply(200, Retorno("ImportarViagem", ns, 7, "ok"), "text/xml");
    const Resultado r = Envia();
    ASSERT_EQ(service->RequestCount(), 1) << r.mensagem.toStdString();
    const QList<XmlNo> entregas = test::Corpo(service->Requests()[0].body)["Viagem"]["Entregas"].Todos("Entrega");
    ASSERT_EQ(entregas.size(), 1);
    EXPECT_EQ(entregas[0]["Codigo"].texto, "LE-60");
    EXPECT_EQ(entregas[0]["NotasFiscais"].Todos("NotaFiscal").size(), 1);
}

} // namespace
