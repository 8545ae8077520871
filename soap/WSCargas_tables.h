#pragma once
// The cargo endpoint's table lines as macros (CARGAS_..., defined in WSCargas_*.def), for the
// endpoints whose records are the cargo platform's under their own names: the table is read once
// with every line expanding to nothing, which leaves the macros and declares nothing.
#include "soap/soap_skip.h"
#include "soap/WSCargas_types.def"
#include "soap/soap_undef.h"
