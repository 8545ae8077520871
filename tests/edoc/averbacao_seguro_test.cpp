// The cargo-insurance endorsement of CT-e from the manager's CT-e view against a fake insurer's
// SOAP service on 127.0.0.1: the envelope as posted, the typed reply of each kind of answer, the
// insurance, trip-order and MDF-e rows after each, and where the insurer's password may go.
#include "cte_fixture.h"

#include "edoc/U_AverbacaoSeguro.h"
#include "edoc/U_AverbacaoSeguroATM.h"
#include "fake_service.h"
#include "platform/net/soap.h"
#include "test_support.h"

#include <QFile>

using namespace korvel;
using namespace korvel::ui;
using namespace korvel::edoc::U_AverbacaoSeguro;

namespace edoc_averbacao_seguro_test {

// A password with the characters an envelope or a log would mangle.
const QString kSenhaSeguradora = QStringLiteral("At#9<&>\"sx");
// The number is compared as text all the way from the answer to the rows. Its leading zero would
// vanish if any step on the way turned it into a numeric type.
const QString kProtocolo = QStringLiteral("06513240000000000000000000012345");

// The insurer's answer travels as escaped text inside the string-typed return element, not as
// child elements. The client therefore reads two layers: the SOAP envelope first, then the
// unescaped text as an XML document of its own.
QByteArray envelope(const QString& retorno)
{
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>"
            "<NS1:averbaCTeResponse xmlns:NS1=\"urn:ATMWebSvr\"><return xsi:type=\"xsd:string\">"
            + retorno.toHtmlEscaped() + "</return></NS1:averbaCTeResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>")
        .toUtf8();
}

// Builds an accepted answer, with marca naming the element that wraps it, so "TESTE" gives the
// same content under a TESTE element. An empty protocolo still leaves an empty PROTOCOLONUMERO
// element in place, which is how the success without a number is made.
QString averbado(const QString& protocolo, const char* marca = "AVERBADO")
{
    // Both %1 places take the marker, so the opening and closing tags match. The date and time
    // fixed here, 18/12/2026 10:31:05, are what the tests later read back from DATA_AVERBACAO and
    // DATA_CANCELAMENTO.
    return QStringLiteral("<Resposta><%1><NUMDOC>3601</NUMDOC><SERIEDOC>1</SERIEDOC><FILIALDOC>1</FILIALDOC><CNPJEMISSOR>47382916000117"
                          "</CNPJEMISSOR><PROTOCOLO><DATA>18/12/2026</DATA><HORA>10:31:05</HORA><PROTOCOLONUMERO>%2</PROTOCOLONUMERO>"
                          "</PROTOCOLO></%1></Resposta>")
        .arg(QLatin1String(marca), protocolo);
}

// Builds a refusal. The description is decoded as UTF-8 because the callers pass accented text,
// and it goes in unescaped, so it has to be well-formed XML content already.
QString erro(const char* codigo, const char* descricao, const QString& protocolo = {})
{
    // An earlier protocol is nested inside ERRODETALHE as part of the error. Without one the whole
    // PROTOCOLO element is absent, not merely empty, and that difference separates "already
    // endorsed" from a plain refusal for code 001.
    const QString anterior = protocolo.isEmpty() ? QString()
                                                 : QStringLiteral("<PROTOCOLO><DATA>17/12/2026</DATA><HORA>08:00:00</HORA>"
                                                                  "<PROTOCOLONUMERO>%1</PROTOCOLONUMERO></PROTOCOLO>")
                                                       .arg(protocolo);
    return QStringLiteral("<Resposta><ERRO><NUMDOC>3601</NUMDOC><ERRODETALHE><CODIGO>%1</CODIGO><VALORENVIADO>x</VALORENVIADO>"
                          "<DESCCOMPLETA>%2</DESCCOMPLETA>%3</ERRODETALHE></ERRO></Resposta>")
        .arg(QLatin1String(codigo), QString::fromUtf8(descricao), anterior);
}

