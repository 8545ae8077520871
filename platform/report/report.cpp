/*
 * Turns a report's bands and dataset rows into recorded page pictures. Prepare() runs an Engine
 * that walks the rows, lays bands from top to bottom, breaks pages and stores each finished page
 * in the report. Printables fetch their field, page number or time at the moment they are drawn,
 * so the dataset's position and the engine's counters must be right before a band is painted. The
 * report owns its bands and each band its printables. Outputs play the stored pictures, so changed
 * data or bands show up after the next Prepare().
 */
#include "platform/report/report.h"

#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/db.h"
#include "platform/ui/services.h"

#include <QFontMetricsF>
#include <QPainter>

namespace korvel::report {

// --- printables --------------------------------------------------------------------------

TQRPrintable::TQRPrintable(TQRBand* band) : band_(band)
{
    Font = QFont(QStringLiteral("Arial"));
    Font.setPointSizeF(8);
}

// Draws nothing by default; each kind of printable that leaves a mark overrides it.
void TQRPrintable::Print(QPainter&, const QRectF&, TQuickRep&) {}

// Two rectangles are at work: box is the printable's own place, area is where its text may go. A
// right-aligned text needing 80 pixels in a box from 100 to 150 gets an area from 70 to 150.
void TQRPrintable::drawText(QPainter& painter, const QRectF& box, const QString& text) const
{
    QRectF area = box;
    if (AutoSize && !WordWrap) {
        // An auto-sized text grows from its aligned edge instead of being cut.
        const qreal w = QFontMetricsF(Font).horizontalAdvance(text) + 1;
        if (w > area.width()) {
            if (Alignment == taRightJustify)
                area.setLeft(area.right() - w);
            else if (Alignment == taCenter)
                area.adjust(-(w - area.width()) / 2, 0, (w - area.width()) / 2, 0);
            else
                area.setWidth(w);
        }
    }
    // Subtracting Left leads back to the band's left edge, so the text is aligned within the whole
    // band; this replaces any growth computed above.
    if (AlignToBand && band_)
        area = QRectF(box.left() - Left, box.top(), band_->Width(), box.height());
    // The background covers the printable's own box, even where the text area is larger.
    if (!Transparent)
        painter.fillRect(box, Color);
    int flags = Qt::AlignTop;
    flags |= Alignment == taRightJustify ? Qt::AlignRight : Alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    if (WordWrap)
        flags |= Qt::TextWordWrap;
    painter.save();
    painter.setFont(Font);
    painter.setPen(FontColor);
    painter.setClipRect(area);
    painter.drawText(area, flags, text);
    painter.restore();
}

// The width is measured with the font of this moment, so set the font first; a later font change
// does not adjust it.
void TQRLabel::SetCaption(const QString& caption)
{
    Caption = caption;
    if (AutoSize)
        Width = int(QFontMetricsF(Font).horizontalAdvance(caption) + 1);
}

void TQRLabel::Print(QPainter& painter, const QRectF& box, TQuickRep&)
{
    drawText(painter, box, Caption);
}

// No dataset, a closed one, no field name or a null value give an empty text. A named field that
// the open dataset lacks throws instead, so a wrong name does not pass as an empty column.
QString TQRDBText::Text() const
{
    if (!DataSet || !DataSet->Active() || DataField.isEmpty())
        return {};
    TField* f = DataSet->FindField(DataField);
    if (!f)
        throw Exception(QStringLiteral("%1: Field '%2' not found").arg(DataSet->Name(), DataField));
    if (f->IsNull())
        return {};
    // The mask serves the number and date types listed; other types ignore it and use the field's
    // display text.
    if (!Mask.isEmpty()) {
        switch (f->DataType()) {
        case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
        case ftLargeint: case ftFMTBcd:
            return FormatFloat(Mask, f->AsFloat());
        case ftDate: case ftTime: case ftDateTime:
            return FormatDateTime(Mask, f->AsDateTime());
        default:
            break;
        }
    }
    return f->DisplayText();
}

void TQRDBText::Print(QPainter& painter, const QRectF& box, TQuickRep&)
{
    drawText(painter, box, Text());
}

void TQRMemo::Print(QPainter& painter, const QRectF& box, TQuickRep&)
{
    drawText(painter, box, Lines.join(QLatin1Char('\n')));
}

QString TQRSysData::Value(const TQuickRep& report) const
{
    QString v;
    switch (Data) {
    case qrsDate: v = FormatDateTime(QStringLiteral("dd/mm/yyyy"), report.PrintDateTime()); break;
    case qrsTime: v = FormatDateTime(QStringLiteral("hh:nn:ss"), report.PrintDateTime()); break;
    case qrsDateTime: v = FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), report.PrintDateTime()); break;
    case qrsPageNumber: v = QString::number(report.PageNumber()); break;
    case qrsReportTitle: v = report.ReportTitle; break;
    case qrsDetailNo: v = QString::number(report.RecordNumber()); break;
    // During the first of the two passes that Prepare() makes for this value, the total is still
    // 0.
    case qrsPageCount: v = QString::number(report.PageTotal()); break;
    }
    return Text + v;
}

