// Scalar subqueries that read one row of a table by a unique key. SQLite runs a correlated
// subquery as a program of its own for each row of the outer query, opening and closing its
// cursors each time; a subquery that can find at most one row is written without the check for a
// second row, and in the select list of a query it becomes a LEFT JOIN of the table: one seek per
// row on cursors that stay open, Null when no row is found, as the subquery gives.
#include "platform/oracle/sql_emitter_internal.h"

namespace oracle::emitsql {

namespace {

bool sameName(const QString& a, const QString& b) { return namesMatch(a, b); }

void conjunctsOf(const ExprP& e, std::vector<ExprP>& out)
{
    if (!e) return;
    if (e->k == Expr::K::And) {
        for (const auto& a : e->args) conjunctsOf(a, out);
    } else {
        out.push_back(e);
    }
}

// Whether a FROM item of the query, or of any query inside it, is named `name`.
bool namesSource(const Query& q, const QString& name);

bool namesSource(const ExprP& e, const QString& name)
{
    if (!e) return false;
    if (e->sub && namesSource(*e->sub, name)) return true;
    for (const auto& a : e->args)
        if (namesSource(a, name)) return true;
    if (e->over) {
        for (const auto& p : e->over->partitionBy)
            if (namesSource(p, name)) return true;
        for (const auto& o : e->over->orderBy)
            if (namesSource(o.expr, name)) return true;
    }
    return false;
}

bool namesSource(const TableRef& r, const QString& name)
{
    switch (r.k) {
    case TableRef::K::Table:
        return sameName(r.alias, name) || (!r.name.isEmpty() && sameName(r.name.last(), name));
    case TableRef::K::Subquery:
        return sameName(r.alias, name) || (r.sub && namesSource(*r.sub, name));
    case TableRef::K::TableFunction:
        return sameName(r.alias, name) || namesSource(r.func, name);
    case TableRef::K::Join:
        return (r.left && namesSource(*r.left, name)) || (r.right && namesSource(*r.right, name)) || namesSource(r.on, name);
    }
    return false;
}

bool namesSource(const Query& q, const QString& name)
{
    for (const auto& c : q.cores) {
        for (const auto& r : c.from)
            if (namesSource(*r, name)) return true;
        for (const auto& it : c.items)
            if (namesSource(it.expr, name)) return true;
        if (namesSource(c.where, name) || namesSource(c.having, name)) return true;
        for (const auto& g : c.groupBy)
            if (namesSource(g, name)) return true;
    }
    for (const auto& o : q.orderBy)
        if (namesSource(o.expr, name)) return true;
    return false;
}

bool hasRownumOrMark(const ExprP& e)
{
    if (!e) return false;
    if (e->k == Expr::K::Column && (e->outerJoin || (e->parts.size() == 1 && !e->quoted && e->parts[0] == QLatin1String("ROWNUM")))) return true;
    for (const auto& a : e->args)
        if (hasRownumOrMark(a)) return true;
    return false;
}

// A text literal with a double quote could hold what the renaming of the alias looks for.
bool quoteInLiteral(const ExprP& e)
{
    if (!e) return false;
    if (e->k == Expr::K::String && e->text.contains(QLatin1Char('"'))) return true;
    if (e->sub) {
        for (const auto& c : e->sub->cores) {
            for (const auto& it : c.items)
                if (quoteInLiteral(it.expr)) return true;
            if (quoteInLiteral(c.where) || quoteInLiteral(c.having)) return true;
        }
    }
    for (const auto& a : e->args)
        if (quoteInLiteral(a)) return true;
    return false;
}

// Whether a FROM item of the query block itself is named `name` (its alias, or its table's name).
bool blockNames(const SelectCore& c, const QString& name)
{
    std::function<bool(const TableRef&)> names = [&](const TableRef& r) {
        if (r.k == TableRef::K::Join) return (r.left && names(*r.left)) || (r.right && names(*r.right));
        return sameName(r.alias, name) || (r.k == TableRef::K::Table && !r.name.isEmpty() && sameName(r.name.last(), name));
    };
    for (const auto& r : c.from)
        if (names(*r)) return true;
    return false;
}

} // namespace

// The column of the subquery's own table that a column reference names, empty when it names
// another (Oracle resolves an unqualified name in the innermost query first).
static QString ownColumn(const Expr& e, const TableMeta& t, const QString& alias)
{
    if (e.k != Expr::K::Column || !e.dbLink.isEmpty()) return QString();
    const QString name = e.parts.last();
    if (e.parts.size() == 2 && !sameName(e.parts[0], alias)) return QString();
    if (e.parts.size() > 2) return QString();
    const ColumnMeta* c = t.column(name);
    return c && !c->hidden ? c->name : QString();
}

// Whether an expression may read the subquery's own table: conservative, any name that could be
// one of its columns counts.
static bool readsOwn(const ExprP& e, const TableMeta& t, const QString& alias)
{
    if (!e) return false;
    if (e->k == Expr::K::Column) {
        if (e->parts.size() == 1) return t.column(e->parts[0]) != nullptr;
        if (e->parts.size() == 2) return sameName(e->parts[0], alias);
        return sameName(e->parts[e->parts.size() - 2], alias) || sameName(e->parts[e->parts.size() - 2], t.name);
    }
    if (e->sub) {
        for (const auto& c : e->sub->cores) {
            for (const auto& it : c.items)
                if (readsOwn(it.expr, t, alias)) return true;
            if (readsOwn(c.where, t, alias) || readsOwn(c.having, t, alias)) return true;
            for (const auto& g : c.groupBy)
                if (readsOwn(g, t, alias)) return true;
            for (const auto& r : c.from)
                if (r->k != TableRef::K::Table) return true;
        }
        for (const auto& o : e->sub->orderBy)
            if (readsOwn(o.expr, t, alias)) return true;
    }
    if (e->over) return true;
    for (const auto& a : e->args)
        if (readsOwn(a, t, alias)) return true;
    return false;
}

// Whether an expression reads nothing but the subquery's own table, literals, binds and the
// built-in functions: a filter that may stand in a join's ON.
bool Emitter::readsOnlyOwn(const ExprP& e, const TableMeta& t, const QString& alias) const
{
    if (!e) return true;
    switch (e->k) {
    case Expr::K::Column:
        return !ownColumn(*e, t, alias).isEmpty();
    case Expr::K::Subquery:
    case Expr::K::Exists:
    case Expr::K::Star:
    case Expr::K::Interval:
        return false;
    case Expr::K::In:
        if (e->sub) return false;
        break;
    case Expr::K::Func:
        if (e->over || e->parts.size() > 1 || !builtinFunctions().contains(e->text) || isAggregate(e->text)) return false;
        break;
    default:
        break;
    }
    for (const auto& a : e->args)
        if (!readsOnlyOwn(a, t, alias)) return false;
    return true;
}

// How many tables a FROM item may bring into SQLite's join once its views and inline views are
// flattened: an upper bound.
int Emitter::joinWidth(const TableRef& r) const
{
    switch (r.k) {
    case TableRef::K::Table: {
        if (!r.dbLink.isEmpty() || r.name.isEmpty() || r.name.size() > 2) return 1;
        const TableMeta* t = cat_.findTable(r.name.size() == 2 ? r.name[0] : QString(), r.name.last(), QString());
        return t && t->kind == TableMeta::Kind::View ? cat_.viewWidth(*t) : 1;
    }
    case TableRef::K::Subquery: {
        int n = 0;
        if (r.sub)
            for (const auto& c : r.sub->cores)
                for (const auto& f : c.from) n += joinWidth(*f);
        return std::max(n, 1);
    }
    case TableRef::K::Join:
        return (r.left ? joinWidth(*r.left) : 1) + (r.right ? joinWidth(*r.right) : 1);
    case TableRef::K::TableFunction:
        return 1;
    }
    return 1;
}

std::optional<Emitter::Emitted> Emitter::uniqueLookup(const Query& q, Scope* scope)
{
    // One table, one value, no grouping, no row numbers, no set operation.
    if (q.cores.size() != 1 || !q.orderBy.empty() || q.forUpdate) return std::nullopt;
    const SelectCore& c = q.cores[0];
    if (c.distinct || c.items.size() != 1 || c.from.size() != 1 || !c.where || !c.groupBy.empty() || c.having || c.connectBy) return std::nullopt;
    const auto& item = c.items[0];
    if (item.expr->k == Expr::K::Star || hasAggregate(item.expr) || hasRownumOrMark(item.expr) || hasRownumOrMark(c.where)) return std::nullopt;
    const TableRef& r = *c.from[0];
    if (r.k != TableRef::K::Table || !r.dbLink.isEmpty() || r.name.size() > 2 || functionAsView(r)) return std::nullopt;
    const TableMeta* found = cat_.findTable(r.name.size() == 2 ? r.name[0] : QString(), r.name.last(), QString());
    if (!found || found->kind != TableMeta::Kind::Table) return std::nullopt;
    const TableMeta& t = *found;
    const QString alias = r.alias.isEmpty() ? t.name : r.alias;

    // The conditions that equate a column of the table with a value from outside it.
    std::vector<ExprP> conds;
    conjunctsOf(c.where, conds);
    std::vector<QString> keyColumn(conds.size());
    QStringList keyed;
    bool correlatedElsewhere = false;
    for (size_t i = 0; i < conds.size(); ++i) {
        const Expr& e = *conds[i];
        if (e.k == Expr::K::Compare && e.text == QLatin1String("=")) {
            for (int side = 0; side < 2 && keyColumn[i].isEmpty(); ++side) {
                const QString col = ownColumn(*e.args[side], t, alias);
                if (!col.isEmpty() && !readsOwn(e.args[1 - side], t, alias)) keyColumn[i] = col;
            }
        }
        if (!keyColumn[i].isEmpty()) keyed << keyColumn[i];
        else if (!readsOnlyOwn(conds[i], t, alias)) correlatedElsewhere = true;
    }
    bool unique = false;
    for (const QStringList& key : cat_.uniqueKeys(t)) {
        bool covered = !key.isEmpty();
        for (const QString& k : key) covered = covered && keyed.contains(k, Qt::CaseInsensitive);
        unique = unique || covered;
    }
    if (!unique) return std::nullopt;

    const QString guard = nullKeyGuard(q, scope);
    // Written here, in the order the query block writes them: the value, then the conditions.
    Scope own;
    own.parent = scope;
    own.sources.push_back(tableSource(t, alias));
    const Emitted value = expr(item.expr, &own);
    QStringList condSql;
    for (const auto& e : conds) condSql << expr(e, &own).sql;
    const QString mark = quoteId(alias) + QLatin1Char('.');
    // A key condition holds as written only with the bare column on its side: a conversion of
    // the column (TO_NUMBER of a text key) may match several rows.
    for (size_t i = 0; i < conds.size(); ++i) {
        if (keyColumn[i].isEmpty()) continue;
        const QString col = mark + quoteId(keyColumn[i]);
        const QString& s = condSql[int(i)];
        QString other;
        if (s.startsWith(QLatin1Char('(') + col + QStringLiteral(" = "))) other = s.mid(col.size() + 4, s.size() - col.size() - 5);
        else if (s.endsWith(QStringLiteral(" = ") + col + QLatin1Char(')'))) other = s.mid(1, s.size() - col.size() - 5);
        else return Emitted{guarded(guard, singleRowSql(item, value, t, alias, condSql)), value.type};
        if (other.contains(mark, Qt::CaseInsensitive)) return Emitted{guarded(guard, singleRowSql(item, value, t, alias, condSql)), value.type};
    }
    const QString where = condSql.size() == 1 ? condSql[0] : QLatin1Char('(') + condSql.join(QStringLiteral(" AND ")) + QLatin1Char(')');

    // In the select list of a plain query block: a LEFT JOIN, shared by the lookups of the same
    // row. Its alias is new, so the table's own alias is renamed in the text written above; no
    // other name in sight may be written the same.
    bool joinable = lookups_ && scope == lookups_->scope && !correlatedElsewhere && !alias.startsWith(QLatin1String("KRV$"), Qt::CaseInsensitive)
                    && !namesSource(item.expr, alias) && !quoteInLiteral(item.expr);
    for (const auto& e : conds) joinable = joinable && !namesSource(e, alias) && !quoteInLiteral(e);
    for (Scope* s = scope; joinable && s; s = s->parent)
        for (const auto& src : s->sources) joinable = joinable && !sameName(src.alias, alias);
    if (!joinable) return Emitted{guarded(guard, QStringLiteral("(SELECT %1 FROM %2 WHERE %3)").arg(value.sql, tableFromSql(t, alias), where)), value.type};

    const QString placeholder = QStringLiteral("\"KRV$L\".");
    const QString on = QString(where).replace(mark, placeholder);
    const QString key = t.sqliteName + QLatin1Char('\x1f') + on;
    QString joined;
    for (const auto& j : lookups_->joins)
        if (j.key == key) joined = j.alias;
    if (joined.isEmpty()) {
        if (int(lookups_->joins.size()) >= lookups_->room) return Emitted{guarded(guard, QStringLiteral("(SELECT %1 FROM %2 WHERE %3)").arg(value.sql, tableFromSql(t, alias), where)), value.type};
        // A name no table of the query block has.
        auto taken = [&](const QString& name) {
            for (const auto& src : scope->sources)
                if (sameName(src.alias, name)) return true;
            for (const auto& j : lookups_->joins)
                if (j.alias == name) return true;
            return false;
        };
        for (int n = 1; joined.isEmpty() || taken(joined); ++n) joined = QStringLiteral("KRV$L%1").arg(n);
        lookups_->joins.push_back({key, joined, QStringLiteral(" LEFT JOIN %1 ON %2").arg(tableFromSql(t, joined), QString(on).replace(placeholder, quoteId(joined) + QLatin1Char('.')))});
    }
    const QString renamed = QString(value.sql).replace(mark, quoteId(joined) + QLatin1Char('.'));
    // A bare column of the row is Null when no row was found; any other value is made Null then.
    static const QRegularExpression bareColumn(QStringLiteral("^\"KRV\\$L[0-9]+\"\\.\"(?:[^\"]|\"\")*\"$"));
    if (bareColumn.match(renamed).hasMatch()) return Emitted{renamed, value.type};
    const QString joinedRowid = dialect_ ? dialect_->rowid(quoteId(joined)) : quoteId(joined) + QStringLiteral(".rowid");
    return Emitted{QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE %2 END").arg(joinedRowid, renamed), value.type};
}

// A column of the outer query that the subquery's WHERE must find equal to something: while it
// is Null no row passes, and the subquery's value is Null (when it is no count) without running.
QString Emitter::nullKeyGuard(const Query& q, Scope* scope)
{
    if (q.cores.size() != 1 || !scope) return QString();
    const SelectCore& c = q.cores[0];
    if (c.items.size() != 1 || c.items[0].expr->k == Expr::K::Star || !c.groupBy.empty() || c.having || c.connectBy) return QString();
    const ExprP& item = c.items[0].expr;
    if (hasAggregate(item)) {
        // An aggregate of no rows: Null for these, 0 for a count, anything for an expression around it.
        static const QStringList nullOverNoRows{QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("SUM"), QStringLiteral("AVG")};
        if (item->k != Expr::K::Func || item->over || !nullOverNoRows.contains(item->text)) return QString();
    }
    std::vector<ExprP> conds;
    conjunctsOf(c.where, conds);
    for (const auto& cond : conds) {
        if (cond->k != Expr::K::Compare || cond->text != QLatin1String("=")) continue;
        for (const auto& side : cond->args) {
            if (side->k != Expr::K::Column || side->parts.size() != 2 || side->outerJoin || !side->dbLink.isEmpty() || blockNames(c, side->parts[0])) continue;
            const Source* src = findSource(scope, side->parts[0]);
            if (!src) continue;
            for (const auto& col : src->cols)
                if (!col.hidden && sameName(col.name, side->parts[1])) return quoteId(src->alias) + QLatin1Char('.') + quoteId(col.name);
        }
    }
    return QString();
}

QString Emitter::guarded(const QString& key, const QString& subquery)
{
    return key.isEmpty() ? subquery : QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE %2 END").arg(key, subquery);
}

// The general form of a scalar subquery, from its parts already written: ORA-01427 on a second row.
QString Emitter::singleRowSql(const sql::SelectItem& item, const Emitted& value, const TableMeta& t, const QString& alias, const QStringList& conds)
{
    QString name = item.alias;
    if (name.isEmpty()) name = item.expr->k == Expr::K::Column ? item.expr->parts.last() : item.heading;
    const QString where = conds.size() == 1 ? conds[0] : QLatin1Char('(') + conds.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    return QStringLiteral("(SELECT ORA_SINGLE_ROW(\"KRV$S\".%1) FROM (SELECT %2 AS %1 FROM %3 WHERE %4) AS \"KRV$S\")")
        .arg(quoteId(name), value.sql, tableFromSql(t, alias), where);
}

} // namespace oracle::emitsql
