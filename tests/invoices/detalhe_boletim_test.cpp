// The occurrence bulletins of a client return on the invoice header, as the clerk links and
// unlinks them: the client, date and totals they give the invoice, the refusal of a bulletin
// without goods, the links undone when the invoice is left unsaved, and the payment protocol.
#include "browse_fixture.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "framework/forms/screen_helpers.h"
#include "framework/print/U_Preview.h"
#include "platform/report/report.h"
#include "platform/ui/dispatch.h"

#include <QDir>
#include <QProcess>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_detalhe_boletim_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

// Drives the invoice detail form the way a clerk does and compares what the form holds with what
// the database holds. Each test seeds rows, opens the list, and queues its answers in a UiScript;
// the click on the change button then shows the detail form, and the queued lambda works on it
// until it closes. Answers have to be queued before the action that brings up their window. One
// fixture links and unlinks bulletins on invoice 10, the other prints the payment protocol of
// invoice 1 to a PDF and reads its text back.
class Boletins : public test::BrowseFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the statements and the list opened below rely on
        // it.
        BrowseFixture::SetUp();
        // There is no WHERE clause, so the column is emptied for every client and not just for
        // client 9101.
        run(QStringLiteral("UPDATE KORVEL_FIN.CLIENTE SET CGC_MATRIZ = NULL"));
        // Switches the bulletin request on for category 4 and leaves the other categories as they
        // are.
        run(QStringLiteral("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4"));
        // The client's return, on a printed form (no access key to match the emission date against).
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = 9101, DATA_EMISSAO = NULL, TOTAL_PRODUTOS = 0, VALOR_TOTAL = 0, "
                           "ID_MODELO_DOCUMENTO_EFD = 3, CHAVE_ACESSO_NFE = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 10"));
        // Two goods returns of the client's orders and one recorded without goods.
        boletim(501, 7001, "I", {{"KG", 100, 5, 10}, {"CX", 50, 4, 2.555}});   // 1000.00 + 10.22
        // 3 x 1.005 = 3.015, rounded to 3.02; taking the quantity 9 instead would give about 9.05
        // and break the totals below.
        boletim(502, 7002, "P", {{"", 3, 9, 1.005}});                           // weight: 3.02
        // No items at all: the header row exists, so the search can offer the bulletin, but there
        // is nothing to add up.
        boletim(503, 7003, "I", {});
        // The outgoing invoice meets its bulletin through the order: 7001 is the order of bulletin
        // 501, which must therefore show number 3301.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO) "
                           "VALUES (8001, 1, 3301, '1', 7001)"));
        // Order 7002 belongs to bulletin 502. The order of bulletin 503 gets no outgoing invoice.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO) "
                           "VALUES (8002, 1, 3302, '1', 7002)"));
        // The list is opened after the seeding so that its query already reads the altered invoice
        // 10.
        abreLista();
        posiciona(10);
    }
    // One goods line of a bulletin. Which factor multiplies the price differs by line: the KG line
    // counts its weight (100 x 10 = 1000.00) and the CX line its quantity (4 x 2.555 = 10.22).
    struct ItemBoletim {
        const char* unidade;
        // The cases fill these by position, so their order must stay weight, quantity, unit price.
        double peso, quantidade, unitario;
    };
    // Writes a bulletin that is not linked yet: the invoice key is left out and NOTA_ENTRADA is 0,
    // which ligacao reads as "-/0". Client 9101, company 1 and the date are the same for all
    // bulletins.
    void boletim(int id, int pedido, const char* operacao, std::initializer_list<ItemBoletim> itens)
    {
        run(QStringLiteral("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, DATA, SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, "
                           "CODIGO_EMPRESA, GERA_RECEPCAO_FISICA, OPERACAO, NOTA_ENTRADA) VALUES (%1, TO_DATE('10/01/2026', 'DD/MM/YYYY'), %2, 9101, 1, 1, '%3', 0)")
                .arg(id)
                .arg(pedido)
                .arg(QLatin1String(operacao)));
        // Numbers the items from 1; the number is the product code and also the end of the item
        // key. Bulletin 501 gives 5011 and 5012. With more than ten items the keys would run into
        // those of the next bulletin, as 501 x 10 + 11 equals 502 x 10 + 1.
        int n = 0;
        for (const ItemBoletim& i : itens)
            session->execute(QStringLiteral("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
                                            "SEQUENCIAL_PRODUTO, CODIGO_UNIDADE_MEDIDA, PESO, QUANTIDADE, VALOR_UNITARIO) VALUES (:K, :B, :P, :U, :PE, :Q, :V)"),
                             {{"K", Variant(qint64(id * 10 + ++n))}, {"B", Variant(qint64(id))}, {"P", Variant(qint64(n))},
                              {"U", Variant(QString::fromLatin1(i.unidade))}, {"PE", Variant(i.peso)}, {"Q", Variant(i.quantidade)},
                              {"V", Variant(i.unitario)}});
        // Committed here, so a rollback when the form is left unsaved can undo a link but not the
        // bulletin itself.
        session->commit();
    }
    // Opens the invoice and runs the clerk's steps; leaves it saving or not.
    void naNota(UiScript& script, const std::function<void(TF_Nota_Entrada_Detalhe_Novo*)>& passos, bool salva)
    {
        // Queued first and run by the click on B_Altera below. The click returns after the form
        // has closed, so capturing the script and the steps by reference holds.
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&, salva](TForm* f) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
            d->v_atualiza_boletim = true;
            passos(d);
            if (salva)
                clica(d->B_Grava);
            else {
                // The question comes up just for a changed row. Its answer is queued under the
                // same condition, since an answer that nobody asks for would stay pending and fail
                // the check at the end. The refused bulletin leaves the row untouched, while an
                // unlink changes it.
                if (d->MainTable->UpdatesPending() || framework::RegistroAlterado(d->MainTable))
                    script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                clica(d->B_Sair);
            }
        });
        clica(lista->B_Altera);
        // Zero means that every window and message the steps announced did appear.
        EXPECT_EQ(script.Pending(), 0);
    }
    // Queues the choice of a bulletin in the search form. It has to be called before the handler
    // of SpeedButton8, which opens that search.
    void escolhe(UiScript& script, int id)
    {
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [id](TForm*) {
            TQuery* q = framework::F_PesquisaGlobal5->Query;
            // If the row is missing, the assertion leaves the lambda before OK is clicked and
            // prints the row count and the SQL, which shows why the bulletin was not offered.
            ASSERT_TRUE(q->Locate(QStringLiteral("Número"), Variant(qint64(id)))) << q->RecordCount() << " rows\n" << q->SQL().Text().toStdString();
            clica(framework::F_PesquisaGlobal5->B_OK);
        });
    }
    // Gives both sides of a bulletin's link as one text: "10/1" when it is linked to invoice 10,
    // "-/0" when it is free.
    QString ligacao(int id)
    {
        return valor(QStringLiteral("SELECT NVL(TO_CHAR(SEQUENCIAL_NOTA_ENTRADA), '-') || '/' || NOTA_ENTRADA FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV "
                                    "WHERE ID_BOLETIM_OCORRENCIA_DEV = %1").arg(id));
    }
    // Reads the row held by the form, which may differ from the stored one until the invoice is
    // saved.
    static double campo(TF_Nota_Entrada_Detalhe_Novo* d, const char* n) { return d->MainTable->FieldByName(QString::fromLatin1(n))->AsFloat(); }
};

