// The carrier titles a CT-e's confirmed category proposes: from the billing group, or from the
// carrier's instalment plan with amounts rounded half away from zero and the last instalment
// taking the remainder. Every table below is worked out by hand.
#include "itens_de_para.h"

#include <QApplication>

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;

namespace titulos_plano_de_para_test {

// One table row: plano stores parcelas as the carrier's plan, total goes into the CT-e, and
// esperados lists the titles the form must hold after the confirmation.
struct CasoPlanoConfirmado {
    const char* what;
    const char* total;
    std::vector<std::pair<double, int>> parcelas;  // percentage, days
    // Amounts are compared as text with a decimal comma and no trailing zeros, so 300.00 is
    // written 300 and 400.01 is written 400,01.
    QStringList esperados;                         // value|due date|approved|sequence
};

class PlanoConfirmado : public test::ItensFixture, public ::testing::WithParamInterface<CasoPlanoConfirmado> {
protected:
    void SetUp() override
    {
        ItensFixture::SetUp();
        modoMapeamento();
    }
    // Has to run before naTela, which builds the form. Rule 7 joins the two sides: the carrier row
    // points to it and each instalment row carries it.
    void plano(const std::vector<std::pair<double, int>>& parcelas)
    {
        run("UPDATE KORVEL.CONFIG_KORVEL SET UTILIZA_FECHAMENTO_FIN_FRETE = 1");
        run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        // Criterion T: the load proposes by percentage only; the confirmation's rule is the same for every criterion.
        run("UPDATE KORVEL_VEN.TRANSPORTADORA SET ID_TRANSP_PARAMETROS_REGRAS = 7, CRITERIO_APROVACAO_PARCELAS = 'T',"
            " RAZAO_SOCIAL = 'Rodosul Transportes (frota)' WHERE SEQUENCIAL_TRANSPORTADORA = 1");
        // Gives both keys in list order: three instalments get ids 81, 82 and 83 with NUMERO 1, 2
        // and 3.
        int n = 0;
        for (const auto& [percentual, dias] : parcelas) {
            ++n;
            session->execute("INSERT INTO KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS,"
                             " NUMERO, PERCENTUAL, DIAS_VENCIMENTO) VALUES (:I, 7, :N, :P, :D)",
                             {{"I", 80 + n}, {"N", n}, {"P", percentual}, {"D", dias}});
        }
        session->commit();
    }
    // Takes the CT-e from XML to confirmed category. Database changes a test needs are made before
    // this call, and the titles are checked after it.
    void naTela(const doc::CTe& cte)
    {
        criaForm(cte.xml(), QStringLiteral("CTE"));
        form->Show();
        QApplication::processEvents();
        form->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
        // Category 3 is the one plano marks with FRETE = 1.
        confirma(QStringLiteral("3"));
    }
};

TEST_P(PlanoConfirmado, TheConfirmedFreightCategorySplitsTheTotalByTheCarriersPlan)
{
    const CasoPlanoConfirmado& c = GetParam();
    plano(c.parcelas);
    doc::CTe cte;
    // Both totals get the same text, so the expected amounts hold whichever one is split. For
    // 12.5/87.5 of 100.04 the last title is 100.04 - 12.51 = 87.53; rounding 87.535 by itself
    // would give 87.54 and a sum one cent too high.
    cte.vTPrest = cte.vOrig = QString::fromLatin1(c.total);
    naTela(cte);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // In the tables the approved flag is 1 just for the plan's first instalment when others
    // follow. With 0/70/30 the title of 70 has sequence 0 but stays unapproved, because it is the
    // plan's second instalment.
    EXPECT_EQ(linhas(form->RxMTitulos, {"Valor", "DataVencimento", "Aprovado", "Sequencial"}), c.esperados);
    // plano renames the carrier to a text that differs from the issuer name expected without a
    // plan, so this shows which source filled RazaoSocial.
    for (const QString& r : linhas(form->RxMTitulos, {"NumeroDuplicata", "Fornecedor", "RazaoSocial"}))
        EXPECT_EQ(r, QStringLiteral("4711|12|Rodosul Transportes (frota)")) << "the carrier's own name";
    EXPECT_FALSE(form->sbInserirTitulo->Enabled());
    EXPECT_FALSE(form->sbExcluirTitulo->Enabled());
    EXPECT_FALSE(form->cxGrid2DBTableView1->Editing()) << "the plan's titles are not edited";
}

// The CT-e is issued on 14/01/2026: +30 = 13/02, +60 = 15/03, +90 = 14/04.
INSTANTIATE_TEST_SUITE_P(Tabelas, PlanoConfirmado, ::testing::Values(
    CasoPlanoConfirmado{"30/30/40 of 1000.01: 300.003 twice, the last 1000.01 - 600.00", "1000.01", {{30, 30}, {30, 60}, {40, 90}},
                        {"300|13/02/2026|1|0", "300|15/03/2026|0|1", "400,01|14/04/2026|0|2"}},
    CasoPlanoConfirmado{"50/50 of 100.05: 50.025 rounds up to 50.03, the last 100.05 - 50.03", "100.05", {{50, 30}, {50, 60}},
                        {"50,03|13/02/2026|1|0", "50,02|15/03/2026|0|1"}},
    CasoPlanoConfirmado{"12.5/87.5 of 100.04: 12.505 rounds up to 12.51", "100.04", {{12.5, 30}, {87.5, 60}},
                        {"12,51|13/02/2026|1|0", "87,53|15/03/2026|0|1"}},
    CasoPlanoConfirmado{"a single instalment is the whole total, not approved ahead", "1875.40", {{100, 30}},
                        {"1875,4|13/02/2026|0|0"}},
    CasoPlanoConfirmado{"the last is the remainder whatever its percentage", "200.00", {{25, 30}, {25, 60}, {10, 90}},
                        {"50|13/02/2026|1|0", "50|15/03/2026|0|1", "100|14/04/2026|0|2"}},
    CasoPlanoConfirmado{"nothing left for the last: no last title", "100.00", {{60, 30}, {40, 60}, {5, 90}},
                        {"60|13/02/2026|1|0", "40|15/03/2026|0|1"}},
    CasoPlanoConfirmado{"an instalment of nothing is not proposed and the count skips it", "100.00", {{0, 30}, {70, 60}, {30, 90}},
                        {"70|15/03/2026|0|0", "30|14/04/2026|0|1"}}));

// Reuses the set-up and naTela through TEST_F. No parameter exists in these tests, so they must
// not call GetParam.
class TitulosConfirmados : public PlanoConfirmado {};

TEST_F(TitulosConfirmados, WithoutAPlanTheBillingGroupGivesTheInvoicesValueAndEmptyDuplicates)
{
    doc::CTe cte;
    // Nine digits make the cut visible: 123456789 becomes 1234567, while a short number such as
    // 4711 would pass through whole.
    cte.numero = 123456789;
    naTela(cte);
    EXPECT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata", "Valor", "DataVencimento", "Aprovado", "Sequencial", "RazaoSocial"}),
              (QStringList{"1234567|1875,4|14/01/2026|0|0|Transportadora Rodosul Ltda", "1234567||14/01/2026|0|1|Transportadora Rodosul Ltda"}))
        << "only the invoice node has a value; the number is cut to seven characters";
    EXPECT_TRUE(form->sbInserirTitulo->Enabled());
    EXPECT_TRUE(form->cxGrid2DBTableView1->Editing());
}

TEST_F(TitulosConfirmados, AnIssuerWithoutACarrierRecordLeavesTheNameEmpty)
{
    // Clears the carrier's link to its entity before the form is built. The supplier code 12 is
    // still expected, with nothing after the separator.
    run("UPDATE KORVEL_VEN.TRANSPORTADORA SET ID_ENTIDADE = NULL WHERE SEQUENCIAL_TRANSPORTADORA = 1");
    naTela(doc::CTe());
    // Stops here when there are no titles, since the loop below would then check nothing and pass.
    ASSERT_FALSE(form->RxMTitulos->IsEmpty());
    for (const QString& r : linhas(form->RxMTitulos, {"Fornecedor", "RazaoSocial"}))
        EXPECT_EQ(r, QStringLiteral("12|"));
}

TEST_F(TitulosConfirmados, ADocumentWithoutBillingGroupProposesNoTitle)
{
    doc::CTe cte;
    // No plan is stored either, so neither source of titles is available.
    cte.cobranca = false;
    naTela(cte);
    EXPECT_TRUE(form->RxMTitulos->IsEmpty());
}

} // namespace titulos_plano_de_para_test
