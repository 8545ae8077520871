#pragma once
// The banded report engine. A report is a list of bands (title, page header and footer, column
// header, detail, sub-detail, group header and footer, summary) holding printables (labels, data
// texts, system data, images, shapes, bar codes). Prepare lays the bands out over the report's
// dataset on pages of 96-dpi pixels (an A4 portrait page is 794 x 1123) and keeps each page as a
// picture; the outputs (preview, printer, PDF, page images) only play those pictures back.
#include "platform/core/datetime.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPen>
#include <QPicture>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace korvel {
class TDataSet;
}

namespace korvel::report {

class TQuickRep;
class TQRBand;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// --- printables --------------------------------------------------------------------------

// Anything placed on a band. Positions and sizes are in report pixels, relative to the band.
class TQRPrintable {
public:
    explicit TQRPrintable(TQRBand* band);
    virtual ~TQRPrintable() = default;
    TQRPrintable(const TQRPrintable&) = delete;
    TQRPrintable& operator=(const TQRPrintable&) = delete;

    TQRBand* Parent() const { return band_; }
    QString Name;
    int Left = 0;
    int Top = 0;
    int Width = 65;
    int Height = 17;
    int Right() const { return Left + Width; }
    int Tag = 0;
    bool Enabled = true;
    // The printable's font; sizes are points at 96 dpi.
    QFont Font;
    QColor FontColor = Qt::black;
    QColor Color = Qt::white;
    bool Transparent = true;
    TAlignment Alignment = taLeftJustify;
    // When set, the alignment is to the whole band instead of the printable's own box.
    bool AlignToBand = false;
    bool AutoSize = true;
    bool WordWrap = false;

    // Paints the printable into its box on the page (the band's origin already applied).
    virtual void Print(QPainter& painter, const QRectF& box, TQuickRep& report);

protected:
    void drawText(QPainter& painter, const QRectF& box, const QString& text) const;

private:
    TQRBand* band_;
};

class TQRLabel : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QString Caption;
    void SetCaption(const QString& caption);
    void Print(QPainter& painter, const QRectF& box, TQuickRep& report) override;
};

// A field of a dataset, shown through its display text or, when Mask is set, formatted with it
// (a number mask such as "#,##0.00", or a date mask for date fields).
class TQRDBText : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TDataSet* DataSet = nullptr;
    QString DataField;
    QString Mask;
    QString Text() const;
    void Print(QPainter& painter, const QRectF& box, TQuickRep& report) override;
};

// Several lines of text; the lines are cut to the box.
class TQRMemo : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QStringList Lines;
    void Print(QPainter& painter, const QRectF& box, TQuickRep& report) override;
};

// qrsPageCount is the number of pages of the whole report: a report that prints it is laid out
// twice, the first time to count its pages.
enum TQRSysDataType { qrsDate, qrsTime, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailNo, qrsPageCount };

class TQRSysData : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TQRSysDataType Data = qrsDate;
    QString Text;  // written in front of the value
    QString Value(const TQuickRep& report) const;
    void Print(QPainter& painter, const QRectF& box, TQuickRep& report) override;
};

class TQRImage : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QImage Picture;
    bool Stretch = false;
    bool Center = false;
    void Print(QPainter& painter, const QRectF& box, TQuickRep& report) override;
};

enum TQRShapeType { qrsRectangle, qrsHorLine, qrsVertLine, qrsCircle, qrsTopAndBottom, qrsRightAndLeft };

class TQRShape : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TQRShapeType Shape = qrsRectangle;
    QPen Pen = QPen(Qt::black, 1);
    QColor BrushColor = Qt::transparent;
    void Print(QPainter& painter, const QRectF& box, TQuickRep& report) override;
};

enum TQRBarcodeType { bcInterleaved2of5 };

