// The collection: choosing the bank, the file on disk, refusing bad return files without touching
// what it holds, and the text report.
#include "cnab_test_support.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace boleto_cnab_cobranca_test {

using namespace cnabtest;

namespace {

// Drives TbeCobranca through remittance, return and report, checking both the answer and the state
// it leaves behind. Remittance cases fill a collection with Preencher, call GerarRemessa and look
// at the file in the test's own folder; return cases mostly alter records of a fixture, write them
// with Gravar and call LerRetorno. Splitting bytes into lines and decoding them is tested directly
// through U_Cobranca. Report cases compare the lines of Relatorio, where nine entries of file
// block come before the titles. A failure is either an exception with a message or a plain false,
// and the two leave different state.
class Cobranca : public CnabTest {};

TEST_F(Cobranca, RemittanceWithoutTitlesWritesNoFile)
{
    TbeCobranca cob;
    cob.NomeArquivo = Arquivo("vazia.rem");
    EXPECT_EQ(Mensagem([&] { cob.GerarRemessa(); }),
              "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    EXPECT_FALSE(QFileInfo::exists(cob.NomeArquivo));
    // The test never sets the movement, so tmRetorno here means the empty list is refused before
    // GerarRemessa switches it. A refusal over the bank comes after the switch and leaves
    // tmRemessa.
    EXPECT_EQ(cob.TipoMovimento, tmRetorno);
}

TEST_F(Cobranca, RemittanceMovementIsRemittanceOrTestRemittance)
{
    // A test remittance keeps its movement; the other values tried become tmRemessa. That includes
    // tmRetornoTeste, so the test flag of a return does not carry over to the remittance made from
    // it.
    const struct { TTipoMovimento antes, depois; } casos[] = {
        {tmRetorno, tmRemessa}, {tmRetornoTeste, tmRemessa}, {tmOutro, tmRemessa},
        {tmRemessa, tmRemessa}, {tmRemessaTeste, tmRemessaTeste},
    };
    for (const auto& c : casos) {
        TbeCobranca cob;
        Preencher(cob, "341", 1);
        cob.TipoMovimento = c.antes;
        ASSERT_TRUE(cob.GerarRemessa());
        EXPECT_EQ(cob.TipoMovimento, c.depois) << int(c.antes);
    }
}

TEST_F(Cobranca, TheFirstTitleChoosesTheBank)
{
    // The code is padded to three digits before it reaches the message: 41 shows as 041 and an
    // empty code as 000. Bank 001 gets a different text, with its name, because it is registered
    // but writes no remittance.
    const struct { const char* banco; QString mensagem; } casos[] = {
        {"999", "Processamento de arquivos remessa / retorno para o banco 999 não está disponível"},
        {"41", "Processamento de arquivos remessa / retorno para o banco 041 não está disponível"},
        {"", "Processamento de arquivos remessa / retorno para o banco 000 não está disponível"},
        {"001", "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA"},
    };
    for (const auto& c : casos) {
        TbeCobranca cob;
        Preencher(cob, "341", 2);
        // The second title stays with bank 341, which can write a remittance, so the refusal
        // proves that the first title decided.
        cob.Titulos().GetItem(0)->Cedente->ContaBancaria->Banco.SetCodigo(c.banco);
        EXPECT_EQ(Mensagem([&] { cob.GerarRemessa(); }), c.mensagem);
        EXPECT_FALSE(QFileInfo::exists(cob.NomeArquivo));
        EXPECT_EQ(cob.TipoMovimento, tmRemessa);
    }
    // A bank that declines without a message: no file, and the collection says so.
    TbeCobranca cob;
    Preencher(cob, "756", 1);
    EXPECT_FALSE(cob.GerarRemessa());
    EXPECT_FALSE(QFileInfo::exists(cob.NomeArquivo));
}

TEST_F(Cobranca, RemittanceReplacesAnEarlierFileAndReportsAFileThatCannotBeCreated)
{
    TbeCobranca cob;
    Preencher(cob, "341", 1);
    Gravar(cob.NomeArquivo, QStringList{"anterior", "com", "mais", "linhas", "que a nova"});
    ASSERT_TRUE(cob.GerarRemessa());
    // One title makes three records, header, detail and trailer, each of 400 positions plus CR LF:
    // 3 * 402 = 1206 bytes. Appending to the 41 bytes of the earlier file would give 1247.
    EXPECT_EQ(Bytes(cob.NomeArquivo).size(), 3 * 402);

    cob.NomeArquivo = Arquivo("sem/pasta/remessa.rem");
    // The folder sem/pasta does not exist and GerarRemessa does not create it. Just the start of
    // the message is compared; what follows the file name is left open.
    EXPECT_TRUE(Mensagem([&] { cob.GerarRemessa(); }).startsWith("Cannot create file \"" + cob.NomeArquivo + "\"."));
}

TEST_F(Cobranca, FilesAreWrittenInTheAnsiCodePageWithCrLf)
{
    const QString arquivo = Arquivo("ansi.txt");
    // Three rules in one call: the euro sign becomes the single byte 0x80 of Windows-1252, a
    // character outside the code page (the omega) becomes a question mark, and an empty line still
    // gets its CR LF.
    U_Cobranca::GravarLinhas(arquivo, QStringList{QString::fromUtf8("Ação €1"), QString::fromUtf8("Ω"), ""});
    EXPECT_EQ(Bytes(arquivo), QByteArray("A\xE7\xE3o \x80" "1\r\n?\r\n\r\n"));
}

TEST_F(Cobranca, LinesAreReadWithAnyEndingAndTheirEncoding)
{
    // An ending closes a line and does not open another, so "a\nb\n" is two lines, while an
    // unended last line still counts. CR LF is one ending, but the lone LF after it in the mixed
    // case gives an empty line. In the case past eight bytes, 0x80 stands at offset 10, where a
    // check of the first eight alone would miss it. The UTF-16 arrays carry explicit lengths
    // because a QByteArray built from a plain literal stops at the first zero byte.
    const struct { const char* caso; QByteArray bytes; QStringList linhas; } casos[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"mixed, last line unended", "a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"empty", "", {}},
        {"ANSI", "\xC9\x80\x93x\r\n", {QString::fromUtf8("É€“x")}},
        {"ANSI past the first eight bytes", "abcdefghij\x80k\r\nplain\r\n", {QString::fromUtf8("abcdefghij€k"), "plain"}},
        {"UTF-8 mark", "\xEF\xBB\xBF\xC3\x89\r\n", {QString::fromUtf8("É")}},
        {"UTF-16 LE mark", QByteArray("\xFF\xFE\xC9\x00\r\x00\n\x00", 8), {QString::fromUtf8("É")}},
        {"UTF-16 BE mark", QByteArray("\xFE\xFF\x00\xC9\x00\n", 6), {QString::fromUtf8("É")}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(U_Cobranca::LerLinhas(c.bytes), c.linhas) << c.caso;
}

TEST_F(Cobranca, LinesFoundAsTheyAreAskedForMatchTheWholeFilesLines)
{
    // The readers walk a file asking whether the next line is there, jump ahead to a line not reached
    // yet and come back to one already passed; every way must see the lines the whole file holds.
    const struct { const char* caso; QByteArray bytes; QStringList linhas; } casos[] = {
        {"CR LF", "a\r\nbb\r\nccc\r\n", {"a", "bb", "ccc"}},
        {"CR then LF far apart", "a\rb\r\nc\nd", {"a", "b", "c", "d"}},
        {"mixed, last line unended", "a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"a CR closing the bytes", "a\r\nb\r", {"a", "b"}},
        {"one line, no ending", "linha", {"linha"}},
        {"empty", "", {}},
    };
    for (const auto& c : casos) {
        const QByteArray& b = c.bytes;
        const qsizetype n = c.linhas.size();
        // The first reader goes strictly forward, asking Contem(i) before at(i) and size() last,
        // so lines are found one at a time and the count must agree once the end is reached.
        const TLinhasRetorno andando = U_Cobranca::LinhasRetorno(b.constData(), b.size());
        QStringList vistas;
        for (qsizetype i = 0; andando.Contem(i); ++i)
            vistas << andando.at(i);
        EXPECT_EQ(vistas, c.linhas) << c.caso;
        EXPECT_EQ(andando.size(), n) << c.caso;

        // A second, fresh reader is needed: the first has already passed every line, so a jump on
        // it would prove nothing. Here the last line is asked for first and the earlier ones
        // afterwards.
        const TLinhasRetorno saltando = U_Cobranca::LinhasRetorno(b.constData(), b.size());
        EXPECT_EQ(saltando.isEmpty(), n == 0) << c.caso;
        // For the empty case n - 1 is -1, so value must also accept a negative index and answer an
        // empty string.
        EXPECT_EQ(saltando.value(n - 1), n ? c.linhas.last() : QString()) << c.caso;
        EXPECT_FALSE(saltando.Contem(n)) << c.caso;
        for (qsizetype i = 0; i < n; ++i)
            EXPECT_EQ(saltando.at(i), c.linhas.at(i)) << c.caso << " " << i;
        // Unlike at, value is asked outside the range on both sides and must give an empty string.
        // QString() compares equal to "", so null against empty is not told apart.
        EXPECT_EQ(saltando.value(n), QString()) << c.caso;
        EXPECT_EQ(saltando.value(-1), QString()) << c.caso;
    }
    // Room for about as many lines as the file holds when they are as long as the first.
    const QByteArray iguais = QByteArray("0123456789\r\n").repeated(1000);
    // Each line takes 12 bytes with its ending, so 12000 bytes should give 12000 / 12 = 1000. One
    // line too many is accepted, one too few is not, since the figure is meant for reserving room.
    const qsizetype estimativa = U_Cobranca::LinhasRetorno(iguais.constData(), iguais.size()).Estimativa();
    EXPECT_GE(estimativa, 1000);
    EXPECT_LE(estimativa, 1001);
}

TEST_F(Cobranca, ALineHeldWhileTheNextIsReadKeepsItsText)
{
    // The readers hold a T segment while they read its U: the line cut last must not be written over.
    const QByteArray bytes = "primeira\r\nsegunda linha\r\nx";
    const TLinhasRetorno linhas = U_Cobranca::LinhasRetorno(bytes.constData(), bytes.size());
    ASSERT_EQ(linhas.size(), 3);
    const QString t = linhas.at(0);
    const QString u = linhas.at(1);
    EXPECT_EQ(t, "primeira");
    EXPECT_EQ(u, "segunda linha");
    EXPECT_EQ(linhas.at(2), "x");
    EXPECT_EQ(linhas.value(3), "");
    // Compared a second time because at(2) and value(3) have run since; text sharing storage that
    // the reader reuses could have changed by now.
    EXPECT_EQ(t, "primeira");
}

TEST_F(Cobranca, AReturnWithLfEndingsOrAByteOrderMarkReadsTheSame)
{
    // Both variants come from one fixture, so a difference can only come from endings or encoding.
    // In UTF-8 an accented letter takes two bytes, so a record holding one is longer than 400
    // bytes, and reading it requires its positions to be counted after decoding.
    const QByteArray crlf = Bytes(test::fixturePath("cnab/retorno_341.ret"));
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    const QByteArray utf8 = "\xEF\xBB\xBF" + QString::fromLatin1(crlf).toUtf8();
    for (const QByteArray& conteudo : {lf, utf8}) {
        const QString arquivo = Arquivo("retorno.ret");
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        // Closed before LerRetorno opens the same path, so that buffered bytes are already in the
        // file.
        f.close();
        TbeCobranca cob;
        cob.NomeArquivo = arquivo;
        ASSERT_TRUE(cob.LerRetorno());
        ASSERT_EQ(cob.Titulos().Count(), 3);
        EXPECT_EQ(cob.Titulos().GetItem(0)->Sacado.Nome.trimmed(), QString::fromUtf8("JOSÉ DA SILVA"));
    }
}

TEST_F(Cobranca, ABadReturnFileIsRefusedAndChangesNothing)
{
    const QStringList bom = Fixture("retorno_341.ret");
    // The line index counts from 0 but the position from 1, as in Trocar. So com(2, 153, ...)
    // changes the record that messages call Registro 3, at position 153.
    const auto com = [&](int linha, int posicao, const QString& texto) {
        QStringList l = bom;
        l[linha] = Trocar(l[linha], posicao, texto);
        return l;
    };
    QStringList curta = bom;
    // Removes 20 of the 400 positions of the third record, hence the 380 in the message. The
    // header keeps its length, so the layout is still recognised as CNAB400.
    curta[2].chop(20);
    QStringList cabecalhoCurto = bom;
    // At 399 characters the first record fits neither layout, so the message names both.
    cabecalhoCurto[0].chop(1);
    const QString nome = Arquivo("ruim.ret");
    // The cases go from the header inwards: record length, return mark, bank code at position 77,
    // then fields of a detail. The made-up CNAB240 file has three lines because a shorter one
    // would answer false instead of raising. The code "41 " is quoted unpadded, which explains the
    // two blanks in its message, whereas SetCodigo turns 41 into 041. 310225 is refused as 31
    // February.
    const struct { const char* caso; QStringList linhas; QString mensagem; } casos[] = {
        {"a short detail record", curta, "O registro 3 do arquivo retorno tem 380 posições; o layout pede 400"},
        {"a first record of another length", cabecalhoCurto,
         nome + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"},
        {"a remittance header", com(0, 1, "01REMESSA"),
         nome + " não é um arquivo de retorno de cobrança com layout CNAB400"},
        {"a 240 header that is no return", QStringList{QString(240, '0'), QString(240, ' '), QString(240, ' ')},
         nome + " não é um arquivo de retorno de cobrança com layout CNAB240"},
        {"an unknown bank", com(0, 77, "999"),
         "Processamento de arquivos remessa / retorno para o banco 999 não está disponível"},
        {"a bank code read as it stands", com(0, 77, "41 "),
         "Processamento de arquivos remessa / retorno para o banco 41  não está disponível"},
        {"a bank without return files", com(0, 77, "001"),
         "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA"},
        // The first detail was read already; the list still holds the earlier return's titles.
        {"a bad amount in a later record", com(2, 153, "00000001234X6"),
         "Registro 3, posições 153 a 165: \"00000001234X6\" não é um valor válido"},
        {"a credit date that is no date", com(2, 296, "310225"),
         "Registro 3, posições 296 a 301: \"310225\" não é uma data válida"},
    };

    TbeCobranca cob;
    cob.NomeArquivo = test::fixturePath("cnab/retorno_104_240.ret");
    ASSERT_TRUE(cob.LerRetorno());
    // A successful read sets tmRetorno, so a value set by hand reveals a refused read that stored
    // its own movement.
    cob.TipoMovimento = tmRetornoTeste;
    // Kept as a pointer so that the loop checks identity: the list must hold the very same title
    // object, not an equal one read again.
    const TbeTitulo* primeiro = cob.Titulos().GetItem(0);
    // One collection goes through all the cases, so each refusal must leave it ready for the next.
    // The CNAB400 files among them must not replace laCNAB240, even when the failure comes after
    // the layout was recognised.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Gravar(nome, c.linhas);
        cob.NomeArquivo = nome;
        EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }), c.mensagem);
        ASSERT_EQ(cob.Titulos().Count(), 3);
        EXPECT_EQ(cob.Titulos().GetItem(0), primeiro);
        EXPECT_EQ(cob.LayoutArquivo, laCNAB240);
        EXPECT_EQ(cob.TipoMovimento, tmRetornoTeste);
        EXPECT_EQ(cob.NumeroArquivo, 321);
        EXPECT_EQ(cob.DataArquivo, EncodeDate(2025, 3, 18));
    }
    cob.NomeArquivo = Arquivo("nao-existe.ret");
    // A missing file is also refused by exception, and the three titles stay.
    EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }), "O arquivo " + cob.NomeArquivo + " não foi localizado");
    EXPECT_EQ(cob.Titulos().Count(), 3);
}

