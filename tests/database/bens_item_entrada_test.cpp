// The database side's item trigger on the demo database, on the embedded file and on the server
// alike: an item of an asset category written with its first asset code keeps one asset and one
// serial row per whole unit; other items leave nothing; a failure of the trigger's own work
// undoes the item's statement with what the trigger had done.
#include "database/database.h"
#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

#include <gtest/gtest.h>

#include "tests/platform/oracle/backends.h"
#include "tests/support/qstring_print.h"
#include "tests/support/test_server.h"

namespace database_bens_item_entrada_test {

using korvel::Variant;
using oracle::test::Backend;

constexpr double kHoje = 46020;   // 29/12/2025

korvel::database::FreshDatabaseOptions demoOptions()
{
    korvel::database::FreshDatabaseOptions options;
    options.demo = true;
    options.sysdate = kHoje;
    return options;
}

// A copy of the demo database on the server, loaded there once for the run.
std::unique_ptr<korvel::test::ServerDatabase> demoOnServer()
{
    const auto options = demoOptions();
    return std::make_unique<korvel::test::ServerDatabase>(
        korvel::test::demoKey(options.sysdate), [&options](const QString& uri) { korvel::database::openDatabase(uri, true, options.sysdate); },
        korvel::test::ServerDatabase::Kept::ByTheServer);
}

class BensDoItem : public ::testing::TestWithParam<Backend> {
protected:
    // The demo is built once (in memory, and on the server) before the first case.
    static void SetUpTestSuite()
    {
        korvel::database::createFreshDatabase(demoOptions());
        if (!korvel::test::serverTurnedOff()) demoOnServer();
    }
    void SetUp() override
    {
        if (GetParam() == Backend::File) {
            auto fresh = korvel::database::createFreshDatabase(demoOptions());
            database_ = fresh.database;
            s = std::move(fresh.session);
        } else {
            if (korvel::test::serverTurnedOff()) GTEST_SKIP() << "KORVEL_TEST_PG=off";
            server_ = demoOnServer();
            database_ = korvel::database::openDatabase(server_->uri(), false).database;
            s = database_->openSession(QStringLiteral("KORVEL"));
            s->setSysdate(kHoje);
        }
        // An acquisition of fixed assets, a repair's return (asset control without assets), and
        // an invoice of the demo's in each.
        s->execute("INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, CONTROLE_PATRIMONIAL,"
                   " OPERACAO_CONTROLE_PATRIMONIAL) VALUES (91, 'Aquisição de imobilizado', 1, 'A')");
        s->execute("INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, CONTROLE_PATRIMONIAL,"
                   " OPERACAO_CONTROLE_PATRIMONIAL) VALUES (92, 'Retorno de conserto', 1, 'R')");
        nota = s->selectValue("SELECT MIN(SEQUENCIAL_NOTA_ENTRADA) FROM KORVEL_MAT.NOTA_ENTRADA");
        outra = s->selectValue("SELECT MAX(SEQUENCIAL_NOTA_ENTRADA) FROM KORVEL_MAT.NOTA_ENTRADA");
        ASSERT_NE(nota.AsInteger(), outra.AsInteger());
        s->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 91 WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}});
        s->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 92 WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", outra}});
        s->commit();
    }
    void TearDown() override
    {
        s.reset();
        database_.reset();
    }

    // The item's serial rows as "number:asset code", and its assets as "code descrição".
    QStringList series(int item)
    {
        return lines("SELECT S.NUMERO_ITEM || ':' || B.CODIGO_BEM FROM KORVEL_MAT.ITEM_ENTRADA_BEM S, KORVEL_FIS.BEM B"
                     " WHERE B.ID_BEM(+) = S.ID_BEM AND S.SEQUENCIAL_ITEM_ENTRADA = :I ORDER BY S.NUMERO_ITEM",
                     item);
    }
    QStringList bens(int item)
    {
        return lines("SELECT CODIGO_BEM || ' ' || DESCRICAO FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :I ORDER BY ID_BEM", item);
    }
    QStringList lines(const char* sql, int item)
    {
        QStringList out;
        auto st = s->prepare(QString::fromUtf8(sql));
        st->bind(QStringLiteral("I"), item);
        st->execute();
        while (st->next()) out << st->value(0).AsString();
        return out;
    }
    int erro(const char* sql, const std::vector<std::pair<QString, Variant>>& binds = {})
    {
        try {
            s->execute(QString::fromUtf8(sql), binds);
        } catch (const oracle::OracleError& e) {
            return e.code();
        }
        return 0;
    }

    std::unique_ptr<korvel::test::ServerDatabase> server_;
    std::shared_ptr<oracle::Database> database_;
    std::unique_ptr<oracle::Session> s;
    Variant nota, outra;
};

