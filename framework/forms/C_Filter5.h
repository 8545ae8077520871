#pragma once
// The parameter dialog of the newer generation: OK and Cancel end the modal dialog with their
// result after taking the focus off the active control, so that a field being typed is written.
#include "framework/forms/toolbar_strip.h"
#include "platform/ui/forms.h"

namespace korvel::framework {

class TFilter5 : public ui::TForm {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TBevel* Bevel_Panel;
    ui::TSpeedButton* SpeedButton2;  // "&OK"
    ui::TSpeedButton* SpeedButton1;  // "&Cancela"

    void SpeedButton2Click(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
};

} // namespace korvel::framework
