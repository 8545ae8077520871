#include "platform/ui/controls.h"

#include "platform/ui/data_seam.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QVariant>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <algorithm>
#include <climits>
#include <typeinfo>
#include <unordered_map>

namespace korvel::ui {

QColor clWhite() { return QColor(255, 255, 255); }
QColor clWindow() { return QColor(255, 255, 255); }
QColor clMenu() { return QColor(240, 240, 240); }
QColor clBtnFace() { return QColor(240, 240, 240); }

TKey VirtualKey(int k)
{
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return TKey('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return TKey('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return TKey(int(VK_F1) + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return VK_NONE;
    }
}

namespace {

void showEditLook(TControl* c);

// Watches a control's widget for what the control side needs: texts set through properties
// (the language tables set "Caption", "Hint", "Text"), layout of aligned children, context menus
// and double clicks.
class ControlHook : public QObject {
public:
    ControlHook(TControl* c) : QObject(c->Widget()), control_(c) { c->Widget()->installEventFilter(this); }
    TControl* Control() const { return control_; }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != control_->Widget())
            return false;
        switch (e->type()) {
        case QEvent::DynamicPropertyChange: {
            const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
            const QVariant v = o->property(name.constData());
            if (!v.isValid())
                break;
            if (name == "Caption" || name == "Text") {
                if (auto ce = dynamic_cast<TCustomEdit*>(control_); ce && name == "Text")
                    ce->SetText(v.toString());
                else
                    control_->SetCaption(v.toString());
            } else if (name == "Hint")
                control_->SetHint(v.toString());
            break;
        }
        case QEvent::Resize:
        case QEvent::Show:
            // An edit made on a panel already disabled has had no change of its own.
            if (e->type() == QEvent::Show)
                showEditLook(control_);
            control_->AlignControls();
            break;
        case QEvent::ContextMenu:
            if (TPopupMenu* m = control_->PopupMenu()) {
                auto* ce = static_cast<QContextMenuEvent*>(e);
                m->Popup(ce->globalPos().x(), ce->globalPos().y());
                return true;
            }
            break;
        case QEvent::ReadOnlyChange:
        case QEvent::EnabledChange:
            showEditLook(control_);
            break;
        case QEvent::MouseButtonDblClick:
            if (control_->OnDblClick)
                RunHandler(o, [&] { control_->OnDblClick(o); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    TControl* control_;
};

// Re-aligns the parent when an aligned child is shown, hidden or resized.
void realignParent(TControl* c)
{
    if (c->Align() == alNone)
        return;
    if (TControl* p = ControlOf(c->Widget()->parentWidget()))
        p->AlignControls();
}

} // namespace

// --- TControl ---------------------------------------------------------------------------------

TControl::TControl(QWidget* self) : self_(self)
{
    new ControlHook(this);
    // Controls are visible when made, also on a form that is already showing.
    if (!self->isWindow() && self->parentWidget() && self->parentWidget()->isVisible())
        self->setVisible(true);
}

TControl::~TControl()
{
    // The widget outlives this part of the object (a form's dialog still hides itself): its hook must
    // not reach the control any more.
    for (QObject* filho : self_->children())
        if (auto* hook = dynamic_cast<ControlHook*>(filho); hook && hook->Control() == this) {
            delete hook;
            break;
        }
}

QString TControl::Name() const { return self_->objectName(); }

int TControl::Left() const { return self_->x(); }
int TControl::Top() const { return self_->y(); }
int TControl::Width() const { return self_->width(); }
int TControl::Height() const { return self_->height(); }
void TControl::SetLeft(int v) { self_->move(v, self_->y()); }
void TControl::SetTop(int v) { self_->move(self_->x(), v); }
void TControl::SetWidth(int v)
{
    self_->resize(v, self_->height());
    realignParent(this);
}
void TControl::SetHeight(int v)
{
    self_->resize(self_->width(), v);
    realignParent(this);
}
void TControl::SetBounds(int l, int t, int w, int h)
{
    self_->setGeometry(l, t, w, h);
    realignParent(this);
}

bool TControl::Visible() const { return !self_->isHidden(); }

void TControl::SetVisible(bool v)
{
    self_->setVisible(v);
    realignParent(this);
}

bool TControl::Enabled() const { return self_->isEnabledTo(self_->parentWidget()) || !self_->parentWidget(); }
void TControl::SetEnabled(bool v) { self_->setEnabled(v); }

void TControl::SetAlign(TAlign a)
{
    align_ = a;
    realignParent(this);
}

QString TControl::Hint() const { return self_->toolTip(); }
void TControl::SetHint(const QString& hint) { self_->setToolTip(hint); }

void TControl::SetColor(const QColor& color)
{
    color_ = color;
    QPalette p = self_->palette();
    p.setColor(QPalette::Window, color);
    self_->setPalette(p);
    self_->setAutoFillBackground(true);
}

void TControl::SetFont(const QFont& font) { self_->setFont(font); }

void TControl::SetTabStop(bool on)
{
    tabStop_ = on;
    if (self_->focusPolicy() != Qt::NoFocus)
        self_->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

namespace {

// A cross cast from QObject to TControl walks the whole class hierarchy each time, and the
// screens ask it for every child of every container they align or enable. Its answer depends
// only on the object's dynamic type (no control class has a virtual base, so the TControl part
// sits at a fixed offset in each type; typeid follows the same vtable as the cast while a control
// is being built or destroyed): the offset found for the first object of a type serves the rest.
TControl* controlCast(QObject* o)
{
    constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    static std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
    const std::type_info* type = &typeid(*o);
    auto it = offsets.find(type);
    if (it == offsets.end()) {
        TControl* c = dynamic_cast<TControl*>(o);
        offsets.emplace(type, c ? reinterpret_cast<char*>(c) - reinterpret_cast<char*>(o) : kNone);
        return c;
    }
    return it->second == kNone ? nullptr : reinterpret_cast<TControl*>(reinterpret_cast<char*>(o) + it->second);
}

} // namespace

TControl* ControlOf(const QObject* o)
{
    for (; o; o = o->parent()) {
        if (auto c = controlCast(const_cast<QObject*>(o)))
            return c;
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow())
            return nullptr;
    }
    return nullptr;
}

namespace {
// The icons a style has made, kept as its child so they go with it.
class IconesDoEstilo : public QObject {
public:
    explicit IconesDoEstilo(QStyle* style) : QObject(style) {}
    QHash<int, QIcon> icones;
};
} // namespace

QIcon StandardIcon(const QWidget* widget, QStyle::StandardPixmap which)
{
    QStyle* style = widget->style();
    IconesDoEstilo* feitos = nullptr;
    for (QObject* filho : style->children())
        if ((feitos = dynamic_cast<IconesDoEstilo*>(filho)))
            break;
    if (!feitos)
        feitos = new IconesDoEstilo(style);
    auto it = feitos->icones.constFind(int(which));
    if (it != feitos->icones.constEnd())
        return *it;
    const QIcon icone = style->standardIcon(which);
    feitos->icones.insert(int(which), icone);
    return icone;
}

TControl* TControl::Parent() const
{
    if (self_->isWindow())
        return nullptr;
    return ControlOf(self_->parentWidget());
}

namespace {
// Edits and combo boxes paint their text area with the Base role, not the Window one.
void setBaseColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

// A single-line edit that takes no typing (read-only, or disabled itself or through its panel)
// shows the button face as the fields the forms lock by colour; open again, the colour it was given.
void showEditLook(TControl* c)
{
    auto* e = qobject_cast<QLineEdit*>(c->Widget());
    if (!e)
        return;
    const bool travado = e->isReadOnly() || !e->isEnabled();
    setBaseColor(e, travado ? clBtnFace() : (c->Color().isValid() ? c->Color() : clWindow()));
}

// The controls under o, through plain widgets between them; each one found goes to found.
template <class Found>
void collectControls(const QObject* o, Found&& found)
{
    for (QObject* child : o->children()) {
        if (!child->isWidgetType() || static_cast<QWidget*>(child)->isWindow())
            continue;
        if (auto c = controlCast(child))
            found(c);
        else
            collectControls(child, found);
    }
}
} // namespace

QList<TControl*> TControl::ControlList() const
{
    QList<TControl*> out;
    collectControls(self_, [&out](TControl* c) { out.append(c); });
    return out;
}

int TControl::ControlCount() const
{
    int count = 0;
    collectControls(self_, [&count](TControl*) { ++count; });
    return count;
}
TControl* TControl::Controls(int index) const { return ControlList().value(index); }

TForm* TControl::Form() const
{
    return dynamic_cast<TForm*>(self_->window());
}

bool TControl::CanFocus() const
{
    if (!IsWindowed() || self_->focusPolicy() == Qt::NoFocus)
        return false;
    for (const QWidget* w = self_; w; w = w->parentWidget()) {
        if (w->isHidden() || !w->isEnabled())
            return false;
        if (w->isWindow())
            break;
    }
    return true;
}

bool TControl::Focused() const
{
    TForm* f = Form();
    return f && f->ActiveControl() == this;
}

void TControl::SetFocus()
{
    if (TForm* f = Form())
        f->SetActiveControl(this);
    else
        self_->setFocus();
}

void TControl::Click()
{
    if (OnClick)
        OnClick(self_);
}

void TControl::DoEnter()
{
    if (OnEnter)
        OnEnter(self_);
}

void TControl::DoExit()
{
    if (auto d = dynamic_cast<IDataAwareControl*>(this))
        d->UpdateRecord();
    if (OnExit)
        OnExit(self_);
}

void TControl::Changed()
{
    if (!OnChange)
        return;
    if (settingByCode_)
        OnChange(self_);
    else
        RunHandler(self_, [&] { OnChange(self_); });
}

void TControl::ClickedByChange()
{
    if (!OnClick)
        return;
    if (settingByCode_)
        OnClick(self_);
    else
        RunHandler(self_, [&] { OnClick(self_); });
}

void TControl::AlignControls()
{
    QRect area = self_->contentsRect();
    if (auto* gb = dynamic_cast<QGroupBox*>(self_)) {
        area = area.adjusted(2, gb->fontMetrics().height() + 2, -2, -2);
    }
    const QList<TControl*> children = ControlList();
    auto place = [&](TAlign which) {
        for (TControl* c : children) {
            if (c->Align() != which || c->Widget()->isHidden() || c->Widget()->parentWidget() != self_)
                continue;
            QWidget* w = c->Widget();
            switch (which) {
            case alTop:
                w->setGeometry(area.left(), area.top(), area.width(), w->height());
                area.setTop(area.top() + w->height());
                break;
            case alBottom:
                w->setGeometry(area.left(), area.bottom() + 1 - w->height(), area.width(), w->height());
                area.setBottom(area.bottom() - w->height());
                break;
            case alLeft:
                w->setGeometry(area.left(), area.top(), w->width(), area.height());
                area.setLeft(area.left() + w->width());
                break;
            case alRight:
                w->setGeometry(area.right() + 1 - w->width(), area.top(), w->width(), area.height());
                area.setRight(area.right() - w->width());
                break;
            case alClient:
                w->setGeometry(area);
                break;
            case alNone:
                break;
            }
        }
    };
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
        place(a);
}

// --- containers and decoration ------------------------------------------------------------

TPanel::TPanel(QWidget* parent) : QFrame(parent), TControl(this)
{
    SetColor(clBtnFace());
}

void TPanel::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    update();
}

void TPanel::SetColor(const QColor& color)
{
    TControl::SetColor(color);
    update();
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    bevelOuter_ = cut;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (bevelOuter_ != bvNone) {
        const QColor light = Color().lighter(125), dark = Color().darker(135);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(bevelOuter_ == bvRaised ? light : dark);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bevelOuter_ == bvRaised ? dark : light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if (!Caption().isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, Caption());
    }
}

TBevel::TBevel(QWidget* parent) : QWidget(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::SetShape(TBevelShape shape)
{
    shape_ = shape;
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor dark(160, 160, 160), light(255, 255, 255);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    auto hline = [&](int y) {
        p.setPen(dark);
        p.drawLine(r.left(), y, r.right(), y);
        p.setPen(light);
        p.drawLine(r.left(), y + 1, r.right(), y + 1);
    };
    switch (shape_) {
    case bsTopLine: hline(r.top()); break;
    case bsBottomLine: hline(r.bottom() - 1); break;
    case bsLeftLine: p.setPen(dark); p.drawLine(r.left(), r.top(), r.left(), r.bottom()); break;
    case bsRightLine: p.setPen(dark); p.drawLine(r.right(), r.top(), r.right(), r.bottom()); break;
    case bsBox:
    case bsFrame: p.setPen(dark); p.drawRect(r); break;
    case bsSpacer: break;
    }
}

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent), TControl(this) {}

void TGroupBox::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    setTitle(caption);
}

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    QString shown = caption;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    setText(shown);
    if (autoSize_)
        fitText();
}

void TLabel::SetAutoSize(bool on)
{
    autoSize_ = on;
    if (on)
        fitText();
}

void TLabel::fitText()
{
    // The size adjustSize gives, kept by everything a label's text measures by: screens put the
    // same captions in the same font again and again, and each measuring lays the text out anew.
    ensurePolished();
    static QHash<QString, QSize> sizes;
    const QMargins m = contentsMargins();
    const QSize lo = minimumSize(), hi = maximumSize();
    const QString key = font().key() + QLatin1Char('\x1f') + text() + QLatin1Char('\x1f')
                        + QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                              .arg(int(alignment()))
                              .arg(margin())
                              .arg(indent())
                              .arg(int(wordWrap()) | int(buddy() != nullptr) << 1 | int(textFormat()) << 2 | int(layoutDirection()) << 4)
                              .arg(frameWidth())
                              .arg(QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom()))
                              .arg(QStringLiteral("%1,%2,%3,%4").arg(lo.width()).arg(lo.height()).arg(hi.width()).arg(hi.height()))
                              .arg(logicalDpiY())
                              .arg(quintptr(style()));
    if (const auto it = sizes.constFind(key); it != sizes.constEnd()) {
        resize(*it);
        return;
    }
    adjustSize();
    if (sizes.size() > 20000)
        sizes.clear();
    sizes.insert(key, size());
}

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent), TControl(this)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

