// Splitting a payable title into installments from its detail form: numbers, due dates, values
// and the cost rows each installment takes, the checks made before anything is written, the
// contract series, and the form going on with the last installment.
#include "payables_fixture.h"

#include "payables/U_GerarParcelasContasPagar.h"
#include "framework/bases/U_PesquisaGlobal2.h"

#include <QApplication>

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

// A TDateTime counts days, so adding or subtracting whole numbers moves the date: kDia10Jan2023 -
// 5 is 05/01/2023.
constexpr TDateTime kDia10Jan2023 = 44936;  // 10/01/2023
constexpr TDateTime kDia31Jan2023 = 44957;  // 31/01/2023

// Prepares a title with two cost rows and offers the steps the tests share: gera drives the dialog
// from the detail form, preenche fills it, and parcelas and custos read the result from the tables
// as text.
class Parcelas : public korvel::test::PayablesFixture {
protected:
    void SetUp() override
    {
        // The base class goes first because the cost rows below refer to its title 3.
        PayablesFixture::SetUp();
        // Title 3 ("4471-1", 6400) with its cost split 60/40.
        run(QStringLiteral("INSERT INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR)"
                           " VALUES (9001, 3, 3102, 520, 3840)"));
        run(QStringLiteral("INSERT INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR)"
                           " VALUES (9002, 3, 3101, 510, 2560)"));
    }
    // Opens the dialog from title's detail form, fills it and presses OK with the given answers.
    void gera(int chave, const std::function<void(TF_GerarParcelasContasPagar*, UiScript&)>& preenche,
              const std::function<void(TF_Titulo_Pagar_Detalhe*)>& depois = {})
    {
        // Two windows are nested here: the title's detail form and, opened from it, the
        // installment dialog. The script passed in serves both, so preenche can add the messages
        // it expects.
        trabalhaNoTitulo(chave, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            // The expectation must stand before the click, because the click returns only after
            // the dialog has closed.
            script.ExpectModal(QStringLiteral("F_GerarParcelasContasPagar"), [&](TForm* f) {
                auto* g = static_cast<TF_GerarParcelasContasPagar*>(f);
                // This is the callback parameter, which hides the static helper of the same name
                // inside gera.
                preenche(g, script);
                g->Close();
            });
            QTest::mouseClick(d->b_parcela, Qt::LeftButton);
            // Covers the messages announced in the callback as well as the dialog itself.
            EXPECT_EQ(script.Pending(), 0);
            // Runs after the dialog has closed but while the detail form is still open, so a test
            // can see which title the form went on with.
            if (depois)
                depois(d);
        });
    }
    // Takes an SQL condition and returns one text per title, such as "4471-2|09/02/2023|6400|D":
    // number, due date, value and origin. The rows are ordered by key, not by number.
    QStringList parcelas(const QString& filtro)
    {
        QStringList out;
        for (const auto& l : Rows(QStringLiteral("SELECT NUMERO_TITULO, TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY'), VALOR, ORIGEM"
                                                 "  FROM KORVEL_FIN.TITULO_PAGAR WHERE ") + filtro + QStringLiteral(" ORDER BY SEQUENCIAL_TITULO_PAGAR")))
            out << QStringList(l.begin(), l.end()).join('|');
        return out;
    }
    // Returns the cost rows of the title with this number, as "3101/2560", ordered by
    // CODIGO_EMPENHO. Titles that share the number would be mixed, so it suits only numbers that
    // are unique in the test.
    QStringList custos(const QString& numero)
    {
        QStringList out;
        for (const auto& l : Rows(QStringLiteral("SELECT C.CODIGO_EMPENHO, C.VALOR FROM KORVEL_FIN.CUSTO_TITULO_PAGAR C, KORVEL_FIN.TITULO_PAGAR T"
                                                 " WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND T.NUMERO_TITULO = '%1'"
                                                 " ORDER BY C.CODIGO_EMPENHO").arg(numero)))
            out << QStringList(l.begin(), l.end()).join('/');
        return out;
    }
    // Sets the count, the way of dating and the start date. Mode 0 puts every installment on the
    // start date, mode 1 keeps the day of the month, and mode 2 adds 30 days each time. In modes 1
    // and 2 the first installment falls one step after the start.
    static void preenche(TF_GerarParcelasContasPagar* g, const QString& n, int modo, TDateTime inicio)
    {
        g->Edit1->SetText(n);
        g->AdrockRadioGroup1->SetItemIndex(modo);
        g->cxDateEdit1->SetDate(inicio);
    }
};

