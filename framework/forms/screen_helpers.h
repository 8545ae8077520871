#pragma once
// Routines that switch groups of controls between editable and read-only, lay out tool-bar
// buttons and bring a control into view and focus. They hold no state.
#include "platform/ui/controls.h"

namespace korvel {
class TDataSet;
}
namespace korvel::ui {
class TForm;
}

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
// Closes every open query the form owns; other datasets stay open.
void FechaConsultasForm(ui::TForm* form);
// Closes and reopens the dataset, back on the record it was on when that record is still there.
void ReabreMantendoPosicao(TDataSet*& dataSet);
// True when the current record of the query holds changes not yet posted.
bool RegistroAlterado(TDataSet* query);

} // namespace korvel::framework
