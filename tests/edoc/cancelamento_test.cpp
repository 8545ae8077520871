// Cancelling issued documents from the manager against the fake manager: the rows each reply
// leaves, the database cancellation run once, the justification on the wire, and the dialog.
#include "edoc_fixture.h"
#include "edoc/U_eDoc_CTe.h"

#include "edoc/dialogs/U_eDocCancelamento.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/forms.h"

#include <QUrl>

using namespace korvel;

namespace edoc_cancelamento_test {

// Drives the cancellation of NF-e, CT-e and NFS-e against a fake manager that answers with canned
// replies, in the order they were queued. For an accepted NF-e or CT-e three requests follow one
// another: the cancellation, a consult that gives state and dates, and the download of the event's
// XML. The tests then compare the requests received, the database row read back as one line of
// text, the log and whether a transaction was left open. Some go through the manager form's button
// and dialog; others fill in the cancellation data with dadosCancelamento and call the routine
// directly.
constexpr const char* kChave = "52261247382916000117550010000020011000020015";
// Holds the CNPJ 47382916000117 and the number 501 that the CT-e fixture below gives to the issuer
// and to the document.
constexpr const char* kChaveCTe = "52261247382916000117570010000005011000005018";

// The form fields of a request body, decoded as the manager decodes them.
QStringList camposDe(const QByteArray& corpo)
{
    QStringList campos;
    // The body is split while still encoded. Decoding it first would turn an escaped & inside a
    // value into a separator and cut the justification in two.
    for (const QByteArray& parte : corpo.split('&')) {
        const int igual = int(parte.indexOf('='));
        // The plus signs become spaces before the percent codes are resolved; the other way round,
        // a real plus sent as %2B would end up as a space. The array is taken by value because
        // replace changes it.
        auto decodifica = [](QByteArray b) { return QUrl::fromPercentEncoding(b.replace('+', ' ')); };
        campos << decodifica(parte.left(igual)) + QStringLiteral(" = ") + decodifica(parte.mid(igual + 1));
    }
    return campos;
}

// One consult line: protocol, key, code, reason, state, e-mail sent, addresses, cancellation and
// authorisation dates, number, series and the cancellation protocol.
QByteArray consultaNFe(const char* situacao, const char* motivo, const char* dataCancelamento, const char* protocoloCancelamento)
{
    // The reason comes before the state in the line, the reverse of the parameter order. An absent
    // date or protocol leaves its field empty but keeps the separators, so the fields after it
    // stay in position. The protocol at the front is a different number from the cancellation
    // protocol at the end, and the tests expect the latter in the NF-e row.
    return QByteArray("135260000123456|") + kChave + "|135|" + motivo + "|" + situacao + "|0||" + dataCancelamento
           + "|18/12/2026 10:15:30|2001|1|" + protocoloCancelamento;
}

// The replies put nine digits in front of this XML, and the row is expected to start at its first
// tag, so that prefix must be cut off before the XML is stored.
const QByteArray kXmlCancelamento = "<procCancNFe versao=\"4.00\"><retEvento><cStat>135</cStat></retEvento></procCancNFe>";

// Adds to the manager fixture the means to read the outcome of a cancellation and to answer the
// dialog. The CT-e tests and the parameterised NF-e tests build on it.
class Cancelamento : public test::ManagerFixture {
protected:
    // Folds the columns a cancellation writes into one text, so a single comparison covers them
    // together. A NULL shows as '-', which makes an untouched authorised invoice read "A|-|-|-|-".
    // The XML is cut to 200 characters.
    QString linhaNFe(int id)
    {
        return valor(QStringLiteral("SELECT situacao || '|' || NVL(justificativa_cancelamento, '-') || '|' || NVL(numero_protocolo_cancelamento, '-')"
                                    " || '|' || NVL(TO_CHAR(data_cancelamento, 'dd/mm/yyyy hh24:mi:ss'), '-') || '|'"
                                    " || NVL(SUBSTR(xml_cancelamento, 1, 200), '-')"
                                    "  FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = ")
                     + QString::number(id));
    }
    QString chaveDemo() { return valor(QStringLiteral("SELECT chave_acesso FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1")); }
    // Looks the connection up by its name, so it sees the transaction state of the same database
    // object the cancellation routines use.
    bool transacaoAberta() { return TDatabase::FindDatabase(QStringLiteral("Data_Base"))->InTransaction(); }
    // The clerk confirms the cancellation and writes the justification in the dialog.
    void confirmaCom(ui::UiScript& script, const QString& justificativa)
    {
        script.ExpectMessage(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), ui::mrYes);
        // The justification is captured by value because the callback runs later, when the dialog
        // opens, and not during this call.
        script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [justificativa](ui::TForm* f) {
            auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
            d->MemoJustificativaCancelamento->setPlainText(justificativa);
            d->B_Sair->Click();
        });
    }
};

