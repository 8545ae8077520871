// Text, number, date, hashing and scrambling routines: each table holds the cases that tell a right
// implementation from the near misses (trim before or after counting, ties to even, byte view of text).
#include "framework/text/U_Utilitarios_Texto.h"

#include "tests/support/qstring_print.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace korvel;
using namespace korvel::U_Utilitarios_Texto;

namespace {
// The key the installations that share scrambled keys are given (the known vectors were worked with it).
constexpr char kChaveInstalacao[] = "TydNMYP?2Cq-Oq*d#Z&bjkP+G2Yo=mek4H!635-7N&h+4cp";
} // namespace

TEST(UtilitariosTexto, PaddingCountsTheTextAsGivenThenTrims)
{
    struct Case { QString got, expected; };
    const Case cases[] = {
        {PreencheZerosEsquerda(" 12", 5), "0012"},     // two zeros for length 3, then the trimmed "12"
        {PreencheZerosEsquerda("12", 5), "00012"},
        {PreencheEspacosEsquerda("123456", 4), "123456"}, // never cut
        {PreencheEspacosEsquerda("7,50", 6), "  7,50"},
        {RemoveEspacos("  a b  "), "a b"},
        {RemoveEspacos("\tx "), "\tx"},                  // blanks only, not tabs
        {RemoveEspacosDireita(" x "), " x"},
        {RemoveEspacosEsquerda(" x "), "x "},
        {RepeteCaractere('x', 3), "xxx"},
        {RepeteCaractere('x', 0), ""},
        {RepeteCaractere('x', -2), ""},
        {SoNumeros("R$ 1.234,5-6"), "123456"},
        {TrocaCaractere("1.234.5", '.', ','), "1,234,5"},
        {ApagaTrecho("abcdef", 2, 3), "aef"},
        {ApagaTrecho("abc", 3, 10), "ab"},
        {ApagaTrecho("abc", 4, 1), "abc"},
        {ApagaTrecho("abc", 0, 1), "abc"},
        {RetornaNomeMes(3), "Março"},
        {RetornaNomeMes(12), "Dezembro"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(UtilitariosTexto, RemoveAcentosFollowsItsTable)
{
    struct Case { QString in, out; };
    const Case cases[] = {
        {"Ação Ünica", "Acao Ünica"},          // Ü is kept
        {"\"Olá\" d'água", " Ola  d agua"},   // quotes become blanks
        {"ß²³Œœ Š Žž ƒ", "b23RS S Zz f"},
        {"ª º ° § ¦ µ ¥ ¢ ¡", "a o o o a u y c I"},
        {"ð×«»ü", "ð×«»ü"},
        {"½ £", "   "},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveAcentos(c.in), c.out) << c.in.toStdString();
}

TEST(UtilitariosTexto, SeparaTextoDropsLineBreaksAndKeepsEmptyParts)
{
    struct Case { QString text, delims; QStringList parts; };
    const Case cases[] = {
        {"a;b,c", ";,", {"a", "b", "c"}},
        {"ab\r\n|c|", "|", {"ab", "c", ""}},
        {"x||y", "|", {"x", "", "y"}},
        {"semdelim", "|", {"semdelim"}},
        {"", "|", {}},
        {"\r\n", "|", {}},
    };
    for (const auto& c : cases) {
        QStringList parts{"lixo"};
        SeparaTexto(c.text, c.delims, parts);
        EXPECT_EQ(parts, c.parts) << c.text.toStdString();
    }
}

TEST(UtilitariosTexto, FormataNumero15KeepsEverySignificantDigit)
{
    EXPECT_EQ(FormataNumero15("R$ 1.234"), "000000000001234");
    EXPECT_EQ(FormataNumero15("sem digito"), "000000000000000");
    EXPECT_EQ(FormataNumero15("000000000000000000012"), "000000000000012");
    EXPECT_EQ(FormataNumero15("12345678901234567890"), "12345678901234567890");
}

TEST(UtilitariosTexto, ConverteTextoNumeroOnlyWithDecimalComma)
{
    EXPECT_DOUBLE_EQ(ConverteTextoNumero("1.234,56", 0), 1234.56);
    EXPECT_DOUBLE_EQ(ConverteTextoNumero("12", 0), 12);
    EXPECT_DOUBLE_EQ(ConverteTextoNumero("", 7), 7);
    EXPECT_DOUBLE_EQ(ConverteTextoNumero("12a", -1), -1);

    FormatSettings& fs = DefaultFormatSettings();
    const FormatSettings saved = fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    EXPECT_DOUBLE_EQ(ConverteTextoNumero("1.234,56", 0), 0);
    EXPECT_DOUBLE_EQ(ConverteTextoNumero("5", 3), 3);
    fs = saved;
}

TEST(UtilitariosTexto, ArredondaValorTiesToEvenOnTheStoredDouble)
{
    struct Case { int decimals; double value, expected; };
    const Case cases[] = {
        {2, 2.675, 2.67},   // the nearest double to 2.675 lies below it
        {0, 2.5, 2}, {0, 3.5, 4}, {0, -2.5, -2},
        {1, 0.25, 0.2}, {1, 0.35, 0.3},  // 0.35 is stored below the tie
        {2, 10.0 / 3, 3.33}, {3, 1234.5678, 1234.568},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ArredondaValor(c.decimals, c.value), c.expected) << c.decimals << " " << c.value;
}

TEST(UtilitariosTexto, DecompoeDataHoraAndVariantPickers)
{
    TDataHoraDecomposta p;
    DecompoeDataHora(p, EncodeDate(2026, 12, 16) + EncodeTime(20, 15, 30, 250));
    EXPECT_EQ(std::vector<int>({p.Ano, p.Mes, p.Dia, p.Hora, p.Minuto, p.Segundo, p.Milissegundo}),
              std::vector<int>({2026, 12, 16, 20, 15, 30, 250}));

    Variant r;
    NvlVariant(Variant(), Variant(5), r);
    EXPECT_EQ(r, Variant(5));
    NvlVariant(Variant(QString()), Variant(5), r);   // empty text is not Null
    EXPECT_EQ(r, Variant(QString()));
    IfThenVariant(Variant("0"), Variant("sim"), Variant("nao"), r);
    EXPECT_EQ(r, Variant("nao"));
    IfThenVariant(Variant(true), Variant("sim"), Variant("nao"), r);
    EXPECT_EQ(r, Variant("sim"));
    IfThenVariant(Variant(), Variant("sim"), Variant("nao"), r);
    EXPECT_EQ(r, Variant("nao"));
}

TEST(UtilitariosTexto, Sha1AndBase64GiveThePublishedValues)
{
    struct Case { QString text, sha1, base64; };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", ""},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "YWJj"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "YWJjZGJjZGVjZGVmZGVmZ2VmZ2hmZ2hpZ2hpamhpamtpamtsamtsbWtsbW5sbW5vbW5vcG5vcHE="},
        {"f", "4a0a19218e082a343a1b17e5333409af9d98f0f5", "Zg=="},
        {"fo", "19082866d46a5a57bfeffe585d8362c149676c90", "Zm8="},
        {"foobar", "8843d7f92416211de9ebb963ff4ce28125932878", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        TSHA1Digest d{};
        QString hex, b64;
        CalculaSHA1(c.text, d);
        SHA1Hex(d, hex);
        CodificaBase64(c.text, b64);
        EXPECT_EQ(hex, c.sha1) << c.text.toStdString();
        EXPECT_EQ(b64, c.base64) << c.text.toStdString();
    }
    // Each character is one byte: é is the single byte E9, not its two UTF-8 bytes.
    QString b64;
    CodificaBase64(QString::fromUtf8("é"), b64);
    EXPECT_EQ(b64, "6Q==");
}

TEST(UtilitariosTexto, CodificaTextoRoundTripsWhateverTheSeed)
{
    test::ScopedEnv chave("KORVEL_CHAVE_CODIFICA_TEXTO", kChaveInstalacao);
    const struct { QString text, extra; } cases[] = {
        {"Chave|1|341|0057", ""},
        {"Ação Ü", "extra"},  // Latin-1 texts; a code of 255 or more does not survive mod 255
        {QString(120, 'z'), "k"},   // longer than the key: key positions wrap
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 40; ++i) {   // different seeds each time
            QString enc, dec;
            CodificaTexto("E", c.text, c.extra, enc);
            EXPECT_EQ(enc.size(), 2 + 2 * c.text.size());
            EXPECT_EQ(enc, enc.toUpper());
            CodificaTexto("D", enc, c.extra, dec);
            ASSERT_EQ(dec, c.text);
        }
    }
    QString wrong;
    QString enc;
    CodificaTexto("E", "segredo", "a", enc);
    CodificaTexto("D", enc, "b", wrong);
    EXPECT_NE(wrong, "segredo");
}

TEST(UtilitariosTexto, CodificaTextoKnownVectorsAndRefusals)
{
    // Worked by hand with the key "TydN...": seed 3C, 'C' (43): (3C+43) mod FF = 7F, xor 'T' (54) = 2B; ...
    test::ScopedEnv chave("KORVEL_CHAVE_CODIFICA_TEXTO", kChaveInstalacao);
    QString r;
    CodificaTexto("D", "3C2BEA28D07BAE8F", "", r);
    EXPECT_EQ(r, "Chave|1");
    CodificaTexto("D", "FF395868AE", "xy", r);
    EXPECT_EQ(r, "Ação");

    CodificaTexto("e", "abc", "", r);  // the action is compared exactly
    EXPECT_EQ(r, "");
    CodificaTexto("X", "abc", "", r);
    EXPECT_EQ(r, "");
    EXPECT_THROW(CodificaTexto("D", "", "", r), EConvertError);
    EXPECT_THROW(CodificaTexto("D", "3C", "", r), EConvertError);
    EXPECT_THROW(CodificaTexto("D", "3CZZ", "", r), EConvertError);
}

TEST(UtilitariosTexto, CodificaTextoKeyComesFromTheSettingAndIsNeverBuiltIn)
{
    QString enc, dec;
    {
        // Neither the environment nor korvel.ini gives it: an error that names the setting, no key of its own.
        test::ScopedEnv semChave("KORVEL_CHAVE_CODIFICA_TEXTO", nullptr);
        try {
            CodificaTexto("E", "Chave|1", "", enc);
            ADD_FAILURE() << "scrambled with a key nobody set";
        } catch (const Exception& e) {
            EXPECT_TRUE(QString(e.what()).contains("CHAVE_CODIFICA_TEXTO")) << e.what();
            EXPECT_TRUE(QString(e.what()).contains("korvel.ini")) << e.what();
        }
    }
    {
        // From korvel.ini beside the program, as the installation documents it.
        test::InstallationFile ini(QByteArray("[installation]\nCHAVE_CODIFICA_TEXTO=") + kChaveInstalacao + "\n",
                                   {"KORVEL_CHAVE_CODIFICA_TEXTO"});
        EXPECT_EQ(ChaveCodificaTexto(), kChaveInstalacao);
        CodificaTexto("D", "3C2BEA28D07BAE8F", "", dec);
        EXPECT_EQ(dec, "Chave|1");
        // The environment, when set, comes first.
        test::ScopedEnv outra("KORVEL_CHAVE_CODIFICA_TEXTO", "outra-chave");
        EXPECT_EQ(ChaveCodificaTexto(), "outra-chave");
        CodificaTexto("E", "Chave|1", "", enc);
        CodificaTexto("D", enc, "", dec);
        EXPECT_EQ(dec, "Chave|1");
        CodificaTexto("D", "3C2BEA28D07BAE8F", "", dec);   // written under the other key
        EXPECT_NE(dec, "Chave|1");
    }
}

TEST(UtilitariosTexto, StrToIntRaisesTheConversionError)
{
    EXPECT_EQ(StrToInt("042"), 42);
    EXPECT_EQ(StrToInt("-7"), -7);
    for (const char* bad : {"", "1a", " 1", "1 ", "x"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}
