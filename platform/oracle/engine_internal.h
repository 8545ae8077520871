#pragma once
// Internals shared by the engine's sources: the catalog of Oracle objects and the translation of
// one statement. Not for use outside platform/oracle.
#include "platform/oracle/engine.h"
#include "platform/oracle/sql_ast.h"

#include <QHash>
#include <QSet>

#include <map>

namespace oracle {

struct ColumnMeta {
    QString name;            // canonical (upper case unless created quoted)
    QString oracleType;      // as declared, e.g. NUMBER(15,2)
    ColumnType type = ColumnType::Unknown;
    int size = 0, scale = 0;
    bool notNull = false;
    bool hidden = false;     // engine-owned column, never shown (the session id of temporary rows)
    QString defaultSql;      // Oracle text of a default the engine applies itself (SYSDATE, USER...)
};

struct TableMeta {
    enum class Kind { Table, View, TemporaryTable };
    Kind kind = Kind::Table;
    QString schema, name;    // Oracle owner and name
    QString sqliteName;      // "SCHEMA.NAME"
    QString dbAlias;         // "main" or the attached link's alias
    bool preserveRows = false;   // temporary table ON COMMIT PRESERVE ROWS
    std::vector<ColumnMeta> columns;   // storage order, hidden columns included

    const ColumnMeta* column(const QString& name) const;
    int columnIndex(const QString& name) const;
};

// Names compared as Oracle compares unquoted ones. Texts of other lengths are never equal without
// regard to case, and most names a lookup passes by differ in length: told without the comparison.
inline bool namesMatch(const QString& a, const QString& b) { return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0; }

// Name of the hidden column that holds the owning session of a temporary table's row.
inline QString sessionColumnName() { return QStringLiteral("KRV$SID"); }

ColumnType columnTypeOf(const QString& oracleBaseType);

struct TypeInfo {
    ColumnType type = ColumnType::Unknown;
    int size = 0, scale = 0;
    bool blankPadded = false;   // a CHAR(n) column's value: n characters, compared blank-padded
};

// CHAR(n) and NCHAR(n): kept blank-padded to n.
inline bool blankPaddedType(const QString& oracleType)
{
    const QString base = oracleType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    return base == QLatin1String("CHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("CHARACTER");
}

struct Translation {
    enum class Kind { Query, Dml, Ddl, Commit, Rollback, Lock, Block, SetRole, Savepoint, RollbackTo };
    Kind kind = Kind::Query;
    QString sql;                       // SQLite text (Query, Dml)
    QByteArray serverSql;              // on the server: `sql` in UTF-8, as each run sends it
    size_t serverSqlHash = 0;          // and its hash, for the connection's statements kept prepared
    bool splitDeep = false;            // written with the deep parts of its expressions apart
    QStringList params;                // bind names in order of first appearance; SQLite ?1..?n
    std::vector<ColumnType> paramHints;  // the type each bind meets (text binds convert by NLS)
    std::vector<ColumnInfo> columns;   // result columns of a query
    std::shared_ptr<sql::Statement> ast;   // DDL and LOCK run from the tree
    QStringList writeTables;           // sqlite names of tables a DML statement writes
    // On the server, DML on a table with row triggers gives back each row's ROWID and then, for
    // these columns of the triggers' conditions, whether the row now has it set.
    QStringList triggerWhen;
    QString savepoint;                 // SAVEPOINT name, ROLLBACK TO name
    quint64 catalogVersion = 0;
    // A query's conditions that read binds only (":b IS NULL", ":b = 0"): each execution knows
    // their values, and runs the query with them folded away (a variant per set of values), so
    // SQLite can plan by the filters that are really in force.
    std::vector<const sql::Expr*> foldable;
    std::map<QString, std::shared_ptr<Translation>> variants;   // by the values' signature
    // A bind written as it is into a NUMBER(p,s) or VARCHAR2(n) column, and met nowhere else:
    // its value is checked when bound, and a value that surely fits runs `plainSql`, the text
    // without that column's conversion (any other value runs `sql`, which converts or refuses it).
    struct BindFit {
        int param = 0;                     // index in params
        ColumnType type = ColumnType::Number;
        int precision = 0, scale = 0;      // NUMBER(p,s)
        int size = 0;                      // VARCHAR2(n)
    };
    std::vector<BindFit> bindFits;
    QString plainSql;
    // Binds written as they are into a NUMBER or a DATE column (index in params, the column's
    // type): a date bound for a number, or a number for a date, is refused when it runs.
    std::vector<std::pair<int, ColumnType>> bindWrites;
    // Values computed from binds written into a NUMBER or a DATE column (`:n + 1`, `v_dias * 2`):
    // their type when the statement runs follows the values bound (a date moved by days is a
    // date, the days between two dates a number), and one of the other type is refused.
    struct RunTimeType {
        enum class Op : quint8 { Bind, Known, Add, Sub, Mul, Neg };
        struct Step {
            Op op;
            ColumnType type;   // Known: the operand's certain type (Unknown when it has none)
            int param;         // Bind: index in params
        };
        ColumnType column = ColumnType::Unknown;
        std::vector<Step> steps;   // the expression in postfix order
    };
    std::vector<RunTimeType> valueWrites;
    // `sql` inserts one row of binds, Nulls, numbers and texts, each at most in its column's
    // ORA_FIT_NUMBER / ORA_FIT_TEXT, into a table of the main database: its only change is that
    // row, and nothing it runs changes anything else.
    bool oneRowInsert = false;
    // A one-row INSERT whose text calls no function of the engine (its values bound or written
    // as they are, without a column's fit).
    bool runsNoFunction = false;
    // On the server: calls of this program's registered functions whose arguments are binds and
    // literals only. Each runs before the statement and its value is bound after the statement's
    // own binds (the text reads it as ?(params + 1 + i)).
    struct Hoisted {
        int routine = -1;
        std::vector<std::pair<int, korvel::Variant>> args;   // a bind's index, or -1 and the literal
    };
    std::vector<Hoisted> hoisted;
    // On the embedded engine: binds met where text is wanted (an operand of ||, a function of
    // text). A date is a number to SQLite, so each such place reads a value of its own, bound
    // after the statement's binds (?(params + 1 + i)): the date's text, any other value as it is.
    std::vector<int> textBinds;
};

struct SessionContext;
class ServerDialect;

// Resolution of Oracle names against the catalog of one database, for the emitter.
class Catalog {
public:
    virtual ~Catalog() = default;
    // Table or view by owner (may be empty: the session's schema, then any owner) and name.
    virtual const TableMeta* findTable(const QString& schema, const QString& name, const QString& dbLink) const = 0;
    virtual bool hasSequence(const QString& qualifiedName) const = 0;
    virtual QString currentSchema() const = 0;
    virtual const Registry& registry() const = 0;
    // The column sets of a base table that no two rows share (its primary key and unique keys),
    // as the database enforces them; none when it cannot tell.
    virtual std::vector<QStringList> uniqueKeys(const TableMeta&) const { return {}; }
    // At most how many tables a view brings into the join of a query that reads it, once SQLite
    // has flattened it; the most a join may hold when it cannot tell.
    virtual int viewWidth(const TableMeta&) const { return 64; }
    // The database server's SQL, where the catalog is a server's; null for the embedded engine.
    virtual const ServerDialect* serverDialect() const { return nullptr; }
};

// Translates a parsed statement into SQLite text. Raises OracleError on unknown objects and on
// constructs the engine does not support.
// With `splitDeep`, the parts of expressions too deep for SQLite's parser run as statements of
// their own (KRV_EVAL); the text is written so only when SQLite refuses it as written.
std::shared_ptr<Translation> translate(const QString& sqlText, std::shared_ptr<sql::Statement> ast, const Catalog& catalog, bool splitDeep = false);

// The bind-only predicates of a query's WHERE, ON and HAVING conditions (and of its subqueries'),
// where they stand as terms of AND, OR and NOT.
std::vector<const sql::Expr*> foldablePredicates(const sql::Statement& st);
// A bind-only predicate's value for the values SQLite gets (bound after conversion, by name):
// 1 true, 0 false, -1 when it cannot be told exactly (then it is left to SQLite).
int foldedValue(const sql::Expr& pred, const QStringList& params, const std::vector<korvel::Variant>& bound);
// The query with each predicate of known value replaced by it and the AND/OR/NOT around folded.
std::shared_ptr<sql::Statement> foldStatement(const sql::Statement& st, const QHash<const sql::Expr*, bool>& values);

// The text of a part of a deep expression, numbered for the process: KRV_EVAL(number, values)
// runs it as a statement of its own.
int evalPartNumber(const QString& sql);
QString evalPartText(int number);

} // namespace oracle
