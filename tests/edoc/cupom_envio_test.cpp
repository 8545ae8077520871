// A coupon's road from send to cancellation, as the sales point plays it against two fake
// managers on 127.0.0.1 (the company's, and the local one beside till 2's SAT device), with the
// coupon row after each step; and the send's checks, its text and the reconciliation.
#include "cupom_fixture.h"

#include <QUrl>

#include <functional>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cupom_envio_test {

// Plays whole coupon operations through the form while scripted services answer in place of the
// managers, then compares what was requested, what the coupon row holds and what the tape shows.
// The answers are queued before an action runs and are used up in the order of the requests, so a
// table of cases lists them in that order. The services count their requests across a whole test,
// which is why the steps note the count first and look at what came after it. Tests that change
// the database between cases free the form and prepare a new one.
constexpr double kCupomCFe = 1006;
// The key embeds the issuer's CNPJ, the series and the number: 52, 2601, 47382916000117, 65, 001,
// 000004101, 1, 41010001, 0. The digit after the number is the emission form, which the offline
// test below varies.
const QByteArray kChave4101 = "52260147382916000117650010000041011410100010";

// Adds a second service to the fixture's manager, so a request that goes to the wrong one of the
// two shows up in the wrong list. The helpers turn requests and rows into string lists that a
// table of expectations can hold.
class CupomEnvio : public test::CupomFixture {
protected:
    // The service's port is known only at run time, so it is written to till 2's row here, after
    // the base set-up has done the same for the company's manager. The form uses that row once a
    // test selects till 2.
    void SetUp() override
    {
        CupomFixture::SetUp();
        run(QStringLiteral("UPDATE KORVEL_PDV.PDV SET SAT_IP = '127.0.0.1', SAT_PORTA = '%1' WHERE SEQUENCIAL_PDV = 2").arg(sat.Port()));
    }
    // Builds the consult's answer, whose fields are told apart by position alone, so empty ones
    // still need their bars. Counted from 0: protocol, key, code, reason, state, N, two blanks,
    // authorisation date at 8, then 4101, 1, the cancellation's protocol at 11 and the XML at 12.
    // Code, reason and state left empty make the answer for a coupon the manager does not know.
    // The number stays 4101 for other coupons too; their tests do not compare it.
    static QByteArray linhaConsulta(const QByteArray& chave, const QByteArray& codigo, const QByteArray& motivo, const QByteArray& situacao,
                                    const QByteArray& protocolo = "", const QByteArray& autorizacao = "", const QByteArray& cancelamento = "",
                                    const QByteArray& xml = "")
    {
        return protocolo + "|" + chave + "|" + codigo + "|" + motivo + "|" + situacao + "|N||" + "|" + autorizacao + "|4101|1|" + cancelamento
               + "|" + xml;
    }
    // Gives method and path without the query, from the request at index desde onwards. A caller
    // passes the count it took before its step; tests that care about the query compare target
    // instead.
    QStringList feitos(const test::FakeService& s, int desde = 0) const
    {
        QStringList out;
        const auto rs = s.Requests();
        for (int i = desde; i < rs.size(); ++i)
            out << rs[i].method + QLatin1Char(' ') + rs[i].path;
        return out;
    }
    // Reads one coupon's columns in the order asked, which is the order the expected lists must
    // follow. The id goes in as qint64 so that it prints as plain digits whatever its size, and
    // the row must exist, since at(0) is taken without a check.
    QStringList linha(double id, const QString& colunas) const
    {
        const auto r = const_cast<CupomEnvio*>(this)->Rows(QStringLiteral("SELECT %1 FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = %2").arg(colunas).arg(qint64(id)));
        QStringList out;
        for (const QString& v : r.at(0))
            out << v;
        return out;
    }
    static QString decodificado(const QByteArray& corpo)
    {
        QByteArray b = corpo;
        // Plus signs become spaces before the percent codes are undone. The other way round, an
        // encoded plus would be lost: a%2Bb+c has to give "a+b c", not "a b c".
        b.replace('+', ' ');
        return QUrl::fromPercentEncoding(b);
    }

    // Stands for the manager beside the SAT device. It lives as long as one test, so its queue and
    // its request list start empty each time.
    test::FakeService sat;
};

