// The PL/SQL interpreter. A block is parsed into a tree of statements; every expression and SQL
// statement in it is kept as SQL text in which the block's variables have become binds named
// KRV$V_<name> (record fields KRV$V_<record>$<field>, cursor attributes KRV$V_<cursor>$$<attr>),
// and is run by the session's SQL engine when the statement executes (a simple table-free
// expression by the evaluator of plsql_eval.h, which gives the statement's value).
#include "platform/oracle/plsql.h"

#include "platform/oracle/plsql_eval.h"

#include "platform/oracle/engine_impl.h"

#include "platform/oracle/sql_parser.h"
#include "platform/oracle/functions/format_internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <QHash>
#include <QSet>
#include <map>
#include <unordered_map>
#include <mutex>

using korvel::Variant;

namespace oracle {

namespace {

using sql::Token;

const QString kVarPrefix = QStringLiteral("KRV$V_");

std::atomic<bool> fastExpressions{true};

struct PStmt;
using PStmtP = std::shared_ptr<PStmt>;
using PBody = std::vector<PStmtP>;

struct CursorParam {
    QString name, type;
    QString defaultSql;   // SELECT <expr> FROM DUAL, empty when the argument is required
};

struct Decl {
    QString name;
    enum class K { Variable, Record, Cursor, Exception } k = K::Variable;
    QString initSql;   // SELECT <expr> FROM DUAL, empty for Null
    QString querySql;  // cursor query
    QString type;      // declared type, upper case without blanks: NUMBER(15,2), VARCHAR2(20)
    std::vector<CursorParam> params;   // a cursor's parameters, binds of its query while it opens
    // A cursor FOR UPDATE reads its first table's ROWID as one more, hidden, last column, so that
    // WHERE CURRENT OF can name the row fetched last.
    bool forUpdate = false;
    int code = 0;      // an exception's Oracle error, named by PRAGMA EXCEPTION_INIT
};

struct Handler {
    QStringList names;   // NO_DATA_FOUND, OTHERS, user exceptions...
    PBody body;
};

struct PStmt {
    enum class K {
        Null, Assign, If, Loop, While, ForRange, ForQuery, Exit, Sql, SelectInto, Call, Commit, Rollback,
        Raise, Block, Open, Fetch, Close, Return, Savepoint
    };
    K k = K::Null;
    QString target;              // Assign: variable key or ":BIND"; loops: loop variable
    QString sql;                 // expression / condition / statement SQL
    QString sql2;                // ForRange upper bound
    bool reverse = false;
    QStringList targets;         // SelectInto / Fetch targets (variable keys or ":BIND")
    QString routine;             // Call: dotted name
    std::vector<QString> args;   // Call: argument expressions (SELECT ... FROM DUAL)
    std::vector<QString> argTargets;   // Call: the writable variable of each argument, or empty
    std::vector<std::pair<QString, PBody>> branches;   // If: condition -> body ("" for ELSE)
    // Sql: an INSERT ... VALUES whose table-free expressions stand as binds KRV$X_<n>, each
    // evaluated by the block (SELECT <expr> FROM DUAL) when it gives a number the bind carries.
    QString liftedSql;
    std::vector<std::shared_ptr<const plsql::FastExpr>> lifted;
    PBody body;
    // Block
    std::vector<Decl> decls;
    std::vector<Handler> handlers;
    int line = 0;
};

// Named exceptions and the ORA numbers they stand for.
int exceptionCode(const QString& name)
{
    static const QHash<QString, int> codes = {
        {QStringLiteral("NO_DATA_FOUND"), 1403}, {QStringLiteral("TOO_MANY_ROWS"), 1422},
        {QStringLiteral("ZERO_DIVIDE"), 1476}, {QStringLiteral("DUP_VAL_ON_INDEX"), 1},
        {QStringLiteral("VALUE_ERROR"), 6502}, {QStringLiteral("INVALID_NUMBER"), 1722},
        {QStringLiteral("INVALID_CURSOR"), 1001}, {QStringLiteral("CURSOR_ALREADY_OPEN"), 6511},
        {QStringLiteral("CASE_NOT_FOUND"), 6592},
    };
    return codes.value(name, 0);
}

const QString kSqlerrmFunction = QStringLiteral("SYS.KRV$SQLERRM");

QString exceptionText(int code)
{
    switch (code) {
    case 1403: return QStringLiteral("no data found");
    case 1422: return QStringLiteral("exact fetch returns more than requested number of rows");
    case 1476: return QStringLiteral("divisor is equal to zero");
    case 1: return QStringLiteral("unique constraint violated");
    case 6502: return QStringLiteral("PL/SQL: numeric or value error");
    case 1722: return QStringLiteral("invalid number");
    case 1001: return QStringLiteral("invalid cursor");
    case 6511: return QStringLiteral("PL/SQL: cursor already open");
    case 6592: return QStringLiteral("CASE not found while executing CASE statement");
    default: return QStringLiteral("unhandled user-defined exception");
    }
}

// The text of an error this interpreter knows; none for any other.
QString errorText(int code)
{
    const QString text = exceptionText(code);
    return code == 6510 || text != exceptionText(6510) ? text : QString();
}

// SQLERRM(code): the message Oracle keeps for an SQLCODE.
Variant sqlerrmOf(Session&, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull()) return Variant();
    const qint64 code = args[0].AsInteger();
    if (code == 0) return Variant(QStringLiteral("ORA-0000: normal, successful completion"));
    if (code == 1) return Variant(QStringLiteral("User-Defined Exception"));
    if (code > 0 && code != 100) return Variant(QStringLiteral("-%1: non-ORACLE exception ").arg(code));
    const qint64 number = code == 100 ? 1403 : -code;
    const QString text = errorText(int(number));
    if (text.isEmpty() && number >= 20000 && number <= 20999) return Variant(QStringLiteral("ORA-%1: ").arg(number, 5, 10, QLatin1Char('0')));
    if (text.isEmpty()) return Variant(QStringLiteral("ORA-%1: Message %2 not found;  product=RDBMS; facility=ORA").arg(number, 5, 10, QLatin1Char('0')).arg(number));
    return Variant(QStringLiteral("ORA-%1: %2").arg(number, 5, 10, QLatin1Char('0')).arg(text));
}

// A user-declared exception travels as ORA-06510 with its name.
class UserException : public OracleError {
public:
    explicit UserException(const QString& n) : OracleError(6510, QStringLiteral("PL/SQL: unhandled user-defined exception")), name(n) {}
    QString name;
};

// The width of a CHAR(n) or NCHAR(n) declared type (upper case without blanks, CHAR alone is
// CHAR(1)); 0 for any other type.
int charTypeWidth(const QString& type)
{
    const QString base = type.section(QLatin1Char('('), 0, 0);
    if (base != QLatin1String("CHAR") && base != QLatin1String("NCHAR")) return 0;
    if (!type.contains(QLatin1Char('('))) return 1;
    int width = 0;
    for (QChar c : type.section(QLatin1Char('('), 1)) {
        if (!c.isDigit()) break;
        width = std::min(width * 10 + c.digitValue(), 32767);
    }
    return width;
}

class Parser {
public:
    explicit Parser(const QString& text) : text_(text), toks_(sql::tokenize(text)) {}

    PStmtP block()
    {
        auto b = blockBody();
        acceptSym(";");
        if (!atEnd()) error(QStringLiteral("text after the end of the block"));
        return b;
    }

private:
    const QString& text_;
    std::vector<Token> toks_;
    size_t p_ = 0;
    // Names declared in the enclosing scopes, with their kind; beside each scope, the width of
    // its CHAR(n) variables.
    std::vector<QHash<QString, Decl::K>> scopes_;
    std::vector<QHash<QString, int>> charWidths_;
    void openScope()
    {
        scopes_.emplace_back();
        charWidths_.emplace_back();
    }
    void closeScope()
    {
        scopes_.pop_back();
        charWidths_.pop_back();
    }
    // The width of a CHAR(n) variable of that name, 0 when the name is no such variable.
    int charWidth(const QString& name) const
    {
        for (size_t i = scopes_.size(); i-- > 0;)
            if (scopes_[i].contains(name)) return charWidths_[i].value(name);
        return 0;
    }

