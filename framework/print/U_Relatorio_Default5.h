#pragma once
// The newer listing frame: the same bands as the older one, a stored picture in the logo's place
// until the company's logo replaces it, and a second line closing the footer.
#include "platform/report/report.h"

namespace korvel::framework {

class TF_Relatorio_Default5 : public report::TQuickRep {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QObject* owner = nullptr);

    report::TQRBand* QRBand2;
    report::TQRImage* QRImage1;
    report::TQRLabel* QRLabel1;
    report::TQRShape* QRShape1;
    report::TQRBand* QRBand4;
    report::TQRShape* QRShape2;
    report::TQRLabel* QRLabel4;
    report::TQRLabel* QRLabel5;
    report::TQRSysData* QRSysData1;
    report::TQRLabel* QRLabel6;
    report::TQRSysData* QRSysData2;
    report::TQRShape* ShapeRodape;

    void QuickRepBeforePrint(report::TQuickRep* Sender, bool& PrintReport);
    void QRBand2BeforePrint(report::TQRBand* Sender, bool& PrintBand);

    // The picture the frame carries in the logo's place.
    static QImage ImagemPadrao();
};

} // namespace korvel::framework