// --- buttons ------------------------------------------------------------------------------

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, [this] {
        RunHandler(this, [this] {
            // A pressed button never does nothing: one without an action says so.
            if (groupIndex_ == 0)
                RaiseWhenUnfinished(this, bool(OnClick));
            Click();
        });
    });
    if (auto* bar = dynamic_cast<TToolBar*>(parent))
        bar->Place(this);
}

void TSpeedButton::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    setText(caption);
}

void TSpeedButton::SetGlyph(const QIcon& icon)
{
    setIcon(icon);
    setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetDown(bool on)
{
    setCheckable(on || groupIndex_ != 0);
    setChecked(on);
}

void TSpeedButton::SetGroupIndex(int g)
{
    groupIndex_ = g;
    setCheckable(g != 0);
}

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(this)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        RunHandler(this, [this] {
            // A button that closes its dialog by its result has an action of its own.
            RaiseWhenUnfinished(this, bool(OnClick) || modalResult_ != 0);
            Click();
        });
    });
}

void TButton::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    setText(caption);
}

void TButton::Click()
{
    if (TForm* f = Form(); f && modalResult_ != mrNone)
        f->SetModalResult(modalResult_);
    TControl::Click();
}

TToolButton::TToolButton(QWidget* parent, TToolButtonStyle style) : QWidget(parent), TControl(this), style_(style)
{
    setFocusPolicy(Qt::NoFocus);
    resize(8, parent ? parent->height() : 22);
    if (auto* bar = dynamic_cast<TToolBar*>(parent))
        bar->Place(this);
}

