// Table pass 4 (no include guard): the unit's registration list, in table order.
#define SOAP_ENUM(Name, Xml, Ns, ...) {::korvel::soap::RegKind::Enumeration, &Name##_Info},
#define SOAP_ARRAY(Name, Item, Xml, Ns, ItemXml) {::korvel::soap::RegKind::Array, &Name##_Info},
#define SOAP_ARRAY_ENUM(Name, Item, Xml, Ns, ItemXml) {::korvel::soap::RegKind::Array, &Name##_Info},
#define SOAP_ARRAY_SCALAR(Name, CppType, ItemKind, Xml, Ns, ItemXml) {::korvel::soap::RegKind::Array, &Name##_Info},
#define SOAP_ALIAS(Name, CppType, BaseKind, Xml, Ns) {::korvel::soap::RegKind::Alias, &Name##_Info},
#define SOAP_CLASS(Cls, Xml, Ns) {::korvel::soap::RegKind::MemberClass, &Cls::kInfo},
#define SOAP_END(Cls, Elem) {::korvel::soap::RegKind::ElementClass, &Elem::kInfo},
#define SOAP_END_ALONE(Cls)
#define SOAP_S(Name, F)
#define SOAP_I(Name, F)
#define SOAP_L(Name, F)
#define SOAP_D(Name, F)
#define SOAP_B(Name, F)
#define SOAP_DT(Name, F)
#define SOAP_DEC(Name, F)
#define SOAP_ANY(Name, F)
#define SOAP_E(Name, E, F)
#define SOAP_O(Name, C, F)
#define SOAP_OF(Name, C, F)
#define SOAP_A(Name, A, F, Item)
