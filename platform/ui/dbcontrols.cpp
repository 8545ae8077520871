/*
 * Ties edit controls to dataset fields in both directions. A dataset notification reaches
 * FieldLink and leads to reload, which has the control show the field through LoadValue. A change
 * in the control goes to ValueChanged, which puts the dataset into edit and marks the change
 * pending until UpdateRecord hands it to the field through StoreValue. Lookup boxes add a
 * TLookupList, a second link to the dataset that supplies their choices. Controls that take the
 * focus call EnterControl before their base's DoEnter and LeaveControl after its DoExit, and that
 * order decides which form of the text handlers see.
 */
#include "platform/ui/dbcontrols.h"

#include "platform/data/db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>

namespace korvel::ui {

using korvel::TDataLink;
using korvel::TDataSet;
using korvel::TDataSource;
using korvel::TField;

// --- the field link ---------------------------------------------------------------------------

class FieldLink : public TDataLink {
public:
    explicit FieldLink(TDBControlBinding* b) : b_(b) {}
    void ActiveChanged() override { b_->reload(); }
    void DataSetChanged() override { b_->reload(); }
    void RecordChanged(TField* field) override
    {
        // Without a field the notice concerns the whole record. A change of another field is
        // passed over, because reload would throw away text typed here and not yet written.
        if (!field || field == b_->Field())
            b_->reload();
    }
    // A new layout (a field's display format) shows the field anew; a change the control holds
    // and has not written yet stays pending, as the field it belongs to is the same. The format
    // of another field of the dataset leaves this control as it is.
    void LayoutChanged() override
    {
        if (!b_->FieldModified() && b_->layoutMudou())
            b_->reload();
    }
    // Before a post or a move the pending change reaches the field; a refusal stops the post.
    void UpdateData() override { b_->UpdateRecord(); }
    void FocusControl(TField* field) override
    {
        if (field && field == b_->Field() && b_->control_->CanFocus())
            b_->control_->SetFocus();
    }

private:
    TDBControlBinding* b_;
};

namespace {
// Every live binding, so that a form can ask whether its record holds a typed change.
std::vector<TDBControlBinding*>& bindings()
{
    // Created on first use, so a binding built at any moment finds the list ready. The pointers
    // are not owned: the constructor adds each one and the destructor takes it out.
    static std::vector<TDBControlBinding*> all;
    return all;
}
} // namespace

// A change counts as long as it sits in the control only. Once UpdateRecord has written it to the
// field, the binding no longer reports it, even though the record may still be unposted.
bool ControlsHoldChange(const TDataSet* ds)
{
    if (!ds)
        return false;
    for (TDBControlBinding* b : bindings())
        if (b->FieldModified() && b->DataSource() && b->DataSource()->DataSet() == ds)
            return true;
    return false;
}

TDBControlBinding::TDBControlBinding(TControl* control) : control_(control), link_(std::make_unique<FieldLink>(this))
{
    bindings().push_back(this);
}

TDBControlBinding::~TDBControlBinding()
{
    // Taken out before anything else, so ControlsHoldChange cannot meet a binding that is half
    // destroyed.
    std::erase(bindings(), this);
    // The control side is gone already: nothing is shown any more.
    enteringEdit_ = true;
    // A notification raised by the detaching ends in reload, which returns at once because
    // enteringEdit_ is set. Otherwise it would call LoadValue, whose implementation went away with
    // the derived control.
    link_->SetDataSource(nullptr);
}

TDataSource* TDBControlBinding::DataSource() const { return link_->DataSource(); }

void TDBControlBinding::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    reload();
}

void TDBControlBinding::SetDataField(const QString& name)
{
    dataField_ = name;
    // Without this, Field would go on returning the field found under the old name for as long as
    // the field list stays the same.
    revisaoAchado_ = 0;
    reload();
}

TField* TDBControlBinding::Field() const
{
    // A missing or closed dataset, an inactive link and an empty name all give a null field, which
    // the callers take as unbound.
    TDataSet* ds = link_->DataSet();
    if (!ds || !ds->Active() || dataField_.isEmpty() || !link_->Active())
        return nullptr;
    // A field list's revision belongs to that list of that dataset alone, and its fields live
    // while it is current: the field found under it is the one the name finds.
    if (revisaoAchado_ != ds->FieldsRevision()) {
        // A failed search is remembered as well: the null stays until the field list gets a new
        // revision or the name is set again.
        achado_ = ds->FindField(dataField_);
        revisaoAchado_ = ds->FieldsRevision();
    }
    return achado_;
}

