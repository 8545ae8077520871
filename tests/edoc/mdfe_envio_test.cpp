// The MDF-e against the fake manager: the batch send, the resolve and the events (cancellation and
// closing), each a table of the manager's replies with the MDF-e's row afterwards; the values typed
// by the clerk reach the manager intact; the refresh after a failed send leaves the caller's
// transaction alone; the DAMDFE preview takes a PDF only from the manager's own host.
#include "mdfe_fixture.h"

#include "impressao_fixture.h"

#include "edoc/dialogs/U_eDocCancelamento.h"
#include "platform/data/database.h"
#include "platform/ui/forms.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_mdfe_envio_test {

// A whole document with the mdfeProc root, the kind the stored-XML tests near the end show being
// kept. The tests queue it as the answer to the second consult, the one that fetches the XML.
const QByteArray kXml = "<mdfeProc versao=\"3.00\"><MDFe/><protMDFe/></mdfeProc>";
// The status answer for Normal mode. A send asks for it before anything else, so tests that get as
// far as the manager queue it first.
const QByteArray kStatus = test::statusReply("Homologação", "Normal", "-", "107 - Serviço em Operação");

// A form value as the manager decodes it.
QString decodifica(QByteArray v)
{
    // The plus signs have to go before the percent-decoding: "a+b%2Bc" becomes "a b%2Bc" and then
    // "a b+c". The other way round, a plus the clerk typed would end up as a space.
    v.replace('+', ' ');
    return QUrl::fromPercentEncoding(v);
}
// Gives the decoded value of the first field with that exact name. The "=" is part of the match,
// so asking for "Chave" would not find "ChaveNota", and a further "=" inside the value stays in
// it.
QString campo(const QByteArray& corpo, const QByteArray& nome)
{
    // The split is on the raw body, before decoding, so an encoded "&" (%26) inside a value does
    // not end the field. An unencoded one would, and the comparison would then show the value cut
    // short.
    for (const QByteArray& par : corpo.split('&'))
        if (par.startsWith(nome + '='))
            return decodifica(par.mid(nome.size() + 1));
    // A marker instead of an empty string, so that a missing field cannot pass for one sent empty.
    return QStringLiteral("<ausente>");
}

// Adds nothing to the fixture; it gives these tests a suite name of their own and serves as the
// base of the parameterised suites below.
class MDFeEnvio : public test::MDFeFixture {};

// One row of the send table. The replies must stand in the order the requests are made, because
// the fake manager is given them as a plain sequence, not matched to paths.
struct CasoEnvio {
    // Becomes part of the test's name through the lambda at INSTANTIATE_TEST_SUITE_P, so it may
    // hold only letters, digits and underscores and must be unique within its table.
    const char* nome;
    int modo;                      // the mode item: 0 Normal, 1 Contingência
    QList<QByteArray> respostas;   // after the status and the numbering asked first
    const char* situacao;          // the MDF-e's state afterwards
    // An empty string here means that no protocol was stored, which is the case for the rejected,
    // the denied and the contingency rows.
    const char* protocolo;
    const char* forma;             // FORMA_EMISSAO afterwards
    const char* linha;             // a log line
};

class EnvioMDFe : public MDFeEnvio, public ::testing::WithParamInterface<CasoEnvio> {};

// The requests of a full send run in this order: status, numbering, batch, consult of the key,
// consult of the XML. The first two answers are the same for each case apart from the mode, so the
// table holds only the last three.
TEST_P(EnvioMDFe, TheBatchGoesAndEachReplySettlesItsMDFe)
{
    const CasoEnvio& c = GetParam();
    preparaMDFe({9701});
    form->comboModo->SetItemIndex(c.modo);
    if (c.modo == 1)
        form->ComboBoxMotivoContingencia->SetText(QStringLiteral("Falha de comunicação com a SEFAZ"));
    // The manager's status names the mode the combo then shows.
    manager.Reply(200, c.modo == 1 ? test::statusReply("Homologação", "Contingência", "-", "107 - Serviço em Operação") : kStatus, "text/plain");
    // The value 0 lets the batch go on; the test with 1 further down shows it stopped at this
    // point.
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=0\r\n", "text/plain");
    for (const QByteArray& r : c.respostas)
        manager.Reply(200, r, "text/plain");
    // selecionarMDFe hands over the dataset of the ticked MDF-e, here just 9701, and the facade
    // takes it through the whole send.
    form->visaoMDFe->enviarMDFeFacade(form->visaoMDFe->selecionarMDFe());
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QLatin1String(c.situacao)) << logText().toStdString();
    EXPECT_EQ(mdfe(9701, "NUMERO_PROTOCOLO"), QLatin1String(c.protocolo));
    EXPECT_EQ(mdfe(9701, "FORMA_EMISSAO"), QLatin1String(c.forma));
    // Only its presence is checked: the table says nothing of who is logged in.
    EXPECT_EQ(mdfe(9701, "USUARIO_TRANSMISSAO").isEmpty(), false);
    EXPECT_TRUE(logText().contains(QString::fromUtf8(c.linha))) << logText().toStdString();
    // The batch is the stored block behind its format line, sent whole as one field.
    const auto pedidos = manager.Requests();
    ASSERT_GE(pedidos.size(), 3);
    // Index 2, because the status and the numbering took 0 and 1.
    EXPECT_EQ(pedidos.at(2).path, QStringLiteral("/ManagerAPIWeb/mdfe/envia"));
    EXPECT_EQ(campo(pedidos.at(2).body, "arquivo"), QStringLiteral("Formato=tx2\r\n") + mdfe(9701, "ARQUIVO_TX2"));
    // The consult asks for the fields in the order its line is read: protocol, key, code, reason, state.
    EXPECT_TRUE(pedidos.at(3).target.startsWith(
        QStringLiteral("/ManagerAPIWeb/mdfe/consulta?Campos=nprotenvio,chave,cstat,motivo,situacao,")))
        << pedidos.at(3).target.toStdString();
    EXPECT_EQ(manager.UnexpectedCount(), 0);
}

