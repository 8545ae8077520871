// Envelopes of the SOAP runtime on pugixml: values written and read by their member tables, in
// document/literal (members qualified by their contract's namespace) or RPC style (unqualified,
// typed with xsi:type), and the client that posts them.
#include "platform/net/http.h"
#include "platform/net/soap.h"
#include "platform/net/secrets.h"

#include "platform/core/datetime.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>

namespace korvel::net::soap {

namespace {

// Turns a call on a registered interface into an envelope and fills the caller's values from the
// reply. Invoke builds the request through Prepare and BuildRequest, asks Endpoint for the
// address, posts the bytes and hands the response to ReadResponse. Writer and Reader mirror each
// other: Value picks by Kind, and contracts and arrays recurse back into it, with SoapValue as the
// common carrier. Names and namespaces come from the registries first and from the static tables
// otherwise. A Reader keeps state for one reply only: the index of ids, the values already
// resolved and the counts that bound nesting and copying.
std::string U8(const QString& s) { return s.toStdString(); }

// Element text as XML 1.0 takes it: the control characters it forbids even as references (all
// below 0x20 but tab, line feed and carriage return, and U+FFFE/U+FFFF) are left out.
std::string XmlText(const QString& s) {
    QString t;
    // The filter works on UTF-16 units, so both halves of a surrogate pair pass and characters
    // beyond U+FFFF survive. A text of "a", U+0001, "b" comes out as "ab"; without this the
    // receiver's parser would reject the whole envelope.
    t.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 0x20 && u != 0xFFFE && u != 0xFFFF) || u == '\t' || u == '\n' || u == '\r') t += c;
    }
    return t.toStdString();
}
QString Q(const char* s) { return QString::fromUtf8(s); }

// Used on element names and also on attribute values that hold a qualified name, such as the
// "xsd:int" of an xsi:type, which gives "int". A name without a colon comes back whole.
QString LocalName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return Q(colon ? colon + 1 : name);
}

QString Prefix(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? QString::fromUtf8(name, int(colon - name)) : QString();
}

// The namespace a prefix stands for at this node ("" prefix: the default namespace).
QString ResolvePrefix(pugi::xml_node node, const QString& prefix) {
    const std::string attr = prefix.isEmpty() ? std::string("xmlns") : "xmlns:" + U8(prefix);
    // Walks from the node itself up through its ancestors, so the nearest declaration wins, as XML
    // scoping asks. The walk ends at the document node, which is not an element.
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) return Q(a.value());
    // A prefix declared nowhere gives the same empty string as no namespace at all, so callers
    // cannot tell the two apart.
    return {};
}

// Right for elements only: an element without a prefix takes the default namespace, whereas an
// attribute without one is in no namespace. That is why XsiAttribute does its own check.
QString NamespaceOf(pugi::xml_node node) { return ResolvePrefix(node, Prefix(node.name())); }

bool Is(pugi::xml_node node, const char* local, const char* ns) {
    return node.type() == pugi::node_element && LocalName(node.name()) == QLatin1String(local) &&
           NamespaceOf(node) == QLatin1String(ns);
}

// Looks at direct children only and returns the first match. Without a match the handle is null
// and tests as false, which ReadResponse relies on when it looks for Body and Fault.
pugi::xml_node Child(pugi::xml_node parent, const char* local, const char* ns) {
    for (pugi::xml_node c : parent.children())
        if (Is(c, local, ns)) return c;
    return {};
}

// The value of an attribute in the XML Schema instance namespace, whatever its prefix.
pugi::xml_attribute XsiAttribute(pugi::xml_node node, const char* local) {
    for (pugi::xml_attribute a : node.attributes()) {
        const QString prefix = Prefix(a.name());
        // An attribute without a prefix never belongs to the instance namespace, and one with the
        // prefix xmlns is a declaration; both are passed over before the prefix is resolved.
        if (!prefix.isEmpty() && prefix != QLatin1String("xmlns") && LocalName(a.name()) == QLatin1String(local) &&
            ResolvePrefix(node, prefix) == QLatin1String(ns::kXsi))
            return a;
    }
    return {};
}

// XML Schema has two spellings for a true boolean, and both count here. Any other value, like an
// absent attribute, means the element's content is to be read.
bool IsNil(pugi::xml_node node) {
    pugi::xml_attribute a = XsiAttribute(node, "nil");
    return a && (std::strcmp(a.value(), "true") == 0 || std::strcmp(a.value(), "1") == 0);
}

// A null node or an element without text gives an empty string, so the parts a fault leaves out
// can be read without a test.
QString Text(pugi::xml_node node) { return Q(node.text().get()); }

QString DoubleText(double v) {
    // XML Schema spells the special values NaN, INF and -INF, which is not how QString::number
    // writes them, so they are handled before it. For the rest the shortest digits that read back
    // to the same double are used: 0.1 is written as "0.1".
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The counterpart of DoubleText. The three special spellings are matched exactly, after trimming;
// everything else must be a number in full, so an empty element throws instead of reading as zero.
double ParseDouble(const QString& text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("NaN")) return std::nan("");
    if (t == QLatin1String("INF")) return HUGE_VAL;
    if (t == QLatin1String("-INF")) return -HUGE_VAL;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) throw ESOAPConvertError(QStringLiteral("'%1' is not a valid double value").arg(text));
    return v;
}

qint64 ParseInteger(const QString& text, bool wide) {
    bool ok = false;
    const QString t = text.trimmed();
    // The narrow form goes through toInt to get its range check: "2147483648" throws for an Int
    // but is accepted for a Long. Empty text fails in both.
    const qint64 v = wide ? t.toLongLong(&ok) : qint64(t.toInt(&ok));
    if (!ok) throw ESOAPConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// Accepts just the four spellings of XML Schema, in lower case; "True" or an empty element throws.
bool ParseBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("true") || t == QLatin1String("1")) return true;
    if (t == QLatin1String("false") || t == QLatin1String("0")) return false;
    throw ESOAPConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

QString EnumText(const EnumInfo& e, qint64 ordinal) {
    const QStringList& values = e.Values();
    // The ordinal is an index into the list of XML values, so it is checked first. With three
    // values, 0 to 2 are valid and 3 throws instead of reading past the end.
    if (ordinal < 0 || ordinal >= values.size())
        throw ESOAPConvertError(QStringLiteral("%1 is not a valid ordinal of %2").arg(ordinal).arg(Q(e.name)));
    return values[int(ordinal)];
}

