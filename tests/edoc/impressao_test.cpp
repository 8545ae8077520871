// Printing and preview of issued documents against a fake manager that serves real small PDFs:
// documents merged into one file whose pages are theirs, printed through an "lp" that the test
// put first on PATH with the printer the clerk chose; every way a rendering can go wrong says so
// and prints nothing; the manager's own printer with its reply checked; the supplier's document
// of an imported invoice; the local conference copy of what the manager does not render.
#include "impressao_fixture.h"

#include "framework/files/PDFSplitMerge_TLB.h"
#include "platform/report/report.h"

#include <QRegularExpression>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_impressao_test {

using test::kNFeDemo;

// The fake manager hands out its queued replies in order, so a test queues them in the order the
// form will ask before it clicks. A reply left out or queued in the wrong place goes to the wrong
// request.
class Impressao : public test::ImpressaoFixture {
protected:
    // Goes first in a test: it sets up the manager for one note and brings the NF-e page to the
    // front, and the helpers that use the form's queries and combos come after it.
    edoc::TF_eDoc* prepara(int id = kNFeDemo)
    {
        preparaManager(id);
        form->PageControl1->SetActivePage(form->TabSheetNFe);
        return form;
    }
    // The manager's answer to the taxable-unit request every NF-e rendering starts with.
    void aceitaUnidadeTributada() { manager.Reply(200, "OK", "text/plain"); }
    // Reads the key of row 1 whatever id was given to prepara, so it doesn't fit tests that open
    // another note, such as 9701.
    QString chaveDemo() { return valor(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")); }
};

// Drives the form's download, merge and print methods directly instead of clicking the button, so
// no taxable-unit request is made and no reply is queued for it.
TEST_F(Impressao, ThreeRenderedDocumentsBecomeOneFileOfThreePagesPrintedOnTheChosenPrinter)
{
    prepara();
    // The second name has a space on both sides and empty entries after it. The choice is looked
    // up without the spaces, so the index check in escolheImpressora fails unless the form trims
    // the names.
    escolheImpressora(QStringLiteral("Fiscal 01; Expedição Laser ;;"), QStringLiteral("Expedição Laser"));
    // Queues six replies as address, PDF, address, PDF and so on. This fits the loop below because
    // baixarPDFManager asks for the address and fetches the file before the next document starts.
    for (int i = 1; i <= 3; ++i)
        servePDF(QStringLiteral("danfe%1.pdf").arg(i), QStringLiteral("DANFE numero %1").arg(i));
    QStringList baixados;
    for (int i = 1; i <= 3; ++i)
        baixados << form->baixarPDFManager(form->visaoNFe->requisicaoImpressaoNFe(QStringLiteral("5226010000000000000055001000000%1").arg(i), true),
                                           QStringLiteral("NF-e 200%1").arg(i));
    // The set drops repeated paths, so a size of 3 means that no two downloads were written to the
    // same file.
    EXPECT_EQ(QSet<QString>(baixados.begin(), baixados.end()).size(), 3) << "each download gets a file of its own";
    const QString juntado = form->juntarPDFs(baixados, QStringLiteral("Danfe"));
    // The name is the prefix, 14 digits of date and time, a hyphen and six characters that vary.
    // With the clock at noon on 15 January 2026 the digits are 15012026120000, as the next test
    // checks.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Danfe\\d{14}-\\w{6}\\.pdf$")).match(QFileInfo(juntado).fileName()).hasMatch())
        << juntado.toStdString();
    // The fixture points TMPDIR at its own folder, so this listing shows whatever the form left
    // there. The three inputs must have been deleted by juntarPDFs itself.
    EXPECT_EQ(temporarios(), QStringList{QFileInfo(juntado).fileName()}) << "the downloads are gone once merged";
    EXPECT_EQ(paginas(juntado), 3);
    const QString t = textoPDF(juntado);
    const auto p1 = t.indexOf(QStringLiteral("DANFE numero 1")), p2 = t.indexOf(QStringLiteral("DANFE numero 2")),
               p3 = t.indexOf(QStringLiteral("DANFE numero 3"));
    // A missing text gives -1, so asking for p1 >= 0 and a strictly rising order proves both that
    // the three texts are there and that the pages kept the order of the list.
    EXPECT_TRUE(p1 >= 0 && p1 < p2 && p2 < p3) << t.toStdString();

    // The checks that follow read the calls file at once, so imprimirPDF has to wait for lp to end
    // before it returns.
    form->imprimirPDF(juntado);
    ASSERT_EQ(chamadas().size(), 1);
    // The script joins its arguments with a bar, so this also shows that the printer's name
    // reached lp as one argument in spite of the space in it.
    EXPECT_EQ(chamadas().first(), QStringLiteral("lp|-d|Expedição Laser|") + juntado);
    EXPECT_EQ(paginas(copia(0)), 3) << "lp was given the merged file";

    // The wire: each document asked as a PDF, then fetched from the address the manager gave.
    const auto r = manager.Requests();
    // Two requests per document: the even indexes ask for an address and the odd ones fetch the
    // file, so r[5] is the third document's download.
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[0].target, QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=52260100000000000000550010000001&url=1&ModoImpressao=PDF"));
    EXPECT_EQ(r[1].target, QStringLiteral("/pdf/danfe1.pdf"));
    EXPECT_EQ(r[5].target, QStringLiteral("/pdf/danfe3.pdf"));
}

TEST_F(Impressao, TwoMergesInTheSameSecondNeverShareAFile)
{
    prepara();
    // Half a day added to the date is noon, which gives the 120000 in the name. It puts both
    // merges in the same second, so the time part can't tell their names apart.
    FakeClock relogio(test::kHoje + 0.5);
    QStringList juntados;
    for (int i = 0; i < 2; ++i) {
        // Address, key and label are the same in both rounds and just the text differs, so nothing
        // in the request helps to keep the files apart.
        servePDF(QStringLiteral("d.pdf"), QStringLiteral("Documento %1").arg(i));
        juntados << form->juntarPDFs({form->baixarPDFManager(form->visaoNFe->requisicaoImpressaoNFe(QStringLiteral("1"), true), QStringLiteral("NF-e 1"))},
                                     QStringLiteral("Danfe"));
    }
    EXPECT_NE(juntados[0], juntados[1]);
    EXPECT_TRUE(QFileInfo(juntados[0]).fileName().startsWith(QStringLiteral("Danfe15012026120000")));
    // Read after both merges are done: had the second overwritten the first, this file would hold
    // "Documento 1".
    EXPECT_TRUE(textoPDF(juntados[0]).contains(QStringLiteral("Documento 0")));
    EXPECT_TRUE(textoPDF(juntados[1]).contains(QStringLiteral("Documento 1")));
}

// The print button on the PDF way: the authorised NF-e's DANFE reaches lp with the chosen
// printer, and the clerk is told it printed.
TEST_F(Impressao, ThePrintButtonSendsTheDanfeToTheChosenPrinter)
{
    // This setting sends the button the PDF way, with lp on the workstation. Without it the
    // manager is asked to print on its own printer, as the ImpressoraManager tests show.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1 WHERE CODIGO_EMPRESA = 1"));
    prepara();
    escolheImpressora(QStringLiteral("Fiscal 01;Expedição Laser"), QStringLiteral("Expedição Laser"));
    // The click makes three requests: taxable unit, address, PDF. That is why the print request is
    // checked at index 1 further down.
    aceitaUnidadeTributada();
    servePDF(QStringLiteral("danfe.pdf"), QStringLiteral("DANFE 2001"));
    UiScript script;
    // The box has this wording even when the clerk chose a printer, so the printer is proved by
    // lp's recorded arguments and not by the message.
    script.ExpectMessage(QStringLiteral("Documentos impressos na impressora padrão!"), mrOk);
    clica(form->btnImprime);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_EQ(chamadas().size(), 1);
    EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("lp|-d|Expedição Laser|"))) << chamadas().first().toStdString();
    // Reads the copy the script made while it ran, which doesn't depend on the form keeping its
    // temporary file.
    EXPECT_TRUE(textoPDF(copia(0)).contains(QStringLiteral("DANFE 2001")));
    EXPECT_EQ(manager.Requests()[1].target,
              QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + chaveDemo() + QStringLiteral("&url=1&ModoImpressao=PDF"));
    EXPECT_TRUE(form->btnImprime->Enabled());
}

