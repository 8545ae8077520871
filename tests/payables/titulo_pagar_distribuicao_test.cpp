// The cost distribution of a payable title on the detail form: the totals, the clerk's rights,
// the add, change and delete buttons, the check that a species' titles are fully distributed,
// the rows an invoice owns and regenerates within the title's save, and a distribution table.
#include "payables_fixture.h"

#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/grids.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

// Gives the tests direct access to the distribution rows in the table. Rows are planted before the
// form opens and read back after it closes, so the checks do not depend on what the form's own
// datasets show.
class Distribuicao : public korvel::test::PayablesFixture {
protected:
    void SetUp() override
    {
        PayablesFixture::SetUp();
        // With the separate chart of accounts the grid heads its column "Empenho"; the
        // distribution table test at the end switches this back on.
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET PLANO_CONTAS_UNIFICADO = 0"));
    }
    // Plants one row for a title. The value is written with two decimals and a point, so 1000 goes
    // into the SQL as 1000.00; the row's ORIGEM is left out of the insert.
    void linhaCusto(int id, int titulo, int empenho, int objeto, double v)
    {
        run(QStringLiteral("INSERT INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR)"
                           " VALUES (%1, %2, %3, %4, %5)")
                .arg(id).arg(titulo).arg(empenho).arg(objeto).arg(v, 0, 'f', 2));
    }
    // Returns each row as commitment/object/value/origin, for example "3101/510/1500/N". Sorting
    // by commitment gives the comparisons a fixed order.
    QStringList custos(int titulo)
    {
        QStringList out;
        for (const auto& l : Rows(QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM FROM KORVEL_FIN.CUSTO_TITULO_PAGAR"
                                                 " WHERE SEQUENCIAL_TITULO_PAGAR = %1 ORDER BY CODIGO_EMPENHO").arg(titulo)))
            out << QStringList(l.begin(), l.end()).join('/');
        return out;
    }
};

TEST_F(Distribuicao, WithoutRowsThereAreNoTotalsAndTheWholeValueIsToDistribute)
{
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_TRUE(d->Q_Total_Custo->Active());
        // The totals query is open but has no row, so the amount left cannot come from it and the
        // label shows the title's whole value.
        EXPECT_TRUE(d->Q_Total_Custo->IsEmpty());
        EXPECT_EQ(d->lblADistribuir->Caption(), QStringLiteral("1.830,40"));
        EXPECT_EQ(d->DBGrid2->Columns(2)->TitleCaption(), QStringLiteral("Empenho"));
    });
    // Planted between two openings, so the second one loads it. The label must then show 1830.40 -
    // 1000 = 830.40.
    linhaCusto(901, 2, 3102, 520, 1000);
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        ASSERT_FALSE(d->Q_Total_Custo->IsEmpty());
        EXPECT_EQ(d->Q_Total_Custo->FieldByName(QStringLiteral("VALOR_DISTRIBUIDO"))->DisplayText(), QStringLiteral("1.000,00"));
        EXPECT_EQ(d->lblADistribuir->Caption(), QStringLiteral("830,40"));
        EXPECT_EQ(d->Q_Custo_Titulo_Pagar->FieldByName(QStringLiteral("DESCRICAO_EMPENHO"))->AsString(), QStringLiteral("(3102) Embalagens"));
    });
}