// Runs the endorsement from the CT-e view against a fake insurer. SetUp leaves CT-e 9601 insured
// but not endorsed, tied to one trip order and one MDF-e of the same insurer. The tests then queue
// replies, press the button through averba, and read the log and the rows.
class Averbacao : public test::CTeFixture {
protected:
    // The statements below use the base fixture's session, and those on CT-e 9601 are updates, so
    // its rows must exist by then. That is why the base SetUp comes first.
    void SetUp() override
    {
        CTeFixture::SetUp();
        // The fake server is a member, so it is already listening when SetUp runs and its address
        // can be published here. GoogleTest builds a new fixture object for each test, so the
        // request count starts from zero each time.
        qputenv("KORVEL_ATM_AVERBACAO_HOST", seguradora.BaseUrl().toUtf8());
        // The password is bound as a parameter, so it reaches the column character for character,
        // with no quoting in the SQL text to alter it.
        session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE, USUARIO_WEB_SERVICE,"
                                        " SENHA_WEB_SERVICE, CODIGO_ATM, BO_ENVIAR_AVERBACAO_PENDENTE, NUMERO_DIA_ENVIO)"
                                        " VALUES (1, 'Seguradora Cerrado', 1, 'transp01', :S, 'ATM0042', 1, 30)"),
                         {{QStringLiteral("S"), kSenhaSeguradora}});
        // Ends the insert's transaction, so a later rollback on this session, such as the one in
        // the first test, cannot take the insurer row away.
        session->commit();
        // With state and number NULL, any value a test finds afterwards was written by its own
        // run. The insurance row and the CT-e share the id 9601 here, but that does not hold in
        // general: the row of CT-e 9603 is 9602.
        run(QStringLiteral("UPDATE KORVEL_FIS.CTE_SEGURO SET ID_SEGURADORA = 1, SITUACAO_AVERBACAO = NULL, NUMERO_AVERBACAO = NULL WHERE ID_CTE_SEGURO = 9601"));
        // Both documents are stored from the start, the CT-e and its cancellation. A test that
        // needs the cancellation posted just changes SITUACAO to 'C'.
        run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = 'A', ARQUIVO_CTE = '<cteProc versao=\"3.00\"><CTe>3601</CTe></cteProc>',"
                           " XML_CANCELAMENTO = '<procEventoCTe><evento>cancela 3601</evento></procEventoCTe>' WHERE ID_CTE = 9601"));
        // The trip order of the CT-e insured with the same insurer, and an MDF-e carrying it.
        run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_VIAGEM_PEDIDO_SEGURO (ID_CTE_VIAGEM_PEDIDO_SEGURO, ID_CTE_VIAGEM_PEDIDO, ID_SEGURADORA)"
                           " VALUES (1, 9611, 1)"));
        // The chain to the MDF-e: document row 7001 ties MDF-e 7001 to CT-e 9601, and insurance
        // row 7101 gives it the same insurer 1. The endorsement numbers the tests count hang on
        // 7101.
        run(QStringLiteral("INSERT INTO KORVEL_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE) VALUES (7001, 1, 501, 'A')"));
        run(QStringLiteral("INSERT INTO KORVEL_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, ID_CTE) VALUES (7001, 7001, 9601)"));
        run(QStringLiteral("INSERT INTO KORVEL_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, ID_SEGURADORA) VALUES (7101, 7001, 1)"));
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so an address left here would reach the
        // tests that run next.
        qunsetenv("KORVEL_ATM_AVERBACAO_HOST");
        CTeFixture::TearDown();
    }
    // The CT-e view with these CT-e ticked and its "Averbar Seguro" pressed; the log afterwards.
    QString averba(const QList<int>& marcados, const QList<int>& vista = {9601})
    {
        QString log;
        UiScript script;
        // Everything is read inside this callback, while the view is open. The log and the
        // selection leave it through the captured references.
        abreCTe(vista, script, [&](edoc::TF_eDoc* f) {
            for (int id : marcados)
                marca(f->Q_Cte, id, 1);
            RunHandler(f, [f] { f->btnAverbarSeguroManual->Click(); });
            log = f->RichProgresso->toPlainText();
            // A test may call averba more than once. Without clearing, the ids of an earlier run
            // would stay in the list and be compared again.
            selecionadosDepois.clear();
            for (f->Q_CTeSelecionado->First(); !f->Q_CTeSelecionado->Eof(); f->Q_CTeSelecionado->Next())
                selecionadosDepois << f->Q_CTeSelecionado->FieldByName(QStringLiteral("ID_CTE"))->AsInteger();
        });
        // Checks that no scripted dialog was left waiting when the view's work ended.
        EXPECT_EQ(script.Pending(), 0);
        return log;
    }
    // The column goes into the SELECT as plain text, so an SQL expression works as well as a name.
    // The date checks use this by passing a TO_CHAR call, which fixes the format they compare. A
    // NULL column is read as empty text.
    QString seguro(const char* coluna, int id = 9601)
    {
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_FIS.CTE_SEGURO WHERE ID_CTE_SEGURO = %2").arg(QLatin1String(coluna)).arg(id));
    }
    // The endorsements of the test's MDF-e (the demo's MDF-e carry their own).
    int averbacoesMDFe() { return valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.MDFE_SEGURO_AVERBACAO WHERE ID_MDFE_SEGURO = 7101")).toInt(); }

    // Replies are queued and served in order, one per request, while the recorded requests add up
    // over the whole test. Checks on RequestCount therefore cover every run made so far, not just
    // the last one.
    test::FakeService seguradora;
    // The CT-e ids still in the view's selection after the last run, in the order of its dataset.
    QList<int> selecionadosDepois;
};

