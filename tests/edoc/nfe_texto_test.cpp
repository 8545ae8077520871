// The NF-e import text of the company's own entries as the fiscal clerk meets it: the text of
// each demo entry byte for byte against the layout written out by hand, the file's name, folder
// and first line, the log rows, the entries left out, the emitter types, the failures, the
// conference copy and the list's print button.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "edoc/nfe_text/U_NFe.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/report/report.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"
#include "printing/U_Nota_Entrada_Impressao.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <csignal>
#include <sys/resource.h>

namespace {

using namespace korvel;
using namespace korvel::ui;
using edoc::TF_NFe;

// 2026-11-06, 09:36: the demo's own entries came in two and a half months before.
constexpr TDateTime kDia = 46332;

// Drives the NF-e text generator against a demo database whose clock and company parameters are
// fixed, so that the text, the file name and the log rows can be compared literally. A test first
// changes rows through run or emissor, then registers in a UiScript the dialogs it expects, and
// then calls gera, because gerarNFe opens those dialogs while it runs. What gerarNFe throws does
// not end the test: the application handler puts the message in erros, so a test that expects
// success checks erros, and one that expects a failure reads the text there. Results are read back
// through log, leArquivo and form.
class TextoNFe : public test::ModuleFixture {
protected:
    // The order matters. The options are filled in before the base SetUp, the session is used
    // after it, and pasta must have its value before emissor stores it as the company's
    // destination folder.
    void SetUp() override
    {
        freshOptions.demo = true;
        // The fraction is the time of day: 0.4 of 24 hours is 9.6 hours, or 09:36:00. File names
        // expected below therefore end in 06112026093600, and the log row's creation date reads
        // 06/11/2026 09:36. Changing kDia or the fraction changes those literals too.
        freshOptions.sysdate = kDia + 0.4;
        ModuleFixture::SetUp();
        // Company 1 is the one whose rows emissor and the tests change with CODIGO_EMPRESA = 1.
        // With another company selected, those changes would not reach the generation under test.
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        session->commit();
        Attach();
        session->commit();
        // The folder starts empty, which several tests rely on when they list it: one expects no
        // entry at all after a failed save, and then exactly one file after a good one.
        pasta = test::freshTempDir(QStringLiteral("edoc_nfe_texto"));
        // Type 2 is the emitter type for which the text file and the log rows are written; the
        // EmissorDaEmpresa cases show types 1 and 3 writing neither. The conference copy starts
        // switched off, so a test that wants the preview calls emissor again.
        emissor(2, 0);
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET RECUPERA_IPI = 1"));
        // The handler adds to erros instead of showing a dialog, so a failure inside RunHandler
        // becomes data the test can compare. It captures the fixture, which is why TearDown
        // replaces it before the fixture is gone.
        SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        // The window goes first, while the session set up by the base class still exists. It is
        // null in a test that did not call gera or create the window itself.
        if (form)
            form->Free();
        SetApplicationExceptionHandler({});
        ModuleFixture::TearDown();
    }
    // Executes one statement and commits it, so that no change of a test is left in an open
    // transaction when the generation runs. Tests use it for their own rows, on top of the demo
    // data.
    void run(const QString& sql)
    {
        session->execute(sql);
        session->commit();
    }
    QString valor(const QString& sql) { return session->selectValue(sql).AsString(); }
    // Writes the emitter parameters of company 1. A null destino, the default, means the test's
    // own folder; the check is isNull and not isEmpty, so an empty but non-null string would be
    // stored as it is. The IP is stored with a blank on either side on purpose of the web emitter
    // test, whose expected address has none.
    void emissor(int tipo, int conferencia, const QString& destino = QString())
    {
        run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET TIPO_EMISSOR = %1, IMPRIME_DANFE_CONFERENCIA = %2, PASTA_DESTINO_NFE = '%3', "
                           "IP_NFE = ' 10.0.0.7 ', PORTA_NFE = 8080 WHERE CODIGO_EMPRESA = 1")
                .arg(tipo)
                .arg(conferencia)
                .arg(destino.isNull() ? pasta : destino));
    }
    // Generates the kind for the keys as the list's caller does (window shown, interactive).
    void gera(std::initializer_list<int> chaves, const QString& tipo = QStringLiteral("ES"), int funcao = 1, double nfini = -1)
    {
        // The key list is zero-filled and counted from 1: n is raised before it is used as the
        // index. For the keys 9701 and 9702, slot 0 stays 0, slots 1 and 2 hold the keys, and n is
        // 2, the count handed to gerarNFe.
        edoc::TNronf nronf{};
        int n = 0;
        for (int c : chaves)
            nronf[++n] = c;
        // One window serves all calls of a test, so a second gera also shows whether the state of
        // the first run, such as ArquivoGerado, is reset. TearDown frees it.
        if (!form)
            form = CreateForm<TF_NFe>(nullptr);
        // The global pointer is set just for the length of the call. An exception of gerarNFe ends
        // in erros through RunHandler, so the line that clears the pointer is reached after a
        // failed generation as well.
        edoc::F_NFe = form;
        RunHandler(form, [&] { form->gerarNFe(nronf, n, tipo, nfini, funcao); });
        edoc::F_NFe = nullptr;
    }
    // The invoice's log text: outgoing invoices (returns of purchases 972x, sales 973x, standalone 974x) have their own table.
    QByteArray log(int chave)
    {
        // Integer division drops the last digit, so a key is sorted by its group of ten: 9732 / 10
        // is 973, an outgoing invoice, while 9711 / 10 is 971 and 9751 / 10 is 975, both entries.
        // A demo outgoing invoice outside these three groups would be looked for in the entries'
        // table until its group is added here.
        const bool saida = chave / 10 == 972 || chave / 10 == 973 || chave / 10 == 974;
        // Table and key column change together, since the two log tables name their key
        // differently. The result goes back to Latin-1 bytes so that it can be compared with the
        // fixture and the file byte for byte.
        return valor(QStringLiteral("SELECT NFE FROM KORVEL_MAT.%1 WHERE %2 = %3")
                         .arg(saida ? QStringLiteral("ARQUIVO_TEXTO_NFE") : QStringLiteral("ARQUIVO_TEXTO_NFE_ENTRADA"),
                              saida ? QStringLiteral("SEQUENCIAL_NOTA_SAIDA") : QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
                         .arg(chave))
            .toLatin1();
    }
    // Reads the hand-written text of a demo invoice, found by its key. It is the whole file as
    // generated for that invoice alone, header line included, so tests of several invoices strip
    // that line first.
    static QByteArray fixture(int chave)
    {
        QFile f(test::fixturePath(QStringLiteral("nfe_texto/%1.txt").arg(chave)));
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void.
        // A fixture that cannot be opened is reported by name and then compared as an empty text.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    }
    static QByteArray leArquivo(const QString& caminho)
    {
        // Opened without text mode, so the bytes come back unconverted. The byte comparison and
        // the check that no line feed was written both depend on this.
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return f.readAll();
    }
    // Where two texts part, line by line, for the failure's message.
    static std::string diferencas(const QByteArray& obtido, const QByteArray& esperado)
    {
        // Both texts are cut by linhas, which drops empty lines. Two texts that differ in nothing
        // but extra carriage returns therefore give an empty message here, although the byte
        // comparison beside it fails.
        const QStringList a = linhas(obtido), b = linhas(esperado);
        QString r;
        // The loop runs to the longer text. QStringList::value gives an empty string past the end,
        // so lines missing from one side are printed as empty instead of reading out of range.
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                r += QStringLiteral("line %1\n  got:      %2\n  expected: %3\n").arg(i + 1).arg(a.value(i), b.value(i));
        return r.toStdString();
    }
    // The text's lines, each with its tag.
    static QStringList linhas(const QByteArray& texto) { return QString::fromLatin1(texto).split(QLatin1Char('\r'), Qt::SkipEmptyParts); }
    // Picks the lines of one record, in the text's order. The bar is part of the prefix, so the
    // tag N finds \"N|\" but not \"N02|...\", and O does not collect O07, O08 and O10.
    static QStringList comTag(const QByteArray& texto, const QString& tag)
    {
        QStringList r;
        for (const QString& l : linhas(texto))
            if (l.startsWith(tag + QLatin1Char('|')))
                r << l;
        return r;
    }

    // Null until the first gera of the test; the fixture owns it, as it is created without a
    // parent.
    TF_NFe* form = nullptr;
    QString pasta;
    // Messages collected since the test began, oldest first. gera does not clear it, so a test
    // that provokes several failures in a loop clears it itself.
    QStringList erros;
};

// --- the text of each entry ------------------------------------------------------------------

struct CasoTexto {
    // Tells the reader what the demo invoice covers. The test's name comes from chave instead, so
    // a key can appear once in the list, gtest requiring distinct names.
    const char* what;
    int chave;
    // The kind handed to gerarNFe, which must suit the key: the same window handles entries,
    // returns, sales and cattle purchases by this code, and refuses one it does not know.
    const char* tipo;
};

// A class of its own because TEST_P needs the parameter interface; SetUp runs again for each key,
// so no case sees the log rows or files of another.
class TextoDaNota : public TextoNFe, public ::testing::WithParamInterface<CasoTexto> {};

// Generates one invoice alone and compares its log row and its file with the same fixture. That
// holds just for a single invoice, where the file is the header line plus one block; the test of
// several entries builds its expected file from the blocks.
TEST_P(TextoDaNota, IsTheLayoutByteForByteInTheLogAndTheFile)
{
    const CasoTexto& c = GetParam();
    {
        UiScript script;
        // The text is matched as a part of the message: the full one also names the file and the
        // folder, as the test of several entries shows. Tests that care about the name give more
        // of it.
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({c.chave}, QString::fromLatin1(c.tipo));
    }
    // Stops here on a failure, so the generator's own message is shown instead of the empty file
    // name and missing text that would follow from it.
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const QByteArray esperado = fixture(c.chave);
    EXPECT_EQ(log(c.chave), esperado) << diferencas(log(c.chave), esperado);
    // One invoice: the file is that invoice's log text, in the workstation's code page.
    ASSERT_FALSE(form->ArquivoGerado.isEmpty());
    const QByteArray arquivo = leArquivo(form->ArquivoGerado);
    EXPECT_EQ(arquivo, esperado) << diferencas(arquivo, esperado);
    // Lines end in a bare carriage return. A line feed would mean that a text-mode conversion or a
    // field's own line break had slipped into the file.
    EXPECT_FALSE(arquivo.contains('\n'));
    // Every line starts with its own record's tag: a code the layout does not list still ends
    // its line, so no record runs into the next one.
    static const QRegularExpression linha(QStringLiteral("^[A-Z][0-9]{0,2}\\|"));
    // The first line is skipped because it is the header, \"NOTA FISCAL|\" and the count, which
    // does not fit the pattern of one capital letter and up to two digits before the bar.
    for (const QString& l : linhas(arquivo).mid(1))
        EXPECT_TRUE(linha.match(l).hasMatch()) << l.toStdString();
}

// Adding a case takes a fixture named after its key under nfe_texto, a kind that suits it and, for
// an outgoing invoice, a key in one of the groups that log recognises. The last argument names
// each test by its key, so one invoice can be run alone with a gtest filter such as *9751.
INSTANTIATE_TEST_SUITE_P(NFe, TextoDaNota, ::testing::Values(
    CasoTexto{"ICMS 00 and 20, IPI 50 and 53, PIS and COFINS 01 and 07, carrier exempt from registration", 9701, "ES"},
    CasoTexto{"producer with his property's address, no carrier, no ICMS base, ICMS 41 and 51, codes 99", 9702, "ES"},
    CasoTexto{"ICMS 10 and 60, IPI 99 and 02, PIS by quantity and 08, COFINS 02 and 09", 9703, "ES"},
    CasoTexto{"ICMS 30, 70 and 90, IPI 00, 49 and 99, PIS and COFINS 04, 06 and 07", 9704, "ES"},
    CasoTexto{"codes outside the layout's lists: ICMS 61, PIS 05, COFINS 50", 9705, "ES"},
    CasoTexto{"milk of a cooperative member: one line per milk type and price", 9706, "EC"},
    CasoTexto{"client's return of two sales, one without access key; ICMS 20 and 10 with ST, the ICMS group's note", 9711, "DS"},
    CasoTexto{"return of purchased strap to its maker, by the company's carrier; the purchase without access key", 9721, "DE"},
    CasoTexto{"sale on a sealed trip to a delivery place, a batch's weight, ICMS 00 and 10 with ST, below the fiscal price, two titles of three",
              9731, "F"},
    CasoTexto{"price complement of that sale: a line under its nature, one by weight with discount, the invoice's plate", 9741, "A"},
    CasoTexto{"cattle purchase from a rancher's property: species and weighed lines, the settlement's ICMS of origin, receipt carrier,"
              " weighings, producer invoices and payment split", 9751, "FE"}),
    [](const ::testing::TestParamInfo<CasoTexto>& i) { return std::to_string(i.param.chave); });

// Milk lines are grouped by type and price, not by tax row. The entry has two products and three
// lines, since the first product came in at two prices; a join that repeated lines for the added
// tax row would give more than three.
TEST_F(TextoNFe, AMilkEntryWritesOneLinePerMilkTypeAndPriceWhateverItsTaxRows)
{
    // A third tax row of another nature: the milk lines are not repeated for it.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                       "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) VALUES (97063, 9706, '2.101', 4, 0, 0, 0)"));
    UiScript script;
    script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
    gera({9706}, QStringLiteral("EC"));
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const QStringList itens = comTag(log(9706), QStringLiteral("I"));
    // A fatal check, because the three lines are then read by index. Each quantity times its price
    // gives the line's total: 2000 x 2.35 = 4700.00, 300 x 2.41 = 723.00 and 1000 x 2.20 =
    // 2200.00.
    ASSERT_EQ(itens.size(), 3) << itens.join('\n').toStdString();
    EXPECT_TRUE(itens[0].startsWith(QStringLiteral("I|1| |Leite cru refrigerado| | | |2101|LT|2000.0000|2.3500|4700.00|")));
    EXPECT_TRUE(itens[1].startsWith(QStringLiteral("I|1| |Leite cru refrigerado| | | |2101|LT|300.0000|2.4100|723.00|")));
    EXPECT_TRUE(itens[2].startsWith(QStringLiteral("I|2| |Leite cru - tanque comunitario| | | |2101|LT|1000.0000|2.2000|2200.00|")));
}

// The first item's tax records for the codes it is given: each code's group of fields.
struct CasoCodigos {
    // Codes are tried in several stored lengths, with and without leading digits, since the text
    // must carry two digits whatever the column holds.
    const char* icms;  // stored codes, nullptr for none
    const char* ipi;
    // Used for PIS and for COFINS alike; the update places it in both columns.
    const char* pis;
    // The records after the item's \"N|\" line and before its \"S|\" line, in order, so COFINS
    // itself is outside the comparison.
    QStringList linhas;  // the item's records from N on
};

// Changes the codes of the first item of entry 9701 and reads back its records. The row is
// generated again for each case, which works because a repeated generation replaces the entry's
// log text.
TEST_F(TextoNFe, EachCodeWritesItsGroupAndAnItemWithoutCodesWritesTheDefaults)
{
    // Turns a code into an SQL literal, with nullptr as the keyword NULL and not as an empty
    // quoted text.
    auto sql = [](const char* v) { return v ? QStringLiteral("'%1'").arg(QString::fromLatin1(v)) : QStringLiteral("NULL"); };
    // Two digits of the ICMS code reach the text: 000 and 100 both give 00, and 5 is padded to 05.
    // The code then picks the record: 00 writes N02 with base, rate and tax (1000.00 at 12% is
    // 120.00), while 41, 05 and the default 40 write the short N06. IPI 50 and 99 write O07 and
    // O10, 53 and the default 52 write O08 alone. PIS 01 and 02 go to Q02, 07 to Q04, and 99 to
    // Q05 with Q07; the R records appear with the codes that carry an amount.
    const CasoCodigos casos[] = {
        {"000", "50", "001", {"N02|0|00|3|1000.00|12.00|120.00|", "O| | | | |999|", "O07|50|50.00|", "O10|1000.00|5.00|", "Q|",
                              "Q02|01|1000.00|1.65|16.50|", "R|16.50|", "R02|1000.00|1.65|"}},
        {"100", "99", "002", {"N02|0|00|3|1000.00|12.00|120.00|", "O| | | | |999|", "O07|99|50.00|", "O10|1000.00|5.00|", "Q|",
                              "Q02|02|1000.00|1.65|16.50|", "R|16.50|", "R02|1000.00|1.65|"}},
        {"41", "53", "007", {"N06|0|41|", "O| | | | |999|", "O08|53|", "Q|", "Q04|07|"}},
        {"5", "50", "99", {"N06|0|05|", "O| | | | |999|", "O07|50|50.00|", "O10|1000.00|5.00|", "Q|", "Q05|99|16.50|",
                           "Q07|1000.00|1.65|", "R|16.50|", "R02|1000.00|1.65|"}},
        {nullptr, nullptr, nullptr, {"N06|0|40|", "O| | | | |999|", "O08|52|", "Q|", "Q04|07|"}},
    };
    for (const CasoCodigos& c : casos) {
        // Failures inside the loop would look alike, so the trace adds the case's expected records
        // to each of them.
        SCOPED_TRACE(c.linhas.join(' ').toStdString());
        // Placeholder 3 stands twice in the statement, and one arg call fills both places. Item
        // 97011 is the entry's first, the one the search below finds.
        run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET SITUACAO_TRIBUTARIA_ICMS = %1, SITUACAO_TRIBUTARIA_IPI = %2, "
                           "SITUACAO_TRIBUTARIA_PIS = %3, SITUACAO_TRIBUTARIA_COFINS = %3 WHERE SEQUENCIAL_ITEM_ENTRADA = 97011")
                .arg(sql(c.icms), sql(c.ipi), sql(c.pis)));
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9701});
        const QStringList todas = linhas(log(9701));
        // Looks for the whole line, so \"N|\" does not stop at N02 or N06, and the first match
        // belongs to the first item.
        const int n = todas.indexOf(QStringLiteral("N|"));
        const int s = todas.indexOf(QStringLiteral("S|"));
        // The header stands at index 0, so a found record has a higher index, and the -1 of a
        // missing one fails the check before it is used to cut the list.
        ASSERT_GT(n, 0);
        ASSERT_GT(s, n);
        EXPECT_EQ(todas.mid(n + 1, s - n - 1), c.linhas);
    }
}

