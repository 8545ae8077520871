#pragma once
// The visual controls the screens are built from, on Qt widgets. Each control is a Qt widget and a
// TControl: the TControl side carries what the screens' code expects of a control (tag, caption,
// hint, colour, tab stop, alignment, events). The class tree of the TControl side mirrors the
// one the screens tell apart (edit controls, memos, editors with a read-only "Properties" and a
// "Style" colour), so routines can match a control's exact class or any of its descendants.
#include "platform/core/datetime.h"
#include "platform/core/variant.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

class QCalendarWidget;

namespace korvel::ui {

class TForm;
class TPopupMenu;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A virtual-key code (VK_RETURN, VK_F3...), as the key handlers get it. It is a type of its own:
// comparing it with a Qt key code (Qt::Key_Return) or with a bare number does not compile, so a
// handler cannot test the wrong kind of code. Letters and digits are TKey('A'), TKey('0').
enum class TKey : int {};

// Virtual-key codes.
inline constexpr TKey VK_NONE{0}, VK_BACK{8}, VK_TAB{9}, VK_RETURN{13}, VK_SHIFT{16}, VK_CONTROL{17},
    VK_MENU{18}, VK_ESCAPE{27}, VK_SPACE{32}, VK_PRIOR{33}, VK_NEXT{34}, VK_END{35}, VK_HOME{36},
    VK_LEFT{37}, VK_UP{38}, VK_RIGHT{39}, VK_DOWN{40}, VK_INSERT{45}, VK_DELETE{46}, VK_F1{112},
    VK_F2{113}, VK_F3{114}, VK_F4{115}, VK_F5{116}, VK_F6{117}, VK_F7{118}, VK_F8{119}, VK_F9{120},
    VK_F10{121}, VK_F11{122}, VK_F12{123};

// The virtual-key code of a Qt key (VK_NONE when it has none).
TKey VirtualKey(int qtKey);

using TNotifyEvent = std::function<void(QObject* Sender)>;
// Setting Key to VK_NONE swallows the key.
using TKeyEvent = std::function<void(QObject* Sender, TKey& Key, Qt::KeyboardModifiers Shift)>;
// Key is the typed character (#13 for Enter); setting it to 0 swallows it.
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

// The system colours the screens use.
QColor clWhite();
QColor clWindow();  // edit background
QColor clMenu();    // the colour of read-only fields
QColor clBtnFace();

class TControl {
public:
    explicit TControl(QWidget* self);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    virtual const char* ClassName() const = 0;
    // Graphic controls (labels, speed buttons, bevels) are not windows and take no focus.
    virtual bool IsWindowed() const { return true; }

    QWidget* Widget() const { return self_; }
    QString Name() const;

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    void SetBounds(int left, int top, int width, int height);

    // The control's own visibility flag (a control on a hidden panel is still Visible).
    bool Visible() const;
    void SetVisible(bool v);
    bool Enabled() const;
    virtual void SetEnabled(bool v);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);

    QString Hint() const;
    void SetHint(const QString& hint);
    virtual QString Caption() const { return caption_; }
    virtual void SetCaption(const QString& caption) { caption_ = caption; }
    QColor Color() const { return color_; }
    virtual void SetColor(const QColor& color);
    void SetFont(const QFont& font);

    bool TabStop() const { return tabStop_; }
    virtual void SetTabStop(bool on);

    TPopupMenu* PopupMenu() const { return popup_; }
    void SetPopupMenu(TPopupMenu* menu) { popup_ = menu; }

    // The nearest enclosing control, and the controls this one holds directly, in child order.
    TControl* Parent() const;
    int ControlCount() const;
    TControl* Controls(int index) const;
    QList<TControl*> ControlList() const;
    // The form the control is on.
    TForm* Form() const;

    bool CanFocus() const;
    bool Focused() const;
    // Moves the focus here through the form: the current control's exit handler runs first and,
    // when it raises, the exception propagates and the focus stays where it was.
    void SetFocus();

