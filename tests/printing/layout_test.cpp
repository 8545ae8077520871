// The frame's rules as a caller of the print routines meets them: the item-area limit, the
// printer set-up on the component's first print, the print mark in a transaction of its own,
// invoices without their client, company or category, the plants' hand-over, the carry-over
// of the long forms, the amount in words and the preview.
#include "module_fixture.h"
#include "test_support.h"

#include "database/database.h"
#include "module/U_Impressao_Nota_Entrada.h"
#include "module/U_Modulo.h"
#include "platform/core/exceptions.h"
#include "platform/data/db.h"
#include "platform/dotmatrix/rdprint.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/ui/forms.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"
#include "printing/Extenso.h"

#include <QDir>
#include <QImage>
#include <QObject>

namespace {

using namespace korvel;
using namespace korvel::dotmatrix;
using Rotina = void (*)(QObject*, TRDprint*, double);

// Prints go into a recorder instead of a device, so a test can read back the composed pages as
// text. The invoice keys used below come from the demo rows; helpers change those rows and commit,
// because a print has to start without a transaction left open by the test.
class Impressao : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        // Set before the base set-up runs, since that is the point where the option can still take
        // effect.
        freshOptions.demo = true;
        ModuleFixture::SetUp();
        Attach();
        session->commit();  // the host ends its hand-over
        printer.SetSaida(recorder);
        printer.Tag = 1;  // set-up already done, unless a test wants the dialog
    }

    QString texto(const QString& sql) { return session->selectValue(sql).AsString(); }
    // The print mark as stored: "I" after a successful print. A null mark is read as an empty
    // string, which is why the tests compare an unprinted invoice with QString().
    QString marca(int chave)
    {
        return texto(QStringLiteral("SELECT USO_INTERNO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
    }
    // Adds to the items the invoice already has, so the final count is its own items plus quantos.
    // Each new row is worth 10, which makes carried totals easy to work out by hand.
    void itens(int chave, int quantos)
    {
        // Material codes cycle through 9201 to 9240: i = 39 gives 9240 and i = 40 starts again at
        // 9201.
        for (int i = 0; i < quantos; ++i)
            session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                                            "CODIGO_MATERIAL, QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_TOTAL) "
                                            "VALUES (KORVEL_MAT.SQ_ITEM_ENTRADA.NEXTVAL, %1, %2, 1, 'CAB', 10, 10)")
                                 .arg(chave).arg(9201 + i % 40));
        session->commit();
    }
    // The text is one 'x' followed by tamanho - 1 times 'y', so the start of the observation can
    // be told from its continuation once the form has broken it into lines.
    void observacao(int chave, int tamanho)
    {
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET OBSERVACOES = RPAD('x', %1, 'y') WHERE SEQUENCIAL_NOTA_ENTRADA = %2")
                             .arg(tamanho).arg(chave));
        session->commit();
    }
    QStringList pagina(int doc, int pag) const
    {
        const TRDDocument& d = recorder->Documents.at(doc);
        return d.Pages.at(pag).Lines(d.Linhas);
    }

    std::shared_ptr<TRDprintRecorder> recorder = std::make_shared<TRDprintRecorder>();
    QObject owner;
    // Built with the owner's address, so it is declared after it: members are destroyed in reverse
    // order, and the printer is gone before its owner.
    TRDprint printer{&owner};
};