// Three entries are generated together and their logs joined, so that the absence of the IPI
// records is checked over items with different IPI codes and not over a single one.
TEST_F(TextoNFe, WithoutIpiRecoveryNoItemWritesTheIpiRecords)
{
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET RECUPERA_IPI = 0"));
    UiScript script;
    script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
    gera({9701, 9703, 9704});
    const QByteArray todos = log(9701) + log(9703) + log(9704);
    for (const char* tag : {"O", "O07", "O08", "O10"})
        EXPECT_TRUE(comTag(todos, QString::fromLatin1(tag)).isEmpty()) << tag;
    // The control for the loop above: seven items did write their tax records, so the IPI tags are
    // missing because the option is off and not because the text is empty.
    EXPECT_EQ(comTag(todos, QStringLiteral("N")).size(), 7);
}

TEST_F(TextoNFe, TheWeightsFollowTheCompanysDecimalsOrAreLeftBlank)
{
    struct Caso {
        const char* exibe;
        // Text put straight into the statement, which lets a case give NULL as well as a number.
        const char* casas;
        const char* x26;
    };
    const Caso casos[] = {
        {"1", "2", "X26|14|CAIXA| | |1234.570|1300.500|"},
        {"1", "NULL", "X26|14|CAIXA| | |1234.567|1300.500|"},
        {"0", "3", "X26|14|CAIXA| | | | |"},
    };
    for (const Caso& c : casos) {
        run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET EXIBE_PESO_NFE_ENTRADA = %1, CASA_DECIMAL_PESO_NFE = %2 WHERE CODIGO_EMPRESA = 1")
                .arg(QString::fromLatin1(c.exibe), QString::fromLatin1(c.casas)));
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9701});
        EXPECT_EQ(comTag(log(9701), QStringLiteral("X26")), QStringList{QString::fromLatin1(c.x26)}) << c.exibe << " " << c.casas;
    }
}

// --- the file ---------------------------------------------------------------------------------

TEST_F(TextoNFe, SeveralEntriesMakeOneFileNamedByTheirLowestAndHighestNumbers)
{
    UiScript script;
    // Names the whole message, unlike most tests. The numbers are the lowest and highest invoice
    // numbers generated, 7101 and 7105, not the keys 9701 and 9705 and not the order in which they
    // were chosen.
    script.ExpectMessage(QStringLiteral("Arquivo NFe_7101-7105_KORVEL_06112026093600.txt gerado com sucesso!\nSalvo em: ") + pasta, mrOk);
    // Chosen out of order, and one key that is no invoice at all.
    gera({9705, 9701, 123456, 9703});
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(form->ArquivoGerado, QDir(pasta).filePath(QStringLiteral("NFe_7101-7105_KORVEL_06112026093600.txt")));
    const QByteArray arquivo = leArquivo(form->ArquivoGerado);
    // The header line counts them; the blocks follow in the invoices' number order.
    const QByteArray semCabecalho = [](QByteArray b) { return b.mid(b.indexOf('\r') + 1); }(fixture(9701));
    // Drops everything up to and including the first carriage return, that is, the header of a
    // single-invoice fixture, leaving the invoice's block.
    auto bloco = [](const QByteArray& um) { return um.mid(um.indexOf('\r') + 1); };
    // The header counts 3 although four keys were given, because 123456 matched no invoice. The
    // file has one header, so each fixture gives just its block, placed by invoice number.
    const QByteArray esperado = QByteArray("NOTA FISCAL|3|\r") + semCabecalho + bloco(fixture(9703)) + bloco(fixture(9705));
    EXPECT_EQ(arquivo, esperado) << diferencas(arquivo, esperado);
    // One log row for each invoice written, none for the unknown key.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA")), QStringLiteral("3"));
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIO_CRIACAO || ' ' || TO_CHAR(DATA_CRIACAO, 'DD/MM/YYYY HH24:MI') FROM "
                                   "KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9703")),
              QStringLiteral("KORVEL 06/11/2026 09:36"));
    // The key lists: the choice stays, the NF-e ids are cleared at the end.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1")), QStringLiteral("4"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 2")), QStringLiteral("0"));
}

