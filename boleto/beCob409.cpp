/*
 * Supplies bank 409's boleto rules. The title number carries two chained modulo 11 digits, the
 * second computed over "1", the number and the first digit, and both the bar code and the printed
 * number show them.
 */
#include "boleto/beCob409.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco409::GetNomeBanco() const { return QStringLiteral("UNIBANCO"); }

QString TbeBanco409::CalcularDigitoNossoNumero(const TbeTitulo& t) const { return Modulo11(Z(NN(t), 10), 9, false); }

QString TbeBanco409::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    const QString nn = Campo("NossoNumero", NN(t), 10);
    const QString d1 = Modulo11(nn, 9, false);
    // 2 + 6 + 4 + 1 + 10 + 1 + 1 = 25. For number 0000000001, d1 is 11 - 2 = 9; then 100000000019
    // sums to 26, remainder 4, second digit 7.
    return "04" + ToQDate(t.DataVencimento).toString(QStringLiteral("yyMMdd")) + Campo("CodigoAgencia", Ag(t), 4)
        + Campo("DigitoAgencia", DAg(t), 1) + nn + d1 + Modulo11("1" + nn + d1, 9, false);
}

void TbeBanco409::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = B(Ag(t), 4) + "-" + Z(DAg(t), 1) + "/" + Z(Ced(t), 6) + "-" + Z(DCed(t), 1);
    nn = "1/" + Z(NN(t), 10) + DV(t) + "/" + Modulo11("1" + Z(NN(t), 10) + DV(t), 9, false);
    cart = E(Cart(t), 3);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
