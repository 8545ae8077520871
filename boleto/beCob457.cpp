/*
 * Supplies bank 457's boleto rules: a mapped modulo 11 digit, the free field and the printed
 * texts. Its file methods ignore their arguments and return false.
 */
#include "boleto/beCob457.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco457::GetNomeBanco() const { return QStringLiteral("UY3"); }

QString TbeBanco457::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    // Weights run from 2 to 7 over 13 positions. The raw remainder can be 10, so it is passed on
    // as a number for MapeamentoP to turn into the digit.
    return MapeamentoP(Modulo11(Z(Cart(t), 2) + Z(NN(t), 11), 7, true).toInt());
}

QString TbeBanco457::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 4 + 2 + 11 + 7 + 1 = 25; the title's check digit is not part of it.
    return Campo("CodigoAgencia", Ag(t), 4) + Campo("Carteira", Cart(t), 2) + Campo("NossoNumero", NN(t), 11)
        + Campo("NumeroConta", Conta(t), 7) + "0";
}

void TbeBanco457::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "-" + DAg(t) + "/" + Z(Ced(t), LarguraCedente(t)) + "-" + DCed(t);
    nn = Z(Cart(t), 2) + "/" + Z(NN(t), 11) + "-" + DV(t);
    cart = Z(Cart(t), 2);
    esp = "DM";
    uso = Uso(t);
}

bool TbeBanco457::GerarRemessa(TbeCobranca*, QStringList&) const { return false; }
bool TbeBanco457::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const { return false; }

} // namespace korvel
