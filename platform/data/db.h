#pragma once
// The dataset layer's core, as the module's screens and routines know it from their platform:
// fields, parameters, the dataset with its states, events, filters, bookmarks and cached updates,
// and the data source through which data-aware controls observe a dataset.
#include "platform/core/exceptions.h"
#include "platform/core/tstrings.h"
#include "platform/core/variant.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

class TDataSet;
class TDataSource;
class TField;

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// An error the database engine reported, with its native number (the ORA- code).
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(int nativeError, const QString& message) : EDatabaseError(message), nativeError_(nativeError) {}
    int NativeError() const { return nativeError_; }

private:
    int nativeError_;
};

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftBlob, ftMemo, ftLargeint, ftFixedChar, ftWideString,
    ftOraBlob, ftOraClob, ftFMTBcd
};
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;
enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = int;
enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord,
    deUpdateState, deCheckBrowseMode, deFocusControl
};

const char* FieldTypeName(TFieldType type);
// The stored form of a value in a field of the given type: text as QString (empty text is Null),
// whole numbers as integers, other numbers as doubles, dates as dates, blobs as bytes.
Variant NormalizeFieldValue(TFieldType type, const Variant& value);
// The same, changing the value where it is.
void NormalizeFieldValueInPlace(TFieldType type, Variant& value);
// Number formatting with the original's format strings ("###,###,##0.00", ",0.00", "0.00;-0.00").
QString FormatFloat(const QString& format, double value);

// ---------------------------------------------------------------------------------------------
// Parameters of a query, stored procedure or update statement.

class TParam {
public:
    TParam(const QString& name = QString(), TParamType type = ptInput) : name_(name), paramType_(type) {}

    QString Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type);
    TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType type) { paramType_ = type; }

    Variant Value() const { return value_; }
    // A value of a parameter without a data type gives it the value's type.
    void SetValue(const Variant& value);
    void SetValue(Variant&& value);
    bool IsNull() const { return value_.IsNull(); }
    bool Bound() const { return bound_; }
    void SetBound(bool bound) { bound_ = bound; }
    void Clear() { value_ = Variant(); }

    QString AsString() const { return value_.AsString(); }
    void SetAsString(const QString& v) { set(ftString, v.isEmpty() ? Variant() : Variant(v)); }
    qint64 AsInteger() const { return value_.AsInteger(); }
    void SetAsInteger(qint64 v) { set(ftInteger, Variant(v)); }
    void SetAsSmallInt(int v) { set(ftSmallint, Variant(v)); }
    double AsFloat() const { return value_.AsFloat(); }
    void SetAsFloat(double v) { set(ftFloat, Variant(v)); }
    double AsCurrency() const { return value_.AsFloat(); }
    void SetAsCurrency(double v) { set(ftCurrency, Variant::FromCurrency(v)); }
    TDateTime AsDateTime() const { return value_.AsDateTime(); }
    void SetAsDateTime(TDateTime v) { set(ftDateTime, Variant::FromDate(v)); }
    void SetAsDate(TDateTime v) { set(ftDate, Variant::FromDate(v)); }
    bool AsBoolean() const { return value_.AsBoolean(); }
    void SetAsBoolean(bool v) { set(ftBoolean, Variant(v)); }
    void SetAsMemo(const QString& v) { set(ftMemo, v.isEmpty() ? Variant() : Variant(v)); }
    void SetAsBlob(const QByteArray& v) { set(ftBlob, v.isEmpty() ? Variant() : Variant(v)); }
    void Assign(const TParam& other);

    // The value converted to the parameter's data type, as it is handed to the engine.
    Variant BindValue() const;

private:
    friend class TParams;
    void set(TFieldType type, const Variant& v) { dataType_ = type; value_ = v; bound_ = true; }
    QString name_;
    TFieldType dataType_ = ftUnknown;
    TParamType paramType_ = ptInput;
    Variant value_;
    bool bound_ = false;
};

// Field and parameter names are equal without regard to case; ASCII names are compared cheaply.
bool SameName(const QString& a, const QString& b);