struct CasoNFe {
    // Also becomes the last part of the test's name, which is why the cases are written with
    // letters, digits and underscores: GoogleTest accepts nothing else there.
    const char* nome;
    QList<test::CannedReply> respostas;
    // True when the user has to be shown the error box. A refusal that the manager reports in an
    // ordinary reply doesn't raise it; an exception or a lost connection does.
    bool caixaDeErro;
    const char* linhaEsperada;  // situacao|justificativa|protocolo|data|xml
    const char* noLog;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of CasoNFe. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const CasoNFe& c, std::ostream* os) { *os << c.nome; }

class RespostasCancelamentoNFe : public Cancelamento, public ::testing::WithParamInterface<CasoNFe> {};

TEST_P(RespostasCancelamentoNFe, EachReplyLeavesItsRowsAndNoTransactionOpen)
{
    const CasoNFe& c = GetParam();
    // The replies are queued before the form is prepared and the button pressed, so the fake
    // manager has an answer ready for the first request.
    for (const test::CannedReply& r : c.respostas)
        manager.Reply(r);
    preparaManager();
    ui::UiScript script;
    confirmaCom(script, QStringLiteral("Cliente desistiu da compra"));
    if (c.caixaDeErro)
        script.ExpectMessage(QStringLiteral("Ocorreu um erro durante o cancelamento da NFe."), ui::mrOk);
    form->btnCancela->Click();
    EXPECT_EQ(script.Pending(), 0);
    // The state letter tells how far the run got: C when cancelled, A when the invoice went back
    // to authorised, P when it is still in processing.
    EXPECT_EQ(linhaNFe(test::kNFeDemo), QString::fromUtf8(c.linhaEsperada));
    EXPECT_FALSE(transacaoAberta());
    EXPECT_TRUE(logText().contains(QString::fromUtf8(c.noLog))) << logText().toStdString();
    // A request beyond the queued replies would be counted here, so this also checks that a
    // refusal or an exception isn't followed by further calls.
    EXPECT_EQ(manager.UnexpectedCount(), 0);
    const auto pedidos = manager.Requests();
    ASSERT_FALSE(pedidos.isEmpty());
    EXPECT_EQ(pedidos.first().method, QStringLiteral("POST"));
    EXPECT_EQ(pedidos.first().path, QStringLiteral("/ManagerAPIWeb/nfe/cancela"));
}

