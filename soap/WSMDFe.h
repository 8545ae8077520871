#pragma once
// The MDF-e endpoint's proxy: its enumerations, array types and data contracts, as declared by the
// table WSMDFe_types.def, and the interface IMDFe with the operations of WSMDFe_operations.def
// (document style).
#include "platform/net/soap.h"
#include "soap/WSCargas_tables.h"
#include "soap/soap_object.h"
#include "soap/soap_operations.h"
#include "soap/soap_shared_types.h"

namespace korvel::soap::WSMDFe {

#define SOAP_Q ::korvel::soap::WSMDFe::
#define SOAP_IFACE IMDFe
#define SOAP_TYPES "soap/WSMDFe_types.def"
#define SOAP_OPERATIONS "soap/WSMDFe_operations.def"
#include "soap/soap_endpoint_decl.h"

} // namespace korvel::soap::WSMDFe
