// The risk manager's SMP service, the trip-planning service and the freight-payment service: their
// interfaces as the registries hold them, their addresses taken from the installation's settings
// alone, and calls through the SOAP client against fake services on 127.0.0.1. One source, so that
// the three proxies' headers are compiled once here.
#include "apoio.h"
#include "endpoint_table.h"
#include "platform/net/soap.h"
#include "soap/WSIntegracaoRavex.h"
#include "soap/WS_PamCard.h"
#include "soap/WS_SMP.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_trip_services_test {

using namespace korvel::net::soap;
using korvel::test::FakeService;
using soaptest::kDc;
using soaptest::kTempuri;
namespace smp = korvel::soap::WS_SMP;
namespace rv = korvel::soap::WSIntegracaoRavex;
namespace pam = korvel::soap::WS_PamCard;

namespace {

using soaptest::Raised;
using soaptest::Setting;

// The registration rows of a method's parameters: name|namespace|item name|flags, the result last.
QStringList Rows(const RegisteredMethod& m) {
    // Each row is four fields joined by bars, and an absent one leaves its place empty: a
    // parameter with no namespace, item name or flags reads "arg0|||0". The three strings go in by
    // one arg call, so a percent sign within a name is not taken for a marker; the flags then fill
    // the %4 that is left.
    QStringList rows;
    for (const RegisteredParam& p : m.params)
        rows << QString("%1|%2|%3|%4").arg(p.name, p.ns, p.itemName).arg(p.flags);
    return rows;
}

// The three namespaces nest by suffix under the data contract prefix. Records are looked for under
// the first, the arguments of searches and cancellations under the second, results under the
// third.
const QString kSmpModelo = kDc + "ApisulLog.Integracao.Modelo";
const QString kSmpChamada = kSmpModelo + ".Chamada";
const QString kSmpRetorno = kSmpModelo + ".Retorno";

// Labels only the two namespaces that a request can carry here; the result namespace is left out
// because only request bodies are passed in.
QString SmpTree(const QByteArray& xml) {
    return soaptest::WireTree(xml, soaptest::WithCommonLabels({{kSmpModelo, "m"}, {kSmpChamada, "c"}}));
}

} // namespace

