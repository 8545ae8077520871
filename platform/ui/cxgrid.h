#pragma once
// The table and banded grid views: columns (and bands) with captions, widths and visibility,
// footer summaries, check-box and button cells, in-place editing, colours per row from a style
// handler, grouping by columns and detail levels under master rows. The values come from the
// view's data controller: here an unbound one that holds them itself; the dataset layer provides
// one bound to a data source (columns name their field in FieldName).
#include "platform/core/variant.h"
#include "platform/ui/controls.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <vector>

class QTableView;
class QKeyEvent;

namespace korvel::ui {

class TcxGrid;
class TcxGridLevel;
class TcxGridTableView;

enum TcxSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };
enum TcxColumnKind { ckText, ckCheckBox, ckButton, ckHyperLink };
enum TcxDataSortOrder { soNone, soAscending, soDescending };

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

    // In-place editing: whether an item's cells take edits, the text an editor leaves in a cell,
    // and the post of the edited record (immediate post, or the editor of a view that asks for it).
    virtual bool CanEditItem(int item) const { return item >= 0; }
    virtual QString EditText(int record, int item) const { return VarToStr(Values(record, item)); }
    virtual void SetEditText(int record, int item, const QString& text) { SetValue(record, item, text.isEmpty() ? Variant() : Variant(text)); }
    virtual void PostEditing() {}

    // The text that keeps a record's expanded state across refreshes (its key values when known).
    virtual QString RecordKey(int record) const { return QString::number(record); }
    // The records of this (detail) controller that belong to a record of the master controller.
    virtual std::vector<int> DetailRecordsFor(const TcxGridDataController& master, int masterRecord) const;
    // Records still to be read from where they come from (a dataset that reads as it is shown);
    // FetchMore reads the next ones and the view shows them.
    virtual bool CanFetchMore() const { return false; }
    virtual void FetchMore() {}

    // The grouping of the owning view: FullExpand and FullCollapse open or close every group row.
    class TGroups {
    public:
        explicit TGroups(TcxGridTableView* view) : view_(view) {}
        void FullExpand();
        void FullCollapse();
        int GroupingItemCount() const;

    private:
        TcxGridTableView* view_;
    };
    TGroups Groups() const { return TGroups(view_); }

