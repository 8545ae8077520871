// The social-security retention page of the item editor: a silo cleaning service with the
// contribution withheld; the rates come from the tax kind (the gross-revenue rate for a supplier
// that contributes on its revenue), the database computes the retentions, the page totals them
// less what subcontractors withheld and what processes suspend.
#include "paginas_item_fixture.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Processos.h"

#include "framework/bases/U_PesquisaGlobal2.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_item_previdencia_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

const QString kNaoDisponivel = QStringLiteral("não disponível nesta versão do módulo");

class EditorPrevidencia : public korvel::test::PaginasDoItem {
protected:
    void SetUp() override
    {
        PaginasDoItem::SetUp();
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, REINF_RETENCAO_PREVIDENCIARIA, "
                 "REINF_ALIQUOTA_PRINCIPAL, REINF_ALIQUOTA_CPRB, REINF_ALIQUOTA_15_ANOS, REINF_ALIQUOTA_20_ANOS, REINF_ALIQUOTA_25_ANOS, "
                 "PERMITIR_ALIQUOTAS_DIVERSAS, PERMITIR_TODAS_CATEGORIAS) VALUES (601, 'INSS retido sobre serviços', 1, 1, 11, 3.5, 4, 3, "
                 "2, 0, 1)",
                 // Allowed only on input purchases, not on services taken.
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, REINF_RETENCAO_PREVIDENCIARIA, "
                 "REINF_ALIQUOTA_PRINCIPAL, REINF_ALIQUOTA_CPRB, REINF_ALIQUOTA_15_ANOS, REINF_ALIQUOTA_20_ANOS, REINF_ALIQUOTA_25_ANOS, "
                 "PERMITIR_ALIQUOTAS_DIVERSAS, PERMITIR_TODAS_CATEGORIAS) VALUES (602, 'INSS de produtor rural', 1, 1, 1.2, 1.2, 0, 0, 0, 1, "
                 "0)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_TIPO_IMPOSTO) VALUES (31, 602)",
                 // Not a retention kind.
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, REINF_RETENCAO_PREVIDENCIARIA, "
                 "PERMITIR_TODAS_CATEGORIAS) VALUES (603, 'ISS retido', 1, 0, 1)",
                 "INSERT INTO KORVEL_FIS.REINF_CLASSIFICACAO_SERVICO (CODIGO, DESCRICAO) VALUES (100000001, 'Limpeza, conservação ou "
                 "zeladoria')",
                 // The ledger account the services' cost is distributed to.
                 "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (4101, 'Manutenção de silos')",
                 "COMMIT"})
            run(s);
    }
    void servico(int chave, int fornecedor, int categoria)
    {
        nota(chave, fornecedor, categoria);
        item(chave, chave, 2003, "UN", 1, 1000, "1.101");
        // A service is a direct application, its cost distributed in full.
        run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET APLICACAO_DIRETA = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave));
        run(QStringLiteral("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                           "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, VALOR) VALUES (%1, %1, 2003, 1, 4101, 1000)")
                .arg(chave));
        run("COMMIT");
    }
    TField* f(const char* nome) const { return form->Q_Item_Entrada->FieldByName(QString::fromLatin1(nome)); }
};

