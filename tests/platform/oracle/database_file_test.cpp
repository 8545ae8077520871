// The database file between processes: faults of the file itself, one owner at a time, the
// recovery of a dead owner's transaction, and sequences across runs. Every second program here is
// a real process (fork), and every wait on one is bounded.
#include "platform/oracle/engine.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_database_file_test {

using korvel::Variant;
using namespace oracle;

namespace {

constexpr int kWaitMs = 15000;

// A child process running `body`; it talks to the test through two pipes, a line at a time.
class Child {
public:
    explicit Child(const std::function<void(Child&)>& body)
    {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            out_ = up[1];
            in_ = down[0];
            try {
                body(*this);
            } catch (const std::exception& e) {
                say(QStringLiteral("exception: ") + QString::fromUtf8(e.what()));
            }
            ::_exit(0);   // no destructors, no rollback: as a process that simply ends
        }
        ::close(up[1]);
        ::close(down[0]);
        in_ = up[0];
        out_ = down[1];
    }
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
    }
    pid_t pid() const { return pid_; }

    void say(const QString& line)
    {
        const QByteArray b = line.toUtf8() + '\n';
        if (::write(out_, b.constData(), size_t(b.size())) < 0) ::_exit(3);
    }
    // The next line from the other side; "<timeout>" when none came in time, "<closed>" at its end.
    QString hear(int waitMs = kWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            const int nl = buffer_.indexOf('\n');
            if (nl >= 0) {
                const QString line = QString::fromUtf8(buffer_.left(nl));
                buffer_.remove(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return QStringLiteral("<timeout>");
            pollfd p{in_, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0) continue;
            char chunk[512];
            const ssize_t n = ::read(in_, chunk, sizeof chunk);
            if (n <= 0) return QStringLiteral("<closed>");
            buffer_.append(chunk, int(n));
        }
    }
    // Ends the child at once, as a crash or a kill from the desk would.
    void kill()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Waits (bounded) for the child to end by itself; false when it did not.
    bool finished(int waitMs = kWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            ::usleep(10000);
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    QByteArray buffer_;
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void createDatabase(const QString& path, const QStringList& statements)
{
    auto s = Database::open(path)->openSession();
    for (const QString& sql : statements) s->execute(sql);
    s->commit();
}

// Root may read and write any file: a permission case runs as an ordinary user.
bool becomeOrdinaryUser()
{
    if (::geteuid() != 0) return true;
    return ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

TEST(DatabaseFile, AFaultOfTheFileEndsWithOneMessageNamingItAndWritesNothing)
{
    struct Case {
        const char* what;
        const char* file;             // inside the case's folder
        std::function<void(const QString& path)> make;
        bool asOrdinaryUser;
        const char* expected;
    };
    const Case cases[] = {
        {"random bytes", "ruido.db",
         [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); for (int i = 0; i < 512; ++i) f.putChar(char((i * 37 + 11) & 0xff)); },
         false, "it is not a database"},
        {"a text file", "notas.db",
         [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); f.write("NOTA;VALOR\n48211;184250\n"); },
         false, "it is not a database"},
        {"an empty file", "vazio.db",
         [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); },
         false, "the file is empty, not a database"},
        {"a missing folder", "nao/existe/korvel.db", [](const QString&) {}, false, "/nao/existe\" does not exist"},
        {"a folder", "pasta.db", [](const QString& p) { QDir().mkpath(p); }, false, "it is a folder, not a file"},
        {"a read-only file", "leitura.db",
         [](const QString& p) {
             createDatabase(p, {"CREATE TABLE KORVEL.T (ID NUMBER)", "INSERT INTO KORVEL.T VALUES (1)"});
             ::chmod(QFile::encodeName(p).constData(), 0444);
         },
         true, "it is read-only for this user"},
        {"a file with damaged data pages", "danificado.db",
         [](const QString& p) {
             QStringList script = {"CREATE TABLE KORVEL.T (ID NUMBER, NOME VARCHAR2(200))"};
             for (int i = 0; i < 400; ++i)
                 script.push_back(QStringLiteral("INSERT INTO KORVEL.T VALUES (%1, '%2')").arg(i).arg(QString(150, QLatin1Char('x'))));
             createDatabase(p, script);
             // The header and the first pages stay; pages further in are overwritten.
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             ASSERT_GT(f.size(), 40000);
             f.seek(f.size() - 3 * 4096 + 100);
             f.write(QByteArray(6000, char(0xA5)));
         },
         false, "it is damaged"},
        // A database of another program is read before anything is written into it.
        {"another program's database", "outro.db",
         [](const QString& p) {
             sqlite3* raw = nullptr;
             sqlite3_open(QFile::encodeName(p).constData(), &raw);
             sqlite3_exec(raw, "CREATE TABLE clientes (id INTEGER, nome TEXT); INSERT INTO clientes VALUES (1, 'Ana');", nullptr, nullptr, nullptr);
             sqlite3_close(raw);
         },
         false, "it is a database of another program, not of this module"},
        // A file whose pages are gone, beside a journal that is not its own, is no new database.
        {"an empty file with a leftover journal", "sem_paginas.db",
         [](const QString& p) {
             QFile(p).open(QIODevice::WriteOnly);
             QFile j(p + QStringLiteral("-wal"));
             j.open(QIODevice::WriteOnly);
             j.write(QByteArray(4096 + 32, char(0x5A)));
         },
         false, "it is not taken for a new database"},
        {"a file this user may not read", "fechado.db",
         [](const QString& p) {
             createDatabase(p, {"CREATE TABLE KORVEL.T (ID NUMBER)"});
             ::chmod(QFile::encodeName(p).constData(), 0000);
         },
         true, "this user may not read it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = korvel::test::freshTempDir(QStringLiteral("oracle_fault"));
        const QString path = QDir(dir).filePath(QString::fromUtf8(c.file));
        c.make(path);
        const QByteArray before = fileBytes(path);
        const QStringList filesBefore = filesIn(dir);
        Child child([&](Child& me) {
            if (c.asOrdinaryUser && !becomeOrdinaryUser()) {
                me.say(QStringLiteral("could not become an ordinary user"));
                return;
            }
            try {
                auto db = Database::open(path);
                me.say(QStringLiteral("opened"));
            } catch (const OracleError& e) {
                me.say(e.message());
            }
        });
        const QString answer = child.hear();
        ASSERT_NE(answer, QStringLiteral("<timeout>")) << "the open hung";
        EXPECT_TRUE(answer.startsWith(QStringLiteral("ORA-01157: cannot open the database file \"") + path + QLatin1Char('"'))) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QString::fromUtf8(c.expected))) << answer.toStdString();
        EXPECT_TRUE(child.finished());
        EXPECT_EQ(fileBytes(path), before) << "the file was changed";
        EXPECT_EQ(filesIn(dir), filesBefore) << "files were added beside it";
        EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("nao"))));
    }
}

