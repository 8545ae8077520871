// Bar code, typed line, I25 and the check-digit routines. Titles of bank 653 are used where a
// simple free field helps: "30000" + NN:8 + Emp:8 + "0000".
#include "boleto_test_support.h"
#include "qstring_print.h"

#include "boleto/beCodigoBarra.h"
#include "framework/text/U_Digitos_Verificadores.h"
#include "framework/text/U_Utilitarios_Texto.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace boleto_codigo_barra_test {

using namespace korvel;

using CodigoBarra = BoletoTest;

namespace {
// Sets the fields the bank 653 bar code is built from. The Emp part "1" comes out as 00000001 in
// the free field, as the full codes further down show.
void Titulo653(TbeTitulo& t, const QString& nn, TDateTime vencimento, double valor)
{
    t.Cedente->ContaBancaria->Banco.SetCodigo("653");
    t.NossoNumero = nn;
    t.Cedente->CodigoEmpresaBanco = "1";
    t.DataVencimento = vencimento;
    t.ValorDocumento = valor;
}
// Gives the message of the korvel Exception that f throws. An exception of another type is not
// caught and fails the test through gtest.
QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    // Reached when f throws nothing. The text matches none of the expected prefixes, so a missing
    // exception fails the startsWith checks.
    return QStringLiteral("(nada)");
}
} // namespace

