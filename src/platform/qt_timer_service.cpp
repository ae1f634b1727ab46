// Each (target, id) window timer is one Qt timer of this object; a tick for a
// target that has gone stops its timer.
#include "qt_timer_service.h"

#include <QTimerEvent>
#include <chrono>

namespace zk {

void QtTimerService::set_timer(MessageTarget* target, unsigned timer_id, unsigned interval_ms) {
    // Setting a timer that already runs replaces it. Without this the old Qt timer would keep
    // ticking through its entry in keys_, while qt_ids_ knew only the new one.
    kill_timer(target, timer_id);
    const Key key{target->target_id(), timer_id};
    const int qt_id = startTimer(std::chrono::milliseconds(interval_ms), Qt::PreciseTimer);
    // Qt gives 0 when it cannot start a timer. Neither map has an entry then, and the earlier
    // timer is already stopped.
    if (qt_id == 0)
        return;
    // The two maps mirror each other, so an entry is added to or removed from both together.
    qt_ids_[key] = qt_id;
    keys_[qt_id] = key;
}

void QtTimerService::kill_timer(MessageTarget* target, unsigned timer_id) {
    auto it = qt_ids_.find({target->target_id(), timer_id});
    if (it == qt_ids_.end())
        return;
    killTimer(it->second);
    keys_.erase(it->second);
    qt_ids_.erase(it);
}

void QtTimerService::kill_timers_of(MessageTarget* target) {
    const TargetId id = target->target_id();
    // Keys sort by target first and 0 is the lowest timer id, so the target's timers lie in one
    // run from here.
    for (auto it = qt_ids_.lower_bound({id, 0}); it != qt_ids_.end() && it->first.first == id;) {
        killTimer(it->second);
        keys_.erase(it->second);
        it = qt_ids_.erase(it);
    }
}

bool QtTimerService::timer_running(const MessageTarget* target, unsigned timer_id) const {
    return qt_ids_.count({target->target_id(), timer_id}) != 0;
}

std::time_t QtTimerService::calendar_time() const { return std::time(nullptr); }

std::int64_t QtTimerService::monotonic_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t QtTimerService::monotonic_us() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void QtTimerService::timerEvent(QTimerEvent* event) {
    auto it = keys_.find(event->timerId());
    if (it == keys_.end())
        return;
    // Copied out of the map, because handle_timer may set or kill this very timer and so erase the
    // entry. For the same reason the iterator is not used after that call.
    const auto [target_id, timer_id] = it->second;
    if (MessageTarget* target = MessageTarget::find(target_id)) {
        target->handle_timer(timer_id);
        return;
    }
    killTimer(event->timerId());
    // The entry in keys_ goes last, since it holds the key needed here.
    qt_ids_.erase(it->second);
    keys_.erase(it);
}

} // namespace zk
