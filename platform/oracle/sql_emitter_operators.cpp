// Operators of SQL expressions for the SQLite emitter and the server's renderings: arithmetic,
// concatenation, comparisons, IN, BETWEEN and LIKE, each as Oracle converts its operands.
#include "platform/oracle/sql_emitter_internal.h"

namespace oracle::emitsql {

namespace {

// SQLite takes at most 127 arguments a call, and its parser few nested calls: a longer
// chain is cut into calls of 100 terms, and those calls again, so 10,000 terms nest twice.
constexpr int kChunk = 100;
QString chunkedCall(QStringList terms, QString signs, const QString& fn)
{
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
}

} // namespace

QString fittedSum(const QString& sql, int precision, int scale)
{
    QLatin1StringView fused;
    if (sql.startsWith(QLatin1String("ORA_ADD("))) fused = QLatin1StringView("ORA_ADD_FIT(");
    else if (sql.startsWith(QLatin1String("ORA_SUB("))) fused = QLatin1StringView("ORA_SUB_FIT(");
    else return {};
    // The call's own parenthesis must close at the text's end (texts and names skipped whole):
    // "ORA_ADD(a, b) * c" is not one call.
    constexpr qsizetype open = 7;
    int depth = 0;
    for (qsizetype i = open; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            for (++i; i < sql.size() && sql[i] != c; ++i) {}
            if (i >= sql.size()) return {};
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            if (i != sql.size() - 1) return {};
            return QString(fused) + sql.mid(open + 1, i - open - 1) + QStringLiteral(", %1, %2)").arg(precision).arg(scale);
        }
    }
    return {};
}

Emitter::Emitted Emitter::binaryValue(const Expr& e, Scope* scope)
{
    if (e.text == QLatin1String("||")) return concatChain(e, scope);
    if (e.args.size() > 2) return termRun(e, scope);
    if (!dialect_ && (e.text == QLatin1String("*") || e.text == QLatin1String("/")))
        if (auto chain = productChain(e, scope)) return *chain;
    Emitted a = expr(e.args[0], scope);
    Emitted b = expr(e.args[1], scope);
    const bool dates = a.type.type == ColumnType::Date || b.type.type == ColumnType::Date;
    if (dates && (e.text == QLatin1String("+") || e.text == QLatin1String("-"))) {
        // Date arithmetic: date +/- days is a date, date - date a number of days (the stored
        // day fractions, as they are).
        if (e.text == QLatin1String("+") && a.type.type == ColumnType::Date && b.type.type == ColumnType::Date)
            raiseOra(975, QStringLiteral("date + date not allowed"));
        TypeInfo t{ColumnType::Number};
        if (e.text == QLatin1String("+") || b.type.type != ColumnType::Date) t = {ColumnType::Date};
        if (dialect_) {
            // n + d is d + n.
            const bool swap = a.type.type != ColumnType::Date;
            return {dialect_->dateArithmetic(swap ? b.sql : a.sql, e.text, swap ? a.sql : b.sql, a.type.type == ColumnType::Date && b.type.type == ColumnType::Date), t};
        }
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, e.text, b.sql), t};
    }
    // NUMBER arithmetic is decimal; text operands convert by NLS or raise ORA-01722.
    const QString fn = e.text == QLatin1String("+") ? QStringLiteral("ORA_ADD") : e.text == QLatin1String("-") ? QStringLiteral("ORA_SUB")
                     : e.text == QLatin1String("*") ? QStringLiteral("ORA_MUL") : QStringLiteral("ORA_DIV");
    return {fnCall(fn, {a.sql, b.sql}, {a.type, b.type}), {ColumnType::Number}};
}