    // Runs the click handler (as code does; exceptions propagate).
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Focus transitions; a data-aware control writes its field first when the focus leaves it.
    virtual void DoEnter();
    virtual void DoExit();

    // Lays out the aligned children (top, bottom, left, right, then client).
    void AlignControls();

protected:
    // Runs OnChange through the dispatcher when the user changed the value, directly when code did.
    void Changed();
    // For controls that fire OnClick when their value changes (check boxes, radio groups).
    void ClickedByChange();
    QWidget* self_;
    bool settingByCode_ = false;

private:
    int tag_ = 0;
    TAlign align_ = alNone;
    QString caption_;
    QColor color_;
    bool tabStop_ = true;
    TPopupMenu* popup_ = nullptr;
};

// The control of a widget: the widget itself or the nearest enclosing control (an editor's inner
// line edit belongs to the editor).
TControl* ControlOf(const QObject* widget);

// The widget's style's own icon. A style gives the same icon every time it is asked, and making
// it (reading its images of each size) costs more than the rest of a toolbar button, so each
// style makes each icon once; a widget with another style gets that style's icon.
QIcon StandardIcon(const QWidget* widget, QStyle::StandardPixmap which);

#define KORVEL_CONTROL_CLASS(Name) \
public: \
    const char* ClassName() const override { return #Name; }

// --- containers and decoration ------------------------------------------------------------

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public QFrame, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TPanel)
public:
    explicit TPanel(QWidget* parent);
    void SetCaption(const QString& caption) override;
    void SetColor(const QColor& color) override;
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TBevelCut bevelOuter_ = bvRaised;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public QWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TBevel)
public:
    explicit TBevel(QWidget* parent);
    bool IsWindowed() const override { return false; }
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TBevelShape shape_ = bsBox;
};

class TGroupBox : public QGroupBox, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TGroupBox)
public:
    explicit TGroupBox(QWidget* parent);
    void SetCaption(const QString& caption) override;
};

class TLabel : public QLabel, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TLabel)
public:
    explicit TLabel(QWidget* parent);
    bool IsWindowed() const override { return false; }
    void SetCaption(const QString& caption) override;
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);

private:
    void fitText();
    bool autoSize_ = true;
};

class TProgressBar : public QProgressBar, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TProgressBar)
public:
    explicit TProgressBar(QWidget* parent);
    int Position() const { return value(); }
    void SetPosition(int v) { setValue(v); }
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    void SetMin(int v) { setMinimum(v); }
    void SetMax(int v) { setMaximum(v); }
};

// --- buttons ------------------------------------------------------------------------------

// A flat tool-bar button that never takes the focus.
class TSpeedButton : public QToolButton, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TSpeedButton)
public:
    explicit TSpeedButton(QWidget* parent);
    bool IsWindowed() const override { return false; }
    void SetCaption(const QString& caption) override;
    void SetGlyph(const QIcon& icon);
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool on) { setAutoRaise(on); }
    bool Down() const { return isChecked(); }
    void SetDown(bool on);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g);

private:
    int groupIndex_ = 0;
};

class TButton : public QPushButton, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TButton)
public:
    explicit TButton(QWidget* parent);
    void SetCaption(const QString& caption) override;
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    // A button click hands its modal result to the form before its handler runs.
    void Click() override;

private:
    int modalResult_ = 0;
};

enum TToolButtonStyle { tbsButton, tbsSeparator, tbsDivider };

// A gap or divider line on a tool bar.
class TToolButton : public QWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TToolButton)
public:
    explicit TToolButton(QWidget* parent, TToolButtonStyle style = tbsDivider);
    TToolButtonStyle Style() const { return style_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TToolButtonStyle style_;
};

