// The SQLite emitter: walks the tree of an Oracle statement with the catalog at hand, resolves
// every name (tables, columns, sequences, registered routines, pseudo-columns) and writes the
// equivalent SQLite text, together with the result columns' declared types.
#include "platform/oracle/sql_emitter_internal.h"
#include "platform/oracle/xpath.h"

namespace oracle {

// An XPath whose element names match whatever namespace the document gives them (as the embedded
// engine's reader matches them); the server's function reads the selected node's text.
static QString localNamePath(const QString& path)
{
    static const QRegularExpression step(QStringLiteral("^([A-Za-z_][A-Za-z0-9_.-]*)(\\[.*\\])?$"));
    QStringList steps = path.split(QLatin1Char('/'));
    for (QString& st : steps)
        if (const auto m = step.match(st); m.hasMatch() && m.captured(1) != QLatin1String("text"))
            st = QStringLiteral("*[local-name()='%1']%2").arg(m.captured(1), m.captured(2));
    return steps.join(QLatin1Char('/'));
}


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
        if (namesMatch(c.name, n)) return &c;
    return nullptr;
}

int TableMeta::columnIndex(const QString& n) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (namesMatch(columns[i].name, n)) return int(i);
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

namespace emitsql {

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

bool knownType(const ExprP& e)
{
    if (!e) return false;
    switch (e->k) {
    case Expr::K::Number: case Expr::K::Column: return true;
    case Expr::K::String: return !e->text.isEmpty();
    case Expr::K::Unary: case Expr::K::Binary:
        return std::all_of(e->args.begin(), e->args.end(), [](const ExprP& a) { return knownType(a); });
    case Expr::K::Func: {
        if (e->parts.size() > 1) return false;
        if (certainType(e)) return true;
        const auto it = builtinFunctions().find(e->text);
        return it != builtinFunctions().end() && it->followArg < 0 && it->type != ColumnType::Unknown;
    }
    default: return false;
    }
}

void refuseNumberDateMix(ColumnType expected, ColumnType got)
{
    if ((expected == ColumnType::Number && got == ColumnType::Date) || (expected == ColumnType::Date && got == ColumnType::Number))
        raiseOra(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(typeName(expected), typeName(got)));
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
        {QStringLiteral("REMAINDER"), {ColumnType::Number, -1}},
        {QStringLiteral("LN"), {ColumnType::Number, -1}},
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

bool isAggregate(const QString& n)
{
    return n == QLatin1String("COUNT") || n == QLatin1String("SUM") || n == QLatin1String("AVG")
        || n == QLatin1String("MIN") || n == QLatin1String("MAX") || n == QLatin1String("LISTAGG");
}

bool hasAggregate(const ExprP& e)
{
    if (!e) return false;
    if (e->k == Expr::K::Func && !e->over && isAggregate(e->text)) return true;
    if (e->k == Expr::K::Subquery || e->k == Expr::K::Exists) return false;
    for (const auto& a : e->args)
        if (hasAggregate(a)) return true;
    return false;
}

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

bool Emitter::findColumn(Scope* scope, const QString& qualifier, const QString& name, Emitted& out, bool* ambiguous, Scope** foundIn)
{
    for (Scope* s = scope; s; s = s->parent) {
        const Source* found = nullptr;
        const SourceCol* col = nullptr;
        for (const auto& src : s->sources) {
            if (!qualifier.isEmpty() && src.alias.compare(qualifier, Qt::CaseInsensitive) != 0) continue;
            for (const auto& c : src.cols) {
                if (!c.hidden && namesMatch(c.name, name)) {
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
            // A computed number of an inline view is read back whole from its exact key.
            if (!col->exactKey.isEmpty()) out.sql = QStringLiteral("ORA_KEY_NUMBER(%1.%2)").arg(quoteId(found->alias), quoteId(col->exactKey));
            out.type = col->type;
            if (foundIn) *foundIn = s;
            return true;
        }
    }
    return false;
}

// The base table column a column reference, as written, reads: the first source in sight that
// has the column under the name written, as the reference was resolved; none for any other.
const SourceCol* Emitter::storedColumn(const Expr& e, const Emitted& v, Scope* scope) const
{
    if (e.k != Expr::K::Column || !e.dbLink.isEmpty() || e.parts.size() > 2) return nullptr;
    for (Scope* s = scope; s; s = s->parent) {
        for (const auto& src : s->sources) {
            if (e.parts.size() == 2 && src.alias.compare(e.parts[0], Qt::CaseInsensitive) != 0) continue;
            for (const auto& c : src.cols) {
                if (c.hidden || !namesMatch(c.name, e.parts.last())) continue;
                const bool same = src.stored && c.type.type == v.type.type && v.sql == quoteId(src.alias) + QLatin1Char('.') + quoteId(c.name);
                return same ? &c : nullptr;
            }
            if (e.parts.size() == 2) return nullptr;
        }
    }
    return nullptr;
}

// Whether an operand of || is certainly a text of a bounded length or Null, written as SQLite
// writes it: a base table's VARCHAR2 column (its affinity keeps text) or TO_CHAR of a number or a
// date column of one, with a literal format.
bool Emitter::shortText(const Expr& x, const Emitted& v, Scope* scope)
{
    auto stored = [&](const Expr& c) -> const SourceCol* {
        if (c.k != Expr::K::Column || c.parts.size() > 2) return nullptr;
        Emitted found;
        if (!findColumn(scope, c.parts.size() == 2 ? c.parts[0] : QString(), c.parts.last(), found)) return nullptr;
        return storedColumn(c, found, scope);
    };
    if (x.k == Expr::K::Column) {
        const SourceCol* c = storedColumn(x, v, scope);
        return c && c->type.type == ColumnType::Text && c->type.size > 0;
    }
    if (x.k != Expr::K::Func || x.parts.size() != 1 || x.text != QLatin1String("TO_CHAR") || x.over || x.args.empty() || x.args.size() > 2) return false;
    if (!v.sql.startsWith(QLatin1String("TO_CHAR(")) && !v.sql.startsWith(QLatin1String("ORA_TO_CHAR_DATE("))) return false;
    if (x.args.size() == 2 && (x.args[1]->k != Expr::K::String || x.args[1]->text.isEmpty())) return false;
    const SourceCol* c = stored(*x.args[0]);
    return c && (c->type.type == ColumnType::Number || c->type.type == ColumnType::Date);
}

Emitter::Emitted Emitter::column(const Expr& e, Scope* scope)
{
    const QStringList& p = e.parts;
    Emitted r;
    const QString last = p.last();
    if (p.size() == 1) {
        Scope* in = nullptr;
        if (findColumn(scope, QString(), last, r, nullptr, &in)) {
            if (in != scope && !in->sources.empty()) noteOuter(e, scope, &in->sources.front());
            return r;
        }
        if (!e.quoted && dialect_) {
            if (last == QLatin1String("SYSDATE") || last == QLatin1String("SYSTIMESTAMP") || last == QLatin1String("CURRENT_DATE"))
                return {dialect_->pseudoColumn(QStringLiteral("SYSDATE")), {ColumnType::Date}};
            if (last == QLatin1String("USER")) return {dialect_->pseudoColumn(last), {ColumnType::Text, 30}};
            if (last == QLatin1String("UID")) return {dialect_->pseudoColumn(last), {ColumnType::Number}};
            if (last == QLatin1String("SESSIONTIMEZONE")) return {dialect_->pseudoColumn(last), {ColumnType::Text}};
        }
        if (!e.quoted) {
            if (last == QLatin1String("SYSDATE")) return {QStringLiteral("KRV_SYSDATE()"), {ColumnType::Date}};
            if (last == QLatin1String("SYSTIMESTAMP") || last == QLatin1String("CURRENT_DATE")) return {QStringLiteral("KRV_SYSDATE()"), {ColumnType::Date}};
            if (last == QLatin1String("USER")) return {QStringLiteral("KRV_USER()"), {ColumnType::Text, 30}};
            if (last == QLatin1String("UID")) return {QStringLiteral("KRV_UID()"), {ColumnType::Number}};
            if (last == QLatin1String("SESSIONTIMEZONE")) return {QStringLiteral("KRV_TIMEZONE()"), {ColumnType::Text}};
            if (last == QLatin1String("ROWNUM")) return {rownumSql_.isEmpty() ? QStringLiteral("ROW_NUMBER() OVER ()") : rownumSql_, {ColumnType::Number}};
            if (last == QLatin1String("ROWID")) {
                if (scope && scope->sources.size() == 1 && scope->sources[0].isTable)
                    return {dialect_ ? dialect_->rowid(quoteId(scope->sources[0].alias)) : quoteId(scope->sources[0].alias) + QStringLiteral(".rowid"), {ColumnType::Text}};
                raiseOra(918, QStringLiteral("column ambiguously defined"));
            }
        }
    } else if (p.size() == 2) {
        if (last == QLatin1String("ROWID") && !e.quoted) {
            if (const Source* s = findSource(scope, p[0]))
                return {dialect_ ? dialect_->rowid(quoteId(s->alias)) : quoteId(s->alias) + QStringLiteral(".rowid"), {ColumnType::Text}};
        }
        if (const Source* s = findSource(scope, p[0])) {
            for (const auto& c : s->cols)
                if (!c.hidden && namesMatch(c.name, last)) {
                    noteOuter(e, scope, s);
                    if (!c.exactKey.isEmpty()) return {QStringLiteral("ORA_KEY_NUMBER(%1.%2)").arg(quoteId(s->alias), quoteId(c.exactKey)), c.type};
                    return {quoteId(s->alias) + QLatin1Char('.') + quoteId(c.name), c.type};
                }
            invalidIdentifier(p);
        }
    } else if (p.size() == 3) {
        if (const Source* s = findSource(scope, p[1], p[0])) {
            for (const auto& c : s->cols)
                if (!c.hidden && namesMatch(c.name, last)) {
                    noteOuter(e, scope, s);
                    return {quoteId(s->alias) + QLatin1Char('.') + quoteId(c.name), c.type};
                }
            invalidIdentifier(p);
        }
    }
    // Sequence values.
    if (p.size() >= 2 && (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL"))) {
        if (!sequencesAllowed_) raiseOra(2287, QStringLiteral("sequence number not allowed here"));
        QStringList seq = p.mid(0, p.size() - 1);
        if (seq.size() == 1) seq.prepend(cat_.currentSchema());
        const QString name = seq.join(QLatin1Char('.'));
        if (!cat_.hasSequence(name)) raiseOra(2289, QStringLiteral("sequence does not exist"));
        // NEXTVAL steps once per row: later references of the same row read the value drawn.
        QString fn = last;
        if (last == QLatin1String("NEXTVAL") && nextvalDrawn_.contains(name)) fn = QStringLiteral("CURRVAL");
        if (last == QLatin1String("NEXTVAL")) nextvalDrawn_.insert(name);
        if (dialect_) return {dialect_->sequence(fn == QLatin1String("NEXTVAL"), name), {ColumnType::Number}};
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
    if (routine) return routineCall(*routine, e, scope);
    if (e.parts.size() > 1) invalidIdentifier(e.parts);
    auto it = builtinFunctions().find(name);
    if (it == builtinFunctions().end()) invalidIdentifier(e.parts);
    bool lazyNumber = false;   // DECODE's value is converted after it is chosen
    const std::vector<Emitted> args = functionArguments(e, scope, hint, lazyNumber);
    const TypeInfo type = functionType(e, *it, args);
    // NVL of a bind or of a base table's NUMBER column and a number literal is SQLite's own
    // IFNULL, run inside the statement instead of a call per row: an empty text or blob is bound
    // as Null, and such a column holds a number or Null (empty binds, '' and empty function
    // results are written as Null), so neither has the empty value NVL also replaces.
    static const QRegularExpression bareBind(QStringLiteral("^\\?[0-9]+$"));
    if (name == QLatin1String("NVL") && args.size() == 2 && e.args[1]->k == Expr::K::Number && args[1].sql == e.args[1]->text
        && ((e.args[0]->k == Expr::K::Bind && bareBind.match(args[0].sql).hasMatch()) || (args[0].type.type == ColumnType::Number && storedColumn(*e.args[0], args[0], scope))))
        return {fnCall(QStringLiteral("IFNULL"), {args[0].sql, args[1].sql}), type};
    QStringList argSql;
    for (const auto& a : args) argSql << a.sql;
    QString fn = name;
    if (name == QLatin1String("EXTRACT")) fn = QStringLiteral("ORA_EXTRACT");
    else if (name == QLatin1String("SUM")) fn = QStringLiteral("ORA_SUM");
    else if (name == QLatin1String("AVG")) fn = QStringLiteral("ORA_AVG");
    // The least and greatest of computed numbers by their exact decimals, in a window too.
    else if ((name == QLatin1String("MIN") || name == QLatin1String("MAX")) && args.size() == 1 && exactKey(args[0]) != args[0].sql)
        fn = (e.over ? QStringLiteral("ORA_W") : QStringLiteral("ORA_")) + name;
    else if ((name == QLatin1String("GREATEST") || name == QLatin1String("LEAST")) && !args.empty() && args[0].type.type == ColumnType::Number
             && std::any_of(args.begin(), args.end(), [&](const Emitted& a) { return exactKey(a) != a.sql; }))
        fn = QStringLiteral("ORA_") + name;
    // SUM(a * b) and AVG(a * b) add each product exactly in one step (ORA_SUM_MUL(a, b)).
    if (fn.startsWith(QLatin1String("ORA_")) && (name == QLatin1String("SUM") || name == QLatin1String("AVG")) && !e.distinct && !e.starArg
        && e.args.size() == 1 && e.args[0]->k == Expr::K::Binary && e.args[0]->text == QLatin1String("*") && e.args[0]->args.size() == 2
        && argSql.size() == 1 && argSql[0].startsWith(QLatin1String("ORA_MUL("))) {
        fn += QStringLiteral("_MUL");
        argSql[0] = argSql[0].mid(8).chopped(1);
    }
    else if (name == QLatin1String("CONCAT") && dialect_) return {concatSql(args), type};
    else if (name == QLatin1String("CONCAT")) fn = QStringLiteral("ORA_CONCAT");
    else if (name == QLatin1String("LISTAGG")) {
        // Without a separator Oracle joins the values with nothing between them.
        fn = QStringLiteral("group_concat");
        if (argSql.size() < 2) argSql << QStringLiteral("''");
    }
    else if (name == QLatin1String("TO_CHAR") && !args.empty() && args[0].type.type == ColumnType::Date) fn = QStringLiteral("ORA_TO_CHAR_DATE");
    else if (name == QLatin1String("EXTRACTVALUE") && (e.args.size() < 2 || e.args.size() > 3)) raiseOra(909, QStringLiteral("invalid number of arguments"));
    else if (name == QLatin1String("EXTRACTVALUE") && dialect_) {
        // The server's XPath has no default namespace: a path is rewritten to match each name by
        // its local name (and, with declarations, its namespace), here where the statement writes
        // it, else by the server when the statement runs.
        auto quoted = [](QString t) { return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); };
        // No declarations ('' is Null too): the two-argument form.
        const bool declared = e.args.size() == 3 && e.args[2]->k != Expr::K::Null && !(e.args[2]->k == Expr::K::String && e.args[2]->text.isEmpty());
        QString path;
        if (declared && e.args[1]->k == Expr::K::String && e.args[2]->k == Expr::K::String)
            path = quoted(namespaceFreePath(e.args[1]->text, e.args[2]->text));
        else if (declared)
            path = QStringLiteral("krv.namespace_free_path((%1)::text, (%2)::text)").arg(args[1].sql, args[2].sql);
        else if (e.args[1]->k == Expr::K::String)
            path = quoted(localNamePath(e.args[1]->text));
        else
            path = QStringLiteral("krv.local_name_path((%1)::text)").arg(args[1].sql);
        return {QStringLiteral("krv.extract_value(%1, %2)").arg(args[0].sql, path), {ColumnType::Text}};
    }
    else if (name == QLatin1String("EXTRACTVALUE")) fn = QStringLiteral("KRV_XPATH");
    else if (name == QLatin1String("XMLTYPE")) return {argSql.value(0), {ColumnType::Clob}};
    else if (name == QLatin1String("EMPTY_CLOB") || name == QLatin1String("EMPTY_BLOB")) return {QStringLiteral("NULL"), type};
    else if (name == QLatin1String("SYS_GUID")) return {QStringLiteral("randomblob(16)"), type};
    return functionCall(e, scope, fn, argSql, args, type, lazyNumber);
}

// A call of a routine registered on the database side.
Emitter::Emitted Emitter::routineCall(const RoutineInfo& routine, const Expr& e, Scope* scope)
{
    const QString& name = e.text;
    if (!routine.function) raiseOra(904, QStringLiteral("%1: invalid identifier").arg(quoteId(name)));
    if (routine.argCount >= 0 && routine.argCount != int(e.args.size()))
        raiseOra(6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'").arg(name.section(QLatin1Char('.'), -1)));
    if (dialect_ && routine.serverTwin) {
        QStringList args;
        for (size_t i = 0; i < e.args.size(); ++i) {
            const Emitted a = expr(e.args[i], scope);
            args << dialect_->argumentAs(a.sql, a.type.type, i < routine.serverArgs.size() ? routine.serverArgs[i] : ColumnType::Text);
        }
        return {dialect_->twin(routine.name) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')'), {routine.resultType}};
    }
    if (dialect_) return hoisted(routine, e, scope);
    QStringList args{QString::number(cat_.registry().idOf(routine.name))};
    for (const auto& a : e.args) args << expr(a, scope).sql;
    return {QStringLiteral("KRV_CALL(%1)").arg(args.join(QStringLiteral(", "))), {routine.resultType}};
}

std::vector<Emitter::Emitted> Emitter::functionArguments(const Expr& e, Scope* scope, ColumnType hint, bool& lazyNumber)
{
    const QString& name = e.text;
    // Arguments that Oracle converts to the type of another: NVL's and GREATEST's to the first,
    // DECODE's search values to the expression and its results to the first result.
    std::vector<Emitted> args;
    // On the embedded engine a date bind is a number to SQLite: where text is wanted of it, the
    // Clob hint binds its text (NVL and DECODE pass that on to the binds they may return).
    const bool wantsText = !dialect_ && hint == ColumnType::Clob;
    const ColumnType outer = hint == ColumnType::Number || hint == ColumnType::Date || wantsText ? hint : ColumnType::Unknown;
    // Functions of text take a date as its text in the NLS date format.
    static const QSet<QString> ofText = {
        QStringLiteral("CONCAT"), QStringLiteral("SUBSTR"), QStringLiteral("INSTR"), QStringLiteral("LENGTH"), QStringLiteral("UPPER"),
        QStringLiteral("LOWER"), QStringLiteral("INITCAP"), QStringLiteral("LPAD"), QStringLiteral("RPAD"), QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"), QStringLiteral("TRIM"), QStringLiteral("ORA_TRIM"), QStringLiteral("REPLACE"), QStringLiteral("TRANSLATE"),
        QStringLiteral("REGEXP_LIKE"), QStringLiteral("REGEXP_REPLACE"), QStringLiteral("REGEXP_SUBSTR"), QStringLiteral("REGEXP_INSTR")};
    const bool textArguments = ofText.contains(name) || (name == QLatin1String("TO_CHAR") && e.args.size() == 1);
    struct Aggregating {
        std::vector<const Scope*>& stack;
        bool on;
        Aggregating(std::vector<const Scope*>& s, const Scope* scope, bool aggregate) : stack(s), on(aggregate) { if (on) stack.push_back(scope); }
        ~Aggregating() { if (on) stack.pop_back(); }
    } aggregating{aggregating_, scope, isAggregate(name) && !e.over};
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
            // A text literal among number results converts only when it is the one returned.
            if (argHint == ColumnType::Number && (i % 2 == 0 || isDefault) && e.args[i]->k == Expr::K::String && !e.args[i]->text.isEmpty()) {
                argHint = ColumnType::Text;
                lazyNumber = true;
            }
        } else if (name == QLatin1String("CONCAT")) {
            argHint = ColumnType::Text;
        }
        if (!dialect_ && textArguments && argHint == ColumnType::Unknown) argHint = ColumnType::Clob;
        Emitted a = expr(e.args[i], scope, argHint);
        if (ofText.contains(name)) {
            a.sql = textOf(a);
            // On the server the date is text now: the renderings must not convert it again.
            if (dialect_ && a.type.type == ColumnType::Date) a.type = {ColumnType::Text};
        }
        args.push_back(a);
    }
    // NVL's second value takes the first one's type: a number and a date never meet there, and
    // a number or a date after a text is its text.
    if ((name == QLatin1String("NVL") || name == QLatin1String("COALESCE")) && args.size() >= 2) {
        // A CAST, or a CASE whose every result is of a known type or Null, is as known as a column.
        const std::function<bool(const ExprP&)> firstKnown = [&](const ExprP& x) {
            if (knownType(x) || (x && x->k == Expr::K::Cast)) return true;
            if (!x || x->k != Expr::K::Case || x->args.size() < 3) return false;
            bool some = false;
            for (size_t r = 2; r < x->args.size(); r += 2) {
                const ExprP& v = x->args[r];
                if (!v || v->k == Expr::K::Null) continue;
                if (!firstKnown(v)) return false;
                some = true;
            }
            const ExprP& otherwise = x->args.back();
            if (otherwise && otherwise->k != Expr::K::Null) {
                if (!firstKnown(otherwise)) return false;
                some = true;
            }
            return some;
        };
        const bool firstIsKnown = firstKnown(e.args[0]);
        for (size_t i = 1; i < args.size(); ++i) {
            if (knownType(e.args[0]) && knownType(e.args[i])) refuseNumberDateMix(args[0].type.type, args[i].type.type);
            if (args[0].type.type == ColumnType::Text && firstIsKnown && e.args[i]->k != Expr::K::Null) {
                if (args[i].type.type == ColumnType::Date) args[i] = {textOf(args[i]), {ColumnType::Text}};
                else if (args[i].type.type == ColumnType::Number) args[i] = {fnCall(QStringLiteral("TO_CHAR"), {args[i].sql}, {args[i].type}), {ColumnType::Text}};
            }
        }
    }
    if ((name == QLatin1String("SUM") || name == QLatin1String("AVG")) && !args.empty()) refuseNumberDateMix(ColumnType::Number, args[0].type.type);
    return args;
}

// The type of a built-in function's result: fixed, or its arguments'.
TypeInfo Emitter::functionType(const Expr& e, const FuncType& f, const std::vector<Emitted>& args)
{
    const QString& name = e.text;
    TypeInfo type{f.type};
    if (f.followArg >= 0 && f.followArg < int(args.size())) type = args[f.followArg].type;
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
    if ((name == QLatin1String("RPAD") || name == QLatin1String("LPAD")) && e.args.size() >= 2 && e.args[1]->k == Expr::K::Number)
        type.size = e.args[1]->text.toInt();
    if (name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")) {
        if (type.type != ColumnType::Date) type = {ColumnType::Number};
    }
    return type;
}

// The call as written: the server's rendering where it has one, and the window it runs over.
Emitter::Emitted Emitter::functionCall(const Expr& e, Scope* scope, QString fn, QStringList argSql, const std::vector<Emitted>& args,
                                       const TypeInfo& type, bool lazyNumber)
{
    const QString& name = e.text;
    QString call;
    std::vector<TypeInfo> argTypes;
    for (const auto& a : args) argTypes.push_back(a.type);
    // Inside a window or with DISTINCT the server's own aggregate is written as it is.
    if (dialect_ && (e.distinct || e.over)) fn = fn == QLatin1String("ORA_SUM") ? QStringLiteral("sum") : fn == QLatin1String("ORA_AVG") ? QStringLiteral("avg") : fn;
    if (lazyNumber && dialect_) {
        // The server's CASE takes one type: the numbers go as their text, converted back with the text chosen.
        for (size_t i = 2; i < args.size(); i += 2)
            if (args[i].type.type == ColumnType::Number) {
                argSql[int(i)] = fnCall(QStringLiteral("TO_CHAR"), {argSql[int(i)]}, {args[i].type});
                argTypes[i] = {ColumnType::Text};
            }
        if (args.size() % 2 == 0 && args.back().type.type == ColumnType::Number) {
            argSql.back() = fnCall(QStringLiteral("TO_CHAR"), {argSql.back()}, {args.back().type});
            argTypes.back() = {ColumnType::Text};
        }
    }
    std::optional<QString> server;
    if (dialect_ && !e.starArg && !e.distinct) server = dialect_->call(fn, argSql, argTypes);
    if (server) call = *server;
    else if (e.starArg) call = fn + QStringLiteral("(*)");
    else call = fn + QLatin1Char('(') + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + argSql.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (e.over) {
        if (!isAggregate(name) && name != QLatin1String("ROW_NUMBER") && name != QLatin1String("RANK") && name != QLatin1String("DENSE_RANK")
            && name != QLatin1String("LAG") && name != QLatin1String("LEAD") && name != QLatin1String("FIRST_VALUE") && name != QLatin1String("LAST_VALUE"))
            unsupported(QStringLiteral("analytic function ") + name);
        call += QLatin1Char(' ') + window(*e.over, scope);
    }
    if (lazyNumber) return {fnCall(QStringLiteral("TO_NUMBER"), {call}, {{ColumnType::Text}}), {ColumnType::Number}};
    return {call, type};
}

Emitter::Emitted Emitter::expr(const ExprP& ep, Scope* scope, ColumnType hint)
{
    if (!noting_) [[likely]]
        return exprRouted(ep, scope, hint);
    Emitted v = exprRouted(ep, scope, hint);
    notedTypes_.insert(ep.get(), v.type.type);
    return v;
}

// The steps that give the value's type when it runs: binds by their values, the other operands
// by their certain types, through + - * / and a sign. False when the value is too deep to follow.
bool Emitter::runTimeSteps(const ExprP& e, std::vector<Translation::RunTimeType::Step>& out, int depth, bool& anyBind) const
{
    using Op = Translation::RunTimeType::Op;
    if (!e || depth > 64) return false;
    if (e->k == Expr::K::Bind) {
        if (const auto b = notedBinds_.constFind(e.get()); b != notedBinds_.constEnd()) {
            out.push_back({Op::Bind, ColumnType::Unknown, *b});
            anyBind = true;
            return true;
        }
    } else if (e->k == Expr::K::Unary && e->args.size() == 1) {
        if (!runTimeSteps(e->args[0], out, depth + 1, anyBind)) return false;
        if (e->text == QLatin1String("-")) out.push_back({Op::Neg, ColumnType::Unknown, -1});
        return true;
    } else if (e->k == Expr::K::Binary && e->text != QLatin1String("||") && e->args.size() >= 2) {
        if (!runTimeSteps(e->args[0], out, depth + 1, anyBind)) return false;
        for (size_t i = 1; i < e->args.size(); ++i) {
            if (!runTimeSteps(e->args[i], out, depth + 1, anyBind)) return false;
            const QString& op = e->args.size() > 2 ? e->parts.value(int(i - 1)) : e->text;
            out.push_back({op == QLatin1String("+") ? Op::Add : op == QLatin1String("-") ? Op::Sub : Op::Mul, ColumnType::Unknown, -1});
        }
        return true;
    }
    // A column standing for a block's variable of its name, a literal, a typed function...
    out.push_back({Op::Known, knownType(e) ? notedTypes_.value(e.get(), ColumnType::Unknown) : ColumnType::Unknown, -1});
    return true;
}

void Emitter::noteRunTimeType(ColumnType column, const ExprP& source)
{
    Translation::RunTimeType t;
    t.column = column;
    bool anyBind = false;
    if (runTimeSteps(source, t.steps, 0, anyBind) && anyBind) out_.valueWrites.push_back(std::move(t));
}

Emitter::Emitted Emitter::exprRouted(const ExprP& ep, Scope* scope, ColumnType hint)
{
    if (dialect_) return exprNode(ep, scope, hint);
    switch (ep->k) {
    case Expr::K::Column:
    case Expr::K::Bind:
        if (!cuts_.empty() && !writingValue_) {
            if (rowValueOfBlock(*ep)) {
                if (const size_t home = rowValueLevel(scope); home < cuts_.size()) return cutRowValue(ep, scope, hint, cuts_.size(), home);
                return exprNode(ep, scope, hint);
            }
            return cutValue(ep, scope, hint, cuts_.size());
        }
        [[fallthrough]];
    case Expr::K::Number:
    case Expr::K::String:
    case Expr::K::Null:
    case Expr::K::Star:
        return exprNode(ep, scope, hint);
    default: {
        if (!cuts_.empty() && !writingValue_ && rowValueOfBlock(*ep))
            if (const size_t home = rowValueLevel(scope); home < cuts_.size()) return cutRowValue(ep, scope, hint, cuts_.size(), home);
        // A subquery costs SQLite's parser as much as several calls.
        const int weight = ep->k == Expr::K::Subquery || ep->k == Expr::K::Exists || (ep->k == Expr::K::In && ep->sub) ? 4 : 1;
        struct Level {
            int& n;
            int w;
            Level(int& v, int weight) : n(v), w(weight) { n += w; }
            ~Level() { n -= w; }
        } level(nesting_, weight);
        if (splitDeep_ && nesting_ > kCutDepth && !rowValueOfBlock(*ep) && cuttable(ep)) return cutPart(ep, scope, hint);
        return exprNode(ep, scope, hint);
    }
    }
}

// Whether a part of an expression can run as a statement of its own: it reads columns and binds
// of its row, subqueries of their own and the functions of the engine and the registry; the
// values only its block has (aggregates, analytic functions, row numbers, sequences) are
// computed there and passed in, as columns are.
bool Emitter::cuttable(const ExprP& e) const
{
    if (!e) return true;
    switch (e->k) {
    case Expr::K::Subquery:
    case Expr::K::Exists:
        return true;
    case Expr::K::Star:
    case Expr::K::Interval:
        return false;
    case Expr::K::Column:
        return e->dbLink.isEmpty();
    case Expr::K::Func:
        if (rowValueOfBlock(*e)) return true;
        if (!e->dbLink.isEmpty()) return false;
        break;
    default:
        break;
    }
    for (const auto& a : e->args)
        if (!cuttable(a)) return false;
    return true;
}

// A value of the row that only its query block gives: an aggregate or analytic function, ROWNUM,
// a sequence's value, the row's ROWID.
bool Emitter::rowValueOfBlock(const Expr& e)
{
    if (e.k == Expr::K::Func) return e.dbLink.isEmpty() && (e.over || isAggregate(e.text)) && e.parts.size() <= 1;
    if (e.k != Expr::K::Column || e.quoted || !e.dbLink.isEmpty() || e.parts.isEmpty()) return false;
    const QString& last = e.parts.last();
    if (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL")) return e.parts.size() >= 2;
    return e.parts.size() == 1 && (last == QLatin1String("ROWNUM") || last == QLatin1String("ROWID"));
}

// The part where a block's own value is computed: the innermost one holding the block (0: the
// statement).
size_t Emitter::rowValueLevel(Scope* scope) const
{
    for (size_t level = cuts_.size(); level > 0; --level)
        for (Scope* s = scope ? scope->parent : nullptr; s; s = s->parent)
            if (s == cuts_[level - 1].scope) return level;
    return 0;
}

// A block's own value read by a part: computed where the part at `home` stands, with the parts
// inside it set aside, and passed in as a value to each part from there to `level`.
Emitter::Emitted Emitter::cutRowValue(const ExprP& e, Scope* scope, ColumnType hint, size_t level, size_t home)
{
    if (level == home) {
        std::vector<Cut> inner(std::make_move_iterator(cuts_.begin() + qsizetype(home)), std::make_move_iterator(cuts_.end()));
        cuts_.resize(home);
        const int nesting = std::exchange(nesting_, inner.front().outerNesting + 1);
        Emitted v;
        try {
            v = exprNode(e, scope, hint);
        } catch (...) {
            nesting_ = nesting;
            for (auto& c : inner) cuts_.push_back(std::move(c));
            throw;
        }
        nesting_ = nesting;
        for (auto& c : inner) cuts_.push_back(std::move(c));
        return v;
    }
    const Emitted outer = cutRowValue(e, scope, hint, level - 1, home);
    return passedInto(level, outer);
}

// A value the part at `level` reads from where it stands: one parameter of the part per text.
Emitter::Emitted Emitter::passedInto(size_t level, const Emitted& outer)
{
    Cut& cut = cuts_[level - 1];
    int n = cut.index.value(outer.sql, -1);
    if (n < 0) {
        n = int(cut.values.size());
        cut.values << outer.sql;
        cut.index.insert(outer.sql, n);
    }
    return {QStringLiteral("?%1").arg(n + 1), outer.type};
}

Emitter::Emitted Emitter::cutPart(const ExprP& e, Scope* scope, ColumnType hint)
{
    struct Part {
        Emitter& em;
        int outer;
        Part(Emitter& m, Scope* scope) : em(m), outer(m.nesting_)
        {
            em.cuts_.emplace_back();
            em.cuts_.back().scope = scope;
            em.cuts_.back().outerNesting = outer;
            em.nesting_ = 0;
        }
        ~Part() { em.nesting_ = outer; em.cuts_.pop_back(); }
    };
    Emitted part;
    QStringList args;
    {
        Part open(*this, scope);
        part = expr(e, scope, hint);
        args << QString::number(evalPartNumber(QStringLiteral("SELECT ") + part.sql)) << cuts_.back().values;
    }
    return {QStringLiteral("KRV_EVAL(%1)").arg(args.join(QStringLiteral(", "))), part.type};
}

// The part whose own column this is (0: the statement's): a column of a block that a subquery of
// the part opened, or of none.
size_t Emitter::homeLevel(const Expr& e, Scope* scope)
{
    if (e.k != Expr::K::Column || e.parts.size() > 3) return 0;
    Scope* home = nullptr;
    if (e.parts.size() == 1) {
        Emitted found;
        try {
            findColumn(scope, QString(), e.parts[0], found, nullptr, &home);
        } catch (const OracleError&) {
            return 0;   // the statement's own emission names the fault
        }
    } else {
        const QString qualifier = e.parts[e.parts.size() - 2], schema = e.parts.size() == 3 ? e.parts[0] : QString();
        if (const Source* src = findSource(scope, qualifier, schema))
            for (Scope* s = scope; s && !home; s = s->parent)
                for (const auto& own : s->sources)
                    if (&own == src) home = s;
    }
    if (!home) return 0;
    // The innermost part whose place is an enclosing block of the column's block.
    for (size_t level = cuts_.size(); level > 0; --level)
        for (Scope* s = home->parent; s; s = s->parent)
            if (s == cuts_[level - 1].scope) return level;
    return 0;
}

// A column or bind read by a part: its text where the part at `level` (0 the statement) stands.
Emitter::Emitted Emitter::cutValue(const ExprP& e, Scope* scope, ColumnType hint, size_t level)
{
    if (level == homeLevel(*e, scope)) {
        struct Writing {
            bool& w;
            bool outer;
            explicit Writing(bool& f) : w(f), outer(f) { w = true; }
            ~Writing() { w = outer; }
        } writing(writingValue_);
        return exprNode(e, scope, hint);
    }
    const Emitted outer = cutValue(e, scope, hint, level - 1);
    return passedInto(level, outer);
}

Emitter::Emitted Emitter::exprNode(const ExprP& ep, Scope* scope, ColumnType hint)
{
    const Expr& e = *ep;
    switch (e.k) {
    case Expr::K::Number: return numberLiteral(e);
    case Expr::K::String: return textLiteral(e, hint);
    case Expr::K::Null: return {QStringLiteral("NULL"), {}};
    case Expr::K::Bind: return bindValue(e, scope, hint);
    case Expr::K::Column: return columnValue(e, scope);
    case Expr::K::Star: unsupported(QStringLiteral("* in an expression"));
    case Expr::K::Func:
        if (!e.dbLink.isEmpty()) unsupported(QStringLiteral("remote function call"));
        return function(e, scope, hint);
    case Expr::K::Unary: return unaryValue(e, scope, hint);
    case Expr::K::Binary: return binaryValue(e, scope);
    case Expr::K::And:
    case Expr::K::Or: return {logicalChain(e, scope), {ColumnType::Number}};
    case Expr::K::Not: return {QStringLiteral("(NOT %1)").arg(condition(e.args[0], scope)), {ColumnType::Number}};
    case Expr::K::Compare: return comparison(e, scope);
    case Expr::K::Case: return caseValue(e, scope, hint);
    case Expr::K::Cast: return castValue(e, scope);
    case Expr::K::Subquery: return scalarSubquery(e, scope);
    case Expr::K::Exists:
        return {QStringLiteral("(%1EXISTS (%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), query(*e.sub, scope).sql), {ColumnType::Number}};
    case Expr::K::In: return inList(e, scope);
    case Expr::K::Between: return betweenValue(e, scope);
    case Expr::K::Like: return likeValue(e, scope);
    case Expr::K::IsNull:
        return {QStringLiteral("(%1 IS %2NULL)").arg(expr(e.args[0], scope).sql, e.negated ? QStringLiteral("NOT ") : QString()), {ColumnType::Number}};
    case Expr::K::Interval: unsupported(QStringLiteral("INTERVAL"));
    }
    unsupported(QStringLiteral("expression"));
}


Emitter::Emitted Emitter::numberLiteral(const Expr& e)
{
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
    if (integer ? digits > 18 : digits > 15) return {fnCall(QStringLiteral("ORA_LITERAL"), {QStringLiteral("'%1'").arg(e.text)}), {ColumnType::Number}};
    return {e.text, {ColumnType::Number}};
}

Emitter::Emitted Emitter::textLiteral(const Expr& e, ColumnType hint)
{
    // '' is Null in Oracle.
    if (e.text.isEmpty()) return {QStringLiteral("NULL"), {ColumnType::Text}};
    if (hint == ColumnType::Date) return {fnCall(QStringLiteral("TO_DATE"), {quoteText(e.text)}, {{ColumnType::Text}}), {ColumnType::Date}};
    // Converted when the statement runs, by the NLS settings of the session that runs it.
    if (hint == ColumnType::Number) return {fnCall(QStringLiteral("TO_NUMBER"), {quoteText(e.text)}, {{ColumnType::Text}}), {ColumnType::Number}};
    return {quoteText(e.text), {ColumnType::Text, int(e.text.size())}};
}

Emitter::Emitted Emitter::bindValue(const Expr& e, Scope* scope, ColumnType hint)
{
    // Inside a PL/SQL block's SQL a column wins over a variable of the same name, as on Oracle.
    static const QString plsqlVariable = QStringLiteral("KRV$V_");
    if (e.text.startsWith(plsqlVariable) && e.text.indexOf(QLatin1Char('$'), plsqlVariable.size()) < 0 && scope) {
        Emitted col;
        if (findColumn(scope, QString(), e.text.mid(plsqlVariable.size()), col)) return col;
    }
    // Where text is wanted, a date bind reads its text there only: elsewhere it stays a date.
    if (hint == ColumnType::Clob && !dialect_ && !splitDeep_ && textBindsHere_) {
        const int n = param(e.text, ColumnType::Unknown);
        if (noting_) notedBinds_.insert(&e, n - 1);
        out_.textBinds.push_back(n - 1);
        return {QStringLiteral("\x01B%1\x01").arg(out_.textBinds.size() - 1), {ColumnType::Text}};
    }
    const int n = param(e.text, hint);
    if (noting_) notedBinds_.insert(&e, n - 1);
    // A bind first met as text and here as a number converts here, as Oracle converts it
    // for the comparison only.
    if (hint == ColumnType::Number && out_.paramHints[n - 1] == ColumnType::Text)
        return {fnCall(QStringLiteral("TO_NUMBER"), {QStringLiteral("?%1").arg(n)}, {{ColumnType::Text}}), {hint}};
    return {QStringLiteral("?%1").arg(n), {hint == ColumnType::Clob ? ColumnType::Text : hint}};
}

Emitter::Emitted Emitter::columnValue(const Expr& e, Scope* scope)
{
    if (!e.dbLink.isEmpty() && e.parts.size() >= 2
        && (e.parts.last().toUpper() == QLatin1String("NEXTVAL") || e.parts.last().toUpper() == QLatin1String("CURRVAL"))) {
        // A sequence of a linked database: its values are drawn and kept in that database.
        QStringList seq = e.parts.mid(0, e.parts.size() - 1);
        for (QString& part : seq) part = part.toUpper();
        if (seq.size() == 1) seq.prepend(cat_.currentSchema());
        const QString name = seq.join(QLatin1Char('.')) + QLatin1Char('@') + e.dbLink.toUpper();
        if (!cat_.hasSequence(name)) raiseOra(2289, QStringLiteral("sequence does not exist"));
        if (!sequencesAllowed_) raiseOra(2287, QStringLiteral("sequence number not allowed here"));
        QString fn = e.parts.last().toUpper();
        if (fn == QLatin1String("NEXTVAL") && nextvalDrawn_.contains(name)) fn = QStringLiteral("CURRVAL");
        if (fn == QLatin1String("NEXTVAL")) nextvalDrawn_.insert(name);
        if (dialect_) return {dialect_->linkSequence(fn == QLatin1String("NEXTVAL"), e.dbLink.toUpper(), seq.join(QLatin1Char('.'))), {ColumnType::Number}};
        return {QStringLiteral("KRV_%1(%2)").arg(fn, quoteText(name)), {ColumnType::Number}};
    }
    if (!e.dbLink.isEmpty()) unsupported(QStringLiteral("remote function or column reference"));
    return column(e, scope);
}

Emitter::Emitted Emitter::unaryValue(const Expr& e, Scope* scope, ColumnType hint)
{
    Emitted a = expr(e.args[0], scope, hint == ColumnType::Date ? ColumnType::Date : ColumnType::Number);
    if (e.text == QLatin1String("+")) return a;
    // Text meets a sign as a number, by the session's decimal character.
    if (a.type.type == ColumnType::Number || a.type.type == ColumnType::Date) return {QStringLiteral("(-%1)").arg(a.sql), {ColumnType::Number}};
    return {fnCall(QStringLiteral("ORA_SUB"), {QStringLiteral("0"), a.sql}, {{ColumnType::Number}, a.type}), {ColumnType::Number}};
}

Emitter::Emitted Emitter::caseValue(const Expr& e, Scope* scope, ColumnType hint)
{
    QString s = QStringLiteral("CASE");
    TypeInfo t;
    std::vector<TypeInfo> results;
    // The values compared take the operand's type, the results the type the CASE meets or
    // else the first result's, as Oracle converts text to them.
    auto convertible = [](ColumnType c) { return c == ColumnType::Number || c == ColumnType::Date ? c : ColumnType::Unknown; };
    ColumnType operand = ColumnType::Unknown;
    TypeInfo operandType;
    if (e.args.front()) {
        const Emitted op = expr(e.args.front(), scope);
        operand = convertible(op.type.type);
        operandType = op.type;
        s += QLatin1Char(' ') + op.sql;
    }
    // A CHAR operand meets a literal blank-padded, as = does.
    auto whenValue = [&](const ExprP& x) {
        if (operandType.blankPadded && x->k == Expr::K::String && !x->text.isEmpty()) return paddedLiteral(x->text, operandType.size);
        return expr(x, scope, operand).sql;
    };
    auto resultHint = [&] { return convertible(hint) != ColumnType::Unknown ? convertible(hint) : convertible(t.type); };
    // Every result is of one type: Oracle converts none of them to another's (ORA-00932).
    ColumnType firstKnown = ColumnType::Unknown;
    auto sameType = [&](const ExprP& x, const Emitted& v) {
        if (!knownType(x)) return;
        const ColumnType own = x->k == Expr::K::String ? ColumnType::Text : v.type.type == ColumnType::Clob ? ColumnType::Text : v.type.type;
        if (typeFamily(own) == 0) return;
        if (firstKnown == ColumnType::Unknown) firstKnown = own;
        else if (typeFamily(own) != typeFamily(firstKnown))
            raiseOra(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(typeName(firstKnown), typeName(own)));
    };
    for (size_t i = 1; i + 1 < e.args.size(); i += 2) {
        s += QStringLiteral(" WHEN ") + (e.args.front() ? whenValue(e.args[i]) : condition(e.args[i], scope));
        Emitted then = expr(e.args[i + 1], scope, resultHint());
        sameType(e.args[i + 1], then);
        if (t.type == ColumnType::Unknown) t = then.type;
        results.push_back(then.type);
        s += QStringLiteral(" THEN ") + then.sql;
    }
    if (e.args.back()) {
        Emitted el = expr(e.args.back(), scope, resultHint());
        sameType(e.args.back(), el);
        if (t.type == ColumnType::Unknown) t = el.type;
        results.push_back(el.type);
        s += QStringLiteral(" ELSE ") + el.sql;
    }
    t.size = widestText(t, results);
    return {s + QStringLiteral(" END"), t};
}

Emitter::Emitted Emitter::castValue(const Expr& e, Scope* scope)
{
    Emitted a = expr(e.args[0], scope);
    const ColumnType target = columnTypeOf(e.text);
    TypeInfo t{target};
    const QString inside = e.text.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
    t.size = inside.section(QLatin1Char(','), 0, 0).toInt();
    t.scale = inside.section(QLatin1Char(','), 1, 1).toInt();
    switch (target) {
    case ColumnType::Number:
        // Text becomes a number by the session's decimal character, as Oracle converts it.
        if (a.type.type == ColumnType::Text) return {fnCall(QStringLiteral("TO_NUMBER"), {a.sql}, {a.type}), t};
        return {QStringLiteral("CAST(%1 AS NUMERIC)").arg(a.sql), t};
    case ColumnType::Text: {
        QString text = QStringLiteral("CAST(%1 AS TEXT)").arg(a.sql);
        if (a.type.type == ColumnType::Date) text = fnCall(QStringLiteral("ORA_TO_CHAR_DATE"), {a.sql}, {a.type});
        else if (a.type.type == ColumnType::Number) text = fnCall(QStringLiteral("TO_CHAR"), {a.sql}, {a.type});
        // CHAR(n) is n characters, blank-padded (or cut, as CAST does), and compares blank-padded.
        if (blankPaddedType(e.text)) {
            t.size = std::max(t.size, 1);
            t.blankPadded = true;
            text = fnCall(QStringLiteral("RPAD"), {text, QString::number(t.size)}, {{ColumnType::Text}, {ColumnType::Number}});
        }
        return {text, t};
    }
    case ColumnType::Date:
        if (a.type.type == ColumnType::Text) return {fnCall(QStringLiteral("TO_DATE"), {a.sql}, {a.type}), t};
        return {a.sql, t};
    default: return {a.sql, t};
    }
}

Emitter::Emitted Emitter::scalarSubquery(const Expr& e, Scope* scope)
{
    if (auto lookup = uniqueLookup(*e.sub, scope)) return *lookup;
    const QString guard = nullKeyGuard(*e.sub, scope);
    QueryResult q = query(*e.sub, scope);
    if (q.columns.size() > 1) raiseOra(913, QStringLiteral("too many values"));
    TypeInfo t;
    if (!q.columns.empty()) t = {q.columns[0].type, q.columns[0].size, q.columns[0].scale};
    // A scalar subquery of several rows is ORA-01427, not its first row; an aggregate
    // without GROUP BY always gives one.
    bool oneRow = e.sub->cores.size() == 1 && e.sub->cores[0].groupBy.empty();
    if (oneRow)
        for (const auto& it : e.sub->cores[0].items) oneRow = oneRow && hasAggregate(it.expr);
    if (q.columns.size() == 1 && !oneRow)
        return {guarded(guard, QStringLiteral("(SELECT %1 FROM (%2) AS \"KRV$S\")")
                                   .arg(fnCall(QStringLiteral("ORA_SINGLE_ROW"), {QStringLiteral("\"KRV$S\".") + quoteId(q.columns[0].name)}), q.sql)), t};
    return {q.columns.size() == 1 ? guarded(guard, QLatin1Char('(') + q.sql + QLatin1Char(')')) : QLatin1Char('(') + q.sql + QLatin1Char(')'), t};
}

// Two numbers compare as their exact decimals when either is computed by the engine's decimal
// arithmetic: its double is only the nearest to a value of up to 40 digits. Stored numbers and
// binds keep SQLite's own comparison (and its indexes).
// A literal compared with a CHAR(n) value: its trailing blanks do not count, and it is as wide as
// the value.
QString Emitter::paddedLiteral(const QString& text, int width)
{
    QString t = text;
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    if (t.size() < width) t += QString(width - t.size(), QLatin1Char(' '));
    return quoteText(t);
}

bool Emitter::exactComparison(const Emitted& a, const Emitted& b) const
{
    if (dialect_ || a.type.type != ColumnType::Number || b.type.type != ColumnType::Number) return false;
    return computedNumber(a) || computedNumber(b);
}

// What a computed number is grouped and sorted by: its exact decimal's key.
QString Emitter::exactKey(const Emitted& v) const
{
    if (dialect_ || v.type.type != ColumnType::Number || !computedNumber(v)) return v.sql;
    return QStringLiteral("ORA_NUMKEY(%1)").arg(v.sql);
}

bool Emitter::computedNumber(const Emitted& v) const
{
    static const QStringList computed = {QStringLiteral("ORA_ADD("), QStringLiteral("ORA_SUB("), QStringLiteral("ORA_MUL("), QStringLiteral("ORA_DIV("),
                                         QStringLiteral("ORA_ADD_TERMS("), QStringLiteral("ORA_MUL_TERMS("), QStringLiteral("ORA_SUM"), QStringLiteral("ORA_AVG"),
                                         QStringLiteral("ORA_LITERAL("), QStringLiteral("SQRT("), QStringLiteral("POWER("),
                                         QStringLiteral("ORA_MIN("), QStringLiteral("ORA_MAX("), QStringLiteral("ORA_WMIN("), QStringLiteral("ORA_WMAX("),
                                         QStringLiteral("ORA_GREATEST("),
                                         QStringLiteral("ORA_LEAST("), QStringLiteral("ORA_KEY_NUMBER(")};
    if (v.type.type == ColumnType::Number && v.sql.startsWith(QLatin1String("KRV_EVAL("))) return true;
    return std::any_of(computed.begin(), computed.end(), [&](const QString& f) { return v.sql.startsWith(f); });
}

// A condition: on the server a number there (TRUE and FALSE of PL/SQL are 1 and 0) is one
// when it is not zero, as SQLite takes it.
QString Emitter::condition(const ExprP& e, Scope* scope)
{
    const QString sql = expr(e, scope).sql;
    if (!dialect_) return sql;
    switch (e->k) {
    case Expr::K::And: case Expr::K::Or: case Expr::K::Not: case Expr::K::Compare: case Expr::K::In: case Expr::K::Between:
    case Expr::K::Like: case Expr::K::IsNull: case Expr::K::Exists:
        return sql;
    case Expr::K::Func:
        if (e->text == QLatin1String("REGEXP_LIKE")) return sql;
        break;
    default:
        break;
    }
    return QStringLiteral("((%1) <> 0)").arg(sql);
}

// A registered function on the server: its value comes from this program, before the statement,
// when every argument is known then (a bind or a literal); a call per row needs a twin in the
// server, which it does not have yet.
Emitter::Emitted Emitter::hoisted(const RoutineInfo& routine, const Expr& e, Scope* scope)
{
    Translation::Hoisted h;
    h.routine = cat_.registry().idOf(routine.name);
    for (const auto& a : e.args) {
        const Expr* x = a.get();
        bool negative = false;
        if (x->k == Expr::K::Unary && x->text == QLatin1String("-") && x->args[0]->k == Expr::K::Number) {
            negative = true;
            x = x->args[0].get();
        }
        if (x->k == Expr::K::Number) {
            bool whole = false;
            const qint64 i = x->text.toLongLong(&whole);
            korvel::Variant v = whole ? korvel::Variant(negative ? -i : i) : korvel::Variant((negative ? -1 : 1) * x->text.toDouble());
            h.args.emplace_back(-1, v);
        } else if (x->k == Expr::K::String) {
            h.args.emplace_back(-1, x->text.isEmpty() ? korvel::Variant() : korvel::Variant(x->text));
        } else if (x->k == Expr::K::Null) {
            h.args.emplace_back(-1, korvel::Variant());
        } else if (x->k == Expr::K::Bind) {
            const Emitted v = expr(a, scope);
            if (!v.sql.startsWith(QLatin1Char('?'))) notOnServer(routine.name);
            h.args.emplace_back(QStringView(v.sql).mid(1).toInt() - 1, korvel::Variant());
        } else {
            notOnServer(routine.name);
        }
    }
    out_.hoisted.push_back(h);
    return {QStringLiteral("\x01H%1\x01").arg(out_.hoisted.size() - 1), {routine.resultType}};
}

// A flat AND/OR chain is written without inner parentheses; SQLite's parser stack takes a long
// flat chain, but not one parenthesis per operator. Very long chains are grouped, so that the
// expression tree SQLite builds stays far from its depth limit.
QString Emitter::logicalChain(const Expr& e, Scope* scope)
{
    const QString op = e.k == Expr::K::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    QStringList terms;
    terms.reserve(int(e.args.size()));
    for (const auto& a : e.args) terms << condition(a, scope);
    constexpr int kGroup = 64;
    while (terms.size() > kGroup) {
        QStringList grouped;
        for (int i = 0; i < terms.size(); i += kGroup) grouped << QLatin1Char('(') + terms.mid(i, kGroup).join(op) + QLatin1Char(')');
        terms = grouped;
    }
    return QLatin1Char('(') + terms.join(op) + QLatin1Char(')');
}

} // namespace emitsql

using emitsql::Emitter;

std::shared_ptr<Translation> translate(const QString& sqlText, std::shared_ptr<sql::Statement> ast, const Catalog& catalog, bool splitDeep)
{
    auto t = std::make_shared<Translation>();
    t->ast = ast;
    t->splitDeep = splitDeep && !catalog.serverDialect();
    Emitter em(sqlText, catalog, *t);
    if (t->splitDeep) em.splitDeepParts();
    em.statement(*ast);
    if (catalog.serverDialect()) {
        // The values of the calls that run here come after the statement's own binds.
        for (size_t i = 0; i < t->hoisted.size(); ++i) {
            t->sql.replace(QStringLiteral("\x01H%1\x01").arg(i), QStringLiteral("?%1").arg(t->params.size() + int(i) + 1));
            t->paramHints.push_back(catalog.registry().at(t->hoisted[i].routine)->resultType);
        }
        // The server numbers its binds $1, $2..., typed where the statement tells their type.
        t->sql = serverBinds(t->sql, t->paramHints);
        t->serverSql = t->sql.toUtf8();
        t->serverSqlHash = qHash(t->serverSql);
        return t;
    }
    for (size_t i = 0; i < t->textBinds.size(); ++i)
        t->sql.replace(QStringLiteral("\x01B%1\x01").arg(i), QStringLiteral("?%1").arg(t->params.size() + int(i) + 1));
    if (t->kind == Translation::Kind::Dml) em.finishFits();
    return t;
}

// Emits a query for DDL (CREATE VIEW, CREATE TABLE ... AS SELECT: `tableColumns`, whose columns
// take the sizes Oracle gives a table made from a query).
std::shared_ptr<Translation> translateQuery(const QString& sqlText, const sql::Query& q, const Catalog& catalog, bool tableColumns)
{
    auto st = std::make_shared<sql::Statement>();
    st->k = sql::Statement::K::Select;
    st->query = std::make_shared<sql::Query>(q);
    auto t = std::make_shared<Translation>();
    t->ast = st;
    Emitter em(sqlText, catalog, *t);
    em.keepLookupsAsSubqueries();
    em.keepBindsWhole();
    if (tableColumns) em.sizeConcatenations();
    em.statement(*st);
    // A view is the server's: it cannot call back into this program.
    if (!t->hoisted.empty())
        raiseOra(3001, korvel::NaoDisponivelNoServidor(catalog.registry().at(t->hoisted.front().routine)->name));
    return t;
}

} // namespace oracle