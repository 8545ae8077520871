// The bank register: a new bank with its defaults, its cheque positions and first remittance;
// the identity of a bank with homologated boletos; statement texts and financial products.
#include "payables_fixture.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "payables/U_Banco.h"
#include "platform/data/database.h"
#include "platform/ui/dispatch.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

// Each test starts with the bank list open and drives the forms as a user would. Dialogs are
// announced to the script before the click that opens them, because that click does not return
// until the dialog has closed.
class Banco : public korvel::test::PayablesFixture {
protected:
    void SetUp() override
    {
        PayablesFixture::SetUp();
        bancos = ui::CreateForm<TF_Banco>(nullptr);
        // The form is created here by the test, so the global pointer to it is set by hand.
        F_Banco = bancos;
        korvel::test::showActive(bancos);
    }
    void TearDown() override
    {
        // The list goes before the base fixture is torn down, the reverse of the order in SetUp.
        bancos->Free();
        PayablesFixture::TearDown();
    }
    // Types into a field and leaves it. Clearing the active control takes the focus away, which
    // sets off the field's checks on leaving; RunHandler makes an exception raised there end up
    // where a real handler's would, not in the test body.
    static void digita(TForm* f, TDBEdit* e, const QString& texto)
    {
        e->SetFocus();
        e->SetText(texto);
        RunHandler(f, [&] { f->SetActiveControl(nullptr); });
    }
    // The column text is put into the SELECT as it stands, so it may also be an expression such as
    // LINHA_VALOR || '/' || COLUNA_VALOR. The value comes from the table, not from the form's
    // dataset.
    QString banco(int codigo, const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_FIN.BANCO WHERE CODIGO_BANCO = %2").arg(QString::fromLatin1(coluna)).arg(codigo));
    }
    // Opens the bank on the detail form; the callback works it and closes it.
    void abre(int codigo, const std::function<void(TF_Banco_Detalhe*)>& trabalha)
    {
        // A failed ASSERT only leaves this helper; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(bancos->Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), Variant(qint64(codigo))));
        // The callback is held by reference, which works because the dialog is worked through
        // during the click below, before this method returns.
        script.ExpectModal(QStringLiteral("F_Banco_Detalhe"), [&](TForm* f) { trabalha(static_cast<TF_Banco_Detalhe*>(f)); });
        QTest::mouseClick(bancos->B_Altera, Qt::LeftButton);
    }
    TF_Banco* bancos = nullptr;
    // Holds the dialogs still to come. Tests end by checking that Pending() is 0, since a dialog
    // that never opened would otherwise also skip the expectations inside its callback unnoticed.
    UiScript script;
};

