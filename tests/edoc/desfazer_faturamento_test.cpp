// Undoing the billing of romaneio 9950 on the romaneio view: every row the undo changes, the
// retained ICMS-ST units given back, the re-delivery question, a refusal half way that leaves every
// order billed, and the web hook told of the undo only once it is committed.
#include "faturamento_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_desfazer_faturamento_test {

// The state the fixture's seed gives, in the order estado() lists it. Tests either expect the
// whole list or copy it and replace one entry by position (index 1 is invoice 5702, index 2 is
// 5703), so a new or moved line here shifts those positions.
const QStringList kAntes{
    QStringLiteral("nota 5701 D"),
    QStringLiteral("nota 5702 D"),
    QStringLiteral("nota 5703 D"),
    QStringLiteral("NF-e do romaneio: 3"),
    QStringLiteral("icms-st 1: 9561 1001 usadas 30 disponiveis 20"),
    QStringLiteral("icms-st 2: 9061 1001 usadas 50 disponiveis 20"),
    QStringLiteral("icms-st 3: 9561 1002 usadas 10 disponiveis 0"),
    QStringLiteral("icms-st 4: 9061 1002 usadas 40 disponiveis 0"),
    QStringLiteral("icms-st 5: 9562 1001 usadas 5 disponiveis 15"),
    QStringLiteral("icms-st 6: 9563 1001 usadas 10 disponiveis 10"),
};

// Adds to the billing fixture a click that collects errors and two seeders for the web-hook test.
// The seeders run before the romaneio is opened.
class DesfazerFaturamento : public test::FaturamentoFixture {
protected:
    // Presses the undo button and returns once its dialogs are answered. An EAbort is dropped, so
    // a silent stop has to be seen in the scripted messages and in estado(); any other exception
    // leaves its text in erros.
    void clica()
    {
        try {
            form->btnDesfazer->Click();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            erros << ExceptionMessage(e);
        }
    }
    // Order 97501 carries a product reclassified into its children: the romaneio is announced.
    void semeiaReclassificacao()
    {
        // Rows go in before the rows that name them: item type, material, products, composition,
        // stock entry, order item, lot. The clean-up in the web-hook test deletes the same rows in
        // the reverse order, so a row added here needs its delete there.
        insere(QStringLiteral("KORVEL_FIS.TIPO_ITEM_EFD"), {{QStringLiteral("ID_TIPO_ITEM_EFD"), 96}, {QStringLiteral("CODIGO"), QStringLiteral("04")}});
        insere(QStringLiteral("KORVEL_MAT.MATERIAL"), {{QStringLiteral("CODIGO_MATERIAL"), 96001}, {QStringLiteral("NOME"), QStringLiteral("Boi casado")},
                                                       {QStringLiteral("ID_TIPO_ITEM_EFD"), 96}});
        // Parent P-BOI9 and child P-DIA9 share material 96001, and through it the item type with
        // code 04.
        for (const char* produto : {"P-BOI9", "P-DIA9"})
            insere(QStringLiteral("KORVEL_VEN.PRODUTO"), {{QStringLiteral("CODIGO_PRODUTO"), QString::fromLatin1(produto)},
                                                          {QStringLiteral("CODIGO_MATERIAL"), 96001}});
        // One unit of the parent P-BOI9 is made of two of the child P-DIA9.
        insere(QStringLiteral("KORVEL_VEN.PRODUTO_COMPOSICAO"), {{QStringLiteral("ID_PRODUTO_COMPOSICAO"), 96001},
                                                                  {QStringLiteral("CODIGO_PRODUTO_PAI"), QStringLiteral("P-BOI9")},
                                                                  {QStringLiteral("CODIGO_PRODUTO_FILHO"), QStringLiteral("P-DIA9")},
                                                                  {QStringLiteral("QUANTIDADE"), 2}});
        // The entry movement that the order item below points to through
        // SEQ_CONTA_CORRENTE_ENTRADA.
        insere(QStringLiteral("KORVEL_VEN.CONTA_CORRENTE_PRODUTO"), {{QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), 96001},
                                                                     {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("P-BOI9")},
                                                                     {QStringLiteral("OPERACAO"), QStringLiteral("E")}});
        insere(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO"), {{QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 96001}, {QStringLiteral("SEQUENCIAL_PEDIDO"), 97501},
                                                          {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("P-BOI9")},
                                                          {QStringLiteral("SEQ_CONTA_CORRENTE_ENTRADA"), 96001}});
        // The reclassification shows in this pair: the item is sold as the parent P-BOI9, while
        // its lot carries the child P-DIA9.
        insere(QStringLiteral("KORVEL_VEN.ITEM_PEDIDO_LOTE"), {{QStringLiteral("ID_ITEM_PEDIDO_LOTE"), 96001}, {QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 96001},
                                                               {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("P-DIA9")},
                                                               {QStringLiteral("CODIGO_ALMOXARIFADO"), 5}, {QStringLiteral("PESO"), 80}});
        // The order is dated by the database's own clock, with the time of day cut off, so the
        // seed does not depend on the day the test runs.
        run(QStringLiteral("UPDATE KORVEL_VEN.PEDIDO SET DATA_EMISSAO = TRUNC(SYSDATE) WHERE SEQUENCIAL_PEDIDO = 97501"));
    }
    // The demo's web-hook API gets the address the installation gives it.
    void semeiaConsoleWebHook(const QString& url)
    {
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.INTEGRACAO_API SET URL = :U, USUARIO = 'integrador', SENHA = 'Qx7#pLm2'"
                                        " WHERE ID_INTEGRACAO_API = 1"),
                         {{QStringLiteral("U"), url}});
        // Committed at once, because a rollback on this session during a refused undo would
        // otherwise take the address away with it.
        session->commit();
    }
};