    const Token& peek(int a = 0) const { return toks_[std::min(p_ + a, toks_.size() - 1)]; }
    const Token& take() { const Token& t = toks_[p_]; if (p_ + 1 < toks_.size()) ++p_; return t; }
    bool atEnd() const { return peek().t == Token::T::End; }
    bool isKw(const char* k, int a = 0) const { return peek(a).t == Token::T::Ident && peek(a).text == QLatin1String(k); }
    bool isSym(const char* s, int a = 0) const { return peek(a).t == Token::T::Symbol && peek(a).text == QLatin1String(s); }
    bool acceptKw(const char* k) { if (isKw(k)) { take(); return true; } return false; }
    bool acceptSym(const char* s) { if (isSym(s)) { take(); return true; } return false; }
    void expectKw(const char* k) { if (!acceptKw(k)) error(QStringLiteral("expected %1").arg(QLatin1String(k))); }
    void expectSym(const char* s) { if (!acceptSym(s)) error(QStringLiteral("expected \"%1\"").arg(QLatin1String(s))); }
    [[noreturn]] void error(const QString& what) const
    {
        const Token& t = peek();
        const int line = text_.left(t.pos).count(QLatin1Char('\n')) + 1;
        raiseOra(6550, QStringLiteral("line %1, column %2:\nPLS-00103: %3 near \"%4\"").arg(line).arg(t.pos - text_.lastIndexOf(QLatin1Char('\n'), t.pos - 1)).arg(what, t.t == Token::T::End ? QStringLiteral("end of block") : t.raw));
    }
    [[noreturn]] void unsupported(const QString& what) const
    {
        raiseOra(3001, QStringLiteral("unimplemented feature: %1 in PL/SQL block \"%2\"").arg(what, text_.simplified()));
    }

    const Decl::K* lookup(const QString& name) const
    {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto f = it->find(name);
            if (f != it->end()) return &*f;
        }
        return nullptr;
    }

    // The tokens [from, to) as SQL text, the block's names turned into binds.
    QString sqlText(size_t from, size_t to) const
    {
        QString out;
        for (size_t i = from; i < to; ++i) {
            const Token& t = toks_[i];
            QString piece = t.raw;
            const bool afterDot = i > from && toks_[i - 1].t == Token::T::Symbol && toks_[i - 1].text == QLatin1String(".");
            if (t.t == Token::T::Ident && !afterDot) {
                const QString n = t.text;
                const Decl::K* k = lookup(n);
                const bool dotNext = i + 2 < to && toks_[i + 1].t == Token::T::Symbol && toks_[i + 1].text == QLatin1String(".") && toks_[i + 2].t != Token::T::Symbol;
                const bool pctNext = i + 2 < to && toks_[i + 1].t == Token::T::Symbol && toks_[i + 1].text == QLatin1String("%") && toks_[i + 2].t == Token::T::Ident;
                if (pctNext && (k || n == QLatin1String("SQL"))) {
                    piece = QLatin1Char(':') + kVarPrefix + n + QStringLiteral("$$") + toks_[i + 2].text;
                    i += 2;
                } else if (k && *k == Decl::K::Record && dotNext) {
                    piece = QLatin1Char(':') + kVarPrefix + n + QLatin1Char('$') + toks_[i + 2].text;
                    i += 2;
                } else if (k && *k == Decl::K::Variable) {
                    piece = QLatin1Char(':') + kVarPrefix + n;
                    // A CHAR(n) variable is of its type in the statement too: it compares
                    // blank-padded with literals and other CHAR values, not with a VARCHAR2.
                    if (const int width = charWidth(n)) piece = QStringLiteral("CAST ( %1 AS CHAR(%2) )").arg(piece).arg(width);
                } else if (n == QLatin1String("SQLERRM") && i + 1 < to && toks_[i + 1].t == Token::T::Symbol && toks_[i + 1].text == QLatin1String("(")) {
                    piece = kSqlerrmFunction;   // SQLERRM(code): the message of that code
                } else if (n == QLatin1String("SQLERRM") || n == QLatin1String("SQLCODE")) {
                    piece = QLatin1Char(':') + kVarPrefix + n;
                } else if (n == QLatin1String("TRUE")) {
                    piece = QStringLiteral("1");
                } else if (n == QLatin1String("FALSE")) {
                    piece = QStringLiteral("0");
                }
            }
            // A block's literal may be longer than SQL's 4000 characters: it goes in pieces.
            if (t.t == Token::T::String && t.text.size() > 4000) {
                QStringList parts;
                for (qsizetype k = 0; k < t.text.size(); k += 4000) parts << QLatin1Char('\'') + t.text.mid(k, 4000).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
                piece = QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
            }
            if (!out.isEmpty()) out += QLatin1Char(' ');
            out += piece;
        }
        return out;
    }

    // Scans to the first of the stop words/symbols at parenthesis depth 0; returns its index.
    size_t scanTo(std::initializer_list<const char*> words, std::initializer_list<const char*> syms = {}) const
    {
        int depth = 0;
        for (size_t i = p_; i < toks_.size(); ++i) {
            const Token& t = toks_[i];
            if (t.t == Token::T::End) return i;
            if (t.t == Token::T::Symbol) {
                if (t.text == QLatin1String("(")) ++depth;
                // The parenthesis that closes a nested one (a call's) is no stop.
                else if (t.text == QLatin1String(")") && --depth == 0) continue;
            }
            if (depth > 0) continue;
            if (depth < 0) return i;
            if (t.t == Token::T::Ident)
                for (const char* w : words)
                    if (t.text == QLatin1String(w)) return i;
            if (t.t == Token::T::Symbol)
                for (const char* s : syms)
                    if (t.text == QLatin1String(s)) return i;
        }
        return toks_.size() - 1;
    }

    QString expressionTo(std::initializer_list<const char*> words, std::initializer_list<const char*> syms = {})
    {
        const size_t end = scanTo(words, syms);
        if (end == p_) error(QStringLiteral("expression expected"));
        const QString e = sqlText(p_, end);
        p_ = end;
        return QStringLiteral("SELECT ") + e + QStringLiteral(" FROM DUAL");
    }
    QString conditionTo(std::initializer_list<const char*> words, std::initializer_list<const char*> syms = {})
    {
        const size_t end = scanTo(words, syms);
        if (end == p_) error(QStringLiteral("condition expected"));
        const QString e = sqlText(p_, end);
        p_ = end;
        return QStringLiteral("SELECT CASE WHEN ") + e + QStringLiteral(" THEN 1 ELSE 0 END FROM DUAL");
    }

    // A writable name: a variable, a record field or a bind.
    QString targetName()
    {
        if (peek().t == Token::T::Bind) return QLatin1Char(':') + take().text;
        const QString n = take().text;
        if (isSym(".")) {
            take();
            return n + QLatin1Char('$') + take().text;
        }
        return n;
    }

    PStmtP blockBody()
    {
        auto b = std::make_shared<PStmt>();
        b->k = PStmt::K::Block;
        openScope();
        if (acceptKw("DECLARE")) declarations(*b);
        expectKw("BEGIN");
        b->body = statements();
        if (acceptKw("EXCEPTION")) {
            while (acceptKw("WHEN")) {
                Handler h;
                do { h.names << take().text; } while (acceptKw("OR"));
                expectKw("THEN");
                h.body = statements();
                b->handlers.push_back(std::move(h));
            }
        }
        expectKw("END");
        if (peek().t == Token::T::Ident && !isKw("IF") && !isKw("LOOP")) take();   // END label
        closeScope();
        return b;
    }

    void declarations(PStmt& b)
    {
        while (!isKw("BEGIN") && !atEnd()) {
            Decl d;
            if (acceptKw("CURSOR")) {
                cursorDeclaration(d);
                scopes_.back().insert(d.name, d.k);
                if (d.forUpdate) forUpdate_.insert(d.name);
                else forUpdate_.remove(d.name);
                b.decls.push_back(d);
                continue;
            }
            if (isKw("PRAGMA") && peek(1).text == QLatin1String("EXCEPTION_INIT")) {
                exceptionInit(b);
                continue;
            }
            if (isKw("PROCEDURE") || isKw("FUNCTION") || isKw("TYPE") || isKw("PRAGMA")) unsupported(QStringLiteral("local ") + peek().text);
            d.name = take().text;
            acceptKw("CONSTANT");
            if (acceptKw("EXCEPTION")) {
                d.k = Decl::K::Exception;
            } else {
                // The type: anything up to := / DEFAULT / NOT NULL / ;, where %ROWTYPE makes a record.
                const size_t typeStart = p_;
                while (!atEnd() && !isSym(":=") && !isKw("DEFAULT") && !isSym(";") && !isKw("NOT")) d.type += take().text.toUpper();
                for (size_t i = typeStart; i + 1 < p_; ++i)
                    if (toks_[i].text == QLatin1String("%") && toks_[i + 1].text == QLatin1String("ROWTYPE")) d.k = Decl::K::Record;
                if (acceptKw("NOT")) expectKw("NULL");
                if (acceptSym(":=") || acceptKw("DEFAULT")) d.initSql = expressionTo({}, {";"});
            }
            expectSym(";");
            scopes_.back().insert(d.name, d.k);
            if (const int width = d.k == Decl::K::Variable ? charTypeWidth(d.type) : 0) charWidths_.back().insert(d.name, width);
            b.decls.push_back(d);
        }
    }

