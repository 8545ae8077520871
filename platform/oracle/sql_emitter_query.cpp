// Query blocks and statements of the SQLite emitter: FROM with Oracle's outer joins, ORDER BY,
// set operations, and INSERT, UPDATE and DELETE.
#include "platform/oracle/sql_emitter_internal.h"

namespace oracle::emitsql {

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
            if (!c.hidden && namesMatch(c.name, e.parts.back())) {
                if (found) return false;
                found = &c;
                from = &src;
            }
    }
    return found && from->isTable && !from->nullable && !from->outerMarked && found->notNull;
}

QString Emitter::orderList(const std::vector<OrderItem>& items, Scope* scope, const std::vector<ColumnInfo>* resultCols,
                           const std::vector<QString>* resultKeys)
{
    // A result column that is a computed number sorts by its exact key.
    auto keyOf = [&](size_t k, const QString& plain) {
        return resultKeys && k < resultKeys->size() && !(*resultKeys)[k].isEmpty() ? (*resultKeys)[k] : plain;
    };
    QStringList out;
    for (const auto& it : items) {
        QString s;
        const Expr& e = *it.expr;
        bool done = false;
        if (resultCols) {
            if (e.k == Expr::K::Number) {
                s = keyOf(size_t(e.text.toInt() - 1), e.text);
                done = true;
            } else if (e.k == Expr::K::Column && e.parts.size() == 1) {
                // A select-list name wins over a column of the same name, as on Oracle.
                for (size_t k = 0; k < resultCols->size(); ++k) {
                    const auto& c = (*resultCols)[k];
                    if (c.name.compare(e.parts[0], e.quoted ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
                        s = keyOf(k, quoteId(c.name));
                        done = true;
                        break;
                    }
                }
            }
        }
        bool neverNull = false;
        if (!done) {
            if (!scope) unsupported(QStringLiteral("ORDER BY expression in a compound query"));
            s = exactKey(expr(it.expr, scope));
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
            if (dialect_ && routine->serverTwin) return dialect_->twin(routine->name) + QStringLiteral("() AS ") + quoteId(s.alias);
            if (dialect_) notOnServer(routine->name);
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
        // A column name the view repeats is given a name of its own in it (both engines take the
        // first of two same-named columns for either); `*` still shows the name written.
        renameRepeats_ = true;
        QueryResult q = query(*r.sub, scope.parent);
        renameRepeats_ = false;
        Source s;
        s.alias = r.alias.isEmpty() ? QStringLiteral("KRV$Q%1").arg(++aliasCounter_) : r.alias;
        static const QRegularExpression repeat(QStringLiteral("^KRV\\$R[0-9]+\\$(.*)$"));
        for (const auto& c : q.columns) {
            s.cols.push_back({c.name, {c.type, c.size, c.scale}});
            if (const auto m = repeat.match(c.name); m.hasMatch()) s.cols.back().shown = m.captured(1);
        }
        // Its computed numbers come with their exact keys, read back in their place.
        if (!q.keyedSql.isEmpty()) {
            for (size_t k = 0; k < q.keyed.size(); ++k) {
                if (!q.keyed[k]) continue;
                const QString key = QStringLiteral("KRV$K%1").arg(k + 1);
                s.cols[k].exactKey = key;
                SourceCol hidden{key, {ColumnType::Unknown}};
                hidden.hidden = true;
                s.cols.push_back(hidden);
            }
            q.sql = q.keyedSql;
        }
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
        if (dialect_ && routine->serverTwin) return dialect_->twin(routine->name) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QStringLiteral(") AS ") + quoteId(s.alias);
        if (dialect_) {
            // Called with binds and literals only: its rows are made in this program before the
            // statement and handed to the server as one value, read back by their columns.
            const Emitted rows = hoisted(*routine, f, &scope);
            QStringList defs;
            for (const auto& c : routine->columns)
                defs << quoteId(c.name) + (c.type == ColumnType::Number ? QStringLiteral(" numeric")
                                           : c.type == ColumnType::Date ? QStringLiteral(" timestamp(0)") : QStringLiteral(" text"));
            return QStringLiteral("json_to_recordset((%1)::json) AS %2(%3)").arg(rows.sql, quoteId(s.alias), defs.join(QStringLiteral(", ")));
        }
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

// An analytic function of the expression's own query block (a subquery's are its own).
bool hasAnalytic(const ExprP& e)
{
    if (!e) return false;
    if (e->over) return true;
    for (const auto& a : e->args)
        if (hasAnalytic(a)) return true;
    return false;
}

bool isRownum(const ExprP& e) { return e && e->k == Expr::K::Column && e->parts.size() == 1 && e->parts[0] == QLatin1String("ROWNUM") && !e->quoted; }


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
        if (outer.size() > 1) raiseOra(1468, QStringLiteral("a predicate may reference only one outer-joined table"));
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
        // The server's comma binds looser than a JOIN: the outer joins that follow may name any table before them.
        sql += (sql.isEmpty() ? QString() : dialect_ ? QStringLiteral(" CROSS JOIN ") : QStringLiteral(", ")) + it.sql;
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

namespace {

// An aggregate over an aggregate, outside subqueries.
bool nestedAggregate(const ExprP& e)
{
    if (!e || e->k == Expr::K::Subquery || e->k == Expr::K::Exists) return false;
    if (e->k == Expr::K::Func && !e->over && isAggregate(e->text))
        for (const auto& a : e->args)
            if (hasAggregate(a)) return true;
    for (const auto& a : e->args)
        if (nestedAggregate(a)) return true;
    return false;
}

// The outer level of nested aggregates: each argument of an outer aggregate becomes a column of
// the grouped rows (`inner`); anything else read from the block's rows there is ORA-00937.
ExprP liftedOverGroups(const ExprP& e, std::vector<sql::SelectItem>& inner)
{
    if (!e) return e;
    switch (e->k) {
    case Expr::K::Column:
        raiseOra(937, QStringLiteral("not a single-group group function"));
    case Expr::K::Subquery:
    case Expr::K::Exists:
        return e;
    case Expr::K::Func:
        if (e->over || !isAggregate(e->text)) break;
        if (!nestedAggregate(e)) raiseOra(937, QStringLiteral("not a single-group group function"));
        {
            auto outer = std::make_shared<Expr>(*e);
            for (auto& a : outer->args) {
                if (nestedAggregate(a)) raiseOra(935, QStringLiteral("group function is nested too deeply"));
                const QString name = QStringLiteral("KRV$N%1").arg(inner.size() + 1);
                inner.push_back({a, name, false, QString()});
                auto column = std::make_shared<Expr>(Expr::K::Column);
                column->parts = QStringList{QStringLiteral("KRV$G"), name};
                column->text = name;
                a = column;
            }
            return outer;
        }
    default:
        break;
    }
    if (e->args.empty()) return e;
    auto copy = std::make_shared<Expr>(*e);
    for (auto& a : copy->args) a = liftedOverGroups(a, inner);
    return copy;
}

} // namespace

// Aggregates of aggregates with GROUP BY (`MAX(SUM(x)) ... GROUP BY g`): the block's groups are
// made as a derived table and the outer aggregates run over them, giving one row.
QString Emitter::aggregatesOfGroups(const SelectCore& c, Scope* parent, std::vector<ColumnInfo>& columns, const std::vector<OrderItem>* orderBy,
                                    QString* orderSql, QString* limitSql, CoreParts* parts)
{
    SelectCore groups = c;
    groups.items.clear();
    groups.distinct = false;
    SelectCore outer;
    outer.distinct = c.distinct;
    for (const auto& it : c.items) {
        if (it.expr->k == Expr::K::Star) raiseOra(937, QStringLiteral("not a single-group group function"));
        outer.items.push_back({liftedOverGroups(it.expr, groups.items), it.alias, it.aliasQuoted, it.heading});
    }
    std::vector<OrderItem> order;
    if (orderBy)
        for (const auto& o : *orderBy) {
            // A position or a select item's alias names the outer row's value.
            const bool named = o.expr->k == Expr::K::Number
                               || (o.expr->k == Expr::K::Column && o.expr->parts.size() == 1
                                   && std::any_of(c.items.begin(), c.items.end(), [&](const sql::SelectItem& it) { return namesMatch(it.alias, o.expr->parts[0]); }));
            order.push_back({named ? o.expr : liftedOverGroups(o.expr, groups.items), o.desc, o.nulls});
        }
    auto rows = std::make_shared<Query>();
    rows->cores.push_back(std::move(groups));
    auto from = std::make_shared<TableRef>();
    from->k = TableRef::K::Subquery;
    from->sub = rows;
    from->alias = QStringLiteral("KRV$G");
    outer.from.push_back(from);
    return core(outer, parent, columns, orderBy ? &order : nullptr, orderSql, limitSql, parts);
}

// ROWNUM in WHERE: a bound on the row count becomes LIMIT, and `where` keeps the other conditions.
QString Emitter::rownumLimit(ExprP& where, Scope& scope)
{
    QString limit;
    if (!hasRownum(where)) return limit;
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
        limit = limit.isEmpty() ? l : dialect_ ? dialect_->least(limit, l) : QStringLiteral("MIN(%1, %2)").arg(limit, l);
    }
    where = joinAnd(rest);
    return limit;
}

// The select list's values, `*` spread over the block's sources: each item's text with its name,
// its value, the exact key of a computed number, and its column.
void Emitter::selectList(const SelectCore& c, Scope& scope, std::vector<ColumnInfo>& columns, QStringList& items, QStringList& values,
                         std::vector<QString>& keys)
{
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
                    const QString& shown = col.shown.isEmpty() ? col.name : col.shown;
                    values << quoteId(src.alias) + QLatin1Char('.') + quoteId(col.name);
                    keys.emplace_back();
                    if (!col.exactKey.isEmpty()) {
                        keys.back() = quoteId(src.alias) + QLatin1Char('.') + quoteId(col.exactKey);
                        values.back() = QStringLiteral("ORA_KEY_NUMBER(%1)").arg(keys.back());
                    }
                    items << values.back() + QStringLiteral(" AS ") + quoteId(shown);
                    columns.push_back({shown, col.type.type, col.type.size, col.type.scale, col.type.blankPadded});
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
        values << e.sql;
        const QString key = exactKey(e);
        keys.push_back(key != e.sql ? key : QString());
        columns.push_back({name, e.type.type, e.type.size, e.type.scale, e.type.blankPadded});
    }
}

// A derived table's repeated column names get names of their own, the first keeping its own.
void Emitter::renameRepeatedColumns(std::vector<ColumnInfo>& columns, QStringList& items)
{
    QSet<QString> seen;
    for (size_t i = 0; i < columns.size() && i < size_t(items.size()); ++i) {
        if (seen.contains(columns[i].name)) {
            const QString unique = QStringLiteral("KRV$R%1$%2").arg(i + 1).arg(columns[i].name);
            items[qsizetype(i)].chop(quoteId(columns[i].name).size());
            items[qsizetype(i)] += quoteId(unique);
            columns[i].name = unique;
        }
        seen.insert(columns[i].name);
    }
}

QString Emitter::core(const SelectCore& c, Scope* parent, std::vector<ColumnInfo>& columns, const std::vector<OrderItem>* orderBy,
                      QString* orderSql, QString* limitSql, CoreParts* parts)
{
    if (!c.groupBy.empty() && std::any_of(c.items.begin(), c.items.end(), [](const sql::SelectItem& it) { return nestedAggregate(it.expr); }))
        return aggregatesOfGroups(c, parent, columns, orderBy, orderSql, limitSql, parts);
    const bool renameRepeats = std::exchange(renameRepeats_, false);
    Scope scope;
    scope.parent = parent;
    // ROWNUM belongs to its own query block: a subquery numbers its own rows.
    struct OwnRownum {
        QString& current;
        QString outer;
        explicit OwnRownum(QString& c) : current(c), outer(c) { current.clear(); }
        ~OwnRownum() { current = outer; }
    } ownRownum{rownumSql_};
    // Aggregates never stand in WHERE or GROUP BY (ORA-00934).
    if (hasAggregate(c.where)) raiseOra(934, QStringLiteral("group function is not allowed here"));
    for (const auto& g : c.groupBy)
        if (hasAggregate(g)) raiseOra(934, QStringLiteral("group function is not allowed here"));
    ExprP where = c.where;
    QString from = fromClause(c, scope, where);
    if (queryDepth_ == 1 && !scope.sources.empty() && scope.sources[0].isTable) lockedAlias_ = scope.sources[0].alias;

    bool grouped = !c.groupBy.empty() || c.distinct;
    bool rownumAggregated = false;   // ROWNUM inside an aggregate (MAX(ROWNUM))
    for (const auto& it : c.items) {
        if (hasAggregate(it.expr)) grouped = true;
        if (hasAggregate(it.expr) && hasRownum(it.expr)) rownumAggregated = true;
    }
    if (c.having && hasRownum(c.having)) rownumAggregated = true;
    QString limit = rownumLimit(where, scope);
    // ROWNUM counts rows before grouping and sorting: the rows of the one table, filtered, bounded
    // and numbered, become a derived table under the same alias, and the block works on those.
    // Over a join without grouping, the bound applies after sorting: Oracle does not say which
    // rows come first, and these are rows it may give.
    const bool singleTable = c.from.size() == 1 && c.from[0]->k == TableRef::K::Table && scope.sources.size() == 1;
    const bool sorted = orderBy && !orderBy->empty();
    // Analytic functions see only the rows ROWNUM let through.
    bool analytic = false;
    for (const auto& it : c.items) analytic = analytic || hasAnalytic(it.expr);
    if (orderBy)
        for (const auto& o : *orderBy) analytic = analytic || hasAnalytic(o.expr);
    if ((!limit.isEmpty() && (grouped || analytic || (sorted && singleTable))) || rownumAggregated) {
        if (!singleTable && analytic && !grouped) unsupported(QStringLiteral("ROWNUM beside an analytic function over a join"));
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
    // The unique lookups of the statement's own select list join its FROM (not those of a view,
    // an inline view or a subquery, nor where grouping or row numbers see the rows).
    LookupJoins lookups;
    lookups.scope = &scope;
    bool rownumItems = false;
    for (const auto& it : c.items) rownumItems = rownumItems || hasRownum(it.expr);
    if (lookupJoinsAllowed_ && queryDepth_ == 1 && !parent && !grouped && !c.having && limit.isEmpty() && !rownumAggregated && !rownumItems
        && rownumSql_.isEmpty()) {
        int width = 0;
        for (const auto& r : c.from) width += joinWidth(*r);
        lookups.room = std::min(32, 56 - width);
    }
    struct Sink {
        LookupJoins*& current;
        LookupJoins* outer;
        Sink(LookupJoins*& c, LookupJoins* mine) : current(c), outer(c) { current = mine; }
        ~Sink() { current = outer; }
    };
    QStringList items, values;
    std::vector<QString> keys;
    std::optional<Sink> sink;
    if (lookups.room > 0) sink.emplace(lookups_, &lookups);
    const size_t itemRefs = outerRefs_.size();
    std::optional<SequencesAllowed> itemSequences;
    itemSequences.emplace(sequencesAllowed_, &c == sequenceCore_ && !c.distinct && c.groupBy.empty());
    selectList(c, scope, columns, items, values, keys);
    sink.reset();
    if (renameRepeats) renameRepeatedColumns(columns, items);
    itemSequences.reset();
    const size_t itemRefsEnd = outerRefs_.size();
    for (const auto& j : lookups.joins) from += j.sql;
    // Grouped by GROUP BY or by an aggregate of the select list or HAVING (checked below).
    bool aggregated = !c.groupBy.empty() || (c.having && hasAggregate(c.having));
    for (const auto& it : c.items) aggregated = aggregated || hasAggregate(it.expr);
    // DISTINCT over computed numbers groups by their exact keys: SQLite's DISTINCT compares the
    // doubles. Analytic values are computed after grouping, so they keep DISTINCT.
    bool analyticItems = false;
    for (const auto& it : c.items) analyticItems = analyticItems || hasAnalytic(it.expr);
    const bool anyKey = std::any_of(keys.begin(), keys.end(), [](const QString& k) { return !k.isEmpty(); });
    const bool distinctByKeys = c.distinct && !aggregated && !analyticItems && anyKey;
    // Beside aggregates or analytic values the block's rows are made first, and DISTINCT groups
    // them by the exact keys outside.
    const bool distinctOutside = c.distinct && (aggregated || analyticItems) && anyKey;
    QString s = QStringLiteral("SELECT ");
    if (c.distinct && !distinctByKeys && !distinctOutside) s += QStringLiteral("DISTINCT ");
    const QString head = s;
    s += items.join(QStringLiteral(", "));
    const qsizetype restAt = s.size();
    s += QStringLiteral(" FROM ") + from;
    if (where) s += QStringLiteral(" WHERE ") + expr(where, &scope).sql;
    if (!c.groupBy.empty()) {
        QStringList g;
        for (const auto& e : c.groupBy) g << exactKey(expr(e, &scope));
        s += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    } else if (distinctByKeys) {
        QStringList g;
        for (size_t k = 0; k < keys.size(); ++k) g << (keys[k].isEmpty() ? values[int(k)] : keys[k]);
        s += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }
    const size_t havingRefs = outerRefs_.size();
    if (c.having) s += QStringLiteral(" HAVING ") + expr(c.having, &scope).sql;
    const size_t orderRefs = outerRefs_.size();
    QString ownHead = head;
    qsizetype ownRest = restAt;
    if (distinctOutside) {
        ownHead = QStringLiteral("SELECT ");
        s = distinctOverKeys(s.mid(restAt), columns, values, keys);
        ownRest = s.indexOf(QLatin1String(" FROM (SELECT "));
    }
    if (c.distinct && orderBy && orderSql) refuseUnselectedOrder(*orderBy, c, columns);
    if (orderBy && orderSql && !orderBy->empty()) {
        if (distinctOutside) *orderSql = orderList(orderedByItems(*orderBy, c), nullptr, &columns, &keys);
        else *orderSql = orderList(*orderBy, &scope, &columns, &keys);
    }
    if (parts) *parts = {ownHead, values, s.mid(ownRest), keys};
    const std::vector<OrderItem> noOrder;
    checkGrouping(c, scope, orderBy && orderSql ? *orderBy : noOrder, columns, {itemRefs, itemRefsEnd, havingRefs, orderRefs, outerRefs_.size()});
    // Reads of blocks further out stay for those blocks' own checks.
    outerRefs_.erase(std::remove_if(outerRefs_.begin() + qsizetype(itemRefs), outerRefs_.end(), [&](const auto& r) { return r.first == &scope; }), outerRefs_.end());
    if (limitSql) *limitSql = limit;
    else if (!limit.isEmpty()) s += QStringLiteral(" LIMIT ") + limit;
    return s;
}

// SELECT DISTINCT over rows the block has made (grouped, or with analytic values): the block runs
// as a derived table, its computed numbers beside their exact keys, and its distinct rows are the
// groups of those keys. `values` and `keys` become the outer block's.
QString Emitter::distinctOverKeys(const QString& rest, const std::vector<ColumnInfo>& columns, QStringList& values, std::vector<QString>& keys)
{
    QStringList inner, outer, group;
    const QString d = QStringLiteral("\"KRV$D\".");
    for (qsizetype k = 0; k < values.size(); ++k) {
        const QString value = QStringLiteral("\"KRV$C%1\"").arg(k + 1), key = QStringLiteral("\"KRV$K%1\"").arg(k + 1);
        inner << values[k] + QStringLiteral(" AS ") + value;
        values[k] = d + value;
        outer << values[k] + QStringLiteral(" AS ") + quoteId(columns[size_t(k)].name);
        if (keys[size_t(k)].isEmpty()) {
            group << values[k];
            continue;
        }
        inner << keys[size_t(k)] + QStringLiteral(" AS ") + key;
        keys[size_t(k)] = d + key;
        group << keys[size_t(k)];
    }
    return QStringLiteral("SELECT %1 FROM (SELECT %2%3) AS \"KRV$D\" GROUP BY %4").arg(outer.join(QStringLiteral(", ")), inner.join(QStringLiteral(", ")), rest,
                                                                                     group.join(QStringLiteral(", ")));
}

// ORDER BY of a DISTINCT block names its select items: by position, alias or the item repeated
// (under `*`, any column), else ORA-01791.
void Emitter::refuseUnselectedOrder(const std::vector<OrderItem>& orderBy, const SelectCore& c, const std::vector<ColumnInfo>& columns)
{
    const bool star = std::any_of(c.items.begin(), c.items.end(), [](const sql::SelectItem& it) { return it.expr->k == Expr::K::Star; });
    for (const OrderItem& o : orderBy) {
        const Expr& e = *o.expr;
        if (e.k == Expr::K::Number || (star && e.k == Expr::K::Column)) continue;
        bool named = false;
        if (e.k == Expr::K::Column && e.parts.size() == 1)
            for (const auto& col : columns) named = named || col.name.compare(e.parts[0], e.quoted ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
        for (const auto& it : c.items) named = named || sameExpr(o.expr, it.expr);
        if (!named) raiseOra(1791, QStringLiteral("not a SELECTed expression"));
    }
}

// The same ORDER BY with each repeated item given by its position.
std::vector<OrderItem> Emitter::orderedByItems(const std::vector<OrderItem>& orderBy, const SelectCore& c)
{
    std::vector<OrderItem> out = orderBy;
    const bool star = std::any_of(c.items.begin(), c.items.end(), [](const sql::SelectItem& it) { return it.expr->k == Expr::K::Star; });
    for (OrderItem& o : out) {
        if (o.expr->k == Expr::K::Number || (o.expr->k == Expr::K::Column && o.expr->parts.size() == 1)) continue;
        size_t at = c.items.size();
        for (size_t k = 0; k < c.items.size() && !star; ++k)
            if (sameExpr(o.expr, c.items[k].expr)) at = k;
        if (at == c.items.size()) raiseOra(1791, QStringLiteral("not a SELECTed expression"));
        auto position = std::make_shared<Expr>(Expr::K::Number);
        position->text = QString::number(at + 1);
        o.expr = position;
    }
    return out;
}

// Beside aggregates, a select item, HAVING, ORDER BY and the columns their subqueries read from
// this block may use only the GROUP BY expressions (columns of an outer query block are
// constants here).
void Emitter::checkGrouping(const SelectCore& c, Scope& scope, const std::vector<OrderItem>& orderBy, const std::vector<ColumnInfo>& columns,
                            const std::array<size_t, 5>& refs)
{
    bool aggregated = !c.groupBy.empty() || (c.having && hasAggregate(c.having));
    for (const auto& it : c.items) aggregated = aggregated || hasAggregate(it.expr);
    for (const auto& o : orderBy) aggregated = aggregated || hasAggregate(o.expr);
    if (!aggregated) return;
    if (c.groupBy.empty()) {
        for (const auto& it : c.items)
            if (nestedAggregate(it.expr)) raiseOra(978, QStringLiteral("nested group function without GROUP BY"));
        for (const auto& o : orderBy)
            if (nestedAggregate(o.expr)) raiseOra(978, QStringLiteral("nested group function without GROUP BY"));
    }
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
            return true;   // their reads of this block are checked one by one
        default:
            break;
        }
        for (const auto& a : x->args)
            if (!covered(a)) return false;
        return true;
    };
    auto coveredRefs = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (outerRefs_[i].first == &scope && !covered(ExprP(ExprP(), const_cast<Expr*>(outerRefs_[i].second)))) return false;
        return true;
    };
    auto refuse = [&] {
        if (c.groupBy.empty()) raiseOra(937, QStringLiteral("not a single-group group function"));
        raiseOra(979, QStringLiteral("not a GROUP BY expression"));
    };
    for (const auto& it : c.items)
        if (it.expr->k != Expr::K::Star && !covered(it.expr)) refuse();
    if (c.having && !covered(c.having)) refuse();
    if (!coveredRefs(refs[0], refs[1]) || !coveredRefs(refs[2], refs[3])) refuse();
    // ORDER BY may also name a select item by its alias or position, or repeat it.
    for (const auto& o : orderBy) {
        const Expr& e = *o.expr;
        if (e.k == Expr::K::Number) continue;
        bool item = false;
        if (e.k == Expr::K::Column && e.parts.size() == 1)
            for (const auto& col : columns) item = item || col.name.compare(e.parts[0], e.quoted ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
        for (const auto& it : c.items) item = item || sameExpr(o.expr, it.expr);
        if (!item && !covered(o.expr)) raiseOra(979, QStringLiteral("not a GROUP BY expression"));
    }
    if (!coveredRefs(refs[3], refs[4])) raiseOra(979, QStringLiteral("not a GROUP BY expression"));
}

Emitter::QueryResult Emitter::query(const Query& q, Scope* parent)
{
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth{queryDepth_};
    // Sequence values stand only in the select list of the statement's own query (one block, not sorted).
    SequencesAllowed noSequences(sequencesAllowed_, false);
    struct Core {
        const SelectCore*& current;
        const SelectCore* outer;
        Core(const SelectCore*& c, const SelectCore* mine) : current(c), outer(c) { current = mine; }
        ~Core() { current = outer; }
    } sequenceCore{sequenceCore_, &q == sequenceQuery_ && q.cores.size() == 1 && q.orderBy.empty() ? &q.cores[0] : nullptr};
    QueryResult r;
    if (q.cores.size() == 1) {
        QString order, limit;
        CoreParts p;
        r.sql = core(q.cores[0], parent, r.columns, &q.orderBy, &order, &limit, &p);
        QString tail;
        if (!order.isEmpty()) tail += QStringLiteral(" ORDER BY ") + order;
        if (!limit.isEmpty()) tail += QStringLiteral(" LIMIT ") + limit;
        r.sql += tail;
        if (!dialect_ && r.columns.size() == 1 && r.columns[0].type == ColumnType::Number && p.values.size() == 1) {
            r.computed = !p.keys[0].isEmpty();
            r.keySql = p.head + (r.computed ? p.keys[0] : QStringLiteral("ORA_NUMKEY(%1)").arg(p.values[0])) + p.rest + tail;
        }
        if (std::any_of(p.keys.begin(), p.keys.end(), [](const QString& k) { return !k.isEmpty(); }) && p.values.size() == r.columns.size()) {
            QStringList items;
            for (size_t k = 0; k < r.columns.size(); ++k) items << p.values[int(k)] + QStringLiteral(" AS ") + quoteId(r.columns[k].name);
            for (size_t k = 0; k < p.keys.size(); ++k) {
                r.keyed.push_back(!p.keys[k].isEmpty());
                if (r.keyed.back()) items << QStringLiteral("%1 AS \"KRV$K%2\"").arg(p.keys[k]).arg(k + 1);
            }
            r.keyedSql = p.head + items.join(QStringLiteral(", ")) + p.rest + tail;
        }
        // The server locks the rows read (the embedded engine's sessions hold rows on writing).
        if (dialect_ && q.forUpdate) {
            r.sql += QStringLiteral(" FOR UPDATE");
            // Of its own rows only: the server locks no optional side of an outer join.
            if (!lockedAlias_.isEmpty()) r.sql += QStringLiteral(" OF ") + quoteId(lockedAlias_);
            if (q.forUpdateNoWait) r.sql += QStringLiteral(" NOWAIT");
        }
        return r;
    }
    QStringList parts;
    std::vector<CoreParts> pieces(q.cores.size());
    std::vector<QString> limits(q.cores.size()), texts(q.cores.size());
    std::vector<std::vector<ColumnInfo>> blockColumns(q.cores.size());
    for (size_t i = 0; i < q.cores.size(); ++i) {
        std::vector<ColumnInfo>& cols = blockColumns[i];
        texts[i] = core(q.cores[i], parent, cols, nullptr, nullptr, &limits[i], &pieces[i]);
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
    }
    // A column where a block gives a computed number: each block gives beside it its exact key,
    // so that UNION, INTERSECT and MINUS tell apart numbers whose doubles are the same.
    std::vector<bool> keyed(r.columns.size(), false);
    bool anyKeyed = false;
    for (size_t k = 0; k < r.columns.size() && !dialect_; ++k) {
        bool computed = false, numbers = true;
        for (size_t i = 0; i < q.cores.size(); ++i) {
            const CoreParts& p = pieces[i];
            computed = computed || (k < p.keys.size() && !p.keys[k].isEmpty());
            numbers = numbers && p.keys.size() == r.columns.size()
                      && (blockColumns[i][k].type == ColumnType::Number || p.values[int(k)] == QLatin1String("NULL"));
        }
        keyed[k] = computed && numbers;
        anyKeyed = anyKeyed || keyed[k];
    }
    for (size_t i = 0; i < q.cores.size(); ++i) {
        const CoreParts& p = pieces[i];
        QString s;
        if (anyKeyed) {
            QStringList items;
            for (int k = 0; k < p.values.size(); ++k) items << QStringLiteral("%1 AS \"KRV$C%2\"").arg(p.values[k]).arg(k + 1);
            for (size_t k = 0; k < keyed.size(); ++k)
                if (keyed[k]) items << QStringLiteral("%1 AS \"KRV$K%2\"").arg(p.keys[k].isEmpty() ? QStringLiteral("ORA_NUMKEY(%1)").arg(p.values[int(k)]) : p.keys[k]).arg(k + 1);
            s = p.head + items.join(QStringLiteral(", ")) + p.rest;
        } else {
            s = dialect_ ? typedNulls(texts[i], p, blockColumns[i], r.columns) : texts[i];
        }
        if (!limits[i].isEmpty())
            s = dialect_ ? dialect_->derived(s + QStringLiteral(" LIMIT ") + limits[i]) : QStringLiteral("SELECT * FROM (%1 LIMIT %2)").arg(s, limits[i]);
        if (i > 0) {
            const QString op = q.setOps[i - 1];
            // Oracle runs the set operators left to right; the server's INTERSECT binds first.
            if (dialect_ && i > 1 && op == QLatin1String("INTERSECT")) parts = QStringList{QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')')};
            parts << (op == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : op);
        }
        parts << s;
    }
    const QString compound = parts.join(QLatin1Char(' '));
    r.sql = compound;
    std::vector<QString> outerKeys;
    if (anyKeyed) {
        QStringList names;
        for (size_t k = 0; k < r.columns.size(); ++k) {
            names << QStringLiteral("\"KRV$C%1\" AS %2").arg(k + 1).arg(quoteId(r.columns[k].name));
            outerKeys.push_back(keyed[k] ? QStringLiteral("\"KRV$K%1\"").arg(k + 1) : QString());
        }
        r.sql = QStringLiteral("SELECT %1 FROM (%2) AS \"KRV$U\"").arg(names.join(QStringLiteral(", ")), r.sql);
        for (size_t k = 0; k < keyed.size(); ++k)
            if (keyed[k]) names << QStringLiteral("\"KRV$K%1\"").arg(k + 1);
        r.keyed = keyed;
        r.keyedSql = QStringLiteral("SELECT %1 FROM (%2) AS \"KRV$U\"").arg(names.join(QStringLiteral(", ")), compound);
    }
    if (!dialect_ && r.columns.size() == 1 && r.columns[0].type == ColumnType::Number) {
        r.computed = anyKeyed;
        r.keySql = anyKeyed ? QStringLiteral("SELECT \"KRV$K1\" FROM (%1) AS \"KRV$U\"").arg(compound)
                            : QStringLiteral("SELECT ORA_NUMKEY(\"KRV$U\".%1) FROM (%2) AS \"KRV$U\"").arg(quoteId(r.columns[0].name), r.sql);
    }
    if (!q.orderBy.empty()) {
        const QString order = QStringLiteral(" ORDER BY ") + orderList(q.orderBy, nullptr, &r.columns, &outerKeys);
        r.sql += order;
        if (!r.keyedSql.isEmpty()) r.keyedSql += order;
    }
    return r;
}

// A block's Null selected where another block of the set operation gives the column's type: the
// server would type it as text (two Nulls meeting first make a text column), Oracle takes the
// type the other blocks give.
QString Emitter::typedNulls(const QString& text, const CoreParts& p, const std::vector<ColumnInfo>& own,
                            const std::vector<ColumnInfo>& set) const
{
    if (p.values.size() != qsizetype(own.size()) || own.size() != set.size()) return text;
    QStringList items;
    bool retyped = false;
    for (size_t k = 0; k < own.size(); ++k) {
        QString v = p.values[qsizetype(k)];
        items << v + QStringLiteral(" AS ") + quoteId(own[k].name);
        if (v != QLatin1String("NULL") || own[k].type != ColumnType::Unknown || set[k].type == ColumnType::Unknown) continue;
        ColumnMeta typed;
        typed.type = set[k].type;
        items.back() = QStringLiteral("CAST(NULL AS %1) AS %2").arg(dialect_->columnType(typed), quoteId(own[k].name));
        retyped = true;
    }
    if (!retyped) return text;
    // Only a block written as its head, items and rest is rewritten; any other keeps its text.
    QStringList plain;
    for (size_t k = 0; k < own.size(); ++k) plain << p.values[qsizetype(k)] + QStringLiteral(" AS ") + quoteId(own[k].name);
    if (p.head + plain.join(QStringLiteral(", ")) + p.rest != text) return text;
    return p.head + items.join(QStringLiteral(", ")) + p.rest;
}

// ------------------------------------------------------------------ statements

QString Emitter::defaultValueSql(const ColumnMeta& c, Scope* scope)
{
    // Defaults are stored as Oracle text; they are parsed as a select item of DUAL.
    auto parsed = sql::parseStatement(QStringLiteral("SELECT ") + c.defaultSql + QStringLiteral(" FROM DUAL"));
    return expr(parsed->query->cores[0].items[0].expr, scope, c.type).sql;
}

namespace {
// A bind, Null, number or text written as it is: the value runs no function.
bool plainValue(const Expr& e, const QString& emitted)
{
    switch (e.k) {
    case Expr::K::Null:
        return true;
    case Expr::K::Bind:
        return emitted.startsWith(QLatin1Char('?'));
    case Expr::K::Number:
        return emitted == e.text;   // not the exact reading of a long literal
    case Expr::K::String:
        return emitted.startsWith(QLatin1Char('\'')) || emitted == QLatin1String("NULL");
    case Expr::K::Unary: {
        // A sign on a number or a bind: SQLite's own negation.
        if (e.args.size() != 1 || !e.args[0] || (e.args[0]->k != Expr::K::Number && e.args[0]->k != Expr::K::Bind)) return false;
        if (e.text == QLatin1String("+")) return plainValue(*e.args[0], emitted);
        return emitted.startsWith(QLatin1String("(-")) && emitted.endsWith(QLatin1Char(')')) && plainValue(*e.args[0], emitted.mid(2).chopped(1));
    }
    default:
        return false;
    }
}
} // namespace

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
        if (std::find(metas.begin(), metas.end(), m) != metas.end()) raiseOra(957, QStringLiteral("duplicate column name"));
        metas.push_back(m);
    }
    // The row's values and the engine's defaults may draw sequence values; a subquery may not.
    SequencesAllowed values(sequencesAllowed_, true);
    // Columns the statement leaves out but the engine fills: computed defaults, the session of
    // a temporary table's row.
    QStringList extraCols, extraVals;
    Scope empty;
    for (const auto& c : t.columns) {
        if (c.hidden || c.defaultSql.isEmpty() || cols.contains(c.name, Qt::CaseInsensitive)) continue;
        extraCols << quoteId(c.name);
        extraVals << defaultValueSql(c, &empty);
    }
    if (t.kind == TableMeta::Kind::TemporaryTable && !dialect_) {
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
        // One row of plain values into a table of the main database, nothing filled by the engine.
        bool oneRow = st.values.size() == 1 && extraVals.isEmpty() && t.dbAlias == QLatin1String("main");
        for (const auto& row : st.values) {
            if (row.size() > metas.size()) raiseOra(913, QStringLiteral("too many values"));
            if (row.size() < metas.size()) raiseOra(947, QStringLiteral("not enough values"));
            QStringList vals;
            Scope scope;
            for (size_t i = 0; i < row.size(); ++i) {
                if (hasAggregate(row[i])) raiseOra(934, QStringLiteral("group function is not allowed here"));
                Noting noting(noting_);
                const Emitted v = expr(row[i], &scope, metas[i]->type);
                bool unconverted = false;
                vals << assigned(t, *metas[i], v, &unconverted, row[i]);
                oneRow = oneRow && unconverted && plainValue(*row[i], v.sql);
            }
            vals << extraVals;
            rows << QLatin1Char('(') + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        s += QStringLiteral("VALUES ") + rows.join(QStringLiteral(", "));
        out_.oneRowInsert = oneRow;
        out_.runsNoFunction = oneRow && !s.contains(QLatin1String("ORA_"));
    } else {
        sequenceQuery_ = st.query.get();
        Noting noting(noting_);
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
            const auto& items = st.query->cores.front().items;
            const ExprP source = st.query->cores.size() == 1 && items.size() == q.columns.size() ? items[i].expr : nullptr;
            QString a = assigned(t, *metas[i], v, nullptr, source);
            // The server takes a Null (or a bind) selected without a type as text: it is given the
            // column's type, as Oracle converts it.
            if (dialect_ && a == v.sql && q.columns[i].type == ColumnType::Unknown
                && (metas[i]->type == ColumnType::Date || metas[i]->type == ColumnType::Number || metas[i]->type == ColumnType::Blob))
                a = QStringLiteral("CAST(%1 AS %2)").arg(v.sql, dialect_->columnType(*metas[i]));
            // A bind selected into a number or date column is checked by the value bound, as in VALUES.
            if (source && source->k == Expr::K::Bind && (metas[i]->type == ColumnType::Number || metas[i]->type == ColumnType::Date))
                if (const int b = out_.params.indexOf(source->text); b >= 0 && !source->text.startsWith(QLatin1String("KRV$V_")))
                    out_.bindWrites.emplace_back(b, metas[i]->type);
            convert = convert || a != v.sql;
            converted << a;
        }
        QString rowsSql = q.sql;
        if (convert)
            rowsSql = QStringLiteral("WITH %1(%2) AS (%3) SELECT %4 FROM %1").arg(quoteId(QStringLiteral("KRV$I")), positions.join(QStringLiteral(", ")), q.sql,
                                                                                 converted.join(QStringLiteral(", ")));
        if (extraVals.isEmpty()) s += rowsSql;
        // The engine's own values follow the query's columns, which keep their order.
        else s += QStringLiteral("SELECT *, ") + extraVals.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + rowsSql + QStringLiteral(")")
                  + (dialect_ ? QStringLiteral(" AS \"KRV$R\"") : QString());
    }
    out_.sql = s + triggeredRows(t, QString());
}

