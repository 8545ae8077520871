// The other operations on an issued coupon against the fake manager: number disabling, printing
// by the till's print mode (a downloaded PDF taken only from the manager's host, and only when it
// is one), the buyer's e-mail, the XML recovery and the cancellation's refusals.
#include "cupom_fixture.h"

#include <QUrl>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cupom_operacoes_test {

// Runs the operations that follow an issued coupon and checks the exact request, the value
// returned or exception raised, and what is left in the row, on the tape or on disk. The manager's
// answers and the expected desktop actions are queued before each call, because the call consumes
// them on its way. Most tests use coupon 1005 and its key; cases run from tables, with a null
// pointer meaning that no exception or no desktop action is expected. Files are looked for in the
// temporary directory under names made from the key.
const QString kChave = QStringLiteral("52260147382916000117650010000041051410500050");
const QByteArray kPdf = "%PDF-1.7\n1 0 obj <<>> endobj\n%%EOF\n";

// Needs no service beyond the fixture's manager; it adds the decoding of a body and the address
// under which that manager offers the key's PDF.
class CupomOperacoes : public test::CupomFixture {
protected:
    static QString decodificado(const QByteArray& corpo)
    {
        QByteArray b = corpo;
        // Must precede the percent decoding, or a plus sign sent as %2B would come out as a space.
        b.replace('+', ' ');
        return QUrl::fromPercentEncoding(b);
    }
    // Built at each call from the running service, whose port changes from test to test.
    QString enderecoPdf() const { return manager.BaseUrl() + QStringLiteral("/ManagerAPIWeb/pdf/") + kChave + QStringLiteral(".pdf"); }
};

// A refusal can be raised or returned, as the caller chooses with mostrar. Success is recognised
// by code 102, and the manager's exception is raised with its text alone.
TEST_F(CupomOperacoes, NumberDisablingTakesCode102ForTheSuccessItIs)
{
    preparaPDV();
    struct Caso {
        QByteArray resposta;
        bool mostrar;
        const char* levanta;  // the raised text, or null
        const char* codigo;
    };
    // A normal answer is protocol, code and description; an exception puts its class where the
    // code stands. The rejection 241 appears twice, raised with mostrar true and returned with it
    // false. Where a case raises, its codigo is not compared, since the call does not return.
    const Caso casos[] = {
        {"152260000000991|102|Inutilização de número homologado", true, nullptr, "102"},
        {"|241|Rejeição: Um número da faixa já foi utilizado", true, "Rejeição: Um número da faixa já foi utilizado", "241"},
        {"|563|REJEICAO: Já existe pedido de inutilização com a mesma chave", true, "REJEICAO: Já existe pedido de inutilização com a mesma chave", "563"},
        {"EXCEPTION|EspdManInutilizacaoException|Certificado não encontrado", true, "Certificado não encontrado", "EspdManInutilizacaoException"},
        {"|241|Rejeição: Um número da faixa já foi utilizado", false, nullptr, "241"},
    };
    for (const Caso& c : casos) {
        manager.Reply(200, c.resposta, "text/plain");
        try {
            const edoc::TRetornoManager r =
                form->visaoCupom->InutilizarNFCe(QStringLiteral("1"), QStringLiteral("4090"), QStringLiteral("4095"), QStringLiteral("Falha na sequência do caixa"),
                                     c.mostrar, edoc::teNFCE);
            // Reached when nothing was raised, so a case that names a text fails here for want of
            // its exception.
            EXPECT_EQ(c.levanta, nullptr) << c.resposta.constData();
            EXPECT_EQ(r.codigoRetorno, QLatin1String(c.codigo));
            EXPECT_EQ(r.retorno_completo, QString::fromUtf8(c.resposta));
        } catch (const Exception& e) {
            // Stops with the message of an exception that no case foresaw, before the null text is
            // used for a comparison.
            ASSERT_NE(c.levanta, nullptr) << e.Message().toStdString();
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.levanta));
        }
    }
    const auto r = manager.Requests().first();
    EXPECT_EQ(r.path, QStringLiteral("/ManagerAPIWeb/nfce/inutiliza"));
    // The year goes with two digits, 26 for 2026, and the range 4090 to 4095 as given. Decoding
    // also brings back the accents, which travel as UTF-8 percent codes.
    EXPECT_EQ(decodificado(r.body), QStringLiteral("Ano=26&Serie=1&NFIni=4090&NFFin=4095&CNPJ=47382916000117&Justificativa=Falha na sequência do caixa"));
    // Called on the spot, so that the answer is queued first and the result can still be const.
    // The path checked below shows that the NF-e kind uses its own interface.
    const edoc::TRetornoManager ok = [&] {
        manager.Reply(200, "152260000000991|102|Inutilização de número homologado", "text/plain");
        return form->visaoCupom->InutilizarNFCe(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("x"), true, edoc::TeNFE);
    }();
    EXPECT_EQ(ok.protocolo, QStringLiteral("152260000000991"));
    EXPECT_EQ(ok.descricaoRetorno, QStringLiteral("Inutilização de número homologado"));
    EXPECT_EQ(manager.Requests().last().path, QStringLiteral("/ManagerAPIWeb/nfe/inutiliza"));
}

