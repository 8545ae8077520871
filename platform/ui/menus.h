#pragma once
// Menus with shortcuts. A shortcut is the original's number: a virtual-key code plus scShift,
// scCtrl and scAlt. A pop-up menu's shortcuts work while the focus is on a control that uses it
// (or one inside it) or on its form; a main menu's anywhere on its form.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QMenu;
class QKeyEvent;
class QWidget;

namespace korvel::ui {

class TControl;

enum : int { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };
using TShortCut = int;
// "Ctrl+Del", "Alt+Enter", "Ins", "Esc", "F3", "Ctrl+F": the shortcut number; 0 for empty text.
TShortCut TextToShortCut(const QString& text);
QString ShortCutToText(TShortCut shortcut);
TShortCut ShortCutOf(const QKeyEvent* e);

class TMenuItem : public QObject {
    Q_OBJECT
public:
    explicit TMenuItem(QObject* parentMenu, const QString& name = {}, const QString& caption = {},
                       TShortCut shortcut = 0);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    bool IsLine() const { return caption_ == QLatin1String("-"); }
    TShortCut ShortCut() const { return shortcut_; }
    void SetShortCut(TShortCut s);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool Visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }
    bool Checked() const { return checked_; }
    void SetChecked(bool on) { checked_ = on; }
    int Tag() const { return tag_; }
    void SetTag(int t) { tag_ = t; }

    // An item that clicks a button follows it: while the button is disabled the item is shown
    // disabled, its shortcut does nothing and Click runs nothing.
    void SetLinkedControl(TControl* button);
    // Enabled, and its linked button (when it has one) enabled.
    bool Usable() const;

    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const { return items_.value(index); }
    TMenuItem* Add(const QString& name, const QString& caption, TShortCut shortcut = 0);

    // Runs the click handler when the item is enabled (as code does; exceptions propagate).
    void Click();
    // The user chose the item (its shortcut or the shown menu): as Click, but an item without an
    // action answers its form's unfinished-action text.
    void ClickByUser();
    std::function<void(QObject* Sender)> OnClick;

    // The enabled, visible item (here or below) with this shortcut.
    TMenuItem* FindShortCut(TShortCut s);

protected:
    bool event(QEvent* e) override;

private:
    friend class TMenu;
    QString caption_;
    TShortCut shortcut_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    int tag_ = 0;
    QPointer<QWidget> linked_;
    bool hasLinked_ = false;
    QList<TMenuItem*> items_;
};

class TMenu : public QObject {
    Q_OBJECT
public:
    explicit TMenu(QObject* owner, const QString& name);
    TMenuItem* Items() const { return root_; }
    TMenuItem* Add(const QString& name, const QString& caption, TShortCut shortcut = 0);
    // Finds the item and clicks it through the dispatcher; true when an item took the key.
    bool IsShortCut(TShortCut s);
    // A Qt menu of the items, for showing.
    QMenu* BuildMenu(QWidget* parent) const;

private:
    TMenuItem* root_;
};

class TPopupMenu : public TMenu {
    Q_OBJECT
public:
    using TMenu::TMenu;
    // Shows the menu at a screen position; under a test script it is not shown.
    void Popup(int x, int y);
    std::function<void(QObject* Sender)> OnPopup;
};

class TMainMenu : public TMenu {
    Q_OBJECT
public:
    using TMenu::TMenu;
};

} // namespace korvel::ui
