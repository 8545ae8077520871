#include "platform/oracle/engine.h"

#include "platform/oracle/database_file.h"
#include "platform/oracle/engine_internal.h"
#include "platform/oracle/plsql.h"
#include "platform/oracle/sql_parser.h"
#include "platform/oracle/xpath.h"

#include "platform/oracle/functions/oracle_functions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <condition_variable>
#include <map>
#include <mutex>
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using korvel::Variant;

namespace oracle {

void raiseOra(int code, const QString& text)
{
    throw OracleError(code, text);
}

void raiseMissingObject(const QStringList& name, const QString& dbLink)
{
    QStringList quoted;
    for (const QString& part : name) quoted << QLatin1Char('"') + part.toUpper() + QLatin1Char('"');
    QString object = quoted.join(QLatin1Char('.'));
    if (!dbLink.isEmpty()) object += QLatin1Char('@') + dbLink.toUpper();
    throw OracleError(942, QStringLiteral("table or view %1 does not exist").arg(object));
}

// ------------------------------------------------------------------ registry

int Registry::add(std::unique_ptr<RoutineInfo> info)
{
    info->name = info->name.toUpper();
    for (auto& [n, id] : index_) {
        if (n == info->name) {
            routines_[id] = std::move(info);
            return id;
        }
    }
    routines_.push_back(std::move(info));
    const int id = int(routines_.size()) - 1;
    index_.emplace_back(routines_.back()->name, id);
    return id;
}

void Registry::addFunction(const QString& name, SqlFunction fn, ColumnType resultType, int argCount)
{
    auto r = std::make_unique<RoutineInfo>();
    r->name = name;
    r->function = std::move(fn);
    r->resultType = resultType;
    r->argCount = argCount;
    add(std::move(r));
}

void Registry::addProcedure(const QString& name, SqlProcedure proc, int argCount)
{
    auto r = std::make_unique<RoutineInfo>();
    r->name = name;
    r->procedure = std::move(proc);
    r->argCount = argCount;
    add(std::move(r));
}

void Registry::addPipelined(const QString& name, SqlPipelined fn, std::vector<ColumnInfo> columns, int argCount)
{
    auto r = std::make_unique<RoutineInfo>();
    r->name = name;
    r->pipelined = std::move(fn);
    r->columns = std::move(columns);
    r->argCount = argCount;
    add(std::move(r));
}

int Registry::idOf(const QString& name) const
{
    const QString n = name.toUpper();
    for (const auto& [k, id] : index_)
        if (k == n) return id;
    return -1;
}

const RoutineInfo* Registry::find(const QString& name) const
{
    return at(idOf(name));
}

void Registry::addTrigger(const QString& table, SqlTrigger trigger)
{
    triggers_.emplace_back(table.toUpper(), std::move(trigger));
}

std::vector<const SqlTrigger*> Registry::triggersOn(const QString& table) const
{
    std::vector<const SqlTrigger*> out;
    for (const auto& [t, fn] : triggers_)
        if (t == table) out.push_back(&fn);
    return out;
}

// ------------------------------------------------------------------ internals

// The rows' bookkeeping the sessions and the database hold: named, since the sessions' and the
// database's own structures keep them as members.
namespace rows {

// Packs into a QByteArray or a std::string (short keys stay inside the string, with no allocation).
template <class Bytes>
void packValue(Bytes& out, sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    switch (t) {
    case SQLITE_INTEGER: {
        out.push_back(char(1));
        const sqlite3_int64 i = sqlite3_value_int64(v);
        out.append(reinterpret_cast<const char*>(&i), sizeof i);
        break;
    }
    case SQLITE_FLOAT: {
        out.push_back(char(2));
        const double d = sqlite3_value_double(v);
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        out.push_back(char(t == SQLITE_TEXT ? 3 : 4));
        const void* p = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const qint32 n = sqlite3_value_bytes(v);
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.append(static_cast<const char*>(p), n);
        break;
    }
    default:
        out.push_back(char(0));
    }
}

// A unique key's packed value (the key's number, then its columns' values).
struct KeyValue {
    std::string bytes;
    bool operator==(const KeyValue& o) const { return bytes == o.bytes; }
};
size_t qHash(const KeyValue& k, size_t seed = 0) { return qHashBits(k.bytes.data(), k.bytes.size(), seed); }

// A set of rowids, 64 to a word, the words in an open-addressing table by rowid / 64: rows that
// lie together (what a transaction writes, mostly) take a bit each.
class RowSet {
public:
    bool contains(qint64 rowid) const
    {
        const Slot* sl = find(rowid >> 6);
        return sl && (sl->bits >> (rowid & 63) & 1);
    }
    void insert(qint64 rowid)
    {
        Slot& sl = add(rowid >> 6);
        const quint64 bit = quint64(1) << (rowid & 63);
        if (!(sl.bits & bit)) {
            sl.bits |= bit;
            ++count_;
        }
    }
    void erase(qint64 rowid)
    {
        Slot* sl = const_cast<Slot*>(find(rowid >> 6));
        const quint64 bit = quint64(1) << (rowid & 63);
        if (sl && (sl->bits & bit)) {
            sl->bits &= ~bit;
            --count_;
        }
    }
    size_t size() const { return count_; }
    qint64 max() const
    {
        qint64 top = std::numeric_limits<qint64>::min();
        for (const Slot& sl : slots_)
            if (sl.word != kFree && sl.bits) top = std::max(top, sl.word * 64 + 63 - std::countl_zero(sl.bits));
        return top;
    }

private:
    static constexpr qint64 kFree = std::numeric_limits<qint64>::min();
    struct Slot { qint64 word; quint64 bits; };
    size_t slotOf(qint64 word) const { return size_t((quint64(word) * 0x9E3779B97F4A7C15ull) >> shift_); }
    const Slot* find(qint64 word) const
    {
        if (slots_.empty()) return nullptr;
        for (size_t i = slotOf(word);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].word == word) return &slots_[i];
            if (slots_[i].word == kFree) return nullptr;
        }
    }
    Slot& add(qint64 word)
    {
        if ((words_ + 1) * 4 >= slots_.size() * 3) grow();
        for (size_t i = slotOf(word);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& sl = slots_[i];
            if (sl.word == word) return sl;
            if (sl.word == kFree) {
                ++words_;
                sl = Slot{word, 0};
                return sl;
            }
        }
    }
    void grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        const size_t size = std::max<size_t>(16, old.size() * 2);
        slots_.assign(size, Slot{kFree, 0});
        shift_ = 64 - std::countr_zero(size);
        words_ = 0;
        for (const Slot& sl : old)
            if (sl.word != kFree) add(sl.word).bits = sl.bits;
    }
    std::vector<Slot> slots_;
    size_t words_ = 0;
    size_t count_ = 0;
    int shift_ = 64;
};

// The session holding each row of a table (0 when free): a set of rowids per holder, as there are
// seldom more than one or two at a time.
class RowOwners {
public:
    int owner(qint64 rowid) const
    {
        for (const auto& [owner, rows] : sets_)
            if (rows.contains(rowid)) return owner;
        return 0;
    }
    // Gives a free row to `owner`.
    void take(qint64 rowid, int owner)
    {
        for (auto& [o, rows] : sets_)
            if (o == owner) return rows.insert(rowid);
        sets_.emplace_back(owner, RowSet()).second.insert(rowid);
    }
    void release(qint64 rowid)
    {
        for (auto& [owner, rows] : sets_)
            if (rows.contains(rowid)) return rows.erase(rowid);
    }
    void releaseOwnedBy(int owner)
    {
        sets_.erase(std::remove_if(sets_.begin(), sets_.end(), [&](const auto& p) { return p.first == owner; }), sets_.end());
    }
    void clear() { sets_.clear(); }
    bool heldByOtherThan(int owner) const
    {
        for (const auto& [o, rows] : sets_)
            if (o != owner && rows.size() > 0) return true;
        return false;
    }
    qint64 maxRowid() const
    {
        qint64 top = std::numeric_limits<qint64>::min();
        for (const auto& [owner, rows] : sets_)
            if (rows.size() > 0) top = std::max(top, rows.max());
        return top;
    }

private:
    std::vector<std::pair<int, RowSet>> sets_;
};

// Who holds the rows and unique key values of one table (key "db:table"): the session whose open
// transaction changed them. Kept for the life of the database, so the hook can keep a pointer.
struct Held {
    QString key, db, table;
    bool dual = false;                              // DUAL's one row is everybody's
    RowOwners rows;
    QHash<KeyValue, int> keys;
    bool uniqueKnown = false;                       // read before a statement writes the table
    std::vector<std::vector<int>> unique;           // the column positions of its unique keys
};

// One row change of a session's open transaction: enough to put the row back as it was. The old
// values are packed (type byte, then 8 bytes or a length and the bytes) so that the same entry can
// be kept in memory and written to the database file.
struct UndoEntry {
    int op = 0;   // SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE
    int count = 0;
    Held* held = nullptr;   // the table
    sqlite3_int64 oldKey = 0, newKey = 0;
    const char* old = nullptr;   // in the log's blocks
    qint32 oldSize = 0;
    quint32 block = 0, at = 0;   // where the log's values ended when it came (to cut them back to)
};

// A session's undo log: the entries, and their packed values in blocks of their own. Entries
// leave from the end only, so the values are a stack; nothing is moved as a long transaction grows.
class UndoLog {
public:
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    UndoEntry& operator[](size_t i) { return entries_[i]; }
    const UndoEntry& operator[](size_t i) const { return entries_[i]; }
    // Adds the entry with a copy of its packed old values.
    void push(UndoEntry e, const char* old, size_t n)
    {
        e.block = quint32(blocks_.size());
        e.at = blocks_.empty() ? 0 : quint32(blocks_.back().used);
        if (n) {
            if (blocks_.empty() || blocks_.back().used + n > blocks_.back().size) {
                const size_t size = std::max<size_t>(kBlock, n);
                blocks_.push_back(Block{std::make_unique<char[]>(size), size, 0});
            }
            Block& b = blocks_.back();
            std::memcpy(b.data.get() + b.used, old, n);
            e.old = b.data.get() + b.used;
            e.oldSize = qint32(n);
            b.used += n;
        }
        entries_.push_back(e);
    }
    // Keeps the first n entries.
    void truncate(size_t n)
    {
        if (n >= entries_.size()) return;
        const UndoEntry& first = entries_[n];
        while (blocks_.size() > first.block) blocks_.pop_back();
        if (!blocks_.empty()) blocks_.back().used = first.at;
        entries_.erase(entries_.begin() + qsizetype(n), entries_.end());
    }
    void clear()
    {
        entries_.clear();
        blocks_.clear();
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    struct Block { std::unique_ptr<char[]> data; size_t size, used; };
    std::deque<UndoEntry> entries_;   // a deque: the log grows without being moved
    std::vector<Block> blocks_;
};

// Binds packed values to parameters first, first + 1, ...
void bindPacked(sqlite3_stmt* st, int first, const char* packed, int size, int count)
{
    const char* p = packed;
    const char* end = p + size;
    for (int k = 0; k < count && p < end; ++k) {
        const char type = *p++;
        switch (type) {
        case 1: { sqlite3_int64 i; std::memcpy(&i, p, sizeof i); p += sizeof i; sqlite3_bind_int64(st, first + k, i); break; }
        case 2: { double d; std::memcpy(&d, p, sizeof d); p += sizeof d; sqlite3_bind_double(st, first + k, d); break; }
        case 3:
        case 4: {
            qint32 n; std::memcpy(&n, p, sizeof n); p += sizeof n;
            if (type == 3) sqlite3_bind_text(st, first + k, p, n, SQLITE_TRANSIENT);
            else sqlite3_bind_blob(st, first + k, p, n, SQLITE_TRANSIENT);
            p += n;
            break;
        }
        default: sqlite3_bind_null(st, first + k);
        }
    }
}

// True when the packed values are exactly `count` well-formed values filling `size` bytes.
bool packedIsWhole(const char* packed, qint64 size, int count)
{
    if (size < 0 || count < 0 || (size > 0 && !packed)) return false;
    qint64 at = 0;
    for (int k = 0; k < count; ++k) {
        if (at >= size) return false;
        const char type = packed[at++];
        if (type == 1 || type == 2) {
            at += 8;
        } else if (type == 3 || type == 4) {
            if (at + 4 > size) return false;
            qint32 n;
            std::memcpy(&n, packed + at, sizeof n);
            if (n < 0) return false;
            at += 4 + n;
        } else if (type != 0) {
            return false;
        }
        if (at > size) return false;
    }
    return at == size;
}

// The checksum an undo entry is written with (FNV-1a over its fields), so that recovery can tell
// an entry the disk damaged from one it may apply.
qint64 undoChecksum(int sid, qint64 seq, int op, const QByteArray& dbName, const QByteArray& table, qint64 oldKey, qint64 newKey, int count,
                    const char* vals, qint64 size)
{
    quint64 h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    const qint64 fields[] = {sid, seq, op, oldKey, newKey, count, dbName.size(), table.size(), size};
    mix(fields, sizeof fields);
    mix(dbName.constData(), size_t(dbName.size()));
    mix(table.constData(), size_t(table.size()));
    if (size > 0) mix(vals, size_t(size));
    return qint64(h & 0x7fffffffffffffffull);
}

QString quoteId(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString sqliteTypeOf(ColumnType t)
{
    switch (t) {
    case ColumnType::Number: return QStringLiteral("NUMERIC");
    case ColumnType::Date: return QStringLiteral("REAL");
    case ColumnType::Blob: return QStringLiteral("BLOB");
    default: return QStringLiteral("TEXT");
    }
}

} // namespace rows
using namespace rows;

struct Session::Impl {
    std::shared_ptr<Database> db;
    int id = 0;
    QString user;
    int uid = 0;
    NlsSettings nls;
    std::optional<korvel::TDateTime> sysdate;
    Variant company;
    bool replication = false;
    QHash<QString, Variant> packageValues;
    UndoLog undo;
    // On a file: how many of the undo entries are written to it (in the open group). They are
    // written when the group is made durable, so a transaction that ends before costs no writes.
    size_t savedUndo = 0;
    // Savepoints: a name and the length of the undo log when it was taken.
    std::vector<std::pair<QString, size_t>> savepoints;
    quint64 transactionNo = 0;        // counts ends of transactions, so a block sees a COMMIT it ran
    bool dirty = false;               // a DML statement ran since the last COMMIT or ROLLBACK
    QSet<QString> locks;              // tables this session locked
    std::vector<Held*> rowTables;     // tables where this session's transaction locked rows
    std::deque<std::pair<Held*, KeyValue>> ownedKeys;   // unique key values it took away or gave
    QHash<QString, qint64> currval;
    // The shared transaction was lost under this session's open work (a full disk): the text every
    // DML statement and the COMMIT raise until the session rolls back.
    QString lost;
    // Its transaction's durable part could not be undone from the file's log yet: ROLLBACK retries.
    bool undoInFile = false;
    // Translations by statement text, each with its prepared statements ready for reuse.
    struct Cached {
        std::shared_ptr<Translation> tr;
        std::vector<sqlite3_stmt*> idle;
        std::map<QString, std::vector<sqlite3_stmt*>> variantIdle;   // by the folded values' signature
        ~Cached()
        {
            for (auto* st : idle) sqlite3_finalize(st);
            for (auto& [sig, pool] : variantIdle)
                for (auto* st : pool) sqlite3_finalize(st);
        }
    };
    QHash<QString, std::shared_ptr<Cached>> translations;
    Session* owner = nullptr;
};

// No index is taken for one of fewer rows than this (see Database::Impl::floorStatistics).
constexpr int kStatisticsFloor = 1000;
// A commit that inserted this many rows into a table was a bulk load of it.
constexpr size_t kBulkRows = 1000;

struct Database::Impl : public Catalog {
    sqlite3* db = nullptr;
    QString path;
    std::recursive_mutex mutex;
    QHash<QString, std::shared_ptr<TableMeta>> tables;    // key: link alias + ':' + SCHEMA.NAME
    QHash<QString, QStringList> byName;                   // NAME -> keys, for unqualified lookups
    struct Sequence { qint64 last = 0; qint64 increment = 1; bool started = false; };
    QHash<QString, Sequence> sequences;
    quint64 catalogVersion = 1;
    Registry reg;
    BlockRunner runner;
    QHash<QString, QString> links;                        // link name -> attached alias ("main" for loopback)
    Session::Impl* current = nullptr;
    NlsSettings activeNls;                                // the current session's, for the functions
    const Session::Impl* nlsFrom = nullptr;               // whose settings activeNls holds
    QString currentSchemaName = QStringLiteral("KORVEL");
    std::vector<Session::Impl*> sessions;
    QHash<QString, std::shared_ptr<Translation>> translations;   // by user and statement text
    int nextSessionId = 1;
    bool capture = true;
    // On a file, each change's undo entry is written with the change, so a process that dies with
    // an open transaction leaves nothing half-committed: the next open rolls it back.
    bool persistUndo = false;
    // Row locks: the session holding each row a transaction changed, so another session's change
    // of that row fails instead of being lost when the holder rolls back. Unique key values a
    // transaction removed or gave a row: no other session may take or change them meanwhile,
    // since the holder's rollback has to put the old value back where it was.
    QHash<QString, std::shared_ptr<Held>> held;
    Held& heldFor(const QString& key)
    {
        auto& h = held[key];
        if (!h) {
            h = std::make_shared<Held>();
            h->key = key;
            const int colon = key.indexOf(QLatin1Char(':'));
            h->db = key.left(colon);
            h->table = key.mid(colon + 1);
            h->dual = h->table == QLatin1String("SYS.DUAL");
        }
        return *h;
    }
    // The hook's last tables, by the names SQLite gives it.
    struct HookName { std::string db, table; Held* held; };
    std::vector<HookName> hookNames;
    Held* heldForHook(const char* zDb, const char* zName)
    {
        for (const auto& n : hookNames)
            if (n.table == zName && n.db == zDb) return n.held;
        Held* h = &heldFor(QString::fromUtf8(zDb) + QLatin1Char(':') + QString::fromUtf8(zName));
        if (hookNames.size() >= 16) hookNames.erase(hookNames.begin());
        hookNames.push_back({zDb, zName, h});
        return h;
    }
    bool orphanedHolds = false;                           // a session ended holding rows it could not undo
    bool rowConflict = false;
    std::deque<std::pair<Held*, qint64>> claimed;      // rows first locked by the running statement
    std::vector<std::pair<Held*, KeyValue>> claimedKeys;   // first locked by the running statement
    // Rows the running statement inserted at a rowid another session's undo entry still refers
    // to: they move to a fresh rowid before the statement ends (table, index in the undo log).
    std::vector<std::pair<Held*, size_t>> reusedRowids;
    // Table locks between sessions.
    std::mutex lockMutex;
    std::condition_variable lockCv;
    QHash<QString, int> lockOwner;
    int lockTimeoutMs = 5000;
    int pipelinedRegistered = 0;                          // registry entries checked for table functions
    std::vector<std::unique_ptr<std::pair<Impl*, int>>> pipeAux;
    // The file's lock, released after the connection closes; the process that took it, so that a
    // forked child never works on its parent's connection.
    std::unique_ptr<dbfile::Ownership> ownership;
    pid_t ownerPid = 0;
    bool registered = false;                              // listed among the open databases
    // The planner's statistics kept near the data: see statisticsAfterCommit.
    std::chrono::steady_clock::time_point lastOptimize = std::chrono::steady_clock::now();
    void floorStatistics();
    void optimizeStatistics();
    void statisticsAfterCommit(const QStringList& bulkTables);
    QSet<QString> drawnSequences;                         // drawn in this process: stored again after a rollback

