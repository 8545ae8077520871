#pragma once
// The cargo endpoint's proxy: its enumerations, array types and data contracts, as declared by
// the table WSCargas_types.def, and the interface ICargas with the operations of
// WSCargas_operations.def (document style).
#include "platform/net/soap.h"
#include "soap/soap_object.h"
#include "soap/soap_operations.h"

namespace korvel::soap::WSCargas {

#define SOAP_Q ::korvel::soap::WSCargas::
#include "soap/soap_forward.h"
#include "soap/WSCargas_types.def"
#include "soap/soap_undef.h"
#include "soap/soap_declare.h"
#include "soap/WSCargas_types.def"
#include "soap/soap_undef.h"

extern const ::korvel::net::soap::InterfaceInfo ICargas_Info;

// The endpoint's operations through a client that the caller obtains for the endpoint's address.
// Every call answers a new envelope (nil when the reply carries none), which the caller destroys
// with everything it holds; the parameters stay the caller's.
class ICargas {
public:
    explicit ICargas(::korvel::net::soap::THTTPRIO& rio) : rio_(rio) {}

#define SOAP_OP(Name, Result, ...) SOAP_Q Result* Name(SOAP_EACH(SOAP_PSIG_, __VA_ARGS__));
#include "soap/WSCargas_operations.def"
#undef SOAP_OP

private:
    ::korvel::net::soap::THTTPRIO& rio_;
};
#undef SOAP_Q

// The unit's initialization (run when the module is loaded) and finalization.
void Initialization();
void Finalization();

} // namespace korvel::soap::WSCargas
