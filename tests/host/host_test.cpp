// Runs the built korvel-host as a separate process, with a script on standard input.
#include "test_support.h"

#include "database/database.h"
#include "platform/oracle/engine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct HostRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the host and waits a bounded time: a run that hangs is killed and reported as such.
HostRun runHost(const QStringList& args, const QByteArray& input = {}, int waitMs = 60000, const QString& program = KORVEL_HOST_PATH)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(waitMs);
    EXPECT_TRUE(finished) << "korvel-host did not end: " << args.join(' ').toStdString();
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    return {finished ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A demo database file as the main job makes it, for the runs that need an existing one.
QString demoDatabase(const QString& name)
{
    const QString path = QDir(korvel::test::freshTempDir(name)).filePath("demo.db");
    korvel::database::openDatabase(path, true);
    return path;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SqlConsole, RunsAScriptAndGoesOnAfterAnError)
{
    const QByteArray script =
        "create table korvel.teste_console (id number(5), nome varchar2(30), dt date);\n"
        "insert into korvel.teste_console values (1, 'Ana', to_date('01/02/2026 10:30','DD/MM/YYYY HH24:MI'));\n"
        "insert into korvel.teste_console values (2, '', null);\n"
        "insert into korvel.teste_console\n  select id + 10, nome, dt from korvel.teste_console;\n"
        "select t.id, t.nome, t.dt, t.id / 4 quarto, u.nome outro\n"
        "  from korvel.teste_console t, korvel.teste_console u\n"
        " where u.id (+) = t.id + 10\n order by t.id;\n"
        "select * from korvel.nao_existe;\n"
        "declare\n  n number;\nbegin\n  select count(*) into n from korvel.teste_console where id > :minimo;\n  :total := n;\nend;\n/\n"
        "select nome from korvel.teste_console where id = :minimo;\n";
    const QString db = demoDatabase("console");
    const HostRun r = runHost({"--sql", "--db", db, "--bind", "minimo=1", "--bind", "total="}, script);
    EXPECT_EQ(r.status, 1) << "one statement failed";
    EXPECT_EQ(r.out,
        "0 rows affected.\n"
        "1 row affected.\n"
        "1 row affected.\n"
        "2 rows affected.\n"
        "ID\tNOME\tDT\tQUARTO\tOUTRO\n"
        "1\tAna\t01/02/2026 10:30:00\t0.25\tAna\n"
        "2\t\t\t0.5\t\n"
        "11\tAna\t01/02/2026 10:30:00\t2.75\t\n"
        "12\t\t\t3\t\n"
        "4 rows selected.\n"
        "PL/SQL procedure successfully completed.\n"
        ":MINIMO = 1\n"
        ":TOTAL = 3\n"
        "NOME\n"
        "Ana\n"
        "1 row selected.\n");
    EXPECT_TRUE(r.err.contains("ORA-00942: table or view \"KORVEL\".\"NAO_EXISTE\" does not exist")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("in: select * from korvel.nao_existe")) << r.err.toStdString();

    // The work was committed: a second run sees it, and a clean script exits with 0.
    const HostRun again = runHost({"--sql", "--db", db}, "select count(*) n from korvel.teste_console;\n");
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, "N\n4\n1 row selected.\n");
}

TEST(SqlConsole, NeverCreatesADatabaseAndShowsAnErrorWhole)
{
    const QString dir = korvel::test::freshTempDir("console_new");
    const QString missing = QDir(dir).filePath("digitado_errado.db");
    const HostRun r = runHost({"--sql", "--db", missing}, "select 1 from dual;\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QString("the database file \"%1\" does not exist; the SQL console creates no database").arg(missing))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(runHost({"--sql", "--demo", "--db", missing}).status, 2);
    EXPECT_EQ(runHost({"--sql"}).status, 2) << "no private database stands in for a forgotten --db";
    EXPECT_TRUE(QDir(dir).isEmpty());

    // A block that does not compile: where, and then what.
    const HostRun bad = runHost({"--sql", "--db", demoDatabase("console_error")}, "begin\n  null;\n  foo bar;\nend;\n/\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains("ORA-06550: line 3, column 7:\nPLS-00103: expected \";\" near \"bar\"\n  in: begin")) << bad.err.toStdString();
}

