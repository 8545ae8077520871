// Contracts, XML value classes and the two registries of the SOAP runtime.
#include "platform/net/soap.h"

#include "platform/core/datetime.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <atomic>
#include <cmath>

namespace korvel::net::soap {

namespace {
// Each contract adds one to both counts when built and takes one from the live count when
// destroyed. The made count never goes down, so it tells how many were created even after all are
// freed.
std::atomic<int> gLiveRemotables{0};
std::atomic<qint64> gMadeRemotables{0};
std::atomic<int> gLiveDateTimes{0};
std::atomic<int> gLiveDecimals{0};

// Doesn't return: callers go on as if the text were valid, so it has to throw. Both markers are
// filled by one arg call, so a text that itself contains "%2" is quoted as it stands.
void Fail(const QString& text, const char* type) {
    throw ESOAPConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(type)));
}
} // namespace

// ---- TXSDateTime ----

TXSDateTime::TXSDateTime() { ++gLiveDateTimes; }
TXSDateTime::~TXSDateTime() { --gLiveDateTimes; }
int TXSDateTime::LiveCount() { return gLiveDateTimes; }

// Parses into locals and stores the fields only after every check has passed, so a refused text
// leaves the old value in place. "2024-03-05T10:20:30.5-05:30" gives 500 ms and a zone of -330
// minutes.
void TXSDateTime::XSToNative(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(-?\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:\d{2})?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) Fail(text, "dateTime");
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    // The pattern checks only the shape, the ranges are checked here. 24:00:00 passes while
    // 24:00:01 fails, and second 60 is refused. A year too long for an int converts to 0, which
    // QDate::isValid rejects because it has no year 0.
    if (!QDate::isValid(y, mo, d) || h > 24 || mi > 59 || s > 59 || (h == 24 && (mi || s))) Fail(text, "dateTime");
    int ms = 0;
    // Pads, then cuts to three digits: "5" becomes 500, "12" becomes 120, and "1239" is truncated
    // to 123. The pattern guarantees at least one digit, so two zeros are enough.
    if (m.hasCaptured(7)) ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    year_ = y; month_ = mo; day_ = d; hour_ = h; minute_ = mi; second_ = s; msec_ = ms;
    // "Z" sets the flag with offset 0, which keeps a UTC value distinct from a text that gave no
    // zone at all.
    hasZone_ = m.hasCaptured(8);
    zoneMinutes_ = 0;
    if (hasZone_ && m.captured(8) != QLatin1String("Z")) {
        const QString z = m.captured(8);
        // The text has the fixed form "+05:30": hours at positions 1 and 2, minutes at 4 and 5,
        // here 5 * 60 + 30 = 330. The sign is applied to the sum, so that it covers the minutes
        // too.
        zoneMinutes_ = z.mid(1, 2).toInt() * 60 + z.mid(4, 2).toInt();
        if (z[0] == QLatin1Char('-')) zoneMinutes_ = -zoneMinutes_;
    }
}

// The text may differ from the one read: a fraction is written with three digits or left out when
// zero, and "+00:00" comes back as "Z".
QString TXSDateTime::NativeToXS() const {
    QString s = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", year_, month_, day_, hour_, minute_, second_);
    if (msec_) s += QString::asprintf(".%03d", msec_);
    if (hasZone_) {
        if (zoneMinutes_ == 0) {
            s += QLatin1Char('Z');
        } else {
            // Division and remainder of a negative number would both carry the sign, so the
            // absolute value is split and the sign written once: -330 gives 5 and 30, hence
            // "-05:30".
            const int a = std::abs(zoneMinutes_);
            s += QString::asprintf("%c%02d:%02d", zoneMinutes_ < 0 ? '-' : '+', a / 60, a % 60);
        }
    }
    return s;
}

korvel::TDateTime TXSDateTime::AsDateTime() const {
    return korvel::EncodeDate(year_, month_, day_) + korvel::EncodeTime(hour_, minute_, second_, msec_);
}

void TXSDateTime::SetAsDateTime(korvel::TDateTime value) {
    korvel::DecodeDate(value, year_, month_, day_);
    korvel::DecodeTime(value, hour_, minute_, second_, msec_);
    // A zone left from an earlier parse would otherwise be written after the new value, which has
    // none.
    hasZone_ = false;
    zoneMinutes_ = 0;
}

