// The emitter's checks of what Oracle refuses.
#include "platform/oracle/sql_checks.h"

#include "platform/oracle/errors.h"

#include <QSet>

namespace oracle {

using sql::Expr;
using sql::ExprP;

namespace {

bool hasOuterMark(const ExprP& e)
{
    if (!e) return false;
    if (e->k == Expr::K::Column && e->outerJoin) return true;
    for (const auto& a : e->args)
        if (hasOuterMark(a)) return true;
    return false;
}

} // namespace

// Types that never convert into each other implicitly in a UNION or a comparison: 1 number,
// 2 text, 3 date, 0 when not known.
int typeFamily(ColumnType t)
{
    switch (t) {
    case ColumnType::Number: return 1;
    case ColumnType::Text:
    case ColumnType::Clob: return 2;
    case ColumnType::Date: return 3;
    default: return 0;
    }
}

bool certainType(const ExprP& e)
{
    if (e->k == Expr::K::Column || e->k == Expr::K::Number) return true;
    if (e->k == Expr::K::Func) {
        static const QSet<QString> typed = {QStringLiteral("TO_DATE"), QStringLiteral("TO_NUMBER"), QStringLiteral("SYSDATE"), QStringLiteral("LENGTH"),
                                            QStringLiteral("ADD_MONTHS"), QStringLiteral("LAST_DAY"), QStringLiteral("COUNT")};
        return typed.contains(e->text);
    }
    return false;
}

QString typeName(ColumnType t)
{
    return t == ColumnType::Number ? QStringLiteral("NUMBER") : t == ColumnType::Date ? QStringLiteral("DATE") : QStringLiteral("CHAR");
}


// The same expression written twice (a GROUP BY term and a select item): qualifiers may be left
// out on one side.
bool sameExpr(const ExprP& a, const ExprP& b)
{
    if (!a || !b) return a == b;
    if (a->k != b->k || a->text.compare(b->text, Qt::CaseInsensitive) != 0 || a->args.size() != b->args.size() || a->negated != b->negated
        || a->distinct != b->distinct || a->starArg != b->starArg || a->sub || b->sub || a->over || b->over)
        return false;
    if (a->k == Expr::K::Column) {
        if (a->parts.isEmpty() || b->parts.isEmpty() || a->parts.last().compare(b->parts.last(), Qt::CaseInsensitive) != 0) return false;
        if (a->parts.size() > 1 && b->parts.size() > 1 && a->parts[a->parts.size() - 2].compare(b->parts[b->parts.size() - 2], Qt::CaseInsensitive) != 0)
            return false;
    } else if (a->parts.join(QLatin1Char('.')).compare(b->parts.join(QLatin1Char('.')), Qt::CaseInsensitive) != 0) {
        return false;
    }
    for (size_t i = 0; i < a->args.size(); ++i)
        if (!sameExpr(a->args[i], b->args[i])) return false;
    return true;
}


// (+) may not stand in an operand of OR or IN (ORA-01719).
void refuseOuterMarkUnderOr(const ExprP& e)
{
    if (!e) return;
    if ((e->k == Expr::K::Or || e->k == Expr::K::In) && hasOuterMark(e))
        raiseOra(1719, QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"));
    if (e->k == Expr::K::Subquery || e->k == Expr::K::Exists) return;
    for (const auto& a : e->args) refuseOuterMarkUnderOr(a);
}

} // namespace oracle
