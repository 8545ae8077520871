#include "framework/forms/C_Filter.h"

#include "framework/forms/enter_key_rule.h"

namespace korvel::framework {

using namespace korvel::ui;

TFilter::TFilter(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("Filter"));
    SetCaption(QStringLiteral("Filter"));
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(400, 220);
    InstallToolbarStrip(this, 67, 25, false);
    B_OK = AddToolbarButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), ToolbarGlyph::Ok);
    B_Cancela = AddToolbarButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), ToolbarGlyph::Cancel);

    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TFilter::B_OKClick(QObject*) { Close(); }

void TFilter::B_CancelaClick(QObject*) { Close(); }

void TFilter::FormKeyPress(QObject*, QChar& Key) { ApplyEnterKeyRule(this, Key, EnterKeyVariant::C); }

} // namespace korvel::framework
