/*
 * Composes the bank's check digit, free field and printed texts for an our-number of 7 or 12
 * digits, chosen by the length of the stored text.
 */
#include "boleto/beCob033.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco033::GetNomeBanco() const { return QStringLiteral("Santander"); }

// Leading zeros count: "00000001" has eight characters and takes the 12-digit form.
static bool NossoNumeroLongo(const TbeTitulo& t) { return NN(t).size() > 7; }
static QString NN12(const TbeTitulo& t) { return NossoNumeroLongo(t) ? Z(NN(t), 12) : Z(NN(t), 7); }

QString TbeBanco033::CalcularDigitoNossoNumero(const TbeTitulo& t) const { return Modulo11(NN12(t), 9, false); }

QString TbeBanco033::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    const QString inicio = "9" + Campo("CodigoCedente", Ced(t), 7);
    const QString fim = DV(t) + "0" + Campo("Carteira", Cart(t), 3);
    if (NossoNumeroLongo(t))
        return inicio + Campo("NossoNumero", NN(t), 12) + fim;
    // Five zeros and 7 digits fill the same 12 positions as the long form, keeping the total at
    // 25.
    return inicio + "00000" + Campo("NossoNumero", NN(t), 7) + fim;
}

void TbeBanco033::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + (Ced(t).size() > 7 ? Z(Ced(t), 9) : Z(Ced(t), 7));
    nn = NN12(t) + "-" + DV(t);
    cart = Z(Cart(t), 3);
    esp = "DM";
    uso = Trim(Uso(t));
}

} // namespace korvel