// The five steps form one story and depend on their order: the first three act on coupon 1001, the
// last two on 1006, and each cancellation needs the authorised row that an earlier step left.
TEST_F(CupomEnvio, ACouponsRoadFromSendToCancellationAtTheCompanysManagerAndAtTheSatDevice)
{
    // The second line holds bytes above 0x7F. They would not survive a pass through text, so the
    // byte comparison at the end also proves that the print is saved as binary.
    const QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";
    const QByteArray chaveCFe = "CFe35260147382916000117590009000040190000050011";
    // One step: the action, the answers queued at each service, the requests each must then have
    // seen, and the row as it must stand afterwards. An empty request list is an expectation too:
    // that service must not be called.
    struct Passo {
        const char* nome;
        // Held as a function so that building the table runs nothing; the loop calls it once the
        // step's answers are queued. The lambdas capture by reference and must not outlive the
        // test's locals.
        std::function<void()> acao;
        QList<test::CannedReply> manager;
        QList<test::CannedReply> sat;
        QStringList pedidosManager;
        QStringList pedidosSat;
        double cupom;
        QString colunas;
        QStringList linha;
    };
    edoc::TFormaEmissao normal;
    // Shared by the steps and declared outside the loop, because the expectation is added inside
    // one action and checked as met after the last.
    UiScript script;
    bool enviado = false;
    preparaPDV();
    // Dates are turned into text by the database, so the comparison does not hang on a session's
    // date format. The cancellation's date comes from the server's clock and is compared to the
    // minute.
    const QString colunasNFCe = QStringLiteral("SITUACAO, NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS'), CANCELAMENTO_PROTOCOLO,"
                                               " CANCELAMENTO_MOTIVO, CANCELAMENTO_USER, TO_CHAR(CANCELAMENTO_DATA, 'DD/MM/YYYY HH24:MI')");
    // Most of these values can be traced to the device's answers: in the consult, fields 4 and 5,
    // 2026-01-14 and 16:20:05, become 14/01/2026 16:20:05, and field 6 is the number 5001. The
    // series 900004019 is no field of its own there, but the same digits run inside the key.
    const QString colunasCFe = QStringLiteral("SITUACAO, CHAVE_ACESSO, NUMERO_DOCUMENTO, SERIE_NFE, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS'),"
                                              " CANCELAMENTO_MOTIVO, CANCELAMENTO_USER");
    // The e-mail step repeats the row of the step before it, which shows that mailing leaves the
    // coupon as it was. In the cancellation, it is the consult's CANCELADA that goes with
    // situation C, while the protocol 135260000000777 appears in both answers.
    const Passo passos[] = {
        {"NFC-e enviada e autorizada",
         [&] { enviado = form->visaoCupom->EnviarNFCe(test::kCupomAnonimo, fita, normal, edoc::teNFCE); },
         {{200, "[Config]\r\nNumeroAutomatico=0\r\n", "text/plain"},
          {200, "OK|Lote 1 recebido", "text/plain"},
          {200, linhaConsulta(kChave4101, "100", "Autorizado o uso da NF-e", "AUTORIZADA", "152260000412399", "14/01/2026 10:15:40", "",
                              "<![CDATA[<nfeProc versao=\"4.00\"/>]]>"),
           "text/plain"}},
         {},
         {QStringLiteral("GET /ManagerAPIWeb/nfce/modo"), QStringLiteral("POST /ManagerAPIWeb/nfce/envia"), QStringLiteral("GET /ManagerAPIWeb/nfce/consulta")},
         {},
         test::kCupomAnonimo,
         colunasNFCe,
         {QStringLiteral("A"), QStringLiteral("152260000412399"), QStringLiteral("14/01/2026 10:15:40"), QString(), QString(), QString(), QString()}},
        {"e-mail ao consumidor",
         [&] { form->visaoCupom->EnviarEmailNFCe(test::kCupomAnonimo, QStringLiteral("cliente@exemplo.com.br"), QString::fromLatin1(kChave4101), fita, edoc::teNFCE); },
         {{200, "OK|E-mail enviado", "text/plain"}},
         {},
         {QStringLiteral("POST /ManagerAPIWeb/nfce/email")},
         {},
         test::kCupomAnonimo,
         colunasNFCe,
         {QStringLiteral("A"), QStringLiteral("152260000412399"), QStringLiteral("14/01/2026 10:15:40"), QString(), QString(), QString(), QString()}},
        {"NFC-e cancelada",
         [&] {
             // The reason has spaces and an ampersand on purpose: the raw body is compared further
             // down, and an ampersand left unencoded would cut the field in two.
             form->visaoCupom->CancelarNFCe(test::kCupomAnonimo, QString::fromLatin1(kChave4101), QStringLiteral("Cliente desistiu da compra & pediu estorno"), fita,
                                QStringLiteral("CAIXA01"), edoc::teNFCE);
         },
         {{200, "135260000000777|135|Evento registrado e vinculado a NFC-e", "text/plain"},
          {200, linhaConsulta(kChave4101, "135", "Evento registrado e vinculado a NFC-e", "CANCELADA", "152260000412399", "14/01/2026 10:15:40",
                              "135260000000777"),
           "text/plain"}},
         {},
         {QStringLiteral("POST /ManagerAPIWeb/nfce/cancela"), QStringLiteral("GET /ManagerAPIWeb/nfce/consulta")},
         {},
         test::kCupomAnonimo,
         colunasNFCe,
         {QStringLiteral("C"), QStringLiteral("152260000412399"), QStringLiteral("14/01/2026 10:15:40"), QStringLiteral("135260000000777"),
          QStringLiteral("Cliente desistiu da compra & pediu estorno"), QStringLiteral("CAIXA01"), QStringLiteral("15/01/2026 09:36")}},
        {"CF-e enviado ao SAT, autorizado e impresso",
         [&] {
             // Selects till 2, whose row points at the sat service. The choice stays on the form,
             // so the cancellation in the next step reaches the device without repeating it.
             form->visaoCupom->setarParametrosEDocNFCe(1, edoc::tcDBE, 2, edoc::oePDV);
             // Has to be announced before the send, because printing happens inside that same
             // call.
             script.ExpectShell(QStringLiteral("print"));
             // One call makes four requests: the send, the offline consult, the print request that
             // answers with an address, and the download from that address.
             form->visaoCupom->EnviarCFeSAT(kCupomCFe, fita, normal, edoc::TeCFE);
         },
         {},
         {{200, "000123|" + chaveCFe + "|06000|0000|Emitido com sucesso", "text/plain"},
          {200, chaveCFe + "|x|06000|x|2026-01-14|16:20:05|5001|x|x|Autorizado", "text/plain"},
          {200, "http://127.0.0.1:" + QByteArray::number(sat.Port()) + "/pdf/" + chaveCFe + ".pdf", "text/plain"},
          {200, pdf, "application/pdf"}},
         {},
         {QStringLiteral("POST /ManagerAPIWeb/nfce/envia"), QStringLiteral("GET /ManagerAPIWeb/nfce/consultaoffline"),
          QStringLiteral("GET /ManagerAPIWeb/nfce/imprime"), QStringLiteral("GET /pdf/") + QString::fromLatin1(chaveCFe) + QStringLiteral(".pdf")},
         kCupomCFe,
         colunasCFe,
         {QStringLiteral("A"), QString::fromLatin1(chaveCFe), QStringLiteral("5001"), QStringLiteral("900004019"), QStringLiteral("14/01/2026 16:20:05"),
          QString(), QString()}},
        {"CF-e cancelado no SAT",
         [&] { form->visaoCupom->CancelarCFe(kCupomCFe, QString::fromLatin1(chaveCFe), QStringLiteral("Troca de produto"), fita, QStringLiteral("CAIXA02"), edoc::TeCFE); },
         {},
         {{200, "000124|07000|Cancelamento efetuado", "text/plain"}},
         {},
         {QStringLiteral("POST /ManagerAPIWeb/nfce/cancela")},
         kCupomCFe,
         colunasCFe,
         {QStringLiteral("C"), QString::fromLatin1(chaveCFe), QStringLiteral("5001"), QStringLiteral("900004019"), QStringLiteral("14/01/2026 16:20:05"),
          QStringLiteral("Troca de produto"), QStringLiteral("CAIXA02")}},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        // Both services go on counting from step to step, so the step's own requests are those
        // from these indexes onwards.
        const int antesManager = manager.RequestCount();
        const int antesSat = sat.RequestCount();
        // The answers must be in place before the action, which waits for them within the call.
        for (const auto& r : p.manager)
            manager.Reply(r);
        for (const auto& r : p.sat)
            sat.Reply(r);
        p.acao();
        EXPECT_EQ(feitos(manager, antesManager), p.pedidosManager);
        EXPECT_EQ(feitos(sat, antesSat), p.pedidosSat);
        // On a mismatch the whole tape is printed, since it usually tells at which point the
        // operation stopped.
        EXPECT_EQ(linha(p.cupom, p.colunas), p.linha) << linhasFita().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(enviado);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(manager.UnexpectedCount() + sat.UnexpectedCount(), 0);

    // What went over the wire: the NFC-e's send text, its cancellation's fields encoded one by
    // one, and the CF-e's tx2 as the fixture has it.
    const auto pedidos = manager.Requests();
    // Indexes follow the steps. At the manager: 0 mode, 1 send, 2 consult, 3 e-mail, 4
    // cancellation, 5 consult. At the device: 0 send, 1 offline consult, 2 print, 3 PDF, 4
    // cancellation. A step added or moved shifts them.
    const QString envio = decodificado(pedidos[1].body);
    EXPECT_TRUE(envio.startsWith(QStringLiteral("arquivo=Formato=tx2\r\nNumLote=1\r\nINCLUIR\r\nID_A03=NFCE") + QString::fromLatin1(kChave4101)))
        << envio.left(120).toStdString();
    EXPECT_TRUE(envio.endsWith(QStringLiteral("\r\nSALVAR")));
    // The row keeps the text that was sent. mid(8) drops the field name "arquivo=", which is 8
    // characters long, and the stored copy ends with one line break more than the body.
    EXPECT_EQ(cupom(QStringLiteral("TXT2"), test::kCupomAnonimo), envio.mid(8) + QStringLiteral("\r\n"));
    // The consult wrapped the XML in CDATA; the row must hold it without the wrapper.
    EXPECT_EQ(cupom(QStringLiteral("XML_SEFAZ"), test::kCupomAnonimo), QStringLiteral("<nfeProc versao=\"4.00\"/>"));
    // Compared without decoding, because the encoding is the point here: spaces go as plus signs
    // and the ampersand as %26.
    EXPECT_EQ(pedidos[4].body, "ChaveNota=" + kChave4101 + "&Justificativa=Cliente+desistiu+da+compra+%26+pediu+estorno&CNPJ=47382916000117&Grupo=acougue");
    EXPECT_EQ(decodificado(pedidos[3].body), QStringLiteral("EmailDestinatario=cliente@exemplo.com.br\r\nChaveNota=") + QString::fromLatin1(kChave4101));
    // Both sides are compared as lists of lines. The body breaks them with CR LF and the fixture
    // file with LF, so joined texts would differ even where the content agrees.
    const QStringList cfe = decodificado(sat.Requests()[0].body).split(QStringLiteral("\r\n"));
    EXPECT_EQ(cfe, linhasFixture(QStringLiteral("cfe_5001_sat.tx2")));
    // The coupon's id is the integration id the device is asked for, 1006 here.
    EXPECT_EQ(sat.Requests()[1].target, QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=1006"));
    EXPECT_EQ(sat.Requests()[2].target, QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + QString::fromLatin1(chaveCFe)
                                            + QStringLiteral("&Url=1&ModoImpressao=PDF"));
    EXPECT_EQ(decodificado(sat.Requests()[4].body), QStringLiteral("chavenota=") + QString::fromLatin1(chaveCFe));
    // This print is found in the temporary directory under the key's own name, CFe prefix
    // included.
    QFile impresso(QDir::temp().filePath(QString::fromLatin1(chaveCFe) + QStringLiteral(".pdf")));
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    EXPECT_EQ(impresso.readAll(), pdf);
}

// The same EnviarNFCe serves both kinds; the last argument moves the requests from nfce to nfe.
// Five answers are queued for five requests, the last two being the PDF's address and the PDF.
TEST_F(CupomEnvio, TheNFeOfACouponGoesThroughTheNFeInterfaceAndItsPdfIsOpened)
{
    const QByteArray chave = "52260147382916000117550020000007311410300032";
    const QByteArray pdf = "%PDF-1.4\n1 0 obj <<>> endobj\n%%EOF\n";
    preparaPDV();
    // Puts a line in the form's log first, since the check that it is empty at the end would
    // otherwise pass without any clearing.
    form->RichProgresso->AppendColored(QStringLiteral("linha anterior"), QColor(Qt::black));
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=0\r\n", "text/plain");
    manager.Reply(200, "OK|Lote recebido", "text/plain");
    manager.Reply(200, linhaConsulta(chave, "100", "Autorizado o uso da NF-e", "AUTORIZADA", "152260000777001", "14/01/2026 15:06:10"), "text/plain");
    // The address is built on the service's own base URL, so the download comes back to this
    // manager and is seen in its requests.
    manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/ManagerAPIWeb/pdf/") + QString::fromLatin1(chave) + QStringLiteral(".pdf")).toUtf8(),
                  "text/plain");
    manager.Reply(200, pdf, "application/pdf");
    UiScript script;
    // The NF-e's PDF is opened for viewing, where the CF-e's above went to the desktop with
    // "print".
    script.ExpectShell(QStringLiteral("open"));
    EXPECT_TRUE(form->visaoCupom->EnviarNFCe(test::kCupomNFe, fita, edoc::TFormaEmissao(), edoc::TeNFE));
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(feitos(manager), (QStringList{QStringLiteral("GET /ManagerAPIWeb/nfe/modo"), QStringLiteral("POST /ManagerAPIWeb/nfe/envia"),
                                            QStringLiteral("GET /ManagerAPIWeb/nfe/consulta"), QStringLiteral("GET /ManagerAPIWeb/nfe/imprime"),
                                            QStringLiteral("GET /ManagerAPIWeb/pdf/") + QString::fromLatin1(chave) + QStringLiteral(".pdf")}));
    EXPECT_TRUE(manager.Requests()[2].target.contains(QStringLiteral("&Visao=TspdNFe&Filtro=chave=") + QString::fromLatin1(chave)
                                                      + QStringLiteral("&Ordem=handle%20desc")));
    const QString envio = decodificado(manager.Requests()[1].body);
    // The prefix tells the kinds apart: a text with NFCE after ID_A03= differs at the third letter
    // and would not match NFE.
    EXPECT_TRUE(envio.startsWith(QStringLiteral("arquivo=Formato=tx2\r\nNumLote=1\r\nINCLUIR\r\nID_A03=NFE"))) << envio.left(80).toStdString();
    EXPECT_FALSE(envio.contains(QStringLiteral("ignorarmodo")));
    EXPECT_EQ(linha(test::kCupomNFe, QStringLiteral("SITUACAO, NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')")),
              (QStringList{QStringLiteral("A"), QStringLiteral("152260000777001"), QStringLiteral("14/01/2026 15:06:10")}));
    // contains() on a list compares whole lines, so the leading spaces of the tape's layout count
    // here and in the line below.
    EXPECT_TRUE(linhasFita().contains(QStringLiteral("      Autorizado o uso da NFe")));
    EXPECT_TRUE(linhasFita().contains(QStringLiteral("   Término do Envio da NFe a SEFAZ")));
    EXPECT_TRUE(form->RichProgresso->toPlainText().isEmpty()) << "the manager's own log starts afresh";
}

// Covers the wrong situation for a send, the wrong one for a resolve, and a contingency without a
// reason. Each must show its message, return false and leave manager and row untouched.
TEST_F(CupomEnvio, ASendIsRefusedBeforeAnythingIsWrittenWhenTheCouponMayNotGo)
{
    preparaPDV();
    // modo picks the way in: E goes through the full send, R calls the situation check directly.
    // motivo is the contingency's reason; the third case gives two spaces, which must count as
    // none when the form is 9.
    struct Caso {
        double cupom;
        const char* modo;
        qint16 codigo;
        const char* motivo;
        const char* aviso;
    };
    const Caso casos[] = {
        {test::kCupomProcessando, "E", 1, "", "Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha NFCe em Processamento."},
        {test::kCupomAnonimo, "R", 1, "", "Atenção! Somente é permitido resolver NFCe em Processamento!\rUtilize o botão enviar caso tenha NFCe em Digitação."},
        {test::kCupomAnonimo, "E", 9, "  ", "Atenção! Informe o motivo da Contingência para prosseguir! "},
    };
    // Taken before the refusals. A send may move the emission date to the present, so an unchanged
    // value shows that the check comes before that write.
    const QString antes = cupom(QStringLiteral("TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY HH24:MI')"), test::kCupomAnonimo);
    for (const Caso& c : casos) {
        edoc::TFormaEmissao forma;
        forma.codigo = c.codigo;
        forma.descricao = c.codigo == 1 ? QStringLiteral("Normal") : QStringLiteral("OFFLINE");
        forma.MotivoContingencia = QString::fromUtf8(c.motivo);
        UiScript script;
        script.ExpectMessage(QString::fromUtf8(c.aviso), mrOk);
        if (QLatin1String(c.modo) == QLatin1String("E")) {
            EXPECT_FALSE(form->visaoCupom->EnviarNFCe(c.cupom, fita, forma, edoc::teNFCE));
        } else {
            // The check takes the situation from an open query, so this one reads it over the
            // sales point's connection. Coupon 1001 is in typing, the situation a resolve must
            // turn down.
            auto q = std::make_unique<TQuery>(nullptr);
            q->SetDatabaseName(QStringLiteral("DBXConnection"));
            q->SQL().SetText(QStringLiteral("SELECT SITUACAO FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = 1001"));
            q->Open();
            EXPECT_FALSE(form->visaoCupom->validarSituacaoEnvioNFCe(q.get(), QStringLiteral("R"), forma));
        }
        EXPECT_EQ(script.Pending(), 0);
    }
    // Zero includes the mode request, which is the first one a permitted send makes.
    EXPECT_EQ(manager.RequestCount(), 0);
    EXPECT_EQ(cupom(QStringLiteral("TIPO_EMISSAO_NFCE"), test::kCupomAnonimo), QStringLiteral("1")) << "the contingency form was not recorded";
    EXPECT_EQ(cupom(QStringLiteral("TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY HH24:MI')"), test::kCupomAnonimo), antes);
}

// The same coupon goes out three times with different keys and forms. The manager is told to
// ignore its mode only when a key made offline is sent in the normal form.
TEST_F(CupomEnvio, AnOfflineKeySentAgainInAnotherFormAsksTheManagerToTakeItAsItIs)
{
    const QByteArray chave9 = "52260147382916000117650010000041011410100010";
    // The keys differ in their 35th digit, the emission form, and in the check digit: ...000004101
    // is followed by 9 in the first two and by 1 in the last. A 9 sent as 1 needs the extra line;
    // 9 sent as 9 and 1 sent as 1 agree already.
    const std::tuple<const char*, qint16, bool> casos[] = {
        {"52260147382916000117650010000041019410100015", 1, true},
        {"52260147382916000117650010000041019410100015", 9, false},
        {"52260147382916000117650010000041011410100010", 1, false},
    };
    Q_UNUSED(chave9);
    for (const auto& [chave, codigo, ignora] : casos) {
        // The round before left the coupon in processing, which a send refuses, so it is put back
        // to typing together with the key under test.
        run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'D', CHAVE_ACESSO = '%1' WHERE ID_CUPOM = 1001").arg(QLatin1String(chave)));
        // preparaPDV overwrites the form pointer and TearDown frees just the last one, so the old
        // form has to go first.
        if (form)
            form->Free();
        preparaPDV();
        const int antes = manager.RequestCount();
        manager.Reply(200, "[Config]\r\nNumeroAutomatico=0\r\n", "text/plain");
        manager.Reply(200, "OK|Lote recebido", "text/plain");
        // Received but not yet judged: neither authorised nor unknown, so the coupon must stay in
        // processing.
        manager.Reply(200, linhaConsulta(chave, "105", "Lote em processamento", "RECEBIDA"), "text/plain");
        edoc::TFormaEmissao forma;
        forma.codigo = codigo;
        forma.descricao = codigo == 1 ? QStringLiteral("Normal") : QStringLiteral("OFFLINE");
        forma.MotivoContingencia = QStringLiteral("Queda do link");
        const bool resultado = form->visaoCupom->EnviarNFCe(test::kCupomAnonimo, fita, forma, edoc::teNFCE);
        // The request after the mode query is the send. value() gives an empty request if it was
        // not made, so the checks fail instead of reading past the end.
        const QString envio = decodificado(manager.Requests().value(antes + 1).body);
        EXPECT_EQ(envio.endsWith(QStringLiteral("\r\nignorarmodo=true")), ignora) << chave << " " << codigo;
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomAnonimo), QStringLiteral("P")) << "still on its way";
        // With the same pending answer, form 1 returns false and form 9 true.
        EXPECT_EQ(resultado, codigo != 1) << "a contingency send counts as done";
        EXPECT_EQ(cupom(QStringLiteral("TIPO_EMISSAO_NFCE"), test::kCupomAnonimo), QString::number(codigo));
    }
}