// The log holds one row per entry: generating it again replaces the text and the user instead of
// adding a second row.
TEST_F(TextoNFe, TheSameEntryGeneratedTwiceUpdatesItsLogRow)
{
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9701});
    }
    // Spoils the row between the two runs. Without this, a second generation that left the row
    // alone would pass, since the text would be the same.
    run(QStringLiteral("UPDATE KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA SET NFE = 'antigo', USUARIO_CRIACAO = 'OUTRO'"));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9701});
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA")), QStringLiteral("1"));
    EXPECT_EQ(log(9701), fixture(9701));
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIO_CRIACAO FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA")), QStringLiteral("KORVEL"));
}

// The log rows are written even when the file cannot be saved, so the text of both entries remains
// in the database after the error. ArquivoGerado stays empty, which tells a caller that there is
// no file.
TEST_F(TextoNFe, AMissingFolderNamesTheFileAndTheFolderAndKeepsTheLogRows)
{
    const QString ausente = QDir(pasta).filePath(QStringLiteral("nao/existe"));
    // The conference copy is switched on here, yet the test registers no preview and no success
    // message: after a failed save neither is expected.
    emissor(2, 1, ausente);
    gera({9701, 9702});
    ASSERT_EQ(erros.size(), 1);
    // Compared from the start only, because the cause of the failure follows the last carriage
    // return and its wording comes with the failure.
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral(" - Erro ao salvar o arquivo: NFe_7101-7102_KORVEL_06112026093600.txt\rVerifique se o caminho ")
                                    + ausente + QStringLiteral(" está acessível.\r")))
        << erros[0].toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA")), QStringLiteral("2"));
    EXPECT_TRUE(form->ArquivoGerado.isEmpty());
}

// A disk that fills while the text is written (a file-size limit stands in for it) leaves no file
// for the emitter to take, under its name or any other, and the message names the cause.
TEST_F(TextoNFe, AFullDiskLeavesNoPartialFileAndTheMessageSaysWhy)
{
    rlimit limite{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limite), 0);
    // Kept to restore the process afterwards. A limit left in place would make file writes of
    // later tests in the same process fail.
    const rlimit antes = limite;
    // Just the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    limite.rlim_cur = 200;   // the two entries' text is several kilobytes
    struct sigaction ignora {}, anterior {};
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write return an error, which is what the saving code has to deal with.
    ignora.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignora, &anterior);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    // The limit holds for any file the process writes, so it is lifted right after this call,
    // before the checks below can stop the test. It is lifted before the old signal action
    // returns, so no write meets the limit with the default action in force.
    gera({9701, 9702});
    ::setrlimit(RLIMIT_FSIZE, &antes);
    ::sigaction(SIGXFSZ, &anterior, nullptr);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_EQ(erros[0], QStringLiteral(" - Erro ao salvar o arquivo: NFe_7101-7102_KORVEL_06112026093600.txt\rVerifique se o caminho ") + pasta
                            + QStringLiteral(" está acessível.\rdisco cheio"));
    // Hidden entries are listed too, so a half-written temporary file with a dotted name would be
    // found as well.
    EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(form->ArquivoGerado.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA")), QStringLiteral("2")) << "the log rows stay";

    // With room again the same call writes the whole file.
    UiScript script;
    // The script is created after the failed run, which was expected to show no message at all.
    script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
    gera({9701, 9702});
    EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("NFe_7101-7102_KORVEL_06112026093600.txt")}));
}

TEST_F(TextoNFe, ForbiddenCharactersOfTheUserLeaveTheFileName)
{
    // The name is built from the connection's user; the engine lets a test name it.
    session->setUser(QStringLiteral("ANA/SOUZA:2"));
    UiScript script;
    // The slash and the colon are dropped, not replaced, so ANA/SOUZA:2 becomes ANASOUZA2. With
    // one invoice its number stands on both sides of the hyphen.
    script.ExpectMessage(QStringLiteral("Arquivo NFe_7101-7101_ANASOUZA2_06112026093600.txt gerado com sucesso!"), mrOk);
    gera({9701});
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// --- entries left out, emitter types, kinds -------------------------------------------------------

TEST_F(TextoNFe, AnEntryWhoseRecordsCannotBeJoinedIsListedAsNotGenerated)
{
    // The supplier's postal code is not registered: the header query cannot return the entry.
    run(QStringLiteral("UPDATE KORVEL_VEN.ENTIDADE SET CEP = '99999999' WHERE ID_ENTIDADE = 9702"));
    UiScript script;
    // Entry 7102 is left out of the file, so the name runs from 7101 to 7101 although three keys
    // were chosen.
    script.ExpectMessage(QStringLiteral("Arquivo NFe_7101-7101_"), mrOk);
    // The checks run inside the modal window, while it is open, because the progress window behind
    // it has to be examined in the same moment. The lambda must close the window in the end, which
    // it does through the OK button.
    script.ExpectModal(QStringLiteral("F_NFe_Msg"), [&](TForm* f) {
        auto* m = static_cast<edoc::TF_NFe_Msg*>(f);
        EXPECT_EQ(m->Caption(), QStringLiteral("Atenção"));
        EXPECT_EQ(m->Label1->Caption(), QStringLiteral("Não foi gerado arquivo NF-e para a(s) nota(s) abaixo:"));
        // One row and not two: 9702 is an invoice that could not be generated, while 555555 is no
        // invoice and is passed over without mention.
        ASSERT_EQ(m->StringGrid1->rowCount(), 1);
        // The invoice number is padded to nine digits, so 7102 reads 000007102.
        EXPECT_EQ(m->StringGrid1->item(0, 0)->text(), QStringLiteral("Nota: 000007102"));
        EXPECT_EQ(m->StringGrid1->item(0, 1)->text(), QStringLiteral("Série: "));
        EXPECT_EQ(m->StringGrid1->item(0, 2)->text(), QStringLiteral("Destinatário: 9702 - José Antônio Ferreira"));
        EXPECT_EQ(m->StringGrid1->columnWidth(2), 326);
        EXPECT_EQ(m->height(), 233);
        EXPECT_FALSE(m->Panel_Dica->isVisible());
        // Opening the hint makes the window taller, from 233 to 370, and the second click brings
        // it back. The clicks go through RunHandler, so an exception in them reaches erros, which
        // is checked after the run.
        RunHandler(m, [&] { m->BitBtn_Dica->Click(); });
        EXPECT_EQ(m->BitBtn_Dica->Caption(), QStringLiteral("Dica <<"));
        EXPECT_EQ(m->height(), 370);
        EXPECT_TRUE(SaveScreenshot(m, QDir(pasta).filePath(QStringLiteral("nao_gerados.png"))));
        // Behind it the progress window has been through its three steps.
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->lblGravandoNFe->isVisible());
        EXPECT_FALSE(form->lblMontandoNFe->font().bold());
        EXPECT_EQ(form->GaugeProgressao->Position(), 1);
        EXPECT_EQ(form->GaugeProgressao->Max(), 3);
        EXPECT_EQ(form->lblBuscandoNFs->Caption(), QStringLiteral("Buscando dados das Notas Fiscais"));
        EXPECT_TRUE(SaveScreenshot(form, QDir(pasta).filePath(QStringLiteral("progresso.png"))));
        RunHandler(m, [&] { m->BitBtn_Dica->Click(); });
        EXPECT_EQ(m->BitBtn_Dica->Caption(), QStringLiteral("Dica >>"));
        EXPECT_EQ(m->height(), 233);
        RunHandler(m, [&] { m->BitBtn_Ok->Click(); });
    });
    gera({9701, 9702, 555555});
    // Proves that the window was shown. Otherwise the checks in the lambda would not have run and
    // the test would pass without them.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9702")),
              QStringLiteral("0"));
}

// Both entries depend on the deleted postal code, so the run ends with nothing to write. No
// success message is registered, and the window lists the two entries.
TEST_F(TextoNFe, NoEntryReturnedWritesNoFileAndListsThemAll)
{
    run(QStringLiteral("DELETE FROM KORVEL_FIN.CEP WHERE CEP = '75380000'"));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_NFe_Msg"), [&](TForm* f) {
        EXPECT_EQ(static_cast<edoc::TF_NFe_Msg*>(f)->StringGrid1->rowCount(), 2);
        f->Close();
    });
    gera({9701, 9703});
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(form->ArquivoGerado.isEmpty());
    EXPECT_TRUE(QDir(pasta).entryList(QDir::Files).isEmpty());
}

struct CasoEmissor {
    const char* what;
    // Given to emissor as they are. SetUp has already stored type 2, so the case must set them
    // again before gera.
    int tipo, conferencia;
    int resposta;    // answer to the question about transmitting, 0 for none asked
    bool navegador;  // the web emitter is opened
};

class EmissorDaEmpresa : public TextoNFe, public ::testing::WithParamInterface<CasoEmissor> {};

