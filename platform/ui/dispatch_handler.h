#pragma once
// The application's exception handler as installed now, for the code that swaps one in for a
// while and must put the previous one back.
#include "platform/ui/dispatch.h"

namespace korvel::ui {

// Empty when the default handler is in use.
TExceptionEvent ApplicationExceptionHandler();

} // namespace korvel::ui
