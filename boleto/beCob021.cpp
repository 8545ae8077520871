/*
 * Composes a two-digit check for the our-number, a free field that carries its own pair of check
 * digits, and the printed texts.
 */
#include "boleto/beCob021.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco021::GetNomeBanco() const { return QStringLiteral("BANESTES"); }

QString TbeBanco021::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    // The second digit also covers the first, so the order of the two steps matters.
    const QString d1 = Modulo11(Z(NN(t), 8), 9, false);
    return d1 + Modulo11(Z(NN(t), 8) + d1, 10, false);
}

// The ASBACE key: 23 digits and two check digits; a second remainder of 1 moves the first digit on.
QString TbeBanco021::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // Account and digit are joined before the cut to 11, so a longer text loses its end instead of
    // being refused.
    const QString k = Campo("NossoNumero", NN(t), 8) + Z(Copy(Conta(t) + DConta(t), 1, 11), 11) + "4" + "021";
    int d1 = Modulo10(k).toInt();
    int r = Modulo11(k + QString::number(d1), 7, true).toInt();
    while (r == 1) {
        d1 = (d1 + 1) % 10;
        r = Modulo11(k + QString::number(d1), 7, true).toInt();
    }
    // Remainder 1 would give 10 here, which is why the loop above excludes it; 4 gives 7.
    const int d2 = r == 0 ? 0 : 11 - r;
    return k + QString::number(d1) + QString::number(d2);
}

void TbeBanco021::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + Z(Ced(t), 11) + "-" + DCed(t);
    nn = Z(NN(t), 8) + "-" + DV(t);
    cart = Z(Cart(t), 2);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
