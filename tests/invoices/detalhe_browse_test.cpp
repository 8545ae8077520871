// The detail form opened from the invoice list on the demo invoices, as a clerk opens it with
// the change button: the list's own query and data source drive it.
#include "browse_fixture.h"

#include <QDir>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_detalhe_browse_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

class DetalheDaLista : public korvel::test::BrowseFixture {
protected:
    QString shot(const QString& name) { return QDir(korvel::test::binaryDir()).filePath(name); }
    // The offscreen screen is 800 x 600: the picture shows the maximised form as a clerk's
    // 1366 x 768 screen holds it.
    void retrato(TForm* f, const QString& name)
    {
        EXPECT_TRUE(f->windowState() & Qt::WindowMaximized);
        f->setWindowState(Qt::WindowNoState);
        f->setGeometry(0, 0, 1366, 740);
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(f, shot(name)));
    }
};

TEST_F(DetalheDaLista, ChangeOpensTheDetailOfTheListedInvoiceWithItsTabs)
{
    auto* f = abreLista();
    f->CkbFechadas->SetChecked(true);
    clica(f->btnLocaliza);
    struct Caso { int chave; const char* legenda; bool editavel; int itens; const char* foto; };
    const Caso casos[] = {
        {1, "&Fechar Nota", true, 1, "invoices_detail_open.png"},
        {4, "&Reabrir Nota", false, 0, "invoices_detail_closed.png"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        posiciona(c.chave);
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* form) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(form);
            EXPECT_EQ(d->MainTable, f->Q_Nota_Entrada);
            EXPECT_EQ(d->DBEdit5->DataSource(), f->DS_Nota_Entrada);
            EXPECT_EQ(d->Q_Item_Entrada->RecordCount(), c.itens);
            EXPECT_EQ(d->b_conferir_nota->Caption(), QString::fromLatin1(c.legenda));
            EXPECT_EQ(d->DBEdit7->ReadOnly(), !c.editavel);
            EXPECT_EQ(d->edtDescricaoSituacao->Text(), f->Q_Nota_Entrada->FieldByName("DESCRICAO_SITUACAO")->AsString());
            // An invoice with items keeps its identity.
            EXPECT_EQ(d->DBEdit1->Enabled(), c.itens == 0 && c.editavel);
            retrato(d, QString::fromLatin1(c.foto));
            clica(d->B_Sair);
        });
        clica(f->B_Altera);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(f->Q_Nota_Entrada->State(), dsBrowse);
    }
}

TEST_F(DetalheDaLista, CompaniesOfCountry5860ReadIvaOnTheTaxBoxAndTheItemTotal)
{
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860"));
    auto* f = abreLista();
    posiciona(1);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* form) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(form);
        EXPECT_EQ(d->GrIcmsIpi->Caption(), QStringLiteral("IVA"));
        EXPECT_EQ(d->view_ItensEntradaVALOR_TOTAL->Caption(), QStringLiteral("IVA"));
        clica(d->B_Sair);
    });
    clica(f->B_Altera);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_detalhe_browse_test