// The clerk ticks the retention box on a service of 1000 with expenses of 100 and an invoice
// discount share of 50: the base proposed is 1050; the tax kind brings 11 % (115,50) and the
// special-retirement rates, 200 on the 15-year base adds 4 % (8,00); 10 withheld by
// subcontractors leaves 105,50 of principal and 113,50 in all. The item saves with them.
TEST_F(EditorPrevidencia, ARetentionIsComputedFromTheTaxKindsRatesAndTotalled)
{
    servico(820, 20, 32);
    naNota(820);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* form_) {
        editor->PageControl4->SetActivePage(editor->tsPrevidencia);
        QApplication::processEvents();
        EXPECT_FALSE(editor->edtTipoImposto->Enabled()) << "locked while the box is unticked";
        EXPECT_FALSE(editor->chkLiberaRetencaoPrincipal->Enabled());
        // The item's share of the invoice's expenses and discount.
        f("DESPESAS_ACESSORIAS")->SetValue(Variant(100));
        f("DESCONTO_NOTA")->SetValue(Variant(50));
        editor->chkPossuiContribuicao->click();
        EXPECT_TRUE(editor->edtTipoImposto->Enabled());
        EXPECT_TRUE(editor->chkLiberaRetencaoPrincipal->Enabled());
        EXPECT_EQ(dinheiro("PREV_BASE_CALCULO"), QStringLiteral("1050.00"));
        digita(form_, editor->edtTipoImposto, QStringLiteral("601"), editor->edtTipoServico);
        EXPECT_EQ(campo("DESCRICAO_TIPO_IMPOSTO"), QStringLiteral("INSS retido sobre serviços"));
        EXPECT_EQ(campo("PREV_ALIQUOTA"), QStringLiteral("11"));
        EXPECT_EQ(campo("PREV_ALIQUOTA_15_ANOS") + "/" + campo("PREV_ALIQUOTA_20_ANOS") + "/" + campo("PREV_ALIQUOTA_25_ANOS"),
                  QStringLiteral("4/3/2"));
        EXPECT_TRUE(editor->edtPrincipalAliq->ReadOnly()) << "the tax kind allows no other rate";
        EXPECT_EQ(dinheiro("PREV_RETENCAO_PRINCIPAL"), QStringLiteral("115.50"));
        digita(form_, editor->edtTipoServico, QStringLiteral("100000001"), editor->edtPrevBaseCalculo);
        EXPECT_EQ(campo("DESCRICAO_TIPO_SERVICO"), QStringLiteral("Limpeza, conservação ou zeladoria"));
        digita(form_, editor->edtRetSubcontratado, QStringLiteral("10"), editor->edtPrevBaseCalculo);
        editor->pcPrevidencia->SetActivePage(editor->tsRetencaoAdicional);
        QApplication::processEvents();
        digita(form_, editor->edtBase15, QStringLiteral("200"), editor->edtBase20);
        EXPECT_EQ(dinheiro("PREV_RETENCAO_ADICIONAL"), QStringLiteral("8.00"));
        EXPECT_EQ(dinheiro("PREV_TOTAL_PRINCIPAL"), QStringLiteral("105.50"));
        EXPECT_EQ(dinheiro("PREV_TOTAL_ADICIONAL"), QStringLiteral("8.00"));
        EXPECT_EQ(dinheiro("PREV_TOTAL_GERAL"), QStringLiteral("113.50"));
        fotografa(form_, editor->pcPrevidencia, editor->tsRetencaoAdicional, QStringLiteral("invoices_item_retention_additional.png"));
        fotografa(form_, editor->pcPrevidencia, editor->tsRetencaoPrincipal, QStringLiteral("invoices_item_retention.png"));
        EXPECT_EQ(form->Q_Item_Entrada->State(), dsEdit);
        QTest::mouseClick(editor->B_Grava, Qt::LeftButton);
    });
    editor->AlteraRegistro(form->Q_Item_Entrada);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT PREV_POSSUI_CONTRIBUICAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_SERVICO, TO_CHAR(PREV_BASE_CALCULO, "
                                  "'FM9990.00'), PREV_ALIQUOTA, TO_CHAR(PREV_RETENCAO_PRINCIPAL, 'FM990.00'), TO_CHAR(PREV_RETENCAO_SUBCONTRATADO, "
                                  "'FM990.00'), TO_CHAR(PREV_BASE_15_ANOS, 'FM990.00'), PREV_ALIQUOTA_15_ANOS, TO_CHAR(PREV_RETENCAO_ADICIONAL, "
                                  "'FM990.00') FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 820")),
              (std::vector<std::vector<QString>>{{"1", "601", "100000001", "1050.00", "11", "115.50", "10.00", "200.00", "4", "8.00"}}));
}

