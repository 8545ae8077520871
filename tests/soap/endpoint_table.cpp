/*
 * Compares what RemClassRegistry and InvRegistry hold with tables of expected operations, classes,
 * arrays and enumerations, and helps tests read and fake SOAP messages. The class, array and
 * enumeration checks flatten both sides into rows joined by "|" and compare them as sets, so a
 * failure names the row that is missing or unexpected; parameters are compared as ordered lists.
 * The checks read the registries as they stand, so the unit under test must be registered before
 * they run. The message helpers don't touch the registries: WireTree turns XML into indented text,
 * Wrapped builds expected text in the same layout, and Result builds a reply through SoapReply.
 */
#include "endpoint_table.h"

#include "xml_view.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <set>

using namespace korvel::net::soap;

namespace soaptest {

namespace {

bool IsScalar(const QString& type) {
    return type == "string" || type == "int" || type == "boolean" || type == "decimal" || type == "dateTime";
}

// Expects a type that IsScalar accepts: whatever is not one of the four names tested here comes
// back as Decimal, so a contract name would too.
Kind ScalarKind(const QString& type) {
    if (type == "string") return Kind::String;
    if (type == "int") return Kind::Int;
    if (type == "boolean") return Kind::Boolean;
    if (type == "dateTime") return Kind::DateTime;
    return Kind::Decimal;
}

// The runtime's type name of a parameter or result.
QString TypeName(const ParamInfo& p) {
    // The kind decides what the untyped pointer is cast to, so kind and type must agree. Kinds
    // without a named type give an empty string, which makes a comparison with a contract, array
    // or enumeration name fail.
    switch (p.kind) {
    case Kind::Contract: return static_cast<const ClassInfo*>(p.type)->name;
    case Kind::Array: return static_cast<const ArrayInfo*>(p.type)->name;
    case Kind::Enumeration: return static_cast<const EnumInfo*>(p.type)->name;
    default: return {};
    }
}

// The field order, name|externalName|ns|itemName|flags, must stay the same as in
// ExpectedRegistration, because CheckOperations compares the two as plain strings.
QString Row(const RegisteredParam& p) {
    return QString("%1|%2|%3|%4|%5").arg(p.name, p.externalName, p.ns, p.itemName).arg(p.flags);
}

// Maps the short namespace key of a table row to a full namespace. Null gives an empty string,
// "arrays" and "message" are reserved keys, and any other text is appended to kDc.
QString Namespace(const char* clr) {
    if (!clr) return {};
    if (QString(clr) == "arrays") return kArraysNs;
    if (QString(clr) == "message") return kMessageNs;
    return kDc + clr;
}

// What the registration of a parameter carries: contracts, arrays and the values the service
// lets be nil are nillable; an enumeration and the byte stream have their namespace alone; int,
// boolean, decimal and dateTime values that may not be nil are not registered.
QStringList ExpectedRegistration(const Operation& op) {
    QStringList rows;
    for (const Param& p : op.params) {
        const QString ns = Namespace(p.clr);
        // An enumeration parameter "mode" in namespace N gives "mode||N||0": no external name, no
        // item name, no flags. A scalar that is not nillable, strings included, falls through both
        // branches and adds no row.
        if (!IsScalar(p.type) && !p.nillable)
            rows << QString("%1||%2||0").arg(p.name, ns);
        else if (p.nillable)
            rows << QString("%1||%2|%3|%4").arg(p.name, ns, p.item ? p.item : "").arg(kNillable);
    }
    // The result is registered as one more parameter after the real ones, so the list is never
    // empty; CheckOperations subtracts it again when it counts.
    rows << QString("%1Result||%2||%3").arg(op.name, kDc + "DUV.WebService").arg(kNillable);
    return rows;
}

// Writes one line per element, indented two spaces per level, as label:name. Labels replace the
// prefixes of the document, so the text doesn't change when a sender picks other prefixes; a
// namespace without a label shows as "?" and its full name.
void RenderXml(pugi::xml_node node, int depth, const std::map<QString, QString>& labels, QString& out) {
    const auto label = labels.find(NamespaceOf(node));
    out += QString(depth * 2, ' ') + (label == labels.end() ? "?" + NamespaceOf(node) : label->second) + ":" +
           LocalName(node);
    if (AttributeNs(node, kXsi, "nil") == "true") out += " nil";
    bool elements = false;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) elements = true;
    // Text is printed only for elements without child elements, which keeps the whitespace between
    // nested tags out of the result.
    if (!elements && *node.text().get()) out += "=" + QString::fromUtf8(node.text().get());
    out += "\n";
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) RenderXml(c, depth + 1, labels, out);
}

