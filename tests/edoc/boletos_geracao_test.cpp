// The boleto run of the manager's dialog on the demo titles: every selected title gets its boleto
// composed by its bank's rules (the account that uses the outside component included), stored with
// its typed line and instruction lines, e-mailed with the PDF and merged into one file printed
// through lp on the chosen printer, whose bar codes read back; a stored boleto reused; a refused
// or failed run that says why and leaves nothing of itself; the direct laser print that stores
// nothing; and the boletos of an authorised batch after the send.
#include "boletos_apoio.h"
#include "impressao_fixture.h"

#include "boleto/beBancoClasse.h"
#include "boleto/U_MensagemNossoNumero.h"
#include "boleto/beTitulo.h"
#include "edoc/boleto_printing/U_EdocImpressaoBoleto.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/ui/controls.h"


using namespace korvel;
using namespace korvel::ui;

namespace edoc_boletos_geracao_test {

using Linhas = std::vector<std::vector<QString>>;

// Titles of banks 1 (its account renders through the outside component), 237 and 341.
const QList<int> kTitulos{7601, 7609, 7613};

// Fixture for runs started from the manager's dialog. SetUp adds what the demo data needs for the
// outside component and for e-mail, abreDialogo selects the invoices and creates the dialog, and
// the tests then compare the stored rows, the queued e-mails and the recorded lp calls.
class BoletosGeracao : public test::ImpressaoFixture {
protected:
    static void SetUpTestSuite() { RegistrarClassesBanco(); }
    void SetUp() override
    {
        // The base goes first here, because the statements below need the database it prepares.
        test::ImpressaoFixture::SetUp();
        DefinirRelogioBoleto([] { return QDate(2026, 1, 15); });
        DefinirExibicaoMensagemNossoNumero([](const QString&, const Variant&) {});
        // Account 7601 alone is switched to the outside component, so a batch that includes bank 1
        // covers both ways of rendering a slip.
        run(QStringLiteral("UPDATE KORVEL_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1, NUMERO_CONTA = '45671', DIGITO = '9'"
                           " WHERE SEQUENCIAL_CONTA_CORRENTE = 7601"));
        run(QStringLiteral("UPDATE KORVEL_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = 'C:\\CobreBemX\\Imagens' WHERE CODIGO_EMPRESA = 1"));
        // The e-mail settings form a chain, inserted from parent to child: process 1 gives the
        // sender, text 702 belongs to it, company 1 turns the sending on and names that text, and
        // client 7651 reaches its address through entity 20. With a link missing, the expected
        // sender or recipient could not be found.
        run(QStringLiteral("INSERT INTO KORVEL.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT)"
                           " VALUES (1, 'Boletos', 'cobranca@serraalta.com.br')"));
        run(QStringLiteral("INSERT INTO KORVEL.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (702, 1,"
                           " 'Boleto da nota <TITULO_NUMERO_NOTA>', 'Segue <LISTA_ANEXO>.')"));
        run(QStringLiteral("UPDATE KORVEL_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 702 WHERE CODIGO_EMPRESA = 1"));
        run(QStringLiteral("UPDATE KORVEL_FIN.CLIENTE SET ID_ENTIDADE = 20 WHERE CODIGO_CLIENTE = 7651"));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"
                           " VALUES (9301, 20, 'FI', 'financeiro@bompreco.com.br')"));
    }
    void TearDown() override
    {
        // The pointer is still null when a test fails before abreDialogo creates the dialog.
        if (dialogo)
            dialogo->Free();
        // The global points at the fixture's form, so it is cleared before the base teardown and
        // cannot be left pointing at a form that is gone.
        edoc::F_eDoc = nullptr;
        DefinirExibicaoMensagemNossoNumero({});
        DefinirRelogioBoleto({});
        test::ImpressaoFixture::TearDown();
    }
    // The manager on its NF-e view with the laser printer chosen, and the dialog it creates.
    void abreDialogo(const QList<int>& notas)
    {
        // preparaManager must run first, as it provides the form that the global then refers to.
        // Call this helper once per test: a second call would overwrite the dialog pointer and the
        // first dialog would not be freed.
        preparaManager();
        edoc::F_eDoc = form;
        // Two printers are offered and the second is chosen, so finding its name in the lp call
        // shows that the choice was followed and not the first entry taken.
        escolheImpressora(QStringLiteral("Fiscal 01;Boletos Laser"), QStringLiteral("Boletos Laser"));
        // An empty list of invoices leaves key list 9 empty, which is how the case with no title
        // selected is made.
        U_Rotinas_BD::LimpaClausulaIn(9);
        for (int n : notas)
            U_Rotinas_BD::InsereClausulaIn(9, Variant(double(n)));
        dialogo = CreateForm<edoc::TF_eDocImpressaoBoleto>(nullptr);
        // Company 1 is the one whose parameters SetUp changed, so the e-mail text and image folder
        // apply to this dialog.
        dialogo->Empresa = 1;
    }
    // Stored boletos in order of creation, joined to their titles. The parts that vary are reduced
    // to fixed words: a file name such as Tit...pdf becomes Tit.pdf, and the typed line is
    // reported as present or missing, so that whole rows can be compared.
    Linhas armazenados()
    {
        return Rows(QStringLiteral("SELECT B.SEQUENCIAL_TITULO_RECEBER, B.ORIGEM, B.VALOR_BOLETO, B.USUARIO_CRIACAO,"
                                   " CASE WHEN B.NOME_ARQUIVO LIKE 'Tit%.pdf' THEN 'Tit.pdf' ELSE B.NOME_ARQUIVO END,"
                                   " CASE WHEN T.LINHA_DIGITAVEL_BOLETO IS NULL THEN 'sem linha' ELSE 'linha' END, T.NUMERO_TITULO_BANCO"
                                   "  FROM KORVEL_FIN.TITULO_RECEBER_BOLETO B, KORVEL_FIN.TITULO_RECEBER T"
                                   " WHERE T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER ORDER BY B.ID_TITULO_RECEBER_BOLETO"));
    }
    // The text is appended to the statement as it stands, so pass a fixed table name.
    int contagem(const QString& tabela) { return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(); }
    // Owned by the fixture, created by abreDialogo and freed in TearDown.
    edoc::TF_eDocImpressaoBoleto* dialogo = nullptr;
};

