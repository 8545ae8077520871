// Calls through the SOAP client against a fake service on 127.0.0.1: the request envelopes of the
// postal-code service (RPC) and of the NF-e data service (document/literal) element by element,
// the action header of each, replies read back into results and in-out parameters, and faults.
#include "fake_service.h"
#include "platform/net/http.h"
#include "platform/net/soap.h"
#include "soap/InvoiceCareServices1.h"
#include "soap/WSCargas.h"
#include "soap/WS_CEP.h"
#include "xml_view.h"

#include <gtest/gtest.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_client_test {

using namespace korvel::net::soap;
using korvel::Variant;
using korvel::test::CannedReply;
using korvel::test::FakeService;

namespace {

// Names are compared as {namespace}local, so the tests hold whatever prefixes the client picks for
// the envelope, the schema instance or the operation.
const QString kEnv = "http://schemas.xmlsoap.org/soap/envelope/";
const QString kXsi = "http://www.w3.org/2001/XMLSchema-instance";
const QString kTempuri = "http://tempuri.org/";
const QString kCepNs = "urn:U_SDM-ISDMCep";

// Non-ASCII literals of this source go out as UTF-8 bytes, which is what the content type
// announces. A test that needs another charset has to fill a CannedReply by hand.
CannedReply Xml(const QByteArray& body, int status = 200) {
    CannedReply r;
    r.status = status;
    r.body = body;
    r.contentType = "text/xml; charset=utf-8";
    return r;
}

// The prefixes s, xsi and xsd are bound here, so a body fragment may use s:Fault, xsi:type or
// xsd:int freely. Any other prefix, such as NS1 or SOAP-ENC, must be declared inside the fragment
// itself.
QByteArray Envelope(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<s:Body>" + body + "</s:Body></s:Envelope>";
}

// The operation element of a request's body.
pugi::xml_node Operation(pugi::xml_document& doc, const QByteArray& request) {
    // The document belongs to the caller because the returned node is only a handle into it and
    // dies with it. The checks are EXPECT rather than ASSERT, since ASSERT can only be used in a
    // function that returns void.
    EXPECT_TRUE(doc.load_buffer(request.constData(), size_t(request.size())));
    pugi::xml_node env = doc.document_element();
    EXPECT_EQ(soaptest::QName(env), "{" + kEnv + "}Envelope");
    // Taking the first child demands that Body comes directly after the envelope's start: a Header
    // before it would fail the name check.
    pugi::xml_node body = env.first_child();
    EXPECT_EQ(soaptest::QName(body), "{" + kEnv + "}Body");
    EXPECT_EQ(soaptest::ChildNames(body).size(), 1);
    return body.first_child();
}

// One parameter in the order it must be written. The type is also empty for a parameter sent as
// nil in RPC style, such as OwnerData in the AS_Execute test.
struct Expected {
    const char* name;
    const char* type;  // xsi:type in RPC style; empty in document style
    const char* text;
};

// The names are compared first as one ordered list, so a missing, extra or swapped parameter shows
// up in a single message. The walk over the siblings then checks text and xsi:type. An empty ns
// gives names such as {}limit, which is how unqualified RPC parameters are expected.
void CheckParams(pugi::xml_node op, const QString& ns, const std::vector<Expected>& expected) {
    QStringList names, wanted;
    for (const Expected& e : expected) wanted << QStringLiteral("{%1}%2").arg(ns, e.name);
    names = soaptest::ChildNames(op);
    EXPECT_EQ(names, wanted);
    pugi::xml_node p = op.first_child();
    for (const Expected& e : expected) {
        // Stops the walk when the request has fewer elements than expected. ASSERT leaves this
        // function only; the calling test goes on.
        ASSERT_TRUE(p);
        EXPECT_EQ(QString::fromUtf8(p.text().get()), QString::fromUtf8(e.text)) << e.name;
        EXPECT_EQ(soaptest::AttributeNs(p, kXsi, "type"), QString(e.type)) << e.name;
        p = p.next_sibling();
    }
}

} // namespace