TEST_F(CodigoBarra, DueDateFactorAroundTheRestarts)
{
    struct Case { TDateTime date; QString factor; };
    // The factor counts days from 1997-10-07. After 9999 it goes back to 1000, not 0, so each
    // later cycle lasts 9000 days: 2025-02-22 plus 9000 days is 2049-10-14.
    const Case cases[] = {
        {EncodeDate(1997, 10, 7), "0"},
        {EncodeDate(2000, 7, 3), "1000"},
        {EncodeDate(2025, 2, 21), "9999"},
        {EncodeDate(2025, 2, 22), "1000"},
        {EncodeDate(2025, 2, 22) + EncodeTime(23, 59, 0), "1000"},   // time of day ignored
        {EncodeDate(2025, 2, 23), "1001"},
        {EncodeDate(2049, 10, 13), "9999"},
        {EncodeDate(2049, 10, 14), "1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcularFatorVencimento(c.date), c.factor) << c.date;
    // The bar code carries the factor in four digits.
    TbeTitulo t;
    Titulo653(t, "1", EncodeDate(1997, 10, 8), 1);
    // Index 5 follows the bank (3 digits), the currency digit and the general check digit. One day
    // after the base date gives 1, padded to 0001.
    EXPECT_EQ(t.CodigoBarra()->Codigo.mid(5, 4), "0001");
}

TEST_F(CodigoBarra, NoBarCodeBeforeTheBaseDateOrForAnUnsetDate)
{
    // The day before the base date, the unset value zero and a far older date. The amount is
    // valid, so only the date can raise the error.
    for (TDateTime d : {EncodeDate(1997, 10, 6), 0.0, EncodeDate(1900, 1, 1)}) {
        TbeTitulo t;
        Titulo653(t, "1", d, 1);
        EXPECT_TRUE(Mensagem([&] { t.CodigoBarra(); }).startsWith("Data de vencimento")) << d;
    }
}

TEST_F(CodigoBarra, AmountFieldInWholeCents)
{
    struct Case { double value; QString field; };
    // As a double, 1.005 lies slightly below its written value, so rounding straight to cents
    // would give 1.00. Going through 1.0050 first gives 1.01. The 0.125 row rules out
    // half-to-even, which would give 0.12.
    const Case cases[] = {
        {1.50, "0000000150"}, {0.0, "0000000000"}, {99999999.99, "9999999999"},
        {1.005, "0000000101"},   // held with four decimals, then half away from zero
        {0.125, "0000000013"},
        {1234.5649, "0000123456"},
    };
    for (const auto& c : cases) {
        TbeTitulo t;
        Titulo653(t, "1", EncodeDate(2026, 12, 16), c.value);
        EXPECT_EQ(t.CodigoBarra()->Codigo.mid(9, 10), c.field) << c.value;
    }
    // 100000000.00 is 10000000000 cents, eleven digits for a field of ten, so it must raise an
    // error instead of being cut. Negative amounts are refused too.
    for (double tooMuch : {100000000.00, 123456789.0, -0.01}) {
        TbeTitulo t;
        Titulo653(t, "1", EncodeDate(2026, 12, 16), tooMuch);
        EXPECT_TRUE(Mensagem([&] { t.CodigoBarra(); }).startsWith("Valor do documento")) << tooMuch;
    }
}

TEST_F(CodigoBarra, GeneralCheckDigitForEachRemainder)
{
    // Worked out: due 2026-12-16 (factor 1662), 1.00, Emp 00000001; the our-number picks the remainder
    // of the 43 digits: 0 and 1 give 1, 2 gives 9, 10 gives 1.
    struct Case { QString nn; int remainder; QString code; };
    // Weights run 2 to 9 from the right. For 00000006 the weighted sum is 275 = 25 x 11, remainder
    // 0. The last our-number digit has weight 6, so 8 in place of 6 adds 12 and leaves 1.
    const Case cases[] = {
        {"00000006", 0, "65391166200000001003000000000006000000010000"},
        {"00000008", 1, "65391166200000001003000000000008000000010000"},
        {"00000017", 2, "65399166200000001003000000000017000000010000"},
        {"00000004", 10, "65391166200000001003000000000004000000010000"},
    };
    for (const auto& c : cases) {
        TbeTitulo t;
        Titulo653(t, c.nn, EncodeDate(2026, 12, 16), 1.0);
        EXPECT_EQ(t.CodigoBarra()->Codigo, c.code) << c.remainder;
        QString sem5 = c.code;
        // The check digit sits at index 4 and takes no part in its own sum, so it is removed
        // before the remainder is recomputed.
        sem5.remove(4, 1);
        EXPECT_EQ(Modulo11(sem5, 9, true), QString::number(c.remainder));
    }
}

TEST_F(CodigoBarra, CheckDigitRoutines)
{
    struct Case { QString got, expected; };
    // With true, Modulo11 returns the raw remainder; with false, the digit 11 - remainder. "6"
    // gives 12, remainder 1, digit 0, whereas the general bar code digit for remainder 1 is 1, so
    // the two rules are not interchangeable. Modulo10Rural returns the last digit of the sum
    // itself: 7 + 6 = 13 gives 3.
    const Case cases[] = {
        {Modulo10("12345"), "5"}, {Modulo10("0"), "0"}, {Modulo10(""), "0"}, {Modulo10("9"), "1"},
        {Modulo11("001", 9, false), "9"}, {Modulo11("001", 9, true), "2"},
        {Modulo11("5", 9, true), "10"}, {Modulo11("5", 9, false), "1"}, {Modulo11("6", 9, false), "0"},
        {Modulo11("1111111", 4, true), QString::number((2 + 3 + 4 + 2 + 3 + 4 + 2) % 11)},
        {Modulo11Safra("0", 9, false), "1"},   // remainder 0
        {Modulo11Safra("6", 9, false), "0"},   // remainder 1
        {Modulo11Safra("5", 9, false), "1"},   // remainder 10
        {Modulo11Safra("2", 9, false), "7"},   // remainder 4
        {Modulo10Rural("000000000000000000012"), "3"},   // 1 x 7 + 2 x 3
        {Modulo10Rural("010000000000000000000"), "1"},
        {Modulo10Rural("001000000000000000000"), "9"},
        {Modulo10Rural("900000000000000000000"), "0"},   // the first weight is 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    // A space or a letter raises an error; it is not skipped or counted as zero.
    EXPECT_THROW(Modulo10("12 3"), EConvertError);
    EXPECT_THROW(Modulo11("A", 9, false), EConvertError);
}

TEST_F(CodigoBarra, TypedLineLayout)
{
    TbeCobCodBar cb;
    cb.Codigo = "34194100000000123455260181590830166131860913";
    const QString linha = cb.LinhaDigitavel();
    // The free field, index 19 onwards, is split 5 + 10 + 10 over the first three groups, each
    // closed by its own modulo 10 digit. The general check digit stands alone, and factor and
    // amount come last.
    EXPECT_EQ(linha, "34195.26011 81590.830162 61318.609130 4 10000000012345");
    const QStringList grupos = linha.split(' ');
    // ASSERT stops the test here, since the indexing below would run out of range with fewer
    // groups.
    ASSERT_EQ(grupos.size(), 5);
    // 47 digits, three dots and four spaces.
    EXPECT_EQ(linha.size(), 54);
    EXPECT_EQ(QList<int>({int(grupos[0].size()), int(grupos[1].size()), int(grupos[2].size()),
                          int(grupos[3].size()), int(grupos[4].size())}),
              QList<int>({11, 12, 12, 1, 14}));
    EXPECT_TRUE(U_Digitos_Verificadores::ValidaLinhaDigitavel(U_Utilitarios_Texto::SoNumeros(linha)));
}

TEST_F(CodigoBarra, Interleaved2of5Elements)
{
    TbeCobCodBar cb;
    cb.Codigo = "";
    // With no digits, only the start 0000 and the stop 100 remain.
    EXPECT_EQ(cb.CodificarI25(), "0000100");
    cb.Codigo = "12A4";
    // The length is even, so the letter alone causes the error, which is reported as a returned
    // text and not thrown.
    EXPECT_EQ(cb.CodificarI25(), "Erro");
    // 123 gets a leading 0: pairs 01 and 23. 0 = 00110, 1 = 10001 -> 0100101001; 2 = 01001, 3 = 11000 -> 0111000010.
    cb.Codigo = "123";
    EXPECT_EQ(cb.CodificarI25(), "0000" "0100101001" "0111000010" "100");
    cb.Codigo = "12";
    EXPECT_EQ(cb.CodificarI25(), "0000" "1001000011" "100");   // 1 = 10001 as bars, 2 = 01001 as spaces
}

TEST_F(CodigoBarra, PictureOfA44DigitCode)
{
    TbeCobCodBar cb;
    cb.Codigo = "34194100000000123455260181590830166131860913";
    const QImage img = cb.Imagem();
    // Narrow elements are 1 pixel and wide ones 3, so a digit takes 3 x 1 + 2 x 3 = 9. Start 4, 44
    // x 9 = 396 and stop 5 add up to 405.
    EXPECT_EQ(img.size(), QSize(405, 50));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(1, 49), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(404, 25), qRgb(0, 0, 0));   // the stop ends with a narrow bar
    EXPECT_EQ(img.pixel(403, 25), qRgb(255, 255, 255));
    cb.Codigo = "12A4";
    // A code that cannot be encoded yields an image of zero width, so callers can test for that.
    EXPECT_EQ(cb.Imagem().width(), 0);
}

TEST_F(CodigoBarra, AsbaceKeyFollowsTheBankOfTheLastRead)
{
    TbeTitulo t;
    t.Cedente->ContaBancaria->Banco.SetCodigo("021");
    t.Cedente->ContaBancaria->NumeroConta = "1234567890";
    t.Cedente->ContaBancaria->DigitoConta = "1";
    t.Cedente->ContaBancaria->CodigoAgencia = "0123";
    t.NossoNumero = "00012345";
    t.Carteira = "11";
    t.DataVencimento = EncodeDate(2026, 12, 16);
    t.ValorDocumento = 10;
    // Building the bar code also fills Remessa->ChaveASBACE, so the key is checked only after this
    // call. It equals the 25 digits of the free field.
    const QString codigo = t.CodigoBarra()->Codigo;
    EXPECT_EQ(t.Remessa->ChaveASBACE, codigo.mid(19));
    EXPECT_EQ(t.Remessa->ChaveASBACE.size(), 25);
    t.Cedente->ContaBancaria->Banco.SetCodigo("341");
    t.Cedente->ContaBancaria->NumeroConta = "12345";
    // Called only for its effect on Remessa: reading the title for bank 341 must leave no key
    // behind from bank 021.
    t.CodigoBarra();
    EXPECT_EQ(t.Remessa->ChaveASBACE, "");
}

} // namespace boleto_codigo_barra_test
