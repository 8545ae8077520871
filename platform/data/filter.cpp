/*
 * Turns the text of a filter into a tree and tests the dataset's current record against that tree.
 * FilterExpression::Parse runs the Parser, which pulls tokens from the Lexer one at a time and
 * builds FilterNodes; Evaluate walks them with evalBool, which fetches operands through evalValue
 * and hands them to compareValues. The tree keeps field names, not fields, so parsing needs no
 * dataset and an unknown field is reported during evaluation. Syntax errors throw EDatabaseError
 * from Parse.
 */
#include "platform/data/filter.h"

#include <optional>

namespace korvel::detail {

namespace {

// AND, OR, NOT, IS and NULL have no kind of their own: they arrive as Name and the Parser picks
// them out with isWord.
enum class Tok { End, Name, String, Number, LParen, RParen, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
};

class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}
    Token next()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
        if (pos_ >= s_.size()) return {Tok::End, {}};
        const QChar c = s_[pos_];
        if (c == QLatin1Char('(')) { ++pos_; return {Tok::LParen, QStringLiteral("(")}; }
        if (c == QLatin1Char(')')) { ++pos_; return {Tok::RParen, QStringLiteral(")")}; }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString out;
            ++pos_;
            while (true) {
                if (pos_ >= s_.size()) throw EDatabaseError(QStringLiteral("Unterminated string in filter expression: %1").arg(s_));
                if (s_[pos_] == c) {
                    // A doubled quote inside a string stands for one: 'it''s' gives it's.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == c) { out += c; pos_ += 2; continue; }
                    ++pos_;
                    break;
                }
                out += s_[pos_++];
            }
            return {Tok::String, out};
        }
        // Brackets let a name hold spaces and other characters the plain form below does not take,
        // such as [Order No].
        if (c == QLatin1Char('[')) {
            const int end = s_.indexOf(QLatin1Char(']'), pos_);
            if (end < 0) throw EDatabaseError(QStringLiteral("Missing ] in filter expression: %1").arg(s_));
            Token t{Tok::Name, s_.mid(pos_ + 1, end - pos_ - 1)};
            pos_ = end + 1;
            return t;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            QString op(c);
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('=') || (c == QLatin1Char('<') && s_[pos_] == QLatin1Char('>')))) op += s_[pos_++];
            return {Tok::Op, op};
        }
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            QString out(c);
            ++pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.'))) out += s_[pos_++];
            return {Tok::Number, out};
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            QString out;
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == QLatin1Char('_') || s_[pos_] == QLatin1Char('.') || s_[pos_] == QLatin1Char('$') || s_[pos_] == QLatin1Char('#'))) out += s_[pos_++];
            return {Tok::Name, out};
        }
        throw EDatabaseError(QStringLiteral("Unexpected character '%1' in filter expression: %2").arg(c).arg(s_));
    }

private:
    QString s_;
    int pos_ = 0;
};

} // namespace

class FilterNode {
public:
    enum Kind { Field, Literal, Null, And, Or, Not, Compare, IsNull };
    Kind kind;
    QString name;       // field name, or the comparison operator
    Variant value;      // literal
    // Set for quoted text alone, so a * at the end of a field's value is not taken as a wildcard.
    bool literalText = false;
    bool negate = false; // IS NOT NULL
    std::unique_ptr<FilterNode> a, b;
    explicit FilterNode(Kind k) : kind(k) {}
};

