#pragma once
// The checks by which the emitter refuses what Oracle refuses: types that do not meet, GROUP BY
// terms, (+) where it may not stand. Not for use outside platform/oracle.
#include "platform/oracle/engine.h"
#include "platform/oracle/sql_ast.h"

namespace oracle {

// Types that never convert into each other implicitly in a UNION or a comparison: 1 number,
// 2 text, 3 date, 0 when not known.
int typeFamily(ColumnType t);
// The type's name in ORA-00932.
QString typeName(ColumnType t);
// Whether an expression's type is certain (a column, a literal, a conversion function), so that a
// mismatch is an error rather than a guess of the emitter.
bool certainType(const sql::ExprP& e);
// The same expression written twice (a GROUP BY term and a select item): qualifiers may be left
// out on one side.
bool sameExpr(const sql::ExprP& a, const sql::ExprP& b);
// (+) may not stand in an operand of OR or IN (ORA-01719).
void refuseOuterMarkUnderOr(const sql::ExprP& e);

} // namespace oracle
