#include "framework/bases/pesquisas_globais.h"

#include "framework/bases/U_PesquisaGlobal.h"
#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "framework/bases/U_PesquisaGlobal5Report.h"

namespace korvel::framework {

void CriaPesquisasGlobais(QWidget* owner)
{
    if (!F_PesquisaGlobal)
        F_PesquisaGlobal = ui::CreateForm<TF_PesquisaGlobal>(owner);
    if (!F_PesquisaGlobal2)
        F_PesquisaGlobal2 = ui::CreateForm<TF_PesquisaGlobal2>(owner);
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(owner);
    if (!F_PesquisaGlobal5Report)
        F_PesquisaGlobal5Report = ui::CreateForm<TF_PesquisaGlobal5Report>(owner);
}

namespace {
template <class F>
void libera(F*& form)
{
    if (F* f = form) {
        form = nullptr;
        f->Free();
    }
}
} // namespace

void LiberaPesquisasGlobais()
{
    libera(F_PesquisaGlobal);
    libera(F_PesquisaGlobal2);
    libera(F_PesquisaGlobal5);
}

void LiberaPesquisaGlobal5Report() { libera(F_PesquisaGlobal5Report); }

} // namespace korvel::framework
