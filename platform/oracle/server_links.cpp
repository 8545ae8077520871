// Database links on the server. The link names another server database that holds the module's
// schema (the master database of a group of plants); the server reaches it by its own means, so
// that one statement may read and write both, as Oracle's does: its tables are foreign tables
// (postgres_fdw) in a schema of this database named "SCHEMA@LINK", which the emitter writes for
// TABLE@LINK, and its sequences are drawn in that database through a dblink connection of the
// session. The remote part of a transaction commits and rolls back with it, and a failed
// statement undoes its remote part only (postgres_fdw keeps a savepoint there for each of ours).
#include "platform/oracle/engine_impl.h"

#include <QSet>
#include <libpq-fe.h>

namespace oracle::server {

// Named, not anonymous: the engine's sources share unity batches, whose other files keep helpers
// of the same names.
namespace links {

QString literal(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

struct Rows {
    PGresult* r = nullptr;
    ~Rows() { PQclear(r); }
    int count() const { return PQntuples(r); }
    QString at(int row, int col) const { return PQgetisnull(r, row, col) ? QString() : QString::fromUtf8(PQgetvalue(r, row, col)); }
};

void query(PGconn* c, const QString& sql, const QStringList& params, Rows& out)
{
    std::vector<QByteArray> bytes;
    std::vector<const char*> values;
    for (const auto& p : params) bytes.push_back(p.toUtf8());
    for (const auto& b : bytes) values.push_back(b.constData());
    out.r = PQexecParams(c, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(out.r) != PGRES_TUPLES_OK) raiseFrom(out.r, c, sql);
}

// The target's libpq options: where the server is (the foreign server's options) and who logs
// in (the user mapping's). The password stays in the user mapping, which the server shows only
// to its owner and to superusers.
void splitOptions(const QString& link, const QString& target, QStringList& where, QStringList& who)
{
    static const QSet<QString> serverKeys{QStringLiteral("host"), QStringLiteral("hostaddr"), QStringLiteral("port"), QStringLiteral("dbname"),
                                          QStringLiteral("sslmode"), QStringLiteral("sslrootcert"), QStringLiteral("sslcert"), QStringLiteral("sslkey"),
                                          QStringLiteral("sslcrl"), QStringLiteral("connect_timeout"), QStringLiteral("target_session_attrs")};
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(target.toUtf8().constData(), &err);
    if (!opts) {
        const QString why = err ? QString::fromUtf8(err).trimmed() : QString();
        if (err) PQfreemem(err);
        raiseOra(2019, QStringLiteral("connection description for remote database not found: the database link %1 names no server database (%2)").arg(link, why));
    }
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        const QString key = QString::fromLatin1(o->keyword), value = QString::fromUtf8(o->val);
        if (key == QLatin1String("user") || key == QLatin1String("password")) who << key + QLatin1Char(' ') + literal(value);
        else if (serverKeys.contains(key)) where << key + QLatin1Char(' ') + literal(value);
    }
    PQconninfoFree(opts);
}

// The changes (ADD, SET, DROP) that turn the options kept (name=value) into the wanted ones
// (name 'value').
QString optionChanges(const QStringList& kept, const QStringList& wanted)
{
    QHash<QString, QString> old;
    for (const QString& k : kept) old.insert(k.section(QLatin1Char('='), 0, 0), k.section(QLatin1Char('='), 1));
    QStringList changes;
    QSet<QString> seen;
    for (const QString& w : wanted) {
        const QString key = w.section(QLatin1Char(' '), 0, 0);
        seen.insert(key);
        if (!old.contains(key)) changes << QStringLiteral("ADD ") + w;
        else if (literal(old.value(key)) != w.mid(key.size() + 1)) changes << QStringLiteral("SET ") + w;
    }
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        if (!seen.contains(it.key())) changes << QStringLiteral("DROP ") + it.key();
    return changes.join(QStringLiteral(", "));
}

// The foreign server and the current user's mapping to it. A target that moved changes their
// options in place: the foreign tables and the other users' mappings stay, and the sessions that
// use them connect anew.
void declareServer(Connection& c, const QString& server, const QStringList& where, const QStringList& who)
{
    const bool exists = !c.column(QStringLiteral("SELECT srvname FROM pg_foreign_server WHERE srvname = $1"), {server}).isEmpty();
    if (!exists) {
        c.exec(QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (%2)").arg(rows::quoteId(server), where.join(QStringLiteral(", "))));
    } else {
        const QString changes = optionChanges(c.column(QStringLiteral("SELECT unnest(srvoptions) FROM pg_foreign_server WHERE srvname = $1"), {server}), where);
        if (!changes.isEmpty()) c.exec(QStringLiteral("ALTER SERVER %1 OPTIONS (%2)").arg(rows::quoteId(server), changes));
    }
    const bool mapped = !c.column(QStringLiteral("SELECT srvname FROM pg_user_mappings WHERE srvname = $1 AND usename = current_user"), {server}).isEmpty();
    if (!mapped) {
        c.exec(QStringLiteral("CREATE USER MAPPING FOR CURRENT_USER SERVER %1%2")
                   .arg(rows::quoteId(server), who.isEmpty() ? QString() : QStringLiteral(" OPTIONS (%1)").arg(who.join(QStringLiteral(", ")))));
        return;
    }
    const QString changes = optionChanges(
        c.column(QStringLiteral("SELECT unnest(umoptions) FROM pg_user_mappings WHERE srvname = $1 AND usename = current_user"), {server}), who);
    if (!changes.isEmpty()) c.exec(QStringLiteral("ALTER USER MAPPING FOR CURRENT_USER SERVER %1 OPTIONS (%2)").arg(rows::quoteId(server), changes));
}

} // namespace links

void addLink(Database::Impl& d, const QString& name, const QString& target)
{
    const QString link = name.toUpper();
    if (target.isEmpty()) {
        d.links.insert(link, QStringLiteral("main"));
        ++d.catalogVersion;
        return;
    }
    if (!namesServer(target))
        raiseOra(2019, QStringLiteral("connection description for remote database not found: on a database server the link %1 names a server database "
                                      "(a postgresql:// URI), not a file").arg(link));
    const QString alias = QStringLiteral("LINK_") + link;
    const QString server = QStringLiteral("krv_link_") + link.toLower();
    QStringList where, who;
    links::splitOptions(link, target, where, who);

    // What the linked database holds: the module's catalogue there, the literal defaults its
    // columns keep themselves, its sequences.
    Connection master(target);
    if (master.column(QStringLiteral("SELECT (to_regclass('krv.objects') IS NOT NULL)::text")).value(0) != QLatin1String("true"))
        raiseOra(2019, QStringLiteral("connection description for remote database not found: the database of the link %1 has no schema of the module").arg(link));
    links::Rows cols;
    links::query(master.handle(),
          // The server's own catalogue, not its information schema: that one costs tens of
          // milliseconds over a master's hundreds of tables.
          QStringLiteral("SELECT o.schema_name, o.object_name, c.column_name, c.oracle_type, c.hidden, c.default_sql,"
                         " CASE WHEN a.attgenerated = '' THEN pg_get_expr(ad.adbin, ad.adrelid) END"
                         " FROM krv.objects o JOIN krv.columns c ON c.schema_name = o.schema_name AND c.object_name = o.object_name"
                         " LEFT JOIN pg_namespace n ON n.nspname = o.schema_name"
                         " LEFT JOIN pg_class r ON r.relnamespace = n.oid AND r.relname = o.object_name"
                         " LEFT JOIN pg_attribute a ON a.attrelid = r.oid AND a.attname = c.column_name AND NOT a.attisdropped"
                         " LEFT JOIN pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum"
                         " WHERE o.kind <> 'TEMPORARY' AND o.schema_name <> 'SYS' ORDER BY o.schema_name, o.object_name, c.position"),
          {}, cols);
    const QStringList sequences = master.column(QString::fromLatin1(sequenceNamesSql()));

    std::vector<std::shared_ptr<TableMeta>> tables;
    QHash<const TableMeta*, QStringList> columnSql;
    for (int i = 0; i < cols.count(); ++i) {
        const QString schema = cols.at(i, 0), table = cols.at(i, 1);
        if (tables.empty() || tables.back()->schema != schema || tables.back()->name != table) {
            auto t = std::make_shared<TableMeta>();
            t->schema = schema;
            t->name = table;
            t->sqliteName = schema + QLatin1Char('.') + table;
            t->dbAlias = alias;
            t->kind = TableMeta::Kind::Table;
            tables.push_back(t);
        }
        TableMeta& t = *tables.back();
        ColumnMeta m;
        m.name = cols.at(i, 2);
        m.oracleType = cols.at(i, 3);
        m.type = columnTypeOf(m.oracleType);
        const QString inside = m.oracleType.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        m.size = inside.section(QLatin1Char(','), 0, 0).toInt();
        m.scale = inside.section(QLatin1Char(','), 1, 1).toInt();
        m.hidden = cols.at(i, 4) == QLatin1String("1");
        m.defaultSql = cols.at(i, 5);
        // postgres_fdw sends every column on INSERT: a literal default the remote column keeps
        // itself is the foreign column's too, or it would arrive as a Null.
        QString def = rows::quoteId(m.name) + QLatin1Char(' ') + ServerDialect::postgres().columnType(m);
        const QString remoteDefault = cols.at(i, 6);
        if (!remoteDefault.isEmpty() && !remoteDefault.contains(QLatin1String("nextval("))) def += QStringLiteral(" DEFAULT ") + remoteDefault;
        columnSql[&t] << def;
        t.columns.push_back(m);
    }

    Connection& c = *d.server->catalog;
    // Several programs declaring the link at once take turns; what one declared the next finds.
    c.inTransaction(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(7393)"), [&] {
        if (c.column(QStringLiteral("SELECT count(*)::text FROM pg_extension WHERE extname IN ('postgres_fdw', 'dblink')")).value(0) != QLatin1String("2"))
            c.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS postgres_fdw; CREATE EXTENSION IF NOT EXISTS dblink"));
        links::declareServer(c, server, where, who);
        // A foreign table is made again only when the columns there are no longer its own.
        links::Rows local;
        links::query(c.handle(),
              QStringLiteral("SELECT n.nspname || '.' || r.relname, string_agg(a.attname, ',' ORDER BY a.attnum) FROM pg_namespace n"
                             " JOIN pg_class r ON r.relnamespace = n.oid JOIN pg_attribute a ON a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped"
                             " WHERE n.nspname LIKE $1 GROUP BY 1"),
              {QStringLiteral("%@") + link}, local);
        QHash<QString, QString> existing;
        for (int i = 0; i < local.count(); ++i) existing.insert(local.at(i, 0), local.at(i, 1));
        QSet<QString> schemas;
        // One round trip for all the tables: a master database holds hundreds.
        QStringList ddl;
        for (const auto& t : tables) {
            const QString schema = t->schema + QLatin1Char('@') + link;
            QStringList names;
            for (const auto& m : t->columns) names << m.name;
            const auto it = existing.constFind(schema + QLatin1Char('.') + t->name);
            if (it != existing.constEnd() && *it == names.join(QLatin1Char(','))) continue;
            if (!schemas.contains(schema)) ddl << QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + rows::quoteId(schema);
            schemas.insert(schema);
            const QString foreign = rows::quoteId(schema) + QLatin1Char('.') + rows::quoteId(t->name);
            if (it != existing.constEnd()) ddl << QStringLiteral("DROP FOREIGN TABLE ") + foreign;
            ddl << QStringLiteral("CREATE FOREIGN TABLE %1 (%2) SERVER %3 OPTIONS (schema_name %4, table_name %5)")
                       .arg(foreign, columnSql.value(t.get()).join(QStringLiteral(", ")), rows::quoteId(server), links::literal(t->schema), links::literal(t->name));
        }
        if (!ddl.isEmpty()) c.exec(ddl.join(QStringLiteral(";\n")));
    });
    // Declared again, the link's objects replace what it named before.
    auto& kept = d.server->linkTables;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const auto& t) { return t->dbAlias == alias; }), kept.end());
    QStringList& seqs = d.server->linkSequences;
    seqs.erase(std::remove_if(seqs.begin(), seqs.end(), [&](const QString& s) { return s.endsWith(QLatin1Char('@') + link); }), seqs.end());
    for (const auto& t : tables) kept.push_back(t);
    for (const QString& s : sequences) seqs << s + QLatin1Char('@') + link;
    d.links.insert(link, alias);
    restoreLinks(d);
}

void restoreLinks(Database::Impl& d)
{
    if (!d.server) return;
    for (const auto& t : d.server->linkTables) d.addTableMeta(t);
    for (const QString& s : std::as_const(d.server->linkSequences)) d.sequences.insert(s, Database::Impl::Sequence{});
    ++d.catalogVersion;
}

} // namespace oracle::server
