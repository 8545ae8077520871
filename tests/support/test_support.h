#pragma once
// Helpers shared by the test binaries.
#include <QString>

namespace korvel::test {

// Root of the source tree (fixtures live under tests/fixtures), taken from CTest's environment.
QString sourceDir();
// Root of the build tree (where libkorvel_module.so and korvel-host are built).
QString binaryDir();
// Full path of a file under tests/fixtures.
QString fixturePath(const QString& relative);
// A fresh, empty folder under the system's temporary folder for one test's files.
QString freshTempDir(const QString& name);

} // namespace korvel::test
