// DialogUnits: turns template coordinates (dialog units) into pixels of a
// dialog's font, the way the platform's dialogs are laid out: a horizontal
// unit is a quarter of the font's mean letter width, a vertical one an
// eighth of its line height, each rounded to the nearest pixel. Dialogs
// keep their templates' proportions with whatever font the desktop gives
// them. (The installer, a program of its own, keeps a copy of this rule.)
#pragma once

#include <QFont>
#include <QRect>

namespace zk {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    // A template rectangle in pixels.
    QRect to_pixels(int x, int y, int width, int height) const;
    // A template width or height in pixels.
    int width(int units) const { return scale(units, unit_x_, 4); }
    int height(int units) const { return scale(units, unit_y_, 8); }

    // units × base / per, rounded to the nearest pixel (halves away from zero).
    static int scale(int units, int base, int per);

private:
    int unit_x_; // mean letter width, in pixels
    int unit_y_; // line height, in pixels
};

} // namespace zk
