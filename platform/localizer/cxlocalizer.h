#pragma once
// The grid and editor components' localizer: their own texts (captions of built-in menus, filter
// panels, summaries) in another language, loaded from a translation file.
//
// The file is an INI text: one section per language, in order, named by the language's id, each
// holding NAME=text lines for the resource strings it translates. Blank lines and lines starting
// with ';' are ignored; anything else that is not a section or a NAME=text line makes the file
// unreadable.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace korvel::localizer {

class TcxLocalizer : public QObject {
    Q_OBJECT
public:
    explicit TcxLocalizer(QObject* owner = nullptr);
    ~TcxLocalizer() override;

    // Reads the file; raises korvel::Exception when it cannot be opened or read.
    void LoadFromFile(const QString& fileName);
    QString FileName() const { return fileName_; }
    // Languages of the loaded file, in file order.
    const QStringList& Languages() const { return languageNames_; }

    // Index of the selected language (0-based, file order); -1 for the components' own texts.
    int Locale() const { return locale_; }
    // Raises korvel::Exception for an index the file does not have.
    void SetLanguageIndex(int index);

    bool Active() const { return active_; }
    void SetActive(bool active);

    // The text of a resource string in the selected language while active; the default otherwise.
    QString Translate(const QString& name, const QString& defaultText) const;

private:
    QString fileName_;
    QStringList languageNames_;
    std::vector<QHash<QString, QString>> texts_;
    int locale_ = -1;
    bool active_ = false;
};

// The localizer that the components consult; null while none is installed.
TcxLocalizer* ActiveLocalizer();
void SetActiveLocalizer(TcxLocalizer* localizer);
// Convenience for the components: their own text, or its translation when a localizer is active.
QString cxGetResourceString(const QString& name, const QString& defaultText);

} // namespace korvel::localizer
