// The dot-matrix component: text at lines and columns, the position rule, pages, the byte stream
// with the printer's control codes written to a file, and the preview.
#include "platform/dotmatrix/rdprint.h"

#include "platform/core/exceptions.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"
#include "test_support.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::dotmatrix;

namespace {

class RDprintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        rd.SetSaida(recorder);
        rd.TamanhoQteColunas = 160;
        rd.TamanhoQteLinhas = 86;
        rd.FonteTamanhoPadrao = S20cpp;
        rd.TamanhoQteLPP = Oito;
        rd.OnErroImpressao = [this](TRDprint*, int code, const QString& text) { errors << QStringLiteral("%1 %2").arg(code).arg(text); };
    }
    void TearDown() override { ui::UiScript::SetFailureReporter({}); }

    TRDprint rd;
    std::shared_ptr<TRDprintRecorder> recorder = std::make_shared<TRDprintRecorder>();
    QStringList errors;
};

TEST_F(RDprintTest, RecorderCapturesTextAtItsLinesAndColumns)
{
    ASSERT_TRUE(rd.Abrir());
    rd.ImpF(4, 117, QStringLiteral("001234"), {expandido});
    rd.Imp(16, 1, QStringLiteral("00000042 - FORNECEDOR LTDA"));
    rd.Imp(16, 96, QStringLiteral("12.345.678/0001-90"));
    rd.Imp(56, 145, QStringLiteral("  1.234,56"));
    rd.Imp(33, 11, QStringLiteral("XXXXXXXX"));
    rd.Imp(33, 13, QStringLiteral("ab"));  // later text overwrites earlier cells
    rd.Novapagina();
    rd.Imp(1, 1, QStringLiteral("segunda"));
    ASSERT_TRUE(rd.Fechar());
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(';')).toStdString();

    ASSERT_EQ(recorder->Documents.size(), 1u);
    const TRDDocument& doc = recorder->Documents[0];
    EXPECT_EQ(doc.Colunas, 160);
    EXPECT_EQ(doc.Linhas, 86);
    ASSERT_EQ(doc.Pages.size(), 2u);
    const QStringList lines = doc.Pages[0].Lines(doc.Linhas);
    ASSERT_EQ(lines.size(), 86);
    EXPECT_EQ(lines[3].mid(116), QStringLiteral("001234"));
    EXPECT_EQ(lines[15].left(26), QStringLiteral("00000042 - FORNECEDOR LTDA"));
    EXPECT_EQ(lines[15].mid(95, 18), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(lines[55].mid(144), QStringLiteral("  1.234,56"));
    EXPECT_EQ(lines[32].mid(10), QStringLiteral("XXabXXXX"));
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_EQ(doc.Pages[0].Cells[0].Fonte, (TFonte{expandido}));
    EXPECT_EQ(doc.Pages[1].Lines(doc.Linhas)[0], QStringLiteral("segunda"));
}

TEST_F(RDprintTest, PositionBeyondThePageIsRefusedWithTheErrorText)
{
    struct Case { int line; int column; bool printed; } cases[] = {
        {1, 1, true}, {86, 160, true}, {1, 161, false}, {0, 5, false}, {5, 0, false}, {-1, 3, false},
        {1000, 1, false}, {999, 1, true},
    };
    rd.Abrir();
    for (const Case& c : cases) {
        errors.clear();
        const size_t before = rd.Documento().Pages.back().Cells.size();
        rd.Imp(c.line, c.column, QStringLiteral("x"));
        const bool printed = rd.Documento().Pages.back().Cells.size() > before;
        EXPECT_EQ(printed, c.printed) << c.line << "," << c.column;
        if (c.printed)
            EXPECT_TRUE(errors.isEmpty());
        else
            EXPECT_EQ(errors, QStringList{QStringLiteral("9 Erro #09 - (POSIÇÃO INVÁLIDA) Linha %1, Coluna %2").arg(c.line).arg(c.column)});
    }
    // Without an error event the refusal is silent.
    rd.OnErroImpressao = nullptr;
    rd.ImpF(2, 200, QStringLiteral("y"), {comp12});
    rd.Fechar();
    for (const TRDCell& cell : recorder->Documents[0].Pages[0].Cells)
        EXPECT_LE(cell.Coluna, 160);
}

