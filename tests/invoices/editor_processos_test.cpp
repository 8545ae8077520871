// The processes that explain a retention of an item not withheld: the clerk adds them by search,
// each with the value it covers, and the window's total is what the retention page stores.
#include "editor_paginas_fixture.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "platform/ui/cxgrid_db.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_processos_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

class EditorProcessos : public korvel::test::EditorPaginas {
protected:
    void SetUp() override
    {
        EditorPaginas::SetUp();
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ID_PAIS, UF) VALUES (2, 'Frigorífico Araguaia Filial Sul', 1, 'SC')",
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ID_PAIS, UF) VALUES (3, 'Curtume Coligado Ltda', 1, 'RS')",
                 // 2 is a branch of 1; 3 is only affiliated to 1 and keeps its own processes.
                 "INSERT INTO KORVEL_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL, COLIGADA) VALUES (1, 2, 0)",
                 "INSERT INTO KORVEL_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL, COLIGADA) VALUES (1, 3, 1)",
                 "INSERT INTO KORVEL_FIS.REINF_PROCESSO (ID_REINF_PROCESSO, CODIGO_EMPRESA, NUMERO_PROCESSO, CODIGO_TIPO_PROCESSO, "
                 "INICIO_VALIDADE) VALUES (1, 1, '50012345620234047100', 2, DATE '2024-01-01')",
                 "INSERT INTO KORVEL_FIS.REINF_PROCESSO_SUSPENSAO (ID_REINF_PROCESSO_SUSPENSAO, ID_REINF_PROCESSO, CODIGO_SUSPENSAO, "
                 "CODIGO_INDICATIVO_SUSPENSAO, DATA_DECISAO) VALUES (61, 1, '00000000000001', '01', DATE '2024-03-15')",
                 "INSERT INTO KORVEL_FIS.REINF_PROCESSO (ID_REINF_PROCESSO, CODIGO_EMPRESA, NUMERO_PROCESSO, CODIGO_TIPO_PROCESSO) VALUES (2, 3, "
                 "'10880123456202311', 1)",
                 "INSERT INTO KORVEL_FIS.REINF_PROCESSO_SUSPENSAO (ID_REINF_PROCESSO_SUSPENSAO, ID_REINF_PROCESSO, CODIGO_SUSPENSAO, "
                 "CODIGO_INDICATIVO_SUSPENSAO, DATA_DECISAO) VALUES (62, 2, '00000000000002', '03', DATE '2024-05-02')",
                 "COMMIT"})
            run(s);
    }
    static void escolhe(UiScript& script, std::optional<int> id)
    {
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [id](TForm* f) {
            if (!id) {
                f->SetModalResult(mrCancel);
                return;
            }
            TQuery* q = framework::F_PesquisaGlobal5->Query;
            ASSERT_TRUE(q->Locate(QStringLiteral("ID"), Variant(qint64(*id)))) << q->RecordCount() << " rows";
            clica(framework::F_PesquisaGlobal5->B_OK);
        });
    }
    QString gravados()
    {
        QStringList r;
        for (const auto& l : Rows(QStringLiteral("SELECT TIPO, ID_REINF_PROCESSO_SUSPENSAO, TO_CHAR(VALOR) FROM KORVEL_MAT.ITEM_ENTRADA_PROCESSO "
                                                 "WHERE SEQUENCIAL_ITEM_ENTRADA = 8601 ORDER BY ID_ITEM_ENTRADA_PROCESSO")))
            r << QStringList(l.begin(), l.end()).join(QLatin1Char('/'));
        return r.join(QStringLiteral("; "));
    }
};

// A process chosen in the search brings its number, type and suspension; one without a value
// cannot be written; a search given up leaves no row; the window's total sums the values; a
// process of an only affiliated company is saved but not listed when the window opens again.
TEST_F(EditorProcessos, TheClerkListsTheProcessesOfARetentionNotWithheld)
{
    double total = 0;
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_Processos, void (*)(TForm*)> janela(
        CreateForm<TF_Nota_Entrada_Detalhe_Item_Processos>(nullptr, 8601.0, QStringLiteral("P"), 1.0), [](TForm* f) { f->Free(); });
    TQuery* q = janela->qryItemProcesso;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos"), [&](TForm* f) {
        escolhe(script, std::nullopt);
        clica(janela->b_add_obj_custo_empenho);
        EXPECT_EQ(q->RecordCount(), 0) << "a search given up leaves no row";

        escolhe(script, 61);
        clica(janela->b_add_obj_custo_empenho);
        EXPECT_EQ(q->FieldByName(QStringLiteral("NUMERO_PROCESSO"))->AsString(), QStringLiteral("50012345620234047100"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("DESCRICAO_TIPO_PROCESSO"))->AsString(), QStringLiteral("Judicial"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("DESCRICAO_INDICATIVO_SUSPENSAO"))->AsString(), QStringLiteral("Liminar em Mandado de Segurança"));
        script.ExpectMessage(QStringLiteral("O valor retido não foi informado"), mrOk);
        RunHandler(f, [&] { q->Post(); });
        EXPECT_EQ(gravados(), QString()) << "no value, no row";
        q->FieldByName(QStringLiteral("VALOR"))->SetValue(Variant(150.0));
        q->Post();
        EXPECT_EQ(gravados(), QStringLiteral("P/61/150")) << "written at once";

        escolhe(script, 62);
        clica(janela->b_add_obj_custo_empenho);
        q->FieldByName(QStringLiteral("VALOR"))->SetValue(Variant(40.5));
        // Every row reads its number grouped by the mask; the row keeps the digits.
        auto* grade = janela->grdProcessosItemEntradaDBTableView1->DataController();
        EXPECT_EQ(grade->DisplayText(0, 0), QStringLiteral("5001234.56.2023.4.04.7100"));
        EXPECT_EQ(grade->DisplayText(1, 0), QStringLiteral("1088012.34.5620.2.31.1"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("NUMERO_PROCESSO"))->AsString(), QStringLiteral("10880123456202311"));
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_item_processes.png"))));
        clica(janela->B_Sair);
        total = janela->valorTotalDosProcessos();
    });
    janela->ShowModal();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_DOUBLE_EQ(total, 190.5);
    EXPECT_EQ(gravados(), QStringLiteral("P/61/150; P/62/40,5"));

    // Opened again, the list shows only the processes of the company and its head company.
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos"), [&](TForm*) {
        EXPECT_EQ(q->RecordCount(), 1);
        EXPECT_DOUBLE_EQ(janela->valorTotalDosProcessos(), 150);
        clica(janela->b_exc_obj_custo_empenho);
        clica(janela->B_Sair);
    });
    janela->ShowModal();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(gravados(), QStringLiteral("P/62/40,5")) << "removed at once, without a question";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_editor_processos_test
