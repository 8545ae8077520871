#pragma once
// The trip-planning and vehicle-tracking service: the SOAP binding SiviraFullWebServiceSoap
// (document style), its HTTP-GET and HTTP-POST bindings (registered only: this runtime speaks
// SOAP), the records and lists of WSIntegracaoRavex_types.def, and the proxy getter. The service's
// target namespace, which its SOAPAction also carries, is its default address: the installation
// setting SIVIRAFULL_HOST followed by /sivirafull/Service.asmx.
#include "platform/net/soap.h"
#include "soap/soap_object.h"
#include "soap/soap_operations.h"

#include <memory>

namespace korvel::soap::WSIntegracaoRavex {

#define SOAP_Q ::korvel::soap::WSIntegracaoRavex::
#include "soap/soap_forward.h"
#include "soap/WSIntegracaoRavex_types.def"
#include "soap/soap_undef.h"
#include "soap/soap_declare.h"
#include "soap/WSIntegracaoRavex_types.def"
#include "soap/soap_undef.h"

extern const ::korvel::net::soap::InterfaceInfo SiviraFullWebServiceSoap_Info;
extern const ::korvel::net::soap::InterfaceInfo SiviraFullWebServiceHttpGet_Info;
extern const ::korvel::net::soap::InterfaceInfo SiviraFullWebServiceHttpPost_Info;

// The SOAP binding's operations through a transport, the caller's or one of its own that lives
// as long as the interface. Record results and every record of a list result belong to the
// caller; the arguments stay the caller's.
class SiviraFullWebServiceSoap {
public:
    explicit SiviraFullWebServiceSoap(::korvel::net::soap::THTTPRIO& rio) : rio_(&rio) {}
    explicit SiviraFullWebServiceSoap(std::unique_ptr<::korvel::net::soap::THTTPRIO> own)
        : rio_(own.get()), own_(std::move(own)) {}

    ::korvel::net::soap::THTTPRIO& Transport() const { return *rio_; }

#define RAVEX_RET_C(Result) SOAP_Q Result*
#define RAVEX_RET_A(Result) SOAP_Q Result
#define RAVEX_RET_V(Result) void
#define RAVEX_OP(Name, K, Result, ...) RAVEX_RET_##K(Result) Name(SOAP_EACH(SOAP_PSIG_, __VA_ARGS__));
#include "soap/WSIntegracaoRavex_operations.def"
#undef RAVEX_OP
#undef RAVEX_RET_C
#undef RAVEX_RET_A
#undef RAVEX_RET_V

private:
    ::korvel::net::soap::THTTPRIO* rio_;
    std::unique_ptr<::korvel::net::soap::THTTPRIO> own_;
};
#undef SOAP_Q

// The service's default address, which is also its target namespace; without the setting a call
// that needs it is refused.
QString EnderecoSiviraFull();

// The binding at Addr (the default address when empty) through HTTPRIO, or through a transport of
// its own; with UseWSDL, Addr (by default the address followed by "?WSDL") is the description whose
// port "SiviraFullWebServiceSoap12" of the service "SiviraFullWebService" gives the address. The registration takes the installation's namespace first, so that a setting read
// once the host runs is honoured.
std::unique_ptr<SiviraFullWebServiceSoap> ObterServicoSiviraFull(bool UseWSDL = false, const QString& Addr = {},
                                                                 ::korvel::net::soap::THTTPRIO* HTTPRIO = nullptr);

void Initialization();
void Finalization();

} // namespace korvel::soap::WSIntegracaoRavex