// Compares a hand-written table with both descriptions of the interface: the operation table
// compiled into the proxy and the method list held by the registry. Both are read at the same
// index, so they must agree in order as well as in content.
TEST(SoapSMPInterface, EveryOperationTakesTheTokenFirstAndHasItsActionResultAndNamespaces) {
    struct Op {
        const char* name;
        const char* result;
        QString resultNs;
        QStringList params;  // registration rows besides the token's and the result's
    };
    const unsigned nil = kNillable;
    // Builds the row a nillable parameter should have, in the format of Rows, so that expected and
    // registered rows compare as plain strings. The item name is given only for a list.
    const auto row = [&](const char* name, const QString& ns, const char* item = "") {
        return QString("%1|%2|%3|%4").arg(name, ns, item).arg(nil);
    };
    // InserePreSMP is the one operation whose result lies in another namespace, with "Negocio" in
    // its path.
    const QString preSmpRetorno = kDc + "ApisulLog.Negocio.Integracao.Modelo.Retorno";
    // The order is that of the proxy's operation table, as entry i is checked against operation i.
    // Numbers have no row: BuscaListaSMP has an empty list although it takes the token, and
    // InserePontoSMP shows one row for its three parameters. A new operation must be entered at
    // its own position, and the check of index 4 below moves with it.
    const std::vector<Op> ops = {
        {"InsereSMP", "RetornoInsereSMP2", kSmpRetorno, {row("smp", kSmpModelo)}},
        {"BuscaSMP", "RetornoBuscaSMP2", kSmpRetorno, {row("buscaSMPModeloIntegracao", kSmpChamada)}},
        {"BuscaListaSMP", "RetornoBuscaListaSMP2", kSmpRetorno, {}},
        {"CancelaSMP", "RetornoCancelaSMP2", kSmpRetorno, {row("cancelaSMPModeloIntegracao", kSmpChamada)}},
        {"InserePontoSMP", "RetornoInserePontoSMP2", kSmpRetorno,
         {row("listPontoSMP", kSmpModelo, "SMPPontoModeloIntegracao")}},
        {"FinalizaSMP", "RetornoFinalizaSMP2", kSmpRetorno, {row("finalizaSMPModeloIntegracao", kSmpChamada)}},
        {"BuscaTiposCarga", "RetornoBuscaTiposCarga2", kSmpRetorno, {row("buscaTiposCargaModeloIntegracao", kSmpChamada)}},
        {"BuscaTipoCarga", "RetornoBuscaTipoCarga2", kSmpRetorno, {row("buscaTipoCargaModeloIntegracao", kSmpChamada)}},
        {"BuscaSMPPlanoViagem", "RetornoBuscaSMPPlanoViagem2", kSmpRetorno, {row("buscaSMPPlanoViagem", kSmpChamada)}},
        {"AtualizaPreSMPCarregamento", "RetornoAtualizaPreSMPCarregamento2", kSmpRetorno,
         {row("preSMPModeloIntegracao", kSmpModelo)}},
        {"ReprogramaSMP", "RetornoReprogramaSMP2", kSmpRetorno, {row("reprogramacaoModeloIntegracao", kSmpModelo)}},
        {"InserePreSMP", "RetornoInserePreSMP2", preSmpRetorno,
         {row("preSMP", kDc + "ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP")}},
    };
    const RegisteredInterface* r = InvRegistry().Find(smp::ISMP_Info);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->unit, "WS_SMP");
    EXPECT_EQ(r->ns, kTempuri);
    EXPECT_EQ(r->options, unsigned(ioDocument));
    // Both sizes are asserted before the loop, which indexes the two tables by the length of this
    // one.
    ASSERT_EQ(smp::ISMP_Info.operationCount, int(ops.size()));
    ASSERT_EQ(r->methods.size(), ops.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        const Op& want = ops[i];
        const OperationInfo& op = smp::ISMP_Info.operations[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(QString(op.name), want.name);
        EXPECT_EQ(r->ActionFor(want.name), kTempuri + "ISMP/" + want.name);
        EXPECT_EQ(r->methods[i].returnName, QString(want.name) + "Result");
        // The result's type is an untyped pointer, so the cast on the next line is valid only once
        // the kind is known to be a contract; hence an assertion that ends the test.
        ASSERT_EQ(op.result.kind, Kind::Contract);
        EXPECT_EQ(QString(static_cast<const ClassInfo*>(op.result.type)->name), want.result);
        ASSERT_GE(op.paramCount, 1);
        EXPECT_EQ(QString(op.params[0].name), "token");
        EXPECT_EQ(op.params[0].kind, Kind::Int);
        // The result is registered as a parameter too, after the others, under the operation's
        // name with "Result" added and with the same nillable flag.
        EXPECT_EQ(Rows(r->methods[i]), want.params + QStringList{row((QString(want.name) + "Result").toUtf8(), want.resultNs)});
    }
    // The point list goes with the SMP's id, a number beyond int.
    const OperationInfo& pontos = smp::ISMP_Info.operations[4];
    // The three are the token, the list and the id; the count is asserted because the next line
    // indexes the last of them.
    ASSERT_EQ(pontos.paramCount, 3);
    EXPECT_EQ(pontos.params[2].kind, Kind::Long);
}

// The steps go from no setting, to a setting, to an address passed by the caller, and the first of
// them holds only while APISUL_SMP_HOST is not set.
TEST(SoapSMPInterface, TheRoutePlannerIsOnlyRegisteredAndTheAddressComesFromTheSettingAlone) {
    const RegisteredInterface* rotas = InvRegistry().Find(smp::VisiLog_Rotas_PRO_WSSoap_Info);
    ASSERT_NE(rotas, nullptr);
    EXPECT_EQ(rotas->unit, "WS_SMP");
    EXPECT_EQ(rotas->ns, kTempuri);
    EXPECT_EQ(rotas->ActionFor("getRotasPer"), kTempuri + "getRotasPer");
    EXPECT_EQ(rotas->options, unsigned(ioDocument));

    EXPECT_EQ(Raised([] { smp::ObterServicoSMP(); }),
              "Endereço do serviço de SMP não configurado (APISUL_SMP_HOST).");
    // The two closing slashes are deliberate: the address must come out with a single slash before
    // the service's file, however the setting ends.
    Setting host("APISUL_SMP_HOST", "https://smp.example.com.br//");
    EXPECT_EQ(smp::EnderecoSMP(false), "https://smp.example.com.br/ApisulLog.Integracao.SMP.svc");
    EXPECT_EQ(smp::ObterServicoSMP()->Transport().URL, "https://smp.example.com.br/ApisulLog.Integracao.SMP.svc");
    // By the description: the setting's description, the service and port the proxy names.
    EXPECT_EQ(smp::ObterServicoSMP(true)->Transport().WSDLLocation(), "https://smp.example.com.br/ApisulLog.Integracao.SMP.svc?wsdl");
    // A transport handed in is used itself, not copied, and its address is replaced by the one
    // passed, which also wins over the setting still in force. It is declared before the proxy
    // because the proxy refers to it and must go first.
    THTTPRIO caller("http://elsewhere.invalid/");
    auto proxy = smp::ObterServicoSMP(false, "http://127.0.0.1:9/SMP.svc", &caller);
    EXPECT_EQ(&proxy->Transport(), &caller);
    EXPECT_EQ(caller.URL, "http://127.0.0.1:9/SMP.svc");
}