// A program that died leaves its last commits in the journal beside the file. A journal damaged
// before commits it holds (a frame changed, or commits cut off that the shared index recorded)
// refuses the file, naming the journal, instead of opening without those commits.
TEST(DatabaseFile, ADamagedJournalOfAProgramThatDiedRefusesTheFileInsteadOfDroppingCommits)
{
    const QString dir = korvel::test::freshTempDir(QStringLiteral("oracle_damaged_wal"));
    const QString path = QDir(dir).filePath(QStringLiteral("korvel.db"));
    createDatabase(path, {"CREATE TABLE KORVEL.T (ID NUMBER PRIMARY KEY, V VARCHAR2(400))"});
    Child child([&](Child& me) {
        auto db = Database::open(path);
        auto s = db->openSession();
        for (int i = 1; i <= 6; ++i) {
            s->execute("INSERT INTO KORVEL.T VALUES (:I, RPAD('v', 300, 'v'))", {{QStringLiteral("I"), i}});
            s->commit();
        }
        me.say(QStringLiteral("committed"));
        me.hear(60000);
    });
    ASSERT_EQ(child.hear(), QStringLiteral("committed"));
    child.kill();
    const qint64 walSize = QFileInfo(path + QStringLiteral("-wal")).size();
    ASSERT_GT(walSize, 6 * 4096) << "the commits are in the journal";
    struct Case {
        const char* what;
        std::function<void(QFile& wal)> damage;   // null: the journal as the program left it
    };
    const Case cases[] = {
        {"a byte of the first frame's page", [](QFile& wal) { wal.seek(32 + 24 + 100); wal.write("\xFF\x00\xFF", 3); }},
        {"a frame in the middle", [walSize](QFile& wal) { wal.seek((walSize / 2 / 4120) * 4120 + 32 + 24 + 7); wal.write("XXXX"); }},
        {"the last commit cut off", [walSize](QFile& wal) { wal.resize(walSize - 4120); }},
        {"the header", [](QFile& wal) { wal.seek(8); wal.write("\x00\x00\x00\x01", 4); }},
        {"nothing", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = QDir(dir).filePath(QStringLiteral("copia%1.db").arg(++n));
        for (const char* suffix : {"", "-wal", "-shm"})
            ASSERT_TRUE(QFile::copy(path + QLatin1String(suffix), copy + QLatin1String(suffix)));
        if (c.damage) {
            QFile wal(copy + QStringLiteral("-wal"));
            ASSERT_TRUE(wal.open(QIODevice::ReadWrite));
            c.damage(wal);
        }
        const QByteArray before = fileBytes(copy) + fileBytes(copy + QStringLiteral("-wal"));
        try {
            auto db = Database::open(copy);
            EXPECT_FALSE(c.damage) << "the file opened over a damaged journal";
            EXPECT_EQ(db->openSession()->selectValue("SELECT COUNT(*) FROM KORVEL.T").AsInteger(), 6) << "every commit is there";
        } catch (const OracleError& e) {
            EXPECT_TRUE(c.damage) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-01157: cannot open the database file \"") + copy
                                               + QStringLiteral("\": its journal \"") + copy + QStringLiteral("-wal\" is damaged")))
                << e.message().toStdString();
            EXPECT_EQ(fileBytes(copy) + fileBytes(copy + QStringLiteral("-wal")), before) << "the file is left as it is";
        }
    }
}

