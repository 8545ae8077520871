// The orders an invoice fulfils, the sales-order invoices it is split over, its related documents,
// and what a switch of the detail form's tabs does, worked as a clerk does on the demo database.
#include "nota_demo_fixture.h"
#include "test_support.h"
#include "ui_test_support.h"

#include "database/database.h"
#include "platform/oracle/engine.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"

#include <QDir>

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace ordens_abas {

constexpr TDateTime kHoje = 46037;  // 2026-01-15

using Linhas = std::vector<std::vector<QString>>;

// Each test starts from the same seed, invoice 901 and order 2026/77, and adds its own settings
// and links with run before naNota hands it the detail form. The first lambda given to naNota
// works the form; the second, where there is one, queues the dialogs and messages that work will
// raise. Database checks come after naNota returns. The amounts expected further down (60, 720,
// 1300) derive from these seeds, so a changed seed changes them too.
class OrdensAbas : public test::NotaDemoFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first: the rows below name company 1, supplier 10, category 3 and
        // material 1002, none of which is created here.
        NotaDemoFixture::SetUp();
        // Invoice 901 of company 1 from supplier 10, worth 1200, open, still without items.
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
            "DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, "
            "ID_MODELO_DOCUMENTO_EFD, IMPORTADA, TIPO_DOCUMENTOS_RELACIONADOS, RATEIO_MANUAL) VALUES (901, 1, 8812, '1', 'NF', 10, "
            "TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) - 1, 0, 1200, 'M', 'A', 3, 1, 3, 0, 'NE', 0)");
        // Order 2026/77 ("OC-77") of supplier 10: 100 packages at 12.00, 40 already received.
        run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, DATA_EMISSAO, VALOR_TOTAL, CODIGO_INDICE, "
            "CODIGO_FORNECEDOR, CODIGO_EMPRESA, ENVIADA, APROVADO, IPI, VALOR_DESCONTOS, VALOR_ACRESCIMOS, CODIGO_EMPENHO) "
            "VALUES (2026, 77, 'OC-77', TRUNC(SYSDATE) - 10, 1200, 1, 10, 1, 1, 'S', 0, 0, 0, 3101)");
        // The item's total covers the full quantity, 100 x 12 = 1200, while the open balance is
        // worth 60 x 12 = 720. The two differ on purpose of the checks: a products total of 1200
        // and a generated item of 720 cannot be mistaken for each other.
        run("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, CODIGO_MATERIAL, QUANTIDADE, "
            "QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO) VALUES (2026, 77, 1, 1002, 100, 40, 12, 1200, 1)");
    }
    // A switch to the tab, as the clerk's click on it.
    static void abreAba(TF_Nota_Entrada_Detalhe_Novo* d, TTabSheet* aba)
    {
        // Two steps are needed because, as in the VCL, setting the active page from code does not
        // raise OnChange, and the generating and locking under test happen on that event. Calling
        // this for the page already shown runs the handler once more, which the tab test uses to
        // look for duplicates.
        d->PageControl1->SetActivePage(aba);
        RunHandler(d, [d] { d->PageControl1->OnChange(d->PageControl1); });
    }
    // The order dialog answered with a typed document number, then saved.
    static std::function<void(TForm*)> digitaOrdem(const QString& numero)
    {
        // The number is captured by value because the closure runs later, when the dialog opens,
        // by which time the caller's temporary string is gone. The cast is unchecked, so the
        // result may be queued just for F_Nota_Entrada_Detalhe_Ordem_Novo.
        return [numero](TForm* f) {
            auto* o = static_cast<TF_Nota_Entrada_Detalhe_Ordem_Novo*>(f);
            o->DBEdit1->SetFocus();
            o->DBEdit1->SetText(numero);
            // The field's exit logic has to run between typing and saving: it is where the typed
            // text is matched to an order. OrderLinkRefusals looks at the record straight after
            // this same call.
            RunHandler(o, [o] { o->ExecutaOnExit(); });
            EXPECT_TRUE(SaveScreenshot(o, QDir(test::binaryDir()).filePath(QStringLiteral("dialogo_ordem_compra.png"))));
            clica(o->B_Grava);
            // A save that fails leaves the dialog open, as with a link that already exists. It is
            // then left through B_Sair so that the modal loop ends; the script must then also
            // expect the question about altered data.
            if (o->isVisible())
                clica(o->B_Sair);
        };
    }
    QString foto(const QString& nome) { return QDir(test::binaryDir()).filePath(nome); }

};