// The way a print goes depends on the till's mode, the kind of document and the type argument
// together, so each case sets the mode in the till's row and starts with a new form.
TEST_F(CupomOperacoes, EachPrintModeGoesItsOwnWay)
{
    struct Caso {
        const char* forma;
        const char* tipo;
        edoc::TTipoEnvioNFCe envio;
        QStringList alvos;
        const char* shell;  // the verb the file is handed to the desktop with, or null
    };
    // Compared as sent, where two encodings meet in one query: the printer's name has plus signs
    // for spaces and the free text has %20.
    const QString segunda = QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + kChave
                            + QStringLiteral("&Url=0&ModoImpressao=impressora&Impressora=EPSON+TM-T20+Caixa+1&quantidade=1&TextoLivre=SEGUNDA%20VIA");
    const QString pdf = QStringLiteral("/ManagerAPIWeb/pdf/") + kChave + QStringLiteral(".pdf");
    const Caso casos[] = {
        {"E", "R", edoc::teNFCE, {segunda}, nullptr},
        {"E", "I", edoc::teNFCE, {}, nullptr},
        {"L", "I", edoc::teNFCE, {QStringLiteral("/ManagerAPIWeb/nfce/imprime?chavenota=") + kChave + QStringLiteral("&url=1"), pdf}, "print"},
        {"L", "R", edoc::teNFCE,
         {QStringLiteral("/ManagerAPIWeb/nfce/imprime?chavenota=") + kChave + QStringLiteral("&url=1&TextoLivre=SEGUNDA%20VIA"), pdf}, "print"},
        {"P", "R", edoc::teNFCE, {QStringLiteral("/ManagerAPIWeb/printmanager")}, nullptr},
        {"P", "I", edoc::teNFCE, {}, nullptr},
        {"E", "I", edoc::TeNFE, {QStringLiteral("/ManagerAPIWeb/nfe/imprime?chavenota=") + kChave + QStringLiteral("&url=1&ModoImpressao=PDF"), pdf},
         "open"},
    };
    for (const Caso& c : casos) {
        run(QStringLiteral("UPDATE KORVEL_PDV.PDV SET FORMA_IMPRESSAO = '%1' WHERE SEQUENCIAL_PDV = 1").arg(QLatin1String(c.forma)));
        if (form)
            form->Free();
        preparaPDV();
        const int antes = manager.RequestCount();
        // A desktop verb implies a download, and so two answers: the address as text, then the
        // file.
        const bool baixa = c.shell != nullptr;
        // Where no request is expected nothing is queued; an answer left lying would be taken by
        // the next case's request.
        if (!c.alvos.isEmpty())
            manager.Reply(200, baixa ? enderecoPdf().toUtf8() : QByteArray("OK|Impresso"), "text/plain");
        if (baixa)
            manager.Reply(200, kPdf, "application/pdf");
        UiScript script;
        if (baixa)
            script.ExpectShell(QLatin1String(c.shell));
        const QString r = form->visaoCupom->ImprimirNFe_NFCeManagerEdoc(QStringLiteral("1005"), kChave, c.envio, QLatin1String(c.tipo));
        QStringList alvos;
        const auto pedidos = manager.Requests();
        for (int i = antes; i < pedidos.size(); ++i)
            alvos << pedidos[i].target;
        EXPECT_EQ(alvos, c.alvos) << c.forma << c.tipo;
        EXPECT_EQ(script.Pending(), 0) << c.forma << c.tipo;
        // The print manager's target carries no parameters, so its body is checked as well. The
        // manager's answer comes back to the caller unchanged.
        if (QLatin1String(c.forma) == QLatin1String("P") && QLatin1String(c.tipo) == QLatin1String("R")) {
            EXPECT_EQ(decodificado(pedidos.last().body),
                      QStringLiteral("chave=") + kChave + QStringLiteral("&Visao=TspdNFCe&sincronizadopm=0&cnpj=47382916000117&grupo=acougue"));
            EXPECT_EQ(r, QStringLiteral("OK|Impresso"));
        }
    }
    EXPECT_EQ(form->visaoCupom->ImprimirNFe_NFCeManagerEdoc(QString(), QString(), edoc::teNFCE, QStringLiteral("R")), QString()) << "no key, no print";
}