TEST_F(Distribuicao, TheClerksRightsForEachOperation)
{
    run(QStringLiteral("UPDATE KORVEL_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 0 WHERE USERNAME = 'ANA.SOUZA'"));
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        // The position in this array is the operation number passed to the check: 0 adds, 1
        // changes, 2 deletes.
        const char* verbos[] = {"adicionar", "alterar", "excluir"};
        for (int op = 0; op < 3; ++op) {
            script.ExpectMessage(QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira !").arg(QString::fromLatin1(verbos[op])), mrOk);
            // RunHandler returns false when the check refuses, so the message and the refusal are
            // both verified.
            EXPECT_FALSE(RunHandler(d, [&] { d->VerificaPermissaoDistribuicao(op); }));
            EXPECT_EQ(script.Pending(), 0);
        }
        // The button stops there: no cost window opens.
        script.ExpectMessage(QStringLiteral("Usuário não possui permissão para adicionar a Distribuição Financeira !"), mrOk);
        QTest::mouseClick(d->b_adiciona, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    });
    // With the right, approved titles still need the right to change distributions; forecasts do not.
    run(QStringLiteral("UPDATE KORVEL_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 1, ALTERAR_DISTRIBUICAO = 0 WHERE USERNAME = 'ANA.SOUZA'"));
    // Title 1 is approved, so the second right is asked for as well, and its message differs from
    // the one above by naming approved titles.
    trabalhaNoTitulo(1, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        script.ExpectMessage(QStringLiteral("Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !"), mrOk);
        EXPECT_FALSE(RunHandler(d, [&] { d->VerificaPermissaoDistribuicao(2); }));
        EXPECT_EQ(script.Pending(), 0);
    });
    // Title 5 is approved too, but being a forecast it passes without that right.
    trabalhaNoTitulo(5, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) { EXPECT_TRUE(d->VerificaPermissaoDistribuicao(0)); });
    // Title 2 is still pending, so the missing right does not matter to it.
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) { EXPECT_TRUE(d->VerificaPermissaoDistribuicao(1)); });
}

TEST_F(Distribuicao, AddingOnABrowsedTitleFirstOnlyEditsIt)
{
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        // The helper hands the title over in edit, so the edit is cancelled to reach the browse
        // state this test is about.
        d->MainTable->Cancel();
        ASSERT_EQ(d->MainTable->State(), dsBrowse);
        // No window is expected yet at this click. It only moves the title from browse to edit.
        QTest::mouseClick(d->b_adiciona, Qt::LeftButton);
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        bool abriu = false;
        // Queued after the first click, so that only the second one can satisfy it.
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](TForm* janela) {
            abriu = true;
            auto* w = static_cast<TF_Titulo_Pagar_Detalhe_Custo*>(janela);
            // The window proposes the amount still to distribute, here the whole 1830.40 because
            // the title has no rows.
            EXPECT_DOUBLE_EQ(w->MainTable->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 1830.40);
            w->MainTable->Cancel();
            QTest::mouseClick(w->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(d->b_adiciona, Qt::LeftButton);
        EXPECT_TRUE(abriu);
        // Giving up the cost window must leave the title itself in edit.
        EXPECT_EQ(d->MainTable->State(), dsEdit);
    });
}

TEST_F(Distribuicao, ADeletionWarnsOfWhatIsLeftEvenWhenDeclined)
{
    linhaCusto(901, 2, 3102, 520, 1000);
    linhaCusto(902, 2, 3101, 510, 500);
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        // 1830.40 - 1500 left; the deletion declined.
        script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrNo);
        script.ExpectMessage(QStringLiteral("Atenção! Faltam 330,4 a serem distribuídos na apuração dos custos!!!"), mrOk);
        // One click produces both messages: the question, and then the warning even though the
        // answer was no.
        QTest::mouseClick(d->b_exclui, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        // Both rows deleted: no totals, the title's whole value.
        for (const char* falta : {"830,4", "1830,4"}) {
            // The first deletion leaves 830.40, which is 1830.40 - 1000, so the row of 500 goes
            // first. The second leaves the full 1830.40. The warning drops the final zero that the
            // label on the form keeps.
            script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
            script.ExpectMessage(QStringLiteral("Atenção! Faltam %1 a serem distribuídos na apuração dos custos!!!").arg(QString::fromLatin1(falta)), mrOk);
            QTest::mouseClick(d->b_exclui, Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0);
        }
        EXPECT_TRUE(d->Q_Total_Custo->IsEmpty());
    });
    // Read after the form has closed, to show that the deletions reached the table and not just
    // the grid.
    EXPECT_TRUE(custos(2).isEmpty());
}