// The first NF-e number is not fixed, so the second is compared with it. The NFC-e number must be
// exactly 1: its sequence is fresh and two NF-e draws must not have moved it.
TEST_F(CupomEnvio, TheBatchNumbersOfBothKindsComeFromTheirSequences)
{
    preparaPDV();
    const double a = form->visaoCupom->GerarNFCeNumeroLote(edoc::TeNFE);
    const double b = form->visaoCupom->GerarNFCeNumeroLote(edoc::TeNFE);
    const double c = form->visaoCupom->GerarNFCeNumeroLote(edoc::teNFCE);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, 1);
}

// Three coupons get the same call. The one in typing takes the server's present time, the one
// moved to December keeps its date, and so does the authorised one.
TEST_F(CupomEnvio, ACouponOfLastMonthKeepsItsEmissionDate)
{
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET DATA_EMISSAO = TO_DATE('20/12/2025 18:00', 'DD/MM/YYYY HH24:MI') WHERE ID_CUPOM = 1002"));
    preparaPDV();
    form->visaoCupom->atualizarDataEmissaoNFCe(test::kCupomAnonimo);
    form->visaoCupom->atualizarDataEmissaoNFCe(test::kCupomCpf);
    form->visaoCupom->atualizarDataEmissaoNFCe(test::kCupomAutorizado);
    // This is the fixed time the fixture gives the session, so the expected minute does not depend
    // on the day the test runs.
    EXPECT_EQ(cupom(QStringLiteral("TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY HH24:MI')"), test::kCupomAnonimo), QStringLiteral("15/01/2026 09:36"));
    EXPECT_EQ(cupom(QStringLiteral("TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY HH24:MI')"), test::kCupomCpf), QStringLiteral("20/12/2025 18:00"));
    EXPECT_EQ(cupom(QStringLiteral("TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY HH24:MI')"), test::kCupomAutorizado), QStringLiteral("14/01/2026 17:00"))
        << "an authorised coupon keeps its date";
}

