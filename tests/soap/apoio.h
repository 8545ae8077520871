#pragma once
// Small helpers the SOAP suites share: an installation setting for the length of a test, and
// the text a call raises.
#include <QByteArray>
#include <QString>

#include <exception>

namespace soaptest {

// An installation setting (KORVEL_<name> in the environment) for the length of a test.
class Setting {
public:
    Setting(const char* name, const QString& value) : name_(QByteArray("KORVEL_") + name) {
        qputenv(name_.constData(), value.toUtf8());
    }
    ~Setting() { qunsetenv(name_.constData()); }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    QByteArray name_;
};

// What a call raises, or "" when it raises nothing.
template <class F>
QString Raised(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace soaptest
