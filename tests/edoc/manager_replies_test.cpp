// What the manager answers, and what the form makes of it: the mode change against every kind of
// reply and failure, the exception check, the consult line read into a document's state, the
// status reply read by its keys, the mode at opening, automatic numbering, the certificate's
// expiry and the URL encoding of every value sent.
#include "edoc_fixture.h"
#include "edoc/U_eDoc_MDFe.h"

#include <QUrl>

#include "platform/net/http.h"

#include <QElapsedTimer>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::statusReply;
using korvel::test::texto;

namespace edoc_replies_test {

class Manager : public test::ManagerFixture {};

// --- the mode change against every reply ----------------------------------------------------

struct CasoResposta {
    const char* what;
    int status;            // 0: nothing listens; -1: the reply comes after the time-out
    // Sent as the reply in all cases but the refused connection, where no server answers.
    QByteArray corpo;
    const char* mensagem;  // the box the clerk sees
    // Tells success from failure apart from the wording: information for the accepted change,
    // error for the rest.
    TMsgDlgType icone;
};

// googletest finds this by the argument's type, so it has to stay in the same namespace as the
// struct; otherwise a failing case is shown as raw bytes.
void PrintTo(const CasoResposta& c, std::ostream* os) { *os << c.what; }

class RespostasModo : public test::ManagerFixture, public ::testing::WithParamInterface<CasoResposta> {};

// Runs the mode change once per case against a reply prepared beforehand, then checks the box
// shown, its icon and the time taken. The request itself is checked wherever a server was
// listening.
TEST_P(RespostasModo, OnlyAnAcceptingReplyIsASuccessAndNoneHangs)
{
    const CasoResposta& c = GetParam();
    // The refusing port is written to the parameters before preparaManager, so that the form is
    // set up with that address. A negative status stands for a correct 200 reply held back for
    // 1500 ms.
    if (c.status == 0)
        parametros(QStringLiteral("127.0.0.1"), test::RefusingPort());
    else if (c.status < 0)
        manager.Reply({200, c.corpo, "text/plain", {}, 1500});
    else
        manager.Reply(c.status, c.corpo, "text/plain");
    preparaManager();
    UiScript script;
    // Registered before the call because the box is modal and would otherwise wait for an answer.
    script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
    QElapsedTimer relogio;
    relogio.start();
    form->AlterarModoNFeParametros(QStringLiteral("FS-DA"));
    // The limit lies below the 1500 ms of the slow reply, so that case passes only if the client
    // gave up by itself and did not wait for the answer.
    EXPECT_LT(relogio.elapsed(), 1400) << "the call is bounded";
    // A single box is allowed: a failure may not be followed by the success message, nor reported
    // twice.
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown().first().icon, c.icone) << script.Shown().first().text.toStdString();
    if (c.status != 0) {
        ASSERT_GE(manager.RequestCount(), 1);
        // The hyphen is dropped for the manager, "FS-DA" going out as FSDA, while the box shown to
        // the clerk keeps it.
        EXPECT_EQ(manager.Requests().first().target, QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=FSDA"));
    }
}

// Success needs "OK" followed by "|": "OK;Modo alterado" is an error although it begins with OK.
// An exception line counts in any letter case, and its two fields are joined by a blank. It also
// takes precedence over the HTTP status: the 500 with such a line shows the exception's text, the
// one without it shows the status line and the body. The generated names are indexes because the
// descriptions contain blanks, which a googletest name may not have.
INSTANTIATE_TEST_SUITE_P(
    Casos, RespostasModo,
    ::testing::Values(
        CasoResposta{"accepted", 200, "OK|Modo alterado para FSDA", "Modo de Emissão alterado com sucesso para Contingência FS-DA\r",
                     mtInformation},
        CasoResposta{"rejected", 200, "ERRO|Contingência não permitida",
                     "Problemas ao alterar Modo!\rO Manager eDoc não confirmou a alteração do modo: ERRO|Contingência não permitida", mtError},
        CasoResposta{"an exception line", 200, "EXCEPTION|EModoInvalido|Modo FSDA não habilitado para o grupo",
                     "Problemas ao alterar Modo!\rEModoInvalido Modo FSDA não habilitado para o grupo", mtError},
        CasoResposta{"an exception in lower case", 200, "exception|EFalha|certificado ausente",
                     "Problemas ao alterar Modo!\rEFalha certificado ausente", mtError},
        CasoResposta{"an empty body", 200, "",
                     "Problemas ao alterar Modo!\rO Manager eDoc não confirmou a alteração do modo: O Manager eDoc não enviou resposta.",
                     mtError},
        CasoResposta{"the wrong delimiter", 200, "OK;Modo alterado",
                     "Problemas ao alterar Modo!\rO Manager eDoc não confirmou a alteração do modo: OK;Modo alterado", mtError},
        CasoResposta{"HTTP 500", 500, "erro interno", "Problemas ao alterar Modo!\rHTTP/1.1 500 Internal Server Error\rerro interno", mtError},
        CasoResposta{"HTTP 500 with an exception line", 500, "EXCEPTION|EBancoDados|Tabela de lotes bloqueada",
                     "Problemas ao alterar Modo!\rEBancoDados Tabela de lotes bloqueada", mtError},
        CasoResposta{"connection refused", 0, "", "Problemas ao alterar Modo!\rSocket Error # 10061\r\nConnection refused.", mtError},
        CasoResposta{"a slow manager past the time-out", -1, "OK|Modo alterado", "Problemas ao alterar Modo!\rRead timed out.", mtError}),
    [](const ::testing::TestParamInfo<CasoResposta>& i) { return std::to_string(i.index); });

// Covers the words the parameterised cases leave out: Normal, whose message has no "Contingência",
// an empty word, and a word that is sent unchanged.
TEST_F(Manager, TheNormalModeIsReportedWithoutContingencyAndAnEmptyWordAsksNothing)
{
    manager.Reply(200, "OK|Modo alterado", "text/plain");
    preparaManager();
    UiScript script;
    script.ExpectMessage(QStringLiteral("Modo de Emissão alterado com sucesso para Normal"), mrOk);
    form->AlterarModoNFeParametros(QStringLiteral("Normal"));
    // The empty word must return before the network is used; the request count below stays at the
    // one made for Normal.
    form->AlterarModoNFeParametros(QString());
    EXPECT_EQ(manager.RequestCount(), 1);
    // Only "FS-DA" is rewritten; a lower-case word goes as typed.
    manager.Reply(200, "OK|Modo alterado", "text/plain");
    script.ExpectMessage(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência fs-da"), mrOk);
    form->AlterarModoNFeParametros(QStringLiteral("fs-da"));
    EXPECT_EQ(manager.Requests().last().target, QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=fs-da"));
}

// --- the exception check ---------------------------------------------------------------------

TEST_F(Manager, AnExceptionIsTheReplysFirstFieldNotTheWordAnywhere)
{
    preparaManager();
    // Turns the check's outcome into text: the exception's message, or a marker when nothing was
    // thrown. The marker keeps "no exception" distinct from an exception with an empty message.
    auto mensagem = [&](const QString& r) -> QString {
        try {
            form->validaException(r);
        } catch (const std::exception& e) {
            return ui::ExceptionMessage(e);
        }
        return QStringLiteral("<nenhuma>");
    };
    // The word itself is left out, and the two fields after it are joined by a blank.
    EXPECT_EQ(mensagem(QStringLiteral("EXCEPTION|EValidacao|Rejeição 225")), QStringLiteral("EValidacao Rejeição 225"));
    // With a single field after the word, the joining blank is still there, now in front of the
    // name.
    EXPECT_EQ(mensagem(QStringLiteral("Exception|ESemNome")), QStringLiteral(" ESemNome"));
    // An authorised document whose XML holds the word is no error, and is kept whole.
    const QString xml = QStringLiteral("135|") + QString(44, QLatin1Char('5'))
                        + QStringLiteral("|100|Autorizado o uso|AUTORIZADA|S|||15/01/2026 10:00:00|2001|1||000000000<nfeProc><infAdic>EXCEPTION de teste"
                                         "</infAdic></nfeProc>");
    // The first field here is 135, so the word further on, inside the XML, does not count.
    EXPECT_EQ(mensagem(xml), QStringLiteral("<nenhuma>"));
    EXPECT_FALSE(form->validaExceptionSemRetornarExcecao(xml));
    // A blank before the word and lower-case letters do not hide an exception.
    EXPECT_TRUE(form->validaExceptionSemRetornarExcecao(QStringLiteral(" exception|x|y")));
    edoc::TRetornoManager r;
    // The same line goes through the full reading, to show that the word in its XML changes
    // neither the state nor the text that is kept.
    form->interpretarRetornoManager(xml, r, 1);
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    // The last field has digits in front of the XML; what is kept begins at the first tag and runs
    // to the end.
    EXPECT_EQ(r.xmlDestinatario, QStringLiteral("<nfeProc><infAdic>EXCEPTION de teste</infAdic></nfeProc>"));
}

// --- one consult line into a document's state ------------------------------------------------

struct CasoLinha {
    const char* what;
    // Compared without regard to case, as the "Rejeitada" row shows, but not decisive alone: the
    // reason and the form of issue can change the resulting letter.
    const char* situacao;  // the manager's word
    const char* motivo;
    // Put into the key at index 34, since positions count from 1 here and from 0 in the string.
    char emissao;          // character 35 of the key
    const char* estado;    // the state letter
    const char* descricao;
};

void PrintTo(const CasoLinha& c, std::ostream* os) { *os << c.what; }

class LinhaConsulta : public test::ManagerFixture, public ::testing::WithParamInterface<CasoLinha> {};

// Builds a complete line and varies the word, the reason and the form of issue. The remaining
// fields are the same in every case and must land in the same members whatever the state.
TEST_P(LinhaConsulta, TheManagersWordBecomesAStateLetter)
{
    const CasoLinha& c = GetParam();
    preparaManager();
    // An access key of 44 digits. The model 55 stands at positions 21 and 22, the form of issue at
    // 35 and the check digit at the end. Replacing position 35 does not recompute that last digit,
    // so the expected "0" holds because the reader takes it as it stands.
    QString chave = QStringLiteral("52260147382916000117550010000020011000020010");
    chave[34] = QLatin1Char(c.emissao);
    // Fields are known by position alone: protocol, key, code, reason, state word, a flag, e-mail,
    // two dates, number, series and cancellation protocol. The authorisation date is the second of
    // the two, the ninth field. Adding or dropping a "|" moves all that follow.
    const QString linha = QStringLiteral("152260000004417|") + chave + QStringLiteral("|100|") + QString::fromUtf8(c.motivo) + QLatin1Char('|')
                          + QString::fromUtf8(c.situacao)
                          + QStringLiteral("|S|cliente@planalto.com.br|15/01/2026 11:00:00|15/01/2026 10:00:00|2001|1|135260000009999|");
    edoc::TRetornoManager r;
    form->interpretarRetornoManager(linha, r, 1);
    EXPECT_EQ(r.situacao, QString::fromUtf8(c.estado));
    EXPECT_EQ(r.descricaoSituacao, QString::fromUtf8(c.descricao));
    // The document's id is the third argument of the call; the line does not carry it.
    EXPECT_EQ(r.id_documento, 1);
    EXPECT_EQ(r.protocolo, QStringLiteral("152260000004417"));
    EXPECT_EQ(r.chaveAcesso, chave);
    // The model and the form of issue are cut from the key, having no field of their own in the
    // line.
    EXPECT_EQ(r.modeloDocumento, QStringLiteral("55"));
    EXPECT_EQ(r.formaEmissao, QString(QLatin1Char(c.emissao)));
    EXPECT_EQ(r.digitoChaveAcesso, QStringLiteral("0"));
    EXPECT_EQ(r.destinatariosEmail, QStringLiteral("cliente@planalto.com.br"));
    EXPECT_EQ(r.numero_documento, QStringLiteral("2001"));
    EXPECT_EQ(r.serie_documento, QStringLiteral("1"));
    EXPECT_EQ(r.xmlDestinatario, QString()) << "the line ends after the cancellation protocol";
}

// A line short of a field its state needs settles nothing: its state is left empty (so the
// document stays as it was) and the log names the reply.
TEST_F(Manager, AConsultLineMissingAFieldItsStateNeedsSettlesNothing)
{
    preparaManager();
    const QString chave = QStringLiteral("52260147382916000117550010000020011000020010");
    struct Caso {
        const char* what;
        QString linha;
        // The missing field as the log words it; the test puts it into the full sentence below.
        const char* falta;
    };
    // The first row lacks both protocol and date, and the protocol is the one named, so it is
    // checked before the date. Where the protocol field is left out altogether, everything moves
    // one place left and "100" stands where the key belongs, hence the complaint about the key. A
    // line cut short is treated like one whose field is empty: both lack the authorisation date.
    const Caso casos[] = {
        {"authorised without its protocol", "|" + chave + "|100|Autorizado o uso|AUTORIZADA|S||||2001|1|", "o protocolo de autorização"},
        {"authorised without its date", "135|" + chave + "|100|Autorizado o uso|AUTORIZADA|S||||2001|1|", "a data de autorização"},
        {"the protocol field left out", chave + "|100|Autorizado o uso|AUTORIZADA|S||15/01/2026 10:00:00|2001|1|", "a chave de acesso"},
        {"the date in the number's place", "135|" + chave + "|100|Autorizado o uso|AUTORIZADA|S||||15/01/2026 10:00:00|2001|1|",
         "a data de autorização"},
        {"cut after the state", "135|" + chave + "|100|Autorizado o uso|AUTORIZADA|", "a data de autorização"},
        {"cancelled without its protocol", "135|" + chave + "|101|Cancelamento homologado|CANCELADA|S||15/01/2026 11:00:00|15/01/2026 10:00:00|2001|1|",
         "o protocolo de cancelamento"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so a message logged by an earlier one cannot satisfy the check.
        form->RichProgresso->clear();
        edoc::TRetornoManager r;
        form->interpretarRetornoManager(c.linha, r, 1);
        // The empty state is the signal to leave the document alone; a letter here would change
        // its state on the strength of an incomplete reply.
        EXPECT_EQ(r.situacao, QString());
        EXPECT_EQ(r.descricaoSituacao, QString());
        // The whole reply is repeated in the log, so the faulty line can be examined afterwards.
        EXPECT_TRUE(logText().contains(QStringLiteral("Retorno do Manager eDoc sem ") + QString::fromUtf8(c.falta)
                                       + QStringLiteral("; o documento fica como estava: ") + c.linha))
            << logText().toStdString();
    }
}

// The reason can overrule the word: a rejection as a duplicate gives P and not D, because the
// document may already be with the authority, and an authorisation whose reason is "Lote em
// processamento" also gives P. A rejection with form of issue 4 stays P too. In the other
// direction, "Autorizado o uso" does not lift RECEBIDA to A; the word itself must be AUTORIZADA.
INSTANTIATE_TEST_SUITE_P(
    Casos, LinhaConsulta,
    ::testing::Values(CasoLinha{"authorised", "AUTORIZADA", "Autorizado o uso da NF-e", '1', "A", "AUTORIZADA"},
                      CasoLinha{"rejected", "REJEITADA", "Rejeicao: CFOP invalido", '1', "D", "DIGITADA"},
                      CasoLinha{"rejected as a duplicate", "Rejeitada", "Duplicidade de NF-e", '1', "P", "PROCESSANDO"},
                      CasoLinha{"authorised while its batch is processed", "AUTORIZADA", "Lote em processamento", '1', "P", "PROCESSANDO"},
                      CasoLinha{"rejected in EPEC", "REJEITADA", "Rejeicao: atraso", '4', "P", "PROCESSANDO"},
                      CasoLinha{"received and authorised", "RECEBIDA", "Autorizado o uso", '1', "P", "PROCESSANDO"},
                      CasoLinha{"cancelled", "CANCELADA", "Cancelamento homologado", '1', "C", "CANCELADA"},
                      CasoLinha{"denied", "DENEGADA", "Uso denegado", '1', "G", "DENEGADA"}),
    [](const ::testing::TestParamInfo<CasoLinha>& i) { return std::to_string(i.index); });

// --- the status reply, read by its keys ------------------------------------------------------

TEST_F(Manager, TheStatusIsReadByItsKeysWhateverTheirValuesLength)
{
    preparaManager();
    edoc::TStatusNFCe s;
    // No mode has the code -1, so the check further down proves that the reply set the value.
    s.Modo = -1;
    // The arguments of statusReply are the environment, the mode, the SCAN line and the SEFAZ
    // line, in that order. The word FS gives code 1, as FSDA does below.
    form->ValidarStatusNFeParametros(QString::fromUtf8(statusReply("1 - Produção", "FS", "ok", "107 - Serviço em Operação")), s);
    EXPECT_EQ(s.Ambiente, QStringLiteral("1 - Produção"));
    EXPECT_EQ(s.Modo, 1);
    EXPECT_EQ(s.SitScan, QStringLiteral("ok")) << "a short SCAN line does not swallow the next key";
    EXPECT_EQ(s.SitSefaz, QStringLiteral("107 - Serviço em Operação"));
    // One line with entries ended by "|".
    form->ValidarStatusNFeParametros(QStringLiteral("AMBIENTE=2|MODOATUAL=EPEC|SCAN=Desativado|NORMAL=Paralisado;[Estatística]"), s);
    EXPECT_EQ(s.Ambiente, QStringLiteral("2"));
    EXPECT_EQ(s.Modo, 4);
    EXPECT_EQ(s.SitScan, QStringLiteral("Desativado"));
    // The value ends at the ";", and the bracketed section after it is left out.
    EXPECT_EQ(s.SitSefaz, QStringLiteral("Paralisado"));
    // These codes are not the item positions of comboModo: SVCAN is 4 here and item 2 there. EPEC,
    // read just above, shares code 4 with SVCAN.
    const std::pair<const char*, int> modos[] = {{"Normal", 0}, {"FSDA", 1}, {"DPEC", 2}, {"SCAN", 3}, {"SVCAN", 4}, {"SVCRS", 5}};
    for (const auto& [palavra, codigo] : modos) {
        // Reset for each word, so that a word that is not recognised cannot pass on the code of
        // the one before it.
        s.Modo = -1;
        form->ValidarStatusNFeParametros(QString::fromUtf8(statusReply("2", palavra, "-", "-")), s);
        EXPECT_EQ(s.Modo, codigo) << palavra;
    }
    // "NORMAL" in capitals matches no word, and an unknown word leaves the old mode in place, here
    // 7, instead of falling back to 0.
    s.Modo = 7;
    form->ValidarStatusNFeParametros(QString::fromUtf8(statusReply("2", "NORMAL", "-", "-")), s);
    EXPECT_EQ(s.Modo, 7) << "the words are compared exactly";
}

TEST_F(Manager, TheRawStatusPassesTheChecksAndAnExpiredCertificateReturnsNothing)
{
    preparaManager();
    // The three replies are served in the order they are queued, one for each of the three calls
    // below.
    manager.Reply(200, statusReply("2", "Normal", "-", "-"), "text/plain");
    manager.Reply(200, "Falha: CERTIFICADO VENCIDO EM 10/01/2026 23:59:59 para o grupo trindade", "text/plain");
    manager.Reply(200, "EXCEPTION|EStatus|Servico indisponivel", "text/plain");
    QString r;
    EXPECT_TRUE(form->ConsultarStatusNFeParametros(r).contains(QStringLiteral("MODOATUAL=Normal")));
    // An expired certificate is reported in the panel and gives an empty result, whereas the
    // exception reply further down is thrown. A caller has to be ready for both.
    EXPECT_EQ(form->ConsultarStatusNFeParametros(r), QString());
    // isVisibleTo asks whether the panel would show if the form did, which works even when the
    // form itself is not on screen.
    EXPECT_TRUE(form->pnlStatusComunicacaoManager->isVisibleTo(form));
    // The warning is cut from the reply: it begins at CERTIFICADO and ends with the time, dropping
    // "Falha:" in front and the group behind.
    EXPECT_TRUE(form->MemoMensagemFalhaComunicacao->Text().trimmed().endsWith(QStringLiteral("Atenção! CERTIFICADO VENCIDO EM 10/01/2026 23:59:59")))
        << form->MemoMensagemFalhaComunicacao->Text().toStdString();
    EXPECT_THROW(form->ConsultarStatusNFeParametros(r), Exception);
    EXPECT_EQ(manager.Requests().first().target, QStringLiteral("/ManagerAPIWeb/nfe/status"));
}

TEST_F(Manager, AFailedStatusRequestIsLoggedInRedAndLeavesThePanel)
{
    preparaManager();
    // A known caption, so that the later check can tell whether the failed request wrote to the
    // panel.
    form->lblSefaz->SetCaption(QStringLiteral("-"));
    manager.Reply(500, "falhou", "text/plain");
    form->btnAtualizaStatusClick(form->btnAtualizaStatus);
    EXPECT_TRUE(logText().contains(QStringLiteral("HTTP/1.1 500 Internal Server Error"))) << logText().toStdString();
    EXPECT_EQ(form->lblSefaz->Caption(), QStringLiteral("-"));
    EXPECT_FALSE(form->btnAtualizaStatus->Enabled()) << "the cool-down applies to a failure too";
    // The timer ends the cool-down. Its handler is called by hand below, so that a second click
    // can follow without waiting.
    EXPECT_TRUE(form->TimerAtualizaStatus->Enabled());
    // An exception reply fills nothing as a success would: it ends in the log too.
    form->TimerAtualizaStatus->OnTimer(form->TimerAtualizaStatus);
    manager.Reply(200, "EXCEPTION|EStatus|Servico indisponivel", "text/plain");
    form->btnAtualizaStatusClick(form->btnAtualizaStatus);
    // The exception's two fields reach the log as they would reach a message box, and the click
    // handler lets nothing escape to its caller.
    EXPECT_TRUE(logText().contains(QStringLiteral("EStatus Servico indisponivel"))) << logText().toStdString();
}

// --- the mode at opening ---------------------------------------------------------------------

struct CasoModo {
    const char* modo;
    // Position in comboModo. Several words share an item: FS and FSDA are 1, SVCRS and SVCAN are
    // 2.
    int indice;
};

class ModoAbertura : public test::ManagerFixture, public ::testing::WithParamInterface<CasoModo> {};

// Reads the mode from the ModoOperacao line of the configuration reply. Any item other than the
// first also shows the box for the reason of the contingency.
TEST_P(ModoAbertura, TheManagersModeSelectsTheItem)
{
    preparaManager();
    form->comboModo->SetItemIndex(0);
    manager.Reply(200, "[Config]\r\nAmbiente=2\r\nModoOperacao=" + QByteArray(GetParam().modo) + "\r\n", "text/plain");
    form->lerModoEmissaoManager();
    EXPECT_EQ(form->comboModo->ItemIndex(), GetParam().indice) << GetParam().modo;
    EXPECT_EQ(form->GroupBoxMotivoContingencia->Visible(), GetParam().indice > 0);
    // An answer that was understood must leave this flag off; the next test shows it set when the
    // reply is an exception.
    EXPECT_FALSE(form->FSemControle);
}

// Unlike the status reply, this one writes the normal mode in capitals. A word that is not known
// ends on item 0, with the contingency box hidden.
INSTANTIATE_TEST_SUITE_P(Casos, ModoAbertura,
                         ::testing::Values(CasoModo{"NORMAL", 0}, CasoModo{"FS", 1}, CasoModo{"FSDA", 1}, CasoModo{"SVCRS", 2},
                                           CasoModo{"SVCAN", 2}, CasoModo{"EPEC", 3}, CasoModo{"DESCONHECIDO", 0}));

TEST_F(Manager, AnExceptionAtOpeningIsAFailureOfCommunication)
{
    preparaManager();
    manager.Reply(200, "EXCEPTION|EGrupo|Grupo inexistente", "text/plain");
    // The exception is not passed on: opening continues, the flag is set and the text appears in
    // brackets in the panel's memo.
    form->lerModoEmissaoManager();
    EXPECT_TRUE(form->FSemControle);
    EXPECT_TRUE(form->MemoMensagemFalhaComunicacao->Text().contains(QStringLiteral("[EGrupo Grupo inexistente]")));
}

// --- automatic numbering, the CT-e mode, the certificate --------------------------------------

TEST_F(Manager, AutomaticNumberingIsAskedPerKind)
{
    preparaManager();
    // Two replies for three calls: the kind NFSE returns before asking, which the request count
    // confirms.
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=1\r\n", "text/plain");
    manager.Reply(200, "[Config]\r\nOutro=1\r\n", "text/plain");
    QString v;
    EXPECT_EQ(form->retornaNumeracaoAutomatica(QStringLiteral("MDFE"), v), QStringLiteral("1"));
    // A reply without the NumeroAutomatico key gives an empty text and no error.
    EXPECT_EQ(form->retornaNumeracaoAutomatica(QStringLiteral("CTE"), v), QString());
    EXPECT_EQ(form->retornaNumeracaoAutomatica(QStringLiteral("NFSE"), v), QString());
    ASSERT_EQ(manager.RequestCount(), 2) << "an unknown kind asks nothing";
    EXPECT_EQ(manager.Requests()[0].target, QStringLiteral("/ManagerAPIWeb/mdfe/modo?GetConfig=1"));
    EXPECT_EQ(manager.Requests()[1].target, QStringLiteral("/ManagerAPIWeb/cte/modo?GetConfig=1"));
}

// The value 1 refuses the send and 0 lets it pass. The replies are used up in order, so the calls
// for NFE, CTE and MDFE must stay in step with them.
TEST_F(Manager, ASendIsRefusedWhileTheManagerNumbersTheKindItself)
{
    preparaManager();
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=1\r\n", "text/plain");
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=0\r\n", "text/plain");
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=1\r\n", "text/plain");
    try {
        form->verificaNumeracaoAutomatica(QStringLiteral("NFE"));
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
        // The whole text is compared, including its \r breaks and indentation, so changing the
        // message means changing it here too.
        EXPECT_EQ(e.Message(), QStringLiteral("Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática "
                                              "ativa no ManagerEdoc."));
    }
    EXPECT_NO_THROW(form->verificaNumeracaoAutomatica(QStringLiteral("CTE")));
    try {
        form->verificaNumeracaoAutomatica(QStringLiteral("MDFE"));
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
        // The kind is passed as MDFE but shown to the clerk as MDF-e.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("O ducumento MDF-e está com numeração")));
    }
}

// One call returns the mode and also updates the form: the environment's caption, the selected
// item and the contingency box. FSDA comes back as the general word CONTINGENCIA, with item 1
// selected.
TEST_F(Manager, TheCTeModeInContingencyShowsTheEnvironment)
{
    preparaManager();
    manager.Reply(200, "AMBIENTE=2\r\nModoOperacao=FSDA\r\n", "text/plain");
    manager.Reply(200, "AMBIENTE=1\r\nModoOperacao=Normal\r\n", "text/plain");
    QString modo;
    EXPECT_EQ(form->retornaModoCTe(modo), QStringLiteral("CONTINGENCIA"));
    EXPECT_EQ(form->lblAmbiente->Caption(), QStringLiteral("Homologação"));
    EXPECT_EQ(form->comboModo->ItemIndex(), 1);
    EXPECT_TRUE(form->GroupBoxMotivoContingencia->Visible());
    EXPECT_EQ(form->retornaModoCTe(modo), QStringLiteral("NORMAL"));
    // This request uses getconfig in lower case and without a value, unlike the GetConfig=1 of
    // automatic numbering.
    EXPECT_EQ(manager.Requests()[0].target, QStringLiteral("/ManagerAPIWeb/cte/modo?getconfig"));
}

struct CasoCertificado {
    // The bare reply of the manager: a date and time with nothing around it, or empty when it
    // knows of no certificate.
    const char* data;
    const char* aviso;
    // Whether the date is shown in red. A date that was not found gives a warning but no red.
    bool vermelho;
};

class Certificado : public test::ManagerFixture, public ::testing::WithParamInterface<CasoCertificado> {};

TEST_P(Certificado, TheExpiryWarnsWithinTheCompanysDays)
{
    preparaManager();
    manager.Reply(200, GetParam().data, "text/plain");
    form->VerificaVencimentoCertificado(QStringLiteral("nfe"));
    // Counting from 15/01/2026, 14/02 is exactly 30 days away and gives no warning, while 13/02 is
    // 29 days away and does, so the limit itself is not included. A certificate ending at 23:00 on
    // the same day is 0 days away and counts as today, not as expired.
    EXPECT_EQ(form->lblInfoCertificado->Caption(), QString::fromUtf8(GetParam().aviso));
    EXPECT_EQ(form->lblInfoDataCertificado->styleSheet().contains(QStringLiteral("red")), GetParam().vermelho);
}

// The server's day is 15/01/2026 and the company warns 30 days ahead.
INSTANTIATE_TEST_SUITE_P(Casos, Certificado,
                         ::testing::Values(CasoCertificado{"14/02/2026 08:00:00", "", false},
                                           CasoCertificado{"13/02/2026 08:00:00", "Faltam 29 Dia(s) para vencer o Certificado Digital!", true},
                                           CasoCertificado{"15/01/2026 23:00:00", "O Certificado Digital Vence Hoje!", true},
                                           CasoCertificado{"10/01/2026 23:00:00", "O Certificado Digital expirou!", true},
                                           CasoCertificado{"", "Data de Validade do Certificado não encontrada!", false}));

TEST_F(Manager, EveryValueOfAQueryIsEncoded)
{
    // The group contains "&", "=" and a blank. Sent as typed, it would end its own field early and
    // add a second CNPJ to the query.
    parametros(QStringLiteral("127.0.0.1"), manager.Port(), QStringLiteral("serra&CNPJ=1 2"));
    run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET CIDADE = 'São Paulo' WHERE CODIGO_EMPRESA = 1"));
    preparaManager();
    manager.Reply(200, "14/02/2026 08:00:00", "text/plain");
    // The kind nfse also sends the city's name, which brings an accent and a blank into the same
    // query.
    form->VerificaVencimentoCertificado(QStringLiteral("nfse"));
    ASSERT_EQ(manager.RequestCount(), 1);
    const auto r = manager.Requests().first();
    // Accented letters are encoded as their UTF-8 bytes and blanks as "+": São Paulo becomes
    // S%C3%A3o+Paulo.
    EXPECT_EQ(r.target, QStringLiteral("/ManagerAPIWeb/nfse/modo?GETVENCIMENTOCERTIFICADO&nomecidade=S%C3%A3o+Paulo"
                                       "&Grupo=serra%26CNPJ%3D1+2&CNPJ=47382916000117"));
    EXPECT_EQ(consulta(r).allQueryItemValues(QStringLiteral("CNPJ")).size(), 1) << "a typed \"&\" never adds a field";
    // The fake server hands header values over decoded: the client's own cookie line is read.
    EXPECT_EQ(texto(form->IdHTTP1->CustomHeaders().first().second),
              QStringLiteral("ManagerAPIWeb=cnpj=47382916000117&grupo=serra%26CNPJ%3D1+2&usuario=fiscal;"));
    EXPECT_EQ(edoc::CodificaURL(QStringLiteral("a b=c/ç")), QStringLiteral("a+b%3Dc%2F%C3%A7"));
    // Marks the boundary of the encoding: the characters up to "_" go out as they are, and from
    // "~" on each is escaped, line breaks included.
    EXPECT_EQ(edoc::CodificaURL(QStringLiteral("!$'()*-.@_~;:,\r\n")), QStringLiteral("!$'()*-.@_%7E%3B%3A%2C%0D%0A"));
}

// Here the "=" and "&" between fields stay plain and only the values are encoded. EmailCC is
// empty, so its name is left out as well and no bare "EmailCC=" is sent.
TEST_F(Manager, AFormPostEncodesEachValueAndLeavesEmptyOnesOut)
{
    preparaManager();
    manager.Reply(200, "OK", "text/plain");
    EXPECT_EQ(form->requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfe/email"),
                                   {{QStringLiteral("EmailDestinatario"), QStringLiteral("a&b=c@x.com")},
                                    {QStringLiteral("EmailCC"), QString()},
                                    {QStringLiteral("Assunto"), QStringLiteral("NOTA FISCAL ELETRÔNICA : 2001")}}),
              QStringLiteral("OK"));
    const auto r = manager.Requests().first();
    EXPECT_EQ(r.method, QStringLiteral("POST"));
    EXPECT_EQ(r.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(r.body, QByteArray("EmailDestinatario=a%26b%3Dc@x.com&Assunto=NOTA+FISCAL+ELETR%C3%94NICA+%3A+2001"));
}

struct CasoParametro {
    // Column of the parameters to be set to null. It is pasted into the statement, since SQL takes
    // no bound parameter for a column name.
    const char* coluna;
    const char* aviso;
};

class ParametrosFaltando : public test::ManagerFixture, public ::testing::WithParamInterface<CasoParametro> {};

// Blanks one parameter at a time and calls the configuration directly, with the form created here
// and not by preparaManager.
TEST_P(ParametrosFaltando, EachMissingParameterHasItsWarningAndNothingChanges)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET %1 = NULL WHERE CODIGO_EMPRESA = 1").arg(QString::fromLatin1(GetParam().coluna)));
    form = CreateForm<edoc::TF_eDoc>(nullptr);
    form->Q_NFe->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(test::kNFeDemo);
    form->Q_NFe->Open();
    // A recognisable earlier address. It must still be there afterwards: a configuration that
    // fails may not replace the server in use.
    form->ServerURL = QStringLiteral("http://anterior:1");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r")
                             + QString::fromUtf8(GetParam().aviso),
                         IDOK);
    form->setarParametrosEDoc(Variant());
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(form->ServerURL, QStringLiteral("http://anterior:1"));
}

// One row per column, and each expects its own warning, so a parameter that is no longer checked
// shows up as a box that did not come.
INSTANTIATE_TEST_SUITE_P(Casos, ParametrosFaltando,
                         ::testing::Values(CasoParametro{"EDOC_HOST", "Atenção! Host não configurado!"},
                                           CasoParametro{"EDOC_PORTA", "Atenção! Porta não configurada!"},
                                           CasoParametro{"EDOC_GRUPO", "Atenção! Grupo não configurado!"},
                                           CasoParametro{"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
                                           CasoParametro{"EDOC_SENHA", "Atenção! Senha não configurada!"},
                                           CasoParametro{"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"}));

// Codes 108 and 109 select the two texts in the log, and the word may be written in any case. The
// last line has the digits 108 inside its key but not the word, and must not be taken for a
// paralysed service.
TEST_F(Manager, AParalysedServiceNeedsTheWordAndItsCode)
{
    preparaManager();
    EXPECT_TRUE(form->verificaServicoParalisado(QStringLiteral("108|Servico Paralisado Momentaneamente")));
    EXPECT_TRUE(logText().endsWith(QStringLiteral("SEFAZ: Serviço paralizado Momentaneamente")));
    EXPECT_TRUE(form->verificaServicoParalisado(QStringLiteral("109|servico paralisado sem previsao")));
    EXPECT_TRUE(logText().endsWith(QStringLiteral("SEFAZ: Serviço paralizado sem Previsão")));
    EXPECT_FALSE(form->verificaServicoParalisado(QStringLiteral("52260147382916000117550010000108011000020010|AUTORIZADA")));
}

} // namespace edoc_replies_test

namespace edoc_replies_test {

// --- one document's e-mail and XML -------------------------------------------------------------

TEST_F(Manager, TheEMailGoesToEachBillingAddressAsOneEncodedLine)
{
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"
                       " VALUES (901, 20, 'FA', 'compras&fiscal@planalto.com.br')"));
    // A second address of the same recipient, of type CO. It must be passed over, since the
    // invoice goes to type FA.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"
                       " VALUES (902, 20, 'CO', 'comercial@planalto.com.br')"));
    preparaManager();
    // This reply separates its parts with a comma, where the mode change expects "|".
    manager.Reply(200, "OK,E-mail enviado", "text/plain");
    form->visaoNFe->enviarEmailNFe(QStringLiteral("52260147382916000117550010000020011000020010"), QStringLiteral("Planalto"), QStringLiteral("2001"), 20);
    ASSERT_EQ(manager.RequestCount(), 1) << "only the billing address";
    const auto r = manager.Requests().first();
    EXPECT_EQ(r.method, QStringLiteral("POST"));
    EXPECT_EQ(r.path, QStringLiteral("/ManagerAPIWeb/nfe/email"));
    EXPECT_EQ(r.body, QByteArray("EmailDestinatario%3Dcompras%26fiscal@planalto.com.br%0D%0AChaveNota%3D52260147382916000117550010000020011000020010"
                                 "%0D%0AAssunto%3DNOTA+FISCAL+ELETR%C3%94NICA+%3A+2001%0D%0ATexto%3DSegue+em+anexo+o+XML+e+o+PDF+da+Nota"
                                 "+Fiscal+Eletr%C3%B4nica%0D%0AAnexaPDF%3D1"));
    EXPECT_TRUE(logText().endsWith(QStringLiteral("E-mail enviado! Nota: 2001 ! Destinatário :Planalto"))) << logText().toStdString();
}