// The product total goes 0, 1010.22, 1013.24 and 3.02 as 501 is added, 502 is added and 501 is
// removed. The same steps check the link of each bulletin and, after the save, the stored value.
TEST_F(Boletins, TheFirstSetsClientDateAndTotalsTheSecondAddsAndRemovingSubtracts)
{
    UiScript script;
    naNota(script, [&](TF_Nota_Entrada_Detalhe_Novo* d) {
        escolhe(script, 501);
        RunHandler(d, [&] { d->SpeedButton8Click(d->SpeedButton8); });
        EXPECT_EQ(campo(d, "CODIGO_CLIENTE"), 9101);
        // The set-up emptied the emission date, so a value here can come from nothing but the
        // link.
        EXPECT_EQ(d->MainTable->FieldByName("DATA_EMISSAO")->AsDateTime(), test::kHoje);
        EXPECT_DOUBLE_EQ(campo(d, "TOTAL_PRODUTOS"), 1010.22);
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_TOTAL"), 1010.22);
        // The first bulletin is saved with the invoice.
        EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_PRODUTOS FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 10")),
                  QStringLiteral("1010,22"));
        EXPECT_EQ(ligacao(501), QStringLiteral("10/1"));
        ASSERT_EQ(d->Q_BO->RecordCount(), 1);
        // Found through order 7001, which the bulletin and the outgoing invoice share.
        EXPECT_EQ(d->Q_BO->FieldByName("NF")->AsInteger(), 3301);
        EXPECT_EQ(d->Q_BO->FieldByName("TIPO_DEVOLUCAO")->AsString(), QStringLiteral("Integral"));

        escolhe(script, 502);
        RunHandler(d, [&] { d->SpeedButton8Click(d->SpeedButton8); });
        // 1010.22 + 3.02.
        EXPECT_DOUBLE_EQ(campo(d, "TOTAL_PRODUTOS"), 1013.24);
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_TOTAL"), 1013.24);
        EXPECT_EQ(d->Q_BO->RecordCount(), 2);
        EXPECT_TRUE(d->GroupBox6->isVisible());
        // The window leaves its maximised state first so that the fixed size takes effect for the
        // picture.
        d->setWindowState(Qt::WindowNoState);
        d->setGeometry(0, 0, 1366, 740);
        // Lets the pending resize and paint events run before the picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(d, QDir(test::binaryDir()).filePath(QStringLiteral("invoices_boletins.png"))));

        // Removing the first one: its total goes, the client stays.
        ASSERT_TRUE(d->Q_BO->Locate(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), Variant(qint64(501))));
        // The button is enabled by hand because the test calls its handler directly.
        d->SpeedButton9->SetEnabled(true);
        script.ExpectMessage(QStringLiteral("Deseja excluir o registro selecionado?"), mrYes);
        RunHandler(d, [&] { d->SpeedButton9Click(d->SpeedButton9); });
        // 1013.24 - 1010.22 leaves the total of bulletin 502 alone.
        EXPECT_DOUBLE_EQ(campo(d, "TOTAL_PRODUTOS"), 3.02);
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_TOTAL"), 3.02);
        EXPECT_EQ(campo(d, "CODIGO_CLIENTE"), 9101);
        EXPECT_EQ(ligacao(501), QStringLiteral("-/0"));
        EXPECT_EQ(d->Q_BO->RecordCount(), 1);
    }, true);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(ligacao(502), QStringLiteral("10/1"));
    EXPECT_EQ(ligacao(501), QStringLiteral("-/0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 10")), QStringLiteral("3,02"));
}

