#include "platform/ui/forms.h"

#include "platform/core/exceptions.h"
#include "platform/lang/silang.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/menus.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/text_fit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QSet>

namespace korvel::ui {

namespace {

// The key and focus machinery shared by every form: shortcuts of the pop-up menus on the way from
// the focused control to the form and of the main menu, then the form's key preview and the
// control's own key handlers, then the key reaches the control. Focus moves made by the user run
// the exit handler of the control left (an aborting one keeps the focus) and the enter handler of
// the control reached.
class FormMachinery : public QObject {
public:
    FormMachinery()
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* o, QWidget* n) { focusChanged(o, n); });
    }

    bool inTransition = false;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        // The key this machinery passed on, travelling up to the control's parents or forwarded
        // by an editor to its inner edit (it is known by where it goes, not by its address).
        for (QWidget* target : resending_)
            if (w == target || w->isAncestorOf(target) || target->isAncestorOf(w))
                return false;
        auto* form = dynamic_cast<TForm*>(w->window());
        if (!form)
            return false;
        handleKey(form, w, static_cast<QKeyEvent*>(e));
        // Handled here, its travel to the parents included: Qt must not pass it on again.
        e->accept();
        return true;
    }

private:
    void handleKey(TForm* form, QWidget* w, QKeyEvent* ke)
    {
        // A handler's dialog runs its own loop, in which the control the key was meant for (a
        // grid's cell editor) may be closed and freed: what is gone gets nothing more.
        QPointer<QWidget> target(w);
        QPointer<TForm> owner(form);
        TControl* ctl = ControlOf(w);
        const bool onForm = !ctl || ctl == form;
        const Qt::KeyboardModifiers shift = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);

        if (const TShortCut sc = ShortCutOf(ke)) {
            for (TControl* c = ctl; c; c = c->Parent())
                if (c->PopupMenu() && c->PopupMenu()->IsShortCut(sc))
                    return;
            if (form->Menu() && form->Menu()->IsShortCut(sc))
                return;
        }

        TKey key = VirtualKey(ke->key());
        const bool dialogKey = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
        if (key != VK_NONE && !dialogKey) {
            if (form->KeyPreview() && form->OnKeyDown && !onForm) {
                if (!RunHandler(form, [&] { form->OnKeyDown(form, key, shift); }) || key == VK_NONE || !target || !owner)
                    return;
            }
            if (ctl && ctl->OnKeyDown) {
                if (!RunHandler(ctl->Widget(), [&] { ctl->OnKeyDown(ctl->Widget(), key, shift); }) || key == VK_NONE || !target || !owner)
                    return;
            }
        }

        QChar ch;
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: ch = QChar(13); break;
        case Qt::Key_Escape: ch = QChar(27); break;
        case Qt::Key_Backspace: ch = QChar(8); break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: break;
        default:
            if (ke->text().size() == 1 && !(shift & (Qt::ControlModifier | Qt::AltModifier)))
                ch = ke->text().at(0);
        }
        QChar typed = ch;
        if (!ch.isNull()) {
            if (form->KeyPreview() && form->OnKeyPress && !onForm) {
                if (!RunHandler(form, [&] { form->OnKeyPress(form, typed); }) || typed.isNull() || !target || !owner)
                    return;
            }
            if (ctl && ctl->OnKeyPress) {
                if (!RunHandler(ctl->Widget(), [&] { ctl->OnKeyPress(ctl->Widget(), typed); }) || typed.isNull() || !target)
                    return;
            }
        }

        int qtKey = ke->key();
        QString text = ke->text();
        // Alt with a key is a menu key on the enterprise system's desktop: when no menu took it,
        // it types nothing into the control (an "Alt+V" of a disabled item left a "v" in a
        // number field, whose save then failed).
        if ((ke->modifiers() & Qt::AltModifier) && !(ke->modifiers() & Qt::ControlModifier))
            text.clear();
        if (typed != ch) {
            text = QString(typed);
            qtKey = typed == QChar(13) ? int(Qt::Key_Return) : typed == QChar(27) ? int(Qt::Key_Escape) : int(typed.toUpper().unicode());
        }
        QKeyEvent copy(QEvent::KeyPress, qtKey, ke->modifiers(), text, ke->isAutoRepeat(), ke->count());
        resending_.append(w);
        QCoreApplication::sendEvent(w, &copy);
        resending_.removeLast();
    }

    void focusChanged(QWidget*, QWidget* now)
    {
        if (inTransition || !now)
            return;
        auto* form = dynamic_cast<TForm*>(now->window());
        if (!form)
            return;
        TControl* next = ControlOf(now);
        if (next == form)
            next = nullptr;
        TControl* left = form->ActiveControl();
        if (left == next)
            return;
        inTransition = true;
        if (left) {
            QWidget* leftWidget = left->Widget();
            if (!RunHandler(leftWidget, [&] { left->DoExit(); })) {
                leftWidget->setFocus(Qt::OtherFocusReason);
                inTransition = false;
                return;
            }
        }
        form->NoteFocus(next);
        if (next)
            RunHandler(next->Widget(), [&] { next->DoEnter(); });
        inTransition = false;
    }

    QList<QWidget*> resending_;
};

