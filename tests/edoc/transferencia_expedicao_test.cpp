// Shipped boxes moved between orders with the transfer form: in this database, in the master
// database (a second file attached as the link MASTER, or on the test server a second database
// there) and between the two, with the order items
// and the label control after each move; a failure half way leaves both databases as before.
#include "edoc_fixture.h"

#include "database/database.h"
#include "edoc/dialogs/U_ExportacaoProdutosExpedidos.h"
#include "platform/data/database.h"
#include "platform/oracle/engine.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"

#include <QFile>
#include <QTemporaryDir>

using namespace korvel;

namespace edoc_transferencia_test {

// Orders 9301 and 9302 are here, 9401 and 9402 in the master database; each has an item of the
// products 101 and 102. Order 9301 holds the boxes CX-1 (product 101) and CX-2 (102), order 9401
// the boxes CM-1 (101) and CM-2 (102).
const char* kSemente = R"(
INSERT INTO KORVEL_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (7707, 'Frigorífico Trindade');
INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_PRODUTO) VALUES ('7301', 'Picanha resfriada', 701);
INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_PRODUTO) VALUES ('7302', 'Alcatra resfriada', 702);
INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_PRODUTO) VALUES ('7303', 'Cupim congelado', 703);
INSERT INTO KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, CODIGO_CLIENTE) VALUES (%1, 1, 'A', 7707);
INSERT INTO KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, CODIGO_CLIENTE) VALUES (%2, 1, 'A', 7707);
INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, MODO_EMBARQUE) VALUES (%11, %1, '7301', 701, 'L');
INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, MODO_EMBARQUE) VALUES (%12, %1, '7302', 702, 'L');
INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, MODO_EMBARQUE) VALUES (%21, %2, '7301', 701, 'L');
INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, MODO_EMBARQUE) VALUES (%22, %2, '7302', 702, 'L');
INSERT INTO KORVEL_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, SEQUENCIAL_CONTA_CORRENTE, LIBERADO) VALUES (%31, %11, '7301', 701, '%41', 10.5, 1, 88, 0);
INSERT INTO KORVEL_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, SEQUENCIAL_CONTA_CORRENTE, LIBERADO) VALUES (%32, %12, '7302', 702, '%42', 12.25, 1, 88, 0);
)";

QString semente(int a, int b, const char* prefixo, int idBase)
{
    QString s = QString::fromUtf8(kSemente);
    return s.replace(QStringLiteral("%11"), QString::number(a * 10 + 1))
        .replace(QStringLiteral("%12"), QString::number(a * 10 + 2))
        .replace(QStringLiteral("%21"), QString::number(b * 10 + 1))
        .replace(QStringLiteral("%22"), QString::number(b * 10 + 2))
        .replace(QStringLiteral("%31"), QString::number(idBase + 1))
        .replace(QStringLiteral("%32"), QString::number(idBase + 2))
        .replace(QStringLiteral("%41"), QLatin1String(prefixo) + QStringLiteral("-1"))
        .replace(QStringLiteral("%42"), QLatin1String(prefixo) + QStringLiteral("-2"))
        .replace(QStringLiteral("%1"), QString::number(a))
        .replace(QStringLiteral("%2"), QString::number(b));
}

