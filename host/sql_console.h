#pragma once
// The SQL console: Oracle-dialect statements and PL/SQL blocks read from a stream and run through
// the engine on the host's session, as an administrator's database client runs them.
#include <QHash>
#include <QString>
#include <QStringList>

class QTextStream;
namespace oracle { class Session; }

namespace host {

// Splits a script the way the usual Oracle client does: a statement ends with ";" at the end of a
// line or with "/" alone on a line; a block (BEGIN or DECLARE) ends only with "/" alone on a line.
QStringList SplitConsoleScript(const QString& script);

// Runs every statement, printing query results as tab-separated text with a header row, the rows
// affected by other statements, and the bind values after a block. An error prints the engine's
// whole message with the statement's first line and the run goes on. Returns the number of failures.
int RunConsole(oracle::Session& session, const QString& script, const QHash<QString, QString>& binds,
               QTextStream& out, QTextStream& err);

} // namespace host
