/*
 * Shows records in a Qt table with groups, sorting, bands, footers and nested detail grids. A view
 * turns its data controller's records into a cached list of group and record nodes; TcxGrid copies
 * the shown ones into a model that a QTableView paints. A setter marks the view's cache stale and
 * calls the grid, which refreshes at once or later; clicks and keys go from the table to the
 * controller and the handlers. Four numberings must not be mixed: record, node, view row and model
 * row. Handlers can reload the rows, so code that needs a row's values afterwards copies them
 * first.
 */
#include "platform/ui/cxgrid.h"

#include "platform/ui/dispatch.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace korvel::ui {

// Replaces the first run of #, 0, comma and dot in the format by the number and leaves the text
// around it alone. Of the run, just the characters after the first dot and the presence of a comma
// count. With "#,##0.00" the value 1234567.891 becomes 1234567.89 and then 1,234,567.89, where
// comma and dot are the separators set.
QString FormatFloat(const QString& format, double value)
{
    static const QRegularExpression pattern(QStringLiteral("[#0,.]+"));
    const FormatSettings& fs = DefaultFormatSettings();
    const QRegularExpressionMatch m = pattern.match(format);
    // An empty format gives the plain number. A format without a placeholder is fixed text and
    // comes back as it is, whatever the value.
    if (format.isEmpty() || !m.hasMatch())
        return format.isEmpty() ? FloatToStr(value) : format;
    const QString p = m.captured(0);
    const int dot = int(p.indexOf(QLatin1Char('.')));
    const int decimals = dot < 0 ? 0 : int(p.size()) - dot - 1;
    const bool thousands = p.contains(QLatin1Char(','));
    // QString::number writes a dot whatever the locale, so the split below can rely on it; the
    // separators of the settings go in afterwards. The sign is left out because it would upset the
    // grouping: -123 has four characters and would get a separator after the minus.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    const QString frac = decimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    // From the right in steps of three: 1234567 has 7 digits, so separators go in at 4 and then at
    // 1, and the first insert does not shift the second place. The loop ends before 0, so 123 gets
    // no leading separator.
    if (thousands)
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, fs.ThousandSeparator);
    QString number = intPart;
    if (decimals > 0)
        number += fs.DecimalSeparator + frac;
    // The sign depends on the rounded text: -0.004 with two decimals reads 0.00 and is shown
    // without a minus.
    const bool negative = value < 0 && number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (negative)
        number.prepend(QLatin1Char('-'));
    QString out = format;
    out.replace(m.capturedStart(0), m.capturedLength(0), number);
    return out;
}

// --- data controller ------------------------------------------------------------------------

namespace {

// One refresh for a batch of expand changes, also when a handler raises midway.
struct UpdateScope {
    // EndUpdate counts down, so scopes can nest: the refresh comes when the outermost one ends,
    // and only if something changed in between.
    explicit UpdateScope(TcxGridTableView* v) : view(v) { view->BeginUpdate(); }
    ~UpdateScope() { view->EndUpdate(); }
    TcxGridTableView* view;
};

} // namespace

// A record or item outside what is stored reads as an empty Variant. Rows can differ in length,
// since SetValue widens just the row it writes, so the item is checked against its own row.
Variant TcxGridDataController::Values(int record, int item) const
{
    if (record < 0 || record >= int(rows_.size()) || item < 0 || item >= int(rows_[record].size()))
        return Variant();
    return rows_[record][item];
}

// Writing past the end grows the storage: record 5 of an empty controller creates records 0 to 5,
// five of them without items. Negative indexes are ignored. The view is not told here: its order
// and groups follow once something marks it as changed or the record count differs.
void TcxGridDataController::SetValue(int record, int item, const Variant& value)
{
    if (record < 0 || item < 0)
        return;
    if (record >= int(rows_.size()))
        rows_.resize(record + 1);
    if (item >= int(rows_[record].size()))
        rows_[record].resize(item + 1);
    rows_[record][item] = value;
}

// The column's own kind decides here, not the kind a handler may give for one record (KindOf). A
// check box column gives True or False through IsChecked, so stored values such as S and N do not
// appear. Without a view or a column for the item, the value's plain text is used.
QString TcxGridDataController::DisplayText(int record, int item) const
{
    const Variant v = Values(record, item);
    if (TcxGridColumn* col = view_ ? view_->Columns(item) : nullptr; col && col->Kind() == ckCheckBox)
        return col->IsChecked(v) ? QStringLiteral("True") : QStringLiteral("False");
    if (v.type() == Variant::Type::Date)
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), v.AsDateTime());
    return VarToStr(v);
}

// Shrinking drops the records at the end with their values; growing adds records without items,
// which read as empty. A negative count means none.
void TcxGridDataController::SetRecordCount(int count) { rows_.resize(std::max(0, count)); }

// With this implementation no master record has details, so its master rows cannot be opened:
// nodeExpanded and setNodeExpanded both ask for the records first.
std::vector<int> TcxGridDataController::DetailRecordsFor(const TcxGridDataController&, int) const { return {}; }

// Opens the groups of each level and also the master rows that have detail records, since
// expandNodes works on both kinds of node.
void TcxGridDataController::TGroups::FullExpand()
{
    if (view_)
        view_->expandNodes(true, true);
}

// Closes groups only; open master rows keep their state. The keys are removed directly and not
// through setNodeExpanded, so OnGroupRowCollapsed does not run.
void TcxGridDataController::TGroups::FullCollapse()
{
    if (view_) {
        // The keys to remove are read from nodes_, which has to match the present records first.
        view_->rebuild();
        UpdateScope batch(view_);
        bool changed = false;
        for (const auto& n : view_->nodes_)
            if (n.group && view_->expandedGroups_.remove(n.key))
                changed = true;
        // One call after the loop: nothing is refreshed when no group was open, and nodes_ stays
        // as it is while the loop walks it.
        if (changed)
            view_->Changed();
    }
}

int TcxGridDataController::TGroups::GroupingItemCount() const { return view_ ? int(view_->GroupingColumns().size()) : 0; }

// --- columns and bands ----------------------------------------------------------------------

TcxGridColumn::TcxGridColumn(TcxGridTableView* view, const QString& name) : QObject(view), view_(view)
{
    setObjectName(name);
}

// The position in columns_ is also the item number the data controller is asked with, so it
// follows the order of creation and not the order on screen. A column that is not in the list
// gives the column count, for which Columns returns null.
int TcxGridColumn::Index() const
{
    const auto& cols = view_->columns_;
    return int(std::find(cols.begin(), cols.end(), this) - cols.begin());
}

void TcxGridColumn::SetCaption(const QString& c)
{
    caption_ = c;
    view_->Changed();
}

void TcxGridColumn::SetVisible(bool on)
{
    // The same state again changes nothing the grid shows.
    if (visible_ == on)
        return;
    visible_ = on;
    view_->Changed();
}

void TcxGridColumn::SetWidth(int w)
{
    width_ = w;
    view_->Changed();
}

void TcxGridColumn::SetKind(TcxColumnKind k)
{
    kind_ = k;
    view_->Changed();
}

// Starts from the column's kind and lets OnGetProperties replace it for this record through the
// reference. Painting, editing and clicks ask anew each time, so the handler runs often, and a
// column can show a check box in one row and text in the next.
TcxColumnKind TcxGridColumn::KindOf(int record)
{
    TcxColumnKind kind = kind_;
    if (OnGetProperties)
        OnGetProperties(this, record, kind);
    return kind;
}

void TcxGridColumn::SetCheckValues(const Variant& checked, const Variant& unchecked)
{
    valueChecked_ = checked;
    valueUnchecked_ = unchecked;
    view_->Changed();
}

// An empty value is unchecked. With a checked value set, the cell must equal it: two numbers
// compare as numbers, anything else as text with case, so "s" does not match "S". Without one, the
// text True in any case or the text 1 is checked, and values of other types are checked when they
// are not zero.
bool TcxGridColumn::IsChecked(const Variant& value) const
{
    if (value.IsNull())
        return false;
    if (!valueChecked_.IsNull()) {
        if (value.IsNumeric() && valueChecked_.IsNumeric())
            return value.AsFloat() == valueChecked_.AsFloat();
        return VarToStr(value) == VarToStr(valueChecked_);
    }
    if (value.type() == Variant::Type::String)
        return value.AsString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || value.AsString() == QLatin1String("1");
    return value.AsFloat() != 0;
}

// Setting the present order again returns early, so the view neither sorts nor refreshes for it.
void TcxGridColumn::SetSortOrder(TcxDataSortOrder order)
{
    if (sortOrder_ == order)
        return;
    sortOrder_ = order;
    view_->Changed();
}

// A negative index takes the column out of the grouping. From 0 up it groups, with the lowest
// index outermost, and the column then has no place of its own among the table's columns.
void TcxGridColumn::SetGroupIndex(int index)
{
    groupIndex_ = index;
    view_->Changed();
}

void TcxGridColumn::SetFooterSummary(TcxSummaryKind kind, const QString& format)
{
    footerKind_ = kind;
    footerFormat_ = format;
    view_->Changed();
}

// The banded view's VisibleColumns places columns by these two numbers; the plain view keeps the
// order of creation.
void TcxGridColumn::SetPosition(int bandIndex, int colIndex)
{
    bandIndex_ = bandIndex;
    colIndex_ = colIndex;
    view_->Changed();
}

// Qt sends this event after the dynamic property is stored, so property() already returns the new
// text. The event still goes on to QObject.
bool TcxGridColumn::event(QEvent* e)
{
    // Translation tables set the caption as a property.
    if (e->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "Caption")
        SetCaption(property("Caption").toString());
    return QObject::event(e);
}

TcxGridBand::TcxGridBand(TcxGridTableView* view, const QString& caption) : QObject(view), view_(view), caption_(caption) {}

void TcxGridBand::SetCaption(const QString& c)
{
    caption_ = c;
    view_->Changed();
}

void TcxGridBand::SetVisible(bool on)
{
    visible_ = on;
    view_->Changed();
}

// The cast needs a view with bands, which holds for bands made by CreateBand, as it passes its own
// view. A band that is not in the list gives -1.
int TcxGridBand::Index() const
{
    auto* banded = static_cast<TcxGridBandedTableView*>(view_);
    for (int i = 0; i < banded->BandCount(); ++i)
        if (banded->Bands(i) == this)
            return i;
    return -1;
}