class Transferencia : public test::ManagerFixture {
protected:
    // On the test server the databases the cases copy (this plant's, with the link to the master
    // declared, and the master's) are made before the first case, so that no case pays for them.
    static void SetUpTestSuite()
    {
        if (qgetenv("KORVEL_MODULE_TESTS_ON") != "server" || test::serverTurnedOff())
            return;
        servidorDaLoja();
    }
    // The demo database of this plant the cases start from.
    static database::FreshDatabaseOptions opcoesDaLoja()
    {
        database::FreshDatabaseOptions o;
        o.demo = true;
        o.sysdate = test::kHoje + 0.4;
        return o;
    }
    // The master's database on the test server: a copy of one made once from the schema alone
    // (loaded there once per run) and its orders and boxes, as on the file, so that a case pays
    // only for the copy.
    static std::unique_ptr<test::ServerDatabase> servidorDoMestre()
    {
        return std::make_unique<test::ServerDatabase>(QStringLiteral("mestre"), [] { return test::ModuleFixture::ServerCopy({}); }, [](const QString& uri) {
            auto m = database::openDatabase(uri, false).database;
            auto ms = m->openSession();
            ms->executeScript(semente(9401, 9402, "CM", 600));
            ms->commit();
        });
    }
    // This plant's database on the test server: a copy of its demo in which the link to a master's
    // database was declared once (its foreign tables made), so that a case only points the link at
    // its own master's copy.
    static std::unique_ptr<test::ServerDatabase> servidorDaLoja()
    {
        return std::make_unique<test::ServerDatabase>(
            QStringLiteral("loja com o mestre"), [] { return test::ModuleFixture::ServerCopy(opcoesDaLoja()); },
            [](const QString& uri) {
                const auto mestre = servidorDoMestre();
                oracle::Database::open(uri)->addDatabaseLink(QStringLiteral("MASTER"), mestre->uri());
            });
    }
    void SetUp() override
    {
        serverCopy = servidorDaLoja;
        test::ManagerFixture::SetUp();
        ASSERT_TRUE(pasta.isValid());
        session->executeScript(semente(9301, 9302, "CX", 500));
        session->commit();
        session->database().addDatabaseLink(QStringLiteral("MASTER"), mestre());
        form = nullptr;
        transferencia = ui::CreateForm<edoc::TF_ExportacaoProdutosExpedidos>(nullptr);
        edoc::F_ExportacaoProdutosExpedidos = transferencia;
    }
    void TearDown() override
    {
        if (transferencia)
            transferencia->Free();
        edoc::F_ExportacaoProdutosExpedidos = nullptr;
        test::ManagerFixture::TearDown();
        servidorMestre.reset();
    }
    // The master database with the same schema, its own orders and boxes: a file, or with the
    // cases on the test server, a database there (a copy of one loaded and filled once), which
    // the server reaches itself.
    QString mestre()
    {
        if (server) {
            servidorMestre = servidorDoMestre();
            return servidorMestre->uri();
        }
        auto m = database::createFreshDatabase();
        m.session->executeScript(semente(9401, 9402, "CM", 600));
        m.session->commit();
        m.session.reset();
        QFile f(pasta.filePath(QStringLiteral("master.db")));
        if (!f.open(QIODevice::WriteOnly) || f.write(m.database->image()) <= 0)
            ADD_FAILURE() << "the master file was not written";
        return f.fileName();
    }
    std::unique_ptr<test::ServerDatabase> servidorMestre;
    // Both orders looked up and their boxes listed, as the clerk leaves each field.
    void abre(int origem, int destino)
    {
        transferencia->nedtPedOrigem->SetText(QString::number(origem));
        transferencia->nedtPedOrigemExit(nullptr);
        transferencia->nedtPedDestino->SetText(QString::number(destino));
        transferencia->nedtPedDestinoExit(nullptr);
        transferencia->Edt_ItemOrigem->SetText(QStringLiteral("0"));
        transferencia->Edt_ItemOrigemExit(nullptr);
        transferencia->Edt_ItemDestino->SetText(QStringLiteral("0"));
        transferencia->Edt_ItemDestinoExit(nullptr);
    }
    void todasParaDestino()
    {
        ui::UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja transferir todas caixas"), ui::mrYes);
        transferencia->btnOrigemDestinoTodosClick(nullptr);
        EXPECT_EQ(script.Pending(), 0);
    }
    // The boxes of a database: number, item, key and what a copy resets.
    QString caixas(bool remoto)
    {
        QStringList linhas;
        for (const auto& r : Rows(QStringLiteral("SELECT numero_caixa, sequencial_item_pedido, id_item_pedido_lote,"
                                                 " NVL(TO_CHAR(sequencial_conta_corrente), '-'), liberado FROM KORVEL_VEN.ITEM_PEDIDO_LOTE")
                                  + (remoto ? QStringLiteral("@MASTER") : QString()) + QStringLiteral(" ORDER BY numero_caixa")))
            linhas << r[0] + QLatin1Char('>') + r[1] + QLatin1Char('#') + r[2] + QLatin1Char(' ') + r[3] + QLatin1Char('/') + r[4];
        return linhas.join(QStringLiteral(", "));
    }
    QString expedidos(bool remoto)
    {
        QStringList linhas;
        for (const auto& r : Rows(QStringLiteral("SELECT sequencial_item_pedido FROM KORVEL_VEN.ITEM_PEDIDO")
                                  + (remoto ? QStringLiteral("@MASTER") : QString())
                                  + QStringLiteral(" WHERE expedido = 1 ORDER BY sequencial_item_pedido")))
            linhas << r[0];
        return linhas.join(QLatin1Char(' '));
    }
    QString controle()
    {
        QStringList linhas;
        for (const auto& r : Rows(QStringLiteral("SELECT numero_caixa, sequencial_pedido_origem, sequencial_pedido_destino, usuario_transferencia"
                                                 "  FROM KORVEL_VEN.CONTROLE_ETIQUETA ORDER BY numero_caixa")))
            linhas << r[0] + QLatin1Char(':') + r[1] + QStringLiteral("->") + r[2] + QLatin1Char(' ') + r[3];
        return linhas.join(QStringLiteral(", "));
    }
    QTemporaryDir pasta{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/korvel-master-XXXXXX") : QString()};
    edoc::TF_ExportacaoProdutosExpedidos* transferencia = nullptr;
};

struct Direcao {
    const char* nome;
    int origem, destino;
    const char* linkOrigem;
    const char* linkDestino;
    const char* locais;     // the boxes here after the move
    const char* remotas;    // the boxes in the master database after it
    const char* expedidosLocais;
    const char* expedidosRemotos;
    const char* controle;
};

void PrintTo(const Direcao& d, std::ostream* os) { *os << d.nome; }

class QuatroDirecoes : public Transferencia, public ::testing::WithParamInterface<Direcao> {};

TEST_P(QuatroDirecoes, EveryBoxGoesToTheTargetItemOfItsProductAndIsRecorded)
{
    const Direcao& d = GetParam();
    abre(d.origem, d.destino);
    EXPECT_EQ(transferencia->link_PedidoOrigem, QLatin1String(d.linkOrigem));
    EXPECT_EQ(transferencia->link_PedidoDestino, QLatin1String(d.linkDestino));
    todasParaDestino();
    EXPECT_EQ(caixas(false), QLatin1String(d.locais));
    EXPECT_EQ(caixas(true), QLatin1String(d.remotas));
    EXPECT_EQ(expedidos(false), QLatin1String(d.expedidosLocais));
    EXPECT_EQ(expedidos(true), QLatin1String(d.expedidosRemotos));
    EXPECT_EQ(controle(), QLatin1String(d.controle));
    EXPECT_FALSE(session->inTransaction());
    // The lists show the database as it is now: the origin is empty.
    EXPECT_TRUE(transferencia->Q_Origem->IsEmpty());
    EXPECT_EQ(transferencia->Q_Destino->RecordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, QuatroDirecoes,
    ::testing::Values(
        Direcao{"local_to_local", 9301, 9302, "LOCAL", "LOCAL", "CX-1>93021#501 88/0, CX-2>93022#502 88/0",
                "CM-1>94011#601 88/0, CM-2>94012#602 88/0", "93021 93022", "", "CX-1:9301->9302 KORVEL, CX-2:9301->9302 KORVEL"},
        Direcao{"remote_to_remote", 9401, 9402, "REMOTO", "REMOTO", "CX-1>93011#501 88/0, CX-2>93012#502 88/0",
                "CM-1>94021#601 88/0, CM-2>94022#602 88/0", "", "94021 94022", "CM-1:9401->9402 KORVEL, CM-2:9401->9402 KORVEL"},
        Direcao{"local_to_remote", 9301, 9402, "LOCAL", "REMOTO", "",
                "CM-1>94011#601 88/0, CM-2>94012#602 88/0, CX-1>94021#1 -/1, CX-2>94022#2 -/1", "", "94021 94022",
                "CX-1:9301->9402 KORVEL, CX-2:9301->9402 KORVEL"},
        Direcao{"remote_to_local", 9401, 9302, "REMOTO", "LOCAL", "CM-1>93021#1 -/1, CM-2>93022#2 -/1, CX-1>93011#501 88/0, CX-2>93012#502 88/0",
                "", "93021 93022", "", "CM-1:9401->9302 KORVEL, CM-2:9401->9302 KORVEL"}),
    [](const ::testing::TestParamInfo<Direcao>& i) { return std::string(i.param.nome); });

TEST_F(Transferencia, AFailureHalfWayLeavesBothDatabasesAsBefore)
{
    // The master's key sequence is behind its table: the second box's new key is taken already.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_PEDIDO_LOTE@MASTER (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_PRODUTO,"
                       " NUMERO_CAIXA) VALUES (2, 94022, '7302', 'CM-9')"));
    const QString locais = caixas(false), remotas = caixas(true);
    abre(9301, 9402);
    transferencia->executandoCancelamentoNFe = true;  // no question
    try {
        transferencia->btnOrigemDestinoTodosClick(nullptr);
        ADD_FAILURE() << "a move that met a taken key was taken for done";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ORA-00001"))) << e.Message().toStdString();
    }
    EXPECT_EQ(caixas(false), locais);
    EXPECT_EQ(caixas(true), remotas);
    EXPECT_EQ(expedidos(true), QString());
    EXPECT_EQ(controle(), QString());
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(transferencia->Q_Origem->RecordCount(), 2);
}

