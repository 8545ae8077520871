#include "platform/ui/grids.h"

#include "platform/data/db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <algorithm>

namespace korvel::ui {

void TColumn::SetTitleCaption(const QString& t)
{
    title_ = t;
    grid_->ColumnChanged(this);
}

void TColumn::SetWidth(int w)
{
    width_ = w;
    grid_->ColumnChanged(this);
}

void TColumn::SetVisible(bool on)
{
    visible_ = on;
    grid_->ColumnChanged(this);
}

int TColumn::Index() const
{
    for (int i = 0; i < grid_->ColumnCount(); ++i)
        if (grid_->Columns(i) == this)
            return i;
    return -1;
}

namespace {

// The row header is the grid's indicator column: it shows which row is current, never a row
// number (a number does not fit its width).
class GridModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Vertical && role == Qt::DisplayRole)
            return {};
        return QStandardItemModel::headerData(section, o, role);
    }
};

} // namespace

class TCustomDBGrid::Link : public korvel::TDataLink {
public:
    explicit Link(TCustomDBGrid* grid) : grid_(grid) {}
    void ActiveChanged() override { grid_->Reload(); }
    void DataSetChanged() override { grid_->Reload(); }
    void DataSetScrolled(int) override { grid_->followCurrent(); }
    void RecordChanged(korvel::TField*) override { grid_->Reload(); }
    void LayoutChanged() override { grid_->Reload(); }

private:
    TCustomDBGrid* grid_;
};

TCustomDBGrid::TCustomDBGrid(QWidget* parent)
    : QTableView(parent), TControl(this), model_(new GridModel(this)), link_(std::make_unique<Link>(this))
{
    setModel(model_);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // A title click is the title-click event only; it does not select the column's cells.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now, const QModelIndex&) {
        if (syncing_ || !now.isValid())
            return;
        if (now.column() != selectedIndex_ && now.column() < ColumnCount()) {
            selectedIndex_ = now.column();
            if (OnColEnter)
                RunHandler(this, [this] { OnColEnter(this); });
        }
        korvel::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
        if (!ds || now.row() == ds->CurrentRowIndex())
            return;
        // The clicked row becomes current; a row that cannot be posted keeps the grid where it was.
        RunHandler(this, [&] { ds->MoveBy(now.row() - ds->CurrentRowIndex()); });
        followCurrent();
    });
    // A double click on the rows lands on the viewport, not on the grid the control watches: a
    // double click on a row is the grid's double click (the search forms choose the row by it).
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && OnDblClick)
            RunHandler(this, [this] { OnDblClick(this); });
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick && section < ColumnCount())
            RunHandler(this, [&] { OnTitleClick(Columns(section)); });
    });
}

TCustomDBGrid::~TCustomDBGrid() { link_->SetDataSource(nullptr); }

korvel::TDataSource* TCustomDBGrid::DataSource() const { return link_->DataSource(); }

void TCustomDBGrid::SetDataSource(korvel::TDataSource* source)
{
    link_->SetDataSource(source);
    Reload();
}

