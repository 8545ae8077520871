// The CF-e SAT client against a fake local manager on 127.0.0.1: the till's settings it checks,
// the replies it reads (a lost connection, an exception, a wrong delimiter, a refusal), the
// consult written into the coupon, the send again and the cancel; and its password, never in a
// log, a message or the tape.
#include "cupom_fixture.h"

#include "edoc/U_SAT.h"

#include <QTextBlock>
#include <QUrl>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cupom_sat_test {

// The same coupon appears as the literal 1006 in the SQL of this suite, so the constant and those
// statements must change together.
constexpr double kCupomCFe = 1006;
// The prefix CFe and the 44 digits travel as one value: the replies carry it whole, and so does
// the ChaveNota of the print request.
const QByteArray kChaveCFe = "CFe35260147382916000117590009000040190000050011";

// Builds a consult reply of ten fields split by "|": the key first, the status code third, the
// date fifth and the time sixth, with x as filler. The closing text stays "Autorizado" even when
// the code is 07000, so a cancelled result can come only from the code.
QByteArray consultaAutorizada(const QByteArray& data = "2026-01-14", const QByteArray& stat = "06000")
{
    return kChaveCFe + "|x|" + stat + "|x|" + data + "|16:20:05|5001|x|x|Autorizado";
}

// Every test here works on till 2 and coupon 1006, with a fake device on a local port. The usual
// order is to change the rows, call preparaCaixa2, queue the replies and then call the client,
// since queued replies are handed out in the order they were added.
class CupomSat : public test::CupomFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the statements below need the database it prepares.
        CupomFixture::SetUp();
        apontaSat(QStringLiteral("127.0.0.1"), sat.Port());
        run(QStringLiteral("UPDATE KORVEL_PDV.PDV SET FORMA_IMPRESSAO = 'E' WHERE SEQUENCIAL_PDV = 2"));
    }
    void apontaSat(const QString& ip, int porta)
    {
        run(QStringLiteral("UPDATE KORVEL_PDV.PDV SET SAT_IP = '%1', SAT_PORTA = '%2' WHERE SEQUENCIAL_PDV = 2").arg(ip).arg(porta));
    }
    // Loads the form through preparaPDV and then moves its coupon view to till 2, the same
    // SEQUENCIAL_PDV that SetUp and apontaSat update.
    edoc::TF_eDoc* preparaCaixa2()
    {
        preparaPDV();
        form->visaoCupom->setarParametrosEDocNFCe(1, edoc::tcDBE, 2, edoc::oePDV);
        return form;
    }
    // GoogleTest builds a new fixture for each test, so the queued replies and the request count
    // start empty every time.
    test::FakeService sat;
};