FormMachinery* g_machinery = nullptr;

struct TransitionGuard {
    bool saved;
    TransitionGuard() : saved(g_machinery->inTransition) { g_machinery->inTransition = true; }
    ~TransitionGuard() { g_machinery->inTransition = saved; }
};

} // namespace

void InstallFormMachinery()
{
    if (!g_machinery && qApp)
        g_machinery = new FormMachinery();
}

TForm::TForm(QWidget* owner) : QDialog(owner), TControl(this)
{
    InstallFormMachinery();
    // The screens' own font, before any control is made on the form: the controls take it.
    setFont(DesignFont());
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetColor(clBtnFace());
    setFocusPolicy(Qt::NoFocus);
    applyWindowFlags();
    // An owner frees the forms it owns: their destroy handler runs while they are still whole.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { runDestroy(); }, Qt::DirectConnection);
}

TForm::~TForm()
{
    // The form's own part is already gone when QDialog's destructor hides the dialog.
    for (auto* grid : findChildren<TcxGrid*>())
        grid->FormGone();
}

void TForm::runDestroy()
{
    if (!OnDestroy)
        return;
    auto handler = std::move(OnDestroy);
    OnDestroy = nullptr;
    RunHandler(this, [&] { handler(this); });
}

void TForm::Free()
{
    runDestroy();
    delete this;
}

void TForm::AfterConstruction()
{
    if (created_)
        return;
    created_ = true;
    // Translation tables that the form made: its texts in the active language from the start.
    for (auto* table : findChildren<korvel::lang::TsiLang*>())
        table->Apply();
    if (OnCreate)
        OnCreate(this);
}

QString UnfinishedActionTextOf(const QObject* object)
{
    for (const QObject* p = object; p; p = p->parent())
        if (const auto* f = qobject_cast<const TForm*>(p))
            return f->UnfinishedActionText();
    return QString();
}

void RaiseWhenUnfinished(const QObject* object, bool hasAction)
{
    if (hasAction)
        return;
    const QString text = UnfinishedActionTextOf(object);
    if (!text.isEmpty())
        throw korvel::Exception(text);
}

void TForm::SetCaption(const QString& caption) { setWindowTitle(caption); }

void TForm::SetColor(const QColor& color) { TControl::SetColor(color); }

void TForm::SetBorderStyle(TFormBorderStyle s)
{
    borderStyle_ = s;
    applyWindowFlags();
}

void TForm::SetBorderIcons(int icons)
{
    borderIcons_ = icons;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    Qt::WindowFlags f = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (borderIcons_ & biSystemMenu)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((borderIcons_ & biMinimize) && borderStyle_ != bsDialog)
        f |= Qt::WindowMinimizeButtonHint;
    if ((borderIcons_ & biMaximize) && (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin))
        f |= Qt::WindowMaximizeButtonHint;
    const bool visible = isVisible();
    setWindowFlags(f);
    if (visible)
        QDialog::show();
}

void TForm::SetClientSize(int width, int height) { resize(width, height); }

void TForm::Show()
{
    AfterConstruction();
    if (!isVisible())
        show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    activateWindow();
}

int TForm::ShowModal()
{
    AfterConstruction();
    if (isVisible() || inModal_)
        throw korvel::Exception(QStringLiteral("Cannot make a visible window modal"));
    modalResult_ = mrNone;
    inModal_ = true;
    int result = mrNone;
    try {
        result = RunModalForm(this);
    } catch (...) {
        inModal_ = false;
        hide();
        throw;
    }
    inModal_ = false;
    return result;
}

int TForm::RunModalLoop()
{
    setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    QPointer<TForm> self(this);
    int result = mrCancel;
    while (true) {
        // A result the show handler set, or a close it asked for, came before the loop could
        // hear of it: it is weighed at once rather than after some later event.
        if (modalResult_ == mrNone && isVisible())
            loop.exec(QEventLoop::DialogExec);
        if (!self)
            return mrCancel;
        // The loop ends once a modal result survives the close query.
        if (modalResult_ != mrNone && EndModalLoop() != mrNone) {
            result = modalResult_;
            break;
        }
        if (!isVisible())
            break;
    }
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
    hide();
    return result;
}

int TForm::EndModalLoop()
{
    if (modalResult_ == mrNone)
        return mrNone;
    TCloseAction action = caNone;
    try {
        if (closeQuery())
            action = runClose();
    } catch (const std::exception& e) {
        modalResult_ = mrNone;
        HandleException(this, e);
        return mrNone;
    }
    if (action == caNone) {
        modalResult_ = mrNone;
        return mrNone;
    }
    hide();
    if (action == caFree)
        Release();
    return modalResult_;
}

