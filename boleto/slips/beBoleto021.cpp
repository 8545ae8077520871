/*
 * Supplies the shared slip form with bank 021's variant, default measures and logo.
 */
#include "boleto/slips/beBoleto021.h"

namespace korvel {

TBoleto021::TBoleto021() : TBoletoForm(vb021, Medidas{}, {{"021", "Banestes", "Banestes", 0xff004b8d}}) {}

} // namespace korvel