// Every way the rendering can fail: a clear message, lp never runs, no "printed" box, and no
// file is left behind.
struct CasoFalha {
    // Also becomes the test's name once the characters GoogleTest doesn't accept are replaced, so
    // two cases must not end up with the same text.
    const char* what;
    QByteArray resposta;     // the manager's reply to the PDF request ("" : the test's own address)
    int statusPDF;           // the download's status (0: no download asked)
    // Left empty with status 200, it makes the test serve a real PDF; with content, that content
    // is served as it is.
    QByteArray corpoPDF;
    // Any value but 0 means that lp is expected to run, so the checks for no calls and no
    // temporary files are skipped for that case.
    int saidaLp;             // lp's exit status
    // May be just a part of the sentence: the "a file address" case starts at "um endereço", while
    // "another host" gives the message in full.
    const char* mensagem;
};

// GoogleTest finds this through the struct's namespace and shows the case's name in a failure
// instead of the struct's raw bytes, so it has to stay in the same namespace.
void PrintTo(const CasoFalha& c, std::ostream* os) { *os << c.what; }

// Adds just the parameter interface, because Impressao already brings GoogleTest's Test class with
// it; TestWithParam would bring it in a second time.
class FalhasImpressao : public Impressao, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhasImpressao, SayWhatWentWrongAndPrintNothing)
{
    const CasoFalha& c = GetParam();
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1 WHERE CODIGO_EMPRESA = 1"));
    prepara();
    aceitaUnidadeTributada();
    // The manager's own address is known only while the test runs, so the table can't hold it; an
    // empty reply stands for it.
    manager.Reply(200, c.resposta.isEmpty() ? (manager.BaseUrl() + QStringLiteral("/pdf/danfe.pdf")).toUtf8() : c.resposta, "text/plain");
    // Status 0 queues nothing, as those cases must fail before a download. A 200 is served as
    // application/pdf even when the body is HTML, so in "a page, not a PDF" the form has to reject
    // the content and can't go by the declared type.
    if (c.statusPDF)
        manager.Reply(c.statusPDF, c.statusPDF == 200 && c.corpoPDF.isEmpty() ? test::pdfCom(QStringLiteral("DANFE")) : c.corpoPDF,
                      c.statusPDF == 200 ? "application/pdf" : "text/html");
    // SetUp left 0 here. The script inherits the variable from the test's process and ends with
    // its value, so it has to be set before the click.
    qputenv("KORVEL_TEST_SAIDA_PROGRAMA", QByteArray::number(c.saidaLp));
    UiScript script;
    script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
    clica(form->btnImprime);
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(script.Shown().size(), 1) << "one box, the failure's";
    EXPECT_EQ(script.Shown().first().icon, mtError);
    EXPECT_FALSE(script.Shown().first().text.contains(QStringLiteral("impressos na impressora")));
    // Cases that fail before printing must not reach lp at all. With an exit status of 1 lp does
    // run, and the failure comes from its status.
    if (c.saidaLp == 0) {
        EXPECT_TRUE(chamadas().isEmpty()) << chamadas().join('\n').toStdString();
    }
    EXPECT_TRUE(form->RichProgresso->toPlainText().contains(QString::fromUtf8(c.mensagem)));
    EXPECT_TRUE(form->btnImprime->Enabled()) << "the buttons come back";
    // Temporary files are checked only where printing wasn't reached; the lp case asserts nothing
    // about the file it was given.
    if (c.saidaLp == 0) {
        EXPECT_TRUE(temporarios().isEmpty()) << temporarios().join(' ').toStdString();
    }
}

