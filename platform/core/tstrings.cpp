#include "platform/core/tstrings.h"

namespace korvel {

TStrings& TStrings::operator=(const TStrings& other)
{
    if (this != &other) {
        changing();
        lines_ = other.lines_;
        changed();
    }
    return *this;
}

void TStrings::changing()
{
    if (OnChanging)
        OnChanging();
}

void TStrings::changed()
{
    if (OnChange)
        OnChange();
}

void TStrings::Add(const QString& line)
{
    changing();
    lines_.append(line);
    changed();
}

void TStrings::Insert(int index, const QString& line)
{
    changing();
    lines_.insert(index, line);
    changed();
}

void TStrings::Delete(int index)
{
    changing();
    lines_.removeAt(index);
    changed();
}

void TStrings::Clear()
{
    if (lines_.isEmpty())
        return;
    changing();
    lines_.clear();
    changed();
}

void TStrings::Set(int index, const QString& line)
{
    changing();
    lines_[index] = line;
    changed();
}

void TStrings::SetLines(const QStringList& lines)
{
    changing();
    lines_ = lines;
    changed();
}

QString TStrings::Text() const
{
    QString out;
    qsizetype size = 0;
    for (const QString& l : lines_)
        size += l.size() + 2;
    out.reserve(size);
    for (const QString& l : lines_) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStrings::SetText(const QString& text)
{
    // A line ends at CR, LF or CR LF; a last line without its break still counts.
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    changing();
    lines_ = lines;
    changed();
}

QString TStrings::CommaText() const
{
    QStringList items;
    for (const QString& l : lines_) {
        bool quote = l.isEmpty() && lines_.size() == 1;
        for (QChar c : l)
            if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('"') || c.unicode() < 32)
                quote = true;
        if (quote) {
            QString q = l;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            items.append(QLatin1Char('"') + q + QLatin1Char('"'));
        } else {
            items.append(l);
        }
    }
    return items.join(QLatin1Char(','));
}

void TStrings::SetCommaText(const QString& text)
{
    QStringList items;
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] { while (i < n && text[i].unicode() <= 32) ++i; };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) { item += QLatin1Char('"'); i += 2; continue; }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != QLatin1Char(',') && text[i].unicode() > 32)
                item += text[i++];
        }
        items.append(item);
        skipBlanks();
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            if (i >= n) items.append(QString());
        }
    }
    changing();
    lines_ = items;
    changed();
}

int TStrings::IndexOfName(const QString& name) const
{
    for (int i = 0; i < lines_.size(); ++i) {
        const int eq = lines_[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && lines_[i].left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStrings::Names(int index) const
{
    const QString& l = lines_.at(index);
    const int eq = l.indexOf(QLatin1Char('='));
    return eq >= 0 ? l.left(eq) : QString();
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString& l = lines_.at(index);
    const int eq = l.indexOf(QLatin1Char('='));
    return eq >= 0 ? l.mid(eq + 1) : QString();
}

QString TStrings::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStrings::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i >= 0)
        Set(i, name + QLatin1Char('=') + value);
    else
        Add(name + QLatin1Char('=') + value);
}

int TStrings::IndexOf(const QString& line) const
{
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].compare(line, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace korvel