void TToolButton::paintEvent(QPaintEvent*)
{
    if (style_ != tbsDivider)
        return;
    QPainter p(this);
    const int x = width() / 2;
    p.setPen(QColor(200, 200, 200));
    p.drawLine(x, 3, x, height() - 4);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(x + 1, 3, x + 1, height() - 4);
}

TToolBar::TToolBar(QWidget* parent) : QWidget(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    // Its own size changes pack the buttons again (a narrow window wraps them).
    installEventFilter(this);
}

void TToolBar::SetButtonSize(int width, int height)
{
    buttonWidth_ = width;
    buttonHeight_ = height;
    for (TControl* c : ControlList())
        if (dynamic_cast<TSpeedButton*>(c))
            c->Widget()->resize(width, height);
        else if (dynamic_cast<TToolButton*>(c))
            c->Widget()->resize(c->Width(), height);
    Arrange();
}

void TToolBar::SetColor(const QColor& color) { TControl::SetColor(color); }

void TToolBar::Arrange()
{
    if (arranging_)
        return;
    arranging_ = true;
    QList<TControl*> visible;
    for (TControl* c : ControlList())
        if (c->Visible())
            visible.append(c);
    // In the order of the lines, then of the positions on each line.
    const int linha = std::max(1, buttonHeight_);
    std::stable_sort(visible.begin(), visible.end(), [linha](TControl* a, TControl* b) {
        const int la = a->Top() / linha, lb = b->Top() / linha;
        return la != lb ? la < lb : a->Left() < b->Left();
    });
    // A shown bar narrower than its buttons wraps them onto more lines and grows the strip
    // that holds it, so no button is cut off.
    const bool quebra = isVisible() && width() > 0;
    int x = 0, y = 0;
    for (TControl* c : visible) {
        if (quebra && x > 0 && x + c->Width() > width()) {
            x = 0;
            y += linha;
        }
        c->Widget()->move(x, y);
        x += c->Width();
    }
    const int linhas = y / linha + 1;
    const int antes = std::max(1, property("korvel_linhas").toInt());
    auto* faixa = dynamic_cast<TPanel*>(parentWidget());
    if (linhas != antes && faixa && Align() == alClient && (faixa->Align() == alTop || faixa->Align() == alBottom)) {
        setProperty("korvel_linhas", linhas);
        faixa->SetHeight(faixa->height() + (linhas - antes) * linha);
    }
    arranging_ = false;
}

