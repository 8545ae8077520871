// The CT-e send against the fake manager: each reply of the batch consult settled into the CT-e's
// row, the XML stored only when it is a whole XML document, the per-CT-e send of layout 4.00 and
// the selection's checks.
#include "cte_fixture.h"
#include "edoc/U_eDoc_OrdemCompra.h"
#include "edoc/U_eDoc_Romaneio.h"

#include <QUrlQuery>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cte_envio_test {

// Sends CT-es through enviarFacade() with the manager's answers queued beforehand, then compares
// the log, the requests and the CT-e's row. The opening of the view makes two mode requests, and a
// send adds a status and a mode request, so the post is request 4 counting from zero. In the batch
// layout one post carries the CT-es and one consult settles them; in layout 4.00 each CT-e has its
// own post and consult. The old and new XML differ in content, which lets a test tell whether the
// stored one was replaced.
const QByteArray kXmlAntigo = "<cteProc versao=\"3.00\"><CTe>antigo</CTe></cteProc>";
const QByteArray kXmlNovo = "<cteProc versao=\"3.00\"><CTe Id=\"CTe52260147382916000117570010000036011000036014\"/><protCTe/></cteProc>";

// One scripted outcome of a batch holding only CT-e 3601, with the row and log expected after it.
struct CasoEnvio {
    const char* nome;
    QByteArray linha;        // the batch consult's line
    QByteArray xml;          // the reply to the XML request; empty when none is made
    const char* situacao;    // the CT-e's state afterwards
    QByteArray arquivo;      // its stored XML afterwards
    const char* protocolo;
    const char* resultado;   // the result line in the log ("" when none)
};

class EnvioCTe : public test::CTeFixture {};

// Kept apart from EnvioCTe because its tests take a CasoEnvio through GetParam(), which the plain
// tests do not have.
class EnvioLote : public test::CTeFixture, public ::testing::WithParamInterface<CasoEnvio> {};

