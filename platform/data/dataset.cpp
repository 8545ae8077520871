// The dataset: rows in memory, the current row, edit states with their events in the platform's
// order, calculated and lookup fields, filters, searching, bookmarks and the cache of posted
// changes.
#include <atomic>
#include "platform/data/db.h"
#include "platform/data/filter.h"
#include "platform/data/snapshot.h"

#include <algorithm>

namespace korvel {

namespace detail {
struct Row {
    std::vector<Variant> cur;
    // The values before the row's pending change; empty while it has none (the row's values are
    // then its old ones), so that a listed row is held once.
    std::vector<Variant> old;
    const std::vector<Variant>& oldValues() const { return old.empty() ? cur : old; }
    TUpdateStatus status = usUnmodified;
    quint64 id = 0;
};

// A change being written: the row's new values and those it had, wherever they are held (a
// posted edit is written from the edit itself, so that a failed write leaves both as they were).
struct Applying {
    const std::vector<Variant>* cur;
    const std::vector<Variant>* old;
    TUpdateStatus status;
};
} // namespace detail

struct TBookmarkData {
    const TDataSet* owner = nullptr;
    quint64 rowId = 0;
    int position = -1;
    std::vector<Variant> values; // data fields, to find the row again after a reopen
};

using detail::Row;

namespace {
// The form of a name that names equal without regard to case share: case-folded, then with
// ASCII letters in upper case, as field names mostly are already (they are then kept as they are).
QString nameKey(const QString& name)
{
    bool ascii = true, lower = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        ascii = ascii && u < 128;
        lower = lower || (u >= u'a' && u <= u'z');
    }
    QString key = ascii ? name : name.toCaseFolded();
    if (!ascii || lower) {
        for (QChar& c : key)
            if (c.unicode() >= u'a' && c.unicode() <= u'z')
                c = QChar(char16_t(c.unicode() - 0x20));
    }
    return key;
}

QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}
} // namespace

TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

TDataSet::~TDataSet()
{
    for (TDataSource* ds : dataSources_)
        ds->dataSet_ = nullptr;
}

void TDataSet::CheckInactive() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(Name()));
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name()));
}

// ---------------------------------------------------------------------------------------------
// Fields and buffers.

std::unique_ptr<TField> TDataSet::CreateField(TDataSet* ds, const QString& name, TFieldType type, TFieldKind kind, int size)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString:
        return std::make_unique<TStringField>(ds, name, type, kind, size);
    case ftSmallint: case ftWord:
        return std::make_unique<TSmallintField>(ds, name, type, kind, size);
    case ftInteger:
        return std::make_unique<TIntegerField>(ds, name, type, kind, size);
    case ftLargeint:
        return std::make_unique<TLargeintField>(ds, name, type, kind, size);
    case ftFloat:
        return std::make_unique<TFloatField>(ds, name, type, kind, size);
    case ftCurrency:
        return std::make_unique<TCurrencyField>(ds, name, type, kind, size);
    case ftBCD: case ftFMTBcd:
        return std::make_unique<TBCDField>(ds, name, type, kind, size);
    case ftBoolean:
        return std::make_unique<TBooleanField>(ds, name, type, kind, size);
    case ftDate:
        return std::make_unique<TDateField>(ds, name, type, kind, size);
    case ftTime:
        return std::make_unique<TTimeField>(ds, name, type, kind, size);
    case ftDateTime:
        return std::make_unique<TDateTimeField>(ds, name, type, kind, size);
    case ftMemo: case ftOraClob:
        return std::make_unique<TMemoField>(ds, name, type, kind, size);
    case ftBlob: case ftOraBlob: case ftBytes:
        return std::make_unique<TBlobField>(ds, name, type, kind, size);
    case ftUnknown:
        break;
    }
    return std::make_unique<TField>(ds, name, type, kind, size);
}

TField* TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return fields_[index].get();
}

quint64 TDataSet::nextFieldsRevision()
{
    static std::atomic<quint64> ultima{0};
    return ++ultima;
}

TField* TDataSet::FindField(const QString& name) const
{
    // The first field whose name is equal without regard to case. A form looks the fields of a
    // wide row up by name many times a row, so a long field list is indexed once per list.
    if (fields_.size() <= 32) {
        // Equal without regard to case means equal length: the length is compared first, the cheap way.
        for (const auto& f : fields_)
            if (SameName(f->fieldName_, name))
                return f.get();
        return nullptr;
    }
    if (!fieldIndexValid_) {
        fieldIndex_.clear();
        foldedFieldIndex_.clear();
        fieldIndex_.reserve(qsizetype(fields_.size()));
        foldedFieldIndex_.reserve(qsizetype(fields_.size()));
        // In list order, so that each name is taken by the first field of that name.
        for (const auto& f : fields_) {
            const QString key = nameKey(f->fieldName_);
            auto it = foldedFieldIndex_.find(key);
            if (it == foldedFieldIndex_.end())
                it = foldedFieldIndex_.insert(key, f.get());
            if (!fieldIndex_.contains(f->fieldName_))
                fieldIndex_.insert(f->fieldName_, it.value());
        }
        fieldIndexValid_ = true;
    }
    if (const auto it = fieldIndex_.constFind(name); it != fieldIndex_.cend())
        return it.value();
    return foldedFieldIndex_.value(nameKey(name));
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name(), name));
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList out;
    for (const auto& f : fields_)
        out.append(f->FieldName());
    return out;
}

