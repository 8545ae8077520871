// Sessions, their transactions within the shared group transaction, row and table locks, and
// the errors SQLite reports.
#include "platform/oracle/engine_impl.h"

#include <QTimeZone>

namespace oracle {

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
    if (memoryGroup && sqlite3_get_autocommit(db)) memoryGroupLost(ext ? ext : rc);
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
        dropTransaction(*s);
    }
    groupSessions.clear();
    ++groupEpoch;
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

void Database::Impl::dropTransaction(Session::Impl& s)
{
    s.undo.clear();
    s.savedUndo = 0;
    s.savepoints.clear();
    ++s.transactionNo;
    s.dirty = false;
    for (Held* h : s.rowTables) h->rows.releaseOwnedBy(s.id);
    s.rowTables.clear();
    for (const auto& [h, value] : s.ownedKeys) {
        auto it = h->keys.find(value);
        if (it != h->keys.end() && *it == s.id) h->keys.erase(it);
    }
    s.ownedKeys.clear();
    if (!s.locks.isEmpty()) {
        std::lock_guard<std::mutex> lg(lockMutex);
        for (const auto& t : s.locks) lockOwner.remove(t);
        anyTableLock = !lockOwner.isEmpty();
        s.locks.clear();
        lockCv.notify_all();
    }
}