TEST_F(BoletosGeracao, EveryTitleOfTheBatchIsStoredEmailedAndPrintedOnTheChosenPrinter)
{
    abreDialogo({7601, 7609, 7613});
    EXPECT_TRUE(dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, true, false));

    // The three titles belong to three banks and each shows our-number 1, so the batch does not
    // share one numbering.
    EXPECT_EQ(armazenados(), (Linhas{{"7601", "A", "1234,56", "KORVEL", "Tit.pdf", "linha", "1"},
                                     {"7609", "A", "1234,56", "KORVEL", "Tit.pdf", "linha", "1"},
                                     {"7613", "A", "1234,56", "KORVEL", "Tit.pdf", "linha", "1"}}));
    // Each e-mail carries its title's own stored PDF.
    EXPECT_EQ(Rows(QStringLiteral("SELECT N.CHAVE, N.DESTINATARIO, N.REMETENTE, CASE WHEN A.NOME_ARQUIVO = B.NOME_ARQUIVO THEN 'nome' END,"
                                  " CASE WHEN A.ANEXO = B.BOLETO_IMPRESSO THEN 'pdf' END"
                                  "  FROM KORVEL.NOTIFICACAO N, KORVEL.NOTIFICACAO_ANEXO A, KORVEL_FIN.TITULO_RECEBER_BOLETO B"
                                  " WHERE A.ID_NOTIFICACAO = N.ID_NOTIFICACAO AND B.SEQUENCIAL_TITULO_RECEBER = N.CHAVE ORDER BY N.CHAVE")),
              (Linhas{{"7601", "financeiro@bompreco.com.br", "cobranca@serraalta.com.br", "nome", "pdf"},
                      {"7609", "financeiro@bompreco.com.br", "cobranca@serraalta.com.br", "nome", "pdf"},
                      {"7613", "financeiro@bompreco.com.br", "cobranca@serraalta.com.br", "nome", "pdf"}}));

    // One lp call for three titles shows that the slips were merged before printing.
    ASSERT_EQ(chamadas().size(), 1);
    EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("lp|-d|Boletos Laser|"))) << chamadas().first().toStdString();
    // One page per title in the run's order, each showing its title's typed line.
    ASSERT_EQ(paginas(copia(0)), 3);
    // Page i + 1 belongs to kTitulos[i], because pdftotext counts pages from 1. Giving the same
    // number to -f and -l limits the text to that page, so slips in the wrong order would be
    // noticed.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kTitulos[i]);
        const QString linha = valor(
            QStringLiteral("SELECT LINHA_DIGITAVEL_BOLETO FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(kTitulos[i]));
        // A typed line begins with the three digits of the bank, which ties the stored line to the
        // right title before it is looked for on the page.
        EXPECT_EQ(linha.left(3), QStringList({"001", "237", "341"})[i]);
        const QString pagina = test::executa(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                                             {QStringLiteral("-f"), QString::number(i + 1), QStringLiteral("-l"), QString::number(i + 1),
                                              copia(0), QStringLiteral("-")});
        // simplified() turns line breaks and runs of blanks into single blanks, so the line is
        // found however the page text is spaced.
        EXPECT_TRUE(pagina.simplified().contains(linha)) << linha.toStdString() << "\n" << pagina.toStdString();
    }
    EXPECT_TRUE(textoPDF(copia(0)).contains(QStringLiteral("Juros ao dia"))) << "the component's slip is part of the run";
    const QString imagem = test::binaryDir() + QStringLiteral("/screenshots/edoc_boletos_lote");
    test::executa(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), copia(0), imagem});
    // pdftoppm adds the page number here. With three pages it has one digit, hence -1.png; a file
    // of ten or more pages would give -01.png.
    EXPECT_TRUE(QFileInfo::exists(imagem + QStringLiteral("-1.png")));
}

