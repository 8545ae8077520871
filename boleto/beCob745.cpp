/*
 * Supplies bank 745's boleto rules, identifying the beneficiary by the agreement code in both the
 * bar code and the printed text.
 */
#include "boleto/beCob745.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco745::GetNomeBanco() const { return QStringLiteral("CITIBANK"); }

QString TbeBanco745::CalcularDigitoNossoNumero(const TbeTitulo& t) const { return Modulo11(Z(NN(t), 11), 9, false); }

QString TbeBanco745::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 1 + 3 + 9 + 11 + 1 = 25.
    return "3" + Campo("Carteira", Cart(t), 3) + Campo("CodigoConvenio", Trim(Conv(t)), 9)
        + Campo("NossoNumero", NN(t), 11) + Campo("DigitoNossoNumero", DV(t), 1);
}

void TbeBanco745::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + Z(Trim(Conv(t)), 9);
    nn = Z(NN(t), 10) + "-" + DV(t);
    // For other kinds esp keeps the value the caller passed in, as cart does in every case.
    if (t.EspecieDocumento == edDuplicataMercantil)
        esp = "DM";
    else if (t.EspecieDocumento == edDuplicataMercantialIndicacao)
        esp = "DMI";
    uso = Trim(Uso(t));
    (void)cart;
}

} // namespace korvel
