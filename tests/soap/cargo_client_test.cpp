// The cargo endpoint's operations called through the SOAP client against a fake service on
// 127.0.0.1: each request envelope element by element with its action, replies read into their
// envelope and paging contracts, replies without a payload, operations without parameters, and a
// fault raised to the caller.
#include "fake_service.h"
#include "platform/net/soap.h"
#include "soap/WSCargas.h"
#include "xml_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace korvel::net::soap;
using korvel::test::CannedReply;
using korvel::test::FakeService;
namespace cargo = korvel::soap::WSCargas;

namespace {

// Prefix of the default namespaces that .NET data contracts get; the contract's own namespace is
// appended to it. It stands above kLabels because that table is built from it at start-up, and
// objects of one source file are initialised in the order they are written.
const QString kDc = QStringLiteral("http://schemas.datacontract.org/2004/07/");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Expected trees use these short labels in place of whole namespace URIs. A namespace that is not
// listed shows up in the tree as "?" and its URI, so an element written in an unexpected namespace
// makes the comparison fail with the reason in plain sight.
const std::map<QString, QString> kLabels = {
    {"http://schemas.xmlsoap.org/soap/envelope/", "env"},
    {"http://tempuri.org/", "svc"},
    {kDc + "DUV.WebService", "ws"},
    {kDc + "Dominio.ObjetosDeValor.WebService.Carga", "carga"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "enum"},
    {kDc + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "pessoas"},
    {"http://schemas.microsoft.com/2003/10/Serialization/Arrays", "arrays"},
};

// One line per element: indentation, namespace label, local name, then its text or " nil".
void RenderNode(pugi::xml_node node, int depth, QString& out) {
    const auto label = kLabels.find(soaptest::NamespaceOf(node));
    // Two spaces per level: svc:inicio at depth 3, below Envelope, Body and the operation, comes
    // out with six spaces in front, which is the indentation the expected strings carry.
    out += QString(depth * 2, ' ') + (label == kLabels.end() ? "?" + soaptest::NamespaceOf(node) : label->second) + ":" +
           soaptest::LocalName(node);
    if (soaptest::AttributeNs(node, kXsi, "nil") == "true") out += " nil";
    // A first pass over the children finds out whether this is a leaf, because text is shown for
    // leaves alone; the text of an element that also has child elements is left out of the tree.
    bool elements = false;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) elements = true;
    // An empty leaf gets no equals sign, so an empty string parameter reads
    // svc:codigoIntegracaoFilial and stays apart from a nil one, which ends in the nil mark.
    if (!elements && *node.text().get()) out += "=" + QString::fromUtf8(node.text().get());
    out += "\n";
    // Children follow in document order, so a tree comparison also checks the order in which the
    // elements were written.
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) RenderNode(c, depth + 1, out);
}

// Parses a recorded request and renders it from its root element. A parse failure is a non-fatal
// expectation that prints the raw bytes, so the caller's comparison still runs afterwards.
QString RequestTree(const QByteArray& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()))) << xml.constData();
    QString out;
    RenderNode(doc.document_element(), 0, out);
    return out;
}

// Puts a body into a SOAP 1.1 envelope. The prefix s is declared on the envelope, so a body may
// use it, as the fault reply does with s:Fault.
CannedReply SoapReply(const QByteArray& body, int status = 200) {
    CannedReply r;
    r.status = status;
    r.contentType = "text/xml; charset=utf-8";
    r.body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + body + "</s:Body></s:Envelope>";
    return r;
}

// A reply of the service: the response element, the result in the envelopes' namespace.
CannedReply Result(const char* operation, const QByteArray& members) {
    const QByteArray op(operation);
    // The response and result elements take the default namespace, while a: and i: are declared on
    // the result element for the members. A case that needs a further prefix, such as b:, has to
    // declare it within its own members.
    return SoapReply("<" + op + "Response xmlns=\"http://tempuri.org/\"><" + op +
                     "Result xmlns:a=\"http://schemas.datacontract.org/2004/07/DUV.WebService\" "
                     "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" + members + "</" + op + "Result></" + op +
                     "Response>");
}

// The expected tree around an operation. params has to arrive indented by six spaces with a
// newline after each line; an operation without parameters passes an empty string and the tree
// ends at the operation's own line.
QString Wrapped(const QString& operation, const QString& params) {
    return "env:Envelope\n  env:Body\n    svc:" + operation + "\n" + params;
}

} // namespace

