#pragma once
// Routines that switch groups of controls between editable and read-only, lay out tool-bar
// buttons and bring a control into view and focus. They hold no state.
#include "platform/ui/controls.h"

namespace korvel::framework {

// Coarse enabling of everything inside the container, depth first.
void HabilitaControles(ui::TControl* container, bool enable);
// Editing look of everything inside the container (enable 1 enables).
void HabilitaControlesEdicao(ui::TControl* container, int enable);
// Editing look of one control, by its exact class (enable non-zero enables).
void HabilitaCampoEdicao(ui::TControl* control, int enable);
void HabilitaCampo(ui::TControl* control, int enable);
// Lays the visible controls of the bar out left to right in the order of their tags.
void ReorganizaBotoesToolBar(ui::TToolBar* bar);
// Activates the tab sheets on the way to the control and focuses it.
void FocaControle(ui::TControl* control);

} // namespace korvel::framework
