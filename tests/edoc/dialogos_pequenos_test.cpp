// The manager's small dialogs driven as a clerk drives them: the number typed before invoices go
// on pre-printed forms (numbers compared, not texts; the dialog stays on every refusal) and the
// receipts button's choice of delivery receipt, stub list, preview or printer.
#include "impressao_fixture.h"

#include "edoc/dialogs/U_eDocValidaNumeroNota.h"
#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"
#include "framework/print/U_Preview.h"

#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"

#include <QTest>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_dialogos_pequenos_test {

// Puts the manager on its NF-e tab with one outgoing invoice, 2001, and a laser printer selected.
// The number dialog is created directly by its tests, while the receipts dialog is reached through
// the manager's button.
class DialogosPequenos : public test::ImpressaoFixture {
protected:
    // The base fixture is set up first, and the rows are inserted before the manager is prepared
    // so that it opens on them.
    void SetUp() override
    {
        test::ImpressaoFixture::SetUp();
        // Ties NF-e 1 to outgoing invoice 2001 of romaneio 9900; the printed receipts and stub
        // list are later searched for that number.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO,"
                           " CODIGO_CLIENTE, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (9801, 1, 2001, '1', 98011, 500, 1, 9900)"));
        run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA,"
                           " QUANTIDADE, QUANTIDADE_VOLUMES, VALOR_UNITARIO) VALUES (7001, 1, '2201', 'Corte bovino 2201', 'KG', 10.5, 1, 20)"));
        preparaManager();
        form->PageControl1->SetActivePage(form->TabSheetNFe);
        // Two printers are offered and the second is picked, so the printer name checked in the
        // calls proves that the choice was followed.
        escolheImpressora(QStringLiteral("Fiscal 01;Expedição Laser"), QStringLiteral("Expedição Laser"));
    }
    // Sends mouse events to the widget instead of calling its handler, so a disabled button does
    // not react.
    static void clica(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
};

