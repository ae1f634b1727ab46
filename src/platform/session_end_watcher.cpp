// The signals come through the self-pipe of signal_pipe.h: the event loop
// reads it and calls back, so nothing unsafe runs inside the handler.
#include "session_end_watcher.h"

#include "platform/plain/signal_pipe.h"

#include <QSocketNotifier>
#include <csignal>

namespace zk {

SessionEndWatcher::SessionEndWatcher(std::function<void()> on_end, QObject* parent)
    : QObject(parent), on_end_(std::move(on_end)) {
    if (!catch_end_signals())
        return;
    notifier_ = new QSocketNotifier(end_signal_fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        take_end_signal();
        if (on_end_)
            on_end_();
    });
}

SessionEndWatcher::~SessionEndWatcher() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

} // namespace zk
