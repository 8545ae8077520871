// The source of a document-style endpoint unit of the cargo platform (no include guard), included
// by the unit's source inside its namespace once it has defined SOAP_UNIT and SOAP_IFACE_NAME (the
// unit's and interface's names as text), SOAP_IFACE (the interface class), SOAP_IFACE_INFO,
// SOAP_IFACE_GUID, and SOAP_TYPES and SOAP_OPERATIONS (its two table files).
#include "soap/soap_define.h"
#include SOAP_TYPES
#include "soap/soap_undef.h"

using namespace ::korvel::net::soap;

namespace {
// Each operation's parameters as the runtime sees them and as they are registered; the last row
// of each table only closes it.
#define SOAP_OP(Name, Result, ...) \
    const ParamInfo Name##_params[] = {SOAP_EACH(SOAP_PINFO_, __VA_ARGS__) __VA_OPT__(,) ParamInfo{}}; \
    const ParamReg Name##_regs[] = {SOAP_EACH(SOAP_PREG_, __VA_ARGS__) __VA_OPT__(,) ParamReg{}};
#include SOAP_OPERATIONS
#undef SOAP_OP

const OperationInfo kOperations[] = {
#define SOAP_OP(Name, Result, ...) \
    {#Name, Name##_params, int(std::size(Name##_params)) - 1, true, {"", Kind::Contract, &Result::kInfo, ParamDir::Out}},
#include SOAP_OPERATIONS
#undef SOAP_OP
};

const OperationReg kOperationRegs[] = {
#define SOAP_OP(Name, Result, ...) {#Name, Name##_regs, int(std::size(Name##_regs)) - 1},
#include SOAP_OPERATIONS
#undef SOAP_OP
};

const TypeReg kTypes[] = {
#include "soap/soap_register.h"
#include SOAP_TYPES
#include "soap/soap_undef.h"
};

UnitCounter gCounter;

// Registration happens as the library is loaded, like the other units' initializations.
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;
} // namespace

const InterfaceInfo SOAP_IFACE_INFO{SOAP_IFACE_NAME, SOAP_IFACE_GUID, kOperations, int(std::size(kOperations))};

#define SOAP_Q
#define SOAP_OP(Name, Result, ...) \
    Result* SOAP_IFACE::Name(SOAP_EACH(SOAP_PSIG_, __VA_ARGS__)) { \
        SoapValue values[] = {SOAP_EACH(SOAP_PVAL_, __VA_ARGS__) __VA_OPT__(,) SoapValue()}; \
        return static_cast<Result*>(InvokeOperation(rio_, SOAP_IFACE_INFO, #Name, values, int(std::size(values)) - 1)); \
    }
#include SOAP_OPERATIONS
#undef SOAP_OP
#undef SOAP_Q

void Initialization() {
    if (!gCounter.Enter()) return;
    const QString ns = QString::fromLatin1(::korvel::net::soap::ns::kServiceDefault);
    RegisterDocumentInterface(QStringLiteral(SOAP_UNIT), SOAP_IFACE_INFO, ns,
                              ns + QStringLiteral(SOAP_IFACE_NAME "/%operationName%"), kOperationRegs,
                              std::size(kOperationRegs), QStringLiteral(KORVEL_SOAP_DC("DUV.WebService")));
    RegisterTypes(QStringLiteral(SOAP_UNIT), kTypes, std::size(kTypes));
}

void Finalization() { gCounter.Leave(); }

#undef SOAP_UNIT
#undef SOAP_IFACE_NAME
#undef SOAP_IFACE
#undef SOAP_IFACE_INFO
#undef SOAP_IFACE_GUID
#undef SOAP_TYPES
#undef SOAP_OPERATIONS
