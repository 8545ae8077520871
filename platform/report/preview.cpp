/*
 * Shows a prepared report on screen, one page at a time, inside a window with print, save, page
 * and zoom controls. The viewer keeps the page number and zoom mode and sizes a canvas to the
 * scaled page; the canvas reads both back when it paints. The window's controls call the viewer,
 * whose callbacks then update the page edit and the status line. The report is borrowed, not
 * owned, and its pages should be prepared before SetReport(), which opens page 1 of those it
 * finds.
 */
#include "platform/report/preview.h"

#include "platform/report/report.h"
#include "platform/ui/services.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

namespace korvel::report {

namespace {

// Paints the viewer's current page at its zoom, on a grey desk.
class PageCanvas : public QWidget {
public:
    explicit PageCanvas(TQRPreview* viewer) : QWidget(viewer), viewer_(viewer) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        TQuickRep* r = viewer_->Report();
        // Page number 0 stands for no pages, and GetPage() would throw for it in the middle of
        // painting.
        if (!r || viewer_->PageNumber() < 1)
            return;
        const double k = viewer_->Zoom() / 100.0;
        const QRectF page(Margin, Margin, r->PageWidthPx() * k, r->PageHeightPx() * k);
        // The shadow goes first, 3 pixels down and right, so the white sheet covers all but its
        // edge.
        p.fillRect(page.translated(3, 3), Qt::black);
        p.fillRect(page, Qt::white);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Moving before scaling keeps the margin free of the zoom: at 50% the page still starts at
        // 15 pixels, not at 7.5.
        p.translate(page.topLeft());
        p.scale(k, k);
        p.drawPicture(0, 0, r->GetPage(viewer_->PageNumber()));
    }

public:
    static constexpr int Margin = 15;

private:
    TQRPreview* viewer_;
};

constexpr int ScrollStep = 20;

} // namespace

TQRPreview::TQRPreview(QWidget* parent) : QScrollArea(parent), TControl(this)
{
    canvas_ = new PageCanvas(this);
    setWidget(canvas_);
    // relayout() alone sets the canvas size. A resizable widget would be fitted to the viewport,
    // leaving nothing to scroll.
    setWidgetResizable(false);
    // Without focus of its own, the viewer gets its keys from the window's page edit through
    // HandleKey().
    setFocusPolicy(Qt::NoFocus);
    // The desk around the page is grey however small the page is shown.
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette desk = viewport()->palette();
    desk.setColor(QPalette::Window, QColor(128, 128, 128));
    viewport()->setPalette(desk);
    viewport()->setAutoFillBackground(true);
}

void TQRPreview::SetReport(TQuickRep* report)
{
    report_ = report;
    // Going back to 0 makes SetPageNumber(1) see a change, so callbacks run for the new report
    // even if the old one also stood at page 1.
    page_ = 0;
    SetPageNumber(1);
    relayout();
}

int TQRPreview::PageCount() const
{
    return report_ ? report_->PageCount() : 0;
}

// A request outside the range lands on the nearest end: with 5 pages, 9 shows page 5 and -1 shows
// page 1. PriorPage() and NextPage() rely on this and check nothing themselves. When the page
// stays the same, no callback runs.
void TQRPreview::SetPageNumber(int page)
{
    const int count = PageCount();
    const int p = count == 0 ? 0 : std::clamp(page, 1, count);
    if (p == page_)
        return;
    // Stored before the callbacks, because their handlers read PageNumber() and Status() back from
    // the viewer.
    page_ = p;
    canvas_->update();
    if (OnPageChange)
        OnPageChange(this);
    setStatus(count == 0 ? QStringLiteral("Nenhuma página") : QStringLiteral("Página %1 de %2").arg(page_).arg(count));
}

