// The documents button of the manager on the demo's authorised NF-e 2001 (outgoing invoice 9801
// of romaneio 9900): the duplicates, return voucher, list of missing stubs and pallet voucher
// previewed and read back from their PDFs, the duplicate layout check that comes first, the
// boletos' turn, the CT-e view's document templates, and the certificates button.
#include "impressao_fixture.h"

#include "framework/print/U_Preview.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_documentos_test {

// Seeds one invoice for which each of the papers has something to show, so a test takes a paper
// away by changing a row. The papeis helper runs an action and reads back the previews it opens.
class Documentos : public test::ImpressaoFixture {
protected:
    // The rows and settings are written after the base set-up and before the manager is prepared,
    // so that it starts with them in place.
    void SetUp() override
    {
        test::ImpressaoFixture::SetUp();
        // Two kinds of collection are seeded. The order starts on 95, type CA, which gets a
        // duplicate; the boleto test moves it to 96, type CO.
        run(QStringLiteral("INSERT INTO KORVEL_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (95, 'Carteira', 'CA')"));
        run(QStringLiteral("INSERT INTO KORVEL_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (96, 'Cobrança bancária', 'CO')"));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA)"
                           " VALUES (98011, 1, 9900, 500, 95)"));
        // The three pallets are what makes the pallet voucher appear; a later case sets them to
        // zero and the voucher goes.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO,"
                           " CODIGO_CLIENTE, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO, VALOR_TOTAL, QUANTIDADE_PALLET)"
                           " VALUES (9801, 1, 2001, '1', 98011, 500, 1, 9900, 2156.4, 3)"));
        // The title carries no settlement date and so counts as open. The duplicate shows its
        // number, its due date and its value as 2.156,40.
        run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO, VALOR,"
                           " ID_ESPECIE_COBRANCA, CODIGO_EMPRESA, CODIGO_CLIENTE)"
                           " VALUES (98111, '2001/1', TO_DATE('2026-01-12', 'YYYY-MM-DD'), TO_DATE('2026-02-14', 'YYYY-MM-DD'), 2156.4, 2156.4, 95, 1, 500)"));
        // Links the title to both the order and the outgoing invoice, which is the path from the
        // invoice to its titles.
        run(QStringLiteral("INSERT INTO KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA)"
                           " VALUES (98111, 98011, 9801)"));
        // A return of the same customer left a voucher of 150,00 of which 20,00 were used.
        run(QStringLiteral("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_CLIENTE, CODIGO_EMPRESA, OPCAO_DEVOLUCAO)"
                           " VALUES (9701, 500, 1, 'C')"));
        // 150 less the 20 already used leaves the R$ 130,00 that the voucher has to print.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, SITUACAO, DATA_ENTRADA,"
                           " ID_BOLETIM_OCORRENCIA_DEV, VOUCHER, VOUCHER_UTILIZADO)"
                           " VALUES (97011, 1, 7788, '1', 'F', TO_DATE('2026-01-08', 'YYYY-MM-DD'), 9701, 150, 20)"));
        // Company 1 lists the stubs missing for more than five days; romaneio 9900's customer has 5501's.
        run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_CANHOTO_PENDENTE_FAT = 1, CANHOTO_PENDENTE_DIAS = 5 WHERE CODIGO_EMPRESA = 1"));
        // Ten days is beyond the five-day limit set above. The date is relative to the database's
        // clock, so the stub stays exactly ten days late whenever the test runs.
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET DATA_EMISSAO = TRUNC(SYSDATE) - 10 WHERE ID_NOTA_FISCAL = 9071"));
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_DUPLICATA = 'padrao'"));
        preparaManager();
        form->PageControl1->SetActivePage(form->TabSheetNFe);
        // List 14 is emptied first, so that romaneio 9900 is the one key in it.
        U_Rotinas_BD::LimpaClausulaIn(14);
        U_Rotinas_BD::InsereClausulaIn(14, Variant(9900.0));
    }
    // Every preview shown, read back from its PDF.
    QStringList papeis(const std::function<void()>& acao, int previews, QStringList* nomes = nullptr)
    {
        QStringList textos;
        UiScript script;
        // The index is captured by value because the callback runs after this loop has ended; by
        // reference, it would no longer name the right file.
        for (int i = 0; i < previews; ++i)
            script.ExpectModal(QStringLiteral("F_Preview"), [&, i](TForm* f) {
                auto* preview = static_cast<framework::TF_Preview*>(f);
                auto* relatorio = preview->ppViewer1->Report();
                if (nomes)
                    *nomes << relatorio->objectName();
                const QString pdf = QDir(raiz.path()).filePath(QStringLiteral("papel%1.pdf").arg(i));
                // Exported from inside the callback, while the preview that holds the report is
                // still open.
                relatorio->ExportToPDF(pdf);
                // Line breaks and runs of blanks become single spaces, so a phrase is found even
                // where the PDF text spreads it out.
                textos << textoPDF(pdf).simplified();
                f->SetModalResult(mrOk);
            });
        try {
            // An EAbort ends the action quietly; any other exception is kept as text, and the
            // previews are still checked below.
            acao();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            erros << ExceptionMessage(e);
        }
        // Fails when fewer previews opened than the caller announced.
        EXPECT_EQ(script.Pending(), 0);
        return textos;
    }
    QStringList erros;
};

