#pragma once
// The database error every engine layer raises: a code and the text exactly as Oracle writes it, so
// that callers (and the module's error translation) see the same "ORA-nnnnn: ..." messages.
#include <QString>
#include <stdexcept>

namespace oracle {

class OracleError : public std::runtime_error {
public:
    // `text` is the message without its prefix: OracleError(1476, "divisor is equal to zero").
    OracleError(int code, const QString& text)
        : OracleError(code, text, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text)) {}

    int code() const { return code_; }
    QString message() const { return message_; }

private:
    OracleError(int code, const QString&, const QString& full)
        : std::runtime_error(full.toStdString()), code_(code), message_(full) {}

    int code_;
    QString message_;
};

} // namespace oracle