TEST_F(CupomSat, EachMissingSettingOfTheTillIsNamed)
{
    // Each pair holds the statement that removes one setting and the full message expected for it.
    // Some settings are blanked with spaces instead of NULL, because a value of spaces must count
    // as missing too.
    const std::pair<const char*, const char*> casos[] = {
        {"UPDATE KORVEL_PDV.PDV SET SAT_PORTA = NULL WHERE SEQUENCIAL_PDV = 2",
         "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
        {"UPDATE KORVEL_PDV.PARAMETROS SET SAT_DELIMITADOR = NULL",
         "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na korvel_pdv.parametros campo sat_delimitador."},
        {"UPDATE KORVEL_PDV.PARAMETROS SET CNPJ_SOFTWARE_HOUSE = NULL", "O CNPJ da Software House não está parametrizado."},
        {"UPDATE KORVEL_PDV.PDV SET SAT_VERSAO = ' ' WHERE SEQUENCIAL_PDV = 2", "A versão do SAT utilizado não está parametrizada."},
        {"UPDATE KORVEL_PDV.PARAMETRO_EMPRESA SET SAT_ID_MODELO_DOCUMENTO = NULL", "O modelo de documento utilizado para o SAT não está parametrizado."},
        {"UPDATE KORVEL_PDV.PDV SET SAT_SIGN_AC = NULL WHERE SEQUENCIAL_PDV = 2", "A assinatura do SAT não está parametrizada."},
        {"UPDATE KORVEL_PDV.CEP SET CODIGO_CIDADE = NULL WHERE CEP = '74110-010'",
         "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."},
        {"UPDATE KORVEL_PDV.CIDADE SET NOME = NULL WHERE CODIGO_CIDADE = 2",
         "O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro do cliente."},
        {"UPDATE KORVEL_PDV.CLIENTE SET BAIRRO = NULL WHERE CODIGO_CLIENTE = 501",
         "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do cliente."},
        {"UPDATE KORVEL_PDV.CLIENTE SET ENDERECO = '  ' WHERE CODIGO_CLIENTE = 501",
         "O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro do cliente."},
    };
    preparaCaixa2();
    for (const auto& [sql, mensagem] : casos) {
        // Each case on the demo as loaded, with only its own setting missing.
        session->rollback();
        session->execute(QString::fromLatin1(sql));
        try {
            // The constructor itself does the checking, so no reply is queued. The next line is
            // reached only when nothing was thrown, and ADD_FAILURE lets the remaining cases run.
            edoc::TSAT s(kCupomCFe, edoc::tcDBE);
            ADD_FAILURE() << sql;
        } catch (const Exception& e) {
            // Comparing the whole text also shows that no other check stopped the client first.
            EXPECT_EQ(e.Message(), QString::fromUtf8(mensagem));
        }
    }
    // Drops the change of the last case, which would otherwise make the coupon below fail for its
    // missing address.
    session->rollback();
    // An anonymous coupon needs no address.
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET CPF = '00000000000' WHERE ID_CUPOM = 1006"));
    // The same update was refused in the table above; with a CPF of eleven zeros it must now pass.
    run(QStringLiteral("UPDATE KORVEL_PDV.CLIENTE SET BAIRRO = NULL WHERE CODIGO_CLIENTE = 501"));
    // The client is a temporary and is destroyed at the end of the statement, which is what the
    // check of F_SAT below relies on.
    EXPECT_NO_THROW(edoc::TSAT(kCupomCFe, edoc::tcDBE));
    EXPECT_NO_THROW(edoc::TSAT(kCupomCFe, edoc::tcBDE)) << "its settings read on the module's connection";
    EXPECT_EQ(edoc::F_SAT, nullptr) << "the data form goes with its client";
    // With a single argument the number is a till, not a coupon: 3 has no SAT settings and 2 has
    // them.
    EXPECT_THROW(edoc::TSAT(3.0), Exception) << "a till without SAT settings";
    EXPECT_NO_THROW(edoc::TSAT(2.0));
}

TEST_F(CupomSat, ALostConnectionOrARefusedReplyLeavesTheCouponUnsentAndSaysSo)
{
    // An empty respostas means that no request is expected, whereas a list holding one empty text
    // means that the device answers with an empty body. semServico points the till at a port that
    // refuses connections.
    struct Caso {
        const char* nome;
        QList<QByteArray> respostas;
        bool semServico;
        QByteArray mensagem;
    };
    // The replies differ by where reading stops: an exception gives its third field as the
    // message, a reply split by ";" does not match the configured delimiter, and a code other than
    // 06000 in the third field puts the whole reply in the message.
    const Caso casos[] = {
        {"conexão perdida", {}, true, "Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r"},
        {"exceção do SAT", {"EXCEPTION|EspdSatException|SAT bloqueado pela SEFAZ"}, false,
         "Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r SAT bloqueado pela SEFAZ"},
        {"delimitador diferente", {"000123;" + kChaveCFe + ";06000;Emitido"}, false,
         "Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\rO Delimitador de arquivo, para documentos do tipo CFE, "
         "configurado no sitema está diferente do Delimitador configurado no NeverStop, por favor verifique."},
        {"recusado", {"000123|" + kChaveCFe + "|06010|Código de ativação inválido"}, false,
         "Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\rProblema ao Enviar CFe ao SAT: 000123|" + kChaveCFe
             + "|06010|Código de ativação inválido"},
        {"sem retorno", {""}, false,
         "Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\rProblema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The case before leaves the coupon at P with its text possibly kept, so both columns are
        // put back before each round.
        run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'D', TXT2 = NULL WHERE ID_CUPOM = 1006"));
        // A service of its own per case makes the request count at the end belong to that case
        // alone.
        test::FakeService servico;
        apontaSat(QStringLiteral("127.0.0.1"), c.semServico ? test::RefusingPort() : servico.Port());
        for (const QByteArray& r : c.respostas)
            servico.Reply(200, r, "text/plain");
        // In the first round there is no form yet; in later rounds the old one is freed before
        // preparaCaixa2 loads the next.
        if (form)
            form->Free();
        preparaCaixa2();
        // Lines left from an earlier case would satisfy the searches of the tape below.
        fita->clear();
        const edoc::TRetornoManager r = form->visaoCupom->EnviarCFeSAT(kCupomCFe, fita, edoc::TFormaEmissao(), edoc::TeCFE);
        // Compares the start only, because for a lost connection the table ends at the "\r" and
        // whatever error text follows is left open.
        EXPECT_TRUE(r.descricaoRetorno.startsWith(QString::fromUtf8(c.mensagem))) << r.descricaoRetorno.toStdString();
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), kCupomCFe), QStringLiteral("P")) << "sent to no device: left to send again";
        EXPECT_TRUE(linhasFita().join(QLatin1Char('\n')).contains(QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT.")));
        EXPECT_TRUE(linhasFita().contains(QStringLiteral("   Término do Envio da CFe ao SAT")));
        // The text is kept once the device got it, refused or not.
        EXPECT_EQ(cupom(QStringLiteral("TXT2"), kCupomCFe).startsWith(QStringLiteral("Formato=tx2")), !c.semServico);
        // One request for each reply, and none for the lost connection: a failed send is not
        // followed by a consult or a print.
        EXPECT_EQ(servico.RequestCount(), c.respostas.size());
    }
}

TEST_F(CupomSat, TheConsultWritesTheDevicesStateOnlyWhenItChanges)
{
    preparaCaixa2();
    // The rows build on each other, as the coupon is not reset between them. The second brings the
    // same status with 2024-04-09, and the stored date stays 05/03/2024; the third changes A to C.
    // In the fourth the code 08098 is not known, so C stays and the description is empty.
    const std::tuple<QByteArray, const char*, const char*, const char*> casos[] = {
        {consultaAutorizada("2024-03-05"), "A", "05/03/2024 16:20:05", "Autorizado o uso da CFe pelo SAT."},
        {consultaAutorizada("2024-04-09"), "A", "05/03/2024 16:20:05", "Autorizado o uso da CFe pelo SAT."},
        {consultaAutorizada("2024-03-05", "07000"), "C", "05/03/2024 16:20:05", "Cancelamento Homologado pelo SAT."},
        {consultaAutorizada("2024-03-05", "08098"), "C", "05/03/2024 16:20:05", ""},
    };
    for (const auto& [resposta, situacao, data, descricao] : casos) {
        sat.Reply(200, resposta, "text/plain");
        // The reply has to be queued before the consult, and a new client is made for each row, so
        // nothing is carried over except what was written in the coupon.
        edoc::TSAT s(kCupomCFe, edoc::tcDBE);
        const edoc::TRetornoManager r = s.ConsultarCFeSAT();
        EXPECT_EQ(r.descricaoRetorno, QString::fromUtf8(descricao));
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), kCupomCFe), QLatin1String(situacao));
        EXPECT_EQ(cupom(QStringLiteral("TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')"), kCupomCFe), QLatin1String(data));
    }
    sat.Reply(200, "Nenhum registro foi encontrado", "text/plain");
    edoc::TSAT s(kCupomCFe, edoc::tcDBE);
    // A coupon unknown to the device gets an exception type of its own, apart from other failures.
    // The same reply text in the next test leads to a new send.
    EXPECT_THROW(s.ConsultarCFeSAT(), edoc::TRegistroNaoEncontrado);
}