// Covers one accepted endorsement from end to end, then the same CT-e sent again and answered with
// code 001 and the same protocol.
TEST_F(Averbacao, TheEnvelopeIsTheFixtureAndAnAcceptedAnswerRecordsTheEndorsementOnTheCTeItsTripOrderAndItsMDFe)
{
    seguradora.Reply(200, envelope(averbado(kProtocolo)), "text/xml; charset=utf-8");
    const QString log = averba({9601});
    // What the insurer recorded stays recorded whatever the connection's transaction does next.
    session->rollback();

    // An assertion that stops the test, because the next line takes the first request by index.
    ASSERT_EQ(seguradora.RequestCount(), 1);
    const test::RecordedRequest pedido = seguradora.Requests().at(0);
    EXPECT_EQ(pedido.path, QStringLiteral("/index.soap"));
    // The quotation marks belong to the header's value, so they are part of the comparison.
    EXPECT_EQ(pedido.Header("SOAPAction"), QByteArray("\"urn:ATMWebSvr#averbaCTe\""));
    QFile fixture(test::fixturePath(QStringLiteral("edoc_averbacao/averbaCTe_envio.xml")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // Only the fixture file is trimmed, to drop a line break at its end. The posted body is
    // compared as it came, so stray blanks around the envelope would fail here.
    EXPECT_EQ(QString::fromUtf8(pedido.body), QString::fromUtf8(fixture.readAll()).trimmed());

    EXPECT_TRUE(log.contains(QStringLiteral("Iniciando processo de Averbação Seguro CTe...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Averbação Seguro. CTe 3601 Averbado com Sucesso! Protocolo Averbação: ") + kProtocolo)) << log.toStdString();
    EXPECT_FALSE(log.contains(kSenhaSeguradora));
    EXPECT_EQ(seguro("SITUACAO_AVERBACAO"), QStringLiteral("A"));
    EXPECT_EQ(seguro("ORIGEM_AVERBACAO"), QStringLiteral("A"));
    EXPECT_EQ(seguro("NUMERO_AVERBACAO"), kProtocolo);
    // The stored moment is the one in the insurer's answer, not the clock of the machine running
    // the test.
    EXPECT_EQ(seguro("TO_CHAR(DATA_AVERBACAO, 'DD/MM/YYYY HH24:MI:SS')"), QStringLiteral("18/12/2026 10:31:05"));
    EXPECT_FALSE(seguro("USUARIO_AVERBACAO").isEmpty());
    EXPECT_TRUE(seguro("XML_RETORNO_AVERBACAO").contains(QStringLiteral("<PROTOCOLONUMERO>") + kProtocolo));
    // One answer feeds three places: the CT-e's insurance row, the trip order's insurance and the
    // MDF-e's endorsements. All must carry the same number.
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_AVERBACAO FROM KORVEL_FIS.CTE_VIAGEM_PEDIDO_SEGURO WHERE ID_CTE_VIAGEM_PEDIDO_SEGURO = 1")), kProtocolo);
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_AVERBACAO FROM KORVEL_FIS.MDFE_SEGURO_AVERBACAO WHERE ID_MDFE_SEGURO = 7101")), kProtocolo);

    // Endorsed again with the same number: the MDF-e keeps one row of it.
    seguradora.Reply(200, envelope(erro("001", "Documento já averbado", kProtocolo)), "text/xml");
    averba({9601});
    // The second answer is an error by its form, but it names the earlier protocol and so counts
    // as endorsed. The number is already on the MDF-e, so the count stays at 1 and does not become
    // 2.
    EXPECT_EQ(averbacoesMDFe(), 1);
    EXPECT_EQ(seguro("SITUACAO_AVERBACAO"), QStringLiteral("A"));
}

// Each kind of answer: the typed reply, the line in the log and the insurance row after it.
TEST_F(Averbacao, EachKindOfAnswerGivesItsLineAndItsRow)
{
    // The expected outcome of one answer. An empty situacao or numero means the column is still
    // NULL after the run.
    struct Caso {
        const char* nome;
        QByteArray resposta;
        int status;
        const char* situacao;
        QString numero;
        QString linha;
    };
    // An answer with a protocol ends in 'A', whether it comes as a success, a test or code 001. A
    // refusal, or an answer lacking the protocol, ends in 'P' with no number. The SOAP fault
    // writes nothing, and the password it echoes is shown as ***. In the success without a
    // protocol the error code is empty, which explains the two blanks before the bar in its line.
    const QList<Caso> casos{
        {"aceita", envelope(averbado(kProtocolo)), 200, "A", kProtocolo,
         QStringLiteral("Averbação Seguro. CTe 3601 Averbado com Sucesso! Protocolo Averbação: ") + kProtocolo},
        {"teste", envelope(averbado(QStringLiteral("TST-1"), "TESTE")), 200, "A", QStringLiteral("TST-1"),
         QStringLiteral("Averbação Seguro. CTe 3601 Averbado com Sucesso! Protocolo Averbação: TST-1")},
        {"recusada", envelope(erro("105", "Valor da mercadoria acima do limite da apólice")), 200, "P", QString(),
         QStringLiteral("Averbação Seguro. CTe 3601. Erro: 105 | Valor da mercadoria acima do limite da apólice")},
        {"já averbada", envelope(erro("001", "Documento já averbado", QStringLiteral("PRT-ANTERIOR"))), 200, "A",
         QStringLiteral("PRT-ANTERIOR"), QStringLiteral("Averbação Seguro. CTe 3601 Averbado com Sucesso! Protocolo Averbação: PRT-ANTERIOR")},
        // A refusal that quotes the success marker in its own text is still a refusal.
        {"recusa que cita o marcador",
         envelope(QStringLiteral("<Resposta><ERRO><ERRODETALHE><CODIGO>107</CODIGO><DESCCOMPLETA><![CDATA[Esperado <AVERBADO> ou <TESTE>]]>"
                                 "</DESCCOMPLETA></ERRODETALHE><!-- <AVERBADO> --></ERRO></Resposta>")),
         200, "P", QString(), QStringLiteral("Averbação Seguro. CTe 3601. Erro: 107 | Esperado <AVERBADO> ou <TESTE>")},
        {"marcador aninhado na recusa",
         envelope(QStringLiteral("<Resposta><ERRO><AVERBADO>N</AVERBADO><ERRODETALHE><CODIGO>108</CODIGO><DESCCOMPLETA>Apólice vencida</DESCCOMPLETA>"
                                 "</ERRODETALHE></ERRO></Resposta>")),
         200, "P", QString(), QStringLiteral("Averbação Seguro. CTe 3601. Erro: 108 | Apólice vencida")},
        // "Already endorsed" without the earlier protocol, or a success without one, records nothing.
        {"já averbada sem protocolo", envelope(erro("001", "Documento já averbado")), 200, "P", QString(),
         QStringLiteral("Averbação Seguro. CTe 3601. Erro: 001 | Documento já averbado")},
        {"aceita sem protocolo", envelope(averbado(QString())), 200, "P", QString(),
         QStringLiteral("Averbação Seguro. CTe 3601. Erro:  | A seguradora respondeu sem o número do protocolo de averbação.")},
        {"falha SOAP",
         QByteArray("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                    "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Login recusado para transp01/")
             + kSenhaSeguradora.toHtmlEscaped().toUtf8() + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
         500, "", QString(), QStringLiteral("Login recusado para transp01/***")},
    };
    for (const Caso& c : casos) {
        // Each case starts from a clean row. Otherwise the SOAP fault, which must leave the state
        // empty, would find the 'P' written by the case before it.
        run(QStringLiteral("UPDATE KORVEL_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = NULL, NUMERO_AVERBACAO = NULL WHERE ID_CTE_SEGURO = 9601"));
        seguradora.Reply(c.status, c.resposta, "text/xml");
        const QString log = averba({9601});
        // The view is released so that the next round opens a new one, with a log holding that
        // round's lines alone.
        form->Free();
        form = nullptr;
        EXPECT_TRUE(log.contains(c.linha)) << c.nome << "\n" << log.toStdString();
        EXPECT_FALSE(log.contains(kSenhaSeguradora)) << c.nome;
        EXPECT_EQ(seguro("SITUACAO_AVERBACAO"), QString::fromLatin1(c.situacao)) << c.nome;
        EXPECT_EQ(seguro("NUMERO_AVERBACAO"), c.numero) << c.nome;
    }
    // Nine cases, nine requests: every case did call the service, and none was sent twice, not
    // even the one answered with status 500.
    EXPECT_EQ(seguradora.RequestCount(), casos.size());
}

// Calls the parser directly, without the service or the view, to check fields that the log lines
// do not show.
TEST_F(Averbacao, TheParserReadsEachAnswer)
{
    // Both markers are present and TESTE comes first, yet the result is trAverbado. The choice
    // therefore does not depend on the order of the elements, and the protocol is read from within
    // AVERBADO.
    const TXMLAverbacao ambos = InterpretaRetornoAverbacao(QStringLiteral("<R><TESTE/><AVERBADO><PROTOCOLO><PROTOCOLONUMERO>9</PROTOCOLONUMERO>"
                                                                          "</PROTOCOLO></AVERBADO></R>"));
    EXPECT_EQ(ambos.tipoRetorno, trAverbado);
    EXPECT_EQ(ambos.ProtocoloAverbacao, QStringLiteral("9"));
    const TXMLAverbacao recusa = InterpretaRetornoAverbacao(erro("105", "Limite"));
    EXPECT_EQ(recusa.tipoRetorno, trErroAverbacao);
    EXPECT_EQ(recusa.CodigoErro, QStringLiteral("105"));
    EXPECT_EQ(recusa.ValorEnviado, QStringLiteral("x"));
    // The word "Limite" in the description must not end up in the field of that name, which stays
    // empty for this answer.
    EXPECT_TRUE(recusa.Limite.isEmpty());
    // Text that is not XML raises an exception instead of passing for a refusal, so a caller
    // cannot mistake a maintenance notice for the insurer's decision.
    EXPECT_THROW(InterpretaRetornoAverbacao(QStringLiteral("Serviço em manutenção")), Exception);
}

// A CT-e whose insurance is not the company's, or whose insurer does not use the service, calls nobody.
TEST_F(Averbacao, WithoutTheCompanysInsuranceOrTheServiceNothingIsCalledOrWritten)
{
    // Each case is one change to the data plus the result type that change must give.
    struct Caso {
        const char* nome;
        QString sql;
        TTipoRetorno tipo;
    };
    // An insurance row already in state 'C' gives the same type as one under the sender's
    // responsibility, while switching the service off at the insurer has a type of its own.
    const QList<Caso> casos{
        {"responsabilidade do remetente", QStringLiteral("UPDATE KORVEL_FIS.CTE_SEGURO SET RESPONSAVEL_SEGURO = 0 WHERE ID_CTE_SEGURO = 9601"),
         trNaoPossuiSeguradora},
        {"seguradora sem web service", QStringLiteral("UPDATE KORVEL_FIS.SEGURADORA SET UTILIZA_WEB_SERVICE = 0"), trNaoUtilizaWebService},
        {"seguro cancelado", QStringLiteral("UPDATE KORVEL_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'C' WHERE ID_CTE_SEGURO = 9601"),
         trNaoPossuiSeguradora},
    };
    for (const Caso& c : casos) {
        // Both settings are put back before each case, since the changes would otherwise pile up.
        // The third case, for instance, would still find the service switched off by the second
        // and report that type instead.
        run(QStringLiteral("UPDATE KORVEL_FIS.CTE_SEGURO SET RESPONSAVEL_SEGURO = 4, SITUACAO_AVERBACAO = NULL WHERE ID_CTE_SEGURO = 9601"));
        run(QStringLiteral("UPDATE KORVEL_FIS.SEGURADORA SET UTILIZA_WEB_SERVICE = 1"));
        run(c.sql);
        // The same case is tried twice, first by the direct call that returns the type and then
        // through the button, whose trace is the log.
        EXPECT_EQ(ExecutaAverbacaoCTe(0, 9601).tipoRetorno, c.tipo) << c.nome;
        const QString log = averba({9601});
        form->Free();
        form = nullptr;
        // The full stop in the searched text matters. The opening line of a run says "Averbação
        // Seguro CTe..." without it, so only a line about a particular CT-e would match.
        EXPECT_FALSE(log.contains(QStringLiteral("Averbação Seguro. CTe"))) << c.nome;
        // The check is for "not endorsed" rather than for NULL, because the cancelled case rightly
        // keeps its 'C'.
        EXPECT_NE(seguro("SITUACAO_AVERBACAO"), QStringLiteral("A")) << c.nome;
    }
    EXPECT_EQ(seguradora.RequestCount(), 0);
}

// A cancelled CT-e has its endorsement cancelled with its cancellation XML; the MDF-e drops the number.
TEST_F(Averbacao, ACancelledCTeHasItsEndorsementCancelledAndTheMDFeDropsTheNumber)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = 'C' WHERE ID_CTE = 9601"));
    // The state before the run is an endorsement numbered AV-77, the same number held by the MDF-e
    // row inserted next and returned in the reply.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'A', NUMERO_AVERBACAO = 'AV-77' WHERE ID_CTE_SEGURO = 9601"));
    run(QStringLiteral("INSERT INTO KORVEL_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO) VALUES (1, 7101, 'AV-77')"));
    seguradora.Reply(200, envelope(averbado(QStringLiteral("AV-77"))), "text/xml");
    const QString log = averba({9601});
    ASSERT_EQ(seguradora.RequestCount(), 1);
    // The body must carry XML_CANCELAMENTO, which the marker text inside it proves. ARQUIVO_CTE is
    // filled too, so sending the wrong document would be noticed.
    EXPECT_TRUE(test::texto(seguradora.Requests().at(0).body).contains(QStringLiteral("cancela 3601")));
    EXPECT_TRUE(log.contains(QStringLiteral("Averbação Seguro. CTe 3601 Cancelamento Averbação com Sucesso! Protocolo Averbação: AV-77")))
        << log.toStdString();
    EXPECT_EQ(seguro("SITUACAO_AVERBACAO"), QStringLiteral("C"));
    // The reply has the same form as an endorsement's, but here its date goes to the cancellation
    // column.
    EXPECT_EQ(seguro("TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"), QStringLiteral("18/12/2026 10:31:05"));
    EXPECT_TRUE(seguro("XML_RETORNO_CANCELAMENTO").contains(QStringLiteral("AV-77")));
    EXPECT_EQ(averbacoesMDFe(), 0);
}

// Every run retries the cancellations still pending at the insurer, and leaves the clerk's own
// selection in place afterwards.
TEST_F(Averbacao, ARunRetriesThePendingCancellationsAndKeepsTheClerksSelection)
{
    // The issue date is set three days back, less than the 30 in the insurer's NUMERO_DIA_ENVIO.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = 'C', DATA_EMISSAO = SYSDATE - 3,"
                       " XML_CANCELAMENTO = '<procEventoCTe><evento>cancela 3603</evento></procEventoCTe>' WHERE ID_CTE = 9603"));
    // This is the insurance row of CT-e 9603. State 'P' on a cancelled CT-e is what marks the
    // cancellation as still owed to the insurer.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE_SEGURO SET ID_SEGURADORA = 1, SITUACAO_AVERBACAO = 'P',"
                       " XML_RETORNO_AVERBACAO = '<Resposta/>' WHERE ID_CTE_SEGURO = 9602"));
    // The order of the replies follows the order of the calls: the ticked CT-e is endorsed first,
    // and the pending cancellation goes out after it.
    seguradora.Reply(200, envelope(averbado(kProtocolo)), "text/xml");
    seguradora.Reply(200, envelope(averbado(QStringLiteral("CANC-3603"))), "text/xml");
    // Both CT-e are in the view but only 9601 is ticked, so a second request can come only from
    // the retry.
    averba({9601}, {9601, 9603});
    ASSERT_EQ(seguradora.RequestCount(), 2);
    EXPECT_TRUE(test::texto(seguradora.Requests().at(1).body).contains(QStringLiteral("cancela 3603")));
    EXPECT_EQ(seguro("SITUACAO_AVERBACAO", 9602), QStringLiteral("C"));
    // The run handled 9603 as well, yet the selection afterwards is exactly what was ticked.
    EXPECT_EQ(selecionadosDepois, QList<int>{9601});
}

