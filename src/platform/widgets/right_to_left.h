// Windows that place their controls by their own code (the dialog
// templates) work in left-to-right coordinates; right to left (Arabic,
// Hebrew, or -reverse) these put the controls and the painted parts
// where a mirrored window has them.
#pragma once

#include <QRect>

class QPoint;
class QWidget;

namespace zk {

// Where parent shows ltr, a rectangle of its left-to-right layout.
QRect placed_for_direction(const QWidget& parent, const QRect& ltr);

// A point of parent (a mouse press) in its left-to-right coordinates.
QPoint left_to_right_point(const QWidget& parent, const QPoint& shown);

// Right to left, moves every direct child of parent that no layout manages
// to its mirrored place; call once each time the children are placed anew.
void mirror_placed_children(QWidget& parent);

} // namespace zk
