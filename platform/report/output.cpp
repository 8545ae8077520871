// The outputs of a prepared report: every one plays the page pictures back on a device that
// reports 96 dpi, so the pictures' pixels, fonts and pens keep their sizes.
#include "platform/report/report.h"
#include "platform/report/preview.h"

#include "platform/core/exceptions.h"
#include "platform/ui/services.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace korvel::report {

namespace {

// The size is given for the upright paper and the orientation turns it, as PageWidthPx() does with
// the same two values. Margins are zero because the page pictures already hold the report's
// margins; a second set would shift them.
QPageLayout pageLayout(const TQuickRep& r)
{
    const QPageSize size(QSizeF(r.Page.PaperWidth, r.Page.PaperHeight), QPageSize::Millimeter);
    return QPageLayout(size, r.Page.Orientation == poPortrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Plays the whole report once per copy, so 2 copies of 3 pages come out as 1 2 3 1 2 3. The device
// opens with a page of its own, hence newPage is skipped for the first picture. Callers deal with
// a report of no pages beforehand, since beginning to paint would already give a blank sheet.
void playPages(const TQuickRep& r, QPaintDevice& device, const std::function<bool()>& newPage, int copies)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão do relatório"));
    bool first = true;
    for (int c = 0; c < copies; ++c)
        for (int p = 1; p <= r.PageCount(); ++p) {
            if (!first && !newPage()) {
                painter.end();
                throw Exception(QStringLiteral("Não foi possível iniciar uma nova página"));
            }
            first = false;
            painter.drawPicture(0, 0, r.GetPage(p));
        }
    painter.end();
}

// A report without pages gives a document without pages; the writer always starts a page, so
// this small file is written by hand.
void writeEmptyPdf(const QString& fileName)
{
    // The cross-reference table needs each object's exact byte position, noted just before the
    // object is appended. The header line has 9 bytes, so object 1 starts at 9; it takes 49 bytes,
    // so object 2 starts at 58.
    QByteArray pdf("%PDF-1.4\n");
    QList<int> offsets;
    const QByteArray objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
    for (int i = 0; i < 2; ++i) {
        offsets << int(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = int(pdf.size());
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    // Each entry must be 20 bytes long: ten padded digits, as in 0000000009, the generation, the
    // letter and a two-character line end.
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName));
}

} // namespace

QStringList TQuickRep::InstalledPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

// Pages already prepared are written as they are, so saving from the preview gives what was shown;
// preparing happens here just when there are none.
void TQuickRep::ExportToPDF(const QString& fileName)
{
    if (PageCount() == 0)
        Prepare();
    if (PageCount() == 0) {
        writeEmptyPdf(fileName);
        return;
    }
    QPdfWriter writer(fileName);
    writer.setResolution(96);
    writer.setPageLayout(pageLayout(*this));
    writer.setTitle(ReportTitle);
    writer.setCreator(QStringLiteral("korvel"));
    playPages(*this, writer, [&] { return writer.newPage(); }, 1);
    if (!QFileInfo::exists(fileName))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName));
}

bool TQuickRep::Print()
{
    Prepare();
    return PrintPrepared();
}

// False means that the dialog was cancelled; failures throw. A report that has no pages returns
// true without sending a job, though the dialog is still shown first.
bool TQuickRep::PrintPrepared()
{
    if (PageCount() == 0)
        Prepare();
    if (ShowPrintDialog) {
        QString printer = PrinterSettings.PrinterName;
        int copies = PrinterSettings.Copies;
        if (!ui::PrintDialog(printer, copies))
            return false;
        // The choice goes back into the report's settings, so the next dialog starts from it.
        PrinterSettings.PrinterName = printer;
        PrinterSettings.Copies = copies;
    }
    if (PageCount() == 0)
        return true;
    QPrinter printer(QPrinter::ScreenResolution);
    if (!PrinterSettings.OutputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PrinterSettings.OutputFileName);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!PrinterSettings.PrinterName.isEmpty())
            printer.setPrinterName(PrinterSettings.PrinterName);
        if (!printer.isValid())
            throw Exception(QStringLiteral("Impressora não encontrada: %1").arg(PrinterSettings.PrinterName));
    }
    printer.setResolution(96);
    // Puts the origin at the paper's corner instead of the printer's printable area, which would
    // add its own offset to the margins in the pictures.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(*this));
    printer.setDocName(ReportTitle.isEmpty() ? objectName() : ReportTitle);
    // A count of zero or less still prints one copy. For 3 copies of 2 pages, a device that
    // repeats jobs receives 2 pages, another receives 6.
    const int copies = std::max(1, PrinterSettings.Copies);
    // Devices that cannot repeat a job themselves get the pages once per copy.
    int played = 1;
    if (printer.supportsMultipleCopies())
        printer.setCopyCount(copies);
    else
        played = copies;
    playPages(*this, printer, [&] { return printer.newPage(); }, played);
    return true;
}

// The recorded drawing is scaled, not a finished bitmap, so text is drawn anew at the higher
// resolution. At 192 dpi k is 2, and a page 800 pixels wide gives an image of 1600.
QImage TQuickRep::PageImage(int pageNo, double dpi) const
{
    const QPicture& pic = GetPage(pageNo);
    const double k = dpi / 96.0;
    QImage image(int(PageWidthPx() * k + 0.5), int(PageHeightPx() * k + 0.5), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(k, k);
    painter.drawPicture(0, 0, pic);
    painter.end();
    return image;
}

void TQuickRep::SavePageImage(int pageNo, const QString& fileName, double dpi) const
{
    if (!PageImage(pageNo, dpi).save(fileName, "PNG"))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName));
}

void TQuickRep::Preview()
{
    Prepare();
    // The form has no owner, so it is deleted here on both the normal and the failing path.
    TQRPreviewForm* form = ui::CreateForm<TQRPreviewForm>(nullptr);
    try {
        form->SetReport(this);
        form->ShowModal();
    } catch (...) {
        delete form;
        throw;
    }
    delete form;
}

} // namespace korvel::report

namespace korvel::report {

// The device name is compared without regard to case, and any name other than the two tested goes
// to the printer.
void TppReport::Print()
{
    if (DeviceType.compare(QLatin1String("Screen"), Qt::CaseInsensitive) == 0) {
        Preview();
    } else if (DeviceType.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0) {
        if (TextFileName.isEmpty())
            throw Exception(QStringLiteral("Arquivo de saída não informado"));
        // ExportToPDF() would reuse pages from an earlier run, so fresh ones are made first.
        Prepare();
        ExportToPDF(TextFileName);
    } else {
        TQuickRep::Print();
    }
}

} // namespace korvel::report
