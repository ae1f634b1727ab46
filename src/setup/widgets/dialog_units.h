// Sizes given in dialog units, turned into pixels for a widget's font: a
// horizontal unit is a quarter of the font's average letter width, a
// vertical unit an eighth of its height.
#pragma once

#include <QSize>

class QWidget;

namespace zk {

// The pixel size of width × height dialog units in the widget's font.
QSize dialog_units(const QWidget& widget, int width, int height);

} // namespace zk