bool TToolBar::event(QEvent* e)
{
    if (e->type() == QEvent::ChildAdded) {
        auto* ce = static_cast<QChildEvent*>(e);
        if (ce->child()->isWidgetType())
            ce->child()->installEventFilter(this);
    }
    return QWidget::event(e);
}

void TToolBar::Place(TControl* c)
{
    // A new control goes to the right end of the bar, at the bar's button size.
    int right = 0;
    for (TControl* other : ControlList())
        if (other != c && other->Visible())
            right = std::max(right, other->Left() + other->Width());
    QWidget* w = c->Widget();
    if (dynamic_cast<TSpeedButton*>(c))
        w->resize(buttonWidth_, buttonHeight_);
    else
        w->resize(w->width(), buttonHeight_);
    w->move(right, 0);
}

bool TToolBar::eventFilter(QObject* o, QEvent* e)
{
    if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) && o->parent() == this)
        Arrange();
    if (o == this && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        Arrange();
    return QWidget::eventFilter(o, e);
}

// --- edit controls ------------------------------------------------------------------------

void TCustomEdit::SetColor(const QColor& color)
{
    TControl::SetColor(color);
    setBaseColor(Widget(), color);
    showEditLook(this);
}

TCustomLineEdit::TCustomLineEdit(QWidget* parent) : QLineEdit(parent), TCustomEdit(this)
{
    TControl::SetColor(clWindow());
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::textChanged, this, [this] { Changed(); });
}

void TCustomLineEdit::SetText(const QString& t)
{
    // The same text on an edit left as setting it leaves one (no focus, caret at the end,
    // nothing selected, no undo, not modified): setting it again would change nothing.
    if (t == text() && !hasFocus() && inputMask().isEmpty() && cursorPosition() == t.size() && !hasSelectedText()
        && !isUndoAvailable() && !isRedoAvailable() && !isModified())
        return;
    settingByCode_ = true;
    setText(t);
    settingByCode_ = false;
}

void TCustomLineEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    if (charCase_ != ecNormal && !t.isEmpty() && t.at(0).isLetter()) {
        const QString c = charCase_ == ecUpperCase ? t.toUpper() : t.toLower();
        QKeyEvent changed(e->type(), e->key(), e->modifiers(), c, e->isAutoRepeat(), e->count());
        QLineEdit::keyPressEvent(&changed);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TCustomMaskEdit::SetEditMask(const QString& mask)
{
    editMask_ = mask;
    // The original's mask: pattern ; save literals (0/1) ; blank character.
    const QStringList parts = mask.split(QLatin1Char(';'));
    QString pattern = parts.value(0);
    saveLiterals_ = parts.size() < 2 || parts[1] != QLatin1String("0");
    const QString blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2].left(1) : QStringLiteral("_");
    QString qt;
    bool upper = false, lower = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        switch (c.unicode()) {
        case '!': break;  // leading blanks: no equivalent needed
        case '>': upper = true; lower = false; qt += QLatin1Char('>'); break;
        case '<':
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('>')) { ++i; upper = lower = false; qt += QLatin1Char('!'); }
            else { lower = true; upper = false; qt += QLatin1Char('<'); }
            break;
        case '0': qt += QLatin1Char('9'); break;  // digit required (Qt's 9)
        case '9': qt += QLatin1Char('0'); break;  // digit optional (Qt's 0)
        case '#': qt += QLatin1Char('#'); break;
        case 'L': qt += QLatin1Char('A'); break;  // letter required
        case 'l': qt += QLatin1Char('a'); break;
        case 'A': qt += QLatin1Char('N'); break;  // alphanumeric required
        case 'a': qt += QLatin1Char('n'); break;
        case 'C': qt += QLatin1Char('X'); break;  // any character required
        case 'c': qt += QLatin1Char('x'); break;
        case '\\':
            if (i + 1 < pattern.size()) { qt += QLatin1Char('\\'); qt += pattern[++i]; }
            break;
        case '_': qt += QLatin1Char(' '); break;
        default:
            if (QStringLiteral("AaNnXx90Dd#HhBb><!;\\").contains(c))
                qt += QLatin1Char('\\');
            qt += c;
        }
    }
    (void)upper;
    (void)lower;
    setInputMask(pattern.isEmpty() ? QString() : qt + QLatin1Char(';') + blank);
}

QString TCustomMaskEdit::Text() const
{
    if (inputMask().isEmpty() || saveLiterals_)
        return text();
    return digitado();
}

void TCustomMaskEdit::caretNoInicioSeVazio()
{
    if (!inputMask().isEmpty() && !hasSelectedText() && digitado().isEmpty())
        setCursorPosition(0);
}

void TCustomMaskEdit::mousePressEvent(QMouseEvent* e)
{
    TCustomLineEdit::mousePressEvent(e);
    caretNoInicioSeVazio();
}

