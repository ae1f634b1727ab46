// Desktop facts from Qt. Without a screen (which a running QApplication
// hardly allows) the answers fall back to those of the fixed desktop.
#include "qt_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>
#include <cmath>

namespace zk {

namespace {

const FixedDesktop fallback;

// Qt's colour in the 0x00BBGGRR layout.
COLORREF to_colorref(const QColor& color) {
    return rgb(static_cast<unsigned>(color.red()), static_cast<unsigned>(color.green()),
               static_cast<unsigned>(color.blue()));
}

} // namespace

// The primary screen in device-independent pixels, the ones windows are
// sized in: the talk window's default is a share of it, so at a scale
// factor of 2 it takes the share of the screen it takes at 1 (a share of
// the device pixels would fill the screen there).
int QtDesktop::screen_width() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size().width() : fallback.screen_width();
}

int QtDesktop::screen_height() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size().height() : fallback.screen_height();
}

// The logical vertical resolution, the one font sizes are computed with.
int QtDesktop::dots_per_inch_y() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return fallback.dots_per_inch_y();
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    return dpi > 0 ? dpi : fallback.dots_per_inch_y();
}

// Text colour of windows that hold text: the one drawn on window_color.
COLORREF QtDesktop::window_text_color() const {
    return to_colorref(QGuiApplication::palette().color(QPalette::Active, QPalette::Text));
}

// Background colour of windows that hold text (the base colour).
COLORREF QtDesktop::window_color() const {
    return to_colorref(QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
}

// The desktop's general font, with its character height in pixels (negative).
StockFont QtDesktop::system_font() const {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFontInfo info(font);
    int pixels = info.pixelSize();
    if (pixels <= 0 && font.pointSizeF() > 0)
        pixels = static_cast<int>(std::lround(font.pointSizeF() * dots_per_inch_y() / 72.0));
    if (pixels <= 0)
        return fallback.system_font();
    QString face = info.family();
    if (face.isEmpty())
        face = font.family();
    return StockFont{face, -pixels};
}

// Whether a notification area is there to hold the icon.
bool QtDesktop::tray_available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

// The text on the clipboard, empty when it holds none.
QString QtDesktop::clipboard_text() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace zk
