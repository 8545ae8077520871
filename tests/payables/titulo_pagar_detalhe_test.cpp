// The payable detail form opened from the list on each demo title: the record state it opens in
// and the controls it leaves editable.
#include "payables_fixture.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

// Drives the detail form through the list's own change button rather than creating it directly, so
// a case covers the path from the list's current row to the shown form. The list window lives in
// lista and outlasts a single opening.
class Detalhe : public korvel::test::PayablesFixture {
protected:
    // Opens the title with the change button; the callback looks at the shown form.
    void abre(int chave, const std::function<void(TF_Titulo_Pagar_Detalhe*)>& olha)
    {
        // The list is opened, ticked and searched just once and then reused, so a test may call
        // abre for several titles in a row. A test that needs other parameters or rows must change
        // them before its first call, or free the list and set lista to nullptr.
        if (!lista) {
            abreLista();
            marca(true, true, true);
            lista->B_Pesquisa->Click();
        }
        posiciona(chave);
        UiScript script;
        // The expectation is queued before the click that shows the form, because the callback has
        // to run while the form is open.
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* form) {
            auto* d = static_cast<TF_Titulo_Pagar_Detalhe*>(form);
            olha(d);
            // The edit is dropped before leaving, so the exit button finds no pending change, and
            // the dataset shared with the list goes back to browsing before the next title is
            // positioned.
            d->MainTable->Cancel();
            QTest::mouseClick(d->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
        // Without this check a form that failed to open would pass unnoticed, since none of the
        // expectations in the callback would have run.
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
    // Looks the button up by its origin code instead of a fixed position, because positions move:
    // "O" is item 5 without the academic item and 6 with it.
    static bool item(TF_Titulo_Pagar_Detalhe* d, const char* codigo)
    {
        return d->RG_Origem->Buttons(d->IndiceOrigem(QString::fromLatin1(codigo)))->isEnabled();
    }
};

TEST_F(Detalhe, EachTitleOpensInTheStateItsApprovalAllows)
{
    // One row holds what a title must show on opening: the dataset state, the form's
    // AtivaOuDesativa flag, and then one flag for each control checked below. For payroll title 6
    // the state is dsEdit, yet only obsPagFor is true among the controls, so state and editability
    // have to be checked apart.
    struct Caso {
        int chave;
        TDataSetState estado;
        bool ativa;
        bool valor, numero, moeda, especie, vencimento, obsPagFor, obs;
    };
    // Company 1 keeps approved and endorsed titles from being changed; company 2 allows it.
    const Caso casos[] = {
        {2, dsEdit, true, true, true, true, true, true, true, true},        // pending other expense
        {3, dsBrowse, false, false, false, false, false, false, false, false}, // endorsed, company 1
        {4, dsBrowse, false, false, false, false, false, false, false, false}, // approved and settled
        {5, dsEdit, true, true, true, true, true, true, true, true},        // approved forecast, company 2
        {6, dsEdit, true, false, false, false, false, false, true, false},   // payroll
    };
    for (const Caso& c : casos) {
        // Names the title in a failure, since the same expectations run for five of them.
        SCOPED_TRACE(c.chave);
        abre(c.chave, [&](TF_Titulo_Pagar_Detalhe* d) {
            // The form works on the list's own query, not a copy. A state left behind by one
            // opening would therefore be seen by the next.
            EXPECT_EQ(d->MainTable, lista->Q_TituloPagar);
            EXPECT_EQ(d->MainTable->State(), c.estado);
            EXPECT_EQ(d->AtivaOuDesativa, c.ativa);
            EXPECT_EQ(d->DBEdit7->Enabled(), c.valor);
            EXPECT_EQ(d->DBEdit1->Enabled(), c.numero);
            EXPECT_EQ(d->DBEdit4->Enabled(), c.moeda);
            EXPECT_EQ(d->DBEdit15->Enabled(), c.especie);
            EXPECT_EQ(d->DBDateEdit3->Enabled(), c.vencimento);
            // A memo can be closed in two ways, disabled or read-only, so it counts as editable
            // only when neither holds.
            EXPECT_EQ(!d->edmObservacaoPagEletronico->ReadOnly() && d->edmObservacaoPagEletronico->Enabled(), c.obsPagFor);
            EXPECT_EQ(!d->edmObservacao->ReadOnly() && d->edmObservacao->Enabled(), c.obs);
            // The colour must follow the enabled state: window colour for an open field, button
            // face for a locked one.
            EXPECT_EQ(d->DBEdit7->Color(), c.valor ? clWindow() : clBtnFace());
            // "Conversão" is never offered; "Folha Pagamento" not while editing.
            EXPECT_FALSE(item(d, "O"));
            // Checked only in the edit state; for the browsed titles 3 and 4 nothing is asserted
            // about this item.
            if (c.estado == dsEdit) {
                EXPECT_FALSE(item(d, "L"));
            }
            EXPECT_FALSE(item(d, "A"));
            if (c.chave == 2) {
                EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_detail_edit.png"))));
            }
            if (c.chave == 4) {
                // A settled title is frozen but can still be printed, whereas the pending title 2
                // has this button disabled in the next test.
                EXPECT_TRUE(d->b_imprimir->Enabled());
                EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_detail_settled.png"))));
            }
        });
    }
}

TEST_F(Detalhe, PaymentsLockTheCurrencyAndTheApprovalTabFollowsTheParameters)
{
    // Company 2 allows changing approved titles: the settled title opens for change, currency locked.
    run("UPDATE KORVEL_FIN.TITULO_PAGAR SET CODIGO_EMPRESA = 2, CODIGO_EMPRESA_LOCAL = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 4");
    // The row was moved to company 2 before this first call, so the list's search already reads it
    // there. In company 1 the same title opens in browse state.
    abre(4, [](TF_Titulo_Pagar_Detalhe* d) {
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        // The edit state alone does not open the currency: title 5 is also edited under company 2
        // and has this field enabled. The index button is locked together with it.
        EXPECT_FALSE(d->DBEdit4->Enabled());
        EXPECT_EQ(d->DBEdit4->Color(), clBtnFace());
        EXPECT_FALSE(d->b_indice->Enabled());
        // Company 2 counts one approval level: no approval history tab.
        EXPECT_FALSE(d->TabSheetAprovacao->TabVisible());
    });
    // Title 2 is the counter-case, with its currency open, its approval tab shown and printing not
    // offered.
    abre(2, [](TF_Titulo_Pagar_Detalhe* d) {
        EXPECT_TRUE(d->DBEdit4->Enabled());
        EXPECT_TRUE(d->TabSheetAprovacao->TabVisible());
        EXPECT_FALSE(d->b_imprimir->Enabled());
    });
}

TEST_F(Detalhe, WithoutPaymentApprovalTheDocumentFieldsFollowOnlyTheEditState)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET APROVACAO_PAGAMENTO = 0");
    run("UPDATE KORVEL_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 1");
    // Title 3 opens in browse state with all the checked fields locked under the fixture's usual
    // settings. With the two settings above changed it must open for edit with its value field
    // enabled.
    abre(3, [](TF_Titulo_Pagar_Detalhe* d) {
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        EXPECT_TRUE(d->DBEdit7->Enabled());
        EXPECT_TRUE(d->AdrockDBCalcEdit4->Enabled());
    });
}

TEST_F(Detalhe, ATaxTitleAndATitleOfAClosedInvoiceAreFrozen)
{
    // The two reasons for freezing a title share most expectations: true stands for a closed
    // invoice, false for a title linked to an incoming tax record.
    struct Caso { bool fechada; };
    // The closed invoice goes first because the other case updates title 2 and nothing in the loop
    // undoes that. In the reverse order both reasons would apply at once.
    for (const Caso c : {Caso{true}, Caso{false}}) {
        SCOPED_TRACE(c.fechada);
        if (!c.fechada)
            run("UPDATE KORVEL_FIN.TITULO_PAGAR SET SEQUENCIAL_TRIBUTACAO_ENTRADA = 3 WHERE SEQUENCIAL_TITULO_PAGAR = 2");
        abreLista();
        marca(true, true, true);
        lista->B_Pesquisa->Click();
        // The flag is set on the detail form the list already holds, before it is shown. That is
        // why the list is opened here: abre then finds lista set and goes straight to the title.
        lista->F_Detalhe->v_nota_entrada_fechado = c.fechada;
        abre(2, [&](TF_Titulo_Pagar_Detalhe* d) {
            // Either way of locking is accepted, disabled or read-only.
            EXPECT_FALSE(d->DBEdit7->Enabled() && !d->DBEdit7->ReadOnly());
            // These two buttons stay usable for both reasons, while the three below them are off
            // for both.
            EXPECT_TRUE(d->b_modifica->Enabled());
            EXPECT_TRUE(d->SpeedButton2->Enabled());
            EXPECT_FALSE(d->b_adiciona->Enabled());
            EXPECT_FALSE(d->b_exclui->Enabled());
            EXPECT_FALSE(d->b_parcela->Enabled());
            // From here on the two reasons part. The tax title keeps this button, the occurrence
            // button and the note open; the closed invoice locks them.
            EXPECT_EQ(d->SpeedButton3->Enabled(), !c.fechada);
            EXPECT_EQ(d->b_add_ocorrencia->Enabled(), !c.fechada);
            EXPECT_EQ(d->edmObservacao->Enabled() && !d->edmObservacao->ReadOnly(), !c.fechada);
        });
        // The next turn needs a new list with a new detail form, which does not carry over the
        // flag set above.
        lista->Free();
        lista = nullptr;
    }
}

TEST_F(Detalhe, OriginLayoutWithTheAcademicItem)
{
    // The expected captions are compared as a whole list, so their order counts as much as their
    // presence.
    struct Caso { int academico; QStringList itens; };
    const Caso casos[] = {
        {0, {"Notas de Entradas", "Contratos", "Adiantamento", "Outras Despesas", "Previsões", "Conversão", "Folha Pagamento"}},
        {1, {"Notas de Entradas", "Contratos", "Adiantamento", "Outras Despesas", "Previsões", "Acadêmico", "Conversão", "Folha Pagamento"}},
    };
    for (const Caso& c : casos) {
        // The setting is changed before the list opens, and the list is freed after each turn, so
        // the origin group is built anew under each value.
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET UTILIZA_ACADEMICO = %1").arg(c.academico));
        abreLista();
        // The items are read from the detail form without showing it; they are in place once the
        // list has opened.
        EXPECT_EQ(lista->F_Detalhe->RG_Origem->Items(), c.itens);
        // Counting from 0, "Conversão" is item 5 in the short layout, and the academic item placed
        // before it pushes it to 6.
        EXPECT_EQ(lista->F_Detalhe->IndiceOrigem(QStringLiteral("O")), c.academico ? 6 : 5);
        lista->Free();
        lista = nullptr;
    }
}

TEST_F(Detalhe, AChequeRequestIsAnnouncedAndTheFormOpensAllTheSame)
{
    run("UPDATE KORVEL_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 1 WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    abreLista();
    marca(true, true, true);
    lista->B_Pesquisa->Click();
    posiciona(2);
    // The test clicks the button itself because abre keeps its script to itself and leaves no way
    // to queue the extra message.
    UiScript script;
    bool aberto = false;
    script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* form) {
        aberto = true;
        auto* d = static_cast<TF_Titulo_Pagar_Detalhe*>(form);
        d->MainTable->Cancel();
        QTest::mouseClick(d->B_Sair, Qt::LeftButton);
    });
    // The notice comes while the form prepares its show.
    script.ExpectMessage(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"), mrOk);
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(script.Pending(), 0);
}

} // namespace

