// The NFS-e key entry on the outside manager's own database: a real database file made for the
// test with the manager's table "TspdNFSe", named by the installation setting the dialog reads.
// The row of a rejected RPS becomes an authorisation with the typed key; anything else says so.
#include "nfse_fixture.h"

#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"

#include <QDate>
#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_nfse_chave_test {

class ChaveNFSe : public test::NFSeFixture {
protected:
    void SetUp() override
    {
        test::NFSeFixture::SetUp();
        ASSERT_TRUE(pasta.isValid());
        arquivo = pasta.filePath(QStringLiteral("edoc_nfse.db"));
        auto banco = oracle::Database::open(arquivo);
        auto s = banco->openSession();
        // The engine keeps a quoted name as written when a table is made but reads quoted names
        // in upper case: made unquoted, the table answers the dialog's quoted statement.
        s->execute(QStringLiteral("CREATE TABLE TspdNFSe (handle NUMBER(10), nrps VARCHAR2(15), situacao VARCHAR2(20),"
                                  " nprotocolo VARCHAR2(80), dtautorizacao DATE, nnota VARCHAR2(15), codverificacao VARCHAR2(20))"));
        s->execute(QStringLiteral("INSERT INTO \"TspdNFSe\" VALUES (4711, '301', 'REJEITADA', NULL, NULL, NULL, 'XYZ')"));
        s->execute(QStringLiteral("INSERT INTO \"TspdNFSe\" VALUES (4712, '302', 'AUTORIZADA', '2026000302', NULL, '302', 'K302')"));
        s->commit();
        qputenv("KORVEL_EDOC_NFSE_DATABASE", arquivo.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("KORVEL_EDOC_NFSE_DATABASE");
        test::NFSeFixture::TearDown();
    }
    // One row of the manager's table, read on a connection of the test's own.
    QStringList linha(const char* rps)
    {
        auto banco = oracle::Database::open(arquivo);
        auto s = banco->openSession();
        const Variant v = s->selectValue(
            QStringLiteral("SELECT \"situacao\" || '|' || NVL(\"nprotocolo\", '<null>') || '|' || NVL(TO_CHAR(\"dtautorizacao\", 'dd/mm/yyyy'), '<null>')"
                           " || '|' || NVL(\"nnota\", '<null>') || '|' || NVL(\"codverificacao\", '<null>') FROM \"TspdNFSe\" WHERE \"nrps\" = :r"),
            {{QStringLiteral("r"), Variant(QString::fromLatin1(rps))}});
        QStringList r;
        if (!v.IsNull())
            r = v.AsString().split(QLatin1Char('|'));
        return r;
    }
    edoc::TF_eDocSetaChaveNFSe* dialogo(const QString& nfse, const QString& chave)
    {
        auto* d = CreateForm<edoc::TF_eDocSetaChaveNFSe>(nullptr);
        d->edNFSe->SetText(nfse);
        d->edChave->SetText(chave);
        return d;
    }
    QTemporaryDir pasta;
    QString arquivo;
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
         {QStringLiteral("ENVIADA"), QStringLiteral("ABCDXYZW_") + hoje + QStringLiteral(" 00:00:00_1_2705101"), hoje, QStringLiteral("301"),
          QStringLiteral("<null>")},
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

TEST_F(ChaveNFSe, AMissingDataSourceGivesTheDatabaseErrorAndTheDialogStays)
{
    qputenv("KORVEL_EDOC_NFSE_DATABASE", (pasta.filePath(QStringLiteral("nao_existe.db"))).toUtf8());
    UiScript script;
    auto* d = dialogo(QStringLiteral("301"), QStringLiteral("ABCD-XYZW"));
    d->Show();
    try {
        d->B_OK->Click();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(ExceptionMessage(e).contains(QStringLiteral("EdocNFSe"))) << ExceptionMessage(e).toStdString();
    }
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("nao_existe.db")))) << "no empty database is made";
    d->Free();
    EXPECT_EQ(linha("301").value(0), QStringLiteral("REJEITADA"));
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

} // namespace edoc_nfse_chave_test