// The batch answer has one line per MDF-e, with the fields cut by "|". In a "Recebido" line the
// key is the second field, and that key is what the send then consults.
const QByteArray kAceito = "Recebido|" + test::kChave9701.toUtf8() + "|Lote 41\r\n";

// The consult line decides the outcome. Code 100 gives "A" and stores the protocol; 301 gives "G";
// 611 leaves "P", since a rejection is left to the resolve. In contingency the code is empty and
// the state is REGISTRADA: the row keeps "P" with FORMA_EMISSAO 2, and the log names the
// contingency instead of a code.
INSTANTIATE_TEST_SUITE_P(
    Respostas, EnvioMDFe,
    ::testing::Values(
        CasoEnvio{"Authorised_with_protocol_and_xml", 0,
                  {kAceito, test::linhaMDFe(test::kChave9701, "100", "Autorizado o uso do MDF-e", "AUTORIZADA", "701", "952260000007011",
                                            "15/01/2026 08:00:00"),
                   kXml},
                  "A", "952260000007011", "1", "MDFe: 701 : Resultado: 100  Autorizado o uso do MDF-e"},
        CasoEnvio{"Rejected_stays_in_processing_for_the_resolve", 0,
                  {kAceito, test::linhaMDFe(test::kChave9701, "611", "Rejeicao: Existe MDF-e nao encerrado", "REJEITADA", "701"), kXml},
                  "P", "", "1", "MDFe: 701 : Resultado: 611  Rejeicao: Existe MDF-e nao encerrado"},
        CasoEnvio{"Denied", 0, {kAceito, test::linhaMDFe(test::kChave9701, "301", "Uso Denegado", "DENEGADA", "701"), kXml}, "G", "", "1",
                  "MDFe: 701 : Resultado: 301  Uso Denegado"},
        CasoEnvio{"Contingency_registered_counts_as_sent", 1,
                  {kAceito, test::linhaMDFe(test::kChave9701, "", "MDF-e REGISTRADA", "REGISTRADA", "701"), kXml}, "P", "", "2",
                  "MDFe: 701 : Resultado: MDFe emitido em Contingência"}),
    [](const ::testing::TestParamInfo<CasoEnvio>& i) { return std::string(i.param.nome); });

TEST_F(MDFeEnvio, AnMDFeNotInTypingIsNotSent)
{
    // "P" is in processing; only "D", in typing, may be sent.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'P' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    // The expected message has to be scripted before the call that shows it.
    UiScript script;
    script.ExpectMessage(QStringLiteral("Somente é permitido enviar MDFe em Digitação"), mrOk);
    form->visaoMDFe->enviarMDFeFacade(form->visaoMDFe->selecionarMDFe());
    // Zero requests means the state is checked before even the service status is asked.
    EXPECT_EQ(manager.RequestCount(), 0);
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("P"));
}

// The numbering is read before the row moves to "P". If the order were turned round, a refused
// batch would leave the MDF-e in processing although it never left.
TEST_F(MDFeEnvio, AutomaticNumberingAtTheManagerRefusesTheBatchBeforeAnyStateChanges)
{
    preparaMDFe({9701});
    manager.Reply(200, kStatus, "text/plain");
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=1\r\n", "text/plain");
    form->visaoMDFe->enviarMDFeFacade(form->visaoMDFe->selecionarMDFe());
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("D"));
    // Status and numbering only; a third request would be the batch itself.
    EXPECT_EQ(manager.RequestCount(), 2);
}