// The plain path: three marked orders, one question, one closing message. The three invoice lines
// and ICMS-ST rows 1, 3 and 6 disappear from estado(), and what is left shows the recalculated
// availability.
TEST_F(DesfazerFaturamento, TheMarkedOrdersAreUndoneAndTheirRetainedUnitsGoBackToTheOtherInvoices)
{
    // Stops here if the seed is not the expected one, since the figures checked after the undo are
    // worked out from it.
    ASSERT_EQ(estado(), kAntes);
    abreRomaneio();
    EXPECT_EQ(screenshot(form, QStringLiteral("desfazer_faturamento_romaneio.png")).isEmpty(), false);
    UiScript script;
    // The answers are scripted before the click because the boxes are modal: Click does not come
    // back until they are closed.
    script.ExpectMessage(QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?"), mrYes);
    script.ExpectMessage(QStringLiteral("Processamento Concluído!"), mrOk);
    clica();
    // Nothing pending means that both boxes really appeared, not merely that no error was raised.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // 5701 gives back 1001 to what the others leave of 100 (50 + 5 + 10 used: 35), then 5703
    // leaves 45; 1002 stays used up by 5501; the re-delivery's own row is not touched.
    EXPECT_EQ(estado(), (QStringList{QStringLiteral("NF-e do romaneio: 0"), QStringLiteral("icms-st 2: 9061 1001 usadas 50 disponiveis 45"),
                                     QStringLiteral("icms-st 4: 9061 1002 usadas 40 disponiveis 0"),
                                     QStringLiteral("icms-st 5: 9562 1001 usadas 5 disponiveis 15")}));
    // The orders stay on the romaneio, unbilled; the view is read again.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 9950")), QStringLiteral("3"));
    // The three orders are still on the romaneio, yet the view is empty: it has no billed invoice
    // left to list.
    EXPECT_TRUE(form->Q_Romaneio->IsEmpty());
    EXPECT_TRUE(form->btnDesfazer->Enabled());
}

// Invoice 5702 is put in state A, which the selection check lets through for a re-delivery, so the
// refusal comes from the database once the undo is running.
TEST_F(DesfazerFaturamento, ARefusalHalfWayLeavesEveryOrderBilledAndNothingElseRuns)
{
    // The re-delivery order passes the selection check whatever its invoice's state; the
    // database refuses to undo an authorised invoice.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9572"));
    QStringList antes = kAntes;
    // Apart from the state the test itself set, the expected list is the seed, so work done on
    // other orders before the refusal must have been taken back.
    antes[1] = QStringLiteral("nota 5702 A");
    abreRomaneio();
    UiScript script;
    // The closing message is not scripted: after the question, this run ends in an error.
    script.ExpectMessage(QStringLiteral("Deseja desfazer o faturamento"), mrYes);
    clica();
    EXPECT_EQ(script.Pending(), 0);
    // An assertion rather than an expectation, because the next line reads erros[0].
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("A nota fiscal 5702 do pedido 97502 não está em digitação"))) << erros[0].toStdString();
    EXPECT_EQ(estado(), antes);
    // The view is read again and the buttons are back, the document buttons kept on.
    EXPECT_EQ(form->Q_Romaneio->RecordCount(), 3);
    EXPECT_TRUE(form->btnDesfazer->Enabled());
}

