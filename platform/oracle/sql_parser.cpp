#include "platform/oracle/sql_parser.h"

#include "platform/oracle/errors.h"

#include <QSet>

#include <array>

namespace oracle::sql {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#'); }

// A one-character symbol's text: the punctuation of a long statement is most of its tokens, and
// each shares one string instead of making its own.
QString symbolText(QChar c)
{
    static const std::array<QString, 128> ascii = [] {
        std::array<QString, 128> a;
        for (int k = 0; k < 128; ++k) a[size_t(k)] = QString(QChar(k));
        return a;
    }();
    return c.unicode() < 128 ? ascii[c.unicode()] : QString(c);
}

[[noreturn]] void syntaxError(const QString& what, const QString& sql)
{
    raiseOra(900, QStringLiteral("invalid SQL statement: %1 in \"%2\"").arg(what, sql.simplified()));
}

} // namespace

std::vector<Token> tokenize(const QString& sql, int most)
{
    std::vector<Token> out;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // An open comment never swallows the rest of the statement (a WHERE commented out
            // by accident would otherwise widen a DELETE to the whole table).
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0) raiseOra(1742, QStringLiteral("comment not properly terminated"));
            i = close + 2;
            continue;
        }
        Token t;
        t.pos = i;
        if (isIdentStart(c)) {
            // N'text' is a national string literal: the same text here.
            if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n
                && (sql[i + 1] == QLatin1Char('\'') || ((sql[i + 1] == QLatin1Char('q') || sql[i + 1] == QLatin1Char('Q')) && i + 2 < n && sql[i + 2] == QLatin1Char('\'')))) {
                ++i;
                continue;
            }
            // q'[text]': the text runs to the closing delimiter followed by a quote, quotes inside as they are.
            if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && sql[i + 1] == QLatin1Char('\'') && !sql[i + 2].isSpace()) {
                const QChar open = sql[i + 2];
                const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open == QLatin1Char('{') ? QLatin1Char('}')
                                  : open == QLatin1Char('(') ? QLatin1Char(')') : open == QLatin1Char('<') ? QLatin1Char('>') : open;
                int j = i + 3;
                while (j + 1 < n && !(sql[j] == close && sql[j + 1] == QLatin1Char('\''))) ++j;
                if (j + 1 >= n) raiseOra(1756, QStringLiteral("quoted string not properly terminated"));
                t.t = Token::T::String;
                t.text = sql.mid(i + 3, j - i - 3);
                t.raw = sql.mid(i, j + 2 - i);
                i = j + 2;
                t.end = i;
                out.push_back(std::move(t));
                if (most > 0 && int(out.size()) >= most) return out;
                continue;
            }
            int j = i + 1;
            while (j < n && isIdentChar(sql[j])) ++j;
            t.t = Token::T::Ident;
            t.raw = sql.mid(i, j - i);
            t.text = t.raw.toUpper();
            i = j;
        } else if (c == QLatin1Char('"')) {
            const int close = sql.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) syntaxError(QStringLiteral("unterminated quoted identifier"), sql);
            t.t = Token::T::QuotedIdent;
            t.text = sql.mid(i + 1, close - i - 1);
            t.raw = sql.mid(i, close - i + 1);
            i = close + 1;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            int j = i + 1;
            for (;;) {
                if (j >= n) raiseOra(1756, QStringLiteral("quoted string not properly terminated"));
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) { text += QLatin1Char('\''); j += 2; continue; }
                    break;
                }
                text += sql[j++];
            }
            t.t = Token::T::String;
            t.text = text;
            t.raw = sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && sql[j].isDigit()) ++j;
            if (j < n && sql[j] == QLatin1Char('.') && !(j + 1 < n && sql[j + 1] == QLatin1Char('.'))) {
                ++j;
                while (j < n && sql[j].isDigit()) ++j;
            }
            if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))
                && j + 1 < n && (sql[j + 1].isDigit() || ((sql[j + 1] == QLatin1Char('+') || sql[j + 1] == QLatin1Char('-')) && j + 2 < n && sql[j + 2].isDigit()))) {
                j += 2;
                while (j < n && sql[j].isDigit()) ++j;
            }
            t.t = Token::T::Number;
            t.text = t.raw = sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                // '::' is an escaped colon, never a parameter.
                t.t = Token::T::Symbol;
                t.text = QStringLiteral(":");
                t.raw = QStringLiteral("::");
                i += 2;
            } else if (i + 1 < n && sql[i + 1] == QLatin1Char('=')) {
                t.t = Token::T::Symbol;
                t.text = t.raw = QStringLiteral(":=");
                i += 2;
            } else if (i + 1 < n && (isIdentChar(sql[i + 1]))) {
                int j = i + 1;
                while (j < n && isIdentChar(sql[j])) ++j;
                t.t = Token::T::Bind;
                t.raw = sql.mid(i, j - i);
                t.text = sql.mid(i + 1, j - i - 1).toUpper();
                i = j;
            } else if (i + 1 < n && sql[i + 1] == QLatin1Char('"')) {
                const int close = sql.indexOf(QLatin1Char('"'), i + 2);
                if (close < 0) syntaxError(QStringLiteral("unterminated bind name"), sql);
                t.t = Token::T::Bind;
                t.text = sql.mid(i + 2, close - i - 2);
                t.raw = sql.mid(i, close - i + 1);
                i = close + 1;
            } else {
                t.t = Token::T::Symbol;
                t.text = t.raw = QStringLiteral(":");
                ++i;
            }
        } else {
            static const char* two[] = {"||", "<>", "!=", "^=", "<=", ">=", "=>", "..", nullptr};
            const QChar next = i + 1 < n ? sql[i + 1] : QChar();
            int k = 0;
            while (two[k] && !(c == QLatin1Char(two[k][0]) && next == QLatin1Char(two[k][1]))) ++k;
            t.t = Token::T::Symbol;
            t.text = t.raw = two[k] ? QString(QLatin1String(two[k], 2)) : symbolText(c);
            i += two[k] ? 2 : 1;
        }
        t.end = i;
        out.push_back(std::move(t));
        if (most > 0 && int(out.size()) >= most) return out;
    }
    Token end;
    end.pos = end.end = n;
    out.push_back(end);
    return out;
}