TEST_P(EnvioLote, EachReplySettlesTheCTeAndOnlyAWholeXmlReplacesTheStoredOne)
{
    const CasoEnvio& c = GetParam();
    // Stores a known XML first. Without it, a reply that must not be stored could not be told from
    // one that was never looked at.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET ARQUIVO_CTE = '%1' WHERE ID_CTE = 9601").arg(QString::fromUtf8(kXmlAntigo)));
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        // The order matters: status, configuration, the answer to the post and the consult line,
        // followed by the XML where the case has one.
        manager.Reply(200, test::statusReply("2 - Homologação", "Normal", "Em operação", "107 - Serviço em Operação"), "text/plain");
        manager.Reply(200, "[Config]\r\nNumeroAutomatico=0\r\n", "text/plain");
        manager.Reply(200, "OK|Lote recebido", "text/plain");
        manager.Reply(200, c.linha + "\r\n", "text/plain");
        // A line for another key leads to no XML request, so nothing is queued for it and the
        // expected paths below leave it out too.
        if (!c.xml.isEmpty())
            manager.Reply(200, c.xml, "text/xml");
        f->enviarFacade();
        const QString log = f->RichProgresso->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("CTe 3601 adicionado ao lote."))) << log.toStdString();
        // True when the text is not empty; the case of another key expects no result line.
        if (*c.resultado) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.resultado))) << log.toStdString();
        }
    });
    EXPECT_EQ(cte(9601, "SITUACAO"), QLatin1String(c.situacao));
    EXPECT_EQ(cte(9601, "ARQUIVO_CTE").toUtf8(), c.arquivo);
    EXPECT_EQ(cte(9601, "NUMERO_PROTOCOLO"), QLatin1String(c.protocolo));
    // The sending user and the emission form are recorded whatever the reply was, even when the
    // CT-e stays unsettled.
    EXPECT_EQ(cte(9601, "USUARIO_TRANSMISSAO"), valor(QStringLiteral("SELECT TRIM(USER) FROM dual")));
    EXPECT_EQ(cte(9601, "FORMA_EMISSAO"), QStringLiteral("1"));

    const auto pedidos = manager.Requests();
    QStringList caminhos;
    for (const auto& r : pedidos)
        caminhos << r.method + QLatin1Char(' ') + r.path;
    // The first two requests come from opening the view and the rest from the send. The consult
    // follows the post directly, with no separate resolve.
    QStringList esperados{QStringLiteral("GET /ManagerAPIWeb/cte/modo"), QStringLiteral("GET /ManagerAPIWeb/cte/modo"),
                          QStringLiteral("GET /ManagerAPIWeb/cte/status"), QStringLiteral("GET /ManagerAPIWeb/cte/modo"),
                          QStringLiteral("POST /ManagerAPIWeb/cte/envia"), QStringLiteral("GET /ManagerAPIWeb/cte/consulta")};
    if (!c.xml.isEmpty())
        esperados << QStringLiteral("GET /ManagerAPIWeb/cte/xml");
    EXPECT_EQ(caminhos, esperados);
    // Guards the fixed positions 4 and 5 read below.
    ASSERT_GE(pedidos.size(), 6);
    // The batch: its header, then the CT-e's block as it was stored.
    const QString arquivo = QUrlQuery(QString::fromUtf8(pedidos.at(4).body)).queryItemValue(QStringLiteral("arquivo"), QUrl::FullyDecoded);
    const QStringList linhas = QString(arquivo).replace(QLatin1Char('+'), QLatin1Char(' ')).split(QStringLiteral("\r\n"));
    ASSERT_GE(linhas.size(), 6);
    EXPECT_EQ(linhas.at(0), QStringLiteral("incluirenviCTe"));
    EXPECT_EQ(linhas.at(2), QStringLiteral("versao=3.00"));
    EXPECT_EQ(linhas.at(3), QStringLiteral("salvarenviCTe"));
    EXPECT_EQ(linhas.at(4), QStringLiteral("Formato=tx2"));
    // After the five header lines, the remainder must equal the text saved in ARQUIVO_TX2, so what
    // was sent can be read back from the row.
    EXPECT_EQ(linhas.mid(5).join(QStringLiteral("\r\n")), cte(9601, "ARQUIVO_TX2"));
    // The second header line carries the batch number after a seven-character prefix. The consult
    // has to filter on that same number, or it would not find this batch's CT-es.
    EXPECT_TRUE(pedidos.at(5).target.endsWith(QStringLiteral("&Visao=TspdCTe&Filtro=lote=") + linhas.at(1).mid(7))) << pedidos.at(5).target.toStdString();
}

// Only a complete document replaces the old XML: an exception text or a document cut before its
// closing tag leaves it in place, though the CT-e still becomes A with its protocol. A denial
// stores its XML too and gives G. Rejected and still processing both stay P. The name of each case
// becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Respostas, EnvioLote,
    ::testing::Values(
        CasoEnvio{"Authorised_with_the_managers_xml",
                  test::linhaCTe(test::kChave3601, "100", "Autorizado o uso do CT-e", "Autorizada", "3601", "152260000036011", "15/01/2026 09:40:00"),
                  kXmlNovo, "A", kXmlNovo, "152260000036011", "CTe: 3601 : Resultado: 100  Autorizado o uso do CT-e"},
        CasoEnvio{"Authorised_but_the_xml_request_is_an_exception",
                  test::linhaCTe(test::kChave3601, "100", "Autorizado o uso do CT-e", "Autorizada", "3601", "152260000036011", "15/01/2026 09:40:00"),
                  "EXCEPTION|EArquivo|CT-e nao encontrado", "A", kXmlAntigo, "152260000036011", "Autorizado o uso do CT-e"},
        CasoEnvio{"Authorised_but_the_xml_is_cut_short",
                  test::linhaCTe(test::kChave3601, "100", "Autorizado o uso do CT-e", "Autorizada", "3601", "152260000036011", "15/01/2026 09:40:00"),
                  "<cteProc versao=\"3.00\"><CTe>", "A", kXmlAntigo, "152260000036011", "Autorizado o uso do CT-e"},
        CasoEnvio{"Denied", test::linhaCTe(test::kChave3601, "301", "Uso Denegado: irregularidade fiscal do remetente", "Denegada", "3601"), kXmlNovo,
                  "G", kXmlNovo, "", "CTe: 3601 : Resultado: 301  Uso Denegado"},
        CasoEnvio{"Rejected_stays_in_processing_for_the_resolve",
                  test::linhaCTe(test::kChave3601, "539", "Rejeicao: CNPJ do remetente invalido", "Rejeitada", "3601"),
                  "EXCEPTION|EArquivo|CT-e nao autorizado", "P", kXmlAntigo, "", "CTe: 3601 : Resultado: 539  Rejeicao: CNPJ do remetente invalido"},
        CasoEnvio{"Still_processing", test::linhaCTe(test::kChave3601, "105", "Lote em processamento", "Recebida", "3601"),
                  "EXCEPTION|EArquivo|CT-e em processamento", "P", kXmlAntigo, "", "CTe: 3601 : Resultado: 105  Lote em processamento"},
        CasoEnvio{"A_line_of_another_key_is_skipped",
                  test::linhaCTe(test::kChave3602, "100", "Autorizado o uso do CT-e", "Autorizada", "3602", "152260000036021", "15/01/2026 09:40:00"),
                  {}, "P", kXmlAntigo, "", ""}),
    [](const ::testing::TestParamInfo<CasoEnvio>& i) { return std::string(i.param.nome); });

