#include "platform/lang/silang.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVariant>
#include <memory>

namespace korvel::lang {

namespace {

// The installed platform catalogues: Qt's own (qt_*, which pulls in qtbase) and the base one on
// its own for systems that ship only that.
std::unique_ptr<QTranslator>& catalogo(int i)
{
    static std::unique_ptr<QTranslator> t[2];
    return t[i];
}

} // namespace

QLocale LocaleOfLanguage(const QString& languageName)
{
    const QString n = languageName.trimmed().toLower();
    if (n.startsWith(QLatin1String("portug")))
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    if (n.startsWith(QLatin1String("span")) || n.startsWith(QLatin1String("espa")))
        return QLocale(QLocale::Spanish, QLocale::Spain);
    if (n.startsWith(QLatin1String("engl")) || n.startsWith(QLatin1String("ingl")))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return QLocale(languageName);
}

void ApplyPlatformLanguage(const QString& languageName)
{
    const QLocale locale = LocaleOfLanguage(languageName);
    QLocale::setDefault(locale);
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    // The catalogues of this locale are in place already: taking them out and back would send a
    // language change to every widget for nothing (every attach of the module applies its language).
    static QCoreApplication* aplicadoEm = nullptr;
    static QLocale aplicado;
    if (aplicadoEm == app && aplicado == locale)
        return;
    aplicadoEm = app;
    aplicado = locale;
    for (int i = 0; i < 2; ++i)
        if (auto& t = catalogo(i)) {
            QCoreApplication::removeTranslator(t.get());
            t.reset();
        }
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const char* nomes[2] = {"qt", "qtbase"};
    for (int i = 0; i < 2; ++i) {
        auto t = std::make_unique<QTranslator>();
        if (t->load(locale, QString::fromLatin1(nomes[i]), QStringLiteral("_"), dir) && QCoreApplication::installTranslator(t.get()))
            catalogo(i) = std::move(t);
    }
}

TsiLangDispatcher::TsiLangDispatcher(QObject* owner) : QObject(owner)
{
    langNames_ = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

TsiLangDispatcher::~TsiLangDispatcher()
{
    for (const auto& t : linked_)
        if (t)
            t->dispatcher_ = nullptr;
}

void TsiLangDispatcher::SetLangNames(const QStringList& names)
{
    langNames_ = names;
    if (activeLanguage_ > NumOfLanguages())
        activeLanguage_ = 1;
}

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    if (language < 1 || language > NumOfLanguages())
        return;
    activeLanguage_ = language;
    ApplyPlatformLanguage(langNames_.value(language - 1));
    linked_.removeAll(QPointer<TsiLang>());
    for (const auto& t : QList<QPointer<TsiLang>>(linked_))
        if (t)
            t->SetActiveLanguage(language);
}

void TsiLangDispatcher::Link(TsiLang* table)
{
    if (!linked_.contains(table))
        linked_.append(table);
}

void TsiLangDispatcher::Unlink(TsiLang* table)
{
    linked_.removeAll(QPointer<TsiLang>(table));
}

TsiLang::TsiLang(QObject* ownerForm, TsiLangDispatcher* dispatcher) : QObject(ownerForm), owner_(ownerForm)
{
    SetDispatcher(dispatcher);
}

TsiLang::~TsiLang()
{
    if (dispatcher_)
        dispatcher_->Unlink(this);
}

void TsiLang::SetDispatcher(TsiLangDispatcher* dispatcher)
{
    if (dispatcher_ == dispatcher)
        return;
    if (dispatcher_)
        dispatcher_->Unlink(this);
    dispatcher_ = dispatcher;
    if (dispatcher_) {
        dispatcher_->Link(this);
        activeLanguage_ = dispatcher_->ActiveLanguage();
    }
}

void TsiLang::AddProperty(const QString& component, const char* property, const QStringList& texts)
{
    properties_.push_back({component, QByteArray(property), texts});
}

void TsiLang::AddString(const QString& id, const QStringList& texts)
{
    strings_[id] = texts;
}

void TsiLang::SetActiveLanguage(int language)
{
    if (language < 1)
        return;
    activeLanguage_ = language;
    Apply();
}

QString TsiLang::textFor(const QStringList& texts) const
{
    const int i = activeLanguage_ - 1;
    if (i >= 0 && i < texts.size() && !texts[i].isEmpty())
        return texts[i];
    return texts.isEmpty() ? QString() : texts[0];
}

QString TsiLang::GetText(const QString& id) const
{
    auto it = strings_.find(id);
    return it == strings_.end() ? id : textFor(it->second);
}

void TsiLang::Apply()
{
    if (!owner_)
        return;
    for (const auto& e : properties_) {
        QObject* target = e.component == owner_->objectName() ? owner_ : owner_->findChild<QObject*>(e.component);
        if (target)
            target->setProperty(e.property.constData(), textFor(e.texts));
    }
}

} // namespace korvel::lang
