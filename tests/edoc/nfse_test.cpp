// The NFS-e view against the fake manager: the request block in the company's city layout compared
// line by line with tests/fixtures/nfse, each answer of a send settled into the invoice's row, the
// resolve's two consults, the discard of a rejected NFS-e, the verification key asked for the NFS-e
// of each reply line, the e-mail once per invoice address, and the outside texts form-encoded.
#include "nfse_fixture.h"
#include "edoc/U_eDoc_NFSe.h"

#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_nfse_test {

using test::kNFSe298;
using test::kNFSe301;
using test::kNFSe302;
using test::linhaNFSe;

// Most tests run their steps in the lambda given to abreNFSe, while the form is shown modally, and
// check the invoice rows after it closes. pedidos() and pedido(i) count from inicio, taken when
// the form appears, so the certificate and mode requests of the opening do not shift the indexes.
class NFSe : public test::NFSeFixture {
protected:
    // The batch of a send: the "arquivo" field decoded, line by line.
    QStringList lote(const test::RecordedRequest& r) const
    {
        // The whole batch is the value of a single form field. formulario has already turned "+"
        // into a space, which QUrlQuery does not do, and FullyDecoded then resolves the percent
        // escapes, so a real plus sign, sent as %2B, survives.
        return formulario(r).queryItemValue(QStringLiteral("arquivo"), QUrl::FullyDecoded).split(QStringLiteral("\r\n"));
    }
    static QStringList golden(const QString& nome)
    {
        QFile f(test::fixturePath(QStringLiteral("nfse/") + nome));
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. A
        // missing file therefore gives an empty list, and the comparison that follows fails too.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        QString t = QString::fromUtf8(f.readAll());
        // Line ends are made equal and blank lines at the end dropped, so the golden file may be
        // saved with either line ending. Blank lines inside the block still count.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QStringList l = t.split(QLatin1Char('\n'));
        while (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    // Compares a request block with its golden file; a mismatch leaves the block beside the binary.
    void comparaComFixture(const QStringList& bloco, const QString& nome)
    {
        const QStringList esperado = golden(nome);
        if (bloco != esperado) {
            QFile f(test::binaryDir() + QStringLiteral("/nfse_") + nome);
            if (f.open(QIODevice::WriteOnly))
                f.write(bloco.join(QLatin1Char('\n')).toUtf8() + "\n");
        }
        // Both sides are joined into one text because gtest shows a line-by-line difference for
        // multi-line strings, which it does not do for lists.
        EXPECT_EQ(bloco.join(QLatin1Char('\n')).toStdString(), esperado.join(QLatin1Char('\n')).toStdString());
    }
    // The key-entry dialog of a reply line: its NFS-e number noted, left without a key.
    void esperaChave(UiScript& script, QStringList& numeros)
    {
        // Call this once for each dialog expected, between the replies around it. The handler runs
        // later, during the click, and holds numeros by reference, so the list must outlive that
        // click. The name given to ExpectModal is what makes the cast to the dialog's type valid.
        script.ExpectModal(QStringLiteral("F_eDocSetaChaveNFSe"), [&numeros](TForm* f) {
            numeros << static_cast<edoc::TF_eDocSetaChaveNFSe*>(f)->edNFSe->Text();
            f->SetModalResult(mrCancel);
        });
    }
};

// --- the request block, in each city's layout ---

TEST_F(NFSe, TheBlockOfTheHeadOfficesTownFollowsTheManagersStandardLayout)
{
    UiScript script;
    abreNFSe({kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        edoc::TNFe nfe;
        nfe.id_nota = kNFSe301;
        // gerarNFSe does two things: it fills nfe.NFe with the block's lines and stores the same
        // block on the invoice, which the ARQUIVO_TX2 check reads back joined by CR LF.
        f->visaoNFSe->gerarNFSe(nfe);
        comparaComFixture(nfe.NFe, QStringLiteral("9851_tecnonfse.tx2"));
        EXPECT_EQ(nota(kNFSe301, "ARQUIVO_TX2"), nfe.NFe.join(QStringLiteral("\r\n")));
    });
}

TEST_F(NFSe, ACompanyInBiriguiSendsItsOwnLayoutWithOneBillPerTitleAndItsServiceItems)
{
    // The town's name as the register holds it, in any case.
    run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET CIDADE = 'Birigui', UF = 'SP', CEP = '16200000', EMAIL_FINANCEIRO = 'financeiro@serradourada.com.br'"
                       " WHERE CODIGO_EMPRESA = 1"));
    UiScript script;
    // The two invoices differ in their titles: RPS 301 has two, so the golden file covers the
    // bills, and RPS 302 has one, which must leave the bills out.
    abreNFSe({kNFSe301, kNFSe302}, script, [&](edoc::TF_eDoc* f) {
        edoc::TNFe duas;
        duas.id_nota = kNFSe301;
        f->visaoNFSe->gerarNFSe(duas);
        comparaComFixture(duas.NFe, QStringLiteral("9851_birigui.tx2"));
        // One title: no bill sub-record.
        edoc::TNFe uma;
        uma.id_nota = kNFSe302;
        f->visaoNFSe->gerarNFSe(uma);
        EXPECT_FALSE(uma.NFe.contains(QStringLiteral("INCLUIRFATURA")));
        // Leaving out the bills must not take the service item with them.
        EXPECT_EQ(uma.NFe.count(QStringLiteral("INCLUIRSERVICO")), 1);
        EXPECT_TRUE(uma.NFe.contains(QStringLiteral("NUMERORT=302")));
    });
}

