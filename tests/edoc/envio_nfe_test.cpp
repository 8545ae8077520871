// The NF-e view's "Envia" and "Resolve" against the fake manager: each reply the manager may give a
// batch, and the invoice's row afterwards. A definite answer settles the invoice; no answer leaves
// it in processing for the resolve, and nothing is discarded at the manager without a refusal.
#include "edoc_fixture.h"

#include "platform/data/query.h"
#include "platform/ui/controls.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_envio_test {

// Some statements and case tables below write 9801 as a literal, so changing this constant alone
// would leave them pointing at another invoice.
constexpr int kNota = 9801;
// The send test expects the batch to carry ID_A03=NFe followed by this key, so it must equal the
// key the program writes for kNota. A reply is matched to the invoice by it.
const QString kChave = QStringLiteral("52261247382916000117550010000021011000147207");
// At 49 characters it fits the 60 that linhaBanco reads back, so the expected rows can show it
// whole.
const QByteArray kXml = "<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>";
// The send asks this first, to learn whether the manager numbers documents itself. The resolve
// does not ask it.
const QString kConfig = QStringLiteral("/ManagerAPIWeb/nfe/modo");
const QString kEnvia = QStringLiteral("/ManagerAPIWeb/nfe/envia");
const QString kConsulta = QStringLiteral("/ManagerAPIWeb/nfe/consulta");
const QString kXmlPath = QStringLiteral("/ManagerAPIWeb/nfe/xml");
const QString kDescarta = QStringLiteral("/ManagerAPIWeb/nfe/descarta");
const QString kResolve = QStringLiteral("/ManagerAPIWeb/nfe/resolve");

// protocol|key|code|reason|state|e-mail sent|addresses|cancelled|authorised|number|series|
QByteArray linha(const char* protocolo, const char* codigo, const char* motivo, const char* situacao, const char* autorizacao = "")
{
    // The multi-argument arg() replaces all the markers in one pass, so a percent sign in a reason
    // cannot be taken for a marker. An empty protocol leaves the line starting with the bar:
    // linha("", "105", "Lote em processamento", "Recebida") ends in |105|Lote em
    // processamento|Recebida|0||||2101|1|.
    return QStringLiteral("%1|%2|%3|%4|%5|0|||%6|2101|1|")
        .arg(QLatin1String(protocolo), kChave, QLatin1String(codigo), QString::fromUtf8(motivo), QLatin1String(situacao),
             QLatin1String(autorizacao))
        .toUtf8();
}
// linha reads kChave, so this must stay below it: globals of one source file are initialised from
// top to bottom. The protocol and the date reappear in the expected rows, the year and the time in
// the same format as linhaBanco prints them.
const QByteArray kAutorizada = linha("152260000009801", "100", "Autorizado o uso da NF-e", "Autorizada", "15/01/2026 10:15:30");

// A refusal also travels with status 200: the manager puts EXCEPTION in the body. The one case
// that needs another status builds its reply by hand.
test::CannedReply texto(const QByteArray& corpo, int atraso = 0) { return {200, corpo, "text/plain", {}, atraso}; }
// The manager took the request and the connection dropped before its answer came.
test::CannedReply perdida(const QByteArray& corpo) { return {200, corpo, "text/plain", {}, 0, true}; }

// Base of all the suites here: it adds the invoice, its row as one comparable text and the list of
// requested paths to the form and the fake manager of ManagerFixture.
class EnvioNFe : public test::ManagerFixture {
protected:
    // The form's queries are opened here, so a test that needs the invoice in another state before
    // pressing a button updates the row first and calls this afterwards.
    void prepara()
    {
        // The returned pointer can be ignored because the fixture keeps it in form, which TearDown
        // frees.
        preparaManager(kNota);
        form->Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(1);
        form->Q_ParametrosVendas->Open();
        // Set by hand, because the tests script no status reply from which the form could learn
        // the environment.
        form->lblAmbiente->SetCaption(QStringLiteral("Homologação"));
        form->PageControl1->SetActivePage(form->TabSheetNFe);
    }
    // state|protocol|authorisation|XML stored|emission mode|tx2 stored
    QString linhaBanco()
    {
        // A null joins as empty text, so an invoice still in typing reads D|||-|1|sem tx2: state
        // D, no protocol, no date, no XML, emission mode 1, no tx2. Comparing the whole row also
        // catches a column that should have stayed untouched.
        return valor(QStringLiteral("SELECT situacao || '|' || numero_protocolo || '|' || TO_CHAR(data_autorizacao, 'dd/mm/yyyy hh24:mi:ss') || '|'"
                                    " || NVL(SUBSTR(arquivo_nfe, 1, 60), '-') || '|' || forma_emissao || '|'"
                                    " || CASE WHEN arquivo_tx2 IS NULL THEN 'sem tx2' ELSE 'tx2' END"
                                    "  FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = %1")
                         .arg(kNota));
    }
    // Paths in order of arrival, without their query strings. A test that cares about a parameter
    // reads target or body from the request itself.
    QStringList caminhos() const
    {
        QStringList r;
        for (const auto& p : manager.Requests())
            r << p.path;
        return r;
    }
};