// Compares the fields, not the instant: 10:00Z and 11:00+01:00 on the same day are unequal.
bool TXSDateTime::operator==(const TXSDateTime& o) const {
    return year_ == o.year_ && month_ == o.month_ && day_ == o.day_ && hour_ == o.hour_ && minute_ == o.minute_ &&
           second_ == o.second_ && msec_ == o.msec_ && hasZone_ == o.hasZone_ && zoneMinutes_ == o.zoneMinutes_;
}

// ---- TXSDecimal ----

TXSDecimal::TXSDecimal() { ++gLiveDecimals; }
TXSDecimal::~TXSDecimal() { --gLiveDecimals; }
int TXSDecimal::LiveCount() { return gLiveDecimals; }

// Reduces the text to one canonical form, which operator== relies on since it compares texts: "
// +007.500 " becomes "7.5", ".5" becomes "0.5" and "5." becomes "5". The stored value changes only
// on success.
void TXSDecimal::XSToNative(const QString& text) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$)"));
    const auto m = re.match(text);
    // Both digit groups may be empty in the pattern, so an empty text, "-" and "." match it and
    // have to be refused here.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) Fail(text, "decimal");
    QString whole = m.captured(2), fraction = m.captured(3);
    while (whole.size() > 1 && whole[0] == QLatin1Char('0')) whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    while (!fraction.isEmpty() && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    QString out = whole;
    if (!fraction.isEmpty()) out += QLatin1Char('.') + fraction;
    // The sign is decided after the zeros are stripped, so "-0.00" ends as "0" and equals a plain
    // zero.
    if (m.captured(1) == QLatin1String("-") && out != QLatin1String("0")) out.prepend(QLatin1Char('-'));
    text_ = out;
}

double TXSDecimal::AsDouble() const { return text_.toDouble(); }

