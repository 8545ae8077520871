#pragma once
// The cargo endpoint's proxy: its enumerations, array types and data contracts, as declared by the
// table WSCargas_types.def, and the interface ICargas with the operations of WSCargas_operations.def
// (document style).
#include "platform/net/soap.h"
#include "soap/soap_object.h"
#include "soap/soap_operations.h"

namespace korvel::soap::WSCargas {

#define SOAP_Q ::korvel::soap::WSCargas::
#define SOAP_IFACE ICargas
#define SOAP_TYPES "soap/WSCargas_types.def"
#define SOAP_OPERATIONS "soap/WSCargas_operations.def"
#include "soap/soap_endpoint_decl.h"

} // namespace korvel::soap::WSCargas
