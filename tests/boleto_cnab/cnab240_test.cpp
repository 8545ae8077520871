// Bank 104's CNAB 240 files: the remittance's segments P and Q read back by position, and a
// hand-written return of segments T and U read into titles.
#include "cnab_test_support.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace boleto_cnab_cnab240_test {

using namespace cnabtest;

// One expected field of a record: `de` and `ate` are 1-based character positions, both included,
// as a layout table gives them. So {1, 3, "104"} is three characters wide, and `esperado` must
// carry the zeros or blanks that pad the field.
struct Campo {
    int de, ate;
    QString esperado;
};

// Uses EXPECT and not ASSERT, so one wrong field does not hide the others of the same record. The
// positions go into the failure message, since a bare text such as "00000" would not tell which
// field differs.
void ConferirCampos(const QString& registro, const std::vector<Campo>& campos)
{
    for (const Campo& c : campos)
        EXPECT_EQ(Pos(registro, c.de, c.ate), c.esperado) << "positions " << c.de << "-" << c.ate;
}

// Padding for the expected texts: Z gives n zeros and B gives n blanks. Keeping the two apart
// matters, because an unused field in these records may be filled with either, and the tests check
// which.
QString Z(int n) { return QString(n, '0'); }
QString B(int n) { return QString(n, ' '); }

// Fixture for bank 104. Tests either go through TbeCobranca, which writes or reads a file, or call
// b104 directly with the lines in memory. The direct way fixes the bank and allows single lines to
// be altered without a file.
class Cnab240 : public CnabTest {
protected:
    // The layout is set after Preencher, so laCNAB240 holds whatever layout that call leaves. The
    // titles are numbered from 0: with n = 2 they carry our-numbers 2000 and 2001 and documents
    // NF1000 and NF1001.
    void Preencher240(TbeCobranca& cob, int n)
    {
        Preencher(cob, "104", n);
        cob.LayoutArquivo = laCNAB240;
    }
    // The registry lookup returns a factory, which is called at once, so a new object is made for
    // each test. Without the check, an unregistered class would mean calling a null factory while
    // the fixture is being built; with it, b104 is null.
    std::unique_ptr<TbeBancoClasse> b104 = ProcurarClasseBanco("TbeBanco104") ? ProcurarClasseBanco("TbeBanco104")()
                                                                             : nullptr;
};