// The two fitting modes are computed from the viewport at each call. For a page of 800 by 1000
// pixels in a viewport of 630 by 530, the margins leave 600 by 500, so kw is 0.75 and kh 0.5: page
// width gives 75, whole page 50. Cutting the fraction keeps the page inside the viewport, and the
// minimum of 1 covers a viewport smaller than its margins.
int TQRPreview::Zoom() const
{
    if (!report_ || zoomMode_ == zmPercentage)
        return percent_;
    const int w = viewport()->width() - 2 * PageCanvas::Margin;
    const int h = viewport()->height() - 2 * PageCanvas::Margin;
    const double kw = double(w) / report_->PageWidthPx();
    const double kh = double(h) / report_->PageHeightPx();
    const double k = zoomMode_ == zmPageWidth ? kw : std::min(kw, kh);
    return std::max(1, int(k * 100));
}

void TQRPreview::ZoomToWidth()
{
    zoomMode_ = zmPageWidth;
    relayout();
}

void TQRPreview::ZoomToFit()
{
    zoomMode_ = zmWholePage;
    relayout();
}

void TQRPreview::SetZoom(int percent)
{
    zoomMode_ = zmPercentage;
    // Values outside 1 to 1000 are brought to the nearest limit, so the canvas cannot shrink to
    // nothing or grow without bound.
    percent_ = std::clamp(percent, 1, 1000);
    relayout();
}

// Must follow each change of report, zoom or viewport size, since the scroll ranges come from the
// canvas size. The margin is added after scaling, matching the place where the canvas paints the
// page.
void TQRPreview::relayout()
{
    if (!report_)
        return;
    const double k = Zoom() / 100.0;
    canvas_->resize(int(report_->PageWidthPx() * k) + 2 * PageCanvas::Margin,
                    int(report_->PageHeightPx() * k) + 2 * PageCanvas::Margin);
    canvas_->update();
}

// In the fitting modes a new viewport size means a new zoom, so the canvas is measured again.
void TQRPreview::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    relayout();
}

// The scroll bars hold the value within their range, so steps beyond an end simply stop there.
void TQRPreview::ScrollBySteps(int dx, int dy)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx * ScrollStep);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy * ScrollStep);
}

bool TQRPreview::AtTop() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