void TCustomMaskEdit::mouseReleaseEvent(QMouseEvent* e)
{
    TCustomLineEdit::mouseReleaseEvent(e);
    caretNoInicioSeVazio();
}

QString TCustomMaskEdit::digitado() const
{
    // Only the characters typed into the mask's positions.
    const QString display = displayText();
    const QString mask = inputMask().section(QLatin1Char(';'), 0, 0);
    QString out;
    int pos = 0;
    for (int i = 0; i < mask.size() && pos < display.size(); ++i) {
        const QChar m = mask[i];
        if (m == QLatin1Char('\\')) { ++i; ++pos; continue; }
        if (QStringLiteral("><!").contains(m))
            continue;
        if (QStringLiteral("AaNnXx90Dd#HhBb").contains(m)) {
            const QChar ch = display[pos];
            const QString blank = inputMask().section(QLatin1Char(';'), 1, 1);
            if (blank.isEmpty() || ch != blank[0])
                out += ch;
        }
        ++pos;
    }
    return out.trimmed();
}

void TCustomMemo::AddLine(const QString& line)
{
    QStringList l = Lines();
    l.append(line);
    SetLines(l);
}

TPlainMemoBase::TPlainMemoBase(QWidget* parent) : QPlainTextEdit(parent), TCustomMemo(this)
{
    TControl::SetColor(clWindow());
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
}

void TPlainMemoBase::SetText(const QString& t)
{
    settingByCode_ = true;
    setPlainText(t);
    settingByCode_ = false;
}

QStringList TPlainMemoBase::Lines() const
{
    const QString t = toPlainText();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

void TPlainMemoBase::SetLines(const QStringList& lines) { SetText(lines.join(QLatin1Char('\n'))); }

void TPlainMemoBase::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !wantReturns_) {
        e->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent), TCustomMemo(this)
{
    TControl::SetColor(clWindow());
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, [this] { Changed(); });
}

void TRichEdit::SetText(const QString& t)
{
    settingByCode_ = true;
    setPlainText(t);
    settingByCode_ = false;
}

QStringList TRichEdit::Lines() const
{
    const QString t = toPlainText();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

void TRichEdit::SetLines(const QStringList& lines) { SetText(lines.join(QLatin1Char('\n'))); }

void TRichEdit::AppendColored(const QString& line, const QColor& color, bool bold)
{
    QTextCursor cur(document());
    cur.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        cur.insertBlock();
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    cur.insertText(line, f);
}

void TRichEdit::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !wantReturns_) {
        e->ignore();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

// --- choice controls ----------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(QWidget* parent) : QComboBox(parent), TControl(this)
{
    TControl::SetColor(clWindow());
    setFocusPolicy(Qt::StrongFocus);
    // Editable through a line edit of its own, as setEditable(true) makes it, without the
    // drop-down list setEditable builds at once: that list is made when the box first opens,
    // as it is for any box (a box cost a screen a quarter of a millisecond to make and free).
    auto* edit = new QLineEdit(this);
    edit->setPalette(palette());
    setLineEdit(edit);
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    setInsertPolicy(QComboBox::NoInsert);
    // Unlike an edit, a combo box reports only the user's changes.
    connect(this, &QComboBox::currentTextChanged, this, [this] {
        if (!settingByCode_)
            Changed();
    });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        if (OnSelect)
            RunHandler(this, [this] { OnSelect(this); });
        if (OnClick)
            RunHandler(this, [this] { OnClick(this); });
    });
}

void TCustomComboBox::SetStyle(TComboBoxStyle s)
{
    setEditable(s == csDropDown);
    if (isEditable())
        setInsertPolicy(QComboBox::NoInsert);
}

QStringList TCustomComboBox::Items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void TCustomComboBox::SetItems(const QStringList& items)
{
    settingByCode_ = true;
    const QString keep = currentText();
    clear();
    addItems(items);
    if (isEditable()) {
        setCurrentIndex(-1);
        setEditText(keep);
    } else
        setCurrentIndex(-1);
    settingByCode_ = false;
}

void TCustomComboBox::SetItemIndex(int i)
{
    settingByCode_ = true;
    setCurrentIndex(i);
    if (i < 0 && isEditable())
        setEditText(QString());
    settingByCode_ = false;
}

void TCustomComboBox::SetText(const QString& t)
{
    settingByCode_ = true;
    if (isEditable())
        setEditText(t);
    else
        setCurrentIndex(findText(t));
    settingByCode_ = false;
}

void TCustomComboBox::SetReadOnly(bool on)
{
    readOnly_ = on;
    if (lineEdit())
        lineEdit()->setReadOnly(on);
}

void TCustomComboBox::showPopup()
{
    if (!readOnly_)
        QComboBox::showPopup();
}

bool RefuseReadOnlyKey(QKeyEvent* e)
{
    // Moving keys still reach the form; keys that would change the value do nothing.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
        return false;
    e->ignore();
    return true;
}

void TCustomComboBox::keyPressEvent(QKeyEvent* e)
{
    if (readOnly_ && RefuseReadOnlyKey(e))
        return;
    QComboBox::keyPressEvent(e);
}

void TCustomComboBox::wheelEvent(QWheelEvent* e)
{
    if (readOnly_) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

void TCustomComboBox::SetColor(const QColor& color)
{
    TControl::SetColor(color);
    setBaseColor(this, color);
}

TCustomCheckBox::TCustomCheckBox(QWidget* parent) : QCheckBox(parent), TControl(this)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QCheckBox::toggled, this, [this] { ClickedByChange(); });
}

void TCustomCheckBox::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    setText(caption);
}

void TCustomCheckBox::SetChecked(bool on)
{
    settingByCode_ = true;
    setChecked(on);
    settingByCode_ = false;
}

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent), TControl(this)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ClickedByChange();
    });
}

void TRadioButton::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    setText(caption);
}