TEST_F(CupomSat, SendingAgainAsksTheDeviceFirst)
{
    preparaCaixa2();
    // Authorised on the device: nothing sent, the coupon put right.
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 1006"));
    sat.Reply(200, consultaAutorizada(), "text/plain");
    EXPECT_TRUE(form->visaoCupom->ReenviarCFe(kCupomCFe, fita, edoc::TFormaEmissao(), QStringLiteral("CAIXA02"), edoc::TeCFE));
    // One request means that the consult alone settled it, with no send and no print.
    EXPECT_EQ(sat.RequestCount(), 1);
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), kCupomCFe), QStringLiteral("A"));
    // Unknown to the device: a coupon in processing goes back to typing and is sent as new.
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'P', DATA_AUTORIZACAO = NULL WHERE ID_CUPOM = 1006"));
    // The four replies follow the order of the requests: consult, send, consult after the send,
    // print. Swapping two of them would give a step the answer meant for another.
    sat.Reply(200, "Nenhum registro foi encontrado", "text/plain");
    sat.Reply(200, "000123|" + kChaveCFe + "|06000|0000|Emitido", "text/plain");
    sat.Reply(200, consultaAutorizada(), "text/plain");
    sat.Reply(200, "OK|Impresso", "text/plain");
    EXPECT_TRUE(form->visaoCupom->ReenviarCFe(kCupomCFe, fita, edoc::TFormaEmissao(), QStringLiteral("CAIXA02"), edoc::TeCFE));
    QStringList caminhos;
    for (const auto& r : sat.Requests())
        caminhos << r.path;
    // The list has five paths because the count goes on from the first half: its single consult is
    // entry 0, and the second resend gives entries 1 to 4.
    EXPECT_EQ(caminhos, (QStringList{QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"), QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"),
                                     QStringLiteral("/ManagerAPIWeb/nfce/envia"), QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"),
                                     QStringLiteral("/ManagerAPIWeb/nfce/imprime")}));
    // Entry 4 is the print request. The printer's name is form-encoded, so each space in it
    // becomes "+".
    EXPECT_EQ(sat.Requests()[4].target, QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + QString::fromLatin1(kChaveCFe)
                                            + QStringLiteral("&Url=0&ModoImpressao=impressora&Impressora=BEMATECH+MP-4200+Caixa+2&quantidade=1"));
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), kCupomCFe), QStringLiteral("A"));
    EXPECT_TRUE(linhasFita().contains(QStringLiteral("      Autorizado o uso da CFe")));
}

