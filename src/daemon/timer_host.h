// TimerHost: the window timers behind the daemon's lists, and where a
// reverse look-up that took too long goes. The talk daemon implements it
// for its list of announcements that wait for a host name.
#pragma once

#include <memory>

namespace zk {

class HostRequest;

class TimerHost {
public:
    virtual ~TimerHost() = default;
    // A record's look-up ran out of ticks; the record has left its list.
    virtual void lookup_timed_out(std::unique_ptr<HostRequest> record) = 0;
    // A periodic window timer, no callback: ticks come as timer messages.
    virtual void start_timer(unsigned timer_id, unsigned interval_ms) = 0;
    virtual void stop_timer(unsigned timer_id) = 0;
};

} // namespace zk