// A stored address holding a line break is one field of the e-mail request: the break adds no
// field of its own to the lines the manager reads.
TEST_F(Manager, AnAddressWithALineBreakAddsNoFieldToTheEMailRequest)
{
    // CHR(13) and CHR(10) put a real line break into the stored address, followed by text shaped
    // like a further field.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"
                       " VALUES (901, 20, 'FA', 'compras@planalto.com.br' || CHR(13) || CHR(10) || 'EmailCCo=intruso@fora.com')"));
    preparaManager();
    manager.Reply(200, "OK,E-mail enviado", "text/plain");
    form->visaoNFe->enviarEmailNFe(QStringLiteral("52260147382916000117550010000020011000020010"), QStringLiteral("Planalto"), QStringLiteral("2001"), 20);
    ASSERT_EQ(manager.RequestCount(), 1);
    // A copy, because replace changes the array in place. The "+" signs are turned into blanks
    // before the percent codes are decoded; afterwards, a plus sign that was itself encoded would
    // be lost.
    QByteArray corpo = manager.Requests().first().body;
    const QStringList linhas = QUrl::fromPercentEncoding(corpo.replace('+', ' ')).split(QStringLiteral("\r\n"));
    // Collects the part of each line before its first "=", which gives the field names the request
    // really carries.
    QStringList nomes;
    for (const QString& l : linhas)
        nomes << l.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("EmailDestinatario"), QStringLiteral("ChaveNota"), QStringLiteral("Assunto"),
                                  QStringLiteral("Texto"), QStringLiteral("AnexaPDF")}));
    // The break is replaced by one blank, so the added text stays within the value of the first
    // field.
    EXPECT_EQ(linhas.first(), QStringLiteral("EmailDestinatario=compras@planalto.com.br EmailCCo=intruso@fora.com"));
}