    ~Impl() override
    {
        if (db) {
            saveSequences();
            // What is still open is undone from its undo entries when the file opens again.
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            if (persistUndo) optimizeStatistics();
            sqlite3_close_v2(db);
        }
    }
    // On a file, the statements between two COMMITs of any session share one SQLite transaction,
    // and only a COMMIT (or ROLLBACK) of a session makes the file durable, once, for everything so
    // far: the undo entries of every transaction still open are written just before, so what
    // reaches the file can always be undone. A crash loses only work no session had committed.
    void openGroup()
    {
        if (!persistUndo) return;
        if (inGroup && sqlite3_get_autocommit(db)) groupLost(sqlite3_errcode(db));
        if (sqlite3_get_autocommit(db)) {
            const int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) raiseSqlite(rc, QStringLiteral("BEGIN"));
        }
        inGroup = true;
    }
    // The errno of the write that failed last: SQLite's, or (when a rollback inside SQLite's
    // COMMIT cleared it) what the failed call left.
    int writeErrno() const
    {
        const int saved = errno;
        const int e = sqlite3_system_errno(db);
        return e ? e : saved;
    }
    // The group is open (BEGIN ran and no COMMIT since): SQLite ending it by itself after an
    // error means its work is gone.
    bool inGroup = false;
    // Sessions that changed rows or ended a transaction in the open group.
    QSet<int> groupSessions;
    // `sysErrno` is the failed write's errno, when something ran since.
    [[noreturn]] void groupLost(int rc, int sysErrno = -1);
    // Undoes, from the file's log, the entries of the sessions listed (all when null), as the
    // recovery of a dead program does; raises ORA-01157 naming the file when it cannot.
    void recoverUndo(const QSet<int>* only = nullptr);
    // DML statements stepping now (a routine's statement runs inside another's).
    int writing = 0;
    void closeGroup()
    {
        if (!persistUndo) return;
        if (inGroup && sqlite3_get_autocommit(db)) groupLost(sqlite3_errcode(db));
        if (sqlite3_get_autocommit(db)) return;
        // A statement still writing keeps the group open until the next COMMIT: nothing is lost,
        // and no entry is written that the statement's own failure would take back.
        if (writing > 0) return;
        std::vector<std::pair<Session::Impl*, size_t>> saved;
        for (Session::Impl* s : sessions) {
            if (s->undo.size() <= s->savedUndo) continue;
            const int rc = saveUndo(*s, s->savedUndo);
            if (rc != SQLITE_OK) {
                // The group cannot be made durable with its undo entries: it is given up whole.
                const int ext = sqlite3_extended_errcode(db), sysErrno = writeErrno();
                for (const auto& [o, n] : saved) o->savedUndo = n;
                if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                groupLost(ext, sysErrno);
            }
            saved.emplace_back(s, s->savedUndo);
            s->savedUndo = s->undo.size();
        }
        const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // A statement still running keeps the group open until the next COMMIT: nothing is lost.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return;
        if (rc != SQLITE_OK) {
            const int ext = sqlite3_extended_errcode(db), sysErrno = writeErrno();
            for (const auto& [o, n] : saved) o->savedUndo = n;
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            groupLost(ext, sysErrno);
        }
        inGroup = false;
        groupSessions.clear();
        sequenceDrawn = false;
    }
    // A sequence value is durable when the statement that drew it ends, as without the group:
    // no later run may draw it again.
    bool sequenceDrawn = false;
    void flushDrawnSequences()
    {
        if (!sequenceDrawn) return;
        if (sqlite3_get_autocommit(db)) sequenceDrawn = false;
        else closeGroup();
    }

    // Catalog
    const TableMeta* findTable(const QString& schema, const QString& name, const QString& dbLink) const override;
    bool hasSequence(const QString& qualifiedName) const override { return sequences.contains(qualifiedName.toUpper()); }
    QString currentSchema() const override { return currentSchemaName; }
    const Registry& registry() const override { return reg; }

    void exec(const QString& sql);
    void bootstrap();
    void loadCatalog(const QString& dbAlias);
    void addTableMeta(std::shared_ptr<TableMeta> t);
    void runDdl(Session::Impl& s, const sql::Statement& st, const QString& text);
    void saveTableMeta(const TableMeta& t);
    void addColumns(const TableMeta& t, const QStringList& defs);
    // A temporary table's rows live in the connection's temporary schema, in memory, so they never
    // reach the database file (the host's session rows hold the user's password): the file keeps
    // an empty table of the same definition, which the copy made here hides.
    void shadowTemporary(const TableMeta& t);
    // Puts back the log's rows after the first downTo entries. A partial rollback of a transaction
    // that goes on names its session, which keeps holding the key values the undo takes away.
    // `keepLog` leaves the entries in the log, for a caller that may still take the undo back.
    void applyUndo(UndoLog& undo, size_t downTo, Session::Impl* goesOn = nullptr, bool keepLog = false);
    Session::Impl* undoingFor = nullptr;
    std::string packed;                                   // the hook's buffer for a row's old values
    void endTransaction(Session::Impl& s, bool commit);
    void rollbackTo(Session::Impl& s, size_t mark);
    void acquireLocks(Session::Impl& s, const QStringList& tables, int waitSeconds);
    // `oracleText` is the statement as the caller wrote it, for the message.
    [[noreturn]] void raiseSqlite(int rc, const QString& sql, const QString& oracleText = QString());
    [[noreturn]] void raiseSqlite(int rc, int ext, const QString& msg, const QString& sql, const QString& oracleText = QString());
    void registerPipelined();
    // Writes the session's undo entries from `from` on; the SQLite code of the first failure.
    int saveUndo(const Session::Impl& s, size_t from);
    void loadUniqueKeys(const QString& table);
    // ORA-00054 when another session's open transaction changed or locked the table.
    void refuseIfHeldByOthers(const Session::Impl& s, const TableMeta& t);
    // Gives the running statement's rows that took a rowid still referred to by another session's
    // undo entry a rowid nobody refers to.
    void moveReusedRowids(Session::Impl& s);
    void storeSequence(const QString& name, const Sequence& seq);
    void writeSequence(const QString& name, const Sequence& seq);
    void saveSequences();
};

namespace {

// A key with a Null part binds nothing (SQLite's unique indexes let Nulls repeat).
bool packKey(sqlite3* db, const std::vector<int>& cols, bool newValues, int no, KeyValue& out)
{
    out.bytes.clear();
    out.bytes.push_back(char(no));
    for (int c : cols) {
        sqlite3_value* v = nullptr;
        if ((newValues ? sqlite3_preupdate_new(db, c, &v) : sqlite3_preupdate_old(db, c, &v)) != SQLITE_OK || !v
            || sqlite3_value_type(v) == SQLITE_NULL)
            return false;
        packValue(out.bytes, v);
    }
    return true;
}

// Preupdate hook: every row change of a session's statement goes into that session's undo log.
void preupdateHook(void* ctx, sqlite3* db, int op, const char* zDb, const char* zName, sqlite3_int64 iKey1, sqlite3_int64 iKey2)
{
    auto* d = static_cast<Database::Impl*>(ctx);
    Session::Impl* undoing = d->undoingFor;
    if (!(d->capture && d->current) && !undoing) return;
    if (std::strncmp(zName, "KRV$", 4) == 0 || std::strncmp(zName, "sqlite_", 7) == 0) return;
    Held& h = *d->heldForHook(zDb, zName);
    if (undoing) {
        // A partial rollback takes away the values its rows had: they stay held till the end.
        if (h.dual || !h.uniqueKnown || op == SQLITE_INSERT) return;
        int no = 0;
        for (const auto& cols : h.unique) {
            KeyValue value;
            if (packKey(db, cols, false, no++, value) && !h.keys.contains(value)) {
                h.keys.insert(value, undoing->id);
                undoing->ownedKeys.emplace_back(&h, std::move(value));
            }
        }
        return;
    }
    UndoEntry e;
    e.op = op;
    e.held = &h;
    e.oldKey = iKey1;
    e.newKey = iKey2;
    std::string& old = d->packed;
    old.clear();
    if (op != SQLITE_INSERT) {
        e.count = sqlite3_preupdate_count(db);
        for (int i = 0; i < e.count; ++i) {
            sqlite3_value* v = nullptr;
            sqlite3_preupdate_old(db, i, &v);
            packValue(old, v);
        }
    }
    // Row locks (DUAL's one row is everybody's: the neutral update must never conflict).
    if (!h.dual) {
        const int me = d->current->id;
        auto claim = [&](sqlite3_int64 rowid) {
            const int owner = h.rows.owner(rowid);
            if (owner == 0) {
                h.rows.take(rowid, me);
                d->claimed.emplace_back(&h, rowid);
            } else if (owner != me) {
                d->rowConflict = true;
            }
        };
        if (op != SQLITE_INSERT) claim(iKey1);
        if (op == SQLITE_INSERT) {
            // SQLite hands out the rowid after the highest present one, which may be a row that
            // another session deleted and may put back: not a conflict, the row moves afterwards.
            const int owner = h.rows.owner(iKey2);
            if (owner != 0 && owner != me) d->reusedRowids.emplace_back(&h, d->current->undo.size());
            else claim(iKey2);
        } else if (op == SQLITE_UPDATE && iKey2 != iKey1) {
            claim(iKey2);
        }
        // Only values taken away are held: a value a row has now is kept from everyone else by
        // the unique index itself, and is held as taken away once its row changes again. A value
        // given must not be one another session holds.
        if (h.uniqueKnown && (op != SQLITE_INSERT || !h.keys.isEmpty())) {
            int no = 0;
            for (const auto& cols : h.unique) {
                KeyValue oldValue, newValue;
                const bool hasOld = op != SQLITE_INSERT && packKey(db, cols, false, no, oldValue);
                const bool hasNew = op != SQLITE_DELETE && packKey(db, cols, true, no, newValue);
                ++no;
                if (hasOld && hasNew && oldValue == newValue) continue;
                if (hasOld) {
                    auto it = h.keys.find(oldValue);
                    if (it == h.keys.end()) {
                        h.keys.insert(oldValue, me);
                        d->claimedKeys.emplace_back(&h, std::move(oldValue));
                    } else if (*it != me) {
                        d->rowConflict = true;
                    }
                }
                if (hasNew) {
                    auto it = h.keys.constFind(newValue);
                    if (it != h.keys.constEnd() && *it != me) d->rowConflict = true;
                }
            }
        }
    }
    d->current->undo.push(e, old.data(), old.size());
}

void resultVariant(sqlite3_context* ctx, const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Null: sqlite3_result_null(ctx); break;
    case Variant::Type::Integer: sqlite3_result_int64(ctx, v.AsInteger()); break;
    case Variant::Type::Boolean: sqlite3_result_int(ctx, v.AsBoolean() ? 1 : 0); break;
    case Variant::Type::Double:
    case Variant::Type::Currency:
    case Variant::Type::Date: sqlite3_result_double(ctx, v.AsFloat()); break;
    case Variant::Type::String: {
        const QString s = v.AsString();
        if (s.isEmpty()) { sqlite3_result_null(ctx); break; }
        const QByteArray u = s.toUtf8();
        sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
        break;
    }
    case Variant::Type::Bytes: {
        const QByteArray b = v.AsBytes();
        if (b.isEmpty()) sqlite3_result_null(ctx);
        else sqlite3_result_blob(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
        break;
    }
    }
}

Variant valueVariant(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Variant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT: return Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB: return Variant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return Variant();
    }
}

Database::Impl* implOf(sqlite3_context* ctx) { return static_cast<Database::Impl*>(sqlite3_user_data(ctx)); }

Session::Impl* sessionOf(sqlite3_context* ctx)
{
    Session::Impl* s = implOf(ctx)->current;
    if (!s) sqlite3_result_error(ctx, "no current session", -1);
    return s;
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (auto* s = sessionOf(ctx)) sqlite3_result_double(ctx, s->owner->sysdate());
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (auto* s = sessionOf(ctx)) {
        const QByteArray u = s->user.toUtf8();
        sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
    }
}

void fnUid(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (auto* s = sessionOf(ctx)) sqlite3_result_int(ctx, s->uid);
}

void fnSid(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (auto* s = sessionOf(ctx)) sqlite3_result_int(ctx, s->id);
}

void fnTimezone(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (auto* s = sessionOf(ctx)) {
        const QByteArray u = s->nls.timeZone.toUtf8();
        sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
    }
}

// Sequences are not transactional: a value drawn stays drawn whatever the session does next.
void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* d = implOf(ctx);
    auto* s = sessionOf(ctx);
    if (!s) return;
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    auto it = d->sequences.find(name);
    if (it == d->sequences.end()) { sqlite3_result_error(ctx, "ORA-02289: sequence does not exist", -1); return; }
    it->last = it->started ? it->last + it->increment : it->last;
    it->started = true;
    // Stored at once, and again after anything that rolled the store back (a failed statement),
    // so that no later run draws the same value.
    d->storeSequence(name, *it);
    d->drawnSequences.insert(name);
    if (d->persistUndo) d->sequenceDrawn = true;
    s->currval[name] = it->last;
    sqlite3_result_int64(ctx, it->last);
}

void fnCurrval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = sessionOf(ctx);
    if (!s) return;
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    auto it = s->currval.find(name);
    if (it == s->currval.end()) {
        sqlite3_result_error(ctx, "ORA-08002: sequence CURRVAL is not yet defined in this session", -1);
        return;
    }
    sqlite3_result_int64(ctx, *it);
}