void TCustomDBGrid::Reload()
{
    korvel::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    syncing_ = true;
    // Columns made for the fields of the last dataset go with it.
    if (autoColumns_ && (!ds || ColumnCount() != ds->FieldCount())) {
        columns_.clear();
        model_->setColumnCount(0);
        autoColumns_ = false;
    }
    if (ds && ColumnCount() == 0) {
        // A column as wide as its values or its whole title, whichever is wider.
        const QFontMetrics titulo = horizontalHeader()->fontMetrics();
        for (int i = 0; i < ds->FieldCount(); ++i) {
            korvel::TField* f = ds->Fields(i);
            if (f->Visible())
                AddColumn(f->FieldName(), f->DisplayLabel(),
                          qBound(40, qMax(titulo.horizontalAdvance(f->DisplayLabel()) + 16, f->DisplayWidth() * 7), 240));
        }
        autoColumns_ = true;
    }
    const int rows = ds ? ds->VisibleRowCount() : 0;
    model_->setRowCount(rows);
    // The cells are rewritten in place and the view told once: an item put in per cell made the
    // model announce a new layout at every cell, and the view rework its whole state each time.
    QSignalBlocker quieto(model_);
    for (int c = 0; c < ColumnCount(); ++c) {
        korvel::TField* f = ds ? ds->FindField(Columns(c)->FieldName()) : nullptr;
        const bool numerico = dynamic_cast<korvel::TNumericField*>(f) != nullptr;
        for (int r = 0; r < rows; ++r) {
            QStandardItem* item = model_->item(r, c);
            if (item) {
                item->clearData();
            } else {
                item = new QStandardItem;
                model_->setItem(r, c, item);
            }
            item->setText(FieldDisplayText(ds, r, f));
            item->setEditable(false);
            if (numerico)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (OnDrawColumnCell) {
                TCellStyle style;
                OnDrawColumnCell(r, Columns(c), style);
                if (style.TextColor.isValid())
                    item->setForeground(style.TextColor);
                if (!style.Icon.isNull())
                    item->setIcon(style.Icon);
                if (style.Centered)
                    item->setTextAlignment(Qt::AlignCenter);
                if (style.Bold) {
                    QFont negrito = font();
                    negrito.setBold(true);
                    item->setFont(negrito);
                }
            }
        }
    }
    quieto.unblock();
    if (rows > 0 && ColumnCount() > 0)
        emit model_->dataChanged(model_->index(0, 0), model_->index(rows - 1, ColumnCount() - 1));
    syncing_ = false;
    followCurrent();
}

void TCustomDBGrid::followCurrent()
{
    korvel::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    const int cur = ds && !ds->IsEmpty() ? ds->CurrentRowIndex() : -1;
    syncing_ = true;
    if (cur >= 0 && cur < model_->rowCount()) {
        const QModelIndex at = model_->index(cur, std::max(0, std::min(selectedIndex_, ColumnCount() - 1)));
        if (multiSelect_)
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        else
            setCurrentIndex(at);
    }
    syncing_ = false;
}

int TCustomDBGrid::SelectedRowsCount() const { return int(SelectedRows().size()); }

QList<int> TCustomDBGrid::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TCustomDBGrid::GotoSelectedRow(int index)
{
    const QList<int> rows = SelectedRows();
    korvel::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    if (!ds || index < 0 || index >= rows.size())
        return;
    syncing_ = true;
    try {
        ds->MoveBy(rows[index] - ds->CurrentRowIndex());
    } catch (...) {
        syncing_ = false;
        throw;
    }
    syncing_ = false;
}

TColumn* TCustomDBGrid::AddColumn(const QString& fieldName, const QString& title, int width)
{
    columns_.push_back(std::make_unique<TColumn>(this));
    TColumn* c = columns_.back().get();
    c->SetFieldName(fieldName);
    model_->setColumnCount(ColumnCount());
    c->SetTitleCaption(title);
    c->SetWidth(width);
    return c;
}

TColumn* TCustomDBGrid::Columns(int index) const
{
    return index >= 0 && index < ColumnCount() ? columns_[index].get() : nullptr;
}

void TCustomDBGrid::SetSelectedIndex(int index)
{
    if (index < 0 || index >= ColumnCount() || index == selectedIndex_)
        return;
    selectedIndex_ = index;
    const QModelIndex cur = currentIndex();
    if (cur.isValid())
        setCurrentIndex(model()->index(cur.row(), index));
    if (OnColEnter)
        OnColEnter(this);
}

void TCustomDBGrid::SetMultiSelect(bool on)
{
    multiSelect_ = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TCustomDBGrid::ColumnChanged(TColumn* column)
{
    const int i = column->Index();
    if (i < 0)
        return;
    model_->setHeaderData(i, Qt::Horizontal, column->TitleCaption());
    setColumnWidth(i, column->Width());
    setColumnHidden(i, !column->Visible());
}

} // namespace korvel::ui
