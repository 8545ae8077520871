// The engine's sessions and statements on a PostgreSQL server: connections, binds and rows,
// transactions with Oracle's statement-level atomicity, and the server's errors as ORA- codes.
#include "platform/oracle/engine_impl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <libpq-fe.h>

namespace oracle::server {

namespace {

QString field(const PGresult* r, int code) { return QString::fromUtf8(r ? PQresultErrorField(r, code) : nullptr); }

// The server's oids of the types the engine binds and reads.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
                   kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
                   kText = 25;

} // namespace

bool namesServer(const QString& target)
{
    static const QRegularExpression keywords(QStringLiteral("^\\s*[a-z_]+\\s*=\\s*\\S"));
    return target.startsWith(QLatin1String("postgresql://")) || target.startsWith(QLatin1String("postgres://"))
        || keywords.match(target).hasMatch();
}

void raiseFrom(const PGresult* r, PGconn* c, const QString& sql, const QString& oracleText)
{
    const QString state = field(r, PG_DIAG_SQLSTATE);
    QString msg = field(r, PG_DIAG_MESSAGE_PRIMARY);
    if (msg.isEmpty()) msg = QString::fromUtf8(c ? PQerrorMessage(c) : "").trimmed();
    // Our own server functions raise Oracle's text already.
    if (msg.startsWith(QLatin1String("ORA-")) && msg.size() > 10) throw OracleError(msg.mid(4, 5).toInt(), msg.mid(11));
    const QString schema = field(r, PG_DIAG_SCHEMA_NAME), table = field(r, PG_DIAG_TABLE_NAME), column = field(r, PG_DIAG_COLUMN_NAME);
    const QString constraint = field(r, PG_DIAG_CONSTRAINT_NAME);
    const QString text = (oracleText.isEmpty() ? sql : oracleText).simplified();
    // The engine names the table, as the module's messages read it.
    if (state == QLatin1String("23505")) raiseOra(1, QStringLiteral("unique constraint (%1.%2) violated").arg(schema, table.isEmpty() ? constraint : table));
    if (state == QLatin1String("23502")) {
        const QString col = rows::quoteId(schema) + QLatin1Char('.') + rows::quoteId(table) + QLatin1Char('.') + rows::quoteId(column);
        if (sql.trimmed().startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)) raiseOra(1407, QStringLiteral("cannot update (%1) to NULL").arg(col));
        raiseOra(1400, QStringLiteral("cannot insert NULL into (%1)").arg(col));
    }
    if (state == QLatin1String("23503")) {
        if (sql.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive))
            raiseOra(2292, QStringLiteral("integrity constraint (%1.%2) violated - child record found").arg(schema, constraint));
        raiseOra(2291, QStringLiteral("integrity constraint (%1.%2) violated - parent key not found").arg(schema, constraint));
    }
    if (state == QLatin1String("22003")) raiseOra(1438, QStringLiteral("value larger than specified precision allowed for this column"));
    if (state == QLatin1String("22001")) raiseOra(12899, QStringLiteral("value too large for column"));
    if (state == QLatin1String("22012")) raiseOra(1476, QStringLiteral("divisor is equal to zero"));
    if (state == QLatin1String("22P02")) raiseOra(1722, QStringLiteral("invalid number"));
    if (state == QLatin1String("2201E") || state == QLatin1String("2201F")) raiseOra(1428, QStringLiteral("argument is out of range"));
    if (state == QLatin1String("22007") || state == QLatin1String("22008")) raiseOra(1830, QStringLiteral("date format picture ends before converting entire input string"));
    if (state == QLatin1String("21000")) raiseOra(1427, QStringLiteral("single-row subquery returns more than one row"));
    if (state == QLatin1String("55P03")) raiseOra(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    if (state == QLatin1String("40P01")) raiseOra(60, QStringLiteral("deadlock detected while waiting for resource"));
    if (state == QLatin1String("55000") && msg.contains(QLatin1String("currval"))) raiseOra(8002, QStringLiteral("sequence CURRVAL is not yet defined in this session"));
    if (state == QLatin1String("42P01")) raiseOra(942, QStringLiteral("table or view does not exist"));
    if (state == QLatin1String("42703")) raiseOra(904, QStringLiteral("%1: invalid identifier").arg(msg));
    if (state == QLatin1String("57014")) raiseOra(1013, QStringLiteral("user requested cancel of current operation"));
    if (state.startsWith(QLatin1String("08")) || (c && PQstatus(c) == CONNECTION_BAD))
        raiseOra(3113, QStringLiteral("end-of-file on communication channel: %1").arg(msg));
    // Anything else is a construct the translation does not carry over: named with the statement.
    raiseOra(3001, QStringLiteral("unimplemented feature: %1 [%2] in \"%3\"").arg(msg, state, text));
}