// One scripted conversation and its outcome. Each path after the numbering question needs its
// reply at the same position in respostas, otherwise later replies answer the wrong requests.
struct CasoEnvio {
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold
    // letters, digits and underscores only, as GoogleTest requires.
    const char* nome;
    QList<test::CannedReply> respostas;  // after the automatic-numbering reply
    QStringList caminhos;                // the requests after the automatic-numbering one
    // The row in the format of linhaBanco, compared in full.
    const char* banco;
    // An empty text is contained in any log, so such a case checks nothing here.
    const char* noLog;                   // a text the progress log shows
};

class RespostasEnvio : public EnvioNFe, public ::testing::WithParamInterface<CasoEnvio> {};

// Drives one whole send: the replies are queued beforehand, the click runs the exchange to its
// end, and then requests, row, log and button are compared.
TEST_P(RespostasEnvio, EachReplySettlesTheInvoiceAsItSays)
{
    const CasoEnvio& c = GetParam();
    prepara();
    // Zero lets the send go on. It is queued first because the numbering question precedes the
    // batch.
    manager.Reply(texto("[Config]\r\nNumeroAutomatico=0\r\n"));
    for (const auto& r : c.respostas)
        manager.Reply(r);
    // The click returns when the exchange is over, so the checks below need no waiting.
    form->btnEnvia->Click();
    QStringList esperados{kConfig};
    esperados << c.caminhos;
    // Equality of the whole list also fails on an extra request, such as a discard that no refusal
    // justified.
    EXPECT_EQ(caminhos(), esperados);
    EXPECT_EQ(linhaBanco(), QString::fromUtf8(c.banco));
    EXPECT_TRUE(logText().contains(QString::fromUtf8(c.noLog))) << logText().toStdString();
    EXPECT_TRUE(form->btnEnvia->Enabled()) << "the buttons come back in every case";
    // The batch that went out: its number, the format and the invoice's block.
    if (manager.RequestCount() > 1 && manager.Requests().at(1).path == kEnvia) {
        // Request 0 is the numbering question and request 1 the batch. The body is a form, which
        // QUrlQuery can split like a query; full decoding brings back the line breaks compared
        // below.
        const QString corpo = QUrlQuery(QString::fromUtf8(manager.Requests().at(1).body)).queryItemValue(QStringLiteral("arquivo"),
                                                                                                         QUrl::FullyDecoded);
        EXPECT_TRUE(corpo.startsWith(QStringLiteral("NumLote="))) << corpo.left(80).toStdString();
        EXPECT_TRUE(corpo.contains(QStringLiteral("\r\nFormato=tx2\r\nINCLUIR\r\n")));
        EXPECT_TRUE(corpo.contains(QStringLiteral("ID_A03=NFe") + kChave));
        // Takes the first line and drops the 8 characters of "NumLote=": from
        // "NumLote=57\r\nFormato=tx2" it keeps "57".
        const QString lote = corpo.section(QLatin1Char('\r'), 0, 0).mid(8);
        if (manager.RequestCount() > 2) {
            // The consult must ask for the very batch that was sent. Matching the end of the
            // target shows that nothing follows the number.
            EXPECT_TRUE(manager.Requests().at(2).target.endsWith(QStringLiteral("&Filtro=lote=") + lote))
                << manager.Requests().at(2).target.toStdString();
        }
    }
}

