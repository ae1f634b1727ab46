// Driving modal dialogs in widget tests: a step that runs once the next
// modal dialog is up (its exec() is then running), and mouse events sent
// straight to a widget, with the buttons held that a drag needs.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace zk::test {

// Runs step on the first modal dialog that appears, polling the event loop
// for at most rounds * 10 ms. The step should end the dialog.
inline void when_modal(std::function<void(QWidget*)> step, int rounds = 300) {
    auto remaining = std::make_shared<int>(rounds);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [step = std::move(step), remaining, poll]() {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            step(dialog);
            *poll = nullptr; // breaks the cycle
            return;
        }
        if (--*remaining > 0) {
            QTimer::singleShot(10, [poll] {
                if (*poll)
                    (*poll)();
            });
        } else {
            *poll = nullptr;
        }
    };
    QTimer::singleShot(0, [poll] {
        if (*poll)
            (*poll)();
    });
}

// Sends one mouse event to widget at point (widget coordinates).
inline void send_mouse(QWidget* widget, QEvent::Type type, const QPoint& point,
                       Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF local(point);
    const QPointF global(widget->mapToGlobal(point));
    QMouseEvent event(type, local, local, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, const QPoint& point) {
    send_mouse(widget, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
}
inline void release(QWidget* widget, const QPoint& point) {
    send_mouse(widget, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}
inline void drag_to(QWidget* widget, const QPoint& point) {
    send_mouse(widget, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
}
inline void double_click(QWidget* widget, const QPoint& point) {
    press(widget, point);
    release(widget, point);
    send_mouse(widget, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    release(widget, point);
}
inline void click(QWidget* widget, const QPoint& point) {
    press(widget, point);
    release(widget, point);
}

} // namespace zk::test