Connection::Connection(const QString& conninfo)
{
    conn_ = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        PQfinish(conn_);
        conn_ = nullptr;
        // The address is not repeated: a URI may carry a password.
        raiseOra(12541, QStringLiteral("TNS:no listener: não foi possível conectar ao servidor de banco de dados: %1").arg(why));
    }
    PQsetClientEncoding(conn_, "UTF8");
    // Notices (a schema that exists already) are no one's business.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // The planner reorders joins in groups of four: the list's thirty tables are written in the
    // order they are read (the invoice, then what it refers to), and searching orders eight at a
    // time took 26 ms to plan it against 6 ms, for no faster a plan (its randomised search past
    // that, longer still). A
    // cursor is planned for all its rows, as the query is: its caller reads them all as the clerk
    // scrolls, and the plans made for a first tenth walk an index where a sort is faster.
    exec(QStringLiteral("SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'; SET client_min_messages = warning; SET lc_numeric = 'C';"
                        " SET join_collapse_limit = 4; SET from_collapse_limit = 8; SET cursor_tuple_fraction = 1"));
    // The savepoint around each statement of a transaction and its release, parsed once.
    for (const auto& [name, sql] : {std::pair{kSavepoint, "SAVEPOINT krv_s"}, std::pair{kRelease, "RELEASE SAVEPOINT krv_s"}}) {
        PGresult* r = PQprepare(conn_, name, sql, 0, nullptr);
        struct Clear { PGresult* r; ~Clear() { PQclear(r); } } clear{r};
        if (PQresultStatus(r) != PGRES_COMMAND_OK) raiseFrom(r, conn_, QString::fromLatin1(sql));
    }
}

void Connection::inTransaction(const QString& begin, const std::function<void()>& work)
{
    exec(begin);
    try {
        work();
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (const OracleError&) {
        }
        throw;
    }
}

Connection::~Connection()
{
    if (conn_) PQfinish(conn_);
}

QByteArray Connection::withDeferred(const QByteArray& sql)
{
    if (deferred_.empty()) return sql;
    QByteArray text;
    for (const auto& d : takeDeferred()) text += d + "; ";
    return text + sql;
}

void Connection::flush()
{
    if (!deferred_.empty()) exec(QString());
}

void Connection::exec(const QString& sql)
{
    QByteArray text = sql.toUtf8();
    if (!deferred_.empty()) text = text.isEmpty() ? withDeferred(QByteArray()).chopped(2) : withDeferred(text);
    PGresult* r = PQexec(conn_, text.constData());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        struct Clear { PGresult* r; ~Clear() { PQclear(r); } } clear{r};
        raiseFrom(r, conn_, sql);
    }
    PQclear(r);
}

