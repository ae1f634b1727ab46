// The recording host window of the daemon's tests.
#include "fake_host.h"

#include "platform/timers.h"

namespace zk::test {

// Timers are keyed by this window and the id; stop_timer and timer_running must use the same pair.
void FakeHost::start_timer(unsigned timer_id, unsigned interval_ms) {
    set_timer(this, timer_id, interval_ms);
}

void FakeHost::stop_timer(unsigned timer_id) { kill_timer(this, timer_id); }

void FakeHost::enable_answer_command(bool enabled) {
    answer_enabled = enabled;
    answer_changes.push_back(enabled);
}

// The daemon is null once the lab has unlinked it, so messages arriving later are dropped. The
// result is 0 either way.
LRESULT FakeHost::handle_message(unsigned message, WPARAM wparam, LPARAM lparam) {
    if (daemon)
        daemon->handle_message(message, wparam, lparam);
    return 0;
}

void FakeHost::handle_timer(unsigned timer_id) {
    if (daemon)
        daemon->handle_timer(timer_id);
}

bool FakeHost::timer_running(unsigned timer_id) const {
    return timer_service().timer_running(this, timer_id);
}

} // namespace zk::test
