// Bringing a window forward.
#include "bring_forward.h"

#include <QGuiApplication>
#include <QWidget>

namespace zk {

void bring_forward(QWidget& window) {
    // show() alone would leave a minimized window minimized, while showNormal() on any other
    // window would undo a maximized state.
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}

bool can_move_focus_unasked() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace zk