void Emitter::update(const SqlStatement& st)
{
    const TableMeta& t = table(st.name, st.dbLink);
    if (t.kind == TableMeta::Kind::View) raiseOra(1732, QStringLiteral("data manipulation operation not legal on this view"));
    out_.writeTables << t.sqliteName;
    Scope scope;
    Source src = tableSource(t, st.alias);
    scope.sources.push_back(src);
    QStringList sets, named;
    for (const auto& a : st.sets) {
        for (const auto& c : a.cols) {
            const ColumnMeta* m = t.column(c);
            if (!m || m->hidden) invalidIdentifier(QStringList{c});
            if (named.contains(m->name)) raiseOra(957, QStringLiteral("duplicate column name"));
            named << m->name;
        }
        if (hasAggregate(a.value)) raiseOra(934, QStringLiteral("group function is not allowed here"));
        SequencesAllowed values(sequencesAllowed_, true);
        if (a.cols.size() == 1) {
            const ColumnMeta* m = t.column(a.cols[0]);
            Noting noting(noting_);
            sets << quoteId(m->name) + QStringLiteral(" = ") + assigned(t, *m, expr(a.value, &scope, m->type), nullptr, a.value);
        } else {
            QStringList cs;
            for (const auto& c : a.cols) cs << quoteId(t.column(c)->name);
            SequencesAllowed inSubquery(sequencesAllowed_, false);
            const QueryResult q = query(*a.value->sub, &scope);
            if (q.columns.size() > a.cols.size()) raiseOra(913, QStringLiteral("too many values"));
            if (q.columns.size() < a.cols.size()) raiseOra(947, QStringLiteral("not enough values"));
            sets << QLatin1Char('(') + cs.join(QStringLiteral(", ")) + QStringLiteral(") = (") + q.sql + QLatin1Char(')');
        }
    }
    QString s = QStringLiteral("UPDATE ") + tableSql(t) + QStringLiteral(" AS ") + quoteId(src.alias) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    QStringList conds;
    if (st.where) {
        if (hasAggregate(st.where)) raiseOra(934, QStringLiteral("group function is not allowed here"));
        conds << (hasRownum(st.where) ? rownumRows(t, src, st.where) : expr(st.where, &scope).sql);
    }
    if (t.kind == TableMeta::Kind::TemporaryTable && !dialect_) conds << quoteId(src.alias) + QLatin1Char('.') + quoteId(sessionColumnName()) + QStringLiteral(" = KRV_SID()");
    if (!conds.isEmpty()) s += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    out_.sql = s + triggeredRows(t, src.alias);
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
        if (hasAggregate(st.where)) raiseOra(934, QStringLiteral("group function is not allowed here"));
        conds << (hasRownum(st.where) ? rownumRows(t, src, st.where) : expr(st.where, &scope).sql);
    }
    if (t.kind == TableMeta::Kind::TemporaryTable && !dialect_) conds << quoteId(src.alias) + QLatin1Char('.') + quoteId(sessionColumnName()) + QStringLiteral(" = KRV_SID()");
    if (!conds.isEmpty()) s += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    out_.sql = s + triggeredRows(t, src.alias);
}