// Each case types a text, presses OK and records what the dialog did at that moment. A refused
// number must leave the dialog open with result 0, and the clerk then leaves through the other
// button.
TEST_F(DialogosPequenos, TheNumberConfirmationLetsOnlyTheExpectedNumberThrough)
{
    // The whole text, checked for 124 alone; the table below gives just the part of it that the
    // script looks for.
    const QString diferente = QStringLiteral("O Número de Documento informado (124) não corresponde com a Sequencia correta de Numeração das Notas (123). "
                                             "Por favor, verifique!");
    struct Caso {
        const char* digitado;
        const char* mensagem;  // the message box shown, if any
        const char* erro;      // the error window's text, if any
        bool confirma;
    };
    // The expected number is 123. Both 0123 and 123,0 convert to it and pass, 124 is a number but
    // the wrong one, and 12a and 123.0 fail in the conversion because the decimal sign here is a
    // comma.
    const Caso casos[] = {
        {"", "É necessário informar o número da Nota!", nullptr, false},
        {"12a", nullptr, "'12a' is not a valid floating point value", false},
        {"124", "Sequencia correta de Numeração das Notas (123)", nullptr, false},
        {"0123", nullptr, nullptr, true},
        // Written as the clerk's settings write numbers.
        {"123,0", nullptr, nullptr, true},
        {"123.0", nullptr, "'123.0' is not a valid floating point value", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        erros.clear();
        auto* d = CreateForm<edoc::TF_eDocValidaNumeroNota>(nullptr);
        // The expected number has to be in place before the dialog is shown, since OK compares the
        // typed one with it.
        d->v_numero_nota = 123;
        UiScript script;
        // Starts at a value that no checked outcome uses, so a callback that did not run cannot
        // pass for a dialog that stayed open.
        int depoisDoOk = -1;
        bool visivel = false;
        // Runs while ShowModal below is waiting, which is why the results are handed out through
        // captured variables.
        script.ExpectModal(QStringLiteral("F_eDocValidaNumeroNota"), [&](TForm* f) {
            auto* v = static_cast<edoc::TF_eDocValidaNumeroNota*>(f);
            QTest::keyClicks(v->Edit1, QString::fromUtf8(c.digitado));
            // Focus is taken off the edit on purpose: finding it there after the empty case then
            // proves that the dialog put it back.
            v->Edit1->clearFocus();
            clica(v->SpeedButton2);
            depoisDoOk = v->ModalResult();
            visivel = v->isVisible();
            // An empty number sends the clerk back to the edit.
            if (!*c.digitado) {
                EXPECT_EQ(v->focusWidget(), v->Edit1);
            }
            // After a refusal the dialog is still open, and ShowModal would not return unless it
            // is closed here.
            if (depoisDoOk != mrOk)
                clica(v->SpeedButton1);
        });
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        const int resultado = d->ShowModal();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(visivel) << "the dialog stays up until it closes with a result";
        EXPECT_EQ(depoisDoOk, c.confirma ? mrOk : 0);
        EXPECT_EQ(resultado, c.confirma ? mrOk : mrCancel);
        if (c.erro) {
            // Asserted because erros[0] is read on the next line.
            ASSERT_EQ(erros.size(), 1);
            EXPECT_EQ(erros[0], QString::fromUtf8(c.erro));
        } else {
            EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        }
        if (QLatin1String(c.digitado) == QLatin1String("124")) {
            EXPECT_EQ(script.Shown().last().text, diferente);
        }
        d->Free();
    }
}

// The picture is taken with the number typed and before OK is pressed, since the matching number
// closes the dialog.
TEST_F(DialogosPequenos, TheNumberConfirmationLooksAsTheClerkSeesIt)
{
    auto* d = CreateForm<edoc::TF_eDocValidaNumeroNota>(nullptr);
    d->v_numero_nota = 2001;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDocValidaNumeroNota"), [&](TForm* f) {
        auto* v = static_cast<edoc::TF_eDocValidaNumeroNota*>(f);
        EXPECT_EQ(v->Caption(), QStringLiteral("Formulário de Confirmação"));
        QTest::keyClicks(v->Edit1, QStringLiteral("2001"));
        test::ManagerFixture::screenshot(v, QStringLiteral("valida_numero_nota_digitado.png"));
        clica(v->SpeedButton2);
    });
    EXPECT_EQ(d->ShowModal(), mrOk);
    d->Free();
}

