/*
 * Supplies bank 604's boleto rules. A modulo 10 digit over agency, carteira and number closes the
 * free field, and the printed number shows those same parts. Reading a return file is refused.
 */
#include "boleto/beCob604.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco604::GetNomeBanco() const { return QStringLiteral("BANCO INDUSTRIAL DO BRASIL"); }

QString TbeBanco604::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return Modulo10(Z(Ag(t), 4) + Z(Cart(t), 3) + Z(NN(t), 10));
}

QString TbeBanco604::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 4 + 3 + 7 + 10 + 1 = 25. The last expression repeats CalcularDigitoNossoNumero, so the two
    // must change together; the agreement code stays outside the digit.
    return Campo("CodigoAgencia", Ag(t), 4) + Campo("Carteira", Cart(t), 3) + Campo("CodigoConvenio", Conv(t), 7)
        + Campo("NossoNumero", NN(t), 10) + Modulo10(Z(Ag(t), 4) + Z(Cart(t), 3) + Z(NN(t), 10));
}

void TbeBanco604::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + Z(DAg(t), 1) + "/" + Z(Ced(t), 8) + Z(DCed(t), 1);
    nn = Z(Ag(t), 4) + Z(DAg(t), 1) + "/" + Z(Cart(t), 3) + "/" + Z(NN(t), 10) + "-" + DV(t);
    cart = Z(Cart(t), 3);
    esp = "DM";
    uso = Trim(Uso(t));
}

bool TbeBanco604::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const
{
    // The function has no return value after this call, so it relies on the call not returning.
    RetornoIndisponivel(CodigoBanco(), QStringLiteral("remessa"));
}

} // namespace korvel
