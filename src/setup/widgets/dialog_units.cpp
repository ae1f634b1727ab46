// Dialog units over Qt font metrics, with the talk program's rounding rule:
// the mean letter width rounded half up, each size rounded to the nearest
// pixel.
#include "setup/widgets/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace zk {
namespace {

// units × base / per, rounded to the nearest pixel (halves away from zero).
int scale(int units, int base, int per) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = per / 2;
    return static_cast<int>(product >= 0 ? (product + half) / per : -((-product + half) / per));
}

} // namespace

QSize dialog_units(const QWidget& widget, int width, int height) {
    const QFontMetrics metrics(widget.font());
    const int letters_width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int base_x = std::max(1, (letters_width / 26 + 1) / 2);
    const int base_y = std::max(1, metrics.height());
    return QSize(scale(width, base_x, 4), scale(height, base_y, 8));
}

} // namespace zk