// The refresh after a failure reopens the grid only: the clerk's (or a caller's) open transaction
// is neither rolled back nor ended by it.
TEST_F(MDFeEnvio, TheRefreshAfterAFailedSendLeavesTheCallersTransactionAlone)
{
    preparaMDFe({9701});
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    ASSERT_TRUE(db);
    // Opened on the same "Data_Base" object the form's queries are expected to share, so that a
    // rollback or commit by the refresh would show here.
    db->StartTransaction();
    {
        // The inner block destroys the query before the send, so what stays open is the
        // transaction and not a dataset.
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        // Row 9703 is not the one being sent, so its text can come only from this update.
        q.SQL().SetText(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET INFORMACAO_COMPLEMENTAR = 'do chamador' WHERE ID_MDFE = 9703"));
        q.ExecSQL();
    }
    // This answers the first request, the status, so the send fails before the batch and goes
    // straight to the refresh.
    manager.Reply(200, "EXCEPTION|EspdManMDFeException|Servico indisponivel", "text/plain");
    form->visaoMDFe->enviarMDFeFacade(form->visaoMDFe->selecionarMDFe());
    EXPECT_TRUE(logText().contains(QStringLiteral("EspdManMDFeException Servico indisponivel"))) << logText().toStdString();
    // An assertion that stops the test, because the Commit below needs the transaction still open.
    ASSERT_TRUE(db->InTransaction());
    db->Commit();
    // Being open is not enough: had the refresh rolled back and started a new transaction,
    // InTransaction would still hold but this text would be gone.
    EXPECT_EQ(mdfe(9703, "INFORMACAO_COMPLEMENTAR"), QStringLiteral("do chamador"));
}

// One row of the resolve table: the manager's replies, the requests they must lead to, and the
// state the MDF-e ends in.
struct CasoResolve {
    const char* nome;
    QList<QByteArray> respostas;
    // The verb and path of each request, in order, as caminhos() gives them. The whole list is
    // compared, so an extra discard fails a case just as a missing one does.
    QStringList pedidos;
    const char* situacao;
    const char* linha;
};

class ResolveMDFe : public MDFeEnvio, public ::testing::WithParamInterface<CasoResolve> {};

// These carry no query string, so the consult of the state and the consult of the XML look alike;
// an authorised MDF-e therefore shows kConsulta twice in a row.
const QString kConsulta = QStringLiteral("GET /ManagerAPIWeb/mdfe/consulta");
const QString kResolve = QStringLiteral("POST /ManagerAPIWeb/mdfe/resolve");
const QString kDescarta = QStringLiteral("POST /ManagerAPIWeb/mdfe/descarta");

// Calls resolverMDFe for a single key, past the facade and its check of the mode.
TEST_P(ResolveMDFe, TheManagersStateSettlesTheMDFeOrSendsItBackToTyping)
{
    const CasoResolve& c = GetParam();
    // FORMA_EMISSAO starts at 2 so that the return to 1 can be seen when the MDF-e goes back to
    // typing.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'P', FORMA_EMISSAO = 2 WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    for (const QByteArray& r : c.respostas)
        manager.Reply(200, r, "text/plain");
    // Filled in by the call and not looked at here; the row, the log and the list of requests tell
    // the outcome.
    edoc::TRetornoManager r;
    form->visaoMDFe->resolverMDFe(9701, test::kChave9701, r);
    EXPECT_EQ(caminhos(), c.pedidos);
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QLatin1String(c.situacao));
    EXPECT_TRUE(logText().contains(QString::fromUtf8(c.linha))) << logText().toStdString();
    // Going back to typing also undoes the contingency: the form of emission returns to 1, Normal.
    // The cases that end authorised make no claim about this column.
    if (QLatin1String(c.situacao) == QLatin1String("D")) {
        EXPECT_EQ(mdfe(9701, "FORMA_EMISSAO"), QStringLiteral("1"));
    }
}

// An MDF-e already authorised skips the resolve. One still ENVIADA is resolved and consulted
// again, then its XML is fetched. When the resolve answers with an exception, the class name
// decides: EspdManMDFeException sends the MDF-e to typing and discards it at the manager, while
// EspdManCTeHandleNotFoundException, which says CTe although it comes for an MDF-e, does the same
// without a discard, as the manager does not know the document.
INSTANTIATE_TEST_SUITE_P(
    Respostas, ResolveMDFe,
    ::testing::Values(
        CasoResolve{"Authorised_at_the_consult_needs_no_resolve",
                    {test::linhaMDFe(test::kChave9701, "100", "Autorizado o uso do MDF-e", "AUTORIZADA", "701", "952260000007011",
                                     "15/01/2026 08:00:00"),
                     kXml},
                    {kConsulta, kConsulta}, "A", "MDFe: 701 : Resultado: 100  Autorizado o uso do MDF-e"},
        CasoResolve{"Sent_is_resolved_and_consulted_again",
                    {test::linhaMDFe(test::kChave9701, "", "", "ENVIADA", "701"), "OK|Resolvido",
                     test::linhaMDFe(test::kChave9701, "100", "Autorizado o uso do MDF-e", "AUTORIZADA", "701", "952260000007011",
                                     "15/01/2026 08:00:00"),
                     kXml},
                    {kConsulta, kResolve, kConsulta, kConsulta}, "A", "Resolvendo MDFe..."},
        CasoResolve{"A_manager_error_goes_back_to_typing_and_is_discarded",
                    {test::linhaMDFe(test::kChave9701, "", "", "ENVIADA", "701"), "EXCEPTION|EspdManMDFeException|Falha", "OK"},
                    {kConsulta, kResolve, kDescarta}, "D", "EspdManMDFeException Falha"},
        CasoResolve{"Unknown_to_the_manager_goes_back_to_typing_without_a_discard",
                    {test::linhaMDFe(test::kChave9701, "", "", "ENVIADA", "701"),
                     "EXCEPTION|EspdManCTeHandleNotFoundException|MDF-e nao encontrado"},
                    {kConsulta, kResolve}, "D", "EspdManCTeHandleNotFoundException MDF-e nao encontrado"}),
    [](const ::testing::TestParamInfo<CasoResolve>& i) { return std::string(i.param.nome); });

