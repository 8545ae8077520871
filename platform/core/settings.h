#pragma once
// Settings of the installation: values an administrator sets once per installation (secrets among
// them), kept out of the code. A value comes from the environment variable KORVEL_<KEY> when set,
// else from the [installation] section of korvel.ini beside the host executable, else the default.
#include <QString>

namespace korvel {

QString InstallationSetting(const QString& key, const QString& defaultValue = QString());
// The file the settings are read from (for messages and for tests that write one).
QString InstallationSettingsFile();

} // namespace korvel
