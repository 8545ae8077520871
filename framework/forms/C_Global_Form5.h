#pragma once
// The root form of the newer generation: the toolbar strip with its left separator; no code.
#include "framework/forms/toolbar_strip.h"
#include "platform/ui/forms.h"

namespace korvel::framework {

class TF_Global_Form5 : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TPanel* Panel_Separator_1;
    ui::TToolBar* ToolBar1;
    ui::TBevel* Bevel_Panel;
};

} // namespace korvel::framework