// In the accepted case the digits before the XML and the line break after it don't reach the row.
// When the XML arrives without its closing tag, the invoice is still cancelled with protocol and
// date, but the XML column stays empty. A refusal with code 573 leads to a consult, and its
// "Autorizada" puts the invoice back to A. An exception does the same without a consult. After a
// lost connection nobody knows what the manager did, so the row must stay at P instead of
// returning to A.
INSTANTIATE_TEST_SUITE_P(
    Casos, RespostasCancelamentoNFe,
    ::testing::Values(
        CasoNFe{"accepted",
                {{200, "135|Evento registrado|Cancelamento de NF-e homologado", "text/plain"},
                 {200, consultaNFe("Cancelada", "Cancelamento de NF-e homologado", "18/12/2026 11:20:00", "135260000999888"), "text/plain"},
                 {200, "012345678" + kXmlCancelamento + "\r\n", "text/plain"}},
                false,
                "C|Cliente desistiu da compra|135260000999888|18/12/2026 11:20:00|<procCancNFe versao=\"4.00\"><retEvento><cStat>135</cStat>"
                "</retEvento></procCancNFe>",
                "Cancelamento de NF-e homologado"},
        CasoNFe{"accepted_xml_cut_before_its_closing_tag",
                {{200, "135|Evento registrado|Cancelamento de NF-e homologado", "text/plain"},
                 {200, consultaNFe("Cancelada", "Cancelamento de NF-e homologado", "18/12/2026 11:20:00", "135260000999888"), "text/plain"},
                 {200, "012345678<procCancNFe versao=\"4.00\"><retEvento><cSt", "text/plain"}},
                false, "C|Cliente desistiu da compra|135260000999888|18/12/2026 11:20:00|-", "Cancelamento de NF-e homologado"},
        CasoNFe{"refused_back_to_authorised",
                {{200, "OK|573|Rejeicao: Duplicidade de evento", "text/plain"},
                 {200, consultaNFe("Autorizada", "Autorizado o uso da NF-e", "", ""), "text/plain"}},
                false, "A|-|-|-|-", "Rejeicao: Duplicidade de evento"},
        CasoNFe{"exception_back_to_authorised",
                {{200, "EXCEPTION|EspdManNFeException|Evento de cancelamento rejeitado", "text/plain"}},
                true, "A|-|-|-|-", "EspdManNFeException Evento de cancelamento rejeitado"},
        CasoNFe{"lost_connection_stays_in_processing",
                {{200, "135|Evento registrado|tarde demais", "text/plain", {}, 0, true}},
                true, "P|-|-|-|-", ""}),
    [](const ::testing::TestParamInfo<CasoNFe>& i) { return std::string(i.param.nome); });

