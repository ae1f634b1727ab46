// Placing top-level windows inside their screen's free area (without the
// panels). The frame is what must fit: title bar and borders included,
// once the window manager has told them.
#include "screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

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

// Whether the window manager has framed the window (and Qt knows the frame).
bool framed(const QWidget& window) {
    return window.windowHandle() && !window.windowHandle()->frameMargins().isNull();
}

// Before the window manager has framed a window (it has not shown yet, or
// has only just), its frame is the bare window: the window is placed by
// its own rectangle inside the free area less room for the title bar and
// borders it is about to get, or a window as large as the area would have
// its title bar above the screen, out of reach.
QRect room_for_frame(const QWidget& window, const QRect& available) {
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return available;
    const int title = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window),
                               window.fontMetrics().height() + 8);
    const int edge = std::max(1, title / 5);
    const QRect room = available.adjusted(edge, title, -edge, -edge);
    return room.isEmpty() ? available : room;
}

// Moves and resizes the window so that its frame becomes target.
void set_frame(QWidget& window, const QRect& frame, const QRect& target) {
    if (target.size() != frame.size()) {
        const QSize margins = frame.size() - window.size();
        window.resize(target.size() - margins);
    }
    window.move(target.topLeft());
}

// Places a window not framed yet by its own rectangle (the frame grows
// around it), inside the room its frame leaves.
void set_unframed(QWidget& window, const QRect& rect, const QRect& available) {
    window.setGeometry(fit_rect_inside(rect, room_for_frame(window, available)));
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
    const QRect available = available_area(window);
    const QRect frame = window.frameGeometry();
    if (available.isEmpty() || available.contains(frame))
        return;
    if (framed(window))
        set_frame(window, frame, fit_rect_inside(frame, available));
    else
        set_unframed(window, window.geometry(), available);
}

void centre_on_screen(QWidget& window) {
    const QRect available = available_area(window);
    const QRect frame = window.frameGeometry();
    QRect centred = frame;
    centred.moveCenter(available.center());
    if (framed(window) || available.isEmpty() || available.contains(centred))
        set_frame(window, frame, fit_rect_inside(centred, available));
    else
        set_unframed(window, centred, available);
}

void move_clear_of(QWidget& window, const QRect& obstacle) {
    const QRect available = available_area(window);
    const QRect frame = window.frameGeometry();
    if (obstacle.isEmpty() || !frame.intersects(obstacle))
        return;
    // Before the window is framed, its title bar is still to come: the
    // window manager puts the frame where the window is moved to.
    const int title = framed(window) ? 0 : room_for_frame(window, available).top() - available.top();
    const int height = frame.height() + title;
    const int gap = 4;
    int top = 0;
    if (obstacle.top() - gap - height >= available.top())
        top = obstacle.top() - gap - height;
    else if (obstacle.bottom() + 1 + gap + height <= available.bottom() + 1)
        top = obstacle.bottom() + 1 + gap;
    else
        return;
    window.move(QPoint(fit_rect_inside(frame, available).x(), top));
}

void place_clear_of(QWidget& window, const std::vector<QRect>& obstacles) {
    if (!window_places_are_known() || obstacles.empty())
        return;
    const QRect available = available_area(window);
    if (available.isEmpty())
        return;
    // The frame as it will be: the window manager's title bar and borders
    // are still to come on a window not shown yet.
    QRect outer = window.frameGeometry();
    if (!framed(window)) {
        const QRect room = room_for_frame(window, available);
        outer.adjust(available.left() - room.left(), available.top() - room.top(),
                     available.right() - room.right(), available.bottom() - room.bottom());
    }
    const int gap = 4;
    auto covered = [&](const QRect& place) {
        qint64 area = 0;
        for (const QRect& obstacle : obstacles) {
            const QRect common = place.intersected(obstacle.adjusted(-gap, -gap, gap, gap));
            area += qint64(common.width()) * common.height();
        }
        return area;
    };
    const QRect start = fit_rect_inside(outer, available);
    QRect best = start;
    qint64 best_covered = covered(start);
    qint64 best_distance = 0;
    if (best_covered == 0 && start == outer)
        return;
    // Every place on a grid over the free area, the nearest clear one wins.
    const int step = std::max(8, window.fontMetrics().height());
    for (int y = available.top(); y + outer.height() <= available.bottom() + 1; y += step) {
        for (int x = available.left(); x + outer.width() <= available.right() + 1; x += step) {
            const QRect place(QPoint(x, y), outer.size());
            const qint64 area = covered(place);
            const QPoint off = place.center() - start.center();
            const qint64 distance = qint64(off.x()) * off.x() + qint64(off.y()) * off.y();
            if (area < best_covered || (area == best_covered && distance < best_distance)) {
                best = place;
                best_covered = area;
                best_distance = distance;
            }
        }
    }
    window.move(best.topLeft()); // a window's move() places its frame
}

bool window_places_are_known() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace zk
