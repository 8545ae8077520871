#pragma once
// What the document-style endpoints share for their operation tables: each operation is one line
// SOAP_OP(name, result, parameters...) whose parameters are tuples (kind, name[, type, ...]); the
// passes below turn one table into the method declarations, the runtime's parameter tables, the
// registration data and the method bodies. Kinds: C contract (type, namespace), A array of
// contracts (type, item name, item namespace), AI and AS arrays of int and of string (type, item
// name, item namespace), BS the byte stream (type, namespace), E enumeration (type, namespace),
// S string, I int, L long, B boolean, D decimal, T dateTime, and BN, DN, TN a boolean, a decimal and a
// dateTime that the service lets be nil.
#include "platform/net/soap.h"

#include <cstddef>

// Applies M to each parameter tuple, separated by commas (up to ten parameters).
#define SOAP_CAT_(a, b) SOAP_CAT2_(a, b)
#define SOAP_CAT2_(a, b) a##b
#define SOAP_NARGS_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, N, ...) N
#define SOAP_NARGS(...) SOAP_NARGS_(__VA_ARGS__ __VA_OPT__(,) 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define SOAP_EACH(M, ...) SOAP_CAT_(SOAP_EACH_, SOAP_NARGS(__VA_ARGS__))(M __VA_OPT__(,) __VA_ARGS__)
#define SOAP_EACH_0(M)
#define SOAP_EACH_1(M, a) M a
#define SOAP_EACH_2(M, a, ...) M a, SOAP_EACH_1(M, __VA_ARGS__)
#define SOAP_EACH_3(M, a, ...) M a, SOAP_EACH_2(M, __VA_ARGS__)
#define SOAP_EACH_4(M, a, ...) M a, SOAP_EACH_3(M, __VA_ARGS__)
#define SOAP_EACH_5(M, a, ...) M a, SOAP_EACH_4(M, __VA_ARGS__)
#define SOAP_EACH_6(M, a, ...) M a, SOAP_EACH_5(M, __VA_ARGS__)
#define SOAP_EACH_7(M, a, ...) M a, SOAP_EACH_6(M, __VA_ARGS__)
#define SOAP_EACH_8(M, a, ...) M a, SOAP_EACH_7(M, __VA_ARGS__)
#define SOAP_EACH_9(M, a, ...) M a, SOAP_EACH_8(M, __VA_ARGS__)
#define SOAP_EACH_10(M, a, ...) M a, SOAP_EACH_9(M, __VA_ARGS__)

// The C++ parameter of a method (SOAP_Q qualifies the unit's own types).
#define SOAP_PSIG_(k, ...) SOAP_PSIG_##k(__VA_ARGS__)
#define SOAP_PSIG_C(n, T, ns) const SOAP_Q T* n
#define SOAP_PSIG_A(n, T, item, ns) const SOAP_Q T& n
#define SOAP_PSIG_AI(n, T, item, ns) const SOAP_Q T& n
#define SOAP_PSIG_AS(n, T, item, ns) const SOAP_Q T& n
#define SOAP_PSIG_BS(n, T, ns) const SOAP_Q T& n
#define SOAP_PSIG_E(n, T, ns) SOAP_Q T n
#define SOAP_PSIG_S(n) const QString& n
#define SOAP_PSIG_I(n) int n
#define SOAP_PSIG_L(n) qint64 n
#define SOAP_PSIG_B(n) bool n
#define SOAP_PSIG_BN(n) bool n
#define SOAP_PSIG_D(n) const ::korvel::net::soap::TXSDecimal* n
#define SOAP_PSIG_DN(n) const ::korvel::net::soap::TXSDecimal* n
#define SOAP_PSIG_T(n) const ::korvel::net::soap::TXSDateTime* n
#define SOAP_PSIG_TN(n) const ::korvel::net::soap::TXSDateTime* n

// The runtime's description of a parameter.
#define SOAP_PINFO_(k, ...) SOAP_PINFO_##k(__VA_ARGS__)
#define SOAP_PINFO_ROW_(n, K, type) {#n, ::korvel::net::soap::Kind::K, type, ::korvel::net::soap::ParamDir::In}
#define SOAP_PINFO_C(n, T, ns) SOAP_PINFO_ROW_(n, Contract, &T::kInfo)
#define SOAP_PINFO_A(n, T, item, ns) SOAP_PINFO_ROW_(n, Array, &T##_Info)
#define SOAP_PINFO_AI(n, T, item, ns) SOAP_PINFO_ROW_(n, Array, &T##_Info)
#define SOAP_PINFO_AS(n, T, item, ns) SOAP_PINFO_ROW_(n, Array, &T##_Info)
#define SOAP_PINFO_BS(n, T, ns) SOAP_PINFO_ROW_(n, Array, &T##_Info)
#define SOAP_PINFO_E(n, T, ns) SOAP_PINFO_ROW_(n, Enumeration, &T##_Info)
#define SOAP_PINFO_S(n) SOAP_PINFO_ROW_(n, String, nullptr)
#define SOAP_PINFO_I(n) SOAP_PINFO_ROW_(n, Int, nullptr)
#define SOAP_PINFO_L(n) SOAP_PINFO_ROW_(n, Long, nullptr)
#define SOAP_PINFO_B(n) SOAP_PINFO_ROW_(n, Boolean, nullptr)
#define SOAP_PINFO_BN(n) SOAP_PINFO_ROW_(n, Boolean, nullptr)
#define SOAP_PINFO_D(n) SOAP_PINFO_ROW_(n, Decimal, nullptr)
#define SOAP_PINFO_DN(n) SOAP_PINFO_ROW_(n, Decimal, nullptr)
#define SOAP_PINFO_T(n) SOAP_PINFO_ROW_(n, DateTime, nullptr)
#define SOAP_PINFO_TN(n) SOAP_PINFO_ROW_(n, DateTime, nullptr)