TEST_F(Transferencia, AMoveCommitsOnlyItsOwnWorkNeverTheCallersTransaction)
{
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    db->StartTransaction();
    session->execute(QStringLiteral("UPDATE KORVEL_VEN.PEDIDO SET OBSERVACAO = 'em edição' WHERE SEQUENCIAL_PEDIDO = 9301"));
    abre(9301, 9302);
    todasParaDestino();
    EXPECT_TRUE(db->InTransaction());
    db->Rollback();
    // The caller's rollback takes back its own change and the move it let run inside it.
    EXPECT_EQ(valor(QStringLiteral("SELECT NVL(OBSERVACAO, '-') FROM KORVEL_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9301")), QStringLiteral("-"));
    EXPECT_EQ(caixas(false), QStringLiteral("CX-1>93011#501 88/0, CX-2>93012#502 88/0"));
}

TEST_F(Transferencia, ABoxWhoseProductTheTargetLacksStaysAndTheOthersMoveAndAreRecorded)
{
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO)"
                       " VALUES (93013, 9301, '7303', 703)"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_PRODUTO, SEQUENCIAL_PRODUTO,"
                       " NUMERO_CAIXA) VALUES (503, 93013, '7303', 703, 'CX-3')"));
    abre(9301, 9302);
    // CX-1 and CX-3 selected: CX-3's product is not an item of order 9302.
    QList<int> selecao;
    int r = 0;
    for (transferencia->Q_Origem->First(); !transferencia->Q_Origem->Eof(); transferencia->Q_Origem->Next(), ++r) {
        const QString caixa = transferencia->Q_Origem->FieldByName(QStringLiteral("numero_caixa"))->AsString();
        if (caixa == QLatin1String("CX-1") || caixa == QLatin1String("CX-3"))
            selecao << r;
    }
    transferencia->selecionaLinhas(transferencia->cxGridOrigemDBTableView1, selecao);
    ui::UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja transferir as caixas selecionadas"), ui::mrYes);
    script.ExpectMessage(QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.\r"
                                        " 00007303 - Cupim congelado"),
                         ui::mrOk);
    transferencia->btnOrigemDestinoClick(nullptr);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(caixas(false), QStringLiteral("CX-1>93021#501 88/0, CX-2>93012#502 88/0, CX-3>93013#503 -/"));
    EXPECT_EQ(controle(), QStringLiteral("CX-1:9301->9302 KORVEL"));
}