QStringList Connection::column(const QString& sql, const std::vector<QString>& params)
{
    flush();
    std::vector<QByteArray> bytes;
    std::vector<const char*> values;
    for (const auto& p : params) bytes.push_back(p.toUtf8());
    for (const auto& b : bytes) values.push_back(b.constData());
    PGresult* r = PQexecParams(conn_, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    struct Clear { PGresult* r; ~Clear() { PQclear(r); } } clear{r};
    if (PQresultStatus(r) != PGRES_TUPLES_OK) raiseFrom(r, conn_, sql);
    QStringList out;
    for (int i = 0; i < PQntuples(r); ++i) out << QString::fromUtf8(PQgetvalue(r, i, 0));
    return out;
}

namespace {

void forget(SessionState& ss, Result* r)
{
    ss.cursors.erase(std::remove(ss.cursors.begin(), ss.cursors.end(), r), ss.cursors.end());
    r->owner = nullptr;
}

// The transaction begun for cursors alone ends with its last cursor: nothing else is in it.
void endCursorsOnly(SessionState& ss)
{
    if (!ss.cursorsOnly || !ss.cursors.empty() || !ss.inTransaction) return;
    ss.cursorsOnly = false;
    ss.inTransaction = false;
    ++ss.transactionNo;
    ss.conn->exec(QStringLiteral("COMMIT"));
}

// Runs SQL text of several statements and gives the result of the one that returns rows; on an
// error, what ran of it is undone to `savepoint` and the error is raised.
PGresult* fetchRows(SessionState& ss, const QByteArray& sql)
{
    PGconn* c = ss.conn->handle();
    if (!PQsendQuery(c, ss.conn->withDeferred(sql).constData())) raiseFrom(nullptr, c, QString::fromUtf8(sql));
    PGresult* rows = nullptr;
    PGresult* failed = nullptr;
    while (PGresult* r = PQgetResult(c)) {
        const auto st = PQresultStatus(r);
        if (st == PGRES_TUPLES_OK && !rows) rows = r;
        else if ((st == PGRES_FATAL_ERROR || st == PGRES_NONFATAL_ERROR) && !failed) failed = r;
        else PQclear(r);
    }
    if (!failed) return rows;
    PQclear(rows);
    struct Clear { PGresult* r; ~Clear() { PQclear(r); } } clear{failed};
    try {
        ss.conn->exec(QStringLiteral("ROLLBACK TO SAVEPOINT krv_f; RELEASE SAVEPOINT krv_f"));
    } catch (const OracleError&) {
        // The connection is gone: the fetch's own error is the one to report.
    }
    raiseFrom(failed, c, QString::fromUtf8(sql));
}

// The cursor's next batch (or all its rows) behind the rows already read; a short batch is its
// last, and the cursor is closed.
void fetchMore(Result& r, bool all)
{
    SessionState& ss = *r.owner;
    const QByteArray count = all ? QByteArrayLiteral("ALL") : QByteArray::number(r.batch);
    PGresult* batch = nullptr;
    try {
        batch = fetchRows(ss, "SAVEPOINT krv_f; FETCH " + count + " FROM " + r.cursor + "; RELEASE SAVEPOINT krv_f");
    } catch (...) {
        r.more = false;
        forget(ss, &r);
        throw;
    }
    r.kept.push_back(batch);
    if (all || PQntuples(batch) < r.batch) {
        r.more = false;
        forget(ss, &r);
        ss.conn->exec(QStringLiteral("CLOSE ") + QString::fromLatin1(r.cursor));
        endCursorsOnly(ss);
    }
}

// Before the transaction (or the part of it a savepoint covers) ends, the open cursors' rows are
// read to their end: an Oracle cursor reads on past a COMMIT or a ROLLBACK, the server's closes.
void keepCursorRows(SessionState& ss)
{
    while (!ss.cursors.empty()) fetchMore(*ss.cursors.front(), true);
}

} // namespace

Result::~Result()
{
    if (rows) PQclear(rows);
    for (PGresult* k : kept) PQclear(k);
    if (!owner) return;
    SessionState& ss = *owner;
    forget(ss, this);
    // A cursor left before its end (a list closed on its first rows) is closed on the server.
    try {
        ss.conn->exec(QStringLiteral("CLOSE ") + QString::fromLatin1(cursor));
        endCursorsOnly(ss);
    } catch (const OracleError&) {
    }
}

namespace {

// The session's values that the server's functions read (NLS, user, SYSDATE), sent when changed.
void applySettings(Session::Impl& s)
{
    Database::Impl& d = s.db->impl();
    const NlsSettings& n = s.nls;
    // Compared field by field: this runs before every statement, and the values seldom change.
    SessionState::Settings now{n.decimalChar, n.groupChar, n.dateFormat, s.user, n.timeZone, s.uid, d.lockTimeoutMs, s.sysdate};
    if (s.server->applied == now) return;
    const QByteArray sysdate = s.sysdate ? timestampText(*s.sysdate) : QByteArray();
    // The session's time zone is Oracle's SESSIONTIMEZONE (an offset such as -03:00), not the server's zone name.
    const char* sql = "SELECT set_config('korvel.nls_decimal', $1, false), set_config('korvel.nls_group', $2, false),"
                      " set_config('korvel.nls_date_format', $3, false), set_config('korvel.user', $4, false),"
                      " set_config('korvel.uid', $5, false), set_config('korvel.sysdate', $6, false), set_config('lock_timeout', $7, false),"
                      " set_config('korvel.time_zone', $8, false)";
    const QByteArray v[] = {QString(n.decimalChar).toUtf8(), QString(n.groupChar).toUtf8(), n.dateFormat.toUtf8(), s.user.toUtf8(),
                            QByteArray::number(s.uid), sysdate, QByteArray::number(d.lockTimeoutMs), n.timeZone.toUtf8()};
    const char* values[8];
    for (int i = 0; i < 8; ++i) values[i] = v[i].constData();
    s.server->conn->flush();
    PGresult* r = PQexecParams(s.server->conn->handle(), sql, 8, nullptr, values, nullptr, nullptr, 0);
    struct Clear { PGresult* r; ~Clear() { PQclear(r); } } clear{r};
    if (PQresultStatus(r) != PGRES_TUPLES_OK) raiseFrom(r, s.server->conn->handle(), QString::fromUtf8(sql));
    s.server->applied = std::move(now);
}

// Opens the session's transaction when none is open: its BEGIN goes in front of the command that
// opens it, in the same round trip. Work other than a cursor's makes it the session's pending
// transaction.
void begin(Session::Impl& s, bool forCursor = false)
{
    SessionState& ss = *s.server;
    if (!forCursor) ss.cursorsOnly = false;
    if (ss.inTransaction) return;
    ss.conn->defer("BEGIN");
    ss.inTransaction = true;
    ss.cursorsOnly = forCursor;
}

// The rows of a table function as the server reads them back (json_to_recordset): numbers and
// dates as their exact texts, Nulls as null.
Variant rowsAsJson(const RoutineInfo& routine, const PipelinedResult& result)
{
    QJsonArray rows;
    for (const auto& r : result.rows) {
        QJsonObject o;
        for (size_t c = 0; c < routine.columns.size(); ++c) {
            const Variant v = c < r.size() ? r[c] : Variant();
            const QString& name = routine.columns[c].name;
            if (v.IsNull() || (v.type() == Variant::Type::String && v.AsString().isEmpty())) o.insert(name, QJsonValue());
            else if (v.type() == Variant::Type::Date) o.insert(name, QString::fromLatin1(timestampText(v.AsDateTime())));
            else if (v.type() == Variant::Type::String) o.insert(name, v.AsString());
            else o.insert(name, QString::fromLatin1(numberText(v)));
        }
        rows.append(o);
    }
    return Variant(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
}

// A query that only gives back the values of calls run here (SELECT f(:x) v FROM DUAL, as the
// module asks a package for an amount or a key's state) is answered here: its row is what the
// server would give for those numbers and texts, without the round trip. Null when the statement
// must go to the server.
PGresult* hoistedRow(Connection& conn, const Translation& tr, const std::vector<Variant>& values)
{
    static const QRegularExpression shape(QStringLiteral(
        "^SELECT (\\$\\d+::(?:numeric|text) AS \"(?:[^\"]|\"\")*\"(?:, \\$\\d+::(?:numeric|text) AS \"(?:[^\"]|\"\")*\")*) FROM \"SYS\"\\.\"DUAL\" AS \"DUAL\"$"));
    static const QRegularExpression item(QStringLiteral("\\$(\\d+)::(numeric|text) AS \"((?:[^\"]|\"\")*)\""));
    if (tr.kind != Translation::Kind::Query || tr.hoisted.empty()) return nullptr;
    const auto m = shape.match(tr.sql);
    if (!m.hasMatch()) return nullptr;
    std::vector<QByteArray> names, texts;
    std::vector<bool> nulls;
    std::vector<unsigned> types;
    for (auto it = item.globalMatch(m.capturedView(1)); it.hasNext();) {
        const auto c = it.next();
        const qsizetype at = c.capturedView(1).toLongLong() - 1;
        // Only the values computed here: a bind of the caller's is the server's to convert.
        if (at < tr.params.size() || at >= qsizetype(values.size())) return nullptr;
        const Variant& v = values[size_t(at)];
        QByteArray text;
        const bool asText = c.capturedView(2) == QLatin1String("text");
        if (asText) {
            // A text goes as it is ('' is Null, as every bind); anything else the server converts.
            if (v.type() != Variant::Type::String && v.type() != Variant::Type::Null) return nullptr;
            text = v.AsString().toUtf8();
            if (text.contains('\0')) return nullptr;
        } else {
            switch (v.type()) {
            case Variant::Type::Null: break;
            case Variant::Type::Integer:
            case Variant::Type::Double:
            case Variant::Type::Currency:
            case Variant::Type::Boolean:
                text = numberText(v);
                // A number written with an exponent (or none at all) reads back as the server
                // writes it, which is not this text: the server says.
                if (text.contains('e') || text.contains('E') || text.contains('n') || text.contains('i')) return nullptr;
                break;
            default: return nullptr;
            }
        }
        names.push_back(c.captured(3).replace(QStringLiteral("\"\""), QStringLiteral("\"")).toUtf8());
        nulls.push_back(v.type() == Variant::Type::Null || (asText && text.isEmpty()));
        texts.push_back(text);
        types.push_back(asText ? kText : kNumeric);
    }
    PGresult* r = PQmakeEmptyPGresult(conn.handle(), PGRES_TUPLES_OK);
    std::vector<PGresAttDesc> columns(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        columns[i] = PGresAttDesc{};
        columns[i].name = names[i].data();
        columns[i].typid = types[i];
        columns[i].typlen = -1;
        columns[i].atttypmod = -1;
    }
    bool ok = r && PQsetResultAttrs(r, int(columns.size()), columns.data());
    for (size_t i = 0; ok && i < texts.size(); ++i)
        ok = PQsetvalue(r, 0, int(i), nulls[i] ? nullptr : texts[i].data(), nulls[i] ? -1 : int(texts[i].size()));
    if (!ok) {
        PQclear(r);
        return nullptr;
    }
    return r;
}

} // namespace

void openSession(Database::Impl& d, Session::Impl& s)
{
    s.server = std::make_unique<SessionState>();
    s.server->conn = std::make_unique<Connection>(d.server->conninfo);
    // Each session has its own rows of the global temporary tables.
    QStringList temps;
    for (const auto& t : std::as_const(d.tables)) {
        if (t->kind != TableMeta::Kind::TemporaryTable) continue;
        temps << QStringLiteral("CREATE TEMP TABLE %1 (LIKE %2 INCLUDING DEFAULTS INCLUDING IDENTITY INCLUDING INDEXES) ON COMMIT %3 ROWS")
                     .arg(rows::quoteId(t->sqliteName), ServerDialect::postgres().table(*t), t->preserveRows ? QStringLiteral("PRESERVE") : QStringLiteral("DELETE"));
    }
    if (!temps.isEmpty()) s.server->conn->exec(temps.join(QStringLiteral("; ")));
}

void closeSession(Session::Impl& s)
{
    if (!s.server) return;
    // Its cursors end with it: their statements give no more rows.
    for (Result* r : s.server->cursors) {
        r->owner = nullptr;
        r->more = false;
    }
    s.server->cursors.clear();
    // What a session leaves open is undone, as when an Oracle session ends without COMMIT.
    try {
        if (s.server->inTransaction) s.server->conn->exec(QStringLiteral("ROLLBACK"));
    } catch (const OracleError&) {
    }
    s.server.reset();
}

std::unique_ptr<Result> execute(Session::Impl& s, const Translation& tr, const std::vector<Variant>& bound, const QString& oracleText,
                                int fetchRows)
{
    SessionState& ss = *s.server;
    // The registered functions the statement calls with known arguments run here, first.
    // Their values follow the statement's own binds (a copy of them only where there are any).
    std::vector<Variant> withHoisted;
    if (!tr.hoisted.empty()) withHoisted = bound;
    for (const auto& h : tr.hoisted) {
        std::vector<Variant> args;
        for (const auto& [param, literal] : h.args) args.push_back(param >= 0 ? bound[size_t(param)] : literal);
        const RoutineInfo* routine = s.db->impl().reg.at(h.routine);
        withHoisted.push_back(routine->pipelined ? rowsAsJson(*routine, routine->pipelined(*s.owner, args)) : routine->function(*s.owner, args));
    }
    const std::vector<Variant>& values = tr.hoisted.empty() ? bound : withHoisted;
    if (PGresult* row = fetchRows == 0 ? hoistedRow(*ss.conn, tr, values) : nullptr) {
        auto out = std::make_unique<Result>();
        out->rows = row;
        out->count = PQntuples(row);
        return out;
    }
    applySettings(s);
    const bool locks = tr.ast && tr.ast->query && tr.ast->query->forUpdate;
    if (tr.kind == Translation::Kind::Dml || locks) begin(s);
    // A query read a few rows at a time comes through a cursor, which lives in a transaction; one
    // that locks its rows locks them all at once, as Oracle's does, and is read whole.
    const bool throughCursor = fetchRows > 0 && tr.kind == Translation::Kind::Query && !locks;
    if (throughCursor) begin(s, true);
    if (locks) ss.changedData = true;
    for (const auto& t : tr.writeTables) {
        if (ss.changedData) break;
        const TableMeta* m = s.db->impl().findTable(t.section(QLatin1Char('.'), 0, 0), t.section(QLatin1Char('.'), 1), QString());
        if (!m || m->kind != TableMeta::Kind::TemporaryTable) ss.changedData = true;
    }
    // A failed statement inside a transaction undoes itself only, as on Oracle (the server
    // would otherwise refuse everything up to the ROLLBACK).
    const bool guarded = ss.inTransaction;
    std::vector<QByteArray> bytes(values.size());
    std::vector<const char*> ptrs(values.size(), nullptr);
    std::vector<int> lengths(values.size(), 0), formats(values.size(), 0);
    std::vector<unsigned> types(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const ColumnType hint = i < tr.paramHints.size() ? tr.paramHints[i] : ColumnType::Unknown;
        Variant v = values[i];
        if (v.type() == Variant::Type::String && v.AsString().isEmpty()) v = Variant();   // '' is Null
        // An operand of || adds its text: a number's by the session's NLS, as Oracle writes it.
        if (!v.IsNull() && hint != ColumnType::Unknown && hint != ColumnType::Clob) v = convertBind(v, hint, s.nls);
        // Blanks met as a number or a date are Null, as Oracle's TO_NUMBER and TO_DATE read them.
        if ((hint == ColumnType::Number || hint == ColumnType::Date) && v.type() == Variant::Type::String && v.AsString().trimmed().isEmpty()) v = Variant();
        switch (v.type()) {
        case Variant::Type::Null: continue;
        case Variant::Type::Integer:
        case Variant::Type::Double:
        case Variant::Type::Currency:
        case Variant::Type::Boolean:
            bytes[i] = numberText(v);
            types[i] = kNumeric;
            break;
        case Variant::Type::Date:
            bytes[i] = timestampText(v.AsDateTime());
            types[i] = kTimestamp;
            break;
        case Variant::Type::Bytes:
            bytes[i] = v.AsBytes();
            formats[i] = 1;
            types[i] = kBytea;
            break;
        case Variant::Type::String:
            bytes[i] = v.AsString().toUtf8();
            break;
        }
        ptrs[i] = bytes[i].constData();
        lengths[i] = int(bytes[i].size());
    }
    // The types the statement writes win over the values' own.
    for (size_t i = 0; i < values.size() && i < tr.paramHints.size(); ++i)
        if (tr.paramHints[i] != ColumnType::Unknown && tr.paramHints[i] != ColumnType::Clob) types[i] = 0;
    const QByteArray cursor = throughCursor ? "krv_c" + QByteArray::number(++ss.cursorNo) : QByteArray();
    const QByteArray& sql = tr.serverSql;
    const QByteArray text = throughCursor ? "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + sql : sql;
    bool released = false;
    PGresult* r = runStatement(ss, s.db->impl().catalogVersion.load(), text, tr.serverSqlHash, int(values.size()), types.data(), ptrs.data(), lengths.data(),
                               formats.data(), guarded, !throughCursor, released);
    const auto status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        struct Clear { PGresult* r; ~Clear() { PQclear(r); } } clear{r};
        if (guarded) {
            try {
                ss.conn->exec(QStringLiteral("ROLLBACK TO SAVEPOINT krv_s; RELEASE SAVEPOINT krv_s"));
            } catch (const OracleError&) {
                // The connection is gone: the statement's own error is the one to report.
            }
        }
        raiseFrom(r, ss.conn->handle(), tr.sql, oracleText);
    }
    if (guarded && !released) ss.conn->exec(QStringLiteral("RELEASE SAVEPOINT krv_s"));
    auto out = std::make_unique<Result>();
    if (throughCursor) {
        PQclear(r);
        // The caller's first rows and the one it reads ahead come in the first batch.
        out->owner = &ss;
        out->cursor = cursor;
        out->batch = fetchRows + 1;
        out->more = true;
        ss.cursors.push_back(out.get());
        fetchMore(*out, false);
        out->rows = out->kept.front();
        out->kept.erase(out->kept.begin());
        out->count = PQntuples(out->rows);
        return out;
    }
    out->rows = r;
    out->count = status == PGRES_TUPLES_OK ? PQntuples(r) : 0;
    out->changed = std::atoi(PQcmdTuples(r));
    return out;
}

bool next(Result& r, const Translation& tr, const NlsSettings& nls, std::vector<Variant>& row)
{
    (void)nls;
    while (r.rows && r.at + 1 >= r.count && (!r.kept.empty() || r.more)) {
        if (r.kept.empty()) fetchMore(r, false);
        PQclear(r.rows);
        r.rows = r.kept.front();
        r.kept.erase(r.kept.begin());
        r.at = -1;
        r.count = PQntuples(r.rows);
    }
    if (!r.rows || r.at + 1 >= r.count) {
        r.at = r.count;
        return false;
    }
    ++r.at;
    const int n = PQnfields(r.rows);
    row.clear();
    row.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (PQgetisnull(r.rows, r.at, i)) {
            row.emplace_back();
            continue;
        }
        const char* v = PQgetvalue(r.rows, r.at, i);
        const int len = PQgetlength(r.rows, r.at, i);
        const unsigned oid = PQftype(r.rows, i);
        const ColumnType declared = i < int(tr.columns.size()) ? tr.columns[size_t(i)].type : ColumnType::Unknown;
        switch (oid) {
        case kNumeric:
        case kInt2:
        case kInt4:
        case kInt8:
        case kFloat4:
        case kFloat8:
            row.push_back(numberOf(v, len));
            break;
        case kBool:
            row.emplace_back(qint64(v[0] == 't' ? 1 : 0));
            break;
        case kDate:
        case kTimestamp:
        case kTimestampTz:
            row.push_back(dateOf(v, len));
            break;
        case kBytea: {
            size_t size = 0;
            unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &size);
            row.emplace_back(QByteArray(reinterpret_cast<const char*>(raw), qsizetype(size)));
            PQfreemem(raw);
            break;
        }
        default: {
            // Text: '' never reaches the module, as on Oracle.
            if (len == 0) {
                row.emplace_back();
                break;
            }
            const QString s = QString::fromUtf8(v, len);
            if (declared == ColumnType::Date) {
                try {
                    row.push_back(convertBind(Variant(s), ColumnType::Date, nls));
                    break;
                } catch (const OracleError&) {
                }
            }
            row.emplace_back(s);
        }
        }
    }
    return true;
}