    // PRAGMA EXCEPTION_INIT(name, -code): the exception of this block stands for that Oracle error.
    void exceptionInit(PStmt& b)
    {
        take();
        take();
        expectSym("(");
        const QString name = take().text;
        expectSym(",");
        const bool negative = acceptSym("-");
        bool ok = false;
        const int number = take().text.toInt(&ok);
        expectSym(")");
        expectSym(";");
        auto d = std::find_if(b.decls.begin(), b.decls.end(), [&](const Decl& x) { return x.k == Decl::K::Exception && x.name == name; });
        if (d == b.decls.end()) error(QStringLiteral("PLS-00109: unknown exception name '%1' in PRAGMA EXCEPTION_INIT").arg(name));
        // 100 is NO_DATA_FOUND's SQLCODE; other codes are the negative of the error's number.
        if (!ok || (negative ? number < 1 || number > 1000000 : number != 100))
            error(QStringLiteral("PLS-00701: illegal ORACLE error number %1 for PRAGMA EXCEPTION_INIT").arg(number));
        d->code = negative ? number : 1403;
    }

    // CURSOR c [(p [IN] type [:= default], ...)] IS query; the parameters are names of the query only.
    void cursorDeclaration(Decl& d)
    {
        d.name = take().text;
        d.k = Decl::K::Cursor;
        openScope();
        struct Pop { Parser& p; ~Pop() { p.closeScope(); } } pop{*this};
        if (acceptSym("(")) {
            do {
                CursorParam p;
                p.name = take().text;
                acceptKw("IN");
                while (!atEnd() && !isSym(",") && !isSym(")") && !isSym(":=") && !isKw("DEFAULT")) p.type += take().text.toUpper();
                if (p.type.isEmpty()) error(QStringLiteral("expected the parameter's type"));
                if (acceptSym(":=") || acceptKw("DEFAULT")) p.defaultSql = expressionTo({}, {",", ")"});
                scopes_.back().insert(p.name, Decl::K::Variable);
                d.params.push_back(p);
            } while (acceptSym(","));
            expectSym(")");
        }
        expectKw("IS");
        const size_t start = p_, end = scanTo({}, {";"});
        // The first FROM and FOR UPDATE of the query's own level.
        size_t from = 0, firstTable = 0;
        int depth = 0;
        for (size_t i = start; i < end; ++i) {
            const Token& t = toks_[i];
            if (t.t == Token::T::Symbol && t.text == QLatin1String("(")) ++depth;
            if (t.t == Token::T::Symbol && t.text == QLatin1String(")")) --depth;
            if (depth != 0 || t.t != Token::T::Ident) continue;
            if (t.text == QLatin1String("FROM") && !from) from = i;
            if (t.text == QLatin1String("FOR") && i + 1 < end && toks_[i + 1].text == QLatin1String("UPDATE")) d.forUpdate = true;
        }
        if (d.forUpdate) {
            if (!from || from + 1 >= end || toks_[from + 1].t != Token::T::Ident) unsupported(QStringLiteral("FOR UPDATE cursor over no table"));
            firstTable = from + 1;
            // The row is named by the table's alias, or by its own name.
            size_t last = firstTable;
            while (last + 2 < end && toks_[last + 1].text == QLatin1String(".")) last += 2;
            static const QSet<QString> notAlias = {QStringLiteral("WHERE"), QStringLiteral("FOR"), QStringLiteral("ORDER"), QStringLiteral("GROUP"),
                                                   QStringLiteral("JOIN"), QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
                                                   QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("NATURAL")};
            QString name = toks_[last].raw;
            if (last + 1 < end && toks_[last + 1].t == Token::T::Ident && !notAlias.contains(toks_[last + 1].text)) name = toks_[last + 1].raw;
            d.querySql = sqlText(start, from) + QStringLiteral(" , ") + name + QStringLiteral(" . ROWID ") + sqlText(from, end);
        } else {
            d.querySql = sqlText(start, end);
        }
        p_ = end;
        expectSym(";");
    }

    // Cursors declared FOR UPDATE, which WHERE CURRENT OF may name.
    QSet<QString> forUpdate_;

    // The DML statement up to ";", WHERE CURRENT OF c naming the row c fetched last.
    QString dmlText()
    {
        const size_t end = scanTo({}, {";"});
        QString out;
        size_t from = p_;
        for (size_t i = p_; i + 2 < end; ++i) {
            if (toks_[i].t != Token::T::Ident || toks_[i].text != QLatin1String("CURRENT") || toks_[i + 1].text != QLatin1String("OF")) continue;
            const QString c = toks_[i + 2].text;
            if (!lookup(c) || *lookup(c) != Decl::K::Cursor) {
                p_ = i + 2;
                error(QStringLiteral("PLS-00402: cursor expected after CURRENT OF"));
            }
            if (!forUpdate_.contains(c)) {
                p_ = i + 2;
                raiseOra(6550, QStringLiteral("PLS-00404: cursor '%1' must be declared with FOR UPDATE to use with CURRENT OF").arg(c));
            }
            out += sqlText(from, i) + QStringLiteral(" ROWID = :") + kVarPrefix + c + QStringLiteral("$$ROWID ");
            from = i + 3;
            i += 2;
        }
        out += sqlText(from, end);
        p_ = end;
        return out;
    }

    // INSERT INTO t [(columns)] VALUES (...): each value of more than one token that the block can
    // evaluate becomes a bind of its own, so the row is written without SQL functions.
    void liftValues(PStmt& s, size_t from, size_t end) const
    {
        auto sym = [&](size_t i, const char* t) { return toks_[i].t == Token::T::Symbol && toks_[i].text == QLatin1String(t); };
        if (from + 1 >= end || toks_[from + 1].t != Token::T::Ident || toks_[from + 1].text != QLatin1String("INTO")) return;
        size_t values = 0;
        int depth = 0;
        for (size_t i = from + 2; i < end && !values; ++i) {
            if (sym(i, "(")) ++depth;
            else if (sym(i, ")")) --depth;
            else if (depth == 0 && toks_[i].t == Token::T::Ident && toks_[i].text == QLatin1String("VALUES")) values = i;
        }
        if (!values || values + 2 >= end || !sym(values + 1, "(") || !sym(end - 1, ")")) return;
        std::vector<std::pair<size_t, size_t>> items;
        size_t start = values + 2;
        depth = 0;
        for (size_t i = start; i < end - 1; ++i) {
            if (sym(i, "(")) ++depth;
            else if (sym(i, ")") && --depth < 0) return;   // the list closed before the end
            else if (depth == 0 && sym(i, ",")) {
                items.emplace_back(start, i);
                start = i + 1;
            }
        }
        items.emplace_back(start, end - 1);
        QString text = sqlText(from, values + 2);
        std::vector<std::shared_ptr<const plsql::FastExpr>> lifted;
        for (size_t k = 0; k < items.size(); ++k) {
            const auto [a, b] = items[k];
            if (a >= b) return;
            QString piece = sqlText(a, b);
            if (b - a > 1) {
                if (auto e = plsql::fastExpression(QStringLiteral("SELECT ") + piece + QStringLiteral(" FROM DUAL"))) {
                    lifted.push_back(std::move(e));
                    piece = QStringLiteral(":KRV$X_%1").arg(lifted.size());
                }
            }
            text += (k ? QStringLiteral(" , ") : QStringLiteral(" ")) + piece;
        }
        if (lifted.empty()) return;
        s.liftedSql = text + QStringLiteral(" )");
        s.lifted = std::move(lifted);
    }