// The order typed with blanks around it is found, linked, and the invoice gets the balance of its
// item (100 ordered - 40 received = 60 at 12.00) and the order's products total.
TEST_F(OrdensAbas, AnOrderLinkedInTheDialogGeneratesTheInvoicesItems)
{
    // The update has no WHERE, so it reaches every row of the configuration table, and it is done
    // before the form is opened.
    run("UPDATE KORVEL.CONFIG_KORVEL SET GERAR_ITEM_ENTRADA = 1");
    // Starts at a value the form cannot give here, so the check for 1200 after naNota fails if the
    // lambda never got as far as reading the total.
    double produtos = -1;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        clica(d->b_add_ordem);
        produtos = d->MainTable->FieldByName("TOTAL_PRODUTOS")->AsFloat();
        // These counts come from the form's own queries and show that they were refreshed after
        // the dialog closed. What was really stored is read separately from the tables below.
        EXPECT_EQ(d->Q_Ordem_Compra_Entregue->RecordCount(), 1);
        EXPECT_EQ(d->Q_Item_Entrada->RecordCount(), 1);
        // A failed ASSERT inside a lambda leaves just the lambda; the checks after naNota still
        // run.
        ASSERT_TRUE(SaveScreenshot(d, foto("detalhe_ordem_compra.png")));
    },
           [&](UiScript& s) { s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo"), digitaOrdem(QStringLiteral("  OC-77 "))); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 901")),
              (Linhas{{"2026", "77"}}));
    // The totals are compared as text. FM drops the padding and D prints the session's decimal
    // separator, a comma here, so 60 x 12 reads "720,00". A session with other number settings
    // would fail this comparison with the right amount stored.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODIGO_MATERIAL, TO_CHAR(QUANTIDADE), TO_CHAR(VALOR_TOTAL, 'FM9990D00') FROM KORVEL_MAT.ITEM_ENTRADA "
                                  "WHERE SEQUENCIAL_NOTA_ENTRADA = 901")),
              (Linhas{{"1002", "60", "720,00"}}));
    // The invoice takes the order's full 1200 as products total, not the 720 of the generated
    // item. It is compared with a tolerance because it travels as a floating-point number.
    EXPECT_NEAR(produtos, 1200, 0.001);
}

// Refusals of the link: an unknown or written-off order in the dialog, and a second order where
// the company allows one per invoice, before the dialog opens.
TEST_F(OrdensAbas, OrderLinkRefusals)
{
    // The order row still exists, but its write-off date is set, so the lookup by "OC-77" must
    // treat it as not found.
    run("UPDATE KORVEL_MAT.ORDEM_COMPRA SET DATA_BAIXA = TRUNC(SYSDATE) WHERE NUMERO_ORDEM_COMPRA = 77");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_ordem); },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo"), [](TForm* f) {
                   auto* o = static_cast<TF_Nota_Entrada_Detalhe_Ordem_Novo*>(f);
                   o->DBEdit1->SetFocus();
                   o->DBEdit1->SetText(QStringLiteral("OC-77"));
                   RunHandler(o, [o] { o->ExecutaOnExit(); });
                   // After the refused lookup the order number in the record is null, so the typed
                   // text does not linger there and the save that follows has no order to link.
                   EXPECT_TRUE(o->MainTable->FieldByName("NUMERO_ORDEM")->IsNull());
                   clica(o->B_Grava);
                   clica(o->B_Sair);
               });
               // The three messages match the three steps in the dialog: leaving the field,
               // saving, and closing. The last is answered No, which drops the half-filled link,
               // and the count below stays at 0.
               s.ExpectMessage(QStringLiteral("Ordem de Compra não cadastrada ou já baixada!"), mrOk);
               s.ExpectMessage(QStringLiteral("Ordem de Compra inválida!"), mrOk);
               s.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
           });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));

    // The refusal needs both conditions: the company's parameter at 0 and a link already on the
    // invoice. The linked order, 2025/5, is not created in this test; the link row alone is
    // enough.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_PARAMETROS SET PERMITE_VARIAS_ORDENS_COMPRA = 0 WHERE CODIGO_EMPRESA = 1");
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (901, 2025, 5)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_ordem); },
           [&](UiScript& s) { s.ExpectMessage(QStringLiteral("não permite Várias Ordens de Compra"), mrOk); });
    // The one link counted is the row inserted above, so the refused click added none. No dialog
    // is queued in the script, since the refusal comes first.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("1"));
}