TEST_F(Cancelamento, TheJustificationReachesTheManagerIntactWhateverItHolds)
{
    // The text holds the characters that mean something in a form body (&, =, + and ?) along with
    // accents and a semicolon. A missing escape would change the number of fields or the text
    // itself.
    const QString justificativa = QStringLiteral("Devolução & troca = 2 caixas + frete; ação é válida?");
    manager.Reply(200, "135|Evento registrado|Cancelamento de NF-e homologado", "text/plain");
    manager.Reply(200, consultaNFe("Cancelada", "Cancelamento homologado", "18/12/2026 11:20:00", "135260000999888"), "text/plain");
    manager.Reply(200, "012345678" + kXmlCancelamento, "text/plain");
    preparaManager();
    ui::UiScript script;
    confirmaCom(script, justificativa);
    form->btnCancela->Click();
    ASSERT_GE(manager.Requests().size(), 1);
    const test::RecordedRequest pedido = manager.Requests().first();
    EXPECT_EQ(pedido.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The comparison covers the order of the fields as well as their contents, and a stray
    // separator would show up as an extra entry.
    const QStringList esperado{QStringLiteral("ChaveNota = ") + chaveDemo(), QStringLiteral("Justificativa = ") + justificativa,
                               QStringLiteral("CNPJ = 47382916000117"), QStringLiteral("Grupo = trindade")};
    EXPECT_EQ(camposDe(pedido.body), esperado) << pedido.body.toStdString();
    // The same text must also reach the database unchanged, so the encoding for the wire may not
    // leak into the stored justification.
    EXPECT_TRUE(linhaNFe(test::kNFeDemo).startsWith(QStringLiteral("C|") + justificativa + QLatin1Char('|')));
}

TEST_F(Cancelamento, TheDatabaseCancelsAnInvoiceOnceWhateverSettlesItAfterwards)
{
    // A settlement that finds the manager's copy cancelled cancels an authorised invoice in the
    // database, and a second settlement of the same invoice only writes the manager's data again.
    for (int i = 0; i < 2; ++i)
        manager.Reply(200, "012345678" + kXmlCancelamento, "text/plain");
    preparaManager();
    // Supplies what the dialog would have handed over, since the settlement is called directly and
    // takes the justification from the form.
    form->dadosCancelamento(QStringLiteral("Mercadoria avariada no transporte"), QStringLiteral("D"), 0, 0, 0, true);
    form->visaoNFe->setarSituacaoNFeCancelada(QLatin1String(kChave), QStringLiteral("135260000999888"), QStringLiteral("18/12/2026 11:20:00"),
                                    test::kNFeDemo);
    EXPECT_TRUE(linhaNFe(test::kNFeDemo).startsWith(QStringLiteral("C|Mercadoria avariada no transporte|135260000999888|")));
    // The invoice is already at C here. The second settlement brings another protocol and a time
    // five minutes later, and must neither fail nor repeat the database cancellation.
    EXPECT_NO_THROW(form->visaoNFe->setarSituacaoNFeCancelada(QLatin1String(kChave), QStringLiteral("135260000999889"),
                                                    QStringLiteral("18/12/2026 11:25:00"), test::kNFeDemo));
    // The protocol and the date are those of the second call, while the justification from the
    // first remains.
    EXPECT_EQ(linhaNFe(test::kNFeDemo),
              QStringLiteral("C|Mercadoria avariada no transporte|135260000999889|18/12/2026 11:25:00|") + QString::fromUtf8(kXmlCancelamento));
    EXPECT_FALSE(transacaoAberta());
}

TEST_F(Cancelamento, AnInvoiceWithAReturnOccurrenceIsLeftOutOfTheRunAndTheOthersAreCancelled)
{
    // Gives the second invoice the company and the number it needs to be selected beside the
    // demo's own.
    run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET codigo_empresa = 1, numero_documento = 9071 WHERE id_nota_fiscal = 9071"));
    // The occurrence is tied to order 97001, the order of NF-e 9071, and has an item of its own.
    // That is what bars this invoice from cancellation and leaves the other one alone.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO) VALUES (71, 97001)"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV)"
                       " VALUES (711, 71)"));
    // Three replies are enough for one invoice, so an attempt to cancel the barred one as well
    // would find no answer waiting.
    manager.Reply(200, "135|Evento registrado|Cancelamento de NF-e homologado", "text/plain");
    manager.Reply(200, consultaNFe("Cancelada", "Cancelamento homologado", "18/12/2026 11:20:00", "135260000999888"), "text/plain");
    manager.Reply(200, "012345678" + kXmlCancelamento, "text/plain");
    preparaManager();
    U_Rotinas_BD::LimpaClausulaIn(1);
    U_Rotinas_BD::InsereClausulaIn(1, Variant(9071.0));
    U_Rotinas_BD::InsereClausulaIn(1, Variant(1.0));
    form->Q_NFeSelecionada->Close();
    form->Q_NFeSelecionada->Open();
    {
        // The inner block ends this script before the next one is created, so the message and the
        // dialog are scripted apart.
        ui::UiScript script;
        script.ExpectMessage(QStringLiteral("contem Ocorrencia de Devolução não podendo ser cancelada!"), ui::mrOk);
        // Has to run before gerenciaCancelamento, as this is the step that warns about the barred
        // invoice and takes it out of the run.
        form->visaoNFe->verificaSelecaoCancelamento(form->Q_NFeSelecionada);
    }
    ui::UiScript script;
    script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [](ui::TForm* f) {
        auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
        d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Erro na emissão das notas"));
        d->B_Sair->Click();
    });
    // gerenciaCancelamento works with this global dialog, which the test creates because it
    // bypasses the button. It is set back to null after Free so that no later code meets a
    // dangling pointer.
    edoc::F_eDocCancelamento = ui::CreateForm<edoc::TF_eDocCancelamento>(form, form);
    form->visaoNFe->gerenciaCancelamento(form->Q_NFeSelecionada);
    edoc::F_eDocCancelamento->Free();
    edoc::F_eDocCancelamento = nullptr;
    EXPECT_EQ(linhaNFe(9071), QStringLiteral("A|-|-|-|-"));
    EXPECT_TRUE(linhaNFe(test::kNFeDemo).startsWith(QStringLiteral("C|Erro na emissão das notas|135260000999888|")));
    // One cancellation, one consult and one XML download: the traffic of a single invoice.
    EXPECT_EQ(manager.Requests().size(), 3);
}