namespace {

const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("ORDER"), QStringLiteral("UNION"), QStringLiteral("MINUS"),
        QStringLiteral("INTERSECT"), QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("IN"), QStringLiteral("IS"), QStringLiteral("NULL"), QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("EXISTS"), QStringLiteral("CASE"), QStringLiteral("WHEN"),
        QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("ON"),
        QStringLiteral("JOIN"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"),
        QStringLiteral("INNER"), QStringLiteral("OUTER"), QStringLiteral("CROSS"), QStringLiteral("AS"),
        QStringLiteral("BY"), QStringLiteral("DISTINCT"), QStringLiteral("ALL"), QStringLiteral("FOR"),
        QStringLiteral("CONNECT"), QStringLiteral("START"), QStringLiteral("INTO"), QStringLiteral("VALUES"),
        QStringLiteral("SET"), QStringLiteral("PRIOR"), QStringLiteral("USING"), QStringLiteral("ESCAPE"),
        QStringLiteral("UNIQUE"), QStringLiteral("WITH"), QStringLiteral("NATURAL"),
    };
    return words;
}

class Parser {
public:
    explicit Parser(const QString& sql) : sql_(sql), toks_(tokenize(sql)) {}

    std::shared_ptr<Statement> statement();

private:
    const QString& sql_;
    std::vector<Token> toks_;
    size_t p_ = 0;
    int depth_ = 0;

    // Nesting (parentheses, subqueries, calls, NOT and signs) is bounded, so that a statement
    // nested too deeply is refused with an error instead of exhausting the stack.
    // A chain of binary operators is a tree as deep as it is long, so each operator counts as a level.
    static constexpr int kMaxDepth = 1100;
    struct Nest {
        Parser& p;
        int levels = 0;
        explicit Nest(Parser& parser) : p(parser) { deeper(); }
        void deeper()
        {
            ++levels;
            if (++p.depth_ > kMaxDepth)
                raiseOra(3001, QStringLiteral("unimplemented feature: statement nested more than %1 levels deep in \"%2...\"").arg(kMaxDepth).arg(p.sql_.left(120).simplified()));
        }
        ~Nest() { p.depth_ -= levels; }
    };

    const Token& peek(int ahead = 0) const { return toks_[std::min(p_ + ahead, toks_.size() - 1)]; }
    const Token& take() { const Token& t = toks_[p_]; if (p_ + 1 < toks_.size()) ++p_; return t; }
    bool atEnd() const { return peek().t == Token::T::End; }
    bool isKw(const char* kw, int ahead = 0) const { const Token& t = peek(ahead); return t.t == Token::T::Ident && t.text == QLatin1String(kw); }
    bool isSym(const char* s, int ahead = 0) const { const Token& t = peek(ahead); return t.t == Token::T::Symbol && t.text == QLatin1String(s); }
    bool acceptKw(const char* kw) { if (isKw(kw)) { take(); return true; } return false; }
    bool acceptSym(const char* s) { if (isSym(s)) { take(); return true; } return false; }
    void expectKw(const char* kw) { if (!acceptKw(kw)) error(QStringLiteral("expected %1").arg(QLatin1String(kw))); }
    void expectSym(const char* s) { if (!acceptSym(s)) error(QStringLiteral("expected \"%1\"").arg(QLatin1String(s))); }
    [[noreturn]] void error(const QString& what) const
    {
        const Token& t = peek();
        const QString near = t.t == Token::T::End ? QStringLiteral("end of statement") : QStringLiteral("\"%1\"").arg(t.raw);
        syntaxError(QStringLiteral("%1 near %2").arg(what, near), sql_);
    }
    [[noreturn]] void unsupported(const QString& construct) const
    {
        raiseOra(3001, QStringLiteral("unimplemented feature: %1 in \"%2\"").arg(construct, sql_.simplified()));
    }

    // At a "(" that opens a parenthesised query: whether what follows its ")" goes on as a query
    // ("((SELECT ...) UNION ...)", "((SELECT ...))") rather than as an expression that begins
    // with a scalar subquery ("((SELECT ...) IS NULL OR ...)").
    bool groupIsQuery() const
    {
        int depth = 0;
        for (size_t i = p_; i < toks_.size(); ++i) {
            const Token& t = toks_[i];
            if (t.t != Token::T::Symbol) continue;
            if (t.text == QLatin1String("(")) ++depth;
            else if (t.text == QLatin1String(")") && --depth == 0) {
                const Token& next = toks_[std::min(i + 1, toks_.size() - 1)];
                if (next.t == Token::T::Symbol) return next.text == QLatin1String(")");
                if (next.t != Token::T::Ident) return true;   // the end: the query's own error
                for (const char* kw : {"UNION", "INTERSECT", "MINUS", "EXCEPT", "ORDER", "OFFSET", "FETCH"})
                    if (next.text == QLatin1String(kw)) return true;
                return false;
            }
        }
        return true;
    }

    bool isIdentToken(int ahead = 0) const
    {
        const Token& t = peek(ahead);
        return t.t == Token::T::QuotedIdent || (t.t == Token::T::Ident && !reservedWords().contains(t.text));
    }
    // Any identifier, reserved words included where Oracle allows them (after a dot).
    QString identifier(bool* quoted = nullptr)
    {
        const Token& t = peek();
        if (t.t == Token::T::QuotedIdent || t.t == Token::T::Ident) {
            if (quoted) *quoted = t.t == Token::T::QuotedIdent;
            return take().text;
        }
        error(QStringLiteral("expected an identifier"));
    }
    QString plainIdentifier()
    {
        if (!isIdentToken()) error(QStringLiteral("expected an identifier"));
        return take().text;
    }
    QStringList dottedName(QString* dbLink = nullptr)
    {
        QStringList parts{plainIdentifier()};
        while (isSym(".")) {
            take();
            parts << identifier();
        }
        if (dbLink && isSym("@")) {
            take();
            QString link = identifier();
            while (acceptSym(".")) link += QLatin1Char('.') + identifier();
            *dbLink = link;
        }
        return parts;
    }

    // ---- queries
    QueryP query();
    SelectCore selectCore();
    void orderByList(std::vector<OrderItem>& out);
    TableRefP tableRef();
    TableRefP tablePrimary();
    QString optionalAlias(bool allowAs);

