#pragma once
// The exception classes every layer shares: a plain error with a message, and the silent abort that
// ends a handler or a validation without showing anything.
#include <QString>
#include <stdexcept>

namespace korvel {

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// Raised by validations that have already told the user what is wrong.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }

} // namespace korvel
