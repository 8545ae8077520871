// korvel-host: opens an embedded database (or, asked for the demo, creates one with demo data),
// hands the session to the module as the enterprise system's host does, and opens the
// incoming-invoice workplace.
#include "host/host_session.h"
#include "host/host_window.h"
#include "host/openers.h"
#include "host/sql_console.h"

#include "platform/core/files.h"

#include "platform/dotmatrix/rdprint.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace {

void say(const QString& text) { std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData()); std::fflush(stdout); }
void complain(const QString& text) { std::fprintf(stderr, "korvel-host: %s\n", text.toLocal8Bit().constData()); }

// The window the module shows: the active modal window, or the newest visible top-level one.
QWidget* shownWindow()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->testAttribute(Qt::WA_DontShowOnScreen))
            found = w;
    return found;
}

// Headless: once the window is up, grab it to a PNG, close it so the call returns and end the
// run. A picture that could not be taken or written is a failure of the run.
// With passMessages, the messages shown before the window (a headless form opened modal shows
// them in loops of their own) are printed and closed, and the window after them is the picture.
void scheduleScreenshot(const QString& file, bool& failed, bool& done, bool passMessages = false)
{
    // Looked for every 50 ms, for up to 10 s: the window is up as soon as the module has shown
    // it and the events it posted have run.
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, file, &failed, &done, passMessages] {
        QWidget* w = shownWindow();
        if (auto* box = qobject_cast<QMessageBox*>(w); box && passMessages) {
            say(QStringLiteral("message: %1").arg(box->text()));
            box->close();
            return;
        }
        // After the picture, what the closing form still shows is closed too, until it returns.
        if (done) {
            if (w)
                w->close();
            return;
        }
        if (!w && ++*tries < 200)
            return;
        if (!passMessages) {
            timer->stop();
            timer->deleteLater();
        }
        if (!w) {
            complain(QStringLiteral("no window was shown; no screenshot written"));
            failed = true;
            done = true;
            QCoreApplication::quit();
            return;
        }
        // Encoded in memory and written whole: an existing file is replaced only by a whole picture.
        QByteArray png;
        QBuffer buffer(&png);
        QString why;
        if (!buffer.open(QIODevice::WriteOnly) || !w->grab().save(&buffer, "PNG"))
            why = QStringLiteral("the picture could not be encoded");
        if (why.isEmpty() && korvel::WriteFileWhole(file, png, why))
            say(QStringLiteral("screenshot of \"%1\" written to %2").arg(w->windowTitle(), file));
        else {
            complain(QStringLiteral("could not write the screenshot to %1 (%2)").arg(file, why));
            failed = true;
        }
        w->close();
        // The picture may be taken in a loop the module runs before the host's own starts: the
        // host then skips its loop.
        done = true;
        QCoreApplication::quit();
    });
    timer->start();
}

// --- printing an invoice through a print entry point -----------------------------------------
// `--print EXPORT --invoice KEY --output FILE`: the host's own call of a print entry point, with
// its owner object, a dot-matrix printer whose output goes to the file, and the invoice key.
struct PrintRequest {
    QString entryPoint;
    QString invoice;
    QString output;
    double key = 0;
    bool wanted() const { return !entryPoint.isEmpty() || !invoice.isEmpty() || !output.isEmpty(); }
};

// Takes the print options out of the argument list, leaving the others to the host's parser.
bool takePrintOptions(QStringList& args, PrintRequest& r, QString& message)
{
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        QString* target = args[i] == QLatin1String("--print") ? &r.entryPoint
                        : args[i] == QLatin1String("--invoice") ? &r.invoice
                        : args[i] == QLatin1String("--output") ? &r.output : nullptr;
        if (!target) {
            rest << args[i];
            continue;
        }
        if (i + 1 >= args.size()) {
            message = QStringLiteral("missing value after %1").arg(args[i]);
            return false;
        }
        *target = args[++i];
    }
    args = rest;
    if (r.wanted() && (r.entryPoint.isEmpty() || r.invoice.isEmpty() || r.output.isEmpty())) {
        message = QStringLiteral("--print needs --invoice KEY and --output FILE");
        return false;
    }
    if (r.wanted()) {
        // A key is a whole number a double holds exactly: "9100.6" or "NaN" name no invoice.
        bool ok = false;
        const qint64 whole = r.invoice.trimmed().toLongLong(&ok);
        if (!ok || whole <= 0 || whole > (qint64(1) << 53)) {
            message = QStringLiteral("--invoice needs an invoice's key (a whole number from 1), not '%1'").arg(r.invoice);
            return false;
        }
        r.key = double(whole);
    }
    return true;
}