int EnumOrdinal(const EnumInfo& e, const QString& text) {
    const int o = e.Ordinal(text.trimmed());
    if (o < 0) throw ESOAPConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(text, Q(e.name)));
    return o;
}

// Types are looked up by the address of their static table, so a table must be passed by reference
// all the way and never as a copy.
const RegisteredType* Registered(const void* info) { return RemClassRegistry().Find(info); }

// Registered XML name and namespace of a type, or those of its own table.
template <class Info>
std::pair<QString, QString> XmlIdentity(const Info& info) {
    // Registration wins over the table. Both the element content and the xsi:type take their names
    // from here, so the two cannot disagree about a type.
    if (const RegisteredType* t = Registered(&info)) return {t->XmlName(), t->ns};
    return {Q(info.xmlName), Q(info.ns)};
}

// Appends to nodes it is given and keeps no tree of its own. It uses the prefixes xsi, xsd and
// SOAP-ENC without declaring them, so whoever starts it must declare those on an enclosing
// element. The scope passed along everywhere is the default namespace in force at the parent.
struct Writer {
    bool rpc = false;
    // Starts at 1 because NS1 is the prefix of the operation element in BuildRequest; the first
    // one generated here is therefore NS2.
    int prefixes = 1;

    // A child element in `ns`; the default namespace is declared where it changes.
    pugi::xml_node Element(pugi::xml_node parent, const QString& name, const QString& ns, const QString& scope) {
        pugi::xml_node e = parent.append_child(U8(name).c_str());
        // An empty ns inside a non-empty scope writes an empty xmlns, which takes the element out
        // of the default namespace again; that is how unqualified members are written. pugixml
        // copies the string, so the temporary may go.
        if (ns != scope) e.append_attribute("xmlns") = U8(ns).c_str();
        return e;
    }

    void TypeAttribute(pugi::xml_node e, const QString& name, const QString& ns) {
        // Only RPC style carries types on its elements; in document style the reader knows them
        // from the contract.
        if (!rpc) return;
        if (ns == QLatin1String(ns::kXsd)) {
            e.append_attribute("xsi:type") = ("xsd:" + U8(name)).c_str();
            return;
        }
        // Each type outside XML Schema gets a fresh prefix, declared on the very element that uses
        // it, so no prefix can clash with one of an enclosing element.
        const std::string prefix = "NS" + std::to_string(++prefixes);
        e.append_attribute(("xmlns:" + prefix).c_str()) = U8(ns).c_str();
        e.append_attribute("xsi:type") = (prefix + ":" + U8(name)).c_str();
    }

    void Nil(pugi::xml_node e) { e.append_attribute("xsi:nil") = "true"; }

