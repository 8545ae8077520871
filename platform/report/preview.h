#pragma once
// The report viewer and the engine's preview window. The viewer shows one prepared page at a
// zoom (page width, whole page or a percentage), moves between pages and scrolls by steps; the
// keys of its page-number edit follow the preview window's rules (Page Up/Down scroll, then turn
// the page; Ctrl+Home/End first and last page).
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

#include <QScrollArea>

namespace korvel::report {


class TQRPreview : public QScrollArea, public ui::TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TQRPreview)
public:
    explicit TQRPreview(QWidget* parent);

    void SetReport(TQuickRep* report);
    TQuickRep* Report() const { return report_; }

    int PageNumber() const { return page_; }
    int PageCount() const;
    void SetPageNumber(int page);
    void FirstPage() { SetPageNumber(1); }
    void PriorPage() { SetPageNumber(page_ - 1); }
    void NextPage() { SetPageNumber(page_ + 1); }
    void LastPage() { SetPageNumber(PageCount()); }

    TQRZoomMode ZoomMode() const { return zoomMode_; }
    int Zoom() const;  // the percentage now shown
    void ZoomToWidth();
    void ZoomToFit();
    void SetZoom(int percent);

    // Scrolling by steps of the scroll bars; a step is 20 screen pixels.
    void ScrollBySteps(int dx, int dy);
    bool AtTop() const;
    bool AtBottom() const;
    void ScrollToTop();
    void ScrollToBottom();

    // Page Up/Down, Home/End, arrows (virtual-key codes) as the preview window handles them in
    // its page edit; true when the key was used.
    bool HandleKey(ui::TKey key, Qt::KeyboardModifiers shift);

    // Prints the prepared pages through the report's printer dialog.
    bool Print();

    QString Status() const { return status_; }
    std::function<void(TQRPreview*)> OnPageChange;
    std::function<void(TQRPreview*)> OnStatusChange;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void relayout();
    void setStatus(const QString& s);
    TQuickRep* report_ = nullptr;
    QWidget* canvas_;
    int page_ = 0;
    TQRZoomMode zoomMode_ = zmPageWidth;
    int percent_ = 100;
    QString status_;
};

// The engine's own preview window ("QRPreview"): print, save (PDF first, or the page shown as a
// PNG picture), first, previous, next and last page, the page-number edit, the zoom list and a
// status line.
class TQRPreviewForm : public ui::TForm {
    Q_OBJECT
public:
    explicit TQRPreviewForm(QWidget* owner);
    void SetReport(TQuickRep* report);

    TQRPreview* Viewer;
    ui::TButton* B_Imprime;
    ui::TButton* B_Salvar;
    ui::TButton* B_Sair;
    ui::TSpeedButton* B_Primeira;
    ui::TSpeedButton* B_Anterior;
    ui::TSpeedButton* B_Proxima;
    ui::TSpeedButton* B_Ultima;
    ui::TEdit* NumEdit;
    ui::TComboBox* ZoomBox;
    ui::TLabel* L_Status;

    static QStringList ZoomItems();
    // Applies the zoom list's choice.
    void ApplyZoom();
    void GoToTypedPage();
    // Asks for a file and writes the report there; false when the dialog was cancelled.
    bool SaveReport();
};

} // namespace korvel::report
