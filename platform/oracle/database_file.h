#pragma once
// The database file as a thing on disk: whether it can be used, and which process owns it.
// Not for use outside platform/oracle.
#include <QString>
#include <memory>

namespace oracle::dbfile {

// Raises the error of a database file that cannot be used, naming the file and what is wrong.
[[noreturn]] void raiseFault(const QString& path, const QString& why);

// A file's own faults, found before the engine reads or writes it: a missing folder, a folder,
// a file this user may not read or write, an empty file, a file that is no database. A file that
// does not exist yet passes when its folder can take it.
void checkUsable(const QString& path);

// The write-ahead journal a program that died left beside the file, read before the engine opens
// it (SQLite would stop at its first bad frame and drop every commit after it without a word):
// a journal damaged before commits it holds, by its frames against its header and against the
// last commit the shared index recorded, refuses the file, naming the journal. A damaged last
// commit with no index left to tell it from a write cut short by the crash cannot be told.
void checkJournal(const QString& path);

// The process's hold on a database file: an exclusive lock kept while the object lives, so that
// one program at a time works on the file. The undo entries of its open transactions live in the
// file, and only the owner may take what it finds there for a dead process's work.
class Ownership {
public:
    // Takes the file (creating it when missing; created() tells). A file another process holds
    // is refused with that process's name and id.
    static std::unique_ptr<Ownership> take(const QString& path);
    ~Ownership();
    Ownership(const Ownership&) = delete;
    Ownership& operator=(const Ownership&) = delete;
    bool created() const { return created_; }

private:
    Ownership() = default;
    int fd_ = -1;
    bool created_ = false;
};

} // namespace oracle::dbfile
