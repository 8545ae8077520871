#pragma once
// The data-aware controls: each shows one field of its data source's current row and follows the
// row as the dataset scrolls or changes. A change made in the control puts the dataset into edit
// (when its data source allows it) and is written into the field when the focus leaves the
// control, when the dataset posts or moves, and on an explicit UpdateRecord; a value the field
// refuses raises there, so the focus stays on the control.
#include "platform/ui/controls.h"
#include "platform/ui/data_seam.h"

#include <memory>
#include <vector>

namespace korvel {
class TDataSet;
class TDataSource;
class TField;
} // namespace korvel

namespace korvel::ui {

class FieldLink;

// A row's field value as a grid or a list shows it: the field's display text on the current row,
// the display format (or the date and currency defaults) on the others.
QString FieldDisplayText(korvel::TDataSet* ds, int row, korvel::TField* field);

// True while a data-aware control bound to the dataset holds a change the user made that is not
// yet written into its field: a typed text counts as a change of its record at once.
bool ControlsHoldChange(const korvel::TDataSet* ds);

// What every data-aware control shares: the binding to a field of a data source and the
// bookkeeping of a pending change. The control side says how its value is shown and read.
class TDBControlBinding : public IDataAwareControl {
public:
    explicit TDBControlBinding(TControl* control);
    ~TDBControlBinding() override;

    korvel::TDataSource* DataSource() const override;
    void SetDataSource(korvel::TDataSource* source);
    QString DataField() const override { return dataField_; }
    void SetDataField(const QString& name);
    // The bound field of the open dataset, or nullptr.
    korvel::TField* Field() const;
    // True while the control holds a change not yet written into the field.
    bool FieldModified() const { return modified_; }
    void UpdateRecord() override;
    // Shows the field's value again, dropping a pending change.
    void Reset();

protected:
    // Shows the field's value (field may be nullptr: nothing to show); editing is true while the
    // control has the focus (edits show the edit text, otherwise the display text).
    virtual void LoadValue(korvel::TField* field, bool editing) = 0;
    // Writes the control's value into the field (the dataset is in edit).
    virtual void StoreValue(korvel::TField* field) = 0;
    // The control side reports a change of its value (by the user or by code). The dataset goes
    // into edit first; when it cannot, the change is undone.
    void ValueChanged();
    void EnterControl();
    void LeaveControl();
    bool Loading() const { return loading_; }

private:
    friend class FieldLink;
    // The lookup combo boxes' shared list handling reads and writes through the binding.
    friend class TLookupList;

// A row's field value as a grid or a list shows it: the field's display text on the current row,
// the display format (or the date and currency defaults) on the others.
QString FieldDisplayText(korvel::TDataSet* ds, int row, korvel::TField* field);
    void reload();
    // True when the field or its display format is not the one last shown.
    bool layoutMudou() const;
    TControl* control_;
    std::unique_ptr<FieldLink> link_;
    QString dataField_;
    // The field the name found, and the field list it was found in (0: none yet).
    mutable korvel::TField* achado_ = nullptr;
    mutable quint64 revisaoAchado_ = 0;
    bool modified_ = false;
    bool loading_ = false;
    bool enteringEdit_ = false;
    bool focused_ = false;
    // What the last load showed: the field and the display format it was shown with.
    bool carregado_ = false;
    korvel::TField* campoCarregado_ = nullptr;
    QString formatoCarregado_;
};

// --- edits --------------------------------------------------------------------------------

class TDBEdit : public TCustomMaskEdit, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBEdit)
public:
    explicit TDBEdit(QWidget* parent);
    void DoEnter() override;
    void DoExit() override;
    // A new mask shows the field's value again through it; the text it reshapes is no change.
    void SetEditMask(const QString& mask);

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;

private:
    bool reshaping_ = false;
};

// A date typed as dd/mm/yyyy into a masked edit; an empty mask is Null.
class TDBDateEdit : public TCustomMaskEdit, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBDateEdit)
public:
    explicit TDBDateEdit(QWidget* parent);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;
};

class TDBMemo : public TPlainMemoBase, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBMemo)
public:
    explicit TDBMemo(QWidget* parent);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;
};

// A label showing the field's display text; it never writes.
class TDBText : public QLabel, public TControl, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBText)
public:
    explicit TDBText(QWidget* parent);
    bool IsWindowed() const override { return false; }

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField*) override {}
};

// --- choices ------------------------------------------------------------------------------

// Ticked when the field's text is ValueChecked, written as ValueChecked or ValueUnchecked (the
// screens use "1" and "0"); a value that is neither shows unticked.
class TDBCheckBox : public TCustomCheckBox, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBCheckBox)
public:
    explicit TDBCheckBox(QWidget* parent);
    QString ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const QString& v);
    QString ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const QString& v);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;

private:
    QString valueChecked_ = QStringLiteral("True");
    QString valueUnchecked_ = QStringLiteral("False");
};

