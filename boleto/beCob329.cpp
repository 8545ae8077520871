/*
 * Supplies bank 329's boleto rules, built on a raw modulo 11 remainder that is mapped to the check
 * digit. The remittance and return methods do nothing and report false.
 */
#include "boleto/beCob329.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco329::GetNomeBanco() const { return QStringLiteral("QI SCD"); }

QString TbeBanco329::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    // The raw remainder, 0 to 10, is requested because the ordinary form turns both 0 and 1 into
    // "0", and MapeamentoP could no longer tell them apart.
    return MapeamentoP(Modulo11(Z(Cart(t), 2) + Z(NN(t), 11), 7, true).toInt());
}

QString TbeBanco329::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    return Campo("CodigoAgencia", Ag(t), 4) + Campo("Carteira", Cart(t), 2) + Campo("NossoNumero", NN(t), 11)
        + Campo("NumeroConta", Conta(t), 7) + "0";
}

void TbeBanco329::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + Z(Ced(t), LarguraCedente(t)) + "-" + DCed(t);
    nn = Z(Copy(NN(t), 1, 11), 11) + "-" + DV(t);
    cart = Z(Cart(t), 3);
    esp = "DM";
    // The incoming value of uso is an argument here, so it must be meaningful before the call.
    uso = Uso7SeInformado(t, uso);
}

bool TbeBanco329::GerarRemessa(TbeCobranca*, QStringList&) const { return false; }
bool TbeBanco329::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const { return false; }

} // namespace korvel
