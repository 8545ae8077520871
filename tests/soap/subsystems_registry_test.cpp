// The registries as all the proxy units leave them together (the contracts' tests write and read
// back every class of them): every member, array item and operation type resolving to a type of
// the same unit, no name and no XML name in one namespace registered twice within a unit, each
// unit's type set of the size its service has, and the units initialized in load order. Only the
// registries are read here, so no proxy's header is compiled by this source.
#include "platform/net/soap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_subsystems_registry_test {

using namespace korvel::net::soap;

namespace {

const char* const kUnits[] = {"WS_CEP", "WS_MDE", "InvoiceCareServices1", "WSCargas", "WSNFe", "WSCTe", "WSMDFe",
                              "WS_SMP", "WSIntegracaoRavex", "WS_PamCard"};

struct Size {
    int classes, enums, arrays, aliases, itemNames;
};

// Each unit's type set as its service has it.
const std::map<QString, Size> kSizes = {
    {"WS_CEP", {1, 0, 1, 0, 0}},
    {"WS_MDE", {1, 0, 1, 0, 0}},
    {"InvoiceCareServices1", {0, 0, 0, 2, 0}},
    {"WSCargas", {468, 91, 89, 0, 117}},
    {"WSNFe", {174, 50, 30, 0, 32}},
    {"WSCTe", {238, 62, 49, 0, 53}},
    {"WSMDFe", {94, 32, 17, 0, 21}},
    {"WS_SMP", {88, 0, 19, 0, 55}},
    {"WSIntegracaoRavex", {35, 0, 16, 0, 6}},
    {"WS_PamCard", {2, 0, 1, 0, 1}},
};

// The units whose records are, all or some, one class each rather than a contract pair.
const std::set<QString> kSingleRecordUnits = {"WS_CEP", "WS_MDE", "WSIntegracaoRavex", "WS_PamCard"};

// The XML names that two registrations of one unit share: the trip-planning service's two result
// records of one name, and its lists declared twice over one item type.
const std::set<QString> kSharedXmlNames = {"WSIntegracaoRavex ReturnDataset", "WSIntegracaoRavex ArrayOfAnomalia",
                                           "WSIntegracaoRavex ArrayOfNotaEntregue",
                                           "WSIntegracaoRavex ArrayOfRetornoDevolucao"};

bool IsProxyUnit(const QString& unit) {
    for (const char* u : kUnits)
        if (unit == u) return true;
    return false;
}

const void* TypeOf(const MemberInfo& m) {
    return m.kind == Kind::Contract || m.kind == Kind::Enumeration || m.kind == Kind::Array ? m.type : nullptr;
}

} // namespace

TEST(SoapSubsystems, MembersArraysAndOperationsResolveWithinTheirOwnUnit) {
    for (const RegisteredType& t : RemClassRegistry().Types()) {
        SCOPED_TRACE(qPrintable(t.unit + "." + t.name));
        if (t.category == TypeCategory::Class) {
            const auto& cls = *static_cast<const ClassInfo*>(t.info);
            if (cls.memberClass) {
                EXPECT_EQ(cls.members, cls.memberClass->members) << "an element class adds nothing";
                const RegisteredType* member = RemClassRegistry().Find(cls.memberClass);
                ASSERT_NE(member, nullptr);
                EXPECT_EQ(member->unit, t.unit);
                EXPECT_LT(member, &t) << "the member class is registered first";
                EXPECT_EQ(member->ns, t.ns);
                EXPECT_EQ(member->XmlName(), t.XmlName());
            }
            for (int m = 0; m < cls.memberCount; ++m) {
                const void* type = TypeOf(cls.members[m]);
                if (!type) continue;
                const RegisteredType* used = RemClassRegistry().Find(type);
                ASSERT_NE(used, nullptr) << cls.members[m].name;
                EXPECT_EQ(used->unit, t.unit) << cls.members[m].name;
                if (cls.members[m].kind == Kind::Contract) {
                    EXPECT_EQ(static_cast<const ClassInfo*>(type)->memberClass, nullptr)
                        << cls.members[m].name << " refers to a member class";
                }
            }
        } else if (t.category == TypeCategory::Array) {
            const auto& a = *static_cast<const ArrayInfo*>(t.info);
            if (!a.itemType) continue;
            const RegisteredType* item = RemClassRegistry().Find(a.itemType);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->unit, t.unit);
            if (a.itemKind == Kind::Contract) {
                EXPECT_EQ(static_cast<const ClassInfo*>(a.itemType)->memberClass, nullptr);
                // The postal-code service's array registers no item name; the freight-payment
                // service's list carries its items under the member's name.
                if (*a.itemXmlName && t.unit != "WS_PamCard") {
                    EXPECT_EQ(QString(a.itemXmlName), item->XmlName()) << "items travel under their type's name";
                }
            }
        }
    }
    for (const RegisteredInterface& iface : InvRegistry().Interfaces()) {
        if (!IsProxyUnit(iface.unit)) continue;  // the tests' own interfaces
        for (int i = 0; i < iface.info->operationCount; ++i) {
            const OperationInfo& op = iface.info->operations[i];
            std::vector<const void*> used{op.result.type};
            for (int p = 0; p < op.paramCount; ++p) used.push_back(op.params[p].type);
            for (const void* type : used) {
                if (!type) continue;
                const RegisteredType* t = RemClassRegistry().Find(type);
                ASSERT_NE(t, nullptr) << op.name;
                EXPECT_EQ(t->unit, iface.unit) << op.name;
            }
        }
    }
}