TEST(SoapClient, ObterListagemNFeSendsItsFourParametersInDocumentStyleWithItsAction) {
    FakeService service;
    // The result is a string that itself holds markup, so it is escaped in the reply. The reader
    // must undo the escaping once and must not take <lista> for a child element.
    service.Reply(Xml(Envelope("<ObterListagemNFeResponse xmlns=\"http://tempuri.org/\">"
                               "<ObterListagemNFeResult>&lt;lista&gt;3 notas&lt;/lista&gt;</ObterListagemNFeResult>"
                               "</ObterListagemNFeResponse>")));
    THTTPRIO rio(service.BaseUrl() + "/InvoiceCareServices.asmx");
    korvel::soap::InvoiceCareServices1::InvoiceCareServicesSoap proxy(rio);
    // The ampersand in the password must be escaped in the request. CheckParams sees it as plain
    // s3cr&t again because the XML parser has decoded it.
    const QString result = proxy.ObterListagemNFe("clerk", "s3cr&t", 55, "11/2026");
    EXPECT_EQ(result, "<lista>3 notas</lista>");

    ASSERT_EQ(service.RequestCount(), 1);
    const auto request = service.Requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/InvoiceCareServices.asmx");
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ObterListagemNFe\"");
    EXPECT_TRUE(request.Header("Content-Type").startsWith("text/xml")) << request.Header("Content-Type").constData();
    pugi::xml_document doc;
    pugi::xml_node op = Operation(doc, request.body);
    EXPECT_EQ(soaptest::QName(op), "{" + kTempuri + "}ObterListagemNFe");
    // In document style the parameters share the operation's namespace and carry no xsi:type; the
    // integer 55 is plain text.
    CheckParams(op, kTempuri, {{"userName", "", "clerk"}, {"Password", "", "s3cr&t"}, {"tipoNfe", "", "55"},
                               {"PeriodoMesAno", "", "11/2026"}});
}

TEST(SoapClient, ConsultaEnderecoSendsAnRpcRequestAndReadsTheRecords) {
    FakeService service;
    // The second item leaves out the xsi:type of its members and has no bairro at all, so the
    // reader may depend neither on the type attributes nor on every member being present.
    service.Reply(Xml(Envelope(
        "<NS1:ConsultaEnderecoResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\" "
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<return xsi:type=\"SOAP-ENC:Array\" xmlns:NS2=\"urn:ActionWebService\" SOAP-ENC:arrayType=\"NS2:CepStruct[2]\">"
        "<item xsi:type=\"NS2:CepStruct\"><cod_munic xsi:type=\"xsd:string\">3550308</cod_munic>"
        "<cep xsi:type=\"xsd:string\">01310-100</cep><endereco xsi:type=\"xsd:string\">Avenida Paulista</endereco>"
        "<uf xsi:type=\"xsd:string\">SP</uf><nome_munic xsi:type=\"xsd:string\">São Paulo</nome_munic>"
        "<bairro xsi:type=\"xsd:string\">Bela Vista</bairro></item>"
        "<item xsi:type=\"NS2:CepStruct\"><cod_munic>3509502</cod_munic><cep>13010-000</cep>"
        "<endereco>Rua Barão de Jaguara</endereco><uf>SP</uf><nome_munic>Campinas</nome_munic></item>"
        "</return></NS1:ConsultaEnderecoResponse>")));
    THTTPRIO rio(service.BaseUrl() + "/cep");
    korvel::soap::WS_CEP::ISDMCep proxy(rio);
    // The empty bairro argument must still be sent, as an empty xsd:string element, and not
    // dropped: the request check below counts on seven parameters.
    const auto records = proxy.ConsultaEndereco("hash", "Paulista", "", "São Paulo", "SP", 10, "info");

    // ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0]->nome_munic(), "São Paulo");
    EXPECT_EQ(records[0]->bairro(), "Bela Vista");
    EXPECT_EQ(records[1]->cod_munic(), "3509502");
    EXPECT_EQ(records[1]->cep(), "13010-000");
    EXPECT_EQ(records[1]->endereco(), "Rua Barão de Jaguara");
    EXPECT_EQ(records[1]->uf(), "SP");
    EXPECT_EQ(records[1]->nome_munic(), "Campinas");
    EXPECT_EQ(records[1]->bairro(), QString()) << "a missing element leaves the member empty";
    // The caller owns the records. qDeleteAll frees the objects but leaves the pointers in the
    // list, so nothing may use them afterwards.
    qDeleteAll(records);

    const auto request = service.Requests().first();
    // The RPC action joins namespace and operation with '#', whereas the document-style service
    // above uses the slash that ends its namespace.
    EXPECT_EQ(request.Header("SOAPAction"), "\"urn:U_SDM-ISDMCep#ConsultaEndereco\"");
    pugi::xml_document doc;
    pugi::xml_node op = Operation(doc, request.body);
    EXPECT_EQ(soaptest::QName(op), "{" + kCepNs + "}ConsultaEndereco");
    // The encoding style is expected on the Body element, the parent of the operation, and not on
    // the operation itself.
    EXPECT_EQ(soaptest::AttributeNs(op.parent(), kEnv, "encodingStyle"), "http://schemas.xmlsoap.org/soap/encoding/");
    CheckParams(op, QString(), {{"pHashAut", "xsd:string", "hash"}, {"endereco", "xsd:string", "Paulista"},
                                {"bairro", "xsd:string", ""}, {"nome_munic", "xsd:string", "São Paulo"},
                                {"uf", "xsd:string", "SP"}, {"limit", "xsd:int", "10"}, {"pInfo", "xsd:string", "info"}});
}

