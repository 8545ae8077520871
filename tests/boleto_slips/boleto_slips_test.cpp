// The slip forms, their filling and their output. The PDF slips of four banks are turned into
// grey pictures by pdftoppm (kept in the build folder, uncompressed: PNG's compression took most of
// a case) and their bar codes read back by zbarimg.
#include "boleto/beBancoClasse.h"
#include "boleto/beCodigoBarra.h"
#include "boleto/slips/beBoleto021.h"
#include "boleto/slips/beBoleto104.h"
#include "boleto/slips/beBoleto5.h"
#include "boleto/slips/beBoleto5SemRegistro.h"
#include "boleto/slips/beBoletoPreencher.h"
#include "boleto/slips/beBoletoSaida.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace korvel;

namespace {

struct Caso {
    const char* banco;
    const char* ag;
    const char* conta;
    const char* conv;
    const char* ced;
    const char* dced;
    const char* nn;
    const char* cart;
    double valor;
    const char* codigo;  // worked by hand in the engine's own tests
};

const Caso kCasos[] = {
    {"001", "3064", "", "1234567", "12345678", "", "12345670000000001", "18", 150.0,
     "00193166200000150000000001234567000000000118"},
    {"237", "1234", "0012345", "", "0012345", "", "00000000123", "09", 1234.56,
     "23792166200001234561234090000000012300123450"},
    {"341", "0057", "12345", "", "12345", "7", "12345678", "109", 1234.56,
     "34192166200001234561091234567800057123457000"},
    {"104", "1234", "", "", "123456", "7", "14000000012345678", "RG", 1234.56,
     "10498166200001234561234567000100040123456784"},
};

void Preencher(TbeTitulo& t, const Caso& c)
{
    TbeContaBancaria& cb = t.Cedente->ContaBancaria;
    cb.Banco.SetCodigo(c.banco);
    cb.CodigoAgencia = c.ag;
    cb.NumeroConta = c.conta;
    t.Cedente->CodigoConvenio = c.conv;
    t.Cedente->CodigoCedente = c.ced;
    t.Cedente->DigitoCodigoCedente = c.dced;
    t.Cedente->Nome = "Frigorífico Serra Alta Ltda";
    t.Cedente->Adicionais->EnderecoCedente = "Rodovia BR 163, km 12 - Zona Rural - Campo Verde/MT";
    t.Cedente->NumeroCPFCGC = "12345678000190";
    t.Sacado.Nome = "Mercado Bom Preço Ltda";
    t.Sacado.TipoInscricao = tiPessoaJuridica;
    t.Sacado.NumeroCPFCGC = "98765432000110";
    t.Sacado.Endereco->Rua = "Rua das Palmeiras";
    t.Sacado.Endereco->Numero = "120";
    t.Sacado.Endereco->Complemento = "Sala 3";
    t.Sacado.Endereco->CEP = QStringLiteral("78840000");
    t.Sacado.Endereco->Bairro = "Centro";
    t.Sacado.Endereco->Cidade = "Campo Verde";
    t.Sacado.Endereco->Estado = QStringLiteral("MT");
    t.NossoNumero = c.nn;
    t.Remessa->NumeroDocumento = "NF1234/1";
    t.Carteira = c.cart;
    t.Remessa->DataDocumento = EncodeDate(2026, 11, 16);
    t.DataVencimento = EncodeDate(2026, 12, 16);
    t.ValorDocumento = c.valor;
    t.Remessa->Instrucoes = QStringList{"Não receber após 30 dias do vencimento"};
    t.Remessa->GeraObsevacaoPadraoVariaveis = 1;
    t.ValorMoraJuros = 0.41;
}

QString Programa(const QString& nome) { return QStandardPaths::findExecutable(nome); }

QString Executar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// zbarimg's arguments reading a slip's picture: Interleaved 2 of 5 alone, along every third row (a
// slip's bar code lies across dozens of rows; every symbology on every row and column cost twice as long).
QStringList leituraI25(const QString& imagem)
{
    return {"--raw", "-q", "-Sdisable", "-Si25.enable", "-Sx-density=0", "-Sy-density=3", imagem};
}

QString PastaSaida()
{
    const QString pasta = qEnvironmentVariable("KORVEL_BINARY_DIR", QDir::tempPath()) + "/boleto_slips";
    QDir().mkpath(pasta);
    return pasta;
}

class Slips : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegistrarClassesBanco(); }
    void SetUp() override { DefinirRelogioBoleto([] { return QDate(2026, 12, 16); }); }
    void TearDown() override { DefinirRelogioBoleto({}); }
};

