// A table pass that expands every line to nothing (no include guard): reading a table this way
// leaves only the macros that it defines.
#define SOAP_ENUM(Name, Xml, Ns, ...)
#define SOAP_ARRAY(Name, Item, Xml, Ns, ItemXml)
#define SOAP_ARRAY_ENUM(Name, Item, Xml, Ns, ItemXml)
#define SOAP_ARRAY_SCALAR(Name, CppType, ItemKind, Xml, Ns, ItemXml)
#define SOAP_ALIAS(Name, CppType, BaseKind, Xml, Ns)
#define SOAP_CLASS(Cls, Xml, Ns)
#define SOAP_END(Cls, Elem)
#define SOAP_END_ALONE(Cls)
#include "soap/soap_no_members.h"