    // The arguments of OPEN c(...) or FOR r IN c(...), each as SELECT <expr> FROM DUAL.
    std::vector<QString> cursorArguments()
    {
        std::vector<QString> args;
        if (!acceptSym("(")) return args;
        if (!isSym(")")) {
            do { args.push_back(expressionTo({}, {",", ")"})); } while (acceptSym(","));
        }
        expectSym(")");
        return args;
    }

    PBody statements()
    {
        PBody out;
        while (!atEnd() && !isKw("END") && !isKw("EXCEPTION") && !isKw("ELSIF") && !isKw("ELSE") && !isKw("WHEN"))
            out.push_back(statement());
        return out;
    }

    // Nested blocks, IFs and loops are bounded, so that a block nested too deeply is refused
    // instead of exhausting the stack.
    int depth_ = 0;
    static constexpr int kMaxDepth = 255;

    PStmtP statement()
    {
        struct Nest {
            int& d;
            ~Nest() { --d; }
        } nest{++depth_};
        if (depth_ > kMaxDepth) raiseOra(6550, QStringLiteral("PLS-00123: program too large (nested more than %1 levels)").arg(kMaxDepth));
        auto s = std::make_shared<PStmt>();
        s->line = text_.left(peek().pos).count(QLatin1Char('\n')) + 1;
        if (isKw("BEGIN") || isKw("DECLARE")) {
            auto b = blockBody();
            expectSym(";");
            return b;
        }
        if (acceptKw("NULL")) { expectSym(";"); return s; }
        if (acceptKw("COMMIT")) { acceptKw("WORK"); expectSym(";"); s->k = PStmt::K::Commit; return s; }
        if (isKw("SAVEPOINT") || (isKw("ROLLBACK") && (isKw("TO", 1) || (isKw("WORK", 1) && isKw("TO", 2))))) {
            // Savepoints belong to the session's transaction: the SQL engine keeps them.
            s->k = PStmt::K::Savepoint;
            const size_t end = scanTo({}, {";"});
            s->sql = sqlText(p_, end);
            p_ = end;
            expectSym(";");
            return s;
        }
        if (acceptKw("ROLLBACK")) {
            acceptKw("WORK");
            expectSym(";");
            s->k = PStmt::K::Rollback;
            return s;
        }
        if (acceptKw("CASE")) return caseStatement(s);
        if (acceptKw("RETURN")) { expectSym(";"); s->k = PStmt::K::Return; return s; }
        if (acceptKw("IF")) return ifStatement(s);
        if (acceptKw("LOOP")) {
            s->k = PStmt::K::Loop;
            s->body = loopBody();
            return s;
        }
        if (acceptKw("WHILE")) {
            s->k = PStmt::K::While;
            s->sql = conditionTo({"LOOP"});
            expectKw("LOOP");
            s->body = loopBody();
            return s;
        }
        if (acceptKw("FOR")) return forStatement(s);
        if (acceptKw("EXIT")) {
            s->k = PStmt::K::Exit;
            if (acceptKw("WHEN")) s->sql = conditionTo({}, {";"});
            expectSym(";");
            return s;
        }
        if (acceptKw("RAISE")) {
            s->k = PStmt::K::Raise;
            if (!isSym(";")) s->target = take().text;
            expectSym(";");
            return s;
        }
        if (acceptKw("OPEN")) {
            s->k = PStmt::K::Open;
            s->target = take().text;
            s->args = cursorArguments();
            expectSym(";");
            return s;
        }
        if (acceptKw("CLOSE")) { s->k = PStmt::K::Close; s->target = take().text; expectSym(";"); return s; }
        if (acceptKw("FETCH")) return fetchStatement(s);
        if (isKw("EXECUTE")) unsupported(QStringLiteral("EXECUTE IMMEDIATE"));
        if (isKw("SELECT") || isKw("WITH")) return selectStatement(s);
        if (isKw("INSERT") || isKw("UPDATE") || isKw("DELETE") || isKw("LOCK") || isKw("MERGE")) {
            s->k = PStmt::K::Sql;
            const size_t from = p_;
            s->sql = dmlText();
            if (toks_[from].text == QLatin1String("INSERT")) liftValues(*s, from, p_);
            expectSym(";");
            return s;
        }
        return assignmentOrCall(s);
    }

    // IF ... THEN, its ELSIF branches and ELSE, after the IF.
    PStmtP ifStatement(PStmtP s)
    {
        s->k = PStmt::K::If;
        QString cond = conditionTo({"THEN"});
        expectKw("THEN");
        s->branches.emplace_back(cond, statements());
        while (acceptKw("ELSIF")) {
            cond = conditionTo({"THEN"});
            expectKw("THEN");
            s->branches.emplace_back(cond, statements());
        }
        if (acceptKw("ELSE")) s->branches.emplace_back(QString(), statements());
        expectKw("END");
        expectKw("IF");
        expectSym(";");
        return s;
    }

    // FOR over a range, a query or a cursor, after the FOR: its variable is known inside the loop only.
    PStmtP forStatement(PStmtP s)
    {
        s->target = take().text;
        expectKw("IN");
        if (acceptKw("REVERSE")) s->reverse = true;
        if (isSym("(")) {
            s->k = PStmt::K::ForQuery;
            take();
            const size_t end = scanTo({}, {")"});
            s->sql = sqlText(p_, end);
            p_ = end;
            expectSym(")");
        } else if (peek().t == Token::T::Ident && lookup(peek().text) && *lookup(peek().text) == Decl::K::Cursor) {
            s->k = PStmt::K::ForQuery;
            s->sql2 = take().text;   // the cursor, whose query is read at run time
            s->args = cursorArguments();
        } else {
            s->k = PStmt::K::ForRange;
            s->sql = expressionTo({}, {".."});
            expectSym("..");
            s->sql2 = expressionTo({"LOOP"});
        }
        expectKw("LOOP");
        openScope();
        scopes_.back().insert(s->target, s->k == PStmt::K::ForQuery ? Decl::K::Record : Decl::K::Variable);
        s->body = loopBody();
        closeScope();
        return s;
    }

    // FETCH cursor INTO targets, after the FETCH.
    PStmtP fetchStatement(PStmtP s)
    {
        s->k = PStmt::K::Fetch;
        s->target = take().text;
        expectKw("INTO");
        do { s->targets << targetName(); } while (acceptSym(","));
        expectSym(";");
        return s;
    }

    // An assignment, or a call of a procedure with its arguments (those that can receive an OUT value noted).
    PStmtP assignmentOrCall(PStmtP s)
    {
    const size_t start = p_;
    if (peek().t == Token::T::Bind || peek().t == Token::T::Ident) {
        const QString target = targetName();
        if (acceptSym(":=")) {
            s->k = PStmt::K::Assign;
            s->target = target;
            s->sql = expressionTo({}, {";"});
            expectSym(";");
            return s;
        }
        p_ = start;
    }
    s->k = PStmt::K::Call;
    QStringList name{take().text};
    while (acceptSym(".")) name << take().text;
    s->routine = name.join(QLatin1Char('.'));
    // A procedure of a linked database is the routine registered under "NAME@LINK".
    if (acceptSym("@")) s->routine += QLatin1Char('@') + take().text.toUpper();
    if (acceptSym("(")) {
        if (!isSym(")")) {
            do {
                if (peek().t == Token::T::Ident && isSym("=>", 1)) unsupported(QStringLiteral("named arguments"));
                const size_t argStart = p_;
                QString writable;
                // A plain variable, record field or bind can receive an OUT value.
                const bool single = (peek().t == Token::T::Bind && (isSym(",", 1) || isSym(")", 1)))
                    || (peek().t == Token::T::Ident && lookup(peek().text) && (isSym(",", 1) || isSym(")", 1)))
                    || (peek().t == Token::T::Ident && lookup(peek().text) && isSym(".", 1) && (isSym(",", 3) || isSym(")", 3)));
                if (single) {
                    writable = targetName();
                    p_ = argStart;
                }
                s->args.push_back(expressionTo({}, {",", ")"}));
                s->argTargets.push_back(writable);
            } while (acceptSym(","));
        }
        expectSym(")");
    }
    expectSym(";");
    return s;
    }