TField* TDataSet::AddField(const QString& name, TFieldType type, TFieldKind kind, int size)
{
    CheckInactive();
    // The fields' name index is rebuilt after every change of the list: building a table field by
    // field looks the name up in the list itself, as a short list always is.
    TField* old = nullptr;
    for (const auto& f : fields_)
        if (SameName(f->fieldName_, name)) {
            old = f.get();
            break;
        }
    if (old && !old->dynamic_)
        throw EDatabaseError(QStringLiteral("%1: Duplicate field name '%2'").arg(Name(), name));
    if (old)
        RemoveField(old);
    auto f = CreateField(this, name, type, kind, size);
    f->dynamic_ = false;
    f->slot_ = int(fields_.size());
    fields_.push_back(std::move(f));
    fieldsChanged();
    return fields_.back().get();
}

TField* TDataSet::AddLookupField(const QString& name, TFieldType type, TDataSet* lookupDataSet, const QString& keyFields,
                                 const QString& lookupKeyFields, const QString& lookupResultField, int size)
{
    TField* f = AddField(name, type, fkLookup, size);
    f->SetLookupDataSet(lookupDataSet);
    f->SetKeyFields(keyFields);
    f->SetLookupKeyFields(lookupKeyFields);
    f->SetLookupResultField(lookupResultField);
    return f;
}

void TDataSet::RemoveField(TField* field)
{
    CheckInactive();
    for (auto it = fields_.begin(); it != fields_.end(); ++it)
        if (it->get() == field) {
            fields_.erase(it);
            break;
        }
    fieldsChanged();
    for (int i = 0; i < int(fields_.size()); ++i)
        fields_[i]->slot_ = i;
}

std::vector<TDataSet::ColumnDef> TDataSet::PersistentColumns() const
{
    std::vector<ColumnDef> out;
    for (const auto& f : fields_)
        if (!f->dynamic_ && f->FieldKind() == fkData)
            out.push_back({f->FieldName(), f->DataType(), f->Size()});
    return out;
}

void TDataSet::SetColumns(const std::vector<ColumnDef>& columns)
{
    std::vector<std::unique_ptr<TField>> next;
    std::vector<const TField*> before;
    before.reserve(fields_.size());
    for (const auto& f : fields_)
        before.push_back(f.get());
    std::vector<std::unique_ptr<TField>> pool = std::move(fields_);
    fields_.clear();
    // A reopening meets its columns where it left them: the field at the same place is tried first.
    auto take = [&](size_t at, const QString& name, auto pred) -> std::unique_ptr<TField> {
        if (at < pool.size() && pool[at] && SameName(pool[at]->FieldName(), name) && pred(*pool[at]))
            return std::move(pool[at]);
        for (auto& f : pool)
            if (f && SameName(f->FieldName(), name) && pred(*f))
                return std::move(f);
        return nullptr;
    };
    // Most queries have no persistent fields: their columns need not be looked for among them.
    const bool persistentes = std::any_of(pool.begin(), pool.end(), [](const auto& f) { return !f->dynamic_ && f->FieldKind() == fkData; });
    for (size_t at = 0; at < columns.size(); ++at) {
        const ColumnDef& c = columns[at];
        // A persistent data field of the name takes the column; a dynamic field of the same name
        // and type from the last opening is kept, so pointers to it stay good.
        std::unique_ptr<TField> f;
        if (persistentes)
            f = take(at, c.name, [](const TField& f) { return !f.dynamic_ && f.FieldKind() == fkData; });
        if (!f)
            f = take(at, c.name, [&](const TField& f) { return f.dynamic_ && f.DataType() == c.type; });
        if (!f) {
            f = CreateField(this, c.name, c.type, fkData, c.size);
        } else if (f->dynamic_) {
            f->size_ = c.size;
        }
        next.push_back(std::move(f));
    }
    for (auto& f : pool)
        if (f && !f->dynamic_ && f->FieldKind() == fkData)
            next.push_back(std::move(f));
    for (auto& f : pool)
        if (f && !f->dynamic_)
            next.push_back(std::move(f));
    fields_ = std::move(next);
    // A reopening that met every field where it left it has the same field list: what was
    // looked up by name in it still holds.
    bool same = before.size() == fields_.size();
    for (size_t i = 0; same && i < fields_.size(); ++i)
        same = before[i] == fields_[i].get();
    if (same)
        return;
    fieldsChanged();
    for (int i = 0; i < int(fields_.size()); ++i)
        fields_[i]->slot_ = i;
}