// What one set has that the other has not, as readable lines; empty when they are equal.
std::string Difference(const std::set<QString>& expected, const std::set<QString>& got) {
    QString out;
    for (const QString& e : expected)
        if (!got.count(e)) out += "missing " + e + "\n";
    for (const QString& g : got)
        if (!expected.count(g)) out += "unexpected " + g + "\n";
    return out.toStdString();
}

} // namespace

// The index is the position in Types(), which CheckPairs also uses to compare the order of two
// classes. The result is -1 when the unit has no such type, so callers must test it before
// indexing.
int IndexOf(const QString& unit, const QString& name) {
    const auto& types = RemClassRegistry().Types();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].unit == unit && types[i].name == name) return int(i);
    return -1;
}

void CheckInterface(const InterfaceInfo& iface, const QString& unit, const char* ifaceName, const char* guid) {
    const RegisteredInterface* r = InvRegistry().Find(iface);
    // ASSERT leaves this function at once, which keeps the lines below from reading through a null
    // pointer; the calling test carries on.
    ASSERT_NE(r, nullptr) << ifaceName;
    EXPECT_EQ(r->unit, unit);
    EXPECT_EQ(QString(iface.name), ifaceName);
    EXPECT_EQ(QString(iface.guid), guid);
    EXPECT_EQ(r->ns, kTempuri);
    EXPECT_EQ(r->encoding, "utf-8");
    EXPECT_EQ(r->documentation, QString());
    EXPECT_EQ(r->externalName, QString());
    EXPECT_EQ(r->options, unsigned(ioDocument));
    EXPECT_EQ(r->soapAction, kTempuri + ifaceName + "/%operationName%");
}

// Runs the pair of functions once more and expects both registration counts to be unchanged
// afterwards. The counts are taken before the first call, as they are the baseline for the
// comparison.
void CheckInitializedOnce(void (*initialization)(), void (*finalization)()) {
    const int types = RemClassRegistry().RegistrationCount();
    const int interfaces = InvRegistry().RegistrationCount();
    initialization();
    finalization();
    EXPECT_EQ(RemClassRegistry().RegistrationCount(), types);
    EXPECT_EQ(InvRegistry().RegistrationCount(), interfaces);
}