// The refusal comes before the totals, the grid and the link are touched, so the invoice is left
// without any question about changes.
TEST_F(Boletins, ABulletinWithoutGoodsIsRefusedBeforeAnythingChanges)
{
    UiScript script;
    naNota(script, [&](TF_Nota_Entrada_Detalhe_Novo* d) {
        escolhe(script, 503);
        script.ExpectMessage(QStringLiteral("Não foram encontrados itens para este B.O. selecionado !"), mrOk);
        RunHandler(d, [&] { d->SpeedButton8Click(d->SpeedButton8); });
        EXPECT_EQ(campo(d, "TOTAL_PRODUTOS"), 0);
        EXPECT_TRUE(d->Q_BO->IsEmpty());
    }, false);
    EXPECT_EQ(ligacao(503), QStringLiteral("-/0"));
}

// Two states are kept apart: the stored invoice with both bulletins (1013.24) and the open row
// after the unlink (1010.22). Leaving with No must bring the link of 502 back to match the stored
// total.
TEST_F(Boletins, AnUnlinkNotSavedWithTheInvoiceIsUndoneWhenItIsLeft)
{
    UiScript script;
    naNota(script, [&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // Adding recomputes the invoice's value, which saves it with the link.
        escolhe(script, 501);
        RunHandler(d, [&] { d->SpeedButton8Click(d->SpeedButton8); });
        escolhe(script, 502);
        RunHandler(d, [&] { d->SpeedButton8Click(d->SpeedButton8); });
        EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_PRODUTOS FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 10")),
                  QStringLiteral("1013,24"));
        // Removing is not saved until the invoice is.
        ASSERT_TRUE(d->Q_BO->Locate(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), Variant(qint64(502))));
        d->SpeedButton9->SetEnabled(true);
        script.ExpectMessage(QStringLiteral("Deseja excluir o registro selecionado?"), mrYes);
        RunHandler(d, [&] { d->SpeedButton9Click(d->SpeedButton9); });
        // The bulletin already reads as free while the form is open, so the "10/1" expected after
        // leaving shows a real undo.
        EXPECT_EQ(ligacao(502), QStringLiteral("-/0"));
        EXPECT_DOUBLE_EQ(campo(d, "TOTAL_PRODUTOS"), 1010.22);
    }, false);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(ligacao(501), QStringLiteral("10/1"));
    EXPECT_EQ(ligacao(502), QStringLiteral("10/1")) << "the invoice left unsaved keeps both bulletins";
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_PRODUTOS FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 10")),
              QStringLiteral("1013,24"));
    // Leaving the form has to end the transaction that held the unlink; an open one would carry
    // over into the next work on this session.
    EXPECT_FALSE(session->inTransaction());
}

