// Every column the two pipelines of the paper invoices give a stored layout, printed through the
// manager's print button for the Barretos centre's demo invoices (a sale on credit, an export
// under a sales order abroad, a transfer on the company's truck) and read back from the printed
// PDF: a layout naming a column that its pipeline lacks would print it blank.
#include "modelos_fixture.h"

#include "edoc/dialogs/U_LayoutNotaFiscal.h"
#include "edoc/dialogs/U_LayoutNotaFiscalDetalhe.h"
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"

#include "platform/data/query.h"
#include "platform/report/designer.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"

#include <QRegularExpression>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_layout_colunas_test {

// Columns for the header band. The sale test expects a single line for each of them; their values
// are compared just where confere is given one.
const char* const kColunasNota[] = {
    "NUMERO_DOCUMENTO", "SEL", "CNPJ_CPF_DEST", "MUNICIPIO_DEST", "ENDERECO_DEST", "TOTAL_PRODUTOS", "BASE_CALCULO_ICMS", "VALOR_ICMS",
    "VALOR_FRETE", "DESPESAS_ACESSORIAS", "VALOR_SEGURO", "TRANSP_BASE_ICMS_RETENCAO", "TRANSP_VALOR_ICMS_RETENCAO",
    "TRANSP_ALIQUOTA_ICMS_RETENCAO", "PESO_BRUTO", "PESO_LIQUIDO", "CNPJ_EMIT", "TIPO", "SITUACAO_NOTA", "MODO", "PROTOCOLO",
    "PROTOCOLO_CANCELAMENTO", "DESC_CATEGORIA", "FORMA_PAGAMENTO", "CONDICAO_VENDA", "SEQUENCIAL_CONDICAO_PAGAMENTO", "PRAZO",
    "VALOR_TOTAL_EXTENSO", "VALOR_IVA_5", "VALOR_IVA_10", "VALOR_IVA", "DATA_SAIDA_ROMANEIO", "DESC_MARCA_VEICULO", "RAZAO_SOCIAL_TRANSP",
    "CNPJ_TRANSP", "NOME_MOTORISTA", "RG_MOTORISTA", "ENDERECO_MOTORISTA", "PONTO_PARTIDA", "PONTO_CHEGADA", "RODAPE",
    "VALOR_TOTAL_EXTENSO_INGLES", "VALOR_LIQUIDO", "NUMERO_REFERENCIA_FRIGORIFICO", "DESC_ORDEM_VENDA", "VALOR_ADIANTAMENTO", "NOME_NAVIO",
    "CODIGO_INCOTERMS", "DESC_INCOTERMS", "NUMERO_CONTAINER", "NUMERO_INVOICE", "OBSERVACOES_CORPO", "NATUREZA_OPERACAO",
    "CODIGO_NATUREZA_OPERACAO", "DESC_NATUREZA_OPERACAO", "HORA_EMISSAO", "XENDER_TRANS", "XMUN_TRANS", "UF_TRANS", "IE_TRANS",
    "CPF_CNPJ_TRANS", "ENTRADA", "SAIDA"};
// Columns for the item band, printed once per item. The ones that begin with TOTAL_IVA and the
// ones that end in _TOTAL hold sums over the invoice, so they repeat the same value on each item.
const char* const kColunasItem[] = {"CODIGO_PRODUTO", "QUANTIDADE", "PESO", "QUANTIDADECOMERCIAL", "DESCRICAO", "VALOR_UNITARIO",
                                    "BASE_IVA_ISENTAS", "BASE_IVA_5", "BASE_IVA_10", "TOTAL_IVA_ISENTAS", "TOTAL_IVA_5", "TOTAL_IVA_10",
                                    "DESC_ITEM", "UNIDADE_MEDIDA", "TOTAL_ITEM", "CLASSIFICACAO_FISCAL", "SITUACAO_TRIBUTARIA",
                                    "VALOR_TOTAL_ITEM", "QUANTIDADE_TOTAL", "PESO_TOTAL"};