TEST_F(BoletosGeracao, AStoredBoletoIsReusedShownAgainWithoutMailOrMailedAgainWithoutPrint)
{
    abreDialogo({7609, 7613});
    ASSERT_TRUE(dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, true, false));
    const Linhas antes = armazenados();
    ASSERT_EQ(antes.size(), 2U);
    // The starting count for the steps below: two titles, two e-mails.
    ASSERT_EQ(contagem(QStringLiteral("KORVEL.NOTIFICACAO")), 2);

    // Viewing: the stored boletos, no new row, no e-mail, the same bytes printed.
    EXPECT_TRUE(dialogo->GerenciarGeracaoBoleto(edoc::opVisualizar, true, false));
    EXPECT_EQ(armazenados(), antes);
    EXPECT_EQ(contagem(QStringLiteral("KORVEL.NOTIFICACAO")), 2);
    ASSERT_EQ(chamadas().size(), 2);
    // Compares the number of pages of the second print with that of the first.
    EXPECT_EQ(paginas(copia(1)), paginas(copia(0)));

    // Only when missing: nothing is listed or printed, the e-mails go again.
    dialogo->EnviaBoletoApenasSeNaoExistir = 1;
    EXPECT_TRUE(dialogo->GerenciarGeracaoBoleto(edoc::opReenviar, true, false));
    EXPECT_EQ(armazenados(), antes);
    // Two from the first run and two from this one; the viewing in between added none.
    EXPECT_EQ(contagem(QStringLiteral("KORVEL.NOTIFICACAO")), 4);
    EXPECT_EQ(chamadas().size(), 2);
}

// One refused run. nome becomes part of the test name, so it may hold just letters, digits and
// underscores; mensagem is the text the box is expected to show.
struct CasoFalha {
    const char* nome;
    QList<int> notas;
    const char* preparo;   // SQL run before, or empty
    const char* mensagem;
};

class FalhasGeracao : public BoletosGeracao, public ::testing::WithParamInterface<CasoFalha> {};

// A refused run says why in a box and stops; no title of it keeps a boleto or a drawn number.
TEST_P(FalhasGeracao, TheRunIsRefusedWithItsMessageAndLeavesNothing)
{
    const CasoFalha& c = GetParam();
    // Statements are separated by a semicolon and a blank, so that pair must not occur inside a
    // literal. Empty parts are skipped, and a case with an empty preparo runs no SQL.
    for (const QString& sql : QString::fromUtf8(c.preparo).split(QStringLiteral("; "), Qt::SkipEmptyParts))
        run(sql);
    abreDialogo(c.notas);
    UiScript script;
    // Scripted before the call, because the box opens while the run is still going on.
    script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
    // The user has already read the reason in the box; EAbort then ends the run without a message
    // of its own.
    EXPECT_THROW(dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, true, false), EAbort);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(contagem(QStringLiteral("KORVEL_FIN.TITULO_RECEBER_BOLETO")), 0);
    EXPECT_EQ(contagem(QStringLiteral("KORVEL.NOTIFICACAO")), 0);
    // The range covers the demo titles 7601 to 7632, so a number left on a title processed before
    // the refused one is found too.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_RECEBER WHERE NUMERO_TITULO_BANCO IS NOT NULL"
                                   " AND SEQUENCIAL_TITULO_RECEBER BETWEEN 7601 AND 7632")).toInt(), 0);
    EXPECT_TRUE(chamadas().isEmpty());
}

