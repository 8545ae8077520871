// An NF-e 4.00 imported from the invoice list's import tab: the mapping form opens maximised with
// the document's header, supplier, transport and proposed titles, the item grid waits for a
// category, and the tab's refusals still stop before the form.
#include "fixture_de_para.h"

#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/ui/screenshot.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QDir>
#include <bit>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::MapeamentoForm;
namespace doc = korvel::test::documentos;

namespace de_para_nfe_test {

// Adds nothing to the shared fixture: it names the suite and serves as the base of the
// parameterised RaizRecusada below. The form, the collected erros and the helpers such as coleta,
// criaForm and importaPelaAba come from DeParaFixture.
class ImportacaoNFe : public test::DeParaFixture {};

// Checks the key builder against two sources: keys already stored in the demo database, and the
// modulus rule itself on hand-picked digits. The later tests take their keys from the same
// builder.
TEST_F(ImportacaoNFe, TheAccessKeysCheckDigitIsTheModulusElevenOfTheFortyThreeDigits)
{
    // The demo computes the keys of its closed invoices on its own, from their dates.
    EXPECT_EQ(doc::chaveAcesso("43", "2601", "61590328000108", "55", 2, 10937, 10937000),
              valor("SELECT CHAVE_ACESSO_NFE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2"));
    // The same builder must serve model 57, a CT-e, as well as model 55. In both calls the last
    // argument is the document number times 1000, here 3310 and 3310000.
    EXPECT_EQ(doc::chaveAcesso("41", "2601", "23947615000125", "57", 1, 3310, 3310000),
              valor("SELECT CHAVE_ACESSO_NFE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 4"));
    // Remainder 0 gives the digit 0, remainder 10 the digit 1, remainder 9 the digit 2.
    EXPECT_EQ(doc::digitoChave(QStringLiteral("4326016159032800010855001000009123100009124")), 0);
    // The three texts differ only in their last digit, which has weight 2. Ending in 4 the
    // weighted sum is 572, or 52 times 11, so the remainder is 0. Ending in 9 the sum is 582,
    // remainder 10, digit 11 - 10 = 1. Ending in 3 it is 570, remainder 9, digit 2.
    EXPECT_EQ(doc::digitoChave(QStringLiteral("4326016159032800010855001000009123100009129")), 1);
    EXPECT_EQ(doc::digitoChave(QStringLiteral("4326016159032800010855001000009123100009123")), 2);
    // A default document must carry a complete key: 43 digits plus the check digit computed over
    // just those 43.
    const QString k = doc::NFe().chave();
    EXPECT_EQ(k.size(), 44);
    EXPECT_EQ(k.right(1).toInt(), doc::digitoChave(k.left(43)));
}

// Runs the whole path from the tab. The checks sit in a callback that gets the form while it is
// open, because the form no longer exists when importaPelaAba is done.
TEST_F(ImportacaoNFe, TheTabOpensTheFormMaximisedWithTheDocumentsHeaderSupplierTransportAndTitles)
{
    // The default document is number 9201 with a total of 3860.00, split into three duplicates of
    // 1300, 1300 and 1260. The expected values below follow from it, so a change to these defaults
    // breaks them.
    doc::NFe nfe;
    coleta(nfe);
    importaPelaAba(nfe.chave(), [&](MapeamentoForm* m) {
        EXPECT_EQ(m->Caption(), QStringLiteral("Importação de XML CTe 3.00 e NFe 4.00"));
        EXPECT_TRUE(m->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(xml_import::vTipoDocumentoXML, QStringLiteral("NFe"));
        // nChaveAcesso holds the bare 44 digits, while ChaveAcessoNFe further down keeps the NFe
        // prefix. The two are not interchangeable.
        EXPECT_EQ(m->nChaveAcesso, nfe.chave());
        EXPECT_EQ(m->CodigoEmpresa, 1);
        EXPECT_EQ(m->CNPJEmitente, QStringLiteral("61590328000108"));
        EXPECT_EQ(m->CNPJDestinatario, QStringLiteral("47382916000117"));

        // Header, as the document writes it.
        EXPECT_EQ(m->ChaveAcessoNFe, QStringLiteral("NFe") + nfe.chave()) << "the save takes the prefix off";
        EXPECT_EQ(m->DataEmissao, QStringLiteral("13/01/2026"));
        EXPECT_EQ(m->edt_DataEmi->EditValue().AsDateTime(), EncodeDate(2026, 1, 13));
        // The emission date is locked because the document supplied one. When it supplies none the
        // field stays open, as a later test checks.
        EXPECT_FALSE(m->edt_DataEmi->Enabled());
        EXPECT_TRUE(m->edt_Data->IsEmpty()) << "the entry date is the clerk's";
        EXPECT_EQ(m->NumeroNota, QStringLiteral("9201"));
        EXPECT_EQ(m->Serie, QStringLiteral("1"));
        EXPECT_EQ(m->Especie, QStringLiteral("55"));
        // The header amounts stay as the document's own text, decimal point and both zeros
        // included. Only nValotTotalNF is a number, so a calculation has to start from that one.
        EXPECT_EQ(m->ValorTotal, QStringLiteral("3860.00"));
        EXPECT_EQ(m->TotalProdutos, QStringLiteral("3860.00"));
        EXPECT_EQ(m->Descontos, QStringLiteral("0.00"));
        EXPECT_DOUBLE_EQ(m->nValotTotalNF, 3860.00);
        EXPECT_EQ(m->L_Documento->Caption(), QStringLiteral("9201"));
        EXPECT_EQ(m->L_Valor->Caption(), QStringLiteral("3860.00"));

        // Supplier.
        EXPECT_EQ(m->L_Remetente->Caption(), QStringLiteral("Embalagens Plásticas Minuano Ltda"));
        EXPECT_EQ(m->codFornec, 11);
        // Three separate fields must agree on supplier 11. IdEntidade is a different identifier, 2
        // for this same supplier, and must not be mixed up with them.
        EXPECT_EQ(m->codFornecNf, 11);
        EXPECT_EQ(m->codigo_fornecedor, 11);
        EXPECT_EQ(m->IdEntidade, 2);
        EXPECT_EQ(m->UF, QStringLiteral("RS"));
        EXPECT_EQ(m->NaturezaEstabelecimentoDescricao, QStringLiteral("Nulo"));
        // The expected state is read from the company's own row, so the check holds if the demo
        // company moves to another state.
        EXPECT_EQ(m->UfDestinatario, valor("SELECT UF FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"));

        // Transport: the last volume's weights and species stand.
        EXPECT_EQ(m->PesoBruto, QStringLiteral("90.250"));
        EXPECT_EQ(m->PesoLiquido, QStringLiteral("88.000"));
        EXPECT_EQ(m->EspVol, QStringLiteral("FARDO"));
        EXPECT_EQ(m->PlacaTransporte, QStringLiteral("BRA2E19"));
        EXPECT_EQ(m->UFTransportadora, QStringLiteral("PR"));

        // Proposed titles: the document's duplicates, numbered from 1.
        EXPECT_EQ(test::DeParaFixture::titulos(m), (QStringList{
                      QStringLiteral("001|1300|12/02/2026|0|0|11"), QStringLiteral("002|1300|14/03/2026|0|0|11"),
                      QStringLiteral("003|1260|13/04/2026|0|0|11")}));
        // The supplier's name is repeated on each title and Sequencial counts from 1. The trailing
        // bar stands for an empty AdiantamentoDescricao.
        EXPECT_EQ(test::DeParaFixture::linhas(m->RxMTitulos, {"Sequencial", "RazaoSocial", "AdiantamentoDescricao"}),
                  (QStringList{QStringLiteral("1|Embalagens Plásticas Minuano Ltda|"), QStringLiteral("2|Embalagens Plásticas Minuano Ltda|"),
                               QStringLiteral("3|Embalagens Plásticas Minuano Ltda|")}));

        // An NF-e has the DANFE and no related documents or title buttons; the items wait for a category.
        EXPECT_TRUE(m->btnPreview->isVisibleTo(m));
        EXPECT_FALSE(m->grpDocumentosReferenciados->isVisibleTo(m));
        EXPECT_FALSE(m->pTituloPagar->isVisibleTo(m));
        EXPECT_EQ(m->cxGrid1->height(), 262);
        EXPECT_TRUE(m->RxMemoryData->IsEmpty());
        EXPECT_TRUE(m->RxMemoryDocRelacionados->IsEmpty());
        EXPECT_TRUE(m->lbPreenchimento->isVisibleTo(m));
        // Confere is true once the loading has run to its end. It stays false when an unknown
        // supplier stops it, as tested below.
        EXPECT_TRUE(m->Confere);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Qt holds deferred deletions until an event loop delivers them. Sending them here lets a form
    // queued for deletion be destroyed before the global pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(xml_import::F_Nota_Entrada_DE_PARA_Produtos_V3_Novo, nullptr) << "the form is gone once the import ends";
}

// Checks the grid's bands and paired columns, then fills the item table by hand and saves two
// pictures of it, one at the left edge and one scrolled to the tax bands.
TEST_F(ImportacaoNFe, TheMaximisedFormShowsEveryDeAndParaColumnReadably)
{
    doc::NFe nfe;
    coleta(nfe);
    importaPelaAba(nfe.chave(), [&](MapeamentoForm* m) {
        auto* v = m->cxGrid1DBBandedTableView1;
        QStringList bandas;
        // The captions are collected in index order, so the comparison fixes the order of the
        // bands as well as their names.
        for (int i = 0; i < v->BandCount(); ++i)
            bandas << v->Bands(i)->Caption();
        EXPECT_EQ(bandas, (QStringList{"Itens", "Material", "CFOP", "ICMS", "ICMS ST", "IPI", "PIS/COFINS"}));
        for (const char* campo : {"CfopDe", "CfopPara", "IcmsDe", "IcmsPara", "IpiDe", "IpiPara", "CofinsDe", "CofinsPara"}) {
            TcxGridColumn* c = v->GetColumnByFieldName(QString::fromLatin1(campo));
            // An ASSERT inside the lambda leaves only the lambda. The remaining steps on the form
            // are skipped, but the import still finishes and the test body goes on.
            ASSERT_NE(c, nullptr) << campo;
            EXPECT_TRUE(c->Visible()) << campo;
            // The expected caption follows from the field name's ending: CfopDe must show DE and
            // CfopPara must show PARA.
            EXPECT_EQ(c->Caption(), QString::fromLatin1(campo).endsWith("De") ? QStringLiteral("DE") : QStringLiteral("PARA")) << campo;
        }
        EXPECT_TRUE(v->GetColumnByFieldName("ProdutoDe")->ReadOnly()) << "the supplier's side is read";
        EXPECT_FALSE(v->GetColumnByFieldName("ProdutoPara")->ReadOnly()) << "the company's side is chosen";

        // The items as the matching lays them out, to look at the columns with values in them.
        const struct { const char* de, *descricao, *qtde, *un, *unit, *valor, *para, *descPara, *cfop, *icms; } itens[] = {
            {"PLT-0450", "Filme stretch 500mm x 25mic", "40", "CX", "62.5", "2500", "4101", "FILME STRETCH 500MM", "6101", "000"},
            {"BND-1120", "Bandeja EPS 20x15 branca", "12", "MIL", "85", "1020", "4102", "BANDEJA EPS 20X15", "6101", "000"},
            {"SAC-3040", "Saco vácuo 30x40 PA/PE", "8", "CX", "42.5", "340", "4103", "SACO VACUO 30X40", "6101", "000"},
        };
        TRxMemoryData* t = m->RxMemoryData;
        for (const auto& i : itens) {
            t->Append();
            // Field names are plain ASCII, but the values carry accents, as in "Saco vácuo", so
            // they have to be decoded as UTF-8.
            auto put = [t](const char* f, const char* v) { t->FieldByName(QString::fromLatin1(f))->SetAsString(QString::fromUtf8(v)); };
            put("ProdutoDe", i.de);
            put("ProdutoDescricao", i.descricao);
            put("ProdutoQtde", i.qtde);
            put("UnidadeMedida", i.un);
            put("ProdutoUnitario", i.unit);
            put("ProdutoValor", i.valor);
            put("ProdutoValorLiquido", i.valor);
            put("ProdutoPara", i.para);
            put("DescricaoProdutoPara", i.descPara);
            put("UnidadeMaterial", i.un);
            put("QuantidadeCompra", i.qtde);
            // With a factor of 1 the converted quantity equals the purchased one, which is why
            // both are filled from the same qtde.
            put("FatorConversao", "1");
            put("UnidadeEstoque", i.un);
            put("QuantidadeConvertida", i.qtde);
            put("CfopDe", i.cfop);
            put("CfopPara", "2101");
            put("IcmsDe", i.icms);
            put("IcmsPara", "000");
            put("AliquotaIcms", "12");
            put("IpiDe", "53");
            put("IpiPara", "03");
            put("CofinsDe", "01");
            put("CofinsPara", "50");
            t->Post();
        }
        // The entry date and the category are the two inputs the fill-in notice waits for. With
        // both set, lbPreenchimento must be hidden, which is checked at the end of this callback.
        m->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
        m->edt_CategoriaEntrada->SetText(QStringLiteral("2"));
        m->lblCategoria->SetCaption(QStringLiteral("Compra de embalagens e insumos"));
        // The window leaves the maximised state first, so that the picture's size comes from the
        // fixed geometry and not from the screen the test runs on.
        m->setWindowState(Qt::WindowNoState);
        m->setGeometry(0, 0, 1920, 1040);
        // Pending layout and paint events are handled before the picture is taken, otherwise it
        // could show the form at its earlier size.
        QApplication::processEvents();
        // The folder is relative to the working directory. mkpath also succeeds when it already
        // exists, so repeated runs work.
        QDir().mkpath(QStringLiteral("screenshots"));
        EXPECT_TRUE(SaveScreenshot(m, QStringLiteral("screenshots/de_para_nfe.png")));
        // The tax bands on the right, as the clerk scrolls to them.
        for (QAbstractScrollArea* area : m->cxGrid1->findChildren<QAbstractScrollArea*>())
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(m, QStringLiteral("screenshots/de_para_nfe_impostos.png")));
        m->setWindowState(Qt::WindowMaximized);
        EXPECT_FALSE(m->lbPreenchimento->isVisibleTo(m)) << "date and category typed";
        // The hand-made rows are removed before control goes back to the import.
        t->EmptyTable();
    });
}

// A text as the document writes it, with the number it must give. Empty text must give Null, which
// is kept apart from zero.
struct CasoNumero {
    const char* texto;
    std::optional<double> valor;  // nullopt: Null
};

// The document uses a decimal point whatever the locale, so the reading must not follow the global
// format settings. Each text is read under both separator conventions and must give the same
// number.
TEST(NumeroDocumento, ReadsTheDocumentsDecimalPointWhateverTheWorkstationsFormat)
{
    const CasoNumero casos[] = {
        {"1875.40", 1875.40}, {"100", 100.0}, {"0.10", 0.10}, {"3860.00", 3860.0}, {" 12.5 ", 12.5}, {"", std::nullopt},
    };
    FormatSettings& fs = DefaultFormatSettings();
    // A copy, because fs refers to the global settings that the loop changes. They are put back at
    // the end so that later tests do not inherit a swapped separator.
    const FormatSettings antes = fs;
    for (QChar decimal : {QLatin1Char(','), QLatin1Char('.')}) {
        fs.DecimalSeparator = decimal;
        // The thousands separator is swapped along with the decimal one so that the two differ.
        // With a decimal comma the point becomes the thousands mark, the setting in which 1875.40
        // could be mistaken for 187540.
        fs.ThousandSeparator = decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        for (const CasoNumero& c : casos) {
            const Variant v = xml_import::NumeroDocumento(QString::fromLatin1(c.texto));
            if (!c.valor)
                EXPECT_TRUE(v.IsNull()) << c.texto;
            else
                EXPECT_DOUBLE_EQ(v.AsFloat(), *c.valor) << c.texto << " with decimal " << decimal.toLatin1();
        }
        // Text that is no number must raise an error under either setting, and must not turn into
        // Null or zero.
        EXPECT_THROW(xml_import::NumeroDocumento(QStringLiteral("12x0")), EConvertError);
    }
    fs = antes;
}

// Every shape a document's number takes reads to the very double the general reading gives;
// texts of other shapes keep that reading's answer, a failure included.
TEST(NumeroDocumento, EveryShapeReadsAsTheGeneralReadingDoes)
{
    // A mix of plain decimals and odd shapes. The list does not say which are valid: the general
    // reading below decides that for each text.
    QStringList textos = {"0", "-0", "007", "1875.40", "0.10", "-3.5", "123456789012345678901234567890", "0.1000000000000000055511151231257827",
                          "1e3", "+2.5", ".5", "5.", "-", "1.2.3", "1,5", "--1", "-.5", "0x10", "1.5e-2", "inf"};
    // Adds 4000 ordinary numbers of both signs, with two and four decimals. For i = 1 the first is
    // 7919 / 100 - 300 = -220.81 and the second 0.3333.
    for (int i = 0; i < 2000; ++i)
        textos << QString::number(double(i * 7919 % 100003) / 100.0 - 300.0, 'f', 2) << QString::number(i * 0.3333, 'f', 4);
    for (const QString& t : textos) {
        double esperado = 0;
        FormatSettings brasil;
        brasil.DecimalSeparator = QLatin1Char(',');
        brasil.ThousandSeparator = QLatin1Char('.');
        // The reference answer: points become commas and the text is read with Brazilian settings,
        // so 1875.40 is read as 1875,40. The settings are local, so the global ones play no part,
        // and the replacement works on a copy because t is needed unchanged afterwards.
        const bool le = TryStrToFloat(QString(t).replace(QLatin1Char('.'), QLatin1Char(',')), esperado, brasil);
        if (!le) {
            EXPECT_THROW(xml_import::NumeroDocumento(t), EConvertError) << t.toStdString();
            continue;
        }
        const Variant v = xml_import::NumeroDocumento(t);
        ASSERT_FALSE(v.IsNull()) << t.toStdString();
        // Compares the bits and not the values. This tells -0 from 0 and allows no rounding
        // difference, where EXPECT_DOUBLE_EQ would let a few units in the last place pass.
        EXPECT_EQ(std::bit_cast<quint64>(v.AsFloat()), std::bit_cast<quint64>(esperado)) << t.toStdString();
    }
}

// Optional parts of the text may be absent: 1930.00 and 1930 give the same title value, and a
// duplicate without a due date keeps its row with an empty date instead of being dropped.
TEST_F(ImportacaoNFe, ATotalWithoutDecimalsAndADuplicateWithoutDueDateAreReadAsTheyStand)
{
    doc::NFe nfe;
    nfe.vNF = QStringLiteral("3860");
    nfe.duplicatas = {{"001", "", "1930.00"}, {"002", "2026-03-14", "1930"}};
    // From here on several tests build the form straight from the XML and call the loading
    // themselves, without passing through the tab.
    criaForm(nfe.xml(), QStringLiteral("NFE"));
    form->CarregaDadosNotaFiscal();
    EXPECT_DOUBLE_EQ(form->nValotTotalNF, 3860.0) << "not 38.60";
    EXPECT_EQ(test::DeParaFixture::titulos(form),
              (QStringList{QStringLiteral("001|1930||0|0|11"), QStringLiteral("002|1930|14/03/2026|0|0|11")}))
        << "the clerk types the missing due date";
}

TEST_F(ImportacaoNFe, ADocumentWithoutEmissionDateOrDuplicatesLeavesThemToTheClerk)
{
    doc::NFe nfe;
    nfe.dhEmi.clear();
    nfe.duplicatas.clear();
    criaForm(nfe.xml(), QStringLiteral("NFE"));
    form->CarregaDadosNotaFiscal();
    // The date text keeps its two slashes even though day, month and year are all empty, so an
    // isEmpty test on DataEmissao would not detect a missing date. The editor is empty and open
    // for typing.
    EXPECT_EQ(form->DataEmissao, QStringLiteral("//"));
    EXPECT_TRUE(form->edt_DataEmi->IsEmpty());
    EXPECT_TRUE(form->edt_DataEmi->Enabled());
    EXPECT_TRUE(form->RxMTitulos->IsEmpty());
    EXPECT_TRUE(form->Confere);
}

// The four numbers placed in the document, an empty one meaning it is absent, followed by the
// issuer and recipient the form must show.
struct CasoLigacao {
    const char* what;
    QString cnpjEmitente, cpfEmitente, cnpjDest, cpfDest;
    QString emitente, destinatario;
};

// CarregaDadosNotaFiscal is not called here: both numbers must already be in place once criaForm
// returns. Whichever of the company or personal number is filled ends up in the same field.
TEST_F(ImportacaoNFe, BindingReadsTheIssuerAndRecipientByTaxNumberOrPersonalNumber)
{
    const CasoLigacao casos[] = {
        {"companies", "61590328000108", "", "47382916000117", "", "61590328000108", "47382916000117"},
        {"a farmer issuing with a personal number", "", "31874602590", "47382916000117", "", "31874602590", "47382916000117"},
        {"a person receiving", "61590328000108", "", "", "60421537817", "61590328000108", "60421537817"},
    };
    for (const CasoLigacao& c : casos) {
        doc::NFe nfe;
        nfe.cnpjEmitente = c.cnpjEmitente;
        nfe.cpfEmitente = c.cpfEmitente;
        nfe.cnpjDestinatario = c.cnpjDest;
        nfe.cpfDestinatario = c.cpfDest;
        criaForm(nfe.xml(), QStringLiteral("NFE"));
        EXPECT_EQ(form->CNPJEmitente, c.emitente) << c.what;
        EXPECT_EQ(form->CNPJDestinatario, c.destinatario) << c.what;
        // The form is a fixture member and the next round creates another one. It is freed and
        // cleared here so that the member does not point to a destroyed form in between.
        form->Free();
        form = nullptr;
    }
}

TEST_F(ImportacaoNFe, ASupplierOfAPersonalNumberIsFoundByItAndAnUnknownIssuerStopsTheLoading)
{
    doc::NFe nfe;
    // The company number has to be emptied, since the default document has one and the test is
    // about an issuer identified by the personal number alone.
    nfe.cnpjEmitente.clear();
    nfe.cpfEmitente = QStringLiteral("31874602590");
    criaForm(nfe.xml(), QStringLiteral("NFE"));
    form->CarregaDadosNotaFiscal();
    EXPECT_EQ(form->L_Remetente->Caption(), QStringLiteral("José Carlos Pereira"));
    EXPECT_EQ(form->codFornec, 14);
    form->Free();
    form = nullptr;

    doc::NFe desconhecida;
    desconhecida.cnpjEmitente = QStringLiteral("11444777000161");
    criaForm(desconhecida.xml(), QStringLiteral("NFE"));
    UiScript script;
    // The expected message is registered before the call that shows it. Only its beginning is
    // given here; the complete text is compared afterwards.
    script.ExpectMessage(QStringLiteral("Entidade não cadastrada"), IDOK);
    EXPECT_THROW(form->CarregaDadosNotaFiscal(), EAbort);
    EXPECT_EQ(script.Shown().value(0).caption, QStringLiteral("Importação XML"));
    // The clerk sees the number punctuated: 11444777000161 in the document becomes
    // 11.444.777/0001-61.
    EXPECT_EQ(script.Shown().value(0).text, QStringLiteral("Entidade não cadastrada - CNPJ/CPF do emitente: 11.444.777/0001-61"))
        << "the clerk is told whom to register";
    // The supplier is looked up before titles, transport and dates are filled, so the abort must
    // leave all of these empty and Confere false.
    EXPECT_FALSE(form->Confere);
    EXPECT_TRUE(form->RxMTitulos->IsEmpty()) << "nothing after the supplier is loaded";
    EXPECT_TRUE(form->PlacaTransporte.isEmpty());
    EXPECT_TRUE(form->edt_DataEmi->IsEmpty());
}

// The XML breaks off inside the infNFe tag, so it cannot be parsed. The failure must end up in the
// tab's own log with the access key, must not appear among erros, and must leave no form behind.
TEST_F(ImportacaoNFe, AMalformedDocumentIsRefusedOnTheTabWithTheReason)
{
    const QString chave = doc::NFe().chave();
    coleta(chave, QStringLiteral("NFE"), QStringLiteral("<nfeProc versao=\"4.00\"><NFe><infNFe"), 9201, QStringLiteral("61590328000108"));
    auto* f = marcaNaAba(chave);
    {
        UiScript script;
        clica(f->b_importa_nota);
    }
    // The log must hold the reason, the key it belongs to, and the closing statement that no entry
    // was generated for that key.
    const QString log = f->redtResultado->Text();
    EXPECT_TRUE(log.contains(QStringLiteral("Erro ao importar XML: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" - Chave de Acesso: ") + chave)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Não foi gerado Entrada para a Chave de acesso: ") + chave)) << log.toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(xml_import::F_Nota_Entrada_DE_PARA_Produtos_V3_Novo, nullptr);
}

// One way to spoil a valid document: the text to find, what takes its place, and the document
// type, which also selects the expected message.
struct CasoRaiz {
    const char* what;
    // The word bare is a marker and not a text to find: it makes the test cut the inner document
    // out of its root, and para is then ignored.
    const char* de;    // replaced in the document
    const char* para;
    const char* especie;
};

// WithParamInterface is used because ImportacaoNFe is already a test fixture. It adds the
// parameter without bringing in a second Test base.
class RaizRecusada : public ImportacaoNFe, public ::testing::WithParamInterface<CasoRaiz> {};

// What the import reads is the authorised document with its protocol, in its namespace: any other
// root is refused in the clerk's language, saying so, before any reading.
TEST_P(RaizRecusada, ADocumentOfAnotherShapeIsRefusedSayingWhatIsExpected)
{
    const CasoRaiz& c = GetParam();
    const bool nfe = QLatin1String(c.especie) == QLatin1String("NFE");
    QString xml = nfe ? doc::NFe().xml() : doc::CTe().xml();
    if (QLatin1String(c.de) == QLatin1String("bare")) {
        const QString raiz = nfe ? QStringLiteral("NFe") : QStringLiteral("CTe");
        // The search includes the closing bracket and is case-sensitive, so it finds the inner
        // element and not the nfeProc or cteProc root.
        const qsizetype ini = xml.indexOf(QLatin1Char('<') + raiz + QLatin1Char('>'));
        // The 3 covers the characters around the name in the closing tag, so the end falls just
        // after it: for NFe that is 3 + 3 = 6 characters.
        const qsizetype fim = xml.indexOf(QStringLiteral("</") + raiz + QLatin1Char('>')) + raiz.size() + 3;
        // The inner element has the root in front of it, so position 0 is as wrong as the -1 of a
        // failed search.
        ASSERT_GT(ini, 0);
        // The inner element had its namespace from the root that is cut away. It is written back
        // onto the element, so that the missing protocol root is what gets the document refused
        // and not a missing namespace.
        xml = xml.mid(ini, fim - ini)
                  .replace(QLatin1Char('<') + raiz + QLatin1Char('>'),
                           QLatin1Char('<') + raiz + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/")
                               + raiz.toLower() + QStringLiteral("\">"));
    } else {
        // Without this check a pattern that no longer matches would leave the document intact, and
        // the test would run on a valid one.
        ASSERT_TRUE(xml.contains(QString::fromUtf8(c.de)));
        xml.replace(QString::fromUtf8(c.de), QString::fromUtf8(c.para));
    }
    // The form is set up by hand so that ExecutaWS, the call expected to throw, runs inside the
    // try block below.
    form = ui::CreateForm<MapeamentoForm>(nullptr);
    form->CodigoEmpresa = 1;
    // The XML component is closed before its text is exchanged.
    form->XMLDocument1->SetActive(false);
    form->XMLDocument1->SetXML(xml);
    try {
        form->ExecutaWS(QString::fromLatin1(c.especie));
        // Reached only when ExecutaWS does not throw. ADD_FAILURE records the failure and carries
        // on, so an accepted document cannot pass unnoticed.
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        const QString m = QString::fromUtf8(e.what());
        EXPECT_TRUE(m.startsWith(nfe ? QStringLiteral("O documento não é uma NF-e autorizada: a importação espera o XML da NF-e com o seu protocolo")
                                     : QStringLiteral("O documento não é um CT-e autorizado: a importação espera o XML do CT-e com o seu protocolo")))
            << m.toStdString();
        // Besides naming the document type, the message must state the expected root element
        // together with its namespace.
        EXPECT_TRUE(m.contains(nfe ? QStringLiteral("nfeProc no namespace http://www.portalfiscal.inf.br/nfe")
                                   : QStringLiteral("cteProc no namespace http://www.portalfiscal.inf.br/cte")))
            << m.toStdString();
    }
}

// Both document types are tried without their protocol root and without their namespace; a foreign
// namespace is tried for the NF-e alone.
INSTANTIATE_TEST_SUITE_P(Raizes, RaizRecusada, ::testing::Values(
    CasoRaiz{"a bare NFe without its protocol", "bare", "", "NFE"},
    CasoRaiz{"an NF-e without the namespace", "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "<nfeProc", "NFE"},
    CasoRaiz{"an NF-e in another namespace", "http://www.portalfiscal.inf.br/nfe\"", "http://exemplo.com.br/nfe\"", "NFE"},
    CasoRaiz{"a bare CTe without its protocol", "bare", "", "CTE"},
    CasoRaiz{"a CT-e without the namespace", " xmlns=\"http://www.portalfiscal.inf.br/cte\"", "", "CTE"}));

} // namespace de_para_nfe_test
