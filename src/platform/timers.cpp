// The program's own timer service is made on first use and stands in
// whenever no test has installed one.
#include "timers.h"

#include "qt_timer_service.h"

namespace zk {

TimerService& timer_service() {
    static TimerService* const real = [] {
        auto* service = new QtTimerService; // lives as long as the process
        set_default_timer_service(service);
        return service;
    }();
    TimerService* in_use = timer_service_in_use();
    return in_use ? *in_use : *real;
}

} // namespace zk
