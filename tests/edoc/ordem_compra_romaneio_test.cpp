// The manager's purchase-order and romaneio views: opened by the host's entry points on the demo's
// cattle purchase order and romaneio, the marking buttons on their grids (with the question a long
// romaneio asks), the purchase order's send against the fake manager with its entry-before-return
// rule, and the romaneio grid written to a spreadsheet and read back cell by cell.
#include "edoc_fixture.h"
#include "edoc/U_eDoc_Textos.h"
#include "xlsx_readback.h"

#include "module/U_Modulo.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"

#include <QFile>
#include <QTest>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::texto;

namespace edoc_ordem_compra_romaneio_test {

// The demo's second purchase from José Carlos Pereira and the romaneio of three sales to Videira.
constexpr int kOrdem = 9790;
constexpr int kRomaneio = 9970;
// The demo's sendable NF-e 2101, made in these stories the rancher's return of the order.
constexpr int kDevolucao = 9801;
// Fills the %1 of the consultation replies below, so the fake manager answers about the return's
// own key.
const QString kChaveDevolucao = QStringLiteral("52261247382916000117550010000021011000147207");

// Wraps a body as a plain-text reply with status 200, so a table of cases can hold its replies in
// the order they are to be queued.
test::CannedReply resposta(const QByteArray& corpo) { return {200, corpo, "text/plain", {}, 0}; }

// Shared helpers for the views. abreOrdem and abreRomaneio build a new form into the fixture's
// form pointer without going through U_Modulo, so a test that opens more than once has to free the
// form and clear the pointer in between.
class OrdemCompraRomaneio : public test::ManagerFixture {
protected:
    static void clicaBotao(TButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // The form on a view as its entry point leaves it, without being shown.
    void preparaVisao(TTabSheet* edoc::TF_eDoc::*aba)
    {
        form = CreateForm<edoc::TF_eDoc>(nullptr);
        (form->*aba)->SetTabVisible(true);
        form->PageControl1->SetActivePage(form->*aba);
    }
    void abreOrdem()
    {
        preparaVisao(&edoc::TF_eDoc::TabSheetOrdemCompra);
        // The entry point hides this column too, as the first test checks; a form built by hand
        // has to repeat it.
        form->DBTVOrdemCompraIdNotaFiscal->SetVisible(false);
        // The order number has to be set before Open, which runs the query with the parameter it
        // finds.
        form->Q_OrdemCompra->ParamByName(QStringLiteral("id_ordem_compra_gado"))->SetAsInteger(kOrdem);
        form->Q_OrdemCompra->Open();
        form->setarParametrosEDoc(Variant());
        form->lblAmbiente->SetCaption(QStringLiteral("Homologação"));
    }
    void abreRomaneio(int romaneio)
    {
        preparaVisao(&edoc::TF_eDoc::TabSheetRomaneio);
        // The romaneio query is given no parameter: its romaneio is put in the list first, and
        // Open then reads from it. A number without invoices, such as 1, gives an empty view.
        test::romaneiosNaLista({romaneio});
        form->Q_Romaneio->Open();
    }
    // "numero=mark" of each row of a view's query, in its order.
    static QStringList marcas(TQuery* q)
    {
        // Walks the whole query and builds texts such as "7152=1". The order is the query's, not
        // the grid's, which matters once a test sorts the grid.
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("numero_documento"))->AsString() + QLatin1Char('=')
                     + q->FieldByName(QStringLiteral("sel"))->AsString();
        // The loop ends past the last row, so the cursor is put back on the first one for whatever
        // the test does next.
        q->First();
        return r;
    }
    // A romaneio of sixty invoices still to be sent, numbered 6001 to 6060.
    void semeiaRomaneioGrande()
    {
        // The same offset builds the ids and the numbers: i = 1 gives id 996001 and number 6001, i
        // = 60 gives id 996060 and number 6060.
        for (int i = 1; i <= 60; ++i) {
            run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, TIPO_DOCUMENTO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE)"
                               " VALUES (%1, 'D', 1, 1, %2, '1')")
                    .arg(996000 + i)
                    .arg(6000 + i));
            // The outgoing invoice carries both links: ID_NOTA_FISCAL to the row just inserted and
            // SEQUENCIAL_ROMANEIO to romaneio 9980, which the tests open.
            run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_ROMANEIO,"
                               " CODIGO_CLIENTE, VALOR_TOTAL, ID_NOTA_FISCAL) VALUES (%1, 1, %2, '1', 9980, 9301, 100, %3)")
                    .arg(996000 + i)
                    .arg(6000 + i)
                    .arg(996000 + i));
        }
    }
};

