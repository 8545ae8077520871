/*
 * Composes the bank's check digit, free field and printed texts around a seven-digit our-number.
 * Bar code and print both take the digit through DV, so they show the same one.
 */
#include "boleto/beCob004.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco004::GetNomeBanco() const { return QStringLiteral("BANCO DO NORDESTE"); }

QString TbeBanco004::CalcularDigitoNossoNumero(const TbeTitulo& t) const { return Modulo11(Z(NN(t), 7), 9, false); }

QString TbeBanco004::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // The widths add up to 25: 4 + 7 + 1 + 7 + 1 + 2 + 3.
    return Campo("CodigoAgencia", Ag(t), 4) + Campo("NumeroConta", Conta(t), 7) + Campo("DigitoConta", DConta(t), 1)
        + Campo("NossoNumero", NN(t), 7) + Campo("DigitoNossoNumero", DV(t), 1) + Campo("Carteira", Cart(t), 2)
        + "000";
}

void TbeBanco004::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "-" + DAg(t) + "/" + Z(Ced(t), 7) + "-" + DCed(t);
    nn = Z(NN(t), 7) + "-" + DV(t);
    cart = Z(Cart(t), 2);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