// Code 100 brings a third request for the XML. Code 225 discards at the manager and returns the
// invoice to D, while 302 settles it as G without a discard. Code 105, an exception to the batch
// and a dropped connection leave P, since none of them says what became of the invoice. The last
// reply authorises another key, so its 100 must not be applied to this one. Every row ends in tx2:
// the text sent stays stored whatever the answer.
INSTANTIATE_TEST_SUITE_P(
    Manager, RespostasEnvio,
    ::testing::Values(
        CasoEnvio{"Authorised_with_its_protocol_and_xml",
                  {texto("OK|Lote recebido"), texto(kAutorizada), texto(kXml)},
                  {kEnvia, kConsulta, kXmlPath},
                  "A|152260000009801|15/01/2026 10:15:30|<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>|1|tx2",
                  "NFe: 2101 : Autorizado o uso da NF-e"},
        CasoEnvio{"Rejected_with_a_code_is_discarded_and_typed_again",
                  {texto("OK|Lote recebido"), texto(linha("", "225", "Rejeicao: Falha no Schema XML da NFe", "Rejeitada")), texto("OK|Descartada")},
                  {kEnvia, kConsulta, kDescarta},
                  "D|||-|1|tx2",
                  "NFe: 2101 : Código 225  Rejeicao: Falha no Schema XML da NFe"},
        CasoEnvio{"Denied",
                  {texto("OK|Lote recebido"), texto(linha("152260000009802", "302", "Uso Denegado: Irregularidade fiscal do destinatario", "Denegada"))},
                  {kEnvia, kConsulta},
                  "G|||-|1|tx2",
                  "Código 302  Uso Denegado"},
        CasoEnvio{"Still_processing_waits_for_the_resolve",
                  {texto("OK|Lote recebido"), texto(linha("", "105", "Lote em processamento", "Recebida"))},
                  {kEnvia, kConsulta},
                  "P|||-|1|tx2",
                  "Código 105  Lote em processamento"},
        CasoEnvio{"An_exception_to_the_batch_leaves_it_for_the_resolve",
                  {texto("EXCEPTION|EspdManNFeException|Lote nao processado")},
                  {kEnvia},
                  "P|||-|1|tx2",
                  "EspdManNFeException Lote nao processado"},
        CasoEnvio{"Lost_connection_after_the_send_discards_nothing",
                  {perdida("OK|Lote recebido")},
                  {kEnvia},
                  "P|||-|1|tx2",
                  ""},
        CasoEnvio{"An_answer_for_another_invoice_settles_nothing",
                  {texto("OK|Lote recebido"),
                   texto("1|52260147382916000117550010000020011000020010|100|Autorizado o uso da NF-e|Autorizada|0|||15/01/2026 10:00:00|2001|1|")},
                  {kEnvia, kConsulta},
                  "P|||-|1|tx2",
                  "Processando retorno..."}),
    [](const ::testing::TestParamInfo<CasoEnvio>& i) { return std::string(i.param.nome); });

