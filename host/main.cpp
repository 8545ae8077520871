// korvel-host: opens (or creates, with demo data) an embedded database, hands the session to the
// module as the enterprise system's host does, and opens the incoming-invoice workplace.
#include "host/host_session.h"
#include "host/sql_console.h"

#include "platform/dotmatrix/rdprint.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>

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

// Headless: once the window is up, grab it to a PNG and close it so the call returns.
void scheduleScreenshot(const QString& file)
{
    QTimer::singleShot(800, [file] {
        QWidget* w = shownWindow();
        if (!w) {
            complain(QStringLiteral("no window was shown; no screenshot written"));
            return;
        }
        if (w->grab().save(file))
            say(QStringLiteral("screenshot of \"%1\" written to %2").arg(w->windowTitle(), file));
        else
            complain(QStringLiteral("could not write %1").arg(file));
        w->close();
    });
}

// --- printing an invoice through a print entry point -----------------------------------------
// `--print EXPORT --invoice KEY --output FILE`: the host's own call of a print entry point, with
// its owner object, a dot-matrix printer whose output goes to the file, and the invoice key.
struct PrintRequest {
    QString entryPoint;
    QString invoice;
    QString output;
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
    return true;
}

// The printer's output: every document the component hands over, appended to the file.
class FileOutput : public korvel::dotmatrix::TRDprintOutput {
public:
    explicit FileOutput(const QString& path) : path_(path) {}
    void Send(const korvel::dotmatrix::TRDDocument& document, const QByteArray& bytes, int copies) override
    {
        QFile f(path_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path_, f.errorString()).toStdString());
        for (int i = 0; i < copies; ++i)
            f.write(bytes);
        ++documents;
        pages += int(document.Pages.size()) * copies;
        written += bytes.size() * copies;
    }
    QString path_;
    int documents = 0;
    int pages = 0;
    qint64 written = 0;
};

int printInvoice(void* library, korvel_ora_session* session, const PrintRequest& r)
{
    using PrintEntry = void (*)(QObject*, korvel::dotmatrix::TRDprint*, double);
    bool ok = false;
    const double key = r.invoice.toDouble(&ok);
    if (!ok) {
        complain(QStringLiteral("--invoice needs a number, not '%1'").arg(r.invoice));
        return 2;
    }
    auto entry = reinterpret_cast<PrintEntry>(dlsym(library, r.entryPoint.toUtf8().constData()));
    if (!entry) {
        complain(QStringLiteral("the module exports no print entry point named %1").arg(r.entryPoint));
        return 1;
    }
    QFile::remove(r.output);
    auto output = std::make_shared<FileOutput>(r.output);
    QObject owner;
    korvel::dotmatrix::TRDprint printer(&owner);
    printer.SetSaida(output);
    // Without a display the printer set-up dialog has nowhere to show: the file is the printer.
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                          QGuiApplication::platformName() == QLatin1String("minimal");
    if (headless)
        printer.Tag = 1;
    say(QStringLiteral("calling %1 for invoice %2").arg(r.entryPoint, r.invoice));
    try {
        entry(&owner, &printer, key);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (text == QLatin1String("Operation aborted"))
            complain(QStringLiteral("%1 ended with the silent abort; nothing more to report").arg(r.entryPoint));
        else
            complain(QStringLiteral("%1 failed: %2").arg(r.entryPoint, text));
        if (output->documents)
            say(QStringLiteral("%1 page(s) had been written to %2").arg(output->pages).arg(r.output));
        return 1;
    }
    if (!output->documents) {
        complain(QStringLiteral("%1 returned without printing anything").arg(r.entryPoint));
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
            .arg(output->pages).arg(output->documents).arg(output->written).arg(r.output, mark));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The console needs no windows; without a display the windows are drawn offscreen.
    bool console = false;
    for (int i = 1; i < argc; ++i)
        console = console || QByteArray(argv[i]) == "--sql";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (console ||
        (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    host::Options options;
    QString message;
    QStringList arguments = app.arguments();
    PrintRequest printRequest;
    if (!takePrintOptions(arguments, printRequest, message) || !host::ParseOptions(arguments, options, message)) {
        complain(message);
        complain(QStringLiteral("usage: korvel-host --db FILE [--language 1|2|3] [--company N] [--user NAME] [--password TEXT] [--modal|--modeless] [--screenshot FILE.png] [--module FILE.so]"));
        complain(QStringLiteral("       korvel-host --sql [--db FILE] [--bind NAME=VALUE]... < script.sql"));
        complain(QStringLiteral("       korvel-host --db FILE --print EXPORT --invoice KEY --output FILE"));
        return 2;
    }
    if (options.modulePath.isEmpty())
        options.modulePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(KORVEL_MODULE_FILE));

    korvel_ora_session* session = host::OpenHostSession(options, message);
    if (!session) {
        complain(QStringLiteral("cannot open %1: %2").arg(options.database, message));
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
    say(QStringLiteral("database %1 opened").arg(options.database));
    if (!host::WriteSessionRows(session, options, message)) {
        complain(QStringLiteral("cannot write the session parameters: %1").arg(message));
        return 1;
    }

    // The host's session works for its company before it is handed over, as the enterprise
    // system's own session does.
    try {
        oracle::sessionFromHandle(session)->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;"),
                                                    {{QStringLiteral("empresa"), double(options.company)}});
    } catch (const std::exception& e) {
        complain(QStringLiteral("cannot set the session's company: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }

    host::Module module;
    if (!host::LoadModule(options.modulePath, module, message)) {
        complain(QStringLiteral("cannot load the module: %1").arg(message));
        return 1;
    }

    int status = 0;
    try {
        module.DBSync(nullptr, session, nullptr);
        // What the module adopted: the parameters it took from the session table (which it cleared).
        const int left = int(oracle::sessionFromHandle(session)->selectValue(
            QStringLiteral("select count(*) from korvel.korvel_session where name like '*BDE*%'")).AsInteger());
        QStringList shown;
        for (const auto& [name, value] : host::SessionRows(options)) {
            const QString param = QString(name).remove(QStringLiteral("*BDE*"));
            shown << param + QLatin1Char('=') + (param == QLatin1String("PASSWORD") ? QStringLiteral("(not shown)") : value);
        }
        say(QStringLiteral("module attached: %1 session parameters handed over (%2); %3 left in the session table")
                .arg(shown.size()).arg(shown.join(QStringLiteral(", "))).arg(left));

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
        if (!options.screenshot.isEmpty())
            scheduleScreenshot(options.screenshot);
        module.Ex_F_Nota_Entrada_Novo(nullptr, modal);
        if (!modal) {
            if (!options.screenshot.isEmpty())
                QTimer::singleShot(1500, &app, &QCoreApplication::quit);
            app.exec();
        }
    } catch (const std::exception& e) {
        complain(QString::fromUtf8(e.what()));
        status = 1;
    }
    module.LibExit();
    host::UnloadModule(module);
    korvel_ora_close(session);
    return status;
}