// Columns of the retention receipt, which is opened through the designer and not through the print
// button.
const char* const kColunasRetencao[] = {"ID_RELACIONAMENTO_RETENCAO_IVA", "NUMERO_COMPROVANTE_RETENCAO", "DATA_PAGAMENTO_FATURA", "RAZAO_SOCIAL",
                                        "CGC", "DATA_COMPROVANTE", "NUMERO_TITULOS", "VALOR_TRANSACAO", "IVA_INCLUIDO", "VALOR_TOTAL_TRANSACAO",
                                        "VALOR_RETENCAO5", "VALOR_RETENCAO10", "VALOR_TOTAL_RETENCAO", "VALOR_TOTAL_EXTENSO",
                                        "ID_LAYOUT_COMPROVANTE_RETENCAO", "RETENCAO_ALIQUOTA_5", "RETENCAO_ALIQUOTA_10", "CIFRA"};

// One line per column: "<prefix><column>=" and its value, 6 points high.
template <class Colunas>
void linhasDeColunas(report::TQRBand* b, TDataSet* q, const char* prefixo, const Colunas& colunas)
{
    // The list is taken by reference to the array, so its length is known to the loop. y is the
    // top of the next line and also gives the height of the band at the end.
    int y = 0;
    for (const char* c : colunas) {
        auto* l = b->Add<report::TQRLabel>();
        // The equals sign marks the end of the name for linhasImpressas, and it is printed even
        // when the value is blank. That is how a blank column differs from one without a line.
        l->Caption = QString::fromLatin1(prefixo) + QString::fromLatin1(c) + QLatin1Char('=');
        l->Left = 0;
        l->Top = y;
        l->Width = 260;
        l->Font.setPointSize(6);
        auto* t = b->Add<report::TQRDBText>();
        // The data set passed in ties the text to its pipeline; the text holds just the column's
        // name, so a wrong name does not fail here.
        t->DataSet = q;
        t->DataField = QString::fromLatin1(c);
        t->Left = 262;
        t->Top = y;
        t->Width = 450;
        // Keeps the value in its fixed box of 450, to the right of the label that ends at 260, so
        // the two stay side by side on one line of the PDF.
        t->AutoSize = false;
        t->Font.setPointSize(6);
        y += 11;
    }
    // The 20 item columns take 20 × 11 + 4 = 224. A lower band would not have room for its last
    // lines.
    b->Height = y + 4;
}

// The lines of a printed PDF that read "<pipeline>.<column>=value".
QMultiMap<QString, QString> linhasImpressas(const QString& pdf)
{
    // A multimap, because an item column appears once per item under the same key.
    QMultiMap<QString, QString> valores;
    // Takes the name up to the equals sign and the value without the spaces around it: "ITEM.PESO=
    // 850,5" gives ITEM.PESO and 850,5. An empty value still matches, and other text on the page
    // is passed over. The prefixes are those given to linhasDeColunas, so a new one must be added
    // here as well.
    static const QRegularExpression linha(QStringLiteral("^\\s*((?:NOTA|ITEM|RETENCAO)\\.[A-Z_0-9]+)=\\s*(.*?)\\s*$"));
    for (const QString& l : test::textoPdf(pdf).split(QLatin1Char('\n'))) {
        const auto m = linha.match(l);
        if (m.hasMatch())
            valores.insert(m.captured(1), m.captured(2));
    }
    return valores;
}