// --- views ----------------------------------------------------------------------------------

TcxGridTableView::TcxGridTableView(QObject* owner, const QString& name)
    : QObject(owner), controller_(new TcxGridDataController())
{
    setObjectName(name);
    controller_->view_ = this;
}

// The view owns its controller and frees it by hand. The columns are QObject children and go
// later, in ~QObject.
TcxGridTableView::~TcxGridTableView() { delete controller_; }

// The order of creation fixes the column's index and with it the item number in the controller.
// cloneDetailView relies on this to pair its columns with those of the detail view.
TcxGridColumn* TcxGridTableView::CreateColumn(const QString& name)
{
    auto* c = new TcxGridColumn(this, name);
    columns_.push_back(c);
    Changed();
    return c;
}

TcxGridColumn* TcxGridTableView::Columns(int index) const
{
    return index >= 0 && index < ColumnCount() ? columns_[index] : nullptr;
}

// Case does not matter. When two columns have the same field, the one created first is found.
TcxGridColumn* TcxGridTableView::GetColumnByFieldName(const QString& field) const
{
    for (TcxGridColumn* c : columns_)
        if (c->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

QList<TcxGridColumn*> TcxGridTableView::VisibleColumns() const
{
    QList<TcxGridColumn*> out;
    for (TcxGridColumn* c : columns_)
        if (c->Visible())
            out.append(c);
    return out;
}

// Takes ownership: the old controller is freed here, so pointers to it end with this call. Null is
// ignored, since the view uses controller_ without a check, and so is the controller already set,
// which would otherwise be freed and kept.
void TcxGridTableView::SetDataController(TcxGridDataController* controller)
{
    if (!controller || controller == controller_)
        return;
    delete controller_;
    controller_ = controller;
    controller_->view_ = this;
    Changed();
}

// The outermost grouping column comes first. The sort is stable, so columns that share a group
// index keep their order of creation.
QList<TcxGridColumn*> TcxGridTableView::GroupingColumns() const
{
    QList<TcxGridColumn*> out;
    for (TcxGridColumn* c : columns_)
        if (c->GroupIndex() >= 0)
            out.append(c);
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->GroupIndex() < b->GroupIndex(); });
    return out;
}

// Only the view of the first child level counts. A view that sits in no level has no details.
TcxGridTableView* TcxGridTableView::DetailView() const
{
    return level_ && level_->Count() > 0 ? level_->Items(0)->GridView() : nullptr;
}

std::vector<int> TcxGridTableView::DetailRecords(int masterRecord) const
{
    TcxGridTableView* detail = DetailView();
    return detail ? detail->DataController()->DetailRecordsFor(*controller_, masterRecord) : std::vector<int>();
}