// When the page fits the viewport, the bar's minimum and maximum are equal and AtTop() and
// AtBottom() are both true, so a page key turns the page at once.
bool TQRPreview::AtBottom() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void TQRPreview::ScrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void TQRPreview::ScrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Page Up and Page Down scroll 10 steps, or 200 pixels, and turn the page just when the view
// already stood at the edge; the press that reaches the edge does not turn it. Handled keys return
// true even on the first or last page, where nothing moves, so the edit does not get them back.
bool TQRPreview::HandleKey(ui::TKey key, Qt::KeyboardModifiers shift)
{
    // Other modifier bits, such as the keypad's, are masked out and do not spoil the test.
    const bool ctrlAlone = (shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    switch (key) {
    case ui::VK_PRIOR:
        if (!AtTop())
            ScrollBySteps(0, -10);
        else if (page_ > 1) {
            PriorPage();
            // Going back lands at the foot of the earlier page, so reading upwards continues where
            // it left off.
            ScrollToBottom();
        }
        return true;
    case ui::VK_NEXT:
        if (!AtBottom())
            ScrollBySteps(0, 10);
        else if (page_ < PageCount()) {
            NextPage();
            ScrollToTop();
        }
        return true;
    case ui::VK_HOME:
        if (ctrlAlone)
            FirstPage();
        else
            ScrollToTop();
        return true;
    case ui::VK_END:
        if (ctrlAlone)
            LastPage();
        else
            ScrollToBottom();
        return true;
    case ui::VK_LEFT: ScrollBySteps(-1, 0); return true;
    case ui::VK_RIGHT: ScrollBySteps(1, 0); return true;
    case ui::VK_UP: ScrollBySteps(0, -1); return true;
    case ui::VK_DOWN: ScrollBySteps(0, 1); return true;
    default: return false;
    }
}

bool TQRPreview::Print()
{
    if (!report_)
        return false;
    // The dialog is forced on for this call alone; the report's own setting is put back on both
    // paths, so later direct prints keep it.
    const bool dialog = report_->ShowPrintDialog;
    report_->ShowPrintDialog = true;
    try {
        const bool done = report_->PrintPrepared();
        report_->ShowPrintDialog = dialog;
        return done;
    } catch (...) {
        report_->ShowPrintDialog = dialog;
        throw;
    }
}

void TQRPreview::setStatus(const QString& s)
{
    status_ = s;
    if (OnStatusChange)
        OnStatusChange(this);
}

// --- the preview window ----------------------------------------------------------------------

QStringList TQRPreviewForm::ZoomItems()
{
    return {QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
            QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
            QStringLiteral("100%"), QStringLiteral("150%")};
}

TQRPreviewForm::TQRPreviewForm(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("QRPreview"));
    SetCaption(QStringLiteral("Visualização"));
    SetClientSize(900, 700);
    auto* bar = new ui::TPanel(this);
    bar->setObjectName(QStringLiteral("Panel_ToolBar"));
    bar->SetHeight(40);
    bar->SetAlign(ui::alTop);
    // The generic parameter returns each button with its own type, so both button classes can be
    // created through one helper.
    auto button = [&](auto* b, const char* name, const QString& caption, const QString& hint, int left, int width) {
        b->setObjectName(QLatin1String(name));
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetBounds(left, 6, width, 28);
        return b;
    };
    B_Imprime = button(new ui::TButton(bar), "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), 6, 80);
    B_Salvar = button(new ui::TButton(bar), "B_Salvar", QStringLiteral("S&alvar"), QStringLiteral("Salvar o relatório em arquivo"), 90, 80);
    B_Primeira = button(new ui::TSpeedButton(bar), "B_Primeira", QStringLiteral("|<"), QStringLiteral("Primeira página"), 180, 30);
    B_Anterior = button(new ui::TSpeedButton(bar), "B_Anterior", QStringLiteral("<"), QStringLiteral("Página anterior"), 212, 30);
    NumEdit = new ui::TEdit(bar);
    NumEdit->setObjectName(QStringLiteral("NumEdit"));
    NumEdit->SetBounds(246, 8, 50, 24);
    NumEdit->setAlignment(Qt::AlignCenter);
    NumEdit->SetHint(QStringLiteral("Ir para a página ..."));
    B_Proxima = button(new ui::TSpeedButton(bar), "B_Proxima", QStringLiteral(">"), QStringLiteral("Próxima página"), 300, 30);
    B_Ultima = button(new ui::TSpeedButton(bar), "B_Ultima", QStringLiteral(">|"), QStringLiteral("Última página"), 332, 30);
    ZoomBox = new ui::TComboBox(bar);
    ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    ZoomBox->SetStyle(ui::csDropDownList);
    ZoomBox->SetItems(ZoomItems());
    ZoomBox->SetBounds(376, 8, 150, 24);
    B_Sair = button(new ui::TButton(bar), "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 540, 80);
    auto* foot = new ui::TPanel(this);
    foot->SetHeight(22);
    foot->SetAlign(ui::alBottom);
    L_Status = new ui::TLabel(foot);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->SetBounds(6, 3, 400, 16);
    L_Status->SetCaption(QStringLiteral("..."));
    Viewer = new TQRPreview(this);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Viewer->SetAlign(ui::alClient);

    Viewer->OnPageChange = [this](TQRPreview* v) { NumEdit->SetText(QString::number(v->PageNumber())); };
    Viewer->OnStatusChange = [this](TQRPreview* v) { L_Status->SetCaption(v->Status()); };
    B_Imprime->OnClick = [this](QObject*) { Viewer->Print(); };
    B_Salvar->OnClick = [this](QObject*) { SaveReport(); };
    B_Sair->OnClick = [this](QObject*) { Close(); };
    B_Primeira->OnClick = [this](QObject*) { Viewer->FirstPage(); };
    B_Anterior->OnClick = [this](QObject*) { Viewer->PriorPage(); };
    B_Proxima->OnClick = [this](QObject*) { Viewer->NextPage(); };
    B_Ultima->OnClick = [this](QObject*) { Viewer->LastPage(); };
    ZoomBox->OnChange = [this](QObject*) { ApplyZoom(); };
    NumEdit->OnExit = [this](QObject*) { GoToTypedPage(); };
    // Arrows, Home and End act on the page shown, not on the typed number. Setting the referenced
    // key to VK_NONE marks it as used.
    NumEdit->OnKeyDown = [this](QObject*, ui::TKey& key, Qt::KeyboardModifiers shift) {
        if (key == ui::VK_RETURN) {
            GoToTypedPage();
            key = ui::VK_NONE;
        } else if (Viewer->HandleKey(key, shift)) {
            key = ui::VK_NONE;
        }
    };
    OnShow = [this](QObject*) {
        const TQRPreviewOptions o = Viewer->Report() ? Viewer->Report()->PreviewOptions : TQRPreviewOptions();
        if (o.Zoom == zmPercentage) {
            // A percentage missing from the list, such as 80, leaves the list's choice alone but
            // is still applied to the viewer.
            const int i = ZoomBox->Items().indexOf(QStringLiteral("%1%").arg(o.ZoomPercent));
            if (i >= 0)
                ZoomBox->SetItemIndex(i);
            Viewer->SetZoom(o.ZoomPercent);
        } else {
            // 1 and 0 are the places of whole page and page width in ZoomItems().
            ZoomBox->SetItemIndex(o.Zoom == zmWholePage ? 1 : 0);
            ApplyZoom();
        }
    };
}

void TQRPreviewForm::SetReport(TQuickRep* report)
{
    Viewer->SetReport(report);
    // Written here too, because a report without pages causes no page change and so no callback.
    NumEdit->SetText(QString::number(Viewer->PageNumber()));
    if (report && !report->PreviewOptions.Maximized) {
        SetClientSize(report->PreviewOptions.Width, report->PreviewOptions.Height);
        setWindowState(Qt::WindowNoState);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
}

// The file name's ending alone picks the format: .png saves the page shown, and anything else the
// whole report as PDF.
bool TQRPreviewForm::SaveReport()
{
    TQuickRep* r = Viewer->Report();
    if (!r)
        return false;
    ui::FileDialogOptions o;
    o.Filter = QStringLiteral("Arquivo PDF (*.pdf)|*.pdf|Imagem PNG da página (*.png)|*.png");
    o.DefaultExt = QStringLiteral("pdf");
    QString file;
    if (!ui::SaveDialog(o, file))
        return false;
    if (file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        r->SavePageImage(Viewer->PageNumber(), file);
    else
        r->ExportToPDF(file);
    return true;
}

// The first three entries are told apart by position, so their order must match ZoomItems(). The
// others are read from their text: 75% loses its last character and gives 75.
void TQRPreviewForm::ApplyZoom()
{
    const QString item = ZoomBox->Text();
    if (ZoomBox->ItemIndex() == 0)
        Viewer->ZoomToWidth();
    else if (ZoomBox->ItemIndex() == 1)
        Viewer->ZoomToFit();
    else if (ZoomBox->ItemIndex() == 2)
        Viewer->SetZoom(100);
    else if (item.endsWith(QLatin1Char('%')))
        Viewer->SetZoom(item.chopped(1).toInt());
}

void TQRPreviewForm::GoToTypedPage()
{
    bool ok = false;
    const int page = NumEdit->Text().trimmed().toInt(&ok);
    if (ok)
        Viewer->SetPageNumber(page);
    // Rewritten in any case: 99 typed in a report of 5 pages becomes 5, and text that is no number
    // gives way to the current page. OnPageChange is not enough, as it stays silent when the page
    // does not change.
    NumEdit->SetText(QString::number(Viewer->PageNumber()));
}

} // namespace korvel::report
