// Number and date format models with their texts from outside: the first line is the model, the
// second the text (or the value) it converts.
#include "fuzz_support.h"
#include "platform/oracle/functions/oracle_functions.h"

#include <QString>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    if (size < 1)
        return 0;
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype nl = all.indexOf(QLatin1Char('\n'));
    const QString fmt = nl < 0 ? all : all.left(nl);
    const QString text = nl < 0 ? QString() : all.mid(nl + 1);
    oracle::NlsSettings nls;
    if (data[0] & 1) {
        nls.decimalChar = QLatin1Char('.');
        nls.groupChar = QLatin1Char(',');
    }
    // A value from the text's bytes too, so that far dates and odd numbers are formatted.
    double raw = 0;
    if (text.size() >= 4) {
        const QByteArray b = text.toUtf8();
        std::memcpy(&raw, b.constData(), std::min<std::size_t>(sizeof raw, std::size_t(b.size())));
    }
    switch (data[0] >> 1 & 7) {
    case 0: fuzz::Expected([&] { oracle::toNumber(text, fmt, nls); }); break;
    case 1: fuzz::Expected([&] { oracle::toDate(text, fmt, nls); }); break;
    case 2: fuzz::Expected([&] { oracle::toCharNumber(oracle::toNumber(text, QString(), nls), fmt, nls); }); break;
    case 3: fuzz::Expected([&] { oracle::toCharDate(oracle::toDate(text, QString(), nls), fmt, nls); }); break;
    case 4: fuzz::Expected([&] { oracle::toCharNumber(raw, fmt, nls); }); break;
    case 5: fuzz::Expected([&] { oracle::toCharDate(raw, fmt, nls); }); break;
    default:
        // A round trip: what TO_CHAR writes, TO_DATE / TO_NUMBER read back with the same model.
        fuzz::Expected([&] { oracle::toDate(oracle::toCharDate(raw, fmt, nls), fmt, nls); });
        fuzz::Expected([&] { oracle::toNumber(oracle::toCharNumber(raw, fmt, nls), fmt, nls); });
    }
    return 0;
}
