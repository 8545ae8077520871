// The statements a session sends to the server: each text it sends again is parsed and planned
// once per connection and run by name after that; a statement inside a transaction goes with its
// savepoint and release in one round trip.
#include "platform/oracle/engine_impl.h"

#include <libpq-fe.h>

namespace oracle::server {

PreparedStatements::Entry* PreparedStatements::touch(const Key& key)
{
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        order_.splice(order_.begin(), order_, it->at);
        ++it->runs;
        return &*it;
    }
    order_.push_front(key);
    entries_.insert(key, Entry{{}, order_.begin(), 1});
    while (int(entries_.size()) > kBound) {
        auto last = entries_.find(order_.back());
        if (!last->name.isEmpty()) dropped.push_back(last->name);
        entries_.erase(last);
        order_.pop_back();
    }
    return &*entries_.find(key);
}

void PreparedStatements::forget(const Key& key)
{
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    if (!it->name.isEmpty()) dropped.push_back(it->name);
    order_.erase(it->at);
    entries_.erase(it);
}

void PreparedStatements::clear()
{
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
        if (!it->name.isEmpty()) dropped.push_back(it->name);
    entries_.clear();
    order_.clear();
    untypedAsText.clear();
}

namespace {

QByteArray stateOf(const PGresult* r) { return QByteArray(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr); }

// The names that fell out of the cache are deallocated on the server, while the connection can
// take commands (not inside a transaction the server has aborted).
void deallocateDropped(Connection& conn, PreparedStatements& ps)
{
    if (ps.dropped.empty() || PQtransactionStatus(conn.handle()) == PQTRANS_INERROR) return;
    QStringList sql;
    for (const auto& name : ps.dropped) sql << QStringLiteral("DEALLOCATE ") + QString::fromLatin1(name);
    ps.dropped.clear();
    conn.exec(sql.join(QStringLiteral("; ")));
}

struct Send {
    const QByteArray& text;
    int n;
    const unsigned* types;
    const char* const* values;
    const int* lengths;
    const int* formats;
    QByteArray name;   // the prepared statement to run; empty: the text itself, unnamed
    bool parse;        // prepare `name` first
    bool guarded;
};

// The commands one after the other, each waiting for its answer: a connection that cannot enter
// pipeline mode.
PGresult* sendOneByOne(Connection& conn, const Send& s, bool& prepared)
{
    PGconn* c = conn.handle();
    if (s.guarded) conn.exec(QStringLiteral("SAVEPOINT krv_s"));
    else conn.flush();
    if (s.name.isEmpty()) return PQexecParams(c, s.text.constData(), s.n, s.types, s.values, s.lengths, s.formats, 0);
    if (s.parse) {
        PGresult* p = PQprepare(c, s.name.constData(), s.text.constData(), s.n, s.types);
        if (PQresultStatus(p) != PGRES_COMMAND_OK) return p;
        PQclear(p);
        prepared = true;
    }
    return PQexecPrepared(c, s.name.constData(), s.n, s.values, s.lengths, s.formats, 0);
}

// The commands left to go on the connection, savepoint, preparation, the statement and the
// release, as many of them as apply, sent at once and read back in order; a command the server
// did not run because one before it failed comes as aborted. Gives the statement's result, or
// the error of the command that stopped it.
PGresult* sendPipeline(Connection& conn, const Send& s, bool& prepared, bool& released)
{
    PGconn* c = conn.handle();
    if (!PQenterPipelineMode(c)) return sendOneByOne(conn, s, prepared);
    enum Role { Deferred, Savepoint, Parse, Run, Release };
    std::vector<Role> roles;
    bool sent = true;
    for (const auto& command : conn.takeDeferred()) {
        sent = sent && PQsendQueryParams(c, command.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        roles.push_back(Deferred);
    }
    if (s.guarded) {
        sent = sent && PQsendQueryPrepared(c, Connection::kSavepoint, 0, nullptr, nullptr, nullptr, 0);
        roles.push_back(Savepoint);
    }
    if (s.parse) {
        sent = sent && PQsendPrepare(c, s.name.constData(), s.text.constData(), s.n, s.types);
        roles.push_back(Parse);
    }
    sent = sent
           && (s.name.isEmpty() ? PQsendQueryParams(c, s.text.constData(), s.n, s.types, s.values, s.lengths, s.formats, 0)
                                : PQsendQueryPrepared(c, s.name.constData(), s.n, s.values, s.lengths, s.formats, 0));
    roles.push_back(Run);
    if (s.guarded) {
        sent = sent && PQsendQueryPrepared(c, Connection::kRelease, 0, nullptr, nullptr, nullptr, 0);
        roles.push_back(Release);
    }
    sent = sent && PQpipelineSync(c);
    std::vector<PGresult*> results(roles.size(), nullptr);
    for (size_t i = 0; sent && i <= roles.size(); ++i) {
        PGresult* got = PQgetResult(c);
        if (!got) break;
        if (PQresultStatus(got) == PGRES_PIPELINE_SYNC) {
            PQclear(got);
            break;
        }
        if (i < roles.size()) results[i] = got;
        else PQclear(got);
        while (PGresult* rest = PQgetResult(c)) PQclear(rest);   // the command's end
    }
    PQexitPipelineMode(c);
    PGresult* out = nullptr;
    for (size_t i = 0; i < roles.size(); ++i) {
        PGresult* r = results[i];
        const bool ok = r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
        if (roles[i] == Release) released = ok;
        if (!out && (roles[i] == Run || !ok)) {
            // Nothing after a failed savepoint or preparation ran: its error (or the
            // connection's) is the statement's.
            out = r ? r : PQmakeEmptyPGresult(c, PGRES_FATAL_ERROR);
            continue;
        }
        if (roles[i] == Parse) prepared = true;
        PQclear(r);
    }
    return out ? out : PQmakeEmptyPGresult(c, PGRES_FATAL_ERROR);
}

} // namespace

PGresult* runStatement(SessionState& ss, quint64 catalogVersion, const QByteArray& text, size_t textHash, int n, const unsigned* types,
                       const char* const* values, const int* lengths, const int* formats, bool guarded, bool kept, bool& released)
{
    Connection& conn = *ss.conn;
    PreparedStatements& ps = ss.prepared;
    released = false;
    if (ps.catalogVersion != catalogVersion) {
        ps.clear();
        ps.catalogVersion = catalogVersion;
    }
    const PreparedStatements::Key key{text, textHash, QByteArray(reinterpret_cast<const char*>(types), qsizetype(sizeof(unsigned)) * n)};
    // A bind the statement gives no type to (a Null, a text met only by IS NULL) is text, as on
    // Oracle; a text found so once goes so at once after.
    const bool untyped = std::find(types, types + n, 0u) != types + n;
    auto asText = [&] {
        constexpr unsigned kText = 25;
        std::vector<unsigned> typed(types, types + n);
        for (auto& t : typed)
            if (t == 0) t = kText;
        return runStatement(ss, catalogVersion, text, textHash, n, typed.data(), values, lengths, formats, guarded, kept, released);
    };
    // A text made for one run only goes as it is.
    if (!kept) {
        bool prepared = false;
        const Send s{text, n, types, values, lengths, formats, {}, false, guarded};
        PGresult* r = guarded || conn.hasDeferred() ? sendPipeline(conn, s, prepared, released)
                                                    : PQexecParams(conn.handle(), text.constData(), n, types, values, lengths, formats, 0);
        if (!untyped || stateOf(r) != "42P18") return r;
        PQclear(r);
        if (guarded) conn.exec(QStringLiteral("ROLLBACK TO SAVEPOINT krv_s; RELEASE SAVEPOINT krv_s"));
        return asText();
    }
    if (untyped && ps.untypedAsText.contains(key)) return asText();
    for (int attempt = 0;; ++attempt) {
        PreparedStatements::Entry* e = ps.touch(key);
        Send s{text, n, types, values, lengths, formats, e->name, false, guarded};
        if (s.name.isEmpty() && e->runs > 1) {
            s.name = ps.newName();
            s.parse = true;
        }
        deallocateDropped(conn, ps);
        bool prepared = false;
        PGresult* r = s.guarded || s.parse || conn.hasDeferred() ? sendPipeline(conn, s, prepared, released)
                      : s.name.isEmpty()   ? PQexecParams(conn.handle(), text.constData(), n, types, values, lengths, formats, 0)
                                           : PQexecPrepared(conn.handle(), s.name.constData(), n, values, lengths, formats, 0);
        if (prepared) ps.touch(key)->name = s.name;
        if (untyped && stateOf(r) == "42P18") {
            PQclear(r);
            if (guarded) conn.exec(QStringLiteral("ROLLBACK TO SAVEPOINT krv_s; RELEASE SAVEPOINT krv_s"));
            if (ps.untypedAsText.size() >= PreparedStatements::kBound) ps.untypedAsText.clear();
            ps.untypedAsText.insert(key);
            return asText();
        }
        // A table made again under the plan ("cached plan must not change result type" when
        // another program changed it): prepared again, once.
        if (attempt > 0 || s.parse || s.name.isEmpty() || stateOf(r) != "0A000") return r;
        PQclear(r);
        if (guarded) conn.exec(QStringLiteral("ROLLBACK TO SAVEPOINT krv_s; RELEASE SAVEPOINT krv_s"));
        ps.forget(key);
        ps.touch(key);
    }
}

} // namespace oracle::server