// Returns how many parameters are registered over all operations, results not counted, or 0 when
// the interface is absent or the number of operations differs. Scalars that can't be nil are not
// in that number: an operation with a nillable string and a plain int adds 1.
int CheckOperations(const InterfaceInfo& iface, const char* ifaceName, const Operation* ops, std::size_t count) {
    const RegisteredInterface* r = InvRegistry().Find(iface);
    // A fatal gtest assertion needs a function returning void, so the failure is added by hand and
    // followed by a return.
    if (!r) {
        ADD_FAILURE() << ifaceName << " is not registered";
        return 0;
    }
    EXPECT_EQ(iface.operationCount, int(count));
    EXPECT_EQ(r->methods.size(), count);
    // EXPECT doesn't stop the function, so this return keeps the loop from indexing past the
    // shorter of the three lists.
    if (r->methods.size() != count || iface.operationCount != int(count)) return 0;
    int registered = 0;
    for (size_t i = 0; i < count; ++i) {
        const Operation& want = ops[i];
        // Table places count from 1 while the index counts from 0; a row moved or left out of the
        // table shows up here.
        EXPECT_EQ(want.place, int(i) + 1);
        const OperationInfo& op = iface.operations[i];
        const RegisteredMethod& m = r->methods[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(QString(op.name), want.name);
        EXPECT_EQ(m.name, want.name);
        EXPECT_EQ(m.externalName, QString());
        EXPECT_EQ(m.returnName, QString(want.name) + "Result");
        EXPECT_EQ(m.returnFlags, unsigned(kOptional | kNillable));
        EXPECT_EQ(r->ActionFor(want.name), kTempuri + ifaceName + "/" + want.name);
        EXPECT_TRUE(op.hasResult);
        EXPECT_EQ(op.result.kind, Kind::Contract);
        EXPECT_EQ(TypeName(op.result), want.result);

        EXPECT_EQ(op.paramCount, int(want.params.size()));
        // Both limits are needed because a differing parameter count has only been reported above,
        // not stopped on.
        for (int p = 0; p < op.paramCount && p < int(want.params.size()); ++p) {
            const ParamInfo& got = op.params[p];
            const Param& exp = want.params[size_t(p)];
            EXPECT_EQ(QString(got.name), exp.name);
            EXPECT_EQ(got.dir, ParamDir::In) << exp.name;
            if (IsScalar(exp.type)) {
                EXPECT_EQ(got.kind, ScalarKind(exp.type)) << exp.name;
            } else {
                EXPECT_EQ(TypeName(got), exp.type) << exp.name;
            }
        }
        QStringList rows;
        for (const RegisteredParam& p : m.params) rows << Row(p);
        EXPECT_EQ(rows, ExpectedRegistration(want));
        // Takes off the row of the result: three registered rows mean two parameters.
        registered += int(m.params.size()) - 1;
    }
    return registered;
}

// Each pair is two classes with the same XML name and namespace, so a table of 3 pairs must
// account for exactly 6 classes of the unit. A class outside the table is reported as unexpected.
void CheckPairs(const QString& unit, const Pair* pairs, std::size_t count) {
    std::set<QString> expected, got;
    for (size_t i = 0; i < count; ++i) {
        const Pair& p = pairs[i];
        const QString ns = kDc + p.clr;
        expected.insert(QString("%1|%2|%3").arg(p.member, p.xml, ns));
        expected.insert(QString("%1|%2|%3").arg(p.element, p.xml, ns));
        const int member = IndexOf(unit, p.member), element = IndexOf(unit, p.element);
        if (member < 0 || element < 0) {
            ADD_FAILURE() << p.member << " / " << p.element << " not registered";
            continue;
        }
        EXPECT_LT(member, element) << p.member << " is registered before its element class";
        const auto& e = RemClassRegistry().Types()[size_t(element)];
        // The external name of an element class is expected to be empty when its own name already
        // is the XML name, whereas the member class must always carry one.
        EXPECT_EQ(e.externalName, QString(p.element) == p.xml ? QString() : QString(p.xml)) << p.element;
        EXPECT_EQ(RemClassRegistry().Types()[size_t(member)].externalName, QString(p.xml)) << p.member;
        const auto* cls = static_cast<const ClassInfo*>(e.info);
        EXPECT_TRUE(cls->memberClass && QString(cls->memberClass->name) == p.member) << p.element;
    }
    for (const QString& row : Registered(unit, TypeCategory::Class)) got.insert(row);
    EXPECT_EQ(got.size(), 2 * count);
    EXPECT_EQ(Difference(expected, got), "");
}

// Compares name, item type, XML name and namespace of each array type in the unit, whatever the
// order of registration.
void CheckArrays(const QString& unit, const Arr* arrays, std::size_t count) {
    std::set<QString> expected, got;
    for (size_t i = 0; i < count; ++i)
        expected.insert(QString("%1|%2|%3|%4").arg(arrays[i].name, arrays[i].item, arrays[i].xml, Namespace(arrays[i].clr)));
    for (const auto& t : RemClassRegistry().Types()) {
        if (t.unit != unit || t.category != TypeCategory::Array) continue;
        const auto& a = *static_cast<const ArrayInfo*>(t.info);
        QString item;
        switch (a.itemKind) {
        case Kind::Contract: item = static_cast<const ClassInfo*>(a.itemType)->name; break;
        case Kind::Enumeration: item = static_cast<const EnumInfo*>(a.itemType)->name; break;
        case Kind::String: item = "string"; break;
        case Kind::Int: item = "int"; break;
        case Kind::AnyType: item = "anyType"; break;
        case Kind::ByteStream: item = "unsignedByte"; break;
        // An item kind not handled above becomes "?", so the row appears in the difference instead
        // of being passed over.
        default: item = "?"; break;
        }
        got.insert(QString("%1|%2|%3|%4").arg(t.name, item, t.XmlName(), t.ns));
    }
    EXPECT_EQ(got.size(), count);
    EXPECT_EQ(Difference(expected, got), "");
}

// Enumerations are compared by name, XML name, namespace and number of values; the values
// themselves are not looked at.
void CheckEnums(const QString& unit, const Enum* enums, std::size_t count) {
    std::set<QString> expected, got;
    for (size_t i = 0; i < count; ++i)
        expected.insert(QString("%1|%2|%3|%4").arg(enums[i].name, enums[i].xml, kDc + enums[i].clr).arg(enums[i].values));
    for (const auto& t : RemClassRegistry().Types())
        if (t.unit == unit && t.category == TypeCategory::Enumeration)
            got.insert(QString("%1|%2|%3|%4").arg(t.name, t.XmlName(), t.ns)
                           .arg(static_cast<const EnumInfo*>(t.info)->Values().size()));
    // The sets drop duplicates, so this size check also fails when the table repeats a row.
    EXPECT_EQ(got.size(), count);
    EXPECT_EQ(Difference(expected, got), "");
}

MemberCount CountMembers(const QString& unit) {
    MemberCount n;
    for (const auto& t : RemClassRegistry().Types()) {
        if (t.unit != unit || t.category != TypeCategory::Class) continue;
        const auto& cls = *static_cast<const ClassInfo*>(t.info);
        // Classes that point to a member class are the element halves checked in CheckPairs;
        // skipping them leaves one class of each pair to count.
        if (cls.memberClass) continue;
        bool owns = false;
        for (int m = 0; m < cls.memberCount; ++m) {
            const MemberInfo& mi = cls.members[m];
            ++n.members;
            if (mi.flags & kNillable) ++n.nillable;
            // A contract, dateTime, decimal or array of contracts makes the class an owning one.
            // Arrays of strings, ints or enumerations don't, so a class with only a string and an
            // array of ints adds to owningNothing, as does a class without members.
            if (mi.kind == Kind::Contract || mi.kind == Kind::DateTime || mi.kind == Kind::Decimal ||
                (mi.kind == Kind::Array && static_cast<const ArrayInfo*>(mi.type)->itemKind == Kind::Contract))
                owns = true;
        }
        if (!owns) ++n.owningNothing;
    }
    return n;
}

QStringList Registered(const QString& unit, TypeCategory category) {
    QStringList out;
    for (const auto& t : RemClassRegistry().Types())
        if (t.unit == unit && t.category == category) out << QString("%1|%2|%3").arg(t.name, t.XmlName(), t.ns);
    return out;
}

QString WireTree(const QByteArray& xml, const std::map<QString, QString>& labels) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()))) << xml.constData();
    QString out;
    RenderXml(doc.document_element(), 0, labels, out);
    return out;
}

