#pragma once
// How the database server (PostgreSQL) writes what the emitter writes for the embedded engine.
// The emitter resolves names and types once for both; where the server's SQL differs, it asks
// this table for the server's rendering. An entry missing here means the embedded text holds on
// the server too.
#include "platform/oracle/engine_internal.h"

#include <optional>

namespace oracle {

class ServerDialect {
public:
    static const ServerDialect& postgres();

    // A table of the main database: its schema and name as the server's two names; a table of a
    // database link, its foreign table here.
    QString table(const TableMeta& t) const;
    // A global temporary table: the session's own table of the same name.
    QString temporaryTable(const TableMeta& t) const;
    QString rowid(const QString& quotedAlias) const;
    // SYSDATE, USER, UID, SESSIONTIMEZONE.
    QString pseudoColumn(const QString& name) const;
    QString sequence(bool next, const QString& qualifiedName) const;
    // A sequence of the database link `link`, drawn in that database.
    QString linkSequence(bool next, const QString& link, const QString& qualifiedName) const;
    // A call of the engine's function `fn` (ORA_ADD, NVL, DECODE...) on arguments already
    // written, of the types given; nullopt where the server writes it as the engine does.
    std::optional<QString> call(const QString& fn, const QStringList& args, const std::vector<TypeInfo>& types) const;
    // The smaller of two row bounds.
    QString least(const QString& a, const QString& b) const;
    // A derived table must have a name on the server.
    QString derived(const QString& sql) const;
    // The pattern of a LIKE without ESCAPE: Oracle has no escape character by default.
    QString likeWithoutEscape() const;
    // Date arithmetic: d + n days, d - n days, d - d in days.
    QString dateArithmetic(const QString& a, const QString& op, const QString& b, bool bothDates) const;
    // The server's twin of a registered function, by its Oracle name.
    QString twin(const QString& oracleName) const;
    // A value of a type known only when it runs (a bind, a choice among binds) as Oracle's text:
    // a date's by the session's date format, a number's as TO_CHAR gives it, a text as it is.
    QString textValue(const QString& sql) const;
    // A value converted to the type a twin's argument takes.
    QString argumentAs(const QString& sql, ColumnType have, ColumnType want) const;
    // A bind parameter, numbered from 1, with the type it meets (Unknown: as the value is bound).
    QString bind(int n, ColumnType hint) const;
    // The server's type of a column declared with an Oracle type.
    QString columnType(const ColumnMeta& c) const;
};

// The statement's text with the embedded engine's bind marks (?1, ?2...) written as the
// server's, outside literals and quoted names.
QString serverBinds(const QString& sql, const std::vector<ColumnType>& hints);

} // namespace oracle
