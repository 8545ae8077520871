// The demo invoices as a clerk meets them on the day the demo was loaded: each one opens in the
// detail form, takes a change and saves, but for the cancelled invoices of the supplier that was
// deactivated since, which the supplier rule refuses, and the invoices awaiting analysis, whose
// screen leaves only the analysis usable.
#include "browse_fixture.h"

#include <map>

using namespace korvel;
using namespace korvel::ui;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

class DemoInvoices : public test::BrowseFixture {};

TEST_F(DemoInvoices, EachOneOpensTakesAChangeAndSaves)
{
    auto* f = abreLista();
    f->Combo_Empresa->SetKeyValue(Variant(qint64(0)));
    f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    for (TCheckBox* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas, f->CkbDenegadas,
                         f->CkbFechadas, f->ChkAgAnalise, f->ChkAnalisado})
        b->SetChecked(true);
    clica(f->btnLocaliza);
    const std::set<int> listadas = chaves();
    const std::set<int> fornecedorInativo = {5, 15}, emAnalise = {7, 17};
    // Every save verifies the divergences first. The demo invoices have no divergence rows and
    // the imported ones (1 and 4) have their items' unit costs refreshed without a warning, so
    // open, divergent and imported ones close without the divergence window.
    for (int chave = 1; chave <= 18; ++chave) {
        SCOPED_TRACE(chave);
        ASSERT_TRUE(listadas.count(chave));
        posiciona(chave);
        UiScript script;
        script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* form) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(form);
            ASSERT_EQ(d->MainTable->State(), dsEdit);
            if (emAnalise.count(chave)) {
                EXPECT_FALSE(d->B_Grava->Enabled());
                d->Close();
                return;
            }
            EXPECT_TRUE(d->B_Grava->Enabled());
            d->MainTable->FieldByName("OBSERVACOES")->SetAsString(QStringLiteral("conferida %1").arg(chave));
            if (fornecedorInativo.count(chave)) {
                script.ExpectMessage("Esse Fornecedor encontra-se inativado no Sistema", mrOk);
            }
            clica(d->B_Grava);
            if (d->MainTable->State() == dsEdit && d->isVisible()) {
                if (fornecedorInativo.count(chave))
                    script.ExpectMessage("Dados alterados. Deseja gravar o registro?", mrNo);
                d->Close();
            }
        });
        clica(f->B_Altera);
        for (const DialogRequest& r : script.Shown())
            if (r.kind == DialogRequest::Message && r.icon != mtConfirmation && !fornecedorInativo.count(chave))
                ADD_FAILURE() << r.Describe().toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT NVL(OBSERVACOES, '-') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)),
                  fornecedorInativo.count(chave) || emAnalise.count(chave) ? QStringLiteral("-") : QStringLiteral("conferida %1").arg(chave));
    }
    for (const char* importada : {"1", "4"})
        EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                            .arg(QString::fromLatin1(importada))),
                  QStringLiteral("F")) << importada;
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Opened and left at once, with nothing typed, no demo invoice asks whether to save.
TEST_F(DemoInvoices, EachOneOpenedAndLeftUnchangedClosesWithoutAQuestion)
{
    auto* f = abreLista();
    f->Combo_Empresa->SetKeyValue(Variant(qint64(0)));
    f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    for (TCheckBox* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas, f->CkbDenegadas,
                         f->CkbFechadas, f->ChkAgAnalise, f->ChkAnalisado})
        b->SetChecked(true);
    clica(f->btnLocaliza);
    const std::set<int> listadas = chaves();
    for (int chave : listadas) {
        SCOPED_TRACE(chave);
        posiciona(chave);
        UiScript script;
        QStringList alterados;
        script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* form) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(form);
            TQuery* t = d->MainTable;
            for (int i = 0; i < t->FieldCount(); ++i)
                if (t->Fields(i)->FieldKind() == fkData && !(t->Fields(i)->Value() == t->Fields(i)->OldValue()))
                    alterados << t->Fields(i)->FieldName();
            // A divergent invoice asks whether to leave it so: that question is not about saving.
            if (t->FieldByName("SITUACAO")->AsString() == QLatin1String("D"))
                script.ExpectMessage("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?", mrYes);
            clica(d->B_Sair);
        });
        clica(f->B_Altera);
        EXPECT_EQ(alterados, QStringList{});
        for (const DialogRequest& r : script.Shown())
            EXPECT_FALSE(r.text.contains(QStringLiteral("Dados alterados"))) << r.Describe().toStdString();
    }
}

} // namespace