// With 5702 unmarked, a second question follows the first. Answering No must leave the seed as it
// was; answering Yes undoes 5701 and 5703 and keeps 5702 billed.
TEST_F(DesfazerFaturamento, AnUnmarkedReDeliveryAsksFirstAndUnmarkedRowsStayBilled)
{
    struct Caso {
        const char* oQue;
        int resposta;
        QStringList depois;
    };
    // The cases share one seed and depend on their order: No changes nothing, so Yes still starts
    // from kAntes. In the Yes case ICMS-ST row 2 goes from 20 to 45 available, that is 100 less
    // its own 50 and the 5 that 5702 keeps.
    const Caso casos[] = {
        {"No changes nothing", mrNo, kAntes},
        {"Yes undoes the marked orders only", mrYes,
         {QStringLiteral("nota 5702 D"), QStringLiteral("NF-e do romaneio: 1"), QStringLiteral("icms-st 2: 9061 1001 usadas 50 disponiveis 45"),
          QStringLiteral("icms-st 4: 9061 1002 usadas 40 disponiveis 0"), QStringLiteral("icms-st 5: 9562 1001 usadas 5 disponiveis 15")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        // The form of the previous case is released before a new one is opened, so each case
        // starts with its marks freshly set.
        if (form)
            form->Free();
        abreRomaneio();
        desmarca(5702);
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja desfazer o faturamento"), mrYes);
        script.ExpectMessage(QStringLiteral("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?"),
                             c.resposta);
        // The closing message belongs to a finished undo, so it is scripted for Yes alone.
        if (c.resposta == mrYes)
            script.ExpectMessage(QStringLiteral("Processamento Concluído!"), mrOk);
        clica();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(estado(), c.depois);
    }
}

// Invoice 5703 is not a re-delivery, so state A is caught by the selection check. The clerk gets a
// message in place of the confirmation question, and the database state stays put.
TEST_F(DesfazerFaturamento, AnInvoiceNoLongerBeingTypedRefusesTheSelection)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9573"));
    QStringList antes = kAntes;
    antes[2] = QStringLiteral("nota 5703 A");
    abreRomaneio();
    UiScript script;
    script.ExpectMessage(QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"), mrOk);
    clica();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(estado(), antes);
}

// Five cases cross what decides the announcement (a reclassified item, a configured address) with
// what can fail (the database, the web hook). Each case rebuilds the data, because most of them
// really undo the billing.
TEST_F(DesfazerFaturamento, TheWebHookHearsOfACommittedUndoOnly)
{
    // One service serves the whole loop, so its request count grows from case to case and is
    // compared by difference.
    test::FakeService webhook;
    struct Caso {
        const char* oQue;
        bool reclassificado, console, falhaBanco;
        int status;
        int pedidos;        // requests the web hook got
        bool desfeito;      // the billing was undone
        QString erro;       // what the exception window showed
    };
    // The last two rows show the two sides of the commit. A database failure keeps the three
    // invoices and sends nothing; a web hook answering 500 produces an error, but the undo stands.
    const Caso casos[] = {
        {"no reclassified item", false, true, false, 200, 0, true, {}},
        {"no web-hook API", true, false, false, 200, 0, true, {}},
        {"announced after the commit", true, true, false, 200, 1, true, {}},
        {"a failing procedure sends nothing", true, true, true, 200, 0, false, QStringLiteral("não está em digitação")},
        {"a refusing web hook leaves the undo done", true, true, false, 500, 1, true, QStringLiteral("Erro ao comunicar com o WebHooks \r")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        if (form)
            form->Free();
        // Cleared along with the free, so that no pointer to the released form remains while the
        // data is rebuilt.
        form = nullptr;
        erros.clear();
        // Takes away the address left by an earlier case. Without it the second case, which needs
        // no web hook configured, would inherit the one set by the first.
        run(QStringLiteral("UPDATE KORVEL_MAT.INTEGRACAO_API SET URL = NULL WHERE ID_INTEGRACAO_API = 1"));
        // Each text is a table with its optional WHERE, appended to DELETE FROM. Rows that refer
        // to others go first, and the ICMS-ST control table is emptied whole.
        for (const char* t : {"KORVEL_MAT.NOTA_SAIDA WHERE SEQUENCIAL_ROMANEIO = 9950", "KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9571, 9572, 9573)",
                              "KORVEL_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = 9950", "KORVEL_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9950",
                              "KORVEL_VEN.CONTROLE_ICMSST_RETIDO", "KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9580",
                              "KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9580", "KORVEL_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 96001",
                              "KORVEL_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 96001", "KORVEL_VEN.CONTA_CORRENTE_PRODUTO WHERE SEQUENCIAL_CONTA_CORRENTE = 96001",
                              "KORVEL_VEN.PRODUTO_COMPOSICAO WHERE ID_PRODUTO_COMPOSICAO = 96001", "KORVEL_VEN.PRODUTO WHERE CODIGO_PRODUTO IN ('P-BOI9', 'P-DIA9')",
                              "KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = 96001", "KORVEL_FIS.TIPO_ITEM_EFD WHERE ID_TIPO_ITEM_EFD = 96"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        semeiaRomaneio();
        if (c.reclassificado)
            semeiaReclassificacao();
        if (c.console)
            semeiaConsoleWebHook(webhook.BaseUrl() + QStringLiteral("/webhooks/"));
        // Set after the seeding, which would otherwise replace the invoice. 5702 is the
        // re-delivery, so the failure arises in the database and not in the selection check.
        if (c.falhaBanco)
            run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9572"));
        // Taken before the click. In the last case the service has already had one request, so a
        // total of two still counts as one.
        const int antes = webhook.RequestCount();
        if (c.pedidos > 0)
            webhook.Reply(c.status, c.status == 200 ? QByteArray(R"({"status":"OK","message":"ok"})") : QByteArray(R"({"message":"fora do ar"})"));
        abreRomaneio();
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja desfazer o faturamento"), mrYes);
        // An error stands in for the closing message, even when the undo itself was committed and
        // just the web hook refused.
        if (c.erro.isEmpty())
            script.ExpectMessage(QStringLiteral("Processamento Concluído!"), mrOk);
        clica();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(webhook.RequestCount() - antes, c.pedidos);
        // The last request is read only where one is expected; with none received, back() would
        // have nothing to return.
        if (c.pedidos > 0) {
            const QJsonObject corpo = QJsonDocument::fromJson(webhook.Requests().back().body).object();
            EXPECT_EQ(corpo.value(QStringLiteral("operacao")).toString(), QStringLiteral("delete"));
        }
        // Counted in the database independently of any error shown: 0 invoices after an undo, 3
        // when it was taken back.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_SAIDA WHERE SEQUENCIAL_ROMANEIO = 9950")),
                  c.desfeito ? QStringLiteral("0") : QStringLiteral("3"));
        if (c.erro.isEmpty()) {
            EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(erros.size(), 1);
            EXPECT_TRUE(erros[0].contains(c.erro)) << erros[0].toStdString();
        }
    }
}

} // namespace edoc_desfazer_faturamento_test