void fnCall(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* d = implOf(ctx);
    auto* s = sessionOf(ctx);
    if (!s) return;
    const RoutineInfo* r = d->reg.at(sqlite3_value_int(argv[0]));
    if (!r || !r->function) { sqlite3_result_error(ctx, "ORA-00904: invalid identifier", -1); return; }
    // The routines read their arguments by position: a call the statement did not check stops here.
    if (r->argCount >= 0 && r->argCount != argc - 1) {
        const QByteArray text = QStringLiteral("ORA-06553: PLS-306: wrong number or types of arguments in call to '%1'").arg(r->name.section(QLatin1Char('.'), -1)).toUtf8();
        sqlite3_result_error(ctx, text.constData(), -1);
        return;
    }
    std::vector<Variant> args;
    args.reserve(argc - 1);
    for (int i = 1; i < argc; ++i) args.push_back(valueVariant(argv[i]));
    try {
        resultVariant(ctx, r->function(*s->owner, args));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void fnXpath(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
    try {
        const QString r = xpathValue(xml, path);
        if (r.isEmpty()) { sqlite3_result_null(ctx); return; }
        const QByteArray u = r.toUtf8();
        sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
    Q_UNUSED(argc);
}

} // namespace

namespace {
// A write refused for want of room (ENOSPC, a quota, a file-size limit) is a full disk, whatever
// code SQLite gives it.
bool noRoom(int rc, int sysErrno)
{
    return (rc & 0xff) == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT || sysErrno == EFBIG;
}

QString lossCause(int rc, int sysErrno)
{
    if (noRoom(rc, sysErrno)) return QStringLiteral("disco cheio");
    switch (rc & 0xff) {
    case SQLITE_FULL: return QStringLiteral("disco cheio");
    case SQLITE_NOMEM: return QStringLiteral("memória esgotada");
    default: return QStringLiteral("erro de leitura ou gravação no disco");
    }
}
} // namespace

void Database::Impl::raiseSqlite(int rc, const QString& sql, const QString& oracleText)
{
    raiseSqlite(rc, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sql, oracleText);
}

void Database::Impl::raiseSqlite(int rc, int ext, const QString& msg, const QString& sql, const QString& oracleText)
{
    // SQLite gave the shared transaction up by itself: the sessions' work in it is lost.
    if (persistUndo && inGroup && sqlite3_get_autocommit(db)) groupLost(ext ? ext : rc);
    // A statement aborted by that loss (one that called the statement that met it) says why.
    if ((rc & 0xff) == SQLITE_ABORT && current && !current->lost.isEmpty()) raiseOra(2091, current->lost);
    if (noRoom(rc, writeErrno()))
        raiseOra(1653, QStringLiteral("não foi possível gravar: disco cheio (\"%1\"); a instrução foi desfeita").arg(path));
    if ((rc & 0xff) == SQLITE_IOERR)
        raiseOra(1114, QStringLiteral("erro de leitura ou gravação no disco (\"%1\"): %2; a instrução foi desfeita").arg(path, msg));
    if ((rc & 0xff) == SQLITE_NOMEM) raiseOra(4030, QStringLiteral("memória esgotada; a instrução foi desfeita"));
    // Errors a function of ours raised already carry their ORA text.
    if (msg.startsWith(QLatin1String("ORA-"))) {
        const int code = msg.mid(4, 5).toInt();
        throw OracleError(code, msg.mid(11));
    }
    auto splitName = [](const QString& full) {
        // "SCHEMA.TABLE.COLUMN" as Oracle writes it: "SCHEMA"."TABLE"."COLUMN".
        QStringList parts = full.split(QLatin1Char('.'));
        QStringList q;
        for (const auto& p : parts) q << quoteId(p.trimmed());
        return q.join(QLatin1Char('.'));
    };
    if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) {
        QString cols = msg.section(QLatin1String(": "), 1);
        QString table = cols.section(QLatin1Char(','), 0, 0).trimmed();
        table = table.left(table.lastIndexOf(QLatin1Char('.')));
        raiseOra(1, QStringLiteral("unique constraint (%1) violated").arg(table));
    }
    if (ext == SQLITE_CONSTRAINT_NOTNULL) {
        const QString col = msg.section(QLatin1String(": "), 1).trimmed();
        if (sql.trimmed().startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive))
            raiseOra(1407, QStringLiteral("cannot update (%1) to NULL").arg(splitName(col)));
        raiseOra(1400, QStringLiteral("cannot insert NULL into (%1)").arg(splitName(col)));
    }
    if (msg.startsWith(QLatin1String("no such table"))) raiseMissingObject(msg.section(QLatin1String(": "), 1).trimmed().split(QLatin1Char('.')));
    if (msg.startsWith(QLatin1String("no such column"))) raiseOra(904, QStringLiteral("%1: invalid identifier").arg(msg.section(QLatin1String(": "), 1)));
    if (msg.startsWith(QLatin1String("wrong number of arguments"))) raiseOra(909, QStringLiteral("invalid number of arguments"));
    if (msg.startsWith(QLatin1String("no such function"))) raiseOra(904, QStringLiteral("%1: invalid identifier").arg(msg.section(QLatin1String(": "), 1)));
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) raiseOra(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    // Anything else is a construct the translation does not carry over: named with the statement.
    raiseOra(3001, QStringLiteral("unimplemented feature: %1 in \"%2\"").arg(msg, (oracleText.isEmpty() ? sql : oracleText).simplified()));
}

void Database::Impl::exec(const QString& sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    if (rc != SQLITE_OK) raiseSqlite(rc, sql);
}

const TableMeta* Database::Impl::findTable(const QString& schema, const QString& name, const QString& dbLink) const
{
    QString alias = QStringLiteral("main");
    if (!dbLink.isEmpty()) {
        auto it = links.find(dbLink.toUpper());
        if (it == links.end()) raiseOra(2019, QStringLiteral("connection description for remote database not found"));
        alias = *it;
    }
    const QString n = name.toUpper();
    if (!schema.isEmpty()) {
        auto it = tables.find(alias + QLatin1Char(':') + schema.toUpper() + QLatin1Char('.') + n);
        if (it != tables.end()) return it->get();
        // DUAL belongs to every schema.
        if (n == QLatin1String("DUAL") && schema.toUpper() != QLatin1String("SYS")) return findTable(QStringLiteral("SYS"), n, dbLink);
        return nullptr;
    }
    auto own = tables.find(alias + QLatin1Char(':') + currentSchemaName + QLatin1Char('.') + n);
    if (own != tables.end()) return own->get();
    if (n == QLatin1String("DUAL")) return findTable(QStringLiteral("SYS"), n, dbLink);
    // An unqualified name of another schema resolves as a public synonym would, when unique.
    auto it = byName.find(n);
    if (it == byName.end()) return nullptr;
    const TableMeta* found = nullptr;
    for (const auto& key : *it) {
        if (!key.startsWith(alias + QLatin1Char(':'))) continue;
        if (found) return nullptr;
        found = tables.value(key).get();
    }
    return found;
}

void Database::Impl::addTableMeta(std::shared_ptr<TableMeta> t)
{
    const QString key = t->dbAlias + QLatin1Char(':') + t->schema + QLatin1Char('.') + t->name;
    if (!tables.contains(key)) byName[t->name].push_back(key);
    tables.insert(key, std::move(t));
    ++catalogVersion;
}

void Database::Impl::bootstrap()
{
    exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS \"KRV$OBJECTS\" (SCHEMA_NAME TEXT NOT NULL, OBJECT_NAME TEXT NOT NULL, KIND TEXT NOT NULL,"
        " PRESERVE_ROWS INTEGER DEFAULT 0, PRIMARY KEY (SCHEMA_NAME, OBJECT_NAME));"
        "CREATE TABLE IF NOT EXISTS \"KRV$COLUMNS\" (SCHEMA_NAME TEXT NOT NULL, OBJECT_NAME TEXT NOT NULL, POSITION INTEGER NOT NULL,"
        " COLUMN_NAME TEXT NOT NULL, ORACLE_TYPE TEXT, NOT_NULL INTEGER, HIDDEN INTEGER, DEFAULT_SQL TEXT,"
        " PRIMARY KEY (SCHEMA_NAME, OBJECT_NAME, POSITION));"
        "CREATE TABLE IF NOT EXISTS \"KRV$SEQUENCES\" (SEQUENCE_NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER, INCREMENT_BY INTEGER, STARTED INTEGER);"
        "CREATE TABLE IF NOT EXISTS \"KRV$UNDO\" (SID INTEGER, SEQ INTEGER, OP INTEGER, DB TEXT, TBL TEXT, OLDKEY INTEGER, NEWKEY INTEGER, N INTEGER, VALS BLOB,"
        " CHK INTEGER, PRIMARY KEY (SID, SEQ));"));
    {
        // A file made before the entries carried their checksum gets the column (its entries, without
        // one, are checked for their shape only).
        sqlite3_stmt* st = nullptr;
        bool hasChk = false;
        sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info('KRV$UNDO') WHERE name = 'CHK'", -1, &st, nullptr);
        hasChk = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (!hasChk) exec(QStringLiteral("ALTER TABLE \"KRV$UNDO\" ADD COLUMN CHK INTEGER"));
    }
    recoverUndo();
    loadCatalog(QStringLiteral("main"));
    // The dictionary's own tables, text columns all: DUAL, and the database links of this
    // process (set up by the program that opens the database, so the list starts empty).
    const auto tabelaDoSistema = [this](const QString& nome, const std::vector<std::pair<const char*, int>>& colunas) {
        if (findTable(QStringLiteral("SYS"), nome, QString())) return false;
        auto t = std::make_shared<TableMeta>();
        t->schema = QStringLiteral("SYS");
        t->name = nome;
        t->sqliteName = QStringLiteral("SYS.") + nome;
        t->dbAlias = QStringLiteral("main");
        QStringList ddl;
        for (const auto& [coluna, tamanho] : colunas) {
            ColumnMeta c;
            c.name = QLatin1String(coluna);
            c.oracleType = QStringLiteral("VARCHAR2(%1)").arg(tamanho);
            c.type = ColumnType::Text;
            c.size = tamanho;
            t->columns.push_back(c);
            ddl << quoteId(c.name) + QStringLiteral(" TEXT");
        }
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);").arg(quoteId(t->sqliteName), ddl.join(QStringLiteral(", "))));
        saveTableMeta(*t);
        addTableMeta(t);
        return true;
    };
    if (tabelaDoSistema(QStringLiteral("DUAL"), {{"DUMMY", 1}}))
        exec(QStringLiteral("DELETE FROM \"SYS.DUAL\"; INSERT INTO \"SYS.DUAL\" VALUES ('X');"));
    tabelaDoSistema(QStringLiteral("ALL_DB_LINKS"), {{"OWNER", 128}, {"DB_LINK", 128}, {"USERNAME", 128}, {"HOST", 2000}});
    exec(QStringLiteral("DELETE FROM \"SYS.ALL_DB_LINKS\";"));
    // Rows of temporary tables never outlive the sessions that wrote them: any a file made before
    // their rows were kept in memory still holds are wiped (overwritten, not just unlinked).
    bool purged = false;
    for (const auto& t : tables) {
        if (t->kind != TableMeta::Kind::TemporaryTable || t->dbAlias != QLatin1String("main")) continue;
        sqlite3_stmt* st = nullptr;
        const QByteArray any = ("SELECT 1 FROM main." + quoteId(t->sqliteName) + " LIMIT 1").toUtf8();
        if (sqlite3_prepare_v2(db, any.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            exec(QStringLiteral("PRAGMA secure_delete = ON; DELETE FROM main.%1; PRAGMA secure_delete = OFF").arg(quoteId(t->sqliteName)));
            purged = true;
        }
        sqlite3_finalize(st);
        shadowTemporary(*t);
    }
    if (purged && persistUndo) sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

void Database::Impl::shadowTemporary(const TableMeta& t)
{
    if (t.kind != TableMeta::Kind::TemporaryTable || t.dbAlias != QLatin1String("main")) return;
    const QByteArray name = t.sqliteName.toUtf8();
    auto texts = [&](const char* sql) {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, name.constData(), name.size(), SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        return out;
    };
    const QStringList table = texts("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1");
    if (table.size() != 1) return;
    exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + quoteId(t.sqliteName));
    static const QRegularExpression createTable(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+"), QRegularExpression::CaseInsensitiveOption);
    QString create = table.first();
    create.replace(createTable, QStringLiteral("CREATE TEMP TABLE "));
    exec(create);
    for (QString index : texts("SELECT sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL")) {
        const auto m = createIndex.match(index);
        if (!m.hasMatch()) continue;
        index.insert(m.capturedEnd(), QStringLiteral("temp."));
        exec(index);
    }
}

void Database::Impl::loadCatalog(const QString& dbAlias)
{
    const QString prefix = dbAlias == QLatin1String("main") ? QString() : quoteId(dbAlias) + QLatin1Char('.');
    sqlite3_stmt* st = nullptr;
    const QString sql = QStringLiteral("SELECT o.SCHEMA_NAME, o.OBJECT_NAME, o.KIND, o.PRESERVE_ROWS, c.COLUMN_NAME, c.ORACLE_TYPE, c.NOT_NULL, c.HIDDEN, c.DEFAULT_SQL"
                                       " FROM %1\"KRV$OBJECTS\" o LEFT JOIN %1\"KRV$COLUMNS\" c ON c.SCHEMA_NAME = o.SCHEMA_NAME AND c.OBJECT_NAME = o.OBJECT_NAME"
                                       " ORDER BY o.SCHEMA_NAME, o.OBJECT_NAME, c.POSITION").arg(prefix);
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;   // a linked file made elsewhere: only its plain tables are reachable
    }
    std::shared_ptr<TableMeta> t;
    auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString schema = text(0), name = text(1);
        if (!t || t->schema != schema || t->name != name) {
            if (t) addTableMeta(t);
            t = std::make_shared<TableMeta>();
            t->schema = schema;
            t->name = name;
            t->sqliteName = schema + QLatin1Char('.') + name;
            t->dbAlias = dbAlias;
            const QString kind = text(2);
            t->kind = kind == QLatin1String("VIEW") ? TableMeta::Kind::View : kind == QLatin1String("TEMPORARY") ? TableMeta::Kind::TemporaryTable : TableMeta::Kind::Table;
            t->preserveRows = sqlite3_column_int(st, 3) != 0;
        }
        if (sqlite3_column_type(st, 4) == SQLITE_NULL) continue;
        ColumnMeta c;
        c.name = text(4);
        c.oracleType = text(5);
        c.type = columnTypeOf(c.oracleType);
        const QString inside = c.oracleType.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        c.size = inside.section(QLatin1Char(','), 0, 0).toInt();
        c.scale = inside.section(QLatin1Char(','), 1, 1).toInt();
        c.notNull = sqlite3_column_int(st, 6) != 0;
        c.hidden = sqlite3_column_int(st, 7) != 0;
        c.defaultSql = text(8);
        t->columns.push_back(c);
    }
    if (t) addTableMeta(t);
    sqlite3_finalize(st);
    if (dbAlias == QLatin1String("main")) {
        sqlite3_prepare_v2(db, "SELECT SEQUENCE_NAME, LAST_VALUE, INCREMENT_BY, STARTED FROM \"KRV$SEQUENCES\"", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Sequence s;
            s.last = sqlite3_column_int64(st, 1);
            s.increment = sqlite3_column_int64(st, 2);
            s.started = sqlite3_column_int(st, 3) != 0;
            sequences.insert(text(0), s);
        }
        sqlite3_finalize(st);
    }
}