void endTransaction(Session::Impl& s, bool commit)
{
    SessionState& ss = *s.server;
    if (ss.inTransaction) keepCursorRows(ss);
    s.savepoints.clear();
    ss.changedData = false;
    ss.cursorsOnly = false;
    if (!ss.inTransaction) return;
    ss.inTransaction = false;
    ++ss.transactionNo;
    ss.conn->exec(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
}

// The savepoint goes with the next command: none reads it before.
void savepoint(Session::Impl& s, const QString& name)
{
    begin(s);
    s.server->conn->defer((QStringLiteral("SAVEPOINT ") + rows::quoteId(name)).toUtf8());
}

void rollbackTo(Session::Impl& s, const QString& name)
{
    if (!s.server->inTransaction)
        raiseOra(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(name));
    keepCursorRows(*s.server);
    Connection& conn = *s.server->conn;
    PGresult* r = PQexec(conn.handle(), conn.withDeferred((QStringLiteral("ROLLBACK TO SAVEPOINT ") + rows::quoteId(name)).toUtf8()).constData());
    struct Clear { PGresult* r; ~Clear() { PQclear(r); } } clear{r};
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        if (field(r, PG_DIAG_SQLSTATE) == QLatin1String("3B001"))
            raiseOra(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(name));
        raiseFrom(r, s.server->conn->handle(), QString());
    }
}