TEST_F(MDFeEnvio, ResolveInContingencyModeIsRefused)
{
    // Put in processing so that the state is no reason to refuse and only the mode can be.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'P' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    form->comboModo->SetItemIndex(1);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Somente é possível utilizar o Resolve no modo Normal!"), mrOk);
    form->visaoMDFe->resolverMDFeFacade(form->visaoMDFe->selecionarMDFe());
    EXPECT_EQ(manager.RequestCount(), 0);
}

// One row of the cancellation table. The reply reads protocol, code, reason, and a refusal comes
// with the protocol empty.
struct CasoCancela {
    const char* nome;
    QByteArray resposta;
    const char* situacao;
    const char* protocolo;
};

class CancelaMDFe : public MDFeEnvio, public ::testing::WithParamInterface<CasoCancela> {};

// The justification goes as the clerk typed it: "&", "=", "+" and accents do not add or cut fields.
TEST_P(CancelaMDFe, TheAnswerCodeDecidesAndTheJustificationArrivesIntact)
{
    const CasoCancela& c = GetParam();
    // Authorised and with a protocol, as the cancellation requires; the later test with a closed
    // MDF-e shows it refused otherwise.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A', NUMERO_PROTOCOLO = '952260000007011' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    const QString justificativa = QStringLiteral("Carga & rota=erradas + devolução à origem");
    // Filled directly in place of the cancellation dialog; the test that presses "Cancela" goes
    // through the dialog itself.
    form->cancelamento.justificativa = justificativa;
    form->cancelamento.cancelamento_nota = true;
    manager.Reply(200, c.resposta, "text/plain");
    // A refusal by the manager comes out as an exception carrying its reason, while success
    // returns normally. The flag lets one test body serve both.
    bool falhou = false;
    try {
        form->visaoMDFe->cancelarMDFe(9701);
    } catch (const Exception& e) {
        falhou = true;
        EXPECT_EQ(e.Message(), QStringLiteral("Rejeicao: Prazo de cancelamento superior"));
    }
    // The exception must come exactly when the row is left in "P": with code 135 a throw fails the
    // test, and with 220 a silent return does.
    EXPECT_EQ(falhou, QLatin1String(c.situacao) == QLatin1String("P"));
    // Stops the test if there is no request, since the next line takes the first one.
    ASSERT_EQ(manager.RequestCount(), 1);
    const auto pedido = manager.Requests().at(0);
    EXPECT_EQ(pedido.path, QStringLiteral("/ManagerAPIWeb/mdfe/cancela"));
    EXPECT_EQ(campo(pedido.body, "Justificativa"), justificativa);
    EXPECT_EQ(campo(pedido.body, "ChaveNota"), test::kChave9701);
    // The "T" between date and time marks the ISO form. The moment itself varies from run to run,
    // so it is not compared.
    EXPECT_TRUE(campo(pedido.body, "DHEvento").contains(QLatin1Char('T')));
    // Two separators make three fields: Justificativa, ChaveNota and DHEvento. The justification
    // has an "&" of its own, so sending it unencoded would make the count 3.
    EXPECT_EQ(pedido.body.count('&'), 2);
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QLatin1String(c.situacao));
    EXPECT_EQ(mdfe(9701, "NUMERO_PROTOCOLO_CANCELAMENTO"), QLatin1String(c.protocolo));
    if (!falhou) {
        EXPECT_EQ(mdfe(9701, "JUSTIFICATIVA_CANCELAMENTO"), justificativa);
    }
}

// With "952260000009999|135|..." the first field becomes the cancellation protocol and the state
// "C". With "|220|..." no protocol is stored, and the third field becomes the message of the
// exception.
INSTANTIATE_TEST_SUITE_P(
    Respostas, CancelaMDFe,
    ::testing::Values(CasoCancela{"Code135_cancels", "952260000009999|135|Evento registrado e vinculado a MDF-e", "C", "952260000009999"},
                      CasoCancela{"Other_code_leaves_it_in_processing", "|220|Rejeicao: Prazo de cancelamento superior", "P", ""}),
    [](const ::testing::TestParamInfo<CasoCancela>& i) { return std::string(i.param.nome); });