// The password goes only to the configured address: through TLS when it is https, and never on to
// where a redirect points.
TEST_F(Averbacao, ThePasswordTravelsOnlyOverTheConfiguredTransport)
{
    // A second fake server, speaking TLS, takes the place of the fixture's own for the first part
    // of this test.
    test::FakeService segura(test::FakeService::Transport::Https);
    qputenv("KORVEL_ATM_AVERBACAO_HOST", segura.BaseUrl().toUtf8());
    // Gives the client the authority file of this server, so that its certificate can be verified.
    qputenv("KORVEL_HTTP_CA_FILE", segura.CaFile().toUtf8());
    // Without this guard, a fake that had come up in plain http would let the first part pass
    // without showing anything about TLS.
    ASSERT_TRUE(segura.BaseUrl().startsWith(QStringLiteral("https://")));
    segura.Reply(200, envelope(averbado(kProtocolo)), "text/xml");
    averba({9601});
    form->Free();
    form = nullptr;
    ASSERT_EQ(segura.RequestCount(), 1);
    // The ampersand and the angle brackets are escaped, while the double quote stays as it is,
    // which element text allows.
    EXPECT_TRUE(test::texto(segura.Requests().at(0).body).contains(QStringLiteral("<senha xsi:type=\"xsd:string\">At#9&lt;&amp;&gt;\"sx</senha>")));
    EXPECT_EQ(seguro("SITUACAO_AVERBACAO"), QStringLiteral("A"));

    // A server that sends the call elsewhere does not get the password passed on.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = NULL WHERE ID_CTE_SEGURO = 9601"));
    test::FakeService outro;
    qputenv("KORVEL_ATM_AVERBACAO_HOST", seguradora.BaseUrl().toUtf8());
    // A 307 asks the client to repeat the same method and body at the new address, so following it
    // would hand over the envelope with the password in it.
    seguradora.Reply({307, {}, "text/plain", {{"Location", (outro.BaseUrl() + QStringLiteral("/index.soap")).toUtf8()}}});
    const QString log = averba({9601});
    EXPECT_EQ(outro.RequestCount(), 0);
    // A redirect is not an answer from the insurer, so the state stays NULL and the CT-e can be
    // sent again. The log names the status 307 instead.
    EXPECT_TRUE(seguro("SITUACAO_AVERBACAO").isEmpty());
    EXPECT_FALSE(log.contains(kSenhaSeguradora));
    EXPECT_TRUE(log.contains(QStringLiteral("307"))) << log.toStdString();

    // Plain http to another machine (the v4-mapped loopback stands for one): refused before sending.
    const int antes = seguradora.RequestCount();
    // The port is the fake's own, so a call that did go out would arrive there and raise the
    // count.
    qputenv("KORVEL_ATM_AVERBACAO_HOST", QStringLiteral("http://[::ffff:127.0.0.1]:%1").arg(seguradora.Port()).toUtf8());
    const QString recusa = averba({9601});
    EXPECT_EQ(seguradora.RequestCount(), antes);
    EXPECT_TRUE(recusa.contains(QStringLiteral("não é https. Configure ATM_AVERBACAO_HOST com um endereço https."))) << recusa.toStdString();
    EXPECT_TRUE(seguro("SITUACAO_AVERBACAO").isEmpty());
}

