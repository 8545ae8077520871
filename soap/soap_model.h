#pragma once
// What every proxy unit shares: its registration list, made from its type table, and the
// once-only unit initialization that registers it.
#include <QString>

#include <cstddef>

namespace korvel::soap {

enum class RegKind { Enumeration, Array, Alias, MemberClass, ElementClass };

struct TypeReg {
    RegKind kind;
    const void* info;
};

// Registers a unit's types in the remotable-type registry in table order (a member class before
// its element class), each member class followed by the item names of its array members.
void RegisterTypes(const QString& unit, const TypeReg* types, std::size_t count);

// A unit's initialization counter: Enter answers true only for the first initialization since the
// last finalization; Leave counts a finalization and unregisters nothing.
class UnitCounter {
public:
    bool Enter() { return counter_-- == 0; }
    void Leave() { ++counter_; }

private:
    int counter_ = 0;
};

} // namespace korvel::soap
