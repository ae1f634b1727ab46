// The desktop session's end, as Linux tells it: SIGTERM (from the session
// manager or a plain kill) and SIGINT (Ctrl+C in a terminal). The signal is
// turned into a call on the event loop, where the normal close path can run.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace zk {

class SessionEndWatcher : public QObject {
public:
    // on_end runs on the event loop once per signal received.
    explicit SessionEndWatcher(std::function<void()> on_end, QObject* parent = nullptr);
    ~SessionEndWatcher() override;

    // Catches SIGTERM and SIGINT into the signal pipe, before any event
    // loop exists (a watcher made later hands them to the loop); false
    // when the pipe cannot be made.
    static bool catch_signals();
    // The read end of the signal pipe (readable once a signal came), or -1
    // while signals are not caught: a blocking wait outside the event loop
    // polls it to end at once.
    static int signal_fd();
    // Reads the signals that came and returns the last one's number, 0 when none.
    static int take_signal();
    // Gives SIGTERM and SIGINT their default action again and closes the
    // signal pipe: until a watcher catches them anew, a signal ends the
    // process at once.
    static void release_signals();

private:
    std::function<void()> on_end_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zk
