#pragma once
// The platform's SOAP runtime: remotable contracts described by data (one member descriptor per
// member), the two process-wide registries that bind interfaces and types to XML names and
// namespaces, envelopes in document/literal and RPC styles, and the client that posts them.
// Proxies declare their contracts as tables; nothing here knows any particular service.
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace korvel::net {
class HttpClient;
struct HttpResponse;
}

namespace korvel::net::soap {

// The namespaces of the conventions the services follow.
namespace ns {
inline constexpr char kEnvelope[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char kEncoding[] = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr char kXsd[] = "http://www.w3.org/2001/XMLSchema";
inline constexpr char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char kServiceDefault[] = "http://tempuri.org/";
inline constexpr char kSerializationArrays[] = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
inline constexpr char kMessage[] = "http://schemas.microsoft.com/Message";
} // namespace ns
// The data-contract namespace formed from a CLR namespace given as a string literal.
#define KORVEL_SOAP_DC(clr) "http://schemas.datacontract.org/2004/07/" clr

// Flag bits of members and parameters. An unbounded list member travels as one element of the
// member's name per item, without a wrapping element; an unqualified member's element has no
// namespace.
enum : std::uint8_t { kOptional = 1, kNillable = 4, kUnbounded = 8, kUnqualified = 16 };

enum class Kind : std::uint8_t {
    String, Int, Long, Double, Boolean, DateTime, Decimal, AnyType, Enumeration, Contract, Array, ByteStream
};

class TRemotable;

// One XML dateTime value: date, time to the millisecond, and the zone offset when the text had one.
class TXSDateTime {
public:
    TXSDateTime();
    ~TXSDateTime();
    TXSDateTime(const TXSDateTime&) = default;
    TXSDateTime& operator=(const TXSDateTime&) = default;
    // Raises ESOAPConvertError on a text that is no XML Schema dateTime.
    void XSToNative(const QString& text);
    QString NativeToXS() const;
    korvel::TDateTime AsDateTime() const;  // the wall-clock value, zone ignored
    void SetAsDateTime(korvel::TDateTime value);  // no zone
    bool HasTimeZone() const { return hasZone_; }
    int ZoneOffsetMinutes() const { return zoneMinutes_; }
    bool operator==(const TXSDateTime& o) const;
    static int LiveCount();

private:
    int year_ = 1899, month_ = 12, day_ = 30, hour_ = 0, minute_ = 0, second_ = 0, msec_ = 0;
    bool hasZone_ = false;
    int zoneMinutes_ = 0;
};

// One XML decimal value, kept exactly as its canonical text.
class TXSDecimal {
public:
    TXSDecimal();
    ~TXSDecimal();
    TXSDecimal(const TXSDecimal&) = default;
    TXSDecimal& operator=(const TXSDecimal&) = default;
    void XSToNative(const QString& text);  // raises ESOAPConvertError on a text that is no decimal
    QString NativeToXS() const { return text_; }
    double AsDouble() const;
    void SetAsDouble(double value);
    bool operator==(const TXSDecimal& o) const { return text_ == o.text_; }
    static int LiveCount();

private:
    QString text_ = QStringLiteral("0");
};

// A value of any kind: a member's field, a parameter or a result.
struct SoapValue {
    QString text;                   // String
    qint64 integer = 0;             // Int, Long, Boolean, Enumeration (ordinal)
    double real = 0;                // Double
    TRemotable* object = nullptr;   // Contract
    TXSDateTime* dateTime = nullptr;
    TXSDecimal* decimal = nullptr;
    korvel::Variant any;            // AnyType
    QList<TRemotable*> objects;     // array of contracts
    QStringList strings;            // array of strings
    QList<int> ints;                // array of int or of enumeration ordinals
    QList<korvel::Variant> anys;    // array of anyType
    QByteArray bytes;               // byte stream
};

struct EnumInfo {
    const char* name;
    const char* xmlName;
    const char* ns;
    const char* valueList;  // identifiers in ordinal order, separated by commas
    const QStringList& Values() const;
    int Ordinal(const QString& identifier) const;  // -1 when none matches
};

struct ArrayInfo {
    const char* name;
    const char* xmlName;
    const char* ns;
    Kind itemKind;         // Contract, String, Int, AnyType, Enumeration; ByteStream for the stream
    const void* itemType;  // ClassInfo or EnumInfo of the items
    const char* itemXmlName;
};

struct AliasInfo {
    const char* name;
    const char* xmlName;
    const char* ns;
    Kind base;
};

struct MemberInfo {
    const char* name;
    Kind kind;
    std::uint8_t flags;
    const void* type;  // ClassInfo (Contract), EnumInfo (Enumeration), ArrayInfo (Array)
    const char* itemName;
};

struct ClassInfo {
    const char* name;
    const char* xmlName;
    const char* ns;
    const MemberInfo* members;
    int memberCount;
    TRemotable* (*create)();
    const ClassInfo* memberClass;  // for an element class, the member class it derives from
    int MemberIndex(const QString& memberName) const;  // -1 when none
};

// Base of every contract. The members live in slots described by the class's member table; the
// destructor frees what the contract owns in the fixed order: arrays of contracts, then object
// members, each in declaration order.
class TRemotable {
public:
    virtual ~TRemotable();
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;

