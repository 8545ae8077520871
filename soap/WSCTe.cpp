/*
 * Supplies the CT-e endpoint's names, GUID and two tables as macros to soap_endpoint_unit.h,
 * included inside the namespace to produce its definitions there.
 */
#include "soap/WSCTe.h"

#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WSCTe {

#define SOAP_UNIT "WSCTe"
#define SOAP_IFACE_NAME "ICTe"
#define SOAP_IFACE ICTe
#define SOAP_IFACE_INFO ICTe_Info
#define SOAP_IFACE_GUID "{34419398-8DEB-8BCA-3692-08ABF2F5E622}"
#define SOAP_TYPES "soap/WSCTe_types.def"
#define SOAP_OPERATIONS "soap/WSCTe_operations.def"
#include "soap/soap_endpoint_unit.h"

} // namespace korvel::soap::WSCTe