    // ---- expressions
    ExprP expr() { return orExpr(); }
    ExprP orExpr();
    ExprP andExpr();
    ExprP notExpr();
    ExprP predicate();
    ExprP additive();
    ExprP multiplicative();
    ExprP unary();
    ExprP primary();
    ExprP functionCall(QStringList name, int begin);
    std::shared_ptr<WindowSpec> windowSpec();
    QString typeName(ColumnDef* def = nullptr);
    ExprP make(Expr::K k, int begin) { auto e = std::make_shared<Expr>(k); e->srcBegin = begin; e->srcEnd = begin; return e; }
    ExprP finish(ExprP e) { e->srcEnd = p_ > 0 ? toks_[p_ - 1].end : 0; return e; }

    // ---- statements
    std::shared_ptr<Statement> insertStatement();
    std::shared_ptr<Statement> updateStatement();
    std::shared_ptr<Statement> deleteStatement();
    std::shared_ptr<Statement> createStatement();
    std::shared_ptr<Statement> alterStatement();
    std::shared_ptr<Statement> dropStatement();
    std::shared_ptr<Statement> lockStatement();
    void columnDefinition(Statement& st);
    void tableConstraint(Statement& st);
    QStringList parenNameList();
    void skipBalanced();
    void skipStorageClauses();
};

std::shared_ptr<Statement> Parser::statement()
{
    std::shared_ptr<Statement> st;
    if (isKw("SELECT") || isKw("WITH") || isSym("(")) {
        st = std::make_shared<Statement>();
        st->k = Statement::K::Select;
        if (isKw("WITH")) unsupported(QStringLiteral("WITH clause"));
        st->query = query();
    } else if (isKw("INSERT")) {
        st = insertStatement();
    } else if (isKw("UPDATE")) {
        st = updateStatement();
    } else if (isKw("DELETE")) {
        st = deleteStatement();
    } else if (isKw("CREATE")) {
        st = createStatement();
    } else if (isKw("ALTER")) {
        st = alterStatement();
    } else if (isKw("DROP")) {
        st = dropStatement();
    } else if (isKw("TRUNCATE")) {
        take();
        expectKw("TABLE");
        st = std::make_shared<Statement>();
        st->k = Statement::K::Truncate;
        st->name = dottedName();
    } else if (isKw("LOCK")) {
        st = lockStatement();
    } else if (isKw("SET")) {
        // SET ROLE name [IDENTIFIED BY password]: the rest is the role's business, never echoed.
        take();
        expectKw("ROLE");
        while (!atEnd()) take();
        st = std::make_shared<Statement>();
        st->k = Statement::K::SetRole;
    } else if (isKw("COMMIT")) {
        take();
        acceptKw("WORK");
        st = std::make_shared<Statement>();
        st->k = Statement::K::Commit;
    } else if (isKw("ROLLBACK")) {
        take();
        acceptKw("WORK");
        st = std::make_shared<Statement>();
        st->k = Statement::K::Rollback;
        if (acceptKw("TO")) {
            acceptKw("SAVEPOINT");
            st->name = QStringList{plainIdentifier()};
        }
    } else if (isKw("MERGE")) {
        unsupported(QStringLiteral("MERGE"));
    } else if (isKw("SAVEPOINT")) {
        take();
        st = std::make_shared<Statement>();
        st->k = Statement::K::Savepoint;
        st->name = QStringList{plainIdentifier()};
    } else if (atEnd()) {
        raiseOra(900, QStringLiteral("invalid SQL statement: empty statement"));
    } else {
        error(QStringLiteral("unknown statement"));
    }
    acceptSym(";");
    if (!atEnd()) error(QStringLiteral("unexpected text after the statement"));
    return st;
}

QueryP Parser::query()
{
    auto q = std::make_shared<Query>();
    auto core = [&]() {
        if (isSym("(") && (isKw("SELECT", 1) || isSym("(", 1))) {
            // A parenthesised query as a compound member: flatten when it is a single core.
            take();
            QueryP inner = query();
            expectSym(")");
            if (inner->cores.size() != 1 || !inner->orderBy.empty())
                unsupported(QStringLiteral("nested compound query in parentheses"));
            q->cores.push_back(inner->cores.front());
        } else {
            q->cores.push_back(selectCore());
        }
    };
    core();
    for (;;) {
        QString op;
        if (isKw("UNION")) { take(); op = acceptKw("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"); }
        else if (isKw("MINUS")) { take(); op = QStringLiteral("MINUS"); }
        else if (isKw("INTERSECT")) { take(); op = QStringLiteral("INTERSECT"); }
        else break;
        q->setOps.push_back(op);
        core();
    }
    if (isKw("ORDER")) {
        take();
        if (acceptKw("SIBLINGS")) unsupported(QStringLiteral("ORDER SIBLINGS BY"));
        expectKw("BY");
        orderByList(q->orderBy);
    }
    if (isKw("FOR")) {
        take();
        expectKw("UPDATE");
        q->forUpdate = true;
        if (acceptKw("OF")) {
            dottedName();
            while (acceptSym(",")) dottedName();
        }
        if (acceptKw("NOWAIT")) {
            q->forUpdateNoWait = true;
        } else if (acceptKw("WAIT")) {
            take();
        } else if (acceptKw("SKIP")) {
            unsupported(QStringLiteral("FOR UPDATE SKIP LOCKED"));
        }
    }
    return q;
}

void Parser::orderByList(std::vector<OrderItem>& out)
{
    do {
        OrderItem it;
        it.expr = expr();
        if (acceptKw("DESC")) it.desc = true;
        else acceptKw("ASC");
        if (acceptKw("NULLS")) {
            if (acceptKw("FIRST")) it.nulls = 1;
            else { expectKw("LAST"); it.nulls = 2; }
        }
        out.push_back(std::move(it));
    } while (acceptSym(","));
}

