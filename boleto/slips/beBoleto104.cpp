/*
 * Sets the shared slip form up for bank 104, with its own logo and measures.
 */
#include "boleto/slips/beBoleto104.h"

namespace korvel {

static TBoletoForm::Medidas Medidas104()
{
    // Measures not assigned here, such as Ficha, keep their defaults.
    TBoletoForm::Medidas m;
    m.Recibo = 103.2;
    m.Compensacao = 100.5;
    m.CodigoBarrasLargura = 109.3;
    m.CodigoBarrasAltura = 13.2;
    m.CodigoBarrasEsquerda = 5.6;
    return m;
}

TBoleto104::TBoleto104() : TBoletoForm(vb104, Medidas104(), {{"104", "Caixa", "CAIXA", 0xff005ca9}}) {}

} // namespace korvel
