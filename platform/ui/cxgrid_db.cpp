/*
 * Connects a grid view to a dataset in both directions. A data link turns the dataset's events
 * into refreshes or focus moves of the view, and the controller answers the view's questions by
 * taking a record index as a dataset row and an item index as the field named by that column.
 * Edits run the other way: the dataset is moved to the record and put into edit before the field
 * is written, and PostEditing posts it. While the link is inactive DataSet() is null, so the view
 * has no records.
 */
#include "platform/ui/cxgrid_db.h"

#include "platform/data/db.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::ui {

// A scroll moves only the focus, so stepping through records doesn't reload the rows; the other
// events ask for a refresh, which the view gathers into one.
class TcxGridDBDataController::Link : public korvel::TDataLink {
public:
    explicit Link(TcxGridTableView* view) : view_(view) {}
    void ActiveChanged() override { view_->DataChanged(); }
    void DataSetChanged() override { view_->DataChanged(); }
    void DataSetScrolled(int) override { view_->FocusMoved(); }
    void RecordChanged(korvel::TField*) override { view_->DataChanged(); }
    void LayoutChanged() override { view_->DataChanged(); }

private:
    TcxGridTableView* view_;
};

TcxGridDBDataController::TcxGridDBDataController(TcxGridTableView* view)
    : view_(view), link_(std::make_unique<Link>(view))
{
}

// Detaches while the link object still exists, before the members are destroyed.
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
    // A field list's revision belongs to that list of that dataset alone, and its fields live
    // while it is current: the field a name found under it is the one the name finds.
    if (size_t(item) >= achados_.size())
        achados_.resize(size_t(item) + 1);
    // A fresh entry has an empty name and so never matches a column that names a field. A lookup
    // that finds nothing is remembered too, until the revision or the column's field name changes.
    Achado& a = achados_[size_t(item)];
    const QString nome = col->FieldName();
    if (a.revisao != ds->FieldsRevision() || a.nome != nome)
        a = {ds->FieldsRevision(), nome, ds->FindField(nome)};
    return a.campo;
}

// Footer summaries, grouping and sorting depend on the whole set of records, so a partly read
// dataset would give wrong totals or order. Hidden columns count as well when they carry a sort
// order.
bool TcxGridDBDataController::needsEveryRecord() const
{
    if (view_->ShowFooter() || !view_->GroupingColumns().isEmpty())
        return true;
    for (int i = 0; i < view_->ColumnCount(); ++i)
        if (view_->Columns(i)->SortOrder() != soNone)
            return true;
    return false;
}

int TcxGridDBDataController::RecordCount() const
{
    korvel::TDataSet* ds = DataSet();
    if (!ds)
        return shown_ = 0;
    // The count handed out is kept in shown_, which CanFetchMore and FetchMore compare with the
    // rows loaded since.
    return shown_ = ds->MoreRowsPending() && !needsEveryRecord() ? ds->LoadedRowCount() : ds->VisibleRowCount();
}

bool TcxGridDBDataController::CanFetchMore() const
{
    korvel::TDataSet* ds = DataSet();
    // True also when nothing is pending but the dataset has read ahead of the view, for example
    // 350 rows loaded while the view was told of 200.
    return ds && (ds->MoreRowsPending() || shown_ < ds->LoadedRowCount());
}

// A page of the grid's height and more: a few pages a scroll, the statement stepped in between.
constexpr int kFetchPage = 200;

void TcxGridDBDataController::FetchMore()
{
    korvel::TDataSet* ds = DataSet();
    if (!ds)
        return;
    if (ds->MoreRowsPending())
        ds->FetchRowsTo(ds->LoadedRowCount() + kFetchPage);   // the dataset tells its observers
    // If the dataset's own notice already made the view ask for RecordCount, shown_ has caught up
    // and no second refresh is requested.
    if (shown_ < ds->LoadedRowCount())
        view_->DataChanged();
}