namespace {

bool isWord(const Token& t, const char* w)
{
    return t.kind == Tok::Name && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

class Parser {
public:
    // tok_ is one token of look-ahead and is loaded here, so an error in the first token throws
    // from the constructor.
    explicit Parser(const QString& s) : lex_(s), text_(s) { tok_ = lex_.next(); }
    std::unique_ptr<FilterNode> parse()
    {
        auto n = parseOr();
        // Without this test, text after a complete condition would be ignored. 1 < A < 5 fails
        // here at the second <, since parseCompare takes one operator.
        if (tok_.kind != Tok::End) fail();
        return n;
    }

private:
    [[noreturn]] void fail() { throw EDatabaseError(QStringLiteral("Invalid filter expression: %1").arg(text_)); }
    void advance() { tok_ = lex_.next(); }
    // Each level calls the next tighter one, from OR through AND and NOT to comparisons, which
    // gives the precedence: A = 1 OR B = 2 AND C = 3 groups the last two. Equal operators group
    // from the left.
    std::unique_ptr<FilterNode> parseOr()
    {
        auto left = parseAnd();
        while (isWord(tok_, "OR")) {
            advance();
            auto n = std::make_unique<FilterNode>(FilterNode::Or);
            n->a = std::move(left);
            n->b = parseAnd();
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<FilterNode> parseAnd()
    {
        auto left = parseNot();
        while (isWord(tok_, "AND")) {
            advance();
            auto n = std::make_unique<FilterNode>(FilterNode::And);
            n->a = std::move(left);
            n->b = parseNot();
            left = std::move(n);
        }
        return left;
    }
    // NOT covers the whole comparison after it, so NOT A = 1 means NOT (A = 1), but it ends before
    // an AND or OR.
    std::unique_ptr<FilterNode> parseNot()
    {
        if (isWord(tok_, "NOT")) {
            advance();
            auto n = std::make_unique<FilterNode>(FilterNode::Not);
            n->a = parseNot();
            return n;
        }
        return parseCompare();
    }
    std::unique_ptr<FilterNode> parseCompare()
    {
        auto left = parsePrimary();
        if (tok_.kind == Tok::Op) {
            auto n = std::make_unique<FilterNode>(FilterNode::Compare);
            n->name = tok_.text;
            advance();
            n->a = std::move(left);
            n->b = parsePrimary();
            return n;
        }
        if (isWord(tok_, "IS")) {
            advance();
            auto n = std::make_unique<FilterNode>(FilterNode::IsNull);
            if (isWord(tok_, "NOT")) { n->negate = true; advance(); }
            if (!isWord(tok_, "NULL")) fail();
            advance();
            n->a = std::move(left);
            return n;
        }
        return left;
    }
    std::unique_ptr<FilterNode> parsePrimary()
    {
        if (tok_.kind == Tok::LParen) {
            advance();
            auto n = parseOr();
            if (tok_.kind != Tok::RParen) fail();
            advance();
            return n;
        }
        if (tok_.kind == Tok::String) {
            auto n = std::make_unique<FilterNode>(FilterNode::Literal);
            n->value = tok_.text;
            n->literalText = true;
            advance();
            return n;
        }
        if (tok_.kind == Tok::Number) {
            auto n = std::make_unique<FilterNode>(FilterNode::Literal);
            bool ok = false;
            const double d = tok_.text.toDouble(&ok);
            if (!ok) fail();
            n->value = d;
            advance();
            return n;
        }
        // Has to come before the Name test, as NULL is a Name token too and would become a field.
        if (isWord(tok_, "NULL")) {
            advance();
            return std::make_unique<FilterNode>(FilterNode::Null);
        }
        if (tok_.kind == Tok::Name) {
            auto n = std::make_unique<FilterNode>(FilterNode::Field);
            n->name = tok_.text;
            advance();
            return n;
        }
        fail();
    }

    Lexer lex_;
    QString text_;
    Token tok_;
};

struct Value {
    Variant v;
    const TField* field = nullptr;
    bool literalText = false;
};

// Reads the field's value at the moment of the call, so the result follows the dataset's current
// record. A NULL node gives Null.
Value evalValue(const FilterNode& n, const TDataSet& ds)
{
    switch (n.kind) {
    case FilterNode::Field: {
        const TField* f = ds.FindField(n.name);
        if (!f) throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(ds.Name(), n.name));
        return {f->Value(), f, false};
    }
    case FilterNode::Literal: return {n.value, nullptr, n.literalText};
    default: return {};
    }
}

// Same types as isTextType in fields.cpp, which is local to that file; the two lists have to
// change together.
bool isTextField(const TField* f)
{
    if (!f) return false;
    const TFieldType t = f->DataType();
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo || t == ftOraClob;
}

// Compares two values; nullopt when either is Null.
std::optional<int> compareValues(const Value& x, const Value& y, TFilterOptions options, bool& partialMatch)
{
    partialMatch = false;
    if (x.v.IsNull() || y.v.IsNull())
        return std::nullopt;
    // Fields decide how the comparison is made, literals only when there is no field: a number
    // field with '10' compares as numbers, a text field with 10 as text.
    const bool text = isTextField(x.field) || isTextField(y.field)
        || (!x.field && !y.field && (x.v.type() == Variant::Type::String || y.v.type() == Variant::Type::String));
    if (text) {
        QString a = x.v.AsString(), b = y.v.AsString();
        const Qt::CaseSensitivity cs = (options & foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // A literal ending in '*' asks for the values that begin with it.
        if (!(options & foNoPartialCompare)) {
            if (y.literalText && b.endsWith(QLatin1Char('*'))) {
                partialMatch = a.startsWith(b.left(b.size() - 1), cs);
                // A match yields 0, so with 'ab*' the value abc passes = and fails <>. Without a
                // match the star is compared like any other character.
                return partialMatch ? 0 : a.compare(b, cs);
            }
        }
        return a.compare(b, cs);
    }
    const TField* typed = x.field ? x.field : y.field;
    double a = 0, b = 0;
    try {
        // Both sides become date-times, so a quoted date is compared by its place in time, not as
        // text.
        if (typed && (typed->DataType() == ftDate || typed->DataType() == ftDateTime || typed->DataType() == ftTime)) {
            a = NormalizeFieldValue(ftDateTime, x.v).AsFloat();
            b = NormalizeFieldValue(ftDateTime, y.v).AsFloat();
        } else {
            a = NormalizeFieldValue(ftFloat, x.v).AsFloat();
            b = NormalizeFieldValue(ftFloat, y.v).AsFloat();
        }
    } catch (const Exception&) {
        // Values that do not convert are compared as text, case-sensitive whatever the options
        // say, instead of ending the evaluation with an error.
        return x.v.AsString().compare(y.v.AsString());
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Knows true and false but no third state: a comparison with a Null value is false, so NOT (A = 1)
// is true for a record whose A is Null. AND and OR stop at the first operand that settles the
// result.
bool evalBool(const FilterNode& n, const TDataSet& ds, TFilterOptions options)
{
    switch (n.kind) {
    case FilterNode::And: return evalBool(*n.a, ds, options) && evalBool(*n.b, ds, options);
    case FilterNode::Or: return evalBool(*n.a, ds, options) || evalBool(*n.b, ds, options);
    case FilterNode::Not: return !evalBool(*n.a, ds, options);
    case FilterNode::IsNull: {
        const bool isNull = evalValue(*n.a, ds).v.IsNull();
        return n.negate ? !isNull : isNull;
    }
    case FilterNode::Compare: {
        const bool leftNull = n.a->kind == FilterNode::Null, rightNull = n.b->kind == FilterNode::Null;
        // With the word NULL on one side, = and <> act as IS NULL and IS NOT NULL; the ordering
        // operators give false.
        if (leftNull || rightNull) {
            const bool isNull = (leftNull ? evalValue(*n.b, ds) : evalValue(*n.a, ds)).v.IsNull();
            if (n.name == QLatin1String("=")) return isNull;
            if (n.name == QLatin1String("<>")) return !isNull;
            return false;
        }
        bool partial = false;
        const auto c = compareValues(evalValue(*n.a, ds), evalValue(*n.b, ds), options, partial);
        // A Null value, as opposed to the word NULL, fails each operator, <> included.
        if (!c) return false;
        const QString& op = n.name;
        if (op == QLatin1String("=")) return *c == 0;
        if (op == QLatin1String("<>")) return *c != 0;
        if (op == QLatin1String("<")) return *c < 0;
        if (op == QLatin1String(">")) return *c > 0;
        if (op == QLatin1String("<=")) return *c <= 0;
        if (op == QLatin1String(">=")) return *c >= 0;
        return false;
    }
    case FilterNode::Field:
    case FilterNode::Literal: return evalValue(n, ds).v.AsBoolean();
    case FilterNode::Null: return false;
    }
    return false;
}

} // namespace

FilterExpression::~FilterExpression() = default;

// Empty text throws too, since parsePrimary finds no operand, so an absent filter must be handled
// before the call.
std::unique_ptr<FilterExpression> FilterExpression::Parse(const QString& text)
{
    std::unique_ptr<FilterExpression> e(new FilterExpression);
    e->root_ = Parser(text).parse();
    return e;
}

bool FilterExpression::Evaluate(const TDataSet& dataSet, TFilterOptions options) const
{
    return evalBool(*root_, dataSet, options);
}

} // namespace korvel::detail
