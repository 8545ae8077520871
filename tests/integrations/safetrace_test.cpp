// Meat traceability: a romaneio's orders reported with their boxes and the quarters those came
// from, stored per romaneio and per order, and handed to the sender, which the module loads by
// its configured path; failures leave the romaneio pending and queue a notice.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"

#include "database/database.h"
#include "integrations/U_IntegracaoSafeTrace.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/net/soap.h"
#include "platform/oracle/engine.h"
#include "platform/ui/services.h"
#include "test_support.h"

#include <QDir>
#include <pugixml.hpp>
#include <dlfcn.h>

using namespace korvel;
using Tabela = std::vector<std::vector<QString>>;

namespace {

// The test's hold on the sender: the module loads and releases it per order, and the test keeps
// it loaded so that what it recorded survives between calls.
struct Remetente {
    // Stays null when the library can't be loaded, and the four function pointers then stay null
    // as well, so nothing here may be called before the handle has been checked. SetUp makes that
    // check.
    void* h = nullptr;
    void (*limpa)() = nullptr;
    void (*responde)(const char*) = nullptr;
    int (*chamadas)() = nullptr;
    const char* (*chamada)(int, int) = nullptr;

    // Opens the library the build names and looks up its four recording functions. It ends by
    // calling limpa, because a library that is already in the process keeps its data from one
    // fixture to the next and each test counts calls from zero.
    Remetente()
    {
        h = dlopen(FAKE_SAFETRACE_SENDER, RTLD_NOW);
        if (!h) return;
        limpa = reinterpret_cast<void (*)()>(dlsym(h, "fake_safetrace_limpa"));
        responde = reinterpret_cast<void (*)(const char*)>(dlsym(h, "fake_safetrace_responde"));
        chamadas = reinterpret_cast<int (*)()>(dlsym(h, "fake_safetrace_chamadas"));
        chamada = reinterpret_cast<const char* (*)(int, int)>(dlsym(h, "fake_safetrace_chamada"));
        limpa();
    }
    // Gives back this fixture's own reference. The module's loads are counted separately by the
    // dynamic loader, so neither side unloads the library while the other still holds it.
    ~Remetente()
    {
        if (h) dlclose(h);
    }
    // Reads one argument of the call numbered i, counted from 0: field 0 is the address, 1 the
    // report, 2 the user and 3 the password. The bytes are taken as Latin-1, so comparing a report
    // with accented names also checks the encoding it was handed over in.
    QString Campo(int i, int campo) const { return QString::fromLatin1(chamada(i, campo)); }
};

// Builds a date value with an optional time, midnight by default: Data(2019, 5, 3, 8, 15) is what
// the report prints as 2019-05-03 08:15:00 UTC.
Variant Data(int a, int m, int d, int h = 0, int min = 0, int s = 0) { return Variant::FromDate(EncodeDate(a, m, d) + EncodeTime(h, min, s)); }

// The report of order 9001 as the service reads it: one box of a quarter slaughtered here.
const QString kPedido9001 = QStringLiteral(
    "<?xml version=\"1.0\"?>\n"
    "<pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>9001</numeroPedido>"
    "<emailRetorno>qualidade@frigorifico.com.br</emailRetorno><sifFrigorifico>2001</sifFrigorifico>"
    "<siglaWebService>SAFETRACE</siglaWebService>"
    "<entradas><entrada><codigoArquivo>1</codigoArquivo><numeroPedido>60</numeroPedido>"
    "<dataAbate>2019-05-02 00:00:00 UTC</dataAbate><loteAbate>12</loteAbate><sequencialAbateLote>17</sequencialAbateLote>"
    "<sexo>M</sexo><idBanda>2</idBanda><qtdeDentes>4</qtdeDentes><acabamento>Mediana</acabamento>"
    "<pesoCarcacaQuente>128.750</pesoCarcacaQuente><dataDesossa>2019-05-03 08:15:00 UTC</dataDesossa>"
    "<loteDesossa>62</loteDesossa><nomeQuarto>Dianteiro</nomeQuarto><sifFrigorifico>2001</sifFrigorifico>"
    "<razaosocialFrigorifico>Frigorífico Modelo &amp; Filhos Ltda</razaosocialFrigorifico><cnpjFrigorifico>01234567000189</cnpjFrigorifico>"
    "<ufFrigorifico>GO</ufFrigorifico><municipioFrigorifico>Rio Verde</municipioFrigorifico>"
    "<nomePropriedade>Fazenda Boa Vista</nomePropriedade><razaoSocialPropriedade>João da Silva</razaoSocialPropriedade>"
    "<cnpjPropriedade>01234567890</cnpjPropriedade><ufPropriedade>GO</ufPropriedade><nirfPropriedade>1234567-8</nirfPropriedade>"
    "<municipioPropriedade>Rio Verde</municipioPropriedade><latitudePropriedade>-17.7923</latitudePropriedade>"
    "<longitudePropriedade>-50.9192</longitudePropriedade><CAR>GO-5218805-ABCD</CAR><codPropriedade>67</codPropriedade>"
    "<nfPropriedade>3305</nfPropriedade><GTA>445566</GTA><sifDesossa>4003</sifDesossa></entrada></entradas>"
    "<caixas><caixa><codigoArquivo>2</codigoArquivo><numeroPedido>9001</numeroPedido><codigoProduto>0789100000017</codigoProduto>"
    "<nomeProduto>Contrafile bovino resfria</nomeProduto><pesoLiquidoProduto>1,018.250</pesoLiquidoProduto>"
    "<idCaixa>CX-000000012345</idCaixa><dataDesossa>2019-05-03 14:30:00 UTC</dataDesossa>"
    "<loteDesossa><inter>2019-05-02 UTC</inter></loteDesossa><sifFrigorifico>3002</sifFrigorifico>"
    "<numeroNota>4521</numeroNota><palete>88</palete><cnpjDestino>04567890000123</cnpjDestino></caixa></caixas></pedido>\n");

// Seeds one company, the romaneio 500 with three orders of one box each, and the chain from those
// boxes back to the farm. The tests then change single rows and watch the report, the stored rows,
// the sender's calls or the notices. Values that could come from two places differ on purpose, so
// an expected text shows which row it was read from.
class Rastreabilidade : public test::WebhookFixture {
public:
    // The base set-up comes first because it provides the session used by the inserts. The single
    // commit at the end makes the rows visible to other sessions as well.
    void SetUp() override
    {
        test::WebhookFixture::SetUp();
        // The variable belongs to the process, not to the fixture, so it is set again for each
        // test, and a test that points it elsewhere has to put it back.
        qputenv("KORVEL_SAFETRACE_LIBRARY", FAKE_SAFETRACE_SENDER);
        // A fatal failure in SetUp keeps the test body from running, which would otherwise call
        // through null pointers.
        ASSERT_NE(remetente.h, nullptr) << dlerror();
        Empresa(*session, 1, "2001");
        // The blanks around the user and the password are deliberate: the sender is expected to
        // get both trimmed. Text 5 leads to notification process 3, which gives the notice its
        // sender address.
        Insert("KORVEL_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"INTEGRA_SAFE_TRACE", 1}, {"URL_SAFE_TRACE", "https://rastreio.exemplo/ws"},
                                         {"USUARIO_SAFE_TRACE", "  rastreio.frigo "}, {"SENHA_SAFE_TRACE", " s3nh@ "},
                                         {"DESTINATARIO_SAFE_TRACE", "qualidade@frigorifico.com.br"}, {"ID_AUTO_TEXTO_SAFE_TRACE", 5}});
        Insert("KORVEL.PROCESSO_NOTIFICACAO", {{"ID_PROCESSO_NOTIFICACAO", 3}, {"REMETENTE_DEFAULT", "naoresponda@frigorifico.com.br"}});
        // The placeholder is replaced by the romaneio's number and the service's reply is
        // appended, giving for instance "Romaneio 500 recusado: " followed by the reply.
        Insert("KORVEL.AUTO_TEXTO", {{"ID_AUTO_TEXTO", 5}, {"ID_PROCESSO_NOTIFICACAO", 3}, {"ASSUNTO", "Rastreio recusado"},
                                     {"MENSAGEM", "Romaneio <sequencial_romaneio> recusado: "}});
        // A participating customer, another of its group that does not take part, and one of no group.
        Insert("KORVEL_FIN.CLIENTE", {{"CODIGO_CLIENTE", 10}, {"RAZAO_SOCIAL", "Casa de Carnes Central"}, {"CGC", "04567890000123"}, {"ATIVO_SAFE_TRACE", 1}});
        // The head office number equals customer 10's own, which puts both in one group. That is
        // enough for order 9002 to be reported and stored, while the 0 in this row keeps it from
        // being sent.
        Insert("KORVEL_FIN.CLIENTE", {{"CODIGO_CLIENTE", 11}, {"RAZAO_SOCIAL", "Casa de Carnes Central Filial"}, {"CGC", "04567890000204"},
                                      {"CGC_MATRIZ", "04567890000123"}, {"ATIVO_SAFE_TRACE", 0}});
        Insert("KORVEL_FIN.CLIENTE", {{"CODIGO_CLIENTE", 12}, {"RAZAO_SOCIAL", "Mercado Avulso"}, {"CGC", "99888777000166"}});
        Insert("KORVEL_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 500}, {"CODIGO_EMPRESA", 1}, {"SITUACAO", "I"}});
        // The description is longer than the report allows: it comes out as its first 25
        // characters, "Contrafile bovino resfria". The bar code differs from both EANs below, so
        // the code in the report tells which source was used.
        Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "P100"}, {"DESCRICAO", "Contrafile bovino resfriado embalado a vacuo"},
                                      {"CODIGO_BARRAS", "7891234567895"}});
        Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "P200"}, {"DESCRICAO", "Acem bovino"}, {"CODIGO_BARRAS", "7890000000024"}});
        Insert("KORVEL_VEN.PRODUTO_EAN", {{"ID_PRODUTO_EAN", 1}, {"CODIGO_PRODUTO", "P100"}, {"CODIGO_EMPRESA", 1}, {"PADRAO", "13"}, {"EAN", "0789100000017"}});
        // A 14-digit code that must not be picked: the report takes the row of standard 13, and
        // when that is gone the product's bar code, not this one.
        Insert("KORVEL_VEN.PRODUTO_EAN", {{"ID_PRODUTO_EAN", 2}, {"CODIGO_PRODUTO", "P100"}, {"CODIGO_EMPRESA", 1}, {"PADRAO", "14"}, {"EAN", "17891000000014"}});
        // The production table of the boxes, its order and the weighing of one quarter.
        Insert("KORVEL_PCP.FAMILIA", {{"ID_FAMILIA", 4}, {"DESCRICAO", "Dianteiro"}});
        Insert("KORVEL_PCP.TABELA_PCP", {{"ID_TABELA_PCP", 60}, {"CODIGO_EMPRESA", 1}, {"ID_FAMILIA", 4}});
        // Slaughter date and registration differ from those of box batch 700 (2 May, 3002), so a
        // report showing 30 April and 5004 has fallen back to the production order.
        Insert("KORVEL_PCP.ORDEM_PRODUCAO", {{"ID_ORDEM_PRODUCAO", 61}, {"ID_TABELA_PCP", 60}, {"DATA_ABATE", Data(2019, 4, 30)}, {"SIF", "5004"}});
        // The batch of the quarter that was deboned. Its registration is the sifDesossa of the
        // entry, apart from the box's 3002 and the company's 2001.
        Insert("KORVEL_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", 710}, {"CODIGO_SIF", "4003"}});
        // This weighing joins production order 61 to quarter batch 710. Its time becomes the
        // entry's dataDesossa and its id, 62, the entry's loteDesossa.
        Insert("KORVEL_PEC.PESAGEM_DESOSSA", {{"ID_PESAGEM_DESOSSA", 62}, {"ID_ORDEM_PRODUCAO", 61}, {"ID_LOTE_ENTRADA", 710},
                                              {"DATA_PESAGEM", Data(2019, 5, 3, 8, 15)}});
        // Ties the quarter to slaughter record 64 and says which half it was cut from. Half 2
        // makes the report use the second carcass weight, 128.750, and not the first, 130.5.
        Insert("KORVEL_PCP.QUARTEIO", {{"ID_QUARTEIO", 63}, {"ID_LOTE_ENTRADA", 710}, {"ID_REGISTRO_ABATE", 64}, {"BANDA", 2}});
        Abate(*session, 64, 1, 17, "M", 4);
        Origem(*session);
        // The weight is above a thousand so that the group comma shows: 1018.25 is reported as
        // 1,018.250.
        Pedido(9001, 10, 1, "P100", 1018.25, 700, 4521);
        // The box number has 18 characters and the report keeps the first 15, CX-000000012345. The
        // pallet, the production time and the registration 3002 are also read from this batch.
        Insert("KORVEL_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", 700}, {"ID_TABELA_PCP", 60}, {"ID_ORDEM_PRODUCAO", 61}, {"CODIGO_PRODUTO", "P100"},
                                           {"NUMERO_CAIXA", "CX-000000012345678"}, {"DATA_PRODUCAO", Data(2019, 5, 3, 14, 30)},
                                           {"DATA_ABATE", Data(2019, 5, 2)}, {"CODIGO_SIF", "3002"}, {"ID_PALLET_EXPEDICAO", 88}});
        // Batch 701 below has no slaughter date of its own, unlike batch 700, which leaves the
        // date to be found elsewhere when the plant has no slaughter records.
        Pedido(9002, 11, 2, "P200", 18.25, 701, 4522);
        Insert("KORVEL_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", 701}, {"ID_TABELA_PCP", 60}, {"ID_ORDEM_PRODUCAO", 61}, {"CODIGO_PRODUTO", "P200"},
                                           {"NUMERO_CAIXA", "CX-2"}, {"DATA_PRODUCAO", Data(2019, 5, 3, 15, 0)}, {"CODIGO_SIF", "3002"}});
        Pedido(9003, 12, 3, "P200", 20, 702, 4523);
        Insert("KORVEL_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", 702}, {"ID_TABELA_PCP", 60}, {"CODIGO_PRODUTO", "P200"}, {"NUMERO_CAIXA", "CX-3"},
                                           {"DATA_PRODUCAO", Data(2019, 5, 3, 15, 0)}});
        session->commit();
    }

    // The ampersand in the name is there to be escaped: the report must show it as an entity.
    static void Empresa(oracle::Session& s, int codigo, const char* sif)
    {
        database::insertRow(s, "KORVEL_FIS.EMPRESA", {{"CODIGO_EMPRESA", codigo}, {"RAZAO_SOCIAL", "Frigorífico Modelo & Filhos Ltda"},
                                                     {"CGC", "01234567000189"}, {"UF", "GO"}, {"CIDADE", "Rio Verde"}, {"SIF", sif}});
    }
    // A slaughter record of the company with its batch, its hot carcass weighing and finish.
    static void Abate(oracle::Session& s, int registro, int empresa, int sequencia, const char* sexo, int dentes)
    {
        database::insertRow(s, "KORVEL_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", registro}, {"ID_LOTE_ABATE", 65}, {"CODIGO_EMPRESA", empresa},
                                                            {"SEQUENCIAL_ABATE_LOTE", sequencia}, {"SEXO", sexo}, {"QTDE_DENTES", dentes}});
        // One weight per half of the carcass. They differ so that a report reading the wrong half
        // is noticed.
        database::insertRow(s, "KORVEL_PEC.PESAGEM_CARCACA", {{"ID_PESAGEM_CARCACA", registro}, {"ID_REGISTRO_ABATE", registro}, {"PESO_1", 130.5},
                                                             {"PESO_2", 128.75}, {"ID_QUALIDADE_CARCACA", 2}});
    }
    // The slaughter batch 65, its cattle purchase and where the cattle came from.
    static void Origem(oracle::Session& s)
    {
        database::insertRow(s, "KORVEL_PEC.QUALIDADE_CARCACA", {{"ID_QUALIDADE_CARCACA", 2}, {"DESCRICAO", "Mediana"}});
        database::insertRow(s, "KORVEL_PEC.LOTE_ABATE", {{"ID_LOTE_ABATE", 65}, {"SEQUENCIAL_LOTE", 12}, {"DATA_ABATE", Data(2019, 5, 2)}, {"ID_ORDEM_COMPRA_GADO", 66}});
        database::insertRow(s, "KORVEL_PEC.ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 66}, {"ID_PROPRIEDADE_RURAL", 67}, {"ID_ENTIDADE", 68}});
        // The property has no tax number of its own here, so the report names the owner, entity
        // 68, with the owner's number. A test that sets one gets the property's name and number
        // instead.
        database::insertRow(s, "KORVEL_PEC.PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 67}, {"DESCRICAO", "Fazenda Boa Vista"}, {"ID_ENTIDADE", 68},
                                                               {"CEP", "75900000"}, {"NIRF", "1234567-8"}, {"NUMERO_CAR", "GO-5218805-ABCD"}});
        database::insertRow(s, "KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 68}, {"NOME", "João da Silva"}, {"CPF_CNPJ", "01234567890"}});
        // State, town and coordinates of the property aren't stored with it: its postal code leads
        // to the city, and the city row holds them.
        database::insertRow(s, "KORVEL_FIN.CEP", {{"CEP", "75900000"}, {"CODIGO_CIDADE", 5218805}});
        database::insertRow(s, "KORVEL_FIN.CIDADE", {{"CODIGO_CIDADE", 5218805}, {"NOME", "Rio Verde"}, {"UF", "GO"}, {"LATITUDE", "-17.7923"},
                                                    {"LONGITUDE", "-50.9192"}});
        database::insertRow(s, "KORVEL_PEC.RECEPCAO_GADO", {{"ID_RECEPCAO_GADO", 69}, {"ID_ORDEM_COMPRA_GADO", 66}});
        database::insertRow(s, "KORVEL_PEC.NOTA_FISCAL_PRODUTOR", {{"ID_NOTA_FISCAL_PRODUTOR", 1}, {"ID_RECEPCAO_GADO", 69}, {"NUMERO_NOTA", 3301}});
        // A second producer invoice for the same reception. The entry has room for one number and
        // is expected to show 3305, not 3301.
        database::insertRow(s, "KORVEL_PEC.NOTA_FISCAL_PRODUTOR", {{"ID_NOTA_FISCAL_PRODUTOR", 2}, {"ID_RECEPCAO_GADO", 69}, {"NUMERO_NOTA", 3305}});
        database::insertRow(s, "KORVEL_PEC.GTA", {{"ID_GTA", 1}, {"ID_RECEPCAO_GADO", 69}, {"NUMERO_GTA", 445566}});
        // The protein type of an order comes from the species group, reached through the received
        // item, so the report says BOVINO and not the species' own description.
        database::insertRow(s, "KORVEL_PEC.GRUPO_ESPECIE", {{"ID_GRUPO_ESPECIE", 1}, {"DESCRICAO", "BOVINO"}});
        database::insertRow(s, "KORVEL_PEC.ESPECIE", {{"ID_ESPECIE", 1}, {"ID_GRUPO_ESPECIE", 1}, {"DESCRICAO", "Nelore"}});
        database::insertRow(s, "KORVEL_PEC.ITEM_RECEPCAO_GADO", {{"ID_ITEM_RECEPCAO_GADO", 1}, {"ID_RECEPCAO_GADO", 69}, {"ID_ESPECIE", 1}});
    }
    // An order of the romaneio with one box and its outgoing invoice.
    void Pedido(int pedido, int cliente, int item, const char* produto, double peso, int lote, int nota)
    {
        Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", cliente}, {"SEQUENCIAL_ROMANEIO", 500}});
        Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", item}, {"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_PRODUTO", produto}});
        Insert("KORVEL_VEN.ITEM_PEDIDO_LOTE", {{"ID_ITEM_PEDIDO_LOTE", item}, {"SEQUENCIAL_ITEM_PEDIDO", item}, {"CODIGO_PRODUTO", produto},
                                               {"PESO", peso}, {"ID_LOTE_ENTRADA", lote}});
        Insert("KORVEL_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", item}, {"CODIGO_EMPRESA", 1}, {"NOTA_SAIDA", nota}, {"SEQUENCIAL_PEDIDO", pedido}});
    }
    // Commits at once, so the change also holds for code that reads through another session.
    void Exec(const QString& sql)
    {
        session->execute(sql, {});
        session->commit();
    }
    // Returns the message of the module's exception, or an empty text when the send went through,
    // so a test can compare success and failure alike. Other kinds of exception pass on and fail
    // the test.
    QString Envia()
    {
        try {
            U_IntegracaoSafeTrace::EnviaRomaneioSafeTrace(1, 500, true);
        } catch (const korvel::Exception& e) {
            return e.Message();
        }
        return QString();
    }
    // Builds the report without storing or sending it. Asking for one order must give a list of
    // one; the empty text returned otherwise avoids taking the front of an empty list.
    QString XmlDoPedido(double pedido)
    {
        auto r = U_IntegracaoSafeTrace::GeraRomaneioSafeTrace(500, pedido);
        EXPECT_EQ(r->pedidos.itens().size(), 1u);
        return r->pedidos.itens().empty() ? QString() : WSIntegracaoSafeTrace::GeraXMLSafeTrace(*r->pedidos.itens().front());
    }

    // Built with the fixture and released after it, which spans all the loads and releases the
    // module makes during a test.
    Remetente remetente;
};