void Database::Impl::saveTableMeta(const TableMeta& t)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO \"KRV$OBJECTS\" VALUES (?1, ?2, ?3, ?4)", -1, &st, nullptr);
    const QByteArray s = t.schema.toUtf8(), n = t.name.toUtf8();
    const char* kind = t.kind == TableMeta::Kind::View ? "VIEW" : t.kind == TableMeta::Kind::TemporaryTable ? "TEMPORARY" : "TABLE";
    sqlite3_bind_text(st, 1, s.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, kind, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 4, t.preserveRows ? 1 : 0);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "DELETE FROM \"KRV$COLUMNS\" WHERE SCHEMA_NAME = ?1 AND OBJECT_NAME = ?2", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, s.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO \"KRV$COLUMNS\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &st, nullptr);
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const auto& c = t.columns[i];
        const QByteArray cn = c.name.toUtf8(), ct = c.oracleType.toUtf8(), cd = c.defaultSql.toUtf8();
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, s.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, n.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, int(i));
        sqlite3_bind_text(st, 4, cn.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, ct.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 6, c.notNull ? 1 : 0);
        sqlite3_bind_int(st, 7, c.hidden ? 1 : 0);
        if (c.defaultSql.isEmpty()) sqlite3_bind_null(st, 8);
        else sqlite3_bind_text(st, 8, cd.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

std::shared_ptr<Translation> translateQuery(const QString& sqlText, const sql::Query& q, const Catalog& catalog);

namespace {

bool isLiteralDefault(const sql::ExprP& e)
{
    if (!e) return false;
    if (e->k == sql::Expr::K::Number || e->k == sql::Expr::K::String || e->k == sql::Expr::K::Null) return true;
    if (e->k == sql::Expr::K::Unary && e->args[0]->k == sql::Expr::K::Number) return true;
    return false;
}

QString literalSql(const sql::ExprP& e)
{
    switch (e->k) {
    case sql::Expr::K::Number: return e->text;
    case sql::Expr::K::Unary: return e->text + e->args[0]->text;
    case sql::Expr::K::String: {
        if (e->text.isEmpty()) return QStringLiteral("NULL");
        QString q = e->text;
        q.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + q + QLatin1Char('\'');
    }
    default: return QStringLiteral("NULL");
    }
}

QString schemaOf(const QStringList& name, const QString& current)
{
    return name.size() >= 2 ? name[name.size() - 2] : current;
}

} // namespace

void Database::Impl::runDdl(Session::Impl& s, const sql::Statement& st, const QString& text)
{
    using K = sql::Statement::K;
    const bool wasCapturing = capture;
    capture = false;
    struct Restore { bool& c; bool v; ~Restore() { c = v; } } restore{capture, wasCapturing};
    for (const auto& h : std::as_const(held)) {
        h->uniqueKnown = false;
        h->unique.clear();
    }
    exec(QStringLiteral("SAVEPOINT krv_ddl"));
    try {
        switch (st.k) {
        case K::CreateTable: {
            const QString schema = schemaOf(st.name, currentSchemaName);
            const QString name = st.name.last();
            if (tables.contains(QStringLiteral("main:") + schema + QLatin1Char('.') + name))
                raiseOra(955, QStringLiteral("name is already used by an existing object"));
            auto t = std::make_shared<TableMeta>();
            t->schema = schema;
            t->name = name;
            t->sqliteName = schema + QLatin1Char('.') + name;
            t->dbAlias = QStringLiteral("main");
            t->kind = st.globalTemporary ? TableMeta::Kind::TemporaryTable : TableMeta::Kind::Table;
            t->preserveRows = st.preserveRows;
            QStringList defs, pk = st.primaryKey;
            std::vector<QStringList> uniques = st.uniqueKeys;
            std::shared_ptr<Translation> asQuery;
            if (st.query) {
                asQuery = translateQuery(text, *st.query, *this);
                for (const auto& c : asQuery->columns) {
                    ColumnMeta m;
                    m.name = c.name;
                    m.type = c.type;
                    m.oracleType = c.type == ColumnType::Date ? QStringLiteral("DATE") : c.type == ColumnType::Number ? QStringLiteral("NUMBER")
                                 : c.type == ColumnType::Clob ? QStringLiteral("CLOB") : c.type == ColumnType::Blob ? QStringLiteral("BLOB") : QStringLiteral("VARCHAR2(4000)");
                    t->columns.push_back(m);
                }
            }
            for (const auto& c : st.columnDefs) {
                ColumnMeta m;
                m.name = c.name;
                m.oracleType = c.type;
                m.type = columnTypeOf(c.baseType);
                m.size = c.size;
                m.scale = c.scale;
                m.notNull = c.notNull || c.primaryKey;
                QString def = quoteId(c.name) + QLatin1Char(' ') + sqliteTypeOf(m.type);
                if (m.notNull) def += QStringLiteral(" NOT NULL");
                if (c.defaultValue) {
                    if (isLiteralDefault(c.defaultValue)) def += QStringLiteral(" DEFAULT ") + literalSql(c.defaultValue);
                    else m.defaultSql = c.defaultText;
                }
                if (c.primaryKey) pk = QStringList{c.name};
                if (c.unique) uniques.push_back({c.name});
                defs << def;
                t->columns.push_back(m);
            }
            if (t->kind == TableMeta::Kind::TemporaryTable) {
                ColumnMeta sid;
                sid.name = sessionColumnName();
                sid.oracleType = QStringLiteral("NUMBER");
                sid.type = ColumnType::Number;
                sid.hidden = true;
                t->columns.push_back(sid);
                defs << quoteId(sid.name) + QStringLiteral(" INTEGER");
                // Keys hold per session.
                if (!pk.isEmpty()) pk.prepend(sid.name);
                for (auto& u : uniques) u.prepend(sid.name);
            }
            auto keyList = [](const QStringList& cols) {
                QStringList q;
                for (const auto& c : cols) q << quoteId(c);
                return q.join(QStringLiteral(", "));
            };
            if (!pk.isEmpty()) defs << QStringLiteral("PRIMARY KEY (") + keyList(pk) + QLatin1Char(')');
            for (const auto& u : uniques) defs << QStringLiteral("UNIQUE (") + keyList(u) + QLatin1Char(')');
            if (asQuery) {
                QStringList cols;
                for (const auto& c : t->columns) cols << quoteId(c.name) + QLatin1Char(' ') + sqliteTypeOf(c.type);
                exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(t->sqliteName), cols.join(QStringLiteral(", "))));
                // The copied rows are committed with the DDL: nothing to undo, no row locks.
                Session::Impl* prev = current;
                current = &s;
                sqlite3_stmt* ins = nullptr;
                const QString insSql = QStringLiteral("INSERT INTO %1 %2").arg(quoteId(t->sqliteName), asQuery->sql);
                if (sqlite3_prepare_v2(db, insSql.toUtf8().constData(), -1, &ins, nullptr) != SQLITE_OK) { current = prev; raiseSqlite(SQLITE_ERROR, insSql); }
                const int rc = sqlite3_step(ins);
                sqlite3_finalize(ins);
                current = prev;
                if (rc != SQLITE_DONE) raiseSqlite(rc, insSql);
            } else {
                exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(t->sqliteName), defs.join(QStringLiteral(", "))));
            }
            if (t->kind == TableMeta::Kind::TemporaryTable && pk.isEmpty())
                exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(quoteId(t->sqliteName + QStringLiteral(".KRV$SID")), quoteId(t->sqliteName), quoteId(sessionColumnName())));
            shadowTemporary(*t);
            saveTableMeta(*t);
            addTableMeta(t);
            break;
        }
        case K::CreateView: {
            const QString schema = schemaOf(st.name, currentSchemaName);
            const QString name = st.name.last();
            const QString key = QStringLiteral("main:") + schema + QLatin1Char('.') + name;
            auto q = translateQuery(text, *st.query, *this);
            if (!st.columns.isEmpty() && st.columns.size() != int(q->columns.size())) raiseOra(1730, QStringLiteral("invalid number of column names specified"));
            auto t = std::make_shared<TableMeta>();
            t->kind = TableMeta::Kind::View;
            t->schema = schema;
            t->name = name;
            t->sqliteName = schema + QLatin1Char('.') + name;
            t->dbAlias = QStringLiteral("main");
            QStringList names;
            for (size_t i = 0; i < q->columns.size(); ++i) {
                ColumnMeta m;
                m.name = st.columns.isEmpty() ? q->columns[i].name : st.columns[int(i)];
                m.type = q->columns[i].type;
                m.size = q->columns[i].size;
                m.scale = q->columns[i].scale;
                m.oracleType = m.type == ColumnType::Date ? QStringLiteral("DATE") : m.type == ColumnType::Number ? QStringLiteral("NUMBER")
                             : m.type == ColumnType::Clob ? QStringLiteral("CLOB") : m.type == ColumnType::Blob ? QStringLiteral("BLOB")
                             : m.type == ColumnType::Text ? QStringLiteral("VARCHAR2(%1)").arg(m.size > 0 ? m.size : 4000) : QString();
                names << quoteId(m.name);
                t->columns.push_back(m);
            }
            if (tables.contains(key)) {
                if (!st.orReplace || tables.value(key)->kind != TableMeta::Kind::View) raiseOra(955, QStringLiteral("name is already used by an existing object"));
                exec(QStringLiteral("DROP VIEW IF EXISTS ") + quoteId(t->sqliteName));
            }
            exec(QStringLiteral("CREATE VIEW %1 (%2) AS %3").arg(quoteId(t->sqliteName), names.join(QStringLiteral(", ")), q->sql));
            saveTableMeta(*t);
            addTableMeta(t);
            break;
        }
        case K::CreateSequence: {
            QStringList n = st.name;
            if (n.size() == 1) n.prepend(currentSchemaName);
            const QString name = n.join(QLatin1Char('.'));
            if (sequences.contains(name)) raiseOra(955, QStringLiteral("name is already used by an existing object"));
            Sequence seq;
            seq.last = st.seqStart;
            seq.increment = st.seqIncrement;
            sqlite3_stmt* q = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO \"KRV$SEQUENCES\" VALUES (?1, ?2, ?3, 0)", -1, &q, nullptr);
            const QByteArray nb = name.toUtf8();
            sqlite3_bind_text(q, 1, nb.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(q, 2, seq.last);
            sqlite3_bind_int64(q, 3, seq.increment);
            sqlite3_step(q);
            sqlite3_finalize(q);
            sequences.insert(name, seq);
            ++catalogVersion;
            break;
        }
        case K::CreateIndex: {
            const TableMeta* t = findTable(st.indexTable.size() > 1 ? st.indexTable[0] : QString(), st.indexTable.last(), QString());
            if (!t) raiseMissingObject(st.indexTable);
            QStringList cols;
            if (t->kind == TableMeta::Kind::TemporaryTable) cols << quoteId(sessionColumnName());
            for (const auto& c : st.indexColumns) {
                if (!t->column(c)) raiseOra(904, QStringLiteral("%1: invalid identifier").arg(quoteId(c)));
                cols << quoteId(c);
            }
            const QString schema = schemaOf(st.name, t->schema);
            exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)").arg(st.uniqueIndex ? QStringLiteral("UNIQUE ") : QString(),
                 quoteId(schema + QLatin1Char('.') + st.name.last()), quoteId(t->sqliteName), cols.join(QStringLiteral(", "))));
            break;
        }
        case K::AlterTableAdd: {
            const TableMeta* found = findTable(st.name.size() > 1 ? st.name[0] : QString(), st.name.last(), QString());
            if (!found || found->kind == TableMeta::Kind::View) raiseMissingObject(st.name);
            auto t = std::make_shared<TableMeta>(*found);
            if (!st.primaryKey.isEmpty() || !st.uniqueKeys.empty()) {
                std::vector<QStringList> keys = st.uniqueKeys;
                if (!st.primaryKey.isEmpty()) keys.push_back(st.primaryKey);
                int k = 0;
                for (auto cols : keys) {
                    if (t->kind == TableMeta::Kind::TemporaryTable) cols.prepend(sessionColumnName());
                    QStringList q;
                    for (const auto& c : cols) q << quoteId(c);
                    exec(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(quoteId(QStringLiteral("%1.KEY%2_%3").arg(t->sqliteName).arg(catalogVersion).arg(k++)), quoteId(t->sqliteName), q.join(QStringLiteral(", "))));
                }
                break;
            }
            // Stored columns must stay in order: the session column of a temporary table is last
            // in storage but the new ones follow it, which the catalog's order keeps.
            QStringList added;
            for (const auto& c : st.columnDefs) {
                if (t->column(c.name)) raiseOra(1430, QStringLiteral("column being added already exists in table"));
                ColumnMeta m;
                m.name = c.name;
                m.oracleType = c.type;
                m.type = columnTypeOf(c.baseType);
                m.size = c.size;
                m.scale = c.scale;
                m.notNull = c.notNull;
                QString def = quoteId(c.name) + QLatin1Char(' ') + sqliteTypeOf(m.type);
                if (c.defaultValue) {
                    if (isLiteralDefault(c.defaultValue)) def += QStringLiteral(" DEFAULT ") + literalSql(c.defaultValue);
                    else m.defaultSql = c.defaultText;
                }
                // SQLite adds NOT NULL columns only with a default; Oracle requires an empty table.
                if (m.notNull && c.defaultValue && isLiteralDefault(c.defaultValue)) def += QStringLiteral(" NOT NULL");
                added << def;
                t->columns.push_back(m);
            }
            const bool temporary = t->kind == TableMeta::Kind::TemporaryTable && t->dbAlias == QLatin1String("main");
            QStringList kept;   // a temporary table's columns, whose rows are kept across the change
            struct Restore { bool& c; bool was; ~Restore() { c = was; } } restore{capture, capture};
            if (temporary) {
                capture = false;
                sqlite3_stmt* info = nullptr;
                sqlite3_prepare_v2(db, ("PRAGMA temp.table_info(" + quoteId(t->sqliteName) + ")").toUtf8().constData(), -1, &info, nullptr);
                while (info && sqlite3_step(info) == SQLITE_ROW) kept << quoteId(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1))));
                sqlite3_finalize(info);
                exec(QStringLiteral("DROP TABLE IF EXISTS temp.\"KRV$KEEP\"; CREATE TEMP TABLE \"KRV$KEEP\" AS SELECT rowid AS \"KRV$ROWID\", * FROM temp.%1;"
                                    " DROP TABLE temp.%1").arg(quoteId(t->sqliteName)));
            }
            addColumns(*t, added);
            if (temporary) {
                shadowTemporary(*t);
                const QString cols = kept.join(QStringLiteral(", "));
                exec(QStringLiteral("INSERT INTO temp.%1 (rowid, %2) SELECT \"KRV$ROWID\", %2 FROM temp.\"KRV$KEEP\"; DROP TABLE temp.\"KRV$KEEP\"")
                         .arg(quoteId(t->sqliteName), cols));
            }
            saveTableMeta(*t);
            addTableMeta(t);
            break;
        }
        case K::Drop: {
            if (st.objectKind == QLatin1String("SEQUENCE")) {
                QStringList n = st.name;
                if (n.size() == 1) n.prepend(currentSchemaName);
                const QString name = n.join(QLatin1Char('.')).toUpper();
                if (!sequences.remove(name)) raiseOra(2289, QStringLiteral("sequence does not exist"));
                exec(QStringLiteral("DELETE FROM \"KRV$SEQUENCES\" WHERE SEQUENCE_NAME = '%1'").arg(QString(name).replace(QLatin1Char('\''), QLatin1String("''"))));
                ++catalogVersion;
                break;
            }
            if (st.objectKind == QLatin1String("INDEX")) {
                const QString schema = schemaOf(st.name, currentSchemaName);
                exec(QStringLiteral("DROP INDEX ") + quoteId(schema + QLatin1Char('.') + st.name.last()));
                break;
            }
            const TableMeta* t = findTable(st.name.size() > 1 ? st.name[0] : QString(), st.name.last(), QString());
            const bool view = st.objectKind == QLatin1String("VIEW");
            if (!t || (view != (t->kind == TableMeta::Kind::View)) || t->schema == QLatin1String("SYS"))
                raiseMissingObject(st.name);
            if (!view) refuseIfHeldByOthers(s, *t);
            const QString key = QStringLiteral("main:") + t->schema + QLatin1Char('.') + t->name;
            if (t->kind == TableMeta::Kind::TemporaryTable) exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + quoteId(t->sqliteName));
            exec(QStringLiteral("DROP %1 %2").arg(view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), quoteId(t->sqliteName)));
            exec(QStringLiteral("DELETE FROM \"KRV$OBJECTS\" WHERE SCHEMA_NAME = '%1' AND OBJECT_NAME = '%2'; DELETE FROM \"KRV$COLUMNS\" WHERE SCHEMA_NAME = '%1' AND OBJECT_NAME = '%2'")
                     .arg(t->schema, t->name));
            byName[t->name].removeAll(key);
            tables.remove(key);
            ++catalogVersion;
            break;
        }
        case K::Truncate: {
            const TableMeta* t = findTable(st.name.size() > 1 ? st.name[0] : QString(), st.name.last(), QString());
            if (!t || t->kind == TableMeta::Kind::View) raiseMissingObject(st.name);
            // Emptying a table under another session's open transaction would let its rollback
            // bring rows back into it, or leave it unable to restore what it changed.
            if (t->kind != TableMeta::Kind::TemporaryTable) refuseIfHeldByOthers(s, *t);
            if (t->kind == TableMeta::Kind::TemporaryTable)
                exec(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(quoteId(t->sqliteName), quoteId(sessionColumnName())).arg(s.id));
            else
                exec(QStringLiteral("DELETE FROM ") + quoteId(t->sqliteName));
            break;
        }
        default:
            raiseOra(3001, QStringLiteral("unimplemented feature: statement in \"%1\"").arg(text.simplified()));
        }
        exec(QStringLiteral("RELEASE krv_ddl"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO krv_ddl; RELEASE krv_ddl", nullptr, nullptr, nullptr);
        // The catalog in memory may have moved ahead of the file: reload it.
        tables.clear();
        byName.clear();
        sequences.clear();
        loadCatalog(QStringLiteral("main"));
        for (auto it = links.begin(); it != links.end(); ++it)
            if (*it != QLatin1String("main")) loadCatalog(*it);
        ++catalogVersion;
        throw;
    }
}

// SQLite reads its whole schema again after each ALTER TABLE ADD COLUMN, which made a schema of a
// few hundred tables cost seconds to build. An empty table is made again with the new columns
// (a new table's entry is all SQLite reads); a table with rows gets SQLite's own ALTER.
void Database::Impl::addColumns(const TableMeta& t, const QStringList& defs)
{
    if (defs.isEmpty()) return;
    const QByteArray name = t.sqliteName.toUtf8();
    auto schemaTexts = [&](const char* sql) {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, name.constData(), name.size(), SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        return out;
    };
    const QStringList table = schemaTexts("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
    bool empty = false;
    if (table.size() == 1 && t.dbAlias == QLatin1String("main")) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT 1 FROM " + quoteId(t.sqliteName).toUtf8() + " LIMIT 1").constData(), -1, &st, nullptr) == SQLITE_OK)
            empty = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    // The new columns go after the last column, before the table's keys, as SQLite's ALTER puts them.
    int at = -1;
    const QString create = empty ? table.first() : QString();
    if (empty) {
        int depth = 0, close = -1;
        std::vector<int> starts;   // where each item of the list begins
        QChar quote;
        for (int i = 0; i < create.size() && close < 0; ++i) {
            const QChar c = create[i];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();   // a doubled quote closes and opens again
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('(')) {
                if (depth++ == 0) starts.push_back(i + 1);
            } else if (c == QLatin1Char(')')) {
                if (--depth == 0) close = i;
            } else if (c == QLatin1Char(',') && depth == 1) {
                starts.push_back(i + 1);
            }
        }
        at = close;
        for (size_t k = 1; k < starts.size() && close > 0; ++k) {
            const QString item = create.mid(starts[k]).trimmed();
            if (item.startsWith(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive) || item.startsWith(QLatin1String("UNIQUE"), Qt::CaseInsensitive)) {
                at = starts[k] - 1;
                break;
            }
        }
    }
    if (at < 0) {
        for (const QString& def : defs) exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteId(t.sqliteName), def));
        return;
    }
    const QStringList indexes = schemaTexts("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
    exec(QStringLiteral("DROP TABLE ") + quoteId(t.sqliteName));
    exec(create.left(at) + QStringLiteral(", ") + defs.join(QStringLiteral(", ")) + create.mid(at));
    for (const QString& index : indexes) exec(index);
}

