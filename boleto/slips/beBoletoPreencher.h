#pragma once
// The fillers of the four slip forms: every value box, caption override, picture and section
// switch of a freshly created form, from the title's current properties. They change nothing of
// the title except what reading its bar code stores in it.
#include "boleto/beTitulo.h"

namespace korvel {

class TBoletoForm;
class TBoleto;
class TBoletoSemRegistro;
class TBoleto104;
class TBoleto021;

void PreencherBoleto(TbeTitulo& titulo, TBoleto& form);
void PreencherBoletoSemRegistro(TbeTitulo& titulo, TBoletoSemRegistro& form);
void PreencherBoleto104(TbeTitulo& titulo, TBoleto104& form);
void PreencherBoleto021(TbeTitulo& titulo, TBoleto021& form);

// The form the title's bank needs, new and unfilled; and the filler of that form.
std::unique_ptr<TBoletoForm> CriarFormularioBoleto(const TbeTitulo& titulo);
void PreencherFormulario(TbeTitulo& titulo, TBoletoForm& form);

} // namespace korvel
