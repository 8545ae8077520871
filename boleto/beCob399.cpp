/*
 * Supplies bank 399's boleto rules, which split on whether the title's remittance marks registered
 * collection. That flag selects the check-digit weights and the free-field layout, and carteira
 * value "637" changes how the account is laid out. The methods dereference the title's Remessa, so
 * it must be set.
 */
#include "boleto/beCob399.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco399::GetNomeBanco() const { return QStringLiteral("HSBC"); }

static bool Registrada(const TbeTitulo& t) { return t.Remessa->CobrancaRegistrada != 0; }

QString TbeBanco399::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return Registrada(t) ? Modulo11(Z(NN(t), 10), 7, false) : Modulo11(NN(t), 9, false);
}

QString TbeBanco399::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // The unregistered layout leaves out the number's last three characters and adds the Julian
    // date: 7 + 13 + 4 + 1 = 25.
    if (!Registrada(t))
        return Campo("CodigoCedente", Ced(t), 7) + Campo("NossoNumero", Copy(NN(t), 1, int(NN(t).size()) - 3), 13)
            + Campo("DataJuliana", t.Remessa->DataJuliana, 4) + "2";
    const QString nn = Campo("NossoNumero", NN(t), 10);
    QString conta;
    if (Corr(t) != QLatin1String("637"))
        conta = Campo("NumeroConta", Conta(t), 5) + Campo("DigitoConta", DConta(t), 2);
    else if (DConta(t).size() == 1)
        conta = Campo("NumeroConta", Conta(t), 6) + DConta(t);
    else
        conta = Campo("NumeroConta", Conta(t), 5) + DConta(t);
    // 10 + 1 + 4 + 7 + 3 = 25, so conta must be 7 characters in each branch: 5 + 2 or 6 + 1.
    return nn + Modulo11(nn, 7, false) + Campo("CodigoAgencia", Ag(t), 4) + conta + "001";
}

void TbeBanco399::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    esp.clear();
    // Leaving here keeps ag, nn and uso as the caller passed them; esp has already been emptied.
    if (t.Remessa->CobrancaRegistrada != 1)
        return;
    const bool corr637 = Corr(t) == QLatin1String("637");
    if (corr637 && DConta(t).size() == 1)
        ag = Z(Ag(t), 4) + "/" + Z(Conta(t), 6) + "-" + DConta(t);
    else
        ag = Z(Ag(t), 4) + "/" + Z(Conta(t), 5) + "-" + Z(DConta(t), 2);
    nn = Z(NN(t), 10) + "-" + DV(t);
    uso = Trim(Uso(t));
    (void)cart;
}

int TbeBanco399::DataJuliano(TDateTime DT) const
{
    const QDate d = ToQDate(DT);
    // 1 March 2025 is day 60, so 60 * 10 + 5 = 605. An int has no leading zero, so a four-digit
    // field needs 0605.
    return d.dayOfYear() * 10 + d.year() % 10;
}

} // namespace korvel
