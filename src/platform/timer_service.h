// Window timers and the clocks, behind one replaceable service: its face
// and its slot. The calls the program makes on it are in timers.h.
//
// The program runs on QtTimerService; tests install a VirtualClock and move
// time by hand, so minute-long time-outs run in milliseconds. Timers are
// periodic, keyed by (target, id); setting an existing key restarts it.
#pragma once

#include <cstdint>
#include <ctime>

namespace zk {

class MessageTarget;

class TimerService {
public:
    virtual ~TimerService() = default;
    virtual void set_timer(MessageTarget* target, unsigned timer_id, unsigned interval_ms) = 0;
    virtual void kill_timer(MessageTarget* target, unsigned timer_id) = 0;
    // Stops every timer of a target (called when the target goes).
    virtual void kill_timers_of(MessageTarget* target) = 0;
    virtual bool timer_running(const MessageTarget* target, unsigned timer_id) const = 0;
    // Calendar time in seconds, as time() gives it.
    virtual std::time_t calendar_time() const = 0;
    // A monotonic clock in milliseconds.
    virtual std::int64_t monotonic_ms() const = 0;
    // The same clock in microseconds, for measuring work shorter than a
    // millisecond; a clock that only knows milliseconds scales them.
    virtual std::int64_t monotonic_us() const { return monotonic_ms() * 1000; }
};

// The service in use: the installed one, else the program's own once it is
// made (timers.h makes it), else nullptr.
TimerService* timer_service_in_use();
// Installs a service (nullptr goes back to the default); returns the previous one.
TimerService* install_timer_service(TimerService* service);
// The program's own service, which serves whenever none is installed.
void set_default_timer_service(TimerService* service);

} // namespace zk
