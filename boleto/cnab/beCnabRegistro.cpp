/*
 * Writes and reads the fixed-width records of the bank files. On the writing side a field method
 * claims its columns through Reservar, which insists that they start right after the last ones
 * filled, writes into the pointer it gets back and returns the record so that calls chain; Texto
 * hands the result over once the cursor has reached the declared length. The reading side keeps no
 * cursor: TLeitor cuts its fields out of the line by position, in whatever order they are asked
 * for, and raises a conversion error that names the record and the positions. The free functions
 * at the end compare, check and translate values for the layouts.
 */
#include "boleto/cnab/beCnabRegistro.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "boleto/beBancoClasse.h"
#include "framework/text/U_Utilitarios_Texto.h"

#include <QDate>
#include <cmath>

namespace korvel::beCnab {

namespace {

// The decimal digits of a non-negative number, written from the end of a buffer of 20.
int Digitos(qint64 v, char16_t* fim)
{
    int n = 0;
    // Tested at the end so that zero still gives one digit. The digits end up in fim - n to fim -
    // 1, most significant first; 20 places are enough because the largest qint64 has 19 digits.
    do {
        *--fim = char16_t(u'0' + v % 10);
        v /= 10;
        ++n;
    } while (v > 0);
    return n;
}

// Keeps the last two digits of the value: 7 gives "07" and 105 gives "05".
inline void DoisDigitos(QChar* destino, int v)
{
    destino[0] = QChar(char16_t(u'0' + (v / 10) % 10));
    destino[1] = QChar(char16_t(u'0' + v % 10));
}

} // namespace

// ---- TRegistro ---------------------------------------------------------------------------------

TRegistro::TRegistro(int tamanho, int numeroRegistro) : tamanho_(tamanho), numero_(numeroRegistro), texto_(tamanho, Qt::Uninitialized)
{
}

// Posicionar also comes here for a field that ends before it starts or runs past the record. The
// position reported is the next free one, counted from 1.
void TRegistro::ForaDeOrdem(int de, int ate) const
{
    throw Exception(QStringLiteral("Campo nas posições %1 a %2 fora de ordem no registro %3 (posição atual %4)")
                        .arg(de).arg(ate).arg(numero_).arg(posicao_ + 1));
}

void TRegistro::Acrescentar(int de, int ate, const QString& campo)
{
    // Checked ahead of the width, so that a misplaced field is reported as misplaced even when its
    // text has the wrong size too.
    Posicionar(de, ate);
    if (campo.size() != ate - de + 1)
        throw Exception(QStringLiteral("Campo nas posições %1 a %2 do registro %3 com %4 caracteres")
                            .arg(de).arg(ate).arg(numero_).arg(campo.size()));
    std::copy(campo.constBegin(), campo.constEnd(), Reservar(de, ate));
}

TRegistro& TRegistro::Alfa(int de, int ate, const QString& texto)
{
    // The flag passed to EscreverCampo chooses the side the text keeps: true puts the padding
    // after it, false before it.
    EscreverCampo(Reservar(de, ate), texto, ate - de + 1, true, QLatin1Char(' '));
    return *this;
}

void TRegistro::RecusarNumero(int de, int ate, const QString& nome, const QString& texto) const
{
    throw Exception(QStringLiteral("O campo %1 (\"%2\") tem mais de %3 posições e não cabe no registro %4 do "
                                   "arquivo remessa (posições %5 a %6)")
                        .arg(nome, texto).arg(ate - de + 1).arg(numero_).arg(de).arg(ate));
}

TRegistro& TRegistro::Num(int de, int ate, const QString& nome, const QString& texto)
{
    const int largura = ate - de + 1;
    // The order is checked before the size, and the columns are reserved only after both, so a
    // refused number leaves the cursor where it was.
    Posicionar(de, ate);
    // Cutting a number on the left would register another title, agency or account with the bank.
    if (DigitosSignificativos(texto) > largura)
        RecusarNumero(de, ate, nome, texto);
    EscreverCampo(Reservar(de, ate), texto, largura, false, QLatin1Char('0'));
    return *this;
}

TRegistro& TRegistro::Num(int de, int ate, const QString& nome, qint64 numero)
{
    // Digitos works on values from zero up, so a negative number takes the road of the text
    // overload.
    if (numero < 0)
        return Num(de, ate, nome, QString::number(numero));
    const int largura = ate - de + 1;
    char16_t buffer[20];
    const int n = Digitos(numero, buffer + 20);
    if (n > largura) {
        // Reservar has not run yet at this point; without this call a misplaced field would be
        // reported as a number too large.
        Posicionar(de, ate);
        RecusarNumero(de, ate, nome, QString::number(numero));
    }
    QChar* out = Reservar(de, ate);
    // With 1234 in six positions, n is 4: two zeros are filled first and the four digits are
    // copied behind them, giving "001234".
    std::fill_n(out, largura - n, QLatin1Char('0'));
    std::copy(buffer + 20 - n, buffer + 20, reinterpret_cast<char16_t*>(out + (largura - n)));
    return *this;
}

TRegistro& TRegistro::Valor(int de, int ate, const QString& nome, double valor)
{
    // The amount as the Currency it stands for (four decimals), then to cents with halves to even.
    // Past a Currency's range (or no number at all) the conversion would be undefined.
    if (!std::isfinite(valor) || std::fabs(valor) > 922337203685477.0)
        throw Exception(QStringLiteral("O valor %1 (%2) está fora do intervalo de um valor monetário e não pode ser gravado no registro %3 do "
                                       "arquivo remessa (posições %4 a %5)")
                            .arg(nome, QString::number(valor, 'g', 17)).arg(numero_).arg(de).arg(ate));
    // Going through ten-thousandths lets ties be judged on integers instead of on the binary
    // fraction: 1.015, stored slightly below its value, becomes exactly 10150.
    const qint64 dezMilesimos = std::llround(valor * 10000.0);
    // Tested after the rounding, so -0.00004 becomes zero and is written as zero, while -0.01 is
    // refused.
    if (dezMilesimos < 0)
        throw Exception(QStringLiteral("O valor %1 (%2) é negativo e não pode ser gravado no registro %3 do arquivo "
                                       "remessa (posições %4 a %5)")
                            .arg(nome, QString::number(valor, 'f', 2)).arg(numero_).arg(de).arg(ate));
    qint64 centavos = dezMilesimos / 100;
    const qint64 resto = dezMilesimos % 100;
    // 1.015 gives 101 cents with 50 left over; 101 is odd, so it goes up to 102. 0.125 gives 12
    // with 50 left over and stays at 12. The amount is known to be non-negative here, which the
    // remainder test relies on.
    if (resto > 50 || (resto == 50 && centavos % 2 == 1))
        ++centavos;
    char16_t buffer[20];
    const int n = Digitos(centavos, buffer + 20);
    const int largura = ate - de + 1;
    if (n > largura)
        throw Exception(QStringLiteral("O valor %1 (%2) tem mais de %3 dígitos e não cabe no registro %4 do arquivo "
                                       "remessa (posições %5 a %6)")
                            .arg(nome, QString::number(valor, 'f', 2)).arg(largura).arg(numero_).arg(de).arg(ate));
    QChar* out = Reservar(de, ate);
    std::fill_n(out, largura - n, QLatin1Char('0'));
    std::copy(buffer + 20 - n, buffer + 20, reinterpret_cast<char16_t*>(out + (largura - n)));
    return *this;
}

TRegistro& TRegistro::Data(int de, int ate, TDateTime data)
{
    // The width alone selects the format, so a width other than 6 or 8 is refused before the
    // columns are claimed.
    const int largura = ate - de + 1;
    if (largura != 6 && largura != 8)
        throw Exception(QStringLiteral("Data nas posições %1 a %2 do registro %3 sem formato").arg(de).arg(ate).arg(numero_));
    QChar* out = Reservar(de, ate);
    // An unset date tells the bank there is none; 30/12/1899 would be a date.
    if (DateOf(data) == 0) {
        std::fill_n(out, largura, QLatin1Char('0'));
        return *this;
    }
    int a, m, d;
    DecodeDate(data, a, m, d);
    DoisDigitos(out, d);
    DoisDigitos(out + 2, m);
    // 5 March 2024 is written as "050324" in six positions and as "05032024" in eight, where the
    // century goes out as a pair of its own.
    if (largura == 6) {
        DoisDigitos(out + 4, a % 100);
    } else {
        DoisDigitos(out + 4, (a / 100) % 100);
        DoisDigitos(out + 6, a % 100);
    }
    return *this;
}

TRegistro& TRegistro::Hora(int de, int ate, TDateTime data)
{
    int h, n, s, z;
    DecodeTime(data, h, n, s, z);
    // The time takes exactly six characters. The order is checked first here as well, so a
    // misplaced field gets that message rather than the one about its width.
    if (ate - de + 1 != 6) {
        Posicionar(de, ate);
        throw Exception(QStringLiteral("Campo nas posições %1 a %2 do registro %3 com %4 caracteres").arg(de).arg(ate).arg(numero_).arg(6));
    }
    QChar* out = Reservar(de, ate);
    DoisDigitos(out, h);
    DoisDigitos(out + 2, n);
    // The fraction of a second in z is dropped, not rounded, so a time cannot spill over into the
    // next minute.
    DoisDigitos(out + 4, s);
    return *this;
}

TRegistro& TRegistro::EsquerdaZeros(int de, int ate, const QString& texto)
{
    EscreverCampo(Reservar(de, ate), texto, ate - de + 1, true, QLatin1Char('0'));
    return *this;
}

TRegistro& TRegistro::DireitaBrancos(int de, int ate, const QString& texto)
{
    EscreverCampo(Reservar(de, ate), texto, ate - de + 1, false, QLatin1Char(' '));
    return *this;
}

TRegistro& TRegistro::Brancos(int de, int ate)
{
    std::fill_n(Reservar(de, ate), ate - de + 1, QLatin1Char(' '));
    return *this;
}

TRegistro& TRegistro::Zeros(int de, int ate)
{
    std::fill_n(Reservar(de, ate), ate - de + 1, QLatin1Char('0'));
    return *this;
}

TRegistro& TRegistro::Literal(int de, int ate, const QString& texto)
{
    // Unlike Alfa, which cuts a long text, this refuses a text whose size differs from the field's
    // width.
    Acrescentar(de, ate, texto);
    return *this;
}

QString TRegistro::Texto() const
{
    // The buffer is created uninitialized, so positions that no field has filled hold arbitrary
    // characters; this check keeps an incomplete record from leaving the builder.
    if (posicao_ != tamanho_)
        throw Exception(QStringLiteral("Registro %1 com %2 posições; o layout pede %3")
                            .arg(numero_).arg(posicao_).arg(tamanho_));
    return texto_;
}

void RecusarNumeracao(int tamanho, int registro, int de, int ate, const QString& nome, qint64 valor)
{
    // A throwaway record is filled with blanks up to the number's column, so that Num itself
    // raises the message and its wording exists in one place.
    TRegistro r(tamanho, registro);
    // A number that starts in column 1 needs no filler, and Brancos(1, 0) would be refused as out
    // of order.
    if (de > 1)
        r.Brancos(1, de - 1);
    r.Num(de, ate, nome, valor);
    // Reached when the number does fit its field; the function is declared as not returning, so it
    // has to throw here too.
    throw Exception(QStringLiteral("O registro %1 do arquivo remessa não pode ser numerado").arg(registro));
}

// ---- TLeitor ----------------------------------------------------------------------------------

namespace {

using digitos::CaracteresDaLinha;
using digitos::NumeroDeDigitos;

// True for an empty range. Data therefore compares the width first, or a field beyond the end of
// the line would pass for one left unfilled.
template <class C>
bool TodosIguais(const C* p, qsizetype n, char c)
{
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != C(c))
            return false;
    return true;
}

} // namespace