void lockTables(Session::Impl& s, const sql::Statement& st, const QStringList& tables)
{
    Database::Impl& d = s.db->impl();
    applySettings(s);
    begin(s);
    QStringList names;
    for (const auto& t : tables) {
        const TableMeta* m = d.findTable(t.section(QLatin1Char('.'), 0, 0), t.section(QLatin1Char('.'), 1), QString());
        if (m) names << ServerDialect::postgres().table(*m);
    }
    if (names.isEmpty()) return;
    s.server->changedData = true;
    QString sql = QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names.join(QStringLiteral(", ")));
    if (st.lockWaitSeconds == 0) sql += QStringLiteral(" NOWAIT");
    s.server->conn->defer("SAVEPOINT krv_s");
    try {
        if (st.lockWaitSeconds > 0) s.server->conn->exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(qint64(st.lockWaitSeconds) * 1000));
        s.server->conn->exec(sql);
    } catch (...) {
        s.server->conn->exec(QStringLiteral("ROLLBACK TO SAVEPOINT krv_s; RELEASE SAVEPOINT krv_s"));
        throw;
    }
    s.server->conn->defer("RELEASE SAVEPOINT krv_s");
}

void runAtomically(Session::Impl& s, const std::function<void()>& work)
{
    applySettings(s);
    begin(s);
    SessionState& ss = *s.server;
    const QString name = QStringLiteral("krv_t%1").arg(ss.blockDepth++);
    // The savepoint and its release go with the statements around them.
    ss.conn->defer("SAVEPOINT " + name.toUtf8());
    try {
        work();
    } catch (...) {
        --ss.blockDepth;
        try {
            keepCursorRows(ss);
            if (ss.inTransaction) ss.conn->exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1").arg(name));
        } catch (const OracleError&) {
        }
        throw;
    }
    --ss.blockDepth;
    if (ss.inTransaction) ss.conn->defer("RELEASE SAVEPOINT " + name.toUtf8());
}

void runBlock(Session::Impl& s, const std::function<void()>& block)
{
    SessionState& ss = *s.server;
    const QString name = QStringLiteral("krv_b%1").arg(ss.blockDepth);
    const bool open = ss.inTransaction;
    const quint64 transaction = ss.transactionNo;
    if (open) ss.conn->defer("SAVEPOINT " + name.toUtf8());
    ++ss.blockDepth;
    try {
        block();
    } catch (...) {
        --ss.blockDepth;
        try {
            // What the block changed since its start, or since the last COMMIT it ran.
            keepCursorRows(ss);
            if (open && ss.transactionNo == transaction && ss.inTransaction) ss.conn->exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
            else if (ss.inTransaction) endTransaction(s, false);
        } catch (const OracleError&) {
        }
        throw;
    }
    --ss.blockDepth;
    if (open && ss.transactionNo == transaction && ss.inTransaction) ss.conn->defer("RELEASE SAVEPOINT " + name.toUtf8());
}

} // namespace oracle::server