TEST_F(Banco, ANewBankIsRegisteredWithItsDefaultsAndChequeLayout)
{
    // This whole body runs later, inside the click on B_Novo further down; here it is only
    // registered.
    script.ExpectModal(QStringLiteral("F_Banco_Detalhe"), [&](TForm* f) {
        auto* d = static_cast<TF_Banco_Detalhe*>(f);
        EXPECT_EQ(d->PageControl1->ActivePage(), d->tsExtratoBancario) << "the first time on the statement page";
        EXPECT_FALSE(d->DBEdit1->ReadOnly()) << "a new bank is never locked";
        // The code of an existing bank brings its name; a free code empties it.
        digita(d, d->DBEdit1, QStringLiteral("341"));
        EXPECT_EQ(d->MainTable->FieldByName("NOME")->AsString(), "Itaú Unibanco");
        // 623 belongs to no bank yet, so the name fetched for 341 must disappear instead of
        // staying with the wrong code.
        digita(d, d->DBEdit1, QStringLiteral("623"));
        EXPECT_EQ(d->MainTable->FieldByName("NOME")->AsString(), "");
        digita(d, d->DBEdit2, QStringLiteral("Banco Pan"));
        // Leaving the unchanged code again keeps the name just typed.
        digita(d, d->DBEdit1, QStringLiteral("623"));
        // Had leaving the field looked the code up again, it would have emptied the name, as it
        // did the first time 623 was entered.
        EXPECT_EQ(d->MainTable->FieldByName("NOME")->AsString(), "Banco Pan");
        d->MainTable->FieldByName("REMESSA_PAGAMENTO_ELETRONICO")->SetAsString(QStringLiteral("pagfor_pan"));
        // Deliberately below the lowest number allowed; the saved row is checked for 1 further
        // down.
        d->MainTable->FieldByName("NUMERO_INICIAL_REMESSA_PAGFOR")->SetAsInteger(0);
        // ISPB: digits only, eight at most.
        d->PageControl1->SetActivePage(d->tsPagamentoEletronico);
        d->edtCodigoISPB->SetFocus();
        // Sent key by key, so that each character passes the field's own filter. From 58a160789012
        // the letter is dropped, giving 58160789012, and the first eight digits remain: 58160789.
        QTest::keyClicks(d->edtCodigoISPB, QStringLiteral("58a160789012"));
        RunHandler(d, [&] { d->SetActiveControl(nullptr); });
        EXPECT_EQ(d->MainTable->FieldByName("CODIGO_ISPB")->AsString(), "58160789");
        // Each cheque item's window edits its line and column in the bank record.
        d->PageControl1->SetActivePage(d->tsCheque);
        // A button of the cheque page, the object name of the window it opens, and the position to
        // enter there.
        struct Item {
            TSpeedButton* botao;
            const char* janela;
            int linha, coluna;
        };
        // No two windows get the same pair, so a position stored under another item's columns
        // shows up in the checks after saving.
        const Item itens[] = {{d->B_Valor, "F_Detalhe_Banco_Cheque_Valores", 2, 58},
                              {d->B_Extenso1, "F_Detalhe_Banco_Cheque_Extenso", 4, 14},
                              {d->B_Nominal, "F_Detalhe_Banco_Cheque_Nominal", 7, 8},
                              {d->B_Ano, "F_Detalhe_Banco_Cheque_Ano", 9, 70}};
        for (const Item& i : itens) {
            // Announced one at a time, right before its own click. The lambda refers to the loop's
            // item, which is still the current one while the window is open.
            script.ExpectModal(QString::fromLatin1(i.janela), [&](TForm* j) {
                // The four windows have different names but are worked through one common class.
                auto* c = static_cast<TF_Detalhe_Banco_Cheque*>(j);
                c->edtLinha->SetFocus();
                c->edtLinha->SetText(QString::number(i.linha));
                c->edtColuna->SetFocus();
                c->edtColuna->SetText(QString::number(i.coluna));
                // Not every window has this box, so it may be null. Where it exists, it must
                // already offer four digits for the year, the 4 that is later found in
                // ANO_QUANTIDADE_CASAS.
                if (c->cbQuantidadeCasas) {
                    EXPECT_EQ(c->cbQuantidadeCasas->Text(), "4 - AAAA");
                }
                QTest::mouseClick(c->B_Sair, Qt::LeftButton);
            });
            QTest::mouseClick(i.botao, Qt::LeftButton);
        }
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_bank_cheque.png"))));
        // The windows only changed the bank record held by this form; this click writes it,
        // together with the name, the ISPB code and the remittance number.
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(bancos->B_Novo, Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(banco(623, "NOME"), "Banco Pan");
    // The test entered no layout, year digits, due-date text or correspondent flag, so these
    // columns show what a new bank gets without the user's help.
    EXPECT_EQ(banco(623, "LEIAUTE_PAGFOR"), "CNAB 240");
    EXPECT_EQ(banco(623, "NUMERO_INICIAL_REMESSA_PAGFOR"), "1") << "never below 1";
    EXPECT_EQ(banco(623, "ANO_QUANTIDADE_CASAS"), "4");
    EXPECT_EQ(banco(623, "DESCRICAO_VENCIMENTO"), "BOM PARA ");
    EXPECT_EQ(banco(623, "BANCO_CORRESPONDENTE"), "0");
    EXPECT_EQ(banco(623, "CODIGO_ISPB"), "58160789");
    EXPECT_EQ(banco(623, "LINHA_VALOR || '/' || COLUNA_VALOR"), "2/58");
    EXPECT_EQ(banco(623, "LINHA_EXTENSO1 || '/' || COLUNA_EXTENSO1"), "4/14");
    EXPECT_EQ(banco(623, "LINHA_NOMINAL || '/' || COLUNA_NOMINAL"), "7/8");
    EXPECT_EQ(banco(623, "LINHA_ANO || '/' || COLUNA_ANO"), "9/70");
    // None of these three was entered. They have to be stored as 0, and a null would not read as 0
    // here.
    EXPECT_EQ(banco(623, "LINHA_DATA || '/' || COLUNA_EXTENSO2 || '/' || QUANTIDADE_CHEQUES"), "0/0/0");
}

// Homologation locks code, name and the correspondent box together, whether the bank has the
// homologated account itself or is only linked to it as correspondent. Bank 341 has neither tie
// and stays open to change.
TEST_F(Banco, ABankWithHomologatedBoletosKeepsItsIdentity)
{
    struct Caso {
        int codigo;
        bool travado;
    };
    // 237 has a homologated account; 1 is the correspondent of one once it is linked below.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, SEQ_CONTA_CORRESPONDENTE) VALUES (903, 1, 902)"));
    // The homologation hangs on account 903, which names 902 as its correspondent account. Both
    // rows must be in place before the banks are opened, as the lock is checked on the opened
    // form.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE) VALUES (903, 1, 903)"));
    const Caso casos[] = {{237, true}, {1, true}, {341, false}};
    for (const Caso& c : casos) {
        // Adds the bank's code to any failure message, since the three rounds share the same
        // lines.
        SCOPED_TRACE(c.codigo);
        abre(c.codigo, [&](TF_Banco_Detalhe* d) {
            EXPECT_EQ(d->DBEdit1->ReadOnly(), c.travado);
            EXPECT_EQ(d->DBEdit2->ReadOnly(), c.travado);
            // The opposite sense of the two checks above: a locked bank has read-only edits but a
            // disabled box.
            EXPECT_EQ(d->cbBancoCorrespondente->Enabled(), !c.travado);
            // Drops any change pending on the record before the form is left, so that looking at a
            // bank does not alter it.
            d->MainTable->Cancel();
            QTest::mouseClick(d->B_Sair, Qt::LeftButton);
        });
    }
    EXPECT_EQ(script.Pending(), 0);
}

// Works on bank 237 in one visit: a statement text is added, then product 3 is linked and product
// 2 unlinked. The tables are read once the form has closed.
TEST_F(Banco, StatementTextsAndFinancialProductsOfABank)
{
    abre(237, [&](TF_Banco_Detalhe* d) {
        EXPECT_EQ(d->Q_HistConcBanco->RecordCount(), 2);
        // A statement text with a credit history of a debit species cannot leave the field.
        script.ExpectModal(QStringLiteral("F_Banco_Detalhe_Extrato_Bancario"), [&](TForm* f) {
            auto* h = static_cast<TF_Banco_Detalhe_Extrato_Bancario*>(f);
            // Both values are there before the user types anything: a new text updates the
            // statement and belongs to the bank it was opened from.
            EXPECT_EQ(h->MainTable->FieldByName("ATUALIZA_EXTRATO")->AsString(), "1");
            EXPECT_EQ(h->MainTable->FieldByName("CODIGO_BANCO")->AsString(), "237");
            h->DBEdit2->SetFocus();
            h->DBEdit2->SetText(QStringLiteral("20"));
            // Announced before the focus leaves the field, because the message comes up during
            // that step. History 20 is refused as a credit, while 10 passes and brings its
            // description.
            script.ExpectMessage(QStringLiteral("Histórico Bancário não é do tipo 'Crédito'."), mrOk);
            RunHandler(h, [&] { h->SetActiveControl(nullptr); });
            h->DBEdit2->SetText(QStringLiteral("10"));
            RunHandler(h, [&] { h->SetActiveControl(nullptr); });
            EXPECT_EQ(h->MainTable->FieldByName("DESC_HIST_CRE")->AsString(), "Depósito em conta");
            // The text is required.
            script.ExpectMessage(QStringLiteral("Campo descrição precisa ser preenchido."), mrOk);
            // The first attempt is stopped by the missing text and the window stays open; with
            // HISTORICO_CORRESPONDENTE filled, the second click saves and closes it.
            QTest::mouseClick(h->B_Grava, Qt::LeftButton);
            h->MainTable->FieldByName("HISTORICO_CORRESPONDENTE")->SetAsString(QStringLiteral("DEPOSITO"));
            QTest::mouseClick(h->B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(d->B_AdicionaHistorico, Qt::LeftButton);
        // Two before, three now: the form's own list was refreshed after the window closed.
        EXPECT_EQ(d->Q_HistConcBanco->RecordCount(), 3);
        // Only the products not linked yet are offered; the link is written at once.
        QStringList oferecidos;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            // The walk leaves the query at its end, so the wanted product has to be located
            // afterwards, before OK is clicked.
            for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                oferecidos << p->Query->FieldByName(QStringLiteral("Código"))->AsString();
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Código"), Variant(qint64(3))));
            QTest::mouseClick(p->B_OK, Qt::LeftButton);
        });
        QTest::mouseClick(d->B_AdicionaProduto, Qt::LeftButton);
        // The codes are sorted because the test is about which products are offered, not their
        // order. Product 2 is missing as it is already linked.
        oferecidos.sort();
        EXPECT_EQ(oferecidos, (QStringList{"1", "3"}));
        ASSERT_TRUE(d->Q_ProdutoFinanceiro->Locate(QStringLiteral("ID_PRODUTO_FINANCEIRO"), Variant(qint64(2))));
        script.ExpectMessage(QStringLiteral("Deseja excluir o registro ?"), mrYes);
        QTest::mouseClick(d->B_ExcluiProduto, Qt::LeftButton);
        // Cancelling the bank record must not take back the product changes, which were written at
        // once; the count at the end relies on that.
        d->MainTable->Cancel();
        QTest::mouseClick(d->B_Sair, Qt::LeftButton);
    });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // DEPOSITO and history 10 are the values entered above, so this row is the text just added.
    EXPECT_EQ(valor(QStringLiteral("SELECT HISTORICO_CORRESPONDENTE || '/' || CODIGO_HISTORICO_BANCARIO FROM KORVEL_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE ID_HISTOR_CONCILIACAO_EXTRATO = 10")),
              "DEPOSITO/10");
    // The bank began with product 2, gained 3 and lost 2. One link remains and its highest product
    // is 3, hence 1/3.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) || '/' || MAX(ID_PRODUTO_FINANCEIRO) FROM KORVEL_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 237")),
              "1/3");
}

// A financial product added or removed is written at once and committed alone: other work the
// session holds is neither committed with it nor does its undo take the product's change away.
TEST_F(Banco, AFinancialProductCommitsOnlyItsOwnLink)
{
    // Read before anything is touched: this is the name each rollback has to bring back.
    const QString empresa = valor(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"));
    // Stands for the other work of the session: an update through the same named connection, left
    // uncommitted on purpose.
    auto pendente = [] {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET RAZAO_SOCIAL = 'Pendente' WHERE CODIGO_EMPRESA = 1"));
        q.ExecSQL();
    };
    TDatabase* conexao = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    abre(237, [&](TF_Banco_Detalhe* d) {
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm*) {
            // The bank has been saved by now; the session takes up other work.
            pendente();
            auto* p = framework::F_PesquisaGlobal5;
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Código"), Variant(qint64(3))));
            QTest::mouseClick(p->B_OK, Qt::LeftButton);
        });
        QTest::mouseClick(d->B_AdicionaProduto, Qt::LeftButton);
        // Had adding the product committed the whole session, the rollback would come too late and
        // the company would still be called Pendente.
        conexao->Rollback();
        EXPECT_EQ(valor(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1")), empresa) << "added";
        // The rollback took the first update away, so the removal needs a fresh one to be tested
        // against.
        pendente();
        ASSERT_TRUE(d->Q_ProdutoFinanceiro->Locate(QStringLiteral("ID_PRODUTO_FINANCEIRO"), Variant(qint64(2))));
        script.ExpectMessage(QStringLiteral("Deseja excluir o registro ?"), mrYes);
        QTest::mouseClick(d->B_ExcluiProduto, Qt::LeftButton);
        // The same proof for the removal, this time with the confirmation message answered by
        // mrYes in between.
        conexao->Rollback();
        EXPECT_EQ(valor(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1")), empresa) << "removed";
        d->MainTable->Cancel();
        QTest::mouseClick(d->B_Sair, Qt::LeftButton);
    });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The other half of the rule: both product changes outlived the two rollbacks. Had they been
    // undone too, product 2 would still be linked and 3 would not.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) || '/' || MAX(ID_PRODUTO_FINANCEIRO) FROM KORVEL_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 237")),
              "1/3");
}

} // namespace