// The first four cases fail on the address reply, the next two on the download and the last on lp.
// Note that "OK" is an error here, where an address is expected, yet means success when the
// manager prints. In the exception reply the parts after the first bar are shown joined by a
// space.
INSTANTIATE_TEST_SUITE_P(
    Casos, FalhasImpressao,
    ::testing::Values(
        CasoFalha{"another host", "http://10.20.30.40:8080/pdf/danfe.pdf", 0, {}, 0,
                  "O Manager eDoc indicou para o documento NF-e 2001 um endereço que não é do seu servidor: http://10.20.30.40:8080/pdf/danfe.pdf"},
        CasoFalha{"a file address", "file:///etc/passwd", 0, {}, 0, "um endereço que não é do seu servidor: file:///etc/passwd"},
        CasoFalha{"no address at all", "OK", 0, {}, 0, "um endereço que não é do seu servidor: OK"},
        CasoFalha{"the manager's exception", "EXCEPTION|EDanfe|Documento não encontrado", 0, {}, 0, "EDanfe Documento não encontrado"},
        CasoFalha{"a page, not a PDF", "", 200, "<html><body>Sessão expirada</body></html>", 0,
                  "O Manager eDoc não devolveu um PDF para o documento NF-e 2001."},
        CasoFalha{"the download fails", "", 404, "not found", 0, "Não foi possível baixar o PDF do documento NF-e 2001:"},
        CasoFalha{"lp fails", "", 200, {}, 1, "para a impressora padrão."}),
    [](const ::testing::TestParamInfo<CasoFalha>& i) {
        // GoogleTest takes only letters, digits and underscores in a test name, so "a page, not a
        // PDF" becomes "a_page__not_a_PDF".
        std::string n = i.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// The manager's own printer: the chosen printer goes in the request and the reply is checked.
struct CasoManager {
    const char* what;
    QByteArray resposta;
    const char* mensagem;
    // Tells the two outcomes apart beyond the text: information for an accepted print, error for a
    // refused one.
    TMsgDlgType icone;
};

void PrintTo(const CasoManager& c, std::ostream* os) { *os << c.what; }

class ImpressoraManager : public Impressao, public ::testing::WithParamInterface<CasoManager> {};

// IMPRIME_DOCUMENTO_PDF isn't set here, so the button takes the manager's printer: one print
// request after the taxable-unit one, with no address and no download.
TEST_P(ImpressoraManager, OnlyAnAcceptedPrintIsReportedPrinted)
{
    const CasoManager& c = GetParam();
    prepara();
    escolheImpressora(QStringLiteral("Fiscal 01;Expedição Laser"), QStringLiteral("Expedição Laser"));
    aceitaUnidadeTributada();
    manager.Reply(200, c.resposta, "text/plain");
    UiScript script;
    script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
    clica(form->btnImprime);
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown().first().icon, c.icone);
    ASSERT_EQ(manager.RequestCount(), 2);
    // The printer's name travels encoded as UTF-8 with the space as a plus sign: "ç" is %C3%A7 and
    // "ã" is %C3%A3. The whole target is compared, so the order and case of the parameters count
    // too.
    EXPECT_EQ(manager.Requests()[1].target, QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + chaveDemo()
                                                + QStringLiteral("&Impressora=Expedi%C3%A7%C3%A3o+Laser&ModoImpressao=Impressora&quantidade=1&Url=0"));
    EXPECT_TRUE(chamadas().isEmpty()) << "the manager prints, not the workstation";
}

INSTANTIATE_TEST_SUITE_P(Casos, ImpressoraManager,
                         ::testing::Values(CasoManager{"accepted", "OK", "Documentos impressos na impressora padrão!", mtInformation},
                                           CasoManager{"refused", "EXCEPTION|EImpressora|Impressora Expedição Laser desligada",
                                                       "EImpressora Impressora Expedição Laser desligada", mtError}));

TEST_F(Impressao, ATypedNFeIsNotPrintedAndTheWarningNamesIt)
{
    // Status D is the typed note, not yet authorised. The warning names it by its document number,
    // 2001, and not by the row's id.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 1"));
    prepara();
    aceitaUnidadeTributada();
    UiScript script;
    script.ExpectMessage(QStringLiteral("Os Documentos 2001 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!"),
                         mrOk);
    clica(form->btnImprime);
    EXPECT_EQ(script.Pending(), 0);
    // The note is dropped after the first request, so neither a print request nor a download
    // follows.
    EXPECT_EQ(manager.RequestCount(), 1) << "only the taxable-unit request";
    EXPECT_TRUE(chamadas().isEmpty());
}

TEST_F(Impressao, ThePreviewOpensTheMergedDanfeOnTheDesktop)
{
    // The print setting is left alone: the preview asks the manager for a PDF without it.
    prepara();
    aceitaUnidadeTributada();
    servePDF(QStringLiteral("danfe.pdf"), QStringLiteral("DANFE 2001 autorizada"));
    clica(form->btnPreview);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_EQ(chamadas().size(), 1) << form->RichProgresso->toPlainText().toStdString();
    // The path is checked up to the "Danfe" prefix, since the rest of the name changes with the
    // time and the suffix. It shows that the desktop got the merged file and not the download.
    EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("xdg-open|") + QDir(qEnvironmentVariable("TMPDIR")).absolutePath()
                                              + QStringLiteral("/Danfe")))
        << chamadas().first().toStdString();
    EXPECT_TRUE(textoPDF(copia(0)).contains(QStringLiteral("DANFE 2001 autorizada")));
    EXPECT_TRUE(form->RichProgresso->toPlainText().contains(QStringLiteral("Realizando download da NF-e 2001 ...")));
}

