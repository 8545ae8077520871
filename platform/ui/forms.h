#pragma once
// The form: a top-level window with the original's life cycle (create, show, activate, close
// query, close with a close action, destroy), modal results, key preview, the active control and
// the step to the next control in tab order.
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <QDialog>
#include <QPointer>

class QEventLoop;

namespace korvel::ui {

class TMainMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

using TCloseEvent = std::function<void(QObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;

class TForm : public QDialog, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TForm)
public:
    explicit TForm(QWidget* owner = nullptr);
    ~TForm() override;

    // Runs the creation handler once; CreateForm calls it after the derived constructor bound its
    // handlers. Showing a form that was built without CreateForm runs it first.
    void AfterConstruction();

    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& caption) override;
    void SetColor(const QColor& color) override;

    void Show();
    int ShowModal();
    // Asks the close query, runs the close handler and does what its action says; in a modal
    // loop it ends the loop with mrCancel.
    void Close();
    // Runs the destroy handler and frees the form once control returns to the event loop.
    void Release();
    // Runs the destroy handler and frees the form now. A form deleted by its owner runs it too;
    // a plain delete does not, so code frees forms with Free or Release.
    void Free();
    bool Modal() const { return inModal_; }

    int ModalResult() const { return modalResult_; }
    // In a modal loop a result other than mrNone closes the form (the close query may keep it).
    void SetModalResult(int result);

    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle s);
    int BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(int icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    void SetClientSize(int width, int height);

    // A button or menu item of this form that the user presses while it has no action answers
    // this text instead of doing nothing: its action comes with a later version of the program.
    // Code that clicks such a button still gets nothing done, as before.
    void SetUnfinishedActionText(const QString& text) { unfinishedText_ = text; }
    QString UnfinishedActionText() const { return unfinishedText_; }

    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu) { menu_ = menu; }

    // The control that has (or last had) the focus on this form.
    TControl* ActiveControl() const;
    // Moves the focus as code does: the current control's exit handler (and a data-aware
    // control's field update) runs first and may raise, keeping the focus where it was. nullptr
    // takes the focus off every control.
    void SetActiveControl(TControl* control);
    // The next control in tab order after current (wrapping), that is visible, enabled and a tab
    // stop when checkTabStop is set; nullptr when there is none.
    TControl* FindNextControl(TControl* current, bool forward, bool checkTabStop) const;
    // The dialog manager's step forward: focuses that control.
    void SelectNext(TControl* current, bool forward, bool checkTabStop);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnHide;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Internal, for the modal loop and the scripts.
    int RunModalLoop();
    int EndModalLoop();
    void ForceEndModal(int result);
    void NoteFocus(TControl* control) { active_ = control ? control->Widget() : nullptr; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void reject() override;

private:
    // The close protocol; true when the form may go.
    bool closeQuery();
    void runDestroy();
    TCloseAction runClose();
    void applyWindowFlags();

    bool created_ = false;
    bool inModal_ = false;
    bool closing_ = false;
    bool shownOnce_ = false;
    bool keyPreview_ = false;
    int modalResult_ = mrNone;
    TFormBorderStyle borderStyle_ = bsSizeable;
    int borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    TMainMenu* menu_ = nullptr;
    QPointer<QWidget> active_;
    QEventLoop* modalLoop_ = nullptr;
    QString unfinishedText_;
};

// The text that an action of the object's form answers when it has none (empty: the form has
// no such text, and a press without an action does nothing).
QString UnfinishedActionTextOf(const QObject* object);
// A press by the user: raises the form's unfinished-action text when the object has no action.
void RaiseWhenUnfinished(const QObject* object, bool hasAction);

// Builds a form and runs its creation handler, as the form definition would.
template <class F, class... Args>
F* CreateForm(Args&&... args)
{
    F* f = new F(std::forward<Args>(args)...);
    f->AfterConstruction();
    return f;
}

// Installs the key and focus machinery once per application (forms call it themselves).
void InstallFormMachinery();

} // namespace korvel::ui
