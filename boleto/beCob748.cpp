/*
 * Supplies bank 748's boleto rules. The check digit and the free field both fall back to the
 * account when the beneficiary code is all zeros, so they describe the same beneficiary. The file
 * methods return false and do nothing.
 */
#include "boleto/beCob748.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco748::GetNomeBanco() const { return QStringLiteral("SICREDI"); }

// The beneficiary code, or the account when the code is all zeros.
static QString CedenteOuConta(const TbeTitulo& t)
{
    const QString ced = Z(Ced(t), 5);
    return ced == QLatin1String("00000") ? Z(Conta(t), 5) : ced;
}

QString TbeBanco748::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    // The base is 4 + 2 + 5 + 8 = 19 positions, weighted 2 to 9 from the right.
    return Modulo11(Z(Ag(t), 4) + Z(Posto(t), 2) + CedenteOuConta(t) + Z(NN(t), 8), 9, false);
}

QString TbeBanco748::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    const QString ced = Z(Ced(t), 5);
    // Repeats the choice made in CedenteOuConta, but through Campo with the name of the field
    // actually used. Keep both in step.
    const QString x = ced == QLatin1String("00000") ? Campo("NumeroConta", Conta(t), 5)
                                                    : Campo("CodigoCedente", Ced(t), 5);
    const QString campo = (t.Remessa->CobrancaRegistrada == 1 ? "1" : "3") + Campo("Carteira", Cart(t), 1)
        + Campo("NossoNumero", NN(t) + DV(t), 9) + Campo("CodigoAgencia", Ag(t), 4)
        + Campo("PostoAgencia", Posto(t), 2) + x + "10";
    // The 24 positions 1 + 1 + 9 + 4 + 2 + 5 + 2 must be complete first, because the 25th is the
    // modulo 11 digit over them.
    return campo + Modulo11(campo, 9, false);
}

void TbeBanco748::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "." + Posto(t) + "." + Z(Ced(t), 5);
    // Splits the number 2 + 6: 25000123 prints as 25/000123 before the digit.
    nn = Z(Copy(NN(t), 1, 2), 2) + "/" + Z(Copy(NN(t), 3, 6), 6) + "-" + DV(t);
    cart = Z(Cart(t), 3);
    esp = "DM";
    uso = Uso7SeInformado(t, uso);
}

bool TbeBanco748::GerarRemessa(TbeCobranca*, QStringList&) const { return false; }
bool TbeBanco748::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const { return false; }

} // namespace korvel
