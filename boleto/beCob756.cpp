/*
 * Supplies bank 756's boleto rules, with a check digit that uses its own repeating weights instead
 * of the shared modulo routines. The beneficiary code is stripped of leading zeros before it is
 * narrowed to 6 positions. The file methods return false and do nothing.
 */
#include "boleto/beCob756.h"

#include "boleto/beCodigoBarra.h"
#include "framework/text/U_Utilitarios_Texto.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco756::GetNomeBanco() const { return QStringLiteral("SICOOB"); }

// The text from its first digit 1 to 9 or hyphen; empty when there is none.
static QString RemoverZerosEsquerda(const QString& texto)
{
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        // Other characters, such as letters or spaces, are skipped along with the zeros: "00120"
        // gives "120" and "000" gives an empty text.
        if ((c >= QLatin1Char('1') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            return texto.mid(i);
    }
    return QString();
}

QString TbeBanco756::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    static const int pesos[4] = {3, 1, 9, 7};
    const QString base = Z(Ag(t), 4) + Z(Ced(t), 9) + Z(DCed(t), 1) + Z(NN(t), 7);
    int soma = 0;
    // Weights run from the left, so the widths 4 + 9 + 1 + 7 must stay fixed or later digits would
    // change weight. If the last digit, 5, is the only nonzero one, it has index 20 and weight 3:
    // 15 % 11 = 4, giving 7.
    for (int i = 0; i < base.size(); ++i)
        soma += DigitoValor(base.at(i)) * pesos[i % 4];
    const int r = soma % 11;
    return QString::number(r <= 1 ? 0 : 11 - r);
}

QString TbeBanco756::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 1 + 4 + 2 + 6 + 1 + 7 + 1 + 3 = 25, with the carteira placed twice at different widths.
    return Campo("Carteira", Cart(t), 1) + Campo("CodigoAgencia", Ag(t), 4) + Campo("Carteira", Cart(t), 2)
        + Campo("CodigoCedente", RemoverZerosEsquerda(Ced(t)), 6) + Campo("DigitoCodigoCedente", DCed(t), 1)
        + Campo("NossoNumero", NN(t), 7) + Campo("DigitoNossoNumero", DV(t), 1)
        + CampoEsquerda0("Parcela", t.Remessa->Parcela, 3);
}

void TbeBanco756::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + Z(RemoverZerosEsquerda(Ced(t)), 6) + DCed(t);
    nn = Z(NN(t), 7);
    if (CB(t).ImprimirDigitoBoleto == 1)
        nn += "-" + DV(t);
    cart = Z(Cart(t), 1);
    esp = "DM";
    uso = Trim(Uso(t));
}

bool TbeBanco756::GerarRemessa(TbeCobranca*, QStringList&) const { return false; }
bool TbeBanco756::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const { return false; }

} // namespace korvel
