// The manager form as a sales point prepares it: the parameters it checks, the identity header,
// the tape and its copy in the coupon; the NFC-e service status, the mode change at the manager,
// the contingency reasons and the emission type carried to the company's sales points.
#include "cupom_fixture.h"

#include "platform/net/http.h"

#include <QLocale>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cupom_configuracao_test {

// Tests the set-up of the sales point's connection and the services around it. Nearly all of them
// begin with preparaPDV, and a change made to the parameters later counts only after
// setarParametrosEDocNFCe is called again.
class CupomConfiguracao : public test::CupomFixture {};

TEST_F(CupomConfiguracao, EachMissingParameterIsNamedAndAMissingRowChangesNothing)
{
    // Each column is paired with the message that names it, so a check that reads the wrong column
    // shows up as the wrong text.
    const std::pair<const char*, const char*> casos[] = {
        {"EDOC_HOST", "Atenção! Host não configurado!"},       {"EDOC_PORTA", "Atenção! Porta não configurada!"},
        {"EDOC_GRUPO", "Atenção! Grupo não configurado!"},     {"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
        {"EDOC_SENHA", "Atenção! Senha não configurada!"},     {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"},
    };
    preparaPDV();
    // Kept to compare with after the call for a company that has no parameters.
    const QString base = form->ServerURL;
    for (const auto& [coluna, aviso] : casos) {
        // Two blanks instead of null: a value made of blanks must count as missing.
        run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET %1 = '  ' WHERE CODIGO_EMPRESA = 1").arg(QLatin1String(coluna)));
        try {
            form->visaoCupom->setarParametrosEDocNFCe(1, edoc::tcDBE, 1, edoc::oePDV);
            ADD_FAILURE() << coluna;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(aviso));
        }
        // All six columns are put back after each case. Otherwise the next case would have two
        // blank columns and could get the message of the earlier one.
        run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = '%1', EDOC_GRUPO = 'acougue',"
                           " EDOC_USUARIO = 'pdv', EDOC_SENHA = 'x', EDOC_DELIMITADOR = '|'")
                .arg(manager.Port()));
    }
    // Company 7 has no parameters row. The call must return without raising and without taking
    // over any argument, which is why it passes an origin different from the one in force.
    form->visaoCupom->setarParametrosEDocNFCe(7, edoc::tcDBE, 0, edoc::oeThreadEnvio);
    EXPECT_EQ(form->ServerURL, base);
    EXPECT_EQ(form->visaoCupom->fOrigemEnvioNota, edoc::oePDV) << "a company without parameters keeps the earlier set-up";
}

TEST_F(CupomConfiguracao, TheIdentityHeaderCarriesTheCompanyAndNeverThePasswordInTheClear)
{
    preparaPDV(edoc::oeGerenciadoreDOC);
    EXPECT_EQ(form->ServerURL, QStringLiteral("http://127.0.0.1:%1").arg(manager.Port()));
    EXPECT_EQ(form->delimitador, QStringLiteral("|"));
    EXPECT_EQ(form->visaoCupom->fOrigemEnvioNota, edoc::oeGerenciadoreDOC);
    EXPECT_EQ(form->visaoCupom->FtipoConexao, edoc::tcDBE);
    // The answer does not matter here. The call is made so that a request goes out and its header
    // can be read.
    manager.Reply(200, "OK", "text/plain");
    form->visaoCupom->verificarManagerAtivoNFCe();
    ASSERT_EQ(manager.RequestCount(), 1);
    EXPECT_EQ(QString::fromUtf8(manager.Requests()[0].Header("Cookie")), QString::fromUtf8("ManagerAPIWeb=cnpj=47382916000117&grupo=acougue&usuario=pdv;"));
    // The password is looked for by its opening characters, since the connection is plain HTTP.
    EXPECT_FALSE(manager.Requests()[0].Header("Cookie").contains("s3nh"));
    // On the module's connection the company's NF-e parameters stand.
    form->visaoCupom->setarParametrosEDocNFCe(1, edoc::tcBDE, 0, edoc::oeThreadEnvio);
    EXPECT_EQ(form->visaoCupom->FtipoConexao, edoc::tcBDE);
    // Read from the client itself, as no request is made on this connection.
    EXPECT_EQ(test::texto(form->IdHTTP1->CustomHeaders().first().second),
              QStringLiteral("ManagerAPIWeb=cnpj=47382916000117&grupo=trindade&usuario=fiscal;"));
    // Over TLS the password goes, encoded.
    test::FakeService tls(test::FakeService::Transport::Https);
    // The client needs the fake server's own certificate authority, so the variable is set before
    // the first TLS request.
    qputenv("KORVEL_HTTP_CA_FILE", tls.CaFile().toUtf8());
    run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET EDOC_HOST = 'https://127.0.0.1', EDOC_PORTA = '%1'").arg(tls.Port()));
    form->visaoCupom->setarParametrosEDocNFCe(1, edoc::tcDBE, 1, edoc::oePDV);
    tls.Reply(200, "OK", "text/plain");
    form->visaoCupom->verificarManagerAtivoNFCe();
    EXPECT_EQ(tls.RequestCount(), 1);
    // (The fake server hands the header over decoded: the client's own line is read.)
    ASSERT_EQ(form->IdHTTP1->CustomHeaders().size(), 1);
    // In the encoded password '&' becomes %26 and '=' becomes %3D. Left as they are, they would
    // read as separators between the header's own fields.
    EXPECT_EQ(test::texto(form->IdHTTP1->CustomHeaders().first().second),
              QStringLiteral("ManagerAPIWeb=cnpj=47382916000117&grupo=acougue&usuario=pdv&senha=s3nh@%26x%3D1;"));
}