// In the second case title 7609 is approved and 7613 is not, so a good title must keep nothing
// either. The third case clears both the title's own account and the bank's default, since the
// message is meant for a title that has neither.
INSTANTIATE_TEST_SUITE_P(
    Geracao, FalhasGeracao,
    ::testing::Values(CasoFalha{"No_title_selected", {}, "", "Não há boletos a serem impressos!"},
                      CasoFalha{"A_title_not_approved_after_approved_ones",
                                {7609, 7613},
                                "UPDATE KORVEL_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 7613",
                                "Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"},
                      CasoFalha{"A_title_without_its_bank",
                                {7609},
                                "UPDATE KORVEL_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = NULL WHERE CODIGO_BANCO = 237; "
                                "UPDATE KORVEL_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 7609",
                                "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"}),
    [](const ::testing::TestParamInfo<CasoFalha>& i) { return std::string(i.param.nome); });

TEST_F(BoletosGeracao, AScreensErrorStyleRaisesTheMessageInstead)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 7609"));
    abreDialogo({7609});
    // With this flag the refusal arrives as an exception carrying the text, so no box is scripted.
    dialogo->ImpressaoBoletoPelaTelaTituloReceber = true;
    // A try block in place of EXPECT_THROW, because the message itself is checked; ADD_FAILURE
    // covers the run that ends without throwing.
    try {
        dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, true, false);
        ADD_FAILURE() << "an unapproved title generated";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"));
    }
    // Only the typed line is asked for: the approval does not stop it.
    dialogo->ImpressaoBoletoPelaTelaTituloReceber = false;
    dialogo->Faturamento = 1;
    EXPECT_TRUE(dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, false, true));
    // The boleto is stored although the title is still unapproved.
    EXPECT_EQ(armazenados().size(), 1U);
    EXPECT_TRUE(chamadas().isEmpty()) << "a billing run prints nothing at the end";
}

// A boleto that cannot be stored ends the run with the reason in the manager's log: no row, no
// e-mail, no print, and no PDF left in the temporary folder.
TEST_F(BoletosGeracao, ABoletoThatCannotBeStoredEndsTheRunSayingWhy)
{
    abreDialogo({7609, 7613});
    // No item 999 exists yet, so composing the slip works and storing it fails.
    dialogo->ID_SERASA_PEFIN_ITEM = 999;
    // This failure is reported by a false result and a line in the log, unlike the refusals above,
    // which throw. The log names the title as NF87609/1, that is 7609 + 80000 and its instalment.
    EXPECT_FALSE(dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, true, false));
    EXPECT_TRUE(logText().contains(QStringLiteral("Falha ao gravar o boleto do título NF87609/1: Item de negativação 999 não encontrado")))
        << logText().toStdString();
    EXPECT_EQ(contagem(QStringLiteral("KORVEL_FIN.TITULO_RECEBER_BOLETO")), 0);
    // The typed line is written to the title along with the boleto, so it must be missing as well.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_RECEBER WHERE LINHA_DIGITAVEL_BOLETO IS NOT NULL")).toInt(), 0);
    EXPECT_EQ(contagem(QStringLiteral("KORVEL.NOTIFICACAO")), 0);
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_TRUE(temporarios().filter(QStringLiteral(".pdf")).isEmpty()) << temporarios().join(QLatin1Char(' ')).toStdString();

    // Onto an existing protest-register item the boleto and its typed line are written.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, SEQUENCIAL_TITULO_RECEBER) VALUES (999, 7609)"));
    // The dialog from above is kept, so the key list is filled again by hand, now with title 7609
    // alone, the one that item 999 belongs to.
    U_Rotinas_BD::LimpaClausulaIn(9);
    U_Rotinas_BD::InsereClausulaIn(9, Variant(7609.0));
    dialogo->Faturamento = 1;
    EXPECT_TRUE(dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, false, false));
    // The 54 characters are the 47 digits of a typed line with its 3 dots and 4 blanks.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CASE WHEN NOME_ARQUIVO LIKE 'Tit%.pdf' THEN 'Tit.pdf' END, LENGTH(LINHA_DIGITAVEL),"
                                  " CASE WHEN BOLETO_IMPRESSO IS NULL THEN 'sem pdf' ELSE 'pdf' END, LOCAL_PAGAMENTO"
                                  "  FROM KORVEL_FIN.SERASA_PEFIN_ITEM")),
              (Linhas{{"Tit.pdf", "54", "pdf", "Campo Verde"}}));
    // With an item given, the boleto goes to that item and the usual table stays empty.
    EXPECT_EQ(contagem(QStringLiteral("KORVEL_FIN.TITULO_RECEBER_BOLETO")), 0);
}