// Seeds payable titles of invoice 1 and prints their protocol through the real preview, so that
// the tests can check the text of the exported PDF.
class ProtocoloPagamento : public test::BrowseFixture {
protected:
    // Adds a title of invoice 1 and supplier 10, due the given number of days from today. An
    // origin of "A" marks the titles that the protocol leaves out. A payee of 0 is written as
    // NULL.
    void titulo(int chave, const char* numero, const char* origem, int dias, double valor, int favorecido)
    {
        run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, SEQUENCIAL_NOTA_ENTRADA, "
                           "CODIGO_EMPRESA, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO, ORIGEM, CODIGO_FAVORECIDO, NUMERO_TITULO_BANCO, OBSERVACAO) "
                           "VALUES (%1, '%2', %3, 1, 1, 10, TRUNC(SYSDATE), TRUNC(SYSDATE) + %4, '%5', %6, '34191.79001', 'Pagar na data')")
                .arg(chave)
                .arg(QLatin1String(numero))
                .arg(valor)
                .arg(dias)
                .arg(QLatin1String(origem))
                .arg(favorecido ? QString::number(favorecido) : QStringLiteral("NULL")));
    }
    // Prints the protocol of invoice 1 and returns the path of its PDF. The path stays empty if
    // the preview does not come up, so a caller can test it before reading the file.
    QString imprime(const QString& nome, const std::function<void()>& antes = {})
    {
        abreLista();
        posiciona(1);
        if (antes)
            antes();
        QString pdf;
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
            // The export has to happen while the preview is open, because the report's query is
            // closed again once it returns.
            script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm*) {
                pdf = QDir(test::freshTempDir("invoices_protocolo")).filePath(nome + QStringLiteral(".pdf"));
                d->ppProtocolo->ExportToPDF(pdf);
                paginas = d->ppProtocolo->PageCount();
                // Ends the preview; the print handler then goes on to close the query.
                framework::F_Preview->SetModalResult(mrOk);
            });
            RunHandler(d, [&] { d->btnProtocoloClick(d->btnProtocolo); });
            EXPECT_FALSE(d->Q_Protocolo->Active()) << "closed again after the preview";
            clica(d->B_Sair);
        });
        clica(lista->B_Altera);
        EXPECT_EQ(script.Pending(), 0);
        return pdf;
    }
    // Returns the text of the PDF and leaves a picture of one page for a person to look at. Both
    // need the pdftotext and pdftoppm programs on the machine. The -layout switch keeps words of
    // one printed line together, which the searches for whole phrases depend on.
    static QString texto(const QString& pdf, const QString& png)
    {
        QProcess t;
        t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(t.waitForFinished(30000));
        QProcess i;
        // pdftoppm adds the extension itself, so the four characters of ".png" are cut from the
        // name.
        i.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"), pdf,
                                            png.chopped(4)});
        EXPECT_TRUE(i.waitForFinished(30000));
        return QString::fromUtf8(t.readAllStandardOutput());
    }
    int paginas = 0;
};