// The first title stays as Preencher made it and shows the fields with nothing set; the second is
// changed so that the optional fields are filled. Comparing r[2] with r[4] shows what each setting
// does to segment P.
TEST_F(Cnab240, RemittanceReadsBackByPosition)
{
    TbeCobranca cob;
    Preencher240(cob, 2);
    TbeTitulo& t1 = *cob.Titulos().GetItem(1);
    t1.TipoOcorrencia = toRemessaAlterarNomeEnderecoSacado;
    t1.Remessa->EmissaoBoleto = ebBancoReemite;
    t1.EspecieDocumento = edRecibo;
    // An amount without a date still gives interest code 1: positions 118 to 141 become "1", eight
    // zeros for the date and 50 cents in 15 digits. The first title has no interest and gets code
    // 4 with zeros.
    t1.ValorMoraJuros = 0.5;   // with no interest date
    t1.Remessa->DataDesconto = EncodeDate(2025, 3, 8);
    t1.ValorDesconto = 10;
    t1.ValorIOF = 0.38;
    t1.ValorAbatimento = 7.25;
    // Protest and write-off are dates in the title but numbers of days after the due date in the
    // file. Here they become "109" (code 1, 09 days) and "1120" (code 1, 120 days); without dates
    // the first title gives "300" and "2000".
    t1.Remessa->DataProtesto = EncodeDate(2025, 3, 20);        // due 11/03: nine days
    t1.Remessa->DataBaixa = t1.DataVencimento + 120;
    t1.Sacado.TipoInscricao = tiOutro;

    ASSERT_TRUE(cob.GerarRemessa());
    const QStringList r = Registros(cob.NomeArquivo);
    // Eight records: file header, batch header, segments P and Q for each of the two titles, batch
    // trailer and file trailer. ASSERT is needed because the checks below index the list up to
    // r[7].
    ASSERT_EQ(r.size(), 8);
    for (const QString& registro : r)
        EXPECT_EQ(registro.size(), 240);

    // Agency 00057 and account 000000012345, modulo 11 weights 2 to 9: 127 leaves 6, so the digit is 5.
    const QString nome = "FRIGORIFICO BOA CARNE LTDA    ";
    ConferirCampos(r[0], {{1, 3, "104"}, {4, 7, "0000"}, {8, 8, "0"}, {9, 17, B(9)}, {18, 18, "2"},
                          {19, 32, "12345678000190"}, {33, 48, "0000000000123456"}, {49, 52, B(4)},
                          {53, 57, "00057"}, {58, 58, "5"}, {59, 70, "000000012345"}, {71, 71, "8"}, {72, 72, "5"},
                          {73, 102, nome}, {103, 132, "CAIXA ECONOMICA FEDERAL       "}, {133, 142, B(10)},
                          {143, 143, "1"}, {144, 151, "14032025"}, {152, 157, "101530"}, {158, 163, "000321"},
                          {164, 166, "030"}, {167, 171, Z(5)}, {172, 191, B(20)}, {192, 211, B(20)},
                          {212, 240, B(29)}});
    // The batch header repeats data of the file header in other widths: the tax number takes 15
    // digits instead of 14, and file number 321 takes eight digits instead of six. From position
    // 18 on, the same fields therefore sit at different positions.
    ConferirCampos(r[1], {{1, 3, "104"}, {4, 7, "0001"}, {8, 8, "1"}, {9, 9, "R"}, {10, 11, "01"}, {12, 13, "00"},
                          {14, 16, "020"}, {17, 17, " "}, {18, 18, "2"}, {19, 33, "012345678000190"},
                          {34, 49, "0000000000123456"}, {50, 53, B(4)}, {54, 58, "00057"}, {59, 59, "5"},
                          {60, 71, "000000012345"}, {72, 72, "8"}, {73, 73, "5"}, {74, 103, nome},
                          {104, 183, B(80)}, {184, 191, "00000321"}, {192, 199, "14032025"}, {200, 240, B(41)}});
    // Amounts are written in cents without a separator, so 1234.56 fills 15 digits as
    // "000000000123456". The document number NF1000 appears twice: filled with zeros on the left
    // at 63 to 73, and with blanks on the right at 196 to 220.
    ConferirCampos(r[2], {{1, 3, "104"}, {4, 7, "0001"}, {8, 8, "3"}, {9, 13, "00001"}, {14, 14, "P"},
                          {15, 15, " "}, {16, 17, "01"}, {18, 22, "00057"}, {23, 23, "5"}, {24, 35, "000000012345"},
                          {36, 36, "8"}, {37, 37, "5"}, {38, 46, B(9)}, {47, 57, "00000002000"}, {58, 60, "111"},
                          {61, 62, "22"}, {63, 73, "00000NF1000"}, {74, 77, B(4)}, {78, 85, "10032025"},
                          {86, 100, "000000000123456"}, {101, 105, Z(5)}, {106, 106, " "}, {107, 108, "02"},
                          {109, 109, "N"}, {110, 117, "01032025"}, {118, 141, "4" + Z(23)},
                          {142, 165, "0" + Z(23)}, {166, 180, Z(15)}, {181, 195, Z(15)},
                          {196, 220, "NF1000" + B(19)}, {221, 223, "300"}, {224, 227, "2000"}, {228, 229, "09"},
                          {230, 240, B(11)}});
    ConferirCampos(r[3], {{1, 3, "104"}, {4, 7, "0001"}, {8, 8, "3"}, {9, 13, "00002"}, {14, 14, "Q"},
                          {15, 15, " "}, {16, 17, "01"}, {18, 18, "1"}, {19, 33, "000012345678909"},
                          {34, 73, "JOSE DA CONCEICAO 0" + B(21)}, {74, 113, "RUA DAS FLORES 120 SALA 3" + B(15)},
                          {114, 128, "CENTRO" + B(9)}, {129, 136, "88015000"}, {137, 151, "FLORIANOPOLIS  "},
                          {152, 153, "SC"}, {154, 154, "0"}, {155, 169, Z(15)}, {170, 240, B(71)}});
    // The record number at 9 to 13 runs on through the whole batch and does not restart with the
    // title, so the second title's P is 00003 and its Q is 00004.
    ConferirCampos(r[4], {{9, 13, "00003"}, {14, 14, "P"}, {16, 17, "31"}, {47, 57, "00000002001"},
                          {61, 62, "41"}, {78, 85, "11032025"}, {86, 100, "000000000123556"}, {107, 108, "17"},
                          {109, 109, "A"}, {118, 141, "1" + Z(8) + "000000000000050"},
                          {142, 165, "108032025000000000001000"}, {166, 180, "000000000000038"},
                          {181, 195, "000000000000725"}, {196, 220, "NF1001" + B(19)}, {221, 223, "109"},
                          {224, 227, "1120"}});
    // The payer's kind tiOutro is written as 9. The beneficiary's tiOutro is written as 3 in both
    // headers, as the next test checks, so the two need separate conversions.
    ConferirCampos(r[5], {{9, 13, "00004"}, {14, 14, "Q"}, {16, 17, "31"}, {18, 18, "9"},
                          {34, 73, "JOSE DA CONCEICAO 1" + B(21)}});
    // The batch total counts its own header and trailer too: four segments plus two make 000006.
    // The file trailer below counts one batch and all eight records, its own included.
    ConferirCampos(r[6], {{1, 3, "104"}, {4, 7, "0001"}, {8, 8, "5"}, {9, 17, B(9)}, {18, 23, "000006"},
                          {24, 46, Z(23)}, {47, 69, B(23)}, {70, 92, Z(23)}, {93, 240, B(148)}});
    ConferirCampos(r[7], {{1, 3, "104"}, {4, 7, "9999"}, {8, 8, "9"}, {9, 17, B(9)}, {18, 23, "000001"},
                          {24, 29, "000008"}, {30, 240, B(211)}});
}

