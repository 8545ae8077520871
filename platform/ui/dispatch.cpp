/*
 * Turns what an event handler throws into a bool, so that a std::exception does not unwind into
 * the caller's event loop. Reporting goes through one process-wide slot, with an error dialog when
 * the slot is empty or its handler throws.
 */
#include "platform/ui/dispatch.h"
#include "platform/ui/dispatch_handler.h"

#include "platform/core/exceptions.h"
#include "platform/ui/services.h"

namespace korvel::ui {

namespace {
TExceptionEvent& installedHandler()
{
    // Built on first use, so a handler can be installed even during static initialisation.
    static TExceptionEvent handler;
    return handler;
}
} // namespace

void SetApplicationExceptionHandler(TExceptionEvent handler) { installedHandler() = std::move(handler); }

TExceptionEvent ApplicationExceptionHandler() { return installedHandler(); }

QString ExceptionMessage(const std::exception& e)
{
    if (auto k = dynamic_cast<const korvel::Exception*>(&e))
        return k->Message();
    return QString::fromLocal8Bit(e.what());
}

void HandleException(QObject* sender, const std::exception& e)
{
    // Repeated here because callers can pass in an abort they caught themselves, without
    // RunHandler.
    if (dynamic_cast<const korvel::EAbort*>(&e))
        return;
    if (auto& h = installedHandler()) {
        try {
            h(sender, e);
        } catch (const std::exception& inner) {
            // The handler itself failed: fall back to the plain error dialog rather than lose both.
            MessageDlg(ExceptionMessage(inner), mtError, {mbOK});
        }
        return;
    }
    MessageDlg(ExceptionMessage(e), mtError, {mbOK});
}

bool RunHandler(QObject* sender, const std::function<void()>& handler)
{
    // An unassigned handler counts as success, so callers carry on with the default behaviour.
    if (!handler)
        return true;
    try {
        handler();
        return true;
    } catch (const korvel::EAbort&) {
        return false;
    } catch (const std::exception& e) {
        HandleException(sender, e);
        return false;
    }
}

} // namespace korvel::ui
