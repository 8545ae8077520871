/*
 * Composes the bank's boleto data and routes its remittance and return files to the CNAB 240 or
 * CNAB 400 routines. A remittance follows the layout set in the collection, whereas a return is
 * recognised by its record length and writes that layout back to the collection. A later
 * remittance from the same collection therefore uses the layout of the last return read.
 */
#include "boleto/beCob104.h"

#include "boleto/beCodigoBarra.h"
#include "boleto/U_Cobranca.h"
#include "boleto/cnab/beCnab240Caixa.h"
#include "boleto/cnab/beCnab400.h"

namespace korvel {

using namespace beRegras;

QString TbeBanco104::GetNomeBanco() const { return QStringLiteral("Caixa Econ. Federal"); }

bool TbeBanco104::GerarRemessa(TbeCobranca* ACobranca, QStringList& Remessa) const
{
    switch (ACobranca->LayoutArquivo) {
    case laCNAB240: return GerarRemessaCNAB240(ACobranca, Remessa);
    case laCNAB400: return GerarRemessaCNAB400(ACobranca, Remessa);
    default: return false;
    }
}

bool TbeBanco104::LerRetorno(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const
{
    // Cleared before the checks, so a return that is refused leaves the collection without titles
    // rather than with the old ones.
    ACobranca->Titulos().Clear();
    if (Retorno.isEmpty())
        throw Exception(QStringLiteral("O retorno está vazio. Não há dados para processar"));
    // Only the first line is measured; the chosen routine receives the rest without a length check
    // here.
    const int tamanho = int(Retorno.first().size());
    if (tamanho == 240) {
        ACobranca->LayoutArquivo = laCNAB240;
        return LerRetornoCNAB240(ACobranca, Retorno);
    }
    if (tamanho == 400) {
        ACobranca->LayoutArquivo = laCNAB400;
        return LerRetornoCNAB400(ACobranca, Retorno);
    }
    // Set before raising, so the collection no longer carries an earlier layout, and GerarRemessa
    // would answer false for it.
    ACobranca->LayoutArquivo = laOutro;
    throw Exception(QStringLiteral("Tamanho de registro inválido: %1").arg(tamanho));
}

bool TbeBanco104::GerarRemessaCNAB240(TbeCobranca* ACobranca, QStringList& Remessa) const
{
    return beCnab240Caixa::GerarRemessa(ACobranca, Remessa);
}

bool TbeBanco104::LerRetornoCNAB240(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const
{
    return beCnab240Caixa::LerRetorno(ACobranca, Retorno);
}

bool TbeBanco104::GerarRemessaCNAB400(TbeCobranca* ACobranca, QStringList& Remessa) const
{
    return beCnab400::GerarRemessaCaixa(ACobranca, Remessa);
}

bool TbeBanco104::LerRetornoCNAB400(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno) const
{
    return beCnab400::LerRetornoCaixa(ACobranca, Retorno);
}

QString TbeBanco104::CalcularDigitoNossoNumero(const TbeTitulo& t) const { return Modulo11(Z(NN(t), 17), 9, false); }

QString TbeBanco104::GetCampoLivreCodigoBarra(const TbeTitulo& t) const
{
    const QString n = Campo("NossoNumero", NN(t), 17);
    // Both branches give 7 positions: the whole code, or 6 digits and the check digit.
    const QString c = t.Cedente->Cedente7posicoes
        ? Campo("CodigoCedente", Ced(t), 7)
        : Campo("CodigoCedente", Ced(t), 6) + Campo("DigitoCodigoCedente", DCed(t), 1);
    // Splits the 17 digits and moves the first two inward: 12345678901234567 becomes 345, 1, 678,
    // 2, 901234567. With the 7 of the beneficiary that makes 24 positions, and the digit over them
    // is the 25th.
    const QString campo = c + Copy(n, 3, 3) + Copy(n, 1, 1) + Copy(n, 6, 3) + Copy(n, 2, 1) + Copy(n, 9, 9);
    return campo + Modulo11(campo, 9, false);
}

// A kind without a case gives an empty text, so the boleto's kind field is left blank.
static QString Especie104(TEspecieDocumento e)
{
    switch (e) {
    case edApoliceSeguro: return "AP";
    case edCheque: return "CH";
    case edDuplicataMercantil: return "DM";
    case edDuplicataMercantialIndicacao: return "DMI";
    case edDuplicataRural: return "DR";
    case edDuplicataServico: return "DS";
    case edDuplicataServicoIndicacao: return "DSI";
    case edFatura: return "FAT";
    case edLetraCambio: return "LC";
    case edMensalidadeEscolar: return "ME";
    case edNotaCreditoComercial: return "NCC";
    case edNotaCreditoExportacao: return "NCE";
    case edNotaCreditoIndustrial: return "NCI";
    case edNotaCreditoRural: return "NCR";
    case edNotaDebito: return "ND";
    case edNotaPromissoria: return "NP";
    case edNotaPromissoriaRural: return "NPR";
    case edNotaSeguro: return "NS";
    case edParcelaConsorcio: return "PC";
    case edRecibo: return "RC";
    case edTriplicataMercantil: return "TM";
    case edTriplicataServico: return "TS";
    default: return QString();
    }
}

void TbeBanco104::FormatarBoleto(const TbeTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp,
                                 QString& uso) const
{
    ag = Z(Ag(t), 4) + "/" + (t.Cedente->Cedente7posicoes ? Z(Ced(t), 7) : Z(Ced(t), 6)) + "-" + DCed(t);
    nn = Z(NN(t), 17) + "-" + DV(t);
    // Filled with blanks on the right, not zeros: "1" prints as "1" and a blank.
    cart = E(Cart(t), 2);
    esp = Especie104(t.EspecieDocumento);
    uso = Trim(Uso(t));
}

} // namespace korvel