// insert leaves existing keys alone, so a label the caller gives for one of these namespaces wins
// over the common one.
std::map<QString, QString> WithCommonLabels(std::map<QString, QString> own) {
    own.insert({{"http://schemas.xmlsoap.org/soap/envelope/", "env"},
                {kTempuri, "svc"},
                {kArraysNs, "arrays"},
                {kMessageNs, "msg"},
                {kDc + "DUV.WebService", "duv"}});
    return own;
}

// The operation sits at depth 2, so each line in params must start with at least six spaces and
// end with a newline to match what WireTree prints.
QString Wrapped(const QString& operation, const QString& params) {
    return "env:Envelope\n  env:Body\n    svc:" + operation + "\n" + params;
}

// The body is pasted in unescaped, so it must be well-formed XML that declares its own prefixes
// other than "s".
korvel::test::CannedReply SoapReply(const QByteArray& body, int status) {
    korvel::test::CannedReply r;
    r.status = status;
    r.contentType = "text/xml; charset=utf-8";
    r.body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + body + "</s:Body></s:Envelope>";
    return r;
}

korvel::test::CannedReply Result(const char* operation, const QByteArray& members) {
    // The QByteArray makes the + below join text; a literal and a plain char pointer can't be
    // added.
    const QByteArray op(operation);
    // Members are written with the prefix "a" for data and "i" for the nil attribute, for instance
    // <a:Id>5</a:Id>. An element without a prefix would fall into the default namespace declared
    // on the response element.
    return SoapReply("<" + op + "Response xmlns=\"http://tempuri.org/\"><" + op +
                     "Result xmlns:a=\"http://schemas.datacontract.org/2004/07/DUV.WebService\" "
                     "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" + members + "</" + op + "Result></" + op +
                     "Response>");
}

} // namespace soaptest
