/*
 * Turns the operation and type tables into runtime descriptions, registers them, and sends each
 * SOAP operation through the proxy's transport. Loading the module runs Initialization, which
 * registers bindings and types under the configured namespace. ObterServicoSiviraFull later
 * compares that namespace, kept in gNamespace, with the setting's present value and registers
 * again when they differ. The row macros are defined anew before each table include, so
 * descriptions, counts and method bodies follow from the same rows.
 */
#include "soap/WSIntegracaoRavex.h"

#include "platform/core/settings.h"
#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WSIntegracaoRavex {

#include "soap/soap_define.h"
#include "soap/WSIntegracaoRavex_types.def"
#include "soap/soap_undef.h"

using namespace ::korvel::net::soap;

namespace {

const QString kUnit = QStringLiteral("WSIntegracaoRavex");

// The K column of a table row picks the variant by token pasting: C is a contract returned as a
// pointer, A an array returned as a list, V no result.
#define RAVEX_HAS_C true
#define RAVEX_HAS_A true
#define RAVEX_HAS_V false
#define RAVEX_RESULT_C(Result) {"", Kind::Contract, &Result::kInfo, ParamDir::Out}
#define RAVEX_RESULT_A(Result) {"", Kind::Array, &Result##_Info, ParamDir::Out}
#define RAVEX_RESULT_V(Result) {"", Kind::AnyType, nullptr, ParamDir::Out}

// The closing empty ParamInfo keeps the array valid for an operation without parameters, as C++
// has no zero-length arrays. The operation tables subtract it: two parameters give size 3 and
// count 2, none gives size 1 and count 0.
#define RAVEX_OP(Name, K, Result, ...) \
    const ParamInfo Name##_params[] = {SOAP_EACH(SOAP_PINFO_, __VA_ARGS__) __VA_OPT__(,) ParamInfo{}};
#include "soap/WSIntegracaoRavex_operations.def"
#undef RAVEX_OP
#define RAVEX_HTTP(Name, K, Result, ...) \
    const ParamInfo Name##_http[] = {SOAP_EACH(SOAP_PINFO_, __VA_ARGS__) __VA_OPT__(,) ParamInfo{}};
#include "soap/WSIntegracaoRavex_http.def"
#undef RAVEX_HTTP

const OperationInfo kSoapOperations[] = {
#define RAVEX_OP(Name, K, Result, ...) \
    {#Name, Name##_params, int(std::size(Name##_params)) - 1, RAVEX_HAS_##K, RAVEX_RESULT_##K(Result)},
#include "soap/WSIntegracaoRavex_operations.def"
#undef RAVEX_OP
};

const OperationInfo kHttpOperations[] = {
#define RAVEX_HTTP(Name, K, Result, ...) \
    {#Name, Name##_http, int(std::size(Name##_http)) - 1, RAVEX_HAS_##K, RAVEX_RESULT_##K(Result)},
#include "soap/WSIntegracaoRavex_http.def"
#undef RAVEX_HTTP
};

const TypeReg kTypes[] = {
#include "soap/soap_register.h"
#include "soap/WSIntegracaoRavex_types.def"
#include "soap/soap_undef.h"
};

// The namespace the registration carries now.
QString gNamespace;

QString ConfiguredNamespace()
{
    // Blank text and text of slashes alone both yield an empty result, left for the caller to
    // judge. Otherwise "host//" gives "host/sivirafull/Service.asmx", with a single slash at the
    // join.
    QString host = ::korvel::InstallationSetting(QStringLiteral("SIVIRAFULL_HOST")).trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host.isEmpty() ? QString() : host + QStringLiteral("/sivirafull/Service.asmx");
}

// Interfaces and types in the namespace given: the SOAP binding with its action template and
// document style, the HTTP bindings without action or options.
void RegisterIn(const QString& ns)
{
    TInvokableClassRegistry& inv = InvRegistry();
    inv.SetCurrentUnit(kUnit);
    inv.RegisterInterface(SiviraFullWebServiceSoap_Info, ns, QStringLiteral("utf-8"), {}, {});
    inv.RegisterDefaultSOAPAction(SiviraFullWebServiceSoap_Info, ns + QStringLiteral("/%operationName%"));
    inv.RegisterInvokeOptions(SiviraFullWebServiceSoap_Info, ioDocument);
    for (const InterfaceInfo* http : {&SiviraFullWebServiceHttpGet_Info, &SiviraFullWebServiceHttpPost_Info}) {
        inv.RegisterInterface(*http, ns, QStringLiteral("utf-8"), {}, {});
        inv.RegisterDefaultSOAPAction(*http, QString());
    }
    inv.SetCurrentUnit({});
    // Noted last, once the three bindings carry ns, since ObterServicoSiviraFull skips
    // registration when this matches.
    gNamespace = ns;
}

template <class List>
List Records(const SoapValue& v)
{
    List out;
    out.reserve(v.objects.size());
    // The records are handed on by pointer, not copied. The cast is unchecked and relies on
    // RAVEX_RESULT_A describing the result with the same list type.
    for (TRemotable* o : v.objects)
        out.append(static_cast<typename List::value_type>(o));
    return out;
}

UnitCounter gCounter;
// Runs Initialization while the module loads. It has to stay below kUnit, gNamespace and gCounter,
// which Initialization uses, because dynamic initialization within one source file follows the
// order of definition.
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;

} // namespace

const InterfaceInfo SiviraFullWebServiceSoap_Info{"SiviraFullWebServiceSoap", "", kSoapOperations,
                                                  int(std::size(kSoapOperations))};
const InterfaceInfo SiviraFullWebServiceHttpGet_Info{"SiviraFullWebServiceHttpGet", "", kHttpOperations,
                                                     int(std::size(kHttpOperations))};
const InterfaceInfo SiviraFullWebServiceHttpPost_Info{"SiviraFullWebServiceHttpPost", "", kHttpOperations,
                                                      int(std::size(kHttpOperations))};

#define SOAP_Q
// args holds pointers into values, so values has to live until Invoke returns. The loop stops
// before the closing empty SoapValue, which is there for operations without arguments.
#define RAVEX_CALL_(Name, result, ...) \
    SoapValue values[] = {SOAP_EACH(SOAP_PVAL_, __VA_ARGS__) __VA_OPT__(,) SoapValue()}; \
    std::vector<CallArg> args; \
    for (size_t i = 0; i + 1 < std::size(values); ++i) \
        args.push_back({&values[i]}); \
    rio_->Invoke(SiviraFullWebServiceSoap_Info, QStringLiteral(#Name), args, result);
#define RAVEX_BODY_C(Name, Result, ...) \
    SoapValue r; \
    RAVEX_CALL_(Name, &r, __VA_ARGS__) \
    return static_cast<Result*>(r.object);
#define RAVEX_BODY_A(Name, Result, ...) \
    SoapValue r; \
    RAVEX_CALL_(Name, &r, __VA_ARGS__) \
    return Records<Result>(r);
#define RAVEX_BODY_V(Name, Result, ...) RAVEX_CALL_(Name, nullptr, __VA_ARGS__)
#define RAVEX_RET_C(Result) Result*
#define RAVEX_RET_A(Result) Result
#define RAVEX_RET_V(Result) void
#define RAVEX_OP(Name, K, Result, ...) \
    RAVEX_RET_##K(Result) SiviraFullWebServiceSoap::Name(SOAP_EACH(SOAP_PSIG_, __VA_ARGS__)) \
    { \
        RAVEX_BODY_##K(Name, Result, __VA_ARGS__) \
    }
#include "soap/WSIntegracaoRavex_operations.def"
#undef RAVEX_OP
#undef SOAP_Q

QString EnderecoSiviraFull()
{
    const QString endereco = ConfiguredNamespace();
    if (endereco.isEmpty())
        throw ::korvel::Exception(
            QStringLiteral("Endereço do serviço de monitoramento de viagens não configurado (SIVIRAFULL_HOST)."));
    return endereco;
}

std::unique_ptr<SiviraFullWebServiceSoap> ObterServicoSiviraFull(bool UseWSDL, const QString& Addr, THTTPRIO* HTTPRIO)
{
    // Needed even when Addr is given, because the namespace comes from the setting; without it
    // this throws.
    const QString ns = EnderecoSiviraFull();
    if (ns != gNamespace) {
        RegisterIn(ns);
        RemClassRegistry().RebindNamespace(kUnit, ns);
    }
    const QString endereco = Addr.isEmpty() ? (UseWSDL ? ns + QStringLiteral("?WSDL") : ns) : Addr;
    std::unique_ptr<THTTPRIO> proprio;
    // proprio decides the ownership below: when filled, the transport moves into the proxy and
    // lives with it; otherwise the proxy only points at the caller's.
    THTTPRIO* rio = &THTTPRIO::GivenOrOwn(HTTPRIO, proprio);
    // With the description the address is the one its port names.
    rio->Bind(endereco, UseWSDL, QStringLiteral("SiviraFullWebService"), QStringLiteral("SiviraFullWebServiceSoap12"));
    return proprio ? std::make_unique<SiviraFullWebServiceSoap>(std::move(proprio)) : std::make_unique<SiviraFullWebServiceSoap>(*rio);
}

void Initialization()
{
    if (!gCounter.Enter())
        return;
    // An unset host does not throw here: the unit is registered under an empty namespace until
    // ObterServicoSiviraFull replaces it.
    const QString ns = ConfiguredNamespace();
    RegisterIn(ns);
    RegisterTypes(kUnit, kTypes, std::size(kTypes));
    RemClassRegistry().RebindNamespace(kUnit, ns);
}

void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::WSIntegracaoRavex