TEST(SoapClient, AsExecuteReturnsOnlyItsInOutParameters) {
    FakeService service;
    // The reply has no return element: its children carry the names of the in-out parameters and
    // are matched to them.
    service.Reply(Xml(Envelope("<NS1:AS_ExecuteResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\">"
                               "<Params xsi:type=\"xsd:int\">7</Params>"
                               "<OwnerData xsi:type=\"xsd:string\">depois</OwnerData>"
                               "</NS1:AS_ExecuteResponse>")));
    THTTPRIO rio(service.BaseUrl() + "/cep");
    korvel::soap::WS_CEP::ISDMCep proxy(rio);
    // One parameter starts as text and the other as null, to cover both forms in the request. The
    // call overwrites them in place: "antes" becomes 7 and null becomes "depois".
    Variant params(QStringLiteral("antes")), owner = Variant::Null();
    proxy.AS_Execute("prov", "select 1", params, owner);
    EXPECT_EQ(params, Variant(qint64(7)));
    EXPECT_EQ(owner, Variant(QStringLiteral("depois")));

    pugi::xml_document doc;
    pugi::xml_node op = Operation(doc, service.Requests().first().body);
    CheckParams(op, QString(), {{"ProviderName", "xsd:string", "prov"}, {"CommandText", "xsd:string", "select 1"},
                                {"Params", "xsd:string", "antes"}, {"OwnerData", "", ""}});
    // A null variant is sent as an element marked nil, without xsi:type, rather than being left
    // out.
    EXPECT_EQ(soaptest::AttributeNs(soaptest::ChildNamed(op, "OwnerData"), kXsi, "nil"), "true");
}