void TDBControlBinding::reload()
{
    // Going into edit makes the dataset notify its links, and a reload at that moment would
    // overwrite the very change that asked for the edit.
    if (enteringEdit_)
        return;
    // LoadValue sets the control's text or state, which emits the same signals as typing. While
    // this flag is up ValueChanged ignores them, so showing a record never puts it into edit.
    loading_ = true;
    TField* field = Field();
    // Stays false if LoadValue raises, so that layoutMudou answers true and the next layout change
    // tries the load again.
    carregado_ = false;
    try {
        // The second argument tells the control whether to show the field's editing text or its
        // display text; controls with a single form ignore it.
        LoadValue(field, focused_);
    } catch (...) {
        loading_ = false;
        modified_ = false;
        throw;
    }
    loading_ = false;
    modified_ = false;
    carregado_ = true;
    // What was shown is remembered, field and format, for layoutMudou to compare with. Field
    // pointers are only compared there, not followed.
    campoCarregado_ = field;
    formatoCarregado_ = field ? field->DisplayFormat() : QString();
}

bool TDBControlBinding::layoutMudou() const
{
    TField* field = Field();
    return !carregado_ || field != campoCarregado_ || (field && field->DisplayFormat() != formatoCarregado_);
}

void TDBControlBinding::Reset() { reload(); }

void TDBControlBinding::ValueChanged()
{
    // Only the first change since the last load or write does the work below; further keystrokes
    // find modified_ set and return.
    if (loading_ || modified_)
        return;
    TField* field = Field();
    if (!field)
        return;
    if (!link_->Editing()) {
        // The dataset goes into edit before the change is kept; the field shows what it holds
        // until the change is written.
        enteringEdit_ = true;
        const bool ok = RunHandler(control_->Widget(), [&] { link_->Edit(); });
        enteringEdit_ = false;
        // The edit can raise, leave the dataset out of edit, or cost the control its field. In
        // each case the typed change is dropped and the field's value comes back. enteringEdit_
        // has to be down by now, or this reload would do nothing.
        if (!ok || !link_->Editing() || !Field()) {
            reload();
            return;
        }
    }
    modified_ = true;
}

// Writes the pending change and does nothing without one, so it can be called before every post or
// move. Unlike in ValueChanged, a failure to enter edit goes to the caller as an exception, with
// modified_ still set.
void TDBControlBinding::UpdateRecord()
{
    if (!modified_)
        return;
    TField* field = Field();
    if (!field) {
        // The field has gone since the change was made, so there is nowhere to write it and it is
        // given up.
        modified_ = false;
        return;
    }
    // The dataset may have left edit since the change was marked, so it is asked again before the
    // field is written.
    if (!link_->Editing()) {
        enteringEdit_ = true;
        try {
            link_->Edit();
        } catch (...) {
            enteringEdit_ = false;
            throw;
        }
        enteringEdit_ = false;
        if (!link_->Editing())
            throw korvel::EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(field->DataSet()->Name()));
    }
    // A refused value raises here and stays pending in the control.
    StoreValue(field);
    modified_ = false;
    // The control now shows the value as the field holds it, which can differ from what was typed.
    reload();
}

void TDBControlBinding::EnterControl()
{
    // Set before the reload, which passes it on to LoadValue; the other way round the control
    // would still show its display text while being edited.
    focused_ = true;
    if (!modified_)
        reload();
}

void TDBControlBinding::LeaveControl()
{
    focused_ = false;
    // Back to the display text. A change still pending is left as typed, since a reload would lose
    // it.
    if (!modified_)
        reload();
}

// --- list of a lookup combo -------------------------------------------------------------------

// What both lookup combo boxes share: the rows of the list data source shown in the box with
// their keys, the key shown, and reading and writing the bound field. The box supplies its
// settingByCode flag, so that the box's own change handler tells a change by code.
class TLookupList : public TDataLink {
public:
    TLookupList(QComboBox* box, TDBControlBinding* binding, bool& settingByCode)
        : box_(box), binding_(binding), settingByCode_(settingByCode)
    {
    }
    QString keyField, listField;
    // The key at position i belongs to item i of the box. rows() builds both in one pass, so an
    // index found in one holds for the other.
    std::vector<Variant> keys;