    // Writes the type in both styles, unlike TypeAttribute, because a variant has no declared
    // type: Reader::Any chooses the variant's type by this attribute alone. The element itself has
    // already been made by Value.
    void Any(pugi::xml_node e, const korvel::Variant& v) {
        using T = korvel::Variant::Type;
        auto typed = [&](const char* xsd, const QString& text) {
            e.append_attribute("xsi:type") = (std::string("xsd:") + xsd).c_str();
            e.text().set(XmlText(text).c_str());
        };
        switch (v.type()) {
        case T::Null: Nil(e); break;
        case T::Integer: {
            const qint64 i = v.AsInteger();
            // The narrowest of two types is named: 2147483647 goes out as int, 2147483648 as long.
            // Reader::Any parses both as 64-bit.
            typed(i >= INT32_MIN && i <= INT32_MAX ? "int" : "long", QString::number(i));
            break;
        }
        case T::Double: typed("double", DoubleText(v.AsFloat())); break;
        case T::Currency: {
            TXSDecimal d;
            d.SetAsDouble(v.AsFloat());
            typed("decimal", d.NativeToXS());
            break;
        }
        case T::String: typed("string", v.AsString()); break;
        case T::Date: {
            TXSDateTime d;
            d.SetAsDateTime(v.AsDateTime());
            typed("dateTime", d.NativeToXS());
            break;
        }
        case T::Boolean: typed("boolean", v.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false")); break;
        case T::Bytes: typed("base64Binary", QString::fromLatin1(v.AsBytes().toBase64())); break;
        }
    }

    // Writes one value as the element `name` of namespace `elementNs` under `parent` (whose default
    // namespace is `scope`). `contentNs` overrides the namespace of a contract's members or an
    // array's items; `itemName` that of an array's items.
    void Value(pugi::xml_node parent, const QString& name, const QString& elementNs, const QString& scope, Kind kind,
               const void* type, const SoapValue& v, unsigned flags, const QString& contentNs = {},
               const QString& itemName = {}) {
        // Shared by the simple kinds: opens the element, types it in RPC style and sets the
        // filtered text. An empty string thus still writes its element, unlike a null object.
        auto scalar = [&](const char* xsd, const QString& text) {
            pugi::xml_node e = Element(parent, name, elementNs, scope);
            TypeAttribute(e, Q(xsd), Q(ns::kXsd));
            e.text().set(XmlText(text).c_str());
        };
        switch (kind) {
        case Kind::String: scalar("string", v.text); return;
        case Kind::Int: scalar("int", QString::number(v.integer)); return;
        case Kind::Long: scalar("long", QString::number(v.integer)); return;
        case Kind::Double: scalar("double", DoubleText(v.real)); return;
        case Kind::Boolean: scalar("boolean", v.integer ? QStringLiteral("true") : QStringLiteral("false")); return;
        case Kind::ByteStream: scalar("base64Binary", QString::fromLatin1(v.bytes.toBase64())); return;
        case Kind::Enumeration: {
            const auto* e = static_cast<const EnumInfo*>(type);
            pugi::xml_node el = Element(parent, name, elementNs, scope);
            const auto id = XmlIdentity(*e);
            TypeAttribute(el, id.first, id.second);
            el.text().set(XmlText(EnumText(*e, v.integer)).c_str());
            return;
        }
        case Kind::AnyType: {
            pugi::xml_node el = Element(parent, name, elementNs, scope);
            // No TypeAttribute here, since Any writes its own type and a second one would repeat
            // the attribute.
            Any(el, v.any);
            return;
        }
        case Kind::DateTime:
        case Kind::Decimal: {
            const bool isDate = kind == Kind::DateTime;
            // A null pointer means no value. With kNillable the element is written and marked nil;
            // without it nothing is written at all, so the receiver sees the member as absent.
            if (isDate ? !v.dateTime : !v.decimal) {
                if (flags & kNillable) Nil(Element(parent, name, elementNs, scope));
                return;
            }
            scalar(isDate ? "dateTime" : "decimal", isDate ? v.dateTime->NativeToXS() : v.decimal->NativeToXS());
            return;
        }
        case Kind::Contract: {
            const auto* cls = static_cast<const ClassInfo*>(type);
            if (!v.object) {
                if (flags & kNillable) Nil(Element(parent, name, elementNs, scope));
                return;
            }
            // Without an override the members take the namespace of their own contract, which may
            // differ from that of the element holding them; Element then declares the change on
            // each member.
            Contract(parent, name, elementNs, scope, *v.object, contentNs.isEmpty() ? XmlIdentity(*cls).second : contentNs);
            return;
        }
        case Kind::Array: Array(parent, name, elementNs, scope, *static_cast<const ArrayInfo*>(type), v, contentNs, itemName); return;
        }
    }

    void Contract(pugi::xml_node parent, const QString& name, const QString& elementNs, const QString& scope,
                  const TRemotable& c, const QString& membersNs) {
        // The table comes from the object itself and not from the declared type of the member or
        // parameter, so members and type name are those the object reports.
        const ClassInfo& cls = c.soap_class();
        pugi::xml_node e = Element(parent, name, elementNs, scope);
        const auto id = XmlIdentity(cls);
        TypeAttribute(e, id.first, id.second);
        // In RPC style members belong to no namespace, whatever the contract's own is.
        const QString childNs = rpc ? QString() : membersNs;
        for (int i = 0; i < cls.memberCount; ++i) {
            // A member that was never assigned is left out entirely; one assigned a null object
            // still reaches Value, where its flags decide between nil and nothing.
            if (!c.soap_assigned(i)) continue;
            const MemberInfo& m = cls.members[i];
            const QString memberNs = (m.flags & kUnqualified) ? QString() : childNs;
            if (m.kind == Kind::Array && (m.flags & kUnbounded)) {
                const auto& a = *static_cast<const ArrayInfo*>(m.type);
                // An unbounded list has no element of its own: each item stands directly in the
                // contract under the member's name, so a member Tag with two items gives two Tag
                // elements. Contract in Reader undoes this with AppendItem.
                Items(e, a, c.soap_value(i), Q(m.name), memberNs, elementNs);
                continue;
            }
            QString item;
            if (m.kind == Kind::Array) {
                // The item name is searched in order: the registry's name for this member, then
                // the one in the member table, and if both are empty the array type's own name,
                // chosen later in Array.
                item = RemClassRegistry().ExternalPropName(cls, Q(m.name));
                if (item.isEmpty() && m.itemName) item = Q(m.itemName);
            }
            // Inside e the default namespace is elementNs, either declared there by Element or
            // already in force, so it is the scope for the children.
            Value(e, Q(m.name), memberNs, elementNs, m.kind, m.type, c.soap_value(i), m.flags, {}, item);
        }
    }

    void Array(pugi::xml_node parent, const QString& name, const QString& elementNs, const QString& scope,
               const ArrayInfo& a, const SoapValue& v, const QString& contentNs, const QString& itemName) {
        // A list of bytes is not written item by item but as one base64 text, taken from the bytes
        // field.
        if (a.itemKind == Kind::ByteStream) {
            Value(parent, name, elementNs, scope, Kind::ByteStream, nullptr, v, 0);
            return;
        }
        // The element is written even with no items, so an empty list arrives as an empty element
        // and not as an absent one.
        pugi::xml_node e = Element(parent, name, elementNs, scope);
        const QString itemNs = rpc ? QString() : (contentNs.isEmpty() ? XmlIdentity(a).second : contentNs);
        QString item = itemName.isEmpty() ? Q(a.itemXmlName) : itemName;
        const int count = ItemCount(a, v);
        if (rpc) {
            // Encoded arrays name each item "item" whatever was registered, as the type is told by
            // the arrayType attribute instead.
            item = QStringLiteral("item");
            QString itemType = Q(a.itemXmlName), typeNs = Q(ns::kXsd);
            if (a.itemKind == Kind::Contract) std::tie(itemType, typeNs) = XmlIdentity(*static_cast<const ClassInfo*>(a.itemType));
            if (a.itemKind == Kind::Enumeration) std::tie(itemType, typeNs) = XmlIdentity(*static_cast<const EnumInfo*>(a.itemType));
            if (a.itemKind == Kind::AnyType) itemType = QStringLiteral("anyType");
            // The number is used up even when the type turns out to be in XML Schema and needs no
            // declaration. Gaps in the numbering are harmless, since a prefix only has to be
            // declared where it is used.
            const std::string prefix = "NS" + std::to_string(++prefixes);
            if (typeNs != QLatin1String(ns::kXsd)) e.append_attribute(("xmlns:" + prefix).c_str()) = U8(typeNs).c_str();
            // Joins type and size: three items of the XML Schema type int give "xsd:int[3]", and
            // two of a contract Item under the prefix NS2 give "NS2:Item[2]". The count must match
            // the items written below, hence the shared ItemCount.
            const std::string qn = (typeNs == QLatin1String(ns::kXsd) ? std::string("xsd") : prefix) + ":" + U8(itemType);
            e.append_attribute("xsi:type") = "SOAP-ENC:Array";
            e.append_attribute("SOAP-ENC:arrayType") = (qn + "[" + std::to_string(count) + "]").c_str();
        }
        Items(e, a, v, item, itemNs, elementNs);
    }

    // Each item kind has its own list in SoapValue, with enumerations sharing the integers as
    // ordinals. A kind without a list counts as 0, so Items writes nothing for it.
    static int ItemCount(const ArrayInfo& a, const SoapValue& v) {
        switch (a.itemKind) {
        case Kind::Contract: return int(v.objects.size());
        case Kind::String: return int(v.strings.size());
        case Kind::Int: case Kind::Enumeration: return int(v.ints.size());
        case Kind::AnyType: return int(v.anys.size());
        default: return 0;
        }
    }

    // Each item of a list as the element `item` of namespace `itemNs` under `e` (whose default
    // namespace is `scope`).
    void Items(pugi::xml_node e, const ArrayInfo& a, const SoapValue& v, const QString& item, const QString& itemNs,
               const QString& scope) {
        const int count = ItemCount(a, v);
        for (int i = 0; i < count; ++i) {
            // Wraps the item so that Value can write it like any other value. An object is only
            // borrowed from the list and stays owned by it.
            SoapValue one;
            Kind kind = a.itemKind;
            switch (a.itemKind) {
            case Kind::Contract: one.object = v.objects[i]; break;
            case Kind::String: one.text = v.strings[i]; break;
            case Kind::Int: case Kind::Enumeration: one.integer = v.ints[i]; break;
            case Kind::AnyType: one.any = v.anys[i]; break;
            default: break;
            }
            // Items are nillable so that a null object keeps its place: dropping it would shift
            // the later items and break the count given in arrayType.
            Value(e, item, itemNs, scope, kind, a.itemType, one, kNillable);
        }
    }
};

// Frees what a value read from a reply owns (the objects of its kind), leaving it empty.
void FreeValue(Kind kind, const void* type, SoapValue& v) {
    // Each pointer is cleared before the delete, so the slot never holds a dangling one and a
    // second call does nothing. Kinds that own no object are left as they stand; the next read
    // overwrites them.
    switch (kind) {
    case Kind::Contract: { TRemotable* o = v.object; v.object = nullptr; delete o; break; }
    case Kind::DateTime: { TXSDateTime* o = v.dateTime; v.dateTime = nullptr; delete o; break; }
    case Kind::Decimal: { TXSDecimal* o = v.decimal; v.decimal = nullptr; delete o; break; }
    case Kind::Array:
        if (static_cast<const ArrayInfo*>(type)->itemKind == Kind::Contract) {
            QList<TRemotable*> items;
            items.swap(v.objects);
            qDeleteAll(items);
        }
        v.strings.clear();
        v.ints.clear();
        v.anys.clear();
        v.bytes.clear();
        break;
    default: break;
    }
}

// Made for one reply and one body. Values it hands out belong to the caller, while those in
// resolved belong to the Reader and are freed with it. With a null body, references are not
// followed and elements are read in place. The document must outlive it, since it keeps node
// handles.
struct Reader {
    bool rpc = false;
    pugi::xml_node body;  // where multi-reference values of an encoded reply stand

