// The boleto dialog's stored boletos: loaded into the temporary folder under a base name cleaned
// of any folder the database holds, merged and printed through lp on the chosen printer (or shown
// in the user's view mode), e-mailed to the client's financial addresses with the PDF attached;
// and the duplicate report as a PDF with its fields.
#include "impressao_fixture.h"

#include "edoc/boleto_printing/U_EdocImpressaoBoleto.h"
#include "platform/report/report.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_boletos_impressao_test {

// Shared fixture for the dialog's tests: one invoice of 4312.8 for client 500, split into two
// titles of 2156.4, and a fresh dialog per test. The helpers write the rows directly through SQL,
// so a test controls exactly what the dialog reads back from the database.
class BoletosImpressao : public test::ImpressaoFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because run() and the form created below rely on what it
        // prepares.
        test::ImpressaoFixture::SetUp();
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO,"
                           " CODIGO_CLIENTE, ID_NOTA_FISCAL, SITUACAO, VALOR_TOTAL) VALUES (9801, 1, 2001, '1', 98011, 500, 1, 'I', 4312.8)"));
        // Both titles hang on order 98011 and invoice 9801, and their values add up to the invoice
        // total: 2 x 2156.4 = 4312.8.
        titulo(98111, "2001/1", "2026-02-14", 2156.4, true);
        titulo(98112, "2001/2", "2026-03-16", 2156.4, true);
        dialogo = CreateForm<edoc::TF_eDocImpressaoBoleto>(nullptr);
    }
    void TearDown() override
    {
        // The dialog is freed before the base fixture is torn down. The check covers a SetUp that
        // stopped before creating it.
        if (dialogo)
            dialogo->Free();
        // Some tests point this global at the fixture's form. Clearing it keeps the next test from
        // starting with a pointer left over from this one.
        edoc::F_eDoc = nullptr;
        test::ImpressaoFixture::TearDown();
    }
    // Inserts a title and its link to order 98011. With daNota false the link has a NULL invoice,
    // so the title can be reached from the invoice through the order alone.
    void titulo(int seq, const char* numero, const char* vencimento, double valor, bool daNota)
    {
        // The two-string arg() fills %2 and %3 in one pass, and the last call fills both %4
        // places, so VALOR_TITULO and VALOR are equal. Numbers go through arg() with six
        // significant digits at most, which 2156.4 fits; a longer amount would be rounded.
        run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, DATA_VENCIMENTO, DATA_EMISSAO, VALOR_TITULO,"
                           " VALOR, CODIGO_CLIENTE, CODIGO_EMPRESA) VALUES (%1, '%2', TO_DATE('%3', 'YYYY-MM-DD'), TO_DATE('2026-01-12', 'YYYY-MM-DD'),"
                           " %4, %4, 500, 1)")
                .arg(seq)
                .arg(QLatin1String(numero), QLatin1String(vencimento))
                .arg(valor));
        // %2 stands outside quotes so that it can become either the number 9801 or the SQL keyword
        // NULL.
        run(QStringLiteral("INSERT INTO KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA)"
                           " VALUES (%1, 98011, %2)")
                .arg(seq)
                .arg(daNota ? QStringLiteral("9801") : QStringLiteral("NULL")));
    }
    // Stores a PDF as the boleto of a title. Values are bound as parameters because the PDF is
    // binary, and because the name must reach the column exactly as given, with its backslashes
    // and blanks.
    void boleto(int id, int titulo, const QString& nome, const QByteArray& pdf)
    {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO,"
                                       " BOLETO_IMPRESSO, DATA_CRIACAO) VALUES (:I, :T, :N, :B, SYSDATE)"));
        q.ParamByName(QStringLiteral("I"))->SetAsInteger(id);
        q.ParamByName(QStringLiteral("T"))->SetAsInteger(titulo);
        q.ParamByName(QStringLiteral("N"))->SetAsString(nome);
        q.ParamByName(QStringLiteral("B"))->SetAsBlob(pdf);
        q.ExecSQL();
        session->commit();
    }
    edoc::TF_eDocImpressaoBoleto* dialogo = nullptr;
};

