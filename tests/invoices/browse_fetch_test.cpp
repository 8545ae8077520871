// The invoice list over many listed invoices reads its first rows at open and the others as the
// grid scrolls to them; whatever needs every listed invoice (its count, going to the last one,
// finding one) reads the rest.
#include "browse_fixture.h"

#include <QScrollBar>
#include <QTableView>
#include <sqlite3.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_browse_fetch_test {

using namespace korvel;

namespace {

constexpr int kListadas = 450;

class BrowseFetch : public test::BrowseFixture {
protected:
    void SetUp() override
    {
        test::BrowseFixture::SetUp();
        // Open invoices of company 1 in the default period, besides the demo's.
        sqlite3* db = session->database().handle();
        const QByteArray sql = QStringLiteral(
            "WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < %1)"
            " INSERT INTO \"KORVEL_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE,"
            "  CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE,"
            "  ID_MODELO_DOCUMENTO_EFD) SELECT 100000 + i, 1, i, '1', 'NFe', 10, %2 - i % 30, %2 - i % 30, 'M', 'A', 1, 1, 1 FROM g")
                                   .arg(kListadas).arg(test::kHoje, 0, 'f', 0).toUtf8();
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    int linhasNaGrade() { return lista->grd_NotasEntrada->Table()->model()->rowCount(); }
};

TEST_F(BrowseFetch, TheGridShowsTheFirstRowsAndReadsMoreAsItScrolls)
{
    auto* f = abreLista();
    TQuery* q = f->Q_Nota_Entrada;
    ASSERT_TRUE(q->MoreRowsPending());
    const int primeiras = q->LoadedRowCount();
    EXPECT_EQ(primeiras, 100);
    EXPECT_EQ(linhasNaGrade(), primeiras);
    // The first row is the newest invoice, as when the list is read whole.
    EXPECT_EQ(q->RowValue(0, q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))).AsInteger(), 100450);

    QTableView* t = f->grd_NotasEntrada->Table();
    t->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(linhasNaGrade(), primeiras);
    EXPECT_EQ(linhasNaGrade(), q->LoadedRowCount());
    const int foco = q->CurrentRowIndex();
    EXPECT_EQ(foco, 0) << "scrolling reads rows without moving the current invoice";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(BrowseFetch, WhatNeedsEveryListedInvoiceReadsTheRest)
{
    auto* f = abreLista();
    TQuery* q = f->Q_Nota_Entrada;
    ASSERT_TRUE(q->MoreRowsPending());
    // The demo's open invoices of company 1 in the period, and those added.
    const int total = q->RecordCount();
    EXPECT_EQ(total, kListadas + 7);
    EXPECT_FALSE(q->MoreRowsPending());
    QApplication::processEvents();
    f->grd_NotasEntrada->grab();
    EXPECT_EQ(linhasNaGrade(), total);
    // A new search reads its first rows again; finding an invoice far down reads up to it and on.
    clica(f->btnLocaliza);
    QApplication::processEvents();
    EXPECT_TRUE(q->MoreRowsPending());
    EXPECT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(100001))));
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsInteger(), 1);
    f->grd_NotasEntrada->grab();
    QApplication::processEvents();
    EXPECT_EQ(linhasNaGrade(), total);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_browse_fetch_test