// ROWNUM in the WHERE of an UPDATE or DELETE counts the rows that pass the rest of it: the
// statement changes the rows of a query that numbers them so, by their row ids.
QString Emitter::rownumRows(const TableMeta& t, const Source& src, const ExprP& where)
{
    Query q;
    SelectCore c;
    sql::SelectItem rowid;
    rowid.expr = std::make_shared<Expr>(Expr::K::Column);
    rowid.expr->parts = QStringList{QStringLiteral("ROWID")};
    c.items.push_back(rowid);
    auto from = std::make_shared<TableRef>();
    from->name = t.schema.isEmpty() ? QStringList{t.name} : QStringList{t.schema, t.name};
    from->alias = src.alias;
    c.from.push_back(from);
    c.where = where;
    q.cores.push_back(std::move(c));
    const QueryResult rows = query(q, nullptr);
    const QString own = dialect_ ? dialect_->rowid(quoteId(src.alias)) : quoteId(src.alias) + QStringLiteral(".rowid");
    return QStringLiteral("%1 IN (%2)").arg(own, rows.sql);
}

// On the server a table with row triggers of this program gives back the rows a statement
// changed, for the triggers to run on, and whether each row meets the triggers' conditions: a
// trigger that a row does not concern costs no read of it.
QString Emitter::triggeredRows(const TableMeta& t, const QString& alias)
{
    // A linked database's rows are that database's: the program's triggers are on this one's tables.
    if (!dialect_ || t.dbAlias != QLatin1String("main") || !cat_.registry().hasTriggers()) return QString();
    const auto triggers = cat_.registry().triggersOn(t.sqliteName.toUpper());
    if (triggers.empty()) return QString();
    const QString source = alias.isEmpty() ? dialect_->table(t) : quoteId(alias);
    QString s = QStringLiteral(" RETURNING ") + dialect_->rowid(source);
    for (const RowTrigger* trigger : triggers) {
        const ColumnMeta* c = trigger->whenNewSet.isEmpty() ? nullptr : t.column(trigger->whenNewSet);
        if (!c || out_.triggerWhen.contains(c->name)) continue;
        out_.triggerWhen << c->name;
        s += QStringLiteral(", (%1.%2 IS NOT NULL)").arg(source, quoteId(c->name));
    }
    return s;
}

void Emitter::statement(const SqlStatement& st)
{
    switch (st.k) {
    case SqlStatement::K::Select: {
        out_.kind = Translation::Kind::Query;
        if (lookupJoinsAllowed_) sequenceQuery_ = st.query.get();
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


} // namespace oracle::emitsql
