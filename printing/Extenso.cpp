/*
 * Turns an amount into Portuguese words in three steps. Text rounds the amount to whole centavos
 * and splits it into reais and centavos, inteiro cuts a whole number into groups of three digits
 * and names the scale of each, and grupo spells one group from the word tables. Nothing but the
 * amount is held between calls, so the words are built anew each time they are asked for.
 */
#include "printing/Extenso.h"

#include <QStringList>
#include <cmath>

namespace korvel::printing {

namespace {

const char* const kUnidades[] = {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                                 "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                                 "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
// Entry 1 serves 101 to 199, as grupo handles a plain 100 apart. Entry 0 is not reached: the table
// is read only from 100 up.
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos"};

// 1 to 999.
QString grupo(int n)
{
    if (n == 100)
        return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100)
        partes << QString::fromUtf8(kCentenas[n / 100]);
    const int resto = n % 100;
    // Below 20 each number has a word of its own, so tens and units are split only from 20 up: 234
    // gives "duzentos", "trinta" and "quatro".
    if (resto >= 20) {
        partes << QString::fromUtf8(kDezenas[resto / 10]);
        if (resto % 10)
            partes << QString::fromUtf8(kUnidades[resto % 10]);
    } else if (resto > 0) {
        partes << QString::fromUtf8(kUnidades[resto]);
    }
    return partes.join(QStringLiteral(" e "));
}

// A whole number in words, up to the trillions.
QString inteiro(long long n)
{
    // Zero would leave every group empty, and partes.first() below needs at least one part.
    if (n == 0)
        return QString::fromUtf8(kUnidades[0]);
    struct Escala {
        long long valor;
        const char* singular;
        const char* plural;
    };
    const Escala escalas[] = {{1000000000000LL, "trilhão", "trilhões"},
                              {1000000000LL, "bilhão", "bilhões"},
                              {1000000LL, "milhão", "milhões"},
                              {1000LL, "mil", "mil"},
                              {1LL, "", ""}};
    QStringList partes;
    QList<int> grupos;
    for (const Escala& e : escalas) {
        const int g = int(n / e.valor);
        n %= e.valor;
        if (g == 0)
            continue;
        QString texto;
        if (e.valor == 1000 && g == 1)
            texto = QStringLiteral("mil");
        else if (e.valor == 1)
            texto = grupo(g);
        else
            texto = grupo(g) + QLatin1Char(' ') + QString::fromUtf8(g == 1 ? e.singular : e.plural);
        partes << texto;
        grupos << g;
    }
    // The last group joins with "e" when it is below a hundred or a round hundred.
    QString out = partes.first();
    for (int i = 1; i < partes.size(); ++i) {
        const int g = grupos[i];
        // 1100 gives "mil e cem" and 1050 "mil e cinquenta", but 1234 stays "mil duzentos e trinta
        // e quatro".
        const bool e = i == partes.size() - 1 && (g < 100 || g % 100 == 0);
        out += (e ? QStringLiteral(" e ") : QStringLiteral(" ")) + partes[i];
    }
    return out;
}

} // namespace

QString TExtenso::Text() const
{
    // Rounding once, before the split, lets a fraction carry into the reais: 1.999 becomes 200
    // centavos, so two reais and no centavos. The sign is dropped.
    const long long centavosTotal = std::llround(std::fabs(value_) * 100.0);
    const long long reais = centavosTotal / 100;
    const int centavos = int(centavosTotal % 100);
    QString texto;
    if (reais > 0) {
        texto = inteiro(reais);
        // "um milhão de reais", "dois bilhões de reais"
        if (reais >= 1000000 && reais % 1000000 == 0)
            texto += QStringLiteral(" de");
        texto += reais == 1 ? QStringLiteral(" real") : QStringLiteral(" reais");
    }
    if (centavos > 0) {
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        texto += inteiro(centavos) + (centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    if (texto.isEmpty())
        texto = QStringLiteral("zero reais");
    return texto;
}

} // namespace korvel::printing
