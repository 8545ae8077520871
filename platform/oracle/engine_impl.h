#pragma once
// What the engine's sources share: the rows' bookkeeping, the undo log, and the private parts
// of the database and of its sessions. Not for use outside platform/oracle.
#include "platform/oracle/engine.h"

#include "platform/oracle/database_file.h"
#include "platform/oracle/engine_internal.h"
#include "platform/oracle/plsql.h"
#include "platform/oracle/server_backend.h"
#include "platform/oracle/sql_dialect.h"
#include "platform/oracle/sql_parser.h"
#include "platform/oracle/xpath.h"

#include "platform/oracle/functions/oracle_functions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <atomic>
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
#include <unordered_map>
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using korvel::Variant;

namespace oracle {

// ------------------------------------------------------------------ internals

// The rows' bookkeeping the sessions and the database hold: named, since the sessions' and the
// database's own structures keep them as members.
namespace rows {

// Packs into a QByteArray or a std::string (short keys stay inside the string, with no allocation).
template <class Bytes>
void packValue(Bytes& out, sqlite3_value* v)
{
    // Each value goes in with one append of its type and its fixed part (a row's old values are
    // packed column by column for every change).
    char head[1 + sizeof(sqlite3_int64)];
    const int t = sqlite3_value_type(v);
    switch (t) {
    case SQLITE_INTEGER: {
        head[0] = char(1);
        const sqlite3_int64 i = sqlite3_value_int64(v);
        std::memcpy(head + 1, &i, sizeof i);
        out.append(head, sizeof head);
        break;
    }
    case SQLITE_FLOAT: {
        head[0] = char(2);
        const double d = sqlite3_value_double(v);
        std::memcpy(head + 1, &d, sizeof d);
        out.append(head, sizeof head);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        head[0] = char(t == SQLITE_TEXT ? 3 : 4);
        // A text's bytes as they are stored (the databases keep UTF-8): read as a blob, SQLite hands
        // them over in place instead of copying them to end them with a zero.
        const void* p = sqlite3_value_blob(v);
        const qint32 n = sqlite3_value_bytes(v);
        std::memcpy(head + 1, &n, sizeof n);
        out.append(head, 1 + sizeof n);
        if (n > 0) out.append(static_cast<const char*>(p), n);
        break;
    }
    default:
        out.push_back(char(0));
    }
}

// As packValue, into room already made for it (`type` is the value's sqlite3_value_type);
// returns where the next value goes.
inline char* packValueAt(char* p, sqlite3_value* v, int type)
{
    switch (type) {
    case SQLITE_INTEGER: {
        *p = char(1);
        const sqlite3_int64 i = sqlite3_value_int64(v);
        std::memcpy(p + 1, &i, sizeof i);
        return p + 1 + sizeof i;
    }
    case SQLITE_FLOAT: {
        *p = char(2);
        const double d = sqlite3_value_double(v);
        std::memcpy(p + 1, &d, sizeof d);
        return p + 1 + sizeof d;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        *p = char(type == SQLITE_TEXT ? 3 : 4);
        const void* bytes = sqlite3_value_blob(v);
        const qint32 n = sqlite3_value_bytes(v);
        std::memcpy(p + 1, &n, sizeof n);
        if (n > 0) std::memcpy(p + 1 + sizeof n, bytes, size_t(n));
        return p + 1 + sizeof n + size_t(n);
    }
    default:
        *p = char(0);
        return p + 1;
    }
}
// The most values a row's undo entry packs in place (more go through a string first).
constexpr int kKeptValuesInPlace = 16;

// A unique key's packed value (the key's number, then its columns' values).
struct KeyValue {
    std::string bytes;
    bool operator==(const KeyValue& o) const { return bytes == o.bytes; }
};
inline size_t qHash(const KeyValue& k, size_t seed = 0) { return qHashBits(k.bytes.data(), k.bytes.size(), seed); }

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
    // Adds the row; true when it was there already (one look into the table for both).
    bool testAndSet(qint64 rowid)
    {
        Slot& sl = add(rowid >> 6);
        const quint64 bit = quint64(1) << (rowid & 63);
        if (sl.bits & bit) return true;
        sl.bits |= bit;
        ++count_;
        return false;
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
    // The row's holder; a free row is given to `owner` (and 0 returned).
    int takeIfFree(qint64 rowid, int owner)
    {
        // Mostly one session holds rows of the table: its own set is looked into once.
        if (sets_.size() == 1 && sets_[0].first == owner) [[likely]] return sets_[0].second.testAndSet(rowid) ? owner : 0;
        return takeIfFreeAmongOthers(rowid, owner);
    }
    [[gnu::noinline]] int takeIfFreeAmongOthers(qint64 rowid, int owner)
    {
        RowSet* mine = nullptr;
        for (auto& [o, rows] : sets_) {
            if (rows.contains(rowid)) return o;
            if (o == owner) mine = &rows;
        }
        if (mine) mine->insert(rowid);
        else sets_.emplace_back(owner, RowSet()).second.insert(rowid);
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
    bool internal = false;                          // the engine's own KRV$ table, which the hook leaves alone
    RowOwners rows;
    QHash<KeyValue, int> keys;
    bool uniqueKnown = false;                       // read before a statement writes the table
    std::vector<std::vector<int>> unique;           // the column positions of its unique keys
};

// The columns an UPDATE's SQLite statement writes into its one table, as SQLite's authorizer names
// them while the statement is prepared: the undo of its rows keeps only their old values (the others
// stay as they are). Read under one catalogue version; positions as SQLite numbers the columns.
struct WrittenColumns {
    QString db, table;
    quint64 catalogVersion = 0;
    std::vector<int> positions;   // ascending
    std::vector<char> written;    // by position: 1 when the statement writes it
    std::string header;           // the positions packed as the undo entry's first value
    QStringList names;            // the table's columns by position
    // Its statements hand each row's old values of those columns to KRV_KEEP_OLD themselves (see
    // keepingOldValues): no unique key has one of them, so the row's undo entry is all the
    // pre-update hook would do for it.
    bool keepsOld = false;
    bool writes(int position) const { return position >= 0 && size_t(position) < written.size() && written[size_t(position)]; }
};

// An undo entry of an UPDATE that keeps the old values of some columns only (WrittenColumns): its
// first packed value is a blob of their positions (qint32 each), their values follow in that order.
constexpr int kUpdateOfColumns = 1023;

// One row change of a session's open transaction: enough to put the row back as it was. The old
// values are packed (type byte, then 8 bytes or a length and the bytes) so that the same entry can
// be kept in memory and written to the database file.
struct UndoEntry {
    int op = 0;   // SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE, kUpdateOfColumns
    int count = 0;
    Held* held = nullptr;   // the table
    sqlite3_int64 oldKey = 0, newKey = 0;
    const char* old = nullptr;   // in the log's blocks
    qint32 oldSize = 0;
    quint32 block = 0, at = 0;   // where the log's values ended when it came (to cut them back to)
};

// A session's undo log: the entries, and their packed values in blocks of their own. Entries
// leave from the end only, so the values are a stack; nothing is moved as a long transaction
// grows. The room of an ended transaction is kept for the next (up to a bound), so that a
// session's transactions one after another do not ask the allocator for it again.
class UndoLog {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // How many of the entries are inserts (a bulk load's, counted as it comes).
    size_t inserts() const { return inserts_; }
    UndoEntry& operator[](size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    const UndoEntry& operator[](size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
    // Adds the entry with a copy of its packed old values.
    void push(UndoEntry e, const char* old, size_t n)
    {
        char* to = pushRoom(e, n);
        if (n) std::memcpy(to, old, n);
    }
    // Adds the entry with room for n bytes of packed old values, which the caller writes there.
    char* pushRoom(const UndoEntry& entry, size_t n)
    {
        if (size_ == chunks_.size() * kChunk) [[unlikely]] addChunk();
        UndoEntry& e = chunks_[size_ / kChunk][size_ % kChunk];
        e = entry;
        e.block = quint32(live_);
        e.at = live_ ? quint32(blocks_[live_ - 1].used) : 0;
        char* to = nullptr;
        if (n) {
            if (live_ == 0 || blocks_[live_ - 1].used + n > blocks_[live_ - 1].size) [[unlikely]] nextBlock(n);
            Block& b = blocks_[live_ - 1];
            to = b.data.get() + b.used;
            e.old = to;
            e.oldSize = qint32(n);
            b.used += n;
        }
        ++size_;
        if (e.op == SQLITE_INSERT) ++inserts_;
        return to;
    }
    // Keeps the first n entries.
    void truncate(size_t n)
    {
        if (n >= size_) return;
        for (size_t i = n; i < size_; ++i)
            if ((*this)[i].op == SQLITE_INSERT) --inserts_;
        const UndoEntry& first = (*this)[n];
        live_ = first.block;
        if (live_) blocks_[live_ - 1].used = first.at;
        size_ = n;
    }
    void clear()
    {
        size_ = 0;
        inserts_ = 0;
        live_ = 0;
        if (chunks_.size() > kKeptChunks) chunks_.resize(kKeptChunks);
        if (blocks_.size() > kKeptBlocks) blocks_.resize(kKeptBlocks);
    }

private:
    // Room for the next kChunk entries, and a block of at least n bytes for values: each a
    // transaction's first use or growth, out of the way of the common push.
    [[gnu::noinline]] void addChunk() { chunks_.push_back(std::make_unique<UndoEntry[]>(kChunk)); }
    [[gnu::noinline]] void nextBlock(size_t n)
    {
        const size_t size = std::max<size_t>(kBlock, n);
        if (live_ == blocks_.size()) blocks_.push_back(Block{std::make_unique<char[]>(size), size, 0});
        else if (blocks_[live_].size < n) blocks_[live_] = Block{std::make_unique<char[]>(size), size, 0};
        blocks_[live_++].used = 0;
    }
    static constexpr size_t kBlock = 64 * 1024;
    static constexpr size_t kChunk = 4096;
    // What an ended transaction leaves for the next: about 4 MB of entries and 2 MB of values.
    static constexpr size_t kKeptChunks = 16;
    static constexpr size_t kKeptBlocks = 32;
    struct Block { std::unique_ptr<char[]> data; size_t size, used; };
    std::vector<std::unique_ptr<UndoEntry[]>> chunks_;   // kChunk entries each
    size_t size_ = 0;
    size_t inserts_ = 0;
    std::vector<Block> blocks_;
    size_t live_ = 0;   // blocks holding values of the entries now in the log
};


inline QString quoteId(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

inline QString sqliteTypeOf(ColumnType t)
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

// The wall clock in whole seconds, in the system's time zone.
korvel::TDateTime wallClock();

// A bind converted to the type of what it meets, by the session's NLS settings.
Variant convertBind(const Variant& v, ColumnType hint, const NlsSettings& nls);

// What the PL/SQL interpreter keeps prepared for a block's next call in the session (plsql.cpp).
struct KeptBlocks {
    virtual ~KeptBlocks() = default;
};

// A query whose rows are being read. Before a statement changes a table it reads, it reads the
// rest of its rows, so that they stay the ones its table held when it ran (Oracle's read
// consistency: a loop inserting into the table it reads ends).
struct OpenQuery {
    const QStringList* reads = nullptr;   // the tables it reads, by SQLite's names
    bool stepping = false;                // inside its own step: a statement its row runs
    virtual void readRest() = 0;
protected:
    ~OpenQuery() = default;
};

struct Session::Impl {
    std::shared_ptr<Database> db;
    int id = 0;
    quint64 groupEpochListed = ~quint64(0);   // the Database's groupEpoch when it last listed this session
    QString user;
    QString userOfUtf8;   // the user's text that userUtf8 holds (USER in SQL)
    QByteArray userUtf8;
    int uid = 0;
    NlsSettings nls;
    std::optional<korvel::TDateTime> sysdate;
    // SYSDATE of the statement whose rows are being made: one value a statement, as on Oracle.
    std::optional<korvel::TDateTime> clock;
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
    // In memory: how many of the undo entries came before the shared SQLite transaction opened.
    size_t memoryGroupMark = 0;
    // Translations by statement text, each with its prepared statements ready for reuse.
    struct Cached {
        std::shared_ptr<Translation> tr;
        std::vector<sqlite3_stmt*> idle;
        std::map<QString, std::vector<sqlite3_stmt*>> variantIdle;   // by the folded values' signature
        // An UPDATE's written columns, read when its text was first prepared (null when not known).
        std::shared_ptr<const WrittenColumns> written;
        // A query's tables, read when its text was first prepared.
        QStringList reads;
        ~Cached()
        {
            for (auto* st : idle) sqlite3_finalize(st);
            for (auto& [sig, pool] : variantIdle)
                for (auto* st : pool) sqlite3_finalize(st);
        }
    };
    QHash<QString, std::shared_ptr<Cached>> translations;
    // The entry of the text prepared last, and that text (held, so no other text comes to its characters).
    QString lastSql;
    std::shared_ptr<Cached> lastEntry;
    void forgetTranslations()
    {
        lastEntry.reset();
        lastSql.clear();
        translations.clear();
    }
    Session* owner = nullptr;
    // The blocks' statements kept prepared; released first when the session ends, while it is whole.
    std::shared_ptr<KeptBlocks> keptBlocks;
    quint64 userEpoch = 0;   // counts changes of the user, in whose schema unqualified names resolve
    // On a database server: the session's own connection and transaction.
    std::unique_ptr<server::SessionState> server;
};

// No index is taken for one of fewer rows than this (see Database::Impl::floorStatistics).
constexpr int kStatisticsFloor = 1000;
// A commit that inserted this many rows into a table was a bulk load of it.
constexpr size_t kBulkRows = 1000;

struct Database::Impl : public Catalog {
    sqlite3* db = nullptr;
    QString path;
    // On a database server (PostgreSQL): where it is; the embedded file's parts stay unused.
    std::unique_ptr<server::DatabaseState> server;
    const ServerDialect* serverDialect() const override { return server ? &ServerDialect::postgres() : nullptr; }
    std::recursive_mutex mutex;
    QHash<QString, std::shared_ptr<TableMeta>> tables;    // key: link alias + ':' + SCHEMA.NAME
    QHash<QString, QStringList> byName;                   // NAME -> keys, for unqualified lookups
    struct Sequence { qint64 last = 0; qint64 increment = 1; bool started = false; };
    QHash<QString, Sequence> sequences;
    // Changed under the mutex; read without it where a statement only asks whether it is current.
    std::atomic<quint64> catalogVersion{1};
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
    // Dead sessions whose undo entries name a linked database not attached yet: they are undone
    // when the link is added (their ids are not handed out again meanwhile).
    QSet<int> sessionsWaitingForLink;
    // Undoes the waiting sessions whose every entry names a database attached now.
    void recoverWaitingForLinks();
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
            h->internal = h->table.startsWith(QLatin1String("KRV$"));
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
    std::vector<std::pair<Held*, qint64>> claimed;     // rows first locked by the running statement (its room kept)
    std::vector<std::pair<Held*, KeyValue>> claimedKeys;   // first locked by the running statement
    // Rows the running statement inserted at a rowid another session's undo entry still refers
    // to: they move to a fresh rowid before the statement ends (table, index in the undo log).
    std::vector<std::pair<Held*, size_t>> reusedRowids;
    // Table locks between sessions.
    std::mutex lockMutex;
    std::condition_variable lockCv;
    QHash<QString, int> lockOwner;
    std::atomic<bool> anyTableLock{false};   // lockOwner is not empty: set under lockMutex, read without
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

    // BEGIN and COMMIT of a block's shared transaction in memory, prepared once: a block that
    // commits by itself opens and ends one on every call.
    sqlite3_stmt* keptBegin = nullptr;
    sqlite3_stmt* keptCommit = nullptr;
    int runKept(sqlite3_stmt*& st, const char* sql)
    {
        if (!st && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // The statements of the parts of deep expressions (KRV_EVAL), by the part's number.
    std::unordered_map<int, sqlite3_stmt*> evalStatements;
    // Queries of any session whose rows are being read; before `tables` change (all, when null),
    // those that read them read the rest of their rows.
    std::vector<OpenQuery*> openQueries;
    void beforeWriting(const QStringList* tables)
    {
        std::vector<OpenQuery*> reading;
        for (OpenQuery* q : openQueries) {
            bool reads = !tables;
            for (qsizetype i = 0; !reads && q->reads && i < tables->size(); ++i) reads = q->reads->contains((*tables)[i]);
            if (reads && !q->stepping) reading.push_back(q);
        }
        for (OpenQuery* q : reading) q->readRest();
    }

    ~Impl() override
    {
        for (auto& [id, st] : evalStatements) sqlite3_finalize(st);
        sqlite3_finalize(keptBegin);
        sqlite3_finalize(keptCommit);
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
    quint64 groupEpoch = 0;   // counts groupSessions' clearings: a session listed since is listed still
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
        ++groupEpoch;
        sequenceDrawn = false;
    }
    // In memory, the SQLite transaction that DML statements share until a session's COMMIT or
    // ROLLBACK (or DDL, an image, a link) ends it, rather than each being one; a PL/SQL block
    // opens it for all its statements (see MemoryGroup). SQLite still undoes a failed statement
    // alone (by its statement journal); a failure that makes it give up the whole transaction
    // is memoryGroupLost.
    bool memoryGroup = false;
    // Opens it unless it is open, a statement is writing (it runs inside that one's), a linked
    // file takes part (its lock would be held till the next COMMIT) or the database is a file.
    bool openMemoryGroup()
    {
        if (persistUndo || memoryGroup || writing > 0 || !sqlite3_get_autocommit(db)) return false;
        for (const auto& alias : std::as_const(links))
            if (alias != QLatin1String("main")) return false;
        if (runKept(keptBegin, "BEGIN") != SQLITE_OK) return false;
        for (Session::Impl* s : sessions) s->memoryGroupMark = s->undo.size();
        memoryGroup = true;
        return true;
    }
    // SQLite rolled the shared transaction back by itself: every open transaction lost its work
    // in it, and what each did before it opened is undone too, so none is left half there.
    [[noreturn]] void memoryGroupLost(int rc);
    // Forgets a session's transaction whose work is gone: its log, savepoints, rows, keys and locks.
    void dropTransaction(Session::Impl& s);
    // Ends it; false when a statement still writing keeps it open.
    bool closeMemoryGroup()
    {
        if (!memoryGroup) return true;
        if (writing > 0) return false;
        if (!sqlite3_get_autocommit(db) && runKept(keptCommit, "COMMIT") != SQLITE_OK) return false;
        memoryGroup = false;
        return true;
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
    std::vector<QStringList> uniqueKeys(const TableMeta& t) const override;
    int viewWidth(const TableMeta& t) const override;
    // By SQLite table name, for the catalog version they were read under.
    mutable QHash<QString, std::vector<QStringList>> uniqueKeyCache;
    mutable QHash<QString, int> viewWidthCache;
    mutable quint64 shapeCacheVersion = 0;
    void currentShapeCache() const;

    void exec(const QString& sql);
    void bootstrap();
    // The image a database in memory was made from, while it opens: its catalogue is read once
    // per image and shared by the databases made from it.
    const QByteArray* fromImage = nullptr;
    bool takeImageCatalog();
    void keepImageCatalog();
    void loadCatalog(const QString& dbAlias);
    void addTableMeta(std::shared_ptr<TableMeta> t);
    void runDdl(Session::Impl& s, const sql::Statement& st, const QString& text);
    // One per kind of DDL statement, each inside runDdl's savepoint.
    void createTable(Session::Impl& s, const sql::Statement& st, const QString& text);
    // CREATE TABLE's entry in the catalogue before its columns, alike on the file and on the
    // server: the table the statement names, in the current schema where it names none (ORA-00955
    // where the name is taken).
    std::shared_ptr<TableMeta> newTableMeta(const sql::Statement& st) const;
    // A declared column's entry, alike on the file and on the server: NOT NULL for a primary key's
    // too; a default other than a literal kept for the engine to write on INSERT.
    static ColumnMeta columnMetaOf(const sql::ColumnDef& c);
    // The columns of a table made from a query (CREATE TABLE ... AS SELECT), typed from it as
    // Oracle types them.
    static std::vector<ColumnMeta> queryColumnMetas(const Translation& q, const sql::Query& query);
    void createView(const sql::Statement& st, const QString& text);
    // CREATE VIEW as the file's catalogue and the server's both take it: the query in the backend's
    // dialect, its columns under the statement's names (ORA-01730 where it names another count).
    struct ViewDefinition {
        std::shared_ptr<TableMeta> meta;
        QString columns;        // the quoted column names, as CREATE VIEW lists them
        QString query;
        bool replaces = false;  // OR REPLACE over a view of the name already there (ORA-00955 over another object)
    };
    ViewDefinition defineView(const sql::Statement& st, const QString& text);
    void createSequence(const sql::Statement& st);
    void createIndex(const sql::Statement& st);
    void alterTableAdd(const sql::Statement& st);
    void dropObject(Session::Impl& s, const sql::Statement& st);
    void truncateTable(Session::Impl& s, const sql::Statement& st);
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
    // The UPDATE stepping now and the columns it writes into `updatingHeld`: the hook keeps only
    // those of its rows. Null while any other statement steps.
    const WrittenColumns* updating = nullptr;
    Held* updatingHeld = nullptr;
    // The UPDATE stepping now that keeps its rows' old values through KRV_KEEP_OLD, with the
    // pre-update hook off; null while any other statement steps.
    struct Keeping {
        const WrittenColumns* written;
        Held* held;
        Session::Impl* session;
    };
    const Keeping* keeping = nullptr;
    bool hookOn = true;   // the pre-update hook is installed
    // What the connection's authorizer hands the statement being prepared to (see Noting): set
    // only around a prepare that notes its reads or writes, otherwise the authorizer allows all.
    int (*noting)(void*, int, const char*, const char*, const char*, const char*) = nullptr;
    void* notingInto = nullptr;
    void endTransaction(Session::Impl& s, bool commit);
    QStringList deleteOnCommit;                           // temporary tables ON COMMIT DELETE ROWS
    quint64 deleteOnCommitVersion = 0;
    qsizetype deleteOnCommitOf = -1;                      // the catalogue's size when they were listed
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

// Opens the shared SQLite transaction of a block in memory for its lifetime, unless one is open
// already, a statement is writing (the block runs inside it) or a linked file takes part (its
// lock would be held for the whole block); a COMMIT inside the block ends it sooner.
class MemoryGroup {
public:
    explicit MemoryGroup(Database::Impl& d) : d_(d)
    {
        std::lock_guard<std::recursive_mutex> g(d.mutex);
        owner_ = d.openMemoryGroup();
    }
    ~MemoryGroup()
    {
        if (!owner_) return;
        std::lock_guard<std::recursive_mutex> g(d_.mutex);
        d_.closeMemoryGroup();
    }
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;

private:
    Database::Impl& d_;
    bool owner_ = false;
};

// The connection's authorizer, installed once when it opens: SQLite expires every prepared
// statement whenever an authorizer is installed, so the cached statements would all be prepared
// again after each prepare that notes what it touches. It passes on to Database::Impl::noting.
int notingAuthorizer(void* ctx, int action, const char* a, const char* b, const char* c, const char* d);

// Prepares a DML statement's SQLite text; for an UPDATE, notes the columns it writes (null when it
// writes none, more than one table, or through a trigger or view).
int prepareNotingWrites(Database::Impl& d, const QByteArray& sql, sqlite3_stmt** st, std::shared_ptr<const WrittenColumns>* written);
// Prepares a query, noting the tables it reads (through views too).
int prepareNotingReads(Database::Impl& d, const QByteArray& sql, sqlite3_stmt** st, QStringList* reads);

// Prepares a DML text as prepareNotingWrites did, for a statement whose written columns are known:
// with KRV_KEEP_OLD when they keep their old values so.
int prepareWriting(Database::Impl& d, const QString& sql, const WrittenColumns& written, sqlite3_stmt** st);
// Whether the prepared statement hands its rows' old values to KRV_KEEP_OLD.
bool keepsOldValues(sqlite3_stmt* st);
// KRV_KEEP_OLD(rowid, old values...): records the row's undo entry for the UPDATE keeping them
// (Database::Impl::keeping); its value is Null.
void keepOldFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// Installs or removes the pre-update hook for a statement's step, and puts back what was there.
class HookSwitch {
public:
    HookSwitch(Database::Impl& d, bool on);
    ~HookSwitch();
    HookSwitch(const HookSwitch&) = delete;
    HookSwitch& operator=(const HookSwitch&) = delete;

private:
    Database::Impl& d_;
    bool before_;
};

// The preupdate hook the connection is opened with (see engine_undo.cpp).
void preupdateHook(void* ctx, sqlite3* db, int op, const char* zDb, const char* zName, sqlite3_int64 iKey1, sqlite3_int64 iKey2);
// What the hook records for a row `s` inserted into `h` at `rowid`, for a statement that records
// its one row itself.
void recordInsert(Database::Impl& d, Session::Impl& s, Held& h, sqlite3_int64 rowid);

} // namespace oracle
