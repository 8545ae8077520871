/*
 * Takes the host from a command line to an attached module: options are parsed and checked, a
 * session is opened on a database file or server, and the module library is loaded and handed that
 * session. main calls ParseOptions, TakePassword, CheckOutputFile, OpenHostSession, CheckCompany
 * and AttachModule in that order, with one Options value carrying the settings along. The module
 * receives its parameters through committed rows of a session table, so these are written before
 * DBSync runs. Failures found here come back as false or null with a text in message; what DBSync
 * throws passes through to the caller.
 */
#include "host/host_session.h"

#include "host/openers.h"

#include "database/database.h"
#include "platform/core/settings.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <dlfcn.h>
#include <sys/stat.h>

namespace host {

// Built in three parts so that the list of forms from OpenersUsage falls directly under --open and
// before --key. An option added to ParseOptions needs its line here by hand.
QString Usage()
{
    return QStringLiteral(
        "usage: korvel-host --db FILE [--demo] [--language 1|2|3] [--company N] [--user NAME] [--password-stdin]\n"
        "                   [--modal|--modeless] [--screenshot FILE.png] [--module FILE.so]\n"
        "       korvel-host --sql --db FILE [--company N] [--bind NAME=VALUE]... < script.sql\n"
        "       korvel-host --db FILE --print EXPORT --invoice KEY --output FILE\n"
        "       korvel-host --db FILE --open FORM [--key LIST] [--screenshot FILE.png]\n"
        "       korvel-host --db FILE --menu\n"
        "       korvel-host --help\n"
        "\n"
        "  --db FILE           the database file; it must exist unless --demo is given\n"
        "  --db URI            or a PostgreSQL server's database, as postgresql://HOST:PORT/NAME?user=USER\n"
        "                      (a socket folder: postgresql:///NAME?host=/FOLDER&port=PORT), or a libpq\n"
        "                      keyword string \"host=... dbname=...\"; keep its password in ~/.pgpass\n"
        "  --demo              create FILE with the schema and the demo data when it does not exist\n"
        "                      (on a server: load them into its database when it has no schema yet)\n"
        "  --language N        the module's language: 1 Portuguese (default), 2 Spanish, 3 English\n"
        "  --company N         the company the session works for (default 1)\n"
        "  --user NAME         the database user handed to the module (default KORVEL)\n"
        "  --password-stdin    read the password passed on to the module from the first line of standard\n"
        "                      input (the SQL console reads its script after it); without it the password\n"
        "                      is taken from the KORVEL_PASSWORD environment variable. It is never printed.\n"
        "  --password TEXT     the same, but every local user sees the command line until it is wiped:\n"
        "                      prefer the two ways above\n"
        "  --modal, --modeless how the incoming-invoice list is opened (default modal)\n"
        "  --screenshot FILE   once the list is up, write a picture of it to FILE and close it\n"
        "  --module FILE       the module library (default: the one beside korvel-host)\n"
        "  --sql               run the Oracle-dialect statements and PL/SQL blocks of standard input\n"
        "  --bind NAME=VALUE   a bind value for the console's statements\n"
        "  --print EXPORT      call the named print entry point on the invoice KEY, its output to FILE\n"
        "  --menu              open the host's window, whose menu \"Módulo\" opens each form below\n"
        "  --open FORM         open one form of the module (modal) instead of the incoming-invoice list:\n")
        + OpenersUsage()
        + QStringLiteral("  --key LIST          the keys the form is given, separated by commas\n");
}

// Gives an empty string for a number outside 1 to 3; ParseOptions uses that as its range check, so
// a new language needs only a case here to be accepted.
QString LanguageName(int language)
{
    switch (language) {
    case 1: return QStringLiteral("Portuguese");
    case 2: return QStringLiteral("Spanish");
    case 3: return QStringLiteral("English");
    }
    return QString();
}

// Works in two passes: the loop stores each option as it comes, and the checks after it compare
// options with each other, which must wait because the options may stand in any order. args[0] is
// the program's name and is skipped. On false, the options read so far stay in o.
bool ParseOptions(const QStringList& args, Options& o, QString& message)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Moves i onto the value, so the loop does not read it as an option. The next argument is
        // taken whatever it looks like: "--user --demo" gives the user "--demo".
        auto value = [&](QString& out) {
            if (i + 1 >= args.size()) {
                message = QStringLiteral("missing value after %1").arg(a);
                return false;
            }
            out = args[++i];
            return true;
        };
        // Tells a missing value from a bad one: value has already set its own message in the first
        // case. After a failed conversion out holds 0, so callers test the result before the
        // range.
        auto number = [&](int& out) {
            QString v;
            if (!value(v))
                return false;
            bool ok = false;
            out = v.toInt(&ok);
            if (!ok)
                message = QStringLiteral("%1 needs a number, not '%2'").arg(a, v);
            return ok;
        };
        bool ok = true;
        // Returns at once, so --help works without --db and the arguments after it are not read. A
        // bad option before it still fails first.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
            return true;
        }
        if (a == QLatin1String("--db")) ok = value(o.database);
        else if (a == QLatin1String("--demo")) o.demo = true;
        else if (a == QLatin1String("--language")) {
            ok = number(o.language);
            if (ok && LanguageName(o.language).isEmpty()) {
                message = QStringLiteral("--language must be 1 (Portuguese), 2 (Spanish) or 3 (English), not %1").arg(o.language);
                return false;
            }
        }
        else if (a == QLatin1String("--company")) {
            ok = number(o.company);
            // Kept apart from the number because the default is 1 too: CheckCompany must tell a
            // company that was asked for from the default.
            o.companyGiven = true;
            if (ok && o.company <= 0) {
                message = QStringLiteral("--company must be a company's code (1 or more), not %1").arg(o.company);
                return false;
            }
        }
        else if (a == QLatin1String("--user")) ok = value(o.user);
        else if (a == QLatin1String("--password")) {
            ok = value(o.password);
            o.passwordGiven = true;
        }
        else if (a == QLatin1String("--password-stdin")) o.passwordFromStdin = true;
        else if (a == QLatin1String("--modal")) o.modal = true;
        else if (a == QLatin1String("--modeless")) o.modal = false;
        else if (a == QLatin1String("--screenshot")) ok = value(o.screenshot);
        else if (a == QLatin1String("--module")) ok = value(o.modulePath);
        else if (a == QLatin1String("--sql")) o.sqlConsole = true;
        else if (a == QLatin1String("--open")) ok = value(o.open);
        else if (a == QLatin1String("--key")) ok = value(o.keys);
        else if (a == QLatin1String("--menu")) o.menu = true;
        else if (a == QLatin1String("--bind")) {
            QString b;
            ok = value(b);
            // Splits at the first '=', so "A=x=y" binds A to "x=y". Position -1 (no '=') and 0 (no
            // name) are both refused; ok is tested first to keep the message about a missing
            // value.
            const int eq = b.indexOf(QLatin1Char('='));
            if (ok && eq <= 0) {
                message = QStringLiteral("--bind needs NAME=VALUE, not '%1'").arg(b);
                return false;
            }
            // The name is brought to one form: ":emp=5" and "EMP=5" both store EMP with the value
            // 5. The value keeps its spaces, and a repeated name replaces the earlier value.
            if (ok)
                o.binds.insert(b.left(eq).trimmed().remove(QLatin1Char(':')).toUpper(), b.mid(eq + 1));
        }
        else {
            message = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
        if (!ok)
            return false;
    }
    if (o.database.isEmpty()) {
        message = QStringLiteral("--db FILE is required");
        return false;
    }
    // Refused here, before a database is opened; main later dereferences FindOpener's result for
    // the same name without a test and relies on this check.
    if (!o.open.isEmpty()) {
        const Opener* opener = FindOpener(o.open);
        if (!opener) {
            QStringList names;
            for (const Opener& each : Openers())
                names << each.name;
            message = QStringLiteral("--open knows no form '%1' (the forms: %2)").arg(o.open, names.join(QStringLiteral(", ")));
            return false;
        }
        // Parsed only to check them against what the form takes: the list is dropped, and main
        // parses the same text again when it opens the form.
        QList<double> keys;
        if (!ParseKeys(*opener, o.keys, keys, message))
            return false;
    } else if (!o.keys.isEmpty()) {
        message = QStringLiteral("--key goes with --open");
        return false;
    }
    if (o.menu && (!o.open.isEmpty() || o.sqlConsole)) {
        message = QStringLiteral("--menu goes neither with --open nor with --sql");
        return false;
    }
    if (o.passwordGiven && o.passwordFromStdin) {
        message = QStringLiteral("--password and --password-stdin do not go together");
        return false;
    }
    if (o.sqlConsole && o.demo) {
        message = QStringLiteral("--demo does not go with --sql: the SQL console works on an existing database");
        return false;
    }
    return true;
}

