#pragma once
// The Oracle-dialect SQL engine on SQLite: databases, sessions and statements.
//
// A Database is one SQLite connection on a file or on memory; every Session opened on it shares that
// connection, and keeps Oracle's transaction semantics by itself: each session records the changes
// its statements make (an undo log fed by SQLite's pre-update hook) and ROLLBACK replays that log
// backwards, COMMIT forgets it. That lets a second session commit while the first still holds an
// open transaction, as Oracle allows and SQLite's single writer would not. Opening the same file
// twice in one process gives the same Database. On a file, each change's undo entry is written with
// the change, and opening the file rolls back what a process that died left open; so one process
// owns a file while it has it open (an exclusive lock), and another is refused with its name.
// Sessions of one Database read each other's uncommitted rows (there is no read isolation), but a
// session may not change a row, a unique key value or a table (TRUNCATE, DROP) that another
// session's open transaction has changed: it gets ORA-00054 at once. So a rollback never undoes
// someone else's work, and it restores exactly or raises, changing nothing; rowids are never handed
// out again while an undo entry refers to them.
//
// NUMBER values are stored as SQLite integers and doubles, so indexes order them; arithmetic,
// SUM and AVG are computed in decimal to Oracle's 40 digits, and text meets numbers and dates by
// the session's NLS settings (ORA-01722 when it is no number).
//
// Oracle names map to SQLite tables named "SCHEMA.TABLE" (a quoted name holding the dot), so
// KORVEL_MAT.NOTA_ENTRADA is the table "KORVEL_MAT.NOTA_ENTRADA"; a database link (TABLE@MASTER)
// is another database file attached under the link's name.
#include "platform/core/variant.h"
#include "platform/oracle/errors.h"
#include "platform/oracle/nls.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace oracle {

class Database;
class Session;
class Statement;
struct Translation;

// Declared type of a result column, as the dataset layer makes its fields.
enum class ColumnType { Unknown, Text, Number, Date, Clob, Blob };

struct ColumnInfo {
    QString name;               // upper case unless the alias was quoted
    ColumnType type = ColumnType::Unknown;
    int size = 0;               // VARCHAR2(n) length or NUMBER precision, 0 when not declared
    int scale = 0;              // NUMBER(p,s) scale
    bool blankPadded = false;   // a CHAR(n) column's value
};

// A routine of the database side (package function, procedure, pipelined function) registered by
// its Oracle name, "SCHEMA.PACKAGE.NAME" or "SCHEMA.NAME".
using SqlFunction = std::function<korvel::Variant(Session&, const std::vector<korvel::Variant>&)>;
// Procedures get their arguments by reference: OUT and IN OUT arguments are written back.
using SqlProcedure = std::function<void(Session&, std::vector<korvel::Variant>&)>;
struct PipelinedResult {
    std::vector<std::vector<korvel::Variant>> rows;
};
using SqlPipelined = std::function<PipelinedResult(Session&, const std::vector<korvel::Variant>&)>;

// A row trigger of the database side: it runs after each row that an INSERT, UPDATE or DELETE of
// its table changed, once the statement has changed them all, with the row's ROWID (the old one
// for a DELETE). An error it raises undoes the statement, as an Oracle trigger's would.
enum class TriggerEvent { Insert, Update, Delete };
using SqlTrigger = std::function<void(Session&, TriggerEvent, const QString& rowid)>;
struct RowTrigger {
    QString table;         // "SCHEMA.TABLE", upper case
    SqlTrigger run;
    // Oracle's WHEN (NEW.column IS NOT NULL): it runs only for the rows an INSERT or UPDATE
    // leaves with this column set, never for a DELETE. Empty: for every row.
    QString whenNewSet;
};

struct RoutineInfo {
    QString name;                          // canonical upper-case dotted name
    SqlFunction function;                  // set for functions
    SqlProcedure procedure;                // set for procedures
    SqlPipelined pipelined;                // set for pipelined functions
    ColumnType resultType = ColumnType::Unknown;
    std::vector<ColumnInfo> columns;       // the rows' columns of a pipelined function
    int argCount = -1;                     // -1: any number
    // On a database server: the function's twin there, which SQL calls per row, and the types it
    // takes; none when the server has no twin (then only calls with known arguments run).
    bool serverTwin = false;
    std::vector<ColumnType> serverArgs;
};

