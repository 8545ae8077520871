// The local conference copies of the documents the manager cannot render (the DACTE of a typed
// CT-e, the manual CT-e's copy, the NFS-e's), the pallet voucher and the trip-fuelling printout,
// each laid out by the report engine into a PDF and a picture, with the demo's values on them.
#include "cte_fixture.h"
#include "impressao_fixture.h"
#include "nfse_fixture.h"

#include "platform/report/report.h"

#include <QTest>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_conferencia_transporte_test {

// Lays the CT-e helpers over the printing fixture, so a test can open the CT-e view and also read
// the recorded print and open calls. In the tests of the preview button, previewCTe opens the view
// and ticks the rows, and the callback then presses the button.
class Conferencia : public test::CTeFixtureOn<test::ImpressaoFixture> {
protected:
    // The report exported while its preview is up, a picture of its first page kept beside it.
    QString exporta(report::TppReport* r, const QString& nome, const std::function<void()>& acao)
    {
        const QString pasta = test::binaryDir() + QStringLiteral("/screenshots/");
        QDir().mkpath(pasta);
        const QString pdf = pasta + nome + QStringLiteral(".pdf");
        UiScript script;
        // The report is captured while acao waits in the modal preview, and mrOk then lets acao go
        // on to its end.
        script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
            r->ExportToPDF(pdf);
            r->SavePageImage(1, pasta + nome + QStringLiteral(".png"), 110);
            f->SetModalResult(mrOk);
        });
        acao();
        EXPECT_EQ(script.Pending(), 0);
        // Line ends and runs of blanks become one blank, so an expected text is found even where
        // the layout breaks it or spaces it out.
        return textoPDF(pdf).simplified();
    }
    // The CT-e view on these CT-e, each ticked, the preview pressed.
    void previewCTe(const QList<int>& ids, const std::function<void(edoc::TF_eDoc*)>& depois)
    {
        // This script serves the opening of the view. The callbacks make scripts of their own for
        // the windows that the preview button brings up.
        UiScript script;
        abreCTe(ids, script, [&](edoc::TF_eDoc* f) {
            // The rows are ticked before the callback runs, so a press of the button inside it
            // finds them chosen.
            for (int id : ids)
                marca(f->Q_Cte, id, 1);
            depois(f);
        });
    }
};

TEST_F(Conferencia, ATypedCTeShowsItsDacteConferenceCopyWithItsPartiesValuesAndDocuments)
{
    previewCTe({9601}, [&](edoc::TF_eDoc* f) {
        const QString t = exporta(f->DacteConferencia, QStringLiteral("dacte_conferencia"), [&] { QTest::mouseClick(f->btnPreview, Qt::LeftButton); });
        // Id and printed number differ: CT-e 9601 carries the number 3601. The literals are
        // decoded as UTF-8 so that the accented texts match.
        for (const char* esperado : {"DACTE", "Documento para Conferência", "3601", "52260147382916000117570010000036011000036014",
                                     "Trindade - GO", "Goiânia - GO", "Embalagens Plásticas Minuano Ltda", "Remetente",
                                     "Carne bovina resfriada", "48.500,00", "1.250,00", "150,00", "12,00", "Entregar na doca 4",
                                     "ABC1D23", "DEF4G56", "Frete peso", "1.100,00",
                                     // The NF-e carried is named by its key, the paper invoice by its description.
                                     "43260161590328000108550010000091231000091238", "NF modelo 1/1A 2/4471", "8.500,00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("NF-e /"))) << "the NF-e's description stays hidden behind its key";
    });
}

TEST_F(Conferencia, AManualCTeShowsTheManualLayoutAndAnAuthorisedOneIsTheManagersPdf)
{
    // One press has to part two kinds of CT-e: 9605 goes to the local manual layout and 9608 to
    // the manager's PDF. The checks below follow both ways out.
    previewCTe({9605, 9608}, [&](edoc::TF_eDoc* f) {
        // The PDF must be on offer before the button is pressed, as it is requested during the
        // exporta call.
        servePDF(QStringLiteral("3608.pdf"), QStringLiteral("DACTE 3608"));
        const QString t = exporta(f->ppRCT, QStringLiteral("dacte_manual_conferencia"), [&] { QTest::mouseClick(f->btnPreview, Qt::LeftButton); });
        for (const char* esperado : {"CT-e MANUAL", "Documento para Conferência", "3605", "Frete digitado do talão 12", "410,00", "49,20",
                                     "NF modelo 1/1A 3/5120", "8.000,00", "Miúdos bovinos congelados"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("3608")));
        // The authorised one came from the manager, merged and opened.
        ASSERT_EQ(chamadas().size(), 1);
        EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("xdg-open|"))) << chamadas().first().toStdString();
        EXPECT_TRUE(textoPDF(copia(0)).contains(QStringLiteral("DACTE 3608")));
        // What follows the | is the path that was opened; the merged file is known by a name
        // beginning with Dactes.
        EXPECT_TRUE(QFileInfo(chamadas().first().section(QLatin1Char('|'), 1)).fileName().startsWith(QStringLiteral("Dactes")));
        EXPECT_EQ(manager.Requests().last().path, QStringLiteral("/pdf/3608.pdf"));
    });
}

