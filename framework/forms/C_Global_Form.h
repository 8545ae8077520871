#pragma once
// The root form of the older generation: the toolbar strip and a close handler.
#include "framework/forms/toolbar_strip.h"
#include "platform/ui/forms.h"

namespace korvel::framework {

class TF_Global_Form : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TBevel* Bevel_Panel;

    void B_SairClick(QObject* Sender);
};

} // namespace korvel::framework