// The expected dialogs follow from the case's fields: the preview if the conference copy is on,
// the question if an answer is given, the shell call if the emitter opens. Whatever the answer, no
// file and no log row may result, since these emitter types do not use the text.
TEST_P(EmissorDaEmpresa, OnlyTheTextEmitterWritesFileAndLog)
{
    const CasoEmissor& c = GetParam();
    emissor(c.tipo, c.conferencia);
    {
        UiScript script;
        if (c.conferencia)
            script.ExpectModal(QStringLiteral("F_Preview"), [](TForm* f) { f->SetModalResult(mrOk); });
        if (c.resposta)
            script.ExpectMessage(QStringLiteral("NF-e(s) gerada(s) com sucesso!\nDeseja transmití-la(s)?"), c.resposta);
        if (c.navegador)
            script.ExpectShell(QStringLiteral("open"));
        gera({9701, 9702});
        // A dialog that was registered but not shown would remain pending, so this checks that the
        // preview, the question and the browser did come up.
        EXPECT_EQ(script.Pending(), 0);
        if (c.navegador) {
            // The shell call is the last thing shown, after the preview and the question. Its
            // address is built from the stored IP and port, with the blanks around the IP removed.
            ASSERT_FALSE(script.Shown().empty());
            EXPECT_EQ(script.Shown().back().value, QStringLiteral("http://10.0.0.7:8080/korvel-nfe/"));
        }
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_TRUE(QDir(pasta).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(NFe, EmissorDaEmpresa, ::testing::Values(
    CasoEmissor{"web emitter without conference: nothing", 1, 0, 0, false},
    CasoEmissor{"web emitter: the conference copy and the question, answered No", 1, 1, mrNo, false},
    CasoEmissor{"web emitter: answered Yes opens the emitter", 1, 1, mrYes, true},
    CasoEmissor{"another emitter type reads the entries and writes nothing", 3, 0, 0, false}));

// The kind is rejected with a message that names it, and the valid key beside it leaves no log
// row.
TEST_F(TextoNFe, AnUnknownKindIsRefused)
{
    gera({9701}, QStringLiteral("XX"));
    EXPECT_EQ(erros, QStringList{QStringLiteral("Tipo de nota fiscal XX desconhecido.")});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA")), QStringLiteral("0"));
}

// The key list holds 200 invoices: a count past it is refused before anything is read.
TEST_F(TextoNFe, ACountOutsideTheKeyListIsRefused)
{
    // 201 is the first count past the limit, 5000 lies far beyond it, and -1 covers the lower
    // side.
    for (int n : {201, 5000, -1}) {
        SCOPED_TRACE(n);
        erros.clear();
        edoc::TNronf nronf{};
        // Fills the list with a valid key, so the refusal can come from nothing but the count.
        // gera is not used here because it takes the count from the keys it is given.
        nronf.fill(9701);
        if (!form)
            form = CreateForm<TF_NFe>(nullptr);
        edoc::F_NFe = form;
        RunHandler(form, [&] { form->gerarNFe(nronf, n, QStringLiteral("ES"), -1, 1); });
        edoc::F_NFe = nullptr;
        EXPECT_EQ(erros, QStringList{QStringLiteral("Quantidade de notas inválida: %1 (até 200 por vez).").arg(n)});
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA")), QStringLiteral("0"));
}

// The update must reach one row. The second NF-e row, 9712, is there to be left alone: after the
// run the count of rows with a registration is 1 and the value stands in 9711.
TEST_F(TextoNFe, AClientsReturnGivesItsNFeRowTheSubstituteTaxpayersRegistration)
{
    // Another NF-e row, and the registration the company holds in the client's state.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO) VALUES (9712, 'D')"));
    UiScript script;
    script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
    gera({9711}, QStringLiteral("DS"));
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT INSCRICAO_SUBST_TRIBUTARIO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9711")),
              QStringLiteral("148123456119"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.NOTA_FISCAL WHERE INSCRICAO_SUBST_TRIBUTARIO IS NOT NULL")),
              QStringLiteral("1"));
    // A return from a state where the company holds no registration clears what the row had.
    run(QStringLiteral("DELETE FROM KORVEL_FIS.INSCRICAO_SUBSTITUTO"));
    script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
    gera({9711}, QStringLiteral("DS"));
    // NVL turns the cleared column into a word, so that a null is compared as something visible
    // and not as an empty string.
    EXPECT_EQ(valor(QStringLiteral("SELECT NVL(INSCRICAO_SUBST_TRIBUTARIO, 'nenhuma') FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9711")),
              QStringLiteral("nenhuma"));
}

TEST_F(TextoNFe, AFarmingCompanysReturnWritesTheAgriculturalPropertyAsTheRecipientsAddress)
{
    // The property has its own state registration, address and postal code, and no district. The
    // expected lines show what becomes of them: punctuation leaves the registration and the
    // telephone, the city follows from the postal code, and the gaps are filled with SN for the
    // number and Sem bairro for the district.
    run(QStringLiteral("INSERT INTO KORVEL_AGR.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO, INSCRICAO_ESTADUAL, ENDERECO, "
                       "COMPLEMENTO, CEP, TELEFONE) VALUES (9711, 9711, 'Fazenda Boa Esperança', '10.765.432-1', 'Rodovia GO-184, Km 20', "
                       "'Sede', '75800000', '(64) 3632-1100')"));
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_AGRICOLA = 9711 WHERE SEQUENCIAL_NOTA_ENTRADA = 9711"));
    const QStringList cliente = {QStringLiteral("E|Distribuidora de Carnes Paulista Ltda|111222333444| |"), QStringLiteral("E02|61287453000135|"),
                                 QStringLiteral("E05|Avenida Mercurio|800| |Bras|3550308|Sao Paulo|SP|03003000|1058|BRASIL|1133154400|")};
    const QStringList propriedade = {QStringLiteral("E|Distribuidora de Carnes Paulista Ltda|107654321| |"), QStringLiteral("E02|61287453000135|"),
                                     QStringLiteral("E05|Rodovia GO-184, Km 20|SN| |Sem bairro|5211909|Jatai|GO|75800000|1058|BRASIL|6436321100|")};
    // Only a farming company takes the property's address; the name and tax number stay the client's.
    for (const char* ramo : {"FRIGORIFICO", "AGRI"}) {
        // Both branches of activity run over the same data, so the address can change for no other
        // reason than this column.
        run(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET RAMO_ATIVIDADE = '%1' WHERE CODIGO_EMPRESA = 1").arg(QString::fromLatin1(ramo)));
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9711}, QStringLiteral("DS"));
        ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        const QStringList todas = linhas(log(9711));
        // QStringList::indexOf with a regular expression asks for a match of the whole string,
        // hence the trailing .* after the bar. The bar keeps E02 and E05 from matching.
        const int e = todas.indexOf(QRegularExpression(QStringLiteral("E\\|.*")));
        ASSERT_GT(e, 0) << ramo;
        // E, E02 and E05 follow one another in the text, so three lines from the first hold the
        // recipient's name, tax number and address.
        EXPECT_EQ(todas.mid(e, 3), QByteArray(ramo) == "AGRI" ? propriedade : cliente) << ramo;
    }
}

TEST_F(TextoNFe, AReturnWithoutCarrierIsNotGeneratedAndItsNotesFollowTheClientsRegion)
{
    // The group's note for the client's region is the one written; moved to the other region,
    // the other note is.
    run(QStringLiteral("UPDATE KORVEL_MAT.ESTADO SET CODIGO_REGIAO_UF = 5 WHERE UF = 'SP'"));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9711}, QStringLiteral("DS"));
    }
    // The note depends on the region of the client's state, so moving SP to region 5 swaps one
    // note for the other. Both are checked: the new one is there and the former one, which
    // mentions the Convenio, is gone.
    const QStringList z = comTag(log(9711), QStringLiteral("Z"));
    ASSERT_EQ(z.size(), 1);
    EXPECT_TRUE(z[0].contains(QStringLiteral("clienteVenda interna com credito presumido. Entrada devolucao referente a:"))) << z[0].toStdString();
    EXPECT_FALSE(z[0].contains(QStringLiteral("Convenio"))) << z[0].toStdString();
    // The carrier is required of a return: without it the return is listed as not generated.
    run(QStringLiteral("UPDATE KORVEL_VEN.DEVOLUCAO_CLIENTE SET SEQUENCIAL_TRANSPORTADORA = NULL WHERE ID_DEVOLUCAO_CLIENTE = 9711"));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_NFe_Msg"), [&](TForm* f) {
        auto* m = static_cast<edoc::TF_NFe_Msg*>(f);
        ASSERT_EQ(m->StringGrid1->rowCount(), 1);
        EXPECT_EQ(m->StringGrid1->item(0, 0)->text(), QStringLiteral("Nota: 000007111"));
        // The expected text ends in a blank: the last word of the client's name is cut off in this
        // column and the space before it stays.
        EXPECT_EQ(m->StringGrid1->item(0, 2)->text(), QStringLiteral("Destinatário: 9711 - Distribuidora de Carnes Paulista "));
        f->Close();
    });
    gera({9711}, QStringLiteral("DS"));
    EXPECT_EQ(script.Pending(), 0);
    // The first run of this test left a file name here, in the same window. An empty value shows
    // that a run which writes nothing also clears the name of the run before.
    EXPECT_TRUE(form->ArquivoGerado.isEmpty());
}

TEST_F(TextoNFe, AReturnsCarrierWithoutTaxNumberStandsForWhoeverPaysTheFreight)
{
    // Freight C is written as 0 and puts the company itself in the carrier's record; F is written
    // as 1 and puts the recipient of the return there.
    struct Caso {
        const char* frete;
        QStringList linhas;  // X, X03 and the tax number's record
    };
    const Caso casos[] = {
        {"C", {"X|0|", "X03|Frigorifico Serra Dourada Ltda|104563281|Rodovia GO-060, Km 12 S/N|GO|Trindade|", "X04|47382916000117|"}},
        {"F", {"X|1|", "X03|Metalurgica Goiana de Embalagens Ltda|104567890|Rua das Industrias 450|GO|Goiania|", "X04|11222333000181|"}},
    };
    // Text without digits in the tax number column counts as no tax number, the same as a null
    // does for the sale further down.
    run(QStringLiteral("UPDATE KORVEL_VEN.TRANSPORTADORA SET CGC = 'A COMBINAR' WHERE SEQUENCIAL_TRANSPORTADORA = 9701"));
    for (const Caso& c : casos) {
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_DEVOLUCAO SET TIPO_FRETE = '%1' WHERE ID_NOTA_DEVOLUCAO = 9721").arg(QString::fromLatin1(c.frete)));
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9721}, QStringLiteral("DE"));
        ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        const QStringList todas = linhas(log(9721));
        // The line is looked for with the digit the freight type should give, so a wrong digit
        // fails here as a missing record. X, X03 and X04 are then read as three consecutive lines.
        const int x = todas.indexOf(QStringLiteral("X|%1|").arg(QLatin1String(c.frete) == QLatin1String("C") ? 0 : 1));
        ASSERT_GT(x, 0) << c.frete;
        EXPECT_EQ(todas.mid(x, 3), c.linhas) << c.frete;
    }
}

TEST_F(TextoNFe, AReturnOfPurchasesWritesItsCattleItemsBeforeItsMaterials)
{
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, "
                       "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, SITUACAO_TRIBUTARIA_ICMS, SITUACAO_TRIBUTARIA_IPI, "
                       "SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS) VALUES (97299, 9721, 9701, 'Novilha '||CHR(13)||CHR(10)||'recusada', 'CB', 2, "
                       "1500, 3000, '041', '53', '007', '007')"));
    UiScript script;
    script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
    gera({9721}, QStringLiteral("DE"));
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const QByteArray texto = log(9721);
    EXPECT_EQ(comTag(texto, QStringLiteral("H")), (QStringList{QStringLiteral("H|1| |"), QStringLiteral("H|2| |")}));
    // Cattle comes first and is numbered first, though its row was added last. It has no product
    // code, so the field shows CFOP and the nature, CFOP5201, where the material shows its own
    // code 9701.
    EXPECT_EQ(comTag(texto, QStringLiteral("I")),
              (QStringList{QStringLiteral("I|CFOP5201| |Novilha recusada| | | |5201|CB|2.0000|1500.0000|3000.00| |CB|2.0000|1500.0000| | | |"),
                           QStringLiteral("I|9701| |Fita de arquear PET 16 mm| | | |5201|RL|100.0000|1.0000|100.00| |RL|100.0000|1.0000| | | |")}));
    EXPECT_EQ(comTag(texto, QStringLiteral("N06")), QStringList{QStringLiteral("N06|0|41|")});
}