TEST_F(EnvioCTe, AManagerExceptionOnThePostStopsTheSendInRedAndLeavesTheCTeInProcessing)
{
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        manager.Reply(200, test::statusReply("2 - Homologação", "Normal", "Em operação", "107 - Serviço em Operação"), "text/plain");
        manager.Reply(200, "NumeroAutomatico=0", "text/plain");
        // The third reply answers the post. No consult is queued, since the send must end here.
        manager.Reply(200, "EXCEPTION|EspdManCTeLoteException|Lote recusado pelo gerenciador", "text/plain");
        f->enviarFacade();
        // The log shows the exception's class and message with a space where the reply had a bar.
        EXPECT_TRUE(f->RichProgresso->toPlainText().contains(QStringLiteral("EspdManCTeLoteException Lote recusado pelo gerenciador")))
            << f->RichProgresso->toPlainText().toStdString();
    });
    // The post being the last request proves that no consult followed. The CT-e is in P although
    // the post failed, so its state changes before the manager has accepted anything.
    EXPECT_EQ(manager.Requests().last().path, QStringLiteral("/ManagerAPIWeb/cte/envia"));
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("P"));
}

TEST_F(EnvioCTe, ACTeFailingItsTagCheckStaysOutOfTheBatchInTyping)
{
    // Seven characters against a limit of six. Only 9602 fails the check, and the batch goes on
    // with 9601.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE_VEICULO SET CAPACIDADE_KG = '1400000' WHERE ID_CTE = 9602"));
    UiScript script;
    abreCTe({9601, 9602}, script, [&](edoc::TF_eDoc* f) {
        manager.Reply(200, test::statusReply("2 - Homologação", "Normal", "Em operação", "107 - Serviço em Operação"), "text/plain");
        manager.Reply(200, "NumeroAutomatico=0", "text/plain");
        manager.Reply(200, "OK", "text/plain");
        // An empty consult settles nothing, which is why 9601 is still in P at the end.
        manager.Reply(200, "", "text/plain");
        f->enviarFacade();
        EXPECT_TRUE(f->RichProgresso->toPlainText().contains(
            QStringLiteral("ERRO TAG CTe 3602.O campo Capacidade (KG) do Veículo GHI7J89 ultrapassou 6 caracteres.")));
    });
    // Request 4 is the post. It holds the block of 3601 and nothing of 3602, whose row stays in D
    // and can be corrected and sent again.
    const QString corpo = QUrl::fromPercentEncoding(manager.Requests().at(4).body);
    EXPECT_TRUE(corpo.contains(QStringLiteral("NCT_12=3601")));
    EXPECT_FALSE(corpo.contains(QStringLiteral("NCT_12=3602")));
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("P"));
    EXPECT_EQ(cte(9602, "SITUACAO"), QStringLiteral("D"));
}

