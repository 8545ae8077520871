#include "framework/bases/data_controls.h"

#include "platform/ui/dispatch.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace korvel::framework {

class TDBEdit::Link : public TDataLink {
public:
    explicit Link(TDBEdit* edit) : edit_(edit) {}
    void ActiveChanged() override { edit_->Reload(); }
    void DataSetChanged() override { edit_->Reload(); }
    void RecordChanged(TField*) override { edit_->Reload(); }
    void UpdateData() override { edit_->UpdateRecord(); }

private:
    TDBEdit* edit_;
};

TDBEdit::TDBEdit(QWidget* parent) : TCustomLineEdit(parent), link_(std::make_unique<Link>(this)) {}

TDBEdit::~TDBEdit() { link_->SetDataSource(nullptr); }

TDataSource* TDBEdit::Source() const { return link_->DataSource(); }

void TDBEdit::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    Reload();
}

void TDBEdit::SetDataField(const QString& name)
{
    dataField_ = name;
    Reload();
}

TField* TDBEdit::Field() const
{
    TDataSet* ds = link_->DataSet();
    return ds && ds->Active() && !dataField_.isEmpty() ? ds->FindField(dataField_) : nullptr;
}

void TDBEdit::Reload()
{
    TField* f = Field();
    shown_ = f ? f->Text() : QString();
    if (text() != shown_)
        SetText(shown_);
}

void TDBEdit::UpdateRecord()
{
    TField* f = Field();
    if (!f || text() == shown_)
        return;
    TDataSet* ds = f->DataSet();
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        link_->Edit();
    const QString typed = text();
    f->SetText(typed);
    shown_ = f->Text();
}

namespace {

class GridLink : public QObject, public TDataLink {
public:
    explicit GridLink(ui::TCustomDBGrid* grid) : QObject(grid), grid_(grid)
    {
        QObject::connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                         [this](const QModelIndex& current) {
                             TDataSet* ds = DataSet();
                             if (filling_ || !ds || !ds->Active() || !current.isValid())
                                 return;
                             const int distance = current.row() - ds->CurrentRowIndex();
                             if (distance != 0)
                                 ui::RunHandler(grid_, [&] { ds->MoveBy(distance); });
                         });
    }
    // The grid is already being torn down when its children go.
    ~GridLink() override
    {
        grid_ = nullptr;
        SetDataSource(nullptr);
    }
    void ActiveChanged() override { fill(); }
    void DataSetChanged() override { fill(); }
    void DataSetScrolled(int) override { fill(); }
    void RecordChanged(TField*) override { fill(); }

private:
    void fill()
    {
        if (!grid_)
            return;
        auto* model = qobject_cast<QStandardItemModel*>(grid_->model());
        TDataSet* ds = DataSet();
        if (!model)
            return;
        filling_ = true;
        if (!ds || !ds->Active()) {
            model->setRowCount(0);
            filling_ = false;
            return;
        }
        if (grid_->ColumnCount() == 0)
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField* f = ds->Fields(i);
                const int title = grid_->fontMetrics().horizontalAdvance(f->DisplayLabel()) + 16;
                grid_->AddColumn(f->FieldName(), f->DisplayLabel(), qBound(40, qMax(title, f->DisplayWidth() * 7), 220));
            }
        const int rows = ds->VisibleRowCount();
        model->setRowCount(rows);
        // The row header is the indicator column: no row numbers.
        model->setVerticalHeaderLabels(QStringList(rows, QString()));
        for (int c = 0; c < grid_->ColumnCount(); ++c) {
            TField* f = ds->FindField(grid_->Columns(c)->FieldName());
            for (int r = 0; r < rows; ++r) {
                QString text;
                if (f) {
                    const Variant v = r == ds->CurrentRowIndex() ? f->Value() : ds->RowValue(r, f);
                    text = r == ds->CurrentRowIndex() ? f->DisplayText() : v.AsString();
                }
                auto* item = new QStandardItem(text);
                item->setEditable(false);
                model->setItem(r, c, item);
            }
        }
        const int cur = ds->CurrentRowIndex();
        if (cur >= 0 && cur < rows)
            grid_->setCurrentIndex(model->index(cur, qMax(0, grid_->SelectedIndex())));
        filling_ = false;
    }

    ui::TCustomDBGrid* grid_;
    bool filling_ = false;
};

} // namespace

void BindGridToDataSource(ui::TCustomDBGrid* grid, TDataSource* source)
{
    // The grid binds itself to the data source and follows it.
    grid->SetDataSource(source);
}

} // namespace korvel::framework

namespace korvel::framework {

TListBox::TListBox(QWidget* parent) : QListWidget(parent), TControl(this)
{
    connect(this, &QListWidget::itemDoubleClicked, this, [this] {
        if (OnDblClick)
            ui::RunHandler(this, [this] { OnDblClick(this); });
    });
}

QStringList TListBox::Items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void TListBox::SetItems(const QStringList& items)
{
    clear();
    addItems(items);
    if (sorted_)
        sortItems();
}

void TListBox::Add(const QString& text)
{
    addItem(text);
    if (sorted_)
        sortItems();
}

void TListBox::Delete(int index) { delete takeItem(index); }

void TListBox::SetSorted(bool on)
{
    sorted_ = on;
    setSortingEnabled(on);
    if (on)
        sortItems();
}

} // namespace korvel::framework