// Closing takes two requests: the event is posted, then the key is consulted. The state, the
// closing date and the closing protocol are checked after both.
TEST_F(MDFeEnvio, ClosingPostsTheIssuersTownAndTakesTheClosingFromTheConsult)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A', NUMERO_PROTOCOLO = '952260000007011' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    manager.Reply(200, "952260000008888|135|Evento registrado", "text/plain");
    manager.Reply(200, test::linhaMDFe(test::kChave9701, "132", "Encerramento de MDF-e homologado", "ENCERRADA", "701", "952260000007011",
                                       "15/01/2026 08:00:00", "", "16/01/2026 18:30:00", "952260000008888"),
                  "text/plain");
    form->visaoMDFe->encerrarMDFe(9701);
    ASSERT_EQ(manager.RequestCount(), 2);
    const QByteArray corpo = manager.Requests().at(0).body;
    // The protocol sent is the one of the authorisation, read from the row; the closing's own,
    // ending in 8888, is known only from the answers.
    EXPECT_EQ(campo(corpo, "NumProtocolo"), QStringLiteral("952260000007011"));
    EXPECT_EQ(campo(corpo, "SequenciaEvento"), QStringLiteral("1"));
    // The first two digits of a Brazilian town code are its state's code, so 52 here agrees with
    // the 5221403 below.
    EXPECT_EQ(campo(corpo, "CodUfEncerramento"), QStringLiteral("52"));
    EXPECT_EQ(campo(corpo, "CodMunicipioEncerramento"), QStringLiteral("5221403"));
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("E"));
    EXPECT_EQ(mdfe(9701, "NUMERO_PROTOCOLO_ENCERRAMENTO"), QStringLiteral("952260000008888"));
    EXPECT_FALSE(mdfe(9701, "DATA_ENCERRAMENTO").isEmpty());
}

// The row is left as the fixture has it, in typing. The refusal is a message and a plain return,
// not an exception, which lets a run over several MDF-e go on to the next.
TEST_F(MDFeEnvio, ClosingAnMDFeNotAuthorisedWarnsAndPostsNothing)
{
    preparaMDFe({9701});
    UiScript script;
    script.ExpectMessage(QStringLiteral("Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"), mrOk);
    form->visaoMDFe->encerrarMDFe(9701);
    EXPECT_EQ(manager.RequestCount(), 0);
}

// Rests on the printing fixture and not on MDFeFixture, so the test sets up the selection and the
// form itself.
class PreviewMDFe : public test::ImpressaoFixture {};

TEST_F(PreviewMDFe, ThePDFComesOnlyFromTheManagersHostAndMustBeAPDF)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE IN (9701, 9702)"));
    // The list is reached through static calls and can outlive a test, so it is emptied before the
    // two ids go in; an id left behind would be selected as well.
    U_Rotinas_BD::LimpaClausulaIn(16);
    for (int id : {9701, 9702})
        U_Rotinas_BD::InsereClausulaIn(16, Variant(double(id)));
    form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
    form->TabSheetNFe->SetTabVisible(false);
    form->TabSheetMDFe->SetTabVisible(true);
    form->PageControl1->SetActivePage(form->TabSheetMDFe);
    // Opened only after the ids are in the list.
    form->Q_MDFe->Open();
    form->setarParametrosEDoc(Variant());

    // Another host's address is never fetched.
    manager.Reply(200, "http://192.0.2.10/pdf/701.pdf", "text/plain");
    form->visaoMDFe->previewMDFe();
    EXPECT_TRUE(logText().contains(QStringLiteral("um endereço que não é do seu servidor"))) << logText().toStdString();
    // One request although two MDF-e are selected: the address was asked for and refused, the PDF
    // was not fetched, and the second MDF-e was not started.
    EXPECT_EQ(manager.RequestCount(), 1);

    // A reply that is not a PDF is refused.
    form->RichProgresso->clear();
    // Each preview is a pair of requests: the first returns the address as text, the second
    // fetches it. BaseUrl makes this address the manager's own, so only the content is left to
    // refuse.
    manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/pdf/701.pdf")).toUtf8(), "text/plain");
    manager.Reply(200, "<html>erro</html>", "text/html");
    form->visaoMDFe->previewMDFe();
    EXPECT_TRUE(logText().contains(QStringLiteral("não devolveu um PDF"))) << logText().toStdString();

    // Both PDFs from the manager's host, merged and opened.
    manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/pdf/701.pdf")).toUtf8(), "text/plain");
    manager.Reply(200, test::pdfCom(QStringLiteral("DAMDFE 701")), "application/pdf");
    manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/pdf/702.pdf")).toUtf8(), "text/plain");
    manager.Reply(200, test::pdfCom(QStringLiteral("DAMDFE 702")), "application/pdf");
    form->visaoMDFe->previewMDFe();
    const auto pedidos = manager.Requests();
    // Index 3 because the first run made one request (0) and the second two (1 and 2); this is the
    // address request for 701 in the third run.
    EXPECT_TRUE(pedidos.at(3).target.startsWith(QStringLiteral("/ManagerAPIWeb/mdfe/imprime?ChaveNota=") + test::kChave9701
                                                 + QStringLiteral("&Url=1")));
    QFile f(form->visaoMDFe->vUltimoPDFMDFe);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << form->visaoMDFe->vUltimoPDFMDFe.toStdString();
    // A PDF file starts with these five bytes.
    EXPECT_EQ(f.read(5), QByteArray("%PDF-"));
}