TEST_F(Cancelamento, LeavingTheDialogCancelsNothing)
{
    preparaManager();
    ui::UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), ui::mrYes);
    script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [](ui::TForm* f) {
        auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
        // The justification is long enough to be accepted, so it is the way out of the dialog that
        // prevents the cancellation and not a failed check.
        d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Cliente desistiu da compra"));
        d->SpeedButton3->Click();
    });
    form->btnCancela->Click();
    EXPECT_EQ(linhaNFe(test::kNFeDemo), QStringLiteral("A|-|-|-|-"));
    EXPECT_FALSE(form->cancelamento.cancelamento_nota);
    EXPECT_EQ(form->cancelamento.reimprime, 0);
    // Not a single request may go out, because a cancellation accepted by the manager couldn't be
    // taken back by a rollback here.
    EXPECT_TRUE(manager.Requests().isEmpty());
}

// The CT-e of company 1, issued by its carrier, in a category of the system or issued outside it.
class CancelamentoCTe : public Cancelamento {
protected:
    void SetUp() override
    {
        Cancelamento::SetUp();
        // The demo's categories: 1 a sale's freight issued here, 3 one issued in another system.
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) VALUES (8801, 8801,"
                           " 'Transportes Trindade', '47382916000117')"));
        // The time zone of the state goes into the CT-e request as the field "fuso", which the
        // NF-e request doesn't have.
        run(QStringLiteral("UPDATE KORVEL_MAT.ESTADO SET FUSO_HORARIO = '-03:00'"));
        // Authorised, in category 1 and issued by the entity inserted above, whose CNPJ the
        // request has to carry. A test that needs the other category changes it afterwards.
        run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, CHAVE_ACESSO, EMITENTE_ID_ENTIDADE,"
                           " ID_CATEGORIA_CTE) VALUES (501, 1, 501, 'A', '")
            + QLatin1String(kChaveCTe) + QStringLiteral("', 8801, 1)"));
        preparaManager();
        // The tests call cancelarCTe directly, so the reason and the justification are put on the
        // form here, as the dialog would have done.
        form->dadosCancelamento(QStringLiteral("Frete lançado em duplicidade"), QStringLiteral("D"), 0, 0, 0, true);
    }
    // Same idea as linhaNFe, but the protocol comes before the justification in this line, so the
    // expected texts of the two can't be exchanged.
    QString linhaCTe()
    {
        return valor(QStringLiteral("SELECT situacao || '|' || NVL(numero_protocolo_cancelamento, '-') || '|' || NVL(justificativa_cancelamento, '-')"
                                    " || '|' || NVL(TO_CHAR(data_cancelamento, 'dd/mm/yyyy hh24:mi:ss'), '-') || '|'"
                                    " || NVL(SUBSTR(xml_cancelamento, 1, 200), '-') FROM KORVEL_FIS.cte WHERE id_cte = 501"));
    }
};

TEST_F(CancelamentoCTe, AnAcceptedReplyMarksTheCTeCancelledWithItsProtocolAndEvent)
{
    // A CT-e reply begins with the protocol, followed by the code and the text. This is the
    // protocol the row must keep: the consult that follows has another number in front and an
    // empty cancellation protocol at its end, and contributes the date.
    manager.Reply(200, "135260000777666|135|Evento de cancelamento homologado", "text/plain");
    manager.Reply(200, QByteArray("135260000111|") + kChaveCTe + "|135|Cancelamento homologado|Cancelada|0||18/12/2026 09:30:00|"
                                                                  "17/12/2026 08:00:00|501|1|",
                  "text/plain");
    manager.Reply(200, "012345678<procEventoCTe versao=\"4.00\"><evento/></procEventoCTe>", "text/plain");
    form->visaoCTe->cancelarCTe(501);
    EXPECT_EQ(linhaCTe(), QStringLiteral("C|135260000777666|Frete lançado em duplicidade|18/12/2026 09:30:00|"
                                         "<procEventoCTe versao=\"4.00\"><evento/></procEventoCTe>"));
    EXPECT_FALSE(transacaoAberta());
    // An ASSERT, because the first request is read right after it.
    ASSERT_EQ(manager.Requests().size(), 3);
    const test::RecordedRequest pedido = manager.Requests().first();
    EXPECT_EQ(pedido.path, QStringLiteral("/ManagerAPIWeb/cte/cancela"));
    const QStringList esperado{QStringLiteral("ChaveNota = ") + QLatin1String(kChaveCTe),
                               QStringLiteral("Justificativa = Frete lançado em duplicidade"), QStringLiteral("fuso = -03:00"),
                               QStringLiteral("CNPJ = 47382916000117"), QStringLiteral("Grupo = trindade")};
    EXPECT_EQ(camposDe(pedido.body), esperado);
    EXPECT_TRUE(logText().contains(QStringLiteral("Evento de cancelamento homologado")));
}