void TDataSet::AppendRow(std::vector<Variant> values)
{
    // The values are stored where they came: only those not yet of their field's kind change.
    values.resize(fields_.size());
    for (size_t i = 0; i < values.size(); ++i)
        if (!values[i].IsNull())
            NormalizeFieldValueInPlace(fields_[i]->DataType(), values[i]);
    auto row = std::make_shared<Row>();
    row->cur = std::move(values);
    row->id = nextRowId_++;
    rows_.push_back(std::move(row));
}

Row* TDataSet::currentRow() const
{
    return cur_ >= 0 && cur_ < int(view_.size()) ? view_[cur_] : nullptr;
}

const std::vector<Variant>* TDataSet::activeBuffer() const
{
    if (applying_)
        return applying_->cur;
    if (calcBuffer_)
        return calcBuffer_;
    if (state_ == dsEdit || state_ == dsInsert)
        return &editBuffer_;
    if (Row* r = currentRow())
        return &r->cur;
    return nullptr;
}

std::vector<Variant>* TDataSet::writableBuffer()
{
    return const_cast<std::vector<Variant>*>(activeBuffer());
}

Variant TDataSet::fieldValue(const TField* f) const
{
    const std::vector<Variant>* buf = activeBuffer();
    if (!buf || f->slot_ < 0 || f->slot_ >= int(buf->size()))
        return Variant();
    return (*buf)[f->slot_];
}

bool TDataSet::fieldModified(const TField* f) const
{
    if ((state_ != dsEdit && state_ != dsInsert) || f->slot_ < 0 || f->slot_ >= int(editBuffer_.size()))
        return false;
    const Row* r = state_ == dsInsert ? insertRow_.get() : currentRow();
    if (!r || f->slot_ >= int(r->cur.size()))
        return false;
    return editBuffer_[f->slot_] != r->cur[f->slot_];
}

Variant TDataSet::OldValueOf(const TField* f) const
{
    if (applying_) {
        if (applying_->status == usInserted || f->slot_ < 0 || f->slot_ >= int(applying_->old->size()))
            return Variant();
        return (*applying_->old)[f->slot_];
    }
    const Row* r = currentRow();
    if (!r || f->slot_ < 0 || f->slot_ >= int(r->oldValues().size()))
        return Variant();
    if (r->status == usInserted || state_ == dsInsert)
        return Variant();
    return r->oldValues()[f->slot_];
}

Variant TDataSet::NewValueOf(const TField* f) const
{
    return fieldValue(f);
}

void TDataSet::setFieldValue(TField* f, const Variant& v)
{
    if (state_ == dsCalcFields) {
        if (!(f->Calculated() || f->Lookup()))
            throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name()));
        std::vector<Variant>* buf = writableBuffer();
        if (buf && f->slot_ < int(buf->size()))
            (*buf)[f->slot_] = v;
        return;
    }
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name()));
    if (f->ReadOnly() || f->Lookup())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f->DisplayName()));
    if (f->slot_ < 0 || f->slot_ >= int(editBuffer_.size()))
        return;
    // OnValidate sees the new value; when it raises, the old value comes back.
    Variant previous = std::move(editBuffer_[f->slot_]);
    editBuffer_[f->slot_] = v;
    if (f->OnValidate) {
        try {
            f->OnValidate(f);
        } catch (...) {
            editBuffer_[f->slot_] = std::move(previous);
            throw;
        }
    }
    modified_ = true;
    if (autoCalcFields_ && !f->Calculated())
        calcRow(editBuffer_);
    DataEvent(deFieldChange, f);
    if (f->OnChange)
        f->OnChange(f);
}

void TDataSet::calcRow(std::vector<Variant>& values)
{
    if (!computedKnown_) {
        hasComputed_ = std::any_of(fields_.begin(), fields_.end(), [](const auto& f) { return f->Calculated() || f->Lookup(); });
        computedKnown_ = true;
    }
    if (!hasComputed_ || inCalc_)
        return;
    const TDataSetState saved = state_;
    const std::vector<Variant>* savedCalc = calcBuffer_;
    inCalc_ = true;
    calcBuffer_ = &values;
    state_ = dsCalcFields;
    try {
        for (const auto& f : fields_) {
            if (f->Calculated())
                values[f->slot_] = Variant();
            else if (f->Lookup()) {
                Variant result;
                if (TDataSet* lds = f->LookupDataSet(); lds && lds->Active()) {
                    std::vector<Variant> keys;
                    bool allNull = true;
                    for (const QString& k : splitNames(f->KeyFields())) {
                        keys.push_back(FieldByName(k)->Value());
                        if (!keys.back().IsNull()) allNull = false;
                    }
                    if (!allNull)
                        result = lds->Lookup(f->LookupKeyFields(), keys, f->LookupResultField());
                }
                values[f->slot_] = NormalizeFieldValue(f->DataType(), result);
            }
        }
        if (OnCalcFields)
            OnCalcFields(this);
    } catch (...) {
        state_ = saved;
        calcBuffer_ = savedCalc;
        inCalc_ = false;
        throw;
    }
    state_ = saved;
    calcBuffer_ = savedCalc;
    inCalc_ = false;
}

