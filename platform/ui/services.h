#pragma once
// Everything a person answers, and the workstation clock, go through these services. Without a
// script they show real dialogs and read the real clock; a test installs a UiScript (queued
// answers, callbacks for modal forms) and a FakeClock (a clock it sets, timers it fires), and a
// dialog the script did not expect fails the test with the dialog's text.
#include "platform/core/datetime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace korvel::ui {

class TForm;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = QList<TMsgDlgBtn>;

// Modal results; the same numbers as the dialog-box answers (IDOK, IDYES...).
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11
};

// Flags of the plain message box.
enum : int {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40, MB_DEFBUTTON2 = 0x100
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// A message dialog with its icon, buttons and the system's button captions; returns the modal
// result of the button pressed.
int MessageDlg(const QString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int HelpCtx = 0);
// The plain message box with a caption of its own; returns IDOK, IDYES, ...
int MessageBox(const QString& Text, const QString& Caption, int Flags);
void ShowMessage(const QString& Msg);
// True with the typed value when the user pressed OK.
bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value);
// The typed value, or Default when cancelled.
QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default);

// File, folder and print dialogs. Each returns false when cancelled.
struct FileDialogOptions {
    QString Title;
    QString Filter;      // "XML (*.xml)|*.xml|Todos (*.*)|*.*", the original's filter syntax
    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    bool AllowMultiSelect = false;
};
// The file dialog OpenDialog and SaveDialog show on a screen: Qt's own, in the program's language,
// its file list's dates included. The caller owns it.
QFileDialog* CreateFileDialog(const FileDialogOptions& options, bool save, QWidget* parent = nullptr);
bool OpenDialog(const FileDialogOptions& options, QStringList& files);
bool SaveDialog(const FileDialogOptions& options, QString& file);
bool SelectDirectory(const QString& caption, const QString& root, QString& directory);
// The printer dialog; Printer receives the chosen printer's name, Copies the copies. With
// OutputFile given, a print to a file chosen in the dialog ("Imprimir para arquivo (PDF)") puts
// the file's path there and leaves Printer empty; a printer chosen leaves it empty.
bool PrintDialog(QString& Printer, int& Copies, QString* OutputFile = nullptr);
// Hands a file to the desktop: the verb "open" shows it with the program its type has, "print"
// sends it to the default printer. False when the desktop could not do it.
bool ShellExecuteFile(const QString& verb, const QString& file);

// What a dialog asked, as a script sees it.
struct DialogRequest {
    enum Kind { Message, Input, OpenFile, SaveFile, Folder, Print, ModalForm, Shell };
    Kind kind = Message;
    QString caption;
    QString text;  // message, prompt, or the modal form's caption
    TMsgDlgType icon = mtCustom;
    TMsgDlgButtons buttons;
    QString value;  // default value of an input, file name of a file dialog
    QString filter;
    QString formName;  // objectName of a modal form
    // Shell: the verb is the text, the file the value.
    QString Describe() const;
};

// A test's script of answers. While one is alive every dialog is answered from it, in the order
// queued; the expectations left when it is destroyed are reported as dialogs that never came.
class UiScript {
public:
    UiScript();
    ~UiScript();
    UiScript(const UiScript&) = delete;
    UiScript& operator=(const UiScript&) = delete;

    // The next dialog must be a message whose text contains textPart; it is answered with result.
    UiScript& ExpectMessage(const QString& textPart, int result);
    // An input box whose prompt contains promptPart; nullopt cancels it.
    UiScript& ExpectInput(const QString& promptPart, std::optional<QString> value);
    // File dialogs: empty answers cancel.
    UiScript& ExpectOpenFile(const QStringList& files);
    UiScript& ExpectSaveFile(const QString& file);
    UiScript& ExpectFolder(const QString& folder);
    UiScript& ExpectPrint(std::optional<QString> printer, int copies = 1);
    // A file handed to the desktop with this verb; done tells whether the desktop managed.
    UiScript& ExpectShell(const QString& verb, bool done = true);
    // A modal form of this object name: the callback gets the shown form and ends it (sets a
    // modal result or clicks its button).
    UiScript& ExpectModal(const QString& formName, std::function<void(TForm*)> answer);

    // Messages are shown as the real windows a person sees (they take the focus and run their own
    // loop) and the script's answer presses their button from inside that loop, so that the code
    // that asked lives through what a real dialog does to the focus and the event queue.
    UiScript& ShowDialogs(bool on = true)
    {
        showDialogs_ = on;
        return *this;
    }
    bool ShowsDialogs() const { return showDialogs_; }

    // Every dialog that was shown, answered or not, in order.
    const QList<DialogRequest>& Shown() const { return shown_; }
    int Pending() const { return int(queue_.size()); }

    // Where failures go: a test binary reports them as test failures; the default prints them.
    static void SetFailureReporter(std::function<void(const QString&)> reporter);
    static void ReportFailure(const QString& text);

    // Internal: the services ask the active script.
    static UiScript* Active();
    struct Answer {
        bool matched = false;
        int result = mrCancel;
        std::optional<QString> value;
        QStringList files;
        std::function<void(TForm*)> modal;
    };
    Answer Take(const DialogRequest& request);

private:
    struct Expectation {
        DialogRequest::Kind kind;
        QString part;
        Answer answer;
    };
    std::deque<Expectation> queue_;
    QList<DialogRequest> shown_;
    UiScript* previous_ = nullptr;
    bool showDialogs_ = false;
};

// The message dialog on the screen, whatever script or platform: the chosen button's result;
// Esc gives the cancelling button's. Used by MessageDlg when there is a display.
int RunMessageBox(const DialogRequest& req);

// Runs a form's modal loop, or hands the form to the active script. Used by TForm::ShowModal.
int RunModalForm(TForm* form);

// The workstation clock, sleeps and message pumping.
TDateTime Now();
void Sleep(int milliseconds);
void ProcessMessages();

// A clock that a test sets and moves. While one is alive, Now() reads it, Sleep() moves it without
// firing timers, and timers fire only when the test advances the clock or pumps messages.
class FakeClock {
public:
    explicit FakeClock(TDateTime start);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    TDateTime Now() const { return now_; }
    void Set(TDateTime now);
    // Moves the clock and fires every timer that falls due on the way, in time order.
    void Advance(qint64 milliseconds);
    // Fires the timers that are already due.
    void FireDue();

    static FakeClock* Active();
    qint64 NowMs() const { return nowMs_; }

private:
    TDateTime now_;
    qint64 nowMs_ = 0;  // milliseconds since the fake clock started, the timers' time line
    FakeClock* previous_ = nullptr;
};

} // namespace korvel::ui
