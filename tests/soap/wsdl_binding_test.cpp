// Proxies bound by their service's WSDL description against fake services on 127.0.0.1: the
// description is fetched once, the address of the proxy's own service and port is where the calls
// go (never a decoy port's), and a description that cannot give an address says why.
#include "apoio.h"
#include "endpoint_table.h"
#include "platform/net/soap.h"
#include "soap/WSIntegracaoRavex.h"
#include "soap/WS_MDE.h"
#include "soap/WS_SMP.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_wsdl_binding_test {

using namespace korvel::net::soap;
using korvel::test::CannedReply;
using korvel::test::FakeService;
namespace smp = korvel::soap::WS_SMP;
namespace rv = korvel::soap::WSIntegracaoRavex;
namespace mde = korvel::soap::WS_MDE;

namespace {

using soaptest::Raised;
using soaptest::Setting;

// A description with a decoy service of the same port name and a decoy port in the right
// service ahead of the real one; the elements carry the prefix the description chose.
QByteArray Description(const QString& prefix, const QString& service, const QString& port, const QString& base) {
    const QString p = prefix.isEmpty() ? QString() : prefix + ":";
    const QString ns = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<%1definitions %2=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
               " xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" targetNamespace=\"http://tempuri.org/\">"
               "<%1service name=\"Outro\"><%1port name=\"%4\"><soap:address location=\"%5/decoy/service\"/></%1port></%1service>"
               "<%1service name=\"%3\"><%1port name=\"%4_Outra\"><soap:address location=\"%5/decoy/port\"/></%1port>"
               "<%1port name=\"%4\" binding=\"tns:b\"><soap12:address location=\"%5/real/endpoint\"/></%1port></%1service>"
               "</%1definitions>")
        .arg(p, ns, service, port, base)
        .toUtf8();
}

CannedReply Wsdl(const QByteArray& body) { return CannedReply{200, body, "text/xml; charset=utf-8"}; }

CannedReply Fault(const char* text) {
    return soaptest::SoapReply(QByteArray("<s:Fault><faultcode>s:Server</faultcode><faultstring>") + text +
                                   "</faultstring></s:Fault>",
                               500);
}

// A proxy bound by its description, its transport and one call through it.
struct Bound {
    THTTPRIO* rio;
    std::function<void()> call;
    std::shared_ptr<void> keep;
};

struct Proxy {
    const char* name;
    const char* setting;
    QString settingSuffix;       // what the setting holds after the fake's address
    QString descriptionTarget;   // the description's path and query as requested
    QString service, port;
    QByteArray action;
    std::function<Bound()> bind;  // no address given: the default description's
};