// Each case runs a real entry point, which blocks while its form is modal. The checks therefore
// sit in the script's callback, which looks at the open form and then closes it; what must hold
// after closing is checked once the entry point has returned.
TEST_F(OrdemCompraRomaneio, TheHostOpensThePurchaseOrderAndTheRomaneioViews)
{
    struct Caso {
        const char* nome;
        std::function<void()> abre;
        TTabSheet* edoc::TF_eDoc::*aba;
        QStringList linhas;
        // In effect tells the romaneio from the order: besides the export button it decides
        // whether the btnComprovante and btnTermoCompromisso buttons show, and when false the
        // order's own grid is checked.
        bool exportaExcel;
        const char* png;
    };
    const Caso casos[] = {
        {"purchase order", [] { U_Modulo::gerenciarOrdemCompra(kOrdem); }, &edoc::TF_eDoc::TabSheetOrdemCompra,
         {"7152=1", "7153=1", "2121=1"}, false, "edoc_ordem_compra.png"},
        {"romaneio",
         [this] {
             // The host lists the romaneio on its own session, then calls the entry point.
             run(QStringLiteral("INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, %1)").arg(kRomaneio));
             U_Modulo::gerenciarRomaneio();
         },
         &edoc::TF_eDoc::TabSheetRomaneio, {"5711=1", "5712=1", "5713=0"}, true, "edoc_romaneio_lista.png"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Queued before the form opens, in the order the opening asks for them: the manager's
        // clock first, then its configuration.
        manager.Reply(200, "04/02/2026 10:00:00", "text/plain");
        manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n", "text/plain");
        // Set inside the callback, so a form that never opened fails the test instead of skipping
        // the checks silently.
        bool aberto = false;
        UiScript script;
        script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
            aberto = true;
            auto* m = static_cast<edoc::TF_eDoc*>(f);
            EXPECT_EQ(edoc::F_eDoc, m);
            EXPECT_EQ(m->PageControl1->ActivePage(), m->*c.aba);
            // Compares each tab with the case's own: that one must be visible and the other seven
            // hidden.
            for (TTabSheet* t : {m->TabSheetNFe, m->TabSheetDFe, m->TabSheetMDFe, m->TabSheetCTe, m->TabSheetNFSe, m->TabSheetOrdemCompra,
                                 m->TabSheetViagem, m->TabSheetRomaneio})
                EXPECT_EQ(t->TabVisible(), t == m->*c.aba) << t->objectName().toStdString();
            TQuery* lista = c.aba == &edoc::TF_eDoc::TabSheetOrdemCompra ? m->Q_OrdemCompra : m->Q_Romaneio;
            EXPECT_EQ(marcas(lista), c.linhas);
            EXPECT_TRUE(m->Panel4->isVisibleTo(m));
            EXPECT_EQ(m->btnExportaRomaneioExcel->isVisibleTo(m), c.exportaExcel);
            EXPECT_EQ(m->btnComprovante->Widget()->isVisibleTo(m), c.exportaExcel);
            EXPECT_EQ(m->btnTermoCompromisso->Widget()->isVisibleTo(m), c.exportaExcel);
            if (!c.exportaExcel) {
                EXPECT_FALSE(m->DBTVOrdemCompraIdNotaFiscal->Visible()) << "the purchase order hides the invoice id";
                EXPECT_EQ(m->DBTVOrdemCompra->DataController()->RecordCount(), 3);
            }
            EXPECT_EQ(m->lblInfoCertificado->Caption(), QStringLiteral("Faltam 20 Dia(s) para vencer o Certificado Digital!"));
            EXPECT_FALSE(m->pnlStatusComunicacaoManager->isVisibleTo(m));
            test::ManagerFixture::screenshot(m, QString::fromLatin1(c.png));
            // Ends the modal loop; without it the entry point would not return to the test.
            m->SetModalResult(mrCancel);
        });
        c.abre();
        EXPECT_TRUE(aberto);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(edoc::F_eDoc, nullptr) << "the entry point releases the form";
        // Key 14 is where the romaneio case wrote its number, so this shows that the run empties
        // the list it was opened from.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 14")), QStringLiteral("0"));
        EXPECT_EQ(manager.UnexpectedCount(), 0);
    }
    // An order without invoices is refused before anything is shown.
    UiScript script;
    // No modal form is scripted here, just the refusal message, which has to be announced before
    // the call that raises it.
    script.ExpectMessage(edoc::txt::NenhumDocumento, mrOk);
    U_Modulo::gerenciarOrdemCompra(9751);
    EXPECT_EQ(script.Pending(), 0);
}