// A link that cannot be stored (the order is linked already) is reported, and no item is
// generated for it.
TEST_F(OrdensAbas, ALinkThatCannotBeSavedIsReportedAndGeneratesNothing)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET GERAR_ITEM_ENTRADA = 1");
    // The same invoice, year and number are stored beforehand, so the dialog finds a valid order
    // and it is the insert itself that fails.
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (901, 2026, 77)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_ordem); },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo"), digitaOrdem(QStringLiteral("OC-77")));
               // ORA-00001 is Oracle's unique constraint error. The dialog stays open after it,
               // digitaOrdem leaves through B_Sair, and the question about altered data follows;
               // No discards the duplicate.
               s.ExpectMessage(QStringLiteral("ORA-00001"), mrOk);
               s.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
           });
    // Generation is switched on in this test, so 0 items shows that it depends on the link having
    // been stored, not merely on an order having been chosen.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("1"));
}

// An order is known by its year and number: the invoice links order 77 of 2026 beside order 77
// of 2025.
TEST_F(OrdensAbas, OrdersOfTheSameNumberInTwoYearsAreBothLinked)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET GERAR_ITEM_ENTRADA = 1");
    // A comparison by number alone would take 2026/77 for this row and refuse it; the year has to
    // be part of the key.
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (901, 2025, 77)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_ordem); },
           [&](UiScript& s) { s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo"), digitaOrdem(QStringLiteral("OC-77"))); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 901 "
                                  "ORDER BY ANO_ORDEM_COMPRA")),
              (Linhas{{"2025", "77"}, {"2026", "77"}}));
}

// Removing a link writes it away at once; the items generated stay.
TEST_F(OrdensAbas, RemovingAnOrderLinkDeletesItAtOnce)
{
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (901, 2026, 77)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        ASSERT_EQ(d->Q_Ordem_Compra_Entregue->RecordCount(), 1);
        // The link row inserted above does not set this column. 3101 is the value SetUp gives to
        // order 2026/77, so the list shows data of the order beside the link.
        EXPECT_EQ(d->Q_Ordem_Compra_Entregue->FieldByName("CODIGO_EMPENHO")->AsString(), QStringLiteral("3101"));
        clica(d->b_exclui_ordem);
    },
           [&](UiScript& s) { s.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
}

// A tab switch generates what the invoice lacks, once: the items from its orders on the items tab
// (the invoice saved first), the tax lines from the items on the taxes tab.
TEST_F(OrdensAbas, TabSwitchGeneratesItemsAndTaxLinesOnce)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET GERAR_ITEM_ENTRADA = 1");
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (901, 2026, 77)");
    // The number of tax lines is remembered rather than written into the test: what matters is
    // that the second visit to the taxes tab leaves it as the first one did.
    QString linhasDepoisDaPrimeira;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        abreAba(d, d->TabSheetCusto);
        abreAba(d, d->TabSheetItens);
        EXPECT_EQ(d->Q_Item_Entrada->RecordCount(), 1);
        // The handler runs again on the same tab, now with an item present. Generating without
        // looking for existing items would give 2 here.
        abreAba(d, d->TabSheetItens);
        EXPECT_EQ(d->Q_Item_Entrada->RecordCount(), 1) << "a second switch generates nothing";
        abreAba(d, d->TabSheetImpostos);
        // Read from the table while the form is still open, between the first and the second visit
        // to the taxes tab.
        linhasDepoisDaPrimeira = valor("SELECT COUNT(*) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
        abreAba(d, d->TabSheetItens);
        abreAba(d, d->TabSheetImpostos);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("1"));
    // Without this check the comparison below would also pass if no tax line were generated on
    // either visit, 0 against 0.
    EXPECT_NE(linhasDepoisDaPrimeira, QStringLiteral("0"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), linhasDepoisDaPrimeira);
}

