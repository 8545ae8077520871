/*
 * Describes and registers two document-style interfaces, ISMP and a route-planning one, and
 * implements the calls of ISMP. The ISMP operations come from one table, expanded in turn into
 * parameter lists, registration data, descriptions and method bodies; the route operations are
 * written out by hand. A caller gets a bound proxy from ObterServicoSMP, which takes the address
 * from the argument or the installation setting. Registration happens as the module loads and does
 * not depend on that setting.
 */
#include "soap/WS_SMP.h"

#include "platform/core/settings.h"
#include "platform/net/http.h"
#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WS_SMP {

#include "soap/soap_define.h"
#include "soap/WS_SMP_types.def"
#include "soap/soap_undef.h"

using namespace ::korvel::net::soap;

namespace {

const QString kUnit = QStringLiteral("WS_SMP");

// Each row yields two parallel arrays, one describing the parameters for calls and one for
// registration. The closing empty entry keeps both valid for an operation without parameters and
// is left out of the counts: three parameters give size 4 and count 3.
#define SMP_OP(Name, Result, ResultNs, ...) \
    const ParamInfo Name##_params[] = {SOAP_EACH(SOAP_PINFO_, __VA_ARGS__) __VA_OPT__(,) ParamInfo{}}; \
    const ParamReg Name##_regs[] = {SOAP_EACH(SOAP_PREG_, __VA_ARGS__) __VA_OPT__(,) ParamReg{}};
#include "soap/WS_SMP_operations.def"
#undef SMP_OP

const OperationInfo kOperations[] = {
#define SMP_OP(Name, Result, ResultNs, ...) \
    {#Name, Name##_params, int(std::size(Name##_params)) - 1, true, {"", Kind::Contract, &Result::kInfo, ParamDir::Out}},
#include "soap/WS_SMP_operations.def"
#undef SMP_OP
};

// Built from the same rows as kOperations, so names and parameter counts agree between the two.
// ResultNs is used only here.
const OperationReg kOperationRegs[] = {
#define SMP_OP(Name, Result, ResultNs, ...) {#Name, Name##_regs, int(std::size(Name##_regs)) - 1, ResultNs},
#include "soap/WS_SMP_operations.def"
#undef SMP_OP
};

// The route-planning service's operations: text in, text out.
const ParamInfo kGetRotas[] = {{"SeacAut", Kind::String, nullptr, ParamDir::In}, {"Lote", Kind::String, nullptr, ParamDir::In},
    {"status", Kind::String, nullptr, ParamDir::In}, {"codRota", Kind::String, nullptr, ParamDir::In},
    {"date", Kind::String, nullptr, ParamDir::In}};
const ParamInfo kDeletePedidosLote[] = {{"SeacAut", Kind::String, nullptr, ParamDir::In},
    {"Lote", Kind::String, nullptr, ParamDir::In}, {"Justificativa", Kind::String, nullptr, ParamDir::In}};
const ParamInfo kGetRotasPer[] = {{"SeacAut", Kind::String, nullptr, ParamDir::In}, {"Lote", Kind::String, nullptr, ParamDir::In},
    {"status", Kind::String, nullptr, ParamDir::In}, {"codRota", Kind::String, nullptr, ParamDir::In},
    {"dateI", Kind::String, nullptr, ParamDir::In}, {"dateF", Kind::String, nullptr, ParamDir::In}};
constexpr ParamInfo kTextResult{"", Kind::String, nullptr, ParamDir::Out};
// These parameter arrays have no closing empty entry, so their sizes are the counts, without the
// subtraction made in kOperations.
const OperationInfo kRotasOperations[] = {
    {"getRotas", kGetRotas, int(std::size(kGetRotas)), true, kTextResult},
    {"deletePedidosLote", kDeletePedidosLote, int(std::size(kDeletePedidosLote)), true, kTextResult},
    {"getRotasPer", kGetRotasPer, int(std::size(kGetRotasPer)), true, kTextResult},
};

const TypeReg kTypes[] = {
#include "soap/soap_register.h"
#include "soap/WS_SMP_types.def"
#include "soap/soap_undef.h"
};

UnitCounter gCounter;
// Calls Initialization during load. It stays below kUnit, gCounter and the tables because objects
// in one source file that need dynamic initialization get it in order of definition.
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;

} // namespace

const InterfaceInfo ISMP_Info{"ISMP", "", kOperations, int(std::size(kOperations))};
const InterfaceInfo VisiLog_Rotas_PRO_WSSoap_Info{"VisiLog_Rotas_PRO_WSSoap", "", kRotasOperations,
                                                  int(std::size(kRotasOperations))};

#define SOAP_Q
// The method's arguments become values in table order, and the count passed on leaves out the
// closing empty SoapValue. The cast is unchecked: it relies on kOperations describing the result
// with the same Result type.
#define SMP_OP(Name, Result, ResultNs, ...) \
    Result* ISMP::Name(SOAP_EACH(SOAP_PSIG_, __VA_ARGS__)) { \
        SoapValue values[] = {SOAP_EACH(SOAP_PVAL_, __VA_ARGS__) __VA_OPT__(,) SoapValue()}; \
        return static_cast<Result*>(InvokeOperation(*rio_, ISMP_Info, #Name, values, int(std::size(values)) - 1)); \
    }
#include "soap/WS_SMP_operations.def"
#undef SMP_OP
#undef SOAP_Q

QString EnderecoSMP(bool UseWSDL)
{
    // Trimming first makes a setting of blanks count as missing, which throws. "host//" with
    // UseWSDL gives "host/ApisulLog.Integracao.SMP.svc?wsdl".
    QString host = ::korvel::InstallationSetting(QStringLiteral("APISUL_SMP_HOST")).trimmed();
    if (host.isEmpty())
        throw ::korvel::Exception(QStringLiteral("Endereço do serviço de SMP não configurado (APISUL_SMP_HOST)."));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/ApisulLog.Integracao.SMP.svc") + (UseWSDL ? QStringLiteral("?wsdl") : QString());
}

std::unique_ptr<ISMP> ObterServicoSMP(bool UseWSDL, const QString& Addr, THTTPRIO* HTTPRIO)
{
    // A given Addr is used unchanged and the setting is not read, so such a call works without
    // APISUL_SMP_HOST.
    const QString endereco = Addr.isEmpty() ? EnderecoSMP(UseWSDL) : Addr;
    std::unique_ptr<THTTPRIO> proprio;
    // A transport given by the caller is itself bound to this address and gets the option below,
    // so both remain on it afterwards. A transport held in proprio moves into the proxy and lives
    // as long as it.
    THTTPRIO* rio = &THTTPRIO::GivenOrOwn(HTTPRIO, proprio);
    // With the description the address is the one its port names.
    rio->Bind(endereco, UseWSDL, QStringLiteral("SMP"), QStringLiteral("BasicHttpBinding_ISMP"));
    // A password refused over plain http is told with the setting to change.
    rio->HTTPWebNode().Options().addressSetting = QStringLiteral("APISUL_SMP_HOST");
    return proprio ? std::make_unique<ISMP>(std::move(proprio)) : std::make_unique<ISMP>(*rio);
}

void Initialization()
{
    if (!gCounter.Enter())
        return;
    const QString ns = QString::fromLatin1(::korvel::net::soap::ns::kServiceDefault);
    // ns is joined to "ISMP/" as it is, so any separator between them has to come from the
    // constant itself.
    RegisterDocumentInterface(kUnit, ISMP_Info, ns, ns + QStringLiteral("ISMP/%operationName%"), kOperationRegs,
                              std::size(kOperationRegs), QStringLiteral(SMP_NS_IR));
    TInvokableClassRegistry& inv = InvRegistry();
    // The route interface is registered step by step, with its own action template that has no
    // interface name in it. The current unit is set for these calls and cleared afterwards, so
    // later registrations do not fall under kUnit.
    inv.SetCurrentUnit(kUnit);
    inv.RegisterInterface(VisiLog_Rotas_PRO_WSSoap_Info, ns, QStringLiteral("utf-8"), {}, {});
    inv.RegisterDefaultSOAPAction(VisiLog_Rotas_PRO_WSSoap_Info, ns + QStringLiteral("%operationName%"));
    inv.RegisterInvokeOptions(VisiLog_Rotas_PRO_WSSoap_Info, ioDocument);
    inv.SetCurrentUnit({});
    RegisterTypes(kUnit, kTypes, std::size(kTypes));
}

void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::WS_SMP
