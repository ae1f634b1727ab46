// Placing top-level windows inside their screen's free area (without the
// panels). The frame is what must fit: title bar and borders included,
// once the window manager has told them.
#include "screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zk {

namespace {

// The free area of the screen the window is on, or of the main screen.
QRect available_area(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves and resizes the window so that its frame becomes target.
void set_frame(QWidget& window, const QRect& frame, const QRect& target) {
    if (target.size() != frame.size()) {
        const QSize margins = frame.size() - window.size();
        window.resize(target.size() - margins);
    }
    window.move(target.topLeft());
}

} // namespace

QRect fit_rect_inside(const QRect& frame, const QRect& available) {
    if (available.isEmpty())
        return frame;
    const QSize size = frame.size().boundedTo(available.size());
    const int x = std::clamp(frame.x(), available.left(), available.right() + 1 - size.width());
    const int y = std::clamp(frame.y(), available.top(), available.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}

void fit_on_screen(QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect target = fit_rect_inside(frame, available_area(window));
    if (target != frame)
        set_frame(window, frame, target);
}

void centre_on_screen(QWidget& window) {
    const QRect available = available_area(window);
    const QRect frame = window.frameGeometry();
    QRect centred = frame;
    centred.moveCenter(available.center());
    set_frame(window, frame, fit_rect_inside(centred, available));
}

} // namespace zk
