#include "platform/core/settings.h"

#include "platform/core/exceptions.h"
#include "platform/core/files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>

namespace korvel {

namespace {

struct IniFile {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    bool exists = false;
    QHash<QString, QString> values;  // of [installation], names in upper case
    QStringList problems;
};

QString LineProblem(const QString& path, int line, const QString& what)
{
    return QStringLiteral("Arquivo de configuração \"%1\", linha %2: %3; a linha foi ignorada.").arg(path).arg(line).arg(what);
}

IniFile Parse(const QString& path, const QFileInfo& info)
{
    IniFile ini;
    ini.path = path;
    ini.exists = info.exists();
    ini.modified = info.lastModified();
    ini.size = info.size();
    if (!ini.exists)
        return ini;
    QFile file;
    QString why;
    if (!OpenRegularFile(file, path, why)) {
        ini.problems << QStringLiteral("Arquivo de configuração \"%1\" não pôde ser lido: %2.").arg(path, why);
        return ini;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    QString section;
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString line = decode(lines[i]);
        if (decode.hasError()) {
            ini.problems << LineProblem(path, number, QStringLiteral("não é texto UTF-8"));
            continue;
        }
        if (number == 1 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3) {
                ini.problems << LineProblem(path, number, QStringLiteral("a seção não está na forma [nome]"));
                section = QString();  // what follows belongs to no section we know
                continue;
            }
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            ini.problems << LineProblem(path, number, QStringLiteral("não é uma seção [nome] nem uma linha NOME=valor"));
            continue;
        }
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (section.compare(QLatin1String("installation"), Qt::CaseInsensitive) == 0)
            ini.values.insert(line.left(eq).trimmed().toUpper(), value);
    }
    return ini;
}

// The file as it is now; read again only when it changed. Its problems are told once per version.
IniFile Current()
{
    static QMutex mutex;
    static IniFile cached;
    const QString path = InstallationSettingsFile();
    const QFileInfo info(path);
    QMutexLocker lock(&mutex);
    if (cached.path != path || cached.exists != info.exists() || cached.modified != info.lastModified() ||
        cached.size != info.size()) {
        cached = Parse(path, info);
        for (const QString& problem : cached.problems)
            qWarning("%s", qPrintable(problem));
    }
    return cached;
}

} // namespace

QString InstallationSettingsFile()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("korvel.ini"));
}

QString InstallationSetting(const QString& key, const QString& defaultValue)
{
    const QByteArray env = qgetenv(("KORVEL_" + key.toUpper().toUtf8()).constData());
    if (!env.isNull())
        return QString::fromUtf8(env);
    const IniFile ini = Current();
    const auto it = ini.values.constFind(key.toUpper());
    return it == ini.values.constEnd() ? defaultValue : it.value();
}

QString RequiredInstallationSetting(const QString& key)
{
    const QString value = InstallationSetting(key);
    if (!value.isEmpty())
        return value;
    QString message = QStringLiteral("A configuração %1 da instalação não está definida: defina a variável de ambiente "
                                     "KORVEL_%1 ou %1 na seção [installation] de \"%2\".")
                          .arg(key.toUpper(), InstallationSettingsFile());
    const QStringList problems = InstallationSettingsProblems();
    if (!problems.isEmpty())
        message += QLatin1Char(' ') + problems.join(QLatin1Char(' '));
    throw Exception(message);
}

QStringList InstallationSettingsProblems()
{
    return Current().problems;
}

} // namespace korvel
