#pragma once
// The cargo endpoint's proxy: its enumerations, array types and data contracts, as declared by
// the table WSCargas_types.def.
#include "platform/net/soap.h"
#include "soap/soap_object.h"

namespace korvel::soap::WSCargas {

#define SOAP_Q ::korvel::soap::WSCargas::
#include "soap/soap_forward.h"
#include "soap/WSCargas_types.def"
#include "soap/soap_undef.h"
#include "soap/soap_declare.h"
#include "soap/WSCargas_types.def"
#include "soap/soap_undef.h"
#undef SOAP_Q

// The unit's initialization (run when the module is loaded) and finalization.
void Initialization();
void Finalization();

} // namespace korvel::soap::WSCargas