// One bank a case: rendering a page and reading its bar code back takes most of a second.
class SlipsPorBanco : public Slips, public ::testing::WithParamInterface<Caso> {};

TEST_P(SlipsPorBanco, PdfSlipsCarryABarCodeThatReadsBackAsTheTitlesCode)
{
    const QString pdftoppm = Programa("pdftoppm"), zbarimg = Programa("zbarimg");
    const Caso& c = GetParam();
    TbeTitulo t;
    Preencher(t, c);
    ASSERT_EQ(t.CodigoBarra()->Codigo, QString(c.codigo));
    QStringList instrucoes{"antiga"};
    const QString pdf = GerarPDF(t, "X", "A", instrucoes);
    ASSERT_TRUE(QFileInfo(pdf).size() > 1000) << pdf.toStdString();
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(QDir::tempPath() + "/").absolutePath());
    EXPECT_EQ(instrucoes, (QStringList{"Cobrar juros de R$ 0,41 por dia de atraso",
                                       "Não receber após 30 dias do vencimento"}));
    const QString copia = PastaSaida() + "/boleto_" + c.banco + ".pdf";
    QFile::remove(copia);
    ASSERT_TRUE(QFile::copy(pdf, copia));
    QFile::remove(pdf);
    if (pdftoppm.isEmpty() || zbarimg.isEmpty())
        GTEST_SKIP() << "pdftoppm or zbarimg is missing: the bar code was not read back";
    const QString imagem = PastaSaida() + "/boleto_" + c.banco;
    Executar(pdftoppm, {"-r", "200", "-gray", "-singlefile", copia, imagem});
    ASSERT_TRUE(QFileInfo::exists(imagem + ".pgm"));
    EXPECT_EQ(Executar(zbarimg, leituraI25(imagem + ".pgm")), QString(c.codigo));
}

INSTANTIATE_TEST_SUITE_P(QuatroBancos, SlipsPorBanco, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string("Banco") + i.param.banco; });

// Worked by hand from the bank's layouts and the modulo rules (the working is beside each row).
struct Convenio {
    const char *conv, *ced, *nn, *cart;
    int ano, mes, dia;
    double valor;
    const char *dv, *codigo, *linha;
};
const Convenio kConvenios[] = {
    // 4 digits, NN 1234 + 0000077: DV M11(9) sum 87, r 10 -> 1; free NN:11 + Ag + Ced:8 + Cart;
    // factor 1662; general sum 564, r 3 -> 8; M10 of the groups 5, 1, 7
    {"1234", "54321", "12340000077", "18", 2026, 12, 16, 1000.0, "1",
     "00198166200001000001234000007730640005432118", "00191.23405 00007.730641 00054.321187 8 16620000100000"},
    // 6 digits, NN 123456 + 78901: DV 0; free NN:11 + Ag + Ced:8 + Cart; factor 9712; general 3
    {"123456", "12345678", "12345678901", "18", 2024, 5, 10, 99.9, "0",
     "00193971200000099901234567890130641234567818", "00191.23454 67890.130643 12345.678184 3 97120000009990"},
    // 7 digits, NN 1234567 + 0000000001: DV 3; free 000000 + NN:17 + Cart; factor 1662; general 3
    {"1234567", "12345678", "12345670000000001", "18", 2026, 12, 16, 150.0, "3",
     "00193166200000150000000001234567000000000118", "00190.00009 01234.567004 00000.001180 3 16620000015000"},
    // 8 digits, NN 87654321 + 000000123: DV M11(9) over all 17 digits, sum 228, r 8 -> 3;
    // free 000000 + NN:17 + Cart; factor 1662; general sum 448, r 8 -> 3; M10 of the groups 9, 2, 4
    {"87654321", "12345678", "87654321000000123", "17", 2026, 12, 16, 250.0, "3",
     "00193166200000250000000008765432100000012317", "00190.00009 08765.432102 00000.123174 3 16620000025000"},
};

