// The catalogue of Oracle objects in a server database, and the DDL that changes it: each
// KORVEL_* schema a PostgreSQL schema, NUMBER(p,s) numeric(p,s), VARCHAR2(n) varchar(n), DATE
// timestamp(0), CLOB text, BLOB bytea; sequences as sequences; a global temporary table as an
// empty table of its definition that every session copies into a temporary table of its own.
#include "platform/oracle/engine_impl.h"
#include "platform/oracle/server_library.h"

#include <libpq-fe.h>
#include <deque>
#include <mutex>

namespace oracle {
std::shared_ptr<Translation> translateQuery(const QString& sqlText, const sql::Query& q, const Catalog& catalog, bool tableColumns);
}

namespace oracle::server {

namespace {

QString literal(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A default the server keeps itself: a literal (any other the engine writes on INSERT).
std::optional<QString> literalDefault(const sql::ExprP& e)
{
    if (!e) return std::nullopt;
    using K = sql::Expr::K;
    if (e->k == K::Number) return e->text;
    if (e->k == K::Unary && e->args[0]->k == K::Number) return e->text + e->args[0]->text;
    if (e->k == K::String) return e->text.isEmpty() ? QStringLiteral("NULL") : literal(e->text);
    if (e->k == K::Null) return QStringLiteral("NULL");
    return std::nullopt;
}

QString schemaOf(const QStringList& name, const QString& current) { return name.size() >= 2 ? name[name.size() - 2] : current; }

// Runs `sql` with text parameters on the connection.
void run(PGconn* c, const QString& sql, const QStringList& params)
{
    std::vector<QByteArray> bytes;
    std::vector<const char*> values;
    for (const auto& p : params) bytes.push_back(p.toUtf8());
    for (size_t i = 0; i < bytes.size(); ++i) values.push_back(params[int(i)].isNull() ? nullptr : bytes[i].constData());
    PGresult* r = PQexecParams(c, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    struct Clear { PGresult* r; ~Clear() { PQclear(r); } } clear{r};
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) raiseFrom(r, c, sql);
}

void saveMeta(PGconn* c, const TableMeta& t)
{
    const char* kind = t.kind == TableMeta::Kind::View ? "VIEW" : t.kind == TableMeta::Kind::TemporaryTable ? "TEMPORARY" : "TABLE";
    run(c, QStringLiteral("DELETE FROM krv.columns WHERE schema_name = $1 AND object_name = $2"), {t.schema, t.name});
    run(c, QStringLiteral("INSERT INTO krv.objects VALUES ($1, $2, $3, $4) ON CONFLICT (schema_name, object_name) DO UPDATE SET kind = EXCLUDED.kind,"
                          " preserve_rows = EXCLUDED.preserve_rows"),
        {t.schema, t.name, QLatin1String(kind), t.preserveRows ? QStringLiteral("1") : QStringLiteral("0")});
    if (t.columns.empty()) return;
    // The columns in one statement: a table's DDL is a round trip or two, not one per column.
    QStringList rowsSql;
    QStringList params{t.schema, t.name};
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const auto& m = t.columns[i];
        const int at = int(params.size());
        rowsSql << QStringLiteral("($1, $2, $%1::integer, $%2, $%3, $%4::integer, $%5::integer, $%6)").arg(at + 1).arg(at + 2).arg(at + 3).arg(at + 4).arg(at + 5).arg(at + 6);
        params << QString::number(i) << m.name << m.oracleType << (m.notNull ? QStringLiteral("1") : QStringLiteral("0"))
               << (m.hidden ? QStringLiteral("1") : QStringLiteral("0")) << (m.defaultSql.isEmpty() ? QString() : m.defaultSql);
    }
    run(c, QStringLiteral("INSERT INTO krv.columns VALUES ") + rowsSql.join(QStringLiteral(", ")), params);
}

void dropMeta(PGconn* c, const QString& schema, const QString& name)
{
    run(c, QStringLiteral("DELETE FROM krv.columns WHERE schema_name = $1 AND object_name = $2"), {schema, name});
    run(c, QStringLiteral("DELETE FROM krv.objects WHERE schema_name = $1 AND object_name = $2"), {schema, name});
}

// Catalogues read from server databases, by the stamp each carried (the library writes a new one
// with every change of the catalogue's tables): a database whose stamp was met before, the same
// database opened again or a copy of it, holds that catalogue. A table's entry is never changed in
// place (a change makes a new one), so the databases share the entries.
struct ReadCatalogue {
    QString stamp;
    QHash<QString, std::shared_ptr<TableMeta>> tables;
    QHash<QString, QStringList> byName;
};
std::mutex readCataloguesMutex;
std::deque<ReadCatalogue> readCatalogues;
constexpr size_t kReadCatalogues = 8;

// Into a catalogue still empty.
bool takeReadCatalogue(Database::Impl& d, const QString& stamp)
{
    std::lock_guard<std::mutex> g(readCataloguesMutex);
    for (const ReadCatalogue& c : readCatalogues) {
        if (c.stamp != stamp) continue;
        d.tables = c.tables;
        d.byName = c.byName;
        ++d.catalogVersion;
        return true;
    }
    return false;
}

void keepReadCatalogue(const Database::Impl& d, const QString& stamp)
{
    std::lock_guard<std::mutex> g(readCataloguesMutex);
    if (readCatalogues.size() >= kReadCatalogues) readCatalogues.pop_front();
    readCatalogues.push_back(ReadCatalogue{stamp, d.tables, d.byName});
}

void readCatalogue(Database::Impl& d)
{
    PGconn* c = d.server->catalog->handle();
    PGresult* r = PQexec(c, "SELECT o.schema_name, o.object_name, o.kind, o.preserve_rows, c.column_name, c.oracle_type, c.not_null, c.hidden, c.default_sql"
                            " FROM krv.objects o LEFT JOIN krv.columns c ON c.schema_name = o.schema_name AND c.object_name = o.object_name"
                            " ORDER BY o.schema_name, o.object_name, c.position");
    struct Clear { PGresult* r; ~Clear() { PQclear(r); } } clear{r};
    if (PQresultStatus(r) != PGRES_TUPLES_OK) raiseFrom(r, c, QStringLiteral("krv.objects"));
    auto text = [&](int row, int col) { return QString::fromUtf8(PQgetvalue(r, row, col)); };
    std::shared_ptr<TableMeta> t;
    for (int i = 0; i < PQntuples(r); ++i) {
        const QString schema = text(i, 0), name = text(i, 1);
        if (!t || t->schema != schema || t->name != name) {
            if (t) d.addTableMeta(t);
            t = std::make_shared<TableMeta>();
            t->schema = schema;
            t->name = name;
            t->sqliteName = schema + QLatin1Char('.') + name;
            t->dbAlias = QStringLiteral("main");
            const QString kind = text(i, 2);
            t->kind = kind == QLatin1String("VIEW") ? TableMeta::Kind::View : kind == QLatin1String("TEMPORARY") ? TableMeta::Kind::TemporaryTable : TableMeta::Kind::Table;
            t->preserveRows = text(i, 3) == QLatin1String("1");
        }
        if (PQgetisnull(r, i, 4)) continue;
        ColumnMeta m;
        m.name = text(i, 4);
        m.oracleType = text(i, 5);
        m.type = columnTypeOf(m.oracleType);
        const QString inside = m.oracleType.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        m.size = inside.section(QLatin1Char(','), 0, 0).toInt();
        m.scale = inside.section(QLatin1Char(','), 1, 1).toInt();
        m.notNull = text(i, 6) == QLatin1String("1");
        m.hidden = text(i, 7) == QLatin1String("1");
        m.defaultSql = text(i, 8);
        t->columns.push_back(m);
    }
    if (t) d.addTableMeta(t);
}

void loadCatalog(Database::Impl& d)
{
    // The stamp and the rows are read in one transaction, so that the rows are those the stamp names.
    Connection& c = *d.server->catalog;
    c.inTransaction(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"), [&] {
        const QString stamp = c.column(QStringLiteral("SELECT stamp FROM krv.catalogue_stamp")).value(0);
        if (stamp.isEmpty() || !takeReadCatalogue(d, stamp)) {
            readCatalogue(d);
            if (!stamp.isEmpty()) keepReadCatalogue(d, stamp);
        }
    });
    for (const QString& s : c.column(QString::fromLatin1(sequenceNamesSql())))
        d.sequences.insert(s, Database::Impl::Sequence{});
}

QString keyList(const QStringList& cols)
{
    QStringList q;
    for (const auto& c : cols) q << rows::quoteId(c);
    return q.join(QStringLiteral(", "));
}

QString columnSql(const ColumnMeta& m, const sql::ColumnDef& c)
{
    QString def = rows::quoteId(m.name) + QLatin1Char(' ') + ServerDialect::postgres().columnType(m);
    if (auto lit = literalDefault(c.defaultValue)) def += QStringLiteral(" DEFAULT ") + *lit;
    if (m.notNull) def += QStringLiteral(" NOT NULL");
    return def;
}

void createTable(Database::Impl& d, Session::Impl& s, const sql::Statement& st, const QString& text, Connection& conn)
{
    auto t = d.newTableMeta(st);
    const QString table = ServerDialect::postgres().table(*t);
    conn.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + rows::quoteId(t->schema));
    if (st.query) {
        auto q = translateQuery(text, *st.query, d, true);
        QStringList cols;
        for (const ColumnMeta& m : Database::Impl::queryColumnMetas(*q, *st.query)) {
            t->columns.push_back(m);
            cols << rows::quoteId(m.name) + QLatin1Char(' ') + ServerDialect::postgres().columnType(m);
        }
        conn.exec(QStringLiteral("CREATE TABLE %1 (%2, \"KRV$ROWID\" bigint GENERATED ALWAYS AS IDENTITY)").arg(table, cols.join(QStringLiteral(", "))));
        QStringList names;
        for (const auto& m : t->columns) names << rows::quoteId(m.name);
        run(s.server->conn->handle(), QStringLiteral("INSERT INTO %1 (%2) %3").arg(table, names.join(QStringLiteral(", ")), q->sql), {});
    } else {
        QStringList defs;
        QStringList pk = st.primaryKey;
        std::vector<QStringList> uniques = st.uniqueKeys;
        for (const auto& c : st.columnDefs) {
            ColumnMeta m = Database::Impl::columnMetaOf(c);
            defs << columnSql(m, c);
            if (c.primaryKey) pk = QStringList{c.name};
            if (c.unique) uniques.push_back({c.name});
            t->columns.push_back(m);
        }
        // ROWID: a number of the row's own that no update moves.
        defs << QStringLiteral("\"KRV$ROWID\" bigint GENERATED ALWAYS AS IDENTITY");
        if (!pk.isEmpty()) defs << QStringLiteral("PRIMARY KEY (") + keyList(pk) + QLatin1Char(')');
        for (const auto& u : uniques) defs << QStringLiteral("UNIQUE (") + keyList(u) + QLatin1Char(')');
        conn.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QStringLiteral(", "))));
    }
    // A row named by its ROWID (the module's edits, the row triggers) is found by the index,
    // not by reading the table: ROWID is compared as the text the module holds.
    conn.exec(QStringLiteral("CREATE INDEX ON %1 (((\"KRV$ROWID\")::text))").arg(table));
    saveMeta(conn.handle(), *t);
    d.addTableMeta(t);
}