TEST(SoapSubsystems, NoUnitRegistersANameOrAnXmlNameInOneNamespaceTwice) {
    std::map<QString, std::set<QString>> names;
    std::map<QString, std::map<QString, std::vector<const RegisteredType*>>> xml;
    std::map<QString, Size> sizes;
    for (const RegisteredType& t : RemClassRegistry().Types()) {
        EXPECT_TRUE(names[t.unit].insert(t.name).second) << qPrintable(t.unit + "." + t.name) << " twice";
        const QString key = QString("%1|{%2}%3").arg(int(t.category)).arg(t.ns, t.XmlName());
        xml[t.unit][key].push_back(&t);
        Size& s = sizes[t.unit];
        switch (t.category) {
        case TypeCategory::Class: ++s.classes; break;
        case TypeCategory::Enumeration: ++s.enums; break;
        case TypeCategory::Array: ++s.arrays; break;
        case TypeCategory::Alias: ++s.aliases; break;
        }
        if (t.category == TypeCategory::Class) {
            const auto& cls = *static_cast<const ClassInfo*>(t.info);
            if (!cls.memberClass)
                for (int m = 0; m < cls.memberCount; ++m)
                    if (!RemClassRegistry().ExternalPropName(cls, cls.members[m].name).isEmpty()) ++s.itemNames;
        }
    }
    for (const auto& [unit, keys] : xml)
        for (const auto& [key, types] : keys) {
            SCOPED_TRACE(qPrintable(unit + " " + key));
            const bool shared = kSharedXmlNames.count(unit + " " + types.front()->XmlName()) > 0;
            if (types.front()->category != TypeCategory::Class) {
                if (!shared) {
                    EXPECT_EQ(types.size(), 1u);
                    continue;
                }
                // One list twice: the same item type under the same item name.
                ASSERT_EQ(types.size(), 2u);
                ASSERT_EQ(types[1]->category, TypeCategory::Array);
                const auto* a = static_cast<const ArrayInfo*>(types[0]->info);
                const auto* b = static_cast<const ArrayInfo*>(types[1]->info);
                EXPECT_EQ(a->itemType, b->itemType);
                EXPECT_STREQ(a->itemXmlName, b->itemXmlName);
                continue;
            }
            // An XML type is one contract pair: its member class and the element class of it.
            const auto* cls = static_cast<const ClassInfo*>(types.front()->info);
            if (cls->memberClass) {
                ADD_FAILURE() << "an element class before its member class";
                continue;
            }
            const bool pair = types.size() == 2 && static_cast<const ClassInfo*>(types[1]->info)->memberClass == cls;
            if (pair) continue;
            // Otherwise records of one class each, in the units that have them; two of one name
            // only where the service has them.
            EXPECT_TRUE(kSingleRecordUnits.count(unit)) << "a member class without its element class";
            ASSERT_EQ(types.size(), shared ? 2u : 1u);
            for (const RegisteredType* t : types)
                EXPECT_EQ(static_cast<const ClassInfo*>(t->info)->memberClass, nullptr);
        }
    for (const char* unit : kUnits) {
        SCOPED_TRACE(unit);
        const Size want = kSizes.at(unit), got = sizes[unit];
        EXPECT_EQ(got.classes, want.classes);
        EXPECT_EQ(got.enums, want.enums);
        EXPECT_EQ(got.arrays, want.arrays);
        EXPECT_EQ(got.aliases, want.aliases);
        EXPECT_EQ(got.itemNames, want.itemNames);
    }
    EXPECT_EQ(sizes.size(), std::size(kUnits)) << "no other unit registers types";
}

TEST(SoapSubsystems, TheUnitsRegisterInLoadOrderEachInterfaceOnce) {
    const auto& types = RemClassRegistry().Types();
    int last = -1;
    for (const char* unit : kUnits) {
        int first = -1, end = -1;
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i].unit == unit) {
                if (first < 0) first = int(i);
                end = int(i);
            }
        ASSERT_GE(first, 0) << unit;
        EXPECT_GT(first, last) << unit << " registers after the unit before it";
        last = end;
    }
    std::map<QString, int> interfaces;
    for (const RegisteredInterface& i : InvRegistry().Interfaces())
        if (IsProxyUnit(i.unit)) ++interfaces[i.unit];
    const std::map<QString, int> want = {{"WS_CEP", 1}, {"WS_MDE", 1}, {"InvoiceCareServices1", 1}, {"WSCargas", 1},
                                         {"WSNFe", 1},  {"WSCTe", 1},                 {"WSMDFe", 1},
                                         {"WS_SMP", 2}, {"WSIntegracaoRavex", 3},     {"WS_PamCard", 1}};
    EXPECT_EQ(interfaces, want);
}

} // namespace soap_subsystems_registry_test
