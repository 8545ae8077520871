#include "platform/ui/cxgrid_db.h"

#include "platform/data/db.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::ui {

class TcxGridDBDataController::Link : public korvel::TDataLink {
public:
    explicit Link(TcxGridTableView* view) : view_(view) {}
    void ActiveChanged() override { view_->Changed(); }
    void DataSetChanged() override { view_->Changed(); }
    void DataSetScrolled(int) override { view_->FocusMoved(); }
    void RecordChanged(korvel::TField*) override { view_->Changed(); }
    void LayoutChanged() override { view_->Changed(); }

private:
    TcxGridTableView* view_;
};

TcxGridDBDataController::TcxGridDBDataController(TcxGridTableView* view)
    : view_(view), link_(std::make_unique<Link>(view))
{
}

TcxGridDBDataController::~TcxGridDBDataController() { link_->SetDataSource(nullptr); }

korvel::TDataSource* TcxGridDBDataController::DataSource() const { return link_->DataSource(); }

void TcxGridDBDataController::SetDataSource(korvel::TDataSource* source)
{
    link_->SetDataSource(source);
    view_->Changed();
}

korvel::TDataSet* TcxGridDBDataController::DataSet() const
{
    return link_->Active() ? link_->DataSet() : nullptr;
}

korvel::TField* TcxGridDBDataController::ItemField(int item) const
{
    korvel::TDataSet* ds = DataSet();
    TcxGridColumn* col = view_->Columns(item);
    if (!ds || !col || col->FieldName().isEmpty())
        return nullptr;
    return ds->FindField(col->FieldName());
}

int TcxGridDBDataController::RecordCount() const
{
    korvel::TDataSet* ds = DataSet();
    return ds ? ds->VisibleRowCount() : 0;
}

Variant TcxGridDBDataController::Values(int record, int item) const
{
    korvel::TField* f = ItemField(item);
    return f ? DataSet()->RowValue(record, f) : Variant();
}

void TcxGridDBDataController::SetValue(int record, int item, const Variant& value)
{
    korvel::TField* f = ItemField(item);
    if (!f)
        return;
    SetFocusedRecordIndex(record);
    korvel::TDataSet* ds = DataSet();
    if (ds->CurrentRowIndex() != record)
        return;
    if (ds->State() != korvel::dsEdit && ds->State() != korvel::dsInsert)
        link_->Edit();
    f->SetValue(value);
}

QString TcxGridDBDataController::DisplayText(int record, int item) const
{
    korvel::TField* f = ItemField(item);
    return f ? FieldDisplayText(DataSet(), record, f) : QString();
}

int TcxGridDBDataController::FocusedRecordIndex() const
{
    korvel::TDataSet* ds = DataSet();
    return ds && !ds->IsEmpty() ? ds->CurrentRowIndex() : -1;
}

void TcxGridDBDataController::SetFocusedRecordIndex(int index)
{
    korvel::TDataSet* ds = DataSet();
    if (!ds || index < 0 || index >= ds->VisibleRowCount() || index == ds->CurrentRowIndex())
        return;
    ds->MoveBy(index - ds->CurrentRowIndex());
}

TcxGridDBTableView::TcxGridDBTableView(QObject* owner, const QString& name) : TcxGridTableView(owner, name)
{
    SetDataController(new TcxGridDBDataController(this));
}

TcxGridDBDataController* TcxGridDBTableView::DataController() const
{
    return static_cast<TcxGridDBDataController*>(TcxGridTableView::DataController());
}

TcxGridDBBandedTableView::TcxGridDBBandedTableView(QObject* owner, const QString& name) : TcxGridBandedTableView(owner, name)
{
    SetDataController(new TcxGridDBDataController(this));
}

TcxGridDBDataController* TcxGridDBBandedTableView::DataController() const
{
    return static_cast<TcxGridDBDataController*>(TcxGridBandedTableView::DataController());
}

} // namespace korvel::ui