TEST_F(EnvioCTe, Layout400SendsEachCTeInGridOrderAndLeavesOneStillProcessingUnsettled)
{
    // The layout comes from the company's parameters, so it is changed before the view opens.
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET VERSAO_CTE_MODAL = '4.00' WHERE CODIGO_EMPRESA = 1"));
    UiScript script;
    // The ids are passed in reverse to show that the sending order comes from the grid and not
    // from the selection.
    abreCTe({9602, 9601}, script, [&](edoc::TF_eDoc* f) {
        manager.Reply(200, test::statusReply("2 - Homologação", "Normal", "Em operação", "107 - Serviço em Operação"), "text/plain");
        manager.Reply(200, "NumeroAutomatico=0", "text/plain");
        // From here the replies go per CT-e: post, consult and XML for 3601, then post and consult
        // for 3602. Status 105 leads to no XML request, unlike in the batch layout, where the same
        // status still asks for it.
        manager.Reply(200, "OK", "text/plain");
        manager.Reply(200, test::linhaCTe(test::kChave3601, "100", "Autorizado o uso do CT-e", "Autorizada", "3601", "152260000036011",
                                          "15/01/2026 09:40:00"),
                      "text/plain");
        manager.Reply(200, kXmlNovo, "text/xml");
        manager.Reply(200, "OK", "text/plain");
        manager.Reply(200, test::linhaCTe(test::kChave3602, "105", "Lote em processamento", "Recebida", "3602"), "text/plain");
        f->enviarFacade();
        EXPECT_TRUE(f->RichProgresso->toPlainText().contains(QStringLiteral("CTe 3602 aguardando retorno da SEFAZ")));
    });
    const auto pedidos = manager.Requests();
    // Two requests from the opening, two before sending, three for 3601 and two for 3602.
    ASSERT_EQ(pedidos.size(), 9);
    EXPECT_EQ(pedidos.at(4).path, QStringLiteral("/ManagerAPIWeb/cte/envia"));
    const QString primeiro = QUrl::fromPercentEncoding(pedidos.at(4).body);
    // One decoding may leave the equals sign inside the value still encoded, so both spellings are
    // accepted.
    EXPECT_TRUE(primeiro.startsWith(QStringLiteral("arquivo=Formato%3Dtx2")) || primeiro.startsWith(QStringLiteral("arquivo=Formato=tx2")))
        << primeiro.left(40).toStdString();
    EXPECT_TRUE(primeiro.contains(QStringLiteral("NCT_12=3601"))) << "the grid lists 3601 first";
    // The batch header belongs to the other layout; here the body starts at the format line.
    EXPECT_FALSE(primeiro.contains(QStringLiteral("incluirenviCTe")));
    // The consult asks for one line by access key instead of by batch number.
    EXPECT_EQ(pedidos.at(5).target, QStringLiteral("/ManagerAPIWeb/cte/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,"
                                                   "emailtomador,dtCancelamento,dtAutorizacao,numero,serie&Filtro=chave=")
                                        + test::kChave3601);
    EXPECT_EQ(pedidos.at(6).path, QStringLiteral("/ManagerAPIWeb/cte/xml"));
    EXPECT_TRUE(QUrl::fromPercentEncoding(pedidos.at(7).body).contains(QStringLiteral("NCT_12=3602")));
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("A"));
    EXPECT_EQ(cte(9601, "ARQUIVO_CTE").toUtf8(), kXmlNovo);
    EXPECT_EQ(cte(9602, "SITUACAO"), QStringLiteral("P"));
    // 3602 had no XML before and must have none now, as it is waiting for its result.
    EXPECT_EQ(cte(9602, "ARQUIVO_CTE"), QString());
}