TEST(HostOptions, ABadCommandLineIsRefusedBeforeAnythingIsOpened)
{
    const QString dir = korvel::test::freshTempDir("options");
    const QString db = QDir(dir).filePath("demo.db");
    struct Case {
        QStringList args;
        int status;
        const char* message;   // in standard error, or in standard output for the usage
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: korvel-host --db FILE [--demo]"},
        {{"--db", db, "--help"}, 0, "--demo              create FILE with the schema and the demo data"},
        {{"--db", db, "--language", "9"}, 2, "--language must be 1 (Portuguese), 2 (Spanish) or 3 (English), not 9"},
        {{"--db", db, "--language", "pt"}, 2, "--language needs a number, not 'pt'"},
        {{"--db", db, "--company", "0"}, 2, "--company must be a company's code (1 or more), not 0"},
        {{"--db", db, "--idioma", "1"}, 2, "unknown option --idioma"},
        {{"--language", "1"}, 2, "--db FILE is required"},
        {{"--db", db}, 1, "does not exist; give --demo to create a demo database there"},
        {{"--db", db, "--modeless"}, 1, "does not exist; give --demo to create a demo database there"},
        {{"--help"}, 0, "      mdfe          Gerenciador e-Doc: MDF-e; --key: the MDF-e ids (ID_MDFE)"},
        {{"--db", db, "--open", "cupons"}, 2, "--open knows no form 'cupons' (the forms: nfe, cte, viagem, mdfe, nfse, romaneio, ordem-compra, xml"},
        {{"--db", db, "--open", "cte"}, 2, "cte needs --key: the CT-e ids (ID_CTE)"},
        {{"--db", db, "--open", "nfe", "--key", "1,2"}, 2, "nfe takes one key: the issued document's ID_NOTA_FISCAL"},
        {{"--db", db, "--open", "mdfe", "--key", "9701,x"}, 2, "a key of mdfe must be a number, not 'x'"},
        {{"--db", db, "--open", "titulos", "--key", "1"}, 2, "titulos takes no key"},
        {{"--db", db, "--key", "1"}, 2, "--key goes with --open"},
        {{"--db", db, "--menu", "--open", "xml"}, 2, "--menu goes neither with --open nor with --sql"},
        // An invoice's key is a whole number: nothing is opened for one that is not.
        {{"--db", db, "--print", "ex_imprime_nota_entrada_sondrel", "--invoice", "9100.6", "--output", db + ".txt"}, 2,
         "--invoice needs an invoice's key (a whole number from 1), not '9100.6'"},
        {{"--db", db, "--print", "ex_imprime_nota_entrada_sondrel", "--invoice", "NaN", "--output", db + ".txt"}, 2, "not 'NaN'"},
        {{"--db", db, "--print", "ex_imprime_nota_entrada_sondrel", "--invoice", "1e30", "--output", db + ".txt"}, 2, "not '1e30'"},
        {{"--db", db, "--password", "x", "--password-stdin"}, 2, "--password and --password-stdin do not go together"},
        {{"--db", db, "--password-stdin"}, 2, "--password-stdin: standard input ended before the password line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const HostRun r = runHost(c.args, {}, 20000);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE((c.status == 0 ? r.out : r.err).contains(QString::fromUtf8(c.message))) << r.out.toStdString() << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(db)) << "a misspelt path never becomes a new database";
    }
}

// A form the enterprise system opens from its menu, opened by its option: the window the module
// shows for the keys given is pictured (the messages before it printed and closed); keys the
// view does not hold are told and no picture is taken. The romaneios are handed over in the key
// list the host fills.
TEST(HostOptions, TheOpenOptionShowsTheFormOfTheKeysGiven)
{
    const QString db = demoDatabase("open");
    const QString dir = QFileInfo(db).absolutePath();
    struct Case {
        QStringList open;
        int status;
        const char* title;    // of the window pictured; none when no picture is taken
        const char* message;  // in standard output or standard error
    };
    const Case cases[] = {
        {{"cte", "--key", "9601,9602"}, 0, "Gerenciador e-Doc", "Host não configurado"},
        {{"cte", "--key", "3601"}, 1, nullptr, "message: Nenhum documento eletrônico (Próprio) a ser gerenciado"},
        {{"titulos"}, 0, "Título a Pagar", ""},
        {{"nfse", "--key", "9851,9852"}, 0, "Gerenciador e-Doc", ""},
        {{"romaneio", "--key", "9970"}, 0, "Gerenciador e-Doc", ""},
        {{"ordem-compra", "--key", "9790"}, 0, "Gerenciador e-Doc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open.join(' ').toStdString());
        const QString png = QDir(dir).filePath(c.open.first() + ".png");
        QFile::remove(png);
        const HostRun r = runHost(QStringList{"--db", db, "--user", "ANA.SOUZA", "--screenshot", png, "--open"} + c.open, {}, 30000);
        EXPECT_EQ(r.status, c.status) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.message))) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(QFile::exists(png), c.title != nullptr);
        if (c.title) {
            EXPECT_TRUE(r.out.contains(QString::fromUtf8("screenshot of \"%1\" written to").arg(QString::fromUtf8(c.title)))) << r.out.toStdString();
            EXPECT_FALSE(QImage(png).isNull());
        }
    }
}