// A DACTE is taken only from the manager's own host and only when it is a PDF; the failure is
// said, nothing is opened, and the CT-e the manager does not render still get their copy.
TEST_F(Conferencia, ADactePdfFromAnotherHostOrNotAPdfIsRefused)
{
    struct Caso {
        const char* nome;
        bool outroHost;
        const char* mensagem;
    };
    // Both cases take 9606, which is asked of the manager, and 9601, which gets the local copy.
    // The refusal of the first must not hold back the second.
    for (const Caso& c : {Caso{"another host", true, "um endereço que não é do seu servidor"},
                          Caso{"not a PDF", false, "não devolveu um PDF para o documento CT-e 3606"}}) {
        SCOPED_TRACE(c.nome);
        previewCTe({9606, 9601}, [&](edoc::TF_eDoc* f) {
            // The manager answers in two steps, first the PDF's address as text and then the file.
            // A foreign host is refused at the first step, so one reply is queued; the other case
            // passes that step and fails on the body, which is HTML.
            if (c.outroHost) {
                manager.Reply(200, "http://192.0.2.10/pdf/3606.pdf", "text/plain");
            } else {
                manager.Reply(200, (manager.BaseUrl() + QStringLiteral("/pdf/3606.pdf")).toUtf8(), "text/plain");
                manager.Reply(200, "<html>erro</html>", "text/html");
            }
            UiScript script;
            script.ExpectMessage(QStringLiteral("Não foi possível visualizar os documentos."), mrOk);
            script.ExpectModal(QStringLiteral("F_Preview"), [](TForm* p) { p->SetModalResult(mrOk); });
            QTest::mouseClick(f->btnPreview, Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0);
            // The window shows only a general message; the particular reason is written to the
            // progress box.
            EXPECT_TRUE(f->RichProgresso->toPlainText().contains(QString::fromUtf8(c.mensagem))) << f->RichProgresso->toPlainText().toStdString();
            EXPECT_TRUE(chamadas().isEmpty()) << "nothing opened";
            EXPECT_TRUE(temporarios().filter(QStringLiteral(".pdf")).isEmpty()) << temporarios().join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(f->Q_DacteConferencia->FieldByName(QStringLiteral("ID_CTE"))->AsInteger(), 9601);
        });
        // The next case opens the view anew, so this form is destroyed here. The pointer is
        // cleared because it would otherwise still point at the dead form.
        form->Free();
        form = nullptr;
    }
}

TEST_F(Conferencia, TheDactePageLabelCountsTheCTeOfOneRunAndEachPreviewStartsAgain)
{
    previewCTe({9601, 9602}, [&](edoc::TF_eDoc* f) {
        // The second press is made on the same open form, so a counter left over from the first
        // run would show in the label.
        for (int vez = 0; vez < 2; ++vez) {
            QStringList paginas;
            UiScript script;
            script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* p) {
                // The label is looked for in every band, and a band without it adds nothing to the
                // list. The caption is read while the preview is up, as the last header printed
                // left it.
                for (const auto& b : f->DacteConferencia->Bands())
                    if (auto* l = dynamic_cast<report::TQRLabel*>(b->Find(QStringLiteral("ppLabelPagina"))))
                        paginas << l->Caption;
                p->SetModalResult(mrOk);
            });
            QTest::mouseClick(f->btnPreview, Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0);
            // Two CT-e: the header printed twice in the run, the second time "1/2", also on the second press.
            EXPECT_EQ(paginas, QStringList{QStringLiteral("1/2")}) << vez;
        }
    });
}