namespace {

double orderNumber(const Variant& v) { return v.type() == Variant::Type::Date ? v.AsDateTime() : v.AsFloat(); }

// Group order: Null first, numbers and dates by value, anything else by its text.
int compareValues(const Variant& a, const Variant& b)
{
    // Two empty values are equal, so records without a value fall into one group, at the front of
    // an ascending order.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull() ? 0 : a.IsNull() ? -1 : 1;
    const bool an = a.IsNumeric() || a.type() == Variant::Type::Date;
    const bool bn = b.IsNumeric() || b.type() == Variant::Type::Date;
    // A number and a date also compare by value. A number against a text compares as text, where
    // 10 comes before 9.
    if (an && bn) {
        const double x = orderNumber(a), y = orderNumber(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return VarToStr(a).compare(VarToStr(b));
}

} // namespace

// Builds two lists: nodes_ holds groups and records in display order, each parent before its
// children, and rows_ the numbers of the nodes that no collapsed group hides. Records A/X, A/Y and
// B/Y grouped on two columns give 0 A, 1 X, 2 record, 3 Y, 4 record, 5 B, 6 Y, 7 record. With
// nothing open, rows_ is 0 and 5.
void TcxGridTableView::rebuild() const
{
    // Asked for every row a view shows: a check that counted the nodes made a list quadratic.
    const int n = controller_->RecordCount();
    // A changed record count is noticed here by itself. A changed value under the same count is
    // not and needs dirty_ set.
    if (!dirty_ && builtRecords_ == n)
        return;
    nodes_.clear();
    rows_.clear();
    const QList<TcxGridColumn*> groups = GroupingColumns();
    // The sort moves record numbers; the controller's records stay where they are.
    std::vector<int> order(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    // Grouping columns are left out, since they are compared first and by their own order below.
    // Several sorted columns rank by creation, not by when their order was set.
    QList<TcxGridColumn*> sorted;
    for (TcxGridColumn* c : columns_)
        if (c->SortOrder() != soNone && !groups.contains(c))
            sorted.append(c);
    // Groups are compared before the sort columns, so the records of a group end up next to each
    // other, which the single pass below needs. Records that are equal throughout keep their
    // record order, as the sort is stable.
    if (!groups.isEmpty() || !sorted.isEmpty())
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (TcxGridColumn* g : groups)
                if (const int c = compareValues(controller_->Values(a, g->Index()), controller_->Values(b, g->Index())))
                    return g->SortOrder() == soDescending ? c > 0 : c < 0;
            for (TcxGridColumn* s : sorted)
                if (const int c = compareValues(controller_->Values(a, s->Index()), controller_->Values(b, s->Index())))
                    return s->SortOrder() == soDescending ? c > 0 : c < 0;
            return false;
        });
    // For each level, the node of the group now being filled, or -1 before the first record.
    std::vector<int> open(size_t(groups.size()), -1);
    for (int rec : order) {
        bool changed = false;
        for (int l = 0; l < groups.size(); ++l) {
            const Variant v = controller_->Values(rec, groups[l]->Index());
            // A new outer group also starts new inner ones, even for an equal value: in the
            // example B/Y follows A/Y and still gets a Y node of its own.
            if (!changed && open[size_t(l)] >= 0 && compareValues(v, nodes_[size_t(open[size_t(l)])].value) == 0)
                continue;
            changed = true;
            Node g;
            g.group = true;
            g.level = l;
            // This is the group's first record in the sorted order. The text of the group row is
            // read from it later.
            g.record = rec;
            g.column = groups[l];
            g.value = v;
            // The outer level was handled earlier in this loop, so its entry in open is already
            // the parent for this record.
            g.parent = l > 0 ? open[size_t(l - 1)] : -1;
            // The key is the path from the outermost group down, such as 0:B, a separator, 1:Y, a
            // separator. Node numbers change with the data while the key does not, so what is open
            // survives a rebuild, and the Y under A opens apart from the Y under B.
            g.key = (l > 0 ? nodes_[size_t(g.parent)].key : QString()) + QString::number(l) + QLatin1Char(':') + VarToStr(v) + QChar(0x1f);
            nodes_.push_back(g);
            open[size_t(l)] = int(nodes_.size()) - 1;
        }
        Node d;
        d.record = rec;
        d.level = int(groups.size());
        d.parent = groups.isEmpty() ? -1 : open.back();
        // The open state of a master row is kept under this key and not under its node or row
        // number.
        d.key = controller_->RecordKey(rec);
        nodes_.push_back(d);
    }
    // A node is shown when its ancestors are all open. A key enters expandedGroups_ by being
    // opened, so a group met for the first time is collapsed.
    for (int i = 0; i < int(nodes_.size()); ++i) {
        bool shown = true;
        for (int p = nodes_[size_t(i)].parent; p >= 0 && shown; p = nodes_[size_t(p)].parent)
            shown = expandedGroups_.contains(nodes_[size_t(p)].key);
        if (shown)
            rows_.push_back(i);
    }
    dirty_ = false;
    builtRecords_ = n;
}

// A master row counts as open only while it still has detail records: its key may stay in the set
// when they are gone, and the row is open again when they return. The records are asked for last,
// just for rows whose key is in the set.
bool TcxGridTableView::nodeExpanded(const Node& n) const
{
    if (n.group)
        return expandedGroups_.contains(n.key);
    return DetailView() && expandedMasters_.contains(n.key) && !DetailRecords(n.record).empty();
}

// Takes a node number, not a row number. Node numbers do not depend on what is open, so callers
// may walk them while opening and closing, as long as no handler changes the data meanwhile. A
// state that is already set returns without a refresh or a handler.
void TcxGridTableView::setNodeExpanded(int node, bool on)
{
    rebuild();
    if (node < 0 || node >= int(nodes_.size()))
        return;
    // A copy, because Changed can lead to a rebuild that refills nodes_.
    const Node n = nodes_[size_t(node)];
    if (n.group) {
        if (expandedGroups_.contains(n.key) == on)
            return;
        if (on)
            expandedGroups_.insert(n.key);
        else
            expandedGroups_.remove(n.key);
    } else {
        // A master row without detail records stays collapsed.
        if (!DetailView() || (on && DetailRecords(n.record).empty()) || expandedMasters_.contains(n.key) == on)
            return;
        if (on)
            expandedMasters_.insert(n.key);
        else
            expandedMasters_.remove(n.key);
    }
    Changed();
    if (!n.group)
        return;
    // Inside a batch, Changed just marks the cache stale, so the rows are built again before the
    // group's row number is looked up. A group that is itself hidden passes an invalid row (-1) to
    // the handler.
    rebuild();
    const auto it = std::find(rows_.begin(), rows_.end(), node);
    const TcxGridRow row(this, it == rows_.end() ? -1 : int(it - rows_.begin()));
    if (on && OnGroupRowExpanded)
        OnGroupRowExpanded(this, row);
    else if (!on && OnGroupRowCollapsed)
        OnGroupRowCollapsed(this, row);
}

// Without recursive, only nodes at the top change: the outermost groups, or the records in a view
// without groups. The targets are collected first and then switched in one batch, so the listener
// is called once and not for each node.
void TcxGridTableView::expandNodes(bool on, bool recursive)
{
    rebuild();
    std::vector<int> targets;
    for (int i = 0; i < int(nodes_.size()); ++i)
        if ((recursive || nodes_[size_t(i)].parent < 0) && nodeExpanded(nodes_[size_t(i)]) != on
            && (nodes_[size_t(i)].group || DetailView()))
            targets.push_back(i);
    UpdateScope batch(this);
    for (int i : targets)
        setNodeExpanded(i, on);
}

// A focused group row wins over the focused record. Its number was stored earlier, so it must
// still be in range and still be a group. Otherwise the record's own row is given, which is
// invalid while a collapsed group hides it.
TcxGridRow TcxGridTableView::FocusedRow()
{
    rebuild();
    if (focusedGroupRow_ >= 0 && focusedGroupRow_ < int(rows_.size()) && nodes_[size_t(rows_[size_t(focusedGroupRow_)])].group)
        return TcxGridRow(this, focusedGroupRow_);
    return TcxGridRow(this, viewData_.RowIndexOfRecord(controller_->FocusedRecordIndex()));
}

TcxGridColumn* TcxGridTableView::FocusedColumn() const
{
    if (focusedColumn_)
        return focusedColumn_.data();
    const QList<TcxGridColumn*> visible = VisibleColumns();
    return visible.isEmpty() ? nullptr : visible.first();
}

// Each collapsed parent on the way up replaces the one before, so the outermost wins. In the
// example of rebuild, record 2 is node 7: with nothing open B stands for it, node 5 in row 1; with
// B open it is Y, node 6 in row 2. An unknown record gives -1.
int TcxGridTableView::ShownRowOf(int record) const
{
    rebuild();
    for (int i = 0; i < int(nodes_.size()); ++i) {
        if (nodes_[size_t(i)].group || nodes_[size_t(i)].record != record)
            continue;
        // The record, or the outermost collapsed group that hides it.
        int shown = i;
        for (int p = nodes_[size_t(i)].parent; p >= 0; p = nodes_[size_t(p)].parent)
            if (!expandedGroups_.contains(nodes_[size_t(p)].key))
                shown = p;
        const auto it = std::find(rows_.begin(), rows_.end(), shown);
        return it == rows_.end() ? -1 : int(it - rows_.begin());
    }
    return -1;
}

// Opens the groups around a record and tells whether one had to be opened. The walk up meets the
// innermost group first, so prepend turns the order round: with the outermost opened first, each
// group is a shown row when its OnGroupRowExpanded runs and not a hidden one with row -1.
bool TcxGridTableView::RevealRecord(int record)
{
    rebuild();
    QList<int> hidden;
    for (int i = 0; i < int(nodes_.size()); ++i)
        if (!nodes_[size_t(i)].group && nodes_[size_t(i)].record == record)
            for (int p = nodes_[size_t(i)].parent; p >= 0; p = nodes_[size_t(p)].parent)
                if (!expandedGroups_.contains(nodes_[size_t(p)].key))
                    hidden.prepend(p);
    {
        // The scope ends before the return, so by then the listener has been called, unless an
        // outer batch is still open.
        UpdateScope batch(this);
        for (int p : hidden)
            setNodeExpanded(p, true);
    }
    return !hidden.isEmpty();
}

// --- rows -----------------------------------------------------------------------------------

bool TcxGridRow::IsValid() const { return view_ && index_ >= 0 && index_ < view_->ViewData()->RowCount(); }

// IsValid does more than check the range: it asks RowCount, which rebuilds a stale cache, so rows_
// and nodes_ may be indexed after it. A TcxGridRow is a view and a number; once something opens
// above it, the same number can mean another row.
bool TcxGridRow::IsGroupRow() const { return IsValid() && view_->nodes_[size_t(view_->rows_[size_t(index_)])].group; }

bool TcxGridRow::IsMaster() const { return IsData() && view_->DetailView() != nullptr; }

int TcxGridRow::Level() const { return IsValid() ? view_->nodes_[size_t(view_->rows_[size_t(index_)])].level : -1; }

// For a group row this is the first record of the group.
int TcxGridRow::RecordIndex() const { return IsValid() ? view_->nodes_[size_t(view_->rows_[size_t(index_)])].record : -1; }

TcxGridColumn* TcxGridRow::GroupColumn() const { return IsGroupRow() ? view_->nodes_[size_t(view_->rows_[size_t(index_)])].column : nullptr; }

Variant TcxGridRow::GroupValue() const { return IsGroupRow() ? view_->nodes_[size_t(view_->rows_[size_t(index_)])].value : Variant(); }

// The value part is the display text of the group's first record and not GroupValue, so it reads
// like a cell of that column.
QString TcxGridRow::DisplayText() const
{
    TcxGridColumn* col = GroupColumn();
    if (!col)
        return QString();
    return col->Caption() + QStringLiteral(" : ") + view_->DataController()->DisplayText(RecordIndex(), col->Index());
}

// A group is built from at least one record, so there is something to open in it. A master row
// needs detail records.
bool TcxGridRow::Expandable() const
{
    if (IsGroupRow())
        return true;
    return IsMaster() && !view_->DetailRecords(RecordIndex()).empty();
}

bool TcxGridRow::Expanded() const { return IsValid() && view_->nodeExpanded(view_->nodes_[size_t(view_->rows_[size_t(index_)])]); }

void TcxGridRow::SetExpanded(bool on)
{
    if (IsValid())
        view_->setNodeExpanded(view_->rows_[size_t(index_)], on);
}

// The row number is turned into a node number at once: rows shift as things open, nodes do not.
void TcxGridRow::Expand(bool recursive)
{
    if (!IsValid())
        return;
    const int node = view_->rows_[size_t(index_)];
    UpdateScope batch(view_);
    view_->setNodeExpanded(node, true);
    if (!recursive)
        return;
    // Everything the row holds: the nodes after it down to the next one of its level or above.
    const int level = view_->nodes_[size_t(node)].level;
    // For A, node 0 in the example of rebuild, these are nodes 1 to 4; B at node 5 has the same
    // level and ends the loop. Record nodes are tried as well, which opens the master rows that
    // have details.
    for (int i = node + 1; i < int(view_->nodes_.size()) && view_->nodes_[size_t(i)].level > level; ++i)
        view_->setNodeExpanded(i, true);
}

// The row itself closes last, so the groups directly inside an open row are still shown when their
// OnGroupRowCollapsed runs.
void TcxGridRow::Collapse(bool recursive)
{
    if (!IsValid())
        return;
    const int node = view_->rows_[size_t(index_)];
    UpdateScope batch(view_);
    if (recursive) {
        const int level = view_->nodes_[size_t(node)].level;
        for (int i = node + 1; i < int(view_->nodes_.size()) && view_->nodes_[size_t(i)].level > level; ++i)
            view_->setNodeExpanded(i, false);
    }
    view_->setNodeExpanded(node, false);
}

int TcxGridViewData::RowCount() const
{
    view_->rebuild();
    return int(view_->rows_.size());
}

TcxGridRow TcxGridViewData::Rows(int index) const { return TcxGridRow(view_, index); }

void TcxGridViewData::Expand(bool recursive) { view_->expandNodes(true, recursive); }

void TcxGridViewData::Collapse(bool recursive) { view_->expandNodes(false, recursive); }

// Finds the record's own row and gives -1 when a group hides it, where ShownRowOf gives the row of
// the hiding group.
int TcxGridViewData::RowIndexOfRecord(int record) const
{
    view_->rebuild();
    for (int i = 0; i < int(view_->rows_.size()); ++i) {
        const auto& n = view_->nodes_[size_t(view_->rows_[size_t(i)])];
        if (!n.group && n.record == record)
            return i;
    }
    return -1;
}

void TcxGridTableView::SetShowFooter(bool on)
{
    footer_ = on;
    Changed();
}

void TcxGridTableView::SetMultiSelect(bool on)
{
    multiSelect_ = on;
    Changed();
}

// Runs over the controller's records and not the shown rows, so records in collapsed groups count
// too. Empty values are passed over: 10, empty and 20 average to 30 / 2 = 15. Without a single
// value a count is 0, and the other kinds give an empty Variant.
Variant TcxGridTableView::FooterSummaryValue(const TcxGridColumn* column) const
{
    const int item = column->Index();
    const int n = controller_->RecordCount();
    int count = 0;
    double sum = 0, best = 0;
    for (int r = 0; r < n; ++r) {
        const Variant v = controller_->Values(r, item);
        if (v.IsNull())
            continue;
        ++count;
        // Counting needs no number, so it skips the conversion and works for columns of text.
        if (column->FooterKind() == skCount)
            continue;
        const double d = v.AsFloat();
        // The first value seeds the result. Starting from the 0 above would make 0 the minimum of
        // 5 and 8.
        if (count == 1)
            best = d;
        else if (column->FooterKind() == skMin)
            best = std::min(best, d);
        else if (column->FooterKind() == skMax)
            best = std::max(best, d);
        sum += d;
    }
    switch (column->FooterKind()) {
    case skNone: return Variant();
    case skCount: return Variant(count);
    case skSum: return count ? Variant(sum) : Variant();
    case skAverage: return count ? Variant(sum / count) : Variant();
    case skMin:
    case skMax: return count ? Variant(best) : Variant();
    }
    return Variant();
}

// A summary without a value shows as 0 in the column's format, while a column of kind skNone shows
// nothing. The handler comes last: it gets the raw value, which may be empty, and can replace the
// text.
QString TcxGridTableView::FooterSummaryText(const TcxGridColumn* column) const
{
    const Variant v = FooterSummaryValue(column);
    QString text;
    if (v.IsNull())
        text = column->FooterKind() == skNone ? QString() : FormatFloat(column->FooterFormat(), 0);
    else
        text = FormatFloat(column->FooterFormat(), v.AsFloat());
    if (column->OnFooterSummaryGetText)
        column->OnFooterSummaryGetText(const_cast<TcxGridColumn*>(column), v, text);
    return text;
}

// A call without an open batch does nothing. The flag is cleared before Changed runs, so a batch
// opened by the listener starts without it. A DataChanged made inside a batch also ends here as a
// full Changed.
void TcxGridTableView::EndUpdate()
{
    if (updates_ > 0 && --updates_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        Changed();
    }
}

// The cache is marked stale even inside a batch, so a read in the middle of it already sees the
// change; just the call to the listener waits.
void TcxGridTableView::Changed()
{
    dirty_ = true;
    if (updates_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    if (OnStructureChanged)
        OnStructureChanged();
}

// Meant for new values under the same columns: the grid answers OnDataChanged with a queued
// refresh, so edits made before the event loop runs again share one. Without that listener the
// change counts as a change of structure.
void TcxGridTableView::DataChanged()
{
    if (!OnDataChanged) {
        Changed();
        return;
    }
    dirty_ = true;
    if (updates_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    OnDataChanged();
}

void TcxGridTableView::FocusMoved()
{
    if (OnFocusMoved)
        OnFocusMoved();
}

TcxGridBand* TcxGridBandedTableView::CreateBand(const QString& caption)
{
    auto* b = new TcxGridBand(this, caption);
    bands_.append(b);
    Changed();
    return b;
}

// Columns come band by band in the order the bands were created, and by ColIndex inside a band. A
// hidden band hides its columns, and a column whose BandIndex names no band is not shown.
QList<TcxGridColumn*> TcxGridBandedTableView::VisibleColumns() const
{
    QList<TcxGridColumn*> out;
    for (int b = 0; b < BandCount(); ++b) {
        if (!bands_[b]->Visible())
            continue;
        QList<TcxGridColumn*> inBand;
        for (int i = 0; i < ColumnCount(); ++i)
            if (Columns(i)->Visible() && Columns(i)->BandIndex() == b)
                inBand.append(Columns(i));
        std::stable_sort(inBand.begin(), inBand.end(), [](auto* a, auto* c) { return a->ColIndex() < c->ColIndex(); });
        out += inBand;
    }
    return out;
}

// --- levels ---------------------------------------------------------------------------------

TcxGridLevel::TcxGridLevel(QObject* parent) : QObject(parent) {}

// Levels nest through their QObject parents, so the walk can pass several before it reaches the
// grid. The result is null while the level belongs to none.
TcxGrid* TcxGridLevel::Control() const
{
    QObject* p = parent();
    while (p && !qobject_cast<TcxGrid*>(p))
        p = p->parent();
    return qobject_cast<TcxGrid*>(p);
}

void TcxGridLevel::SetGridView(TcxGridTableView* view)
{
    // The level and the view point at each other. The old view's pointer is cleared only when it
    // still leads here, as another level may have taken that view since.
    if (view_ && view_->level_ == this)
        view_->level_ = nullptr;
    view_ = view;
    if (view)
        view->level_ = this;
    TcxGrid* grid = Control();
    if (!grid)
        return;
    // The view of the grid's first level is also the grid's own view, so this method and SetView
    // call each other. Each stores its pointer before calling the other, and the comparison then
    // ends the exchange.
    if (ParentLevel() == nullptr && grid->Levels()->Items(0) == this && grid->View() != view)
        grid->SetView(view);
    else
        grid->StructureChanged();
}

TcxGridLevel* TcxGridLevel::Add()
{
    // The parent passed here is the link by which Control later finds the grid.
    auto* level = new TcxGridLevel(this);
    levels_.append(level);
    if (TcxGrid* grid = Control())
        grid->StructureChanged();
    return level;
}

// --- the grid control -----------------------------------------------------------------------

namespace {

// The records of a detail view under one master record: a clone of the detail view shows them,
// reading and writing through the detail view's own controller.
class DetailRows : public TcxGridDataController {
public:
    // Record numbers in this class are positions in map_, which lists records of the detail view's
    // controller: with 4 and 9 in map_, record 1 here is record 9 there. Item numbers need no
    // mapping, as the clone has the same columns in the same order.
    DetailRows(TcxGridTableView* pattern, TcxGridTableView* master, int masterRecord)
        : pattern_(pattern), master_(master), masterRecord_(masterRecord)
    {
        Recompute();
    }
    // The records under a master can change while its clone is open; the grid's Refresh calls this
    // before it refreshes the clone.
    void Recompute() { map_ = master_ ? master_->DetailRecords(masterRecord_) : std::vector<int>(); }
    // A position outside the map gives -1, which the Values and SetValue of TcxGridDataController
    // take as no record.
    int PatternRecord(int record) const { return record >= 0 && record < int(map_.size()) ? map_[size_t(record)] : -1; }
    TcxGridTableView* Pattern() const { return pattern_.data(); }

    int RecordCount() const override { return pattern_ ? int(map_.size()) : 0; }
    Variant Values(int record, int item) const override { return pattern_ ? ctl()->Values(PatternRecord(record), item) : Variant(); }
    void SetValue(int record, int item, const Variant& value) override
    {
        if (pattern_)
            ctl()->SetValue(PatternRecord(record), item, value);
    }
    QString DisplayText(int record, int item) const override { return pattern_ ? ctl()->DisplayText(PatternRecord(record), item) : QString(); }
    QString EditText(int record, int item) const override { return pattern_ ? ctl()->EditText(PatternRecord(record), item) : QString(); }
    // The detail view has one focused record, so among the clones only those whose map holds it
    // have a focus. The others answer -1, and followFocus then leaves them without a current row.
    int FocusedRecordIndex() const override
    {
        if (!pattern_)
            return -1;
        const auto it = std::find(map_.begin(), map_.end(), ctl()->FocusedRecordIndex());
        return it == map_.end() ? -1 : int(it - map_.begin());
    }
    void SetFocusedRecordIndex(int index) override
    {
        if (pattern_ && PatternRecord(index) >= 0)
            ctl()->SetFocusedRecordIndex(PatternRecord(index));
    }
    bool CanEditItem(int item) const override { return pattern_ && ctl()->CanEditItem(item); }
    void SetEditText(int record, int item, const QString& text) override
    {
        if (pattern_)
            ctl()->SetEditText(PatternRecord(record), item, text);
    }
    void PostEditing() override
    {
        if (pattern_)
            ctl()->PostEditing();
    }

private:
    // Asked anew at each use, since SetDataController on the detail view frees the old controller.
    // Callers check pattern_ first, which turns null when the detail view is destroyed.
    TcxGridDataController* ctl() const { return pattern_->DataController(); }
    QPointer<TcxGridTableView> pattern_;
    QPointer<TcxGridTableView> master_;
    int masterRecord_;
    std::vector<int> map_;
};

// The clone of a detail view: its columns and bands as the detail view has them; the detail
// view's handlers run with the detail view, its records and its columns.
TcxGridTableView* cloneDetailView(TcxGridTableView* pattern, TcxGridTableView* master, int masterRecord, QObject* owner)
{
    // A banded view orders its visible columns in its own way, so the clone has to be of the same
    // class as its pattern.
    auto* banded = dynamic_cast<TcxGridBandedTableView*>(pattern);
    TcxGridTableView* clone = banded ? new TcxGridBandedTableView(owner, pattern->objectName())
                                     : new TcxGridTableView(owner, pattern->objectName());
    // The bands are made in the pattern's order, so a column's BandIndex means the same band in
    // the clone.
    if (banded)
        for (int b = 0; b < banded->BandCount(); ++b)
            static_cast<TcxGridBandedTableView*>(clone)->CreateBand(banded->Bands(b)->Caption())->SetVisible(banded->Bands(b)->Visible());
    // Creating the columns in the pattern's order gives them equal indexes, on which DetailRows
    // and the handlers below rely. Grouping and sorting are not carried over: the records come in
    // the order DetailRecords gives.
    for (int i = 0; i < pattern->ColumnCount(); ++i) {
        TcxGridColumn* p = pattern->Columns(i);
        TcxGridColumn* c = clone->CreateColumn(p->objectName());
        c->SetCaption(p->Caption());
        c->SetWidth(p->Width());
        c->SetVisible(p->Visible());
        c->SetFieldName(p->FieldName());
        c->SetKind(p->Kind());
        c->SetEditing(p->Editing());
        c->SetReadOnly(p->ReadOnly());
        c->SetImmediatePost(p->ImmediatePost());
        c->SetCheckValues(p->ValueChecked(), p->ValueUnchecked());
        c->SetFooterSummary(p->FooterKind(), p->FooterFormat());
        c->SetPosition(p->BandIndex(), p->ColIndex());
        // The detail view's column can be freed before the clone; the guarded pointer then makes
        // the call do nothing.
        QPointer<TcxGridColumn> pc(p);
        // Tied only when the detail view has this handler already. The handlers further down are
        // always set and look up the detail view's one at the moment of the call.
        if (p->OnEditValueChanged)
            c->OnEditValueChanged = [pc](TcxGridColumn*) {
                if (pc && pc->OnEditValueChanged)
                    pc->OnEditValueChanged(pc);
            };
    }
    auto* rows = new DetailRows(pattern, master, masterRecord);
    // The clone owns rows from here on. The handlers below keep the bare pointer, which holds as
    // long as the clone keeps this controller.
    clone->SetDataController(rows);
    clone->SetEditing(pattern->Editing());
    clone->SetImmediatePost(pattern->ImmediatePost());
    clone->SetShowFooter(pattern->ShowFooter());
    QPointer<TcxGridTableView> pv(pattern);
    // Finds the detail view's column by the index of the clone's; null stays null.
    auto column = [pv](TcxGridColumn* c) { return pv && c ? pv->Columns(c->Index()) : nullptr; };
    clone->OnGetContentStyle = [pv, rows, column](TcxGridTableView*, int record, TcxGridColumn* item, TcxCellStyle& style) {
        if (pv && pv->OnGetContentStyle)
            pv->OnGetContentStyle(pv, rows->PatternRecord(record), column(item), style);
    };
    clone->OnCellDblClick = [pv, rows, column](TcxGridTableView*, int record, TcxGridColumn* item) {
        if (pv && pv->OnCellDblClick)
            pv->OnCellDblClick(pv, rows->PatternRecord(record), column(item));
    };
    for (int i = 0; i < clone->ColumnCount(); ++i) {
        TcxGridColumn* c = clone->Columns(i);
        c->OnButtonClick = [pv, rows, i](TcxGridColumn*, int record) {
            if (pv && pv->Columns(i)->OnButtonClick)
                pv->Columns(i)->OnButtonClick(pv->Columns(i), rows->PatternRecord(record));
        };
        c->OnStartClick = [pv, rows, i](TcxGridColumn*, int record) {
            if (pv && pv->Columns(i)->OnStartClick)
                pv->Columns(i)->OnStartClick(pv->Columns(i), rows->PatternRecord(record));
        };
        c->OnGetProperties = [pv, rows, i](TcxGridColumn*, int record, TcxColumnKind& kind) {
            if (pv && pv->Columns(i)->OnGetProperties)
                pv->Columns(i)->OnGetProperties(pv->Columns(i), rows->PatternRecord(record), kind);
        };
        c->OnGetCellHint = [pv, rows, i](TcxGridColumn*, int record, QString& hint) {
            if (pv && pv->Columns(i)->OnGetCellHint)
                pv->Columns(i)->OnGetCellHint(pv->Columns(i), rows->PatternRecord(record), hint);
        };
    }
    return clone;
}

// The expand button of a group or master row, inside its cell.
QRect expanderBox(const QRect& cell) { return QRect(cell.left() + 3, cell.center().y() - 4, 9, 9); }

// A minus when open; the upright stroke makes it a plus when closed. eventFilter takes its click
// area from the same expanderBox, so the drawn and the clickable place agree: in a cell that
// starts at x 0 with its middle at y 10, the box is 9 by 9 from (3, 6).
void drawExpander(QPainter* p, const QRect& cell, bool expanded, const QPalette& pal)
{
    const QRect box = expanderBox(cell);
    p->save();
    p->fillRect(box, pal.color(QPalette::Base));
    p->setPen(pal.color(QPalette::Mid));
    p->drawRect(box);
    p->setPen(pal.color(QPalette::Text));
    p->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
    if (!expanded)
        p->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    p->restore();
}

} // namespace

// A flat copy of the view's shown rows in the form Qt wants. The copy gives the shape of the
// table, while cell values are read from the controller when asked for, so reload matters when
// rows or columns move.
class TcxGrid::Model : public QAbstractTableModel {
public:
    enum Kind { Data, Group, Detail };
    // One table row. For a group, record is its first record. A Detail row repeats the fields of
    // the master row above it, viewRow included.
    struct Row {
        Kind kind = Data;
        int viewRow = -1;
        int record = -1;
        int level = 0;
        bool expandable = false;
        bool expanded = false;
        // reload uses this to tell new values from a new shape, so a field added to Row belongs in
        // here too.
        bool operator==(const Row& o) const
        {
            return kind == o.kind && viewRow == o.viewRow && record == o.record && level == o.level
                && expandable == o.expandable && expanded == o.expanded;
        }
    };

    explicit Model(TcxGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}
    QList<TcxGridColumn*> columns;
    std::vector<Row> rows;
    // Leading narrow columns: one per grouping level and one for the master rows' expand buttons.
    int indent = 0;
    bool masters = false;

    // Reads the view's rows again; false when their shape changed (the model was reset).
    bool reload()
    {
        // The new state is gathered in locals and compared with the members, because the members
        // that shape the table may change only between Qt's begin and end calls.
        TcxGridTableView* view = grid_->view_.data();
        QList<TcxGridColumn*> cols;
        std::vector<Row> rs;
        int ind = 0;
        bool mast = false;
        if (view) {
            // A grouping column shows its values in the group rows and gets no table column of its
            // own.
            const QList<TcxGridColumn*> grouping = view->GroupingColumns();
            for (TcxGridColumn* c : view->VisibleColumns())
                if (!grouping.contains(c))
                    cols.append(c);
            mast = view->DetailView() != nullptr;
            // Two grouping levels and a detail view make 3: the first real column is then section
            // 3, and column() takes the same number off again.
            ind = int(grouping.size()) + (mast ? 1 : 0);
            TcxGridViewData* data = view->ViewData();
            const int count = data->RowCount();
            rs.reserve(size_t(count));
            for (int i = 0; i < count; ++i) {
                const TcxGridRow r = data->Rows(i);
                Row row;
                row.kind = r.IsGroupRow() ? Group : Data;
                row.viewRow = i;
                row.record = r.RecordIndex();
                row.level = r.Level();
                row.expandable = r.Expandable();
                row.expanded = r.Expanded();
                rs.push_back(row);
                // An open master row is followed by an extra row, which placeDetails fills with a
                // nested grid. An open group needs none, as its records are already among the
                // view's rows.
                if (row.kind == Data && row.expanded) {
                    row.kind = Detail;
                    rs.push_back(row);
                }
            }
        }
        // Element by element: Qt's own list comparison hands memcmp a null pointer for an empty list.
        const bool mesmasColunas = cols.size() == columns.size() && std::equal(cols.cbegin(), cols.cend(), columns.cbegin());
        // With the same shape a repaint is enough, and the scroll position, the selection and the
        // nested grids stay. The headers are announced too, since a new caption does not show up
        // in the comparison.
        if (mesmasColunas && rs == rows && ind == indent && mast == masters) {
            if (!rows.empty() && columnCount({}) > 0)
                emit dataChanged(index(0, 0), index(int(rows.size()) - 1, columnCount({}) - 1));
            emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount({}) - 1));
            return true;
        }
        // More rows read at the end (a list read as it is shown, asked for by fetchMore): added,
        // the scroll and the selection kept.
        const bool appending = fetched;
        fetched = false;
        // Appending needs the old rows unchanged at the front. In a sorted or grouped view new
        // records can land in the middle, and then the full reset follows.
        if (appending && mesmasColunas && ind == indent && mast == masters && rs.size() > rows.size()
            && std::equal(rows.cbegin(), rows.cend(), rs.cbegin())) {
            // Qt wants the first and last new row number before the rows are there: 100 rows
            // growing to 150 are announced as 100 to 149.
            beginInsertRows({}, int(rows.size()), int(rs.size()) - 1);
            rows = std::move(rs);
            endInsertRows();
            return true;
        }
        beginResetModel();
        columns = cols;
        rows = std::move(rs);
        indent = ind;
        masters = mast;
        endResetModel();
        // False tells Refresh to set the widths, the spans and the nested grids again.
        return false;
    }
    bool canFetchMore(const QModelIndex& parent) const override
    {
        TcxGridTableView* view = grid_->view_.data();
        return !parent.isValid() && view && !grid_->formGone_ && view->DataController()->CanFetchMore();
    }
    void fetchMore(const QModelIndex& parent) override
    {
        TcxGridTableView* view = grid_->view_.data();
        if (!parent.isValid() && view && !grid_->formGone_) {
            // The controller may report its new records at once or leave a refresh waiting.
            // refreshPending applies a waiting one while fetched is still set, so the rows are
            // appended. The flag is cleared afterwards for a read that brought nothing.
            fetched = true;
            view->DataController()->FetchMore();
            grid_->refreshPending();
            fetched = false;
        }
    }
    bool fetched = false;   // the next reload's new rows were read at the end
    // Null for the narrow leading columns and for a section out of range, the -1 of an invalid
    // index included, so one check is enough for callers.
    TcxGridColumn* column(int section) const
    {
        return grid_->view_ && section >= indent ? columns.value(section - indent) : nullptr;
    }
    // The view went away: nothing of it may be read any more.
    void clear()
    {
        beginResetModel();
        columns.clear();
        rows.clear();
        indent = 0;
        masters = false;
        endResetModel();
    }
    // The pointer leads into rows and dangles after a reload.
    const Row* row(int r) const { return r >= 0 && r < int(rows.size()) ? &rows[size_t(r)] : nullptr; }
    // Detail rows shift the numbers: with view row 0 open as a master, view row 1 is model row 2.
    // The Detail row carries its master's viewRow and must be skipped, or it could be taken for
    // it.
    int modelRowOfView(int viewRow) const
    {
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].viewRow == viewRow && rows[size_t(i)].kind != Detail)
                return i;
        return -1;
    }
    // Takes null for the row and the column, so lookups can be passed on unchecked. The fixed
    // conditions come first and OnEditing last, which can refuse a single cell. A button cell also
    // needs ButtonEditable before its text can be typed.
    bool editable(const Row* r, TcxGridColumn* col) const
    {
        TcxGridTableView* view = grid_->view_.data();
        return view && r && r->kind == Data && col && view->Editing() && col->Editing() && !col->ReadOnly()
            && (col->KindOf(r->record) != ckButton || col->ButtonEditable()) && view->DataController()->CanEditItem(col->Index())
            && !grid_->formGone_ && editingAllowed(view, r->record, col);
    }
    static bool editingAllowed(TcxGridTableView* view, int record, TcxGridColumn* col)
    {
        bool allow = true;
        if (view->OnEditing)
            view->OnEditing(view, record, col, allow);
        return allow;
    }

    // Whoever reads the rows sees the view's data as it is now: a change still waiting is applied.
    int rowCount(const QModelIndex& parent) const override
    {
        grid_->refreshPending();
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        grid_->refreshPending();
        return parent.isValid() ? 0 : indent + int(columns.size());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            if (TcxGridColumn* c = column(section))
                return c->Caption();
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        TcxGridColumn* col = column(index.column());
        const Row* r = row(index.row());
        // Check boxes and links get no text editor: toggleCheck switches a check box, and a link
        // just reacts to a click.
        if (editable(r, col) && (col->KindOf(r->record) == ckText || col->KindOf(r->record) == ckButton))
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const Row* r = row(index.row());
        TcxGridColumn* col = column(index.column());
        if (role != Qt::EditRole || !editable(r, col))
            return false;
        // Copied before the handler, since SetEditText can bring a reload that refills rows under
        // r.
        const int record = r->record;
        const QString text = value.toString();
        TcxGridTableView* view = grid_->view_.data();
        // The value goes in first, then the change handler sees it, then it is posted. When one
        // step throws, the ones after it do not run.
        RunHandler(grid_, [&] {
            view->DataController()->SetEditText(record, col->Index(), text);
            if (col->OnEditValueChanged)
                col->OnEditValueChanged(col);
            if (col->ImmediatePost() || view->ImmediatePost())
                view->DataController()->PostEditing();
        });
        return true;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        TcxGridTableView* view = grid_->view_.data();
        const Row* r = row(index.row());
        if (!view || !r || r->kind == Detail)
            return {};
        if (r->kind == Group) {
            // The text belongs to the cell where placeDetails starts the row's span; the other
            // cells of a group row stay empty.
            if (role == Qt::DisplayRole && index.column() == r->level)
                return view->ViewData()->Rows(r->viewRow).DisplayText();
            return {};
        }
        TcxGridColumn* col = column(index.column());
        if (!col)
            return {};
        // The controller wants col->Index() and not the section, which includes the indent and
        // follows the order on screen.
        const Variant v = view->DataController()->Values(r->record, col->Index());
        switch (role) {
        case Qt::DisplayRole:
            // No text here, so the cell shows just the box that CheckStateRole gives.
            if (col->KindOf(r->record) == ckCheckBox)
                return {};
            return view->DataController()->DisplayText(r->record, col->Index());
        case Qt::EditRole:
            return view->DataController()->EditText(r->record, col->Index());
        case Qt::CheckStateRole:
            if (col->KindOf(r->record) == ckCheckBox)
                return col->IsChecked(v) ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::ToolTipRole: {
            QString hint;
            if (col->OnGetCellHint)
                col->OnGetCellHint(col, r->record, hint);
            return hint.isEmpty() ? QVariant() : QVariant(hint);
        }
        case Qt::TextAlignmentRole:
            if (v.IsNumeric())
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (col->KindOf(r->record) == ckCheckBox)
                return int(Qt::AlignCenter);
            return {};
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            const bool link = col->KindOf(r->record) == ckHyperLink;
            // Leaves early when neither a handler nor the link look would set a style.
            if (!view->OnGetContentStyle && !link)
                return {};
            TcxCellStyle style;
            // The link look goes in first, so the handler can change it.
            if (link) {
                style.TextColor = QColor(0, 0, 204);
                style.Underline = true;
            }
            // Selected is not set for this call. For selected rows initStyleOption asks the
            // handler once more with it set.
            if (view->OnGetContentStyle)
                view->OnGetContentStyle(view, r->record, col, style);
            if (role == Qt::BackgroundRole && style.Color.isValid())
                return style.Color;
            if (role == Qt::ForegroundRole && style.TextColor.isValid())
                return style.TextColor;
            if (role == Qt::FontRole && (style.Bold || style.StrikeOut || style.Underline)) {
                QFont f = grid_->font();
                f.setBold(style.Bold);
                f.setStrikeOut(style.StrikeOut);
                f.setUnderline(style.Underline);
                return f;
            }
            return {};
        }
        default:
            return {};
        }
    }