// The host's window: its menu lists the list and every form the host opens, by the exports'
// names, and the run pictures it.
TEST(HostOptions, TheMenuWindowShowsTheHostsMenu)
{
    const QString db = demoDatabase("menu");
    const QString png = QDir(QFileInfo(db).absolutePath()).filePath("menu.png");
    const HostRun r = runHost({"--db", db, "--user", "ANA.SOUZA", "--menu", "--screenshot", png}, {}, 30000);
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("screenshot of \"Korvel - empresa 1\" written to")) << r.out.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
}

// An output named like the database (by its path, a link, another spelling or its journal) would
// destroy it: refused before anything is opened, and the database still opens whole afterwards.
TEST(HostOutputs, AnOutputThatIsTheDatabaseIsRefusedAndTheDatabaseStaysWhole)
{
    const QString db = demoDatabase("output_db");
    const QString dir = QFileInfo(db).absolutePath();
    ASSERT_TRUE(QFile::link(db, QDir(dir).filePath("atalho.db")));
    const QByteArray before = fileBytes(db);
    const QStringList print = {"--db", db, "--print", "ex_imprime_nota_entrada_sondrel", "--invoice", "9101", "--output"};
    const QStringList shot = {"--db", db, "--modeless", "--screenshot"};
    const std::pair<QStringList, QString> cases[] = {
        {print, db},
        {print, QDir(dir).filePath("atalho.db")},
        {print, dir + "/./demo.db"},
        {print, db + "-wal"},
        {shot, db},
        {shot, db + "-shm"},
    };
    for (const auto& [args, output] : cases) {
        SCOPED_TRACE((args.last() + " " + output).toStdString());
        const HostRun r = runHost(QStringList(args) << output, {}, 20000);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QString("the output \"%1\" is the database file").arg(output))) << r.err.toStdString();
        EXPECT_EQ(r.out, "") << "nothing was opened";
        EXPECT_EQ(fileBytes(db), before);
    }
    const HostRun after = runHost({"--sql", "--db", db}, "select count(*) n from korvel_mat.nota_entrada;\n", 20000);
    EXPECT_EQ(after.out, "N\n40\n1 row selected.\n") << after.err.toStdString();
}

