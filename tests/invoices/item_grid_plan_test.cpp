// How SQLite runs the item grid of an incoming invoice: each item row's subqueries must look their
// rows up by index. Before, the grid read the suppliers, the cost distribution, the accounts, the
// item processes and the products in full for every item, so opening a 100-item invoice grew with
// the plant's tables.
#include "module_fixture.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"

#include <sqlite3.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_item_grid_plan_test {

using namespace korvel;
using namespace korvel::invoices;

namespace {

class ItemGridPlan : public korvel::test::ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        Attach();
        dono = std::make_unique<QObject>();
        nota = new TQuery(dono.get());
        nota->SetDatabaseName(QStringLiteral("Data_Base"));
        nota->SQL().Add(QStringLiteral("SELECT N.* FROM KORVEL_MAT.NOTA_ENTRADA N"));
        ds = new TDataSource(dono.get());
        ds->SetDataSet(nota);
        F_Nota_Entrada_Detalhe_Novo = ui::CreateForm<TF_Nota_Entrada_Detalhe_Novo>(nullptr, ds);
        form = F_Nota_Entrada_Detalhe_Novo;
        form->MainTable = nota;
    }
    void TearDown() override
    {
        if (form)
            form->Free();
        dono.reset();
        ModuleFixture::TearDown();
    }
    // The plan's lines ("SEARCH MF USING INDEX ...") of a statement's SQLite text.
    QStringList plano(const QString& sqliteText)
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        const QByteArray u = (QStringLiteral("EXPLAIN QUERY PLAN ") + sqliteText).toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(session->database().handle(), u.constData(), u.size(), &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(session->database().handle());
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        return out;
    }
    std::unique_ptr<QObject> dono;
    TQuery* nota = nullptr;
    TDataSource* ds = nullptr;
    TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
};

TEST_F(ItemGridPlan, EveryTableAnItemRowReadsIsSearchedByIndex)
{
    auto st = session->prepare(form->Q_Item_Entrada->SQL().Text());
    const QStringList linhas = plano(st->translatedSql());
    ASSERT_GT(linhas.size(), 40) << linhas.join('\n').toStdString();
    QStringList lidasPorInteiro;
    for (const QString& l : linhas) {
        // A full read, an index the statement builds for itself, or an index walked without a key.
        const bool porInteiro = l.startsWith(QStringLiteral("SCAN ")) || l.contains(QStringLiteral("AUTOMATIC"))
                                || (l.startsWith(QStringLiteral("SEARCH ")) && !l.contains(QLatin1Char('(')));
        if (porInteiro)
            lidasPorInteiro << l;
    }
    EXPECT_TRUE(lidasPorInteiro.isEmpty()) << lidasPorInteiro.join('\n').toStdString();
    // The supplier's code of an item is the highest of its material and supplier: found in that
    // range, not by walking every code the supplier has.
    const QString codigo = linhas.filter(QStringLiteral("SEARCH MF ")).value(0);
    EXPECT_TRUE(codigo.contains(QStringLiteral("CODIGO_MATERIAL=? AND CODIGO_FORNECEDOR=?"))) << codigo.toStdString();
}

} // namespace

} // namespace invoices_item_grid_plan_test
