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

    // Lines ended by CR LF, LF or CR of ANSI bytes, which must outlive the object.
    static TLinhasRetorno DeBytesAnsi(const char* bytes, qsizetype tamanho);

    qsizetype size() const { return bytes_ ? qsizetype(inicios_.size()) : lista_.size(); }
    bool isEmpty() const { return size() == 0; }
    QString at(qsizetype i) const;
    QString first() const { return at(0); }
    // The line, or an empty text past the end.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : QString(); }

private:
    QStringList lista_;
    const char* bytes_ = nullptr;
    std::vector<qsizetype> inicios_, fins_;
    // The last two lines cut, written in turn: a reader holds a line while it reads the next (a T
    // segment and its U), and the one before is free again by then.
    mutable QString cortadas_[2];
    mutable unsigned proxima_ = 0;
};

} // namespace korvel