TEST(SoapCargoClient, APagedQuerySendsItsFourParametersAndReadsThePageOfProtocols) {
    FakeService service;
    // The reply mixes the three states a member can be in: with a value, nil (Mensagem, the second
    // record's Remetente) and absent (the first record's Remetente, the second's
    // protocoloIntegracaoPedido).
    service.Reply(Result("BuscarCargasPendentesIntegracao",
        "<a:CodigoMensagem>200</a:CodigoMensagem><a:DataRetorno>17/12/2026 10:00:00</a:DataRetorno>"
        "<a:Mensagem i:nil=\"true\"/>"
        "<a:Objeto><a:Itens xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\">"
        "<b:Protocolos><b:RastreamentoPedido>R-1</b:RastreamentoPedido>"
        "<b:protocoloIntegracaoCarga>101</b:protocoloIntegracaoCarga>"
        "<b:protocoloIntegracaoPedido>5001</b:protocoloIntegracaoPedido></b:Protocolos>"
        "<b:Protocolos><b:Remetente i:nil=\"true\"/><b:protocoloIntegracaoCarga>102</b:protocoloIntegracaoCarga>"
        "</b:Protocolos></a:Itens>"
        "<a:NumeroTotalDeRegistro>7</a:NumeroTotalDeRegistro></a:Objeto>"
        "<a:Status>true</a:Status>"));
    THTTPRIO rio(service.BaseUrl() + "/Cargas.svc");
    cargo::ICargas proxy(rio);
    // Taken before the call, so the counts below measure what the reply created and not objects
    // that were alive already.
    const int live = TRemotable::LiveCount();
    std::unique_ptr<cargo::RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2> envelope(
        proxy.BuscarCargasPendentesIntegracao(0, 50, "OP-7", ""));

    ASSERT_EQ(service.RequestCount(), 1);
    const auto request = service.Requests().first();
    EXPECT_EQ(request.path, "/Cargas.svc");
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICargas/BuscarCargasPendentesIntegracao\"");
    EXPECT_TRUE(request.Header("Content-Type").startsWith("text/xml"));
    // The zero and the empty string were passed as arguments and are sent too: inicio=0, and
    // codigoIntegracaoFilial as an empty element rather than nil or left out.
    EXPECT_EQ(RequestTree(request.body), Wrapped("BuscarCargasPendentesIntegracao",
                                                 "      svc:inicio=0\n"
                                                 "      svc:limite=50\n"
                                                 "      svc:codigoIntegracaoTipoOperacao=OP-7\n"
                                                 "      svc:codigoIntegracaoFilial\n"));

    ASSERT_NE(envelope, nullptr);
    EXPECT_TRUE(envelope->Status());
    EXPECT_EQ(envelope->CodigoMensagem(), 200);
    EXPECT_EQ(envelope->DataRetorno(), "17/12/2026 10:00:00");
    EXPECT_TRUE(envelope->Mensagem_Specified()) << "a nil message was in the reply";
    EXPECT_EQ(envelope->Mensagem(), QString());
    cargo::PaginacaoOfProtocolosVQbIXuKl2* page = envelope->Objeto();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->NumeroTotalDeRegistro(), 7);
    const cargo::ArrayOfProtocolos2 items = page->Itens();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->protocoloIntegracaoCarga(), 101);
    EXPECT_EQ(items[0]->protocoloIntegracaoPedido(), 5001);
    EXPECT_EQ(items[0]->RastreamentoPedido(), "R-1");
    EXPECT_FALSE(items[0]->Remetente_Specified());
    EXPECT_TRUE(items[1]->Remetente_Specified());
    EXPECT_EQ(items[1]->Remetente(), nullptr);
    EXPECT_FALSE(items[1]->protocoloIntegracaoPedido_Specified());
    // Four objects came with the reply: the envelope, its page and two protocol records. The nil
    // Remetente created none.
    EXPECT_EQ(TRemotable::LiveCount(), live + 4);
    envelope.reset();
    EXPECT_EQ(TRemotable::LiveCount(), live) << "the envelope frees its page and the records on it";
}

