// The default 20-colour palette: the 16 standard colours with the four
// reserved ones (money green, sky blue, cream, medium grey) in its middle.
#include "system_palette.h"

namespace zk {
namespace {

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
    return color & 0x00FFFFFFu;
}

} // namespace zk