    const ClassInfo& soap_class() const { return *info_; }
    const SoapValue& soap_value(int index) const { return slots_[size_t(index)].value; }
    // The stored query: plain members always answer true.
    bool soap_assigned(int index) const;
    // The write path of every assignment: the caller has stored the value, this sets the flag.
    SoapValue& soap_slot(int index) { return slots_[size_t(index)].value; }
    void soap_mark(int index) { slots_[size_t(index)].assigned = true; }

    static int LiveCount();
    // Contracts made since the process started, freed or not.
    static qint64 MadeCount();

protected:
    explicit TRemotable(const ClassInfo& info);

    template <class A>
    A soap_array(int index) const;
    template <class A>
    void soap_set_array(int index, const A& value);

private:
    struct Slot {
        SoapValue value;
        bool assigned = false;
    };
    const ClassInfo* info_;
    std::vector<Slot> slots_;
};

template <class A>
A TRemotable::soap_array(int index) const {
    const SoapValue& v = soap_value(index);
    if constexpr (std::is_same_v<A, QStringList>) {
        return v.strings;
    } else if constexpr (std::is_same_v<A, QList<int>>) {
        return v.ints;
    } else if constexpr (std::is_same_v<A, QList<korvel::Variant>>) {
        return v.anys;
    } else if constexpr (std::is_same_v<A, QByteArray>) {
        return v.bytes;
    } else if constexpr (std::is_enum_v<typename A::value_type>) {
        A out;
        for (int o : v.ints) out.append(static_cast<typename A::value_type>(o));
        return out;
    } else {
        A out;
        out.reserve(v.objects.size());
        for (TRemotable* o : v.objects) out.append(static_cast<typename A::value_type>(o));
        return out;
    }
}

template <class A>
void TRemotable::soap_set_array(int index, const A& value) {
    SoapValue& v = soap_slot(index);
    if constexpr (std::is_same_v<A, QStringList>) {
        v.strings = value;
    } else if constexpr (std::is_same_v<A, QList<int>>) {
        v.ints = value;
    } else if constexpr (std::is_same_v<A, QList<korvel::Variant>>) {
        v.anys = value;
    } else if constexpr (std::is_same_v<A, QByteArray>) {
        v.bytes = value;
    } else if constexpr (std::is_enum_v<typename A::value_type>) {
        v.ints.clear();
        for (auto e : value) v.ints.append(int(e));
    } else {
        v.objects.clear();
        v.objects.reserve(value.size());
        for (auto* o : value) v.objects.append(o);
    }
    soap_mark(index);
}

// ---- Interfaces ----

enum class ParamDir : std::uint8_t { In, InOut, Out };

struct ParamInfo {
    const char* name;
    Kind kind;
    const void* type;  // as for members; AliasInfo for an alias result
    ParamDir dir;
};

struct OperationInfo {
    const char* name;
    const ParamInfo* params;
    int paramCount;
    bool hasResult;
    ParamInfo result;  // name unused
};

struct InterfaceInfo {
    const char* name;
    const char* guid;
    const OperationInfo* operations;
    int operationCount;
    const OperationInfo* Find(const QString& operation) const;
};

enum InvokeOption : unsigned { ioDefault = 0, ioDocument = 1 };

// ---- Registries ----

enum class TypeCategory { Class, Enumeration, Array, Alias };

struct RegisteredType {
    TypeCategory category;
    const void* info;
    QString unit;  // the proxy unit whose initialization registered it
    QString ns;
    QString name;
    QString externalName;
    QString XmlName() const { return externalName.isEmpty() ? name : externalName; }
};

class TRemotableTypeRegistry {
public:
    void RegisterXSClass(const ClassInfo& cls, const QString& ns, const QString& name,
                         const QString& externalName = {});
    void RegisterXSInfo(const EnumInfo& type, const QString& ns, const QString& name, const QString& externalName = {});
    void RegisterXSInfo(const ArrayInfo& type, const QString& ns, const QString& name, const QString& externalName = {});
    void RegisterXSInfo(const AliasInfo& type, const QString& ns, const QString& name, const QString& externalName = {});
    void RegisterExternalPropName(const ClassInfo& cls, const QString& member, const QString& itemName);
    // Moves every type that a unit registered into another namespace: a service whose namespace
    // is a setting of the installation, known only once the host runs.
    void RebindNamespace(const QString& unit, const QString& ns);

