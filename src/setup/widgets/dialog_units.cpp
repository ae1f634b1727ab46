// Dialog units over Qt font metrics.
#include "setup/widgets/dialog_units.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>

namespace zk {

QSize dialog_units(const QWidget& widget, int width, int height) {
    const QFontMetricsF metrics(widget.font());
    const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double base_x = metrics.horizontalAdvance(letters) / 52.0;
    const double base_y = metrics.height();
    return QSize(static_cast<int>(std::lround(width * base_x / 4.0)),
                 static_cast<int>(std::lround(height * base_y / 8.0)));
}

} // namespace zk