void TDataSet::calcAll()
{
    for (auto& r : rows_)
        if (r->status != usDeleted)
            calcRow(r->cur);
}

bool TDataSet::fetchRows(int count)
{
    if (!morePending_ || !Active())
        return false;
    const size_t before = rows_.size();
    // An order over the rows, or a row being inserted, needs them all.
    const bool all = count < 0 || !indexFieldNames_.isEmpty() || insertRow_;
    while (morePending_ && (all || int(view_.size() + (rows_.size() - before)) < count))
        morePending_ = InternalFetch(all ? 1000 : std::max(1, count - int(view_.size() + (rows_.size() - before))));
    if (rows_.size() == before)
        return false;
    for (size_t i = before; i < rows_.size(); ++i)
        calcRow(rows_[i]->cur);
    if (!indexFieldNames_.isEmpty() || insertRow_) {
        rebuildView(currentRow());
    } else {
        const bool wasEmpty = view_.empty();
        for (size_t i = before; i < rows_.size(); ++i)
            if (passesFilter(*rows_[i]))
                view_.push_back(rows_[i].get());
        if (wasEmpty && !view_.empty()) {
            cur_ = 0;
            eof_ = false;
        }
    }
    return true;
}

void TDataSet::fetchQuietly(int count)
{
    if (!fetchRows(count) || toldLater_)
        return;
    toldLater_ = true;
    QMetaObject::invokeMethod(this, [this] {
        toldLater_ = false;
        if (Active())
            DataEvent(deDataSetChange);
    }, Qt::QueuedConnection);
}

void TDataSet::FetchRowsTo(int count)
{
    if (fetchRows(count))
        DataEvent(deDataSetChange);
}

void TDataSet::CalcFieldsNow()
{
    if (state_ == dsEdit || state_ == dsInsert)
        calcRow(editBuffer_);
    else if (Row* r = currentRow())
        calcRow(r->cur);
}

// ---------------------------------------------------------------------------------------------
// Notifications.

void TDataSet::DataEvent(TDataEvent event, TField* field, int info)
{
    if (disableCount_ > 0) {
        if (event != deUpdateRecord && event != deCheckBrowseMode && event != deFocusControl)
            pendingChange_ = true;
        if (event != deUpdateRecord)
            return;
    }
    const detail::ListSnapshot<TDataSource> sources(dataSources_);
    for (TDataSource* ds : sources)
        ds->dataEvent(event, field, info);
}

void TDataSet::setState(TDataSetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    modified_ = false;
    DataEvent(deUpdateState);
}

void TDataSet::DisableControls()
{
    if (disableCount_++ == 0) {
        stateAtDisable_ = state_;
        pendingChange_ = false;
    }
}

void TDataSet::EnableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ == 0) {
        if (stateAtDisable_ != state_)
            DataEvent(deUpdateState);
        if (pendingChange_ || stateAtDisable_ != state_)
            DataEvent(deDataSetChange);
        pendingChange_ = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Open and close.

void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active)
        openInternal();
    else
        closeInternal();
}

void TDataSet::openInternal()
{
    fire(BeforeOpen);
    rows_.clear();
    view_.clear();
    cur_ = -1;
    try {
        InternalOpen();
    } catch (...) {
        rows_.clear();
        InternalClose();
        throw;
    }
    state_ = dsBrowse;
    modified_ = false;
    try {
        calcAll();
        opening_ = true;
        rebuildView(nullptr);
        opening_ = false;
    } catch (...) {
        opening_ = false;
        morePending_ = false;
        state_ = dsInactive;
        rows_.clear();
        view_.clear();
        InternalClose();
        throw;
    }
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    fire(AfterOpen);
    if (!IsEmpty())
        fire(AfterScroll);
}

