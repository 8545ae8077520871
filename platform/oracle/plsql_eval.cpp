// The evaluator follows what the statement does, step by step: an operand is the SQLite value the
// statement would hold (an integer, a double carrying its full decimal when it has more than 15
// digits, a text, Null), each operator gives the value the engine's function for it gives, and the
// result is read as a statement's column is. Where the statement would convert a value by a
// bind's type (a number met as text) or raise an error, the evaluator gives up and the statement
// runs, so its answer and its error are the ones the block gets.
#include "platform/oracle/plsql_eval.h"

#include "platform/oracle/functions/format_internal.h"
#include "platform/oracle/sql_parser.h"

#include <QHash>
#include <algorithm>
#include <QSet>
#include <cmath>
#include <cstring>
#include <forward_list>
#include <limits>
#include <optional>

using korvel::Variant;

namespace oracle::plsql {

using detail::Decimal;

// The compiled tree is held by FastExpr, a type the header names: its node types have a name of
// their own rather than the file's anonymous one.
namespace tree {

enum class Op { Null, Int, Real, Text, Bind, Neg, Add, Sub, Mul, Div, Terms, Concat, Mod, Nvl, Substr, ToNumber, Cmp, And, Or, Not, IsNull, IsNotNull };
enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge };

struct Node {
    Op op = Op::Null;
    qint64 i = 0;
    double d = 0;
    QString text;             // Text literal, Bind name
    QString key;              // Bind: a block variable's name
    Cmp cmp = Cmp::Eq;
    QString signs;            // Terms: the sign of each term
    std::vector<Node> args;
};

} // namespace tree

using tree::Cmp;
using tree::Node;
using tree::Op;

namespace {

// Thrown when the statement must answer.
struct GiveUp {};

} // namespace

struct FastExpr {
    Node root;
    bool condition = false;   // CASE WHEN <c> THEN 1 ELSE 0 END
};

namespace {

using sql::Expr;

// Significant digits of a literal's mantissa.
int literalDigits(const QString& text)
{
    int digits = 0;
    bool seen = false;
    for (QChar c : text) {
        if (!c.isDigit()) continue;
        if (c != QLatin1Char('0')) seen = true;
        if (seen) ++digits;
    }
    return digits;
}

class Compiler {
public:
    // Binds compared with a text: the statement binds them as text wherever they appear.
    QHash<QString, int> uses;
    QSet<QString> textHinted;