class TParams {
public:
    TParams() = default;
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    int Count() const { return int(items_.size()); }
    TParam* operator[](int index) const { return Items(index); }
    TParam* Items(int index) const;
    // Names are compared without regard to case.
    TParam* FindParam(const QString& name) const;
    TParam* ParamByName(const QString& name) const;
    TParam* CreateParam(TFieldType type, const QString& name, TParamType paramType);
    void Clear()
    {
        items_.clear();
        ++revision_;
    }
    // Copies values and types from the other list's parameters of the same names.
    void AssignValues(const TParams& other);
    void Assign(const TParams& other);
    // Gives the list exactly these names, in this order, keeping the values of names it had.
    void Rebuild(const QStringList& names);
    // Changes whenever parameters are added, removed or renamed: what was resolved against the
    // list before holds while it stays the same.
    quint64 Revision() const { return revision_; }

private:
    std::vector<std::unique_ptr<TParam>> items_;
    quint64 revision_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Fields.

class TField : public QObject {
public:
    TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, TFieldKind kind = fkData, int size = 0);
    ~TField() override;

    TDataSet* DataSet() const { return dataSet_; }
    QString FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    TFieldKind FieldKind() const { return kind_; }
    bool Calculated() const { return kind_ == fkCalculated || kind_ == fkInternalCalc; }
    bool Lookup() const { return kind_ == fkLookup; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    int Index() const;
    bool IsBlob() const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const QString& v) { displayLabel_ = v; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : (size_ > 0 ? size_ : 10); }
    void SetDisplayWidth(int v) { displayWidth_ = v; }
    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& v);
    QString EditFormat() const { return editFormat_; }
    void SetEditFormat(const QString& v) { editFormat_ = v; }
    QString EditMask() const { return editMask_; }
    void SetEditMask(const QString& v) { editMask_ = v; }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

    // Lookup fields: the value of LookupResultField in the row of LookupDataSet whose
    // LookupKeyFields equal this dataset's KeyFields (names separated by ';').
    TDataSet* LookupDataSet() const;
    void SetLookupDataSet(TDataSet* ds);
    QString KeyFields() const { return keyFields_; }
    void SetKeyFields(const QString& v) { keyFields_ = v; }
    QString LookupKeyFields() const { return lookupKeyFields_; }
    void SetLookupKeyFields(const QString& v) { lookupKeyFields_ = v; }
    QString LookupResultField() const { return lookupResultField_; }
    void SetLookupResultField(const QString& v) { lookupResultField_ = v; }

    // Value of the active record (the current row, the row being edited, calculated or filtered).
    Variant Value() const;
    void SetValue(const Variant& value);
    Variant AsVariant() const { return Value(); }
    void SetAsVariant(const Variant& v) { SetValue(v); }
    // The value the row had when it was read, or after its cached updates were last committed.
    Variant OldValue() const;
    Variant NewValue() const { return Value(); }
    bool IsNull() const { return Value().IsNull(); }
    void Clear() { SetValue(Variant()); }
    // True while the row is edited or inserted and this field's value differs from the row's
    // value before the edit (a blob's Modified).
    bool Modified() const;

    QString AsString() const;
    void SetAsString(const QString& v);
    double AsFloat() const;
    void SetAsFloat(double v);
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double v);
    qint64 AsInteger() const;
    void SetAsInteger(qint64 v);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    QByteArray AsBytes() const { return Value().AsBytes(); }
    void SetAsBytes(const QByteArray& v) { SetValue(v.isEmpty() ? Variant() : Variant(v)); }

    // Text as a grid shows it (DisplayFormat applied) and as an edit shows it (EditFormat, else
    // the plain text).
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString& v);

    // Field events, with the field as the sender. OnValidate runs before the new value is kept
    // (reading the field inside it gives the new value; raising keeps the old one); OnChange after.
    std::function<void(TField*)> OnValidate;
    std::function<void(TField*)> OnChange;
    std::function<void(TField*, QString& text, bool displayText)> OnGetText;
    std::function<void(TField*, const QString& text)> OnSetText;

    void FocusControl();

private:
    friend class TDataSet;
    TDataSet* dataSet_;
    QString fieldName_;
    TFieldType dataType_;
    TFieldKind kind_;
    int size_;
    bool readOnly_ = false;
    bool required_ = false;
    bool visible_ = true;
    QString displayLabel_;
    int displayWidth_ = 0;
    QString displayFormat_, editFormat_, editMask_;
    int tag_ = 0;
    QPointer<QObject> lookupDataSet_; // cleared when that dataset goes away
    QString keyFields_, lookupKeyFields_, lookupResultField_;
    bool dynamic_ = true; // made from the result's columns; persistent fields survive a close
    int slot_ = -1;       // position of the value in a row
};