void Database::Impl::applyUndo(UndoLog& undo, size_t downTo, Session::Impl* goesOn, bool keepLog)
{
    // A COMMIT run from inside the statement (a routine's block) may have emptied the log already.
    downTo = std::min(downTo, undo.size());
    const bool was = capture;
    capture = false;
    struct Undoing {
        Session::Impl*& who; Session::Impl* prev;
        Undoing(Session::Impl*& w, Session::Impl* s) : who(w), prev(w) { who = s; }
        ~Undoing() { who = prev; }
    } undoing(undoingFor, goesOn);
    sqlite3_exec(db, "SAVEPOINT krv_undo", nullptr, nullptr, nullptr);
    QHash<QString, QStringList> columnsOf;
    auto cols = [&](const QString& dbName, const QString& table) -> const QStringList& {
        const QString key = dbName + QLatin1Char(':') + table;
        auto it = columnsOf.find(key);
        if (it != columnsOf.end()) return *it;
        QStringList names;
        sqlite3_stmt* st = nullptr;
        const QString sql = QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteId(dbName), quoteId(table));
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        return *columnsOf.insert(key, names);
    };
    for (size_t i = undo.size(); i > downTo; --i) {
        UndoEntry& e = undo[i - 1];
        const QString target = quoteId(e.held->db) + QLatin1Char('.') + quoteId(e.held->table);
        QString sql;
        const QStringList& names = cols(e.held->db, e.held->table);
        if (e.op == SQLITE_INSERT) {
            sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(target);
        } else if (e.op == SQLITE_DELETE) {
            QStringList c{QStringLiteral("rowid")}, p{QStringLiteral("?1")};
            for (int k = 0; k < names.size() && k < e.count; ++k) { c << quoteId(names[k]); p << QStringLiteral("?%1").arg(k + 2); }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(target, c.join(QStringLiteral(", ")), p.join(QStringLiteral(", ")));
        } else {
            QStringList sets{QStringLiteral("rowid = ?1")};
            for (int k = 0; k < names.size() && k < e.count; ++k) sets << QStringLiteral("%1 = ?%2").arg(quoteId(names[k])).arg(k + 2);
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(target, sets.join(QStringLiteral(", "))).arg(e.count + 2);
        }
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            if (e.op == SQLITE_INSERT) {
                sqlite3_bind_int64(st, 1, e.newKey);
            } else {
                sqlite3_bind_int64(st, 1, e.oldKey);
                bindPacked(st, 2, e.old, e.oldSize, e.count);
                if (e.op == SQLITE_UPDATE) sqlite3_bind_int64(st, e.count + 2, e.newKey);
            }
            rc = sqlite3_step(st);
        }
        // Every step puts back exactly one row; anything else leaves the rows as they were and
        // the log whole, so that nothing is ever half undone.
        const QString why = rc != SQLITE_DONE ? QString::fromUtf8(sqlite3_errmsg(db))
                            : sqlite3_changes(db) != 1 ? QStringLiteral("the row is no longer there") : QString();
        sqlite3_finalize(st);
        if (!why.isEmpty()) {
            if (persistUndo && inGroup && sqlite3_get_autocommit(db)) {
                capture = was;
                groupLost(sqlite3_extended_errcode(db));
            }
            sqlite3_exec(db, "ROLLBACK TO krv_undo; RELEASE krv_undo", nullptr, nullptr, nullptr);
            capture = was;
            raiseOra(600, QStringLiteral("internal error code, arguments: [undo], [%1], [%2]: the change of row %2 cannot be undone (%3)")
                              .arg(e.held->table).arg(e.op == SQLITE_INSERT ? e.newKey : e.oldKey).arg(why));
        }
    }
    sqlite3_exec(db, "RELEASE krv_undo", nullptr, nullptr, nullptr);
    if (!keepLog) undo.truncate(downTo);
    capture = was;
}


int Database::Impl::saveUndo(const Session::Impl& s, size_t from)
{
    sqlite3_stmt* st = nullptr;
    int result = SQLITE_OK;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO \"KRV$UNDO\" (SID, SEQ, OP, DB, TBL, OLDKEY, NEWKEY, N, VALS, CHK) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                       -1, &st, nullptr);
    for (size_t i = from; i < s.undo.size(); ++i) {
        UndoEntry e = s.undo[i];
        // A change of a temporary table (kept in memory) needs no undo after a crash, and its old
        // values stay out of the file: the entry only keeps its place in the numbering.
        if (e.held->db == QLatin1String("temp")) {
            e.op = 0;
            e.count = 0;
            e.old = nullptr;
            e.oldSize = 0;
        }
        const QByteArray dbName = e.held->db.toUtf8(), table = e.held->table.toUtf8();
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, s.id);
        sqlite3_bind_int64(st, 2, sqlite3_int64(i));
        sqlite3_bind_int(st, 3, e.op);
        sqlite3_bind_text(st, 4, dbName.constData(), dbName.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, table.constData(), table.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 6, e.oldKey);
        sqlite3_bind_int64(st, 7, e.newKey);
        sqlite3_bind_int(st, 8, e.count);
        sqlite3_bind_blob(st, 9, e.old, e.oldSize, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 10, undoChecksum(s.id, qint64(i), e.op, dbName, table, e.oldKey, e.newKey, e.count, e.old, e.oldSize));
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            result = rc;
            break;
        }
    }
    sqlite3_finalize(st);
    return result;
}

void Database::Impl::storeSequence(const QString& name, const Sequence& seq)
{
    if (persistUndo) writeSequence(name, seq);
}

void Database::Impl::writeSequence(const QString& name, const Sequence& seq)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE \"KRV$SEQUENCES\" SET LAST_VALUE = ?1, STARTED = ?2 WHERE SEQUENCE_NAME = ?3", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, seq.last);
        sqlite3_bind_int(st, 2, seq.started ? 1 : 0);
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 3, n.constData(), n.size(), SQLITE_TRANSIENT);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

void Database::Impl::saveSequences()
{
    for (const QString& name : std::as_const(drawnSequences)) {
        auto it = sequences.find(name);
        if (it != sequences.end()) storeSequence(name, *it);
    }
}

// Transactions of sessions that ended with their process are rolled back when the file opens again.
void Database::Impl::recoverUndo(const QSet<int>* only)
{
    if (!persistUndo) return;
    QStringList sids;
    if (only) {
        if (only->isEmpty()) return;
        for (int sid : *only) sids << QString::number(sid);
    }
    const QString filter = only ? QStringLiteral(" WHERE SID IN (%1)").arg(sids.join(QLatin1Char(','))) : QString();
    UndoLog pending;
    sqlite3_stmt* st = nullptr;
    // The log is read and checked whole before any of it is applied: an entry missing, cut short
    // or changed (by a damaged page) leaves the file unopened, never half undone.
    auto untrusted = [&](const QString& why) {
        sqlite3_finalize(st);
        dbfile::raiseFault(path, QStringLiteral("the undo log of a program that ended is damaged (%1); the file is left as it is").arg(why));
    };
    const QByteArray select = (QStringLiteral("SELECT SID, SEQ, OP, DB, TBL, OLDKEY, NEWKEY, N, VALS, CHK, typeof(DB), typeof(TBL) FROM \"KRV$UNDO\"")
                               + filter + QStringLiteral(" ORDER BY SID, SEQ")).toUtf8();
    if (sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr) != SQLITE_OK)
        untrusted(QString::fromUtf8(sqlite3_errmsg(db)));
    QSet<QString> knownTables;
    qint64 lastSid = 0, expectedSeq = 0;
    bool first = true;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const qint64 sid = sqlite3_column_int64(st, 0), seq = sqlite3_column_int64(st, 1);
        if (first || sid != lastSid) expectedSeq = 0;
        first = false;
        lastSid = sid;
        const QString where = QStringLiteral("entry %1 of session %2").arg(seq).arg(sid);
        // Each session's entries are numbered from 0 without a gap.
        if (seq != expectedSeq) untrusted(QStringLiteral("entry %1 of session %2 is missing").arg(expectedSeq).arg(sid));
        ++expectedSeq;
        UndoEntry e;
        e.op = sqlite3_column_int(st, 2);
        const bool placeholder = e.op == 0 && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) == "temp";
        if (e.op != SQLITE_INSERT && e.op != SQLITE_UPDATE && e.op != SQLITE_DELETE && !placeholder) untrusted(where);
        if (QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 10))) != "text"
            || QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 11))) != "text")
            untrusted(where);
        const QByteArray dbName(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3));
        const QByteArray table(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)), sqlite3_column_bytes(st, 4));
        e.oldKey = sqlite3_column_int64(st, 5);
        e.newKey = sqlite3_column_int64(st, 6);
        e.count = sqlite3_column_int(st, 7);
        const char* vals = static_cast<const char*>(sqlite3_column_blob(st, 8));
        const int size = sqlite3_column_bytes(st, 8);
        if (!packedIsWhole(vals, size, e.count)) untrusted(where);
        if (sqlite3_column_type(st, 9) != SQLITE_NULL
            && sqlite3_column_int64(st, 9) != undoChecksum(int(sid), seq, e.op, dbName, table, e.oldKey, e.newKey, e.count, vals, size))
            untrusted(where);
        if (placeholder) continue;   // a temporary table's change: its rows went with the program
        const QString key = QString::fromUtf8(dbName) + QLatin1Char(':') + QString::fromUtf8(table);
        if (!knownTables.contains(key)) {
            sqlite3_stmt* t = nullptr;
            const QString sql = QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?1").arg(quoteId(QString::fromUtf8(dbName)));
            bool found = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &t, nullptr) == SQLITE_OK;
            if (found) {
                sqlite3_bind_text(t, 1, table.constData(), table.size(), SQLITE_TRANSIENT);
                found = sqlite3_step(t) == SQLITE_ROW;
            }
            sqlite3_finalize(t);
            if (!found) untrusted(where + QStringLiteral(" names no table"));
            knownTables.insert(key);
        }
        e.held = &heldFor(key);
        pending.push(e, vals, size_t(size));
    }
    if (rc != SQLITE_DONE) untrusted(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    st = nullptr;
    if (pending.empty()) return;
    exec(QStringLiteral("SAVEPOINT krv_recover"));
    try {
        applyUndo(pending, 0);
    } catch (const OracleError& e) {
        // The file stays as it was, the dead program's work still listed, for a later open.
        sqlite3_exec(db, "ROLLBACK TO krv_recover; RELEASE krv_recover", nullptr, nullptr, nullptr);
        dbfile::raiseFault(path, QStringLiteral("the open transaction of a program that ended cannot be undone (%1)").arg(QString::fromUtf8(e.what())));
    }
    exec(QStringLiteral("DELETE FROM \"KRV$UNDO\"%1; RELEASE krv_recover").arg(filter));
}


void Database::Impl::groupLost(int rc, int sysErrno)
{
    if (sysErrno < 0) sysErrno = writeErrno();
    inGroup = false;
    const QString text = QStringLiteral("transação desfeita (%1 ao gravar \"%2\"): o trabalho não confirmado foi perdido; desfaça a transação (ROLLBACK) e repita")
                             .arg(lossCause(rc, sysErrno), path);
    // The running statement's claims went with it.
    for (const auto& [h, rowid] : claimed) h->rows.release(rowid);
    claimed.clear();
    for (const auto& [h, value] : claimedKeys) h->keys.remove(value);
    claimedKeys.clear();
    reusedRowids.clear();
    QSet<int> fromFile = groupSessions;
    for (Session::Impl* s : sessions) {
        // Work in the group is gone; a transaction that goes on from before it would be half there.
        const bool open = s->undo.size() > s->savedUndo || (groupSessions.contains(s->id) && !s->undo.empty());
        if (!open && !fromFile.contains(s->id)) continue;
        fromFile.insert(s->id);
        if (open) s->lost = text;
        s->undo.clear();
        s->savedUndo = 0;
        s->savepoints.clear();
        ++s->transactionNo;
        s->dirty = false;
        for (Held* h : s->rowTables) h->rows.releaseOwnedBy(s->id);
        s->rowTables.clear();
        for (const auto& [h, value] : s->ownedKeys) {
            auto it = h->keys.find(value);
            if (it != h->keys.end() && *it == s->id) h->keys.erase(it);
        }
        s->ownedKeys.clear();
        if (!s->locks.isEmpty()) {
            std::lock_guard<std::mutex> lg(lockMutex);
            for (const auto& t : s->locks) lockOwner.remove(t);
            s->locks.clear();
            lockCv.notify_all();
        }
    }
    groupSessions.clear();
    // What those transactions had made durable before is undone from the file's log, so none is
    // left half there; when even that cannot be written, each of them retries at its ROLLBACK
    // (and the file's next open would).
    try {
        recoverUndo(&fromFile);
    } catch (const OracleError&) {
        for (Session::Impl* s : sessions) {
            if (!fromFile.contains(s->id)) continue;
            s->undoInFile = true;
            if (s->lost.isEmpty()) s->lost = text;
        }
    }
    saveSequences();
    raiseOra(2091, text);
}

void Database::Impl::endTransaction(Session::Impl& s, bool commit)
{
    std::lock_guard<std::recursive_mutex> g(mutex);
    if (!s.lost.isEmpty()) {
        // The transaction was lost with the shared one: its durable part is undone from the
        // file's log first (if that failed before), and a COMMIT reports the loss.
        if (s.undoInFile) {
            const QSet<int> only{s.id};
            recoverUndo(&only);
            s.undoInFile = false;
        }
        const QString text = s.lost;
        s.lost.clear();
        ++s.transactionNo;
        if (commit) raiseOra(2091, text);
        return;
    }
    // A COMMIT while a statement is still writing (a routine it calls commits) could not reach the
    // file until that statement ends, and a crash before would lose it although it returned: it
    // is refused, as Oracle refuses a COMMIT inside a query or DML.
    if (commit && persistUndo && writing > 0)
        raiseOra(14552, QStringLiteral("cannot perform a DDL, commit or rollback inside a query or DML (a statement is still writing to \"%1\")").arg(path));
    if (persistUndo && inGroup) groupSessions.insert(s.id);
    if (persistUndo && s.savedUndo > 0) {
        sqlite3_exec(db, "SAVEPOINT krv_end", nullptr, nullptr, nullptr);
        if (!commit) {
            try {
                applyUndo(s.undo, 0, nullptr, true);
            } catch (...) {
                sqlite3_exec(db, "ROLLBACK TO krv_end; RELEASE krv_end", nullptr, nullptr, nullptr);
                throw;
            }
        }
        const int rc = sqlite3_exec(db, QStringLiteral("DELETE FROM \"KRV$UNDO\" WHERE SID = %1; RELEASE krv_end").arg(s.id).toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // The end is not written: the transaction stays open as it was, its entries listed.
            const int ext = sqlite3_extended_errcode(db);
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK TO krv_end; RELEASE krv_end", nullptr, nullptr, nullptr);
            raiseSqlite(rc, ext, msg, QStringLiteral("COMMIT"));
        }
    } else if (!commit) {
        applyUndo(s.undo, 0);
    }
    QStringList bulkTables;
    if (commit && s.undo.size() >= kBulkRows) {
        QHash<const Held*, size_t> inserted;
        for (size_t i = 0; i < s.undo.size(); ++i)
            if (s.undo[i].op == SQLITE_INSERT && s.undo[i].held->db == QLatin1String("main")) ++inserted[s.undo[i].held];
        for (auto it = inserted.cbegin(); it != inserted.cend(); ++it)
            if (it.value() >= kBulkRows) bulkTables << it.key()->table;
    }
    s.undo.clear();
    s.savedUndo = 0;
    s.savepoints.clear();
    ++s.transactionNo;
    s.dirty = false;
    // When no one else holds anything, the tables' lists are emptied at once.
    bool alone = writing == 0 && !orphanedHolds && claimed.empty() && claimedKeys.empty();
    for (const Session::Impl* other : sessions)
        alone = alone && (other == &s || (other->rowTables.empty() && other->ownedKeys.empty()));
    for (Held* h : s.rowTables) {
        if (alone) h->rows.clear();
        else h->rows.releaseOwnedBy(s.id);
    }
    s.rowTables.clear();
    Held* last = nullptr;
    for (const auto& [h, value] : s.ownedKeys) {
        if (alone) {
            if (h != last) h->keys.clear();
            last = h;
            continue;
        }
        auto it = h->keys.find(value);
        if (it != h->keys.end() && *it == s.id) h->keys.erase(it);
    }
    s.ownedKeys.clear();
    // Temporary tables ON COMMIT DELETE ROWS lose the session's rows at the transaction's end.
    const bool was = capture;
    capture = false;
    for (const auto& t : tables) {
        if (t->kind != TableMeta::Kind::TemporaryTable || t->preserveRows || t->dbAlias != QLatin1String("main")) continue;
        sqlite3_exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(quoteId(t->sqliteName), quoteId(sessionColumnName())).arg(s.id).toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    capture = was;
    saveSequences();
    if (!s.locks.isEmpty()) {
        std::lock_guard<std::mutex> lg(lockMutex);
        for (const auto& t : s.locks) lockOwner.remove(t);
        s.locks.clear();
        lockCv.notify_all();
    }
    closeGroup();
    statisticsAfterCommit(bulkTables);
}

// Undoes the session's changes after the first `mark` entries of its log; the transaction stays
// open with what came before (ROLLBACK TO SAVEPOINT, a failed block).
void Database::Impl::rollbackTo(Session::Impl& s, size_t mark)
{
    std::lock_guard<std::recursive_mutex> g(mutex);
    while (!s.savepoints.empty() && s.savepoints.back().second > mark) s.savepoints.pop_back();
    if (mark >= s.undo.size()) return;
    if (persistUndo && s.savedUndo > mark) {
        sqlite3_exec(db, "SAVEPOINT krv_part", nullptr, nullptr, nullptr);
        try {
            applyUndo(s.undo, mark, &s);
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK TO krv_part; RELEASE krv_part", nullptr, nullptr, nullptr);
            throw;
        }
        sqlite3_exec(db, QStringLiteral("DELETE FROM \"KRV$UNDO\" WHERE SID = %1 AND SEQ >= %2; RELEASE krv_part").arg(s.id).arg(qulonglong(mark)).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
        s.savedUndo = mark;
    } else {
        applyUndo(s.undo, mark, &s);
    }
}

void Database::Impl::loadUniqueKeys(const QString& table)
{
    Held& h = heldFor(QStringLiteral("main:") + table);
    if (h.uniqueKnown) return;
    std::vector<std::vector<int>> keys;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("PRAGMA main.index_list(%1)").arg(quoteId(table)).toUtf8().constData(), -1, &list, nullptr);
    while (list && sqlite3_step(list) == SQLITE_ROW) {
        if (sqlite3_column_int(list, 2) != 1) continue;
        const QString index = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
        std::vector<int> cols;
        bool plain = true;
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("PRAGMA main.index_info(%1)").arg(quoteId(index)).toUtf8().constData(), -1, &info, nullptr);
        while (info && sqlite3_step(info) == SQLITE_ROW) {
            const int cid = sqlite3_column_int(info, 1);
            if (cid < 0) plain = false;
            cols.push_back(cid);
        }
        sqlite3_finalize(info);
        if (plain && !cols.empty()) keys.push_back(std::move(cols));
    }
    sqlite3_finalize(list);
    h.unique = std::move(keys);
    h.uniqueKnown = true;
}

