#include "framework/forms/C_Global_Form.h"

namespace korvel::framework {

TF_Global_Form::TF_Global_Form(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Global_Form"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    SetBorderStyle(ui::bsSingle);
    SetPosition(ui::poScreenCenter);
    SetClientSize(560, 360);
    InstallToolbarStrip(this, 70, 26, false);
}

void TF_Global_Form::B_SairClick(QObject*) { Close(); }

} // namespace korvel::framework
