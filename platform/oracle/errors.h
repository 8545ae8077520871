#pragma once
// Errors the engine raises carry Oracle's numbers and texts ("ORA-00942: table or view does not
// exist"), so callers and the error-translation window see what an Oracle server would report.
#include <QString>
#include <stdexcept>

#if __has_include("platform/oracle/functions/ora_error.h")
#include "platform/oracle/functions/ora_error.h"
#define KORVEL_ORACLE_SHARED_ERROR 1
#else
namespace oracle {
// Same shape as the error class of the function library, so both raise one class.
class OracleError : public std::runtime_error {
public:
    OracleError(int code, const QString& message)
        : std::runtime_error(message.toStdString()), code_(code), message_(message) {}
    int code() const { return code_; }
    QString message() const { return message_; }

private:
    int code_;
    QString message_;
};
} // namespace oracle
#endif

namespace oracle {

// Raises ORA-<code> with Oracle's text; `detail` is appended the way Oracle appends names.
[[noreturn]] void raiseOra(int code, const QString& text);
// The canonical "ORA-00000: text" form.
QString oraText(int code, const QString& text);

} // namespace oracle
