// The real desktop, read from Qt: the primary screen, the palette, the
// system font, the tray and the clipboard.
#pragma once

#include "platform/desktop.h"

namespace zk {

class QtDesktop : public Desktop {
public:
    int screen_width() const override;
    int screen_height() const override;
    int dots_per_inch_y() const override;
    COLORREF window_text_color() const override;
    COLORREF window_color() const override;
    StockFont system_font() const override;
    bool tray_available() const override;
    QString clipboard_text() const override;
};

} // namespace zk
