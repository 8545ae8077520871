#pragma once
// What the sources of the invoice detail form share: the forms' common queries and field tests of
// the framework, under the form's own namespace, and the invoice's validation.
#include "framework/bases/consultas_formulario.h"

namespace korvel::invoices::detalhe {

using namespace korvel::framework::consultas;

// The database's validation of an invoice: it regenerates the invoice's divergence rows.
void validaNota(const Variant& chave);

// Brazil by the country code of KORVEL_FIS.PAIS: 55. The central bank's 1058 is the table's
// CODIGO_BACEN, the code an NF-e writes; it names no country here. Every domestic check asks this.
inline bool paisNacional(int codigo) { return codigo == 55; }
inline bool paisNacional(const Variant& codigo) { return !codigo.IsNull() && paisNacional(int(codigo.AsInteger())); }

} // namespace korvel::invoices::detalhe
