#include "test_support.h"

#include "platform/core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <cstdlib>

namespace korvel::test {

static QString envDir(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return QString::fromLocal8Bit(v ? v : fallback);
}

QString sourceDir() { return envDir("KORVEL_SOURCE_DIR", KORVEL_DEFAULT_SOURCE_DIR); }
QString binaryDir() { return envDir("KORVEL_BINARY_DIR", KORVEL_DEFAULT_BINARY_DIR); }

QString fixturePath(const QString& relative)
{
    return QDir(sourceDir()).filePath(QStringLiteral("tests/fixtures/") + relative);
}

QString freshTempDir(const QString& name)
{
    QDir base(QDir::tempPath());
    const QString path = base.filePath(QStringLiteral("korvel-test-%1-%2").arg(name, QUuid::createUuid().toString(QUuid::Id128)));
    QDir().mkpath(path);
    return path;
}

InstallationFile::InstallationFile(const QByteArray& content, const QList<QByteArray>& hiddenVariables)
    : path_(korvel::InstallationSettingsFile())
{
    for (const QByteArray& name : hiddenVariables) {
        if (qEnvironmentVariableIsSet(name.constData()))
            hidden_.append({name, qgetenv(name.constData())});
        qunsetenv(name.constData());
    }
    QFile f(path_);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

InstallationFile::~InstallationFile()
{
    QFile::remove(path_);
    for (const auto& [name, value] : hidden_)
        qputenv(name.constData(), value);
}

ScopedEnv::ScopedEnv(const char* name, const char* value)
    : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (had_)
        qputenv(name_.constData(), old_);
    else
        qunsetenv(name_.constData());
}

} // namespace korvel::test
