// A database link: a second database file attached under the link's name (on a database server,
// a second server database). Its tables, sequences and the routines registered for it are reached
// as NAME@LINK, a rollback takes back the changes of both, and a commit that writes both lands in
// both or in neither, even when the program dies between the two files' writes.
#include "platform/oracle/engine.h"

#include "test_server.h"
#include "test_support.h"
#include "tests/platform/oracle/conformance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_database_link_test {

using korvel::Variant;
using namespace oracle;

namespace {

// The master file: a table of boxes and the sequence of their keys.
void criaMestre(const QString& path)
{
    auto db = Database::open(path);
    auto s = db->openSession();
    s->executeScript(QStringLiteral("CREATE TABLE KORVEL_VEN.CAIXA (ID NUMBER(12) NOT NULL, PEDIDO NUMBER(12), CONSTRAINT PK_CAIXA PRIMARY KEY (ID));\n"
                                    "CREATE SEQUENCE KORVEL_VEN.SQ_CAIXA START WITH 500 INCREMENT BY 1 NOCACHE;\n"
                                    "INSERT INTO KORVEL_VEN.CAIXA VALUES (1, 10);\n"
                                    "INSERT INTO KORVEL_VEN.CAIXA VALUES (2, 10);\n"));
    s->commit();
}

void criaLocal(const QString& path)
{
    auto db = Database::open(path);
    auto s = db->openSession();
    s->executeScript(QStringLiteral("CREATE TABLE KORVEL_VEN.CAIXA (ID NUMBER(12) NOT NULL, PEDIDO NUMBER(12), CONSTRAINT PK_CAIXA PRIMARY KEY (ID));\n"
                                    "INSERT INTO KORVEL_VEN.CAIXA VALUES (7, 20);\n"));
    s->commit();
}

QString caixas(Session& s, const QString& tabela)
{
    QStringList linhas;
    auto st = s.prepare(QStringLiteral("SELECT ID || ':' || PEDIDO FROM ") + tabela + QStringLiteral(" ORDER BY ID"));
    st->execute();
    while (st->next())
        linhas << st->value(0).AsString();
    return linhas.join(QLatin1Char(' '));
}

QString modoJournal(sqlite3* db, const char* schema)
{
    sqlite3_stmt* st = nullptr;
    QString modo;
    const QByteArray sql = QByteArray("PRAGMA \"") + schema + "\".journal_mode";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        modo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return modo;
}

class DatabaseLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        local = pasta.filePath(QStringLiteral("local.db"));
        mestre = pasta.filePath(QStringLiteral("mestre.db"));
        criaMestre(mestre);
        criaLocal(local);
    }
    // In memory where the machine has it: the test waits for no disk.
    QTemporaryDir pasta{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/korvel-link-XXXXXX") : QString()};
    QString local, mestre;
};

TEST_F(DatabaseLink, TablesSequencesAndRoutinesOfTheLinkAreReachedByItsName)
{
    auto db = Database::open(local);
    db->registry().addProcedure(QStringLiteral("KORVEL_VEN.PKG_CAIXA.MUDA_PEDIDO@MASTER"),
                                [](Session& s, std::vector<Variant>& a) {
                                    s.execute(QStringLiteral("UPDATE KORVEL_VEN.CAIXA@MASTER SET PEDIDO = :P WHERE ID = :ID"),
                                              {{QStringLiteral("P"), a[1]}, {QStringLiteral("ID"), a[0]}});
                                },
                                2);
    db->addDatabaseLink(QStringLiteral("MASTER"), mestre);
    EXPECT_EQ(modoJournal(db->handle(), "main"), QStringLiteral("delete"));
    EXPECT_EQ(modoJournal(db->handle(), "LINK_MASTER"), QStringLiteral("delete"));
    auto s = db->openSession();
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:10 2:10"));
    s->execute(QStringLiteral("INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) SELECT KORVEL_VEN.SQ_CAIXA.NEXTVAL@MASTER, PEDIDO"
                              "  FROM KORVEL_VEN.CAIXA WHERE ID = 7"));
    s->execute(QStringLiteral("DELETE FROM KORVEL_VEN.CAIXA WHERE ID = 7"));
    s->execute(QStringLiteral("BEGIN KORVEL_VEN.PKG_CAIXA.MUDA_PEDIDO@MASTER(1, 30); END;"));
    s->commit();
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:30 2:10 500:20"));
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA")), QString());
    s.reset();
    db.reset();
    // The drawn value was kept in the master file: the next one follows it.
    auto outra = Database::open(mestre);
    auto s2 = outra->openSession();
    EXPECT_EQ(s2->selectValue(QStringLiteral("SELECT KORVEL_VEN.SQ_CAIXA.NEXTVAL FROM DUAL")).AsInteger(), 501);
}