TEST_F(RDprintTest, DocumentLifecycle)
{
    // A second Abrir while a document is open is refused; Abortar discards it and nothing is sent.
    ASSERT_TRUE(rd.Abrir());
    rd.Imp(1, 1, QStringLiteral("descartado"));
    EXPECT_FALSE(rd.Abrir());
    EXPECT_EQ(errors, QStringList{QStringLiteral("1 Erro #01 - (ABRIR) Relatório já foi aberto...")});
    rd.Abortar();
    EXPECT_FALSE(rd.Aberto());
    EXPECT_FALSE(rd.Fechar());
    EXPECT_TRUE(recorder->Documents.empty());
    EXPECT_THROW(rd.Imp(1, 1, QStringLiteral("x")), Exception);

    // The page set-up is read at Abrir; the Novapagina just before Fechar feeds no blank page.
    rd.TamanhoQteColunas = 80;
    rd.TamanhoQteLinhas = 68;
    ASSERT_TRUE(rd.Abrir());
    rd.TamanhoQteColunas = 10;
    rd.Imp(3, 70, QStringLiteral("ok"));
    rd.Novapagina();
    ASSERT_TRUE(rd.Fechar());
    ASSERT_EQ(recorder->Documents.size(), 1u);
    EXPECT_EQ(recorder->Documents[0].Pages.size(), 1u);
    EXPECT_EQ(recorder->Documents[0].Linhas, 68);
    EXPECT_TRUE(errors.size() == 1);
}

TEST_F(RDprintTest, FileOutputCarriesThePrintersControlCodes)
{
    const QString file = test::freshTempDir(QStringLiteral("rdprint")) + QStringLiteral("/nota.prn");
    rd.SetSaida(nullptr);
    rd.PortaComunicacao = file;
    rd.TamanhoQteLinhas = 3;
    rd.TamanhoQteColunas = 40;
    ASSERT_TRUE(rd.Abrir());
    rd.Imp(1, 3, QStringLiteral("AÇÃO"));
    rd.ImpF(1, 11, QStringLiteral("NF"), {expandido});
    rd.ImpF(2, 2, QStringLiteral("B"), {negrito, comp12});
    rd.Novapagina();
    rd.Imp(1, 1, QStringLiteral("P2"));
    ASSERT_TRUE(rd.Fechar());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    const QByteArray esc("\x1b");
    QByteArray want;
    // Reset, 1/8-inch lines, 3 lines a page, 12 cpi condensed (20 cpi).
    want += esc + "@" + esc + "0" + esc + "C\x03" + esc + "M\x0f";
    // Line 1: column 3 at 2 x 3/60 inch, accents folded; column 11 expanded and back.
    want += esc + QByteArray("$\x06\x00", 3) + "ACAO";
    want += esc + QByteArray("$\x1e\x00", 3) + esc + "W1" + "NF" + esc + "W0" + esc + "M\x0f" + "\r\n";
    // Line 2: bold condensed 12 cpi, then back to the default pitch.
    want += esc + QByteArray("$\x03\x00", 3) + "\x12" + esc + "M" + esc + "E" + "B" + esc + "F" + "\x12" + esc + "M\x0f" + "\r\n";
    want += "\x0c";  // no feeding of the blank third line before the form feed
    want += esc + QByteArray("$\x00\x00", 3) + "P2\r\n\x0c";
    EXPECT_EQ(got.toHex(' ').toStdString(), want.toHex(' ').toStdString());

    // A plain-text printer gets the lines padded with blanks and a form feed per page; accents
    // kept as Latin-1 when asked.
    rd.Impressora = Generico;
    rd.Acentuacao = Normal;
    rd.Copias = 2;
    rd.TamanhoQteLinhas = 2;
    ASSERT_TRUE(rd.Abrir());
    rd.Imp(1, 3, QStringLiteral("AÇÃO"));
    rd.Imp(2, 1, QStringLiteral("x"));
    ASSERT_TRUE(rd.Fechar());
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray page = QByteArray("  A\xc7\xc3O\r\nx\r\n\x0c");
    EXPECT_EQ(f.readAll(), page + page);

    // A port that cannot be opened is an error of the component.
    rd.PortaComunicacao = QStringLiteral("/nonexistent/dir/lp0");
    ASSERT_TRUE(rd.Abrir());
    EXPECT_THROW(rd.Fechar(), Exception);
}