SelectCore Parser::selectCore()
{
    SelectCore c;
    expectKw("SELECT");
    if (acceptKw("DISTINCT") || acceptKw("UNIQUE")) c.distinct = true;
    else acceptKw("ALL");
    do {
        SelectItem item;
        const int begin = peek().pos;
        if (isSym("*")) {
            take();
            item.expr = make(Expr::K::Star, begin);
        } else {
            item.expr = expr();
        }
        const int end = toks_[p_ - 1].end;
        if (acceptKw("AS")) {
            bool quoted = false;
            item.alias = identifier(&quoted);
            item.aliasQuoted = quoted;
        } else if (isIdentToken() && !isKw("FROM")) {
            item.aliasQuoted = peek().t == Token::T::QuotedIdent;
            item.alias = take().text;
        }
        if (item.alias.isEmpty() && item.expr->k != Expr::K::Star) {
            // Oracle heads an unaliased expression with its text, upper case, blanks removed
            // outside quotes.
            const QString src = sql_.mid(begin, end - begin);
            QString h;
            bool inQuote = false;
            for (QChar ch : src) {
                if (ch == QLatin1Char('\'')) inQuote = !inQuote;
                if (!inQuote && ch.isSpace()) continue;
                h += inQuote ? ch : ch.toUpper();
            }
            item.heading = h;
        }
        c.items.push_back(std::move(item));
    } while (acceptSym(","));
    if (acceptKw("INTO")) unsupported(QStringLiteral("SELECT INTO outside PL/SQL"));
    if (acceptKw("FROM")) {
        do {
            c.from.push_back(tableRef());
        } while (acceptSym(","));
    } else {
        error(QStringLiteral("expected FROM"));
    }
    if (acceptKw("WHERE")) c.where = expr();
    if (isKw("START") || isKw("CONNECT")) unsupported(QStringLiteral("CONNECT BY"));
    if (isKw("GROUP")) {
        take();
        expectKw("BY");
        if (isKw("ROLLUP") || isKw("CUBE")) unsupported(QStringLiteral("GROUP BY ") + peek().text);
        do { c.groupBy.push_back(expr()); } while (acceptSym(","));
    }
    if (acceptKw("HAVING")) c.having = expr();
    return c;
}

QString Parser::optionalAlias(bool allowAs)
{
    if (allowAs && acceptKw("AS")) return identifier();
    if (isIdentToken() && !isKw("PARTITION") && !isKw("LOG")) return take().text;
    return QString();
}

TableRefP Parser::tablePrimary()
{
    Nest nest(*this);
    auto t = std::make_shared<TableRef>();
    if (isSym("(")) {
        take();
        if (isKw("SELECT") || isSym("(")) {
            t->k = TableRef::K::Subquery;
            t->sub = query();
            expectSym(")");
        } else {
            // Parenthesised join.
            TableRefP inner = tableRef();
            expectSym(")");
            t = inner;
        }
    } else if (isKw("TABLE") && isSym("(", 1)) {
        take();
        take();
        t->k = TableRef::K::TableFunction;
        t->func = expr();
        expectSym(")");
    } else {
        t->k = TableRef::K::Table;
        t->name = dottedName(&t->dbLink);
    }
    if (t->k != TableRef::K::Join) {
        if (isKw("AS")) error(QStringLiteral("AS before a table alias"));
        t->alias = optionalAlias(false);
    }
    return t;
}

TableRefP Parser::tableRef()
{
    TableRefP left = tablePrimary();
    for (;;) {
        QString type;
        if (isKw("JOIN")) { take(); type = QStringLiteral("INNER"); }
        else if (isKw("INNER") && isKw("JOIN", 1)) { take(); take(); type = QStringLiteral("INNER"); }
        else if ((isKw("LEFT") || isKw("RIGHT") || isKw("FULL"))) {
            type = take().text;
            acceptKw("OUTER");
            expectKw("JOIN");
        } else if (isKw("CROSS") && isKw("JOIN", 1)) { take(); take(); type = QStringLiteral("CROSS"); }
        else if (isKw("NATURAL")) unsupported(QStringLiteral("NATURAL JOIN"));
        else break;
        auto j = std::make_shared<TableRef>();
        j->k = TableRef::K::Join;
        j->joinType = type;
        j->left = left;
        j->right = tablePrimary();
        if (type != QLatin1String("CROSS")) {
            if (acceptKw("ON")) j->on = expr();
            else if (acceptKw("USING")) j->usingCols = parenNameList();
            else error(QStringLiteral("expected ON"));
        }
        left = j;
    }
    return left;
}

// AND and OR chains are kept flat (one node with every term), so that a long list of terms
// costs no depth in the tree, the emitter or SQLite's parser.
ExprP Parser::orExpr()
{
    ExprP left = andExpr();
    if (!isKw("OR")) return left;
    auto e = make(Expr::K::Or, left->srcBegin);
    e->args.push_back(left);
    while (acceptKw("OR")) e->args.push_back(andExpr());
    return finish(e);
}

ExprP Parser::andExpr()
{
    ExprP left = notExpr();
    if (!isKw("AND")) return left;
    auto e = make(Expr::K::And, left->srcBegin);
    e->args.push_back(left);
    while (acceptKw("AND")) e->args.push_back(notExpr());
    return finish(e);
}

ExprP Parser::notExpr()
{
    Nest nest(*this);
    if (isKw("NOT")) {
        const int begin = take().pos;
        auto e = make(Expr::K::Not, begin);
        e->args = {notExpr()};
        return finish(e);
    }
    return predicate();
}

ExprP Parser::predicate()
{
    const int begin = peek().pos;
    if (isKw("EXISTS")) {
        take();
        expectSym("(");
        auto e = make(Expr::K::Exists, begin);
        e->sub = query();
        expectSym(")");
        return finish(e);
    }
    ExprP left = additive();
    for (;;) {
        if (isSym("=") || isSym("<>") || isSym("!=") || isSym("^=") || isSym("<") || isSym(">") || isSym("<=") || isSym(">=")) {
            QString op = take().text;
            if (op == QLatin1String("!=") || op == QLatin1String("^=")) op = QStringLiteral("<>");
            auto e = make(Expr::K::Compare, begin);
            e->text = op;
            if (isKw("ANY") || isKw("SOME") || isKw("ALL")) unsupported(QStringLiteral("comparison with ") + peek().text);
            e->args = {left, additive()};
            left = finish(e);
            continue;
        }
        bool negated = false;
        if (isKw("NOT") && (isKw("IN", 1) || isKw("LIKE", 1) || isKw("BETWEEN", 1))) { take(); negated = true; }
        if (acceptKw("IS")) {
            auto e = make(Expr::K::IsNull, begin);
            e->negated = acceptKw("NOT");
            expectKw("NULL");
            e->args = {left};
            left = finish(e);
            continue;
        }
        if (acceptKw("IN")) {
            auto e = make(Expr::K::In, begin);
            e->negated = negated;
            e->args = {left};
            expectSym("(");
            if (isKw("SELECT")) {
                e->sub = query();
            } else {
                do { e->args.push_back(expr()); } while (acceptSym(","));
                if (e->args.size() > 1001) raiseOra(1795, QStringLiteral("maximum number of expressions in a list is 1000"));
            }
            expectSym(")");
            left = finish(e);
            continue;
        }
        if (acceptKw("LIKE")) {
            auto e = make(Expr::K::Like, begin);
            e->negated = negated;
            e->args = {left, additive()};
            if (acceptKw("ESCAPE")) e->args.push_back(additive());
            left = finish(e);
            continue;
        }
        if (acceptKw("BETWEEN")) {
            auto e = make(Expr::K::Between, begin);
            e->negated = negated;
            ExprP lo = additive();
            expectKw("AND");
            ExprP hi = additive();
            e->args = {left, lo, hi};
            left = finish(e);
            continue;
        }
        if (negated) error(QStringLiteral("expected IN, LIKE or BETWEEN"));
        break;
    }
    return left;
}

