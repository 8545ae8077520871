#include "platform/ui/text_fit.h"

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <algorithm>

namespace korvel::ui {

namespace {

QString semMnemonico(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A line in a font at a resolution. Fonts equal as fonts are the ones the font cache gives the
// same engine, so they measure alike.
struct Medida {
    QFont fonte;
    qreal dpi;
    QString linha;
    bool operator==(const Medida& o) const { return dpi == o.dpi && linha == o.linha && fonte == o.fonte; }
};
size_t qHash(const Medida& m, size_t seed = 0) { return qHashMulti(seed, m.fonte, m.dpi, m.linha); }

// The width of a line in a font: the same text in the same font at the same resolution always
// measures the same, so each is measured once for the session.
int larguraLinha(const QWidget* w, const QString& line)
{
    static QHash<Medida, int> medidas;
    const QScreen* tela = QGuiApplication::primaryScreen();
    Medida chave{w->font(), tela ? tela->logicalDotsPerInchY() : 0.0, line};
    auto it = medidas.constFind(chave);
    if (it != medidas.constEnd())
        return *it;
    const int largura = w->fontMetrics().horizontalAdvance(line);
    medidas.insert(std::move(chave), largura);
    return largura;
}

int larguraTexto(const QWidget* w, const QString& text)
{
    int out = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        out = std::max(out, larguraLinha(w, line));
    return out;
}

int larguraCombo(const QComboBox* box)
{
    int texto = 0;
    for (int i = 0; i < box->count(); ++i)
        texto = std::max(texto, larguraTexto(box, box->itemText(i)));
    if (box->isEditable())
        texto = std::max(texto, larguraTexto(box, box->currentText()));
    if (texto == 0)
        return 0;
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    // The text area of the box is a little narrower than the contents size the style is given.
    const QSize conteudo(texto + 6, box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, conteudo, box).width();
}

int larguraMascara(const QLineEdit* e)
{
    // The full mask, blanks counted as digits, which are the widest characters a mask takes.
    QString shown = e->displayText();
    shown.replace(QLatin1Char('_'), QLatin1Char('0'));
    shown.replace(QLatin1Char(' '), QLatin1Char('0'));
    const int frame = e->hasFrame() ? 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    // 2 pixels of the edit's own side margin on each side, and one for the cursor.
    return larguraTexto(e, shown) + frame + m.left() + m.right() + 2 * 2 + 1;
}

int larguraBotao(const QAbstractButton* b)
{
    const QString text = semMnemonico(b->text());
    if (text.isEmpty())
        return 0;
    const QStyle* st = b->style();
    int icone = 0;
    if (!b->icon().isNull()) {
        const auto* tb = qobject_cast<const QToolButton*>(b);
        if (!tb || tb->toolButtonStyle() != Qt::ToolButtonTextOnly)
            icone = b->iconSize().width() + 4;
    }
    if (qobject_cast<const QToolButton*>(b))
        return larguraTexto(b, text) + icone + st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) + 8;
    return larguraTexto(b, text) + icone + 2 * st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b)
           + 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
}

// The control whose own widget this is (not a part inside another control).
const TControl* controleProprio(const QWidget* w)
{
    const TControl* c = ControlOf(w);
    return c && c->Widget() == w ? c : nullptr;
}

bool alinhado(const QWidget* w)
{
    const TControl* c = controleProprio(w);
    return c && c->Align() != alNone;
}

// Whether the children of a container of the form belong to the form: those of the form itself
// when it is a form, those of any other container but a form (a form owned by another one is a
// form of its own). Told from the container alone, as the walks below reach only containers of
// the form.
bool filhosDaForma(const QWidget* container, const QWidget* form)
{
    const bool forma = qobject_cast<const TForm*>(container) != nullptr;
    return container == form ? forma : !forma;
}

// Grows one container's controls to their texts; true when a control now ends past the
// container's right edge because of it.
bool ajustaFilhos(QWidget* parent)
{
    QList<QWidget*> filhos;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && controleProprio(w) && !alinhado(w))
            filhos << w;
    if (filhos.isEmpty())
        return false;
    auto* bar = dynamic_cast<TToolBar*>(parent);
    const int direitaAntes = [&] {
        int r = 0;
        for (QWidget* w : filhos)
            r = std::max(r, w->geometry().right());
        return r;
    }();
    std::stable_sort(filhos.begin(), filhos.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    bool mudou = false;
    for (QWidget* w : filhos) {
        if (w->isHidden())
            continue;
        const int precisa = TextWidthNeeded(w);
        const int delta = precisa - w->width();
        if (delta <= 0)
            continue;
        mudou = true;
        const QRect antes = w->geometry();
        w->resize(precisa, w->height());
        if (bar)
            continue;
        // The line the control stands on: its own height and that of the controls above or
        // below it in the same column (a caption over its edit).
        int topo = antes.top(), base = antes.bottom();
        for (QWidget* o : filhos)
            if (o != w && o->geometry().left() <= antes.right() && o->geometry().right() >= antes.left()) {
                topo = std::min(topo, o->geometry().top());
                base = std::max(base, o->geometry().bottom());
            }
        for (QWidget* o : filhos) {
            const QRect g = o->geometry();
            if (o == w || g.left() <= antes.right() - 1 || g.bottom() < topo || g.top() > base)
                continue;
            o->move(g.x() + delta, g.y());
        }
    }
    if (bar) {
        if (mudou)
            bar->Arrange();
        return false;
    }
    if (!mudou)
        return false;
    int direita = 0;
    for (QWidget* w : filhos)
        direita = std::max(direita, w->geometry().right());
    return direita > direitaAntes && direita >= parent->width();
}

void ajusta(QWidget* container, const QWidget* form)
{
    if (filhosDaForma(container, form))
        for (QObject* o : container->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
                ajusta(w, form);
    if (!ajustaFilhos(container) || container == form || alinhado(container))
        return;
    // A box whose controls grew past its edge grows with them.
    if (dynamic_cast<TPanel*>(container) || dynamic_cast<TGroupBox*>(container)) {
        int direita = 0;
        for (QObject* o : container->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
                direita = std::max(direita, w->geometry().right());
        container->resize(direita + 8, container->height());
    }
}

// A line of controls on a panel that spans its window (a filter line above a grid): when the
// window is narrower than the line, a scroll bar under it brings the controls cut off into view.
class PainelRolavel : public QObject {
public:
    explicit PainelRolavel(TPanel* panel) : QObject(panel), panel_(panel)
    {
        setObjectName(QStringLiteral("korvel_rolagem"));
        barra_ = new QScrollBar(Qt::Horizontal, panel);
        barra_->setObjectName(QStringLiteral("korvel_rolagem_barra"));
        barra_->hide();
        QObject::connect(barra_, &QScrollBar::valueChanged, this, [this](int v) { rola(v); });
        panel->installEventFilter(this);
    }
    static PainelRolavel* de(TPanel* panel) { return panel->findChild<PainelRolavel*>(QStringLiteral("korvel_rolagem"), Qt::FindDirectChildrenOnly); }
    QScrollBar* barra() const { return barra_; }

    void atualiza()
    {
        if (atualizando_)
            return;
        atualizando_ = true;
        const int largura = panel_->width();
        const int direita = conteudo();
        const bool precisa = panel_->isVisible() && panel_->width() > 0 && direita > panel_->width();
        const int alt = barra_->sizeHint().height();
        if (precisa) {
            if (!barra_->isVisible()) {
                barra_->show();
                panel_->SetHeight(panel_->height() + alt);
            }
            barra_->setGeometry(0, panel_->height() - alt, panel_->width(), alt);
            barra_->raise();
            barra_->setRange(0, direita - panel_->width());
            barra_->setPageStep(panel_->width());
        } else if (barra_->isVisible()) {
            barra_->setValue(0);
            barra_->hide();
            panel_->SetHeight(panel_->height() - alt);
        }
        atualizando_ = false;
        // A new height lays the window out again, which may give the panel a new width meanwhile.
        if (panel_->width() != largura)
            atualiza();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == panel_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
            atualiza();
        return false;
    }

private:
    QList<QWidget*> linha() const
    {
        QList<QWidget*> out;
        for (QObject* o : panel_->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != barra_ && !w->isWindow() && !w->isHidden() && !alinhado(w))
                out << w;
        return out;
    }
    // The right edge of the line as it stands unscrolled, with a small margin.
    int conteudo() const
    {
        int r = 0;
        for (QWidget* w : linha())
            r = std::max(r, w->geometry().right() + 1 + deslocamento_);
        return r > 0 ? r + 4 : 0;
    }
    void rola(int v)
    {
        const int delta = v - deslocamento_;
        deslocamento_ = v;
        for (QObject* o : panel_->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != barra_ && !w->isWindow() && !alinhado(w))
                w->move(w->x() - delta, w->y());
    }

    TPanel* panel_;
    QScrollBar* barra_;
    int deslocamento_ = 0;
    bool atualizando_ = false;
};

// Panels that span their window and hold a line of placed controls scroll when they must.
void preparaRolagem(QWidget* container, const QWidget* form)
{
    if (!filhosDaForma(container, form))
        return;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        preparaRolagem(w, form);
        auto* panel = dynamic_cast<TPanel*>(w);
        if (!panel || (panel->Align() != alTop && panel->Align() != alBottom))
            continue;
        bool temLinha = false;
        for (QObject* c : panel->children())
            if (auto* cw = qobject_cast<QWidget*>(c); cw && !cw->isWindow() && controleProprio(cw)
                                                     && !alinhado(cw) && !dynamic_cast<TToolBar*>(cw))
                temLinha = true;
        if (!temLinha)
            continue;
        PainelRolavel* r = PainelRolavel::de(panel);
        if (!r)
            r = new PainelRolavel(panel);
        r->atualiza();
    }
}

} // namespace

QScrollBar* LineScrollBar(QWidget* panel)
{
    auto* p = dynamic_cast<TPanel*>(panel);
    PainelRolavel* r = p ? PainelRolavel::de(p) : nullptr;
    return r ? r->barra() : nullptr;
}

int TextWidthNeeded(const QWidget* w)
{
    if (!w)
        return 0;
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull())
            return 0;
        const QMargins m = l->contentsMargins();
        return larguraTexto(l, l->text()) + m.left() + m.right() + 2 * l->margin() + std::max(0, l->indent());
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* b = static_cast<const QAbstractButton*>(w);
        if (b->text().isEmpty())
            return 0;
        return b->sizeHint().width();
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return larguraBotao(b);
    if (const auto* box = qobject_cast<const QComboBox*>(w))
        return larguraCombo(box);
    if (const auto* e = qobject_cast<const QLineEdit*>(w); e && !e->inputMask().isEmpty())
        return larguraMascara(e);
    return 0;
}

void FitTexts(QWidget* form)
{
    if (!form)
        return;
    ajusta(form, form);
    preparaRolagem(form, form);
}

} // namespace korvel::ui
