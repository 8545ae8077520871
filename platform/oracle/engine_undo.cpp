// The undo log: capture of each row change, rollback from it, and recovery from its copy in the file.
#include "platform/oracle/engine_impl.h"

namespace oracle {

namespace rows {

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

// The column positions an entry of kUpdateOfColumns starts with, each below `columns`, and where
// its values begin; false when they are not a whole list of as many positions as it has values.
bool writtenPositions(const char* packed, qint32 size, int count, int columns, std::vector<int>& out, qint32& valuesAt)
{
    out.clear();
    if (count < 1 || size < 5 || !packed || packed[0] != 4) return false;
    qint32 n;
    std::memcpy(&n, packed + 1, sizeof n);
    if (n != 4 * (count - 1) || 5 + qint64(n) > size) return false;
    for (int k = 0; k < count - 1; ++k) {
        qint32 c;
        std::memcpy(&c, packed + 5 + 4 * k, sizeof c);
        if (c < 0 || c >= columns || (!out.empty() && c <= out.back())) return false;
        out.push_back(c);
    }
    valuesAt = 5 + n;
    return true;
}

} // namespace rows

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

} // namespace

namespace {

// What SQLite's authorizer reports while an UPDATE is prepared: each column it writes.
struct WritesNoted {
    QString db, table;
    QStringList columns;
    bool known = true;   // one table, written by the statement itself
};

int noteWrite(void* ctx, int action, const char* table, const char* column, const char* dbName, const char* inside)
{
    auto& n = *static_cast<WritesNoted*>(ctx);
    if (action != SQLITE_UPDATE) return SQLITE_OK;
    const QString db = QString::fromUtf8(dbName ? dbName : ""), t = QString::fromUtf8(table ? table : "");
    if (inside || !column || (!n.table.isEmpty() && (n.table != t || n.db != db))) n.known = false;
    n.db = db;
    n.table = t;
    if (column) n.columns << QString::fromUtf8(column);
    return SQLITE_OK;
}

} // namespace

namespace {

// Moves past the quoted identifier at `at` ("" inside it is one "); false when none is there.
bool skipQuoted(const QString& s, qsizetype& at)
{
    if (at >= s.size() || s[at] != u'"') return false;
    for (++at; at < s.size(); ++at) {
        if (s[at] != u'"') continue;
        if (at + 1 < s.size() && s[at + 1] == u'"') {
            ++at;
            continue;
        }
        ++at;
        return true;
    }
    return false;
}

bool skipText(const QString& s, qsizetype& at, QLatin1StringView text)
{
    if (!QStringView(s).mid(at).startsWith(text)) return false;
    at += text.size();
    return true;
}

const QLatin1StringView kKeepMark("/*KRV$KEEP*/");

// The UPDATE as the emitter writes it (UPDATE <table> AS "<alias>" SET "<column>" = <value>, ...
// [WHERE ...]) with KRV_KEEP_OLD given the row's rowid and the old values of the written columns
// where its first value is computed, once for each row it changes; empty for a text of any
// other form.
QString keepingOldValues(const QString& sql, const WrittenColumns& w)
{
    qsizetype at = 0;
    if (!skipText(sql, at, QLatin1StringView("UPDATE ")) || !skipQuoted(sql, at)) return {};
    while (at < sql.size() && sql[at] == u'.')
        if (!skipQuoted(sql, ++at)) return {};
    if (!skipText(sql, at, QLatin1StringView(" AS "))) return {};
    const qsizetype aliasAt = at;
    if (!skipQuoted(sql, at)) return {};
    const QString alias = sql.mid(aliasAt, at - aliasAt);
    if (!skipText(sql, at, QLatin1StringView(" SET ")) || !skipQuoted(sql, at) || !skipText(sql, at, QLatin1StringView(" = "))) return {};
    const qsizetype valueAt = at;
    int depth = 0;
    for (; at < sql.size(); ++at) {
        const QChar c = sql[at];
        if (c == u'\'') {
            for (++at; at < sql.size(); ++at) {
                if (sql[at] != u'\'') continue;
                if (at + 1 < sql.size() && sql[at + 1] == u'\'') ++at;
                else break;
            }
            if (at >= sql.size()) return {};
        } else if (c == u'"') {
            if (!skipQuoted(sql, at)) return {};
            --at;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0) return {};
        } else if (depth == 0 && (c == u',' || QStringView(sql).mid(at).startsWith(QLatin1StringView(" WHERE ")))) {
            break;
        }
    }
    if (depth != 0 || at == valueAt) return {};
    QString args = alias + QStringLiteral(".rowid");
    for (int p : w.positions) args += QStringLiteral(", ") + alias + QLatin1Char('.') + quoteId(w.names[p]);
    // KRV_KEEP_OLD gives Null, so the CASE gives the value as it is (computed in its place, with
    // no copy of it: the engine's own COALESCE is a function).
    return kKeepMark + sql.left(valueAt) + QStringLiteral("CASE WHEN KRV_KEEP_OLD(") + args + QStringLiteral(") IS NULL THEN ")
           + sql.mid(valueAt, at - valueAt) + QStringLiteral(" END") + sql.mid(at);
}

} // namespace