// --- the NFS-e conference copy -------------------------------------------------------------------

class ConferenciaNFSe : public test::NFSeFixtureOn<test::ImpressaoFixture> {};

TEST_F(ConferenciaNFSe, ATypingNFSeShowsItsConferenceCopyWithItsServicesAndDuplicates)
{
    UiScript script;
    abreNFSe({test::kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        const QString pdf = QDir(raiz.path()).filePath(QStringLiteral("nfse.pdf"));
        UiScript preview;
        preview.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* p) {
            f->RelatorioNFSe->ExportToPDF(pdf);
            f->RelatorioNFSe->SavePageImage(1, test::binaryDir() + QStringLiteral("/screenshots/nfse_conferencia.png"), 110);
            p->SetModalResult(mrOk);
        });
        QTest::mouseClick(f->btnPreview, Qt::LeftButton);
        EXPECT_EQ(preview.Pending(), 0);
        const QString t = textoPDF(pdf).simplified();
        // The amounts agree with one another: 10.500,00 + 2.100,00 = 12.600,00, and the duplicates
        // NFS301/1 and NFS301/2 at 6.300,00 each make the same sum.
        for (const char* esperado : {"Documento para Conferência", "301", "A1", "Cooperativa dos Criadores do Vale & Cia", "34.567.890/0001-30",
                                     "1122334", "Desossa de carcaça bovina", "Classificação e embalagem de recortes", "10.500,00", "2.100,00",
                                     "NFS301/1", "NFS301/2", "6.300,00", "12.600,00", "207,90", "957,60", "Desossa de 42 carcaças"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
        // The preview must go through without noting a failure in the progress box.
        EXPECT_TRUE(f->RichProgresso->toPlainText().isEmpty()) << f->RichProgresso->toPlainText().toStdString();
    });
}

TEST_F(ConferenciaNFSe, ACancelledNFSeIsNotShownWithoutTheCancelledMark)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'C', FORMA_EMISSAO = 1 WHERE ID_NOTA_FISCAL = %1").arg(test::kNFSe301));
    // The refusal is expected with this parameter at 0, when a cancelled document would be shown
    // without its mark.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET NFE_TARJA_CANCELADA = 0 WHERE CODIGO_EMPRESA = 1"));
    UiScript script;
    abreNFSe({test::kNFSe301}, script, [&](edoc::TF_eDoc* f) {
        // A cancelled NFS-e is not the manager's to render: it goes to the conference copy, which refuses it.
        UiScript aviso;
        // Only the message is scripted and no preview window, as the refusal takes the place of
        // the report.
        aviso.ExpectMessage(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"), mrOk);
        QTest::mouseClick(f->btnPreview, Qt::LeftButton);
        EXPECT_EQ(aviso.Pending(), 0);
    });
}

// --- the pallet voucher and the trip-fuelling printout ---------------------------------------------