TEST_F(Cobranca, AReturnOfFewerThanThreeLinesAnswersFalse)
{
    TbeCobranca cob;
    cob.NomeArquivo = test::fixturePath("cnab/retorno_341.ret");
    ASSERT_TRUE(cob.LerRetorno());
    // Values that reading this fixture would not give, so that finding them afterwards shows the
    // short file left them alone.
    cob.LayoutArquivo = laOutro;
    cob.TipoMovimento = tmOutro;
    cob.NomeArquivo = Arquivo("curto.ret");
    Gravar(cob.NomeArquivo, Fixture("retorno_341.ret").mid(0, 2));
    // Two lines are too few for a return, but this is no exception: the titles of the earlier
    // return are cleared, while layout and movement stay. A caller that gets false has therefore
    // lost the old list.
    EXPECT_FALSE(cob.LerRetorno());
    EXPECT_EQ(cob.Titulos().Count(), 0);
    EXPECT_EQ(cob.LayoutArquivo, laOutro);
    EXPECT_EQ(cob.TipoMovimento, tmOutro);
}

TEST_F(Cobranca, LerRetornoAnswersWhatTheBankReaderAnswered)
{
    // Bank 237 reads no returns and says so only by answering false.
    QStringList linhas = Fixture("retorno_341.ret");
    linhas[0] = Trocar(linhas[0], 77, "237");
    TbeCobranca cob;
    cob.NomeArquivo = Arquivo("237.ret");
    Gravar(cob.NomeArquivo, linhas);
    // The header is accepted before the bank reader is called, so a false from that reader leaves
    // the file's layout and movement in place and the list empty. Compare the short file, where
    // layout and movement are untouched.
    EXPECT_FALSE(cob.LerRetorno());
    EXPECT_EQ(cob.Titulos().Count(), 0);
    EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cob.TipoMovimento, tmRetorno);
}

