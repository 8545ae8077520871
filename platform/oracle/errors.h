#pragma once
// Errors the engine raises carry Oracle's numbers and texts ("ORA-00942: table or view does not
// exist"), so callers and the error-translation window see what an Oracle server would report.
#include "platform/oracle/functions/ora_error.h"

#include <QStringList>

namespace oracle {

// Raises ORA-<code> with Oracle's text (without the "ORA-nnnnn: " prefix).
[[noreturn]] void raiseOra(int code, const QString& text);
// ORA-00942 for the table or view of that name (owner and name as written, and the link if any).
[[noreturn]] void raiseMissingObject(const QStringList& name, const QString& dbLink = QString());

} // namespace oracle