Variant TcxGridDBDataController::Values(int record, int item) const
{
    korvel::TField* f = ItemField(item);
    // A field is found only through an active dataset, so DataSet() needs no check of its own
    // here.
    return f ? DataSet()->RowValue(record, f) : Variant();
}

// Makes the record current and editable, and returns false if either fails; callers write to the
// field only on true.
bool TcxGridDBDataController::editRecord(int record)
{
    SetFocusedRecordIndex(record);
    korvel::TDataSet* ds = DataSet();
    // The move may not have ended on the wanted record, and writing then would change a different
    // one.
    if (!ds || ds->CurrentRowIndex() != record)
        return false;
    if (ds->State() != korvel::dsEdit && ds->State() != korvel::dsInsert)
        link_->Edit();
    // The state is read again because the request to edit may leave the dataset browsing.
    return ds->State() == korvel::dsEdit || ds->State() == korvel::dsInsert;
}

void TcxGridDBDataController::SetValue(int record, int item, const Variant& value)
{
    korvel::TField* f = ItemField(item);
    if (f && editRecord(record))
        f->SetValue(value);
}

bool TcxGridDBDataController::CanEditItem(int item) const
{
    korvel::TField* f = ItemField(item);
    // With AutoEdit off, a cell opens for editing only once the dataset is already being edited.
    return f && !f->ReadOnly() && !f->Calculated() && !f->Lookup() && DataSet()->CanModify()
        && (!link_->DataSource() || link_->DataSource()->AutoEdit() || link_->Editing());
}

QString TcxGridDBDataController::EditText(int record, int item) const
{
    // The editor shows the field as an edit does (its edit format, not the display format).
    korvel::TField* f = ItemField(item);
    if (!f)
        return QString();
    // The field's own text speaks for the current record only; other records are read by row and
    // converted plainly.
    if (record == DataSet()->CurrentRowIndex())
        return f->Text();
    return VarToStr(DataSet()->RowValue(record, f));
}

void TcxGridDBDataController::SetEditText(int record, int item, const QString& text)
{
    korvel::TField* f = ItemField(item);
    if (f && editRecord(record))
        f->SetText(text);
}

void TcxGridDBDataController::PostEditing()
{
    korvel::TDataSet* ds = DataSet();
    // Does nothing when no edit is under way, so it can be called after an editor that changed
    // nothing.
    if (ds && (ds->State() == korvel::dsEdit || ds->State() == korvel::dsInsert))
        ds->Post();
}

namespace {

// Splits "ID; LINE;" into "ID" and "LINE". Empty parts are dropped before trimming, so a part made
// only of blanks stays as an empty name.
QStringList fieldList(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << n.trimmed();
    return out;
}

// Key values match as numbers when both are numbers, else as texts; Null matches nothing.
bool sameKey(const Variant& a, const Variant& b)
{
    // Two Nulls don't match either, so a detail record without a key falls under no master.
    if (a.IsNull() || b.IsNull())
        return false;
    if (a.IsNumeric() && b.IsNumeric())
        return a.AsFloat() == b.AsFloat();
    return VarToStr(a) == VarToStr(b);
}

} // namespace

QString TcxGridDBDataController::RecordKey(int record) const
{
    korvel::TDataSet* ds = DataSet();
    const QStringList names = fieldList(keyFieldNames_);
    // Without key fields the record number serves as key, so the expanded state then follows the
    // position, not the record.
    if (!ds || names.isEmpty())
        return TcxGridDataController::RecordKey(record);
    QStringList parts;
    for (const QString& n : names) {
        korvel::TField* f = ds->FindField(n);
        parts << (f ? VarToStr(ds->RowValue(record, f)) : QString());
    }
    // The separator keeps composite keys apart: "1" with "23" would otherwise equal "12" with "3".
    // An unknown field still adds an empty part, so the others keep their places.
    return parts.join(QChar(0x1f));
}

