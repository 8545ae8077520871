// CNAB 400 files of banks 341, 653 and 104: remittances read back by position, and hand-written
// returns read into titles.
#include "cnab_test_support.h"

#include "boleto/cnab/beCnab400.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace boleto_cnab_cnab400_test {

using namespace cnabtest;

namespace {

// Checks CNAB 400 files in both directions through TbeCobranca. The remittance tests fill a cob
// with Preencher, change some titles, call GerarRemessa and compare slices of the file read back
// with Registros. The return tests take fixture lines, often patched with Trocar, and check the
// titles that LerRetorno builds, through a cob or a bank class found by name. A Campo holds one
// expected slice: first and last position, counted from 1 and both included, and its exact text,
// whose length must be ate - de + 1.
struct Campo {
    int de, ate;
    QString esperado;
};

// Uses EXPECT rather than ASSERT, so one run reports every wrong field of a record. A failure is
// reported at the line inside this loop, which is the same for all callers; the positions added to
// the message are what identify the field.
void ConferirCampos(const QString& registro, const std::vector<Campo>& campos)
{
    for (const Campo& c : campos)
        EXPECT_EQ(Pos(registro, c.de, c.ate), c.esperado) << "positions " << c.de << "-" << c.ate;
}

// Fillers for the expected texts: Z for numeric fields, B for text. The count must equal the
// field's width, as in {71, 83, Z(13)}, because 83 - 71 + 1 = 13.
QString Z(int n) { return QString(n, '0'); }
QString B(int n) { return QString(n, ' '); }

// Adds nothing to CnabTest; it only gives these tests a suite name of their own.
class Cnab400 : public CnabTest {};

// The first title stays as Preencher made it and shows the empty form of the optional fields; the
// second sets them. The lists for the header, the first title and the trailer run from 1 to 400
// without a gap, so a field that moves or overflows breaks at least one slice.
TEST_F(Cnab400, Bank341RemittanceReadsBackByPosition)
{
    TbeCobranca cob;
    Preencher(cob, "341", 2);
    // Each amount set here is different, so two exchanged fields would show. They are written in
    // cents with 13 digits: 0.5 becomes 0000000000050, 0.38 ends in 038 and 7.25 ends in 725.
    TbeTitulo& segundo = *cob.Titulos().GetItem(1);
    segundo.TipoOcorrencia = toRemessaDispensarJuros;
    segundo.EspecieDocumento = edNotaDebito;
    segundo.ValorMoraJuros = 0.5;
    segundo.Remessa->DataDesconto = EncodeDate(2025, 3, 8);
    segundo.ValorDesconto = 10;
    segundo.ValorIOF = 0.38;
    segundo.ValorAbatimento = 7.25;
    segundo.Sacado.TipoInscricao = tiOutro;
    // A one-letter state shows how a short value fills positions 350 and 351: it is expected as "
    // S", aligned right, unlike the names and addresses, which are filled with blanks on the
    // right.
    segundo.Sacado.Endereco->Estado = "S";

    ASSERT_TRUE(cob.GerarRemessa());
    const QStringList r = Registros(cob.NomeArquivo);
    // Header, two titles and trailer. This is an ASSERT because the lines below index r up to 3.
    ASSERT_EQ(r.size(), 4);
    for (const QString& registro : r)
        EXPECT_EQ(registro.size(), 400);

    ConferirCampos(r[0], {{1, 11, "01REMESSA01"}, {12, 26, "COBRANCA       "}, {27, 30, "0057"}, {31, 32, "00"},
                          {33, 37, "12345"}, {38, 38, "8"}, {39, 46, B(8)},
                          {47, 76, "FRIGORIFICO BOA CARNE LTDA    "}, {77, 79, "341"}, {80, 94, "BANCO ITAU S.A."},
                          {95, 100, "140325"}, {101, 394, B(294)}, {395, 400, "000001"}});
    // Numbers are filled with zeros on the left and texts with blanks on the right, in capitals.
    // The value 1234.56 is expected as 0000000123456, and an eleven-digit tax number gets three
    // zeros to reach 14 positions.
    ConferirCampos(r[1], {{1, 1, "1"}, {2, 3, "02"}, {4, 17, "12345678000190"}, {18, 21, "0057"}, {22, 23, "00"},
                          {24, 28, "12345"}, {29, 29, "8"}, {30, 37, B(8)}, {38, 62, "NF1000" + B(19)},
                          {63, 70, "00002000"}, {71, 83, Z(13)}, {84, 86, "109"}, {87, 107, B(21)},
                          {108, 108, "I"}, {109, 110, "01"}, {111, 120, "DOC0      "}, {121, 126, "100325"},
                          {127, 139, "0000000123456"}, {140, 142, "341"}, {143, 147, Z(5)}, {148, 149, "01"},
                          {150, 150, "N"}, {151, 156, "010325"}, {157, 160, B(4)}, {161, 173, Z(13)},
                          {174, 179, "000000"}, {180, 192, Z(13)}, {193, 205, Z(13)}, {206, 218, Z(13)},
                          {219, 220, "01"}, {221, 234, "00012345678909"},
                          {235, 264, "JOSE DA CONCEICAO 0           "}, {265, 274, B(10)},
                          {275, 314, "RUA DAS FLORES 120 SALA 3" + B(15)}, {315, 326, "CENTRO      "},
                          {327, 334, "88015000"}, {335, 349, "FLORIANOPOLIS  "}, {350, 351, "SC"},
                          {352, 394, B(43)}, {395, 400, "000002"}});
    // Only some fields are compared here, chiefly those that differ from the first title. The
    // sequence number in 395 to 400 goes on from the header's 000001, so the second title is
    // record 3.
    ConferirCampos(r[2], {{38, 62, "NF1001" + B(19)}, {63, 70, "00002001"}, {109, 110, "47"},
                          {111, 120, "DOC1      "}, {121, 126, "110325"}, {127, 139, "0000000123556"},
                          {148, 149, "13"}, {150, 150, "A"}, {161, 173, "0000000000050"}, {174, 179, "080325"},
                          {180, 192, "0000000001000"}, {193, 205, "0000000000038"}, {206, 218, "0000000000725"},
                          {219, 220, "03"}, {235, 264, "JOSE DA CONCEICAO 1           "}, {350, 351, " S"},
                          {395, 400, "000003"}});
    ConferirCampos(r[3], {{1, 1, "9"}, {2, 394, B(393)}, {395, 400, "000004"}});
}

// The bank's name has 15 positions, 80 to 94, after the code in 77 to 79. "BANCO INDUSVAL" has 14
// letters and blanks, so the fifteenth character is the blank that follows it in the full name.
TEST_F(Cnab400, Bank653HeaderCarriesTheFirstFifteenCharactersOfItsName)
{
    TbeCobranca cob;
    Preencher(cob, "653", 1);
    ASSERT_TRUE(cob.GerarRemessa());
    const QStringList r = Registros(cob.NomeArquivo);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(Pos(r[0], 77, 94), "653BANCO INDUSVAL ");
    EXPECT_EQ(Pos(r[1], 140, 142), "653");
    EXPECT_EQ(Pos(r[2], 395, 400), "000003");
}

TEST_F(Cnab400, OccurrenceCodesOfBanks341And653)
{
    const struct { TTipoOcorrencia tipo; const char* codigo; } casos[] = {
        {toRemessaRegistrar, "01"}, {toRemessaBaixar, "02"}, {toRemessaConcederAbatimento, "04"},
        {toRemessaCancelarAbatimento, "05"}, {toRemessaAlterarVencimento, "06"},
        {toRemessaAlterarNumeroControle, "08"}, {toRemessaProtestar, "09"},
        {toRemessaCancelarInstrucaoProtesto, "18"}, {toRemessaDispensarJuros, "47"},
    };
    TbeCobranca cob;
    Preencher(cob, "341", 1);
    // The same cob and file name serve all the cases, so each GerarRemessa has to replace the
    // file. Were records appended instead, index 1 would still be the title of the first case.
    for (const auto& c : casos) {
        cob.Titulos().GetItem(0)->TipoOcorrencia = c.tipo;
        ASSERT_TRUE(cob.GerarRemessa());
        EXPECT_EQ(Pos(Registros(cob.NomeArquivo)[1], 109, 110), c.codigo);
    }
}

// A refused remittance must leave no file, even when the fault is in the last title. The messages
// are compared whole, since they tell the user which value, record and positions to correct.
TEST_F(Cnab400, RemittanceRefusalsWriteNoFile)
{
    // Each case gives a label for the trace, a change that spoils one title, and the message
    // expected. The last amount is just past the limit: 100000000000.00 is 14 digits in cents, for
    // a field of 13.
    const struct {
        const char* caso;
        std::function<void(TbeTitulo&)> mudar;
        QString mensagem;
    } casos[] = {
        {"a title of another bank", [](TbeTitulo& t) { t.Cedente->ContaBancaria->Banco.SetCodigo("237"); },
         "Titulo não pertence ao banco 341 - Banco Itaú S.A."},
        {"an occurrence outside the table", [](TbeTitulo& t) { t.TipoOcorrencia = toRemessaConcederDesconto; },
         "Ocorrência inválida em remessa - Nosso número: 2001 / Seu número: NF1001"},
        // Cutting the number on the left would register another title.
        {"an our-number longer than its field", [](TbeTitulo& t) { t.NossoNumero = "1234567890"; },
         "O campo NossoNumero (\"1234567890\") tem mais de 8 posições e não cabe no registro 3 do arquivo remessa "
         "(posições 63 a 70)"},
        {"a punctuated tax number", [](TbeTitulo& t) { t.Sacado.NumeroCPFCGC = "12.345.678/0001-90"; },
         "O campo Sacado->NumeroCPFCGC (\"12.345.678/0001-90\") tem mais de 14 posições e não cabe no registro 3 "
         "do arquivo remessa (posições 221 a 234)"},
        {"a negative amount", [](TbeTitulo& t) { t.ValorAbatimento = -1; },
         "O valor ValorAbatimento (-1.00) é negativo e não pode ser gravado no registro 3 do arquivo remessa "
         "(posições 206 a 218)"},
        {"an amount of more than 13 digits", [](TbeTitulo& t) { t.ValorDocumento = 100000000000.0; },
         "O valor ValorDocumento (100000000000.00) tem mais de 13 dígitos e não cabe no registro 3 do arquivo "
         "remessa (posições 127 a 139)"},
    };
    // Numbers the files from remessa1.rem on, so that a file left by one case cannot be taken for
    // the output of another when its absence is checked.
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TbeCobranca cob;
        Preencher(cob, "341", 2, QString("remessa%1.rem").arg(++n));
        // The second title is the one spoiled, which is why the messages speak of record 3: the
        // header is record 1 and the good title record 2. It also shows that a valid title before
        // the bad one does not leave a partial file.
        c.mudar(*cob.Titulos().GetItem(1));
        EXPECT_EQ(Mensagem([&] { cob.GerarRemessa(); }), c.mensagem);
        EXPECT_FALSE(QFileInfo::exists(cob.NomeArquivo));
    }
}