void TDataSet::closeInternal()
{
    fire(BeforeClose);
    InternalClose();
    morePending_ = false;
    rows_.clear();
    view_.clear();
    insertRow_.reset();
    editBuffer_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
    state_ = dsInactive;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    fire(AfterClose);
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    fire(BeforeRefresh);
    const TBookmark bm = GetBookmark();
    DisableControls();
    try {
        rows_.clear();
        view_.clear();
        morePending_ = false;
        InternalClose();
        InternalOpen();
        calcAll();
        opening_ = true;
        rebuildView(nullptr);
        opening_ = false;
        cur_ = view_.empty() ? -1 : 0;
        if (const int found = findBookmark(bm); found >= 0)
            cur_ = found;
        bof_ = cur_ <= 0;
        eof_ = view_.empty();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    DataEvent(deDataSetChange);
    fire(AfterRefresh);
}

// ---------------------------------------------------------------------------------------------
// Filters and the view.

bool TDataSet::passesFilter(Row& row)
{
    if (!filtered_)
        return true;
    if (!filterExpr_ && !OnFilterRecord)
        return true;
    const TDataSetState saved = state_;
    const std::vector<Variant>* savedCalc = calcBuffer_;
    calcBuffer_ = &row.cur;
    state_ = dsFilter;
    bool accept = true;
    try {
        if (filterExpr_)
            accept = filterExpr_->Evaluate(*this, filterOptions_);
        if (accept && OnFilterRecord)
            OnFilterRecord(this, accept);
    } catch (...) {
        state_ = saved;
        calcBuffer_ = savedCalc;
        throw;
    }
    state_ = saved;
    calcBuffer_ = savedCalc;
    return accept;
}

void TDataSet::rebuildView(const Row* keep)
{
    // A filter, an order or an edit applies to every row: the rest are read first (quietly: the
    // caller tells the observers).
    if (morePending_ && !opening_) {
        const size_t before = rows_.size();
        while (morePending_)
            morePending_ = InternalFetch(1000);
        for (size_t i = before; i < rows_.size(); ++i)
            calcRow(rows_[i]->cur);
    }
    std::vector<Row*> next;
    int keepIndex = -1;
    int keepOrder = -1;
    if (keep) {
        for (int i = 0; i < int(rows_.size()); ++i)
            if (rows_[i].get() == keep) { keepOrder = i; break; }
    }
    int firstAfter = -1;
    for (int i = 0; i < int(rows_.size()); ++i) {
        Row* r = rows_[i].get();
        if (r->status == usDeleted)
            continue;
        if (r != insertRow_.get() && !passesFilter(*r))
            continue;
        if (r == keep)
            keepIndex = int(next.size());
        else if (keepOrder >= 0 && i > keepOrder && firstAfter < 0)
            firstAfter = int(next.size());
        next.push_back(r);
    }
    if (!indexFieldNames_.isEmpty() && !insertRow_) {
        std::vector<int> keySlots;
        for (const QString& n : splitNames(indexFieldNames_))
            if (const TField* f = FindField(n))
                keySlots.push_back(f->slot_);
        std::stable_sort(next.begin(), next.end(), [&](const Row* x, const Row* y) {
            for (int s : keySlots) {
                const Variant& a = x->cur[s];
                const Variant& b = y->cur[s];
                if (a.IsNull() || b.IsNull()) {
                    if (a.IsNull() != b.IsNull()) return a.IsNull();
                    continue;
                }
                if (a.type() == Variant::Type::String || b.type() == Variant::Type::String) {
                    const int c = a.AsString().compare(b.AsString());
                    if (c != 0) return c < 0;
                } else if (a.AsFloat() != b.AsFloat()) {
                    return a.AsFloat() < b.AsFloat();
                }
            }
            return false;
        });
        keepIndex = -1;
        for (int i = 0; i < int(next.size()); ++i)
            if (next[i] == keep) keepIndex = i;
    }
    view_ = std::move(next);
    if (keepIndex >= 0)
        cur_ = keepIndex;
    else if (firstAfter >= 0)
        cur_ = firstAfter;
    else
        cur_ = view_.empty() ? -1 : std::min(std::max(cur_, 0), int(view_.size()) - 1);
    if (view_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
    }
}

void TDataSet::SetIndexFieldNamesImpl(const QString& names)
{
    indexFieldNames_ = names;
    if (Active()) {
        CheckBrowseMode();
        rebuildView(currentRow());
        DataEvent(deDataSetChange);
    }
}

void TDataSet::SetFilter(const QString& text)
{
    std::unique_ptr<detail::FilterExpression> expr;
    if (!text.trimmed().isEmpty())
        expr = detail::FilterExpression::Parse(text);
    filterText_ = text;
    filterExpr_ = std::move(expr);
    if (Active() && filtered_) {
        CheckBrowseMode();
        rebuildView(currentRow());
        First();
        DataEvent(deDataSetChange);
    }
}

void TDataSet::SetFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (Active()) {
        CheckBrowseMode();
        rebuildView(currentRow());
        First();
        DataEvent(deDataSetChange);
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    filterOptions_ = options;
    if (Active() && filtered_) {
        CheckBrowseMode();
        rebuildView(currentRow());
        First();
        DataEvent(deDataSetChange);
    }
}

void TDataSet::SetOnFilterRecord(std::function<void(TDataSet*, bool&)> handler)
{
    OnFilterRecord = std::move(handler);
    if (Active() && filtered_) {
        CheckBrowseMode();
        rebuildView(currentRow());
        First();
        DataEvent(deDataSetChange);
    }
}

// ---------------------------------------------------------------------------------------------
// Navigation.

bool TDataSet::IsEmpty() const
{
    if (view_.empty() && morePending_)
        const_cast<TDataSet*>(this)->fetchQuietly(1);
    return view_.empty();
}

int TDataSet::RecordCount() const
{
    fetchAll();
    int n = int(view_.size());
    if (insertRow_)
        --n;
    return std::max(n, 0);
}

int TDataSet::RecNo() const
{
    if (!Active() || cur_ < 0)
        return 0;
    if (state_ == dsInsert)
        return -1;
    return cur_ + 1;
}

int TDataSet::VisibleRowCount() const
{
    fetchAll();
    return int(view_.size());
}

Variant TDataSet::RowValue(int row, const TField* field) const
{
    if (row >= int(view_.size()) && morePending_)
        const_cast<TDataSet*>(this)->fetchQuietly(row + 1);
    if (row < 0 || row >= int(view_.size()) || !field || field->slot_ < 0)
        return Variant();
    if (row == cur_ && (state_ == dsEdit || state_ == dsInsert))
        return field->slot_ < int(editBuffer_.size()) ? editBuffer_[field->slot_] : Variant();
    const Row* r = view_[row];
    return field->slot_ < int(r->cur.size()) ? r->cur[field->slot_] : Variant();
}

void TDataSet::doScrollTo(int index, bool atEnd)
{
    cur_ = index;
    if (Row* r = currentRow())
        calcRow(r->cur);
    DataEvent(deDataSetScroll);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    if (!view_.empty())
        doScrollTo(0, false);
    bof_ = true;
    eof_ = view_.empty();
    fire(AfterScroll);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    FetchRowsTo(-1);
    fire(BeforeScroll);
    if (!view_.empty())
        doScrollTo(int(view_.size()) - 1, true);
    eof_ = true;
    bof_ = view_.empty();
    fire(AfterScroll);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    int moved = 0;
    if (distance > 0 && cur_ + distance >= int(view_.size()))
        FetchRowsTo(cur_ + distance + 1);
    fire(BeforeScroll);
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = eof_ = false;
        const int n = int(view_.size());
        int target = cur_ + distance;
        if (target >= n) { target = n - 1; eof_ = true; }
        if (target < 0) { target = 0; bof_ = true; }
        if (n == 0) { eof_ = bof_ = true; }
        moved = target - cur_;
        if (n > 0 && moved != 0)
            doScrollTo(target, false);
    }
    fire(AfterScroll);
    return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    if (recNo > int(view_.size()))
        FetchRowsTo(recNo);
    if (recNo < 1 || recNo > int(view_.size()) || recNo - 1 == cur_)
        return;
    fire(BeforeScroll);
    doScrollTo(recNo - 1, false);
    bof_ = eof_ = false;
    fire(AfterScroll);
}