// A print replaces an existing file only once it is whole: a failed one leaves the old file, and
// no temporary file stays beside it either way.
TEST(HostOutputs, AFailedPrintLeavesTheOldFileAndAWholeOneReplacesIt)
{
    const QString db = demoDatabase("output_whole");
    const QString dir = QFileInfo(db).absolutePath();
    const QString page = QDir(dir).filePath("pagina.prn");
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a impressão de ontem");
    }
    const HostRun failed = runHost({"--db", db, "--print", "ex_imprime_nota_entrada_sondrel", "--invoice", "999999", "--output", page});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err.contains("Nota de entrada 999999 não encontrada para impressão.")) << failed.err.toStdString();
    EXPECT_TRUE(failed.out.contains(QString("nothing was written to %1").arg(page))) << failed.out.toStdString();
    EXPECT_EQ(fileBytes(page), QByteArray("a impressão de ontem"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter("pagina"), QStringList({"pagina.prn"}));

    const HostRun printed = runHost({"--db", db, "--print", "ex_imprime_nota_entrada_sondrel", "--invoice", "9101", "--output", page});
    EXPECT_EQ(printed.status, 0) << printed.err.toStdString();
    const QByteArray bytes = fileBytes(page);
    EXPECT_TRUE(printed.out.contains(QString("%1 bytes written to %2").arg(bytes.size()).arg(page))) << printed.out.toStdString();
    EXPECT_TRUE(bytes.startsWith("\x1b@")) << "the printer's stream, from its reset";
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter("pagina"), QStringList({"pagina.prn"}));
}

// A password on the command line is wiped from the process's arguments, which every local user
// may read, as soon as the host starts.
TEST(HostPassword, APasswordGivenOnTheCommandLineLeavesTheProcessList)
{
    const QString db = demoDatabase("password");
    const QString secret = QStringLiteral("Segredo#DaLinha77");
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(env);
    host.start(KORVEL_HOST_PATH, {"--db", db, "--modeless", "--password", secret});
    ASSERT_TRUE(host.waitForStarted(10000));
    QString out;
    for (int i = 0; i < 100 && !out.contains("module attached"); ++i) {
        host.waitForReadyRead(200);
        out += QString::fromUtf8(host.readAllStandardOutput());
    }
    ASSERT_TRUE(out.contains("module attached")) << out.toStdString();
    const QByteArray cmdline = fileBytes(QString("/proc/%1/cmdline").arg(host.processId()));
    EXPECT_TRUE(cmdline.contains("--modeless")) << "the process list was read";
    EXPECT_FALSE(cmdline.contains(secret.toUtf8())) << QString::fromUtf8(cmdline).replace(QChar(0), ' ').toStdString();
    host.kill();
    host.waitForFinished(10000);
}

// Standard input's first line is the password; the console reads its script after it.
TEST(HostPassword, ThePasswordLineOfStandardInputIsNotTakenForTheScript)
{
    const HostRun r = runHost({"--sql", "--password-stdin", "--db", demoDatabase("password_stdin")},
                              "Segredo#DaEntrada;\nselect count(*) n from korvel_fis.empresa;\n", 20000);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "N\n5\n1 row selected.\n");
    EXPECT_FALSE(r.err.contains("Segredo")) << r.err.toStdString();
}

