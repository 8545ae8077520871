/*
 * Gives soap_endpoint_unit.h the MDF-e endpoint's names, GUID and two tables as macros; the
 * include then produces the definitions in this namespace.
 */
#include "soap/WSMDFe.h"

#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WSMDFe {

#define SOAP_UNIT "WSMDFe"
#define SOAP_IFACE_NAME "IMDFe"
#define SOAP_IFACE IMDFe
#define SOAP_IFACE_INFO IMDFe_Info
#define SOAP_IFACE_GUID "{5C66A51F-2581-396D-29FE-2EF0CA825275}"
#define SOAP_TYPES "soap/WSMDFe_types.def"
#define SOAP_OPERATIONS "soap/WSMDFe_operations.def"
#include "soap/soap_endpoint_unit.h"

} // namespace korvel::soap::WSMDFe
