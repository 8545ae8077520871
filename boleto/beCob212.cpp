/*
 * Composes the bank's check digit, free field and printed texts from agency, wallet and
 * our-number.
 */
#include "boleto/beCob212.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco212::GetNomeBanco() const { return QStringLiteral(" Banco Original S/A"); }

QString TbeBanco212::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return Modulo10(Z(Ag(t), 4) + Z(Cart(t), 3) + Z(NN(t), 10));
}

QString TbeBanco212::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // Repeats the sum of CalcularDigitoNossoNumero, so a change to one must go into both. Widths:
    // 4 + 3 + 7 + 10 + 1 = 25.
    return Campo("CodigoAgencia", Ag(t), 4) + Campo("Carteira", Cart(t), 3) + Campo("CodigoConvenio", Conv(t), 7)
        + Campo("NossoNumero", NN(t), 10) + Modulo10(Z(Ag(t), 4) + Z(Cart(t), 3) + Z(NN(t), 10));
}

void TbeBanco212::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 5) + "/" + Z(Ced(t), 8) + DCed(t);
    // The agency takes 4 positions here, as in the check digit, but 5 in the line above.
    nn = Z(Ag(t), 4) + Z(DAg(t), 1) + "/" + Z(Cart(t), 3) + "/" + Z(NN(t), 10) + "-" + DV(t);
    cart = Z(Cart(t), 3);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