// A tool bar: its controls sit left to right; a control added to it, or shown or hidden, makes it
// pack its visible controls again in the order of their positions.
class TToolBar : public QWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TToolBar)
public:
    explicit TToolBar(QWidget* parent);
    int ButtonWidth() const { return buttonWidth_; }
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonSize(int width, int height);
    void SetColor(const QColor& color) override;
    // Packs the visible controls left to right in the order of their current Left.
    void Arrange();
    // Puts a new button at the right end of the bar.
    void Place(TControl* control);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool arranging_ = false;
};

// --- edit controls ------------------------------------------------------------------------

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Any edit control: a single-line edit, a masked edit, a memo, a rich-text memo, and later the
// data-aware ones.
class TCustomEdit : public TControl {
public:
    using TControl::TControl;
    virtual bool ReadOnly() const = 0;
    virtual void SetReadOnly(bool on) = 0;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SelectAll() = 0;
    void SetColor(const QColor& color) override;
};

// The single-line edits' shared implementation.
class TCustomLineEdit : public QLineEdit, public TCustomEdit {
    Q_OBJECT
public:
    explicit TCustomLineEdit(QWidget* parent);
    bool ReadOnly() const override { return isReadOnly(); }
    void SetReadOnly(bool on) override { setReadOnly(on); }
    QString Text() const override { return text(); }
    void SetText(const QString& t) override;
    void SelectAll() override { selectAll(); }
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int n) { setMaxLength(n > 0 ? n : 32767); }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c) { charCase_ = c; }
    bool Modified() const { return isModified(); }
    void SetModified(bool m) { setModified(m); }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TEditCharCase charCase_ = ecNormal;
};

class TEdit : public TCustomLineEdit {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TEdit)
public:
    explicit TEdit(QWidget* parent) : TCustomLineEdit(parent) {}
};

// Single-line edits with an edit mask in the original's notation ("!99/99/9999;1;_"): the
// masked edit and the data-aware edit.
class TCustomMaskEdit : public TCustomLineEdit {
    Q_OBJECT
public:
    explicit TCustomMaskEdit(QWidget* parent) : TCustomLineEdit(parent) {}
    QString EditMask() const { return editMask_; }
    void SetEditMask(const QString& mask);
    // With a mask whose second part is 0, the text without the literal characters.
    QString Text() const override;

protected:
    // A click into a masked edit that holds nothing typed yet puts the caret at its first
    // position, so that what is typed next fills the mask from its start.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // The characters typed into the mask's positions (no literals, no blanks).
    QString digitado() const;
    void caretNoInicioSeVazio();
    QString editMask_;
    bool saveLiterals_ = true;
};

class TMaskEdit : public TCustomMaskEdit {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TMaskEdit)
public:
    explicit TMaskEdit(QWidget* parent) : TCustomMaskEdit(parent) {}
};

// Memos: Enter breaks the line.
class TCustomMemo : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    virtual QStringList Lines() const = 0;
    virtual void SetLines(const QStringList& lines) = 0;
    void AddLine(const QString& line);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool on) { wantReturns_ = on; }

protected:
    bool wantReturns_ = true;
};

// The plain-text memos' shared implementation (the memo and the data-aware memo).
class TPlainMemoBase : public QPlainTextEdit, public TCustomMemo {
    Q_OBJECT
public:
    explicit TPlainMemoBase(QWidget* parent);
    bool ReadOnly() const override { return isReadOnly(); }
    void SetReadOnly(bool on) override { setReadOnly(on); }
    QString Text() const override { return toPlainText(); }
    void SetText(const QString& t) override;
    void SelectAll() override { selectAll(); }
    QStringList Lines() const override;
    void SetLines(const QStringList& lines) override;
    void SetWordWrap(bool on) { setLineWrapMode(on ? WidgetWidth : NoWrap); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TMemo : public TPlainMemoBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TMemo)
public:
    explicit TMemo(QWidget* parent) : TPlainMemoBase(parent) {}
};

