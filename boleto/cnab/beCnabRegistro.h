#pragma once
// Fixed-length records of the bank files: a builder that lays fields left to right at the positions
// of the layout tables, and a reader that takes them back by position with strict conversions.
#include "boleto/beLinhasRetorno.h"
#include "boleto/beTitulo.h"
#include "boleto/cnab/beCnabDigitos.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

namespace korvel::beCnab {

// One record being written. Every field names its first and last position, so a layout written from
// its table cannot drift: a field that does not start where the previous one ended is a defect.
class TRegistro {
public:
    TRegistro(int tamanho, int numeroRegistro);

    // Text upper-cased and cleaned to the files' character set, blanks on the right, cut to the width.
    TRegistro& Alfa(int de, int ate, const QString& texto);
    // Digits right-justified with zeros; refused when its significant characters do not fit.
    TRegistro& Num(int de, int ate, const QString& nome, const QString& texto);
    TRegistro& Num(int de, int ate, const QString& nome, qint64 numero);
    // Amount in cents, zeros on the left; refused when negative or when it does not fit.
    TRegistro& Valor(int de, int ate, const QString& nome, double valor);
    // ddmmyy (6 positions) or ddmmyyyy (8); an unset date (0) is all zeros.
    TRegistro& Data(int de, int ate, TDateTime data);
    // hhmmss of the time of day.
    TRegistro& Hora(int de, int ate, TDateTime data);
    // Left-justified with zeros on the right (postal codes).
    TRegistro& EsquerdaZeros(int de, int ate, const QString& texto);
    // Right-justified with blanks on the left (state codes).
    TRegistro& DireitaBrancos(int de, int ate, const QString& texto);
    TRegistro& Brancos(int de, int ate);
    TRegistro& Zeros(int de, int ate);
    // A literal of exactly the field's width, written unchanged.
    TRegistro& Literal(int de, int ate, const QString& texto);

    // The finished record; it must have exactly the layout's length.
    QString Texto() const;

private:
    // Every field is laid where the previous one ended; the check runs for each field, so it is inline.
    void Posicionar(int de, int ate) const
    {
        if (de != posicao_ + 1 || ate < de || ate > tamanho_)
            ForaDeOrdem(de, ate);
    }
    [[noreturn]] void ForaDeOrdem(int de, int ate) const;
    // The field's positions, appended to the record for the caller to fill.
    QChar* Reservar(int de, int ate)
    {
        Posicionar(de, ate);
        QChar* out = texto_.data() + posicao_;
        posicao_ += ate - de + 1;
        return out;
    }
    void Acrescentar(int de, int ate, const QString& campo);
    [[noreturn]] void RecusarNumero(int de, int ate, const QString& nome, const QString& texto) const;

    int tamanho_;
    int numero_;
    int posicao_ = 0;  // positions filled so far
    QString texto_;    // the whole record, filled left to right
};

// Refuses a whole file before any record is written: the message is the one the first record past
// the layout's numbering would raise (`valor` at positions de..ate of record `registro`).
[[noreturn]] void RecusarNumeracao(int tamanho, int registro, int de, int ate, const QString& nome, qint64 valor);

// The fields of one record being read. Positions beyond the end of the line read as empty text.
class TLeitor {
public:
    TLeitor(TVistaLinha linha, int numeroLinha) : linha_(linha), numero_(numeroLinha) {}

    // The characters at the positions, unchanged.
    QString Texto(int de, int ate) const;
    QString Aparado(int de, int ate) const;
    QChar Caractere(int posicao) const;
    // Digits only (after trimming when asked); anything else is the platform's conversion error.
    int Inteiro(int de, int ate, bool aparar = false) const;
    // Whole cents divided by 100.
    double Valor(int de, int ate, bool aparar = false) const;
    // ddmmyy (two-digit year: above 69 is 19yy, otherwise 20yy) or ddmmyyyy; all zeros or all blanks
    // is a date the bank did not fill and reads as 0.
    TDateTime Data(int de, int ate) const;

    int Numero() const { return numero_; }

    // The characters at the positions, in place (trimmed when asked).
    QAnyStringView Vista(int de, int ate, bool aparar = false) const;

private:
    // Out of the way of the fields that read well: the message is made only when one does not.
    [[noreturn, gnu::cold, gnu::noinline]] void ErroConversao(int de, int ate, const char16_t* oQue) const;
    // Where the field starts in the line and how many of its characters the line holds.
    std::pair<qsizetype, qsizetype> Trecho(int de, int ate, bool aparar) const;
    bool Digitos(int de, int ate, bool aparar, qint64& v) const;

