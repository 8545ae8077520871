#pragma once
// The lines of a bank return as its readers take them. A file's own lines are cut from its bytes
// when a reader asks for one, so a return of a million records is never held as a list of UTF-16
// lines; lines already at hand (a decoded file, a test's records) are served as they are.
#include <QString>
#include <QStringList>
#include <vector>

namespace korvel {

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
    QString first() const { return at(0); }
    // The line, or an empty text past the end.
    QString value(qsizetype i) const { return Contem(i) ? at(i) : QString(); }

private:
    // Finds the ends of the lines up to line i, or of all that remain.
    void Cortar(qsizetype i) const;

    QStringList lista_;
    const char* bytes_ = nullptr;
    qsizetype tamanho_ = 0;
    // The lines found so far; where the next one starts, and the next CR and LF beyond it.
    mutable std::vector<qsizetype> inicios_, fins_;
    mutable qsizetype proximo_ = 0, cr_ = -1, lf_ = -1;
    // The last two lines cut, written in turn: a reader holds a line while it reads the next (a T
    // segment and its U), and the one before is free again by then.
    mutable QString cortadas_[2];
    mutable unsigned proxima_ = 0;
};

} // namespace korvel
