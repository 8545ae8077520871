/*
 * Supplies bank 356's boleto rules. One modulo 10 digit over number, agency and account serves the
 * title, the free field and the printed account, with the number taken at a different width in
 * each.
 */
#include "boleto/beCob356.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco356::GetNomeBanco() const { return QStringLiteral("Banco Real ABN AMRO"); }

QString TbeBanco356::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return Modulo10(Z(NN(t), 15) + Z(Ag(t), 4) + Z(Conta(t), 7));
}

QString TbeBanco356::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    const QString ag = Campo("CodigoAgencia", Ag(t), 4);
    const QString conta = Campo("NumeroConta", Conta(t), 7);
    const QString nn = Campo("NossoNumero", NN(t), 13);
    return ag + conta + Modulo10(nn + ag + conta) + nn;
}

void TbeBanco356::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    // Extra leading zeros on the number add nothing to Modulo10 and shift no weight, because it
    // counts from the right; a number of up to 7 digits therefore gives the same digit as at width
    // 13 or 15.
    ag = Z(Ag(t), 4) + "/" + Z(Conta(t), 7) + "-" + Modulo10(Z(NN(t), 7) + Z(Ag(t), 4) + Z(Conta(t), 7));
    nn = Z(NN(t), 7);
    cart = Z(Cart(t), 2);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