class Registry {
public:
    void addFunction(const QString& name, SqlFunction fn, ColumnType resultType, int argCount = -1);
    void addProcedure(const QString& name, SqlProcedure proc, int argCount = -1);
    void addPipelined(const QString& name, SqlPipelined fn, std::vector<ColumnInfo> columns, int argCount = -1);
    // Looks a routine up by its dotted name (any case); null when not registered.
    const RoutineInfo* find(const QString& name) const;
    const RoutineInfo* at(int id) const { return id >= 0 && id < int(routines_.size()) ? routines_[id].get() : nullptr; }
    int idOf(const QString& name) const;
    // The registered function `name` has a twin in the server's database, named as its Oracle
    // name is ("SCHEMA"."NAME", or "SCHEMA$PACKAGE"."NAME"), taking arguments of these types.
    void addServerTwin(const QString& name, std::vector<ColumnType> args);
    // A row trigger on a table named "SCHEMA.TABLE" (any case); several run in the order added.
    // With `whenNewSet` it runs only for the rows written with that column set (RowTrigger).
    void addTrigger(const QString& table, SqlTrigger trigger, const QString& whenNewSet = QString());
    bool hasTriggers() const { return !triggers_.empty(); }
    // The triggers on a table by its upper-case name.
    std::vector<const RowTrigger*> triggersOn(const QString& table) const;

private:
    int add(std::unique_ptr<RoutineInfo> info);
    std::vector<std::unique_ptr<RoutineInfo>> routines_;
    std::vector<std::pair<QString, int>> index_;
    std::vector<std::unique_ptr<RowTrigger>> triggers_;
};

// Runs a PL/SQL anonymous block (BEGIN ... END; or DECLARE ...). The interpreter lives outside the
// SQL front end; it gets the session, the block's text and its bind values (by name, OUT binds
// are written back into the map).
using BlockRunner = std::function<void(Session&, const QString& text, std::vector<std::pair<QString, korvel::Variant>>& binds)>;

class Database : public std::enable_shared_from_this<Database> {
public:
    // Opens a database file (created when missing) or ":memory:". The same file opened again in
    // this process gives the same instance. A file that cannot be used (no database, empty,
    // unreadable, read-only, in a missing folder) or that another process holds raises ORA-01157
    // naming it, and is left as it was.
    static std::shared_ptr<Database> open(const QString& path);
    // Whether `target` names a database server rather than a file: a postgresql:// (or
    // postgres://) URI, or a libpq keyword string ("host=... dbname=..."). open() then opens the
    // server's database, which holds the engine's own objects from its first open on.
    static bool namesServer(const QString& target);
    // The target with any password it carries replaced by "***", for messages.
    static QString withoutPassword(const QString& target);
    // On a server: whether the database holds the module's schema (its companies' table).
    bool hasSchema() const;
    // On a server: runs a script in the server's own language (the database side's twins of its
    // functions, in PL/pgSQL), in one transaction that no other program's runs at the same time.
    void runServerScript(const QString& script);
    // The same for a script that defines objects (the twins), named and numbered by its version:
    // run only when this database holds an older version of it (or another text of the same
    // one), so that a program never puts an older script back over a newer program's.
    void installServerScript(const QString& name, int version, const QString& script);
    // A new in-memory database holding a copy of an image that image() took: the same objects,
    // rows and sequences, with the catalogue read from the copy and nothing of the source's
    // sessions, caches, registry or links. Test programs build their schema once this way.
    static std::shared_ptr<Database> openImage(const QByteArray& image);
    // The whole database as bytes, sequences included; no session may have an open transaction.
    QByteArray image();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::unique_ptr<Session> openSession(const QString& user = QStringLiteral("KORVEL"));

    Registry& registry();
    void setBlockRunner(BlockRunner runner);
    const BlockRunner& blockRunner() const;
    // A database link: `TABLE@name` reads the file at path (attached), or on a database server the
    // server database a postgresql:// URI names; an empty path links back to this same database.
    void addDatabaseLink(const QString& name, const QString& path = QString());
    // How long LOCK TABLE and DML on a table another session locked wait before ORA-00054.
    void setLockTimeoutMs(int ms);
    // Gathers the planner's statistics (a bounded sample per index), as after a bulk load; a file
    // opened without any is analysed at open. No index is taken for one of fewer than a thousand
    // rows, so a file analysed small keeps searching its tables by index as they grow.
    void analyze();
    // PRAGMA optimize: analyses again the tables that grew well past their statistics. Runs by
    // itself when a file closes, after a commit once an hour has passed since the last, and (for
    // the tables loaded) after a commit that inserted a thousand rows or more into a table.
    void optimize();

