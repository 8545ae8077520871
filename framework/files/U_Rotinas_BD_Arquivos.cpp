/*
 * Backs the application's workstation chores with Qt, dlopen and two command-line programs:
 * xdg-open to open a file and lp to print it. Both go through ExecutaPrograma, which blocks the
 * calling thread while it waits for the child process. Installing the PDF library copies its files
 * into the common data folder and hands over to RegistraDLL, which probes the library with dlopen
 * and then asks ExecutaComoAdministrador, whose answer is a fixed false. The public routines that
 * yield a path or a name fill the caller's reference argument and return the same text.
 */
#include "framework/files/U_Rotinas_BD_Arquivos.h"

#include "framework/files/PDFSplitMerge_TLB.h"
#include "platform/core/exceptions.h"
#include "platform/ui/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <dlfcn.h>

namespace U_Rotinas_BD {

using namespace korvel::ui;

namespace {

// How long the desktop's opener or the print command may take to hand the file over.
constexpr int kEsperaInicio = 10000;
// Milliseconds, like the wait above; together the two can hold the caller for up to 40 seconds.
constexpr int kEsperaFim = 30000;

// Runs a program with an argument list (never through a shell) and tells whether it worked: it
// started and ended with exit code 0, or it is still running after the wait (it took the file).
bool ExecutaPrograma(const QString& programa, const QStringList& argumentos)
{
    auto* processo = new QProcess;
    processo->setProgram(programa);
    processo->setArguments(argumentos);
    // With null devices the child cannot wait for input from us, and its output does not pile up
    // in QProcess's buffers.
    processo->setStandardInputFile(QProcess::nullDevice());
    processo->setStandardOutputFile(QProcess::nullDevice());
    processo->setStandardErrorFile(QProcess::nullDevice());
    processo->start();
    if (!processo->waitForStarted(kEsperaInicio)) {
        delete processo;
        return false;
    }
    if (!processo->waitForFinished(kEsperaFim)) {
        // Deleting a running process would kill it: it goes away by itself when it ends.
        QObject::connect(processo, &QProcess::finished, processo, &QObject::deleteLater);
        return true;
    }
    // A crash also counts as failure: exitCode() means something only after a normal exit, so
    // exitStatus() is tested first.
    const bool ok = processo->exitStatus() == QProcess::NormalExit && processo->exitCode() == 0;
    delete processo;
    return ok;
}

// An absolute path, so that a file name beginning with "-" is never read as an option.
QString CaminhoAbsoluto(const QString& arquivo) { return QFileInfo(arquivo).absoluteFilePath(); }

void MostraFalhaRegistro(const QString& biblioteca, const QString& motivo)
{
    MessageDlg(QStringLiteral("Atenção não foi possível registrar a DLL %1").arg(biblioteca) + QLatin1Char('\r') + motivo,
               mtError, {mbOK});
}

} // namespace

QString JuntaArquivosPDF(const QStringList& Arquivos, const QString& NomeArquivo, QString& Caminho)
{
    // QDir::filePath returns an absolute NomeArquivo unchanged, so only a relative name lands in
    // the temporary folder. Caminho is set before the merge and keeps the path even when Merge
    // raises.
    Caminho = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(NomeArquivo);
    PDFSplitMerge_TLB::TCPDFSplitMergeObj pdf;
    // The list travels as one string, "a.pdf|b.pdf", so no path in it may contain "|".
    pdf.Merge(Arquivos.join(QLatin1Char('|')), Caminho);
    return Caminho;
}

bool DLLCarregavel(const QString& Biblioteca)
{
    // Loading runs the library's own initialisers, so this test is more than a look at the file.
    // RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded later.
    void* handle = dlopen(QFile::encodeName(Biblioteca).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

bool InstalaPDFSplitMerge(bool MostraMensagem)
{
    QString comum;
    const QString destino = RetornaPastaDadosComuns(comum) + QStringLiteral("/Tolvex");
    QDir().mkpath(destino);
    const QDir origem(QCoreApplication::applicationDirPath());
    // QFile::copy never replaces an existing file, as the installation wants.
    QFile::copy(origem.filePath(QStringLiteral("PDFSplitMerge.DLL")), destino + QStringLiteral("/PDFSplitMerge.DLL"));
    QFile::copy(origem.filePath(QStringLiteral("pdfkit.dll")), destino + QStringLiteral("/pdfkit.DLL"));
    QString programa;
    // The copy results are not looked at: on a repeated installation both copies return false
    // because the files exist, and registration goes ahead with the files already there.
    return RegistraDLL(RetornaCaminhoRegsvr32(programa), destino + QStringLiteral("/PDFSplitMerge.DLL"), true, MostraMensagem);
}

bool RegistraDLL(const QString& Programa, const QString& Biblioteca, bool Registrar, bool MostraMensagem)
{
    void* handle = dlopen(QFile::encodeName(Biblioteca).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    // Looked up before anything is run, because the answer also picks the reason shown below: no
    // entry point, or no registration on this system.
    const bool exporta = dlsym(handle, "DllRegisterServer") != nullptr;
    bool registrada = false;
    if (exporta)
        registrada = ExecutaComoAdministrador(Programa, (Registrar ? QStringLiteral("/s ") : QStringLiteral("/u ")) + Biblioteca);
    dlclose(handle);
    if (MostraMensagem) {
        if (registrada)
            MessageDlg(QStringLiteral("DLL %1 registrada com sucesso!").arg(Biblioteca), mtInformation, {mbOK});
        else if (!exporta)
            MostraFalhaRegistro(Biblioteca, QStringLiteral("A biblioteca não exporta DllRegisterServer."));
        else
            MostraFalhaRegistro(Biblioteca, QStringLiteral("O registro de bibliotecas COM não existe neste sistema; nada foi feito."));
    }
    return registrada;
}

bool ExecutaComoAdministrador(const QString& Programa, const QString& Parametros)
{
    return false;
}

QString RetornaCaminhoRegsvr32(QString& Caminho)
{
    QString sistema;
    const QString programa = RetornaPastaSistema(sistema) + QStringLiteral("/regsvr32.exe");
    // Empty when the program is not there, so callers can tell by isEmpty().
    Caminho = QFileInfo::exists(programa) ? programa : QString();
    return Caminho;
}

QString RetornaPastaSistema(QString& Caminho)
{
    // The folder of the system's own programs.
    Caminho = QStringLiteral("/usr/bin");
    return Caminho;
}

QString RetornaPastaEspecial(int Pasta, QString& Caminho)
{
    // Cleared first, so an id without a case below, or a missing shared folder, gives an empty
    // string and not the caller's old value.
    Caminho.clear();
    switch (Pasta) {
    case CSIDL_DESKTOP:
        Caminho = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case CSIDL_PERSONAL:
    // The common documents share the user's own documents folder here; the two ids give the same
    // path.
    case CSIDL_COMMON_DOCUMENTS:
        Caminho = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case CSIDL_APPDATA:
        Caminho = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        break;
    case CSIDL_LOCAL_APPDATA:
        Caminho = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case CSIDL_COMMON_APPDATA: {
        // The first shared data folder after the user's own one.
        const QStringList pastas = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        // standardLocations puts the user's writable folder at index 0. With the usual list
        // ~/.local/share, /usr/local/share, /usr/share the result is /usr/local/share; with a
        // single entry it stays empty.
        if (pastas.size() > 1)
            Caminho = pastas.at(1);
        break;
    }
    case CSIDL_SYSTEM:
        RetornaPastaSistema(Caminho);
        break;
    case CSIDL_MYPICTURES:
        Caminho = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        break;
    case CSIDL_PROFILE:
        Caminho = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        break;
    default:
        break;
    }
    return Caminho;
}

QString RetornaPastaDadosComuns(QString& Caminho) { return RetornaPastaEspecial(CSIDL_COMMON_APPDATA, Caminho); }

bool AbreArquivo(const QString& Arquivo)
{
    if (!QFileInfo::exists(Arquivo))
        return false;
    return ExecutaPrograma(QStringLiteral("xdg-open"), {CaminhoAbsoluto(Arquivo)});
}

bool ImprimeArquivo(const QString& Arquivo) { return ImprimeArquivo(Arquivo, QString()); }

bool ImprimeArquivo(const QString& Arquivo, const QString& Impressora)
{
    if (!QFileInfo::exists(Arquivo))
        return false;
    QStringList argumentos;
    // For a printer "Sala2" the list becomes -d, Sala2, path. An empty name leaves -d out, and lp
    // then picks its default destination.
    if (!Impressora.isEmpty())
        argumentos << QStringLiteral("-d") << Impressora;
    argumentos << CaminhoAbsoluto(Arquivo);
    return ExecutaPrograma(QStringLiteral("lp"), argumentos);
}

QString LimpaNomeArquivo(const QString& Texto, QString& Resultado)
{
    // The path separators are in this list too, so pass a bare file name and not a whole path:
    // "Nota 12/2024: A" becomes "Nota 12-2024- A". The length never changes, as each character is
    // replaced one for one.
    static const QString proibidos = QStringLiteral("\"*/:<>?\\|");
    Resultado = Texto;
    for (QChar& c : Resultado)
        if (proibidos.contains(c))
            c = QLatin1Char('-');
    return Resultado;
}

QString RetornaNomeEstacao(QString& Nome)
{
    Nome = qEnvironmentVariable("ClientName");
    // The tests for empty, exact name and length use the trimmed text: " pc-07 " passes and ends
    // as "PC-07", while "pc1" has only three characters and gives way to the host name. An unset
    // variable reads as empty and takes the same way. The 15-character cut applies to the host
    // name only.
    const QString limpo = Nome.trimmed();
    if (limpo.isEmpty() || limpo == QLatin1String("Console") || limpo == QLatin1String("MS Sans Serif") || limpo.length() < 4
        || Nome.contains(QLatin1Char('?')) || Nome.contains(QChar(0x00FF)))
        Nome = QSysInfo::machineHostName().left(15);
    else
        Nome = limpo;
    Nome = Nome.toUpper();
    return Nome;
}

} // namespace U_Rotinas_BD
