/*
 * Turns a unit's type list into entries of the remotable-type registry. The kind of each entry
 * decides which descriptor its untyped pointer is cast to, so a wrong kind would read the wrong
 * structure.
 */
#include "soap/soap_model.h"

#include "platform/net/soap.h"

namespace korvel::soap {

using namespace korvel::net::soap;

namespace {
// An empty answer means that the XML name equals the C++ name; a type Foo_ with the XML name Foo
// gives "Foo".
QString External(const char* name, const char* xmlName) {
    return QString::fromUtf8(name) == QString::fromUtf8(xmlName) ? QString() : QString::fromUtf8(xmlName);
}

template <class Info>
void RegisterInfo(const Info& info) {
    RemClassRegistry().RegisterXSInfo(info, QString::fromUtf8(info.ns), QString::fromUtf8(info.name),
                                      External(info.name, info.xmlName));
}
} // namespace

void RegisterTypes(const QString& unit, const TypeReg* types, std::size_t count) {
    TRemotableTypeRegistry& reg = RemClassRegistry();
    reg.SetCurrentUnit(unit);
    for (std::size_t i = 0; i < count; ++i) {
        switch (types[i].kind) {
        case RegKind::Enumeration: RegisterInfo(*static_cast<const EnumInfo*>(types[i].info)); continue;
        case RegKind::Array: RegisterInfo(*static_cast<const ArrayInfo*>(types[i].info)); continue;
        case RegKind::Alias: RegisterInfo(*static_cast<const AliasInfo*>(types[i].info)); continue;
        default: break;
        }
        // Enumerations, arrays and aliases have already moved on to the next entry through
        // continue.
        if (types[i].kind != RegKind::MemberClass && types[i].kind != RegKind::ElementClass) continue;
        const auto& cls = *static_cast<const ClassInfo*>(types[i].info);
        reg.RegisterXSClass(cls, QString::fromUtf8(cls.ns), QString::fromUtf8(cls.name), External(cls.name, cls.xmlName));
        // An element class shares its member class's table, so the item names are registered once,
        // for the member class.
        if (types[i].kind != RegKind::MemberClass) continue;
        for (int m = 0; m < cls.memberCount; ++m)
            if (cls.members[m].kind == Kind::Array && cls.members[m].itemName && *cls.members[m].itemName)
                reg.RegisterExternalPropName(cls, QString::fromUtf8(cls.members[m].name),
                                             QString::fromUtf8(cls.members[m].itemName));
    }
    reg.SetCurrentUnit({});
}

} // namespace korvel::soap
