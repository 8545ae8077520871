#include "platform/oracle/database_file.h"

#include "platform/oracle/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace oracle::dbfile {

namespace {

bool mayAccess(const QString& path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The process holding a lock on the file, as the kernel lists it: "name (pid N)"; empty when the
// list does not say (another machine's process on a shared folder).
QString holderOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return QString();
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return QString();
    const QByteArray text = locks.readAll();
    qint64 pid = 0;
    for (const QByteArray& line : text.split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] != "FLOCK") continue;
        const QList<QByteArray> id = f[5].split(':');
        if (id.size() != 3 || id[2].toULongLong() != quint64(st.st_ino)) continue;
        bool okMajor = false, okMinor = false;
        const uint maj = id[0].toUInt(&okMajor, 16), min = id[1].toUInt(&okMinor, 16);
        const qint64 candidate = f[4].toLongLong();
        if (okMajor && okMinor && maj == major(st.st_dev) && min == minor(st.st_dev)) {
            pid = candidate;
            break;
        }
        if (!pid) pid = candidate;   // a layered file system reports the lower device
    }
    if (pid <= 0) return QString();
    QString name;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray first = cmdline.readAll().split('\0').value(0);
        name = QFileInfo(QString::fromLocal8Bit(first)).fileName();
    }
    if (name.isEmpty()) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly)) name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    if (name.isEmpty()) name = QStringLiteral("a program");
    return QStringLiteral("%1 (pid %2)").arg(name).arg(pid);
}

} // namespace

void raiseFault(const QString& path, const QString& why)
{
    raiseOra(1157, QStringLiteral("cannot open the database file \"%1\": %2").arg(path, why));
}

void checkUsable(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = folderOf(path);
    if (!QFileInfo(folder).isDir()) raiseFault(path, QStringLiteral("the folder \"%1\" does not exist").arg(folder));
    if (!info.exists()) {
        if (!mayAccess(folder, W_OK | X_OK)) raiseFault(path, QStringLiteral("the folder \"%1\" may not be written by this user").arg(folder));
        return;
    }
    if (info.isDir()) raiseFault(path, QStringLiteral("it is a folder, not a file"));
    if (!info.isFile()) raiseFault(path, QStringLiteral("it is not a regular file"));
    if (!mayAccess(path, R_OK)) raiseFault(path, QStringLiteral("this user may not read it"));
    if (!mayAccess(path, W_OK)) raiseFault(path, QStringLiteral("it is read-only for this user"));
    // The journal files live beside the database.
    if (!mayAccess(folder, W_OK | X_OK)) raiseFault(path, QStringLiteral("the folder \"%1\" may not be written by this user").arg(folder));
    // A new database's first pages may still be in its journal only.
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) return;
    if (info.size() == 0) raiseFault(path, QStringLiteral("the file is empty, not a database"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) raiseFault(path, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    static const QByteArray magic("SQLite format 3\0", 16);
    if (file.read(magic.size()) != magic) raiseFault(path, QStringLiteral("it is not a database"));
}

std::unique_ptr<Ownership> Ownership::take(const QString& path)
{
    const QString folder = folderOf(path);
    if (!QFileInfo(folder).isDir()) raiseFault(path, QStringLiteral("the folder \"%1\" does not exist").arg(folder));
    if (QFileInfo(path).isDir()) raiseFault(path, QStringLiteral("it is a folder, not a file"));
    // A FIFO, device or socket would block the open or read as no database does: refused at once.
    const QFileInfo before(path);
    if (before.exists() && !before.isFile()) raiseFault(path, QStringLiteral("it is not a regular file"));
    const bool existed = before.exists();
    if (!existed) checkUsable(path);
    std::unique_ptr<Ownership> own(new Ownership());
    const QByteArray name = QFile::encodeName(path);
    // Not blocking, in case the name was made a FIFO since it was looked at.
    own->fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (existed ? 0 : O_CREAT), 0644);
    if (own->fd_ < 0) {
        const int err = errno;
        if (err == EACCES) raiseFault(path, existed ? QStringLiteral("this user may not read it") : QStringLiteral("the folder \"%1\" may not be written by this user").arg(folder));
        raiseFault(path, QString::fromLocal8Bit(::strerror(err)));
    }
    struct stat opened {};
    if (::fstat(own->fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) raiseFault(path, QStringLiteral("it is not a regular file"));
    own->created_ = !existed;
    if (::flock(own->fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        const QString holder = err == EWOULDBLOCK ? holderOf(own->fd_) : QString();
        if (err != EWOULDBLOCK) raiseFault(path, QStringLiteral("it cannot be locked (%1)").arg(QString::fromLocal8Bit(::strerror(err))));
        raiseOra(1157, QStringLiteral("the database file \"%1\" is in use by %2; one program at a time works on a database file")
                           .arg(path, holder.isEmpty() ? QStringLiteral("another program") : holder));
    }
    if (existed) checkUsable(path);
    return own;
}

Ownership::~Ownership()
{
    if (fd_ >= 0) ::close(fd_);   // closing the last descriptor releases the lock
}

} // namespace oracle::dbfile