void createView(Database::Impl& d, const sql::Statement& st, const QString& text, Connection& conn)
{
    const Database::Impl::ViewDefinition v = d.defineView(st, text);
    const QString view = ServerDialect::postgres().table(*v.meta);
    conn.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + rows::quoteId(v.meta->schema));
    if (v.replaces) conn.exec(QStringLiteral("DROP VIEW IF EXISTS ") + view);
    conn.exec(QStringLiteral("CREATE VIEW %1 (%2) AS %3").arg(view, v.columns, v.query));
    saveMeta(conn.handle(), *v.meta);
    d.addTableMeta(v.meta);
}

const TableMeta& existing(Database::Impl& d, const QStringList& name)
{
    const TableMeta* t = d.findTable(name.size() > 1 ? name[0] : QString(), name.last(), QString());
    if (!t) raiseMissingObject(name);
    return *t;
}

void alterTable(Database::Impl& d, const sql::Statement& st, Connection& conn)
{
    const TableMeta& found = existing(d, st.name);
    if (found.kind == TableMeta::Kind::View) raiseMissingObject(st.name);
    auto t = std::make_shared<TableMeta>(found);
    const QString table = ServerDialect::postgres().table(*t);
    if (!st.primaryKey.isEmpty()) conn.exec(QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(table, keyList(st.primaryKey)));
    for (const auto& u : st.uniqueKeys) conn.exec(QStringLiteral("ALTER TABLE %1 ADD UNIQUE (%2)").arg(table, keyList(u)));
    QStringList added;
    for (const auto& c : st.columnDefs) {
        if (t->column(c.name)) raiseOra(1430, QStringLiteral("column being added already exists in table"));
        ColumnMeta m = Database::Impl::columnMetaOf(c);
        m.notNull = c.notNull;
        added << QStringLiteral("ADD COLUMN ") + columnSql(m, c);
        t->columns.push_back(m);
    }
    if (!added.isEmpty()) conn.exec(QStringLiteral("ALTER TABLE %1 %2").arg(table, added.join(QStringLiteral(", "))));
    saveMeta(conn.handle(), *t);
    d.addTableMeta(t);
}

