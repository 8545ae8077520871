#pragma once
// The data-aware pieces the base forms need: an edit bound to a field of a data source and the
// binding that makes a data grid show its dataset's rows and follow its current row.
#include "platform/data/db.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_seam.h"
#include "platform/ui/grids.h"

#include <QListWidget>
#include <memory>

namespace korvel::framework {

// The data source of a grid.
inline TDataSource* GridSource(const ui::TCustomDBGrid* g) { return g->DataSource(); }

// A single-line edit showing one field of the current row; the focus leaving it writes the
// typed text into the field (putting the dataset into edit when the text changed).
class TDBEdit : public ui::TCustomLineEdit, public ui::IDataAwareControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBEdit)
public:
    explicit TDBEdit(QWidget* parent);
    ~TDBEdit() override;
    TDataSource* DataSource() const override { return Source(); }
    TDataSource* Source() const;
    void SetDataSource(TDataSource* source);
    QString DataField() const override { return dataField_; }
    void SetDataField(const QString& name);
    TField* Field() const;
    void UpdateRecord() override;
    // Shows the field's current text again.
    void Reload();

private:
    class Link;
    std::unique_ptr<Link> link_;
    QString dataField_;
    QString shown_;
};

// Makes the grid show the rows of the data source's dataset: a grid without columns gets one per
// field when the dataset opens; clicking a row moves the dataset to it.
void BindGridToDataSource(ui::TCustomDBGrid* grid, TDataSource* source);

} // namespace korvel::framework

namespace korvel::framework {

// A list of texts, sorted when asked, with the selected entry.
class TListBox : public QListWidget, public ui::TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TListBox)
public:
    explicit TListBox(QWidget* parent);
    QStringList Items() const;
    void SetItems(const QStringList& items);
    void Add(const QString& item);
    void Delete(int index);
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index) { setCurrentRow(index); }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);

private:
    bool sorted_ = false;
};

} // namespace korvel::framework
