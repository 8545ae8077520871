// Paper invoices: a layout kept in the layout forms and designed in the report designer over the
// manager's pipelines, printed for an invoice in typing state on the user's printer with the
// custom paper form, and what stops that printing; the layout format itself; cancelling printed
// invoices.
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "modelos_fixture.h"

#include "edoc/dialogs/U_LayoutNotaFiscal.h"
#include "edoc/dialogs/U_LayoutNotaFiscalDetalhe.h"
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/report/designer.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/listbox.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace korvel;
using namespace korvel::ui;
using korvel::edoc::TF_LayoutNotaFiscal;

namespace edoc_layout_nota_test {

// Sets up one invoice, number 1, so that it can be printed: state D, category 77 pointing at
// layout 1, two known items and a printer for the user. The layout row itself is left out, since
// the first test creates it through the forms and the second inserts its own.
class LayoutNota : public test::ModelosFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the next statement updates invoice 1 instead of
        // inserting it, so the row has to exist by then.
        test::ModelosFixture::SetUp();
        // State D is the one the print button accepts. Category 77 is created just below with
        // ID_LAYOUT_NOTA_FISCAL 1, the id that the first saved layout is later checked to have.
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D', CATEGORIA = 77 WHERE ID_NOTA_FISCAL = 1"));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ID_LAYOUT_NOTA_FISCAL)"
                           " VALUES (77, 'VENDA PAPEL', 1)"));
        // The items already on the invoice are removed, so the sub-detail prints the two rows
        // below and nothing else.
        run(QStringLiteral("DELETE FROM KORVEL_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 1"));
        // The values agree with each other: 850.5 × 4.2 = 3572.1 and 10 % of that is 357.21. The
        // printed page is later searched for this total.
        run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA, QUANTIDADE,"
                           " QUANTIDADE_VOLUMES, VALOR_UNITARIO, VALOR_TOTAL_ITEM, ALIQUOTA_ICMS, VALOR_ICMS)"
                           " VALUES (9001, 1, '1020', 'Costela bovina congelada', 'KG', 850.5, 34, 4.2, 3572.1, 10, 357.21)"));
        // Here 176.3 × 4.2 = 740.46, and 5 % of it, 37.023, is stored as 37.02.
        run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA, QUANTIDADE,"
                           " QUANTIDADE_VOLUMES, VALOR_UNITARIO, VALOR_TOTAL_ITEM, ALIQUOTA_ICMS, VALOR_ICMS)"
                           " VALUES (9002, 1, '1031', 'Acém resfriado', 'KG', 176.3, 8, 4.2, 740.46, 5, 37.02)"));
        // The clerk's printer, kept per user by the person the user is.
        session->execute(QStringLiteral("INSERT INTO KORVEL.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, ID_ENTIDADE, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA)"
                                        " SELECT 1, NVL(MAX(F.ID_ENTIDADE), 0), 1, '  Matricial  ' FROM KORVEL_RH.FUNCIONARIO F"
                                        " WHERE UPPER(F.USERNAME) = UPPER(TRIM(:U))"),
                         {{QStringLiteral("U"), usuario}});
        // The aggregate in the SELECT above yields one row even when no employee has this user
        // name, with person 0, so the preference is inserted in either case. The printer name has
        // two blanks on each side on purpose; the lp call checked later must carry it trimmed.
        session->commit();
    }
    // Runs even when an ASSERT ended the test early, so a list form left open is still freed, and
    // before the base fixture takes down what lies under it.
    void TearDown() override
    {
        if (lista)
            lista->Free();
        lista = nullptr;
        test::ModelosFixture::TearDown();
    }
    // The designer driven as a clerk does: a detail band over the invoice with a caption and two
    // fields, a sub-detail over its items with two fields, then closed with the changes saved.
    void desenha(report::TppDesigner* d)
    {
        // Picks a combo item by its exact text. indexOf gives -1 for a missing text, and the
        // ASSERT then leaves this lambda only: the test is marked failed, the combo keeps its item
        // and the drawing goes on.
        auto escolhe = [](TComboBox* c, const QString& t) {
            const int i = int(c->Items().indexOf(t));
            ASSERT_GE(i, 0) << t.toStdString();
            c->SetItemIndex(i);
        };
        // Creates one element the way the screen demands: type first, then the new-element button,
        // then the properties, and B_Aplica last to hand them over. The pipeline is chosen before
        // the field because the field is looked up among that pipeline's names. An empty pipeline
        // leaves both combos alone, as for a fixed caption.
        auto novoElemento = [&](int tipo, int x, int y, int w, const QString& texto, const QString& pipeline, const QString& campo, bool negrito) {
            d->CB_TipoElemento->SetItemIndex(tipo);
            d->B_NovoElemento->Click();
            d->E_Esquerda->SetText(QString::number(x));
            d->E_Topo->SetText(QString::number(y));
            d->E_Largura->SetText(QString::number(w));
            d->E_Texto->SetText(texto);
            if (!pipeline.isEmpty()) {
                escolhe(d->CB_Pipeline, pipeline);
                escolhe(d->CB_Campo, campo);
            }
            d->E_TamanhoFonte->SetText(QStringLiteral("10"));
            d->CK_Negrito->SetChecked(negrito);
            d->B_Aplica->Click();
        };
        // The main pipeline is set before a band exists. The detail band comes next and its
        // elements follow it, because novoElemento is told no band and relies on the one just
        // made.
        escolhe(d->CB_PipelinePrincipal, QStringLiteral("RBpp_NotaFiscal"));
        escolhe(d->CB_TipoBanda, QStringLiteral("Detalhe"));
        d->B_NovaBanda->Click();
        d->E_AlturaBanda->SetText(QStringLiteral("110"));
        d->B_AplicaBanda->Click();
        novoElemento(0, 10, 10, 160, QStringLiteral("NOTA FISCAL Nº"), {}, {}, true);
        novoElemento(1, 180, 10, 120, {}, QStringLiteral("RBpp_NotaFiscal"), QStringLiteral("NUMERO_DOCUMENTO"), true);
        novoElemento(0, 10, 40, 100, QStringLiteral("Destinatário:"), {}, {}, false);
        novoElemento(1, 110, 40, 400, {}, QStringLiteral("RBpp_NotaFiscal"), QStringLiteral("NOME_DEST"), false);
        novoElemento(0, 10, 70, 100, QStringLiteral("Categoria:"), {}, {}, false);
        novoElemento(1, 110, 70, 300, {}, QStringLiteral("RBpp_NotaFiscal"), QStringLiteral("DESC_CATEGORIA"), false);
        // Type 5 is the bar code. It is bound to the same field as the printed number, so the
        // first test can read the code back from the page and compare it with 2001.
        novoElemento(5, 480, 10, 220, {}, QStringLiteral("RBpp_NotaFiscal"), QStringLiteral("NUMERO_DOCUMENTO"), false);
        // From here on, new elements belong to the sub-detail. It gets a pipeline of its own, the
        // items, and therefore repeats per item while the detail band follows the invoice. Its
        // elements sit at y = 2 because positions count from the top of the band, which is 22
        // high.
        escolhe(d->CB_TipoBanda, QStringLiteral("Sub-detalhe"));
        d->B_NovaBanda->Click();
        d->E_AlturaBanda->SetText(QStringLiteral("22"));
        escolhe(d->CB_PipelineBanda, QStringLiteral("RBpp_ItemNota"));
        d->B_AplicaBanda->Click();
        novoElemento(1, 10, 2, 80, {}, QStringLiteral("RBpp_ItemNota"), QStringLiteral("CODIGO_PRODUTO"), false);
        novoElemento(1, 100, 2, 360, {}, QStringLiteral("RBpp_ItemNota"), QStringLiteral("DESCRICAO"), false);
        // The pipeline calls this field TOTAL_ITEM although the table column is VALOR_TOTAL_ITEM;
        // a layout has to use the pipeline's name.
        novoElemento(1, 470, 2, 120, {}, QStringLiteral("RBpp_ItemNota"), QStringLiteral("TOTAL_ITEM"), false);
        // An unmodified layout would give no reason to ask about saving, and the question scripted
        // by the calling test would stay pending.
        EXPECT_TRUE(d->Modified);
        // The report is laid out over the live data before closing, and both items must fit on one
        // page; on a mismatch the designer's status line is printed.
        EXPECT_EQ(d->Report()->PageCount(), 1) << d->L_Status->Caption().toStdString();
        d->resize(1180, 760);
        test::ManagerFixture::screenshot(d, QStringLiteral("designer_layout_nota.png"));
        d->B_Fechar->Click();
    }
    // Null until a test opens the list. Once assigned, the form belongs to the fixture, and
    // TearDown frees it.
    TF_LayoutNotaFiscal* lista = nullptr;
};