Emitter::Emitted Emitter::concatChain(const Expr& e, Scope* scope)
{
    // a || b || c is one call: the operands of a chain, left to right.
    QStringList parts, nativeParts;
    // SQLite's own || where the text of every operand is certain: a text literal that is not
    // empty makes the result never Null, and the others are each a short text or Null, which
    // IFNULL makes the nothing Oracle adds for it.
    bool native = true, literal = false;
    // The parts' lengths together, while every part is a text of a known length (or Null).
    int size = 0;
    // A bind keeps its own type here (a number bind still compares as a number elsewhere
    // in the statement); only a date bind becomes its text (the Clob hint).
    for (const auto& x : e.args) {
        const Emitted v = expr(x, scope, x->k == Expr::K::Bind ? ColumnType::Clob : ColumnType::Text);
        if (size >= 0 && v.type.type == ColumnType::Text && v.type.size > 0) size += v.type.size;
        else if (x->k != Expr::K::Null && !(x->k == Expr::K::String && x->text.isEmpty())) size = -1;
        parts << textOf(v);
        if (x->k == Expr::K::String && !x->text.isEmpty() && parts.last() == quoteText(x->text)) {
            literal = true;
            nativeParts << parts.last();
        } else {
            native = native && shortText(*x, v, scope);
            nativeParts << QStringLiteral("IFNULL(%1, '')").arg(parts.last());
        }
    }
    const TypeInfo type{ColumnType::Text, sizeConcatenations_ ? std::max(size, 0) : 0};
    if (dialect_) {
        std::vector<Emitted> vals;
        for (const auto& x : e.args) vals.push_back(expr(x, scope, x->k == Expr::K::Bind ? ColumnType::Clob : ColumnType::Text));
        return {concatSql(vals), type};
    }
    if (native && literal && parts.size() <= kChunk)
        return {QLatin1Char('(') + nativeParts.join(QStringLiteral(" || ")) + QLatin1Char(')'), type};
    return {chunkedCall(parts, QString(), QStringLiteral("ORA_CONCAT")), type};
}

Emitter::Emitted Emitter::termRun(const Expr& e, Scope* scope)
{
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
                if (op == QLatin1String("+") && acc.type.type == ColumnType::Date && terms[i].type.type == ColumnType::Date)
                    raiseOra(975, QStringLiteral("date + date not allowed"));
                const TypeInfo t = op == QLatin1String("+") || terms[i].type.type != ColumnType::Date ? TypeInfo{ColumnType::Date} : TypeInfo{ColumnType::Number};
                acc = {dialect_ ? dialect_->dateArithmetic(acc.sql, op, terms[i].sql, acc.type.type == ColumnType::Date && terms[i].type.type == ColumnType::Date)
                                : QStringLiteral("(%1 %2 %3)").arg(acc.sql, op, terms[i].sql), t};
            } else {
                acc = {fnCall(op == QLatin1String("+") ? QStringLiteral("ORA_ADD") : QStringLiteral("ORA_SUB"), {acc.sql, terms[i].sql}, {acc.type, terms[i].type}), {ColumnType::Number}};
            }
        }
        return acc;
    }
    if (dialect_) {
        // The server adds a run of terms exactly in numeric.
        // Its parser nests each operator: a long run is added in parenthesised groups.
        QStringList groups;
        QString sum;
        for (size_t i = 0; i < terms.size(); ++i) {
            if (i % kChunk == 0 && i > 0) {
                groups << QLatin1Char('(') + sum + QLatin1Char(')');
                sum.clear();
            }
            const QString term = fnCall(QStringLiteral("TO_NUMBER"), {terms[i].sql}, {terms[i].type});
            if (i == 0) sum = QStringLiteral("(%1)::numeric").arg(term);
            else if (sum.isEmpty()) sum = (e.parts[int(i - 1)] == QLatin1String("-") ? QStringLiteral("0 - ") : QString()) + term;
            else sum += QLatin1Char(' ') + e.parts[int(i - 1)] + QLatin1Char(' ') + term;
        }
        groups << QLatin1Char('(') + sum + QLatin1Char(')');
        while (groups.size() > 1) {
            QStringList outer;
            for (int i = 0; i < groups.size(); i += kChunk) outer << QLatin1Char('(') + groups.mid(i, kChunk).join(QStringLiteral(" + ")) + QLatin1Char(')');
            groups = outer;
        }
        return {groups.first(), {ColumnType::Number}};
    }
    QStringList parts;
    QString signs;
    for (size_t i = 0; i < terms.size(); ++i) {
        parts << terms[i].sql;
        signs += i == 0 ? QLatin1Char('+') : e.parts[int(i - 1)][0];
    }
    return {chunkedCall(parts, signs, QStringLiteral("ORA_ADD_TERMS")), {ColumnType::Number}};
}