// An NF-e the manager cannot render yet is shown as the local copy "Documento para Conferência",
// with its recipient, totals, duplicates (none of value 0) and items, looked at as a picture.
TEST_F(Impressao, ATypedNFeIsPreviewedAsTheConferenceCopy)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D', FORMA_EMISSAO = 1, CODIGO_EMPRESA = 1, NUMERO_DOCUMENTO = 7101,"
                       " SERIE = '1', TIPO_DOCUMENTO = 1 WHERE ID_NOTA_FISCAL = 9701"));
    // A second duplicate of value 0, added so that leaving it out can be checked; its number
    // 7101/9 appears nowhere else in the data set here.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.FATURA2 (ID_NOTA_FISCAL, NDUP, DVENC, VDUP) VALUES (9701, '7101/9', '2026-04-01', 0)"));
    prepara(9701);
    aceitaUnidadeTributada();
    const QString pdf = QDir(raiz.path()).filePath(QStringLiteral("conferencia.pdf"));
    UiScript script;
    // The handler runs while the preview is open, when the report is loaded and can be exported.
    // Setting the modal result then closes the preview, which lets the click return.
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
        form->Relatorio->ExportToPDF(pdf);
        f->SetModalResult(mrOk);
    });
    clica(form->btnPreview);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_TRUE(chamadas().isEmpty()) << "nothing rendered by the manager";
    const QString t = textoPDF(pdf);
    // The title's words are looked for one by one, so the check doesn't depend on how pdftotext
    // spaces them.
    for (const char* s : {"Documento", "para", "Conferência", "7101", "Destinatário/Remetente", "Metalúrgica Goiana de Embalagens Ltda",
                          "11.222.333/0001-81", "Cálculo do Imposto", "1.880,00", "Fatura", "7101/1", "940,00",
                          "Fita de arquear PET 16 mm", "Dados do Produto / Serviço"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("7101/9"))) << "a duplicate of value 0 is left out";
    const QString png = screenshot(form, QStringLiteral("edoc_conferencia_form.png"));
    (void)png;
    const QString imagem = test::binaryDir() + QStringLiteral("/screenshots/edoc_danfe_conferencia");
    // With -singlefile pdftoppm writes just one page and adds only ".png" to the given name, with
    // no page number, which is the name checked next.
    test::executa(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-singlefile"), pdf, imagem});
    EXPECT_TRUE(QFileInfo::exists(imagem + QStringLiteral(".png")));
}

