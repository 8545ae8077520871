#pragma once
// Tokenizer and recursive-descent parser of the Oracle SQL that the module and its users write.
#include "platform/oracle/sql_ast.h"

namespace oracle::sql {

struct Token {
    enum class T { End, Ident, QuotedIdent, Number, String, Bind, Symbol };
    T t = T::End;
    QString text;    // Ident: upper case; QuotedIdent/String: the content; Bind: upper-case name
    QString raw;     // as written
    int pos = 0;     // offset in the source
    int end = 0;
};

// Splits a statement into tokens; comments and optimizer hints are dropped. With `most`, stops
// after that many tokens (without the End token).
std::vector<Token> tokenize(const QString& sql, int most = 0);

// Parses one statement (a trailing ';' is allowed). Raises OracleError with the construct's name
// and the statement on anything it does not know.
std::shared_ptr<Statement> parseStatement(const QString& sql);

// True for text that is a PL/SQL block (BEGIN ... or DECLARE ...).
bool isPlsqlBlock(const QString& sql);

} // namespace oracle::sql