class SlipsBancoDoBrasil : public Slips, public ::testing::WithParamInterface<Convenio> {};

TEST_P(SlipsBancoDoBrasil, SlipsOfEveryAgreementLengthReadBackAsWorkedByHand)
{
    const QString pdftoppm = Programa("pdftoppm"), zbarimg = Programa("zbarimg");
    const Convenio& c = GetParam();
    TbeTitulo t;
    Preencher(t, Caso{"001", "3064", "", c.conv, c.ced, "", c.nn, c.cart, c.valor, c.codigo});
    t.DataVencimento = EncodeDate(c.ano, c.mes, c.dia);
    EXPECT_EQ(t.DigitoNossoNumero(), QString(c.dv));
    const auto cb = t.CodigoBarra();
    EXPECT_EQ(cb->Codigo, QString(c.codigo));
    EXPECT_EQ(cb->LinhaDigitavel(), QString(c.linha));
    QStringList instrucoes;
    const QString pdf = GerarPDF(t, "X", "A", instrucoes);
    const QString copia = PastaSaida() + "/boleto_001_convenio" + QString::number(qstrlen(c.conv)) + ".pdf";
    QFile::remove(copia);
    ASSERT_TRUE(QFile::copy(pdf, copia));
    QFile::remove(pdf);
    if (pdftoppm.isEmpty() || zbarimg.isEmpty())
        GTEST_SKIP() << "pdftoppm or zbarimg is missing: the bar code was not read back";
    const QString imagem = copia.chopped(4);
    Executar(pdftoppm, {"-r", "200", "-gray", "-singlefile", copia, imagem});
    ASSERT_TRUE(QFileInfo::exists(imagem + ".pgm"));
    EXPECT_EQ(Executar(zbarimg, leituraI25(imagem + ".pgm")), QString(c.codigo));
}

INSTANTIATE_TEST_SUITE_P(Convenios, SlipsBancoDoBrasil, ::testing::ValuesIn(kConvenios),
                         [](const ::testing::TestParamInfo<Convenio>& i) { return "Digitos" + std::to_string(qstrlen(i.param.conv)); });

TEST_F(Slips, TheBankPicksTheForm)
{
    struct Escolha { const char* banco; int registrada; const char* classe; };
    for (const Escolha& e : {Escolha{"399", 0, "korvel::TBoletoSemRegistro"}, Escolha{"399", 1, "korvel::TBoleto"},
                             Escolha{"104", 0, "korvel::TBoleto104"}, Escolha{"021", 1, "korvel::TBoleto021"},
                             Escolha{"001", 1, "korvel::TBoleto"}, Escolha{"341", 0, "korvel::TBoleto"}}) {
        TbeTitulo t;
        t.Cedente->ContaBancaria->Banco.SetCodigo(e.banco);
        t.Remessa->CobrancaRegistrada = e.registrada;
        EXPECT_STREQ(CriarFormularioBoleto(t)->metaObject()->className(), e.classe) << e.banco;
    }
}

TEST_F(Slips, ABlankOrZeroOurNumberStopsTheFillAndLeavesTheInstructionListAlone)
{
    for (const char* nn : {"", "0", "000"}) {
        TbeTitulo t;
        Preencher(t, kCasos[0]);
        t.NossoNumero = nn;
        QStringList instrucoes{"do chamador"};
        try {
            GerarPDF(t, "X", "A", instrucoes);
            ADD_FAILURE() << "no exception for " << nn;
        } catch (const Exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Nosso Número em branco ou Inválido (") + nn + ")!");
        }
        EXPECT_EQ(instrucoes, QStringList{"do chamador"});
    }
    TbeTitulo t;
    Preencher(t, kCasos[0]);
    t.NossoNumero = "12A";
    TBoleto form;
    EXPECT_THROW(PreencherBoleto(t, form), EConvertError);
}

