#pragma once
// The NF-e endpoint's proxy: its enumerations, array types and data contracts, as declared by the
// table WSNFe_types.def, and the interface INFe with the operations of WSNFe_operations.def
// (document style).
#include "platform/net/soap.h"
#include "soap/WSCargas_tables.h"
#include "soap/soap_object.h"
#include "soap/soap_operations.h"
#include "soap/soap_shared_types.h"

namespace korvel::soap::WSNFe {

#define SOAP_Q ::korvel::soap::WSNFe::
#define SOAP_IFACE INFe
#define SOAP_TYPES "soap/WSNFe_types.def"
#define SOAP_OPERATIONS "soap/WSNFe_operations.def"
#include "soap/soap_endpoint_decl.h"

} // namespace korvel::soap::WSNFe