    Node compile(const Expr& e)
    {
        Node n;
        switch (e.k) {
        case Expr::K::Number: {
            if (e.text.contains(QLatin1Char('E'), Qt::CaseInsensitive)) throw GiveUp{};
            bool ok = false;
            if (!e.text.contains(QLatin1Char('.'))) {
                if (literalDigits(e.text) > 18) throw GiveUp{};
                n.op = Op::Int;
                n.i = e.text.toLongLong(&ok);
            } else {
                if (literalDigits(e.text) > 15) throw GiveUp{};
                n.op = Op::Real;
                n.d = e.text.toDouble(&ok);
            }
            if (!ok) throw GiveUp{};
            return n;
        }
        case Expr::K::String:
            n.op = e.text.isEmpty() ? Op::Null : Op::Text;
            n.text = e.text;
            return n;
        case Expr::K::Null:
            return n;
        case Expr::K::Bind:
            // DUAL's column DUMMY wins over a variable of that name.
            if (e.text == QLatin1String("KRV$V_DUMMY")) throw GiveUp{};
            n.op = Op::Bind;
            n.text = e.text;
            if (e.text.startsWith(QLatin1String("KRV$V_"))) n.key = e.text.mid(6);
            ++uses[e.text];
            return n;
        case Expr::K::Unary:
            if (e.args.size() != 1) throw GiveUp{};
            if (e.text == QLatin1String("+")) return compile(*e.args[0]);
            if (e.text != QLatin1String("-")) throw GiveUp{};
            n.op = Op::Neg;
            n.args.push_back(compile(*e.args[0]));
            return n;
        case Expr::K::Binary: {
            if (e.text == QLatin1String("||")) {
                n.op = Op::Concat;
            } else if (e.args.size() > 2) {
                if (int(e.parts.size()) != int(e.args.size()) - 1) throw GiveUp{};
                n.op = Op::Terms;
                n.signs = QStringLiteral("+");
                for (const QString& p : e.parts) {
                    if (p != QLatin1String("+") && p != QLatin1String("-")) throw GiveUp{};
                    n.signs += p;
                }
            } else if (e.args.size() == 2) {
                if (e.text == QLatin1String("+")) n.op = Op::Add;
                else if (e.text == QLatin1String("-")) n.op = Op::Sub;
                else if (e.text == QLatin1String("*")) n.op = Op::Mul;
                else if (e.text == QLatin1String("/")) n.op = Op::Div;
                else throw GiveUp{};
            } else {
                throw GiveUp{};
            }
            for (const auto& a : e.args) n.args.push_back(compile(*a));
            return n;
        }
        case Expr::K::Func: {
            if (!e.hasParens || e.over || e.distinct || e.starArg || !e.dbLink.isEmpty()) throw GiveUp{};
            const size_t argc = e.args.size();
            if (e.text == QLatin1String("MOD") && argc == 2) n.op = Op::Mod;
            else if (e.text == QLatin1String("NVL") && argc == 2) n.op = Op::Nvl;
            else if (e.text == QLatin1String("SUBSTR") && (argc == 2 || argc == 3)) n.op = Op::Substr;
            // With a format model the text is read by the model: the statement does it.
            else if (e.text == QLatin1String("TO_NUMBER") && argc == 1) n.op = Op::ToNumber;
            else throw GiveUp{};
            for (const auto& a : e.args) n.args.push_back(compile(*a));
            return n;
        }
        case Expr::K::Compare: {
            if (e.args.size() != 2) throw GiveUp{};
            static const QHash<QString, Cmp> ops = {
                {QStringLiteral("="), Cmp::Eq}, {QStringLiteral("<>"), Cmp::Ne}, {QStringLiteral("!="), Cmp::Ne}, {QStringLiteral("^="), Cmp::Ne},
                {QStringLiteral("<"), Cmp::Lt}, {QStringLiteral(">"), Cmp::Gt}, {QStringLiteral("<="), Cmp::Le}, {QStringLiteral(">="), Cmp::Ge}};
            auto it = ops.find(e.text);
            if (it == ops.end()) throw GiveUp{};
            const Expr& l = *e.args[0];
            const Expr& r = *e.args[1];
            // Two text literals compare blank-padded; the statement knows that rule.
            if (l.k == Expr::K::String && r.k == Expr::K::String) throw GiveUp{};
            auto isText = [](const Expr& x) { return (x.k == Expr::K::String && !x.text.isEmpty()) || (x.k == Expr::K::Binary && x.text == QLatin1String("||")); };
            if (l.k == Expr::K::Bind && isText(r)) textHinted.insert(l.text);
            if (r.k == Expr::K::Bind && isText(l)) textHinted.insert(r.text);
            n.op = Op::Cmp;
            n.cmp = *it;
            n.args.push_back(compile(l));
            n.args.push_back(compile(r));
            return n;
        }
        case Expr::K::And:
        case Expr::K::Or:
            n.op = e.k == Expr::K::And ? Op::And : Op::Or;
            for (const auto& a : e.args) n.args.push_back(compile(*a));
            if (n.args.empty()) throw GiveUp{};
            return n;
        case Expr::K::Not:
            if (e.args.size() != 1) throw GiveUp{};
            n.op = Op::Not;
            n.args.push_back(compile(*e.args[0]));
            return n;
        case Expr::K::IsNull:
            if (e.args.size() != 1) throw GiveUp{};
            n.op = e.negated ? Op::IsNotNull : Op::IsNull;
            n.args.push_back(compile(*e.args[0]));
            return n;
        default:
            throw GiveUp{};
        }
    }
};

std::unique_ptr<FastExpr> compileText(const QString& sqlText)
{
    // Only the texts the interpreter writes: SELECT <expr> FROM DUAL.
    if (!sqlText.startsWith(QLatin1String("SELECT ")) || !sqlText.endsWith(QLatin1String(" FROM DUAL"))) return nullptr;
    std::shared_ptr<sql::Statement> st;
    try {
        st = sql::parseStatement(sqlText);
    } catch (...) {
        return nullptr;
    }
    if (!st || st->k != sql::Statement::K::Select || !st->query) return nullptr;
    const sql::Query& q = *st->query;
    if (q.cores.size() != 1 || !q.orderBy.empty() || q.forUpdate) return nullptr;
    const sql::SelectCore& c = q.cores[0];
    if (c.distinct || c.items.size() != 1 || c.where || !c.groupBy.empty() || c.having || c.connectBy || c.from.size() != 1) return nullptr;
    const sql::TableRef& t = *c.from[0];
    if (t.k != sql::TableRef::K::Table || t.name != QStringList{QStringLiteral("DUAL")} || !t.dbLink.isEmpty() || !t.alias.isEmpty()) return nullptr;
    if (!c.items[0].expr) return nullptr;
    auto f = std::make_unique<FastExpr>();
    try {
        Compiler comp;
        const Expr& e = *c.items[0].expr;
        // A condition: CASE WHEN <c> THEN 1 ELSE 0 END, the truth of <c> as SQLite's CASE takes it.
        if (e.k == Expr::K::Case && e.args.size() == 4 && !e.args[0] && e.args[2] && e.args[3] && e.args[2]->k == Expr::K::Number
            && e.args[2]->text == QLatin1String("1") && e.args[3]->k == Expr::K::Number && e.args[3]->text == QLatin1String("0")) {
            Node test;
            test.op = Op::And;   // AND of one operand: its truth, Null as false below
            test.args.push_back(comp.compile(*e.args[1]));
            f->root = std::move(test);
            f->condition = true;
        } else {
            f->root = comp.compile(e);
        }
        for (const QString& b : comp.textHinted)
            if (comp.uses.value(b) > 1) return nullptr;
    } catch (const GiveUp&) {
        return nullptr;
    }
    return f;
}

// ---- values as the statement holds them

// Plain data, cheap to pass around: a text and a double's full digits are kept elsewhere for as
// long as the evaluation runs.
struct Val {
    enum class K { Null, Int, Real, Text } k = K::Null;
    qint64 i = 0;
    double d = 0;
    const QString* s = nullptr;
    const Decimal* exact = nullptr;   // a double's full digits (more than 15), as a function's result carries them
};

// What the values of one evaluation point to; small to set up, as most evaluations keep nothing.
class Store {
public:
    const QString* text(QString t) { return &texts_.emplace_front(std::move(t)); }
    const Decimal* decimal(const Decimal& d) { return &decimals_.emplace_front(d); }

private:
    std::forward_list<QString> texts_;
    std::forward_list<Decimal> decimals_;
};

struct Context {
    BindReader read;
    void* context;
    const NlsSettings& nls;
    Store* store;
};

Val nullVal() { return Val{}; }
Val intVal(qint64 v) { Val r; r.k = Val::K::Int; r.i = v; return r; }
Val realVal(double v) { Val r; r.k = Val::K::Real; r.d = v; return r; }

Val ofVariant(const Variant& v, const Context& cx)
{
    switch (v.type()) {
    case Variant::Type::Null: return nullVal();
    case Variant::Type::Integer: return intVal(v.AsInteger());
    case Variant::Type::Double: return realVal(v.AsFloat());
    case Variant::Type::String: {
        // An empty text is bound as Null.
        if (v.AsString().isEmpty()) return nullVal();
        Val r;
        r.k = Val::K::Text;
        r.s = cx.store->text(v.AsString());
        return r;
    }
    default:
        // Dates, booleans and the rest take the statement's conversions.
        throw GiveUp{};
    }
}

Variant toVariant(const Val& v)
{
    switch (v.k) {
    case Val::K::Null: return Variant();
    case Val::K::Int: return Variant(v.i);
    case Val::K::Real: return Variant(v.d);
    case Val::K::Text: return v.s->isEmpty() ? Variant() : Variant(*v.s);
    }
    return Variant();
}

// The decimal an arithmetic function reads (text would be converted by NLS: the statement does it).
Decimal decimalOf(const Val& v)
{
    switch (v.k) {
    case Val::K::Int: return Decimal::fromInteger(v.i);
    case Val::K::Real: return v.exact ? *v.exact : detail::decimalOfDouble(v.d);
    default: throw GiveUp{};
    }
}

// The value a decimal function's result is: an integer when whole (of up to 18 digits), else the
// double, with its full digits when it has more than 15.
Val resultOf(const Decimal& d, const Context& cx)
{
    if (d.isZero()) return intVal(0);
    if (d.point > 125) throw GiveUp{};   // ORA-01426, raised by the statement
    if (d.point >= int(d.digits.size())) {
        // Whole numbers of 19 digits come back as integers from some paths and doubles from others.
        if (d.point > 18) throw GiveUp{};
        const qint64 v = qint64(std::stoll(d.integerDigits()));
        return intVal(d.negative ? -v : v);
    }
    Val r = realVal(d.toDouble());
    if (d.digits.size() > 15) r.exact = cx.store->decimal(d);
    return r;
}

using i128 = __int128;

i128 pow10(int n)
{
    i128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// An operand as the arithmetic functions take it on their exact path: an integer of up to 2^62,
// or a double that is the nearest one of a decimal of up to 15 digits.
bool scaled(const Val& v, qint64& coef, int& scale)
{
    if (v.k == Val::K::Int) {
        if (v.i > (qint64(1) << 62) || v.i < -(qint64(1) << 62)) return false;
        coef = v.i;
        scale = 0;
        return true;
    }
    return v.k == Val::K::Real && !v.exact && detail::scaledInteger(v.d, coef, scale);
}

constexpr qint64 kMaxExactCoef = 999999999999999;
// Powers of ten up to 1e22 are exact doubles.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// coef / 10^scale as that path gives it: an integer when whole, a double of up to 15 digits, or
// the full decimal.
Val resultScaled(i128 coef, int scale, const Context& cx)
{
    constexpr i128 kMax64 = std::numeric_limits<qint64>::max();
    if (coef <= kMax64 && coef >= -kMax64) {
        // The common size, without 128-bit divisions.
        qint64 c = qint64(coef);
        while (scale > 0 && c % 10 == 0) {
            c /= 10;
            --scale;
        }
        coef = c;
    }
    while (scale > 0 && coef % 10 == 0) {
        coef /= 10;
        --scale;
    }
    const i128 mag = coef < 0 ? -coef : coef;
    if (scale == 0 && mag <= i128(std::numeric_limits<qint64>::max())) return intVal(qint64(coef));
    if (mag <= kMaxExactCoef && scale <= 22) return realVal(double(qint64(coef)) / kPow10[scale]);
    std::string digits;
    for (i128 m = mag; m > 0; m /= 10) digits.push_back(char('0' + int(m % 10)));
    std::reverse(digits.begin(), digits.end());
    Decimal d;
    d.negative = coef < 0;
    d.point = int(digits.size()) - scale;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    d.digits = digits;
    // Oracle's precision, as the general path rounds it.
    return resultOf(detail::multiply(d, Decimal::fromInteger(1)), cx);
}

// The same for a coefficient of 64 bits (an exact quotient's), without 128-bit arithmetic when
// it ends as an integer or a double of up to 15 digits.
Val resultScaled64(qint64 coef, int scale, const Context& cx)
{
    while (scale > 0 && coef % 10 == 0) {
        coef /= 10;
        --scale;
    }
    if (scale == 0 && coef != std::numeric_limits<qint64>::min()) return intVal(coef);
    if (coef <= kMaxExactCoef && coef >= -kMaxExactCoef && scale <= 22) return realVal(double(coef) / kPow10[scale]);
    return resultScaled(coef, scale, cx);
}

bool isNumber(const Val& v) { return v.k == Val::K::Int || v.k == Val::K::Real; }

// SQLite's comparison of two values of one class; Null for a Null operand.
std::optional<int> compareVals(const Val& a, const Val& b)
{
    if (a.k == Val::K::Null || b.k == Val::K::Null) return std::nullopt;
    if (a.k == Val::K::Text && b.k == Val::K::Text) {
        const QByteArray x = a.s->toUtf8(), y = b.s->toUtf8();
        const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        if (c != 0) return c < 0 ? -1 : 1;
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    if (!isNumber(a) || !isNumber(b)) throw GiveUp{};   // a number met by text converts by the bind's type
    // A value of more digits than its double compares as its decimal (1/3*3 is not 1).
    if (a.exact || b.exact) {
        const int c = compare(decimalOf(a), decimalOf(b));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.k == Val::K::Int && b.k == Val::K::Int) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    if (a.k == Val::K::Real && b.k == Val::K::Real) {
        if (std::isnan(a.d) || std::isnan(b.d)) throw GiveUp{};
        return a.d < b.d ? -1 : a.d > b.d ? 1 : 0;
    }
    // An integer against a double, exactly.
    const bool intFirst = a.k == Val::K::Int;
    const qint64 i = intFirst ? a.i : b.i;
    const double r = intFirst ? b.d : a.d;
    if (std::isnan(r)) throw GiveUp{};
    int c;
    if (r >= 9223372036854775808.0) c = -1;
    else if (r < -9223372036854775808.0) c = 1;
    else {
        const double t = std::trunc(r);
        const qint64 ti = qint64(t);
        if (i != ti) c = i < ti ? -1 : 1;
        else c = r > t ? -1 : r < t ? 1 : 0;
    }
    return intFirst ? c : -c;
}

// Truth as SQLite takes it in AND, OR, NOT and CASE WHEN: Null stays unknown, a number is true
// when it is not zero.
std::optional<bool> truthOf(const Val& v)
{
    switch (v.k) {
    case Val::K::Null: return std::nullopt;
    case Val::K::Int: return v.i != 0;
    case Val::K::Real: return v.d != 0;
    default: throw GiveUp{};
    }
}

// Kept apart from the operators a block's loop evaluates row by row, which stay together here.
[[gnu::noinline]] Val evalOther(const Node& n, const Context& cx);
[[gnu::noinline]] Val decimalArithmetic(Op op, const Val& a, const Val& b, const Context& cx);

Val eval(const Node& n, const Context& cx)
{
    switch (n.op) {
    case Op::Null: return nullVal();
    case Op::Int: return intVal(n.i);
    case Op::Real: return realVal(n.d);
    case Op::Text: {
        Val r;
        r.k = Val::K::Text;
        r.s = &n.text;
        return r;
    }
    case Op::Bind: return ofVariant(cx.read(cx.context, n.text, n.key), cx);
    case Op::Neg: {
        const Val a = eval(n.args[0], cx);
        if (a.k == Val::K::Null) return a;
        // SQLite's own negation: an integer stays one, a double loses the digits it carried.
        if (a.k == Val::K::Int && a.i != std::numeric_limits<qint64>::min()) return intVal(-a.i);
        if (a.k == Val::K::Real) return realVal(-a.d);
        throw GiveUp{};
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: {
        const Val a = eval(n.args[0], cx), b = eval(n.args[1], cx);
        if (a.k == Val::K::Null || b.k == Val::K::Null) return nullVal();
        if (n.op == Op::Div && a.k == Val::K::Int && b.k == Val::K::Int) {
            if (b.i == 0) throw GiveUp{};   // ORA-01476, raised by the statement
            if (b.i != -1 && a.i % b.i == 0) return intVal(a.i / b.i);
        }
        {
            qint64 ca, cb;
            int sa, sb;
            if (scaled(a, ca, sa) && scaled(b, cb, sb)) {
                if (n.op == Op::Div) {
                    qint64 q;
                    int k;
                    if (detail::exactQuotient(ca, sa, cb, sb, q, k)) return resultScaled64(q, k, cx);
                } else if (n.op == Op::Mul) {
                    return resultScaled(i128(ca) * cb, sa + sb, cx);
                } else {
                    const int k = std::max(sa, sb);
                    const i128 x = i128(ca) * pow10(k - sa), y = i128(cb) * pow10(k - sb);
                    return resultScaled(n.op == Op::Add ? x + y : x - y, k, cx);
                }
            }
        }
        return decimalArithmetic(n.op, a, b, cx);
    }
    case Op::Mod: {
        const Val a = eval(n.args[0], cx), b = eval(n.args[1], cx);
        if (a.k == Val::K::Null || b.k == Val::K::Null) return nullVal();
        if (a.k != Val::K::Int || b.k != Val::K::Int) throw GiveUp{};
        return intVal(b.i == 0 ? a.i : b.i == -1 ? 0 : a.i % b.i);
    }
    default:
        return evalOther(n, cx);
    }
}

// The general decimal arithmetic, where the operands are no short scaled integers.
Val decimalArithmetic(Op op, const Val& a, const Val& b, const Context& cx)
{
    const Decimal x = decimalOf(a), y = decimalOf(b);
    switch (op) {
    case Op::Add: return resultOf(detail::add(x, y), cx);
    case Op::Sub: return resultOf(detail::subtract(x, y), cx);
    case Op::Mul: return resultOf(detail::multiply(x, y), cx);
    default:
        if (y.isZero()) throw GiveUp{};
        return resultOf(detail::divide(x, y), cx);
    }
}

// A position or length of SUBSTR: the number truncated. A text (read by NLS) or a value beyond
// what the server's integer holds is the statement's to answer.
qint64 positionOf(const Val& v)
{
    if (v.k == Val::K::Int) {
        if (v.i > std::numeric_limits<int>::max() || v.i < -std::numeric_limits<int>::max()) throw GiveUp{};
        return v.i;
    }
    if (v.k != Val::K::Real || v.exact || !std::isfinite(v.d) || std::fabs(v.d) > 2.0e9) throw GiveUp{};
    return qint64(std::trunc(v.d));
}

// SUBSTR as the engine's function gives it: start 0 is 1, a negative start counts from the end,
// a start outside the text or a length below 1 is Null.
Val substrOf(const Node& n, const Context& cx)
{
    const Val a = eval(n.args[0], cx), b = eval(n.args[1], cx);
    const Val c = n.args.size() > 2 ? eval(n.args[2], cx) : intVal(0);
    if (a.k == Val::K::Null || b.k == Val::K::Null || c.k == Val::K::Null) return nullVal();
    QString owned;
    const QString* text = a.s;
    if (a.k == Val::K::Int) text = &(owned = QString::number(a.i));
    else if (a.k == Val::K::Real) text = &(owned = detail::numberText(decimalOf(a), cx.nls));
    const qint64 size = text->size();
    qint64 start = positionOf(b);
    if (start == 0) start = 1;
    else if (start < 0) start = size + start + 1;
    if (start < 1 || start > size) {
        positionOf(c);
        return nullVal();
    }
    qint64 len = size - start + 1;
    if (n.args.size() > 2) {
        len = std::min(len, positionOf(c));
        if (len < 1) return nullVal();
    }
    Val r;
    r.k = Val::K::Text;
    r.s = cx.store->text(text->mid(start - 1, len));
    return r;
}

Val evalOther(const Node& n, const Context& cx)
{
    switch (n.op) {
    case Op::Terms: {
        std::vector<Val> terms;
        terms.reserve(n.args.size());
        bool null = false;
        for (const Node& a : n.args) {
            terms.push_back(eval(a, cx));
            null = null || terms.back().k == Val::K::Null;
        }
        if (null) return nullVal();
        Decimal total;
        for (size_t i = 0; i < terms.size(); ++i) {
            const Decimal d = decimalOf(terms[i]);
            total = n.signs[int(i)] == QLatin1Char('-') ? detail::subtract(total, d) : detail::add(total, d);
        }
        return resultOf(total, cx);
    }
    case Op::Concat: {
        QString out;
        for (const Node& a : n.args) {
            const Val v = eval(a, cx);
            switch (v.k) {
            case Val::K::Null: break;
            case Val::K::Int: out += QString::number(v.i); break;
            case Val::K::Real: out += detail::numberText(decimalOf(v), cx.nls); break;
            case Val::K::Text: out += *v.s; break;
            }
            if (out.size() > (1 << 20)) throw GiveUp{};   // the statement bounds long texts
        }
        if (out.isEmpty()) return nullVal();
        Val r;
        r.k = Val::K::Text;
        r.s = cx.store->text(std::move(out));
        return r;
    }
    case Op::Nvl: {
        const Val a = eval(n.args[0], cx), b = eval(n.args[1], cx);
        // Of two classes, one of them takes the other's type by the statement's conversions.
        if (a.k != Val::K::Null && b.k != Val::K::Null && isNumber(a) != isNumber(b)) throw GiveUp{};
        const Val& r = a.k == Val::K::Null ? b : a;
        if (r.exact) throw GiveUp{};
        return r;
    }
    case Op::Substr: return substrOf(n, cx);
    case Op::ToNumber: {
        const Val a = eval(n.args[0], cx);
        if (a.exact) throw GiveUp{};
        if (a.k != Val::K::Text) return a;
        // Read exactly, with every digit it has; a text that is no number is the statement's
        // ORA-01722 (raised here as the engine's own and answered by the statement).
        return resultOf(detail::implicitDecimal(*a.s, cx.nls), cx);
    }
    case Op::Cmp: {
        const Val a = eval(n.args[0], cx), b = eval(n.args[1], cx);
        const std::optional<int> c = compareVals(a, b);
        if (!c) return nullVal();
        switch (n.cmp) {
        case Cmp::Eq: return intVal(*c == 0);
        case Cmp::Ne: return intVal(*c != 0);
        case Cmp::Lt: return intVal(*c < 0);
        case Cmp::Gt: return intVal(*c > 0);
        case Cmp::Le: return intVal(*c <= 0);
        case Cmp::Ge: return intVal(*c >= 0);
        }
        return nullVal();
    }
    case Op::And:
    case Op::Or: {
        // Every operand is evaluated: one the statement would have to answer gives the whole up.
        bool unknown = false, decided = false;
        for (const Node& a : n.args) {
            const std::optional<bool> t = truthOf(eval(a, cx));
            if (!t) unknown = true;
            else if (*t == (n.op == Op::Or)) decided = true;
        }
        if (decided) return intVal(n.op == Op::Or ? 1 : 0);
        if (unknown) return nullVal();
        return intVal(n.op == Op::And ? 1 : 0);
    }
    case Op::Not: {
        const std::optional<bool> t = truthOf(eval(n.args[0], cx));
        return t ? intVal(*t ? 0 : 1) : nullVal();
    }
    case Op::IsNull:
    case Op::IsNotNull: {
        const Val a = eval(n.args[0], cx);
        const bool null = a.k == Val::K::Null || (a.k == Val::K::Text && a.s->isEmpty());
        return intVal((n.op == Op::IsNull) == null);
    }
    default:
        break;
    }
    throw GiveUp{};
}

} // namespace

std::shared_ptr<const FastExpr> fastExpression(const QString& sql)
{
    thread_local QHash<QString, std::shared_ptr<const FastExpr>> cache;
    auto it = cache.constFind(sql);
    if (it != cache.constEnd()) return *it;
    if (cache.size() > 4000) cache.clear();
    std::shared_ptr<const FastExpr> f = compileText(sql);
    cache.insert(sql, f);
    return f;
}

namespace {
// The expression's value as the statement holds it; false when the statement must run instead,
// or when `numberOnly` and it is a text or a number of more than 15 digits.
bool evaluated(const FastExpr& e, BindReader read, void* context, const NlsSettings& nls, bool numberOnly, Variant& out)
{
    Store store;
    const Context cx{read, context, nls, &store};
    try {
        Val v = eval(e.root, cx);
        if (e.condition) {
            // CASE WHEN <c> THEN 1 ELSE 0 END: unknown is not true.
            const std::optional<bool> t = truthOf(v);
            v = intVal(t && *t ? 1 : 0);
        }
        if (numberOnly && (v.k == Val::K::Text || v.exact)) return false;
        out = toVariant(v);
        return true;
    } catch (const GiveUp&) {
        return false;
    } catch (const OracleError&) {
        // The statement raises it, with its own text.
        return false;
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

bool evaluate(const FastExpr& e, BindReader read, void* context, const NlsSettings& nls, Variant& out)
{
    return evaluated(e, read, context, nls, false, out);
}

bool evaluateNumber(const FastExpr& e, BindReader read, void* context, const NlsSettings& nls, Variant& out)
{
    return evaluated(e, read, context, nls, true, out);
}

} // namespace oracle::plsql