TEST(SoapClient, AFaultRaisesWithItsTextAndOtherFailuresKeepTheirKind) {
    FakeService service;
    // The three queued replies answer the three calls below in this order. The fault comes with
    // status 500, so the client has to look for a fault in the body before it reports the status
    // as an HTTP error.
    service.Reply(Xml(Envelope("<s:Fault><faultcode>s:Client</faultcode>"
                               "<faultstring xml:lang=\"pt-BR\">Chave de acesso inválida</faultstring>"
                               "<detail><motivo>dígito</motivo></detail></s:Fault>"),
                      500));
    service.Reply(Xml("<html>not here</html>", 404));
    // Status 200 with well-formed XML that is no envelope: the transfer succeeds and the reading
    // fails, hence the conversion error expected for the third call.
    service.Reply(Xml("<ok/>", 200));
    THTTPRIO rio(service.BaseUrl() + "/nfe");
    korvel::soap::InvoiceCareServices1::InvoiceCareServicesSoap proxy(rio);
    // A try block instead of EXPECT_THROW, because the members of the exception are examined too.
    try {
        proxy.ObterDadosNFe("u", "p", "3526");
        FAIL() << "no fault raised";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.Message(), "Chave de acesso inválida");
        EXPECT_EQ(e.FaultCode(), "s:Client");
        // The detail is handed over as the markup inside the detail element, without that
        // element's own tags.
        EXPECT_EQ(e.FaultDetail(), "<motivo>dígito</motivo>");
    }
    try {
        proxy.ObterDadosNFe("u", "p", "3526");
        FAIL() << "no error raised";
    } catch (const korvel::net::EHttpProtocolError& e) {
        EXPECT_EQ(e.ErrorCode(), 404);
    }
    EXPECT_THROW(proxy.ObterDadosNFe("u", "p", "3526"), ESOAPConvertError);
    // One request for each call, so a failed call is not sent again.
    EXPECT_EQ(service.RequestCount(), 3);
}

TEST(SoapClient, AnOperationThatTheInterfaceDoesNotHaveIsRefusedBeforeAnythingIsSent) {
    FakeService service;
    THTTPRIO rio(service.BaseUrl());
    SoapValue r;
    // Invoke is called directly because the typed proxy cannot express these mistakes. The first
    // call names an unknown operation; the second names a real one but passes no arguments, where
    // ConsultaCep takes three.
    EXPECT_THROW(rio.Invoke(korvel::soap::WS_CEP::ISDMCep_Info, "Inexistente", {}, &r), korvel::Exception);
    EXPECT_THROW(rio.Invoke(korvel::soap::WS_CEP::ISDMCep_Info, "ConsultaCep", {}, &r), korvel::Exception);
    EXPECT_EQ(service.RequestCount(), 0);
}

TEST(SoapClient, RecordsGivenByReferenceInAnEncodedReplyAreResolved) {
    FakeService service;
    const QByteArray head = "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\" "
                            "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:NS2=\"urn:ActionWebService\">";
    // The items refer to #2 and then #1 while the records stand in the order 1, 2, so the expected
    // result proves that ids are followed and not positions. The records are siblings of the
    // response element, so the lookup has to reach beyond it.
    service.Reply(Xml(Envelope(head +
        "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:CepStruct[2]\">"
        "<item href=\"#2\"/><item href=\"#1\"/></return></NS1:ConsultaCepResponse>"
        "<NS2:CepStruct id=\"1\" xsi:type=\"NS2:CepStruct\"><cep>11111-111</cep></NS2:CepStruct>"
        "<NS2:CepStruct id=\"2\" xsi:type=\"NS2:CepStruct\"><cep>22222-222</cep></NS2:CepStruct>")));
    service.Reply(Xml(Envelope(head + "<return><item href=\"#404\"/></return></NS1:ConsultaCepResponse>")));
    THTTPRIO rio(service.BaseUrl() + "/cep");
    korvel::soap::WS_CEP::ISDMCep proxy(rio);
    const auto records = proxy.ConsultaCep("h", "1", "i");
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0]->cep(), "22222-222");
    EXPECT_EQ(records[1]->cep(), "11111-111");
    qDeleteAll(records);
    // The count is taken after the first records are deleted, so the comparison below covers just
    // the failing call: a record it began must be freed before the exception leaves.
    const int live = TRemotable::LiveCount();
    EXPECT_THROW(proxy.ConsultaCep("h", "1", "i"), ESOAPConvertError) << "a reference to nothing";
    EXPECT_EQ(TRemotable::LiveCount(), live);
}

namespace {
// A small interface described by hand. The descriptions point at each other without copying, so
// they must outlive every use, and the 1 after an array is its length and has to change with it.
const ParamInfo kContaParams[] = {
    {"conta", Kind::Enumeration, &korvel::soap::WSCargas::TipoContaBanco_Info, ParamDir::In},
};
const OperationInfo kContaOps[] = {
    {"Conta", kContaParams, 1, true, {"", Kind::Enumeration, &korvel::soap::WSCargas::TipoContaBanco_Info, ParamDir::Out}},
};
const InterfaceInfo kConta{"IConta", "{00000000-0000-0000-0000-000000000002}", kContaOps, 1};
} // namespace