// The registration of a parameter: namespace, item name and flags; I, B, D and T are not
// registered; the byte stream has its namespace and no flag.
#define SOAP_PREG_(k, ...) SOAP_PREG_##k(__VA_ARGS__)
#define SOAP_PREG_C(n, T, ns) {#n, ns, "", ::korvel::net::soap::kNillable}
#define SOAP_PREG_A(n, T, item, ns) {#n, ns, item, ::korvel::net::soap::kNillable}
#define SOAP_PREG_AI(n, T, item, ns) {#n, ns, item, ::korvel::net::soap::kNillable}
#define SOAP_PREG_AS(n, T, item, ns) {#n, ns, item, ::korvel::net::soap::kNillable}
#define SOAP_PREG_BS(n, T, ns) {#n, ns, "", 0}
#define SOAP_PREG_E(n, T, ns) {#n, ns, "", 0}
#define SOAP_PREG_S(n) {#n, "", "", ::korvel::net::soap::kNillable}
#define SOAP_PREG_I(n) {nullptr, nullptr, nullptr, 0}
#define SOAP_PREG_L(n) {nullptr, nullptr, nullptr, 0}
#define SOAP_PREG_B(n) {nullptr, nullptr, nullptr, 0}
#define SOAP_PREG_BN(n) {#n, "", "", ::korvel::net::soap::kNillable}
#define SOAP_PREG_D(n) {nullptr, nullptr, nullptr, 0}
#define SOAP_PREG_DN(n) {#n, "", "", ::korvel::net::soap::kNillable}
#define SOAP_PREG_T(n) {nullptr, nullptr, nullptr, 0}
#define SOAP_PREG_TN(n) {#n, "", "", ::korvel::net::soap::kNillable}

// The value that a call sends for a parameter.
#define SOAP_PVAL_(k, ...) SOAP_PVAL_##k(__VA_ARGS__)
#define SOAP_PVAL_C(n, T, ns) ::korvel::soap::ObjectArg(n)
#define SOAP_PVAL_A(n, T, item, ns) ::korvel::soap::ObjectsArg(n)
#define SOAP_PVAL_AI(n, T, item, ns) ::korvel::soap::IntsArg(n)
#define SOAP_PVAL_AS(n, T, item, ns) ::korvel::soap::TextsArg(n)
#define SOAP_PVAL_BS(n, T, ns) ::korvel::soap::BytesArg(n)
#define SOAP_PVAL_E(n, T, ns) ::korvel::soap::IntArg(int(n))
#define SOAP_PVAL_S(n) ::korvel::soap::TextArg(n)
#define SOAP_PVAL_I(n) ::korvel::soap::IntArg(n)
#define SOAP_PVAL_L(n) ::korvel::soap::IntArg(n)
#define SOAP_PVAL_B(n) ::korvel::soap::IntArg(n ? 1 : 0)
#define SOAP_PVAL_BN(n) ::korvel::soap::IntArg(n ? 1 : 0)
#define SOAP_PVAL_D(n) ::korvel::soap::DecimalArg(n)
#define SOAP_PVAL_DN(n) ::korvel::soap::DecimalArg(n)
#define SOAP_PVAL_T(n) ::korvel::soap::DateTimeArg(n)
#define SOAP_PVAL_TN(n) ::korvel::soap::DateTimeArg(n)

namespace korvel::soap {

// One parameter's registration; a null name marks a parameter that is not registered.
struct ParamReg {
    const char* name;
    const char* ns;
    const char* itemName;
    unsigned flags;
};

struct OperationReg {
    const char* name;
    const ParamReg* params;
    int paramCount;
    const char* resultNs = nullptr;  // the interface's result namespace when null
};

// Registers an interface in document style with its action template, then every operation with
// its return element (the name followed by "Result", optional and nillable), its registered
// parameters in order and its result, registered nillable in its own result namespace or else in
// `resultNs`.
void RegisterDocumentInterface(const QString& unit, const ::korvel::net::soap::InterfaceInfo& iface,
                               const QString& ns, const QString& actionTemplate, const OperationReg* ops,
                               std::size_t count, const QString& resultNs);

::korvel::net::soap::SoapValue ObjectArg(const ::korvel::net::soap::TRemotable* object);
::korvel::net::soap::SoapValue IntsArg(const QList<int>& values);
::korvel::net::soap::SoapValue TextsArg(const QStringList& texts);
::korvel::net::soap::SoapValue BytesArg(const QByteArray& bytes);
::korvel::net::soap::SoapValue TextArg(const QString& text);
::korvel::net::soap::SoapValue IntArg(qint64 value);
::korvel::net::soap::SoapValue DecimalArg(const ::korvel::net::soap::TXSDecimal* value);
::korvel::net::soap::SoapValue DateTimeArg(const ::korvel::net::soap::TXSDateTime* value);

template <class T>
::korvel::net::soap::SoapValue ObjectsArg(const QList<T*>& objects) {
    ::korvel::net::soap::SoapValue v;
    v.objects.reserve(objects.size());
    for (T* o : objects) v.objects.append(o);
    return v;
}

// Calls one operation with its parameters' values and hands the reply's result object to the
// caller (nil when the reply carries none).
::korvel::net::soap::TRemotable* InvokeOperation(::korvel::net::soap::THTTPRIO& rio,
                                                 const ::korvel::net::soap::InterfaceInfo& iface,
                                                 const char* operation, ::korvel::net::soap::SoapValue* values,
                                                 int count);

} // namespace korvel::soap
