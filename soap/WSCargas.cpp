#include "soap/WSCargas.h"

#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WSCargas {

#include "soap/soap_define.h"
#include "soap/WSCargas_types.def"
#include "soap/soap_undef.h"

using namespace ::korvel::net::soap;

namespace {
// Each operation's parameters as the runtime sees them and as they are registered; the last row
// of each table only closes it.
#define SOAP_OP(Name, Result, ...) \
    const ParamInfo Name##_params[] = {SOAP_EACH(SOAP_PINFO_, __VA_ARGS__) __VA_OPT__(,) ParamInfo{}}; \
    const ParamReg Name##_regs[] = {SOAP_EACH(SOAP_PREG_, __VA_ARGS__) __VA_OPT__(,) ParamReg{}};
#include "soap/WSCargas_operations.def"
#undef SOAP_OP

const OperationInfo kOperations[] = {
#define SOAP_OP(Name, Result, ...) \
    {#Name, Name##_params, int(std::size(Name##_params)) - 1, true, {"", Kind::Contract, &Result::kInfo, ParamDir::Out}},
#include "soap/WSCargas_operations.def"
#undef SOAP_OP
};

const OperationReg kOperationRegs[] = {
#define SOAP_OP(Name, Result, ...) {#Name, Name##_regs, int(std::size(Name##_regs)) - 1},
#include "soap/WSCargas_operations.def"
#undef SOAP_OP
};

const TypeReg kTypes[] = {
#include "soap/soap_register.h"
#include "soap/WSCargas_types.def"
#include "soap/soap_undef.h"
};

UnitCounter gCounter;

// Registration happens as the library is loaded, like the other units' initializations.
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;
} // namespace

const InterfaceInfo ICargas_Info{"ICargas", "{84AE44A1-D31A-3469-0250-07F89224BC94}", kOperations,
                                 int(std::size(kOperations))};

#define SOAP_Q
#define SOAP_OP(Name, Result, ...) \
    Result* ICargas::Name(SOAP_EACH(SOAP_PSIG_, __VA_ARGS__)) { \
        SoapValue values[] = {SOAP_EACH(SOAP_PVAL_, __VA_ARGS__) __VA_OPT__(,) SoapValue()}; \
        return static_cast<Result*>(InvokeOperation(rio_, ICargas_Info, #Name, values, int(std::size(values)) - 1)); \
    }
#include "soap/WSCargas_operations.def"
#undef SOAP_OP
#undef SOAP_Q

void Initialization() {
    if (!gCounter.Enter()) return;
    const QString ns = QString::fromLatin1(::korvel::net::soap::ns::kServiceDefault);
    RegisterDocumentInterface(QStringLiteral("WSCargas"), ICargas_Info, ns, ns + QStringLiteral("ICargas/%operationName%"),
                              kOperationRegs, std::size(kOperationRegs), QStringLiteral(KORVEL_SOAP_DC("DUV.WebService")));
    RegisterTypes(QStringLiteral("WSCargas"), kTypes, std::size(kTypes));
}

void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::WSCargas