// A layout of one line per column: "NOTA.<column>=" and its value, then each item's lines.
QByteArray layoutDeTodasAsColunas()
{
    // These queries have no SQL and are never opened. They link the parts of the report to a
    // pipeline that reads the same data set through its data source.
    TQuery nota, item;
    TDataSource dsNota, dsItem;
    dsNota.SetDataSet(&nota);
    dsItem.SetDataSet(&item);
    report::TppDBPipeline pNota, pItem;
    // The names must be the ones the program uses for its own pipelines, since the stored layout
    // is printed later with the program's data and not with these empty queries.
    pNota.UserName = QStringLiteral("RBpp_NotaFiscal");
    pNota.DataSource = &dsNota;
    pItem.UserName = QStringLiteral("RBpp_ItemNota");
    pItem.DataSource = &dsItem;
    // Declared last and so destroyed first, while the data sets it points to still exist.
    report::TQuickRep r;
    r.DataSet = &nota;
    auto* detalhe = r.CreateBand(report::rbDetail);
    linhasDeColunas(detalhe, &nota, "NOTA.", kColunasNota);
    // The item band follows its master, the header band: one header and then a block of lines for
    // each item.
    auto* itens = r.CreateSubDetail();
    itens->DataSet = &item;
    itens->Master = detalhe;
    linhasDeColunas(itens, &item, "ITEM.", kColunasItem);
    // Both pipelines are handed over along with the report, and the result is the content of the
    // LAYOUT column.
    return report::SaveLayout(r, {&pNota, &pItem});
}

class LayoutColunas : public test::ModelosFixture {
protected:
    void SetUp() override
    {
        // The base class comes first, because the statements below need its session and its demo
        // invoices.
        test::ModelosFixture::SetUp();
        // The layout is bound as a parameter, since its bytes could not be written inside the SQL
        // text.
        session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (1, 'TODAS AS COLUNAS', :L)"),
                         {{QStringLiteral("L"), Variant(layoutDeTodasAsColunas())}});
        // The manager's set-up of the form, which the Barretos centre shares with the head office.
        run(QStringLiteral("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR)"
                           " SELECT 3, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR FROM KORVEL_NFE.PARAMETROS"
                           " WHERE CODIGO_EMPRESA = 1"));
        // The invoice is printed with the layout named by its order category, so the categories
        // used by the demo invoices are pointed at layout 1.
        run(QStringLiteral("UPDATE KORVEL_VEN.CATEGORIA_PEDIDO SET ID_LAYOUT_NOTA_FISCAL = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO IN (9601, 9602, 9603)"));
    }
    // The invoice printed as the clerk prints it; each "<pipeline>.<column>=value" line of the
    // paper, the items' lines in their order.
    QMultiMap<QString, QString> imprime(int id, int numero)
    {
        // Catches the calls to the print programs and must exist before the click. It lives until
        // the end of the function, so the PDF it hands over can be read meanwhile.
        test::ProgramasImpressao programas;
        preparaManager(id);
        UiScript script;
        // The print button asks for the invoice number in a dialog of its own. The script types
        // the expected number and confirms it, all while the click below is still running.
        script.ExpectModal(QStringLiteral("F_eDocValidaNumeroNota"), [numero](TForm* f) {
            auto* v = static_cast<edoc::TF_eDocValidaNumeroNota*>(f);
            v->Edit1->SetText(QString::number(numero));
            v->SpeedButton2->Click();
        });
        form->btnImprimeNota->Click();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        // Checked before impresso(0) is asked for. If nothing or more than one job was printed,
        // the log is reported and an empty map goes back, on which confere fails with the name of
        // the column.
        if (programas.chamadasLp().size() != 1) {
            ADD_FAILURE() << "not printed: " << logText().toStdString();
            return {};
        }
        const QString pdf = programas.impresso(0);
        // Keeps a picture of the page named after the invoice number, so two invoices in one test
        // do not overwrite each other.
        test::imagemPdf(pdf, test::binaryDir() + QStringLiteral("/screenshots/nota_papel_colunas_%1.png").arg(numero));
        const QMultiMap<QString, QString> valores = linhasImpressas(pdf);
        // Printing also changes the invoice itself: afterwards its stored status is A.
        EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id)), QStringLiteral("A"));
        // The form goes so that a test can call imprime again with another invoice and a new
        // manager. Clearing the pointer keeps the fixture from freeing it twice.
        form->Free();
        form = nullptr;
        return valores;
    }
};