bool keepsOldValues(sqlite3_stmt* st)
{
    const char* text = st ? sqlite3_sql(st) : nullptr;
    return text && std::strncmp(text, kKeepMark.data(), size_t(kKeepMark.size())) == 0;
}

int prepareWriting(Database::Impl& d, const QString& sql, const WrittenColumns& written, sqlite3_stmt** st)
{
    if (written.keepsOld) {
        const QString keeping = keepingOldValues(sql, written);
        if (!keeping.isEmpty()) {
            const QByteArray u = keeping.toUtf8();
            if (sqlite3_prepare_v3(d.db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK) return SQLITE_OK;
            sqlite3_finalize(*st);
            *st = nullptr;
        }
    }
    const QByteArray u = sql.toUtf8();
    return sqlite3_prepare_v3(d.db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, st, nullptr);
}

namespace {

// A row's old values of the written columns, packed as packValue packs them straight into the
// log's room: each value's type and bytes read once.
void keepInPlace(const Database::Impl::Keeping& k, sqlite3_int64 rowid, sqlite3_value** v, int n)
{
    struct Old {
        int type;
        const void* bytes;
        qint32 size;
    } old[kKeptValuesInPlace];
    const std::string& header = k.written->header;
    size_t room = header.size();
    for (int i = 0; i < n; ++i) {
        Old& o = old[i];
        o.type = sqlite3_value_type(v[i]);
        if (o.type == SQLITE_TEXT || o.type == SQLITE_BLOB) {
            // The blob first, then its size: a text is handed over in place, as it is stored.
            o.bytes = sqlite3_value_blob(v[i]);
            o.size = sqlite3_value_bytes(v[i]);
            room += 5 + size_t(o.size);
        } else {
            room += o.type == SQLITE_INTEGER || o.type == SQLITE_FLOAT ? 9 : 1;
        }
    }
    UndoEntry e;
    e.op = kUpdateOfColumns;
    e.held = k.held;
    e.count = n + 1;
    e.oldKey = e.newKey = rowid;
    char* p = k.session->undo.pushRoom(e, room);
    std::memcpy(p, header.data(), header.size());
    p += header.size();
    for (int i = 0; i < n; ++i) {
        const Old& o = old[i];
        switch (o.type) {
        case SQLITE_INTEGER: {
            *p = char(1);
            const sqlite3_int64 x = sqlite3_value_int64(v[i]);
            std::memcpy(p + 1, &x, sizeof x);
            p += 9;
            break;
        }
        case SQLITE_FLOAT: {
            *p = char(2);
            const double x = sqlite3_value_double(v[i]);
            std::memcpy(p + 1, &x, sizeof x);
            p += 9;
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            *p = char(o.type == SQLITE_TEXT ? 3 : 4);
            std::memcpy(p + 1, &o.size, sizeof o.size);
            if (o.size > 0) std::memcpy(p + 5, o.bytes, size_t(o.size));
            p += 5 + o.size;
            break;
        default:
            *p++ = char(0);
        }
    }
}

// More values than that: packed through a string first.
[[gnu::noinline]] void keepPacked(Database::Impl& d, const Database::Impl::Keeping& k, sqlite3_int64 rowid, sqlite3_value** v, int n)
{
    UndoEntry e;
    e.op = kUpdateOfColumns;
    e.held = k.held;
    e.count = n + 1;
    e.oldKey = e.newKey = rowid;
    std::string& old = d.packed;
    old.assign(k.written->header);
    for (int i = 0; i < n; ++i) packValue(old, v[i]);
    k.session->undo.push(e, old.data(), old.size());
}

} // namespace

void keepOldFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* d = static_cast<Database::Impl*>(sqlite3_user_data(ctx));
    const Database::Impl::Keeping* k = d->keeping;
    const int n = argc - 1;
    if (k && n == int(k->written->positions.size())) [[likely]] {
        // What the hook records for the row of an UPDATE whose written columns are known and
        // in no unique key: their old values, and the row's claim.
        const sqlite3_int64 rowid = sqlite3_value_int64(argv[0]);
        Held& h = *k->held;
        const int me = k->session->id;
        const int owner = h.rows.takeIfFree(rowid, me);
        if (owner == 0) d->claimed.emplace_back(&h, rowid);
        else if (owner != me) d->rowConflict = true;
        if (n <= kKeptValuesInPlace) [[likely]] keepInPlace(*k, rowid, argv + 1, n);
        else keepPacked(*d, *k, rowid, argv + 1, n);
    }
    sqlite3_result_null(ctx);
}

HookSwitch::HookSwitch(Database::Impl& d, bool on) : d_(d), before_(d.hookOn)
{
    if (on == d.hookOn) return;
    sqlite3_preupdate_hook(d.db, on ? preupdateHook : nullptr, on ? &d : nullptr);
    d.hookOn = on;
}

HookSwitch::~HookSwitch()
{
    if (before_ == d_.hookOn) return;
    sqlite3_preupdate_hook(d_.db, before_ ? preupdateHook : nullptr, before_ ? &d_ : nullptr);
    d_.hookOn = before_;
}

namespace {
int noteRead(void* p, int action, const char* table, const char*, const char*, const char*)
{
    if (action == SQLITE_READ && table) {
        auto* reads = static_cast<QStringList*>(p);
        const QString t = QString::fromUtf8(table);
        if (!reads->contains(t)) reads->append(t);
    }
    return SQLITE_OK;
}
} // namespace

namespace {
// Hands the authorizer's calls to `fn` while it lives, and puts back what was there.
class Noting {
public:
    Noting(Database::Impl& d, int (*fn)(void*, int, const char*, const char*, const char*, const char*), void* into)
        : d_(d), fn_(d.noting), into_(d.notingInto)
    {
        d.noting = fn;
        d.notingInto = into;
    }
    ~Noting()
    {
        d_.noting = fn_;
        d_.notingInto = into_;
    }
    Noting(const Noting&) = delete;
    Noting& operator=(const Noting&) = delete;

private:
    Database::Impl& d_;
    int (*fn_)(void*, int, const char*, const char*, const char*, const char*);
    void* into_;
};
} // namespace

int notingAuthorizer(void* ctx, int action, const char* a, const char* b, const char* c, const char* d)
{
    const auto* di = static_cast<const Database::Impl*>(ctx);
    return di->noting ? di->noting(di->notingInto, action, a, b, c, d) : SQLITE_OK;
}

int prepareNotingReads(Database::Impl& d, const QByteArray& sql, sqlite3_stmt** st, QStringList* reads)
{
    reads->clear();
    const Noting noting(d, noteRead, reads);
    return sqlite3_prepare_v3(d.db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, st, nullptr);
}

int prepareNotingWrites(Database::Impl& d, const QByteArray& sql, sqlite3_stmt** st, std::shared_ptr<const WrittenColumns>* written)
{
    WritesNoted noted;
    int rc;
    {
        const Noting noting(d, noteWrite, &noted);
        rc = sqlite3_prepare_v3(d.db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, st, nullptr);
    }
    written->reset();
    if (rc != SQLITE_OK || !noted.known || noted.columns.isEmpty()) return rc;
    // The positions as SQLite numbers the table's columns; a name it does not list (the rowid)
    // leaves the statement's rows kept whole.
    QStringList names;
    sqlite3_stmt* info = nullptr;
    const QString pragma = QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteId(noted.db), quoteId(noted.table));
    if (sqlite3_prepare_v2(d.db, pragma.toUtf8().constData(), -1, &info, nullptr) == SQLITE_OK)
        while (sqlite3_step(info) == SQLITE_ROW) names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
    sqlite3_finalize(info);
    auto w = std::make_shared<WrittenColumns>();
    w->db = noted.db;
    w->table = noted.table;
    w->catalogVersion = d.catalogVersion;
    w->written.assign(size_t(names.size()), 0);
    for (const QString& c : std::as_const(noted.columns)) {
        qsizetype at = -1;
        for (qsizetype k = 0; k < names.size() && at < 0; ++k)
            if (names[k].compare(c, Qt::CaseInsensitive) == 0) at = k;
        if (at < 0) return rc;
        w->written[size_t(at)] = 1;
    }
    for (size_t k = 0; k < w->written.size(); ++k)
        if (w->written[k]) w->positions.push_back(int(k));
    const qint32 n = qint32(4 * w->positions.size());
    w->header.push_back(char(4));
    w->header.append(reinterpret_cast<const char*>(&n), sizeof n);
    for (int p : w->positions) {
        const qint32 c = p;
        w->header.append(reinterpret_cast<const char*>(&c), sizeof c);
    }
    w->names = names;
    // Its rows' old values can come through KRV_KEEP_OLD when no unique key has a written column
    // (the hook's key checks have nothing to do): the text doing so writes the same columns.
    if (w->db == QLatin1String("main")) {
        Held& h = d.heldFor(QStringLiteral("main:") + w->table);
        if (!h.uniqueKnown) d.loadUniqueKeys(w->table);
        bool inKey = h.dual || h.internal || !h.uniqueKnown;
        for (const auto& cols : h.unique)
            inKey = inKey || std::any_of(cols.begin(), cols.end(), [&](int c) { return w->writes(c); });
        const QString keeping = inKey ? QString() : keepingOldValues(QString::fromUtf8(sql), *w);
        sqlite3_stmt* kept = nullptr;
        WritesNoted again;
        if (!keeping.isEmpty()) {
            const QByteArray u = keeping.toUtf8();
            int krc;
            {
                const Noting noting(d, noteWrite, &again);
                krc = sqlite3_prepare_v3(d.db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &kept, nullptr);
            }
            if (krc == SQLITE_OK && again.known && again.db == noted.db && again.table == noted.table && again.columns == noted.columns) {
                sqlite3_finalize(*st);
                *st = kept;
                w->keepsOld = true;
            } else {
                sqlite3_finalize(kept);
            }
        }
    }
    *written = std::move(w);
    return rc;
}