TEST_F(NFSe, TheMunicipalRegistrationIsTheTestNumberOnlyInHomologation)
{
    struct Caso {
        int ambiente;
        const char* inscricao;
    };
    // Environment 2 is homologation and must give 555555; environment 1 is production and must
    // give 4587, the company's own registration.
    for (const Caso c : {Caso{2, "555555"}, Caso{1, "4587"}}) {
        SCOPED_TRACE(c.ambiente);
        run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = %1 WHERE CODIGO_EMPRESA = 1").arg(c.ambiente));
        UiScript script;
        abreNFSe({kNFSe302}, script, [&](edoc::TF_eDoc* f) {
            edoc::TNFe nfe;
            nfe.id_nota = kNFSe302;
            f->visaoNFSe->gerarNFSe(nfe);
            EXPECT_TRUE(nfe.NFe.contains(QStringLiteral("INSCRICAOMUNICIPALPRESTADOR=") + QLatin1String(c.inscricao))) << nfe.NFe.join(QLatin1Char('\n')).toStdString();
        });
        // abreNFSe creates a new form and overwrites this pointer each time it is called, so a
        // test that calls it in a loop frees the form itself. Setting it to null leaves nothing
        // pointing at the freed form between rounds.
        form->Free();
        form = nullptr;
    }
}

// --- the send: each answer settled ---

struct CasoEnvio {
    // It becomes the end of the gtest name through the lambda of the instantiation, so it may hold
    // only letters, digits and underscores and must be unique in the table.
    const char* nome;
    QByteArray envia;            // the reply to the send
    // When true, the test queues an OK for the resolve and checks that pedido(1) carries handle
    // 4711 and pedido(2) consults by it, so the reply in envia must have a line starting with
    // 4711.
    bool resolve;                // the resolve and the consult by handle follow
    // Separate from resolve because a reply line for an invoice outside the batch is still
    // resolved and consulted, yet no key is asked for it.
    bool chave;                  // the key dialog is shown before the resolve
    QByteArray consulta;         // the reply to that consult (or to the consult by RPS)
    // The first reply is the handle looked up by a second consult and the second is the answer to
    // the discard. With only "Nenhum registro encontrado" here there is no handle, so no discard
    // is posted and the invoice stays in P.
    QList<QByteArray> descarte;  // the handle consult's and the discard's replies, when the state asks for one
    const char* situacao;        // the invoice's state afterwards
    // Empty when the manager gave no protocol, and also after a discard, since the invoice is then
    // being typed again.
    const char* protocolo;
    const char* autorizacao;     // its authorisation date-time afterwards
    const char* log;             // a line of the progress log
    QStringList caminhos;        // the requests of the send
};

// It derives from the plain fixture and not from NFSe, so the helpers of that class, esperaChave
// among them, are not available and the test writes its own dialog handler.
class EnvioNFSe : public test::NFSeFixture, public ::testing::WithParamInterface<CasoEnvio> {};

TEST_P(EnvioNFSe, EachAnswerSettlesTheInvoiceOfItsReplyLine)
{
    const CasoEnvio& c = GetParam();
    UiScript script;
    QStringList numeros;
    abreNFSe({kNFSe301, kNFSe302}, script, [&](edoc::TF_eDoc* f) {
        // The opening ticks each invoice still in typing, so 302 is unticked to leave a batch of
        // one. Its row is checked at the end to show that neither the send nor an answer naming it
        // changed it.
        marca(f->Q_NFSe, kNFSe302, 0);
        // Replies must be queued in the order the requests will come: send, resolve, consult, then
        // the handle lookup and the discard. A rejected invoice takes five, "4711|9851|...", "OK",
        // the REJEITADA line, "4711" and "OK", matching the five paths of its case.
        manager.Reply(200, c.envia, "text/plain");
        if (c.chave)
            script.ExpectModal(QStringLiteral("F_eDocSetaChaveNFSe"), [&numeros](TForm* d) {
                numeros << static_cast<edoc::TF_eDocSetaChaveNFSe*>(d)->edNFSe->Text();
                d->SetModalResult(mrCancel);
            });
        if (c.resolve)
            manager.Reply(200, "OK", "text/plain");
        // Also used when resolve is false: for an RPS the manager already has, this reply answers
        // the consult by number that comes straight after the send.
        if (!c.consulta.isEmpty())
            manager.Reply(200, c.consulta, "text/plain");
        for (const QByteArray& r : c.descarte)
            manager.Reply(200, r, "text/plain");
        f->btnEnvia->Click();
        const QString log = f->RichProgresso->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("NFSe 301 adicionada ao lote."))) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.log))) << log.toStdString();
        EXPECT_EQ(pedidos(), c.caminhos);
        // The reply line names the invoice by its id, 9851, but the dialog must show the clerk the
        // RPS number, 301.
        EXPECT_EQ(numeros, c.chave ? QStringList{QStringLiteral("301")} : QStringList());
        if (c.resolve) {
            const QUrlQuery resolve = formulario(pedido(1));
            EXPECT_EQ(resolve.queryItemValue(QStringLiteral("NomeCidade")), QStringLiteral("Trindade"));
            EXPECT_EQ(resolve.queryItemValue(QStringLiteral("Handle")), QStringLiteral("4711"));
            // The fields asked for here are the eleven that linhaNFSe writes, in the same order.
            // Changing the order or number of fields in one means changing the other.
            EXPECT_EQ(pedido(2).target, QStringLiteral("/ManagerAPIWeb/nfse/consulta?Campos=nprotocolo,idintegracao,motivo,situacao,envemail,"
                                                       "email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc&visao=TspdNFSe&Filtro=handle=4711"));
        }
    });
    EXPECT_EQ(nota(kNFSe301, "SITUACAO"), QLatin1String(c.situacao));
    EXPECT_EQ(nota(kNFSe301, "NUMERO_PROTOCOLO"), QLatin1String(c.protocolo));
    // Formatted by the database so that the time is compared to the second, and as text, whatever
    // date format the session uses.
    EXPECT_EQ(valor(QStringLiteral("SELECT TO_CHAR(DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS') FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1")
                        .arg(kNFSe301)),
              QLatin1String(c.autorizacao));
    // The sending user is recorded in each case, even when the invoice ends up back in typing.
    EXPECT_EQ(nota(kNFSe301, "USUARIO_TRANSMISSAO"), valor(QStringLiteral("SELECT TRIM(USER) FROM dual")));
    // The unticked NFS-e is left alone.
    EXPECT_EQ(nota(kNFSe302, "SITUACAO"), QStringLiteral("D"));
    EXPECT_EQ(manager.UnexpectedCount(), 0);
}

