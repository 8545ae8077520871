/*
 * Sets the shared slip form up for unregistered collection, with its own receipt height, bar code
 * width and two logos.
 */
#include "boleto/slips/beBoleto5SemRegistro.h"

namespace korvel {

static TBoletoForm::Medidas MedidasSemRegistro()
{
    TBoletoForm::Medidas m;
    m.Recibo = 102.7;
    m.CodigoBarrasLargura = 102.9;
    return m;
}

TBoletoSemRegistro::TBoletoSemRegistro()
    : TBoletoForm(vbSemRegistro, MedidasSemRegistro(),
                  {{"399", "", "HSBC", 0xffdb0011}, {"356", "Real", "Real", 0xff00529b}})
{
}

} // namespace korvel