// One click on B_Novo drives three nested windows: the detail form, the designer opened from it
// and the designer's save question. The saved layout is then used to print invoice 1, and the
// result is checked in the lp call, the invoice's state, the text of the PDF and the bar code.
TEST_F(LayoutNota, ALayoutDesignedInTheDesignerPrintsThePaperInvoiceOnTheCustomForm)
{
    lista = CreateForm<TF_LayoutNotaFiscal>(nullptr);
    lista->Show();
    UiScript script;
    // Modal windows block the click that opens them, so their answers are registered before the
    // click and run while it is still in progress.
    script.ExpectModal(QStringLiteral("F_LayoutNotaFiscalDetalhe"), [&](TForm* f) {
        auto* d = static_cast<edoc::TF_LayoutNotaFiscalDetalhe*>(f);
        d->DBEditDescricao->SetFocus();
        // Typed key by key so that the edit control's own handling takes part: the text goes in as
        // lower case and the row is expected to hold "NOTA PAPEL".
        QTest::keyClicks(d->DBEditDescricao, QStringLiteral("nota papel"));
        test::ManagerFixture::screenshot(d, QStringLiteral("layout_nota_detalhe.png"));
        // This click returns once the designer is closed, so B_Grava afterwards stores the
        // finished layout along with the description.
        d->B_AbrirArquivo->Click();
        d->B_Grava->Click();
    });
    script.ExpectModal(QStringLiteral("ppDesigner"), [&](TForm* f) { desenha(static_cast<report::TppDesigner*>(f)); });
    script.ExpectMessage(QStringLiteral("Deseja salvar as alterações?"), mrYes);
    lista->B_Novo->Click();
    // Stops here if a window did not appear; a leftover answer would otherwise be taken by the
    // printing part, which uses the same script.
    ASSERT_EQ(script.Pending(), 0);
    const auto linhas = Rows(QStringLiteral("SELECT ID_LAYOUT_NOTA_FISCAL, DESCRICAO FROM KORVEL_FIS.LAYOUT_NOTA_FISCAL"));
    ASSERT_EQ(linhas.size(), 1u);
    // Id 1 matters beyond this check: category 77 already refers to it, and that is how the
    // invoice finds this layout.
    EXPECT_EQ(linhas[0], (std::vector<QString>{QStringLiteral("1"), QStringLiteral("NOTA PAPEL")}));
    const QByteArray layout = session->selectValue(QStringLiteral("SELECT LAYOUT FROM KORVEL_FIS.LAYOUT_NOTA_FISCAL")).AsBytes();
    EXPECT_TRUE(report::IsLayout(layout)) << layout.left(200).toStdString();
    test::ManagerFixture::screenshot(lista, QStringLiteral("layout_nota_lista.png"));

    // The manager prints the invoice with it.
    test::ProgramasImpressao programas;
    preparaManager(1);
    script.ExpectModal(QStringLiteral("F_eDocValidaNumeroNota"), [&](TForm* f) {
        auto* v = static_cast<edoc::TF_eDocValidaNumeroNota*>(f);
        // The dialog already holds the expected number when it opens, and compares what is typed
        // against it.
        EXPECT_EQ(v->v_numero_nota, 2001);
        // A wrong number keeps the dialog open with the message.
        v->Edit1->SetText(QStringLiteral("2002"));
        // Raises the message box scripted further down. That answer is registered after this
        // handler but before btnImprimeNota is clicked, which is early enough because the handler
        // runs during the click.
        v->SpeedButton2->Click();
        EXPECT_TRUE(v->isVisible());
        v->Edit1->SetText(QStringLiteral("2001"));
        test::ManagerFixture::screenshot(v, QStringLiteral("valida_numero_nota.png"));
        v->SpeedButton2->Click();
    });
    script.ExpectMessage(QStringLiteral("O Número de Documento informado (2002) não corresponde com a Sequencia correta de Numeração das Notas (2001). Por favor, verifique!"),
                         mrOk);
    form->btnImprimeNota->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // The stem "impress" in any case covers words such as impressão and impressora, so a printing
    // problem written to the log instead of a box would fail here.
    EXPECT_FALSE(logText().contains(QStringLiteral("impress"), Qt::CaseInsensitive)) << logText().toStdString();
    const QStringList lp = programas.chamadasLp();
    ASSERT_EQ(lp.size(), 1);
    // The stored "  Matricial  " arrives without its blanks, and the 18 × 18 cm form becomes
    // 180x180mm. The "--" ends the options, so the file name after it cannot be taken for one.
    EXPECT_TRUE(lp[0].startsWith(QStringLiteral("-d Matricial -n 1 -o media=Custom.180x180mm -- "))) << lp[0].toStdString();
    // Printing moves the invoice from D to A, the state in which the next test sees a second
    // printing refused.
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")), QStringLiteral("A"));
    const QString texto = test::textoPdf(programas.impresso(0));
    // The words come from different places: a caption, the invoice, its recipient, the category
    // and both items. "3572,10000" is the item total 3572.1 with a decimal comma and five
    // decimals.
    for (const char* t : {"NOTA FISCAL Nº", "2001", "Supermercados Planalto Ltda", "VENDA PAPEL", "Costela bovina congelada", "Acém resfriado", "3572,10000"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_TRUE(test::imagemPdf(programas.impresso(0), test::binaryDir() + QStringLiteral("/screenshots/nota_papel_impressa.png")));
    // The bar code placed in the designer carries the invoice's number.
    QTemporaryDir png;
    QProcess ppm;
    // With -singlefile the picture is called nota.png, without a page number, which is the name
    // handed to the bar code reader below.
    ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-singlefile"),
                                           programas.impresso(0), png.filePath(QStringLiteral("nota"))});
    ASSERT_TRUE(ppm.waitForFinished(20000));
    QProcess zbar;
    // The reader takes short interleaved codes only when told their length.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("-Si25.min-length=4"), png.filePath(QStringLiteral("nota.png"))});
    ASSERT_TRUE(zbar.waitForFinished(20000));
    // An interleaved code stores digits in pairs, so the four digits of 2001 need no padding, and
    // they just reach the minimum length of 4 given to the reader.
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("I2/5:2001"));
}

