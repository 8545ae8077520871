/*
 * Supplies bank 341's boleto rules and hands its remittance and return files to the shared CNAB
 * 400 routines, passing the bank's own code and name. The title's check digit and the two digits
 * inside the free field all come from Modulo10.
 */
#include "boleto/beCob341.h"

#include "boleto/beCodigoBarra.h"
#include "boleto/U_Cobranca.h"
#include "boleto/cnab/beCnab400.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco341::GetNomeBanco() const { return QStringLiteral("Banco Itaú S.A."); }

bool TbeBanco341::GerarRemessa(TbeCobranca* ACobranca, QStringList& Remessa) const
{
    return beCnab400::GerarRemessaPadrao(ACobranca, Remessa, CodigoBanco(), GetNomeBanco());
}

bool TbeBanco341::LerRetorno(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const
{
    return beCnab400::LerRetornoPadrao(ACobranca, Retorno, CodigoBanco(), GetNomeBanco());
}

QString TbeBanco341::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    // The order agency, account, carteira, number matters, since Modulo10 weights by position. The
    // free field repeats the same order for its first digit.
    return Modulo10(Z(Ag(t), 4) + Z(Conta(t), 5) + Z(Cart(t), 3) + Z(NN(t), 8));
}

QString TbeBanco341::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    const QString ag = Campo("CodigoAgencia", Ag(t), 4);
    const QString conta = Campo("NumeroConta", Conta(t), 5);
    const QString cart = Campo("Carteira", Cart(t), 3);
    const QString nn = Campo("NossoNumero", NN(t), 8);
    // 3 + 8 + 1 + 4 + 5 + 1 + 3 gives 25 positions. For the second digit, agency 1234 and account
    // 56789 sum to 43, giving 7.
    return cart + nn + Modulo10(ag + conta + cart + nn) + ag + conta + Modulo10(ag + conta) + "000";
}

void TbeBanco341::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + Z(Ced(t), 5) + "-" + DCed(t);
    nn = Z(Cart(t), 3) + "/" + Z(NN(t), 8) + "-" + DV(t);
    cart = Z(Cart(t), 3);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