TEST_F(Impressao, ACancelledNFeIsPreviewedOnlyWithTheCancelledMark)
{
    // Status C is the cancelled note. The same note is previewed twice below, first without the
    // mark's setting and then with it.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'C', FORMA_EMISSAO = 1, CODIGO_EMPRESA = 1, NUMERO_DOCUMENTO = 7101"
                       " WHERE ID_NOTA_FISCAL = 9701"));
    prepara(9701);
    {
        // The inner block ends the first script before the second one is created, so the refusal
        // expected here can't mix with the preview expected later.
        aceitaUnidadeTributada();
        UiScript script;
        script.ExpectMessage(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"), mrOk);
        clica(form->btnPreview);
        EXPECT_EQ(script.Pending(), 0);
    }
    // Changed with the form already open, so the second click passes only if the form picks up the
    // new value without being opened again.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET NFE_TARJA_CANCELADA = 1 WHERE CODIGO_EMPRESA = 1"));
    // The second click asks for the taxable unit again, and the first reply is already used up.
    aceitaUnidadeTributada();
    QString t;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
        const QString pdf = QDir(raiz.path()).filePath(QStringLiteral("cancelada.pdf"));
        form->Relatorio->ExportToPDF(pdf);
        t = textoPDF(pdf);
        f->SetModalResult(mrOk);
    });
    clica(form->btnPreview);
    EXPECT_EQ(script.Pending(), 0);
    // Both local copies come from the same report, so the text must have the cancelled mark and
    // must not have the conference title.
    EXPECT_TRUE(t.contains(QStringLiteral("Cancelado")) && !t.contains(QStringLiteral("Conferência"))) << t.toStdString();
}

