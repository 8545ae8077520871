/*
 * Shows the current record of a dataset as a two-column table, captions on the left and display
 * texts on the right. A data link turns each dataset notification it overrides into Reload, which
 * builds the cells anew from the declared rows. Changing the source or adding a row ends in Reload
 * too, so the cells are only a copy of the record and nothing is written back from them.
 */
#include "platform/ui/cxvgrid.h"

#include "platform/data/db.h"

#include <QHeaderView>

namespace korvel::ui {

class TcxDBVerticalGrid::Link : public korvel::TDataLink {
public:
    explicit Link(TcxDBVerticalGrid* grid) : grid_(grid) {}
    void ActiveChanged() override { grid_->Reload(); }
    void DataSetChanged() override { grid_->Reload(); }
    void DataSetScrolled(int) override { grid_->Reload(); }
    void RecordChanged(korvel::TField*) override { grid_->Reload(); }
    void LayoutChanged() override { grid_->Reload(); }

private:
    TcxDBVerticalGrid* grid_;
};

TcxDBVerticalGrid::TcxDBVerticalGrid(QWidget* parent) : QTableWidget(parent), TControl(this), link_(std::make_unique<Link>(this))
{
    setColumnCount(2);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
}

// The link points back at the grid, so it is detached while the rows and the table still exist; a
// notification raised by the detaching still finds them whole.
TcxDBVerticalGrid::~TcxDBVerticalGrid() { link_->SetDataSource(nullptr); }

korvel::TDataSource* TcxDBVerticalGrid::DataSource() const { return link_->DataSource(); }

void TcxDBVerticalGrid::SetDataSource(korvel::TDataSource* source)
{
    link_->SetDataSource(source);
    Reload();
}

void TcxDBVerticalGrid::AddRow(const QString& caption, const QString& fieldName)
{
    rows_.push_back({caption, fieldName});
    Reload();
}

QString TcxDBVerticalGrid::RowCaption(int row) const { return row >= 0 && row < RowCount() ? rows_[size_t(row)].caption : QString(); }
QString TcxDBVerticalGrid::RowFieldName(int row) const { return row >= 0 && row < RowCount() ? rows_[size_t(row)].field : QString(); }

QString TcxDBVerticalGrid::RowText(int row) const
{
    const QTableWidgetItem* it = item(row, 1);
    return it ? it->text() : QString();
}

void TcxDBVerticalGrid::SetCaptionWidth(int width)
{
    captionWidth_ = width;
    setColumnWidth(0, width);
}

void TcxDBVerticalGrid::Reload()
{
    korvel::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    const bool comLinha = ds && !ds->IsEmpty();
    setRowCount(RowCount());
    for (int r = 0; r < RowCount(); ++r) {
        auto* legenda = new QTableWidgetItem(rows_[size_t(r)].caption);
        legenda->setBackground(palette().button());
        // The table owns the item and deletes the one it replaces, so repeated reloads pile
        // nothing up.
        setItem(r, 0, legenda);
        korvel::TField* f = comLinha ? ds->FindField(rows_[size_t(r)].field) : nullptr;
        auto* valor = new QTableWidgetItem(f && !f->IsNull() ? f->DisplayText() : QString());
        // The class of the field decides, so a Null number keeps its right alignment.
        if (f && dynamic_cast<korvel::TNumericField*>(f))
            valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(r, 1, valor);
    }
    setColumnWidth(0, captionWidth_);
}

void TcxDBVerticalGrid::resizeEvent(QResizeEvent* e)
{
    QTableWidget::resizeEvent(e);
    setColumnWidth(0, captionWidth_);
    // With a caption width of 140, a viewport of 300 leaves 160 for the values; one of 150 would
    // leave 10 and gets 40.
    setColumnWidth(1, qMax(40, viewport()->width() - captionWidth_));
}

} // namespace korvel::ui