class TRichEdit : public QTextEdit, public TCustomMemo {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TRichEdit)
public:
    explicit TRichEdit(QWidget* parent);
    bool ReadOnly() const override { return isReadOnly(); }
    void SetReadOnly(bool on) override { setReadOnly(on); }
    QString Text() const override { return toPlainText(); }
    void SetText(const QString& t) override;
    void SelectAll() override { selectAll(); }
    QStringList Lines() const override;
    void SetLines(const QStringList& lines) override;
    // Coloured text runs, as the rich-text memos write their logs.
    void AppendColored(const QString& line, const QColor& color, bool bold = false);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// --- choice controls ----------------------------------------------------------------------

enum TComboBoxStyle { csDropDown, csDropDownList };

// The combo boxes' shared implementation (the combo box and the data-aware combo boxes).
// A read-only combo box passes the moving keys (Tab, Shift+Tab) on to the form and drops every
// other key; true when e was dropped.
bool RefuseReadOnlyKey(QKeyEvent* e);

class TCustomComboBox : public QComboBox, public TControl {
    Q_OBJECT
public:
    explicit TCustomComboBox(QWidget* parent);
    TComboBoxStyle Style() const { return isEditable() ? csDropDown : csDropDownList; }
    void SetStyle(TComboBoxStyle s);
    QStringList Items() const;
    void SetItems(const QStringList& items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i);
    QString Text() const { return currentText(); }
    void SetText(const QString& t);
    void SetColor(const QColor& color) override;
    // A read-only combo box shows its text and refuses every change by the user.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    TNotifyEvent OnSelect;

protected:
    void showPopup() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool readOnly_ = false;
};

class TComboBox : public TCustomComboBox {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TComboBox)
public:
    explicit TComboBox(QWidget* parent) : TCustomComboBox(parent) {}
};

// The check boxes' shared implementation (the check box and the data-aware one).
class TCustomCheckBox : public QCheckBox, public TControl {
    Q_OBJECT
public:
    explicit TCustomCheckBox(QWidget* parent);
    void SetCaption(const QString& caption) override;
    bool Checked() const { return isChecked(); }
    // Changing the value, also from code, runs the click handler.
    void SetChecked(bool on);
};

class TCheckBox : public TCustomCheckBox {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TCheckBox)
public:
    explicit TCheckBox(QWidget* parent) : TCustomCheckBox(parent) {}
};

class TRadioButton : public QRadioButton, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TRadioButton)
public:
    explicit TRadioButton(QWidget* parent);
    void SetCaption(const QString& caption) override;
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on);
};

// The radio groups' shared implementation: a framed set of radio buttons, one per item, laid out
// in columns; each item's button can be enabled on its own.
class TCustomRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TCustomRadioGroup(QWidget* parent);
    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    int ItemIndex() const { return itemIndex_; }
    int Columns() const { return columns_; }
    void SetColumns(int n);
    QRadioButton* Buttons(int index) const;
    void SetCaptionText(const QString& caption) { setTitle(caption); }

protected:
    // Selects an item; true when it changed.
    bool setIndex(int index);
    // Read-only, the buttons let the mouse through: the user cannot pick an item.
    void setButtonsReadOnly(bool on);
    virtual void indexChangedByUser() = 0;
    void resizeEvent(QResizeEvent* e) override;

private:
    void relayout();
    QStringList items_;
    QList<QRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool syncing_ = false;
};

class TRadioGroup : public TCustomRadioGroup, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TRadioGroup)
public:
    explicit TRadioGroup(QWidget* parent);
    void SetCaption(const QString& caption) override;
    // Changing the item, also from code, runs the click handler.
    void SetItemIndex(int index);

protected:
    void indexChangedByUser() override;
};

class TTabSheet;

class TPageControl : public QTabWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TPageControl)
public:
    explicit TPageControl(QWidget* parent);
    ~TPageControl() override;
    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.value(index); }
    TTabSheet* ActivePage() const;
    // Changing the page from code runs neither OnChanging nor OnChange, as in the original.
    void SetActivePage(TTabSheet* sheet);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

    // Asked before the user changes the page; setting AllowChange to false keeps it.
    std::function<void(QObject* Sender, bool& AllowChange)> OnChanging;

