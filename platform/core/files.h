#pragma once
// Files the module reads at start and files it writes for another program to pick up.
#include <QByteArray>
#include <QString>

class QFile;

namespace korvel {

// Opens `path` for reading only when it is a regular file: a FIFO or a device under an expected
// name would block the open, or the read, forever. False with the cause in `error` otherwise.
bool OpenRegularFile(QFile& file, const QString& path, QString& error);

// Writes `bytes` as the whole content of `path`: under a hidden temporary name in the same folder,
// synced to the disk and closed with every error checked, then renamed over `path`, so that a
// program watching the folder never takes a partial file and an existing one is replaced only by
// a whole one. False with the cause in `error` ("disco cheio", ...); no partial file is left.
bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString& error);

// The cause of a failed write as the clerk reads it: "disco cheio" for a full disk or quota.
QString WriteFailureCause(int err);

} // namespace korvel
