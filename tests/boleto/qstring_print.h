#pragma once
// Lets GoogleTest print QString values, and the title's own texts, as text in failure messages.
#include "boleto/beTitulo.h"
#include "tests/support/qstring_print.h"

namespace korvel {
inline void PrintTo(const TTextoTitulo& s, std::ostream* os) { ::PrintTo(s.Texto(), os); }
} // namespace korvel