TEST_F(TextoNFe, AReturnOfPurchasesCarriesTheNotesOfItsOwnProductsIcmsGroups)
{
    // The return also sends back a product sold to the distributor's region: its group's note
    // for that region joins the additional information, the other region's does not.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET CODIGO_CLIENTE = 9711, SEQUENCIAL_CATEGORIA_PEDIDO = 9711 WHERE SEQUENCIAL_NOTA_SAIDA = 9721"));
    // This row ties product 9711 to the return, and the product's ICMS group brings the note. The
    // text expected below has the note for the client's region joined straight to the return's own
    // remarks.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, CODIGO_PRODUTO, QUANTIDADE, PESO) "
                       "VALUES (97291, 9721, '9711', 1, 10)"));
    UiScript script;
    script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
    gera({9721}, QStringLiteral("DE"));
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(comTag(log(9721), QStringLiteral("Z")),
              QStringList{QStringLiteral("Z|Fitas fora da especificacao|Devolucao parcial da NF 7101. Lote 2231.Base de calculo reduzida conforme "
                                         "Convenio ICMS 89/05.|")});
}

// --- the conference copy --------------------------------------------------------------------------

TEST_F(TextoNFe, TheConferenceCopyShowsTheRegisteredNFeOfTheEntries)
{
    emissor(2, 1);
    UiScript script;
    script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
    const QString pdf = QDir(pasta).filePath(QStringLiteral("conferencia.pdf"));
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
        EXPECT_TRUE(SaveScreenshot(f, QDir(pasta).filePath(QStringLiteral("conferencia_preview.png"))));
        // Exported while the preview is open, from the same report the clerk sees, so the checks
        // after the run read the real printed copy.
        form->Relatorio->ExportToPDF(pdf);
        f->SetModalResult(mrOk);
    });
    gera({9701, 9702});
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Two entries were generated, but the copy has one page, and the texts looked for below are
    // those of invoice 7101.
    EXPECT_EQ(form->Relatorio->PageCount(), 1);
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when pdftotext is not installed, so the test needs the Poppler tools on the
    // machine. The thirty seconds are a limit in milliseconds, not a wait.
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString t = QString::fromUtf8(texto.readAllStandardOutput());
    for (const char* s : {"Serra Dourada", "000007101", "Destinatário/Remetente", "Metalúrgica Goiana de Embalagens Ltda",
                          "11.222.333/0001-81", "Cálculo do Imposto", "1.533,36", "1.880,00", "Transportador / Volumes Transportados",
                          "Transportes Cerrado Ltda", "Fatura", "7101/1", "940,00", "Fita de arquear PET 16 mm", "1,0000",
                          "Dados Adicionais", "Pedido de compra 4471", "RESERVADO AO FISCO", "PAGAMENTO A PRAZO",
                          "INSCRIÇÃO ESTADUAL DO SUBST. TRIBUTÁRIO"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // Draws the page as an image at 80 dots per inch. With -singlefile the name gets no page
    // number, which is why conferencia.png can be checked directly.
    QProcess imagem;
    imagem.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"),
                                             pdf, QDir(pasta).filePath(QStringLiteral("conferencia"))});
    ASSERT_TRUE(imagem.waitForFinished(30000));
    EXPECT_TRUE(QFileInfo::exists(QDir(pasta).filePath(QStringLiteral("conferencia.png"))));
}

// --- the list's print button ----------------------------------------------------------------------

TEST_F(TextoNFe, TheListsPrintButtonWritesTheEntrysTextBeforeItsOwnPrinting)
{
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET UTILIZA_NFE = 1, IDENTIFICACAO_AMBIENTE_NFE = 1 WHERE CODIGO_EMPRESA = 1"));
    // The pre-print dialog wants the client the paper form is printed for; the supplier stays
    // the entry's recipient.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = 500 WHERE SEQUENCIAL_NOTA_ENTRADA = 9701"));
    auto* lista = CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    // Frees the list when the test leaves the scope, including the early return of a failed
    // ASSERT. It is declared after the list is created, so the pointer it holds is valid.
    struct Solta {
        invoices::TF_Nota_Entrada_Novo* l;
        ~Solta() { l->Free(); }
    } solta{lista};
    test::showActive(lista);
    lista->CkbFechadas->SetChecked(true);
    // Ninety days before 6 November is 8 August 2026, which takes in the demo entries of late
    // August.
    lista->edtDataInicial->SetDate(kDia - 90);
    lista->btnLocalizaClick(lista);
    // The print button works on the row the query stands on, so the entry is located first; a
    // missing row stops the test here.
    ASSERT_TRUE(lista->Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(9701))));
    {
        UiScript script;
        // The button runs through two dialogs: the pre-print dialog, answered with OK, and then
        // the message that the text was generated.
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Impressao"), [&](TForm* f) {
            auto* d = static_cast<printing::TF_Nota_Entrada_Impressao*>(f);
            RunHandler(f, [&] { d->B_OK->Click(); });
        });
        script.ExpectMessage(QStringLiteral("Arquivo NFe_7101-7101_KORVEL_06112026093600.txt gerado com sucesso!"), mrOk);
        RunHandler(lista, [&] { lista->b_imprime_notaClick(lista); });
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // In production the environment of the identification record is 1; the rest is the entry's text.
    const QByteArray producao = QByteArray(fixture(9701)).replace("|5|2|1|3|Korvel 2.0|", "|5|1|1|3|Korvel 2.0|");
    EXPECT_EQ(log(9701), producao) << diferencas(log(9701), producao);
    // The button creates its own TF_NFe, apart from the fixture's form. After printing, the global
    // pointer must be null again and the list must have no such child left, or a window would pile
    // up with each print.
    EXPECT_EQ(edoc::F_NFe, nullptr);
    EXPECT_EQ(lista->findChildren<TF_NFe*>().size(), 0);

    // A failed generation reaches the handler and the window is released all the same.
    emissor(2, 0, QDir(pasta).filePath(QStringLiteral("ausente")));
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Impressao"), [&](TForm* f) {
            RunHandler(f, [&] { static_cast<printing::TF_Nota_Entrada_Impressao*>(f)->B_OK->Click(); });
        });
        RunHandler(lista, [&] { lista->b_imprime_notaClick(lista); });
    }
    // Exactly one error, that of the missing folder, and the same two checks as after the good run
    // follow.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral(" - Erro ao salvar o arquivo: NFe_7101-7101_"))) << erros[0].toStdString();
    EXPECT_EQ(edoc::F_NFe, nullptr);
    EXPECT_EQ(lista->findChildren<TF_NFe*>().size(), 0);
}



// --- sales billing ------------------------------------------------------------------------------

// The demo sale's text after a change to its data, the lines of one record.
struct CasoFaturamento {
    const char* what;
    // Run in this order before the generation, each committed by itself. The changes last for one
    // case, as the fixture sets up the database anew for the next.
    std::vector<const char*> sql;
    const char* tag;
    // The complete set of lines with this tag, in order. An empty list states that the record must
    // not be written at all, as for a sale without a delivery place.
    std::vector<const char*> linhas;
};

class Faturamento : public TextoNFe, public ::testing::WithParamInterface<CasoFaturamento> {};

// The additional information of the demo sale as it stands without changes. Cases whose change
// must have no effect expect exactly this text, such as a SUFRAMA registration that expired a day
// too early.
const char* const kZ = "Z|Carga refrigerada|Romaneio: 9731. Nro pedido: 88120. Seq.: 3. Motorista: Carlos Eduardo Lima. Valor frete: 1.250,50. "
                       "Nro lacre: 004512. Manter refrigerado. Entrega agendada. Base de calculo reduzida conforme Convenio ICMS 89/05. |";

// Changes the sale's data, generates it and compares one record. The whole list is compared, so an
// extra or missing line fails as well as a wrong one.
TEST_P(Faturamento, WritesTheRecordAsItsDataSays)
{
    const CasoFaturamento& c = GetParam();
    for (const char* sql : c.sql)
        run(QString::fromUtf8(sql));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9731}, QStringLiteral("F"));
    }
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    QStringList esperado;
    for (const char* l : c.linhas)
        esperado << QString::fromUtf8(l);
    EXPECT_EQ(comTag(log(9731), QString::fromLatin1(c.tag)), esperado);
}