TEST_F(EnvioNFe, AnInvoiceWhoseBlockCannotBeBuiltIsTypedAgainAndNothingIsSent)
{
    // A natural-person issuer may not use series 1: the block is refused before the send.
    run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET TIPO_PESSOA = 'F' WHERE CODIGO_EMPRESA = 1"));
    // Prepared after the issuer's change, so the form opens with the natural person already in the
    // database.
    prepara();
    manager.Reply(texto("[Config]\r\nNumeroAutomatico=0\r\n"));
    form->btnEnvia->Click();
    // The numbering question goes out before the block is built, so it is the one request seen
    // even though no batch follows.
    EXPECT_EQ(caminhos(), QStringList{kConfig});
    // Back in D with no tx2: a block that failed leaves neither a stored text nor an invoice stuck
    // in processing.
    EXPECT_EQ(linhaBanco(), QStringLiteral("D|||-|1|sem tx2"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Série 1 não permitida para emitente Pessoa Física"))) << logText().toStdString();
}

// Differs from an accepted send by a single digit in the first reply, 1 in place of 0, which is
// enough to stop before the batch and before any change to the row.
TEST_F(EnvioNFe, AutomaticNumberingAtTheManagerRefusesTheSendAndChangesNothing)
{
    prepara();
    manager.Reply(texto("[Config]\r\nNumeroAutomatico=1\r\n"));
    form->btnEnvia->Click();
    EXPECT_EQ(caminhos(), QStringList{kConfig});
    EXPECT_EQ(linhaBanco(), QStringLiteral("D|||-|1|sem tx2"));
    EXPECT_TRUE(logText().contains(QStringLiteral("O ducumento NF-e está com numeração"))) << logText().toStdString();
}

TEST_F(EnvioNFe, WithoutControlOfTheManagerNeitherButtonActs)
{
    prepara();
    // Set after the form is prepared, on a form that would otherwise be able to send.
    form->FSemControle = true;
    UiScript script;
    script.ExpectMessage(QStringLiteral("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle."), mrOk);
    script.ExpectMessage(QStringLiteral("Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle."), mrOk);
    // Here the refusal is an EAbort that passes through Click, unlike the refusals further down,
    // where the message is shown and Click returns normally.
    EXPECT_THROW(form->btnEnvia->Click(), EAbort);
    EXPECT_THROW(form->btnResolve->Click(), EAbort);
    // Zero pending proves that both messages did appear, one for each button.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(manager.RequestCount(), 0);
}

// --- the resolve --------------------------------------------------------------------------

struct CasoResolve {
    // Also the suffix of the test's name, under the same rule of letters, digits and underscores.
    const char* nome;
    QList<test::CannedReply> respostas;
    // The complete list of requests, since the resolve starts with the consult and not with the
    // numbering question.
    QStringList caminhos;
    const char* banco;
};

class ResolveNFe : public EnvioNFe, public ::testing::WithParamInterface<CasoResolve> {};

// The invoice is put in P directly in the database, without a send. That is why the expected rows
// end in "sem tx2".
TEST_P(ResolveNFe, AnInvoiceInProcessingIsSettledOnlyByADefiniteAnswer)
{
    const CasoResolve& c = GetParam();
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_EMISSAO = 1 WHERE ID_NOTA_FISCAL = %1").arg(kNota));
    prepara();
    for (const auto& r : c.respostas)
        manager.Reply(r);
    form->btnResolve->Click();
    EXPECT_EQ(caminhos(), c.caminhos);
    // The log is printed on failure because it shows which reply the resolve stumbled on.
    EXPECT_EQ(linhaBanco(), QString::fromUtf8(c.banco)) << logText().toStdString();
}

// Each case opens with a consult answering 105, which is what leads on to the resolve request. A
// plain EspdManNFeException is a refusal: discard, then D. A handle not found gives D with no
// discard, as the manager holds nothing to discard. Status 500, a dropped connection and
// EspdManSefazException decide nothing, so P stays. In the last case the state says "Rejeitada",
// as with code 225, but 108 means a paralysed service: the code outweighs the word and nothing is
// discarded.
INSTANTIATE_TEST_SUITE_P(
    Manager, ResolveNFe,
    ::testing::Values(
        CasoResolve{"Processing_then_authorised_on_the_later_consult",
                    {texto(linha("", "105", "Lote em processamento", "Recebida")), texto("OK|Resolvido"), texto(kAutorizada), texto(kXml)},
                    {kConsulta, kResolve, kConsulta, kXmlPath},
                    "A|152260000009801|15/01/2026 10:15:30|<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>|1|sem tx2"},
        CasoResolve{"Refused_by_the_manager_is_discarded_and_typed_again",
                    {texto(linha("", "105", "Lote em processamento", "Recebida")),
                     texto("EXCEPTION|EspdManNFeException|Chave com assinatura invalida"), texto("OK|Descartada")},
                    {kConsulta, kResolve, kDescarta},
                    "D|||-|1|sem tx2"},
        CasoResolve{"Unknown_to_the_manager_is_typed_again_without_a_discard",
                    {texto(linha("", "105", "Lote em processamento", "Recebida")),
                     texto("EXCEPTION|EspdManNFeHandleNotFoundException|Nota nao encontrada")},
                    {kConsulta, kResolve},
                    "D|||-|1|sem tx2"},
        CasoResolve{"A_server_error_of_the_resolve_leaves_it_in_processing",
                    {texto(linha("", "105", "Lote em processamento", "Recebida")), {500, "falhou", "text/plain", {}, 0}},
                    {kConsulta, kResolve},
                    "P|||-|1|sem tx2"},
        CasoResolve{"A_lost_connection_during_the_resolve_leaves_it_in_processing",
                    {texto(linha("", "105", "Lote em processamento", "Recebida")), perdida("OK|Resolvido")},
                    {kConsulta, kResolve},
                    "P|||-|1|sem tx2"},
        CasoResolve{"A_paralysed_service_refusing_the_resolve_leaves_it_in_processing",
                    {texto(linha("", "105", "Lote em processamento", "Recebida")),
                     texto("EXCEPTION|EspdManSefazException|108 - Servico Paralisado Momentaneamente")},
                    {kConsulta, kResolve},
                    "P|||-|1|sem tx2"},
        CasoResolve{"A_paralysed_service_in_the_consult_discards_nothing",
                    {texto(linha("", "105", "Lote em processamento", "Recebida")), texto("OK|Resolvido"),
                     texto(linha("", "108", "Servico Paralisado Momentaneamente (curto prazo)", "Rejeitada"))},
                    {kConsulta, kResolve, kConsulta},
                    "P|||-|1|sem tx2"}),
    [](const ::testing::TestParamInfo<CasoResolve>& i) { return std::string(i.param.nome); });

TEST_F(EnvioNFe, TheResolveWorksOnlyInTheNormalMode)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = %1").arg(kNota));
    prepara();
    // Fills the mode list, without which there would be no item to select.
    form->carregarModosNFe();
    // Any mode other than the normal one would serve; the refusal comes before the manager is
    // contacted.
    form->comboModo->SetItemIndex(3);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), mrOk);
    form->btnResolve->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(manager.RequestCount(), 0);
    EXPECT_EQ(linhaBanco(), QStringLiteral("P|||-|1|sem tx2"));
}