// Numeracao needs neither form nor database. It splits the title's number into a prefix, a
// starting count and an ending such as "/3" that is kept, so "1234-1/3" goes on with "1234-2/3". A
// slash without a hyphen is replaced by a hyphen.
TEST(NumeracaoParcelas, TheSeriesGoesOnFromTheTitlesOwnNumber)
{
    struct Caso { const char* numero; bool contrato; const char* primeiro; const char* segundo; };
    // The flag matters where no number follows the hyphen: "1234-A" starts at 1 normally, but at 2
    // for a contract, where the title itself counts as the first.
    const Caso casos[] = {
        {"1234-1", false, "1234-2", "1234-3"},
        {"1234-1/3", false, "1234-2/3", "1234-3/3"},
        {"1234/1", false, "1234-2", "1234-3"},
        {"1234-", false, "1234-2", "1234-3"},
        {"1234-A", false, "1234-1", "1234-2"},
        {"1234-A", true, "1234-2", "1234-3"},
        // Without a hyphen the whole number is the prefix of the series it starts.
        {"ABC", false, "ABC-2", "ABC-3"},
        {"123", false, "123-2", "123-3"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        const auto n = TF_GerarParcelasContasPagar::Numeracao(QString::fromLatin1(c.numero), c.contrato);
        // inicio is the count of the first new installment, and numero builds the text for any
        // count from there.
        EXPECT_EQ(n.numero(n.inicio), QString::fromLatin1(c.primeiro));
        EXPECT_EQ(n.numero(n.inicio + 1), QString::fromLatin1(c.segundo));
    }
}

// Shares a value among rows by their weights. 100 over three equal weights gives 33.33 each, and
// the missing cent goes to the first row. A negative weight counts as zero, so {50, -10, 50}
// shares 10 as 5, 0 and 5. When all the weights are zero, the first row takes everything.
TEST(NumeracaoParcelas, CostSharesFollowTheSourceRowsToTheCentAndAreNeverNegative)
{
    struct Caso { std::vector<double> pesos; double valor; std::vector<double> partes; };
    const Caso casos[] = {
        {{60, 40}, 30, {18, 12}},
        {{3840, 2560}, 6400, {3840, 2560}},
        {{1, 1, 1}, 100, {33.34, 33.33, 33.33}},
        {{50, -10, 50}, 10, {5, 0, 5}},
        {{0, 0}, 25, {25, 0}},
    };
    for (const Caso& c : casos) {
        const auto partes = TF_GerarParcelasContasPagar::Proporcionais(c.pesos, c.valor);
        // The loop below indexes both lists, so their sizes must agree before it starts.
        ASSERT_EQ(partes.size(), c.partes.size());
        double soma = 0;
        for (size_t i = 0; i < partes.size(); ++i) {
            EXPECT_NEAR(partes[i], c.partes[i], 0.001) << "row " << i << " of " << c.valor;
            EXPECT_GE(partes[i], 0);
            soma += partes[i];
        }
        // The parts must add up to the value, or a title and its cost rows would no longer match.
        EXPECT_NEAR(soma, c.valor, 0.001);
    }
}

// Follows a plain series from the proposals in the dialog to the stored rows. The value is not
// divided: each of the three installments takes the full 6400 of the title, with the same cost
// rows.
TEST_F(Parcelas, ThreeInstallmentsThirtyDaysApartWithTheirCostRows)
{
    int novaChave = 0;
    gera(3, [&](TF_GerarParcelasContasPagar* g, UiScript& script) {
        // These are the dialog's own proposals, read before preenche overwrites them: one
        // installment, 30 days apart, with the title's value.
        EXPECT_EQ(g->Edit1->Text(), QStringLiteral("1"));
        EXPECT_EQ(g->AdrockRadioGroup1->ItemIndex(), 2);
        EXPECT_EQ(g->Label7->Caption(), QStringLiteral("6.400,00"));
        // Label6 belongs to the contract series and stays hidden for an ordinary title.
        EXPECT_FALSE(g->Label6->Visible());
        preenche(g, QStringLiteral("3"), 2, kDia10Jan2023);
        EXPECT_TRUE(SaveScreenshot(g, foto(QStringLiteral("payables_installments.png"))));
        // The answers are announced in the order in which the messages appear: first the question,
        // then the notice of success.
        script.ExpectMessage(QStringLiteral("Confirma a criação das parcelas?"), mrYes);
        script.ExpectMessage(QStringLiteral("Parcelas geradas com sucesso !"), mrOk);
        QTest::mouseClick(g->B_OK, Qt::LeftButton);
        // The key is copied while the dialog is still open; the second callback compares it with
        // the title the detail form shows.
        novaChave = int(g->v_new_sequencial);
    }, [&](TF_Titulo_Pagar_Detalhe* d) {
        // The form goes on with the last installment, in edit.
        EXPECT_EQ(d->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->AsInteger(), novaChave);
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        EXPECT_EQ(d->gerou_parcela, 1);
        // The cost rows on the form must be those of the new title, reloaded along with it.
        EXPECT_EQ(d->Q_Custo_Titulo_Pagar->RecordCount(), 2);
    });
    EXPECT_GT(novaChave, 0);
    // 10/01/2023 plus 30, 60 and 90 days gives 09/02, 11/03 and 10/04. The original 4471-1 is
    // listed too, to show that its date and value stay as they were.
    EXPECT_EQ(parcelas(QStringLiteral("NUMERO_TITULO LIKE '4471-%'")),
              (QStringList{"4471-1|27/01/2026|6400|D", "4471-2|09/02/2023|6400|D", "4471-3|11/03/2023|6400|D", "4471-4|10/04/2023|6400|D"}));
    for (const char* n : {"4471-2", "4471-4"})
        EXPECT_EQ(custos(QString::fromLatin1(n)), (QStringList{"3101/2560", "3102/3840"})) << n;
    // Supplier, company and species are copied from the title, and the creator is the user of the
    // session.
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_FORNECEDOR || '/' || CODIGO_EMPRESA || '/' || SEQUENCIAL_ESPECIE_TITULO || '/' || USUARIO_CRIACAO"
                                   "  FROM KORVEL_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = '4471-3'")),
              QStringLiteral("11/1/3/ANA.SOUZA"));
}

