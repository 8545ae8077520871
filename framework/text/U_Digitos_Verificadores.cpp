#include "framework/text/U_Digitos_Verificadores.h"

namespace korvel::U_Digitos_Verificadores {

using U_Utilitarios_Texto::PreencheZerosEsquerda;

QString CalculaModulo11(const QString& digitos, int pesoMaximo, bool bruto)
{
    int soma = 0;
    int peso = 2;
    for (int i = int(digitos.size()) - 1; i >= 0; --i) {
        soma += DigitoValor(digitos.at(i)) * peso;
        peso = peso >= pesoMaximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    if (bruto)
        return QString::number(resto);
    return resto <= 1 ? QStringLiteral("0") : QString::number(11 - resto);
}

void CalculaDVModulo11Peso7(const QString& numero, QString& digito)
{
    static const int pesos[7] = {2, 7, 6, 5, 4, 3, 2};
    const QString n = PreencheZerosEsquerda(numero, 7);
    int soma = 0;
    for (int i = 0; i < 7 && i < n.size(); ++i)
        soma += DigitoValor(n.at(i)) * pesos[i];
    const int resto = soma % 11;
    digito = QString::number(resto <= 1 ? 0 : 11 - resto);
}

int CalculaDigitoVerificador(const QString& digitos, int modulo)
{
    int soma = 0;
    int peso = 2;
    for (int i = int(digitos.size()) - 1; i >= 0; --i) {
        const QChar c = digitos.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        const int produto = (c.unicode() - '0') * peso;
        if (modulo == 10) {
            soma += produto / 10 + produto % 10;
            peso = peso == 2 ? 1 : 2;
        } else {
            soma += produto;
            peso = peso >= 9 ? 2 : peso + 1;
        }
    }
    if (soma < 1)
        return 0;
    if (modulo != 10 && modulo != 11)
        return 0;
    const int resto = soma % modulo;
    if (resto == 0)
        return 0;
    if (modulo == 10)
        return 10 - resto;
    return resto == 1 ? 0 : 11 - resto;
}

// Digit at a 1-based position; past the end counts as 0.
static int DigitoNaPosicao(const QString& texto, int posicao)
{
    return posicao <= texto.size() ? DigitoValor(texto.at(posicao - 1)) : 0;
}

bool ValidaDVCodigoBarras(const QString& codigoBarras)
{
    int soma = 0;
    int peso = 2;
    for (int pos = 44; pos >= 1; --pos) {
        if (pos == 5)
            continue;
        soma += DigitoNaPosicao(codigoBarras, pos) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    const int dv = (resto == 0 || resto == 1 || resto == 10) ? 1 : 11 - resto;
    return DigitoNaPosicao(codigoBarras, 5) == dv;
}

// Modulo 10 of positions de..ate, the rightmost weighted 2.
static int DVCampoLinha(const QString& linha, int de, int ate)
{
    int soma = 0;
    int peso = 2;
    for (int pos = ate; pos >= de; --pos) {
        const int produto = DigitoNaPosicao(linha, pos) * peso;
        soma += produto > 9 ? produto / 10 + produto % 10 : produto;
        peso = peso == 2 ? 1 : 2;
    }
    return soma % 10 == 0 ? 0 : (soma / 10 + 1) * 10 - soma;
}

bool ValidaLinhaDigitavel(const QString& linhaDigitavel)
{
    const QString& l = linhaDigitavel;
    return DVCampoLinha(l, 1, 9) == DigitoNaPosicao(l, 10)
        && DVCampoLinha(l, 11, 20) == DigitoNaPosicao(l, 21)
        && DVCampoLinha(l, 22, 31) == DigitoNaPosicao(l, 32);
}

QString ValidaChaveAcesso(const QString& chaveAcesso, int codigoEstado, const QString& cnpjCpfEmitente,
                          const QString& cnpjCpfAlternativo, int numero, int serie, int modelo,
                          TDateTime dataEmissao, QString& mensagens)
{
    const QString quebra = QStringLiteral("\n");
    mensagens.clear();
    const QString& k = chaveAcesso;
    if (k.size() != 44) {
        mensagens = QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + quebra;
        return mensagens;
    }
    if (CalculaModulo11(k.left(43), 9, false) != k.mid(43, 1)) {
        mensagens = QStringLiteral("Chave de Acesso Inválida!") + quebra;
        return mensagens;
    }
    if (cnpjCpfEmitente.isEmpty())
        return mensagens;

    auto campo = [&](int de, int tamanho) { return StrToInt(k.mid(de - 1, tamanho)); };
    int ano, mes, dia;
    DecodeDate(dataEmissao, ano, mes, dia);

    QString falhas;
    if (campo(1, 2) != codigoEstado)
        falhas += QStringLiteral("   Estado inválido") + quebra;
    if (campo(5, 2) != mes)
        falhas += QStringLiteral("   Mês Inválido") + quebra;
    if (campo(3, 2) != ano % 100)
        falhas += QStringLiteral("   Ano Inválido") + quebra;

    const QString cnpjChave = k.mid(6, 14);
    bool serieOk = false;
    const int serieChave = k.mid(22, 3).toInt(&serieOk);
    const bool serieAvulsa = serieOk && serieChave >= 890 && serieChave <= 899;
    if (cnpjChave != PreencheZerosEsquerda(cnpjCpfEmitente, 14) && !cnpjCpfAlternativo.isEmpty()
        && cnpjChave != PreencheZerosEsquerda(cnpjCpfAlternativo, 14) && !serieAvulsa)
        falhas += QStringLiteral("   CNPJ/CPF inválido") + quebra;

    if (campo(21, 2) != modelo)
        falhas += QStringLiteral("   Modelo inválido") + quebra;
    if (campo(23, 3) != serie)
        falhas += QStringLiteral("   Série inválida") + quebra;
    if (campo(26, 9) != numero)
        falhas += QStringLiteral("   Número inválido") + quebra;

    if (!falhas.isEmpty())
        mensagens = QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") + quebra
            + falhas + QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");
    return mensagens;
}

} // namespace korvel::U_Digitos_Verificadores
