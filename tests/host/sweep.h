#pragma once
// Presses every visible, enabled button of a window of the loaded module with real mouse events,
// answers what each press asks from a table of answers, goes into the forms a press opens, and
// records what happened: the texts shown, the windows opened, refusals, errors and windows that
// stayed open.
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace korvel::test::varredura {

// What one press led to.
enum class Kind {
    Nothing,     // no window came
    Message,     // an information or warning box, answered
    Question,    // a question, answered from the table
    Form,        // a form of the module opened (and was gone through and closed)
    Dialog,      // a dialog of the platform (a file or printer choice), cancelled
    Error,       // an error box or the exception window
    Refusal,     // "não disponível nesta versão do módulo" / "Falta Desenvolver!"
    LeftOpen,    // a window still open when the press had ended, closed by the sweep
    Stuck,       // a window nothing could answer, closed by the watchdog
    Closed,      // the press closed the window it was pressed in
};
QString KindName(Kind k);

struct Outcome {
    QString window;   // the window's object name (and view) the control was pressed in
    QString control;  // the control's object name, or its caption
    Kind kind = Kind::Nothing;
    QString text;     // the text shown, or the form opened
};

// An answer to a question whose text holds `fragment`: the caption of the button to press.
struct Answer {
    QString fragment;
    QString button;
};

// A refusal or an error the sweep accepts: in that window, from that control, saying that text,
// with the reason.
struct Accepted {
    QString window;
    QString control;
    QString text;
    QString reason;
};

class Sweeper {
public:
    Sweeper(QList<Answer> answers, QList<Accepted> unfinished, QList<Accepted> pending, QList<Accepted> errors);

    // Presses every control of the window (its controls named in `last` at the end, the ones
    // named in `skip` never); `view` names the window's view in the records. Goes `depth` levels
    // into the forms the presses open. When a press closes the window, `reopen` (if given) is
    // called to open it again and the sweep goes on with the next control; it returns the window.
    void Sweep(QWidget* window, const QString& view, int depth, const QStringList& last = {}, const QStringList& skip = {},
               const std::function<QWidget*()>& reopen = {});
    // Runs `press` (a click that may open modal windows) under the guard: the windows it opens
    // are answered, gone through (depth levels) and closed; what happened is recorded for
    // `window`/`control`.
    void Press(const QString& window, const QString& control, int depth, const std::function<void()>& press);

    // Opens the context menu of every shown grid or list of the window with a right click on its
    // first row and presses each enabled item of it in turn, as the buttons are pressed.
    void SweepMenus(QWidget* window, const QString& view, int depth, QSet<QString>& done);

    // Presses, with the focus where the window has it, the key of every item of the window's
    // menus that no grid's context menu showed (reached only by its key), each key once.
    void SweepShortcuts(QWidget* window, const QString& view, int depth);

    // An outcome the caller saw itself (an opener the module does not export).
    void Record(const Outcome& o) { outcomes_ << o; }
    const QList<Outcome>& Outcomes() const { return outcomes_; }
    // The outcomes that fail the sweep: refusals outside the two lists, errors outside the
    // accepted ones, exceptions, windows left open or stuck.
    QStringList Failures(int from = 0) const;
    // The accepted entries that never came (an entry that no longer happens must leave its list).
    QStringList UnusedEntries() const;
    // Forms opened, controls pressed and outcomes by kind, as lines.
    QStringList Figures() const;
    int FormsOpened() const { return int(formsSeen_.size()); }
    int ControlsPressed() const { return pressed_; }
    int MenuItemsPressed() const { return menuItems_; }
    int MenusOpened() const { return menus_; }

    // Each press's wait for its windows is bounded: a window that stays up longer is closed. A
    // payable title's detail opens in under 2 s, but past 6 s on a machine running the whole suite
    // beside other builds, so the bound sits well above that.
    int pressLimitMs = 15000;
    // Called with each form the first time it is seen, named as in the records, before its
    // buttons are pressed.
    std::function<void(QWidget*, const QString&)> onNewForm;

private:
    void handleWindow(QWidget* w, const QString& window, const QString& control, int depth, QList<Outcome>& found);
    bool accepted(const QList<Accepted>& list, const Outcome& o, QSet<int>* used) const;

    QList<Answer> answers_;
    QList<Accepted> unfinished_, pending_, errors_;
    mutable QSet<int> unfinishedUsed_, pendingUsed_, errorsUsed_;
    QList<Outcome> outcomes_;
    QSet<QString> formsSeen_;
    int pressed_ = 0;
    int menus_ = 0, menuItems_ = 0, keys_ = 0;
    QMap<QString, QSet<QString>> menuCaptions_;  // per window, the items its context menus showed
};

// The texts a window shows: a message box's text, or the labels and memos of a form.
QString WindowText(QWidget* w);
// The controls of a window the sweep presses: visible, enabled push and tool buttons of the
// window itself (not of the windows it opens), in reading order, with their names.
// (Context menus of grids, lists and other controls are reached by SweepMenus.)
QList<QPair<QString, QPointer<QWidget>>> Pressable(QWidget* window);

} // namespace korvel::test::varredura