bool TakePassword(Options& o, QString& message)
{
    // Read once and taken out of the environment, so that the programs the module starts (the
    // desktop's viewer, the print queue) never inherit it.
    const QByteArray fromEnvironment = qgetenv("KORVEL_PASSWORD");
    qunsetenv("KORVEL_PASSWORD");
    // A password from the command line wins over the environment, whose variable is already
    // removed by this point.
    if (o.passwordGiven)
        return true;
    // An unset variable gives an empty password and still counts as success.
    if (!o.passwordFromStdin) {
        o.password = QString::fromLocal8Bit(fromEnvironment);
        return true;
    }
    char* line = nullptr;
    size_t size = 0;
    // Read through the C stream stdin because main later reads the console's script from the same
    // stream: what it has buffered beyond the first line is still there for the script.
    const ssize_t n = ::getline(&line, &size, stdin);
    // A negative count means that nothing could be read; the buffer is freed even then, as getline
    // may have allocated it. An empty line is no failure: it counts its newline and gives an empty
    // password.
    if (n < 0) {
        std::free(line);
        message = QStringLiteral("--password-stdin: standard input ended before the password line");
        return false;
    }
    QByteArray text(line, n);
    std::fill(line, line + size, '\0');
    std::free(line);
    // Drops the line end in either style, so "abc\r\n" gives "abc". Spaces belong to the password
    // and stay.
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    o.password = QString::fromLocal8Bit(text);
    text.fill('\0');
    return true;
}