// These have the form pedidos() returns, method and path without the query. The consult by handle,
// the one by RPS number and the handle lookup before a discard therefore all read as kConsulta,
// and only their target tells them apart.
const QString kEnvia = QStringLiteral("POST /ManagerAPIWeb/nfse/envia");
const QString kResolve = QStringLiteral("POST /ManagerAPIWeb/nfse/resolve");
const QString kConsulta = QStringLiteral("GET /ManagerAPIWeb/nfse/consulta");
const QString kDescarta = QStringLiteral("POST /ManagerAPIWeb/nfse/descarta");

// The state in the consult line decides the outcome: AUTORIZADA gives A, DENEGADA gives G, ENVIADA
// leaves P, and REJEITADA or Registrada leads to a discard and back to D. A first field of
// EXCEPTION settles nothing, except that the "already exists" class leads to a consult by RPS
// number. A line without a handle ends the reading, so the valid line after it in that case is not
// used either. When the manager gives no reason, the log shows the state in its place, as in
// "Código   Registrada".
INSTANTIATE_TEST_SUITE_P(
    Respostas, EnvioNFSe,
    ::testing::Values(
        CasoEnvio{"Authorised", "4711|9851|RPS recebido\r\n", true, true,
                  linhaNFSe("2026000301", 9851, "NFS-e autorizada", "AUTORIZADA", "301", "15/01/2026 09:40:00"), {}, "A", "2026000301",
                  "15/01/2026 09:40:00", "NFS-e: 301 : NFS-e autorizada", {kEnvia, kResolve, kConsulta}},
        CasoEnvio{"Rejected_is_discarded_at_the_manager_and_typed_again", "4711|9851|RPS recebido\r\n", true, true,
                  linhaNFSe("", 9851, "Inscrição municipal do tomador inválida", "REJEITADA", "301"), {"4711", "OK"}, "D", "", "",
                  "NFS-e: 301 : Código   Inscrição municipal do tomador inválida", {kEnvia, kResolve, kConsulta, kConsulta, kDescarta}},
        CasoEnvio{"Registered_only_is_discarded_too", "4711|9851|RPS recebido\r\n", true, true,
                  linhaNFSe("", 9851, "", "Registrada", "301"), {"4711", "OK"}, "D", "", "", "NFS-e: 301 : Código   Registrada",
                  {kEnvia, kResolve, kConsulta, kConsulta, kDescarta}},
        CasoEnvio{"Rejected_without_a_handle_at_the_manager_stays_in_processing", "4711|9851|RPS recebido\r\n", true, true,
                  linhaNFSe("", 9851, "Falha no schema", "REJEITADA", "301"), {"Nenhum registro encontrado"}, "P", "", "",
                  "Problemas ao descartar NFse do Manager e-Doc!NFSe não encontrada no Manager e-Doc! CNPJ 47382916000117Código Integração: 9851",
                  {kEnvia, kResolve, kConsulta, kConsulta}},
        CasoEnvio{"Denied", "4711|9851|RPS recebido\r\n", true, true, linhaNFSe("", 9851, "Uso denegado", "DENEGADA", "301"), {}, "G", "", "",
                  "NFS-e: 301 : Código   Uso denegado", {kEnvia, kResolve, kConsulta}},
        CasoEnvio{"Sent_and_waiting_for_the_city_hall_keeps_processing", "4711|9851|RPS recebido\r\n", true, true,
                  linhaNFSe("", 9851, "Aguardando prefeitura", "ENVIADA", "301"), {}, "P", "", "", "NFS-e: 301 : Código   Aguardando prefeitura",
                  {kEnvia, kResolve, kConsulta}},
        CasoEnvio{"An_exception_of_the_send_stays_in_processing", "EXCEPTION|EspdManNFSeException|Lote recusado pelo gerenciador\r\n", false, false, {},
                  {}, "P", "", "", "EspdManNFSeException Lote recusado pelo gerenciador", {kEnvia}},
        CasoEnvio{"A_reply_without_a_handle_ends_the_reply_settling_nothing", "Lote recebido para processamento\r\n4711|9851|RPS recebido\r\n",
                  false, false, {}, {}, "P", "", "", "Enviando Lote...aguardando retorno...", {kEnvia}},
        CasoEnvio{"An_RPS_the_manager_has_already_is_consulted_by_its_number",
                  "EXCEPTION|EspdManNFSeJaExisteException|Já existe uma NFSe com o rps(301) e a série(A1)\r\n", false, false,
                  linhaNFSe("2026000301", 9851, "NFS-e autorizada", "AUTORIZADA", "301", "15/01/2026 09:41:00"), {}, "A", "2026000301",
                  "15/01/2026 09:41:00", "NFS-e: 301 : NFS-e autorizada", {kEnvia, kConsulta}},
        CasoEnvio{"An_answer_for_an_invoice_outside_the_batch_is_ignored", "4711|9852|RPS recebido\r\n", true, false,
                  linhaNFSe("2026000302", 9852, "NFS-e autorizada", "AUTORIZADA", "302", "15/01/2026 09:40:00"), {}, "P", "", "",
                  "Retorno do Manager e-Doc para NFSe fora do lote ignorado: 9852", {kEnvia, kResolve, kConsulta}}),
    [](const ::testing::TestParamInfo<CasoEnvio>& i) { return std::string(i.param.nome); });