// Each case spoils one condition and leaves the others in order, so the expected message can come
// from that condition alone. In all three, nothing may reach lp and the invoice must keep its
// state.
TEST_F(LayoutNota, WhatStopsThePrintingOfPaperInvoices)
{
    // A label with a fixed caption refers to no data, so this layout can be saved with an empty
    // pipeline list.
    const QByteArray layoutValido = [] {
        report::TQuickRep r;
        r.CreateBand(report::rbDetail)->Add<report::TQRLabel>()->Caption = QStringLiteral("NOTA");
        return report::SaveLayout(r, {});
    }();
    struct Caso {
        const char* nome;
        const char* situacao;
        // When false, the category's link is set to null while the layout row stays in its table,
        // so what is missing is the link and not the layout.
        bool comLayout;
        QByteArray layout;
        const char* mensagem;  // a message box, or the log when it begins with "log:"
    };
    // The last layout's literal is split after \x0c because the C that follows is a hexadecimal
    // digit and would be read as part of the escape.
    const Caso casos[] = {
        {"already printed", "A", true, layoutValido, "Atenção! Somente é permitido imprimir Notas em Digitação!"},
        {"category without layout", "D", false, layoutValido, "Layout não cadastrado na Categoria VENDA PAPEL! Por favor, verifique!"},
        {"layout of another tool", "D", true, QByteArray("TPF0\x0bTppReport\x0c" "CurrentReport", 25),
         "log:formato de outra ferramenta de relatórios"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        test::ProgramasImpressao programas;
        // Every round inserts the layout again under id 1, so the row of the previous round has to
        // go first.
        run(QStringLiteral("DELETE FROM KORVEL_FIS.LAYOUT_NOTA_FISCAL"));
        session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (1, 'NOTA', :L)"),
                         {{QStringLiteral("L"), Variant(c.layout)}});
        session->execute(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = :S WHERE ID_NOTA_FISCAL = 1"),
                         {{QStringLiteral("S"), QString::fromLatin1(c.situacao)}});
        session->execute(QStringLiteral("UPDATE KORVEL_VEN.CATEGORIA_PEDIDO SET ID_LAYOUT_NOTA_FISCAL = :L WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 77"),
                         {{QStringLiteral("L"), c.comLayout ? Variant(1) : Variant()}});
        session->commit();
        preparaManager(1);
        UiScript script;
        const QString mensagem = QString::fromUtf8(c.mensagem);
        // The order of the checks shows here: an invoice in state A is refused before its number
        // is asked, while the two cases in state D get past the number dialog and stop at the
        // layout.
        if (QLatin1String(c.situacao) == QLatin1String("D"))
            script.ExpectModal(QStringLiteral("F_eDocValidaNumeroNota"), [](TForm* f) {
                auto* v = static_cast<edoc::TF_eDocValidaNumeroNota*>(f);
                v->Edit1->SetText(QStringLiteral("2001"));
                v->SpeedButton2->Click();
            });
        if (!mensagem.startsWith(QLatin1String("log:")))
            script.ExpectMessage(mensagem, mrOk);
        form->btnImprimeNota->Click();
        EXPECT_EQ(script.Pending(), 0);
        if (mensagem.startsWith(QLatin1String("log:"))) {
            // mid(4) drops the "log:" marker, four characters long, and leaves the text to look
            // for.
            EXPECT_TRUE(logText().contains(mensagem.mid(4))) << logText().toStdString();
        }
        EXPECT_TRUE(programas.chamadasLp().isEmpty());
        // The state must still be the one the case began with: a printing that failed may not mark
        // the invoice as printed.
        EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")), QString::fromLatin1(c.situacao));
        // The next round prepares its own form. The pointer is cleared so that the fixture is not
        // left holding a freed form.
        form->Free();
        form = nullptr;
    }
}

