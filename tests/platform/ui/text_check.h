#pragma once
// Measures a shown form as a person reads it: every visible label, check box, radio button,
// button, combo box and masked edit whose text is wider than the control in the control's own
// font, and every control cut off by the box or window it stands in. Each problem is one line
// naming the control, so a failing test says what to fix.
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

namespace korvel::test {

inline QString textoVisivel(QString t)
{
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

inline int avanco(const QWidget* w, const QString& t) { return w->fontMetrics().horizontalAdvance(t); }

// The room a control has for its text and the width the text takes; {0, 0} for a control
// without a text to measure.
inline std::pair<int, int> espacoETexto(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty())
            return {0, 0};
        return {l->contentsRect().width(), avanco(l, l->text())};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* b = static_cast<const QAbstractButton*>(w);
        if (b->text().isEmpty())
            return {0, 0};
        const bool check = qobject_cast<const QCheckBox*>(w) != nullptr;
        const int marca = b->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b)
                          + b->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
        return {b->width() - marca, avanco(b, textoVisivel(b->text()))};
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return {0, 0};
        int icone = 0;
        const auto* tb = qobject_cast<const QToolButton*>(b);
        if (!b->icon().isNull() && (!tb || tb->toolButtonStyle() != Qt::ToolButtonTextOnly))
            icone = b->iconSize().width() + 4;
        // Some room for the button's own frame on each side.
        return {b->width() - icone - 6, avanco(b, textoVisivel(b->text()))};
    }
    if (const auto* box = qobject_cast<const QComboBox*>(w)) {
        int maior = 0;
        for (int i = 0; i < box->count(); ++i)
            maior = std::max(maior, avanco(box, box->itemText(i)));
        if (maior == 0)
            return {0, 0};
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        opt.frame = box->hasFrame();
        const QRect campo = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        return {campo.width(), maior};
    }
    if (const auto* e = qobject_cast<const QLineEdit*>(w); e && !e->inputMask().isEmpty()) {
        QString t = e->displayText();
        t.replace(QLatin1Char('_'), QLatin1Char('0'));
        return {e->contentsRect().width() - e->textMargins().left() - e->textMargins().right() - 4, avanco(e, t)};
    }
    return {0, 0};
}

// The form a widget belongs to (a form owned by another one is a form of its own).
inline const QWidget* formaDoControle(const QWidget* w)
{
    for (const QObject* p = w->parent(); p; p = p->parent())
        if (qobject_cast<const korvel::ui::TForm*>(p))
            return static_cast<const QWidget*>(p);
    return nullptr;
}

inline QStringList textosCortados(QWidget* form)
{
    QStringList out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        korvel::ui::TControl* c = korvel::ui::ControlOf(w);
        if (!c || c->Widget() != w || formaDoControle(w) != form || !w->isVisibleTo(form))
            continue;
        const QString nome = w->objectName().isEmpty() ? QString::fromLatin1(c->ClassName()) : w->objectName();
        const auto [espaco, texto] = espacoETexto(w);
        if (texto > espaco)
            out << QStringLiteral("%1: text needs %2 pixels, has %3").arg(nome).arg(texto).arg(espaco);
        // Cut off at the side by a box or the window it stands in.
        for (QWidget* p = w->parentWidget(); p && p != form->parentWidget(); p = p->parentWidget()) {
            const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
            if (r.left() < 0 || r.right() > p->rect().right()) {
                out << QStringLiteral("%1: cut off by %2 (%3 beyond its right edge)")
                           .arg(nome, p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName())
                           .arg(r.right() - p->rect().right());
                break;
            }
            if (p == form)
                break;
        }
    }
    return out;
}

} // namespace korvel::test
