#pragma once
// The CT-e endpoint's proxy: its enumerations, array types and data contracts, as declared by the
// table WSCTe_types.def, and the interface ICTe with the operations of WSCTe_operations.def
// (document style).
#include "platform/net/soap.h"
#include "soap/WSCargas_tables.h"
#include "soap/soap_object.h"
#include "soap/soap_operations.h"
#include "soap/soap_shared_types.h"

namespace korvel::soap::WSCTe {

#define SOAP_Q ::korvel::soap::WSCTe::
#define SOAP_IFACE ICTe
#define SOAP_TYPES "soap/WSCTe_types.def"
#define SOAP_OPERATIONS "soap/WSCTe_operations.def"
#include "soap/soap_endpoint_decl.h"

} // namespace korvel::soap::WSCTe
