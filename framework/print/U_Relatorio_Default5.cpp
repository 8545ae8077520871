#include "framework/print/U_Relatorio_Default5.h"

#include "framework/print/U_Relatorio_Default.h"

#include <QPainter>

namespace korvel::framework {

using namespace korvel::report;

QImage TF_Relatorio_Default5::ImagemPadrao()
{
    // The same 146 by 47 as the logo item, so stretching does not distort it.
    QImage img(146, 47, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 140), 2));
    p.drawRoundedRect(QRectF(1, 1, 144, 45), 6, 6);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 146, 47), Qt::AlignCenter, QStringLiteral("KORVEL"));
    return img;
}

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject* owner) : TQuickRep(owner)
{
    setObjectName(QStringLiteral("F_Relatorio_Default5"));
    MontaMolduraRelatorio(this, QRBand2, QRImage1, QRLabel1, QRShape1, QRBand4, QRShape2, QRLabel4, QRLabel5, QRSysData1,
                          QRLabel6, QRSysData2);
    // Tag stays 0 here, so the company's logo can still replace this picture.
    QRImage1->Picture = ImagemPadrao();
    // The shared frame makes the band 26 high; the line added below at 26 is 2 high and ends at
    // 28, so it needs the extra room.
    QRBand4->Height = 30;
    ShapeRodape = LinhaMoldura(QRBand4, "ShapeRodape", 26);
    BeforePrint = [this](TQuickRep* s, bool& p) { QuickRepBeforePrint(s, p); };
    QRBand2->BeforePrint = [this](TQRBand* s, bool& p) { QRBand2BeforePrint(s, p); };
}

void TF_Relatorio_Default5::QuickRepBeforePrint(TQuickRep*, bool&)
{
    CarregaLogotipoRelatorio(QRImage1);
}

void TF_Relatorio_Default5::QRBand2BeforePrint(TQRBand*, bool&)
{
    // Does nothing when the report's own handler has already marked the image.
    CarregaLogotipoRelatorio(QRImage1);
}

} // namespace korvel::framework