TEST_F(ProtocoloPagamento, PrintsEachTitleWithThePayeesBankAndThreeSignatures)
{
    // The demo has the bank; the protocol prints the name it has now.
    run(QStringLiteral("UPDATE KORVEL_FIN.BANCO SET NOME = 'Banco Itaú' WHERE CODIGO_BANCO = 341"));
    // The next test leaves the supplier as it is and expects no seller or agency line, so these
    // values are what makes the lines print.
    run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET ENDERECO = 'Rua das Palmeiras', NUMERO = '120', CEP = '74000000', BAIRRO = 'Centro', "
                       "NOME_VENDEDOR = 'Marcos', CODIGO_BANCO = 341, CODIGO_AGENCIA = '1234', DIGITO_AGENCIA = '5', CONTA_CORRENTE = '98765', "
                       "DIGITO_CONTA_CORRENTE = '0' WHERE CODIGO_FORNECEDOR = 10"));
    // The title due later goes in first, so the order checked at the end cannot come from the
    // order of insertion.
    titulo(6001, "48211-2", "N", 60, 84250, 0);
    titulo(6002, "48211-1", "N", 30, 100000, 0);
    titulo(6003, "48211-A", "A", 10, 999, 0);   // an advance's title is not paid through the protocol
    const QString pdf = imprime(QStringLiteral("protocolo"));
    // Stops here if nothing was printed, before the outside programs get an empty path.
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(erros, QStringList{});
    const QString t = texto(pdf, QDir(test::freshTempDir("invoices_protocolo_png")).filePath(QStringLiteral("protocolo.png")));
    for (const char* s : {"Protocolo de Pagamento", "Vencimento:", "Fornecedor:", "Rua das Palmeiras, 120", "CEP 74000000 - Centro",
                          "48211-1", "48211-2", "100.000,00", "84.250,00", "34191.79001", "Pagar na data", "Vendedor:", "Marcos",
                          "341 - Banco Itaú", "1234", "98765", "Recepção", "Conferência", "Autorização", "Nota Entrada:", "48211"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("48211-A")));
    // Ordered by due date.
    EXPECT_LT(t.indexOf(QStringLiteral("48211-1")), t.indexOf(QStringLiteral("48211-2")));
}

// Country 5860 prints numbers in dashed groups of 3, 3 and 7 digits, plus a last one for titles.
// Title 12345678901234 becomes 123-456-7890123-4. Invoice 1001000123 is first filled with zeros to
// 13 digits, 0001001000123, and becomes 000-100-1000123.
TEST_F(ProtocoloPagamento, WithoutBankOrSellerThoseLinesStayOutAndCountry5860DashesTheNumbers)
{
    titulo(6002, "12345678901234", "N", 30, 10, 0);
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860"));
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = 1001000123 WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    const QString pdf = imprime(QStringLiteral("protocolo_5860"));
    const QString t = texto(pdf, QDir(test::freshTempDir("invoices_protocolo_png")).filePath(QStringLiteral("protocolo_5860.png")));
    EXPECT_TRUE(t.contains(QStringLiteral("123-456-7890123-4"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("000-100-1000123"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Vendedor:")));
    EXPECT_FALSE(t.contains(QStringLiteral("Agência:")));
}

// With an advance as the sole title there is nothing to print, so a message takes the place of the
// preview. The steps are written out here because imprime would wait for a preview.
TEST_F(ProtocoloPagamento, AnInvoiceWhoseTitlesAreAllAdvancesPrintsNoProtocol)
{
    titulo(6003, "48211-A", "A", 10, 999, 0);
    abreLista();
    posiciona(1);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        script.ExpectMessage(QStringLiteral("Não existe Protocolo a ser impresso!"), mrOk);
        RunHandler(d, [&] { d->btnProtocoloClick(d->btnProtocolo); });
        clica(d->B_Sair);
    });
    clica(lista->B_Altera);
    EXPECT_EQ(script.Pending(), 0);
}

} // namespace

} // namespace invoices_detalhe_boletim_test