// A run of + and - (or of ||) is one node with every term, its operators in `parts`, so that a
// sum of thousands of terms costs no depth; only a change from one kind of run to the other nests.
ExprP Parser::additive()
{
    Nest nest(*this);
    ExprP left = multiplicative();
    while (isSym("+") || isSym("-") || isSym("||")) {
        nest.deeper();
        const bool concat = isSym("||");
        auto e = make(Expr::K::Binary, left->srcBegin);
        e->text = take().text;
        e->args = {left, multiplicative()};
        e->parts << e->text;
        while (concat ? isSym("||") : (isSym("+") || isSym("-"))) {
            e->parts << take().text;
            e->args.push_back(multiplicative());
        }
        if (e->args.size() == 2) e->parts.clear();
        left = finish(e);
    }
    return left;
}

ExprP Parser::multiplicative()
{
    Nest nest(*this);
    ExprP left = unary();
    while (isSym("*") || isSym("/")) {
        nest.deeper();
        auto e = make(Expr::K::Binary, left->srcBegin);
        e->text = take().text;
        e->args = {left, unary()};
        left = finish(e);
    }
    return left;
}

ExprP Parser::unary()
{
    Nest nest(*this);
    if (isSym("-") || isSym("+")) {
        const Token& t = take();
        auto e = make(Expr::K::Unary, t.pos);
        e->text = t.text;
        e->args = {unary()};
        return finish(e);
    }
    if (isKw("PRIOR")) unsupported(QStringLiteral("PRIOR"));
    return primary();
}

QString Parser::typeName(ColumnDef* def)
{
    QString base = identifier();
    // Two-word types.
    if (base == QLatin1String("DOUBLE") && acceptKw("PRECISION")) base = QStringLiteral("DOUBLE PRECISION");
    if (base == QLatin1String("LONG") && acceptKw("RAW")) base = QStringLiteral("LONG RAW");
    if ((base == QLatin1String("CHARACTER") || base == QLatin1String("CHAR")) && acceptKw("VARYING")) base = QStringLiteral("VARCHAR2");
    QString full = base;
    int size = 0, scale = 0;
    if (isSym("(")) {
        take();
        if (isSym("*")) { take(); }
        else size = take().text.toInt();
        acceptKw("BYTE") || acceptKw("CHAR");
        if (acceptSym(",")) {
            bool neg = acceptSym("-");
            scale = take().text.toInt() * (neg ? -1 : 1);
        }
        expectSym(")");
        full += QStringLiteral("(%1%2)").arg(size).arg(scale ? QStringLiteral(",%1").arg(scale) : QString());
    }
    // TIMESTAMP [(p)] [WITH [LOCAL] TIME ZONE] is kept as a date of the engine.
    if (base == QLatin1String("TIMESTAMP") && acceptKw("WITH")) {
        acceptKw("LOCAL");
        expectKw("TIME");
        expectKw("ZONE");
    }
    if (def) {
        def->baseType = base;
        def->size = size;
        def->scale = scale;
        def->type = full;
    }
    return full;
}

std::shared_ptr<WindowSpec> Parser::windowSpec()
{
    auto w = std::make_shared<WindowSpec>();
    expectSym("(");
    if (acceptKw("PARTITION")) {
        expectKw("BY");
        do { w->partitionBy.push_back(expr()); } while (acceptSym(","));
    }
    if (acceptKw("ORDER")) {
        expectKw("BY");
        orderByList(w->orderBy);
    }
    if (isKw("ROWS") || isKw("RANGE")) {
        const int begin = peek().pos;
        int depth = 0;
        while (!atEnd() && !(depth == 0 && isSym(")"))) {
            if (isSym("(")) ++depth;
            if (isSym(")")) --depth;
            take();
        }
        w->frame = sql_.mid(begin, peek().pos - begin).simplified().toUpper();
    }
    expectSym(")");
    return w;
}

ExprP Parser::functionCall(QStringList name, int begin)
{
    auto e = make(Expr::K::Func, begin);
    e->parts = name;
    e->text = name.join(QLatin1Char('.'));
    e->hasParens = true;
    expectSym("(");
    const QString fn = e->text;
    if (fn == QLatin1String("EXTRACT")) {
        // EXTRACT(part FROM value)
        auto part = make(Expr::K::String, peek().pos);
        part->text = identifier();
        expectKw("FROM");
        e->args = {part, expr()};
        expectSym(")");
        return finish(e);
    }
    if (fn == QLatin1String("TRIM")) {
        // TRIM([LEADING|TRAILING|BOTH] [chars] FROM value) or TRIM(value)
        QString mode;
        if (isKw("LEADING") || isKw("TRAILING") || isKw("BOTH")) mode = take().text;
        ExprP first;
        if (!isKw("FROM")) first = expr();
        if (acceptKw("FROM") || !mode.isEmpty()) {
            ExprP value = expr();
            auto m = make(Expr::K::String, begin);
            m->text = mode.isEmpty() ? QStringLiteral("BOTH") : mode;
            if (!first) { first = make(Expr::K::String, begin); first->text = QStringLiteral(" "); }
            e->text = QStringLiteral("ORA_TRIM");
            e->parts = QStringList{e->text};
            e->args = {m, first, value};
        } else {
            e->args = {first};
        }
        expectSym(")");
        return finish(e);
    }
    if (isSym("*")) {
        take();
        e->starArg = true;
    } else if (!isSym(")")) {
        if (acceptKw("DISTINCT")) e->distinct = true;
        else acceptKw("ALL");
        do {
            // Named notation (p => v) is not part of SQL calls here.
            e->args.push_back(expr());
        } while (acceptSym(","));
    }
    expectSym(")");
    if (fn == QLatin1String("LISTAGG") && acceptKw("WITHIN")) {
        // The order of the joined values is the order the rows come in: the engine keeps the
        // clause's syntax, not its ordering.
        expectKw("GROUP");
        expectSym("(");
        expectKw("ORDER");
        expectKw("BY");
        std::vector<OrderItem> ignored;
        orderByList(ignored);
        expectSym(")");
    }
    if (isKw("WITHIN")) unsupported(QStringLiteral("WITHIN GROUP"));
    if (isKw("KEEP")) unsupported(QStringLiteral("KEEP (DENSE_RANK ...)"));
    if (acceptKw("OVER")) e->over = windowSpec();
    return finish(e);
}

