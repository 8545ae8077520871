// Check digits, bar-code and typed-line validation and the access-key check. The bar code and typed
// line below were worked out from the rules: bank 341, currency 9, factor 1000, amount 123.45.
#include "framework/text/U_Digitos_Verificadores.h"

#include "tests/support/qstring_print.h"

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::U_Digitos_Verificadores;

namespace {
const QString kCodigo = "34194100000000123455260181590830166131860913";
const QString kLinha = "34195260118159083016261318609130410000000012345";
}

TEST(DigitosVerificadores, CalculaDigitoVerificadorTable)
{
    struct Case { QString digits; int modulus, expected; };
    const Case cases[] = {
        {"0", 11, 0}, {"1", 10, 8},
        {"12345", 10, 5},        // products 10,4,6,2,2 -> digits add to 15
        {"1-2.3 4/5", 10, 5},    // non-digits skipped without advancing the weight
        {"", 10, 0}, {"000", 11, 0},
        {"5", 11, 1},            // 10 mod 11 = 10 -> 11 - 10
        {"6", 11, 0},            // 12 mod 11 = 1 -> 0
        {"19", 11, 11 - (9 * 2 + 1 * 3) % 11},
        {"123456789", 11, 7},    // 9*2+8*3+...+2*9, then weight 2 again on 1: 202, r 4
        {"12345", 7, 0},         // any other modulus
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculaDigitoVerificador(c.digits, c.modulus), c.expected) << c.digits.toStdString();
}

TEST(DigitosVerificadores, Modulo11RawAndNotRaw)
{
    struct Case { QString digits; int h; bool raw; QString expected; };
    const Case cases[] = {
        {"5", 9, true, "10"},     // raw gives the remainder itself, two characters
        {"5", 9, false, "1"},
        {"001", 9, false, "9"}, {"001", 9, true, "2"},
        {"6", 9, false, "0"},
        {"11111111", 4, true, QString::number((2 + 3 + 4 + 2 + 3 + 4 + 2 + 3) % 11)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculaModulo11(c.digits, c.h, c.raw), c.expected) << c.digits.toStdString();
    EXPECT_THROW(CalculaModulo11("12a", 9, false), EConvertError);
}

TEST(DigitosVerificadores, Modulo11Peso7)
{
    struct Case { QString number, digit; };
    const Case cases[] = {
        {"1234567", "4"},  // 2+14+18+20+20+18+14 = 106, r 7
        {"1", "9"},        // zero-filled: 1 * 2, r 2
        {"5", "1"},        // 10, r 10
        {"6", "0"},        // 12, r 1
        {"0", "0"},
    };
    for (const auto& c : cases) {
        QString d;
        CalculaDVModulo11Peso7(c.number, d);
        EXPECT_EQ(d, c.digit) << c.number.toStdString();
    }
}

TEST(DigitosVerificadores, BarCodeGeneralDigit)
{
    EXPECT_TRUE(ValidaDVCodigoBarras(kCodigo));
    QString wrong = kCodigo;
    wrong[4] = '5';
    EXPECT_FALSE(ValidaDVCodigoBarras(wrong));
    QString swapped = kCodigo;       // a changed digit elsewhere is caught too
    swapped[43] = '4';
    EXPECT_FALSE(ValidaDVCodigoBarras(swapped));
    // Positions past the end count as 0: 43 zeros give r 0, digit 1.
    EXPECT_TRUE(ValidaDVCodigoBarras("00001"));
    EXPECT_FALSE(ValidaDVCodigoBarras(""));
    EXPECT_THROW(ValidaDVCodigoBarras("3419A100000000123455260181590830166131860913"), EConvertError);
}

TEST(DigitosVerificadores, TypedLineChecksOnlyTheThreeFieldDigits)
{
    EXPECT_TRUE(ValidaLinhaDigitavel(kLinha));
    for (int pos : {10, 21, 32}) {
        QString wrong = kLinha;
        wrong[pos - 1] = QChar('0' + (wrong[pos - 1].unicode() - '0' + 1) % 10);
        EXPECT_FALSE(ValidaLinhaDigitavel(wrong)) << pos;
    }
    QString general = kLinha;        // position 33 and the rest are not checked
    general[32] = '0';
    general[46] = '9';
    EXPECT_TRUE(ValidaLinhaDigitavel(general));
    EXPECT_TRUE(ValidaLinhaDigitavel(""));   // all zero: every field digit 0
    EXPECT_THROW(ValidaLinhaDigitavel("34191.09008"), EConvertError);
}

TEST(DigitosVerificadores, AccessKeyAgainstTypedData)
{
    // 35 state, 2611 year and month, CNPJ 12345678000195, model 55, series 001, number 4321, DV 2.
    const QString key = "35261112345678000195550010000043211123456782";
    const QString keyCpf = "35261100012345678909550010000043211123456785";
    const QString key890 = "35261112345678000195558900000043211123456781";
    const TDateTime nov2026 = EncodeDate(2026, 11, 5);
    const QString head = "Divergencia entre Chave de Acesso e Informação Digitada na Nota: \n";
    const QString tail = "Por Favor Corrija a Informação e Tente Novamente!";
    QString m;

    struct Case {
        QString key; int uf; QString cnpj, cnpj2; int numero, serie, modelo; TDateTime date; QString expected;
    };
    const Case cases[] = {
        {key, 35, "12345678000195", "", 4321, 1, 55, nov2026, ""},
        {key.left(43), 99, "x", "", 0, 0, 0, 0, "Chave de Acesso deve possuir 44 dígitos\n"},
        {key.left(43) + "3", 35, "12345678000195", "", 4321, 1, 55, nov2026, "Chave de Acesso Inválida!\n"},
        // No issuer tax number: no field checks at all.
        {key, 41, "", "", 1, 2, 57, EncodeDate(2020, 1, 1), ""},
        {key, 41, "12345678000195", "", 4322, 2, 57, EncodeDate(2025, 10, 1),
         head + "   Estado inválido\n   Mês Inválido\n   Ano Inválido\n   Modelo inválido\n"
                "   Série inválida\n   Número inválido\n" + tail},
        // The tax number fails only when the alternative is given and differs too.
        {key, 35, "99999999000199", "", 4321, 1, 55, nov2026, ""},
        {key, 35, "99999999000199", "12345678000195", 4321, 1, 55, nov2026, ""},
        {key, 35, "99999999000199", "88888888000188", 4321, 1, 55, nov2026, head + "   CNPJ/CPF inválido\n" + tail},
        // A CPF is zero-filled to 14 before comparing.
        {keyCpf, 35, "12345678909", "88888888000188", 4321, 1, 55, nov2026, ""},
        // Series 890 to 899 (tax-authority issue) never fails on the tax number.
        {key890, 35, "99999999000199", "88888888000188", 4321, 890, 55, nov2026, ""},
    };
    for (const auto& c : cases) {
        m = "old";
        EXPECT_EQ(ValidaChaveAcesso(c.key, c.uf, c.cnpj, c.cnpj2, c.numero, c.serie, c.modelo, c.date, m), c.expected);
        EXPECT_EQ(m, c.expected);
    }
    const QString letters = "352611123A5678000195550010000043211123456782";
    EXPECT_THROW(ValidaChaveAcesso(letters, 35, "1", "", 1, 1, 55, nov2026, m), EConvertError);
}
