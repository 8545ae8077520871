#include "framework/text/U_Utilitarios_Texto.h"

#include "platform/core/settings.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>
#include <cmath>
#include <cstdlib>

namespace korvel {

int StrToInt(const QString& text)
{
    bool ok = false;
    int value = 0;
    const bool plain = !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace();
    if (plain)
        value = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

int DigitoValor(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(c));
    return c.unicode() - '0';
}

namespace U_Utilitarios_Texto {

QString SoNumeros(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

QString RepeteCaractere(QChar caractere, int quantidade)
{
    return quantidade > 0 ? QString(quantidade, caractere) : QString();
}

QString RemoveEspacosDireita(const QString& texto)
{
    int n = texto.size();
    while (n > 0 && texto.at(n - 1) == QLatin1Char(' '))
        --n;
    return texto.left(n);
}

QString RemoveEspacosEsquerda(const QString& texto)
{
    int i = 0;
    while (i < texto.size() && texto.at(i) == QLatin1Char(' '))
        ++i;
    return texto.mid(i);
}

QString RemoveEspacos(const QString& texto)
{
    return RemoveEspacosEsquerda(RemoveEspacosDireita(texto));
}

// The fill count comes from the text as given, before trimming: callers pad texts without blanks.
static QString PreencheEsquerda(const QString& texto, int largura, QChar preenche)
{
    return RepeteCaractere(preenche, largura - int(texto.size())) + RemoveEspacos(texto);
}

QString PreencheEspacosEsquerda(const QString& texto, int largura)
{
    return PreencheEsquerda(texto, largura, QLatin1Char(' '));
}

QString PreencheZerosEsquerda(const QString& texto, int largura)
{
    return PreencheEsquerda(texto, largura, QLatin1Char('0'));
}

QString TrocaCaractere(const QString& texto, QChar antigo, QChar novo)
{
    QString r = texto;
    r.replace(antigo, novo);
    return r;
}

QString ApagaTrecho(const QString& texto, int posicao, int quantidade)
{
    if (posicao < 1 || posicao > texto.size() || quantidade <= 0)
        return texto;
    QString r = texto;
    r.remove(posicao - 1, quantidade);
    return r;
}

static const QHash<QChar, QChar>& TabelaAcentos()
{
    static const QHash<QChar, QChar> tabela = [] {
        QHash<QChar, QChar> t;
        const struct { const char16_t* caracteres; char16_t vira; } grupos[] = {
            {u"\"'£¤©¬±¶¼½¾¿Þ÷þ”†‡", u' '},
            {u"ÀÁÂÃÄÅÆ", u'A'}, {u"¦ªàáâãäåæ", u'a'},
            {u"Ç", u'C'}, {u"¢ç", u'c'}, {u"Ð", u'D'},
            {u"ÈÉÊË", u'E'}, {u"èéêë", u'e'},
            {u"¡ÌÍÎÏ", u'I'}, {u"ìíîï", u'i'},
            {u"Ñ", u'N'}, {u"ñ", u'n'},
            {u"ÒÓÔÕÖØ", u'O'}, {u"§°ºòóôõöø", u'o'},
            {u"ÙÚÛ", u'U'}, {u"µùúû", u'u'},
            {u"ÝŸ", u'Y'}, {u"¥ýÿ", u'y'},
            {u"ß", u'b'}, {u"²", u'2'}, {u"³", u'3'},
            {u"Œ", u'R'}, {u"œŠ", u'S'}, {u"Ž", u'Z'}, {u"ž", u'z'}, {u"ƒ", u'f'},
        };
        for (const auto& g : grupos)
            for (const char16_t* p = g.caracteres; *p; ++p)
                t.insert(QChar(*p), QChar(g.vira));
        return t;
    }();
    return tabela;
}

QString RemoveAcentos(const QString& texto)
{
    const auto& tabela = TabelaAcentos();
    QString r = texto;
    for (QChar& c : r) {
        const auto it = tabela.constFind(c);
        if (it != tabela.constEnd())
            c = *it;
    }
    return r;
}

void SeparaTexto(const QString& texto, const QString& delimitadores, QStringList& partes)
{
    partes.clear();
    QString limpo = texto;
    limpo.remove(QLatin1Char('\r'));
    limpo.remove(QLatin1Char('\n'));
    if (limpo.isEmpty())
        return;
    QString atual;
    for (QChar c : limpo) {
        if (delimitadores.contains(c)) {
            partes << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    partes << atual;
}

QString RetornaNomeMes(int mes)
{
    static const char16_t* const nomes[] = {u"Janeiro", u"Fevereiro", u"Março", u"Abril", u"Maio", u"Junho",
                                            u"Julho", u"Agosto", u"Setembro", u"Outubro", u"Novembro", u"Dezembro"};
    if (mes < 1 || mes > 12)
        return QString();
    return QString::fromUtf16(nomes[mes - 1]);
}

QString FormataNumero15(const QString& texto)
{
    // Read as a number: leading zeros go, every significant digit stays however many there are.
    QString digitos = SoNumeros(texto);
    int i = 0;
    while (i < digitos.size() && digitos.at(i) == QLatin1Char('0'))
        ++i;
    digitos = digitos.mid(i);
    return RepeteCaractere(QLatin1Char('0'), 15 - int(digitos.size())) + digitos;
}

double ConverteTextoNumero(const QString& texto, double padrao)
{
    const FormatSettings& fs = DefaultFormatSettings();
    if (fs.DecimalSeparator != QLatin1Char(','))
        return padrao;
    QString semMilhar = texto;
    semMilhar.remove(QLatin1Char('.'));
    double valor = 0;
    return TryStrToFloat(semMilhar, valor, fs) ? valor : padrao;
}

double ArredondaValor(int casasDecimais, double valor)
{
    // Scaled in extended precision, so a double stored just below a tie (2.675) stays below it;
    // nearbyint rounds under the default mode: to nearest, ties to even.
    const long double potencia = std::pow(10.0L, casasDecimais);
    return double(std::nearbyint(static_cast<long double>(valor) * potencia) / potencia);
}

void DecompoeDataHora(TDataHoraDecomposta& partes, TDateTime dataHora)
{
    int a, m, d, h, n, s, z;
    DecodeDate(dataHora, a, m, d);
    DecodeTime(dataHora, h, n, s, z);
    partes = {std::uint16_t(a), std::uint16_t(m), std::uint16_t(d), std::uint16_t(h),
              std::uint16_t(n), std::uint16_t(s), std::uint16_t(z)};
}

void NvlVariant(const Variant& valor, const Variant& padrao, Variant& resultado)
{
    resultado = valor.IsNull() ? padrao : valor;
}

void IfThenVariant(const Variant& condicao, const Variant& seVerdadeiro, const Variant& seFalso, Variant& resultado)
{
    resultado = condicao.AsBoolean() ? seVerdadeiro : seFalso;
}

static QByteArray UmBytePorCaractere(const QString& texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (QChar c : texto)
        bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

void CalculaSHA1(const QString& texto, TSHA1Digest& digest)
{
    const QByteArray h = QCryptographicHash::hash(UmBytePorCaractere(texto), QCryptographicHash::Sha1);
    for (int i = 0; i < 20; ++i)
        digest[i] = std::uint8_t(h.at(i));
}

void SHA1Hex(const TSHA1Digest& digest, QString& texto)
{
    texto = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest.data()), int(digest.size())).toHex());
}

void CodificaBase64(const QString& texto, QString& resultado)
{
    resultado = QString::fromLatin1(UmBytePorCaractere(texto).toBase64());
}

QString ChaveCodificaTexto()
{
    // A setting of the installation, never built in: every installation that reads another's
    // scrambled keys is given the same text.
    return korvel::RequiredInstallationSetting(QStringLiteral("CHAVE_CODIFICA_TEXTO"));
}

static int LeHexa(const QString& par)
{
    bool ok = false;
    const int v = par.toInt(&ok, 16);
    if (!ok || par.isEmpty())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(par));
    return v;
}

void CodificaTexto(const QString& acao, const QString& texto, const QString& chaveExtra, QString& resultado)
{
    resultado.clear();
    const QString chave = chaveExtra + ChaveCodificaTexto();
    int posChave = 0;
    auto proximaChave = [&]() {
        const int c = chave.at(posChave).unicode();
        posChave = (posChave + 1) % int(chave.size());
        return c;
    };
    auto hexa = [](int v) { return QString::number(v, 16).toUpper().rightJustified(2, QLatin1Char('0')); };

    if (acao == QLatin1String("E")) {
        int b = int(QRandomGenerator::global()->bounded(256));
        resultado = hexa(b);
        for (QChar c : texto) {
            b = ((b + c.unicode()) % 255) ^ proximaChave();
            resultado += hexa(b);
        }
    } else if (acao == QLatin1String("D")) {
        int b = LeHexa(texto.mid(0, 2));
        int pos = 2;
        // A text of the seed pair alone is refused like an empty one: there must be something to read.
        do {
            const int v = LeHexa(texto.mid(pos, 2));
            const int d = v ^ proximaChave();
            resultado += QChar(b < d ? d - b : d - b + 255);
            b = v;
            pos += 2;
        } while (pos < texto.size());
    }
}

} // namespace U_Utilitarios_Texto
} // namespace korvel
