#pragma once
// The parameter dialog of the older generation: OK and Cancel on the toolbar strip, both closing
// the dialog; a derived dialog that must tell them apart binds its own handlers or sets the
// buttons' modal results.
#include "framework/forms/toolbar_strip.h"
#include "platform/ui/forms.h"

namespace korvel::framework {

class TFilter : public ui::TForm {
    Q_OBJECT
public:
    explicit TFilter(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TBevel* Bevel_Panel;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
};

} // namespace korvel::framework
