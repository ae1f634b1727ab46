// Keeping the program's own windows fully on the screen.
//
// A window placed by hand or left where it last was can end up partly past
// a screen edge (a smaller screen, a changed layout); the help window and
// the dialogs are pulled back inside the screen's free area before they
// show, keeping their place where they already fit.
#pragma once

#include <QRect>
#include <vector>

class QWidget;

namespace zk {

// The frame moved (and shrunk where it is larger) to lie inside available.
QRect fit_rect_inside(const QRect& frame, const QRect& available);

// Moves a top-level window, shrinking it if it must, so its frame lies in
// the free area of its screen; one that must move and is not framed yet
// keeps room for the title bar and borders the window manager will add.
void fit_on_screen(QWidget& window);

// Centres a top-level window on the free area of its screen, fitted.
void centre_on_screen(QWidget& window);

// Moves a top-level window, if it overlaps obstacle (a frame), just above
// it, or just below it where there is no room above, keeping it on the
// screen; where neither has room it stays as it is.
void move_clear_of(QWidget& window, const QRect& obstacle);

// Moves a top-level window, before it shows, to the place nearest where it
// is whose frame overlaps none of obstacles (frames, or parts of windows
// that must stay readable) and lies on the screen; where every place
// overlaps something, to the one that covers least of them. Nothing where
// the compositor alone places windows.
void place_clear_of(QWidget& window, const std::vector<QRect>& obstacles);

// Whether the program learns and sets where its windows are. Under Wayland
// the compositor alone places them, and every window reads as at 0,0.
bool window_places_are_known();

} // namespace zk