TEST_F(Cnab240, TestRemittanceAndBeneficiaryOfOtherKind)
{
    TbeCobranca cob;
    Preencher240(cob, 1);
    cob.TipoMovimento = tmRemessaTeste;
    cob.Titulos().GetItem(0)->Cedente->TipoInscricao = tiOutro;
    ASSERT_TRUE(cob.GerarRemessa());
    // Generating must leave the movement kind as the caller set it, so a test remittance does not
    // turn into a normal one on the object.
    EXPECT_EQ(cob.TipoMovimento, tmRemessaTeste);
    const QStringList r = Registros(cob.NomeArquivo);
    ASSERT_EQ(r.size(), 6);
    // A test remittance is marked only by this text among the fields checked here; position 143
    // keeps the "1" that a normal remittance has.
    EXPECT_EQ(Pos(r[0], 192, 211), "REMESSA-TESTE" + B(7));
    EXPECT_EQ(Pos(r[0], 143, 143), "1");
    EXPECT_EQ(Pos(r[0], 18, 18), "3");
    EXPECT_EQ(Pos(r[1], 18, 18), "3");
    EXPECT_EQ(Pos(r[4], 18, 23), "000004");
    EXPECT_EQ(Pos(r[5], 24, 29), "000006");
}

// Positions 221 to 227 hold two code and number pairs: protest code with two digits of days, then
// write-off code with three. "1102000" reads as protest after 10 days and no write-off; "3002000"
// means neither. The pair of 99 and 999 days is the largest that fits.
TEST_F(Cnab240, ProtestAndWriteOffDays)
{
    const TDateTime venc = EncodeDate(2025, 3, 10);
    const struct { TDateTime protesto, baixa; const char* esperado; } casos[] = {
        {EncodeDate(2025, 3, 20), 0, "1102000"},
        {venc, venc, "3002000"},                       // on the due date: none
        {EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 9), "3002000"},
        {0, venc + 120, "3001120"},
        {venc + 99, venc + 999, "1991999"},
        {venc + 0.75, venc + 1.5, "1001001"},          // later by the clock, whole days only
    };
    // One object and one file name serve all the cases. Each GerarRemessa must replace the file's
    // content: were records appended, index 2 would still be the first case's segment P.
    TbeCobranca cob;
    Preencher240(cob, 1);
    TbeTitulo& t = *cob.Titulos().GetItem(0);
    t.DataVencimento = venc;
    for (const auto& c : casos) {
        t.Remessa->DataProtesto = c.protesto;
        t.Remessa->DataBaixa = c.baixa;
        ASSERT_TRUE(cob.GerarRemessa());
        EXPECT_EQ(Pos(Registros(cob.NomeArquivo)[2], 221, 227), c.esperado);
    }
}

