#pragma once
// The table and banded grid views: columns (and bands) with captions, widths and visibility,
// footer summaries, check-box and button cells, and colours per row from a style handler. The
// values come from the view's data controller: here an unbound one that holds them itself; the
// dataset layer provides one bound to a data source (columns name their field in FieldName).
#include "platform/core/variant.h"
#include "platform/ui/controls.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QTableView;

namespace korvel::ui {

class TcxGridTableView;

enum TcxSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };
enum TcxColumnKind { ckText, ckCheckBox, ckButton };

// Formats a number with the original's float format ("#,##0.00", ",0.00", "0"); text around
// the number pattern is kept ("Total: ,0.00").
QString FormatFloat(const QString& format, double value);

// The values behind a view: records of item values.
class TcxGridDataController {
public:
    virtual ~TcxGridDataController() = default;
    virtual int RecordCount() const { return int(rows_.size()); }
    virtual Variant Values(int record, int item) const;
    virtual void SetValue(int record, int item, const Variant& value);
    // The text a cell shows.
    virtual QString DisplayText(int record, int item) const;
    void SetRecordCount(int count);
    virtual int FocusedRecordIndex() const { return focused_; }
    virtual void SetFocusedRecordIndex(int index) { focused_ = index; }

private:
    std::vector<std::vector<Variant>> rows_;
    int focused_ = -1;
};

class TcxGridColumn : public QObject {
    Q_OBJECT
public:
    TcxGridColumn(TcxGridTableView* view, const QString& name);
    TcxGridTableView* GridView() const { return view_; }
    // The column's position in the view's item list (its data index).
    int Index() const;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    int Width() const { return width_; }
    void SetWidth(int w);
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& f) { fieldName_ = f; }
    TcxColumnKind Kind() const { return kind_; }
    void SetKind(TcxColumnKind k);
    bool Editing() const { return editing_; }
    void SetEditing(bool on) { editing_ = on; }

    TcxSummaryKind FooterKind() const { return footerKind_; }
    QString FooterFormat() const { return footerFormat_; }
    void SetFooterSummary(TcxSummaryKind kind, const QString& format = {});

    // Place in a banded view.
    int BandIndex() const { return bandIndex_; }
    int ColIndex() const { return colIndex_; }
    void SetPosition(int bandIndex, int colIndex);

    // A button cell was clicked (record index).
    std::function<void(TcxGridColumn* Sender, int Record)> OnButtonClick;

protected:
    bool event(QEvent* e) override;

private:
    TcxGridTableView* view_;
    QString caption_;
    bool visible_ = true;
    int width_ = 64;
    QString fieldName_;
    TcxColumnKind kind_ = ckText;
    bool editing_ = true;
    TcxSummaryKind footerKind_ = skNone;
    QString footerFormat_;
    int bandIndex_ = 0;
    int colIndex_ = 0;
};

class TcxGridBand : public QObject {
    Q_OBJECT
public:
    TcxGridBand(TcxGridTableView* view, const QString& caption);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    int Index() const;

private:
    TcxGridTableView* view_;
    QString caption_;
    bool visible_ = true;
};

// Colours of one cell, filled by the view's style handler.
struct TcxCellStyle {
    QColor Color;      // background; invalid keeps the default
    QColor TextColor;  // invalid keeps the default
    bool Bold = false;
};

class TcxGridTableView : public QObject {
    Q_OBJECT
public:
    TcxGridTableView(QObject* owner, const QString& name);
    ~TcxGridTableView() override;

    TcxGridColumn* CreateColumn(const QString& name);
    int ColumnCount() const { return int(columns_.size()); }
    TcxGridColumn* Columns(int index) const;
    TcxGridColumn* GetColumnByFieldName(const QString& field) const;
    // Visible columns in display order.
    virtual QList<TcxGridColumn*> VisibleColumns() const;

    TcxGridDataController* DataController() const { return controller_; }
    // The dataset layer installs a bound controller here; the view owns it.
    void SetDataController(TcxGridDataController* controller);

    bool ShowFooter() const { return footer_; }
    void SetShowFooter(bool on);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    bool Editing() const { return editing_; }
    void SetEditing(bool on) { editing_ = on; }

    // The footer summary of a column over every record, and its text with the column's format.
    Variant FooterSummaryValue(const TcxGridColumn* column) const;
    QString FooterSummaryText(const TcxGridColumn* column) const;

    std::function<void(TcxGridTableView* Sender, int Record, TcxGridColumn* Item, TcxCellStyle& Style)> OnGetContentStyle;
    std::function<void(TcxGridTableView* Sender, int Record, TcxGridColumn* Item)> OnCellDblClick;
    std::function<void(TcxGridTableView* Sender, int PrevRecord, int FocusedRecord)> OnFocusedRecordChanged;

    // Internal: structure or values changed; the grid showing the view refreshes.
    void Changed();
    std::function<void()> OnStructureChanged;
    // Internal: the focused record moved (the bound dataset scrolled); the grid follows.
    void FocusMoved();
    std::function<void()> OnFocusMoved;

private:
    friend class TcxGridColumn;
    std::vector<TcxGridColumn*> columns_;
    TcxGridDataController* controller_;
    bool footer_ = false;
    bool multiSelect_ = false;
    bool editing_ = true;
};

class TcxGridBandedTableView : public TcxGridTableView {
    Q_OBJECT
public:
    using TcxGridTableView::TcxGridTableView;
    TcxGridBand* CreateBand(const QString& caption);
    int BandCount() const { return int(bands_.size()); }
    TcxGridBand* Bands(int index) const { return bands_.value(index); }
    // Columns of visible bands, band by band, each band's columns by their column index.
    QList<TcxGridColumn*> VisibleColumns() const override;

private:
    QList<TcxGridBand*> bands_;
};

// The grid control showing one view.
class TcxGrid : public QWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxGrid)
public:
    explicit TcxGrid(QWidget* parent);
    void SetView(TcxGridTableView* view);
    TcxGridTableView* View() const { return view_.data(); }
    QTableView* Table() const { return table_; }
    // Rebuilds the shown columns and rows from the view.
    void Refresh();

private:
    class Model;
    class BandHeader;
    class Footer;
    void followFocus();
    QPointer<TcxGridTableView> view_;
    QTableView* table_;
    bool syncing_ = false;
    int lastFocused_ = -1;
    Model* model_;
    BandHeader* bandHeader_;
    Footer* footer_;
};

} // namespace korvel::ui