    QString path() const;
    sqlite3* handle() const;

    struct Impl;
    Impl& impl() const { return *d; }

private:
    Database();
    static std::shared_ptr<Database> openWith(const QString& path, const QByteArray* image);
    std::unique_ptr<Impl> d;
};

class Session {
public:
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Prepares a statement from Oracle SQL text; the translation is cached by the text.
    std::unique_ptr<Statement> prepare(const QString& sql);
    // Prepares, binds the named values and executes; returns the rows affected.
    int execute(const QString& sql, const std::vector<std::pair<QString, korvel::Variant>>& binds = {});
    // Runs a script of statements separated by ';' (a PL/SQL block ends with a line holding only
    // '/'), as the schema files are written; returns how many statements ran.
    int executeScript(const QString& script);
    // The first column of the first row, Null when there is no row.
    korvel::Variant selectValue(const QString& sql, const std::vector<std::pair<QString, korvel::Variant>>& binds = {});

    void commit();
    void rollback();
    bool inTransaction() const;
    // The open transaction changed rows of temporary tables only (key lists, session rows), or
    // nothing, and holds no table lock: ending it commits no one's business data.
    bool changesTemporaryRowsOnly() const;

    NlsSettings& nls();
    const NlsSettings& nls() const;
    QString user() const;               // USER, upper case
    void setUser(const QString& user);
    int uid() const;                    // UID
    void setUid(int uid);
    // SYSDATE: the clock, or a fixed value for tests.
    void setSysdate(std::optional<korvel::TDateTime> value);
    korvel::TDateTime sysdate() const;
    // State that the database side's packages keep per session.
    korvel::Variant currentCompany() const;
    void setCurrentCompany(const korvel::Variant& company);
    bool replicationEnabled() const;
    void setReplicationEnabled(bool on);
    // Free per-session values of the database side's packages (package variables).
    korvel::Variant packageValue(const QString& name) const;
    void setPackageValue(const QString& name, const korvel::Variant& value);

    int id() const;
    Database& database() const;

    struct Impl;
    Impl& impl() const { return *d; }

private:
    friend class Database;
    explicit Session(std::shared_ptr<Database> db, const QString& user);
    std::unique_ptr<Impl> d;
};

// A statement belongs to the session that prepared it and must not outlive it.
class Statement {
public:
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Names of the bind parameters in the order they first appear (upper case, without ':').
    const QStringList& parameterNames() const;
    // The type the value of parameter i is converted to where it stands (a column's, an
    // operand's), Unknown where it is taken as bound.
    ColumnType parameterHint(int i) const;
    // Binds a named parameter (any case, with or without ':'); '' binds Null, as on Oracle.
    void bind(const QString& name, const korvel::Variant& value);
    // By position in parameterNames(), from 0.
    void bind(int index, const korvel::Variant& value);
    void clearBindings();
    // After a PL/SQL block: the value of a bind parameter (OUT parameters hold what the block set).
    korvel::Variant parameterValue(const QString& name) const;

    // Runs the statement. For a query the cursor stands before the first row; call next().
    void execute();
    // The caller reads a query's rows this many at a time (0, the default: it reads them all at
    // once). On a database server the rows then come in batches, so the first ones are there
    // before the query has made them all.
    void setFetchRows(int rows);
    // A DML statement whose translation still fits the catalogue (no DDL since it was prepared):
    // it may be bound and executed again instead of being prepared anew.
    bool reusable() const;
    bool next();
    // The same, handing the row's values over into `row` instead of keeping them: value() gives
    // Null until the next row.
    bool next(std::vector<korvel::Variant>& row);
    bool isQuery() const;
    int columnCount() const;
    const ColumnInfo& column(int i) const;
    const std::vector<ColumnInfo>& columns() const;
    int columnIndex(const QString& name) const;   // -1 when absent
    // A value of the current row (Null before the first and after the last row).
    const korvel::Variant& value(int i) const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int rowsAffected() const;
    // The SQLite text the statement was translated to.
    QString translatedSql() const;
    // The SQLite text its last execution ran: a query whose bind-only conditions were decided by
    // the bound values runs without them.
    QString executedSql() const;
    const QString& sql() const;

private:
    friend class Session;
    Statement(Session& session, const QString& sql);
    void fireTriggers(Session::Impl& s, Database::Impl& di, size_t mark);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace oracle