TEST_F(BoletosImpressao, AStoredBoletoIsLoadedUnderItsBaseNameWhateverTheDatabaseHolds)
{
    const QByteArray pdf = test::pdfCom(QStringLiteral("Boleto 2001/1"));
    struct Caso {
        const char* nome;
        QString esperado;
    };
    // Three kinds of stored name: a Windows path, a Unix path that climbs out of its folder, and a
    // plain name with blanks around it. The expected value is what remains after the last
    // separator, trimmed.
    const Caso casos[] = {{"..\\..\\Windows\\boleto_2001_1.pdf", QStringLiteral("boleto_2001_1.pdf")},
                          {"../../etc/cron.d/boleto.pdf", QStringLiteral("boleto.pdf")},
                          {" NF2001-1.pdf ", QStringLiteral("NF2001-1.pdf")}};
    int id = 500;
    for (const Caso& c : casos) {
        // The previous row is removed first, so title 98111 has a single stored boleto and the
        // file loaded must come from the current case.
        run(QStringLiteral("DELETE FROM KORVEL_FIN.TITULO_RECEBER_BOLETO"));
        boleto(++id, 98111, QString::fromUtf8(c.nome), pdf);
        const QString arquivo = dialogo->carregarBoleto(98111);
        // The full path is compared, not just the file name, so a file written outside the
        // temporary folder fails even when its name is right.
        EXPECT_EQ(arquivo, QDir(qEnvironmentVariable("TMPDIR")).filePath(c.esperado)) << c.nome;
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.nome;
        EXPECT_EQ(f.readAll(), pdf);
    }
    EXPECT_EQ(QDir(raiz.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).contains(QStringLiteral("etc")), false);
    // A blank name: "Tit" + the title + the date and time.
    run(QStringLiteral("DELETE FROM KORVEL_FIN.TITULO_RECEBER_BOLETO"));
    boleto(600, 98111, QStringLiteral("   "), pdf);
    FakeClock relogio(test::kHoje + 0.5);
    // The clock is fixed at half a day past kHoje, that is noon, so the name can be predicted:
    // Tit, then 98111, then 15012026 for the date and 120000 for the time.
    EXPECT_EQ(QFileInfo(dialogo->carregarBoleto(98111)).fileName(), QStringLiteral("Tit9811115012026120000.pdf"));
    EXPECT_EQ(dialogo->carregarBoleto(98112), QString()) << "a title without a stored boleto";
}

