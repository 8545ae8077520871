/*
 * Composes the bank's check digit, free field and printed texts; the file operations only answer
 * false.
 */
#include "boleto/beCob224.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco224::GetNomeBanco() const { return QStringLiteral("BANCO FIBRA"); }

QString TbeBanco224::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    // The digit covers 17 positions, 4 + 3 + 10; the agreement code is in the free field but not
    // in this sum.
    return Modulo10(Z(Ag(t), 4) + Z(Cart(t), 3) + Z(NN(t), 10));
}

QString TbeBanco224::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // Calls its own digit method directly, while the printed number goes through the title's DV.
    // Widths: 4 + 3 + 7 + 10 + 1 = 25.
    return Campo("CodigoAgencia", Ag(t), 4) + Campo("Carteira", Cart(t), 3) + Campo("CodigoConvenio", Conv(t), 7)
        + Campo("NossoNumero", NN(t), 10) + Campo("DigitoNossoNumero", CalcularDigitoNossoNumero(t), 1);
}

void TbeBanco224::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + Z(Ced(t), 9) + DCed(t);
    nn = Z(Ag(t), 4) + "/" + Z(Cart(t), 3) + "/" + Z(NN(t), 10) + "-" + DV(t);
    cart = Z(Cart(t), 3);
    esp = "DM";
    uso = Uso(t);
}

bool TbeBanco224::GerarRemessa(TbeCobranca*, QStringList&) const { return false; }
bool TbeBanco224::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const { return false; }

} // namespace korvel
