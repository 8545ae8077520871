#pragma once
// Texts that fit their controls. The screens place their controls at fixed positions and sizes
// measured in another font; here a caption, a check box, a button, a combo box's items or a masked
// edit's text may need more room. A form grows such controls to their texts in its own font and
// moves the controls that follow on the same line by as much, so nothing is cut off.
class QScrollBar;
class QWidget;

namespace korvel::ui {

// The width the control needs to show its whole text in its font (its caption, its widest item,
// its full mask); 0 for a control whose width does not follow a text.
int TextWidthNeeded(const QWidget* control);

// Grows every control of the form that is narrower than its text and moves the controls to its
// right on the same line (in the same parent) along. Controls aligned to an edge of their parent
// keep their place. Forms run it every time they are shown.
// Panels along an edge of the window that hold a line of placed controls get a scroll bar under
// the line while the window is narrower than it.
void FitTexts(QWidget* form);

// The scroll bar of such a panel (nullptr when it has none yet); shown only while needed.
QScrollBar* LineScrollBar(QWidget* panel);

} // namespace korvel::ui