TEST_F(BoletosImpressao, TheStoredBoletosAreMergedAndPrintedOnTheChosenPrinterOrShownInViewMode)
{
    preparaManager();
    edoc::F_eDoc = form;
    escolheImpressora(QStringLiteral("Fiscal 01;Boletos Laser"), QStringLiteral("Boletos Laser"));
    boleto(501, 98111, QStringLiteral("b1.pdf"), test::pdfCom(QStringLiteral("Boleto 2001/1")));
    boleto(502, 98112, QStringLiteral("b2.pdf"), test::pdfCom(QStringLiteral("Boleto 2001/2")));
    // The list order matters: it sets the page order of the merged file checked below.
    const QStringList arquivos{dialogo->carregarBoleto(98111), dialogo->carregarBoleto(98112)};
    EXPECT_TRUE(dialogo->ImprimeBoletosGerados(arquivos));
    // An ASSERT, since first() on an empty list is not allowed.
    ASSERT_EQ(chamadas().size(), 1);
    EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("lp|-d|Boletos Laser|"))) << chamadas().first().toStdString();
    // A recorded call is the program and its arguments joined by bars. Counting from 0, lp is
    // field 0, -d is 1, the printer is 2, and field 3 onwards is the file, here the merged one.
    EXPECT_TRUE(QFileInfo(chamadas().first().section(QLatin1Char('|'), 3)).fileName().startsWith(QStringLiteral("Merge-")));
    EXPECT_EQ(paginas(copia(0)), 2);
    const QString t = textoPDF(copia(0));
    EXPECT_LT(t.indexOf(QStringLiteral("Boleto 2001/1")), t.indexOf(QStringLiteral("Boleto 2001/2")));

    // The employee row is tied to the connected database user through USER. Its mode 'V' makes the
    // same call open the file with xdg-open instead of sending it to lp.
    run(QStringLiteral("INSERT INTO KORVEL_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, MODO_EMISSAO_DOCUMENTO_EDOC)"
                       " SELECT 199, 'Sessão de teste', USER, 'V' FROM DUAL"));
    EXPECT_TRUE(dialogo->ImprimeBoletosGerados(arquivos));
    // Calls accumulate over the test, so the viewer call is the second one, at index 1.
    ASSERT_EQ(chamadas().size(), 2);
    EXPECT_TRUE(chamadas().at(1).startsWith(QStringLiteral("xdg-open|")));

    UiScript script;
    script.ExpectMessage(QStringLiteral("Nenhum Boleto a Ser Impresso!"), mrOk);
    // An empty list still returns true: the user gets the message, and that does not count as a
    // failure.
    EXPECT_TRUE(dialogo->ImprimeBoletosGerados({}));
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(BoletosImpressao, TheBoletoIsQueuedToTheFinancialAddressesWithItsTagsAndThePdf)
{
    run(QStringLiteral("INSERT INTO KORVEL.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT)"
                       " VALUES (1, 'Boletos', 'cobranca@frigorificotrindade.com.br')"));
    run(QStringLiteral("INSERT INTO KORVEL.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (702, 1,"
                       " 'Boleto da nota <TITULO_NUMERO_NOTA>', 'Prezado <CLIENTE_RAZAO_SOCIAL>, segue <LISTA_ANEXO> de <EMPRESA_RAZAO_SOCIAL>.')"));
    // Turns on sending for company 1 and selects text 702, whose tags are filled in from the
    // title's data.
    run(QStringLiteral("UPDATE KORVEL_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 702 WHERE CODIGO_EMPRESA = 1"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (9301, 20, 'FI', 'financeiro@planalto.com.br')"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (9302, 20, 'FI', 'contas@planalto.com.br')"));
    // This address has type FA, not FI, and must stay out of the recipients expected below.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (9303, 20, 'FA', 'compras@planalto.com.br')"));
    const QByteArray pdf = test::pdfCom(QStringLiteral("Boleto 2001/1"));
    boleto(501, 98111, QStringLiteral("Boleto_2001_1.pdf"), pdf);

    // With false as the second argument the method returns true but queues nothing, so a true
    // result alone does not mean a message exists.
    EXPECT_TRUE(dialogo->GerarNotificacaoEnvioBoleto(98111, false));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.NOTIFICACAO")).toInt(), 0) << "not asked to send";
    EXPECT_TRUE(dialogo->GerarNotificacaoEnvioBoleto(98111, true));
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT N.*, A.NOME_ARQUIVO, A.ANEXO FROM KORVEL.NOTIFICACAO N, KORVEL.NOTIFICACAO_ANEXO A"
                                   " WHERE A.ID_NOTIFICACAO = N.ID_NOTIFICACAO"));
    q.Open();
    // The query joins messages to attachments, so a single row means one message with one
    // attachment, even though there are two recipients.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESTINATARIO"))->AsString(), QStringLiteral("financeiro@planalto.com.br;contas@planalto.com.br"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("REMETENTE"))->AsString(), QStringLiteral("cobranca@frigorificotrindade.com.br"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ASSUNTO"))->AsString(), QStringLiteral("Boleto da nota 2001"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("MENSAGEM"))->AsString(),
              QStringLiteral("Prezado Supermercados Planalto Ltda, segue Boleto_2001_1.pdf de Frigorífico Serra Dourada Ltda."));
    // TABELA and CHAVE together lead from the queued message back to its title.
    EXPECT_EQ(q.FieldByName(QStringLiteral("TABELA"))->AsString(), QStringLiteral("KORVEL_FIN.TITULO_RECEBER"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CHAVE"))->AsString(), QStringLiteral("98111"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString(), QStringLiteral("Boleto_2001_1.pdf"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ANEXO"))->AsBytes(), pdf);
}

