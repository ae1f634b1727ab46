// DialogUnits: turns template coordinates (dialog units) into pixels of a
// dialog's font, the way the platform's dialogs are laid out: a horizontal
// unit is a quarter of the font's mean letter width, a vertical one an
// eighth of its line height. The answer dialogs keep their templates'
// proportions with whatever font the desktop gives them.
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
    int width(int units) const { return units * unit_x_ / 4; }
    int height(int units) const { return units * unit_y_ / 8; }

private:
    int unit_x_; // mean letter width, in pixels
    int unit_y_; // line height, in pixels
};

} // namespace zk