// Even after the manager's exception the send asks for the coupon's state, hence the third answer.
// That consult comes back blank, so the coupon returns to typing and can be sent again.
TEST_F(CupomEnvio, AFailedSendIsOnTheTapeAndLeavesTheCouponToResolve)
{
    preparaPDV();
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=0\r\n", "text/plain");
    manager.Reply(200, "EXCEPTION|EspdManNFCeStandByException|O Manager está em modo stand-by", "text/plain");
    manager.Reply(200, linhaConsulta(kChave4101, "", "", ""), "text/plain");
    EXPECT_FALSE(form->visaoCupom->EnviarNFCe(test::kCupomAnonimo, fita, edoc::TFormaEmissao(), edoc::teNFCE));
    EXPECT_TRUE(form->visaoCupom->exceptionStandBy);
    // The answer's class and text, split at the bars, are joined by a space on the tape.
    EXPECT_TRUE(linhasFita().contains(QStringLiteral("      EspdManNFCeStandByException O Manager está em modo stand-by")));
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomAnonimo), QStringLiteral("D")) << "the manager did not know it";
    // The manager numbering NFC-e by itself refuses the send before anything is drawn.
    manager.Reply(200, "[Config]\r\nNumeroAutomatico=1\r\n", "text/plain");
    // The checks above do not stop the test when they fail, so typing is set again to let the
    // second refusal come from the automatic numbering alone.
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = 1001"));
    EXPECT_FALSE(form->visaoCupom->EnviarNFCe(test::kCupomAnonimo, fita, edoc::TFormaEmissao(), edoc::teNFCE));
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomAnonimo), QStringLiteral("D"));
    EXPECT_TRUE(linhasFita().join(QLatin1Char('\n')).contains(QStringLiteral("Atenção! Operação não permitida!")));
}