// The figures can be checked by hand: freight ICMS is 1,250.50 at 12%, or 150.06; the product base
// 12,378.56 at 12% gives 1,485.43; a title of 5,263.06 in an index quoted at 2 becomes 10,526.12.
// The SUFRAMA registration counts on its last day: with emission on 4 November, validity on the
// 4th is accepted and on the 3rd is not. A tax row's remark is cut to twenty characters, hence
// RIC. Tests are named by position, so a case put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(NFe, Faturamento, ::testing::Values(
    CasoFaturamento{"a producer plant with its SIF names the company as producer", {
        "UPDATE KORVEL_FIS.EMPRESA SET SIF = '1234' WHERE CODIGO_EMPRESA = 1",
        "INSERT INTO KORVEL_FIS.PLANTA_PRODUTORA_NFE (CGC) VALUES ('47382916000117')"}, "Z", {
        "Z|Carga refrigerada|MERCADORIA PRODUZIDA POR Frigorifico Serra Dourada Ltda SIF 1234. Romaneio: 9731. Nro pedido: 88120. Seq.: 3. "
        "Motorista: Carlos Eduardo Lima. Valor frete: 1.250,50. Nro lacre: 004512. Manter refrigerado. Entrega agendada. "
        "Base de calculo reduzida conforme Convenio ICMS 89/05. |"}},
    CasoFaturamento{"a plant of the list with a producer name of its own", {
        "UPDATE KORVEL_FIS.EMPRESA SET SIF = '1234' WHERE CODIGO_EMPRESA = 1",
        "INSERT INTO KORVEL_FIS.PLANTA_PRODUTORA_NFE (CGC, NOME_PRODUTOR) VALUES ('47382916000117', 'Frigorifico Modelo Ltda')"}, "Z", {
        "Z|Carga refrigerada|MERCADORIA PRODUZIDA POR Frigorifico Modelo Ltda SIF 1234. Romaneio: 9731. Nro pedido: 88120. Seq.: 3. "
        "Motorista: Carlos Eduardo Lima. Valor frete: 1.250,50. Nro lacre: 004512. Manter refrigerado. Entrega agendada. "
        "Base de calculo reduzida conforme Convenio ICMS 89/05. |"}},
    CasoFaturamento{"a SIF of a plant outside the list names nobody", {
        "UPDATE KORVEL_FIS.EMPRESA SET SIF = '1234' WHERE CODIGO_EMPRESA = 1"}, "Z", {kZ}},
    CasoFaturamento{"the freight's ICMS, in the Brazilian form", {
        "UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_ICMS_FRETE_NOTA = 1, ALIQUOTA_FRETE = 12 WHERE CODIGO_EMPRESA = 1"}, "Z", {
        "Z|Carga refrigerada|Romaneio: 9731. Nro pedido: 88120. Seq.: 3. Motorista: Carlos Eduardo Lima. Valor frete: 1.250,50.  "
        "Base Calculo Frete: 1.250,50 Valor ICMS frete: 150,06 Aliq.: 12,00. Nro lacre: 004512. Manter refrigerado. Entrega agendada. "
        "Base de calculo reduzida conforme Convenio ICMS 89/05. |"}},
    CasoFaturamento{"a SUFRAMA registration valid on the emission day, and the fiscal seal", {
        "UPDATE KORVEL_VEN.CATEGORIA_PEDIDO SET VALIDA_SUFRAMA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9711",
        "UPDATE KORVEL_FIN.CLIENTE SET SUFRAMA = '200123456', VALIDADE_SUFRAMA = DATE '2026-11-04' WHERE CODIGO_CLIENTE = 9711",
        "UPDATE KORVEL_VEN.PARAMETROS SET UTILIZA_SELO_FISCAL = 1 WHERE CODIGO_EMPRESA = 1",
        "UPDATE KORVEL_MAT.NOTA_SAIDA SET SELO_FISCAL = 'SF-778' WHERE SEQUENCIAL_NOTA_SAIDA = 9731"}, "Z", {
        "Z|Carga refrigerada|Romaneio: 9731. Nro pedido: 88120. Seq.: 3. Motorista: Carlos Eduardo Lima. Valor frete: 1.250,50. "
        "Nro lacre: 004512. Manter refrigerado. Cadastro SUFRAMA nro: 200123456 Validade: 04/11/2026. Esta NF-e acompanha selo fiscal nro. SF-778. "
        "Entrega agendada. Base de calculo reduzida conforme Convenio ICMS 89/05. |"}},
    CasoFaturamento{"a SUFRAMA registration expired before the emission day", {
        "UPDATE KORVEL_VEN.CATEGORIA_PEDIDO SET VALIDA_SUFRAMA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9711",
        "UPDATE KORVEL_FIN.CLIENTE SET SUFRAMA = '200123456', VALIDADE_SUFRAMA = DATE '2026-11-03' WHERE CODIGO_CLIENTE = 9711"}, "Z", {kZ}},
    CasoFaturamento{"a sale to a public body notes the ICMS the client does not pay", {
        "UPDATE KORVEL_VEN.CATEGORIA_PEDIDO SET VENDA_ORGAO_PUBLICO = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9711",
        "UPDATE KORVEL_VEN.ITEM_SAIDA_PRODUTO SET REDUCAO_BASE_ICMS = 10 WHERE SEQUENCIAL_ITEM_SAIDA = 97312"}, "Z", {
        "Z|Carga refrigerada|Romaneio: 9731. Nro pedido: 88120. Seq.: 3. Motorista: Carlos Eduardo Lima. Valor frete: 1.250,50. "
        "Nro lacre: 004512. Manter refrigerado. Entrega agendada. Base de calculo reduzida conforme Convenio ICMS 89/05. "
        "VALOR DO ICMS DESCONTADO R$    1.435,10 |"}},
    CasoFaturamento{"the products' tax rows of the taxation kind 1, with their natures, bases, taxes and rates", {
        "UPDATE KORVEL_FIS.TRIBUTACAO_SAIDA SET TIPO_TRIBUTACAO = 1 WHERE SEQUENCIAL_TRIBUTACAO_SAIDA IN (97311, 97313)",
        "UPDATE KORVEL_FIS.TRIBUTACAO_SAIDA SET OBSERVACOES = 'Reducao conforme RICMS art. 8' WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = 97311"}, "Z", {
        "Z|Carga refrigerada|Romaneio: 9731. Nro pedido: 88120. Seq.: 3. Motorista: Carlos Eduardo Lima. Valor frete: 1.250,50. "
        "Nro lacre: 004512. Manter refrigerado. Entrega agendada. Base de calculo reduzida conforme Convenio ICMS 89/05. "
        "Nat. Op.: 6101 Base Calc. Prod.: 12.378,56 Valor ICMS Prod.: 1.485,43 Aliq.: 12,00 Reducao conforme RIC;  "
        "Nat. Op.: 6101 Base Calc. Prod.: 8.184,56 Valor PIS Prod.: 135,05 Aliq.: 1,65 ;  |"}},
    CasoFaturamento{"no tax row is noted where the category taxes the freight", {
        "UPDATE KORVEL_FIS.TRIBUTACAO_SAIDA SET TIPO_TRIBUTACAO = 1 WHERE SEQUENCIAL_TRIBUTACAO_SAIDA IN (97311, 97313)",
        "UPDATE KORVEL_VEN.CATEGORIA_PEDIDO SET CALCULA_ICMS_SOBRE_FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9711"}, "Z", {kZ}},
    CasoFaturamento{"without titles the bill's line keeps its fields empty", {
        "DELETE FROM KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_PEDIDO = 9731"}, "Y02", {"Y02|||||"}},
    CasoFaturamento{"a title of another invoice of the order is not this invoice's", {
        "UPDATE KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER SET SEQUENCIAL_NOTA_SAIDA = 9999 WHERE SEQUENCIAL_TITULO_RECEBER = 97312"}, "Y07", {
        "Y07|51400-1|2026-12-02|5263.06|"}},
    CasoFaturamento{"the due date as due, and a title in an index quoted on the emission day", {
        "UPDATE KORVEL_FIN.ESPECIE_COBRANCA SET IMPRESSAO_VENCIMENTO_FAT = NULL WHERE ID_ESPECIE_COBRANCA = 9731",
        "INSERT INTO KORVEL_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (77, DATE '2026-11-04', 2)",
        "UPDATE KORVEL_FIN.TITULO_RECEBER SET CODIGO_INDICE = 77 WHERE SEQUENCIAL_TITULO_RECEBER = 97312"}, "Y07", {
        "Y07|51400-1|2026-12-06|5263.06|", "Y07|51400-2|2026-12-09|10526.12|"}},
    CasoFaturamento{"an item shipped in two batches writes a line per batch with its weight", {
        "UPDATE KORVEL_VEN.ITEM_SAIDA_PRODUTO_LOTE SET PESO = 110.2 WHERE ID_ITEM_SAIDA_PRODUTO_LOTE = 97311",
        "INSERT INTO KORVEL_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, SEQUENCIAL_ITEM_SAIDA, LOTE, QUANTIDADE, PESO) "
        "VALUES (97312, 97311, 'L2611-05', 6, 100.185)"}, "H", {"H|1| |", "H|2| |", "H|3|Pauta Fiscal: Prod.: 9712 Valor Pauta: 75.00.|"}},
    CasoFaturamento{"a foreign client has no tax number", {
        "UPDATE KORVEL_FIN.CLIENTE SET TIPO_PESSOA = 'E', UF = 'EX' WHERE CODIGO_CLIENTE = 9711"}, "E03", {"E03||"}},
    CasoFaturamento{"a foreign client lives abroad, in its entity's country", {
        "UPDATE KORVEL_FIN.CLIENTE SET TIPO_PESSOA = 'E', UF = 'EX' WHERE CODIGO_CLIENTE = 9711",
        "UPDATE KORVEL_VEN.ENTIDADE SET ID_PAIS = 2 WHERE ID_ENTIDADE = 9711",
        "UPDATE KORVEL_FIS.PAIS SET CODIGO_BACEN = 5860, DESCRICAO = 'Paraguai' WHERE ID_PAIS = 2"}, "E05", {
        "E05|Avenida Mercurio|800| |Bras|9999999|Exterior|EX|03003000|5860|PARAGUAI|1133154400|"}},
    CasoFaturamento{"a foreign client's country is named, and no ICMS group of a region notes its sale", {
        "UPDATE KORVEL_FIN.CLIENTE SET TIPO_PESSOA = 'E', UF = 'EX' WHERE CODIGO_CLIENTE = 9711",
        "UPDATE KORVEL_VEN.ENTIDADE SET ID_PAIS = 2 WHERE ID_ENTIDADE = 9711",
        "UPDATE KORVEL_FIS.PAIS SET CODIGO_BACEN = 5860, DESCRICAO = 'Paraguai' WHERE ID_PAIS = 2"}, "Z", {
        "Z|Carga refrigerada|Pais destino: Paraguai. Romaneio: 9731. Nro pedido: 88120. Seq.: 3. Motorista: Carlos Eduardo Lima. "
        "Valor frete: 1.250,50. Nro lacre: 004512. Manter refrigerado. Entrega agendada. |"}},
    CasoFaturamento{"a foreign client's products are described for export", {
        "UPDATE KORVEL_FIN.CLIENTE SET TIPO_PESSOA = 'E', UF = 'EX' WHERE CODIGO_CLIENTE = 9711",
        "UPDATE KORVEL_VEN.PRODUTO SET DESCRICAO_EXPORTACAO = 'CHILLED BEEF STRIPLOIN' WHERE CODIGO_PRODUTO = '9711'",
        "UPDATE KORVEL_VEN.ITEM_SAIDA_PRODUTO SET CODIGO_PRODUTO = '9711' WHERE SEQUENCIAL_ITEM_SAIDA = 97312"}, "I", {
        "I|9711| |CHILLED BEEF STRIPLOIN (210,4)|01022990| | |6101|KG|210.3850|38.9000|8184.56| |KG|210.4000|38.9000| | | |",
        "I|9711| |CHILLED BEEF STRIPLOIN (60)|01022990| | |6101|KG|60.0000|69.9000|4194.00| |KG|60.0000|69.9000| | | |"}},
    CasoFaturamento{"a foreign client's delivery place is abroad", {
        "UPDATE KORVEL_FIN.CLIENTE SET TIPO_PESSOA = 'E', UF = 'EX' WHERE CODIGO_CLIENTE = 9711"}, "G", {
        "G||Rua do Gasometro|210| |Bras|9999999|Exterior|EX|"}},
    CasoFaturamento{"an order without delivery place writes no G record", {
        "UPDATE KORVEL_VEN.PEDIDO SET SEQUENCIAL_LOCAL_ENTREGA = NULL WHERE SEQUENCIAL_PEDIDO = 9731"}, "G", {}},
    CasoFaturamento{"a carrier without tax number stands for the client who pays the freight", {
        "UPDATE KORVEL_VEN.TRANSPORTADORA SET CGC = NULL WHERE SEQUENCIAL_TRANSPORTADORA = 9711",
        "UPDATE KORVEL_MAT.NOTA_SAIDA SET TIPO_FRETE = 'F' WHERE SEQUENCIAL_NOTA_SAIDA = 9731"}, "X03", {
        "X03|Distribuidora de Carnes Paulista Ltda|111222333444|Avenida Mercurio 800|SP|Sao Paulo|"}}),
    [](const ::testing::TestParamInfo<CasoFaturamento>& i) { return std::to_string(i.index); });