TEST_F(EnvioCTe, TheSelectionChecksRefuseBeforeAnyRequest)
{
    // 3606 is authorised; 3601 in FS-DA without a justification.
    UiScript script;
    abreCTe({9601, 9606}, script, [&](edoc::TF_eDoc* f) {
        // Taken after the opening, so that only requests made by the send would change it.
        const int antes = manager.RequestCount();
        f->comboModo->SetItemIndex(1);
        // The combo box accepts typed text, so clearing the selection alone could leave a reason
        // in its edit field.
        f->ComboBoxMotivoContingencia->SetItemIndex(-1);
        f->ComboBoxMotivoContingencia->setEditText(QString());
        marca(f->Q_Cte, 9606, 1);
        f->enviarFacade();
        EXPECT_EQ(manager.RequestCount(), antes);
    }, [&] {
        // The first message is about 9606, which is not in typing, and the second about the empty
        // reason. No request may go out with either.
        script.ExpectMessage(QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!"), mrOk);
        script.ExpectMessage(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), mrOk);
    });
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("D"));
}

TEST_F(EnvioCTe, FromARomaneioACTeWhoseNFeIsNotAuthorisedIsRefusedWithBoth)
{
    // Document 9071 is NF-e 5501, the one the message must name beside CT-e 3601.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 9071"));
    UiScript script;
    abreViagem({9611}, script, [&](edoc::TF_eDoc* f) {
        f->visaoRomaneio->selecionarRomaneio(9900);
        const int antes = manager.RequestCount();
        // The trip's page has to be the active one when the send starts, after the romaneio has
        // been selected, so that the check on its NF-es applies.
        f->PageControl1->SetActivePage(f->TabSheetViagem);
        f->enviarFacade();
        EXPECT_EQ(manager.RequestCount(), antes);
    }, [&] {
        script.ExpectMessage(QStringLiteral("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \rCTe 3601 - NFe 5501"),
                             mrOk);
    });
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("D"));
}

TEST_F(EnvioCTe, AnFsdaSendRecordsTheModeTheReasonAndTheServersDateAndCountsTheRegistrationAsSent)
{
    UiScript script;
    abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
        // Index 1 is the FS-DA mode and index 0 the first reason offered, whose text is later
        // found in the row.
        f->comboModo->SetItemIndex(1);
        f->ComboBoxMotivoContingencia->SetItemIndex(0);
        manager.Reply(200, test::statusReply("2 - Homologação", "FSDA", "Em operação", "107 - Serviço em Operação"), "text/plain");
        manager.Reply(200, "NumeroAutomatico=0", "text/plain");
        manager.Reply(200, "OK", "text/plain");
        // The manager reports the CT-e as registered, not authorised, and the XML request that
        // follows gets an exception.
        manager.Reply(200, test::linhaCTe(test::kChave3601, "999", "CT-e registrado em contingencia", "Registrada", "3601") + "\r\n", "text/plain");
        manager.Reply(200, "EXCEPTION|EArquivo|Sem XML", "text/plain");
        f->enviarFacade();
        // For a registration the log shows a fixed text about FS-DA in place of the manager's code
        // and reason.
        EXPECT_TRUE(f->RichProgresso->toPlainText().contains(QStringLiteral("CTe: 3601 : Resultado: NFe emitida em Contingência FS-DA")))
            << f->RichProgresso->toPlainText().toStdString();
    });
    // Registration is not authorisation, so the CT-e waits in P, with 5 as its emission form
    // instead of the 1 of a normal send.
    EXPECT_EQ(cte(9601, "SITUACAO"), QStringLiteral("P"));
    EXPECT_EQ(cte(9601, "FORMA_EMISSAO"), QStringLiteral("5"));
    EXPECT_EQ(cte(9601, "CONTINGENCIA_JUSTIFICATIVA"), QStringLiteral("Falha de comunicação com a SEFAZ"));
    // Compared to the minute with the database's own clock, as the date must not come from the
    // workstation.
    EXPECT_EQ(valor(QStringLiteral("SELECT TO_CHAR(CONTINGENCIA_DATA, 'dd/mm/yyyy hh24:mi') FROM KORVEL_FIS.CTE WHERE ID_CTE = 9601")),
              valor(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'dd/mm/yyyy hh24:mi') FROM dual")));
}

} // namespace edoc_cte_envio_test