// A bar code drawn as solid bars filling its box exactly (no human-readable text), so the printed
// size is the box's whatever the data's length.
class TQRBarcode : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TQRBarcodeType Symbology = bcInterleaved2of5;
    QString Text;
    void Print(QPainter& painter, const QRectF& box, TQuickRep& report) override;
    // The bars as (start, width) pairs in module units, and the symbol's width in the same units;
    // raises when the text cannot be encoded.
    static std::vector<std::pair<double, double>> Bars(TQRBarcodeType symbology, const QString& text, double& totalWidth);
};

// --- bands -------------------------------------------------------------------------------

enum TQRBandType {
    rbTitle, rbPageHeader, rbColumnHeader, rbDetail, rbSubDetail, rbGroupHeader, rbGroupFooter,
    rbSummary, rbPageFooter
};

class TQRBand {
public:
    TQRBand(TQuickRep* report, TQRBandType type);
    virtual ~TQRBand();
    TQRBand(const TQRBand&) = delete;
    TQRBand& operator=(const TQRBand&) = delete;

    TQuickRep* Report() const { return report_; }
    QString Name;
    TQRBandType BandType;
    int Height = 40;
    // The band's width follows the page (page width minus margins).
    int Width() const;
    QColor Color = Qt::white;
    bool Enabled = true;
    int Tag = 0;
    // Asked before each printing of the band; clearing PrintBand leaves it out this time.
    std::function<void(TQRBand* Sender, bool& PrintBand)> BeforePrint;

    // Adds a printable; it lands 10 pixels right of the rightmost printable already on the band
    // (at 1 when the band is empty), at the top of the band.
    template <class P>
    P* Add()
    {
        auto* p = new P(this);
        place(p);
        return p;
    }
    // Removes and frees one printable of this band.
    void Remove(TQRPrintable* printable);
    const std::vector<std::unique_ptr<TQRPrintable>>& Printables() const { return printables_; }
    TQRPrintable* Find(const QString& name) const;

    // Paints the band's background and printables with the band's top-left corner at origin.
    void Print(QPainter& painter, const QPointF& origin);

private:
    void place(TQRPrintable* p);
    TQuickRep* report_;
    std::vector<std::unique_ptr<TQRPrintable>> printables_;
};

// A band printed for each row of its own dataset, after each printing of its master band (the
// report's detail band when no master is set), between its optional header and footer bands. A
// sub-detail without a dataset prints once each time.
class TQRSubDetail : public TQRBand {
public:
    explicit TQRSubDetail(TQuickRep* report);
    TDataSet* DataSet = nullptr;
    TQRBand* Master = nullptr;
    TQRBand* HeaderBand = nullptr;
    TQRBand* FooterBand = nullptr;
    bool PrintIfEmpty = true;  // without rows: header and footer still print
};

// A group header: printed before the first row and whenever the value of Expression (a field
// name of the report's dataset) changes; its footer band follows the group's last row.
class TQRGroup : public TQRBand {
public:
    explicit TQRGroup(TQuickRep* report);
    QString Expression;
    TQRBand* FooterBand = nullptr;
};

// --- the report ----------------------------------------------------------------------------

enum TPrinterOrientation { poPortrait, poLandscape };

struct TQRPage {
    TPrinterOrientation Orientation = poPortrait;
    // A4 in millimetres; margins in millimetres.
    double PaperWidth = 210.0;
    double PaperHeight = 297.0;
    double TopMargin = 10.0;
    double BottomMargin = 10.0;
    double LeftMargin = 10.0;
    double RightMargin = 10.0;
};

struct TQRPrinterSettings {
    QString PrinterName;  // empty: the workstation's default printer
    int Copies = 1;
    // When set, printing goes to this PDF file instead of a printer (a "print to file").
    QString OutputFileName;
};

enum TQRZoomMode { zmPageWidth, zmWholePage, zmPercentage };

// How the preview window opens: maximized, or a normal window of the given size; its first zoom.
struct TQRPreviewOptions {
    bool Maximized = true;
    int Width = 500;
    int Height = 500;
    TQRZoomMode Zoom = zmPageWidth;
    int ZoomPercent = 100;
};

struct TQROptions {
    bool FirstPageHeader = true;
    bool LastPageFooter = true;
};