// No address of the insurer is built in: without the setting the run says which one is missing.
TEST_F(Averbacao, WithoutTheServicesAddressTheRunNamesTheSetting)
{
    qunsetenv("KORVEL_ATM_AVERBACAO_HOST");
    // The setting could also come from the installation file, so one without it is put in place
    // until the end of the test. The message names the setting without the prefix its environment
    // variable has.
    test::InstallationFile semArquivo(QByteArray("[installation]\n"));
    const QString log = averba({9601});
    EXPECT_TRUE(log.contains(QStringLiteral("Endereço do serviço de averbação não configurado (ATM_AVERBACAO_HOST)."))) << log.toStdString();
    EXPECT_EQ(seguradora.RequestCount(), 0);
    EXPECT_TRUE(seguro("SITUACAO_AVERBACAO").isEmpty());
}

// With FSemControle set, pressing the button must end in a warning, before any call to the
// insurer.
TEST_F(Averbacao, WithoutTheManagerTheButtonWarnsAndEndorsesNothing)
{
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        marca(f->Q_Cte, 9601, 1);
        screenshot(f, QStringLiteral("edoc_cte_averbar_seguro.png"));
        f->FSemControle = true;
        RunHandler(f, [f] { f->btnAverbarSeguroManual->Click(); });
    }, [&] {
        // The expected dialog is scripted with its full text and the answer it gets. The check on
        // Pending below then proves that it was really shown.
        script.ExpectMessage(QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle."), mrOk);
    });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(seguradora.RequestCount(), 0);
}