void TRadioButton::SetChecked(bool on)
{
    settingByCode_ = true;
    setChecked(on);
    settingByCode_ = false;
}

TCustomRadioGroup::TCustomRadioGroup(QWidget* parent) : QGroupBox(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TCustomRadioGroup::SetItems(const QStringList& items)
{
    qDeleteAll(buttons_);
    buttons_.clear();
    items_ = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setFocusPolicy(Qt::StrongFocus);
        connect(b, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || syncing_)
                return;
            if (itemIndex_ != i) {
                itemIndex_ = i;
                indexChangedByUser();
            }
        });
        b->show();
        buttons_.append(b);
    }
    itemIndex_ = -1;
    relayout();
}

void TCustomRadioGroup::SetColumns(int n)
{
    columns_ = std::max(1, n);
    relayout();
}

QRadioButton* TCustomRadioGroup::Buttons(int index) const { return buttons_.value(index); }

void TCustomRadioGroup::setButtonsReadOnly(bool on)
{
    for (int i = 0; i < Items().size(); ++i)
        Buttons(i)->setAttribute(Qt::WA_TransparentForMouseEvents, on);
}

bool TCustomRadioGroup::setIndex(int index)
{
    if (index < -1 || index >= buttons_.size())
        index = -1;
    if (index == itemIndex_)
        return false;
    syncing_ = true;
    for (int i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setAutoExclusive(false);
        buttons_[i]->setChecked(i == index);
        buttons_[i]->setAutoExclusive(true);
    }
    syncing_ = false;
    itemIndex_ = index;
    return true;
}

void TCustomRadioGroup::resizeEvent(QResizeEvent* e)
{
    QGroupBox::resizeEvent(e);
    relayout();
}

void TCustomRadioGroup::relayout()
{
    if (buttons_.isEmpty())
        return;
    const int top = fontMetrics().height() + 4;
    const int rows = (int(buttons_.size()) + columns_ - 1) / columns_;
    const int colWidth = std::max(10, (width() - 16) / columns_);
    const int rowHeight = std::max(fontMetrics().height() + 4, (height() - top - 4) / std::max(1, rows));
    for (int i = 0; i < buttons_.size(); ++i) {
        const int col = i / rows, row = i % rows;
        buttons_[i]->setGeometry(8 + col * colWidth, top + row * rowHeight, colWidth - 4, fontMetrics().height() + 4);
    }
}

TRadioGroup::TRadioGroup(QWidget* parent) : TCustomRadioGroup(parent), TControl(this) {}

void TRadioGroup::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    SetCaptionText(caption);
}

void TRadioGroup::SetItemIndex(int index)
{
    if (!setIndex(index))
        return;
    settingByCode_ = true;
    try {
        ClickedByChange();
    } catch (...) {
        settingByCode_ = false;
        throw;
    }
    settingByCode_ = false;
}

void TRadioGroup::indexChangedByUser() { ClickedByChange(); }

// --- page controls ------------------------------------------------------------------------

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent), TControl(this)
{
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (byCode_) {
            lastIndex_ = index;
            return;
        }
        // The user clicked a tab: the page may refuse to be left.
        if (OnChanging && lastIndex_ >= 0 && lastIndex_ != index) {
            bool allow = true;
            const bool ok = RunHandler(this, [&] { OnChanging(this, allow); });
            if (!ok || !allow) {
                byCode_ = true;
                setCurrentIndex(lastIndex_);
                byCode_ = false;
                return;
            }
        }
        lastIndex_ = index;
        if (OnChange)
            RunHandler(this, [this] { OnChange(this); });
    });
}

TPageControl::~TPageControl()
{
    for (TTabSheet* s : pages_)
        s->pageControl_ = nullptr;
}

TTabSheet* TPageControl::ActivePage() const { return pages_.value(currentIndex()); }

void TPageControl::SetActivePage(TTabSheet* sheet)
{
    const int i = int(pages_.indexOf(sheet));
    if (i < 0)
        return;
    byCode_ = true;
    setCurrentIndex(i);
    byCode_ = false;
    lastIndex_ = currentIndex();
}

int TPageControl::ActivePageIndex() const { return currentIndex(); }

void TPageControl::SetActivePageIndex(int index) { SetActivePage(Pages(index)); }

void TPageControl::addSheet(TTabSheet* sheet)
{
    byCode_ = true;
    pages_.append(sheet);
    addTab(sheet, sheet->Caption());
    byCode_ = false;
    lastIndex_ = currentIndex();
}

void TPageControl::removeSheet(TTabSheet* sheet)
{
    const int i = int(pages_.indexOf(sheet));
    if (i < 0)
        return;
    byCode_ = true;
    pages_.removeAt(i);
    removeTab(i);
    byCode_ = false;
}

void TPageControl::syncTab(TTabSheet* sheet)
{
    const int i = int(pages_.indexOf(sheet));
    if (i < 0)
        return;
    byCode_ = true;
    setTabText(i, sheet->Caption());
    setTabVisible(i, sheet->TabVisible());
    byCode_ = false;
    lastIndex_ = currentIndex();
}

TTabSheet::TTabSheet(TPageControl* pageControl) : QWidget(pageControl), TControl(this), pageControl_(pageControl)
{
    setAutoFillBackground(true);
    pageControl_->addSheet(this);
}

TTabSheet::~TTabSheet()
{
    if (pageControl_)
        pageControl_->removeSheet(this);
}

void TTabSheet::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    if (pageControl_)
        pageControl_->syncTab(this);
}

void TTabSheet::SetTabVisible(bool on)
{
    tabVisible_ = on;
    if (pageControl_)
        pageControl_->syncTab(this);
}

int TTabSheet::PageIndex() const
{
    return pageControl_ ? int(pageControl_->pages_.indexOf(const_cast<TTabSheet*>(this))) : -1;
}