// The manager's word outweighs the row: authorised gives A and cancelled gives C, whatever stood
// before. For a coupon it does not know, the row decides between setting it to B and sending it
// again.
TEST_F(CupomEnvio, TheReconciliationFollowsTheManagersState)
{
    struct Caso {
        const char* nome;
        const char* situacaoAntes;
        const char* ignorado;
        // One answer for each expected request, so the size of the list is also the request count
        // checked at the end of a case.
        QList<QByteArray> respostas;
        bool resultado;
        const char* situacaoDepois;
    };
    const QByteArray chave = test::kChaveProcessando.toLatin1();
    const Caso casos[] = {
        {"autorizada no manager", "P", "S", {linhaConsulta(chave, "100", "Autorizado", "AUTORIZADA", "152260000999001", "14/01/2026 16:01:02")}, true, "A"},
        {"cancelada no manager", "A", "S",
         {linhaConsulta(chave, "135", "Cancelamento homologado", "CANCELADA", "152260000999001", "", "135260000000001")}, false, "C"},
        {"desconhecida e anulada", "I", "N", {linhaConsulta(chave, "", "", "")}, false, "B"},
        {"desconhecida: enviada de novo", "P", "S",
         {linhaConsulta(chave, "", "", ""), "[Config]\r\nNumeroAutomatico=0\r\n", "OK|Lote recebido",
          linhaConsulta(chave, "100", "Autorizado", "AUTORIZADA", "152260000999002", "15/01/2026 09:40:00")},
         true, "A"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = '%1', SITUACAO_CUPOM_IGNORADO = '%2' WHERE ID_CUPOM = 1004")
                .arg(QLatin1String(c.situacaoAntes), QLatin1String(c.ignorado)));
        // A new service for each case starts with no requests and no answers left over. Its port
        // must be in the parameters before the form is prepared, so that the form talks to this
        // one.
        test::FakeService servico;
        run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET EDOC_PORTA = '%1'").arg(servico.Port()));
        if (form)
            form->Free();
        preparaPDV();
        for (const QByteArray& r : c.respostas)
            servico.Reply(200, r, "text/plain");
        EXPECT_EQ(form->visaoCupom->ReenviarNFCe(test::kCupomProcessando, fita, edoc::TFormaEmissao(), QStringLiteral("CAIXA01"), edoc::teNFCE, 0), c.resultado);
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomProcessando), QLatin1String(c.situacaoDepois));
        EXPECT_EQ(servico.RequestCount(), c.respostas.size());
    }
    // Ends in 002, the protocol of the second consult in the last case, so the resend replaced the
    // 999001 of the earlier cases.
    EXPECT_EQ(cupom(QStringLiteral("NUMERO_PROTOCOLO"), test::kCupomProcessando), QStringLiteral("152260000999002"));
}

