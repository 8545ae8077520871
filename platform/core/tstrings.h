#pragma once
// TStrings: a list of text lines as the original's string lists: SQL texts, parameter lists of
// name=value lines, memo contents. Text() writes every line followed by CR LF, as the original did;
// SetText() accepts CR LF, LF or CR.
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

class TStrings {
public:
    TStrings() = default;
    TStrings(const QStringList& lines) : lines_(lines) {}
    TStrings(const TStrings& other) : lines_(other.lines_) {}
    // Assignment copies the lines and keeps this list's own change observer.
    TStrings& operator=(const TStrings& other);

    int Count() const { return int(lines_.size()); }
    void Add(const QString& line);
    void Insert(int index, const QString& line);
    void Delete(int index);
    void Clear();
    void Assign(const TStrings& other) { *this = other; }

    QString Text() const;
    void SetText(const QString& text);
    // Comma text: items separated by commas, an item holding a blank, comma or quote in double quotes.
    QString CommaText() const;
    void SetCommaText(const QString& text);

    // name=value lines: names compared without regard to case, the first match wins.
    int IndexOfName(const QString& name) const;
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    // Replaces the value of the first line of that name, adds a line when there is none, and
    // deletes the line when the value is empty.
    void SetValues(const QString& name, const QString& value);

    int IndexOf(const QString& line) const; // without regard to case

    const QString& operator[](int index) const { return lines_.at(index); }
    // Writing a line through the index is a change too; use Set when observers must hear of it.
    void Set(int index, const QString& line);
    const QStringList& Lines() const { return lines_; }
    void SetLines(const QStringList& lines);

    bool operator==(const TStrings& other) const { return lines_ == other.lines_; }

    // Called before every change (raising refuses it) and after it; the datasets close themselves
    // when their SQL changes, a connection refuses new parameters while it is open.
    std::function<void()> OnChanging;
    std::function<void()> OnChange;

private:
    void changing();
    void changed();
    QStringList lines_;
};

} // namespace korvel