    // Counts the Value calls now on the stack. The guard in Value lowers it again even when a read
    // throws.
    int depth = 0;
    // Copies made of values given by reference. What the reply's own elements make is bounded by
    // its size; copies are not, when references to shared values fan out.
    qint64 copies = 0;

    // Each referenced element is read once per type it is read as; every further reference gets a
    // copy of that value, so fanned-out references cost copies, never another reading.
    struct Resolved {
        Kind kind;
        const void* type;
        SoapValue value;
    };
    std::unordered_map<std::string, pugi::xml_node> ids;
    // A flag of its own, because an empty index is also a finished one: a body without ids must
    // not be walked again at every reference.
    bool indexed = false;
    // The key is the element, the kind and the type table together, so an element read as two
    // different types yields two separate values.
    std::map<std::tuple<const void*, Kind, const void*>, Resolved> resolved;
    // Elements referred to whose reading has begun but not ended; meeting one again means the
    // references form a cycle.
    std::set<const void*> reading;

    Reader() = default;
    // Copying is ruled out because the destructor frees the values in resolved, and two Readers
    // with the same pointers would free them twice.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        for (auto& [key, r] : resolved) FreeValue(r.kind, r.type, r.value);
    }

    // Counts before the copy is made, so the limit stops the work instead of reporting it
    // afterwards. Exactly kMaxReplyCopies copies pass; the next one throws.
    void Made(qint64 n = 1) {
        copies += n;
        if (copies > kMaxReplyCopies)
            throw ESOAPConvertError(
                QStringLiteral("The reply's references make more than %1 copies of shared values").arg(kMaxReplyCopies));
    }

    pugi::xml_node Target(const char* id) {
        if (!indexed) {
            indexed = true;
            // A walk in document order without recursion, so deep nesting costs no stack. It runs
            // at the first reference only; replies without references skip it.
            for (pugi::xml_node n = body; n;) {
                if (n.type() == pugi::node_element) {
                    if (pugi::xml_attribute a = n.attribute("id")) ids.emplace(a.value(), n);  // the first one counts
                }
                // Goes down first, then to the next sibling, and climbs where there is none.
                // Coming back to the body ends the walk, which keeps it from leaving the body for
                // the rest of the envelope.
                if (n.first_child()) {
                    n = n.first_child();
                    continue;
                }
                while (n && n != body && !n.next_sibling()) n = n.parent();
                if (!n || n == body) break;
                n = n.next_sibling();
            }
        }
        const auto it = ids.find(id);
        return it == ids.end() ? pugi::xml_node() : it->second;
    }

    // The way in for every nested value. An element with its content in place goes straight to
    // Read; one that is a reference is resolved once, kept, and copied out.
    void Value(pugi::xml_node e, Kind kind, const void* type, SoapValue& out) {
        // References may form a cycle, and no contract of a service nests this deep.
        struct Depth {
            int& d;
            explicit Depth(int& v) : d(v) {
                if (++d > kMaxReplyDepth) throw ESOAPConvertError(QStringLiteral("The reply nests values too deeply"));
            }
            ~Depth() { --d; }
        } guard(depth);
        const char* href = e.attribute("href").value();
        // An absent href reads as an empty string, so testing its first character is enough. Only
        // references within the reply, starting with "#", are followed.
        if (!body || href[0] != '#') {
            Read(e, kind, type, out);
            return;
        }
        pugi::xml_node target = Target(href + 1);
        if (!target) throw ESOAPConvertError(QStringLiteral("Reference %1 not found in the reply").arg(Q(href)));
        const auto key = std::make_tuple(static_cast<const void*>(target.internal_object()), kind, type);
        auto it = resolved.find(key);
        if (it == resolved.end()) {
            // A contract whose member refers back to that same contract arrives here while the
            // first read is still running; the insert then fails and the cycle is reported before
            // it can recurse without end.
            if (!reading.insert(target.internal_object()).second)
                throw ESOAPConvertError(QStringLiteral("Reference %1 refers to itself").arg(Q(href)));
            Resolved r{kind, type, {}};
            try {
                Read(target, kind, type, r.value);
            } catch (...) {
                // Nothing has been stored in resolved yet, so the destructor would not know of the
                // partial value; it is freed here, and the mark is taken back before the error
                // goes on.
                FreeValue(kind, type, r.value);
                reading.erase(target.internal_object());
                throw;
            }
            reading.erase(target.internal_object());
            // From here on the map owns the objects the value points to. The local r is not freed
            // after the move, as that would delete them under the map.
            it = resolved.emplace(key, std::move(r)).first;
        }
        // Even the first reference gets a copy. Handing out the stored value itself would give its
        // objects two owners, the caller and this Reader.
        Copy(kind, type, it->second.value, out);
    }