TEST_F(CancelamentoCTe, ARefusedReplyRollsBackAndTheCTeIsAuthorisedAgain)
{
    // The reply has a protocol in front even though it is a refusal, so the code 217 in the second
    // field has to decide and not the presence of a number.
    manager.Reply(200, "135260000777666|217|Rejeicao: CT-e nao consta na base de dados da SEFAZ", "text/plain");
    ui::UiScript script;
    script.ExpectMessage(QStringLiteral("Ocorreu um erro durante o cancelamento da CTe."), ui::mrOk);
    // The refusal must come out of cancelarCTe as an exception after the error box has been shown.
    // It is caught here so that its message, the manager's own text, can be compared; a normal
    // return is reported as a failure.
    try {
        form->visaoCTe->cancelarCTe(501);
        ADD_FAILURE() << "a refused cancellation was taken for done";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Rejeicao: CT-e nao consta na base de dados da SEFAZ"));
    }
    EXPECT_EQ(linhaCTe(), QStringLiteral("A|-|-|-|-"));
    EXPECT_FALSE(transacaoAberta());
    // The refusal ends the run, so no consult and no XML download may follow.
    EXPECT_EQ(manager.Requests().size(), 1);
}

TEST_F(CancelamentoCTe, ACTeIssuedOutsideTheSystemIsCancelledInTheDatabaseAloneAndCommitted)
{
    // Category 3 marks a CT-e issued in another system, for which the manager isn't asked at all.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET ID_CATEGORIA_CTE = 3 WHERE ID_CTE = 501"));
    form->visaoCTe->cancelarCTe(501);
    // Neither a protocol nor a justification is written on this path, just the cancelled state.
    EXPECT_TRUE(linhaCTe().startsWith(QStringLiteral("C|-|-|"))) << linhaCTe().toStdString();
    EXPECT_FALSE(transacaoAberta());
    EXPECT_TRUE(manager.Requests().isEmpty());
    // Committed: a rollback of the session takes nothing back.
    session->rollback();
    EXPECT_TRUE(linhaCTe().startsWith(QStringLiteral("C|")));
}

TEST_F(CancelamentoCTe, ACTeWithASettledTitleOrInAnAuthorisedMDFeIsNotTouched)
{
    // First obstacle: the CT-e is a document of an authorised MDF-e.
    run(QStringLiteral("INSERT INTO KORVEL_FIS.MDFE (ID_MDFE, NUMERO_MDFE, SITUACAO_MDFE) VALUES (61, 61, 'A')"));
    run(QStringLiteral("INSERT INTO KORVEL_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, ID_CTE) VALUES (611, 61, 501)"));
    {
        ui::UiScript script;
        script.ExpectMessage(QStringLiteral("ligado a um MDFe que está com a situação \"Autorizado\"!"), ui::mrOk);
        form->visaoCTe->cancelarCTe(501);
    }
    // Cancelling the MDF-e removes the first obstacle. Otherwise its message would come up again
    // and the check of the title would never be reached.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'C'"));
    // A title of 100 with 40 received: a partial payment is already enough to block the
    // cancellation.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR_TITULO, VALOR_RECEBIDO) VALUES (9501, 100, 40)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (1, 501, 9501)"));
    {
        ui::UiScript script;
        script.ExpectMessage(QStringLiteral("existe titulo receber baixado"), ui::mrOk);
        form->visaoCTe->cancelarCTe(501);
    }
    // Checked once after both attempts, as neither may change the row or send a request.
    EXPECT_EQ(linhaCTe(), QStringLiteral("A|-|-|-|-"));
    EXPECT_TRUE(manager.Requests().isEmpty());
}

