#include "framework/print/rotina_exportada.h"

#include <cstring>
#include <dlfcn.h>

namespace korvel::framework {

TImprimeNotaEntrada BuscaImpressaoNotaEntrada(const QString& Nome)
{
    if (Nome.isEmpty())
        return nullptr;
    Dl_info proprio{};
    if (!dladdr(reinterpret_cast<void*>(&BuscaImpressaoNotaEntrada), &proprio) || !proprio.dli_fbase)
        return nullptr;
    // The object holding this code: the module's library, or the program it is linked into.
    void* handle = dlopen(proprio.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        handle = dlopen(nullptr, RTLD_LAZY);
    if (!handle)
        return nullptr;
    void* simbolo = dlsym(handle, Nome.toUtf8().constData());
    dlclose(handle);
    // Only an export of this very object counts, not a like-named one of another library.
    Dl_info achado{};
    if (!simbolo || !dladdr(simbolo, &achado) || achado.dli_fbase != proprio.dli_fbase)
        return nullptr;
    return reinterpret_cast<TImprimeNotaEntrada>(simbolo);
}

} // namespace korvel::framework
