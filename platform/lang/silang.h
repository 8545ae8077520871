#pragma once
// The language dispatcher and the per-form translation tables: each translated form carries its
// texts in every language as data, and the dispatcher switches every linked table at once when the
// active language changes. Languages are numbered from 1 (the first is the one the forms are
// written in).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

class QLocale;

namespace korvel::lang {

class TsiLang;

// The locale of a language of the dispatcher ("Portuguese" is Brazilian Portuguese).
QLocale LocaleOfLanguage(const QString& languageName);
// Makes the platform's own dialogs and editors speak the language: Qt's catalogues of that
// locale are installed (when the application exists) and the locale becomes the default one.
void ApplyPlatformLanguage(const QString& languageName);

class TsiLangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit TsiLangDispatcher(QObject* owner = nullptr);
    ~TsiLangDispatcher() override;

    // Language names in order; language n is LangNames()[n - 1].
    void SetLangNames(const QStringList& names);
    const QStringList& LangNames() const { return langNames_; }
    int NumOfLanguages() const { return int(langNames_.size()); }

    int ActiveLanguage() const { return activeLanguage_; }
    // Switches every linked table and the platform's own texts; a number outside
    // 1..NumOfLanguages is refused and the current language stays.
    void SetActiveLanguage(int language);

    const QList<QPointer<TsiLang>>& Linked() const { return linked_; }

private:
    friend class TsiLang;
    void Link(TsiLang* table);
    void Unlink(TsiLang* table);

    QStringList langNames_;
    int activeLanguage_ = 1;
    QList<QPointer<TsiLang>> linked_;
};

// One form's translation table. Entries name a component of the owner form (or the form itself)
// and the property they set; strings ("IDS_0") are texts the form's code reads in the active
// language. An empty translation keeps the first language's text.
class TsiLang : public QObject {
    Q_OBJECT
public:
    // The table is a child of the form it translates.
    explicit TsiLang(QObject* ownerForm, TsiLangDispatcher* dispatcher = nullptr);
    ~TsiLang() override;

    void SetDispatcher(TsiLangDispatcher* dispatcher);
    TsiLangDispatcher* Dispatcher() const { return dispatcher_; }

    // Texts of one property of one component, first language first. The property is a Qt
    // property of the component ("Caption", "Hint", "Text").
    void AddProperty(const QString& component, const char* property, const QStringList& texts);
    // A string of the table, first language first.
    void AddString(const QString& id, const QStringList& texts);

    // The table's own language; follows the dispatcher's when linked.
    int ActiveLanguage() const { return activeLanguage_; }
    void SetActiveLanguage(int language);

    // A string in the active language; the id itself when the table has no such string.
    QString GetText(const QString& id) const;
    QString GetTextOrDefault(const QString& id) const { return GetText(id); }

    // Puts the active language's texts onto the owner form's components again (after the form
    // created components that the table names).
    void Apply();

private:
    friend class TsiLangDispatcher;
    struct PropertyEntry {
        QString component;
        QByteArray property;
        QStringList texts;
    };
    QString textFor(const QStringList& texts) const;

    QPointer<TsiLangDispatcher> dispatcher_;
    QObject* owner_;
    int activeLanguage_ = 1;
    std::vector<PropertyEntry> properties_;
    std::map<QString, QStringList> strings_;
};

} // namespace korvel::lang