// The counterpart of the refusals: a number may lose only leading zeros, while a text that is too
// long is cut without an error.
TEST_F(Cnab400, FieldsThatFitAreWrittenAndTextIsCutOnTheRight)
{
    TbeCobranca cob;
    Preencher(cob, "341", 1);
    TbeTitulo& t = *cob.Titulos().GetItem(0);
    // Thirteen characters for a field of 8. Without the five zeros on the left, exactly 8 digits
    // remain, so the number is accepted, where the ten significant digits of the refusal test are
    // not.
    t.NossoNumero = "0000012345678";   // leading zeros are not significant
    t.Sacado.Endereco->Rua = "Avenida Governador Irineu Bornhausen";
    // Street, blank and number make 41 characters for the 40 positions of 275 to 314, so the last
    // digit is lost and 3500 is expected as 350.
    t.Sacado.Endereco->Numero = "3500";
    t.DataVencimento = 0;
    t.Remessa->DataDocumento = 0;
    cob.DataArquivo = 0;
    ASSERT_TRUE(cob.GerarRemessa());
    const QStringList r = Registros(cob.NomeArquivo);
    EXPECT_EQ(Pos(r[1], 63, 70), "12345678");
    EXPECT_EQ(Pos(r[1], 275, 314), "AVENIDA GOVERNADOR IRINEU BORNHAUSEN 350");
    // An unset date is no date for the bank: zeros, not 30/12/1899.
    EXPECT_EQ(Pos(r[0], 95, 100), "000000");
    EXPECT_EQ(Pos(r[1], 121, 126), "000000");
    EXPECT_EQ(Pos(r[1], 151, 156), "000000");
}