TEST(SoapSMPClient, APointListGoesWithTheSmpIdBeyondIntAndTheRepliesMessagesComeBack) {
    FakeService service;
    // The reply is queued before the call, which returns only with its answer. Two of the message
    // lists are empty elements, and the success list holds one message.
    service.Reply(soaptest::SoapReply(
        "<InserePontoSMPResponse xmlns=\"http://tempuri.org/\"><InserePontoSMPResult "
        "xmlns:a=\"" + kSmpRetorno.toUtf8() + "\" xmlns:b=\"" + (kDc + "ApisulLog.Modelo.Retorno").toUtf8() + "\">"
        "<b:MensagensErro/><b:TransacaoOk>true</b:TransacaoOk><b:MensagensAviso/>"
        "<b:MensagensSucesso><b:RetornoMensagem><b:Codigo>7</b:Codigo><b:Mensagem>Ponto incluído</b:Mensagem>"
        "</b:RetornoMensagem></b:MensagensSucesso></InserePontoSMPResult></InserePontoSMPResponse>"));
    THTTPRIO rio(service.BaseUrl() + "/ApisulLog.Integracao.SMP.svc");
    smp::ISMP proxy(rio);
    // The setters are called in the opposite order to the elements expected below: the order on
    // the wire does not follow the calls. Members left unset are absent from the request.
    auto* ponto = new smp::SMPPontoModeloIntegracao2;
    ponto->SetIdentificador("Entrega 1");
    // Above 2147483647, the largest int; cut to 32 bits it would arrive as 705032705.
    ponto->SetIdSMPPonto(5000000001LL);
    const smp::ArrayOfSMPPontoModeloIntegracao pontos{ponto};
    // The id is 2^33 + 1, so a cut to 32 bits anywhere on the way would send 1. The returned
    // record belongs to the caller, while the point stays the test's own and is deleted after the
    // call.
    std::unique_ptr<smp::RetornoInserePontoSMP2> retorno(proxy.InserePontoSMP(321, pontos, 8589934593LL));
    delete ponto;

    // Asserted first, since taking the first request of an empty list is not valid.
    ASSERT_EQ(service.RequestCount(), 1);
    const auto request = service.Requests().first();
    EXPECT_EQ(request.path, "/ApisulLog.Integracao.SMP.svc");
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://tempuri.org/ISMP/InserePontoSMP\"");
    EXPECT_EQ(SmpTree(request.body), soaptest::Wrapped("InserePontoSMP",
                                                        "      svc:token=321\n"
                                                        "      svc:listPontoSMP\n"
                                                        "        m:SMPPontoModeloIntegracao\n"
                                                        "          m:IdSMPPonto=5000000001\n"
                                                        "          m:Identificador=Entrega 1\n"
                                                        "      svc:idSMP=8589934593\n"));
    ASSERT_NE(retorno, nullptr);
    EXPECT_TRUE(retorno->TransacaoOk());
    ASSERT_EQ(retorno->MensagensSucesso().size(), 1);
    EXPECT_EQ(retorno->MensagensSucesso()[0]->Codigo(), 7);
    EXPECT_EQ(retorno->MensagensSucesso()[0]->Mensagem(), "Ponto incluído");
}