// The printed invoice's cancellation run inside a transaction its caller opened leaves that
// transaction open with the caller's own writes in it; alone, it commits the one it opened.
TEST_F(Cancelamento, APrintedInvoicesCancellationEndsOnlyATransactionItOpened)
{
    for (const bool doChamador : {true, false}) {
        SCOPED_TRACE(doChamador ? "caller's transaction" : "its own transaction");
        // Puts the invoice back to authorised, so that a pass doesn't depend on how the one before
        // it ended.
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 1"));
        preparaManager();
        form->dadosCancelamento(QStringLiteral("Nota impressa com erro de digitação"), QStringLiteral("1"), 0, 0, 0, true);
        TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
        if (doChamador) {
            // Plays the part of a caller with unsaved work: it opens the transaction and writes a
            // city name that can be recognised later.
            db->StartTransaction();
            TQuery marca;
            marca.SetDatabaseName(QStringLiteral("Data_Base"));
            marca.SQL().Add(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET CIDADE = 'Marca do chamador' WHERE CODIGO_EMPRESA = 3"));
            marca.ExecSQL();
        }
        form->cancelarNotaImpressa(test::kNFeDemo);
        // The transaction must still be open when the caller started it and closed when the
        // routine did.
        EXPECT_EQ(transacaoAberta(), doChamador);
        if (db->InTransaction())
            db->Rollback();
        // In the caller's pass the rollback has to bring the old city back, which would fail if
        // the routine had committed the caller's write along with its own. In the other pass the
        // city was never changed.
        EXPECT_EQ(valor(QStringLiteral("SELECT CIDADE FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3")), QStringLiteral("Barretos"));
        // Rolled back with the caller's transaction, kept when the routine ended its own.
        EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")),
                  doChamador ? QStringLiteral("A") : QStringLiteral("C"));
    }
}

TEST_F(Cancelamento, OnTheNFSeViewTheRequestNamesTheRPSAndTheResultIsCancelledToday)
{
    // Two replies, not three: on this path no XML is fetched after the consult. The consult still
    // says "Autorizada", and the invoice has to end up cancelled all the same.
    manager.Reply(200, "OK|100|Cancelamento solicitado", "text/plain");
    manager.Reply(200, consultaNFe("Autorizada", "Autorizado", "", ""), "text/plain");
    preparaManager();
    form->TabSheetNFSe->SetTabVisible(true);
    // The active page is what makes cancelarNFe take the service invoice's route, as the call
    // itself is the same as for an NF-e.
    form->PageControl1->SetActivePage(form->TabSheetNFSe);
    form->dadosCancelamento(QStringLiteral("Serviço não prestado ao tomador"), QStringLiteral("D"), 0, 0, 0, true);
    form->visaoNFe->cancelarNFe(QLatin1String(kChave), test::kNFeDemo);
    ASSERT_EQ(manager.Requests().size(), 2);
    const test::RecordedRequest pedido = manager.Requests().first();
    EXPECT_EQ(pedido.path, QStringLiteral("/ManagerAPIWeb/nfse/cancela"));
    const auto campos = camposDe(pedido.body);
    // Guards the indexed reads below. The series and the number are compared with the database
    // row, so the request must name the RPS by the invoice's own data; the last two fields are
    // counted but not compared.
    ASSERT_EQ(campos.size(), 6);
    EXPECT_TRUE(campos.at(0).startsWith(QStringLiteral("NomeCidade = "))) << campos.join(QLatin1Char('&')).toStdString();
    EXPECT_EQ(campos.at(1), QStringLiteral("SerieRPS = ") + valor(QStringLiteral("SELECT serie FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1")));
    EXPECT_EQ(campos.at(2), QStringLiteral("NumRPS = ") + valor(QStringLiteral("SELECT numero_documento FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1")));
    EXPECT_EQ(campos.at(3), QStringLiteral("IDIntegracao = 1"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Cancelamento de NFSe feito com sucesso!")));
    // The NFS-e is cancelled by the database package alone; the NF-e's cancelled state is not written.
    EXPECT_TRUE(linhaNFe(test::kNFeDemo).startsWith(QStringLiteral("C|Serviço não prestado ao tomador|-|")));
    EXPECT_FALSE(transacaoAberta());
}

} // namespace edoc_cancelamento_test