TEST_F(Distribuicao, ASpeciesThatDemandsADistributionIsComparedToTheCent)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1 WHERE CODIGO_ESPECIE = 'DUP'"));
    // linhas is the planted total and valor the title's value on the form; ativa is put into the
    // form's flag. A null mensagem means that the check must pass.
    struct Caso { const char* nome; double linhas; double valor; bool ativa; const char* mensagem; };
    const Caso casos[] = {
        {"equal to the cent", 1830.40, 1830.40, true, nullptr},
        {"one cent short", 1830.39, 1830.40, true, "O total do rateio custo ( 1.830,39 ) não confere com o \nvalor do título ( 1.830,40 ) !"},
        {"value 0", 1830.39, 0, true, nullptr},
        {"opened only to look", 1830.39, 1830.40, false, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case's row has to go first, or the totals of the cases would add up.
        run(QStringLiteral("DELETE FROM KORVEL_FIN.CUSTO_TITULO_PAGAR"));
        linhaCusto(901, 2, 3102, 520, c.linhas);
        trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            // Set on the dataset field only, so the comparison uses the value on the form and not
            // the one stored in the table.
            d->MainTable->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(c.valor);
            // The form's own flag is kept and put back after the check, so the form closes in the
            // mode it was opened in.
            const bool ativa = d->AtivaOuDesativa;
            d->AtivaOuDesativa = c.ativa;
            if (c.mensagem)
                script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            // Of the three cases with 1830.39 in rows, only the one with value 1830.40 and the
            // flag on is refused. A value of 0 or an inactive form skips the comparison.
            EXPECT_EQ(RunHandler(d, [&] { d->Verifica_Rateio(); }), c.mensagem == nullptr);
            EXPECT_EQ(script.Pending(), 0);
            d->AtivaOuDesativa = ativa;
        });
    }
}

TEST_F(Distribuicao, TheInvoiceOwnsTheDestinationOfItsTitlesRows)
{
    // The entry date is put 11 days back so that the cut-off date changed at the end of this test
    // can fall after it.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ORIGEM = 'M', DATA_ENTRADA = TRUNC(SYSDATE) - 11 WHERE SEQUENCIAL_NOTA_ENTRADA = 4"));
    linhaCusto(901, 1, 3102, 520, 2450);
    // Object 530 goes with commitment 3102; the user may use it too.
    run(QStringLiteral("INSERT INTO KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (530, 101)"));
    const QString proibido = QStringLiteral(
        "Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de Entrada, é necessário ajustar a Distribuição Financeira da Nota!");
    trabalhaNoTitulo(1, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        TQuery* c = d->Q_Custo_Titulo_Pagar;
        ASSERT_EQ(c->RecordCount(), 1);
        // The refusals below hold only while this is true, so the test stops here if it is not.
        ASSERT_TRUE(d->CustoDaNota());
        // The value may change.
        c->Edit();
        c->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(2400);
        EXPECT_TRUE(RunHandler(d, [&] { c->Post(); }));
        // Drops the accepted change, so the next step starts again from the stored row of 2450.
        c->CancelUpdates();
        // The commitment or the object may not, nor may the row go.
        c->Edit();
        // Object 530 is valid for this commitment and this user, so a refusal can only come from
        // the invoice owning the row.
        c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetValue(Variant(530));
        script.ExpectMessage(proibido, mrOk);
        EXPECT_FALSE(RunHandler(d, [&] { c->Post(); }));
        // The refused post leaves the row in edit, and it has to return to browse before the
        // deletion is tried.
        c->Cancel();
        script.ExpectMessage(proibido, mrOk);
        EXPECT_FALSE(RunHandler(d, [&] { c->Delete(); }));
        EXPECT_EQ(script.Pending(), 0);
        c->CancelUpdates();
    });
    // An invoice entered before the invoice owned distributions leaves them free.
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET DATA_SISTEMA_CUSTO_NE = TRUNC(SYSDATE)"));
    // The cut-off is now today and the invoice entered 11 days earlier, so its title's rows no
    // longer count as owned by it.
    trabalhaNoTitulo(1, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) { EXPECT_FALSE(d->CustoDaNota()); });
}

