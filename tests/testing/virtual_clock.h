// A clock that moves only when a test says so.
//
// advance(ms) fires every timer that falls due, in time order (ties in the
// order they were set), and lets the event loop deliver socket and posted
// messages after each firing, so a 60-second time-out is a test of
// milliseconds. Installs itself for its lifetime.
#pragma once

#include "platform/message_target.h"
#include "platform/timer_service.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace zk {

class VirtualClock : public TimerService {
public:
    // start_calendar: the calendar time (seconds) at virtual time 0.
    explicit VirtualClock(std::time_t start_calendar = 1'800'000'000);
    ~VirtualClock() override;

    void set_timer(MessageTarget* target, unsigned timer_id, unsigned interval_ms) override;
    void kill_timer(MessageTarget* target, unsigned timer_id) override;
    void kill_timers_of(MessageTarget* target) override;
    bool timer_running(const MessageTarget* target, unsigned timer_id) const override;
    std::time_t calendar_time() const override;
    std::int64_t monotonic_ms() const override { return now_; }

    void advance(std::int64_t ms);
    // Delivers whatever the event loop has ready (posted messages, sockets).
    static void process_events();
    // How many timer ticks have been delivered so far.
    std::int64_t ticks_delivered() const { return ticks_; }
    // How many timers are set and not killed (a bench that ended its
    // pieces expects none).
    std::size_t armed_timers() const { return timers_.size(); }

private:
    struct Timer {
        std::int64_t due;
        unsigned interval;
        std::uint64_t order;
    };
    using Key = std::pair<TargetId, unsigned>;
    std::map<Key, Timer> timers_;
    std::int64_t now_ = 0;
    std::time_t start_calendar_;
    std::uint64_t next_order_ = 0;
    std::int64_t ticks_ = 0;
    TimerService* previous_;
};

} // namespace zk