TEST(SoapClient, AnEnumerationTravelsAsItsIdentifierInUtf8) {
    // The namespace and the action are not part of InterfaceInfo, so both registrations must come
    // before Invoke. The registry is shared by the whole program, which is why this interface has
    // a name and an identifier of its own.
    InvRegistry().RegisterInterface(kConta, "urn:conta", "utf-8");
    InvRegistry().RegisterDefaultSOAPAction(kConta, "urn:conta#%operationName%");
    FakeService service;
    service.Reply(Xml(Envelope("<c:ContaResponse xmlns:c=\"urn:conta\"><return>Poupança</return></c:ContaResponse>")));
    THTTPRIO rio(service.BaseUrl());
    SoapValue conta, result;
    // An enumeration is held as its ordinal in the integer slot; only the XML carries the
    // identifier. The reply's "Poupança" therefore reads back as 2.
    conta.integer = int(korvel::soap::WSCargas::TipoContaBanco::Poupança);
    rio.Invoke(kConta, "Conta", {{&conta}}, &result);
    EXPECT_EQ(result.integer, 2);
    const QByteArray body = service.Requests().first().body;
    // The bytes c3 a7 are ç in UTF-8. The literal is split because the following a is a
    // hexadecimal digit and would otherwise be taken into the escape.
    EXPECT_TRUE(body.contains(">Poupan\xc3\xa7" "a</conta>")) << body.constData();
}

// A reply that names another operation, or that lacks the result, is no answer to the call.
TEST(SoapClient, AReplyOfAnotherOperationOrWithoutTheResultRaises) {
    const QByteArray head = "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\">";
    // The first case has a return element under the wrong operation name, the second the right
    // name without a result, and the third the right local name in a foreign namespace. Each must
    // fail by itself.
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"another operation", "<NS1:ConsultaEnderecoResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\"><return/></NS1:ConsultaEnderecoResponse>"},
        {"no result element", head + "</NS1:ConsultaCepResponse>"},
        {"the same name in another namespace",
         "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:outro-servico\"><return/></NS1:ConsultaCepResponse>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh service for each case keeps a reply that was not consumed from answering the
        // next one.
        FakeService service;
        service.Reply(Xml(Envelope(c.body)));
        THTTPRIO rio(service.BaseUrl() + "/cep");
        korvel::soap::WS_CEP::ISDMCep proxy(rio);
        EXPECT_THROW(proxy.ConsultaCep("h", "1", "i"), ESOAPConvertError);
    }
}

namespace {
// Strings need no type description, hence the null pointers where the enumeration above has its
// info.
const ParamInfo kSemNsParams[] = {{"valor", Kind::String, nullptr, ParamDir::In}};
const OperationInfo kSemNsOps[] = {{"Eco", kSemNsParams, 1, true, {"", Kind::String, nullptr, ParamDir::Out}}};
const InterfaceInfo kSemNs{"ISemNs", "{00000000-0000-0000-0000-000000000003}", kSemNsOps, 1};
} // namespace

// An RPC interface registered without a namespace writes its operation unqualified, never an
// empty prefix binding (which no XML reader takes).
TEST(SoapClient, AnRpcOperationWithoutNamespaceIsWrittenUnqualified) {
    InvRegistry().RegisterInterface(kSemNs, "", "utf-8");
    FakeService service;
    service.Reply(Xml(Envelope("<EcoResponse><return>ok</return></EcoResponse>")));
    THTTPRIO rio(service.BaseUrl());
    SoapValue valor, result;
    valor.text = "x";
    rio.Invoke(kSemNs, "Eco", {{&valor}}, &result);
    EXPECT_EQ(result.text, "ok");
    const QByteArray body = service.Requests().first().body;
    // Checked on the raw bytes because pugixml does not process namespaces and would load an empty
    // prefix binding without complaint.
    EXPECT_FALSE(body.contains("xmlns:NS1=\"\"")) << body.constData();
    pugi::xml_document doc;
    EXPECT_EQ(soaptest::QName(Operation(doc, body)), "{}Eco");
}