// The view points into the line's own characters, so it is usable only as long as they are; take
// Texto or Aparado for a copy.
QAnyStringView TLeitor::Vista(int de, int ate, bool aparar) const
{
    // Read in place: a return of a million records converts its numbers without a text per field.
    const auto [inicio, n] = Trecho(de, ate, aparar);
    return linha_.sliced(inicio, n);
}

QString TLeitor::Texto(int de, int ate) const
{
    // Trecho clamps the positions to the line: on a line of 10 characters, positions 8 to 12 give
    // the three that exist.
    const auto [inicio, n] = Trecho(de, ate, false);
    return linha_.Texto(inicio, n);
}

QString TLeitor::Aparado(int de, int ate) const
{
    // Trimming removes blanks and control characters at both ends, so a field of blanks comes back
    // empty.
    const auto [inicio, n] = Trecho(de, ate, true);
    return linha_.Texto(inicio, n);
}

QChar TLeitor::Caractere(int posicao) const
{
    // Outside the line the answer is the null character, which differs from a blank.
    return posicao >= 1 && posicao <= linha_.size() ? linha_.at(posicao - 1) : QChar();
}

void TLeitor::ErroConversao(int de, int ate, const char16_t* oQue) const
{
    throw EConvertError(QStringLiteral("Registro %1, posições %2 a %3: \"%4\" não é %5")
                            .arg(numero_).arg(de).arg(ate).arg(Texto(de, ate), QString::fromUtf16(oQue)));
}