// ---- Report ------------------------------------------------------------------------------------

TEST_F(Cobranca, ReportOfACollectionWithoutTitlesIsTheFileBlock)
{
    TbeCobranca cob;
    cob.NomeArquivo = "C:\\cobranca\\ret.txt";
    cob.NumeroArquivo = 17;
    cob.DataArquivo = EncodeDate(2025, 3, 14) + EncodeTime(10, 15, 30);
    cob.LayoutArquivo = laCNAB240;
    cob.TipoMovimento = tmRemessaTeste;
    const QString iguais(80, '=');
    // These nine entries are the whole block, which is why the other report tests skip it with
    // mid(9).
    EXPECT_EQ(cob.Relatorio(), QStringList({iguais, "", "Nome do arquivo  : C:\\cobranca\\ret.txt",
                                            "Número do arquivo: 17", "Data do arquivo  : 14/03/2025 10:15:30",
                                            "Layout do arquivo: CNAB240", "Tipo de movimento: Remessa - Teste", "",
                                            iguais}));
    // A date at midnight is printed without a time; the earlier 10:15:30 was shown in full.
    cob.DataArquivo = EncodeDate(2025, 3, 14);
    cob.LayoutArquivo = laOutro;
    cob.TipoMovimento = tmOutro;
    const QStringList r = cob.Relatorio();
    EXPECT_EQ(r.mid(4, 3), QStringList({"Data do arquivo  : 14/03/2025", "Layout do arquivo: Outro",
                                         "Tipo de movimento: Outro"}));
}