// Through the print manager the document goes as a raw job to the spooler's lp, on the printer
// chosen in the set-up; so does a direct print with no port set, whose port is the chosen
// printer's. A fake lp on the PATH records what it was given.
TEST_F(RDprintTest, PrintManagerGetsARawJobOnTheChosenPrinter)
{
    const QString dir = test::freshTempDir(QStringLiteral("rdprint_lp"));
    QFile script(dir + QStringLiteral("/lp"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\ncat > \"$(dirname \"$0\")/job\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.toLocal8Bit() + ":" + oldPath);

    rd.SetSaida(nullptr);
    for (const bool gerenciador : {true, false}) {
        SCOPED_TRACE(gerenciador ? "print manager" : "direct, no port");
        QFile::remove(dir + QStringLiteral("/job"));
        rd.UsaGerenciadorImpr = gerenciador;
        rd.PortaComunicacao.clear();
        rd.PrinterName = QStringLiteral("MATRICIAL 01");
        rd.Copias = 2;
        ASSERT_TRUE(rd.Abrir());
        rd.Imp(1, 1, QStringLiteral("NOTA"));
        ASSERT_TRUE(rd.Fechar());
        QFile args(dir + QStringLiteral("/args")), job(dir + QStringLiteral("/job"));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        ASSERT_TRUE(job.open(QIODevice::ReadOnly));
        EXPECT_EQ(args.readAll().trimmed(), QByteArray("-d MATRICIAL 01 -o raw -n 2"));
        const QByteArray bytes = job.readAll();
        EXPECT_TRUE(bytes.startsWith("\x1b@"));
        EXPECT_TRUE(bytes.contains("NOTA\r\n"));
        EXPECT_EQ(bytes.count('\x0c'), 1);
    }
    qputenv("PATH", oldPath);
}

// A file chosen in the set-up's print to file gets the pages as a PDF, whatever the port or the
// print manager say, its text at the form's columns; a file that cannot be written is an error.
TEST_F(RDprintTest, AFileChosenInTheSetUpGetsThePagesAsAPdf)
{
    const QString dir = test::freshTempDir(QStringLiteral("rdprint_pdf"));
    rd.SetSaida(nullptr);
    rd.UsaGerenciadorImpr = false;
    rd.PortaComunicacao = QStringLiteral("/nonexistent/dir/lp0");
    rd.ArquivoSaida = dir + QStringLiteral("/nota.pdf");
    rd.TamanhoQteColunas = 80;
    rd.TamanhoQteLinhas = 20;
    rd.FonteTamanhoPadrao = S10cpp;
    ASSERT_TRUE(rd.Abrir());
    rd.Imp(2, 1, QStringLiteral("NOTA 001234"));
    rd.Imp(2, 41, QStringLiteral("METADE"));
    rd.Novapagina();
    rd.Imp(5, 10, QStringLiteral("SEGUNDA"));
    ASSERT_TRUE(rd.Fechar());
    // The words as the PDF places them: page and left edge in points.
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), rd.ArquivoSaida, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(10000));
    const QString html = QString::fromUtf8(texto.readAllStandardOutput());
    QMap<QString, std::pair<int, double>> palavras;
    int pagina = 0;
    static const QRegularExpression marca(QStringLiteral(R"re(<page |<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re"));
    for (auto it = marca.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++pagina;
        else
            palavras[m.captured(2)] = {pagina, m.captured(1).toDouble()};
    }
    // 10 characters an inch: a column is 7.2 points, so column 41 starts at 288.
    ASSERT_TRUE(palavras.contains(QStringLiteral("METADE"))) << html.toStdString();
    EXPECT_EQ(palavras[QStringLiteral("NOTA")].first, 1);
    EXPECT_NEAR(palavras[QStringLiteral("NOTA")].second, 0, 1.5);
    EXPECT_NEAR(palavras[QStringLiteral("METADE")].second, 288, 1.5);
    EXPECT_EQ(palavras[QStringLiteral("SEGUNDA")].first, 2);
    EXPECT_NEAR(palavras[QStringLiteral("SEGUNDA")].second, 64.8, 1.5);

    rd.ArquivoSaida = QStringLiteral("/nonexistent/dir/nota.pdf");
    ASSERT_TRUE(rd.Abrir());
    rd.Imp(1, 1, QStringLiteral("X"));
    EXPECT_THROW(rd.Fechar(), Exception);
}

TEST_F(RDprintTest, PreviewSendsOnlyWhenPrintIsPressed)
{
    rd.OpcoesPreview.Preview = true;
    for (const bool print : {false, true}) {
        ui::UiScript script;
        script.ExpectModal(QStringLiteral("RDprintPreview"), [&](ui::TForm* f) {
            auto* label = f->findChild<QWidget*>(QStringLiteral("L_Pagina"));
            ASSERT_TRUE(label);
            f->findChild<ui::TButton*>(print ? QStringLiteral("B_Imprime") : QStringLiteral("B_Sair"))->Click();
        });
        ASSERT_TRUE(rd.Abrir());
        rd.Imp(2, 5, QStringLiteral("previa"));
        EXPECT_EQ(rd.Fechar(), print);
        EXPECT_FALSE(rd.Aberto());
    }
    ASSERT_EQ(recorder->Documents.size(), 1u);
}

TEST_F(RDprintTest, SetupTakesPrinterAndCopiesFromTheDialog)
{
    ui::UiScript script;
    script.ExpectPrint(QStringLiteral("EPSON-FX"), 3);
    script.ExpectPrint(std::nullopt);
    EXPECT_TRUE(rd.Setup());
    EXPECT_EQ(rd.PrinterName, QStringLiteral("EPSON-FX"));
    EXPECT_EQ(rd.Copias, 3);
    EXPECT_FALSE(rd.Setup());
    EXPECT_EQ(rd.PrinterName, QStringLiteral("EPSON-FX"));
}

} // namespace