// The XML stored with an earlier reply stays when the manager answers the XML consult with an
// exception.
TEST_F(MDFeEnvio, AManagerExceptionNeverReplacesTheStoredXML)
{
    // The earlier XML is put in the row so that a replacement, or an emptied column, would show.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'P', ARQUIVO_MDFE = '<mdfeProc>anterior</mdfeProc>' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    manager.Reply(200, test::linhaMDFe(test::kChave9701, "100", "Autorizado o uso do MDF-e", "AUTORIZADA", "701", "952260000007011",
                                       "15/01/2026 08:00:00"),
                  "text/plain");
    // The second reply, the one to the XML consult; the authorisation has already come with the
    // first.
    manager.Reply(200, "EXCEPTION|EspdManMDFeException|XML indisponivel", "text/plain");
    edoc::TRetornoManager r;
    form->visaoMDFe->resolverMDFe(9701, test::kChave9701, r);
    // The state still moves to "A": failing to get the XML does not hold back the authorisation.
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("A")) << logText().toStdString();
    EXPECT_EQ(mdfe(9701, "ARQUIVO_MDFE"), QStringLiteral("<mdfeProc>anterior</mdfeProc>"));
}

// Only an MDF-e document replaces the stored XML, judged by its root: a truncated or plain-text
// reply is refused with what came back in the log, and a whole one whose text says "Exception" is kept.
TEST_F(MDFeEnvio, OnlyAWholeMDFeDocumentReplacesTheStoredXML)
{
    // One reply to the XML consult, with what the column and the log must hold afterwards.
    struct Caso {
        QByteArray resposta;
        QString guardado;   // ARQUIVO_MDFE afterwards
        const char* log;    // in the progress log ("" when nothing is said)
    };
    const QString anterior = QStringLiteral("<mdfeProc>anterior</mdfeProc>");
    // The word "Exception" stands inside infAdic on purpose: a check that searched the text for it
    // would turn away this valid document.
    const QByteArray inteiro = "<mdfeProc versao=\"3.00\"><MDFe><infAdic>Exception de carga</infAdic></MDFe></mdfeProc>";
    // The first two replies are not whole XML, one cut off and one plain text. The third is well
    // formed but has html as its root. Only the fourth has both a whole document and the right
    // root.
    const Caso casos[] = {
        {"<mdfeProc versao=\"3.00\"><MDFe>", anterior, "veio um texto que não é um XML inteiro: <mdfeProc versao"},
        {"Servico temporariamente indisponivel", anterior, "veio um texto que não é um XML inteiro: Servico temporariamente"},
        {"<html><body>Erro 500</body></html>", anterior, "veio um documento <html> em vez de <mdfeProc>"},
        {inteiro, QString::fromUtf8(inteiro), ""},
    };
    for (const Caso& c : casos) {
        // Names the reply in a failure message, since the cases share one test.
        SCOPED_TRACE(c.resposta.toStdString());
        // The row is set back in each round because the one before left it in "A". The log has to
        // start fresh too, or the last case, which expects no message, would find those of the
        // first three.
        run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'P', ARQUIVO_MDFE = '<mdfeProc>anterior</mdfeProc>' WHERE ID_MDFE = 9701"));
        preparaMDFe({9701});
        manager.Reply(200, test::linhaMDFe(test::kChave9701, "100", "Autorizado o uso do MDF-e", "AUTORIZADA", "701", "952260000007011",
                                           "15/01/2026 08:00:00"),
                      "text/plain");
        manager.Reply(200, c.resposta, "text/plain");
        edoc::TRetornoManager r;
        form->visaoMDFe->resolverMDFe(9701, test::kChave9701, r);
        EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("A")) << logText().toStdString();
        EXPECT_EQ(mdfe(9701, "ARQUIVO_MDFE"), c.guardado);
        // An empty text means the opposite check: the message about the XML must be absent.
        if (*c.log) {
            EXPECT_TRUE(logText().contains(QStringLiteral("XML do MDFe não recebido do Manager eDoc; ") + QString::fromUtf8(c.log)))
                << logText().toStdString();
        } else {
            EXPECT_FALSE(logText().contains(QStringLiteral("XML do MDFe não recebido"))) << logText().toStdString();
        }
    }
}


// One row of the invoice table. State and form of emission are judged together: "D" passes with
// form 2 and is refused with form 1.
struct CasoNotaRomaneio {
    const char* nome;
    const char* situacao;  // of the romaneio's invoice
    int forma;
    bool recusado;
};

class NotaDoRomaneio : public MDFeEnvio, public ::testing::WithParamInterface<CasoNotaRomaneio> {};