void TQRSysData::Print(QPainter& painter, const QRectF& box, TQuickRep& report)
{
    drawText(painter, box, Value(report));
}

void TQRImage::Print(QPainter& painter, const QRectF& box, TQuickRep&)
{
    if (Picture.isNull())
        return;
    painter.save();
    painter.setClipRect(box);
    if (Stretch) {
        painter.drawImage(box, Picture);
    } else {
        // Pictures keep their pixels: one image pixel is one report pixel.
        QPointF at = box.topLeft();
        // A picture 40 pixels wide in a box of 100 starts 30 pixels in. One of 140 starts at -20,
        // and the clip cuts both sides equally.
        if (Center)
            at += QPointF((box.width() - Picture.width()) / 2, (box.height() - Picture.height()) / 2);
        painter.drawImage(at, Picture);
    }
    painter.restore();
}

void TQRShape::Print(QPainter& painter, const QRectF& box, TQuickRep&)
{
    painter.save();
    painter.setPen(Pen);
    painter.setBrush(BrushColor == Qt::transparent ? QBrush(Qt::NoBrush) : QBrush(BrushColor));
    // A pen paints half its width on either side of its line, so outlines move inwards by that
    // half: a pen of 4 is drawn 2 pixels inside the box and is not cut or spilled over neighbours.
    const qreal half = Pen.widthF() / 2;
    switch (Shape) {
    case qrsRectangle: painter.drawRect(box.adjusted(half, half, -half, -half)); break;
    case qrsCircle: painter.drawEllipse(box.adjusted(half, half, -half, -half)); break;
    case qrsHorLine: painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y())); break;
    case qrsVertLine: painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom())); break;
    case qrsTopAndBottom:
        painter.drawLine(QPointF(box.left(), box.top() + half), QPointF(box.right(), box.top() + half));
        painter.drawLine(QPointF(box.left(), box.bottom() - half), QPointF(box.right(), box.bottom() - half));
        break;
    case qrsRightAndLeft:
        painter.drawLine(QPointF(box.left() + half, box.top()), QPointF(box.left() + half, box.bottom()));
        painter.drawLine(QPointF(box.right() - half, box.top()), QPointF(box.right() - half, box.bottom()));
        break;
    }
    painter.restore();
}

void TQRBarcode::Print(QPainter& painter, const QRectF& box, TQuickRep&)
{
    if (Text.isEmpty())
        return;
    double total = 0;
    const auto bars = Bars(Symbology, Text, total);
    if (total <= 0)
        return;
    // Bars() gives positions and widths in its own units, scaled here to fill the box. With a
    // total of 50 in a box 100 pixels wide k is 2, so a bar at 3 with width 2 starts 6 pixels in
    // and is 4 wide.
    const double k = box.width() / total;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const auto& [x, w] : bars)
        painter.drawRect(QRectF(box.left() + x * k, box.top(), w * k, box.height()));
    painter.restore();
}

// --- bands -------------------------------------------------------------------------------

TQRBand::TQRBand(TQuickRep* report, TQRBandType type) : BandType(type), report_(report) {}
TQRBand::~TQRBand() = default;