// Preupdate hook: every row change of a session's statement goes into that session's undo log.
void preupdateHook(void* ctx, sqlite3* db, int op, const char* zDb, const char* zName, sqlite3_int64 iKey1, sqlite3_int64 iKey2)
{
    auto* d = static_cast<Database::Impl*>(ctx);
    Session::Impl* undoing = d->undoingFor;
    if (!(d->capture && d->current) && !undoing) return;
    if ((zName[0] == 'K' && std::strncmp(zName, "KRV$", 4) == 0) || (zName[0] == 's' && std::strncmp(zName, "sqlite_", 7) == 0)) return;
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
    // An UPDATE whose written columns are known changes only those in its own table's rows: the
    // others need no old value, and a unique key of none of them keeps its value.
    const WrittenColumns* written = op == SQLITE_UPDATE && d->updatingHeld == &h ? d->updating : nullptr;
    if (written) {
        e.op = kUpdateOfColumns;
        e.count = int(written->positions.size()) + 1;
        old.append(written->header);
        for (int i : written->positions) {
            sqlite3_value* v = nullptr;
            sqlite3_preupdate_old(db, i, &v);
            packValue(old, v);
        }
    } else if (op != SQLITE_INSERT) {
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
                if (written && std::none_of(cols.begin(), cols.end(), [&](int c) { return written->writes(c); })) {
                    ++no;
                    continue;
                }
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

void recordInsert(Database::Impl& d, Session::Impl& s, Held& h, sqlite3_int64 rowid)
{
    // As the hook does for an insert into a table whose taken-away key values no one holds. The
    // statement's one change is done: the new row's claim is kept at once, as the statement's end
    // keeps its claims.
    const int owner = h.rows.takeIfFree(rowid, s.id);
    if (owner != 0 && owner != s.id) {
        d.reusedRowids.emplace_back(&h, s.undo.size());
    } else if (owner == 0 && (s.rowTables.empty() || s.rowTables.back() != &h)
               && std::find(s.rowTables.begin(), s.rowTables.end(), &h) == s.rowTables.end()) {
        s.rowTables.push_back(&h);
    }
    UndoEntry e;
    e.op = SQLITE_INSERT;
    e.held = &h;
    e.oldKey = rowid;
    e.newKey = rowid;
    s.undo.push(e, nullptr, 0);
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
        std::vector<int> positions;
        qint32 valuesAt = 0;
        bool whole = true;
        if (e.op == kUpdateOfColumns) {
            whole = writtenPositions(e.old, e.oldSize, e.count, int(names.size()), positions, valuesAt);
            QStringList sets{QStringLiteral("rowid = ?1")};
            for (size_t k = 0; k < positions.size(); ++k) sets << QStringLiteral("%1 = ?%2").arg(quoteId(names[positions[k]])).arg(k + 2);
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(target, sets.join(QStringLiteral(", "))).arg(positions.size() + 2);
        } else if (e.op == SQLITE_INSERT) {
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
        int rc = whole ? sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) : SQLITE_CORRUPT;
        if (rc == SQLITE_OK) {
            if (e.op == SQLITE_INSERT) {
                sqlite3_bind_int64(st, 1, e.newKey);
            } else if (e.op == kUpdateOfColumns) {
                const int n = int(positions.size());
                sqlite3_bind_int64(st, 1, e.oldKey);
                bindPacked(st, 2, e.old + valuesAt, e.oldSize - valuesAt, n);
                sqlite3_bind_int64(st, n + 2, e.newKey);
            } else {
                sqlite3_bind_int64(st, 1, e.oldKey);
                bindPacked(st, 2, e.old, e.oldSize, e.count);
                if (e.op == SQLITE_UPDATE) sqlite3_bind_int64(st, e.count + 2, e.newKey);
            }
            rc = sqlite3_step(st);
        }
        // Every step puts back exactly one row; anything else leaves the rows as they were and
        // the log whole, so that nothing is ever half undone.
        const QString why = !whole ? QStringLiteral("its columns are not listed whole")
                            : rc != SQLITE_DONE ? QString::fromUtf8(sqlite3_errmsg(db))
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
    // The databases an entry may name: this file, the temporary schema, and the links the dead
    // program declared (their list in the file is the one it left, read before it is cleared).
    QSet<QByteArray> attached{QByteArrayLiteral("main"), QByteArrayLiteral("temp")};
    for (auto it = links.cbegin(); it != links.cend(); ++it) attached.insert(it.value().toUtf8());
    QSet<QByteArray> declared = attached;
    {
        sqlite3_stmt* l = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT DB_LINK FROM \"SYS.ALL_DB_LINKS\"", -1, &l, nullptr) == SQLITE_OK)
            while (sqlite3_step(l) == SQLITE_ROW)
                declared.insert("LINK_" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(l, 0))).toUpper());
        sqlite3_finalize(l);
    }
    // Every entry is read and checked whole before any session is chosen or applied: an entry
    // missing, cut short or changed (by a damaged page) leaves the file unopened, never half undone.
    struct Read {
        UndoEntry e;
        QByteArray vals;
        QString key;
    };
    std::map<qint64, std::vector<Read>> bySession;
    QSet<qint64> waiting;   // sessions with an entry in a link not attached yet
    sqlite3_stmt* st = nullptr;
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
        if (QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 10))) != "text"
            || QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 11))) != "text")
            untrusted(where);
        const QByteArray dbName(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3));
        const QByteArray table(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)), sqlite3_column_bytes(st, 4));
        const bool placeholder = e.op == 0 && dbName == "temp";
        if (e.op != SQLITE_INSERT && e.op != SQLITE_UPDATE && e.op != SQLITE_DELETE && e.op != kUpdateOfColumns && !placeholder) untrusted(where);
        e.oldKey = sqlite3_column_int64(st, 5);
        e.newKey = sqlite3_column_int64(st, 6);
        e.count = sqlite3_column_int(st, 7);
        const char* vals = static_cast<const char*>(sqlite3_column_blob(st, 8));
        const int size = sqlite3_column_bytes(st, 8);
        if (!packedIsWhole(vals, size, e.count)) untrusted(where);
        std::vector<int> positions;
        qint32 valuesAt = 0;
        if (e.op == kUpdateOfColumns && !writtenPositions(vals, size, e.count, std::numeric_limits<int>::max(), positions, valuesAt))
            untrusted(where);
        if (sqlite3_column_type(st, 9) != SQLITE_NULL
            && sqlite3_column_int64(st, 9) != undoChecksum(int(sid), seq, e.op, dbName, table, e.oldKey, e.newKey, e.count, vals, size))
            untrusted(where);
        if (!declared.contains(dbName))
            untrusted(where + QStringLiteral(" names a database link that is not declared (%1)").arg(QString::fromUtf8(dbName)));
        std::vector<Read>& entries = bySession[sid];
        if (placeholder) continue;   // a temporary table's change: its rows went with the program
        const QString key = QString::fromUtf8(dbName) + QLatin1Char(':') + QString::fromUtf8(table);
        // A link not attached yet: its tables are checked once it is, with the session's entries.
        if (!attached.contains(dbName)) {
            waiting.insert(sid);
        } else if (!knownTables.contains(key)) {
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
        entries.push_back(Read{e, vals ? QByteArray(vals, size) : QByteArray(), key});
    }
    if (rc != SQLITE_DONE) untrusted(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    st = nullptr;
    // A session that wrote into a linked database waits for that link: its entries cannot be
    // applied before the file is attached, and the rest of the file opens meanwhile.
    QStringList ready;
    UndoLog pending;
    for (auto& [sid, entries] : bySession) {
        if (waiting.contains(sid)) {
            sessionsWaitingForLink.insert(int(sid));
            nextSessionId = std::max(nextSessionId, int(sid) + 1);
            continue;
        }
        ready << QString::number(sid);
        for (Read& r : entries) {
            r.e.held = &heldFor(r.key);
            pending.push(r.e, r.vals.constData(), size_t(r.vals.size()));
        }
    }
    if (ready.isEmpty()) return;
    exec(QStringLiteral("SAVEPOINT krv_recover"));
    if (!pending.empty()) {
        try {
            applyUndo(pending, 0);
        } catch (const OracleError& e) {
            // The file stays as it was, the dead program's work still listed, for a later open.
            sqlite3_exec(db, "ROLLBACK TO krv_recover; RELEASE krv_recover", nullptr, nullptr, nullptr);
            dbfile::raiseFault(path, QStringLiteral("the open transaction of a program that ended cannot be undone (%1)").arg(QString::fromUtf8(e.what())));
        }
    }
    exec(QStringLiteral("DELETE FROM \"KRV$UNDO\" WHERE SID IN (%1); RELEASE krv_recover").arg(ready.join(QLatin1Char(','))));
}

void Database::Impl::recoverWaitingForLinks()
{
    if (sessionsWaitingForLink.isEmpty()) return;
    QSet<QString> attached{QStringLiteral("main"), QStringLiteral("temp")};
    for (auto it = links.cbegin(); it != links.cend(); ++it) attached.insert(it.value());
    QSet<int> ready = sessionsWaitingForLink;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT DISTINCT SID, DB FROM \"KRV$UNDO\"", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (!attached.contains(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))))
                ready.remove(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    if (ready.isEmpty()) return;
    recoverUndo(&ready);
    sessionsWaitingForLink -= ready;
}

} // namespace oracle