TEST(SoapCargoClient, AddingACargoSendsOnlyWhatWasAssignedAndReadsTheProtocols) {
    FakeService service;
    // Replies are handed out in the order they were queued: the first call gets protocols 9001 and
    // 9002, the second the refusal with code 400.
    service.Reply(Result("AdicionarCarga",
        "<a:CodigoMensagem>0</a:CodigoMensagem><a:Mensagem>Carga integrada</a:Mensagem>"
        "<a:Objeto xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\">"
        "<b:protocoloIntegracaoCarga>9001</b:protocoloIntegracaoCarga>"
        "<b:protocoloIntegracaoPedido>9002</b:protocoloIntegracaoPedido></a:Objeto>"
        "<a:Status>true</a:Status>"));
    // The same call answered without a payload.
    service.Reply(Result("AdicionarCarga", "<a:CodigoMensagem>400</a:CodigoMensagem>"
                                           "<a:Mensagem>Filial não encontrada</a:Mensagem><a:Status>false</a:Status>"));
    THTTPRIO rio(service.BaseUrl() + "/Cargas.svc");
    cargo::ICargas proxy(rio);

    cargo::CargaIntegracao2 carga;
    carga.SetNumeroCarga("C-1");
    carga.SetDiasRestricaoEntrega({cargo::DiaSemana::Segunda, cargo::DiaSemana::Sexta});
    // The cast comes before the shift because shifting a 32-bit int by 40 is undefined. The
    // result, 1099511627776, does not fit an int, so it shows that the member is carried in 64
    // bits.
    carga.SetProtocoloCotacao(qint64(1) << 40);
    auto* remetente = new cargo::Pessoa2;
    remetente->SetCPFCNPJ("12.345.678/0001-90");
    // The record takes over the object and frees it with itself, so the test holds no owner for
    // remetente.
    carga.SetRemetente(remetente);
    carga.SetExecaoCab(false);

    std::unique_ptr<cargo::RetornoOfProtocolosVQbIXuKl2> ok(proxy.AdicionarCarga(&carga));
    const auto request = service.Requests().first();
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICargas/AdicionarCarga\"");
    // The members appear in alphabetical order and not in the order of the setters: NumeroCarga
    // was set first but comes third. ExecaoCab is written although it is false, since being
    // assigned decides, not the value.
    EXPECT_EQ(RequestTree(request.body), Wrapped("AdicionarCarga",
                                                 "      svc:cargaIntegracao\n"
                                                 "        carga:DiasRestricaoEntrega\n"
                                                 "          enum:DiaSemana=Segunda\n"
                                                 "          enum:DiaSemana=Sexta\n"
                                                 "        carga:ExecaoCab=false\n"
                                                 "        carga:NumeroCarga=C-1\n"
                                                 "        carga:ProtocoloCotacao=1099511627776\n"
                                                 "        carga:Remetente\n"
                                                 "          pessoas:CPFCNPJ=12.345.678/0001-90\n"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->Status());
    EXPECT_EQ(ok->Mensagem(), "Carga integrada");
    EXPECT_FALSE(ok->DataRetorno_Specified());
    ASSERT_NE(ok->Objeto(), nullptr);
    EXPECT_EQ(ok->Objeto()->protocoloIntegracaoCarga(), 9001);
    EXPECT_EQ(ok->Objeto()->protocoloIntegracaoPedido(), 9002);
    EXPECT_EQ(carga.Remetente(), remetente) << "the parameter stays the caller's";

    std::unique_ptr<cargo::RetornoOfProtocolosVQbIXuKl2> refused(proxy.AdicionarCarga(&carga));
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->Status());
    // A plain false could also mean that no Status came; the specified flag shows that the service
    // really answered false.
    EXPECT_TRUE(refused->Status_Specified());
    EXPECT_EQ(refused->CodigoMensagem(), 400);
    EXPECT_EQ(refused->Mensagem(), "Filial não encontrada");
    EXPECT_FALSE(refused->Objeto_Specified());
    EXPECT_EQ(refused->Objeto(), nullptr);
}