TEST_F(Parcelas, FixedDayKeepsTheMonthEndAndTheInvoicesRemainderGoesToTheLast)
{
    // Title 3 belongs to an invoice of 15000: after 6400 and two installments of 6400 the last
    // one takes what the invoice has left, and its cost rows are that value shared 60/40.
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 4 WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    // Any other title on note 4 would also use up the invoice's total, so the note is left to
    // title 3 alone.
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR <> 3 AND SEQUENCIAL_NOTA_ENTRADA = 4"));
    // With a total of 20000, the title and two installments take 3 * 6400 = 19200, which leaves
    // 800 for the last.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 20000 WHERE SEQUENCIAL_NOTA_ENTRADA = 4"));
    gera(3, [&](TF_GerarParcelasContasPagar* g, UiScript& script) {
        preenche(g, QStringLiteral("3"), 1, kDia31Jan2023);
        script.ExpectMessage(QStringLiteral("Confirma a criação das parcelas?"), mrYes);
        script.ExpectMessage(QStringLiteral("Parcelas geradas com sucesso !"), mrOk);
        QTest::mouseClick(g->B_OK, Qt::LeftButton);
        // After the series the caption shows the value of the last installment. The decimal sign
        // is replaced so that the check holds in any locale.
        EXPECT_EQ(g->Label7->Caption(), QStringLiteral("800.00").replace('.', QLocale().decimalPoint()));
    });
    // Each date is worked out from day 31 again, not from the shortened date before it: February
    // gives 28, but March returns to 31 and April gives 30.
    EXPECT_EQ(parcelas(QStringLiteral("NUMERO_TITULO LIKE '4471-%' AND SEQUENCIAL_TITULO_PAGAR <> 3")),
              (QStringList{"4471-2|28/02/2023|6400|D", "4471-3|31/03/2023|6400|D", "4471-4|30/04/2023|800|D"}));
    // 800 shared 40/60 gives 320 and 480.
    EXPECT_EQ(custos(QStringLiteral("4471-4")), (QStringList{"3101/320", "3102/480"}));
}