void TXSDecimal::SetAsDouble(double value) {
    if (!std::isfinite(value)) Fail(QString::number(value), "decimal");
    // Format 'f' avoids an exponent, which the parser would refuse, and the shortest precision
    // keeps just the digits needed to get the same double back: 0.1 gives "0.1", not a long tail.
    XSToNative(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

// ---- Enumerations, classes, interfaces ----

const QStringList& EnumInfo::Values() const {
    // The list is split once per EnumInfo and kept under its address, so descriptors must stay
    // alive and unchanged while the process runs. A value's position is its ordinal: in "A,B,C", C
    // is 2.
    static QHash<const EnumInfo*, QStringList> cache;
    auto it = cache.find(this);
    if (it == cache.end()) {
        QStringList values;
        for (const QString& v : QString::fromUtf8(valueList).split(QLatin1Char(','), Qt::SkipEmptyParts))
            values.append(v.trimmed());
        it = cache.insert(this, values);
    }
    return *it;
}

// An exact match wins; the loop below is the fallback for an identifier written in another case.
int EnumInfo::Ordinal(const QString& identifier) const {
    const QStringList& values = Values();
    const int exact = int(values.indexOf(identifier));
    if (exact >= 0) return exact;
    // No two identifiers of one enumeration differ only in case, so this match is unambiguous.
    for (int i = 0; i < values.size(); ++i)
        if (values[i].compare(identifier, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The index found here also serves for soap_value and soap_slot, as slots follow the order of the
// member table. The match is case-sensitive.
int ClassInfo::MemberIndex(const QString& memberName) const {
    for (int i = 0; i < memberCount; ++i)
        if (memberName == QLatin1String(members[i].name)) return i;
    return -1;
}

const OperationInfo* InterfaceInfo::Find(const QString& operation) const {
    for (int i = 0; i < operationCount; ++i)
        if (operation == QLatin1String(operations[i].name)) return &operations[i];
    return nullptr;
}

// ---- TRemotable ----

TRemotable::TRemotable(const ClassInfo& info) : info_(&info), slots_(size_t(info.memberCount)) {
    // The slots were sized from the member table, one per member, all unassigned. Only a pointer
    // to the ClassInfo is kept, so it must outlive the contract.
    ++gLiveRemotables;
    ++gMadeRemotables;
}

// Deletes what the slots point to, in two passes over the member table. Ownership is exclusive: an
// object placed in two slots, or still owned by the caller, would be deleted twice. Each pointer
// is cleared before its delete, so the slot never refers to an object being destroyed.
TRemotable::~TRemotable() {
    const MemberInfo* m = info_->members;
    for (int i = 0; i < info_->memberCount; ++i) {
        // The member's type is an ArrayInfo only for this kind, so the test has to come before the
        // cast.
        if (m[i].kind != Kind::Array) continue;
        const auto* a = static_cast<const ArrayInfo*>(m[i].type);
        // Other arrays hold plain values, which go away with the slot itself.
        if (a->itemKind != Kind::Contract) continue;
        QList<TRemotable*>& items = slots_[size_t(i)].value.objects;
        for (auto& slot : items) {
            TRemotable* held = slot;
            slot = nullptr;
            delete held;
        }
        items.clear();
    }
    // Date and decimal values are owned just like single contracts. Members that were never set
    // hold null, which delete accepts.
    for (int i = 0; i < info_->memberCount; ++i) {
        SoapValue& v = slots_[size_t(i)].value;
        switch (m[i].kind) {
        case Kind::Contract: { TRemotable* o = v.object; v.object = nullptr; delete o; break; }
        case Kind::DateTime: { TXSDateTime* o = v.dateTime; v.dateTime = nullptr; delete o; break; }
        case Kind::Decimal: { TXSDecimal* o = v.decimal; v.decimal = nullptr; delete o; break; }
        default: break;
        }
    }
    --gLiveRemotables;
}

bool TRemotable::soap_assigned(int index) const {
    // Nothing clears the flag once soap_mark has set it, so an optional member assigned a null
    // object still counts as assigned.
    return !(info_->members[index].flags & kOptional) || slots_[size_t(index)].assigned;
}

int TRemotable::LiveCount() { return gLiveRemotables; }
qint64 TRemotable::MadeCount() { return gMadeRemotables; }

// ---- TRemotableTypeRegistry ----

void TRemotableTypeRegistry::Add(TypeCategory category, const void* info, const QString& ns, const QString& name,
                                 const QString& ext) {
    ++calls_;
    // The entry is stamped with the unit current at this moment, so SetCurrentUnit has to come
    // first. Duplicates are not checked; lookups return the earliest entry.
    types_.push_back(RegisteredType{category, info, unit_, ns, name, ext});
}

void TRemotableTypeRegistry::RegisterXSClass(const ClassInfo& cls, const QString& ns, const QString& name,
                                             const QString& externalName) {
    Add(TypeCategory::Class, &cls, ns, name, externalName);
}
void TRemotableTypeRegistry::RegisterXSInfo(const EnumInfo& type, const QString& ns, const QString& name,
                                            const QString& externalName) {
    Add(TypeCategory::Enumeration, &type, ns, name, externalName);
}
void TRemotableTypeRegistry::RegisterXSInfo(const ArrayInfo& type, const QString& ns, const QString& name,
                                            const QString& externalName) {
    Add(TypeCategory::Array, &type, ns, name, externalName);
}
void TRemotableTypeRegistry::RegisterXSInfo(const AliasInfo& type, const QString& ns, const QString& name,
                                            const QString& externalName) {
    Add(TypeCategory::Alias, &type, ns, name, externalName);
}
void TRemotableTypeRegistry::RegisterExternalPropName(const ClassInfo& cls, const QString& member,
                                                      const QString& itemName) {
    ++calls_;
    propNames_.push_back({&cls, {member, itemName}});
}

// Changes only the registry's entries; the ns in the descriptors stays as declared. Types the unit
// registers later are not moved, so rebind after its registrations.
void TRemotableTypeRegistry::RebindNamespace(const QString& unit, const QString& ns) {
    for (RegisteredType& t : types_)
        if (t.unit == unit) t.ns = ns;
}

// Matches by the descriptor's address, not its name. The result points into the vector, so a later
// registration may invalidate it.
const RegisteredType* TRemotableTypeRegistry::Find(const void* info) const {
    for (const auto& t : types_)
        if (t.info == info) return &t;
    return nullptr;
}

const RegisteredType* TRemotableTypeRegistry::FindXml(TypeCategory category, const QString& ns,
                                                      const QString& xmlName) const {
    for (const auto& t : types_)
        if (t.category == category && t.ns == ns && t.XmlName() == xmlName) return &t;
    return nullptr;
}

QString TRemotableTypeRegistry::ExternalPropName(const ClassInfo& cls, const QString& member) const {
    // Goes from the class itself along memberClass, so a name registered for the element class
    // takes precedence over one from the class it derives from.
    for (const ClassInfo* c = &cls; c; c = c->memberClass)
        for (const auto& p : propNames_)
            if (p.first == c && p.second.first == member) return p.second.second;
    return {};
}

// ---- TInvokableClassRegistry ----

RegisteredInterface& TInvokableClassRegistry::Entry(const InterfaceInfo& iface) {
    // Finds the interface's entry or creates it, which lets the Register calls come in any order.
    // The unit is recorded only on creation. The reference holds until another interface is added.
    for (auto& e : interfaces_)
        if (e.info == &iface) return e;
    interfaces_.push_back(RegisteredInterface{});
    interfaces_.back().info = &iface;
    interfaces_.back().unit = unit_;
    return interfaces_.back();
}

void TInvokableClassRegistry::RegisterInterface(const InterfaceInfo& iface, const QString& ns, const QString& encoding,
                                                const QString& documentation, const QString& externalName) {
    ++calls_;
    RegisteredInterface& e = Entry(iface);
    e.ns = ns;
    e.encoding = encoding;
    e.documentation = documentation;
    e.externalName = externalName;
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(const InterfaceInfo& iface, const QString& action) {
    ++calls_;
    Entry(iface).soapAction = action;
}

void TInvokableClassRegistry::RegisterInvokeOptions(const InterfaceInfo& iface, unsigned options) {
    ++calls_;
    Entry(iface).options = options;
}

void TInvokableClassRegistry::RegisterMethodInfo(const InterfaceInfo& iface, const QString& method,
                                                 const QString& externalName, const QString& returnName,
                                                 unsigned returnFlags) {
    ++calls_;
    RegisteredInterface& e = Entry(iface);
    // Register a method before its parameters: otherwise RegisterParamInfo has already made an
    // entry without external or return name, and Method would find that one first.
    e.methods.push_back(RegisteredMethod{method, externalName, returnName, returnFlags, {}});
}

void TInvokableClassRegistry::RegisterParamInfo(const InterfaceInfo& iface, const QString& method,
                                                const QString& param, const QString& externalName,
                                                const QString& ns, const QString& itemName, unsigned flags) {
    ++calls_;
    RegisteredInterface& e = Entry(iface);
    for (auto& m : e.methods)
        if (m.name == method) {
            // Parameters keep the order of their registration.
            m.params.push_back(RegisteredParam{param, externalName, ns, itemName, flags});
            return;
        }
    // The method is not registered yet, so an entry with empty names and no return flags is made
    // to hold the parameter.
    e.methods.push_back(RegisteredMethod{method, {}, {}, 0, {RegisteredParam{param, externalName, ns, itemName, flags}}});
}

// Unlike Entry, a lookup adds nothing and answers null for an unregistered interface.
const RegisteredInterface* TInvokableClassRegistry::Find(const InterfaceInfo& iface) const {
    for (const auto& e : interfaces_)
        if (e.info == &iface) return &e;
    return nullptr;
}

const RegisteredMethod* RegisteredInterface::Method(const QString& name) const {
    for (const auto& m : methods)
        if (m.name == name) return &m;
    return nullptr;
}

const RegisteredParam* RegisteredMethod::Param(const QString& param) const {
    for (const auto& p : params)
        if (p.name == param) return &p;
    return nullptr;
}

QString RegisteredInterface::ActionFor(const QString& operation) const {
    // QString::replace edits in place, so it works on a copy and the template stays usable for the
    // next operation. "urn:a/%operationName%" with "Get" gives "urn:a/Get".
    QString action = soapAction;
    return action.replace(QStringLiteral("%operationName%"), operation);
}

TInvokableClassRegistry& InvRegistry() {
    // Built on the first call, so registrations made during static initialization of other source
    // files find it ready whatever their order.
    static TInvokableClassRegistry registry;
    return registry;
}

TRemotableTypeRegistry& RemClassRegistry() {
    // Keeps its own current unit, apart from InvRegistry's, so a unit that registers in both has
    // to set it in both.
    static TRemotableTypeRegistry registry;
    return registry;
}

} // namespace korvel::net::soap
