#pragma once
// Screenshots of windows and the application's desktop look.
#include <QFont>
#include <QString>

class QWidget;

namespace korvel::ui {

// Writes the window as a PNG; a window not yet shown is shown first (offscreen in tests).
// Returns false when the file could not be written.
bool SaveScreenshot(QWidget* window, const QString& pngPath);

// The look of a tidy desktop program: one widget style, a sans-serif font of the screens' size
// and light system colours. Start-up code calls it once.
void ApplyDesktopLook();

// The font the screens are laid out for. Every form carries it, as a form of the original carries
// the font it was designed with, so that captions fit their labels whatever the host's font.
QFont DesignFont();

} // namespace korvel::ui