// Hands the handler a hand-made result instead of going through a button, so the requests start at
// the discard and no numbering question appears.
TEST_F(EnvioNFe, AnEpecRegistrationIsDiscardedAndSentAgainAloneOutsideTheMode)
{
    prepara();
    edoc::TRetornoManager r;
    r.id_documento = kNota;
    r.chaveAcesso = kChave;
    r.situacao = QStringLiteral("P");
    // This flag together with P starts the discard and the new send; the plain P results of the
    // cases above wait for the resolve instead.
    r.EPEC = true;
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = %1").arg(kNota));
    manager.Reply(texto("OK|Descartada"));
    manager.Reply(texto("OK|Lote recebido"));
    manager.Reply(texto(kAutorizada));
    manager.Reply(texto(kXml));
    form->visaoNFe->tratarRetornoNFe(r, true);
    // The order matters: the old registration leaves the manager before the same invoice is sent
    // again, and then the usual consult and XML request follow.
    EXPECT_EQ(caminhos(), (QStringList{kDescarta, kEnvia, kConsulta, kXmlPath}));
    // Index 1 again, but here because the discard is request 0.
    const QString corpo = QUrlQuery(QString::fromUtf8(manager.Requests().at(1).body)).queryItemValue(QStringLiteral("arquivo"), QUrl::FullyDecoded);
    // The switch must be the last line of the block, after SALVAR, for this one invoice to go out
    // regardless of the manager's mode.
    EXPECT_TRUE(corpo.endsWith(QStringLiteral("SALVAR\r\nignorarmodo=true"))) << corpo.right(60).toStdString();
    EXPECT_TRUE(linhaBanco().startsWith(QStringLiteral("A|152260000009801|")));
}