private:
    TcxGrid* grid_;
};

// Paints group rows (expand button and "Caption : value" across the row) and the master rows'
// expand buttons; edits open a line editor holding the cell's text.
class TcxGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TcxGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Model::Row* r = grid_->model_->row(index.row());
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        if (r && r->kind == Model::Group) {
            // Cells left of the group's level are plain indentation. From the level on, one
            // spanned cell holds the expand button and the text.
            if (index.column() < r->level) {
                p->fillRect(option.rect, pal.color(QPalette::Base));
                return;
            }
            p->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
            drawExpander(p, option.rect, r->expanded, pal);
            p->save();
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            p->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
            // The text starts 18 pixels in, clear of the expand button, which takes the space up
            // to 12.
            p->drawText(option.rect.adjusted(18, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            p->restore();
            return;
        }
        // In the other rows the narrow columns are blank, except that the last one, which reload
        // adds for masters, holds the expand button.
        if (r && index.column() < grid_->model_->indent) {
            p->fillRect(option.rect, pal.color(QPalette::Base));
            if (r->kind == Model::Data && grid_->model_->masters && index.column() == grid_->model_->indent - 1 && r->expandable)
                drawExpander(p, option.rect, r->expanded, pal);
            return;
        }
        TcxGridColumn* col = grid_->model_->column(index.column());
        if (r && r->kind == Model::Data && col && col->KindOf(r->record) == ckButton) {
            QStyleOptionViewItem text(option);
            // The text gives up 18 pixels for a button 17 wide: with the cell's right edge at 99,
            // the text ends at 81 and the button covers 82 to 98.
            text.rect.setRight(option.rect.right() - 18);
            QStyledItemDelegate::paint(p, text, index);
            QStyleOptionButton button;
            button.rect = buttonRect(option.rect);
            button.text = QStringLiteral("…");
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            QWidget* w = grid_->table_;
            w->style()->drawControl(QStyle::CE_PushButton, &button, p, w);
            return;
        }
        QStyledItemDelegate::paint(p, option, index);
    }
    // Used both for painting and for the test of a click, so the two mean the same place.
    static QRect buttonRect(const QRect& cell) { return QRect(cell.right() - 17, cell.top() + 1, 17, cell.height() - 2); }

    // A typed button cell keeps its button beside the editor.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        const Model::Row* r = grid_->model_->row(index.row());
        TcxGridColumn* col = grid_->model_->column(index.column());
        if (r && r->kind == Model::Data && col && col->KindOf(r->record) == ckButton)
            editor->setGeometry(editor->geometry().adjusted(0, 0, -18, 0));
    }

    // A refused value's message and a search run their own loops while the editor's commit or key
    // is still on the stack, and the view may close the editor meanwhile (the focus went to the
    // dialog, the rows were reloaded): it is hidden then, and freed once nothing uses it.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        InUse use(this, editor);
        QStyledItemDelegate::setModelData(editor, model, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (inUse_.value(editor) > 0) {
            editor->hide();
            closed_.insert(editor);
            return;
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    // Keys typed in an editor reach the view's key handler first.
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(editor);
        if (!w)
            return QStyledItemDelegate::eventFilter(editor, event);
        // Held for the whole call, so the editor outlives a handler that makes the view close it,
        // and closed_ can still be asked about it afterwards.
        InUse use(this, w);
        if (event->type() == QEvent::KeyPress && grid_->keyToView(static_cast<QKeyEvent*>(event))) {
            // The handler may have written the cell (a search): the editor shows what it holds now.
            if (!closed_.contains(w))
                setEditorData(w, grid_->table_->currentIndex());
            return true;
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

public:

protected:
    // A selected row takes the colours and font the style handler gives it for its selection.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        TcxGridTableView* view = grid_->view_.data();
        const Model::Row* r = grid_->model_->row(index.row());
        TcxGridColumn* col = grid_->model_->column(index.column());
        // Qt's styles paint selected cells with the Highlight colours and not with those of
        // BackgroundRole and ForegroundRole, so the handler's colours have to go into the palette
        // here.
        if (!(option->state & QStyle::State_Selected) || !view || !view->OnGetContentStyle || !r || r->kind != Model::Data || !col)
            return;
        TcxCellStyle style;
        style.Selected = true;
        view->OnGetContentStyle(view, r->record, col, style);
        if (style.Color.isValid())
            option->palette.setColor(QPalette::Highlight, style.Color);
        if (style.TextColor.isValid())
            option->palette.setColor(QPalette::HighlightedText, style.TextColor);
        option->font.setBold(style.Bold);
        option->font.setStrikeOut(style.StrikeOut);
    }

private:
    // Marks an editor as used by the running frame; the last frame out frees it when the view
    // closed it meanwhile (later, from the loop this frame returns to).
    struct InUse {
        const Delegate* d;
        QWidget* editor;
        // A count and not a flag, since a key press and a commit for the same editor can be on the
        // stack together.
        InUse(const Delegate* delegate, QWidget* w) : d(delegate), editor(w) { ++d->inUse_[editor]; }
        ~InUse()
        {
            if (--d->inUse_[editor] > 0)
                return;
            d->inUse_.remove(editor);
            if (d->closed_.remove(editor))
                editor->deleteLater();
        }
        // A copy would count the same use down twice.
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;
    };
    TcxGrid* grid_;
    // Both are mutable because setModelData and destroyEditor are const in Qt's interface.
    mutable QHash<QWidget*, int> inUse_;
    mutable QSet<QWidget*> closed_;
};

// Band captions above the column headers, each spanning its columns.
class TcxGrid::BandHeader : public QWidget {
public:
    explicit BandHeader(TcxGrid* grid) : QWidget(grid), grid_(grid) { setFixedHeight(fontMetrics().height() + 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        auto* banded = dynamic_cast<TcxGridBandedTableView*>(grid_->view_.data());
        if (!banded)
            return;
        QPainter p(this);
        QHeaderView* h = grid_->table_->horizontalHeader();
        // Section positions count from the header's viewport, which begins after the row header
        // and the table's frame, while this widget begins at the grid's edge.
        // sectionViewportPosition already takes the scrolling into account.
        const int offset = grid_->table_->verticalHeader()->width() + grid_->table_->frameWidth();
        const QList<TcxGridColumn*>& cols = grid_->model_->columns;
        const int indent = grid_->model_->indent;
        for (int b = 0; b < banded->BandCount(); ++b) {
            // VisibleColumns lists the columns of a band side by side, so the outer edges make one
            // box: columns at 100 and 160, 60 and 40 wide, give 100 to 200.
            int left = -1, right = -1;
            for (int i = 0; i < cols.size(); ++i) {
                if (cols[i]->BandIndex() != b)
                    continue;
                const int x = h->sectionViewportPosition(indent + i);
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x + h->sectionSize(indent + i));
            }
            if (left < 0)
                continue;
            const QRect r(offset + left, 0, right - left - 1, height() - 1);
            p.fillRect(r, palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r);
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r, Qt::AlignCenter, banded->Bands(b)->Caption());
        }
    }

private:
    TcxGrid* grid_;
};