// doEmpenho is the commitment's own minimum term, where -1 means no parameter row at all and 0 is
// a real term of no days. daEmpresa is the company's minimum, liberado adds a release for the
// clerk, and a null mensagem means that the row is posted.
struct CasoEmpenho { const char* nome; const char* grupo; int doEmpenho; int daEmpresa; bool liberado; const char* mensagem; };
// The title runs 15 days, so minimums of 20 and 30 refuse it. The commitment's term comes first
// whenever it has one: its 0 beats the company's 30, and the 30 applies only where the commitment
// has no row.
const CasoEmpenho kCasosEmpenho[] = {
    {"an expense group", "D", -1, 0, false, nullptr},
    {"a non-operating group", "I", -1, 0, false, nullptr},
    {"a revenue group", "R", -1, 0, false, "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"},
    {"the commitment's own 20 days", "D", 20, 0, false, "O prazo de vencimento deve ser maior que 20 dias!"},
    {"the commitment's 0 days over the company's 30", "D", 0, 30, false, nullptr},
    {"without a commitment's term, the company's 30", "D", -1, 30, false, "O prazo de vencimento deve ser maior que 30 dias!"},
    {"the short due date released for the clerk", "D", 20, 0, true, nullptr},
};

// Each entry of the table runs as a test of its own with a fresh SetUp.
class EmpenhoDaLinha : public Distribuicao, public ::testing::WithParamInterface<CasoEmpenho> {};

TEST_P(EmpenhoDaLinha, TheCommitmentsGroupAndTheMinimumTermDecideWhetherARowIsPosted)
{
    // Title 2 runs 15 days from issue to due date; its row goes to commitment 3102 (group 1).
    linhaCusto(901, 2, 3102, 520, 1000);
    const CasoEmpenho& c = GetParam();
    SCOPED_TRACE(c.nome);
    run(QStringLiteral("UPDATE KORVEL_GER.GRUPO_EMPENHO SET TIPO = '%1' WHERE ID_GRUPO_EMPENHO = 1").arg(QString::fromLatin1(c.grupo)));
    run(QStringLiteral("UPDATE KORVEL_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = %1 WHERE CODIGO_EMPRESA = 1").arg(c.daEmpresa));
    run(QStringLiteral("DELETE FROM KORVEL_FIN.PARAMETROS_EMPENHO"));
    // The insert is skipped for -1, which after the deletion above leaves the commitment without a
    // term.
    if (c.doEmpenho >= 0)
        run(QStringLiteral("INSERT INTO KORVEL_FIN.PARAMETROS_EMPENHO (ID_PARAMETRO, CODIGO_EMPENHO, DIAS_MINIMO_VENCIMENTO) VALUES (1, 3102, %1)").arg(c.doEmpenho));
    run(QStringLiteral("DELETE FROM KORVEL_FIN.LIBERACAO_VENCIMENTO_PAGAR"));
    // The release repeats the title's company, supplier, number and due date. The user is written
    // in lower case with a trailing blank, so matching it to ANA.SOUZA has to ignore both.
    if (c.liberado)
        run(QStringLiteral("INSERT INTO KORVEL_FIN.LIBERACAO_VENCIMENTO_PAGAR (CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, USUARIO_LIBERADO, DATA_VENCIMENTO)"
                           " SELECT CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, 'ana.souza ', DATA_VENCIMENTO FROM KORVEL_FIN.TITULO_PAGAR"
                           " WHERE SEQUENCIAL_TITULO_PAGAR = 2"));
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        TQuery* linha = d->Q_Custo_Titulo_Pagar;
        ASSERT_EQ(linha->RecordCount(), 1);
        // The row needs a real change for Post to run the checks; the amount 900 plays no part in
        // the outcome.
        linha->Edit();
        linha->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(900);
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        EXPECT_EQ(RunHandler(d, [&] { linha->Post(); }), c.mensagem == nullptr);
        EXPECT_EQ(script.Pending(), 0);
        // A refused post leaves the row in edit and it must be cancelled, while an accepted one is
        // already back in browse.
        if (linha->State() != dsBrowse)
            linha->Cancel();
        // Discards the accepted change too, so closing the form finds nothing waiting to be
        // written.
        linha->CancelUpdates();
    });
}

INSTANTIATE_TEST_SUITE_P(Empenhos, EmpenhoDaLinha, ::testing::ValuesIn(kCasosEmpenho));

