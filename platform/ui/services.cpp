#include "platform/ui/services.h"

#include "platform/ui/forms.h"
#include "platform/ui/timers.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <cstdio>
#include <memory>

namespace korvel::ui {

namespace {

UiScript* g_script = nullptr;
FakeClock* g_clock = nullptr;

std::function<void(const QString&)>& failureReporter()
{
    static std::function<void(const QString&)> reporter;
    return reporter;
}

QString kindName(DialogRequest::Kind k)
{
    switch (k) {
    case DialogRequest::Message: return QStringLiteral("message dialog");
    case DialogRequest::Input: return QStringLiteral("input box");
    case DialogRequest::OpenFile: return QStringLiteral("open dialog");
    case DialogRequest::SaveFile: return QStringLiteral("save dialog");
    case DialogRequest::Folder: return QStringLiteral("folder dialog");
    case DialogRequest::Print: return QStringLiteral("print dialog");
    case DialogRequest::ModalForm: return QStringLiteral("modal form");
    case DialogRequest::Shell: return QStringLiteral("shell request");
    }
    return {};
}

QString titleFor(TMsgDlgType t)
{
    switch (t) {
    case mtWarning: return QStringLiteral("Advertência");
    case mtError: return QStringLiteral("Erro");
    case mtInformation: return QStringLiteral("Informação");
    case mtConfirmation: return QStringLiteral("Confirmação");
    case mtCustom: break;
    }
    return QApplication::applicationName();
}

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* caption;
    int result;
};
const ButtonInfo kButtons[] = {
    {mbYes, "&Sim", mrYes}, {mbNo, "&Não", mrNo}, {mbOK, "OK", mrOk}, {mbCancel, "Cancela", mrCancel},
    {mbAbort, "&Abortar", mrAbort}, {mbRetry, "&Repetir", mrRetry}, {mbIgnore, "&Ignorar", mrIgnore},
    {mbAll, "&Todos", mrAll}, {mbNoToAll, "N&ão para todos", mrNoToAll},
    {mbYesToAll, "Sim para &todos", mrYesToAll}, {mbHelp, "&Ajuda", mrNone}, {mbClose, "&Fechar", mrClose}};

const ButtonInfo& infoFor(TMsgDlgBtn b)
{
    for (const auto& i : kButtons)
        if (i.button == b)
            return i;
    return kButtons[2];
}

// The answer a dialog gets when nobody answers it: its cancel button, or its only button.
int escapeResult(const TMsgDlgButtons& buttons)
{
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbAbort, mbClose})
        if (buttons.contains(b))
            return infoFor(b).result;
    return buttons.isEmpty() ? mrOk : infoFor(buttons.first()).result;
}

// The original's filter syntax "Text|pattern|Text|pattern" as Qt's "Text (pattern);;...".
QString qtFilter(const QString& filter)
{
    if (filter.isEmpty())
        return {};
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], pattern);
    }
    return out.join(QStringLiteral(";;"));
}

// Without a display nobody can answer a real dialog: a dialog that no script expects there is
// reported (naming its text) and gets its cancel answer instead of blocking forever.
// A program that drives the windows itself with key and mouse events (a system test of the
// loaded library) says so with the application's property "korvelWindowsDriven": its dialogs and
// modal forms run their own loops as on a display.
bool headless()
{
    if (qApp && qApp->property("korvelWindowsDriven").toBool())
        return false;
    return QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
}

// What a dialog is, in the words of the program's user.
QString nomeDoDialogo(DialogRequest::Kind k)
{
    switch (k) {
    case DialogRequest::Message: return QStringLiteral("a mensagem");
    case DialogRequest::Input: return QStringLiteral("a pergunta");
    case DialogRequest::OpenFile: return QStringLiteral("a escolha de arquivo");
    case DialogRequest::SaveFile: return QStringLiteral("a escolha de arquivo para gravar");
    case DialogRequest::Folder: return QStringLiteral("a escolha de pasta");
    case DialogRequest::Print: return QStringLiteral("a escolha de impressora");
    case DialogRequest::ModalForm: return QStringLiteral("a janela");
    case DialogRequest::Shell: return QStringLiteral("a abertura de arquivo");
    }
    return {};
}