ExprP Parser::primary()
{
    const Token& t = peek();
    const int begin = t.pos;
    switch (t.t) {
    case Token::T::Number: {
        auto e = make(Expr::K::Number, begin);
        e->text = take().text;
        return finish(e);
    }
    case Token::T::String: {
        // SQL's literals are at most 4000 characters (a block's longer ones reach here in pieces).
        if (t.text.size() > 4000) raiseOra(1704, QStringLiteral("string literal too long"));
        auto e = make(Expr::K::String, begin);
        e->text = take().text;
        return finish(e);
    }
    case Token::T::Bind: {
        auto e = make(Expr::K::Bind, begin);
        e->text = take().text;
        return finish(e);
    }
    case Token::T::Symbol:
        if (t.text == QLatin1String("(")) {
            take();
            if (isKw("SELECT") || (isSym("(") && isKw("SELECT", 1) && groupIsQuery())) {
                auto e = make(Expr::K::Subquery, begin);
                e->sub = query();
                expectSym(")");
                return finish(e);
            }
            ExprP inner = expr();
            if (isSym(",")) {
                // A row value (a, b) only appears on the left of IN or in UPDATE SET lists.
                unsupported(QStringLiteral("row value expression"));
            }
            expectSym(")");
            inner->srcBegin = begin;
            finish(inner);
            return inner;
        }
        error(QStringLiteral("unexpected symbol"));
    case Token::T::End:
        raiseOra(936, QStringLiteral("missing expression"));
    default:
        break;
    }
    // Identifiers and keywords.
    if (t.t == Token::T::Ident) {
        const QString w = t.text;
        if (w == QLatin1String("NULL")) { take(); return finish(make(Expr::K::Null, begin)); }
        if (w == QLatin1String("CASE")) {
            take();
            auto e = make(Expr::K::Case, begin);
            if (!isKw("WHEN")) e->args.push_back(expr());
            else e->args.push_back(nullptr);
            while (acceptKw("WHEN")) {
                e->args.push_back(expr());
                expectKw("THEN");
                e->args.push_back(expr());
            }
            if (acceptKw("ELSE")) e->args.push_back(expr());
            else e->args.push_back(nullptr);
            expectKw("END");
            return finish(e);
        }
        if (w == QLatin1String("CAST") && isSym("(", 1)) {
            take();
            take();
            auto e = make(Expr::K::Cast, begin);
            e->args.push_back(expr());
            expectKw("AS");
            e->text = typeName();
            expectSym(")");
            return finish(e);
        }
        if (w == QLatin1String("DATE") && peek(1).t == Token::T::String) {
            // DATE 'YYYY-MM-DD'
            take();
            auto e = make(Expr::K::Func, begin);
            e->text = QStringLiteral("TO_DATE");
            e->parts = QStringList{e->text};
            e->hasParens = true;
            auto s = make(Expr::K::String, begin);
            s->text = take().text;
            auto f = make(Expr::K::String, begin);
            f->text = QStringLiteral("YYYY-MM-DD");
            e->args = {s, f};
            return finish(e);
        }
        if (w == QLatin1String("INTERVAL")) unsupported(QStringLiteral("INTERVAL literal"));
        if (reservedWords().contains(w)) raiseOra(936, QStringLiteral("missing expression"));
    }
    // Dotted name: column, sequence value, function.
    QStringList parts;
    bool quoted = false;
    parts << identifier(&quoted);
    while (isSym(".")) {
        take();
        if (isSym("*")) {
            take();
            auto e = make(Expr::K::Star, begin);
            e->parts = parts;
            return finish(e);
        }
        parts << identifier(&quoted);
    }
    QString link;
    if (isSym("@")) {
        take();
        link = identifier();
    }
    if (isSym("(") && !(isSym("+", 1) && isSym(")", 2))) {
        auto e = functionCall(parts, begin);
        e->dbLink = link;
        return e;
    }
    auto e = make(Expr::K::Column, begin);
    e->parts = parts;
    e->quoted = quoted;
    e->dbLink = link;
    if (isSym("(") && isSym("+", 1) && isSym(")", 2)) {
        take(); take(); take();
        e->outerJoin = true;
    }
    return finish(e);
}

QStringList Parser::parenNameList()
{
    QStringList out;
    expectSym("(");
    do { out << identifier(); } while (acceptSym(","));
    expectSym(")");
    return out;
}

void Parser::skipBalanced()
{
    if (!isSym("(")) return;
    int depth = 0;
    do {
        if (isSym("(")) ++depth;
        else if (isSym(")")) --depth;
        take();
    } while (depth > 0 && !atEnd());
}

std::shared_ptr<Statement> Parser::insertStatement()
{
    auto st = std::make_shared<Statement>();
    st->k = Statement::K::Insert;
    expectKw("INSERT");
    if (isKw("ALL") || isKw("FIRST")) unsupported(QStringLiteral("multi-table INSERT"));
    expectKw("INTO");
    st->name = dottedName(&st->dbLink);
    if (isIdentToken() && !isKw("VALUES") && !isKw("SELECT")) st->alias = take().text;
    if (isSym("(") && !isKw("SELECT", 1)) st->columns = parenNameList();
    if (acceptKw("VALUES")) {
        expectSym("(");
        std::vector<ExprP> row;
        do { row.push_back(expr()); } while (acceptSym(","));
        expectSym(")");
        st->values.push_back(std::move(row));
    } else if (isKw("SELECT") || isSym("(")) {
        st->query = query();
    } else {
        error(QStringLiteral("expected VALUES or SELECT"));
    }
    if (isKw("RETURNING")) unsupported(QStringLiteral("RETURNING"));
    return st;
}

