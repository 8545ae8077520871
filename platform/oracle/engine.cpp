// The database: the routine registry, the functions every connection gets, pipelined table
// functions, and opening and closing the file.
#include "platform/oracle/engine_impl.h"
#include "platform/core/nao_disponivel.h"

#include <QCryptographicHash>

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

void Registry::addServerTwin(const QString& name, std::vector<ColumnType> args)
{
    const int id = idOf(name);
    if (id < 0 || (!routines_[size_t(id)]->function && !routines_[size_t(id)]->pipelined)) raiseOra(6550, QStringLiteral("no function %1 to give a server twin").arg(name));
    routines_[size_t(id)]->serverTwin = true;
    routines_[size_t(id)]->serverArgs = std::move(args);
}

const RoutineInfo* Registry::find(const QString& name) const
{
    return at(idOf(name));
}

void Registry::addTrigger(const QString& table, SqlTrigger trigger, const QString& whenNewSet)
{
    triggers_.push_back(std::make_unique<RowTrigger>(RowTrigger{table.toUpper(), std::move(trigger), whenNewSet.toUpper()}));
}

std::vector<const RowTrigger*> Registry::triggersOn(const QString& table) const
{
    std::vector<const RowTrigger*> out;
    for (const auto& t : triggers_)
        if (t->table == table) out.push_back(t.get());
    return out;
}

// ------------------------------------------------------------------ the connection's functions

namespace {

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

// KRV_EVAL(part, v1, v2...): a part of an expression too deep for SQLite's parser, run as a
// statement of its own with the values its columns and binds had in the row.
void fnEval(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* d = static_cast<Database::Impl*>(sqlite3_user_data(ctx));
    const int id = sqlite3_value_int(argv[0]);
    sqlite3_stmt*& st = d->evalStatements[id];
    if (!st) {
        const QByteArray text = evalPartText(id).toUtf8();
        if (sqlite3_prepare_v3(d->db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            st = nullptr;
            return sqlite3_result_error(ctx, sqlite3_errmsg(d->db), -1);
        }
    }
    sqlite3_reset(st);
    for (int i = 1; i < argc; ++i) sqlite3_bind_value(st, i, argv[i]);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
    else sqlite3_result_error(ctx, sqlite3_errmsg(d->db), -1);
    sqlite3_reset(st);
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (auto* s = sessionOf(ctx)) sqlite3_result_double(ctx, s->owner->sysdate());
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (auto* s = sessionOf(ctx)) {
        // Converted once for the user's text as it stands (the copy held keeps its characters).
        if (s->userOfUtf8.constData() != s->user.constData() || s->userOfUtf8.size() != s->user.size()) {
            s->userOfUtf8 = s->user;
            s->userUtf8 = s->user.toUtf8();
        }
        sqlite3_result_text(ctx, s->userUtf8.constData(), int(s->userUtf8.size()), SQLITE_TRANSIENT);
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
    if (argc < 2 || argc > 3) { sqlite3_result_error(ctx, "ORA-00909: invalid number of arguments", -1); return; }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
    try {
        // A Null list of declarations is none: the two-argument form.
        const bool declared = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL;
        const QString r = declared ? xpathValue(xml, path, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])), sqlite3_value_bytes(argv[2])))
                                   : xpathValue(xml, path);
        if (r.isEmpty()) { sqlite3_result_null(ctx); return; }
        const QByteArray u = r.toUtf8();
        sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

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
// Copies an image's pages into the fresh in-memory database `to`: its pages then live in the page
// cache as any in-memory database's do, rather than behind the memory file layer an image opened
// in place (deserialized) keeps them in, which every change and commit would go through.
void copyImage(sqlite3* to, const QByteArray& image)
{
    sqlite3* from = nullptr;
    auto fail = [&](int rc) {
        const QString why = QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(from);
        if (rc == SQLITE_NOMEM) raiseOra(4030, QStringLiteral("out of memory copying an image of a database"));
        raiseOra(1157, QStringLiteral("the image of a database cannot be read (%1)").arg(why));
    };
    int rc = sqlite3_open_v2(":memory:", &from, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    // Read in place and never written: the image outlives the copy.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(image.constData()));
    rc = sqlite3_deserialize(from, "main", bytes, image.size(), image.size(), SQLITE_DESERIALIZE_READONLY);
    if (rc != SQLITE_OK) fail(rc);
    // An in-memory copy takes the image's page size only while it is still empty.
    sqlite3_stmt* st = nullptr;
    int pageSize = 0;
    rc = sqlite3_prepare_v2(from, "PRAGMA page_size", -1, &st, nullptr);
    if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) pageSize = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (pageSize <= 0) fail(rc == SQLITE_OK ? SQLITE_CORRUPT : rc);
    sqlite3_exec(to, QByteArray("PRAGMA page_size=" + QByteArray::number(pageSize)).constData(), nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) fail(sqlite3_errcode(to));
    rc = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE) rc = finish;
    if (rc != SQLITE_OK) fail(rc);
    sqlite3_close(from);
}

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