TEST_F(NFSe, TheSendCarriesTheCompanysTownAndEachNFSeInItsBlockAndAsksTheKeyOfEachReplyLinesNFSe)
{
    UiScript script;
    QStringList numeros;
    abreNFSe({kNFSe301, kNFSe302}, script, [&](edoc::TF_eDoc* f) {
        // Each reply line is worked through completely before the next one: key dialog, resolve,
        // consult. The scripted dialogs and queued replies below therefore alternate instead of
        // being grouped by kind.
        manager.Reply(200, "4711|9851|RPS recebido\r\n4712|9852|RPS recebido\r\n", "text/plain");
        esperaChave(script, numeros);
        manager.Reply(200, "OK", "text/plain");
        manager.Reply(200, linhaNFSe("2026000301", 9851, "NFS-e autorizada", "AUTORIZADA", "301", "15/01/2026 09:40:00"), "text/plain");
        esperaChave(script, numeros);
        manager.Reply(200, "OK", "text/plain");
        manager.Reply(200, linhaNFSe("", 9852, "Aguardando prefeitura", "ENVIADA", "302"), "text/plain");
        f->btnEnvia->Click();
        const QStringList linhas = lote(pedido(0));
        // The ASSERT only leaves the lambda, not the test: abreNFSe goes on to close the form, and
        // the checks after it still run.
        ASSERT_GE(linhas.size(), 4);
        EXPECT_EQ(linhas.mid(0, 3), (QStringList{QStringLiteral("formato=tx2"), QStringLiteral("padrao=TecnoNFSe"), QStringLiteral("nomecidade=Trindade")}));
        // Each NFS-e's block as it was stored on its invoice.
        const QString corpo = linhas.mid(3).join(QStringLiteral("\r\n"));
        // Compares all that follows the three header lines, so nothing may stand between the two
        // blocks but one CR LF, and nothing may come after the second.
        EXPECT_EQ(corpo, nota(kNFSe301, "ARQUIVO_TX2") + QStringLiteral("\r\n") + nota(kNFSe302, "ARQUIVO_TX2"));
        EXPECT_TRUE(corpo.contains(QStringLiteral("NUMERORPS=301"))) << "the invoice's own RPS number";
        EXPECT_TRUE(corpo.contains(QStringLiteral("NUMERORPS=302")));
        // "&", "=", "+" and accents of the recipient's name and observation arrive intact.
        EXPECT_TRUE(corpo.contains(QStringLiteral("RAZAOSOCIALTOMADOR=Cooperativa dos Criadores do Vale & Cia")));
        EXPECT_TRUE(corpo.contains(QStringLiteral("|Observacao=Desossa de 42 carcaças; lote 17/12 = 9.800 kg + 210 kg de recortes")));
        // Checked on the raw body: the ampersand of "Vale & Cia" must be escaped there, since a
        // bare one would end the field and cut the batch short.
        EXPECT_FALSE(QString::fromUtf8(pedido(0).body).contains(QLatin1Char('&'))) << "one form field only";
        f->resize(980, 605);
        screenshot(f, QStringLiteral("nfse_envio.png"));
    });
    // One dialog per reply line, in the order of the lines and each with its own invoice's number.
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("301"), QStringLiteral("302")}));
    // What the clerk saw: the send's progress and the view afterwards.
    EXPECT_TRUE(QFile::exists(test::binaryDir() + QStringLiteral("/screenshots/nfse_envio.png")));
    EXPECT_EQ(nota(kNFSe301, "SITUACAO"), QStringLiteral("A"));
    // The second consult answered ENVIADA, so 302 stays in processing although 301 of the same
    // batch was authorised.
    EXPECT_EQ(nota(kNFSe302, "SITUACAO"), QStringLiteral("P"));
    EXPECT_EQ(manager.UnexpectedCount(), 0);
}

// The authorised NFS-e's titles (bank 237's, as in the demo NF-e's) go on to their boletos: an account
// whose boleto print is not homologated is warned about and gets none; a homologated one starts the run.
TEST_F(NFSe, AnAuthorisedNFSeWithTitlesGoesOnToItsBoletos)
{
    // Copies the bank, account and billing kind of title 7609 to the titles 9851 and 9852, one
    // column per statement. A single arg() fills both places marked %1.
    for (const char* coluna : {"CODIGO_BANCO", "SEQUENCIAL_CONTA_CORRENTE", "ID_ESPECIE_COBRANCA"})
        run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_RECEBER SET %1 = (SELECT T.%1 FROM KORVEL_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = 7609)"
                           " WHERE SEQUENCIAL_TITULO_RECEBER IN (9851, 9852)")
                .arg(QLatin1String(coluna)));
    // The order matters: the homologation inserted in the second round stays in the table, so
    // running the true case first would leave the account homologated for the other one.
    for (const bool homologada : {false, true}) {
        SCOPED_TRACE(homologada ? "homologated" : "not homologated");
        // The first round leaves the invoice authorised, and only invoices in typing can be sent,
        // so each round puts it back to D.
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = %1").arg(kNFSe301));
        // The homologation is stored for the title's own account, or for its bank's account when
        // the title has none.
        if (homologada)
            run(QStringLiteral("INSERT INTO KORVEL_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO)"
                               " SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_ESPECIE_COBRANCA, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE), 1"
                               "  FROM KORVEL_FIN.TITULO_RECEBER T, KORVEL_FIN.BANCO B"
                               " WHERE B.CODIGO_BANCO = T.CODIGO_BANCO AND T.SEQUENCIAL_TITULO_RECEBER = 9851"));
        UiScript script;
        QString log;
        abreNFSe({kNFSe301}, script, [&](edoc::TF_eDoc* f) {
            manager.Reply(200, "4711|9851|RPS recebido\r\n", "text/plain");
            script.ExpectModal(QStringLiteral("F_eDocSetaChaveNFSe"), [](TForm* d) { d->SetModalResult(mrCancel); });
            manager.Reply(200, "OK", "text/plain");
            manager.Reply(200, linhaNFSe("2026000301", 9851, "NFS-e autorizada", "AUTORIZADA", "301", "15/01/2026 09:40:00"), "text/plain");
            // Expected in the first round only. The Pending() check after the click makes the
            // round fail if the warning never came.
            if (!homologada)
                script.ExpectMessage(QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta"), IDOK);
            f->btnEnvia->Click();
            EXPECT_EQ(script.Pending(), 0);
            log = f->RichProgresso->toPlainText();
        });
        EXPECT_EQ(nota(kNFSe301, "SITUACAO"), QStringLiteral("A"));
        EXPECT_FALSE(log.contains(edoc::txt::NaoDisponivel)) << log.toStdString();
        // Compared with the flag itself, so the line must be present in the homologated round and
        // absent in the other.
        EXPECT_EQ(log.contains(QStringLiteral("Iniciando geração e envio dos Boletos...")), homologada) << log.toStdString();
        // No rows may stay in the clause table under keys 7 and 9 after either round. The list the
        // form was opened with is under key 77 and is not counted.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE IN (7, 9)")).toInt(), 0);
        form->Free();
        form = nullptr;
    }
}

