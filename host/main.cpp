// korvel-host: opens an embedded database (or, asked for the demo, creates one with demo data),
// hands the session to the module as the enterprise system's host does, and opens the
// incoming-invoice workplace.
#include "host/host_session.h"
#include "host/sql_console.h"

#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <cstdio>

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

// Headless: once the window is up, grab it to a PNG and close it so the call returns. A picture
// that could not be taken or written is a failure of the run.
void scheduleScreenshot(const QString& file, bool& failed)
{
    QTimer::singleShot(800, [file, &failed] {
        QWidget* w = shownWindow();
        if (!w) {
            complain(QStringLiteral("no window was shown; no screenshot written"));
            failed = true;
            return;
        }
        if (w->grab().save(file, "PNG"))
            say(QStringLiteral("screenshot of \"%1\" written to %2").arg(w->windowTitle(), file));
        else {
            complain(QStringLiteral("could not write the screenshot to %1").arg(file));
            failed = true;
        }
        w->close();
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before any window system starts, so a bad one fails plainly.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    host::Options options;
    QString message;
    if (!host::ParseOptions(args, options, message)) {
        complain(message + QStringLiteral(" (korvel-host --help lists the options)"));
        return 2;
    }
    if (options.help) {
        std::fprintf(stdout, "%s", host::Usage().toLocal8Bit().constData());
        return 0;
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
    bool screenshotFailed = false;
    try {
        module.DBSync(nullptr, session, nullptr);
        say(QStringLiteral("module attached to %1 as %2, company %3, language %4")
                .arg(QFileInfo(options.database).fileName(), options.user.toUpper())
                .arg(options.company)
                .arg(host::LanguageName(options.language)));
        // The module takes the session parameters out of the session table; any left were not read.
        const int left = int(oracle::sessionFromHandle(session)->selectValue(
            QStringLiteral("select count(*) from korvel.korvel_session where name like '*BDE*%'")).AsInteger());
        if (left > 0)
            complain(QStringLiteral("the module left %1 of the %2 session parameters unread in the session table")
                         .arg(left).arg(host::SessionRows(options).size()));

        // Without a display the module runs no modal loop; the screen is shown modeless to be grabbed.
        const bool semTela = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                             QGuiApplication::platformName() == QLatin1String("minimal");
        const bool modal = options.modal && !(semTela && !options.screenshot.isEmpty());
        if (!options.screenshot.isEmpty())
            scheduleScreenshot(options.screenshot, screenshotFailed);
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
    if (screenshotFailed)
        status = 1;
    module.LibExit();
    host::UnloadModule(module);
    korvel_ora_close(session);
    return status;
}