TEST_F(Cobranca, ReportOfATitle)
{
    TbeCobranca cob;
    Preencher(cob, "341", 1);
    TbeTitulo& t = *cob.Titulos().GetItem(0);
    t.TipoOcorrencia = toRetornoLiquidado;
    // A reason made of blanks counts as none: the expected report has no line for it.
    t.MotivoRejeicaoComando = "  ";
    t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1;
    t.Carteira = "109";
    t.DataCredito = EncodeDate(2025, 3, 12);
    t.ValorDocumento = 100;
    t.ValorDespesaCobranca = 2.5;
    t.ValorMoraJuros = 1;
    t.ValorIOF = 0.38;
    // The credit line adds interest and other credits and takes off the collection expense: 100 +
    // 1 + 1234567.891 - 2.50 = 1234666.391, shown as 1.234.666,39. The IOF of 0.38 has its own
    // line but does not enter the sum.
    t.ValorOutrosCreditos = 1234567.891;
    t.Remessa->DataProtesto = EncodeDate(2025, 4, 1);
    // With tiOutro the number is printed as typed under the label Inscrição, while the
    // beneficiary's CNPJ is punctuated.
    t.Sacado.TipoInscricao = tiOutro;
    t.Sacado.NumeroCPFCGC = "ISENTO";
    t.Sacado.Endereco->CEP = "88015000";
    // Instructions come out as a single entry of the list, with CR LF after each one, the last
    // included.
    t.Remessa->Instrucoes = QStringList{"Linha 1", "Linha 2"};
    const QStringList r = cob.Relatorio();
    ASSERT_GT(r.size(), 9);
    EXPECT_EQ(r.mid(9), QStringList({
        "",
        "Tipo ocorrência  : O título foi liquidado",
        "Seu número       : NF1000",
        "Nosso número     : 2000-6",
        "Carteira         : 109",
        "Número documento : DOC0",
        "Data documento   : 01/03/2025",
        "Data vencimento  : 10/03/2025",
        "Data crédito     : 12/03/2025",
        "Valor documento  : 100,00",
        "Despesa cobrança : 2,50",
        "Valor mora/juros : 1,00",
        "Outros acréscimos: 1.234.567,89",
        "Valor IOF        : 0,38",
        "Valor do crédito : 1.234.666,39",
        "Protestar em     : 01/04/2025",
        "CEDENTE",
        " Nome / CNPJ     : Frigorífico Boa Carne Ltda / 12.345.678/0001-90",
        " Banco/Ag./Conta : 341-7 - Banco Itaú S.A. / 0057 / 12345-8",
        " Código cedente  : 123456-7",
        "SACADO",
        " Nome / Inscrição: José da Conceição 0 / ISENTO",
        " Endereço        : Rua das Flores 120 Sala 3 - Centro - Florianópolis - SC - 88015-000",
        "<INSTRUÇÕES>     :",
        "Linha 1\r\nLinha 2\r\n",
        "",
        QString(80, '-'),
    }));
}