// The print options are read through a static function, so they outlive a single call and even a
// form. A new size must therefore replace the previous media option, not join it.
TEST_F(LayoutNota, TheCustomFormIsOnePageSizeOfTheJobAndNeedsAPrinter)
{
    test::ProgramasImpressao programas;
    lista = CreateForm<TF_LayoutNotaFiscal>(nullptr);
    // Gives the shared options a known start, whatever an earlier test left in them.
    lista->SetFormToPrinter(QStringLiteral("A4"));
    lista->SetCustomForm(QStringLiteral("Custom"), 18, 18);
    // The same size is set twice on purpose: the list must still hold a single media entry.
    lista->SetCustomForm(QStringLiteral("Custom"), 18, 18);
    EXPECT_EQ(TF_LayoutNotaFiscal::OpcoesImpressao(), QStringList{QStringLiteral("media=Custom.180x180mm")});
    // The sizes are given in centimetres and written in millimetres: 21.5 × 14 becomes 215x140.
    lista->SetCustomForm(QStringLiteral("Custom"), 21.5, 14);
    EXPECT_EQ(TF_LayoutNotaFiscal::OpcoesImpressao(), QStringList{QStringLiteral("media=Custom.215x140mm")});
    // Without a printer the two calls differ: SetFormToPrinter still replaces 215x140 by A4,
    // whereas SetCustomForm leaves A4 standing.
    programas.semImpressora();
    lista->SetFormToPrinter(QStringLiteral("A4"));
    lista->SetCustomForm(QStringLiteral("Custom"), 18, 18);
    EXPECT_EQ(TF_LayoutNotaFiscal::OpcoesImpressao(), QStringList{QStringLiteral("media=A4")});
}

