#include "test_support.h"

#include <QDir>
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

} // namespace korvel::test