// The field classes by kind, so that code can tell a text field from a date field.
class TStringField : public TField { public: using TField::TField; };
class TNumericField : public TField { public: using TField::TField; };
class TIntegerField : public TNumericField { public: using TNumericField::TNumericField; };
class TSmallintField : public TIntegerField { public: using TIntegerField::TIntegerField; };
class TLargeintField : public TNumericField { public: using TNumericField::TNumericField; };
class TFloatField : public TNumericField { public: using TNumericField::TNumericField; };
class TCurrencyField : public TFloatField { public: using TFloatField::TFloatField; };
class TBCDField : public TNumericField { public: using TNumericField::TNumericField; };
class TBooleanField : public TField { public: using TField::TField; };
class TDateTimeField : public TField { public: using TField::TField; };
class TDateField : public TDateTimeField { public: using TDateTimeField::TDateTimeField; };
class TTimeField : public TDateTimeField { public: using TDateTimeField::TDateTimeField; };
class TBlobField : public TField { public: using TField::TField; };
class TMemoField : public TBlobField { public: using TBlobField::TBlobField; };

// ---------------------------------------------------------------------------------------------
// Observers: the seam through which data-aware controls and grids follow a dataset.

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const;
    bool Editing() const;
    // Puts the dataset into edit through the data source (when it allows editing).
    bool Edit();

    // Called by the data source; override what the control needs.
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}          // reopened, posted, cancelled, rows changed
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {} // a field of the current row, or nullptr: the row
    virtual void EditingChanged() {}
    virtual void UpdateData() {}              // before a post: write typed text into the field
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void FocusControl(TField* field) {}

private:
    friend class TDataSource;
    TDataSource* dataSource_ = nullptr;
};

class TDataSource : public QObject {
public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    TDataSetState State() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool v) { autoEdit_ = v; }
    void Edit();

    std::function<void(TDataSource*)> OnStateChange;
    std::function<void(TDataSource*, TField*)> OnDataChange;
    std::function<void(TDataSource*)> OnUpdateData;

    const std::vector<TDataLink*>& DataLinks() const { return links_; }

private:
    friend class TDataSet;
    friend class TDataLink;
    void dataEvent(TDataEvent event, TField* field, int info);
    void addLink(TDataLink* link);
    void removeLink(TDataLink* link);
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    TDataSetState lastState_ = dsInactive;
    std::vector<TDataLink*> links_;
};

// ---------------------------------------------------------------------------------------------
// The dataset.

struct TBookmarkData;
using TBookmark = std::shared_ptr<const TBookmarkData>;

namespace detail {
struct Row;
struct Applying;
class FilterExpression;
}

