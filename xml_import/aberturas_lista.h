#pragma once
// Registers with the incoming-invoice list the import's forms it opens; the module runs it at start.

namespace korvel::xml_import {

void RegistraAberturasDaLista();

} // namespace korvel::xml_import