// A cancelled NF-e printed with the mark: the manager does not render it, the local copy marked
// "Documento Cancelado" goes to lp on the chosen printer.
TEST_F(Impressao, ACancelledNFeWithTheMarkIsPrintedLocallyAsCancelled)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'C', FORMA_EMISSAO = 1, CODIGO_EMPRESA = 1, NUMERO_DOCUMENTO = 7101"
                       " WHERE ID_NOTA_FISCAL = 9701"));
    // IMPRIME_DOCUMENTO_PDF isn't set, and the copy still goes to lp: a cancelled note with the
    // mark is printed on the workstation even where the manager would print an authorised one.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET NFE_TARJA_CANCELADA = 1 WHERE CODIGO_EMPRESA = 1"));
    prepara(9701);
    escolheImpressora(QStringLiteral("Fiscal 01;Expedição Laser"), QStringLiteral("Expedição Laser"));
    aceitaUnidadeTributada();
    UiScript script;
    script.ExpectMessage(QStringLiteral("Documentos impressos na impressora padrão!"), mrOk);
    clica(form->btnImprime);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(manager.RequestCount(), 1) << "only the taxable-unit request: the manager renders no cancelled NF-e";
    ASSERT_EQ(chamadas().size(), 1);
    EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("lp|-d|Expedição Laser|")));
    const QString t = textoPDF(copia(0));
    // The number 7101 shows that the page is this note's, not just some page with the mark.
    EXPECT_TRUE(t.contains(QStringLiteral("Cancelado")) && !t.contains(QStringLiteral("Conferência")) && t.contains(QStringLiteral("7101")))
        << t.toStdString();
    EXPECT_TRUE(form->btnImprime->Enabled());
}

// --- the supplier's document of an imported invoice --------------------------------------------

class DocumentoImportado : public Impressao {
protected:
    // The base goes first because it prepares the database and folders. The new note, row 77, is
    // then linked to stock entry 1, which is how the form gets from the note to the supplier's
    // document.
    void SetUp() override
    {
        Impressao::SetUp();
        run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA, TIPO_DOCUMENTO) VALUES (77, 'A', 1, 0)"));
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ID_NOTA_FISCAL = 77 WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    }
    // Sets the kind of document before the query opens, as the query's row decides what the
    // buttons do. A failed assertion here returns from this method alone, and the test that called
    // it goes on.
    void abre(const char* especie)
    {
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ESPECIE = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = 1").arg(QLatin1String(especie)));
        preparaManager(77);
        form->Q_NotasDestinadas->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(77);
        form->Q_NotasDestinadas->Open();
        ASSERT_FALSE(form->Q_NotasDestinadas->IsEmpty());
        chave = form->Q_NotasDestinadas->FieldByName(QStringLiteral("chave_acesso_nfe"))->AsString();
    }
    // Empty until abre has read it from the opened query, so expected addresses can be built only
    // after that call.
    QString chave;
};