// Reads the master's key values once, then compares them with each visible detail row, so the cost
// grows with the detail dataset for every master asked about.
std::vector<int> TcxGridDBDataController::DetailRecordsFor(const TcxGridDataController& master, int masterRecord) const
{
    auto* m = dynamic_cast<const TcxGridDBDataController*>(&master);
    korvel::TDataSet* ds = DataSet();
    korvel::TDataSet* mds = m ? m->DataSet() : nullptr;
    const QStringList detailNames = fieldList(detailKeyFieldNames_);
    const QStringList masterNames = fieldList(masterKeyFieldNames_.isEmpty() ? m ? m->KeyFieldNames() : QString() : masterKeyFieldNames_);
    // Names pair up by position, so lists of different length give no details, as does a master
    // controller of another kind, for which mds is null.
    if (!ds || !mds || detailNames.isEmpty() || detailNames.size() != masterNames.size() || masterRecord < 0
        || masterRecord >= mds->VisibleRowCount())
        return {};
    std::vector<korvel::TField*> fields;
    std::vector<Variant> keys;
    for (int i = 0; i < detailNames.size(); ++i) {
        korvel::TField* df = ds->FindField(detailNames[i]);
        korvel::TField* mf = mds->FindField(masterNames[i]);
        if (!df || !mf)
            return {};
        fields.push_back(df);
        keys.push_back(mds->RowValue(masterRecord, mf));
    }
    std::vector<int> out;
    const int n = ds->VisibleRowCount();
    for (int r = 0; r < n; ++r) {
        bool match = true;
        for (size_t i = 0; i < fields.size() && match; ++i)
            match = sameKey(ds->RowValue(r, fields[i]), keys[i]);
        if (match)
            out.push_back(r);
    }
    return out;
}

QString TcxGridDBDataController::DisplayText(int record, int item) const
{
    korvel::TField* f = ItemField(item);
    if (!f)
        return QString();
    // A check-box cell reads as its box does.
    if (TcxGridColumn* col = view_->Columns(item); col && col->Kind() == ckCheckBox)
        return col->IsChecked(DataSet()->RowValue(record, f)) ? QStringLiteral("True") : QStringLiteral("False");
    return FieldDisplayText(DataSet(), record, f);
}

int TcxGridDBDataController::FocusedRecordIndex() const
{
    korvel::TDataSet* ds = DataSet();
    // An empty dataset reports -1, not its current row index.
    return ds && !ds->IsEmpty() ? ds->CurrentRowIndex() : -1;
}

void TcxGridDBDataController::SetFocusedRecordIndex(int index)
{
    korvel::TDataSet* ds = DataSet();
    // Asking for the record that is already current stops here, so a focus change that came from
    // the dataset doesn't move it again.
    if (!ds || index < 0 || index >= ds->VisibleRowCount() || index == ds->CurrentRowIndex())
        return;
    // MoveBy takes a distance: from row 3 to row 7 it is given 4.
    ds->MoveBy(index - ds->CurrentRowIndex());
}

TcxGridDBTableView::TcxGridDBTableView(QObject* owner, const QString& name) : TcxGridTableView(owner, name)
{
    // The base view owns the controller and deletes it.
    SetDataController(new TcxGridDBDataController(this));
}

TcxGridDBDataController* TcxGridDBTableView::DataController() const
{
    // The cast holds because the constructor installed this type; putting another kind of
    // controller in through SetDataController would break it. The method hides the base one and
    // isn't virtual, so a call through a base pointer returns the base type.
    return static_cast<TcxGridDBDataController*>(TcxGridTableView::DataController());
}

TcxGridDBBandedTableView::TcxGridDBBandedTableView(QObject* owner, const QString& name) : TcxGridBandedTableView(owner, name)
{
    SetDataController(new TcxGridDBDataController(this));
}

TcxGridDBDataController* TcxGridDBBandedTableView::DataController() const
{
    // Relies on the constructor's controller staying in place, as in the unbanded view.
    return static_cast<TcxGridDBDataController*>(TcxGridBandedTableView::DataController());
}

} // namespace korvel::ui