class TQuickRep : public QObject {
    Q_OBJECT
public:
    explicit TQuickRep(QObject* owner = nullptr);
    ~TQuickRep() override;

    QString ReportTitle;
    TDataSet* DataSet = nullptr;
    TQRPage Page;
    TQROptions Options;
    TQRPrinterSettings PrinterSettings;
    TQRPreviewOptions PreviewOptions;
    // Without rows in the dataset the report has no pages unless this is set.
    bool PrintIfEmpty = true;
    // Shows the printer dialog before printing (printer and copies).
    bool ShowPrintDialog = false;
    int Tag = 0;

    // Run once at the start of every preparation; clearing PrintReport prepares no pages.
    std::function<void(TQuickRep* Sender, bool& PrintReport)> BeforePrint;

    // Bands, in creation order; the engine prints them by type.
    template <class B = TQRBand>
    B* CreateBand(TQRBandType type)
    {
        B* b;
        if constexpr (std::is_same_v<B, TQRBand>)
            b = new TQRBand(this, type);
        else
            b = new B(this);
        bands_.emplace_back(b);
        return b;
    }
    TQRSubDetail* CreateSubDetail() { return CreateBand<TQRSubDetail>(rbSubDetail); }
    TQRGroup* CreateGroup() { return CreateBand<TQRGroup>(rbGroupHeader); }
    const std::vector<std::unique_ptr<TQRBand>>& Bands() const { return bands_; }
    // Removes one band (sub-details that named it as their master or header lose the link), or
    // every band, as a layout loaded again or edited in the designer needs.
    void RemoveBand(TQRBand* band);
    void ClearBands();
    TQRBand* FindBand(const QString& name) const;
    TQRBand* BandOfType(TQRBandType type) const;

    // Page geometry in report pixels.
    int PageWidthPx() const;
    int PageHeightPx() const;
    QRect PrintableRect() const;
    void SetOrientation(TPrinterOrientation o) { Page.Orientation = o; }

    // Lays the report out; pages are kept until the next Prepare or Clear.
    void Prepare();
    void ClearPages();
    int PageCount() const { return int(pages_.size()); }
    // Page 1-based, as a picture to play back at 96 dpi.
    const QPicture& GetPage(int pageNo) const;

    // Outputs. Preview shows the prepared pages (preparing them first) in the preview window and
    // returns when it closes. Print returns false when the print dialog was cancelled.
    void Preview();
    bool Print();
    // Prints the prepared pages (preparing them when there are none).
    bool PrintPrepared();
    void ExportToPDF(const QString& fileName);
    QImage PageImage(int pageNo, double dpi = 96.0) const;
    void SavePageImage(int pageNo, const QString& fileName, double dpi = 96.0) const;

    // The printers installed on the workstation.
    static QStringList InstalledPrinters();

    // State while preparing, for printables and band events.
    int PageNumber() const { return pageNumber_; }
    // The page count of the report being prepared (0 while it is first counted).
    int PageTotal() const { return pageTotal_; }
    int RecordNumber() const { return recordNumber_; }
    TDateTime PrintDateTime() const { return printTime_; }

private:
    friend class Engine;
    std::vector<std::unique_ptr<TQRBand>> bands_;
    std::vector<QPicture> pages_;
    int pageNumber_ = 0;
    int pageTotal_ = 0;
    int recordNumber_ = 0;
    TDateTime printTime_ = 0;
};

// Pixels of the report per millimetre (96 dpi).
constexpr double PxPerMm = 96.0 / 25.4;

} // namespace korvel::report

namespace korvel::report {

// The same engine under the report class the newer screens use: Print sends the report to the
// device named by DeviceType ("Screen" previews, "Printer" prints, "PDFFile" writes TextFileName).
class TppReport : public TQuickRep {
    Q_OBJECT
public:
    using TQuickRep::TQuickRep;
    QString DeviceType = QStringLiteral("Printer");
    QString TextFileName;
    void Print();
};

} // namespace korvel::report