TEST_F(CupomSat, ACancelledResultIsGreenOnlyInContingency)
{
    // The emission code decides the colour of the same cancelled result: red for 1 and the dark
    // green 0, 128, 0 for 9.
    const std::pair<qint16, QColor> casos[] = {{1, QColor(Qt::red)}, {9, QColor(0, 128, 0)}};
    for (const auto& [codigo, cor] : casos) {
        run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = 1006"));
        if (form)
            form->Free();
        preparaCaixa2();
        fita->clear();
        sat.Reply(200, "000123|" + kChaveCFe + "|06000|0000|Emitido", "text/plain");
        // The send is accepted with 06000, but the consult after it answers 07000, and it is the
        // consult that sets the final situation C.
        sat.Reply(200, consultaAutorizada("2026-01-14", "07000"), "text/plain");
        sat.Reply(200, "OK", "text/plain");
        edoc::TFormaEmissao forma;
        forma.codigo = codigo;
        const edoc::TRetornoManager r = form->visaoCupom->EnviarCFeSAT(kCupomCFe, fita, forma, edoc::TeCFE);
        EXPECT_EQ(r.situacao, QStringLiteral("C"));
        const QStringList linhas = linhasFita();
        // The position in the list is used below as the block number in the document, so
        // linhasFita must give one entry per block of the tape.
        const int n = int(linhas.indexOf(QStringLiteral("      Cancelamento Homologado pelo SAT.")));
        // Stops here when the line is missing, since -1 is no valid block and the colour check
        // would read nothing.
        ASSERT_GE(n, 0) << codigo;
        EXPECT_EQ(fita->document()->findBlockByNumber(n).begin().fragment().charFormat().foreground().color(), cor) << codigo;
    }
}

