/*
 * Sets the shared slip form up as the general variant, with default measures and a table of bank
 * logos.
 */
#include "boleto/slips/beBoleto5.h"

namespace korvel {

// An entry gives the bank code, the brand used in control names, the word drawn and its colour.
// For 341 the control is imgNomeBancoItau, without the accent, while the picture reads Itaú.
TBoleto::TBoleto()
    : TBoletoForm(vbGeral, Medidas{},
                  {{"399", "", "HSBC", 0xffdb0011}, {"356", "Real", "Real", 0xff00529b},
                   {"748", "Sicredi", "Sicredi", 0xff33820d}, {"341", "Itau", "Itaú", 0xffec7000},
                   {"653", "Voiter", "Voiter", 0xff1d1d4f}, {"033", "Santander", "Santander", 0xffec0000},
                   {"246", "ABC", "ABC", 0xff00306e}, {"756", "Sicoob", "Sicoob", 0xff003641},
                   {"707", "Daycoval", "Daycoval", 0xff00264d}, {"224", "Fibra", "Fibra", 0xff005b7f},
                   {"212", "Original", "Original", 0xff00a651}, {"643", "Pine", "Pine", 0xff0a3d62},
                   {"329", "QI", "QI", 0xff3c1053}, {"604", "Industrial", "Industrial", 0xff7a1f1f},
                   {"457", "UY3", "UY3", 0xff222222}, {"094", "Finaxis", "Finaxis", 0xff1b4f72}})
{
    ReportTitle = QStringLiteral("Boleto");
}

} // namespace korvel
