/*
 * Composes the bank's check digit, free field and printed texts; the file operations only answer
 * false. The check digit may be the letter P, which reaches the printed number but not the free
 * field.
 */
#include "boleto/beCob094.h"

#include "boleto/beCodigoBarra.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco094::GetNomeBanco() const { return QStringLiteral("Banco FINAXIS"); }

QString TbeBanco094::CalcularDigitoNossoNumero(const TbeTitulo& t) const
{
    return MapeamentoP(Modulo11(Z(Cart(t), 2) + Z(NN(t), 10), 7, true).toInt());
}

QString TbeBanco094::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    // 12 + 10 + 2 + 1 = 25 positions.
    return Campo("CodigoCedente", Ced(t), 12) + Campo("NossoNumero", NN(t), 10) + Campo("Carteira", Cart(t), 2) + "3";
}

void TbeBanco094::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "-" + DAg(t) + "/" + Z(Ced(t), LarguraCedente(t)) + "-" + DCed(t);
    nn = Z(Copy(NN(t), 1, 10), 10) + "-" + DV(t);
    cart = Z(Cart(t), 2);
    esp = "DM";
    uso = Uso7SeInformado(t, uso);
}

// Answers false where the base class would raise, so the caller must test the result.
bool TbeBanco094::GerarRemessa(TbeCobranca*, QStringList&) const { return false; }
bool TbeBanco094::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const { return false; }

} // namespace korvel
