// The delivery receipt of the demo's authorised NF-e with 27 items: three pages (13, 13, 1) in
// two copies, the totals, titles and receipt sentence on the last, looked at as a picture; the
// traceability summary and the signature foot; the stub list
// printed through lp on the chosen printer; the receipt button's refusal of a typed invoice.
#include "impressao_fixture.h"

#include "platform/report/report.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_comprovantes_test {

// Each test starts from invoice 1 with one order, 27 equal items and one title, and then changes
// rows with SQL and drives the form. A figure altered in this set-up therefore moves the texts
// expected further down.
class Comprovantes : public test::ImpressaoFixture {
protected:
    void SetUp() override
    {
        test::ImpressaoFixture::SetUp();
        // This row joins invoice 1 to order 98011. The items hang on the invoice's id, while the
        // title and the traceability rows hang on the order's number.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO,"
                           " CODIGO_CLIENTE, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (9801, 1, 2001, '1', 98011, 500, 1, 9900)"));
        // Ids run from 7001 to 7027 and products from 2201 to 2227; the one argument for %2 fills
        // both of its places. Each item is 10.5 kg x 20 = 210,00, so the 27 make 283,500 kg and
        // 5.670,00.
        for (int i = 1; i <= 27; ++i)
            run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA,"
                               " QUANTIDADE, QUANTIDADE_VOLUMES, VALOR_UNITARIO) VALUES (%1, 1, '%2', 'Corte bovino %2', 'KG', 10.5, 1, 20)")
                    .arg(7000 + i)
                    .arg(2200 + i));
        // The amount equals the 27 items without ICMS-ST. It is a stored figure and does not
        // follow when a test raises the items' values.
        run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, DATA_VENCIMENTO, VALOR_TITULO)"
                           " VALUES (98111, '2001/1', TO_DATE('2026-02-14', 'YYYY-MM-DD'), 5670)"));
        // The title is tied to the order and not to the invoice, so the receipt can reach it only
        // by way of the order.
        run(QStringLiteral("INSERT INTO KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (98111, 98011)"));
        preparaManager();
        form->PageControl1->SetActivePage(form->TabSheetNFe);
    }
    // Runs acao, which must end in the preview window, and returns the path of the PDF. The export
    // is made inside the modal handler while the preview is up; mrOk then closes the window so
    // that acao can return. A later call with the same nome writes to the same path.
    QString previewPDF(const std::function<void()>& acao, const QString& nome)
    {
        const QString pdf = QDir(raiz.path()).filePath(nome);
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
            form->ppComprovante->ExportToPDF(pdf);
            f->SetModalResult(mrOk);
        });
        acao();
        // An expectation still pending means that the preview never opened, and then no PDF was
        // exported by this call.
        EXPECT_EQ(script.Pending(), 0);
        return pdf;
    }
    // Each page's text with its runs of blanks made one, as the layout spaces them.
    static QStringList paginasTexto(const QString& pdf)
    {
        // A form feed parts the pages. Skipping empty parts drops the piece after the last feed,
        // but it would also drop a page without text and shift the indexes, so callers check the
        // size first.
        QStringList p = textoPDF(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (QString& t : p)
            t = t.simplified();
        return p;
    }
};