// The series would be 4471-2, 4471-3 and 4471-4, and the middle number is taken. The first number
// is free, so a check made one installment at a time would already have written it.
TEST_F(Parcelas, AnExistingNumberStopsTheSeriesBeforeAnyInstallmentIsWritten)
{
    // Company, supplier and species are those of title 3, because a number counts as taken only
    // together with them.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, VALOR, ORIGEM)"
                       " VALUES (9100, 1, 11, 3, '4471-3', 10, 'D')"));
    // Counted after the insert, so the blocking title is already included.
    const QString antes = valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR"));
    gera(3, [&](TF_GerarParcelasContasPagar* g, UiScript& script) {
        preenche(g, QStringLiteral("3"), 0, kDia10Jan2023);
        script.ExpectMessage(QStringLiteral("Confirma a criação das parcelas?"), mrYes);
        script.ExpectMessage(QStringLiteral("Já existe um título a pagar com este mesmo número, fornecedor, espécie e empresa!"), mrOk);
        // The handler stops after the message and does not finish, which RunHandler reports as
        // false.
        EXPECT_FALSE(RunHandler(g, [&] { g->B_OKClick(g->B_OK); }));
        // The key stays 0 when no installment was created; the form relies on it to remain on its
        // own title.
        EXPECT_EQ(g->v_new_sequencial, 0);
    }, [&](TF_Titulo_Pagar_Detalhe* d) {
        // Nothing was created: the form stays on the same title.
        EXPECT_EQ(d->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->AsInteger(), 3);
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR")), antes);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = '4471-2'")), QStringLiteral("0"));
}

