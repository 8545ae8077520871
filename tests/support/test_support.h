#pragma once
// Helpers shared by the test binaries.
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace korvel::test {

// Root of the source tree (fixtures live under tests/fixtures), taken from CTest's environment.
QString sourceDir();
// Root of the build tree (where libkorvel_module.so and korvel-host are built).
QString binaryDir();
// Full path of a file under tests/fixtures.
QString fixturePath(const QString& relative);
// A fresh, empty folder under the system's temporary folder for one test's files.
QString freshTempDir(const QString& name);

// The installation's korvel.ini beside the test program, with the given content, for the life of
// the object; the environment variables of the names given are taken away meanwhile.
class InstallationFile {
public:
    explicit InstallationFile(const QByteArray& content, const QList<QByteArray>& hiddenVariables = {});
    ~InstallationFile();
    InstallationFile(const InstallationFile&) = delete;
    InstallationFile& operator=(const InstallationFile&) = delete;
    const QString& Path() const { return path_; }

private:
    QString path_;
    QList<std::pair<QByteArray, QByteArray>> hidden_;
};

// An environment variable set (or, with a null value, taken away) for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray name_, old_;
    bool had_;
};

} // namespace korvel::test