TEST_F(Impressao, AcimaDoLimiteDaAreaDeItensAvisaNaoImprimeEAProximaImpressaoAbre)
{
    // With the invoice's own 2 items, 18 more make 20, which still fits. Observation text shares
    // that area, so the same 20 items with 70 characters of text are refused, and so are 21 items
    // with no text.
    struct Caso {
        int itensExtras;   // 9106 has 2 items of its own
        int observacao;
        bool cabe;
    } casos[] = {{18, 0, true}, {18, 70, false}, {19, 0, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.itensExtras);
        // Goes back to the invoice's own 2 items before each case. The delete spares keys up to
        // 91100; without it the items added by one case would count in the next.
        session->execute(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9106 AND SEQUENCIAL_ITEM_ENTRADA > 91100"));
        // The first case prints and leaves the mark "I". Clearing it here is what gives the empty
        // mark expected by the refused cases a meaning.
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL, OBSERVACOES = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 9106"));
        session->commit();
        itens(9106, c.itensExtras);
        if (c.observacao)
            observacao(9106, c.observacao);
        recorder->Documents.clear();
        ui::UiScript script;
        // The message is scripted only for the refused cases; a case that fits must print without
        // any dialog, as an unexpected one fails the test.
        if (!c.cabe)
            script.ExpectMessage(QStringLiteral("A nota possui mais itens que o permitido!"), ui::mrOk);
        if (c.cabe) {
            U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel(&owner, &printer, 9106);
            ASSERT_EQ(recorder->Documents.size(), 1u);
            EXPECT_EQ(marca(9106), QStringLiteral("I"));
            continue;
        }
        // The refusal is an EAbort raised after the message has been shown, so the caller stops
        // without a second error to report.
        EXPECT_THROW(U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel(&owner, &printer, 9106), EAbort);
        EXPECT_TRUE(recorder->Documents.empty());
        EXPECT_FALSE(printer.Aberto()) << "the unfinished document was left open";
        // A refused invoice stays unmarked, so it still counts as not printed.
        EXPECT_EQ(marca(9106), QString());
        // The same component prints the next invoice.
        U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel(&owner, &printer, 9101);
        // The count is 1 and not 2: the refused document left nothing behind in the recorder.
        EXPECT_EQ(recorder->Documents.size(), 1u);
    }
}

TEST_F(Impressao, OPrimeiroUsoDoComponenteMostraAConfiguracaoDaImpressora)
{
    // A Tag of 0 marks a component that has not been set up, which makes the print open the
    // printer dialog. The fixture sets it to 1 for the other tests.
    printer.Tag = 0;
    {
        ui::UiScript script;
        script.ExpectPrint(QStringLiteral("Matricial do almoxarifado"), 2);
        U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrelContinuo(&owner, &printer, 9105);
        // Nothing pending means the dialog really came up; a print that skipped it would leave the
        // expectation unused.
        EXPECT_EQ(script.Pending(), 0);
    }
    // The routine itself raises the flag and stores the chosen printer in the component, so the
    // next print can go on with both, even for a different form.
    EXPECT_EQ(printer.Tag, 1);
    EXPECT_EQ(printer.PrinterName, QStringLiteral("Matricial do almoxarifado"));
    // A second print with the same component asks nothing (an unexpected dialog fails the test).
    ui::UiScript script;
    U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel(&owner, &printer, 9101);
    EXPECT_TRUE(script.Shown().isEmpty());
    EXPECT_EQ(recorder->Documents.size(), 2u);
}

TEST_F(Impressao, NotaSemClienteEmpresaOuCategoriaERelatadaENadaImprime)
{
    // Each case breaks one reference of invoice 9106. The expected text names 50211, the invoice's
    // number, and not the key that was passed; a missing value and a value without a matching row
    // are reported differently.
    struct Caso {
        const char* mudanca;
        const char* mensagem;
    } casos[] = {
        {"CODIGO_CLIENTE = NULL", "A nota de entrada 50211 não pode ser impressa: o cliente não foi informado."},
        {"CODIGO_CLIENTE = 777", "A nota de entrada 50211 não pode ser impressa: o cliente 777 não está cadastrado."},
        {"CODIGO_EMPRESA = 99", "A nota de entrada 50211 não pode ser impressa: a empresa 99 não está cadastrada."},
        {"SEQUENCIAL_CATEGORIA_ENTRADA = 88", "A nota de entrada 50211 não pode ser impressa: a categoria 88 não está cadastrada."},
    };
    // Both routines run on each case, because the refusal has to read the same whichever form was
    // asked for.
    const Rotina rotinas[] = {&U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel,
                              &U_Impressao_Nota_Entrada::ImprimeNotaEntradaGandolimPirelva};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mudanca);
        // Repairs the three references before breaking one. Otherwise the unknown client 777 of
        // one case would still be there when the next case sets company 99, and two references
        // would be wrong at once.
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = 9101, CODIGO_EMPRESA = 3, "
                                        "SEQUENCIAL_CATEGORIA_ENTRADA = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 9106"));
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET %1 WHERE SEQUENCIAL_NOTA_ENTRADA = 9106").arg(QLatin1String(c.mudanca)));
        session->commit();
        for (Rotina r : rotinas) {
            // Caught by hand rather than with EXPECT_THROW, because the text of the message is
            // part of what is compared.
            try {
                r(&owner, &printer, 9106);
                ADD_FAILURE() << "printed without the row";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
            }
            EXPECT_TRUE(recorder->Documents.empty());
            EXPECT_FALSE(printer.Aberto());
            EXPECT_EQ(marca(9106), QString());
        }
    }
    // Here no row exists to take an invoice number from, so the message names the key itself.
    try {
        U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrelVarelda(&owner, &printer, 31337);
        ADD_FAILURE() << "printed a key that matches no invoice";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nota de entrada 31337 não encontrada para impressão."));
    }
}