TEST(SoapWsdlBinding, EachProxyPostsToTheAddressOfItsOwnServicesPortAndReadsTheDescriptionOnce) {
    const QList<Proxy> proxies = {
        {"SMP", "APISUL_SMP_HOST", "/", "/ApisulLog.Integracao.SMP.svc?wsdl", "SMP", "BasicHttpBinding_ISMP",
         "\"http://tempuri.org/ISMP/BuscaListaSMP\"",
         [] {
             std::shared_ptr<smp::ISMP> p(smp::ObterServicoSMP(true));
             return Bound{&p->Transport(), [p] { delete p->BuscaListaSMP(7); }, p};
         }},
        {"SiviraFull", "SIVIRAFULL_HOST", "", "/sivirafull/Service.asmx?WSDL", "SiviraFullWebService",
         "SiviraFullWebServiceSoap12", QByteArray(),
         [] {
             std::shared_ptr<rv::SiviraFullWebServiceSoap> p(rv::ObterServicoSiviraFull(true));
             return Bound{&p->Transport(), [p] { qDeleteAll(p->RetornarViagemDevolucao("usuario", "senha-da-viagem", "1", true, false, 24)); }, p};
         }},
        {"ISDM", "ISDM_HOST", "", "/XmlDbWS.dll/wsdl/ISDM", "ISDMservice", "ISDMPort", "\"urn:U_SDM-ISDM#XmlArmazenado\"",
         [] {
             std::shared_ptr<THTTPRIO> rio(mde::GetISDM(true));
             auto servico = std::make_shared<mde::ISDM>(*rio);
             return Bound{rio.get(), [rio, servico] { servico->XmlArmazenado("frigorifico", "3526"); }, rio};
         }},
    };
    for (const Proxy& x : proxies) {
        SCOPED_TRACE(x.name);
        FakeService service;
        Setting host(x.setting, service.BaseUrl() + x.settingSuffix);
        service.Reply(Wsdl(Description(x.name == QLatin1String("ISDM") ? QString() : QStringLiteral("wsdl"), x.service, x.port,
                                       service.BaseUrl())));
        service.Reply(Fault("primeira chamada recusada"));
        service.Reply(Fault("segunda chamada recusada"));
        const Bound b = x.bind();
        THTTPRIO* rio = b.rio;
        EXPECT_EQ(rio->WSDLLocation(), service.BaseUrl() + x.descriptionTarget);
        EXPECT_EQ(rio->Service(), x.service);
        EXPECT_EQ(rio->Port(), x.port);
        EXPECT_TRUE(rio->URL.isEmpty()) << "nothing is fetched before the first call";
        EXPECT_EQ(service.RequestCount(), 0);

        EXPECT_EQ(Raised([&] { b.call(); }), "primeira chamada recusada");
        EXPECT_EQ(Raised([&] { b.call(); }), "segunda chamada recusada");
        const auto requests = service.Requests();
        ASSERT_EQ(requests.size(), 3) << "the description is read once";
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, x.descriptionTarget);
        for (int i : {1, 2}) {
            EXPECT_EQ(requests[i].method, "POST");
            EXPECT_EQ(requests[i].path, "/real/endpoint");
            if (!x.action.isEmpty()) {
                EXPECT_EQ(requests[i].Header("SOAPAction"), x.action);
            }
        }
        EXPECT_EQ(rio->URL, service.BaseUrl() + "/real/endpoint");
    }
}

// A description that gives no usable address stops the call before anything is posted, and
// says where the description was and what it lacks.
TEST(SoapWsdlBinding, ADescriptionWithoutAUsableAddressIsToldAndNothingIsPosted) {
    struct Case {
        const char* what;
        CannedReply reply;
        const char* message;  // a part of the raised message
    };
    const QByteArray semPorta = "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"><service name=\"ISDMservice\">"
                                "<port name=\"OutraPort\"><address location=\"http://127.0.0.1:9/x\"/></port></service></definitions>";
    const QByteArray ftp = "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"><service name=\"ISDMservice\">"
                           "<port name=\"ISDMPort\"><address location=\"ftp://127.0.0.1/x\"/></port></service></definitions>";
    const QList<Case> cases = {
        {"no such port", Wsdl(semPorta), "não há nela o serviço \"ISDMservice\" com a porta \"ISDMPort\""},
        {"not http", Wsdl(ftp), "o endereço da porta \"ISDMPort\" não é http nem https: ftp://127.0.0.1/x"},
        {"not XML", Wsdl("<html>sem descrição"), "não é um documento XML"},
        {"not a description", Wsdl("<html><body/></html>"), "o documento não é uma descrição WSDL"},
        {"missing", CannedReply{404, "não há", "text/plain"}, "404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeService service;
        service.Reply(c.reply);
        auto rio = mde::GetISDM(true, service.BaseUrl() + "/XmlDbWS.dll/wsdl/ISDM");
        mde::ISDM servico(*rio);
        const QString raised = Raised([&] { servico.XmlArmazenado("frigorifico", "3526"); });
        EXPECT_TRUE(raised.contains(QString::fromUtf8(c.message))) << raised.toStdString();
        if (c.reply.status < 400) {
            EXPECT_TRUE(raised.contains(service.BaseUrl() + "/XmlDbWS.dll/wsdl/ISDM")) << raised.toStdString();
        }
        ASSERT_EQ(service.RequestCount(), 1);
        EXPECT_EQ(service.Requests().first().method, "GET");
        EXPECT_TRUE(rio->URL.isEmpty());
    }
}

} // namespace

} // namespace soap_wsdl_binding_test