std::optional<Emitter::Emitted> Emitter::productChain(const Expr& e, Scope* scope)
{
    // A long chain of * and / (a tree as deep as it is long, read here without recursion)
    // is one call from the left: SQLite's parser takes few nested calls.
    std::vector<const Expr*> chain;
    const Expr* x = &e;
    while (x->k == Expr::K::Binary && x->args.size() == 2 && (x->text == QLatin1String("*") || x->text == QLatin1String("/"))) {
        chain.push_back(x);
        x = x->args[0].get();
    }
    if (chain.size() > 8) {
        QStringList terms{expr(chain.back()->args[0], scope).sql};
        QString ops = QStringLiteral("*");
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            terms << expr((*it)->args[1], scope).sql;
            ops += (*it)->text;
        }
        // At most 100 terms a call, each call the first term of the next one.
        QString call;
        for (int i = 0; i < terms.size();) {
            const int n = i == 0 ? kChunk : kChunk - 1;
            QStringList part = terms.mid(i, n);
            QString partOps = ops.mid(i, n);
            if (i > 0) {
                part.prepend(call);
                partOps.prepend(QLatin1Char('*'));
            }
            call = QStringLiteral("ORA_MUL_TERMS('%1', %2)").arg(partOps, part.join(QStringLiteral(", ")));
            i += n;
        }
        return Emitted{call, {ColumnType::Number}};
    }
    return std::nullopt;
}

Emitter::Emitted Emitter::comparison(const Expr& e, Scope* scope)
{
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
    // A CHAR column against a CHAR column or a literal compares blank-padded: the literal is
    // padded to the column's width (the column's index still serves), two columns unpadded.
    if (a.type.blankPadded || b.type.blankPadded) {
        const bool aLiteral = e.args[0]->k == Expr::K::String && !e.args[0]->text.isEmpty();
        const bool bLiteral = e.args[1]->k == Expr::K::String && !e.args[1]->text.isEmpty();
        if (a.type.blankPadded && bLiteral) b.sql = paddedLiteral(e.args[1]->text, a.type.size);
        else if (b.type.blankPadded && aLiteral) a.sql = paddedLiteral(e.args[0]->text, b.type.size);
        else if (a.type.blankPadded && b.type.blankPadded && a.type.size != b.type.size) {
            a.sql = fnCall(QStringLiteral("RTRIM"), {a.sql}, {a.type});
            b.sql = fnCall(QStringLiteral("RTRIM"), {b.sql}, {b.type});
        }
    }
    // A number against a date is ORA-00932 where both types are certain (columns, literals,
    // the conversion functions); a bind or a function of one may still be either.
    if (typeFamily(a.type.type) != typeFamily(b.type.type) && (a.type.type == ColumnType::Date || b.type.type == ColumnType::Date)
        && typeFamily(a.type.type) != 0 && typeFamily(b.type.type) != 0 && a.type.type != ColumnType::Text && b.type.type != ColumnType::Text
        && certainType(e.args[0]) && certainType(e.args[1]))
        raiseOra(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(typeName(a.type.type), typeName(b.type.type)));
    // A number against text compares as numbers (the text converted by NLS, never silently).
    if (a.type.type == ColumnType::Number && b.type.type == ColumnType::Text) b.sql = fnCall(QStringLiteral("TO_NUMBER"), {b.sql}, {b.type});
    else if (b.type.type == ColumnType::Number && a.type.type == ColumnType::Text) a.sql = fnCall(QStringLiteral("TO_NUMBER"), {a.sql}, {a.type});
    // A date against text compares as text in the NLS date format.
    else if (a.type.type == ColumnType::Date && b.type.type == ColumnType::Text) a.sql = textOf(a);
    else if (b.type.type == ColumnType::Date && a.type.type == ColumnType::Text) b.sql = textOf(b);
    if (exactComparison(a, b)) {
        const QString exact = QStringLiteral("(ORA_CMP(%1, %2) %3 0)").arg(a.sql, b.sql, e.text);
        // Against a stored column, SQLite's own comparison of the doubles goes first, so that
        // the column's index still narrows the rows: the doubles keep the decimals' order.
        static const QHash<QString, QString> implied = {{QStringLiteral("="), QStringLiteral("=")}, {QStringLiteral("<"), QStringLiteral("<=")},
                                                        {QStringLiteral("<="), QStringLiteral("<=")}, {QStringLiteral(">"), QStringLiteral(">=")},
                                                        {QStringLiteral(">="), QStringLiteral(">=")}};
        if (implied.contains(e.text) && (storedColumn(*e.args[0], a, scope) || storedColumn(*e.args[1], b, scope)))
            return {QStringLiteral("(%1 %2 %3 AND %4)").arg(a.sql, implied.value(e.text), b.sql, exact), {ColumnType::Number}};
        return {exact, {ColumnType::Number}};
    }
    return {QStringLiteral("(%1 %2 %3)").arg(a.sql, e.text, b.sql), {ColumnType::Number}};
}