TEST_F(Impressao, AsNotasDasPlantasSaemNosSeusFormulariosERetornamNormalmente)
{
    // The plant is a matter of the invoice and not of the routine: 9102 and 9103 come out 150
    // columns wide through different Sondrel routines. linhaNumero is the form line, counted from
    // 1, that ends with the invoice number.
    struct Caso {
        Rotina rotina;
        int chave;
        int colunas;  // 150: a plant form; 165: the form that was asked for
        int linhaNumero;
    } casos[] = {
        {&U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel, 9102, 150, 3},
        {&U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel, 9103, 150, 2},
        {&U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrelContinuo, 9102, 150, 3},
        {&U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrelFarnelo, 9103, 150, 2},
        {&U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrelVarelda, 9102, 150, 3},
        // Gandolim hands nothing over.
        {&U_Impressao_Nota_Entrada::ImprimeNotaEntradaGandolimPirelva, 9102, 165, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        recorder->Documents.clear();
        // Without a WHERE, so the mark goes from the whole table. Keys 9102 and 9103 are printed
        // more than once, and the "I" checked below has to come from the current case.
        session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL"));
        session->commit();
        // Handing over to a plant form must look like an ordinary print to the caller: one
        // document and a normal return, not an abort that ends the first routine.
        EXPECT_NO_THROW(c.rotina(&owner, &printer, c.chave));
        ASSERT_EQ(recorder->Documents.size(), 1u);
        EXPECT_EQ(recorder->Documents[0].Colunas, c.colunas);
        // The number of 9102 is printed with leading zeros up to six digits, while the seven
        // digits of 9103 are printed in full.
        const QString numero = c.chave == 9102 ? QStringLiteral("001234") : QStringLiteral("1234567");
        EXPECT_TRUE(pagina(0, 0).at(c.linhaNumero - 1).trimmed().endsWith(numero)) << pagina(0, 0).at(c.linhaNumero - 1).toStdString();
        EXPECT_EQ(marca(c.chave), QStringLiteral("I"));
    }
}

TEST_F(Impressao, OsFormulariosLongosLevamOTotalParaOProximo)
{
    // Farnelo: 24 items on the first form, 23 on each later one.
    itens(9106, 46);  // 48 with its own two
    U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrelFarnelo(&owner, &printer, 9106);
    ASSERT_EQ(recorder->Documents.size(), 1u);
    // 48 items fill 24 lines on the first form and 23 on the second, which leaves 1 for the third.
    ASSERT_EQ(recorder->Documents[0].Pages.size(), 3u);
    EXPECT_TRUE(pagina(0, 0).at(51).startsWith(QStringLiteral("         A TRANSPORTAR....           ")));
    EXPECT_TRUE(pagina(0, 1).at(27).startsWith(QStringLiteral("         DE TRANSPORTE....           ")));
    EXPECT_TRUE(pagina(0, 1).at(51).startsWith(QStringLiteral("         A TRANSPORTAR....           ")));
    EXPECT_TRUE(pagina(0, 2).at(27).startsWith(QStringLiteral("         DE TRANSPORTE....           ")));
    // The running total counts every item so far: 24 on the first form, 47 after the second.
    const QString total1 = pagina(0, 0).at(51).mid(37).trimmed();
    // mid(37) skips the label and its blanks. The first form holds 7.500,00 plus 23 lots of 10,00,
    // or 7.730,00; the second adds the other 23 lots, 7.960,00, and leaves the cow alone on the
    // third.
    const QString total2 = pagina(0, 1).at(51).mid(37).trimmed();
    // Sorted by material name: the 7.500,00 calf first, then the lots of 10,00; the 12.060,00 cow last.
    EXPECT_EQ(total1, QStringLiteral("7.730,00"));
    EXPECT_EQ(total2, QStringLiteral("7.960,00"));
    // The totals of the last form only.
    EXPECT_TRUE(pagina(0, 0).at(52).contains(QStringLiteral("********")));
    EXPECT_FALSE(pagina(0, 2).at(52).contains(QStringLiteral("********")));

    // Gandolim: 31 items and two observation pieces do not fit 32 lines: the 31st item moves on.
    recorder->Documents.clear();
    // Removes the invoice's own 2 items as well, so the 31 inserted next are the whole count.
    session->execute(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9106"));
    session->commit();
    itens(9106, 31);
    // 131 characters break into one piece of 130 and one of 1. With 31 items that makes 33 lines
    // for the 32 available.
    observacao(9106, 131);
    U_Impressao_Nota_Entrada::ImprimeNotaEntradaGandolimPirelva(&owner, &printer, 9106);
    ASSERT_EQ(recorder->Documents[0].Pages.size(), 2u);
    EXPECT_TRUE(pagina(0, 0).at(53).startsWith(QStringLiteral("         A TRANSPORTAR....")));
    EXPECT_FALSE(pagina(0, 0).at(52).trimmed().isEmpty()) << "30th item on line 53";
    EXPECT_TRUE(pagina(0, 1).at(23).startsWith(QStringLiteral("         DE TRANSPORTE....")));
    // Material codes of the inserted items start with 92, so this is the moved item, directly
    // below the carry-in line.
    EXPECT_TRUE(pagina(0, 1).at(24).startsWith(QStringLiteral(" 92")));
    // The first piece is the 'x' with 129 times 'y', 130 characters; the single 'y' left over
    // follows on the next line.
    EXPECT_EQ(pagina(0, 1).at(25).mid(10), QStringLiteral("x") + QString(129, QLatin1Char('y')));
    EXPECT_EQ(pagina(0, 1).at(26).mid(10), QStringLiteral("y"));
    EXPECT_TRUE(pagina(0, 1).at(82).contains(QStringLiteral("Cliente:  00009101 - Pecuaria")) ||
                pagina(0, 1).at(82).contains(QStringLiteral("Cliente:  00009101 - Pecuária")));
}

TEST_F(Impressao, OValorPorExtensoDeDuasLinhasDesceAsDuplicatas)
{
    // An amount whose words need more than the 80 characters of one line. The break falls inside a
    // word: "SE" ends the first line and "TENTA" opens the second.
    session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 1777777.77 WHERE SEQUENCIAL_NOTA_ENTRADA = 9101"));
    session->commit();
    U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel(&owner, &printer, 9101);
    const QStringList p = pagina(0, 0);
    EXPECT_EQ(p.at(26).mid(13, 80), QStringLiteral("UM MILHAO SETECENTOS E SETENTA E SETE MIL SETECENTOS E SETENTA E SETE REAIS E SE"));
    EXPECT_EQ(p.at(27).mid(13, 20).trimmed(), QStringLiteral("TENTA E SETE CENTAVO"));
    // 13 leading columns plus 80 characters of words make 93, so the line ends with the words. The
    // duplicates at column 101 therefore start one line lower.
    EXPECT_EQ(p.at(26).size(), 93) << "no duplicate on the first line of words";
    EXPECT_EQ(p.at(27).mid(100, 6), QStringLiteral("4521/1"));
    EXPECT_EQ(p.at(28).mid(100, 6), QStringLiteral("4521/2"));
    EXPECT_EQ(p.at(29).mid(100, 6), QStringLiteral("4521/3"));
    EXPECT_FALSE(p.join(QLatin1Char('\n')).contains(QStringLiteral("4521/4"))) << "three duplicates at most";
    EXPECT_FALSE(p.join(QLatin1Char('\n')).contains(QStringLiteral("ADI-77"))) << "only titles of species TIT";
}

TEST_F(Impressao, UmaNotaPresaPorOutraEstacaoDescartaOFormularioEOComponenteImprimeDepois)
{
    // Another workstation is changing invoice 9104: the mark cannot be written.
    auto outra = database->openSession();
    // Left uncommitted on purpose of the scenario: the open transaction keeps the row locked until
    // the rollback further down.
    outra->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET OBSERVACOES = 'em revisão' WHERE SEQUENCIAL_NOTA_ENTRADA = 9104"));
    try {
        U_Impressao_Nota_Entrada::ImprimeNotaEntradaGandolimPirelva(&owner, &printer, 9104);
        ADD_FAILURE() << "the print ignored the lock";
    } catch (const Exception& e) {
        // ORA-00054 is Oracle's "resource busy" error: the print gives up on the locked row
        // instead of waiting for it.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ORA-00054"))) << e.Message().toStdString();
    }
    // The form that carries the mark is composed before it goes out: nothing went out.
    EXPECT_TRUE(recorder->Documents.empty());
    EXPECT_FALSE(printer.Aberto());
    // Releases the row, after which the same call on the same component must succeed, with no
    // trace of the discarded form.
    outra->rollback();
    U_Impressao_Nota_Entrada::ImprimeNotaEntradaGandolimPirelva(&owner, &printer, 9104);
    EXPECT_EQ(recorder->Documents.size(), 1u);
    EXPECT_EQ(marca(9104), QStringLiteral("I"));
}

TEST(Extenso, OValorEmReaisECentavosPorExtenso)
{
    // The cases sit where the wording changes: "cem" only for exactly 100, "mil" without "um", "e"
    // before round hundreds (1200) but not before 234, and "de reais" only after a round million.
    // 19.99 needs rounding: as a double, times 100, it falls just below 1999, and truncating would
    // give 98 centavos.
    struct Caso {
        double valor;
        const char* texto;
    } casos[] = {
        {0, "zero reais"},
        {0.01, "um centavo"},
        {1, "um real"},
        {2.5, "dois reais e cinquenta centavos"},
        {100, "cem reais"},
        {101, "cento e um reais"},
        {1000, "mil reais"},
        {1200, "mil e duzentos reais"},
        {1234.56, "mil duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {19.99, "dezenove reais e noventa e nove centavos"},
        {1000000, "um milhão de reais"},
        {2000001, "dois milhões e um reais"},
        {43444, "quarenta e três mil quatrocentos e quarenta e quatro reais"},
    };
    for (const Caso& c : casos) {
        printing::TExtenso e;
        e.SetValue(c.valor);
        EXPECT_EQ(e.Text(), QString::fromUtf8(c.texto)) << c.valor;
    }
}

TEST_F(Impressao, AVisualizacaoMostraAsPaginasAntesDeImprimir)
{
    printer.OpcoesPreview.Preview = true;
    const QString png = QDir(test::freshTempDir("printing_preview")).filePath("visualizacao.png");
    QString legenda;
    {
        ui::UiScript script;
        // The callback runs while the preview is open. Closing it with mrOk lets the print go on,
        // which is why one document is recorded afterwards; the caption is copied out because it
        // is compared after the form has closed.
        script.ExpectModal(QStringLiteral("RDprintPreview"), [&](ui::TForm* f) {
            f->resize(1400, 900);
            legenda = f->findChild<QWidget*>(QStringLiteral("L_Pagina"))->property("text").toString();
            EXPECT_TRUE(ui::SaveScreenshot(f, png));
            f->SetModalResult(ui::mrOk);
        });
        U_Impressao_Nota_Entrada::ImprimeNotaEntradaGandolimPirelva(&owner, &printer, 9104);
    }
    EXPECT_EQ(legenda, QStringLiteral("Página 1 de 2"));
    EXPECT_EQ(recorder->Documents.size(), 1u);
    EXPECT_FALSE(QImage(png).isNull());
    QFile::copy(png, QDir::temp().filePath("korvel_visualizacao_matricial.png"));
}

// The print mark on a database file, where a second connection can be opened.
class ImpressaoArquivo : public test::ModuleFixture {
protected:
    // Does not call the base SetUp but fills its database, handle and session here, since the data
    // has to be in a file. The order matters: open the file, start the session, initialise the
    // module, write the connection rows, then attach.
    void SetUp() override
    {
        path = QDir(test::freshTempDir("printing_marca")).filePath("marca.db");
        auto opened = database::openDatabase(path, true);
        database = opened.database;
        // The session is taken back from the handle, so the handle and the fixture's session refer
        // to the same connection.
        handle = oracle::handleForSession(database->openSession());
        session = oracle::sessionFromHandle(handle);
        U_Modulo::InicializaModulo();
        // The connection rows give the file's path as the server and are committed before
        // Attach(), so they are in place when it runs.
        WriteSessionRow(QStringLiteral("*BDE*SERVER NAME"), path, 1);
        WriteSessionRow(QStringLiteral("*BDE*USER NAME"), QStringLiteral("KORVEL"), 2);
        session->commit();
        Attach();
        printer.SetSaida(recorder);
        printer.Tag = 1;
    }
    QString path;
    std::shared_ptr<TRDprintRecorder> recorder = std::make_shared<TRDprintRecorder>();
    QObject owner;
    TRDprint printer{&owner};
};

TEST_F(ImpressaoArquivo, AMarcaDeImpressaoNaoGravaNemPerdeOQueOutroFormTemPendente)
{
    auto outra = database->openSession();
    // Takes the session as a parameter, so the same question can be put to the printing connection
    // and to the other one.
    auto marca = [&](oracle::Session& s, int chave) {
        return s.selectValue(QStringLiteral("SELECT USO_INTERNO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :k"),
                             {{QStringLiteral("k"), chave}}).AsString();
    };
    auto nome = [&](oracle::Session& s) {
        return s.selectValue(QStringLiteral("SELECT NOME FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = 1001")).AsString();
    };
    // Read before any change, as the value the rollback has to bring back.
    const QString original = nome(*outra);
    session->commit();

    // Nothing pending: the mark is committed at once.
    U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel(&owner, &printer, 9101);
    EXPECT_EQ(marca(*outra, 9101), QStringLiteral("I"));
    // Since sessions see each other's pending rows here, reading the mark through the other one
    // does not prove a commit; the closed transaction does.
    EXPECT_FALSE(session->inTransaction());

    // Another form's edit pending on the shared connection: the print commits only its mark.
    session->execute(QStringLiteral("UPDATE KORVEL_MAT.MATERIAL SET NOME = 'Nome pendente' WHERE CODIGO_MATERIAL = 1001"));
    U_Impressao_Nota_Entrada::ImprimeNotaEntradaGandolimPirelva(&owner, &printer, 9104);
    EXPECT_EQ(recorder->Documents.size(), 2u);
    EXPECT_EQ(marca(*outra, 9104), QStringLiteral("I"));
    // Sessions read each other's pending rows here; what counts is that the change stays
    // pending on its connection and goes away with its rollback, while the mark stays.
    EXPECT_TRUE(session->inTransaction()) << "the other form's change was committed by the print";
    EXPECT_EQ(nome(*session), QStringLiteral("Nome pendente")) << "the other form's change was lost";
    // Separates the two writes: the rollback takes the material's name back, while the mark of
    // 9104 survives because it was committed apart from that transaction.
    session->rollback();
    EXPECT_EQ(nome(*session), original);
    EXPECT_EQ(marca(*session, 9104), QStringLiteral("I"));
}

} // namespace