TEST_F(CupomConfiguracao, TheTapeAndItsCopyInTheCouponFollowWhoRunsTheOperation)
{
    preparaPDV(edoc::oePDV);
    // At the sales point every line stores the tape as it was before that line.
    form->visaoCupom->RegistrarLogNFCe(QStringLiteral("primeira"), fita, test::kCupomAnonimo);
    EXPECT_FALSE(cupom(QStringLiteral("LOG_OPERACAO_VENDA"), test::kCupomAnonimo).contains(QStringLiteral("primeira")));
    form->visaoCupom->RegistrarLogNFCe(QStringLiteral("segunda"), fita, test::kCupomAnonimo);
    // Kept because the later steps compare with it: it holds "primeira" but not "segunda".
    const QString guardado = cupom(QStringLiteral("LOG_OPERACAO_VENDA"), test::kCupomAnonimo);
    EXPECT_TRUE(guardado.contains(QStringLiteral("primeira")));
    EXPECT_FALSE(guardado.contains(QStringLiteral("segunda")));
    // The tape itself has both lines, each with the three blanks that are put before the text.
    EXPECT_EQ(linhasFita(), (QStringList{QStringLiteral("   primeira"), QStringLiteral("   segunda")}));
    // Without a tape the text goes to the send log.
    form->visaoCupom->RegistrarLogNFCe(QStringLiteral("enviado pela retaguarda"), nullptr, test::kCupomAnonimo);
    EXPECT_EQ(cupom(QStringLiteral("LOG_OPERACAO_ENVIO"), test::kCupomAnonimo), QStringLiteral("enviado pela retaguarda"));
    // Neither a tape nor a coupon: nothing.
    form->visaoCupom->RegistrarLogNFCe(QStringLiteral("nada"), nullptr, 0);

    // From the manager screen ordinary lines stay on the tape; "Gravar" adds the tape to what the
    // sales point stored.
    form->visaoCupom->setarParametrosEDocNFCe(1, edoc::tcDBE, 1, edoc::oeGerenciadoreDOC);
    // A second, empty tape plays the manager screen's own, so its lines can be told from those of
    // the sales point.
    ui::TRichEdit outra(nullptr);
    form->visaoCupom->RegistrarLogNFCe(QStringLiteral("linha do gerenciador"), &outra, test::kCupomAnonimo);
    EXPECT_EQ(cupom(QStringLiteral("LOG_OPERACAO_VENDA"), test::kCupomAnonimo), guardado);
    // "Gravar" is an order and not a text: it stores the tape and adds no line to it.
    form->visaoCupom->RegistrarLogNFCe(QStringLiteral("Gravar"), &outra, test::kCupomAnonimo);
    EXPECT_EQ(outra.toPlainText(), QStringLiteral("   linha do gerenciador")) << "Gravar is no line";
    // The column holds HTML, so it is loaded into a document and compared as plain text. The new
    // tape must follow the stored one inside a single document, without "segunda", which had never
    // been stored.
    QTextDocument junto;
    junto.setHtml(cupom(QStringLiteral("LOG_OPERACAO_VENDA"), test::kCupomAnonimo));
    EXPECT_EQ(junto.toPlainText(), QStringLiteral("   primeira\n   linha do gerenciador"));
}