TEST(DatabaseFile, ASecondProgramIsRefusedAndNeverTouchesTheFirstOnesTransaction)
{
    const QString dir = korvel::test::freshTempDir(QStringLiteral("oracle_owner"));
    const QString path = QDir(dir).filePath(QStringLiteral("korvel.db"));
    createDatabase(path, {"CREATE TABLE KORVEL.T (ID NUMBER PRIMARY KEY, V VARCHAR2(20))", "INSERT INTO KORVEL.T VALUES (1, 'kept')"});

    {
        Child first([&](Child& me) {
            auto s = Database::open(path)->openSession();
            s->execute("INSERT INTO KORVEL.T VALUES (2, 'first')");
            me.say(QStringLiteral("ready"));
            if (me.hear() != QLatin1String("commit")) return;
            s->commit();
            me.say(s->selectValue("SELECT V FROM KORVEL.T WHERE ID = 2").AsString());
        });
        ASSERT_EQ(first.hear(), QStringLiteral("ready"));
        // The second program gets a refusal naming the holder, and undoes nothing of its work.
        try {
            auto db = Database::open(path);
            ADD_FAILURE() << "a second program opened a file in use";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("ORA-01157: the database file \"%1\" is in use by platform_oracle_tests (pid %2);"
                                                  " one program at a time works on a database file").arg(path).arg(first.pid()));
        }
        // Another spelling of the same path is the same file.
        EXPECT_THROW(Database::open(dir + QStringLiteral("/./korvel.db")), OracleError);
        first.say(QStringLiteral("commit"));
        EXPECT_EQ(first.hear(), QStringLiteral("first"));
        ASSERT_TRUE(first.finished());
    }
    {
        auto s = Database::open(path)->openSession();
        EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL.T").AsInteger(), 2) << "the first program's committed row is there";
    }

    // A program killed in the middle of its transaction: the next owner undoes that transaction.
    {
        Child dying([&](Child& me) {
            auto s = Database::open(path)->openSession();
            s->execute("UPDATE KORVEL.T SET V = 'lost' WHERE ID = 1");
            s->execute("DELETE FROM KORVEL.T WHERE ID = 2");
            s->execute("INSERT INTO KORVEL.T VALUES (3, 'lost')");
            me.say(QStringLiteral("ready"));
            me.hear(60000);
        });
        ASSERT_EQ(dying.hear(), QStringLiteral("ready"));
        dying.kill();
    }
    auto db = Database::open(path);
    auto s = db->openSession();
    std::unique_ptr<Statement> st = s->prepare("SELECT ID || '=' || V FROM KORVEL.T ORDER BY ID");
    st->execute();
    QStringList rows;
    while (st->next()) rows << st->value(0).AsString();
    EXPECT_EQ(rows, QStringList({"1=kept", "2=first"}));
    // In this process, any spelling of the path gives the open database.
    QFile::link(path, QDir(dir).filePath(QStringLiteral("atalho.db")));
    EXPECT_EQ(Database::open(QDir(dir).filePath(QStringLiteral("atalho.db"))).get(), db.get());
}