    // A copy of a value read before, made as reading it would make it.
    void Copy(Kind kind, const void* type, const SoapValue& from, SoapValue& to) {
        // Every value counts, down to the members: copying a contract with five plain members
        // costs 1 for the contract and 5 for the members, 6 in all.
        Made();
        switch (kind) {
        case Kind::Contract: to.object = from.object ? Clone(*from.object) : nullptr; return;
        case Kind::DateTime: to.dateTime = from.dateTime ? new TXSDateTime(*from.dateTime) : nullptr; return;
        case Kind::Decimal: to.decimal = from.decimal ? new TXSDecimal(*from.decimal) : nullptr; return;
        case Kind::Array:
            if (static_cast<const ArrayInfo*>(type)->itemKind == Kind::Contract) {
                to.objects.clear();
                for (TRemotable* o : from.objects) {
                    // Items are cloned directly and not through Copy, so each is counted here. The
                    // new object goes into the caller's list at once, where FreeValue can reach it
                    // if a later item throws.
                    Made();
                    to.objects.append(o ? Clone(*o) : nullptr);
                }
            } else {
                // A list of plain items is copied as a whole but counted by its length, so long
                // lists weigh as much as many single values.
                Made(from.strings.size() + from.ints.size() + from.anys.size());
                to.strings = from.strings;
                to.ints = from.ints;
                to.anys = from.anys;
                to.bytes = from.bytes;
            }
            return;
        default:
            // The plain kinds each use one of these fields; copying all of them spares a case for
            // each.
            to.text = from.text;
            to.integer = from.integer;
            to.real = from.real;
            to.any = from.any;
            to.bytes = from.bytes;
            return;
        }
    }

    TRemotable* Clone(const TRemotable& from) {
        const ClassInfo& cls = from.soap_class();
        // Held by a unique_ptr because a nested Copy may throw at the limit; the half-made clone
        // is then deleted.
        std::unique_ptr<TRemotable> c(cls.create());
        for (int i = 0; i < cls.memberCount; ++i) {
            const MemberInfo& m = cls.members[i];
            Copy(m.kind, m.type, from.soap_value(i), c->soap_slot(i));
            // Values are copied for all members but marks only where the source has them, so the
            // clone still tells a member that was given from one that was not.
            if (from.soap_assigned(i)) c->soap_mark(i);
        }
        return c.release();
    }

    void Read(pugi::xml_node e, Kind kind, const void* type, SoapValue& out) {
        // A nil element gives the kind's empty value: 0, false, an empty text, a null object. Its
        // text is not parsed, since an empty number or boolean would throw.
        const bool nil = IsNil(e);
        switch (kind) {
        case Kind::String: out.text = nil ? QString() : Text(e); return;
        case Kind::Int: out.integer = nil ? 0 : ParseInteger(Text(e), false); return;
        case Kind::Long: out.integer = nil ? 0 : ParseInteger(Text(e), true); return;
        case Kind::Double: out.real = nil ? 0 : ParseDouble(Text(e)); return;
        case Kind::Boolean: out.integer = nil ? 0 : ParseBoolean(Text(e)); return;
        case Kind::ByteStream: out.bytes = nil ? QByteArray() : QByteArray::fromBase64(Text(e).toLatin1()); return;
        case Kind::Enumeration:
            out.integer = nil ? 0 : EnumOrdinal(*static_cast<const EnumInfo*>(type), Text(e));
            return;
        case Kind::AnyType: out.any = nil ? korvel::Variant() : Any(e); return;
        case Kind::DateTime:
            // Cleared before parsing so that, if the text is not valid, the slot is left null and
            // whoever frees it later finds nothing to delete. The unique_ptr frees the new object
            // in that case.
            out.dateTime = nullptr;
            if (!nil) {
                auto d = std::make_unique<TXSDateTime>();
                d->XSToNative(Text(e));
                out.dateTime = d.release();
            }
            return;
        case Kind::Decimal:
            out.decimal = nullptr;
            if (!nil) {
                auto d = std::make_unique<TXSDecimal>();
                d->XSToNative(Text(e));
                out.decimal = d.release();
            }
            return;
        case Kind::Contract:
            out.object = nil ? nullptr : Contract(e, *static_cast<const ClassInfo*>(type));
            return;
        case Kind::Array: Array(e, *static_cast<const ArrayInfo*>(type), out); return;
        }
    }

    korvel::Variant Any(pugi::xml_node e) {
        QString typeName;
        if (pugi::xml_attribute t = XsiAttribute(e, "type")) {
            // A type counts only if its prefix, resolved at this element, stands for XML Schema.
            // Any other type, or none, leaves typeName empty and the value becomes a string.
            if (ResolvePrefix(e, Prefix(t.value())) == QLatin1String(ns::kXsd)) typeName = LocalName(t.value());
        }
        const QString text = Text(e);
        static const QStringList ints = {"int", "long", "short", "byte", "unsignedInt", "unsignedShort", "unsignedByte", "integer"};
        // All integer types are parsed as 64-bit, so an unsignedInt of 4294967295 fits. A number
        // beyond that range throws; it is not cut off.
        if (ints.contains(typeName)) return korvel::Variant(ParseInteger(text, true));
        if (typeName == QLatin1String("double") || typeName == QLatin1String("float")) return korvel::Variant(ParseDouble(text));
        if (typeName == QLatin1String("decimal")) {
            TXSDecimal d;
            d.XSToNative(text);
            return korvel::Variant::FromCurrency(d.AsDouble());
        }
        if (typeName == QLatin1String("boolean")) return korvel::Variant(ParseBoolean(text));
        if (typeName == QLatin1String("dateTime")) {
            TXSDateTime d;
            d.XSToNative(text);
            return korvel::Variant::FromDate(d.AsDateTime());
        }
        if (typeName == QLatin1String("base64Binary")) return korvel::Variant(QByteArray::fromBase64(text.toLatin1()));
        // The way out for strings, untyped values and types not handled above, whose text is kept
        // as it came.
        return korvel::Variant(text);
    }

