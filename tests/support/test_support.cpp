#include "test_support.h"

#include "platform/core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUuid>
#include <cstdlib>
#include <unistd.h>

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

// The tests' database files commit with a flush to the disk, as the program's do; in a memory
// file system the flush costs nothing, so they keep the real setting without waiting for the disk.
static QString tempBase()
{
    static const QString base = [] {
        const QString shm = QStringLiteral("/dev/shm");
        const QStorageInfo info(shm);
        if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() && info.isValid() && info.bytesAvailable() > (qint64(1) << 30))
            return shm;
        return QDir::tempPath();
    }();
    return base;
}

namespace {
// The folders a test program made, removed when it ends (not by a child it forked), so that runs
// do not fill the memory file system.
struct MadeFolders {
    qint64 owner = ::getpid();
    QStringList paths;
    ~MadeFolders()
    {
        if (::getpid() != owner || qEnvironmentVariableIsSet("KORVEL_KEEP_TEST_FILES"))
            return;
        for (const QString& p : std::as_const(paths))
            QDir(p).removeRecursively();
    }
};
MadeFolders& madeFolders()
{
    static MadeFolders folders;
    return folders;
}
} // namespace

QString freshTempDir(const QString& name)
{
    QDir base(tempBase());
    const QString path = base.filePath(QStringLiteral("korvel-test-%1-%2").arg(name, QUuid::createUuid().toString(QUuid::Id128)));
    QDir().mkpath(path);
    madeFolders().paths << path;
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