// The receipts button on the demo's authorised NF-e: what the clerk ticks and presses, and what
// comes out (the printer's calls, or the reports the preview showed).
TEST_F(DialogosPequenos, TheReceiptsChoiceDecidesWhatThePrinterOrThePreviewGets)
{
    enum Botao { Imprime, Visualiza, Sair };
    struct Caso {
        const char* nome;
        bool entrega, canhotos;
        Botao botao;
        bool aviso;                // the warning for no box ticked, then Sair
        QStringList impressos;     // the texts of the printer's copies, in order
        QStringList visualizados;  // the reports the preview showed, in order
    };
    const QString entrega = QStringLiteral("COMPROVANTE DE ENTREGA"), canhotos = QStringLiteral("RELAÇÃO DE CANHOTOS");
    // Printing and previewing exclude each other: a case fills the list of printed texts or that
    // of previewed reports, and with both boxes ticked the receipt comes before the stubs. With
    // none ticked, or on leaving, both lists stay empty.
    const Caso casos[] = {
        {"both printed", true, true, Imprime, false, {entrega, canhotos}, {}},
        {"receipt printed", true, false, Imprime, false, {entrega}, {}},
        {"stubs printed", false, true, Imprime, false, {canhotos}, {}},
        {"stubs previewed", false, true, Visualiza, false, {}, {QStringLiteral("ppCanhotos")}},
        {"both previewed", true, true, Visualiza, false, {}, {QStringLiteral("ppComprovante"), QStringLiteral("ppCanhotos")}},
        {"none ticked, print", false, false, Imprime, true, {}, {}},
        {"none ticked, preview", false, false, Visualiza, true, {}, {}},
        {"left", true, true, Sair, false, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The printer's call record and its copies are removed for each case, so that the calls
        // and the copy numbers below belong to this case alone.
        QFile::remove(raiz.filePath(QStringLiteral("chamadas.txt")));
        QDir copias(raiz.filePath(QStringLiteral("copias")));
        for (const QString& f : copias.entryList(QDir::Files))
            copias.remove(f);
        erros.clear();
        UiScript script;
        QStringList visualizados;
        bool previa = false;
        script.ExpectModal(QStringLiteral("F_eDoc_Impressao_Comprovantes"), [&](TForm* f) {
            auto* d = static_cast<edoc::TF_eDoc_Impressao_Comprovantes*>(f);
            // Both ticked when it opens; the clerk clears what is not wanted with the space bar.
            EXPECT_TRUE(d->cbxComprovanteEntrega->Checked() && d->cbxRelacaoCanhotos->Checked());
            EXPECT_FALSE(d->vVisualiza);
            // Space toggles a box and both start ticked, so only the unwanted ones get a key
            // press.
            for (auto [caixa, quer] : {std::pair{d->cbxComprovanteEntrega, c.entrega}, std::pair{d->cbxRelacaoCanhotos, c.canhotos}})
                if (!quer) {
                    caixa->setFocus();
                    QTest::keyClick(caixa, Qt::Key_Space);
                }
            EXPECT_EQ(d->cbxComprovanteEntrega->Checked(), c.entrega);
            EXPECT_EQ(d->cbxRelacaoCanhotos->Checked(), c.canhotos);
            clica(c.botao == Imprime ? d->B_Imprime : c.botao == Visualiza ? d->B_Visualiza : d->B_Sair);
            // With nothing ticked the warning leaves the dialog open with result 0, so the clerk
            // has to leave through Sair and the final result is a cancel.
            if (c.aviso) {
                EXPECT_EQ(d->ModalResult(), 0) << "the dialog stays";
                clica(d->B_Sair);
            }
            // Read inside the callback, while the dialog is sure to exist.
            previa = d->vVisualiza;
            EXPECT_EQ(d->ModalResult(), c.botao == Sair || c.aviso ? mrCancel : mrOk);
        });
        if (c.aviso)
            script.ExpectMessage(QStringLiteral("Não foi selecionado uma opção para impressão!"), mrOk);
        // One preview is scripted per expected report; they open one after the other once the
        // choice is made, so the names are gathered in order.
        for (int i = 0; i < c.visualizados.size(); ++i)
            script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
                visualizados << static_cast<framework::TF_Preview*>(f)->ppViewer1->Report()->objectName();
                f->SetModalResult(mrOk);
            });
        clica(form->btnComprovante);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(previa, c.botao == Visualiza && !c.aviso);
        EXPECT_EQ(visualizados, c.visualizados);
        const QStringList lp = chamadas();
        // The sizes must agree before the loop, which uses the same index for the calls, the
        // copies and the expected texts.
        ASSERT_EQ(lp.size(), c.impressos.size()) << lp.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < lp.size(); ++i) {
            EXPECT_TRUE(lp[i].startsWith(QStringLiteral("lp|-d|Expedição Laser|"))) << lp[i].toStdString();
            const QString t = textoPDF(copia(i));
            EXPECT_TRUE(t.contains(c.impressos[i])) << t.toStdString();
            EXPECT_TRUE(t.contains(QStringLiteral("2001"))) << t.toStdString();
        }
    }
}

// Leaving through Sair after the picture must send nothing to the printer.
TEST_F(DialogosPequenos, TheReceiptsChoiceLooksAsTheClerkSeesIt)
{
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDoc_Impressao_Comprovantes"), [&](TForm* f) {
        auto* d = static_cast<edoc::TF_eDoc_Impressao_Comprovantes*>(f);
        EXPECT_EQ(d->Caption(), QStringLiteral("Impressão Comprovantes"));
        EXPECT_EQ(d->B_Imprime->Caption(), QStringLiteral("Im&prime"));
        test::ManagerFixture::screenshot(d, QStringLiteral("impressao_comprovantes.png"));
        clica(d->B_Sair);
    });
    clica(form->btnComprovante);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(chamadas().isEmpty());
}

} // namespace edoc_dialogos_pequenos_test