// Saves a report with several kinds of element, loads it into an empty one and saves that again.
// It also covers a layout naming a pipeline that was not supplied, and an empty layout.
TEST_F(LayoutNota, EveryPrintableKindSurvivesTheLayoutFormatAndUnknownPipelinesAreRefused)
{
    auto* ds = new TDataSource(nullptr);
    auto* q = new TQuery(nullptr);
    ds->SetDataSet(q);
    report::TppDBPipeline pipe;
    // The layout stores this name instead of a pointer; loading looks it up in the list of
    // pipelines given and binds the elements to that pipeline's data set.
    pipe.UserName = QStringLiteral("RBpp_NotaFiscal");
    pipe.DataSource = ds;
    pipe.OpenDataSource = false;
    report::TQuickRep r;
    r.DataSet = q;
    r.Page.PaperWidth = 180;
    r.Page.PaperHeight = 180;
    auto* b = r.CreateBand(report::rbTitle);
    b->Name = QStringLiteral("Titulo");
    auto* l = b->Add<report::TQRLabel>();
    // Holds an accented letter and the characters that XML must escape, so an error in escaping or
    // encoding would change the caption on the way back.
    l->Caption = QStringLiteral("Açougue <&> \"um\"");
    l->Font.setBold(true);
    l->Alignment = report::taCenter;
    auto* t = b->Add<report::TQRDBText>();
    t->DataSet = q;
    t->DataField = QStringLiteral("NUMERO_DOCUMENTO");
    t->Mask = QStringLiteral("#,##0.00");
    b->Add<report::TQRMemo>()->Lines = {QStringLiteral("um"), QStringLiteral("dois")};
    b->Add<report::TQRSysData>()->Data = report::qrsPageNumber;
    b->Add<report::TQRShape>()->Shape = report::qrsHorLine;
    auto* bc = b->Add<report::TQRDBBarcode>();
    bc->DataSet = q;
    bc->DataField = QStringLiteral("CHAVE");
    auto* sd = r.CreateSubDetail();
    sd->DataSet = q;
    // A reference between two bands of the same report. It cannot be stored as an address, and
    // loading has to tie it to the new report's own band.
    sd->Master = b;
    const QByteArray xml = report::SaveLayout(r, {&pipe});
    report::TQuickRep r2;
    report::LoadLayout(r2, xml, {&pipe});
    // Comparing the two texts covers the properties not checked one by one below, provided the
    // first save wrote them.
    EXPECT_EQ(report::SaveLayout(r2, {&pipe}), xml);
    EXPECT_EQ(r2.DataSet, q);
    EXPECT_EQ(r2.Page.PaperWidth, 180);
    ASSERT_EQ(r2.Bands().size(), 2u);
    // The master must be the band of r2; one still pointing into r would save to the same text yet
    // belong to the wrong report.
    EXPECT_EQ(static_cast<report::TQRSubDetail*>(r2.Bands()[1].get())->Master, r2.Bands()[0].get());
    EXPECT_EQ(static_cast<report::TQRLabel*>(r2.Bands()[0]->Printables()[0].get())->Caption, l->Caption);
    try {
        // Uses a fresh report and an empty pipeline list. Loading must throw, and the message must
        // name the pipeline, so that the user learns what the layout lacks.
        report::TQuickRep r3;
        report::LoadLayout(r3, xml, {});
        ADD_FAILURE() << "a layout naming an absent pipeline loaded";
    } catch (const Exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("RBpp_NotaFiscal")));
    }
    report::TQuickRep vazio;
    // Empty bytes are no error: they load as a report without bands.
    report::LoadLayout(vazio, QByteArray(), {});
    EXPECT_TRUE(vazio.Bands().empty());
    delete ds;
    delete q;
}