TEST_F(Cnab400, AmountsAreWholeCentsWithHalvesToEven)
{
    const struct { double valor; const char* esperado; } casos[] = {
        {1234.56, "0000000123456"}, {0.125, "0000000000012"}, {0.135, "0000000000014"},
        {0.0049, "0000000000000"}, {99999999999.99, "9999999999999"}, {0, "0000000000000"},
    };
    TbeCobranca cob;
    Preencher(cob, "341", 1);
    for (const auto& c : casos) {
        cob.Titulos().GetItem(0)->ValorDocumento = c.valor;
        ASSERT_TRUE(cob.GerarRemessa());
        EXPECT_EQ(Pos(Registros(cob.NomeArquivo)[1], 127, 139), c.esperado) << c.valor;
    }
}

// Bank 104 places its fields differently from bank 341: the account takes 11 positions, the
// our-number 10 plus a digit, and the payer's name 40. Positions 111 to 120 repeat the title's NF
// number, where bank 341 has the DOC one.
TEST_F(Cnab400, Bank104RemittanceReadsBackByPosition)
{
    TbeCobranca cob;
    Preencher(cob, "104", 2);
    cob.LayoutArquivo = laCNAB400;
    TbeTitulo& primeiro = *cob.Titulos().GetItem(0);
    // The two lines of 16 and 12 characters are expected in one field, with two blanks between
    // them, which fills its 30 positions (77 to 106) exactly.
    primeiro.Remessa->Instrucoes = QStringList{"Nao receber apos", "o vencimento"};
    primeiro.TipoOcorrencia = toRemessaBaixar;   // not consulted: always 01
    // Set so that the zeros expected in 161 to 218 mean something: this layout does not write the
    // interest there, even when the title has it.
    primeiro.ValorMoraJuros = 3;
    ASSERT_TRUE(cob.GerarRemessa());
    const QStringList r = Registros(cob.NomeArquivo);
    ASSERT_EQ(r.size(), 4);
    for (const QString& registro : r)
        EXPECT_EQ(registro.size(), 400);
    ConferirCampos(r[0], {{1, 11, "01REMESSA01"}, {12, 26, "COBRANCA       "}, {27, 30, "0057"},
                          {31, 41, "00000012345"}, {42, 42, "8"}, {43, 46, B(4)},
                          {47, 76, "FRIGORIFICO BOA CARNE LTDA    "}, {77, 79, "104"}, {80, 94, "C ECON FEDERAL "},
                          {95, 100, "140325"}, {101, 389, B(289)}, {390, 394, "00321"}, {395, 400, "000001"}});
    // Position 73 is compared with the title's own digit, and a later check fixes that digit as 1,
    // so a wrong calculation cannot agree with itself. For our-number 2000, with the usual weights
    // 2, 3, 4, 5 from the right, the sum is 2 x 5 = 10 and 11 - 10 = 1.
    ConferirCampos(r[1], {{1, 1, "1"}, {2, 3, "02"}, {4, 17, "12345678000190"}, {18, 21, "0057"},
                          {22, 32, "00000012345"}, {33, 33, "8"}, {34, 35, B(2)}, {36, 37, "00"},
                          {38, 62, "NF1000" + B(19)}, {63, 72, "0000002000"},
                          {73, 73, primeiro.DigitoNossoNumero()}, {74, 76, B(3)},
                          {77, 106, "NAO RECEBER APOS  O VENCIMENTO"}, {107, 108, "14"}, {109, 110, "01"},
                          {111, 120, "NF1000    "}, {121, 126, "100325"}, {127, 139, "0000000123456"},
                          {140, 142, "104"}, {143, 147, Z(5)}, {148, 149, "09"}, {150, 150, "N"},
                          {151, 156, "010325"}, {157, 160, B(4)}, {161, 218, Z(58)}, {219, 220, "01"},
                          {221, 234, "00012345678909"}, {235, 274, "JOSE DA CONCEICAO 0" + B(21)},
                          {275, 314, "RUA DAS FLORES 120 SALA 3" + B(15)}, {315, 326, "CENTRO      "},
                          {327, 334, "88015000"}, {335, 349, "FLORIANOPOLIS  "}, {350, 351, "SC"},
                          {352, 367, Z(16)}, {368, 389, B(22)}, {390, 394, "00001"}, {395, 400, "000002"}});
    // Bank 104's our-number digit: modulo 11 of the our-number in 17 digits.
    EXPECT_EQ(primeiro.DigitoNossoNumero(), "1");
    EXPECT_EQ(Pos(r[2], 395, 400), "000003");
    ConferirCampos(r[3], {{1, 1, "9"}, {2, 394, B(393)}, {395, 400, "000004"}});
}