// The footer row with each column's summary under it.
class TcxGrid::Footer : public QWidget {
public:
    explicit Footer(TcxGrid* grid) : QWidget(grid), grid_(grid) { setFixedHeight(fontMetrics().height() + 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!grid_->view_)
            return;
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QHeaderView* h = grid_->table_->horizontalHeader();
        const int offset = grid_->table_->verticalHeader()->width() + grid_->table_->frameWidth();
        const QList<TcxGridColumn*>& cols = grid_->model_->columns;
        const int indent = grid_->model_->indent;
        for (int i = 0; i < cols.size(); ++i) {
            if (cols[i]->FooterKind() == skNone)
                continue;
            const QRect r(offset + h->sectionViewportPosition(indent + i) + 1, 2, h->sectionSize(indent + i) - 3, height() - 5);
            p.fillRect(r, palette().color(QPalette::Base));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r);
            p.setPen(palette().color(QPalette::Text));
            // Worked out at each paint from the controller's records, with no stored total that
            // could go stale. Refresh asks for the repaint.
            p.drawText(r.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, grid_->view_->FooterSummaryText(cols[i]));
        }
    }

private:
    TcxGrid* grid_;
};

// The order matters: setModel gives the table a new selection model, so the connections to
// selectionModel() must come after it. Editing and multiple selection start switched off, and
// Refresh sets them from the view.
TcxGrid::TcxGrid(QWidget* parent) : QWidget(parent), TControl(this)
{
    levels_ = new TcxGridLevel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bandHeader_ = new BandHeader(this);
    table_ = new QTableView(this);
    model_ = new Model(this);
    table_->setModel(model_);
    table_->setItemDelegate(new Delegate(this));
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    table_->verticalHeader()->setFixedWidth(12);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    installEventFilter(this);
    // An item view gets its mouse and paint events on the viewport and its keys on the table
    // itself, so the filter sits on both, and on the headers for their paints.
    for (QWidget* w : {static_cast<QWidget*>(table_), table_->viewport(), table_->horizontalHeader()->viewport(),
                       table_->verticalHeader()->viewport()})
        w->installEventFilter(this);
    footer_ = new Footer(this);
    layout->addWidget(bandHeader_);
    layout->addWidget(table_);
    layout->addWidget(footer_);
    bandHeader_->hide();
    footer_->hide();
    setFocusProxy(table_);
    setFocusPolicy(Qt::StrongFocus);
    // Both strips take their positions from the header's sections and have to be painted again
    // when one changes its width.
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        bandHeader_->update();
        footer_->update();
    });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (!view_)
                    return;
                const Model::Row* r = model_->row(now.row());
                // A group row is focused in the view alone; the controller keeps its focused
                // record.
                if (r && r->kind == Model::Group) {
                    view_->SetFocusedGroupRow(r->viewRow);
                    return;
                }
                if (!r || r->kind != Model::Data)
                    return;
                view_->SetFocusedGroupRow(-1);
                // Copied, since moving the controller's focus can reload the rows under r.
                const int record = r->record;
                // syncing_ means the grid is moving the current row to follow the data. Passing
                // that move on would send it back to where it came from.
                if (!syncing_) {
                    // The user moved: a bound dataset follows, and a row it cannot leave keeps the focus.
                    const bool ok = RunHandler(this, [&] { view_->DataController()->SetFocusedRecordIndex(record); });
                    // What ran during the move may have destroyed the view.
                    if (!view_)
                        return;
                    if (!ok || view_->DataController()->FocusedRecordIndex() != record) {
                        followFocus(false);
                        return;
                    }
                }
                // When a refresh makes the same record current again, that is no change to report.
                // lastFocused_ is stored before the handler runs, so a move made inside it
                // compares with the right record.
                const int before = lastFocused_;
                lastFocused_ = record;
                if (before != record && view_->OnFocusedRecordChanged)
                    RunHandler(this, [&] { view_->OnFocusedRecordChanged(view_, before, record); });
            });
    connect(table_->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this](const QModelIndex& now, const QModelIndex&) {
        // The narrow columns belong to no grid column; the focused column then stays as it was.
        if (view_ && model_->column(now.column()))
            view_->SetFocusedColumn(model_->column(now.column()));
    });
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        TcxGridColumn* col = model_->column(section);
        if (view_ && col && view_->OnColumnHeaderClick)
            RunHandler(this, [&] { view_->OnColumnHeaderClick(view_, col); });
    });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const Model::Row* r = model_->row(i.row());
        if (!view_ || !r || r->kind != Model::Data)
            return;
        if (view_->OnCellDblClick)
            RunHandler(this, [&] { view_->OnCellDblClick(view_, r->record, model_->column(i.column())); });
    });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        const Model::Row* r = model_->row(i.row());
        TcxGridColumn* col = model_->column(i.column());
        if (!view_ || !r || r->kind != Model::Data || !col)
            return;
        // The press has already made this row current, so the controller's focus has moved or been
        // refused by now, which toggleCheck relies on.
        const int record = r->record;
        const TcxColumnKind kind = col->KindOf(record);
        // A check box takes a click anywhere in its cell, a button only one whose press was on the
        // button itself, and a link only one on a cell with text.
        if (kind == ckCheckBox)
            toggleCheck(i);
        else if (kind == ckButton && col->OnButtonClick && Delegate::buttonRect(table_->visualRect(i)).contains(lastPress_))
            RunHandler(this, [&] { col->OnButtonClick(col, record); });
        else if (kind == ckHyperLink && col->OnStartClick && !view_->DataController()->DisplayText(record, col->Index()).isEmpty())
            RunHandler(this, [&] { col->OnStartClick(col, record); });
    });
}

