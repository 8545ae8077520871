#pragma once
// The workstation the module runs on, for the settings kept per workstation (peripherals).
#include <QString>

namespace U_Rotinas_BD {

// The workstation's name in upper case: the remote client's when the module runs on a remote
// desktop that names it, else this computer's.
QString RetornaNomeEstacao();

} // namespace U_Rotinas_BD