TEST_F(CupomSat, ACancelIsRefusedAfterTheCashClosingAndUndoneWhenTheDeviceRefusesIt)
{
    // The cancel accepts only a coupon at A, so the situation and the key are set as an earlier
    // send would have left them.
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'A', CHAVE_ACESSO = '%1' WHERE ID_CUPOM = 1006").arg(QString::fromLatin1(kChaveCFe)));
    run(QStringLiteral("UPDATE KORVEL_PDV.FORMA_PAGAMENTO SET ATIVO = 1 WHERE CODIGO_FORMA_PAGAMENTO = 6"));
    preparaCaixa2();
    // The device says no: the coupon stays authorised, its receipts as they were.
    sat.Reply(200, "000124|07001|Cupom fora do prazo de cancelamento", "text/plain");
    // In a cancel reply the code is the second field, while a send reply has the key there and the
    // code third. Here 07001 is the refusal and 07000, further down, the acceptance.
    form->visaoCupom->CancelarCFe(kCupomCFe, QString::fromLatin1(kChaveCFe), QStringLiteral("Troca"), fita, QStringLiteral("CAIXA02"), edoc::TeCFE);
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), kCupomCFe), QStringLiteral("A"));
    EXPECT_EQ(cupom(QStringLiteral("CANCELAMENTO_MOTIVO"), kCupomCFe), QString());
    // MIN proves that no receipt was marked to go out again; after the accepted cancel MAX gives
    // 0, which proves that none kept its mark.
    EXPECT_EQ(valor(QStringLiteral("SELECT MIN(RECEBIMENTO_ENVIADO) FROM KORVEL_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 1006")), QStringLiteral("1"));
    EXPECT_TRUE(linhasFita().join(QLatin1Char('\n')).contains(QStringLiteral("Problema ao Cancelar CFe pelo SAT.")));
    // After the till's closing nothing is asked and nothing written.
    run(QStringLiteral("INSERT INTO KORVEL_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES (2, 2, SYSDATE)"));
    // Taken after the refused cancel, so an equal count later shows that the closing stopped the
    // second one before any request.
    const int antes = sat.RequestCount();
    UiScript script;
    script.ExpectMessage(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado."), mrOk);
    // This refusal shows its message and then throws EAbort, unlike the device's refusal above,
    // which returns normally and writes to the tape.
    EXPECT_THROW(form->visaoCupom->CancelarCFe(kCupomCFe, QString::fromLatin1(kChaveCFe), QStringLiteral("Troca"), fita, QStringLiteral("CAIXA02"), edoc::TeCFE),
                 EAbort);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(sat.RequestCount(), antes);
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), kCupomCFe), QStringLiteral("A"));
    // Accepted, the receipts of the shop's credit go out again.
    run(QStringLiteral("DELETE FROM KORVEL_PDV.FECHAMENTO WHERE ID_FECHAMENTO = 2"));
    sat.Reply(200, "000125|07000|Cancelamento efetuado", "text/plain");
    form->visaoCupom->CancelarCFe(kCupomCFe, QString::fromLatin1(kChaveCFe), QStringLiteral("Troca"), fita, QStringLiteral("CAIXA02"), edoc::TeCFE);
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), kCupomCFe), QStringLiteral("C"));
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(RECEBIMENTO_ENVIADO) FROM KORVEL_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 1006")), QStringLiteral("0"));
    // Only an authorised CF-e is cancelled.
    script.ExpectMessage(QStringLiteral("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!"), mrOk);
    // The coupon is at C by now, so a repeated cancel ends with the message and no exception. No
    // reply is queued because none should be needed.
    form->visaoCupom->CancelarCFe(kCupomCFe, QString::fromLatin1(kChaveCFe), QStringLiteral("Troca"), fita, QStringLiteral("CAIXA02"), edoc::TeCFE);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(CupomSat, AccentsGiveWayToPlainLettersAndTheLengthStays)
{
    // Covers capitals and small letters, the ordinal signs, which become a full stop, and
    // characters such as Ñ and ß, which pass unchanged.
    const std::pair<const char*, const char*> casos[] = {
        {"Ação", "Acao"}, {"Nº 12", "N. 12"}, {"1ª via", "1. via"}, {"Ë ë Ü ü Ç ç", "E e U u C c"},
        {"ÁÀÂÃ áàâã ÉÈÊ íìî ÓÒÔÕ óòôõ ÚÙÛ ÍÌÎ", "AAAA aaaa EEE iii OOOO oooo UUU III"}, {"Ñ & ß", "Ñ & ß"},
    };
    for (const auto& [entrada, saida] : casos) {
        EXPECT_EQ(edoc::TF_SAT::ReplaceCaracteres(QString::fromUtf8(entrada)), QString::fromUtf8(saida));
        // Sizes count QChars, not bytes: "Ação" is 4 before and after, although its UTF-8 form
        // takes 6 bytes.
        EXPECT_EQ(edoc::TF_SAT::ReplaceCaracteres(QString::fromUtf8(entrada)).size(), QString::fromUtf8(entrada).size());
    }
}