TcxGrid::~TcxGrid()
{
    // The view can outlive the grid, and its handlers hold a pointer to it. The connection goes as
    // well: a view owned by the grid, as the clones are, is destroyed after this body, and its
    // destroyed signal must not reach a grid half taken down.
    if (view_) {
        disconnect(view_, nullptr, this, nullptr);
        view_->OnStructureChanged = nullptr;
        view_->OnDataChanged = nullptr;
        view_->OnFocusMoved = nullptr;
        // Refresh puts handlers on the detail view too, so they go the same way.
        if (TcxGridTableView* detail = view_->DetailView()) {
            detail->OnStructureChanged = nullptr;
            detail->OnDataChanged = nullptr;
            detail->OnFocusMoved = nullptr;
        }
    }
}

void TcxGrid::SetView(TcxGridTableView* view)
{
    // The old view must stop calling this grid before the new one is tied to it.
    if (view_) {
        view_->OnStructureChanged = nullptr;
        view_->OnDataChanged = nullptr;
        view_->OnFocusMoved = nullptr;
    }
    if (view_)
        disconnect(view_, &QObject::destroyed, this, nullptr);
    view_ = view;
    // No record has been reported for the new view, so its first focused one counts as a change
    // even under the same number.
    lastFocused_ = -1;
    if (view_) {
        // The model still lists columns of the view that is going, and clearing it keeps the table
        // from reading them. details_ holds borrowed pointers: the table owns the nested grids it
        // was given.
        connect(view_, &QObject::destroyed, this, [this] {
            details_.clear();
            table_->clearSpans();
            model_->clear();
        });
        view_->OnStructureChanged = [this] { StructureChanged(); };
        view_->OnDataChanged = [this] { refreshLater(); };
        view_->OnFocusMoved = [this] { followFocus(true); };
    }
    if (levels_->Count() == 0)
        levels_->Add();
    // Needed when SetView is called directly. Coming from SetGridView, the level has the view
    // already.
    if (levels_->Items(0)->GridView() != view)
        levels_->Items(0)->SetGridView(view);
    StructureChanged();
}