class TDataSet : public QObject {
public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }

    // Open and close.
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }
    // Reads the rows again, staying on the same row when it is still there.
    virtual void Refresh();

    // Navigation over the rows that pass the filter.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecordCount() const;
    // 1-based position of the current row; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    // Posts a row that was changed, cancels one that was not, as before every move.
    void CheckBrowseMode();
    bool CanModify() const;
    void ClearFields();
    // Recomputes the calculated and lookup fields of the current row.
    void CalcFieldsNow();

    // Fields.
    int FieldCount() const { return int(fields_.size()); }
    TField* Fields(int index) const;
    TField* FindField(const QString& name) const;
    TField* FieldByName(const QString& name) const;
    QStringList FieldNames() const;
    // Unique to this field list of this dataset, among every dataset of the program: it changes
    // whenever fields are added, removed or made again, so that what was looked up by field
    // name holds while it stays the same.
    quint64 FieldsRevision() const { return fieldsRevision_; }
    Variant FieldValues(const QString& fieldName) const { return FieldByName(fieldName)->Value(); }
    // Persistent fields: calculated and lookup fields, or for a memory table the field definitions.
    // They stay across Close and Open; the result's own columns are added around them.
    TField* AddField(const QString& name, TFieldType type, TFieldKind kind = fkData, int size = 0);
    TField* AddCalcField(const QString& name, TFieldType type, int size = 0) { return AddField(name, type, fkCalculated, size); }
    TField* AddLookupField(const QString& name, TFieldType type, TDataSet* lookupDataSet, const QString& keyFields,
                           const QString& lookupKeyFields, const QString& lookupResultField, int size = 0);
    void RemoveField(TField* field);

    // Filters: the expression text (field = value, <>, <, >, <=, >=, AND, OR, NOT, parentheses,
    // IS NULL, 'text*' for a prefix), and the record filter event, both only while Filtered.
    QString Filter() const { return filterText_; }
    void SetFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions options);
    std::function<void(TDataSet*, bool& accept)> OnFilterRecord;
    void SetOnFilterRecord(std::function<void(TDataSet*, bool&)> handler);

    // Searching: key fields separated by ';', one value per field.
    bool Locate(const QString& keyFields, const Variant& keyValue, TLocateOptions options = 0);
    bool Locate(const QString& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options = 0);
    // The result fields (one name, or several separated by ';' giving the first one's value) of
    // the first row matching the keys, without moving; Null when none.
    Variant Lookup(const QString& keyFields, const std::vector<Variant>& keyValues, const QString& resultFields);

    // Bookmarks: a bookmark names the row it was taken on; it stays valid while that row (or,
    // after reopening, a row with the same values) is in the dataset.
    TBookmark GetBookmark() const;
    TBookmark Bookmark() const { return GetBookmark(); }
    bool BookmarkValid(const TBookmark& bookmark) const;
    void GotoBookmark(const TBookmark& bookmark);
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
    void FreeBookmark(TBookmark&) {}

    // Observers are not told of changes while controls are disabled; the count nests.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Cached updates: posted changes stay in the dataset until ApplyUpdates writes them (the
    // update statements run; nothing is committed) and CommitUpdates forgets them.
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool on);
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;
    void RevertRecord();

    bool AutoCalcFields() const { return autoCalcFields_; }
    void SetAutoCalcFields(bool v) { autoCalcFields_ = v; }

    // Events, in the order the platform fires them.
    std::function<void(TDataSet*)> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    std::function<void(TDataSet*)> BeforeInsert, AfterInsert, OnNewRecord;
    std::function<void(TDataSet*)> BeforeEdit, AfterEdit, BeforePost, AfterPost;
    std::function<void(TDataSet*)> BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    std::function<void(TDataSet*)> BeforeScroll, AfterScroll, OnCalcFields;
    std::function<void(TDataSet*)> BeforeRefresh, AfterRefresh;

    // For grids: the rows that pass the filter, read without moving the current row.
    int VisibleRowCount() const;
    Variant RowValue(int row, const TField* field) const;
    int CurrentRowIndex() const { return cur_; }

    // A dataset that reads its rows as they are needed (a query opened with FetchRows) holds the
    // first ones after Open; whatever needs every row (RecordCount, Last, Locate, Lookup, filters,
    // orders, edits, VisibleRowCount) reads the rest first. A grid shows the rows read so far and
    // asks for more as it scrolls.
    bool MoreRowsPending() const { return morePending_; }
    int LoadedRowCount() const { return int(view_.size()); }
    // Reads rows until `count` of them pass the filter or none are left; the observers are told.
    void FetchRowsTo(int count);

    // Data sources observing this dataset.
    const std::vector<TDataSource*>& DataSources() const { return dataSources_; }

protected:
    // A subclass fills the rows: it defines the result's columns, then appends rows of values in
    // column order.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Writes one posted change where the data lives (the update object, the database); a memory
    // dataset writes nothing. While it runs, the fields read the row being written, and
    // OldValueOf / NewValueOf give its stored and its new values.
    virtual void InternalApply(TUpdateKind kind) {}
    // True when posted rows must be written at once (no cached updates).
    virtual bool WritesOnPost() const { return !cachedUpdates_; }
    virtual bool CanModifyRows() const { return true; }
    // A dataset that reads on demand appends up to maxRows more rows (AppendRow) and says whether
    // any are left; it calls SetMoreRowsPending(true) in InternalOpen when it stopped early.
    virtual bool InternalFetch(int maxRows) { return false; }
    void SetMoreRowsPending(bool more) { morePending_ = more; }

    struct ColumnDef {
        QString name;
        TFieldType type;
        int size;
    };
    void SetColumns(const std::vector<ColumnDef>& columns);
    void AppendRow(std::vector<Variant> values);
    // Creates a field object of the class that matches the type.
    // Rows shown in the order of these fields (names separated by ';'); empty keeps the order read.
    QString IndexFieldNamesImpl() const { return indexFieldNames_; }
    void SetIndexFieldNamesImpl(const QString& names);
    static std::unique_ptr<TField> CreateField(TDataSet* ds, const QString& name, TFieldType type, TFieldKind kind, int size);
    // Persistent data fields (a memory table's definitions) as columns.
    std::vector<ColumnDef> PersistentColumns() const;
    void CheckInactive() const;
    void CheckActive() const;
    void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0);

