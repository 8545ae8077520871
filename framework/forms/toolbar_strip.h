#pragma once
// The toolbar strip every base form carries at its top: a white panel with a thin white band
// above the tool bar and a line under it. Buttons on it are speed buttons.
#include "platform/ui/controls.h"

namespace korvel::framework {

struct ToolbarStrip {
    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TPanel* Panel_TopToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TBevel* Bevel_Panel = nullptr;
    // Only in the newer generation's root form: a white gap left of the tool bar.
    ui::TPanel* Panel_Separator_1 = nullptr;
};

// What a button or menu item answers when its form left it without an action, instead of doing
// nothing: every form binds the actions of the controls it shows, so this is the program's fault.
// The forms that carry the strip give it to every button and item left without one.
const QString& TextoAcaoSemRotina();

// Builds the strip on the form with the given button size.
ToolbarStrip BuildToolbarStrip(QWidget* form, int buttonWidth, int buttonHeight, bool withSeparator);

// Builds the strip on a form that keeps its pieces in members of the same names.
template <class Form>
void InstallToolbarStrip(Form* form, int buttonWidth, int buttonHeight, bool withSeparator)
{
    const ToolbarStrip s = BuildToolbarStrip(form, buttonWidth, buttonHeight, withSeparator);
    form->Panel_ToolBar = s.Panel_ToolBar;
    form->Panel_TopToolBar = s.Panel_TopToolBar;
    form->ToolBar1 = s.ToolBar1;
    form->Bevel_Panel = s.Bevel_Panel;
}

// The glyphs of the base forms' own buttons.
enum class ToolbarGlyph { None, Close, Ok, Cancel };

// A speed button of the strip with its caption, hint and glyph.
ui::TSpeedButton* AddToolbarButton(ui::TToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                                   ToolbarGlyph glyph = ToolbarGlyph::None);

} // namespace korvel::framework
