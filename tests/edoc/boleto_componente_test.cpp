// A title of an account that uses the outside boleto component: its account and document composed
// with every property, the daily interest kept as a percentage, the receipt HTML with its tags
// filled, and the slip rendered to PDF whose bar code zbar reads back as the engine's.
#include "boleto/beBancoClasse.h"
#include "boleto/beCodigoBarra.h"
#include "edoc/boleto_printing/U_BoletoComponente.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace teste_boleto_componente {

using namespace korvel;
using namespace korvel::edoc;
using namespace korvel::edoc::boletos;

// Runs an external tool and returns its standard output without the final line break. A tool that
// is missing, or that takes longer than 30 seconds, raises nothing here. It shows up as missing
// output in the caller's checks.
QString executa(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(programa), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A title of bank 1 with its drawee, the selection row the component path reads.
TLinhaBoleto titulo()
{
    // Several values are stored in a shape the component must not receive as they are, and the
    // tests check how each is changed.
    TLinhaBoleto t;
    t.Definir("SEQUENCIAL_TITULO_RECEBER", 880001);
    t.Definir("CODIGO_BANCO", 1);
    t.Definir("CODIGO_CEDENTE", "12345678");
    t.Definir("CODIGO_EMPRESA_BANCO", "1234567");
    // The blanks around the code are deliberate input: the composed CodigoCedente must be 1234567
    // without them.
    t.Definir("CODIGO_CEDENTE_FORMATADO", " 1234567 ");
    // Account and check digit are separate columns, joined with a hyphen into 45671-9.
    t.Definir("CONTA_CORRENTE_DEFAULT", "45671");
    t.Definir("DIGITO_CONTA_CORRENTE_DEFAULT", "9");
    t.Definir("CARTEIRA_IMPRESSAO", "18");
    t.Definir("COBRANCA_REGISTRADA", 1);
    t.Definir("TIPO_IDENTIFICADOR_BOLETO", 4);
    t.Definir("TIPO_COBRANCA_CARTEIRA", 0);
    t.Definir("CIP", "000");
    t.Definir("PARCELA", "001");
    t.Definir("VALOR", 2156.4);
    // The same 0.033 is a percentage a day under METODO_C and an amount a day under METODO_B, so
    // its meaning depends on the parameters and not on this row.
    t.Definir("MORA_DIARIA", 0.033);
    t.Definir("MULTA", 2);
    t.Definir("DATA_VENCIMENTO", Variant::FromDate(EncodeDate(2026, 12, 16)));
    t.Definir("DATA_EMISSAO", Variant::FromDate(EncodeDate(2026, 11, 16)));
    t.Definir("NUMERO_TITULO", "2001/1");
    // The slash becomes a hyphen in the composed document, giving NF2001-1.
    t.Definir("NUMERO_DOCUMENTO", "NF2001/1");
    t.Definir("NOME_CEDENTE", "Frigorífico Serra Dourada Ltda");
    t.Definir("NOME_CLIENTE", "Supermercados Planalto Ltda");
    // With 'J' the number in CNPJ_CLIENTE goes to CNPJSacado and CPFSacado stays empty.
    t.Definir("TIPO_INSCRICAO", "J");
    t.Definir("CNPJ_CLIENTE", "55.219.837/0001-18");
    t.Definir("ENDERECO", "Av. Goiás 1500");
    t.Definir("BAIRRO", "Centro");
    t.Definir("CEP", "75380000");
    t.Definir("CIDADE", "Trindade");
    t.Definir("UF", "GO");
    t.Definir("ESPECIE_BOLETO", "DM ");
    t.Definir("EMAIL_FINANCEIRO", "financeiro@frigorificotrindade.com.br");
    t.Definir("NOME_EMPRESA", "Frigorífico Serra Dourada Ltda");
    return t;
}

// The branch row, kept apart from the title. Number and digit are joined into 3064-3.
TLinhaBoleto agencia()
{
    TLinhaBoleto a;
    a.Definir("CODIGO_AGENCIA_DEFAULT", "3064");
    a.Definir("DIGITO_AGENCIA_DEFAULT", "3");
    return a;
}

class BoletoComponente : public ::testing::Test {
protected:
    // The bank classes are registered once for the suite, before the first test composes a title.
    static void SetUpTestSuite() { RegistrarClassesBanco(); }
    // Fixes the boleto clock on the title's issue date, the same day as Hoje in the parameters, so
    // the results do not depend on the day of the run.
    void SetUp() override { DefinirRelogioBoleto([] { return QDate(2026, 11, 16); }); }
    // The clock is set outside the fixture object, so it is given back here. Otherwise the fixed
    // date would outlast the test.
    void TearDown() override { DefinirRelogioBoleto({}); }
    TParametrosComponente parametros()
    {
        TParametrosComponente p;
        // There is no separator at the end, so the composition has to add one before the logo's
        // file name.
        p.CaminhoImagens = QStringLiteral("C:\\CobreBemX\\Imagens");
        p.Calculo_Mora = QStringLiteral("METODO_C");
        p.Calculo_Multa = QStringLiteral("METODO_A");
        p.Hoje = EncodeDate(2026, 11, 16);
        return p;
    }
};

// Composes one title twice, for the component and for the boleto engine. The slip is then rendered
// with the engine's codes, and both the picture and the text of the PDF are read back.
TEST_F(BoletoComponente, TheSlipCarriesTheComputedDailyInterestAndABarCodeThatReadsBack)
{
    const QString nn = QStringLiteral("12345670000000001");
    const TContaCorrenteComponente c = ComporBoletoComponente(titulo(), agencia(), TLinhaBoleto(), TDadosObservacao(), nn, parametros());
    EXPECT_EQ(c.CodigoAgencia, QStringLiteral("3064-3"));
    EXPECT_EQ(c.NumeroContaCorrente, QStringLiteral("45671-9"));
    EXPECT_EQ(c.CodigoCedente, QStringLiteral("1234567"));
    EXPECT_EQ(c.LayoutBoleto, QStringLiteral("CarnetReciboTopo"));
    EXPECT_EQ(c.ArquivoLogotipo, QStringLiteral("C:\\CobreBemX\\Imagens\\BannerCBX.gif")) << "a separator before the logo's name";
    EXPECT_EQ(c.MargemSuperior, 3);
    EXPECT_EQ(c.Assunto, QStringLiteral("Boleto de Cobrança"));
    EXPECT_EQ(c.EmailFromEndereco, QStringLiteral("financeiro@frigorificotrindade.com.br"));
    EXPECT_TRUE(c.SmtpSenha.isEmpty() && c.SmtpUsuario.isEmpty()) << "no built-in mail credentials";
    ASSERT_EQ(c.DocumentosCobranca.size(), 1u);
    // A reference into c, valid as long as c lives. The size was asserted just before because
    // front on an empty list is undefined.
    const TDocumentoCobranca& d = c.DocumentosCobranca.front();
    EXPECT_EQ(d.NumeroDocumento, QStringLiteral("NF2001-1"));
    EXPECT_EQ(d.CNPJSacado, QStringLiteral("55.219.837/0001-18"));
    EXPECT_TRUE(d.CPFSacado.isEmpty());
    EXPECT_EQ(d.DataVencimento, QStringLiteral("16/12/2026"));
    EXPECT_EQ(d.DataDocumento, QStringLiteral("16/11/2026"));
    EXPECT_DOUBLE_EQ(d.ValorDocumento, 2156.4);
    EXPECT_DOUBLE_EQ(d.PercentualJurosDiaAtraso, 0.033) << "the daily interest as a percentage, not 0";
    EXPECT_DOUBLE_EQ(d.ValorJurosDiaAtraso, 0);
    EXPECT_DOUBLE_EQ(d.PercentualMultaAtraso, 2);
    EXPECT_EQ(d.NossoNumero, nn);
    EXPECT_EQ(d.EmailNome, QStringLiteral("Supermercados Planalto Ltda"));
    // The three flags are added up, so a single one that was set would make the sum differ from
    // zero.
    EXPECT_EQ(d.Imprime + d.EnviaEmail + d.GravaRemessa, 0);

    // The bar code and typed line of the same title as the boleto engine gives them.
    TbeTitulo beBoleto;
    TParametrosComposicao pc;
    pc.Metodo_Faturamento = QStringLiteral("METODO_A");
    TLinhaBoleto obs;
    obs.Definir("GERAR_OBS_PADRAO_VARIAVEIS", 0);
    // Composing fills beBoleto as well as the returned result: the bar code is read from the first
    // and the typed line from the second.
    const TComposicaoBoleto r = ComporBoleto(beBoleto, titulo(), nn, pc, TLinhaBoleto(), agencia(), obs, TDadosObservacao());
    const QString codigo = beBoleto.CodigoBarra()->Codigo;
    // The bar code of a boleto has 44 digits. Stopping here keeps an incomplete code from reaching
    // the renderer.
    ASSERT_EQ(codigo.size(), 44);

    // The PDF goes with this temporary folder when the test ends, while the PNG is written under
    // the screenshots folder and remains.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("boleto_componente.pdf"));
    RenderizarBoletoComponente(c, d, r.LinhaDigitavel, codigo, pdf);
    const QString saida = test::binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(saida);
    const QString png = saida + QStringLiteral("/edoc_boleto_componente");
    // With -singlefile the tool adds just .png to the given name, without a page number, which is
    // the name the next line looks for.
    executa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png});
    ASSERT_TRUE(QFileInfo::exists(png + QStringLiteral(".png")));
    // Interleaved 2 of 5 is enabled explicitly. The raw option leaves out the name of the
    // symbology, so the output is the bare digits and can be compared directly with the engine's
    // code.
    EXPECT_EQ(executa(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Si25.enable"), png + QStringLiteral(".png")}),
              codigo);
    // The text is written to standard output, and runs of blanks and line breaks are reduced to
    // one space, so a phrase is found even where the page breaks it.
    const QString t = executa(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    // These are the printed forms of the values: 2156.4 appears as 2.156,40 and the interest of
    // 0.033 as 0,0330%.
    for (const QString& s : {QStringLiteral("Supermercados Planalto Ltda"), QStringLiteral("16/12/2026"), QStringLiteral("2.156,40"),
                             QStringLiteral("Juros ao dia: 0,0330%"), r.LinhaDigitavel, QStringLiteral("3064-3 / 1234567")})
        EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
}

TEST_F(BoletoComponente, ABanksTemplateIsTheReceiptWithItsTagsFilled)
{
    TParametrosComponente p = parametros();
    // The template contains escaped angle brackets of its own around a tag. They must come through
    // unchanged while the tag between them is filled.
    p.HtmlTemplate = QStringLiteral("<p>[NomeSacado] &lt;[CNPJSacado]&gt; deve R$ [ValorDocumento] até [DataVencimento]</p>[CodigoBarras]");
    p.Calculo_Mora = QStringLiteral("METODO_B");
    const TContaCorrenteComponente c = ComporBoletoComponente(titulo(), agencia(), TLinhaBoleto(), TDadosObservacao(), QStringLiteral("42"), p);
    // The same title without a template gets CarnetReciboTopo, so the template is what changes the
    // layout.
    EXPECT_EQ(c.LayoutBoleto, QStringLiteral("PadraoReciboPersonalizado"));
    const TDocumentoCobranca& d = c.DocumentosCobranca.front();
    EXPECT_DOUBLE_EQ(d.ValorJurosDiaAtraso, 0.033) << "a value a day outside METODO_C";
    // Values are filled in as they are printed, with the date and amount in Brazilian form, and
    // the bar code tag becomes an image element.
    EXPECT_EQ(HtmlBoletoComponente(c, d, QString()),
              QStringLiteral("<p>Supermercados Planalto Ltda &lt;55.219.837/0001-18&gt; deve R$ 2.156,40 até 16/12/2026</p>"
                             "<img src=\"codigobarras\" width=\"420\" height=\"50\">"));
}

TEST_F(BoletoComponente, AMissingImagesFolderOrOurNumberIsRefused)
{
    TParametrosComponente p = parametros();
    // An empty Variant stands for a parameter that was never set, and composing must then throw
    // rather than build a logo path without a folder.
    p.CaminhoImagens = Variant();
    EXPECT_THROW(ComporBoletoComponente(titulo(), agencia(), TLinhaBoleto(), TDadosObservacao(), QStringLiteral("1"), p), Exception);
    try {
        // The number is not blank but has only zeros, which counts as invalid too. The message
        // quotes it in brackets, so the test catches the exception to compare the full text.
        ComporBoletoComponente(titulo(), agencia(), TLinhaBoleto(), TDadosObservacao(), QStringLiteral("000"), parametros());
        ADD_FAILURE() << "a zero our-number composes";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nosso Número em branco ou Inválido (000)"));
    }
}

} // namespace teste_boleto_componente