// ---------------------------------------------------------------------------------------------
// Editing.

bool TDataSet::CanModify() const
{
    return Active() && CanModifyRows();
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) {
        DataEvent(deUpdateRecord);
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::beginInsertAppend()
{
    CheckBrowseMode();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name()));
    FetchRowsTo(-1);
    fire(BeforeInsert);
    fire(BeforeScroll);
}

void TDataSet::endInsertAppend(bool append)
{
    auto row = std::make_shared<Row>();
    row->cur.assign(fields_.size(), Variant());
    row->status = usInserted;
    row->id = nextRowId_++;
    // Insert places the new row before the current one, Append after the last.
    auto pos = rows_.end();
    if (!append) {
        if (Row* r = currentRow())
            pos = std::find_if(rows_.begin(), rows_.end(), [r](const auto& p) { return p.get() == r; });
    }
    rows_.insert(pos, row);
    insertRow_ = row;
    rebuildView(row.get());
    editBuffer_ = row->cur;
    eof_ = bof_ = false;
    setState(dsInsert);
    try {
        if (OnNewRecord)
            OnNewRecord(this);
    } catch (...) {
        rows_.erase(std::find(rows_.begin(), rows_.end(), row));
        insertRow_.reset();
        editBuffer_.clear();
        rebuildView(nullptr);
        setState(dsBrowse);
        DataEvent(deDataSetChange);
        throw;
    }
    calcRow(editBuffer_);
    modified_ = false;
    DataEvent(deDataSetChange);
    fire(AfterInsert);
    fire(AfterScroll);
}

void TDataSet::Insert()
{
    beginInsertAppend();
    endInsertAppend(false);
}