UiScript* scriptOrHeadless(const DialogRequest& req)
{
    if (UiScript* s = UiScript::Active())
        return s;
    if (!headless())
        return nullptr;
    if (failureReporter()) {
        UiScript::ReportFailure(QStringLiteral("unexpected %1 (no script, no display)").arg(req.Describe()));
        return nullptr;
    }
    // A program run without a display (a print from the command line): its user is told, in
    // the program's language, what could not be shown and that it was left unanswered.
    QString texto = req.text.simplified();
    if (texto.size() > 120)
        texto = texto.left(117) + QStringLiteral("...");
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("Sem tela para mostrar %1 \"%2\": ela foi fechada sem resposta.")
                                .arg(nomeDoDialogo(req.kind), texto.isEmpty() ? req.caption : texto)));
    return nullptr;
}

// The message box a person sees, with the system's button captions; answer, when given, is the
// result whose button the script presses once the box runs its own loop.
int execMessageBox(const DialogRequest& req, std::optional<int> answer)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(req.caption);
    box.setText(req.text);
    switch (req.icon) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
    }
    QList<QPair<QAbstractButton*, int>> map;
    const int escape = escapeResult(req.buttons);
    for (TMsgDlgBtn b : req.buttons) {
        const auto& info = infoFor(b);
        auto* button = box.addButton(QString::fromUtf8(info.caption), QMessageBox::ActionRole);
        map.append({button, info.result});
        // Esc answers as the dialog's cancelling button (Cancel, else No...); Enter the first.
        if (info.result == escape)
            box.setEscapeButton(button);
        if (map.size() == 1)
            box.setDefaultButton(static_cast<QPushButton*>(button));
    }
    if (answer) {
        QAbstractButton* press = nullptr;
        for (const auto& [button, result] : map)
            if (result == *answer)
                press = button;
        // Pressed after the box has been shown and has taken the focus, from inside its loop.
        QTimer::singleShot(0, &box, [&box, press] {
            QTimer::singleShot(0, &box, [&box, press] {
                if (press)
                    press->click();
                else
                    box.reject();
            });
        });
    }
    box.exec();
    for (const auto& [button, result] : map)
        if (box.clickedButton() == button)
            return result;
    return escape;
}

int showMessage(DialogRequest req)
{
    if (UiScript* s = UiScript::Active()) {
        auto a = s->Take(req);
        const int result = a.matched ? a.result : escapeResult(req.buttons);
        if (s->ShowsDialogs())
            return execMessageBox(req, result);
        return result;
    }
    if (headless()) {
        scriptOrHeadless(req);
        return escapeResult(req.buttons);
    }
    return execMessageBox(req, std::nullopt);
}

} // namespace

int RunMessageBox(const DialogRequest& req) { return execMessageBox(req, std::nullopt); }

QString DialogRequest::Describe() const
{
    QString d = kindName(kind);
    if (kind == ModalForm)
        return QStringLiteral("%1 %2 \"%3\"").arg(d, formName, text);
    if (!caption.isEmpty())
        d += QStringLiteral(" [%1]").arg(caption);
    return QStringLiteral("%1 \"%2\"").arg(d, text);
}

int MessageDlg(const QString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int)
{
    DialogRequest r;
    r.kind = DialogRequest::Message;
    r.text = Msg;
    r.icon = DlgType;
    r.caption = titleFor(DlgType);
    r.buttons = Buttons.isEmpty() ? TMsgDlgButtons{mbOK} : Buttons;
    return showMessage(r);
}

int MessageBox(const QString& Text, const QString& Caption, int Flags)
{
    DialogRequest r;
    r.kind = DialogRequest::Message;
    r.text = Text;
    r.caption = Caption;
    switch (Flags & 0xF0) {
    case MB_ICONERROR: r.icon = mtError; break;
    case MB_ICONQUESTION: r.icon = mtConfirmation; break;
    case MB_ICONWARNING: r.icon = mtWarning; break;
    case MB_ICONINFORMATION: r.icon = mtInformation; break;
    default: r.icon = mtCustom;
    }
    switch (Flags & 0x0F) {
    case MB_OKCANCEL: r.buttons = {mbOK, mbCancel}; break;
    case MB_ABORTRETRYIGNORE: r.buttons = {mbAbort, mbRetry, mbIgnore}; break;
    case MB_YESNOCANCEL: r.buttons = {mbYes, mbNo, mbCancel}; break;
    case MB_YESNO: r.buttons = {mbYes, mbNo}; break;
    case MB_RETRYCANCEL: r.buttons = {mbRetry, mbCancel}; break;
    default: r.buttons = {mbOK};
    }
    return showMessage(r);
}