// A FIFO under the name of a file the host reads at start (the translation file beside it) would
// hold the start forever: it is refused at once, with the file named.
TEST(HostStart, AFifoNamedLikeAFileReadAtStartIsRefusedAtOnce)
{
    const QString dir = korvel::test::freshTempDir("host_start_fifo");
    const QString program = QDir(dir).filePath("korvel-host");
    ASSERT_TRUE(QFile::copy(KORVEL_HOST_PATH, program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    const QString translation = QDir(dir).filePath("traducaodevexpress.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(translation).constData(), 0600), 0);
    const QString db = demoDatabase("host_start_fifo_db");
    const HostRun r = runHost({"--db", db, "--modeless", "--module", KORVEL_MODULE_PATH}, {}, 20000, program);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QString("Não foi possível abrir o arquivo de tradução \"%1\": não é um arquivo comum").arg(translation)))
        << r.err.toStdString();

    // A FIFO as the module itself is refused the same way.
    const QString module = QDir(dir).filePath("modulo.so");
    ASSERT_EQ(mkfifo(QFile::encodeName(module).constData(), 0600), 0);
    const HostRun m = runHost({"--db", db, "--modeless", "--module", module}, {}, 20000);
    EXPECT_EQ(m.status, 1);
    EXPECT_TRUE(m.err.contains(QString("cannot load the module: %1 is not a regular file").arg(module))) << m.err.toStdString();
}

TEST(HostOptions, ACompanyTheDatabaseDoesNotHaveIsRefused)
{
    const QString db = demoDatabase("company");
    const HostRun r = runHost({"--sql", "--db", db, "--company", "9"}, "select 1 from dual;\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("company 9 does not exist in demo.db (its companies: 1, 2, 3, 4, 5)")) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
    const HostRun ok = runHost({"--sql", "--db", db, "--company", "2"}, "select korvel.pkg_korvel.get_empresa e from dual;\n");
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, "E\n2\n1 row selected.\n");
}

// The installation's bound on a lock wait applies to the host's own session, on which the module
// works: one that is no number of milliseconds is refused before any database is opened or made.
TEST(HostOptions, ALockTimeoutThatIsNoNumberIsRefusedBeforeTheDatabaseOpens)
{
    const QString db = QDir(korvel::test::freshTempDir("lock_timeout")).filePath("demo.db");
    for (const char* bad : {"cinco segundos", "-1"}) {
        SCOPED_TRACE(bad);
        korvel::test::ScopedEnv env("KORVEL_LOCK_TIMEOUT_MS", bad);
        const HostRun r = runHost({"--db", db, "--demo"}, {}, 20000);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("LOCK_TIMEOUT_MS da instalação deve ser um número inteiro de milissegundos (0 ou mais), não \"%1\"")
                                       .arg(QString::fromUtf8(bad))))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(db));
    }
}

TEST(HostDatabase, AFaultyFileEndsTheRunWithOneMessageAndStaysAsItWas)
{
    const QString dir = korvel::test::freshTempDir("host_faults");
    struct Case {
        const char* file;
        QByteArray contents;   // null: the file is not made
        const char* why;
    };
    const Case cases[] = {
        {"ruido.db", QByteArray("\x13\x37\xfe\x00 not a database at all, just bytes", 38), "it is not a database"},
        {"vazio.db", QByteArray(""), "the file is empty, not a database"},
        {"sem/pasta/demo.db", QByteArray(), "the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QDir(dir).filePath(c.file);
        if (!c.contents.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contents);
        }
        for (const QStringList& args : {QStringList{"--db", path, "--demo"}, QStringList{"--sql", "--db", path}}) {
            const HostRun r = runHost(args, "select 1 from dual;\n", 20000);
            EXPECT_EQ(r.status, 1);
            const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts).filter("korvel-host:");
            ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
            EXPECT_TRUE(lines[0].contains(QString("the database file \"%1\"").arg(path))) << lines[0].toStdString();
            // A file that is not there is the console's refusal; the engine's faults come otherwise.
            EXPECT_TRUE(lines[0].contains(c.contents.isNull() && args[0] == "--sql" ? "does not exist; the SQL console creates no database" : c.why))
                << lines[0].toStdString();
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(fileBytes(path), c.contents);
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"ruido.db", "vazio.db"}));
}

// A FIFO would block the open until someone wrote to it, and a device reads as no file does: both
// are refused at once, for the workplace and for the console.
TEST(HostDatabase, ANameThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString fifo = QDir(korvel::test::freshTempDir("host_fifo")).filePath("fila.db");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/null")}) {
        for (const QStringList& args : {QStringList{"--db", path}, QStringList{"--db", path, "--demo"}, QStringList{"--sql", "--db", path}}) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const HostRun r = runHost(args, "select 1 from dual;\n", 10000);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.err.contains(QString("cannot open the database file \"%1\": it is not a regular file").arg(path)))
                << r.err.toStdString();
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

