#include "soap/WSCargas.h"

#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WSCargas {

#include "soap/soap_define.h"
#include "soap/WSCargas_types.def"
#include "soap/soap_undef.h"

namespace {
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

void Initialization() {
    if (!gCounter.Enter()) return;
    RegisterTypes(QStringLiteral("WSCargas"), kTypes, std::size(kTypes));
}

void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::WSCargas
