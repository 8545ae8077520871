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

quint32 bigEndian32(const uchar* p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]); }
quint32 littleEndian32(const uchar* p) { return (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]); }

// The journal's running checksum (its format's own): pairs of 32-bit words, in the byte order
// the journal's magic number names.
void journalChecksum(bool bigEndian, const uchar* data, size_t n, quint32& s0, quint32& s1)
{
    for (size_t i = 0; i + 8 <= n; i += 8) {
        s0 += (bigEndian ? bigEndian32(data + i) : littleEndian32(data + i)) + s1;
        s1 += (bigEndian ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4)) + s0;
    }
}

// The shared index's record of the journal (the -shm file): the last committed frame, the salts
// of the journal it indexes and how far the file has taken the frames in. Valid only when its two
// copies agree and its checksum holds.
struct JournalIndex {
    bool valid = false;
    quint32 lastFrame = 0;
    QByteArray salts;
    quint32 backfilled = 0;
};

JournalIndex readJournalIndex(const QString& path)
{
    JournalIndex index;
    QFile shm(path);
    if (!QFileInfo(path).isFile() || !shm.open(QIODevice::ReadOnly)) return index;
    const QByteArray head = shm.read(136);
    if (head.size() < 100) return index;
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    if (std::memcmp(h, h + 48, 48) != 0 || h[12] != 1) return index;
    quint32 s0 = 0, s1 = 0;
    journalChecksum(false, h, 40, s0, s1);   // written in the machine's own order
    if (s0 != littleEndian32(h + 40) || s1 != littleEndian32(h + 44)) return index;
    index.valid = true;
    index.lastFrame = littleEndian32(h + 16);
    index.salts = head.mid(32, 8);
    index.backfilled = littleEndian32(h + 96);
    return index;
}

} // namespace

void checkJournal(const QString& path)
{
    const QString walPath = path + QStringLiteral("-wal");
    QFile wal(walPath);
    if (!QFileInfo(walPath).isFile() || QFileInfo(walPath).size() == 0 || !wal.open(QIODevice::ReadOnly)) return;
    const JournalIndex index = readJournalIndex(path + QStringLiteral("-shm"));
    auto damaged = [&](const QString& where) {
        raiseFault(path, QStringLiteral("its journal \"%1\" is damaged (%2): the commits written after it would be lost; the file is left as it is")
                             .arg(walPath, where));
    };
    const QByteArray header = wal.read(32);
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    const quint32 magic = header.size() == 32 ? bigEndian32(h) : 0;
    const quint32 pageSize = header.size() == 32 ? bigEndian32(h + 8) : 0;
    bool headerOk = (magic == 0x377f0682 || magic == 0x377f0683) && bigEndian32(h + 4) == 3007000
                    && (pageSize == 1 || (pageSize >= 512 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0));
    const bool bigEndian = magic & 1;
    quint32 s0 = 0, s1 = 0;
    if (headerOk) {
        journalChecksum(bigEndian, h, 24, s0, s1);
        headerOk = s0 == bigEndian32(h + 24) && s1 == bigEndian32(h + 28);
    }
    if (!headerOk) {
        // A restart's header cut short leaves nothing the file lacks (the index was reset with it).
        if (index.valid && index.lastFrame > index.backfilled) damaged(QStringLiteral("its header"));
        return;
    }
    const QByteArray salts = header.mid(16, 8);
    const qint64 frameSize = 24 + qint64(pageSize == 1 ? 65536 : pageSize);
    quint32 frame = 0, lastCommit = 0, firstBad = 0, commitAfterBad = 0;
    for (;;) {
        const QByteArray f = wal.read(frameSize);
        if (f.size() < frameSize) break;
        const auto* p = reinterpret_cast<const uchar*>(f.constData());
        // A frame of another salt is a leftover of the journal's previous round: the end.
        if (f.mid(8, 8) != salts) break;
        ++frame;
        const bool commit = bigEndian32(p + 4) != 0;
        if (!firstBad) {
            journalChecksum(bigEndian, p, 8, s0, s1);
            journalChecksum(bigEndian, p + 24, size_t(frameSize - 24), s0, s1);
            if (s0 != bigEndian32(p + 16) || s1 != bigEndian32(p + 20))
                firstBad = frame;
            else if (commit)
                lastCommit = frame;
            continue;
        }
        // After the damage: a commit followed by more of the same round was made and kept, for
        // the next transaction began only once that commit had reached the disk.
        if (commitAfterBad) damaged(QStringLiteral("frame %1").arg(firstBad));
        if (commit) commitAfterBad = frame;
    }
    if (index.valid && index.salts == salts && index.lastFrame > lastCommit)
        damaged(QStringLiteral("frame %1").arg(firstBad ? firstBad : lastCommit + 1));
}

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
    // SQLite writes a file's first page before it journals anything, and deletes a journal it finds
    // beside an empty file: an empty file is refused before SQLite sees it, its journal kept.
    if (info.size() == 0 && QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        raiseFault(path, QStringLiteral("the file is empty, its pages missing beside a journal \"%1-wal\"; it is not taken for a new database").arg(path));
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