TEST_F(Transferencia, MovingEveryBoxBackRemovesTheirControlRows)
{
    abre(9301, 9402);
    todasParaDestino();
    ASSERT_EQ(controle(), QStringLiteral("CX-1:9301->9402 KORVEL, CX-2:9301->9402 KORVEL"));
    ui::UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja transferir todas caixas"), ui::mrYes);
    transferencia->btnDestinoOrigemTodosClick(nullptr);
    EXPECT_EQ(controle(), QString());
    EXPECT_EQ(caixas(false), QStringLiteral("CX-1>93011#1 -/1, CX-2>93012#2 -/1"));
    EXPECT_EQ(caixas(true), QStringLiteral("CM-1>94011#601 88/0, CM-2>94012#602 88/0"));
}

TEST_F(Transferencia, TheFormShowsBothOrdersAndTheirBoxes)
{
    transferencia->Show();
    abre(9301, 9402);
    screenshot(transferencia, QStringLiteral("transferencia_expedicao.png"));
    EXPECT_EQ(transferencia->lblPedidoOrigem->Caption(), QStringLiteral("Frigorífico Trindade"));
    EXPECT_TRUE(transferencia->btnOrigemDestinoTodos->isEnabled());
    EXPECT_FALSE(transferencia->btnDestinoOrigemTodos->isEnabled());
    transferencia->Close();
}

} // namespace edoc_transferencia_test
