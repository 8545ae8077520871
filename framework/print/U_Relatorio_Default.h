#pragma once
// The page frame of the listing reports: A4 portrait, the company logo and the title at the top
// of every page, a line with the product's name, the issue date and the page number at the
// bottom. A report without rows prints nothing.
#include "platform/report/report.h"

namespace korvel::framework {

class TF_Relatorio_Default : public report::TQuickRep {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default(QObject* owner = nullptr);

    report::TQRBand* QRBand2;      // page header
    report::TQRImage* QRImage1;    // company logo
    report::TQRLabel* QRLabel1;    // title
    report::TQRShape* QRShape1;
    report::TQRBand* QRBand4;      // page footer
    report::TQRShape* QRShape2;
    report::TQRLabel* QRLabel4;    // product line
    report::TQRLabel* QRLabel5;    // "Emissão:"
    report::TQRSysData* QRSysData1;
    report::TQRLabel* QRLabel6;    // "Página:"
    report::TQRSysData* QRSysData2;

    void F_Relatorio_DefaultBeforePrint(report::TQuickRep* Sender, bool& PrintReport);
};

// Builds the header and footer bands of both frames on a report.
void MontaMolduraRelatorio(report::TQuickRep* r, report::TQRBand*& header, report::TQRImage*& logo, report::TQRLabel*& title,
                           report::TQRShape*& headerLine, report::TQRBand*& footer, report::TQRShape*& footerLine,
                           report::TQRLabel*& product, report::TQRLabel*& issueLabel, report::TQRSysData*& issueDate,
                           report::TQRLabel*& pageLabel, report::TQRSysData*& pageNumber);

// A horizontal rule of the frame across the portrait page's width.
report::TQRShape* LinhaMoldura(report::TQRBand* band, const char* name, int top);

// Puts the current company's logo into the image once per report (its tag marks it loaded); a
// company without a logo leaves the image as it was, and any failure is ignored.
void CarregaLogotipoRelatorio(report::TQRImage* image);

// The footer items that follow the page's right edge when a listing turns to landscape.
constexpr int DeslocamentoRodapePaisagem = 328;

} // namespace korvel::framework