TEST_F(NFSe, ABlockThatCannotBeBuiltSendsNothingAndLeavesTheBatchInTyping)
{
    // Without its items, invoice 302 gives no data for its block, while 301 could still be built.
    run(QStringLiteral("DELETE FROM KORVEL_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = %1").arg(kNFSe302));
    UiScript script;
    abreNFSe({kNFSe301, kNFSe302}, script, [&](edoc::TF_eDoc* f) {
        f->btnEnvia->Click();
        // The log names the invoice by its id, 9852, not by its RPS number, 302.
        EXPECT_TRUE(f->RichProgresso->toPlainText().contains(QStringLiteral("NFSe 9852: dados da nota não encontrados.")))
            << f->RichProgresso->toPlainText().toStdString();
        EXPECT_TRUE(pedidos().isEmpty());
    });
    // 301 must not move to processing on its own: the state changes only once the whole batch can
    // be sent, or an invoice the manager never received would be left waiting for an answer.
    EXPECT_EQ(nota(kNFSe301, "SITUACAO"), QStringLiteral("D"));
    EXPECT_EQ(nota(kNFSe302, "SITUACAO"), QStringLiteral("D"));
}

TEST_F(NFSe, OnlyTypingNFSeAreSent)
{
    // P is the state of an invoice sent and not yet settled. Sending it again must be refused with
    // the message, before any request and without touching its state.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = %1").arg(kNFSe301));
    UiScript script;
    abreNFSe({kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        f->btnEnvia->Click();
        EXPECT_TRUE(pedidos().isEmpty());
    }, [&] { script.ExpectMessage(QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!"), mrOk); });
    EXPECT_EQ(nota(kNFSe301, "SITUACAO"), QStringLiteral("P"));
}

// --- the resolve ---

struct CasoResolve {
    const char* nome;
    // One reply for each request the case leads to. The pending case needs three: the consult's
    // line, the handle and the discard's OK.
    QList<QByteArray> respostas;  // in request order
    const char* situacao;
    const char* log;
    // With 2, the test also checks that the second request looks the invoice up by CNPJ, RPS
    // number and series.
    int consultas;                // consults before any discard
};

class ResolveNFSe : public test::NFSeFixture, public ::testing::WithParamInterface<CasoResolve> {};

TEST_P(ResolveNFSe, TheFirstOrSecondConsultSettlesTheNFSeAndNoneSendsItBackToTyping)
{
    const CasoResolve& c = GetParam();
    // Puts the invoice in the state an unsettled send leaves behind, which is where the resolve
    // button starts from.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = %1").arg(kNFSe301));
    UiScript script;
    abreNFSe({kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        for (const QByteArray& r : c.respostas)
            manager.Reply(200, r, "text/plain");
        f->btnResolve->Click();
        const QString log = f->RichProgresso->toPlainText();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.log))) << log.toStdString();
        // At least and not exactly, because a discard adds requests after the consults. It also
        // makes sure pedido(1) exists before it is read below.
        ASSERT_GE(pedidos().size(), c.consultas);
        EXPECT_TRUE(pedido(0).target.endsWith(QStringLiteral("&visao=TspdNFSe&Filtro=idintegracao=9851"))) << pedido(0).target.toStdString();
        if (c.consultas > 1) {
            // The second attempt does not use the integration id: it searches by what identifies
            // the RPS itself, which also finds an NFS-e the manager holds under another id.
            EXPECT_TRUE(pedido(1).target.endsWith(QStringLiteral("&Visao=TspdNFSe&Filtro=cnpj=47382916000117+and+nrps=301+and+serie=A1")))
                << pedido(1).target.toStdString();
        }
    });
    EXPECT_EQ(nota(kNFSe301, "SITUACAO"), QLatin1String(c.situacao));
    EXPECT_EQ(manager.UnexpectedCount(), 0);
}

// Only "Nenhum registro encontrado" leads to the second consult, and only when both answer so does
// the invoice return to D to be sent again. An exception on the first consult proves nothing about
// the invoice, so it stays in P and no second attempt is made. A cancellation at the manager is
// carried over to the invoice as C.
INSTANTIATE_TEST_SUITE_P(
    Respostas, ResolveNFSe,
    ::testing::Values(
        CasoResolve{"Found_by_its_integration_id", {linhaNFSe("2026000301", 9851, "NFS-e autorizada", "AUTORIZADA", "301", "15/01/2026 09:40:00")},
                    "A", "NFS-e: 301 : NFS-e autorizada", 1},
        CasoResolve{"Found_only_by_its_RPS_number_on_the_second_attempt",
                    {"Nenhum registro encontrado", linhaNFSe("2026000301", 9851, "NFS-e autorizada", "AUTORIZADA", "301", "15/01/2026 09:40:00")},
                    "A", "Consultando segunda tentativa......", 2},
        CasoResolve{"Found_by_neither_goes_back_to_typing", {"Nenhum registro encontrado", "Nenhum registro encontrado"}, "D",
                    "  NFSe não localizada, envie-a novamente...", 2},
        CasoResolve{"Pending_at_the_manager_is_discarded_and_typed_again",
                    {linhaNFSe("", 9851, "", "PENDENTE", "301"), "4711", "OK"}, "D", "NFS-e: 301 : Código   PENDENTE", 1},
        CasoResolve{"Cancelled_at_the_manager_is_cancelled_here",
                    {linhaNFSe("2026000301", 9851, "NFS-e cancelada", "CANCELADA", "301", "15/01/2026 09:40:00", "15/01/2026 11:00:00", "C301")},
                    "C", "NFS-e: 301 : NFS-e cancelada", 1},
        CasoResolve{"An_exception_of_the_consult_leaves_it_in_processing", {"EXCEPTION|EspdManNFSeException|Banco indisponível"}, "P",
                    "EspdManNFSeException Banco indisponível", 1}),
    [](const ::testing::TestParamInfo<CasoResolve>& i) { return std::string(i.param.nome); });