namespace {

using Gravacao = korvel::test::PayablesFixture;

// Follows one change from the form to the database: fields are set on the dataset, the save button
// is clicked, and both the title's row and the audit row are read back with separate queries.
TEST_F(Gravacao, ChangingATitleWritesItsRowAndTheAuditRowTogether)
{
    // The three columns are emptied in the table beforehand, so the save meets real nulls in
    // fields the test does not touch.
    run("UPDATE KORVEL_FIN.TITULO_PAGAR SET NUMERO_TITULO_BANCO = NULL, MULTA = NULL, DESPESAS = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    abreLista();
    marca(true, true, true);
    lista->B_Pesquisa->Click();
    posiciona(2);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* form) {
        auto* d = static_cast<TF_Titulo_Pagar_Detalhe*>(form);
        ASSERT_EQ(d->MainTable->State(), dsEdit);
        d->MainTable->FieldByName(QStringLiteral("VALOR"))->SetValue(Variant(1900.55));
        d->MainTable->FieldByName(QStringLiteral("DESC_TIPO_DESCONTO"))->SetAsString(QStringLiteral("$"));
        // No exit click follows: a save that succeeds closes the form by itself, and the click on
        // the list's button returns.
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const auto linha = Rows(QStringLiteral("SELECT VALOR, NUMERO_TITULO_BANCO, MULTA, DESPESAS, TIPO_DESCONTO, DESCONTO FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2"));
    // Stops the test here if the row is missing, since linha[0] is read next.
    ASSERT_EQ(linha.size(), 1u);
    // Null charges are stored as 0, a null bank number as "."; the discount type follows its symbol.
    EXPECT_EQ(linha[0], (std::vector<QString>{"1900,55", ".", "0", "0", "V", "0"}));
    // The audit text carries the title as it was before the change: 1.830,40, not the 1.900,55
    // just saved.
    EXPECT_EQ(valor("SELECT ACTION || ': ' || OBSERVACAO FROM KORVEL.LOG_KORVEL WHERE FORM = 'F_Titulo_Pagar'"),
              QStringLiteral("Alteração: Chave: 2; Emissao: 26/12/2025; Vencimento: 10/01/2026; Valor: 1.830,40; Baixa: ; Valor Pago: 0,00; Local de cobrança: 1"));
}

TEST_F(Gravacao, ARefusedSaveKeepsTheFormOpenAndWritesNothing)
{
    abreLista();
    marca(true, true, true);
    lista->B_Pesquisa->Click();
    posiciona(2);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* form) {
        auto* d = static_cast<TF_Titulo_Pagar_Detalhe*>(form);
        // A discount of 3 is set with no limit date for it, which the save must refuse with the
        // message queued below.
        d->MainTable->FieldByName(QStringLiteral("DESCONTO"))->SetValue(Variant(3));
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
        // These checks run after the refused click and before the test leaves the form. The
        // dataset must still be in edit so the clerk can correct the entry.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        d->MainTable->Cancel();
        QTest::mouseClick(d->B_Sair, Qt::LeftButton);
    });
    script.ExpectMessage(QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto"), mrOk);
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(valor("SELECT DESCONTO FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2"), QStringLiteral("0"));
    // The count covers the whole audit table, so opening, searching and cancelling must not log
    // anything either.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL"), QStringLiteral("0"));
}

} // namespace

