/*
 * Supplies bank 347's boleto rules: a modulo 11 digit for the title number, and a separate modulo
 * 10 digit that ties number, agency and beneficiary together in both the bar code and the printed
 * agency text. Reading a return file is refused.
 */
#include "boleto/beCob347.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco347::GetNomeBanco() const { return QStringLiteral("SUDAMERIS"); }

QString TbeBanco347::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return Modulo11(Z(Cart(t), 2) + Z(NN(t), 6), 9, false);
}

QString TbeBanco347::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    const QString ag = Campo("CodigoAgencia", Ag(t), 4);
    const QString ced = Campo("CodigoCedente", Ced(t), 7);
    const QString nn = Campo("NossoNumero", NN(t), 13);
    // The digit is taken over number, agency, beneficiary, although the field places the number
    // last. Widths 4 + 7 + 1 + 13 make 25.
    return ag + ced + Modulo10(nn + ag + ced) + nn;
}

static QString Especie347(TEspecieDocumento e)
{
    switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return "01";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return "08";
    case edNotaSeguro: return "03";
    case edRecibo: return "05";
    // Other kinds give an empty text, so nothing is printed for them.
    default: return QString();
    }
}

void TbeBanco347::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    // Must keep the order and widths used in the free field, or the printed digit and the bar code
    // would disagree.
    ag = Z(Ag(t), 4) + "." + Z(Ced(t), 7) + "." + Modulo10(Z(NN(t), 13) + Z(Ag(t), 4) + Z(Ced(t), 7));
    nn = Z(NN(t), 13);
    cart = E(Cart(t), 2);
    esp = Especie347(t.EspecieDocumento);
    uso = Trim(Uso(t));
}

bool TbeBanco347::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const
{
    RetornoIndisponivel(CodigoBanco(), QStringLiteral("remessa"));
}

} // namespace korvel
