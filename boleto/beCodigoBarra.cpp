/*
 * Computes check digits and the due-date factor, and turns a finished bar code into its typed line
 * and picture. The modulo 11 variants share one weighted sum and differ in how they turn the
 * remainder into a digit. For the picture, CodificarI25 produces the element string and Imagem
 * draws it; both it and LinhaDigitavel read Codigo, which must be filled first.
 */
#include "boleto/beCodigoBarra.h"

#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"

namespace korvel {

static int SomaModulo11(const QString& digitos, int pesoMaximo)
{
    int soma = 0;
    int peso = 2;
    for (int i = int(digitos.size()) - 1; i >= 0; --i) {
        soma += DigitoValor(digitos.at(i)) * peso;
        // Starting from the rightmost digit, weights go 2, 3 and so on to pesoMaximo, then restart
        // at 2.
        peso = peso >= pesoMaximo ? 2 : peso + 1;
    }
    return soma;
}

QString Modulo10(const QString& digitos)
{
    int soma = 0;
    int peso = 2;
    for (int i = int(digitos.size()) - 1; i >= 0; --i) {
        const int produto = DigitoValor(digitos.at(i)) * peso;
        // A product is at most 18, so adding its tens and units is enough. "125" gives 1 + 2 + 2 =
        // 5, digit 5.
        soma += produto / 10 + produto % 10;
        peso = peso == 2 ? 1 : 2;
    }
    const int r = 10 - soma % 10;
    // A sum ending in 0, including that of an empty text, gives 0 rather than 10.
    return QString::number(r == 10 ? 0 : r);
}

QString Modulo11(const QString& digitos, int pesoMaximo, bool bruto)
{
    const int r = SomaModulo11(digitos, pesoMaximo) % 11;
    if (bruto)
        return QString::number(r);
    // "123" with weights up to 9 sums to 16, remainder 5, digit 6. Remainders 0 and 1 would give
    // 11 and 10, hence the 0.
    return QString::number(r <= 1 ? 0 : 11 - r);
}

QString Modulo11Safra(const QString& digitos, int pesoMaximo, bool bruto)
{
    const int r = SomaModulo11(digitos, pesoMaximo) % 11;
    if (bruto)
        return QString::number(r);
    return QString::number(r == 0 ? 1 : r == 1 ? 0 : 11 - r);
}

QString Modulo10Rural(const QString& digitos)
{
    static const char pesos[] = "019731973197319731973";
    int soma = 0;
    // Weights are tied to positions from the left, and digits after the 21st are ignored. The
    // result is the plain remainder; the caller takes the complement.
    for (int i = 0; i < digitos.size() && i < 21; ++i)
        soma += DigitoValor(digitos.at(i)) * (pesos[i] - '0');
    return QString::number(soma % 10);
}

QString CalcularFatorVencimento(TDateTime dataVencimento)
{
    const TDateTime base = EncodeDate(1997, 10, 7);
    const qint64 dias = qint64(DateOf(dataVencimento) - base);
    if (dias < 0)
        throw Exception(QStringLiteral("Data de vencimento \"%1\" inválida para o código de barras: "
                                       "o fator de vencimento começa em 07/10/1997")
                            .arg(ToQDate(dataVencimento).toString(QStringLiteral("dd/MM/yyyy"))));
    // From day 10000 the factor cycles through 1000 to 9999: day 10000 gives 1000, 18999 gives
    // 9999 and 19000 gives 1000 again. Early dates give fewer than four digits, as no padding is
    // added.
    const qint64 fator = dias <= 9999 ? dias : 1000 + (dias - 10000) % 9000;
    return QString::number(fator);
}

QString TbeCobCodBar::LinhaDigitavel() const
{
    const QString& c = Codigo;
    // The free field starts at index 19 and is split 5 + 10 + 10 over three groups, each closed by
    // its own modulo 10 digit. Index 4 and the 14 digits after it follow without one. The length
    // of Codigo is not checked here.
    const QString c1 = c.mid(0, 4) + c.mid(19, 5);
    const QString g1 = c1 + Modulo10(c1);
    const QString g2 = c.mid(24, 10) + Modulo10(c.mid(24, 10));
    const QString g3 = c.mid(34, 10) + Modulo10(c.mid(34, 10));
    const QChar ponto = QLatin1Char('.');
    return g1.left(5) + ponto + g1.mid(5) + QLatin1Char(' ') + g2.left(5) + ponto + g2.mid(5) + QLatin1Char(' ')
        + g3.left(5) + ponto + g3.mid(5) + QLatin1Char(' ') + c.mid(4, 1) + QLatin1Char(' ') + c.mid(5, 14);
}

QString TbeCobCodBar::CodificarI25() const
{
    static const char* const padroes[10] = {"00110", "10001", "01001", "11000", "00101",
                                            "10100", "01100", "00011", "10010", "01010"};
    QString padrao;
    for (QChar ch : Codigo) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return QStringLiteral("Erro");
        padrao += QLatin1String(padroes[ch.unicode() - '0']);
    }
    // Digits are encoded in pairs, so an odd count gets a leading 0.
    if (Codigo.size() % 2 == 1)
        padrao.prepend(QLatin1String(padroes[0]));
    QString resultado = QStringLiteral("0000");
    for (int i = 0; i + 10 <= padrao.size(); i += 10)
        for (int k = 0; k < 5; ++k) {
            // For "12", patterns 10001 and 01001 interleave to 1001000011.
            resultado += padrao.at(i + k);       // first digit of the pair as bars
            resultado += padrao.at(i + 5 + k);   // second as spaces
        }
    return resultado + QStringLiteral("100");
}

QImage TbeCobCodBar::Imagem() const
{
    const QString elementos = CodificarI25();
    if (elementos == QLatin1String("Erro"))
        return QImage();   // no element to draw: a picture of width 0
    int largura = 0;
    // These widths must match those in the drawing loop, or pixels would fall outside the image. A
    // 44-digit code takes 4 + 44 * 9 + 5 = 405 pixels.
    for (QChar e : elementos)
        largura += e == QLatin1Char('1') ? 3 : 1;
    QImage imagem(largura, 50, QImage::Format_RGB32);
    int x = 0;
    for (int i = 0; i < elementos.size(); ++i) {
        // Even positions are bars. The start has four elements and each pair ten, so the stop also
        // begins with a bar.
        const QRgb cor = i % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        const int n = elementos.at(i) == QLatin1Char('1') ? 3 : 1;
        for (int k = 0; k < n; ++k, ++x)
            for (int y = 0; y < 50; ++y)
                imagem.setPixel(x, y, cor);
    }
    return imagem;
}

} // namespace korvel