bool CheckOutputFile(const QString& output, const QString& database, QString& message)
{
    // The same file by any name: its path, a link to it, or a second spelling of the path.
    auto same = [](const QString& a, const QString& b) {
        struct stat sa {}, sb {};
        // Device and inode identify a file whatever its name, so symbolic and hard links are
        // caught. This answer needs both files to exist.
        if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
            return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
        // With one of the files still absent, the resolved folder and the file name are compared
        // instead. If /l is a link to /d, then /l/k.db-wal and /d/k.db-wal both give the folder /d
        // and the name k.db-wal. A folder that does not exist resolves to an empty path, which
        // must not count as equal to another one.
        const QFileInfo ia(a), ib(b);
        const QString fa = QFileInfo(ia.absolutePath()).canonicalFilePath(), fb = QFileInfo(ib.absolutePath()).canonicalFilePath();
        return !fa.isEmpty() && fa == fb && ia.fileName() == ib.fileName();
    };
    // The empty suffix stands for the database itself. The journals are refused even while they do
    // not exist, since the engine could create them later under these names.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (same(output, database + QLatin1String(suffix))) {
            message = QStringLiteral("the output \"%1\" is the database file%2 \"%3\": refused, nothing was written")
                          .arg(output, *suffix ? QStringLiteral("'s journal") : QString(), database + QLatin1String(suffix));
            return false;
        }
    }
    return true;
}