    PStmtP selectStatement(PStmtP s)
    {
        // SELECT items INTO targets FROM ...: the INTO list comes out of the SQL text.
        const size_t start = p_;
        const size_t into = scanTo({"INTO", "FROM"}, {";"});
        if (toks_[into].text != QLatin1String("INTO")) error(QStringLiteral("SELECT without INTO"));
        p_ = into + 1;
        do { s->targets << targetName(); } while (acceptSym(","));
        const size_t end = scanTo({}, {";"});
        s->sql = sqlText(start, into) + QLatin1Char(' ') + sqlText(p_, end);
        p_ = end;
        expectSym(";");
        s->k = PStmt::K::SelectInto;
        return s;
    }

    // CASE [selector] WHEN ... THEN ... [ELSE ...] END CASE: the branches of an IF; without ELSE,
    // no match raises CASE_NOT_FOUND.
    PStmtP caseStatement(PStmtP s)
    {
        s->k = PStmt::K::If;
        QString selector;
        if (!isKw("WHEN")) {
            const size_t end = scanTo({"WHEN"});
            selector = sqlText(p_, end);
            p_ = end;
        }
        if (!isKw("WHEN")) error(QStringLiteral("expected WHEN"));
        while (acceptKw("WHEN")) {
            const size_t end = scanTo({"THEN"});
            if (end == p_) error(QStringLiteral("expression expected"));
            const QString e = sqlText(p_, end);
            p_ = end;
            expectKw("THEN");
            const QString cond = selector.isEmpty() ? e : QStringLiteral("(%1) = (%2)").arg(selector, e);
            s->branches.emplace_back(QStringLiteral("SELECT CASE WHEN ") + cond + QStringLiteral(" THEN 1 ELSE 0 END FROM DUAL"), statements());
        }
        if (acceptKw("ELSE")) {
            s->branches.emplace_back(QString(), statements());
        } else {
            auto raise = std::make_shared<PStmt>();
            raise->k = PStmt::K::Raise;
            raise->target = QStringLiteral("CASE_NOT_FOUND");
            s->branches.emplace_back(QString(), PBody{raise});
        }
        expectKw("END");
        expectKw("CASE");
        if (peek().t == Token::T::Ident) take();
        expectSym(";");
        return s;
    }

    PBody loopBody()
    {
        PBody b = statements();
        expectKw("END");
        expectKw("LOOP");
        if (peek().t == Token::T::Ident) take();
        expectSym(";");
        return b;
    }
};

enum class Flow { Normal, Exit, Return };

// An INSERT with its values evaluated by the block, when every one is a number and stands in a
// number's place (see Interpreter::liftedDml).
struct Lifted {
    std::unique_ptr<Statement> q;
    std::vector<int> place;   // per parameter: the value's number from 1, 0 for a variable
    bool refused = false;
};

// A block's prepared DML statements, by the statement of its tree they run. A block called again
// in the session (the audit writer's, once per change) finds them prepared; each one is prepared
// again when the catalogue changed (Statement::reusable), and all are dropped when the session's
// user changes, since unqualified names are found in the user's schema.
struct KeptStatements {
    PStmtP tree;                 // keeps the statements the keys point to
    quint64 userEpoch = 0;
    bool inUse = false;          // a call of the block is running with them
    std::unordered_map<const PStmt*, std::unique_ptr<Statement>> dml;
    std::unordered_map<const PStmt*, Lifted> lifted;
};

class Interpreter {
public:
    Interpreter(Session& s, std::vector<std::pair<QString, Variant>>& binds, KeptStatements& kept) : s_(s), binds_(binds), kept_(&kept)
    {
        // The outermost scope and the blocks nested in it, without moving them as they come.
        scopes_.reserve(8);
        scopes_.emplace_back();
    }

    void run(const PStmt& block) { exec(block); }

private:
    Session& s_;
    std::vector<std::pair<QString, Variant>>& binds_;
    KeptStatements* kept_;
    std::vector<QHash<QString, Variant>> scopes_;
    // Counts the changes of the scopes' shape (a scope pushed or popped, a name added): a
    // variable's place found by name stays good while it is unchanged.
    quint64 shape_ = 1;
    struct ScopePop {
        Interpreter& in;
        ~ScopePop()
        {
            in.scopes_.pop_back();
            ++in.shape_;
        }
    };
    void pushScope(QHash<QString, Variant> scope = {})
    {
        scopes_.push_back(std::move(scope));
        ++shape_;
    }
    struct Slot {
        QString name;   // held, so that another text never comes to the same address
        quint64 shape = 0;
        Variant* v = nullptr;
    };
    // (A QHash: its buckets are found by a mask, where the standard map divides.)
    QHash<const QString*, Slot> slots_;
    // The variable a bind or key names, when found since the scopes last changed shape.
    const Slot* slotOf(const QString& name) const
    {
        // A loop reads the same few variables over and over: the last slots found answer first.
        Recent& r = recent_[(reinterpret_cast<quintptr>(&name) >> 3) % std::size(recent_)];
        if (r.key == &name && r.slot->shape == shape_ && r.slot->name.constData() == name.constData()) return r.slot;
        auto it = slots_.constFind(&name);
        if (it == slots_.constEnd() || it->shape != shape_ || it->name.constData() != name.constData()) return nullptr;
        r = {&name, &*it};
        return &*it;
    }
    // Slots found lately; each new slot may move the others, so it forgets them all.
    struct Recent {
        const QString* key = nullptr;
        const Slot* slot = nullptr;
    };
    mutable Recent recent_[8];
    Variant* remember(const QString& name, Variant* v)
    {
        std::fill(std::begin(recent_), std::end(recent_), Recent{});
        if (slots_.size() > 4096) slots_.clear();
        Slot& sl = slots_[&name];
        sl.name = name;
        sl.shape = shape_;
        sl.v = v;
        return v;
    }
    struct Cursor {
        std::unique_ptr<Statement> st;
        int count = 0;
        int columns = 0;   // without the hidden ROWID of a cursor FOR UPDATE
        Variant rowid;     // of the row fetched last
    };
    QHash<QString, const Decl*> cursors_;
    std::map<QString, Cursor> open_;

    // The declared type of a variable is kept beside it under this suffix.
    static inline const QString kTypeSuffix = QStringLiteral("\x01TYPE");
    static inline const QString kCodeSuffix = QStringLiteral("\x01CODE");

