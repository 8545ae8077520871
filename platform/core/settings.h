#pragma once
// Settings of the installation: values an administrator sets once per installation (secrets among
// them), kept out of the code. A value comes from the environment variable KORVEL_<KEY> when set,
// else from the [installation] section of korvel.ini beside the host executable, else the default.
//
// korvel.ini holds [section] lines and NAME=value lines (a value may be given in double quotes);
// blank lines and lines starting with ';' or '#' are comments. Names are not case-sensitive. A line
// of any other form is ignored with a warning naming the file and the line (never its text, which
// may hold a secret); the well-formed lines still count.
#include <QString>
#include <QStringList>

namespace korvel {

QString InstallationSetting(const QString& key, const QString& defaultValue = QString());
// A setting that has no default: its absence raises korvel::Exception naming it and where it is set.
QString RequiredInstallationSetting(const QString& key);
// The file the settings are read from (for messages and for tests that write one).
QString InstallationSettingsFile();
// What could not be read of that file as it is now: one message per line ignored, naming the
// file and the line; empty when the file is absent or sound.
QStringList InstallationSettingsProblems();

} // namespace korvel