    const std::vector<RegisteredType>& Types() const { return types_; }
    const RegisteredType* Find(const void* info) const;
    const RegisteredType* FindXml(TypeCategory category, const QString& ns, const QString& xmlName) const;
    // Item element name registered for an array member; empty when none.
    QString ExternalPropName(const ClassInfo& cls, const QString& member) const;
    int RegistrationCount() const { return calls_; }

    // Names the unit that the following registrations belong to (set by a unit's initialization).
    void SetCurrentUnit(const QString& unit) { unit_ = unit; }

private:
    void Add(TypeCategory category, const void* info, const QString& ns, const QString& name, const QString& ext);
    std::vector<RegisteredType> types_;
    std::vector<std::pair<const ClassInfo*, std::pair<QString, QString>>> propNames_;
    QString unit_;
    int calls_ = 0;
};

struct RegisteredParam {
    QString name;
    QString externalName;
    QString ns;
    QString itemName;
    unsigned flags = 0;
};

struct RegisteredMethod {
    QString name;
    QString externalName;
    QString returnName;
    unsigned returnFlags = 0;
    std::vector<RegisteredParam> params;  // the result last, under the return name
    const RegisteredParam* Param(const QString& name) const;
};

struct RegisteredInterface {
    const InterfaceInfo* info = nullptr;
    QString unit;
    QString ns;
    QString encoding;
    QString documentation;
    QString externalName;
    QString soapAction;  // the template with "%operationName%"
    unsigned options = ioDefault;
    std::vector<RegisteredMethod> methods;
    const RegisteredMethod* Method(const QString& name) const;
    QString ActionFor(const QString& operation) const;
};

class TInvokableClassRegistry {
public:
    void RegisterInterface(const InterfaceInfo& iface, const QString& ns, const QString& encoding,
                           const QString& documentation = {}, const QString& externalName = {});
    void RegisterDefaultSOAPAction(const InterfaceInfo& iface, const QString& action);
    void RegisterInvokeOptions(const InterfaceInfo& iface, unsigned options);
    void RegisterMethodInfo(const InterfaceInfo& iface, const QString& method, const QString& externalName,
                            const QString& returnName, unsigned returnFlags);
    void RegisterParamInfo(const InterfaceInfo& iface, const QString& method, const QString& param,
                           const QString& externalName, const QString& ns, const QString& itemName,
                           unsigned flags);

