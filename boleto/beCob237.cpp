/*
 * Composes the bank's check digit, free field and printed texts, with the correspondent bank code
 * choosing the variant; the file operations only answer false. Digit, bar code and print each test
 * that code for themselves, so a new correspondent has to be considered in the three methods.
 */
#include "boleto/beCob237.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco237::GetNomeBanco() const { return QStringLiteral("BRADESCO S.A."); }

// Two-digit year of the day the boleto is composed (correspondent 422).
static QString AnoAtual() { return QString::number(DataAtualBoleto().year() % 100).rightJustified(2, '0'); }

QString TbeBanco237::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    // Each variant fills 13 positions: 2 + 2 + 9, 2 + 2 + 8 + 1, or 2 + 11.
    QString base;
    if (Corr(t) == QLatin1String("320"))
        base = Z(Cart(t), 2) + Z(AgCorr(t), 2) + Z(NN(t), 9);
    else if (Corr(t) == QLatin1String("422"))
        base = Z(Cart(t), 2) + AnoAtual() + Z(NN(t), 8) + Modulo11Safra(Z(NN(t), 8), 9, false);
    else
        base = Z(Cart(t), 2) + Z(NN(t), 11);
    return MapeamentoP(Modulo11(base, 7, true).toInt());
}

QString TbeBanco237::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    const QString inicio = Campo("CodigoAgencia", Ag(t), 4) + Campo("Carteira", Cart(t), 2);
    // These two correspondents carry the beneficiary code where the others carry the account.
    if (Corr(t) == QLatin1String("229") || Corr(t) == QLatin1String("707"))
        return inicio + Campo("NossoNumero", NN(t), 11) + Campo("CodigoCedente", Ced(t), 7) + "0";
    if (Corr(t) == QLatin1String("422")) {
        const QString nn = Campo("NossoNumero", NN(t), 8);
        // Year, number and its own digit fill 2 + 8 + 1 = 11 positions, the width of the
        // our-number in the other variants.
        return inicio + AnoAtual() + nn + Modulo11Safra(nn, 9, false) + Campo("NumeroConta", Conta(t), 7) + "0";
    }
    return inicio + Campo("NossoNumero", NN(t), 11) + Campo("NumeroConta", Conta(t), 7) + "0";
}

void TbeBanco237::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "-" + DAg(t) + "/" + Z(Ced(t), LarguraCedente(t)) + "-" + DCed(t);
    if (Corr(t).isEmpty() && CB(t).NossoNumeroRegraPadrao == 1) {
        nn = Z(Cart(t), 3) + "/" + Z(Copy(NN(t), 1, 4), 4) + "/" + Z(NN(t), 7) + "-" + DV(t);
        cart = Z(Cart(t), 3);
        // Keeps the text the caller passed in when the account has none.
        uso = Uso7SeInformado(t, uso);
    } else if (Corr(t) == QLatin1String("422")) {
        nn = Z(Cart(t), 2) + "/" + Z(AnoAtual(), 2) + Z(NN(t), 8) + Modulo11Safra(NN(t), 9, false) + "-" + DV(t);
        cart = Z(Cart(t), 2);
        uso = Trim(Uso(t)).isEmpty() ? QStringLiteral("CIP130") : Trim(Uso(t));
    } else {
        nn = Z(Cart(t), 2) + "/" + Z(NN(t), 11) + "-" + DV(t);
        cart = Z(Cart(t), 2);
        uso = Uso(t);
    }
    esp = "DM";
}

bool TbeBanco237::GerarRemessa(TbeCobranca*, QStringList&) const { return false; }
bool TbeBanco237::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const { return false; }

} // namespace korvel
