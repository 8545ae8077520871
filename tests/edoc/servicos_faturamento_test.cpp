// The billing-side services of the manager: the customers' credit service (Supplier Pay, a fake
// service on 127.0.0.1 that the database side calls) with each call's replies and the rows after
// them, the invoices each call takes, and the billing-date control.
#include "faturamento_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_servicos_faturamento_test {

// One constant serves the environment variable, the expected Authorization header and the search
// of the log, so the three cannot drift apart.
const QByteArray kToken = "spk-7f3a9c";

// Prepares three invoices, ids 9571 to 9573 with numbers 5701 to 5703, of which the first two
// belong to a customer analysed by Supplier Pay. The tests then change states and switches on
// these same rows.
class ServicosFaturamento : public test::FaturamentoFixture {
protected:
    void SetUp() override
    {
        test::FaturamentoFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this test the
        // lines below would go on with a fixture that is only half built.
        if (HasFatalFailure())
            return;
        qputenv("KORVEL_SUPPLIER_PAY_TOKEN", kToken);
        // The address of the service is read from this row, so it has to point at the fake one.
        // The suffix added here is why the expected paths begin with /supplier.
        insere(QStringLiteral("KORVEL_MAT.INTEGRACAO_API"), {{QStringLiteral("ID_INTEGRACAO_API"), 97}, {QStringLiteral("NOME"), QStringLiteral("SupplierPay")},
                                                             {QStringLiteral("URL"), supplier.BaseUrl() + QStringLiteral("/supplier")}});
        // Customer 9301 is analysed by Supplier Pay (form 2); 9302, a new one, by the house (form 1).
        insere(QStringLiteral("KORVEL_FIN.TIPO_ANALISE_CREDITO"), {{QStringLiteral("ID_TIPO_ANALISE_CREDITO"), 1}, {QStringLiteral("DESCRICAO"), QStringLiteral("Supplier Pay")},
                                                                   {QStringLiteral("FORMA_ANALISE_CREDITO"), 2}, {QStringLiteral("SUPPLIER_ENVIO_NFE_FSDA"), 0}});
        insere(QStringLiteral("KORVEL_FIN.TIPO_ANALISE_CREDITO"), {{QStringLiteral("ID_TIPO_ANALISE_CREDITO"), 2}, {QStringLiteral("DESCRICAO"), QStringLiteral("Própria")},
                                                                   {QStringLiteral("FORMA_ANALISE_CREDITO"), 1}});
        run(QStringLiteral("UPDATE KORVEL_FIN.CLIENTE SET ID_TIPO_ANALISE_CREDITO = 1 WHERE CODIGO_CLIENTE = 9301"));
        // Inserted before the sale below is handed over to customer 9302.
        insere(QStringLiteral("KORVEL_FIN.CLIENTE"), {{QStringLiteral("CODIGO_CLIENTE"), 9302}, {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Mercado Bom Preço")},
                                                      {QStringLiteral("ID_TIPO_ANALISE_CREDITO"), 2}});
        // Takes invoice 5703 away from the customer of Supplier Pay. It stays in the romaneio and
        // in key list 1, so the tests can show that it is passed over.
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET CODIGO_CLIENTE = 9302 WHERE SEQUENCIAL_NOTA_SAIDA = 9563"));
        // Gives every order of the romaneio a transaction code made from its own number. The
        // requests are later checked for codes that begin with TX-975.
        run(QStringLiteral("UPDATE KORVEL_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'TX-' || SEQUENCIAL_PEDIDO WHERE SEQUENCIAL_ROMANEIO = 9950"));
        abreRomaneio();
        // Key list 1 holds all three invoices, so what keeps 5703 out is the type of analysis and
        // not the selection.
        U_Rotinas_BD::LimpaClausulaIn(1);
        for (int id : {9571, 9572, 9573})
            U_Rotinas_BD::InsereClausulaIn(1, Variant(double(id)));
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the token is removed to keep it from
        // reaching later tests.
        qunsetenv("KORVEL_SUPPLIER_PAY_TOKEN");
        test::FaturamentoFixture::TearDown();
    }
    // invoice, state, the credit service's records (operation and status) and the cancellation mark.
    QStringList linhasSupplier()
    {
        // Builds the state of the database as text, so that a case can compare everything in one
        // step. Invoice lines come first, such as "5701 D -", where the dash means no cancellation
        // mark. History lines follow, such as "historico 9571 SOLICITARBOLETOS 200"; these carry
        // the invoice id and not its number.
        QStringList r;
        for (const auto& l : linhas(QStringLiteral(
                 "SELECT n.numero_documento || ' ' || n.situacao || ' ' || NVL(TO_CHAR(s.supplier_pay_data_cancelada, 'YYYY-MM-DD'), '-')"
                 " FROM KORVEL_NFE.NOTA_FISCAL n, KORVEL_MAT.NOTA_SAIDA s WHERE n.id_nota_fiscal IN (9571, 9572, 9573)"
                 " AND s.id_nota_fiscal = n.id_nota_fiscal ORDER BY n.numero_documento")))
            r << l[0];
        // Ordered by its own id, so the list compares the same way on every run.
        for (const auto& l : linhas(QStringLiteral(
                 "SELECT h.id_nota_fiscal || ' ' || h.operacao || ' ' || h.status_http FROM KORVEL_VEN.SUPPLIER_PAY_HISTORICO h"
                 " ORDER BY h.id_supplier_pay_historico")))
            r << QStringLiteral("historico ") + l[0];
        return r;
    }
    // Turns the outcome of a call into text, where an empty string means that nothing was raised.
    // A case can then expect success and failure through the same field.
    QString chamar(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return ExceptionMessage(e);
        }
        return QString();
    }

