// The header of a document-style endpoint unit of the cargo platform (no include guard), included
// inside the unit's namespace once it has defined SOAP_Q (the namespace, qualified), SOAP_IFACE (the
// interface class), SOAP_TYPES and SOAP_OPERATIONS (its two table files); it undefines them again.
#include "soap/soap_forward.h"
#include SOAP_TYPES
#include "soap/soap_undef.h"
#include "soap/soap_declare.h"
#include SOAP_TYPES
#include "soap/soap_undef.h"

extern const ::korvel::net::soap::InterfaceInfo SOAP_CAT_(SOAP_IFACE, _Info);

// The endpoint's operations through a client that the caller obtains for the endpoint's address.
// Every call answers a new envelope (nil when the reply carries none), which the caller destroys
// with everything it holds; the parameters stay the caller's.
class SOAP_IFACE {
public:
    explicit SOAP_IFACE(::korvel::net::soap::THTTPRIO& rio) : rio_(rio) {}

#define SOAP_OP(Name, Result, ...) SOAP_Q Result* Name(SOAP_EACH(SOAP_PSIG_, __VA_ARGS__));
#include SOAP_OPERATIONS
#undef SOAP_OP

private:
    ::korvel::net::soap::THTTPRIO& rio_;
};

// The unit's initialization (run when the module is loaded) and finalization.
void Initialization();
void Finalization();

#undef SOAP_Q
#undef SOAP_IFACE
#undef SOAP_TYPES
#undef SOAP_OPERATIONS
