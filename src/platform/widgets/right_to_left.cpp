/*
 * Flips rectangles and points horizontally within a right-to-left parent; left to right they pass
 * unchanged.
 */
#include "right_to_left.h"

#include <QLayout>
#include <QStyle>
#include <QWidget>

namespace zk {

QRect placed_for_direction(const QWidget& parent, const QRect& ltr) {
    return QStyle::visualRect(parent.layoutDirection(), parent.rect(), ltr);
}

QPoint left_to_right_point(const QWidget& parent, const QPoint& shown) {
    if (!parent.isRightToLeft())
        return shown;
    // Pixels end at width - 1: in a width of 100, x 0 becomes 99.
    return {parent.width() - 1 - shown.x(), shown.y()};
}

void mirror_placed_children(QWidget& parent) {
    if (!parent.isRightToLeft())
        return;
    const QLayout* layout = parent.layout();
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A layout mirrors its own items already; flipping them again would undo that.
        if (child->isWindow() || (layout && layout->indexOf(child) >= 0))
            continue;
        // In a width of 100, a 20 wide child at 10 lands at 70.
        child->setGeometry(placed_for_direction(parent, child->geometry()));
    }
}

} // namespace zk
