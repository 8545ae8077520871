// A query opened with FetchRows reads its first rows at Open and the others as they are needed:
// whatever needs every row reads the rest first, and the rows and their order are those of a
// query read whole.
#include "engine_fixture.h"

#include "platform/data/query.h"

using namespace korvel;
using korvel::test::EngineFixture;

namespace {

constexpr int kRows = 250;

struct PorDemanda : EngineFixture {
    PorDemanda()
    {
        run("CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) NOT NULL PRIMARY KEY,"
            " SITUACAO VARCHAR2(1), OBS VARCHAR2(20))");
        auto ins = host->prepare(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (:1, :2, :3)"));
        for (int i = 1; i <= kRows; ++i) {
            ins->bind(0, i);
            ins->bind(1, i % 5 == 0 ? "F" : "A");
            // Only the last rows have a note: an untyped expression of it has no value at first.
            ins->bind(2, i > 240 ? Variant(QStringLiteral("nota %1").arg(i)) : Variant());
            ins->execute();
        }
        host->commit();
    }
    void abre(TQuery& q, int porPagina, const QString& colunas = QStringLiteral("N.SEQUENCIAL_NOTA_ENTRADA, N.SITUACAO"))
    {
        q.SetDatabaseName(QStringLiteral("data_base"));
        q.SQL().Add(QStringLiteral("SELECT %1 FROM KORVEL_MAT.NOTA_ENTRADA N ORDER BY 1 DESC").arg(colunas));
        q.SetFetchRows(porPagina);
        q.Open();
    }
    static int chave(TDataSet& q) { return int(q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsInteger()); }
};

TEST_F(PorDemanda, TheFirstRowsAtOpenAndTheRestAsTheyAreNeeded)
{
    TQuery q;
    abre(q, 20);
    EXPECT_EQ(q.LoadedRowCount(), 20);
    EXPECT_TRUE(q.MoreRowsPending());
    EXPECT_FALSE(q.IsEmpty());
    EXPECT_EQ(chave(q), kRows);
    // Walking past the rows read reads the next ones.
    for (int i = 0; i < 30; ++i)
        q.Next();
    EXPECT_EQ(chave(q), kRows - 30);
    EXPECT_FALSE(q.Eof());
    EXPECT_LT(q.LoadedRowCount(), kRows);
    // A grid asks for rows by position.
    q.FetchRowsTo(100);
    EXPECT_EQ(q.LoadedRowCount(), 100);
    EXPECT_EQ(q.RowValue(99, q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))).AsInteger(), kRows - 99);
    EXPECT_EQ(chave(q), kRows - 30);   // the current row stays
    q.SetRecNo(200);
    EXPECT_EQ(chave(q), kRows - 199);
    EXPECT_TRUE(q.MoreRowsPending());
}

TEST_F(PorDemanda, WhatNeedsEveryRowReadsTheRestFirst)
{
    const struct { const char* what; std::function<void(TQuery&)> acao; std::function<void(TQuery&)> confere; } casos[] = {
        {"RecordCount", [](TQuery&) {}, [](TQuery& q) { EXPECT_EQ(q.RecordCount(), kRows); }},
        {"Last", [](TQuery& q) { q.Last(); }, [](TQuery& q) { EXPECT_EQ(chave(q), 1); EXPECT_TRUE(q.Eof()); }},
        {"Locate", [](TQuery& q) { EXPECT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(3)))); },
         [](TQuery& q) { EXPECT_EQ(chave(q), 3); }},
        {"Lookup", [](TQuery& q) {
             EXPECT_EQ(q.Lookup(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), {Variant(qint64(5))}, QStringLiteral("SITUACAO")).AsString(),
                       QStringLiteral("F"));
         }, [](TQuery&) {}},
        {"filter", [](TQuery& q) { q.SetFilter(QStringLiteral("SITUACAO = 'F'")); q.SetFiltered(true); },
         [](TQuery& q) { EXPECT_EQ(q.RecordCount(), kRows / 5); q.Last(); EXPECT_EQ(chave(q), 5); }},
        {"VisibleRowCount", [](TQuery&) {}, [](TQuery& q) { EXPECT_EQ(q.VisibleRowCount(), kRows); }},
    };
    for (const auto& c : casos) {
        TQuery q;
        abre(q, 20);
        ASSERT_TRUE(q.MoreRowsPending()) << c.what;
        c.acao(q);
        c.confere(q);
        EXPECT_FALSE(q.MoreRowsPending()) << c.what;
        EXPECT_EQ(q.LoadedRowCount(), q.Filtered() ? kRows / 5 : kRows) << c.what;
    }
}

TEST_F(PorDemanda, TheRowsAreThoseOfAQueryReadWhole)
{
    TQuery inteira, aos_poucos;
    abre(inteira, 0);
    abre(aos_poucos, 7);
    EXPECT_FALSE(inteira.MoreRowsPending());
    std::vector<int> a, b;
    for (inteira.First(); !inteira.Eof(); inteira.Next())
        a.push_back(chave(inteira));
    for (aos_poucos.First(); !aos_poucos.Eof(); aos_poucos.Next())
        b.push_back(chave(aos_poucos));
    EXPECT_EQ(a, b);
    EXPECT_EQ(int(b.size()), kRows);
    // Closed with rows still pending and opened again: from the start.
    TQuery q;
    abre(q, 10);
    q.Close();
    q.Open();
    EXPECT_EQ(chave(q), kRows);
    EXPECT_EQ(q.RecordCount(), kRows);
}

TEST_F(PorDemanda, AnUntypedColumnWithoutValuesInTheFirstRowsTakesTheTypeOfTheRest)
{
    // NVL(OBS, NULL) has no declared type: the first rows (notes only on the last ones) cannot say it.
    TQuery q;
    abre(q, 20, QStringLiteral("N.SEQUENCIAL_NOTA_ENTRADA, DECODE(N.OBS, NULL, NULL, N.OBS) NOTA"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOTA"))->DataType(), ftString);
    q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(245)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOTA"))->AsString(), QStringLiteral("nota 245"));
}

} // namespace