TEST_F(BoletosGeracao, TheLaserPrintSendsEachSlipToTheChosenPrinterAndStoresNothing)
{
    abreDialogo({7609, 7613});
    // The handler is called directly, without a sender, as a click on the button would do.
    dialogo->B_ImpressaoLaserClick(nullptr);
    // Two calls for two titles: the laser print sends the slips one by one, whereas the run above
    // sends one merged file.
    ASSERT_EQ(chamadas().size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(chamadas().at(i).startsWith(QStringLiteral("lp|-d|Boletos Laser|"))) << chamadas().at(i).toStdString();
    // The bar code read back begins with the bank code, so these two checks also fix the print
    // order: 237 first, then 341.
    EXPECT_EQ(test::boletos::LeCodigoBarras(copia(0), QStringLiteral("laser_237")).left(3), QStringLiteral("237"));
    EXPECT_EQ(test::boletos::LeCodigoBarras(copia(1), QStringLiteral("laser_341")).left(3), QStringLiteral("341"));
    EXPECT_EQ(contagem(QStringLiteral("KORVEL_FIN.TITULO_RECEBER_BOLETO")), 0);
    EXPECT_EQ(contagem(QStringLiteral("KORVEL.NOTIFICACAO")), 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM KORVEL_FIN.TITULO_RECEBER"
                                  " WHERE SEQUENCIAL_TITULO_RECEBER IN (7609, 7613) ORDER BY 1")),
              (Linhas{{"7609", "1"}, {"7613", "1"}}))
        << "the our-numbers advance";
    // The PDFs made for printing must be gone once they have been handed to lp.
    EXPECT_TRUE(temporarios().filter(QStringLiteral(".pdf")).isEmpty()) << temporarios().join(QLatin1Char(' ')).toStdString();
}

// From the receivables screen the account's homologation is checked: in homologation the key is
// stored and the boleto made; once homologated, a changed setting shows the divergences and the
// title gets no boleto.
TEST_F(BoletosGeracao, AHomologatedAccountWhoseSettingsChangedGetsNoBoleto)
{
    // HOMOLOGADO is not given, so the first run finds the account in homologation; it is set to 1
    // further down.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE)"
                       " VALUES (7601, 7609, 7629)"));
    abreDialogo({7631});
    dialogo->ImpressaoBoletoPelaTelaTituloReceber = true;
    dialogo->Faturamento = 1;
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"), IDOK);
        EXPECT_TRUE(dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, false, false));
        EXPECT_EQ(script.Pending(), 0);
    }
    ASSERT_EQ(contagem(QStringLiteral("KORVEL_FIN.TITULO_RECEBER_BOLETO")), 1);
    EXPECT_FALSE(dialogo->VDivergenciaHomologacao);

    // Taken after the first run, whose files may still be there, so the last check compares with
    // this list and does not expect an empty folder.
    const QStringList arquivos = temporarios();
    // A stored boleto would be reused and the second run would not compose the title again. The
    // row and the drawn number are both removed to bring the title back to its state before the
    // first run.
    run(QStringLiteral("DELETE FROM KORVEL_FIN.TITULO_RECEBER_BOLETO"));
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 7631"));
    run(QStringLiteral("UPDATE KORVEL_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 7601"));
    // The fine is the one setting changed after homologation, and it is enough to make the key
    // invalid.
    run(QStringLiteral("UPDATE KORVEL_FIN.ESPECIE_COBRANCA SET MULTA = 3 WHERE ID_ESPECIE_COBRANCA = 7609"));
    UiScript script;
    // Two windows are expected, first the refusal and then the preview of the divergences, which
    // is closed at once so that the run can go on.
    script.ExpectMessage(QStringLiteral("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"), mrOk);
    script.ExpectModal(QStringLiteral("F_Preview"), [](TForm* f) { f->SetModalResult(mrOk); });
    dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, false, false);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(dialogo->VDivergenciaHomologacao);
    EXPECT_EQ(contagem(QStringLiteral("KORVEL_FIN.TITULO_RECEBER_BOLETO")), 0);
    EXPECT_EQ(temporarios(), arquivos) << "the slip not stored is not left behind";
}