TEST_F(BoletosImpressao, MissingAddressesAreReportedOncePerDialog)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1 WHERE CODIGO_EMPRESA = 1"));
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 1"));
    preparaManager();
    edoc::F_eDoc = form;
    // Sending is on, but this test adds no sender or financial address. The first title therefore
    // returns false and logs both gaps, the sender first and the recipient last.
    EXPECT_FALSE(dialogo->GerarNotificacaoEnvioBoleto(98111, true));
    EXPECT_TRUE(logText().contains(QStringLiteral("É necessário informar o email do remetente(Processo Notificação 1) para a NFe 2001 série 1")));
    EXPECT_TRUE(logText().endsWith(
        QStringLiteral("É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe 2001 série 1")));
    // Emptying the log lets the next check see just what the second title writes.
    form->RichProgresso->clear();
    // The same dialog must be used for both titles, because it remembers that the gap was
    // reported. A new dialog would report it again.
    EXPECT_TRUE(dialogo->GerarNotificacaoEnvioBoleto(98112, true)) << "later titles are skipped silently";
    EXPECT_TRUE(logText().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.NOTIFICACAO")).toInt(), 0);
}

TEST_F(BoletosImpressao, TheDuplicateReportShowsBothCopiesOfEachDuplicateWithItsFields)
{
    // A title of the invoice's order without an invoice prints the invoice's total.
    titulo(98113, "2001/3", "2026-04-15", 100, false);
    // The first duplicate grants a discount until a date; the others none.
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_RECEBER SET DESCONTO = 43.13, DATA_DESCONTO = TO_DATE('2026-02-04', 'YYYY-MM-DD')"
                       " WHERE SEQUENCIAL_TITULO_RECEBER = 98111"));
    // Key list 8 tells the report which invoices to print. It is cleared first so that keys left
    // from elsewhere cannot select any.
    U_Rotinas_BD::LimpaClausulaIn(8);
    const QString pdf = QDir(raiz.path()).filePath(QStringLiteral("duplicata.pdf"));
    UiScript vazio;
    dialogo->visualizarDuplicatas();
    EXPECT_TRUE(vazio.Shown().isEmpty()) << "no invoice in key list 8: nothing shown";
    U_Rotinas_BD::InsereClausulaIn(8, Variant(9801.0));
    UiScript script;
    // The export runs inside the callback, while the preview is open and the report is loaded.
    // Setting the modal result then closes the preview and lets visualizarDuplicatas return.
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
        dialogo->ppRpDuplicata->ExportToPDF(pdf);
        f->SetModalResult(mrOk);
    });
    dialogo->visualizarDuplicatas();
    EXPECT_EQ(script.Pending(), 0);
    // One page per duplicate, for titles 98111, 98112 and 98113, with both copies on the same
    // page.
    EXPECT_EQ(paginas(pdf), 3);
    // simplified() turns line breaks and runs of blanks into single spaces, so a phrase that wraps
    // in the PDF can still be found.
    const QString t = textoPDF(pdf).simplified();
    for (const char* s : {"1ª Via", "2ª Via", "DATA DE EMISSÃO:", "12/01/2026", "Frigorífico Serra Dourada Ltda", "VENCIMENTO", "14/02/2026", "2001/1", "2.156,40", "4.312,80", "Nome Sacado:",
                          "Supermercados Planalto Ltda", "55.219.837/0001-18", "**dois mil cento e cinquenta e seis reais e quarenta centavos**",
                          "Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL", "Assinatura do Sacado", "2001/3"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // Both copies of the first duplicate carry its discount and date, and no other page does.
    EXPECT_EQ(t.count(QStringLiteral("43,13")), 2) << t.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("04/02/2026")), 2) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Desconto de 43,13 até 04/02/2026"))) << t.toStdString();
    // The spaced block titles, whatever spacing the text extraction keeps.
    EXPECT_TRUE(QString(t).remove(QLatin1Char(' ')).contains(QStringLiteral("FATURA")));
    EXPECT_TRUE(QString(t).remove(QLatin1Char(' ')).contains(QStringLiteral("DUPLICATA")));
    const QString imagem = test::binaryDir() + QStringLiteral("/screenshots/edoc_duplicata");
    test::executa(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"), pdf, imagem});
    // With -singlefile, pdftoppm writes just the first page and adds no page number, so the
    // picture's name is the given base plus .png.
    EXPECT_TRUE(QFileInfo::exists(imagem + QStringLiteral(".png")));
}

} // namespace edoc_boletos_impressao_test
