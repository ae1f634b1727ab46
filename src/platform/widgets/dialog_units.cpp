// Dialog units from the font's measures.
#include "dialog_units.h"

#include <QFontMetrics>
#include <algorithm>

namespace zk {

// Measures the font once: the mean of the 52 letters (rounded half up) and the line height.
DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters_width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    unit_x_ = std::max(1, (letters_width / 26 + 1) / 2);
    unit_y_ = std::max(1, metrics.height());
}

int DialogUnits::scale(int units, int base, int per) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = per / 2;
    return static_cast<int>(product >= 0 ? (product + half) / per : -((-product + half) / per));
}

QRect DialogUnits::to_pixels(int x, int y, int w, int h) const {
    return QRect(width(x), height(y), width(w), height(h));
}

} // namespace zk
