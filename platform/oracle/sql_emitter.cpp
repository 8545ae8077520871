// The SQLite emitter: walks the tree of an Oracle statement with the catalog at hand, resolves
// every name (tables, columns, sequences, registered routines, pseudo-columns) and writes the
// equivalent SQLite text, together with the result columns' declared types.
#include "platform/oracle/engine_internal.h"
#include "platform/oracle/sql_checks.h"
#include "platform/oracle/sql_parser.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace oracle {

using sql::Expr;
using sql::ExprP;
using sql::Query;
using sql::SelectCore;
using sql::OrderItem;
using sql::TableRef;
using sql::WindowSpec;
using SqlStatement = sql::Statement;

const ColumnMeta* TableMeta::column(const QString& n) const
{
    for (const auto& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

int TableMeta::columnIndex(const QString& n) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

ColumnType columnTypeOf(const QString& t)
{
    const QString b = t.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    if (b == QLatin1String("DATE") || b.startsWith(QLatin1String("TIMESTAMP"))) return ColumnType::Date;
    if (b == QLatin1String("NUMBER") || b == QLatin1String("INTEGER") || b == QLatin1String("INT") || b == QLatin1String("SMALLINT")
        || b == QLatin1String("FLOAT") || b == QLatin1String("DECIMAL") || b == QLatin1String("NUMERIC") || b == QLatin1String("REAL")
        || b == QLatin1String("DOUBLE PRECISION") || b == QLatin1String("BINARY_DOUBLE") || b == QLatin1String("BINARY_FLOAT")
        || b == QLatin1String("PLS_INTEGER") || b == QLatin1String("BINARY_INTEGER"))
        return ColumnType::Number;
    if (b == QLatin1String("CLOB") || b == QLatin1String("NCLOB") || b == QLatin1String("LONG") || b == QLatin1String("XMLTYPE")) return ColumnType::Clob;
    if (b == QLatin1String("BLOB") || b == QLatin1String("RAW") || b == QLatin1String("LONG RAW") || b == QLatin1String("BFILE")) return ColumnType::Blob;
    if (b.isEmpty()) return ColumnType::Unknown;
    return ColumnType::Text;
}

namespace {

QString quoteId(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quoteText(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

struct SourceCol {
    QString name;
    TypeInfo type;
    bool hidden = false;
    bool notNull = false;   // a base table's NOT NULL column
};

struct Source {
    QString alias;          // the SQLite alias; also the name unqualified references use
    QString schema, table;  // for a base table
    std::vector<SourceCol> cols;
    bool isTable = false;
    bool outerMarked = false;   // appears with (+) somewhere
    bool nullable = false;      // an outer join may give its columns Null (the optional side)
};

struct Scope {
    std::vector<Source> sources;
    Scope* parent = nullptr;
};

struct ResultItem {
    QString sql;
    ColumnInfo info;
};

// Fixed result types of Oracle's functions; those that follow an argument say which.
struct FuncType {
    ColumnType type;
    int followArg;   // -1 fixed; else the argument whose type the result takes
};

// The length of a text that can be any of several values: the longest, or unbounded (0) when one
// of them has no declared length. Nulls do not count.
int widestText(const TypeInfo& result, const std::vector<TypeInfo>& values)
{
    if (result.type != ColumnType::Text) return result.size;
    int widest = 0;
    for (const TypeInfo& v : values) {
        if (v.type == ColumnType::Unknown) continue;
        if (v.type != ColumnType::Text || v.size <= 0) return 0;
        widest = std::max(widest, v.size);
    }
    return widest;
}

const QHash<QString, FuncType>& builtinFunctions()
{
    static const QHash<QString, FuncType> f = {
        {QStringLiteral("TO_CHAR"), {ColumnType::Text, -1}},
        {QStringLiteral("TO_NUMBER"), {ColumnType::Number, -1}},
        {QStringLiteral("TO_DATE"), {ColumnType::Date, -1}},
        {QStringLiteral("NVL"), {ColumnType::Unknown, 0}},
        {QStringLiteral("NVL2"), {ColumnType::Unknown, 1}},
        {QStringLiteral("DECODE"), {ColumnType::Unknown, 2}},
        {QStringLiteral("COALESCE"), {ColumnType::Unknown, 0}},
        {QStringLiteral("GREATEST"), {ColumnType::Unknown, 0}},
        {QStringLiteral("LEAST"), {ColumnType::Unknown, 0}},
        {QStringLiteral("SUBSTR"), {ColumnType::Text, -1}},
        {QStringLiteral("INSTR"), {ColumnType::Number, -1}},
        {QStringLiteral("LPAD"), {ColumnType::Text, -1}},
        {QStringLiteral("RPAD"), {ColumnType::Text, -1}},
        {QStringLiteral("LTRIM"), {ColumnType::Text, -1}},
        {QStringLiteral("RTRIM"), {ColumnType::Text, -1}},
        {QStringLiteral("TRIM"), {ColumnType::Text, -1}},
        {QStringLiteral("ORA_TRIM"), {ColumnType::Text, -1}},
        {QStringLiteral("UPPER"), {ColumnType::Text, -1}},
        {QStringLiteral("LOWER"), {ColumnType::Text, -1}},
        {QStringLiteral("INITCAP"), {ColumnType::Text, -1}},
        {QStringLiteral("TRANSLATE"), {ColumnType::Text, -1}},
        {QStringLiteral("REPLACE"), {ColumnType::Text, -1}},
        {QStringLiteral("LENGTH"), {ColumnType::Number, -1}},
        {QStringLiteral("CHR"), {ColumnType::Text, -1}},
        {QStringLiteral("ASCII"), {ColumnType::Number, -1}},
        {QStringLiteral("ROUND"), {ColumnType::Unknown, 0}},
        {QStringLiteral("TRUNC"), {ColumnType::Unknown, 0}},
        {QStringLiteral("MOD"), {ColumnType::Number, -1}},
        {QStringLiteral("ABS"), {ColumnType::Number, -1}},
        {QStringLiteral("SIGN"), {ColumnType::Number, -1}},
        {QStringLiteral("FLOOR"), {ColumnType::Number, -1}},
        {QStringLiteral("CEIL"), {ColumnType::Number, -1}},
        {QStringLiteral("POWER"), {ColumnType::Number, -1}},
        {QStringLiteral("SQRT"), {ColumnType::Number, -1}},
        {QStringLiteral("ADD_MONTHS"), {ColumnType::Date, -1}},
        {QStringLiteral("LAST_DAY"), {ColumnType::Date, -1}},
        {QStringLiteral("MONTHS_BETWEEN"), {ColumnType::Number, -1}},
        {QStringLiteral("EXTRACT"), {ColumnType::Number, -1}},
        {QStringLiteral("COUNT"), {ColumnType::Number, -1}},
        {QStringLiteral("SUM"), {ColumnType::Number, -1}},
        {QStringLiteral("AVG"), {ColumnType::Number, -1}},
        {QStringLiteral("MIN"), {ColumnType::Unknown, 0}},
        {QStringLiteral("MAX"), {ColumnType::Unknown, 0}},
        {QStringLiteral("LISTAGG"), {ColumnType::Text, -1}},
        {QStringLiteral("ROW_NUMBER"), {ColumnType::Number, -1}},
        {QStringLiteral("RANK"), {ColumnType::Number, -1}},
        {QStringLiteral("DENSE_RANK"), {ColumnType::Number, -1}},
        {QStringLiteral("LAG"), {ColumnType::Unknown, 0}},
        {QStringLiteral("LEAD"), {ColumnType::Unknown, 0}},
        {QStringLiteral("FIRST_VALUE"), {ColumnType::Unknown, 0}},
        {QStringLiteral("LAST_VALUE"), {ColumnType::Unknown, 0}},
        {QStringLiteral("EXTRACTVALUE"), {ColumnType::Text, -1}},
        {QStringLiteral("XMLTYPE"), {ColumnType::Clob, -1}},
        {QStringLiteral("EMPTY_CLOB"), {ColumnType::Clob, -1}},
        {QStringLiteral("EMPTY_BLOB"), {ColumnType::Blob, -1}},
        {QStringLiteral("SYS_GUID"), {ColumnType::Blob, -1}},
        {QStringLiteral("CONCAT"), {ColumnType::Text, -1}},
        {QStringLiteral("NULLIF"), {ColumnType::Unknown, 0}},
        {QStringLiteral("NEXT_DAY"), {ColumnType::Date, -1}},
        {QStringLiteral("REGEXP_LIKE"), {ColumnType::Number, -1}},
        {QStringLiteral("REGEXP_REPLACE"), {ColumnType::Text, -1}},
        {QStringLiteral("REGEXP_SUBSTR"), {ColumnType::Text, -1}},
        {QStringLiteral("REGEXP_INSTR"), {ColumnType::Number, -1}},
    };
    return f;
}

namespace {
bool hasAggregate(const ExprP& e);
}

bool isAggregate(const QString& n)
{
    return n == QLatin1String("COUNT") || n == QLatin1String("SUM") || n == QLatin1String("AVG")
        || n == QLatin1String("MIN") || n == QLatin1String("MAX") || n == QLatin1String("LISTAGG");
}

class Emitter {
public:
    Emitter(const QString& text, const Catalog& cat, Translation& out) : text_(text), cat_(cat), out_(out) {}

    void statement(const SqlStatement& st);

private:
    const QString& text_;
    const Catalog& cat_;
    Translation& out_;
    int aliasCounter_ = 0;
    QString rownumSql_;            // ROWNUM of the query block being written, when it is numbered
    QSet<QString> nextvalDrawn_;   // sequences whose NEXTVAL the statement already draws

    [[noreturn]] void unsupported(const QString& what) const
    {
        raiseOra(3001, QStringLiteral("unimplemented feature: %1 in \"%2\"").arg(what, text_.simplified()));
    }
    [[noreturn]] void invalidIdentifier(const QStringList& parts) const
    {
        QStringList q;
        for (const auto& p : parts) q << quoteId(p);
        raiseOra(904, QStringLiteral("%1: invalid identifier").arg(q.join(QLatin1Char('.'))));
    }

    int param(const QString& name, ColumnType hint)
    {
        int i = out_.params.indexOf(name);
        if (i < 0) {
            out_.params << name;
            out_.paramHints.push_back(hint);
            i = out_.params.size() - 1;
        } else if (out_.paramHints[i] == ColumnType::Unknown || (out_.paramHints[i] == ColumnType::Clob && hint != ColumnType::Unknown)) {
            out_.paramHints[i] = hint;
        }
        return i + 1;
    }

    const TableMeta& table(const QStringList& name, const QString& link) const
    {
        const QString schema = name.size() >= 2 ? name[name.size() - 2] : QString();
        if (name.size() > 2) unsupported(QStringLiteral("object name with more than two parts"));
        const TableMeta* t = cat_.findTable(schema, name.last(), link);
        if (!t) raiseMissingObject(name, link);
        return *t;
    }

    // A table function without arguments and with no table of its name reads as a view of that
    // name: the database side keeps such views over its functions (the companies a user may see).
    const RoutineInfo* functionAsView(const TableRef& r) const
    {
        if (!r.dbLink.isEmpty() || r.name.size() > 2) return nullptr;
        const QString schema = r.name.size() == 2 ? r.name[0] : QString();
        if (cat_.findTable(schema, r.name.last(), r.dbLink)) return nullptr;
        const QString full = r.name.join(QLatin1Char('.'));
        const RoutineInfo* routine = cat_.registry().find(full);
        if (!routine && r.name.size() < 2) routine = cat_.registry().find(cat_.currentSchema() + QLatin1Char('.') + full);
        if (!routine || !routine->pipelined || routine->argCount > 0) return nullptr;
        return routine;
    }

    static QString tableSql(const TableMeta& t)
    {
        return t.dbAlias == QLatin1String("main") ? quoteId(t.sqliteName) : quoteId(t.dbAlias) + QLatin1Char('.') + quoteId(t.sqliteName);
    }

    Source tableSource(const TableMeta& t, const QString& alias)
    {
        Source s;
        s.alias = alias.isEmpty() ? t.name : alias;
        s.schema = t.schema;
        s.table = t.name;
        s.isTable = true;
        for (const auto& c : t.columns) s.cols.push_back({c.name, {c.type, c.size, c.scale}, c.hidden, c.notNull});
        return s;
    }

    // The FROM text of a base table; a temporary table shows only the session's own rows.
    QString tableFromSql(const TableMeta& t, const QString& alias)
    {
        if (t.kind == TableMeta::Kind::TemporaryTable) {
            QStringList cols;
            for (const auto& c : t.columns)
                if (!c.hidden) cols << quoteId(c.name);
            cols << QStringLiteral("rowid AS rowid");
            return QStringLiteral("(SELECT %1 FROM %2 WHERE %3 = KRV_SID()) AS %4")
                .arg(cols.join(QStringLiteral(", ")), tableSql(t), quoteId(sessionColumnName()), quoteId(alias));
        }
        return tableSql(t) + QStringLiteral(" AS ") + quoteId(alias);
    }

    // ---- queries
    struct QueryResult {
        QString sql;
        std::vector<ColumnInfo> columns;
    };
    QueryResult query(const Query& q, Scope* parent);
    QString core(const SelectCore& c, Scope* parent, std::vector<ColumnInfo>& columns, const std::vector<OrderItem>* orderBy,
                 QString* orderSql, QString* limitSql);
    QString fromClause(const SelectCore& c, Scope& scope, ExprP& where);
    QString tableRef(const TableRef& r, Scope& scope);
    QString orderList(const std::vector<OrderItem>& items, Scope* scope, const std::vector<ColumnInfo>* resultCols);

    // ---- expressions
    struct Emitted {
        QString sql;
        TypeInfo type;
    };
    Emitted expr(const ExprP& e, Scope* scope, ColumnType hint = ColumnType::Unknown);
    Emitted column(const Expr& e, Scope* scope);
    QString logicalChain(const Expr& e, Scope* scope);
    // A value where text is wanted: dates in the NLS date format (numbers are written by NLS in
    // the functions that take text).
    static QString textOf(const Emitted& v)
    {
        if (v.type.type == ColumnType::Date) return QStringLiteral("ORA_TO_CHAR_DATE(%1)").arg(v.sql);
        return v.sql;
    }
    // A value written into a column: converted to the column's type as Oracle converts it.
    // NUMBER(p,s) rounds to its scale and refuses a value too large (ORA-01438); VARCHAR2(n)
    // refuses a longer text (ORA-12899), as Oracle does on every INSERT and UPDATE.
    // The conversions of bare binds into their columns, for bind-time checks (see BindFit).
    struct FitCandidate {
        Translation::BindFit fit;
        QString wrapped;   // the conversion's text around "?n"
    };
    std::vector<FitCandidate> fitCandidates_;
    void candidate(const Emitted& v, const QString& wrapped, const Translation::BindFit& f)
    {
        if (v.sql.size() < 2 || v.sql[0] != QLatin1Char('?')) return;
        bool ok = false;
        const int n = QStringView(v.sql).mid(1).toInt(&ok);
        if (!ok || n < 1) return;
        Translation::BindFit fit = f;
        fit.param = n - 1;
        fitCandidates_.push_back({fit, wrapped});
    }
public:
    // After the statement: the binds met once, each only in its column's conversion, give the
    // text without those conversions.
    void finishFits()
    {
        if (fitCandidates_.empty()) return;
        QString plain = out_.sql;
        for (const auto& c : fitCandidates_) {
            const QString mark = QStringLiteral("?%1").arg(c.fit.param + 1);
            int uses = 0;
            for (qsizetype at = out_.sql.indexOf(mark); at >= 0; at = out_.sql.indexOf(mark, at + 1)) {
                const qsizetype after = at + mark.size();
                if (after < out_.sql.size() && out_.sql[after].isDigit()) continue;
                ++uses;
            }
            if (uses != 1 || plain.count(c.wrapped) != 1) continue;
            plain.replace(c.wrapped, mark);
            out_.bindFits.push_back(c.fit);
        }
        if (!out_.bindFits.empty()) out_.plainSql = plain;
    }
private:
    QString assigned(const TableMeta& t, const ColumnMeta& m, const Emitted& v)
    {
        QString sql = v.sql;
        if (m.type == ColumnType::Text || m.type == ColumnType::Clob) {
            if (v.type.type == ColumnType::Date) sql = textOf(v);
            else if (v.type.type == ColumnType::Number && v.sql != QLatin1String("NULL")) sql = QStringLiteral("TO_CHAR(%1)").arg(v.sql);
        }
        if (m.type == ColumnType::Number && v.type.type == ColumnType::Text) sql = QStringLiteral("TO_NUMBER(%1)").arg(v.sql);
        if (sql == QLatin1String("NULL")) return sql;
        const QString base = m.oracleType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
        if (m.type == ColumnType::Number) {
            static const QStringList decimalTypes{QStringLiteral("NUMBER"), QStringLiteral("NUMERIC"), QStringLiteral("DECIMAL"), QStringLiteral("DEC")};
            static const QStringList integerTypes{QStringLiteral("INTEGER"), QStringLiteral("INT"), QStringLiteral("SMALLINT")};
            int precision = -1, scale = 0;
            if (integerTypes.contains(base)) precision = 38;
            else if (decimalTypes.contains(base) && (m.size > 0 || m.scale != 0)) {
                precision = m.size > 0 ? m.size : 38;
                scale = m.scale;
            }
            if (precision > 0) {
                const QString wrapped = QStringLiteral("ORA_FIT_NUMBER(%1, %2, %3)").arg(sql, QString::number(precision), QString::number(scale));
                if (sql == v.sql) candidate(v, wrapped, {0, ColumnType::Number, precision, scale, 0});
                return wrapped;
            }
        } else if (m.type == ColumnType::Text && m.size > 0) {
            const QString column = QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(t.schema, t.name, m.name);
            const QString wrapped = QStringLiteral("ORA_FIT_TEXT(%1, %2, '%3')").arg(sql, QString::number(m.size), column);
            if (sql == v.sql) candidate(v, wrapped, {0, ColumnType::Text, 0, 0, m.size});
            return wrapped;
        }
        return sql;
    }
    // `hint` is the type the call's value meets (a column it is written into, the other side of a
    // comparison): NVL, DECODE and the like pass it on to the arguments they may return.
    Emitted function(const Expr& e, Scope* scope, ColumnType hint = ColumnType::Unknown);
    QString window(const WindowSpec& w, Scope* scope);
    bool findColumn(Scope* scope, const QString& qualifier, const QString& name, Emitted& out, bool* ambiguous = nullptr);
    const Source* findSource(Scope* scope, const QString& qualifier, const QString& schema = QString());

    // ---- statements
    void insert(const SqlStatement& st);
    void update(const SqlStatement& st);
    void remove(const SqlStatement& st);
    QString defaultValueSql(const ColumnMeta& c, Scope* scope);
};

// ------------------------------------------------------------------ expressions

const Source* Emitter::findSource(Scope* scope, const QString& qualifier, const QString& schema)
{
    for (Scope* s = scope; s; s = s->parent) {
        for (const auto& src : s->sources) {
            if (src.alias.compare(qualifier, Qt::CaseInsensitive) == 0 && (schema.isEmpty() || src.schema.compare(schema, Qt::CaseInsensitive) == 0))
                return &src;
            if (!schema.isEmpty() && src.isTable && src.table.compare(qualifier, Qt::CaseInsensitive) == 0
                && src.schema.compare(schema, Qt::CaseInsensitive) == 0)
                return &src;
        }
    }
    return nullptr;
}

bool Emitter::findColumn(Scope* scope, const QString& qualifier, const QString& name, Emitted& out, bool* ambiguous)
{
    for (Scope* s = scope; s; s = s->parent) {
        const Source* found = nullptr;
        const SourceCol* col = nullptr;
        for (const auto& src : s->sources) {
            if (!qualifier.isEmpty() && src.alias.compare(qualifier, Qt::CaseInsensitive) != 0) continue;
            for (const auto& c : src.cols) {
                if (!c.hidden && c.name.compare(name, Qt::CaseInsensitive) == 0) {
                    if (found && found != &src) {
                        if (ambiguous) *ambiguous = true;
                        raiseOra(918, QStringLiteral("column ambiguously defined"));
                    }
                    found = &src;
                    col = &c;
                    break;
                }
            }
        }
        if (found) {
            out.sql = quoteId(found->alias) + QLatin1Char('.') + quoteId(col->name);
            out.type = col->type;
            return true;
        }
    }
    return false;
}

Emitter::Emitted Emitter::column(const Expr& e, Scope* scope)
{
    const QStringList& p = e.parts;
    Emitted r;
    const QString last = p.last();
    if (p.size() == 1) {
        if (findColumn(scope, QString(), last, r)) return r;
        if (!e.quoted) {
            if (last == QLatin1String("SYSDATE")) return {QStringLiteral("KRV_SYSDATE()"), {ColumnType::Date}};
            if (last == QLatin1String("SYSTIMESTAMP") || last == QLatin1String("CURRENT_DATE")) return {QStringLiteral("KRV_SYSDATE()"), {ColumnType::Date}};
            if (last == QLatin1String("USER")) return {QStringLiteral("KRV_USER()"), {ColumnType::Text, 30}};
            if (last == QLatin1String("UID")) return {QStringLiteral("KRV_UID()"), {ColumnType::Number}};
            if (last == QLatin1String("SESSIONTIMEZONE")) return {QStringLiteral("KRV_TIMEZONE()"), {ColumnType::Text}};
            if (last == QLatin1String("ROWNUM")) return {rownumSql_.isEmpty() ? QStringLiteral("ROW_NUMBER() OVER ()") : rownumSql_, {ColumnType::Number}};
            if (last == QLatin1String("ROWID")) {
                if (scope && scope->sources.size() == 1 && scope->sources[0].isTable)
                    return {quoteId(scope->sources[0].alias) + QStringLiteral(".rowid"), {ColumnType::Text}};
                raiseOra(918, QStringLiteral("column ambiguously defined"));
            }
        }
    } else if (p.size() == 2) {
        if (last == QLatin1String("ROWID") && !e.quoted) {
            if (const Source* s = findSource(scope, p[0])) return {quoteId(s->alias) + QStringLiteral(".rowid"), {ColumnType::Text}};
        }
        if (const Source* s = findSource(scope, p[0])) {
            for (const auto& c : s->cols)
                if (!c.hidden && c.name.compare(last, Qt::CaseInsensitive) == 0)
                    return {quoteId(s->alias) + QLatin1Char('.') + quoteId(c.name), c.type};
            invalidIdentifier(p);
        }
    } else if (p.size() == 3) {
        if (const Source* s = findSource(scope, p[1], p[0])) {
            for (const auto& c : s->cols)
                if (!c.hidden && c.name.compare(last, Qt::CaseInsensitive) == 0)
                    return {quoteId(s->alias) + QLatin1Char('.') + quoteId(c.name), c.type};
            invalidIdentifier(p);
        }
    }
    // Sequence values.
    if (p.size() >= 2 && (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL"))) {
        QStringList seq = p.mid(0, p.size() - 1);
        if (seq.size() == 1) seq.prepend(cat_.currentSchema());
        const QString name = seq.join(QLatin1Char('.'));
        if (!cat_.hasSequence(name)) raiseOra(2289, QStringLiteral("sequence does not exist"));
        // NEXTVAL steps once per row: later references of the same row read the value drawn.
        QString fn = last;
        if (last == QLatin1String("NEXTVAL") && nextvalDrawn_.contains(name)) fn = QStringLiteral("CURRVAL");
        if (last == QLatin1String("NEXTVAL")) nextvalDrawn_.insert(name);
        return {QStringLiteral("KRV_%1(%2)").arg(fn, quoteText(name)), {ColumnType::Number}};
    }
    // A registered function called without parentheses.
    Expr call(Expr::K::Func);
    call.parts = p;
    call.text = p.join(QLatin1Char('.'));
    if (cat_.registry().find(call.text) || (p.size() < 3 && cat_.registry().find(cat_.currentSchema() + QLatin1Char('.') + call.text)))
        return function(call, scope);
    invalidIdentifier(p);
}

QString Emitter::window(const WindowSpec& w, Scope* scope)
{
    QStringList parts;
    if (!w.partitionBy.empty()) {
        QStringList ps;
        for (const auto& e : w.partitionBy) ps << expr(e, scope).sql;
        parts << QStringLiteral("PARTITION BY ") + ps.join(QStringLiteral(", "));
    }
    if (!w.orderBy.empty()) parts << QStringLiteral("ORDER BY ") + orderList(w.orderBy, scope, nullptr);
    if (!w.frame.isEmpty()) parts << w.frame;
    return QStringLiteral("OVER (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

Emitter::Emitted Emitter::function(const Expr& e, Scope* scope, ColumnType hint)
{
    const QString name = e.text;
    // Registered routines of the database side first: they are named with their owner.
    const RoutineInfo* routine = nullptr;
    if (e.parts.size() > 1 || !builtinFunctions().contains(name)) {
        routine = cat_.registry().find(name);
        if (!routine && e.parts.size() < 3) routine = cat_.registry().find(cat_.currentSchema() + QLatin1Char('.') + name);
    }
    if (routine) {
        if (!routine->function) raiseOra(904, QStringLiteral("%1: invalid identifier").arg(quoteId(name)));
        if (routine->argCount >= 0 && routine->argCount != int(e.args.size()))
            raiseOra(6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'").arg(name.section(QLatin1Char('.'), -1)));
        QStringList args{QString::number(cat_.registry().idOf(routine->name))};
        for (const auto& a : e.args) args << expr(a, scope).sql;
        return {QStringLiteral("KRV_CALL(%1)").arg(args.join(QStringLiteral(", "))), {routine->resultType}};
    }
    if (e.parts.size() > 1) invalidIdentifier(e.parts);
    auto it = builtinFunctions().find(name);
    if (it == builtinFunctions().end()) invalidIdentifier(e.parts);
    // Arguments that Oracle converts to the type of another: NVL's and GREATEST's to the first,
    // DECODE's search values to the expression and its results to the first result.
    std::vector<Emitted> args;
    const ColumnType outer = hint == ColumnType::Number || hint == ColumnType::Date ? hint : ColumnType::Unknown;
    for (size_t i = 0; i < e.args.size(); ++i) {
        ColumnType argHint = ColumnType::Unknown;
        // The type of an argument already written, when it is one text converts to.
        auto own = [&](size_t k) {
            const ColumnType t = k < args.size() ? args[k].type.type : ColumnType::Unknown;
            return t == ColumnType::Number || t == ColumnType::Date ? t : ColumnType::Unknown;
        };
        auto typed = [&](size_t k) { return own(k) != ColumnType::Unknown ? own(k) : outer; };
        if (name == QLatin1String("NVL") || name == QLatin1String("COALESCE") || name == QLatin1String("GREATEST")
            || name == QLatin1String("LEAST") || name == QLatin1String("NULLIF"))
            argHint = i == 0 ? outer : typed(0);
        else if (name == QLatin1String("NVL2"))
            argHint = i == 0 ? ColumnType::Unknown : outer;
        else if (i > 0 && name == QLatin1String("DECODE")) {
            const bool isDefault = i == e.args.size() - 1 && e.args.size() % 2 == 0;
            // The expression and the search values compare in the type of the first search value,
            // as Oracle converts them; only a bind there takes the expression's type.
            if (i == 1 && !isDefault) argHint = e.args[1]->k == Expr::K::Bind ? own(0) : ColumnType::Unknown;
            else if (i % 2 == 1 && !isDefault) argHint = own(1);
            else argHint = i == 2 ? outer : typed(2);
        } else if (name == QLatin1String("CONCAT")) {
            argHint = ColumnType::Text;
        }
        Emitted a = expr(e.args[i], scope, argHint);
        // Functions of text take a date as its text in the NLS date format.
        static const QSet<QString> ofText = {
            QStringLiteral("CONCAT"), QStringLiteral("SUBSTR"), QStringLiteral("INSTR"), QStringLiteral("LENGTH"), QStringLiteral("UPPER"),
            QStringLiteral("LOWER"), QStringLiteral("INITCAP"), QStringLiteral("LPAD"), QStringLiteral("RPAD"), QStringLiteral("LTRIM"),
            QStringLiteral("RTRIM"), QStringLiteral("TRIM"), QStringLiteral("ORA_TRIM"), QStringLiteral("REPLACE"), QStringLiteral("TRANSLATE"),
            QStringLiteral("REGEXP_LIKE"), QStringLiteral("REGEXP_REPLACE"), QStringLiteral("REGEXP_SUBSTR"), QStringLiteral("REGEXP_INSTR")};
        if (ofText.contains(name)) a.sql = textOf(a);
        args.push_back(a);
    }
    TypeInfo type{it->type};
    if (it->followArg >= 0 && it->followArg < int(args.size())) type = args[it->followArg].type;
    if (name == QLatin1String("DECODE") && type.type == ColumnType::Unknown && args.size() > 3) type = args[3].type;
    if ((name == QLatin1String("NVL") || name == QLatin1String("COALESCE")) && type.type == ColumnType::Unknown && args.size() > 1) type = args[1].type;
    // A text result is as wide as the widest of the values it can take, as Oracle sizes it.
    if (name == QLatin1String("DECODE")) {
        std::vector<TypeInfo> results;
        for (size_t i = 2; i < args.size(); i += 2) results.push_back(args[i].type);
        if (args.size() > 3 && args.size() % 2 == 0) results.push_back(args.back().type);
        type.size = widestText(type, results);
    } else if (name == QLatin1String("NVL") || name == QLatin1String("COALESCE") || name == QLatin1String("GREATEST")
               || name == QLatin1String("LEAST") || name == QLatin1String("NVL2")) {
        std::vector<TypeInfo> results;
        for (size_t i = name == QLatin1String("NVL2") ? 1 : 0; i < args.size(); ++i) results.push_back(args[i].type);
        type.size = widestText(type, results);
    }
    if (name == QLatin1String("SUBSTR") || name == QLatin1String("UPPER") || name == QLatin1String("LOWER") || name == QLatin1String("TRIM")
        || name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM"))
        type.size = args.empty() ? 0 : args[0].type.size;
    QStringList argSql;
    for (const auto& a : args) argSql << a.sql;
    QString fn = name;
    if (name == QLatin1String("EXTRACT")) fn = QStringLiteral("ORA_EXTRACT");
    else if (name == QLatin1String("SUM")) fn = QStringLiteral("ORA_SUM");
    else if (name == QLatin1String("AVG")) fn = QStringLiteral("ORA_AVG");
    else if (name == QLatin1String("CONCAT")) fn = QStringLiteral("ORA_CONCAT");
    else if (name == QLatin1String("LISTAGG")) {
        // Without a separator Oracle joins the values with nothing between them.
        fn = QStringLiteral("group_concat");
        if (argSql.size() < 2) argSql << QStringLiteral("''");
    }
    else if (name == QLatin1String("TO_CHAR") && !args.empty() && args[0].type.type == ColumnType::Date) fn = QStringLiteral("ORA_TO_CHAR_DATE");
    else if (name == QLatin1String("EXTRACTVALUE")) fn = QStringLiteral("KRV_XPATH");
    else if (name == QLatin1String("XMLTYPE")) return {argSql.value(0), {ColumnType::Clob}};
    else if (name == QLatin1String("EMPTY_CLOB") || name == QLatin1String("EMPTY_BLOB")) return {QStringLiteral("NULL"), type};
    else if (name == QLatin1String("SYS_GUID")) return {QStringLiteral("randomblob(16)"), type};
    if ((name == QLatin1String("RPAD") || name == QLatin1String("LPAD")) && e.args.size() >= 2 && e.args[1]->k == Expr::K::Number)
        type.size = e.args[1]->text.toInt();
    if (name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")) {
        if (type.type != ColumnType::Date) type = {ColumnType::Number};
    }
    QString call;
    if (e.starArg) call = fn + QStringLiteral("(*)");
    else call = fn + QLatin1Char('(') + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + argSql.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (e.over) {
        if (!isAggregate(name) && name != QLatin1String("ROW_NUMBER") && name != QLatin1String("RANK") && name != QLatin1String("DENSE_RANK")
            && name != QLatin1String("LAG") && name != QLatin1String("LEAD") && name != QLatin1String("FIRST_VALUE") && name != QLatin1String("LAST_VALUE"))
            unsupported(QStringLiteral("analytic function ") + name);
        call += QLatin1Char(' ') + window(*e.over, scope);
    }
    return {call, type};
}

Emitter::Emitted Emitter::expr(const ExprP& ep, Scope* scope, ColumnType hint)
{
    const Expr& e = *ep;
    switch (e.k) {
    case Expr::K::Number: {
        // A literal of more digits than a double keeps is read exactly, as Oracle reads it.
        const QString mantissa = e.text.section(QLatin1Char('E'), 0, 0, QString::SectionCaseInsensitiveSeps);
        int digits = 0;
        bool seen = false;
        for (QChar c : mantissa) {
            if (!c.isDigit()) continue;
            if (c != QLatin1Char('0')) seen = true;
            if (seen) ++digits;
        }
        const bool integer = !e.text.contains(QLatin1Char('.')) && mantissa == e.text;
        if (integer ? digits > 18 : digits > 15) return {QStringLiteral("ORA_LITERAL('%1')").arg(e.text), {ColumnType::Number}};
        return {e.text, {ColumnType::Number}};
    }
    case Expr::K::String:
        // '' is Null in Oracle.
        if (e.text.isEmpty()) return {QStringLiteral("NULL"), {ColumnType::Text}};
        if (hint == ColumnType::Date) return {QStringLiteral("TO_DATE(%1)").arg(quoteText(e.text)), {ColumnType::Date}};
        // Converted when the statement runs, by the NLS settings of the session that runs it.
        if (hint == ColumnType::Number) return {QStringLiteral("TO_NUMBER(%1)").arg(quoteText(e.text)), {ColumnType::Number}};
        return {quoteText(e.text), {ColumnType::Text, int(e.text.size())}};
    case Expr::K::Null:
        return {QStringLiteral("NULL"), {}};
    case Expr::K::Bind: {
        // Inside a PL/SQL block's SQL a column wins over a variable of the same name, as on Oracle.
        static const QString plsqlVariable = QStringLiteral("KRV$V_");
        if (e.text.startsWith(plsqlVariable) && e.text.indexOf(QLatin1Char('$'), plsqlVariable.size()) < 0 && scope) {
            Emitted col;
            if (findColumn(scope, QString(), e.text.mid(plsqlVariable.size()), col)) return col;
        }
        const int n = param(e.text, hint);
        // A bind first met as text and here as a number converts here, as Oracle converts it
        // for the comparison only.
        if (hint == ColumnType::Number && out_.paramHints[n - 1] == ColumnType::Text) return {QStringLiteral("TO_NUMBER(?%1)").arg(n), {hint}};
        return {QStringLiteral("?%1").arg(n), {hint == ColumnType::Clob ? ColumnType::Text : hint}};
    }
    case Expr::K::Column:
        if (!e.dbLink.isEmpty() && e.parts.size() >= 2
            && (e.parts.last().toUpper() == QLatin1String("NEXTVAL") || e.parts.last().toUpper() == QLatin1String("CURRVAL"))) {
            // A sequence of a linked database: its values are drawn and kept in that database.
            QStringList seq = e.parts.mid(0, e.parts.size() - 1);
            for (QString& part : seq) part = part.toUpper();
            if (seq.size() == 1) seq.prepend(cat_.currentSchema());
            const QString name = seq.join(QLatin1Char('.')) + QLatin1Char('@') + e.dbLink.toUpper();
            if (!cat_.hasSequence(name)) raiseOra(2289, QStringLiteral("sequence does not exist"));
            QString fn = e.parts.last().toUpper();
            if (fn == QLatin1String("NEXTVAL") && nextvalDrawn_.contains(name)) fn = QStringLiteral("CURRVAL");
            if (fn == QLatin1String("NEXTVAL")) nextvalDrawn_.insert(name);
            return {QStringLiteral("KRV_%1(%2)").arg(fn, quoteText(name)), {ColumnType::Number}};
        }
        if (!e.dbLink.isEmpty()) unsupported(QStringLiteral("remote function or column reference"));
        return column(e, scope);
    case Expr::K::Star:
        unsupported(QStringLiteral("* in an expression"));
    case Expr::K::Func:
        if (!e.dbLink.isEmpty()) unsupported(QStringLiteral("remote function call"));
        return function(e, scope, hint);
    case Expr::K::Unary: {
        Emitted a = expr(e.args[0], scope, hint == ColumnType::Date ? ColumnType::Date : ColumnType::Number);
        if (e.text == QLatin1String("+")) return a;
        // Text meets a sign as a number, by the session's decimal character.
        if (a.type.type == ColumnType::Number || a.type.type == ColumnType::Date) return {QStringLiteral("(-%1)").arg(a.sql), {ColumnType::Number}};
        return {QStringLiteral("ORA_SUB(0, %1)").arg(a.sql), {ColumnType::Number}};
    }
    case Expr::K::Binary: {
        // SQLite takes at most 127 arguments a call, and its parser few nested calls: a longer
        // chain is cut into calls of 100 terms, and those calls again, so 10,000 terms nest twice.
        constexpr int kChunk = 100;
        auto chunked = [&](QStringList terms, QString signs, const QString& fn) {
            do {
                QStringList calls;
                QString callSigns;
                for (int i = 0; i < terms.size(); i += kChunk) {
                    const QStringList part = terms.mid(i, kChunk);
                    calls << (signs.isEmpty() ? QStringLiteral("%1(%2)").arg(fn, part.join(QStringLiteral(", ")))
                                              : QStringLiteral("%1('%2', %3)").arg(fn, signs.mid(i, kChunk), part.join(QStringLiteral(", "))));
                    if (!signs.isEmpty()) callSigns += QLatin1Char('+');
                }
                terms = calls;
                signs = callSigns;
            } while (terms.size() > 1);
            return terms.first();
        };
        if (e.text == QLatin1String("||")) {
            // a || b || c is one call: the operands of a chain, left to right.
            QStringList parts;
            // A bind keeps its own type here (a number bind still compares as a number elsewhere
            // in the statement); only a date bind becomes its text (the Clob hint).
            for (const auto& x : e.args) parts << textOf(expr(x, scope, x->k == Expr::K::Bind ? ColumnType::Clob : ColumnType::Text));
            return {chunked(parts, QString(), QStringLiteral("ORA_CONCAT")), {ColumnType::Text}};
        }
        if (e.args.size() > 2) {
            // A run of + and -: one decimal sum of signed terms, unless a date takes part.
            std::vector<Emitted> terms;
            bool dates = false;
            for (const auto& x : e.args) {
                terms.push_back(expr(x, scope));
                dates = dates || terms.back().type.type == ColumnType::Date;
            }
            if (dates) {
                Emitted acc = terms[0];
                for (size_t i = 1; i < terms.size(); ++i) {
                    const QString& op = e.parts[int(i - 1)];
                    if (acc.type.type == ColumnType::Date || terms[i].type.type == ColumnType::Date) {
                        const TypeInfo t = op == QLatin1String("+") || terms[i].type.type != ColumnType::Date ? TypeInfo{ColumnType::Date} : TypeInfo{ColumnType::Number};
                        acc = {QStringLiteral("(%1 %2 %3)").arg(acc.sql, op, terms[i].sql), t};
                    } else {
                        acc = {QStringLiteral("%1(%2, %3)").arg(op == QLatin1String("+") ? QStringLiteral("ORA_ADD") : QStringLiteral("ORA_SUB"), acc.sql, terms[i].sql), {ColumnType::Number}};
                    }
                }
                return acc;
            }
            QStringList parts;
            QString signs;
            for (size_t i = 0; i < terms.size(); ++i) {
                parts << terms[i].sql;
                signs += i == 0 ? QLatin1Char('+') : e.parts[int(i - 1)][0];
            }
            return {chunked(parts, signs, QStringLiteral("ORA_ADD_TERMS")), {ColumnType::Number}};
        }
        Emitted a = expr(e.args[0], scope);
        Emitted b = expr(e.args[1], scope);
        const bool dates = a.type.type == ColumnType::Date || b.type.type == ColumnType::Date;
        if (dates && (e.text == QLatin1String("+") || e.text == QLatin1String("-"))) {
            // Date arithmetic: date +/- days is a date, date - date a number of days (the stored
            // day fractions, as they are).
            TypeInfo t{ColumnType::Number};
            if (e.text == QLatin1String("+") || b.type.type != ColumnType::Date) t = {ColumnType::Date};
            return {QStringLiteral("(%1 %2 %3)").arg(a.sql, e.text, b.sql), t};
        }
        // NUMBER arithmetic is decimal; text operands convert by NLS or raise ORA-01722.
        const QString fn = e.text == QLatin1String("+") ? QStringLiteral("ORA_ADD") : e.text == QLatin1String("-") ? QStringLiteral("ORA_SUB")
                         : e.text == QLatin1String("*") ? QStringLiteral("ORA_MUL") : QStringLiteral("ORA_DIV");
        return {QStringLiteral("%1(%2, %3)").arg(fn, a.sql, b.sql), {ColumnType::Number}};
    }
    case Expr::K::And:
    case Expr::K::Or:
        return {logicalChain(e, scope), {ColumnType::Number}};
    case Expr::K::Not:
        return {QStringLiteral("(NOT %1)").arg(expr(e.args[0], scope).sql), {ColumnType::Number}};
    case Expr::K::Compare: {
        // Each side's type tells a bind or a text literal on the other side what to become.
        const bool leftLoose = e.args[0]->k == Expr::K::Bind || e.args[0]->k == Expr::K::String;
        Emitted a, b;
        if (leftLoose) {
            b = expr(e.args[1], scope);
            a = expr(e.args[0], scope, b.type.type);
        } else {
            a = expr(e.args[0], scope);
            b = expr(e.args[1], scope, a.type.type);
        }
        // Two text literals compare blank-padded, as Oracle's CHAR literals do ('a' = 'a ').
        if (e.args[0]->k == Expr::K::String && e.args[1]->k == Expr::K::String && !e.args[0]->text.isEmpty() && !e.args[1]->text.isEmpty()) {
            auto unpadded = [](QString t) {
                while (t.endsWith(QLatin1Char(' '))) t.chop(1);
                return quoteText(t);
            };
            a.sql = unpadded(e.args[0]->text);
            b.sql = unpadded(e.args[1]->text);
        }
        // A number against a date is ORA-00932 where both types are certain (columns, literals,
        // the conversion functions); a bind or a function of one may still be either.
        if (typeFamily(a.type.type) != typeFamily(b.type.type) && (a.type.type == ColumnType::Date || b.type.type == ColumnType::Date)
            && typeFamily(a.type.type) != 0 && typeFamily(b.type.type) != 0 && a.type.type != ColumnType::Text && b.type.type != ColumnType::Text
            && certainType(e.args[0]) && certainType(e.args[1]))
            raiseOra(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(typeName(a.type.type), typeName(b.type.type)));
        // A number against text compares as numbers (the text converted by NLS, never silently).
        if (a.type.type == ColumnType::Number && b.type.type == ColumnType::Text) b.sql = QStringLiteral("TO_NUMBER(%1)").arg(b.sql);
        else if (b.type.type == ColumnType::Number && a.type.type == ColumnType::Text) a.sql = QStringLiteral("TO_NUMBER(%1)").arg(a.sql);
        // A date against text compares as text in the NLS date format.
        else if (a.type.type == ColumnType::Date && b.type.type == ColumnType::Text) a.sql = textOf(a);
        else if (b.type.type == ColumnType::Date && a.type.type == ColumnType::Text) b.sql = textOf(b);
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, e.text, b.sql), {ColumnType::Number}};
    }
    case Expr::K::Case: {
        QString s = QStringLiteral("CASE");
        TypeInfo t;
        std::vector<TypeInfo> results;
        // The values compared take the operand's type, the results the type the CASE meets or
        // else the first result's, as Oracle converts text to them.
        auto convertible = [](ColumnType c) { return c == ColumnType::Number || c == ColumnType::Date ? c : ColumnType::Unknown; };
        ColumnType operand = ColumnType::Unknown;
        if (e.args.front()) {
            const Emitted op = expr(e.args.front(), scope);
            operand = convertible(op.type.type);
            s += QLatin1Char(' ') + op.sql;
        }
        auto resultHint = [&] { return convertible(hint) != ColumnType::Unknown ? convertible(hint) : convertible(t.type); };
        for (size_t i = 1; i + 1 < e.args.size(); i += 2) {
            s += QStringLiteral(" WHEN ") + expr(e.args[i], scope, operand).sql;
            Emitted then = expr(e.args[i + 1], scope, resultHint());
            if (t.type == ColumnType::Unknown) t = then.type;
            results.push_back(then.type);
            s += QStringLiteral(" THEN ") + then.sql;
        }
        if (e.args.back()) {
            Emitted el = expr(e.args.back(), scope, resultHint());
            if (t.type == ColumnType::Unknown) t = el.type;
            results.push_back(el.type);
            s += QStringLiteral(" ELSE ") + el.sql;
        }
        t.size = widestText(t, results);
        return {s + QStringLiteral(" END"), t};
    }
    case Expr::K::Cast: {
        Emitted a = expr(e.args[0], scope);
        const ColumnType target = columnTypeOf(e.text);
        TypeInfo t{target};
        const QString inside = e.text.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        t.size = inside.section(QLatin1Char(','), 0, 0).toInt();
        t.scale = inside.section(QLatin1Char(','), 1, 1).toInt();
        switch (target) {
        case ColumnType::Number:
            // Text becomes a number by the session's decimal character, as Oracle converts it.
            if (a.type.type == ColumnType::Text) return {QStringLiteral("TO_NUMBER(%1)").arg(a.sql), t};
            return {QStringLiteral("CAST(%1 AS NUMERIC)").arg(a.sql), t};
        case ColumnType::Text:
            if (a.type.type == ColumnType::Date) return {QStringLiteral("ORA_TO_CHAR_DATE(%1)").arg(a.sql), t};
            if (a.type.type == ColumnType::Number) return {QStringLiteral("TO_CHAR(%1)").arg(a.sql), t};
            return {QStringLiteral("CAST(%1 AS TEXT)").arg(a.sql), t};
        case ColumnType::Date:
            if (a.type.type == ColumnType::Text) return {QStringLiteral("TO_DATE(%1)").arg(a.sql), t};
            return {a.sql, t};
        default: return {a.sql, t};
        }
    }
    case Expr::K::Subquery: {
        QueryResult q = query(*e.sub, scope);
        TypeInfo t;
        if (!q.columns.empty()) t = {q.columns[0].type, q.columns[0].size, q.columns[0].scale};
        // A scalar subquery of several rows is ORA-01427, not its first row; an aggregate
        // without GROUP BY always gives one.
        bool oneRow = e.sub->cores.size() == 1 && e.sub->cores[0].groupBy.empty();
        if (oneRow)
            for (const auto& it : e.sub->cores[0].items) oneRow = oneRow && hasAggregate(it.expr);
        if (q.columns.size() == 1 && !oneRow)
            return {QStringLiteral("(SELECT ORA_SINGLE_ROW(\"KRV$S\".%1) FROM (%2) AS \"KRV$S\")").arg(quoteId(q.columns[0].name), q.sql), t};
        return {QLatin1Char('(') + q.sql + QLatin1Char(')'), t};
    }
    case Expr::K::Exists:
        return {QStringLiteral("(%1EXISTS (%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), query(*e.sub, scope).sql), {ColumnType::Number}};
    case Expr::K::In: {
        Emitted a = expr(e.args[0], scope);
        QString list;
        if (e.sub) {
            list = query(*e.sub, scope).sql;
        } else {
            QStringList items;
            for (size_t i = 1; i < e.args.size(); ++i) items << expr(e.args[i], scope, a.type.type).sql;
            list = items.join(QStringLiteral(", "));
        }
        return {QStringLiteral("(%1 %2IN (%3))").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), list), {ColumnType::Number}};
    }
    case Expr::K::Between: {
        Emitted a = expr(e.args[0], scope);
        Emitted lo = expr(e.args[1], scope, a.type.type);
        Emitted hi = expr(e.args[2], scope, a.type.type);
        return {QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql), {ColumnType::Number}};
    }
    case Expr::K::Like: {
        // LIKE compares text: a number or a date is matched as its NLS text.
        Emitted a = expr(e.args[0], scope);
        if (a.type.type == ColumnType::Number) a.sql = QStringLiteral("TO_CHAR(%1)").arg(a.sql);
        else a.sql = textOf(a);
        Emitted pat = expr(e.args[1], scope, ColumnType::Text);
        QString s = QStringLiteral("(%1 %2LIKE %3").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), pat.sql);
        if (e.args.size() > 2) s += QStringLiteral(" ESCAPE ") + expr(e.args[2], scope, ColumnType::Text).sql;
        return {s + QLatin1Char(')'), {ColumnType::Number}};
    }
    case Expr::K::IsNull:
        return {QStringLiteral("(%1 IS %2NULL)").arg(expr(e.args[0], scope).sql, e.negated ? QStringLiteral("NOT ") : QString()), {ColumnType::Number}};
    case Expr::K::Interval:
        unsupported(QStringLiteral("INTERVAL"));
    }
    unsupported(QStringLiteral("expression"));
}

// A flat AND/OR chain is written without inner parentheses; SQLite's parser stack takes a long
// flat chain, but not one parenthesis per operator. Very long chains are grouped, so that the
// expression tree SQLite builds stays far from its depth limit.
QString Emitter::logicalChain(const Expr& e, Scope* scope)
{
    const QString op = e.k == Expr::K::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    QStringList terms;
    terms.reserve(int(e.args.size()));
    for (const auto& a : e.args) terms << expr(a, scope).sql;
    constexpr int kGroup = 64;
    while (terms.size() > kGroup) {
        QStringList grouped;
        for (int i = 0; i < terms.size(); i += kGroup) grouped << QLatin1Char('(') + terms.mid(i, kGroup).join(op) + QLatin1Char(')');
        terms = grouped;
    }
    return QLatin1Char('(') + terms.join(op) + QLatin1Char(')');
}

// ------------------------------------------------------------------ queries

// A column of this query block's own table declared NOT NULL, on no optional side of an outer join.
bool neverNullColumn(const Expr& e, const Scope& scope)
{
    if (e.k != Expr::K::Column || e.parts.empty() || e.parts.size() > 2) return false;
    const QString qualifier = e.parts.size() == 2 ? e.parts[0] : QString();
    const SourceCol* found = nullptr;
    const Source* from = nullptr;
    for (const auto& src : scope.sources) {
        if (!qualifier.isEmpty() && src.alias.compare(qualifier, Qt::CaseInsensitive) != 0) continue;
        for (const auto& c : src.cols)
            if (!c.hidden && c.name.compare(e.parts.back(), Qt::CaseInsensitive) == 0) {
                if (found) return false;
                found = &c;
                from = &src;
            }
    }
    return found && from->isTable && !from->nullable && !from->outerMarked && found->notNull;
}

QString Emitter::orderList(const std::vector<OrderItem>& items, Scope* scope, const std::vector<ColumnInfo>* resultCols)
{
    QStringList out;
    for (const auto& it : items) {
        QString s;
        const Expr& e = *it.expr;
        bool done = false;
        if (resultCols) {
            if (e.k == Expr::K::Number) {
                s = e.text;
                done = true;
            } else if (e.k == Expr::K::Column && e.parts.size() == 1) {
                // A select-list name wins over a column of the same name, as on Oracle.
                for (const auto& c : *resultCols) {
                    if (c.name.compare(e.parts[0], e.quoted ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
                        s = quoteId(c.name);
                        done = true;
                        break;
                    }
                }
            }
        }
        bool neverNull = false;
        if (!done) {
            if (!scope) unsupported(QStringLiteral("ORDER BY expression in a compound query"));
            s = expr(it.expr, scope).sql;
            neverNull = it.nulls == 0 && neverNullColumn(e, *scope);
        }
        if (it.desc) s += QStringLiteral(" DESC");
        // A column that is never Null needs no Nulls order, and without one SQLite can take the
        // order from an index (the invoice list's newest first) instead of sorting.
        if (neverNull) {
            out << s;
            continue;
        }
        // Oracle sorts Nulls last ascending and first descending; SQLite the other way round.
        if (it.nulls == 1 || (it.nulls == 0 && it.desc)) s += QStringLiteral(" NULLS FIRST");
        else s += QStringLiteral(" NULLS LAST");
        out << s;
    }
    return out.join(QStringLiteral(", "));
}

QString Emitter::tableRef(const TableRef& r, Scope& scope)
{
    switch (r.k) {
    case TableRef::K::Table: {
        if (const RoutineInfo* routine = functionAsView(r)) {
            Source s;
            s.alias = r.alias.isEmpty() ? r.name.last() : r.alias;
            for (const auto& c : routine->columns) s.cols.push_back({c.name, {c.type, c.size, c.scale}});
            scope.sources.push_back(s);
            return QStringLiteral("\"krv_pipe_%1\"() AS %2").arg(cat_.registry().idOf(routine->name)).arg(quoteId(s.alias));
        }
        const TableMeta& t = table(r.name, r.dbLink);
        Source s = tableSource(t, r.alias);
        for (const auto& other : scope.sources)
            if (other.alias.compare(s.alias, Qt::CaseInsensitive) == 0) s.alias += QStringLiteral("_%1").arg(++aliasCounter_);
        scope.sources.push_back(s);
        return tableFromSql(t, s.alias);
    }
    case TableRef::K::Subquery: {
        QueryResult q = query(*r.sub, scope.parent);
        Source s;
        s.alias = r.alias.isEmpty() ? QStringLiteral("KRV$Q%1").arg(++aliasCounter_) : r.alias;
        for (const auto& c : q.columns) s.cols.push_back({c.name, {c.type, c.size, c.scale}});
        scope.sources.push_back(s);
        return QLatin1Char('(') + q.sql + QStringLiteral(") AS ") + quoteId(s.alias);
    }
    case TableRef::K::TableFunction: {
        const Expr& f = *r.func;
        if (f.k != Expr::K::Func) unsupported(QStringLiteral("TABLE() over an expression"));
        const RoutineInfo* routine = cat_.registry().find(f.text);
        if (!routine && f.parts.size() < 3) routine = cat_.registry().find(cat_.currentSchema() + QLatin1Char('.') + f.text);
        if (!routine || !routine->pipelined) invalidIdentifier(f.parts);
        if (routine->argCount >= 0 && routine->argCount != int(f.args.size()))
            raiseOra(6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'").arg(f.text.section(QLatin1Char('.'), -1)));
        QStringList args;
        for (const auto& a : f.args) args << expr(a, &scope).sql;
        Source s;
        s.alias = r.alias.isEmpty() ? QStringLiteral("KRV$T%1").arg(++aliasCounter_) : r.alias;
        for (const auto& c : routine->columns) s.cols.push_back({c.name, {c.type, c.size, c.scale}});
        scope.sources.push_back(s);
        return QStringLiteral("\"krv_pipe_%1\"(%2) AS %3").arg(cat_.registry().idOf(routine->name)).arg(args.join(QStringLiteral(", ")), quoteId(s.alias));
    }
    case TableRef::K::Join: {
        const size_t first = scope.sources.size();
        QString left = tableRef(*r.left, scope);
        const size_t middle = scope.sources.size();
        QString right = tableRef(*r.right, scope);
        QString type = r.joinType;
        // The optional side of an outer join: its NOT NULL columns may still come out Null.
        const bool leftOptional = type == QLatin1String("RIGHT") || type == QLatin1String("FULL");
        const bool rightOptional = type == QLatin1String("LEFT") || type == QLatin1String("FULL");
        for (size_t i = first; i < scope.sources.size(); ++i)
            if (i < middle ? leftOptional : rightOptional) scope.sources[i].nullable = true;
        const QString op = type == QLatin1String("INNER") ? QStringLiteral("JOIN") : type == QLatin1String("CROSS") ? QStringLiteral("CROSS JOIN") : type + QStringLiteral(" JOIN");
        QString s = left + QLatin1Char(' ') + op + QLatin1Char(' ') + right;
        if (r.on) s += QStringLiteral(" ON ") + expr(r.on, &scope).sql;
        if (!r.usingCols.isEmpty()) {
            QStringList u;
            for (const auto& c : r.usingCols) u << quoteId(c);
            s += QStringLiteral(" USING (") + u.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return s;
    }
    }
    return QString();
}

namespace {

void conjuncts(const ExprP& e, std::vector<ExprP>& out)
{
    if (!e) return;
    if (e->k == Expr::K::And) {
        for (const auto& a : e->args) conjuncts(a, out);
    } else {
        out.push_back(e);
    }
}

ExprP joinAnd(const std::vector<ExprP>& parts)
{
    if (parts.empty()) return nullptr;
    if (parts.size() == 1) return parts.front();
    auto a = std::make_shared<Expr>(Expr::K::And);
    a->args = parts;
    return a;
}

// Qualifiers of the columns marked (+) and of the other columns in an expression.
void columnQualifiers(const ExprP& e, QStringList& outer, QStringList& other, bool& unqualifiedOuter)
{
    if (!e) return;
    if (e->k == Expr::K::Column) {
        const QString q = e->parts.size() >= 2 ? e->parts[e->parts.size() - 2] : QString();
        if (e->outerJoin) {
            if (q.isEmpty()) unqualifiedOuter = true;
            else if (!outer.contains(q, Qt::CaseInsensitive)) outer << q;
        } else if (!q.isEmpty() && !other.contains(q, Qt::CaseInsensitive)) {
            other << q;
        }
    }
    for (const auto& a : e->args) columnQualifiers(a, outer, other, unqualifiedOuter);
}

bool hasRownum(const ExprP& e)
{
    if (!e) return false;
    if (e->k == Expr::K::Column && e->parts.size() == 1 && e->parts[0] == QLatin1String("ROWNUM") && !e->quoted) return true;
    for (const auto& a : e->args)
        if (hasRownum(a)) return true;
    return false;
}

bool isRownum(const ExprP& e) { return e && e->k == Expr::K::Column && e->parts.size() == 1 && e->parts[0] == QLatin1String("ROWNUM") && !e->quoted; }

bool hasAggregate(const ExprP& e)
{
    if (!e) return false;
    if (e->k == Expr::K::Func && !e->over && isAggregate(e->text)) return true;
    if (e->k == Expr::K::Subquery || e->k == Expr::K::Exists) return false;
    for (const auto& a : e->args)
        if (hasAggregate(a)) return true;
    return false;
}

} // namespace

// FROM of one query block. Oracle's (+) outer joins become LEFT JOINs: every table whose columns
// carry (+) joins its driving tables with the conditions that mention it.
QString Emitter::fromClause(const SelectCore& c, Scope& scope, ExprP& where)
{
    refuseOuterMarkUnderOr(where);
    std::vector<ExprP> conds;
    conjuncts(where, conds);
    bool anyOuter = false;
    std::function<bool(const ExprP&)> marked = [&](const ExprP& e) {
        if (!e) return false;
        if (e->k == Expr::K::Column && e->outerJoin) return true;
        for (const auto& a : e->args)
            if (marked(a)) return true;
        return false;
    };
    for (const auto& cnd : conds)
        if (marked(cnd)) anyOuter = true;
    if (!anyOuter) {
        QStringList parts;
        for (const auto& r : c.from) parts << tableRef(*r, scope);
        return parts.join(QStringLiteral(", "));
    }

    // Emit each FROM item alone to learn its alias, then order them: inner tables first, each
    // outer table after the tables its conditions depend on.
    struct Item {
        QString sql;
        QString alias;
        std::vector<ExprP> on;
        QStringList deps;
        bool outer = false;
        bool placed = false;
    };
    std::vector<Item> items;
    for (const auto& r : c.from) {
        Item it;
        const size_t before = scope.sources.size();
        it.sql = tableRef(*r, scope);
        if (scope.sources.size() != before + 1 || r->k == TableRef::K::Join)
            unsupported(QStringLiteral("(+) outer join mixed with ANSI joins"));
        it.alias = scope.sources.back().alias;
        items.push_back(it);
    }
    auto itemOf = [&](const QString& q) -> int {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].alias.compare(q, Qt::CaseInsensitive) == 0) return int(i);
        // Unaliased tables are referred to by their table name, possibly with the owner.
        return -1;
    };
    std::vector<ExprP> rest;
    for (const auto& cnd : conds) {
        if (!marked(cnd)) { rest.push_back(cnd); continue; }
        QStringList outer, other;
        bool unq = false;
        columnQualifiers(cnd, outer, other, unq);
        if (unq) {
            // An unqualified column marked (+): find its table.
            std::function<void(const ExprP&)> find = [&](const ExprP& e) {
                if (!e) return;
                if (e->k == Expr::K::Column && e->outerJoin && e->parts.size() == 1) {
                    for (const auto& s : scope.sources)
                        for (const auto& col : s.cols)
                            if (col.name.compare(e->parts[0], Qt::CaseInsensitive) == 0 && !outer.contains(s.alias)) outer << s.alias;
                }
                for (const auto& a : e->args) find(a);
            };
            find(cnd);
        }
        if (outer.size() != 1) unsupported(QStringLiteral("(+) condition over several outer tables"));
        const int oi = itemOf(outer[0]);
        if (oi < 0) unsupported(QStringLiteral("(+) on an unknown table ") + outer[0]);
        items[oi].outer = true;
        for (auto& src : scope.sources)
            if (src.alias == items[oi].alias) src.nullable = true;
        items[oi].on.push_back(cnd);
        for (const auto& q : other) {
            const int di = itemOf(q);
            if (di >= 0 && di != oi && !items[oi].deps.contains(items[di].alias)) items[oi].deps << items[di].alias;
        }
    }
    QString sql;
    QStringList placed;
    for (auto& it : items) {
        if (it.outer) continue;
        sql += (sql.isEmpty() ? QString() : QStringLiteral(", ")) + it.sql;
        it.placed = true;
        placed << it.alias;
    }
    for (bool progress = true; progress;) {
        progress = false;
        for (auto& it : items) {
            if (it.placed) continue;
            bool ready = true;
            for (const auto& d : it.deps)
                if (!placed.contains(d, Qt::CaseInsensitive)) ready = false;
            if (!ready) continue;
            // Conditions lose their (+) marks inside ON.
            QStringList on;
            for (const auto& cnd : it.on) on << expr(cnd, &scope).sql;
            if (sql.isEmpty()) unsupported(QStringLiteral("(+) join without a driving table"));
            sql += QStringLiteral(" LEFT JOIN ") + it.sql + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
            it.placed = true;
            placed << it.alias;
            progress = true;
        }
    }
    for (const auto& it : items)
        if (!it.placed) unsupported(QStringLiteral("circular (+) outer join"));
    where = joinAnd(rest);
    return sql;
}

QString Emitter::core(const SelectCore& c, Scope* parent, std::vector<ColumnInfo>& columns, const std::vector<OrderItem>* orderBy,
                      QString* orderSql, QString* limitSql)
{
    Scope scope;
    scope.parent = parent;
    // ROWNUM belongs to its own query block: a subquery numbers its own rows.
    struct OwnRownum {
        QString& current;
        QString outer;
        explicit OwnRownum(QString& c) : current(c), outer(c) { current.clear(); }
        ~OwnRownum() { current = outer; }
    } ownRownum{rownumSql_};
    ExprP where = c.where;
    QString from = fromClause(c, scope, where);

    // ROWNUM in WHERE: a bound on the row count becomes LIMIT.
    QString limit;
    bool grouped = !c.groupBy.empty() || c.distinct;
    bool rownumAggregated = false;   // ROWNUM inside an aggregate (MAX(ROWNUM))
    for (const auto& it : c.items) {
        if (hasAggregate(it.expr)) grouped = true;
        if (hasAggregate(it.expr) && hasRownum(it.expr)) rownumAggregated = true;
    }
    if (c.having && hasRownum(c.having)) rownumAggregated = true;
    if (hasRownum(where)) {
        std::vector<ExprP> conds, rest;
        conjuncts(where, conds);
        // No bound at all: every row.
        const QString all = QStringLiteral("9223372036854775807");
        for (const auto& cnd : conds) {
            if (!hasRownum(cnd)) { rest.push_back(cnd); continue; }
            if (cnd->k != Expr::K::Compare) unsupported(QStringLiteral("ROWNUM in this condition"));
            ExprP bound;
            QString op = cnd->text;
            if (isRownum(cnd->args[0])) {
                bound = cnd->args[1];
            } else if (isRownum(cnd->args[1])) {
                // b op ROWNUM is ROWNUM op' b.
                bound = cnd->args[0];
                static const QHash<QString, QString> mirror = {{QStringLiteral("<"), QStringLiteral(">")}, {QStringLiteral(">"), QStringLiteral("<")},
                                                               {QStringLiteral("<="), QStringLiteral(">=")}, {QStringLiteral(">="), QStringLiteral("<=")}};
                op = mirror.value(op, op);
            } else {
                unsupported(QStringLiteral("ROWNUM in this condition"));
            }
            if (hasRownum(bound)) unsupported(QStringLiteral("ROWNUM in this condition"));
            const QString b = expr(bound, &scope, ColumnType::Number).sql;
            // ROWNUM counts the rows that pass, so a condition that fails the first row fails
            // them all: ROWNUM > 0 keeps every row, ROWNUM > 1 none.
            QString l;
            if (op == QLatin1String("<=")) l = QStringLiteral("CAST(FLOOR(%1) AS INTEGER)").arg(b);
            else if (op == QLatin1String("<")) l = QStringLiteral("CAST(CEIL(%1) AS INTEGER) - 1").arg(b);
            else if (op == QLatin1String("=")) l = QStringLiteral("CASE WHEN (%1) = 1 THEN 1 ELSE 0 END").arg(b);
            else if (op == QLatin1String(">")) l = QStringLiteral("CASE WHEN (%1) < 1 THEN %2 ELSE 0 END").arg(b, all);
            else if (op == QLatin1String(">=")) l = QStringLiteral("CASE WHEN (%1) <= 1 THEN %2 ELSE 0 END").arg(b, all);
            else if (op == QLatin1String("<>")) l = QStringLiteral("CASE WHEN (%1) >= 1 THEN CAST(CEIL(%1) AS INTEGER) - 1 ELSE %2 END").arg(b, all);
            else unsupported(QStringLiteral("ROWNUM ") + cnd->text);
            // A Null bound is unknown for every row: none passes.
            l = QStringLiteral("CASE WHEN (%1) IS NULL THEN 0 ELSE %2 END").arg(b, l);
            limit = limit.isEmpty() ? l : QStringLiteral("MIN(%1, %2)").arg(limit, l);
        }
        where = joinAnd(rest);
    }
    // ROWNUM counts rows before grouping and sorting: the rows of the one table, filtered, bounded
    // and numbered, become a derived table under the same alias, and the block works on those.
    // Over a join without grouping, the bound applies after sorting: Oracle does not say which
    // rows come first, and these are rows it may give.
    const bool singleTable = c.from.size() == 1 && c.from[0]->k == TableRef::K::Table && scope.sources.size() == 1;
    const bool sorted = orderBy && !orderBy->empty();
    if ((!limit.isEmpty() && (grouped || (sorted && singleTable))) || rownumAggregated) {
        if (!singleTable) unsupported(QStringLiteral("ROWNUM with GROUP BY, DISTINCT or an aggregate over a join"));
        QString inner = QStringLiteral("SELECT *") + (rownumAggregated ? QStringLiteral(", ROW_NUMBER() OVER () AS \"KRV$ROWNUM\"") : QString())
                      + QStringLiteral(" FROM ") + from;
        if (where) inner += QStringLiteral(" WHERE ") + expr(where, &scope).sql;
        if (!limit.isEmpty()) inner += QStringLiteral(" LIMIT ") + limit;
        from = QStringLiteral("(%1) AS %2").arg(inner, quoteId(scope.sources[0].alias));
        where = nullptr;
        limit.clear();
        if (rownumAggregated) rownumSql_ = quoteId(scope.sources[0].alias) + QStringLiteral(".\"KRV$ROWNUM\"");
    }
    QStringList items;
    for (const auto& it : c.items) {
        if (it.expr->k == Expr::K::Star) {
            for (const auto& src : scope.sources) {
                if (!it.expr->parts.isEmpty()) {
                    const QString q = it.expr->parts.last();
                    const QString sch = it.expr->parts.size() > 1 ? it.expr->parts[0] : QString();
                    if (src.alias.compare(q, Qt::CaseInsensitive) != 0
                        && !(src.isTable && src.table.compare(q, Qt::CaseInsensitive) == 0 && src.schema.compare(sch, Qt::CaseInsensitive) == 0))
                        continue;
                }
                for (const auto& col : src.cols) {
                    if (col.hidden) continue;
                    items << quoteId(src.alias) + QLatin1Char('.') + quoteId(col.name) + QStringLiteral(" AS ") + quoteId(col.name);
                    columns.push_back({col.name, col.type.type, col.type.size, col.type.scale});
                }
            }
            continue;
        }
        Emitted e = expr(it.expr, &scope);
        QString name = it.alias;
        if (name.isEmpty()) {
            if (it.expr->k == Expr::K::Column) name = it.expr->parts.last();
            else name = it.heading;
        }
        items << e.sql + QStringLiteral(" AS ") + quoteId(name);
        columns.push_back({name, e.type.type, e.type.size, e.type.scale});
    }
    // Beside aggregates, a select item or HAVING may read only the GROUP BY expressions (columns
    // of an outer query block are constants here).
    bool aggregated = !c.groupBy.empty() || (c.having && hasAggregate(c.having));
    for (const auto& it : c.items) aggregated = aggregated || hasAggregate(it.expr);
    if (aggregated) {
        Scope own;
        own.sources = scope.sources;
        std::function<bool(const ExprP&)> covered = [&](const ExprP& x) -> bool {
            if (!x) return true;
            for (const auto& g : c.groupBy)
                if (sameExpr(x, g)) return true;
            switch (x->k) {
            case Expr::K::Column: {
                if (x->parts.isEmpty()) return true;
                Emitted found;
                try {
                    return !findColumn(&own, x->parts.size() > 1 ? x->parts[x->parts.size() - 2] : QString(), x->parts.last(), found);
                } catch (const OracleError&) {
                    return false;
                }
            }
            case Expr::K::Func:
                if (x->over || isAggregate(x->text)) return true;
                break;
            case Expr::K::Subquery:
            case Expr::K::Exists:
                return true;
            default:
                break;
            }
            for (const auto& a : x->args)
                if (!covered(a)) return false;
            return true;
        };
        auto refuse = [&] {
            if (c.groupBy.empty()) raiseOra(937, QStringLiteral("not a single-group group function"));
            raiseOra(979, QStringLiteral("not a GROUP BY expression"));
        };
        for (const auto& it : c.items)
            if (it.expr->k != Expr::K::Star && !covered(it.expr)) refuse();
        if (c.having && !covered(c.having)) refuse();
    }
    QString s = QStringLiteral("SELECT ");
    if (c.distinct) s += QStringLiteral("DISTINCT ");
    s += items.join(QStringLiteral(", "));
    s += QStringLiteral(" FROM ") + from;
    if (where) s += QStringLiteral(" WHERE ") + expr(where, &scope).sql;
    if (!c.groupBy.empty()) {
        QStringList g;
        for (const auto& e : c.groupBy) g << expr(e, &scope).sql;
        s += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }
    if (c.having) s += QStringLiteral(" HAVING ") + expr(c.having, &scope).sql;
    if (orderBy && orderSql && !orderBy->empty()) *orderSql = orderList(*orderBy, &scope, &columns);
    if (limitSql) *limitSql = limit;
    else if (!limit.isEmpty()) s += QStringLiteral(" LIMIT ") + limit;
    return s;
}

Emitter::QueryResult Emitter::query(const Query& q, Scope* parent)
{
    QueryResult r;
    if (q.cores.size() == 1) {
        QString order, limit;
        r.sql = core(q.cores[0], parent, r.columns, &q.orderBy, &order, &limit);
        if (!order.isEmpty()) r.sql += QStringLiteral(" ORDER BY ") + order;
        if (!limit.isEmpty()) r.sql += QStringLiteral(" LIMIT ") + limit;
        return r;
    }
    QStringList parts;
    for (size_t i = 0; i < q.cores.size(); ++i) {
        std::vector<ColumnInfo> cols;
        QString limit;
        QString s = core(q.cores[i], parent, cols, nullptr, nullptr, &limit);
        if (!limit.isEmpty()) s = QStringLiteral("SELECT * FROM (%1 LIMIT %2)").arg(s, limit);
        if (i == 0) {
            r.columns = cols;
        } else {
            if (cols.size() != r.columns.size()) raiseOra(1789, QStringLiteral("query block has incorrect number of result columns"));
            for (size_t k = 0; k < cols.size(); ++k) {
                if (r.columns[k].type == ColumnType::Unknown) r.columns[k].type = cols[k].type;
                else if (typeFamily(cols[k].type) != 0 && typeFamily(r.columns[k].type) != 0 && typeFamily(cols[k].type) != typeFamily(r.columns[k].type))
                    raiseOra(1790, QStringLiteral("expression must have same datatype as corresponding expression"));
            }
        }
        if (i > 0) {
            const QString op = q.setOps[i - 1];
            parts << (op == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : op);
        }
        parts << s;
    }
    r.sql = parts.join(QLatin1Char(' '));
    if (!q.orderBy.empty()) r.sql += QStringLiteral(" ORDER BY ") + orderList(q.orderBy, nullptr, &r.columns);
    return r;
}

// ------------------------------------------------------------------ statements

QString Emitter::defaultValueSql(const ColumnMeta& c, Scope* scope)
{
    // Defaults are stored as Oracle text; they are parsed as a select item of DUAL.
    auto parsed = sql::parseStatement(QStringLiteral("SELECT ") + c.defaultSql + QStringLiteral(" FROM DUAL"));
    return expr(parsed->query->cores[0].items[0].expr, scope, c.type).sql;
}

void Emitter::insert(const SqlStatement& st)
{
    const TableMeta& t = table(st.name, st.dbLink);
    if (t.kind == TableMeta::Kind::View) raiseOra(1732, QStringLiteral("data manipulation operation not legal on this view"));
    out_.writeTables << t.sqliteName;
    QStringList cols = st.columns;
    if (cols.isEmpty())
        for (const auto& c : t.columns)
            if (!c.hidden) cols << c.name;
    std::vector<const ColumnMeta*> metas;
    for (const auto& c : cols) {
        const ColumnMeta* m = t.column(c);
        if (!m || m->hidden) invalidIdentifier(QStringList{c});
        metas.push_back(m);
    }
    // Columns the statement leaves out but the engine fills: computed defaults, the session of
    // a temporary table's row.
    QStringList extraCols, extraVals;
    Scope empty;
    for (const auto& c : t.columns) {
        if (c.hidden || c.defaultSql.isEmpty() || cols.contains(c.name, Qt::CaseInsensitive)) continue;
        extraCols << quoteId(c.name);
        extraVals << defaultValueSql(c, &empty);
    }
    if (t.kind == TableMeta::Kind::TemporaryTable) {
        extraCols << quoteId(sessionColumnName());
        extraVals << QStringLiteral("KRV_SID()");
    }
    // The defaults are written after the row's values but were emitted first: a NEXTVAL of the
    // values still draws its own value.
    nextvalDrawn_.clear();
    QStringList colSql;
    for (const auto* m : metas) colSql << quoteId(m->name);
    colSql << extraCols;
    QString s = QStringLiteral("INSERT INTO ") + tableSql(t) + QStringLiteral(" (") + colSql.join(QStringLiteral(", ")) + QStringLiteral(") ");
    if (!st.values.empty()) {
        QStringList rows;
        for (const auto& row : st.values) {
            if (row.size() > metas.size()) raiseOra(913, QStringLiteral("too many values"));
            if (row.size() < metas.size()) raiseOra(947, QStringLiteral("not enough values"));
            QStringList vals;
            Scope scope;
            for (size_t i = 0; i < row.size(); ++i) vals << assigned(t, *metas[i], expr(row[i], &scope, metas[i]->type));
            vals << extraVals;
            rows << QLatin1Char('(') + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        s += QStringLiteral("VALUES ") + rows.join(QStringLiteral(", "));
    } else {
        QueryResult q = query(*st.query, nullptr);
        if (q.columns.size() > metas.size()) raiseOra(913, QStringLiteral("too many values"));
        if (q.columns.size() < metas.size()) raiseOra(947, QStringLiteral("not enough values"));
        // The query's values convert to the columns' types as written values do.
        // The query's columns are named by position (a CTE's column list), as two of them may
        // share a name.
        QStringList converted, positions;
        bool convert = false;
        for (size_t i = 0; i < q.columns.size(); ++i) {
            const QString name = QStringLiteral("\"KRV$C%1\"").arg(i + 1);
            positions << name;
            const Emitted v{name, {q.columns[i].type}};
            const QString a = assigned(t, *metas[i], v);
            convert = convert || a != v.sql;
            converted << a;
        }
        QString rowsSql = q.sql;
        if (convert)
            rowsSql = QStringLiteral("WITH %1(%2) AS (%3) SELECT %4 FROM %1").arg(quoteId(QStringLiteral("KRV$I")), positions.join(QStringLiteral(", ")), q.sql,
                                                                                 converted.join(QStringLiteral(", ")));
        if (extraVals.isEmpty()) s += rowsSql;
        // The engine's own values follow the query's columns, which keep their order.
        else s += QStringLiteral("SELECT *, ") + extraVals.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + rowsSql + QStringLiteral(")");
    }
    out_.sql = s;
}

void Emitter::update(const SqlStatement& st)
{
    const TableMeta& t = table(st.name, st.dbLink);
    if (t.kind == TableMeta::Kind::View) raiseOra(1732, QStringLiteral("data manipulation operation not legal on this view"));
    out_.writeTables << t.sqliteName;
    Scope scope;
    Source src = tableSource(t, st.alias);
    scope.sources.push_back(src);
    QStringList sets;
    for (const auto& a : st.sets) {
        if (a.cols.size() == 1) {
            const ColumnMeta* m = t.column(a.cols[0]);
            if (!m || m->hidden) invalidIdentifier(QStringList{a.cols[0]});
            sets << quoteId(m->name) + QStringLiteral(" = ") + assigned(t, *m, expr(a.value, &scope, m->type));
        } else {
            QStringList cs;
            for (const auto& c : a.cols) {
                const ColumnMeta* m = t.column(c);
                if (!m || m->hidden) invalidIdentifier(QStringList{c});
                cs << quoteId(m->name);
            }
            sets << QLatin1Char('(') + cs.join(QStringLiteral(", ")) + QStringLiteral(") = ") + expr(a.value, &scope).sql;
        }
    }
    QString s = QStringLiteral("UPDATE ") + tableSql(t) + QStringLiteral(" AS ") + quoteId(src.alias) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    QStringList conds;
    if (st.where) {
        if (hasRownum(st.where)) unsupported(QStringLiteral("ROWNUM in UPDATE"));
        conds << expr(st.where, &scope).sql;
    }
    if (t.kind == TableMeta::Kind::TemporaryTable) conds << quoteId(src.alias) + QLatin1Char('.') + quoteId(sessionColumnName()) + QStringLiteral(" = KRV_SID()");
    if (!conds.isEmpty()) s += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    out_.sql = s;
}

void Emitter::remove(const SqlStatement& st)
{
    const TableMeta& t = table(st.name, st.dbLink);
    if (t.kind == TableMeta::Kind::View) raiseOra(1732, QStringLiteral("data manipulation operation not legal on this view"));
    out_.writeTables << t.sqliteName;
    Scope scope;
    Source src = tableSource(t, st.alias);
    scope.sources.push_back(src);
    QString s = QStringLiteral("DELETE FROM ") + tableSql(t) + QStringLiteral(" AS ") + quoteId(src.alias);
    QStringList conds;
    if (st.where) {
        if (hasRownum(st.where)) unsupported(QStringLiteral("ROWNUM in DELETE"));
        conds << expr(st.where, &scope).sql;
    }
    if (t.kind == TableMeta::Kind::TemporaryTable) conds << quoteId(src.alias) + QLatin1Char('.') + quoteId(sessionColumnName()) + QStringLiteral(" = KRV_SID()");
    if (!conds.isEmpty()) s += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    out_.sql = s;
}

void Emitter::statement(const SqlStatement& st)
{
    switch (st.k) {
    case SqlStatement::K::Select: {
        out_.kind = Translation::Kind::Query;
        QueryResult q = query(*st.query, nullptr);
        out_.sql = q.sql;
        out_.columns = q.columns;
        break;
    }
    case SqlStatement::K::Insert:
        out_.kind = Translation::Kind::Dml;
        insert(st);
        break;
    case SqlStatement::K::Update:
        out_.kind = Translation::Kind::Dml;
        update(st);
        break;
    case SqlStatement::K::Delete:
        out_.kind = Translation::Kind::Dml;
        remove(st);
        break;
    case SqlStatement::K::Commit:
        out_.kind = Translation::Kind::Commit;
        break;
    case SqlStatement::K::Rollback:
        out_.kind = st.name.isEmpty() ? Translation::Kind::Rollback : Translation::Kind::RollbackTo;
        if (!st.name.isEmpty()) out_.savepoint = st.name.first();
        break;
    case SqlStatement::K::Savepoint:
        out_.kind = Translation::Kind::Savepoint;
        out_.savepoint = st.name.first();
        break;
    case SqlStatement::K::SetRole:
        out_.kind = Translation::Kind::SetRole;
        break;
    case SqlStatement::K::LockTable:
        out_.kind = Translation::Kind::Lock;
        for (const auto& n : st.lockTables) out_.writeTables << table(n, QString()).sqliteName;
        break;
    default:
        out_.kind = Translation::Kind::Ddl;
        break;
    }
}

} // namespace

std::shared_ptr<Translation> translate(const QString& sqlText, std::shared_ptr<sql::Statement> ast, const Catalog& catalog)
{
    auto t = std::make_shared<Translation>();
    t->ast = ast;
    Emitter em(sqlText, catalog, *t);
    em.statement(*ast);
    if (t->kind == Translation::Kind::Dml) em.finishFits();
    return t;
}

// Emits a query for DDL (CREATE VIEW, CREATE TABLE ... AS SELECT).
std::shared_ptr<Translation> translateQuery(const QString& sqlText, const sql::Query& q, const Catalog& catalog)
{
    auto st = std::make_shared<sql::Statement>();
    st->k = sql::Statement::K::Select;
    st->query = std::make_shared<sql::Query>(q);
    return translate(sqlText, st, catalog);
}

} // namespace oracle
