#include "framework/print/U_Relatorio_Default.h"

#include "framework/core/U_Rotinas_BD.h"

namespace korvel::framework {

using namespace korvel::report;

namespace {

template <class P>
P* item(TQRBand* band, const char* name, int left, int top, int width, int height)
{
    P* p = band->Add<P>();
    p->Name = QLatin1String(name);
    p->Left = left;
    p->Top = top;
    p->Width = width;
    p->Height = height;
    return p;
}

QFont fonte(int points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

} // namespace

void MontaMolduraRelatorio(TQuickRep* r, TQRBand*& header, TQRImage*& logo, TQRLabel*& title, TQRShape*& headerLine,
                           TQRBand*& footer, TQRShape*& footerLine, TQRLabel*& product, TQRLabel*& issueLabel,
                           TQRSysData*& issueDate, TQRLabel*& pageLabel, TQRSysData*& pageNumber)
{
    r->Options.FirstPageHeader = true;
    r->Options.LastPageFooter = true;
    r->PrintIfEmpty = false;

    header = r->CreateBand(rbPageHeader);
    header->Name = QStringLiteral("QRBand2");
    header->Height = 60;
    logo = item<TQRImage>(header, "QRImage1", 0, 2, 146, 47);
    logo->Stretch = true;
    title = item<TQRLabel>(header, "QRLabel1", 160, 16, 400, 24);
    title->AutoSize = false;
    title->AlignToBand = true;
    title->Alignment = taRightJustify;
    title->Font = fonte(14, true);
    title->Caption = QStringLiteral("Título do Relatório");
    headerLine = item<TQRShape>(header, "QRShape1", 0, 54, 718, 2);
    headerLine->Shape = qrsHorLine;

    footer = r->CreateBand(rbPageFooter);
    footer->Name = QStringLiteral("QRBand4");
    footer->Height = 26;
    footerLine = item<TQRShape>(footer, "QRShape2", 0, 1, 718, 2);
    footerLine->Shape = qrsHorLine;
    product = item<TQRLabel>(footer, "QRLabel4", 0, 6, 300, 17);
    product->AutoSize = false;
    product->Caption = QStringLiteral("KORVEL - Sistema de Gestão Empresarial");
    product->Font = fonte(10);
    issueLabel = item<TQRLabel>(footer, "QRLabel5", 380, 6, 60, 17);
    issueLabel->AutoSize = false;
    issueLabel->Caption = QStringLiteral("Emissão:");
    issueLabel->Font = fonte(10);
    issueDate = item<TQRSysData>(footer, "QRSysData1", 442, 6, 130, 17);
    issueDate->AutoSize = false;
    issueDate->Data = qrsDateTime;
    issueDate->Font = fonte(10);
    pageLabel = item<TQRLabel>(footer, "QRLabel6", 600, 6, 60, 17);
    pageLabel->AutoSize = false;
    pageLabel->Caption = QStringLiteral("Página:");
    pageLabel->Font = fonte(10);
    pageNumber = item<TQRSysData>(footer, "QRSysData2", 662, 6, 56, 17);
    pageNumber->AutoSize = false;
    pageNumber->Data = qrsPageNumber;
    pageNumber->Alignment = taRightJustify;
    pageNumber->AlignToBand = true;
    pageNumber->Font = fonte(10);
}

void CarregaLogotipoRelatorio(TQRImage* image)
{
    if (!image || !image->Enabled || image->Tag != 0)
        return;
    try {
        image->Tag = 1;
        if (std::unique_ptr<QImage> logo = U_Rotinas_BD::CarregaLogotipoEmpresa())
            image->Picture = *logo;
    } catch (...) {
        // A report prints without its logo rather than not at all.
    }
}

TF_Relatorio_Default::TF_Relatorio_Default(QObject* owner) : TQuickRep(owner)
{
    setObjectName(QStringLiteral("F_Relatorio_Default"));
    MontaMolduraRelatorio(this, QRBand2, QRImage1, QRLabel1, QRShape1, QRBand4, QRShape2, QRLabel4, QRLabel5, QRSysData1,
                          QRLabel6, QRSysData2);
    BeforePrint = [this](TQuickRep* s, bool& p) { F_Relatorio_DefaultBeforePrint(s, p); };
}

void TF_Relatorio_Default::F_Relatorio_DefaultBeforePrint(TQuickRep*, bool&)
{
    CarregaLogotipoRelatorio(QRImage1);
}

} // namespace korvel::framework
