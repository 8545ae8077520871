#pragma once
// What the sources of the invoice detail form share: the forms' common queries and field tests of
// the framework, under the form's own namespace, and the invoice's validation.
#include "framework/bases/consultas_formulario.h"

namespace korvel::invoices::detalhe {

using namespace korvel::framework::consultas;

// The database's validation of an invoice: it regenerates the invoice's divergence rows.
void validaNota(const Variant& chave);

} // namespace korvel::invoices::detalhe