// One column and its printed value. For an item column, the values of all items are joined with |.
struct Esperado {
    const char* coluna;
    const char* valor;
};

// Compares the listed columns and ignores the rest of the paper. An empty expected value means
// that the line was printed without a value; a missing line is a failure.
void confere(const QMultiMap<QString, QString>& impresso, std::initializer_list<Esperado> esperados)
{
    for (const Esperado& e : esperados) {
        const QString chave = QString::fromLatin1(e.coluna);
        const QStringList achados = impresso.values(chave);
        // Ends this function, not the test, so the columns after a missing one go unchecked while
        // the caller carries on.
        ASSERT_FALSE(achados.isEmpty()) << e.coluna << " was not printed";
        // Items come back last first from the map: compare in printing order.
        QStringList emOrdem(achados.rbegin(), achados.rend());
        EXPECT_EQ(emOrdem.join(QLatin1Char('|')), QString::fromUtf8(e.valor)) << e.coluna;
    }
}

TEST_F(LayoutColunas, TheSaleOnCreditPrintsEveryColumnOfBothPipelines)
{
    // 9601 is the key of the invoice and 601 the number that is typed in the dialog.
    const auto p = imprime(9601, 601);
    // Every column has its line and none is left out of the paper.
    for (const char* c : kColunasNota)
        EXPECT_EQ(p.count(QStringLiteral("NOTA.") + QString::fromLatin1(c)), 1) << c;
    // The sale has three items, so each item column must have three lines.
    for (const char* c : kColunasItem)
        EXPECT_EQ(p.count(QStringLiteral("ITEM.") + QString::fromLatin1(c)), 3) << c;
    // The amounts agree with one another. The items give 850,5 × 4,20 = 3572,10, 176,3 × 4,20 =
    // 740,46 and 40 × 2,50 = 100,00, together 4412,56. The 10% tax on the first is 357,21 and the
    // 5% on the second 37,02, together 394,23. The units are 34 + 8 + 40 = 82. The commercial
    // quantity is the weight for goods sold by KG and the count for those sold by UN.
    confere(p, {{"NOTA.NUMERO_DOCUMENTO", "601"},
                {"NOTA.SEL", "1"},
                {"NOTA.CNPJ_CPF_DEST", "6122841900017-2"},
                {"NOTA.MUNICIPIO_DEST", "Olimpia"},
                {"NOTA.ENDERECO_DEST", "Avenida Centenario, 455"},
                {"NOTA.TOTAL_PRODUTOS", "4412,56"},
                {"NOTA.BASE_CALCULO_ICMS", "4312,56"},
                {"NOTA.VALOR_ICMS", "394,23"},
                {"NOTA.VALOR_FRETE", "150,00"},
                {"NOTA.DESPESAS_ACESSORIAS", "12,30"},
                {"NOTA.VALOR_SEGURO", "25,50"},
                {"NOTA.TRANSP_BASE_ICMS_RETENCAO", "150,00"},
                {"NOTA.TRANSP_VALOR_ICMS_RETENCAO", "18,00"},
                {"NOTA.TRANSP_ALIQUOTA_ICMS_RETENCAO", "12,00"},
                {"NOTA.PESO_BRUTO", "1102,75"},
                {"NOTA.PESO_LIQUIDO", "1038,80"},
                {"NOTA.CNPJ_EMIT", "47382916000389"},
                {"NOTA.TIPO", "Saída"},
                {"NOTA.MODO", "Normal"},
                {"NOTA.PROTOCOLO", ""},
                {"NOTA.DESC_CATEGORIA", "VENDA MERCADO INTERNO"},
                {"NOTA.FORMA_PAGAMENTO", "1"},
                {"NOTA.CONDICAO_VENDA", "CREDITO"},
                {"NOTA.SEQUENCIAL_CONDICAO_PAGAMENTO", "9601"},
                {"NOTA.PRAZO", "60"},
                {"NOTA.VALOR_TOTAL_EXTENSO", "CUATRO MIL CUATROCIENTOS DOCE REAL CON 56/100"},
                {"NOTA.VALOR_IVA_5", "37,02"},
                {"NOTA.VALOR_IVA_10", "357,21"},
                {"NOTA.VALOR_IVA", "394,23"},
                {"NOTA.RAZAO_SOCIAL_TRANSP", "Transportes Alvorada Ltda"},
                {"NOTA.CNPJ_TRANSP", "28471336000190"},
                {"NOTA.PONTO_PARTIDA", "Rua 30, 1200 - Barretos"},
                {"NOTA.PONTO_CHEGADA", "Avenida Centenario, 455 - Olimpia"},
                {"NOTA.RODAPE", "EMBARQUE No.: 9601 Pedido: 7701 NF: 601"},
                {"NOTA.VALOR_TOTAL_EXTENSO_INGLES", "FOUR THOUSAND FOUR HUNDRED TWELVE REAL AND 56/100"},
                {"NOTA.VALOR_LIQUIDO", "4412,56"},
                {"NOTA.NOME_NAVIO", ""},
                {"NOTA.OBSERVACOES_CORPO", "Entregar na doca 2 ate as 10h"},
                {"NOTA.NATUREZA_OPERACAO", "5102 Venda de mercadoria adquirida"},
                {"NOTA.CODIGO_NATUREZA_OPERACAO", "5102"},
                {"NOTA.DESC_NATUREZA_OPERACAO", "Venda de mercadoria adquirida"},
                {"NOTA.XENDER_TRANS", "Avenida 43 1500"},
                {"NOTA.XMUN_TRANS", "Barretos"},
                {"NOTA.UF_TRANS", "SP"},
                {"NOTA.IE_TRANS", "188204517113"},
                {"NOTA.CPF_CNPJ_TRANS", "28471336000190"},
                {"NOTA.ENTRADA", ""},
                {"NOTA.SAIDA", "X"},
                {"ITEM.CODIGO_PRODUTO", "1020|1031|9001"},
                {"ITEM.QUANTIDADE", "34|8|40"},
                {"ITEM.PESO", "850,5|176,3|12"},
                {"ITEM.QUANTIDADECOMERCIAL", "850,5|176,3|40"},
                {"ITEM.VALOR_UNITARIO", "4,20|4,20|2,50"},
                {"ITEM.BASE_IVA_ISENTAS", "0|0|100"},
                {"ITEM.BASE_IVA_5", "0|740,46|0"},
                {"ITEM.BASE_IVA_10", "3572,1|0|0"},
                {"ITEM.TOTAL_IVA_ISENTAS", "100|100|100"},
                {"ITEM.TOTAL_IVA_5", "740,46|740,46|740,46"},
                {"ITEM.TOTAL_IVA_10", "3572,1|3572,1|3572,1"},
                {"ITEM.DESC_ITEM", "34 UNID. Costela bovina congelada 850,50 KG.|8 UNID. Acem resfriado 176,30 KG.|40 UNID. Caixa de papelao 12,00 KG."},
                {"ITEM.UNIDADE_MEDIDA", "KG|KG|UN"},
                {"ITEM.TOTAL_ITEM", "3572,10000|740,46000|100,00000"},
                {"ITEM.CLASSIFICACAO_FISCAL", "02062900|02013000|48191000"},
                {"ITEM.SITUACAO_TRIBUTARIA", "000|020|041"},
                {"ITEM.QUANTIDADE_TOTAL", "82|82|82"},
                {"ITEM.PESO_TOTAL", "1038,8|1038,8|1038,8"}});
    // The print time of the server, as hours, minutes and seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(p.value(QStringLiteral("NOTA.HORA_EMISSAO"))).hasMatch());
}