namespace {

using NovoTitulo = korvel::test::PayablesFixture;

TEST_F(NovoTitulo, ANewTitleFromTheListIsInsertedWithItsDefaultsAndConversions)
{
    abreLista();
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* form) {
        auto* d = static_cast<TF_Titulo_Pagar_Detalhe*>(form);
        TQuery* t = d->MainTable;
        // The new button opens the same form as the change button, but with the shared dataset in
        // insert state. No search is needed first.
        ASSERT_EQ(t->State(), dsInsert);
        EXPECT_TRUE(d->DBEdit20->Enabled());
        EXPECT_TRUE(d->DBEdit2->Enabled());
        EXPECT_TRUE(d->b_parcela->Enabled());
        t->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(Variant(13));
        t->FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))->SetAsString(QStringLiteral("Química Bandeirantes Indústria e Comércio Ltda"));
        t->FieldByName(QStringLiteral("NUMERO_TITULO"))->SetAsString(QStringLiteral("NF-7781"));
        // The whole part of the number counts days and the fraction is the time of day: 30.7 is
        // thirty days and 16:48 hours. The saved due date must read 00:00, which shows that the
        // fraction was cut.
        t->FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"))->SetAsDateTime(korvel::test::kHojeTitulos + 30.7);
        t->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->SetAsDateTime(korvel::test::kHojeTitulos + 30.7);
        t->FieldByName(QStringLiteral("VALOR"))->SetValue(Variant(780.15));
        // Both fields are emptied on purpose, because the save treats the two nulls differently.
        t->FieldByName(QStringLiteral("MULTA"))->Clear();
        t->FieldByName(QStringLiteral("DESCONTO"))->Clear();
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The row is found by its title number, as the test does not know the key it was given. NVL
    // spells a null discount as 'nulo', so it cannot be mistaken for a stored 0.
    const auto linha = Rows(QStringLiteral(
        "SELECT CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, NUMERO_TITULO_BANCO, MULTA, NVL(TO_CHAR(DESCONTO), 'nulo'),"
        "       VALOR_DOCUMENTO, TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY HH24:MI'), USUARIO_CRIACAO, MODALIDADE_PAGAMENTO"
        "  FROM KORVEL_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'NF-7781'"));
    ASSERT_EQ(linha.size(), 1u);
    // A null fine is stored as 0 while a null discount stays null; dates lose their time.
    EXPECT_EQ(linha[0], (std::vector<QString>{"1", "1", "3", "D", ".", "0", "nulo", "0", "14/02/2026 00:00", "ANA.SOUZA", "00"}));
}

} // namespace