TEST_F(CupomConfiguracao, TheTapesLinesLookAsTheSalesPointShowsThem)
{
    preparaPDV();
    // Forty dashes, the same rule that ResolverNFCe draws before and after its own lines.
    const QString sep = QString(40, QLatin1Char('-'));
    // Three answers are queued because resolving takes three requests: the query finds 105, still
    // in process, then comes the resolve order, then a second query that finds 100, authorised.
    manager.Reply(200, "152260000999001|" + test::kChaveProcessando.toLatin1() + "|105|Lote em processamento|RECEBIDA|N|||||||", "text/plain");
    manager.Reply(200, "OK|Documento resolvido", "text/plain");
    manager.Reply(200, "152260000999001|" + test::kChaveProcessando.toLatin1() + "|100|Autorizado o uso da NFC-e|AUTORIZADA|N|||14/01/2026 16:01:02|4104|1|",
                  "text/plain");
    form->visaoCupom->ResolverNFCe(test::kCupomProcessando, test::kChaveProcessando, fita, edoc::teNFCE);
    // corFita sets the colour and weight of the text that follows, so it is called before the line
    // it is meant for.
    edoc::TVisaoCupom::corFita(fita, QColor(0, 128, 0), true);
    // This text brings three blanks of its own, which together with the tape's three make the six
    // expected below. Coupon 0 keeps the line out of the database.
    form->visaoCupom->RegistrarLogNFCe(QStringLiteral("   Autorizado o uso da NFCe"), fita, 0);
    edoc::TVisaoCupom::corFita(fita, QColor(Qt::red), true);
    form->visaoCupom->RegistrarLogNFCe(QStringLiteral("   Rejeição 539: Duplicidade de NF-e com diferença na chave de acesso"), fita, 0);
    edoc::TVisaoCupom::corFita(fita, QColor(Qt::black), false);
    form->visaoCupom->RegistrarLogNFCe(sep, fita, 0);
    // The first five lines come from ResolverNFCe and the last three from the calls above.
    EXPECT_EQ(linhasFita(), (QStringList{QStringLiteral("   ") + sep, QStringLiteral("   Consultando a NFCe..."), QStringLiteral("   Resolvendo..."),
                                         QStringLiteral("   Autorizado o uso da NFCe"), QStringLiteral("   ") + sep,
                                         QStringLiteral("      Autorizado o uso da NFCe"),
                                         QStringLiteral("      Rejeição 539: Duplicidade de NF-e com diferença na chave de acesso"),
                                         QStringLiteral("   ") + sep}));
    // The success line is green and bold, the failure red and bold, the rest black.
    const QTextBlock verde = fita->document()->findBlockByNumber(5);
    EXPECT_EQ(verde.begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(verde.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(fita->document()->findBlockByNumber(6).begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_EQ(fita->document()->findBlockByNumber(7).begin().fragment().charFormat().fontWeight(), QFont::Normal);
    fita->show();
    screenshot(fita, QStringLiteral("cupom_fita.png"));
}

TEST_F(CupomConfiguracao, TheNFCeStatusIsReadByItsOwnRules)
{
    struct Caso {
        const char* resposta;
        const char* ambiente;
        // Number given for the mode's name: Normal is 0, FS and FSDA are 1, DPEC is 2 and SCAN is
        // 3. A name that is not recognised, such as EPEC here, falls back to 0.
        int modo;
        const char* scan;
        const char* sefaz;
    };
    // In the first two cases the text is what remains after four characters: "107|Serviço em
    // Operação" gives "Serviço em Operação", while "107 - Em operação" gives "- Em operação" with
    // its dash. The second case has NORMAL twice, and the last one counts.
    const Caso casos[] = {
        {"AMBIENTE=Homologação|MODOATUAL=Normal|NORMAL=107|Serviço em Operação|[Estatística]", "Homologação", 0, "", "Serviço em Operação"},
        {"AMBIENTE=Produção|MODOATUAL=FS|NORMAL=1 - |SCAN=0 - Inativo|NORMAL=107 - Em operação|[Estatística]", "Produção", 1,
         "Inativo", "- Em operação"},
        {"AMBIENTE=Produção|MODOATUAL=FSDA|NORMAL=", "Produção", 1, "", ""},
        {"AMBIENTE=Produção|MODOATUAL=DPEC|NORMAL=", "Produção", 2, "", ""},
        {"AMBIENTE=Produção|MODOATUAL=SCAN|NORMAL=", "Produção", 3, "", ""},
        {"AMBIENTE=Produção|MODOATUAL=EPEC|NORMAL=", "Produção", 0, "", ""},
        // Without its key the environment loses the reply's first 8 characters.
        {"Produção: ativo MODOATUAL=Normal|NORMAL=", ": ativo", 0, "", ""},
    };
    for (const Caso& c : casos) {
        // A static call that needs neither the form nor the manager, hence no preparaPDV in this
        // test.
        const edoc::TStatusNFCe s = edoc::TVisaoCupom::ValidarStatusNFCe(QString::fromUtf8(c.resposta));
        EXPECT_EQ(s.Ambiente, QString::fromUtf8(c.ambiente)) << c.resposta;
        EXPECT_EQ(s.Modo, c.modo) << c.resposta;
        EXPECT_EQ(s.SitScan, QString::fromUtf8(c.scan)) << c.resposta;
        EXPECT_EQ(s.SitSefaz, QString::fromUtf8(c.sefaz)) << c.resposta;
    }
}

TEST_F(CupomConfiguracao, TheStatusRequestsWriteTheTapeAndAFailureIsRaised)
{
    preparaPDV();
    manager.Reply(200, "AMBIENTE=Produção|MODOATUAL=Normal|NORMAL=107 - Serviço em Operação|[Estatística]", "text/plain");
    const edoc::TStatusNFCe s = form->visaoCupom->ConsultarStatusNFCe(fita);
    EXPECT_EQ(s.Ambiente, QStringLiteral("Produção"));
    // The question is written at the first indent and the manager's raw answer one level deeper.
    EXPECT_EQ(linhasFita(), (QStringList{QStringLiteral("   Consultando Status do Serviço..."),
                                         QStringLiteral("      AMBIENTE=Produção|MODOATUAL=Normal|NORMAL=107 - Serviço em Operação|[Estatística]")}));
    manager.Reply(200, test::statusReply("1", "SVCAN", "-", "107 - Serviço em Operação"), "text/plain");
    // The NF-e status comes in another reply format and knows one more mode: SVCAN gives 4.
    EXPECT_EQ(form->visaoCupom->ConsultarStatusNFe(fita).Modo, 4);
    EXPECT_EQ(manager.Requests()[1].path, QStringLiteral("/ManagerAPIWeb/nfe/status"));
    manager.Reply(200, "EXCEPTION|EspdManNFeException|Serviço indisponível", "text/plain");
    try {
        form->visaoCupom->ConsultarStatusNFe(fita);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The reply's second and third fields are joined with a blank, and the word EXCEPTION is
        // dropped.
        EXPECT_EQ(e.Message(), QStringLiteral("EspdManNFeException Serviço indisponível"));
    }
    // Whether it answers, and its configured forms, passed on unread.
    manager.Reply(200, "EXCEPTION|EspdManNFCeStandByException|Em stand-by", "text/plain");
    // Here an exception reply is an answer to the question and not an error: the call returns
    // false and does not raise.
    EXPECT_FALSE(form->visaoCupom->verificarManagerAtivoNFCe());
    manager.Reply(200, "Normal", "text/plain");
    EXPECT_TRUE(form->visaoCupom->verificarManagerAtivoNFCe());
    // Both answers are queued together and are used in the order of the two calls below.
    manager.Reply(200, "FormaEmissao=1;Contingencia=9", "text/plain");
    manager.Reply(200, "FormaEmissao=1", "text/plain");
    EXPECT_EQ(form->visaoCupom->ConsultaFormaEmissaoNFCE(), QStringLiteral("FormaEmissao=1;Contingencia=9"));
    EXPECT_EQ(form->visaoCupom->ConsultaFormaEmissaoNFE(), QStringLiteral("FormaEmissao=1"));
    // Indexes 5 and 6 follow from the five requests made above: three for the status and two for
    // whether the manager answers.
    EXPECT_EQ(manager.Requests()[5].target, QStringLiteral("/ManagerAPIWeb/nfce/modo?GetConfig=1"));
    EXPECT_EQ(manager.Requests()[6].target, QStringLiteral("/ManagerAPIWeb/nfe/modo?GetConfig=1"));
}

TEST_F(CupomConfiguracao, TheModeChangeCountsOnlyWhenTheManagerAcceptsIt)
{
    preparaPDV();
    // One change of mode: the emission type asked for, the request it must produce, the manager's
    // answer, and the message shown when that answer is not an acceptance.
    struct Caso {
        const char* codigo;
        const char* alvo;
        QByteArray resposta;
        bool aceito;
        // Null when the change is accepted, as no message is then expected.
        const char* caixa;
    };
    // The type is not always sent as it is: 1 stays 1, 5 goes as FSDA and 9 goes as 10. Type 7 has
    // no mode, so the parameter goes empty. An empty answer counts as a refusal, with a sentence
    // in place of the reply.
    const Caso casos[] = {
        {"1", "/ManagerAPIWeb/nfce/modo?modo=1", "OK|Modo alterado para Normal", true, nullptr},
        {"5", "/ManagerAPIWeb/nfce/modo?modo=FSDA", "OK|Modo alterado para FSDA", true, nullptr},
        {"9", "/ManagerAPIWeb/nfce/modo?modo=10", "ERRO|Contingência offline não habilitada", false,
         "Problemas ao alterar Modo!\rO Manager eDoc não confirmou a alteração do modo: ERRO|Contingência offline não habilitada"},
        {"9", "/ManagerAPIWeb/nfce/modo?modo=10", "EXCEPTION|EspdManNFCeModoException|Modo inválido", false,
         "Problemas ao alterar Modo!\rO Manager eDoc não confirmou a alteração do modo: EXCEPTION|EspdManNFCeModoException|Modo inválido"},
        {"7", "/ManagerAPIWeb/nfce/modo?modo=", "", false, "Problemas ao alterar Modo!\rO Manager eDoc não confirmou a alteração do modo: O Manager eDoc não enviou resposta."},
    };
    for (const Caso& c : casos) {
        // The count before the call is also the index of the request the call is about to make.
        const int antes = manager.RequestCount();
        manager.Reply(200, c.resposta, "text/plain");
        UiScript script;
        if (c.caixa)
            script.ExpectMessage(QString::fromUtf8(c.caixa), mrOk);
        EXPECT_EQ(form->visaoCupom->SetarModoManagerNFCe(QLatin1String(c.codigo)), c.aceito) << c.codigo;
        EXPECT_EQ(script.Pending(), 0) << c.codigo;
        EXPECT_EQ(manager.Requests().value(antes).target, QLatin1String(c.alvo));
    }
    // A manager that cannot be reached is a failure shown, never raised.
    run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET EDOC_PORTA = '%1'").arg(test::RefusingPort()));
    // The new port is read only by the set-up, so it is called again after the update.
    form->visaoCupom->setarParametrosEDocNFCe(1, edoc::tcDBE, 1, edoc::oePDV);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Problemas ao alterar Modo!\r"), mrOk);
    EXPECT_FALSE(form->visaoCupom->SetarModoManagerNFCe(QStringLiteral("1")));
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(CupomConfiguracao, TheReasonsAreAddedTrimmedAndNoneIsChosen)
{
    preparaPDV();
    TComboBox combo(nullptr);
    combo.SetItems({QStringLiteral("Motivo já digitado")});
    // An item is chosen beforehand, so that the -1 at the end shows the choice being cleared and
    // not merely left as it was.
    combo.SetItemIndex(0);
    form->visaoCupom->CarregarMotivosContingenciaNFCe(&combo);
    // The reasons follow what the list already held, so calling it on a filled list adds to it and
    // does not start over.
    EXPECT_EQ(combo.Items(), (QStringList{QStringLiteral("Motivo já digitado"), QStringLiteral("Sem comunicação com a SEFAZ"),
                                          QStringLiteral("Queda do link de internet")}));
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST_F(CupomConfiguracao, TheEmissionTypeGoesToEveryActiveSalesPointWithItsDateAsADate)
{
    // A workstation whose dates read month first changes nothing.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    preparaPDV();
    // Day 4 and month 1 are both valid as a month, so a swap would pass unnoticed as 1 April
    // instead of raising an error.
    const TDateTime quando = EncodeDate(2026, 1, 4) + EncodeTime(9, 30, 0);
    form->visaoCupom->AtualizarTipoEmissaoPDVs(QStringLiteral("9"), edoc::tcDBE, 1, QStringLiteral("Queda do link de internet"), quando);
    // Sorted by sales point, so that the indexes used below always mean the same till.
    const auto linhas = Rows(QStringLiteral("SELECT SEQUENCIAL_PDV, TIPO_EMISSAO, TO_CHAR(CONTINGENCIA_DATA, 'DD/MM/YYYY HH24:MI:SS'),"
                                            " CONTINGENCIA_MOTIVO FROM KORVEL_PDV.PDV ORDER BY SEQUENCIAL_PDV"));
    ASSERT_EQ(linhas.size(), 4u);
    // Index 2 is left out because it is the retired till, checked on its own below.
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(linhas[i][1], QStringLiteral("9")) << i;
        EXPECT_EQ(linhas[i][2], QStringLiteral("04/01/2026 09:30:00")) << i;
        EXPECT_EQ(linhas[i][3], QStringLiteral("Queda do link de internet")) << i;
    }
    EXPECT_EQ(linhas[2][1], QStringLiteral("1")) << "a retired till keeps its type";
    // Back to normal on the module's connection: no date.
    form->visaoCupom->AtualizarTipoEmissaoPDVs(QStringLiteral("1"), edoc::tcBDE, 1, QString(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_PDV.PDV WHERE CONTINGENCIA_DATA IS NOT NULL")), QStringLiteral("0"));
    // Four counts the retired till too: it never left type 1.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_PDV.PDV WHERE TIPO_EMISSAO = '1'")), QStringLiteral("4"));
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::c());
}

TEST_F(CupomConfiguracao, TheChangeIsLoggedForEveryOnlineSalesPointEachRowWithItsOwnNumber)
{
    // Till 2 gets a contingency date while till 1 has none, so that both sources of the logged
    // date are seen.
    run(QStringLiteral("UPDATE KORVEL_PDV.PDV SET CONTINGENCIA_DATA = TO_DATE('04/01/2026 09:30', 'DD/MM/YYYY HH24:MI') WHERE SEQUENCIAL_PDV = 2"));
    preparaPDV();
    // Long enough to pass the limit once a prefix is put before it, yet short enough to fit by
    // itself.
    const QString longo = QString(250, QLatin1Char('x'));
    form->visaoCupom->InserirLogTipoEmissao(1, 9, 42, 1, longo, QStringLiteral("CAIXA01"), QStringLiteral("OFFLINE"), edoc::tcDBE);
    form->visaoCupom->InserirLogTipoEmissao(2, 1, 42, 1, QStringLiteral("Link de volta"), QStringLiteral("CAIXA02"), QStringLiteral(""), edoc::tcBDE);
    const auto linhas = Rows(QStringLiteral("SELECT ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI'), MOTIVO, TIPO_EMISSAO,"
                                            " USUARIO, ID_USUARIO, CONTINGENCIA_FORMA FROM KORVEL_PDV.PDV_LOG_TIPO_EMISSAO"
                                            " ORDER BY ID_PDV_LOG_TIPO_EMISSAO"));
    // Two calls with two online tills each make four rows.
    ASSERT_EQ(linhas.size(), 4u) << "the two online tills each time; the offline and the retired ones never";
    QSet<QString> ids;
    for (const auto& l : linhas)
        ids.insert(l[0]);
    EXPECT_EQ(ids.size(), 4) << "each row its own number";
    EXPECT_EQ(linhas[0][1], QStringLiteral("1"));
    EXPECT_EQ(linhas[0][3], longo) << "the till that changed gets the reason as typed";
    // Till 1 has no contingency date, so its row takes the database's current time, compared to
    // the minute.
    EXPECT_EQ(linhas[0][2], valor(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI') FROM DUAL")));
    EXPECT_EQ(linhas[1][1], QStringLiteral("2"));
    // Till 2 has one, and its row takes that date and not the time of logging.
    EXPECT_EQ(linhas[1][2], QStringLiteral("04/01/2026 09:30"));
    // The prefix has 43 characters, so with the 250 of the reason it makes 293. It is cut to 256,
    // which leaves 213 of the reason.
    EXPECT_EQ(linhas[1][3], (QStringLiteral("Tipo Emissão Alterado pelo PDV:  1 Motivo: ") + longo).left(256));
    EXPECT_EQ(linhas[1][4], QStringLiteral("9"));
    EXPECT_EQ(linhas[1][5], QStringLiteral("CAIXA01"));
    EXPECT_EQ(linhas[1][6], QStringLiteral("42"));
    EXPECT_EQ(linhas[1][7], QStringLiteral("OFFLINE"));
    // In the second call the change came from till 2, so now till 1 has the prefixed text and till
    // 2, in the next row, the plain reason.
    EXPECT_EQ(linhas[2][3], QStringLiteral("Tipo Emissão Alterado pelo PDV:  2 Motivo: Link de volta"));
    EXPECT_EQ(linhas[3][3], QStringLiteral("Link de volta"));
}

TEST_F(CupomConfiguracao, TheCDataWrapperIsTakenOffAndTheDocumentsOwnSectionsStay)
{
    // The QR code has a CDATA section of its own inside the document, and it must survive the
    // removal of the outer one.
    const QString xml = QStringLiteral("<nfeProc><NFe><infNFeSupl><qrCode><![CDATA[https://nfe.sefaz.go.gov.br/?p=5226]]></qrCode>"
                                       "</infNFeSupl></NFe></nfeProc>");
    // The wrapper is recognised in either case, and a literal \linedelimiter before its end goes
    // with it. Text that does not begin with the wrapper comes back whole, even when it contains
    // "]]>".
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("<![CDATA[") + xml + QStringLiteral("]]>"), xml},
        {QStringLiteral("<![cdata[") + xml + QStringLiteral("\\linedelimiter]]>"), xml},
        {xml, xml},
        {QStringLiteral("<a>]]></a>"), QStringLiteral("<a>]]></a>")},
    };
    for (const auto& [entrada, saida] : casos)
        EXPECT_EQ(edoc::TVisaoCupom::removerCDATA(entrada), saida) << entrada.toStdString();
    preparaPDV();
    // The wrapper is taken off on the way into XML_SEFAZ, while the reply line goes into
    // RETORNO_SEFAZ unchanged.
    form->visaoCupom->GravarXMLRetornoSefaz(casos[0].first, QStringLiteral("1|chave|100|ok"), test::kCupomAutorizado);
    EXPECT_EQ(cupom(QStringLiteral("XML_SEFAZ"), test::kCupomAutorizado), xml);
    EXPECT_EQ(cupom(QStringLiteral("RETORNO_SEFAZ"), test::kCupomAutorizado), QStringLiteral("1|chave|100|ok"));
}

TEST_F(CupomConfiguracao, SmallServicesOfTheSalesPointsConnection)
{
    preparaPDV();
    EXPECT_EQ(form->visaoCupom->retornaModeloCupom(test::kCupomNFe), QStringLiteral("55"));
    // A coupon that does not exist gives an empty model and no exception.
    EXPECT_EQ(form->visaoCupom->retornaModeloCupom(999), QString());
    EXPECT_EQ(form->visaoCupom->retornaDescricaoSituacaoNFCe(QStringLiteral("B")), QStringLiteral("Não Transmitida"));
    // Dates count in days, so 0.4 is 9.6 hours, or 09:36 on the fixture's day.
    EXPECT_DOUBLE_EQ(form->visaoCupom->fDataServidor(), test::kHoje + 0.4);
    // A lambda cannot capture the fixture's member by name, so the form is first copied to a local
    // pointer.
    edoc::TF_eDoc* f = form;
    const std::pair<std::function<void()>, const char*> escritas[] = {
        {[f] { f->visaoCupom->setarNFCeDenegada(test::kCupomAnonimo); }, "G"},
        {[f] { f->visaoCupom->setarNFCeDigitacao(test::kCupomAnonimo); }, "D"},
        {[f] { f->visaoCupom->setarNFCeProcessamento(test::kCupomAnonimo); }, "P"}};
    // The three writes run one after another on the same coupon, G, then D, then P, so each must
    // overwrite the state left by the one before.
    for (const auto& [escrita, estado] : escritas) {
        escrita();
        EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomAnonimo), QLatin1String(estado));
    }
}

} // namespace edoc_cupom_configuracao_test
