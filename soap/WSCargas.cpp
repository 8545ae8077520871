/*
 * Hands the cargo endpoint's names, GUID and two tables to soap_endpoint_unit.h as macros, which
 * have to be defined before that include.
 */
#include "soap/WSCargas.h"

#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WSCargas {

#define SOAP_UNIT "WSCargas"
#define SOAP_IFACE_NAME "ICargas"
#define SOAP_IFACE ICargas
#define SOAP_IFACE_INFO ICargas_Info
#define SOAP_IFACE_GUID "{84AE44A1-D31A-3469-0250-07F89224BC94}"
#define SOAP_TYPES "soap/WSCargas_types.def"
#define SOAP_OPERATIONS "soap/WSCargas_operations.def"
#include "soap/soap_endpoint_unit.h"

} // namespace korvel::soap::WSCargas
