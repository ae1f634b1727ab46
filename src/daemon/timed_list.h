// TimedList: the announcements waiting for a host name, in arrival order.
//
// It owns its records and keeps one window timer running exactly while it
// is not empty: adding to an empty list starts the timer, and the list
// becoming empty stops it. Its owner walks it on each tick.
#pragma once

#include "daemon/host_request.h"
#include "daemon/timer_host.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zk {

// The timer of the look-up countdown, and its period.
constexpr unsigned LOOKUP_TIMER = 7;
constexpr unsigned LOOKUP_TIMER_MS = 1000;

class TimedList {
public:
    TimedList(TimerHost& host, unsigned timer_id, unsigned interval_ms);
    // Destroys the records left.
    ~TimedList();
    TimedList(const TimedList&) = delete;
    TimedList& operator=(const TimedList&) = delete;

    // Appends a record (starting the timer when the list was empty).
    void append(std::unique_ptr<HostRequest> record);
    // Takes the record at index out of the list (stopping the timer when
    // that empties it); the caller owns it then.
    std::unique_ptr<HostRequest> take(std::size_t index);
    // Destroys every record, first to last, and stops the timer.
    void destroy_all();

    // The index of the record whose look-up has this handle, or npos.
    std::size_t find_handle(TaskHandle handle) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    HostRequest* at(std::size_t index) const { return records_[index].get(); }

private:
    TimerHost& host_;
    unsigned timer_id_;
    unsigned interval_ms_;
    std::vector<std::unique_ptr<HostRequest>> records_;
};

} // namespace zk