    // A member, so it is already there when SetUp asks for its address and lasts as long as the
    // test that calls it.
    test::FakeService supplier;
};

// Each case queues the replies, makes the call and then compares the error, the requests, the log
// and the rows. The replies are consumed in order, so the first answers invoice 5701 and the
// second 5702.
TEST_F(ServicosFaturamento, EachSupplierPayCallAgainstTheServiceWithTheRowsAfterIt)
{
    // Taken from the database, because the cancellation mark is compared with a date of the
    // database and the clock of the test machine may differ.
    const QString hoje = valor(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'YYYY-MM-DD') FROM DUAL"));
    struct Caso {
        const char* oQue;
        QString preparo;                 // SQL run first
        std::function<void(edoc::TF_eDoc*)> chamada;
        // HTTP status and body, one for each request the case is expected to make.
        QList<QPair<int, QByteArray>> respostas;
        QStringList caminhos;            // the requests' paths, in order
        QString erro;                    // what the call raised
        QStringList log;                 // lines of the log
        QStringList depois;              // linhasSupplier() after the call
    };
    // A history row appears only for an accepted request. Refusals differ by operation:
    // revalidation stops and raises, billing puts the invoice back to 'P' and goes on, boletos
    // only log it, and cancellation sets 'P' and raises. In the billing case the 500 leaves 5701
    // in 'P' without history, the 201 keeps 5702 in 'A' with a row, and 5703 stays in 'A' because
    // no request is made for it.
    const Caso casos[] = {
        {"revalidation of every invoice of the customers it analyses, whatever their state", {},
         [](edoc::TF_eDoc* f) { f->revalidarPreAutorizacoesSupplierPay(); },
         {{200, R"({"status":"ok"})"}, {200, R"({"status":"ok"})"}},
         {"/supplier/preautorizacoes/revalidar", "/supplier/preautorizacoes/revalidar"},
         {},
         {"Supplier Pay - Validando Pré-Autorizações...NFe 5701", "", "Supplier Pay - Pré-Autorizações - Ok",
          "Supplier Pay - Validando Pré-Autorizações...NFe 5702", "", "Supplier Pay - Pré-Autorizações - Ok"},
         {"5701 D -", "5702 D -", "5703 D -", "historico 9571 REVALIDARPREAUTORIZACAO 200", "historico 9572 REVALIDARPREAUTORIZACAO 200"}},
        {"a refused revalidation stops the run with the service's reason", {},
         [](edoc::TF_eDoc* f) { f->revalidarPreAutorizacoesSupplierPay(); },
         {{422, R"({"mensagem":"Pré-autorização vencida"})"}},
         {"/supplier/preautorizacoes/revalidar"},
         QStringLiteral("Supplier Pay recusou a operação: Pré-autorização vencida"),
         {"Supplier Pay - Validando Pré-Autorizações...NFe 5701"},
         {"5701 D -", "5702 D -", "5703 D -"}},
        {"billing of the authorised invoices: a refused one goes back to processing and the next follows",
         QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (9571, 9572, 9573)"),
         [](edoc::TF_eDoc* f) { f->enviarFaturamentoSupplierPay(); },
         {{500, R"({"mensagem":"Limite de crédito excedido"})"}, {201, R"({"status":"faturado"})"}},
         {"/supplier/faturamentos", "/supplier/faturamentos"},
         {},
         {"Supplier Pay - Enviando Faturamento ...NFe 5701", "Supplier Pay recusou a operação: Limite de crédito excedido",
          "Supplier Pay - Enviando Faturamento ...NFe 5702", "Supplier Pay - Faturamento OK"},
         {"5701 P -", "5702 A -", "5703 A -", "historico 9572 ENVIARFATURAMENTO 201"}},
        {"boletos: a refusal is logged and leaves the invoice as it was",
         QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (9571, 9572, 9573)"),
         [](edoc::TF_eDoc* f) { f->solicitarBoletosSupplierPay(); },
         {{200, R"({"status":"ok"})"}, {400, R"({"mensagem":"Boletos já solicitados"})"}},
         {"/supplier/boletos", "/supplier/boletos"},
         {},
         {"Supplier Pay - Solicitando Boletos ...NFe 5701", "Supplier Pay - Boletos Ok", "Supplier Pay - Solicitando Boletos ...NFe 5702",
          "Supplier Pay recusou a operação: Boletos já solicitados"},
         {"5701 A -", "5702 A -", "5703 A -", "historico 9571 SOLICITARBOLETOS 200"}},
        {"cancellation of a cancelled invoice, marked once",
         QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE WHERE ID_NOTA_FISCAL = 9571"),
         [](edoc::TF_eDoc* f) {
             f->cancelarFaturamentoSupplierPay(9571);
             // The second call finds the cancellation mark left by the first and must send
             // nothing. Only one reply is queued and only one path expected, so a repeated request
             // would show.
             f->cancelarFaturamentoSupplierPay(9571);
         },
         {{200, R"({"status":"cancelado"})"}},
         {"/supplier/faturamentos/cancelar"},
         {},
         {"Supplier Pay - Solicitando Cancelamento ...", "Supplier Pay - Cancelamento Ok"},
         {"5701 C " + hoje, "5702 D -", "5703 D -", "historico 9571 CANCELARFATURAMENTO 200"}},
        {"a refused cancellation puts the invoice in processing and raises",
         QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE WHERE ID_NOTA_FISCAL = 9572"),
         [](edoc::TF_eDoc* f) { f->cancelarFaturamentoSupplierPay(9572); },
         {{409, R"({"mensagem":"Título já pago"})"}},
         {"/supplier/faturamentos/cancelar"},
         QStringLiteral("Supplier Pay recusou a operação: Título já pago"),
         {"Supplier Pay - Solicitando Cancelamento ..."},
         {"5701 D -", "5702 P -", "5703 D -"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        // The cases share their rows, so history, states and marks are put back before each one.
        // preparo runs afterwards, because it changes this common starting state.
        run(QStringLiteral("DELETE FROM KORVEL_VEN.SUPPLIER_PAY_HISTORICO"));
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D', DATA_CANCELAMENTO = NULL WHERE ID_NOTA_FISCAL IN (9571, 9572, 9573)"));
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET SUPPLIER_PAY_DATA_CANCELADA = NULL WHERE SEQUENCIAL_ROMANEIO = 9950"));
        if (!c.preparo.isEmpty())
            run(c.preparo);
        // The log is compared as a whole, so lines of the previous case must not remain.
        form->RichProgresso->clear();
        // The service keeps the requests of all cases. Remembering the count lets mid() pick out
        // those made by this one.
        const int antes = supplier.RequestCount();
        // Queued before the call, since the answer has to be ready when the database side makes
        // its request.
        for (const auto& [status, corpo] : c.respostas)
            supplier.Reply(status, corpo);
        EXPECT_EQ(chamar([&] { c.chamada(form); }), c.erro);
        const auto pedidos = supplier.Requests().mid(antes);
        QStringList caminhos;
        for (const auto& r : pedidos) {
            caminhos << r.path;
            EXPECT_EQ(r.method, QStringLiteral("POST"));
            EXPECT_EQ(r.Header("Authorization"), "Bearer " + kToken);
            const QJsonObject corpo = QJsonDocument::fromJson(r.body).object();
            // A body that is not valid JSON parses to an empty object, gives an empty code and
            // fails here too, with the body shown in the message.
            EXPECT_TRUE(corpo.value(QStringLiteral("codigoTransacao")).toString().startsWith(QStringLiteral("TX-975"))) << r.body.constData();
        }
        EXPECT_EQ(caminhos, c.caminhos);
        // Splitting keeps empty lines, which matters for the revalidation, whose log has a blank
        // line between the two messages of an invoice.
        EXPECT_EQ(logText().split(QLatin1Char('\n')), c.log);
        EXPECT_FALSE(logText().contains(QString::fromLatin1(kToken)));
        EXPECT_EQ(linhasSupplier(), c.depois);
    }
    // Checked after all the cases: the count covers the whole run and shows a request for which no
    // reply had been queued.
    EXPECT_EQ(supplier.UnexpectedCount(), 0);
}

// Tests the query alone, without calling the service: the state, the emission form and the switch
// of the analysis type decide whether 5701 is among its rows.
TEST_F(ServicosFaturamento, OnlyTheCustomersItAnalysesAndTheFsdaInvoicesItTakesGoToSupplierPay)
{
    struct Caso {
        const char* oQue;
        const char* situacao;
        // The emission form, the switch stored in the analysis type and the value of the query's
        // filtrarAutorizada parameter.
        int forma, enviaFsda, filtro;
        // Whether 5701 is expected; 5702 and 5703 follow from the filter and the customer.
        bool vai;
    };
    // Form 5 is FS-DA and form 1 the normal one. With the filter at 0 the state does not matter.
    // With it at 1 an authorised invoice is taken in both forms, and one in 'P' only when it has
    // form 5 and the switch is 1.
    const Caso casos[] = {
        {"any state when revalidating", "D", 1, 0, 0, true},
        {"typing is not billed", "D", 1, 0, 1, false},
        {"authorised in the normal form", "A", 1, 0, 1, true},
        {"authorised in FS-DA", "A", 5, 0, 1, true},
        {"FS-DA in processing without the analysis type's switch", "P", 5, 0, 1, false},
        {"FS-DA in processing with it", "P", 5, 1, 1, true},
        {"processing in the normal form", "P", 1, 1, 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        // 9573 gets the same state and form as 9571, so the only thing that can keep it out is its
        // customer. 9572 is left alone.
        session->execute(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = :S, FORMA_EMISSAO = :F WHERE ID_NOTA_FISCAL IN (9571, 9573)"),
                         {{QStringLiteral("S"), QString::fromLatin1(c.situacao)}, {QStringLiteral("F"), c.forma}});
        session->execute(QStringLiteral("UPDATE KORVEL_FIN.TIPO_ANALISE_CREDITO SET SUPPLIER_ENVIO_NFE_FSDA = :E"), {{QStringLiteral("E"), c.enviaFsda}});
        session->commit();
        TQuery* q = form->Q_SupplierPayClientes;
        // Closed before the parameter changes, so that Open runs the query with the new value and
        // the rows just committed.
        q->Close();
        q->ParamByName(QStringLiteral("filtrarAutorizada"))->SetAsInteger(c.filtro);
        q->Open();
        QStringList notas;
        for (q->First(); !q->Eof(); q->Next())
            notas << q->FieldByName(QStringLiteral("documento"))->AsString();
        // 5703's customer is analysed by the house and never appears; 5702 stays in typing.
        QStringList esperado;
        // Built in the order the query must return. The first case gives 5701 and 5702, the
        // authorised one in the normal form 5701 alone, and typing with the filter on gives an
        // empty list.
        if (c.vai)
            esperado << QStringLiteral("NFe 5701");
        if (c.filtro == 0)
            esperado << QStringLiteral("NFe 5702");
        EXPECT_EQ(notas, esperado);
    }
}

// The billing date is 15/01/2026 throughout; the cases vary the state of that date and the exit
// date of the invoice. A refusal shows one error box and raises EAbort.
TEST_F(ServicosFaturamento, TheBillingDateMustBeOpenAndTheInvoiceLeaveOnIt)
{
    struct Caso {
        const char* oQue;
        const char* situacao;  // nullptr: no billing-date row
        QString saida;
        QString mensagem;      // the error box; empty: accepted
    };
    // Shared by two cases, since a date without a row and a date in state 'P' must give the same
    // message.
    const QString naoAberta = QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ");
    // The first three cases have matching dates and fail on the state of the billing date. The
    // next two have it open and fail on the exit date: the 14th gives the message with both dates,
    // and the 16th a different one. Only an open date with the same day passes.
    const Caso casos[] = {
        {"no billing date", nullptr, QStringLiteral("15/01/2026"), naoAberta},
        {"prepared counts as not opened", "P", QStringLiteral("15/01/2026"), naoAberta},
        {"closed", "F", QStringLiteral("15/01/2026"), QStringLiteral("Operação não permitida! A Data de Faturamento escolhida está Fechada! ")},
        {"an earlier exit date", "A", QStringLiteral("14/01/2026"),
         QStringLiteral("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela principal! "
                        "(Data Saída Nota: 14/01/2026 Data de Faturamento: 15/01/2026)")},
        {"the day after", "A", QStringLiteral("16/01/2026"), QStringLiteral("A Data Movimento 16/01/2026 maior que a Data do Faturamento 15/01/2026")},
        {"the same day, open", "A", QStringLiteral("15/01/2026"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        // Clears the rows of both companies, so that each case starts with no billing date at all.
        run(QStringLiteral("DELETE FROM KORVEL_FIS.CONTROLE_DATA_FATURAMENTO"));
        if (c.situacao)
            session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.CONTROLE_DATA_FATURAMENTO (DATA_FATURAMENTO, CODIGO_EMPRESA, SITUACAO)"
                                            " VALUES (TO_DATE('15/01/2026', 'DD/MM/YYYY'), 1, :S)"),
                             {{QStringLiteral("S"), QString::fromLatin1(c.situacao)}});
        // Another company's open date does not count.
        run(QStringLiteral("INSERT INTO KORVEL_FIS.CONTROLE_DATA_FATURAMENTO (DATA_FATURAMENTO, CODIGO_EMPRESA, SITUACAO)"
                           " VALUES (TO_DATE('15/01/2026', 'DD/MM/YYYY'), 2, 'A')"));
        UiScript script;
        // An accepted case leaves the script empty and must come through without a box.
        if (!c.mensagem.isEmpty())
            script.ExpectMessage(c.mensagem, mrOk);
        bool abortou = false;
        try {
            form->validarDataFaturamento(form, QStringLiteral("15/01/2026"), c.saida, 1);
        } catch (const EAbort&) {
            abortou = true;
        }
        EXPECT_EQ(abortou, !c.mensagem.isEmpty());
        EXPECT_EQ(script.Pending(), 0);
        if (!c.mensagem.isEmpty()) {
            // An ASSERT, because the next lines index the first box.
            ASSERT_EQ(script.Shown().size(), 1);
            EXPECT_EQ(script.Shown()[0].text, c.mensagem);
            EXPECT_EQ(script.Shown()[0].icon, mtError);
        }
    }
}

// Runs the check over the invoices of the romaneio three times: with one leaving a day late, with
// that one in contingency, and with the check switched off.
TEST_F(ServicosFaturamento, TheSendOfARomaneioChecksEveryNormalInvoicesBillingDate)
{
    run(QStringLiteral("INSERT INTO KORVEL_FIS.CONTROLE_DATA_FATURAMENTO (DATA_FATURAMENTO, CODIGO_EMPRESA, SITUACAO)"
                       " VALUES (TO_DATE('15/01/2026', 'DD/MM/YYYY'), 1, 'A')"));
    // Only this invoice is moved to the 16th, so it is the one that causes the refusal.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET DATA_SAIDA_ENTRADA = TO_DATE('16/01/2026', 'DD/MM/YYYY') WHERE ID_NOTA_FISCAL = 9573"));
    // The open dataset still has the old exit date; it is reopened to take up the change.
    form->Q_Romaneio->Close();
    form->Q_Romaneio->Open();
    // The check depends on these three fields of the form: the switch, the billing date as text
    // and the company.
    form->vParametroDataFaturamento = 1;
    form->vDataFaturamento = QStringLiteral("15/01/2026");
    form->vCodigoEmpresa = 1;
    UiScript script;
    script.ExpectMessage(QStringLiteral("A Data Movimento 16/01/2026 maior que a Data do Faturamento 15/01/2026"), mrOk);
    EXPECT_THROW(form->verificaDataFaturamentoRomaneio(), EAbort);
    EXPECT_EQ(script.Pending(), 0);
    // An invoice in contingency is not held to the billing date.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 5 WHERE ID_NOTA_FISCAL = 9573"));
    // Reopened again, so that the check sees the new emission form and not the rows read before
    // the update.
    form->Q_Romaneio->Close();
    form->Q_Romaneio->Open();
    // An empty script for the calls that must pass, since neither is expected to show a message.
    UiScript nada;
    EXPECT_NO_THROW(form->verificaDataFaturamentoRomaneio());
    // With the parameter at 0 the billing date is not looked at, so the call passes even after the
    // control rows are deleted below.
    form->vParametroDataFaturamento = 0;
    run(QStringLiteral("DELETE FROM KORVEL_FIS.CONTROLE_DATA_FATURAMENTO"));
    EXPECT_NO_THROW(form->verificaDataFaturamentoRomaneio());
}

} // namespace edoc_servicos_faturamento_test