// Each receipt page prints twice, "1a. Via" then "2a. Via"; an item's ICMS-ST joins its line's
// value and the totals, to the cent.
TEST_F(Comprovantes, TwentySevenItemsMakeThreePagesOfTwoCopiesWithTheTotalsOnTheLast)
{
    struct Caso {
        const char* nome;
        const char* st;  // the update giving items their ICMS-ST, or none
        const char* primeiraLinha;
        const char* ultimaLinha;
        const char* total;
    };
    // The tax is added to the item's 210,00: 210 + 12.34 = 222,34 for item 7001 and 210 + 7.05 =
    // 217,05 for item 7027. The total grows by both, 5670 + 19.39 = 5.689,39.
    const Caso casos[] = {
        {"without ICMS-ST", nullptr, "210,00", "210,00", "5.670,00"},
        {"with ICMS-ST on the first and the last item",
         "UPDATE KORVEL_NFE.ITEM_NOTA SET VALOR_ICMS_ST = DECODE(ID_ITEM_NOTA, 7001, 12.34, 7027, 7.05) WHERE ID_ITEM_NOTA IN (7001, 7027)",
         "222,34", "217,05", "5.689,39"},
    };
    // The payment receipt asked for: the signature foot on every page.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1"));
    // The order of the cases counts: the second one's update is not undone, so the case without
    // tax has to run first.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.st)
            run(QString::fromLatin1(c.st));
        form->selecionarNFe();
        // List 13 gathers the orders of the printed receipts. It is emptied in each round so that
        // the count of 3 further down can hold no rows of the round before. All 3 rows are order
        // 98011, so an order may stand in the list more than once.
        U_Rotinas_BD::LimpaClausulaIn(13);
        // The 13 passed here is the key of the list just emptied, not the 13 items that fill a
        // page.
        const QString pdf = previewPDF([&] { form->imprimeComprovante(13, true); }, QStringLiteral("comprovante.pdf"));
        ASSERT_EQ(paginas(pdf), 6);
        const QStringList p = paginasTexto(pdf);
        // Pages and text parts are counted apart. Six of each means that no page came out without
        // text, so p[i] is page i + 1 of the PDF and the indexes below stay in range.
        ASSERT_EQ(p.size(), 6);
        for (int i = 0; i < 6; ++i) {
            // The two copies of a page lie next to each other: i = 2 and i = 3 are both page 2,
            // first copy and second copy.
            const int pagina = i / 2 + 1;
            const bool segunda = i % 2 == 1;
            EXPECT_TRUE(p[i].contains(QStringLiteral("Página %1 de 3").arg(pagina))) << p[i].toStdString();
            EXPECT_TRUE(p[i].contains(segunda ? QStringLiteral("2a. Via") : QStringLiteral("1a. Via"))) << i;
            EXPECT_FALSE(p[i].contains(segunda ? QStringLiteral("1a. Via") : QStringLiteral("2a. Via"))) << i;
            EXPECT_TRUE(p[i].contains(QStringLiteral("COMPROVANTE DE ENTREGA")));
            EXPECT_TRUE(p[i].contains(QStringLiteral("Supermercados Planalto Ltda")));
            EXPECT_TRUE(p[i].contains(QStringLiteral("Nota Fiscal 2001 Série 1")));
            // Comparing with a condition checks both ways: the notice must be on pages 1 and 2 and
            // missing from page 3, and the receipt sentence the reverse.
            EXPECT_EQ(p[i].contains(QStringLiteral("Continua na próxima página...")), pagina < 3) << i;
            EXPECT_EQ(p[i].contains(QStringLiteral("Recebemos de")), pagina == 3) << i;
            EXPECT_TRUE(p[i].contains(QStringLiteral("Identificação e assinatura do recebedor"))) << i;
        }
        for (int via = 0; via < 2; ++via) {
            EXPECT_TRUE(p[0 + via].contains(QStringLiteral("Corte bovino 2201")) && p[0 + via].contains(QStringLiteral("Corte bovino 2213")));
            // Item 13 is on this page and item 14 is not, which sets the break at exactly 13
            // items.
            EXPECT_FALSE(p[0 + via].contains(QStringLiteral("Corte bovino 2214")));
            EXPECT_TRUE(p[2 + via].contains(QStringLiteral("Corte bovino 2214")) && p[2 + via].contains(QStringLiteral("Corte bovino 2226")));
            EXPECT_TRUE(p[4 + via].contains(QStringLiteral("Corte bovino 2227")));
            // The whole line can be matched with single blanks only because paginasTexto has
            // simplified the text.
            EXPECT_TRUE(p[0 + via].contains(QStringLiteral("2201 Corte bovino 2201 KG 10,500 1 20,0000 ") + QString::fromLatin1(c.primeiraLinha)))
                << p[0 + via].toStdString();
            EXPECT_TRUE(p[4 + via].contains(QStringLiteral("2227 Corte bovino 2227 KG 10,500 1 20,0000 ") + QString::fromLatin1(c.ultimaLinha)))
                << p[4 + via].toStdString();
            const QString total = QString::fromLatin1(c.total);
            EXPECT_TRUE(p[4 + via].contains(QStringLiteral("Itens: 27 Peso: 283,500 kg Volumes: 27 Total: R$ ") + total)) << p[4 + via].toStdString();
            EXPECT_TRUE(p[4 + via].contains(QStringLiteral("Recebemos de Supermercados Planalto Ltda (55219837000118) a importância de R$ ") + total));
            // The title keeps its own 5.670,00 in both cases, even where the receipt's total is
            // 5.689,39.
            EXPECT_TRUE(p[4 + via].contains(QStringLiteral("2001/1 Vencimento 14/02/2026 R$ 5.670,00")));
        }
        // The orders of the printed receipts are kept for the traceability lines.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 13 AND NUMERO = 98011")).toInt(), 3);
        // Each case has its own picture name, so the second does not overwrite the first. Page 6
        // is the second copy of the page with the totals; with -singlefile, pdftoppm adds .png and
        // no page number, which gives the name checked below.
        const QString imagem = test::binaryDir() + QStringLiteral("/screenshots/edoc_comprovante_entrega") + (c.st ? QStringLiteral("_st") : QString());
        test::executa(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("6"),
                       QStringLiteral("-singlefile"), pdf, imagem});
        EXPECT_TRUE(QFileInfo::exists(imagem + QStringLiteral(".png")));
    }
}