TEST(DatabaseFile, ASequenceNeverHandsOutAValueTwiceAcrossSessionsAndRuns)
{
    const QString path = korvel::test::freshTempDir(QStringLiteral("oracle_sequence")) + QStringLiteral("/korvel.db");
    createDatabase(path, {"CREATE SEQUENCE KORVEL.SQ_T START WITH 1",
                          "CREATE TABLE KORVEL.T (ID NUMBER PRIMARY KEY, V VARCHAR2(10) NOT NULL)"});
    QList<qint64> drawn;
    auto collect = [&](Child& child) {
        for (QString line = child.hear(); line != QLatin1String("done"); line = child.hear()) {
            bool ok = false;
            const qint64 v = line.toLongLong(&ok);
            if (!ok) { ADD_FAILURE() << line.toStdString(); return; }
            drawn << v;
        }
    };
    {
        // Two values, then a statement that draws one and fails; the process ends without closing.
        Child run([&](Child& me) {
            auto s = Database::open(path)->openSession();
            me.say(s->selectValue("SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL").AsString());
            me.say(s->selectValue("SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL").AsString());
            try {
                s->execute("INSERT INTO KORVEL.T (ID, V) VALUES (KORVEL.SQ_T.NEXTVAL, NULL)");
            } catch (const OracleError&) {
                me.say(s->selectValue("SELECT KORVEL.SQ_T.CURRVAL FROM DUAL").AsString());
            }
            me.say(QStringLiteral("done"));
        });
        collect(run);
        ASSERT_TRUE(run.finished());
    }
    {
        // A value drawn into a transaction that dies with its process.
        Child run([&](Child& me) {
            auto s = Database::open(path)->openSession();
            s->execute("INSERT INTO KORVEL.T (ID, V) VALUES (KORVEL.SQ_T.NEXTVAL, 'x')");
            me.say(s->selectValue("SELECT KORVEL.SQ_T.CURRVAL FROM DUAL").AsString());
            me.say(QStringLiteral("done"));
            me.hear(60000);
        });
        collect(run);
        run.kill();
    }
    // Two sessions of this process draw in turns.
    auto db = Database::open(path);
    auto a = db->openSession(), b = db->openSession();
    for (int i = 0; i < 3; ++i) {
        drawn << a->selectValue("SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL").AsInteger();
        drawn << b->selectValue("SELECT KORVEL.SQ_T.NEXTVAL FROM DUAL").AsInteger();
    }
    ASSERT_EQ(drawn.size(), 10);
    for (int i = 1; i < drawn.size(); ++i) EXPECT_GT(drawn[i], drawn[i - 1]) << "value " << i << " of " << QStringList([&] {
        QStringList t; for (qint64 v : drawn) t << QString::number(v); return t; }()).join(',').toStdString();
    EXPECT_EQ(a->selectValue("SELECT COUNT(*) FROM KORVEL.T").AsInteger(), 0);
}

} // namespace