TEST_F(Parcelas, RefusalsOfTheDialogAndTheButton)
{
    // Answering No to the confirmation writes nothing; an empty count is refused.
    gera(3, [&](TF_GerarParcelasContasPagar* g, UiScript& script) {
        // One dialog goes through three refusals. It stays open after each, so it can be filled in
        // again.
        preenche(g, QStringLiteral("2"), 2, kDia10Jan2023);
        script.ExpectMessage(QStringLiteral("Confirma a criação das parcelas?"), mrNo);
        QTest::mouseClick(g->B_OK, Qt::LeftButton);
        preenche(g, QString(), 2, kDia10Jan2023);
        // The confirmation comes before the checks, so an empty count is refused only after the
        // user has said yes.
        script.ExpectMessage(QStringLiteral("Confirma a criação das parcelas?"), mrYes);
        script.ExpectMessage(QStringLiteral("Digite a quantidade de parcelas !"), mrOk);
        QTest::mouseClick(g->B_OK, Qt::LeftButton);
        // A forecast needs its company and issue date.
        preenche(g, QStringLiteral("2"), 2, kDia10Jan2023);
        // Index 1 of cxRadioGroup1 chooses a forecast, which shows Panel2 with the local company
        // and the issue date. The company comes filled in and has to be emptied to cause the
        // refusal.
        g->cxRadioGroup1->SetItemIndex(1);
        EXPECT_TRUE(g->Panel2->Visible());
        EXPECT_EQ(g->EditEmpresaLocal->Text(), QStringLiteral("1"));
        g->EditEmpresaLocal->SetText(QString());
        script.ExpectMessage(QStringLiteral("Confirma a criação das parcelas?"), mrYes);
        script.ExpectMessage(QStringLiteral("É necessário informar a Empresa Local!"), mrOk);
        EXPECT_FALSE(RunHandler(g, [&] { g->B_OKClick(g->B_OK); }));
    });
    // The one title found is 4471-1 itself.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE '4471-%'")), QStringLiteral("1"));
    // Without a value only the message: no cost regeneration and no dialog.
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        // The field can be changed only in edit state. The change is not posted, so the button has
        // to look at the value on the form and not at the stored one.
        d->MainTable->Edit();
        d->MainTable->FieldByName(QStringLiteral("VALOR"))->Clear();
        script.ExpectMessage(QStringLiteral("Valor deve ser digitado !"), mrOk);
        QTest::mouseClick(d->b_parcela, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    });
}

