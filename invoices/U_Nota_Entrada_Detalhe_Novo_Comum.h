#pragma once
// What the sources of the invoice detail form share: the forms' common queries and field tests of
// the framework, under the form's own namespace, and the invoice's validation.
#include "framework/bases/consultas_formulario.h"

namespace korvel::invoices::detalhe {

using namespace korvel::framework::consultas;

// The database's validation of an invoice: it regenerates the invoice's divergence rows.
void validaNota(const Variant& chave);

// Brazil as the invoice's country code names it: 55, or 1058, the central bank's code that the
// NF-e's cPais and installations numbering their country table by it use.
inline bool paisNacional(int codigo) { return codigo == 55 || codigo == 1058; }

} // namespace korvel::invoices::detalhe