korvel_ora_session* OpenHostSession(const Options& options, QString& message)
{
    // A server's database exists before the module: --demo fills it when it has no schema yet.
    const bool server = oracle::Database::namesServer(options.database);
    // A server's address is never looked up as a file, so create stays false for it and the
    // refusal below concerns files only.
    const bool create = !server && !QFileInfo::exists(options.database);
    if (create && (!options.demo || options.sqlConsole)) {
        message = QStringLiteral("the database file \"%1\" does not exist; give --demo to create a demo database there")
                      .arg(options.database);
        if (options.sqlConsole)
            message = QStringLiteral("the database file \"%1\" does not exist; the SQL console creates no database")
                          .arg(options.database);
        return nullptr;
    }
    // The installation's bound on a wait for a row another workstation holds applies to the host's
    // session too: the module works on it once attached. A bad one is refused before anything opens.
    int espera = -1;
    // With no setting espera stays -1, which later leaves the engine's own timeout untouched. That
    // is why 0 is accepted as a real value while negative numbers are refused.
    if (const QString texto = korvel::InstallationSetting(QStringLiteral("LOCK_TIMEOUT_MS")).trimmed(); !texto.isEmpty()) {
        bool ok = false;
        espera = texto.toInt(&ok);
        if (!ok || espera < 0) {
            message = QStringLiteral("LOCK_TIMEOUT_MS da instalação deve ser um número inteiro de milissegundos (0 ou mais), não \"%1\"").arg(texto);
            return nullptr;
        }
    }
    try {
        // The database side's packages must be known to the engine before any session uses them.
        korvel::database::OpenedDatabase db = korvel::database::openDatabase(options.database, server ? options.demo && !options.sqlConsole : create);
        if (espera >= 0)
            db.database->setLockTimeoutMs(espera);
        // The master database that orders of other plants live in, reached through the link MASTER,
        // when the installation names one; a name that is no file is an error, not a new empty file.
        // On a database server the master is a database of a server too (a postgresql:// URI).
        const QString mestre = korvel::InstallationSetting(QStringLiteral("MASTER_DATABASE"));
        if (!mestre.isEmpty()) {
            const bool mestreNoServidor = oracle::Database::namesServer(mestre);
            // Both databases must be of one kind, either files or server databases. The address
            // goes into the message without its password.
            if (mestreNoServidor != server) {
                message = QStringLiteral("the master database \"%1\" (setting MASTER_DATABASE) must be %2, as the module's database is")
                              .arg(oracle::Database::withoutPassword(mestre),
                                   server ? QStringLiteral("a server database (a postgresql:// URI)") : QStringLiteral("a database file"));
                return nullptr;
            }
            if (!mestreNoServidor && !QFileInfo(mestre).isFile()) {
                message = QStringLiteral("the master database \"%1\" (setting MASTER_DATABASE) does not exist").arg(mestre);
                return nullptr;
            }
            db.database->addDatabaseLink(QStringLiteral("MASTER"), mestre);
        }
        // Upper case, as Oracle stores unquoted names; main prints the user in the same form.
        auto session = db.database->openSession(options.user.toUpper());
        // Only for a file created in this call: an existing database, or one on a server, keeps
        // its settings.
        if (create) {
            // The demo's text-emitter company writes its NF-e import texts into a folder of the
            // host's data folder, beside the database file.
            const QString pasta = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("nfe"));
            QDir().mkpath(pasta);
            // The IS NULL condition fills in only a folder that is not set, so one that came with
            // the demo data is not overwritten.
            session->execute(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET PASTA_DESTINO_NFE = :PASTA"
                                            " WHERE TIPO_EMISSOR = 2 AND PASTA_DESTINO_NFE IS NULL"),
                             {{QStringLiteral("PASTA"), pasta}});
            session->commit();
        }
        // The session moves into the handle, which the caller owns from here on; main gives it
        // back with korvel_ora_close on each of its ways out.
        return oracle::handleForSession(std::move(session));
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
        return nullptr;
    }
}

bool CheckCompany(korvel_ora_session* s, const Options& o, QString& message)
{
    if (o.sqlConsole && !o.companyGiven)
        return true;
    try {
        oracle::Session* session = oracle::sessionFromHandle(s);
        const qint64 found = session->selectValue(QStringLiteral("select count(*) from korvel_fis.empresa where codigo_empresa = :codigo"),
                                                  {{QStringLiteral("codigo"), o.company}}).AsInteger();
        if (found > 0)
            return true;
        // Only a failed check pays for this second query, which lets the message name the
        // companies that would have worked.
        QStringList codes;
        std::unique_ptr<oracle::Statement> st = session->prepare(QStringLiteral("select codigo_empresa from korvel_fis.empresa order by 1"));
        st->execute();
        while (st->next())
            codes << st->value(0).AsString();
        message = QStringLiteral("company %1 does not exist in %2 (its companies: %3)")
                      .arg(o.company).arg(oracle::Database::namesServer(o.database) ? QStringLiteral("the server's database") : QFileInfo(o.database).fileName(), codes.isEmpty() ? QStringLiteral("none") : codes.join(QStringLiteral(", ")));
    } catch (const std::exception& e) {
        // A query that fails, for instance because the table is absent, ends as false too, with
        // the engine's text as the message.
        message = QString::fromUtf8(e.what());
    }
    return false;
}