TEST_F(Slips, TheGeneralFormFollowsTheBanksRules)
{
    {   // registered 399: PD, REAL, the HSBC heading; the logo with the name under it
        TbeTitulo t;
        Preencher(t, kCasos[0]);
        t.Cedente->ContaBancaria->Banco.SetCodigo("399");
        t.NossoNumero = "1234567890";
        t.Cedente->CodigoCedente = "1234567";
        TBoleto f;
        PreencherBoleto(t, f);
        EXPECT_EQ(f.Label("txtEspecieDocumento3")->Caption, "PD");
        EXPECT_EQ(f.Label("txtEspecieMoeda")->Caption, "REAL");
        EXPECT_EQ(f.Label("lblLocalPagamento3")->Caption, "Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
        EXPECT_TRUE(f.Imagem("imgNomeBanco03")->Enabled);
        EXPECT_FALSE(f.Label("txtNomeBanco3")->Caption.isEmpty());
    }
    {   // unregistered 341: portfolio, amounts and two captions blank whatever the title holds
        TbeTitulo t;
        Preencher(t, kCasos[2]);
        t.Remessa->CobrancaRegistrada = 0;
        t.Remessa->DescontoAbatimento = 5;
        t.Remessa->ValorCobrado = 10;
        t.ValorOutrosCreditos = 2;
        TBoleto f;
        PreencherBoleto(t, f);
        for (const char* n : {"txtCarteira3", "txtValorDescontoAbatimento3", "txtValorMoraMultaB3", "txtValorCobrado3",
                              "lblValorDescontoAbatimentoB3", "lblValorMoraMultaB3"})
            EXPECT_EQ(f.Label(n)->Caption, "") << n;
        EXPECT_TRUE(f.Imagem("imgNomeBancoItau")->Enabled);
        EXPECT_EQ(f.Label("txtNomeBanco")->Caption, "");
        EXPECT_EQ(f.Label("lblLocalPagamento3")->Caption,
                  "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)");
    }
    {   // 329: the title's lines before the generated ones; 707 suffix; typed line in the receipt
        TbeTitulo t;
        Preencher(t, kCasos[0]);
        t.Cedente->ContaBancaria->Banco.SetCodigo("329");
        t.NossoNumero = "12345678901";
        t.Cedente->ContaBancaria->BancoCorrespondente = "707";
        t.Cedente->LinhaDigitavelRecibPagador = "1";
        t.Cedente->Adicionais->EnderecoCedente.clear();
        t.ValorDesconto = -3;
        TBoleto f;
        PreencherBoleto(t, f);
        EXPECT_EQ(f.Memo("txtInstrucoes")->Lines,
                  (QStringList{"Não receber após 30 dias do vencimento", "Conceder desconto de R$ -3,00",
                               "Cobrar juros de R$ 0,41 por dia de atraso"}));
        EXPECT_EQ(f.Label("txtCodigoBanco3")->Caption, "329-8");
        EXPECT_EQ(f.Label("txtNomeCedente3")->Caption, "FRIGORÍFICO SERRA ALTA LTDA / BANCO DAYCOVAL S.A");
        EXPECT_EQ(f.Label("txtNomeCedente3")->Left, 8);
        EXPECT_FALSE(f.Label("txtEnderecoCedente3")->Enabled);
        EXPECT_TRUE(f.Label("txtLinhaDigitavel")->Enabled);
        EXPECT_EQ(f.Label("txtLinhaDigitavel")->Caption, t.CodigoBarra()->LinhaDigitavel());
        EXPECT_FALSE(f.Label("lblReciboSacado")->Enabled);
    }
    {   // 001 without a logo: the name in 10-point bold and the plain heading
        TbeTitulo t;
        Preencher(t, kCasos[0]);
        t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1;
        TBoleto f;
        PreencherBoleto(t, f);
        EXPECT_EQ(f.Label("txtNomeBanco3")->Font.pointSize(), 10);
        EXPECT_TRUE(f.Label("txtNomeBanco3")->Font.bold());
        EXPECT_EQ(f.Label("lblLocalPagamento")->Caption, "Local de Pagamento");
        EXPECT_EQ(f.Label("txtNossoNumero3")->Caption.left(18), QString(kCasos[0].nn) + "-");
        EXPECT_EQ(f.Label("txtSacadoCPFCGC3")->Caption, "CNPJ: 98.765.432/0001-10");
        EXPECT_EQ(f.Label("txtSacadoCEPBairroCidadeEstado")->Caption, "78840-000    CENTRO    CAMPO VERDE    MT");
        EXPECT_EQ(f.Label("txtDataProcessamento")->Caption, "16/12/2026");
        EXPECT_EQ(f.Label("txtValorDocumento3")->Caption, "150,00");
    }
}

TEST_F(Slips, OptionalSectionsMoveTheCompensationSlip)
{
    struct Secoes { TImprimeComprovanteEntrega e; TImprimeFichaRegistro f; int paginas; };
    for (const Secoes& s : {Secoes{aNao, tNao, 1}, Secoes{aSim, tNao, 1}, Secoes{aNao, tSim, 1}, Secoes{aSim, tSim, 2}}) {
        for (const Caso& c : kCasos) {
            TbeTitulo t;
            Preencher(t, c);
            t.Remessa->ImprimeComprovanteEntrega = s.e;
            t.Remessa->ImprimeFichaRegistro = s.f;
            std::unique_ptr<TBoletoForm> f = CriarFormularioBoleto(t);
            PreencherFormulario(t, *f);
            f->Prepare();
            // The taller receipt of bank 104 no longer leaves room for the slip after the sheet.
            const int paginas = s.f == tSim && s.e == aNao && QString(c.banco) == "104" ? 2 : s.paginas;
            EXPECT_EQ(f->PageCount(), paginas) << c.banco << " " << int(s.e) << int(s.f);
        }
    }
}

// The widths of the bars and spaces across the printed bar code, read from the page as a reader
// would: the row with the most runs among those that stand the same 20 pixels above and below (bars
// are tall, text and dotted rules are not), from its first black pixel to its last.
std::vector<int> LarguraDasBarras(const QImage& pagina)
{
    const QImage cinza = pagina.convertToFormat(QImage::Format_Grayscale8);
    auto corridasDaLinha = [&](int y) {
        std::vector<int> corridas;
        const uchar* linha = cinza.constScanLine(y);
        bool preto = false;
        for (int x = 0; x < cinza.width(); ++x) {
            const bool p = linha[x] < 128;
            if (corridas.empty() && !p)
                continue;
            if (corridas.empty() || p != preto)
                corridas.push_back(0);
            preto = p;
            ++corridas.back();
        }
        if (!corridas.empty() && !preto)
            corridas.pop_back();  // the white after the last bar
        return corridas;
    };
    std::vector<std::vector<int>> linhas;
    for (int y = 0; y < cinza.height(); y += 10)
        linhas.push_back(corridasDaLinha(y));
    std::vector<int> melhor;
    for (size_t i = 2; i + 2 < linhas.size(); ++i)
        if (linhas[i].size() > melhor.size() && linhas[i] == linhas[i - 2] && linhas[i] == linhas[i + 2])
            melhor = linhas[i];
    return melhor;
}

// Interleaved 2 of 5 read back from element widths: narrow and wide told apart at the midpoint of
// the narrowest and the widest, start 0000, stop 100, and five bars then five spaces per digit pair.
QString LeIntercalado2de5(const std::vector<int>& larguras)
{
    if (larguras.size() < 7)
        return QStringLiteral("curto");
    const auto [menor, maior] = std::minmax_element(larguras.begin(), larguras.end());
    const double limite = (*menor + *maior) / 2.0;
    QString e;
    for (int l : larguras)
        e += l > limite ? QLatin1Char('1') : QLatin1Char('0');
    if (!e.startsWith(QLatin1String("0000")) || !e.endsWith(QLatin1String("100")) || (e.size() - 7) % 10 != 0)
        return QStringLiteral("moldura ") + e;
    static const char* padroes[] = {"00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};
    auto digito = [&](const QString& p) {
        for (int d = 0; d < 10; ++d)
            if (p == QLatin1String(padroes[d]))
                return QChar(u'0' + d);
        return QChar(u'?');
    };
    QString digitos;
    for (int i = 4; i + 10 <= e.size() - 3; i += 10) {
        QString barras, espacos;
        for (int k = 0; k < 10; k += 2) {
            barras += e[i + k];
            espacos += e[i + k + 1];
        }
        digitos += digito(barras);
        digitos += digito(espacos);
    }
    return digitos;
}

TEST_F(Slips, ThePrintedBarsReadBackAsTheTypedLinesDigits)
{
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.banco);
        TbeTitulo t;
        Preencher(t, c);
        std::unique_ptr<TBoletoForm> f = CriarFormularioBoleto(t);
        PreencherFormulario(t, *f);
        f->Prepare();
        const QString lidos = LeIntercalado2de5(LarguraDasBarras(f->PageImage(f->PageCount(), 200.0)));
        EXPECT_EQ(lidos.toStdString(), c.codigo);
        // The typed line carries the same 44 digits: bank and currency, the check digit, factor and
        // amount, then the free field without the groups' own check digits.
        QString d = t.CodigoBarra()->LinhaDigitavel();
        d.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
        ASSERT_EQ(d.size(), 47);
        EXPECT_EQ((d.mid(0, 4) + d.mid(32, 1) + d.mid(33, 14) + d.mid(4, 5) + d.mid(10, 10) + d.mid(21, 10)).toStdString(),
                  lidos.toStdString());
    }
}