// The field's text in an editable or drop-down-list combo box of fixed items.
class TDBComboBox : public TCustomComboBox, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBComboBox)
public:
    explicit TDBComboBox(QWidget* parent);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;
};

// The rows of a list data source offered by their ListField; choosing one writes its KeyField
// value into the bound field. Without a bound field it keeps its KeyValue itself.
class TLookupList;

class TDBLookupComboBox : public TCustomComboBox, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBLookupComboBox)
public:
    explicit TDBLookupComboBox(QWidget* parent);
    ~TDBLookupComboBox() override;
    korvel::TDataSource* ListSource() const;
    void SetListSource(korvel::TDataSource* source);
    QString KeyField() const;
    void SetKeyField(const QString& name);
    QString ListField() const;
    void SetListField(const QString& name);
    // The key of the row shown (Null when none).
    Variant KeyValue() const;
    void SetKeyValue(const Variant& key);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;

private:
    std::unique_ptr<TLookupList> list_;
};

// Items with their Values (the stored text of each item; the item's caption when Values is
// empty).
class TDBRadioGroup : public TCustomRadioGroup, public TControl, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBRadioGroup)
public:
    explicit TDBRadioGroup(QWidget* parent);
    void SetCaption(const QString& caption) override;
    QStringList Values() const { return values_; }
    void SetValues(const QStringList& values);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    // Changing the item, also from code, runs the click handler.
    void SetItemIndex(int index);
    void DoEnter() override;
    void DoExit() override;

protected:
    void indexChangedByUser() override;
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;

private:
    QStringList values_;
    bool readOnly_ = false;
};

// --- editors with Properties and Style ----------------------------------------------------

class TcxDBTextEdit : public TcxTextEditBase, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBTextEdit)
public:
    explicit TcxDBTextEdit(QWidget* parent);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;
};

// The number editors write the number (Null when empty).
class TcxDBNumberEditBase : public TcxNumberEditBase, public TDBControlBinding {
    Q_OBJECT
public:
    explicit TcxDBNumberEditBase(QWidget* parent);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;
};

class TcxDBCalcEdit : public TcxDBNumberEditBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBCalcEdit)
public:
    explicit TcxDBCalcEdit(QWidget* parent) : TcxDBNumberEditBase(parent) {}
};

class TcxDBCurrencyEdit : public TcxDBNumberEditBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBCurrencyEdit)
public:
    explicit TcxDBCurrencyEdit(QWidget* parent) : TcxDBNumberEditBase(parent) { SetDecimals(2); }
};

class TcxDBSpinEdit : public TcxDBNumberEditBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBSpinEdit)
public:
    explicit TcxDBSpinEdit(QWidget* parent) : TcxDBNumberEditBase(parent) { SetDecimals(0); }
};

class TcxDBDateEdit : public TcxDateEditBase, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBDateEdit)
public:
    explicit TcxDBDateEdit(QWidget* parent);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;
};

class TcxDBMemo : public TcxMemoBase, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBMemo)
public:
    explicit TcxDBMemo(QWidget* parent);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;
};

// Properties.ValueChecked / ValueUnchecked as for the plain data-aware check box.
class TcxDBCheckBox : public TcxCustomCheckBox, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBCheckBox)
public:
    explicit TcxDBCheckBox(QWidget* parent);
    QString ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const QString& v);
    QString ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const QString& v);
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;

private:
    QString valueChecked_ = QStringLiteral("True");
    QString valueUnchecked_ = QStringLiteral("False");
};

// Items with their values (Properties.Items[i].Value; the caption when no value is given).
class TcxDBRadioGroup : public TcxCustomRadioGroup, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBRadioGroup)
public:
    explicit TcxDBRadioGroup(QWidget* parent);
    QStringList Values() const { return values_; }
    void SetValues(const QStringList& values);
    void DoEnter() override;
    void DoExit() override;

protected:
    void indexChangedByUser() override;
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;

private:
    QStringList values_;
};

// The lookup editor: Properties.ListSource, KeyFieldNames and ListFieldNames.
class TcxDBLookupComboBox : public QComboBox, public TcxCustomEdit, public TDBControlBinding {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBLookupComboBox)
public:
    explicit TcxDBLookupComboBox(QWidget* parent);
    ~TcxDBLookupComboBox() override;
    korvel::TDataSource* ListSource() const;
    void SetListSource(korvel::TDataSource* source);
    QString KeyFieldNames() const;
    void SetKeyFieldNames(const QString& name);
    QString ListFieldNames() const;
    void SetListFieldNames(const QString& name);
    bool PropertiesReadOnly() const override { return readOnly_; }
    void SetPropertiesReadOnly(bool on) override { readOnly_ = on; }
    Variant EditValue() const override;
    void SetEditValue(const Variant& v) override;
    void DoEnter() override;
    void DoExit() override;

protected:
    void LoadValue(korvel::TField* field, bool editing) override;
    void StoreValue(korvel::TField* field) override;
    void showPopup() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::unique_ptr<TLookupList> list_;
    bool readOnly_ = false;
};

} // namespace korvel::ui