void drop(Database::Impl& d, const sql::Statement& st, Connection& conn)
{
    if (st.objectKind == QLatin1String("SEQUENCE")) {
        QStringList n = st.name;
        if (n.size() == 1) n.prepend(d.currentSchemaName);
        const QString name = n.join(QLatin1Char('.')).toUpper();
        if (!d.sequences.remove(name)) raiseOra(2289, QStringLiteral("sequence does not exist"));
        conn.exec(QStringLiteral("DROP SEQUENCE %1.%2").arg(rows::quoteId(n[0].toUpper()), rows::quoteId(n[1].toUpper())));
        return;
    }
    if (st.objectKind == QLatin1String("INDEX")) {
        const QString schema = schemaOf(st.name, d.currentSchemaName);
        conn.exec(QStringLiteral("DROP INDEX %1.%2").arg(rows::quoteId(schema), rows::quoteId(st.name.last())));
        return;
    }
    const TableMeta& t = existing(d, st.name);
    const bool view = st.objectKind == QLatin1String("VIEW");
    if (view != (t.kind == TableMeta::Kind::View) || t.schema == QLatin1String("SYS")) raiseMissingObject(st.name);
    const QString key = QStringLiteral("main:") + t.schema + QLatin1Char('.') + t.name;
    conn.exec(QStringLiteral("DROP %1 %2").arg(view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), ServerDialect::postgres().table(t)));
    dropMeta(conn.handle(), t.schema, t.name);
    d.byName[t.name].removeAll(key);
    d.tables.remove(key);
}

} // namespace