// The first comparison is on the complete text, so element order, empty-element style and number
// formats are fixed along with the values.
TEST_F(Rastreabilidade, TheReportOfAnOrderHoldsItsBoxesAndTheQuartersTheyCameFrom)
{
    EXPECT_EQ(XmlDoPedido(9001), kPedido9001);

    // An order without boxes: empty lists and no protein type; the romaneio's text holds the orders.
    Exec("delete from korvel_ven.item_pedido_lote where id_item_pedido_lote = 2");
    // Order number 0 asks for all reportable orders of the romaneio, where a real number gives
    // that one alone.
    auto r = U_IntegracaoSafeTrace::GeraRomaneioSafeTrace(500, 0);
    ASSERT_EQ(r->pedidos.itens().size(), 2u);  // 9003's customer belongs to no participating group
    EXPECT_EQ(WSIntegracaoSafeTrace::GeraXMLSafeTrace(*r->pedidos.itens()[1]),
              "<?xml version=\"1.0\"?>\n<pedido><tipoProteina/><numeroPedido>9002</numeroPedido>"
              "<emailRetorno>qualidade@frigorifico.com.br</emailRetorno><sifFrigorifico>2001</sifFrigorifico>"
              "<siglaWebService>SAFETRACE</siglaWebService><entradas/><caixas/></pedido>\n");
    // The whole romaneio wraps the same order elements in one root, with a single declaration at
    // the top and not one per order.
    const QString romaneio = WSIntegracaoSafeTrace::GeraXMLSafeTrace(*r);
    EXPECT_TRUE(romaneio.startsWith("<?xml version=\"1.0\"?>\n<pedidos><pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>9001<")) << romaneio.toStdString();
    EXPECT_TRUE(romaneio.endsWith("<entradas/><caixas/></pedido></pedidos>\n")) << romaneio.toStdString();
}

