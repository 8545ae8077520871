// Folding of bind-only conditions. Screens filter with "(:b IS NULL OR col = :b)" and
// "(col = :c OR (:c = 0 AND ...))": SQLite plans such a statement once for every value, so it
// reads the whole table. With the binds known, those terms are true or false, and the query
// SQLite gets keeps only the filters in force, which it can look up by index.
#include "platform/oracle/engine_internal.h"

#include <functional>

namespace oracle {

using sql::Expr;
using sql::ExprP;

namespace {

bool isLiteral(const Expr& e) { return e.k == Expr::K::Number || (e.k == Expr::K::String && !e.text.isEmpty()); }

// A term that reads one bind and, for a comparison, a literal: what foldedValue can decide.
bool isBindPredicate(const Expr& e)
{
    if (e.k == Expr::K::IsNull) return e.args.size() == 1 && e.args[0]->k == Expr::K::Bind;
    if (e.k != Expr::K::Compare || e.args.size() != 2) return false;
    if (e.text != QLatin1String("=") && e.text != QLatin1String("<>") && e.text != QLatin1String("!=")) return false;
    const Expr& a = *e.args[0];
    const Expr& b = *e.args[1];
    return (a.k == Expr::K::Bind && isLiteral(b)) || (b.k == Expr::K::Bind && isLiteral(a));
}

void walkQuery(const sql::Query& q, std::vector<const Expr*>& out);

// Expressions outside a condition: only their subqueries are looked into.
void walkExpr(const ExprP& e, std::vector<const Expr*>& out)
{
    if (!e) return;
    if (e->sub) walkQuery(*e->sub, out);
    for (const auto& a : e->args) walkExpr(a, out);
}

void walkCondition(const ExprP& e, std::vector<const Expr*>& out)
{
    if (!e) return;
    if (e->k == Expr::K::And || e->k == Expr::K::Or || e->k == Expr::K::Not) {
        for (const auto& a : e->args) walkCondition(a, out);
    } else if (isBindPredicate(*e)) {
        out.push_back(e.get());
    } else {
        walkExpr(e, out);
    }
}

void walkTable(const sql::TableRefP& t, std::vector<const Expr*>& out)
{
    if (!t) return;
    if (t->sub) walkQuery(*t->sub, out);
    walkExpr(t->func, out);
    walkTable(t->left, out);
    walkTable(t->right, out);
    walkCondition(t->on, out);
}

void walkQuery(const sql::Query& q, std::vector<const Expr*>& out)
{
    for (const auto& c : q.cores) {
        for (const auto& it : c.items) walkExpr(it.expr, out);
        for (const auto& t : c.from) walkTable(t, out);
        walkCondition(c.where, out);
        walkCondition(c.having, out);
    }
}

// ---- rewriting: nodes are shared where nothing below them changed

enum class Tri { Keep, True, False };

struct Folder {
    const QHash<const Expr*, bool>& values;

    ExprP constant(bool v) const
    {
        auto e = std::make_shared<Expr>(Expr::K::Compare);
        e->text = QStringLiteral("=");
        auto one = std::make_shared<Expr>(Expr::K::Number);
        one->text = QStringLiteral("1");
        auto other = std::make_shared<Expr>(Expr::K::Number);
        other->text = v ? QStringLiteral("1") : QStringLiteral("0");
        e->args = {one, other};
        return e;
    }

    ExprP expr(const ExprP& e) const
    {
        if (!e) return e;
        ExprP copy;
        auto own = [&] {
            if (!copy) copy = std::make_shared<Expr>(*e);
            return copy;
        };
        if (e->sub) {
            auto q = query(e->sub);
            if (q != e->sub) own()->sub = q;
        }
        for (size_t i = 0; i < e->args.size(); ++i) {
            auto a = expr(e->args[i]);
            if (a != e->args[i]) own()->args[i] = a;
        }
        return copy ? copy : e;
    }

    Tri condition(const ExprP& e, ExprP& out) const
    {
        out = e;
        if (!e) return Tri::Keep;
        auto known = values.find(e.get());
        if (known != values.end()) return *known ? Tri::True : Tri::False;
        if (e->k == Expr::K::Not) {
            ExprP a;
            const Tri t = condition(e->args[0], a);
            if (t == Tri::True) return Tri::False;
            if (t == Tri::False) return Tri::True;
            if (a != e->args[0]) {
                out = std::make_shared<Expr>(*e);
                out->args[0] = a;
            }
            return Tri::Keep;
        }
        if (e->k == Expr::K::And || e->k == Expr::K::Or) {
            const bool isAnd = e->k == Expr::K::And;
            // The term that decides the whole (false for AND, true for OR) and the one that drops out.
            const Tri decides = isAnd ? Tri::False : Tri::True;
            std::vector<ExprP> kept;
            bool changed = false;
            for (const auto& a : e->args) {
                ExprP na;
                const Tri t = condition(a, na);
                if (t == decides) return decides;
                if (t != Tri::Keep) {
                    changed = true;
                    continue;
                }
                changed = changed || na != a;
                kept.push_back(na);
            }
            if (kept.empty()) return isAnd ? Tri::True : Tri::False;
            if (!changed) return Tri::Keep;
            if (kept.size() == 1) {
                out = kept.front();
            } else {
                out = std::make_shared<Expr>(*e);
                out->args = kept;
            }
            return Tri::Keep;
        }
        out = expr(e);
        return Tri::Keep;
    }

