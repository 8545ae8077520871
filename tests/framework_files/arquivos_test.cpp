// The workstation routines on real files, real PDFs, real libraries and stand-in desktop programs.
#include "framework/files/PDFSplitMerge_TLB.h"
#include "framework/files/U_Rotinas_BD_Arquivos.h"

#include "platform/core/exceptions.h"
#include "platform/ui/services.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <optional>

using namespace korvel;
using namespace korvel::ui;
using namespace U_Rotinas_BD;

namespace {

// Sets an environment variable for one test and puts the old value back.
class Ambiente {
public:
    // Saves the old value only if the variable was set, so that the destructor can tell an unset
    // variable from an empty one. Passing no value removes the variable for the lifetime of the
    // object.
    Ambiente(const char* nome, const std::optional<QString>& valor) : nome_(nome)
    {
        if (qEnvironmentVariableIsSet(nome))
            antigo_ = qEnvironmentVariable(nome);
        if (valor)
            qputenv(nome, valor->toUtf8());
        else
            qunsetenv(nome);
    }
    ~Ambiente()
    {
        if (antigo_)
            qputenv(nome_, antigo_->toUtf8());
        else
            qunsetenv(nome_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* nome_;
    std::optional<QString> antigo_;
};

// A PDF written by Qt whose pages carry the given texts.
void EscrevePDF(const QString& arquivo, const QStringList& paginas)
{
    // The painter is declared after the writer and so destroyed before it, which ends the painting
    // while the writer still exists. The PDF is complete when the function returns.
    QPdfWriter writer(arquivo);
    QPainter painter(&writer);
    QFont fonte = painter.font();
    fonte.setPointSize(24);
    painter.setFont(fonte);
    for (int i = 0; i < paginas.size(); ++i) {
        // The writer starts with a page already open. Calling newPage for the first text too would
        // put a blank page in front and shift every page number the tests check.
        if (i > 0)
            writer.newPage();
        painter.drawText(QRect(0, 0, 4000, 1000), Qt::AlignLeft, paginas[i]);
    }
}

// Returns standard output alone. A program that cannot start or runs past 20 seconds is recorded
// as a failure, but the function still returns what was read.
QString Executa(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(20000)) << programa.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the count after the six characters of "Pages:". -1 means that pdfinfo printed no such
// line, for example because it could not read the file.
int PaginasPdfinfo(const QString& arquivo)
{
    for (const QString& linha : Executa(QStringLiteral("pdfinfo"), {arquivo}).split(QLatin1Char('\n')))
        if (linha.startsWith(QLatin1String("Pages:")))
            return linha.mid(6).trimmed().toInt();
    return -1;
}

// The same number as first and last page limits the output to one page. Trimming removes the line
// ends and the form feed that pdftotext puts after a page.
QString TextoPagina(const QString& arquivo, int pagina)
{
    const QString n = QString::number(pagina);
    return Executa(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, arquivo, QStringLiteral("-")}).trimmed();
}

TEST(PDF, MergeJoinsEveryPageInListOrderIntoTheTemporaryFolderAndSplitTakesPagesBack)
{
    const QString pasta = korvel::test::freshTempDir(QStringLiteral("pdf"));
    const QString temporaria = korvel::test::freshTempDir(QStringLiteral("pdf_tmp"));
    // Qt takes its temporary folder from TMPDIR on Unix, so the merged file lands in a folder of
    // this test. The source folder is a different one, which shows that the result does not go
    // beside its sources.
    Ambiente tmp("TMPDIR", temporaria);
    const QString a = pasta + QStringLiteral("/boleto_a.pdf");
    const QString b = pasta + QStringLiteral("/boleto_b.pdf");
    EscrevePDF(a, {QStringLiteral("A1"), QStringLiteral("A2")});
    EscrevePDF(b, {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")});
    // Checks the sources first, so that a wrong count after the merge points to the merge.
    ASSERT_EQ(PaginasPdfinfo(a), 2);
    ASSERT_EQ(PaginasPdfinfo(b), 3);

    QString caminho;
    const QString resultado = JuntaArquivosPDF({a, b}, QStringLiteral("boletos.pdf"), caminho);
    EXPECT_EQ(resultado, QDir(temporaria).filePath(QStringLiteral("boletos.pdf")));
    EXPECT_EQ(caminho, resultado);
    EXPECT_EQ(PaginasPdfinfo(resultado), 5);
    EXPECT_EQ(TextoPagina(resultado, 1), QStringLiteral("A1"));
    // The two pages of the first file come before it, so B1 is page 3 and B3 page 5. In the
    // inverted merge three B pages come first and A1 is page 4.
    EXPECT_EQ(TextoPagina(resultado, 3), QStringLiteral("B1"));
    EXPECT_EQ(TextoPagina(resultado, 5), QStringLiteral("B3"));

    // The other order gives the other page order.
    JuntaArquivosPDF({b, a}, QStringLiteral("invertido.pdf"), caminho);
    EXPECT_EQ(TextoPagina(caminho, 1), QStringLiteral("B1"));
    EXPECT_EQ(TextoPagina(caminho, 4), QStringLiteral("A1"));

    PDFSplitMerge_TLB::TCPDFSplitMergeObj pdf;
    EXPECT_EQ(pdf.PageCount(resultado), 5);
    const QString parte = pasta + QStringLiteral("/parte.pdf");
    // The merged order is A1, A2, B1, B2, B3, so the range 2-3 crosses the border between the two
    // source files.
    pdf.Split(resultado, QStringLiteral("2-3"), parte);
    EXPECT_EQ(PaginasPdfinfo(parte), 2);
    EXPECT_EQ(TextoPagina(parte, 1), QStringLiteral("A2"));
    EXPECT_EQ(TextoPagina(parte, 2), QStringLiteral("B1"));
    const QString ultima = pasta + QStringLiteral("/ultima.pdf");
    // "z" stands for the last page, here page 5.
    pdf.Split(resultado, QStringLiteral("z"), ultima);
    EXPECT_EQ(TextoPagina(ultima, 1), QStringLiteral("B3"));
}

TEST(PDF, FailuresRaiseAndNameTheCause)
{
    const QString pasta = korvel::test::freshTempDir(QStringLiteral("pdf_falha"));
    Ambiente tmp("TMPDIR", pasta);
    const QString bom = pasta + QStringLiteral("/bom.pdf");
    EscrevePDF(bom, {QStringLiteral("X")});
    // The name ends in .pdf but the content is plain text, so a check of the extension alone would
    // let it through.
    const QString texto = pasta + QStringLiteral("/nao_e_pdf.pdf");
    {
        QFile f(texto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isto não é um PDF");
    }
    QString caminho;
    EXPECT_THROW(JuntaArquivosPDF({bom, pasta + QStringLiteral("/falta.pdf")}, QStringLiteral("r1.pdf"), caminho), korvel::Exception);
    // One readable source is not enough: when the second is missing, no partial result may be left
    // behind.
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/r1.pdf")));
    EXPECT_THROW(JuntaArquivosPDF({texto}, QStringLiteral("r2.pdf"), caminho), korvel::Exception);
    EXPECT_THROW(JuntaArquivosPDF({}, QStringLiteral("r3.pdf"), caminho), korvel::Exception);
    PDFSplitMerge_TLB::TCPDFSplitMergeObj pdf;
    // The source has a single page, so page 2 is out of range.
    EXPECT_THROW(pdf.Split(bom, QStringLiteral("2"), pasta + QStringLiteral("/p.pdf")), korvel::Exception);
}

TEST(NomeArquivo, ForbiddenCharactersBecomeOneHyphenEach)
{
    // The replacement is one for one, so the length is kept and "//" becomes two hyphens. Spaces,
    // dots and accented letters stay.
    const char* casos[][2] = {
        {"12/2024:A*", "12-2024-A-"},
        {"a\"b*c/d:e<f>g?h\\i|j", "a-b-c-d-e-f-g-h-i-j"},
        {"Nota 1520 - São João.pdf", "Nota 1520 - São João.pdf"},
        {"", ""},
        {"//", "--"},
    };
    for (auto& c : casos) {
        QString resultado;
        EXPECT_EQ(LimpaNomeArquivo(QString::fromUtf8(c[0]), resultado), QString::fromUtf8(c[1])) << c[0];
        EXPECT_EQ(resultado, QString::fromUtf8(c[1]));
    }
}

TEST(NomeEstacao, RemoteClientNameOrTheComputersOwnName)
{
    // The fallback is the host name cut to 15 characters and in upper case; the expected value is
    // built the same way so that the test holds on any machine.
    const QString computador = QSysInfo::machineHostName().left(15).toUpper();
    // A client name is trimmed and put in upper case, and needs at least four characters: "abcd"
    // is taken, "abc" is not. "Console" and "MS Sans Serif" are refused despite their length, as
    // is a name with question marks.
    struct Caso {
        std::optional<QString> clientName;
        QString esperado;
    } casos[] = {
        {QStringLiteral("estacao01"), QStringLiteral("ESTACAO01")},
        {QStringLiteral("  caixa02  "), QStringLiteral("CAIXA02")},
        {QStringLiteral("abcd"), QStringLiteral("ABCD")},
        {QStringLiteral("ab"), computador},
        {QStringLiteral("abc"), computador},
        {QStringLiteral("Console"), computador},
        {QStringLiteral("MS Sans Serif"), computador},
        {QStringLiteral("   "), computador},
        {QStringLiteral("esta??o"), computador},
        {QString::fromUtf8("estaçãoÿ"), computador},
        {std::nullopt, computador},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clientName.value_or(QStringLiteral("<unset>")).toStdString());
        // Lives for one pass, so the next case starts from the original environment.
        Ambiente env("ClientName", c.clientName);
        QString nome;
        EXPECT_EQ(RetornaNomeEstacao(nome), c.esperado);
        EXPECT_EQ(nome, c.esperado);
    }
}

// The desktop's opener and the print command as scripts in a folder that PATH points to.
struct ProgramasDesktop : ::testing::Test {
    QString bin = korvel::test::freshTempDir(QStringLiteral("bin"));
    // Must stay above log and arquivo, whose initialisers use it; members are initialised in the
    // order of declaration.
    QString pasta = korvel::test::freshTempDir(QStringLiteral("abrir"));
    QString log = pasta + QStringLiteral("/chamadas.log");
    // The leading hyphen and the space are deliberate: passed on bare, the name could be read as
    // an option or split in two.
    QString arquivo = pasta + QStringLiteral("/-anexo 1.pdf");

    ProgramasDesktop()
    {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n");
    }
    // Writes a shell script that appends its own path and its arguments to the log, then exits
    // with the given code. Opening for writing truncates the file, so a second call replaces a
    // failing program with a working one. The script needs no PATH: the shell is given by full
    // path and printf is built into common shells.
    void Programa(const QString& nome, int codigoSaida)
    {
        const QString caminho = bin + QLatin1Char('/') + nome;
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$0\" \"$*\" >> '%1'\nexit %2\n").arg(log).arg(codigoSaida).toUtf8());
        f.close();
        // Without the execute permission the script would not be started, and the case would look
        // like a missing program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList Chamadas()
    {
        QFile f(log);
        // No log file means that no script has run yet, which is an empty list and not an error.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(ProgramasDesktop, OpenAndPrintSayWhetherTheProgramDidIt)
{
    // PATH holds nothing but the test's folder, so a real opener or printer on the machine cannot
    // be reached.
    Ambiente path("PATH", bin);
    const QString absoluto = QFileInfo(arquivo).absoluteFilePath();
    // No program at all: nothing can open or print the file.
    EXPECT_FALSE(AbreArquivo(arquivo));
    EXPECT_FALSE(ImprimeArquivo(arquivo));
    // The programs fail.
    Programa(QStringLiteral("xdg-open"), 3);
    Programa(QStringLiteral("lp"), 1);
    EXPECT_FALSE(AbreArquivo(arquivo));
    EXPECT_FALSE(ImprimeArquivo(arquivo));
    // The programs work: each got the file's full path as its one argument.
    Programa(QStringLiteral("xdg-open"), 0);
    Programa(QStringLiteral("lp"), 0);
    EXPECT_TRUE(AbreArquivo(arquivo));
    EXPECT_TRUE(ImprimeArquivo(arquivo));
    const QStringList chamadas = Chamadas();
    // The attempts without programs logged nothing. The failing pair gave entries 0 and 1, the
    // working pair 2 and 3: a script logs before it exits, whatever its code.
    ASSERT_EQ(chamadas.size(), 4);
    EXPECT_EQ(chamadas[2], bin + QStringLiteral("/xdg-open|") + absoluto);
    EXPECT_EQ(chamadas[3], bin + QStringLiteral("/lp|") + absoluto);
    // A missing file is refused before any program runs.
    EXPECT_FALSE(AbreArquivo(pasta + QStringLiteral("/falta.pdf")));
    EXPECT_FALSE(ImprimeArquivo(pasta + QStringLiteral("/falta.pdf")));
    // Still four entries, so neither script was started for the missing file.
    EXPECT_EQ(Chamadas().size(), 4);
}

TEST(Bibliotecas, LoadableLibrariesAndRegistrationThatNeverHappensHere)
{
    EXPECT_TRUE(DLLCarregavel(QStringLiteral(BIBLIOTECA_COM_REGISTRO)));
    EXPECT_TRUE(DLLCarregavel(QStringLiteral(BIBLIOTECA_SEM_REGISTRO)));
    EXPECT_FALSE(DLLCarregavel(QStringLiteral("/nao/existe/PDFSplitMerge.DLL")));
    const QString texto = korvel::test::freshTempDir(QStringLiteral("dll")) + QStringLiteral("/falsa.so");
    {
        QFile f(texto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    EXPECT_FALSE(DLLCarregavel(texto));

    // A library that cannot be loaded is ignored without a message.
    {
        UiScript script;
        // Nothing is armed in the script, so an unexpected message would show; the false result is
        // the only sign the caller gets.
        EXPECT_FALSE(RegistraDLL(QString(), texto, true, true));
        EXPECT_TRUE(script.Shown().isEmpty());
    }
    // A library with the registration entry: the registration cannot run here, and says so.
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Atenção não foi possível registrar a DLL " BIBLIOTECA_COM_REGISTRO), mrOk);
        EXPECT_FALSE(RegistraDLL(QStringLiteral("/usr/bin/regsvr32.exe"), QStringLiteral(BIBLIOTECA_COM_REGISTRO), true, true));
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].icon, mtError);
        // The expected text above is only part of the message; this checks that it also says
        // nothing was done.
        EXPECT_TRUE(script.Shown()[0].text.contains(QStringLiteral("nada foi feito")));
    }
    // Without the entry there is nothing to register.
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("A biblioteca não exporta DllRegisterServer."), mrOk);
        EXPECT_FALSE(RegistraDLL(QString(), QStringLiteral(BIBLIOTECA_SEM_REGISTRO), false, true));
    }
    // Without the message flag nothing is shown, and the result still says it did not happen.
    {
        UiScript script;
        EXPECT_FALSE(RegistraDLL(QString(), QStringLiteral(BIBLIOTECA_COM_REGISTRO), true, false));
        EXPECT_TRUE(script.Shown().isEmpty());
    }
    QString regsvr32;
    EXPECT_EQ(RetornaCaminhoRegsvr32(regsvr32), QString());
}

TEST(Bibliotecas, InstallCopiesBesideTheHostIntoTheCommonDataFolderWithoutReplacing)
{
    const QString comum = korvel::test::freshTempDir(QStringLiteral("dados_comuns"));
    Ambiente dirs("XDG_DATA_DIRS", comum + QStringLiteral(":/usr/share"));
    QString pasta;
    // The first folder of XDG_DATA_DIRS is the one used; /usr/share behind it must not be chosen.
    ASSERT_EQ(RetornaPastaDadosComuns(pasta), comum);
    EXPECT_EQ(RetornaPastaEspecial(CSIDL_COMMON_APPDATA, pasta), comum);
    // An identifier the routine does not know gives an empty path.
    EXPECT_EQ(RetornaPastaEspecial(0x7777, pasta), QString());
    EXPECT_EQ(RetornaPastaEspecial(CSIDL_SYSTEM, pasta), RetornaPastaSistema(pasta));

    // The component's files beside the host program; an older pdfkit is already installed.
    const QDir host(QCoreApplication::applicationDirPath());
    const QString dll = host.filePath(QStringLiteral("PDFSplitMerge.DLL"));
    const QString kit = host.filePath(QStringLiteral("pdfkit.dll"));
    // QFile::copy refuses to overwrite, so a copy left by an interrupted run would make the
    // assertion below fail.
    QFile::remove(dll);
    QFile::remove(kit);
    ASSERT_TRUE(QFile::copy(QStringLiteral(BIBLIOTECA_COM_REGISTRO), dll));
    {
        QFile f(kit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "novo" beside the host and "antigo" in the target tell the two pdfkit files apart when
        // the target is read back.
        f.write("novo");
    }
    const QString destino = comum + QStringLiteral("/Tolvex");
    QDir().mkpath(destino);
    {
        QFile f(destino + QStringLiteral("/pdfkit.DLL"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Atenção não foi possível registrar a DLL ") + destino + QStringLiteral("/PDFSplitMerge.DLL"), mrOk);
        // The result is false because the registration did not happen, although the copying did.
        // The checks that follow therefore look at the files and not at the result.
        EXPECT_FALSE(InstalaPDFSplitMerge(true));
    }
    EXPECT_TRUE(QFile::exists(destino + QStringLiteral("/PDFSplitMerge.DLL")));
    QFile instalado(destino + QStringLiteral("/pdfkit.DLL"));
    ASSERT_TRUE(instalado.open(QIODevice::ReadOnly));
    EXPECT_EQ(instalado.readAll(), QByteArray("antigo"));
    // The host's folder is not a temporary one, so the files placed there are taken away again.
    QFile::remove(dll);
    QFile::remove(kit);
}

} // namespace