    void ActiveChanged() override { refill(); }
    void DataSetChanged() override { refill(); }
    void RecordChanged(TField*) override { refill(); }
    // A move in the list dataset changes its current row, not the set of rows, so the box need not
    // be filled again.
    void DataSetScrolled(int) override {}

    void setKeyField(const QString& name)
    {
        keyField = name;
        refill();
    }
    void setListField(const QString& name)
    {
        listField = name;
        refill();
    }

    // The field's value until the box holds a change of its own, then the chosen row's key.
    Variant keyValue() const
    {
        // The field answers first because its key may be absent from the list. With a field
        // holding 7 and a list of 1 and 2, the box shows no row, yet the value is still 7.
        if (TField* f = binding_->Field(); f && !binding_->FieldModified())
            return f->Value();
        return keyAt(box_->currentIndex());
    }
    void setKeyValue(const Variant& key)
    {
        // showKey raises settingByCode_, so the box's own handler ignores the new index. A bound
        // box therefore has to report the change itself on the next lines.
        showKey(key);
        if (binding_->Field())
            binding_->ValueChanged();
    }
    bool changedByUser() const { return !settingByCode_ && !binding_->Loading(); }
    void load(TField* field)
    {
        // An unbound box has no field to take a key from, so it keeps the row it shows.
        if (field)
            showKey(field->Value());
    }
    void store(TField* field) const { field->SetValue(keyAt(box_->currentIndex())); }

    // The list rows' texts, keeping their keys.
    QStringList rows()
    {
        // Cleared before the early returns, so that a closed or unnamed list leaves neither texts
        // nor keys of the old rows behind.
        keys.clear();
        QStringList out;
        TDataSet* ds = DataSet();
        if (!ds || !ds->Active() || keyField.isEmpty())
            return out;
        TField* key = ds->FindField(keyField.section(QLatin1Char(';'), 0, 0));
        // Of names joined by semicolons only the first is used: A;B reads field A. With no list
        // field the key itself is the text shown.
        TField* text = ds->FindField((listField.isEmpty() ? keyField : listField).section(QLatin1Char(';'), 0, 0));
        if (!key || !text)
            return out;
        for (int r = 0; r < ds->VisibleRowCount(); ++r) {
            keys.push_back(ds->RowValue(r, key));
            out << FieldDisplayText(ds, r, text);
        }
        return out;
    }
    int indexOf(const Variant& key) const
    {
        // A Null key selects nothing, not even a row whose own key is Null.
        if (key.IsNull())
            return -1;
        // Keys are compared as text, so a key field and a bound field of different types can still
        // match. With duplicate keys the first row wins.
        const QString k = key.AsString();
        for (int i = 0; i < int(keys.size()); ++i)
            if (!keys[i].IsNull() && keys[i].AsString() == k)
                return i;
        return -1;
    }
    Variant keyAt(int index) const { return index >= 0 && index < int(keys.size()) ? keys[index] : Variant(); }

private:
    // The rows are read again; the box shows the field's key, or unbound the key it showed.
    void refill()
    {
        // Must be read before rows(), which empties the keys that keyAt looks in.
        const Variant key = keyValue();
        const QStringList texts = rows();
        settingByCode_ = true;
        {
            QSignalBlocker block(box_);
            box_->clear();
            box_->addItems(texts);
            // Adding items to an empty box makes Qt select the first one. Without this step the
            // box would show a choice nobody made.
            box_->setCurrentIndex(-1);
        }
        settingByCode_ = false;
        // A bound box takes its key from the field again through LoadValue. An unbound one has
        // only the key saved above, looked up here among the new rows.
        if (binding_->Field())
            binding_->Reset();
        else
            setKeyValue(key);
    }
    void showKey(const Variant& key)
    {
        settingByCode_ = true;
        box_->setCurrentIndex(indexOf(key));
        settingByCode_ = false;
    }

    QComboBox* box_;
    TDBControlBinding* binding_;
    bool& settingByCode_;
};