TEST(HostDatabase, ASecondProgramOnTheSameFileIsToldWhoHoldsIt)
{
    const QString db = demoDatabase("second");
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    first.start(KORVEL_HOST_PATH, {"--db", db, "--modeless"});
    ASSERT_TRUE(first.waitForStarted(10000));
    QString out;
    for (int i = 0; i < 100 && !out.contains("module attached"); ++i) {
        first.waitForReadyRead(200);
        out += QString::fromUtf8(first.readAllStandardOutput());
    }
    ASSERT_TRUE(out.contains("module attached to demo.db as KORVEL, company 1, language Portuguese")) << out.toStdString();

    const HostRun second = runHost({"--sql", "--db", db}, "delete from korvel_mat.nota_entrada;\n", 20000);
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(second.err.contains(QString("korvel-host: ORA-01157: the database file \"%1\" is in use by korvel-host (pid %2);").arg(db).arg(first.processId())))
        << second.err.toStdString();
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));

    // Once the first is gone the file is free, and nothing was deleted.
    const HostRun after = runHost({"--sql", "--db", db}, "select count(*) n from korvel_mat.nota_entrada;\n", 20000);
    EXPECT_EQ(after.status, 0) << after.err.toStdString();
    EXPECT_EQ(after.out, "N\n40\n1 row selected.\n");
}

// The main job runs the host as the user the demo is made for: the one with screen rights, an
// employee record and cost objects in the demo, so every road of the demo is open to it.
TEST(MainJob, RunsAsTheUserTheDemoIsMadeFor)
{
    QFile script(QDir(korvel::test::sourceDir()).filePath("scripts/run.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QStringList args;
    for (const QString& line : QString::fromUtf8(script.readAll()).split('\n'))
        if (line.startsWith(QStringLiteral("ARGS=(")))
            args = line.mid(6).chopped(1).split(' ', Qt::SkipEmptyParts);
    const qsizetype u = args.indexOf(QStringLiteral("--user"));
    ASSERT_GE(u, 0) << "the main job names its user";
    ASSERT_LT(u + 1, args.size());
    const QString usuario = args.at(u + 1);
    korvel::database::FreshDatabaseOptions demo;
    demo.demo = true;
    demo.user = usuario;
    auto fresh = korvel::database::createFreshDatabase(demo);
    EXPECT_EQ(fresh.session->selectValue(QStringLiteral("SELECT USER FROM DUAL")).AsString(), usuario);
    // Screen rights everywhere, an employee record and cost objects to distribute to.
    EXPECT_GT(fresh.session->selectValue(
                  QStringLiteral("SELECT COUNT(*) FROM KORVEL.DIREITO_TELA D, KORVEL_RH.FUNCIONARIO F, KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO O"
                                 " WHERE D.USUARIO = USER AND F.USERNAME = USER AND O.CODIGO_FUNCIONARIO = F.CODIGO_FUNCIONARIO"
                                 " AND D.PROGRAMA = '*' AND D.NO_INSERT = 0 AND D.NO_UPDATE = 0"))
                  .AsInteger(),
              0);
}

TEST(MainJob, OpensTheInvoiceListOnTheDemoDatabaseItWasAskedToCreate)
{
    const QString dir = korvel::test::freshTempDir("mainjob");
    const QString db = QDir(dir).filePath("demo.db");
    const QString png = QDir(dir).filePath("s.png");
    const HostRun r = runHost({"--db", db, "--demo", "--language", "3", "--company", "2", "--password", "segredo-do-teste", "--screenshot", png});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(db));
    EXPECT_TRUE(r.out.contains("module attached to demo.db as KORVEL, company 2, language English\n")) << r.out.toStdString() << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("session table")) << "the module read every session parameter: " << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("screenshot of \"Notas Entrada\" written to")) << r.out.toStdString() << r.err.toStdString();
    QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 1000);
    EXPECT_FALSE((r.out + r.err).contains("segredo-do-teste")) << "the password is never printed";

    // A picture that cannot be written fails the run.
    const QString nowhere = QDir(dir).filePath("nao_existe/s.png");
    const HostRun noShot = runHost({"--db", db, "--screenshot", nowhere});
    EXPECT_EQ(noShot.status, 1);
    EXPECT_TRUE(noShot.err.contains(QString("could not write the screenshot to %1").arg(nowhere))) << noShot.err.toStdString();
}

} // namespace