// A text with quotes, line ends and control characters still gives a well-formed report, in the
// bytes the service reads.
TEST_F(Rastreabilidade, TextsWithQuotesAndControlCharactersStayWellFormed)
{
    // Each text is an SQL expression, because chr() is the plain way to get control characters
    // into the column. In the first case characters 1 and 27 vanish, the tab stays, and quotes,
    // apostrophe and angle brackets become entities.
    const struct {
        const char* razaoSocial;
        const char* elemento;
    } casos[] = {
        {"'Frigo ' || chr(1) || '\"Sul\" d''Oeste' || chr(9) || '<SA>' || chr(27)",
         "<razaosocialFrigorifico>Frigo &quot;Sul&quot; d&apos;Oeste\t&lt;SA&gt;</razaosocialFrigorifico>"},
        // A carriage return stays one: bare, it would reach the service as a line feed.
        {"'Frigo' || chr(13) || chr(10) || 'Sul'", "<razaosocialFrigorifico>Frigo&#13;\nSul</razaosocialFrigorifico>"},
        // Nothing left of the text: the element keeps both its tags.
        {"chr(1) || chr(2)", "<razaosocialFrigorifico></razaosocialFrigorifico>"},
    };
    for (const auto& c : casos) {
        // Every case overwrites the name left by the one before, so the cases don't depend on
        // their order.
        Exec(QStringLiteral("update korvel_fis.empresa set razao_social = ") + QString::fromUtf8(c.razaoSocial));
        const QString xml = XmlDoPedido(9001);
        EXPECT_TRUE(xml.contains(QString::fromUtf8(c.elemento))) << c.razaoSocial << "\n" << xml.toStdString();
        pugi::xml_document doc;
        // The parser gets UTF-8 bytes, since an XML declaration that names no encoding means
        // UTF-8. Searching the text alone wouldn't show that the document as a whole can be read.
        const QByteArray bytes = xml.toUtf8();
        EXPECT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size()))) << c.razaoSocial;
    }
}