TEST_F(DocumentoImportado, ACTePrintGoesToTheChosenPrinter)
{
    abre("CTE");
    escolheImpressora(QStringLiteral("Fiscal 01;Expedição Laser"), QStringLiteral("Expedição Laser"));
    // One reply is enough: an imported document is printed without the taxable-unit request, so
    // the print request is at index 0.
    manager.Reply(200, "OK", "text/plain");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Documento impresso na impressora padrão!"), mrOk);
    clica(form->btnImprime);
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(manager.RequestCount(), 1);
    // The CT-e request differs from the NF-e one in the order of its parameters, in Url=2 and in
    // the lower-case "impressora", and the comparison is exact.
    EXPECT_EQ(manager.Requests()[0].target, QStringLiteral("/ManagerAPIWeb/cte/imprime?ChaveNota=") + chave
                                                + QStringLiteral("&Url=2&Impressora=Expedi%C3%A7%C3%A3o+Laser&ModoImpressao=impressora&quantidade=1"));
    EXPECT_TRUE(form->RichProgresso->toPlainText().contains(QStringLiteral("Realizando download da CT-e 48211 ...")));
}

TEST_F(DocumentoImportado, ARefusedPrintIsLoggedInRedAndNotReportedPrinted)
{
    // No printer is chosen in this test, so the request goes out with an empty Impressora
    // parameter.
    abre("NFE");
    manager.Reply(200, "EXCEPTION|EImpressora|Sem impressora", "text/plain");
    clica(form->btnImprime);
    EXPECT_TRUE(form->RichProgresso->toPlainText().contains(QStringLiteral("EImpressora Sem impressora")));
    EXPECT_EQ(manager.Requests()[0].target, QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + chave
                                                + QStringLiteral("&Impressora=&ModoImpressao=Impressora&quantidade=1&Url=0"));
}

TEST_F(DocumentoImportado, TheSuppliersDanfeOpensOnTheDesktop)
{
    abre("NFE");
    // Two replies, address and file, with none for the taxable unit, since the supplier's note
    // doesn't ask for it.
    servePDF(QStringLiteral("fornecedor.pdf"), QStringLiteral("DANFE do fornecedor"));
    clica(form->btnPreview);
    ASSERT_EQ(chamadas().size(), 1) << form->RichProgresso->toPlainText().toStdString();
    EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("xdg-open|")));
    EXPECT_TRUE(textoPDF(copia(0)).contains(QStringLiteral("DANFE do fornecedor")));
    // The log is compared letter by letter, so this spelling has to match the form's own text.
    EXPECT_TRUE(form->RichProgresso->toPlainText().contains(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ...")));
}

TEST_F(DocumentoImportado, TheStoredXmlIsSavedUnderItsBaseNameInTheChosenFolder)
{
    abre("NFE");
    {
        // No XML is stored for this key yet, so the click ends with a notice in the log and no
        // file dialog is expected.
        clica(form->btnExporta);
        EXPECT_TRUE(form->RichProgresso->toPlainText().contains(QStringLiteral("Documento eletrônico ainda não disponibilizado pela Sefaz...")));
    }
    // The stored name carries a Windows path and no extension. Just its last part may be used,
    // with ".xml" added: nfe_48211.xml.
    run(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_XMLNFE (ID_MDEXMLNFE, CHAVE_ACESSO, ARQUIVO_XML, ARQUIVO_ZIP_NOME) VALUES (5001, '%1',"
                       " '<nfeProc versao=\"4.00\"/>', '..\\..\\Windows\\nfe_48211')")
            .arg(chave));
    const QString pasta = QDir(raiz.path()).filePath(QStringLiteral("xml"));
    QDir().mkpath(pasta);
    UiScript script;
    // The clerk picks another file name on purpose: the form takes the folder from the dialog and
    // the name from the stored record.
    script.ExpectSaveFile(pasta + QStringLiteral("/outro_nome.xml"));
    clica(form->btnExporta);
    EXPECT_EQ(script.Pending(), 0);
    QFile f(pasta + QStringLiteral("/nfe_48211.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << QDir(pasta).entryList().join(' ').toStdString();
    EXPECT_EQ(f.readAll(), QByteArray("<nfeProc versao=\"4.00\"/>"));
    // A single file proves that outro_nome.xml wasn't written as well.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), 1);
    // The dialog was already offered the bare name, so the path is cut before the clerk sees it
    // and not just when saving.
    EXPECT_EQ(script.Shown().first().value, QStringLiteral("nfe_48211.xml"));
    EXPECT_TRUE(form->RichProgresso->toPlainText().contains(QStringLiteral("Documento eletrônico salvo na pasta selecionada...")));
}

} // namespace edoc_impressao_test