// The romaneio's invoices go first: authorised, cancelled, in contingency or typed for FS-DA let
// the manifest go; any other state keeps it back with nothing sent.
TEST_P(NotaDoRomaneio, TheRomaneiosInvoicesDecideWhetherTheManifestMayGo)
{
    const CasoNotaRomaneio& c = GetParam();
    // Ties invoice 1 to romaneio 9901 through NOTA_SAIDA. Without this row the state set below
    // would have no bearing on the manifest.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_ROMANEIO,"
                       " ID_NOTA_FISCAL) VALUES (99011, 1, 99011, '1', 9901, 1)"));
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = '%1', FORMA_EMISSAO = %2 WHERE ID_NOTA_FISCAL = 1")
            .arg(QLatin1String(c.situacao))
            .arg(c.forma));
    preparaMDFe({9701});
    UiScript script;
    if (c.recusado) {
        script.ExpectMessage(QStringLiteral("Atenção! Não foi possível transmitir MDFe: Documento 701\rPossui nota(s) em que a situação não "
                                            "está Autorizada, Cancelada ou Contingência."),
                             mrOk);
        // The message is followed by EAbort, which stops the whole send. An MDF-e that is merely
        // not in typing gets its message and a normal return instead.
        EXPECT_THROW(form->visaoMDFe->enviarMDFeFacade(form->visaoMDFe->selecionarMDFe()), EAbort);
        EXPECT_EQ(manager.RequestCount(), 0);
        EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("D"));
        // The refused cases end here; no replies were queued for them.
        return;
    }
    manager.Reply(200, kStatus, "text/plain");
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=0\r\n", "text/plain");
    // The batch itself is answered with an exception, which ends the send without a consult:
    // status, numbering and batch make the three requests counted below.
    manager.Reply(200, "EXCEPTION|EspdManMDFeException|Lote recusado", "text/plain");
    form->visaoMDFe->enviarMDFeFacade(form->visaoMDFe->selecionarMDFe());
    EXPECT_EQ(manager.RequestCount(), 3);
    // The batch left: the MDF-e waits in processing for the resolve.
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("P"));
}

// The refused pair covers an invoice still in processing and one in typing under normal mode; the
// last case differs from "Typed_for_FSDA" only in the form of emission.
INSTANTIATE_TEST_SUITE_P(Situacoes, NotaDoRomaneio,
                         ::testing::Values(CasoNotaRomaneio{"Authorised", "A", 1, false},
                                           CasoNotaRomaneio{"Typed_for_FSDA", "D", 2, false},
                                           CasoNotaRomaneio{"In_processing", "P", 1, true},
                                           CasoNotaRomaneio{"Typed_in_normal_mode", "D", 1, true}),
                         [](const ::testing::TestParamInfo<CasoNotaRomaneio>& i) { return std::string(i.param.nome); });

// The manager's answer to the batch names the keys it took: a contingency line ("999") has the key
// first; a key that is not among the selected changes nothing.
TEST_F(MDFeEnvio, TheKeysOfTheBatchReplyAreConsultedAndOnlySelectedOnesSettled)
{
    // Only 9701 is selected; 9702 appears in the manager's reply alone.
    preparaMDFe({9701});
    manager.Reply(200, kStatus, "text/plain");
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=0\r\n", "text/plain");
    // The two layouts in one reply: in the first line the key is field one, with 999 after it; in
    // the second it follows "Recebido". Reading a fixed field would miss one of the two keys.
    manager.Reply(200, test::kChave9701.toUtf8() + "|999|Emitido em Contingência\r\nRecebido|" + test::kChave9702.toUtf8() + "|Lote 41\r\n",
                  "text/plain");
    manager.Reply(200, test::linhaMDFe(test::kChave9701, "100", "Autorizado o uso do MDF-e", "AUTORIZADA", "701", "952260000007011",
                                       "15/01/2026 08:00:00"),
                  "text/plain");
    manager.Reply(200, test::linhaMDFe(test::kChave9702, "100", "Autorizado o uso do MDF-e", "AUTORIZADA", "702", "952260000007022",
                                       "15/01/2026 08:00:00"),
                  "text/plain");
    // A single XML is queued, because only the selected MDF-e is settled and has its XML fetched.
    manager.Reply(200, kXml, "text/plain");
    form->visaoMDFe->enviarMDFeFacade(form->visaoMDFe->selecionarMDFe());
    const auto pedidos = manager.Requests();
    // Status, numbering, batch, one consult for each of the two keys, and one XML consult make
    // six.
    ASSERT_EQ(pedidos.size(), 6) << logText().toStdString();
    EXPECT_TRUE(pedidos.at(3).target.endsWith(QStringLiteral("Filtro=chave=") + test::kChave9701)) << pedidos.at(3).target.toStdString();
    EXPECT_TRUE(pedidos.at(4).target.endsWith(QStringLiteral("Filtro=chave=") + test::kChave9702));
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("A"));
    // Its consult line said AUTORIZADA with a protocol, yet the row stays in typing with no
    // protocol stored.
    EXPECT_EQ(mdfe(9702, "SITUACAO_MDFE"), QStringLiteral("D"));
    EXPECT_EQ(mdfe(9702, "NUMERO_PROTOCOLO"), QString());
}