TEST_F(Rastreabilidade, BoxesTakeTheEanOfTheCompanyElseTheBarCodeAndTheWeightInTheServicesFormat)
{
    // Without an EAN-13 of the company the bar code serves; weights keep three places and the
    // group comma, whatever the session's decimal comma.
    Exec("delete from korvel_ven.produto_ean where padrao = '13'");
    // Below a thousand there is no comma, so 18.25 must give 18.250: a point before the decimals
    // and a zero added to make three places.
    Exec("update korvel_ven.item_pedido_lote set peso = 18.25 where id_item_pedido_lote = 1");
    const QString xml = XmlDoPedido(9001);
    // The 14-digit row is still in the table, so this also shows that it isn't taken in place of
    // the missing one.
    EXPECT_TRUE(xml.contains("<codigoProduto>7891234567895</codigoProduto>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<pesoLiquidoProduto>18.250</pesoLiquidoProduto>")) << xml.toStdString();
}

TEST_F(Rastreabilidade, SendingStoresEachReportAndHandsTheParticipatingOrdersToTheSender)
{
    // An empty text means that no exception came out of the send.
    EXPECT_EQ(Envia(), QString());

    // 9001 is sent; 9002's customer does not take part itself (stored, not sent); 9003 is out.
    ASSERT_EQ(remetente.chamadas(), 1);
    EXPECT_EQ(remetente.Campo(0, 0), "https://rastreio.exemplo/ws");
    // Stored with blanks on both sides; what reaches the sender has none.
    EXPECT_EQ(remetente.Campo(0, 2), "rastreio.frigo");
    EXPECT_EQ(remetente.Campo(0, 3), "s3nh@");
    QString esperado = kPedido9001;
    // The sender receives carriage return and line feed where the built report has a line feed
    // alone, so the expected text is converted before it is compared.
    esperado.replace("\n", "\r\n");
    EXPECT_EQ(remetente.Campo(0, 1), esperado);

    // Both orders end in the same state, although the sender saw only 9001: an order that is
    // stored but not due to be sent isn't left pending.
    EXPECT_EQ(Rows("select sequencial_pedido, situacao, enviado_manual, usuario_geracao from korvel_ven.safetrace_pedido order by 1"),
              (Tabela{{"9001", "E", "0", "KORVEL"}, {"9002", "E", "0", "KORVEL"}}));
    // The romaneio's row keeps the report of the last order built, and the send's stamp.
    const Tabela romaneio = Rows("select situacao, enviado_manual, usuario_envio, nvl2(data_envio, 'S', 'N'), xml_remessa"
                                 " from korvel_ven.safetrace where sequencial_romaneio = 500");
    // Fatal, because the lines after it index the first row.
    ASSERT_EQ(romaneio.size(), 1u);
    EXPECT_EQ(romaneio[0][0], "E");
    EXPECT_EQ(romaneio[0][2], "KORVEL");
    EXPECT_EQ(romaneio[0][3], "S");
    // The stored text starts at 9002 directly under the root: each order built replaces the
    // romaneio's report instead of adding to it.
    EXPECT_TRUE(romaneio[0][4].startsWith("<?xml version=\"1.0\"?>\n<pedidos><pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>9002<"));
    EXPECT_EQ(Rows("select count(*) from korvel.notificacao"), (Tabela{{"0"}}));

    // A second run stores the reports again under the same rows and sends again.
    EXPECT_EQ(Envia(), QString());
    // The count covers both runs, so 2 means one more call for 9001, while the row counts below
    // stay as they were.
    EXPECT_EQ(remetente.chamadas(), 2);
    EXPECT_EQ(Rows("select count(*) from korvel_ven.safetrace_pedido"), (Tabela{{"2"}}));
    EXPECT_EQ(Rows("select count(*) from korvel_ven.safetrace"), (Tabela{{"1"}}));
}