QTableView* TcxGrid::Table() const
{
    // Brings the table up to date before a caller reads it.
    refreshPending();
    return table_;
}

void TcxGrid::StructureChanged()
{
    // A grid not on the screen, as while its form is built, takes its columns and bands once,
    // before it is shown or read; a grid on the screen shows each change at once.
    if (isVisible())
        Refresh();
    else
        refreshLater();
}

void TcxGrid::refreshLater()
{
    // One queued call covers the changes made until it runs. If something reads the grid earlier,
    // refreshPending does the work then, and the queued call finds pending_ cleared.
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { refreshPending(); }, Qt::QueuedConnection);
}

void TcxGrid::FormGone()
{
    // From here on refreshPending does nothing, so a call still in the queue does not read the
    // view or its data.
    formGone_ = true;
    pending_ = false;
}

void TcxGrid::refreshPending() const
{
    // Const because readers such as rowCount and Table call it, hence the cast. refreshing_ keeps
    // a read made during a reload from starting another one.
    if (pending_ && !refreshing_ && !formGone_)
        const_cast<TcxGrid*>(this)->Refresh();
}

void TcxGrid::followFocus(bool reveal)
{
    if (!view_)
        return;
    // A refresh is already on its way and places the focus when it comes (or when the grid is
    // read): a loop that edits and moves the rows does not reload the grid at every step.
    if (pending_ && !refreshing_ && !formGone_) {
        // Once a reveal was asked for, later calls without it must not cancel it.
        revealPending_ = revealPending_ || reveal;
        return;
    }
    const int focused = view_->DataController()->FocusedRecordIndex();
    // The dataset moved to a record inside collapsed groups: they open to show it.
    if (reveal && focused >= 0 && view_->RevealRecord(focused))
        return;  // the refresh that followed has placed the focus
    const int shown = focused >= 0 ? view_->ShownRowOf(focused) : -1;
    const int target = shown >= 0 ? model_->modelRowOfView(shown) : -1;
    const QModelIndex cur = table_->currentIndex();
    // With the row already current, the table is left alone, and so are the current column and an
    // open editor.
    if (target == (cur.isValid() ? cur.row() : -1))
        return;
    syncing_ = true;
    // Keeps the current column or takes the first real one: with an indent of 2 and no current
    // cell, whose column is -1, that is column 2.
    if (target >= 0)
        table_->setCurrentIndex(model_->index(target, std::max(model_->indent, cur.column())));
    else
        table_->setCurrentIndex({});
    syncing_ = false;
}

void TcxGrid::toggleRow(int modelRow)
{
    const Model::Row* r = model_->row(modelRow);
    if (!view_ || !r || r->kind == Model::Detail || !r->expandable)
        return;
    // Copied, since toggling reloads the model and refills the rows under r. The view row still
    // fits afterwards, because opening or closing a row moves just the rows below it.
    const int viewRow = r->viewRow;
    const bool expanded = r->expanded;
    RunHandler(this, [&] { view_->ViewData()->Rows(viewRow).SetExpanded(!expanded); });
    const int row = model_->modelRowOfView(viewRow);
    // The toggled row becomes the current one. For a master row syncing_ stays off, so the
    // controller's focus moves to its record as it would after a click.
    if (row >= 0 && table_->currentIndex().row() != row) {
        syncing_ = model_->row(row)->kind == Model::Group;
        table_->setCurrentIndex(model_->index(row, std::max(model_->indent, table_->currentIndex().column())));
        syncing_ = false;
    }
}