void TTabSheet::SetColor(const QColor& color) { TControl::SetColor(color); }

// --- editors with Properties and Style ------------------------------------------------------

void TcxCustomEdit::SetColor(const QColor& color)
{
    TControl::SetColor(color);
    setBaseColor(Widget(), color);
    showEditLook(this);
}

TcxTextEditBase::TcxTextEditBase(QWidget* parent) : QLineEdit(parent), TcxCustomEdit(this)
{
    TControl::SetColor(clWindow());
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::textChanged, this, [this] { Changed(); });
}

void TcxTextEditBase::SetText(const QString& t)
{
    settingByCode_ = true;
    setText(t);
    settingByCode_ = false;
}

Variant TcxTextEditBase::EditValue() const { return text().isEmpty() ? Variant() : Variant(text()); }
void TcxTextEditBase::SetEditValue(const Variant& v) { SetText(v.IsNull() ? QString() : v.AsString()); }

TcxNumberEditBase::TcxNumberEditBase(QWidget* parent) : TcxTextEditBase(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

double TcxNumberEditBase::Value() const
{
    double v = 0;
    QString t = text();
    t.remove(DefaultFormatSettings().ThousandSeparator);
    return TryStrToFloat(t.trimmed(), v) ? v : 0.0;
}

void TcxNumberEditBase::SetValue(double v)
{
    if (decimals_ >= 0) {
        QString t = QString::number(v, 'f', decimals_);
        t.replace(QLatin1Char('.'), DefaultFormatSettings().DecimalSeparator);
        SetText(t);
    } else
        SetText(FloatToStr(v));
}

Variant TcxNumberEditBase::EditValue() const
{
    return text().trimmed().isEmpty() ? Variant() : Variant(Value());
}

void TcxNumberEditBase::SetEditValue(const Variant& v)
{
    if (v.IsNull())
        SetText(QString());
    else
        SetValue(v.AsFloat());
}

namespace {

// Esc in the drop-down's calendar closes it without choosing.
class EscapeCloses : public QObject {
public:
    EscapeCloses(QWidget* popup, QWidget* watched) : QObject(popup), popup_(popup)
    {
        watched->installEventFilter(this);
        for (QWidget* w : watched->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            popup_->hide();
            return true;
        }
        return false;
    }

private:
    QWidget* popup_;
};

} // namespace

TcxDateEditBase::TcxDateEditBase(QWidget* parent) : QLineEdit(parent), TcxCustomEdit(this), button_(new QToolButton(this))
{
    TControl::SetColor(clWindow());
    setFocusPolicy(Qt::StrongFocus);
    // Blanks are spaces: an empty date reads "  /  /    " and the slashes are skipped or typed.
    setInputMask(QStringLiteral("99/99/9999; "));
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    // The box takes the button's clicks, so a click there is the box's own, as in a date box.
    button_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (TypedTextIsDate() && dateTime() != (TypedDate().isValid() ? QDateTime(TypedDate(), TypedTime()) : QDateTime()))
            setDateValue(TypedDate(), TypedTime());
    });
    Clear();
}

void TcxDateEditBase::SetPropertiesReadOnly(bool on)
{
    setReadOnly(on);
    button_->setEnabled(!on);
}

void TcxDateEditBase::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    const int w = std::min(18, height());
    button_->setGeometry(width() - w - 1, 1, w, height() - 2);
    setTextMargins(0, 0, w, 0);
}

void TcxDateEditBase::SetShowTime(bool on)
{
    showTime_ = on;
    setInputMask(on ? QStringLiteral("99/99/9999 99:99:99; ") : QStringLiteral("99/99/9999; "));
    showDate();
}

void TcxDateEditBase::setDateTime(const QDateTime& dt)
{
    settingByCode_ = true;
    setDateValue(dt.date(), dt.isValid() ? dt.time() : QTime(0, 0));
    settingByCode_ = false;
}

QTime TcxDateEditBase::TypedTime() const
{
    if (!showTime_)
        return QTime(0, 0);
    const QString hora = displayText().mid(11);
    if (QString(hora).remove(QLatin1Char(':')).trimmed().isEmpty())
        return QTime(0, 0);
    const QStringList parts = displayText().mid(11).split(QLatin1Char(':'));
    bool okH = false, okM = false, okS = false;
    const int h = parts.value(0).trimmed().toInt(&okH), m = parts.value(1).trimmed().toInt(&okM);
    const int sec = parts.value(2).trimmed().isEmpty() ? (okS = true, 0) : parts.value(2).trimmed().toInt(&okS);
    return okH && okM && okS ? QTime(h, m, sec) : QTime();
}

QDate TcxDateEditBase::TypedDate() const
{
    const QStringList parts = displayText().left(10).split(QLatin1Char('/'));
    if (parts.size() != 3)
        return QDate();
    bool okD = false, okM = false, okY = false;
    const QString ano = parts[2].trimmed();
    const int d = parts[0].trimmed().toInt(&okD), m = parts[1].trimmed().toInt(&okM), y = ano.toInt(&okY);
    if (!okD || !okM || !okY || ano.size() != 4)
        return QDate();
    return QDate(y, m, d);
}

bool TcxDateEditBase::TypedTextIsDate() const
{
    QString resto = displayText();
    resto.remove(QLatin1Char('/')).remove(QLatin1Char(':'));
    return resto.trimmed().isEmpty() || (TypedDate().isValid() && TypedTime().isValid());
}

TDateTime TcxDateEditBase::Date() const
{
    if (IsEmpty())
        return 0;
    return double(QDate(1899, 12, 30).daysTo(date_)) + time_.msecsSinceStartOfDay() / 86400000.0;
}