    // A value as a variable of the declared type keeps it: NUMBER(p,s) rounded (ORA-06502 when
    // too large or not a number), VARCHAR2(n) no longer than n (ORA-06502).
    Variant fitted(const QString& type, const Variant& v) const
    {
        if (v.IsNull()) return v;
        // A NUMBER without precision keeps any number as it is.
        if (type == QLatin1String("NUMBER") && v.type() != Variant::Type::String && v.type() != Variant::Type::Date) return v;
        const QString base = type.section(QLatin1Char('('), 0, 0);
        const QString inside = type.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        static const QSet<QString> numbers = {QStringLiteral("NUMBER"), QStringLiteral("INTEGER"), QStringLiteral("PLS_INTEGER"),
                                              QStringLiteral("BINARY_INTEGER"), QStringLiteral("NATURAL"), QStringLiteral("POSITIVE"),
                                              QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC"), QStringLiteral("INT"), QStringLiteral("SMALLINT")};
        static const QSet<QString> texts = {QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"), QStringLiteral("CHAR"), QStringLiteral("NVARCHAR2")};
        if (numbers.contains(base)) {
            int precision = inside.section(QLatin1Char(','), 0, 0).toInt();
            int scale = inside.section(QLatin1Char(','), 1, 1).toInt();
            const bool integer = base != QLatin1String("NUMBER") && base != QLatin1String("DECIMAL") && base != QLatin1String("NUMERIC");
            if (integer) scale = 0;
            detail::Decimal d;
            if (v.type() == Variant::Type::String) {
                try {
                    d = detail::implicitDecimal(v.AsString(), s_.nls());
                } catch (const OracleError&) {
                    raiseOra(6502, QStringLiteral("PL/SQL: numeric or value error: character to number conversion error"));
                }
            } else if (v.type() == Variant::Type::Integer) {
                d = detail::Decimal::fromInteger(v.AsInteger());
            } else if (v.IsNumeric()) {
                d = detail::decimalOfDouble(v.AsFloat());
            } else {
                return v;
            }
            if (precision == 0 && !integer && inside.isEmpty()) return v.type() == Variant::Type::String ? Variant(d.toDouble()) : v;
            if (precision == 0) precision = 38;
            try {
                d = detail::fitNumber(d, precision, scale);
            } catch (const OracleError&) {
                raiseOra(6502, QStringLiteral("PL/SQL: numeric or value error: number precision too large"));
            }
            if (d.isZero()) return Variant(qint64(0));
            if (d.point >= int(d.digits.size()) && d.point <= 18) return Variant(qint64(std::stoll((d.negative ? "-" : "") + d.integerDigits())));
            return Variant(d.toDouble());
        }
        // A length past anything a text can hold is as good as none, and never overflows.
        qint64 size = 0;
        for (QChar c : inside) {
            if (!c.isDigit()) break;
            size = std::min<qint64>(size * 10 + c.digitValue(), qint64(1) << 40);
        }
        if (texts.contains(base) && size > 0 && v.type() == Variant::Type::String && v.AsString().size() > size)
            raiseOra(6502, QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
        // A CHAR(n) variable holds its value blank-padded to n, as a CHAR(n) column does.
        if (const int width = charTypeWidth(type); width > 0 && v.type() == Variant::Type::String) {
            const QString text = v.AsString();
            if (text.size() > width) raiseOra(6502, QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
            if (text.size() < width) return Variant(text + QString(width - text.size(), QLatin1Char(' ')));
        }
        return v;
    }

    Variant* findVar(const QString& key)
    {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto f = it->find(key);
            if (f != it->end()) return &*f;
        }
        return builtin(key);
    }

    // As read(), without a copy when the bind is a variable found before.
    const Variant& readRef(const QString& param)
    {
        static const Variant null;
        if (const Slot* sl = slotOf(param)) return sl->v ? *sl->v : null;
        // A caller's bind is read where it is kept, without a copy.
        if (!param.startsWith(kVarPrefix))
            if (const Variant* b = callerBind(param)) return *b;
        return readScratch_ = read(param);
    }

    // The caller's binds come by the names the block's text gives them, as its statements' do.
    const Variant* callerBind(const QString& param) const
    {
        for (const auto& [n, v] : binds_)
            if (n == param) return &v;
        for (const auto& [n, v] : binds_)
            if (n.compare(param, Qt::CaseInsensitive) == 0) return &v;
        return nullptr;
    }

    Variant read(const QString& param)
    {
        if (const Slot* sl = slotOf(param)) return sl->v ? *sl->v : Variant();
        if (param.startsWith(kVarPrefix)) {
            const QString key = param.mid(kVarPrefix.size());
            if (key.endsWith(QLatin1String("$$ROWID"))) {
                // WHERE CURRENT OF: the row the open cursor fetched last.
                auto c = open_.find(key.chopped(7));
                if (c == open_.end()) raiseOra(1001, exceptionText(1001));
                return c->second.rowid;
            }
            // A record field not yet fetched reads as Null.
            if (Variant* v = remember(param, findVar(key))) return *v;
            return Variant();
        }
        if (const Variant* b = callerBind(param)) return *b;
        raiseOra(1008, QStringLiteral("not all variables bound"));
    }

    void write(const QString& target, const Variant& value)
    {
        if (target.startsWith(QLatin1Char(':'))) {
            const QString n = target.mid(1);
            for (auto& [bn, bv] : binds_)
                if (bn.compare(n, Qt::CaseInsensitive) == 0) { bv = value; return; }
            binds_.emplace_back(n, value);
            return;
        }
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto f = it->find(target);
            if (f == it->end()) continue;
            auto type = it->find(target + kTypeSuffix);
            *f = type == it->end() ? value : fitted(type->AsString(), value);
            return;
        }
        if (Variant* b = builtin(target)) {
            *b = value;
            return;
        }
        // A record field is created by its first assignment.
        scopes_.back().insert(target, value);
        ++shape_;
    }

    std::unique_ptr<Statement> prepare(const QString& sql)
    {
        auto st = s_.prepare(sql);
        bindAll(*st);
        return st;
    }

    // Binds each parameter to the variable or bind it names; `lifted` gives, per parameter, the
    // number from 1 of a value the block evaluated for it (0 for a variable).
    void bindAll(Statement& st, const std::vector<int>* lifted = nullptr)
    {
        const QStringList& names = st.parameterNames();
        for (int i = 0; i < names.size(); ++i) {
            const int k = lifted ? (*lifted)[size_t(i)] : 0;
            st.bind(i, k ? liftedValues_[size_t(k - 1)] : readRef(names[i]));
        }
    }

    // The DML statements of the block, kept prepared across a loop's iterations (and the block's
    // next calls in the session) while the catalogue stays as it was.
    std::unordered_map<const PStmt*, std::unique_ptr<Statement>>& dml_ = kept_->dml;

    Statement& prepareDml(const PStmt& st)
    {
        auto& slot = dml_[&st];
        if (slot && slot->reusable()) {
            bindAll(*slot);
            return *slot;
        }
        slot.reset();
        slot = prepare(st.sql);
        return *slot;
    }

    // The INSERT with its values evaluated here, when every one is a number and stands in a
    // number's place; null when the statement must compute them itself.
    std::unordered_map<const PStmt*, Lifted>& lifted_ = kept_->lifted;
    const PStmt* lastLiftedFor_ = nullptr;
    Lifted* lastLifted_ = nullptr;
    std::vector<Variant> liftedValues_;

    Statement* liftedDml(const PStmt& st)
    {
        // A loop runs the same INSERT again and again: the last one's entry is kept at hand
        // (the map's entries stay where they are).
        if (lastLiftedFor_ != &st) {
            lastLifted_ = &lifted_[&st];
            lastLiftedFor_ = &st;
        }
        Lifted& l = *lastLifted_;
        if (l.refused) return nullptr;
        liftedValues_.resize(st.lifted.size());
        for (size_t k = 0; k < st.lifted.size(); ++k)
            if (!plsql::evaluateNumber(*st.lifted[k], &Interpreter::readBind, this, s_.nls(), liftedValues_[k])) return nullptr;
        if (!l.q || !l.q->reusable()) {
            l.q = s_.prepare(st.liftedSql);
            l.place.clear();
            const QStringList& names = l.q->parameterNames();
            for (int i = 0; i < names.size(); ++i) {
                const bool value = names[i].startsWith(QLatin1String("KRV$X_"));
                // A number written into a text or date column takes the statement's conversion.
                if (value && l.q->parameterHint(i) != ColumnType::Number) {
                    l.refused = true;
                    l.q.reset();
                    return nullptr;
                }
                l.place.push_back(value ? names[i].mid(6).toInt() : 0);
            }
        }
        bindAll(*l.q, &l.place);
        return l.q.get();
    }

    // A variable's bind read by the key it is kept under (the bind's name without KRV$V_), as read() does.
    static const Variant& readBind(void* self, const QString& name, const QString& key)
    {
        static const Variant null;
        auto* in = static_cast<Interpreter*>(self);
        if (const Slot* sl = in->slotOf(key)) return sl->v ? *sl->v : null;
        if (key.isEmpty() || key.endsWith(QLatin1String("$$ROWID"))) return in->readScratch_ = in->read(name);
        if (Variant* v = in->remember(key, in->findVar(key))) return *v;
        return null;
    }
    Variant readScratch_;   // a bind read by value, for the evaluator

    // A table-free expression is evaluated here; anything else runs as the statement.
    // A text that is no number is VALUE_ERROR in the block's own expressions; only its SQL
    // statements raise INVALID_NUMBER.
    Variant eval(const QString& sql)
    {
        try {
            if (const auto f = fastExpressions.load(std::memory_order_relaxed) ? plsql::fastExpression(sql) : nullptr) {
                Variant v;
                if (plsql::evaluate(*f, &Interpreter::readBind, this, s_.nls(), v)) return v;
            }
            return evalStatement(sql);
        } catch (const OracleError& e) {
            if (e.code() != 1722) throw;
            raiseOra(6502, QStringLiteral("PL/SQL: numeric or value error: character to number conversion error"));
        }
    }

    Variant evalStatement(const QString& sql)
    {
        auto st = prepare(sql);
        st->execute();
        if (!st->next()) return Variant();
        return st->value(0);
    }

    bool test(const QString& sql) { return eval(sql).AsInteger() == 1; }

    // SQLCODE, SQLERRM, SQL%ROWCOUNT, %FOUND and %NOTFOUND live outside every scope (a name the
    // block declares hides them), at places that never move; a call sets nothing up for them.
    struct Builtin {
        QLatin1StringView name;
        Variant value;
    };
    Builtin builtins_[5] = {{QLatin1StringView("SQLCODE"), Variant(0)},
                            {QLatin1StringView("SQLERRM"), Variant()},
                            {QLatin1StringView("SQL$$ROWCOUNT"), Variant()},
                            {QLatin1StringView("SQL$$FOUND"), Variant()},
                            {QLatin1StringView("SQL$$NOTFOUND"), Variant()}};
    Variant* const rowCount_ = &builtins_[2].value;
    Variant* const found_ = &builtins_[3].value;
    Variant* const notFound_ = &builtins_[4].value;
    Variant* builtin(const QString& key)
    {
        for (Builtin& b : builtins_)
            if (key == b.name) return &b.value;
        return nullptr;
    }

    // The count set last: nothing else writes the three, and a loop of one-row statements sets
    // the same again and again.
    int lastRowCount_ = -1;

    void setRowCount(int n, bool found)
    {
        if (n == lastRowCount_ && found == (n > 0)) return;
        lastRowCount_ = found == (n > 0) ? n : -1;
        *rowCount_ = Variant(n);
        *found_ = Variant(found ? 1 : 0);
        *notFound_ = Variant(found ? 0 : 1);
    }

    // `columns` leaves out a cursor's hidden ROWID.
    void assignTargets(const QStringList& targets, Statement& st, int columns = -1)
    {
        if (columns < 0) columns = st.columnCount();
        // One record target takes the row by column name; otherwise targets match by position.
        if (targets.size() == 1 && columns > 1) {
            for (int c = 0; c < columns; ++c) write(targets[0] + QLatin1Char('$') + st.column(c).name.toUpper(), st.value(c));
            return;
        }
        if (targets.size() != columns) raiseOra(6550, QStringLiteral("PLS-00394: wrong number of values in the INTO list of a FETCH statement"));
        for (int c = 0; c < columns; ++c) write(targets[c], st.value(c));
    }

    // Opens a declared cursor with its arguments: they are its parameters' values while its query
    // is prepared (its binds are taken then).
    Cursor openCursor(const QString& name, const std::vector<QString>& argSql)
    {
        const Decl* d = cursors_.value(name);
        if (!d) raiseOra(1001, exceptionText(1001));
        if (argSql.size() > d->params.size() || (argSql.size() < d->params.size() && d->params[argSql.size()].defaultSql.isEmpty()))
            raiseOra(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name));
        QHash<QString, Variant> params;
        for (size_t i = 0; i < d->params.size(); ++i) {
            const CursorParam& p = d->params[i];
            if (i >= argSql.size() && p.defaultSql.isEmpty())
                raiseOra(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name));
            params.insert(p.name, fitted(p.type, eval(i < argSql.size() ? argSql[i] : p.defaultSql)));
        }
        pushScope(std::move(params));
        ScopePop pop{*this};
        Cursor c;
        c.st = prepare(d->querySql);
        c.st->execute();
        c.columns = c.st->columnCount() - (d->forUpdate ? 1 : 0);
        return c;
    }

