#pragma once
// The expression tree of an Oracle statement, as the parser builds it and the emitter reads it.
// Identifiers are kept canonical: unquoted ones upper case, quoted ones exactly as written.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace oracle::sql {

struct Query;
struct Expr;
struct TableRef;
using ExprP = std::shared_ptr<Expr>;
using QueryP = std::shared_ptr<Query>;
using TableRefP = std::shared_ptr<TableRef>;

struct OrderItem {
    ExprP expr;
    bool desc = false;
    int nulls = 0;   // 0 default, 1 NULLS FIRST, 2 NULLS LAST
};

struct WindowSpec {
    std::vector<ExprP> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frame;   // ROWS/RANGE clause, passed on as written
};

struct Expr {
    enum class K {
        Number, String, Null, Bind, Column, Star, Func, Unary, Binary, And, Or, Not,
        Compare, Case, Cast, Subquery, Exists, In, Between, Like, IsNull, Interval
    };
    K k;
    QString text;          // literal, operator, bind name, function name (canonical dotted)
    QStringList parts;     // Column/Func/Star: identifier parts
    std::vector<ExprP> args;
    QueryP sub;            // Subquery, Exists, In (subquery form)
    std::shared_ptr<WindowSpec> over;
    QString dbLink;
    bool outerJoin = false;   // column marked (+)
    bool negated = false;     // NOT IN, NOT LIKE, NOT BETWEEN, IS NOT NULL, NOT EXISTS
    bool distinct = false;    // aggregate DISTINCT
    bool starArg = false;     // COUNT(*)
    bool hasParens = false;   // Func written with parentheses
    bool quoted = false;      // Column: last part was quoted
    // Case: args = [operand or null, when1, then1, ..., else or null]
    // Cast: args[0], text = target type
    int srcBegin = 0, srcEnd = 0;   // source span, for the default column heading

    explicit Expr(K kind) : k(kind) {}
};

struct SelectItem {
    ExprP expr;
    QString alias;
    bool aliasQuoted = false;
    QString heading;   // Oracle's heading for an unaliased expression
};

struct TableRef {
    enum class K { Table, Subquery, Join, TableFunction };
    K k = K::Table;
    QStringList name;     // schema, table
    QString dbLink;
    QueryP sub;
    ExprP func;           // TABLE(fn(...))
    QString alias;
    // Join
    QString joinType;     // "INNER", "LEFT", "RIGHT", "FULL", "CROSS"
    TableRefP left, right;
    ExprP on;
    QStringList usingCols;
};

struct SelectCore {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRefP> from;   // comma-separated items
    ExprP where;
    std::vector<ExprP> groupBy;
    ExprP having;
    ExprP connectBy;               // not supported; kept to name it
};

struct Query {
    std::vector<SelectCore> cores;
    std::vector<QString> setOps;   // between cores: UNION, UNION ALL, MINUS, INTERSECT
    std::vector<OrderItem> orderBy;
    bool forUpdate = false;
    bool forUpdateNoWait = false;
};

struct ColumnDef {
    QString name;
    QString type;          // Oracle type as written, e.g. NUMBER(15,2)
    QString baseType;      // NUMBER, VARCHAR2, DATE...
    int size = 0, scale = 0;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    ExprP defaultValue;
    QString defaultText;   // source text of the default
};

struct Statement {
    enum class K {
        Select, Insert, Update, Delete, Merge, CreateTable, CreateView, CreateSequence, CreateIndex,
        AlterTableAdd, AlterTableOther, Drop, Truncate, LockTable, Commit, Rollback, Block, Savepoint, SetRole
    };
    K k = K::Select;
    QueryP query;                      // Select; Insert ... SELECT; CreateView; CreateTable AS
    // target of DML/DDL
    QStringList name;
    QString dbLink;
    QString alias;
    // Insert
    QStringList columns;
    std::vector<std::vector<ExprP>> values;
    // Update: SET col = expr, or (cols) = (subquery)
    struct Assignment {
        QStringList cols;
        ExprP value;
    };
    std::vector<Assignment> sets;
    ExprP where;
    // Create table
    std::vector<ColumnDef> columnDefs;
    QStringList primaryKey;
    std::vector<QStringList> uniqueKeys;
    bool globalTemporary = false;
    bool preserveRows = false;
    bool orReplace = false;
    // Create index
    QStringList indexTable;
    QStringList indexColumns;
    bool uniqueIndex = false;
    // Create sequence
    qint64 seqStart = 1, seqIncrement = 1;
    // Drop
    QString objectKind;                // TABLE, VIEW, SEQUENCE, INDEX
    // Lock table
    std::vector<QStringList> lockTables;
    int lockWaitSeconds = -1;          // -1 default wait, 0 NOWAIT
};

} // namespace oracle::sql