// Three code tables are checked on one title. The movement code must be the same in P and Q.
// Different values may share a code: waiving interest gives 31 here, as a change of the payer's
// name and address does above, and edWarrant and edAluguel both give 99.
TEST_F(Cnab240, MovementKindAndIssueCodes)
{
    const struct { TTipoOcorrencia tipo; const char* codigo; } movimentos[] = {
        {toRemessaRegistrar, "01"}, {toRemessaBaixar, "02"}, {toRemessaConcederAbatimento, "04"},
        {toRemessaCancelarAbatimento, "05"}, {toRemessaAlterarVencimento, "06"},
        {toRemessaConcederDesconto, "07"}, {toRemessaCancelarDesconto, "08"}, {toRemessaProtestar, "09"},
        {toRemessaCancelarInstrucaoProtesto, "10"}, {toRemessaDispensarJuros, "31"},
    };
    const struct { TEmissaoBoleto e; const char* codigo; } emissoes[] = {
        {ebBancoEmite, "11"}, {ebClienteEmite, "22"}, {ebBancoReemite, "41"}, {ebBancoNaoReemite, "52"}};
    const struct { TEspecieDocumento e; const char* codigo; } especies[] = {
        {edCheque, "01"}, {edDuplicataMercantialIndicacao, "03"}, {edDuplicataRural, "06"},
        {edNotaCreditoRural, "11"}, {edTriplicataServico, "15"}, {edFatura, "18"},
        {edParcelaConsorcio, "22"}, {edWarrant, "99"}, {edAluguel, "99"},
    };
    TbeCobranca cob;
    Preencher240(cob, 1);
    // The title is not reset between the loops, so the issue codes are checked with the last
    // movement still set, and the document kinds with the last movement and the last issue code.
    TbeTitulo& t = *cob.Titulos().GetItem(0);
    for (const auto& m : movimentos) {
        t.TipoOcorrencia = m.tipo;
        ASSERT_TRUE(cob.GerarRemessa());
        const QStringList r = Registros(cob.NomeArquivo);
        EXPECT_EQ(Pos(r[2], 16, 17), m.codigo);
        EXPECT_EQ(Pos(r[3], 16, 17), m.codigo);
    }
    for (const auto& e : emissoes) {
        t.Remessa->EmissaoBoleto = e.e;
        ASSERT_TRUE(cob.GerarRemessa());
        EXPECT_EQ(Pos(Registros(cob.NomeArquivo)[2], 61, 62), e.codigo);
    }
    for (const auto& e : especies) {
        t.EspecieDocumento = e.e;
        ASSERT_TRUE(cob.GerarRemessa());
        EXPECT_EQ(Pos(Registros(cob.NomeArquivo)[2], 107, 108), e.codigo);
    }
}