    TVistaLinha linha_;
    int numero_;
};

// Read where they are used: a record's several amounts then overlap their work.
[[gnu::always_inline]] inline std::pair<qsizetype, qsizetype> TLeitor::Trecho(int de, int ate, bool aparar) const
{
    const qsizetype tamanho = linha_.size();
    qsizetype inicio = std::clamp<qsizetype>(de - 1, 0, tamanho);
    qsizetype fim = std::clamp<qsizetype>(ate, inicio, tamanho);
    if (aparar) {
        while (inicio < fim && linha_.at(inicio).unicode() <= ' ')
            ++inicio;
        while (fim > inicio && linha_.at(fim - 1).unicode() <= ' ')
            --fim;
    }
    return {inicio, fim - inicio};
}

// The field's digits as one number; false where a character is not a digit.
inline bool TLeitor::Digitos(int de, int ate, bool aparar, qint64& v) const
{
    // Plain names rather than a structured binding: the lambda below takes them, which not every
    // compiler this tree is built with allows of bindings.
    const std::pair<qsizetype, qsizetype> trecho = Trecho(de, ate, aparar);
    const qsizetype inicio = trecho.first, n = trecho.second;
    return linha_.Visitar(
        [&](auto linha) { return digitos::NumeroDeDigitos(digitos::CaracteresDaLinha(linha) + inicio, n, v); });
}

inline int TLeitor::Inteiro(int de, int ate, bool aparar) const
{
    qint64 v = 0;
    if (!Digitos(de, ate, aparar, v) || v > std::numeric_limits<int>::max())
        ErroConversao(de, ate, u"um número válido");
    return int(v);
}

inline double TLeitor::Valor(int de, int ate, bool aparar) const
{
    qint64 centavos = 0;
    if (!Digitos(de, ate, aparar, centavos))
        ErroConversao(de, ate, u"um valor válido");
    // Many amounts of a return are zero: no division for them, and the same +0.0 it would give.
    return centavos == 0 ? 0.0 : double(centavos) / 100.0;
}

// Whether the text holds the same characters as the field read: the few characters of a repeated
// field compared in place, a million times over, without the general comparison's dispatch.
inline bool MesmoTexto(const QString& texto, QLatin1StringView lido)
{
    if (texto.size() != lido.size())
        return false;
    // Every character looked at, with no early way out: the compiler then compares many at once.
    const char16_t* t = reinterpret_cast<const char16_t*>(texto.constData());
    const char* l = lido.data();
    unsigned diferenca = 0;
    for (qsizetype i = 0; i < lido.size(); ++i)
        diferenca |= unsigned(t[i]) ^ unsigned(static_cast<unsigned char>(l[i]));
    return diferenca == 0;
}
inline bool MesmoTexto(const QString& texto, QStringView lido) { return texto == lido; }
inline bool MesmoTexto(const QString& texto, QUtf8StringView lido) { return QAnyStringView::equal(texto, lido); }
inline bool MesmoTexto(const QString& texto, QAnyStringView lido)
{
    return lido.visit([&texto](auto v) { return MesmoTexto(texto, v); });
}

// Writes the value only when it differs, so a field that repeats record after record keeps its text;
// true when it changed.
bool Atribuir(QString& campo, QAnyStringView valor);
bool Atribuir(TTextoTitulo& campo, QAnyStringView valor);

// The text of a field whose few values come back record after record (a portfolio, an occurrence
// code): the titles that read the same text hold one copy of it. The last texts seen are kept, and a
// text never kept is copied on its own, so nothing a title holds is ever written over.
class TTextoRepetido {
private:
    // Declared before the call that visits with it, which some compilers otherwise leave unmade.
    template <class Vista>
    const QString& Procurar(Vista lido)
    {
        if (usados_ > 0 && MesmoTexto(textos_[ultimo_], lido))
            return textos_[ultimo_];
        for (int i = 0; i < usados_; ++i)
            if (MesmoTexto(textos_[i], lido))
                return textos_[ultimo_ = i];
        ultimo_ = usados_ < kTextos ? usados_++ : int(proximo_++ % kTextos);
        textos_[ultimo_] = QAnyStringView(lido).toString();
        return textos_[ultimo_];
    }

public:
    const QString& operator()(QAnyStringView lido)
    {
        return lido.visit([this](auto v) -> const QString& { return Procurar(v); });
    }

private:

    static constexpr int kTextos = 16;
    QString textos_[kTextos];
    int usados_ = 0, ultimo_ = 0;
    unsigned proximo_ = 0;
};

// A date field whose value comes back record after record (the day of the credit): read once, and
// again only when its characters change. A date the reader refuses is never kept.
class TDataRepetida {
public:
    TDateTime operator()(const TLeitor& r, int de, int ate)
    {
        const QAnyStringView lido = r.Vista(de, ate);
        if (lido_.isNull() || !MesmoTexto(lido_, lido)) {
            const TDateTime data = r.Data(de, ate);
            lido_ = lido.toString();
            data_ = data;
        }
        return data_;
    }

private:
    QString lido_;
    TDateTime data_ = 0;
};

// A record read must have the layout's length; a short or long line stops the reading with a message
// that names the line, before any of its fields is taken.
void ExigirTamanho(qsizetype tamanhoLido, int numeroLinha, int tamanho);

// Inscription codes of the parties.
QString CodigoInscricao(TTipoInscricao tipo, const char* fisica, const char* juridica, const char* outro);
TTipoInscricao InscricaoLida(QAnyStringView codigo, const char* fisica, const char* juridica);

// Rua, a blank, Numero, a blank and Complemento: the payer's address line of the layouts.
QString EnderecoSacado(const TbePessoa& sacado);

} // namespace korvel::beCnab