// Sets up title 1 with no distribution rows of its own and its invoice 4 with two rows, 1500 and
// 500, from which the save has to produce the title's rows.
class CustoDaNota : public Distribuicao {
protected:
    void SetUp() override
    {
        Distribuicao::SetUp();
        // Title 1 not yet approved, so the form edits it.
        run(QStringLiteral("DELETE FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = 1"));
        run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'N' WHERE SEQUENCIAL_TITULO_PAGAR = 1"));
        // Rows already on the invoice would change the proportion, so the two inserted below must
        // be the only ones.
        run(QStringLiteral("DELETE FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 4"));
        // The invoice's rows carry origin 'A'; the rows made from them for the title must come out
        // as 'N', which tells the two apart.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM)"
                           " VALUES (71, 4, 3101, 510, 1500, 'A')"));
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM)"
                           " VALUES (72, 4, 3102, 520, 500, 'A')"));
    }
};

TEST_F(CustoDaNota, TheInvoicesRowsFollowTheTitlesValueInTheSaveThatWritesIt)
{
    trabalhaNoTitulo(1, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        d->MainTable->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(2000);
        // Setting the field does not move the focus, so the exit handler is called directly, as is
        // the page change below.
        d->DBEdit7Exit(d->DBEdit7);
        d->PageControl1->SetActivePage(d->TabSheet2);
        d->PageControl1Change(d->PageControl1);
        // Neither the value's exit nor the page wrote rows.
        EXPECT_TRUE(custos(1).isEmpty());
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
        // A completed save closes the form with mrCancel; the failing save in the next test leaves
        // mrNone.
        EXPECT_EQ(d->ModalResult(), mrCancel);
    });
    // 2000 split 3 to 1, the rows marked as taken from the invoice.
    EXPECT_EQ(custos(1), (QStringList{"3101/510/1500/N", "3102/520/500/N"}));
    // The title's new value and its rows come from the same save, so both are checked.
    EXPECT_EQ(valor("SELECT VALOR FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1"), QStringLiteral("2000"));
}

TEST_F(CustoDaNota, ASaveThatFailsAfterTheRegenerationLeavesNoRows)
{
    // The audit row, written after the rows, fails: title and rows roll back together.
    run(QStringLiteral("DROP TABLE KORVEL.LOG_KORVEL"));
    trabalhaNoTitulo(1, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        d->MainTable->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(2000);
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
        // The form stays open after the failure, with the change still pending.
        EXPECT_EQ(d->ModalResult(), mrNone);
        // Exactly one error is expected. It is then cleared, so the one provoked here is not
        // mistaken for a later failure.
        EXPECT_EQ(erros.size(), 1);
        erros.clear();
        // Leaving with the change still pending raises this question; answering no discards it, so
        // the save is not tried again.
        script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
    });
    EXPECT_TRUE(custos(1).isEmpty());
    // The title keeps its old 2450, which together with the empty rows shows that neither half of
    // the save survived.
    EXPECT_EQ(valor("SELECT VALOR FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1"), QStringLiteral("2450"));
}

TEST_F(Distribuicao, ADistributionTableSharesTheValueByItsPercentages)
{
    // The table's row is shown with the unified chart of accounts.
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET PLANO_CONTAS_UNIFICADO = 1"));
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        d->PageControl1->SetActivePage(d->TabSheet2);
        EXPECT_TRUE(d->Panel12->isVisible());
        EXPECT_EQ(d->DBGrid2->Columns(2)->TitleCaption(), QStringLiteral("Conta Contábil"));
        // Typing the table's code is enough to fill the label with its description, without
        // leaving the field.
        d->Edit2->SetText(QStringLiteral("1"));
        EXPECT_EQ(d->lblTabelaRateio->Caption(), QStringLiteral("Despesas administrativas"));
        script.ExpectMessage(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela Despesas administrativas?"), mrYes);
        QTest::mouseClick(d->SpeedButton5, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        EXPECT_EQ(d->Q_Custo_Titulo_Pagar->RecordCount(), 2);
        // The two shares together use up the whole value, so nothing is left to distribute.
        EXPECT_EQ(d->lblADistribuir->Caption(), QStringLiteral("0,00"));
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_detail_distribution.png"))));
    });
    // The shares are 60 and 40 percent: 1830.40 x 0.6 = 1098.24 and 1830.40 x 0.4 = 732.16, which
    // add up to the title's value. Origin 'T' marks rows made from a distribution table, as 'N'
    // marks those from an invoice.
    EXPECT_EQ(custos(2), (QStringList{"3101/510/1098,24/T", "3102/520/732,16/T"}));
}

} // namespace
