#include "platform/lang/silang.h"

#include <QVariant>

namespace korvel::lang {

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