void Database::Impl::refuseIfHeldByOthers(const Session::Impl& s, const TableMeta& t)
{
    bool busy = false;
    auto h = held.constFind(t.dbAlias + QLatin1Char(':') + t.sqliteName);
    if (h != held.constEnd()) {
        busy = (*h)->rows.heldByOtherThan(s.id);
        for (int owner : std::as_const((*h)->keys)) busy = busy || owner != s.id;
    }
    {
        std::lock_guard<std::mutex> lg(lockMutex);
        auto it = lockOwner.constFind(t.sqliteName);
        busy = busy || (it != lockOwner.constEnd() && *it != s.id);
    }
    if (busy) raiseOra(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
}

void Database::Impl::moveReusedRowids(Session::Impl& s)
{
    const bool was = capture;
    capture = false;
    struct Restore { bool& c; bool v; ~Restore() { c = v; } } restore{capture, was};
    for (const auto& [h, index] : reusedRowids) {
        if (index >= s.undo.size() || s.undo[index].op != SQLITE_INSERT) continue;
        UndoEntry& e = s.undo[index];
        const QString target = quoteId(e.held->db) + QLatin1Char('.') + quoteId(e.held->table);
        sqlite3_int64 top = 0;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, QStringLiteral("SELECT MAX(rowid) FROM %1").arg(target).toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            top = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        auto& owners = h->rows;
        top = std::max<sqlite3_int64>(top, owners.maxRowid());
        const sqlite3_int64 to = top + 1;
        st = nullptr;
        int rc = sqlite3_prepare_v2(db, QStringLiteral("UPDATE %1 SET rowid = ?1 WHERE rowid = ?2").arg(target).toUtf8().constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, to);
            sqlite3_bind_int64(st, 2, e.newKey);
            rc = sqlite3_step(st);
        }
        const bool moved = rc == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_finalize(st);
        if (!moved) raiseOra(600, QStringLiteral("internal error code, arguments: [rowid], [%1], [%2]").arg(e.held->table).arg(e.newKey));
        e.newKey = to;
        owners.take(to, s.id);
        claimed.emplace_back(h, to);
    }
    reusedRowids.clear();
}

void Database::Impl::acquireLocks(Session::Impl& s, const QStringList& names, int waitSeconds)
{
    std::unique_lock<std::mutex> lg(lockMutex);
    const int waitMs = waitSeconds < 0 ? lockTimeoutMs : waitSeconds * 1000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (const auto& t : names) {
        for (;;) {
            auto it = lockOwner.find(t);
            if (it == lockOwner.end() || *it == s.id) break;
            if (lockCv.wait_until(lg, deadline) == std::cv_status::timeout) {
                it = lockOwner.find(t);
                if (it == lockOwner.end() || *it == s.id) break;
                raiseOra(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
            }
        }
        lockOwner[t] = s.id;
        s.locks.insert(t);
    }
}


// ------------------------------------------------------------------ pipelined functions

namespace {

// A pipelined function is an eponymous virtual table "krv_pipe_<id>": its rows are the function's,
// its hidden columns the function's arguments, so TABLE(f(a, b)) becomes krv_pipe_<id>(a, b).
constexpr int kPipeMaxArgs = 16;

struct PipeTable {
    sqlite3_vtab base{};
    Database::Impl* d = nullptr;
    int id = 0;
    int nCols = 0;
    int nArgs = 0;
};

struct PipeCursor {
    sqlite3_vtab_cursor base{};
    PipelinedResult rows;
    size_t at = 0;
};

int pipeConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    auto* a = static_cast<std::pair<Database::Impl*, int>*>(aux);
    const RoutineInfo* r = a->first->reg.at(a->second);
    if (!r) return SQLITE_ERROR;
    QStringList cols;
    for (const auto& c : r->columns) cols << quoteId(c.name);
    const int nArgs = r->argCount >= 0 ? r->argCount : kPipeMaxArgs;
    for (int i = 0; i < nArgs; ++i) cols << QStringLiteral("\"KRV$ARG%1\" HIDDEN").arg(i);
    const QString ddl = QStringLiteral("CREATE TABLE x(%1)").arg(cols.join(QStringLiteral(", ")));
    const int rc = sqlite3_declare_vtab(db, ddl.toUtf8().constData());
    if (rc != SQLITE_OK) return rc;
    auto* t = new PipeTable;
    t->d = a->first;
    t->id = a->second;
    t->nCols = int(r->columns.size());
    t->nArgs = nArgs;
    *out = &t->base;
    return SQLITE_OK;
}

int pipeDisconnect(sqlite3_vtab* v)
{
    delete reinterpret_cast<PipeTable*>(v);
    return SQLITE_OK;
}

int pipeBestIndex(sqlite3_vtab* v, sqlite3_index_info* info)
{
    auto* t = reinterpret_cast<PipeTable*>(v);
    int mask = 0;
    // Arguments are handed over in their order: constraint i of argument k gets slot k + 1.
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        const int arg = c.iColumn - t->nCols;
        if (arg < 0 || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (!c.usable) return SQLITE_CONSTRAINT;
        mask |= 1 << arg;
        info->aConstraintUsage[i].argvIndex = arg + 1;
        info->aConstraintUsage[i].omit = 1;
    }
    // Arguments must be consecutive from the first.
    int n = 0;
    while (mask & (1 << n)) ++n;
    if (mask != (1 << n) - 1) return SQLITE_CONSTRAINT;
    // Slots must be dense: renumber to 1..n.
    info->idxNum = n;
    info->estimatedCost = 10;
    return SQLITE_OK;
}

int pipeOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = &(new PipeCursor)->base;
    return SQLITE_OK;
}

int pipeClose(sqlite3_vtab_cursor* c)
{
    delete reinterpret_cast<PipeCursor*>(c);
    return SQLITE_OK;
}

int pipeFilter(sqlite3_vtab_cursor* cur, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<PipeCursor*>(cur);
    auto* t = reinterpret_cast<PipeTable*>(cur->pVtab);
    const RoutineInfo* r = t->d->reg.at(t->id);
    Session::Impl* s = t->d->current;
    if (!r || !s) return SQLITE_ERROR;
    std::vector<Variant> args;
    for (int i = 0; i < argc && i < idxNum; ++i) args.push_back(valueVariant(argv[i]));
    try {
        c->rows = r->pipelined(*s->owner, args);
    } catch (const std::exception& e) {
        sqlite3_free(t->base.zErrMsg);
        t->base.zErrMsg = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    c->at = 0;
    return SQLITE_OK;
}

int pipeNext(sqlite3_vtab_cursor* cur)
{
    ++reinterpret_cast<PipeCursor*>(cur)->at;
    return SQLITE_OK;
}

int pipeEof(sqlite3_vtab_cursor* cur)
{
    auto* c = reinterpret_cast<PipeCursor*>(cur);
    return c->at >= c->rows.rows.size();
}

int pipeColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i)
{
    auto* c = reinterpret_cast<PipeCursor*>(cur);
    const auto& row = c->rows.rows[c->at];
    if (i < int(row.size())) resultVariant(ctx, row[i]);
    else sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int pipeRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<PipeCursor*>(cur)->at + 1);
    return SQLITE_OK;
}

sqlite3_module makePipeModule()
{
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr;   // eponymous only
    m.xConnect = pipeConnect;
    m.xBestIndex = pipeBestIndex;
    m.xDisconnect = pipeDisconnect;
    m.xDestroy = pipeDisconnect;
    m.xOpen = pipeOpen;
    m.xClose = pipeClose;
    m.xFilter = pipeFilter;
    m.xNext = pipeNext;
    m.xEof = pipeEof;
    m.xColumn = pipeColumn;
    m.xRowid = pipeRowid;
    return m;
}

const sqlite3_module& pipeModule()
{
    static const sqlite3_module m = makePipeModule();
    return m;
}

} // namespace

void Database::Impl::registerPipelined()
{
    for (int id = pipelinedRegistered; reg.at(id); ++id, ++pipelinedRegistered) {
        if (!reg.at(id)->pipelined) continue;
        pipeAux.push_back(std::make_unique<std::pair<Impl*, int>>(this, id));
        sqlite3_create_module(db, QStringLiteral("krv_pipe_%1").arg(id).toUtf8().constData(), &pipeModule(), pipeAux.back().get());
    }
}

// ------------------------------------------------------------------ Database

namespace {
std::mutex& openMutex()
{
    static std::mutex m;
    return m;
}
QHash<QString, std::weak_ptr<Database>>& openDatabases()
{
    static QHash<QString, std::weak_ptr<Database>> h;
    return h;
}
} // namespace

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database()
{
    // A database that failed to open was never listed (and the list's lock may be held by the
    // open that is failing).
    if (d->registered) {
        std::lock_guard<std::mutex> g(openMutex());
        auto it = openDatabases().find(d->path);
        if (it != openDatabases().end() && it->expired()) openDatabases().erase(it);
    }
}

void Database::analyze()
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    // Without statistics SQLite guesses every index alike and may scan the invoices of a company
    // through the wrong one; the limit keeps the sample, and the time, bounded on a large file.
    sqlite3_exec(d->db, "PRAGMA analysis_limit=1000; ANALYZE;", nullptr, nullptr, nullptr);
    d->floorStatistics();
}

void Database::optimize()
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    d->optimizeStatistics();
}

// The statistics of a file analysed while it was small say its tables hold a few rows, and SQLite
// then scans such a table once per row of the table it is joined to: harmless while it is small,
// quadratic once it has grown. No table is taken for smaller than a plant's: an index search of a
// table that really is small costs no more than its scan.
void Database::Impl::floorStatistics()
{
    static const QByteArray kFloor = QStringLiteral(
        "UPDATE sqlite_stat1 SET stat = '%1' || substr(stat, instr(stat, ' '))"
        " WHERE idx IS NOT NULL AND instr(stat, ' ') > 0 AND CAST(stat AS INTEGER) < %1").arg(kStatisticsFloor).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'", -1, &st, nullptr) != SQLITE_OK) return;
    const bool hasStats = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!hasStats || sqlite3_exec(db, kFloor.constData(), nullptr, nullptr, nullptr) != SQLITE_OK || sqlite3_changes(db) == 0) return;
    // The planner reads the statistics when the schema is loaded: load them again.
    sqlite3_exec(db, "ANALYZE sqlite_schema", nullptr, nullptr, nullptr);
}

// What SQLite advises for a long-lived connection: ANALYZE, on a bounded sample, of the tables whose
// rows have grown well past what their statistics say since the planner last read them.
void Database::Impl::optimizeStatistics()
{
    // Statistics written inside another session's open transaction would go with its rollback.
    if (!sqlite3_get_autocommit(db)) return;
    lastOptimize = std::chrono::steady_clock::now();
    sqlite3_exec(db, "PRAGMA analysis_limit=400; PRAGMA optimize;", nullptr, nullptr, nullptr);
    floorStatistics();
}

// After a commit: the tables a bulk load filled are analysed at once (the planner may never have
// read their statistics, so PRAGMA optimize would pass them over), and a long session checks the
// others every hour.
void Database::Impl::statisticsAfterCommit(const QStringList& bulkTables)
{
    if (!sqlite3_get_autocommit(db)) return;
    if (!bulkTables.isEmpty()) {
        QString sql = QStringLiteral("PRAGMA analysis_limit=400;");
        for (const QString& t : bulkTables) sql += QStringLiteral(" ANALYZE %1;").arg(quoteId(t));
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        floorStatistics();
    }
    if (std::chrono::steady_clock::now() - lastOptimize >= std::chrono::hours(1)) optimizeStatistics();
}

std::shared_ptr<Database> Database::open(const QString& path) { return openWith(path, nullptr); }

std::shared_ptr<Database> Database::openImage(const QByteArray& image) { return openWith(QStringLiteral(":memory:"), &image); }

QByteArray Database::image()
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    for (const Session::Impl* s : d->sessions)
        if (!s->undo.empty() || !sqlite3_get_autocommit(d->db))
            raiseOra(1453, QStringLiteral("an image of the database is taken outside any open transaction"));
    // In memory a drawn value lives only in the catalogue; the copy reads its sequences from the table.
    for (auto it = d->sequences.cbegin(); it != d->sequences.cend(); ++it) d->writeSequence(it.key(), it.value());
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(d->db, "main", &size, 0);
    if (!bytes) raiseOra(4030, QStringLiteral("out of memory taking an image of the database"));
    QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
    sqlite3_free(bytes);
    return out;
}