// --- the discard at the manager ---

TEST_F(NFSe, TheDiscardNamesTheCompanysTownAndTheHandleFormEncoded)
{
    // The doubled apostrophe is SQL quoting and is stored as one. The ampersand, equals sign and
    // plus have a meaning in a form body, so the town's name arrives whole only if it is encoded.
    run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET CIDADE = 'São João d''Aliança & Cia=+' WHERE CODIGO_EMPRESA = 1"));
    UiScript script;
    abreNFSe({kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        // The handle is treated as text and encoded too: this one holds both separators of a form.
        manager.Reply(200, "47&1=1", "text/plain");
        manager.Reply(200, "OK", "text/plain");
        // Two requests follow: a consult limited to one row that finds the handle by CNPJ and
        // integration id, then the discard with the town and that handle.
        f->visaoNFSe->descartarNFSe(kNFSe301);
        EXPECT_EQ(pedido(0).target, QStringLiteral("/ManagerAPIWeb/nfse/consulta?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=47382916000117"
                                                   "+and+idintegracao=9851"));
        const QUrlQuery corpo = formulario(pedido(1));
        EXPECT_EQ(corpo.queryItemValue(QStringLiteral("NomeCidade"), QUrl::FullyDecoded), QStringLiteral("São João d'Aliança & Cia=+"));
        EXPECT_EQ(corpo.queryItemValue(QStringLiteral("handle"), QUrl::FullyDecoded), QStringLiteral("47&1=1"));
        // An ampersand left unescaped in the town or in the handle would show up here as a third
        // field.
        EXPECT_EQ(corpo.queryItems().size(), 2);
    });
}

// --- the e-mail ---