void TcxDateEditBase::setDateValue(const QDate& d, const QTime& t)
{
    const QDate novo = d.isValid() ? d : QDate();
    const QTime hora = novo.isValid() && showTime_ && t.isValid() ? t : QTime(0, 0);
    const bool mudou = novo != date_ || hora != time_;
    date_ = novo;
    time_ = hora;
    showDate();
    if (mudou) {
        emit dateChanged(date_);
        Changed();
    }
}

void TcxDateEditBase::showDate()
{
    const int pos = cursorPosition();
    setText(!date_.isValid() ? QString()
            : showTime_     ? QDateTime(date_, time_).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                            : date_.toString(QStringLiteral("dd/MM/yyyy")));
    if (hasFocus())
        setCursorPosition(date_.isValid() ? pos : 0);
}

void TcxDateEditBase::userDate(const QDate& d) { setDateValue(d, time_); }

void TcxDateEditBase::SetDate(TDateTime d)
{
    settingByCode_ = true;
    const double dia = std::floor(d);
    setDateValue(d == 0 ? QDate() : QDate(1899, 12, 30).addDays(qint64(dia)),
                 QTime::fromMSecsSinceStartOfDay(int(std::lround((d - dia) * 86400000.0)) % 86400000));
    settingByCode_ = false;
}

void TcxDateEditBase::Clear()
{
    settingByCode_ = true;
    setDateValue(QDate());
    settingByCode_ = false;
}

Variant TcxDateEditBase::EditValue() const { return IsEmpty() ? Variant() : Variant::FromDate(Date()); }

void TcxDateEditBase::SetEditValue(const Variant& v)
{
    if (v.IsNull())
        Clear();
    else
        SetDate(v.AsDateTime());
}

void TcxDateEditBase::DoExit()
{
    // A text left half typed, or not a date, gives the date held back.
    if (!TypedTextIsDate())
        showDate();
    TcxCustomEdit::DoExit();
}

QCalendarWidget* TcxDateEditBase::calendarWidget()
{
    if (!calendar_) {
        popup_ = new QWidget(this, Qt::Popup);
        auto* layout = new QGridLayout(popup_);
        layout->setContentsMargins(0, 0, 0, 0);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setGridVisible(true);
        layout->addWidget(calendar_);
        const auto escolhe = [this](QDate d) {
            popup_->hide();
            userDate(d);
        };
        connect(calendar_, &QCalendarWidget::clicked, this, escolhe);
        connect(calendar_, &QCalendarWidget::activated, this, escolhe);
        new EscapeCloses(popup_, calendar_);
    }
    return calendar_;
}

void TcxDateEditBase::ShowCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    QCalendarWidget* c = calendarWidget();
    c->setLocale(locale());
    // An empty date opens on today, chosen with Enter or a click; Esc leaves the date empty.
    const QDate inicio = date_.isValid() ? date_ : ToQDate(Now());
    c->setSelectedDate(inicio);
    c->setCurrentPage(inicio.year(), inicio.month());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    c->setFocus(Qt::PopupFocusReason);
}

// Typing into an empty date starts at its first digit, wherever the focus or the click put the cursor.
void TcxDateEditBase::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (IsEmpty() && TypedTextIsDate() && !hasSelectedText())
        setCursorPosition(0);
}

void TcxDateEditBase::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && button_->geometry().contains(e->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        ShowCalendar();
        return;
    }
    QLineEdit::mousePressEvent(e);
    if (IsEmpty() && TypedTextIsDate())
        setCursorPosition(0);
}

void TcxDateEditBase::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

TcxMemoBase::TcxMemoBase(QWidget* parent) : QPlainTextEdit(parent), TcxCustomEdit(this)
{
    TControl::SetColor(clWindow());
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
}

void TcxMemoBase::SetText(const QString& t)
{
    settingByCode_ = true;
    setPlainText(t);
    settingByCode_ = false;
}

Variant TcxMemoBase::EditValue() const
{
    const QString t = toPlainText();
    return t.isEmpty() ? Variant() : Variant(t);
}

void TcxMemoBase::SetEditValue(const Variant& v) { SetText(v.IsNull() ? QString() : v.AsString()); }

TcxCustomCheckBox::TcxCustomCheckBox(QWidget* parent) : QCheckBox(parent), TcxCustomEdit(this)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QCheckBox::toggled, this, [this] {
        ClickedByChange();
        Changed();
    });
}

void TcxCustomCheckBox::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    setText(caption);
}

void TcxCustomCheckBox::SetPropertiesReadOnly(bool on) { readOnly_ = on; }

void TcxCustomCheckBox::SetChecked(bool on)
{
    settingByCode_ = true;
    setChecked(on);
    settingByCode_ = false;
}

void TcxCustomCheckBox::mousePressEvent(QMouseEvent* e)
{
    if (readOnly_)
        return;
    QCheckBox::mousePressEvent(e);
}

void TcxCustomCheckBox::keyPressEvent(QKeyEvent* e)
{
    if (readOnly_ && e->key() == Qt::Key_Space)
        return;
    QCheckBox::keyPressEvent(e);
}

TcxCustomRadioGroup::TcxCustomRadioGroup(QWidget* parent) : TCustomRadioGroup(parent), TcxCustomEdit(this) {}

void TcxCustomRadioGroup::SetCaption(const QString& caption)
{
    TControl::SetCaption(caption);
    SetCaptionText(caption);
}

void TcxCustomRadioGroup::SetPropertiesReadOnly(bool on)
{
    readOnly_ = on;
    setButtonsReadOnly(on);
}

void TcxCustomRadioGroup::SetItemIndex(int index)
{
    if (!setIndex(index))
        return;
    settingByCode_ = true;
    try {
        ClickedByChange();
        Changed();
    } catch (...) {
        settingByCode_ = false;
        throw;
    }
    settingByCode_ = false;
}

void TcxCustomRadioGroup::indexChangedByUser()
{
    ClickedByChange();
    Changed();
}

} // namespace korvel::ui