// --- cattle purchases ---------------------------------------------------------------------------

// The demo cattle purchase's text after a change to its data, the lines of one record.
class CompraGado : public TextoNFe, public ::testing::WithParamInterface<CasoFaturamento> {};


// Same procedure as for the sale, with kind FE and the demo purchase 9751. The log is found in the
// entries' table, because 975 is not among the outgoing groups.
TEST_P(CompraGado, WritesTheRecordAsItsDataSays)
{
    const CasoFaturamento& c = GetParam();
    for (const char* sql : c.sql)
        run(QString::fromUtf8(sql));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9751}, QStringLiteral("FE"));
    }
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    QStringList esperado;
    for (const char* l : c.linhas)
        esperado << QString::fromUtf8(l);
    EXPECT_EQ(comTag(log(9751), QString::fromLatin1(c.tag)), esperado);
}

INSTANTIATE_TEST_SUITE_P(NFe, CompraGado, ::testing::Values(
    CasoFaturamento{"a settlement paid at sight", {
        "UPDATE KORVEL_MAT.FORMA_PAGAMENTO SET DIAS = 0 WHERE ID_FORMA_PAGAMENTO = 9751"}, "B", {
        "B|52|000009751|1101 Compra para industrializacao|0|55|1|7151|2026-08-22|2026-08-23|0|5221403|1|1|3|2|1|3|Korvel 2.0|"}},
    CasoFaturamento{"a settlement without payments", {
        "DELETE FROM KORVEL_PEC.ACERTO_FORMA_PAGAMENTO WHERE ID_ACERTO = 9751"}, "B", {
        "B|52|000009751|1101 Compra para industrializacao|2|55|1|7151|2026-08-22|2026-08-23|0|5221403|1|1|3|2|1|3|Korvel 2.0|"}},
    CasoFaturamento{"two settlements, one at sight and one on credit", {
        "INSERT INTO KORVEL_MAT.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, DIAS) VALUES (9752, 'A vista', 0)",
        "INSERT INTO KORVEL_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO) VALUES (9752, 9751)",
        "INSERT INTO KORVEL_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9752, 9751)",
        "INSERT INTO KORVEL_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO, SEQUENCIAL_TITULO_PAGAR, ID_FORMA_PAGAMENTO, VALOR, DATA_VENCIMENTO)"
        " VALUES (9752, 97521, 9752, 100, DATE '2026-09-01')"}, "B", {
        "B|52|000009751|1101 Compra para industrializacao|2|55|1|7151|2026-08-22|2026-08-23|0|5221403|1|1|3|2|1|3|Korvel 2.0|"}},
    CasoFaturamento{"without settlement the payment condition's installments, and the entry's own carrier", {
        "DELETE FROM KORVEL_PEC.ACERTO_NOTA_FISCAL WHERE SEQUENCIAL_NOTA_ENTRADA = 9751",
        "INSERT INTO KORVEL_VEN.PARCELA_CONDICAO (CODIGO_CONDICAO_PAGAMENTO, NUMERO, QUANTIDADE_DIAS) VALUES (9751, 1, 0)",
        "UPDATE KORVEL_MAT.NOTA_ENTRADA SET SEQUENCIAL_TRANSPORTADORA = 9101, SEQUENCIAL_CONDICAO_PAGAMENTO = 9751 WHERE SEQUENCIAL_NOTA_ENTRADA = 9751"}, "B", {
        "B|52|000009751|1101 Compra para industrializacao|0|55|1|7151|2026-08-22|2026-08-23|0|5221403|1|1|3|2|1|3|Korvel 2.0|"}},
    CasoFaturamento{"a receipt without carrier leaves the payment as other", {
        "UPDATE KORVEL_PEC.RECEBIMENTO_GADO SET SEQUENCIAL_TRANSPORTADORA = NULL WHERE ID_RECEBIMENTO_GADO = 9751"}, "B", {
        "B|52|000009751|1101 Compra para industrializacao|2|55|1|7151|2026-08-22|2026-08-23|0|5221403|1|1|3|2|1|3|Korvel 2.0|"}},
    CasoFaturamento{"a receipt without carrier writes an X05 line with a blank", {
        "UPDATE KORVEL_PEC.RECEBIMENTO_GADO SET SEQUENCIAL_TRANSPORTADORA = NULL WHERE ID_RECEBIMENTO_GADO = 9751"}, "X05", {"X05| |"}},
    CasoFaturamento{"receipts by two carriers name neither", {
        "INSERT INTO KORVEL_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, SEQUENCIAL_TRANSPORTADORA) VALUES (9752, 9751, 9102)"}, "X03", {
        "X03| | | | | |"}},
    CasoFaturamento{"a rancher with a company's tax number", {
        "UPDATE KORVEL_PEC.PECUARISTA SET POSSUI_CNPJ = 1, CNPJ = '12345678000195' WHERE ID_PECUARISTA = 9751"}, "E02", {
        "E02|12345678000195|"}},
    CasoFaturamento{"a foreign supplier at its own address abroad", {
        "UPDATE KORVEL_MAT.NOTA_ENTRADA SET UF = 'EX' WHERE SEQUENCIAL_NOTA_ENTRADA = 9751",
        "UPDATE KORVEL_MAT.FORNECEDOR SET ENDERECO = 'Ruta 7 km 12', BAIRRO = 'Centro', UF = 'EX', CEP = '1234' WHERE CODIGO_FORNECEDOR = 14",
        "UPDATE KORVEL_VEN.ENTIDADE SET ID_PAIS = 2 WHERE ID_ENTIDADE = 5",
        "UPDATE KORVEL_FIS.PAIS SET CODIGO_BACEN = 5860, DESCRICAO = 'Paraguai' WHERE ID_PAIS = 2"}, "E05", {
        "E05|Ruta 7 km 12|SN| |Centro|9999999|Exterior|EX|1234|5860|PARAGUAI|6436291180|"}},
    CasoFaturamento{"without weighings the entry's own plate", {
        "DELETE FROM KORVEL_PEC.PESAGEM_GADO WHERE ID_ORDEM_COMPRA_GADO = 9751",
        "UPDATE KORVEL_MAT.NOTA_ENTRADA SET PLACA_VEICULO = 'ABC-1D23', UF_PLACA = 'MT' WHERE SEQUENCIAL_NOTA_ENTRADA = 9751"}, "X18", {
        "X18|ABC1D23|MT| |"}},
    CasoFaturamento{"without weighings the entry's own weights", {
        "DELETE FROM KORVEL_PEC.PESAGEM_GADO WHERE ID_ORDEM_COMPRA_GADO = 9751",
        "UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_LIQUIDO = 9000, PESO_BRUTO = 9500 WHERE SEQUENCIAL_NOTA_ENTRADA = 9751"}, "X26", {
        "X26|15|BOVINOS| | |9000.000|9500.000|"}},
    CasoFaturamento{"without species lines the described lines' quantities and no group", {
        "DELETE FROM KORVEL_PEC.ITEM_ESPECIE_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = 9751"}, "X26", {
        "X26|0| | | |9900.000|23650.000|"}},
    CasoFaturamento{"without ICMS of origin no settlement line", {
        "UPDATE KORVEL_PEC.ACERTO SET ICMS_ORIGEM = 0 WHERE ID_ACERTO = 9751"}, "H", {"H|1| |", "H|2| |", "H|3| |"}},
    CasoFaturamento{"one producer invoice gives the settlement line its rate", {
        "DELETE FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR WHERE ID_NOTA_FISCAL_PRODUTOR = 97512"}, "N02", {"N02|0|00|3|1200.00|7.00|84.00|"}},
    CasoFaturamento{"one producer invoice is named alone", {
        "DELETE FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR WHERE ID_NOTA_FISCAL_PRODUTOR = 97512"}, "Z", {
        "Z|Gado recebido no curral 2|Desconto: 150,00. FUNRURAL 1,50% : 998,25. ICMS rec. na origem: 840,00. Adiantamento: 5.000,00. INSS: 133,10. "
        "NFP n. 4411 de 20/08/2026; Compra conforme ordem 751. ICMS diferido na entrada de gado bovino para abate;  Total NFP.: 40.000,00;"
        " Desdobramento da(s) NPR(s).: Vlr.: 30.000,00 Venc.: 22/09/2026; Vlr.: 31.550,00 Venc.: 07/10/2026;|"}},
    CasoFaturamento{"three producer invoices are named from the lowest to the highest", {
        "INSERT INTO KORVEL_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_RECEPCAO_GADO, NUMERO_NOTA, ID_ORDEM_COMPRA_GADO, DATA_EMISSAO,"
        " VALOR_TOTAL, ID_ENTIDADE, ID_PROPRIEDADE_RURAL, ALIQUOTA_ICMS) VALUES (97513, 9751, 4415, 9751, DATE '2026-08-22', 1000, 5, 9751, 7)"}, "Z", {
        "Z|Gado recebido no curral 2|Desconto: 150,00. FUNRURAL 1,50% : 998,25. ICMS rec. na origem: 840,00. Adiantamento: 5.000,00. INSS: 133,10. "
        "NFP n. 4411 a 4415 de 22/08/2026; Compra conforme ordem 751. ICMS diferido na entrada de gado bovino para abate;  Total NFP.: 67.550,00;"
        " Desdobramento da(s) NPR(s).: Vlr.: 30.000,00 Venc.: 22/09/2026; Vlr.: 31.550,00 Venc.: 07/10/2026;|"}},
    CasoFaturamento{"one slaughter batch that took part of the purchase is a partial entry", {
        "INSERT INTO KORVEL_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIAL_LOTE, DATA_ABATE, ID_ORDEM_COMPRA_GADO, LOTE_INTEIRO)"
        " VALUES (9751, 1, DATE '2026-08-24', 9751, 0)"}, "Z", {
        "Z|Gado recebido no curral 2|Desconto: 150,00. FUNRURAL 1,50% : 998,25. ICMS rec. na origem: 840,00. Adiantamento: 5.000,00. INSS: 133,10. "
        "NFP n. 4411 e 4412 de 21/08/2026 ENTRADA PARCIAL; Compra conforme ordem 751. ICMS diferido na entrada de gado bovino para abate;  Total NFP.: 66.550,00;"
        " Desdobramento da(s) NPR(s).: Vlr.: 30.000,00 Venc.: 22/09/2026; Vlr.: 31.550,00 Venc.: 07/10/2026;|"}},
    CasoFaturamento{"one whole slaughter batch says nothing", {
        "INSERT INTO KORVEL_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIAL_LOTE, DATA_ABATE, ID_ORDEM_COMPRA_GADO, LOTE_INTEIRO)"
        " VALUES (9751, 1, DATE '2026-08-24', 9751, 1)"}, "Z", {
        "Z|Gado recebido no curral 2|Desconto: 150,00. FUNRURAL 1,50% : 998,25. ICMS rec. na origem: 840,00. Adiantamento: 5.000,00. INSS: 133,10. "
        "NFP n. 4411 e 4412 de 21/08/2026; Compra conforme ordem 751. ICMS diferido na entrada de gado bovino para abate;  Total NFP.: 66.550,00;"
        " Desdobramento da(s) NPR(s).: Vlr.: 30.000,00 Venc.: 22/09/2026; Vlr.: 31.550,00 Venc.: 07/10/2026;|"}},
    CasoFaturamento{"a partial batch among two says nothing", {
        "INSERT INTO KORVEL_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIAL_LOTE, DATA_ABATE, ID_ORDEM_COMPRA_GADO, LOTE_INTEIRO)"
        " VALUES (9751, 1, DATE '2026-08-24', 9751, 0)",
        "INSERT INTO KORVEL_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIAL_LOTE, DATA_ABATE, ID_ORDEM_COMPRA_GADO, LOTE_INTEIRO)"
        " VALUES (9752, 2, DATE '2026-08-24', 9751, 1)"}, "Z", {
        "Z|Gado recebido no curral 2|Desconto: 150,00. FUNRURAL 1,50% : 998,25. ICMS rec. na origem: 840,00. Adiantamento: 5.000,00. INSS: 133,10. "
        "NFP n. 4411 e 4412 de 21/08/2026; Compra conforme ordem 751. ICMS diferido na entrada de gado bovino para abate;  Total NFP.: 66.550,00;"
        " Desdobramento da(s) NPR(s).: Vlr.: 30.000,00 Venc.: 22/09/2026; Vlr.: 31.550,00 Venc.: 07/10/2026;|"}},
    CasoFaturamento{"a rancher who does not show the Funrural, and an entry of another nature takes that nature's ICMS note", {
        "UPDATE KORVEL_PEC.PECUARISTA SET DESTACA_FUNRURAL = 0 WHERE ID_PECUARISTA = 9751",
        "UPDATE KORVEL_MAT.TRIBUTACAO_ENTRADA SET CODIGO_NATUREZA_OPERACAO = '2.101' WHERE SEQUENCIAL_NOTA_ENTRADA = 9751"}, "Z", {
        "Z|Gado recebido no curral 2|Desconto: 150,00. ICMS rec. na origem: 840,00. Adiantamento: 5.000,00. INSS: 133,10. "
        "NFP n. 4411 e 4412 de 21/08/2026; Compra conforme ordem 751. Gado de outra unidade da federacao;  Total NFP.: 66.550,00;"
        " Desdobramento da(s) NPR(s).: Vlr.: 30.000,00 Venc.: 22/09/2026; Vlr.: 31.550,00 Venc.: 07/10/2026;|"}}),
    [](const ::testing::TestParamInfo<CasoFaturamento>& i) { return std::to_string(i.index); });

