// The trip expenses of the invoice's supplier brought into an item's financial distribution:
// ticked expenses become distribution lines once, the list's search, and a save that fails
// half-way leaving nothing behind.
#include "editor_paginas_fixture.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_despesa_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

// Name under which a UiScript expects the trip expense window. A test queues with ExpectModal what
// happens in the window, then clicks the editor's btnDespesa, and the queued steps tick, search or
// save inside it. Afterwards linhas() reads the distribution lines of invoice 840 and ligadas()
// the expenses that point at them. The texts handed to noEditor are the warnings expected when the
// item is left with lines that do not add up to its value.
const QString kJanela = QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo");

class EditorDespesa : public korvel::test::EditorPaginas {
protected:
    void SetUp() override
    {
        EditorPaginas::SetUp();
        // Expenses 11, 12 and 13 add up to 120,50 + 80 + 45,25 = 245,75, the total the tests look
        // for. Account 902 of expense 11 must come out as 3102 on its line, and 901 as 3101.
        // Expense 15 belongs to supplier 10 too; its filled line key is what keeps it off the
        // list.
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA) VALUES (301, 31, 'Cavalo mecânico TRK-1', 1)",
                 "INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA) VALUES (302, 32, 'Carreta D''Avila', 1)",
                 // Three free expenses of the supplier, one of another supplier, one already taken.
                 "INSERT INTO KORVEL_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, QUANTIDADE, DESPESA_VALOR, ID_BEM, "
                 "CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, CODIGO_FORNECEDOR) VALUES (11, 1, 100, 120.50, 301, 902, 51, 10)",
                 "INSERT INTO KORVEL_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, QUANTIDADE, DESPESA_VALOR, ID_BEM, "
                 "CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, CODIGO_FORNECEDOR) VALUES (12, 1, NULL, 80, 301, 901, 50, 10)",
                 "INSERT INTO KORVEL_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, QUANTIDADE, DESPESA_VALOR, ID_BEM, "
                 "CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, CODIGO_FORNECEDOR) VALUES (13, 2, NULL, 45.25, 302, 901, 51, 10)",
                 "INSERT INTO KORVEL_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, QUANTIDADE, DESPESA_VALOR, ID_BEM, "
                 "CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, CODIGO_FORNECEDOR) VALUES (14, 3, NULL, 999, 301, 901, 50, 12)",
                 "INSERT INTO KORVEL_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, QUANTIDADE, DESPESA_VALOR, ID_BEM, "
                 "CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, CODIGO_FORNECEDOR, ID_OBJETO_CUSTO_ITEM_ENTRADA) VALUES (15, 3, NULL, 777, "
                 "301, 901, 50, 10, 1)",
                 "COMMIT"})
            run(s);
        // Supplier 10 is the one of expenses 11 to 13, so changing it here changes what the window
        // offers.
        nota(840, 10, 20);
        item(840, 8401);
        naNota(840);
    }
    // The cast is unchecked: pass it just the form that the script opened under kJanela.
    static TF_Nota_Entrada_Detalhe_Item_Despesa_Novo* janela(TForm* f) { return static_cast<TF_Nota_Entrada_Detalhe_Item_Despesa_Novo*>(f); }
    QString linhas()
    {
        // One text per invoice state: account/cost object/value/vehicle/fuel quantity for a line,
        // lines joined by "; ". Sorting by falling value makes the order independent of the keys
        // drawn, as long as the values differ. A missing quantity becomes '-', and an invoice
        // without lines gives an empty text.
        QStringList r;
        for (const auto& l : Rows(QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, TO_CHAR(VALOR, 'FM9990.00'), ID_BEM, "
                                                 "NVL(TO_CHAR(QUANTIDADE_COMBUSTIVEL), '-') FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE "
                                                 "SEQUENCIAL_NOTA_ENTRADA = 840 ORDER BY VALOR DESC")))
            r << QStringList(l.begin(), l.end()).join(QLatin1Char('/'));
        return r.join(QStringLiteral("; "));
    }
    // The expenses taken by a line of the item, by expense.
    QString ligadas()
    {
        QStringList r;
        // The join asks for more than a filled key: the line must belong to invoice 840 and carry
        // the expense's own value. As the three values differ, an expense linked to another
        // expense's line drops out of the result.
        for (const auto& l : Rows(QStringLiteral("SELECT D.ID_CTE_VIAGEM_DESPESA FROM KORVEL_FIS.CTE_VIAGEM_DESPESA D, "
                                                 "KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA O WHERE O.ID_OBJETO_CUSTO_ITEM_ENTRADA = "
                                                 "D.ID_OBJETO_CUSTO_ITEM_ENTRADA AND O.SEQUENCIAL_NOTA_ENTRADA = 840 AND TO_CHAR(O.VALOR) = "
                                                 "TO_CHAR(D.DESPESA_VALOR) ORDER BY 1")))
            r << l[0];
        return r.join(QLatin1Char(','));
    }
    // The text must match an entry exactly, accents included; indexOf gives -1 for one that is not
    // in the list.
    static void escolhe(TComboBox* c, const QString& texto) { c->SetItemIndex(c->Items().indexOf(texto)); }
};