// "Cancela" pressed on the MDF-e view as the clerk does: the question, the justification typed in
// the cancellation dialog, the service status, the event; the MDF-e ends cancelled.
TEST_F(MDFeEnvio, CancelaOnTheMDFeViewTakesTheDialogsJustificationToTheManager)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A', NUMERO_PROTOCOLO = '952260000007011' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    const QString justificativa = QStringLiteral("Viagem cancelada: carga & nota=refeitas + ajuste");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"), mrYes);
    // The cast below relies on the dialog's name being the one given here.
    script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [&](TForm* f) {
        auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
        d->MemoJustificativaCancelamento->setPlainText(justificativa);
        // Leaving through B_Sair is enough for the typed text to be taken: no other button is
        // pressed, and the justification reaches the manager.
        RunHandler(d, [d] { d->B_Sair->Click(); });
    });
    manager.Reply(200, "952260000009999|135|Evento registrado e vinculado a MDF-e", "text/plain");
    RunHandler(form, [this] { form->btnCancela->Click(); });
    // Nothing pending means that both the question and the dialog really appeared.
    EXPECT_EQ(script.Pending(), 0) << logText().toStdString() << erros.join(QLatin1Char('|')).toStdString();
    // The buttons are off during the run, so the status (asked only while its button is on) is not.
    ASSERT_EQ(caminhos(), (QStringList{QStringLiteral("POST /ManagerAPIWeb/mdfe/cancela")}));
    EXPECT_EQ(campo(manager.Requests().at(0).body, "Justificativa"), justificativa) << manager.Requests().at(0).body.toStdString();
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("C"));
    EXPECT_EQ(mdfe(9701, "JUSTIFICATIVA_CANCELAMENTO"), justificativa);
    EXPECT_TRUE(logText().contains(QStringLiteral("Evento registrado e vinculado a MDF-e"))) << logText().toStdString();
}

TEST_F(MDFeEnvio, CancelaRefusesAnMDFeInTypingBeforeTheQuestion)
{
    preparaMDFe({9701});
    UiScript script;
    script.ExpectMessage(QStringLiteral("Não é permitido o cancelamento da(s) MDFe(s) 701 pois somente é permitido o cancelamento de MDFe "
                                        "Autorizadas! "),
                         mrOk);
    // The check on the selection ends in EAbort, so neither the question nor the dialog is
    // reached; only the refusal is scripted.
    EXPECT_THROW(form->cancelarFacade(), EAbort);
    EXPECT_EQ(manager.RequestCount(), 0);
}


TEST_F(MDFeEnvio, ClosingAMixClosesTheAuthorisedAndWarnsForTheOther)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A', NUMERO_PROTOCOLO = '952260000007011' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701, 9702});
    UiScript script;
    // Scripted once, for 9702, which stays in typing; 9701 closes without a message.
    script.ExpectMessage(QStringLiteral("Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"), mrOk);
    manager.Reply(200, kStatus, "text/plain");
    manager.Reply(200, "952260000008888|135|Evento registrado", "text/plain");
    manager.Reply(200, test::linhaMDFe(test::kChave9701, "132", "Encerramento de MDF-e homologado", "ENCERRADA", "701", "952260000007011",
                                       "15/01/2026 08:00:00", "", "16/01/2026 18:30:00", "952260000008888"),
                  "text/plain");
    // Unlike a direct encerrarMDFe, this run asks the service status first. 9702 adds no request,
    // so the three listed below are the status plus the event and the consult of 9701.
    form->visaoMDFe->gerenciaEncerramentoMDFe(form->visaoMDFe->selecionarMDFe());
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(caminhos(), (QStringList{QStringLiteral("GET /ManagerAPIWeb/mdfe/status"), QStringLiteral("POST /ManagerAPIWeb/mdfe/encerra"),
                                       QStringLiteral("GET /ManagerAPIWeb/mdfe/consulta")}));
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("E"));
    EXPECT_EQ(mdfe(9702, "SITUACAO_MDFE"), QStringLiteral("D"));
    // The grid comes back with both still ticked.
    EXPECT_EQ(form->visaoMDFe->selecionarMDFe()->RecordCount(), 2);
}

// Two checks with different reach: the one on the selection lets "E" through, and the one inside
// cancelarMDFe accepts only "A".
TEST_F(MDFeEnvio, AClosedMDFePassesTheSelectionButItsCancellationIsRefused)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'E' WHERE ID_MDFE = 9701"));
    preparaMDFe({9701});
    // Must return without a message or an exception; no script is set up yet at this point.
    form->visaoMDFe->verificaSelecaoCancelamentoMDFe(form->visaoMDFe->selecionarMDFe());
    // The cancellation data is filled in as if the dialog had been used, so that the state is the
    // only ground for the refusal.
    form->cancelamento.cancelamento_nota = true;
    form->cancelamento.justificativa = QStringLiteral("Encerrado por engano na origem");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"), mrOk);
    form->visaoMDFe->cancelarMDFe(9701);
    EXPECT_EQ(manager.RequestCount(), 0);
    EXPECT_EQ(mdfe(9701, "SITUACAO_MDFE"), QStringLiteral("E"));
}

} // namespace edoc_mdfe_envio_test