namespace {

// The text of another row's value, formatted as the field formats its own.
QString rowValueText(TField* field, const Variant& v)
{
    // Formats by the first rule that applies: the field's display format for numbers, then
    // currency, dates, blobs, and at last the plain string.
    if (v.IsNull())
        return QString();
    const QString fmt = field->DisplayFormat();
    // Dates are kept out even if they count as numeric, because their display format is a date
    // pattern and not a number pattern.
    if (v.IsNumeric() && !fmt.isEmpty() && v.type() != Variant::Type::Date)
        return korvel::FormatFloat(fmt, v.AsFloat());
    if (field->DataType() == korvel::ftCurrency)
        return korvel::FormatFloat(QStringLiteral("#,##0.00"), v.AsFloat());
    if (v.type() == Variant::Type::Date || field->DataType() == korvel::ftDate || field->DataType() == korvel::ftDateTime) {
        if (!fmt.isEmpty())
            return FormatDateTime(fmt, v.AsFloat());
        const double d = v.AsFloat();
        // The whole part of the number counts days and the fraction is the time of day. A
        // date-time value ending in .25 is shown with 06:00:00; one without a fraction shows the
        // date alone.
        const bool withTime = field->DataType() == korvel::ftDateTime && d != std::floor(d);
        return FormatDateTime(withTime ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : QStringLiteral("dd/mm/yyyy"), d);
    }
    if (field->IsBlob())
        return QString::fromUtf8(v.AsBytes());
    return v.AsString();
}

} // namespace

QString FieldDisplayText(TDataSet* ds, int row, TField* field)
{
    if (!ds || !field)
        return QString();
    // The field itself answers for the current row. Other rows are read by index and formatted
    // here, which leaves the dataset on its record.
    if (row == ds->CurrentRowIndex())
        return field->DisplayText();
    QString text = rowValueText(field, ds->RowValue(row, field));
    // A field's own display text applies to every row a grid paints, not only the current one.
    if (field->OnGetText)
        field->OnGetText(field, text, true);
    return text;
}

namespace {

// True when the text equals one of the alternatives parted by semicolons, whatever the case: S;Y
// matches both s and Y.
bool matchesValue(const QString& text, const QString& values)
{
    for (const QString& v : values.split(QLatin1Char(';')))
        if (text.compare(v, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The alternative that gets written. With S;Y a field holding Y loads as a match, but storing that
// state writes S.
QString firstValue(const QString& values) { return values.section(QLatin1Char(';'), 0, 0); }

// The stored text of a radio item: its value, or its caption where no value is given.
QString itemValue(const QStringList& items, const QStringList& values, int index)
{
    if (index < 0 || index >= items.size())
        return QString();
    // The list of values may be shorter than the items: with items A, B, C and values 1, 2, index
    // 2 stores C.
    return index < values.size() ? values[index] : items[index];
}

// The first item whose stored text is the field's; -1 for none and for a Null field.
int itemIndexOf(const QStringList& items, const QStringList& values, TField* field)
{
    if (!field || field->IsNull())
        return -1;
    // This comparison is exact, unlike matchesValue: a field holding s does not select an item
    // stored as S. With duplicate values the first item is taken.
    const QString text = field->Text();
    for (int i = 0; i < items.size(); ++i)
        if (itemValue(items, values, i) == text)
            return i;
    return -1;
}

void storeItem(TField* field, const QStringList& items, const QStringList& values, int index)
{
    // No choice is stored as Null, which itemIndexOf reads back as no choice.
    if (index < 0)
        field->Clear();
    else
        field->SetText(itemValue(items, values, index));
}

// Tells a blank date mask from one with something typed: the separators stay in the text, so it is
// not empty even when nothing was entered.
bool hasDigit(const QString& s)
{
    for (QChar c : s)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace

// --- edits ------------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* parent) : TCustomMaskEdit(parent), TDBControlBinding(this)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        // A new mask rewrites the text and so emits this signal too. reshaping_ keeps that from
        // counting as a change by the user.
        if (!reshaping_)
            ValueChanged();
    });
}

void TDBEdit::SetEditMask(const QString& mask)
{
    if (mask == EditMask())
        return;
    const bool typed = FieldModified();
    reshaping_ = true;
    TCustomMaskEdit::SetEditMask(mask);
    reshaping_ = false;
    // What the clerk typed stays as the mask keeps it; otherwise the field is shown anew.
    if (!typed)
        Reset();
}

void TDBEdit::DoEnter()
{
    // The field's editing text is in place before the base class does its enter work. The other
    // controls keep the same order.
    EnterControl();
    TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit()
{
    // The base class does its exit work while the text is still the one edited; only then does
    // LeaveControl bring the display text back.
    TCustomMaskEdit::DoExit();
    LeaveControl();
}

void TDBEdit::LoadValue(TField* field, bool editing)
{
    const QString mask = field ? field->EditMask() : QString();
    // The base version is called on purpose: this class's own SetEditMask calls Reset, which would
    // start another load from inside this one. The mask comes before the text so that the text is
    // laid out under the right one.
    if (mask != EditMask())
        TCustomMaskEdit::SetEditMask(mask);
    if (field && field->DataType() == korvel::ftString && field->Size() > 0)
        SetMaxLength(field->Size());
    // With the focus the box holds Text, the form StoreValue hands back through SetText.
    // DisplayText may carry formatting and is shown only without the focus.
    SetText(!field ? QString() : editing ? field->Text() : field->DisplayText());
    SetModified(false);
}

void TDBEdit::StoreValue(TField* field) { field->SetText(Text()); }

TDBDateEdit::TDBDateEdit(QWidget* parent) : TCustomMaskEdit(parent), TDBControlBinding(this)
{
    // Set before the signal is connected, so the mask's own effect on the text does not reach
    // ValueChanged.
    SetEditMask(QStringLiteral("!99/99/9999;1; "));
    connect(this, &QLineEdit::textChanged, this, [this] { ValueChanged(); });
}

void TDBDateEdit::DoEnter()
{
    EnterControl();
    TCustomMaskEdit::DoEnter();
}

void TDBDateEdit::DoExit()
{
    TCustomMaskEdit::DoExit();
    LeaveControl();
}

void TDBDateEdit::LoadValue(TField* field, bool)
{
    // A Null field has to be tested for, or it would be shown as a date instead of a blank mask.
    SetText(field && !field->IsNull() ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), field->AsDateTime()) : QString());
}

void TDBDateEdit::StoreValue(TField* field)
{
    // A mask holding nothing but its separators clears the field. A partly filled one, such as a
    // day without month or year, goes to the field as text.
    if (!hasDigit(text()))
        field->Clear();
    else
        field->SetText(text());
}

TDBMemo::TDBMemo(QWidget* parent) : TPlainMemoBase(parent), TDBControlBinding(this)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { ValueChanged(); });
}