private:
    friend class TTabSheet;
    void addSheet(TTabSheet* sheet);
    void removeSheet(TTabSheet* sheet);
    void syncTab(TTabSheet* sheet);
    QList<TTabSheet*> pages_;
    int lastIndex_ = -1;
    bool byCode_ = false;
};

class TTabSheet : public QWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TTabSheet)
public:
    explicit TTabSheet(TPageControl* pageControl);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetCaption(const QString& caption) override;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool on);
    int PageIndex() const;
    void SetColor(const QColor& color) override;

private:
    friend class TPageControl;
    TPageControl* pageControl_;
    bool tabVisible_ = true;
};

// --- editors with a read-only "Properties" and a "Style" colour ----------------------------

class TcxCustomEdit : public TControl {
public:
    using TControl::TControl;
    virtual bool PropertiesReadOnly() const = 0;
    virtual void SetPropertiesReadOnly(bool on) = 0;
    QColor StyleColor() const { return Color(); }
    void SetStyleColor(const QColor& c) { SetColor(c); }
    virtual Variant EditValue() const = 0;
    virtual void SetEditValue(const Variant& v) = 0;
    void SetColor(const QColor& color) override;
};

class TcxTextEditBase : public QLineEdit, public TcxCustomEdit {
    Q_OBJECT
public:
    explicit TcxTextEditBase(QWidget* parent);
    bool PropertiesReadOnly() const override { return isReadOnly(); }
    void SetPropertiesReadOnly(bool on) override { setReadOnly(on); }
    QString Text() const { return text(); }
    void SetText(const QString& t);
    Variant EditValue() const override;
    void SetEditValue(const Variant& v) override;
};

class TcxTextEdit : public TcxTextEditBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxTextEdit)
public:
    explicit TcxTextEdit(QWidget* parent) : TcxTextEditBase(parent) {}
};

// A number editor (calculator and currency edits): the value is a float; empty text is Null.
class TcxNumberEditBase : public TcxTextEditBase {
    Q_OBJECT
public:
    explicit TcxNumberEditBase(QWidget* parent);
    double Value() const;
    void SetValue(double v);
    Variant EditValue() const override;
    void SetEditValue(const Variant& v) override;
    int Decimals() const { return decimals_; }
    void SetDecimals(int d) { decimals_ = d; }

private:
    int decimals_ = -1;  // -1: as many as the value has
};

class TcxCalcEdit : public TcxNumberEditBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxCalcEdit)
public:
    explicit TcxCalcEdit(QWidget* parent) : TcxNumberEditBase(parent) {}
};

class TcxCurrencyEdit : public TcxNumberEditBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxCurrencyEdit)
public:
    explicit TcxCurrencyEdit(QWidget* parent) : TcxNumberEditBase(parent) { SetDecimals(2); }
};

class TcxSpinEdit : public TcxNumberEditBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxSpinEdit)
public:
    explicit TcxSpinEdit(QWidget* parent) : TcxNumberEditBase(parent) { SetDecimals(0); }
};