// "Reenvia Email" on the NF-e view mails the stored boletos of its invoices again, without making
// or printing any.
TEST_F(BoletosGeracao, TheResendMailsTheStoredBoletosOfTheSelectedInvoiceAgain)
{
    // Ties both invoices to NF-e 1, so one resend has two boletos to mail.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = 1 WHERE SEQUENCIAL_NOTA_SAIDA IN (7609, 7613)"));
    // Makes one homologated record per title and uses the title's number as its key. The account
    // is the title's own or, where that is null, its bank's default.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO)"
                       " SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_ESPECIE_COBRANCA, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE), 1"
                       "  FROM KORVEL_FIN.TITULO_RECEBER T, KORVEL_FIN.BANCO B"
                       " WHERE B.CODIGO_BANCO = T.CODIGO_BANCO AND T.SEQUENCIAL_TITULO_RECEBER IN (7609, 7613)"));
    abreDialogo({7609, 7613});
    ASSERT_TRUE(dialogo->GerenciarGeracaoBoleto(edoc::opEnviar, true, false));
    const Linhas antes = armazenados();
    ASSERT_EQ(antes.size(), 2U);
    ASSERT_EQ(chamadas().size(), 1);
    // The NF-e page is made the active one before the click, as the resend works on that view.
    form->PageControl1->SetActivePage(form->TabSheetNFe);
    UiScript script;
    // The two questions are separate: answering No to the invoice and Yes to the boletos must
    // still mail the boletos.
    script.ExpectMessage(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"), mrNo);
    script.ExpectMessage(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"), mrYes);
    form->btnReenvia->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("Geração dos Boletos Concluída..."))) << logText().toStdString();
    // Two per title: one from the first run and one from the resend.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CHAVE, COUNT(*) FROM KORVEL.NOTIFICACAO GROUP BY CHAVE ORDER BY CHAVE")),
              (Linhas{{"7609", "2"}, {"7613", "2"}}));
    EXPECT_EQ(armazenados(), antes);
    EXPECT_EQ(chamadas().size(), 1) << "nothing printed again";
    // The button must be usable again once the resend is over.
    EXPECT_TRUE(form->btnReenvia->Enabled());
}

// The boletos of an authorised batch: NF-e 2101 carries the invoices of the titles of banks 237 and
// 341; once the manager authorises it the boletos follow, as far as the accounts allow.
struct CasoEnvio {
    const char* nome;
    const char* preparo;      // SQL run before the send, statements separated by "; "
    const char* aviso;        // the warning the send shows, or empty
    // Number of boletos expected in the table. It also settles the printing: above zero means one
    // lp call for the batch, zero means none.
    int armazenados;
    const char* noLog;        // the last boleto line of the progress log, or empty for none
};

// Takes the mail and printer setup from BoletosGeracao, but starts from the send button and not
// from the dialog.
class BoletosAposEnvio : public BoletosGeracao, public ::testing::WithParamInterface<CasoEnvio> {};