void ShowMessage(const QString& Msg)
{
    DialogRequest r;
    r.kind = DialogRequest::Message;
    r.text = Msg;
    r.caption = QApplication::applicationName();
    r.buttons = {mbOK};
    showMessage(r);
}

bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    DialogRequest r;
    r.kind = DialogRequest::Input;
    r.caption = Caption;
    r.text = Prompt;
    r.value = Value;
    if (UiScript* s = UiScript::Active()) {
        auto a = s->Take(r);
        if (!a.matched || !a.value)
            return false;
        Value = *a.value;
        return true;
    }
    if (headless()) {
        scriptOrHeadless(r);
        return false;
    }
    bool ok = false;
    const QString v = QInputDialog::getText(QApplication::activeWindow(), Caption, Prompt, QLineEdit::Normal, Value, &ok);
    if (ok)
        Value = v;
    return ok;
}

QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default)
{
    QString v = Default;
    return InputQuery(Caption, Prompt, v) ? v : Default;
}

namespace {

// The file list's dates in the program's language: the platform's model writes them in the
// system's (an unset system language gives English month names).
class DatasNoIdioma : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == 3) {
            const QDateTime quando = QFileInfo(sourceModel()->data(mapToSource(index), QFileSystemModel::FilePathRole).toString()).lastModified();
            if (quando.isValid())
                return QLocale().toString(quando, QStringLiteral("dd/MM/yyyy HH:mm"));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

QFileDialog* CreateFileDialog(const FileDialogOptions& o, bool save, QWidget* parent)
{
    auto* dlg = new QFileDialog(parent, o.Title, o.InitialDir, qtFilter(o.Filter));
    dlg->setOption(QFileDialog::DontUseNativeDialog, true);
    dlg->setLocale(QLocale());
    dlg->setProxyModel(new DatasNoIdioma(dlg));
    if (save) {
        dlg->setAcceptMode(QFileDialog::AcceptSave);
        dlg->setFileMode(QFileDialog::AnyFile);
        if (!o.FileName.isEmpty())
            dlg->selectFile(o.FileName);
    } else {
        dlg->setAcceptMode(QFileDialog::AcceptOpen);
        dlg->setFileMode(o.AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    return dlg;
}

bool OpenDialog(const FileDialogOptions& o, QStringList& files)
{
    DialogRequest r;
    r.kind = DialogRequest::OpenFile;
    r.caption = o.Title;
    r.text = o.InitialDir;
    r.value = o.FileName;
    r.filter = o.Filter;
    if (UiScript* s = UiScript::Active()) {
        auto a = s->Take(r);
        if (!a.matched || a.files.isEmpty())
            return false;
        files = o.AllowMultiSelect ? a.files : QStringList{a.files.first()};
        return true;
    }
    if (headless()) {
        scriptOrHeadless(r);
        return false;
    }
    std::unique_ptr<QFileDialog> dlg(CreateFileDialog(o, false, QApplication::activeWindow()));
    QStringList chosen;
    if (dlg->exec() == QDialog::Accepted)
        chosen = dlg->selectedFiles();
    if (!o.AllowMultiSelect && chosen.size() > 1)
        chosen = QStringList{chosen.first()};
    if (chosen.isEmpty())
        return false;
    files = chosen;
    return true;
}

bool SaveDialog(const FileDialogOptions& o, QString& file)
{
    DialogRequest r;
    r.kind = DialogRequest::SaveFile;
    r.caption = o.Title;
    r.text = o.InitialDir;
    r.value = o.FileName;
    r.filter = o.Filter;
    QString chosen;
    if (UiScript* s = UiScript::Active()) {
        auto a = s->Take(r);
        if (!a.matched || !a.value || a.value->isEmpty())
            return false;
        chosen = *a.value;
    } else {
        if (headless()) {
            scriptOrHeadless(r);
            return false;
        }
        std::unique_ptr<QFileDialog> dlg(CreateFileDialog(o, true, QApplication::activeWindow()));
        if (dlg->exec() == QDialog::Accepted && !dlg->selectedFiles().isEmpty())
            chosen = dlg->selectedFiles().first();
        if (chosen.isEmpty())
            return false;
    }
    if (!o.DefaultExt.isEmpty() && !chosen.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
        chosen += QLatin1Char('.') + o.DefaultExt;
    file = chosen;
    return true;
}

bool SelectDirectory(const QString& caption, const QString& root, QString& directory)
{
    DialogRequest r;
    r.kind = DialogRequest::Folder;
    r.caption = caption;
    r.text = caption;
    r.value = directory.isEmpty() ? root : directory;
    if (UiScript* s = UiScript::Active()) {
        auto a = s->Take(r);
        if (!a.matched || !a.value || a.value->isEmpty())
            return false;
        directory = *a.value;
        return true;
    }
    if (headless()) {
        scriptOrHeadless(r);
        return false;
    }
    const QString d = QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, r.value);
    if (d.isEmpty())
        return false;
    directory = d;
    return true;
}

bool ShellExecuteFile(const QString& verb, const QString& file)
{
    DialogRequest r;
    r.kind = DialogRequest::Shell;
    r.caption = file;
    r.text = verb;
    r.value = file;
    if (UiScript* s = UiScript::Active()) {
        auto a = s->Take(r);
        return a.matched && a.result != 0;
    }
    if (headless()) {
        scriptOrHeadless(r);
        return false;
    }
    if (verb == QLatin1String("print"))
        return QProcess::startDetached(QStringLiteral("lp"), {QStringLiteral("--"), file});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

bool PrintDialog(QString& Printer, int& Copies, QString* OutputFile)
{
    DialogRequest r;
    r.kind = DialogRequest::Print;
    r.caption = QStringLiteral("Imprimir");
    r.value = Printer;
    if (UiScript* s = UiScript::Active()) {
        auto a = s->Take(r);
        if (!a.matched || !a.value)
            return false;
        Printer = *a.value;
        Copies = a.result;
        if (OutputFile)
            OutputFile->clear();
        return true;
    }
    if (headless()) {
        scriptOrHeadless(r);
        return false;
    }
    QPrinter printer;
    if (!Printer.isEmpty())
        printer.setPrinterName(Printer);
    printer.setCopyCount(Copies > 0 ? Copies : 1);
    QPrintDialog dlg(&printer, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    Copies = printer.copyCount();
    const bool arquivo = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    if (OutputFile)
        *OutputFile = arquivo ? printer.outputFileName() : QString();
    Printer = arquivo && OutputFile ? QString() : printer.printerName();
    return true;
}

// --- script ---------------------------------------------------------------------------------

UiScript::UiScript() : previous_(g_script) { g_script = this; }

UiScript::~UiScript()
{
    g_script = previous_;
    for (const auto& e : queue_)
        ReportFailure(QStringLiteral("expected %1 \"%2\" was never shown").arg(kindName(e.kind), e.part));
}

UiScript* UiScript::Active() { return g_script; }

void UiScript::SetFailureReporter(std::function<void(const QString&)> reporter) { failureReporter() = std::move(reporter); }

void UiScript::ReportFailure(const QString& text)
{
    if (auto& r = failureReporter())
        r(text);
    else
        std::fprintf(stderr, "UI script failure: %s\n", qPrintable(text));
}

UiScript& UiScript::ExpectMessage(const QString& textPart, int result)
{
    Answer a;
    a.result = result;
    queue_.push_back({DialogRequest::Message, textPart, a});
    return *this;
}

UiScript& UiScript::ExpectInput(const QString& promptPart, std::optional<QString> value)
{
    Answer a;
    a.value = std::move(value);
    a.result = a.value ? mrOk : mrCancel;
    queue_.push_back({DialogRequest::Input, promptPart, a});
    return *this;
}

UiScript& UiScript::ExpectOpenFile(const QStringList& files)
{
    Answer a;
    a.files = files;
    queue_.push_back({DialogRequest::OpenFile, QString(), a});
    return *this;
}

UiScript& UiScript::ExpectSaveFile(const QString& file)
{
    Answer a;
    a.value = file;
    queue_.push_back({DialogRequest::SaveFile, QString(), a});
    return *this;
}

UiScript& UiScript::ExpectFolder(const QString& folder)
{
    Answer a;
    a.value = folder;
    queue_.push_back({DialogRequest::Folder, QString(), a});
    return *this;
}

UiScript& UiScript::ExpectPrint(std::optional<QString> printer, int copies)
{
    Answer a;
    a.value = std::move(printer);
    a.result = copies;
    queue_.push_back({DialogRequest::Print, QString(), a});
    return *this;
}

UiScript& UiScript::ExpectShell(const QString& verb, bool done)
{
    Answer a;
    a.result = done ? 1 : 0;
    queue_.push_back({DialogRequest::Shell, verb, a});
    return *this;
}

UiScript& UiScript::ExpectModal(const QString& formName, std::function<void(TForm*)> answer)
{
    Answer a;
    a.modal = std::move(answer);
    queue_.push_back({DialogRequest::ModalForm, formName, a});
    return *this;
}

UiScript::Answer UiScript::Take(const DialogRequest& request)
{
    shown_.append(request);
    if (!queue_.empty()) {
        const Expectation& e = queue_.front();
        const bool sameKind = e.kind == request.kind;
        const bool matches = sameKind
            && (request.kind == DialogRequest::ModalForm ? e.part == request.formName
                                                         : request.text.contains(e.part));
        if (matches) {
            Answer a = e.answer;
            a.matched = true;
            queue_.pop_front();
            return a;
        }
        ReportFailure(QStringLiteral("unexpected %1 (the script expected %2 \"%3\")")
                          .arg(request.Describe(), kindName(e.kind), e.part));
        return {};
    }
    ReportFailure(QStringLiteral("unexpected %1").arg(request.Describe()));
    return {};
}

int RunModalForm(TForm* form)
{
    if (UiScript* s = UiScript::Active()) {
        DialogRequest r;
        r.kind = DialogRequest::ModalForm;
        r.text = form->Caption();
        r.formName = form->objectName();
        auto a = s->Take(r);
        // Shown as for a person (show handler, focus), but the script answers instead of a loop.
        form->Show();
        if (!a.matched || !a.modal) {
            form->ForceEndModal(mrCancel);
            return mrCancel;
        }
        a.modal(form);
        // The script's answer goes through the close query like a person's would.
        const int result = form->EndModalLoop();
        if (result == mrNone) {
            UiScript::ReportFailure(QStringLiteral("modal form %1 \"%2\" was left open by the script").arg(r.formName, r.text));
            form->ForceEndModal(mrCancel);
            return mrCancel;
        }
        return result;
    }
    if (headless()) {
        DialogRequest r;
        r.kind = DialogRequest::ModalForm;
        r.text = form->Caption();
        r.formName = form->objectName();
        scriptOrHeadless(r);
        return mrCancel;
    }
    return form->RunModalLoop();
}

// --- clock ----------------------------------------------------------------------------------

TDateTime Now()
{
    if (g_clock)
        return g_clock->Now();
    const QDateTime now = QDateTime::currentDateTime();
    const QDate base(1899, 12, 30);
    return double(base.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

void Sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (g_clock) {
        g_clock->Set(g_clock->Now() + milliseconds / 86400000.0);
        return;
    }
    QThread::msleep(milliseconds);
}

void ProcessMessages()
{
    QApplication::processEvents();
    if (g_clock)
        g_clock->FireDue();
}

FakeClock::FakeClock(TDateTime start) : now_(start), previous_(g_clock)
{
    g_clock = this;
    detail::TimersClockChanged();
}

FakeClock::~FakeClock()
{
    g_clock = previous_;
    detail::TimersClockChanged();
}

FakeClock* FakeClock::Active() { return g_clock; }

void FakeClock::Set(TDateTime now)
{
    const qint64 delta = qint64((now - now_) * 86400000.0 + (now >= now_ ? 0.5 : -0.5));
    now_ = now;
    nowMs_ += delta;
}

void FakeClock::Advance(qint64 milliseconds)
{
    const qint64 target = nowMs_ + milliseconds;
    while (true) {
        const qint64 due = detail::TimersNextDue();
        if (due < 0 || due > target)
            break;
        now_ += (due - nowMs_) / 86400000.0;
        nowMs_ = due;
        detail::TimersFireDue(nowMs_);
    }
    now_ += (target - nowMs_) / 86400000.0;
    nowMs_ = target;
}

void FakeClock::FireDue() { detail::TimersFireDue(nowMs_); }

} // namespace korvel::ui