// With every paper due, four previews open in a fixed order: duplicate, return voucher, missing
// stubs, pallet voucher.
TEST_F(Documentos, TheBilledInvoicesPapersArePreviewedOneAfterTheOther)
{
    QStringList nomes;
    const QStringList textos = papeis([&] { form->btnDocumentos->Click(); }, 4, &nomes);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // Asserted, because the checks below read the four texts by position.
    ASSERT_EQ(nomes, (QStringList{QStringLiteral("ppRpDuplicata"), QStringLiteral("ppVoucher"), QStringLiteral("ppRelatorio"), QStringLiteral("ValePallet")}));
    for (const char* s : {"2001/1", "14/02/2026", "2.156,40", "Supermercados Planalto Ltda"})
        EXPECT_TRUE(textos[0].contains(QString::fromUtf8(s))) << s << "\n" << textos[0].toStdString();
    for (const char* s : {"VALE DEVOLUÇÃO", "Supermercados Planalto Ltda", "7788", "08/01/2026", "9701", "Valor do vale: R$ 130,00", "2001"})
        EXPECT_TRUE(textos[1].contains(QString::fromUtf8(s))) << s << "\n" << textos[1].toStdString();
    for (const char* s : {"NOTAS FISCAIS COM CANHOTO PENDENTE", "Açougue São João Ltda", "5501", "1.000,25", "10", "9900"})
        EXPECT_TRUE(textos[2].contains(QString::fromUtf8(s))) << s << "\n" << textos[2].toStdString();
    // The stub list must leave out the invoice being handled: issued today, it is not yet past the
    // five days.
    EXPECT_FALSE(textos[2].contains(QStringLiteral("Supermercados"))) << "the demo's 2001 was issued today";
    for (const char* s : {"VALE PALLET", "Transportes Serra Ltda", "Supermercados Planalto Ltda", "Quantidade de pallets: 3"})
        EXPECT_TRUE(textos[3].contains(QString::fromUtf8(s))) << s << "\n" << textos[3].toStdString();
    // The pallet voucher comes in four copies, two for the customer and two for the carrier, in
    // one report.
    for (const char* via : {"1º Via: Cliente", "2º Via: Cliente", "1º Via: Transportadora", "2º Via: Transportadora"})
        EXPECT_TRUE(textos[3].contains(QString::fromUtf8(via))) << via;
    // The duplicate text an outside routine would read, and the key lists left empty.
    EXPECT_TRUE(form->sql_impressao_duplicata.contains(QStringLiteral("PRG#4492")));
    // The run fills work lists under these keys and has to leave them empty, or the next run would
    // pick up old keys.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE IN (7, 8, 9)")), QStringLiteral("0"));
    EXPECT_TRUE(form->btnDocumentos->Enabled());
    const char* imagens[] = {"edoc_duplicata_documentos", "edoc_vale_devolucao", "edoc_canhotos_pendentes", "edoc_vale_pallet"};
    // Starts at 1, so the duplicate is not drawn; its name stays in the array to keep the index
    // equal to the number of the PDF. With -singlefile, pdftoppm draws one page and adds no page
    // number to the name.
    for (int i = 1; i < 4; ++i)
        test::executa(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-singlefile"),
                       QDir(raiz.path()).filePath(QStringLiteral("papel%1.pdf").arg(i)),
                       test::binaryDir() + QStringLiteral("/screenshots/") + QLatin1String(imagens[i])});
}

