#pragma once
// Errors the engine raises carry Oracle's numbers and texts ("ORA-00942: table or view does not
// exist"), so callers and the error-translation window see what an Oracle server would report.
#include "platform/oracle/functions/ora_error.h"

namespace oracle {

// Raises ORA-<code> with Oracle's text (without the "ORA-nnnnn: " prefix).
[[noreturn]] void raiseOra(int code, const QString& text);

} // namespace oracle