// A start number renumbers the run in homologation and is ignored in production. The trip's number
// joins the file name in both.
TEST_F(TextoNFe, ABillingRunInHomologationIsNumberedFromTheGivenNumberAndNamedByItsTrip)
{
    // A second invoice of the same trip, without items.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, DATA_EMISSAO, DATA_SAIDA, "
                       "CODIGO_CLIENTE, UF, SEQUENCIAL_CATEGORIA_PEDIDO, SITUACAO, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, TIPO_FRETE, VALOR_TOTAL) "
                       "VALUES (9732, 1, 51401, '1', 'NFE', DATE '2026-11-04', DATE '2026-11-04', 9711, 'GO', 9711, 'F', 9731, 9731, 'C', 10)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, CODIGO_NATUREZA_OPERACAO, "
                       "CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_DEBITADO) VALUES (97321, 9732, '6.101', 1, 10, 12, 1.2)"));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Arquivo NFe_500-501_KORVEL_06112026093600(Romaneio_9731).txt gerado com sucesso!"), mrOk);
        // The keys are given in reverse. Numbers follow the invoices' own order, so 9731, invoice
        // 51400, gets 500, and 9732, invoice 51401, gets 501; the file name uses the new numbers
        // as well.
        gera({9732, 9731}, QStringLiteral("F"), 1, 500);
    }
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // In the invoices' order, each with the next number, which its bill carries too.
    EXPECT_TRUE(comTag(log(9731), QStringLiteral("B")).value(0).contains(QStringLiteral("|1|55|1|500|2026-11-04|")));
    EXPECT_TRUE(comTag(log(9732), QStringLiteral("B")).value(0).contains(QStringLiteral("|1|55|1|501|2026-11-04|")));
    // The bill carries the new number too, and its last amount is the first less the discount:
    // 11526.12 - 230.52 = 11295.60.
    EXPECT_EQ(comTag(log(9731), QStringLiteral("Y02")), QStringList{QStringLiteral("Y02|500|11526.12|230.52|11295.60|")});
    EXPECT_TRUE(leArquivo(form->ArquivoGerado).startsWith("NOTA FISCAL|2|\r"));

    // In production the invoices keep their own numbers.
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1 WHERE CODIGO_EMPRESA = 1"));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Arquivo NFe_51400-51401_KORVEL_06112026093600(Romaneio_9731).txt gerado com sucesso!"), mrOk);
        gera({9731, 9732}, QStringLiteral("F"), 1, 500);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The same sale is generated twice, first in homologation and then in production, with the
// category's flag set both times. The environment alone decides whether it is written or listed as
// not generated.
TEST_F(TextoNFe, InProductionASaleWithoutFiscalValidityIsNotGenerated)
{
    run(QStringLiteral("UPDATE KORVEL_VEN.CATEGORIA_PEDIDO SET GERA_DOC_SEM_VALIDADE_FISCAL = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9711"));
    {
        // In homologation it is.
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9731}, QStringLiteral("F"));
    }
    EXPECT_FALSE(form->ArquivoGerado.isEmpty());
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1 WHERE CODIGO_EMPRESA = 1"));
    // Removes the row left by the first run. The count of zero at the end then speaks of the
    // production run alone.
    run(QStringLiteral("DELETE FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE"));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_NFe_Msg"), [&](TForm* f) {
        auto* grade = static_cast<edoc::TF_NFe_Msg*>(f)->StringGrid1;
        EXPECT_EQ(grade->rowCount(), 1);
        EXPECT_EQ(grade->item(0, 0)->text(), QStringLiteral("Nota: 000051400"));
        EXPECT_EQ(grade->item(0, 2)->text(), QStringLiteral("Destinatário: 9711 - Distribuidora de Carnes Paulista "));
        f->Close();
    });
    gera({9731}, QStringLiteral("F"));
    EXPECT_EQ(script.Pending(), 0);
    // The same window held a file name after the first run, so this also shows that it was
    // cleared.
    EXPECT_TRUE(form->ArquivoGerado.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE")), QStringLiteral("0"));
}

} // namespace

namespace {

TEST_F(TextoNFe, AStandaloneReturnOfCattlePurchasesNamesTheEntriesAndThePropertyItGoesTo)
{
    run(QStringLiteral("INSERT INTO KORVEL_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, INSCRICAO_PRODUTOR, ENDERECO, BAIRRO, CEP) "
                       "VALUES (9741, 'Fazenda Santa Rita', '109.472.635', 'Rodovia GO-060, km 30', 'Zona Rural', '75380000')"));
    // The sale to be returned from is taken away and a rural property is given, so the references
    // can come from the settlements alone and the address from the property.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL_REFERENCIA = NULL, ID_PROPRIEDADE_RURAL = 9741 WHERE SEQUENCIAL_NOTA_SAIDA = 9741"));
    run(QStringLiteral("UPDATE KORVEL_VEN.CATEGORIA_PEDIDO SET NOTA_COMPLEMENTO = 0 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9741"));
    // One settlement returned through its own entry, another naming the entry it returns.
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO (ID_ACERTO, SEQ_NOTA_SAIDA_DEVOLUCAO) VALUES (9741, 9741)"));
    // Settlement 9741 names no returned entry of its own, so the one linked to it here, 9702, is
    // the entry the text must refer to.
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9741, 9702)"));
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO (ID_ACERTO, SEQ_NOTA_SAIDA_DEVOLUCAO, SEQ_NOTA_ENTRADA_DEVOLUCAO) VALUES (9742, 9741, 9701)"));
    // A decoy: settlement 9742 is linked to 9703 but names 9701 as the entry returned. The named
    // entry takes precedence, so the text must mention 7101 and not 7103.
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9742, 9703)"));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("gerado com sucesso!"), mrOk);
        gera({9741}, QStringLiteral("A"));
    }
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const QByteArray texto = log(9741);
    // No longer a complement.
    EXPECT_TRUE(comTag(texto, QStringLiteral("B")).value(0).endsWith(QStringLiteral("|2|1|3|Korvel 2.0|"))) << comTag(texto, QStringLiteral("B")).value(0).toStdString();
    // The references come out by invoice number, 7101 before 7102, although the settlement that
    // leads to 7102 was added first. The third field is year and month of the entry: 2608 is
    // August 2026.
    EXPECT_EQ(comTag(texto, QStringLiteral("B14")),
              (QStringList{QStringLiteral("B14|52|2608|47382916000117|01|1|7101|"), QStringLiteral("B14|52|2608|47382916000117|01|1|7102|")}));
    // The name stays the client's, while the registration is the property's, stripped of its dots.
    EXPECT_EQ(comTag(texto, QStringLiteral("E")), QStringList{QStringLiteral("E|Distribuidora de Carnes Paulista Ltda|109472635| |")});
    // City and state follow from the property's postal code, and the telephone remains the
    // client's, as the property was given none.
    EXPECT_EQ(comTag(texto, QStringLiteral("E05")),
              QStringList{QStringLiteral("E05|Rodovia GO-060, km 30|SN| |Zona Rural|5221403|Trindade|GO|75380000|1058|BRASIL|1133154400|")});
    // The two emission dates are read from the database instead of being written out, so this
    // check depends on the entries named and their order, not on the demo's dates.
    EXPECT_EQ(comTag(texto, QStringLiteral("Z")),
              QStringList{QStringLiteral("Z|Complemento de preco|Vlr frete: 20,00. Diferenca de preco acordada. Tabela de outubro. "
                                         "Saida devolucao referente a: Nota fiscal Nro. 7101 emitida em: %1 Nota fiscal Nro. 7102 emitida em: %2|")
                              .arg(valor(QStringLiteral("SELECT TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9701")),
                                   valor(QStringLiteral("SELECT TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9702")))});
}

} // namespace
