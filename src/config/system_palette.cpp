// The default 20-colour palette: the 16 standard colours with the four
// reserved ones (money green, sky blue, cream, medium grey) in its middle.
#include "system_palette.h"

#include <algorithm>
#include <cmath>

namespace zk {
namespace {

// Turns stored colours into the plain red, green and blue they show, and picks text colours that
// stand out. luminance resolves its argument first, so contrast_ratio and readable_text_color
// accept palette entries as well as plain colours. readable_text_color hands back preferred just
// as it was stored, unresolved, or else plain black or white.
constexpr COLORREF palette[SYSTEM_PALETTE_SIZE] = {
    rgb(0, 0, 0),       rgb(128, 0, 0),     rgb(0, 128, 0),     rgb(128, 128, 0),
    rgb(0, 0, 128),     rgb(128, 0, 128),   rgb(0, 128, 128),   rgb(192, 192, 192),
    rgb(192, 220, 192), rgb(166, 202, 240), rgb(255, 251, 240), rgb(160, 160, 164),
    rgb(128, 128, 128), rgb(255, 0, 0),     rgb(0, 255, 0),     rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255),   rgb(0, 255, 255),   rgb(255, 255, 255),
};

} // namespace

COLORREF system_palette_color(int entry) {
    return entry >= 0 && entry < SYSTEM_PALETTE_SIZE ? palette[entry] : rgb(0, 0, 0);
}

COLORREF resolve_color(COLORREF color) {
    if ((color >> 24) == 0x01)
        return system_palette_color(static_cast<int>(color & 0xFFFFu));
    // Clearing the top byte turns a palette-relative 0x02332211 into the plain 0x00332211.
    return color & 0x00FFFFFFu;
}

namespace {

// Relative luminance of an sRGB colour.
double luminance(COLORREF color) {
    const COLORREF shown = resolve_color(color);
    auto channel = [](unsigned value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(shown & 0xFF) + 0.7152 * channel((shown >> 8) & 0xFF) +
           0.0722 * channel((shown >> 16) & 0xFF);
}

} // namespace

double contrast_ratio(COLORREF a, COLORREF b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Sorting by brightness makes the order of the arguments irrelevant, and the 0.05 keeps black
    // from dividing by zero: black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF readable_text_color(COLORREF preferred, COLORREF background) {
    if (contrast_ratio(preferred, background) >= READABLE_CONTRAST)
        return preferred;
    const COLORREF black = rgb(0, 0, 0);
    const COLORREF white = rgb(255, 255, 255);
    return contrast_ratio(black, background) >= contrast_ratio(white, background) ? black : white;
}

} // namespace zk