// The registry entry is fetched once and read again after each change of address, which shows that
// the namespace is changed in place and that pointers to the entry stay usable.
TEST(SoapSiviraFull, TheInstallationsAddressIsTheNamespaceAndActionAndAnotherAddressRebindsTheTypes) {
    const RegisteredInterface* soap = InvRegistry().Find(rv::SiviraFullWebServiceSoap_Info);
    ASSERT_NE(soap, nullptr);
    EXPECT_EQ(soap->unit, "WSIntegracaoRavex");
    EXPECT_EQ(soap->options, unsigned(ioDocument));
    // The plain HTTP forms of the service are registered beside the SOAP one but carry no action
    // and no options.
    for (const InterfaceInfo* http : {&rv::SiviraFullWebServiceHttpGet_Info, &rv::SiviraFullWebServiceHttpPost_Info}) {
        const RegisteredInterface* r = InvRegistry().Find(*http);
        ASSERT_NE(r, nullptr) << http->name;
        EXPECT_EQ(r->soapAction, QString()) << http->name;
        EXPECT_EQ(r->options, 0u) << http->name;
        EXPECT_EQ(http->operationCount, 11) << http->name;
    }
    // This must run before any setting of the host is made in this test.
    EXPECT_EQ(Raised([] { rv::ObterServicoSiviraFull(); }),
              "Endereço do serviço de monitoramento de viagens não configurado (SIVIRAFULL_HOST).");

    // Both services live at the same time, so their ports, and with them the two namespaces,
    // differ. The second pass shows that the types follow a later address too, not just the first
    // one.
    FakeService first, second;
    const QByteArray devolucoes =
        "<RetornarViagemDevolucaoResult><RetornoDevolucao><IdViagem>11</IdViagem></RetornoDevolucao>"
        "<RetornoDevolucao><IdViagem>12</IdViagem></RetornoDevolucao></RetornarViagemDevolucaoResult>";
    // One host ends in a slash and the other does not; both must give the same form of address.
    struct Case {
        FakeService* service;
        const char* host;  // what the setting holds after the service's address
    };
    for (const Case& c : {Case{&first, "/"}, Case{&second, ""}}) {
        const QString ns = c.service->BaseUrl() + "/sivirafull/Service.asmx";
        SCOPED_TRACE(qPrintable(ns));
        // The reply is written in this pass's namespace, which the inner elements inherit from the
        // response element.
        c.service->Reply(soaptest::SoapReply("<RetornarViagemDevolucaoResponse xmlns=\"" + ns.toUtf8() + "\">" + devolucoes +
                                             "</RetornarViagemDevolucaoResponse>"));
        // The setting comes before the service is obtained, as the address is read from it at that
        // point.
        Setting host("SIVIRAFULL_HOST", c.service->BaseUrl() + c.host);
        EXPECT_EQ(rv::EnderecoSiviraFull(), ns);
        auto proxy = rv::ObterServicoSiviraFull();
        EXPECT_EQ(soap->ns, ns);
        EXPECT_EQ(soap->ActionFor("RetornarViagemDevolucao"), ns + "/RetornarViagemDevolucao");
        // A single type left in the former namespace would be written or looked for under the
        // wrong name, so the whole unit is gone through rather than only the types this call uses.
        for (const RegisteredType& t : RemClassRegistry().Types()) {
            if (t.unit == "WSIntegracaoRavex") {
                EXPECT_EQ(t.ns, ns) << qPrintable(t.name);
            }
        }

        rv::ArrayOfRetornoDevolucao2 lista = proxy->RetornarViagemDevolucao("usuario", "segredo", "12345678000190", true, false, 24);
        ASSERT_EQ(c.service->RequestCount(), 1);
        const auto request = c.service->Requests().first();
        EXPECT_EQ(request.path, "/sivirafull/Service.asmx");
        EXPECT_EQ(request.Header("SOAPAction"), "\"" + (ns + "/RetornarViagemDevolucao").toUtf8() + "\"");
        // The label stands for whichever namespace this pass has, so one expected text serves
        // both.
        EXPECT_EQ(soaptest::WireTree(request.body, soaptest::WithCommonLabels({{ns, "rv"}})),
                  "env:Envelope\n  env:Body\n    rv:RetornarViagemDevolucao\n"
                  "      rv:Login=usuario\n      rv:Senha=segredo\n      rv:CNPJEmissor=12345678000190\n"
                  "      rv:viagemFechadas=true\n      rv:viagensCanceladas=false\n      rv:periodoHoras=24\n");
        ASSERT_EQ(lista.size(), 2);
        EXPECT_EQ(lista[0]->IdViagem(), 11);
        EXPECT_EQ(lista[1]->IdViagem(), 12);
        // The list holds plain pointers that the caller must free, here once in each pass.
        qDeleteAll(lista);
    }
    // Only the location text is compared. This service's description is asked for with "?WSDL" in
    // capitals, the SMP's with "?wsdl".
    Setting host("SIVIRAFULL_HOST", "http://127.0.0.1:9");
    EXPECT_EQ(rv::ObterServicoSiviraFull(true)->Transport().WSDLLocation(), "http://127.0.0.1:9/sivirafull/Service.asmx?WSDL");
}

