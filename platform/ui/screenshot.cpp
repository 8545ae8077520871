#include "platform/ui/screenshot.h"

#include "platform/ui/forms.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace korvel::ui {

namespace {
// Written with zlib's fastest level (Qt maps a PNG's quality 89 to level 1): the same pixels in a
// third less time than the default level, for a file a tenth larger.
constexpr int kPngQuality = 89;
} // namespace

bool SaveScreenshot(QWidget* window, const QString& pngPath)
{
    if (!window)
        return false;
    if (!window->isVisible())
        window->show();
    QApplication::processEvents();
    QDir().mkpath(QFileInfo(pngPath).absolutePath());
    const QPixmap client = window->grab();
    if (!window->isWindow())
        return client.save(pngPath, "PNG", kPngQuality);
    // The offscreen platform draws no window frame: draw a plain one with the caption, so that a
    // screenshot shows the window as a person sees it.
    const int title = 28;
    QImage img(client.width() + 2, client.height() + title + 1, QImage::Format_ARGB32);
    img.fill(QColor(255, 255, 255));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawPixmap(1, title, client);
    p.setPen(QColor(120, 120, 120));
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    p.setPen(QColor(218, 218, 218));
    p.drawLine(1, title - 1, img.width() - 2, title - 1);
    QFont f = QApplication::font();
    f.setPointSizeF(9.0);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0));
    p.drawText(QRect(10, 0, img.width() - 150, title), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    // Minimize, maximize (when the window has one) and close glyphs.
    p.setPen(QPen(QColor(60, 60, 60), 1));
    const int cy = title / 2;
    int x = img.width() - 24;
    p.drawLine(x - 5, cy - 5, x + 5, cy + 5);
    p.drawLine(x - 5, cy + 5, x + 5, cy - 5);
    x -= 44;
    bool minimize = window->windowFlags() & Qt::WindowMinimizeButtonHint;
    bool maximize = window->windowFlags() & Qt::WindowMaximizeButtonHint;
    if (auto* form = dynamic_cast<TForm*>(window)) {
        minimize = (form->BorderIcons() & biMinimize) && form->BorderStyle() != bsDialog;
        maximize = (form->BorderIcons() & biMaximize) && form->BorderStyle() == bsSizeable;
    }
    if (maximize) {
        p.drawRect(x - 5, cy - 5, 10, 10);
        x -= 44;
    }
    if (minimize)
        p.drawLine(x - 5, cy, x + 5, cy);
    p.end();
    return img.save(pngPath, "PNG", kPngQuality);
}

QFont DesignFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8.0);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void ApplyDesktopLook()
{
    // Each part is set only when it differs: setting the same style, font or colours again makes
    // every widget polish and lay itself out anew for nothing.
    const QStyle* atual = QApplication::style();
    if (!atual || atual->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        if (QStyle* s = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(s);
    if (QApplication::font() != DesignFont())
        QApplication::setFont(DesignFont());
    QPalette p = QApplication::style()->standardPalette();
    p.setColor(QPalette::Window, QColor(240, 240, 240));
    p.setColor(QPalette::Button, QColor(240, 240, 240));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0, 120, 215));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    if (QApplication::palette() != p)
        QApplication::setPalette(p);
}

} // namespace korvel::ui
