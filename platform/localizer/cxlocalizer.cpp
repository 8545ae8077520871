/*
 * Reads translation files into one name-to-text table per language section and answers lookups
 * from the selected table. The order of use is load, then select a language; loading again drops
 * the selection. Components go through cxGetResourceString, which asks the one process-wide
 * localizer and gives back the caller's default when there is no localizer, selection or entry.
 */
#include "platform/localizer/cxlocalizer.h"

#include "platform/core/exceptions.h"
#include "platform/core/files.h"

#include <QFile>
#include <QPointer>
#include <QTextStream>

namespace korvel::localizer {

namespace {
QPointer<TcxLocalizer>& activeLocalizer()
{
    static QPointer<TcxLocalizer> localizer;
    return localizer;
}
} // namespace

TcxLocalizer::TcxLocalizer(QObject* owner) : QObject(owner) {}

TcxLocalizer::~TcxLocalizer()
{
    if (activeLocalizer() == this)
        activeLocalizer() = nullptr;
}

void TcxLocalizer::LoadFromFile(const QString& fileName)
{
    QFile file;
    QString why;
    if (!OpenRegularFile(file, fileName, why))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo de tradução \"%1\": %2").arg(fileName, why));
    // Parsing fills locals that replace the members only after the last line, so a bad line raises
    // with the previous languages and selection intact.
    QStringList names;
    std::vector<QHash<QString, QString>> texts;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            names << line.mid(1, line.size() - 2).trimmed();
            texts.emplace_back();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // -1 means there is no '=' and 0 an empty name; an entry above the first section has no
        // table to go into.
        if (eq <= 0 || texts.empty())
            throw Exception(QStringLiteral("Arquivo de tradução \"%1\" inválido na linha %2.").arg(fileName).arg(lineNo));
        // Only the first '=' separates: "A = b=c" stores " b=c" under "A". A name repeated in a
        // section keeps its last text.
        texts.back().insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    fileName_ = fileName;
    languageNames_ = names;
    texts_ = std::move(texts);
    locale_ = -1;
}

void TcxLocalizer::SetLanguageIndex(int index)
{
    // With two sections, -1, 0 and 1 pass and 2 raises, which keeps Translate's table access in
    // range.
    if (index < -1 || index >= int(texts_.size()))
        throw Exception(QStringLiteral("O arquivo de tradução \"%1\" não tem o idioma de índice %2: tem %3 seção(ões) de idioma.")
                            .arg(fileName_).arg(index).arg(texts_.size()));
    locale_ = index;
}

void TcxLocalizer::SetActive(bool active)
{
    active_ = active;
    if (active)
        activeLocalizer() = this;
    else if (activeLocalizer() == this)
        activeLocalizer() = nullptr;
}

QString TcxLocalizer::Translate(const QString& name, const QString& defaultText) const
{
    if (!active_ || locale_ < 0)
        return defaultText;
    const auto& table = texts_[size_t(locale_)];
    const auto it = table.constFind(name);
    return it == table.constEnd() ? defaultText : it.value();
}

TcxLocalizer* ActiveLocalizer() { return activeLocalizer(); }
// Leaves active_ alone: a localizer installed this way gives default texts until its own
// SetActive(true).
void SetActiveLocalizer(TcxLocalizer* localizer) { activeLocalizer() = localizer; }

QString cxGetResourceString(const QString& name, const QString& defaultText)
{
    TcxLocalizer* l = activeLocalizer();
    return l ? l->Translate(name, defaultText) : defaultText;
}

} // namespace korvel::localizer
