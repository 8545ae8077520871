#include "framework/forms/C_Global_Form.h"

namespace korvel::framework {

TF_Global_Form::TF_Global_Form(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Global_Form"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    SetBorderStyle(ui::bsSingle);
    SetPosition(ui::poScreenCenter);
    SetClientSize(560, 360);
    const ToolbarStrip s = BuildToolbarStrip(this, 70, 26, false);
    Panel_ToolBar = s.Panel_ToolBar;
    Panel_TopToolBar = s.Panel_TopToolBar;
    ToolBar1 = s.ToolBar1;
    Bevel_Panel = s.Bevel_Panel;
}

void TF_Global_Form::B_SairClick(QObject*) { Close(); }

} // namespace korvel::framework