TEST_F(NFSe, TheEMailGoesOnceToEachInvoiceAddressWithTheHandleAndTheTown)
{
    UiScript script;
    abreNFSe({kNFSe298, kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        // The opening ticks 301, which is in typing, and leaves the authorised 298 unticked. Both
        // are reversed, since the e-mail is refused for an invoice in typing.
        marca(f->Q_NFSe, kNFSe301, 0);
        marca(f->Q_NFSe, kNFSe298, 1);
        // The recipient has two invoice addresses, and each takes its own handle lookup and its
        // own e-mail request, so the two pairs of replies alternate.
        for (int i = 0; i < 2; ++i) {
            manager.Reply(200, "8801", "text/plain");
            manager.Reply(200, "OK,E-mail enviado", "text/plain");
        }
        f->btnReenvia->Click();
        EXPECT_EQ(pedidos(), (QStringList{kConsulta, QStringLiteral("POST /ManagerAPIWeb/nfse/email"), kConsulta,
                                          QStringLiteral("POST /ManagerAPIWeb/nfse/email")}));
        QStringList enderecos;
        // The e-mail requests are the second and fourth; 0 and 2 are the handle lookups.
        for (int i : {1, 3}) {
            // The whole form is one encoded line: its fields split by CR LF once decoded.
            const QString corpo = QUrl::fromPercentEncoding(QByteArray(pedido(i).body).replace('+', ' '));
            // Unlike the send and the discard, the fields here are separated by CR LF and not by
            // an ampersand, and the separators are encoded along with the rest. The body must be
            // decoded before it is split.
            const QStringList campos = corpo.split(QStringLiteral("\r\n"));
            EXPECT_EQ(campos.size(), 6) << corpo.toStdString();
            EXPECT_TRUE(campos.contains(QStringLiteral("Handle=8801")));
            EXPECT_TRUE(campos.contains(QStringLiteral("CNPJ=47382916000117")));
            EXPECT_TRUE(campos.contains(QStringLiteral("NomeCidade=Trindade")));
            EXPECT_TRUE(campos.contains(QStringLiteral("Assunto=Envio de Nota de Serviço Eletronica - 298")));
            EXPECT_TRUE(campos.contains(QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: 298")));
            // The prefix "EmailTomador=" has 13 characters, so mid(13) leaves the address alone.
            // Collecting from both requests shows that neither address was repeated or skipped.
            for (const QString& c : campos)
                if (c.startsWith(QLatin1String("EmailTomador=")))
                    enderecos << c.mid(13);
        }
        EXPECT_EQ(enderecos, (QStringList{QStringLiteral("financeiro@coopervale.coop.br"), QStringLiteral("fiscal@coopervale.coop.br")}));
        EXPECT_TRUE(f->RichProgresso->toPlainText().contains(
            QStringLiteral("E-mail enviado! Nota: 298 ! Destinatário :Cooperativa dos Criadores do Vale & Cia")));
    }, [&] { script.ExpectMessage(QStringLiteral("Deseja reenviar o email da NFS-e?"), mrYes); });
}

TEST_F(NFSe, TheEMailIsRefusedForNFSeNotAuthorisedNorCancelledAndWithoutASelection)
{
    UiScript script;
    abreNFSe({kNFSe301, kNFSe302, kNFSe298}, script, [&](edoc::TF_eDoc* f) {
        // Of the three invoices the opening ticks only 301 and 302, both in typing, so the message
        // names those two. The refusal is raised as EAbort, which must be caught here for the
        // steps to go on.
        EXPECT_THROW(f->btnReenvia->Click(), EAbort);
        marca(f->Q_NFSe, kNFSe301, 0);
        marca(f->Q_NFSe, kNFSe302, 0);
        // With those two unticked nothing is selected, since 298 was never ticked, and the other
        // message comes.
        EXPECT_THROW(f->btnReenvia->Click(), EAbort);
        EXPECT_TRUE(pedidos().isEmpty());
    }, [&] {
        script.ExpectMessage(QStringLiteral("Para a(s) NFSe(s) 301,302 selecionada(s) não é permitido envio de email! Somente é permitido "
                                            "enviar e-mail de NFSes Autorizadas ou Canceladas! "),
                             mrOk);
        // The messages are listed in the order of the two clicks.
        script.ExpectMessage(QStringLiteral("Atenção! Selecione uma NFS-e para prosseguir! "), mrOk);
    });
}

TEST_F(NFSe, ARecipientWithoutAnInvoiceAddressIsNamedInRed)
{
    UiScript script;
    abreNFSe({kNFSe302}, script, [&](edoc::TF_eDoc* f) {
        // Called directly, which skips the confirmation and the selection check that btnReenvia
        // goes through first.
        f->visaoNFSe->enviarEmailNFSe(kNFSe302, QStringLiteral("Auto Posto Rodovia Trindade Ltda"), QStringLiteral("302"), 9804);
        EXPECT_TRUE(f->RichProgresso->toPlainText().contains(
            QStringLiteral("Não existe email cadastrado para destinatário: Auto Posto Rodovia Trindade Ltda, nota :302")));
        // The missing address is found before the manager is asked for the handle.
        EXPECT_TRUE(pedidos().isEmpty());
    });
}

// --- the view ---

TEST_F(NFSe, TheViewListsTheNFSeWithTypingOnesTickedAndShowsTheStatusOfTheNFSeService)
{
    UiScript script;
    abreNFSe({kNFSe301, kNFSe302, kNFSe298}, script, [&](edoc::TF_eDoc* f) {
        EXPECT_TRUE(f->abaNFSeAtiva());
        EXPECT_FALSE(f->TabSheetNFe->TabVisible());
        EXPECT_TRUE(f->Panel1->Visible());
        TQuery* q = f->Q_NFSe;
        // One row per invoice: RPS 301 has two titles and still appears once, with title 9851.
        ASSERT_EQ(q->RecordCount(), 3);
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString() + QLatin1Char(':') + q->FieldByName(QStringLiteral("SEL"))->AsString()
                          + QLatin1Char(':') + q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsString();
        // Each text is number, tick and title. The invoices were handed over as 301, 302, 298 and
        // come back ordered by number; the authorised 298 is unticked and has no title.
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("298:0:"), QStringLiteral("301:1:9851"), QStringLiteral("302:1:9853")}));
        // Enabled here so that the click does not depend on the state the opening left the button
        // in.
        f->btnAtualizaStatus->SetEnabled(true);
        f->btnAtualizaStatus->Click();
        EXPECT_EQ(f->lblAmbiente->Caption(), QStringLiteral("Produção"));
        EXPECT_FALSE(f->comboModo->Enabled());
        EXPECT_EQ(f->lblSefaz->Caption(), QStringLiteral("-"));
        // Refreshing the status in this view asks nothing of the manager.
        EXPECT_TRUE(pedidos().isEmpty());
        f->resize(980, 605);
        screenshot(f, QStringLiteral("nfse_view.png"));
    });
    // Reads the complete request list, because the opening's first request came before inicio and
    // pedido(0) would skip it.
    EXPECT_EQ(manager.Requests().at(0).target.contains(QStringLiteral("nomecidade=Trindade")), true) << manager.Requests().at(0).target.toStdString();
}

TEST_F(NFSe, NoNFSeUnderTheKeyWarnsAndShowsNothing)
{
    UiScript script;
    // This test does not use abreNFSe, which queues the two opening replies and expects the form
    // to be shown. With an empty list there is only this message, so neither would be used.
    script.ExpectMessage(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), mrOk);
    U_Rotinas_BD::LimpaClausulaIn(test::kChaveNFSe);
    form = CreateForm<edoc::TF_eDoc>(nullptr);
    form->visaoNFSe->gerenciarNFSe(test::kChaveNFSe);
    // The empty list must be noticed before the opening requests are made, so not even the
    // certificate is asked for.
    EXPECT_EQ(manager.RequestCount(), 0);
}

} // namespace edoc_nfse_test