namespace {

using OrigemDetalhe = korvel::test::PayablesFixture;

TEST_F(OrigemDetalhe, ConversionTitlesLockTheOriginAndContractTitlesHaveNoNew)
{
    // An esquerdaGrava of -1 means that button positions are not checked for that origin, since 0
    // is itself a valid position.
    struct Caso { const char* origem; bool grupo; bool novo; int esquerdaGrava; };
    const Caso casos[] = {{"O", false, true, -1}, {"T", true, false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origem);
        run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET ORIGEM = '%1' WHERE SEQUENCIAL_TITULO_PAGAR = 2").arg(QString::fromLatin1(c.origem)));
        abreLista();
        marca(true, true, true);
        lista->B_Pesquisa->Click();
        posiciona(2);
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* form) {
            auto* d = static_cast<TF_Titulo_Pagar_Detalhe*>(form);
            EXPECT_EQ(d->RG_Origem->Enabled(), c.grupo);
            EXPECT_EQ(d->B_Novo->Visible(), c.novo);
            EXPECT_EQ(d->Novo1->Visible(), c.novo);
            // With the new button hidden, the save button takes the left edge and b_parcela sits
            // at 160, so the bar shows no gap at its start.
            if (c.esquerdaGrava >= 0) {
                EXPECT_EQ(d->B_Grava->Left(), c.esquerdaGrava);
                EXPECT_EQ(d->b_parcela->Left(), 160);
            }
            d->MainTable->Cancel();
            QTest::mouseClick(d->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        lista->Free();
        lista = nullptr;
    }
}

} // namespace