void TDBMemo::DoEnter()
{
    EnterControl();
    TPlainMemoBase::DoEnter();
}

void TDBMemo::DoExit()
{
    TPlainMemoBase::DoExit();
    LeaveControl();
}

void TDBMemo::LoadValue(TField* field, bool) { SetText(field ? field->AsString() : QString()); }

void TDBMemo::StoreValue(TField* field) { field->SetAsString(Text()); }

// This label only follows its field: no signal leads to ValueChanged, so it never holds a pending
// change.
TDBText::TDBText(QWidget* parent) : QLabel(parent), TControl(this), TDBControlBinding(this)
{
    setFocusPolicy(Qt::NoFocus);
    // Without this, a field value that looks like HTML would be rendered as formatting instead of
    // being shown as it is.
    setTextFormat(Qt::PlainText);
}

void TDBText::LoadValue(TField* field, bool) { setText(field ? field->DisplayText() : QString()); }

// --- choices ----------------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget* parent) : TCustomCheckBox(parent), TDBControlBinding(this)
{
    // The signal also comes when LoadValue sets the box; ValueChanged ignores it then, as loading_
    // is up.
    connect(this, &QCheckBox::toggled, this, [this] { ValueChanged(); });
}

void TDBCheckBox::SetValueChecked(const QString& v)
{
    valueChecked_ = v;
    // The same field text can mean another state under the new values, so the field is read again.
    Reset();
}

void TDBCheckBox::SetValueUnchecked(const QString& v)
{
    valueUnchecked_ = v;
    Reset();
}

void TDBCheckBox::DoEnter()
{
    EnterControl();
    TCustomCheckBox::DoEnter();
}

void TDBCheckBox::DoExit()
{
    TCustomCheckBox::DoExit();
    LeaveControl();
}

void TDBCheckBox::LoadValue(TField* field, bool)
{
    // As a change by code: the click handler runs, through the dispatcher.
    setChecked(field && matchesValue(field->Text(), valueChecked_));
}

void TDBCheckBox::StoreValue(TField* field) { field->SetText(firstValue(isChecked() ? valueChecked_ : valueUnchecked_)); }

TDBComboBox::TDBComboBox(QWidget* parent) : TCustomComboBox(parent), TDBControlBinding(this)
{
    // This signal covers both a picked item and typed text.
    connect(this, &QComboBox::currentTextChanged, this, [this] { ValueChanged(); });
}