TEST_F(CupomSat, ThePasswordIsNeverLoggedShownOrWritten)
{
    // Static because a Qt message handler is a plain function pointer, so the lambda cannot
    // capture a local list. It is cleared for the case where the test runs more than once in one
    // process.
    static QStringList registros;
    registros.clear();
    const QtMessageHandler anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { registros << m; });
    // The signs #, & and = change under percent-encoding, so the plain and the encoded forms
    // differ and each needs its own search.
    const QString senha = QStringLiteral("Sat#Segr3d0&x=1");
    test::ScopedEnv cnpj("KORVEL_SAT_MANAGER_CNPJ", "47382916000117");
    test::ScopedEnv grupo("KORVEL_SAT_MANAGER_GRUPO", "caixa2");
    test::ScopedEnv usuario("KORVEL_SAT_MANAGER_USUARIO", "sat");
    test::ScopedEnv chave("KORVEL_SAT_MANAGER_SENHA", senha.toUtf8().constData());
    test::FakeService tls(test::FakeService::Transport::Https);
    // The client must be told of the fake server's own certificate authority, or the TLS
    // connection would be refused before any request.
    test::ScopedEnv ca("KORVEL_HTTP_CA_FILE", tls.CaFile().toUtf8().constData());
    apontaSat(QStringLiteral("https://127.0.0.1"), tls.Port());
    preparaCaixa2();
    // The device echoes the password in its exception, and an error page carries it too.
    tls.Reply(200, "EXCEPTION|EspdSatAuth|senha " + senha.toUtf8() + " recusada", "text/plain");
    const edoc::TRetornoManager r = form->visaoCupom->EnviarCFeSAT(kCupomCFe, fita, edoc::TFormaEmissao(), edoc::TeCFE);
    // The error page carries the encoded form, so masking the plain text alone would let it
    // through.
    tls.Reply(500, "erro interno: " + QUrl::toPercentEncoding(senha), "text/plain");
    edoc::TSAT s(kCupomCFe, edoc::tcDBE);
    QString falha;
    try {
        s.ConsultarCFeSAT();
    } catch (const std::exception& e) {
        falha = ui::ExceptionMessage(e);
    }
    // Put back before the first ASSERT, which leaves the function when it fails and would keep
    // this handler installed for later tests.
    qInstallMessageHandler(anterior);
    ASSERT_EQ(tls.RequestCount(), 2);
    // The cookie carries the password as it is, without encoding, after the tax number, the group
    // and the user.
    EXPECT_EQ(test::texto(tls.Requests()[0].Header("Cookie")),
              QStringLiteral("ManagerAPIWeb=cnpj=47382916000117&grupo=caixa2&usuario=sat&senha=") + senha + QLatin1Char(';'))
        << "over TLS the device gets it";
    const QString codificada = QString::fromLatin1(QUrl::toPercentEncoding(senha));
    // Gathers the places where the password could surface: the returned description, the consult's
    // error, the tape, the coupon's sales log, its kept text and the Qt messages.
    for (const QString& texto : {r.descricaoRetorno, falha, fita->toPlainText(), cupom(QStringLiteral("LOG_OPERACAO_VENDA"), kCupomCFe),
                                 cupom(QStringLiteral("TXT2"), kCupomCFe), registros.join(QLatin1Char('\n'))}) {
        EXPECT_FALSE(texto.contains(senha)) << texto.toStdString();
        EXPECT_FALSE(texto.contains(codificada)) << texto.toStdString();
    }
    // Only the password is masked; the words around it stay, so the operator can still read the
    // reason.
    EXPECT_TRUE(r.descricaoRetorno.contains(QStringLiteral("senha *** recusada")));
    // Over plain http the password is not sent at all.
    apontaSat(QStringLiteral("127.0.0.1"), sat.Port());
    sat.Reply(200, consultaAutorizada(), "text/plain");
    // A new client is needed here, as s was built while the till pointed to the https address.
    edoc::TSAT claro(kCupomCFe, edoc::tcDBE);
    claro.ConsultarCFeSAT();
    // The first service has had no request until now, so entry 0 is this consult. Its cookie ends
    // after the user, with no senha part.
    EXPECT_EQ(test::texto(sat.Requests().value(0).Header("Cookie")), QStringLiteral("ManagerAPIWeb=cnpj=47382916000117&grupo=caixa2&usuario=sat;"));
}

} // namespace edoc_cupom_sat_test