// A reply is read in the charset its XML declaration names, else the one of its Content-Type;
// windows-1252 with its own table (its 0x80-0x9F are letters and signs, not controls).
TEST(SoapClient, AReplyIsDecodedByItsDeclarationElseItsHeader) {
    // Byte e1 is á in both charsets, while 93, 94 and 80 are curly quotes and the euro sign in
    // windows-1252 but control characters in ISO-8859-1, so the message shows which table was
    // used. The literal is split before "cota" because c is a hexadecimal digit.
    const QByteArray fault = "<s:Fault><faultcode>s:Client</faultcode><faultstring>Chave inv\xe1lida \x93" "cota\x94 \x80" "</faultstring></s:Fault>";
    const QByteArray bare = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + fault + "</s:Body></s:Envelope>";
    // The first two cases send the same bytes and differ only in the header. The third sets a
    // windows-1252 declaration against a utf-8 header, and the fourth has single quotes in the
    // declaration and no charset in the header.
    const struct {
        const char* what;
        QByteArray body;
        QByteArray contentType;
        const char* message;
    } cases[] = {
        {"latin-1 by the header", bare, "text/xml; charset=ISO-8859-1", "Chave inválida \u0093cota\u0094 \u0080"},
        {"windows-1252 by the header", bare, "text/xml; charset=windows-1252", "Chave inválida “cota” €"},
        {"the declaration over the header", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + bare, "text/xml; charset=utf-8",
         "Chave inválida “cota” €"},
        {"latin-1 declared, quoted alike", "<?xml version='1.0' encoding='ISO-8859-1'?>" + bare, "text/xml",
         "Chave inválida \u0093cota\u0094 \u0080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeService service;
        CannedReply r;
        r.status = 500;
        r.body = c.body;
        r.contentType = c.contentType;
        service.Reply(r);
        THTTPRIO rio(service.BaseUrl() + "/nfe");
        korvel::soap::InvoiceCareServices1::InvoiceCareServicesSoap proxy(rio);
        try {
            proxy.ObterDadosNFe("u", "p", "3526");
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test.
            ADD_FAILURE() << "no fault raised";
        } catch (const ERemotableException& e) {
            EXPECT_EQ(e.Message().toStdString(), std::string(c.message));
        }
    }
}

// Text from outside (an observation, a password) with control characters still makes a
// well-formed request: XML 1.0 forbids them even as references, so they are left out.
TEST(SoapClient, ControlCharactersAreLeftOutOfTheRequest) {
    FakeService service;
    service.Reply(Xml(Envelope("<ObterDadosNFeResponse xmlns=\"http://tempuri.org/\"><ObterDadosNFeResult>ok</ObterDadosNFeResult>"
                               "</ObterDadosNFeResponse>")));
    THTTPRIO rio(service.BaseUrl() + "/nfe");
    korvel::soap::InvoiceCareServices1::InvoiceCareServicesSoap proxy(rio);
    // Besides the control characters, U+FFFE is excluded from XML 1.0 as well and must vanish. Tab
    // and line feed are permitted and have to survive, so the password arrives as "snha", tab,
    // "com", line feed, "linha".
    proxy.ObterDadosNFe(QString::fromUtf8("ana\x01\x0b"), QString::fromUtf8("s\x1bnha\tcom\nlinha"), QString(QChar(0xFFFE)) + "35");
    const QByteArray body = service.Requests().first().body;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(body.constData(), size_t(body.size()))) << body.constData();
    // Rules out character references of any kind, so the tab and the line feed must also be
    // written as they are.
    EXPECT_FALSE(body.contains("&#")) << body.constData();
    pugi::xml_node op = Operation(doc, body);
    QStringList texts;
    for (pugi::xml_node p : op.children()) texts << QString::fromUtf8(p.text().get());
    EXPECT_EQ(texts, (QStringList{"ana", "snha\tcom\nlinha", "35"}));
}

} // namespace soap_client_test
