// Bringing a window forward.
#include "bring_forward.h"

#include <QWidget>

namespace zk {

void bring_forward(QWidget& window) {
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}

} // namespace zk
