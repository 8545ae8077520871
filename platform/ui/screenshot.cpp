#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace korvel::ui {

bool SaveScreenshot(QWidget* window, const QString& pngPath)
{
    if (!window)
        return false;
    if (!window->isVisible())
        window->show();
    QApplication::processEvents();
    QDir().mkpath(QFileInfo(pngPath).absolutePath());
    return window->grab().save(pngPath, "PNG");
}

void ApplyDesktopLook()
{
    if (QStyle* s = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(s);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8.0);
    f.setStyleHint(QFont::SansSerif);
    QApplication::setFont(f);
    QPalette p = QApplication::style()->standardPalette();
    p.setColor(QPalette::Window, QColor(240, 240, 240));
    p.setColor(QPalette::Button, QColor(240, 240, 240));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0, 120, 215));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    QApplication::setPalette(p);
}

} // namespace korvel::ui