// A date editor that can be empty (EditValue Null). The clerk types the digits of dd/mm/yyyy, with or
// without the slashes, and leaves with Tab like any edit; the drop-down button (or Alt+Down, F4) opens
// a calendar, on the date shown or, for an empty date, on today. A typed text that is not a date
// when the focus leaves gives the date shown back.
class TcxDateEditBase : public QLineEdit, public TcxCustomEdit {
    Q_OBJECT
public:
    explicit TcxDateEditBase(QWidget* parent);
    bool PropertiesReadOnly() const override { return isReadOnly(); }
    void SetPropertiesReadOnly(bool on) override;
    // The date as days since 1899-12-30; 0 when empty.
    TDateTime Date() const;
    void SetDate(TDateTime d);
    bool IsEmpty() const { return !date_.isValid(); }
    void Clear();
    Variant EditValue() const override;
    void SetEditValue(const Variant& v) override;
    // The date shown; invalid when empty.
    QDate date() const { return date_; }
    // With the time, the edit reads dd/mm/yyyy hh:mm:ss (a date typed without it is midnight).
    void SetShowTime(bool on);
    QDateTime dateTime() const { return date_.isValid() ? QDateTime(date_, time_) : QDateTime(); }
    void setDateTime(const QDateTime& dt);
    // The typed text read as a date: invalid when the text is blank or not a date.
    QDate TypedDate() const;
    // True when the text is blank or a complete date.
    bool TypedTextIsDate() const;
    void ShowCalendar();
    // The drop-down's calendar (made on first use).
    QCalendarWidget* calendarWidget();

signals:
    // The date changed, by the user (typing it whole, choosing it in the calendar) or by code.
    void dateChanged(const QDate& date);

public:
    void DoExit() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The date the user gave; shows it and reports the change.
    void userDate(const QDate& d);
    // Shows the date held, dropping what was typed.
    void showDate();

private:
    void setDateValue(const QDate& d, const QTime& t = QTime(0, 0));
    QTime TypedTime() const;
    QDate date_;
    QTime time_ = QTime(0, 0);
    bool showTime_ = false;
    QToolButton* button_;
    QWidget* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

class TcxDateEdit : public TcxDateEditBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDateEdit)
public:
    explicit TcxDateEdit(QWidget* parent) : TcxDateEditBase(parent) {}
};

class TcxMemoBase : public QPlainTextEdit, public TcxCustomEdit {
    Q_OBJECT
public:
    explicit TcxMemoBase(QWidget* parent);
    bool PropertiesReadOnly() const override { return isReadOnly(); }
    void SetPropertiesReadOnly(bool on) override { setReadOnly(on); }
    QString Text() const { return toPlainText(); }
    void SetText(const QString& t);
    Variant EditValue() const override;
    void SetEditValue(const Variant& v) override;
};

class TcxMemo : public TcxMemoBase {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxMemo)
public:
    explicit TcxMemo(QWidget* parent) : TcxMemoBase(parent) {}
};

class TcxCustomCheckBox : public QCheckBox, public TcxCustomEdit {
    Q_OBJECT
public:
    explicit TcxCustomCheckBox(QWidget* parent);
    void SetCaption(const QString& caption) override;
    bool PropertiesReadOnly() const override { return readOnly_; }
    void SetPropertiesReadOnly(bool on) override;
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on);
    Variant EditValue() const override { return Variant(isChecked()); }
    void SetEditValue(const Variant& v) override { SetChecked(!v.IsNull() && v.AsBoolean()); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool readOnly_ = false;
};

class TcxCheckBox : public TcxCustomCheckBox {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxCheckBox)
public:
    explicit TcxCheckBox(QWidget* parent) : TcxCustomCheckBox(parent) {}
};

class TcxCustomRadioGroup : public TCustomRadioGroup, public TcxCustomEdit {
    Q_OBJECT
public:
    explicit TcxCustomRadioGroup(QWidget* parent);
    void SetCaption(const QString& caption) override;
    bool PropertiesReadOnly() const override { return readOnly_; }
    void SetPropertiesReadOnly(bool on) override;
    void SetItemIndex(int index);
    Variant EditValue() const override { return ItemIndex() < 0 ? Variant() : Variant(ItemIndex()); }
    void SetEditValue(const Variant& v) override { SetItemIndex(v.IsNull() ? -1 : int(v.AsInteger())); }

protected:
    void indexChangedByUser() override;

private:
    bool readOnly_ = false;
};

class TcxRadioGroup : public TcxCustomRadioGroup {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxRadioGroup)
public:
    explicit TcxRadioGroup(QWidget* parent) : TcxCustomRadioGroup(parent) {}
};

} // namespace korvel::ui
