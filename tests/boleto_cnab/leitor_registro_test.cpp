// A return's fields as the readers take them: from the file's own bytes where the line reads as
// Latin-1, from its decoded text otherwise, with the same values and the same refusals either way.
#include "cnab_test_support.h"

#include "boleto/cnab/beCnabRegistro.h"
#include "framework/text/U_Utilitarios_Texto.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace boleto_cnab_leitor_registro_test {

using namespace cnabtest;

namespace {

class LeitorRegistro : public CnabTest {};

// What the reader answers for one field: the value, or the message it refused it with.
template <class Ler>
QString Lido(const beCnab::TLeitor& r, Ler ler)
{
    try {
        return ler(r);
    } catch (const Exception& e) {
        return QStringLiteral("erro: ") + e.Message();
    }
}

TEST_F(LeitorRegistro, FieldsReadTheSameFromTheFilesBytesAsFromTheirText)
{
    using beCnab::TLeitor;
    const auto valor = [](int de, int ate, bool aparar = false) {
        return [=](const TLeitor& r) { return QString::number(r.Valor(de, ate, aparar), 'f', 2); };
    };
    const auto inteiro = [](int de, int ate, bool aparar = false) {
        return [=](const TLeitor& r) { return QString::number(r.Inteiro(de, ate, aparar)); };
    };
    const auto data = [](int de, int ate) {
        return [=](const TLeitor& r) { return QString::number(r.Data(de, ate), 'f', 0); };
    };
    const auto texto = [](int de, int ate) { return [=](const TLeitor& r) { return r.Texto(de, ate); }; };
    const auto aparado = [](int de, int ate) { return [=](const TLeitor& r) { return r.Aparado(de, ate); }; };
    const QString naoValor = "erro: Registro 7, posições 1 a 13: \"%1\" não é um valor válido";
    const QString dia = QString::number(EncodeDate(2025, 3, 17), 'f', 0);
    struct Caso {
        const char* caso;
        QByteArray linha;
        std::function<QString(const TLeitor&)> ler;
        QString esperado;
    };
    const Caso casos[] = {
        {"thirteen digits of cents", "0000000123456", valor(1, 13), "1234.56"},
        {"fifteen digits of cents", "123456789012345", valor(1, 15), "1234567890123.45"},
        {"a letter among the digits", "00000001234X6", valor(1, 13), naoValor.arg("00000001234X6")},
        {"the character before zero", "0000000/23456", valor(1, 13), naoValor.arg("0000000/23456")},
        {"the character after nine", "000:000123456", valor(1, 13), naoValor.arg("000:000123456")},
        {"a blank in the last place", "000000012345 ", valor(1, 13), naoValor.arg("000000012345 ")},
        {"a sign", "-000000123456", valor(1, 13), naoValor.arg("-000000123456")},
        {"a byte above 0x7F", "0000000\xB3" "23456", valor(1, 13), naoValor.arg(QString::fromUtf8("0000000³23456"))},
        {"the largest amount there is", "9223372036854775807", valor(1, 19),
         QString::number(double(9223372036854775807LL) / 100.0, 'f', 2)},
        {"one cent more than fits", "9223372036854775808", valor(1, 19),
         "erro: Registro 7, posições 1 a 19: \"9223372036854775808\" não é um valor válido"},
        {"a field past the line's end", "0012", valor(5, 17),
         "erro: Registro 7, posições 5 a 17: \"\" não é um valor válido"},
        {"blanks trimmed when asked", "   1050  ", valor(1, 9, true), "10.50"},
        {"blanks kept otherwise", "   1050", inteiro(1, 7), "erro: Registro 7, posições 1 a 7: \"   1050\" não é um número válido"},
        {"a number beyond an int", "2147483648", inteiro(1, 10),
         "erro: Registro 7, posições 1 a 10: \"2147483648\" não é um número válido"},
        {"the largest int", "2147483647", inteiro(1, 10), "2147483647"},
        {"a date of six digits", "170325", data(1, 6), dia},
        {"a date of eight digits", "17032025", data(1, 8), dia},
        {"a year after 69 in the last century", "010170", data(1, 6), QString::number(EncodeDate(1970, 1, 1), 'f', 0)},
        {"a year up to 69 in this one", "311269", data(1, 6), QString::number(EncodeDate(2069, 12, 31), 'f', 0)},
        {"zeros are no date", "00000000", data(1, 8), "0"},
        {"blanks are no date", "      ", data(1, 6), "0"},
        {"a day the month has not", "310225", data(1, 6), "erro: Registro 7, posições 1 a 6: \"310225\" não é uma data válida"},
        {"separators", "17/03/25", data(1, 8), "erro: Registro 7, posições 1 a 8: \"17/03/25\" não é uma data válida"},
        {"a date cut by the line's end", "1703202", data(1, 8), "erro: Registro 7, posições 1 a 8: \"1703202\" não é uma data válida"},
        {"text as it stands, Latin-1 included", "  S\xC3O PAULO ", texto(1, 12), QString::fromUtf8("  SÃO PAULO ")},
        {"text trimmed", "  S\xC3O PAULO ", aparado(1, 12), QString::fromUtf8("SÃO PAULO")},
        {"text past the line's end", "ABC", texto(2, 9), "BC"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString decodificada = QString::fromLatin1(c.linha);
        EXPECT_EQ(Lido(TLeitor(QLatin1StringView(c.linha), 7), c.ler), c.esperado);
        EXPECT_EQ(Lido(TLeitor(decodificada, 7), c.ler), c.esperado);
    }
}

// Every digit place of a field is checked, whichever step of the reading it falls in.
TEST_F(LeitorRegistro, ANonDigitInAnyPlaceOfAFieldIsRefused)
{
    for (int largura = 1; largura <= 19; ++largura)
        for (int lugar = 0; lugar < largura; ++lugar)
            for (const char intruso : {'/', ':', ' ', 'A', '\x80'}) {
                QByteArray linha(largura, '1');
                linha[lugar] = intruso;
                SCOPED_TRACE(linha.toStdString());
                EXPECT_THROW(beCnab::TLeitor(QLatin1StringView(linha), 1).Valor(1, largura), EConvertError);
                const QString texto = QString::fromLatin1(linha);
                EXPECT_THROW(beCnab::TLeitor(texto, 1).Valor(1, largura), EConvertError);
            }
    EXPECT_DOUBLE_EQ(beCnab::TLeitor(QLatin1StringView("1111111111111111111"), 1).Valor(1, 19), 11111111111111111.11);
}

// A fixture file's lines as bytes, each changed by the given bytes at a 1-based column.
QByteArray ComBytes(const QString& fixture, std::initializer_list<std::tuple<int, int, QByteArray>> trocas)
{
    QList<QByteArray> linhas = Bytes(test::fixturePath("cnab/" + fixture)).split('\n');
    for (const auto& [linha, coluna, bytes] : trocas)
        linhas[linha].replace(coluna - 1, bytes.size(), bytes);
    return linhas.join('\n');
}

// Lines holding bytes that the ANSI code page reads otherwise than Latin-1 are decoded whole, lines
// of Latin-1 are read in place: the titles are the same as those of the same return decoded first.
TEST_F(LeitorRegistro, AnAnsiReturnReadsAsTheSameReturnDecoded)
{
    // 0x80, 0x8A and 0x93 are the euro, S with caron and a left quote; 0xC3 is A with tilde either way.
    const QByteArray nome400 = "JO\xC3O \x80\x8A\x93X SILVA";
    const QByteArray nome240 = "A\xC7OUGUE \x80 CENTRAL LTDA";
    const struct {
        const char* caso;
        QByteArray ansi;
        int titulo;
        QString nome;
    } casos[] = {
        {"CNAB 400", ComBytes("retorno_341.ret", {{1, 325, nome400}, {2, 200, "\x9C"}}), 0,
         QString::fromUtf8("JOÃO €Š“X SILVA")},
        // A T segment decoded, then its U segment decoded too while the T is held.
        {"CNAB 240", ComBytes("retorno_104_240.ret", {{2, 149, nome240}, {3, 200, "\x9C"}}), 0,
         QString::fromUtf8("AÇOUGUE € CENTRAL LTDA")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto ler = [&](const QByteArray& conteudo, TbeCobranca& cob) {
            cob.NomeArquivo = Arquivo("retorno.ret");
            QFile f(cob.NomeArquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(conteudo);
            f.close();
            ASSERT_TRUE(cob.LerRetorno());
        };
        TbeCobranca ansi, utf8;
        ler(c.ansi, ansi);
        ler("\xEF\xBB\xBF" + U_Cobranca::LerLinhas(c.ansi).join("\r\n").toUtf8() + "\r\n", utf8);
        ASSERT_EQ(ansi.Titulos().Count(), 3);
        ASSERT_EQ(utf8.Titulos().Count(), 3);
        EXPECT_EQ(ansi.Titulos().GetItem(c.titulo)->Sacado.Nome.trimmed(), c.nome);
        EXPECT_FALSE(ansi.GerarRelatorio().isEmpty());
        for (int i = 0; i < 3; ++i) {
            const TbeTitulo& a = *ansi.Titulos().GetItem(i);
            const TbeTitulo& u = *utf8.Titulos().GetItem(i);
            EXPECT_EQ(a.Sacado.Nome, u.Sacado.Nome) << i;
            EXPECT_EQ(a.SeuNumero, u.SeuNumero) << i;
            EXPECT_EQ(a.NossoNumero, u.NossoNumero) << i;
            EXPECT_EQ(a.Carteira, u.Carteira) << i;
            EXPECT_EQ(a.MotivoRejeicaoComando, u.MotivoRejeicaoComando) << i;
            EXPECT_EQ(a.TipoOcorrencia, u.TipoOcorrencia) << i;
            EXPECT_EQ(a.ValorDocumento, u.ValorDocumento) << i;
            EXPECT_EQ(a.ValorMoraJuros, u.ValorMoraJuros) << i;
            EXPECT_EQ(a.DataCredito, u.DataCredito) << i;
            EXPECT_EQ(a.Cedente->NumeroCPFCGC, u.Cedente->NumeroCPFCGC) << i;
            // A return's titles carry no remittance fields, and reporting them makes none.
            EXPECT_FALSE(a.Remessa.Tem()) << i;
        }
    }
}

// A date read again only when its characters change gives each title its own date, and a bad date
// after good ones is still refused.
TEST_F(LeitorRegistro, RepeatedDatesGiveEachTitleItsOwn)
{
    const struct {
        const char* caso;
        QStringList credito;   // the three titles' credit dates
        QList<TDateTime> esperado;
        QString erro;
    } casos[] = {
        {"the same date twice, then another", {"170325", "170325", "180325"},
         {EncodeDate(2025, 3, 17), EncodeDate(2025, 3, 17), EncodeDate(2025, 3, 18)}, ""},
        {"a date, none, the same date", {"170325", "000000", "170325"},
         {EncodeDate(2025, 3, 17), 0, EncodeDate(2025, 3, 17)}, ""},
        {"a bad date after good ones", {"170325", "170325", "310225"}, {},
         "Registro 5, posições 296 a 301: \"310225\" não é uma data válida"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QStringList linhas = Fixture("retorno_341.ret");
        linhas[1] = Trocar(linhas[1], 296, c.credito[0]);
        linhas[2] = Trocar(linhas[2], 296, c.credito[1]);
        linhas[4] = Trocar(linhas[4], 296, c.credito[2]);
        TbeCobranca cob;
        if (!c.erro.isEmpty()) {
            EXPECT_EQ(Mensagem([&] { LerDoArquivo(cob, linhas); }), c.erro);
            continue;
        }
        ASSERT_TRUE(LerDoArquivo(cob, linhas));
        ASSERT_EQ(cob.Titulos().Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cob.Titulos().GetItem(i)->DataCredito, c.esperado[i]) << i;
    }

    // CNAB 240: the due date of the T segment and the credit date of the U.
    QStringList linhas = Fixture("retorno_104_240.ret");
    linhas[4] = Trocar(linhas[4], 74, "10042025");   // the first title's due date again
    linhas[7] = Trocar(linhas[7], 146, "17032025");  // the second title's credit date again
    TbeCobranca cob;
    ASSERT_TRUE(LerDoArquivo(cob, linhas));
    ASSERT_EQ(cob.Titulos().Count(), 3);
    EXPECT_EQ(cob.Titulos().GetItem(1)->DataVencimento, EncodeDate(2025, 4, 10));
    EXPECT_EQ(cob.Titulos().GetItem(2)->DataVencimento, EncodeDate(2025, 4, 30));
    EXPECT_EQ(cob.Titulos().GetItem(0)->DataCredito, 0);
    EXPECT_EQ(cob.Titulos().GetItem(1)->DataCredito, EncodeDate(2025, 3, 17));
    EXPECT_EQ(cob.Titulos().GetItem(2)->DataCredito, EncodeDate(2025, 3, 17));
}

TEST_F(LeitorRegistro, ARefusedFieldIsNamedAsTheAnsiCodePageReadsIt)
{
    TbeCobranca cob;
    cob.NomeArquivo = Arquivo("retorno.ret");
    QFile f(cob.NomeArquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ComBytes("retorno_341.ret", {{1, 153, "0000000\x80" "23456"}}));
    f.close();
    EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
              QString::fromUtf8("Registro 2, posições 153 a 165: \"0000000€23456\" não é um valor válido"));
}

} // namespace

// An amount a Currency cannot hold (past about 9.2e14) or no number at all is refused with the
// field named, never converted into a garbage number in the remittance.
TEST(RegistroRemessa, AnAmountPastACurrencysRangeIsRefusedNotWritten)
{
    const double casos[] = {9.3e14, -9.3e14, 1e300, std::nan(""), std::numeric_limits<double>::infinity()};
    for (double valor : casos) {
        SCOPED_TRACE(valor);
        beCnab::TRegistro r(400, 2);
        try {
            r.Valor(127, 139, QStringLiteral("Valor do título"), valor);
            ADD_FAILURE() << "written: " << r.Texto().toStdString();
        } catch (const korvel::Exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("O valor Valor do título (")))
                << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("fora do intervalo de um valor monetário"))) << e.what();
        }
    }
    // The largest a Currency holds still goes in whole, to the cent.
    beCnab::TRegistro r(400, 2);
    r.Valor(1, 17, QStringLiteral("Valor do título"), 922337203685.47).Alfa(18, 400, QString());
    EXPECT_EQ(r.Texto().left(17), QStringLiteral("00092233720368547"));
}

} // namespace boleto_cnab_leitor_registro_test