void Database::Impl::memoryGroupLost(int rc)
{
    memoryGroup = false;
    const QString cause = (rc & 0xff) == SQLITE_FULL ? QStringLiteral("banco de dados em memória cheio") : lossCause(rc, 0);
    const QString text = QStringLiteral("transação desfeita (%1): o trabalho não confirmado foi perdido; desfaça a transação (ROLLBACK) e repita").arg(cause);
    for (const auto& [h, rowid] : claimed) h->rows.release(rowid);
    claimed.clear();
    for (const auto& [h, value] : claimedKeys) h->keys.remove(value);
    claimedKeys.clear();
    reusedRowids.clear();
    for (Session::Impl* s : sessions) {
        if (s->undo.empty()) continue;
        // Its changes from before the shared transaction opened were kept by an earlier one.
        s->undo.truncate(std::min(s->memoryGroupMark, s->undo.size()));
        try {
            applyUndo(s->undo, 0);
        } catch (const OracleError&) {
            // A row it cannot put back stays as it is, held by no one; the loss is reported still.
        }
        s->lost = text;
        dropTransaction(*s);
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
    if (commit && s.undo.inserts() >= kBulkRows) {
        // Counted per run of entries of one table: a bulk load's rows come one after another.
        std::vector<std::pair<const Held*, size_t>> inserted;
        const Held* last = nullptr;
        size_t run = 0;
        auto count = [&] {
            if (!last || last->db != QLatin1String("main")) return;
            auto it = std::find_if(inserted.begin(), inserted.end(), [&](const auto& p) { return p.first == last; });
            if (it == inserted.end()) inserted.emplace_back(last, run);
            else it->second += run;
        };
        for (size_t i = 0; i < s.undo.size(); ++i) {
            const UndoEntry& e = s.undo[i];
            if (e.op != SQLITE_INSERT) continue;
            if (e.held != last) {
                count();
                last = e.held;
                run = 0;
            }
            ++run;
        }
        count();
        for (const auto& [held, rows] : inserted)
            if (rows >= kBulkRows) bulkTables << held->table;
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
    // Temporary tables ON COMMIT DELETE ROWS lose the session's rows at the transaction's end
    // (listed again only when the catalogue changed: a schema holds hundreds of tables).
    if (deleteOnCommitVersion != catalogVersion.load() || deleteOnCommitOf != tables.size()) {
        deleteOnCommit.clear();
        for (const auto& t : std::as_const(tables))
            if (t->kind == TableMeta::Kind::TemporaryTable && !t->preserveRows && t->dbAlias == QLatin1String("main")) deleteOnCommit << t->sqliteName;
        deleteOnCommitVersion = catalogVersion.load();
        deleteOnCommitOf = tables.size();
    }
    const bool was = capture;
    capture = false;
    for (const QString& name : std::as_const(deleteOnCommit))
        sqlite3_exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(quoteId(name), quoteId(sessionColumnName())).arg(s.id).toUtf8().constData(), nullptr, nullptr, nullptr);
    capture = was;
    saveSequences();
    if (!s.locks.isEmpty()) {
        std::lock_guard<std::mutex> lg(lockMutex);
        for (const auto& t : s.locks) lockOwner.remove(t);
        anyTableLock = !lockOwner.isEmpty();
        s.locks.clear();
        lockCv.notify_all();
    }
    closeGroup();
    closeMemoryGroup();
    statisticsAfterCommit(bulkTables);
}

// Undoes the session's changes after the first `mark` entries of its log; the transaction stays
// open with what came before (ROLLBACK TO SAVEPOINT, a failed block).
void Database::Impl::rollbackTo(Session::Impl& s, size_t mark)
{
    std::lock_guard<std::recursive_mutex> g(mutex);
    while (!s.savepoints.empty() && s.savepoints.back().second > mark) s.savepoints.pop_back();
    if (mark >= s.undo.size()) return;
    if (!openQueries.empty()) beforeWriting(nullptr);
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
        anyTableLock = true;
        s.locks.insert(t);
    }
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
    d->keptBlocks.reset();
    if (d->server) {
        server::closeSession(*d);
        d->forgetTranslations();
        di.sessions.erase(std::remove(di.sessions.begin(), di.sessions.end(), d.get()), di.sessions.end());
        return;
    }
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
    d->forgetTranslations();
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

void Session::commit()
{
    if (d->server) return server::endTransaction(*d, true);
    d->db->impl().endTransaction(*d, true);
}
void Session::rollback()
{
    if (d->server) return server::endTransaction(*d, false);
    d->db->impl().endTransaction(*d, false);
}
bool Session::inTransaction() const
{
    // A transaction the server opened only for a query's cursor holds no work of the session.
    if (d->server) return d->server->inTransaction && !d->server->cursorsOnly;
    return d->dirty || !d->undo.empty() || !d->locks.isEmpty() || !d->lost.isEmpty();
}
bool Session::changesTemporaryRowsOnly() const
{
    // The server does not tell which tables an open transaction wrote.
    if (d->server) return !d->server->changedData;
    if (!d->locks.isEmpty() || !d->lost.isEmpty())
        return false;
    for (size_t i = 0; i < d->undo.size(); ++i)
        if (d->undo[i].held && d->undo[i].held->db != QLatin1String("temp"))
            return false;
    return true;
}
NlsSettings& Session::nls() { return d->nls; }
const NlsSettings& Session::nls() const { return d->nls; }
QString Session::user() const { return d->user; }
void Session::setUser(const QString& user)
{
    d->user = user.toUpper();
    d->forgetTranslations();
    ++d->userEpoch;
    d->keptBlocks.reset();
}
int Session::uid() const { return d->uid; }
void Session::setUid(int uid) { d->uid = uid; }
void Session::setSysdate(std::optional<korvel::TDateTime> value) { d->sysdate = value; }
korvel::TDateTime Session::sysdate() const
{
    if (d->sysdate) return *d->sysdate;
    if (d->clock) return *d->clock;
    return wallClock();
}

namespace {
struct EvalParts {
    std::mutex mutex;
    QHash<QString, int> numbers;
    QStringList texts;
};
EvalParts& evalParts()
{
    static EvalParts parts;
    return parts;
}
} // namespace

int evalPartNumber(const QString& sql)
{
    EvalParts& p = evalParts();
    std::lock_guard<std::mutex> g(p.mutex);
    auto it = p.numbers.find(sql);
    if (it != p.numbers.end()) return *it;
    p.texts << sql;
    p.numbers.insert(sql, int(p.texts.size()) - 1);
    return int(p.texts.size()) - 1;
}

QString evalPartText(int number)
{
    EvalParts& p = evalParts();
    std::lock_guard<std::mutex> g(p.mutex);
    return p.texts.value(number);
}

// The zone's offset is looked up once for each stretch between two of its transitions: the C
// library's local time reads the zone file again at every call when TZ is unset.
korvel::TDateTime wallClock()
{
    struct Stretch {
        qint64 from = 1, until = 0;   // [from, until) in seconds since the epoch, UTC
        int offset = 0;
    };
    thread_local Stretch stretch;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now < stretch.from || now >= stretch.until) {
        static const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDateTime at = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
        stretch.offset = zone.isValid() ? zone.offsetFromUtc(at) : 0;
        const QTimeZone::OffsetData next = zone.isValid() ? zone.nextTransition(at) : QTimeZone::OffsetData();
        stretch.from = now;
        // Without a transition ahead the offset is checked again in a day.
        stretch.until = next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch() : now + 86400;
    }
    constexpr qint64 kUnixDay = 25569;   // 1970-01-01 as a day of the TDateTime calendar
    const qint64 local = now + stretch.offset;
    const qint64 day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    return korvel::TDateTime(double(kUnixDay + day) + double(local - day * 86400) / 86400.0);
}
Variant Session::currentCompany() const { return d->company; }
void Session::setCurrentCompany(const Variant& company) { d->company = company; }
bool Session::replicationEnabled() const { return d->replication; }
void Session::setReplicationEnabled(bool on) { d->replication = on; }
Variant Session::packageValue(const QString& name) const { return d->packageValues.value(name.toUpper()); }
void Session::setPackageValue(const QString& name, const Variant& value) { d->packageValues.insert(name.toUpper(), value); }
int Session::id() const { return d->id; }
Database& Session::database() const { return *d->db; }

} // namespace oracle