TEST_F(Conferencia, ThePalletVoucherPrintsItsFourCopiesWithTheInvoicesPallets)
{
    // An invoice of the demo's romaneio, carried on twelve pallets.
    const double nota = valor(QStringLiteral("SELECT ID_NOTA_FISCAL FROM KORVEL_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 9061")).toDouble();
    ASSERT_GT(nota, 0);
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET QUANTIDADE_PALLET = 12 WHERE SEQUENCIAL_NOTA_SAIDA = 9061"));
    preparaManager();
    // The query takes its parameter when it opens, so it is closed first and opened again with the
    // invoice's id.
    form->Q_ValePallet->Close();
    form->Q_ValePallet->ParamByName(QStringLiteral("P_ID_NOTA_FISCAL"))->SetAsFloat(nota);
    form->Q_ValePallet->Open();
    const QString pdf = QDir(raiz.path()).filePath(QStringLiteral("vale.pdf"));
    form->ValePallet->ExportToPDF(pdf);
    form->ValePallet->SavePageImage(1, test::binaryDir() + QStringLiteral("/screenshots/vale_pallet.png"), 110);
    const QString t = textoPDF(pdf).simplified();
    // The voucher holds four copies, two for the customer and two for the carrier, each told by
    // its own heading.
    for (const char* esperado : {"VALE PALLET", "1º Via: Cliente", "2º Via: Cliente", "1º Via: Transportadora", "2º Via: Transportadora", "12", "Açougue São João Ltda",
                                 "Transportes Serra Ltda", "ABC 1D23", "5501"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    EXPECT_EQ(form->ppImage9->Tag, 1) << "the logo was asked once when the voucher started";
}

TEST_F(Conferencia, TheTripFuellingListsTheOrdersInOrderWithALineAfterEachOddOne)
{
    preparaManager();
    form->TabSheetCTe->SetTabVisible(true);
    form->PageControl1->SetActivePage(form->TabSheetCTe);
    U_Rotinas_BD::LimpaClausulaIn(15);
    // List 15 names the CT-e that Q_Cte is to show, so it is filled before the query is opened.
    U_Rotinas_BD::InsereClausulaIn(15, Variant(9601.0));
    form->Q_Cte->Close();
    form->Q_Cte->Open();
    marca(form->Q_Cte, 9601, 1);
    QList<bool> linhas;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* p) {
        TQuery* q = form->Q_CTE_Viagem_Abastecimento;
        report::TQRBand* detalhe = form->ppRViagemAbastecimento->FindBand(QStringLiteral("ppDetailBandAbastecimento"));
        // The band's handler is called by hand on each row to read what it decides for the
        // dividing line, which cannot be seen in the PDF's text.
        for (q->First(); !q->Eof(); q->Next()) {
            bool imprime = true;
            detalhe->BeforePrint(detalhe, imprime);
            linhas << form->ppLinhaDivisoria->Enabled;
        }
        const QString pdf = QDir(raiz.path()).filePath(QStringLiteral("abastecimento.pdf"));
        form->ppRViagemAbastecimento->ExportToPDF(pdf);
        form->ppRViagemAbastecimento->SavePageImage(1, test::binaryDir() + QStringLiteral("/screenshots/abastecimento_viagem.png"), 110);
        const QString t = textoPDF(pdf).simplified();
        // indexOf gives -1 for a missing text. With a >= 0 and a < b < c all three orders are
        // present and in rising order, so one condition checks both.
        const int a = int(t.indexOf(QLatin1String("4411"))), b = int(t.indexOf(QLatin1String("4412"))), c = int(t.indexOf(QLatin1String("4413")));
        EXPECT_TRUE(a >= 0 && a < b && b < c) << t.toStdString();
        for (const char* esperado : {"ABASTECIMENTO DE VIAGEM", "Entrega Goiânia e Campinas", "320,500", "210,250", "150,000",
                                     "Auto Posto Rodovia Trindade Ltda", "Marcos Antônio Dias"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
        p->SetModalResult(mrOk);
    });
    form->previewAbastecimentoViagem(false);
    EXPECT_EQ(script.Pending(), 0);
    // With three orders the line follows the first and the third and is left out after the second.
    EXPECT_EQ(linhas, (QList<bool>{true, false, true}));
    EXPECT_TRUE(form->btnEnvia->Enabled());

    // A CT-e whose trip has no fuelling: the no-data warning, nothing previewed.
    U_Rotinas_BD::InsereClausulaIn(15, Variant(9606.0));
    form->Q_Cte->Close();
    form->Q_Cte->Open();
    marca(form->Q_Cte, 9606, 1);
    // List 15 was not cleared and still holds 9601, so that CT-e is unticked here; left ticked,
    // its fuellings would be found and the warning would not come.
    marca(form->Q_Cte, 9601, 0);
    UiScript vazio;
    vazio.ExpectMessage(QStringLiteral("Não foi Encontrado Dados para a Impressão!"), mrOk);
    form->previewAbastecimentoViagem(false);
    EXPECT_EQ(vazio.Pending(), 0);
}

} // namespace edoc_conferencia_transporte_test
