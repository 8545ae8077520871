#include "platform/core/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

QString WriteFailureCause(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("disco cheio");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de gravação");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("a pasta não existe");
    case EROFS:
        return QStringLiteral("o disco é somente leitura");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    default:
        return QString::fromLocal8Bit(::strerror(err));
    }
}

bool OpenRegularFile(QFile& file, const QString& path, QString& error)
{
    // Not blocking, so that a FIFO is seen for what it is instead of waiting for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = QStringLiteral("não é um arquivo comum");
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return false;
    }
    return true;
}

bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString& error)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        error = WriteFailureCause(ENOENT);
        return false;
    }
    // Hidden and without the final name's extension, so that no watcher takes it for a file to read.
    QByteArray temporary = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = WriteFailureCause(errno);
        return false;
    }
    auto fail = [&](int err) {
        ::unlink(temporary.constData());
        error = WriteFailureCause(err);
        return false;
    };
    // A file-size limit would end the process with SIGXFSZ instead of failing the write.
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before);
    const char* at = bytes.constData();
    qint64 left = bytes.size();
    int err = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        at += n;
        left -= n;
    }
    ::sigaction(SIGXFSZ, &before, nullptr);
    if (!err && ::fsync(fd) != 0) err = errno;
    // A network folder may report a failed write only when the file is closed.
    if (::close(fd) != 0 && !err) err = errno;
    if (err) return fail(err);
    // The permissions a file made by the program would have, not mkstemp's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.constData(), 0666 & ~mask);
    if (::rename(temporary.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) return fail(errno);
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);   // the new name reaches the disk too
        ::close(dir);
    }
    return true;
}

} // namespace korvel