void TForm::ForceEndModal(int result)
{
    modalResult_ = result;
    hide();
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (inModal_ && result != mrNone && modalLoop_)
        // Checked after the running handler returns, as the modal loop does.
        QMetaObject::invokeMethod(this, [this] { if (modalLoop_) modalLoop_->quit(); }, Qt::QueuedConnection);
}

bool TForm::closeQuery()
{
    bool can = true;
    if (OnCloseQuery)
        OnCloseQuery(this, can);
    return can;
}

TCloseAction TForm::runClose()
{
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    return action;
}

void TForm::Close()
{
    if (inModal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (closing_ || !closeQuery())
        return;
    closing_ = true;
    TCloseAction action = caHide;
    try {
        action = runClose();
    } catch (...) {
        closing_ = false;
        throw;
    }
    closing_ = false;
    switch (action) {
    case caNone: break;
    case caHide: hide(); break;
    case caFree: hide(); Release(); break;
    case caMinimize: showMinimized(); break;
    }
}

void TForm::Release()
{
    runDestroy();
    deleteLater();
}

TControl* TForm::ActiveControl() const { return active_ ? ControlOf(active_.data()) : nullptr; }

void TForm::SetActiveControl(TControl* control)
{
    TControl* current = ActiveControl();
    if (control && control->Form() != this)
        return;
    if (current == control) {
        if (control && isVisible())
            control->Widget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!isVisible()) {
        // A hidden form only remembers the control; it takes the focus when the form is shown.
        NoteFocus(control);
        return;
    }
    if (control && !control->CanFocus())
        throw korvel::Exception(QStringLiteral("Cannot focus a disabled or invisible window"));
    InstallFormMachinery();
    TransitionGuard guard;
    if (current)
        current->DoExit();
    NoteFocus(control);
    if (control) {
        control->Widget()->setFocus(Qt::OtherFocusReason);
        control->DoEnter();
    } else if (QWidget* fw = focusWidget()) {
        fw->clearFocus();
    }
}

TControl* TForm::FindNextControl(TControl* current, bool forward, bool checkTabStop) const
{
    QList<TControl*> order;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() != this)
            continue;
        if (auto c = dynamic_cast<TControl*>(w))
            if (!order.contains(c))
                order.append(c);
    }
    if (order.isEmpty())
        return nullptr;
    if (!forward)
        std::reverse(order.begin(), order.end());
    const int start = current ? int(order.indexOf(current)) : -1;
    for (int step = 1; step <= order.size(); ++step) {
        TControl* c = order[(start + step + order.size()) % order.size()];
        if (c == current && start >= 0)
            break;
        if (c->CanFocus() && (!checkTabStop || c->TabStop()))
            return c;
    }
    return nullptr;
}

void TForm::SelectNext(TControl* current, bool forward, bool checkTabStop)
{
    if (TControl* next = FindNextControl(current, forward, checkTabStop))
        SetActiveControl(next);
}

void TForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (position_ == poScreenCenter || position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
            if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
                const QRect g = s->availableGeometry();
                move(g.center() - QPoint(width() / 2, height() / 2));
            }
        }
    }
    AlignControls();
    if (OnShow)
        RunHandler(this, [this] { OnShow(this); });
    // Captions set by the show handler are measured too.
    FitTexts(this);
    // The first control in tab order takes the focus when the form did not name one.
    if (!ActiveControl()) {
        if (TControl* first = FindNextControl(nullptr, true, true))
            RunHandler(this, [&] { SetActiveControl(first); });
    } else if (TControl* active = ActiveControl()) {
        TransitionGuard guard;
        active->Widget()->setFocus(Qt::OtherFocusReason);
        RunHandler(active->Widget(), [&] { active->DoEnter(); });
    }
}

void TForm::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    if (modalLoop_)
        modalLoop_->quit();
    if (OnHide && !e->spontaneous())
        RunHandler(this, [this] { OnHide(this); });
}

void TForm::closeEvent(QCloseEvent* e)
{
    // The window's close box: the form's own close protocol decides.
    e->ignore();
    RunHandler(this, [this] { Close(); });
}

void TForm::reject()
{
    RunHandler(this, [this] { Close(); });
}

void TForm::keyPressEvent(QKeyEvent* e)
{
    // No default-button or Esc handling of the dialog class: the form's own keys decide.
    QWidget::keyPressEvent(e);
}

bool TForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && OnActivate)
        RunHandler(this, [this] { OnActivate(this); });
    else if (e->type() == QEvent::WindowDeactivate && OnDeactivate)
        RunHandler(this, [this] { OnDeactivate(this); });
    return QDialog::event(e);
}

} // namespace korvel::ui
