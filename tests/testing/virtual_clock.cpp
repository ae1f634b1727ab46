// Virtual time for tests: timers are kept in a map and fired by advance().
#include "virtual_clock.h"

#include <QCoreApplication>
#include <algorithm>

namespace zk {

// Keeps time as a millisecond count that advance moves forward, firing due timers in order and
// running Qt's events in between. Timers are keyed by target id and timer id and repeat until
// killed or their target is gone. Calendar time follows the same count.
VirtualClock::VirtualClock(std::time_t start_calendar)
    : start_calendar_(start_calendar), previous_(install_timer_service(this)) {}

VirtualClock::~VirtualClock() { install_timer_service(previous_); }

void VirtualClock::set_timer(MessageTarget* target, unsigned timer_id, unsigned interval_ms) {
    // Setting a timer again replaces it and restarts its interval. An interval of 0 becomes 1;
    // otherwise its due time would never move and advance would not end.
    timers_[{target->target_id(), timer_id}] =
        Timer{now_ + std::max(1u, interval_ms), std::max(1u, interval_ms), next_order_++};
}

void VirtualClock::kill_timer(MessageTarget* target, unsigned timer_id) {
    timers_.erase({target->target_id(), timer_id});
}

void VirtualClock::kill_timers_of(MessageTarget* target) {
    const TargetId id = target->target_id();
    timers_.erase(timers_.lower_bound({id, 0}), timers_.upper_bound({id, ~0u}));
}

bool VirtualClock::timer_running(const MessageTarget* target, unsigned timer_id) const {
    return timers_.count({target->target_id(), timer_id}) != 0;
}

std::time_t VirtualClock::calendar_time() const {
    return start_calendar_ + static_cast<std::time_t>(now_ / 1000);
}

void VirtualClock::advance(std::int64_t ms) {
    const std::int64_t until = now_ + ms;
    // Events already waiting run at the old time, so timers they set can still fire within this
    // advance.
    process_events();
    for (;;) {
        auto next = timers_.end();
        // Searched afresh each round, because handlers and events may add or remove timers. Equal
        // due times fire in the order they were set.
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due > until)
                continue;
            if (next == timers_.end() || it->second.due < next->second.due ||
                (it->second.due == next->second.due && it->second.order < next->second.order))
                next = it;
        }
        if (next == timers_.end())
            break;
        const auto [target_id, timer_id] = next->first;
        now_ = next->second.due;
        // Moved on before the handler runs, as the handler may kill the timer and invalidate next.
        // With an interval of 100, advance(250) from the start fires at 100 and 200 and leaves 300
        // due.
        next->second.due += next->second.interval;
        if (MessageTarget* target = MessageTarget::find(target_id)) {
            ++ticks_;
            target->handle_timer(timer_id);
        } else {
            timers_.erase(next);
        }
        process_events();
    }
    now_ = until;
    process_events();
}

void VirtualClock::process_events() {
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace zk
