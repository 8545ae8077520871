#include "framework/forms/C_Filter5.h"

#include "framework/forms/enter_key_rule.h"

namespace korvel::framework {

using namespace korvel::ui;

TFilter5::TFilter5(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("Filter5"));
    SetCaption(QStringLiteral("Filter5"));
    SetKeyPreview(true);
    SetClientSize(400, 220);
    InstallToolbarStrip(this, 67, 25, false);
    SpeedButton2 = AddToolbarButton(ToolBar1, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"), QString(), ToolbarGlyph::Ok);
    SpeedButton1 = AddToolbarButton(ToolBar1, QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"), QString(), ToolbarGlyph::Cancel);

    SpeedButton2->OnClick = [this](QObject* s) { SpeedButton2Click(s); };
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TFilter5::SpeedButton2Click(QObject*)
{
    // Leaving the active control runs its exit step: a data-aware edit writes its text into its
    // field through the data seam before the dialog answers OK.
    SetActiveControl(nullptr);
    SetModalResult(mrOk);
}

void TFilter5::SpeedButton1Click(QObject*)
{
    SetActiveControl(nullptr);
    SetModalResult(mrCancel);
}

void TFilter5::FormKeyPress(QObject*, QChar& Key) { ApplyEnterKeyRule(this, Key, EnterKeyVariant::D); }

} // namespace korvel::framework
