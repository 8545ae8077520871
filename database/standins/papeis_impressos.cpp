// Stand-ins of what the paper invoices and the VAT-retention receipts of the Spanish-speaking
// plants read in the database: the amount in Spanish and in English words, each with the name of
// the currency and the cents as a fraction of 100, and the titles a retention receipt covers.
#include "database/standins/standins.h"

#include <QStringList>

#include <cmath>

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// Spanish words of 1..999; "uno" stays whole here, the caller shortens it before a noun.
QString espanholCentena(int n)
{
    static const char* const unidades[] = {"", "UNO", "DOS", "TRES", "CUATRO", "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE",
                                           "DIEZ", "ONCE", "DOCE", "TRECE", "CATORCE", "QUINCE", "DIECISÉIS", "DIECISIETE", "DIECIOCHO",
                                           "DIECINUEVE", "VEINTE", "VEINTIUNO", "VEINTIDÓS", "VEINTITRÉS", "VEINTICUATRO", "VEINTICINCO",
                                           "VEINTISÉIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
    static const char* const dezenas[] = {"", "", "", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
    static const char* const centenas[] = {"", "CIENTO", "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS", "QUINIENTOS", "SEISCIENTOS",
                                           "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};
    if (n == 100)
        return QStringLiteral("CIEN");
    QStringList partes;
    if (n >= 100)
        partes << QString::fromUtf8(centenas[n / 100]);
    const int resto = n % 100;
    if (resto > 0 && resto < 30)
        partes << QString::fromUtf8(unidades[resto]);
    else if (resto >= 30)
        partes << QString::fromUtf8(dezenas[resto / 10]) + (resto % 10 ? QStringLiteral(" Y ") + QString::fromUtf8(unidades[resto % 10]) : QString());
    return partes.join(QLatin1Char(' '));
}

// Before a noun ("mil", "millones", the currency) "uno" loses its last letter.
QString apocope(QString t)
{
    if (t.endsWith(QStringLiteral("VEINTIUNO")))
        return t.left(t.size() - 9) + QStringLiteral("VEINTIÚN");
    if (t.endsWith(QStringLiteral("UNO")))
        t.chop(1);
    return t;
}

QString espanhol(qint64 n)
{
    if (n == 0)
        return QStringLiteral("CERO");
    QStringList partes;
    const qint64 milhoes = n / 1000000, milhares = (n / 1000) % 1000, resto = n % 1000;
    if (milhoes > 0)
        partes << (milhoes == 1 ? QStringLiteral("UN MILLÓN") : apocope(espanhol(milhoes)) + QStringLiteral(" MILLONES"));
    if (milhares > 0)
        partes << (milhares == 1 ? QStringLiteral("MIL") : apocope(espanholCentena(int(milhares))) + QStringLiteral(" MIL"));
    if (resto > 0)
        partes << espanholCentena(int(resto));
    return partes.join(QLatin1Char(' '));
}

QString inglesCentena(int n)
{
    static const char* const unidades[] = {"", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN",
                                           "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static const char* const dezenas[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
    QStringList partes;
    if (n >= 100)
        partes << QString::fromLatin1(unidades[n / 100]) + QStringLiteral(" HUNDRED");
    const int resto = n % 100;
    if (resto > 0 && resto < 20)
        partes << QString::fromLatin1(unidades[resto]);
    else if (resto >= 20)
        partes << QString::fromLatin1(dezenas[resto / 10]) + (resto % 10 ? QStringLiteral("-") + QString::fromLatin1(unidades[resto % 10]) : QString());
    return partes.join(QLatin1Char(' '));
}

QString ingles(qint64 n)
{
    if (n == 0)
        return QStringLiteral("ZERO");
    QStringList partes;
    const qint64 milhoes = n / 1000000, milhares = (n / 1000) % 1000, resto = n % 1000;
    if (milhoes > 0)
        partes << ingles(milhoes) + QStringLiteral(" MILLION");
    if (milhares > 0)
        partes << inglesCentena(int(milhares)) + QStringLiteral(" THOUSAND");
    if (resto > 0)
        partes << inglesCentena(int(resto));
    return partes.join(QLatin1Char(' '));
}

// The amount's words, the currency of the index (upper case) and the cents over 100.
Variant porExtenso(Session& session, const std::vector<Variant>& args, QString (*palavras)(qint64), bool espanholFrase)
{
    const Variant valor = argumento(args, 0);
    if (valor.IsNull())
        return Variant();
    const qint64 centavos = qint64(std::llround(std::fabs(valor.AsFloat()) * 100.0));
    const Variant moeda = session.selectValue(QStringLiteral("SELECT DESCRICAO FROM KORVEL_FIN.INDICE WHERE CODIGO_INDICE = :I"),
                                              Binds{{QStringLiteral("I"), argumento(args, 1)}});
    QString texto = palavras(centavos / 100);
    if (espanholFrase)
        texto = apocope(texto);
    if (!moeda.IsNull() && !moeda.AsString().trimmed().isEmpty())
        texto += QLatin1Char(' ') + moeda.AsString().trimmed().toUpper();
    if (centavos % 100)
        texto += (espanholFrase ? QStringLiteral(" CON ") : QStringLiteral(" AND ")) + QStringLiteral("%1/100").arg(centavos % 100, 2, 10, QLatin1Char('0'));
    return texto;
}

Variant extensoEspanhol(Session& s, const std::vector<Variant>& args) { return porExtenso(s, args, espanhol, true); }
Variant extensoIngles(Session& s, const std::vector<Variant>& args) { return porExtenso(s, args, ingles, false); }

// The numbers of the payable titles a retention receipt covers, in their order, joined by ", ".
Variant titulosComprovante(Session& session, const std::vector<Variant>& args)
{
    QStringList numeros;
    for (const auto& l : linhas(session,
                                QStringLiteral("SELECT T.NUMERO_TITULO FROM KORVEL_FIS.COMPROVANTE_RETENCAO_IVA_TITULO CT, KORVEL_FIN.TITULO_PAGAR T"
                                               " WHERE CT.ID_RELACIONAMENTO_RETENCAO_IVA = :ID AND T.SEQUENCIAL_TITULO_PAGAR = CT.SEQUENCIAL_TITULO_PAGAR"
                                               " ORDER BY T.NUMERO_TITULO"),
                                Binds{{QStringLiteral("ID"), argumento(args, 0)}}))
        numeros << l.at(0).AsString();
    return numeros.isEmpty() ? Variant() : Variant(numeros.join(QStringLiteral(", ")));
}

} // namespace

void registerPapeisImpressos(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addFunction(registry, QStringLiteral("KORVEL.EXTENSO_ESPANHOL"), extensoEspanhol, ColumnType::Text, 2);
    addFunction(registry, QStringLiteral("KORVEL.EXTENSO_INGLES"), extensoIngles, ColumnType::Text, 2);
    addFunction(registry, QStringLiteral("KORVEL_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE"), titulosComprovante,
                ColumnType::Text, 1);
}

} // namespace korvel::database::standins