// 245,75 is the sum of the three free expenses, set against the item's 1.000,00. The line break
// and the space before it belong to the expected text.
const QString kRateioParcial = QStringLiteral("O total do rateio custo ( 245,75 ) não confere com o \nvalor da nota ( 1.000,00 ) !");

// The clerk opens the expenses from the distribution page: the supplier's three free expenses
// show; all three ticked become three lines with the expense's account, cost object, vehicle
// and fuel quantity, each expense keeps its line, and the next time none of them is offered.
TEST_F(EditorDespesa, TickedTripExpensesAreDistributedOnce)
{
    noEditor([&](TForm* f) {
        UiScript script;
        // Queued before the click, because the window is modal and its steps have to run while the
        // click is still being handled.
        script.ExpectModal(kJanela, [&](TForm* j) {
            TF_Nota_Entrada_Detalhe_Item_Despesa_Novo* d = janela(j);
            ASSERT_EQ(d->Q_ViagemDespesa->RecordCount(), 3) << "only the supplier's free expenses";
            EXPECT_EQ(d->cbCampo->Items().size(), 9);
            EXPECT_EQ(d->cbCampo->Text(), QStringLiteral("Cód. Veiculo"));
            EXPECT_EQ(d->cbOperador->Text(), QStringLiteral("Contendo"));
            // The opening caption has ten digits before the comma, the recomputed ones eight. That
            // is why the zero after the inversion below reads 00.000.000,00 and not like this one.
            EXPECT_EQ(d->lblTotalSelecionado->Caption(), QStringLiteral("0.000.000.000,00")) << "the total's opening format";
            clica(d->btnMarcarTodosImportar);
            EXPECT_EQ(d->lblTotalSelecionado->Caption(), QStringLiteral("00.000.245,75"));
            clica(d->btnInverterTodosImportar);
            EXPECT_EQ(d->lblTotalSelecionado->Caption(), QStringLiteral("00.000.000,00"));
            // One expense ticked in the grid itself, then the others by the button.
            d->cxGrid1DBBandedTableView1->DataController()->SetValue(0, d->cxGrid1Selecionado->Index(), Variant(1));
            // The tick set through the grid is posted before the total is read. Row 0 has to be
            // expense 11, as the expected 120,50 is its value.
            d->Q_ViagemDespesa->Post();
            EXPECT_EQ(d->lblTotalSelecionado->Caption(), QStringLiteral("00.000.120,50"));
            // One expense is already ticked here, so the button must set ticks and not flip them:
            // flipping would leave 80 + 45,25 and lose the 120.50 line checked at the end.
            clica(d->btnMarcarTodosImportar);
            QApplication::processEvents();
            EXPECT_TRUE(SaveScreenshot(j, foto(QStringLiteral("invoices_item_trip_expenses.png"))));
            clica(d->btnGravar);
            EXPECT_NE(j->ModalResult(), mrNone) << "a good save closes the window";
        });
        clica(editor->btnDespesa);
        // Shows that the queued window did open; otherwise the checks inside it would be skipped
        // unnoticed.
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(editor->Q_Objeto_Custo_Empenho->RecordCount(), 3) << "the page shows the new lines";

        script.ExpectModal(kJanela, [&](TForm* j) {
            EXPECT_EQ(janela(j)->Q_ViagemDespesa->RecordCount(), 0) << "no expense is offered twice";
            // Saving the empty list must add nothing, which the three lines read after the editor
            // closes confirm.
            clica(janela(j)->btnGravar);
        });
        clica(editor->btnDespesa);
        EXPECT_EQ(script.Pending(), 0);
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_item_distribution_expenses.png"))));
    }, {kRateioParcial});
    EXPECT_EQ(linhas(), QStringLiteral("3102/51/120.50/301/100; 3101/50/80.00/301/-; 3101/51/45.25/302/-"));
    EXPECT_EQ(ligadas(), QStringLiteral("11,12,13"));
    EXPECT_EQ(um(QStringLiteral("SELECT NVL(TO_CHAR(ID_OBJETO_CUSTO_ITEM_ENTRADA), '-') FROM KORVEL_FIS.CTE_VIAGEM_DESPESA WHERE "
                                "ID_CTE_VIAGEM_DESPESA = 14")),
              QStringLiteral("-"))
        << "another supplier's expense stays free";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The save runs in one transaction: when the second line cannot be written the first is undone
// too, no expense is linked, the clerk is told and the window stays open with the ticks; once
// the cause is gone the same save distributes each expense exactly once.
TEST_F(EditorDespesa, AFailedSaveLeavesNothingAndCanBeRepeated)
{
    // Drawing a number here tells which keys the save will get. If this gives 7, the first expense
    // draws 8 and the second 9, so the blocking line takes proximo + 2. This holds while the save
    // draws one number per line and nothing else draws in between.
    const qint64 proximo = um(QStringLiteral("SELECT KORVEL_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA.NEXTVAL FROM DUAL")).toLongLong();
    // A line of another invoice already holds the key the second expense will draw.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                       "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (%1, 1, 1001, 1, 1)")
            .arg(proximo + 2));
    run("COMMIT");
    noEditor([&](TForm*) {
        UiScript script;
        script.ExpectModal(kJanela, [&](TForm* j) {
            TF_Nota_Entrada_Detalhe_Item_Despesa_Novo* d = janela(j);
            clica(d->btnMarcarTodosImportar);
            script.ExpectMessage(QStringLiteral("As despesas não foram incluídas na distribuição financeira"), mrOk);
            clica(d->btnGravar);
            EXPECT_EQ(j->ModalResult(), mrNone) << "the window stays open";
            EXPECT_EQ(linhas(), QString()) << "the first line is undone with the second";
            // The one left is expense 15, linked since SetUp.
            EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.CTE_VIAGEM_DESPESA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA IS NOT NULL")),
                      QStringLiteral("1"))
                << "only the expense taken before";
            EXPECT_TRUE(d->lblTotalSelecionado->Caption().endsWith(QStringLiteral("245,75"))) << "the ticks stay";
            // The window's own records are checked as well as the table: a key kept in them from
            // the undone save would make a free expense look taken.
            for (d->Q_ViagemDespesa->First(); !d->Q_ViagemDespesa->Eof(); d->Q_ViagemDespesa->Next())
                EXPECT_TRUE(d->Q_ViagemDespesa->FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA"))->IsNull());
            // The blocking line goes while the window is still open, so the second click on
            // btnGravar repeats the save with the same ticks.
            run(QStringLiteral("DELETE FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = %1").arg(proximo + 2));
            run("COMMIT");
            clica(d->btnGravar);
            EXPECT_NE(j->ModalResult(), mrNone);
        });
        clica(editor->btnDespesa);
        EXPECT_EQ(script.Pending(), 0);
    }, {kRateioParcial});
    EXPECT_EQ(linhas(), QStringLiteral("3102/51/120.50/301/100; 3101/50/80.00/301/-; 3101/51/45.25/302/-"));
    EXPECT_EQ(ligadas(), QStringLiteral("11,12,13"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The search panel filters the list by a column's content; a quote in the content is matched
// literally, and a number column refuses a content that is no number.
TEST_F(EditorDespesa, TheListIsSearchedByAColumnsContent)
{
    struct Caso {
        const char* campo;
        const char* operador;
        const char* conteudo;
        int linhas;
    };
    // Expenses 11 and 12 share vehicle 301, hence two rows for "trk", which also shows that case
    // does not matter. The content with a quote, a parenthesis and OR is plain text that no
    // vehicle has, so it finds nothing. The empty content must stay last: it brings back all three
    // rows, which the refused search after the loop counts on.
    const Caso casos[] = {
        {"Descrição Veiculo", "Contendo", "trk", 2},
        {"Descrição Veiculo", "Contendo", "d'avila", 1},
        {"Descrição Veiculo", "Iniciado", "carreta", 1},
        {"Descrição Veiculo", "Finalizado", "TRK-1", 2},
        {"Descrição Conta", "=", "fretes sobre compras", 2},
        {"Valor Despesa", "=", "80", 1},
        {"Descrição Veiculo", "Contendo", "x') OR (1=1", 0},
        {"Descrição Veiculo", "Contendo", "", 3},
    };
    noEditor([&](TForm*) {
        UiScript script;
        script.ExpectModal(kJanela, [&](TForm* j) {
            TF_Nota_Entrada_Detalhe_Item_Despesa_Novo* d = janela(j);
            // The cases share one window, so a search has to replace the filter of the one before
            // it and not narrow it further.
            for (const Caso& c : casos) {
                SCOPED_TRACE(std::string(c.campo) + " " + c.operador + " " + c.conteudo);
                escolhe(d->cbCampo, QString::fromUtf8(c.campo));
                escolhe(d->cbOperador, QString::fromUtf8(c.operador));
                d->edPesquisa->SetText(QString::fromUtf8(c.conteudo));
                clica(d->btnLocalizar);
                EXPECT_EQ(d->Q_ViagemDespesa->RecordCount(), c.linhas);
            }
            escolhe(d->cbCampo, QStringLiteral("Valor Despesa"));
            d->edPesquisa->SetText(QStringLiteral("muito"));
            script.ExpectMessage(QStringLiteral("Valor Inválido!"), mrOk);
            clica(d->btnLocalizar);
            EXPECT_EQ(d->Q_ViagemDespesa->RecordCount(), 3) << "the refused search leaves the list";
            clica(d->B_Sair);
        });
        clica(editor->btnDespesa);
        EXPECT_EQ(script.Pending(), 0);
    }, {QStringLiteral("O total do rateio custo ( 0,00 ) não confere com o \nvalor da nota ( 1.000,00 ) !")});
    EXPECT_EQ(linhas(), QString());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A line made from a trip expense opens with its destination locked; removing it gives the
// expense back, so the window offers it again.
TEST_F(EditorDespesa, ALineOfAnExpenseIsLockedAndItsRemovalFreesTheExpense)
{
    // Handing expenses 12 and 13 to supplier 12 leaves just expense 11 to offer, so the editor's
    // modify and delete buttons below have a single line to act on.
    run("UPDATE KORVEL_FIS.CTE_VIAGEM_DESPESA SET CODIGO_FORNECEDOR = 12 WHERE ID_CTE_VIAGEM_DESPESA IN (12, 13)");
    run("COMMIT");
    noEditor([&](TForm*) {
        UiScript script;
        script.ExpectModal(kJanela, [&](TForm* j) {
            clica(janela(j)->btnMarcarTodosImportar);
            clica(janela(j)->btnGravar);
        });
        clica(editor->btnDespesa);
        ASSERT_EQ(editor->Q_Objeto_Custo_Empenho->RecordCount(), 1);
        EXPECT_EQ(ligadas(), QStringLiteral("11"));

        // The pointer is copied before the dialog is shown and used while it is open, so the form
        // must already exist at this point.
        auto* dialogo = F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"), [&](TForm*) {
            for (QWidget* c : std::initializer_list<QWidget*>{dialogo->DBEdit1, dialogo->DBEdit2, dialogo->DBEdit3, dialogo->b_empenho,
                                                              dialogo->b_objeto_custo})
                EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
            EXPECT_TRUE(dialogo->DBEdit2->font().bold());
            clica(dialogo->B_Sair);
        });
        clica(editor->b_modify_obj_custo_empenho);

        // The confirmation is queued before the click that raises it, and mrYes lets the removal
        // go on. The script answers in the order of the queue, so this comes ahead of the window
        // opened afterwards.
        script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
        clica(editor->b_exc_obj_custo_empenho);
        EXPECT_EQ(editor->Q_Objeto_Custo_Empenho->RecordCount(), 0);

        script.ExpectModal(kJanela, [&](TForm* j) {
            EXPECT_EQ(janela(j)->Q_ViagemDespesa->RecordCount(), 1) << "the expense is free again";
            clica(janela(j)->B_Sair);
        });
        clica(editor->btnDespesa);
        EXPECT_EQ(script.Pending(), 0);
    }, {QStringLiteral("O total do rateio custo ( 0,00 ) não confere com o \nvalor da nota ( 1.000,00 ) !")});
    EXPECT_EQ(linhas(), QString());
    // The link itself must be empty again, not merely the line gone.
    EXPECT_EQ(um(QStringLiteral("SELECT NVL(TO_CHAR(ID_OBJETO_CUSTO_ITEM_ENTRADA), '-') FROM KORVEL_FIS.CTE_VIAGEM_DESPESA WHERE "
                                "ID_CTE_VIAGEM_DESPESA = 11")),
              QStringLiteral("-"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_editor_despesa_test