// The financial tab shows the cost box at its size for an invoice entered since the cost system,
// and hides it (generating no freight cost) for one entered before.
TEST_F(OrdensAbas, FinancialTabShowsTheCostBoxByTheCostSystemsDate)
{
    struct Caso {
        const char* nome;
        // An SQL expression, not a date: it is pasted into the statement and evaluated by the
        // database.
        const char* dataCusto;
        bool caixa;
    };
    // SetUp enters invoice 901 yesterday. With the cost system dated 30 days ago the invoice is
    // later and the box shows; with the cost system dated today the invoice is one day earlier and
    // the box is hidden.
    for (const Caso& c : {Caso{"entered after the cost system", "TRUNC(SYSDATE) - 30", true},
                          Caso{"entered before it", "TRUNC(SYSDATE)", false}}) {
        SCOPED_TRACE(c.nome);
        // The setting is changed and committed before naNota, and each case opens the form anew,
        // so neither case works with the date of the other.
        session->execute(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET DATA_SISTEMA_CUSTO_NE = ") + QString::fromLatin1(c.dataCusto));
        session->commit();
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
            // The height is measured before and after the switch, so a box that collapses on
            // entering the tab is told apart from one that was never laid out.
            if (c.caixa) {
                EXPECT_GE(d->GrCusto->height(), 150) << "shown before the tab is entered";
            }
            abreAba(d, d->TabSheetCusto);
            EXPECT_EQ(d->GrCusto->isVisible(), c.caixa);
            if (c.caixa) {
                EXPECT_GE(d->GrCusto->height(), 150) << "the box is laid out at its size, not collapsed";
                ASSERT_TRUE(SaveScreenshot(d, foto("detalhe_aba_financeiro.png")));
            }
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// After any switch a closed, cancelled, denied or in-analysis invoice is read-only.
TEST_F(OrdensAbas, LockedInvoicesStayReadOnlyAfterASwitch)
{
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // The open status "A" goes first, so the button is seen enabled before the four locked
        // ones are tried; a button disabled for some other reason would fail at once.
        for (const char* situacao : {"A", "F", "C", "R", "O"}) {
            SCOPED_TRACE(situacao);
            // A field can be assigned just in an editing state. The dataset may still be in one
            // from the previous round, so Edit is called when it is back in browse.
            if (d->MainTable->State() == dsBrowse)
                d->MainTable->Edit();
            // The status changes in the open record, without reopening the form. The lock
            // therefore has to be worked out again by the tab handler, and b_add_item stands for
            // the form's editing buttons.
            d->MainTable->FieldByName("SITUACAO")->SetAsString(QString::fromLatin1(situacao));
            abreAba(d, d->TabSheetEquipamento);
            EXPECT_EQ(d->b_add_item->Enabled(), QString::fromLatin1(situacao) == QLatin1String("A"));
        }
    });
}

// Cattle orders are linked from the search and removed, each at once.
TEST_F(OrdensAbas, CattleOrdersAreLinkedAndRemovedAtOnce)
{
    run("INSERT INTO KORVEL_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, NUMERO_ORDEM, VALOR_TOTAL, DATA_EMISSAO) VALUES (41, 41, 58000, TRUNC(SYSDATE))");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // The group and both buttons are enabled by hand, so the clicks reach their handlers
        // whatever the form decided for this invoice. The group is included because a control
        // inside a disabled parent does not respond.
        d->groupOrdemCompraAnimais->SetEnabled(true);
        d->btnAdicionaOc->SetEnabled(true);
        d->btnExcluiOc->SetEnabled(true);
        clica(d->btnAdicionaOc);
        // This count proves that the link was made. The final 0 in the table would hold just as
        // well if the search had linked nothing.
        EXPECT_EQ(d->qryOrdCompAnimais->RecordCount(), 1);
        clica(d->btnExcluiOc);
        EXPECT_EQ(d->qryOrdCompAnimais->RecordCount(), 0);
    },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [](TForm*) {
                   // Locate puts the search's cursor on the wanted row, and B_OK takes the current
                   // row. The column is named by the heading the search gives it.
                   ASSERT_TRUE(framework::F_PesquisaGlobal5->Query->Locate(QStringLiteral("Número"), Variant(41)));
                   clica(framework::F_PesquisaGlobal5->B_OK);
               });
               s.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
}