TEST_P(BensDoItem, AnAssetItemKeepsOneAssetAndOneSerialRowPerUnit)
{
    if (!s) return;
    const Variant n = nota;
    s->execute("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, QUANTIDADE_UND, CODIGO_BEM_INICIAL,"
               " DESCRICAO_BEM) VALUES (9001, :N, 3, 70, 'BALANÇA')",
               {{"N", n}});
    const QStringList tres = series(9001);
    ASSERT_EQ(tres.size(), 3) << tres.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(tres[0], QStringLiteral("1:70")) << "the first asset carries the item's first code";
    QStringList codigos;
    for (const QString& linha : tres) codigos << linha.section(QLatin1Char(':'), 1);
    codigos.removeDuplicates();
    EXPECT_EQ(codigos.size(), 3) << "each unit its own asset: " << tres.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(bens(9001).size(), 3);
    EXPECT_EQ(bens(9001)[0], QStringLiteral("70 BALANÇA"));

    const struct {
        const char* sql;
        QStringList series;       // empty: checked by count only
        int count;
        const char* firstAsset;
    } passos[] = {
        // Fewer units take their assets away; a new first code renumbers the first asset; the
        // description written goes into the assets that are there.
        {"UPDATE KORVEL_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 2 WHERE SEQUENCIAL_ITEM_ENTRADA = 9001", {tres[0], tres[1]}, 2, "70 BALANÇA"},
        {"UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_BEM_INICIAL = 71, DESCRICAO_BEM = 'BALANÇA RODOVIÁRIA' WHERE SEQUENCIAL_ITEM_ENTRADA = 9001",
         {QStringLiteral("1:71"), tres[1]}, 2, "71 BALANÇA RODOVIÁRIA"},
        // An item written without the first code leaves its assets as they are.
        {"UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_BEM_INICIAL = NULL, QUANTIDADE_UND = 5 WHERE SEQUENCIAL_ITEM_ENTRADA = 9001",
         {QStringLiteral("1:71"), tres[1]}, 2, "71 BALANÇA RODOVIÁRIA"},
        {"UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_BEM_INICIAL = 71 WHERE SEQUENCIAL_ITEM_ENTRADA = 9001", {}, 5, "71 BALANÇA RODOVIÁRIA"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.sql);
        s->execute(QString::fromUtf8(p.sql));
        if (!p.series.isEmpty()) EXPECT_EQ(series(9001), p.series);
        EXPECT_EQ(series(9001).size(), p.count);
        ASSERT_EQ(bens(9001).size(), p.count);
        EXPECT_EQ(bens(9001)[0], QString::fromUtf8(p.firstAsset));
    }
    s->commit();
    EXPECT_EQ(series(9001).size(), 5);
}

TEST_P(BensDoItem, ItemsOutsideTheAssetRuleLeaveNothing)
{
    if (!s) return;
    const struct {
        int item;
        Variant nota, codigo;
        const char* why;
    } casos[] = {
        {9011, nota, Variant(), "no first asset code"},
        {9012, outra, Variant(80), "a repair's return keeps the assets it had"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.why);
        s->execute("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, QUANTIDADE_UND, CODIGO_BEM_INICIAL)"
                   " VALUES (:I, :N, 2, :C)",
                   {{"I", c.item}, {"N", c.nota}, {"C", c.codigo}});
        s->execute("UPDATE KORVEL_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 3 WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", c.item}});
        EXPECT_TRUE(series(c.item).isEmpty());
        EXPECT_TRUE(bens(c.item).isEmpty());
    }
}

// The asset key the trigger draws next is taken already: the item's statement fails with the
// unique key's error and nothing of it stays, neither the item's change nor its assets; the
// earlier work of the transaction stays, and the next try draws past the key.
TEST_P(BensDoItem, ATriggerThatFailsUndoesTheItemsStatementOnly)
{
    if (!s) return;
    s->execute("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, QUANTIDADE_UND) VALUES (9021, :N, 2)",
               {{"N", nota}});
    const Variant proxima = s->selectValue("SELECT KORVEL_FIS.SQ_BEM.NEXTVAL + 1 FROM DUAL");
    s->execute("INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (:ID, 9999, 'Digitado')", {{"ID", proxima}});
    EXPECT_EQ(erro("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_BEM_INICIAL = 60 WHERE SEQUENCIAL_ITEM_ENTRADA = 9021"), 1);
    EXPECT_EQ(s->selectValue("SELECT NVL(CODIGO_BEM_INICIAL, -1) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9021").AsInteger(), -1);
    EXPECT_TRUE(bens(9021).isEmpty());
    EXPECT_TRUE(series(9021).isEmpty());
    s->execute("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_BEM_INICIAL = 60 WHERE SEQUENCIAL_ITEM_ENTRADA = 9021");
    EXPECT_EQ(series(9021).size(), 2);
    EXPECT_EQ(bens(9021).size(), 2);
    s->commit();
    EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL_FIS.BEM WHERE ID_BEM = :ID", {{"ID", proxima}}).AsInteger(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, BensDoItem, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);

} // namespace database_bens_item_entrada_test