namespace edoc_nfse_test {

TEST_F(NFSe, TheXmlExportAsksForTheInvoicesOwnRPSInTheCompanysTownAndSavesItUnderItsNumber)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompNfse><Numero>298</Numero><Tomador>Cooperativa dos Criadores do Vale &amp; Cia</Tomador></CompNfse>";
    UiScript script;
    abreNFSe({kNFSe298, kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        // The export works on the current row, so the test moves to 298 first; 301 is in the list
        // as well.
        ASSERT_TRUE(f->Q_NFSe->Locate(QStringLiteral("ID_NOTA_FISCAL"), Variant(double(kNFSe298))));
        // The export answers with an address and not with the document. It is on the fake
        // manager's own server, so the second reply serves the file when the form fetches it.
        manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/arquivos/298.xml")).toUtf8(), "text/plain");
        manager.Reply(200, xml, "text/xml");
        f->btnExporta->Click();
        EXPECT_EQ(pedidos(), (QStringList{QStringLiteral("POST /ManagerAPIWeb/nfse/exportaxml"), QStringLiteral("GET /arquivos/298.xml")}));
        const QStringList campos = QUrl::fromPercentEncoding(QByteArray(pedido(0).body).replace('+', ' ')).split(QStringLiteral("\r\n"));
        // The manager exports by range, so a single invoice is asked for by giving its date and
        // its number as both start and end.
        EXPECT_EQ(campos, (QStringList{QStringLiteral("DtInicial=16/12/2025"), QStringLiteral("DtFinal=16/12/2025"), QStringLiteral("NInicial=298"),
                                       QStringLiteral("NFinal=298"), QStringLiteral("Tipo=EMISSAO"), QStringLiteral("NomeCidade=Trindade"),
                                       QStringLiteral("URL=1"), QStringLiteral("CNPJ=47382916000117")}));
        EXPECT_TRUE(f->RichProgresso->toPlainText().contains(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta.path()));
    }, [&] {
        // The confirmation comes first and the folder choice after it, both before the export
        // request is made.
        script.ExpectMessage(QStringLiteral("Deseja realmente Exportar o XML?"), mrYes);
        script.ExpectFolder(pasta.path());
    });
    QFile f(pasta.filePath(QStringLiteral("298.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: the file keeps the XML declaration and the escaped ampersand exactly
    // as served.
    EXPECT_EQ(f.readAll(), xml);
}

// What the manager's address serves is kept only when it is the NFS-e itself: an error page in its
// place is named in the message and no file stays under the RPS number.
TEST_F(NFSe, AnErrorPageInPlaceOfTheNFSeIsNotKeptAsItsXml)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    UiScript script;
    abreNFSe({kNFSe298}, script, [&](edoc::TF_eDoc* f) {
        manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/arquivos/298.xml")).toUtf8(), "text/plain");
        // The page comes with status 200, so only its root element shows that it is not the NFS-e.
        manager.Reply(200, "<html><body><h1>404 Arquivo nao encontrado</h1></body></html>", "text/html");
        f->btnExporta->Click();
    }, [&] {
        script.ExpectMessage(QStringLiteral("Deseja realmente Exportar o XML?"), mrYes);
        script.ExpectFolder(pasta.path());
        script.ExpectMessage(QStringLiteral("O Manager eDoc não devolveu o XML da NFSe 298; veio um documento <html> em vez de <CompNfse>"), mrOk);
    });
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("298.xml"))));
    // Hidden files are listed too, so a temporary file left behind by the download would also fail
    // the test.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(NFSe, AnXmlAddressOffTheManagersServerIsNeverFetched)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    UiScript script;
    abreNFSe({kNFSe298}, script, [&](edoc::TF_eDoc* f) {
        // The ".invalid" ending is reserved and never resolves, so the test reaches no real host
        // whatever the form does with the address.
        manager.Reply(200, "http://arquivos.exemplo.invalid/298.xml", "text/plain");
        f->btnExporta->Click();
        EXPECT_EQ(pedidos(), QStringList{QStringLiteral("POST /ManagerAPIWeb/nfse/exportaxml")});
    }, [&] {
        script.ExpectMessage(QStringLiteral("Deseja realmente Exportar o XML?"), mrYes);
        script.ExpectFolder(pasta.path());
        // The expected text is only a part of the message, the part giving the reason for the
        // refusal.
        script.ExpectMessage(QStringLiteral("um endereço que não é do seu servidor"), mrOk);
    });
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("298.xml"))));
}

} // namespace edoc_nfse_test

namespace edoc_nfse_test {

// The printer line: the user's saved printer goes into the block unless it is the manager's
// default (the list's first) or the user does not print through the manager.
TEST_F(NFSe, TheBlockNamesTheUsersPrinterUnlessItIsTheManagersDefault)
{
    // Ties the database session's user to entity 77. The preferences inserted below are stored
    // under that entity, so this row is what makes them the current user's.
    run(QStringLiteral("INSERT INTO KORVEL_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, ID_ENTIDADE, CODIGO_EMPRESA)"
                       " SELECT 199, 'Sessão de teste', USER, 77, 1 FROM DUAL"));
    // The list is separated by semicolons and its first name, "Fiscal 01", counts as the manager's
    // default.
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'Fiscal 01;Expedição Laser' WHERE CODIGO_EMPRESA = 1"));
    struct Caso {
        int usa;
        const char* impressora;
        const char* linha;  // "" when none
    };
    // Three cases: printing through the manager on the second printer gives the line; on the
    // first, the default, it gives none; and with manager printing off the second printer gives
    // none either.
    for (const Caso c : {Caso{1, "Expedição Laser", "IMPRESSORA=Expedição Laser"}, Caso{1, "Fiscal 01", ""}, Caso{0, "Expedição Laser", ""}}) {
        SCOPED_TRACE(c.impressora);
        // Clears the row of the previous round, so each case sees only its own preference.
        run(QStringLiteral("DELETE FROM KORVEL.USUARIO_PREFERENCIAS"));
        run(QStringLiteral("INSERT INTO KORVEL.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE)"
                           " VALUES (KORVEL.SQ_USUARIO_PREFERENCIAS.NEXTVAL, %1, '%2', 77)")
                .arg(c.usa)
                .arg(QString::fromUtf8(c.impressora)));
        UiScript script;
        abreNFSe({kNFSe302}, script, [&](edoc::TF_eDoc* f) {
            edoc::TNFe nfe;
            nfe.id_nota = kNFSe302;
            f->visaoNFSe->gerarNFSe(nfe);
            // The lines are collected and not just searched for, so a printer named twice would
            // fail as well.
            QStringList linhas;
            for (const QString& l : nfe.NFe)
                if (l.startsWith(QLatin1String("IMPRESSORA=")))
                    linhas << l;
            // *c.linha is the text's first character, which is zero for the empty string, so an
            // empty linha expects an empty list.
            EXPECT_EQ(linhas, *c.linha ? QStringList{QString::fromUtf8(c.linha)} : QStringList());
            // The position is checked only when a line is expected, as indexOf gives -1 for a
            // missing one. The printer must stand two places after IDINTEGRACAO, with exactly one
            // line between them.
            if (*c.linha) {
                // Before the e-mail lines and the record's end.
                EXPECT_EQ(nfe.NFe.indexOf(QString::fromUtf8(c.linha)), nfe.NFe.indexOf(QStringLiteral("IDINTEGRACAO=9852")) + 2);
            }
        });
        form->Free();
        form = nullptr;
    }
}

} // namespace edoc_nfse_test
