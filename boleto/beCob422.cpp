/*
 * Supplies bank 422's boleto rules, with a modulo 11 variant of its own for the title's check
 * digit.
 */
#include "boleto/beCob422.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco422::GetNomeBanco() const { return QStringLiteral("Banco Safra"); }

QString TbeBanco422::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    // Modulo11Safra differs from Modulo11 at remainder 0, which gives 1 instead of 0.
    return Modulo11Safra(Z(NN(t), 8), 9, false);
}

QString TbeBanco422::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 1 + 5 + 8 + 1 + 8 + 1 + 1 = 25. The number's digit comes from DV(t) and is not recalculated
    // here.
    return "7" + Campo("CodigoAgencia", Ag(t), 5) + Campo("NumeroConta", Conta(t), 8)
        + Campo("DigitoCodigoCedente", DCed(t), 1) + Campo("NossoNumero", NN(t), 8)
        + Campo("DigitoNossoNumero", DV(t), 1) + "2";
}

void TbeBanco422::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 5) + "/" + Z(Ced(t), 8) + "-" + Z(DCed(t), 1);
    nn = Z(NN(t), 8) + "-" + DV(t);
    cart = Z(Cart(t), 2);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
