// bring_forward: the one way the program brings a window of its own to the
// user: shown (restored when it was minimized), on top of the others and
// with the keyboard focus.
#pragma once

class QWidget;

namespace zk {

// Shows window, restoring it from a minimized state, raises and activates it.
void bring_forward(QWidget& window);

} // namespace zk