TEST_F(Cobranca, RemittanceReportCarriesEveryPostcodeWhole)
{
    // Every digit of an eight-digit postcode reaches the file and the report's address lines.
    const struct { const char* cep; const char* mostrado; } ceps[] = {
        {"88015000", "88015-000"}, {"01310100", "01310-100"}, {"69900999", "69900-999"},
    };
    const int n = int(std::size(ceps));
    TbeCobranca cob;
    Preencher(cob, "341", n);
    // The codes differ in their last three digits on purpose: 88015000 alone would still pass if
    // five digits were kept and padded with zeros. The leading zero of 01310100 would be lost if
    // the code were treated as a number.
    for (int i = 0; i < n; ++i)
        cob.Titulos().GetItem(i)->Sacado.Endereco->CEP = ceps[i].cep;
    // The complement is left empty, and the expected line keeps its place as a second blank after
    // 4100. Only the first title gets this address; without one, the CEDENTE block has no address
    // line.
    TbeEndereco& e = cob.Titulos().GetItem(0)->Cedente->Endereco;
    e.Rua = "Rodovia SC 401";
    e.Numero = "4100";
    e.Bairro = "Saco Grande";
    e.Cidade = "Florianópolis";
    e.Estado = "SC";
    e.CEP = "88032005";
    ASSERT_TRUE(cob.GerarRemessa());
    const QStringList registros = Registros(cob.NomeArquivo);
    // A header and a trailer surround the details, so title i is in registros[i + 1].
    ASSERT_EQ(registros.size(), n + 2);
    const QStringList r = cob.Relatorio();
    EXPECT_TRUE(r.contains("Tipo de movimento: Remessa"));
    EXPECT_TRUE(r.contains(" Endereço        : Rodovia SC 401 4100  - Saco Grande - Florianópolis - SC - 88032-005"));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(ceps[i].cep);
        EXPECT_EQ(Pos(registros[i + 1], 327, 334), ceps[i].cep);
        EXPECT_TRUE(r.contains(QStringLiteral(" Endereço        : Rua das Flores 120 Sala 3 - Centro - Florianópolis - SC - ")
                               + ceps[i].mostrado));
    }
}

