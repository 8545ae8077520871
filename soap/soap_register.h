// Table pass 4 (no include guard): the unit's registration list, in table order.
#define SOAP_ENUM(Name, Xml, Ns, ...) {::korvel::soap::RegKind::Enumeration, &Name##_Info},
#define SOAP_ARRAY(Name, Item, Xml, Ns, ItemXml) {::korvel::soap::RegKind::Array, &Name##_Info},
#define SOAP_ARRAY_ENUM(Name, Item, Xml, Ns, ItemXml) {::korvel::soap::RegKind::Array, &Name##_Info},
#define SOAP_ARRAY_SCALAR(Name, CppType, ItemKind, Xml, Ns, ItemXml) {::korvel::soap::RegKind::Array, &Name##_Info},
#define SOAP_ALIAS(Name, CppType, BaseKind, Xml, Ns) {::korvel::soap::RegKind::Alias, &Name##_Info},
#define SOAP_CLASS(Cls, Xml, Ns) {::korvel::soap::RegKind::MemberClass, &Cls::kInfo},
// The element row lands right after its class's MemberClass row, so a class closed with SOAP_END
// takes two neighbouring rows.
#define SOAP_END(Cls, Elem) {::korvel::soap::RegKind::ElementClass, &Elem::kInfo},
// Expands to nothing: such a class has no element class, and SOAP_CLASS has already given its row.
#define SOAP_END_ALONE(Cls)
#include "soap/soap_no_members.h"
