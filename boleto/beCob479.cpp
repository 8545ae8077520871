/*
 * Supplies bank 479's boleto rules, with a modulo 11 check digit that the free field recalculates
 * for itself.
 */
#include "boleto/beCob479.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco479::GetNomeBanco() const { return QStringLiteral("Bank Boston"); }

QString TbeBanco479::CalcularDigitoNossoNumero(const TbeTitulo& t) const { return Modulo11(Z(NN(t), 8), 9, false); }

QString TbeBanco479::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 9 + 14 + 1 + 1 = 25. The number is requested at width 14 here, while its digit is computed
    // from the width 8 form.
    return Campo("CodigoCedente", Ced(t), 9) + Campo("NossoNumero", NN(t), 14) + CalcularDigitoNossoNumero(t) + "8";
}

void TbeBanco479::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Ag(t) + "/" + Ced(t);
    nn = B(NN(t), 14) + "-" + DV(t);
    cart = E(Cart(t), 3);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