    TRemotable* Contract(pugi::xml_node e, const ClassInfo& cls) {
        // The object under construction is deleted if a child cannot be read; only a complete one
        // is released to the caller.
        std::unique_ptr<TRemotable> c(cls.create());
        std::vector<bool> seen(size_t(cls.memberCount), false);
        for (pugi::xml_node child : e.children()) {
            if (child.type() != pugi::node_element) continue;
            // Members are matched by local name alone, so a reply that qualifies them differently
            // from the contract is still read.
            const int i = cls.MemberIndex(LocalName(child.name()));
            if (i < 0) continue;  // an element the contract does not declare
            const MemberInfo& m = cls.members[i];
            if (m.kind == Kind::Array && (m.flags & kUnbounded)) {
                // For an unbounded list the child is itself an item and not a wrapper, so each
                // repetition adds to the list instead of replacing it.
                AppendItem(child, *static_cast<const ArrayInfo*>(m.type), c->soap_slot(i));
            } else {
                // A member given twice: the last one counts, and what the first made is freed.
                if (seen[size_t(i)]) FreeValue(m.kind, m.type, c->soap_slot(i));
                Value(child, m.kind, m.type, c->soap_slot(i));
            }
            seen[size_t(i)] = true;
            // Marked even when the element was nil, so a member given as nil differs from one that
            // never came.
            c->soap_mark(i);
        }
        return c.release();
    }

    void Array(pugi::xml_node e, const ArrayInfo& a, SoapValue& out) {
        if (a.itemKind == Kind::ByteStream) {
            out.bytes = IsNil(e) ? QByteArray() : QByteArray::fromBase64(Text(e).toLatin1());
            return;
        }
        // Clearing drops the pointers without deleting the objects. Whoever reads into a slot
        // already filled from the reply must call FreeValue first, as Contract and ReadResponse do
        // for a repeated element.
        out.objects.clear();
        out.strings.clear();
        out.ints.clear();
        out.anys.clear();
        // Every child element counts as an item whatever its name, which covers both the "item" of
        // RPC style and the registered names of document style.
        for (pugi::xml_node item : e.children())
            if (item.type() == pugi::node_element) AppendItem(item, a, out);
    }

    // Reads one item of a list and adds it to the list's end.
    void AppendItem(pugi::xml_node item, const ArrayInfo& a, SoapValue& out) {
        SoapValue one;
        Value(item, a.itemKind, a.itemType, one);
        switch (a.itemKind) {
        // Ownership of the object passes to the list here. A nil item is added as a null pointer,
        // so positions stay as in the reply.
        case Kind::Contract: out.objects.append(one.object); break;
        case Kind::String: out.strings.append(one.text); break;
        // The cast loses nothing: an Int was parsed within 32 bits and an enumeration is an int
        // ordinal.
        case Kind::Int: case Kind::Enumeration: out.ints.append(int(one.integer)); break;
        case Kind::AnyType: out.anys.append(one.any); break;
        default: break;
        }
    }
};

QByteArray Serialize(const pugi::xml_document& doc) {
    std::ostringstream out;
    // Raw format adds no indentation or line breaks between elements. pugixml puts a default XML
    // declaration in front when the document has none, so BuildRequest's own one is not doubled.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

pugi::xml_node Root(const pugi::xml_document& doc) { return doc.document_element(); }

void Load(pugi::xml_document& doc, const QByteArray& xml) {
    // The encoding is given explicitly, so an encoding named in the XML declaration plays no part
    // and the bytes must be UTF-8.
    const pugi::xml_parse_result r = doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!r) throw ESOAPConvertError(QStringLiteral("Invalid XML: %1").arg(Q(r.description())));
}

// Each parameter's registration, or the runtime's defaults when nothing was registered.
struct ParamLayout {
    QString contentNs;
    QString itemName;
    unsigned flags = 0;
};

ParamLayout LayoutOf(const RegisteredMethod* method, const QString& param) {
    ParamLayout l;
    // Both steps may come up empty, as a method need not be registered in detail nor each of its
    // parameters; the defaults then make Writer fall back on the type tables.
    if (const RegisteredParam* p = method ? method->Param(param) : nullptr) {
        l.contentNs = p->ns;
        l.itemName = p->itemName;
        l.flags = p->flags;
    }
    return l;
}

} // namespace

QByteArray ContractToXml(const TRemotable& contract, const QString& elementName, const QString& elementNs) {
    pugi::xml_document doc;
    Writer w;
    // Writer::Contract needs a parent to append to, so the contract is first written under a
    // holder element and then copied out as the root of a new document.
    pugi::xml_node holder = doc.append_child("holder");
    w.Contract(holder, elementName, elementNs, QString(), contract, XmlIdentity(contract.soap_class()).second);
    pugi::xml_node root = holder.first_child();
    // Added after the content, which may already use both prefixes: the declarations only have to
    // be there once the text is produced.
    root.append_attribute("xmlns:xsi") = ns::kXsi;
    root.append_attribute("xmlns:xsd") = ns::kXsd;
    pugi::xml_document out;
    out.append_copy(root);
    return Serialize(out);
}

TRemotable* ContractFromXml(const QByteArray& xml, const ClassInfo& cls) {
    pugi::xml_document doc;
    Load(doc, xml);
    Reader r;
    // The root serves as the body, so references within the document are resolved too. Its name is
    // not compared with the contract's, and the object returned belongs to the caller.
    r.body = Root(doc);
    return r.Contract(Root(doc), cls);
}

// ---- THTTPRIO ----

THTTPRIO::THTTPRIO() : http_(std::make_unique<HttpClient>()) { http_->Options().raiseFromStatus = 0; }
// Delegates to the default constructor, so the client exists and its status option is set here as
// well.
THTTPRIO::THTTPRIO(const QString& url) : THTTPRIO() { URL = url; }
THTTPRIO::~THTTPRIO() = default;
HttpClient& THTTPRIO::HTTPWebNode() { return *http_; }

