// The entry points the host resolves by name (the print entry points are in print_exports.cpp). Exceptions reach the host as C++ exceptions: the
// host is a C++ program built with the same compiler, as the module's contract requires.
#include "module/U_Modulo.h"

#include <QCoreApplication>

#define KORVEL_EXPORT extern "C" __attribute__((visibility("default")))

KORVEL_EXPORT void DBSync(void* /*ignored*/, void* handle, void* /*ignored*/)
{
    U_Modulo::DBSync(handle);
}

KORVEL_EXPORT void Ex_F_Nota_Entrada_Novo(void* /*ignored*/, bool modal)
{
    U_Modulo::Ex_F_Nota_Entrada_Novo(modal);
}

KORVEL_EXPORT void gerenciarOrdemCompra(int id_ordem_compra)
{
    U_Modulo::gerenciarOrdemCompra(id_ordem_compra);
}

// The romaneios are the numbers the caller inserted under key 14 of KORVEL.CLAUSULA_IN.
KORVEL_EXPORT void gerenciarRomaneio()
{
    U_Modulo::gerenciarRomaneio();
}

KORVEL_EXPORT void LibExit()
{
    U_Modulo::LibExit();
}

namespace {
// The module starts on the host's first call (every entry point makes sure of it), not from the
// library's own constructor: that one may run before other units' variables are made, and the
// forms the start-up creates read them.

// Unloading releases what the application object still owns; at process exit, after the host's
// application object is gone, the windows are left to the operating system.
__attribute__((destructor)) void libraryUnloaded()
{
    if (QCoreApplication::instance())
        U_Modulo::FinalizaModulo();
}
} // namespace