TEST_F(DatabaseLink, ARollbackTakesBackTheChangesOfBothFiles)
{
    auto db = Database::open(local);
    db->addDatabaseLink(QStringLiteral("MASTER"), mestre);
    auto s = db->openSession();
    s->execute(QStringLiteral("INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) VALUES (KORVEL_VEN.SQ_CAIXA.NEXTVAL@MASTER, 20)"));
    s->execute(QStringLiteral("DELETE FROM KORVEL_VEN.CAIXA WHERE ID = 7"));
    s->execute(QStringLiteral("UPDATE KORVEL_VEN.CAIXA@MASTER SET PEDIDO = 99"));
    s->rollback();
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:10 2:10"));
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA")), QStringLiteral("7:20"));
}

// The program dies inside the commit, after the local file's pages were written and before the
// master file's: the file layer below SQLite ends the process at the master file's first write.
struct MorteEntreArquivos {
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline QByteArray local, mestre;
    static inline bool localEscrito = false;
    struct Arquivo {
        sqlite3_file base;
        sqlite3_file* real;
        int papel;  // 1 the local file (or its WAL), 2 the master file (or its WAL), 0 any other
    };
    static inline sqlite3_io_methods metodos{};
    static int escreve(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
    {
        auto* a = reinterpret_cast<Arquivo*>(f);
        if (a->papel == 1)
            localEscrito = true;
        if (a->papel == 2 && localEscrito)
            ::_exit(42);
        return a->real->pMethods->xWrite(a->real, b, n, o);
    }
    static int abre(sqlite3_vfs*, sqlite3_filename nome, sqlite3_file* f, int flags, int* saida)
    {
        auto* a = reinterpret_cast<Arquivo*>(f);
        a->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(a) + sizeof(Arquivo));
        const QByteArray n = nome ? QByteArray(nome) : QByteArray();
        a->papel = (n == local || n == local + "-wal") ? 1 : (n == mestre || n == mestre + "-wal") ? 2 : 0;
        const int rc = base->xOpen(base, nome, a->real, flags, saida);
        if (rc != SQLITE_OK) {
            f->pMethods = nullptr;
            return rc;
        }
        metodos = *a->real->pMethods;
        metodos.xClose = [](sqlite3_file* x) { auto* q = reinterpret_cast<Arquivo*>(x); return q->real->pMethods->xClose(q->real); };
        metodos.xRead = [](sqlite3_file* x, void* b, int k, sqlite3_int64 o) {
            auto* q = reinterpret_cast<Arquivo*>(x);
            return q->real->pMethods->xRead(q->real, b, k, o);
        };
        metodos.xWrite = escreve;
        metodos.xTruncate = [](sqlite3_file* x, sqlite3_int64 t) { auto* q = reinterpret_cast<Arquivo*>(x); return q->real->pMethods->xTruncate(q->real, t); };
        metodos.xSync = [](sqlite3_file* x, int fl) { auto* q = reinterpret_cast<Arquivo*>(x); return q->real->pMethods->xSync(q->real, fl); };
        metodos.xFileSize = [](sqlite3_file* x, sqlite3_int64* t) { auto* q = reinterpret_cast<Arquivo*>(x); return q->real->pMethods->xFileSize(q->real, t); };
        metodos.xLock = [](sqlite3_file* x, int l) { auto* q = reinterpret_cast<Arquivo*>(x); return q->real->pMethods->xLock(q->real, l); };
        metodos.xUnlock = [](sqlite3_file* x, int l) { auto* q = reinterpret_cast<Arquivo*>(x); return q->real->pMethods->xUnlock(q->real, l); };
        metodos.xCheckReservedLock = [](sqlite3_file* x, int* r) {
            auto* q = reinterpret_cast<Arquivo*>(x);
            return q->real->pMethods->xCheckReservedLock(q->real, r);
        };
        metodos.xFileControl = [](sqlite3_file* x, int op, void* arg) {
            auto* q = reinterpret_cast<Arquivo*>(x);
            return q->real->pMethods->xFileControl(q->real, op, arg);
        };
        metodos.xSectorSize = [](sqlite3_file* x) { auto* q = reinterpret_cast<Arquivo*>(x); return q->real->pMethods->xSectorSize(q->real); };
        metodos.xDeviceCharacteristics = [](sqlite3_file* x) {
            auto* q = reinterpret_cast<Arquivo*>(x);
            return q->real->pMethods->xDeviceCharacteristics(q->real);
        };
        metodos.xShmMap = [](sqlite3_file* x, int r, int sz, int e, void volatile** p) {
            auto* q = reinterpret_cast<Arquivo*>(x);
            return q->real->pMethods->xShmMap(q->real, r, sz, e, p);
        };
        metodos.xShmLock = [](sqlite3_file* x, int o, int n, int fl) {
            auto* q = reinterpret_cast<Arquivo*>(x);
            return q->real->pMethods->xShmLock(q->real, o, n, fl);
        };
        metodos.xShmBarrier = [](sqlite3_file* x) { auto* q = reinterpret_cast<Arquivo*>(x); q->real->pMethods->xShmBarrier(q->real); };
        metodos.xShmUnmap = [](sqlite3_file* x, int d) { auto* q = reinterpret_cast<Arquivo*>(x); return q->real->pMethods->xShmUnmap(q->real, d); };
        metodos.xFetch = nullptr;
        metodos.xUnfetch = nullptr;
        if (metodos.iVersion > 2)
            metodos.iVersion = 2;
        f->pMethods = &metodos;
        return SQLITE_OK;
    }
    static void instala(const QString& l, const QString& m)
    {
        base = sqlite3_vfs_find(nullptr);
        vfs = *base;
        vfs.zName = "morte_entre_arquivos";
        vfs.szOsFile = int(sizeof(Arquivo)) + base->szOsFile;
        vfs.xOpen = abre;
        local = QFileInfo(l).canonicalFilePath().toUtf8();
        mestre = QFileInfo(m).canonicalFilePath().toUtf8();
        sqlite3_vfs_register(&vfs, 1);
    }
};

