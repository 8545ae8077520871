#include "platform/core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace korvel {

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
    QSettings ini(InstallationSettingsFile(), QSettings::IniFormat);
    return ini.value(QStringLiteral("installation/") + key, defaultValue).toString();
}

} // namespace korvel