std::shared_ptr<Database> Database::openWith(const QString& path, const QByteArray* image)
{
    const bool memory = path == QLatin1String(":memory:") || path.isEmpty();
    QString key = memory ? QStringLiteral(":memory:") : QFileInfo(path).absoluteFilePath();
    if (!memory) {
        // One name per file, so that a second spelling of the path finds the same database.
        const QFileInfo info(key);
        const QString canonical = info.exists() ? info.canonicalFilePath() : QFileInfo(info.absolutePath()).canonicalFilePath();
        if (!canonical.isEmpty()) key = info.exists() ? canonical : canonical + QLatin1Char('/') + info.fileName();
    }
    std::unique_lock<std::mutex> g(openMutex());
    if (!memory) {
        auto existing = openDatabases().value(key).lock();
        if (existing && existing->d->ownerPid == ::getpid()) return existing;
    }
    std::shared_ptr<Database> db(new Database());
    Impl& d = *db->d;
    d.path = key;
    d.ownerPid = ::getpid();
    if (!memory) d.ownership = dbfile::Ownership::take(key);
    const bool created = d.ownership && d.ownership->created();
    try {
        const int rc = sqlite3_open_v2(key.toUtf8().constData(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = d.db ? QString::fromUtf8(sqlite3_errmsg(d.db)) : QStringLiteral("out of memory");
            if (memory) raiseOra(12154, QStringLiteral("TNS:could not resolve the connect identifier specified (%1: %2)").arg(path, msg));
            dbfile::raiseFault(key, msg);
        }
        sqlite3_extended_result_codes(d.db, 1);
        if (image) {
            auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(image->size())));
            if (!bytes) raiseOra(4030, QStringLiteral("out of memory copying an image of a database"));
            std::memcpy(bytes, image->constData(), size_t(image->size()));
            const int drc = sqlite3_deserialize(d.db, "main", bytes, image->size(), image->size(),
                                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
            if (drc != SQLITE_OK) raiseOra(1157, QStringLiteral("the image of a database cannot be read (%1)").arg(QString::fromUtf8(sqlite3_errstr(drc))));
        }
        if (!memory) {
            // The file's first page is read here: a file that is no database stops the open now.
            char* err = nullptr;
            // A commit that returned is on the disk, power cut or not: what the clerk was told
            // is saved stays saved.
            const int wal = sqlite3_exec(d.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &err);
            const QString msg = err ? QString::fromUtf8(err) : QString();
            sqlite3_free(err);
            if (wal == SQLITE_NOTADB) dbfile::raiseFault(key, QStringLiteral("it is not a database"));
            if (wal == SQLITE_CORRUPT) dbfile::raiseFault(key, QStringLiteral("it is damaged (%1)").arg(msg));
            if (wal != SQLITE_OK) dbfile::raiseFault(key, msg);
            if (sqlite3_db_readonly(d.db, "main") == 1) dbfile::raiseFault(key, QStringLiteral("it is read-only for this user"));
            sqlite3_busy_timeout(d.db, 5000);
            // Damaged pages would show as missing tables or wrong rows later: refuse the file now.
            if (!created) {
                sqlite3_stmt* check = nullptr;
                QString verdict;
                int rc = sqlite3_prepare_v2(d.db, "PRAGMA quick_check(1)", -1, &check, nullptr);
                if (rc == SQLITE_OK) rc = sqlite3_step(check);
                if (rc == SQLITE_ROW) verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
                else verdict = QString::fromUtf8(sqlite3_errmsg(d.db));
                sqlite3_finalize(check);
                if (verdict != QLatin1String("ok")) dbfile::raiseFault(key, QStringLiteral("it is damaged (%1)").arg(verdict));
            }
        }
        // Oracle compares text exactly; SQLite's LIKE ignores case unless told otherwise.
        sqlite3_exec(d.db, "PRAGMA case_sensitive_like=ON;", nullptr, nullptr, nullptr);
        // The temporary schema (temporary tables' rows) stays in memory, never in a file.
        sqlite3_exec(d.db, "PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr);
        sqlite3_preupdate_hook(d.db, preupdateHook, &d);
        const int fl = SQLITE_UTF8;
        sqlite3_create_function(d.db, "KRV_SYSDATE", 0, fl, &d, fnSysdate, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_USER", 0, fl, &d, fnUser, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_UID", 0, fl, &d, fnUid, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_SID", 0, fl, &d, fnSid, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_TIMEZONE", 0, fl, &d, fnTimezone, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_NEXTVAL", 1, fl, &d, fnNextval, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_CURRVAL", 1, fl, &d, fnCurrval, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_CALL", -1, fl, &d, fnCall, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_XPATH", -1, fl | SQLITE_DETERMINISTIC, &d, fnXpath, nullptr, nullptr);
        // One connection serves every session: the functions read the NLS settings of the session
        // whose statement runs, copied in when it starts.
        registerOracleFunctions(d.db, &d.activeNls);
        d.persistUndo = !memory;
        d.bootstrap();
        if (!memory && !created) {
            sqlite3_stmt* st = nullptr;
            bool hasStats = false;
            if (sqlite3_prepare_v2(d.db, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'", -1, &st, nullptr) == SQLITE_OK)
                hasStats = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            if (!hasStats) db->analyze();
            else d.floorStatistics();
        }
    } catch (...) {
        // A file made by this failed open is not left behind.
        if (d.db) sqlite3_close_v2(d.db);
        d.db = nullptr;
        d.ownership.reset();
        if (created) {
            QFile::remove(key);
            QFile::remove(key + QStringLiteral("-wal"));
            QFile::remove(key + QStringLiteral("-shm"));
        }
        throw;
    }
    d.runner = runPlsqlBlock;
    if (!memory) {
        openDatabases().insert(key, db);
        d.registered = true;
    }
    return db;
}

std::unique_ptr<Session> Database::openSession(const QString& user)
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    std::unique_ptr<Session> s(new Session(shared_from_this(), user));
    return s;
}

Registry& Database::registry() { return d->reg; }
void Database::setBlockRunner(BlockRunner runner) { d->runner = std::move(runner); }
const BlockRunner& Database::blockRunner() const { return d->runner; }
void Database::setLockTimeoutMs(int ms) { d->lockTimeoutMs = ms; }
QString Database::path() const { return d->path; }
sqlite3* Database::handle() const { return d->db; }

void Database::addDatabaseLink(const QString& name, const QString& path)
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    const QString link = name.toUpper();
    if (path.isEmpty()) {
        d->links.insert(link, QStringLiteral("main"));
    } else {
        const QString alias = QStringLiteral("LINK_") + link;
        d->exec(QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(QString(path).replace(QLatin1Char('\''), QLatin1String("''")), quoteId(alias)));
        d->links.insert(link, alias);
        d->loadCatalog(alias);
    }
    d->exec(QStringLiteral("DELETE FROM \"SYS.ALL_DB_LINKS\" WHERE \"DB_LINK\" = '%1'; INSERT INTO \"SYS.ALL_DB_LINKS\" VALUES ('PUBLIC', '%1', NULL, '%2');")
                .arg(QString(link).replace(QLatin1Char('\''), QLatin1String("''")), QString(path).replace(QLatin1Char('\''), QLatin1String("''"))));
    ++d->catalogVersion;
}

// ------------------------------------------------------------------ Session

Session::Session(std::shared_ptr<Database> db, const QString& user) : d(std::make_unique<Impl>())
{
    d->db = std::move(db);
    d->owner = this;
    Database::Impl& di = d->db->impl();
    d->id = di.nextSessionId++;
    d->user = user.toUpper();
    d->uid = d->id;
    di.sessions.push_back(d.get());
}

Session::~Session()
{
    Database::Impl& di = d->db->impl();
    std::lock_guard<std::recursive_mutex> g(di.mutex);
    // An open transaction ends with the session, rolled back as Oracle does on a lost session.
    if (inTransaction()) {
        // A destructor cannot raise: a rollback that cannot be done exactly leaves the rows and
        // their undo entries as they are (locked, and undone by the file's next owner).
        try {
            di.endTransaction(*d, false);
        } catch (const OracleError&) {
            if (di.persistUndo && d->undo.size() > d->savedUndo) di.saveUndo(*d, d->savedUndo);
            di.orphanedHolds = di.orphanedHolds || !d->rowTables.empty() || !d->ownedKeys.empty();
        }
    }
    const bool was = di.capture;
    di.capture = false;
    for (const auto& t : di.tables) {
        if (t->kind != TableMeta::Kind::TemporaryTable || t->dbAlias != QLatin1String("main")) continue;
        sqlite3_exec(di.db, QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(quoteId(t->sqliteName), quoteId(sessionColumnName())).arg(d->id).toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    di.capture = was;
    d->translations.clear();
    if (di.current == d.get()) di.current = nullptr;
    di.sessions.erase(std::remove(di.sessions.begin(), di.sessions.end(), d.get()), di.sessions.end());
}

std::unique_ptr<Statement> Session::prepare(const QString& sql)
{
    return std::unique_ptr<Statement>(new Statement(*this, sql));
}

int Session::execute(const QString& sql, const std::vector<std::pair<QString, Variant>>& binds)
{
    auto st = prepare(sql);
    for (const auto& [n, v] : binds) st->bind(n, v);
    st->execute();
    return st->rowsAffected();
}

int Session::executeScript(const QString& script)
{
    const auto toks = sql::tokenize(script);
    int count = 0;
    size_t i = 0;
    auto lineStart = [&](int pos) { return script.lastIndexOf(QLatin1Char('\n'), pos - 1) + 1; };
    auto aloneOnLine = [&](const sql::Token& t) {
        const int b = lineStart(t.pos);
        int e = script.indexOf(QLatin1Char('\n'), t.end);
        if (e < 0) e = script.size();
        return script.mid(b, t.pos - b).trimmed().isEmpty() && script.mid(t.end, e - t.end).trimmed().isEmpty();
    };
    while (i < toks.size() && toks[i].t != sql::Token::T::End) {
        const size_t start = i;
        const bool block = toks[i].t == sql::Token::T::Ident && (toks[i].text == QLatin1String("BEGIN") || toks[i].text == QLatin1String("DECLARE"));
        size_t end = i;
        for (; end < toks.size() && toks[end].t != sql::Token::T::End; ++end) {
            const auto& t = toks[end];
            if (t.t != sql::Token::T::Symbol) continue;
            if (block ? (t.text == QLatin1String("/") && aloneOnLine(t)) : t.text == QLatin1String(";")) break;
        }
        const int from = toks[start].pos;
        const int to = end < toks.size() ? toks[end].pos : script.size();
        const QString text = script.mid(from, to - from).trimmed();
        if (!text.isEmpty() && text != QLatin1String("/")) {
            execute(text);
            ++count;
        }
        i = end + 1;
        // A '/' line after a plain statement repeats nothing here.
        if (!block && i < toks.size() && toks[i].t == sql::Token::T::Symbol && toks[i].text == QLatin1String("/") && aloneOnLine(toks[i])) ++i;
    }
    return count;
}

Variant Session::selectValue(const QString& sql, const std::vector<std::pair<QString, Variant>>& binds)
{
    auto st = prepare(sql);
    for (const auto& [n, v] : binds) st->bind(n, v);
    st->execute();
    if (!st->next()) return Variant();
    return st->value(0);
}

void Session::commit() { d->db->impl().endTransaction(*d, true); }
void Session::rollback() { d->db->impl().endTransaction(*d, false); }
bool Session::inTransaction() const { return d->dirty || !d->undo.empty() || !d->locks.isEmpty() || !d->lost.isEmpty(); }
NlsSettings& Session::nls() { return d->nls; }
const NlsSettings& Session::nls() const { return d->nls; }
QString Session::user() const { return d->user; }
void Session::setUser(const QString& user)
{
    d->user = user.toUpper();
    d->translations.clear();
}
int Session::uid() const { return d->uid; }
void Session::setUid(int uid) { d->uid = uid; }
void Session::setSysdate(std::optional<korvel::TDateTime> value) { d->sysdate = value; }
korvel::TDateTime Session::sysdate() const
{
    if (d->sysdate) return *d->sysdate;
    return korvel::ToDateTime(QDateTime::currentDateTime());
}
Variant Session::currentCompany() const { return d->company; }
void Session::setCurrentCompany(const Variant& company) { d->company = company; }
bool Session::replicationEnabled() const { return d->replication; }
void Session::setReplicationEnabled(bool on) { d->replication = on; }
Variant Session::packageValue(const QString& name) const { return d->packageValues.value(name.toUpper()); }
void Session::setPackageValue(const QString& name, const Variant& value) { d->packageValues.insert(name.toUpper(), value); }
int Session::id() const { return d->id; }
Database& Session::database() const { return *d->db; }

// ------------------------------------------------------------------ Statement

struct Statement::Impl {
    Session* session = nullptr;
    QString sql;
    std::shared_ptr<Translation> tr;
    std::shared_ptr<Session::Impl::Cached> entry;
    sqlite3_stmt* stmt = nullptr;
    // While a variant with folded conditions runs, stmt is its statement and mainStmt waits.
    sqlite3_stmt* mainStmt = nullptr;
    std::shared_ptr<Translation> variant;
    QString variantSig;
    std::vector<Variant> values;
    std::vector<Variant> row;          // the current row of a query
    std::vector<Held*> writeHeld;      // the tables a DML statement writes
    std::vector<Variant> bound;        // the values as SQLite gets them
    QStringList blockParams;
    bool executed = false;
    bool atEnd = true;
    int rows = 0;
    static const std::vector<ColumnInfo> noColumns;
    void restoreMain();
    void chooseVariant(Session::Impl& s, Database::Impl& di, const std::vector<Variant>& bound);
    // Runs the text without the columns' conversions when every checked bind surely fits.
    void choosePlain(Database::Impl& di, const std::vector<Variant>& bound);
};
const std::vector<ColumnInfo> Statement::Impl::noColumns;

namespace {

// Copies only what differs: each statement takes its session's settings up, and they seldom change.
void takeUp(QString& to, const QString& from)
{
    if (!to.isSharedWith(from)) to = from;
}
void takeUp(NlsSettings& to, const NlsSettings& from)
{
    to.decimalChar = from.decimalChar;
    to.groupChar = from.groupChar;
    takeUp(to.dateFormat, from.dateFormat);
    takeUp(to.language, from.language);
    takeUp(to.currency, from.currency);
    takeUp(to.isoCurrency, from.isoCurrency);
    takeUp(to.timeZone, from.timeZone);
}

struct CurrentSession {
    Database::Impl& d;
    Session::Impl* prev;
    QString prevSchema;
    CurrentSession(Database::Impl& db, Session::Impl* s) : d(db), prev(db.current), prevSchema(db.currentSchemaName)
    {
        d.current = s;
        takeUp(d.currentSchemaName, s->user);
        takeUp(d.activeNls, s->nls);
        d.nlsFrom = s;
    }
    ~CurrentSession()
    {
        d.current = prev;
        takeUp(d.currentSchemaName, prevSchema);
        if (prev) {
            takeUp(d.activeNls, prev->nls);
            d.nlsFrom = prev;
        }
    }
};

// A bind converts to the type of what it meets, by the session's NLS settings: text to a number
// or a date (ORA-01722 and the date errors when it is neither, never a comparison that lets every
// row through), and numbers and dates to text.
Variant convertBind(const Variant& v, ColumnType hint, const NlsSettings& nls)
{
    if (hint == ColumnType::Text && (v.IsNumeric() || v.type() == Variant::Type::Date)) {
        if (v.type() == Variant::Type::Date) return Variant(toCharDate(v.AsDateTime(), QString(), nls));
        if (v.type() == Variant::Type::Integer) return Variant(QString::number(v.AsInteger()));
        return Variant(toCharNumber(v.AsFloat(), QString(), nls));
    }
    // Clob: the operand of ||, where a number bind stays a number (its text is Oracle's) and a
    // date bind becomes its text.
    if (hint == ColumnType::Clob) return v.type() == Variant::Type::Date ? Variant(toCharDate(v.AsDateTime(), QString(), nls)) : v;
    if (v.type() != Variant::Type::String) return v;
    const QString s = v.AsString().trimmed();
    if (s.isEmpty()) return v;
    if (hint == ColumnType::Number) {
        const double d = toNumber(s, QString(), nls);
        const bool whole = !s.contains(nls.decimalChar) && !s.contains(QLatin1Char('e'), Qt::CaseInsensitive);
        if (whole && std::fabs(d) < 9.0e15) return Variant(qint64(d));
        return Variant(d);
    }
    if (hint == ColumnType::Date) return Variant::FromDate(toDate(s, QString(), nls));
    return v;
}

void bindValue(sqlite3_stmt* st, int i, const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Null: sqlite3_bind_null(st, i); break;
    case Variant::Type::Integer: sqlite3_bind_int64(st, i, v.AsInteger()); break;
    case Variant::Type::Boolean: sqlite3_bind_int(st, i, v.AsBoolean() ? 1 : 0); break;
    case Variant::Type::Double:
    case Variant::Type::Currency:
    case Variant::Type::Date: sqlite3_bind_double(st, i, v.AsFloat()); break;
    case Variant::Type::String: {
        const QString s = v.AsString();
        if (s.isEmpty()) { sqlite3_bind_null(st, i); break; }
        sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    case Variant::Type::Bytes: {
        const QByteArray b = v.AsBytes();
        if (b.isEmpty()) sqlite3_bind_null(st, i);
        else sqlite3_bind_blob(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
        break;
    }
    }
}

QStringList blockBindNames(const QString& text)
{
    QStringList names;
    for (const auto& t : sql::tokenize(text))
        if (t.t == sql::Token::T::Bind && !names.contains(t.text)) names << t.text;
    return names;
}

} // namespace

Statement::Statement(Session& session, const QString& sql) : d(std::make_unique<Impl>())
{
    d->session = &session;
    d->sql = sql;
    Session::Impl& s = session.impl();
    Database::Impl& di = s.db->impl();
    std::lock_guard<std::recursive_mutex> g(di.mutex);
    auto cached = s.translations.find(sql);
    if (cached != s.translations.end() && (*cached)->tr->catalogVersion == di.catalogVersion) {
        d->entry = *cached;
        d->tr = d->entry->tr;
    } else {
        // Sessions of one user share translations: a second connection does not parse again.
        const QString sharedKey = s.user + QLatin1Char('\x1f') + sql;
        auto shared = di.translations.find(sharedKey);
        if (shared != di.translations.end() && (*shared)->catalogVersion == di.catalogVersion) {
            d->tr = *shared;
        } else {
        CurrentSession cs(di, &s);
        if (sql::isPlsqlBlock(sql)) {
            d->tr = std::make_shared<Translation>();
            d->tr->kind = Translation::Kind::Block;
            d->tr->params = blockBindNames(sql);
            d->tr->paramHints.assign(d->tr->params.size(), ColumnType::Unknown);
        } else {
            d->tr = translate(sql, sql::parseStatement(sql), di);
            if (d->tr->kind == Translation::Kind::Query && d->tr->ast) d->tr->foldable = foldablePredicates(*d->tr->ast);
        }
        d->tr->catalogVersion = di.catalogVersion;
        if (di.translations.size() > 5000) di.translations.clear();
        di.translations.insert(sharedKey, d->tr);
        }
        if (s.translations.size() > 2000) s.translations.clear();
        d->entry = std::make_shared<Session::Impl::Cached>();
        d->entry->tr = d->tr;
        s.translations.insert(sql, d->entry);
    }
    d->values.assign(d->tr->params.size(), Variant());
    di.registerPipelined();
    if (d->tr->kind == Translation::Kind::Query || d->tr->kind == Translation::Kind::Dml) {
        if (!d->entry->idle.empty()) {
            d->stmt = d->entry->idle.back();
            d->entry->idle.pop_back();
        } else {
            const QByteArray u = d->tr->sql.toUtf8();
            const int rc = sqlite3_prepare_v3(di.db, u.constData(), u.size(), SQLITE_PREPARE_PERSISTENT, &d->stmt, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(d->stmt);
                d->stmt = nullptr;
                di.raiseSqlite(rc, d->tr->sql, d->sql);
            }
        }
    }
}

// Gives a variant's statement back to its pool and takes up the statement of the text as written.
void Statement::Impl::restoreMain()
{
    if (!variant) return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto& pool = entry->variantIdle[variantSig];
    if (pool.size() < 4) pool.push_back(stmt);
    else sqlite3_finalize(stmt);
    stmt = mainStmt;
    mainStmt = nullptr;
    variant.reset();
    variantSig.clear();
}

namespace {
constexpr double kFitPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// True when the value, bound as bindValue binds it, is what the column's conversion
// (ORA_FIT_NUMBER, ORA_FIT_TEXT) would give back unchanged; false when it must run.
bool fitsAsBound(const Variant& v, const Translation::BindFit& f)
{
    if (f.type == ColumnType::Text) return v.type() != Variant::Type::String || v.AsString().size() <= f.size;
    const int whole = f.precision - f.scale;
    if (f.scale < 0 || f.scale > 15 || whole < 0 || whole > 18) return false;
    switch (v.type()) {
    case Variant::Type::Null:
        return true;
    case Variant::Type::Integer:
    case Variant::Type::Boolean: {
        const qint64 i = v.type() == Variant::Type::Integer ? v.AsInteger() : (v.AsBoolean() ? 1 : 0);
        return whole == 18 || (i < qint64(kFitPow10[whole]) && i > -qint64(kFitPow10[whole]));
    }
    case Variant::Type::Double:
    case Variant::Type::Currency: {
        const double x = v.AsFloat();
        const double scaled = std::nearbyint(x * kFitPow10[f.scale]);
        return std::fabs(scaled) < 1e15 && scaled / kFitPow10[f.scale] == x && std::fabs(x) < kFitPow10[whole];
    }
    default:
        return false;
    }
}
} // namespace

void Statement::Impl::choosePlain(Database::Impl& di, const std::vector<Variant>& bound)
{
    bool plain = true;
    for (const auto& f : tr->bindFits) {
        if (!fitsAsBound(bound[size_t(f.param)], f)) {
            plain = false;
            break;
        }
    }
    static const QString sig = QStringLiteral("\x01plain");
    if (!plain) return restoreMain();
    if (variant) return;
    auto& vt = tr->variants[sig];
    if (!vt) {
        vt = std::make_shared<Translation>(*tr);
        vt->sql = tr->plainSql;
        vt->bindFits.clear();
        vt->plainSql.clear();
        vt->variants.clear();
    }
    sqlite3_stmt* st = nullptr;
    auto& pool = entry->variantIdle[sig];
    if (!pool.empty()) {
        st = pool.back();
        pool.pop_back();
    } else {
        const QByteArray u = vt->sql.toUtf8();
        if (sqlite3_prepare_v3(di.db, u.constData(), u.size(), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return;
        }
    }
    mainStmt = stmt;
    stmt = st;
    variant = vt;
    variantSig = sig;
}

// Runs the query with its bind-only conditions folded for these values, when any is known.
void Statement::Impl::chooseVariant(Session::Impl& s, Database::Impl& di, const std::vector<Variant>& bound)
{
    QString sig;
    QHash<const sql::Expr*, bool> known;
    for (const sql::Expr* p : tr->foldable) {
        const int v = foldedValue(*p, tr->params, bound);
        sig += v < 0 ? QLatin1Char('?') : QLatin1Char(char('0' + v));
        if (v >= 0) known.insert(p, v == 1);
    }
    if (variant && variantSig == sig) return;
    restoreMain();
    if (known.isEmpty()) return;
    auto& vt = tr->variants[sig];
    if (!vt) {
        try {
            CurrentSession cs(di, &s);
            vt = translate(sql, foldStatement(*tr->ast, known), di);
        } catch (const std::exception&) {
            // The text as written still runs; only its plan is not helped.
            tr->variants.erase(sig);
            return;
        }
        vt->catalogVersion = tr->catalogVersion;
    }
    std::shared_ptr<Translation> chosen = vt;
    sqlite3_stmt* st = nullptr;
    auto& pool = entry->variantIdle[sig];
    if (!pool.empty()) {
        st = pool.back();
        pool.pop_back();
    } else {
        const QByteArray u = chosen->sql.toUtf8();
        if (sqlite3_prepare_v3(di.db, u.constData(), u.size(), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return;
        }
    }
    mainStmt = stmt;
    stmt = st;
    variant = chosen;
    variantSig = sig;
}

Statement::~Statement()
{
    if (!d->stmt) return;
    Session::Impl& s = d->session->impl();
    std::lock_guard<std::recursive_mutex> g(s.db->impl().mutex);
    d->restoreMain();
    sqlite3_reset(d->stmt);
    try {
        s.db->impl().flushDrawnSequences();
    } catch (const OracleError&) {
        // The value stays stored in the open group, made durable by the next COMMIT.
    }
    sqlite3_clear_bindings(d->stmt);
    if (d->entry->idle.size() < 4) d->entry->idle.push_back(d->stmt);
    else sqlite3_finalize(d->stmt);
    d->entry.reset();
}

const QStringList& Statement::parameterNames() const { return d->tr->params; }

void Statement::bind(const QString& name, const Variant& value)
{
    const QStringView n = name.startsWith(QLatin1Char(':')) ? QStringView(name).mid(1) : QStringView(name);
    const QStringList& params = d->tr->params;
    for (int k = 0; k < params.size(); ++k) {
        if (params[k] == n) {
            d->values[k] = value;
            return;
        }
    }
    const int i = params.indexOf(n.toString().toUpper());
    if (i < 0) {
        const int exact = d->tr->params.indexOf(n.toString());
        if (exact < 0) raiseOra(1006, QStringLiteral("bind variable does not exist: %1").arg(name));
        bind(exact, value);
        return;
    }
    bind(i, value);
}

void Statement::bind(int index, const Variant& value)
{
    if (index < 0 || index >= int(d->values.size())) raiseOra(1006, QStringLiteral("bind variable does not exist"));
    d->values[index] = value;
}

void Statement::clearBindings()
{
    for (auto& v : d->values) v = Variant();
}

Variant Statement::parameterValue(const QString& name) const
{
    QString n = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    const int i = d->tr->params.indexOf(n.toUpper());
    return i < 0 ? Variant() : d->values[i];
}

void Statement::execute()
{
    Session::Impl& s = d->session->impl();
    Database::Impl& di = s.db->impl();
    const Translation& tr = *d->tr;
    d->rows = 0;
    d->atEnd = true;
    switch (tr.kind) {
    case Translation::Kind::Commit:
        d->session->commit();
        return;
    case Translation::Kind::Rollback:
        d->session->rollback();
        return;
    case Translation::Kind::Savepoint: {
        std::lock_guard<std::recursive_mutex> g(di.mutex);
        // A name used again moves the savepoint, as on Oracle.
        auto& sp = s.savepoints;
        sp.erase(std::remove_if(sp.begin(), sp.end(), [&](const auto& p) { return p.first == tr.savepoint; }), sp.end());
        sp.emplace_back(tr.savepoint, s.undo.size());
        return;
    }
    case Translation::Kind::RollbackTo: {
        std::lock_guard<std::recursive_mutex> g(di.mutex);
        if (!s.lost.isEmpty()) raiseOra(2091, s.lost);
        auto it = std::find_if(s.savepoints.begin(), s.savepoints.end(), [&](const auto& p) { return p.first == tr.savepoint; });
        if (it == s.savepoints.end())
            raiseOra(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(tr.savepoint));
        const size_t mark = it->second;
        di.rollbackTo(s, mark);
        // The savepoint itself stays, so the same ROLLBACK TO can run again.
        s.savepoints.erase(it + 1, s.savepoints.end());
        return;
    }
    case Translation::Kind::SetRole:
        // The embedded engine has no database roles: what a user may do is kept in the
        // database side's own tables, so enabling the application role changes nothing.
        return;
    case Translation::Kind::Lock:
        if (!s.lost.isEmpty()) raiseOra(2091, s.lost);
        di.acquireLocks(s, tr.writeTables, tr.ast->lockWaitSeconds);
        s.dirty = true;
        return;
    case Translation::Kind::Ddl: {
        // DDL commits the session's transaction first, as on Oracle.
        d->session->commit();
        std::lock_guard<std::recursive_mutex> g(di.mutex);
        CurrentSession cs(di, &s);
        di.runDdl(s, *tr.ast, d->sql);
        return;
    }
    case Translation::Kind::Block: {
        if (!di.runner) raiseOra(6550, QStringLiteral("PL/SQL blocks are not available in this engine: \"%1\"").arg(d->sql.simplified()));
        std::vector<std::pair<QString, Variant>> binds;
        for (int i = 0; i < tr.params.size(); ++i) binds.emplace_back(tr.params[i], d->values[i]);
        // A block is atomic: one that ends with an unhandled exception leaves nothing it changed
        // (since its last COMMIT), and the work done before it stays pending.
        const size_t mark = s.undo.size();
        const quint64 transaction = s.transactionNo;
        try {
            di.runner(*d->session, d->sql, binds);
        } catch (...) {
            di.rollbackTo(s, s.transactionNo == transaction ? mark : 0);
            throw;
        }
        for (int i = 0; i < tr.params.size() && i < int(binds.size()); ++i) d->values[i] = binds[i].second;
        return;
    }
    case Translation::Kind::Query:
    case Translation::Kind::Dml:
        break;
    }
    if (tr.kind == Translation::Kind::Dml && !s.lost.isEmpty()) raiseOra(2091, s.lost);
    if (tr.kind == Translation::Kind::Dml) {
        // DML waits for another session's table lock, as Oracle's row locks would make it wait.
        bool locked;
        {
            std::lock_guard<std::mutex> lg(di.lockMutex);
            locked = !di.lockOwner.isEmpty();
        }
        if (locked) {
            std::unique_lock<std::mutex> lg(di.lockMutex);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(di.lockTimeoutMs);
            for (const auto& t : tr.writeTables) {
                for (;;) {
                    auto it = di.lockOwner.find(t);
                    if (it == di.lockOwner.end() || *it == s.id) break;
                    if (di.lockCv.wait_until(lg, deadline) == std::cv_status::timeout) {
                        it = di.lockOwner.find(t);
                        if (it == di.lockOwner.end() || *it == s.id) break;
                        raiseOra(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
                    }
                }
            }
        }
    }
    std::lock_guard<std::recursive_mutex> g(di.mutex);
    std::vector<Variant>& bound = d->bound;
    bound.resize(tr.params.size());
    for (int i = 0; i < tr.params.size(); ++i)
        bound[i] = tr.paramHints[i] == ColumnType::Unknown ? d->values[i] : convertBind(d->values[i], tr.paramHints[i], s.nls);
    if (!tr.foldable.empty()) d->chooseVariant(s, di, bound);
    else if (!tr.bindFits.empty()) d->choosePlain(di, bound);
    sqlite3_reset(d->stmt);
    if (d->variant && !tr.bindFits.empty()) {
        for (int i = 0; i < tr.params.size(); ++i) bindValue(d->stmt, i + 1, bound[i]);
    } else if (d->variant) {
        // The variant binds the values by name: folded conditions took some binds away.
        for (int j = 0; j < d->variant->params.size(); ++j)
            bindValue(d->stmt, j + 1, bound[tr.params.indexOf(d->variant->params[j])]);
    } else {
        for (int i = 0; i < tr.params.size(); ++i) bindValue(d->stmt, i + 1, bound[i]);
    }
    d->executed = true;
    if (tr.kind == Translation::Kind::Query) {
        di.activeNls = s.nls;
        di.nlsFrom = &s;
        d->atEnd = false;
        return;
    }
    CurrentSession cs(di, &s);
    const size_t mark = s.undo.size();
    if (d->writeHeld.empty())
        for (const auto& t : tr.writeTables) d->writeHeld.push_back(&di.heldFor(QStringLiteral("main:") + t));
    for (size_t i = 0; i < d->writeHeld.size(); ++i)
        if (!d->writeHeld[i]->uniqueKnown) di.loadUniqueKeys(tr.writeTables[int(i)]);
    // A statement run from inside another (a registered function doing DML) keeps the outer one's
    // row claims apart from its own.
    struct OuterClaims {
        Database::Impl& d;
        std::deque<std::pair<Held*, qint64>> claimed;
        std::vector<std::pair<Held*, KeyValue>> claimedKeys;
        std::vector<std::pair<Held*, size_t>> reused;
        bool conflict;
        explicit OuterClaims(Database::Impl& db)
            : d(db), claimed(std::move(db.claimed)), claimedKeys(std::move(db.claimedKeys)), reused(std::move(db.reusedRowids)), conflict(db.rowConflict)
        {
            d.claimed.clear();
            d.claimedKeys.clear();
            d.reusedRowids.clear();
            d.rowConflict = false;
        }
        ~OuterClaims()
        {
            d.claimed = std::move(claimed);
            d.claimedKeys = std::move(claimedKeys);
            d.reusedRowids = std::move(reused);
            d.rowConflict = conflict;
        }
    };
    // Only a statement run inside another finds claims there; the others keep the lists' room.
    std::optional<OuterClaims> outer;
    if (!di.claimed.empty() || !di.claimedKeys.empty() || !di.reusedRowids.empty() || di.rowConflict) outer.emplace(di);
    // SQLite makes the statement atomic by itself; on a file it joins the open group.
    di.openGroup();
    if (di.persistUndo) di.groupSessions.insert(s.id);
    int rc;
    {
        struct Writing { int& n; explicit Writing(int& w) : n(++w) {} ~Writing() { --n; } } writing(di.writing);
        rc = sqlite3_step(d->stmt);
    }
    const int changes = sqlite3_changes(di.db);
    // Entries past the mark were never written: the group is not made durable while a statement writes.
    auto dropEntries = [&] {
        s.undo.truncate(mark);
    };
    auto releaseClaimed = [&] {
        for (const auto& [h, rowid] : di.claimed) h->rows.release(rowid);
        di.claimed.clear();
        for (const auto& [h, value] : di.claimedKeys) h->keys.remove(value);
        di.claimedKeys.clear();
        di.reusedRowids.clear();
    };
    // The statement's changes stay (its undo could not run): so do the claims that cover them.
    auto keepClaimed = [&] {
        Held* last = nullptr;
        for (const auto& [h, rowid] : di.claimed) {
            if (h == last) continue;
            last = h;
            if (std::find(s.rowTables.begin(), s.rowTables.end(), h) == s.rowTables.end()) s.rowTables.push_back(h);
        }
        di.claimed.clear();
        s.ownedKeys.insert(s.ownedKeys.end(), di.claimedKeys.begin(), di.claimedKeys.end());
        di.claimedKeys.clear();
    };
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // SQLite undid the failed statement itself; its rows leave the undo log too.
        dropEntries();
        releaseClaimed();
        sqlite3_reset(d->stmt);
        const int ext = sqlite3_extended_errcode(di.db);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(di.db));
        di.saveSequences();
        di.raiseSqlite(rc, ext, msg, tr.sql, d->sql);
    }
    if (di.rowConflict) {
        // A row another session's open transaction holds: the statement is undone, as Oracle's
        // NOWAIT would refuse it, rather than overwrite a change that may still be rolled back.
        sqlite3_reset(d->stmt);
        try {
            di.applyUndo(s.undo, mark);
        } catch (...) {
            keepClaimed();
            di.reusedRowids.clear();
            throw;
        }
        releaseClaimed();
        di.saveSequences();
        raiseOra(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    }
    if (!di.reusedRowids.empty()) {
        try {
            di.moveReusedRowids(s);
        } catch (...) {
            sqlite3_reset(d->stmt);
            keepClaimed();
            throw;
        }
    }
    keepClaimed();
    d->rows = changes;
    s.dirty = true;
    sqlite3_reset(d->stmt);
    di.flushDrawnSequences();
    if (di.reg.hasTriggers()) fireTriggers(s, di, mark);
}

// The row triggers of the tables the statement changed, row by row in the order of the changes.
// Their own statements come after the statement's in the undo log, so a failure undoes both.
void Statement::fireTriggers(Session::Impl& s, Database::Impl& di, size_t mark)
{
    struct Firing {
        const SqlTrigger* trigger;
        TriggerEvent event;
        QString rowid;
    };
    std::vector<Firing> firings;
    QSet<QString> seen;
    for (size_t i = mark; i < s.undo.size(); ++i) {
        const UndoEntry& e = s.undo[i];
        if (!e.held || e.held->db != QLatin1String("main")) continue;
        const QString& table = e.held->table;
        const auto triggers = di.reg.triggersOn(table.toUpper());
        if (triggers.empty()) continue;
        const TriggerEvent ev = e.op == SQLITE_INSERT ? TriggerEvent::Insert : e.op == SQLITE_DELETE ? TriggerEvent::Delete : TriggerEvent::Update;
        const QString rowid = QString::number(e.op == SQLITE_DELETE ? e.oldKey : e.newKey);
        // A row changed twice by the statement fires once, for its first change.
        const QString key = table + QLatin1Char(':') + rowid;
        if (seen.contains(key)) continue;
        seen.insert(key);
        for (const SqlTrigger* t : triggers) firings.push_back({t, ev, rowid});
    }
    if (firings.empty()) return;
    const quint64 transaction = s.transactionNo;
    try {
        for (const Firing& x : firings) (*x.trigger)(*d->session, x.event, x.rowid);
    } catch (...) {
        di.rollbackTo(s, s.transactionNo == transaction ? mark : 0);
        d->rows = 0;
        throw;
    }
}

namespace {
Variant columnValue(sqlite3_stmt* st, int i, ColumnType t, const NlsSettings& nls);
}

bool Statement::next()
{
    if (d->atEnd || !d->stmt || d->tr->kind != Translation::Kind::Query) return false;
    Session::Impl& s = d->session->impl();
    Database::Impl& di = s.db->impl();
    std::lock_guard<std::recursive_mutex> g(di.mutex);
    // Rows are fetched under the session whose statement it is; the NLS settings were taken at
    // execute and are taken again only when another session stepped in between.
    Session::Impl* prev = di.current;
    di.current = &s;
    if (di.nlsFrom != &s) {
        di.activeNls = s.nls;
        di.nlsFrom = &s;
    }
    const int rc = sqlite3_step(d->stmt);
    di.current = prev;
    if (rc == SQLITE_ROW) {
        // The row is read here, under the connection's lock, so values can be taken from any thread.
        const auto& cols = d->tr->columns;
        d->row.resize(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) d->row[i] = columnValue(d->stmt, int(i), cols[i].type, s.nls);
        return true;
    }
    d->atEnd = true;
    if (rc != SQLITE_DONE) {
        sqlite3_reset(d->stmt);
        try {
            di.flushDrawnSequences();
        } catch (const OracleError&) {
            // The statement's own error is the one to report.
        }
        di.raiseSqlite(rc, d->tr->sql, d->sql);
    }
    sqlite3_reset(d->stmt);
    di.flushDrawnSequences();
    return false;
}

bool Statement::isQuery() const { return d->tr->kind == Translation::Kind::Query; }
int Statement::columnCount() const { return int(d->tr->columns.size()); }
const ColumnInfo& Statement::column(int i) const { return d->tr->columns.at(i); }
const std::vector<ColumnInfo>& Statement::columns() const { return d->tr->columns; }

int Statement::columnIndex(const QString& name) const
{
    const auto& cols = d->tr->columns;
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const Variant& Statement::value(int i) const
{
    static const Variant null;
    if (d->atEnd || i < 0 || i >= int(d->row.size())) return null;
    return d->row[i];
}

namespace {

// One column of the current row as the declared type wants it.
Variant columnValue(sqlite3_stmt* st, int i, ColumnType t, const NlsSettings& nls)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return Variant();
    case SQLITE_INTEGER:
        if (t == ColumnType::Date) return Variant::FromDate(double(sqlite3_column_int64(st, i)));
        return Variant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        if (t == ColumnType::Date) return Variant::FromDate(sqlite3_column_double(st, i));
        return Variant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        const QString s = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(st, i)), sqlite3_column_bytes16(st, i) / 2);
        if (s.isEmpty()) return Variant();
        if (t == ColumnType::Date) {
            try {
                return convertBind(Variant(s), ColumnType::Date, nls);
            } catch (const OracleError&) {
                // Text kept in a date's place is shown as it is.
            }
        }
        return Variant(s);
    }
    case SQLITE_BLOB:
        return Variant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    }
    return Variant();
}

} // namespace

int Statement::rowsAffected() const { return d->rows; }
QString Statement::translatedSql() const { return d->tr->sql; }
QString Statement::executedSql() const { return d->variant ? d->variant->sql : d->tr->sql; }
const QString& Statement::sql() const { return d->sql; }

} // namespace oracle