// A coupon the till had ignored and the manager never got is set not transmitted (B) on the sales
// point's connection; when that row is held by another session the write says what it was doing.
TEST_F(CupomEnvio, AnIgnoredCouponTheManagerDoesNotKnowIsSetNotTransmittedOrTheFailureSaysSo)
{
    // The consult's blank answer, the same in both cases; what differs is whether the row can be
    // written.
    const QByteArray desconhecida = linhaConsulta(test::kChaveProcessando.toLatin1(), "", "", "");
    struct Caso {
        const char* nome;
        bool linhaPresa;
        const char* situacaoDepois;
        const char* erro;
    };
    const Caso casos[] = {
        {"free row", false, "B", nullptr},
        {"row held by the module's session", true, "I", "Problemas ao setar a situação da NFCe para Não Transmitido\r"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'I', SITUACAO_CUPOM_IGNORADO = 'N' WHERE ID_CUPOM = 1004"));
        if (form)
            form->Free();
        preparaPDV();
        manager.Reply(200, desconhecida, "text/plain");
        // The update is left uncommitted, so the module's session holds the row's lock while the
        // form writes over the other connection.
        if (c.linhaPresa)
            session->execute(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'I' WHERE ID_CUPOM = 1004"));
        // Stays empty when nothing is thrown. In the held case that makes the checks below fail,
        // so a missing exception does not go unnoticed.
        QString erro;
        try {
            EXPECT_FALSE(form->visaoCupom->ReenviarNFCe(test::kCupomProcessando, fita, edoc::TFormaEmissao(), QStringLiteral("CAIXA01"), edoc::teNFCE, 0));
        } catch (const Exception& e) {
            erro = e.Message();
        }
        // Releases the lock without changing the row, so that the situation read next is the one
        // the failed write left.
        if (c.linhaPresa)
            session->rollback();
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomProcessando), QLatin1String(c.situacaoDepois));
        if (c.erro) {
            EXPECT_TRUE(erro.startsWith(QString::fromUtf8(c.erro))) << erro.toStdString();
            // ORA-00054 is Oracle's error for a busy row requested without waiting: the sales
            // point gets an answer at once instead of hanging on the other session.
            EXPECT_TRUE(erro.contains(QStringLiteral("ORA-00054"))) << erro.toStdString();
        } else {
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
            EXPECT_TRUE(linhasFita().join(QLatin1Char('\n')).contains(QStringLiteral("Documento Não encontrado. Cupom foi ANULADA")));
        }
    }
}

} // namespace edoc_cupom_envio_test