TEST_F(Slips, TheCompensationSlipPictureIsCutAtFixedOffsets)
{
    TbeTitulo t;
    Preencher(t, kCasos[3]);  // bank 104 still gets the general form's picture
    t.Remessa->ImprimeFichaRegistro = tSim;
    const QImage boleto = ImagemBoleto(t);
    EXPECT_EQ(boleto.size(), QSize(794, 1123));
    EXPECT_EQ(boleto.format(), QImage::Format_Mono);
    const QImage ficha = ImagemFichaCompensacao(t);
    ASSERT_EQ(ficha.size(), QSize(794, 404));
    auto escuros = [&](int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += qGray(ficha.pixel(x, y)) < 128;
        return n;
    };
    // 5 pixels of white above the slip, then its header line; the bars 316 pixels below its top.
    EXPECT_EQ(escuros(2, 0, ficha.width()), 0);
    EXPECT_GT(escuros(5 + 29, 0, ficha.width()), 600);
    const int yBarras = int((5 + 316 + 24) * 404.0 / 404.0);
    EXPECT_GT(escuros(yBarras, 0, 400), 100);
    EXPECT_EQ(escuros(yBarras, 500, ficha.width()), 0);
}

TEST_F(Slips, PdfNamesAreCleanAndUniqueWithinOneSecond)
{
    TbeTitulo t;
    Preencher(t, kCasos[0]);
    t.Remessa->NumeroDocumento = "NF10/1";
    QStringList nomes;
    for (int i = 0; i < 3; ++i)
        nomes << MontarNomeArquivoPDF(t);
    for (const QString& n : nomes) {
        EXPECT_TRUE(QFileInfo(n).fileName().startsWith(QStringLiteral("Tit") + kCasos[0].nn + "NF101")) << n.toStdString();
        EXPECT_EQ(QFileInfo(n).absolutePath(), QFileInfo(QDir::tempPath() + "/").absolutePath());
        EXPECT_TRUE(n.endsWith(".pdf"));
    }
    EXPECT_NE(nomes[0], nomes[1]);
    EXPECT_NE(nomes[1], nomes[2]);
    EXPECT_NE(nomes[0], nomes[2]);
    for (const QString& n : nomes)
        QFile::remove(n);
}

