#pragma once
// The freight-payment service's interface WSTransacional (document style): one generic
// transaction, a list of key/value fields in and out. It is registered when the module loads in
// the namespace that the installation setting PAMCARD_NAMESPACE names; the module builds no
// request of it.
#include "platform/net/soap.h"
#include "soap/soap_object.h"

namespace korvel::soap::WS_PamCard {

#define SOAP_Q ::korvel::soap::WS_PamCard::
#include "soap/soap_forward.h"
#include "soap/WS_PamCard_types.def"
#include "soap/soap_undef.h"
#include "soap/soap_declare.h"
#include "soap/WS_PamCard_types.def"
#include "soap/soap_undef.h"
#undef SOAP_Q

extern const ::korvel::net::soap::InterfaceInfo WSTransacional_Info;

// The transaction through the caller's transport; the reply's fields belong to the caller.
class WSTransacional {
public:
    explicit WSTransacional(::korvel::net::soap::THTTPRIO& rio) : rio_(rio) {}
    responseTO execute(const requestTO* arg0);

private:
    ::korvel::net::soap::THTTPRIO& rio_;
};

void Initialization();
void Finalization();

} // namespace korvel::soap::WS_PamCard
