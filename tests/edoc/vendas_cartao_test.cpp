// Card-paid invoices around the NF-e send, against a fake card service on 127.0.0.1: the
// pre-authorisation checked before the send (a refused invoice goes to processing and stays out of
// the batch) and the capture after it, each case with its log lines and the invoice's state.
#include "faturamento_fixture.h"

#include <QDateTime>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_vendas_cartao_test {

// Drives the billing form's two card steps against a local fake provider and checks the request
// sent, the log lines and the invoice state left in the database. SetUp points the integration at
// the fake service, makes one order card-paid, opens the romaneio and puts three invoices in
// IN-list 1. Each test then queues the provider's reply before calling the form, because the call
// is answered while it runs. The check before the send leaves an accepted invoice in 'D' and moves
// a refused one to 'P'; the capture leaves 'A' on success and goes back to 'P' otherwise. The last
// two tests free the form from SetUp and open another, once the manager's parameters exist.
class VendasCartao : public test::FaturamentoFixture {
protected:
    void SetUp() override
    {
        test::FaturamentoFixture::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, so the flag has
        // to be tested here before the session is used.
        if (HasFatalFailure())
            return;
        // The demo's checkout API, pointed at the fake service with a token still valid.
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.INTEGRACAO_API SET URL = :U, TOKEN = 'tok-vigente',"
                                        " VALIDADE_TOKEN = TO_DATE('2099-01-01', 'YYYY-MM-DD') WHERE ID_INTEGRACAO_API = 20"),
                         {{QStringLiteral("U"), cartao.BaseUrl() + QStringLiteral("/api/public/")}});
        // Ends the transaction the update opened, so a later rollback in the test cannot undo the
        // service address.
        session->commit();
        // The resource's path is joined to the API's URL, which ends in a slash: /api/public/ plus
        // v2/orders plus the order number gives /api/public/v2/orders/ON-97501. Row 971 has the
        // same path, and the capture adds /capture after the order number.
        insere(QStringLiteral("KORVEL_MAT.INTEGRACAO_RECURSO"), {{QStringLiteral("ID_INTEGRACAO_RECURSO"), 970}, {QStringLiteral("ID_INTEGRACAO_API"), 20},
                                                                 {QStringLiteral("NOME_RECURSO"), QStringLiteral("ConsultarPagamentoCheckoutOrderNumber")},
                                                                 {QStringLiteral("STORED_PROCEDURE"), QStringLiteral("v2/orders")}});
        insere(QStringLiteral("KORVEL_MAT.INTEGRACAO_RECURSO"), {{QStringLiteral("ID_INTEGRACAO_RECURSO"), 971}, {QStringLiteral("ID_INTEGRACAO_API"), 20},
                                                                 {QStringLiteral("NOME_RECURSO"), QStringLiteral("CapturarTransacao")},
                                                                 {QStringLiteral("STORED_PROCEDURE"), QStringLiteral("v2/orders")}});
        // Order 97501 (invoice 5701, 1.200,50) is paid by card; the others are not.
        run(QStringLiteral("UPDATE KORVEL_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 90, ORDER_NUMBER_LINK = 'ON-97501', CARTAO_SITUACAO = 'A'"
                           " WHERE SEQUENCIAL_PEDIDO = 97501"));
        // Opened after the rows above, so whatever the form loads on opening already includes the
        // card-paid order.
        abreRomaneio();
        // The list belongs to no object of this test, so it is emptied first; an id left in it
        // would join the selection.
        U_Rotinas_BD::LimpaClausulaIn(1);
        for (int id : {9571, 9572, 9573})
            U_Rotinas_BD::InsereClausulaIn(1, Variant(double(id)));
    }
    // Adds one card history row for order 97501, dated yesterday. The text in vigencia goes into
    // the statement unquoted, so callers pass an SQL expression such as SYSDATE + 5. The chained
    // arg calls fill %1 to %4 in the order id, validity, amount, status, which is the order of the
    // columns and not that of the parameters.
    void historico(int id, int status, double valor, const QString& vigencia)
    {
        run(QStringLiteral("INSERT INTO KORVEL_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA,"
                           " VIGENCIA_AUTORIZACAO, VALOR, STATUS) VALUES (%1, 97501, 'F', SYSDATE - 1, %2, %3, %4)")
                .arg(id)
                .arg(vigencia)
                .arg(valor)
                .arg(status));
    }
    // Reads the state from the table and not from the form's dataset, so the checks see what was
    // really stored.
    QString situacao(int id) { return valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id)); }
    // The provider's payment read by order number, its pre-authorisation ending 15 days after it finished.
    static QByteArray pagamento(const char* status, qint64 centavos, const QDateTime& concluido)
    {
        // The amount is in cents: 120050 stands for 1.200,50. It fills %1 on its own, then the two
        // texts fill %2 and %3; %2 appears twice, so the created and finished dates are the same.
        return QStringLiteral(R"({"cart":{"items":[{"unitPrice":%1}]},"payment":{"createdDate":"%2","finishedDate":"%2","status":"%3"}})")
            .arg(centavos)
            .arg(concluido.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), QLatin1String(status))
            .toUtf8();
    }

    // GoogleTest builds a new fixture for each test, so the request count starts at zero every
    // time. As a member it exists before SetUp asks for its address.
    test::FakeService cartao;
};

