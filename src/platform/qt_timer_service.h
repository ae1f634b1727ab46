// Window timers on Qt's timers, and the real clocks: the program's service.
#pragma once

#include "message_target.h"
#include "timer_service.h"

#include <QObject>
#include <map>
#include <utility>

namespace zk {

// Receives Qt's timer events and passes each on to the target's handle_timer, finding the target
// by id, so no pointer to it is stored.
class QtTimerService : public QObject, public TimerService {
public:
    void set_timer(MessageTarget* target, unsigned timer_id, unsigned interval_ms) override;
    void kill_timer(MessageTarget* target, unsigned timer_id) override;
    void kill_timers_of(MessageTarget* target) override;
    bool timer_running(const MessageTarget* target, unsigned timer_id) const override;
    std::time_t calendar_time() const override;
    std::int64_t monotonic_ms() const override;
    std::int64_t monotonic_us() const override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    using Key = std::pair<TargetId, unsigned>;
    // Ordered by target first, which lets kill_timers_of remove one target's timers as a single
    // run.
    std::map<Key, int> qt_ids_;
    // The reverse of qt_ids_; an entry is added to or erased from both together.
    std::map<int, Key> keys_;
};

} // namespace zk
