#pragma once
// The PL/SQL interpreter for anonymous blocks. Expressions and SQL inside a block run through the
// SQL engine of the block's session, with the block's variables passed as binds, so every function,
// NLS rule and Oracle semantic of SQL holds in PL/SQL too; a table-free expression of the simple
// kinds is evaluated without a statement, to the same value (plsql_eval.h).
#include "platform/oracle/engine.h"

namespace oracle {

// Makes `db` run BEGIN ... END; and DECLARE ... blocks with this interpreter.
void installPlsql(Database& db);

// Runs one block on a session; OUT binds are written back into `binds`. Raises OracleError for an
// exception the block does not handle.
void runPlsqlBlock(Session& session, const QString& text, std::vector<std::pair<QString, korvel::Variant>>& binds);

// Whether table-free expressions of blocks (literals, variables, arithmetic, ||, comparisons...)
// are evaluated without a statement; on by default. Off, each runs as its SELECT ... FROM DUAL,
// the answer the evaluator must give.
void setFastExpressions(bool on);

} // namespace oracle