// A disk that fills while sessions work: SQLite may give the shared transaction up by itself. Every
// session whose work went with it fails with the cause until it rolls back, no COMMIT reports the
// lost work saved, and the file holds exactly what was committed before.
TEST(DatabaseFile, AFullDiskFailsEverySessionWhoseWorkWasLostAndNoCommitReportsIt)
{
    // The disk fills while a statement writes (a small page cache writes early), or at the COMMIT
    // that writes the shared transaction out.
    struct Case {
        const char* cache;
        int rows;
        bool statementFails;
    };
    for (const Case c : {Case{"PRAGMA cache_size = 8", 5000, true}, Case{"PRAGMA cache_size = 4000", 150, false}}) {
    SCOPED_TRACE(c.cache);
    const QString dir = korvel::test::freshTempDir(QStringLiteral("oracle_full_disk"));
    const QString path = QDir(dir).filePath(QStringLiteral("korvel.db"));
    createDatabase(path, {"CREATE TABLE KORVEL.T (ID NUMBER PRIMARY KEY, V VARCHAR2(4000))", "INSERT INTO KORVEL.T VALUES (1, 'kept')"});
    Child child([&](Child& me) {
        ::signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails with EFBIG, as on a full disk
        auto db = Database::open(path);
        auto a = db->openSession();
        auto b = db->openSession();
        // A small page cache makes the long transaction write its pages early, as a big one would.
        sqlite3_exec(db->handle(), c.cache, nullptr, nullptr, nullptr);
        b->execute("INSERT INTO KORVEL.T VALUES (1000, 'b')");
        auto attempt = [&](const QString& what, const std::function<void()>& f) {
            try {
                f();
                me.say(what + QStringLiteral(": ok"));
            } catch (const OracleError& e) {
                me.say(what + QStringLiteral(": ") + e.message());
            }
        };
        struct stat st {};
        off_t biggest = 0;
        for (const QString& f : {path, path + QStringLiteral("-wal")})
            if (::stat(f.toUtf8().constData(), &st) == 0) biggest = std::max(biggest, st.st_size);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = rlim_t(biggest + 256 * 1024);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int n = 2;
        attempt(QStringLiteral("inserts"), [&] {
            for (; n < c.rows; ++n) a->execute("INSERT INTO KORVEL.T VALUES (:I, RPAD('x', 3000, 'x'))", {{QStringLiteral("I"), n}});
        });
        attempt(QStringLiteral("a commit"), [&] { a->commit(); });
        attempt(QStringLiteral("b update"), [&] { b->execute("UPDATE KORVEL.T SET V = 'b2' WHERE ID = 1000"); });
        attempt(QStringLiteral("b commit"), [&] { b->commit(); });
        // Room again: a rolled-back session works as before.
        limit.rlim_cur = unlimited;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        attempt(QStringLiteral("after"), [&] {
            a->rollback();
            b->rollback();
            a->execute("INSERT INTO KORVEL.T VALUES (7000, 'depois')");
            a->commit();
        });
        me.say(QStringLiteral("done"));
    });
    const QString inserts = child.hear();
    if (c.statementFails) {
        EXPECT_TRUE(inserts.startsWith(QLatin1String("inserts: ORA-")) && inserts.contains(QLatin1String("disco cheio"))) << inserts.toStdString();
    } else {
        EXPECT_EQ(inserts, QStringLiteral("inserts: ok"));
    }
    const QString commitA = child.hear();
    EXPECT_TRUE(commitA.startsWith(QLatin1String("a commit: ORA-02091")) && commitA.contains(QLatin1String("disco cheio"))) << commitA.toStdString();
    const QString updateB = child.hear();
    EXPECT_TRUE(updateB.startsWith(QLatin1String("b update: ORA-02091")) && updateB.contains(QLatin1String("disco cheio"))) << updateB.toStdString();
    const QString commitB = child.hear();
    EXPECT_TRUE(commitB.startsWith(QLatin1String("b commit: ORA-02091"))) << commitB.toStdString();
    EXPECT_EQ(child.hear(), QStringLiteral("after: ok"));
    EXPECT_EQ(child.hear(), QStringLiteral("done"));
    ASSERT_TRUE(child.finished());
    auto s = Database::open(path)->openSession();
    auto st = s->prepare("SELECT ID || '=' || V FROM KORVEL.T ORDER BY ID");
    st->execute();
    QStringList rows;
    while (st->next()) rows << st->value(0).AsString();
    EXPECT_EQ(rows, QStringList({"1=kept", "7000=depois"}));
    }
}