void TDBComboBox::DoEnter()
{
    EnterControl();
    TCustomComboBox::DoEnter();
}

void TDBComboBox::DoExit()
{
    TCustomComboBox::DoExit();
    LeaveControl();
}

void TDBComboBox::LoadValue(TField* field, bool) { SetText(field ? field->Text() : QString()); }

void TDBComboBox::StoreValue(TField* field) { field->SetText(Text()); }

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : TCustomComboBox(parent), TDBControlBinding(this), list_(std::make_unique<TLookupList>(this, this, settingByCode_))
{
    // Only the key of a list row can be stored, so the box takes no free text.
    SetStyle(csDropDownList);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // Lets through only the user's choice. Refilling the list or showing a key by code moves
        // the index as well and must not put the dataset into edit.
        if (list_->changedByUser())
            ValueChanged();
    });
}

// The list's notifications refill this box, so its link is cut while the box and its binding are
// still whole.
TDBLookupComboBox::~TDBLookupComboBox() { list_->SetDataSource(nullptr); }

TDataSource* TDBLookupComboBox::ListSource() const { return list_->DataSource(); }

void TDBLookupComboBox::SetListSource(TDataSource* source) { list_->SetDataSource(source); }

QString TDBLookupComboBox::KeyField() const { return list_->keyField; }

void TDBLookupComboBox::SetKeyField(const QString& name) { list_->setKeyField(name); }

QString TDBLookupComboBox::ListField() const { return list_->listField; }

void TDBLookupComboBox::SetListField(const QString& name) { list_->setListField(name); }

Variant TDBLookupComboBox::KeyValue() const { return list_->keyValue(); }

void TDBLookupComboBox::SetKeyValue(const Variant& key) { list_->setKeyValue(key); }

void TDBLookupComboBox::DoEnter()
{
    EnterControl();
    TCustomComboBox::DoEnter();
}

void TDBLookupComboBox::DoExit()
{
    TCustomComboBox::DoExit();
    LeaveControl();
}

void TDBLookupComboBox::LoadValue(TField* field, bool) { list_->load(field); }

void TDBLookupComboBox::StoreValue(TField* field) { list_->store(field); }

TDBRadioGroup::TDBRadioGroup(QWidget* parent) : TCustomRadioGroup(parent), TControl(this), TDBControlBinding(this) {}

void TDBRadioGroup::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    SetCaptionText(caption);
}

void TDBRadioGroup::SetValues(const QStringList& values)
{
    values_ = values;
    // The stored texts have changed, so the field may now select another item.
    Reset();
}

void TDBRadioGroup::SetReadOnly(bool on)
{
    readOnly_ = on;
    setButtonsReadOnly(on);
}

void TDBRadioGroup::SetItemIndex(int index)
{
    if (!setIndex(index))
        return;
    // The flag is up only while the click handler runs and comes down even if it raises. In that
    // case ValueChanged is not reached and the new index is not marked as a pending change.
    settingByCode_ = true;
    try {
        ClickedByChange();
    } catch (...) {
        settingByCode_ = false;
        throw;
    }
    settingByCode_ = false;
    ValueChanged();
}

void TDBRadioGroup::indexChangedByUser()
{
    ClickedByChange();
    // The click handler has already run by now. If the dataset refuses to go into edit,
    // ValueChanged reloads and the field's item is selected again.
    ValueChanged();
}

void TDBRadioGroup::DoEnter()
{
    EnterControl();
    TControl::DoEnter();
}

void TDBRadioGroup::DoExit()
{
    TControl::DoExit();
    LeaveControl();
}

void TDBRadioGroup::LoadValue(TField* field, bool)
{
    // A load that moves the index runs the click handler as well, so a handler must expect calls
    // caused by a change of record and not only by the user.
    if (setIndex(itemIndexOf(Items(), values_, field)))
        ClickedByChange();
}

void TDBRadioGroup::StoreValue(TField* field) { storeItem(field, Items(), values_, ItemIndex()); }

// --- editors with Properties and Style --------------------------------------------------------

TcxDBTextEdit::TcxDBTextEdit(QWidget* parent) : TcxTextEditBase(parent), TDBControlBinding(this)
{
    connect(this, &QLineEdit::textChanged, this, [this] { ValueChanged(); });
}