std::shared_ptr<Statement> Parser::updateStatement()
{
    auto st = std::make_shared<Statement>();
    st->k = Statement::K::Update;
    expectKw("UPDATE");
    st->name = dottedName(&st->dbLink);
    if (isIdentToken() && !isKw("SET")) st->alias = take().text;
    expectKw("SET");
    do {
        Statement::Assignment a;
        if (isSym("(")) {
            a.cols = parenNameList();
            expectSym("=");
            const int begin = peek().pos;
            expectSym("(");
            auto e = make(Expr::K::Subquery, begin);
            e->sub = query();
            expectSym(")");
            a.value = finish(e);
        } else {
            QStringList name = dottedName();
            a.cols << name.last();
            expectSym("=");
            a.value = expr();
        }
        st->sets.push_back(std::move(a));
    } while (acceptSym(","));
    if (acceptKw("WHERE")) {
        if (isKw("CURRENT")) unsupported(QStringLiteral("WHERE CURRENT OF"));
        st->where = expr();
    }
    if (isKw("RETURNING")) unsupported(QStringLiteral("RETURNING"));
    return st;
}

std::shared_ptr<Statement> Parser::deleteStatement()
{
    auto st = std::make_shared<Statement>();
    st->k = Statement::K::Delete;
    expectKw("DELETE");
    acceptKw("FROM");
    st->name = dottedName(&st->dbLink);
    if (isIdentToken()) st->alias = take().text;
    if (acceptKw("WHERE")) {
        if (isKw("CURRENT")) unsupported(QStringLiteral("WHERE CURRENT OF"));
        st->where = expr();
    }
    if (isKw("RETURNING")) unsupported(QStringLiteral("RETURNING"));
    return st;
}

void Parser::skipStorageClauses()
{
    // TABLESPACE x, PCTFREE n, STORAGE (...), LOGGING, NOCOMPRESS...: physical attributes that
    // change nothing of the table's meaning.
    static const QSet<QString> words = {
        QStringLiteral("TABLESPACE"), QStringLiteral("PCTFREE"), QStringLiteral("PCTUSED"), QStringLiteral("INITRANS"),
        QStringLiteral("MAXTRANS"), QStringLiteral("STORAGE"), QStringLiteral("LOGGING"), QStringLiteral("NOLOGGING"),
        QStringLiteral("COMPRESS"), QStringLiteral("NOCOMPRESS"), QStringLiteral("CACHE"), QStringLiteral("NOCACHE"),
        QStringLiteral("PARALLEL"), QStringLiteral("NOPARALLEL"), QStringLiteral("MONITORING"), QStringLiteral("NOMONITORING"),
        QStringLiteral("COMPUTE"), QStringLiteral("STATISTICS"), QStringLiteral("ENABLE"), QStringLiteral("DISABLE"),
        QStringLiteral("ROW"), QStringLiteral("MOVEMENT"), QStringLiteral("ONLINE"), QStringLiteral("REVERSE"),
        QStringLiteral("LOB"), QStringLiteral("STORE"), QStringLiteral("SEGMENT"), QStringLiteral("CREATION"),
        QStringLiteral("IMMEDIATE"), QStringLiteral("DEFERRED"),
    };
    while (!atEnd() && !isSym(";")) {
        if (peek().t == Token::T::Ident && words.contains(peek().text)) {
            take();
            if (isSym("(")) skipBalanced();
            else if (peek().t == Token::T::Ident && !words.contains(peek().text) && !isKw("AS")) take();
            else if (peek().t == Token::T::Number) take();
            continue;
        }
        if (isKw("USING") && isKw("INDEX", 1)) { take(); take(); continue; }
        if (isSym("(")) { skipBalanced(); continue; }
        break;
    }
}

void Parser::tableConstraint(Statement& st)
{
    if (acceptKw("CONSTRAINT")) identifier();
    if (acceptKw("PRIMARY")) {
        expectKw("KEY");
        st.primaryKey = parenNameList();
    } else if (acceptKw("UNIQUE")) {
        st.uniqueKeys.push_back(parenNameList());
    } else if (acceptKw("FOREIGN")) {
        // Referential constraints are the server's business; the engine does not enforce them.
        expectKw("KEY");
        parenNameList();
        expectKw("REFERENCES");
        dottedName();
        if (isSym("(")) parenNameList();
        if (acceptKw("ON")) { expectKw("DELETE"); take(); if (isKw("NULL")) take(); }
    } else if (acceptKw("CHECK")) {
        unsupported(QStringLiteral("CHECK constraint"));
    } else {
        error(QStringLiteral("expected a constraint"));
    }
    skipStorageClauses();
}

void Parser::columnDefinition(Statement& st)
{
    ColumnDef def;
    def.name = identifier();
    typeName(&def);
    for (;;) {
        if (acceptKw("DEFAULT")) {
            const int b = peek().pos;
            def.defaultValue = additive();
            def.defaultText = sql_.mid(b, toks_[p_ - 1].end - b);
        } else if (isKw("NOT") && isKw("NULL", 1)) {
            take(); take();
            def.notNull = true;
        } else if (acceptKw("NULL")) {
        } else if (acceptKw("CONSTRAINT")) {
            identifier();
        } else if (acceptKw("PRIMARY")) {
            expectKw("KEY");
            def.primaryKey = true;
        } else if (acceptKw("UNIQUE")) {
            def.unique = true;
        } else if (acceptKw("REFERENCES")) {
            dottedName();
            if (isSym("(")) parenNameList();
        } else if (isKw("CHECK")) {
            unsupported(QStringLiteral("CHECK constraint"));
        } else if (isKw("ENABLE") || isKw("DISABLE") || isKw("USING")) {
            skipStorageClauses();
        } else {
            break;
        }
    }
    st.columnDefs.push_back(std::move(def));
}