void TDataSet::Append()
{
    beginInsertAppend();
    endInsertAppend(true);
}

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    if (view_.empty()) {
        Insert();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name()));
    fire(BeforeEdit);
    editBuffer_ = currentRow()->cur;
    calcRow(editBuffer_);
    setState(dsEdit);
    DataEvent(deRecordChange);
    fire(AfterEdit);
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    DataEvent(deUpdateRecord);
    DataEvent(deCheckBrowseMode);
    fire(BeforePost);
    for (const auto& f : fields_)
        if (f->Required() && f->FieldKind() == fkData && editBuffer_[f->slot_].IsNull())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
    Row* row = state_ == dsInsert ? insertRow_.get() : currentRow();
    const bool edit = state_ == dsEdit;
    TUpdateStatus status = row->status;
    if (edit && status == usUnmodified)
        status = usModified;
    if (WritesOnPost()) {
        // Without a cache the change is written now, from the edit and the row as they are: a
        // failure keeps the row in edit, neither having changed.
        const std::vector<Variant>& before = row->old.empty() && edit ? row->cur : row->old;
        apply(detail::Applying{&editBuffer_, &before, status}, edit ? ukModify : ukInsert);
        row->old.clear();
        status = usUnmodified;
    } else if (edit && row->old.empty()) {
        // Nothing can fail before a cached change is taken in: the values before it move aside.
        row->old = std::move(row->cur);
    }
    row->cur = std::move(editBuffer_);
    row->status = status;
    insertRow_.reset();
    editBuffer_.clear();
    calcRow(row->cur);
    // Unfiltered and in the order read, the view holds every row still listed, the posted one at
    // its place: it stays as it is.
    if (filtered_ || !indexFieldNames_.isEmpty() || morePending_ || currentRow() != row)
        rebuildView(row);
    setState(dsBrowse);
    DataEvent(deDataSetChange);
    fire(AfterPost);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    fire(BeforeCancel);
    if (state_ == dsInsert && insertRow_) {
        const Row* r = insertRow_.get();
        int order = -1;
        for (int i = 0; i < int(rows_.size()); ++i)
            if (rows_[i].get() == r) order = i;
        rows_.erase(rows_.begin() + order);
        insertRow_.reset();
        // Back on the row that followed the cancelled one, or the last.
        Row* next = order < int(rows_.size()) ? rows_[order].get() : nullptr;
        rebuildView(next);
        if (!next && !view_.empty())
            cur_ = int(view_.size()) - 1;
    }
    editBuffer_.clear();
    setState(dsBrowse);
    eof_ = view_.empty() || eof_;
    DataEvent(deDataSetChange);
    fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (view_.empty())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(Name()));
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name()));
    DataEvent(deCheckBrowseMode);
    fire(BeforeDelete);
    fire(BeforeScroll);
    if (state_ == dsEdit) {
        editBuffer_.clear();
        state_ = dsBrowse;
    }
    Row* row = currentRow();
    int order = -1;
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[i].get() == row) order = i;
    if (WritesOnPost()) {
        applyRow(*row, ukDelete);
        rows_.erase(rows_.begin() + order);
    } else if (row->status == usInserted) {
        rows_.erase(rows_.begin() + order);
    } else {
        row->status = usDeleted;
        ++order;
    }
    // The row after the deleted one becomes current.
    Row* next = nullptr;
    for (int i = order; i < int(rows_.size()) && !next; ++i)
        if (rows_[i]->status != usDeleted)
            next = rows_[i].get();
    const int before = cur_;
    rebuildView(next);
    if (!next)
        cur_ = view_.empty() ? -1 : std::min(before, int(view_.size()) - 1);
    eof_ = view_.empty();
    bof_ = view_.empty();
    setState(dsBrowse);
    DataEvent(deDataSetChange);
    fire(AfterDelete);
    fire(AfterScroll);
}

void TDataSet::ClearFields()
{
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name()));
    for (const auto& f : fields_)
        if (f->FieldKind() == fkData)
            editBuffer_[f->slot_] = Variant();
    modified_ = true;
    calcRow(editBuffer_);
    DataEvent(deRecordChange);
}

// ---------------------------------------------------------------------------------------------
// Searching.

std::vector<TField*> TDataSet::fieldList(const QString& names) const
{
    std::vector<TField*> out;
    for (const QString& n : splitNames(names))
        out.push_back(FieldByName(n));
    return out;
}

bool TDataSet::rowMatches(const Row& row, const std::vector<TField*>& fields, const std::vector<Variant>& values,
                          TLocateOptions options) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const Variant& have = row.cur[fields[i]->slot_];
        const Variant want = i < values.size() ? values[i] : Variant();
        if (want.IsNull() || have.IsNull()) {
            if (want.IsNull() != have.IsNull())
                return false;
            continue;
        }
        const TFieldType t = fields[i]->DataType();
        if (t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo || t == ftOraClob) {
            const QString h = have.AsString();
            const QString w = want.AsString();
            const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (options & loPartialKey) {
                if (!h.startsWith(w, cs))
                    return false;
            } else if (h.compare(w, cs) != 0) {
                return false;
            }
            continue;
        }
        try {
            if (NormalizeFieldValue(t, want) != have)
                return false;
        } catch (const Exception&) {
            return false;
        }
    }
    return true;
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValue, TLocateOptions options)
{
    return Locate(keyFields, std::vector<Variant>{keyValue}, options);
}

bool TDataSet::Locate(const QString& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    FetchRowsTo(-1);
    const std::vector<TField*> fields = fieldList(keyFields);
    for (int i = 0; i < int(view_.size()); ++i) {
        if (rowMatches(*view_[i], fields, keyValues, options)) {
            fire(BeforeScroll);
            doScrollTo(i, false);
            bof_ = eof_ = false;
            fire(AfterScroll);
            return true;
        }
    }
    return false;
}

Variant TDataSet::Lookup(const QString& keyFields, const std::vector<Variant>& keyValues, const QString& resultFields)
{
    if (!Active())
        return Variant();
    fetchAll();
    const std::vector<TField*> fields = fieldList(keyFields);
    const std::vector<TField*> results = fieldList(resultFields);
    if (results.empty())
        return Variant();
    for (const Row* r : view_)
        if (rowMatches(*r, fields, keyValues, 0))
            return r->cur[results.front()->slot_];
    return Variant();
}