// Three layouts are tried: an unknown one stops the whole run, a customer routine that cannot run
// costs just the duplicate, and none at all goes on in silence.
TEST_F(Documentos, TheDuplicateLayoutIsCheckedFirstAndOnlyThePapersWithDataShow)
{
    struct Caso {
        const char* oQue;
        QString layout;
        QString preparo;
        QStringList relatorios;   // the previews, in order
        QStringList mensagens;    // the boxes shown besides them
    };
    // The order of the cases matters. The last one uses up the voucher (150 of 150), zeroes the
    // pallets and switches the stub list off, and nothing restores these rows. In the first,
    // invoice 1 is also unauthorised, yet the layout message alone appears, which shows which
    // check runs first.
    const Caso casos[] = {
        {"an unknown layout stops everything, even before the authorisation check", QStringLiteral("BOLETO_X"),
         QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 1"), {},
         {QStringLiteral("Layout de Duplicata (BOLETO_X) não homologado para o eDoc! Verifique os parametros de configuração do sistema.")}},
        {"a customer's own routine is not in this module: said, and the rest goes on", QStringLiteral("ex_edoc_impressao_duplicata_trovila"), {},
         {QStringLiteral("ppVoucher"), QStringLiteral("ppRelatorio"), QStringLiteral("ValePallet")},
         {QStringLiteral("Não foi possível executar a impressão da(s) duplicata(s)!")}},
        {"no layout, no voucher left, no pallets, no late stubs", QString(),
         QStringLiteral("BEGIN UPDATE KORVEL_MAT.NOTA_ENTRADA SET VOUCHER_UTILIZADO = 150 WHERE SEQUENCIAL_NOTA_ENTRADA = 97011;"
                        " UPDATE KORVEL_MAT.NOTA_SAIDA SET QUANTIDADE_PALLET = 0 WHERE SEQUENCIAL_NOTA_SAIDA = 9801;"
                        " UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_CANHOTO_PENDENTE_FAT = 0 WHERE CODIGO_EMPRESA = 1; END;"),
         {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        session->execute(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_DUPLICATA = :L"), {{QStringLiteral("L"), c.layout}});
        // Puts the invoice back to authorised, since the first case leaves it in state D; a case's
        // own preparation runs after this.
        session->execute(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 1"));
        session->commit();
        if (!c.preparo.isEmpty())
            run(c.preparo);
        QStringList nomes;
        UiScript script;
        // The messages are scripted ahead of the previews because the failed duplicate is reported
        // before the other papers open.
        for (const QString& m : c.mensagens)
            script.ExpectMessage(m, mrOk);
        for (int i = 0; i < c.relatorios.size(); ++i)
            script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
                nomes << static_cast<framework::TF_Preview*>(f)->ppViewer1->Report()->objectName();
                f->SetModalResult(mrOk);
            });
        // The unknown layout ends in an EAbort, expected here. Another exception is not caught and
        // fails the test.
        try {
            form->btnDocumentos->Click();
        } catch (const EAbort&) {
        }
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(nomes, c.relatorios);
        // Checked after the aborted run as well: the button must come back however the run ended.
        EXPECT_TRUE(form->btnDocumentos->Enabled());
    }
}

// The same button is pressed twice for an order charged by boleto, first with its title open and
// then with it settled. Both times the duplicate is absent and the other three papers are shown.
TEST_F(Documentos, BoletoInvoicesWithOpenTitlesGoToTheGenerationAndSettledOnesAreSaid)
{
    // The order is charged by bank collection: a boleto, no duplicate.
    run(QStringLiteral("UPDATE KORVEL_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 96 WHERE SEQUENCIAL_PEDIDO = 98011"));
    QStringList nomes;
    papeis([&] { form->btnDocumentos->Click(); }, 3, &nomes);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ppVoucher"), QStringLiteral("ppRelatorio"), QStringLiteral("ValePallet")}));
    // The open title goes to the boleto homologation check; a title without a bank account is on
    // no homologated account, so no boleto is made (the run itself is the boleto dialog's).
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 98111")),
              QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE IN (7, 8, 9)")), QStringLiteral("0"));
    EXPECT_TRUE(form->btnDocumentos->Enabled());
    // The callbacks append to this list, so the names of the first run have to go before the
    // second.
    nomes.clear();
    // Settled, the titles are reprinted from the receivables program; the other papers follow.
    erros.clear();
    // A settlement date is what turns the open title into a settled one.
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE) WHERE SEQUENCIAL_TITULO_RECEBER = 98111"));
    // Scripted by hand because papeis expects previews alone, and here a message comes before
    // them.
    UiScript script;
    script.ExpectMessage(QStringLiteral("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no programa de "
                                        "Títulos a Receber."),
                         mrOk);
    for (int i = 0; i < 3; ++i)
        script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
            nomes << static_cast<framework::TF_Preview*>(f)->ppViewer1->Report()->objectName();
            f->SetModalResult(mrOk);
        });
    form->btnDocumentos->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ppVoucher"), QStringLiteral("ppRelatorio"), QStringLiteral("ValePallet")}));
}

// The same button is tried with the invoice in state D and then in state A: the first ends in a
// message and an EAbort, the second reaches the certificate dialog.
TEST_F(Documentos, TheCertificatesNeedAnAuthorisedInvoice)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 1"));
    // The query is read again so that the manager sees the state just written to the table.
    form->Q_NFe->Close();
    form->Q_NFe->Open();
    {
        UiScript script;
        // The script matches on part of the text: the message has to name invoice 2001.
        script.ExpectMessage(QStringLiteral("2001"), mrOk);
        // The handler is called directly instead of through a click, so that the EAbort reaches
        // the check.
        EXPECT_THROW(form->BtnCertificadosClick(nullptr), EAbort);
        EXPECT_EQ(script.Pending(), 0);
    }
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 1"));
    // Authorised, the invoice gets the certificate dialog.
    UiScript script;
    // The dialog is closed with a cancel: the test is about reaching it, not about printing
    // certificates.
    script.ExpectModal(QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao"), [](TForm* f) { f->SetModalResult(mrCancel); });
    form->BtnCertificadosClick(nullptr);
    EXPECT_EQ(script.Pending(), 0);
}

} // namespace edoc_documentos_test