// Each button is tried on a freshly opened order, because the marks left by one case would
// otherwise be the starting point of the next.
TEST_F(OrdemCompraRomaneio, TheMarkingButtonsActOnTheVisibleViewsRows)
{
    // Makes invoice 7153 authorised so that it opens unmarked. With three equal marks, selecting
    // all would change nothing and inverting would look the same as unselecting.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 97622"));
    struct Caso {
        const char* nome;
        TButton* edoc::TF_eDoc::*botao;
        QStringList depois;
    };
    // From the opening marks 1, 0, 1 the inversion must give 0, 1, 0, a result neither of the
    // other buttons can produce.
    const Caso casos[] = {
        {"select all", &edoc::TF_eDoc::b_SelecionarTodos, {"7152=1", "7153=1", "2121=1"}},
        {"unselect all", &edoc::TF_eDoc::b_DesmarcarTodos, {"7152=0", "7153=0", "2121=0"}},
        {"invert the opening marks", &edoc::TF_eDoc::b_InverterSelecao, {"7152=0", "7153=1", "2121=0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abreOrdem();
        ASSERT_EQ(marcas(form->Q_OrdemCompra), (QStringList{"7152=1", "7153=0", "2121=1"})) << "the authorised one comes unmarked";
        // An empty script: this click is expected to raise no dialog.
        UiScript nada;
        clicaBotao(form->*c.botao);
        EXPECT_EQ(marcas(form->Q_OrdemCompra), c.depois);
        form->Free();
        // Clearing the fixture's pointer keeps it from naming a freed form until the next case
        // builds another.
        form = nullptr;
    }
}

// Sixty invoices are more than the fifty the question offers to keep. The cases cover both
// answers, the order in which the fifty are counted and the button that does not ask, and then the
// inversion.
TEST_F(OrdemCompraRomaneio, MarkingALongRomaneioAsksWhetherOnlyTheFirstFiftyGo)
{
    semeiaRomaneioGrande();
    struct Caso {
        const char* nome;
        int resposta;  // to the question; 0: no question asked
        bool decrescente;  // the clerk sorted the grid by number, highest first
        TButton* edoc::TF_eDoc::*botao;
        int marcadas;
        const char* desmarcadas;  // "first-last" numbers of the unmarked invoices; "" none
    };
    // With the numbers ascending, a Yes keeps 6001 to 6050 and leaves 6051 to 6060 unmarked. With
    // the grid descending the first fifty shown are 6060 down to 6011, so 6001 to 6010 are left:
    // the count follows the screen.
    const Caso casos[] = {
        {"yes: the first fifty", mrYes, false, &edoc::TF_eDoc::b_SelecionarTodos, 50, "6051-6060"},
        {"yes: the first fifty the grid shows", mrYes, true, &edoc::TF_eDoc::b_SelecionarTodos, 50, "6001-6010"},
        {"no: all sixty", mrNo, false, &edoc::TF_eDoc::b_SelecionarTodos, 60, ""},
        {"unmarking asks nothing", 0, false, &edoc::TF_eDoc::b_DesmarcarTodos, 0, "6001-6060"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abreRomaneio(9980);
        ASSERT_EQ(form->Q_Romaneio->RecordCount(), 60);
        if (c.decrescente)
            form->cxGridDBTRomaneio->GetColumnByFieldName(QStringLiteral("NUMERO_DOCUMENTO"))->SetSortOrder(soDescending);
        // Every row comes ticked, as all are still to be sent: a Yes must untick ten of them.
        UiScript script;
        // A zero answer leaves the script empty, which is how the unmarking case states that no
        // question is expected.
        if (c.resposta)
            script.ExpectMessage(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"), c.resposta);
        clicaBotao(form->*c.botao);
        EXPECT_EQ(script.Pending(), 0);
        if (c.resposta) {
            // The size is asserted first because the next check reads element 0.
            ASSERT_EQ(script.Shown().size(), 1);
            EXPECT_EQ(script.Shown()[0].caption, QStringLiteral("Atenção"));
        }
        int marcadas = 0;
        QList<int> desmarcadas;
        for (const QString& l : marcas(form->Q_Romaneio)) {
            // The equals sign is part of the match: "6001=0" contains a 1 in its number but must
            // count as unmarked. The part before the sign is then the invoice number.
            if (l.endsWith(QLatin1String("=1")))
                ++marcadas;
            else
                desmarcadas << l.section(QLatin1Char('='), 0, 0).toInt();
        }
        EXPECT_EQ(marcadas, c.marcadas);
        // The numbers come in the query's ascending order even when the grid is sorted the other
        // way, so first and last give the range from low to high. With nothing unmarked the range
        // is empty and matches "".
        const QString faixa = desmarcadas.isEmpty() ? QString()
                                                    : QStringLiteral("%1-%2").arg(desmarcadas.first()).arg(desmarcadas.last());
        EXPECT_EQ(faixa, QLatin1String(c.desmarcadas));
        // The two ends alone would not reveal a gap. For 6051 to 6060 the span is 6060 - 6051 + 1
        // = 10, which must equal the number of unmarked invoices.
        if (!desmarcadas.isEmpty())
            EXPECT_EQ(desmarcadas.last() - desmarcadas.first() + 1, desmarcadas.size()) << "the unmarked ones follow each other";
        form->Free();
        form = nullptr;
    }
    // Inverting a romaneio asks nothing and flips every row.
    abreRomaneio(9980);
    UiScript nada;
    clicaBotao(form->b_InverterSelecao);
    // The rows all opened ticked, so after the flip none may still end in "=1".
    EXPECT_TRUE(marcas(form->Q_Romaneio).filter(QStringLiteral("=1")).isEmpty());
}

// Ticks a chosen set of invoices, presses send and compares three traces: the message shown, the
// paths requested from the manager and the situations left in the database.
TEST_F(OrdemCompraRomaneio, ThePurchaseOrdersSendTakesTheEntryBeforeTheReturn)
{
    // The settlement's return is the demo's sendable NF-e; its two entries stay in typing.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SEQUENCIAL_NOTA = 97699 WHERE ID_NOTA_FISCAL = %1").arg(kDevolucao));
    // The second half of the link: settlement 9790 and invoice 9801 now share the number 97699,
    // and that makes the invoice this order's return.
    run(QStringLiteral("UPDATE KORVEL_PEC.ACERTO SET SEQ_NOTA_SAIDA_DEVOLUCAO = 97699 WHERE ID_ACERTO = 9790"));
    // The manager's answer is one line of fields parted by bars, starting with the protocol number
    // and the access key; code 100 is the NF-e status for an authorised invoice.
    const QByteArray autorizada = QStringLiteral("152260000009801|%1|100|Autorizado o uso da NF-e|Autorizada|0|||15/01/2026 10:15:30|2101|1|")
                                      .arg(kChaveDevolucao)
                                      .toUtf8();
    struct Caso {
        const char* nome;
        QList<int> marcadas;  // ids ticked by the clerk
        const char* mensagem;
        QList<test::CannedReply> respostas;
        QStringList caminhos;
        QStringList situacoes;  // 97621, 97622, 9801
    };
    // The order of the cases matters: the last one leaves 9801 authorised, while the first two
    // expect it still in typing. The refused mix stops after asking for the mode, and with nothing
    // ticked not even that is asked. The return goes out alone although both entries are still
    // "D".
    const Caso casos[] = {
        {"entry and return together are refused", {97621, 97622, kDevolucao},
         "Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!", {resposta("[Config]\r\nNumeroAutomatico=0\r\n")},
         {"/ManagerAPIWeb/nfe/modo"}, {"D", "D", "D"}},
        {"nothing ticked", {}, "Atenção! Selecione uma nota para prosseguir! ", {}, {}, {"D", "D", "D"}},
        {"the return alone is sent and authorised", {kDevolucao}, nullptr,
         {resposta("[Config]\r\nNumeroAutomatico=0\r\n"), resposta("OK|Lote recebido"), resposta(autorizada),
          resposta("<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>")},
         {"/ManagerAPIWeb/nfe/modo", "/ManagerAPIWeb/nfe/envia", "/ManagerAPIWeb/nfe/consulta", "/ManagerAPIWeb/nfe/xml"}, {"D", "D", "A"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The fake manager keeps the requests of the earlier cases, so this count marks where the
        // present case begins. It is taken before the view opens, so a request made by the opening
        // would show up in the paths too.
        const int antes = int(manager.Requests().size());
        abreOrdem();
        TQuery* q = form->Q_OrdemCompra;
        for (q->First(); !q->Eof(); q->Next()) {
            // Each row is edited and posted, so the ticks replace the opening marks completely: an
            // invoice missing from the case's list gets 0, whatever it came with.
            q->Edit();
            q->FieldByName(QStringLiteral("sel"))->SetAsInteger(c.marcadas.contains(int(q->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger())));
            q->Post();
        }
        for (const auto& r : c.respostas)
            manager.Reply(r);
        UiScript script;
        // A null text stands for a case without a message; the script then stays empty.
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        form->btnEnvia->Click();
        EXPECT_EQ(script.Pending(), 0);
        QStringList caminhos;
        const auto pedidos = manager.Requests();
        for (int i = antes; i < int(pedidos.size()); ++i)
            caminhos << pedidos[i].path;
        EXPECT_EQ(caminhos, c.caminhos);
        QStringList situacoes;
        // Read back from the table rather than from the view, in the same order as the expected
        // list: the two entries, then the return.
        for (int id : {97621, 97622, kDevolucao})
            situacoes << valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id));
        EXPECT_EQ(situacoes, c.situacoes);
        EXPECT_FALSE(logText().contains(edoc::txt::NaoDisponivel)) << logText().toStdString();
        // Whether the send was refused, had nothing to send or went through, the button must be
        // usable again.
        EXPECT_TRUE(form->btnEnvia->Enabled());
        EXPECT_EQ(manager.UnexpectedCount(), 0);
        form->Free();
        form = nullptr;
    }
}

// Exports the romaneio through the button and the scripted save dialog, then opens the written
// file and compares its cells by value, type and number format. Row 1 holds the titles, so the
// first invoice is in row 2 and the third in row 4.
TEST_F(OrdemCompraRomaneio, TheRomaneioGridIsWrittenToASpreadsheetCellByCell)
{
    abreRomaneio(kRomaneio);
    const QString dir = test::binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString arquivo = dir + QStringLiteral("/romaneio_9970.xlsx");
    // Removes the file of an earlier run, which could otherwise be read back as if this export had
    // written it.
    QFile::remove(arquivo);
    {
        // The block ends this script before the empty one further down is created.
        UiScript script;
        script.ExpectSaveFile(arquivo);
        script.ExpectMessage(QStringLiteral("Exportação do grid concluída."), mrOk);
        clicaBotao(form->btnExportaRomaneioExcel);
        EXPECT_EQ(script.Pending(), 0);
    }
    const QMap<QString, QString> v = test::xlsxCells(arquivo);
    const QMap<QString, test::CelulaXlsx> k = test::xlsxCellKinds(arquivo);
    struct Celula {
        const char* ref;
        const char* valor;
        const char* tipo;
        const char* formato;
    };
    // Amounts are stored raw and the format does the display: 3480.6 with "#,##0.00". The 44-digit
    // key in H4 has to be text, because a spreadsheet number keeps about 15 significant digits and
    // would lose the rest. A2 and A4 repeat the opening marks of 5711 and 5713.
    const Celula esperadas[] = {
        // The titles of the grid's columns; the mark column has none.
        {"B1", "Nota", "s", "General"}, {"C1", "Série", "s", "General"}, {"D1", "Destinatário", "s", "General"},
        {"G1", "Valor", "s", "General"}, {"J1", "Reentrega", "s", "General"}, {"K1", "ID", "s", "General"},
        // The marks as Booleans, numbers as numbers, the amounts with the grid's format, texts as shown.
        {"A2", "1", "b", "General"}, {"A4", "0", "b", "General"},
        {"B2", "5711", "n", "General"}, {"C2", "1", "s", "General"}, {"D2", "Açougue São João Ltda", "s", "General"},
        {"E2", "DIGITADA", "s", "General"}, {"G2", "3480.6", "n", "#,##0.00"}, {"G3", "12950", "n", "#,##0.00"},
        {"H4", "42261247382916000117550010000057131000571304", "s", "General"}, {"I4", "9970", "n", "General"},
        {"J2", "Não", "s", "General"}, {"J4", "Sim", "s", "General"}, {"K4", "99713", "n", "General"},
    };
    for (const Celula& e : esperadas) {
        SCOPED_TRACE(e.ref);
        const QString ref = QString::fromLatin1(e.ref);
        // A cell missing from the file reads as an empty text; since each expected value has
        // content, a missing cell fails here.
        EXPECT_EQ(v.value(ref), QString::fromUtf8(e.valor));
        EXPECT_EQ(k.value(ref).tipo, QLatin1String(e.tipo));
        EXPECT_EQ(k.value(ref).formato, QLatin1String(e.formato));
    }
    EXPECT_FALSE(v.contains(QStringLiteral("B5"))) << "three invoices, three rows";

    // An empty romaneio view exports nothing and asks for no file.
    form->Free();
    form = nullptr;
    abreRomaneio(1);
    ASSERT_TRUE(form->Q_Romaneio->IsEmpty());
    // No save dialog is scripted: the click on an empty view must end without asking for a file.
    UiScript nada;
    clicaBotao(form->btnExportaRomaneioExcel);
}

// "Resolve" on the purchase-order view settles the ticked invoice the manager still had.
TEST_F(OrdemCompraRomaneio, AReturnInProcessingIsResolvedFromThePurchaseOrderView)
{
    // Situation 'P' is the state of an invoice already handed to the manager whose outcome is not
    // yet recorded.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SEQUENCIAL_NOTA = 97699, SITUACAO = 'P' WHERE ID_NOTA_FISCAL = %1").arg(kDevolucao));
    run(QStringLiteral("UPDATE KORVEL_PEC.ACERTO SET SEQ_NOTA_SAIDA_DEVOLUCAO = 97699 WHERE ID_ACERTO = 9790"));
    abreOrdem();
    TQuery* q = form->Q_OrdemCompra;
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        // Ticks the return and clears both entries, so there is one invoice to resolve.
        q->FieldByName(QStringLiteral("sel"))->SetAsInteger(q->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger() == kDevolucao);
        q->Post();
    }
    // Two replies are enough, the consultation and the XML, as nothing is sent again. The fifth
    // field is "A" here and "Autorizada" in the send test; both must end as situation A.
    manager.Reply(resposta(QStringLiteral("152260000009801|%1|100|Autorizado o uso da NF-e|A|0|||15/01/2026 10:15:30|2101|1|")
                               .arg(kChaveDevolucao)
                               .toUtf8()));
    manager.Reply(resposta("<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>"));
    UiScript nada;
    form->btnResolve->Click();
    QStringList caminhos;
    for (const auto& r : manager.Requests())
        caminhos << r.path;
    EXPECT_EQ(caminhos, (QStringList{"/ManagerAPIWeb/nfe/consulta", "/ManagerAPIWeb/nfe/xml"}));
    // The protocol stored must be the first field of the consultation's reply.
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO || ' ' || NUMERO_PROTOCOLO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(kDevolucao)),
              QStringLiteral("A 152260000009801"));
    EXPECT_FALSE(logText().contains(edoc::txt::NaoDisponivel)) << logText().toStdString();
}

// The purchase-order entry point reads the order's closed slaughter days and its ICMS guides, the
// two facts the cancellation check refuses on, and forgets them when the view closes.
TEST_F(OrdemCompraRomaneio, ThePurchaseOrderViewKnowsItsClosedSlaughterDaysAndGuides)
{
    // The lot is dated two days before today, the day the statements below have to match. The next
    // insert ties it to settlement 9790, the same number as the order.
    run(QStringLiteral("INSERT INTO KORVEL_PEC.LOTE_ABATE (ID_LOTE_ABATE, DATA) VALUES (97901, TRUNC(SYSDATE) - 2)"));
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO_LOTE (ID_ACERTO, ID_LOTE_ABATE) VALUES (9790, 97901)"));
    run(QStringLiteral("INSERT INTO KORVEL_PEC.PARAMETRO_ORDEM_COMPRA_GADO (CODIGO_EMPRESA, INFORMAR_GUIA_RECOLHIMENTO) VALUES (1, 1)"));
    struct Caso {
        const char* nome;
        // The text goes straight after VALUES, so it is a whole row: id, slaughter day, closing
        // date and situation. Its id must be 97911, since the link to the lot is inserted with
        // that number.
        const char* apuracao;  // the statement of the lot's day, or none
        const char* guia;      // a guide of the order, or none
        bool abate, guiaRecolhimento;
    };
    // The flag needs three things at once: the lot's own day, a closing date and situation 'F'.
    // The reopened, not closed and other-day cases each break one of them. In the last of these
    // the statement is still linked to the lot, so the link alone does not count.
    const Caso casos[] = {
        {"nothing recorded", nullptr, nullptr, false, false},
        {"the lot's day closed", "(97911, TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) - 1, 'F')", nullptr, true, false},
        {"the statement reopened", "(97911, TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) - 1, 'A')", nullptr, false, false},
        {"the statement not closed yet", "(97911, TRUNC(SYSDATE) - 2, NULL, 'F')", nullptr, false, false},
        {"another day closed", "(97911, TRUNC(SYSDATE) - 3, TRUNC(SYSDATE) - 1, 'F')", nullptr, false, false},
        {"a guide of the order", nullptr, "(97921, 9790, '52.123.456-7')", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts without statements or guides, or the fixed ids would be inserted twice
        // and an earlier case's rows would raise the flags. The links go before the statements
        // they refer to.
        run(QStringLiteral("DELETE FROM KORVEL_PCP.SIGSIF_APURACAO_ABATE_LOTE"));
        run(QStringLiteral("DELETE FROM KORVEL_PCP.SIGSIF_APURACAO_ABATE"));
        run(QStringLiteral("DELETE FROM KORVEL_PEC.ORDEM_COMPRA_GUIA_REC_ICMS"));
        if (c.apuracao) {
            run(QStringLiteral("INSERT INTO KORVEL_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, FECHAMENTO_DATA, SITUACAO) VALUES ")
                + QLatin1String(c.apuracao));
            run(QStringLiteral("INSERT INTO KORVEL_PCP.SIGSIF_APURACAO_ABATE_LOTE (ID_SIGSIF_APURACAO_ABATE, ID_LOTE_ABATE) VALUES (97911, 97901)"));
        }
        if (c.guia)
            run(QStringLiteral("INSERT INTO KORVEL_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (ID_ORDEM_COMPRA_GUIA_REC_ICMS, ID_ORDEM_COMPRA_GADO, NUMERO_GUIA) VALUES ")
                + QLatin1String(c.guia));
        manager.Reply(200, "04/02/2026 10:00:00", "text/plain");
        manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\n", "text/plain");
        edoc::TF_eDoc* aberto = nullptr;
        UiScript script;
        script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
            auto* m = static_cast<edoc::TF_eDoc*>(f);
            aberto = m;
            // The flags are read while the form is open, since the entry point releases it on
            // return; afterwards the saved pointer is just compared with null and never followed.
            EXPECT_EQ(m->V_ValidaSigSifApuracaoFechamentoAbate, c.abate);
            EXPECT_EQ(m->V_ExistGuiaRecolhimento, c.guiaRecolhimento);
            m->SetModalResult(mrCancel);
        });
        U_Modulo::gerenciarOrdemCompra(kOrdem);
        EXPECT_NE(aberto, nullptr);
        EXPECT_EQ(script.Pending(), 0);
    }
}