public:
    // While a change is being written: the stored and the new value of a field of that row; the
    // update objects bind their :OLD_ and plain parameters from these.
    Variant OldValueOf(const TField* field) const;
    Variant NewValueOf(const TField* field) const;

private:
    friend class TField;
    friend class TDataSource;

    const std::vector<Variant>* activeBuffer() const;
    std::vector<Variant>* writableBuffer();
    Variant fieldValue(const TField* f) const;
    bool fieldModified(const TField* f) const;
    void setFieldValue(TField* f, const Variant& v);

    void openInternal();
    void closeInternal();
    void rebuildView(const detail::Row* keep);
    bool passesFilter(detail::Row& row);
    void calcRow(std::vector<Variant>& values);
    void calcAll();
    void beginInsertAppend();
    void endInsertAppend(bool append);
    void doScrollTo(int index, bool atEnd);
    int findBookmark(const TBookmark& bm) const;
    void applyRow(detail::Row& row, TUpdateKind kind);
    void apply(const detail::Applying& change, TUpdateKind kind);
    bool rowMatches(const detail::Row& row, const std::vector<TField*>& fields, const std::vector<Variant>& values, TLocateOptions options) const;
    std::vector<TField*> fieldList(const QString& names) const;
    void fire(const std::function<void(TDataSet*)>& ev) { if (ev) ev(this); }
    void setState(TDataSetState s);
    detail::Row* currentRow() const;
    int rowSlotCount() const { return int(fields_.size()); }

    TDataSetState state_ = dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    // Field lookup by name: the name as written and its case-folded form, each to the first
    // field of that name regardless of case; rebuilt after the field list changes.
    void fieldsChanged()
    {
        fieldIndexValid_ = false;
        computedKnown_ = false;
        fieldsRevision_ = nextFieldsRevision();
    }
    static quint64 nextFieldsRevision();
    quint64 fieldsRevision_ = nextFieldsRevision();
    mutable QHash<QString, TField*> fieldIndex_, foldedFieldIndex_;
    mutable bool fieldIndexValid_ = false;
    // Whether any field is calculated or a lookup, known since the field list last changed:
    // every row read and every value set asks it.
    bool computedKnown_ = false;
    bool hasComputed_ = false;
    std::vector<std::shared_ptr<detail::Row>> rows_;   // every row, deleted ones still cached
    std::vector<detail::Row*> view_;                   // rows that pass the filter, in order
    int cur_ = -1;
    bool eof_ = true, bof_ = true;
    bool modified_ = false;
    std::vector<Variant> editBuffer_;
    std::shared_ptr<detail::Row> insertRow_;           // the row being inserted, in view_ until posted
    const std::vector<Variant>* calcBuffer_ = nullptr; // row being calculated or filtered
    const detail::Applying* applying_ = nullptr;       // change being written by InternalApply
    quint64 nextRowId_ = 1;
    bool cachedUpdates_ = false;
    bool autoCalcFields_ = true;
    QString filterText_;
    std::unique_ptr<detail::FilterExpression> filterExpr_;
    bool filtered_ = false;
    TFilterOptions filterOptions_ = 0;
    int disableCount_ = 0;
    bool pendingChange_ = false;
    TDataSetState stateAtDisable_ = dsInactive;
    std::vector<TDataSource*> dataSources_;
    bool inCalc_ = false;
    QString indexFieldNames_;
    bool morePending_ = false;
    bool opening_ = false;                             // the first rows are being put in the view
    // Reads rows until `count` pass the filter (all when negative); true when any was added.
    bool fetchRows(int count);
    // For the readers that need every row; const ones read through it too, telling nobody.
    void fetchAll() const { if (morePending_) const_cast<TDataSet*>(this)->fetchQuietly(-1); }
    // Rows read inside a reader (a count, a grid's paint): the observers hear of them once the
    // event loop runs again, not from inside the reader.
    void fetchQuietly(int count);
    bool toldLater_ = false;
};

} // namespace korvel