void TcxDBTextEdit::DoEnter()
{
    EnterControl();
    TcxTextEditBase::DoEnter();
}

void TcxDBTextEdit::DoExit()
{
    TcxTextEditBase::DoExit();
    LeaveControl();
}

void TcxDBTextEdit::LoadValue(TField* field, bool editing)
{
    SetText(!field ? QString() : editing ? field->Text() : field->DisplayText());
}

void TcxDBTextEdit::StoreValue(TField* field) { field->SetText(Text()); }

TcxDBNumberEditBase::TcxDBNumberEditBase(QWidget* parent) : TcxNumberEditBase(parent), TDBControlBinding(this)
{
    connect(this, &QLineEdit::textChanged, this, [this] { ValueChanged(); });
}

void TcxDBNumberEditBase::DoEnter()
{
    EnterControl();
    TcxNumberEditBase::DoEnter();
}

void TcxDBNumberEditBase::DoExit()
{
    TcxNumberEditBase::DoExit();
    LeaveControl();
}

void TcxDBNumberEditBase::LoadValue(TField* field, bool)
{
    // Null is passed on as an empty value, so that it does not look like a zero.
    SetEditValue(field && !field->IsNull() ? Variant(field->AsFloat()) : Variant());
}

void TcxDBNumberEditBase::StoreValue(TField* field)
{
    const QString t = text().trimmed();
    // An emptied box stores Null and not 0, which mirrors how LoadValue shows a Null.
    if (t.isEmpty()) {
        field->Clear();
        return;
    }
    double v = 0;
    QString plain = t;
    // The text may show grouping that the parser is not given: with a comma as separator, 1,234.50
    // is parsed as 1234.50.
    plain.remove(DefaultFormatSettings().ThousandSeparator);
    // Raising leaves the change pending in UpdateRecord, so the typed text stays in the box to be
    // corrected. The message quotes it as typed, separators included.
    if (!TryStrToFloat(plain, v))
        throw korvel::Exception(QStringLiteral("'%1' is not a valid floating point value").arg(t));
    field->SetAsFloat(v);
}

TcxDBDateEdit::TcxDBDateEdit(QWidget* parent) : TcxDateEditBase(parent), TDBControlBinding(this)
{
    // Both this signal and the typing below may fire for one change; the second finds modified_
    // set and does nothing.
    connect(this, &TcxDateEditBase::dateChanged, this, [this] { ValueChanged(); });
    // A date half typed is a change of the record already.
    connect(this, &QLineEdit::textEdited, this, [this] { ValueChanged(); });
}

void TcxDBDateEdit::DoEnter()
{
    EnterControl();
    TcxDateEditBase::DoEnter();
}

void TcxDBDateEdit::DoExit()
{
    TcxDateEditBase::DoExit();
    LeaveControl();
}

void TcxDBDateEdit::LoadValue(TField* field, bool)
{
    // FromDate marks the value as a date, while the field delivers it as a plain date-time number.
    SetEditValue(field && !field->IsNull() ? Variant::FromDate(field->AsDateTime()) : Variant());
}

void TcxDBDateEdit::StoreValue(TField* field)
{
    if (IsEmpty())
        field->Clear();
    else
        field->SetAsDateTime(Date());
}

TcxDBMemo::TcxDBMemo(QWidget* parent) : TcxMemoBase(parent), TDBControlBinding(this)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { ValueChanged(); });
}

void TcxDBMemo::DoEnter()
{
    EnterControl();
    TcxMemoBase::DoEnter();
}

void TcxDBMemo::DoExit()
{
    TcxMemoBase::DoExit();
    LeaveControl();
}

void TcxDBMemo::LoadValue(TField* field, bool) { SetText(field ? field->AsString() : QString()); }

void TcxDBMemo::StoreValue(TField* field) { field->SetAsString(Text()); }

TcxDBCheckBox::TcxDBCheckBox(QWidget* parent) : TcxCustomCheckBox(parent), TDBControlBinding(this)
{
    connect(this, &QCheckBox::toggled, this, [this] { ValueChanged(); });
}

void TcxDBCheckBox::SetValueChecked(const QString& v)
{
    valueChecked_ = v;
    // The field is read again under the new values.
    Reset();
}

void TcxDBCheckBox::SetValueUnchecked(const QString& v)
{
    valueUnchecked_ = v;
    Reset();
}

void TcxDBCheckBox::DoEnter()
{
    EnterControl();
    TcxCustomCheckBox::DoEnter();
}