TEST_F(Slips, TheOtherFormsFillTheirOwnBoxes)
{
    {   // 104: the typed line always in the receipt, its logo, its instruction heading
        TbeTitulo t;
        Preencher(t, kCasos[3]);
        t.Cedente->ContaBancaria->BoletoResponsabilidade = "S";
        TBoleto104 f;
        PreencherBoleto104(t, f);
        EXPECT_EQ(f.Label("txtLinhaDigitavel4")->Caption, t.CodigoBarra()->LinhaDigitavel());
        EXPECT_TRUE(f.Imagem("imgNomeBancoCaixa3")->Enabled);
        EXPECT_EQ(f.Label("txtNomeBanco3")->Caption, "");
        EXPECT_EQ(f.Label("lblInstrucoes3")->Caption, "Instruções (Texto de Responsabilidade do Sacador/Avalista)");
        EXPECT_EQ(f.Label("lblLocalPagamento")->Caption, "Local de Pagamento");
        EXPECT_EQ(f.Label("lblValorMoraMulta3")->Caption, "(+) Mora/Multa/Juros");
        EXPECT_EQ(f.Imagem("imgCodigoBarras3")->Width, 413);
    }
    {   // 021: the ASBACE key of the title being filled
        TbeTitulo t;
        Preencher(t, kCasos[0]);
        TbeContaBancaria& cb = t.Cedente->ContaBancaria;
        cb.Banco.SetCodigo("021");
        cb.CodigoAgencia = "0123";
        cb.NumeroConta = "1234567890";
        cb.DigitoConta = "1";
        t.NossoNumero = "00012345";
        t.Carteira = "11";
        t.ValorDocumento = 1234.56;
        TBoleto021 f;
        PreencherBoleto021(t, f);
        EXPECT_FALSE(t.Remessa->ChaveASBACE.isEmpty());
        EXPECT_EQ(f.Label("txtChaveASBACE3")->Caption, "CHAVE ASBACE: " + t.Remessa->ChaveASBACE);
        EXPECT_EQ(f.Label("lblLocalPagamento3")->Caption,
                  "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)");
        EXPECT_FALSE(f.Label("txtEnderecoCedente3")->Enabled);
    }
    {   // unregistered 399: code alone, no check digit, emptied boxes, the instalment
        TbeTitulo t;
        Preencher(t, kCasos[0]);
        t.Cedente->ContaBancaria->Banco.SetCodigo("399");
        t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1;
        t.Remessa->CobrancaRegistrada = 0;
        t.Cedente->CodigoCedente = "1234567";
        t.NossoNumero = "1234567890123";
        t.Remessa->Parcela = "2/3";
        TBoletoSemRegistro f;
        PreencherBoletoSemRegistro(t, f);
        EXPECT_EQ(f.Label("txtNossoNumero3")->Caption, "1234567890123");
        EXPECT_EQ(f.Label("txtAgenciaCodigoCedente2")->Caption, "");  // the sheet is off
        EXPECT_EQ(f.Label("txtAgenciaCodigoCedente3")->Caption, "1234567");
        EXPECT_EQ(f.Label("txtEspecieDocumento3")->Caption, "");
        EXPECT_EQ(f.Label("txtDataProcessamento")->Caption, "");
        EXPECT_EQ(f.Label("txtCodigoBaixa3")->Caption, "");
        EXPECT_EQ(f.Label("txtParcela")->Caption, "2/3");
        EXPECT_EQ(f.Label("lblSacado3")->Caption, "Sacado");
        EXPECT_TRUE(f.ReportTitle.startsWith("Cobrança - NF1234/1 - "));
        EXPECT_FALSE(f.Existe("txtCIP3"));
    }
}

} // namespace