// Checks mainly the columns that the sale leaves blank or fills in another way: ship, container
// and advance for the export, driver and truck for the transfer.
TEST_F(LayoutColunas, TheExportAndTheTransferPrintTheirShipmentAndTheirDriver)
{
    const auto exportacao = imprime(9602, 602);
    // The net value is the total less the advance: 12500 - 1000 = 11500. A whole amount is written
    // in words without the cents, and the currency follows the order abroad.
    confere(exportacao, {{"NOTA.DESC_CATEGORIA", "EXPORTACAO"},
                         {"NOTA.CONDICAO_VENDA", "CONTADO"},
                         {"NOTA.PRAZO", "0"},
                         {"NOTA.VALOR_TOTAL_EXTENSO", "DOCE MIL QUINIENTOS DÓLAR"},
                         {"NOTA.VALOR_TOTAL_EXTENSO_INGLES", "TWELVE THOUSAND FIVE HUNDRED DÓLAR"},
                         {"NOTA.VALOR_LIQUIDO", "11500"},
                         {"NOTA.VALOR_ADIANTAMENTO", "1000"},
                         {"NOTA.NUMERO_REFERENCIA_FRIGORIFICO", "SD-EXP-0412"},
                         {"NOTA.DESC_ORDEM_VENDA", "Carne bovina congelada - Hong Kong"},
                         {"NOTA.NOME_NAVIO", "MSC Parana"},
                         {"NOTA.CODIGO_INCOTERMS", "FOB"},
                         {"NOTA.DESC_INCOTERMS", "Free On Board"},
                         {"NOTA.NUMERO_CONTAINER", "MSCU4471230"},
                         {"NOTA.NUMERO_INVOICE", "INV-2026/118"},
                         {"NOTA.PONTO_CHEGADA", "Harbour Road, 18 - Hong Kong"},
                         {"NOTA.DATA_SAIDA_ROMANEIO", "05/03/2026"},
                         {"NOTA.RODAPE", "EMBARQUE No.: 9602 Pedido: 7702 NF: 602"},
                         {"NOTA.NOME_MOTORISTA", ""},
                         {"ITEM.DESC_ITEM", "200 UNID. Contrafile bovino congelado 5000,00 KG."}});
    // imprime has freed the first form, so the second invoice starts from a fresh manager within
    // the same test.
    const auto transferencia = imprime(9603, 603);
    // With the company's own truck the carrier's name is blank and the driver's data are filled
    // in, the reverse of the sale for the carrier and of the export for the driver.
    confere(transferencia, {{"NOTA.DESC_CATEGORIA", "TRANSFERENCIA ENTRE FILIAIS"},
                            {"NOTA.DATA_SAIDA_ROMANEIO", "07/03/2026"},
                            {"NOTA.DESC_MARCA_VEICULO", "Volvo FH 540"},
                            {"NOTA.NOME_MOTORISTA", "Valdir Aparecido Nunes"},
                            {"NOTA.RG_MOTORISTA", "28.417.336-5"},
                            {"NOTA.ENDERECO_MOTORISTA", "Rua Sete de Setembro, 88 - Barretos"},
                            {"NOTA.RAZAO_SOCIAL_TRANSP", ""},
                            {"NOTA.PONTO_CHEGADA", "Rodovia GO-060, Km 12 - Trindade"},
                            {"NOTA.VALOR_TOTAL_EXTENSO", "OCHO MIL UN REAL CON 28/100"},
                            {"NOTA.RODAPE", "EMBARQUE No.: 9603 Pedido: 7703 NF: 603"},
                            {"NOTA.CODIGO_NATUREZA_OPERACAO", "5152"},
                            {"ITEM.DESC_ITEM", "100 UNID. Costela bovina congelada 2500,40 KG."},
                            {"ITEM.SITUACAO_TRIBUTARIA", "050"}});
}