// A company that prints its invoices on paper gets the printing panel on the romaneio view, whose
// documents button runs the documents button's own checks.
TEST_F(OrdemCompraRomaneio, ThePaperPanelsDocumentsButtonRunsTheDocumentsFlow)
{
    // This setting is what swaps the usual panel for the printing one, as the two visibility
    // checks in the callback show.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 1"));
    run(QStringLiteral("INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, %1)").arg(kRomaneio));
    manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\n", "text/plain");
    bool aberto = false;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
        aberto = true;
        auto* m = static_cast<edoc::TF_eDoc*>(f);
        EXPECT_FALSE(m->Panel1->isVisibleTo(m));
        EXPECT_TRUE(m->Pnl_Impressao->isVisibleTo(m));
        EXPECT_TRUE(m->btnDocumentosPy->Widget()->isVisibleTo(m));
        EXPECT_FALSE(m->BtnCancelaFormulario->Enabled());
        test::ManagerFixture::screenshot(m, QStringLiteral("edoc_romaneio_impressao.png"));
        // A second script, nested in the callback, takes the message raised while the form itself
        // is still modal.
        UiScript documentos;
        // The message names 5711 and 5712, the two invoices that open marked; 5713 opens unmarked
        // and is not listed.
        documentos.ExpectMessage(QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) 5711,5712 pois"), mrOk);
        // The refusal may leave the click as an EAbort. Caught here, it cannot skip the checks
        // below or the SetModalResult that closes the form.
        try {
            QTest::mouseClick(m->btnDocumentosPy, Qt::LeftButton);
        } catch (const EAbort&) {
        }
        EXPECT_EQ(documentos.Pending(), 0);
        EXPECT_TRUE(m->btnDocumentosPy->Enabled()) << "the button is back after the refusal";
        m->SetModalResult(mrCancel);
    });
    U_Modulo::gerenciarRomaneio();
    EXPECT_TRUE(aberto);
    EXPECT_EQ(script.Pending(), 0);
}

} // namespace edoc_ordem_compra_romaneio_test
