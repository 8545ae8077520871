#pragma once
// Table-free expressions of PL/SQL blocks evaluated without a statement: literals, variables,
// decimal arithmetic, ||, MOD, NVL, SUBSTR, TO_NUMBER without a model, comparisons, AND/OR/NOT
// and IS NULL. The results are the ones the block's SQL statement (SELECT <expr> FROM DUAL)
// gives, value and type, on either database; whatever the evaluator cannot answer with
// certainty (other constructs, a text where a number goes, a zero divisor, a text that is no
// number...) it leaves to that statement.
#include "platform/oracle/nls.h"

#include "platform/core/variant.h"

#include <QString>
#include <memory>

namespace oracle::plsql {

struct FastExpr;

// The evaluator of the statement text, or null when the statement is no simple table-free
// expression. Compiled once per text and thread; the caller may keep it past the cache's life.
std::shared_ptr<const FastExpr> fastExpression(const QString& sql);

// Reads a bind of the statement: `name` as the statement names it, `key` the variable's name
// without the KRV$V_ of a block variable (empty for the block's own binds). The value read must
// stay as it is until the next read.
using BindReader = const korvel::Variant& (*)(void* context, const QString& name, const QString& key);

// The expression's value into `out`; false when the statement must run instead.
bool evaluate(const FastExpr& e, BindReader read, void* context, const NlsSettings& nls, korvel::Variant& out);

// A number or Null, bound where the expression stood, is the value the statement would compute
// there: false also for a text or a number of more than 15 digits, which a bind does not carry.
bool evaluateNumber(const FastExpr& e, BindReader read, void* context, const NlsSettings& nls, korvel::Variant& out);

} // namespace oracle::plsql
