#pragma once
// What the tests of the cargo platform's endpoints share: an interface's operations written as the
// service's table and compared with what the registries hold, the contract pairs of a unit as a
// table of names, and the wire forms of requests and canned replies of a fake service.
#include "fake_service.h"
#include "platform/net/soap.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <map>
#include <vector>

namespace soaptest {

inline const QString kDc = QStringLiteral("http://schemas.datacontract.org/2004/07/");
inline const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
inline const QString kArraysNs = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
inline const QString kMessageNs = QStringLiteral("http://schemas.microsoft.com/Message");
inline const QString kTempuri = QStringLiteral("http://tempuri.org/");

struct Param {
    const char* name;
    const char* type;  // a scalar by its XML Schema name, else the contract, array or enumeration
    const char* clr;   // namespace of a contract, array or enumeration ("arrays": serialization
                       // arrays, "message": the message namespace)
    const char* item;  // item element name of an array
    bool nillable;
};

struct Operation {
    int place;
    const char* name;
    const char* result;
    std::vector<Param> params;
};

// Checks an endpoint's interface registration: its unit, GUID, the service default namespace,
// the encoding, document style and the action template of the interface's name.
void CheckInterface(const korvel::net::soap::InterfaceInfo& iface, const QString& unit, const char* ifaceName,
                    const char* guid);

// Checks that a second initialization of a unit, and its finalization, register nothing.
void CheckInitializedOnce(void (*initialization)(), void (*finalization)());

// Compares the interface's operations, as the unit declares and registers them, with the table:
// place, name, action, return element and flags, result type, parameters with their kinds and
// types, and every parameter registration. Answers the number of parameters that are registered.
int CheckOperations(const korvel::net::soap::InterfaceInfo& iface, const char* ifaceName, const Operation* ops,
                    std::size_t count);

// A contract pair: member class, element class, XML name and CLR namespace.
struct Pair {
    const char* member;
    const char* element;
    const char* xml;
    const char* clr;
};

// Checks that the unit registers exactly these pairs (each member class before its element class,
// the element class naming the XML type only where its name is numbered) and nothing else.
void CheckPairs(const QString& unit, const Pair* pairs, std::size_t count);

// An array type: its name, item type (a contract or enumeration, or string, int, anyType or
// unsignedByte), XML name and namespace ("arrays", "message" or a CLR namespace).
struct Arr {
    const char* name;
    const char* item;
    const char* xml;
    const char* clr;
};

// An enumeration: its name, XML name, CLR namespace and number of values.
struct Enum {
    const char* name;
    const char* xml;
    const char* clr;
    int values;
};

// Checks that the unit registers exactly these array types, and exactly these enumerations.
void CheckArrays(const QString& unit, const Arr* arrays, std::size_t count);
void CheckEnums(const QString& unit, const Enum* enums, std::size_t count);

// The unit's whole type set: its contract pairs, array types and enumerations.
template <std::size_t P, std::size_t A, std::size_t E>
void CheckTypeSet(const QString& unit, const Pair (&pairs)[P], const Arr (&arrays)[A], const Enum (&enums)[E]) {
    CheckPairs(unit, pairs, P);
    CheckArrays(unit, arrays, A);
    CheckEnums(unit, enums, E);
}

// Over a unit's member classes: how many members they declare, how many of them may be nil, and
// how many classes own no object (no contract, date-time or decimal member, no array of contracts).
struct MemberCount {
    int members = 0;
    int nillable = 0;
    int owningNothing = 0;
};
MemberCount CountMembers(const QString& unit);

// The place of a unit's type of that name in the registry; -1 when none.
int IndexOf(const QString& unit, const QString& name);

// "name|xml name|namespace" of every type of one category that the unit registers.
QStringList Registered(const QString& unit, korvel::net::soap::TypeCategory category);

// The wire form of a message: one line per element, its namespace's label, local name, then its
// text or " nil"; namespaces without a label show in full.
QString WireTree(const QByteArray& xml, const std::map<QString, QString>& labels);
// The labels of an endpoint's own namespaces with those every request has: env (envelope), svc
// (service default), arrays (serialization arrays), msg (message) and duv (the envelopes).
std::map<QString, QString> WithCommonLabels(std::map<QString, QString> own);
QString Wrapped(const QString& operation, const QString& params);

korvel::test::CannedReply SoapReply(const QByteArray& body, int status = 200);
// A reply of the service: the response element, the result in the envelopes' namespace.
korvel::test::CannedReply Result(const char* operation, const QByteArray& members);

} // namespace soaptest