// The address in the manager's answer is judged before anything is fetched, and the content after
// the download but before a file is kept or printed. Each case checks the message, the number of
// requests and the files left behind.
TEST_F(CupomOperacoes, ADownloadedPrintComesOnlyFromTheManagersHostAndOnlyAsAPdf)
{
    run(QStringLiteral("UPDATE KORVEL_PDV.PDV SET FORMA_IMPRESSAO = 'L' WHERE SEQUENCIAL_PDV = 1"));
    preparaPDV();
    struct Caso {
        const char* nome;
        QByteArray endereco;
        QByteArray corpo;  // served at the address when it is the manager's
        bool impresso;
        const char* falha;
    };
    const QByteArray proprio = enderecoPdf().toUtf8();
    // The localhost case points at the very same service and port and is still refused, because
    // the host is compared as written, against 127.0.0.1. A bare path has no host and is taken on
    // the manager. The HTML page passes the address check and fails on its content.
    const Caso casos[] = {
        {"outro servidor", "http://impressao.exemplo.com/" + kChave.toLatin1() + ".pdf", "", false, "O endereço do PDF não pertence ao Manager eDoc: "},
        {"outro nome do mesmo servidor", "http://localhost:" + QByteArray::number(manager.Port()) + "/x.pdf", "", false,
         "O endereço do PDF não pertence ao Manager eDoc: "},
        {"arquivo local", "file:///etc/passwd", "", false, "O endereço do PDF não pertence ao Manager eDoc: "},
        {"página em vez de PDF", proprio, "<html><body>login</body></html>", false, "O arquivo recebido do Manager eDoc não é um PDF: "},
        {"caminho do próprio manager", "/ManagerAPIWeb/pdf/" + kChave.toLatin1() + ".pdf", kPdf, true, nullptr},
        {"PDF do manager", proprio, kPdf, true, nullptr},
    };
    // The print gets a name of its own: a link laid under the key's name is never written through.
    QDir temp = QDir::temp();
    const QString isca = temp.filePath(kChave + QStringLiteral(".pdf"));
    // The link's target is a file with known text. If the print were written under the key's plain
    // name, it would go through the link and replace that text.
    const QString vitima = QDir(test::freshTempDir(QStringLiteral("cupom_isca"))).filePath(QStringLiteral("vitima.txt"));
    {
        QFile v(vitima);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("intacta");
    }
    // A link left by an earlier run would make the creation below fail.
    QFile::remove(isca);
    ASSERT_TRUE(QFile::link(vitima, isca));
    // The dash in the pattern keeps the bait, named with the key alone, out of the list.
    auto impressos = [&] { return temp.entryList({kChave + QStringLiteral("-*.pdf")}, QDir::Files); };
    // Prints from earlier runs would spoil the exact count made after each case.
    for (const QString& velho : impressos())
        temp.remove(velho);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = manager.RequestCount();
        manager.Reply(200, c.endereco, "text/plain");
        // An empty corpo marks an address that must not be fetched: one request is then expected
        // instead of two.
        const bool doManager = !c.corpo.isEmpty();
        if (doManager)
            manager.Reply(200, c.corpo, c.impresso ? "application/pdf" : "text/html");
        UiScript script;
        if (c.impresso)
            script.ExpectShell(QStringLiteral("print"));
        try {
            form->visaoCupom->ImprimirNFe_NFCeManagerEdoc(QString(), kChave, edoc::teNFCE, QStringLiteral("I"));
            // Getting this far without an exception is right only for the cases that print.
            EXPECT_EQ(c.falha, nullptr);
        } catch (const Exception& e) {
            ASSERT_NE(c.falha, nullptr) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.falha))) << e.Message().toStdString();
        }
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(manager.RequestCount() - antes, doManager ? 2 : 1) << "nothing fetched from elsewhere";
        const QStringList feitos = impressos();
        EXPECT_EQ(feitos.size(), c.impresso ? 1 : 0) << feitos.join(' ').toStdString();
        // Removed after each case, so that the next one again counts from zero.
        for (const QString& feito : feitos)
            temp.remove(feito);
    }
    QFile v(vitima);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("intacta"));
    // Removes the link, not the file it points to.
    QFile::remove(isca);
}