// Only the file name is given; the bank, layout, kind of movement, date and number must all come
// out of the file. The three titles cover a confirmed one, a paid one with its amounts, and one
// whose codes fall into the "other" values.
TEST_F(Cnab400, Bank341ReturnGivesItsTitlesOccurrencesAndAmounts)
{
    TbeCobranca cob;
    cob.NomeArquivo = test::fixturePath("cnab/retorno_341.ret");
    ASSERT_TRUE(cob.LerRetorno());
    EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cob.TipoMovimento, tmRetorno);
    EXPECT_EQ(cob.DataArquivo, EncodeDate(2025, 3, 15));
    EXPECT_EQ(cob.NumeroArquivo, 42);
    ASSERT_EQ(cob.Titulos().Count(), 3);   // the record of kind 4 between them is passed over

    const TbeTitulo& a = *cob.Titulos().GetItem(0);
    EXPECT_EQ(a.Cedente->Nome, "FRIGORIFICO BOA CARNE LTDA");
    EXPECT_EQ(a.Cedente->ContaBancaria->Banco.Codigo(), "341");
    EXPECT_EQ(a.Cedente->TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(a.Cedente->NumeroCPFCGC, "12345678000190");
    EXPECT_EQ(a.Cedente->ContaBancaria->CodigoAgencia, "0057");
    EXPECT_EQ(a.Cedente->ContaBancaria->NumeroConta, "12345");
    // This bank's return gives the account number and its digit also as the assignor's code and
    // digit; the bank 104 test expects an empty code.
    EXPECT_EQ(a.Cedente->CodigoCedente, "12345");
    EXPECT_EQ(a.Cedente->ContaBancaria->DigitoConta, "7");
    EXPECT_EQ(a.Cedente->DigitoCodigoCedente, "7");
    // This text keeps the blanks that fill its 25 positions, as the payer's name keeps those of
    // its 30. The assignor's name above is expected without them, so code that compares these
    // values must allow for the difference.
    EXPECT_EQ(a.SeuNumero, "NF 1001/1" + B(16));
    EXPECT_EQ(a.NossoNumero, "00001001");
    EXPECT_EQ(a.Carteira, "109");
    EXPECT_EQ(a.TipoOcorrencia, toRetornoRegistroConfirmado);
    EXPECT_EQ(a.EspecieDocumento, edDuplicataMercantil);
    EXPECT_DOUBLE_EQ(a.ValorDocumento, 1500.00);
    EXPECT_EQ(a.DataCredito, 0);   // zeros: not credited yet
    EXPECT_EQ(a.Sacado.Nome, "JOSÉ DA SILVA" + B(17));   // decoded from the ANSI code page
    EXPECT_EQ(a.Sacado.TipoInscricao, tiOutro);

    const TbeTitulo& b = *cob.Titulos().GetItem(1);
    EXPECT_EQ(b.Cedente->TipoInscricao, tiPessoaFisica);
    EXPECT_EQ(b.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(b.EspecieDocumento, edDuplicataServico);
    EXPECT_DOUBLE_EQ(b.ValorDocumento, 1234.56);
    // These six amounts are all different, so a value read from a neighbouring field would be
    // noticed.
    EXPECT_DOUBLE_EQ(b.ValorDespesaCobranca, 2.50);
    EXPECT_DOUBLE_EQ(b.ValorIOF, 0.12);
    EXPECT_DOUBLE_EQ(b.ValorAbatimento, 3.00);
    EXPECT_DOUBLE_EQ(b.ValorDesconto, 4.00);
    EXPECT_DOUBLE_EQ(b.ValorMoraJuros, 1.00);
    EXPECT_DOUBLE_EQ(b.ValorOutrosCreditos, 10.50);
    EXPECT_EQ(b.DataCredito, EncodeDate(2025, 3, 17));

    const TbeTitulo& c = *cob.Titulos().GetItem(2);
    EXPECT_EQ(c.Cedente->TipoInscricao, tiOutro);
    EXPECT_EQ(c.TipoOcorrencia, toRetornoOutrasOcorrencias);
    EXPECT_EQ(c.EspecieDocumento, edOutros);
    EXPECT_DOUBLE_EQ(c.ValorDocumento, 99.99);
    EXPECT_EQ(c.DataCredito, 0);   // blanks: not credited
}

// Several codes lead to one occurrence: 06 and 08 are both a payment, while 31, 47, 50, 57 and 99
// are other occurrences. Both banks must read the whole table alike.
TEST_F(Cnab400, ReturnOccurrenceCodesOfBanks341And653)
{
    const struct { const char* codigo; TTipoOcorrencia tipo; } casos[] = {
        {"02", toRetornoRegistroConfirmado}, {"03", toRetornoRegistroRecusado}, {"06", toRetornoLiquidado},
        {"08", toRetornoLiquidado}, {"09", toRetornoBaixado}, {"11", toRetornoTituloEmSer},
        {"12", toRetornoAbatimentoConcedido}, {"13", toRetornoAbatimentoCancelado},
        {"14", toRetornoVencimentoAlterado}, {"16", toRetornoComandoRecusado}, {"17", toRetornoComandoRecusado},
        {"19", toRetornoRecebimentoInstrucaoProtestar}, {"20", toRetornoRecebimentoInstrucaoSustarProtesto},
        {"23", toRetornoEncaminhadoACartorio}, {"26", toRetornoDebitoTarifas}, {"30", toRetornoDebitoTarifas},
        {"31", toRetornoOutrasOcorrencias}, {"32", toRetornoProtestado}, {"33", toRetornoDebitoTarifas},
        {"34", toRetornoDespesasProtesto}, {"35", toRetornoDespesasSustacaoProtesto},
        {"36", toRetornoDebitoTarifas}, {"44", toRetornoDebitoTarifas}, {"45", toRetornoDespesasProtesto},
        {"46", toRetornoDespesasSustacaoProtesto}, {"47", toRetornoOutrasOcorrencias},
        {"48", toRetornoDebitoTarifas}, {"50", toRetornoOutrasOcorrencias}, {"51", toRetornoDebitoTarifas},
        {"56", toRetornoDebitoTarifas}, {"57", toRetornoOutrasOcorrencias}, {"99", toRetornoOutrasOcorrencias},
    };
    const QStringList arquivo = Fixture("retorno_341.ret");
    for (const QString banco : {"341", "653"}) {
        QStringList linhas = arquivo;
        // Only the header's bank code is changed, at position 77, so that the 653 class accepts
        // the file. The titles must then show 653 as well, though their own records were not
        // touched for it.
        linhas[0] = Trocar(linhas[0], 77, banco);
        const auto classe = ProcurarClasseBanco("TbeBanco" + banco)();
        for (const auto& c : casos) {
            // Overwrites the same two positions, 109 and 110, on every pass, so nothing remains of
            // the previous code. The cob is new each time, which makes title 0 the one just read.
            linhas[1] = Trocar(linhas[1], 109, c.codigo);
            TbeCobranca cob;
            ASSERT_TRUE(classe->LerRetorno(&cob, linhas));
            EXPECT_EQ(cob.Titulos().GetItem(0)->TipoOcorrencia, c.tipo) << banco.toStdString() << " " << c.codigo;
            EXPECT_EQ(cob.Titulos().GetItem(0)->Cedente->ContaBancaria->Banco.Codigo(), banco);
        }
    }
}

// The lines go straight to LerRetorno, so ret.txt is never opened; the name is there for the
// messages that quote it.
TEST_F(Cnab400, AReturnOfAnotherBankOrLayoutIsRefused)
{
    const QStringList arquivo = Fixture("retorno_341.ret");
    const auto b653 = ProcurarClasseBanco("TbeBanco653")();
    const auto b104 = ProcurarClasseBanco("TbeBanco104")();
    TbeCobranca cob;
    cob.NomeArquivo = "ret.txt";
    EXPECT_EQ(Mensagem([&] { b653->LerRetorno(&cob, arquivo); }),
              "Este não é um retorno de cobrança do banco 653 - Banco Indusval S. A. - Voiter");
    QStringList semCabecalho = arquivo;
    // The header still carries bank 341, so the 653 class would have two reasons to refuse it. The
    // message expected is the one about the kind of file, which means that this check must come
    // before the bank's.
    semCabecalho[0] = Trocar(semCabecalho[0], 3, "REMESSA");
    EXPECT_EQ(Mensagem([&] { b653->LerRetorno(&cob, semCabecalho); }),
              "ret.txt não é um arquivo de retorno de cobrança");
    EXPECT_EQ(Mensagem([&] { b104->LerRetorno(&cob, semCabecalho); }),
              "ret.txt não é um arquivo de retorno de cobrança com layout CNAB400");
    // An empty list needs its own refusal, made before the first line is looked at, because there
    // is no header to read.
    EXPECT_EQ(Mensagem([&] { b653->LerRetorno(&cob, QStringList{}); }),
              "O retorno está vazio. Não há dados para processar");
}

TEST_F(Cnab400, Bank104ReturnKeepsTheOccurrenceAsTheReason)
{
    TbeCobranca cob;
    cob.NomeArquivo = test::fixturePath("cnab/retorno_104_400.ret");
    // Set to the other layout on purpose: the file decides, and LerRetorno must replace this value
    // with laCNAB400.
    cob.LayoutArquivo = laCNAB240;
    ASSERT_TRUE(cob.LerRetorno());
    EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cob.DataArquivo, EncodeDate(1970, 4, 1));   // year 70 is 1970
    EXPECT_EQ(cob.NumeroArquivo, 17);
    ASSERT_EQ(cob.Titulos().Count(), 2);

    const TbeTitulo& a = *cob.Titulos().GetItem(0);
    EXPECT_EQ(a.Cedente->Nome, "FRIGORIFICO BOA CARNE LTDA");
    EXPECT_EQ(a.Cedente->ContaBancaria->Banco.Codigo(), "104");
    EXPECT_EQ(a.Cedente->ContaBancaria->NumeroConta, "00000056789");
    EXPECT_EQ(a.Cedente->ContaBancaria->DigitoConta, "0");
    EXPECT_EQ(a.Cedente->CodigoCedente, "");
    EXPECT_EQ(a.NossoNumero, "0000000101");
    EXPECT_EQ(a.SeuNumero, "DUP 501" + B(18));
    // The three-digit occurrence is kept as it came, besides being turned into TipoOcorrencia.
    // Codes that share an occurrence, such as 021 and 022 for a payment, can thus still be told
    // apart.
    EXPECT_EQ(a.MotivoRejeicaoComando, "001");
    EXPECT_EQ(a.TipoOcorrencia, toRetornoRegistroConfirmado);
    EXPECT_EQ(a.Carteira, "01");
    EXPECT_EQ(a.EspecieDocumento, edRecibo);          // a new title's
    EXPECT_EQ(a.Sacado.TipoInscricao, tiPessoaFisica);  // a new title's
    EXPECT_DOUBLE_EQ(a.ValorDocumento, 800.00);

    const TbeTitulo& b = *cob.Titulos().GetItem(1);
    EXPECT_EQ(b.MotivoRejeicaoComando, "021");
    EXPECT_EQ(b.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_DOUBLE_EQ(b.ValorDocumento, 450.90);
    EXPECT_DOUBLE_EQ(b.ValorDespesaCobranca, 1.90);
    EXPECT_DOUBLE_EQ(b.ValorMoraJuros, 0.33);
    EXPECT_EQ(b.DataCredito, EncodeDate(2069, 3, 20));   // year 69 is 2069
    EXPECT_EQ(b.Sacado.Nome, "MERCADO DO PORTO" + B(14));
}

TEST_F(Cnab400, Bank104ReturnOccurrenceCodes)
{
    // Code 021 is not listed because the test above reads it from the fixture. 013 and 100 stand
    // for codes without an occurrence of their own, while 099 is a refusal.
    const struct { const char* codigo; TTipoOcorrencia tipo; } casos[] = {
        {"001", toRetornoRegistroConfirmado}, {"002", toRetornoBaixado}, {"023", toRetornoBaixado},
        {"024", toRetornoBaixado}, {"003", toRetornoAbatimentoConcedido}, {"004", toRetornoAbatimentoCancelado},
        {"005", toRetornoVencimentoAlterado}, {"006", toRetornoDadosAlterados}, {"012", toRetornoDadosAlterados},
        {"030", toRetornoDadosAlterados}, {"013", toRetornoOutrasOcorrencias}, {"020", toRetornoTituloEmSer},
        {"022", toRetornoLiquidado}, {"025", toRetornoProtestado}, {"026", toRetornoEncaminhadoACartorio},
        {"027", toRetornoProtestoSustado}, {"028", toRetornoProtestoOuSustacaoEstornado},
        {"029", toRetornoProtestoOuSustacaoEstornado}, {"031", toRetornoDebitoTarifas},
        {"032", toRetornoDebitoTarifas}, {"033", toRetornoBaixaOuLiquidacaoEstornada},
        {"099", toRetornoRegistroRecusado}, {"100", toRetornoOutrasOcorrencias},
    };
    QStringList linhas = Fixture("retorno_104_400.ret");
    const auto b104 = ProcurarClasseBanco("TbeBanco104")();
    for (const auto& c : casos) {
        // Bank 104 has its occurrence in three positions from 80 on, not in the two at 109 that
        // banks 341 and 653 use.
        linhas[1] = Trocar(linhas[1], 80, c.codigo);
        TbeCobranca cob;
        ASSERT_TRUE(b104->LerRetorno(&cob, linhas));
        EXPECT_EQ(cob.Titulos().GetItem(0)->TipoOcorrencia, c.tipo) << c.codigo;
    }
}

TEST_F(Cnab400, EveryTitleOfALongReturnKeepsItsOwnRecordsFields)
{
    // Forty records read from the file: twenty reasons coming back in turn (more than the reader keeps
    // at hand), two portfolios and accounts changing in runs. Every title must hold its own record's
    // texts after the whole file is read, none written over by a later record that repeats or differs.
    const QStringList f = Fixture("retorno_104_400.ret");
    // The fixture's header opens the file, its first title is the model for all forty records, and
    // its last line closes it.
    QStringList linhas{f[0]};
    const int n = 40;
    for (int k = 0; k < n; ++k) {
        QString r = f[1];
        // The periods differ so that the fields do not change together: the branch changes for one
        // record in seven, the account every four, the portfolio is 02 for one in three. For k =
        // 24 the record has branch 4321, account 00000056789, our-number 0000005024, reason 005
        // and portfolio 02.
        r = Trocar(r, 18, k % 7 == 3 ? "4321" : "1234");
        r = Trocar(r, 22, (k / 4) % 2 ? "00000099999" : "00000056789");
        r = Trocar(r, 63, QString::number(5000 + k).rightJustified(10, '0'));
        r = Trocar(r, 80, QString::number(1 + k % 20).rightJustified(3, '0'));
        r = Trocar(r, 107, k % 3 ? "01" : "02");
        linhas << r;
    }
    linhas << f.last();
    TbeCobranca cob;
    ASSERT_TRUE(LerDoArquivo(cob, linhas));
    ASSERT_EQ(cob.Titulos().Count(), n);
    // The titles are checked in a second loop, after all have been read, because a text
    // overwritten by a later record would still look right just after its own record. The formulas
    // must stay the same as in the loop that built the lines.
    for (int k = 0; k < n; ++k) {
        const TbeTitulo& t = *cob.Titulos().GetItem(k);
        EXPECT_EQ(t.NossoNumero, QString::number(5000 + k).rightJustified(10, '0')) << k;
        EXPECT_EQ(t.MotivoRejeicaoComando, QString::number(1 + k % 20).rightJustified(3, '0')) << k;
        EXPECT_EQ(t.Carteira, k % 3 ? "01" : "02") << k;
        EXPECT_EQ(t.Cedente->ContaBancaria->CodigoAgencia, k % 7 == 3 ? "4321" : "1234") << k;
        EXPECT_EQ(t.Cedente->ContaBancaria->NumeroConta, (k / 4) % 2 ? "00000099999" : "00000056789") << k;
        EXPECT_EQ(t.Cedente->Nome, "FRIGORIFICO BOA CARNE LTDA") << k;
    }
}

} // namespace

} // namespace boleto_cnab_cnab400_test
