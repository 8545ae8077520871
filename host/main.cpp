// korvel-host: opens (or creates, with demo data) an embedded database, hands the session to the
// module as the enterprise system's host does, and opens the incoming-invoice workplace.
#include "host/host_session.h"
#include "host/sql_console.h"

#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QApplication>
#include <QDir>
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
    if (!host::ParseOptions(app.arguments(), options, message)) {
        complain(message);
        complain(QStringLiteral("usage: korvel-host --db FILE [--language 1|2|3] [--company N] [--user NAME] [--password TEXT] [--modal|--modeless] [--screenshot FILE.png] [--module FILE.so]"));
        complain(QStringLiteral("       korvel-host --sql [--db FILE] [--bind NAME=VALUE]... < script.sql"));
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
