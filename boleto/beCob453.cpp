/*
 * Supplies bank 453's boleto rules, where the title number is protected together with the agency
 * and contract by a fixed table of weights. The printed carteira and document kind are constants,
 * whatever the title holds.
 */
#include "boleto/beCob453.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco453::GetNomeBanco() const { return QStringLiteral("BANCO RURAL"); }

QString TbeBanco453::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    // The widths 4 + 2 + 7 + 1 + 7 match the 21 weights exactly; changing one would shift the
    // digits after it. The first weight is 0, so the first agency digit has no effect.
    const int r = Modulo10Rural(Z(Ag(t), 4) + Z(TC(t), 2) + Z(NC(t), 7) + Z(DC(t), 1) + Z(NN(t), 7)).toInt();
    // Remainder 3 gives 7; 0 is kept apart because 10 - 0 would be two digits.
    return QString::number(r == 0 ? 0 : 10 - r);
}

QString TbeBanco453::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    return "0" + Campo("CodigoAgencia", Ag(t), 3) + Campo("TipoContrato", TC(t), 2)
        + Campo("NumeroContrato", NC(t), 7) + Campo("DigitoContrato", DC(t), 1) + Campo("NossoNumero", NN(t), 7)
        + Campo("DigitoNossoNumero", DV(t), 1) + "000";
}

void TbeBanco453::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + " " + Z(TConta(t), 2) + "." + Z(Conta(t), 7) + "-" + DConta(t);
    nn = Z(NN(t), 7) + "-" + DV(t);
    cart = "CV";
    esp = "DM";
    uso = Z(Uso(t), 10);
}

} // namespace korvel