void openDatabase(Database::Impl& d, const QString& target)
{
    d.server = std::make_unique<DatabaseState>();
    d.server->conninfo = target;
    d.path = target;
    d.server->catalog = std::make_unique<Connection>(target);
    Connection& c = *d.server->catalog;
    // The engine's own objects come with the first open, and again when this program brings a
    // newer set; several programs opening a new database at once take turns.
    // A newer program's library stays as it is: it serves this program's statements too.
    const auto held = [&c] {
        const bool made = c.column(QStringLiteral("SELECT (to_regclass('krv.library') IS NOT NULL)::text")).value(0) == QLatin1String("true");
        return made ? c.column(QStringLiteral("SELECT COALESCE(max(version), 0)::text FROM krv.library")).value(0).toInt() : 0;
    };
    if (held() < libraryVersion()) {
        c.exec(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(7391)"));
        try {
            // Another program may have installed one while this one waited for the lock.
            if (held() < libraryVersion()) {
                c.exec(QString::fromUtf8(librarySql()));
                c.exec(QStringLiteral("DELETE FROM krv.library; INSERT INTO krv.library VALUES (%1)").arg(libraryVersion()));
            }
            c.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            c.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    loadCatalog(d);
}

void runDdl(Database::Impl& d, Session::Impl& s, const sql::Statement& st, const QString& text)
{
    using K = sql::Statement::K;
    Connection& conn = *s.server->conn;
    conn.exec(QStringLiteral("BEGIN"));
    try {
        switch (st.k) {
        case K::CreateTable: createTable(d, s, st, text, conn); break;
        case K::CreateView: createView(d, st, text, conn); break;
        case K::CreateSequence: {
            QStringList n = st.name;
            if (n.size() == 1) n.prepend(d.currentSchemaName);
            const QString name = n.join(QLatin1Char('.'));
            if (d.sequences.contains(name)) raiseOra(955, QStringLiteral("name is already used by an existing object"));
            conn.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + rows::quoteId(n[0]));
            conn.exec(QStringLiteral("CREATE SEQUENCE %1.%2 START WITH %3 INCREMENT BY %4 MINVALUE %5")
                          .arg(rows::quoteId(n[0]), rows::quoteId(n[1])).arg(st.seqStart).arg(st.seqIncrement).arg(std::min<qint64>(st.seqStart, 1)));
            d.sequences.insert(name, Database::Impl::Sequence{});
            break;
        }
        case K::CreateIndex: {
            const TableMeta& t = existing(d, st.indexTable);
            for (const auto& c : st.indexColumns)
                if (!t.column(c)) raiseOra(904, QStringLiteral("%1: invalid identifier").arg(rows::quoteId(c)));
            conn.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)").arg(st.uniqueIndex ? QStringLiteral("UNIQUE ") : QString(), rows::quoteId(st.name.last()),
                                                                        ServerDialect::postgres().table(t), keyList(st.indexColumns)));
            break;
        }
        case K::AlterTableAdd: alterTable(d, st, conn); break;
        case K::Drop: drop(d, st, conn); break;
        case K::Truncate: {
            const TableMeta& t = existing(d, st.name);
            if (t.kind == TableMeta::Kind::View) raiseMissingObject(st.name);
            if (t.kind == TableMeta::Kind::TemporaryTable) conn.exec(QStringLiteral("DELETE FROM ") + ServerDialect::postgres().temporaryTable(t));
            else conn.exec(QStringLiteral("TRUNCATE ") + ServerDialect::postgres().table(t));
            break;
        }
        default:
            raiseOra(3001, QStringLiteral("unimplemented feature: statement in \"%1\"").arg(text.simplified()));
        }
        conn.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            conn.exec(QStringLiteral("ROLLBACK"));
        } catch (const OracleError&) {
        }
        // The catalogue in memory may have moved ahead of the server's: read it again.
        d.tables.clear();
        d.byName.clear();
        d.sequences.clear();
        loadCatalog(d);
        restoreLinks(d);
        ++d.catalogVersion;
        throw;
    }
    ++d.catalogVersion;
    // The session that made a temporary table has its own copy at once; later sessions get theirs
    // when they open.
    if (st.k == K::CreateTable && st.globalTemporary) {
        const TableMeta& t = existing(d, st.name);
        conn.exec(QStringLiteral("CREATE TEMP TABLE %1 (LIKE %2 INCLUDING DEFAULTS INCLUDING IDENTITY INCLUDING INDEXES) ON COMMIT %3 ROWS")
                      .arg(rows::quoteId(t.sqliteName), ServerDialect::postgres().table(t), t.preserveRows ? QStringLiteral("PRESERVE") : QStringLiteral("DELETE")));
    }
}

std::vector<QStringList> uniqueKeys(const Database::Impl& d, const TableMeta& t)
{
    // A partial index or one over expressions holds for some rows or values only.
    const QStringList found = d.server->catalog->column(
        QStringLiteral("SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM pg_index i"
                       " CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(att, n)"
                       " JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.att"
                       " WHERE i.indrelid = to_regclass($1) AND i.indisunique AND i.indpred IS NULL AND i.indexprs IS NULL"
                       " GROUP BY i.indexrelid ORDER BY i.indexrelid"),
        {rows::quoteId(t.schema) + QLatin1Char('.') + rows::quoteId(t.name)});
    std::vector<QStringList> keys;
    for (const QString& k : found)
        if (!k.isEmpty()) keys.push_back(k.split(QLatin1Char(',')));
    return keys;
}

} // namespace oracle::server
