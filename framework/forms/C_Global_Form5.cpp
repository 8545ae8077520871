#include "framework/forms/C_Global_Form5.h"

namespace korvel::framework {

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    SetBorderStyle(ui::bsSingle);
    SetPosition(ui::poScreenCenter);
    SetClientSize(560, 360);
    const ToolbarStrip s = BuildToolbarStrip(this, 70, 26, true);
    Panel_ToolBar = s.Panel_ToolBar;
    Panel_TopToolBar = s.Panel_TopToolBar;
    Panel_Separator_1 = s.Panel_Separator_1;
    ToolBar1 = s.ToolBar1;
    Bevel_Panel = s.Bevel_Panel;
}

} // namespace korvel::framework
