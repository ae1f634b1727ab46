// The waiting list and its timer rule.
#include "timed_list.h"

namespace zk {

TimedList::TimedList(TimerHost& host, unsigned timer_id, unsigned interval_ms)
    : host_(host), timer_id_(timer_id), interval_ms_(interval_ms) {}

TimedList::~TimedList() {
    // The owner normally empties the list first; the timer host may be gone by now.
    while (!records_.empty()) {
        std::unique_ptr<HostRequest> record = std::move(records_.front());
        records_.erase(records_.begin());
    }
}

void TimedList::append(std::unique_ptr<HostRequest> record) {
    records_.push_back(std::move(record));
    if (records_.size() == 1)
        host_.start_timer(timer_id_, interval_ms_);
}

std::unique_ptr<HostRequest> TimedList::take(std::size_t index) {
    std::unique_ptr<HostRequest> record = std::move(records_[index]);
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
    if (records_.empty())
        host_.stop_timer(timer_id_);
    return record;
}

void TimedList::destroy_all() {
    if (records_.empty())
        return;
    // One at a time from the front: a record's end never sees a half-empty vector.
    while (!records_.empty()) {
        std::unique_ptr<HostRequest> record = std::move(records_.front());
        records_.erase(records_.begin());
    }
    host_.stop_timer(timer_id_);
}

std::size_t TimedList::find_handle(TaskHandle handle) const {
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i]->handle == handle)
            return i;
    return npos;
}

} // namespace zk