// The four cases run through one form and one server, so whatever a case leaves behind is reset at
// the top of the loop.
TEST_F(VendasCartao, ThePreAuthorisationIsCheckedBeforeTheSend)
{
    const QDateTime agora = QDateTime::currentDateTime();
    const QString linha = QStringLiteral("Integração Vendas Cartão - Consultando Pagamento ...NFe 5701");
    struct Caso {
        const char* oQue;
        int status;
        QByteArray resposta;
        // Optional extra set-up of the case, run after the history has been emptied.
        std::function<void()> preparo;
        QStringList log;
        QString depois;  // the invoice's state
    };
    // Each refusal has a single cause. The expired one finished 15 days and 60 seconds ago, so its
    // 15 days ended a minute before now. The denied one takes its status from a history row whose
    // amount (1200.5) and validity (five more days) would both pass. The last has a good status
    // and date, but 1.000,00 does not cover 1.200,50.
    const Caso casos[] = {
        {"authorised, in force and covering the invoice", 200, pagamento("Authorized", 120050, agora), {}, {linha}, QStringLiteral("D")},
        {"ended a minute ago", 200, pagamento("Authorized", 120050, agora.addDays(-15).addSecs(-60)), {},
         {linha, QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido 97501 expirou!")}, QStringLiteral("P")},
        {"denied", 200, pagamento("PENDING", 120050, agora), [this] { historico(990001, 3, 1200.5, QStringLiteral("SYSDATE + 5")); },
         {linha, QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido 97501 está com status (Negado)")}, QStringLiteral("P")},
        {"below the invoice", 200, pagamento("Paid", 100000, agora), {},
         {linha, QStringLiteral("O Valor da Nota Fiscal (1.200,50) ultrapassa o valor Pré Autorizado no Cartão de Crédito (1.000,00)")},
         QStringLiteral("P")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        // Without this the denied row would still be there for the case after it.
        run(QStringLiteral("DELETE FROM KORVEL_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = 97501"));
        // A refused case leaves 9571 in 'P', and an invoice in that state is not asked about at
        // all.
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL IN (9571, 9572, 9573)"));
        // An empty std::function tests false; calling it would throw.
        if (c.preparo)
            c.preparo();
        form->RichProgresso->clear();
        // The server's count runs on over the cases, so only the difference belongs to this one.
        const int antes = cartao.RequestCount();
        cartao.Reply(c.status, c.resposta);
        form->verificarPagamentosCartao();
        // Fatal on failure, because the next line takes the last request and needs one to exist.
        ASSERT_EQ(cartao.RequestCount() - antes, 1);
        EXPECT_EQ(cartao.Requests().back().path, QStringLiteral("/api/public/v2/orders/ON-97501"));
        // The whole log is compared, so an extra line or a trailing line break fails the case too.
        EXPECT_EQ(logText().split(QLatin1Char('\n')), c.log);
        EXPECT_EQ(situacao(9571), c.depois);
        // Three refusals in a row each expect a single entry, which shows that the list starts
        // afresh on every call and does not grow to {9571, 9571}.
        EXPECT_EQ(form->vNotasCartaoRecusadas, c.depois == QLatin1String("P") ? QList<double>{9571} : QList<double>{});
        // The invoices not paid by card are not asked about.
        EXPECT_EQ(situacao(9572), QStringLiteral("D"));
    }
    // The service failing is that invoice's failure, in red, and nothing stops.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 9571"));
    form->RichProgresso->clear();
    cartao.Reply(503, R"({"message":"indisponível"})");
    EXPECT_NO_THROW(form->verificarPagamentosCartao());
    const QStringList log = logText().split(QLatin1Char('\n'));
    // Fatal on failure, because log[1] is read next. The text of that line is not pinned, only
    // that there is one.
    ASSERT_EQ(log.size(), 2);
    EXPECT_FALSE(log[1].isEmpty());
    EXPECT_EQ(situacao(9571), QStringLiteral("P"));
}

// No reply is queued, as no request may go out. The card-paid invoice is still selected, but in
// 'A' or 'P' it is not waiting to be sent; the other two selected invoices stay in the selection
// and are not paid by card.
TEST_F(VendasCartao, ASelectionWithoutCardPaidInvoicesBeingTypedAsksNothing)
{
    for (const char* estado : {"A", "P"}) {
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = '%1' WHERE ID_NOTA_FISCAL = 9571").arg(QLatin1String(estado)));
        form->RichProgresso->clear();
        form->verificarPagamentosCartao();
        EXPECT_EQ(cartao.RequestCount(), 0);
        EXPECT_TRUE(logText().isEmpty());
    }
}

// The capture starts from invoices already authorised ('A'), the opposite end of the send from the
// check above.
TEST_F(VendasCartao, TheAuthorisedInvoicesPaymentIsCapturedAfterTheSend)
{
    const QString linha = QStringLiteral("Integração Vendas Cartão - Atualizando valor da transação ...NFe 5701");
    struct Caso {
        const char* oQue;
        int status;
        QByteArray resposta;
        QStringList log;
        QString depois;
    };
    // The status inside the JSON decides, not the HTTP one, which is 200 in both cases: 2 keeps
    // the invoice in 'A', while 1 logs an error and puts it back to 'P'.
    const Caso casos[] = {
        {"captured", 200, R"({"status":2})", {linha, QStringLiteral("Integração Vendas Cartão - Transação OK")}, QStringLiteral("A")},
        {"still processing at the provider", 200, R"({"status":1})", {linha, QStringLiteral("Erro ao capturar a transação: Transação em processamento")},
         QStringLiteral("P")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        // Both cases insert history row 990002, so the earlier one has to go first.
        run(QStringLiteral("DELETE FROM KORVEL_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = 97501"));
        historico(990002, 7, 1200.5, QStringLiteral("SYSDATE + 5"));
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (9571, 9572)"));
        form->RichProgresso->clear();
        cartao.Reply(c.status, c.resposta);
        form->capturarTransacoesCartao();
        EXPECT_EQ(cartao.Requests().back().path, QStringLiteral("/api/public/v2/orders/ON-97501/capture"));
        EXPECT_EQ(logText().split(QLatin1Char('\n')), c.log);
        EXPECT_EQ(situacao(9571), c.depois);
        // 9572 is authorised and selected too, but not paid by card, so a capture that failed for
        // 9571 must leave it alone.
        EXPECT_EQ(situacao(9572), QStringLiteral("A"));
    }
}

} // namespace edoc_vendas_cartao_test

namespace edoc_vendas_cartao_test {

// The send of the romaneio view: a card-paid invoice its pre-authorisation does not cover waits
// in processing and never reaches the manager.
TEST_F(VendasCartao, ARefusedCardInvoiceStaysOutOfTheRomaneiosBatch)
{
    test::FakeService manager;
    // The company's row is replaced because the fake manager's port is known only at run time.
    session->execute(QStringLiteral("DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    session->execute(QStringLiteral("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_SENHA, EDOC_GRUPO,"
                                    " EDOC_USUARIO, EDOC_DELIMITADOR, QTD_DIAS_NOTIFICACAO, ATIVA_CONTROLE_EPEC, CONTROLE_EPEC_INTERVALO)"
                                    " VALUES (1, '127.0.0.1', :P, 's3nha', 'trindade', 'fiscal', '|', 30, 0, 0)"),
                     {{QStringLiteral("P"), QString::number(manager.Port())}});
    session->commit();
    // The form opened by SetUp predates the manager's parameters. The pointer is cleared because
    // Free destroys the object and abreRomaneio has yet to assign a new one.
    form->Free();
    form = nullptr;
    abreRomaneio();
    // With the other two unmarked, the card-paid invoice is the whole batch, so its refusal must
    // leave nothing to send.
    desmarca(5702);
    desmarca(5703);
    // 100000 cents is 1.000,00, below the invoice's 1.200,50, so the amount alone refuses it.
    cartao.Reply(200, pagamento("Authorized", 100000, QDateTime::currentDateTime()));
    UiScript script;
    form->btnEnvia->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(cartao.RequestCount(), 1);
    // The manager must see no request at all, not even one with an empty batch.
    EXPECT_EQ(manager.RequestCount(), 0);
    EXPECT_EQ(situacao(9571), QStringLiteral("P"));
    EXPECT_TRUE(logText().contains(QStringLiteral("ultrapassa o valor Pré Autorizado"))) << logText().toStdString();
    // The selection the batch would be built from no longer holds it.
    EXPECT_TRUE(form->Q_NFeSelecionada->IsEmpty());
    // A refusal is a log line and a state, not an error raised to the user.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

} // namespace edoc_vendas_cartao_test

namespace edoc_vendas_cartao_test {

// The resolve that finds the card-paid invoice authorised captures its payment.
TEST_F(VendasCartao, TheResolveCapturesTheInvoiceItFindsAuthorised)
{
    // The same key goes into the invoice and into the manager's answer, so the answer belongs to
    // the invoice being resolved.
    const QString chave = QStringLiteral("52260147382916000117550010000057011000057010");
    test::FakeService manager;
    session->execute(QStringLiteral("DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    session->execute(QStringLiteral("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_SENHA, EDOC_GRUPO,"
                                    " EDOC_USUARIO, EDOC_DELIMITADOR, QTD_DIAS_NOTIFICACAO, ATIVA_CONTROLE_EPEC, CONTROLE_EPEC_INTERVALO)"
                                    " VALUES (1, '127.0.0.1', :P, 's3nha', 'trindade', 'fiscal', '|', 30, 0, 0)"),
                     {{QStringLiteral("P"), QString::number(manager.Port())}});
    // The invoice waits in processing with its key already stored, the point at which a resolve
    // picks it up.
    session->execute(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'P', CHAVE_ACESSO = :C WHERE ID_NOTA_FISCAL = 9571"),
                     {{QStringLiteral("C"), chave}});
    session->commit();
    historico(990003, 7, 1200.5, QStringLiteral("SYSDATE + 5"));
    form->Free();
    // Built directly instead of through abreRomaneio, so the steps below do by hand what opening
    // needs: the caller's name, the invoice id before the query opens, the manager's settings and
    // the active page.
    form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
    form->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
    form->Q_NFe->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(9571);
    form->Q_NFe->Open();
    form->setarParametrosEDoc(Variant());
    form->PageControl1->SetActivePage(form->TabSheetNFe);
    // Two replies are queued in the order the resolve uses them: the status line, then the XML.
    // The fields are split by '|', the delimiter set in the parameters row above.
    manager.Reply(200,
                  QStringLiteral("152260000005701|%1|100|Autorizado o uso da NF-e|Autorizada|0|||15/01/2026 10:15:30|5701|1|").arg(chave).toUtf8(),
                  "text/plain");
    manager.Reply(200, "<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>", "text/plain");
    cartao.Reply(200, R"({"status":2})");
    form->visaoNFe->resolverNFeFacade(form->selecionarNFe());
    EXPECT_EQ(situacao(9571), QStringLiteral("A")) << logText().toStdString();
    // Exactly one request, so the capture is neither skipped nor repeated; fatal because the next
    // line reads the last request.
    ASSERT_EQ(cartao.RequestCount(), 1);
    EXPECT_EQ(cartao.Requests().back().path, QStringLiteral("/api/public/v2/orders/ON-97501/capture"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Integração Vendas Cartão - Transação OK"))) << logText().toStdString();
}

} // namespace edoc_vendas_cartao_test