// The layout forms offer the designer the receipt's pipeline too: a layout on it opens over the
// latest receipt of the parameters naming that layout and shows each of its columns.
TEST_F(LayoutColunas, TheVatRetentionReceiptPipelineShowsEveryColumnInTheDesigner)
{
    // The lambda runs at once and gives back the finished bytes, so its query and report are gone
    // before the forms open. It has a single pipeline and a single band, as a receipt has no
    // items.
    const QByteArray layout = [] {
        TQuery q;
        TDataSource ds;
        ds.SetDataSet(&q);
        report::TppDBPipeline pipe;
        pipe.UserName = QStringLiteral("RBpp_Imprime_Comprovante_Retencao");
        pipe.DataSource = &ds;
        report::TQuickRep r;
        r.DataSet = &q;
        linhasDeColunas(r.CreateBand(report::rbDetail), &q, "RETENCAO.", kColunasRetencao);
        return report::SaveLayout(r, {&pipe});
    }();
    // Removes the layout stored by SetUp, so layout 2 is the one entry in the list and B_Altera
    // opens it without a selection being made.
    run(QStringLiteral("DELETE FROM KORVEL_FIS.LAYOUT_NOTA_FISCAL"));
    session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (2, 'COMPROVANTE RETENCAO', :L)"),
                     {{QStringLiteral("L"), Variant(layout)}});
    // The receipt is found through the parameters that name the layout. Without this link the
    // designer would have no receipt to show for layout 2.
    run(QStringLiteral("UPDATE KORVEL_FIS.PARAMETRO_RETENCAO_IVA SET ID_LAYOUT_COMPROVANTE_RETENCAO = 2 WHERE ID_PARAMETRO_RETENCAO_IVA = 3"));
    const QString pdf = test::binaryDir() + QStringLiteral("/screenshots/comprovante_retencao.pdf");
    // Created without an owner, so the test frees it itself below.
    auto* lista = CreateForm<edoc::TF_LayoutNotaFiscal>(nullptr);
    lista->Show();
    UiScript script;
    // The two windows are nested: this callback clicks the button that opens the designer, and
    // that click returns when the designer has closed. Just then is the detail dialog cancelled.
    script.ExpectModal(QStringLiteral("F_LayoutNotaFiscalDetalhe"), [&](TForm* f) {
        auto* d = static_cast<edoc::TF_LayoutNotaFiscalDetalhe*>(f);
        d->B_AbrirArquivo->Click();
        f->SetModalResult(mrCancel);
    });
    script.ExpectModal(QStringLiteral("ppDesigner"), [&](TForm* f) {
        auto* d = static_cast<report::TppDesigner*>(f);
        // indexOf gives -1 for a name that is not in the list, so zero or more means that the
        // designer offers this pipeline.
        EXPECT_GE(d->CB_PipelinePrincipal->Items().indexOf(QStringLiteral("RBpp_Imprime_Comprovante_Retencao")), 0);
        // Exported while the designer is open, so the PDF holds the data that the designer itself
        // loaded for the receipt.
        d->Report()->ExportToPDF(pdf);
        d->B_Fechar->Click();
    });
    // Starts the whole chain and returns after both windows have closed. The PDF is therefore
    // complete when it is read below.
    lista->B_Altera->Click();
    EXPECT_EQ(script.Pending(), 0);
    lista->Free();
    test::imagemPdf(pdf, test::binaryDir() + QStringLiteral("/screenshots/comprovante_retencao.png"));
    const auto p = linhasImpressas(pdf);
    // The receipt is a single record, so each column has one line.
    for (const char* c : kColunasRetencao)
        EXPECT_EQ(p.count(QStringLiteral("RETENCAO.") + QString::fromLatin1(c)), 1) << c;
    // The figures can be checked by hand: 19747,27 + 1974,73 = 21722, and 30% of the 1974,73 of
    // tax is 592,42. All of it belongs to the 10% rate, so the other retention is 0.
    confere(p, {{"RETENCAO.ID_RELACIONAMENTO_RETENCAO_IVA", "9601"},
                {"RETENCAO.NUMERO_COMPROVANTE_RETENCAO", "001-001-0000147"},
                {"RETENCAO.DATA_PAGAMENTO_FATURA", "05/12/2026"},
                {"RETENCAO.RAZAO_SOCIAL", "Agropecuária Vale do Araguaia Ltda"},
                {"RETENCAO.CGC", "08152437000152"},
                {"RETENCAO.DATA_COMPROVANTE", "05/12/2026"},
                {"RETENCAO.NUMERO_TITULOS", "4521/1, 4521/2"},
                {"RETENCAO.VALOR_TRANSACAO", "19747,27"},
                {"RETENCAO.IVA_INCLUIDO", "1974,73"},
                {"RETENCAO.VALOR_TOTAL_TRANSACAO", "21722"},
                {"RETENCAO.VALOR_RETENCAO5", "0"},
                {"RETENCAO.VALOR_RETENCAO10", "592,42"},
                {"RETENCAO.VALOR_TOTAL_RETENCAO", "592,42"},
                {"RETENCAO.VALOR_TOTAL_EXTENSO", "QUINIENTOS NOVENTA Y DOS REAL CON 42/100"},
                {"RETENCAO.ID_LAYOUT_COMPROVANTE_RETENCAO", "2"},
                {"RETENCAO.RETENCAO_ALIQUOTA_5", "30"},
                {"RETENCAO.RETENCAO_ALIQUOTA_10", "30"},
                {"RETENCAO.CIFRA", "R$"}});
}