// Three calls: blanks for an address end before any request, an exception from the manager is
// raised without a "sent" line, and an OK writes that line with both addresses as they were given.
TEST_F(CupomOperacoes, TheEmailIsReportedSentOnlyWhenTheManagerTookIt)
{
    preparaPDV();
    form->visaoCupom->EnviarEmailNFCe(test::kCupomAutorizado, QStringLiteral("  "), kChave, fita, edoc::teNFCE);
    EXPECT_EQ(manager.RequestCount(), 0) << "no address, no e-mail";
    manager.Reply(200, "EXCEPTION|EspdManEmailException|Servidor SMTP indisponível", "text/plain");
    // Raised to the caller, which makes the check on the tape below meaningful: the success line
    // must not have been written before the answer was read.
    EXPECT_THROW(form->visaoCupom->EnviarEmailNFCe(test::kCupomAutorizado, QStringLiteral("a@b.com"), kChave, fita, edoc::teNFCE), Exception);
    EXPECT_FALSE(linhasFita().join(QLatin1Char('\n')).contains(QStringLiteral("E-mail enviado para")));
    manager.Reply(200, "OK|E-mail enviado", "text/plain");
    form->visaoCupom->EnviarEmailNFCe(test::kCupomAutorizado, QStringLiteral("a@b.com;c@d.com"), kChave, fita, edoc::TeNFE);
    EXPECT_TRUE(linhasFita().contains(QStringLiteral("      E-mail enviado para: a@b.com;c@d.com")));
    EXPECT_EQ(manager.Requests().last().path, QStringLiteral("/ManagerAPIWeb/nfe/email"));
    // The tape is also saved in the coupon's row, so the progress line can be read there after the
    // control is gone.
    EXPECT_TRUE(cupom(QStringLiteral("LOG_OPERACAO_VENDA"), test::kCupomAutorizado).contains(QStringLiteral("Enviando e-mail...")))
        << "the sales point's tape is kept with the coupon";
}

