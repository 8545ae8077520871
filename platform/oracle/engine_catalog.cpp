// The catalog of Oracle objects and the DDL that changes it; sequences.
#include "platform/oracle/engine_impl.h"

namespace oracle {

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

// Index and view DDL moves the catalog version, so what was read under the current one still holds.
void Database::Impl::currentShapeCache() const
{
    if (shapeCacheVersion == catalogVersion.load()) return;
    uniqueKeyCache.clear();
    viewWidthCache.clear();
    shapeCacheVersion = catalogVersion.load();
}

int Database::Impl::viewWidth(const TableMeta& t) const
{
    if (t.kind != TableMeta::Kind::View || t.dbAlias != QLatin1String("main")) return 64;
    currentShapeCache();
    auto cached = viewWidthCache.constFind(t.sqliteName);
    if (cached != viewWidthCache.constEnd()) return *cached;
    // Each loop of SQLite's plan of a read of the view is a table (or a view it could not flatten).
    int loops = 0;
    sqlite3_stmt* st = nullptr;
    const QByteArray plan = (QStringLiteral("EXPLAIN QUERY PLAN SELECT 1 FROM main.") + quoteId(t.sqliteName)).toUtf8();
    if (sqlite3_prepare_v2(db, plan.constData(), plan.size(), &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            if (detail && (std::strncmp(detail, "SCAN ", 5) == 0 || std::strncmp(detail, "SEARCH ", 7) == 0)) ++loops;
        }
    } else {
        loops = 64;
    }
    sqlite3_finalize(st);
    viewWidthCache.insert(t.sqliteName, std::max(loops, 1));
    return std::max(loops, 1);
}

std::vector<QStringList> Database::Impl::uniqueKeys(const TableMeta& t) const
{
    if (t.kind != TableMeta::Kind::Table || t.dbAlias != QLatin1String("main")) return {};
    currentShapeCache();
    auto cached = uniqueKeyCache.constFind(t.sqliteName);
    if (cached != uniqueKeyCache.constEnd()) return *cached;
    if (server) {
        std::vector<QStringList> keys = server::uniqueKeys(*this, t);
        uniqueKeyCache.insert(t.sqliteName, keys);
        return keys;
    }
    auto rows = [this](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    };
    auto text = [](sqlite3_stmt* st, int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    std::vector<QStringList> keys;
    // The primary key, also when it is the table's rowid (then it has no index of its own).
    std::vector<std::pair<int, QString>> pk;
    rows(QStringLiteral("PRAGMA main.table_info(%1)").arg(quoteId(t.sqliteName)), [&](sqlite3_stmt* st) {
        if (sqlite3_column_int(st, 5) > 0) pk.emplace_back(sqlite3_column_int(st, 5), text(st, 1));
    });
    if (!pk.empty()) {
        std::sort(pk.begin(), pk.end());
        QStringList cols;
        for (const auto& c : pk) cols << c.second;
        keys.push_back(cols);
    }
    // Unique indexes over plain columns; a partial one holds for some rows only.
    QStringList indexes;
    rows(QStringLiteral("PRAGMA main.index_list(%1)").arg(quoteId(t.sqliteName)), [&](sqlite3_stmt* st) {
        if (sqlite3_column_int(st, 2) == 1 && sqlite3_column_int(st, 4) == 0) indexes << text(st, 1);
    });
    for (const QString& index : indexes) {
        QStringList cols;
        bool plain = true;
        rows(QStringLiteral("PRAGMA main.index_info(%1)").arg(quoteId(index)), [&](sqlite3_stmt* st) {
            if (sqlite3_column_int(st, 1) < 0 || sqlite3_column_type(st, 2) == SQLITE_NULL) plain = false;
            else cols << text(st, 2);
        });
        if (plain && !cols.isEmpty()) keys.push_back(cols);
    }
    uniqueKeyCache.insert(t.sqliteName, keys);
    return keys;
}

void Database::Impl::addTableMeta(std::shared_ptr<TableMeta> t)
{
    const QString key = t->dbAlias + QLatin1Char(':') + t->schema + QLatin1Char('.') + t->name;
    if (!tables.contains(key)) byName[t->name].push_back(key);
    tables.insert(key, std::move(t));
    ++catalogVersion;
}

namespace {

// The catalogue read from an image, kept with the image it came from (a copy of its QByteArray, so
// those bytes stay where they are, unchanged): a database made from the same bytes takes it instead
// of reading it again. A table's entry is never changed in place (a change makes a new one), so the
// databases share the entries.
struct ImageCatalog {
    QByteArray image;
    QHash<QString, std::shared_ptr<TableMeta>> tables;
    QHash<QString, QStringList> byName;
    QHash<QString, Database::Impl::Sequence> sequences;
};
std::mutex imageCatalogsMutex;
std::deque<ImageCatalog> imageCatalogs;
constexpr size_t kImageCatalogs = 8;

} // namespace

bool Database::Impl::takeImageCatalog()
{
    if (!fromImage) return false;
    std::lock_guard<std::mutex> g(imageCatalogsMutex);
    for (const ImageCatalog& c : imageCatalogs) {
        if (c.image.constData() != fromImage->constData() || c.image.size() != fromImage->size()) continue;
        tables = c.tables;
        byName = c.byName;
        sequences = c.sequences;
        ++catalogVersion;
        return true;
    }
    return false;
}

void Database::Impl::keepImageCatalog()
{
    if (!fromImage) return;
    std::lock_guard<std::mutex> g(imageCatalogsMutex);
    if (imageCatalogs.size() >= kImageCatalogs) imageCatalogs.pop_front();
    imageCatalogs.push_back(ImageCatalog{*fromImage, tables, byName, sequences});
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
    if (!takeImageCatalog()) {
        loadCatalog(QStringLiteral("main"));
        keepImageCatalog();
    }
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
    // A linked database's sequences are known as "SCHEMA.NAME@LINK" and kept in its own file.
    const QString suffix = dbAlias == QLatin1String("main") ? QString() : QLatin1Char('@') + dbAlias.mid(5);
    const QString seqSql = QStringLiteral("SELECT SEQUENCE_NAME, LAST_VALUE, INCREMENT_BY, STARTED FROM %1\"KRV$SEQUENCES\"").arg(prefix);
    if (sqlite3_prepare_v2(db, seqSql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            Sequence s;
            s.last = sqlite3_column_int64(st, 1);
            s.increment = sqlite3_column_int64(st, 2);
            s.started = sqlite3_column_int(st, 3) != 0;
            sequences.insert(text(0) + suffix, s);
        }
    }
    sqlite3_finalize(st);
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

std::shared_ptr<Translation> translateQuery(const QString& sqlText, const sql::Query& q, const Catalog& catalog, bool tableColumns);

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
        case K::CreateTable: createTable(s, st, text); break;
        case K::CreateView: createView(st, text); break;
        case K::CreateSequence: createSequence(st); break;
        case K::CreateIndex: createIndex(st); break;
        case K::AlterTableAdd: alterTableAdd(st); break;
        case K::Drop: dropObject(s, st); break;
        case K::Truncate: truncateTable(s, st); break;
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

std::shared_ptr<TableMeta> Database::Impl::newTableMeta(const sql::Statement& st) const
{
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
    return t;
}

ColumnMeta Database::Impl::columnMetaOf(const sql::ColumnDef& c)
{
    ColumnMeta m;
    m.name = c.name;
    m.oracleType = c.type;
    m.type = columnTypeOf(c.baseType);
    m.size = c.size;
    m.scale = c.scale;
    m.notNull = c.notNull || c.primaryKey;
    if (c.defaultValue && !isLiteralDefault(c.defaultValue)) m.defaultSql = c.defaultText;
    return m;
}

std::vector<ColumnMeta> Database::Impl::queryColumnMetas(const Translation& q, const sql::Query& query)
{
    // The select list's own expressions, where each gives one column (no *, no set operation).
    const std::vector<sql::SelectItem>* items = query.cores.size() == 1 ? &query.cores[0].items : nullptr;
    if (items && items->size() != q.columns.size()) items = nullptr;
    std::vector<ColumnMeta> out;
    for (size_t i = 0; i < q.columns.size(); ++i) {
        const ColumnInfo& c = q.columns[i];
        const sql::Expr* item = items ? (*items)[i].expr.get() : nullptr;
        ColumnMeta m;
        m.name = c.name;
        m.type = c.type;
        switch (c.type) {
        case ColumnType::Date: m.oracleType = QStringLiteral("DATE"); break;
        case ColumnType::Clob: m.oracleType = QStringLiteral("CLOB"); break;
        case ColumnType::Blob: m.oracleType = QStringLiteral("BLOB"); break;
        case ColumnType::Number:
            // A column keeps its precision and scale; anything computed is a NUMBER.
            if (item && item->k == sql::Expr::K::Column && c.size > 0) {
                m.size = c.size;
                m.scale = c.scale;
                m.oracleType = QStringLiteral("NUMBER(%1,%2)").arg(c.size).arg(c.scale);
            } else {
                m.oracleType = QStringLiteral("NUMBER");
            }
            break;
        default:
            // A literal is CHAR of its length, as a CHAR column's value stays CHAR; a text of a
            // known length keeps it; the rest (a routine's result among them) is as long as a
            // VARCHAR2 in SQL may be.
            m.type = ColumnType::Text;
            m.size = c.size > 0 ? c.size : 4000;
            if (item && item->k == sql::Expr::K::String && !item->text.isEmpty()) m.oracleType = QStringLiteral("CHAR(%1)").arg(item->text.size());
            else if (c.blankPadded && c.size > 0) m.oracleType = QStringLiteral("CHAR(%1)").arg(c.size);
            else m.oracleType = QStringLiteral("VARCHAR2(%1)").arg(m.size);
            break;
        }
        out.push_back(m);
    }
    return out;
}

void Database::Impl::createTable(Session::Impl& s, const sql::Statement& st, const QString& text)
{
    auto t = newTableMeta(st);
    QStringList defs, pk = st.primaryKey;
    std::vector<QStringList> uniques = st.uniqueKeys;
    std::shared_ptr<Translation> asQuery;
    if (st.query) {
        asQuery = translateQuery(text, *st.query, *this, true);
        for (const ColumnMeta& m : queryColumnMetas(*asQuery, *st.query)) t->columns.push_back(m);
    }
    for (const auto& c : st.columnDefs) {
        ColumnMeta m = columnMetaOf(c);
        QString def = quoteId(c.name) + QLatin1Char(' ') + sqliteTypeOf(m.type);
        if (m.notNull) def += QStringLiteral(" NOT NULL");
        if (c.defaultValue && isLiteralDefault(c.defaultValue)) def += QStringLiteral(" DEFAULT ") + literalSql(c.defaultValue);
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
}

Database::Impl::ViewDefinition Database::Impl::defineView(const sql::Statement& st, const QString& text)
{
    const QString schema = schemaOf(st.name, currentSchemaName);
    const QString name = st.name.last();
    auto q = translateQuery(text, *st.query, *this, false);
    if (!st.columns.isEmpty() && st.columns.size() != int(q->columns.size())) raiseOra(1730, QStringLiteral("invalid number of column names specified"));
    ViewDefinition v;
    v.meta = std::make_shared<TableMeta>();
    TableMeta& t = *v.meta;
    t.kind = TableMeta::Kind::View;
    t.schema = schema;
    t.name = name;
    t.sqliteName = schema + QLatin1Char('.') + name;
    t.dbAlias = QStringLiteral("main");
    QStringList names;
    for (size_t i = 0; i < q->columns.size(); ++i) {
        const ColumnInfo& c = q->columns[i];
        ColumnMeta m;
        m.name = st.columns.isEmpty() ? c.name : st.columns[int(i)];
        m.type = c.type;
        m.size = c.size;
        m.scale = c.scale;
        switch (c.type) {
        case ColumnType::Date: m.oracleType = QStringLiteral("DATE"); break;
        case ColumnType::Number: m.oracleType = QStringLiteral("NUMBER"); break;
        case ColumnType::Clob: m.oracleType = QStringLiteral("CLOB"); break;
        case ColumnType::Blob: m.oracleType = QStringLiteral("BLOB"); break;
        case ColumnType::Text: m.oracleType = QStringLiteral("VARCHAR2(%1)").arg(c.size > 0 ? c.size : 4000); break;
        case ColumnType::Unknown: break;
        }
        names << quoteId(m.name);
        t.columns.push_back(m);
    }
    v.columns = names.join(QStringLiteral(", "));
    v.query = q->sql;
    const QString key = QStringLiteral("main:") + schema + QLatin1Char('.') + name;
    if (tables.contains(key)) {
        if (!st.orReplace || tables.value(key)->kind != TableMeta::Kind::View) raiseOra(955, QStringLiteral("name is already used by an existing object"));
        v.replaces = true;
    }
    return v;
}

void Database::Impl::createView(const sql::Statement& st, const QString& text)
{
    const ViewDefinition v = defineView(st, text);
    const QString view = quoteId(v.meta->sqliteName);
    if (v.replaces) exec(QStringLiteral("DROP VIEW IF EXISTS ") + view);
    exec(QStringLiteral("CREATE VIEW %1 (%2) AS %3").arg(view, v.columns, v.query));
    saveTableMeta(*v.meta);
    addTableMeta(v.meta);
}

void Database::Impl::createSequence(const sql::Statement& st)
{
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
}

void Database::Impl::createIndex(const sql::Statement& st)
{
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
    // A translation may rest on the table's unique keys.
    ++catalogVersion;
}

void Database::Impl::alterTableAdd(const sql::Statement& st)
{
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
            exec(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(quoteId(QStringLiteral("%1.KEY%2_%3").arg(t->sqliteName).arg(catalogVersion.load()).arg(k++)), quoteId(t->sqliteName), q.join(QStringLiteral(", "))));
        }
        ++catalogVersion;
        return;
    }
    // Stored columns must stay in order: the session column of a temporary table is last
    // in storage but the new ones follow it, which the catalog's order keeps.
    QStringList added;
    for (const auto& c : st.columnDefs) {
        if (t->column(c.name)) raiseOra(1430, QStringLiteral("column being added already exists in table"));
        ColumnMeta m = columnMetaOf(c);
        m.notNull = c.notNull;
        QString def = quoteId(c.name) + QLatin1Char(' ') + sqliteTypeOf(m.type);
        if (c.defaultValue && isLiteralDefault(c.defaultValue)) def += QStringLiteral(" DEFAULT ") + literalSql(c.defaultValue);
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
}

void Database::Impl::dropObject(Session::Impl& s, const sql::Statement& st)
{
    if (st.objectKind == QLatin1String("SEQUENCE")) {
        QStringList n = st.name;
        if (n.size() == 1) n.prepend(currentSchemaName);
        const QString name = n.join(QLatin1Char('.')).toUpper();
        if (!sequences.remove(name)) raiseOra(2289, QStringLiteral("sequence does not exist"));
        exec(QStringLiteral("DELETE FROM \"KRV$SEQUENCES\" WHERE SEQUENCE_NAME = '%1'").arg(QString(name).replace(QLatin1Char('\''), QLatin1String("''"))));
        ++catalogVersion;
        return;
    }
    if (st.objectKind == QLatin1String("INDEX")) {
        const QString schema = schemaOf(st.name, currentSchemaName);
        exec(QStringLiteral("DROP INDEX ") + quoteId(schema + QLatin1Char('.') + st.name.last()));
        ++catalogVersion;
        return;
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
}

void Database::Impl::truncateTable(Session::Impl& s, const sql::Statement& st)
{
    const TableMeta* t = findTable(st.name.size() > 1 ? st.name[0] : QString(), st.name.last(), QString());
    if (!t || t->kind == TableMeta::Kind::View) raiseMissingObject(st.name);
    // Emptying a table under another session's open transaction would let its rollback
    // bring rows back into it, or leave it unable to restore what it changed.
    if (t->kind != TableMeta::Kind::TemporaryTable) refuseIfHeldByOthers(s, *t);
    if (t->kind == TableMeta::Kind::TemporaryTable)
        exec(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(quoteId(t->sqliteName), quoteId(sessionColumnName())).arg(s.id));
    else
        exec(QStringLiteral("DELETE FROM ") + quoteId(t->sqliteName));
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

void Database::Impl::storeSequence(const QString& name, const Sequence& seq)
{
    // A linked database is always a file: its sequences are kept there at once.
    if (persistUndo || name.contains(QLatin1Char('@'))) writeSequence(name, seq);
}

void Database::Impl::writeSequence(const QString& name, const Sequence& seq)
{
    sqlite3_stmt* st = nullptr;
    const int at = int(name.indexOf(QLatin1Char('@')));
    const QString prefix = at < 0 ? QString() : quoteId(QStringLiteral("LINK_") + name.mid(at + 1)) + QLatin1Char('.');
    const QByteArray sql = QStringLiteral("UPDATE %1\"KRV$SEQUENCES\" SET LAST_VALUE = ?1, STARTED = ?2 WHERE SEQUENCE_NAME = ?3").arg(prefix).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, seq.last);
        sqlite3_bind_int(st, 2, seq.started ? 1 : 0);
        const QByteArray n = (at < 0 ? name : name.left(at)).toUtf8();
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

} // namespace oracle