// The amounts in words the layouts print: Spanish shortens "uno" before a noun and writes the
// hundreds and millions its own way; both give the cents over 100.
TEST_F(LayoutColunas, AmountsInWordsInSpanishAndEnglish)
{
    struct Caso {
        // Written with a decimal point, because it goes into the SQL as a number and not as text.
        const char* valor;
        const char* espanhol;
        const char* ingles;
    };
    // Each amount stands for one form. 100 alone is CIEN but 115 begins with CIENTO; 1000 is MIL
    // without a "one", unlike the English; 0.75 still names the zero; 2000001 needs both the
    // plural MILLONES and the short UN. Whole amounts carry no cents.
    const Caso casos[] = {
        {"1", "UN REAL", "ONE REAL"},
        {"21", "VEINTIÚN REAL", "TWENTY-ONE REAL"},
        {"100", "CIEN REAL", "ONE HUNDRED REAL"},
        {"115.5", "CIENTO QUINCE REAL CON 50/100", "ONE HUNDRED FIFTEEN REAL AND 50/100"},
        {"0.75", "CERO REAL CON 75/100", "ZERO REAL AND 75/100"},
        {"1000", "MIL REAL", "ONE THOUSAND REAL"},
        {"21000", "VEINTIÚN MIL REAL", "TWENTY-ONE THOUSAND REAL"},
        {"576999.99", "QUINIENTOS SETENTA Y SEIS MIL NOVECIENTOS NOVENTA Y NUEVE REAL CON 99/100",
         "FIVE HUNDRED SEVENTY-SIX THOUSAND NINE HUNDRED NINETY-NINE REAL AND 99/100"},
        {"1000000", "UN MILLÓN REAL", "ONE MILLION REAL"},
        {"2000001", "DOS MILLONES UN REAL", "TWO MILLION ONE REAL"},
    };
    for (const Caso& c : casos) {
        // Adds the amount to a failure message, since all cases share the two checks below.
        SCOPED_TRACE(c.valor);
        // The second argument is 1 in both calls, and the expected texts name the currency REAL
        // for it.
        EXPECT_EQ(valor(QStringLiteral("SELECT KORVEL.EXTENSO_ESPANHOL(%1, 1) FROM DUAL").arg(QLatin1String(c.valor))), QString::fromUtf8(c.espanhol));
        EXPECT_EQ(valor(QStringLiteral("SELECT KORVEL.EXTENSO_INGLES(%1, 1) FROM DUAL").arg(QLatin1String(c.valor))), QString::fromUtf8(c.ingles));
    }
}

} // namespace edoc_layout_colunas_test