TDateTime TLeitor::Data(int de, int ate) const
{
    const std::pair<qsizetype, qsizetype> trecho = Trecho(de, ate, false);  // named for the lambda below
    const qsizetype inicio = trecho.first, n = trecho.second;
    const int largura = ate - de + 1;
    qint64 d = 0, m = 0, a = 0;
    // 1 a date, 0 a date left unfilled, -1 not a date.
    const int lida = linha_.Visitar([&](auto linha) {
        const auto* p = CaracteresDaLinha(linha) + inicio;
        if (n != largura)
            return -1;
        // This has to precede the digit test: a field of zeros consists of digits and would then
        // be refused as day 0 of month 0.
        if (TodosIguais(p, n, '0') || TodosIguais(p, n, ' '))
            return 0;
        return NumeroDeDigitos(p, 2, d) && NumeroDeDigitos(p + 2, 2, m) && NumeroDeDigitos(p + 4, n - 4, a) ? 1 : -1;
    });
    if (lida == 0)
        return 0;
    if (lida < 0)
        ErroConversao(de, ate, u"uma data válida");
    // 69 becomes 2069 and 70 becomes 1970.
    if (largura == 6)
        a += a > 69 ? 1900 : 2000;
    // Digits alone do not make a date: "310224" gets this far and is refused because February has
    // no day 31.
    if (!QDate::isValid(int(a), int(m), int(d)))
        ErroConversao(de, ate, u"uma data válida");
    return EncodeDate(int(a), int(m), int(d));
}