// The printer's output: every document the component hands over, kept until the print ends; the
// file is written once the print is whole, so a failed print leaves an existing file as it was.
class FileOutput : public korvel::dotmatrix::TRDprintOutput {
public:
    void Send(const korvel::dotmatrix::TRDDocument& document, const QByteArray& bytes, int copies) override
    {
        for (int i = 0; i < copies; ++i)
            printed.append(bytes);
        ++documents;
        pages += int(document.Pages.size()) * copies;
    }
    // The file is the printer: the forms' printer set-up has nothing to ask.
    bool IsPrinter() const override { return true; }
    QByteArray printed;
    int documents = 0;
    int pages = 0;
};

int printInvoice(void* library, korvel_ora_session* session, const PrintRequest& r)
{
    using PrintEntry = void (*)(QObject*, korvel::dotmatrix::TRDprint*, double);
    const double key = r.key;
    auto entry = reinterpret_cast<PrintEntry>(dlsym(library, r.entryPoint.toUtf8().constData()));
    if (!entry) {
        complain(QStringLiteral("the module exports no print entry point named %1").arg(r.entryPoint));
        return 1;
    }
    auto output = std::make_shared<FileOutput>();
    QObject owner;
    korvel::dotmatrix::TRDprint printer(&owner);
    printer.SetSaida(output);
    say(QStringLiteral("calling %1 for invoice %2").arg(r.entryPoint, r.invoice));
    try {
        entry(&owner, &printer, key);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (text == QLatin1String("Operation aborted"))
            complain(QStringLiteral("%1 ended with the silent abort; nothing more to report").arg(r.entryPoint));
        else
            complain(QStringLiteral("%1 failed: %2").arg(r.entryPoint, text));
        say(QStringLiteral("nothing was written to %1").arg(r.output));
        return 1;
    }
    if (!output->documents) {
        complain(QStringLiteral("%1 returned without printing anything").arg(r.entryPoint));
        return 1;
    }
    QString why;
    if (!korvel::WriteFileWhole(r.output, output->printed, why)) {
        complain(QStringLiteral("cannot write %1: %2; nothing was written").arg(r.output, why));
        return 1;
    }
    QString mark;
    try {
        mark = oracle::sessionFromHandle(session)->selectValue(
            QStringLiteral("select uso_interno from korvel_mat.nota_entrada where sequencial_nota_entrada = :k"),
            {{QStringLiteral("k"), key}}).AsString();
    } catch (const std::exception& e) {
        mark = QString::fromUtf8(e.what());
    }
    say(QStringLiteral("printed %1 page(s) in %2 document(s), %3 bytes written to %4; print mark USO_INTERNO = '%5'")
            .arg(output->pages).arg(output->documents).arg(output->printed.size()).arg(r.output, mark));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before any window system starts, so a bad one fails plainly. A
    // password on it is wiped from the arguments at once: the process list shows them to everyone.
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
        if (i > 0 && std::strcmp(argv[i - 1], "--password") == 0)
            std::memset(argv[i], 0, std::strlen(argv[i]));
    }
    host::Options options;
    QString message;
    PrintRequest printRequest;
    if (!takePrintOptions(args, printRequest, message) || !host::ParseOptions(args, options, message)) {
        complain(message + QStringLiteral(" (korvel-host --help lists the options)"));
        return 2;
    }
    if (options.help) {
        std::fprintf(stdout, "%s", host::Usage().toLocal8Bit().constData());
        return 0;
    }
    if (!host::TakePassword(options, message)) {
        complain(message + QStringLiteral(" (korvel-host --help lists the options)"));
        return 2;
    }
    // A print or a picture over the database file would destroy it: refused before anything opens.
    for (const QString& output : {printRequest.output, options.screenshot}) {
        if (!output.isEmpty() && !host::CheckOutputFile(output, options.database, message)) {
            complain(message);
            return 2;
        }
    }
    // The console needs no windows; without a display the windows are drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (options.sqlConsole ||
        (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (options.modulePath.isEmpty())
        options.modulePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(KORVEL_MODULE_FILE));

    korvel_ora_session* session = host::OpenHostSession(options, message);
    if (!session) {
        complain(message);
        return 1;
    }
    if (!host::CheckCompany(session, options, message)) {
        complain(message);
        korvel_ora_close(session);
        return 1;
    }
    if (options.sqlConsole) {
        oracle::Session* s = oracle::sessionFromHandle(session);
        int failures = 0;
        QTextStream out(stdout), err(stderr);
        try {
            // The session set-up the module's own connection makes: NLS and current company.
            s->execute(QStringLiteral("BEGIN KORVEL.SET_NLS_PARAMETERS; END;"));
            s->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;"), {{QStringLiteral("empresa"), double(options.company)}});
            QTextStream in(stdin);
            failures = host::RunConsole(*s, in.readAll(), options.binds, out, err);
            s->commit();
        } catch (const std::exception& e) {
            err << QString::fromUtf8(e.what()) << '\n';
            failures = 1;
        }
        korvel_ora_close(session);
        return failures ? 1 : 0;
    }
    // A server's address may carry a password: it is never printed.
    say(QStringLiteral("database %1 opened").arg(oracle::Database::namesServer(options.database) ? oracle::Database::withoutPassword(options.database) : options.database));

    host::Module module;
    int status = 0;
    bool screenshotFailed = false;
    bool screenshotDone = false;
    try {
        if (!host::AttachModule(session, options, module, message)) {
            complain(message);
            korvel_ora_close(session);
            return 1;
        }
        say(QStringLiteral("module attached to %1 as %2, company %3, language %4")
                .arg(oracle::Database::namesServer(options.database) ? QStringLiteral("the server's database") : QFileInfo(options.database).fileName(),
                     options.user.toUpper())
                .arg(options.company)
                .arg(host::LanguageName(options.language)));
        // The module takes the session parameters out of the session table; any left were not read.
        const int left = int(oracle::sessionFromHandle(session)->selectValue(
            QStringLiteral("select count(*) from korvel.korvel_session where name like '*BDE*%'")).AsInteger());
        if (left > 0)
            complain(QStringLiteral("the module left %1 of the %2 session parameters unread in the session table")
                         .arg(left).arg(host::SessionRows(options).size()));

        if (printRequest.wanted()) {
            status = printInvoice(module.library, session, printRequest);
            module.LibExit();
            host::UnloadModule(module);
            korvel_ora_close(session);
            return status;
        }

        // Without a display the module runs no modal loop; the screen is shown modeless to be grabbed.
        const bool semTela = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                             QGuiApplication::platformName() == QLatin1String("minimal");
        const bool modal = options.modal && !(semTela && !options.screenshot.isEmpty());
        if (!options.screenshot.isEmpty()) {
            // A form opened by itself is modal: headless, its loop runs so that it can be pictured.
            const bool opened = !options.open.isEmpty();
            if (opened && semTela)
                qApp->setProperty("korvelWindowsDriven", true);
            scheduleScreenshot(options.screenshot, screenshotFailed, screenshotDone, opened);
        }
        if (!options.open.isEmpty()) {
            // One form of the module, as the enterprise system's menu opens it; it returns closed.
            const host::Opener& opener = *host::FindOpener(options.open);
            QList<double> keys;
            host::ParseKeys(opener, options.keys, keys, message);
            if (!host::Open(module.library, session, opener, options.company, keys, message)) {
                complain(message);
                status = 1;
            } else if (!options.screenshot.isEmpty() && !screenshotDone) {
                complain(QStringLiteral("%1 closed before a window was shown; no screenshot written").arg(opener.caption));
                status = 1;
            }
        } else if (options.menu) {
            host::HostWindow window(module, session, options.company);
            window.show();
            if (!screenshotDone)
                app.exec();
        } else {
            module.Ex_F_Nota_Entrada_Novo(nullptr, modal);
            if (!modal && !screenshotDone)
                app.exec();
        }
    } catch (const std::exception& e) {
        complain(QString::fromUtf8(e.what()));
        status = 1;
    }
    if (screenshotFailed)
        status = 1;
    module.LibExit();
    host::UnloadModule(module);
    korvel_ora_close(session);
    return status;
}
