/*
 * Supplies bank 275's boleto rules: a check digit for the title number, the free field of the bar
 * code and the printed texts. The methods keep no state of their own; they read the title and
 * return text or fill the reference parameters. Remittance and return files are refused under code
 * 356.
 */
#include "boleto/beCob275.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco275::GetNomeBanco() const { return QStringLiteral("Banco Real S.A."); }

QString TbeBanco275::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return Modulo10(Z(NN(t), 15) + Z(Ag(t), 4) + Z(Conta(t), 7));
}

QString TbeBanco275::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // The requested widths 4 + 7 + 1 + 13 fill the 25 positions of the free field.
    return Campo("CodigoAgencia", Ag(t), 4) + Campo("NumeroConta", Conta(t), 7) + Campo("DigitoConta", DConta(t), 1)
        + Campo("NossoNumero", NN(t), 13);
}

void TbeBanco275::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + Z(Conta(t), 7) + "-" + DConta(t);
    nn = Z(NN(t), 15) + "-" + DV(t);
    cart = Z(Cart(t), 1);
    esp.clear();
    uso = Trim(Uso(t));
}

// The old Real bank's files went by the code of its successor.
bool TbeBanco275::GerarRemessa(TbeCobranca*, QStringList&) const { RemessaIndisponivel(QStringLiteral("356")); }
bool TbeBanco275::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const
{
    // No return statement follows, so this call must not come back normally.
    RetornoIndisponivel(QStringLiteral("356"), QStringLiteral("retorno"));
}

} // namespace korvel