TEST_F(Manager, WithoutABillingAddressNothingIsSentAndAFailureGivesTheButtonsBack)
{
    preparaManager();
    // Recipient 20 has no billing address yet, so this call must end with a line in the log and no
    // request.
    form->visaoNFe->enviarEmailNFe(QStringLiteral("5226"), QStringLiteral("Planalto"), QStringLiteral("2001"), 20);
    EXPECT_EQ(manager.RequestCount(), 0);
    EXPECT_TRUE(logText().endsWith(QStringLiteral("Não  existe email cadastrado para destinatário: Planalto, nota :2001")));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (901, 20, 'FA', 'a@b.com')"));
    manager.Reply(200, "EXCEPTION|EEmail|Servidor SMTP recusou", "text/plain");
    // Disables the buttons first, so that finding btnEnvia enabled at the end proves that the
    // failure path gave them back.
    form->habilitaBotoes(false, false);
    form->visaoNFe->enviarEmailNFe(QStringLiteral("5226"), QStringLiteral("Planalto"), QStringLiteral("2001"), 20);
    EXPECT_TRUE(logText().endsWith(QStringLiteral("EEmail Servidor SMTP recusou")));
    EXPECT_TRUE(form->btnEnvia->Enabled());
}

TEST_F(Manager, TheXmlIsSavedUnderItsKeyAndAnErrorSavesNothing)
{
    preparaManager();
    const QString pasta = test::freshTempDir(QStringLiteral("edoc_xml"));
    const QString chave = QStringLiteral("52260147382916000117550010000020011000020010");
    // The word EXCEPTION inside the document's text must not make the reply an error; only the
    // first field would.
    manager.Reply(200, "<nfeProc><NFe/><protNFe>EXCEPTION no texto</protNFe></nfeProc>", "text/xml");
    form->visaoNFe->exportarXmlNFe(chave, pasta, 1);
    QFile f(QDir(pasta).filePath(chave + QStringLiteral(".xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must hold the reply byte for byte, with nothing added or converted.
    EXPECT_EQ(f.readAll(), QByteArray("<nfeProc><NFe/><protNFe>EXCEPTION no texto</protNFe></nfeProc>"));
    EXPECT_EQ(manager.Requests().first().target, QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + chave);

    manager.Reply(200, "EXCEPTION|EXml|Documento não encontrado", "text/plain");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Problemas ao exportar XML!\rEXml Documento não encontrado"), mrOk);
    const QString outra = QStringLiteral("52260147382916000117550010000020021000020025");
    // A failure is both shown in a box and thrown on to the caller, who can then stop. The box is
    // scripted above, and no file may remain.
    EXPECT_THROW(form->visaoNFe->exportarXmlNFe(outra, pasta, 1), Exception);
    EXPECT_FALSE(QFile::exists(QDir(pasta).filePath(outra + QStringLiteral(".xml"))));
    // A key that is no key never names a file, whichever document it is said to be.
    for (int k = 0; k < 3; ++k)
        script.ExpectMessage(QStringLiteral("Problemas ao exportar XML!\rChave de acesso inválida: ../x"), mrOk);
    // "../x" would lead out of the target folder if it became a file name. The key is checked
    // before the request as well, so for all three kinds of document the request count stays at 2.
    EXPECT_THROW(form->visaoNFe->exportarXmlNFe(QStringLiteral("../x"), pasta, 1), Exception);
    EXPECT_THROW(form->exportarXmlCTe(QStringLiteral("../x"), pasta), Exception);
    EXPECT_THROW(form->visaoMDFe->exportarXMLMDFe(QStringLiteral("../x"), pasta), Exception);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(manager.RequestCount(), 2);
}

} // namespace edoc_replies_test
