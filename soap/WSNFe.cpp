/*
 * Defines the macros from which soap_endpoint_unit.h builds the NF-e endpoint in this namespace:
 * unit and interface names, GUID and two tables.
 */
#include "soap/WSNFe.h"

#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WSNFe {

#define SOAP_UNIT "WSNFe"
#define SOAP_IFACE_NAME "INFe"
#define SOAP_IFACE INFe
#define SOAP_IFACE_INFO INFe_Info
#define SOAP_IFACE_GUID "{962A44B6-80C1-3A54-84D7-09A893F36BCC}"
#define SOAP_TYPES "soap/WSNFe_types.def"
#define SOAP_OPERATIONS "soap/WSNFe_operations.def"
#include "soap/soap_endpoint_unit.h"

} // namespace korvel::soap::WSNFe
