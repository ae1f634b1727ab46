// The 20 entries of the default system palette, and what a stored colour
// means.
//
// A colour setting is a COLORREF: plain red, green and blue (0x00BBGGRR);
// a palette entry (0x01 in the top byte, the entry number in the low 16
// bits), as the window style dialog's palette cells store them; or a
// palette-relative colour (0x02 in the top byte), which shows its red,
// green and blue. The desktop has no palette, so the entries are mapped to
// the fixed colours of the default 20-colour palette, while the settings
// keep the entry numbers.
#pragma once

#include "platform/desktop.h"

namespace zk {

constexpr int SYSTEM_PALETTE_SIZE = 20;

// The stored colour of palette entry `entry`.
constexpr COLORREF palette_index(int entry) {
    return 0x01000000u | (static_cast<COLORREF>(entry) & 0xFFFFu);
}

// The fixed colour of a palette entry (0 to 19); black for any other.
COLORREF system_palette_color(int entry);

// The plain red, green and blue a stored colour shows.
COLORREF resolve_color(COLORREF color);

// The contrast ratio of two colours as the accessibility guidelines
// measure it: 1 (the same) to 21 (black on white).
double contrast_ratio(COLORREF a, COLORREF b);

// The least contrast the panes' default text keeps with its background.
constexpr double READABLE_CONTRAST = 4.5;

// preferred when it is readable on background, else black or white,
// whichever stands out more.
COLORREF readable_text_color(COLORREF preferred, COLORREF background);

} // namespace zk