// The traceability summary of the printed orders on a page of its own, and the signature foot
// of the page the receipts end on.
TEST_F(Comprovantes, TheTraceabilitySummaryTakesAPageAndTheLastFootFollowsTheSalesParameter)
{
    // One page of items: two copies.
    run(QStringLiteral("DELETE FROM KORVEL_NFE.ITEM_NOTA WHERE ID_ITEM_NOTA > 7002"));
    // The rows form a chain from the order's item to its boxes in ITEM_PEDIDO_LOTE, from each box
    // to its LOTE_ENTRADA, and through QUARTEIO to the slaughter. The price of 31.5 a kg stands on
    // the order's item.
    const char* const rastreio[] = {
        "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO) VALUES ('T2201', 'Contrafile resfriado')",
        "INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, VALOR_UNITARIO) VALUES (980111, 98011, 'T2201', 31.5)",
        "INSERT INTO KORVEL_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIAL_ABATE_LOTE) VALUES (5501, 55, 17)",
        "INSERT INTO KORVEL_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIAL_ABATE_LOTE) VALUES (5502, 55, 18)",
        // Two boxes of the slaughter 17, one of the 18.
        "INSERT INTO KORVEL_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_PRODUTO, PESO, DATA_ABATE) VALUES (66001, 'T2201', 20.125, DATE '2026-01-05')",
        "INSERT INTO KORVEL_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_PRODUTO, PESO, DATA_ABATE) VALUES (66002, 'T2201', 19.5, DATE '2026-01-05')",
        "INSERT INTO KORVEL_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_PRODUTO, PESO, DATA_ABATE) VALUES (66003, 'T2201', 21.0, DATE '2026-01-06')",
        "INSERT INTO KORVEL_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_REGISTRO_ABATE) VALUES (1, 66001, 5501)",
        "INSERT INTO KORVEL_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_REGISTRO_ABATE) VALUES (2, 66002, 5501)",
        "INSERT INTO KORVEL_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_REGISTRO_ABATE) VALUES (3, 66003, 5502)",
        "INSERT INTO KORVEL_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_PRODUTO, PESO, ID_LOTE_ENTRADA) VALUES (1, 980111, 'T2201', 20.125, 66001)",
        "INSERT INTO KORVEL_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_PRODUTO, PESO, ID_LOTE_ENTRADA) VALUES (2, 980111, 'T2201', 19.5, 66002)",
        "INSERT INTO KORVEL_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_PRODUTO, PESO, ID_LOTE_ENTRADA) VALUES (3, 980111, 'T2201', 21.0, 66003)",
    };
    struct Caso {
        bool rastreavel;
        int recibo;  // IMPRIME_RECIBO_PGTO_ENTREGA
        int paginas;
        bool rodapeNoFim;  // the signature foot on the last page
    };
    // The untraced cases come first because the traceability rows stay once inserted. Without them
    // the last foot follows the parameter; with them the last page is the summary, which has no
    // foot at either value.
    const Caso casos[] = {{false, 0, 2, false}, {false, 1, 2, true}, {true, 1, 3, false}, {true, 0, 3, false}};
    bool carregado = false;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.rastreavel ? "traced" : "untraced") + " recibo " + std::to_string(c.recibo));
        // The rows go in once only, as the second traced case would insert the same ids again.
        if (c.rastreavel && !carregado) {
            for (const char* sql : rastreio)
                run(QString::fromLatin1(sql));
            carregado = true;
        }
        run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = %1 WHERE CODIGO_EMPRESA = 1").arg(c.recibo));
        form->selecionarNFe();
        U_Rotinas_BD::LimpaClausulaIn(13);
        const QString pdf = previewPDF([&] { form->imprimeComprovante(13, true); }, QStringLiteral("rastreio.pdf"));
        const QStringList p = paginasTexto(pdf);
        // A wrong page count ends the test here, because p[1] and p[2] are read below in the
        // traced cases.
        ASSERT_EQ(p.size(), c.paginas);
        const QString assinatura = QStringLiteral("Identificação e assinatura do recebedor");
        // The first copy's page always has the foot; so does the second when the summary follows it.
        EXPECT_TRUE(p[0].contains(assinatura));
        EXPECT_EQ(p.last().contains(assinatura), c.rodapeNoFim) << p.last().toStdString();
        if (c.rastreavel) {
            EXPECT_TRUE(p[1].contains(assinatura) && p[1].contains(QStringLiteral("2a. Via")));
            EXPECT_FALSE(p[1].contains(QStringLiteral("RASTREABILIDADE")));
            EXPECT_TRUE(p[2].contains(QStringLiteral("RASTREABILIDADE Seq. Abate Data Abate Produto Peso Valor"))) << p[2].toStdString();
            // 20,125 + 19,5 kg of the slaughter 17 at 31,50: 633,94 + 614,25.
            EXPECT_TRUE(p[2].contains(QStringLiteral("17 05/01/2026 Contrafile resfriado 39,625 1.248,19"))) << p[2].toStdString();
            // A single box: 21,000 kg x 31,50 = 661,50. The two slaughters keep separate lines
            // although order and product are the same.
            EXPECT_TRUE(p[2].contains(QStringLiteral("18 06/01/2026 Contrafile resfriado 21,000 661,50"))) << p[2].toStdString();
            EXPECT_FALSE(p[2].contains(QStringLiteral("COMPROVANTE DE ENTREGA")));
            test::executa(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("3"),
                           QStringLiteral("-singlefile"), pdf, test::binaryDir() + QStringLiteral("/screenshots/edoc_comprovante_rastreabilidade")});
        }
    }
}