void TcxDBCheckBox::DoExit()
{
    TcxCustomCheckBox::DoExit();
    LeaveControl();
}

void TcxDBCheckBox::LoadValue(TField* field, bool)
{
    // The editor follows its field quietly; its handlers report the user's changes.
    QSignalBlocker block(this);
    setChecked(field && matchesValue(field->Text(), valueChecked_));
}

void TcxDBCheckBox::StoreValue(TField* field) { field->SetText(firstValue(isChecked() ? valueChecked_ : valueUnchecked_)); }

TcxDBRadioGroup::TcxDBRadioGroup(QWidget* parent) : TcxCustomRadioGroup(parent), TDBControlBinding(this) {}

void TcxDBRadioGroup::SetValues(const QStringList& values)
{
    values_ = values;
    Reset();
}

void TcxDBRadioGroup::indexChangedByUser()
{
    // The base class deals with the choice first, before the dataset is asked to go into edit.
    TcxCustomRadioGroup::indexChangedByUser();
    ValueChanged();
}

void TcxDBRadioGroup::DoEnter()
{
    EnterControl();
    TcxCustomRadioGroup::DoEnter();
}

void TcxDBRadioGroup::DoExit()
{
    TcxCustomRadioGroup::DoExit();
    LeaveControl();
}

// Moves the selection without any click handler called here, unlike TDBRadioGroup, whose load runs
// it.
void TcxDBRadioGroup::LoadValue(TField* field, bool) { setIndex(itemIndexOf(Items(), values_, field)); }

void TcxDBRadioGroup::StoreValue(TField* field) { storeItem(field, Items(), values_, ItemIndex()); }

TcxDBLookupComboBox::TcxDBLookupComboBox(QWidget* parent)
    : QComboBox(parent), TcxCustomEdit(this), TDBControlBinding(this), list_(std::make_unique<TLookupList>(this, this, settingByCode_))
{
    TControl::SetColor(clWindow());
    setFocusPolicy(Qt::StrongFocus);
    setEditable(false);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // The editor announces its change before the binding puts the dataset into edit. Index
        // moves made by the list or by a load pass neither step.
        if (list_->changedByUser()) {
            Changed();
            ValueChanged();
        }
    });
}

// Cut here for the same reason as in TDBLookupComboBox: a refill needs the box alive.
TcxDBLookupComboBox::~TcxDBLookupComboBox() { list_->SetDataSource(nullptr); }

TDataSource* TcxDBLookupComboBox::ListSource() const { return list_->DataSource(); }

void TcxDBLookupComboBox::SetListSource(TDataSource* source) { list_->SetDataSource(source); }

QString TcxDBLookupComboBox::KeyFieldNames() const { return list_->keyField; }

void TcxDBLookupComboBox::SetKeyFieldNames(const QString& name) { list_->setKeyField(name); }

QString TcxDBLookupComboBox::ListFieldNames() const { return list_->listField; }

void TcxDBLookupComboBox::SetListFieldNames(const QString& name) { list_->setListField(name); }

Variant TcxDBLookupComboBox::EditValue() const { return list_->keyValue(); }

// On a bound box this marks a pending change and puts the dataset into edit; the field receives
// the key only when UpdateRecord runs.
void TcxDBLookupComboBox::SetEditValue(const Variant& v) { list_->setKeyValue(v); }

void TcxDBLookupComboBox::DoEnter()
{
    EnterControl();
    TcxCustomEdit::DoEnter();
}

void TcxDBLookupComboBox::DoExit()
{
    TcxCustomEdit::DoExit();
    LeaveControl();
}

void TcxDBLookupComboBox::LoadValue(TField* field, bool) { list_->load(field); }

void TcxDBLookupComboBox::StoreValue(TField* field) { list_->store(field); }

void TcxDBLookupComboBox::showPopup()
{
    // A read-only box can still take the focus, so opening the list is stopped here and keys are
    // filtered in keyPressEvent.
    if (!readOnly_)
        QComboBox::showPopup();
}

void TcxDBLookupComboBox::keyPressEvent(QKeyEvent* e)
{
    // Only keys that RefuseReadOnlyKey takes stop here; the others reach the box even when it is
    // read-only.
    if (readOnly_ && RefuseReadOnlyKey(e))
        return;
    QComboBox::keyPressEvent(e);
}

} // namespace korvel::ui
