#include "platform/ui/menus.h"

#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QVariant>

namespace korvel::ui {

namespace {
struct KeyName {
    TKey vk;
    const char* name;
};
const KeyName kNames[] = {{VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
                          {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},
                          {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"}, {VK_RIGHT, "Right"},
                          {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"}};
} // namespace

TShortCut TextToShortCut(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    int mods = 0;
    while (true) {
        if (t.startsWith(QLatin1String("Ctrl+"), Qt::CaseInsensitive)) { mods |= scCtrl; t = t.mid(5); }
        else if (t.startsWith(QLatin1String("Shift+"), Qt::CaseInsensitive)) { mods |= scShift; t = t.mid(6); }
        else if (t.startsWith(QLatin1String("Alt+"), Qt::CaseInsensitive)) { mods |= scAlt; t = t.mid(4); }
        else break;
    }
    static const QList<QPair<QString, TKey>> aliases = {{"Insert", VK_INSERT}, {"Delete", VK_DELETE},
                                                       {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}};
    for (const auto& [n, vk] : aliases)
        if (t.compare(n, Qt::CaseInsensitive) == 0)
            return int(vk) | mods;
    for (const auto& k : kNames)
        if (t.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return int(k.vk) | mods;
    if (t.size() >= 2 && (t[0] == QLatin1Char('F') || t[0] == QLatin1Char('f'))) {
        bool ok = false;
        const int n = t.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12)
            return (int(VK_F1) + n - 1) | mods;
    }
    if (t.size() == 1 && t[0].isLetterOrNumber())
        return t[0].toUpper().unicode() | mods;
    return 0;
}

QString ShortCutToText(TShortCut s)
{
    if (!s)
        return {};
    QString prefix;
    if (s & scShift) prefix += QStringLiteral("Shift+");
    if (s & scCtrl) prefix += QStringLiteral("Ctrl+");
    if (s & scAlt) prefix += QStringLiteral("Alt+");
    const int vk = s & 0xFF;
    for (const auto& k : kNames)
        if (int(k.vk) == vk)
            return prefix + QLatin1String(k.name);
    if (vk >= int(VK_F1) && vk <= int(VK_F12))
        return prefix + QStringLiteral("F%1").arg(vk - int(VK_F1) + 1);
    return prefix + QChar(vk);
}

TShortCut ShortCutOf(const QKeyEvent* e)
{
    const TKey vk = VirtualKey(e->key());
    if (vk == VK_NONE || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
        return 0;
    int s = int(vk);
    if (e->modifiers() & Qt::ShiftModifier) s |= scShift;
    if (e->modifiers() & Qt::ControlModifier) s |= scCtrl;
    if (e->modifiers() & Qt::AltModifier) s |= scAlt;
    return s;
}

TMenuItem::TMenuItem(QObject* parentMenu, const QString& name, const QString& caption, TShortCut shortcut)
    : QObject(parentMenu), caption_(caption), shortcut_(shortcut)
{
    setObjectName(name);
    if (auto p = qobject_cast<TMenuItem*>(parentMenu))
        p->items_.append(this);
    // What the item is called and the key that chooses it, readable from outside the module (the
    // tests that press every key a form's menus answer).
    setProperty("korvelLegenda", caption);
    if (shortcut)
        setProperty("korvelAtalho", ShortCutToText(shortcut));
}

void TMenuItem::SetCaption(const QString& c)
{
    caption_ = c;
    setProperty("korvelLegenda", c);
}

void TMenuItem::SetShortCut(TShortCut s)
{
    shortcut_ = s;
    setProperty("korvelAtalho", s ? ShortCutToText(s) : QVariant());
}

TMenuItem* TMenuItem::Add(const QString& name, const QString& caption, TShortCut shortcut)
{
    return new TMenuItem(this, name, caption, shortcut);
}

void TMenuItem::SetLinkedControl(TControl* button)
{
    linked_ = button ? button->Widget() : nullptr;
    hasLinked_ = button != nullptr;
}

bool TMenuItem::Usable() const
{
    if (!enabled_)
        return false;
    // A button gone with its form takes its action along.
    if (hasLinked_)
        return linked_ && linked_->isEnabled();
    return true;
}

void TMenuItem::Click()
{
    if (Usable() && OnClick)
        OnClick(this);
}

void TMenuItem::ClickByUser()
{
    if (!Usable())
        return;
    RaiseWhenUnfinished(this, bool(OnClick));
    // An item that clicks a button without an action is as unfinished as the button.
    if (hasLinked_ && linked_)
        if (TControl* c = ControlOf(linked_); c && c->Widget() == linked_ && !dynamic_cast<TButton*>(c))
            RaiseWhenUnfinished(linked_, bool(c->OnClick));
    Click();
}

TMenuItem* TMenuItem::FindShortCut(TShortCut s)
{
    for (TMenuItem* i : items_) {
        if (i->shortcut_ == s)
            return i->Usable() && i->visible_ ? i : nullptr;
        if (i->enabled_ && i->visible_)
            if (TMenuItem* found = i->FindShortCut(s))
                return found;
    }
    return nullptr;
}

bool TMenuItem::event(QEvent* e)
{
    if (e->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
        if (name == "Caption")
            caption_ = property("Caption").toString();
    }
    return QObject::event(e);
}

TMenu::TMenu(QObject* owner, const QString& name) : QObject(owner), root_(new TMenuItem(this))
{
    setObjectName(name);
}

TMenuItem* TMenu::Add(const QString& name, const QString& caption, TShortCut shortcut)
{
    return root_->Add(name, caption, shortcut);
}

bool TMenu::IsShortCut(TShortCut s)
{
    TMenuItem* item = root_->FindShortCut(s);
    if (!item)
        return false;
    RunHandler(item, [item] { item->ClickByUser(); });
    return true;
}

static void fillMenu(QMenu* menu, const TMenuItem* parent)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        if (item->Count() > 0) {
            QMenu* sub = menu->addMenu(item->Caption());
            fillMenu(sub, item);
            continue;
        }
        QString text = item->Caption();
        if (item->ShortCut())
            text += QLatin1Char('\t') + ShortCutToText(item->ShortCut());
        QAction* a = menu->addAction(text);
        a->setEnabled(item->Usable());
        a->setCheckable(item->Checked());
        a->setChecked(item->Checked());
        QPointer<TMenuItem> guarded(item);
        QObject::connect(a, &QAction::triggered, menu, [guarded] {
            if (guarded)
                RunHandler(guarded, [&] { guarded->ClickByUser(); });
        });
    }
}

QMenu* TMenu::BuildMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    fillMenu(menu, root_);
    return menu;
}

void TPopupMenu::Popup(int x, int y)
{
    if (OnPopup && !RunHandler(this, [this] { OnPopup(this); }))
        return;
    if (UiScript::Active())
        return;
    QMenu* menu = BuildMenu(nullptr);
    menu->exec(QPoint(x, y));
    menu->deleteLater();
}

} // namespace korvel::ui