// The principal total takes out the subcontractors' retention and the processes' principal sum,
// the additional total the processes' additional sum: 110 - 10 - 20 = 80, 30 - 5 = 25, 105 in all.
// Released retentions are typed and stay through a change of base; unreleasing one brings the
// computed amount back.
TEST_F(EditorPrevidencia, TheTotalsTakeOutSubcontractorsAndProcessesAndTypedRetentionsStay)
{
    servico(830, 20, 32);
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET PREV_POSSUI_CONTRIBUICAO = 1, CODIGO_TIPO_IMPOSTO = 601, CODIGO_TIPO_SERVICO = 100000001, "
        "PREV_BASE_CALCULO = 500, PREV_ALIQUOTA = 11, PREV_RETENCAO_SUBCONTRATADO = 10, PREV_BASE_15_ANOS = 0, PREV_ALIQUOTA_15_ANOS = 4, "
        "PREV_BASE_20_ANOS = 0, PREV_ALIQUOTA_20_ANOS = 3, PREV_BASE_25_ANOS = 0, PREV_ALIQUOTA_25_ANOS = 2, PREV_RETENCAO_PRINCIPAL = 110, "
        "PREV_RETENCAO_ADICIONAL = 30, LIBERA_RETENCAO_PRINCIPAL = 1, LIBERA_RETENCAO_ADICIONAL = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = 830");
    for (auto [id, tipo, valor] : {std::tuple{1, "P", 12}, std::tuple{2, "P", 8}, std::tuple{3, "A", 5}})
        run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA_PROCESSO (ID_ITEM_ENTRADA_PROCESSO, SEQUENCIAL_ITEM_ENTRADA, TIPO, VALOR) VALUES "
                           "(%1, 830, '%2', %3)")
                .arg(id)
                .arg(QString::fromLatin1(tipo))
                .arg(valor));
    run("COMMIT");
    naNota(830);
    noEditor([&](TForm* form_) {
        editor->PageControl4->SetActivePage(editor->tsPrevidencia);
        QApplication::processEvents();
        EXPECT_EQ(dinheiro("PREV_VALOR_PROCESSO_PRINCIPAL"), QStringLiteral("20.00"));
        EXPECT_EQ(dinheiro("PREV_VALOR_PROCESSO_ADICIONAL"), QStringLiteral("5.00"));
        EXPECT_EQ(dinheiro("PREV_TOTAL_PRINCIPAL"), QStringLiteral("80.00")) << "computed when the editor is shown";
        EXPECT_EQ(dinheiro("PREV_TOTAL_ADICIONAL"), QStringLiteral("25.00"));
        EXPECT_EQ(dinheiro("PREV_TOTAL_GERAL"), QStringLiteral("105.00"));
        EXPECT_FALSE(editor->edtPrincipalRetApurada->ReadOnly()) << "released: typed";
        digita(form_, editor->edtPrevBaseCalculo, QStringLiteral("600"), editor->edtRetSubcontratado);
        EXPECT_EQ(dinheiro("PREV_RETENCAO_PRINCIPAL"), QStringLiteral("110.00")) << "the typed retention stays";
        editor->chkLiberaRetencaoPrincipal->click();
        EXPECT_EQ(dinheiro("PREV_RETENCAO_PRINCIPAL"), QStringLiteral("66.00")) << "600 x 11 %";
        EXPECT_TRUE(editor->edtPrincipalRetApurada->ReadOnly());
        EXPECT_EQ(dinheiro("PREV_TOTAL_PRINCIPAL"), QStringLiteral("36.00"));
        EXPECT_EQ(dinheiro("PREV_TOTAL_GERAL"), QStringLiteral("61.00"));
        // "Detalhes": the dialog lists the item's processes of the company's process register
        // (these rows name none), and its total replaces the value not withheld.
        UiScript script;
        double naJanela = -1;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos"), [&](TForm* janela) {
            auto* processos = static_cast<TF_Nota_Entrada_Detalhe_Item_Processos*>(janela);
            naJanela = processos->valorTotalDosProcessos();
            processos->B_Sair->Click();
        });
        editor->lblPrevProcessoPrincipal->OnClick(editor->lblPrevProcessoPrincipal);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_DOUBLE_EQ(naJanela, 0);
        EXPECT_EQ(dinheiro("PREV_VALOR_PROCESSO_PRINCIPAL"), QStringLiteral("0.00"));
        EXPECT_EQ(dinheiro("PREV_TOTAL_PRINCIPAL"), QStringLiteral("56.00")) << "66 less 10 withheld by subcontractors";
    });
}

// The tax kind's principal rate is its gross-revenue rate for a supplier that contributes on its
// revenue; a kind restricted to other categories, or not a retention, is not accepted; the search
// offers only the kinds accepted.
TEST_F(EditorPrevidencia, TheTaxKindGivesTheRateBySupplierAndCategory)
{
    struct Caso {
        const char* nome;
        int fornecedor;
        int categoria;
        const char* codigo;
        const char* aliquota; // empty: refused
        bool aliquotasLivres;
    };
    const Caso casos[] = {
        {"supplier on payroll", 20, 32, "601", "11", false},
        {"supplier on gross revenue", 21, 32, "601", "3,5", false},
        {"kind of another category", 20, 32, "602", "", false},
        {"kind of this category", 20, 31, "602", "1,2", true},
        {"not a retention kind", 20, 32, "603", "", false},
    };
    int chave = 840;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++chave;
        servico(chave, c.fornecedor, c.categoria);
        run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET PREV_POSSUI_CONTRIBUICAO = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave));
        run("COMMIT");
        naNota(chave);
        noEditor([&](TForm* form_) {
            editor->PageControl4->SetActivePage(editor->tsPrevidencia);
            QApplication::processEvents();
            UiScript script;
            if (!*c.aliquota)
                script.ExpectMessage(QStringLiteral("Código tipo imposto informado não foi encontrado."), mrOk);
            digita(form_, editor->edtTipoImposto, QString::fromLatin1(c.codigo), editor->edtTipoServico);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(campo("PREV_ALIQUOTA"), QString::fromLatin1(c.aliquota));
            EXPECT_EQ(campo("DESCRICAO_TIPO_IMPOSTO").isEmpty(), !*c.aliquota);
            EXPECT_EQ(!editor->edtPrincipalAliq->ReadOnly(), c.aliquotasLivres);
            QStringList oferecidos;
            script.ExpectModal(QStringLiteral("F_PesquisaGlobal2"), [&](TForm* pesquisa) {
                auto* p = framework::F_PesquisaGlobal2;
                for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                    oferecidos << p->Query->Fields(0)->AsString();
                pesquisa->SetModalResult(mrCancel);
            });
            QTest::mouseClick(editor->btnTipoImposto, Qt::LeftButton);
            const bool oferecido = oferecidos.contains(QString::fromLatin1(c.codigo));
            EXPECT_EQ(oferecido, *c.aliquota != 0) << oferecidos.join(',').toStdString();
        });
    }
}

} // namespace

} // namespace invoices_editor_item_previdencia_test
