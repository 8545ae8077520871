/*
 * Supplies bank 653's boleto rules and delegates its remittance and return files to the shared
 * CNAB 400 routines under its own code and name. The check digit covers the title number alone,
 * and neither the free field nor the printed number includes it.
 */
#include "boleto/beCob653.h"

#include "boleto/beCodigoBarra.h"
#include "boleto/U_Cobranca.h"
#include "boleto/cnab/beCnab400.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco653::GetNomeBanco() const { return QStringLiteral("Banco Indusval S. A. - Voiter"); }

bool TbeBanco653::GerarRemessa(TbeCobranca* ACobranca, QStringList& Remessa) const
{
    return beCnab400::GerarRemessaPadrao(ACobranca, Remessa, CodigoBanco(), GetNomeBanco());
}

bool TbeBanco653::LerRetorno(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const
{
    return beCnab400::LerRetornoPadrao(ACobranca, Retorno, CodigoBanco(), GetNomeBanco());
}

QString TbeBanco653::CalcularDigitoNossoNumero(const TbeTitulo& t) const { return Modulo10(Z(NN(t), 8)); }

QString TbeBanco653::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 5 + 8 + 8 + 4 = 25. Agency and account do not appear; the company's code at the bank
    // identifies the beneficiary.
    return "30000" + Campo("NossoNumero", NN(t), 8) + Campo("CodigoEmpresaBanco", Emp(t), 8) + "0000";
}

void TbeBanco653::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + Z(Ced(t), 9) + "-" + DCed(t);
    nn = Z(NN(t), 8);
    cart = Z(Cart(t), 3);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