// Cancelling needs both state A and a confirmed dialog. A wrong state brings a warning, while a
// dialog left unconfirmed changes nothing and says nothing.
TEST_F(LayoutNota, OnlyAPrintedInvoiceIsCancelledAndOnlyWhenTheDialogConfirmed)
{
    struct Caso {
        const char* situacao;
        bool confirmado;
        const char* depois;
        bool aviso;
    };
    const Caso casos[] = {{"D", true, "D", true}, {"A", false, "A", false}, {"A", true, "C", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.situacao) + (c.confirmado ? " confirmado" : ""));
        session->execute(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = :S WHERE ID_NOTA_FISCAL = 1"),
                         {{QStringLiteral("S"), QString::fromLatin1(c.situacao)}});
        session->commit();
        preparaManager(1);
        // Hands the form what the cancellation dialog would have collected, the last argument
        // being whether it was confirmed, so cancelarNotaImpressa can be tested without opening
        // the dialog.
        form->dadosCancelamento(QStringLiteral("Nota impressa com erro de digitação"), QStringLiteral("1"), 0, 0, 0, c.confirmado);
        UiScript script;
        if (c.aviso)
            script.ExpectMessage(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!"), mrOk);
        form->cancelarNotaImpressa(1);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")), QString::fromLatin1(c.depois));
        form->Free();
        form = nullptr;
    }
}