TEST_F(DatabaseLink, AProgramKilledBetweenTheTwoFilesCommitsLeavesBothAsBefore)
{
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        MorteEntreArquivos::instala(local, mestre);
        try {
            auto db = Database::open(local);
            db->addDatabaseLink(QStringLiteral("MASTER"), mestre);
            auto s = db->openSession();
            // A box moved from the local order to the master one: one row out here, one in there.
            s->execute(QStringLiteral("INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) VALUES (7, 20)"));
            s->execute(QStringLiteral("DELETE FROM KORVEL_VEN.CAIXA WHERE ID = 7"));
            s->commit();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);  // the commit ended without the master file being written: not what is tested
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    ASSERT_EQ(WEXITSTATUS(estado), 42) << "the child did not die between the two files";
    auto db = Database::open(local);
    db->addDatabaseLink(QStringLiteral("MASTER"), mestre);
    auto s = db->openSession();
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA")), QStringLiteral("7:20"));
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:10 2:10"));
}

TEST_F(DatabaseLink, ADeadProgramsTransactionOverBothFilesIsUndoneOnceTheLinkIsAttachedAgain)
{
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        try {
            auto db = Database::open(local);
            db->addDatabaseLink(QStringLiteral("MASTER"), mestre);
            auto s = db->openSession();
            s->execute(QStringLiteral("INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) VALUES (KORVEL_VEN.SQ_CAIXA.NEXTVAL@MASTER, 20)"));
            s->execute(QStringLiteral("DELETE FROM KORVEL_VEN.CAIXA WHERE ID = 7"));
            // Another session's commit makes the open work durable with its undo entries, in both files.
            auto outra = db->openSession();
            outra->execute(QStringLiteral("UPDATE KORVEL_VEN.CAIXA@MASTER SET PEDIDO = 12 WHERE ID = 2"));
            outra->commit();
            ::_exit(0);  // dies with the first session's transaction open
        } catch (...) {
            ::_exit(1);
        }
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    ASSERT_EQ(WEXITSTATUS(estado), 0);
    auto db = Database::open(local);
    db->addDatabaseLink(QStringLiteral("MASTER"), mestre);
    auto s = db->openSession();
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA")), QStringLiteral("7:20"));
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:10 2:12"));
    // The dead session's id is not handed out while its entries waited; a new transaction works.
    s->execute(QStringLiteral("UPDATE KORVEL_VEN.CAIXA@MASTER SET PEDIDO = 11 WHERE ID = 1"));
    s->commit();
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:11 2:12"));
}

} // namespace

// The same link on both backends: a second database file attached, or a second database of the
// test server reached by the server itself. Oracle's answers are the expected ones.
namespace {

using oracle::test::Backend;
using oracle::test::Case;

struct Links : oracle::test::Conformance {
    QTemporaryDir pasta;
    std::unique_ptr<korvel::test::ServerDatabase> servidorMestre;
    QString mestre;

