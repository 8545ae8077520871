#pragma once
// The table and banded views bound to a data source: columns name their field in FieldName, the
// rows are the dataset's records (those passing its filter), the focused record is the dataset's
// current record and the other way round, and the view refreshes when the data changes, its
// footer summaries included.
#include "platform/ui/cxgrid.h"

#include <memory>
#include <vector>

namespace korvel {
class TDataSet;
class TDataSource;
class TField;
} // namespace korvel

namespace korvel::ui {

class TcxGridDBDataController : public TcxGridDataController {
public:
    explicit TcxGridDBDataController(TcxGridTableView* view);
    ~TcxGridDBDataController() override;

    korvel::TDataSource* DataSource() const;
    void SetDataSource(korvel::TDataSource* source);
    korvel::TDataSet* DataSet() const;
    QString KeyFieldNames() const { return keyFieldNames_; }
    void SetKeyFieldNames(const QString& names) { keyFieldNames_ = names; }
    // A detail view's link to its master: its own key fields and the master's fields they match
    // (the master's KeyFieldNames when empty); names separated by ';'.
    QString DetailKeyFieldNames() const { return detailKeyFieldNames_; }
    void SetDetailKeyFieldNames(const QString& names) { detailKeyFieldNames_ = names; }
    QString MasterKeyFieldNames() const { return masterKeyFieldNames_; }
    void SetMasterKeyFieldNames(const QString& names) { masterKeyFieldNames_ = names; }

    int RecordCount() const override;
    Variant Values(int record, int item) const override;
    // Moves to the record, puts it into edit and sets the column's field.
    void SetValue(int record, int item, const Variant& value) override;
    QString DisplayText(int record, int item) const override;
    int FocusedRecordIndex() const override;
    // Moves the dataset to the record; a row that cannot be posted raises and keeps it.
    void SetFocusedRecordIndex(int index) override;
    // The field of a column (by its item index), or nullptr.
    korvel::TField* ItemField(int item) const;

    // Editable while the dataset can be changed and the field is a writable data field; the text
    // goes through the field's text (its OnSetText and conversions), as a data-aware edit's does.
    bool CanEditItem(int item) const override;
    QString EditText(int record, int item) const override;
    void SetEditText(int record, int item, const QString& text) override;
    void PostEditing() override;
    QString RecordKey(int record) const override;
    std::vector<int> DetailRecordsFor(const TcxGridDataController& master, int masterRecord) const override;
    // The view shows the rows the dataset read so far, unless its grouping, sorting or footer
    // needs them all; scrolling to the end reads a page more.
    bool CanFetchMore() const override;
    void FetchMore() override;

private:
    class Link;
    TcxGridTableView* view_;
    std::unique_ptr<Link> link_;
    bool editRecord(int record);
    bool needsEveryRecord() const;
    mutable int shown_ = 0;   // the records the view was last told of
    // Each column's field as its name last found it, in the field list of that revision.
    struct Achado {
        quint64 revisao = 0;
        QString nome;
        korvel::TField* campo = nullptr;
    };
    mutable std::vector<Achado> achados_;
    QString keyFieldNames_;
    QString detailKeyFieldNames_;
    QString masterKeyFieldNames_;
};

class TcxGridDBTableView : public TcxGridTableView {
    Q_OBJECT
public:
    TcxGridDBTableView(QObject* owner, const QString& name);
    TcxGridDBDataController* DataController() const;
};

class TcxGridDBBandedTableView : public TcxGridBandedTableView {
    Q_OBJECT
public:
    TcxGridDBBandedTableView(QObject* owner, const QString& name);
    TcxGridDBDataController* DataController() const;
};

} // namespace korvel::ui
