#pragma once
// What every harness shares: the application object some layers need, the input as bytes, and the
// failures an input may rightly cause (the layers' own exceptions), which end the run quietly.
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/oracle/functions/ora_error.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline void Start() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
}

inline QByteArray Bytes(const uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

template <class F>
void Expected(F&& f) {
    try {
        f();
    } catch (const korvel::Exception&) {
    } catch (const oracle::OracleError&) {
    } catch (const korvel::VariantError&) {
    }
}

}  // namespace fuzz