// Runs three failures through the same checks: a refusal by the service, a sender that can't be
// loaded and a report that can't be built. They differ in whether there is a reply to quote and
// whether a romaneio row exists for the notice to point to.
TEST_F(Rastreabilidade, AFailedSendLeavesTheRomaneioPendingAndQueuesANotice)
{
    struct Caso {
        const char* nome;
        // Receives the fixture as an argument, because the table of cases is built before the loop
        // and each change must be made just before its own run.
        std::function<void(Rastreabilidade&)> prepara;
        QString mensagem;
        Tabela aviso;  // recipient, sender, subject, message, table, whether the key is the romaneio's row
    };
    // The order matters. The third case deletes product codes and clears the text setting without
    // restoring them, so it has to stay last.
    const Caso casos[] = {
        {"the service's reply holds the word in lower case",
         [](Rastreabilidade& t) { t.remetente.responde("Envio recusado: falha de certificado"); },
         "Falha no envio do XML. Erro: Envio recusado: falha de certificado Pedido: 9001",
         {{"qualidade@frigorifico.com.br", "naoresponda@frigorifico.com.br", "Rastreio recusado",
           "Romaneio 500 recusado: Envio recusado: falha de certificado", "KORVEL_VEN.SAFETRACE", "S"}}},
        {"the sender is not where the installation says",
         [](Rastreabilidade&) { qputenv("KORVEL_SAFETRACE_LIBRARY", "/nao/existe/DLLSafeTrace.so"); },
         "Falha no envio do XML. Erro: DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.",
         {{"qualidade@frigorifico.com.br", "naoresponda@frigorifico.com.br", "Rastreio recusado", "Romaneio 500 recusado: ",
           "KORVEL_VEN.SAFETRACE", "S"}}},
        {"a box whose product code is no number fails the build, with no reply and the default texts",
         [](Rastreabilidade& t) {
             // With both EANs gone the code must come from the bar code, which the next statement
             // makes unusable by ending it in a letter.
             t.Exec("delete from korvel_ven.produto_ean");
             t.Exec("update korvel_ven.produto set codigo_barras = '78912A' where codigo_produto = 'P100'");
             // With no text configured the notice falls back to a fixed subject and message, and
             // has no sender address, since that was found through the text.
             t.Exec("update korvel_ven.parametros set id_auto_texto_safe_trace = null");
         },
         "Falha no envio do XML. Erro: Erro na geração dos dados de Integração Safe Trace: ",
         {{"qualidade@frigorifico.com.br", "", "Falha envio/estrutura Integração Safe Trace",
           "Falha ao enviar o XML de Integração Safe Trace para o romanenio 500.", "KORVEL_VEN.SAFETRACE", "N"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The checks below compare complete results, so rows left by the previous case would be
        // counted as this one's.
        Exec("delete from korvel_ven.safetrace");
        Exec("delete from korvel_ven.safetrace_pedido");
        Exec("delete from korvel.notificacao");
        // Must come before prepara, which may queue a reply that a later reset could discard.
        remetente.limpa();
        c.prepara(*this);
        const QString mensagem = Envia();
        // Restored right after the send, since the second case pointed the whole process at a path
        // that doesn't exist and the next case needs the sender again.
        qputenv("KORVEL_SAFETRACE_LIBRARY", FAKE_SAFETRACE_SENDER);
        // Compared by its beginning, because a failed build appends its own cause to the fixed
        // text.
        EXPECT_TRUE(mensagem.startsWith(c.mensagem)) << mensagem.toStdString();
        // The key is compared with the romaneio row's id inside the query, since that id isn't
        // known beforehand. When there is no such row the comparison is with null, which is not
        // true, and the result is N.
        EXPECT_EQ(Rows("select destinatario, remetente, assunto, mensagem, tabela,"
                       " case when chave = (select to_char(id_safetrace) from korvel_ven.safetrace) then 'S' else 'N' end"
                       " from korvel.notificacao where tipo = 'E' and enviado = 0 and codigo_empresa = 1"),
                  c.aviso);
        // The loop stopped at the first order: the second was never built. (The last case
        // changes the fixture for good.)
        EXPECT_EQ(Rows("select count(*) from korvel_ven.safetrace_pedido where sequencial_pedido = 9002"), (Tabela{{"0"}}));
        const Tabela estado = Rows("select situacao, nvl2(data_envio, 'S', 'N') from korvel_ven.safetrace");
        // Only the cases whose notice points to a romaneio row have a state to check: pending,
        // with no send date, as no order got through.
        if (c.aviso[0][5] == "S") {
            EXPECT_EQ(estado, (Tabela{{"P", "N"}}));
        }
    }
}

// Shows that orders are sent one at a time and that a later failure doesn't take back an earlier
// success.
TEST_F(Rastreabilidade, TheFirstOrderStaysSentWhenTheSecondFails)
{
    // Makes order 9002 due for sending as well. Without this the sender would be called once and
    // the second reply would not be used.
    Exec("update korvel_fin.cliente set ativo_safe_trace = 1 where codigo_cliente = 11");
    // Replies are handed out in the order they are queued, one per call: this one answers 9001 and
    // the next answers 9002.
    remetente.responde("Recebido");
    remetente.responde("FALHA: pedido duplicado");
    EXPECT_EQ(Envia(), "Falha no envio do XML. Erro: FALHA: pedido duplicado Pedido: 9002");
    EXPECT_EQ(remetente.chamadas(), 2);
    // Pending and yet stamped with a send date: the date dates from the first order, the state
    // from the failure of the second.
    EXPECT_EQ(Rows("select situacao, nvl2(data_envio, 'S', 'N') from korvel_ven.safetrace"), (Tabela{{"P", "S"}}));
    EXPECT_EQ(Rows("select mensagem from korvel.notificacao"), (Tabela{{"Romaneio 500 recusado: FALHA: pedido duplicado"}}));
}

// A switch that is 0 or null ends the send silently, while a missing setting raises its own
// message. In both situations nothing may be stored, sent or queued.
TEST_F(Rastreabilidade, SettingsDecideWhetherAnythingHappens)
{
    struct Caso {
        const char* sql;
        QString mensagem;
    };
    // Each case removes one setting and leaves the others filled, so the message can be due to
    // that one alone.
    const Caso casos[] = {
        {"update korvel_ven.parametros set integra_safe_trace = 0", QString()},
        {"update korvel_ven.parametros set integra_safe_trace = null", QString()},
        {"update korvel_ven.parametros set url_safe_trace = null", "URL do webservice não está parametrizado!"},
        {"update korvel_ven.parametros set usuario_safe_trace = null", "O Usuário do webservice não está parametrizado!"},
        {"update korvel_ven.parametros set senha_safe_trace = null", "A Senha do webservice não está parametrizado!"},
        {"update korvel_ven.parametros set destinatario_safe_trace = null",
         "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        Exec(QString::fromLatin1(c.sql));
        EXPECT_EQ(Envia(), c.mensagem);
        EXPECT_EQ(remetente.chamadas(), 0);
        // Adds the counts of three tables, so a single zero proves that reports and notices are
        // all absent.
        EXPECT_EQ(Rows("select (select count(*) from korvel_ven.safetrace) + (select count(*) from korvel_ven.safetrace_pedido)"
                       " + (select count(*) from korvel.notificacao) from dual"),
                  (Tabela{{"0"}}));
        // Puts every setting back, since each case must start from a full configuration. The
        // switch is included because the first two cases turn it off.
        Exec("update korvel_ven.parametros set integra_safe_trace = 1, url_safe_trace = 'https://rastreio.exemplo/ws',"
             " usuario_safe_trace = '  rastreio.frigo ', senha_safe_trace = ' s3nh@ ', destinatario_safe_trace = 'qualidade@frigorifico.com.br'");
    }
}

TEST_F(Rastreabilidade, WithoutSlaughterRecordsTheBatchGivesTheSlaughterDateAndRegistration)
{
    // The plant keeps no slaughter records: each box takes them from its batch, its production
    // order or the item it was received as.
    Exec("delete from korvel_pec.registro_abate");
    // Takes the batch's own date away so that box 700 has to fall back to production order 61. Its
    // registration 3002 stays in place.
    Exec("update korvel_pcp.lote_entrada set data_abate = null where id_lote_entrada = 700");
    Exec("update korvel_fin.cliente set ativo_safe_trace = 1 where codigo_cliente = 11");
    // An item with a slaughter date and registration found nowhere else in the data, to be linked
    // to batch 701.
    Insert("KORVEL_VEN.ITEM_RECEPCAO_PRODUTO", {{"ID_ITEM_RECEPCAO_PRODUTO", 730}, {"ID_RECEPCAO_PRODUTO", 1}, {"CODIGO_PRODUTO", "P200"},
                                                {"DATA_ABATE", Data(2019, 4, 28)}, {"SIF", "7007"}});
    Exec("update korvel_pcp.lote_entrada set id_item_recepcao_produto = 730 where id_lote_entrada = 701");
    auto r = U_IntegracaoSafeTrace::GeraRomaneioSafeTrace(500, 0);
    ASSERT_EQ(r->pedidos.itens().size(), 2u);
    // Uses at(), which throws on an empty list, so a missing box fails the test instead of reading
    // past the end.
    const auto& produzida = *r->pedidos.itens()[0]->caixas.itens().at(0);
    EXPECT_EQ(produzida.loteDesossa->inter, "2019-04-30 UTC");
    // The batch still holds 3002, yet 5004 is expected: the registration follows the source that
    // gave the date.
    EXPECT_EQ(produzida.sifFrigorifico, "5004");
    const auto& recebida = *r->pedidos.itens()[1]->caixas.itens().at(0);
    // Batch 701 also has production order 61 with 30 April, so 28 April shows that the received
    // item goes before the production order.
    EXPECT_EQ(recebida.loteDesossa->inter, "2019-04-28 UTC");
    EXPECT_EQ(recebida.sifFrigorifico, "7007");
    // No slaughter record, no entry.
    EXPECT_TRUE(r->pedidos.itens()[0]->entradas.itens().empty());
}

TEST_F(Rastreabilidade, AnEarlierDeboningStageLeadsToItsQuarters)
{
    // Table 80 deboned a batch that table 60 had put out: the entries are 60's quarters, with
    // the earlier weighing's date and id and the cattle owner as the entity.
    Insert("KORVEL_PCP.TABELA_PCP", {{"ID_TABELA_PCP", 80}, {"CODIGO_EMPRESA", 1}, {"ID_FAMILIA", 4}});
    Insert("KORVEL_PCP.ORDEM_PRODUCAO", {{"ID_ORDEM_PRODUCAO", 81}, {"ID_TABELA_PCP", 80}});
    // The batch between the two stages: put out by table 60 and weighed by table 80. Its
    // registration 9009 must not appear in the entry.
    Insert("KORVEL_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", 810}, {"ID_TABELA_PCP", 60}, {"CODIGO_SIF", "9009"}});
    // The later weighing, with an id and a date that would give 82 and 4 May if the report stopped
    // at this stage.
    Insert("KORVEL_PEC.PESAGEM_DESOSSA", {{"ID_PESAGEM_DESOSSA", 82}, {"ID_ORDEM_PRODUCAO", 81}, {"ID_LOTE_ENTRADA", 810},
                                          {"DATA_PESAGEM", Data(2019, 5, 4, 7, 0)}});
    // Moves the box to the later table. The way back is now table 80, order 81, weighing 82, batch
    // 810, table 60, order 61, weighing 62, and quarter batch 710 with its slaughter record.
    Exec("update korvel_pcp.lote_entrada set id_tabela_pcp = 80 where id_lote_entrada = 700");
    Exec("update korvel_pec.propriedade_rural set cnpj_propriedade = '00998877000155'");
    auto r = U_IntegracaoSafeTrace::GeraRomaneioSafeTrace(500, 9001);
    const auto& entradas = r->pedidos.itens().at(0)->entradas.itens();
    ASSERT_EQ(entradas.size(), 1u);
    // The entry carries the number of the table that handled the quarters, 60, and not the 80 of
    // the box.
    EXPECT_EQ(entradas[0]->numeroPedido, "60");
    EXPECT_EQ(entradas[0]->dataDesossa, "2019-05-03 08:15:00 UTC");
    EXPECT_EQ(entradas[0]->loteDesossa, "62");
    EXPECT_EQ(entradas[0]->sifDesossa, "4003");
    // A property with a tax number of its own is its own name and number.
    EXPECT_EQ(entradas[0]->razaoSocialPropriedade, "Fazenda Boa Vista");
    EXPECT_EQ(entradas[0]->cnpjPropriedade, "00998877000155");
    // The protein type too must be found through the earlier stage, as batch 810 has no slaughter
    // record of its own.
    EXPECT_EQ(r->pedidos.itens().at(0)->tipoProteina, "BOVINO");
}

// Two quarters feed the same production order: one slaughtered here, one received from company 7.
// The test first tries link names that must be refused, then adds the link and expects each
// quarter's data from its own database.
TEST_F(Rastreabilidade, QuartersReceivedFromAnotherUnitAreReadThroughItsConfiguredLinkOnly)
{
    // The unit the quarters came from keeps their slaughter and cattle data in its own database.
    const QString outro = QDir(QFileInfo(path).path()).filePath("unidade_norte.db");
    {
        // The inner block closes the session and the database before the link opens the same file.
        auto origem = database::openDatabase(outro, false);
        auto s = origem.database->openSession();
        database::insertRow(*s, "KORVEL_FIS.EMPRESA", {{"CODIGO_EMPRESA", 7}, {"RAZAO_SOCIAL", "Unidade Norte"}, {"CGC", "11222333000144"},
                                                       {"UF", "PA"}, {"CIDADE", "Marabá"}, {"SIF", "7777"}});
        // Record 900 exists in this database only; the plant's own tables have no row for it.
        database::insertRow(*s, "KORVEL_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", 900}, {"ID_LOTE_ABATE", 65}, {"CODIGO_EMPRESA", 7},
                                                             {"SEQUENCIAL_ABATE_LOTE", 3}, {"SEXO", "F"}, {"QTDE_DENTES", 2}});
        // The received quarter is half 1, so the first weight, 101.200, is the one to expect here.
        database::insertRow(*s, "KORVEL_PEC.PESAGEM_CARCACA", {{"ID_PESAGEM_CARCACA", 900}, {"ID_REGISTRO_ABATE", 900}, {"PESO_1", 101.2},
                                                              {"PESO_2", 99.9}, {"ID_QUALIDADE_CARCACA", 2}});
        Origem(*s);
        // Origem has given both databases the same keys and the same texts. The new name tells
        // which of them answered.
        s->execute("update korvel_pec.propriedade_rural set descricao = 'Fazenda Rio Claro'", {});
        s->commit();
    }
    Insert("KORVEL_VEN.ITEM_RECEPCAO_PRODUTO", {{"ID_ITEM_RECEPCAO_PRODUTO", 730}, {"ID_RECEPCAO_PRODUTO", 1}, {"CODIGO_PRODUTO", "P100"}});
    // Says which company the received item came from. Company 7 then leads to its unit row, and
    // that row gives the name of the link.
    Insert("KORVEL_VEN.CONSISTENCIA_ITEM_RECEPCAO", {{"ID_CONSISTENCIA_ITEM_RECEPCAO", 1}, {"ID_ITEM_RECEPCAO_PRODUTO", 730}, {"CODIGO_EMPRESA_ORIGEM", 7}});
    Insert("KORVEL.UNIDADE", {{"ID_UNIDADE", 1}, {"CODIGO_EMPRESA", 7}, {"DESCRICAO", "Unidade Norte"}, {"DBLINK", "UNIDADE_NORTE"}});
    Insert("KORVEL_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", 720}, {"ID_ITEM_RECEPCAO_PRODUTO", 730}, {"CODIGO_SIF", "7777"}});
    Insert("KORVEL_PEC.PESAGEM_DESOSSA", {{"ID_PESAGEM_DESOSSA", 74}, {"ID_ORDEM_PRODUCAO", 61}, {"ID_LOTE_ENTRADA", 720},
                                          {"DATA_PESAGEM", Data(2019, 5, 3, 9, 0)}});
    // Names a slaughter record the local database lacks, so this quarter can be described only
    // through the link.
    Insert("KORVEL_PCP.QUARTEIO", {{"ID_QUARTEIO", 75}, {"ID_LOTE_ENTRADA", 720}, {"ID_REGISTRO_ABATE", 900}, {"BANDA", 1}});
    session->commit();

    // A link the database does not have is refused, and so is a name that is no plain link name.
    for (const char* link : {"UNIDADE_NORTE", "UNIDADE_NORTE t, korvel_fis.empresa", "UNIDADE_NORTE--"}) {
        SCOPED_TRACE(link);
        Exec(QStringLiteral("update korvel.unidade set dblink = '%1'").arg(QString::fromLatin1(link)));
        try {
            // The first name is well formed but the database has no such link yet; the other two
            // carry more than a name. All three must end in the same message.
            U_IntegracaoSafeTrace::GeraRomaneioSafeTrace(500, 9001);
            ADD_FAILURE() << "built through a link that is not configured";
        } catch (const korvel::Exception& e) {
            EXPECT_TRUE(e.Message().contains("não está configurado neste banco")) << e.Message().toStdString();
        }
    }

    // Written in lower case while the link is added in upper case: the name has to match whatever
    // its case.
    Exec("update korvel.unidade set dblink = 'unidade_norte'");
    database->addDatabaseLink("UNIDADE_NORTE", outro);
    auto r = U_IntegracaoSafeTrace::GeraRomaneioSafeTrace(500, 9001);
    Tabela entradas;
    for (const auto& e : r->pedidos.itens().at(0)->entradas.itens())
        entradas.push_back({e->sexo, e->pesoCarcacaQuente, e->sifFrigorifico, e->municipioFrigorifico, e->nomePropriedade, e->loteDesossa});
    // Sorted because the order of the entries isn't part of what is tested. F comes before M,
    // which puts the received quarter first.
    std::sort(entradas.begin(), entradas.end());
    // The local quarter from the plant's own tables, the received one from the unit's.
    EXPECT_EQ(entradas, (Tabela{{"F", "101.200", "7777", "Marabá", "Fazenda Rio Claro", "74"},
                                {"M", "128.750", "2001", "Rio Verde", "Fazenda Boa Vista", "62"}}));
}