// Bound by the service's description, the proxy reads the address of its own port there and posts
// the endorsement to it; a decoy port of another service is never called.
TEST(AverbacaoPelaDescricao, TheEndorsementGoesToTheAddressTheDescriptionsPortNames)
{
    // This test has no fixture behind it, so it starts its own server and sets the address itself.
    test::FakeService servico;
    qputenv("KORVEL_ATM_AVERBACAO_HOST", servico.BaseUrl().toUtf8());
    // Clears the variable in a destructor, so it is also cleared when a failed ASSERT returns from
    // the test early.
    struct Solta {
        ~Solta() { qunsetenv("KORVEL_ATM_AVERBACAO_HOST"); }
    } solta;
    const QString base = servico.BaseUrl();
    // Both services have a port with the same name, and the decoy comes first. Choosing by port
    // name alone would post to /outro, so the service's name has to take part in the choice.
    servico.Reply(200, QStringLiteral("<?xml version=\"1.0\"?><wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\""
                                      " xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                                      "<wsdl:service name=\"OutroSvr\"><wsdl:port name=\"ATMWebSvrPort\"><soap:address location=\"%1/outro\"/>"
                                      "</wsdl:port></wsdl:service><wsdl:service name=\"ATMWebSvr\"><wsdl:port name=\"ATMWebSvrPort\""
                                      " binding=\"tns:ATMWebSvrBinding\"><soap:address location=\"%1/ws/index.soap\"/></wsdl:port>"
                                      "</wsdl:service></wsdl:definitions>")
                                .arg(base)
                                .toUtf8(),
                  "text/xml");
    servico.Reply(200, envelope(averbado(kProtocolo)), "text/xml; charset=utf-8");
    auto atm = edoc::U_AverbacaoSeguroATM::ObtemServicoAverbacao(true);
    EXPECT_EQ(atm->Transport().WSDLLocation(), base + QStringLiteral("/index.soap?wsdl/averbaCTeRequest"));
    // The result is the inner answer with its escaping already undone, equal to the text given to
    // envelope.
    EXPECT_EQ(atm->averbaCTe(QStringLiteral("transp01"), kSenhaSeguradora, QStringLiteral("ATM0042"), QStringLiteral("<cteProc/>")),
              averbado(kProtocolo));
    const auto pedidos = servico.Requests();
    // Exactly two requests: one fetches the description, the other posts the endorsement. The size
    // is asserted first because the lines below index into the list.
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].method, QStringLiteral("GET"));
    EXPECT_EQ(pedidos[0].target, QStringLiteral("/index.soap?wsdl/averbaCTeRequest"));
    EXPECT_EQ(pedidos[1].method, QStringLiteral("POST"));
    // The description was read from /index.soap, but the post goes to /ws/index.soap, the location
    // named by the service's own port.
    EXPECT_EQ(pedidos[1].path, QStringLiteral("/ws/index.soap"));
    EXPECT_EQ(pedidos[1].Header("SOAPAction"), QByteArray("\"urn:ATMWebSvr#averbaCTe\""));
}

} // namespace edoc_averbacao_seguro_test
