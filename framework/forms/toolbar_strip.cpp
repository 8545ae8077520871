/*
 * Builds the strip as a tree of widgets under the form and makes the speed buttons that go on it.
 * BuildToolbarStrip comes first: it gives the window its text for actions left unbound, creates
 * the panel and its pieces and returns their pointers; AddToolbarButton then takes the bar from
 * that result. The only thing kept between calls is that text, built once on first use.
 */
#include "framework/forms/toolbar_strip.h"
#include "platform/core/erro_interno.h"

#include "platform/ui/forms.h"

#include <QStyle>

namespace korvel::framework {

using namespace korvel::ui;

namespace {
TPanel* whitePanel(QWidget* parent, const QString& name)
{
    auto* p = new TPanel(parent);
    p->setObjectName(name);
    p->SetBevelOuter(bvNone);
    p->SetColor(clWhite());
    return p;
}
} // namespace

const QString& TextoAcaoSemRotina()
{
    static const QString t = TextoErroInterno(QStringLiteral("esta ação não tem rotina ligada no formulário."));
    return t;
}

ToolbarStrip BuildToolbarStrip(QWidget* form, int buttonWidth, int buttonHeight, bool withSeparator)
{
    // A form of the framework never has a button that does nothing.
    if (auto* f = qobject_cast<TForm*>(form->window()))
        f->SetUnfinishedActionText(TextoAcaoSemRotina());
    ToolbarStrip s;
    s.Panel_ToolBar = whitePanel(form, QStringLiteral("Panel_ToolBar"));
    s.Panel_ToolBar->SetHeight(buttonHeight + 11);
    s.Panel_ToolBar->SetAlign(alTop);

    s.Panel_TopToolBar = whitePanel(s.Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    s.Panel_TopToolBar->SetHeight(5);
    s.Panel_TopToolBar->SetAlign(alTop);

    s.Bevel_Panel = new TBevel(s.Panel_ToolBar);
    s.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    s.Bevel_Panel->SetShape(bsBottomLine);
    s.Bevel_Panel->SetHeight(4);
    s.Bevel_Panel->SetAlign(alBottom);

    // Without the flag Panel_Separator_1 stays null in the result.
    if (withSeparator) {
        s.Panel_Separator_1 = whitePanel(s.Panel_ToolBar, QStringLiteral("Panel_Separator_1"));
        s.Panel_Separator_1->SetWidth(4);
        s.Panel_Separator_1->SetAlign(alLeft);
    }

    s.ToolBar1 = new TToolBar(s.Panel_ToolBar);
    s.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    s.ToolBar1->SetColor(clWhite());
    s.ToolBar1->SetButtonSize(buttonWidth, buttonHeight);
    // The bar takes the room the aligned pieces around it leave.
    s.ToolBar1->SetAlign(alClient);
    return s;
}

TSpeedButton* AddToolbarButton(TToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                               ToolbarGlyph glyph)
{
    auto* b = new TSpeedButton(bar);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetHint(hint);
    b->SetFlat(true);
    // SP_CustomBase stands for "no glyph": None leaves it unchanged, and the button then gets
    // neither an icon size nor a picture.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (glyph) {
    case ToolbarGlyph::Close: icon = QStyle::SP_DialogCloseButton; break;
    case ToolbarGlyph::Ok: icon = QStyle::SP_DialogApplyButton; break;
    case ToolbarGlyph::Cancel: icon = QStyle::SP_DialogCancelButton; break;
    case ToolbarGlyph::None: break;
    }
    if (icon != QStyle::SP_CustomBase) {
        b->setIconSize(QSize(16, 16));
        b->SetGlyph(StandardIcon(b, icon));
    }
    return b;
}

} // namespace korvel::framework