TEST_F(CupomOperacoes, TheAuthorisedXmlIsRecoveredWithoutItsWrapper)
{
    preparaPDV();
    // The XML has a CDATA section of its own around the QR code. The wrapper must be cut at the
    // outer ends; cutting at the first closing mark would lose everything after the code.
    const QString xml = QStringLiteral("<nfeProc versao=\"4.00\"><NFe><infNFeSupl><qrCode><![CDATA[https://nfe.sefaz.go.gov.br/qr]]></qrCode></infNFeSupl>"
                                       "</NFe></nfeProc>");
    manager.Reply(200, (QStringLiteral("<![CDATA[") + xml + QStringLiteral("]]>")).toUtf8(), "text/plain");
    UiScript script;
    // The Yes answer leads to the "open" expected next. Both are queued before the call, which
    // asks and opens within itself.
    script.ExpectMessage(QStringLiteral("Deseja visualizar o arquivo XML referente ao cupom nº 1005?"), mrYes);
    script.ExpectShell(QStringLiteral("open"));
    form->visaoCupom->RecuperarXMLNFCe(kChave, fita, test::kCupomAutorizado, edoc::teNFCE);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(manager.Requests().first().target,
              QStringLiteral("/ManagerAPIWeb/nfce/consulta?&Campos=xmldestinatario&Visao=TspdNFCe&Filtro=chave=") + kChave
                  + QStringLiteral("+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc"));
    // The file carries the key's name and must equal the inner XML exactly, its own CDATA
    // included.
    QFile f(QDir::temp().filePath(kChave + QStringLiteral(".xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), xml);
    // A blank answer counts as no XML. The tape says so and still gets its closing rule of three
    // spaces and 40 dashes.
    manager.Reply(200, "  ", "text/plain");
    form->visaoCupom->RecuperarXMLNFCe(kChave, fita, test::kCupomAutorizado, edoc::teNFCE);
    EXPECT_TRUE(linhasFita().contains(QStringLiteral("     Não foi possível recuperar o xml.")));
    EXPECT_EQ(linhasFita().last(), QStringLiteral("   ") + QString(40, QLatin1Char('-')));
}

// Four refusals in a row on the same data: by the manager's verdict, by its exception, by the
// till's closing and by the coupon's situation. The first two ask the manager; the request count
// shows that the last two do not.
TEST_F(CupomOperacoes, ACancellationRefusedByTheManagerOrAfterTheClosingChangesNothing)
{
    run(QStringLiteral("UPDATE KORVEL_PDV.FORMA_PAGAMENTO SET ATIVO = 1 WHERE CODIGO_FORMA_PAGAMENTO = 6"));
    preparaPDV();
    // The manager answers, but the consult still says authorised: rolled back.
    manager.Reply(200, "|220|Rejeição: Prazo de cancelamento superior ao previsto", "text/plain");
    // The state field still reads AUTORIZADA, and that decides: the coupon stays A although a
    // cancellation was requested.
    manager.Reply(200, "152260000412345|" + kChave.toLatin1() + "|100|Autorizado o uso da NF-e|AUTORIZADA|N|||14/01/2026 17:01:00|4105|1|", "text/plain");
    form->visaoCupom->CancelarNFCe(test::kCupomAutorizado, kChave, QStringLiteral("Desistência"), fita, QStringLiteral("CAIXA01"), edoc::teNFCE);
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomAutorizado), QStringLiteral("A"));
    EXPECT_EQ(cupom(QStringLiteral("CANCELAMENTO_USER"), test::kCupomAutorizado), QString());
    // MIN brings out a single receipt whose sent mark was lowered, even if the coupon's others
    // kept theirs.
    EXPECT_EQ(valor(QStringLiteral("SELECT MIN(RECEBIMENTO_ENVIADO) FROM KORVEL_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 1005")), QStringLiteral("1"));
    EXPECT_TRUE(linhasFita().contains(QStringLiteral("      Rejeição: Prazo de cancelamento superior ao previsto")));
    // An exception of the manager: the box, the rollback and a silent abort.
    manager.Reply(200, "EXCEPTION|EspdManCancelamentoException|Certificado vencido", "text/plain");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! EspdManCancelamentoException Certificado vencido"), mrOk);
    // The message box has already told the user, so what reaches the caller is EAbort, the
    // exception that is not shown again.
    EXPECT_THROW(form->visaoCupom->CancelarNFCe(test::kCupomAutorizado, kChave, QStringLiteral("Desistência"), fita, QStringLiteral("CAIXA01"), edoc::teNFCE),
                 EAbort);
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomAutorizado), QStringLiteral("A"));
    // The till closed after the coupon: the manager is not asked.
    run(QStringLiteral("INSERT INTO KORVEL_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES (3, 1, TRUNC(SYSDATE) - 1 + 17 / 24)"));
    const int antes = manager.RequestCount();
    // The closing is dated yesterday at 17:00: with the clock at 15/01/2026, TRUNC(SYSDATE) - 1 +
    // 17 / 24 gives 14/01/2026 17:00.
    script.ExpectMessage(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado."), mrOk);
    EXPECT_THROW(form->visaoCupom->CancelarNFCe(test::kCupomAutorizado, kChave, QStringLiteral("Desistência"), fita, QStringLiteral("CAIXA01"), edoc::teNFCE),
                 EAbort);
    EXPECT_EQ(manager.RequestCount(), antes);
    EXPECT_EQ(cupom(QStringLiteral("SITUACAO"), test::kCupomAutorizado), QStringLiteral("A"));
    // Only an authorised coupon is cancelled.
    script.ExpectMessage(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação \"Autorizada\"!"), mrOk);
    // Here the message is the whole refusal: the call returns normally, without the EAbort of the
    // two cases before.
    form->visaoCupom->CancelarNFCe(test::kCupomProcessando, test::kChaveProcessando, QStringLiteral("x"), fita, QStringLiteral("CAIXA01"), edoc::teNFCE);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(manager.RequestCount(), antes);
}

} // namespace edoc_cupom_operacoes_test
