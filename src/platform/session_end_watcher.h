// The desktop session's end, as Linux tells it: SIGTERM (from the session
// manager or a plain kill) and SIGINT (Ctrl+C in a terminal). The signal
// pipe (signal_pipe.h) is watched by the event loop, where the normal close
// path can run.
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

private:
    std::function<void()> on_end_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zk