    bool fetch(Cursor& c)
    {
        if (!c.st->next()) {
            c.rowid = Variant();
            return false;
        }
        ++c.count;
        if (c.columns < c.st->columnCount()) c.rowid = c.st->value(c.columns);
        return true;
    }

    Flow body(const PBody& stmts)
    {
        for (const auto& st : stmts) {
            const Flow f = exec(*st);
            if (f != Flow::Normal) return f;
        }
        return Flow::Normal;
    }

    Flow block(const PStmt& b)
    {
        pushScope();
        ScopePop pop{*this};
        try {
            for (const auto& d : b.decls) {
                if (d.k == Decl::K::Cursor) { cursors_[d.name] = &d; continue; }
                if (d.k == Decl::K::Exception) {
                    if (d.code) scopes_.back().insert(d.name + kCodeSuffix, Variant(d.code));
                    continue;
                }
                scopes_.back().insert(d.name, Variant());
                if (!d.type.isEmpty()) scopes_.back().insert(d.name + kTypeSuffix, Variant(d.type));
                ++shape_;
                if (!d.initSql.isEmpty()) write(d.name, eval(d.initSql));
            }
            return body(b.body);
        } catch (const OracleError& e) {
            const auto* user = dynamic_cast<const UserException*>(&e);
            for (const auto& h : b.handlers) {
                bool match = false;
                for (const auto& n : h.names) {
                    const Variant* named = findVar(n + kCodeSuffix);
                    if (n == QLatin1String("OTHERS")) match = true;
                    else if (user && user->name == n) match = true;
                    else if (!user && named && named->AsInteger() == e.code()) match = true;
                    else if (!user && exceptionCode(n) != 0 && exceptionCode(n) == e.code()) match = true;
                }
                if (!match) continue;
                Variant* code = findVar(QStringLiteral("SQLCODE"));
                Variant* errm = findVar(QStringLiteral("SQLERRM"));
                const Variant oldCode = *code, oldErrm = *errm;
                // A user-defined exception's SQLCODE is +1, as Oracle gives it.
                *code = Variant(user ? 1 : e.code() == 1403 ? 100 : -e.code());
                *errm = Variant(user ? QStringLiteral("User-Defined Exception") : e.message());
                current_.push_back(std::current_exception());
                struct PopEx { std::vector<std::exception_ptr>& v; ~PopEx() { v.pop_back(); } } popEx{current_};
                const Flow f = body(h.body);
                *code = oldCode;
                *errm = oldErrm;
                return f;
            }
            throw;
        }
    }

    std::vector<std::exception_ptr> current_;   // exceptions being handled, for a bare RAISE

