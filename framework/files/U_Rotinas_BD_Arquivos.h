#pragma once
// Workstation routines of the global-routines unit: PDF merge, loading libraries, special folders,
// opening and printing files with the desktop's programs, file names and the workstation's name.
//
// What has no equivalent on this system is kept as a routine that says so: registering a COM
// library and running a program with administrator rights do nothing and report false.
#include <QString>
#include <QStringList>

namespace U_Rotinas_BD {

// Shell special-folder ids the module names (the values the shell gives them).
enum : int {
    CSIDL_DESKTOP = 0x0000,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_APPDATA = 0x001a,
    CSIDL_LOCAL_APPDATA = 0x001c,
    CSIDL_COMMON_APPDATA = 0x0023,
    CSIDL_SYSTEM = 0x0025,
    CSIDL_MYPICTURES = 0x0027,
    CSIDL_PROFILE = 0x0028,
    CSIDL_COMMON_DOCUMENTS = 0x002e,
};

// Merges the PDF files, in list order, into NomeArquivo in the temporary folder; returns that
// path (also in Caminho). Failures raise korvel::Exception.
QString JuntaArquivosPDF(const QStringList& Arquivos, const QString& NomeArquivo, QString& Caminho);

// True when the library can be loaded; it is unloaded again at once.
bool DLLCarregavel(const QString& Biblioteca);
// Copies the PDF library's files beside the host into the common data folder and registers them;
// true only when the registration really happened (never here).
bool InstalaPDFSplitMerge(bool MostraMensagem);
// Registers or unregisters a COM library; true only when the registration really happened, which
// this system cannot do: a loadable library with a registration entry is reported as not
// registered. A library that cannot be loaded is ignored without a message.
bool RegistraDLL(const QString& Programa, const QString& Biblioteca, bool Registrar, bool MostraMensagem);
// Running a program with administrator rights has no equivalent here: nothing is started, false.
bool ExecutaComoAdministrador(const QString& Programa, const QString& Parametros);

// Folders.
QString RetornaCaminhoRegsvr32(QString& Caminho);
QString RetornaPastaSistema(QString& Caminho);
QString RetornaPastaEspecial(int Pasta, QString& Caminho);
QString RetornaPastaDadosComuns(QString& Caminho);

// The desktop's program for the file opens or prints it; false when the file does not exist or
// the program could not be started or reported a failure.
bool AbreArquivo(const QString& Arquivo);
bool ImprimeArquivo(const QString& Arquivo);
// The same on the named printer (the default one when the name is empty).
bool ImprimeArquivo(const QString& Arquivo, const QString& Impressora);

// The text with each of " * / : < > ? \ | replaced by "-".
QString LimpaNomeArquivo(const QString& Texto, QString& Resultado);
// The workstation the user sits at (a remote session's client), in upper case.
QString RetornaNomeEstacao(QString& Nome);

} // namespace U_Rotinas_BD