    const std::vector<RegisteredInterface>& Interfaces() const { return interfaces_; }
    const RegisteredInterface* Find(const InterfaceInfo& iface) const;
    int RegistrationCount() const { return calls_; }
    void SetCurrentUnit(const QString& unit) { unit_ = unit; }

private:
    RegisteredInterface& Entry(const InterfaceInfo& iface);
    std::vector<RegisteredInterface> interfaces_;
    QString unit_;
    int calls_ = 0;
};

// The process-wide instances.
TInvokableClassRegistry& InvRegistry();
TRemotableTypeRegistry& RemClassRegistry();

// ---- Failures ----

// A SOAP fault of the service: the message is the fault's text.
class ERemotableException : public korvel::Exception {
public:
    ERemotableException(const QString& message, const QString& faultCode, const QString& faultActor,
                        const QString& faultDetail)
        : korvel::Exception(message), faultCode_(faultCode), faultActor_(faultActor), faultDetail_(faultDetail) {}
    const QString& FaultCode() const { return faultCode_; }
    const QString& FaultActor() const { return faultActor_; }
    const QString& FaultDetail() const { return faultDetail_; }

private:
    QString faultCode_, faultActor_, faultDetail_;
};

// A value that does not convert (a reply's text that is no number, date or known identifier), or a
// message that is no SOAP envelope.
class ESOAPConvertError : public korvel::Exception {
public:
    using korvel::Exception::Exception;
};

// Bounds of what one reply may make: how deep its values nest (references followed included), and
// how many copies its references to shared values may make in all (each referenced element is read
// once; every reference to it gets a copy). Past either, the reply is refused with ESOAPConvertError.
inline constexpr int kMaxReplyDepth = 100;
inline constexpr qint64 kMaxReplyCopies = 100000;

// ---- Serialisation of one contract (document/literal form) ----

// The contract as an element of that name and namespace, its members in the class's namespace.
QByteArray ContractToXml(const TRemotable& contract, const QString& elementName, const QString& elementNs);
// A new contract of that class read from the document's root element; the caller owns it.
TRemotable* ContractFromXml(const QByteArray& xml, const ClassInfo& cls);

// ---- The client ----

// One argument or the result of a call; `value` is read for inputs and written for outputs.
struct CallArg {
    SoapValue* value;
};

class THTTPRIO {
public:
    THTTPRIO();
    explicit THTTPRIO(const QString& url);
    ~THTTPRIO();
    THTTPRIO(const THTTPRIO&) = delete;
    THTTPRIO& operator=(const THTTPRIO&) = delete;

    QString URL;
    // Bound by the service's description instead of an address: before the first call the
    // WSDL document at `location` is fetched and the address of the port `port` of the service
    // `service` becomes the URL. Setting it clears the URL.
    void BindByDescription(const QString& location, const QString& service, const QString& port);
    // The proxies' getters: by the description at `address` when asked, else to `address` itself.
    void Bind(const QString& address, bool byDescription, const QString& service, const QString& port)
    {
        if (byDescription)
            BindByDescription(address, service, port);
        else
            URL = address;
    }
    // The proxy a getter was given, or one of its own kept in `own` when it was given none.
    static THTTPRIO& GivenOrOwn(THTTPRIO* given, std::unique_ptr<THTTPRIO>& own)
    {
        if (given)
            return *given;
        own = std::make_unique<THTTPRIO>();
        return *own;
    }
    QString WSDLLocation() const { return wsdlLocation_; }
    QString Service() const { return service_; }
    QString Port() const { return port_; }
    // The address a call posts to: the URL, read first from the description when bound by one.
    QString Endpoint();
    HttpClient& HTTPWebNode();
    // Called with the request's envelope just before it is posted.
    std::function<void(const QByteArray&)> OnBeforeExecute;

    // Writes the request of `operation` from the registrations, posts it with the interface's
    // action, and reads the reply into `args` (in-out and out parameters) and `result`. The objects
    // that the reply creates belong to the caller. Faults raise ERemotableException.
    void Invoke(const InterfaceInfo& iface, const QString& operation, const std::vector<CallArg>& args,
                SoapValue* result);

    // Reads a service's reply to `operation` into `args` and `result` as Invoke does (faults and
    // HTTP failures raised); the objects it creates belong to the caller.
    static void ReadResponse(const InterfaceInfo& iface, const QString& operation, const HttpResponse& response,
                             const std::vector<CallArg>& args, SoapValue* result);

    // The envelope that Invoke would post, for the given arguments.
    QByteArray BuildRequest(const InterfaceInfo& iface, const QString& operation,
                            const std::vector<CallArg>& args) const;

    const QByteArray& LastRequest() const { return lastRequest_; }
    const QByteArray& LastResponse() const { return lastResponse_; }

private:
    std::unique_ptr<HttpClient> http_;
    QString wsdlLocation_;
    QString service_;
    QString port_;
    QByteArray lastRequest_;
    QByteArray lastResponse_;
};

} // namespace korvel::net::soap
