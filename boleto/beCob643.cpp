/*
 * Supplies bank 643's boleto rules, with one modulo 10 digit over agency, carteira and number.
 */
#include "boleto/beCob643.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco643::GetNomeBanco() const { return QStringLiteral("Banco Pine S/A"); }

QString TbeBanco643::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return Modulo10(Z(Ag(t), 4) + Z(Cart(t), 3) + Z(NN(t), 10));
}

QString TbeBanco643::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 4 + 3 + 7 + 10 + 1 = 25. The closing digit uses the same formula as
    // CalcularDigitoNossoNumero; keep both alike.
    return Campo("CodigoAgencia", Ag(t), 4) + Campo("Carteira", Cart(t), 3) + Campo("CodigoConvenio", Conv(t), 7)
        + Campo("NossoNumero", NN(t), 10) + Modulo10(Z(Ag(t), 4) + Z(Cart(t), 3) + Z(NN(t), 10));
}

void TbeBanco643::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + Z(Ced(t), 7);
    // Here the digit follows the number directly, with no hyphen between them.
    nn = Z(Ag(t), 4) + "/" + Z(Cart(t), 3) + "/" + Z(NN(t), 10) + DV(t);
    cart = Z(Cart(t), 3);
    esp = "DM";
    uso = Uso(t);
}

} // namespace korvel
