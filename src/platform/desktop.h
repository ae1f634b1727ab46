// Facts about the desktop: screen size, system colours and font, the tray.
//
// Engine code reads them through this interface so it needs no display;
// the program installs a Qt Gui backend, tests a fixed one.
#pragma once

#include <QString>
#include <cstdint>

namespace zk {

using COLORREF = std::uint32_t; // 0x00BBGGRR

constexpr COLORREF rgb(unsigned r, unsigned g, unsigned b) {
    return static_cast<COLORREF>((r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16));
}

struct StockFont {
    QString face;
    int height = 0; // pixels, negative for a character height
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // The primary screen in device-independent pixels (as windows are sized).
    virtual int screen_width() const = 0;
    virtual int screen_height() const = 0;
    virtual int dots_per_inch_y() const = 0;
    virtual COLORREF window_text_color() const = 0;
    virtual COLORREF window_color() const = 0;
    virtual StockFont system_font() const = 0;
    virtual bool tray_available() const = 0;
    virtual QString clipboard_text() const = 0;
};

// A desktop with fixed answers: a 640 x 480 screen at 96 dpi, black on
// white, no tray. The default until the program installs its own.
class FixedDesktop : public Desktop {
public:
    int width = 640, height = 480, dpi = 96;
    COLORREF text = rgb(0, 0, 0), background = rgb(255, 255, 255);
    StockFont font{QStringLiteral("Sans Serif"), -13};
    bool tray = false;
    QString clipboard;

    int screen_width() const override { return width; }
    int screen_height() const override { return height; }
    int dots_per_inch_y() const override { return dpi; }
    COLORREF window_text_color() const override { return text; }
    COLORREF window_color() const override { return background; }
    StockFont system_font() const override { return font; }
    bool tray_available() const override { return tray; }
    QString clipboard_text() const override { return clipboard; }
};

Desktop& desktop();
Desktop* install_desktop(Desktop* desktop);

} // namespace zk
