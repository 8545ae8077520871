// The NFS-e key entry on the outside manager's own database, reached as the workstation reaches
// it: an ODBC data source "EdocNFSe" (the SQLite driver on a file made for the test) written in
// an odbc.ini of the test's own. The row of a rejected RPS becomes an authorisation with the
// typed key, read back through the same data source; anything else says so.
#include "nfse_fixture.h"

#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "platform/odbc/odbc.h"
#include "platform/ui/controls.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_nfse_chave_test {

// The SQLite ODBC driver where the distribution puts it.
QString driverSQLite()
{
    for (const char* pasta : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc", "/usr/lib64/odbc", "/usr/lib64"}) {
        const QString caminho = QString::fromLatin1(pasta) + QStringLiteral("/libsqlite3odbc.so");
        if (QFile::exists(caminho))
            return caminho;
    }
    return {};
}

// The driver manager reads where its files are once per program, so one folder serves every
// test of this program: its two files, naming "EdocNFSe" over the folder's database file or not.
QString pastaOdbc()
{
    static QTemporaryDir pasta;
    return pasta.path();
}
QString bancoManager() { return pastaOdbc() + QStringLiteral("/edoc_nfse.db"); }

void configuraOdbc(bool comFonte)
{
    const QString pasta = pastaOdbc();
    QFile instalados(pasta + QStringLiteral("/odbcinst.ini"));
    ASSERT_TRUE(instalados.open(QIODevice::WriteOnly));
    instalados.write(QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\n").arg(driverSQLite()).toUtf8());
    instalados.close();
    QFile fontes(pasta + QStringLiteral("/odbc.ini"));
    ASSERT_TRUE(fontes.open(QIODevice::WriteOnly));
    if (comFonte)
        fontes.write(QStringLiteral("[EdocNFSe]\nDriver=SQLite3\nDatabase=%1\n").arg(bancoManager()).toUtf8());
    fontes.close();
    qputenv("ODBCSYSINI", pasta.toUtf8());
    qputenv("ODBCINI", (pasta + QStringLiteral("/odbc.ini")).toUtf8());
}

class ChaveNFSe : public test::NFSeFixture {
protected:
    void SetUp() override
    {
        test::NFSeFixture::SetUp();
        ASSERT_FALSE(driverSQLite().isEmpty()) << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        QFile::remove(bancoManager());
        configuraOdbc(true);
        odbc::TOdbcConnection manager(QStringLiteral("EdocNFSe"));
        manager.Execute(QStringLiteral("CREATE TABLE \"TspdNFSe\" (\"handle\" INTEGER, \"nrps\" VARCHAR(15), \"situacao\" VARCHAR(20),"
                                       " \"nprotocolo\" VARCHAR(80), \"dtautorizacao\" DATE, \"nnota\" VARCHAR(15), \"codverificacao\" VARCHAR(20))"));
        manager.Execute(QStringLiteral("INSERT INTO \"TspdNFSe\" VALUES (?, ?, 'REJEITADA', NULL, NULL, NULL, 'XYZ')"),
                        {QStringLiteral("4711"), QStringLiteral("301")});
        manager.Execute(QStringLiteral("INSERT INTO \"TspdNFSe\" VALUES (4712, '302', 'AUTORIZADA', '2026000302', NULL, '302', 'K302')"));
    }
    // One row of the manager's table, read back through the data source on a connection of the
    // test's own; a null column reads "<null>".
    QStringList linha(const char* rps)
    {
        odbc::TOdbcConnection manager(QStringLiteral("EdocNFSe"));
        const auto linhas = manager.Select(QStringLiteral("SELECT \"situacao\", \"nprotocolo\", \"dtautorizacao\", \"nnota\", \"codverificacao\""
                                                          " FROM \"TspdNFSe\" WHERE \"nrps\" = ?"),
                                           {QString::fromLatin1(rps)});
        QStringList r;
        if (!linhas.empty())
            for (const QString& c : linhas.front())
                r << (c.isNull() ? QStringLiteral("<null>") : c);
        return r;
    }
    edoc::TF_eDocSetaChaveNFSe* dialogo(const QString& nfse, const QString& chave)
    {
        auto* d = CreateForm<edoc::TF_eDocSetaChaveNFSe>(nullptr);
        d->edNFSe->SetText(nfse);
        d->edChave->SetText(chave);
        return d;
    }
};

TEST_F(ChaveNFSe, TheKeyOfARejectedRPSBecomesItsAuthorisationAndIsSaidAppliedOnlyThen)
{
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    struct Caso {
        const char* rps;
        const char* chave;
        const char* mensagem;
        QStringList depois;  // the row afterwards
        bool fecha;
    };
    const Caso casos[] = {
        // Eight letters without a hyphen are a key too; it is stored as typed, in upper case.
        {"301", "abcdxyzw", "Ok, chave aplicada!",
         {QStringLiteral("ENVIADA"), QStringLiteral("ABCDXYZW_") + hoje + QStringLiteral(" 00:00:00_1_2705101"),
          QDate::currentDate().toString(Qt::ISODate), QStringLiteral("301"), QStringLiteral("")},
         true},
        // An RPS the city hall did not reject, and one the manager does not have, change nothing.
        {"302", "ABCD-XYZW", "A chave não foi aplicada!",
         {QStringLiteral("AUTORIZADA"), QStringLiteral("2026000302"), QStringLiteral("<null>"), QStringLiteral("302"), QStringLiteral("K302")},
         false},
        {"399", "ABCD-XYZW", "Nenhuma NFSe rejeitada com o RPS 399", {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rps);
        UiScript script;
        script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        auto* d = dialogo(QString::fromLatin1(c.rps), QString::fromLatin1(c.chave));
        d->B_OK->Click();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(linha(c.rps), c.depois);
        EXPECT_EQ(d->isVisible(), false);
        d->Free();
    }
}

TEST_F(ChaveNFSe, AKeyShorterThanEightOrNoNumberIsRefusedAndNothingIsWritten)
{
    for (const auto& [nfse, chave] : {std::pair{"301", "ABC-XYZ"}, std::pair{"", "ABCD-XYZW"}}) {
        SCOPED_TRACE(chave);
        UiScript script;
        script.ExpectMessage(QStringLiteral("Informe a chave!"), mrOk);
        auto* d = dialogo(QString::fromLatin1(nfse), QString::fromLatin1(chave));
        EXPECT_THROW(d->B_OK->Click(), EAbort);
        d->Free();
    }
    EXPECT_EQ(linha("301").value(0), QStringLiteral("REJEITADA"));
}

// What the clerk gets when the key cannot be written: the database error, and the dialog stays.
void falhaNaGravacao(const char* erro)
{
    UiScript script;
    auto* d = CreateForm<edoc::TF_eDocSetaChaveNFSe>(nullptr);
    d->edNFSe->SetText(QStringLiteral("301"));
    d->edChave->SetText(QStringLiteral("ABCD-XYZW"));
    d->Show();
    try {
        d->B_OK->Click();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(ExceptionMessage(e).contains(QString::fromUtf8(erro))) << ExceptionMessage(e).toStdString();
    }
    EXPECT_TRUE(script.Shown().isEmpty()) << "no message of success or of a missing row";
    EXPECT_TRUE(d->isVisible());
    d->Free();
}

TEST_F(ChaveNFSe, AFailedUpdateGivesTheDatabaseErrorAndTheDialogStays)
{
    // The manager's database without its NFS-e table.
    odbc::TOdbcConnection(QStringLiteral("EdocNFSe")).Execute(QStringLiteral("ALTER TABLE \"TspdNFSe\" RENAME TO \"TspdNFSeAntiga\""));
    falhaNaGravacao("EdocNFSe: o comando falhou (HY000 [SQLite]no such table: TspdNFSe");
}

// A workstation whose driver manager knows no "EdocNFSe": run in a program of its own, which
// reads the driver manager's files for the first time without the data source.
TEST(ChaveNFSeSemFonte, AMissingDataSourceGivesTheDatabaseErrorAndTheDialogStays)
{
    if (qEnvironmentVariableIsSet("KORVEL_TESTE_SEM_FONTE_ODBC")) {
        configuraOdbc(false);
        falhaNaGravacao("EdocNFSe: a fonte de dados ODBC não pôde ser aberta (IM002 [unixODBC][Driver Manager]Data source name not found");
        EXPECT_FALSE(QFile::exists(bancoManager())) << "no database is made for a missing data source";
        return;
    }
    QProcess filho;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("KORVEL_TESTE_SEM_FONTE_ODBC"), QStringLiteral("1"));
    filho.setProcessEnvironment(ambiente);
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChaveNFSeSemFonte.AMissingDataSourceGivesTheDatabaseErrorAndTheDialogStays")});
    ASSERT_TRUE(filho.waitForFinished(20000));
    const QString saida = QString::fromUtf8(filho.readAllStandardOutput());
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.toStdString();
}

TEST_F(ChaveNFSe, TheDialogAsTheClerkSeesIt)
{
    auto* d = dialogo(QStringLiteral("301"), QStringLiteral("ABCD-XYZW"));
    d->Show();
    screenshot(d, QStringLiteral("nfse_chave.png"));
    EXPECT_FALSE(d->edNFSe->Enabled());
    EXPECT_EQ(d->Caption(), QStringLiteral("Informe Chave NFSe"));
    d->Free();
}

TEST_F(ChaveNFSe, TheClerksKeyDuringASendIsWrittenBeforeTheManagerIsAskedToResolveTheNFSe)
{
    UiScript script;
    abreNFSe({test::kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        manager.Reply(200, "4711|9851|RPS recebido\r\n", "text/plain");
        script.ExpectModal(QStringLiteral("F_eDocSetaChaveNFSe"), [&](TForm* d) {
            auto* chave = static_cast<edoc::TF_eDocSetaChaveNFSe*>(d);
            EXPECT_EQ(chave->edNFSe->Text(), QStringLiteral("301"));
            chave->edChave->SetText(QStringLiteral("qwer-tyui"));
            chave->B_OK->Click();
            // Written when the resolve has not been asked for yet.
            EXPECT_EQ(linha("301").value(0), QStringLiteral("ENVIADA"));
            EXPECT_EQ(pedidos().size(), 1);
        });
        script.ExpectMessage(QStringLiteral("Ok, chave aplicada!"), mrOk);
        manager.Reply(200, "OK", "text/plain");
        manager.Reply(200, test::linhaNFSe("2026000301", 9851, "NFS-e autorizada", "AUTORIZADA", "301", "15/01/2026 09:40:00"), "text/plain");
        f->btnEnvia->Click();
        EXPECT_EQ(pedidos().size(), 3);
    });
    EXPECT_EQ(linha("301").value(1), QStringLiteral("QWER-TYUI_") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                                         + QStringLiteral(" 00:00:00_1_2705101"));
    EXPECT_EQ(nota(test::kNFSe301, "SITUACAO"), QStringLiteral("A"));
}

// A reply that repeats its line many times asks the clerk for the NFS-e's key once, and settles it once.
TEST_F(ChaveNFSe, ALineRepeatedInTheReplyAsksForTheKeyOncePerNFSe)
{
    UiScript script;
    int dialogos = 0;
    abreNFSe({test::kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        QByteArray repetida;
        for (int i = 0; i < 50; ++i)
            repetida += "4711|9851|RPS recebido\r\n";
        manager.Reply(200, repetida, "text/plain");
        script.ExpectModal(QStringLiteral("F_eDocSetaChaveNFSe"), [&](TForm* d) {
            ++dialogos;
            auto* chave = static_cast<edoc::TF_eDocSetaChaveNFSe*>(d);
            chave->edChave->SetText(QStringLiteral("qwer-tyui"));
            chave->B_OK->Click();
        });
        script.ExpectMessage(QStringLiteral("Ok, chave aplicada!"), mrOk);
        manager.Reply(200, "OK", "text/plain");
        manager.Reply(200, test::linhaNFSe("2026000301", 9851, "NFS-e autorizada", "AUTORIZADA", "301", "15/01/2026 09:40:00"), "text/plain");
        f->btnEnvia->Click();
        EXPECT_EQ(pedidos().size(), 3) << "one send, one resolve, one consult";
    });
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(nota(test::kNFSe301, "SITUACAO"), QStringLiteral("A"));
}

} // namespace edoc_nfse_chave_test