TEST(SoapCargoClient, AFaultOfTheServiceRaisesAfterTheEnumerationAndDecimalWereSent) {
    FakeService service;
    service.Reply(SoapReply("<s:Fault><faultcode>s:Server</faultcode>"
                            "<faultstring xml:lang=\"pt-BR\">Carga não encontrada para averbação</faultstring>"
                            "</s:Fault>",
                            500));
    THTTPRIO rio(service.BaseUrl() + "/Cargas.svc");
    cargo::ICargas proxy(rio);
    TXSDecimal valor;
    valor.XSToNative("1500.75");
    const int live = TRemotable::LiveCount();
    // If the call did return, delete would free the envelope and FAIL would end the test; with the
    // fault raised, control goes straight to the handler.
    try {
        // The enumeration's first value is sent like any other.
        delete proxy.AverbarCarga(77, 0, "BK-1", 3, "", cargo::FormaAverbacaoCTE::Definitiva, &valor);
        FAIL() << "no fault raised";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.Message(), "Carga não encontrada para averbação");
        EXPECT_EQ(e.FaultCode(), "s:Server");
    }
    // A call that ends in a fault must leave no half-built envelope behind.
    EXPECT_EQ(TRemotable::LiveCount(), live);
    const auto request = service.Requests().first();
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICargas/AverbarCarga\"");
    // Parameters go out in the order of the operation's signature, unlike the alphabetical members
    // of the cargo record: forma follows numeroOrgemServico. The enumeration travels as its name
    // and the decimal as its text.
    EXPECT_EQ(RequestTree(request.body), Wrapped("AverbarCarga",
                                                 "      svc:protocoloIntegracaoCarga=77\n"
                                                 "      svc:codigoBooking=0\n"
                                                 "      svc:numeroBooking=BK-1\n"
                                                 "      svc:codigoOrdemServico=3\n"
                                                 "      svc:numeroOrgemServico\n"
                                                 "      svc:forma=Definitiva\n"
                                                 "      svc:novoValorMercadoria=1500.75\n"));
}

