// The calls the program makes on the timer service in use (timer_service.h):
// window timers, and the calendar time.
#pragma once

#include "timer_service.h"

#include <ctime>

namespace zk {

class MessageTarget;

// The service in use; a QtTimerService unless a test installed another.
TimerService& timer_service();

// Starts or restarts a periodic timer; ticks reach target->handle_timer(timer_id).
inline void set_timer(MessageTarget* target, unsigned timer_id, unsigned interval_ms) {
    timer_service().set_timer(target, timer_id, interval_ms);
}
inline void kill_timer(MessageTarget* target, unsigned timer_id) {
    timer_service().kill_timer(target, timer_id);
}
inline std::time_t calendar_time() { return timer_service().calendar_time(); }

} // namespace zk
