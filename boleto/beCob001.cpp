/*
 * Composes the bank's check digit, bar code free field and printed texts, with the length of the
 * agreement code choosing between a 17-digit and an 11-digit our-number. The same test runs in the
 * three methods, so digit, bar code and print follow the same form.
 */
#include "boleto/beCob001.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco001::GetNomeBanco() const { return QStringLiteral("Banco do Brasil SA"); }

// Agreements of seven and eight digits carry the seventeen-digit our-number (agreement + sequence);
// shorter ones keep the eleven-digit our-number followed by agency and account.
static bool NossoNumero17(const TbeTitulo& t)
{
    // The raw length decides, leading zeros and blanks included.
    const auto n = Conv(t).size();
    return n == 7 || n == 8;
}

QString TbeBanco001::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return Modulo11(NossoNumero17(t) ? Z(NN(t), 17) : Z(NN(t), 11), 9, false);
}

QString TbeBanco001::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // Both forms fill 25 positions: 6 + 17 + 2 here, 11 + 4 + 8 + 2 below.
    if (NossoNumero17(t))
        return "000000" + Campo("NossoNumero", NN(t), 17) + Campo("Carteira", Cart(t), 2);
    return Campo("NossoNumero", NN(t), 11) + Campo("CodigoAgencia", Ag(t), 4) + Campo("CodigoCedente", Ced(t), 8)
        + Campo("Carteira", Cart(t), 2);
}

void TbeBanco001::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "-" + DAg(t) + "/" + Z(Ced(t), 8) + "-" + DCed(t);
    nn = NossoNumero17(t) ? Z(NN(t), 17) : Z(NN(t), 11);
    if (CB(t).ImprimirDigitoBoleto == 1)
        nn += "-" + DV(t);
    cart = Z(Cart(t), 2);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