TEST_F(Comprovantes, TheStubListReplacesTheOrdersWithTheInvoicesAndPrintsOnTheChosenPrinter)
{
    escolheImpressora(QStringLiteral("Fiscal 01;Expedição Laser"), QStringLiteral("Expedição Laser"));
    form->selecionarNFe();
    // The list starts out with an order's number. The last two checks expect a single row holding
    // 1, the invoice's id, in its place.
    U_Rotinas_BD::InsereClausulaIn(13, Variant(98011.0));
    form->imprimeRelacaoCanhotos(false);
    ASSERT_EQ(chamadas().size(), 1);
    // A recorded call has its parts joined by |, so this pins the program, its -d option and the
    // second of the two printers offered.
    EXPECT_TRUE(chamadas().first().startsWith(QStringLiteral("lp|-d|Expedição Laser|")));
    const QString t = textoPDF(copia(0));
    EXPECT_TRUE(t.contains(QStringLiteral("RELAÇÃO DE CANHOTOS")) && t.contains(QStringLiteral("2001")) && t.contains(QStringLiteral("4.312,80"))
                && t.contains(QStringLiteral("Supermercados Planalto Ltda")))
        << t.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 13")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 13")).toInt(), 1);
}

TEST_F(Comprovantes, TheButtonRefusesAnInvoiceInTypingUnlessItsCategoryAllowsIt)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 1"));
    {
        // The block ends the first script before the second is set up, so each one answers for its
        // own click.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Documentos 2001 não se encontram Autorizados ou Cancelados!"), mrOk);
        clica(form->btnComprovante);
        EXPECT_EQ(script.Pending(), 0);
        // The refusal is a message to the user and must not also be collected as an error.
        EXPECT_TRUE(erros.isEmpty());
    }
    // Emitted in contingency it passes the check: no warning, the orders' key list is cleared
    // for the receipts and the choice of receipts opens.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 5 WHERE ID_NOTA_FISCAL = 1"));
    // An order is put in the list so that the final count of 0 shows a real clearing. SITUACAO is
    // still 'D' here; only the form of emission has changed.
    U_Rotinas_BD::InsereClausulaIn(13, Variant(98011.0));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_eDoc_Impressao_Comprovantes"), [](TForm* f) { f->SetModalResult(mrCancel); });
    clica(form->btnComprovante);
    EXPECT_EQ(script.Pending(), 0);
    // One window in all: the choice of receipts, with no warning before it.
    EXPECT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 13")).toInt(), 0);
}

} // namespace edoc_comprovantes_test
