// The NFS-e view's print and preview through the manager: an authorised NFS-e rendered by the
// manager's printer or as a PDF in the company's town, by its RPS number and series; one the
// manager does not render is shown on the local conference copy.
#include "impressao_fixture.h"
#include "nfse_fixture.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_nfse_impressao_test {

using test::kNFSe298;
using test::kNFSe301;

// Joins the NFS-e opening of nfse_fixture.h to ImpressaoFixture, so a test has both the form open
// on chosen invoices and the print commands run, through chamadas(). Manager replies are queued in
// the order the form will ask: in the print tests the flag comes first, so pedido(0) is the flag
// and pedido(1) the render request.
class ImpressaoNFSe : public test::NFSeFixtureOn<test::ImpressaoFixture> {
protected:
    // The taxable-unit flag the print asks first.
    void aceitaFlag() { manager.Reply(200, "OK", "text/plain"); }
};

TEST_F(ImpressaoNFSe, ThePrintOnThePDFWayDownloadsTheNFSeByItsRPSInTheCompanysTownAndPrintsIt)
{
    // This parameter puts company 1 on the PDF way: the render request ends in url=1 and the file
    // goes to lp, instead of the manager being given a printer name.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1 WHERE CODIGO_EMPRESA = 1"));
    UiScript script;
    abreNFSe({kNFSe298}, script, [&](edoc::TF_eDoc* f) {
        aceitaFlag();
        servePDF(QStringLiteral("nfse298.pdf"), QStringLiteral("NFS-e 298 Coopervale"));
        f->btnImprime->Click();
        // The RPS number and the invoice id travel apart: NumRPS is 298 while ChaveNota is 9853,
        // the id in kNFSe298.
        EXPECT_EQ(pedido(1).target, QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=Trindade&NumRPS=298&SerieRPS=A1&ChaveNota=9853&url=1"));
        ASSERT_EQ(chamadas().size(), 1);
        EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("lp|"))) << chamadas().first().toStdString();
        EXPECT_TRUE(textoPDF(copia(0)).contains(QStringLiteral("NFS-e 298 Coopervale")));
    }, [&] { script.ExpectMessage(QStringLiteral("Documentos impressos na impressora padrão!"), mrOk); });
}

TEST_F(ImpressaoNFSe, ThePrintOnThePrinterWayAsksTheManagersPrinterAndATypingOneIsNotPrinted)
{
    UiScript script;
    abreNFSe({kNFSe298, kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        // The chosen printer is the second of the list and has a space and accents, so the request
        // must carry it form-encoded, as Expedi%C3%A7%C3%A3o+Laser.
        escolheImpressora(QStringLiteral("Fiscal 01;Expedição Laser"), QStringLiteral("Expedição Laser"));
        aceitaFlag();
        manager.Reply(200, "OK", "text/plain");
        // 301 is the current row after the opening; 298 is the one to print.
        ASSERT_TRUE(f->Q_NFSe->Locate(QStringLiteral("ID_NOTA_FISCAL"), Variant(double(kNFSe298))));
        f->btnImprime->Click();
        EXPECT_EQ(pedido(1).target, QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=Trindade&NumRPS=298&SerieRPS=A1&ChaveNota=9853"
                                                   "&Impressora=Expedi%C3%A7%C3%A3o+Laser&ModoImpressao=Impressora&quantidade=1&Url=0"));
        ASSERT_TRUE(f->Q_NFSe->Locate(QStringLiteral("ID_NOTA_FISCAL"), Variant(double(kNFSe301))));
        aceitaFlag();
        // The flag is asked before the invoice's state is looked at, so even the refused invoice
        // uses up a reply: flag and render for 298 plus the flag for 301 make the three requests
        // below.
        f->btnImprime->Click();
        EXPECT_EQ(pedidos().size(), 3) << "only the flag for the typing one";
        EXPECT_TRUE(chamadas().isEmpty());
    }, [&] {
        script.ExpectMessage(QStringLiteral("Documentos impressos na impressora padrão!"), mrOk);
        script.ExpectMessage(QStringLiteral("Os Documentos 301 não serão impressos"), mrOk);
    });
}

TEST_F(ImpressaoNFSe, ThePreviewOpensTheRenderedNFSeAndATypingOneShowsItsConferenceCopy)
{
    UiScript script;
    abreNFSe({kNFSe298, kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        ASSERT_TRUE(f->Q_NFSe->Locate(QStringLiteral("ID_NOTA_FISCAL"), Variant(double(kNFSe298))));
        servePDF(QStringLiteral("nfse298.pdf"), QStringLiteral("NFS-e 298 Coopervale"));
        f->btnPreview->Click();
        // A preview asks no flag first, so the render request is already pedido(0).
        EXPECT_EQ(pedido(0).target, QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=Trindade&NumRPS=298&SerieRPS=A1&ChaveNota=9853&url=1"));
        ASSERT_EQ(chamadas().size(), 1);
        EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("xdg-open|"))) << chamadas().first().toStdString();
        EXPECT_TRUE(f->RichProgresso->toPlainText().isEmpty());
        ASSERT_TRUE(f->Q_NFSe->Locate(QStringLiteral("ID_NOTA_FISCAL"), Variant(double(kNFSe301))));
        // A script of its own for the second preview, so its Pending() counts the conference copy
        // alone and not what the outer script still expects.
        UiScript copia;
        copia.ExpectModal(QStringLiteral("F_Preview"), [](TForm* p) { p->SetModalResult(mrOk); });
        f->btnPreview->Click();
        EXPECT_EQ(copia.Pending(), 0) << "the local conference copy of the typing one";
        // Both requests belong to the preview of 298.
        EXPECT_EQ(pedidos().size(), 2) << "nothing more asked of the manager for it";
        EXPECT_EQ(f->Q_DanfeConferenciaNFSe->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger(), kNFSe301);
    });
}

} // namespace edoc_nfse_impressao_test