Emitter::Emitted Emitter::inList(const Expr& e, Scope* scope)
{
    Emitted a = expr(e.args[0], scope);
    QString list;
    if (e.sub) {
        const QueryResult q = query(*e.sub, scope);
        if (q.columns.size() > 1) raiseOra(913, QStringLiteral("too many values"));
        list = q.sql;
        // A computed number on either side: the exact keys are compared.
        if (a.type.type == ColumnType::Number && !q.keySql.isEmpty() && (q.computed || exactKey(a) != a.sql))
            return {QStringLiteral("(%1 %2IN (%3))").arg(QStringLiteral("ORA_NUMKEY(%1)").arg(a.sql), e.negated ? QStringLiteral("NOT ") : QString(), q.keySql),
                    {ColumnType::Number}};
    } else {
        QStringList items;
        std::vector<Emitted> values;
        bool numbers = false;
        for (size_t i = 1; i < e.args.size(); ++i) {
            values.push_back(expr(e.args[i], scope, a.type.type));
            items << values.back().sql;
            numbers = numbers || (values.back().type.type == ColumnType::Number && knownType(e.args[i]));
        }
        if (a.type.blankPadded)
            for (size_t i = 1; i < e.args.size(); ++i)
                if (e.args[i]->k == Expr::K::String && !e.args[i]->text.isEmpty()) items[int(i - 1)] = values[i - 1].sql = paddedLiteral(e.args[i]->text, a.type.size);
        // A text against a list that holds numbers compares as = does with each: as a number
        // where the item is one (ORA-01722 when the text is none).
        if (a.type.type == ColumnType::Text && numbers) {
            QStringList tests;
            for (const Emitted& v : values)
                tests << QStringLiteral("%1 = %2").arg(v.type.type == ColumnType::Number ? fnCall(QStringLiteral("TO_NUMBER"), {a.sql}, {a.type}) : a.sql, v.sql);
            return {QStringLiteral("(%1(%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), tests.join(QStringLiteral(" OR "))), {ColumnType::Number}};
        }
        if (std::any_of(values.begin(), values.end(), [&](const Emitted& v) { return exactComparison(a, v); })) {
            QStringList tests;
            for (const Emitted& v : values) tests << QStringLiteral("ORA_CMP(%1, %2) = 0").arg(a.sql, v.sql);
            return {QStringLiteral("(%1(%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), tests.join(QStringLiteral(" OR "))), {ColumnType::Number}};
        }
        list = items.join(QStringLiteral(", "));
    }
    return {QStringLiteral("(%1 %2IN (%3))").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), list), {ColumnType::Number}};
}

Emitter::Emitted Emitter::betweenValue(const Expr& e, Scope* scope)
{
    Emitted a = expr(e.args[0], scope);
    Emitted lo = expr(e.args[1], scope, a.type.type);
    Emitted hi = expr(e.args[2], scope, a.type.type);
    if (exactComparison(a, lo) || exactComparison(a, hi))
        return {QStringLiteral("(%1(ORA_CMP(%2, %3) >= 0 AND ORA_CMP(%2, %4) <= 0))").arg(e.negated ? QStringLiteral("NOT ") : QString(), a.sql, lo.sql, hi.sql),
                {ColumnType::Number}};
    return {QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql), {ColumnType::Number}};
}

Emitter::Emitted Emitter::likeValue(const Expr& e, Scope* scope)
{
    // LIKE compares text: a number or a date is matched as its NLS text.
    Emitted a = expr(e.args[0], scope);
    if (a.type.type == ColumnType::Number) a.sql = fnCall(QStringLiteral("TO_CHAR"), {a.sql}, {a.type});
    else a.sql = textOf(a);
    Emitted pat = expr(e.args[1], scope, ColumnType::Text);
    QString s = QStringLiteral("(%1 %2LIKE %3").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), pat.sql);
    if (e.args.size() > 2) s += QStringLiteral(" ESCAPE ") + expr(e.args[2], scope, ColumnType::Text).sql;
    else if (dialect_) s += dialect_->likeWithoutEscape();
    return {s + QLatin1Char(')'), {ColumnType::Number}};
}

} // namespace oracle::emitsql