    // A condition of a clause: a true one goes (when the clause may be left out), a false one
    // becomes 1 = 0.
    ExprP clause(const ExprP& e, bool mayDrop) const
    {
        ExprP out;
        switch (condition(e, out)) {
        case Tri::True: return mayDrop ? nullptr : constant(true);
        case Tri::False: return constant(false);
        case Tri::Keep: break;
        }
        return out;
    }

    sql::TableRefP table(const sql::TableRefP& t) const
    {
        if (!t) return t;
        sql::TableRefP copy;
        auto own = [&] {
            if (!copy) copy = std::make_shared<sql::TableRef>(*t);
            return copy;
        };
        if (t->sub) {
            auto q = query(t->sub);
            if (q != t->sub) own()->sub = q;
        }
        if (t->func) {
            auto f = expr(t->func);
            if (f != t->func) own()->func = f;
        }
        for (auto side : {&sql::TableRef::left, &sql::TableRef::right}) {
            auto n = table(t.get()->*side);
            if (n != t.get()->*side) own().get()->*side = n;
        }
        if (t->on) {
            auto on = clause(t->on, false);
            if (on != t->on) own()->on = on;
        }
        return copy ? copy : t;
    }

    sql::QueryP query(const sql::QueryP& q) const
    {
        auto copy = std::make_shared<sql::Query>(*q);
        bool changed = false;
        for (auto& c : copy->cores) {
            for (auto& it : c.items) {
                auto n = expr(it.expr);
                changed = changed || n != it.expr;
                it.expr = n;
            }
            for (auto& t : c.from) {
                auto n = table(t);
                changed = changed || n != t;
                t = n;
            }
            auto w = clause(c.where, true);
            changed = changed || w != c.where;
            c.where = w;
            // HAVING stays a condition: with no GROUP BY it makes the query an aggregate.
            auto h = clause(c.having, false);
            changed = changed || h != c.having;
            c.having = h;
        }
        return changed ? copy : q;
    }
};

} // namespace

std::vector<const Expr*> foldablePredicates(const sql::Statement& st)
{
    std::vector<const Expr*> out;
    if (st.k == sql::Statement::K::Select && st.query) walkQuery(*st.query, out);
    return out;
}

int foldedValue(const Expr& pred, const QStringList& params, const std::vector<korvel::Variant>& bound)
{
    using korvel::Variant;
    const Expr& bindSide = pred.args[0]->k == Expr::K::Bind ? *pred.args[0] : *pred.args[1];
    const int i = params.indexOf(bindSide.text);
    if (i < 0 || i >= int(bound.size())) return -1;
    const Variant& v = bound[i];
    // As the value is bound: empty text and bytes are Null.
    const bool isNull = v.IsNull() || (v.type() == Variant::Type::String && v.AsString().isEmpty())
                        || (v.type() == Variant::Type::Bytes && v.AsBytes().isEmpty());
    if (pred.k == Expr::K::IsNull) return isNull != pred.negated ? 1 : 0;
    if (isNull) return -1;   // a comparison with Null is neither: SQLite keeps it
    const Expr& lit = pred.args[0]->k == Expr::K::Bind ? *pred.args[1] : *pred.args[0];
    int equal = -1;
    if (lit.k == Expr::K::String) {
        // Text meets text only: other kinds compare by SQLite's storage classes, left to it.
        if (v.type() == Variant::Type::String) equal = v.AsString() == lit.text ? 1 : 0;
    } else {
        bool wholeLiteral = false;
        const qint64 whole = lit.text.toLongLong(&wholeLiteral);
        bool ok = false;
        const double number = lit.text.toDouble(&ok);
        switch (v.type()) {
        case Variant::Type::Integer:
            if (wholeLiteral) equal = v.AsInteger() == whole ? 1 : 0;
            else if (ok) equal = double(v.AsInteger()) == number ? 1 : 0;
            break;
        case Variant::Type::Boolean:
            if (wholeLiteral) equal = qint64(v.AsBoolean() ? 1 : 0) == whole ? 1 : 0;
            break;
        case Variant::Type::Double:
        case Variant::Type::Currency:
            if (ok) equal = v.AsFloat() == number ? 1 : 0;
            break;
        default: break;
        }
    }
    if (equal < 0) return -1;
    return pred.text == QLatin1String("=") ? equal : 1 - equal;
}

std::shared_ptr<sql::Statement> foldStatement(const sql::Statement& st, const QHash<const Expr*, bool>& values)
{
    auto out = std::make_shared<sql::Statement>(st);
    out->query = Folder{values}.query(st.query);
    return out;
}

} // namespace oracle
