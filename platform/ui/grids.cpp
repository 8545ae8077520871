#include "platform/ui/grids.h"

#include "platform/ui/dispatch.h"

#include <QHeaderView>
#include <QStandardItemModel>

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

TCustomDBGrid::TCustomDBGrid(QWidget* parent) : QTableView(parent), TControl(this), model_(new QStandardItemModel(this))
{
    setModel(model_);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick && section < ColumnCount())
            RunHandler(this, [&] { OnTitleClick(Columns(section)); });
    });
}

TCustomDBGrid::~TCustomDBGrid() = default;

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
