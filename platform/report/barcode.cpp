/*
 * Turns a text into bar positions by letting zint encode it as vector rectangles, which become
 * (left, width) pairs sorted left to right, with the total width returned through a reference and
 * zint errors thrown as exceptions.
 */
#include "platform/report/report.h"

#include "platform/core/exceptions.h"

#include <zint.h>

namespace korvel::report {

std::vector<std::pair<double, double>> TQRBarcode::Bars(TQRBarcodeType symbology, const QString& text, double& totalWidth)
{
    totalWidth = 0;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw Exception(QStringLiteral("Bar code: out of memory"));
    switch (symbology) {
    case bcInterleaved2of5:
        symbol->symbology = BARCODE_C25INTER;
        break;
    }
    symbol->show_hrt = 0;
    const QByteArray data = text.toLatin1();
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    // Results below ZINT_ERROR are only warnings and still leave a symbol to draw.
    if (rc >= ZINT_ERROR)
        throw Exception(QStringLiteral("Bar code '%1': %2").arg(text, QString::fromLatin1(symbol->errtxt)));
    rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector)
        throw Exception(QStringLiteral("Bar code '%1': %2").arg(text, QString::fromLatin1(symbol->errtxt)));
    // The bars span from the first bar's left edge to the last bar's right edge; quiet zones are
    // the form's business.
    std::vector<std::pair<double, double>> bars;
    double minX = 1e9, maxX = -1e9;
    for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        // Rectangles skipped here count neither as bars nor towards the span.
        if (r->colour > 0 && r->colour != 7)
            continue;
        minX = std::min(minX, double(r->x));
        maxX = std::max(maxX, double(r->x + r->width));
        bars.emplace_back(r->x, r->width);
    }
    if (bars.empty())
        return bars;
    // Shifts the bars to start at 0: bars at 10 (width 2) and 14 (width 4) become (0, 2) and (4,
    // 4), total width 8.
    for (auto& b : bars)
        b.first -= minX;
    std::sort(bars.begin(), bars.end());
    totalWidth = maxX - minX;
    return bars;
}

} // namespace korvel::report