    Flow exec(const PStmt& st)
    {
        switch (st.k) {
        case PStmt::K::Null:
            return Flow::Normal;
        case PStmt::K::Block:
            return block(st);
        case PStmt::K::Assign:
            write(st.target, eval(st.sql));
            return Flow::Normal;
        case PStmt::K::If:
            for (const auto& [cond, b] : st.branches)
                if (cond.isEmpty() || test(cond)) return body(b);
            return Flow::Normal;
        case PStmt::K::Loop:
            for (;;) {
                const Flow f = body(st.body);
                if (f == Flow::Exit) return Flow::Normal;
                if (f == Flow::Return) return f;
            }
        case PStmt::K::While:
            while (test(st.sql)) {
                const Flow f = body(st.body);
                if (f == Flow::Exit) return Flow::Normal;
                if (f == Flow::Return) return f;
            }
            return Flow::Normal;
        case PStmt::K::ForRange: {
            const qint64 lo = eval(st.sql).AsInteger(), hi = eval(st.sql2).AsInteger();
            pushScope();
            ScopePop pop{*this};
            // The loop variable's place, found again when the body changed the scopes' shape.
            Variant* var = nullptr;
            quint64 shape = 0;
            for (qint64 i = st.reverse ? hi : lo; st.reverse ? i >= lo : i <= hi; i += st.reverse ? -1 : 1) {
                if (shape != shape_) {
                    var = &scopes_.back()[st.target];
                    shape = ++shape_;
                }
                *var = Variant(i);
                const Flow f = body(st.body);
                if (f == Flow::Exit) break;
                if (f == Flow::Return) return f;
            }
            return Flow::Normal;
        }
        case PStmt::K::ForQuery: {
            // A declared cursor is open while its loop runs, for WHERE CURRENT OF.
            Cursor* cursor = nullptr;
            std::unique_ptr<Statement> own;
            if (!st.sql2.isEmpty()) {
                if (open_.count(st.sql2)) raiseOra(6511, exceptionText(6511));
                cursor = &open_.emplace(st.sql2, openCursor(st.sql2, st.args)).first->second;
            } else {
                own = prepare(st.sql);
                own->execute();
            }
            struct Close { std::map<QString, Cursor>& m; const QString* name; ~Close() { if (name) m.erase(*name); } } close{open_, cursor ? &st.sql2 : nullptr};
            Statement* q = cursor ? cursor->st.get() : own.get();
            const int columns = cursor ? cursor->columns : q->columnCount();
            pushScope();
            ScopePop pop{*this};
            while (cursor ? fetch(*cursor) : q->next()) {
                for (int c = 0; c < columns; ++c) scopes_.back().insert(st.target + QLatin1Char('$') + q->column(c).name.toUpper(), q->value(c));
                ++shape_;
                const Flow f = body(st.body);
                if (f == Flow::Exit) break;
                if (f == Flow::Return) return f;
            }
            return Flow::Normal;
        }
        case PStmt::K::Exit:
            if (st.sql.isEmpty() || test(st.sql)) return Flow::Exit;
            return Flow::Normal;
        case PStmt::K::Return:
            return Flow::Return;
        case PStmt::K::Savepoint:
            prepare(st.sql)->execute();
            return Flow::Normal;
        case PStmt::K::Sql: {
            Statement* fast = st.lifted.empty() || !fastExpressions.load(std::memory_order_relaxed) ? nullptr : liftedDml(st);
            Statement& q = fast ? *fast : prepareDml(st);
            q.execute();
            setRowCount(q.rowsAffected(), q.rowsAffected() > 0);
            return Flow::Normal;
        }
        case PStmt::K::SelectInto: {
            auto q = prepare(st.sql);
            q->execute();
            if (!q->next()) raiseOra(1403, exceptionText(1403));
            assignTargets(st.targets, *q);
            if (q->next()) raiseOra(1422, exceptionText(1422));
            setRowCount(1, true);
            return Flow::Normal;
        }
        case PStmt::K::Commit:
            s_.commit();
            return Flow::Normal;
        case PStmt::K::Rollback:
            s_.rollback();
            return Flow::Normal;
        case PStmt::K::Raise: {
            if (st.target.isEmpty()) {
                if (current_.empty()) raiseOra(6550, QStringLiteral("PLS-00367: a RAISE statement with no exception name must be inside an exception handler"));
                std::rethrow_exception(current_.back());
            }
            const Variant* named = findVar(st.target + kCodeSuffix);
            const int code = named ? int(named->AsInteger()) : exceptionCode(st.target);
            if (code) raiseOra(code, errorText(code));
            throw UserException(st.target);
        }
        case PStmt::K::Open: {
            if (open_.count(st.target)) raiseOra(6511, exceptionText(6511));
            open_.emplace(st.target, openCursor(st.target, st.args));
            write(st.target + QStringLiteral("$$ISOPEN"), Variant(1));
            return Flow::Normal;
        }
        case PStmt::K::Fetch: {
            auto it = open_.find(st.target);
            if (it == open_.end()) raiseOra(1001, exceptionText(1001));
            const bool found = fetch(it->second);
            if (found) assignTargets(st.targets, *it->second.st, it->second.columns);
            write(st.target + QStringLiteral("$$FOUND"), Variant(found ? 1 : 0));
            write(st.target + QStringLiteral("$$NOTFOUND"), Variant(found ? 0 : 1));
            write(st.target + QStringLiteral("$$ROWCOUNT"), Variant(it->second.count));
            return Flow::Normal;
        }
        case PStmt::K::Close:
            if (!open_.erase(st.target)) raiseOra(1001, exceptionText(1001));
            write(st.target + QStringLiteral("$$ISOPEN"), Variant(0));
            return Flow::Normal;
        case PStmt::K::Call:
            call(st);
            return Flow::Normal;
        }
        return Flow::Normal;
    }

    void call(const PStmt& st)
    {
        const QString name = st.routine;
        std::vector<Variant> args;
        for (const auto& a : st.args) args.push_back(eval(a));
        if (name == QLatin1String("RAISE_APPLICATION_ERROR")) {
            if (args.size() < 2) raiseOra(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'RAISE_APPLICATION_ERROR'"));
            // Checked as a number first: a value past any integer must not reach the conversion.
            const double number = std::nearbyint(args[0].AsFloat());
            if (!(number <= -20000 && number >= -20999))
                raiseOra(21000, QStringLiteral("error number argument to raise_application_error of %1 is out of range").arg(args[0].AsString()));
            throw OracleError(int(-number), args[1].AsString());
        }
        if (name == QLatin1String("DBMS_OUTPUT.PUT_LINE") || name == QLatin1String("DBMS_OUTPUT.PUT")) return;
        const Registry& reg = s_.database().registry();
        const RoutineInfo* r = reg.find(name);
        if (!r && !name.contains(QLatin1Char('.'))) r = reg.find(s_.user() + QLatin1Char('.') + name);
        if (!r || !r->procedure) {
            raiseOra(6550, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
        }
        if (r->argCount >= 0 && r->argCount != int(args.size()))
            raiseOra(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name.section(QLatin1Char('.'), -1)));
        std::vector<Variant> before = args;
        r->procedure(s_, args);
        // OUT and IN OUT arguments: the values the procedure left in writable arguments go back.
        for (size_t i = 0; i < args.size() && i < st.argTargets.size(); ++i)
            if (!st.argTargets[i].isEmpty() && !(args[i] == before[i] && args[i].type() == before[i].type())) write(st.argTargets[i], args[i]);
    }
};

QHash<QString, PStmtP>& blockCache()
{
    static QHash<QString, PStmtP> cache;
    return cache;
}

// The statements of the blocks a session ran, by the block's text. A call marks its block's
// entry in use: a call of the same block inside it (a routine the block runs) prepares its own.
struct SessionBlocks : KeptBlocks {
    std::unordered_map<QString, std::shared_ptr<KeptStatements>> byText;
    // The block found last, by its text's characters in place (held here, so no other text comes
    // to them): the audit writer calls one block again and again without hashing its text.
    QString lastText;
    std::shared_ptr<KeptStatements> last;
};

constexpr size_t kKeptBlocks = 64;

PStmtP parsedBlock(const QString& text)
{
    static std::mutex m;
    std::lock_guard<std::mutex> g(m);
    auto& cache = blockCache();
    auto it = cache.find(text);
    if (it != cache.end()) return *it;
    PStmtP tree = Parser(text).block();
    if (cache.size() > 500) cache.clear();
    cache.insert(text, tree);
    return tree;
}

// The block's kept statements for this call, with the block's tree: found by the text alone when
// the block ran before in the session.
std::shared_ptr<KeptStatements> keptFor(Session::Impl& s, const QString& text)
{
    if (!s.keptBlocks) s.keptBlocks = std::make_shared<SessionBlocks>();
    auto& blocks = static_cast<SessionBlocks&>(*s.keptBlocks);
    const auto usable = [&](const std::shared_ptr<KeptStatements>& k) { return !k->inUse && k->userEpoch == s.userEpoch; };
    if (blocks.last && blocks.lastText.constData() == text.constData() && blocks.lastText.size() == text.size() && usable(blocks.last))
        return blocks.last;
    const auto found = [&](const std::shared_ptr<KeptStatements>& k) {
        blocks.lastText = text;
        blocks.last = k;
        return k;
    };
    auto& byText = blocks.byText;
    auto it = byText.find(text);
    if (it != byText.end() && usable(it->second)) return found(it->second);
    auto kept = std::make_shared<KeptStatements>();
    kept->tree = parsedBlock(text);
    kept->userEpoch = s.userEpoch;
    if (it != byText.end()) {
        if (it->second->inUse) return kept;   // this call's statements are its own
        it->second = kept;
        return found(kept);
    }
    if (byText.size() >= kKeptBlocks) {
        for (auto k = byText.begin(); k != byText.end();) k = k->second->inUse ? std::next(k) : byText.erase(k);
        if (blocks.last && !blocks.last->inUse) blocks.last.reset();
    }
    byText.emplace(text, kept);
    return found(kept);
}

} // namespace

void runPlsqlBlock(Session& session, const QString& text, std::vector<std::pair<QString, Variant>>& binds)
{
    // Held here too: the session's user may change inside the call and drop the session's list.
    const std::shared_ptr<KeptStatements> kept = keptFor(session.impl(), text);
    struct InUse {
        KeptStatements& k;
        explicit InUse(KeptStatements& kept) : k(kept) { k.inUse = true; }
        ~InUse() { k.inUse = false; }
    } inUse(*kept);
    const PStmtP tree = kept->tree;
    Interpreter(session, binds, *kept).run(*tree);
}

void setFastExpressions(bool on) { fastExpressions = on; }

void installPlsql(Database& db)
{
    db.setBlockRunner(runPlsqlBlock);
    db.registry().addFunction(kSqlerrmFunction, sqlerrmOf, ColumnType::Text, 1);
}

} // namespace oracle
