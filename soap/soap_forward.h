// Table pass 1 (no include guard: included once per table): forward declarations of the classes.
#define SOAP_ENUM(Name, Xml, Ns, ...)
#define SOAP_ARRAY(Name, Item, Xml, Ns, ItemXml)
#define SOAP_ARRAY_ENUM(Name, Item, Xml, Ns, ItemXml)
#define SOAP_ARRAY_SCALAR(Name, CppType, ItemKind, Xml, Ns, ItemXml)
#define SOAP_ALIAS(Name, CppType, BaseKind, Xml, Ns)
#define SOAP_CLASS(Cls, Xml, Ns) class Cls;
#define SOAP_END(Cls, Elem) class Elem;
#define SOAP_END_ALONE(Cls)
#include "soap/soap_no_members.h"
