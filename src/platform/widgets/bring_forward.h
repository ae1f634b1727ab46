// bring_forward: the one way the program brings a window of its own to the
// user: shown (restored when it was minimized), on top of the others and
// with the keyboard focus.
#pragma once

class QWidget;

namespace zk {

// Shows window, restoring it from a minimized state, raises and activates it.
void bring_forward(QWidget& window);

// Whether the program itself may move the keyboard focus to a window of its
// own the user did not just act on. Under Wayland the compositor alone
// decides: such a request only marks the window as wanting attention.
bool can_move_focus_unasked();

} // namespace zk