private:
    friend class TcxGridTableView;
    std::vector<std::vector<Variant>> rows_;
    int focused_ = -1;
    TcxGridTableView* view_ = nullptr;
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
    // The kind of one record's cell: the column's, as its OnGetProperties handler may change it.
    TcxColumnKind KindOf(int record);
    // Options.Editing: the column's cells open an editor; Properties.ReadOnly: the editor refuses changes.
    bool Editing() const { return editing_; }
    void SetEditing(bool on) { editing_ = on; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    // A changed value is posted to the data at once.
    bool ImmediatePost() const { return immediatePost_; }
    void SetImmediatePost(bool on) { immediatePost_ = on; }
    // A button cell whose text is typed as well (a button edit): its editor opens like a text cell's.
    bool ButtonEditable() const { return buttonEditable_; }
    void SetButtonEditable(bool on) { buttonEditable_ = on; }
    // Check-box cells: the values of a ticked and a cleared box (Null: True and False); the cell's
    // display text is "True" or "False".
    Variant ValueChecked() const { return valueChecked_; }
    Variant ValueUnchecked() const { return valueUnchecked_; }
    void SetCheckValues(const Variant& checked, const Variant& unchecked);
    bool IsChecked(const Variant& value) const;

    // The rows are shown in the order of the sorted columns (in column order), inside their groups.
    TcxDataSortOrder SortOrder() const { return sortOrder_; }
    void SetSortOrder(TcxDataSortOrder order);

    // Grouping: the column's place among the grouping columns, -1 when the view is not grouped by it.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);

    TcxSummaryKind FooterKind() const { return footerKind_; }
    QString FooterFormat() const { return footerFormat_; }
    void SetFooterSummary(TcxSummaryKind kind, const QString& format = {});

    // Place in a banded view.
    int BandIndex() const { return bandIndex_; }
    int ColIndex() const { return colIndex_; }
    void SetPosition(int bandIndex, int colIndex);

    // The button of a button cell was clicked (record index); a button cell shows its text with
    // the ellipsis button at its right.
    std::function<void(TcxGridColumn* Sender, int Record)> OnButtonClick;
    // A hyperlink cell's text was clicked (record index).
    std::function<void(TcxGridColumn* Sender, int Record)> OnStartClick;
    // The editor of one record's cell: a handler may give a record another kind (a plain text
    // where most cells carry a button, or the other way round).
    std::function<void(TcxGridColumn* Sender, int Record, TcxColumnKind& Kind)> OnGetProperties;
    // The hint of one record's cell.
    std::function<void(TcxGridColumn* Sender, int Record, QString& Hint)> OnGetCellHint;
    // The text of the column's footer summary (the value is the summary's, Null when none).
    std::function<void(TcxGridColumn* Sender, const Variant& Value, QString& Text)> OnFooterSummaryGetText;
    // Properties.OnEditValueChanged: an editor of the column changed the value of its cell (the
    // value is in the record already; an immediate post follows the handler).
    std::function<void(TcxGridColumn* Sender)> OnEditValueChanged;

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
    bool readOnly_ = false;
    bool immediatePost_ = false;
    bool buttonEditable_ = false;
    Variant valueChecked_;
    Variant valueUnchecked_;
    int groupIndex_ = -1;
    TcxDataSortOrder sortOrder_ = soNone;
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

// Colours and font of one cell, filled by the view's style handler. Selected tells the handler
// that the cell is drawn in a selected row, whose colours it may set as well.
struct TcxCellStyle {
    QColor Color;      // background; invalid keeps the default
    QColor TextColor;  // invalid keeps the default
    bool Bold = false;
    bool StrikeOut = false;
    bool Underline = false;
    bool Selected = false;
};

// One row a view shows: a group row heading the records of one grouping value, or a data row
// (a master row when the view has a detail level). A handle: it stays valid until the view's
// rows change.
class TcxGridRow {
public:
    TcxGridRow() = default;
    TcxGridRow(TcxGridTableView* view, int index) : view_(view), index_(index) {}
    bool IsValid() const;
    int Index() const { return index_; }
    bool IsGroupRow() const;
    bool IsData() const { return IsValid() && !IsGroupRow(); }
    // A data row of a view with a detail level.
    bool IsMaster() const;
    // Depth of grouping: 0 for the outermost group rows (and the data rows of an ungrouped view).
    int Level() const;
    // A data row's record; a group row's first record.
    int RecordIndex() const;
    // A group row: the grouping column, its value and the text the row shows ("Caption : value").
    TcxGridColumn* GroupColumn() const;
    Variant GroupValue() const;
    QString DisplayText() const;
    // Group rows expand; master rows expand when they have detail records.
    bool Expandable() const;
    bool Expanded() const;
    void SetExpanded(bool on);
    void Expand(bool recursive);
    void Collapse(bool recursive);

private:
    TcxGridTableView* view_ = nullptr;
    int index_ = -1;
};

// The rows of a view as it shows them: group rows and, inside expanded groups, data rows.
class TcxGridViewData {
public:
    explicit TcxGridViewData(TcxGridTableView* view) : view_(view) {}
    int RowCount() const;
    TcxGridRow Rows(int index) const;
    // The outermost rows; with recursive every group and master row inside them as well.
    void Expand(bool recursive);
    void Collapse(bool recursive);
    // The row showing a record, or -1 while a collapsed group hides it.
    int RowIndexOfRecord(int record) const;

private:
    TcxGridTableView* view_;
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
    // The columns the view groups by, in grouping order.
    QList<TcxGridColumn*> GroupingColumns() const;

    TcxGridDataController* DataController() const { return controller_; }
    // The dataset layer installs a bound controller here; the view owns it.
    void SetDataController(TcxGridDataController* controller);

    bool ShowFooter() const { return footer_; }
    void SetShowFooter(bool on);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    // OptionsData.Editing: cells open editors (each column may still refuse).
    bool Editing() const { return editing_; }
    void SetEditing(bool on) { editing_ = on; }
    // Every changed cell value is posted at once.
    bool ImmediatePost() const { return immediatePost_; }
    void SetImmediatePost(bool on) { immediatePost_ = on; }

    // The rows as shown (group rows, data rows); the focused one.
    TcxGridViewData* ViewData() { return &viewData_; }
    TcxGridRow FocusedRow();
    // The column of the focused cell (the first visible one until a cell is focused).
    TcxGridColumn* FocusedColumn() const;
    void SetFocusedColumn(TcxGridColumn* column) { focusedColumn_ = column; }
    // The level showing this view, and the view of its first detail level (nullptr when none).
    TcxGridLevel* Level() const { return level_.data(); }
    TcxGridTableView* DetailView() const;
    // The detail records under a master record.
    std::vector<int> DetailRecords(int masterRecord) const;

    // The footer summary of a column over every record, and its text with the column's format.
    Variant FooterSummaryValue(const TcxGridColumn* column) const;
    QString FooterSummaryText(const TcxGridColumn* column) const;

    std::function<void(TcxGridTableView* Sender, int Record, TcxGridColumn* Item, TcxCellStyle& Style)> OnGetContentStyle;
    std::function<void(TcxGridTableView* Sender, int Record, TcxGridColumn* Item)> OnCellDblClick;
    std::function<void(TcxGridTableView* Sender, int PrevRecord, int FocusedRecord)> OnFocusedRecordChanged;
    // A key pressed in a data cell, in its editor or on the cell itself (the virtual key code; a
    // handler that sets it to 0 takes the key).
    std::function<void(TcxGridTableView* Sender, TcxGridColumn* Item, TKey& Key)> OnEditKeyDown;
    // A cell's editor is about to open on a record; a handler that clears Allow keeps it closed.
    std::function<void(TcxGridTableView* Sender, int Record, TcxGridColumn* Item, bool& Allow)> OnEditing;
    // A column's header was clicked (the rows are not re-sorted by it).
    std::function<void(TcxGridTableView* Sender, TcxGridColumn* Column)> OnColumnHeaderClick;
    std::function<void(TcxGridTableView* Sender, const TcxGridRow& AGroup)> OnGroupRowExpanded;
    std::function<void(TcxGridTableView* Sender, const TcxGridRow& AGroup)> OnGroupRowCollapsed;

    // Changes between BeginUpdate and the matching EndUpdate show once, at the end.
    void BeginUpdate() { ++updates_; }
    void EndUpdate();

    // Internal: structure or values changed; the grid showing the view refreshes.
    void Changed();
    std::function<void()> OnStructureChanged;
    // Internal: the bound data changed (opened, closed, a value or a field's format): the grid
    // showing the view refreshes once for a burst of them, before anything reads its rows.
    void DataChanged();
    std::function<void()> OnDataChanged;
    // Internal: the focused record moved (the bound dataset scrolled); the grid follows.
    void FocusMoved();
    std::function<void()> OnFocusMoved;

    // Internal: the grid showing the view focused a group row (-1: the focused record's row).
    void SetFocusedGroupRow(int index) { focusedGroupRow_ = index; }
    // Internal: the row showing a record, or the collapsed group row hiding it; expanding the
    // groups that hide a record (true when one was collapsed).
    int ShownRowOf(int record) const;
    bool RevealRecord(int record);
    void Invalidate() { dirty_ = true; }

private:
    friend class TcxGridColumn;
    friend class TcxGridRow;
    friend class TcxGridViewData;
    friend class TcxGridLevel;
    friend class TcxGridDataController::TGroups;
    // The grouping tree in display order: each group node is followed by what it holds.
    struct Node {
        bool group = false;
        int level = 0;
        int record = -1;  // data node: its record; group node: its first record
        TcxGridColumn* column = nullptr;
        Variant value;
        QString key;
        int parent = -1;
    };
    void rebuild() const;
    bool nodeExpanded(const Node& n) const;
    void setNodeExpanded(int node, bool on);
    void expandNodes(bool on, bool recursive);
    std::vector<TcxGridColumn*> columns_;
    TcxGridDataController* controller_;
    bool footer_ = false;
    bool multiSelect_ = false;
    bool editing_ = true;
    bool immediatePost_ = false;
    TcxGridViewData viewData_{this};
    QPointer<TcxGridLevel> level_;
    mutable bool dirty_ = true;
    mutable int builtRecords_ = -1;   // records the nodes were built from
    mutable std::vector<Node> nodes_;
    mutable std::vector<int> rows_;  // shown nodes
    QSet<QString> expandedGroups_;
    QSet<QString> expandedMasters_;
    int focusedGroupRow_ = -1;
    QPointer<TcxGridColumn> focusedColumn_;
    int updates_ = 0;
    bool changedInUpdate_ = false;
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

// A level of a grid: the view it shows and the detail levels shown under its master rows.
class TcxGridLevel : public QObject {
    Q_OBJECT
public:
    explicit TcxGridLevel(QObject* parent);
    TcxGridTableView* GridView() const { return view_.data(); }
    void SetGridView(TcxGridTableView* view);
    // A detail level under this one.
    TcxGridLevel* Add();
    int Count() const { return int(levels_.size()); }
    TcxGridLevel* Items(int index) const { return levels_.value(index); }
    TcxGridLevel* ParentLevel() const { return qobject_cast<TcxGridLevel*>(parent()); }
    // The grid the level belongs to.
    TcxGrid* Control() const;

private:
    QPointer<TcxGridTableView> view_;
    QList<TcxGridLevel*> levels_;
};

// The grid control showing one view.
class TcxGrid : public QWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxGrid)
public:
    explicit TcxGrid(QWidget* parent);
    ~TcxGrid() override;
    // The top level's view.
    void SetView(TcxGridTableView* view);
    // The root of the levels: its first level shows the grid's view, that level's own levels the
    // details.
    TcxGridLevel* Levels() const { return levels_; }
    TcxGridTableView* View() const { return view_.data(); }
    // The table shows the view as of now (a change still waiting is applied first).
    QTableView* Table() const;
    // Rebuilds the shown columns and rows from the view.
    void Refresh();
    // The view's columns, bands or levels changed: shown now when the grid is on the screen,
    // else before it is next shown or read.
    void StructureChanged();
    // The form that set the view's handlers is being destroyed: the hiding of its dialog that
    // follows must neither reload the rows nor ask those handlers anything.
    void FormGone();

private:
    class Model;
    class BandHeader;
    class Footer;
    class Delegate;
    friend class Model;
    friend class Delegate;
    // The view's changes wait for the event loop, or for the first look at the table, so that the
    // burst of changes of one open or filter reloads the rows once.
    void refreshLater();
    void refreshPending() const;
    void followFocus(bool reveal);
    void toggleRow(int modelRow);
    void toggleCheck(const QModelIndex& index);
    void placeDetails();
    QPoint lastPress_;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Hands a key of a data cell to the view's key handler; true when the handler took it.
    bool keyToView(QKeyEvent* key);
    TcxGridLevel* levels_;
    QPointer<TcxGridTableView> view_;
    QTableView* table_;
    bool syncing_ = false;
    bool refreshing_ = false;
    bool pending_ = false;
    bool revealPending_ = false;   // a focus move that asked to open its groups came while pending
    bool formGone_ = false;
    int lastFocused_ = -1;
    std::vector<TcxGrid*> details_;
    // The width each shown column had when the table last took it: a width the code changes
    // later is applied at the next refresh, a section the user dragged stays as dragged.
    QHash<const TcxGridColumn*, int> appliedWidths_;
    // Gives the table the columns' widths: all of them, or only those changed since last time.
    void applyWidths(bool all);
    Model* model_;
    BandHeader* bandHeader_;
    Footer* footer_;
};

} // namespace korvel::ui
