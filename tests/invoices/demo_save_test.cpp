// The demo invoices as a clerk meets them on the day the demo was loaded: each one opens in the
// detail form, takes a change and saves, but for the cancelled invoices of the supplier that was
// deactivated since, which the supplier rule refuses, and the invoices awaiting analysis, whose
// screen leaves only the analysis usable.
#include "browse_fixture.h"

#include <map>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_demo_save_test {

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

namespace {

// The demo's companies are of Brazil (country code 55): closing the open imported invoice 1
// refreshes its item through the domestic supplier's checks, each of which refuses an item that
// breaks it and leaves the invoice with warnings. The demo's item as loaded passes them all (the
// first case).
struct CasoNacional {
    const char* mudanca;  // what is changed in the demo's item
    const char* recusa;   // the check's message; nullptr: none
};

class DemoNacional : public test::BrowseFixture, public ::testing::WithParamInterface<CasoNacional> {};

TEST_P(DemoNacional, TheDomesticItemChecksRunOnTheDemosBrazil)
{
    const CasoNacional& c = GetParam();
    run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET %1 WHERE SEQUENCIAL_ITEM_ENTRADA = 1").arg(QString::fromLatin1(c.mudanca)));
    auto* f = abreLista();
    posiciona(1);
    UiScript script;
    script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* form) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(form);
        EXPECT_EQ(d->MainTable->FieldByName("CODIGO_PAIS")->AsInteger(), 55);
        if (c.recusa) {
            script.ExpectMessage(QString::fromUtf8(c.recusa), mrOk);
            script.ExpectModal(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [](TForm* dv) { dv->Close(); });
        }
        clica(d->b_conferir_nota);
        if (d->isVisible())
            d->Close();
    });
    clica(f->B_Altera);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(valor("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"),
              c.recusa ? QStringLiteral("V") : QStringLiteral("F"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Checagens, DemoNacional, ::testing::Values(
    CasoNacional{"CODIGO_BASE_CREDITO = 2", nullptr},
    CasoNacional{"CODIGO_BASE_CREDITO = 13", "Base de Crédito não permitido para o CFOP 1101! "},
    CasoNacional{"CODIGO_TIPO_CREDITO = 999", "Tipo de Crédito não permitido para o CFOP 1101! "},
    CasoNacional{"SITUACAO_TRIBUTARIA_PIS = '99'", "Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!"},
    CasoNacional{"ICMS_DIFERIDO = 120", "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"}));

} // namespace

} // namespace invoices_demo_save_test
