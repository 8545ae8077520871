// The invoice list's grid reloads its rows once for an open of the screen and once for a search,
// however many dataset events the reopen raises (closed, opened, each field given its format):
// each reload goes over every listed invoice.
#include "browse_fixture.h"

#include <QAbstractItemModel>
#include <QTableView>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_browse_reload_test {

using namespace korvel;
using namespace korvel::ui;

namespace {

class BrowseReload : public test::BrowseFixture {
protected:
    // Counts the reloads of the list's grid: a reset of its rows or, when nothing moved, a repaint.
    void conta(invoices::TF_Nota_Entrada_Novo* f)
    {
        QAbstractItemModel* m = f->grd_NotasEntrada->Table()->model();
        QObject::connect(m, &QAbstractItemModel::modelReset, m, [this] { ++recargas; });
        QObject::connect(m, &QAbstractItemModel::headerDataChanged, m, [this] { ++recargas; });
    }
    int recargas = 0;
};

TEST_F(BrowseReload, TheScreenAndEachSearchReloadTheGridOnce)
{
    lista = ui::CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    conta(lista);
    test::showActive(lista);
    lista->grd_NotasEntrada->grab();
    EXPECT_EQ(recargas, 1) << "opening the screen";
    const std::set<int> padrao = chaves();
    EXPECT_EQ(padrao, (std::set<int>{1, 2, 3, 7, 8, 9, 10}));

    const struct {
        const char* what;
        std::function<void()> muda;
        std::set<int> esperadas;
    } buscas[] = {
        {"the same search again", [] {}, padrao},
        {"closed invoices too", [this] { lista->CkbFechadas->SetChecked(true); }, {1, 2, 3, 4, 7, 8, 9, 10}},
        {"the second company", [this] {
             lista->Combo_Empresa->SetKeyValue(Variant(qint64(2)));
             lista->Combo_EmpresaCloseUp(lista->Combo_Empresa);
             lista->CkbFechadas->SetChecked(false);
         }, {11, 12, 13, 17, 18}},
    };
    for (const auto& b : buscas) {
        SCOPED_TRACE(b.what);
        b.muda();
        recargas = 0;
        clica(lista->btnLocaliza);
        lista->grd_NotasEntrada->grab();
        QApplication::processEvents();
        EXPECT_EQ(recargas, 1);
        EXPECT_EQ(chaves(), b.esperadas) << "the grid shows what the search found";
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_browse_reload_test
