// Bursts of refusals, one remembered time per sender.
#include "refusal_log.h"

namespace zk {

bool RefusalLog::refused(std::uint32_t sender, std::time_t now) {
    auto it = last_refusal_.find(sender);
    if (it != last_refusal_.end()) {
        const bool same_burst = now - it->second <= REFUSAL_BURST_GAP;
        it->second = now;
        return !same_burst;
    }
    if (last_refusal_.size() >= REFUSAL_LOG_SENDERS)
        forget_old(now);
    last_refusal_.emplace(sender, now);
    return true;
}

void RefusalLog::forget_old(std::time_t now) {
    for (auto it = last_refusal_.begin(); it != last_refusal_.end();)
        it = now - it->second > REFUSAL_BURST_GAP ? last_refusal_.erase(it) : std::next(it);
    if (last_refusal_.size() >= REFUSAL_LOG_SENDERS)
        last_refusal_.clear(); // at worst a sender's burst is logged twice
}

} // namespace zk