bool Atribuir(QString& campo, QAnyStringView valor)
{
    if (MesmoTexto(campo, valor))
        return false;
    // toString makes a copy of its own, so the field does not depend on the buffer the line was
    // read from.
    campo = valor.toString();
    return true;
}

bool Atribuir(TTextoTitulo& campo, QAnyStringView valor)
{
    if (campo.Vista() == valor)
        return false;
    campo = valor;
    return true;
}

void ExigirTamanho(qsizetype tamanhoLido, int numeroLinha, int tamanho)
{
    // TLeitor would accept a short line and read the missing positions as empty text, so the
    // length has to be settled before the fields are read.
    if (tamanhoLido != tamanho)
        throw Exception(QStringLiteral("O registro %1 do arquivo retorno tem %2 posições; o layout pede %3")
                            .arg(numeroLinha).arg(tamanhoLido).arg(tamanho));
}

// ---- Shared pieces of the layouts --------------------------------------------------------------

QString CodigoInscricao(TTipoInscricao tipo, const char* fisica, const char* juridica, const char* outro)
{
    switch (tipo) {
    case tiPessoaFisica: return QString::fromLatin1(fisica);
    case tiPessoaJuridica: return QString::fromLatin1(juridica);
    default: return QString::fromLatin1(outro);
    }
}

// The reverse of CodigoInscricao. The whole text is compared, so "1" does not match "01" and the
// codes must be given in the layout's width; an unknown code becomes tiOutro without an error.
TTipoInscricao InscricaoLida(QAnyStringView codigo, const char* fisica, const char* juridica)
{
    if (codigo == QLatin1String(fisica))
        return tiPessoaFisica;
    if (codigo == QLatin1String(juridica))
        return tiPessoaJuridica;
    return tiOutro;
}

QString EnderecoSacado(const TbePessoa& sacado)
{
    const TbeEndereco& e = sacado.Endereco;
    // The two blanks are written even around empty parts: Rua "A", Numero "10" and no Complemento
    // give "A 10" with a blank at the end.
    return e.Rua + QLatin1Char(' ') + e.Numero + QLatin1Char(' ') + e.Complemento;
}

} // namespace korvel::beCnab