TEST(SoapCargoClient, OperationsOfEveryParameterKindWriteTheirRequestsAndReadTheirEnvelopes) {
    // One row per kind of parameter or payload. The call returns the base type so that one table
    // holds operations with different envelopes; check then casts back to the envelope type its
    // operation returns, and the two have to agree.
    struct Case {
        const char* operation;
        std::function<TRemotable*(cargo::ICargas&)> call;
        const char* params;  // the operation element's children
        QByteArray reply;    // the result's members
        std::function<void(TRemotable*)> check;
    };
    const Case cases[] = {
        {"BuscarCargasPorTransportador", [](cargo::ICargas& p) { return p.BuscarCargasPorTransportador(); }, "",
         "<a:Objeto xmlns:b=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\">"
         "<b:Carga><b:NumeroCarga>N-1</b:NumeroCarga><b:Protocolo>5</b:Protocolo></b:Carga>"
         "<b:Carga><b:CargaDePreCarga>true</b:CargaDePreCarga></b:Carga></a:Objeto><a:Status>true</a:Status>",
         [](TRemotable* r) {
             const auto cargas = static_cast<cargo::RetornoOfArrayOfCargaVQbIXuKl2*>(r)->Objeto();
             // An ASSERT inside a lambda leaves the lambda alone, so the indexing below is guarded
             // while the loop still goes on to its count check.
             ASSERT_EQ(cargas.size(), 2);
             EXPECT_EQ(cargas[0]->NumeroCarga(), "N-1");
             EXPECT_EQ(cargas[0]->Protocolo(), 5);
             EXPECT_TRUE(cargas[1]->CargaDePreCarga());
         }},
        {"AgruparCargas", [](cargo::ICargas& p) { return p.AgruparCargas({11, 12, 13}); },
         "      svc:ProtocoloCargas\n        arrays:int=11\n        arrays:int=12\n        arrays:int=13\n",
         "<a:Objeto>4242</a:Objeto><a:Status>true</a:Status>",
         [](TRemotable* r) { EXPECT_EQ(static_cast<cargo::RetornoOfint2*>(r)->Objeto(), 4242); }},
        {"AtualizarPLPeObejtoPostalCorreios", [](cargo::ICargas& p) {
             auto* a = new cargo::PostagemCorreios2;
             a->SetPLP("PLP-9");
             // The call does not take over the records in the array, so the row frees its own
             // after the call has written it. The null entry keeps its place and goes out as a nil
             // element.
             std::unique_ptr<cargo::PostagemCorreios2> owned(a);
             return p.AtualizarPLPeObejtoPostalCorreios({a, nullptr});
         },
         "      svc:postagensCorreios\n        carga:PostagemCorreios\n          carga:PLP=PLP-9\n"
         "        carga:PostagemCorreios nil\n",
         "<a:Status>true</a:Status>",
         [](TRemotable* r) {
             auto* e = static_cast<cargo::RetornoOfboolean2*>(r);
             EXPECT_TRUE(e->Status());
             EXPECT_FALSE(e->Objeto_Specified());
             EXPECT_FALSE(e->Objeto());
         }},
        {"BuscarCargasPorTransportadorV2", [](cargo::ICargas& p) { return p.BuscarCargasPorTransportadorV2(true); },
         "      svc:naoRetornarCargasComplementares=true\n", "<a:Objeto i:nil=\"true\"/>",
         [](TRemotable* r) {
             auto* e = static_cast<cargo::RetornoOfArrayOfCargaVQbIXuKl2*>(r);
             EXPECT_TRUE(e->Objeto_Specified());
             EXPECT_TRUE(e->Objeto().isEmpty());
         }},
        {"SolicitarCancelamentoDaCarga",
         [](cargo::ICargas& p) { return p.SolicitarCancelamentoDaCarga(31, "Pedido duplicado", "maria"); },
         "      svc:protocoloIntegracaoCarga=31\n      svc:motivoDoCancelamento=Pedido duplicado\n"
         "      svc:usuarioERPSolicitouCancelamento=maria\n",
         "<a:Objeto>AguardandoAprovacao</a:Objeto><a:Status>true</a:Status>",
         [](TRemotable* r) {
             EXPECT_EQ(static_cast<cargo::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2*>(r)->Objeto(),
                       cargo::RetornoSolicitacaoCancelamento::AguardandoAprovacao);
         }},
        {"AtualizarFaixaTemperatura", [](cargo::ICargas& p) {
             // The decimal lives on the stack until the call has returned; the null second bound
             // is sent as a nil element, not left out.
             TXSDecimal inicial;
             inicial.XSToNative("-18.5");
             return p.AtualizarFaixaTemperatura("FT-1", "Congelados", &inicial, nullptr);
         },
         "      svc:codigoIntegracao=FT-1\n      svc:descricao=Congelados\n      svc:faixaInicial=-18.5\n"
         "      svc:faixaFinal nil\n",
         "<a:Objeto>true</a:Objeto><a:Status>true</a:Status>",
         [](TRemotable* r) { EXPECT_TRUE(static_cast<cargo::RetornoOfboolean2*>(r)->Objeto()); }},
        {"BuscarListaReciboValePedagio", [](cargo::ICargas& p) { return p.BuscarListaReciboValePedagio(8); },
         "      svc:protocoloCarga=8\n",
         "<a:Objeto xmlns:b=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">"
         "<b:string>recibo 1</b:string><b:string>recibo 2</b:string></a:Objeto>",
         [](TRemotable* r) {
             EXPECT_EQ(static_cast<cargo::RetornoOfArrayOfstringuHEDJ7Dj2*>(r)->Objeto(),
                       (QStringList{"recibo 1", "recibo 2"}));
         }},
        {"BuscarDiarioBordo", [](cargo::ICargas& p) { return p.BuscarDiarioBordo(8); }, "      svc:protocoloCarga=8\n",
         "<a:Objeto i:nil=\"true\"/><a:Status>true</a:Status>",
         [](TRemotable* r) {
             auto* e = static_cast<cargo::RetornoOfstring2*>(r);
             EXPECT_TRUE(e->Objeto_Specified());
             EXPECT_EQ(e->Objeto(), QString());
         }},
    };
    // A fresh service and proxy per row keep the request count at one and stop an unread reply
    // from reaching the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        FakeService service;
        service.Reply(Result(c.operation, c.reply));
        THTTPRIO rio(service.BaseUrl() + "/Cargas.svc");
        cargo::ICargas proxy(rio);
        const int live = TRemotable::LiveCount();
        std::unique_ptr<TRemotable> result(c.call(proxy));
        ASSERT_EQ(service.RequestCount(), 1);
        const auto request = service.Requests().first();
        EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ICargas/" + QByteArray(c.operation) + "\"");
        EXPECT_EQ(RequestTree(request.body), Wrapped(c.operation, c.params));
        ASSERT_NE(result, nullptr);
        c.check(result.get());
        // Released by hand so that the count below is taken after the envelope, and what it owns,
        // is gone.
        result.reset();
        EXPECT_EQ(TRemotable::LiveCount(), live);
    }
}