// Taken from the page each time, so turning the page or changing a side margin resizes the band at
// once.
int TQRBand::Width() const
{
    return report_ ? report_->PrintableRect().width() : 0;
}

// Puts a new printable 10 pixels after the rightmost one and takes ownership of it. The start
// value of -9 places the first at 1; after one whose Right() is 60, the next goes to 70.
void TQRBand::place(TQRPrintable* p)
{
    int right = -9;
    for (const auto& q : printables_)
        right = std::max(right, q->Right());
    p->Left = right + 10;
    p->Top = 0;
    printables_.emplace_back(p);
}

// Erasing destroys the printable, so the caller's pointer is dead afterwards. A pointer this band
// does not hold is ignored.
void TQRBand::Remove(TQRPrintable* printable)
{
    for (auto it = printables_.begin(); it != printables_.end(); ++it)
        if (it->get() == printable) {
            printables_.erase(it);
            return;
        }
}

TQRPrintable* TQRBand::Find(const QString& name) const
{
    for (const auto& p : printables_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

void TQRBand::Print(QPainter& painter, const QPointF& origin)
{
    // White counts as no fill, since the sheet is already white.
    if (Color != Qt::white && Color.alpha() > 0)
        painter.fillRect(QRectF(origin, QSizeF(Width(), Height)), Color);
    // Later printables are drawn over earlier ones, so a filled shape meant as background must be
    // added first.
    for (const auto& p : printables_) {
        if (!p->Enabled)
            continue;
        p->Print(painter, QRectF(origin + QPointF(p->Left, p->Top), QSizeF(p->Width, p->Height)), *report_);
    }
}

TQRSubDetail::TQRSubDetail(TQuickRep* report) : TQRBand(report, rbSubDetail) {}
TQRGroup::TQRGroup(TQuickRep* report) : TQRBand(report, rbGroupHeader) {}

// --- the engine -----------------------------------------------------------------------------

class Engine {
public:
    explicit Engine(TQuickRep& r) : r_(r) {}

    // Makes one complete pass over the report. Old pages are dropped first, so a pass refused by
    // BeforePrint, or by an empty dataset while PrintIfEmpty is off, leaves the report without
    // pages.
    void run()
    {
        r_.pages_.clear();
        r_.pageNumber_ = 0;
        r_.recordNumber_ = 0;
        r_.printTime_ = ui::Now();
        bool go = true;
        if (r_.BeforePrint)
            r_.BeforePrint(&r_, go);
        if (!go)
            return;
        TDataSet* ds = r_.DataSet;
        const bool hasRows = ds && ds->Active() && !ds->IsEmpty();
        if (ds && !hasRows && !r_.PrintIfEmpty)
            return;

        area_ = r_.PrintableRect();
        startPage();
        for (TQRBand* b : bands(rbTitle))
            printBand(b);
        printColumnHeaders();

        groups_ = groupBands();
        // groupBreaks() uses one index for both lists, so they must have the same length.
        groupValues_.assign(groups_.size(), Variant());
        if (hasRows) {
            // The report walks its dataset without disturbing where the screens left it.
            const TBookmark mark = ds->GetBookmark();
            ds->DisableControls();
            try {
                ds->First();
                bool first = true;
                while (!ds->Eof()) {
                    ++r_.recordNumber_;
                    groupBreaks(first);
                    first = false;
                    printRecord();
                    ds->Next();
                }
                // The groups still open after the last row are closed from the innermost, which is
                // last in band order, to the outermost.
                for (int i = int(groups_.size()) - 1; i >= 0; --i)
                    printBand(groups_[i]->FooterBand);
            } catch (...) {
                ds->EnableControls();
                // The unfinished page is closed but not stored; pages completed before the failure
                // stay in the report.
                endPicture();
                throw;
            }
            ds->EnableControls();
            if (ds->BookmarkValid(mark))
                ds->GotoBookmark(mark);
        } else if (!ds) {
            // Without a dataset the details print once, as record 1. A dataset with no rows that
            // may print empty gives titles and summary, but no details or groups.
            r_.recordNumber_ = 1;
            printRecord();
        }
        for (TQRBand* b : bands(rbSummary))
            printBand(b);
        endPage(true);
    }

private:
    std::vector<TQRBand*> bands(TQRBandType type) const
    {
        std::vector<TQRBand*> out;
        for (const auto& b : r_.bands_)
            if (b->BandType == type && !isGroupOrSubFooter(b.get()))
                out.push_back(b.get());
        return out;
    }
    // Bands serving as a group's or sub-detail's header or footer print only through it.
    bool isGroupOrSubFooter(const TQRBand* band) const
    {
        for (const auto& b : r_.bands_) {
            if (auto* g = dynamic_cast<const TQRGroup*>(b.get()); g && g->FooterBand == band)
                return true;
            if (auto* s = dynamic_cast<const TQRSubDetail*>(b.get()); s && (s->HeaderBand == band || s->FooterBand == band))
                return true;
        }
        return false;
    }
    std::vector<TQRGroup*> groupBands() const
    {
        std::vector<TQRGroup*> out;
        for (const auto& b : r_.bands_)
            if (auto* g = dynamic_cast<TQRGroup*>(b.get()); g && g->Enabled)
                out.push_back(g);
        return out;
    }

    // Finds the outermost group whose value differs from the row before; all groups inside it
    // break too. With groups country and city, a new country closes city then country and opens
    // country then city, even if the city's name is the same. A new city alone leaves the country
    // open. The first row opens all groups and closes none.
    void groupBreaks(bool first)
    {
        int changed = -1;
        for (size_t i = 0; i < groups_.size(); ++i) {
            TField* f = groups_[i]->Expression.isEmpty() ? nullptr : r_.DataSet->FindField(groups_[i]->Expression);
            const Variant v = f ? f->Value() : Variant();
            // The first difference settles the level, but the loop runs on so that each stored
            // value belongs to this row.
            if (changed < 0 && (first || !(v == groupValues_[i])))
                changed = int(i);
            groupValues_[i] = v;
        }
        if (changed < 0)
            return;
        if (!first)
            for (int i = int(groups_.size()) - 1; i >= changed; --i)
                printBand(groups_[i]->FooterBand);
        for (size_t i = changed; i < groups_.size(); ++i)
            printBand(groups_[i]);
    }

    void printRecord()
    {
        const auto details = bands(rbDetail);
        for (TQRBand* b : details)
            printBand(b);
        // With detail bands, printBand() brings their sub-details along; without any, the
        // sub-details that have no master print straight for the record.
        if (details.empty())
            printSubDetailsOf(nullptr);
    }

    // A sub-detail without a master follows each detail band. Because printBand() calls back here,
    // sub-details can nest to any depth, but their Master links must not form a loop, or printing
    // would not end.
    void printSubDetailsOf(TQRBand* master)
    {
        for (const auto& b : r_.bands_) {
            auto* s = dynamic_cast<TQRSubDetail*>(b.get());
            if (!s || !s->Enabled)
                continue;
            TQRBand* m = s->Master;
            const bool attached = m == master || (!m && master && master->BandType == rbDetail);
            if (attached)
                printSubDetail(s);
        }
    }

    // The header and footer print once around the rows, or around a single turn of the band when
    // it has no dataset. The walk starts at the first row and leaves the dataset at its end,
    // unlike the report's own dataset, which returns to its bookmark.
    void printSubDetail(TQRSubDetail* s)
    {
        TDataSet* ds = s->DataSet;
        if (!ds) {
            printBand(s->HeaderBand);
            printBand(s);
            printBand(s->FooterBand);
            return;
        }
        const bool rows = ds->Active() && !ds->IsEmpty();
        if (!rows && !s->PrintIfEmpty)
            return;
        printBand(s->HeaderBand);
        if (rows) {
            ds->DisableControls();
            try {
                for (ds->First(); !ds->Eof(); ds->Next())
                    printBand(s);
            } catch (...) {
                ds->EnableControls();
                throw;
            }
            ds->EnableControls();
        }
        printBand(s->FooterBand);
    }

    // Enabled footers reserve their room on each page, even where BeforePrint later declines or
    // the last page goes without them, so the body's limit does not shift between pages.
    int footerHeight() const
    {
        int h = 0;
        for (TQRBand* b : bands(rbPageFooter))
            if (b->Enabled)
                h += b->Height;
        return h;
    }

    // Body bands move whole to the next page when they do not fit above the page footer; a band
    // taller than an empty page prints there anyway, cut at the page's edge.
    // Sub-details follow their master's turn also when the master itself is disabled or
    // declines to print this time.
    void printBand(TQRBand* b)
    {
        // Callers pass header and footer links unchecked, so a null band is accepted here.
        if (!b)
            return;
        bool print = b->Enabled;
        // Runs before the fit test, so a height set by the handler is the one tested. If the band
        // then moves, the handler has still seen the old page's number.
        if (print && b->BeforePrint)
            b->BeforePrint(b, print);
        if (print) {
            // bottom() is the last pixel inside the area, hence the 1. With an area ending at 999
            // and footers of 50 the limit is 950: a band of 40 at 910 just fits, at 911 it moves.
            const int limit = area_.bottom() + 1 - footerHeight();
            // Without bodyPrinted_, a band taller than the page would leave behind a page holding
            // just headers.
            if (y_ + b->Height > limit && bodyPrinted_) {
                endPage(false);
                startPage();
                printColumnHeaders();
            }
            paint(b);
            bodyPrinted_ = true;
        }
        printSubDetailsOf(b);
    }

    // Painted directly, not through printBand(), which calls this at a page break and would also
    // count the headers as body.
    void printColumnHeaders()
    {
        for (TQRBand* b : bands(rbColumnHeader)) {
            if (!b->Enabled)
                continue;
            bool print = true;
            if (b->BeforePrint)
                b->BeforePrint(b, print);
            if (print)
                paint(b);
        }
    }

    void paint(TQRBand* b)
    {
        b->Print(*painter_, QPointF(area_.left(), y_));
        y_ += b->Height;
    }

    void startPage()
    {
        // Raised before the page headers print, so they show the number of the page they stand on.
        ++r_.pageNumber_;
        current_ = QPicture();
        painter_ = std::make_unique<QPainter>(&current_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        // A white sheet fixes the picture's bounds to the whole page.
        painter_->fillRect(QRect(0, 0, r_.PageWidthPx(), r_.PageHeightPx()), Qt::white);
        // Texts and images clip themselves between save() and restore(). A painter recording a
        // picture restores a clip only back to an earlier clip, never back to none: without a
        // clip over the whole sheet, every line and box drawn after a text would be cut to that
        // text's box and left out of the page.
        painter_->setClipRect(QRect(0, 0, r_.PageWidthPx(), r_.PageHeightPx()));
        y_ = area_.top();
        bodyPrinted_ = false;
        if (r_.pageNumber_ > 1 || r_.Options.FirstPageHeader)
            for (TQRBand* b : bands(rbPageHeader)) {
                if (!b->Enabled)
                    continue;
                bool print = true;
                if (b->BeforePrint)
                    b->BeforePrint(b, print);
                if (print)
                    paint(b);
            }
    }

    void endPage(bool last)
    {
        if (!last || r_.Options.LastPageFooter) {
            // The footers are set from the bottom up, wherever the body ended: 50 pixels of
            // footers in an area ending at 999 start at 950.
            y_ = area_.bottom() + 1 - footerHeight();
            for (TQRBand* b : bands(rbPageFooter)) {
                if (!b->Enabled)
                    continue;
                bool print = true;
                if (b->BeforePrint)
                    b->BeforePrint(b, print);
                if (print)
                    paint(b);
            }
        }
        // The recording is complete once its painter has ended, so this comes before the picture
        // is copied into the list.
        endPicture();
        r_.pages_.push_back(current_);
    }

    void endPicture()
    {
        if (painter_) {
            painter_->end();
            painter_.reset();
        }
    }

    TQuickRep& r_;
    QRect area_;
    QPicture current_;
    std::unique_ptr<QPainter> painter_;
    // Top of the next band, in pixels from the top of the sheet.
    int y_ = 0;
    bool bodyPrinted_ = false;
    std::vector<TQRGroup*> groups_;
    // Each group's value at the latest row, in the order of groups_.
    std::vector<Variant> groupValues_;
};

// --- the report ----------------------------------------------------------------------------

TQuickRep::TQuickRep(QObject* owner) : QObject(owner) {}
TQuickRep::~TQuickRep() = default;

// Links to the band are cleared before it is destroyed, as the engine would follow them in the
// next pass. A sub-detail that loses its master this way then follows each detail band.
void TQuickRep::RemoveBand(TQRBand* band)
{
    for (const auto& b : bands_) {
        if (auto* sd = dynamic_cast<TQRSubDetail*>(b.get())) {
            if (sd->Master == band)
                sd->Master = nullptr;
            if (sd->HeaderBand == band)
                sd->HeaderBand = nullptr;
            if (sd->FooterBand == band)
                sd->FooterBand = nullptr;
        }
        if (auto* g = dynamic_cast<TQRGroup*>(b.get()); g && g->FooterBand == band)
            g->FooterBand = nullptr;
    }
    // The prepared pages no longer match the bands, so they go too.
    pages_.clear();
    std::erase_if(bands_, [band](const std::unique_ptr<TQRBand>& b) { return b.get() == band; });
}

void TQuickRep::ClearBands()
{
    pages_.clear();
    bands_.clear();
}

TQRBand* TQuickRep::FindBand(const QString& name) const
{
    for (const auto& b : bands_)
        if (b->Name.compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

TQRBand* TQuickRep::BandOfType(TQRBandType type) const
{
    for (const auto& b : bands_)
        if (b->BandType == type)
            return b.get();
    return nullptr;
}

// The paper size is stored upright and landscape swaps its sides. Adding 0.5 rounds to the nearest
// pixel: 793.7 becomes 794.
int TQuickRep::PageWidthPx() const
{
    const double mm = Page.Orientation == poPortrait ? Page.PaperWidth : Page.PaperHeight;
    return int(mm * PxPerMm + 0.5);
}

int TQuickRep::PageHeightPx() const
{
    const double mm = Page.Orientation == poPortrait ? Page.PaperHeight : Page.PaperWidth;
    return int(mm * PxPerMm + 0.5);
}

QRect TQuickRep::PrintableRect() const
{
    const int l = int(Page.LeftMargin * PxPerMm + 0.5);
    const int t = int(Page.TopMargin * PxPerMm + 0.5);
    const int r = int(Page.RightMargin * PxPerMm + 0.5);
    const int b = int(Page.BottomMargin * PxPerMm + 0.5);
    // The second corner is the last pixel inside the rectangle, hence the 1. A page 800 pixels
    // wide with side margins of 40 runs from 40 to 759, a width of 720.
    return QRect(QPoint(l, t), QPoint(PageWidthPx() - r - 1, PageHeightPx() - b - 1));
}

// The number of pages is known after a full pass, so a report that prints it runs twice, and the
// second pass replaces the pages of the first. BeforePrint handlers then run twice as well; one
// that adds up totals must start afresh in the report's BeforePrint. The total holds if both
// passes break pages alike.
void TQuickRep::Prepare()
{
    pageTotal_ = 0;
    bool contaPaginas = false;
    // A page-count printable asks for the second pass even when it or its band is disabled.
    for (const auto& b : bands_)
        for (const auto& p : b->Printables())
            if (auto* s = dynamic_cast<const TQRSysData*>(p.get()); s && s->Data == qrsPageCount)
                contaPaginas = true;
    if (contaPaginas) {
        Engine(*this).run();
        pageTotal_ = PageCount();
    }
    Engine(*this).run();
}

void TQuickRep::ClearPages()
{
    pages_.clear();
}

// Pages count from 1. The reference lasts until the page list changes, as in Prepare(),
// ClearPages() or RemoveBand().
const QPicture& TQuickRep::GetPage(int pageNo) const
{
    if (pageNo < 1 || pageNo > PageCount())
        throw Exception(QStringLiteral("Page %1 out of range (1-%2)").arg(pageNo).arg(PageCount()));
    return pages_[pageNo - 1];
}

} // namespace korvel::report
