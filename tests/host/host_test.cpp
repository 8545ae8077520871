// Runs the built korvel-host as a separate process, with a script on standard input.
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct HostRun {
    int status = -1;
    QString out;
    QString err;
};

HostRun runHost(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(KORVEL_HOST_PATH, args);
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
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
    const QString db = QDir(korvel::test::freshTempDir("console")).filePath("console.db");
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
    EXPECT_TRUE(r.err.contains("ORA-00942")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("in: select * from korvel.nao_existe")) << r.err.toStdString();

    // The work was committed: a second run sees it, and a clean script exits with 0.
    const HostRun again = runHost({"--sql", "--db", db}, "select count(*) n from korvel.teste_console;\n");
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, "N\n4\n1 row selected.\n");
}

TEST(MainJob, OpensTheInvoiceListOnANewDemoDatabase)
{
    const QString dir = korvel::test::freshTempDir("mainjob");
    const QString db = QDir(dir).filePath("demo.db");
    const QString png = QDir(dir).filePath("s.png");
    const HostRun r = runHost({"--db", db, "--language", "3", "--password", "segredo-do-teste", "--screenshot", png});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(db));
    EXPECT_TRUE(r.out.contains("module attached: 5 session parameters handed over (LANGUAGE=3")) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("0 left in the session table")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("screenshot of \"Notas Entrada\" written to")) << r.out.toStdString() << r.err.toStdString();
    QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 1000);
    EXPECT_FALSE((r.out + r.err).contains("segredo-do-teste")) << "the password is never printed";
}

} // namespace