// The print panel's "Integral": the question, the cancellation dialog's justification, and the
// printed invoice cancelled in the database; leaving the dialog cancels nothing.
TEST_F(LayoutNota, CancellingFromThePrintPanelTakesTheJustificationAndCancelsThePrintedInvoice)
{
    // A company that prints its invoices on paper.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET UTILIZA_NFE = 0"));
    // The round that leaves the dialog comes first and must end in A, the confirming one in C; the
    // invoice is set back to A at the start of each.
    for (const bool confirma : {false, true}) {
        SCOPED_TRACE(confirma ? "confirmed" : "left");
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 1"));
        preparaManager(1);
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), mrYes);
        script.ExpectModal(QStringLiteral("F_eDocCancelamento"), [confirma](TForm* f) {
            auto* d = static_cast<edoc::TF_eDocCancelamento*>(f);
            EXPECT_EQ(d->imprime, 0) << "the print flag of Integral";
            if (!confirma) {
                // Ends the dialog as cancelled with no justification written, after the clerk has
                // already said yes to the first question.
                f->SetModalResult(mrCancel);
                return;
            }
            d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Nota impressa com erro de digitação"));
            // Despite its name, B_Sair is the button that accepts here: with the justification
            // filled in, clicking it leads to the invoice being cancelled.
            RunHandler(d, [d] { d->B_Sair->Click(); });
        });
        RunHandler(form, [this] { form->BtnCancelaIntegral->Click(); });
        EXPECT_EQ(script.Pending(), 0);
        // The button must be usable again on both paths, including the one where the dialog was
        // left.
        EXPECT_TRUE(form->BtnCancelaIntegral->Enabled());
        EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")),
                  confirma ? QStringLiteral("C") : QStringLiteral("A"));
        form->Free();
        form = nullptr;
    }
}

} // namespace edoc_layout_nota_test