// The expense split over commercial invoices: a line chosen from the search is stored at once;
// the same commercial invoice on a second line is refused and that line disappears.
TEST_F(OrdensAbas, SalesOrderInvoicesAreStoredAtOnceAndNeverTwice)
{
    // Category 3 is the one SetUp gives to invoice 901; with this flag the invoices tab becomes
    // visible, which the test asserts before using it.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    run("INSERT INTO KORVEL_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, NUMERO_ORDEM_VENDA, DESCRICAO, CODIGO_EMPRESA) VALUES (5, 'OV-5', 'Exportação Xangai', 1)");
    run("INSERT INTO KORVEL_VEN.INVOICE (ID_INVOICE, NUMERO_INVOICE, ID_ORDEM_VENDA) VALUES (50, 'INV-50', 5)");
    // Queues one search answered with commercial invoice 50. It is called twice below, once for
    // each round of the loop.
    auto escolhe = [](UiScript& s) {
        s.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [](TForm*) {
            ASSERT_TRUE(framework::F_PesquisaGlobal5->Query->Locate(QStringLiteral("Código"), Variant(50)));
            clica(framework::F_PesquisaGlobal5->B_OK);
        });
    };
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        ASSERT_TRUE(d->TabInvoice->TabVisible());
        d->PageControl1->SetActivePage(d->TabInvoice);
        // Both rounds pick invoice 50 with 300. The first is stored; the second is refused as
        // already related, leaving one line and 300 split.
        for (int vez = 0; vez < 2; ++vez) {
            clica(d->b_add_invoice);
            clica(d->b_pesquisa_invoice);
            TQuery* q = d->Q_NotaEntradaInvoice;
            // The description belongs to sales order 5, reached through commercial invoice 50, so
            // it shows that the choice also filled the line's descriptive fields.
            EXPECT_EQ(q->FieldByName("DESCRICAO")->AsString(), QStringLiteral("Exportação Xangai"));
            q->FieldByName("VALOR")->SetAsFloat(300);
            RunHandler(d, [q] { q->Post(); });
        }
        EXPECT_EQ(d->Q_NotaEntradaInvoice->RecordCount(), 1);
        // Browse state shows that the refused line was dropped altogether and not left pending for
        // a later post.
        EXPECT_EQ(d->Q_NotaEntradaInvoice->State(), dsBrowse);
        ASSERT_TRUE(SaveScreenshot(d, foto("detalhe_aba_invoices.png")));
    },
           [&](UiScript& s) {
               escolhe(s);
               escolhe(s);
               s.ExpectMessage(QStringLiteral("Selecione uma invoice que não esteja relacionada"), mrOk);
               // 300 of the invoice's 1200 are split: closing asks.
               s.ExpectMessage(QStringLiteral("A soma das despesas por Invoices deverá ser igual ao Valor total da Nota!"), mrYes);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TO_CHAR(ID_INVOICE), TO_CHAR(VALOR, 'FM9990D00') FROM KORVEL_MAT.NOTA_ENTRADA_INVOICE "
                                  "WHERE SEQUENCIAL_NOTA_ENTRADA = 901")),
              (Linhas{{"50", "300,00"}}));
}

