// Every item of the demo invoices in the item editor, as a clerk opens it from the invoice's item
// grid: it opens without a message (its IPI code, quantities, unit and the CFOP's credit are
// registered) and with its taxation section (the invoice's country is Brazil's code).
#include "browse_fixture.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

using namespace korvel;
using namespace korvel::ui;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

struct NotaDemo {
    int chave;
    int itens;
};

class DemoItens : public test::BrowseFixture, public ::testing::WithParamInterface<NotaDemo> {};

TEST_P(DemoItens, EachItemOpensInTheEditorWithItsTaxationAndWithoutAMessage)
{
    const NotaDemo& c = GetParam();
    // The demo's entry-tax rules cover the collected documents' categories only: the items are
    // opened as entered under the mappings, without the rules window.
    run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
    auto* f = abreLista();
    f->Combo_Empresa->SetKeyValue(Variant(qint64(0)));
    f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    for (TCheckBox* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas, f->CkbDenegadas, f->CkbFechadas,
                         f->ChkAgAnalise, f->ChkAnalisado})
        b->SetChecked(true);
    // The dot-matrix forms' invoices are dated on their own days.
    f->edtDataInicial->SetDate(test::kHoje - 400);
    f->edtDataFinal->SetDate(test::kHoje + 400);
    clica(f->btnLocaliza);
    posiciona(c.chave);
    int abertos = 0;
    UiScript script;
    script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* form) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(form);
        TQuery* itens = d->Q_Item_Entrada;
        EXPECT_EQ(itens->RecordCount(), c.itens);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const QString item = itens->FieldByName("SEQUENCIAL_ITEM_ENTRADA")->AsString();
            SCOPED_TRACE(item.toStdString());
            const int antes = int(script.Shown().size());
            script.ExpectModal("F_Nota_Entrada_Detalhe_Item_Novo", [&](TForm* e) {
                auto* editor = static_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo*>(e);
                ++abertos;
                EXPECT_TRUE(editor->gbTributacao->isVisibleTo(editor)) << "the taxation section";
                // Whether the editor asks to save an item it left in edit is the editor's own matter.
                if (itens->State() != dsBrowse)
                    script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                QTest::mouseClick(editor->B_Sair, Qt::LeftButton);
            });
            RunHandler(d, [&] { invoices::F_Nota_Entrada_Detalhe_Item_Novo->AlteraRegistro(itens); });
            // The editor's own modal only: no message on the way in.
            for (int i = antes; i < script.Shown().size(); ++i)
                if (script.Shown().at(i).kind == DialogRequest::Message && !script.Shown().at(i).text.startsWith(QStringLiteral("Dados alterados")))
                    ADD_FAILURE() << script.Shown().at(i).Describe().toStdString();
        }
        // The detail form opens its invoice for a change: nothing of it was changed here.
        if (d->MainTable->State() == dsEdit)
            d->MainTable->Cancel();
        d->Close();
    });
    clica(f->B_Altera);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(abertos, c.itens);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The demo's invoices with items the list shows: the two NF-e of company 1 and the ones made for
// the dot-matrix forms of companies 2 to 5 (the numbered forms' invoices 9401 to 9403 are not
// among those the list offers).
INSTANTIATE_TEST_SUITE_P(Demo, DemoItens, ::testing::Values(
    NotaDemo{1, 1}, NotaDemo{2, 2}, NotaDemo{9101, 3}, NotaDemo{9102, 3}, NotaDemo{9103, 2}, NotaDemo{9104, 33}, NotaDemo{9105, 6},
    NotaDemo{9106, 2}, NotaDemo{9107, 3}, NotaDemo{9301, 3}, NotaDemo{9302, 18}, NotaDemo{9303, 2}, NotaDemo{9304, 3}));

} // namespace
