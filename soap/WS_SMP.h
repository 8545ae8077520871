#pragma once
// The risk manager's SMP service: the interface ISMP (document style) with its contracts, as
// declared by WS_SMP_types.def and WS_SMP_operations.def, its proxy getter, and the route-planning
// interface VisiLog_Rotas_PRO_WSSoap, which is only registered.
#include "platform/net/soap.h"
#include "soap/soap_object.h"
#include "soap/soap_operations.h"

#include <memory>

namespace korvel::soap::WS_SMP {

#define SOAP_Q ::korvel::soap::WS_SMP::
#include "soap/soap_forward.h"
#include "soap/WS_SMP_types.def"
#include "soap/soap_undef.h"
#include "soap/soap_declare.h"
#include "soap/WS_SMP_types.def"
#include "soap/soap_undef.h"

extern const ::korvel::net::soap::InterfaceInfo ISMP_Info;
extern const ::korvel::net::soap::InterfaceInfo VisiLog_Rotas_PRO_WSSoap_Info;

// The service's operations through a transport: the caller's, or one of its own that lives as
// long as the interface. Every call answers a new reply (nil when the reply carries none) that the
// caller destroys with everything it holds; the requests stay the caller's.
class ISMP {
public:
    explicit ISMP(::korvel::net::soap::THTTPRIO& rio) : rio_(&rio) {}
    explicit ISMP(std::unique_ptr<::korvel::net::soap::THTTPRIO> own) : rio_(own.get()), own_(std::move(own)) {}

    ::korvel::net::soap::THTTPRIO& Transport() const { return *rio_; }

#define SMP_OP(Name, Result, ResultNs, ...) SOAP_Q Result* Name(SOAP_EACH(SOAP_PSIG_, __VA_ARGS__));
#include "soap/WS_SMP_operations.def"
#undef SMP_OP

private:
    ::korvel::net::soap::THTTPRIO* rio_;
    std::unique_ptr<::korvel::net::soap::THTTPRIO> own_;
};
#undef SOAP_Q

// The service's address: the installation setting APISUL_SMP_HOST (scheme and host) followed by
// the service's path; with UseWSDL the description's. Without the setting the call is refused.
QString EnderecoSMP(bool UseWSDL);

// The interface bound to Addr (the setting's address when empty) through HTTPRIO, or through a
// transport of its own when none is given; with UseWSDL, Addr is the description whose port
// "BasicHttpBinding_ISMP" of the service "SMP" gives the address.
std::unique_ptr<ISMP> ObterServicoSMP(bool UseWSDL = false, const QString& Addr = {},
                                      ::korvel::net::soap::THTTPRIO* HTTPRIO = nullptr);

void Initialization();
void Finalization();

} // namespace korvel::soap::WS_SMP
