// Opening a file kept in the database: the stored name cleaned, the file written into a folder of
// its own under the temporary folder and handed to the desktop.
#include "framework/files/anexo_armazenado.h"

#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "platform/core/exceptions.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace korvel::framework {

using namespace korvel::ui;

namespace {

namespace txt {
const QString Executavel = QStringLiteral(
    "O arquivo \"%1\" é um programa ou script e pode alterar este computador. Deseja realmente abri-lo?");
} // namespace txt

// Types that run as programs when the desktop opens them.
bool tipoExecutavel(const QString& nome)
{
    static const QStringList tipos = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("scr"),
        QStringLiteral("pif"), QStringLiteral("msi"), QStringLiteral("msp"), QStringLiteral("cpl"), QStringLiteral("dll"),
        QStringLiteral("vbs"), QStringLiteral("vbe"), QStringLiteral("js"),  QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("ps1"), QStringLiteral("hta"), QStringLiteral("jar"), QStringLiteral("lnk"),
        QStringLiteral("reg"), QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("py"), QStringLiteral("pl"), QStringLiteral("deb"),
        QStringLiteral("rpm"),
    };
    return tipos.contains(QFileInfo(nome).suffix().toLower());
}

// The stored name reduced to a plain file name: whatever folders it names (either separator) are
// dropped, the characters a name may not hold become "-", and a name left empty or made only of
// dots is replaced, so the file always lands inside the folder it is written to.
QString NomeArquivoAnexo(const QString& armazenado)
{
    QString nome = armazenado;
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    nome = nome.section(QLatin1Char('/'), -1);
    QString limpo;
    U_Rotinas_BD::LimpaNomeArquivo(nome, limpo);
    QString semControle;
    for (QChar c : limpo)
        semControle += c.unicode() < 32 ? QLatin1Char('-') : c;
    semControle = semControle.trimmed();
    bool soPontos = true;
    for (QChar c : semControle)
        soPontos = soPontos && c == QLatin1Char('.');
    return soPontos ? QStringLiteral("anexo") : semControle;
}

} // namespace

void AbreAnexoArmazenado(const QString& NomeArmazenado, const QByteArray& Conteudo)
{
    // Each opening gets a folder of its own under the temporary folder, so a stored name can
    // neither leave it nor overwrite another attachment's copy that is still open.
    QTemporaryDir pasta(QDir(QDir::tempPath()).filePath(QStringLiteral("korvel_anexo_XXXXXX")));
    if (!pasta.isValid())
        throw Exception(QStringLiteral("Não foi possível criar a pasta temporária do anexo: %1").arg(pasta.errorString()));
    pasta.setAutoRemove(false);
    const QString nome = NomeArquivoAnexo(NomeArmazenado);
    const QString caminho = QDir(pasta.path()).filePath(nome);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
    arquivo.write(Conteudo);
    arquivo.close();
    if (tipoExecutavel(nome) && MessageDlg(txt::Executavel.arg(nome), mtWarning, {mbYes, mbNo}) != mrYes)
        return;
    ShellExecuteFile(QStringLiteral("open"), caminho);
}

} // namespace korvel::framework
