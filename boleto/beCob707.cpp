/*
 * Supplies bank 707's boleto rules, with a modulo 10 digit over agency, carteira and number. Its
 * file methods do nothing and return false.
 */
#include "boleto/beCob707.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco707::GetNomeBanco() const { return QStringLiteral("DAYCOVAL"); }

QString TbeBanco707::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return Modulo10(Z(Ag(t), 4) + Z(Cart(t), 3) + Z(NN(t), 10));
}

QString TbeBanco707::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 4 + 3 + 7 + 10 + 1 = 25. The digit is computed on the spot, so the bar code does not depend
    // on DV(t), which the printed number uses.
    return Campo("CodigoAgencia", Ag(t), 4) + Campo("Carteira", Cart(t), 3) + Campo("CodigoConvenio", Conv(t), 7)
        + Campo("NossoNumero", NN(t), 10) + Campo("DigitoNossoNumero", CalcularDigitoNossoNumero(t), 1);
}

void TbeBanco707::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "-" + DAg(t) + "/" + Z(Ced(t), 7) + "-" + DCed(t);
    // The agency digit is printed but takes no part in the check digit.
    nn = Z(Ag(t), 4) + DAg(t) + "/" + Z(Cart(t), 3) + "/" + Z(NN(t), 10) + "-" + DV(t);
    cart = Z(Cart(t), 3);
    esp = "DM";
    uso = Uso(t);
}

bool TbeBanco707::GerarRemessa(TbeCobranca*, QStringList&) const { return false; }
bool TbeBanco707::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const { return false; }

} // namespace korvel