namespace {

// Both pointers reg and op are set once Prepare has returned, but method stays null when the
// operation has no registration of its own. All three point into tables owned elsewhere.
struct Call {
    const RegisteredInterface* reg;
    const OperationInfo* op;
    const RegisteredMethod* method;
    bool rpc;
    QString ns;
};

// The reply's text in UTF-8: decoded by the charset its XML declaration names, else the one of its
// Content-Type, else UTF-8 (or what a byte-order mark says).
QByteArray ReplyAsUtf8(const HttpResponse& response) {
    const QByteArray& body = response.body;
    // A byte-order mark is looked at first and beats any named charset. The UTF-8 one is three
    // bytes, cut off here.
    if (body.startsWith("\xEF\xBB\xBF")) return body.mid(3);
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::encodingForData(body).value_or(QStringConverter::Utf16));
        return QString(decoder.decode(body)).toUtf8();
    }
    QByteArray charset = CharsetOf(response.ContentType());
    if (body.startsWith("<?xml")) {
        static const QRegularExpression declared(QStringLiteral("^<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        // Latin-1 maps every byte to a character, so the declaration can be searched before the
        // charset is known. Only the first 200 bytes are looked at.
        const QRegularExpressionMatch m = declared.match(QString::fromLatin1(body.left(qMin<qsizetype>(body.size(), 200))));
        if (m.hasMatch()) charset = m.captured(1).toLatin1();
    }
    const QByteArray lower = charset.toLower();
    if (lower.isEmpty() || lower == "utf-8" || lower == "utf8") return body;
    // The text is now UTF-8 although its XML declaration may still name the old charset, which is
    // why ReadResponse tells the parser the encoding outright.
    return DecodeText(body, charset).toUtf8();
}

Call Prepare(const InterfaceInfo& iface, const QString& operation, size_t argCount) {
    // Looks everything up before checking, then throws for the interface first, as the later lines
    // use reg and op. The arguments must match all parameters in number, output ones included,
    // because they are paired by index.
    Call c{InvRegistry().Find(iface), iface.Find(operation), nullptr, false, {}};
    if (!c.reg) throw korvel::Exception(QStringLiteral("Interface not registered: %1").arg(Q(iface.name)));
    if (!c.op) throw korvel::Exception(QStringLiteral("Method %1 not found in interface %2").arg(operation, Q(iface.name)));
    if (argCount != size_t(c.op->paramCount))
        throw korvel::Exception(QStringLiteral("Wrong number of arguments for %1").arg(operation));
    c.method = c.reg->Method(operation);
    // RPC is the default: an interface is document style only when registered with ioDocument.
    c.rpc = !(c.reg->options & ioDocument);
    c.ns = c.reg->ns;
    return c;
}

// A registered name wins. Otherwise an operation GetItem has its result in "return" in RPC style
// and in "GetItemResult" in document style.
QString ReturnName(const Call& c) {
    if (c.method && !c.method->returnName.isEmpty()) return c.method->returnName;
    return c.rpc ? QStringLiteral("return") : Q(c.op->name) + QStringLiteral("Result");
}

} // namespace

QByteArray THTTPRIO::BuildRequest(const InterfaceInfo& iface, const QString& operation,
                                  const std::vector<CallArg>& args) const {
    const Call c = Prepare(iface, operation, args.size());
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node env = doc.append_child("SOAP-ENV:Envelope");
    env.append_attribute("xmlns:SOAP-ENV") = ns::kEnvelope;
    env.append_attribute("xmlns:xsd") = ns::kXsd;
    env.append_attribute("xmlns:xsi") = ns::kXsi;
    if (c.rpc) env.append_attribute("xmlns:SOAP-ENC") = ns::kEncoding;
    pugi::xml_node body = env.append_child("SOAP-ENV:Body");
    Writer w;
    w.rpc = c.rpc;
    pugi::xml_node opEl;
    QString scope;
    if (c.rpc) {
        body.append_attribute("SOAP-ENV:encodingStyle") = ns::kEncoding;
        // An empty namespace cannot be bound to a prefix: the operation is then written unqualified.
        if (c.ns.isEmpty()) {
            opEl = body.append_child(U8(operation).c_str());
        } else {
            // Only the operation carries the prefix NS1. No default namespace is declared and
            // scope stays empty, so the parameters below come out unqualified.
            opEl = body.append_child(("NS1:" + U8(operation)).c_str());
            opEl.append_attribute("xmlns:NS1") = U8(c.ns).c_str();
        }
    } else {
        // The default namespace is declared once on the operation, and with scope set to it the
        // parameters need no declaration of their own.
        opEl = w.Element(body, operation, c.ns, QString());
        scope = c.ns;
    }
    for (int i = 0; i < c.op->paramCount; ++i) {
        const ParamInfo& p = c.op->params[i];
        // An output parameter is not sent but still has its place in args, so the index must run
        // over all parameters.
        if (p.dir == ParamDir::Out) continue;
        const ParamLayout l = LayoutOf(c.method, Q(p.name));
        // Parameters are always nillable: a null object is sent as a nil element, so the service
        // sees every input parameter.
        w.Value(opEl, Q(p.name), scope, scope, p.kind, p.type, *args[size_t(i)].value, l.flags | kNillable, l.contentNs,
                l.itemName);
    }
    return Serialize(doc);
}