std::shared_ptr<Database> Database::open(const QString& path) { return openWith(path, nullptr); }

bool Database::namesServer(const QString& target) { return server::namesServer(target); }

QString Database::withoutPassword(const QString& target)
{
    QString t = target;
    static const QRegularExpression userinfo(QStringLiteral("^(postgres(?:ql)?://[^:/@?]*):[^@/?]*@"));
    static const QRegularExpression keyword(QStringLiteral("(^|[\\s&?])password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|[^\\s&]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    t.replace(userinfo, QStringLiteral("\\1:***@"));
    t.replace(keyword, QStringLiteral("\\1password=***"));
    return t;
}

void Database::installServerScript(const QString& name, int version, const QString& script)
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    if (!d->server) raiseOra(3001, QStringLiteral("a server's script on a database file"));
    server::Connection& c = *d->server->catalog;
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString held = QStringLiteral("SELECT version::text || ' ' || digest FROM krv.installed_scripts WHERE name = $1");
    // A newer text another program installed stays; the same version of another text (a build
    // between two versions) is replaced by this program's own.
    const auto wanted = [&](const QStringList& row) {
        if (row.isEmpty()) return true;
        const int have = row[0].section(QLatin1Char(' '), 0, 0).toInt();
        return have < version || (have == version && row[0].section(QLatin1Char(' '), 1) != digest);
    };
    const bool known = c.column(QStringLiteral("SELECT (to_regclass('krv.installed_scripts') IS NOT NULL)::text")).value(0) == QLatin1String("true");
    if (known && !wanted(c.column(held, {name}))) return;
    c.exec(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(7392); SET LOCAL check_function_bodies = off;"
                          " CREATE TABLE IF NOT EXISTS krv.installed_scripts (name text PRIMARY KEY, version integer NOT NULL, digest text NOT NULL)"));
    try {
        // Another program may have installed one while this one waited for the lock.
        if (wanted(c.column(held, {name}))) {
            c.exec(script);
            c.column(QStringLiteral("INSERT INTO krv.installed_scripts VALUES ($1, $2::integer, $3)"
                                    " ON CONFLICT (name) DO UPDATE SET version = EXCLUDED.version, digest = EXCLUDED.digest RETURNING name"),
                     {name, QString::number(version), digest});
        }
        c.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        c.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Database::runServerScript(const QString& script)
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    if (!d->server) raiseOra(3001, QStringLiteral("a server's script on a database file"));
    server::Connection& c = *d->server->catalog;
    // The twins may read tables the schema makes after them: their bodies are checked when called.
    c.exec(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(7392); SET LOCAL check_function_bodies = off"));
    try {
        c.exec(script);
        c.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        c.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

bool Database::hasSchema() const
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    return d->findTable(QStringLiteral("KORVEL_FIS"), QStringLiteral("EMPRESA"), QString()) != nullptr;
}

std::shared_ptr<Database> Database::openImage(const QByteArray& image) { return openWith(QStringLiteral(":memory:"), &image); }

QByteArray Database::image()
{
    std::lock_guard<std::recursive_mutex> g(d->mutex);
    // Only the file's tests and its own copies take one; the server copies a database itself.
    if (d->server)
        raiseOra(3001, korvel::NaoDisponivelNoServidor(QStringLiteral("uma imagem do banco de dados"))
                           + QStringLiteral(" (lá um banco se copia com CREATE DATABASE ... TEMPLATE)"));
    d->closeMemoryGroup();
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
    if (!image && server::namesServer(path)) {
        // The same server database opened again in this process is the same Database, so that
        // its second connections share the registry of the database side's routines.
        std::lock_guard<std::mutex> g(openMutex());
        if (auto existing = openDatabases().value(path).lock()) return existing;
        std::shared_ptr<Database> db(new Database());
        server::openDatabase(*db->d, path);
        installPlsql(*db);
        openDatabases().insert(path, db);
        db->d->registered = true;
        return db;
    }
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
    // Read before SQLite opens it: its first connection rebuilds the index from the journal.
    if (!memory && !created) dbfile::checkJournal(key);
    try {
        const int rc = sqlite3_open_v2(key.toUtf8().constData(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = d.db ? QString::fromUtf8(sqlite3_errmsg(d.db)) : QStringLiteral("out of memory");
            if (memory) raiseOra(12154, QStringLiteral("TNS:could not resolve the connect identifier specified (%1: %2)").arg(path, msg));
            dbfile::raiseFault(key, msg);
        }
        sqlite3_extended_result_codes(d.db, 1);
        if (image) copyImage(d.db, *image);
        if (!memory && !created) {
            // Read before anything is written (even the journal mode is written into the file's
            // header): a database this module did not make, or one whose pages are missing, is
            // refused unchanged, never given the engine's catalogue as a new one.
            sqlite3_stmt* st = nullptr;
            int rc = sqlite3_prepare_v2(d.db, "SELECT COUNT(*), COUNT(CASE WHEN type = 'table' AND name = 'KRV$OBJECTS' THEN 1 END) FROM sqlite_master",
                                        -1, &st, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(st);
            const int objects = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
            const bool catalogue = rc == SQLITE_ROW && sqlite3_column_int(st, 1) == 1;
            const QString msg = QString::fromUtf8(sqlite3_errmsg(d.db));
            sqlite3_finalize(st);
            if ((rc & 0xff) == SQLITE_NOTADB) dbfile::raiseFault(key, QStringLiteral("it is not a database"));
            if ((rc & 0xff) == SQLITE_CORRUPT) dbfile::raiseFault(key, QStringLiteral("it is damaged (%1)").arg(msg));
            if (rc != SQLITE_ROW) dbfile::raiseFault(key, msg);
            if (!catalogue && objects == 0) dbfile::raiseFault(key, QStringLiteral("it holds no database (its pages are missing); it is not taken for a new one"));
            if (!catalogue) dbfile::raiseFault(key, QStringLiteral("it is a database of another program, not of this module"));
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
        sqlite3_set_authorizer(d.db, notingAuthorizer, &d);
        const int fl = SQLITE_UTF8;
        sqlite3_create_function(d.db, "KRV_SYSDATE", 0, fl, &d, fnSysdate, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_EVAL", -1, fl, &d, fnEval, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_USER", 0, fl, &d, fnUser, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_UID", 0, fl, &d, fnUid, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_SID", 0, fl, &d, fnSid, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_TIMEZONE", 0, fl, &d, fnTimezone, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_NEXTVAL", 1, fl, &d, fnNextval, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_CURRVAL", 1, fl, &d, fnCurrval, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_CALL", -1, fl, &d, fnCall, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_XPATH", -1, fl | SQLITE_DETERMINISTIC, &d, fnXpath, nullptr, nullptr);
        sqlite3_create_function(d.db, "KRV_KEEP_OLD", -1, fl, &d, keepOldFunction, nullptr, nullptr);
        // One connection serves every session: the functions read the NLS settings of the session
        // whose statement runs, copied in when it starts.
        registerOracleFunctions(d.db, &d.activeNls);
        d.persistUndo = !memory;
        d.fromImage = image;
        d.bootstrap();
        d.fromImage = nullptr;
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
    installPlsql(*db);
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
    if (d->server) server::openSession(*d, s->impl());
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
    if (d->server) return server::addLink(*d, name, path);
    const QString link = name.toUpper();
    if (path.isEmpty()) {
        d->links.insert(link, QStringLiteral("main"));
    } else {
        const QString alias = QStringLiteral("LINK_") + link;
        // SQLite attaches no file inside a transaction: a block's shared one in memory ends first.
        if (!d->closeMemoryGroup()) raiseOra(14552, QStringLiteral("cannot add the database link %1 while a statement is writing").arg(link));
        d->exec(QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(QString(path).replace(QLatin1Char('\''), QLatin1String("''")), quoteId(alias)));
        // SQLite commits a transaction over several files atomically (through its super-journal)
        // only in rollback-journal mode, never in WAL: a commit that writes both files must land
        // in both or in neither, so the link and a main file both keep a rollback journal.
        Impl& di = *d;
        auto journal = [&di](const QString& schema) {
            sqlite3_stmt* st = nullptr;
            QString mode;
            const QByteArray sql = QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(quoteId(schema)).toUtf8();
            if (sqlite3_prepare_v2(di.db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            return mode.toLower();
        };
        const QString modoLink = journal(alias);
        const QString modoMain = d->persistUndo ? journal(QStringLiteral("main")) : QStringLiteral("memory");
        if (modoLink != QLatin1String("delete") || (d->persistUndo && modoMain != QLatin1String("delete"))) {
            d->exec(QStringLiteral("DETACH DATABASE %1").arg(quoteId(alias)));
            raiseOra(2019, QStringLiteral("the database link %1 needs a rollback journal on both files (they keep %2 and %3)")
                               .arg(link, modoMain, modoLink));
        }
        d->exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(quoteId(alias)));
        d->links.insert(link, alias);
        d->loadCatalog(alias);
        d->recoverWaitingForLinks();
    }
    d->exec(QStringLiteral("DELETE FROM \"SYS.ALL_DB_LINKS\" WHERE \"DB_LINK\" = '%1'; INSERT INTO \"SYS.ALL_DB_LINKS\" VALUES ('PUBLIC', '%1', NULL, '%2');")
                .arg(QString(link).replace(QLatin1Char('\''), QLatin1String("''")), QString(path).replace(QLatin1Char('\''), QLatin1String("''"))));
    ++d->catalogVersion;
}

} // namespace oracle
