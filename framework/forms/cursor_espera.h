#pragma once
// The wait cursor over a piece of work that reads or rewrites a statement; it goes back when the
// work ends, also on failure.
#include <QApplication>

namespace korvel::framework {

struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

} // namespace korvel::framework