// Rows of a temporary table (the host's session rows carry the user's password) stay in memory:
// neither the file nor its log ever holds them, not even after a crash with the session open, and
// rows an older file still holds are wiped when it opens.
TEST(DatabaseFile, TemporaryTableRowsNeverReachTheFile)
{
    const QString dir = korvel::test::freshTempDir(QStringLiteral("oracle_temporary_rows"));
    const QString path = QDir(dir).filePath(QStringLiteral("korvel.db"));
    createDatabase(path, {"CREATE GLOBAL TEMPORARY TABLE KORVEL.KORVEL_SESSION (NAME VARCHAR2(100) NOT NULL, C_VALUE VARCHAR2(4000)) ON COMMIT PRESERVE ROWS",
                          "CREATE TABLE KORVEL.T (ID NUMBER PRIMARY KEY)"});
    const QByteArray secrets[] = {"Segredo#Unico42", "Outro#Segredo77"};
    auto inFiles = [&](const QByteArray& secret) {
        bool found = false;
        for (const QString& f : filesIn(dir)) found = found || fileBytes(QDir(dir).filePath(f)).contains(secret);
        return found;
    };
    {
        Child child([&](Child& me) {
            auto db = Database::open(path);
            auto a = db->openSession();
            auto b = db->openSession();
            a->execute("INSERT INTO KORVEL.KORVEL_SESSION VALUES ('*BDE*PASSWORD', 'Segredo#Unico42')");
            a->commit();
            a->execute("UPDATE KORVEL.KORVEL_SESSION SET C_VALUE = 'Outro#Segredo77'");
            a->execute("INSERT INTO KORVEL.T VALUES (1)");
            // Another session's COMMIT writes the open transaction's undo entries to the file.
            b->execute("INSERT INTO KORVEL.T VALUES (2)");
            b->commit();
            me.say(a->selectValue("SELECT C_VALUE FROM KORVEL.KORVEL_SESSION").AsString());
            me.hear(60000);
        });
        ASSERT_EQ(child.hear(), QStringLiteral("Outro#Segredo77"));
        for (const QByteArray& secret : secrets) EXPECT_FALSE(inFiles(secret)) << secret.constData() << " is in the file while the program runs";
        child.kill();
    }
    for (const QByteArray& secret : secrets) EXPECT_FALSE(inFiles(secret)) << secret.constData() << " is in the file after the crash";
    {
        auto s = Database::open(path)->openSession();
        EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL.KORVEL_SESSION").AsInteger(), 0);
        EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL.T").AsInteger(), 1) << "the open transaction was undone, the commit kept";
        s->execute("INSERT INTO KORVEL.KORVEL_SESSION VALUES ('*BDE*PASSWORD', 'Segredo#Unico42')");
        s->commit();
        EXPECT_EQ(s->selectValue("SELECT C_VALUE FROM KORVEL.KORVEL_SESSION").AsString(), QStringLiteral("Segredo#Unico42"));
    }
    EXPECT_FALSE(inFiles(secrets[0]));
    // A file written before temporary rows were kept in memory: its rows are wiped at the open.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "INSERT INTO \"KORVEL.KORVEL_SESSION\" VALUES ('*BDE*PASSWORD', 'Antigo#Segredo99', 7)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    ASSERT_TRUE(inFiles("Antigo#Segredo99"));
    {
        auto s = Database::open(path)->openSession();
        EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL.KORVEL_SESSION").AsInteger(), 0);
    }
    EXPECT_FALSE(inFiles("Antigo#Segredo99"));
}

// A COMMIT from inside a statement that is still writing (a routine the UPDATE calls commits
// another session) is refused: it could not reach the file before the statement ends, and a crash
// in between would lose what it said was saved. Committed afterwards, it survives a kill.
TEST(DatabaseFile, ACommitInsideAnotherSessionsRunningUpdateIsRefusedNotLost)
{
    const QString dir = korvel::test::freshTempDir(QStringLiteral("oracle_commit_inside"));
    const QString path = QDir(dir).filePath(QStringLiteral("korvel.db"));
    createDatabase(path, {"CREATE TABLE KORVEL.T (ID NUMBER PRIMARY KEY, V NUMBER)", "INSERT INTO KORVEL.T VALUES (1, 10)"});
    {
        Child child([&](Child& me) {
            auto db = Database::open(path);
            auto a = db->openSession();
            auto b = db->openSession();
            Session* other = b.get();
            db->registry().addFunction(QStringLiteral("KORVEL.COMMIT_OTHER"), [other](Session&, const std::vector<Variant>& args) {
                other->commit();
                return args[0];
            }, ColumnType::Number, 1);
            b->execute("INSERT INTO KORVEL.T VALUES (2, 20)");
            try {
                a->execute("UPDATE KORVEL.T SET V = KORVEL.COMMIT_OTHER(V) WHERE ID = 1");
                me.say(QStringLiteral("update: ok"));
            } catch (const OracleError& e) {
                me.say(QStringLiteral("update: ") + e.message());
            }
            if (other->inTransaction()) {
                b->commit();
                me.say(QStringLiteral("committed after"));
            } else {
                me.say(QStringLiteral("committed inside"));
            }
            me.hear(60000);
        });
        const QString update = child.hear();
        EXPECT_TRUE(update.startsWith(QLatin1String("update: ORA-14552"))) << update.toStdString();
        EXPECT_EQ(child.hear(), QStringLiteral("committed after"));
        child.kill();
    }
    auto s = Database::open(path)->openSession();
    EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL.T WHERE ID = 2").AsInteger(), 1) << "the COMMIT that returned is on the disk";
    EXPECT_EQ(s->selectValue("SELECT V FROM KORVEL.T WHERE ID = 1").AsInteger(), 10);
}

} // namespace oracle_database_file_test