TEST(SoapPamCard, ATransactionSendsItsContextAndFieldsAndTheReplysFieldsComeBack) {
    const RegisteredInterface* r = InvRegistry().Find(pam::WSTransacional_Info);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->unit, "WS_PamCard");
    EXPECT_EQ(r->options, unsigned(ioDocument));
    ASSERT_EQ(r->methods.size(), 1u);
    EXPECT_EQ(r->methods[0].returnName, "return");
    // Unlike the SMP's rows, these have no flags and no namespace; the result's items are named
    // "fields", the element that repeats in the reply.
    EXPECT_EQ(Rows(r->methods[0]), (QStringList{"arg0|||0", "return||fields|0"}));

    // The installation names the namespace; here the types take one for the length of the test,
    // so that the unqualified elements show.
    const QString ns = QStringLiteral("http://ws.pamcard.test/");
    // The registry is shared by the whole program, so the namespace is put back to empty by a
    // destructor: that runs even when a failed assertion leaves the test early.
    struct Rebound {
        explicit Rebound(const QString& ns) { RemClassRegistry().RebindNamespace("WS_PamCard", ns); }
        ~Rebound() { RemClassRegistry().RebindNamespace("WS_PamCard", QString()); }
    } rebound(ns);
    FakeService service;
    // The response element is in the interface's namespace, and the empty xmlns on the return
    // element takes everything inside it out of any namespace. The items sit directly in the
    // return element, with no list element around them.
    service.Reply(soaptest::SoapReply(
        "<executeResponse xmlns=\"" + r->ns.toUtf8() + "\"><return xmlns=\"\">"
        "<fields><key>mensagem.codigo</key><value>0</value></fields>"
        "<fields><key>viagem.id</key><value>778</value></fields></return></executeResponse>"));
    THTTPRIO rio(service.BaseUrl() + "/WSTransacional");
    pam::WSTransacional proxy(rio);
    pam::requestTO pedido;
    pedido.Setcontext("FindCard");
    auto* campo = new pam::fieldTO;
    campo->Setkey("viagem.cartao.numero");
    campo->Setvalue("4321");
    // This field gets a key but no value, to show that an unset member is left out of the request
    // and not sent as an empty element.
    auto* valor = new pam::fieldTO;
    valor->Setkey("viagem.valor");
    pedido.Setfields({campo, valor});
    pam::responseTO resposta = proxy.execute(&pedido);

    ASSERT_EQ(service.RequestCount(), 1);
    // Each field is an element of its own, and the members have no namespace.
    EXPECT_EQ(soaptest::WireTree(service.Requests().first().body,
                                 soaptest::WithCommonLabels({{QString(), "u"}, {ns, "pam"}})).toStdString(),
              "env:Envelope\n  env:Body\n    u:execute\n      u:arg0\n        u:context=FindCard\n"
              "        u:fields\n          u:key=viagem.cartao.numero\n          u:value=4321\n"
              "        u:fields\n          u:key=viagem.valor\n");
    // Two "fields" elements side by side must be read as two items of one list.
    ASSERT_EQ(resposta.size(), 2);
    EXPECT_EQ(resposta[0]->key(), "mensagem.codigo");
    EXPECT_EQ(resposta[1]->key(), "viagem.id");
    EXPECT_EQ(resposta[1]->value(), "778");
    // The reply's items are the caller's to free, as with the trip-planning service's list.
    qDeleteAll(resposta);

    // Read back, the fields of a request are its list again.
    std::unique_ptr<TRemotable> lido(ContractFromXml(ContractToXml(pedido, "arg0", ns), pam::requestTO::kInfo));
    // The reader returns the base type; the cast holds because the description passed to it was
    // that of requestTO. The reference is valid only as long as the pointer above owns the record.
    const auto& de = static_cast<const pam::requestTO&>(*lido);
    ASSERT_EQ(de.fields().size(), 2);
    EXPECT_EQ(de.fields()[0]->value(), "4321");
    EXPECT_EQ(de.fields()[1]->key(), "viagem.valor");
    // The value left unset before writing is still unset after reading, which a comparison with an
    // empty string could not tell.
    EXPECT_FALSE(de.fields()[1]->value_Specified());
}

} // namespace soap_trip_services_test