// Sends NF-e 9801 with canned replies. The authorisation must succeed in each case; what differs
// is whether boletos follow, which is read from the table, the lp calls and the log.
TEST_P(BoletosAposEnvio, TheAuthorisedInvoicesGetTheirBoletosWhenTheirAccountsAllowIt)
{
    const CasoEnvio& c = GetParam();
    // The access key has 44 digits; digits 26 to 34 are the invoice number, here 000002101, which
    // the authorisation reply gives again as 2101.
    const QString chave = QStringLiteral("52261247382916000117550010000021011000147207");
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = 9801 WHERE SEQUENCIAL_NOTA_SAIDA IN (7609, 7613)"));
    // Starts with both accounts homologated. The record's key is the title number, which lets a
    // case remove a single account by deleting record 7613.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO)"
                       " SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_ESPECIE_COBRANCA, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE), 1"
                       "  FROM KORVEL_FIN.TITULO_RECEBER T, KORVEL_FIN.BANCO B"
                       " WHERE B.CODIGO_BANCO = T.CODIGO_BANCO AND T.SEQUENCIAL_TITULO_RECEBER IN (7609, 7613)"));
    // The case's statements come after the common setup because they change rows that it has just
    // written.
    for (const QString& sql : QString::fromUtf8(c.preparo).split(QStringLiteral("; "), Qt::SkipEmptyParts))
        run(sql);
    preparaManager(9801);
    edoc::F_eDoc = form;
    escolheImpressora(QStringLiteral("Fiscal 01;Boletos Laser"), QStringLiteral("Boletos Laser"));
    form->Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(1);
    form->Q_ParametrosVendas->Open();
    form->lblAmbiente->SetCaption(QStringLiteral("Homologação"));
    form->PageControl1->SetActivePage(form->TabSheetNFe);
    const auto texto = [](const QByteArray& corpo) { return test::CannedReply{200, corpo, "text/plain", {}, 0}; };
    // Four replies are queued in the order the send is expected to use them: the configuration,
    // the receipt of the batch, the authorisation with status 100, and the XML of the invoice. A
    // further request during the send would need its reply put in the right place.
    manager.Reply(texto("[Config]\r\nNumeroAutomatico=0\r\n"));
    manager.Reply(texto("OK|Lote recebido"));
    manager.Reply(texto(QStringLiteral("152260000009801|%1|100|Autorizado o uso da NF-e|Autorizada|0|||15/01/2026 10:15:30|2101|1|")
                            .arg(chave)
                            .toUtf8()));
    manager.Reply(texto("<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>"));
    UiScript script;
    // An empty string starts with its terminating zero, so this is false when the case expects no
    // warning.
    if (*c.aviso)
        script.ExpectMessage(QString::fromUtf8(c.aviso), IDOK);
    form->btnEnvia->Click();
    EXPECT_EQ(script.Pending(), 0);
    // Checked for the refused cases too: withholding the boletos does not undo the authorisation
    // of the invoice.
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9801")), QStringLiteral("A"));
    EXPECT_EQ(contagem(QStringLiteral("KORVEL_FIN.TITULO_RECEBER_BOLETO")), c.armazenados);
    EXPECT_EQ(chamadas().size(), c.armazenados > 0 ? 1 : 0);
    const QString log = logText();
    // With a text given, the boleto step must have started and its line must be the last in the
    // log. With none, the log must not mention Boletos at all, so the step did not begin.
    if (*c.noLog) {
        EXPECT_TRUE(log.contains(QStringLiteral("Iniciando geração e envio dos Boletos..."))) << log.toStdString();
        EXPECT_TRUE(log.trimmed().endsWith(QString::fromUtf8(c.noLog))) << log.toStdString();
    } else {
        EXPECT_FALSE(log.contains(QStringLiteral("Boletos"))) << log.toStdString();
    }
    EXPECT_FALSE(log.contains(QStringLiteral("não disponível"))) << log.toStdString();
    // Both key lists must be empty after the send, whether or not boletos were made; leftover keys
    // could be taken up by a later selection.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE IN (7, 9)")).toInt(), 0);
}

// The second case removes the homologation of one of the two accounts and still expects 0 boletos,
// so a single account holds back the whole batch. The third finds the collection kinds through the
// orders, not the titles, and expects neither a warning nor a log line.
INSTANTIATE_TEST_SUITE_P(
    Envio, BoletosAposEnvio,
    ::testing::Values(
        CasoEnvio{"Homologated_accounts", "", "", 2, "Geração dos Boletos Concluída..."},
        CasoEnvio{"An_account_not_homologated", "DELETE FROM KORVEL_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 7613",
                  "ATENÇÃO: Não está homologada a impressão de boleto para a conta", 0, ""},
        CasoEnvio{"Card_collection_kinds_take_no_boleto",
                  "UPDATE KORVEL_FIN.ESPECIE_COBRANCA SET TIPO = 'CA' WHERE ID_ESPECIE_COBRANCA IN"
                  " (SELECT P.ID_ESPECIE_COBRANCA FROM KORVEL_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO IN (7609, 7613))",
                  "", 0, ""}),
    [](const ::testing::TestParamInfo<CasoEnvio>& i) { return std::string(i.param.nome); });

} // namespace edoc_boletos_geracao_test