// ---------------------------------------------------------------------------------------------
// Bookmarks.

TBookmark TDataSet::GetBookmark() const
{
    const Row* r = currentRow();
    if (!r)
        return nullptr;
    auto bm = std::make_shared<TBookmarkData>();
    bm->owner = this;
    bm->rowId = r->id;
    bm->position = cur_;
    bm->values = r->cur;
    return bm;
}

int TDataSet::findBookmark(const TBookmark& bm) const
{
    if (!bm || bm->owner != this || !Active())
        return -1;
    for (int i = 0; i < int(view_.size()); ++i)
        if (view_[i]->id == bm->rowId)
            return i;
    fetchAll();
    // After a reopen the row is found again by its values, the one nearest to where it was.
    int target = -1, bestDistance = -1;
    for (int i = 0; i < int(view_.size()); ++i) {
        bool same = true;
        for (size_t k = 0; k < bm->values.size() && k < view_[i]->cur.size() && k < fields_.size(); ++k)
            if (fields_[k]->FieldKind() == fkData && view_[i]->cur[k] != bm->values[k]) { same = false; break; }
        if (same) {
            const int d = std::abs(i - bm->position);
            if (bestDistance < 0 || d < bestDistance) { bestDistance = d; target = i; }
        }
    }
    return target;
}

bool TDataSet::BookmarkValid(const TBookmark& bm) const
{
    return findBookmark(bm) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bm)
{
    CheckActive();
    CheckBrowseMode();
    const int target = findBookmark(bm);
    if (target < 0)
        throw EDatabaseError(QStringLiteral("%1: Record not found").arg(Name()));
    fire(BeforeScroll);
    doScrollTo(target, false);
    bof_ = eof_ = false;
    fire(AfterScroll);
}

// ---------------------------------------------------------------------------------------------
// Cached updates.

void TDataSet::SetCachedUpdates(bool on)
{
    if (on == cachedUpdates_)
        return;
    if (Active() && !on && UpdatesPending())
        CancelUpdates();
    cachedUpdates_ = on;
}

bool TDataSet::UpdatesPending() const
{
    for (const auto& r : rows_)
        if (r->status != usUnmodified && r.get() != insertRow_.get())
            return true;
    return false;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (state_ == dsInsert)
        return usInserted;
    const Row* r = currentRow();
    return r ? r->status : usUnmodified;
}

void TDataSet::applyRow(Row& row, TUpdateKind kind)
{
    apply(detail::Applying{&row.cur, &row.oldValues(), row.status}, kind);
}

void TDataSet::apply(const detail::Applying& change, TUpdateKind kind)
{
    const detail::Applying* saved = applying_;
    applying_ = &change;
    try {
        InternalApply(kind);
    } catch (...) {
        applying_ = saved;
        throw;
    }
    applying_ = saved;
}

void TDataSet::ApplyUpdates()
{
    CheckActive();
    if (!cachedUpdates_)
        throw EDatabaseError(QStringLiteral("%1: Cached updates not enabled").arg(Name()));
    CheckBrowseMode();
    // Every pending row in its order; a failure leaves the whole cache pending, so the caller can
    // roll back and apply again.
    for (const auto& r : rows_) {
        switch (r->status) {
        case usModified: applyRow(*r, ukModify); break;
        case usInserted: applyRow(*r, ukInsert); break;
        case usDeleted: applyRow(*r, ukDelete); break;
        case usUnmodified: break;
        }
    }
}

void TDataSet::CommitUpdates()
{
    CheckActive();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const auto& r) { return r->status == usDeleted; }), rows_.end());
    for (auto& r : rows_)
        if (r.get() != insertRow_.get()) {
            r->old.clear();
            r->status = usUnmodified;
        }
}

void TDataSet::CancelUpdates()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        Cancel();
    Row* keep = currentRow();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const auto& r) {
                    if (r->status == usInserted && r.get() == keep) keep = nullptr;
                    return r->status == usInserted;
                }),
                rows_.end());
    for (auto& r : rows_) {
        if (r->status == usModified || r->status == usDeleted) {
            if (!r->old.empty())
                r->cur = std::move(r->old);
            r->old.clear();
            r->status = usUnmodified;
            calcRow(r->cur);
        }
    }
    rebuildView(keep);
    eof_ = view_.empty();
    bof_ = view_.empty() || cur_ == 0;
    DataEvent(deDataSetChange);
}

void TDataSet::RevertRecord()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        Cancel();
    Row* r = currentRow();
    if (!r)
        return;
    if (r->status == usInserted) {
        rows_.erase(std::find_if(rows_.begin(), rows_.end(), [r](const auto& p) { return p.get() == r; }));
        rebuildView(nullptr);
    } else if (r->status == usModified) {
        if (!r->old.empty())
            r->cur = std::move(r->old);
        r->old.clear();
        r->status = usUnmodified;
        calcRow(r->cur);
    }
    DataEvent(deDataSetChange);
}

} // namespace korvel
