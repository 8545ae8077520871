#pragma once
// The lines of a bank return as its readers take them. A file's own lines are cut from its bytes
// when a reader asks for one, so a return of a million records is never held as a list of UTF-16
// lines; lines already at hand (a decoded file, a test's records) are served as they are.
#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace korvel {

// One line as a reader takes it, without a copy: the file's own bytes where each of them stands for
// the character of the same code (plain ASCII, or Latin-1 above 0x9F), or else its decoded text.
class TVistaLinha {
public:
    TVistaLinha() = default;
    TVistaLinha(QLatin1StringView bytes) : bytes_(bytes), deBytes_(true) {}   // NOLINT: a view either way
    TVistaLinha(QStringView texto) : texto_(texto) {}                         // NOLINT
    TVistaLinha(const QString& texto) : texto_(texto) {}                      // NOLINT
    TVistaLinha(QString&&) = delete;   // a view of a text about to go

    qsizetype size() const { return deBytes_ ? bytes_.size() : texto_.size(); }
    QChar at(qsizetype i) const { return deBytes_ ? QChar(bytes_.at(i)) : texto_.at(i); }
    bool startsWith(QChar c) const { return size() > 0 && at(0) == c; }
    // n characters from position i, both within the line.
    QAnyStringView sliced(qsizetype i, qsizetype n) const
    {
        return deBytes_ ? QAnyStringView(bytes_.sliced(i, n)) : QAnyStringView(texto_.sliced(i, n));
    }
    QString Texto(qsizetype i, qsizetype n) const
    {
        return deBytes_ ? QString(bytes_.sliced(i, n)) : texto_.sliced(i, n).toString();
    }
    // f called with the line's QLatin1StringView or QStringView.
    template <class F>
    decltype(auto) Visitar(F&& f) const
    {
        return deBytes_ ? f(bytes_) : f(texto_);
    }

private:
    QLatin1StringView bytes_;
    QStringView texto_;
    bool deBytes_ = false;
};

class TLinhasRetorno {
public:
    TLinhasRetorno() = default;
    TLinhasRetorno(const QStringList& linhas) : lista_(linhas) {}  // NOLINT: lines stand in for a file

    // Lines ended by CR LF, LF or CR of ANSI bytes, which must outlive the object. Their ends are
    // found as the lines are asked for, so a reader walking the file reads its bytes once.
    static TLinhasRetorno DeBytesAnsi(const char* bytes, qsizetype tamanho);

    // Every line: the whole file is looked through for them.
    qsizetype size() const;
    // Whether line i is there, looking through the file no further than that line.
    bool Contem(qsizetype i) const;
    bool isEmpty() const { return !Contem(0); }
    // About the number of lines, from the file's size and its first line: room to reserve.
    qsizetype Estimativa() const;
    QString at(qsizetype i) const;
    // Line i in place, which must be there. A line of the file's bytes stands until the file goes; one
    // decoded, or of a list, while no more than one other line is asked for.
    TVistaLinha Linha(qsizetype i) const;
    QString first() const { return at(0); }
    // The line, or an empty text past the end.
    QString value(qsizetype i) const { return Contem(i) ? at(i) : QString(); }

private:
    // Finds the ends of the lines up to line i, or of all that remain.
    void Cortar(qsizetype i) const;
    QString& Decodificar(qsizetype i) const;

    QStringList lista_;
    const char* bytes_ = nullptr;
    qsizetype tamanho_ = 0;
    // The lines found so far, whether each holds a byte of 0x80 or above, and where the next one starts.
    mutable std::vector<qsizetype> inicios_, fins_;
    mutable std::vector<bool> altos_;
    mutable qsizetype proximo_ = 0;
    // The last two lines cut, written in turn: a reader holds a line while it reads the next (a T
    // segment and its U), and the one before is free again by then.
    mutable QString cortadas_[2];
    mutable unsigned proxima_ = 0;
};

} // namespace korvel