TEST_F(Cobranca, ReportOfDiscountsInterestAndCredit)
{
    // Gives the title lines for a title of 100,00 that has just the changed fields, in a new
    // collection each time, so no case sees another's values.
    const auto bloco = [&](const std::function<void(TbeTitulo&)>& mudar) {
        TbeCobranca cob;
        TbeTitulo t;
        t.ValorDocumento = 100;
        mudar(t);
        cob.Titulos().Add(t);
        return cob.Relatorio().mid(9);
    };
    const auto contem = [](const QStringList& r, const QString& linha) { return r.contains(linha); };

    QStringList r = bloco([](TbeTitulo& t) { t.ValorDesconto = 10; });
    EXPECT_TRUE(contem(r, "Valor desconto   : 10,00"));
    EXPECT_FALSE(contem(r, "Vr. desconto/dia : 10,00"));
    // The date changes the meaning of the amount: without it the discount is one total, with it a
    // value per day, printed directly below its limit date. Interest follows the same rule.
    r = bloco([](TbeTitulo& t) { t.ValorDesconto = 10; t.Remessa->DataDesconto = EncodeDate(2025, 3, 5); });
    // Comparing indexes also covers absence: if both lines were missing, -1 would be compared with
    // 0 and fail.
    EXPECT_EQ(r.indexOf("Vr. desconto/dia : 10,00"), r.indexOf("Desconto até     : 05/03/2025") + 1);
    EXPECT_FALSE(contem(r, "Valor desconto   : 10,00"));
    r = bloco([](TbeTitulo& t) { t.ValorMoraJuros = 0.33; t.Remessa->DataMoraJuros = EncodeDate(2025, 3, 11); });
    EXPECT_EQ(r.indexOf("Valor juros/dia  : 0,33"), r.indexOf("Juros a partir de: 11/03/2025") + 1);
    r = bloco([](TbeTitulo& t) {
        t.DataCredito = EncodeDate(2025, 3, 12);
        t.ValorDespesaCobranca = 2.5;
        t.ValorMoraJuros = 1;
    });
    // 100 + 1 - 2.50 = 98.50.
    EXPECT_TRUE(contem(r, "Valor do crédito : 98,50"));
    // Without a credit date there is no credit line; the payer and beneficiary blocks stay.
    r = bloco([](TbeTitulo& t) { t.ValorAbatimento = 5; t.Remessa->DataAbatimento = EncodeDate(2025, 3, 2); });
    EXPECT_FALSE(r.filter("Valor do crédito").size());
    EXPECT_EQ(r.mid(r.indexOf("Valor documento  : 100,00") + 1, 2),
              QStringList({"Abatimento até   : 02/03/2025", "Valor abatimento : 5,00"}));
    const QStringList partes = r.mid(r.indexOf("CEDENTE"));
    // A party without data still gives its heading and name line, but no bank, code, address or
    // instruction lines: two headings, two names, a blank and the rule make six. CPF is the label
    // for a party whose type was never set.
    ASSERT_EQ(partes.size(), 6);
    EXPECT_TRUE(partes[1].startsWith(" Nome / CPF      :  / "));
    EXPECT_EQ(partes[2], "SACADO");
    EXPECT_TRUE(partes[3].startsWith(" Nome / CPF      :  / "));
    EXPECT_EQ(partes.mid(4), QStringList({"", QString(80, '-')}));
    // Index 0 is the blank line before the title. This is the text for the occurrence a new title
    // starts with.
    EXPECT_EQ(r[1], "Tipo ocorrência  : Registrar o título no banco");
}