void THTTPRIO::Invoke(const InterfaceInfo& iface, const QString& operation, const std::vector<CallArg>& args,
                      SoapValue* result) {
    const Call c = Prepare(iface, operation, args.size());
    lastRequest_ = BuildRequest(iface, operation, args);
    // Cleared before sending, so that after a failed call the reply of an earlier one is not taken
    // for this one's.
    lastResponse_.clear();
    if (OnBeforeExecute) OnBeforeExecute(lastRequest_);
    HttpRequest request;
    request.method = QStringLiteral("POST");
    // For a client bound by description the first call fetches that description here and may throw
    // for it; later calls find the address already in URL.
    request.url = Endpoint();
    // Taken from lastRequest_ only after OnBeforeExecute has run, so the bytes posted and the
    // bytes kept are the same.
    request.body = lastRequest_;
    request.contentType = QStringLiteral("text/xml; charset=utf-8");
    request.headers.append({"SOAPAction", "\"" + c.reg->ActionFor(operation).toUtf8() + "\""});
    // A fault may quote what it was sent: the parameters named as secrets never come back in one.
    SecretScrubber secrets;
    for (int i = 0; i < c.op->paramCount; ++i)
        if (c.op->params[i].kind == Kind::String && c.op->params[i].dir != ParamDir::Out && NameLooksSecret(Q(c.op->params[i].name)) &&
            !args[size_t(i)].value->text.isEmpty()) {
            secrets.Add(args[size_t(i)].value->text);
            request.bodyCarriesSecret = true;
        }
    try {
        const HttpResponse response = http_->Send(request);
        // Kept before it is read, so the reply can still be looked at when ReadResponse throws.
        lastResponse_ = response.body;
        ReadResponse(iface, operation, response, args, result);
    } catch (const ERemotableException& e) {
        // Each error is thrown anew as its own type with the secrets taken out of its texts, so
        // handlers by type still match. Exceptions of other types pass through unchanged.
        throw ERemotableException(secrets.Scrub(e.Message()), secrets.Scrub(e.FaultCode()), secrets.Scrub(e.FaultActor()),
                                  secrets.Scrub(e.FaultDetail()));
    } catch (const EHttpProtocolError& e) {
        HttpResponse scrubbed = e.Response();
        scrubbed.body = secrets.Scrub(scrubbed.body);
        throw EHttpProtocolError(scrubbed);
    } catch (const ESOAPConvertError& e) {
        throw ESOAPConvertError(secrets.Scrub(e.Message()));
    }
}

void THTTPRIO::ReadResponse(const InterfaceInfo& iface, const QString& operation, const HttpResponse& response,
                            const std::vector<CallArg>& args, SoapValue* result) {
    const Call c = Prepare(iface, operation, args.size());
    pugi::xml_document doc;
    const QByteArray utf8 = ReplyAsUtf8(response);
    // A parse failure is not thrown at once: an error page that is no XML leaves body null, and
    // the HTTP status further down is then the better report.
    const bool parsed = doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    pugi::xml_node env = parsed ? Root(doc) : pugi::xml_node();
    pugi::xml_node body = Is(env, "Envelope", ns::kEnvelope) ? Child(env, "Body", ns::kEnvelope) : pugi::xml_node();
    if (body) {
        // The fault is looked for before the status, because SOAP faults usually arrive with HTTP
        // status 500 and would otherwise be reported as a plain HTTP error.
        if (pugi::xml_node fault = Child(body, "Fault", ns::kEnvelope)) {
            // Finds a part by local name only, as services send these both with and without a
            // prefix. A part not given comes back as a null node, which reads as empty text.
            auto part = [&](const char* n) {
                for (pugi::xml_node ch : fault.children())
                    if (LocalName(ch.name()) == QLatin1String(n)) return ch;
                return pugi::xml_node();
            };
            QString detail;
            if (pugi::xml_node d = part("detail")) {
                std::ostringstream out;
                // The detail may be any XML, so its content is passed on as markup and not reduced
                // to its text.
                for (pugi::xml_node ch : d.children()) ch.print(out, "", pugi::format_raw);
                detail = QString::fromStdString(out.str());
            }
            throw ERemotableException(Text(part("faultstring")), Text(part("faultcode")), Text(part("faultactor")), detail);
        }
    }
    // Redirects still standing at this point count as failures too: 302 throws here, 204 goes on
    // and fails below for want of an envelope.
    if (response.statusCode >= 300) throw EHttpProtocolError(response);
    if (!body) throw ESOAPConvertError(QStringLiteral("The reply is no SOAP envelope"));

    pugi::xml_node reply;
    // The first element of the body is the reply; elements after it can hold values that the reply
    // refers to, which is why the Reader gets the whole body.
    for (pugi::xml_node ch : body.children())
        if (ch.type() == pugi::node_element) { reply = ch; break; }
    if (!reply) throw ESOAPConvertError(QStringLiteral("The reply's body is empty"));
    // A reply of another operation would leave the caller's result empty as if nothing came back.
    const QString replyName = LocalName(reply.name());
    if (replyName.compare(operation + QStringLiteral("Response"), Qt::CaseInsensitive) != 0)
        throw ESOAPConvertError(QStringLiteral("The reply is for another operation: %1 instead of %2Response").arg(replyName, operation));
    // Nor is an element of the same name from another service's namespace.
    const QString replyNs = NamespaceOf(reply);
    // Skipped when the interface was registered without a namespace, as there is nothing to
    // compare with. Like the name, the namespace is compared without regard to case.
    if (!c.ns.isEmpty() && replyNs.compare(c.ns, Qt::CaseInsensitive) != 0)
        throw ESOAPConvertError(QStringLiteral("The reply %1 is of namespace \"%2\", not of the service's \"%3\"").arg(replyName, replyNs, c.ns));

    Reader r;
    r.rpc = c.rpc;
    r.body = body;
    const QString returnName = ReturnName(c);
    bool resultRead = false;
    std::vector<bool> paramRead(size_t(c.op->paramCount), false);
    for (pugi::xml_node ch : reply.children()) {
        if (ch.type() != pugi::node_element) continue;
        const QString local = LocalName(ch.name());
        int param = -1;
        // Only output and in-out parameters are matched, so an input parameter echoed by the
        // service is not written into the caller's value.
        for (int i = 0; i < c.op->paramCount; ++i)
            if (local == QLatin1String(c.op->params[i].name) && c.op->params[i].dir != ParamDir::In) param = i;
        if (param >= 0) {
            const ParamInfo& p = c.op->params[param];
            // Given twice: the last one counts, and what the first made is freed.
            if (paramRead[size_t(param)]) FreeValue(p.kind, p.type, *args[size_t(param)].value);
            paramRead[size_t(param)] = true;
            r.Value(ch, p.kind, p.type, *args[size_t(param)].value);
        } else if (c.op->hasResult && result && !resultRead && (local == returnName || c.rpc)) {
            // In RPC style the first element that is no output parameter is taken as the result
            // whatever its name; document style requires the expected name. Later candidates are
            // ignored, unlike repeated parameters.
            r.Value(ch, c.op->result.kind, c.op->result.type, *result);
            resultRead = true;
        }
    }
    // A result that is absent is an error, whereas a nil one was read and counts. A caller that
    // passes no result is not checked.
    if (c.op->hasResult && result && !resultRead)
        throw ESOAPConvertError(QStringLiteral("The reply of %1 has no %2 element").arg(operation, returnName));
}

} // namespace korvel::net::soap
