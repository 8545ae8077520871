#pragma once
// Every event handler runs through RunHandler: the silent abort ends it quietly, any other
// exception goes to the application's exception handler (the module installs its exception
// window there at attach time). Code that calls a handler directly lets exceptions propagate, as
// a handler called from another handler does.
#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace korvel::ui {

// Receives the sender of the failing handler and the exception; it may rethrow nothing.
using TExceptionEvent = std::function<void(QObject* Sender, const std::exception& E)>;

// Installs the application's exception handler; an empty function restores the default, which
// shows the exception's message in an error dialog.
void SetApplicationExceptionHandler(TExceptionEvent handler);
// Hands an exception to the application's handler (the dispatcher's own path, public for the
// few places that catch and report themselves).
void HandleException(QObject* sender, const std::exception& e);
// The message of any exception as the exception window shows it.
QString ExceptionMessage(const std::exception& e);

// Runs one handler; true when it ended normally, false when it aborted or failed.
bool RunHandler(QObject* sender, const std::function<void()>& handler);

} // namespace korvel::ui