TEST_F(Cobranca, ReportOccurrenceTexts)
{
    EXPECT_EQ(U_Cobranca::TextoOcorrencia(toRetornoRecebimentoInstrucaoDispensarJuros),
              "Recebimento de instrucão para dispensar juros");
    EXPECT_EQ(U_Cobranca::TextoOcorrencia(toRetornoRecebimentoInstrucaoAlterarEnderecoSacado),
              "Recebimento instrução para alterar endereço do sacado");
    int naoIdentificadas = 0;
    // Walks the enumeration by number up to its last value used here and counts those that get the
    // fallback text. A new occurrence placed before that value without a text of its own raises
    // the 17.
    for (int i = 0; i <= int(toRetornoOutrasOcorrencias); ++i)
        naoIdentificadas += U_Cobranca::TextoOcorrencia(TTipoOcorrencia(i)) == "Outra ocorrência não identificada";
    EXPECT_EQ(naoIdentificadas, 17);
}

TEST_F(Cobranca, ReportFailsOnAPartysUnknownBank)
{
    TbeCobranca cob;
    TbeTitulo t;
    // Just the payer's bank is set. The report looks up the banks of the parties itself and raises
    // on an unregistered code, with a shorter text than GerarRemessa uses; parties with no bank
    // set are reported without error.
    t.Sacado.ContaBancaria->Banco.SetCodigo("999");
    cob.Titulos().Add(t);
    EXPECT_EQ(Mensagem([&] { cob.Relatorio(); }), "O banco 999 não está disponível");
}

} // namespace

} // namespace boleto_cnab_cobranca_test
