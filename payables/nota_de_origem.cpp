#include "payables/nota_de_origem.h"

namespace korvel::payables {

namespace {
LeitorNotaDeOrigem& leitorRegistrado()
{
    static LeitorNotaDeOrigem leitor;
    return leitor;
}
} // namespace

void RegistraNotaDeOrigem(LeitorNotaDeOrigem leitor) { leitorRegistrado() = std::move(leitor); }

std::optional<NotaDeOrigem> NotaDeOrigemAberta()
{
    const LeitorNotaDeOrigem& leitor = leitorRegistrado();
    return leitor ? leitor() : std::nullopt;
}

} // namespace korvel::payables