// The order is part of the contract: WriteSessionRows numbers the rows by position, from 1 for the
// language to 5 for the password. A row put in the middle would renumber those after it. main also
// takes the size of this list as the total when it reports unread parameters.
std::vector<std::pair<QString, QString>> SessionRows(const Options& o)
{
    return {
        {QStringLiteral("*BDE*LANGUAGE"), QString::number(o.language)},
        {QStringLiteral("*BDE*DEFAULT COMPANY"), QString::number(o.company)},
        {QStringLiteral("*BDE*SERVER NAME"), o.database},
        {QStringLiteral("*BDE*USER NAME"), o.user},
        {QStringLiteral("*BDE*PASSWORD"), o.password},
    };
}

bool WriteSessionRows(korvel_ora_session* s, const Options& o, QString& message)
{
    try {
        oracle::Session* session = oracle::sessionFromHandle(s);
        int n = 1;
        for (const auto& [name, value] : SessionRows(o)) {
            session->execute(QStringLiteral("insert into korvel.korvel_session (name, c_value, n_value) values (:name, :value, :n)"),
                             {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}, {QStringLiteral("n"), n++}});
        }
        // One commit for the whole set, so another session sees all the rows or none; an insert
        // that throws skips it.
        session->commit();
        return true;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
        return false;
    }
}

bool LoadModule(const QString& path, Module& m, QString& message)
{
    // A FIFO under the module's name would hold the start forever.
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        message = QStringLiteral("%1 is not a regular file").arg(path);
        return false;
    }
    // RTLD_NOW makes an unresolved function fail here with a message instead of at its first call,
    // and RTLD_LOCAL keeps the module's symbols from serving libraries loaded later. A path
    // without a slash is searched for in the system's library folders, so the host's default is a
    // full path.
    m.library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m.library) {
        message = QString::fromLocal8Bit(dlerror());
        return false;
    }
    // dlsym finds a name but knows nothing of its parameters: these types must match the module's
    // exports exactly, and a mismatch shows only when the function is called.
    m.DBSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(m.library, "DBSync"));
    m.Ex_F_Nota_Entrada_Novo = reinterpret_cast<void (*)(void*, bool)>(dlsym(m.library, "Ex_F_Nota_Entrada_Novo"));
    m.LibExit = reinterpret_cast<void (*)()>(dlsym(m.library, "LibExit"));
    if (!m.DBSync || !m.Ex_F_Nota_Entrada_Novo || !m.LibExit) {
        message = QStringLiteral("%1 does not export DBSync, Ex_F_Nota_Entrada_Novo and LibExit").arg(path);
        // All three or nothing: the reset clears the pointers, which would otherwise lead into an
        // unloaded library.
        dlclose(m.library);
        m = Module();
        return false;
    }
    return true;
}

// Call LibExit before this, as main does, because the reset clears its pointer along with the code
// behind it. A second call does nothing, since library is null by then.
void UnloadModule(Module& m)
{
    if (m.library)
        dlclose(m.library);
    m = Module();
}

// The order matters: rows and company are in place before DBSync receives the session. The early
// failures put their step in front of the cause that message already holds.
bool AttachModule(korvel_ora_session* session, const Options& options, Module& module, QString& message)
{
    if (!WriteSessionRows(session, options, message)) {
        message = QStringLiteral("cannot write the session parameters: %1").arg(message);
        return false;
    }
    // The host's session works for its company before it is handed over, as the enterprise
    // system's own session does.
    try {
        oracle::sessionFromHandle(session)->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;"),
                                                    {{QStringLiteral("empresa"), double(options.company)}});
    } catch (const std::exception& e) {
        message = QStringLiteral("cannot set the session's company: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    if (!LoadModule(options.modulePath, module, message)) {
        message = QStringLiteral("cannot load the module: %1").arg(message);
        return false;
    }
    // Outside the try on purpose of the contract: when it throws, the library is already loaded
    // and module filled, so the caller still has to run LibExit and UnloadModule, as main does
    // after its catch.
    module.DBSync(nullptr, session, nullptr);
    return true;
}

} // namespace host