std::shared_ptr<Statement> Parser::createStatement()
{
    expectKw("CREATE");
    auto st = std::make_shared<Statement>();
    if (acceptKw("OR")) { expectKw("REPLACE"); st->orReplace = true; }
    if (acceptKw("FORCE") || (isKw("NO") && isKw("FORCE", 1) && (take(), take(), true))) {}
    if (acceptKw("GLOBAL")) {
        expectKw("TEMPORARY");
        st->globalTemporary = true;
    }
    if (acceptKw("TABLE")) {
        st->k = Statement::K::CreateTable;
        st->name = dottedName();
        if (isSym("(")) {
            take();
            do {
                if (isKw("CONSTRAINT") || isKw("PRIMARY") || isKw("UNIQUE") || isKw("FOREIGN") || isKw("CHECK"))
                    tableConstraint(*st);
                else
                    columnDefinition(*st);
            } while (acceptSym(","));
            expectSym(")");
        }
        if (acceptKw("ON")) {
            expectKw("COMMIT");
            if (acceptKw("PRESERVE")) st->preserveRows = true;
            else expectKw("DELETE");
            expectKw("ROWS");
        }
        skipStorageClauses();
        if (acceptKw("AS")) st->query = query();
        if (st->columnDefs.empty() && !st->query) error(QStringLiteral("expected column definitions"));
        return st;
    }
    if (acceptKw("VIEW")) {
        st->k = Statement::K::CreateView;
        st->name = dottedName();
        if (isSym("(")) st->columns = parenNameList();
        expectKw("AS");
        st->query = query();
        if (acceptKw("WITH")) {
            if (acceptKw("READ")) expectKw("ONLY");
            else { expectKw("CHECK"); expectKw("OPTION"); }
        }
        return st;
    }
    if (acceptKw("SEQUENCE")) {
        st->k = Statement::K::CreateSequence;
        st->name = dottedName();
        while (!atEnd() && !isSym(";")) {
            if (acceptKw("START")) {
                expectKw("WITH");
                bool neg = acceptSym("-");
                st->seqStart = take().text.toLongLong() * (neg ? -1 : 1);
            } else if (acceptKw("INCREMENT")) {
                expectKw("BY");
                bool neg = acceptSym("-");
                st->seqIncrement = take().text.toLongLong() * (neg ? -1 : 1);
            } else if (acceptKw("MINVALUE") || acceptKw("MAXVALUE") || acceptKw("CACHE")) {
                acceptSym("-");
                take();
            } else if (peek().t == Token::T::Ident) {
                take();   // NOCACHE, NOCYCLE, ORDER, NOMAXVALUE...
            } else {
                error(QStringLiteral("unknown sequence option"));
            }
        }
        return st;
    }
    bool unique = acceptKw("UNIQUE");
    if (acceptKw("BITMAP")) {}
    if (acceptKw("INDEX")) {
        st->k = Statement::K::CreateIndex;
        st->uniqueIndex = unique;
        st->name = dottedName();
        expectKw("ON");
        st->indexTable = dottedName();
        expectSym("(");
        do {
            if (!isIdentToken()) unsupported(QStringLiteral("function-based index"));
            st->indexColumns << identifier();
            if (isSym("(")) unsupported(QStringLiteral("function-based index"));
            acceptKw("ASC") || acceptKw("DESC");
        } while (acceptSym(","));
        expectSym(")");
        skipStorageClauses();
        return st;
    }
    if (isKw("PACKAGE") || isKw("PROCEDURE") || isKw("FUNCTION") || isKw("TRIGGER") || isKw("TYPE") || isKw("SYNONYM"))
        unsupported(QStringLiteral("CREATE ") + peek().text);
    error(QStringLiteral("unknown CREATE statement"));
}

std::shared_ptr<Statement> Parser::alterStatement()
{
    expectKw("ALTER");
    expectKw("TABLE");
    auto st = std::make_shared<Statement>();
    st->name = dottedName();
    if (acceptKw("ADD")) {
        st->k = Statement::K::AlterTableAdd;
        if (isKw("CONSTRAINT") || isKw("PRIMARY") || isKw("UNIQUE") || isKw("FOREIGN")) {
            tableConstraint(*st);
            return st;
        }
        if (acceptSym("(")) {
            do { columnDefinition(*st); } while (acceptSym(","));
            expectSym(")");
        } else {
            columnDefinition(*st);
        }
        return st;
    }
    unsupported(QStringLiteral("ALTER TABLE ") + peek().text);
}

std::shared_ptr<Statement> Parser::dropStatement()
{
    expectKw("DROP");
    auto st = std::make_shared<Statement>();
    st->k = Statement::K::Drop;
    if (isKw("TABLE") || isKw("VIEW") || isKw("SEQUENCE") || isKw("INDEX")) st->objectKind = take().text;
    else unsupported(QStringLiteral("DROP ") + peek().text);
    st->name = dottedName();
    if (acceptKw("CASCADE")) acceptKw("CONSTRAINTS");
    acceptKw("PURGE");
    return st;
}

std::shared_ptr<Statement> Parser::lockStatement()
{
    expectKw("LOCK");
    expectKw("TABLE");
    auto st = std::make_shared<Statement>();
    st->k = Statement::K::LockTable;
    do { st->lockTables.push_back(dottedName()); } while (acceptSym(","));
    expectKw("IN");
    while (!isKw("MODE") && !atEnd()) take();   // EXCLUSIVE, ROW SHARE, SHARE UPDATE...
    expectKw("MODE");
    if (acceptKw("NOWAIT")) st->lockWaitSeconds = 0;
    else if (acceptKw("WAIT")) st->lockWaitSeconds = take().text.toInt();
    return st;
}

} // namespace

std::shared_ptr<Statement> parseStatement(const QString& sql)
{
    Parser p(sql);
    return p.statement();
}

bool isPlsqlBlock(const QString& sql)
{
    // The first token decides. Any other statement is tokenized once, by its parse; a block is
    // tokenized whole here, so its lexical errors are raised when it is prepared, as before.
    const auto first = tokenize(sql, 1);
    if (first.empty() || first[0].t != Token::T::Ident) return false;
    const QString& w = first[0].text;
    if (w != QLatin1String("BEGIN") && w != QLatin1String("DECLARE")) return false;
    tokenize(sql);
    return true;
}

} // namespace oracle::sql
