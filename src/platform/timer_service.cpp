// The timer slot. It knows only the face, so a target that goes can stop
// its timers without knowing which service keeps them.
#include "timer_service.h"

#include "service_slot.h"

namespace zk {
namespace {
ServiceSlot<TimerService> slot;
TimerService* program_service = nullptr;
} // namespace

TimerService* timer_service_in_use() {
    TimerService* installed = slot.installed();
    return installed ? installed : program_service;
}

TimerService* install_timer_service(TimerService* service) { return slot.install(service); }

void set_default_timer_service(TimerService* service) { program_service = service; }

} // namespace zk