TEST_F(EnvioNFe, AStoredXmlIsNeverReplacedByBlanksOrAnError)
{
    // A recognisable text stands in the column, so any overwriting shows.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A', ARQUIVO_NFE = '<nfeProc>guardado</nfeProc>' WHERE ID_NOTA_FISCAL = %1")
            .arg(kNota));
    prepara();
    edoc::TRetornoManager r;
    r.id_documento = kNota;
    r.chaveAcesso = kChave;
    r.situacao = QStringLiteral("A");
    // Each reply fails differently: an exception text, blanks, XML cut short, and two complete
    // documents whose root is not nfeProc. Checking only for well-formed XML would let the last
    // two replace the invoice's document.
    const QByteArray respostas[] = {
        "EXCEPTION|EArquivo|Nao encontrado", "   ", "<nfeProc><NFe>",
        // A proxy's error page is well-formed XML, and so is another kind of document.
        "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>",
        "<cteProc versao=\"3.00\"><CTe/></cteProc>",
    };
    // The form and the result are reused, so the stored text has to survive all five replies in a
    // row and the log gathers every message for the checks after the loop.
    for (const QByteArray& resposta : respostas) {
        manager.Reply(texto(resposta));
        form->visaoNFe->gravarXMLNFe(r);
        EXPECT_EQ(valor(QStringLiteral("SELECT arquivo_nfe FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = %1").arg(kNota)),
                  QStringLiteral("<nfeProc>guardado</nfeProc>"))
            << resposta.toStdString();
    }
    // The log names the root that came and quotes the start of the reply, so the user can tell a
    // proxy's page from a manager's error.
    EXPECT_TRUE(logText().contains(QStringLiteral("XML da NFe não recebido do Manager eDoc; veio um documento <html> em vez de <nfeProc>: "
                                                  "<html><head><title>502 Bad Gateway")))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("veio um texto que não é um XML inteiro: <nfeProc><NFe>"))) << logText().toStdString();
    // The authorised document itself is stored, whatever words its text holds.
    const QByteArray autorizado = "<nfeProc versao=\"4.00\"><NFe><infAdic>Exception tratada</infAdic></NFe></nfeProc>";
    // The word "Exception" sits inside the invoice's own text. Recognising errors by searching for
    // that word would reject this valid document.
    manager.Reply(texto(autorizado));
    form->visaoNFe->gravarXMLNFe(r);
    // Shows the other half of the rule: a proper nfeProc does replace what was stored, and is kept
    // byte for byte.
    EXPECT_EQ(valor(QStringLiteral("SELECT arquivo_nfe FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = %1").arg(kNota)).toUtf8(), autorizado);
}

} // namespace edoc_envio_test

namespace edoc_envio_test {

TEST_F(EnvioNFe, ThePollCountsTheEpecSendsStillProcessingEveryMinute)
{
    // The fixture inserts both values as 0, so the control has to be switched on here. The
    // interval is in minutes: 1 becomes the 60000 ms checked below.
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 1 WHERE CODIGO_EMPRESA = 1"));
    // Two NF-e sent in EPEC and waiting for the authority, one of them ours.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_EMISSAO = 4 WHERE ID_NOTA_FISCAL IN (9801, 9802)"));
    prepara();
    form->carregarModosNFe();
    form->comboModo->SetItemIndex(0);
    // Created before the control is enabled, so that the timer runs on the fake clock and the
    // minutes pass without real waiting.
    ui::FakeClock relogio(test::kHoje + 0.4);
    form->HabilitarControleContingenciaEPEC(true);
    EXPECT_EQ(form->TimerStandBy->Interval(), 60000);
    // 59000 and then 1000 ms reach the 60000 exactly, which pins the first count to the end of the
    // interval and not to the moment of enabling.
    relogio.Advance(59000);
    EXPECT_FALSE(form->pnlAlerta->Visible()) << "nothing before the first minute";
    relogio.Advance(1000);
    EXPECT_TRUE(form->pnlAlerta->Visible());
    EXPECT_EQ(form->lblTextoDocumentosPendentes->Caption(), QStringLiteral("Documentos em Contingência não Autorizados: 2 (Transmitir)"));
    // One is authorised: the next minute counts one; both, and the strip goes.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9801"));
    // The update alone does not touch the strip; the count is read again at the next tick, which
    // also shows that the timer repeats.
    relogio.Advance(60000);
    EXPECT_EQ(form->lblTextoDocumentosPendentes->Caption(), QStringLiteral("Documentos em Contingência não Autorizados: 1 (Transmitir)"));
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9802"));
    relogio.Advance(60000);
    // A count of zero hides and disables the strip instead of showing "0".
    EXPECT_FALSE(form->pnlAlerta->Visible());
    EXPECT_FALSE(form->pnlAlerta->Enabled());
    EXPECT_EQ(manager.RequestCount(), 0) << "the poll asks the database only";
}

} // namespace edoc_envio_test