    void SetUp() override
    {
        Conformance::SetUp();
        if (!s) return;
        if (GetParam() == Backend::File) {
            mestre = pasta.filePath(QStringLiteral("mestre.db"));
        } else {
            servidorMestre = std::make_unique<korvel::test::ServerDatabase>();
            mestre = servidorMestre->uri();
        }
        {
            auto m = Database::open(mestre);
            auto ms = m->openSession();
            ms->executeScript(QStringLiteral(
                "CREATE TABLE KORVEL_VEN.CAIXA (ID NUMBER(12) NOT NULL, PEDIDO NUMBER(12), SITUACAO VARCHAR2(1) DEFAULT 'A',"
                " CONSTRAINT PK_CAIXA PRIMARY KEY (ID));\n"
                "CREATE SEQUENCE KORVEL_VEN.SQ_CAIXA START WITH 500 INCREMENT BY 1 NOCACHE;\n"
                "INSERT INTO KORVEL_VEN.CAIXA (ID, PEDIDO) VALUES (1, 10);\n"
                "INSERT INTO KORVEL_VEN.CAIXA (ID, PEDIDO) VALUES (2, 10);\n"));
            ms->commit();
        }
        db->registry().addProcedure(QStringLiteral("KORVEL_VEN.PKG_CAIXA.MUDA_PEDIDO@MASTER"),
                                    [](Session& sessao, std::vector<Variant>& a) {
                                        sessao.execute(QStringLiteral("UPDATE KORVEL_VEN.CAIXA@MASTER SET PEDIDO = :P WHERE ID = :ID"),
                                                       {{QStringLiteral("P"), a[1]}, {QStringLiteral("ID"), a[0]}});
                                    },
                                    2);
        db->addDatabaseLink(QStringLiteral("MASTER"), mestre);
    }
    // The master's boxes as its own database holds them, read outside this connection.
    QString caixasNoMestre()
    {
        auto m = Database::open(mestre);
        auto ms = m->openSession();
        return caixas(*ms, QStringLiteral("KORVEL_VEN.CAIXA"));
    }
};

TEST_P(Links, TablesSequencesAndRoutinesOfTheLinkAreReachedByItsName)
{
    run({
        {"SELECT ID || ':' || PEDIDO || SITUACAO FROM KORVEL_VEN.CAIXA@MASTER ORDER BY ID", "1:10A;2:10A", "ORA-03001 on the server"},
        // One statement over both databases: the local rows joined to the link's.
        {"SELECT O.SIGLA, C.PEDIDO FROM KORVEL_MAT.ORIGEM O, KORVEL_VEN.CAIXA@MASTER C WHERE C.ID = O.ID ORDER BY O.ID",
         "curta|10;bem mais longa que cinco|10", "ORA-03001 on the server"},
        {"INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) SELECT KORVEL_VEN.SQ_CAIXA.NEXTVAL@MASTER, ID FROM KORVEL_MAT.ORIGEM WHERE ID = 3;\n"
         "SELECT ID || ':' || PEDIDO || SITUACAO FROM KORVEL_VEN.CAIXA@MASTER ORDER BY ID",
         "1:10A;2:10A;500:3A", "ORA-03001 on the server"},
        // The value drawn stays drawn after the rollback; NEXTVAL and CURRVAL of one row agree.
        {"SELECT KORVEL_VEN.SQ_CAIXA.NEXTVAL@MASTER, KORVEL_VEN.SQ_CAIXA.CURRVAL@MASTER FROM DUAL", "501|501", "ORA-03001 on the server"},
        {"SELECT COUNT(*) FROM KORVEL_VEN.CAIXA@MASTER", "2", "ORA-03001 on the server"},
        {"BEGIN KORVEL_VEN.PKG_CAIXA.MUDA_PEDIDO@MASTER(1, 30); END;\nSELECT PEDIDO FROM KORVEL_VEN.CAIXA@MASTER WHERE ID = 1", "30",
         "ORA-03001 on the server"},
        {"UPDATE KORVEL_VEN.CAIXA@MASTER C SET PEDIDO = (SELECT O.VALOR FROM KORVEL_MAT.ORIGEM O WHERE O.ID = C.ID) WHERE C.ID = 2;\n"
         "SELECT PEDIDO FROM KORVEL_VEN.CAIXA@MASTER WHERE ID = 2", "1300", "ORA-03001 on the server"},
        {"DELETE FROM KORVEL_VEN.CAIXA@MASTER WHERE ID = 1;\nSELECT COUNT(*) FROM KORVEL_VEN.CAIXA@MASTER", "1", "ORA-03001 on the server"},
        // The link's columns keep their types.
        {"INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) VALUES (4, 12.6);\nSELECT PEDIDO FROM KORVEL_VEN.CAIXA@MASTER WHERE ID = 4", "13",
         "ORA-03001 on the server"},
        {"INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, SITUACAO) VALUES (4, 'AB')", "ORA-12899", "ORA-03001 on the server"},
        {"INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) VALUES (1, 5)", "ORA-00001", "ORA-03001 on the server"},
        // A failed statement undoes only itself, on the link's side too.
        {"BEGIN INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) VALUES (3, 30);"
         " BEGIN INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) VALUES (1, 5); EXCEPTION WHEN DUP_VAL_ON_INDEX THEN NULL; END;"
         " SELECT COUNT(*) INTO :n FROM KORVEL_VEN.CAIXA@MASTER; END;", "3", "ORA-03001 on the server", {{"n", Variant()}}},
        {"SELECT COUNT(*) FROM KORVEL_VEN.CAIXA@OUTRO", "ORA-02019", "ORA-02019"},
        {"SELECT DB_LINK FROM ALL_DB_LINKS", "MASTER", "ORA-00942 on the server"},
    });
}

TEST_P(Links, ACommitLandsInBothDatabasesAndARollbackInNeither)
{
    // A box of a local order moved to the master's: one row out here, one in there.
    s->execute(QStringLiteral("INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) SELECT ID + 10, 20 FROM KORVEL_MAT.ORIGEM WHERE ID = 3"));
    s->execute(QStringLiteral("DELETE FROM KORVEL_MAT.ORIGEM WHERE ID = 3"));
    s->rollback();
    EXPECT_EQ(caixasNoMestre(), QStringLiteral("1:10 2:10"));
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM")).AsInteger(), 3);
    s->execute(QStringLiteral("INSERT INTO KORVEL_VEN.CAIXA@MASTER (ID, PEDIDO) SELECT ID + 10, 20 FROM KORVEL_MAT.ORIGEM WHERE ID = 3"));
    s->execute(QStringLiteral("DELETE FROM KORVEL_MAT.ORIGEM WHERE ID = 3"));
    // Not yet there for another session (the server's: on the file sessions have no read
    // isolation between them, as the README says).
    auto outra = db->openSession();
    if (GetParam() == Backend::Server) {
        EXPECT_EQ(caixas(*outra, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:10 2:10"));
        EXPECT_EQ(caixasNoMestre(), QStringLiteral("1:10 2:10"));
    }
    s->commit();
    EXPECT_EQ(caixas(*outra, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:10 2:10 13:20"));
    EXPECT_EQ(caixasNoMestre(), QStringLiteral("1:10 2:10 13:20"));
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM")).AsInteger(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, Links, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);

} // namespace

namespace {

// Declared again, by this program or another one that starts, the link follows where it points:
// a master moved to another server database is read there, the same one is read as before.
TEST(ServerLink, DeclaredAgainTheLinkReadsWhereItNowPoints)
{
    if (korvel::test::serverTurnedOff())
        GTEST_SKIP() << "KORVEL_TEST_PG=off";
    korvel::test::ServerDatabase local, primeiro, segundo;
    for (const auto* m : {&primeiro, &segundo}) {
        auto db = Database::open(m->uri());
        auto s = db->openSession();
        s->execute(QStringLiteral("CREATE TABLE KORVEL_VEN.CAIXA (ID NUMBER(12) NOT NULL, PEDIDO NUMBER(12))"));
        s->execute(QStringLiteral("INSERT INTO KORVEL_VEN.CAIXA VALUES (:I, 10)"), {{QStringLiteral("I"), m == &primeiro ? 1 : 2}});
        s->commit();
    }
    auto db = Database::open(local.uri());
    db->addDatabaseLink(QStringLiteral("MASTER"), primeiro.uri());
    auto s = db->openSession();
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:10"));
    s->commit();
    // Another program on the same database declares the same link: nothing changes for either.
    {
        auto outro = Database::open(local.uri());
        outro->addDatabaseLink(QStringLiteral("MASTER"), primeiro.uri());
        auto so = outro->openSession();
        EXPECT_EQ(caixas(*so, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:10"));
    }
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("1:10"));
    s->commit();
    db->addDatabaseLink(QStringLiteral("MASTER"), segundo.uri());
    EXPECT_EQ(caixas(*s, QStringLiteral("KORVEL_VEN.CAIXA@MASTER")), QStringLiteral("2:10"));
}

} // namespace

} // namespace oracle_database_link_test