// A forecast differs from the ordinary series in three ways: its origin is P, it takes the local
// company and issue date from the dialog, and it ignores what the invoice has left.
TEST_F(Parcelas, AForecastSeriesTakesTheChosenCompanyAndIssueDateAndTheTitlesValue)
{
    // Even on an invoice with a remainder, a forecast's installments keep the title's value.
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 4 WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    // The total is far above the titles' values, so a last installment that took the remainder
    // would stand out from 6400.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 90000 WHERE SEQUENCIAL_NOTA_ENTRADA = 4"));
    gera(3, [&](TF_GerarParcelasContasPagar* g, UiScript& script) {
        preenche(g, QStringLiteral("2"), 2, kDia10Jan2023);
        g->cxRadioGroup1->SetItemIndex(1);
        g->EditEmpresaLocal->SetText(QStringLiteral("2"));
        // The exit handler looks up the company and fills Label10. It is called by hand because
        // setting the text does not move the focus out of the box.
        g->EditEmpresaLocalExit(g->EditEmpresaLocal);
        EXPECT_FALSE(g->Label10->Caption().isEmpty());
        g->cxDateEdit2->SetDate(kDia10Jan2023 - 5);
        EXPECT_TRUE(SaveScreenshot(g, foto(QStringLiteral("payables_installments_forecast.png"))));
        script.ExpectMessage(QStringLiteral("Confirma a criação das parcelas?"), mrYes);
        script.ExpectMessage(QStringLiteral("Parcelas geradas com sucesso !"), mrOk);
        QTest::mouseClick(g->B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(parcelas(QStringLiteral("NUMERO_TITULO LIKE '4471-%' AND SEQUENCIAL_TITULO_PAGAR <> 3")),
              (QStringList{"4471-2|09/02/2023|6400|P", "4471-3|11/03/2023|6400|P"}));
    // DISTINCT folds the two installments into one row when they agree on company and date. The
    // date is the start date less five days.
    EXPECT_EQ(valor(QStringLiteral("SELECT DISTINCT CODIGO_EMPRESA_LOCAL || ' ' || TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY') FROM KORVEL_FIN.TITULO_PAGAR"
                                   " WHERE NUMERO_TITULO IN ('4471-2', '4471-3')")),
              QStringLiteral("2 05/01/2023"));
}

// F3 in the local company's box opens its search, as its button does; the chosen company and its
// name come back into the dialog.
TEST_F(Parcelas, F3InTheLocalCompanyOpensItsSearch)
{
    gera(3, [&](TF_GerarParcelasContasPagar* g, UiScript& script) {
        // The key goes to the focused widget, and there is one only while the window is active.
        g->activateWindow();
        (void)QTest::qWaitForWindowActive(g);
        g->cxRadioGroup1->SetItemIndex(1);
        ASSERT_TRUE(g->Panel2->Visible());
        g->EditEmpresaLocal->SetFocus();
        // The box is emptied so that the 2 found later can come only from the search, not from the
        // proposal.
        g->EditEmpresaLocal->SetText(QString());
        QApplication::processEvents();
        QStringList oferecidas;
        // The search is modal, so its callback does the choosing: it notes the codes offered,
        // moves to company 2 and closes with mrOk. The query's current record is what the dialog
        // takes back.
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal2"), [&](TForm* pesquisa) {
            auto* q = framework::F_PesquisaGlobal2->Query;
            for (q->First(); !q->Eof(); q->Next())
                oferecidas << q->Fields(0)->AsString();
            ASSERT_TRUE(q->Locate(QStringLiteral("Código Empresa"), Variant(2)));
            pesquisa->SetModalResult(mrOk);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        EXPECT_EQ(script.Pending(), 0) << "F3 opened the search";
        EXPECT_TRUE(oferecidas.contains(QStringLiteral("2"))) << oferecidas.join(',').toStdString();
        EXPECT_EQ(g->EditEmpresaLocal->Text(), QStringLiteral("2"));
        EXPECT_FALSE(g->Label10->Caption().isEmpty()) << "the company's name shown";
        // Another key opens nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        EXPECT_EQ(script.Pending(), 0);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Title CT-1 of 300 stands for the first of three installments of a contract of 1000. Two are
// created: CT-2 with 300 and CT-3 with 1000 - 300 - 300 = 400.
TEST_F(Parcelas, AContractSeriesCountsTheTitleAsTheFirstAndTheLastTakesTheDifference)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET VALOR = 300, ORIGEM = 'T', NUMERO_TITULO = 'CT-1' WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    // The cost rows from SetUp add up to 6400 and would no longer fit a title of 300.
    run(QStringLiteral("DELETE FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    // The steps of gera are written out here because the contract's flag and value must be set on
    // the list before the detail form is opened.
    abreLista();
    marca(true, true, true);
    lista->B_Pesquisa->Click();
    posiciona(3);
    lista->v_CadastroContrato = 1;
    lista->v_ValorContrato = 1000;
    UiScript script;
    // The outer expectation is met first; the inner one is added while the detail form is open,
    // just before the click that needs it.
    script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* form) {
        auto* d = static_cast<TF_Titulo_Pagar_Detalhe*>(form);
        script.ExpectModal(QStringLiteral("F_GerarParcelasContasPagar"), [&](TForm* f) {
            auto* g = static_cast<TF_GerarParcelasContasPagar*>(f);
            // 1000 / 300 proposed, shown as a whole count.
            EXPECT_EQ(g->Edit1->Text(), QStringLiteral("3"));
            EXPECT_TRUE(g->Label6->Visible());
            // A contract proposes mode 0, so both new installments fall on the start date itself.
            EXPECT_EQ(g->AdrockRadioGroup1->ItemIndex(), 0);
            preenche(g, QStringLiteral("3"), 0, kDia10Jan2023);
            script.ExpectMessage(QStringLiteral("Confirma a criação das parcelas?"), mrYes);
            script.ExpectMessage(QStringLiteral("Parcelas geradas com sucesso !"), mrOk);
            QTest::mouseClick(g->B_OK, Qt::LeftButton);
            g->Close();
        });
        // The form closes itself after a contract series.
        QTest::mouseClick(d->b_parcela, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    // The origin T is carried over from the title, unlike the P of a forecast.
    EXPECT_EQ(parcelas(QStringLiteral("NUMERO_TITULO LIKE 'CT-%' AND SEQUENCIAL_TITULO_PAGAR <> 3")),
              (QStringList{"CT-2|10/01/2023|300|T", "CT-3|10/01/2023|400|T"}));
}

} // namespace