namespace edoc_envio_test {

// A selection that must be turned down, with the message that says why.
struct CasoRecusa {
    const char* nome;
    // An empty text means that the demo row is used as it stands. It must not be null, because the
    // test reads its first character.
    const char* ajuste;   // run before the manager opens
    int modo;             // the mode list's item
    const char* aviso;
};

class RecusaEnvio : public EnvioNFe, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaEnvio, ASelectionTheSendCannotTakeIsRefusedBeforeTheManagerIsAsked)
{
    const CasoRecusa& c = GetParam();
    if (*c.ajuste)
        run(QString::fromUtf8(c.ajuste));
    prepara();
    form->carregarModosNFe();
    form->comboModo->SetItemIndex(c.modo);
    UiScript script;
    script.ExpectMessage(QString::fromUtf8(c.aviso), mrOk);
    // Returns normally after the message, so no exception is expected here.
    form->btnEnvia->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(manager.RequestCount(), 0);
    // Looks at the tx2 alone, because the cases start from different states and what they share is
    // that no batch text was built and stored.
    EXPECT_EQ(valor(QStringLiteral("SELECT NVL(arquivo_tx2, '-') FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = %1").arg(kNota)),
              QStringLiteral("-"));
}

// The first case puts the invoice in P under mode item 0, so the state is what is refused. The
// second keeps it in typing but picks item 1 with no reason filled in. The blank at the end of its
// message is part of the text compared.
INSTANTIATE_TEST_SUITE_P(
    Casos, RecusaEnvio,
    ::testing::Values(CasoRecusa{"An_invoice_not_in_typing", "UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 9801", 0,
                                 "Atenção! Somente é permitido enviar NFe em Digitação!"},
                      CasoRecusa{"A_contingency_without_its_reason", "", 1, "Atenção! Informe o motivo da Contingência para prosseguir! "}),
    [](const ::testing::TestParamInfo<CasoRecusa>& i) { return std::string(i.param.nome); });

} // namespace edoc_envio_test

namespace edoc_envio_test {

// A send that leaves the invoice waiting, and the later resolve that finds it authorised.
struct CasoDepois {
    const char* nome;
    test::CannedReply envio;
    // Empty when the connection drops at the send, since then no consult follows and a queued
    // reply would be left over for the resolve.
    QList<test::CannedReply> consultaDoLote;
};

class EnvioDepoisResolve : public EnvioNFe, public ::testing::WithParamInterface<CasoDepois> {};

// Joins the two buttons on one form: the row left by the send is the starting point of the
// resolve, with no update of the database in between.
TEST_P(EnvioDepoisResolve, TheInvoiceWaitsInProcessingAndTheResolveAuthorisesIt)
{
    const CasoDepois& c = GetParam();
    prepara();
    manager.Reply(texto("[Config]\r\nNumeroAutomatico=0\r\n"));
    manager.Reply(c.envio);
    for (const auto& r : c.consultaDoLote)
        manager.Reply(r);
    form->btnEnvia->Click();
    EXPECT_EQ(linhaBanco(), QStringLiteral("P|||-|1|tx2"));
    EXPECT_FALSE(caminhos().contains(kDescarta));
    // Separates the two clicks: 3 requests have gone out when the batch was consulted, 2 when the
    // connection was lost, and mid() keeps those that came after.
    const int antes = manager.RequestCount();
    manager.Reply(texto(linha("", "105", "Lote em processamento", "Recebida")));
    manager.Reply(texto("OK|Resolvido"));
    manager.Reply(texto(kAutorizada));
    manager.Reply(texto(kXml));
    form->btnResolve->Click();
    EXPECT_EQ(caminhos().mid(antes), (QStringList{kConsulta, kResolve, kConsulta, kXmlPath}));
    // Ends in tx2, unlike the rows of ResolveNFe, because the send stored the text and the resolve
    // leaves it there.
    EXPECT_EQ(linhaBanco(), QStringLiteral("A|152260000009801|15/01/2026 10:15:30|<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>|1|tx2"));
}

INSTANTIATE_TEST_SUITE_P(
    Manager, EnvioDepoisResolve,
    ::testing::Values(CasoDepois{"Processing_at_the_batch_consult", texto("OK|Lote recebido"),
                                 {texto(linha("", "105", "Lote em processamento", "Recebida"))}},
                      CasoDepois{"Connection_lost_after_the_send", perdida("OK|Lote recebido"), {}}),
    [](const ::testing::TestParamInfo<CasoDepois>& i) { return std::string(i.param.nome); });

} // namespace edoc_envio_test