// Needs no database or sender, so it is a plain test outside the fixture.
TEST(RastreabilidadeServico, TheServicesInterfaceIsRegisteredOnceAtLoadUnderTheConfiguredNamespace)
{
    // The module registers it when it starts; a second start registers nothing more.
    using namespace korvel::net::soap;
    WSIntegracaoSafeTrace::Initialization();
    // Counted after one explicit start, so the comparison holds whether or not the module had
    // already registered when it was loaded.
    const int registros = InvRegistry().RegistrationCount();
    WSIntegracaoSafeTrace::Initialization();
    EXPECT_EQ(InvRegistry().RegistrationCount(), registros);
    const RegisteredInterface* i = InvRegistry().Find(WSIntegracaoSafeTrace::LeitorCarnesWS_Info);
    // Fatal, like the checks on the operation and its parameter count below, because the lines
    // that follow read through the pointer or index the parameters.
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->ns, WSIntegracaoSafeTrace::NamespaceLeitorCarnesWS());
    EXPECT_EQ(i->encoding, "UTF-8");
    EXPECT_EQ(i->options, unsigned(ioDocument));
    EXPECT_TRUE(i->soapAction.isEmpty());
    const OperationInfo* xml = WSIntegracaoSafeTrace::LeitorCarnesWS_Info.Find("xml");
    ASSERT_NE(xml, nullptr);
    ASSERT_EQ(xml->paramCount, 3);
    EXPECT_STREQ(xml->params[1].name, "codigoEmpresa");
    EXPECT_TRUE(xml->hasResult);
    WSIntegracaoSafeTrace::Finalization();
}

} // namespace