// Lines of 600 and 700 on an invoice of 1200: opening the form says the sum is over the total.
// The grid's menu removes a line after its question; closing with 600 of 1200 split asks.
TEST_F(OrdensAbas, SalesOrderInvoicesOverTheTotalAreReportedAndAskedOnClosing)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    run("INSERT INTO KORVEL_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, NUMERO_ORDEM_VENDA, DESCRICAO, CODIGO_EMPRESA) VALUES (5, 'OV-5', 'Exportação Xangai', 1)");
    run("INSERT INTO KORVEL_VEN.INVOICE (ID_INVOICE, NUMERO_INVOICE, ID_ORDEM_VENDA) VALUES (50, 'INV-50', 5)");
    run("INSERT INTO KORVEL_VEN.INVOICE (ID_INVOICE, NUMERO_INVOICE, ID_ORDEM_VENDA) VALUES (51, 'INV-51', 5)");
    // The lines are written straight to the table, past the form's own handling, to get a sum over
    // the total: 600 + 700 = 1300 against 1200.
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR) VALUES (1, 901, 50, 600)");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR) VALUES (2, 901, 51, 700)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->PageControl1->SetActivePage(d->TabInvoice);
        EXPECT_EQ(d->grd_Invoice->PopupMenu(), d->PopupMenu11);
        EXPECT_EQ(d->AdicionaInvoice1->ShortCut(), TextToShortCut(QStringLiteral("Ins")));
        EXPECT_EQ(d->ExcluiInvoice1->ShortCut(), TextToShortCut(QStringLiteral("Ctrl+Del")));
        EXPECT_EQ(d->valor_total_invoice.AsFloat(), 1300);
        // The menu item removes the current line, so the cursor is put on the 700 line first; the
        // running total must then fall from 1300 to 600.
        ASSERT_TRUE(d->Q_NotaEntradaInvoice->Locate(QStringLiteral("ID_INVOICE"), Variant(51)));
        RunHandler(d, [d] { d->ExcluiInvoice1->Click(); });
        EXPECT_EQ(d->valor_total_invoice.AsFloat(), 600);
    },
           [&](UiScript& s) {
               // The messages are queued in the order they arise: on opening with 1300, on
               // removing the line, and on closing with 600 of 1200.
               s.ExpectMessage(QStringLiteral("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! "), mrOk);
               s.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
               s.ExpectMessage(QStringLiteral("A soma das despesas por Invoices deverá ser igual ao Valor total da Nota!"), mrYes);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TO_CHAR(ID_INVOICE) FROM KORVEL_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = 901")), (Linhas{{"50"}}));
}

// The related documents of each kind are listed with their labels and removed one by one; while
// the list has rows its type is fixed.
TEST_F(OrdensAbas, RelatedDocumentsAreListedByKindAndRemoved)
{
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (902, 1, 7001, '2', 'NFE', 11, "
        "TRUNC(SYSDATE) - 5, TRUNC(SYSDATE) - 4, 300, 'F', 3)");
    // Kind E points to another invoice by its key. The number 7001 and the supplier's name
    // expected in the list come from invoice 902, not from this row.
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, NOTA_ENTRADA_RELACIONADA, VALOR_RATEIO) "
        "VALUES (1, 901, 'E', 902, 0)");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, MODELO, SERIE, NUMERO_DOCUMENTO) "
        "VALUES (2, 901, 'I', 'NFP', '1', '5521')");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NUMERO_DOCUMENTO) VALUES (3, 901, '9')");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        abreAba(d, d->tsDocumentosRelacionados);
        TQuery* q = d->q_DocumentosRelacionados;
        Linhas vistos;
        for (q->First(); !q->Eof(); q->Next())
            vistos.push_back({q->FieldByName("TIPO")->AsString(), q->FieldByName("NUMERO_DOCUMENTO")->AsString(),
                              q->FieldByName("DESCRICAO_FORNECEDOR")->AsString()});
        EXPECT_EQ(vistos, (Linhas{{"Entrada", "7001", "Embalagens Plásticas Minuano Ltda"}, {"Inconsistência", "5521", "NFP não encontrada"}}))
            << "a row without kind is not listed";
        EXPECT_FALSE(d->dbcomboTipo->Enabled());
        ASSERT_TRUE(SaveScreenshot(d, foto("detalhe_documentos_relacionados.png")));
        // The loop above left the cursor past the last row. Back on the first, the button removes
        // the kind E document, the one with key 1.
        q->First();
        clica(d->b_exclui_documento);
        EXPECT_EQ(q->RecordCount(), 1);
    },
           [&](UiScript& s) { s.ExpectMessage(QStringLiteral("Confirma exclusão do registro?"), mrYes); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Row 3 has no kind, so the form does not list it, yet it must survive in the table beside row
    // 2.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID_NOTA_ENTRADA_DOCUMENTOS FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 901 ORDER BY 1")),
              (Linhas{{"2"}, {"3"}}));
}

} // namespace ordens_abas
