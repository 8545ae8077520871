/*
 * Builds the page frame both listing generations share: a header with logo, title and line, and a
 * footer with product, issue date and page number. Small helpers create each item on its band, and
 * MontaMolduraRelatorio assembles them and hands the pointers back for the frame class to keep.
 * The logo is not loaded at construction; that waits for the before-print handler.
 */
#include "framework/print/U_Relatorio_Default.h"

#include "framework/core/U_Rotinas_BD.h"

namespace korvel::framework {

using namespace korvel::report;

namespace {

// Items of the frame are created through here, which sets the name and bounds; the typed pointer
// lets the caller set what is particular to P, such as a caption or a shape.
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

// A fixed-size text of the footer line, in the footer's font.
template <class P>
P* itemRodape(TQRBand* footer, const char* name, int left, int width)
{
    // The text runs from 6 to 23, which keeps it below the line at the top of the footer and
    // inside the band's height of 26.
    P* p = item<P>(footer, name, left, 6, width, 17);
    p->AutoSize = false;
    p->Font = fonte(10);
    return p;
}

TQRLabel* rotuloRodape(TQRBand* footer, const char* name, int left, int width, const QString& caption)
{
    TQRLabel* l = itemRodape<TQRLabel>(footer, name, left, width);
    l->Caption = caption;
    return l;
}

TQRSysData* dadoRodape(TQRBand* footer, const char* name, int left, int width, TQRSysDataType data)
{
    TQRSysData* d = itemRodape<TQRSysData>(footer, name, left, width);
    d->Data = data;
    return d;
}

TQRBand* banda(TQuickRep* r, TQRBandType type, const QString& name, int height)
{
    TQRBand* b = r->CreateBand(type);
    b->Name = name;
    b->Height = height;
    return b;
}

} // namespace

TQRShape* LinhaMoldura(TQRBand* band, const char* name, int top)
{
    TQRShape* s = item<TQRShape>(band, name, 0, top, 718, 2);
    s->Shape = qrsHorLine;
    return s;
}

// The reference parameters are outputs only: each is overwritten and none is read first, so a
// constructor can pass members that have no value yet.
void MontaMolduraRelatorio(TQuickRep* r, TQRBand*& header, TQRImage*& logo, TQRLabel*& title, TQRShape*& headerLine,
                           TQRBand*& footer, TQRShape*& footerLine, TQRLabel*& product, TQRLabel*& issueLabel,
                           TQRSysData*& issueDate, TQRLabel*& pageLabel, TQRSysData*& pageNumber)
{
    r->Options.FirstPageHeader = true;
    r->Options.LastPageFooter = true;
    r->PrintIfEmpty = false;

    header = banda(r, rbPageHeader, QStringLiteral("QRBand2"), 60);
    logo = item<TQRImage>(header, "QRImage1", 0, 2, 146, 47);
    logo->Stretch = true;
    title = item<TQRLabel>(header, "QRLabel1", 160, 16, 400, 24);
    title->AutoSize = false;
    title->AlignToBand = true;
    title->Alignment = taRightJustify;
    title->Font = fonte(14, true);
    // A placeholder that shows only if the caller does not set its own title before printing.
    title->Caption = QStringLiteral("Título do Relatório");
    headerLine = LinhaMoldura(header, "QRShape1", 54);

    footer = banda(r, rbPageFooter, QStringLiteral("QRBand4"), 26);
    footerLine = LinhaMoldura(footer, "QRShape2", 1);
    product = rotuloRodape(footer, "QRLabel4", 0, 300, QStringLiteral("KORVEL - Sistema de Gestão Empresarial"));
    // The footer is laid out by hand on the 718 width of the frame's lines: the issue date runs
    // from 442 to 572, the page caption starts at 600, and the page number ends at 662 + 56 = 718.
    issueLabel = rotuloRodape(footer, "QRLabel5", 380, 60, QStringLiteral("Emissão:"));
    issueDate = dadoRodape(footer, "QRSysData1", 442, 130, qrsDateTime);
    pageLabel = rotuloRodape(footer, "QRLabel6", 600, 60, QStringLiteral("Página:"));
    pageNumber = dadoRodape(footer, "QRSysData2", 662, 56, qrsPageNumber);
    pageNumber->Alignment = taRightJustify;
    pageNumber->AlignToBand = true;
}

void CarregaLogotipoRelatorio(TQRImage* image)
{
    // Tag on the logo image belongs to this function. Any value other than 0, even one set
    // elsewhere, keeps the logo from being loaded.
    if (!image || !image->Enabled || image->Tag != 0)
        return;
    try {
        // Marked before the attempt, so a failed load or a company without a logo is not tried
        // again when a later handler calls this for the same image.
        image->Tag = 1;
        // The loader hands over ownership; the picture is assigned from the loaded image, which is
        // released at the end of the statement.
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
    // Neither argument is touched, so this handler never cancels the report.
    CarregaLogotipoRelatorio(QRImage1);
}

} // namespace korvel::framework