// The fault is put in the second title, after a valid one, to show that a refusal leaves no partly
// written file. The second title's P is record 5 of the file: two headers and the first title's P
// and Q come before it.
TEST_F(Cnab240, RemittanceRefusalsWriteNoFile)
{
    const struct {
        const char* caso;
        std::function<void(TbeTitulo&)> mudar;
        QString mensagem;
    } casos[] = {
        {"a title of another bank", [](TbeTitulo& t) { t.Cedente->ContaBancaria->Banco.SetCodigo("341"); },
         "O título (Nosso Número: 2001) não pertence ao banco 104 (Caixa Econ. Federal)"},
        {"an occurrence outside the table", [](TbeTitulo& t) { t.TipoOcorrencia = toRemessaDebitarEmConta; },
         "Ocorrência inválida em remessa - Nosso número: 2001 / Seu número: NF1001"},
        {"an issue code outside its values", [](TbeTitulo& t) { t.Remessa->EmissaoBoleto = TEmissaoBoleto(4); },
         "Identificação inválida de emissão de boleto em remessa - Nosso número: 2001 / Seu número: NF1001"},
        // A protest after 100 days written as 00 would be another instruction.
        {"protest days beyond two digits", [](TbeTitulo& t) { t.Remessa->DataProtesto = t.DataVencimento + 100; },
         "O campo dias para protesto (\"100\") tem mais de 2 posições e não cabe no registro 5 do arquivo remessa "
         "(posições 222 a 223)"},
        {"an our-number beyond 11 digits", [](TbeTitulo& t) { t.NossoNumero = "123456789012"; },
         "O campo NossoNumero (\"123456789012\") tem mais de 11 posições e não cabe no registro 5 do arquivo "
         "remessa (posições 47 a 57)"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TbeCobranca cob;
        Preencher240(cob, 2);
        // A file name of its own for each case, so that the check for a missing file cannot be
        // affected by what another case wrote.
        cob.NomeArquivo = Arquivo(QString("remessa%1.rem").arg(++n));
        c.mudar(*cob.Titulos().GetItem(1));
        EXPECT_EQ(Mensagem([&] { cob.GerarRemessa(); }), c.mensagem);
        EXPECT_FALSE(QFileInfo::exists(cob.NomeArquivo));
    }
    // With a foreign first title, b104 is called directly: this keeps bank 104 as the one that
    // generates, whatever bank the title names. The empty collection below is passed the same way,
    // as it has no title to name a bank.
    TbeCobranca outroPrimeiro;
    Preencher240(outroPrimeiro, 1);
    outroPrimeiro.Titulos().GetItem(0)->Cedente->ContaBancaria->Banco.SetCodigo("341");
    QStringList linhas{"x"};
    EXPECT_EQ(Mensagem([&] { b104->GerarRemessa(&outroPrimeiro, linhas); }),
              "O título (Nosso Número: 2000) não pertence ao banco 104 (Caixa Econ. Federal)");
    TbeCobranca vazia;
    vazia.LayoutArquivo = laCNAB240;
    EXPECT_EQ(Mensagem([&] { b104->GerarRemessa(&vazia, linhas); }), "Não há títulos para gerar remessa");
}

// An unsupported layout is reported by a false result and not by an exception, unlike the refusals
// above, so callers have to look at the return value.
TEST_F(Cnab240, OtherLayoutWritesNothing)
{
    TbeCobranca cob;
    Preencher(cob, "104", 1);
    cob.LayoutArquivo = laOutro;
    EXPECT_FALSE(cob.GerarRemessa());
    EXPECT_FALSE(QFileInfo::exists(cob.NomeArquivo));
}

// Reads the whole fixture through the file. The caller sets only the file name; layout, movement
// kind, file number and date come from the content. The beneficiary stands once in the header and
// must reach every title.
TEST_F(Cnab240, ReturnGivesItsTitlesWithTheBeneficiaryOfTheHeader)
{
    TbeCobranca cob;
    cob.NomeArquivo = test::fixturePath("cnab/retorno_104_240.ret");
    ASSERT_TRUE(cob.LerRetorno());
    EXPECT_EQ(cob.LayoutArquivo, laCNAB240);
    EXPECT_EQ(cob.TipoMovimento, tmRetorno);
    EXPECT_EQ(cob.NumeroArquivo, 321);
    EXPECT_EQ(cob.DataArquivo, EncodeDate(2025, 3, 18));
    ASSERT_EQ(cob.Titulos().Count(), 3);

    for (int i = 0; i < 3; ++i) {
        const TbeCedente& c = cob.Titulos().GetItem(i)->Cedente;
        EXPECT_EQ(c.ContaBancaria->Banco.Codigo(), "104");
        EXPECT_EQ(c.TipoInscricao, tiPessoaJuridica);
        EXPECT_EQ(c.NumeroCPFCGC, "12345678000190");
        EXPECT_EQ(c.CodigoCedente, "0000000000123456");
        EXPECT_EQ(c.ContaBancaria->CodigoAgencia, "01234");
        EXPECT_EQ(c.ContaBancaria->DigitoAgencia, "5");
        EXPECT_EQ(c.ContaBancaria->NumeroConta, "000000056789");
        EXPECT_EQ(c.ContaBancaria->DigitoConta, "0");
        EXPECT_EQ(c.Nome, "FRIGORIFICO BOA CARNE LTDA");
    }
    const TbeTitulo& a = *cob.Titulos().GetItem(0);
    EXPECT_EQ(a.TipoOcorrencia, toRetornoRegistroConfirmado);
    EXPECT_EQ(a.NossoNumero, "0000001001");
    EXPECT_EQ(a.SeuNumero, "00000000501");
    EXPECT_EQ(a.DataVencimento, EncodeDate(2025, 4, 10));
    EXPECT_DOUBLE_EQ(a.ValorDocumento, 1500.00);
    EXPECT_EQ(a.Sacado.TipoInscricao, tiPessoaJuridica);
    // The payer's number keeps all 15 characters of its field, leading zero included, while the
    // beneficiary's above has 14. Code that compares the two must allow for this.
    EXPECT_EQ(a.Sacado.NumeroCPFCGC, "012345678000199");
    EXPECT_EQ(a.Sacado.Nome, "ACOUGUE CENTRAL LTDA");
    // The reason keeps its full width of ten characters, blanks included: ten blanks when there is
    // none, and "0809" followed by six blanks for the refused title below.
    EXPECT_EQ(a.MotivoRejeicaoComando, B(10));
    EXPECT_EQ(a.DataCredito, 0);   // zeros: not credited yet

    const TbeTitulo& b = *cob.Titulos().GetItem(1);
    EXPECT_EQ(b.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_DOUBLE_EQ(b.ValorDocumento, 987.65);
    EXPECT_EQ(b.Sacado.TipoInscricao, tiPessoaFisica);
    EXPECT_EQ(b.Sacado.Nome, "MARIA SOUZA");
    // From here on the amounts come from segment U, which follows the title's T. They are in cents
    // in the file, so 150 reads as 1.50.
    EXPECT_DOUBLE_EQ(b.ValorDespesaCobranca, 2.50);
    EXPECT_DOUBLE_EQ(b.ValorMoraJuros, 1.50);
    EXPECT_DOUBLE_EQ(b.ValorDesconto, 5.00);
    EXPECT_DOUBLE_EQ(b.ValorAbatimento, 10.00);
    EXPECT_DOUBLE_EQ(b.ValorIOF, 0.12);
    EXPECT_DOUBLE_EQ(b.ValorOutrasDespesas, 0.75);
    EXPECT_DOUBLE_EQ(b.ValorOutrosCreditos, 0.20);
    EXPECT_EQ(b.DataCredito, EncodeDate(2025, 3, 17));

    const TbeTitulo& c = *cob.Titulos().GetItem(2);
    EXPECT_EQ(c.TipoOcorrencia, toRetornoRegistroRecusado);
    EXPECT_EQ(c.Sacado.TipoInscricao, tiOutro);
    EXPECT_EQ(c.MotivoRejeicaoComando, "0809      ");
}

// Only the T line's code is replaced while the U line stays as it was, so the title's occurrence
// must come from T. Codes without an entry, such as 01 and 99, give toRetornoOutrasOcorrencias
// instead of an error.
TEST_F(Cnab240, ReturnMovementCodes)
{
    const struct { const char* codigo; TTipoOcorrencia tipo; } casos[] = {
        {"02", toRetornoRegistroConfirmado}, {"03", toRetornoRegistroRecusado}, {"30", toRetornoRegistroRecusado},
        {"06", toRetornoLiquidado}, {"17", toRetornoLiquidado}, {"09", toRetornoBaixado},
        {"12", toRetornoRecebimentoInstrucaoConcederAbatimento},
        {"13", toRetornoRecebimentoInstrucaoCancelarAbatimento},
        {"14", toRetornoRecebimentoInstrucaoAlterarVencimento}, {"19", toRetornoRecebimentoInstrucaoProtestar},
        {"20", toRetornoRecebimentoInstrucaoSustarProtesto}, {"23", toRetornoEncaminhadoACartorio},
        {"24", toRetornoRetiradoDeCartorio}, {"25", toRetornoProtestado}, {"26", toRetornoComandoRecusado},
        {"27", toRetornoRecebimentoInstrucaoAlterarDados}, {"28", toRetornoDebitoTarifas},
        {"36", toRetornoRecebimentoInstrucaoConcederDesconto},
        {"37", toRetornoRecebimentoInstrucaoCancelarDesconto}, {"43", toRetornoProtestoOuSustacaoEstornado},
        {"44", toRetornoBaixaOuLiquidacaoEstornada}, {"45", toRetornoDadosAlterados},
        {"01", toRetornoOutrasOcorrencias}, {"99", toRetornoOutrasOcorrencias},
    };
    QStringList linhas = Fixture("retorno_104_240.ret");
    for (const auto& c : casos) {
        // Overwrites the two characters at positions 16 and 17 of the first title's T. Since each
        // pass writes over the same place, nothing of the previous code remains.
        linhas[2] = Trocar(linhas[2], 16, c.codigo);
        TbeCobranca cob;
        ASSERT_TRUE(b104->LerRetorno(&cob, linhas));
        EXPECT_EQ(cob.Titulos().GetItem(0)->TipoOcorrencia, c.tipo) << c.codigo;
    }
}

TEST_F(Cnab240, LinesOutsideTPairsArePassedAndALoneTTakesNothingFromThePreviousPair)
{
    const QStringList f = Fixture("retorno_104_240.ret");
    // Header, batch header, T+U of the settled title, the confirmed title's T alone, a segment Y,
    // a U alone, the refused title's T+U, batch trailer, file trailer.
    const QString y = Trocar(f[3], 14, "Y");
    // The lone T is title 1001. Were the U after the Y joined to it, or the values of the previous
    // pair kept, its interest would read 1.50 and not 0. The lone U must not create a title
    // either, hence three titles.
    const QStringList linhas{f[0], f[1], f[4], f[5], f[2], y, f[5], f[6], f[7], f[8], f[9]};
    TbeCobranca cob;
    ASSERT_TRUE(b104->LerRetorno(&cob, linhas));
    ASSERT_EQ(cob.Titulos().Count(), 3);
    EXPECT_EQ(cob.Titulos().GetItem(0)->NossoNumero, "0000001002");
    EXPECT_DOUBLE_EQ(cob.Titulos().GetItem(0)->ValorMoraJuros, 1.50);
    const TbeTitulo& so = *cob.Titulos().GetItem(1);
    EXPECT_EQ(so.NossoNumero, "0000001001");
    EXPECT_DOUBLE_EQ(so.ValorMoraJuros, 0);
    EXPECT_DOUBLE_EQ(so.ValorOutrasDespesas, 0);
    EXPECT_EQ(so.DataCredito, 0);
    EXPECT_EQ(cob.Titulos().GetItem(2)->NossoNumero, "0000001003");
}

TEST_F(Cnab240, HeaderChecksInTheirOrder)
{
    const QStringList f = Fixture("retorno_104_240.ret");
    TbeCobranca cob;
    // No file is opened here, as the lines are passed in memory; the name is set because the first
    // message quotes it.
    cob.NomeArquivo = "caixa.ret";
    // `linha` is an index from 0, while the messages count records from 1, so index 2 is reported
    // as "Registro 3". The last two cases go past the headers: a letter inside an amount, and 31
    // February, which has the right form but is no date.
    const struct { int linha, posicao; const char* texto; QString mensagem; } casos[] = {
        {0, 143, "1", "caixa.ret não é um arquivo de retorno de cobrança com layout CNAB240"},
        {0, 1, "341", "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal"},
        {0, 8, "1", "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"},
        {1, 9, "T02", "Este não é um lote de retorno de cobrança"},
        {2, 82, "00000000000001X", "Registro 3, posições 82 a 96: \"00000000000001X\" não é um valor válido"},
        {3, 146, "31022025", "Registro 4, posições 146 a 153: \"31022025\" não é uma data válida"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        // Each case starts from an untouched copy, so just one field is wrong and the message can
        // be due to that field alone.
        QStringList linhas = f;
        linhas[c.linha] = Trocar(linhas[c.linha], c.posicao, c.texto);
        EXPECT_EQ(Mensagem([&] { b104->LerRetorno(&cob, linhas); }), c.mensagem);
    }
}

TEST_F(Cnab240, EntryPointChoosesTheReaderByRecordLength)
{
    TbeCobranca cob;
    ASSERT_TRUE(b104->LerRetorno(&cob, Fixture("retorno_104_400.ret")));
    EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cob.Titulos().Count(), 2);

    QStringList curto = Fixture("retorno_104_400.ret");
    // Shortening only the first line from 400 to 399 characters is enough for the refusal,
    // although the other lines keep their length.
    curto[0].chop(1);
    EXPECT_EQ(Mensagem([&] { b104->LerRetorno(&cob, curto); }), "Tamanho de registro inválido: 399");
    // The same object had just read two titles successfully. After the refusal it must hold
    // neither them nor their layout, so a caller cannot take old titles for the new file's.
    EXPECT_EQ(cob.LayoutArquivo, laOutro);
    EXPECT_EQ(cob.Titulos().Count(), 0);
}

TEST_F(Cnab240, EveryTitleOfALongReturnKeepsItsOwnReason)
{
    // Forty pairs read from the file: every other one gives the same reason, the rest twenty texts in
    // turn (more than the reader keeps at hand). Each title holds its own T segment's reason and its own
    // U segment's amounts after the whole file is read.
    const QStringList f = Fixture("retorno_104_240.ret");
    QStringList linhas{f[0], f[1]};
    const int n = 40;
    // Even k gives "0000000100"; odd k gives k % 20 in ten digits, so k = 7 and k = 27 both give
    // "0000000007". Repeated and changing reasons thus alternate, which would show a title
    // pointing at another one's text.
    const auto motivo = [](int k) { return QStringLiteral("%1").arg(k % 2 ? k % 20 : 100, 10, 10, QChar('0')); };
    for (int k = 0; k < n; ++k) {
        // Each pair is made from the settled title's T and U: our-number at 47 and reason at 214
        // of T, interest in cents at 18 of U. For k = 5 that is 0000007005 and 105 cents, read
        // back as 1.05.
        linhas << Trocar(Trocar(f[4], 47, QString::number(7000 + k).rightJustified(10, '0')), 214, motivo(k))
               << Trocar(f[5], 18, QString::number(100 + k).rightJustified(15, '0'));
    }
    // The two trailers are taken unchanged from the fixture, which has three titles.
    linhas << f[f.size() - 2] << f.last();
    TbeCobranca cob;
    ASSERT_TRUE(LerDoArquivo(cob, linhas));
    ASSERT_EQ(cob.Titulos().Count(), n);
    for (int k = 0; k < n; ++k) {
        const TbeTitulo& t = *cob.Titulos().GetItem(k);
        EXPECT_EQ(t.NossoNumero, QString::number(7000 + k).rightJustified(10, '0')) << k;
        EXPECT_EQ(t.MotivoRejeicaoComando, motivo(k)) << k;
        EXPECT_DOUBLE_EQ(t.ValorMoraJuros, (100 + k) / 100.0) << k;
    }
}

// The batch numbers its records in five digits, two per title: the file of one title more than
// that holds is refused whole before any record is written, with the message of the first record
// past the numbering; the file of the most titles it holds is written, its last segment 99998.
TEST_F(Cnab240, AFileOfMoreTitlesThanTheBatchNumbersIsRefusedWhole)
{
    TbeCobranca cob;
    // 49999 titles give 99998 segments, the last number that a whole pair can end on within five
    // digits. Two headers and two trailers bring the file to 100002 records, and the batch total
    // of 100000 still fits its six digits.
    Preencher240(cob, 49999);
    ASSERT_TRUE(cob.GerarRemessa());
    const QStringList r = Registros(cob.NomeArquivo);
    ASSERT_EQ(r.size(), 2 * 49999 + 4);
    EXPECT_EQ(Pos(r[r.size() - 3], 9, 14), "99998Q");
    EXPECT_EQ(Pos(r[r.size() - 2], 18, 23), "100000");

    // The title added here would have its P numbered 99999, which fits, and its Q 100000, which
    // does not. With the two headers before it, that Q is record 100002 of the file, as the
    // message says.
    TbeTitulo t;
    PreencherTitulo(t, "104", 49999);
    cob.Titulos().Add(t);
    // The first generation left a file under this name. It has to go before the refusal is tried,
    // or the check at the end would find it.
    QFile::remove(cob.NomeArquivo);
    EXPECT_EQ(Mensagem([&] { cob.GerarRemessa(); }),
              "O campo registro do lote (\"100000\") tem mais de 5 posições e não cabe no registro 100002 do arquivo remessa "
              "(posições 9 a 13)");
    EXPECT_FALSE(QFileInfo::exists(cob.NomeArquivo));
}

} // namespace boleto_cnab_cnab240_test
