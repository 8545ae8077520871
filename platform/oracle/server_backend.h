#pragma once
// The engine on a PostgreSQL server: what a Database, a Session and a Statement keep when the
// database is a server's. The front end (parser, emitter, PL/SQL interpreter) is the same; the
// emitter writes the server's SQL (sql_dialect.h), the statements run through libpq, one
// connection per session, and the server's own transactions, row locks and sequences take the
// place of the embedded engine's undo log. Not for use outside platform/oracle.
#include "platform/core/variant.h"
#include "platform/oracle/engine.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace oracle {
struct Translation;
struct TableMeta;
namespace sql { struct Statement; }
}

namespace oracle::server {

// A --db or DATABASE value naming a server: a postgresql:// (or postgres://) URI, or a libpq
// keyword string ("host=... dbname=...").
bool namesServer(const QString& target);

// The server's answer as the engine's error: SQLSTATEs mapped to the ORA- codes the module reads.
[[noreturn]] void raiseFrom(const PGresult* r, PGconn* c, const QString& sql, const QString& oracleText = QString());

// The values a statement sends and reads back, as the server's texts: a number with '.' and no
// grouping; a numeric's text as an integer where it is whole (up to 18 characters), else a
// double; a timestamp's or date's text (ISO) as the engine's date, and back.
QByteArray numberText(const korvel::Variant& v);
korvel::Variant numberOf(const char* text, int len);
korvel::Variant dateOf(const char* text, int len);
QByteArray timestampText(double value);

// One connection: runs text without binds and raises the mapped error on failure.
class Connection {
public:
    // The statements every connection keeps prepared: "SAVEPOINT krv_s" and its release.
    static constexpr const char* kSavepoint = "krv_sp";
    static constexpr const char* kRelease = "krv_rel";
    explicit Connection(const QString& conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    PGconn* handle() const { return conn_; }
    // Runs the commands left to go first, then `sql`, in one round trip.
    void exec(const QString& sql);
    // The first column of each row.
    QStringList column(const QString& sql, const std::vector<QString>& params = {});
    // Runs `work` in a transaction opened by `begin` and commits it; a failure rolls it back and
    // goes on to the caller.
    void inTransaction(const QString& begin, const std::function<void()>& work);

    // A command of the engine's own whose answer no one waits for (a savepoint set or released
    // inside the transaction): it goes in front of the connection's next command, in the same
    // round trip, and a failure of it is that command's error.
    void defer(const QByteArray& command) { deferred_.push_back(command); }
    bool hasDeferred() const { return !deferred_.empty(); }
    // The commands left to go, handed to the caller to send in front of its own.
    std::vector<QByteArray> takeDeferred() { return std::exchange(deferred_, {}); }
    // `sql` (text of one or more commands) with the commands left to go in front of it.
    QByteArray withDeferred(const QByteArray& sql);
    // Sends the commands left to go on their own, for a command that cannot carry them.
    void flush();

private:
    PGconn* conn_ = nullptr;
    std::vector<QByteArray> deferred_;
};

struct DatabaseState {
    QString conninfo;
    std::unique_ptr<Connection> catalog;   // DDL and the catalogue's reads
    // The tables and sequences of the database links, kept to be known again when the local
    // catalogue is read anew.
    std::vector<std::shared_ptr<TableMeta>> linkTables;
    QStringList linkSequences;
};

struct Result;

// The statement texts a connection sends again, kept parsed and planned by the server under a
// name of their own: the least recently run is deallocated once the bound is reached, and all are
// dropped when the catalogue changes (a plan over a table made again would read the old one).
class PreparedStatements {
public:
    static constexpr int kBound = 256;
    // A text with its binds' types: the same text with binds of other types is another statement
    // to the server. The text is the translation's own, shared, not copied at each run, and its
    // hash is the one the translation keeps (a long text is not hashed again at each run).
    struct Key {
        QByteArray text;
        size_t textHash = 0;
        QByteArray types;
        bool operator==(const Key& o) const { return textHash == o.textHash && types == o.types && text == o.text; }
    };
    struct Entry {
        QByteArray name;                   // empty until the text is sent a second time
        std::list<Key>::iterator at;
        int runs = 0;
    };
    // The entry of a text with its binds' types, made the most recent; a text not met before is
    // remembered, not prepared.
    Entry* touch(const Key& key);
    QByteArray newName() { return "krv_p" + QByteArray::number(++named_); }
    void forget(const Key& key);
    // Every name the server holds becomes one to deallocate.
    void clear();
    int size() const { return int(entries_.size()); }
    // The names that fell out, still to be deallocated on the server.
    std::vector<QByteArray> dropped;
    // The texts whose binds of no type the server could not type: sent with those binds as text.
    QSet<Key> untypedAsText;
    quint64 catalogVersion = 0;

private:
    std::list<Key> order_;                 // most recently run first
    QHash<Key, Entry> entries_;
    quint64 named_ = 0;
};

inline size_t qHash(const PreparedStatements::Key& k, size_t seed = 0) noexcept { return qHashMulti(seed, k.textHash, k.types); }

struct SessionState {
    std::unique_ptr<Connection> conn;
    bool inTransaction = false;
    // The open transaction was begun for cursors only and holds no other work: it is no one's
    // pending transaction, and it ends once its last cursor is closed.
    bool cursorsOnly = false;
    std::vector<Result*> cursors;          // the queries read through a cursor, rows still to come
    quint64 cursorNo = 0;
    // The open transaction changed a table's rows other than a temporary table's, or locked rows.
    bool changedData = false;
    int blockDepth = 0;
    // The session values last sent to the connection, compared as they are at each statement.
    struct Settings {
        QChar decimalChar, groupChar;
        QString dateFormat, user, timeZone;
        int uid = 0;
        int lockTimeoutMs = 0;
        std::optional<double> sysdate;
        bool operator==(const Settings&) const = default;
    };
    std::optional<Settings> applied;
    quint64 transactionNo = 0;
    PreparedStatements prepared;
};

// Runs a statement with its binds, its text prepared on the connection when it is sent again.
// `guarded` puts it between "SAVEPOINT krv_s" and its release, all in one round trip (a
// pipeline); `released` tells whether the release ran, which it does not after a failed
// statement (the savepoint is then still there to roll back to). A text made for one run only
// (a cursor's, named by its number) is not `kept`.
PGresult* runStatement(SessionState& ss, quint64 catalogVersion, const QByteArray& text, size_t textHash, int n, const unsigned* types,
                       const char* const* values, const int* lengths, const int* formats, bool guarded, bool kept, bool& released);

// The rows of a query, or what a DML statement changed. A query the caller reads a few rows at
// a time comes through a cursor of the server, a batch of rows per fetch.
struct Result {
    PGresult* rows = nullptr;
    int at = -1;
    int count = 0;
    int changed = 0;
    // Through a cursor: its name, the rows of each fetch, and the batches read ahead of the
    // caller when the transaction ended (the server closes its cursors then).
    SessionState* owner = nullptr;
    QByteArray cursor;
    int batch = 0;
    bool more = false;
    std::vector<PGresult*> kept;
    ~Result();
};

// The names (SCHEMA.NAME) of a server database's sequences outside the server's and engine's own
// schemas, read from the catalogue tables: the pg_sequences view reads every sequence's last value.
inline const char* sequenceNamesSql()
{
    return "SELECT n.nspname || '.' || c.relname FROM pg_sequence s JOIN pg_class c ON c.oid = s.seqrelid"
           " JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'S' AND NOT pg_is_other_temp_schema(n.oid)"
           " AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'krv')";
}

// Opens the server database the target names: the schema must be there (loaded with --demo or
// the schema scripts); the catalogue of Oracle objects is read from it.
void openDatabase(Database::Impl& d, const QString& target);
// The primary key and the unique indexes over plain columns of a table of the server database.
std::vector<QStringList> uniqueKeys(const Database::Impl& d, const TableMeta& t);
// Sets up a new session's connection: its settings and its own copies of the temporary tables.
void openSession(Database::Impl& d, Session::Impl& s);
void closeSession(Session::Impl& s);
// Runs a query or DML statement (translated for the server) with the values bound. A query whose
// caller reads `fetchRows` rows at a time (0: all at once) is read through a cursor.
std::unique_ptr<Result> execute(Session::Impl& s, const Translation& tr, const std::vector<korvel::Variant>& values, const QString& oracleText,
                                int fetchRows = 0);
// The next row into `row`; false at the end.
bool next(Result& r, const Translation& tr, const NlsSettings& nls, std::vector<korvel::Variant>& row);
void endTransaction(Session::Impl& s, bool commit);
void savepoint(Session::Impl& s, const QString& name);
void rollbackTo(Session::Impl& s, const QString& name);
void lockTables(Session::Impl& s, const sql::Statement& st, const QStringList& tables);
// Runs `work` inside a transaction and a savepoint of its own: when it raises, nothing it changed stays.
void runAtomically(Session::Impl& s, const std::function<void()>& work);
// Runs a PL/SQL block atomically: a block that fails leaves nothing it changed.
void runBlock(Session::Impl& s, const std::function<void()>& block);
void runDdl(Database::Impl& d, Session::Impl& s, const sql::Statement& st, const QString& text);
// A database link to another server database (`TABLE@name`): its tables become foreign tables
// of this database (postgres_fdw) in a schema "SCHEMA@NAME", its sequences are drawn there
// (dblink). An empty target links back to this database.
void addLink(Database::Impl& d, const QString& name, const QString& target);
// The links' tables and sequences back in a catalogue read anew.
void restoreLinks(Database::Impl& d);

} // namespace oracle::server
