#pragma once
// The emitter's own declarations, shared by its two sources: expressions (sql_emitter.cpp) and
// query blocks and statements (sql_emitter_query.cpp).
#include "platform/oracle/engine_internal.h"
#include "platform/oracle/sql_checks.h"
#include "platform/oracle/sql_dialect.h"
#include "platform/oracle/sql_parser.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include "platform/core/nao_disponivel.h"

#include <functional>
#include <optional>

namespace oracle::emitsql {

using sql::Expr;
using sql::ExprP;
using sql::Query;
using sql::SelectCore;
using sql::OrderItem;
using sql::TableRef;
using sql::WindowSpec;
using SqlStatement = sql::Statement;

inline QString quoteId(const QString& s)
{
    // Names are quoted by the thousand in a long statement: made in one piece, copied only when
    // a quote inside must be doubled.
    QString q;
    q.reserve(s.size() + 2);
    q += QLatin1Char('"');
    if (s.contains(QLatin1Char('"'))) q += QString(s).replace(QLatin1Char('"'), QLatin1String("\"\""));
    else q += s;
    q += QLatin1Char('"');
    return q;
}

inline QString quoteText(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

struct SourceCol {
    QString name;
    TypeInfo type;
    bool hidden = false;
    bool notNull = false;   // a base table's NOT NULL column
    QString exactKey;       // an inline view's computed number: the hidden column of its exact key
    QString shown;          // the name `*` gives it, where it differs (a derived table's repeated name)
};

struct Source {
    QString alias;          // the SQLite alias; also the name unqualified references use
    QString schema, table;  // for a base table
    std::vector<SourceCol> cols;
    bool isTable = false;
    bool outerMarked = false;   // appears with (+) somewhere
    bool nullable = false;      // an outer join may give its columns Null (the optional side)
    bool stored = false;        // a base table of the main database: written only through translated DML
};

struct Scope {
    std::vector<Source> sources;
    Scope* parent = nullptr;
};

struct ResultItem {
    QString sql;
    ColumnInfo info;
};

// Fixed result types of Oracle's functions; those that follow an argument say which.
struct FuncType {
    ColumnType type;
    int followArg;   // -1 fixed; else the argument whose type the result takes
};


int widestText(const TypeInfo& result, const std::vector<TypeInfo>& values);
// True when an expression's type is known whatever the binds hold: literals, columns, the typed
// functions and arithmetic of such operands.
bool knownType(const ExprP& e);
// ORA-00932 when a value of `got` stands where Oracle takes only `expected` (number and date).
void refuseNumberDateMix(ColumnType expected, ColumnType got);
const QHash<QString, FuncType>& builtinFunctions();
bool isAggregate(const QString& n);
bool hasAggregate(const ExprP& e);
// A sum or difference written into a NUMBER(p,s) column (`sql` one call of ORA_ADD or ORA_SUB)
// as one call that adds and fits; empty for any other text.
QString fittedSum(const QString& sql, int precision, int scale);

class Emitter {
public:
    Emitter(const QString& text, const Catalog& cat, Translation& out) : text_(text), cat_(cat), out_(out), dialect_(cat.serverDialect()) {}

    void statement(const SqlStatement& st);
    // A view's query (or CREATE TABLE ... AS SELECT) keeps its lookups as subqueries: SQLite
    // flattens a view read on the optional side of an outer join only while it reads one table.
    void keepLookupsAsSubqueries() { lookupJoinsAllowed_ = false; }
    // A text run without this program's binds of its own (a view's query): a bind met where text
    // is wanted converts as a whole, as before.
    void keepBindsWhole() { textBindsHere_ = false; }
    void splitDeepParts() { splitDeep_ = true; }
    // The columns of a table made from the query (CREATE TABLE ... AS SELECT) are sized as Oracle
    // sizes them: a concatenation as long as its parts together.
    void sizeConcatenations() { sizeConcatenations_ = true; }

private:
    const QString& text_;
    const Catalog& cat_;
    Translation& out_;
    const ServerDialect* dialect_;   // the server's renderings; null on the embedded engine
    int aliasCounter_ = 0;
    bool renameRepeats_ = false;   // the next query block is a derived table: its repeated column names get names of their own
    QString lockedAlias_;          // the first table of the statement's query block, which FOR UPDATE locks
    QString rownumSql_;            // ROWNUM of the query block being written, when it is numbered
    QSet<QString> nextvalDrawn_;   // sequences whose NEXTVAL the statement already draws
    int queryDepth_ = 0;           // 1 in the statement's own query blocks
    bool lookupJoinsAllowed_ = true;
    // The LEFT JOINs that the unique lookups of a select list become (see sql_emitter_lookup.cpp).
    struct LookupJoins {
        struct Join {
            QString key;     // the table and the ON text with the alias left out
            QString alias;
            QString sql;
        };
        Scope* scope = nullptr;   // the query block whose select list is being written
        std::vector<Join> joins;
        int room = 0;             // how many more tables SQLite's join may take
    };
    LookupJoins* lookups_ = nullptr;

    [[noreturn]] void unsupported(const QString& what) const
    {
        raiseOra(3001, QStringLiteral("unimplemented feature: %1 in \"%2\"").arg(what, text_.simplified()));
    }
    [[noreturn]] void invalidIdentifier(const QStringList& parts) const
    {
        QStringList q;
        for (const auto& p : parts) q << quoteId(p);
        raiseOra(904, QStringLiteral("%1: invalid identifier").arg(q.join(QLatin1Char('.'))));
    }

    int param(const QString& name, ColumnType hint)
    {
        int i = out_.params.indexOf(name);
        if (i < 0) {
            out_.params << name;
            out_.paramHints.push_back(hint);
            i = out_.params.size() - 1;
        } else if (out_.paramHints[i] == ColumnType::Unknown || (out_.paramHints[i] == ColumnType::Clob && hint != ColumnType::Unknown)) {
            out_.paramHints[i] = hint;
        }
        return i + 1;
    }

    const TableMeta& table(const QStringList& name, const QString& link) const
    {
        const QString schema = name.size() >= 2 ? name[name.size() - 2] : QString();
        if (name.size() > 2) unsupported(QStringLiteral("object name with more than two parts"));
        const TableMeta* t = cat_.findTable(schema, name.last(), link);
        if (!t) raiseMissingObject(name, link);
        return *t;
    }

    // A table function without arguments and with no table of its name reads as a view of that
    // name: the database side keeps such views over its functions (the companies a user may see).
    const RoutineInfo* functionAsView(const TableRef& r) const
    {
        if (!r.dbLink.isEmpty() || r.name.size() > 2) return nullptr;
        const QString schema = r.name.size() == 2 ? r.name[0] : QString();
        if (cat_.findTable(schema, r.name.last(), r.dbLink)) return nullptr;
        const QString full = r.name.join(QLatin1Char('.'));
        const RoutineInfo* routine = cat_.registry().find(full);
        if (!routine && r.name.size() < 2) routine = cat_.registry().find(cat_.currentSchema() + QLatin1Char('.') + full);
        if (!routine || !routine->pipelined || routine->argCount > 0) return nullptr;
        return routine;
    }

    // A call of the engine's function, or the server's rendering of it.
    QString fnCall(const QString& fn, const QStringList& args, const std::vector<TypeInfo>& types = {}) const
    {
        if (dialect_)
            if (auto r = dialect_->call(fn, args, types)) return *r;
        return fn + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // Built-ins and registered routines the server does not have yet.
    [[noreturn]] void notOnServer(const QString& what) const
    {
        raiseOra(3001, korvel::NaoDisponivelNoServidor(what));
    }

    QString tableSql(const TableMeta& t) const
    {
        // A global temporary table's rows are the session's own table's, never its shared definition's.
        if (dialect_) return t.kind == TableMeta::Kind::TemporaryTable && t.dbAlias == QLatin1String("main") ? dialect_->temporaryTable(t) : dialect_->table(t);
        return t.dbAlias == QLatin1String("main") ? quoteId(t.sqliteName) : quoteId(t.dbAlias) + QLatin1Char('.') + quoteId(t.sqliteName);
    }

    Source tableSource(const TableMeta& t, const QString& alias)
    {
        Source s;
        s.alias = alias.isEmpty() ? t.name : alias;
        s.schema = t.schema;
        s.table = t.name;
        s.isTable = true;
        s.stored = t.kind == TableMeta::Kind::Table && t.dbAlias == QLatin1String("main");
        for (const auto& c : t.columns)
            s.cols.push_back({c.name, {c.type, c.size, c.scale, c.type == ColumnType::Text && c.size > 0 && blankPaddedType(c.oracleType)}, c.hidden, c.notNull});
        return s;
    }

    // The FROM text of a base table; a temporary table shows only the session's own rows.
    QString tableFromSql(const TableMeta& t, const QString& alias)
    {
        if (t.kind == TableMeta::Kind::TemporaryTable && dialect_) return dialect_->temporaryTable(t) + QStringLiteral(" AS ") + quoteId(alias);
        if (t.kind == TableMeta::Kind::TemporaryTable) {
            QStringList cols;
            for (const auto& c : t.columns)
                if (!c.hidden) cols << quoteId(c.name);
            cols << QStringLiteral("rowid AS rowid");
            return QStringLiteral("(SELECT %1 FROM %2 WHERE %3 = KRV_SID()) AS %4")
                .arg(cols.join(QStringLiteral(", ")), tableSql(t), quoteId(sessionColumnName()), quoteId(alias));
        }
        return tableSql(t) + QStringLiteral(" AS ") + quoteId(alias);
    }

    // ---- queries
    struct QueryResult {
        QString sql;
        std::vector<ColumnInfo> columns;
        // A query of one NUMBER column: the same query giving each value's exact key, and whether
        // the column is a computed number (its double only the nearest to its value).
        QString keySql;
        bool computed = false;
        // The query with, after its columns, the exact key of each computed number among them
        // ("KRV$K<n>" for column n from 1); empty when it gives none.
        QString keyedSql;
        std::vector<bool> keyed;
    };
    QueryResult query(const Query& q, Scope* parent);
    // A query block's text in its pieces: "SELECT [DISTINCT] ", each result column's value, the
    // rest from FROM on; and per column the exact key of a computed number (empty for others).
    struct CoreParts {
        QString head;
        QStringList values;
        QString rest;
        std::vector<QString> keys;
    };
    QString typedNulls(const QString& text, const CoreParts& p, const std::vector<ColumnInfo>& own,
                       const std::vector<ColumnInfo>& set) const;
    QString core(const SelectCore& c, Scope* parent, std::vector<ColumnInfo>& columns, const std::vector<OrderItem>* orderBy,
                 QString* orderSql, QString* limitSql, CoreParts* parts = nullptr);
    QString rownumLimit(ExprP& where, Scope& scope);
    void selectList(const SelectCore& c, Scope& scope, std::vector<ColumnInfo>& columns, QStringList& items, QStringList& values,
                    std::vector<QString>& keys);
    static void renameRepeatedColumns(std::vector<ColumnInfo>& columns, QStringList& items);
    QString aggregatesOfGroups(const SelectCore& c, Scope* parent, std::vector<ColumnInfo>& columns, const std::vector<OrderItem>* orderBy,
                               QString* orderSql, QString* limitSql, CoreParts* parts);
    QString fromClause(const SelectCore& c, Scope& scope, ExprP& where);
    QString tableRef(const TableRef& r, Scope& scope);
    QString distinctOverKeys(const QString& rest, const std::vector<ColumnInfo>& columns, QStringList& values, std::vector<QString>& keys);
    void refuseUnselectedOrder(const std::vector<OrderItem>& orderBy, const SelectCore& c, const std::vector<ColumnInfo>& columns);
    std::vector<OrderItem> orderedByItems(const std::vector<OrderItem>& orderBy, const SelectCore& c);
    QString orderList(const std::vector<OrderItem>& items, Scope* scope, const std::vector<ColumnInfo>* resultCols,
                      const std::vector<QString>* resultKeys = nullptr);

    // ---- expressions
    struct Emitted {
        QString sql;
        TypeInfo type;
    };
    // A scalar subquery reading one row of a table by a unique key, written without the check for
    // a second row, or as a LEFT JOIN of its query block; none for any other subquery.
    std::optional<Emitted> uniqueLookup(const Query& q, Scope* scope);
    QString singleRowSql(const sql::SelectItem& item, const Emitted& value, const TableMeta& t, const QString& alias, const QStringList& conds);
    bool readsOnlyOwn(const ExprP& e, const TableMeta& t, const QString& alias) const;
    QString nullKeyGuard(const Query& q, Scope* scope);
    static QString guarded(const QString& key, const QString& subquery);
    int joinWidth(const TableRef& r) const;
    Emitted expr(const ExprP& e, Scope* scope, ColumnType hint = ColumnType::Unknown);
    Emitted exprRouted(const ExprP& e, Scope* scope, ColumnType hint);
    // While the values written into columns are emitted: each node's type and each bind's
    // parameter, from which a value computed from binds gets its type when it runs.
    bool noting_ = false;
    QHash<const Expr*, ColumnType> notedTypes_;
    QHash<const Expr*, int> notedBinds_;
    struct Noting {
        bool& flag;
        bool outer;
        explicit Noting(bool& f) : flag(f), outer(f) { flag = true; }
        ~Noting() { flag = outer; }
    };
    void noteRunTimeType(ColumnType column, const ExprP& source);
    bool runTimeSteps(const ExprP& e, std::vector<Translation::RunTimeType::Step>& out, int depth, bool& anyBind) const;
    Emitted exprNode(const ExprP& e, Scope* scope, ColumnType hint);
    // One per kind of expression node.
    Emitted numberLiteral(const Expr& e);
    Emitted textLiteral(const Expr& e, ColumnType hint);
    Emitted bindValue(const Expr& e, Scope* scope, ColumnType hint);
    Emitted columnValue(const Expr& e, Scope* scope);
    Emitted unaryValue(const Expr& e, Scope* scope, ColumnType hint);
    Emitted caseValue(const Expr& e, Scope* scope, ColumnType hint);
    Emitted castValue(const Expr& e, Scope* scope);
    Emitted scalarSubquery(const Expr& e, Scope* scope);
    // Operators (sql_emitter_operators.cpp).
    Emitted binaryValue(const Expr& e, Scope* scope);
    Emitted concatChain(const Expr& e, Scope* scope);
    Emitted termRun(const Expr& e, Scope* scope);
    std::optional<Emitted> productChain(const Expr& e, Scope* scope);
    Emitted comparison(const Expr& e, Scope* scope);
    Emitted inList(const Expr& e, Scope* scope);
    Emitted betweenValue(const Expr& e, Scope* scope);
    Emitted likeValue(const Expr& e, Scope* scope);
    // SQLite's parser takes about 30 nested calls and 18 nested CASEs: a part of an expression
    // deeper than kCutDepth levels is written as KRV_EVAL(part, values), the part a statement of
    // its own whose parameters are the columns and binds it reads, passed by the call.
    static constexpr int kCutDepth = 12;
    struct Cut {
        Scope* scope = nullptr;   // where the call stands: the blocks of its subqueries are the part's own
        int outerNesting = 0;     // the nesting where the call stands
        QStringList values;       // the values' text where the call stands
        QHash<QString, int> index;
    };
    size_t homeLevel(const Expr& e, Scope* scope);
    std::vector<Cut> cuts_;
    bool splitDeep_ = false;
    bool textBindsHere_ = true;
    bool sizeConcatenations_ = false;
    int nesting_ = 0;
    bool writingValue_ = false;
    bool cuttable(const ExprP& e) const;
    Emitted cutPart(const ExprP& e, Scope* scope, ColumnType hint);
    Emitted cutValue(const ExprP& e, Scope* scope, ColumnType hint, size_t level);
    Emitted passedInto(size_t level, const Emitted& outer);
    static bool rowValueOfBlock(const Expr& e);
    size_t rowValueLevel(Scope* scope) const;
    Emitted cutRowValue(const ExprP& e, Scope* scope, ColumnType hint, size_t level, size_t home);
    Emitted column(const Expr& e, Scope* scope);
    QString logicalChain(const Expr& e, Scope* scope);
    // A value where text is wanted: dates in the NLS date format (numbers are written by NLS in
    // the functions that take text).
    QString textOf(const Emitted& v) const
    {
        if (v.type.type == ColumnType::Date) return fnCall(QStringLiteral("ORA_TO_CHAR_DATE"), {v.sql}, {v.type});
        return v.sql;
    }
    // A value written into a column: converted to the column's type as Oracle converts it.
    // NUMBER(p,s) rounds to its scale and refuses a value too large (ORA-01438); VARCHAR2(n)
    // refuses a longer text (ORA-12899), as Oracle does on every INSERT and UPDATE.
    // The conversions of bare binds into their columns, for bind-time checks (see BindFit).
    struct FitCandidate {
        Translation::BindFit fit;
        QString wrapped;   // the conversion's text around "?n"
    };
    std::vector<FitCandidate> fitCandidates_;
    void candidate(const Emitted& v, const QString& wrapped, const Translation::BindFit& f)
    {
        if (v.sql.size() < 2 || v.sql[0] != QLatin1Char('?')) return;
        bool ok = false;
        const int n = QStringView(v.sql).mid(1).toInt(&ok);
        if (!ok || n < 1) return;
        Translation::BindFit fit = f;
        fit.param = n - 1;
        fitCandidates_.push_back({fit, wrapped});
    }
public:
    // After the statement: the binds met once, each only in its column's conversion, give the
    // text without those conversions.
    void finishFits()
    {
        if (fitCandidates_.empty()) return;
        const QString& sql = out_.sql;
        // One pass over the text finds where each "?n" stands and how often: a long INSERT has as
        // many candidates as columns, and looking for each one's mark would read the text as often.
        int top = 0;
        for (const auto& c : fitCandidates_) top = std::max(top, c.fit.param + 1);
        std::vector<int> uses(size_t(top) + 1, 0);
        std::vector<qsizetype> at(size_t(top) + 1, -1);
        for (qsizetype i = 0; i < sql.size(); ++i) {
            if (sql[i] != QLatin1Char('?')) continue;
            qsizetype j = i + 1;
            qint64 n = 0;
            while (j < sql.size() && sql[j] >= QLatin1Char('0') && sql[j] <= QLatin1Char('9') && n <= top) n = n * 10 + (sql[j++].unicode() - '0');
            if (j == i + 1 || n > top || (j < sql.size() && sql[j].isDigit())) continue;
            ++uses[size_t(n)];
            at[size_t(n)] = i;
        }
        // The conversions to take away, by where they stand.
        struct Cut { qsizetype from, size; int param; };
        std::vector<Cut> cuts;
        std::vector<bool> taken(size_t(top) + 1, false);
        for (const auto& c : fitCandidates_) {
            const int n = c.fit.param + 1;
            if (uses[size_t(n)] != 1 || taken[size_t(n)]) continue;
            // The conversion holds the bind's only use, so it stands around it or nowhere.
            const qsizetype from = at[size_t(n)] - c.wrapped.indexOf(QLatin1Char('?'));
            if (from < 0 || QStringView(sql).mid(from, c.wrapped.size()) != QStringView(c.wrapped)) continue;
            taken[size_t(n)] = true;
            cuts.push_back({from, c.wrapped.size(), n});
            out_.bindFits.push_back(c.fit);
        }
        if (cuts.empty()) return;
        std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.from < b.from; });
        for (size_t k = 1; k < cuts.size(); ++k) {
            // Conversions that share text cannot both go: the text that converts runs.
            if (cuts[k].from < cuts[k - 1].from + cuts[k - 1].size) {
                out_.bindFits.clear();
                return;
            }
        }
        QString plain;
        plain.reserve(sql.size());
        qsizetype done = 0;
        for (const Cut& cut : cuts) {
            plain += QStringView(sql).mid(done, cut.from - done);
            plain += QLatin1Char('?') + QString::number(cut.param);
            done = cut.from + cut.size;
        }
        plain += QStringView(sql).mid(done);
        out_.plainSql = plain;
    }
private:
    // `unconverted` tells whether the value is written as it is, or only in the column's fit.
    // `source` is the value's expression, when known: a number and a date refuse each other only
    // where its type is certain.
    QString assigned(const TableMeta& t, const ColumnMeta& m, const Emitted& v, bool* unconverted = nullptr, const ExprP& source = nullptr)
    {
        QString sql = v.sql;
        if (m.type == ColumnType::Text || m.type == ColumnType::Clob) {
            if (v.type.type == ColumnType::Date) sql = textOf(v);
            else if (v.type.type == ColumnType::Number && v.sql != QLatin1String("NULL")) sql = fnCall(QStringLiteral("TO_CHAR"), {v.sql}, {v.type});
        }
        if (m.type == ColumnType::Number && v.type.type == ColumnType::Text) sql = fnCall(QStringLiteral("TO_NUMBER"), {v.sql}, {v.type});
        // A date is never a number's value, nor a number a date's.
        if (m.type == ColumnType::Number || m.type == ColumnType::Date) {
            if (knownType(source)) refuseNumberDateMix(m.type, v.type.type);
            else if (source && (source->k == Expr::K::Binary || source->k == Expr::K::Unary)) noteRunTimeType(m.type, source);
            static const QRegularExpression bareBind(QStringLiteral("^\\?([0-9]+)$"));
            if (const auto b = bareBind.match(v.sql); b.hasMatch()) out_.bindWrites.emplace_back(b.captured(1).toInt() - 1, m.type);
        }
        if (unconverted) *unconverted = sql == v.sql;
        if (sql == QLatin1String("NULL")) return sql;
        // On the server the column's own type rounds and refuses; a text's length is checked here
        // to name the column as Oracle does.
        // A CHAR(n) column keeps its value blank-padded to n.
        const bool padded = m.type == ColumnType::Text && m.size > 0 && blankPaddedType(m.oracleType);
        auto pad = [&](const QString& fitted) { return padded ? fnCall(QStringLiteral("RPAD"), {fitted, QString::number(m.size)}, {{ColumnType::Text}}) : fitted; };
        if (dialect_) {
            if (m.type == ColumnType::Text && m.size > 0)
                return pad(fnCall(QStringLiteral("ORA_FIT_TEXT"), {sql, QString::number(m.size), quoteText(QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(t.schema, t.name, m.name))},
                              {{ColumnType::Text}}));
            if (m.type == ColumnType::Number && v.type.type != ColumnType::Number) return fnCall(QStringLiteral("TO_NUMBER"), {sql}, {v.type});
            // A date column takes what a bind's TRUNC or arithmetic gave (a date, or a Null).
            if (m.type == ColumnType::Date && v.type.type == ColumnType::Number) return QStringLiteral("krv.date_value(%1)").arg(sql);
            return sql;
        }
        const QString base = m.oracleType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
        if (m.type == ColumnType::Number) {
            static const QStringList decimalTypes{QStringLiteral("NUMBER"), QStringLiteral("NUMERIC"), QStringLiteral("DECIMAL"), QStringLiteral("DEC")};
            static const QStringList integerTypes{QStringLiteral("INTEGER"), QStringLiteral("INT"), QStringLiteral("SMALLINT")};
            int precision = -1, scale = 0;
            if (integerTypes.contains(base)) precision = 38;
            else if (decimalTypes.contains(base) && (m.size > 0 || m.scale != 0)) {
                precision = m.size > 0 ? m.size : 38;
                scale = m.scale;
            }
            if (precision > 0) {
                const QString fused = fittedSum(sql, precision, scale);
                if (!fused.isEmpty()) return fused;
                const QString wrapped = QStringLiteral("ORA_FIT_NUMBER(%1, %2, %3)").arg(sql, QString::number(precision), QString::number(scale));
                if (sql == v.sql) candidate(v, wrapped, {0, ColumnType::Number, precision, scale, 0});
                return wrapped;
            }
        } else if (m.type == ColumnType::Text && m.size > 0) {
            const QString column = QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(t.schema, t.name, m.name);
            const QString wrapped = QStringLiteral("ORA_FIT_TEXT(%1, %2, '%3')").arg(sql, QString::number(m.size), column);
            if (padded) return pad(wrapped);
            if (sql == v.sql) candidate(v, wrapped, {0, ColumnType::Text, 0, 0, m.size});
            return wrapped;
        }
        return sql;
    }
    // Operands of || on the server: Nulls add nothing, numbers and dates add their Oracle text,
    // and a result of nothing is Null. The server's concat takes 100 arguments at most.
    QString concatSql(const std::vector<Emitted>& vals) const
    {
        QStringList parts;
        for (const auto& v : vals) {
            if (v.type.type == ColumnType::Number) parts << QStringLiteral("krv.num_text(%1)").arg(v.sql);
            else if (v.type.type == ColumnType::Date) parts << textOf(v);
            // A bind keeps its own type: a number's or a date's text is by the session's NLS.
            else if (v.sql.startsWith(QLatin1Char('?'))) parts << dialect_->textValue(v.sql);
            else if (v.type.type == ColumnType::Text || v.type.type == ColumnType::Clob) parts << v.sql;
            else parts << dialect_->textValue(v.sql);
        }
        while (parts.size() > 90) {
            QStringList grouped;
            for (int i = 0; i < parts.size(); i += 90) grouped << QStringLiteral("concat(%1)").arg(parts.mid(i, 90).join(QStringLiteral(", ")));
            parts = grouped;
        }
        return QStringLiteral("NULLIF(concat(%1), '')").arg(parts.join(QStringLiteral(", ")));
    }
    // `hint` is the type the call's value meets (a column it is written into, the other side of a
    // comparison): NVL, DECODE and the like pass it on to the arguments they may return.
    Emitted function(const Expr& e, Scope* scope, ColumnType hint = ColumnType::Unknown);
    Emitted routineCall(const RoutineInfo& routine, const Expr& e, Scope* scope);
    std::vector<Emitted> functionArguments(const Expr& e, Scope* scope, ColumnType hint, bool& lazyNumber);
    TypeInfo functionType(const Expr& e, const FuncType& f, const std::vector<Emitted>& args);
    Emitted functionCall(const Expr& e, Scope* scope, QString fn, QStringList argSql, const std::vector<Emitted>& args, const TypeInfo& type, bool lazyNumber);
    QString window(const WindowSpec& w, Scope* scope);
    Emitted hoisted(const RoutineInfo& routine, const Expr& e, Scope* scope);
    QString condition(const ExprP& e, Scope* scope);
    bool exactComparison(const Emitted& a, const Emitted& b) const;
    bool computedNumber(const Emitted& v) const;
    QString exactKey(const Emitted& v) const;
    static QString paddedLiteral(const QString& text, int width);
    bool findColumn(Scope* scope, const QString& qualifier, const QString& name, Emitted& out, bool* ambiguous = nullptr, Scope** foundIn = nullptr);
    // Columns that a subquery reads from an enclosing query block, with that block: a grouped
    // block checks them as its own select list.
    std::vector<std::pair<const Scope*, const Expr*>> outerRefs_;
    // Inside an aggregate's argument a block's columns are the rows', not the groups'.
    std::vector<const Scope*> aggregating_;
    void noteOuter(const Expr& e, Scope* scope, const Source* src)
    {
        for (Scope* s = scope ? scope->parent : nullptr; s; s = s->parent)
            for (const auto& own : s->sources)
                if (&own == src) {
                    if (std::find(aggregating_.begin(), aggregating_.end(), s) == aggregating_.end()) outerRefs_.emplace_back(s, &e);
                    return;
                }
    }
    // Whether NEXTVAL and CURRVAL may stand where the emitter is: a top-level select list, the
    // values of an INSERT, the SET of an UPDATE (ORA-02287 elsewhere).
    bool sequencesAllowed_ = false;
    struct SequencesAllowed {
        bool& flag;
        bool outer;
        SequencesAllowed(bool& f, bool allowed) : flag(f), outer(f) { flag = allowed; }
        ~SequencesAllowed() { flag = outer; }
    };
    QString rownumRows(const TableMeta& t, const Source& src, const ExprP& where);
    // The statement's own query, and its one block while it is written.
    const Query* sequenceQuery_ = nullptr;
    const SelectCore* sequenceCore_ = nullptr;
    void checkGrouping(const SelectCore& c, Scope& scope, const std::vector<OrderItem>& orderBy, const std::vector<ColumnInfo>& columns,
                       const std::array<size_t, 5>& refs);
    const SourceCol* storedColumn(const Expr& e, const Emitted& v, Scope* scope) const;
    bool shortText(const Expr& x, const Emitted& v, Scope* scope);
    const Source* findSource(Scope* scope, const QString& qualifier, const QString& schema = QString());

    // ---- statements
    void insert(const SqlStatement& st);
    void update(const SqlStatement& st);
    void remove(const SqlStatement& st);
    QString triggeredRows(const TableMeta& t, const QString& alias);
    QString defaultValueSql(const ColumnMeta& c, Scope* scope);
};

} // namespace oracle::emitsql