void TcxGrid::toggleCheck(const QModelIndex& index)
{
    const Model::Row* r = model_->row(index.row());
    TcxGridColumn* col = model_->column(index.column());
    // editable accepts null lookups and refuses them, so r and col are used only behind it.
    if (!view_ || !model_->editable(r, col) || col->KindOf(r->record) != ckCheckBox)
        return;
    const int record = r->record;
    TcxGridDataController* data = view_->DataController();
    // A click that could not move to its row (the row left could not be posted) changes nothing.
    if (data->FocusedRecordIndex() != record)
        return;
    RunHandler(this, [&] {
        // Writes the opposite value: with S and N set, a cell holding S gets N. When the value to
        // write is not set, a plain true or false goes in.
        const bool checked = col->IsChecked(data->Values(record, col->Index()));
        Variant value = checked ? col->ValueUnchecked() : col->ValueChecked();
        if (value.IsNull())
            value = Variant(!checked);
        data->SetValue(record, col->Index(), value);
        if (col->OnEditValueChanged)
            col->OnEditValueChanged(col);
        if (col->ImmediatePost() || view_->ImmediatePost())
            data->PostEditing();
    });
}

// Spans and nested grids hang on row numbers, so they are made from scratch. Refresh calls this
// only after a full reset of the model.
void TcxGrid::placeDetails()
{
    details_.clear();
    table_->clearSpans();
    const int columns = model_->columnCount({});
    for (int i = 0; i < int(model_->rows.size()); ++i) {
        const Model::Row& r = model_->rows[size_t(i)];
        // With 6 columns a group at level 1 spans 5, from its own column to the end. One cell
        // alone needs no span.
        if (r.kind == Model::Group && columns - r.level > 1)
            table_->setSpan(i, r.level, 1, columns - r.level);
        if (r.kind != Model::Detail)
            continue;
        TcxGridTableView* pattern = view_->DetailView();
        if (!pattern)
            continue;
        if (columns - model_->indent > 1)
            table_->setSpan(i, model_->indent, 1, columns - model_->indent);
        auto* detail = new TcxGrid(this);
        detail->setObjectName(pattern->objectName() + QStringLiteral("_") + QString::number(r.record));
        // The nested grid owns the clone, so both go together.
        TcxGridTableView* clone = cloneDetailView(pattern, view_, r.record, detail);
        detail->SetView(clone);
        table_->setIndexWidget(model_->index(i, model_->indent), detail);
        details_.push_back(detail);
    }
    // A detail shows its rows whole, up to ten; more scroll inside it.
    for (int i = 0; i < int(model_->rows.size()); ++i)
        if (model_->rows[size_t(i)].kind != Model::Detail)
            table_->setRowHeight(i, table_->verticalHeader()->defaultSectionSize());
    // details_ was filled in row order, so counting along pairs each Detail row with its grid.
    int k = 0;
    for (int i = 0; i < int(model_->rows.size()) && k < int(details_.size()); ++i) {
        if (model_->rows[size_t(i)].kind != Model::Detail)
            continue;
        TcxGrid* d = details_[size_t(k++)];
        // Asked before the sizes below: rowCount applies the nested grid's waiting refresh, which
        // also decides whether its footer and band captions are shown.
        const int rows = std::min(10, d->model_->rowCount({}));
        // With a header of 24, rows of 20 and a frame of 1, three records without footer and bands
        // take 24 + 60 + 2 + 6 = 92 pixels. With 25 records ten are counted: 24 + 200 + 2 + 6 =
        // 232.
        const int h = d->table_->horizontalHeader()->sizeHint().height() + rows * d->table_->verticalHeader()->defaultSectionSize()
                      + 2 * d->table_->frameWidth() + (d->footer_->isVisibleTo(d) ? d->footer_->height() : 0)
                      + (d->bandHeader_->isVisibleTo(d) ? d->bandHeader_->height() : 0) + 6;
        table_->setRowHeight(i, h);
    }
}

// Offers the key to the view's OnEditKeyDown and tells whether it was taken. The handler takes a
// key by setting it to VK_NONE, so a key that is VK_NONE from the start must not be offered: it
// would look taken.
bool TcxGrid::keyToView(QKeyEvent* key)
{
    TcxGridTableView* view = view_.data();
    if (!view || !view->OnEditKeyDown)
        return false;
    const QModelIndex cur = table_->currentIndex();
    const Model::Row* r = model_->row(cur.row());
    TcxGridColumn* col = model_->column(cur.column());
    if (!r || r->kind != Model::Data || !col)
        return false;
    // Keys without a virtual code (punctuation) are typed, never handed over.
    TKey k = VirtualKey(key->key());
    if (k == VK_NONE)
        return false;
    bool tomada = false;
    RunHandler(this, [&] {
        view->OnEditKeyDown(view, col, k);
        // Skipped when the handler throws, so the key then counts as not taken.
        tomada = k == VK_NONE;
    });
    return tomada;
}

bool TcxGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (formGone_)
        return false;
    // Whatever reaches the table (a paint, a click, a key) sees the rows as they are now.
    if (pending_ && event->type() != QEvent::Timer && event->type() != QEvent::DeferredDelete)
        refreshPending();
    if (watched == table_->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Kept for the clicked handler, which is given a cell but no position.
        lastPress_ = pos;
        const QModelIndex i = table_->indexAt(pos);
        const Model::Row* r = model_->row(i.row());
        if (r && r->kind == Model::Group) {
            // The click area is 3 pixels larger than the drawn box on each side, so 15 by 15.
            const QRect box = expanderBox(table_->visualRect(model_->index(i.row(), r->level))).adjusted(-3, -3, 3, 3);
            // A press elsewhere on the group row goes on to the table, which makes the row
            // current; a double click toggles wherever it falls on the row.
            if (event->type() == QEvent::MouseButtonDblClick || box.contains(pos)) {
                toggleRow(i.row());
                return true;
            }
        } else if (r && r->kind == Model::Data && model_->masters && i.column() == model_->indent - 1) {
            // The second press of a double click arrives as a double click event. It is swallowed
            // without toggling, so the row does not close again at once.
            if (event->type() == QEvent::MouseButtonPress)
                toggleRow(i.row());
            return true;
        }
    }
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (keyToView(key))
            return true;
        // Looked up after keyToView, whose handler may have moved the focus or reloaded the rows.
        const QModelIndex cur = table_->currentIndex();
        const Model::Row* r = model_->row(cur.row());
        if (r && (r->kind == Model::Group || (r->kind == Model::Data && model_->masters))) {
            const bool group = r->kind == Model::Group;
            // Left and Right work on group rows alone, since in a record row they move between
            // cells. A key that would change nothing goes on to the table.
            const bool open = key->key() == Qt::Key_Plus || (group && key->key() == Qt::Key_Right);
            const bool close = key->key() == Qt::Key_Minus || (group && key->key() == Qt::Key_Left);
            if ((open && !r->expanded) || (close && r->expanded)) {
                toggleRow(cur.row());
                return true;
            }
        }
        if (r && r->kind == Model::Data && key->key() == Qt::Key_Space) {
            if (TcxGridColumn* col = model_->column(cur.column()); col && col->KindOf(r->record) == ckCheckBox) {
                toggleCheck(cur);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Sets a section again only when the column's Width differs from the one last applied, so a
// refresh keeps what the user dragged: 100 was applied, the user drags to 140, Width is still 100
// and nothing is set. After a reset the widths are all applied anew.
void TcxGrid::applyWidths(bool all)
{
    if (all)
        appliedWidths_.clear();
    for (int i = 0; i < model_->columns.size(); ++i) {
        const TcxGridColumn* c = model_->columns[i];
        if (all || appliedWidths_.value(c, -1) != c->Width()) {
            table_->setColumnWidth(model_->indent + i, c->Width());
            appliedWidths_.insert(c, c->Width());
        }
    }
}

void TcxGrid::Refresh()
{
    // The reload's signals make the table read the model, and code called on the way can ask for a
    // refresh; the guard keeps that from starting a second one inside the first.
    if (refreshing_)
        return;
    // Cleared before the work, so refreshLater can queue another refresh for a data change that
    // comes during it.
    pending_ = false;
    refreshing_ = true;
    if (view_)
        view_->Invalidate();
    // The detail view's own changes and moves show in the clones under the master rows.
    if (TcxGridTableView* detail = view_ ? view_->DetailView() : nullptr) {
        // Set at each refresh, because a detail view can be attached after the master view was
        // set. A change of structure there refreshes this grid at once, a change of data waits in
        // the queue.
        detail->OnStructureChanged = [this] { Refresh(); };
        detail->OnDataChanged = [this] { refreshLater(); };
        detail->OnFocusMoved = [this] {
            for (TcxGrid* d : details_)
                d->followFocus(false);
        };
    }
    const bool same = model_->reload();
    if (view_ && !same) {
        for (int i = 0; i < model_->indent; ++i)
            table_->setColumnWidth(i, 16);
        applyWidths(true);
        placeDetails();
    } else if (view_) {
        applyWidths(false);
        for (TcxGrid* d : details_) {
            // The shape is the same, so the nested grids stay and read their records again. The
            // cast holds because cloneDetailView gives each clone a DetailRows controller.
            static_cast<DetailRows*>(d->view_->DataController())->Recompute();
            d->Refresh();
        }
    }
    // Switched off before followFocus: revealing a record opens groups, and the refresh that
    // follows would be dropped while this is set.
    refreshing_ = false;
    if (!view_)
        return;
    // The view's setters just report that something changed; the settings themselves are read here
    // each time.
    table_->setSelectionMode(view_->MultiSelect() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    table_->setEditTriggers(view_->Editing() ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                             : QAbstractItemView::NoEditTriggers);
    bandHeader_->setVisible(dynamic_cast<TcxGridBandedTableView*>(view_.data()) != nullptr);
    footer_->setVisible(view_->ShowFooter());
    bandHeader_->update();
    footer_->update();
    // The reset lost the current row: the focused record is shown again.
    const bool reveal = revealPending_;
    // Cleared before the call, since opening groups can run Refresh again, which must not reveal a
    // second time.
    revealPending_ = false;
    followFocus(reveal);
}

} // namespace korvel::ui
